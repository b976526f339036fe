// The runtime manager's systems and atlases over baked data in the memory
// file system: scene loading, the kit's systems kept equal to the loaded
// data, the atlas textures handed to the lightmap settings, and the debug
// textures of one system.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenInputs.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/Tests/GIDataTestSupport.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SceneTestSupport.h"

namespace
{
using gitest::kMemoryFolder;

// B is computed from A so that one small number gives a full 16-byte GUID: 21 becomes the pair
// (21, 150). Different arguments give different GUIDs, which lets tests name a system that was not
// baked, such as 99.
Geo::GeoGuid MakeSystemGuid(uint64_t a)
{
    Geo::GeoGuid guid;
    guid.A = a;
    guid.B = a * 7 + 3;
    return guid;
}

// A scene of one 16-texel atlas holding systems A (at 0, 0) and B (at 8, 4),
// both 4 x 4 texels, whose baked data lies in the memory folder; the system
// of a second atlas is refused by the kit, so that atlas gets no texture.
class RuntimeSystemsTest : public ::testing::Test
{
protected:
    // The device and the settings are registered before the manager is initialised, since the
    // manager hands its textures to one and reads its options and mapping from the other. No baked
    // data is loaded here, so a test starts without a kit and has to call LoadRuntimeData or
    // GetUpdateManager to get one.
    void SetUp() override
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        settings = &objects.Make<LightmapSettings>(CLASS_LightmapSettings);
        settings->GetGISettingsMutable().m_EnableRealtimeLightmaps = true;
        // The baseline for the CPU usage test, which later raises this to 100 and expects the kit
        // to be replaced.
        settings->m_RuntimeCPUUsage = 0;
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        EnlightenRuntimeManager::InitializeClass();
        manager = EnlightenRuntimeManager::Get();

        EnlightenSceneMapping mapping;
        // The last argument is the index in m_Systems of the atlas's first system. The push order
        // below therefore matters: A is 0, B is 1 and the refused system is 2, where the second
        // atlas starts.
        AddAtlas(mapping, "atlas-one", 16, 0);
        AddSystem(mapping, guidA, hashA, 0, 0, 0);
        AddSystem(mapping, guidB, hashB, 0, 8, 4);
        AddAtlas(mapping, "atlas-two", 8, 2);
        AddSystem(mapping, guidEmpty, hashEmpty, 1, 0, 0);
        settings->SetEnlightenSceneMapping(mapping);
        // The files are stored under the radiosity hash, while the GUID inside them is the one the
        // mapping records as the input system hash. The two must agree for a loaded system to be
        // found in the mapping.
        PutSystem(hashA, guidA);
        PutSystem(hashB, guidB);
        // Baked for another environment: loaded, never given to the kit.
        PutSystem(hashEmpty, guidEmpty, 4);
    }
    // The manager is cleaned up first, while the settings and the device are still registered, and
    // the pointers are cleared afterwards. Clearing them first would leave the cleanup without a
    // device for the atlas textures it destroys.
    void TearDown() override
    {
        EnlightenRuntimeManager::CleanupClass();
        gitest::RemoveMemoryFolder();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

    static void AddAtlas(EnlightenSceneMapping& mapping, const char* name, int size, int firstSystem)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = size;
        atlas.atlasHash = Hash128(name, std::strlen(name));
        atlas.firstSystemId = firstSystem;
        mapping.m_SystemAtlases.push_back(atlas);
    }
    static void AddSystem(EnlightenSceneMapping& mapping, const Geo::GeoGuid& guid, const Hash128& radiosity, int atlas, int x, int y)
    {
        EnlightenSystemInformation system;
        system.atlasIndex = atlas;
        system.atlasOffsetX = x;
        system.atlasOffsetY = y;
        system.inputSystemHash = GuidToHash128(guid);
        system.radiositySystemHash = radiosity;
        mapping.m_Systems.push_back(system);
    }
    // Writes the six files that make up one system's data. The defaults matter to the tests: 8 is
    // the environment resolution the manager expects, so any other value gets the system refused,
    // and 3 is the number of sample points the lighting test computes with. A failed assertion in
    // here returns from this helper and marks the test failed, but does not stop the caller.
    static void PutSystem(const Hash128& hash, const Geo::GeoGuid& guid, int environmentResolution = 8, int samplePoints = 3)
    {
        GIDataDescription description;
        std::memcpy(description.systemGuid, &guid, 16);
        description.outputWidth = 4;
        description.outputHeight = 4;
        description.environmentResolution = environmentResolution;
        description.samplePoints = samplePoints;
        for (GIDataKind kind :
             {kGIDataInputWorkspace, kGIDataVisibility, kGIDataSystemCore, kGIDataAlbedoWorkspace, kGIDataChartMask, kGIDataNormalTexture})
            ASSERT_TRUE(gitest::PutGIFile(hash, kind, BuildGIDataFile(kind, description)));
    }
    // Reads the counter of whichever kit the manager holds now, so a kit must exist before the
    // call. Counts taken before and after a kit change belong to different kits and cannot be
    // compared.
    int Commands(Enlighten::CommandKind kind) const { return manager->m_UpdateManager->GetCommandCount(kind); }

    // Declared before the scene objects, so it is destroyed after them.
    RecordingGfxDevice device;
    SceneTestObjects objects;
    LightmapSettings* settings = nullptr;
    EnlightenRuntimeManager* manager = nullptr;
    // The GUIDs identify systems in the kit, the hashes below identify baked data in the folder.
    // Most checks go from one to the other through the mapping.
    Geo::GeoGuid guidA = MakeSystemGuid(21), guidB = MakeSystemGuid(22), guidEmpty = MakeSystemGuid(23);
    Hash128 hashA = gitest::MakeHash(0xA1), hashB = gitest::MakeHash(0xB2), hashEmpty = gitest::MakeHash(0xC3);
};

TEST_F(RuntimeSystemsTest, LoadingTheSceneAddsItsSystemsAndHandsTheAtlasToTheSettings)
{
    LogCapture log;
    manager->LoadRuntimeData(kMemoryFolder);
    // Of the three listed systems just the one baked with resolution 4 is refused, so the message
    // appears once.
    EXPECT_EQ(1, log.Count("Error adding system: Environment resolution is not matching."));
    HLRTManager* kit = manager->m_UpdateManager;
    ASSERT_NE(nullptr, kit);
    EXPECT_TRUE(kit->HasSystem(guidA));
    EXPECT_TRUE(kit->HasSystem(guidB));
    EXPECT_EQ(2u, manager->m_SystemsByGuid.size());
    // The lookup goes from the GUID to the radiosity hash of the added system. A GUID that was not
    // added gives the zero hash, which other tests use to see that a system is gone.
    EXPECT_EQ(hashA, manager->GetSystemHash(guidA));
    EXPECT_EQ(Hash128(), manager->GetSystemHash(MakeSystemGuid(99)));
    const Enlighten::InputWorkspace* workspace = nullptr;
    EXPECT_TRUE(manager->GetInputWorkspace(hashB, &workspace));
    EXPECT_NE(nullptr, workspace);
    EXPECT_FALSE(manager->GetInputWorkspace(gitest::MakeHash(0xF7), &workspace));
    // Every system is told the environment.
    EXPECT_EQ(2, kit->GetCommandCount(Enlighten::kCommandSetObjectParameter));

    // One record per atlas: the first atlas's irradiance texture, black for
    // the slots never made and for the atlas without textures.
    Texture2D* atlas = manager->GetSystemTexture(GuidToHash128(guidA), kDynamicTextureIrradiance);
    // A and B share the atlas, so asking through either GUID must give the same texture object.
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(atlas, manager->GetSystemTexture(GuidToHash128(guidB), kDynamicTextureIrradiance));
    const TextureID black = GetTextureIDOrBlackFallback(nullptr);
    // The count follows the atlases in the mapping and not the textures made. The second atlas
    // keeps its entry although its one system was refused, so an atlas index stays valid as an
    // index into the settings.
    ASSERT_EQ(2, settings->GetRealtimeLightmapIDCount());
    EXPECT_EQ(atlas->GetTextureID(), settings->GetRealtimeLightmapIDs(0).m_Lightmap);
    EXPECT_EQ(black, settings->GetRealtimeLightmapIDs(0).m_Directionality);
    EXPECT_EQ(black, settings->GetRealtimeLightmapIDs(1).m_Lightmap);
    EXPECT_EQ(black, settings->GetRealtimeLightmapIDs(1).m_Directionality);
    EXPECT_EQ(black, settings->GetRealtimeLightmapIDs(1).m_Normal);

    // The same data again keeps the kit's systems: no Clear, nothing re-added.
    const int adds = kit->GetCommandCount(Enlighten::kCommandAddSystem);
    // The address of the system object is kept to show that the reload leaves the object itself in
    // place; equal command counts alone would not show that.
    AtlasedSystem* systemA = manager->m_SystemsByGuid.begin()->second;
    // A different scene name with the same mapping and folder content: what decides is the data,
    // not the name.
    manager->SceneLoadedRuntime("Level2");
    EXPECT_EQ(kit, manager->m_UpdateManager);
    EXPECT_EQ(0, kit->GetCommandCount(Enlighten::kCommandClear));
    EXPECT_EQ(adds, kit->GetCommandCount(Enlighten::kCommandAddSystem));
    EXPECT_EQ(systemA, manager->m_SystemsByGuid.begin()->second);
}

TEST_F(RuntimeSystemsTest, EqualSetsSendNothingAndRemovalsLeaveTheKit)
{
    manager->LoadRuntimeData(kMemoryFolder);
    HLRTManager* kit = manager->m_UpdateManager;
    ASSERT_NE(nullptr, kit);
    // The refused system stays wanted (and is tried at every update) until
    // it is no longer listed.
    EnlightenRuntimeManager::SystemHashList both;
    both.push_back(hashA);
    both.push_back(hashB);
    // PurgeSystems takes the hashes to keep and drops the others, so this drops the refused
    // system. With it still listed, the comparison below would find an addition to make and could
    // not report zero changes.
    manager->m_RadiosityData.PurgeSystems(both);
    manager->UpdateSystems();
    const int adds = Commands(Enlighten::kCommandAddSystem), removes = Commands(Enlighten::kCommandRemoveSystem),
              counters = Commands(Enlighten::kCommandSetAllUpdateCounters);
    // Starts at -1 so that the zero expected below proves the call wrote the value.
    int changes = -1;
    // Compares what the manager recorded as loaded with what the data holds. Both contain A and B
    // here, so there is nothing to repair.
    manager->RepairSystemState(manager->m_LoadedSystems, manager->m_RadiosityData.GetSystemHashes(), &changes);
    manager->UpdateSystems();
    EXPECT_EQ(0, changes);
    EXPECT_EQ(adds, Commands(Enlighten::kCommandAddSystem));
    EXPECT_EQ(removes, Commands(Enlighten::kCommandRemoveSystem));
    EXPECT_EQ(counters, Commands(Enlighten::kCommandSetAllUpdateCounters));

    // B no longer wanted: it leaves the kit and the maps, and the counters reset.
    EnlightenRuntimeManager::SystemHashList keep;
    keep.push_back(hashA);
    manager->m_RadiosityData.PurgeSystems(keep);
    manager->UpdateSystems();
    // One removal means one command and one reset of the counters. The counts are relative to
    // those taken above, because the first load already sent commands.
    EXPECT_EQ(removes + 1, Commands(Enlighten::kCommandRemoveSystem));
    EXPECT_EQ(counters + 1, Commands(Enlighten::kCommandSetAllUpdateCounters));
    EXPECT_FALSE(kit->HasSystem(guidB));
    EXPECT_TRUE(kit->HasSystem(guidA));
    EXPECT_EQ(Hash128(), manager->GetSystemHash(guidB));
    EXPECT_EQ(1u, manager->m_LoadedSystems.size());

    // This empties the manager's two maps and the kit together, but the kit itself stays and can
    // still be asked.
    manager->RemoveAllSystems();
    EXPECT_FALSE(kit->HasSystem(guidA));
    EXPECT_TRUE(manager->m_SystemsByGuid.empty());
    EXPECT_TRUE(manager->m_LoadedSystems.empty());
}

// The missing hash is listed before the good one, so the test also shows that a failure does not
// end the loop: A is still loaded after it.
TEST_F(RuntimeSystemsTest, AFailedLoadNamesItsSystem)
{
    const Hash128 missing = gitest::MakeHash(0xF6);
    dynamic_array<Hash128> hashes;
    hashes.push_back(missing);
    hashes.push_back(hashA);
    LogCapture log;
    manager->LoadSystemsData(kMemoryFolder, hashes);
    EXPECT_EQ(1, log.Count("Failed loading system data for hash: 0x" + Hash128ToString(missing)));
    // The message must carry the hash that failed, so A's hash may not appear in any logged line.
    EXPECT_EQ(0, log.Count(Hash128ToString(hashA)));
    EXPECT_EQ(1u, manager->m_RadiosityData.GetSystemHashes().size());
}

TEST_F(RuntimeSystemsTest, RemovingAllSystemsOfAnEmptyManagerDoesNothing)
{
    // SetUp loads nothing, so no kit exists yet. The removal has to cope with that, and it must
    // not create a kit just to empty it.
    manager->RemoveAllSystems();
    EXPECT_EQ(nullptr, manager->m_UpdateManager);
    EXPECT_TRUE(manager->m_LoadedSystems.empty());
}

TEST_F(RuntimeSystemsTest, SystemsTheMappingDoesNotKnowAreOnlyRecorded)
{
    const Hash128 stranger = gitest::MakeHash(0xD4);
    // The data is complete and valid; what is absent is an entry in the mapping with this hash, so
    // the manager has no atlas position for it.
    PutSystem(stranger, MakeSystemGuid(44));
    ASSERT_TRUE(manager->m_RadiosityData.AddRadiosityData(kMemoryFolder, stranger));
    // This call creates the kit. Commands reads through the manager's kit pointer, which is null
    // until then.
    ASSERT_NE(nullptr, EnlightenRuntimeManager::GetUpdateManager());
    const int adds = Commands(Enlighten::kCommandAddSystem);
    manager->UpdateSystems();
    // The system is recorded as loaded, so later updates see it as dealt with, yet it gets no
    // object in the GUID map and no command is sent.
    EXPECT_EQ(1u, manager->m_LoadedSystems.size());
    EXPECT_TRUE(manager->m_SystemsByGuid.empty());
    EXPECT_EQ(adds, Commands(Enlighten::kCommandAddSystem));

    const int removes = Commands(Enlighten::kCommandRemoveSystem);
    // An empty list keeps nothing. The record goes away without a remove command, since the kit
    // was not given this system.
    manager->m_RadiosityData.PurgeSystems(EnlightenRuntimeManager::SystemHashList());
    manager->UpdateSystems();
    EXPECT_TRUE(manager->m_LoadedSystems.empty());
    EXPECT_EQ(removes, Commands(Enlighten::kCommandRemoveSystem));
}

TEST_F(RuntimeSystemsTest, AGuidTheKitHoldsIsReplacedNotDuplicated)
{
    manager->LoadRuntimeData(kMemoryFolder);
    HLRTManager* kit = manager->m_UpdateManager;
    ASSERT_NE(nullptr, kit);
    // Forget the kit's systems without telling it: the next update finds
    // both GUIDs in the kit.
    manager->ClearHashes();
    // The manager now believes nothing is loaded, while the kit still holds both systems.
    const int adds = Commands(Enlighten::kCommandAddSystem), removes = Commands(Enlighten::kCommandRemoveSystem);
    manager->UpdateSystems();
    // Each of the two GUIDs is first removed and then added again. The third system is still
    // listed and is refused once more, which is why additions rise by two and not by three.
    EXPECT_EQ(removes + 2, Commands(Enlighten::kCommandRemoveSystem));
    EXPECT_EQ(adds + 2, Commands(Enlighten::kCommandAddSystem));
    EXPECT_TRUE(kit->HasSystem(guidA));
    EXPECT_EQ(2u, manager->m_SystemsByGuid.size());
    // Removing A once leaves no second copy behind.
    kit->EnqueueRemoveSystem(guidA, 0);
    EXPECT_FALSE(kit->HasSystem(guidA));
    // The kit was told directly, so the manager's map still lists A. Erasing the entry, whose key
    // is the pair of GUID halves, brings the map back in line with the kit before the teardown.
    manager->m_SystemsByGuid.erase(std::make_pair(guidA.A, guidA.B));
}

// Both cases fail to add system A and must log their reason at both attempts. Refused systems are
// not recorded as loaded, which is what keeps them wanted.
TEST_F(RuntimeSystemsTest, RefusedAdditionsAreTriedAgainWithTheirMessage)
{
    struct Case
    {
        const char* what;
        int environmentResolution;
        bool core;
        const char* message;
    };
    const Case cases[] = {
        {"another environment", 4, true, "Error adding system: Environment resolution is not matching."},
        {"no core", 8, false, "Error adding system: No precomputed data present."},
    };
    for (const Case& c : cases)
    {
        // The resolution goes into the hash, so the two cases use different files: 4 in the first
        // and 8 in the second.
        const Hash128 hash = gitest::MakeHash(0xE5, static_cast<uint8_t>(c.environmentResolution));
        PutSystem(hash, guidA, c.environmentResolution);
        EnlightenSceneMapping mapping = settings->GetEnlightenSceneMapping();
        // Entry 0 is system A. Pointing it at the new hash makes the mapping know the data, so the
        // refusal comes from the data and not from an unknown system.
        mapping.m_Systems[0].radiositySystemHash = hash;
        settings->SetEnlightenSceneMapping(mapping);
        // Makes sure a kit exists, because the second case calls IssueSystemUpdates directly and
        // not through an update.
        ASSERT_NE(nullptr, EnlightenRuntimeManager::GetUpdateManager());
        LogCapture log;
        if (c.core)
        {
            ASSERT_TRUE(manager->m_RadiosityData.AddRadiosityData(kMemoryFolder, hash)) << c.what;
            // Two updates are two attempts, which gives the two messages counted below.
            manager->PostUpdate();
            manager->PostUpdate();
        }
        else
        {
            // Wanted without data: the comparison's additions name it.
            JobArray<Hash128, LoadedSystemData> jobs;
            // The files were written but not loaded with AddRadiosityData, so the manager finds no
            // core for this hash even though the folder has one.
            jobs.m_Add.push_back(hash);
            EXPECT_FALSE(manager->IssueSystemUpdates(jobs)) << c.what;
            EXPECT_FALSE(manager->IssueSystemUpdates(jobs)) << c.what;
        }
        EXPECT_EQ(2, log.Count(c.message)) << c.what;
        EXPECT_TRUE(manager->m_SystemsByGuid.empty()) << c.what;
        EXPECT_TRUE(manager->m_LoadedSystems.empty()) << c.what;
        // Drops the loaded data and the records so that the next case starts empty. Otherwise the
        // refused system of the first case would still be listed.
        manager->Clear();
    }
}

TEST_F(RuntimeSystemsTest, WithoutRealtimeLightmapsNoSystemDataLoads)
{
    // The switch is set before the load, because it is the load that skips the system data. The
    // data set stays empty, not merely unused.
    settings->GetGISettingsMutable().m_EnableRealtimeLightmaps = false;
    manager->LoadRuntimeData(kMemoryFolder);
    EXPECT_TRUE(manager->m_RadiosityData.GetSystemHashes().empty());
    EXPECT_TRUE(manager->m_SystemsByGuid.empty());
}

TEST_F(RuntimeSystemsTest, ClearForgetsEverythingAndDestroysTheAtlases)
{
    manager->LoadRuntimeData(kMemoryFolder);
    Texture2D* atlas = manager->GetSystemTexture(GuidToHash128(guidA), kDynamicTextureIrradiance);
    ASSERT_NE(nullptr, atlas);
    // The instance ID is kept because the pointer must not be used once the texture is destroyed.
    // Looking the ID up afterwards gives null for a destroyed object.
    const int atlasID = atlas->GetInstanceID();
    HLRTManager* kit = manager->m_UpdateManager;
    // Clear empties the kit with one clear command but keeps it, so the pointer taken above can
    // still be used for the checks that follow.
    manager->Clear();
    EXPECT_EQ(nullptr, Object::IDToPointer(atlasID));
    EXPECT_FALSE(kit->HasSystem(guidA));
    EXPECT_EQ(1, kit->GetCommandCount(Enlighten::kCommandClear));
    EXPECT_TRUE(manager->m_RadiosityData.GetSystemHashes().empty());
    EXPECT_TRUE(manager->m_LoadedSystems.empty());
    // Both halves with all bits set, together with resolution 8, are the state after a Clear. The
    // resolution has to be 8 again, or the second load below would refuse A.
    EXPECT_EQ(~uint64_t(0), manager->m_EnvironmentGuid.A);
    EXPECT_EQ(~uint64_t(0), manager->m_EnvironmentGuid.B);
    EXPECT_EQ(8, manager->m_EnvironmentResolution);
    EXPECT_EQ(nullptr, manager->GetSystemTexture(GuidToHash128(guidA), kDynamicTextureIrradiance));
    // The data loads anew after a Clear.
    manager->LoadRuntimeData(kMemoryFolder);
    EXPECT_TRUE(kit->HasSystem(guidA));
}

TEST_F(RuntimeSystemsTest, AConvergedFrameUploadsNothing)
{
    manager->LoadRuntimeData(kMemoryFolder);
    int frames = 0;
    // The limit of 8 frames turns a manager that does not converge into a failed assertion below
    // instead of an endless loop.
    while (!manager->IsConverged() && frames < 8)
    {
        manager->PostUpdate();
        ++frames;
    }
    ASSERT_TRUE(manager->IsConverged());
    // Right after a load there is still output to upload, so at least one update is needed.
    EXPECT_GE(frames, 1);
    const int uploads = device.CountCalls("UploadTexture2D");
    const int counter = manager->m_OutputUpdateCounter;
    // One more update after convergence must neither upload a texture nor raise the output
    // counter, on which the debug texture hashes depend.
    manager->PostUpdate();
    EXPECT_EQ(uploads, device.CountCalls("UploadTexture2D"));
    EXPECT_EQ(counter, manager->m_OutputUpdateCounter);
}

TEST_F(RuntimeSystemsTest, TheRectangleOfEachSystemHoldsItsSolvedOutput)
{
    manager->LoadRuntimeData(kMemoryFolder);
    manager->PostUpdate();
    Texture2D* atlas = manager->GetSystemTexture(GuidToHash128(guidA), kDynamicTextureIrradiance);
    ASSERT_NE(nullptr, atlas);
    // Nothing lights the systems: each rectangle holds the RGBM of black
    // (alpha 1/255), the texels outside both stay zero.
    const uint8_t* pixels = atlas->GetRawImageData(0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // A covers columns and rows 0 to 3, B covers columns 8 to 11 and rows 4 to 7.
            const bool inside = (x < 4 && y < 4) || (x >= 8 && x < 12 && y >= 4 && y < 8);
            // Byte 3 of a texel is its alpha. For B's first texel (8, 4) that is byte (4 * 16 + 8)
            // * 4 + 3 = 291. The assertion stops at the first wrong texel instead of reporting up
            // to 256 of them.
            ASSERT_EQ(inside ? 1 : 0, pixels[(y * 16 + x) * 4 + 3]) << x << ", " << y;
        }

    // The irradiance debug texture is the rectangle of B.
    Texture2D* debug = manager->CreateRuntimeTexture(GuidToHash128(guidB), kGITextureTypeIrradiance);
    ASSERT_NE(nullptr, debug);
    EXPECT_EQ(4, debug->GetDataWidth());
    EXPECT_EQ(4, debug->GetDataHeight());
    // The name carries the numeric texture type and the size, here type 3 and the 4 x 4 output of
    // B.
    EXPECT_STREQ("Orvik GI textype:3 (4x4)", debug->GetName());
    ColorRGBA32 expected[16], got[16];
    // The offset (8, 4) is B's place in the atlas, so the debug texture must equal this block byte
    // for byte.
    ASSERT_TRUE(atlas->GetPixels(8, 4, 4, 4, 0, expected, 0));
    ASSERT_TRUE(debug->GetPixels(0, 0, 4, 4, 0, got, 0));
    EXPECT_EQ(0, std::memcmp(expected, got, sizeof(got)));
    // The caller owns the texture that CreateRuntimeTexture returns and has to destroy it.
    DestroySingleObject(debug);
}

// The lit colour the RGBM texel decodes to (colour = rgb x alpha x 5).
Vector3f DecodeRgbm(const uint8_t* texel)
{
    // Alpha scales the colour by 0 to 5. Alpha 51 gives 51 / 255 * 5 = 1, so the rgb bytes count
    // at face value; the alpha 1 of a black texel gives about 0.02, which multiplied by zero rgb
    // is still black.
    const float scale = texel[3] / 255.0f * 5.0f;
    return Vector3f(texel[0] / 255.0f * scale, texel[1] / 255.0f * scale, texel[2] / 255.0f * scale);
}

TEST_F(RuntimeSystemsTest, EnqueuedLightsReachBothRectanglesAsTheSolveSays)
{
    // The writer's three sample points of each system lie at (i, 0.5, -i)
    // facing up (0, 1, 0); a system's texels hold the mean of its points.
    const Vector3f colour(0.5f, 0.25f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        // These are the kit's own type numbers: 0 is a spot, 1 a point and 2 a directional light.
        // They differ from the numbers MakeLight passes to Light::SetType, where 2 is a point
        // light.
        int type;
        Vector3f position, direction;
        float range, outerAngle;
        float environment; // the +y face's grey, or NaN for none
        float expected[3]; // the points' own weights: n.l x falloff
    };
    // The light at (0, 2.5, 0) sees point i along the vector (i, -2, -i), whose squared length is
    // 4 + 2 * i * i: 4, 6 and 12. The cosine with the upward normal is 2 over the length, giving
    // about 1, 0.82 and 0.58. The third point is about 3.46 away, inside range 4 and outside range
    // 3, which separates the two point light cases.
    const float d0 = 2.0f / std::sqrt(4.0f), d1 = 2.0f / std::sqrt(6.0f), d2 = 2.0f / std::sqrt(12.0f);
    // The spot stands straight above the first point. The second lies about 35 degrees off its
    // axis and so falls outside the narrow cone. The light from below shines against the normals
    // and gives zero.
    const Case cases[] = {
        {"directional down", 2, Vector3f(0, 0, 0), Vector3f(0, -1, 0), 0.0f, 0.0f, nan, {1, 1, 1}},
        {"point above the first point", 1, Vector3f(0, 2.5f, 0), Vector3f(0, 0, 0), 4.0f, 0.0f, nan, {d0, d1, d2}},
        {"point out of range of the last", 1, Vector3f(0, 2.5f, 0), Vector3f(0, 0, 0), 3.0f, 0.0f, nan, {d0, d1, 0}},
        {"narrow spot on the first", 0, Vector3f(0, 2.5f, 0), Vector3f(0, -1, 0), 4.0f, 0.2f, nan, {1, 0, 0}},
        {"directional from below", 2, Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f, 0.0f, nan, {0, 0, 0}},
        {"directional down and the sky", 2, Vector3f(0, 0, 0), Vector3f(0, -1, 0), 0.0f, 0.0f, 0.2f, {1, 1, 1}},
    };
    manager->LoadRuntimeData(kMemoryFolder);
    HLRTManager* kit = manager->m_UpdateManager;
    ASSERT_NE(nullptr, kit);
    Geo::GeoGuid lightGuid = MakeSystemGuid(70);
    for (const Case& c : cases)
    {
        Enlighten::InputLight light;
        light.m_Type = c.type;
        light.m_Position = Vector3fToV128(c.position, 1.0f);
        light.m_Direction = Vector3fToV128(c.direction, 0.0f);
        light.m_Colour = Vector3fToV128(colour, 1.0f);
        light.m_Range = c.range;
        light.m_OuterAngle = c.outerAngle;
        // The same GUID is used for each case, so the call replaces the light of the case before.
        // With a new GUID the lights would add up and the expected values would be wrong.
        ASSERT_TRUE(kit->EnqueueUpdateLight(lightGuid, light, true, false, 0, 1));
        // Six faces of 8 x 8 texels with four floats each, zeroed, so that just the one face
        // filled below gives light.
        std::vector<float> sky(6 * 8 * 8 * 4, 0.0f);
        // Face 2 starts at texel 2 * 64 = 128. Its three colour channels get the grey and the
        // fourth stays zero.
        for (int i = 0; i < 8 * 8; ++i)
            for (int ch = 0; ch < 3; ++ch)
                sky[static_cast<size_t>((2 * 64 + i) * 4 + ch)] = std::isnan(c.environment) ? 0.0f : c.environment;
        // Sent even when the case has no sky, because the zeros then replace the sky an earlier
        // case may have left.
        ASSERT_TRUE(kit->EnqueueUpdateEmissiveEnvironment(manager->m_EnvironmentGuid, 8, sky.data()));
        manager->PostUpdate();

        // A texel holds the mean of the three points. For the first point light case that is (1 +
        // 0.82 + 0.58) / 3, about 0.80, so the blue channel is expected at about 0.80.
        const float weight = (c.expected[0] + c.expected[1] + c.expected[2]) / 3.0f;
        const float grey = std::isnan(c.environment) ? 0.0f : c.environment;
        // The sky adds its grey unscaled on top of the light: with 0.2 the expected colour of the
        // last case is (0.7, 0.45, 1.2).
        const Vector3f expected = colour * weight + Vector3f(grey, grey, grey);
        Texture2D* atlas = manager->GetSystemTexture(GuidToHash128(guidA), kDynamicTextureIrradiance);
        ASSERT_NE(nullptr, atlas);
        const uint8_t* pixels = atlas->GetRawImageData(0);
        // The first and the last texel of each rectangle, as x and y: the first two belong to A
        // and the other two to B.
        const int corners[4][2] = {{0, 0}, {3, 3}, {8, 4}, {11, 7}};
        for (const int* corner : corners)
        {
            // Decoded back to linear colour before the comparison. The tolerance of 0.02 leaves
            // room for the rounding of colour and alpha to 8 bits.
            const Vector3f got = DecodeRgbm(pixels + (corner[1] * 16 + corner[0]) * 4);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(expected[ch], got[ch], 0.02f) << c.what << " at " << corner[0] << ", " << corner[1] << " channel " << ch;
        }
        // Outside both rectangles nothing is written.
        EXPECT_EQ(0, pixels[(15 * 16 + 15) * 4 + 3]) << c.what;
    }
    // With both sources gone the next solve must be black again, which shows that no light from
    // earlier frames is kept.
    ASSERT_TRUE(kit->EnqueueRemoveLight(lightGuid));
    ASSERT_TRUE(kit->EnqueueRemoveEmissiveEnvironment(manager->m_EnvironmentGuid));
    manager->PostUpdate();
    const uint8_t* pixels = manager->GetSystemTexture(GuidToHash128(guidA), kDynamicTextureIrradiance)->GetRawImageData(0);
    EXPECT_NEAR(0.0f, DecodeRgbm(pixels)[0], 0.001f);
}

TEST_F(RuntimeSystemsTest, MarkingEitherSystemOfAnAtlasSetsItsOneFlag)
{
    manager->LoadRuntimeData(kMemoryFolder);
    // The length must match the one AddAtlas hashes with strlen, 9 characters here. Another length
    // would name a different atlas.
    const Hash128 atlasHash("atlas-one", 9);
    for (const Geo::GeoGuid& guid : {guidA, guidB})
    {
        // Updates run until the upload flag is down, both after the load and after the mark left
        // by the previous round. Without this the second round could pass on the first round's
        // flag.
        manager->PostUpdate();
        manager->PostUpdate();
        ASSERT_FALSE(manager->IsUploadPending(atlasHash, kDynamicTextureIrradiance));
        // The mark is given by system but kept by atlas and output, so B's mark shows up under the
        // same atlas hash as A's. A pending upload also means the manager is not converged.
        manager->MarkSystemTextureUpdate(guid, Enlighten::kOutputIrradiance);
        EXPECT_TRUE(manager->IsUploadPending(atlasHash, kDynamicTextureIrradiance));
        EXPECT_FALSE(manager->IsConverged());
    }
}

TEST_F(RuntimeSystemsTest, ACpuUsageChangeReAddsEverySystemToTheNewKit)
{
    manager->LoadRuntimeData(kMemoryFolder);
    HLRTManager* before = manager->m_UpdateManager;
    ASSERT_NE(nullptr, before);
    settings->m_RuntimeCPUUsage = 100;
    // The update notices the changed setting and replaces the kit. The pointer taken before is not
    // used after this line.
    manager->PostUpdate();
    // With one wanted worker the setting has no effect on the thread count, so the kit is not
    // replaced and the checks below would have nothing to test.
    if (EnlightenRuntimeManager::GetWantedWorkerThreadCount() == 1)
        GTEST_SKIP() << "one processor: the count does not change";
    HLRTManager* after = manager->m_UpdateManager;
    ASSERT_NE(nullptr, after);
    EXPECT_TRUE(after->HasSystem(guidA));
    EXPECT_TRUE(after->HasSystem(guidB));
    EXPECT_EQ(2u, manager->m_SystemsByGuid.size());
    // A new kit counts from zero, so two is the total: one addition for A and one for B.
    EXPECT_EQ(2, after->GetCommandCount(Enlighten::kCommandAddSystem));
}

TEST_F(RuntimeSystemsTest, ATerrainsIrradianceDebugTextureSpansItsChunks)
{
    // A terrain of 2 x 2 chunk systems with 64 x 64 outputs in a 128-texel
    // atlas; the first chunk's data is loaded.
    manager->Clear();
    EnlightenSceneMapping mapping;
    AddAtlas(mapping, "terrain-atlas", 128, 0);
    const Geo::GeoGuid chunk0 = MakeSystemGuid(80);
    const Hash128 radiosity = gitest::MakeHash(0x80);
    // Neighbouring chunks are 63 texels apart but 64 wide, so they share one row or column of
    // texels; chunk 3 lies at (63, 63). Chunks 1 to 3 get hashes for which no files are written.
    for (int k = 0; k < 4; ++k)
        AddSystem(mapping, k == 0 ? chunk0 : MakeSystemGuid(81 + k), k == 0 ? radiosity : gitest::MakeHash(0x81 + k), 0, (k % 2) * 63,
                  (k / 2) * 63);
    EnlightenTerrainChunksInformation chunks;
    chunks.firstSystemId = 0;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 2;
    mapping.m_TerrainChunks.push_back(chunks);
    settings->SetEnlightenSceneMapping(mapping);
    GIDataDescription description;
    // The data must carry the GUID the mapping gives to chunk 0, as the debug texture is asked for
    // by that GUID.
    std::memcpy(description.systemGuid, &chunk0, 16);
    description.outputWidth = 64;
    description.outputHeight = 64;
    description.environmentResolution = 8;
    for (GIDataKind kind :
         {kGIDataInputWorkspace, kGIDataVisibility, kGIDataSystemCore, kGIDataAlbedoWorkspace, kGIDataChartMask, kGIDataNormalTexture})
        ASSERT_TRUE(gitest::PutGIFile(radiosity, kind, BuildGIDataFile(kind, description)));
    manager->LoadRuntimeData(kMemoryFolder);
    manager->PostUpdate();

    Texture2D* debug = manager->CreateRuntimeTexture(GuidToHash128(chunk0), kGITextureTypeIrradiance);
    ASSERT_NE(nullptr, debug);
    // The second chunk starts at 63 and is 64 wide, so the span is 63 + 64 = 127 and not 128. It
    // covers the whole terrain although one chunk has data.
    EXPECT_EQ(127, debug->GetDataWidth());
    EXPECT_EQ(127, debug->GetDataHeight());
    DestroySingleObject(debug);
    // A chunk grid whose span leaves the atlas gives no texture.
    mapping.m_TerrainChunks[0].numChunksInX = 3;
    settings->SetEnlightenSceneMapping(mapping);
    EXPECT_EQ(nullptr, manager->CreateRuntimeTexture(GuidToHash128(chunk0), kGITextureTypeIrradiance));
}

TEST_F(RuntimeSystemsTest, DebugTextureHashesFollowTheTypeAndTheUploads)
{
    manager->LoadRuntimeData(kMemoryFolder);
    const Hash128 input = GuidToHash128(guidA);
    // The type is part of the hash, so two debug views of one system are not taken for the same
    // texture.
    EXPECT_NE(manager->GetRuntimeTextureHash(input, kGITextureTypeAlbedo), manager->GetRuntimeTextureHash(input, kGITextureTypeIrradiance));
    Hash128 last = manager->GetRuntimeTextureHash(input, kGITextureTypeIrradiance);
    for (int frame = 0; frame < 4; ++frame)
    {
        const int counter = manager->m_OutputUpdateCounter;
        manager->PostUpdate();
        const Hash128 now = manager->GetRuntimeTextureHash(input, kGITextureTypeIrradiance);
        // The hash must change in exactly those frames in which the output counter moved. A change
        // without an upload would rebuild the texture for nothing, and an upload without a change
        // would leave an old picture on display.
        EXPECT_EQ(counter != manager->m_OutputUpdateCounter, now != last) << frame;
        last = now;
    }
    // Without at least one upload the loop above would have compared nothing but unchanged frames.
    EXPECT_GE(manager->m_OutputUpdateCounter, 1);
}

TEST_F(RuntimeSystemsTest, SamplePointTexturesHoldOnePixelPerPoint)
{
    struct Case
    {
        int points, width, height;
    };
    // The sizes fit a width of the whole part of the square root and a height of points / width +
    // 1. Ten points give 3 and 10 / 3 + 1 = 4, so 12 texels; one point gives 1 x 2 and three give
    // 1 x 4. The texture thus has more texels than points.
    const Case cases[] = {{10, 3, 4}, {1, 1, 2}, {3, 1, 4}};
    for (const Case& c : cases)
    {
        // The three cases write their data under the same hash. Without the Clear the data loaded
        // before would count as present and the new point count would not be seen.
        manager->Clear();
        PutSystem(hashA, guidA, 8, c.points);
        manager->LoadRuntimeData(kMemoryFolder);
        const Hash128 input = GuidToHash128(guidA);
        int width = 0, height = 0;
        ASSERT_TRUE(manager->GetRuntimeTextureSize(input, kGITextureTypeSystems, width, height)) << c.points;
        EXPECT_EQ(c.width, width) << c.points;
        EXPECT_EQ(c.height, height) << c.points;
        dynamic_array<EnlightenDebugPoint> points;
        ASSERT_TRUE(manager->GetLitDusterPoints(input, points));
        ASSERT_EQ(static_cast<size_t>(c.points), points.size());
        // The low bits of the tag hold the point's index and bit 24 is set, so the last of ten
        // points has the tag 0x1000009.
        EXPECT_EQ((1 << 24) | (c.points - 1), points.back().tag);
        EXPECT_EQ(1.0f, points.back().a);

        // At most `count` pixels are written: the guard texel stays.
        ColorRGBA32 pixels[12];
        // The guard sits right behind the texels requested below: at index 9 for ten points, since
        // nine are asked for. The cap keeps the index inside the array.
        pixels[c.points - 1 < 11 ? c.points - 1 : 11].r = 7;
        // One less than the number of points, so a writer that went by the point count instead of
        // the given limit would overwrite the guard. A single point leaves nothing to request and
        // skips the check.
        const int count = c.points - 1;
        if (count >= 1)
        {
            ASSERT_TRUE(manager->GetRuntimeTextureData(input, kGITextureTypeSystems, pixels, count));
            EXPECT_EQ(255, pixels[0].a);
            EXPECT_EQ(7, pixels[count].r);
        }
    }
    // An unknown system answers -1, which keeps it apart from a known system with zero points.
    EXPECT_EQ(-1, manager->GetNumLitDusterPoints(GuidToHash128(MakeSystemGuid(99))));
}

TEST_F(RuntimeSystemsTest, TheDirectionalOutputCopiesTheNormalTextureOnce)
{
    manager->LoadRuntimeData(kMemoryFolder);
    const SystemCoreData* data = manager->m_RadiosityData.GetSystemData(hashB);
    ASSERT_NE(nullptr, data);
    Enlighten::RadSystemCoreInfo info;
    ASSERT_TRUE(Enlighten::GetRadSystemCoreInfo(data->radSystemCore, info));
    AtlasedSystem system;
    system.SetRecords(data->radSystemCore, nullptr);
    system.AllocateSolutionSpaces(nullptr, 1u << Enlighten::kOutputDirectional, Enlighten::kTextureFormatRgba8);
    Texture2D* directionality = manager->GetSystemTexture(GuidToHash128(guidB), kDynamicTextureDirectionality);
    ASSERT_NE(nullptr, directionality);
    EXPECT_STREQ("Orvik GI SystemTex Directionality", directionality->GetName());
    // This texture holds directions, not colours, so it must not be marked for RGBM decoding.
    EXPECT_NE(kTexUsageLightmapRGBM, directionality->GetUsageMode());
    // The normal texels (x, y, 128, 255) land at B's offset (8, 4).
    const uint8_t* pixels = directionality->GetRawImageData(0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // The row length is 8 * 2 = 16 texels, the atlas's width. The texel x = 1, y = 2 of B
            // lies at (9, 6), so at byte (6 * 16 + 9) * 4 = 420.
            const uint8_t* texel = pixels + ((4 + y) * 8 * 2 + 8 + x) * 4;
            EXPECT_EQ(x, texel[0]) << x << ", " << y;
            EXPECT_EQ(y, texel[1]) << x << ", " << y;
            EXPECT_EQ(255, texel[3]) << x << ", " << y;
        }
    // The copy changes the pixels in memory and leaves the upload flag set for a later update to
    // act on.
    EXPECT_TRUE(manager->IsUploadPending(Hash128("atlas-one", 9), kDynamicTextureDirectionality));
    // The settings get the new texture when they are patched, and it arrives in the m_Normal slot
    // of the atlas's entry.
    manager->PatchLightmapsOnLightmapSettings();
    EXPECT_EQ(directionality->GetTextureID(), settings->GetRealtimeLightmapIDs(0).m_Normal);
}

TEST_F(RuntimeSystemsTest, MarksFromAnotherThreadDuringTheUpdate)
{
    manager->LoadRuntimeData(kMemoryFolder);
    // The marks come in from a second thread while the main thread is updating, so setting and
    // clearing the same flag overlap in time.
    std::thread marker(
        [this]
        {
            for (int i = 0; i < 300; ++i)
                manager->MarkSystemTextureUpdate(guidA, Enlighten::kOutputIrradiance);
        });
    for (int i = 0; i < 6; ++i)
        manager->PostUpdate();
    // The join comes before the last update. A mark set after that update would leave the flag up
    // and make the check below depend on timing.
    marker.join();
    manager->PostUpdate();
    EXPECT_FALSE(manager->IsUploadPending(Hash128("atlas-one", 9), kDynamicTextureIrradiance));
}

TEST_F(RuntimeSystemsTest, RenderingAtlasesCopyTheAtlasesAndFreeTheirTextures)
{
    manager->LoadRuntimeData(kMemoryFolder);
    // The ID and not the pointer is kept, since the texture has to be looked up after it may have
    // been destroyed.
    const int atlasID = manager->GetSystemTexture(GuidToHash128(guidA), kDynamicTextureIrradiance)->GetInstanceID();
    manager->CopyAtlasesToRenderingAtlases();
    // The mapping has two atlases, but the second has no textures and gives no rendering atlas.
    ASSERT_EQ(1u, manager->m_RenderingAtlases.size());
    EXPECT_EQ(atlasID, manager->m_RenderingAtlases[0].m_TextureIDs[kDynamicTextureIrradiance]);
    // Called with false, this empties the system atlases but leaves their textures alive, because
    // the rendering atlases now refer to them. FreeRenderingAtlases is what destroys them.
    manager->ClearSystemAtlasArray(false);
    EXPECT_NE(nullptr, Object::IDToPointer(atlasID));
    manager->FreeRenderingAtlases();
    EXPECT_TRUE(manager->m_RenderingAtlases.empty());
    EXPECT_EQ(nullptr, Object::IDToPointer(atlasID));
}
} // namespace

TEST_F(RuntimeSystemsTest, TheOverlaysTextureFollowsTheSelectedSystemAndType)
{
    manager->LoadRuntimeData(kMemoryFolder);
    // One update first, so that the atlas holds solved output by the time the overlay copies from
    // it.
    manager->PostUpdate();
    OverlayManager overlay;
    overlay.m_SelectedSystemHash = GuidToHash128(guidB);
    Texture2D* irradiance = overlay.UpdateCachedTexture();
    ASSERT_NE(nullptr, irradiance);
    EXPECT_STREQ("Orvik GI textype:3 (4x4)", irradiance->GetName());
    // A repeated draw keeps the texture and costs one hash query.
    const int queries = manager->m_RuntimeTextureHashQueries;
    // The overlay asks the manager for the texture's hash and keeps its copy when the hash has not
    // changed. The single extra query is the whole cost of a repeated draw.
    EXPECT_EQ(irradiance, overlay.UpdateCachedTexture());
    EXPECT_EQ(irradiance, overlay.m_CachedTexture);
    EXPECT_EQ(queries + 1, manager->m_RuntimeTextureHashQueries);

    // Another type is built at the next draw, without a reset.
    overlay.m_TexType = kGITextureTypeSystems;
    Texture2D* systems = overlay.UpdateCachedTexture();
    ASSERT_NE(nullptr, systems);
    // The fixture's systems have three sample points, which gives the 1 x 4 texture.
    EXPECT_STREQ("Orvik GI textype:7 (1x4)", systems->GetName());

    // Types outside the table, like type 0, show nothing.
    for (int type : {8, -1, 0})
    {
        overlay.m_TexType = static_cast<GITextureType>(type);
        EXPECT_EQ(nullptr, overlay.UpdateCachedTexture()) << type;
    }

    // Going back to a valid type must bring a texture again, so the refused types above leave no
    // lasting error state.
    overlay.m_TexType = kGITextureTypeIrradiance;
    ASSERT_NE(nullptr, overlay.UpdateCachedTexture());
    // A reset drops the cached texture but keeps the selected system and type, so the next draw
    // can build the texture again without a new selection.
    overlay.ResetTextures();
    EXPECT_EQ(nullptr, overlay.m_CachedTexture);
    EXPECT_EQ(kGITextureTypeIrradiance, overlay.m_TexType);
    EXPECT_EQ(GuidToHash128(guidB), overlay.m_SelectedSystemHash);
    EXPECT_NE(nullptr, overlay.UpdateCachedTexture());
}

TEST_F(RuntimeSystemsTest, InvalidatingMaterialsFreesEveryBufferUntilItsNextUse)
{
    manager->LoadRuntimeData(kMemoryFolder);
    SystemCoreData* data = manager->m_RadiosityData.GetSystemData(hashA);
    ASSERT_NE(nullptr, data);
    // The non-const getter creates the buffer when there is none, while the const one just reports
    // what exists. The choice of overload therefore decides what a check below proves.
    uint8_t* albedo = data->GetAlbedoTextureData();
    ASSERT_NE(nullptr, albedo);
    // A value other than zero, so that the zero read at the end shows a new buffer and not the old
    // one.
    albedo[0] = 200;
    ASSERT_NE(nullptr, data->GetEmissiveTextureData());
    manager->InvalidateMaterialHashes();
    // The cast selects the const getter. The other one would build the buffer again and hide that
    // it was freed.
    EXPECT_EQ(nullptr, static_cast<const SystemCoreData*>(data)->GetAlbedoTextureData());
    EXPECT_EQ(nullptr, static_cast<const SystemCoreData*>(data)->GetEmissiveTextureData());
    // Rebuilt zeroed on the next use.
    ASSERT_NE(nullptr, data->GetAlbedoTextureData());
    EXPECT_EQ(0, data->GetAlbedoTextureData()[0]);
}

// ---- Lights, the environment and the surfaces reaching the kit.

// The instance of system A's left albedo texels (the data writer's GUID with
// its last byte 1), as the mapping records it.
Hash128 LeftInstanceHash(const Geo::GeoGuid& system)
{
    Hash128 hash = GuidToHash128(system);
    // The last byte is replaced and the other fifteen still name the system, so instances of
    // different systems get different hashes.
    hash.hashData.bytes[15] = 1;
    return hash;
}

// Adds renderers, terrain chunks and lights to the base fixture's scene. The base SetUp still runs
// first, so the additions go on top of its three systems.
class RuntimeUpdatesTest : public RuntimeSystemsTest
{
protected:
    // Renderer 7001 in system A, and a terrain (8001) of 4 x 4 chunk
    // systems after the fixture's three.
    void AddRenderersAndTerrain()
    {
        // A copy of the mapping is edited and then set as a whole.
        EnlightenSceneMapping mapping = settings->GetEnlightenSceneMapping();
        EnlightenRendererInformation renderer;
        renderer.renderer = PPtr<Object>(7001);
        renderer.systemId = 0;
        renderer.instanceHash = LeftInstanceHash(guidA);
        mapping.m_Renderers.push_back(renderer);
        mapping.m_Systems[0].rendererIndex = 0;
        mapping.m_Systems[0].rendererSize = 1;
        EnlightenRendererInformation terrain;
        terrain.renderer = PPtr<Object>(8001);
        // Systems 0 to 2 come from the base fixture, so the sixteen chunks start at index 3. The
        // same number is given as the first system of the chunk grid below, and the two must
        // agree.
        terrain.systemId = 3;
        mapping.m_Renderers.push_back(terrain);
        for (int i = 0; i < 16; ++i)
        {
            EnlightenSystemInformation chunk;
            // The number runs along x first, so the chunk in column x and row y has the hash of
            // 0x100 + y * 4 + x. The terrain tests find chunks by this rule.
            chunk.inputSystemHash = gitest::MakeHash(0x100 + i);
            chunk.rendererIndex = 1;
            chunk.rendererSize = i == 0 ? 1 : 0;
            mapping.m_Systems.push_back(chunk);
        }
        EnlightenTerrainChunksInformation chunks;
        chunks.firstSystemId = 3;
        chunks.numChunksInX = 4;
        chunks.numChunksInY = 4;
        mapping.m_TerrainChunks.push_back(chunks);
        // The tables lead from a renderer's ID to its record, so they are built after the last
        // record is added. A test that changes an ID has to build them again, while changes to
        // other fields of a record do not need it.
        mapping.BuildRemapTables();
        settings->SetEnlightenSceneMapping(mapping);
    }
    // The light is attached before its object is activated, and the type is set last. The tests
    // then pass the light on by its instance ID.
    Light& MakeLight(int type)
    {
        Orvik::GameObject& go = objects.MakeGameObject(false);
        Light& light = objects.Make<Light>(CLASS_Light);
        go.AddComponentInternal(&light);
        go.Activate();
        light.SetType(type);
        return light;
    }
    // The manager keys its list by the two halves of the GUID, so the hash of the mapping is
    // converted back first.
    bool Scheduled(const Hash128& inputSystemHash) const
    {
        const Geo::GeoGuid guid = Hash128ToGuid(inputSystemHash);
        return manager->m_ScheduledMaterialUpdates.count({guid.A, guid.B}) != 0;
    }
};

TEST_F(RuntimeUpdatesTest, RenderersScheduleTheirSystemOnce)
{
    AddRenderersAndTerrain();
    // An unknown renderer is reported with false and leaves the list empty.
    EXPECT_FALSE(manager->ScheduleMaterialUpdate(9999));
    EXPECT_TRUE(manager->m_ScheduledMaterialUpdates.empty());
    // Both calls succeed, but the list holds systems and not requests, so the second adds no
    // entry.
    EXPECT_TRUE(manager->ScheduleMaterialUpdate(7001));
    EXPECT_TRUE(manager->ScheduleMaterialUpdate(7001));
    EXPECT_EQ(1u, manager->m_ScheduledMaterialUpdates.size());
    EXPECT_TRUE(Scheduled(GuidToHash128(guidA)));
    // The update regenerates what was scheduled and empties the list.
    manager->LoadRuntimeData(kMemoryFolder);
    manager->PostUpdate();
    EXPECT_TRUE(manager->m_ScheduledMaterialUpdates.empty());
}

TEST_F(RuntimeUpdatesTest, TerrainRectanglesScheduleTheChunksUnderThem)
{
    AddRenderersAndTerrain();
    struct Case
    {
        Rectf rect;
        std::vector<int> chunks; // y * 4 + x
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rectangles are in fractions of the terrain, so a chunk is 0.25 wide. From 0.3 to 0.6 is
    // 1.2 to 2.4 in chunks, which touches columns and rows 1 and 2: chunks 5, 6, 9 and 10. From
    // 0.3 to 0.5 ends on the border at 2.0 and stays in chunk 5. From -1 to 0.1 is cut to chunk 0,
    // and values that are not finite select nothing.
    const Case cases[] = {
        {Rectf(0.3f, 0.3f, 0.3f, 0.3f), {5, 6, 9, 10}},
        {Rectf(0.3f, 0.3f, 0.2f, 0.2f), {5}},
        {Rectf(1.5f, 1.5f, 1.0f, 1.0f), {}},
        {Rectf(-1.0f, -1.0f, 1.1f, 1.1f), {0}},
        {Rectf(nan, 0.0f, 1.0f, 1.0f), {}},
        {Rectf(0.0f, 0.0f, std::numeric_limits<float>::infinity(), 0.2f), {}},
    };
    for (const Case& c : cases)
    {
        manager->m_ScheduledMaterialUpdates.clear();
        // The result says whether the terrain is known, not whether a chunk was hit, so it is true
        // for the empty cases too.
        EXPECT_TRUE(manager->ScheduleTerrainMaterialUpdate(8001, c.rect));
        // Equal size together with the membership checks below means exactly these chunks and no
        // others.
        EXPECT_EQ(c.chunks.size(), manager->m_ScheduledMaterialUpdates.size()) << c.rect.x << "," << c.rect.width;
        for (int chunk : c.chunks)
            EXPECT_TRUE(Scheduled(gitest::MakeHash(0x100 + chunk))) << chunk;
    }
    // Without chunk systems a terrain is a renderer.
    manager->m_ScheduledMaterialUpdates.clear();
    EXPECT_TRUE(manager->ScheduleTerrainMaterialUpdate(7001, Rectf(0, 0, 1, 1)));
    EXPECT_TRUE(Scheduled(GuidToHash128(guidA)));
    EXPECT_FALSE(manager->ScheduleTerrainMaterialUpdate(9999, Rectf(0, 0, 1, 1)));
}

TEST_F(RuntimeUpdatesTest, ChunksPastTheMappingScheduleNothing)
{
    AddRenderersAndTerrain();
    EnlightenSceneMapping mapping = settings->GetEnlightenSceneMapping();
    // The grid now claims 4 * 40 = 160 chunks from index 3 on, while the mapping has 19 systems.
    // Indices past the end must be skipped, which leaves the 16 that exist.
    mapping.m_TerrainChunks[0].numChunksInY = 40;
    settings->SetEnlightenSceneMapping(mapping);
    EXPECT_TRUE(manager->ScheduleTerrainMaterialUpdate(8001, Rectf(0, 0, 1, 1)));
    EXPECT_EQ(16u, manager->m_ScheduledMaterialUpdates.size());
}

TEST_F(RuntimeUpdatesTest, TheEnvironmentIsSentOrRemoved)
{
    manager->LoadRuntimeData(kMemoryFolder);
    const int counters = Commands(Enlighten::kCommandSetAllUpdateCounters);
    // A zero hash stands for no environment. It is removed and a full solve is requested, but the
    // update counters are not reset, unlike when an environment is sent.
    manager->UpdateEnvironmentLighting(Hash128());
    EXPECT_EQ(1, Commands(Enlighten::kCommandRemoveEmissiveEnvironment));
    EXPECT_EQ(1, Commands(Enlighten::kCommandSetDoFullSolveNextFrame));
    EXPECT_EQ(counters, Commands(Enlighten::kCommandSetAllUpdateCounters));

    // Without a skybox the cube is the ambient colour: sent, with a full solve.
    manager->UpdateEnvironmentLighting(gitest::MakeHash(0xE1));
    // Six faces of 8 x 8 texels with four floats of four bytes: 6 * 64 * 16 = 6144.
    EXPECT_EQ(6144u, manager->m_EnvironmentDataSize);
    EXPECT_EQ(1, Commands(Enlighten::kCommandUpdateEmissiveEnvironment));
    EXPECT_EQ(2, Commands(Enlighten::kCommandSetDoFullSolveNextFrame));
    EXPECT_EQ(counters + 1, Commands(Enlighten::kCommandSetAllUpdateCounters));
    EXPECT_EQ(gitest::MakeHash(0xE1), manager->m_EnvironmentHash);
    // Scheduling an update clears the stored hash, so the hash of an unchanged environment no
    // longer matches it.
    EXPECT_TRUE(manager->ScheduleEnvironmentUpdate());
    EXPECT_EQ(Hash128(), manager->m_EnvironmentHash);
}

TEST_F(RuntimeUpdatesTest, TheEnvironmentHashIsZeroForBakedOnlyEnvironments)
{
    GISettings& gi = settings->GetGISettingsMutable();
    // The qualified name calls the base class version and passes over the manager's override. The
    // value is taken before the settings change, so the later comparisons also show that these
    // settings do not enter it.
    const Hash128 base = manager->GISceneManagerClient::ComputeHashForEnvironmentLighting();
    gi.m_EnableBakedLightmaps = true;
    // Mode 1 together with baked lightmaps means the environment is left to the bake, so the
    // realtime side gets the zero hash.
    gi.m_EnvironmentLightingMode = 1;
    EXPECT_EQ(Hash128(), manager->ComputeHashForEnvironmentLighting());
    // During a bake the real hash is needed even in mode 1. It is switched off again below so that
    // the last check depends on the mode alone.
    manager->SetIsBakingLightmaps(true);
    EXPECT_EQ(base, manager->ComputeHashForEnvironmentLighting());
    manager->SetIsBakingLightmaps(false);
    gi.m_EnvironmentLightingMode = 0;
    EXPECT_EQ(base, manager->ComputeHashForEnvironmentLighting());
}

TEST_F(RuntimeUpdatesTest, LightChangesResetTheCountersOnce)
{
    manager->LoadRuntimeData(kMemoryFolder);
    Light& point = MakeLight(2);
    Light& area = MakeLight(3);
    JobArray<LightData, LightData> first;
    first.m_Add.push_back({gitest::MakeHash(0x11), point.GetInstanceID()});
    manager->UpdateLights(first, 1);
    // Taken after the first light was sent, so that the batch below is measured on its own.
    const int counters = Commands(Enlighten::kCommandSetAllUpdateCounters);

    JobArray<LightData, LightData> batch;
    // A changed light arrives as the removal of its old hash and the addition of its new one, in
    // one batch. The counters must be reset once for the batch and not once per entry.
    batch.m_Remove.push_back({gitest::MakeHash(0x11), point.GetInstanceID()});
    batch.m_Add.push_back({gitest::MakeHash(0x12), point.GetInstanceID()});
    manager->UpdateLights(batch, 1);
    EXPECT_EQ(counters + 1, Commands(Enlighten::kCommandSetAllUpdateCounters));
    EXPECT_EQ(1, Commands(Enlighten::kCommandRemoveLight));
    // Two counts both batches: one update from the first and one from this one.
    EXPECT_EQ(2, Commands(Enlighten::kCommandUpdateLight));

    // An area light is recorded, not sent, and changes nothing.
    JobArray<LightData, LightData> areaOnly;
    areaOnly.m_Add.push_back({gitest::MakeHash(0x13), area.GetInstanceID()});
    manager->UpdateLights(areaOnly, 2);
    EXPECT_EQ(2, Commands(Enlighten::kCommandUpdateLight));
    EXPECT_EQ(counters + 1, Commands(Enlighten::kCommandSetAllUpdateCounters));
    // The point light under its new hash and the area light. Recording the area light keeps it
    // from turning up as a new addition at the next comparison.
    EXPECT_EQ(2u, manager->m_Lights.size());
}

TEST_F(RuntimeUpdatesTest, AlbedoOfAnUnknownSystemIsNotRendered)
{
    manager->LoadRuntimeData(kMemoryFolder);
    // Neither rendering nor applying the albedo finds a system for this GUID, and both report that
    // with false.
    EXPECT_FALSE(UpdateAlbedo(MakeSystemGuid(99), true, false));
    EXPECT_FALSE(manager->ApplyAlbedoData(MakeSystemGuid(99)));
}

TEST_F(RuntimeUpdatesTest, FastEmissionWritesTheInstancesTexelsAndReachesTheSolve)
{
    AddRenderersAndTerrain();
    manager->LoadRuntimeData(kMemoryFolder);
    manager->PostUpdate();
    // Counted after an update, so the parameters sent for the load are not mixed up with the one
    // expected from the emission.
    const int parameters = Commands(Enlighten::kCommandSetObjectParameter);
    Orvik::GameObject& go = objects.MakeGameObject(false);
    MeshRenderer& renderer = objects.Make<MeshRenderer>(CLASS_MeshRenderer);
    go.AddComponentInternal(&renderer);
    // The mapping names renderer 7001; an unmapped renderer is refused.
    EXPECT_FALSE(manager->FastUpdateEmissive(&renderer, ColorRGBAf(1, 0, 0, 1)));
    EXPECT_FALSE(manager->FastUpdateEmissive(nullptr, ColorRGBAf(1, 0, 0, 1)));

    EnlightenSceneMapping mapping = settings->GetEnlightenSceneMapping();
    mapping.m_Renderers[0].renderer = PPtr<Object>(renderer.GetInstanceID());
    // Needed because the renderer's ID has changed; with the old tables the new ID would still be
    // unknown.
    mapping.BuildRemapTables();
    settings->SetEnlightenSceneMapping(mapping);
    ASSERT_TRUE(manager->FastUpdateEmissive(&renderer, ColorRGBAf(1, 0.5f, 0, 1)));
    const SystemCoreData* data = manager->m_RadiosityData.GetSystemData(hashA);
    ASSERT_NE(nullptr, data);
    const uint8_t* emission = data->GetEmissiveTextureData();
    ASSERT_NE(nullptr, emission);
    // Albedo 4 x 2: the left half is the instance's, linear red and orange-green.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // The surface buffer is 4 texels wide and 2 high, smaller than the 4 x 4 output, so
            // the row length here is 4.
            const uint8_t* texel = emission + (y * 4 + x) * 4;
            EXPECT_EQ(x < 2 ? 255 : 0, texel[0]) << x << "," << y;
            // The given 0.5 is converted to linear, about 0.214, and 0.214 * 255 rounds to 55. The
            // full red stays 255 and the right half, which belongs to another instance, stays
            // zero.
            EXPECT_EQ(x < 2 ? 55 : 0, texel[1]) << x << "," << y;
            EXPECT_EQ(0, texel[2]);
        }
    manager->PostUpdate();
    // One system was changed, so one parameter command is sent, and the list of changed systems is
    // emptied with it.
    EXPECT_EQ(parameters + 1, Commands(Enlighten::kCommandSetObjectParameter));
    EXPECT_TRUE(manager->m_UpdatedAlbedoSystems.empty());

    // A record naming a system past the list is refused.
    mapping.m_Renderers[0].systemId = 500;
    settings->SetEnlightenSceneMapping(mapping);
    EXPECT_FALSE(manager->FastUpdateEmissive(&renderer, ColorRGBAf(1, 0, 0, 1)));
}

TEST_F(RuntimeUpdatesTest, WithoutADeviceNoAlbedoBufferIsMade)
{
    manager->LoadRuntimeData(kMemoryFolder);
    // Frees the buffers first. Without this, buffers made during the load could be mistaken for
    // ones made by the failed call.
    manager->InvalidateMaterialHashes();
    LogCapture log;
    EXPECT_FALSE(UpdateAlbedo(guidA, true, false));
    EXPECT_EQ(1, log.Count("Error: Global Illumination requires a graphics device to render albedo."));
    const SystemCoreData* data = manager->m_RadiosityData.GetSystemData(hashA);
    ASSERT_NE(nullptr, data);
    // Read through a const pointer, so the check itself does not create the buffer it looks for.
    EXPECT_EQ(nullptr, data->GetAlbedoTextureData());
    EXPECT_EQ(nullptr, data->GetEmissiveTextureData());
}

// Probe sets and cube maps: the kit's interpolation stage (probe
// coefficients from the lights and the environment, RGBM cube faces written
// and uploaded), and the runtime manager keeping the kit's probe sets and
// cube maps equal to the loaded data, over the coefficients the light probes
// read.
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/Tests/GIDataTestSupport.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SceneTestSupport.h"
#include "Testing/SettingsTestSupport.h"
#include "Tools/LightProbeWriter/LightProbeWriter.h"

namespace
{
using gitest::BytesStream;
using gitest::kMemoryFolder;

// The GUID is the first 16 bytes of the description copied as they stand, so a test can ask the
// kit about a core by the identity its data file was built with.
Geo::GeoGuid GuidOf(const GIDataDescription& description)
{
    Geo::GeoGuid guid;
    std::memcpy(&guid, description.systemGuid, 16);
    return guid;
}

// The GUID bytes count up from `first`: 0x40 gives 0x40 to 0x4F. Two descriptions with different
// `first` values differ in every byte, so tests in one kit keep their sets apart by choosing
// another start. The resolution must equal the one the runtime manager works with, or the data is
// refused; the tests use 4 for that case.
GIDataDescription Describe(uint8_t first, int environmentResolution = 8)
{
    GIDataDescription description;
    for (int i = 0; i < 16; ++i)
        description.systemGuid[i] = static_cast<uint8_t>(first + i);
    description.environmentResolution = environmentResolution;
    return description;
}

// The order-1 lighting the stand-in documents for one probe: per light of
// linear colour c arriving from unit direction d (falloff 1 inside the
// range), constant c / 4 and c / 2 d; per environment the mean of the six
// faces and half the difference of each opposite pair.
struct ProbeOracle
{
    // Three colour channels of four values each: the constant, then x, y and z. Channel c starts
    // at c * 4, the layout the kit's output and the pending coefficients are compared in.
    float sh[12] = {};
    // `d` points from the probe towards the light, the opposite of the direction a directional
    // light travels in. Green 0.5 from (0, 1, 0) adds 0.125 to sh[4] and 0.25 to sh[6]. Calls add
    // up, so several sources can share one oracle.
    void AddLight(const float colour[3], const float d[3])
    {
        for (int c = 0; c < 3; ++c)
        {
            sh[c * 4] += colour[c] / 4.0f;
            for (int a = 0; a < 3; ++a)
                sh[c * 4 + 1 + a] += colour[c] / 2.0f * d[a];
        }
    }
    // Faces come in the order +x, -x, +y, -y, +z, -z, so axis a is the pair 2a and 2a + 1. Blue
    // 0.5 on -z alone adds 0.5 / 6 to sh[8] and (0 - 0.5) / 2 = -0.25 to sh[11].
    void AddEnvironment(const float faces[6][3])
    {
        for (int c = 0; c < 3; ++c)
        {
            float sum = 0.0f;
            for (int f = 0; f < 6; ++f)
                sum += faces[f][c];
            sh[c * 4] += sum / 6.0f;
            for (int a = 0; a < 3; ++a)
                sh[c * 4 + 1 + a] += (faces[2 * a][c] - faces[2 * a + 1][c]) / 2.0f;
        }
    }
};

// With the default null allocator the kit still makes cube maps, but they come without a texture.
Enlighten::UpdateManagerProperties KitProperties(Enlighten::IGpuTextureAllocator* allocator = nullptr)
{
    Enlighten::UpdateManagerProperties properties;
    properties.m_TextureAllocator = allocator;
    return properties;
}

// The vector is the direction of travel: a light from above passes y = -1, and the oracle is then
// given (0, 1, 0).
Enlighten::InputLight Directional(float x, float y, float z, float r, float g, float b)
{
    Enlighten::InputLight light;
    light.m_Type = 2;
    light.m_Direction.x = x, light.m_Direction.y = y, light.m_Direction.z = z;
    light.m_Colour.x = r, light.m_Colour.y = g, light.m_Colour.z = b, light.m_Colour.w = 1.0f;
    return light;
}

// Routes the kit's memory through a counting allocator and owns the cores. Each test releases its
// kit itself, so that the count can reach zero once the cores are deleted in TearDown.
class KitProbesTest : public ::testing::Test
{
protected:
    void SetUp() override { Geo::SetMemoryAllocator(&allocator); }
    // The order matters: the live count can be zero only after the cores are deleted, and the
    // allocator is taken away last because the deletions still belong to it. A probe set or cube
    // map that a test or the kit failed to release shows up here.
    void TearDown() override
    {
        for (Enlighten::RadProbeSetCore*& core : probeCores)
            Enlighten::DeleteRadProbeSetCore(core);
        for (Enlighten::RadCubeMapCore*& core : cubeCores)
            Enlighten::DeleteRadCubeMapCore(core);
        EXPECT_EQ(0, allocator.live);
        Geo::SetMemoryAllocator(nullptr);
    }
    // The fixture keeps the returned core for TearDown, so a test must not delete it. Probe sets
    // made from it have to be gone by then.
    Enlighten::RadProbeSetCore* ProbeCore(const GIDataDescription& description)
    {
        BytesStream stream(BuildGIDataFile(kGIDataProbeSetCore, description));
        probeCores.push_back(Enlighten::ReadRadProbeSetCore(stream, Enlighten::kAllSections));
        return probeCores.back();
    }
    Enlighten::RadCubeMapCore* CubeCore(const GIDataDescription& description)
    {
        BytesStream stream(BuildGIDataFile(kGIDataCubeMapCore, description));
        cubeCores.push_back(Enlighten::ReadRadCubeMapCore(stream, 1));
        return cubeCores.back();
    }

    gitest::CountingAllocator allocator;
    std::vector<Enlighten::RadProbeSetCore*> probeCores;
    std::vector<Enlighten::RadCubeMapCore*> cubeCores;
};

TEST_F(KitProbesTest, AProbeSetWritesTheLightsAndTheEnvironmentOnlyWhenTheyChange)
{
    HLRTManager* kit = HLRTManager::Create(KitProperties());
    ASSERT_NE(nullptr, kit);
    GIDataDescription description = Describe(0x40);
    const float positions[6] = {0.0f, 0.0f, 0.0f, 5.0f, 1.0f, -2.0f};
    description.probePositions = positions;
    // Two probes of twelve floats, followed by twelve spare ones. The -7 fill shows any write past
    // the second probe. The kit is handed the raw pointer, so the vector must not be resized while
    // the set is alive.
    std::vector<float> output(2 * 12 + 12, -7.0f);
    Enlighten::BaseProbeSet* probeSet = kit->AllocateProbeSet(ProbeCore(description), false, nullptr, 4, output.data());
    ASSERT_NE(nullptr, probeSet);
    EXPECT_EQ(2, probeSet->GetNumProbes());
    ASSERT_TRUE(kit->EnqueueAddProbeSet(probeSet));
    // The set is known as soon as it is enqueued, before any Update has run.
    EXPECT_TRUE(kit->HasProbeSet(GuidOf(description)));

    // A red +x face and a blue -z face of one texel each, and a light from above.
    Geo::GeoGuid environment;
    environment.B = 8;
    // Four floats per texel and one texel per face, so face f starts at f * 4: index 0 is red on
    // +x and index 22 is blue on -z.
    std::vector<float> texels(6 * 4, 0.0f);
    texels[0 * 4 + 0] = 1.0f;
    texels[5 * 4 + 2] = 0.5f;
    // The environment is stored under its own GUID and then tied to the probe set by a setter call
    // addressed to the set's GUID. Without the second call the set would have no reason to read
    // this environment.
    kit->EnqueueUpdateEmissiveEnvironment(environment, 1, texels.data());
    kit->EnqueueSetObjectParameter(GuidOf(description), &Enlighten::BaseProbeSet::SetEmissiveEnvironment, environment);
    Geo::GeoGuid light;
    light.A = 3;
    kit->EnqueueUpdateLight(light, Directional(0.0f, -1.0f, 0.0f, 1.0f, 0.5f, 0.25f), true, false, 0, 1);
    kit->Update();

    ProbeOracle oracle;
    const float colour[3] = {1.0f, 0.5f, 0.25f}, up[3] = {0.0f, 1.0f, 0.0f};
    oracle.AddLight(colour, up);
    const float faces[6][3] = {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0.5f}};
    oracle.AddEnvironment(faces);
    // Both probes expect the same twelve values, since neither a directional light nor the
    // environment depends on position. Red, for instance, has the constant 1/4 + 1/6 = 0.4167,
    // with 0.5 on x from the +x face and 0.5 on y from the light.
    for (int probe = 0; probe < 2; ++probe)
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(oracle.sh[i], output[static_cast<size_t>(probe) * 12 + i], 1e-6f) << probe << " " << i;
    EXPECT_EQ(-7.0f, output[24]) << "nothing past the set's probes";
    // Reading the flag clears it, hence the opposite answer from the second call. That also leaves
    // it clear for the check after the next Update.
    EXPECT_TRUE(probeSet->GetAndClearUpdated());
    EXPECT_FALSE(probeSet->GetAndClearUpdated());
    EXPECT_FALSE(probeSet->GetInputLightingBufferList()[0]->IsStatic());

    // The same lighting again: nothing written, the lighting static.
    output[0] = 42.0f;
    // A new solve would replace the planted 42 with 0.4167, so finding it afterwards proves the
    // output was left alone.
    kit->Update();
    EXPECT_EQ(42.0f, output[0]);
    EXPECT_FALSE(probeSet->GetAndClearUpdated());
    EXPECT_TRUE(probeSet->GetInputLightingBufferList()[0]->IsStatic());

    // An enqueued set belongs to the kit, so the test removes it by GUID and never calls Release
    // on it. The live count in TearDown confirms that the kit freed it.
    kit->EnqueueRemoveProbeSet(GuidOf(description), 0);
    EXPECT_FALSE(kit->HasProbeSet(GuidOf(description)));
    kit->Release();
}

TEST_F(KitProbesTest, ProbeSetsAreMadeOnlyOfReadableCoresInTheL1Layout)
{
    HLRTManager* kit = HLRTManager::Create(KitProperties());
    ASSERT_NE(nullptr, kit);
    float output[12 * 4] = {};
    struct Case
    {
        const char* name;
        int32_t probeCount;
        int32_t order;
        bool made;
    };
    // Zero probes is a valid set, while a negative count is not. At 48 bytes of output per probe,
    // 1 << 28 probes come to 3 * 2^32 bytes, which is 0 in 32-bit arithmetic, so that count must
    // be refused without relying on such a product.
    const Case cases[] = {
        {"two probes, order 4", 2, 4, true},
        {"no probes", 0, 4, true},
        {"another order", 2, 3, false},
        {"a negative count", -1, 4, false},
        {"more probes than positions", 1 << 28, 4, false},
    };
    for (const Case& c : cases)
    {
        GIDataDescription description = Describe(0x50);
        // The positions the block holds stay at two when the count claims more.
        const int32_t written = c.probeCount < 0 || c.probeCount > 2 ? 2 : c.probeCount;
        description.probeCount = written;
        std::string bytes = BuildGIDataFile(kGIDataProbeSetCore, description);
        // Byte 164 is where the core's probe count is patched. The sum must follow the file
        // layout; if that changes, the patch lands on another field and the cases no longer test
        // the count.
        const size_t countAt = 8 + 128 + 8 + 16 + 4;
        std::memcpy(&bytes[countAt], &c.probeCount, 4);
        BytesStream stream(bytes);
        probeCores.push_back(Enlighten::ReadRadProbeSetCore(stream, Enlighten::kAllSections));
        // Reading succeeds for all five cases, so it is AllocateProbeSet, not the reader, that
        // turns the bad ones down.
        ASSERT_NE(nullptr, probeCores.back()) << c.name;
        Enlighten::BaseProbeSet* probeSet = kit->AllocateProbeSet(probeCores.back(), false, nullptr, c.order, output);
        EXPECT_EQ(c.made, probeSet != nullptr) << c.name;
        // This set was never enqueued, so the kit does not own it and the test has to release it.
        if (probeSet != nullptr)
            probeSet->Release();
    }
    EXPECT_EQ(nullptr, kit->AllocateProbeSet(nullptr, false, nullptr, 4, output));
    kit->Release();
}

// Cube map textures in memory: the faces, the uploads and the thread that
// released them.
class MemoryCubeTexture : public Enlighten::IGpuTexture, public Enlighten::IGpuTextureUpdater
{
public:
    // One zeroed buffer holds all six faces at four bytes a texel: 96 bytes for size 2.
    explicit MemoryCubeTexture(int size, int* released)
        : m_Size(size), m_Pixels(static_cast<size_t>(size) * size * 4 * 6), m_Released(released)
    {
    }
    // Adds 1 on the main thread and 100 on any other, so a total of exactly 1 means one release on
    // the right thread. The texture deletes itself, so it must come from `new` and must not be
    // touched afterwards.
    void Release() override
    {
        *m_Released += std::this_thread::get_id() == s_MainThread ? 1 : 100;
        delete this;
    }
    Enlighten::IGpuTextureUpdater* GetUpdater() override { return this; }
    // Faces lie one after another. For size 2 each takes 16 bytes, so face 2 starts at byte 32.
    uint8_t* GetCpuAccessiblePointer(int face) override { return &m_Pixels[static_cast<size_t>(face) * m_Size * m_Size * 4]; }
    int32_t GetRowPitch() const override { return m_Size * 4; }
    int32_t GetSlicePitch() const override { return -1; }
    int32_t GetNumMipLevels() const override { return 1; }
    // Only this overload counts. An upload by section or from a worker thread would leave
    // `uploads` unchanged and make the test's expected count fail.
    void Update() override { ++uploads; }
    void Update(const Enlighten::TextureSubSection&) override {}
    void UpdateOnWorkerThread() override {}
    void UpdateOnWorkerThread(const Enlighten::TextureSubSection&) override {}
    bool IsFormat(Enlighten::TextureFormat format) const override { return format == Enlighten::kTextureFormatRgba8; }
    // Reads the four bytes as one native integer. On a little-endian machine the fourth byte, the
    // multiplier, is in the top eight bits, which is how the expected values are put together.
    uint32_t Texel(int face, int x, int y) const
    {
        uint32_t value;
        std::memcpy(&value, &m_Pixels[((static_cast<size_t>(face) * m_Size + y) * m_Size + x) * 4], 4);
        return value;
    }

    // Must be set before a texture is released. Its default value matches no running thread, so
    // every release would count as 100.
    static std::thread::id s_MainThread;
    int m_Size;
    std::vector<uint8_t> m_Pixels;
    // Points into the allocator, so the count outlives the texture that reported it.
    int* m_Released;
    int uploads = 0;
};
std::thread::id MemoryCubeTexture::s_MainThread;

// Serves cube maps only and returns null for every other kind. It must outlive the kit, because
// the textures write their release count into it.
class MemoryCubeAllocator : public Enlighten::IGpuTextureAllocator
{
public:
    Enlighten::IGpuTexture* CreateRenderable(int, int, Enlighten::TextureFormat) override { return nullptr; }
    Enlighten::IGpuTexture* Create(int, int, Enlighten::TextureFormat) override { return nullptr; }
    Enlighten::IGpuTexture* CreateCubeMap(int size, Enlighten::TextureFormat) override
    {
        last = new MemoryCubeTexture(size, &released);
        return last;
    }
    Enlighten::IGpuTexture* Create3D(int, int, int, Enlighten::TextureFormat) override { return nullptr; }
    // Not an owning pointer: once the cube map is removed it refers to a deleted texture, so faces
    // and upload counts are read before that.
    MemoryCubeTexture* last = nullptr;
    int released = 0;
};

TEST_F(KitProbesTest, ACubeMapWritesRgbmFacesAndUploadsThemOnTheCallingThread)
{
    MemoryCubeTexture::s_MainThread = std::this_thread::get_id();
    MemoryCubeAllocator textures;
    HLRTManager* kit = HLRTManager::Create(KitProperties(&textures));
    ASSERT_NE(nullptr, kit);
    GIDataDescription description = Describe(0x60);
    description.cubeMapFaceSize = 2;
    Geo::Matrix identity;
    for (int i = 0; i < 4; ++i)
        (&identity.v[i].x)[i] = 1.0f;
    // The texture is created during allocation, before the cube map is enqueued or any Update has
    // run, which is why it can be checked right away.
    Enlighten::BaseCubeMap* cubeMap = kit->AllocateCubeMap(CubeCore(description), nullptr, 1, identity);
    ASSERT_NE(nullptr, cubeMap);
    ASSERT_NE(nullptr, textures.last);
    EXPECT_EQ(2, textures.last->m_Size);
    ASSERT_TRUE(kit->EnqueueAddCubeMap(cubeMap));
    Geo::GeoGuid light;
    light.A = 4;
    kit->EnqueueUpdateLight(light, Directional(0.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f), true, false, 0, 1);
    kit->Update();

    // White at full strength on +y: alpha ceil(0.2 x 255) = 51, channels 255;
    // black elsewhere with the smallest multiplier.
    const uint32_t lit = 0xFFu | 0xFFu << 8 | 0xFFu << 16 | 51u << 24, dark = 1u << 24;
    // The light travels down, so it arrives from +y, which is face 2. Texels 0 to 3 are visited as
    // (0,0), (1,0), (0,1), (1,1).
    for (int face = 0; face < 6; ++face)
        for (int texel = 0; texel < 4; ++texel)
            EXPECT_EQ(face == 2 ? lit : dark, textures.last->Texel(face, texel % 2, texel / 2)) << face;
    EXPECT_EQ(1, textures.last->uploads);
    kit->Update();
    EXPECT_EQ(1, textures.last->uploads) << "unchanged faces are not uploaded again";
    EXPECT_TRUE(cubeMap->GetInputLightingBufferList()[0]->IsStatic());

    // The texture is released by the removal and not by the kit's own Release, which runs only
    // after the count has been checked.
    kit->EnqueueRemoveCubeMap(GuidOf(description), 0);
    EXPECT_FALSE(kit->HasCubeMap(GuidOf(description)));
    EXPECT_EQ(1, textures.released) << "released once, on the main thread";
    kit->Release();
}

TEST_F(KitProbesTest, CubeMapFacesOutsideTheKitsSizesAreRefused)
{
    MemoryCubeAllocator textures;
    HLRTManager* kit = HLRTManager::Create(KitProperties(&textures));
    ASSERT_NE(nullptr, kit);
    Geo::Matrix identity;
    // Zero, a negative size and the first size above the limit: the values just outside both ends
    // of the allowed range.
    for (int size : {0, -3, Enlighten::kMaxCubeMapFaceSize + 1})
    {
        GIDataDescription description = Describe(0x70);
        description.cubeMapFaceSize = size;
        EXPECT_EQ(nullptr, kit->AllocateCubeMap(CubeCore(description), nullptr, 1, identity)) << size;
    }
    // The size is checked before the allocator is asked, so a refusal leaves no texture to clean
    // up.
    EXPECT_EQ(nullptr, textures.last) << "no texture for a refused cube map";
    kit->Release();
    // Without an allocator a cube map comes without a texture.
    HLRTManager* bare = HLRTManager::Create(KitProperties());
    Enlighten::BaseCubeMap* cubeMap = bare->AllocateCubeMap(CubeCore(Describe(0x71)), nullptr, 1, identity);
    ASSERT_NE(nullptr, cubeMap);
    EXPECT_EQ(nullptr, cubeMap->GetGpuTexture());
    cubeMap->Release();
    bare->Release();
}

// The runtime manager over a scene with light probes: five probes in two
// probe sets (A: probes 0-2, B: probes 3-4), their data in the memory folder.
class RuntimeProbesTest : public ::testing::Test
{
protected:
    // The settings with realtime lightmaps enabled, and the device, are in place before the
    // runtime manager is created, so it never sees a context without them.
    void SetUp() override
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        settings = &objects.Make<LightmapSettings>(CLASS_LightmapSettings);
        settings->GetGISettingsMutable().m_EnableRealtimeLightmaps = true;
        settings->m_RuntimeCPUUsage = 0;
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        EnlightenRuntimeManager::InitializeClass();
        manager = EnlightenRuntimeManager::Get();
    }
    // The manager goes first, while the settings and device still exist. The global pointers are
    // then cleared because they refer to members of this fixture, which are destroyed right after
    // and would otherwise dangle into the next test.
    void TearDown() override
    {
        EnlightenRuntimeManager::CleanupClass();
        gitest::RemoveMemoryFolder();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }

    // The asset, with set B baked for `resolutionB`.
    LightProbes& MakeProbes(int resolutionB = 8)
    {
        LightProbes& probes = objects.Make<LightProbes>(CLASS_LightProbes);
        LightProbes::LightProbeData data;
        std::string error;
        // The cast reads the flat array as packed triples, which holds only while Vector3f is
        // exactly three floats.
        EXPECT_TRUE(LightProbeWriter::Build(reinterpret_cast<const Vector3f*>(kPositions), 5, data, error)) << error;
        // The two stretches join without a gap and cover all five probes: A takes records 0 to 2,
        // B takes 3 and 4. That is why probe i of the asset is also coefficient record i.
        const int offsets[2] = {0, 3}, sizes[2] = {3, 2};
        for (int set = 0; set < 2; ++set)
        {
            ProbeSetIndex index;
            index.m_Hash = setHashes[set];
            index.m_Offset = offsets[set];
            index.m_Size = sizes[set];
            data.m_ProbeSets.push_back(index);
            GIDataDescription description = Describe(set == 0 ? 0x80 : 0x90, set == 0 ? 8 : resolutionB);
            description.probeCount = sizes[set];
            description.probePositions = kPositions + offsets[set] * 3;
            // The file is stored under the set's hash, so the manager can find it only if
            // MakeProbes has run before the data is loaded.
            EXPECT_TRUE(gitest::PutGIFile(setHashes[set], kGIDataProbeSetCore, BuildGIDataFile(kGIDataProbeSetCore, description)));
        }
        probes.SetLightProbeData(data);
        settings->SetLightProbes(&probes);
        return probes;
    }
    // Reads the kit's own command counter, so it may be called only once the manager has created
    // its kit.
    int Commands(Enlighten::CommandKind kind) const { return manager->m_UpdateManager->GetCommandCount(kind); }

    // The origin, a point at 4 on each axis, and (4, 4, 4).
    static constexpr float kPositions[15] = {0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 4, 4, 4, 4};
    RecordingGfxDevice device;
    SceneTestObjects objects;
    LightmapSettings* settings = nullptr;
    EnlightenRuntimeManager* manager = nullptr;
    // The hash names a set's data file and the manager's loaded entry, while the kit knows the
    // same set by the GUID inside the file, which starts at 0x80 or 0x90. Checks on the kit
    // therefore go through GuidOf.
    Hash128 setHashes[2] = {gitest::MakeHash(0x5A), gitest::MakeHash(0x5B)};
};

TEST_F(RuntimeProbesTest, WithoutLightProbesTheCoefficientsAreNeverTouched)
{
    manager->ReallocatePendingCoefficients(3);
    // Reallocating would zero this value, so its survival shows that loading and updating left the
    // array alone.
    manager->m_PendingCoefficients[1].sh[5] = 2.5f;
    manager->LoadRuntimeData(kMemoryFolder);
    manager->PostUpdate();
    ASSERT_EQ(3u, manager->m_PendingCoefficients.size());
    EXPECT_EQ(2.5f, manager->m_PendingCoefficients[1].sh[5]);
    EXPECT_EQ(0, Commands(Enlighten::kCommandAddProbeSet));
    EXPECT_TRUE(manager->m_LoadedProbeSets.empty());
}

TEST_F(RuntimeProbesTest, ReallocatingGivesExactlyThatManyZeroedRecords)
{
    // Every count is below the 120 records dirtied first, so records reusing that memory would
    // still hold 9 if they were not cleared. A negative count is treated as zero.
    const struct
    {
        int count;
        size_t size;
    } cases[] = {{100, 100}, {0, 0}, {-4, 0}, {7, 7}};
    for (const auto& c : cases)
    {
        // Garbage first, so a record left unzeroed shows.
        manager->m_PendingCoefficients.resize_initialized(120);
        for (SphericalHarmonicsL1& record : manager->m_PendingCoefficients)
            std::fill(record.sh, record.sh + 12, 9.0f);
        manager->ReallocatePendingCoefficients(c.count);
        ASSERT_EQ(c.size, manager->m_PendingCoefficients.size()) << c.count;
        for (const SphericalHarmonicsL1& record : manager->m_PendingCoefficients)
            for (float value : record.sh)
                ASSERT_EQ(0.0f, value) << c.count;
    }
}

TEST_F(RuntimeProbesTest, TheProbeLitPointReadsTheSolvedCoefficients)
{
    ScopedColorSpace colorSpace(kLinearColorSpace);
    LightProbes& probes = MakeProbes();
    manager->LoadRuntimeData(kMemoryFolder);
    HLRTManager* kit = manager->m_UpdateManager;
    ASSERT_NE(nullptr, kit);
    EXPECT_EQ(2u, manager->m_LoadedProbeSets.size());
    EXPECT_EQ(2u, manager->m_ProbeSetsByGuid.size());
    // The light probes read the manager's own array through this pointer, so solved values reach
    // them without a copy step.
    EXPECT_EQ(&manager->m_PendingCoefficients, probes.GetRealtimeCoefficients());

    // A point light (range 100, falloff 1 inside it) seen differently by each probe.
    Enlighten::InputLight point;
    point.m_Type = 1;
    point.m_Position.x = 1.0f, point.m_Position.y = 2.0f, point.m_Position.z = 1.5f;
    point.m_Colour.x = 2.0f, point.m_Colour.y = 1.0f, point.m_Colour.z = 0.5f;
    point.m_Range = 100.0f;
    Geo::GeoGuid light;
    light.A = 11;
    kit->EnqueueUpdateLight(light, point, true, false, 0, 1);
    manager->PostUpdate();

    ProbeOracle expected[5];
    for (int probe = 0; probe < 5; ++probe)
    {
        // The unit vector from the probe to the light. For probe 0 it is (1, 2, 1.5) divided by
        // 2.693, so y is 0.743. With red at 2, the oracle expects sh[0] = 0.5 and sh[2] = 0.743.
        // Distance enters only through this direction.
        float d[3];
        for (int a = 0; a < 3; ++a)
            d[a] = (&point.m_Position.x)[a] - kPositions[probe * 3 + a];
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (float& v : d)
            v /= length;
        const float colour[3] = {2.0f, 1.0f, 0.5f};
        expected[probe].AddLight(colour, d);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(expected[probe].sh[i], manager->m_PendingCoefficients[probe].sh[i], 1e-5f) << probe << " " << i;
    }
    // The outputs were marked read by the update.
    for (auto& entry : manager->m_ProbeSetsByGuid)
        EXPECT_FALSE(entry.second->GetAndClearUpdated());

    // The light probes blend the cell's probes with their weights.
    int cell = -1;
    Vector4f weights;
    float t = 0.0f;
    SphericalHarmonicsL2 result;
    // The cell and weights are taken as reported, not assumed. All five positions are corners of
    // one cube and so lie on one sphere, where the split into tetrahedra is not unique.
    probes.GetInterpolatedLightProbe(Vector3f(0.5f, 0.6f, 0.7f), 1.0f, cell, weights, t, result);
    ASSERT_GE(cell, 0);
    const Tetrahedron& tetrahedron = probes.GetTetrahedra()[cell];
    const float w[4] = {weights.x, weights.y, weights.z, weights.w};
    // Maps constant, x, y, z to the nine-value order constant, y, z, x. Green y, for example, is
    // entry 1 * 4 + 2 = 6 of the probe's record and entry 1 * 9 + 1 = 10 of the result.
    const int l1ToL2[4] = {0, 3, 1, 2};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 4; ++k)
        {
            float blended = 0.0f;
            for (int corner = 0; corner < 4; ++corner)
                blended += w[corner] * expected[tetrahedron.indices[corner]].sh[c * 4 + k];
            EXPECT_NEAR(blended, result.sh[c * 9 + l1ToL2[k]], 1e-5f) << c << " " << k;
        }
}

TEST_F(RuntimeProbesTest, AProbeSetBakedForAnotherEnvironmentIsRefusedAtEveryUpdate)
{
    MakeProbes(4);
    LogCapture log;
    // A refused set never enters the loaded list, so each pass finds it missing and tries again.
    // The load and the two updates give the three messages expected below.
    manager->LoadRuntimeData(kMemoryFolder);
    manager->PostUpdate();
    manager->PostUpdate();
    EXPECT_EQ(3, log.Count("Error adding probe set: Environment resolution is not matching."));
    // The allocation's refusal is its own message: the repair still succeeds.
    EXPECT_EQ(0, log.Count("EnlightenRuntimeManager::RepairProbeSetState - Failed to update light probes."));
    ASSERT_EQ(1u, manager->m_LoadedProbeSets.size()) << "only set A";
    EXPECT_EQ(setHashes[0], manager->m_LoadedProbeSets[0].probeSetHash);
    EXPECT_FALSE(manager->m_UpdateManager->HasProbeSet(GuidOf(Describe(0x90))));
    EXPECT_TRUE(manager->m_UpdateManager->HasProbeSet(GuidOf(Describe(0x80))));
}

TEST_F(RuntimeProbesTest, EqualCombinedHashesSendNothing)
{
    LightProbes& probes = MakeProbes();
    manager->LoadRuntimeData(kMemoryFolder);
    // The counters are taken after the load, so the comparisons below see only commands sent by
    // the repeated repair and update.
    const int adds = Commands(Enlighten::kCommandAddProbeSet), removes = Commands(Enlighten::kCommandRemoveProbeSet),
              counters = Commands(Enlighten::kCommandSetAllUpdateCounters);
    // Starts at -1, so the expected 0 must have been written by the repair.
    int changes = -1;
    manager->RepairProbeSetState(manager->m_LoadedProbeSets, manager->m_RadiosityData.GetProbeSetHashes(), &changes,
                                 probes.GetPendingData());
    manager->UpdateProbeSets(probes.GetPendingData());
    EXPECT_EQ(0, changes);
    EXPECT_EQ(adds, Commands(Enlighten::kCommandAddProbeSet));
    EXPECT_EQ(removes, Commands(Enlighten::kCommandRemoveProbeSet));
    EXPECT_EQ(counters, Commands(Enlighten::kCommandSetAllUpdateCounters));

    // Removing them all leaves the kit, once each.
    manager->RemoveAllProbeSets(probes.GetPendingData());
    EXPECT_EQ(removes + 2, Commands(Enlighten::kCommandRemoveProbeSet));
    EXPECT_TRUE(manager->m_ProbeSetsByGuid.empty());
    EXPECT_TRUE(manager->m_LoadedProbeSets.empty());
}

TEST_F(RuntimeProbesTest, AProbeSetIsGivenOnlyAStretchInsideTheCoefficients)
{
    LightProbes& probes = MakeProbes();
    probes.ApplyFromSceneLoad();
    // Loads the probe set data without adding any set to the kit, so each case below makes the
    // first attempt itself.
    manager->LoadProbeSetsData(kMemoryFolder, &probes);
    ASSERT_NE(nullptr, EnlightenRuntimeManager::GetUpdateManager());
    ProbeSetCoreData* dataB = manager->m_RadiosityData.GetProbeSetData(setHashes[1]);
    ASSERT_NE(nullptr, dataB);
    struct Case
    {
        const char* name;
        int offset; // of set B (two probes) in the index map; -1 leaves it out
        bool accepted;
    };
    // There are five records and B needs two, so the offset may be 3 at most: 3 + 2 = 5 fits, 4 +
    // 2 = 6 does not. For 1 << 30, the offset in floats is 12 * 2^30, a multiple of 2^32, which
    // 32-bit arithmetic would turn into 0.
    const Case cases[] = {{"missing from the index map", -1, false},
                          {"one probe past the end", 4, false},
                          {"far past the end", 1 << 30, false},
                          {"ending at the last probe", 3, true}};
    // The accepted case has to stay last. The refused ones expect an empty map and a GUID unknown
    // to the kit, which would no longer hold after a success.
    for (const Case& c : cases)
    {
        LightProbes::PendingProbeSetMap indexMap;
        if (c.offset >= 0)
        {
            ProbeSetIndex index;
            index.m_Hash = setHashes[1];
            index.m_Offset = c.offset;
            indexMap.push_back(std::make_pair(setHashes[1], index));
        }
        LogCapture log;
        EXPECT_EQ(c.accepted, manager->AllocateAndEnqueProbeSet(setHashes[1], dataB, indexMap)) << c.name;
        EXPECT_EQ(c.accepted ? 0 : 1, log.Count("Error adding probe set: Failed to allocate probe set.")) << c.name;
        EXPECT_EQ(c.accepted, manager->m_UpdateManager->HasProbeSet(GuidOf(Describe(0x90)))) << c.name;
        EXPECT_EQ(c.accepted ? 1u : 0u, manager->m_ProbeSetsByGuid.size()) << c.name;
    }
    // The accepted set writes its two probes and nothing else.
    manager->m_UpdateManager->EnqueueUpdateLight(Geo::GeoGuid(), Directional(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f), true, false, 0, 1);
    manager->m_UpdateManager->Update();
    // Record 2 belongs to set A, which was never added, so it keeps its zero. White light gives
    // each of B's records the constant 1 / 4.
    EXPECT_EQ(0.0f, manager->m_PendingCoefficients[2].sh[0]);
    EXPECT_EQ(0.25f, manager->m_PendingCoefficients[3].sh[0]);
    EXPECT_EQ(0.25f, manager->m_PendingCoefficients[4].sh[0]);
}

TEST_F(RuntimeProbesTest, ReaddingACubeMapTheKitHoldsLogsOnceAndLeavesOne)
{
    const Hash128 hash = gitest::MakeHash(0x6C);
    const GIDataDescription description = Describe(0xC0);
    ASSERT_TRUE(gitest::PutGIFile(hash, kGIDataCubeMapCore, BuildGIDataFile(kGIDataCubeMapCore, description)));
    Matrix4x4f transform = Matrix4x4f::identity;
    // A recognisable value that shows further down that the transform reached the runtime entry.
    transform.m_Data[12] = 3.0f;
    ASSERT_TRUE(manager->m_RadiosityData.AddCubeMapData(kMemoryFolder, hash, 17, transform));
    manager->UpdateCubeMaps();
    HLRTManager* kit = manager->m_UpdateManager;
    ASSERT_NE(nullptr, kit);
    const CubeMapRuntimeData* first = manager->GetCubemap(17);
    ASSERT_NE(nullptr, first);
    // The id is copied because the entry behind `first` is replaced below, while an id can still
    // be looked up after its object is gone.
    const int firstTexture = first->textureInstanceID;
    EXPECT_NE(nullptr, dynamic_cast<Cubemap*>(Object::IDToPointer(firstTexture)));
    EXPECT_EQ(3.0f, first->transform.m_Data[12]);

    // Forgotten without telling the kit: the kit still holds the GUID.
    manager->ClearHashes();
    LogCapture log;
    // The first call meets the GUID in the kit, logs the notice, removes the old cube map and adds
    // a new one. The second finds the hash loaded again and does nothing, so one notice and one
    // removal are expected.
    manager->UpdateCubeMaps();
    manager->UpdateCubeMaps();
    const std::string notice = std::string("EnlightenRuntimeManager: Cube map already present, removing Guid: ") +
                               Geo::ToHexString(GuidOf(description)).GetCString();
    EXPECT_EQ(1, log.Count(notice));
    EXPECT_EQ(1, Commands(Enlighten::kCommandRemoveCubeMap));
    EXPECT_TRUE(kit->HasCubeMap(GuidOf(description)));
    EXPECT_EQ(1u, manager->m_CubeMapsByGuid.size());
    EXPECT_EQ(nullptr, Object::IDToPointer(firstTexture)) << "the replaced cube map's texture went with it";
    dynamic_array<CubeMapRuntimeData> all;
    manager->GetCubemaps(all);
    ASSERT_EQ(1u, all.size());
    EXPECT_NE(0, all[0].textureInstanceID);

    // No longer wanted: it leaves the kit with its data and entries.
    manager->m_RadiosityData.PurgeCubeMaps(RadiosityDataManager::HashList());
    // The purge was given an empty list, so no cube map is wanted any more, and this update has to
    // clear the kit, the entry and the texture.
    manager->UpdateCubeMaps();
    EXPECT_FALSE(kit->HasCubeMap(GuidOf(description)));
    EXPECT_EQ(nullptr, manager->GetCubemap(17));
    EXPECT_EQ(nullptr, manager->m_RadiosityData.GetCubeMapData(hash));
    EXPECT_EQ(nullptr, Object::IDToPointer(all[0].textureInstanceID));
}

TEST_F(RuntimeProbesTest, UnknownCubeMapsAreNullAndAnEmptyManagerHasNone)
{
    EXPECT_EQ(nullptr, manager->GetCubemap(0));
    EXPECT_EQ(nullptr, manager->GetCubemap(-5));
    dynamic_array<CubeMapRuntimeData> all;
    // Stale entries that GetCubemaps must clear, not append to or leave in place.
    all.resize_initialized(3);
    manager->GetCubemaps(all);
    EXPECT_TRUE(all.empty());
}

TEST_F(RuntimeProbesTest, CubeMapsWithoutDataOrForAnotherEnvironmentAreRefused)
{
    const Hash128 other = gitest::MakeHash(0x6D);
    ASSERT_TRUE(gitest::PutGIFile(other, kGIDataCubeMapCore, BuildGIDataFile(kGIDataCubeMapCore, Describe(0xD0, 4))));
    ASSERT_TRUE(manager->m_RadiosityData.AddCubeMapData(kMemoryFolder, other, 3, Matrix4x4f::identity));
    LogCapture log;
    manager->UpdateCubeMaps();
    // Unlike a refused probe set, a refused cube map also makes the whole update report failure,
    // so two messages are expected.
    EXPECT_EQ(1, log.Count("Error adding cube map: Environment resolution is not matching."));
    EXPECT_EQ(1, log.Count("EnlightenRuntimeManager::UpdateCubeMaps - Failed to update cube maps."));
    EXPECT_TRUE(manager->m_LoadedCubeMaps.empty());
    EXPECT_EQ(nullptr, manager->GetCubemap(3));
    // The data gone, the next update names that.
    manager->m_RadiosityData.RemoveCubeMapData(other);
    // The update still tries this hash although its data is gone, and the missing data is reported
    // before any resolution check.
    manager->UpdateCubeMaps();
    EXPECT_EQ(1, log.Count("Error adding cubeMap: No precomputed data present."));
}
} // namespace

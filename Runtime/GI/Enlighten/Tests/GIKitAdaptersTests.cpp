// The engine's adapters to the GI kit: the conversion helpers, the atlased
// system's output rectangles and upload marks, and the cube-map texture
// adapters, in a scene of their own with a small scene mapping.
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/Enlighten/OrvikGPUTexture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SceneTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Lightmap settings in the context over a recording device.
struct GITestScene
{
    // The device and the object holder are already built when this body runs. Both device pointers
    // get the same recorder, and the settings go into the manager context, where code under test
    // can look them up.
    GITestScene()
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        lightmapSettings = &objects.Make<LightmapSettings>(CLASS_LightmapSettings);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, lightmapSettings);
    }
    ~GITestScene()
    {
        // A destructor's body runs before its members die, so the context and the device globals
        // are cleared while what they point to still exists.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
    }
    // Declared before the objects so that it is destroyed after them.
    RecordingGfxDevice device;
    SceneTestObjects objects;
    LightmapSettings* lightmapSettings = nullptr;
};

// Copies the GUID in memory order, so the words do not depend on how its two 64-bit halves are
// declared.
void Words(const Geo::GeoGuid& guid, uint32_t out[4])
{
    std::memcpy(out, &guid, 16);
}

TEST(GIKitConversions, InstanceIdsMapToGuidsAndBack)
{
    struct Case
    {
        int id;
        uint32_t words[4];
    };
    // Word 2 holds the magnitude and word 3 is all ones for a negative id: -5 gives 5 and
    // 0xFFFFFFFF, not the two's complement bits. The smallest int has the magnitude 0x80000000,
    // which fits only an unsigned word; it is written as a subtraction because 2147483648 is not
    // an int literal.
    const Case cases[] = {
        {5, {0, 0, 5, 0}},
        {-5, {0, 0, 5, 0xFFFFFFFFu}},
        {0, {0, 0, 0, 0}},
        {2147483647, {0, 0, 0x7FFFFFFFu, 0}},
        {-2147483647 - 1, {0, 0, 0x80000000u, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases)
    {
        uint32_t words[4];
        Words(InstanceIdToGuid(c.id), words);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.words[i], words[i]) << c.id << " word " << i;
        EXPECT_EQ(c.id, GuidToInstanceId(InstanceIdToGuid(c.id)));
    }
}

TEST(GIKitConversions, GuidsAndHashesKeepTheirBytes)
{
    // Sixteen bytes in a pattern where any swap or reversal would show, as the hash must hold them
    // exactly as they lie in memory.
    Geo::GeoGuid guid;
    guid.A = 0x0123456789ABCDEFull;
    guid.B = 0xFEDCBA9876543210ull;
    const Hash128 hash = GuidToHash128(guid);
    EXPECT_EQ(0, std::memcmp(&guid, hash.hashData.bytes, 16));
    EXPECT_TRUE(Hash128ToGuid(hash) == guid);
    EXPECT_EQ(Hash128ToString(hash), std::string(Geo::ToHexString(guid).GetCString()));
}

TEST(GIKitConversions, KitMatrixVectorsBecomeColumns)
{
    // The matrix is filled through one float pointer running over its four vectors, so component r
    // of vector c holds 4c + r. For example, 9 is component 1 of vector 2 and must come out at row
    // 1, column 2.
    Geo::Matrix m;
    float* stored = &m.v[0].x;
    for (int i = 0; i < 16; ++i)
        stored[i] = static_cast<float>(i);
    const Matrix4x4f out = EnlightenToOrvikMatrix(m);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(static_cast<float>(4 * c + r), out.Get(r, c)) << "column " << c << " row " << r;

    // The fourth component is passed apart from the vector, so it is checked on its own; the
    // three-component result drops it.
    const Geo::v128 v = Vector3fToV128(Vector3f(1, 2, 3), 4.0f);
    EXPECT_EQ(Vector3f(1, 2, 3), V128ToVector3f(v));
    const Vector4f v4 = V128ToVector4f(v);
    EXPECT_EQ(4.0f, v4.w);
}

TEST(GIKitConversions, Utf8BecomesWideText)
{
    // The characters take two, three and four bytes in UTF-8. With 16-bit wide characters the last
    // one becomes a surrogate pair, and the wide literal follows the platform in this.
    const std::wstring expected = L"GI \u00e9\u4e16\U0001F600";
    EXPECT_EQ(expected, std::wstring(StringToWideString("GI \xC3\xA9\xE4\xB8\x96\xF0\x9F\x98\x80").GetCString()));
    // A lone continuation byte and a truncated sequence become replacement characters.
    EXPECT_EQ(std::wstring(L"a\uFFFDb\uFFFD"), std::wstring(StringToWideString("a\x80"
                                                                               "b\xE4\xB8")
                                                                .GetCString()));
}

// A system core of the kit's own payload: GUID, output size, environment
// resolution and albedo size.
struct CoreRecord
{
    // The core points into the payload beside it, so a copied record would still point at the
    // first one's bytes. Records are therefore built in place and passed by address.
    Enlighten::RadSystemCore core = {};
    uint8_t payload[Enlighten::kRadSystemCoreInfoSize] = {};
    CoreRecord(const Geo::GeoGuid& guid, int width, int height)
    {
        // Five 32-bit values fill bytes 16 to 35, right behind the GUID: output width and height,
        // environment resolution 8, then the albedo size, which here equals the output size.
        const int32_t values[5] = {width, height, 8, width, height};
        std::memcpy(payload, &guid, 16);
        std::memcpy(payload + 16, values, sizeof(values));
        core.mandatory.length = Enlighten::kRadSystemCoreInfoSize;
        core.mandatory.data = payload;
    }
};

Geo::GeoGuid MakeGuid(uint64_t a)
{
    Geo::GeoGuid guid;
    guid.A = a;
    // Makes the halves differ, 11 and 34 for the first system, so code that confuses them cannot
    // pass.
    guid.B = a * 3 + 1;
    return guid;
}

// A scene whose mapping has one 16-texel atlas with two systems in it and a
// runtime manager to write into.
class AtlasedSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnlightenRuntimeManager::InitializeClass();
        EnlightenSceneMapping mapping;
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = 16;
        atlas.atlasHash = Hash128("atlas-one", 9);
        mapping.m_SystemAtlases.push_back(atlas);
        // Offsets in the 16-texel atlas. With outputs of 4 x 4 the first covers 0 to 3 both ways
        // and the second x 8 to 11, y 4 to 7. At 13 a width of 4 would reach 17, while at 12 it
        // ends exactly at 16.
        AddSystem(mapping, first, 0, 0);
        AddSystem(mapping, second, 8, 4);
        AddSystem(mapping, pastEdge, 13, 0);
        AddSystem(mapping, corner, 12, 12);
        scene.lightmapSettings->SetEnlightenSceneMapping(mapping);
    }
    // Runs before the fixture's scene is destroyed, so the manager is cleaned up while the device
    // and the lightmap settings are still in place.
    void TearDown() override { EnlightenRuntimeManager::CleanupClass(); }

    static void AddSystem(EnlightenSceneMapping& mapping, const Geo::GeoGuid& guid, int x, int y)
    {
        EnlightenSystemInformation system;
        // Index of the only atlas pushed in SetUp.
        system.atlasIndex = 0;
        system.atlasOffsetX = x;
        system.atlasOffsetY = y;
        // The mapping knows a system by the bytes of the GUID that its core carries, which is how
        // a core finds its offset.
        system.inputSystemHash = GuidToHash128(guid);
        mapping.m_Systems.push_back(system);
    }

    GITestScene scene;
    // The last GUID is left out of the mapping on purpose, for the case of a system with no place
    // in an atlas.
    Geo::GeoGuid first = MakeGuid(11), second = MakeGuid(12), pastEdge = MakeGuid(13), corner = MakeGuid(14), unknown = MakeGuid(99);
};

TEST_F(AtlasedSystemTest, SystemsOfOneAtlasWriteTheirOwnRectanglesOfOneTexture)
{
    CoreRecord coreA(first, 4, 4), coreB(second, 4, 4);
    AtlasedSystem a, b;
    a.SetRecords(&coreA.core, nullptr);
    b.SetRecords(&coreB.core, nullptr);
    // The second argument has one bit for each output type. Only irradiance is asked for, which is
    // why the directional pointer is null below.
    a.AllocateSolutionSpaces(nullptr, 1u << Enlighten::kOutputIrradiance, Enlighten::kTextureFormatRgba8);
    b.AllocateSolutionSpaces(nullptr, 1u << Enlighten::kOutputIrradiance, Enlighten::kTextureFormatRgba8);

    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
    Texture2D* atlas = manager.GetSystemTexture(GuidToHash128(first), kDynamicTextureIrradiance);
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(atlas, manager.GetSystemTexture(GuidToHash128(second), kDynamicTextureIrradiance));
    EXPECT_STREQ("Orvik GI SystemTex RGBM", atlas->GetName());
    EXPECT_EQ(kTexUsageLightmapRGBM, atlas->GetUsageMode());
    // The pitch is that of the whole atlas, 16 texels of 4 bytes, not the 16 bytes of the system's
    // own row.
    EXPECT_EQ(64, a.GetOutputPitchInBytes(Enlighten::kOutputIrradiance));
    EXPECT_EQ(nullptr, a.GetOutputPointer(Enlighten::kOutputDirectional));

    // The kit writes rows from the pointer with the pitch.
    for (AtlasedSystem* system : {&a, &b})
    {
        uint8_t* out = system->GetOutputPointer(Enlighten::kOutputIrradiance);
        ASSERT_NE(nullptr, out);
        // Each row is 4 texels, so 16 bytes are written and then 64 are stepped over to reach the
        // same column one row down.
        for (int row = 0; row < 4; ++row)
            std::memset(out + row * system->GetOutputPitchInBytes(Enlighten::kOutputIrradiance), system == &a ? 0x11 : 0x22, 16);
    }
    const uint8_t* pixels = atlas->GetRawImageData(0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Everything outside the two rectangles must still be zero, so a write that spills
            // over or lands at the wrong offset is caught at the exact texel.
            const uint8_t expected = (x < 4 && y < 4) ? 0x11 : (x >= 8 && x < 12 && y >= 4 && y < 8) ? 0x22 : 0;
            ASSERT_EQ(expected, pixels[(y * 16 + x) * 4]) << x << ", " << y;
        }
}

TEST_F(AtlasedSystemTest, RectanglesOutsideTheAtlasGetNoOutput)
{
    // Offset 13 leaves three texels: an output of four is one past the edge.
    CoreRecord core(pastEdge, 4, 4), stranger(unknown, 4, 4);
    AtlasedSystem fits, tooWide, notMapped;
    // Same system and offset as the record that is too wide, but 13 + 3 is 16 and just fits.
    CoreRecord narrow(pastEdge, 3, 4);
    fits.SetRecords(&narrow.core, nullptr);
    tooWide.SetRecords(&core.core, nullptr);
    notMapped.SetRecords(&stranger.core, nullptr);
    LogCapture log;
    fits.AllocateSolutionSpaces(nullptr, 1u, Enlighten::kTextureFormatRgba8);
    EXPECT_NE(nullptr, fits.GetOutputPointer(Enlighten::kOutputIrradiance));
    tooWide.AllocateSolutionSpaces(nullptr, 1u, Enlighten::kTextureFormatRgba8);
    EXPECT_EQ(nullptr, tooWide.GetOutputPointer(Enlighten::kOutputIrradiance));
    // The refused system is named once by its hash. The narrow record has the same GUID, so the
    // count also shows that its allocation logged no such message.
    EXPECT_EQ(1, log.Count(Hash128ToString(GuidToHash128(pastEdge))));
    notMapped.AllocateSolutionSpaces(nullptr, 1u, Enlighten::kTextureFormatRgba8);
    EXPECT_EQ(nullptr, notMapped.GetOutputPointer(Enlighten::kOutputIrradiance));
    // A system without a place reports a pitch of 0 along with the null pointer.
    EXPECT_EQ(0, notMapped.GetOutputPitchInBytes(Enlighten::kOutputIrradiance));

    // The bottom-right rectangle ends at the atlas's last byte: the kit may
    // write all of it (AddressSanitizer watches), one texel more is refused.
    CoreRecord exact(corner, 4, 4), tooTall(corner, 4, 5);
    // Both sit at offset 12, 12: a height of 4 ends at 16, a height of 5 at 17.
    AtlasedSystem atCorner, pastCorner;
    atCorner.SetRecords(&exact.core, nullptr);
    pastCorner.SetRecords(&tooTall.core, nullptr);
    atCorner.AllocateSolutionSpaces(nullptr, 1u, Enlighten::kTextureFormatRgba8);
    pastCorner.AllocateSolutionSpaces(nullptr, 1u, Enlighten::kTextureFormatRgba8);
    uint8_t* out = atCorner.GetOutputPointer(Enlighten::kOutputIrradiance);
    ASSERT_NE(nullptr, out);
    // The last row starts at byte (15 * 16 + 12) * 4 = 1008, and its 16 bytes end at 1023, the
    // last of the 1024.
    for (int row = 0; row < 4; ++row)
        std::memset(out + row * atCorner.GetOutputPitchInBytes(Enlighten::kOutputIrradiance), 0x33, 16);
    EXPECT_EQ(nullptr, pastCorner.GetOutputPointer(Enlighten::kOutputIrradiance));
}

TEST_F(AtlasedSystemTest, PendingOutputsBecomeUploadRequestsOnce)
{
    CoreRecord core(first, 4, 4);
    AtlasedSystem system;
    // No outputs are allocated in this test: marking and requesting uploads needs only the core,
    // whose GUID leads to the atlas.
    system.SetRecords(&core.core, nullptr);
    EnlightenRuntimeManager& manager = *EnlightenRuntimeManager::Get();
    const Hash128 atlasHash("atlas-one", 9);
    for (int type = 0; type < Enlighten::kOutputTextureTypeCount; ++type)
        EXPECT_FALSE(system.IsUpdatePending(type)) << type;

    system.MarkUpdate(Enlighten::kOutputDirectional, true);
    system.MarkUpdate(Enlighten::kOutputBounce, true);
    // Passes the marks on to the manager as requests for the atlas, found by its hash, and clears
    // them in the system.
    system.UpdateGpuTexture();
    for (int type = 0; type < Enlighten::kOutputTextureTypeCount; ++type)
        EXPECT_FALSE(system.IsUpdatePending(type)) << type;
    // Type 4 writes the irradiance slot, type 1 the directional one.
    EXPECT_TRUE(manager.IsUploadPending(atlasHash, kDynamicTextureIrradiance));
    EXPECT_TRUE(manager.IsUploadPending(atlasHash, kDynamicTextureDirectional));
    EXPECT_FALSE(manager.IsUploadPending(atlasHash, kDynamicTextureDirectionality));

    // Nothing pending: a second call requests nothing (a fresh manager shows it).
    EnlightenRuntimeManager::CleanupClass();
    // The system keeps its state while the manager is replaced. TearDown cleans the class up once
    // more, so it has to be initialized again here in any case.
    EnlightenRuntimeManager::InitializeClass();
    system.UpdateGpuTexture();
    EXPECT_FALSE(EnlightenRuntimeManager::Get()->IsUploadPending(atlasHash, kDynamicTextureIrradiance));
    EXPECT_FALSE(EnlightenRuntimeManager::Get()->IsUploadPending(atlasHash, kDynamicTextureDirectional));
}

TEST_F(AtlasedSystemTest, MarksFromAnotherThreadReachTheAtlas)
{
    CoreRecord core(second, 4, 4);
    AtlasedSystem system;
    system.SetRecords(&core.core, nullptr);
    system.AllocateSolutionSpaces(nullptr, 1u, Enlighten::kTextureFormatRgba8);
    // The worker marks by GUID straight on the manager while this thread polls the same state, so
    // that writes and reads overlap.
    std::thread worker(
        [&]
        {
            for (int i = 0; i < 200; ++i)
                EnlightenRuntimeManager::Get()->MarkSystemTextureUpdate(second, Enlighten::kOutputIrradiance);
        });
    // The answers are dropped because either one is right while the worker is still running.
    for (int i = 0; i < 200; ++i)
        (void)EnlightenRuntimeManager::Get()->IsUploadPending(Hash128("atlas-one", 9), kDynamicTextureIrradiance);
    // Joining makes every mark visible to the last check. It must also come before the thread
    // object goes away, since destroying a joinable thread ends the program.
    worker.join();
    EXPECT_TRUE(EnlightenRuntimeManager::Get()->IsUploadPending(Hash128("atlas-one", 9), kDynamicTextureIrradiance));
}

TEST(AtlasedSystem, LightingBufferIsStaticWithoutOne)
{
    AtlasedSystem system;
    // With no buffer the answer is static; a freshly allocated buffer turns it to false until it
    // is marked static itself.
    EXPECT_TRUE(system.IsLightingBufferStatic());
    ASSERT_TRUE(system.AllocateInputLightingBuffers());
    EXPECT_FALSE(system.IsLightingBufferStatic());
    system.GetInputLightingBuffer()->SetStatic(true);
    EXPECT_TRUE(system.IsLightingBufferStatic());
}

TEST(OrvikGPUTexture, TheAllocatorMakesOnlyCubeMaps)
{
    GITestScene scene;
    OrvikGPUTextureAllocator allocator;
    // Plain, renderable and volume textures are all refused with null; only the cube-map call
    // returns an object.
    EXPECT_EQ(nullptr, allocator.Create(8, 8, Enlighten::kTextureFormatRgba8));
    EXPECT_EQ(nullptr, allocator.CreateRenderable(8, 8, Enlighten::kTextureFormatRgba8));
    EXPECT_EQ(nullptr, allocator.Create3D(8, 8, 8, Enlighten::kTextureFormatRgba8));

    Enlighten::IGpuTexture* texture = allocator.CreateCubeMap(8, Enlighten::kTextureFormatRgba16f);
    ASSERT_NE(nullptr, texture);
    // The interface does not show the cube map, so the test casts down to the engine's updater to
    // reach it.
    OrvikGPUCubeMapTextureUpdater* updater = dynamic_cast<OrvikGPUCubeMapTextureUpdater*>(texture->GetUpdater());
    ASSERT_NE(nullptr, updater);
    Cubemap* cube = updater->m_Cubemap;
    ASSERT_NE(nullptr, cube);
    // Taken while the cube map lives: after the release the pointer must not be used, but the id
    // can still be looked up.
    const int cubeID = cube->GetInstanceID();
    EXPECT_EQ(kTexUsageLightmapRGBM, cube->GetUsageMode());
    EXPECT_EQ(-1, updater->GetSlicePitch());
    // 8 texels at 4 bytes. The requested half-float format would need 64, so the pitch follows the
    // cube map's own pixels.
    EXPECT_EQ(32, updater->GetRowPitch());
    EXPECT_EQ(cube->CountDataMipmaps(), updater->GetNumMipLevels());
    // The updater answers to the format it was created with, even though its rows are 4 bytes a
    // texel.
    EXPECT_TRUE(updater->IsFormat(Enlighten::kTextureFormatRgba16f));
    EXPECT_FALSE(updater->IsFormat(Enlighten::kTextureFormatRgba8));
    EXPECT_FALSE(updater->IsFormat(Enlighten::kTextureFormatRgba32f));
    // Each face's pointer is that face's pixels: a texel written through it reads back there.
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* pixels = updater->GetCpuAccessiblePointer(face);
        ASSERT_NE(nullptr, pixels);
        // A different value for each face, 10 to 15, so two faces sharing or swapping memory would
        // show.
        pixels[0] = static_cast<uint8_t>(10 + face);
        EXPECT_EQ(10 + face, cube->GetRawImageData(face)[0]);
    }
    // Faces run from 0 to 5, so 6 is the first index out of range and gets null.
    EXPECT_EQ(nullptr, updater->GetCpuAccessiblePointer(6));
    updater->Update();
    EXPECT_TRUE(cube->IsUploaded());

    // Releasing the texture destroys the updater and the cube map.
    texture->Release();
    EXPECT_EQ(nullptr, Object::IDToPointer(cubeID));
}
} // namespace

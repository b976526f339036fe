/*
 * Checks how the overlay manager steps through a list of lightmap instances and what the overlay
 * drawing sends to a graphics device. The manager tests set its public fields directly, call one
 * stepping or mode method and read the index, instance ID and system hash back, since these three
 * have to agree after a step. InstanceFixture builds the lists from short strings, one letter per
 * system. The drawing tests use recording devices in place of a real one: one variant keeps the
 * vertices of a bounding box, and the plain one shows that device state survives drawing calls
 * that find no shader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/GI/RenderOverlay.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SceneTestSupport.h"

namespace
{
// Writes the letter into the first byte only, so equal letters give equal hashes and different
// letters different ones. That lets a test name a system by a character.
Hash128 HashOf(char letter)
{
    Hash128 hash;
    hash.hashData.bytes[0] = static_cast<uint8_t>(letter);
    return hash;
}

// An instance list of game objects (one per letter; '-' is a null object)
// whose systems are named by `systems`.
struct InstanceFixture
{
    // `nulls` is either empty or at least as long as `systems`, because it is indexed with the
    // same i. For ("ABC", "x-x") the entries are an object in A, null in B and an object in C.
    InstanceFixture(const char* systems, const char* nulls = "")
    {
        for (int i = 0; systems[i] != '\0'; ++i)
        {
            // The test of nulls[0] comes first so that the default empty string is never indexed
            // past its terminator.
            Object* object = nulls[0] != '\0' && nulls[i] == '-' ? nullptr : &objects.MakeGameObject();
            list.push_back(LightmapInstance(object, HashOf(systems[i])));
        }
    }
    // Gives 0 for a null entry, the same ID the manager holds when nothing is selected.
    int IDAt(int index) const { return list[index].first != nullptr ? list[index].first->GetInstanceID() : 0; }

    // Declared before the list, so the list is destroyed first and does not outlive the objects it
    // points to.
    SceneTestObjects objects;
    LightmapInstanceList list;
};
} // namespace

TEST(OverlayManager, InitialValues)
{
    // Later tests build on these defaults: a fresh manager starts at index 0, with no selection
    // and cycling off.
    OverlayManager manager;
    EXPECT_EQ(kGITextureTypeIrradiance, manager.m_TexType);
    EXPECT_EQ(2.0f, manager.m_CycleInterval);
    EXPECT_EQ(0, manager.m_OverlayFilterMode);
    EXPECT_EQ(0, manager.m_SelectedInstanceID);
    EXPECT_FALSE(manager.m_CycleMode);
    EXPECT_FALSE(manager.m_PauseCycleMode);
}

TEST(OverlayManager, SkippingInstances)
{
    // Steps wrap around the five entries in both directions: from 4 by 7 is 11, which wraps to 1,
    // and from 1 by -6 is -5, which wraps to 0. A start beyond the end is clamped, not wrapped: 10
    // with a step of 0 gives 4, where 10 modulo 5 would give 0.
    struct Case
    {
        int start;
        int n;
        int selected;
    } const cases[] = {{0, -1, 4}, {4, 7, 1}, {10, 0, 4}, {2, 5, 2}, {1, -6, 0}, {3, 1, 4}, {4, 1, 0}};
    InstanceFixture fixture("ABCDE");
    for (const Case& c : cases)
    {
        // A new manager per case keeps the selection of one case from satisfying the checks of the
        // next.
        OverlayManager manager;
        manager.m_CurrentIndex = c.start;
        manager.DoCycleSkipInstances(c.n, fixture.list);
        EXPECT_EQ(c.selected, manager.m_CurrentIndex) << c.start << " " << c.n;
        EXPECT_EQ(fixture.IDAt(c.selected), manager.m_SelectedInstanceID) << c.start << " " << c.n;
        EXPECT_EQ(fixture.list[c.selected].second, manager.m_SelectedSystemHash);
    }

    // An empty list changes nothing.
    OverlayManager manager;
    // The index is set to a value other than the default, so a reset to 0 would show as well as a
    // step.
    manager.m_CurrentIndex = 3;
    manager.DoCycleSkipInstances(1, LightmapInstanceList());
    manager.DoCycleSkipSystems(1, LightmapInstanceList());
    EXPECT_EQ(3, manager.m_CurrentIndex);
    EXPECT_EQ(0, manager.m_SelectedInstanceID);
}

TEST(OverlayManager, SkippingSystems)
{
    InstanceFixture fixture("AABBC");
    OverlayManager manager;
    // A step of 0 selects the entry at the current index. The system steps below start from this
    // selection, A at index 0.
    manager.DoCycleSkipInstances(0, fixture.list);
    ASSERT_EQ(HashOf('A'), manager.m_SelectedSystemHash);

    // The steps run on one manager, each from where the last one ended. Forward lands on the first
    // entry of the next system, backward on the last entry of the previous one: in AABBC, 1 from
    // index 0 gives 2, then -1 gives 1. A step of 2 from there passes B and stops at C, index 4,
    // and one more wraps to A at 0.
    struct Step
    {
        int n;
        int index;
        char system;
    } const steps[] = {{1, 2, 'B'}, {-1, 1, 'A'}, {2, 4, 'C'}, {1, 0, 'A'}, {-1, 4, 'C'}, {0, 4, 'C'}, {-2, 1, 'A'}};
    for (const Step& step : steps)
    {
        manager.DoCycleSkipSystems(step.n, fixture.list);
        EXPECT_EQ(step.index, manager.m_CurrentIndex) << step.n;
        EXPECT_EQ(HashOf(step.system), manager.m_SelectedSystemHash) << step.n;
        EXPECT_EQ(fixture.IDAt(step.index), manager.m_SelectedInstanceID) << step.n;
    }

    // With every entry in the selected system the selection stays.
    InstanceFixture same("AAAA");
    OverlayManager stays;
    // Starts in the middle of the list, so that a search that gave up at either end, or moved to
    // the system's first entry, would be noticed.
    stays.m_CurrentIndex = 2;
    stays.DoCycleSkipInstances(0, same.list);
    stays.DoCycleSkipSystems(3, same.list);
    EXPECT_EQ(2, stays.m_CurrentIndex);
    EXPECT_EQ(same.IDAt(2), stays.m_SelectedInstanceID);
}

TEST(OverlayManager, NullObjectsInTheList)
{
    // Only the middle entry is null, so a single step from index 0 reaches it.
    InstanceFixture fixture("ABC", "x-x");
    OverlayManager manager;
    manager.DoCycleSkipInstances(0, fixture.list);
    ASSERT_EQ(fixture.IDAt(0), manager.m_SelectedInstanceID);
    // Stepping by instances moves the index but keeps the selection.
    manager.DoCycleSkipInstances(1, fixture.list);
    // The index has moved on to the null entry while ID and hash still describe entry 0. After
    // such a step the index alone does not tell what is selected.
    EXPECT_EQ(1, manager.m_CurrentIndex);
    EXPECT_EQ(fixture.IDAt(0), manager.m_SelectedInstanceID);
    EXPECT_EQ(HashOf('A'), manager.m_SelectedSystemHash);

    // Stepping by systems selects instance ID 0.
    manager.m_CurrentIndex = 0;
    // Stepping by systems takes the hash from the null entry too, so B counts as selected although
    // no instance is.
    manager.DoCycleSkipSystems(1, fixture.list);
    EXPECT_EQ(1, manager.m_CurrentIndex);
    EXPECT_EQ(0, manager.m_SelectedInstanceID);
    EXPECT_EQ(HashOf('B'), manager.m_SelectedSystemHash);
}

TEST(OverlayManager, CycleStatesAndClearing)
{
    // Without a scene mapping the list is empty: the selection set here is
    // what the cycle mode changes keep or reset.
    OverlayManager manager;
    // Sets all three parts of the selection to values other than their defaults, so that keeping
    // and resetting can be told apart.
    auto select = [&manager]
    {
        manager.m_CurrentIndex = 3;
        manager.m_SelectedInstanceID = 42;
        manager.m_SelectedSystemHash = HashOf('S');
    };
    // The selection is reset exactly when the cycle mode really changes. In "p" and "ps" the last
    // call switches it on or off and the selection is lost; in "pp" and "s" the mode already has
    // that value and the selection stays. Pausing touches only its own flag, so "z" and "pz" keep
    // the selection.
    struct Case
    {
        const char* calls; // p play, s stop, z pause
        bool cycle;
        bool paused;
        bool selectionKept;
    } const cases[] = {
        {"p", true, false, false},   {"pp", true, false, true}, {"pz", true, true, true}, {"pzp", true, false, true},
        {"ps", false, false, false}, {"s", false, false, true}, {"z", false, true, true}, {"zs", false, false, true},
    };
    for (const Case& c : cases)
    {
        // One manager serves all cases, so both flags are put back before each. The selection left
        // over does not matter, because select() runs before the last call.
        manager.SetCycleMode(false);
        manager.m_PauseCycleMode = false;
        for (const char* call = c.calls; *call != '\0'; ++call)
        {
            // The selection made before the last call is what that call keeps or resets.
            if (call[1] == '\0')
                select();
            if (*call == 'p')
            {
                manager.SetCycleMode(true);
                manager.m_PauseCycleMode = false;
            }
            else if (*call == 's')
            {
                manager.SetCycleMode(false);
                manager.m_PauseCycleMode = false;
            }
            else
                manager.m_PauseCycleMode = true;
        }
        EXPECT_EQ(c.cycle, manager.m_CycleMode) << c.calls;
        EXPECT_EQ(c.paused, manager.m_PauseCycleMode) << c.calls;
        EXPECT_EQ(c.selectionKept ? 42 : 0, manager.m_SelectedInstanceID) << c.calls;
        EXPECT_EQ(c.selectionKept ? 3 : 0, manager.m_CurrentIndex) << c.calls;
    }

    // Turning cycling on again restarts the timer.
    manager.SetCycleMode(true);
    // Clearing the deadline makes the restart visible: a call that returned early because cycling
    // is already on would leave 0 here.
    manager.m_NextCycleTime = 0.0;
    manager.SetCycleMode(true);
    EXPECT_GT(manager.m_NextCycleTime, 1.0);

    // ResetTextures forgets the cached texture hash but leaves the selection alone. Clear drops
    // the selection and keeps the user's choices: texture type, cycling and pause, which are all
    // set away from their defaults first.
    manager.m_TexType = kGITextureTypeAlbedo;
    manager.m_PauseCycleMode = true;
    select();
    manager.m_CachedTextureHash = HashOf('T');
    manager.ResetTextures();
    EXPECT_EQ(Hash128(), manager.m_CachedTextureHash);
    EXPECT_EQ(42, manager.m_SelectedInstanceID);
    manager.Clear();
    EXPECT_EQ(0, manager.m_SelectedInstanceID);
    EXPECT_EQ(0, manager.m_CurrentIndex);
    EXPECT_EQ(Hash128(), manager.m_SelectedSystemHash);
    EXPECT_EQ(kGITextureTypeAlbedo, manager.m_TexType);
    EXPECT_TRUE(manager.m_CycleMode);
    EXPECT_TRUE(manager.m_PauseCycleMode);
}

TEST(RenderOverlay, TextureTypesAndTheirShaderValues)
{
    // Types 5 and 6 are the ones that use the static lightmap UVs, and the same property decides
    // IsBakedUV and the lightmap type. Decoding and gamma conversion are independent of it: 3 and
    // 5 share the decode value 5, but only 3 converts gamma.
    struct Case
    {
        int type;
        float decode;
        float convertGamma;
        float staticUV1;
        bool baked;
    } const cases[] = {
        {0, -1, 0, 0, false},
        {1, -1, 0, 0, false},
        {2, 97, 1, 0, false},
        {3, 5, 1, 0, false},
        {4, -1, 0, 0, false},
        {5, 5, 0, 1, true},
        {6, -1, 0, 1, true},
        {7, -1, 0, 0, false},
        // Written unchecked by scripts: read as type 0.
        {8, -1, 0, 0, false},
        {-1, -1, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        // The cast lets values outside the enumeration through on purpose, so the lookup has to
        // check its range before it indexes anything.
        const GITextureType type = static_cast<GITextureType>(c.type);
        const GITextureShaderValues& values = GetGITextureShaderValues(type);
        EXPECT_EQ(c.decode, values.decodeHDR) << c.type;
        EXPECT_EQ(c.convertGamma, values.convertGamma) << c.type;
        EXPECT_EQ(0.0f, values.convertLinear) << c.type;
        EXPECT_EQ(c.staticUV1, values.staticUV1) << c.type;
        EXPECT_EQ(c.baked, IsBakedUV(type)) << c.type;
        EXPECT_EQ(c.baked ? kStaticLightmap : kDynamicLightmap, GetLightmapTypeFromGIType(type)) << c.type;
    }
}

namespace
{
// Records the immediate batches' primitive types and vertices.
class ImmediateRecordingDevice : public RecordingGfxDevice
{
public:
    // Begin opens a new batch, and the vertices that follow belong to it until the next Begin.
    // Both overrides pass the call on, so the base class goes on recording it.
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override
    {
        batches.push_back(Batch{type, {}});
        RecordingGfxDevice::ImmediateBegin(type, channels);
    }
    void ImmediateVertex(float x, float y, float z) override
    {
        // A vertex sent before any Begin has no batch to go to, and back() on an empty vector
        // would be undefined.
        if (!batches.empty())
            batches.back().vertices.push_back(Vector3f(x, y, z));
        RecordingGfxDevice::ImmediateVertex(x, y, z);
    }

    struct Batch
    {
        GfxPrimitiveType type;
        std::vector<Vector3f> vertices;
    };
    std::vector<Batch> batches;
};
} // namespace

TEST(RenderOverlay, BoundingBoxEdgesInThreeBatches)
{
    ImmediateRecordingDevice device;
    // The box has centre (1, 2, 3) and extents (100, 10, 1), all different so that swapped axes
    // would fail. It is drawn one percent larger: the y extent of 10 becomes 10.1, so y runs from
    // -8.1 to 12.1.
    RenderBoundingBox(device, AABB(Vector3f(1, 2, 3), Vector3f(100, 10, 1)));
    ASSERT_EQ(3u, device.batches.size());
    const float lowY = 2 - 10.1f, highY = 2 + 10.1f;
    for (size_t b = 0; b < 3; ++b)
    {
        const ImmediateRecordingDevice::Batch& batch = device.batches[b];
        EXPECT_EQ(kPrimitiveLines, batch.type);
        ASSERT_EQ(8u, batch.vertices.size()) << b;
        // Lines take their vertices in pairs, so eight vertices are four edges. Batch 0 is the
        // bottom face, batch 1 the top face and batch 2 the four uprights, twelve edges in all.
        for (size_t v = 0; v < 8; v += 2)
        {
            const Vector3f& a = batch.vertices[v];
            const Vector3f& e = batch.vertices[v + 1];
            for (const Vector3f& p : {a, e})
            {
                EXPECT_FLOAT_EQ(100 * 1.01f, std::abs(p.x - 1)) << b;
                EXPECT_FLOAT_EQ(1.01f, std::abs(p.z - 3)) << b;
            }
            // Each segment is one edge: it runs along exactly one axis.
            const int axes = (a.x != e.x) + (a.y != e.y) + (a.z != e.z);
            EXPECT_EQ(1, axes) << b << " " << v;
            if (b < 2)
            {
                EXPECT_FLOAT_EQ(b == 0 ? lowY : highY, a.y);
                EXPECT_EQ(a.y, e.y);
            }
            else
            {
                // The uprights are drawn from bottom to top; swapping the two ends would fail
                // here.
                EXPECT_FLOAT_EQ(lowY, a.y);
                EXPECT_FLOAT_EQ(highY, e.y);
            }
        }
    }
    EXPECT_EQ(3, device.CountCalls("ImmediateEnd"));
}

// This program registers no script mapper, so no debug shader is ever found.
TEST(RenderOverlay, WithoutTheirShadersNothingIsDrawnAndTheDeviceIsRestored)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    SceneTestObjects objects;
    Texture2D& texture = objects.Make<Texture2D>(CLASS_Texture2D);
    texture.InitTexture(16, 8, kTexFormatRGBA32);
    Matrix4x4f world;
    // World matrix, viewport and sRGB flag get recognisable values, so that state a drawing call
    // changed and left behind shows up below.
    world.SetTranslate(Vector3f(1, 2, 3));
    device.SetWorldMatrix(world);
    device.SetViewport(RectInt(3, 4, 50, 60));
    device.SetSRGBWrite(false);
    const Matrix4x4f projection = device.GetProjectionMatrix();
    // Drops the calls made by the set-up, so that the counts cover the drawing alone.
    device.ClearCalls();

    Orvik::GameObject& object = objects.MakeGameObject();
    for (float scale : {1.0f, 0.0f})
        DoRenderUVOverlay(&texture, kDynamicLightmap, &object, kGITextureTypeIrradiance, scale);
    DoRenderBoundingBox(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    DoRenderUVOverlay(nullptr, kDynamicLightmap, &object, kGITextureTypeIrradiance, 1.0f);
    DrawTextureWithUVOverlay(&texture, &object, Rectf(0, 0, 100, 100), Rectf(10, 10, 50, 50), kGITextureTypeIrradiance);
    EXPECT_EQ(0, device.CountCalls("ImmediateBegin"));
    // The matrices are compared byte for byte: restoring them has to bring back the exact values,
    // not a recomputed approximation.
    EXPECT_EQ(0, std::memcmp(&world, &device.GetWorldMatrix(), sizeof(world)));
    EXPECT_EQ(0, std::memcmp(&projection, &device.GetProjectionMatrix(), sizeof(projection)));
    EXPECT_EQ(RectInt(3, 4, 50, 60), device.GetViewport());
    EXPECT_FALSE(device.GetSRGBWrite());
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
}

/*
 * Feeds hand-made cull results to a camera's render loop and checks the records, distances and
 * path calls that come out. Most tests call PrepareFrame and then BuildRenderObjects, which sorts
 * the visible nodes' material slots into an opaque and a transparent list. One test runs the
 * entire loop instead, with recording functions in place of the path loops; these write to a
 * shared list that is cleared for each case, and the earlier functions are put back at the end.
 * The nodes point at their owners, so an owner has to outlive the cull results that use it.
 */
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Has no queue tag, so materials made from it land in the default queue, 2000.
const char* const kOpaqueShader = "Shader \"Test/LoopOpaque\" { SubShader { Pass { Color (1,1,1,1) } } }";

// Holds the camera, a base material and the copies made from it. It destroys the materials and the
// base shader, so tests may add a material of their own to copies to have it cleaned up.
struct LoopScope : LightTestScope
{
    LoopScope() : camera(MakeCamera()), material(Material::CreateMaterial(kOpaqueShader, 0)) {}
    ~LoopScope()
    {
        // Fetched before the material is destroyed, since the pointer is reached through it.
        Shader* shader = material->GetShader();
        for (Material* copy : copies)
            DestroySingleObject(copy);
        DestroySingleObject(material);
        if (shader != nullptr)
            DestroySingleObject(shader);
    }
    // Works on a copy so that the base material keeps its own queue. The scope owns the copy.
    Material* WithQueue(int queue)
    {
        Material* copy = Material::CreateMaterial(*material, 0);
        copy->SetCustomRenderQueue(queue);
        copies.push_back(copy);
        return copy;
    }
    Camera& camera;
    Material* material;
    std::vector<Material*> copies;
};
} // namespace

TEST(RenderLoop, RecordsSplitAtQueue2500AndClampQueuesFromData)
{
    LoopScope scope;
    struct Case
    {
        int queue;
        // Selects the list the record should land in; stored is the queue the record should hold
        // afterwards.
        bool transparent;
        int stored;
    };
    // A queue outside 16 bits is clamped, never wrapped (40000 would wrap to
    // -25536 and sort before every transparent object).
    // A negative custom queue takes the shader's.
    const Case cases[] = {{2500, false, 2500}, {2501, true, 2501}, {40000, true, 32767}, {-1, false, 2000}, {0, false, 0}};
    for (const Case& c : cases)
    {
        // Declared before the cull results, so it is destroyed after the node that points at it.
        LitNodeOwner owner;
        owner.materials = {PPtr<Material>(scope.WithQueue(c.queue))};
        CullResults results;
        results.nodes.push_back(MakeNode(owner, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
        RenderLoop& loop = scope.camera.GetRenderLoop();
        // The loop belongs to the camera and is reused for every case. The sizes below hold only
        // if the records of the previous round are gone.
        loop.PrepareFrame(false, false);
        BuildRenderObjects(loop, results);
        // Asserted rather than expected, because the lines below read element 0 of the list.
        ASSERT_EQ(c.transparent ? 0u : 1u, loop.opaqueObjects.size()) << c.queue;
        ASSERT_EQ(c.transparent ? 1u : 0u, loop.transparentObjects.size()) << c.queue;
        const RenderObjectData& record = c.transparent ? loop.transparentObjects[0] : loop.opaqueObjects[0];
        EXPECT_EQ(c.stored, record.queueIndex) << c.queue;
    }
}

TEST(RenderLoop, RecordsLeaveOutShadowsOnlyAndSlotlessRenderersAndFillEmptySlots)
{
    LoopScope scope;
    LitNodeOwner shadowsOnly, noSlots, emptySlot, danglingSlot, twoSlots;
    shadowsOnly.materials = {PPtr<Material>(scope.material)};
    // In this mode the renderer casts shadows but is not drawn itself, so it must leave no record.
    shadowsOnly.SetShadowCastingMode(3);
    emptySlot.materials = {PPtr<Material>()};
    // A reference to an object that was never loaded (or was destroyed).
    Material* gone = Material::CreateMaterial(*scope.material, 0);
    // Read while the material still exists; afterwards the ID names no object.
    const int goneID = gone->GetInstanceID();
    DestroySingleObject(gone);
    danglingSlot.materials = {PPtr<Material>(goneID)};
    // One slot for each list: the base material is opaque, and queue 3000 lies beyond the split.
    twoSlots.materials = {PPtr<Material>(scope.material), PPtr<Material>(scope.WithQueue(3000))};
    CullResults results;
    for (LitNodeOwner* owner : {&shadowsOnly, &noSlots, &emptySlot, &danglingSlot, &twoSlots})
        results.nodes.push_back(MakeNode(*owner, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    RenderLoop& loop = scope.camera.GetRenderLoop();
    loop.PrepareFrame(false, false);
    BuildRenderObjects(loop, results);
    // The empty slot, the dangling slot and the first of the two slots. Records keep the order of
    // the nodes, so they can be checked by position.
    ASSERT_EQ(3u, loop.opaqueObjects.size());
    EXPECT_EQ(&emptySlot, loop.opaqueObjects[0].visibleNode->renderer);
    // A slot without a usable material still draws, with the default material, instead of dropping
    // out.
    EXPECT_EQ(Material::GetDefault(), loop.opaqueObjects[0].material);
    EXPECT_EQ(-1, loop.opaqueObjects[0].GetSubShaderIndex());
    EXPECT_EQ(&danglingSlot, loop.opaqueObjects[1].visibleNode->renderer);
    EXPECT_EQ(Material::GetDefault(), loop.opaqueObjects[1].material);
    EXPECT_EQ(&twoSlots, loop.opaqueObjects[2].visibleNode->renderer);
    ASSERT_EQ(1u, loop.transparentObjects.size());
    // The record remembers that it came from the second slot, counted from 0, even though it is
    // alone in its list.
    EXPECT_EQ(1, loop.transparentObjects[0].sourceMaterialIndex);
    EXPECT_EQ(1, loop.transparentObjects[0].subsetIndex);
}

TEST(RenderLoop, RecordsTakeEachMaterialsOwnShaderAndQueueAmongManyMaterials)
{
    LoopScope scope;
    // Two shaders of different queues over more materials than renderers
    // share in a frame, interleaved so that neighbours differ; then one
    // material changes shader between two frames.
    Material* other = Material::CreateMaterial("Shader \"Test/LoopQueued\" { SubShader { Tags { \"Queue\"=\"AlphaTest\" } Pass { } } }", 0);
    Shader* otherShader = other->GetShader();
    std::vector<Material*> materials;
    for (int m = 0; m < 80; ++m)
    {
        // Indices 0, 3, 6 and so on, 27 of the 80, use the queued shader; the other 53 use the
        // plain one.
        Material* copy = Material::CreateMaterial(m % 3 == 0 ? *other : *scope.material, 0);
        scope.copies.push_back(copy);
        materials.push_back(copy);
    }
    // Sized once and not grown afterwards, since the nodes keep pointers to the elements.
    std::vector<LitNodeOwner> owners(240);
    CullResults results;
    for (size_t i = 0; i < owners.size(); ++i)
    {
        // 7 and 80 share no factor, so any 80 nodes in a row visit every material once: 0, 7, 14
        // and so on. Over 240 nodes each material is used three times.
        owners[i].materials = {PPtr<Material>(materials[(i * 7) % materials.size()])};
        results.nodes.push_back(MakeNode(owners[i], Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    }
    RenderLoop& loop = scope.camera.GetRenderLoop();
    for (int frame = 0; frame < 2; ++frame)
    {
        // Material 1 started with the plain shader. The second frame has to show its new shader
        // and queue 2450 rather than values remembered from the first.
        if (frame == 1)
            materials[1]->SetShader(otherShader);
        loop.PrepareFrame(false, false);
        BuildRenderObjects(loop, results);
        ASSERT_EQ(owners.size(), loop.opaqueObjects.size());
        for (const RenderObjectData& record : loop.opaqueObjects)
        {
            // The expected material is read back from the renderer itself, so a record that picked
            // up a neighbour's material is caught.
            EXPECT_EQ(static_cast<Material*>(record.visibleNode->renderer->GetMaterial(0)), record.material) << frame;
            EXPECT_EQ(record.material->GetShader(), record.shader) << frame;
            EXPECT_EQ(record.shader == otherShader ? 2450 : 2000, record.queueIndex) << frame;
        }
    }
    const size_t movedCount = std::count_if(loop.opaqueObjects.begin(), loop.opaqueObjects.end(),
                                            [&](const RenderObjectData& record) { return record.material == materials[1]; });
    // 240 nodes over 80 materials give three records for the material that changed.
    EXPECT_EQ(3u, movedCount);
    // Neither object was added to copies, so the scope does not destroy them.
    DestroySingleObject(other);
    DestroySingleObject(otherShader);
}

TEST(RenderLoop, SortDistancesComeFromTheCameraAndItsSortMode)
{
    LoopScope scope;
    // The camera at the origin looks down +z.
    LitNodeOwner owner;
    owner.materials = {PPtr<Material>(scope.material)};
    CullResults results;
    results.nodes.push_back(MakeNode(owner, Vector3f(3, 0, 4), Vector3f(1, 1, 1)));
    RenderLoop& loop = scope.camera.GetRenderLoop();
    // Both modes use the same node at (3, 0, 4), so only the way of measuring changes.
    for (int mode : {Camera::kSortPerspective, Camera::kSortOrthographic})
    {
        scope.camera.SetSortMode(mode);
        loop.PrepareFrame(false, false);
        EXPECT_EQ(mode == Camera::kSortOrthographic, loop.orthoSorting);
        BuildRenderObjects(loop, results);
        ASSERT_EQ(1u, loop.opaqueObjects.size());
        const RenderObjectData& record = loop.opaqueObjects[0];
        // Camera space looks down -z: the depth of a point in front is negative.
        const float depth = loop.worldToCamera.MultiplyPoint3(Vector3f(3, 0, 4)).z;
        // Perspective sorting uses the negated squared distance, -(3 * 3 + 4 * 4) = -25.
        // Orthographic sorting uses the depth along the view alone, here -4.
        EXPECT_FLOAT_EQ(mode == Camera::kSortOrthographic ? depth : -25.0f, record.distance) << mode;
        // Positive in front of the camera and the same in both sort modes: 4 for this node.
        EXPECT_FLOAT_EQ(-depth, record.distanceAlongView);
    }
}

TEST(RenderLoop, SortDistancesAreTotallyOrderedWithNaNAsTheFarthest)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float a, b;
        // The sign of the comparison: -1 when a sorts before b, 1 when after, 0 when they tie.
        int expected;
    };
    // NaN sorts even before minus infinity and ties with itself. Without that tie, two NaNs would
    // have no consistent order.
    const Case cases[] = {{1, 2, -1}, {2, 1, 1}, {1, 1, 0}, {nan, 1, -1}, {1, nan, 1}, {nan, nan, 0}, {nan, -inf, -1}, {-inf, nan, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CompareSortDistance(c.a, c.b)) << c.a << " " << c.b;

    // Many NaNs among finite values: a standard sort over the comparison stays
    // in its array (run under AddressSanitizer) and puts the NaNs first.
    std::vector<float> distances;
    for (int i = 0; i < 400; ++i)
        distances.push_back(i % 3 == 0 ? nan : static_cast<float>((i * 37) % 101));
    // Only a negative result means before, so ties answer false in both directions, as std::sort
    // requires.
    std::sort(distances.begin(), distances.end(), [](float a, float b) { return CompareSortDistance(a, b) < 0; });
    const size_t nanCount = std::count_if(distances.begin(), distances.end(), [](float d) { return std::isnan(d); });
    // The multiples of 3 from 0 to 399 are 134 numbers.
    EXPECT_EQ(134u, nanCount);
    for (size_t i = 0; i < distances.size(); ++i)
        EXPECT_EQ(i < nanCount, std::isnan(distances[i])) << i;
    // Checked with the plain less-than from the first finite value on, since NaN would make that
    // check meaningless.
    EXPECT_TRUE(std::is_sorted(distances.begin() + nanCount, distances.end()));
}

namespace
{
// What the path loops were handed, in call order.
struct PathCall
{
    std::string loop;
    size_t count;
    bool opaque, disableBatching, clearFirst;
    // The queue range taken from the context. The opaque range ends at 2501, the same number at
    // which the transparent one begins.
    int queueBegin, queueEnd;
};
// Shared by the recording functions, which capture nothing and so need a place outside themselves
// to write to.
std::vector<PathCall> s_PathCalls;

// The forward and vertex-lit entries only record and draw nothing. The deferred and pre-pass
// entries record and then run the real loop, because that loop decides which objects are handed on
// to the forward list.
RenderLoopPaths RecordingPaths()
{
    RenderLoopPaths paths;
    paths.forward = [](RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque, bool disableBatching,
                       const ActiveLights&, bool, bool clearFirst) {
        s_PathCalls.push_back({"forward", objects.size(), opaque, disableBatching, clearFirst, context.queueBegin, context.queueEnd});
    };
    paths.vertexLit = [](RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque, const ActiveLights&, bool,
                         bool clearFirst) {
        s_PathCalls.push_back({"vertex", objects.size(), opaque, false, clearFirst, context.queueBegin, context.queueEnd});
    };
    paths.deferred = [](RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& forward,
                        RenderTexture*& depth, RenderTexture*& depthNormals, const ActiveLights& lights, bool linear, bool& copied)
    {
        // Recorded before the real loop runs, so the count is what the path was handed and not
        // what it left over.
        s_PathCalls.push_back({"deferred", objects.size(), true, false, false, context.queueBegin, context.queueEnd});
        GetDefaultRenderLoopPaths().deferred(context, objects, forward, depth, depthNormals, lights, linear, copied);
    };
    paths.prePass = [](RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& forward,
                       RenderTexture*& depth, RenderTexture*& depthNormals, const ActiveLights& lights, bool linear, bool& copied)
    {
        // Also recorded first, which puts this entry ahead of the forward call for the objects the
        // pre-pass hands on.
        s_PathCalls.push_back({"prepass", objects.size(), true, false, false, context.queueBegin, context.queueEnd});
        GetDefaultRenderLoopPaths().prePass(context, objects, forward, depth, depthNormals, lights, linear, copied);
    };
    return paths;
}
} // namespace

TEST(RenderLoop, EachPathDrawsTheOpaqueListThenTheSkyboxThenTheTransparentList)
{
    LoopScope scope;
    LitNodeOwner opaque, transparent;
    // Two slots with one material make two records, which lets the opaque call be told from the
    // transparent one by its count.
    opaque.materials = {PPtr<Material>(scope.material), PPtr<Material>(scope.material)};
    transparent.materials = {PPtr<Material>(scope.WithQueue(3000))};
    // Installs the recorders and keeps the previous functions, to be restored at the end of the
    // test.
    const RenderLoopPaths saved = SetRenderLoopPathsForTesting(RecordingPaths());
    struct Case
    {
        // The rendering path given to DoRenderLoop; loops lists the calls it should cause, in
        // order.
        int path;
        std::vector<std::string> loops;
        bool disableBatching, clearFirst;
    };
    // The light pre-pass hands objects it cannot draw to the forward loop,
    // which then neither clears nor batches dynamically; the deferred path
    // without a light shader in the graphics settings draws nothing.
    const Case cases[] = {{0, {"vertex", "vertex"}, false, true},
                          {1, {"forward", "forward"}, false, true},
                          {2, {"prepass", "forward", "forward"}, true, false},
                          {3, {"deferred", "forward"}, false, false}};
    for (const Case& c : cases)
    {
        CullResults results;
        results.nodes.push_back(MakeNode(opaque, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
        results.nodes.push_back(MakeNode(transparent, Vector3f(0, 0, 12), Vector3f(1, 1, 1)));
        // Both logs start empty for each path, so the counts below belong to this case alone.
        s_PathCalls.clear();
        scope.device.ClearCalls();
        RenderLoop& loop = scope.camera.GetRenderLoop();
        DoRenderLoop(loop, c.path, results, nullptr, false);
        // Asserted because the checks below index the list of calls from its end.
        ASSERT_EQ(c.loops.size(), s_PathCalls.size()) << c.path;
        for (size_t i = 0; i < c.loops.size(); ++i)
            EXPECT_EQ(c.loops[i], s_PathCalls[i].loop) << c.path << " " << i;
        // The transparent call is last and the opaque one comes just before it. For path 2 that is
        // the forward call after the pre-pass, for path 3 the deferred call itself.
        const PathCall& opaqueCall = s_PathCalls[c.loops.size() - 2];
        EXPECT_EQ(2u, opaqueCall.count) << c.path;
        EXPECT_TRUE(opaqueCall.opaque);
        if (c.path == 3)
        {
            EXPECT_EQ(0, scope.device.CountCalls("SetStencilState")) << "the deferred path drew nothing";
        }
        EXPECT_EQ(c.disableBatching, opaqueCall.disableBatching) << c.path;
        EXPECT_EQ(c.clearFirst, opaqueCall.clearFirst) << c.path;
        EXPECT_EQ(0, opaqueCall.queueBegin);
        EXPECT_EQ(2501, opaqueCall.queueEnd);
        const PathCall& transparentCall = s_PathCalls.back();
        EXPECT_EQ(1u, transparentCall.count) << c.path;
        EXPECT_FALSE(transparentCall.opaque);
        // Whatever the path, the transparent call allows batching and never clears, since a clear
        // would wipe the opaque objects already drawn.
        EXPECT_FALSE(transparentCall.disableBatching);
        EXPECT_FALSE(transparentCall.clearFirst);
        EXPECT_EQ(2501, transparentCall.queueBegin);
        EXPECT_EQ(5000, transparentCall.queueEnd);
        // The frame's pointers are gone once the frame is drawn.
        EXPECT_EQ(nullptr, loop.cullResults);
        EXPECT_EQ(nullptr, loop.shadowMapCache);
    }
    SetRenderLoopPathsForTesting(saved);
}

TEST(RenderLoop, TemporarySlotsHoldTexturesByTypeUntilTheNextFrame)
{
    LoopScope scope;
    RenderLoop& loop = scope.camera.GetRenderLoop();
    // Serves as a recognisable address only; the test stores and compares it but does not use it
    // as a texture.
    RenderTexture* fake = reinterpret_cast<RenderTexture*>(&scope);
    AddRenderLoopTempBuffer(&loop, 5, fake);
    AddRenderLoopTempBuffer(&loop, 1, fake);
    // Types outside the 14 slots are ignored.
    AddRenderLoopTempBuffer(&loop, 14, fake);
    AddRenderLoopTempBuffer(&loop, -1, fake);
    EXPECT_EQ(fake, GetRenderLoopTempBuffer(&loop, 5));
    EXPECT_EQ(nullptr, GetRenderLoopTempBuffer(&loop, 14));
    // Type 1 is the active render texture whatever its slot holds.
    EXPECT_EQ(RenderTexture::GetActive(), GetRenderLoopTempBuffer(&loop, 1));
    // A new frame forgets the slots without releasing them.
    loop.PrepareFrame(false, false);
    // Reads the slots directly, because the getter would answer for type 1 without looking at its
    // slot.
    for (int type = 0; type < kRenderLoopTempBufferCount; ++type)
        EXPECT_EQ(nullptr, loop.tempBuffers[type]) << type;
}

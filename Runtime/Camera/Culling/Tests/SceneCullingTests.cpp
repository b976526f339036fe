// Scene culling on the job queue against a one-loop oracle, and a whole cull
// over the render scene: visible nodes, OnWillRenderObject, the LOD entry of
// disabled groups, the per-job cull function and the intermediate-only path.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <vector>

#include "Runtime/Camera/Culling/CullingLoops.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Testing/CameraTestMatrices.h"
#include "Testing/SceneTestSupport.h"

namespace
{
// A renderer that is never drawn: culling only looks at its pointer.
class NodeOwner : public BaseRenderer
{
public:
    // The base class needs a renderer type, and the other overrides return empty answers only so
    // that the class can be instantiated.
    NodeOwner() : BaseRenderer(kRendererIntermediate) {}
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};
// All random nodes share this one instance. That is enough because results are compared by node
// index, so a node only needs a pointer that is not null.
NodeOwner s_NodeOwner;

// Ties the job system to a C++ scope. A failing ASSERT returns from the test early, and the
// destructor still shuts the workers down before the next test creates its own.
struct JobSystemScope
{
    explicit JobSystemScope(int workers) { CreateJobSystem(workers); }
    ~JobSystemScope() { DestroyJobSystem(); }
};

// Five random renderer lists and random culling parameters.
struct RandomCull
{
    // nodes[list][i] and boxes[list][i] describe the same object. The parameters hold raw pointers
    // into these vectors, so after construction elements may be changed in place, but a vector
    // must not grow, and a copy of the struct would still point at the original.
    std::vector<SceneNode> nodes[kVisibleListCount];
    std::vector<AABB> boxes[kVisibleListCount];
    std::vector<uint8_t> lodMasks[3];
    std::vector<float> lodFades[3];
    LODDataSet lodSets[3];
    SceneCullingParameters parameters;

    RandomCull(uint32_t seed, int total)
    {
        // One seed gives one scene within a build. The compiler chooses the order in which the
        // arguments of a Vector3f are evaluated, so expected results are computed by Oracle and
        // not written down as constants.
        std::mt19937 random(seed);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
        auto chance = [&](float p) { return uniform(0.0f, 1.0f) < p; };

        // Three LOD data sets; the last is shorter than some nodes ask.
        const uint32_t groups[3] = {64, 16, 4};
        for (int set = 0; set < 3; ++set)
        {
            lodMasks[set].resize(groups[set]);
            lodFades[set].resize(groups[set]);
            for (uint32_t g = 0; g < groups[set]; ++g)
            {
                // Entry 0 shows every level. Of the others about one in four shows nothing, and
                // the rest show exactly one level: a draw of 2, for example, gives mask 1 << 2 =
                // 4.
                lodMasks[set][g] = static_cast<uint8_t>(g == 0 ? kDisabledLODGroupMask : random() % 4 == 0 ? 0 : 1u << (random() % 8));
                lodFades[set][g] = uniform(0.0f, 1.0f);
            }
            lodSets[set] = LODDataSet{lodMasks[set].data(), lodFades[set].data(), groups[set]};
        }

        // Percentages that add up to 100. A total of 100000 gives lists of 25000, 45000 and three
        // times 10000 nodes, so the lists differ in length.
        const int shares[kVisibleListCount] = {25, 45, 10, 10, 10};
        for (int list = 0; list < kVisibleListCount; ++list)
        {
            const int count = total * shares[list] / 100;
            for (int i = 0; i < count; ++i)
            {
                SceneNode node;
                node.renderer = chance(0.03f) ? nullptr : &s_NodeOwner;
                // Layers stay within 0 to 31, which keeps the shift 1u << layer defined.
                node.layer = static_cast<uint32_t>(random() % 32);
                node.disable = chance(0.03f);
                if (chance(0.3f))
                {
                    // The index reaches 3 although there are only three sets, and the group
                    // reaches 69 although the largest set has 64 entries. Both kinds of lookup
                    // past the end must make the node invisible and not read foreign memory.
                    node.lodDataIndex = static_cast<uint16_t>(random() % 4);
                    node.lodGroupIndex = static_cast<uint16_t>(random() % 70);
                    // The range is 1 to 255. Zero is left out because it marks a node that takes
                    // no part in LOD selection.
                    node.lodIndexMask = 1 + random() % 255;
                }
                nodes[list].push_back(node);
                const Vector3f center(uniform(-300, 300), uniform(-300, 300), uniform(-300, 300));
                boxes[list].push_back(AABB(center, Vector3f(uniform(0, 8), uniform(0, 8), uniform(0, 8))));
            }
            // The pointers are taken after the inner loop, because push_back may move a vector's
            // storage while the list still grows.
            parameters.renderCullData[list] = RendererCullData{boxes[list].data(), nodes[list].data(), static_cast<uint64_t>(count)};
        }

        // Each bit is set if either draw has it, so a layer is kept with a chance of 3/4, about 24
        // of the 32 layers.
        parameters.cullingMask = static_cast<uint32_t>(random()) | static_cast<uint32_t>(random());
        parameters.layerCull = static_cast<int>(random() % 3);
        // About a quarter of the layers get distance 0, which spherical culling treats as no
        // limit.
        for (float& distance : parameters.layerFarCullDistances)
            distance = chance(0.25f) ? 0.0f : uniform(20.0f, 400.0f);
        parameters.position = Vector3f(uniform(-50, 50), uniform(-50, 50), uniform(-50, 50));
        const Vector3f forward(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        // A forward vector close to zero has no usable direction, so +z takes its place. The eye
        // is the same position that spherical layer culling measures from.
        parameters.worldToClipMatrix = MakeTestWorldToClip(parameters.position, Magnitude(forward) > 0.1f ? forward : Vector3f(0, 0, 1),
                                                           uniform(40, 100), 0.3f, 350.0f);
        Plane planes[CullingParameters::kMaxCullingPlanes];
        ExtractProjectionPlanes(parameters.worldToClipMatrix, planes);
        // At most 4 extra planes follow the 6 of the frustum, which fills the array of 10 exactly.
        const int extra = static_cast<int>(random() % 5);
        for (int i = 0; i < extra; ++i)
        {
            const Vector3f normal = NormalizeSafe(Vector3f(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)), Vector3f(1, 0, 0));
            planes[kPlaneFrustumNum + i] = Plane(normal, uniform(0, 150));
        }
        SetCullingPlanes(parameters, planes, kPlaneFrustumNum + extra);
        parameters.lodDataSets = lodSets;
        parameters.lodDataSetCount = 3;
    }

    // One loop over every node with the plain tests.
    std::vector<int> Oracle(int list) const
    {
        // Every test can only reject a node, so their order does not change which nodes remain.
        // The job code may therefore test in another order and still has to give the same lists.
        const SceneCullingParameters& p = parameters;
        std::vector<int> visible;
        for (size_t i = 0; i < nodes[list].size(); ++i)
        {
            const SceneNode& node = nodes[list][i];
            const AABB& box = boxes[list][i];
            if ((p.cullingMask & (1u << node.layer)) == 0 || node.renderer == nullptr || node.disable)
                continue;
            if (node.lodIndexMask != 0)
            {
                // The order of the conditions matters: the set index is checked before the set is
                // read, and the group index before its mask is read. A node asking for group 30 of
                // the last set, which has 4 entries, is rejected by the second condition.
                if (node.lodDataIndex >= 3 || node.lodGroupIndex >= lodSets[node.lodDataIndex].count ||
                    (node.lodIndexMask & lodSets[node.lodDataIndex].masks[node.lodGroupIndex]) == 0)
                    continue;
            }
            const float d = p.layerFarCullDistances[node.layer];
            // The distance runs from the camera to the box centre, whatever the size of the box.
            // Comparing squares avoids a root, and a centre exactly on the sphere stays visible.
            if (p.layerCull == kLayerCullSpherical && d != 0.0f && SqrMagnitude(box.m_Center - p.position) > d * d)
                continue;
            // Planar layer culling reuses the normal of the far plane and replaces its distance
            // with that of the layer. Unlike in the spherical test, a distance of 0 is no
            // exemption here.
            const Plane far(p.cullingPlanes[kPlaneFrustumFar].normal, d);
            if (p.layerCull == kLayerCullPlanar && !IntersectAABBPlaneBounds(box, &far, 1))
                continue;
            if (!IntersectAABBPlaneBounds(box, p.cullingPlanes, p.cullingPlaneCount))
                continue;
            // Indices are appended in ascending order, so comparing whole vectors also demands
            // that the jobs deliver each list sorted.
            visible.push_back(static_cast<int>(i));
        }
        return visible;
    }

    // The culling jobs' lists.
    std::vector<std::vector<int>> Cull() const
    {
        CullingOutput output;
        // The output lists take their capacity from the renderer counts, so they have to exist
        // before the cull is scheduled.
        CreateCullingOutput(parameters.renderCullData, output);
        JobFence occlusion, culling;
        CullScene(occlusion, culling, parameters, output);
        // Both fences are completed before the lists are read or freed, since jobs could otherwise
        // still be writing to them.
        CompleteFenceInternal(culling);
        CompleteFenceInternal(occlusion);
        std::vector<std::vector<int>> lists;
        for (const IndexList& list : output.visible)
            lists.emplace_back(list.indices, list.indices + list.size);
        // The indices have been copied out by now; the lists live in temporary memory that ends
        // here.
        DestroyCullingOutput(output);
        return lists;
    }
};

TEST(SceneCulling, TheJobsFindWhatOneLoopFindsWithAnyNumberOfWorkers)
{
    for (uint32_t seed : {1u, 2u, 3u})
    {
        const RandomCull cull(seed, 100000);
        std::vector<std::vector<int>> expected;
        size_t visible = 0;
        for (int list = 0; list < kVisibleListCount; ++list)
        {
            // The expected lists depend on the seed alone, so they are computed once and compared
            // with the result for every worker count.
            expected.push_back(cull.Oracle(list));
            visible += expected.back().size();
        }
        // The scene is neither all culled nor all visible.
        EXPECT_GT(visible, 100u) << seed;
        EXPECT_LT(visible, 50000u) << seed;
        // With 0 there are no worker threads at all, and the cull still has to finish with the
        // same lists.
        for (int workers : {0, 1, 3, 7})
        {
            JobSystemScope jobs(workers);
            // The second run on the same job system would show state that the first cull left
            // behind.
            for (int run = 0; run < 2; ++run)
            {
                const std::vector<std::vector<int>> lists = cull.Cull();
                for (int list = 0; list < kVisibleListCount; ++list)
                    ASSERT_EQ(lists[list], expected[list])
                        << "seed " << seed << ", " << workers << " workers, list " << list << ", run " << run;
            }
        }
    }
}

TEST(SceneCulling, ASphericalDistanceOfZeroCullsNothingAndHiddenLODLevelsGoBeforeAnyBoxTest)
{
    JobSystemScope jobs(2);
    RandomCull cull(9, 2000);
    SceneCullingParameters& p = cull.parameters;
    p.layerCull = kLayerCullSpherical;
    for (float& distance : p.layerFarCullDistances)
        distance = 0.0f;
    // The random mask would drop whole layers, so every layer is switched on before the nodes are
    // counted.
    p.cullingMask = 0xFFFFFFFFu;
    // No frustum planes: only the node tests remain.
    SetCullingPlanes(p, nullptr, 0);
    // Only this list is cleared of null renderers, disabled nodes and LOD masks, which is why only
    // its size is checked: 45 percent of 2000, so 900 nodes. The writes reach the cull because the
    // parameters point into this vector.
    for (SceneNode& node : cull.nodes[kDynamicRenderers])
    {
        node.renderer = &s_NodeOwner;
        node.disable = false;
        node.lodIndexMask = 0;
    }
    const std::vector<std::vector<int>> all = cull.Cull();
    EXPECT_EQ(all[kDynamicRenderers].size(), cull.nodes[kDynamicRenderers].size());

    // A node whose group shows another level fails step 1, which has no box.
    cull.lodMasks[0][1] = 4;
    SceneNode hidden;
    hidden.renderer = &s_NodeOwner;
    hidden.lodDataIndex = 0;
    hidden.lodGroupIndex = 1;
    // Group 1 shows mask 4, which is level 2. Mask 3 covers levels 0 and 1, and 3 & 4 is 0, so
    // this node is hidden. Mask 6 below covers levels 1 and 2, and 6 & 4 is 4, so that one is
    // shown.
    hidden.lodIndexMask = 3;
    SceneNode shown = hidden;
    shown.lodIndexMask = 6;
    const SceneNode pair[] = {hidden, shown};
    int buffer[2];
    // The list borrows the local array with size 0 and room for 2, so it must not be passed to
    // DestroyIndexList.
    IndexList list{buffer, 0, 2};
    ProcessIndexListIsNodeVisibleStep1(p, pair, 0, 2, list);
    // This has to be an ASSERT, because buffer[0] is uninitialised if nothing was written.
    ASSERT_EQ(list.size, 1);
    EXPECT_EQ(buffer[0], 1);
}

TEST(SceneCulling, DisabledLODGroupsStayVisibleAtEveryLevel)
{
    CullResults results;
    uint8_t* masks = nullptr;
    float* fades = nullptr;
    // Returns writable arrays of three entries for data set 0. The test leaves entry 0 alone and
    // expects it to show every level already.
    results.PrepareLODDataSet(0, 3, masks, fades);
    // The manager fills entries 1 on; group 1 shows level 2, group 2 nothing.
    masks[1] = 4;
    masks[2] = 0;
    SceneCullingParameters& p = results.sceneCullParameters;
    SceneNode node;
    node.renderer = &s_NodeOwner;
    // The mask is one byte, so there are eight levels with one bit each. Group 1 holds 4 = 1 << 2
    // and therefore matches at level 2 only.
    for (uint32_t level = 0; level < 8; ++level)
    {
        node.lodIndexMask = 1u << level;
        node.lodGroupIndex = 0;
        EXPECT_TRUE(IsNodeVisibleFast(node, p)) << level;
        node.lodGroupIndex = 1;
        EXPECT_EQ(IsNodeVisibleFast(node, p), level == 2) << level;
        node.lodGroupIndex = 2;
        EXPECT_FALSE(IsNodeVisibleFast(node, p)) << level;
    }
    // A renderer outside LOD groups ignores them all.
    node.lodIndexMask = 0;
    // Group 2 shows no level, so the node can only be visible here because its own mask is 0.
    node.lodGroupIndex = 2;
    EXPECT_TRUE(IsNodeVisibleFast(node, p));
}

TEST(SceneCulling, TheCullFunctionRunsAfterEveryJobOnItsWindow)
{
    JobSystemScope jobs(3);
    RandomCull cull(5, 20000);
    // Keeps only even indices.
    cull.parameters.cullFunction = [](const SceneNode*, const AABB*, IndexList& visible, void* calls)
    {
        // The counter is atomic because several culling jobs may call the function at the same
        // time. It arrives through the user data, since a lambda that captures something would not
        // convert to a plain function pointer.
        reinterpret_cast<std::atomic<int>*>(calls)->fetch_add(1);
        // Compacts the list in place. kept never passes k, so no index is overwritten before it is
        // read, and the order survives: 3, 4, 7, 8 becomes 4, 8 with size 2.
        int kept = 0;
        for (int k = 0; k < visible.size; ++k)
        {
            if (visible.indices[k] % 2 == 0)
                visible.indices[kept++] = visible.indices[k];
        }
        visible.size = kept;
    };
    // A local is enough for the counter, because Cull waits for the jobs before it returns.
    std::atomic<int> calls{0};
    cull.parameters.cullFunctionUserData = &calls;
    const std::vector<std::vector<int>> lists = cull.Cull();
    for (int list = 0; list < kVisibleListCount; ++list)
    {
        std::vector<int> expected;
        // Evenness is judged on indices of the whole list, so the expected result does not depend
        // on where the list was cut into ranges.
        for (int index : cull.Oracle(list))
        {
            if (index % 2 == 0)
                expected.push_back(index);
        }
        EXPECT_EQ(lists[list], expected) << list;
    }
    // Several ranges per list on 3 workers.
    EXPECT_GT(calls.load(), kVisibleListCount);
}

// The scene is global, so it is emptied before and after each test. TearDown runs before the
// fixture's members are destroyed, which means the scene is reset while the renderers in objects
// still exist.
class WholeCullTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetTestScene(); }
    void TearDown() override { ResetTestScene(); }

    // A camera at the origin looking down +z, everything in the scene's lists.
    void PrepareCull(CullResults& results)
    {
        Orvik::Scene& scene = Orvik::GetScene();
        // Lists that are not filled in below keep a count of 0. The entries are raw pointers, so a
        // test has to create its renderers and fill the intermediate vectors before it calls
        // PrepareCull.
        RendererCullData data[kVisibleListCount];
        data[kStaticRenderers] = {scene.GetStaticBoundingBoxes(), scene.GetStaticSceneNodes(),
                                  static_cast<uint64_t>(scene.GetStaticObjectCount())};
        data[kDynamicRenderers] = {scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(),
                                   static_cast<uint64_t>(scene.GetDynamicObjectCount())};
        data[kCameraIntermediate] = {intermediateBoxes.data(), intermediateNodes.data(), intermediateNodes.size()};
        results.Init(nullptr, data);
        SceneCullingParameters& p = results.sceneCullParameters;
        p.worldToClipMatrix = MakeTestWorldToClip(Vector3f::zero, Vector3f(0, 0, 1), 60.0f, 0.3f, 100.0f);
        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(p.worldToClipMatrix, planes);
        SetCullingPlanes(p, planes, kPlaneFrustumNum);
    }

    SceneTestObjects objects;
    std::vector<SceneNode> intermediateNodes;
    std::vector<AABB> intermediateBoxes;
};

TEST_F(WholeCullTest, VisibleNodesCarryFreshTransformInfoAndScriptsHearOnWillRenderObject)
{
    JobSystemScope jobs(2);
    SceneTestRenderer& ahead = objects.MakeRenderer(Vector3f(0, 0, 10), true, true);
    SceneTestRenderer& behind = objects.MakeRenderer(Vector3f(0, 0, -10));
    SceneTestRenderer& farAhead = objects.MakeRenderer(Vector3f(1, 0, 50), true, true);
    SceneTestRenderer& removedByScript = objects.MakeRenderer(Vector3f(-1, 0, 20));
    Orvik::Scene& scene = Orvik::GetScene();
    // The callback flag is set on these two nodes only, and both are expected to be called once.
    scene.GetRendererNode(ahead.GetSceneHandle()).needsCullCallback = true;
    scene.GetRendererNode(farAhead.GetSceneHandle()).needsCullCallback = true;
    // farAhead moved before the cull; its info is refreshed when the results are built.
    farAhead.SetPosition(Vector3f(2, 0, 50));
    // The removed renderer stands at z = 20 inside the frustum, so only this removal during the
    // cull can keep it out of the results.
    ahead.onWillRenderObject = [&](SceneTestRenderer&) { removedByScript.RemoveFromScene(); };

    CullResults results;
    PrepareCull(results);
    scene.BeginCameraRender();
    CullScene(results.sceneCullParameters, results);

    // Nodes in list order, each in index order; the removed one is dropped.
    std::vector<const BaseRenderer*> renderers;
    for (const VisibleNode& node : results.nodes)
        renderers.push_back(node.renderer);
    EXPECT_EQ(renderers, (std::vector<const BaseRenderer*>{&ahead, &farAhead}));
    ASSERT_EQ(results.nodes.size(), 2u);
    // x = 2 is the position set after creation; the value 1 from MakeRenderer would mean that
    // stale transform data was used.
    EXPECT_EQ(results.nodes[1].transformInfo.worldMatrix.GetPosition(), Vector3f(2, 0, 50));
    EXPECT_EQ(results.nodes[1].transformInfo.worldAABB, AABB(Vector3f(2, 0, 50), Vector3f(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(ahead.willRenderObject, 1);
    EXPECT_EQ(farAhead.willRenderObject, 1);
    EXPECT_EQ(behind.willRenderObject, 0);
    // The scene heard of the cull.
    EXPECT_EQ(ahead.becameVisible, 1);
    EXPECT_EQ(behind.becameVisible, 0);
    // Removal during a camera render is deferred: the node still counts until EndCameraRender, and
    // then the number falls from 4 to 3.
    EXPECT_EQ(scene.GetRendererNodeCount(), 4);
    scene.EndCameraRender();
    EXPECT_EQ(scene.GetRendererNodeCount(), 3);
    EXPECT_FALSE(removedByScript.IsInScene());
}

TEST_F(WholeCullTest, OnlyTheCamerasIntermediateRenderersWithTheirLODFade)
{
    SceneTestRenderer& renderer = objects.MakeRenderer(Vector3f(0, 0, 30), false);
    SceneNode node;
    node.renderer = &renderer;
    node.lodIndexMask = 1;
    node.lodGroupIndex = 1;
    // The node and its box are added before PrepareCull, which takes the pointers and the count.
    intermediateNodes.push_back(node);
    intermediateBoxes.push_back(AABB(Vector3f(0, 0, 30), Vector3f(1, 1, 1)));
    CullResults results;
    PrepareCull(results);
    uint8_t* masks;
    float* fades;
    results.PrepareLODDataSet(0, 2, masks, fades);
    // Bit 0 matches the node's mask 1, so group 1 shows this node and its fade is the one that
    // gets reported.
    masks[1] = 1;
    fades[1] = 0.25f;
    CullIntermediateRenderersOnly(results.sceneCullParameters, results);
    ASSERT_EQ(results.nodes.size(), 1u);
    EXPECT_EQ(results.nodes[0].renderer, &renderer);
    // A percentage fade of one LOD is negative.
    EXPECT_FLOAT_EQ(results.nodes[0].lodFade, -0.25f);
    // The extent 0.5 comes from the renderer's own transform info, not from the box of extent 1
    // that the cull tested.
    EXPECT_EQ(results.nodes[0].transformInfo.worldAABB, AABB(Vector3f(0, 0, 30), Vector3f(0.5f, 0.5f, 0.5f)));
}
} // namespace

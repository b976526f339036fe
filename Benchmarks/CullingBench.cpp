// Scene culling on the job queue against one loop on one thread, and the render
// scene's removals and additions against a std::vector swap-and-pop of the
// same node records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
class BenchRenderer : public Renderer
{
public:
    BenchRenderer() : Renderer(kMemBaseObject, kCreateRegistered) {}
    void UpdateTransformInfo() override
    {
        TransformInfo& info = GetWritableTransformInfo();
        info.worldMatrix.SetTranslate(position);
        info.localAABB = AABB(Vector3f::zero, Vector3f(0.5f, 0.5f, 0.5f));
        info.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
    }
    Vector3f position;
};
BenchRenderer* s_CullOwner = nullptr;

void EnsureCullingJobSystem()
{
    static bool created = []
    {
        if (!HasJobSystem())
        {
            CreateJobSystem();
            std::atexit(DestroyJobSystem);
        }
        return true;
    }();
    (void)created;
}

// A million nodes in the dynamic list, a camera seeing about a third of them,
// spherical layer distances on some layers.
struct CullScene1M
{
    static CullScene1M& Get()
    {
        static CullScene1M scene;
        return scene;
    }

    CullScene1M() : nodes(kCount), boxes(kCount)
    {
        s_CullOwner = new BenchRenderer();
        std::mt19937 random(1);
        std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
        for (size_t i = 0; i < kCount; ++i)
        {
            nodes[i].renderer = random() % 50 == 0 ? nullptr : s_CullOwner;
            nodes[i].layer = static_cast<uint32_t>(random() % 32);
            boxes[i] = AABB(Vector3f(coordinate(random), coordinate(random), coordinate(random)), Vector3f(1, 1, 1));
        }
        parameters.renderCullData[kDynamicRenderers] = RendererCullData{boxes.data(), nodes.data(), kCount};
        parameters.cullingMask = 0xFFFFFFFEu;
        parameters.layerCull = kLayerCullSpherical;
        for (int layer = 0; layer < 32; ++layer)
            parameters.layerFarCullDistances[layer] = layer % 4 == 0 ? 300.0f : 0.0f;
        Matrix4x4f projection;
        projection.SetPerspective(90.0f, 1.0f, 0.3f, 600.0f);
        Matrix4x4f view;
        view.SetIdentity();
        parameters.worldToClipMatrix = projection * view;
        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(parameters.worldToClipMatrix, planes);
        SetCullingPlanes(parameters, planes, kPlaneFrustumNum);
    }

    static const size_t kCount = 1000000;
    std::vector<SceneNode> nodes;
    std::vector<AABB> boxes;
    SceneCullingParameters parameters;
};

void CullScene1MEngine(benchmark::State& state)
{
    EnsureCullingJobSystem();
    CullScene1M& scene = CullScene1M::Get();
    int visible = 0;
    for (auto _ : state)
    {
        CullingOutput output;
        CreateCullingOutput(scene.parameters.renderCullData, output);
        JobFence occlusion, culling;
        CullScene(occlusion, culling, scene.parameters, output);
        CompleteFenceInternal(culling);
        visible = output.visible[kDynamicRenderers].size;
        DestroyCullingOutput(output);
    }
    state.counters["visible"] = visible;
    state.counters["workers"] = GetJobQueueThreadCount();
}

// One loop over every node with the plain tests.
void CullScene1MNaive(benchmark::State& state)
{
    CullScene1M& scene = CullScene1M::Get();
    const SceneCullingParameters& p = scene.parameters;
    std::vector<int> visible(CullScene1M::kCount);
    int count = 0;
    for (auto _ : state)
    {
        count = 0;
        for (size_t i = 0; i < CullScene1M::kCount; ++i)
        {
            const SceneNode& node = scene.nodes[i];
            const AABB& box = scene.boxes[i];
            if ((p.cullingMask & (1u << node.layer)) == 0 || node.renderer == nullptr || node.disable)
                continue;
            const float d = p.layerFarCullDistances[node.layer];
            if (d != 0.0f && SqrMagnitude(box.m_Center - p.position) > d * d)
                continue;
            if (!IntersectAABBPlaneBounds(box, p.cullingPlanes, p.cullingPlaneCount))
                continue;
            visible[count++] = static_cast<int>(i);
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = count;
}

// The CPU time of the engine's cull is that of every thread of the process:
// the work the jobs add over the one loop shows beside the wall time.
BENCHMARK(CullScene1MEngine)->Name("camera/cull_scene_1m/engine")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(CullScene1MNaive)->Name("camera/cull_scene_1m/naive")->Unit(benchmark::kMillisecond)->UseRealTime();

const int kChurnCount = 100000;

// 100,000 renderers, made once; every renderer is removed, in handle order,
// then all are added again.
std::vector<BenchRenderer*>& ChurnRenderers()
{
    static std::vector<BenchRenderer*> renderers = []
    {
        std::vector<BenchRenderer*> made;
        for (int i = 0; i < kChurnCount; ++i)
        {
            made.push_back(new BenchRenderer());
            made.back()->position = Vector3f(static_cast<float>(i), 0, 0);
        }
        return made;
    }();
    return renderers;
}

void SceneChurn100kEngine(benchmark::State& state)
{
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    if (Orvik::GetScenePtr() == nullptr)
        Orvik::Scene::InitializeClass();
    std::vector<BenchRenderer*>& renderers = ChurnRenderers();
    Orvik::Scene& scene = Orvik::GetScene();
    for (BenchRenderer* renderer : renderers)
        renderer->AddToScene();
    // The registry's removal and addition with the renderer's handle kept, as
    // the peer keeps it.
    for (auto _ : state)
    {
        for (BenchRenderer* renderer : renderers)
        {
            scene.RemoveRenderer(renderer->GetSceneHandle());
            renderer->NotifySceneHandleChange(-1);
        }
        for (BenchRenderer* renderer : renderers)
            renderer->NotifySceneHandleChange(scene.AddRenderer(renderer));
    }
    for (BenchRenderer* renderer : renderers)
        renderer->RemoveFromScene();
}

// The same node records (node, box, visibility) in one std::vector: a renderer
// is removed by moving the last record into its place (the moved renderer told
// its new index) and added at the end with its box and layer.
void SceneChurn100kStd(benchmark::State& state)
{
    struct Record
    {
        SceneNode node;
        AABB box;
        uint8_t visibility;
    };
    std::vector<BenchRenderer*>& renderers = ChurnRenderers();
    std::vector<Record> records;
    auto add = [&records](BenchRenderer* renderer)
    {
        Record record{SceneNode(), AABB(), 0};
        record.node.renderer = renderer;
        record.node.layer = static_cast<uint32_t>(renderer->GetLayer());
        renderer->GetWorldAABB(record.box);
        renderer->NotifySceneHandleChange(static_cast<int>(records.size()));
        records.push_back(record);
    };
    for (BenchRenderer* renderer : renderers)
        add(renderer);
    for (auto _ : state)
    {
        for (BenchRenderer* renderer : renderers)
        {
            const int handle = renderer->GetSceneHandle();
            const size_t last = records.size() - 1;
            if (static_cast<size_t>(handle) != last)
            {
                records[handle] = records[last];
                static_cast<BenchRenderer*>(records[handle].node.renderer)->NotifySceneHandleChange(handle);
            }
            records.pop_back();
            renderer->NotifySceneHandleChange(-1);
        }
        for (BenchRenderer* renderer : renderers)
            add(renderer);
        benchmark::DoNotOptimize(records.data());
    }
    for (BenchRenderer* renderer : renderers)
        renderer->NotifySceneHandleChange(-1);
}

BENCHMARK(SceneChurn100kEngine)->Name("camera/scene_churn_100k/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(SceneChurn100kStd)->Name("camera/scene_churn_100k/std")->Unit(benchmark::kMillisecond);
} // namespace

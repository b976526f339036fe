// Shadow-caster culling of 1,000,000 nodes for one directional light: the
// engine's jobs on the job queue against one plain loop on one thread over
// the same nodes with the same caster volume and caster rules.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Camera/Culling/CullingLoops.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4Kernels.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const float kCasterNear = 0.3f;
const float kCasterFar = 400.0f;
const float kCasterShadowDistance = 150.0f;
const int kCasterNodes = 1000000;

void EnsureShadowJobSystem()
{
    static bool created = []
    {
        if (!HasJobSystem())
        {
            const int cores = static_cast<int>(std::thread::hardware_concurrency());
            CreateJobSystem(std::clamp(cores - 1, 1, 7));
            std::atexit(DestroyJobSystem);
        }
        return true;
    }();
    (void)created;
}

class BenchCasterRenderer : public BaseRenderer
{
public:
    BenchCasterRenderer() : BaseRenderer(kRendererIntermediate) {}
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

struct CasterData
{
    static CasterData& Get()
    {
        static CasterData data;
        return data;
    }
    CasterData()
    {
        StartEngineCoreForBenchmarks();
        EnsureShadowJobSystem();
        Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        Object::AllocateAndAssignInstanceID(go);
        go->Reset();
        Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        Object::AllocateAndAssignInstanceID(transform);
        transform->Reset();
        go->AddComponentInternal(transform);
        transform->SetLocalRotation(AxisAngleToQuaternion(Normalize(Vector3f(1.0f, 0.2f, 0.0f)), 1.0f));
        light = static_cast<Light*>(Object::Produce(CLASS_Light, 0, kMemBaseObject, kCreateRegistered));
        Object::AllocateAndAssignInstanceID(light);
        light->Reset();
        go->AddComponentInternal(light);
        light->SetEnabled(true);
        go->Activate();
        light->SetType(kLightDirectional);
        light->SetShadows(1);

        Matrix4x4f projection;
        projection.SetPerspective(70.0f, 1.0f, kCasterNear, kCasterFar);
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Matrix4x4f worldToClip = projection * flip;
        shadow.cameraWorldToClip = shadow.cullWorldToClip = worldToClip;
        InvertMatrix4x4_Full(worldToClip.GetPtr(), shadow.clipToWorld.GetPtr());
        ExtractProjectionPlanes(worldToClip, shadow.cameraCullPlanes);
        for (int i = 0; i < 6; ++i)
            shadow.shadowCullPlanes[i] = shadow.cameraCullPlanes[i];
        shadow.shadowCullPlanes[kPlaneFrustumFar] = Plane(Vector3f(0, 0, -1), kCasterShadowDistance);
        shadow.viewDir = Vector3f(0, 0, 1);
        shadow.projectionNear = kCasterNear;
        shadow.projectionFar = kCasterFar;
        shadow.shadowDistance = kCasterShadowDistance;
        shadow.farPlaneScale = kCasterShadowDistance / kCasterFar;

        std::mt19937 random(60);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto in = [&](float a, float b) { return a + (b - a) * unit(random); };
        nodes.resize(kCasterNodes);
        boxes.resize(kCasterNodes);
        for (int i = 0; i < kCasterNodes; ++i)
        {
            nodes[i].renderer = &owner;
            boxes[i] = AABB(Vector3f(in(-300, 300), in(-50, 150), in(-100, 400)), Vector3f(in(0.2f, 2.0f), in(0.2f, 2.0f), in(0.2f, 2.0f)));
        }
        cullData[kDynamicRenderers].nodes = nodes.data();
        cullData[kDynamicRenderers].bounds = boxes.data();
        cullData[kDynamicRenderers].rendererCount = nodes.size();
        // The caster volume both sides cull against.
        const Vector3f lightDirection = transform->TransformDirection(Vector3f(0, 0, 1));
        CalculateShadowCasterCull(false, shadow.shadowCullPlanes, shadow.clipToWorld, Vector3f::zero, 1.0f, shadow.farPlaneScale,
                                  kLightDirectional, lightDirection, volume, nullptr);
    }
    Light* light = nullptr;
    BenchCasterRenderer owner;
    ShadowCullData shadow;
    ShadowCasterCull volume;
    std::vector<SceneNode> nodes;
    std::vector<AABB> boxes;
    RendererCullData cullData[kVisibleListCount];
};

void BM_ShadowCastersEngine(benchmark::State& state)
{
    CasterData& data = CasterData::Get();
    CullResults results;
    results.Init(nullptr, data.cullData);
    results.sceneCullParameters.renderPath = 1;
    ShadowCullData* cull = ORVIK_NEW(ShadowCullData, kMemTempAlloc)(data.shadow);
    cull->sceneCullParameters = &results.sceneCullParameters;
    results.shadowCullData = cull;
    ActiveLight active;
    active.light = data.light;
    active.lightType = kLightDirectional;
    results.activeLights.lights.push_back(active);
    results.shadowedLights.push_back(ShadowedLight());
    results.shadowedLights[0].activeLightIndex = 0;
    size_t kept = 0;
    for (auto _ : state)
    {
        // Each frame's caster lists are new.
        DestroyCullingOutput(results.shadowedLights[0].casterOutput);
        CullDirectionalShadowCasters(1, results.sceneCullParameters, results);
        SyncFenceCullResults(results);
        kept = static_cast<size_t>(results.shadowedLights[0].casterOutput.visible[kDynamicRenderers].size);
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = static_cast<double>(kept);
}

void BM_ShadowCastersNaive(benchmark::State& state)
{
    CasterData& data = CasterData::Get();
    std::vector<int> out(data.nodes.size());
    DirectionalCullContext context;
    context.shadowCullData = &data.shadow;
    context.casterLayerMask = 0xFFFFFFFFu;
    size_t kept = 0;
    for (auto _ : state)
    {
        size_t count = 0;
        for (size_t i = 0; i < data.nodes.size(); ++i)
        {
            const SceneNode& node = data.nodes[i];
            const AABB& box = data.boxes[i];
            if (!IntersectAABBPlaneBounds(box, data.volume.planes, data.volume.count))
                continue;
            if (node.renderer == nullptr || node.disable || node.layer >= 32)
                continue;
            if (CullCastersCommon(context, node, box))
                out[count++] = static_cast<int>(i);
        }
        kept = count;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["kept"] = static_cast<double>(kept);
}
} // namespace

BENCHMARK(BM_ShadowCastersEngine)->Name("camera/shadow_casters_1m/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadowCastersNaive)->Name("camera/shadow_casters_1m/naive")->Unit(benchmark::kMillisecond)->UseRealTime();

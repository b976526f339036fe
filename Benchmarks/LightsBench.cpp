// Light culling on the job queue against plain loops on one thread over the
// same lights and views: the per-object light lists of 20,000 visible nodes
// with 64 active lights, and the culling of 4,096 local lights.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The near and far distances go into the projection and the shadow data, and the plain loop
// repeats the near test with the same value, so they must stay shared.
const float kBenchNear = 0.3f;
const float kBenchFar = 400.0f;

// One worker per core beyond the main thread, at most 7.
void EnsureLightJobSystem()
{
    // The initializer of a local static runs once, however many data sets ask for it. A job system
    // that already exists is kept as it is.
    static bool created = []
    {
        if (!HasJobSystem())
        {
            // hardware_concurrency may return 0 when the count is unknown; the clamp then turns -1
            // into 1 worker. Four cores give 3 workers and sixteen give 7.
            const int cores = static_cast<int>(std::thread::hardware_concurrency());
            CreateJobSystem(std::clamp(cores - 1, 1, 7));
            // Registered only when the job system was created here, so one made elsewhere is left
            // to its owner.
            std::atexit(DestroyJobSystem);
        }
        return true;
    }();
    (void)created;
}

// Gives the visible nodes a renderer to point at. It draws nothing, has no materials and sits on
// layer 0, which the culling masks are tested against.
class BenchLitRenderer : public BaseRenderer
{
public:
    BenchLitRenderer() : BaseRenderer(kRendererIntermediate) {}
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    void UpdateTransformInfo() override {}
};

// Builds a game object, transform and light, each with an instance ID from the start. The
// transform is placed before the light joins and the object becomes active. Range, spot angle and
// render mode are left to the caller.
Light* MakeBenchLight(int type, const Vector3f& position, const Quaternionf& rotation)
{
    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    Object::AllocateAndAssignInstanceID(go);
    go->Reset();
    Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    Object::AllocateAndAssignInstanceID(transform);
    transform->Reset();
    go->AddComponentInternal(transform);
    transform->SetPosition(position);
    transform->SetLocalRotation(rotation);
    Light* light = static_cast<Light*>(Object::Produce(CLASS_Light, 0, kMemBaseObject, kCreateRegistered));
    Object::AllocateAndAssignInstanceID(light);
    light->Reset();
    go->AddComponentInternal(light);
    light->SetEnabled(true);
    go->Activate();
    light->SetType(type);
    return light;
}

// A camera at the origin looking along +z, and its cull parameters.
struct BenchView
{
    BenchView()
    {
        Matrix4x4f projection;
        projection.SetPerspective(70.0f, 1.0f, kBenchNear, kBenchFar);
        Matrix4x4f flip;
        // The projection looks along -z while this view looks along +z, so z is negated first: a
        // point at z = 10 reaches the projection as -10. The flip stands on the right of the
        // product because it must act on the point before the projection does.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        worldToClip = projection * flip;
        ExtractProjectionPlanes(worldToClip, planes);
        SetCullingPlanes(parameters, planes, 6);
        parameters.worldToClipMatrix = worldToClip;
        parameters.renderPath = 1;
        shadow.viewDir = Vector3f(0, 0, 1);
        shadow.cameraWorldToClip = worldToClip;
        shadow.projectionNear = kBenchNear;
        shadow.projectionFar = kBenchFar;
        // The shadow culling gets the camera's own six planes, so both tests work on the same
        // volume.
        for (int i = 0; i < 6; ++i)
            shadow.cameraCullPlanes[i] = shadow.shadowCullPlanes[i] = planes[i];
    }
    // Each call gives the results their own copy of the shadow data, made before CullLights runs,
    // and the view's copy stays unchanged for the next call.
    void Cull(CullResults& results)
    {
        results.shadowCullData = ORVIK_NEW(ShadowCullData, kMemTempAlloc)(shadow);
        CullLights(parameters, results);
    }
    Matrix4x4f worldToClip;
    Plane planes[6];
    SceneCullingParameters parameters;
    ShadowCullData shadow;
};

// The lights of one data set stay in the light manager while its benchmarks run.
void UseLights(const std::vector<Light*>& lights)
{
    LightManager& manager = GetLightManager();
    // Emptied first because the two data sets share one manager. Each benchmark calls this before
    // its loop, since another may have left its own lights there.
    manager.GetAllLights().clear();
    for (Light* light : lights)
        manager.AddLight(light);
}

// Built on first use and shared by the engine and the plain version. The view is culled once in
// the constructor, so the timed loops cover only the step from active lights to the lists per
// node.
struct PerObjectData
{
    static PerObjectData& Get()
    {
        static PerObjectData data;
        return data;
    }
    PerObjectData() : nodes(kMemTempJobAlloc)
    {
        StartEngineCoreForBenchmarks();
        EnsureLightJobSystem();
        std::mt19937 random(20);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // Maps a random number from 0 to 1 onto the range a to b: 0.25 between -40 and 40 gives
        // -20.
        auto in = [&](float a, float b) { return a + (b - a) * unit(random); };
        for (int i = 0; i < 64; ++i)
        {
            // The first four lights are directional. Of the other 60, the odd ones are spots and
            // the even ones points, 30 of each.
            const int type = i < 4 ? kLightDirectional : (i % 2 ? kLightSpot : kLightPoint);
            // The second argument is the fallback for a vector too short to normalize, so the
            // rotation always has a valid axis.
            const Vector3f axis = NormalizeSafe(Vector3f(in(-1, 1), in(-1, 1), in(-1, 1)), Vector3f(0, 1, 0));
            Light* light = MakeBenchLight(type, Vector3f(in(-40, 40), in(-40, 40), in(20, 160)), AxisAngleToQuaternion(axis, in(0, 6.28f)));
            light->SetRange(in(15.0f, 40.0f));
            light->SetSpotAngle(in(30.0f, 90.0f));
            light->SetRenderMode(i % 3);
            lights.push_back(light);
        }
        UseLights(lights);
        // Must follow UseLights, because the culling reads the lights from the manager. The active
        // lights found here serve every later iteration.
        view.Cull(results);
        for (int i = 0; i < 20000; ++i)
        {
            VisibleNode node;
            // All nodes share one renderer. Its address stays valid because the data set is a
            // static object.
            node.renderer = &owner;
            const Vector3f position(in(-50, 50), in(-50, 50), in(10, 170));
            // The matrix only translates, so the world box is the local box moved to the position,
            // and the transform type without scale agrees with it.
            node.transformInfo.worldMatrix.SetTranslate(position);
            node.transformInfo.localAABB = AABB(Vector3f::zero, Vector3f(1, 1, 1));
            node.transformInfo.worldAABB = AABB(position, Vector3f(1, 1, 1));
            node.transformInfo.transformType = kTransformNoScale;
            nodes.push_back(node);
        }
    }
    std::vector<Light*> lights;
    BenchLitRenderer owner;
    BenchView view;
    CullResults results;
    dynamic_array<VisibleNode> nodes;
};

void BM_PerObjectLightsEngine(benchmark::State& state)
{
    PerObjectData& data = PerObjectData::Get();
    UseLights(data.lights);
    dynamic_array<CulledLight> lights(kMemTempJobAlloc);
    dynamic_array<uint32_t> offsets(kMemTempJobAlloc);
    for (auto _ : state)
    {
        JobFence fence;
        CullAllPerObjectLights(fence, 1, data.nodes, data.results.activeLights, lights, offsets);
        // The jobs write lights and offsets, so neither may be read before the fence is complete.
        // The wait belongs to the measured time.
        CompleteFenceInternal(fence);
        benchmark::DoNotOptimize(lights.data());
    }
    // Read after the loop, so the counters describe the last iteration without adding to its time.
    state.counters["active_lights"] = static_cast<double>(data.results.activeLights.lights.size());
    state.counters["culled_lights"] = static_cast<double>(lights.size());
    state.counters["workers"] = GetJobQueueThreadCount();
}

// The oracle loop: the same selection node by node on one thread.
void BM_PerObjectLightsNaive(benchmark::State& state)
{
    PerObjectData& data = PerObjectData::Get();
    UseLights(data.lights);
    dynamic_array<CulledLight> lights(kMemTempAlloc), one(kMemTempAlloc);
    dynamic_array<uint32_t> offsets(kMemTempAlloc);
    for (auto _ : state)
    {
        lights.clear();
        offsets.clear();
        for (VisibleNode& node : data.nodes)
        {
            // Stores where the node's lights begin, with one closing entry after the loop. Node i
            // then owns the range from offsets[i] up to offsets[i + 1]: nodes with 2, 0 and 3
            // lights give 0, 2, 2, 5.
            offsets.push_back(static_cast<uint32_t>(lights.size()));
            CullPerObjectLightsForNode(node, data.results.activeLights, 1, false, one, node.hasOffscreenLights);
            lights.insert(lights.end(), one.begin(), one.end());
        }
        offsets.push_back(static_cast<uint32_t>(lights.size()));
        benchmark::DoNotOptimize(lights.data());
    }
}

// Holds only lights and a view. The culling itself is what its benchmarks measure, so no results
// are kept here.
struct LocalLightData
{
    static LocalLightData& Get()
    {
        static LocalLightData data;
        return data;
    }
    LocalLightData()
    {
        StartEngineCoreForBenchmarks();
        EnsureLightJobSystem();
        std::mt19937 random(4096);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto in = [&](float a, float b) { return a + (b - a) * unit(random); };
        for (int i = 0; i < 4096; ++i)
        {
            const Vector3f axis = NormalizeSafe(Vector3f(in(-1, 1), in(-1, 1), in(-1, 1)), Vector3f(0, 1, 0));
            // The box is larger than the view on purpose of the test: z runs from -50 to 450 while
            // the view ends at 400, so some lights fall behind the camera, beyond the far plane or
            // off to the sides, and the rejecting paths run too.
            Light* light = MakeBenchLight(i % 2 ? kLightSpot : kLightPoint, Vector3f(in(-300, 300), in(-300, 300), in(-50, 450)),
                                          AxisAngleToQuaternion(axis, in(0, 6.28f)));
            light->SetRange(in(2.0f, 30.0f));
            light->SetSpotAngle(in(20.0f, 100.0f));
            lights.push_back(light);
        }
    }
    std::vector<Light*> lights;
    BenchView view;
};

void BM_CullLocalLightsEngine(benchmark::State& state)
{
    LocalLightData& data = LocalLightData::Get();
    UseLights(data.lights);
    size_t kept = 0;
    for (auto _ : state)
    {
        // New results in each iteration, so building and releasing them is timed as well. The
        // count is copied out because they are gone when the iteration ends.
        CullResults results;
        data.view.Cull(results);
        kept = results.activeLights.lights.size();
        benchmark::DoNotOptimize(results.activeLights.lights.data());
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["workers"] = GetJobQueueThreadCount();
}

// The oracle loop on one thread: the same lights filtered, tested against
// the view, their rectangles, volumes and depth flags found, in the same groups.
void BM_CullLocalLightsNaive(benchmark::State& state)
{
    LocalLightData& data = LocalLightData::Get();
    UseLights(data.lights);
    const BenchView& view = data.view;
    std::vector<ActiveLight> groups[4];
    Plane eye;
    // A plane through the eye facing along the view, so the distance of a point to it is the
    // point's depth.
    eye.SetNormalAndPosition(view.shadow.viewDir, view.shadow.eyePos);
    for (auto _ : state)
    {
        // clear keeps the capacity, so after the first iteration the groups seldom need to
        // allocate.
        for (std::vector<ActiveLight>& group : groups)
            group.clear();
        for (LightManager::Lights::Node& node : GetLightManager().GetAllLights())
        {
            const Light& light = *node.GetData();
            if (light.GetIntensity() < 0.001f || !light.IsValidToRender())
                continue;
            const bool spot = light.GetType() == kLightSpot;
            // For a spot the range is scaled by its bounds factor, and this radius drives the
            // visibility test, while the bounding sphere stored below keeps the plain range.
            const float r = light.GetRange() * (spot ? light.GetSpotBoundsFactor() : 1.0f);
            const Vector3f& p = light.GetWorldPosition();
            const float d = PointDistanceToFrustum(Vector4f(p.x, p.y, p.z, r), view.planes, 6);
            // Lights up to one radius outside the view are kept as offscreen and fade out. With r
            // = 10, d = 5 is on screen with fade 1, d = 15 is offscreen with fade 0.5, and d = 20
            // is dropped. Written as a negation, the test also drops a distance that is not a
            // number.
            if (!(2.0f * r > d))
                continue;
            ActiveLight a;
            a.light = &light;
            a.lightType = light.GetType();
            a.hasCookie = light.GetCookie() != nullptr;
            a.boundingSphere = Sphere(p, light.GetRange());
            a.isOffscreen = !(r > d);
            a.fade = a.isOffscreen ? 1.0f - (d - r) / r : 1.0f;
            Matrix4x4f lightMatrix;
            InvertMatrix4x4_General3D(light.GetWorldToLocalMatrix().GetPtr(), lightMatrix.GetPtr());
            // Only lights on screen need a rectangle, and one without a rectangle is dropped.
            // Offscreen lights skip the call through the short circuit and keep the default
            // rectangle.
            if (!a.isOffscreen && !CalculateLightScreenBounds(view.shadow, light, lightMatrix, a.screenRect))
                continue;
            const float z = eye.GetDistanceToPoint(p);
            if (spot)
            {
                SpotLightBounds bounds;
                CalculateSpotLightBounds(light.GetRange(), light.GetCotanHalfSpotAngle(), lightMatrix, bounds);
                MinMaxAABB box;
                for (const Vector3f& corner : bounds.points)
                    box.Encapsulate(corner);
                a.boundingBox = AABB(box);
                // The box's minimum corner is its nearest point only because the view looks along
                // +z. Another view direction would need a different corner.
                a.intersectsNear = kBenchNear * 1.001f >= eye.GetDistanceToPoint(box.GetMin());
            }
            else
            {
                a.boundingBox = AABB(p, Vector3f(r, r, r));
                // Uses 1.27 radii and not the exact sphere, so the flag is set a little early:
                // with r = 10, z = 12 gives -0.7 and counts as crossing the near plane, while z =
                // 14 gives 1.3 and does not.
                a.intersectsNear = kBenchNear * 1.001f >= z - 1.27f * r;
            }
            // The index puts lights on screen first and spots before points: 0 is a visible spot,
            // 1 a visible point, 2 an offscreen spot and 3 an offscreen point.
            groups[(a.isOffscreen ? 2 : 0) + (spot ? 0 : 1)].push_back(a);
        }
        benchmark::DoNotOptimize(groups[0].data());
    }
}
} // namespace

// Wall time is used because the work runs on worker threads, which the CPU time of the main thread
// would miss. The plain loops use it too, so the pairs compare directly.
BENCHMARK(BM_PerObjectLightsEngine)->Name("camera/per_object_lights_20k/engine")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerObjectLightsNaive)->Name("camera/per_object_lights_20k/naive")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CullLocalLightsEngine)->Name("camera/cull_local_lights_4k/engine")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CullLocalLightsNaive)->Name("camera/cull_local_lights_4k/naive")->UseRealTime()->Unit(benchmark::kMicrosecond);

// Shadows.
//
// - camera/shadow_casters_1m: shadow-caster culling of 1,000,000 nodes for one
//   directional light: the engine's jobs on the job queue against one plain
//   loop on one thread over the same nodes with the same caster volume and
//   caster rules.
// - camera/shadow_map_4_cascades: RenderShadowMaps of 1,000 mesh casters (eight
//   materials of one caster shader) for a directional light with four
//   cascades into a 1024 map on the OpenGL device, then glFinish (engine),
//   against the same casters drawn into the same map once per cascade tile
//   with their caster pass, in scene order, each set up and drawn on its own
//   (peer "naive").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingLoops.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4Kernels.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Compares the engine's shadow work with plain loops, in two independent halves. The culling half
// scatters boxes around a camera at the origin and lets the job-based culler and a single loop
// pick the casters. The map half builds a real scene on the OpenGL device and draws its casters
// into a cascaded map. Each half keeps its scene in a static made on first use and shared by both
// of its benchmarks, so the two sides work on the same input. The counters kept and map let a
// reader confirm that the sides did matching work.
const float kCasterNear = 0.3f;
const float kCasterFar = 400.0f;
const float kCasterShadowDistance = 150.0f;
const int kCasterNodes = 1000000;

// The static's initialiser runs once per process. A job system that already exists is left alone,
// and its shutdown with it; one made here is destroyed at exit.
void EnsureShadowJobSystem()
{
    static bool created = []
    {
        if (!HasJobSystem())
        {
            // Leaves a core for the calling thread and stays within 1 to 7 workers: 4 cores give 3
            // and 16 give 7. hardware_concurrency may return 0 when the count is unknown, and the
            // clamp turns the resulting -1 into 1.
            const int cores = static_cast<int>(std::thread::hardware_concurrency());
            CreateJobSystem(std::clamp(cores - 1, 1, 7));
            std::atexit(DestroyJobSystem);
        }
        return true;
    }();
    (void)created;
}

// The least a scene node needs as its renderer. One instance stands behind all the nodes, so the
// test measures culling of the node and box arrays and not the cost of a million renderer objects.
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
        // The engine core has to be up before the first Object::Produce, and the job system before
        // the first cull.
        StartEngineCoreForBenchmarks();
        EnsureShadowJobSystem();
        Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        Object::AllocateAndAssignInstanceID(go);
        go->Reset();
        Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        Object::AllocateAndAssignInstanceID(transform);
        transform->Reset();
        go->AddComponentInternal(transform);
        // The axis is normalised first, since an axis of another length would not give a unit
        // quaternion. The angle is one radian, which tilts the light away from the view direction.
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
        // The projection looks down negative z, while this camera looks along positive z from the
        // origin. The flip joins the two: a point at (0, 0, 10) becomes (0, 0, -10) in view space,
        // in front of the camera.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Matrix4x4f worldToClip = projection * flip;
        shadow.cameraWorldToClip = shadow.cullWorldToClip = worldToClip;
        InvertMatrix4x4_Full(worldToClip.GetPtr(), shadow.clipToWorld.GetPtr());
        ExtractProjectionPlanes(worldToClip, shadow.cameraCullPlanes);
        for (int i = 0; i < 6; ++i)
            shadow.shadowCullPlanes[i] = shadow.cameraCullPlanes[i];
        // Replaces the copied far plane so that shadows end at 150 while the camera still sees to
        // 400. With the normal pointing back, z = 100 gives 50 and is inside, and z = 200 gives
        // -50 and is outside.
        shadow.shadowCullPlanes[kPlaneFrustumFar] = Plane(Vector3f(0, 0, -1), kCasterShadowDistance);
        shadow.viewDir = Vector3f(0, 0, 1);
        shadow.projectionNear = kCasterNear;
        shadow.projectionFar = kCasterFar;
        shadow.shadowDistance = kCasterShadowDistance;
        // 150 / 400 = 0.375, the share of the camera's depth that receives shadows. It must agree
        // with the far plane set above.
        shadow.farPlaneScale = kCasterShadowDistance / kCasterFar;

        // A fixed seed gives the same boxes in each run of a build. The three draws inside one
        // Vector3f may happen in any order the compiler picks, so another compiler can give
        // another scene.
        std::mt19937 random(60);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto in = [&](float a, float b) { return a + (b - a) * unit(random); };
        nodes.resize(kCasterNodes);
        boxes.resize(kCasterNodes);
        for (int i = 0; i < kCasterNodes; ++i)
        {
            nodes[i].renderer = &owner;
            // The z range starts at -100, behind the camera, and goes well past the shadow
            // distance. Both matter, since a caster outside the view can still throw a shadow into
            // it.
            boxes[i] = AABB(Vector3f(in(-300, 300), in(-50, 150), in(-100, 400)), Vector3f(in(0.2f, 2.0f), in(0.2f, 2.0f), in(0.2f, 2.0f)));
        }
        // These are plain pointers into the vectors, so nodes and boxes must not be resized from
        // here on.
        cullData[kDynamicRenderers].nodes = nodes.data();
        cullData[kDynamicRenderers].bounds = boxes.data();
        cullData[kDynamicRenderers].rendererCount = nodes.size();
        // The caster volume both sides cull against.
        const Vector3f lightDirection = transform->TransformDirection(Vector3f(0, 0, 1));
        // The naive loop reads this volume directly, while the engine's side is given the shadow
        // data and the light. The planes, scale and direction used here must therefore match
        // those, or the two would keep different casters.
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
    // A copy, because the next line points it at this run's own culling parameters. The shared
    // data.shadow stays as it was for the other benchmark.
    ShadowCullData* cull = ORVIK_NEW(ShadowCullData, kMemTempAlloc)(data.shadow);
    cull->sceneCullParameters = &results.sceneCullParameters;
    results.shadowCullData = cull;
    ActiveLight active;
    active.light = data.light;
    active.lightType = kLightDirectional;
    results.activeLights.lights.push_back(active);
    results.shadowedLights.push_back(ShadowedLight());
    // Ties the shadowed light to its entry in activeLights by index: entry 0 is the directional
    // light pushed just above.
    results.shadowedLights[0].activeLightIndex = 0;
    size_t kept = 0;
    for (auto _ : state)
    {
        // Each frame's caster lists are new.
        DestroyCullingOutput(results.shadowedLights[0].casterOutput);
        CullDirectionalShadowCasters(1, results.sceneCullParameters, results);
        // The culling runs as jobs, so the caster list is complete only after this wait. It also
        // keeps the next iteration from destroying output that jobs are still writing.
        SyncFenceCullResults(results);
        kept = static_cast<size_t>(results.shadowedLights[0].casterOutput.visible[kDynamicRenderers].size);
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = static_cast<double>(kept);
}

void BM_ShadowCastersNaive(benchmark::State& state)
{
    CasterData& data = CasterData::Get();
    // Sized for the case where every node is kept, so out[count++] needs no bounds check or growth
    // in the loop.
    std::vector<int> out(data.nodes.size());
    DirectionalCullContext context;
    context.shadowCullData = &data.shadow;
    // All 32 bits are set, so no layer is masked out.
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
            // The plane test above comes first because it rejects far nodes without touching the
            // node's renderer. A layer of 32 or more has no bit in the 32-bit mask, so it is
            // turned away before the mask is used.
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

// Wall-clock time is used because the culling runs on worker threads, whose work the main thread's
// CPU time would leave out. The peer uses the same clock to stay comparable.
BENCHMARK(BM_ShadowCastersEngine)->Name("camera/shadow_casters_1m/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadowCastersNaive)->Name("camera/shadow_casters_1m/naive")->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- camera/shadow_map_4_cascades

namespace
{
const int kMapCasters = 1000;
const int kMapMaterials = 8;
const int kMapView = 256; // 3.8 x 256 -> a 1024 map at the highest resolution

// Just depth matters for the map, so the fragment stage writes a constant. The programs do not
// read _Color; it gives the materials different values without changing what is drawn. The bias is
// added to clip-space z after the projection.
const char* const kBenchCasterSource = R"(Shader "Bench/Shadow Caster" {
Properties { _Color ("Color", Color) = (1,1,1,1) }
SubShader { Pass { Tags { "LightMode"="ShadowCaster" } Cull Off
  Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Vector 0 [orvik_LightShadowBias] "!!GLSL
#ifdef VERTEX
uniform vec4 orvik_LightShadowBias;
void main ()
{
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_Position.z += orvik_LightShadowBias.x;
}
#endif
#ifdef FRAGMENT
void main () { gl_FragData[0] = vec4 (0.0); }
#endif
" } }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
} } })";

// The cast is unchecked, so classID must be the class of T. The object gets its instance ID and
// then its default values before anyone uses it.
template <class T> T* ProduceMapObject(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
    Object::AllocateAndAssignInstanceID(object);
    object->Reset();
    return object;
}

// Returns the object not yet activated. The caller adds its other components first and then calls
// Activate, so they come alive together with the transform.
Orvik::GameObject* MakeMapGameObject(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    Orvik::GameObject* go = ProduceMapObject<Orvik::GameObject>(CLASS_GameObject);
    Transform* transform = ProduceMapObject<Transform>(CLASS_Transform);
    go->AddComponentInternal(transform);
    transform->SetLocalTRS(position, rotation, scale);
    return go;
}

// A unit cube of 24 vertices.
Mesh* MakeMapCube()
{
    Mesh* mesh = ProduceMapObject<Mesh>(CLASS_Mesh);
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    // Three axes with two signs give six faces, each with four corners and six indices: 24
    // vertices and 36 indices. Corners are not shared between faces, because each face needs its
    // own normal.
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {-1.0f, 1.0f})
        {
            Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
            n[axis] = sign;
            u[(axis + 1) % 3] = 0.5f;
            // The sign on v keeps the winding outward on both sides of an axis. For axis 0 and
            // sign -1, u is (0, 0.5, 0) and v is (0, 0, -0.5); their cross product points along
            // negative x, as the normal does.
            v[(axis + 2) % 3] = 0.5f * sign;
            const uint16_t base = static_cast<uint16_t>(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                // Goes round the face as (-1, -1), (1, -1), (1, 1), (-1, 1), so the index pattern
                // 0 1 2, 0 2 3 gives two triangles of the same winding.
                const float a = (corner == 1 || corner == 2) ? 1.0f : -1.0f, b = corner >= 2 ? 1.0f : -1.0f;
                positions.push_back(n * 0.5f + u * a + v * b);
                normals.push_back(n);
            }
            for (uint16_t i : {0, 1, 2, 0, 2, 3})
                indices.push_back(static_cast<uint16_t>(base + i));
        }
    }
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    mesh->AwakeFromLoad(kAwakeCreatedFromCode);
    return mesh;
}

// The GL device, a camera over a field of 1,000 boxes, a shadowed directional
// light with four stable-fit cascades, and the casters' cull output (every
// box a caster). Made once per process; null members when no GL device can
// be made.
struct ShadowMapScene
{
    static ShadowMapScene& Get()
    {
        static ShadowMapScene scene;
        return scene;
    }
    // The steps depend on each other: device, graphics caps and shader system, then quality,
    // camera and light, then the renderers, and last the cull data taken from them. Without a
    // device it stops at once, so users must test device before touching anything else.
    ShadowMapScene()
    {
        StartEngineCoreForBenchmarks();
        device = CreateGLGfxDevice();
        if (device == nullptr)
            return;
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        gGraphicsCaps.InitGL();
        // A fixed figure instead of one that depends on the machine, so nothing that is sized by
        // video memory changes from one computer to the next.
        gGraphicsCaps.videoMemoryMB = 1024.0f;
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        // The view size feeds the choice of map size: 3.8 x 256 is 972.8, which rounds up to 1024.
        // Changing kMapView can therefore change the map.
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kMapView), float(kMapView)));
        // The quality level the map is made for: its shadow distance, four stable-fit cascades.
        quality = ORVIK_NEW(QualitySettings, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
        QualitySettings::QualitySetting level;
        level.shadowDistance = 60.0f;
        level.shadowProjection = kShadowProjStableFit;
        level.shadowCascades = 4;
        // Replaces the whole list with this single level, so no other quality level can be in
        // force while the map is made.
        quality->GetQualitySettingsMutable().assign(1, level);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);

        // The camera stands 10 above the ground and 25 behind the origin, tilted down by 0.35
        // radians, about 20 degrees. Its centre line meets the ground near z = 2.4, inside the
        // field of boxes that runs from z = -8 to 49.6.
        Orvik::GameObject* cameraObject =
            MakeMapGameObject(Vector3f(0.0f, 10.0f, -25.0f), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.35f), Vector3f(1, 1, 1));
        camera = ProduceMapObject<Camera>(CLASS_Camera);
        cameraObject->AddComponentInternal(camera);
        camera->SetFar(120.0f);
        cameraObject->Activate();
        GetRenderManager().SetCurrentCamera(camera);

        Orvik::GameObject* lightObject =
            MakeMapGameObject(Vector3f::zero, EulerToQuaternion(Vector3f(0.9f, 0.6f, 0.0f)), Vector3f(1, 1, 1));
        light = ProduceMapObject<Light>(CLASS_Light);
        lightObject->AddComponentInternal(light);
        light->SetEnabled(true);
        lightObject->Activate();
        light->SetType(kLightDirectional);
        light->SetShadows(kShadowHard);
        light->GetWritableShadowSettings().m_Resolution = 3;

        shader = ProduceMapObject<Shader>(CLASS_Shader);
        shader->SetScript(kBenchCasterSource);
        Material* first = Material::CreateMaterial(*shader, 0);
        materials.push_back(first);
        // The others are made from the first material, so they share its shader and differ in the
        // colour set below.
        for (int m = 1; m < kMapMaterials; ++m)
            materials.push_back(Material::CreateMaterial(*first, 0));
        for (int m = 0; m < kMapMaterials; ++m)
            materials[m]->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(0.1f * m, 0.5f, 0.5f, 1.0f));
        mesh = MakeMapCube();

        // 40 x 25 boxes over the ground in front of the camera, in no order of
        // material or distance.
        std::mt19937 random(61);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kMapCasters; ++i)
        {
            // Splits the index into a grid place: i = 999 gives column 39 and row 24, at x = 28.5
            // and z = 49.6. The centre is raised by half the height, so each box stands on y = 0.
            const int column = i % 40, row = i / 40;
            const float height = 0.5f + 2.5f * unit(random);
            Orvik::GameObject* go =
                MakeMapGameObject(Vector3f(-30.0f + 1.5f * column, height * 0.5f, -8.0f + 2.4f * row),
                                  AxisAngleToQuaternion(Vector3f(0, 1, 0), 6.28f * unit(random)), Vector3f(0.8f, height, 0.8f));
            MeshRenderer* renderer = ProduceMapObject<MeshRenderer>(CLASS_MeshRenderer);
            go->AddComponentInternal(renderer);
            renderer->SetSharedMesh(PPtr<Mesh>(mesh));
            renderer->SetMaterialCount(1);
            // The index moves on by 5 or 6 modulo 8 from one box to the next, so neighbours in
            // scene order differ in material: 0, 5, 2, 7, 4, 1, 6, 4 for the first eight. Drawing
            // in scene order thus changes material at each caster, which is what sorting by
            // material can save.
            renderer->SetMaterial(PPtr<Material>(materials[(i * 5 + i / 7) % kMapMaterials]), 0);
            go->Activate();
            renderers.push_back(renderer);
        }
        Renderer::UpdateAllRenderersInternal();
        nodes.resize(kMapCasters);
        boxes.resize(kMapCasters);
        for (int i = 0; i < kMapCasters; ++i)
        {
            // The transform data is refreshed before its world box is read; the box then goes into
            // both the culling array and the overall bounds.
            renderers[i]->RefreshTransformInfo();
            nodes[i].renderer = renderers[i];
            boxes[i] = renderers[i]->GetTransformInfo().worldAABB;
            bounds.Encapsulate(MinMaxAABB(boxes[i]));
        }
        parameters.renderCullData[kDynamicRenderers].nodes = nodes.data();
        parameters.renderCullData[kDynamicRenderers].bounds = boxes.data();
        parameters.renderCullData[kDynamicRenderers].rendererCount = nodes.size();
        SetupShadowCullData(*camera, camera->GetPosition(), nullptr, -1, parameters, cull);
        shadowed.parameters = parameters;
        // Takes the node counts from renderCullData, so it must follow the lines that fill it. The
        // index list then has room for all 1,000 entries written below.
        CreateCullingOutput(parameters.renderCullData, shadowed.casterOutput);
        IndexList& list = shadowed.casterOutput.visible[kDynamicRenderers];
        // Fills the list by hand instead of culling: index i stands for node i, and the size is
        // set last. The map benchmarks thus measure rendering with a fixed set of casters.
        for (int i = 0; i < kMapCasters; ++i)
            list.indices[i] = i;
        list.size = kMapCasters;
    }

    // The engine's map of this frame (given back to the pool by the caller).
    RenderTexture* RenderEngineMap(Matrix4x4f* matrices)
    {
        // Built anew from the stored cull data for each map, so one frame's cascade set-up does
        // not carry over into the next. The caller's matrices array needs room for four cascades.
        ShadowCameraData data(cull);
        ActiveLight active;
        active.light = light;
        active.lightType = kLightDirectional;
        active.shadowedLight = &shadowed;
        active.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
        RenderTexture* map = RenderShadowMaps(data, active, bounds, Kromel::GetSharedPassContext(), matrices);
        cascades = data.cascadeCount;
        return map;
    }

    GfxDeviceGL* device = nullptr;
    QualitySettings* quality = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;
    Shader* shader = nullptr;
    Mesh* mesh = nullptr;
    std::vector<Material*> materials;
    std::vector<MeshRenderer*> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> boxes;
    MinMaxAABB bounds;
    SceneCullingParameters parameters;
    ShadowCullData cull;
    ShadowedLight shadowed;
    int cascades = 0;
};

// One frame of the engine: the map rendered, given back, then glFinish.
__attribute__((noinline)) int ShadowMapEngineFrame(ShadowMapScene& scene, RenderBufferManager& pool)
{
    Matrix4x4f matrices[4];
    RenderTexture* map = scene.RenderEngineMap(matrices);
    // Zero stands for failure; a real map has a positive width, so the caller can tell them apart.
    if (map == nullptr)
        return 0;
    // Read before the map goes back to the pool, since it must not be used after its release.
    const int width = map->GetWidth();
    pool.ReleaseTempBuffer(map);
    // Waits until the queued OpenGL work is done, so the frame's time includes the drawing and not
    // just the issuing of commands.
    glFinish();
    return width;
}

// One frame of the peer: every caster in every cascade tile, each with its
// own pass set-up and draw, then glFinish (kept out of line so that an
// instruction count can single the frame out).
__attribute__((noinline)) void ShadowMapNaiveFrame(ShadowMapScene& scene, RenderBufferManager& pool, int size, const Matrix4x4f* toClip)
{
    GfxDeviceGL& device = *scene.device;
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    Matrix4x4f identity;
    identity.SetIdentity();
    // Takes the size of the engine's map, so that both sides fill the same number of pixels.
    RenderTexture* map = pool.GetTempBuffer(size, size, kDepthFormat16, kRTFormatShadowMap, 0, kRTReadWriteLinear, 1);
    RenderTexture::SetActive(map);
    device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    // Applies to all draws that follow, so it is set back to zero once the four tiles are done.
    device.SetGlobalDepthBias(1.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
    {
        // Tiles go left to right, then to the next row. For a 1024 map, i = 1 starts at (512, 0)
        // and i = 2 at (0, 512). The column and row must match those used to build toClip.
        device.SetViewport(RectInt((i % 2) * size / 2, (i / 2) * size / 2, size / 2, size / 2));
        // toClip already contains the view as well as the projection, so the view matrix has to be
        // the identity or the view would be applied twice.
        device.SetProjectionMatrix(toClip[i]);
        device.SetViewMatrix(identity);
        for (MeshRenderer* renderer : scene.renderers)
        {
            Material* material = renderer->GetMaterial(0);
            // Set again for each caster, even when the material repeats, as this is the cost the
            // peer stands for. A null result means there is no caster pass to draw with, and the
            // object is left out.
            const ChannelAssigns* channels = material->SetShadowCasterPassWithShader(material->GetShader(), context, 0);
            if (channels == nullptr)
                continue;
            SetupObjectMatrix(renderer->GetTransformInfo().worldMatrix, renderer->GetTransformInfo().transformType);
            renderer->Render(renderer->GetSubsetIndex(0), *channels);
        }
    }
    device.SetGlobalDepthBias(0.0f, 0.0f);
    pool.ReleaseTempBuffer(map);
    glFinish();
}

void ShadowMap4CascadesEngine(benchmark::State& state)
{
    ShadowMapScene& scene = ShadowMapScene::Get();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    RenderBufferManager& pool = GetRenderBufferManager();
    // A first map outside the timing, as the peer makes one (the programs
    // compiled, the pool's map made).
    Matrix4x4f matrices[4];
    if (RenderTexture* first = scene.RenderEngineMap(matrices))
        pool.ReleaseTempBuffer(first);
    glFinish();
    int width = 0;
    for (auto _ : state)
    {
        width = ShadowMapEngineFrame(scene, pool);
        if (width == 0)
        {
            // SkipWithError does not leave the loop by itself, so the break is needed.
            state.SkipWithError("no shadow map");
            break;
        }
    }
    // The last map is back in the pool by now, so it must not stay the active render target for
    // whatever runs next.
    RenderTexture::SetActive(nullptr);
    state.counters["map"] = width;
    state.counters["cascades"] = scene.cascades;
    // Counts casters per frame, not draws: the peer goes through the 1,000 casters once for each
    // of four tiles, yet reports 1,000 as well, which keeps the rates comparable.
    state.SetItemsProcessed(int64_t(state.iterations()) * kMapCasters);
}

void ShadowMap4CascadesNaive(benchmark::State& state)
{
    ShadowMapScene& scene = ShadowMapScene::Get();
    if (scene.device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    RenderBufferManager& pool = GetRenderBufferManager();
    // The engine's cascade matrices (tile x bias x projection x view), taken
    // apart again into each tile's clip-space transform.
    Matrix4x4f matrices[4];
    // One engine map is rendered just to learn its size and cascade matrices. It is released
    // before the loop, so the peer's frames can take their map from the same pool.
    RenderTexture* first = scene.RenderEngineMap(matrices);
    if (first == nullptr)
    {
        state.SkipWithError("no shadow map");
        return;
    }
    const int size = first->GetWidth();
    pool.ReleaseTempBuffer(first);
    glFinish();
    Matrix4x4f toClip[4];
    for (int i = 0; i < 4; ++i)
    {
        // Undo the tile (half-size, offset by column and row) and the 0.5 bias.
        Matrix4x4f untile;
        untile.SetIdentity();
        // A clip value c was stored as 0.25c + 0.25 + 0.5 x column, so the way back is c = 4s - 1
        // - 2 x column. In column 1 the tile's centre is s = 0.75, and 3 - 1 - 2 gives 0. Rows
        // work the same way. Depth has just the bias to undo, so it is 2s - 1.
        untile.Get(0, 0) = untile.Get(1, 1) = 4.0f;
        untile.Get(2, 2) = 2.0f;
        untile.Get(0, 3) = -1.0f - 4.0f * float(i % 2) * 0.5f;
        untile.Get(1, 3) = -1.0f - 4.0f * float(i / 2) * 0.5f;
        untile.Get(2, 3) = -1.0f;
        // The tile and bias were applied last, so their inverse multiplies from the left and
        // leaves projection x view.
        toClip[i] = untile * matrices[i];
    }
    for (auto _ : state)
        ShadowMapNaiveFrame(scene, pool, size, toClip);
    RenderTexture::SetActive(nullptr);
    state.counters["map"] = size;
    state.SetItemsProcessed(int64_t(state.iterations()) * kMapCasters);
}
} // namespace

// Real time again, on both sides, since the OpenGL driver may draw on threads of its own that the
// main thread's CPU time does not show.
BENCHMARK(ShadowMap4CascadesEngine)->Name("camera/shadow_map_4_cascades/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ShadowMap4CascadesNaive)->Name("camera/shadow_map_4_cascades/naive")->Unit(benchmark::kMillisecond)->UseRealTime();

// Lights of the deferred path on the OpenGL device.
//
// - camera/deferred_lights_64: one camera at 256 x 256 on the deferred path
//   (rendering path 3) over a lit floor and a few boxes, with 64 small point
//   lights, the engine's lit shader and deferred light shader and the
//   built-in light-volume meshes, through the threaded device client with a
//   render thread; each iteration culls and renders the camera and ends when
//   GL has finished the frame (engine: each light drawn over its volume with
//   the stencil mark). Peer "naive": the same cull and frame with every light
//   drawn as a full-screen quad, without volume or stencil mark (its screen
//   rectangle set to the whole view and marked as crossing both planes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/DeferredUtils.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"
#include "Tools/BuiltinResources/LightVolumeMeshes.h"

namespace DeferredLightsBench
{
// Both benchmarks go through Run, which makes the threaded GL client current, draws one untimed
// frame and then times DrawFrame. That first frame also builds the scene, so the scene's objects
// are created while the GL client is the current device. The two differ only in a callback that
// DrawFrame calls between culling and rendering, where the light list can be changed. Run puts the
// previous device back when it is done.
const int kPixels = 256;
const int kLightCount = 64;
const int kLayer = 11;

// The cast is unchecked, so T has to be the class that classID names. Reset runs here, before the
// caller sets any value.
template <class T> T* Produce(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
    object->Reset();
    return object;
}

// Returns the object not yet activated: callers add their component first and then call Activate.
// The layer set here is the one that the camera and light masks select.
Orvik::GameObject* MakeGameObject(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    Orvik::GameObject* go = Produce<Orvik::GameObject>(CLASS_GameObject);
    Transform* transform = Produce<Transform>(CLASS_Transform);
    go->AddComponentInternal(transform);
    transform->SetLocalTRS(position, rotation, scale);
    go->SetLayer(kLayer);
    return go;
}

Shader* MakeShader(const char* source)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    shader->SetScript(source);
    return shader;
}

// The GL device behind a threaded client, made once; null without GL.
GfxDevice* Client()
{
    // The result is kept even when it is null, so a failed creation is not tried again and each
    // later call returns null too.
    static GfxDevice* client = []() -> GfxDevice*
    {
        InstallGLGfxDeviceFactory();
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
        // As graphics start-up does: the rendering paths from the probed capabilities.
        if (device != nullptr)
            gGraphicsCaps.SharedCapsPostInitialize();
        return device;
    }();
    return client;
}

struct Scene
{
    // Expects the GL client to be the current device. Managers that already exist, perhaps from
    // another benchmark in the process, are reused and not replaced.
    Scene()
    {
        StartEngineCoreForBenchmarks();
        Kromel::InitKromel();
        // Culling runs on the job queue.
        if (!HasJobSystem())
        {
            // Leaves one hardware thread for the caller and keeps the count between 1 and 7: 4
            // threads give 3 workers, 16 give 7. hardware_concurrency may return 0, which would
            // give -1 and is raised to 1.
            CreateJobSystem(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 7));
            std::atexit(DestroyJobSystem);
        }
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kPixels), float(kPixels)));
        ScriptMapper* mapper = static_cast<ScriptMapper*>(GetManagerPtrFromContext(ManagerContext::kScriptMapper));
        if (mapper == nullptr)
        {
            mapper = static_cast<ScriptMapper*>(Object::Produce(CLASS_ScriptMapper, 0, kMemBaseObject, kCreateRegistered));
            SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        }
        for (const BuiltinShaderResource& resource : GetBuiltinShaderResources())
        {
            // The lookup by declared name keeps a shader that the mapper already knows from being
            // added twice.
            if (resource.localID == 66 && mapper->FindShader(resource.declaredName) == nullptr)
                mapper->AddShader(*MakeShader(resource.source));
        }
        GraphicsSettings* settings = GetGraphicsSettingsPtr();
        if (settings == nullptr)
        {
            settings = Produce<GraphicsSettings>(CLASS_GraphicsSettings);
            SetManagerPtrInContext(ManagerContext::kGraphicsSettings, settings);
        }
        settings->m_Deferred.m_Shader = PPtr<Object>(MakeShader(GetOrvikSceneShaderSource(kOrvikDeferredShadingShader)));
        const LightMeshKind kinds[] = {kLightMeshIcosahedron, kLightMeshIcosphere, kLightMeshPyramid};
        const LightVolumeShape shapes[] = {kLightVolumeIcosahedron, kLightVolumeIcosphere, kLightVolumePyramid};
        // The two arrays are matched by index, so an entry added to one needs its partner at the
        // same place in the other.
        for (int i = 0; i < 3; ++i)
            SetLightMeshForTesting(kinds[i], ProduceLightVolumeMesh(shapes[i])->GetInstanceID());

        Shader* lit = MakeShader(GetOrvikSceneShaderSource(kOrvikLitShader));
        Material* material = Material::CreateMaterial(*lit, 0);
        material->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(0.8f, 0.8f, 0.8f, 1.0f));
        Mesh* cube = Produce<Mesh>(CLASS_Mesh);
        BuildBox(*cube);
        // A floor and a row of boxes on it.
        AddRenderer(*cube, *material, Vector3f(0, -0.5f, 10), Vector3f(20, 1, 20));
        // The floor's top lies at y = 0, so unit boxes centred at 0.5 stand on it. They run from x
        // = -4, z = 8 to x = 4, z = 12.
        for (int i = 0; i < 5; ++i)
            AddRenderer(*cube, *material, Vector3f(-4.0f + 2.0f * i, 0.5f, 8.0f + i), Vector3f(1, 1, 1));

        Orvik::GameObject* cameraObject =
            MakeGameObject(Vector3f(0, 6, -2), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.6f), Vector3f(1, 1, 1));
        camera = Produce<Camera>(CLASS_Camera);
        cameraObject->AddComponentInternal(camera);
        camera->SetEnabled(true);
        camera->SetRenderingPath(3);
        camera->SetClearFlags(Camera::kSolidColor);
        // Only layer 11 is drawn, which keeps renderers that other code left on other layers out
        // of the picture.
        camera->SetCullingMask(1u << kLayer);
        cameraObject->Activate();

        // 64 small point lights over the floor, eight by eight.
        for (int l = 0; l < kLightCount; ++l)
        {
            // Light 10 is in column 2 of row 1, at (-3, 0.5, 5). The grid covers x from -7 to 7
            // and z from 3 to 17, inside the floor. With a range of 1.5 at height 0.5 each light
            // reaches the floor, and with a spacing of 2 neighbouring lights overlap.
            const Vector3f position(-7.0f + 2.0f * (l % 8), 0.5f, 3.0f + 2.0f * (l / 8));
            Orvik::GameObject* go = MakeGameObject(position, Quaternionf::identity(), Vector3f(1, 1, 1));
            Light* light = Produce<Light>(CLASS_Light);
            go->AddComponentInternal(light);
            light->SetEnabled(true);
            go->Activate();
            light->SetType(kLightPoint);
            // One channel is at 1 and the other two at 0.5, in turn: light 4 has 4 % 3 = 1 and is
            // mostly green.
            light->SetColor(
                ColorRGBAf(0.5f + 0.5f * float(l % 3 == 0), 0.5f + 0.5f * float(l % 3 == 1), 0.5f + 0.5f * float(l % 3 == 2), 1));
            light->SetRange(1.5f);
            light->SetCullingMask(1u << kLayer);
        }
        // Done once after everything is placed, since nothing in the scene moves later.
        Renderer::UpdateAllRenderersInternal();
    }
    // Builds a unit cube centred on the origin, so a renderer's scale is its edge length. Each
    // face has four vertices of its own, 24 in all with 36 indices, because corners shared between
    // faces could not carry flat normals.
    static void BuildBox(Mesh& mesh)
    {
        std::vector<Vector3f> positions, normals;
        std::vector<uint16_t> indices;
        for (int axis = 0; axis < 3; ++axis)
        {
            for (float sign : {1.0f, -1.0f})
            {
                Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
                n[axis] = sign;
                // Only u takes the sign, so u cross v equals n on both sides of an axis and all
                // six faces wind the same way seen from outside. For axis 0 and sign -1, u is (0,
                // -1, 0) and v is (0, 0, 1), whose cross product is (-1, 0, 0).
                u[(axis + 1) % 3] = sign;
                v[(axis + 2) % 3] = 1.0f;
                const uint16_t base = uint16_t(positions.size());
                for (int corner = 0; corner < 4; ++corner)
                {
                    // The corners go round the face: (-1, -1), (1, -1), (1, 1), (-1, 1). The index
                    // pattern 0, 1, 2, 0, 2, 3 relies on this order.
                    const float su = (corner == 1 || corner == 2) ? 1.0f : -1.0f, sv = corner >= 2 ? 1.0f : -1.0f;
                    positions.push_back((n + u * su + v * sv) * 0.5f);
                    normals.push_back(n);
                }
                // The second face starts at base 4 and so adds 4, 5, 6, 4, 6, 7.
                for (uint16_t i : {0, 1, 2, 0, 2, 3})
                    indices.push_back(uint16_t(base + i));
            }
        }
        mesh.SetVertices(positions.data(), positions.size());
        mesh.SetNormals(normals.data(), normals.size());
        mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
        mesh.AwakeFromLoad(kAwakeCreatedFromCode);
    }
    // The mesh and its single material slot are filled before Activate, so the renderer is
    // complete when its object becomes active. All renderers share one mesh and one material.
    void AddRenderer(Mesh& mesh, Material& material, const Vector3f& position, const Vector3f& scale)
    {
        Orvik::GameObject* go = MakeGameObject(position, Quaternionf::identity(), scale);
        MeshRenderer* renderer = Produce<MeshRenderer>(CLASS_MeshRenderer);
        go->AddComponentInternal(renderer);
        renderer->SetSharedMesh(PPtr<Mesh>(&mesh));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Material>(&material), 0);
        go->Activate();
    }
    Camera* camera = nullptr;
};

// The one scene of the process (both benchmarks draw it).
Scene& TheScene()
{
    // Allocated once and never deleted, so no Scene destructor runs at process exit.
    static Scene* scene = new Scene();
    return *scene;
}

template <class Adjust> void DrawFrame(GfxDevice& client, Adjust& adjust, int& lights)
{
    client.BeginFrame();
    {
        // The inner block ends the life of the cull results before the frame is closed.
        CullResults results;
        TheScene().camera->Cull(results);
        // Culling jobs may still be running when Cull returns. The wait has to come before the
        // callback and the light count, which both read the results.
        SyncFenceCullResults(results);
        adjust(results);
        lights = static_cast<int>(results.activeLights.lights.size());
        TheScene().camera->Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
    }
    client.EndFrame();
    client.FinishRendering();
    // Runs each frame so that pooled render buffers do not build up over many iterations; there
    // may be no pool at all.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect(4);
}

// A missing client returns before the device is switched, so nothing has to be undone. Every path
// after the switch restores the previous device.
template <class Frame> void Run(benchmark::State& state, Frame&& adjust)
{
    GfxDevice* previous = GetUncheckedGfxDevice();
    GfxDevice* client = Client();
    if (client == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    SetGfxDevice(client);
    if (!gGraphicsCaps.hasDeferredRenderLoop)
    {
        state.SkipWithError("the GL device offers no deferred path");
        SetGfxDevice(previous);
        return;
    }
    int lights = 0;
    // Programs compiled and textures made before timing.
    DrawFrame(*client, adjust, lights);
    for (auto _ : state)
        DrawFrame(*client, adjust, lights);
    // Taken from the last frame, this shows how many lights survived culling and lets a reader
    // check that both variants drew the same number.
    state.counters["lights"] = lights;
    SetGfxDevice(previous);
}

void Engine(benchmark::State& state)
{
    Run(state, [](CullResults&) {});
}

void Naive(benchmark::State& state)
{
    Run(state,
        [](CullResults& results)
        {
            for (ActiveLight& light : results.activeLights.lights)
            {
                // The rectangle is in fractions of the view, so 0 to 1 covers it fully. The list
                // keeps its length, and only the way each light is drawn changes.
                light.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
                light.intersectsNear = light.intersectsFar = true;
            }
        });
}
} // namespace DeferredLightsBench

// Wall time is reported because much of the work happens on the render thread and in GL, which the
// calling thread's CPU time would miss.
BENCHMARK(DeferredLightsBench::Engine)->Name("camera/deferred_lights_64/engine")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(DeferredLightsBench::Naive)->Name("camera/deferred_lights_64/naive")->Unit(benchmark::kMicrosecond)->UseRealTime();

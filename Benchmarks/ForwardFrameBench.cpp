// A lit frame of one camera through the forward rendering path.
//
// - camera/forward_frame_2000: 2,000 mesh renderers over 8 materials of one
//   lit shader, 8 lights (one directional, seven point), one camera; each
//   iteration culls and renders the camera on the null device (engine:
//   Camera::Cull and Camera::Render, so the render loop's records, sorting,
//   state comparison and batching). Peer "naive": the same cull, then a plain
//   loop over the visible objects and their per-object lights that, per
//   object and per pass the engine draws (the base pass and one additive pass
//   per pixel light), sets the object's matrix, its light values and its pass
//   and calls Render.
// - camera/forward_frame_200_gl: the same with 200 renderers and 4 lights,
//   128 x 128 pixels, with the engine's lit shader (GLSL programs, read from
//   the source tree), on the OpenGL device through the threaded device client
//   with a render thread; each iteration ends when the render thread has
//   handed the frame to GL and GL has finished it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchFiles.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A base pass lit by the main light and an additive pass per pixel light.
const char* const kForwardLitShader = "Shader \"Bench/ForwardLit\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) } "
                                      "SubShader { "
                                      "Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color [_Color] } "
                                      "Pass { Tags { \"LightMode\"=\"ForwardAdd\" } Blend One One ZWrite Off Color [_Color] } } }";

const int kMaterialCount = 8;

void EnsureFrameJobSystem()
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

template <class T> T* ProduceObject(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
    Object::AllocateAndAssignInstanceID(object);
    object->Reset();
    return object;
}

Orvik::GameObject* MakeGameObject(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity())
{
    Orvik::GameObject* go = ProduceObject<Orvik::GameObject>(CLASS_GameObject);
    Transform* transform = ProduceObject<Transform>(CLASS_Transform);
    go->AddComponentInternal(transform);
    transform->SetPosition(position);
    transform->SetLocalRotation(rotation);
    return go;
}

// A unit cube of 24 vertices with normals.
Mesh* MakeCubeMesh()
{
    Mesh* mesh = ProduceObject<Mesh>(CLASS_Mesh);
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {-1.0f, 1.0f})
        {
            Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
            n[axis] = sign;
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f * sign;
            const uint16_t base = static_cast<uint16_t>(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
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

// The camera, lights, materials and renderers of one frame. Made once per
// benchmark process and size; the renderers stay in the scene.
struct ForwardFrameScene
{
    // Each scene keeps to its own layer (its camera and lights see only it):
    // both live in the one render scene of the process.
    ForwardFrameScene(int rendererCount, int lightCount, int pixels, const std::string& shaderSource, int layer)
    {
        StartEngineCoreForBenchmarks();
        Kromel::InitKromel();
        EnsureFrameJobSystem();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, static_cast<float>(pixels), static_cast<float>(pixels)));

        Orvik::GameObject* cameraObject = MakeGameObject(Vector3f(0.0f, 0.0f, -50.0f));
        camera = ProduceObject<Camera>(CLASS_Camera);
        cameraObject->AddComponentInternal(camera);
        camera->SetEnabled(true);
        camera->SetRenderingPath(1);
        camera->SetFar(200.0f);
        camera->SetCullingMask(1u << layer);
        cameraObject->Activate();

        mesh = MakeCubeMesh();
        Material* first = Material::CreateMaterial(shaderSource.c_str(), 0);
        materials.push_back(first);
        for (int m = 1; m < kMaterialCount; ++m)
            materials.push_back(Material::CreateMaterial(*first, 0));
        const Kromel::FastPropertyName color("_Color");
        for (int m = 0; m < kMaterialCount; ++m)
            materials[m]->SetColor(color, ColorRGBAf(0.3f + 0.08f * m, 0.9f - 0.1f * m, 0.5f, 1.0f));
        Kromel::IntShader* runtime = first->GetShader()->GetShader();
        const Kromel::SubShader& sub = runtime->GetActiveSubShader();
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            if (sub.GetPass(p)->GetLightMode() == Kromel::kPassForwardBase)
                basePass = p;
            else if (sub.GetPass(p)->GetLightMode() == Kromel::kPassForwardAdd)
                addPass = p;
        }
        subShader = runtime->GetActiveSubShaderIndex();

        // A grid in front of the camera, every renderer visible.
        const int columns = rendererCount >= 1000 ? 50 : 20;
        for (int i = 0; i < rendererCount; ++i)
        {
            const int row = i / columns, column = i % columns;
            Orvik::GameObject* go = MakeGameObject(
                Vector3f(-24.5f + 49.0f * column / (columns - 1), -18.0f + 36.0f * row / ((rendererCount - 1) / columns), 2.0f * (i % 7)));
            go->SetLayer(layer);
            MeshRenderer* renderer = ProduceObject<MeshRenderer>(CLASS_MeshRenderer);
            go->AddComponentInternal(renderer);
            renderer->SetSharedMesh(PPtr<Mesh>(mesh));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(PPtr<Material>(materials[(i * 5) % kMaterialCount]), 0);
            go->Activate();
            renderers.push_back(renderer);
        }

        // One directional light; the others points spread over the grid.
        for (int l = 0; l < lightCount; ++l)
        {
            const bool directional = l == 0;
            const Vector3f position(-20.0f + 40.0f * ((l * 3) % 7) / 6.0f, -15.0f + 30.0f * ((l * 5) % 7) / 6.0f, -3.0f);
            Orvik::GameObject* go =
                MakeGameObject(position, directional ? AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 0.6f) : Quaternionf::identity());
            Light* light = ProduceObject<Light>(CLASS_Light);
            go->AddComponentInternal(light);
            light->SetEnabled(true);
            go->Activate();
            light->SetType(directional ? kLightDirectional : kLightPoint);
            light->SetColor(ColorRGBAf(1.0f, 0.9f - 0.1f * l, 0.6f + 0.05f * l, 1.0f));
            light->SetRange(6.0f);
            light->SetIntensity(1.0f);
            light->SetCullingMask(1u << layer);
            lights.push_back(light);
        }
        // The renderers enter the render scene in the renderers' update.
        Renderer::UpdateAllRenderersInternal();
    }

    Camera* camera = nullptr;
    Mesh* mesh = nullptr;
    std::vector<Material*> materials;
    std::vector<MeshRenderer*> renderers;
    std::vector<Light*> lights;
    int basePass = 0;
    int addPass = 1;
    int subShader = 0;
};

// The engine's frame: cull, then the camera's render (its forward loop).
void RenderEngineFrame(ForwardFrameScene& scene)
{
    CullResults results;
    scene.camera->Cull(results);
    scene.camera->Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
}

// The peer's frame: the same cull, then per visible object its base pass and
// one additive pass per pixel light, each set up and drawn on its own.
struct NaiveFrame
{
    dynamic_array<unsigned char> lightsBuffer{kMemTempAlloc};
    size_t visible = 0;
    size_t draws = 0;

    void Render(ForwardFrameScene& scene)
    {
        CullResults results;
        scene.camera->Cull(results);
        SyncFenceCullResults(results);
        visible = results.nodes.size();
        draws = 0;
        GfxDevice& device = GetGfxDevice();
        Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
        scene.camera->SetupRender(context, kRenderFlagSetRenderTarget);
        scene.camera->ClearNoSkybox(false);
        device.SetViewMatrix(scene.camera->GetWorldToCameraMatrix());
        FindForwardLightsParams params;
        const bool hasOffsets = results.perObjectLightOffsets.size() == results.nodes.size() + 1;
        for (size_t i = 0; i < results.nodes.size(); ++i)
        {
            const VisibleNode& node = results.nodes[i];
            BaseRenderer& renderer = *node.renderer;
            Material* material = renderer.GetMaterial(0);
            if (material == nullptr)
                continue;
            const CulledLight* culled = hasOffsets ? results.perObjectLights.data() + results.perObjectLightOffsets[i] : nullptr;
            const unsigned count = hasOffsets ? results.perObjectLightOffsets[i + 1] - results.perObjectLightOffsets[i] : 0;
            lightsBuffer.resize_uninitialized(0);
            LightManager::FindForwardLightsForObject(lightsBuffer, culled, count, results.activeLights, node, params);
            const ForwardLightsBlock& block = *reinterpret_cast<const ForwardLightsBlock*>(lightsBuffer.data());

            SetupObjectMatrix(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            LightManager::SetupForwardBaseLights(block);
            if (const ChannelAssigns* channels = material->SetPass(scene.basePass, context, scene.subShader, true))
            {
                renderer.Render(renderer.GetSubsetIndex(0), *channels);
                ++draws;
            }
            for (int a = 0; a < block.addLightCount; ++a)
            {
                const ActiveLight& light = *block.GetLights()[a];
                LightManager::SetupForwardAddLight(const_cast<Light*>(light.light),
                                                   a + 1 == block.addLightCount ? block.lastAddLightBlend : 1.0f);
                if (const ChannelAssigns* channels = material->SetPass(scene.addPass, context, scene.subShader, true))
                {
                    renderer.Render(renderer.GetSubsetIndex(0), *channels);
                    ++draws;
                }
            }
        }
    }
};

// ---- camera/forward_frame_2000 on the null device

// The null device, counting the draws it is asked for (one by one and batched).
class CountingNullDevice : public GfxDeviceNull
{
public:
    void DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                     const ChannelAssigns& channels) override
    {
        ++draws;
        GfxDeviceNull::DrawBuffers(indexBuf, vertexStreams, vertexStreamCount, drawRanges, drawRangeCount, vertexDecl, channels);
    }
    void EndDynamicBatching(TransformType transformType) override
    {
        ++draws;
        GfxDeviceNull::EndDynamicBatching(transformType);
    }
    int64_t draws = 0;
};

// The null device of the process (the 2,000-renderer scene's buffers are
// made on it), current for a scope.
struct NullDeviceScope
{
    NullDeviceScope() : device(Device()), previous(GetUncheckedGfxDevice()), previousReal(GetUncheckedRealGfxDevice())
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        device.draws = 0;
    }
    ~NullDeviceScope()
    {
        SetGfxDevice(previous);
        SetRealGfxDevice(previousReal);
    }
    static CountingNullDevice& Device()
    {
        static CountingNullDevice* s_Device = new CountingNullDevice();
        return *s_Device;
    }
    CountingNullDevice& device;
    GfxDevice* previous;
    GfxDevice* previousReal;
};

ForwardFrameScene& Scene2000()
{
    static ForwardFrameScene scene(2000, 8, 1280, kForwardLitShader, 8);
    return scene;
}

void ForwardFrame2000Engine(benchmark::State& state)
{
    NullDeviceScope devices;
    ForwardFrameScene& scene = Scene2000();
    for (auto _ : state)
        RenderEngineFrame(scene);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.renderers.size()));
    state.counters["device_draws"] =
        static_cast<double>(devices.device.draws) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

void ForwardFrame2000Naive(benchmark::State& state)
{
    NullDeviceScope devices;
    ForwardFrameScene& scene = Scene2000();
    NaiveFrame naive;
    for (auto _ : state)
        naive.Render(scene);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.renderers.size()));
    state.counters["device_draws"] =
        static_cast<double>(devices.device.draws) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["visible"] = static_cast<double>(naive.visible);
    state.counters["draws"] = static_cast<double>(naive.draws);
}

// ---- camera/forward_frame_200_gl through the threaded client

// The OpenGL device behind a threaded client, made once per process (a
// context costs about 150 ms); null when no GL device can be made.
GfxDevice* ThreadedGLClient()
{
    static GfxDevice* client = []() -> GfxDevice*
    {
        InstallGLGfxDeviceFactory();
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
        return device;
    }();
    return client;
}

// The engine's lit shader (GLSL programs) from the source tree: found through
// ORVIK_SOURCE_DIR, else three folders above the program (build/<tree>/Benchmarks);
// empty when it cannot be read.
std::string ReadLitShader()
{
    std::string root;
    if (const char* dir = std::getenv("ORVIK_SOURCE_DIR"))
        root = dir;
    else
    {
        char self[4096] = {};
        if (readlink("/proc/self/exe", self, sizeof(self) - 1) > 0)
            root = (std::filesystem::path(self).parent_path() / "../../..").lexically_normal().string();
    }
    const std::vector<uint8_t> bytes = ReadAll(root + "/Tools/BuiltinResources/Orvik-Lit.shader");
    return std::string(bytes.begin(), bytes.end());
}

ForwardFrameScene* Scene200()
{
    static const std::string source = ReadLitShader();
    static ForwardFrameScene* scene = source.empty() ? nullptr : new ForwardFrameScene(200, 4, 128, source, 9);
    return scene;
}

// Waits until the render thread has drawn everything sent so far.
void FinishGLFrame(GfxDevice& device)
{
    device.FinishRendering();
}

template <class Frame> void RunGLFrames(benchmark::State& state, Frame&& frame)
{
    GfxDevice* previous = GetUncheckedGfxDevice();
    GfxDevice* client = ThreadedGLClient();
    if (client == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    SetGfxDevice(client);
    ForwardFrameScene* lit = Scene200();
    if (lit == nullptr)
    {
        state.SkipWithError("no lit shader (set ORVIK_SOURCE_DIR to the source tree)");
        SetGfxDevice(previous);
        return;
    }
    ForwardFrameScene& scene = *lit;
    for (auto _ : state)
    {
        client->BeginFrame();
        frame(scene);
        client->EndFrame();
        FinishGLFrame(*client);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.renderers.size()));
    SetGfxDevice(previous);
}

void ForwardFrame200GLEngine(benchmark::State& state)
{
    RunGLFrames(state, [](ForwardFrameScene& scene) { RenderEngineFrame(scene); });
}

void ForwardFrame200GLNaive(benchmark::State& state)
{
    NaiveFrame naive;
    RunGLFrames(state, [&](ForwardFrameScene& scene) { naive.Render(scene); });
    state.counters["visible"] = static_cast<double>(naive.visible);
    state.counters["draws"] = static_cast<double>(naive.draws);
}
} // namespace

BENCHMARK(ForwardFrame2000Engine)->Name("camera/forward_frame_2000/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(ForwardFrame2000Naive)->Name("camera/forward_frame_2000/naive")->Unit(benchmark::kMicrosecond);
BENCHMARK(ForwardFrame200GLEngine)->Name("camera/forward_frame_200_gl/engine")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ForwardFrame200GLNaive)->Name("camera/forward_frame_200_gl/naive")->Unit(benchmark::kMicrosecond)->UseRealTime();

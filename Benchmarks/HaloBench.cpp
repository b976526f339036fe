// Halos on the OpenGL device behind the threaded client.
//
// - camera/halos_3120: the halo manager's camera renderable drawing 3,120
//   halos (one strip from the dynamic vertex buffer, one pass set-up, one
//   draw), then waiting for the render thread (engine), against a plain loop
//   that applies the same pass and sends each halo's 21 vertices as one
//   immediate-mode strip of its own on the same device (peer "naive").
// - camera/halos_3120_clipped: the same with every halo outside the view,
//   so that Mesa's software rasterizer, whose per-triangle cost is the same
//   for both and dominates the case above, drops out.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"

namespace
{
// Fills the grid in HaloScene exactly: 52 rows of 60 halos.
const int kHalos = 3120;
const int kTargetSize = 128;

template <class T> T* Produce(int classID)
{
    return static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
}

// The factory has to be installed before the client is requested. The result is kept for the whole
// process, null included, so a failed creation is not tried again and each later halo benchmark
// skips as well.
GfxDevice* HaloClient()
{
    static GfxDevice* client = []() -> GfxDevice*
    {
        InstallGLGfxDeviceFactory();
        return CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
    }();
    return client;
}

// 3,120 halos spread over the view of a camera at the origin (or, clipped,
// as far to its right, where the device clips every triangle and the
// software rasterizer's per-triangle cost drops out), the built-in halo
// shader in the script mapper and a falloff texture.
struct HaloScene
{
    // Expects the client device to be current already, as RunHaloFrames arranges. Mapper and
    // shader are shared with later scenes; the other objects made here belong to this scene and go
    // away with it.
    explicit HaloScene(bool clipped)
    {
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        Kromel::g_GlobalFogMode = kFogDisabled;
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kTargetSize), float(kTargetSize)));
        mapper = static_cast<ScriptMapper*>(GetManagerPtrFromContext(ManagerContext::kScriptMapper));
        if (mapper == nullptr)
        {
            mapper = Produce<ScriptMapper>(CLASS_ScriptMapper);
            SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        }
        for (const BuiltinShaderResource& resource : GetBuiltinShaderResources())
        {
            // The name check keeps a second scene from adding the shader again. That scene uses
            // the one already in the mapper, and its own shader member stays null.
            if (resource.localID == 105 && mapper->FindShader(resource.declaredName) == nullptr)
            {
                shader = Produce<Shader>(CLASS_Shader);
                shader->SetScript(resource.source);
                mapper->AddShader(*shader);
            }
        }
        falloff = Produce<Texture2D>(CLASS_Texture2D);
        falloff->InitTexture(16, 16, kTexFormatRGBA32, 0, 1);
        uint8_t* texels = falloff->GetRawImageData();
        for (int i = 0; i < 16 * 16; ++i)
        {
            // Maps texel centres to -1..1: column 0 gives -0.9375 and column 8 gives 0.0625. The
            // alpha falls off with the distance from the middle, so texel (8, 8) at distance 0.088
            // gets 232.
            const float dx = (i % 16 + 0.5f) / 8.0f - 1.0f, dy = (i / 16 + 0.5f) / 8.0f - 1.0f;
            texels[i * 4] = texels[i * 4 + 1] = texels[i * 4 + 2] = 255;
            // Corner texels lie about 1.33 from the middle, where the falloff would be negative.
            // The clamp to zero is needed because converting a negative float to an unsigned byte
            // is undefined.
            texels[i * 4 + 3] = uint8_t(std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy)) * 255.0f);
        }
        falloff->UploadTexture(true);
        // The shared pass properties outlive the scene, so the destructor has to clear this entry
        // before the texture is destroyed.
        Kromel::GetSharedPassContext().properties.SetTexture(Kromel::FastPropertyName("_HaloFalloff").index, falloff);

        manager = Produce<HaloManager>(CLASS_HaloManager);
        for (int i = 0; i < kHalos; ++i)
        {
            const int handle = manager->AddHalo();
            // Columns and rows are half a unit apart: x runs from -15 to 14.5, y from -13 to 12.5
            // and z from 30 to 36. Halo 61 is column 1 of row 1, at (-14.5, -12.5, 35). Clipped, x
            // runs from 150 to 179.5 instead, while y and z stay the same.
            const Vector3f position(float(i % 60) * 0.5f + (clipped ? 150.0f : -15.0f), float(i / 60) * 0.5f - 13.0f, 30.0f + float(i % 7));
            // The casts wrap modulo 256, which gives neighbouring halos different colours: i = 100
            // yields red 188 and green 20.
            manager->UpdateHalo(handle, position, ColorRGBA32(uint8_t(i * 7), uint8_t(i * 13), 200, 255), 0.4f, 1u);
        }

        go = Produce<Orvik::GameObject>(CLASS_GameObject);
        transform = Produce<Transform>(CLASS_Transform);
        camera = Produce<Camera>(CLASS_Camera);
        go->Reset();
        transform->Reset();
        camera->Reset();
        go->AddComponentInternal(transform);
        go->AddComponentInternal(camera);
        camera->SetAspect(1.0f);
        GetRenderManager().SetCurrentCamera(camera);
    }
    ~HaloScene()
    {
        // Outside references go first: the render manager's current camera here and the falloff
        // texture in the shared properties below. Destroying the objects before that would leave
        // both pointing at freed memory.
        GetRenderManager().SetCurrentCamera(nullptr);
        GetMeshVertexFormatManager().ReleaseAll();
        Kromel::GetSharedPassContext().properties.SetTexture(Kromel::FastPropertyName("_HaloFalloff").index, nullptr);
        // The components are destroyed before the game object that holds them. Mapper and shader
        // are left out on purpose of reuse: the next scene looks them up again.
        for (Object* object : {static_cast<Object*>(camera), static_cast<Object*>(transform), static_cast<Object*>(go),
                               static_cast<Object*>(manager), static_cast<Object*>(falloff)})
            DestroySingleObject(object);
        Material::ResetAllMaterialsCachedPasses();
    }
    // Runs inside the timed loop, before either side's drawing, so the cost of viewport and camera
    // set-up is the same in both results.
    void BeginFrame(GfxDevice& device)
    {
        device.SetViewport(RectInt(0, 0, kTargetSize, kTargetSize));
        camera->SetupRender(Kromel::GetSharedPassContext(), 0);
    }

    ScriptMapper* mapper = nullptr;
    Shader* shader = nullptr;
    Texture2D* falloff = nullptr;
    HaloManager* manager = nullptr;
    Orvik::GameObject* go = nullptr;
    Transform* transform = nullptr;
    Camera* camera = nullptr;
};

// Shared frame loop of both sides; only the callback differs. Without a client it returns before
// the current device has been changed, so there is nothing to restore on that path.
template <class Frame> void RunHaloFrames(benchmark::State& state, bool clipped, Frame&& frame)
{
    StartEngineCoreForBenchmarks();
    GfxDevice* previous = GetUncheckedGfxDevice();
    GfxDevice* client = HaloClient();
    if (client == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    SetGfxDevice(client);
    {
        // The inner block ends the scene's life before the previous device is restored, so its
        // clean-up still runs with the client current. For the same reason a missing halo material
        // takes the else path around the loop instead of returning.
        HaloScene scene(clipped);
        if (HaloManager::GetHaloMaterial() == nullptr)
            state.SkipWithError("no halo shader");
        else
        {
            for (auto _ : state)
            {
                scene.BeginFrame(*client);
                frame(scene, *client);
                // The client is threaded, so without this wait an iteration would mostly time the
                // queuing of commands, and work would spill over into the next one.
                client->FinishRendering();
            }
            state.SetItemsProcessed(int64_t(state.iterations()) * kHalos);
        }
    }
    SetGfxDevice(previous);
}

void HalosEngine(benchmark::State& state, bool clipped)
{
    RunHaloFrames(state, clipped,
                  [](HaloScene& scene, GfxDevice&)
                  {
                      CullResults results;
                      scene.manager->RenderRenderable(results, Kromel::GetSharedPassContext());
                  });
}

void HalosNaive(benchmark::State& state, bool clipped)
{
    // Lives outside the callback so that only the first frame allocates. Later frames resize to
    // the same 65,520 vertices (3,120 times 21), which costs nothing.
    std::vector<HaloManager::HaloVertex> vertices;
    RunHaloFrames(state, clipped,
                  [&vertices](HaloScene& scene, GfxDevice& device)
                  {
                      // The same vertices, built the same way; one strip per halo.
                      vertices.resize(size_t(kHalos) * HaloManager::kVerticesPerHalo);
                      const int count = scene.manager->BuildVertices(scene.camera->GetWorldToCameraMatrix(), scene.camera->GetCullingMask(),
                                                                     vertices.data());
                      Material* material = HaloManager::GetHaloMaterial();
                      Shader* shader = material->GetShader();
                      const Matrix4x4f view = device.GetViewMatrix();
                      // BuildVertices was given the world-to-camera matrix, so the positions are
                      // already in view space. Leaving the camera's view matrix set would apply it
                      // twice; the saved one is put back after the last strip.
                      device.SetViewMatrix(Matrix4x4f::identity);
                      const ChannelAssigns* channels = material->SetPassWithShader(0, shader, Kromel::GetSharedPassContext(),
                                                                                   shader->GetShader()->GetActiveSubShaderIndex());
                      // count is in halos, not vertices: halo h starts at vertex h * 21, so halo 2
                      // starts at 42.
                      for (int h = 0; h < count; ++h)
                      {
                          device.ImmediateBegin(kPrimitiveTriangleStrip, channels);
                          for (int i = 0; i < HaloManager::kVerticesPerHalo; ++i)
                          {
                              const HaloManager::HaloVertex& v = vertices[size_t(h) * HaloManager::kVerticesPerHalo + i];
                              // Colour and texture coordinates come before the position, as usual
                              // in immediate mode, where the vertex call takes the attributes set
                              // last. Colour bytes are scaled to 0..1, so 200 becomes about 0.784.
                              device.ImmediateColor(v.color.r / 255.0f, v.color.g / 255.0f, v.color.b / 255.0f, v.color.a / 255.0f);
                              device.ImmediateTexCoordAll(v.uv.x, v.uv.y, 0.0f);
                              device.ImmediateVertex(v.position.x, v.position.y, v.position.z);
                          }
                          device.ImmediateEnd();
                      }
                      device.SetViewMatrix(view);
                  });
}
} // namespace

BENCHMARK_CAPTURE(HalosEngine, inView, false)->Name("camera/halos_3120/engine")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HalosNaive, inView, false)->Name("camera/halos_3120/naive")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HalosEngine, clipped, true)->Name("camera/halos_3120_clipped/engine")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HalosNaive, clipped, true)->Name("camera/halos_3120_clipped/naive")->Unit(benchmark::kMillisecond);

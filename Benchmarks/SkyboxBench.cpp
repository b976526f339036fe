// Skybox drawing on the OpenGL device.
//
// - camera/skybox_draw: 1,000 Skybox::RenderSkybox calls of a one-pass
//   (sphere) skybox material for a perspective camera into a 64 x 64
//   viewport, then glFinish (engine), against a plain loop that sets the same
//   world and projection matrices, applies the same pass and draws the same
//   static sphere buffer through the device (peer "naive").
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchEngine.h"
#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/SkyboxGenerator.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Serves both as the length of each inner loop and as the factor in SetItemsProcessed, so the
// reported rate counts single sky draws, not frames.
const int kSkyDraws = 1000;
const int kTargetSize = 64;

const char* const kSkySource = R"(Shader "Bench/Sky" {
SubShader { Pass { Cull Off ZWrite Off
  Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLSL
#ifdef VERTEX
varying vec3 dir;
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; dir = gl_MultiTexCoord0.xyz; }
#endif
#ifdef FRAGMENT
varying vec3 dir;
void main () { gl_FragData[0] = vec4 (dir * 0.5 + 0.5, 1.0); }
#endif
" } }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
} } })";

// The static makes one device on the first call, and both benchmarks share it. A null result is
// kept too, so creation is not tried again. The device is installed anew on each call, whatever
// device was current before.
GfxDeviceGL* SkyBenchDevice()
{
    static GfxDeviceGL* device = CreateGLGfxDevice();
    if (device != nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    return device;
}

// The material, a camera looking slightly up, and the 64 x 64 viewport.
struct SkyBenchScene
{
    // The shader system is started before the shader is parsed, and the shader exists before the
    // material built from it. The objects are reset before they are joined, and the camera shares
    // a game object with the transform, from which it takes its position and view.
    SkyBenchScene()
    {
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        Kromel::g_GlobalFogMode = kFogDisabled;
        shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScript(kSkySource);
        material = Material::CreateMaterial(*shader, 0);
        go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
        transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
        camera = static_cast<Camera*>(Object::Produce(CLASS_Camera, 0, kMemBaseObject, kCreateRegistered));
        go->Reset();
        transform->Reset();
        camera->Reset();
        go->AddComponentInternal(transform);
        go->AddComponentInternal(camera);
        transform->SetPosition(Vector3f(3.0f, 1.0f, -2.0f));
        transform->SetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), -0.3f));
        // An aspect of 1 matches the square kTargetSize viewport.
        camera->SetAspect(1.0f);
    }
    // Both benchmarks build their own scene, so everything made for one goes here: the shared
    // sphere buffer and vertex formats first, then the components before their game object and the
    // material before its shader. The device outlives the scene, so its remembered state is
    // dropped last.
    ~SkyBenchScene()
    {
        SkyboxGenerator::ReleaseSkyboxVertexBuffers();
        GetMeshVertexFormatManager().ReleaseAll();
        DestroySingleObject(camera);
        DestroySingleObject(transform);
        DestroySingleObject(go);
        DestroySingleObject(material);
        DestroySingleObject(shader);
        Material::ResetAllMaterialsCachedPasses();
        GetGfxDevice().InvalidateState();
    }
    // Runs once per iteration. The draws of the naive loop set only world and projection, so they
    // depend on the view matrix set here.
    void BeginFrame(GfxDevice& device)
    {
        device.SetViewport(RectInt(0, 0, kTargetSize, kTargetSize));
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    }

    // The scene owns these objects and its destructor destroys them, so it must not be copied.
    Shader* shader = nullptr;
    Material* material = nullptr;
    Orvik::GameObject* go = nullptr;
    Transform* transform = nullptr;
    Camera* camera = nullptr;
};

void SkyboxDrawEngine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    GfxDeviceGL* device = SkyBenchDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    SkyBenchScene scene;
    // A shader that fails to load must not be timed as if it drew the sky. The early return still
    // runs the scene's destructor.
    if (scene.material->GetPassCount() != 1)
    {
        state.SkipWithError("the sky shader did not load");
        return;
    }
    for (auto _ : state)
    {
        scene.BeginFrame(*device);
        for (int i = 0; i < kSkyDraws; ++i)
            Skybox::RenderSkybox(scene.material, *scene.camera);
        // GL may queue the draws; waiting here puts their completion inside the timed iteration.
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSkyDraws);
}

void SkyboxDrawNaive(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    GfxDeviceGL* device = SkyBenchDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    SkyBenchScene scene;
    Camera& camera = *scene.camera;
    // The matrices RenderSkybox sets: the sky scaled to ten times the far
    // plane around the eye, drawn just inside the far plane.
    const float nearPlane = camera.GetNear() * 0.01f;
    const float farPlane = camera.GetFar() * 10.0f;
    Matrix4x4f projection;
    camera.GetSkyboxProjectionMatrix(nearPlane, projection);
    // With these entries a point at distance d in front of the eye gets a depth of about 0.999999
    // - 1.999999 * nearPlane / d. That is -1 at the near plane and approaches 0.999999 far away,
    // so it stays below 1 and the far plane cuts nothing off.
    projection.Get(2, 2) = -0.99999899f;
    projection.Get(3, 2) = -1.0f;
    projection.Get(2, 3) = -1.99999905f * nearPlane;
    Matrix4x4f world;
    world.SetScale(Vector3f(farPlane, farPlane, farPlane));
    // The sphere is centred on the eye: with the camera at (3, 1, -2), a vertex v lands at v *
    // farPlane + (3, 1, -2).
    world.SetPosition(camera.GetPosition());
    VertexBuffer* buffer = SkyboxGenerator::GetCubemapSkyboxVBO();
    const int vertexCount = SkyboxGenerator::GetCubemapSkyboxVertexCount();
    for (auto _ : state)
    {
        scene.BeginFrame(*device);
        for (int i = 0; i < kSkyDraws; ++i)
        {
            device->SetWorldMatrix(world);
            device->SetProjectionMatrix(projection);
            // SetPass has to come before the draw, as it returns the channels from which the
            // vertex declaration is chosen.
            const ChannelAssigns* channels = scene.material->SetPass(0, Kromel::GetSharedPassContext());
            VertexStreamSource stream;
            stream.buffer = buffer;
            stream.stride = sizeof(SkyboxGenerator::CubemapSkyboxVertex);
            DrawBuffersRange range;
            range.vertexCount = static_cast<uint32_t>(vertexCount);
            // There is no index buffer: one stream and one range draw the vertices in buffer
            // order.
            device->DrawBuffers(nullptr, &stream, 1, &range, 1,
                                SkyboxGenerator::GetCubemapSkyboxVertexDeclaration(channels->GetTargetMap()), *channels);
        }
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSkyDraws);
}
} // namespace

BENCHMARK(SkyboxDrawEngine)->Name("camera/skybox_draw/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(SkyboxDrawNaive)->Name("camera/skybox_draw/naive")->Unit(benchmark::kMillisecond);

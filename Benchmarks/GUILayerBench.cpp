// The legacy GUI layer on the OpenGL device.
//
// - camera/gui_textures_1000: GUILayer::RenderGUILayer of 1,000 enabled GUI
//   textures with borders (the set resolved, sorted by local z, each drawn
//   as its nine-slice grid under a pixel matrix) into a 64 x 64 viewport,
//   then glFinish (engine), against a plain loop over the same elements that
//   calls the free bordered DrawGUITexture with each one's rectangle,
//   texture and colour under one pixel matrix: no set and no sort (peer
//   "naive").
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"

namespace
{
const int kGUIElements = 1000;
const int kTargetSize = 64;

// Creates the device once and makes it current on every call, since cases elsewhere in the process
// install their own. Null means there is no GL device.
GfxDeviceGL* GUIBenchDevice()
{
    static GfxDeviceGL* device = CreateGLGfxDevice();
    if (device != nullptr)
    {
        SetGfxDevice(device);
        SetRealGfxDevice(device);
    }
    return device;
}

// The class id must name T or a type derived from it, because the cast is unchecked. Reset runs
// before the object is handed out, so callers start from default values.
template <class T> T* Make(int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    object->Reset();
    return static_cast<T*>(object);
}

// The built-in GUI shader, a camera with a GUI layer, four textures and the
// elements spread over the viewport at random depths.
struct GUIBenchScene
{
    // The shader comes first, then the textures, the camera with its layer, and last the elements
    // that use the textures. This setup runs before the timed loop.
    GUIBenchScene()
    {
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        for (const BuiltinShaderResource& resource : GetBuiltinShaderResources())
        {
            // If no resource has this id, shader stays null and the engine case reports an error
            // instead of drawing.
            if (resource.localID == 9002)
            {
                shader = Make<Shader>(CLASS_Shader);
                shader->SetScript(resource.source);
            }
        }
        if (shader != nullptr)
            SetGUI2DShaderForTests(shader);
        // Drops elements registered by earlier code, so the layer draws this scene's 1,000 and
        // nothing else.
        GUILayer::ClearElements();
        // Each texture is a red and green gradient with its own blue level: 0, 1/3, 2/3 and 1.
        // Dividing by 15 makes the last of the 16 pixels reach exactly 1.
        for (int t = 0; t < 4; ++t)
        {
            Texture2D* texture = Make<Texture2D>(CLASS_Texture2D);
            texture->InitTexture(16, 16, kTexFormatRGBA32);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    texture->SetPixel(0, x, y, ColorRGBAf(x / 15.0f, y / 15.0f, t / 3.0f, 1.0f));
            texture->Apply(false, false);
            textures.push_back(texture);
        }
        cameraGO = Make<Orvik::GameObject>(CLASS_GameObject);
        cameraGO->AddComponentInternal(Make<Transform>(CLASS_Transform));
        camera = Make<Camera>(CLASS_Camera);
        cameraGO->AddComponentInternal(camera);
        layer = Make<GUILayer>(CLASS_GUILayer);
        cameraGO->AddComponentInternal(layer);
        // Activated once the transform, camera and layer are all attached.
        cameraGO->Activate();
        // The window gets the size of the viewport that both loops set, so the layout and the
        // drawing use the same 64 x 64 area.
        GetRenderManager().SetWindowRect(Rectf(0, 0, kTargetSize, kTargetSize));
        uint32_t seed = 12345;
        // A linear congruential generator on wrapping 32-bit arithmetic. The fixed seed gives both
        // cases the same scene. The shift drops the low bits, which repeat with short periods in
        // such a generator; the first value drawn from 12345 is 342300.
        auto next = [&seed]() { return (seed = seed * 1664525u + 1013904223u) >> 8; };
        for (int i = 0; i < kGUIElements; ++i)
        {
            Orvik::GameObject* go = Make<Orvik::GameObject>(CLASS_GameObject);
            Transform* transform = Make<Transform>(CLASS_Transform);
            go->AddComponentInternal(transform);
            // x and y are fractions of the viewport from 0 to 0.99 in steps of 0.01. z is a whole
            // number from 0 to 999, unrelated to the creation order, so the layer has real sorting
            // to do.
            transform->SetLocalPosition(Vector3f((next() % 100) / 100.0f, (next() % 100) / 100.0f, float(next() % 1000)));
            transform->SetLocalScale(Vector3f(0.1f, 0.1f, 1.0f));
            GUITexture* element = Make<GUITexture>(CLASS_GUITexture);
            go->AddComponentInternal(element);
            // The four textures take turns, 250 elements each. After the depth sort, neighbours in
            // drawing order often have different textures.
            element->SetTexture(textures[i % 4]);
            element->SetBorders(2, 2, 2, 2);
            element->SetColor(ColorRGBAf(1, 1, 1, 1));
            go->Activate();
            gameObjects.push_back(go);
            elements.push_back(element);
        }
        // Runs after the last element has been activated, so all of them are in the count.
        GUILayer::CountElements();
    }
    // Takes the scene out of the global state it entered. The elements are deactivated before the
    // layer's set is cleared, and the shader override goes after the cached passes have been
    // reset. The final invalidation keeps the next case from relying on device state cached here.
    ~GUIBenchScene()
    {
        for (Orvik::GameObject* go : gameObjects)
            go->Deactivate(Orvik::kDeactivateNormal);
        GUILayer::ClearElements();
        cameraGO->Deactivate(Orvik::kDeactivateNormal);
        GetMeshVertexFormatManager().ReleaseAll();
        Material::ResetAllMaterialsCachedPasses();
        SetGUI2DShaderForTests(nullptr);
        GetGfxDevice().InvalidateState();
    }

    Shader* shader = nullptr;
    std::vector<Texture2D*> textures;
    Orvik::GameObject* cameraGO = nullptr;
    Camera* camera = nullptr;
    GUILayer* layer = nullptr;
    std::vector<Orvik::GameObject*> gameObjects;
    std::vector<GUITexture*> elements;
};

void GUITexturesEngine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    GfxDeviceGL* device = GUIBenchDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    // Built after the device is installed, because the constructor creates textures and shaders.
    // Its destructor runs when the function returns, after the last timed iteration.
    GUIBenchScene scene;
    // The null tests come first so that GetPassCount is not called on a missing material. Exactly
    // one pass is required.
    if (scene.shader == nullptr || GetGUI2DMaterial() == nullptr || GetGUI2DMaterial()->GetPassCount() != 1)
    {
        state.SkipWithError("the GUI shader did not load");
        return;
    }
    for (auto _ : state)
    {
        device->SetViewport(RectInt(0, 0, kTargetSize, kTargetSize));
        scene.layer->RenderGUILayer();
        // Inside the timed loop, so an iteration includes the rasterisation and not just the
        // submission of commands.
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGUIElements);
}

void GUITexturesNaive(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    GfxDeviceGL* device = GUIBenchDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no GL device");
        return;
    }
    GUIBenchScene scene;
    // Read once before the loop. The camera does not move, so each element's screen rectangle is
    // worked out against the same area.
    const RectT<float> cameraRect = scene.camera->GetCameraRect(true);
    for (auto _ : state)
    {
        device->SetViewport(RectInt(0, 0, kTargetSize, kTargetSize));
        // Taken before LoadPixelMatrix replaces the matrices, and in scope until the end of the
        // iteration, after glFinish.
        DeviceMVPMatricesState saved(*device);
        LoadPixelMatrix(Rectf(0, 0, cameraRect.width, cameraRect.height), *device, true, false);
        // Walks the elements in creation order. The four 255s are the same opaque white that the
        // scene gave each element as 1, 1, 1, 1.
        for (GUITexture* element : scene.elements)
            DrawGUITexture(element->GetScreenRect(cameraRect), element->GetTexture(), element->GetLeftBorder(), element->GetRightBorder(),
                           element->GetTopBorder(), element->GetBottomBorder(), ColorRGBA32(255, 255, 255, 255));
        glFinish();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kGUIElements);
}
} // namespace

BENCHMARK(GUITexturesEngine)->Name("camera/gui_textures_1000/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(GUITexturesNaive)->Name("camera/gui_textures_1000/naive")->Unit(benchmark::kMillisecond);

// What the camera drawing tests share: mesh renderers on game objects of
// their own, a camera's frame drawn and read back on the current device, and
// a frame drawn directly and through the device client with and without its
// render thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSupport.h"

// A mesh renderer of the mesh with one material on an inactive game object
// placed at the position, turned and scaled; the caller activates it.
inline MeshRenderer& MakeInactiveMeshRenderer(SceneTestObjects& objects, Mesh& mesh, Material* material, const Vector3f& position,
                                              const Quaternionf& rotation = Quaternionf::identity(),
                                              const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f))
{
    Orvik::GameObject& go = objects.MakeGameObject(false);
    go.GetComponent<Transform>().SetLocalTRS(position, rotation, scale);
    MeshRenderer& renderer = objects.Make<MeshRenderer>(CLASS_MeshRenderer);
    go.AddComponentInternal(&renderer);
    renderer.SetSharedMesh(PPtr<Mesh>(&mesh));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(material), 0);
    return renderer;
}

// The camera culls and renders a frame of size x size pixels on the current
// device; its pixels (RGBA, bottom row first).
inline std::vector<uint8_t> DrawCameraFrame(
    Camera& camera, int size, const std::function<void()>& afterRender = [] {})
{
    GfxDevice& device = GetGfxDevice();
    BeginClipSpaceFrame(device, size);
    {
        CullResults results;
        camera.Cull(results);
        camera.Render(results, Kromel::GetSharedPassContext(), kRenderFlagSetRenderTarget);
    }
    afterRender();
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, size, size, pixels.data()));
    device.EndFrame();
    return pixels;
}

// The frame draw() makes (its scene built and destroyed inside), directly and
// through the client with and without a render thread: all three must agree.
// afterFrame() runs after each device's frame (a pool's textures belong to the
// device that made them). The shared GL device is current again afterwards.
inline std::vector<uint8_t> DrawDirectlyAndThroughClient(
    const std::function<std::vector<uint8_t>()>& draw, const std::function<void()>& afterFrame = [] {})
{
    const std::vector<uint8_t> direct = draw();
    afterFrame();
    for (const bool threaded : {false, true})
    {
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        }
        EXPECT_NE(nullptr, client);
        if (client == nullptr)
            break;
        SetGfxDevice(client);
        const std::vector<uint8_t> frame = draw();
        afterFrame();
        EXPECT_TRUE(frame == direct) << (threaded ? "through the render thread" : "through the client");
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
    UseSharedTestGLDevice();
    return direct;
}

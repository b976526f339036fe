// The shared fixture of the terrain's drawing tests on the shared GL test
// device: the device and the shader system set up, and the vertex formats
// and material passes other tests made for their own devices released
// before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

// The terrain drawing tests' frame and their golden comparison's tolerance.
constexpr int kTerrainGLFrameSize = 128;
constexpr int kTerrainGLChannelTolerance = 3;
constexpr int kTerrainGLMaxOffPixels = 40;

// Draws a renderer seen by the camera with its material's first pass.
inline void DrawWithFirstPass(GfxDevice& device, const Camera& camera, BaseRenderer& renderer, Material& material)
{
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetWorldMatrix(renderer.GetTransformInfo().worldMatrix);
    const ChannelAssigns* channels = material.SetPass(0, Kromel::GetSharedPassContext());
    EXPECT_NE(nullptr, channels);
    if (channels != nullptr)
        renderer.Render(0, *channels);
}

// The frame's pixels as the device captures them.
inline std::vector<uint8_t> CaptureTerrainGLFrame(GfxDevice& device)
{
    std::vector<uint8_t> pixels(size_t(kTerrainGLFrameSize) * kTerrainGLFrameSize * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kTerrainGLFrameSize, kTerrainGLFrameSize, pixels.data()));
    return pixels;
}

class TerrainGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Kromel::InitKromel();
        m_Device = SharedTestGLDevice();
        if (m_Device == nullptr)
            GTEST_SKIP() << "no GL device";
        Kromel::ShaderPassContextStaticInitialize();
        ResetDeviceObjects();
    }
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        ResetDeviceObjects();
        UseSharedTestGLDevice().InvalidateState();
    }
    static void ResetDeviceObjects()
    {
        Material::ResetAllMaterialsCachedPasses();
        // Made with the engine's run-time initialisation, which the first
        // terrain scope runs.
        if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
            formats->ReleaseAll();
    }
    // A threaded client over the GL device, made the current device; null
    // when it could not be made.
    static GfxDevice* StartThreadedDevice()
    {
        ResetDeviceObjects();
        InstallGLGfxDeviceFactory();
        GfxDevice* client = nullptr;
        {
            LogCapture console(LogCapture::kConsole);
            client = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
        }
        if (client != nullptr)
            SetGfxDevice(client);
        return client;
    }
    // Back to drawing directly on the shared GL device.
    static void EndThreadedDevice(GfxDevice* client)
    {
        ResetDeviceObjects();
        ORVIK_DELETE(client, kMemGfxDevice);
        SetGfxDevice(nullptr);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        UseSharedTestGLDevice();
    }

    GfxDeviceGL* m_Device = nullptr;
};

// The shared fixture of the terrain's drawing tests on the shared GL test
// device: the device and the shader system set up, and the vertex formats
// and material passes other tests made for their own devices released
// before and after each test.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Testing/GLTestSupport.h"

// The terrain drawing tests' frame and their golden comparison's tolerance.
constexpr int kTerrainGLFrameSize = 128;
constexpr int kTerrainGLChannelTolerance = 3;
constexpr int kTerrainGLMaxOffPixels = 40;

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

    GfxDeviceGL* m_Device = nullptr;
};

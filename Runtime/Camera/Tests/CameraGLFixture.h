// The camera GL tests' fixture: the shared GL device with its capabilities,
// a camera test scope, the temporary-texture pool, a window of the given
// size and a script mapper holding the copy shader; and a frame drawn
// directly and through the device client with and without a render thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Testing/BlitCopyTestSupport.h"
#include "Testing/CameraFrameTestSupport.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

// An unlit shader drawing "_Color", with the sub-shader's state lines (tags,
// culling, blending) given by the test.
inline std::string TestUnlitColorShaderSource(const char* name, const char* state = "")
{
    return std::string("Shader \"") + name + "\" {\nProperties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\nSubShader {\n" + state +
           "\nPass {\n  Program \"vp\" {\n    SubProgram \"opengl \" {\n      Bind \"vertex\" Vertex\n      Vector 0 [_Color]\n"
           "      \"!!GLSL\n#ifdef VERTEX\nvoid main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
           "#ifdef FRAGMENT\nuniform vec4 _Color;\nvoid main () { gl_FragData[0] = _Color; }\n#endif\n\"\n    }\n  }\n"
           "  Program \"fp\" { SubProgram \"opengl \" { \"!!GLSL\" } }\n}\n}\n}\n";
}

template <int kWindowSize> class CameraGLFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_GL = SharedTestGLDevice();
        if (m_GL == nullptr)
            GTEST_SKIP() << "no GL device";
        m_SavedCaps = gGraphicsCaps;
        {
            LogCapture console(LogCapture::kConsole);
            gGraphicsCaps.InitGL();
        }
        m_Scope = std::make_unique<CameraTestScope>();
        SetGfxDevice(m_GL);
        SetRealGfxDevice(m_GL);
        Kromel::InitKromel();
        Kromel::ShaderPassContextStaticInitialize();
        m_OwnsPool = GetRenderBufferManagerPtr() == nullptr;
        if (m_OwnsPool)
            RenderBufferManager::InitRenderBufferManager();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kWindowSize), float(kWindowSize)));
        m_Mapper = &m_Scope->objects.Make<ScriptMapper>(CLASS_ScriptMapper);
        m_Mapper->AddShader(TestBlitCopyShader());
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
    }
    void TearDown() override
    {
        if (m_GL == nullptr)
            return;
        GetRenderBufferManager().Cleanup();
        if (m_OwnsPool)
            RenderBufferManager::CleanupRenderBufferManager();
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        m_Scope.reset();
        m_GL->InvalidateState();
        gGraphicsCaps = m_SavedCaps;
    }
    static const uint8_t* Pixel(const std::vector<uint8_t>& frame, int x, int y) { return frame.data() + (y * kWindowSize + x) * 4; }

    // The frame draw() makes (its scene built and destroyed inside), directly
    // and through the client with and without a render thread: all three
    // must agree. The pool's textures belong to the device that made them,
    // so the pool is emptied after each device's frame.
    template <class Draw> std::vector<uint8_t> DrawEverywhere(Draw draw)
    {
        return DrawDirectlyAndThroughClient(draw, [] { GetRenderBufferManager().Cleanup(); });
    }

    KeepGfxDevices m_Keep;
    GfxDeviceGL* m_GL = nullptr;
    GraphicsCaps m_SavedCaps;
    bool m_OwnsPool = false;
    ScriptMapper* m_Mapper = nullptr;
    std::unique_ptr<CameraTestScope> m_Scope;
};

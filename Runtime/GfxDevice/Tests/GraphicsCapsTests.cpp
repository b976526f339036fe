// The GPU check, extension-list search, the anti-aliasing budget and the
// derived rendering-path flags.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
// An OpenGL-reporting device, so the GPU check applies.
class OpenGLReportingDevice : public RecordingGfxDevice
{
public:
    OpenGLReportingDevice() { m_Renderer = kGfxRendererOpenGL; }
};

TEST(GraphicsCaps, GPUCheckWantsRealOpenGLTwoOrLater)
{
    // The test swaps the process-wide device, so each stack-allocated device is taken out with
    // SetGfxDevice(nullptr) once its checks are done.
    OpenGLReportingDevice device;
    SetGfxDevice(&device);
    GraphicsCaps caps;
    // Version 30 would pass the version test, so the refusal here can come from the renderer
    // string alone.
    caps.rendererString = "GDI Generic";
    caps.glVersion = 30;
    EXPECT_EQ("OpenGL drivers are required to run Orvik with the OpenGL renderer", caps.CheckGPUSupported());
    caps.rendererString = "Old Card";
    // The version is major times ten plus minor, so 14 is printed as 1.4 and 20 is the lowest
    // accepted value. An empty string means the GPU is supported.
    caps.glVersion = 14;
    EXPECT_EQ("OpenGL 2.0 is required. Your GPU (Old Card) only supports OpenGL 1.4", caps.CheckGPUSupported());
    caps.glVersion = 20;
    EXPECT_EQ("", caps.CheckGPUSupported());
    SetGfxDevice(nullptr);

    // Another renderer is not checked.
    RecordingGfxDevice nullDevice;
    SetGfxDevice(&nullDevice);
    caps.glVersion = 0;
    EXPECT_EQ("", caps.CheckGPUSupported());
    SetGfxDevice(nullptr);
}

TEST(GraphicsCaps, ExtensionsMatchWholeWords)
{
    // GL_ARB_foo is also the start of the next word, so a plain substring search would give wrong
    // answers on this list.
    const char* list = "GL_ARB_foo GL_ARB_foo_bar GL_EXT_x";
    EXPECT_TRUE(FindGLExtension(list, "GL_ARB_foo_bar"));
    EXPECT_TRUE(FindGLExtension(list, "GL_ARB_foo"));
    EXPECT_TRUE(FindGLExtension(list, "GL_EXT_x"));
    // These three do occur in the list as text, but as the front of a word, the tail of a word,
    // and two words with their space. None is one whole entry.
    EXPECT_FALSE(FindGLExtension(list, "GL_ARB_fo"));
    EXPECT_FALSE(FindGLExtension(list, "ARB_foo"));
    EXPECT_FALSE(FindGLExtension(list, "GL_ARB_foo GL_ARB_foo_bar"));
    EXPECT_FALSE(FindGLExtension(list, ""));
    EXPECT_FALSE(FindGLExtension(list, nullptr));
    EXPECT_FALSE(FindGLExtension(nullptr, "GL_EXT_x"));
}

TEST(GraphicsCaps, AntiAliasingHalvesUntilTheFrameFitsTheBudget)
{
    // The budget is read from the global caps, so they are copied here and put back at the end for
    // later tests.
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.hasMultiSample = true;
    gGraphicsCaps.videoMemoryMB = 256.0f;
    // Budget 131072 KB: 8 samples need 137700 KB, 4 need 72900 KB.
    EXPECT_EQ(4, ChooseSuitableFSAALevel(1920, 1080, 4, 4, 4, 8));
    // With 4/9 of the pixels, 8 samples need 61200 KB, so nothing is halved.
    EXPECT_EQ(8, ChooseSuitableFSAALevel(1280, 720, 4, 4, 4, 8));
    // 2 samples that do not fit become 1, reported as none.
    gGraphicsCaps.videoMemoryMB = 20.0f;
    EXPECT_EQ(0, ChooseSuitableFSAALevel(1920, 1080, 4, 4, 4, 2));
    gGraphicsCaps.hasMultiSample = false;
    // A frame this small fits even the reduced budget, so the 0 comes from the missing multisample
    // support.
    EXPECT_EQ(0, ChooseSuitableFSAALevel(16, 16, 4, 4, 4, 4));
    gGraphicsCaps = saved;
}

TEST(GraphicsCaps, RenderingPathsNeedShaderLevelThirtyAndTheRenderTextureFeatures)
{
    GraphicsCaps caps;
    caps.shaderCapsLevel = 30;
    caps.hasRenderToTexture = caps.hasNativeDepthTexture = caps.hasPackedDepthStencil = caps.hasRenderTargetStencil = true;
    caps.maxMRTs = 4;
    // The path flags are computed by this call, so it has to be repeated after every change to the
    // inputs.
    caps.SharedCapsPostInitialize();
    // This machine has well over 450 MB.
    EXPECT_TRUE(caps.hasPrePassRenderLoop);
    EXPECT_TRUE(caps.hasDeferredRenderLoop);
    // Three render targets rule out only the deferred path; the pre-pass path stays until packed
    // depth-stencil goes as well.
    caps.maxMRTs = 3;
    caps.SharedCapsPostInitialize();
    EXPECT_TRUE(caps.hasPrePassRenderLoop);
    EXPECT_FALSE(caps.hasDeferredRenderLoop);
    caps.hasPackedDepthStencil = false;
    caps.SharedCapsPostInitialize();
    EXPECT_FALSE(caps.hasPrePassRenderLoop);
    EXPECT_FALSE(GraphicsCaps().hasPrePassRenderLoop);
}

TEST(MatrixStack, PushPopAndItsLimits)
{
    MatrixStack stack;
    LogCapture log;
    // A new stack already holds one identity entry, and popping that last one logs an error and
    // leaves it in place.
    stack.Pop();
    EXPECT_EQ(1, log.Count("Matrix stack empty", LogType_Error));
    EXPECT_EQ(1, stack.GetCurrentDepth());
    EXPECT_TRUE(stack.GetMatrix().IsIdentity());

    Matrix4x4f m;
    m.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    stack.Push(m);
    // The identity overwrites only the current entry, so the pop has to bring m back.
    stack.SetCurrentIdentity();
    stack.Pop();
    EXPECT_EQ(m.GetPosition().y, stack.GetMatrix().GetPosition().y);

    // Push without an argument duplicates the current matrix, so multiplying by m adds the
    // translations: y is 2 + 2 = 4.
    stack.Push();
    stack.MultMatrix(m);
    EXPECT_EQ(4.0f, stack.GetMatrix().GetPosition().y);
    // Back to depth 1, so that 15 pushes land exactly on the limit of 16. One more is refused with
    // an error and the depth stays put.
    stack.Reset();
    for (int i = 0; i < 15; ++i)
        stack.Push();
    EXPECT_EQ(16, stack.GetCurrentDepth());
    stack.Push();
    EXPECT_EQ(1, log.Count("Matrix stack full depth reached", LogType_Error));
    EXPECT_EQ(16, stack.GetCurrentDepth());
}
} // namespace

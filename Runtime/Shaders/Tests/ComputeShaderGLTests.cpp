// Compute shaders dispatched for real on the OpenGL device: a kernel that
// doubles 1,024 floats, directly and through the device client with and
// without its render thread; textures, in-buffers, counters and images on
// their bind points; sources that do not compile, dispatches beyond the
// device's limits, GL objects given back on release, the draws' program
// bound again after a dispatch; and the dispatch message where the device
// has no compute support.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Testing/ComputeTestShader.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ShaderTestClasses.h"

namespace computegl
{
using Kromel::FastPropertyName;

// The values index kModeNames, so both lists must stay in the same order.
enum Mode
{
    kDirect,
    kClient,
    kRenderThread
};
const char* const kModeNames[] = {"direct", "client without a render thread", "client with a render thread"};

// Runs `body` with the GL device as the current device in the mode: the
// shared device itself, or a client (with or without a render thread) over
// a GL device of its own, destroyed afterwards.
template <class Body> void WithGLDevice(Mode mode, Body body)
{
    // The shared device outlives the call, so this path returns before the teardown below, which
    // is meant for a device made here.
    if (mode == kDirect)
    {
        body(static_cast<GfxDevice&>(UseSharedTestGLDevice()));
        return;
    }
    InstallGLGfxDeviceFactory();
    GfxDevice* client = nullptr;
    {
        LogCapture console(LogCapture::kConsole);
        // Just kRenderThread passes the threaded flag; kClient passes 0 and goes through the same
        // client layer without the extra thread.
        client = CreateClientGfxDevice(kGfxRendererOpenGL, mode == kRenderThread ? kGfxCreateThreaded : 0);
    }
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    body(*client);
    // With a render thread, calls made by the body may still be queued. They have to run before
    // the client is deleted, and the delete must come before the mode and the shared device are
    // put back.
    client->FinishRendering();
    ORVIK_DELETE(client, kMemGfxDevice);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    // Another device has been issuing GL calls, so the shared one must not go on trusting the
    // state it remembered from before.
    UseSharedTestGLDevice().InvalidateState();
}

// Skips its tests when there is no GL device or the context lacks compute shaders. A skip in SetUp
// keeps the test body from running. The capability flag is read after the device has been asked
// for.
class ComputeShaderGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterShaderTestClassesOnce();
        if (SharedTestGLDevice() == nullptr)
            GTEST_SKIP() << "no GL device";
        if (!gGraphicsCaps.hasComputeShaders)
            GTEST_SKIP() << "the GL context has no compute shaders";
    }
    // Tests here also call GL directly, so the device forgets its remembered state before the next
    // test starts.
    void TearDown() override { UseSharedTestGLDevice().InvalidateState(); }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // device switches a test makes.
    KeepGfxDevices m_Keep;
};

// Runs from -300 at 0 to 467.25 at 1023 in steps of 0.75. These values, and their doubles and
// halves, are exact in a float, which lets the results be compared for equality instead of within
// a tolerance.
float Input(int i)
{
    return static_cast<float>(i) * 0.75f - 300.0f;
}
} // namespace computegl

using namespace computegl;

// Runs three dispatches on one buffer and reads it back after each, so a later result builds on
// the earlier ones. The readback has to wait for the dispatch even when the render thread is the
// one that executes it.
TEST_F(ComputeShaderGLTest, DoublingABufferOf1024FloatsGivesTheDoubledValuesInEveryThreadingMode)
{
    for (Mode mode : {kDirect, kClient, kRenderThread})
    {
        // Kept outside the lambda because the comparison happens after the mode's device is gone.
        std::vector<float> results[3];
        WithGLDevice(mode,
                     [&](GfxDevice& device)
                     {
                         ComputeShader* shader = MakeComputeTestShader(device.GetRenderer());
                         const int kernel = shader->FindKernel(FastPropertyName("CSDouble"));
                         ASSERT_EQ(0, kernel);
                         ASSERT_TRUE(shader->GetKernelRuntime(kernel)->programHandle.IsValid());
                         std::vector<float> values(1024);
                         for (int i = 0; i < 1024; ++i)
                             values[i] = Input(i);
                         {
                             // The inner scope ends the buffer's life while the device that holds
                             // it is still current; the shader is likewise destroyed before the
                             // lambda returns.
                             ComputeBuffer buffer(1024, 4, 0);
                             buffer.SetData(values.data(), values.size() * 4);
                             const float scale = 2.0f;
                             const uint32_t count = 1024;
                             shader->SetValueParam(FastPropertyName("_Scale"), 4, &scale);
                             shader->SetValueParam(FastPropertyName("_Count"), 4, &count);
                             shader->SetBufferParam(kernel, FastPropertyName("_Data"), buffer.GetBufferHandle());
                             // For 16 groups to reach all 1024 elements, each group has to process
                             // at least 64 of them.
                             shader->DispatchComputeShader(kernel, 16, 1, 1);
                             // The fill of -1 equals none of the expected values, so a readback
                             // that writes nothing cannot pass for a result.
                             results[0].assign(1024, -1.0f);
                             buffer.GetData(results[0].data(), 1024 * 4);
                             // Nothing changed: the same constants, still bound, double again.
                             shader->DispatchComputeShader(kernel, 16, 1, 1);
                             results[1].assign(1024, -1.0f);
                             buffer.GetData(results[1].data(), 1024 * 4);
                             // A new scale and count reach the kernel: the first 100 halve.
                             const float half = 0.5f;
                             const uint32_t first = 100;
                             shader->SetValueParam(FastPropertyName("_Scale"), 4, &half);
                             shader->SetValueParam(FastPropertyName("_Count"), 4, &first);
                             shader->DispatchComputeShader(kernel, 16, 1, 1);
                             results[2].assign(1024, -1.0f);
                             buffer.GetData(results[2].data(), 1024 * 4);
                         }
                         DestroySingleObject(shader);
                     });
        for (int i = 0; i < 1024; ++i)
        {
            ASSERT_EQ(Input(i) * 2.0f, results[0][i]) << kModeNames[mode] << " at " << i;
            ASSERT_EQ(Input(i) * 4.0f, results[1][i]) << kModeNames[mode] << " at " << i;
            // Over the three dispatches, element 0 goes -300, -600, -1200 and then back to -600,
            // because the last one halves it. Element 100 goes -225, -450, -900 and stays there,
            // as it lies just past the new count of 100.
            ASSERT_EQ(i < 100 ? Input(i) * 2.0f : Input(i) * 4.0f, results[2][i]) << kModeNames[mode] << " at " << i;
        }
        // GL holds an error until it is read, so a single check at the end also catches one raised
        // by an earlier call on this context.
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError()) << kModeNames[mode];
    }
}

// Gives each kind of binding its own recognizable share of the output, so that a resource landing
// on the wrong bind point shows up as a wrong number. The image and the counter are checked
// separately from the float results.
TEST_F(ComputeShaderGLTest, TexturesInBuffersCountersAndImagesReachTheirBindPoints)
{
    for (Mode mode : {kDirect, kRenderThread})
    {
        std::vector<float> out(16, -1.0f);
        // Starts at 99, which is neither of the expected values 0 and 16, so a failed readback is
        // noticed.
        uint32_t counted[2] = {99, 99};
        // Declared out here because the image is read back and deleted after the device that
        // filled it has gone.
        TextureID image;
        WithGLDevice(mode,
                     [&](GfxDevice& device)
                     {
                         ComputeShader* shader = MakeComputeTestShader(device.GetRenderer());
                         const int kernel = shader->FindKernel(FastPropertyName("CSGather"));
                         ASSERT_EQ(1, kernel);
                         // Red holds 0, 10, 20 up to 150 and the other channels stay 0. The
                         // kernel's result contains the red value back on its 0 to 255 scale.
                         uint8_t texels[16 * 4] = {};
                         for (int i = 0; i < 16; ++i)
                             texels[i * 4] = static_cast<uint8_t>(i * 10);
                         const TextureID texture = device.CreateTextureID();
                         image = device.CreateTextureID();
                         device.UploadTexture2D(texture, kTexDim2D, texels, sizeof(texels), 4, 4, kTexFormatRGBA32, 1, 0, kTexUsageNone,
                                                kTexColorSpaceLinear);
                         // Nearest filtering keeps neighbouring texels from blending, which would
                         // spoil the exact sums expected below.
                         device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
                         const uint8_t blank[16 * 4] = {};
                         // The blank upload gives the image its 4x4 storage. Zero is not an
                         // expected red or alpha value, so texels the kernel missed would stand
                         // out.
                         device.UploadTexture2D(image, kTexDim2D, blank, sizeof(blank), 4, 4, kTexFormatRGBA32, 1, 0, kTexUsageNone,
                                                kTexColorSpaceLinear);
                         {
                             // Type 2 gives the result buffer a counter, while the two type 0
                             // buffers have none. The counts buffer has room for two 32-bit
                             // values.
                             ComputeBuffer in(16, 4, 0), result(16, 4, 2), counts(2, 4, 0);
                             float inputs[16];
                             for (int i = 0; i < 16; ++i)
                                 inputs[i] = 1000.0f * static_cast<float>(i);
                             in.SetData(inputs, sizeof(inputs));
                             const uint32_t zeros[2] = {0, 0};
                             counts.SetData(zeros, sizeof(zeros));
                             const float scale = 0.25f;
                             shader->SetValueParam(FastPropertyName("_Scale"), 4, &scale);
                             shader->SetTextureParam(kernel, FastPropertyName("_Tex"), texture);
                             shader->SetBufferParam(kernel, FastPropertyName("_In"), in.GetBufferHandle());
                             shader->SetBufferParam(kernel, FastPropertyName("_Out"), result.GetBufferHandle());
                             shader->SetTextureParam(kernel, FastPropertyName("_Image"), image);
                             shader->DispatchComputeShader(kernel, 1, 1, 1);
                             result.GetData(out.data(), 16 * 4);
                             // Offset 4 is in bytes, so the count lands in the second element and
                             // the first keeps the zero uploaded above. Both are checked, which
                             // also catches a copy that ignores the offset.
                             ComputeBuffer::CopyCount(&result, &counts, 4);
                             counts.GetData(counted, sizeof(counted));
                         }
                         // Just the input texture goes here; the image is still needed for the
                         // readback after the mode has ended.
                         device.DeleteTexture(texture);
                         DestroySingleObject(shader);
                     });
        // Input buffer, texture and constant add up: element 3 is 3000 + 30 + 0.25 = 3030.25.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(1000.0f * static_cast<float>(i) + static_cast<float>(i * 10) + 0.25f, out[i]) << kModeNames[mode] << " at " << i;
        EXPECT_EQ(0u, counted[0]) << kModeNames[mode];
        EXPECT_EQ(16u, counted[1]) << kModeNames[mode] << ": the counter of the out-buffer counted every thread";

        // The image, read back from GL once the device is the shared one again.
        const GLuint name = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(image));
        // Binding name 0 would read GL's default texture instead of the image, so the test stops
        // here if the ID no longer maps to a texture.
        ASSERT_NE(0u, name);
        uint8_t pixels[16 * 4] = {};
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The raw binds above went past the device, which could otherwise believe an older texture
        // is still bound.
        UseSharedTestGLDevice().InvalidateState();
        for (int i = 0; i < 16; ++i)
        {
            // Red falls from 255 to 105 and green rises from 0 to 255, in steps of 10 and 17. The
            // tolerance of 1 allows for rounding when the shader's floats are stored as bytes.
            EXPECT_NEAR(255 - i * 10, pixels[i * 4], 1) << kModeNames[mode] << " at " << i;
            EXPECT_NEAR(i * 17, pixels[i * 4 + 1], 1) << kModeNames[mode] << " at " << i;
            EXPECT_EQ(255, pixels[i * 4 + 3]) << kModeNames[mode] << " at " << i;
        }
        UseSharedTestGLDevice().DeleteTexture(image);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError()) << kModeNames[mode];
    }
}

// Watches GL names directly: glIsBuffer and glIsProgram turn false once an object is really
// deleted, whatever the device's own bookkeeping says.
TEST_F(ComputeShaderGLTest, ReleasedBuffersAndShadersGiveTheirGLObjectsBack)
{
    GfxDeviceGL& device = UseSharedTestGLDevice();
    // Counts are compared with this baseline because the device is shared and may already hold
    // buffers.
    const size_t before = device.GetComputeBufferCountGL();
    GLuint storage = 0, counter = 0;
    {
        // Type 4 has a counter, so the buffer owns two GL objects, yet it raises the device's
        // count by one.
        ComputeBuffer buffer(8, 4, 4);
        storage = device.GetComputeBufferNameGL(buffer.GetBufferHandle());
        counter = device.GetComputeCounterNameGL(buffer.GetBufferHandle());
        ASSERT_NE(0u, storage);
        ASSERT_NE(0u, counter);
        EXPECT_TRUE(glIsBuffer(storage));
        EXPECT_EQ(before + 1, device.GetComputeBufferCountGL());
        // Off the device and back: the old GL buffer goes, a new one comes.
        buffer.UnloadFromGfxDevice();
        EXPECT_FALSE(glIsBuffer(storage));
        EXPECT_FALSE(glIsBuffer(counter));
        buffer.ReloadToGfxDevice();
        // Both names must be fetched again after a reload. They are not compared with the old
        // ones, since GL may hand out a freed name a second time.
        storage = device.GetComputeBufferNameGL(buffer.GetBufferHandle());
        counter = device.GetComputeCounterNameGL(buffer.GetBufferHandle());
        EXPECT_TRUE(glIsBuffer(storage));
    }
    EXPECT_FALSE(glIsBuffer(storage));
    EXPECT_FALSE(glIsBuffer(counter));
    EXPECT_EQ(before, device.GetComputeBufferCountGL());

    ComputeShader* shader = MakeComputeTestShader(device.GetRenderer());
    const ComputeShader::KernelRuntime* run = shader->GetKernelRuntime(0);
    ASSERT_NE(nullptr, run);
    // The program name is taken before the runtime data is destroyed, as the kernel's runtime
    // entry cannot be used afterwards.
    const GLuint program = GfxDeviceGL::GetComputeProgramNameGL(run->programHandle);
    EXPECT_TRUE(glIsProgram(program));
    shader->DestroyRuntimeData();
    // GL keeps a deleted program alive while it is in use; this one was never dispatched here, so
    // it goes at once.
    EXPECT_FALSE(glIsProgram(program));
    DestroySingleObject(shader);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// Covers two ways to get no work done: kernels without a program, and group counts the device
// refuses. The same buffer serves both halves and shows at the end that nothing touched it in
// between.
TEST_F(ComputeShaderGLTest, SourcesThatDoNotCompileAndDispatchesBeyondTheLimitsRunNothing)
{
    GfxDeviceGL& device = UseSharedTestGLDevice();
    ComputeShader* shader = MakeComputeTestShader(device.GetRenderer());
    ComputeShaderVariant& variant = shader->GetVariants()[0];
    const char* broken = "#version 430\nlayout(local_size_x = 1) in;\nvoid main() { undeclared = 1; }\n";
    // Editing the stored code changes nothing by itself; AwakeFromLoad below rebuilds the programs
    // from it. The second kernel gets two bytes that are not GLSL text.
    variant.kernels[0].code.assign(reinterpret_cast<const UInt8*>(broken), reinterpret_cast<const UInt8*>(broken) + std::strlen(broken));
    variant.kernels[1].code.assign({0xC0, 0xDE});
    {
        LogCapture log;
        shader->AwakeFromLoad(kDefaultAwakeFromLoad);
        // One error for each of the two broken kernels. The undeclared identifier must appear in
        // the log, so the compiler's own message is passed on.
        EXPECT_EQ(2u, log.Errors().size());
        EXPECT_TRUE(log.Contains("undeclared"));
    }
    // A kernel that failed to compile is still found by name, so its index stays valid while its
    // program handle does not.
    EXPECT_EQ(0, shader->FindKernel(FastPropertyName("CSDouble")));
    EXPECT_FALSE(shader->GetKernelRuntime(0)->programHandle.IsValid());
    ComputeBuffer buffer(64, 4, 0);
    // Element 0 becomes 1 and the rest 0; the checks below read element 0.
    const float ones[64] = {1.0f};
    buffer.SetData(ones, sizeof(ones));
    shader->SetBufferParam(0, FastPropertyName("_Data"), buffer.GetBufferHandle());
    {
        LogCapture log;
        shader->DispatchComputeShader(0, 1, 1, 1);
        // The failure was reported at load, so dispatching the kernel adds no further error.
        EXPECT_TRUE(log.Errors().empty());
    }
    DestroySingleObject(shader);

    // A working kernel, asked for more groups than the device runs (a
    // script's -1 arrives as 4294967295): one error each, nothing runs.
    shader = MakeComputeTestShader(device.GetRenderer());
    shader->SetBufferParam(0, FastPropertyName("_Data"), buffer.GetBufferHandle());
    const float scale = 3.0f;
    const uint32_t count = 64;
    shader->SetValueParam(FastPropertyName("_Scale"), 4, &scale);
    shader->SetValueParam(FastPropertyName("_Count"), 4, &count);
    {
        LogCapture log;
        shader->DispatchComputeShader(0, -1, 1, 1);
        // The limit holds for each dimension: here x is fine and y asks for 1073741824 groups.
        shader->DispatchComputeShader(0, 1, 1 << 30, 1);
        EXPECT_EQ(2u, log.Errors().size());
        // No groups at all is no work and no error.
        shader->DispatchComputeShader(0, 0, 1, 1);
        EXPECT_EQ(2u, log.Errors().size());
    }
    float back[64] = {};
    buffer.GetData(back, sizeof(back));
    // A dispatch that slipped through would have made this 3. The valid dispatch that follows
    // does, which shows the bindings were right all along.
    EXPECT_EQ(1.0f, back[0]);
    shader->DispatchComputeShader(0, 1, 1, 1);
    buffer.GetData(back, sizeof(back));
    EXPECT_EQ(3.0f, back[0]);
    DestroySingleObject(shader);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// A dispatch has to make its own program current in GL, so the device must put the draw's program
// back afterwards.
TEST_F(ComputeShaderGLTest, ADispatchBetweenDrawsLeavesTheDrawsProgramBound)
{
    GfxDeviceGL& device = UseSharedTestGLDevice();
    Kromel::SubProgram* draw = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kNormalShadeProgram, nullptr);
    draw->EnsureCompiled();
    GlslGpuProgram* drawProgram = dynamic_cast<GlslGpuProgram*>(draw->GetGpuProgram());
    ASSERT_NE(nullptr, drawProgram);
    ApplyTestVertexProgram(device, *draw);
    ComputeShader* shader = MakeComputeTestShader(device.GetRenderer());
    // The scale and count stay unset because the buffer's contents do not matter here, just the
    // program left in use.
    ComputeBuffer buffer(64, 4, 0);
    shader->SetBufferParam(0, FastPropertyName("_Data"), buffer.GetBufferHandle());
    shader->DispatchComputeShader(0, 1, 1, 1);
    // Per-draw values go to the program GL has in use: it must be the draw's.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLint>(drawProgram->GetProgramName()), current);
    // GL's current program and the device's own record are checked separately: if they disagreed,
    // later uniform writes could go to the wrong program.
    EXPECT_EQ(drawProgram, device.GetCurrentProgramGL());
    DestroySingleObject(shader);
    device.DestroySubProgram(draw);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// Does not use the fixture, which would skip on a context without compute shaders, a case this
// test can cover as well. It switches the capability off itself.
TEST(ComputeShaderGLWithoutSupport, EveryDispatchLogsThatComputeIsUnsupportedAndTheDeviceMakesNothing)
{
    RegisterShaderTestClassesOnce();
    KeepGfxDevices keep;
    GfxDeviceGL* device = SharedTestGLDevice();
    if (device == nullptr)
        GTEST_SKIP() << "no GL device";
    // The flag is global, so its value is saved here and put back at the end for the tests that
    // follow.
    const bool hadCompute = gGraphicsCaps.hasComputeShaders;
    gGraphicsCaps.hasComputeShaders = false;
    ComputeShader* shader = MakeComputeTestShader(device->GetRenderer());
    // Kernels are still looked up from the shader's data; what is missing is the GL program behind
    // them.
    EXPECT_EQ(0, shader->FindKernel(FastPropertyName("CSDouble")));
    EXPECT_FALSE(shader->GetKernelRuntime(0)->programHandle.IsValid());
    {
        ComputeBuffer buffer(4, 4, 2);
        EXPECT_EQ(0u, device->GetComputeBufferNameGL(buffer.GetBufferHandle()));
        LogCapture log;
        // Three dispatches must give three messages: the message is neither limited to the first
        // dispatch nor dependent on the kernel.
        for (unsigned kernel : {0u, 1u, 2u})
            shader->DispatchComputeShader(kernel, 1, 1, 1);
        EXPECT_EQ(3, log.Count("Platform does not support compute shaders"));
    }
    DestroySingleObject(shader);
    gGraphicsCaps.hasComputeShaders = hadCompute;
}

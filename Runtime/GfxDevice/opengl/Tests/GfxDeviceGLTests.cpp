// The OpenGL device against Mesa (llvmpipe) through EGL: creation and the
// probe's summary, the state cache seen through the counting dispatch table,
// clears and read-back of the offscreen back buffer, error reporting and
// thread ownership.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The nested check is needed because __has_feature is a compiler extension: a preprocessor without
// it could not parse the call in one combined condition.
#define ORVIK_GL_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// Compilers that announce the sanitizer by this macro instead arrive here. If both branches are
// taken, the two definitions are identical, which the language allows.
#define ORVIK_GL_TEST_SANITIZED 1
#endif

#include "Testing/GLTestSupport.h"
#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Color.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Testing/ChildProcess.h"
#include "Testing/LogCapture.h"

namespace
{
// One device for the suite (the context is the process's master).
GfxDeviceGL& Device()
{
    return UseSharedTestGLDevice();
}

TEST(GfxDeviceGL, CreationPrintsTheSummaryAndPassesTheGPUCheck)
{
    // The shared device has to exist before the capture starts. Otherwise its own creation could
    // print a summary into the captured lines and shift the indices checked below.
    Device();
    LogCapture console(LogCapture::kConsole);
    GfxDeviceGL* device = CreateGLGfxDevice();
    ASSERT_NE(nullptr, device);
    const std::vector<std::string> lines = console.Lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ("OpenGL:\n", lines[0]);
    // A find result of 0 means the line begins with this text. What follows depends on the driver,
    // so only the label and its padding are fixed.
    EXPECT_EQ(0u, lines[1].find("    Version:  OpenGL "));
    EXPECT_EQ(0u, lines[2].find("    Renderer: "));
    EXPECT_EQ(0u, lines[3].find("    Vendor:   "));
    EXPECT_EQ(0u, lines[4].find("    VRAM:     "));
    EXPECT_EQ(0u, lines[5].find("    Extensions: "));
    EXPECT_EQ(kGfxRendererOpenGL, device->GetRenderer());
    EXPECT_TRUE(device->IsThreadable());
    SetGfxDevice(device);
    EXPECT_EQ("", gGraphicsCaps.CheckGPUSupported());
    ORVIK_DELETE(device, kMemGfxDevice);
    // The device handed to SetGfxDevice has just been destroyed, so the shared one is asked for
    // again before another test draws.
    Device();
}

TEST(GfxDeviceGL, ClearReachesTheOffscreenBackBuffer)
{
    GfxDeviceGL& device = Device();
    device.SetViewport(RectT<int>(0, 0, 64, 64));
    device.Clear(kGfxClearAll, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
    // Room for a 4 x 2 rectangle at four bytes per pixel, 32 bytes in all, matching the size
    // passed to CaptureScreenshot.
    uint8_t pixels[4 * 4 * 2] = {};
    ASSERT_TRUE(device.CaptureScreenshot(10, 20, 4, 2, pixels));
    for (int i = 0; i < 8; ++i)
    {
        // Channels are stored as value times 255: 0.25 gives 63.75, 0.5 gives 127.5 and 0.75 gives
        // 191.25. The tolerance of 1 absorbs either rounding direction. Alpha is 1.0, which
        // converts exactly and is compared exactly.
        EXPECT_NEAR(64, pixels[i * 4 + 0], 1) << i;
        EXPECT_NEAR(128, pixels[i * 4 + 1], 1) << i;
        EXPECT_NEAR(191, pixels[i * 4 + 2], 1) << i;
        EXPECT_EQ(255, pixels[i * 4 + 3]) << i;
    }
    // The read leaves the back buffer bound.
    GLint bound = 0;
    gGL.GetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(static_cast<GLint>(gDefaultFBOGL), bound);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gGL.GetError());
}

TEST(GfxDeviceGL, RepeatedStatesIssueNoGLCalls)
{
    GfxDeviceGL& device = Device();
    // Forgets what earlier tests left in the cache, so the first round of setters below has to
    // reach GL whatever state was bound before.
    device.InvalidateState();
    GfxBlendState blendDesc;
    blendDesc.srcBlend = 5;
    blendDesc.dstBlend = 10;
    blendDesc.alphaTest = 5;
    const DeviceBlendState* blend = device.CreateBlendState(blendDesc);
    // An equal description must return the very same object, not just an equal one, so callers can
    // ask for a state repeatedly without gaining a second object.
    EXPECT_EQ(blend, device.CreateBlendState(blendDesc));
    GfxDepthState depthDesc;
    depthDesc.depthFunc = 2;
    const DeviceDepthState* depth = device.CreateDepthState(depthDesc);
    GfxRasterState rasterDesc;
    rasterDesc.cullMode = kCullFront;
    // Any non-zero bias should turn the polygon offset on. The query near the end of the test
    // relies on this value.
    rasterDesc.slopeScaledDepthBias = 1.0f;
    const DeviceRasterState* raster = device.CreateRasterState(rasterDesc);
    GfxStencilState stencilDesc;
    stencilDesc.stencilEnable = true;
    const DeviceStencilState* stencil = device.CreateStencilState(stencilDesc);

    {
        // Counting is confined to this block, so the direct GL queries after it do not disturb the
        // totals.
        GLCallCountingScope counting;
        device.SetBlendState(blend, 0.5f);
        device.SetDepthState(depth);
        device.SetRasterState(raster);
        device.SetStencilState(stencil, 3);
        EXPECT_GT(GetGLCallCountTotal(), 0u);
        // The first round only had to issue something. From here the counts start at zero, so the
        // exact totals below belong to the repeated round alone.
        ResetGLCallCounts();
        device.SetBlendState(blend, 0.5f);
        device.SetDepthState(depth);
        device.SetRasterState(raster);
        device.SetStencilState(stencil, 3);
        // The scissor state has been unknown since InvalidateState, so the first call must reach
        // GL and the second must not. The total of 1 therefore also proves that the four repeated
        // setters above issued nothing.
        device.DisableScissor();
        device.DisableScissor();
        EXPECT_EQ(1u, GetGLCallCountTotal()) << "only the first DisableScissor reaches GL";

        // Another alpha reference re-issues only the alpha test.
        ResetGLCallCounts();
        // The state object is unchanged and only the reference moves from 0.5 to 0.25. One
        // AlphaFunc and one Enable make up the total of 2, so the blend function and colour mask
        // are not sent again.
        device.SetBlendState(blend, 0.25f);
        EXPECT_EQ(1u, GetGLCallCount(kGLEntry_AlphaFunc));
        EXPECT_EQ(1u, GetGLCallCount(kGLEntry_Enable));
        EXPECT_EQ(2u, GetGLCallCountTotal());
    }
    // Reading the values back from GL shows that the skipped calls left the right state behind:
    // source blend 5 arrives as GL_SRC_ALPHA and depth function 2 as GL_LESS.
    GLint value = 0;
    gGL.GetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(GL_SRC_ALPHA, value);
    gGL.GetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(GL_LESS, value);
    gGL.GetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(GL_FRONT, value);
    EXPECT_TRUE(gGL.IsEnabled(GL_POLYGON_OFFSET_FILL));
    EXPECT_TRUE(gGL.IsEnabled(GL_STENCIL_TEST));
}

TEST(GfxDeviceGL, ForcedCullModeAndFrontFace)
{
    GfxDeviceGL& device = Device();
    device.InvalidateState();
    GfxRasterState rasterDesc;
    rasterDesc.cullMode = kCullBack;
    device.SetRasterState(device.CreateRasterState(rasterDesc));
    EXPECT_TRUE(gGL.IsEnabled(GL_CULL_FACE));
    // The override acts at once on the raster state already set, without another SetRasterState.
    // kCullUnknown lifts it, and the state's own kCullBack comes back into force.
    device.SetForceCullMode(kCullOff);
    EXPECT_FALSE(gGL.IsEnabled(GL_CULL_FACE));
    device.SetForceCullMode(kCullUnknown);
    EXPECT_TRUE(gGL.IsEnabled(GL_CULL_FACE));
    // Biases that sum to zero switch the fill offset off.
    EXPECT_FALSE(gGL.IsEnabled(GL_POLYGON_OFFSET_FILL));

    // The two backface flags each flip the winding. With neither set the front face is clockwise,
    // one flag makes it counter-clockwise, and both together cancel out to clockwise again.
    GLint face = 0;
    gGL.GetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(GL_CW, face);
    device.SetBackfaceMode(true);
    gGL.GetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(GL_CCW, face);
    device.SetUserBackfaceMode(true);
    gGL.GetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(GL_CW, face);
    // The device is shared, so both flags are cleared. A leftover one would reverse culling in
    // later tests.
    device.SetUserBackfaceMode(false);
    device.SetBackfaceMode(false);
}

TEST(GfxDeviceGL, StateIndicesFromDataAreCheckedAgainstTheTables)
{
    GfxDeviceGL& device = Device();
    // Capturing starts before the first state is created, because the range errors are logged by
    // the Create calls and not when a state is set.
    LogCapture log;
    GfxBlendState blendDesc;
    blendDesc.srcBlend = 200;
    blendDesc.blendOp = 9;
    const DeviceBlendState* blend = device.CreateBlendState(blendDesc);
    // The stored description holds the replacement, not the value passed in: blend mode 200
    // becomes 1 and blend operation 9 becomes 0.
    EXPECT_EQ(1, blend->sourceState.srcBlend);
    EXPECT_EQ(0, blend->sourceState.blendOp);
    GfxDepthState depthDesc;
    depthDesc.depthFunc = -3;
    // Negative values are caught as well as large ones. The replacement differs by field: -3
    // becomes 4 here, while a bad stencil operation becomes 0.
    EXPECT_EQ(4, device.CreateDepthState(depthDesc)->sourceState.depthFunc);
    GfxStencilState stencilDesc;
    stencilDesc.stencilZFailOpBack = 8;
    EXPECT_EQ(0, device.CreateStencilState(stencilDesc)->sourceState.stencilZFailOpBack);
    GfxRasterState rasterDesc;
    rasterDesc.cullMode = 7;
    EXPECT_EQ(kCullBack, device.CreateRasterState(rasterDesc)->sourceState.cullMode);
    // One error for each bad field: two in the blend state and one each for depth, stencil and
    // raster. The fields left at their defaults log nothing.
    EXPECT_EQ(5u, log.Errors().size());
    EXPECT_EQ(1, log.Count("GL: blend mode 200 is out of range; using 1"));
}

TEST(GfxDeviceGL, ColourClearKeepsTheBlendMaskInStep)
{
    GfxDeviceGL& device = Device();
    device.InvalidateState();
    GfxBlendState blendDesc;
    // Bit value 8 selects the red channel, as the read-back below shows: red stays writable and
    // green does not.
    blendDesc.renderTargetWriteMask = 8;
    const DeviceBlendState* redOnly = device.CreateBlendState(blendDesc);
    device.SetBlendState(redOnly, 0.0f);
    // A GL clear obeys the colour mask. With only red writable the green would not arrive, so the
    // device has to open the mask before it clears.
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    // The clear wrote every channel and forgot the blend state, so the same
    // state applies its mask again.
    GLboolean mask[4] = {};
    gGL.GetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[1]);
    // The same pointer is set a second time. If the clear had opened the mask without forgetting
    // the cached blend state, this call would be skipped as a repeat and green would stay
    // writable.
    device.SetBlendState(redOnly, 0.0f);
    gGL.GetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0]);
    EXPECT_FALSE(mask[1]);
    // The cache is emptied before the mask is changed behind the device's back. The next
    // SetBlendState then applies its own mask instead of trusting a value that no longer holds.
    device.InvalidateState();
    gGL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

TEST(GfxDeviceGL, ErrorsAreReportedWithTheirText)
{
    // Called only for its effect: the GL calls below need a current context.
    Device();
    LogCapture log;
    // With no error pending nothing may be logged. An error left behind by an earlier test would
    // show up here.
    CheckErrorGL("Nothing", __FILE__, __LINE__);
    EXPECT_TRUE(log.Take().empty());
    // This value is no GL capability, so GL records an invalid enum error and changes nothing.
    // CheckErrorGL then reports it with the caller's text in front, as an assert.
    gGL.Enable(0x1234);
    CheckErrorGL("After enable", __FILE__, __LINE__);
    EXPECT_EQ(std::vector<std::string>{"After enable: invalid enum"}, log.Lines(LogType_Assert));
    char buffer[32];
    // A code without a text of its own is printed in hexadecimal without leading zeros, so 0x0507
    // appears as 0x507.
    EXPECT_STREQ("unknown error 0x507", GetGLErrorText(0x0507, buffer, sizeof(buffer)));
    EXPECT_STREQ("invalid framebuffer operation", GetGLErrorText(GL_INVALID_FRAMEBUFFER_OPERATION, buffer, sizeof(buffer)));
}

TEST(GfxDeviceGL, DebugOutputPrintsSourceTypeAndSeverity)
{
    LogCapture console(LogCapture::kConsole);
    // The callback is called directly, so the expected text does not depend on which messages a
    // driver chooses to send. The arguments run source, type, id, severity, length, message.
    DebugOutputGL(GL_DEBUG_SOURCE_SHADER_COMPILER_ARB, GL_DEBUG_TYPE_PERFORMANCE_ARB, 12, GL_DEBUG_SEVERITY_LOW_ARB, 3, "hot", nullptr);
    // Source, type and severity values that match no known name print as empty text, while the
    // punctuation around them stays. That is why the expected line reads "GLDebug: : () 1: x".
    DebugOutputGL(0, 0, 1, 0, 1, "x", nullptr);
    EXPECT_EQ((std::vector<std::string>{"GLDebug: Shader Compiler: performance(low) 12: hot", "GLDebug: : () 1: x"}), console.Lines());
}

// A quad of four coloured vertices (position, then an RGBA32 colour), drawn
// indexed over the middle of a 64 x 64 viewport.
struct QuadVertex
{
    // Three floats take 12 bytes and the colour 4, so the stride is 16. The colour offset of 12 in
    // QuadFixture's channel layout depends on this order.
    float x, y, z;
    ColorRGBA32 color;
};

// Owns a vertex and an index buffer for as long as it lives and deletes both at the end of the
// scope. It keeps only a reference to the device, which must outlive it. Draw can be repeated, and
// each call submits the same buffers, declaration and channels, which is what the repeated-layout
// test needs.
struct QuadFixture
{
    GfxDeviceGL& device;
    VertexBuffer* vertices;
    IndexBuffer* indices;
    VertexDeclaration* declaration;
    ChannelAssigns channels;

    QuadFixture(GfxDeviceGL& d, GfxBufferMode mode) : device(d)
    {
        // Green over a black clear makes the probes clear: a drawn pixel reads 0 red and 255
        // green, an untouched one reads 0 in both.
        const ColorRGBA32 green(0, 255, 0, 255);
        // With the clip-space setup in PrepareFrame, -0.5 to 0.5 maps to pixels 16 to 48 of a
        // 64-pixel viewport. A probe at (32, 32) is inside the quad and one at (2, 2) is well
        // outside.
        const QuadVertex quad[4] = {{-0.5f, -0.5f, 0, green}, {0.5f, -0.5f, 0, green}, {0.5f, 0.5f, 0, green}, {-0.5f, 0.5f, 0, green}};
        // Two triangles share the diagonal from vertex 0 to vertex 2. Six 16-bit indices take 12
        // bytes, the size quoted in the range test's message.
        const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
        vertices = device.CreateVertexBuffer();
        device.UpdateVertexBuffer(vertices, mode, kGfxBufferLabelDefault, sizeof(quad), quad, 0);
        indices = device.CreateIndexBuffer();
        device.UpdateIndexBuffer(indices, mode, kGfxBufferLabelDefault, sizeof(triangles), triangles, 0);
        VertexChannelsInfo info;
        info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
        // Both channels read from stream 0. The colour starts 12 bytes into each vertex, straight
        // after the three position floats.
        info[kShaderChannelColor] = ChannelInfo{0, 12, kFormatColor8, 4};
        declaration = device.GetVertexDeclaration(info);
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        channels.Bind(kShaderChannelColor, kVertexCompColor);
    }
    ~QuadFixture()
    {
        device.DeleteVertexBuffer(vertices);
        device.DeleteIndexBuffer(indices);
    }
    // The count is a parameter so that a test can ask for more indices than the buffer holds. The
    // vertex count stays at 4.
    void Draw(uint32_t indexCount = 6)
    {
        VertexStreamSource stream;
        stream.buffer = vertices;
        stream.stride = sizeof(QuadVertex);
        DrawBuffersRange range;
        range.indexCount = indexCount;
        range.vertexCount = 4;
        device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, channels);
    }
};

void PrepareFrame(GfxDeviceGL& device)
{
    SetUpClipSpace(device, 64, 64);
    // Colour and depth are both reset, so neither pixels nor depth values from an earlier draw can
    // affect the next one.
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
}

TEST(GfxDeviceGL, IndexedQuadDrawsFromBufferObjectsAndClientMemory)
{
    GfxDeviceGL& device = Device();
    for (GfxBufferMode mode : {kGfxBufferModeImmutable, kGfxBufferModeDynamic, kGfxBufferModeClientMemory})
    {
        // Runs for each mode, because a quad left over from the previous mode would let a draw
        // that produced nothing pass.
        PrepareFrame(device);
        QuadFixture quad(device, mode);
        quad.Draw();
        uint8_t centre[4] = {}, corner[4] = {};
        device.CaptureScreenshot(32, 32, 1, 1, centre);
        device.CaptureScreenshot(2, 2, 1, 1, corner);
        EXPECT_EQ(0, centre[0]) << mode;
        EXPECT_EQ(255, centre[1]) << mode;
        EXPECT_EQ(0, corner[1]) << mode;
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gGL.GetError()) << mode;
    }
}

TEST(GfxDeviceGL, RepeatedVertexLayoutIssuesOnlyTheDraw)
{
    GfxDeviceGL& device = Device();
    PrepareFrame(device);
    QuadFixture quad(device, kGfxBufferModeImmutable);
    // The first draw is made before counting starts, as it has to bind the buffers and set up the
    // vertex layout. The second differs in nothing, so the one DrawElements must be the only call.
    quad.Draw();
    GLCallCountingScope counting;
    quad.Draw();
    EXPECT_EQ(1u, GetGLCallCount(kGLEntry_DrawElements));
    EXPECT_EQ(1u, GetGLCallCountTotal());
}

TEST(GfxDeviceGL, RangesOutsideTheIndexBufferAreRefused)
{
    GfxDeviceGL& device = Device();
    PrepareFrame(device);
    // Client memory matters here: GL would read the indices straight from process memory, with no
    // buffer object to bound the read.
    QuadFixture quad(device, kGfxBufferModeClientMemory);
    LogCapture log;
    GLCallCountingScope counting;
    // Seven 16-bit indices need 14 bytes and the buffer has 12. The device has to refuse the draw
    // before it reaches DrawElements, and log the reason.
    quad.Draw(7);
    EXPECT_EQ(0u, GetGLCallCount(kGLEntry_DrawElements));
    EXPECT_EQ(1, log.Count("GL: 7 indices at byte 0 lie outside a 12-byte index buffer; not drawn"));
}

TEST(GfxDeviceGL, UpdatingABufferOfTheSameSizeReusesItsName)
{
    GfxDeviceGL& device = Device();
    const uint16_t a[4] = {1, 2, 3, 4};
    IndexBuffer* buffer = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(buffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(a), a, 0);
    const GLuint name = static_cast<IndexBufferGL*>(buffer)->name;
    EXPECT_NE(0u, name);
    {
        GLCallCountingScope counting;
        // Same size, same mode: the existing storage is mapped and rewritten, so one
        // MapBufferRange is expected and no new buffer name.
        device.UpdateIndexBuffer(buffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(a), a, 0);
        EXPECT_EQ(1u, GetGLCallCount(kGLEntry_MapBufferRange));
        EXPECT_EQ(0u, GetGLCallCount(kGLEntry_GenBuffers));
    }
    EXPECT_EQ(name, static_cast<IndexBufferGL*>(buffer)->name);
    // Shrinking from 8 bytes to 4 must also update the reported size, since a stale 8 would let a
    // later range check pass too many indices.
    device.UpdateIndexBuffer(buffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault, 4, a, 0);
    EXPECT_EQ(4u, buffer->GetBufferSize());
    IndexBuffer* empty = device.CreateIndexBuffer();
    LogCapture console(LogCapture::kConsole);
    // This buffer was created but never given any data, so there is nothing to map. The call
    // returns null and prints a message.
    EXPECT_EQ(nullptr, device.BeginWriteIndices(empty, 0, 0));
    EXPECT_EQ(std::vector<std::string>{"GL: attempt to use null buffer\n"}, console.Lines());
    device.DeleteIndexBuffer(empty);
    device.DeleteIndexBuffer(buffer);
}

TEST(GfxDeviceGL, ImmediateModeCubeCoversTheMiddle)
{
    GfxDeviceGL& device = Device();
    PrepareFrame(device);
    // The view is 64 pixels across two units, so 0.25 is 8 pixels each way and the cube covers 24
    // to 40. The edge probe at y = 50 lies 18 pixels from the centre and must stay black.
    device.ImmediateShape(0.0f, 0.0f, 0.0f, 0.25f, kImmediateShapeCube);
    uint8_t centre[4] = {}, corner[4] = {}, edge[4] = {};
    device.CaptureScreenshot(32, 32, 1, 1, centre);
    device.CaptureScreenshot(2, 2, 1, 1, corner);
    device.CaptureScreenshot(32, 50, 1, 1, edge);
    EXPECT_EQ(255, centre[0]);
    EXPECT_EQ(255, centre[1]);
    EXPECT_EQ(0, corner[0]);
    EXPECT_EQ(0, edge[0]) << "the cube spans a quarter of the view each way";
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gGL.GetError());
}

TEST(GfxDeviceGL, ImmediateModeSphereIsADodecahedron)
{
    GfxDeviceGL& device = Device();
    PrepareFrame(device);
    // Scale 0.25: the faces lie 0.25 from the centre (8 pixels), the corners
    // about 0.31 (10 pixels).
    device.ImmediateShape(0.0f, 0.0f, 0.0f, 0.25f, kImmediateShapeSphere);
    const struct
    {
        int x, y;
        // (26, 37) is about 7.8 pixels from the centre, just within the faces. (24, 24) is about
        // 11.3 away, beyond the corners, yet it would fall inside a cube of the same scale, so it
        // tells the two shapes apart.
        bool inside;
    } probes[] = {{32, 32, true}, {38, 32, true}, {32, 26, true}, {26, 37, true}, {44, 32, false}, {32, 20, false}, {24, 24, false}};
    for (const auto& probe : probes)
    {
        uint8_t pixel[4] = {};
        device.CaptureScreenshot(probe.x, probe.y, 1, 1, pixel);
        EXPECT_EQ(probe.inside ? 255 : 0, pixel[0]) << probe.x << "," << probe.y;
    }
    LogCapture log;
    // A value that is neither the cube nor the sphere logs a single error.
    device.ImmediateShape(0.0f, 0.0f, 0.0f, 0.25f, static_cast<ImmediateShapeType>(2));
    EXPECT_EQ(std::vector<std::string>{"Unknown ImmediateShape"}, log.Lines(LogType_Error));
}

TEST(GfxDeviceGL, ImmediateStripsContinueAcrossChunks)
{
    GfxDeviceGL& device = Device();
    PrepareFrame(device);
    GLCallCountingScope counting;
    device.ImmediateVertex(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(0u, GetGLCallCountTotal()) << "a vertex outside Begin/End is ignored";
    device.ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
    device.ImmediateBegin(kPrimitiveLines, nullptr);
    device.ImmediateColor(1.0f, 0.0f, 0.0f, 1.0f);
    // Vertices alternate between x = -0.9 and -0.8, pixels 3.2 and 6.4, while y climbs from -0.5
    // to just under 0.5. The result is a narrow upright strip, and the probe at (4, 32) falls
    // inside it.
    for (int i = 0; i < 1000; ++i)
        device.ImmediateVertex(static_cast<float>(i % 2) * 0.1f - 0.9f, static_cast<float>(i) / 1000.0f - 0.5f, 0.0f);
    device.ImmediateEnd();
    // One thousand vertices do not fit in one chunk and go out as two draws.
    EXPECT_EQ(2u, GetGLCallCount(kGLEntry_DrawArrays));
    uint8_t pixel[4] = {};
    device.CaptureScreenshot(4, 32, 1, 1, pixel);
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(0, pixel[1]);
}

TEST(GfxDeviceGL, OwnershipMovesTheContextBetweenThreads)
{
    GfxDeviceGL& device = Device();
    // The main thread holds the context: a nested acquisition keeps it.
    device.AcquireThreadOwnership();
    device.ReleaseThreadOwnership();
    EXPECT_NE(nullptr, GetCurrentPlatformContextGL());
    // A context can be current on only one thread at a time, so this thread lets go of it before
    // the other one tries to take it.
    ActivateGraphicsContextGL(nullptr, kGLContextBareSwitch);
    uint8_t pixel[4] = {};
    std::thread other(
        [&]
        {
            device.AcquireThreadOwnership();
            device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
            device.CaptureScreenshot(0, 0, 1, 1, pixel);
            device.ReleaseThreadOwnership();
        });
    // The join comes before the pixel is read, so the other thread's write is complete and the
    // context has been released.
    other.join();
    // Nothing is current on this thread now, so this acquisition really takes the context and the
    // matching release gives it up. Compare the nested pair at the top, which left the context
    // current.
    device.AcquireThreadOwnership();
    EXPECT_NE(nullptr, GetCurrentPlatformContextGL());
    device.ReleaseThreadOwnership();
    EXPECT_EQ(nullptr, GetCurrentPlatformContextGL());
    // Later tests call GL directly and expect a current context, so it is made current on this
    // thread again.
    ActivateMasterContextGL();
    EXPECT_EQ(255, pixel[0]);
    EXPECT_EQ(0, pixel[1]);
    EXPECT_EQ(255, pixel[2]);
}

#if defined(__GLIBC__) && !defined(ORVIK_GL_TEST_SANITIZED)
// The software rasterizer's scratch block and a batch's worth of them.
const size_t kDrawScratchBlock = 65552;
// 256 blocks of 65552 bytes come to 16,781,312 bytes. Each block is below the 128 KB mapping
// threshold set in the test, so it comes from the heap and not from a mapping of its own.
const int kDrawScratchBlocks = 256;

// A thread (as the render thread does) takes a batch of scratch blocks and
// frees them all: the heap bytes the allocator gave back to the system.
size_t HeapHandedBackAfterDrawScratch()
{
    size_t handedBack = 0;
    std::thread renderThread(
        [&]
        {
            std::vector<void*> blocks;
            // Reserving first keeps the vector from reallocating between the blocks, which would
            // disturb the heap being measured.
            blocks.reserve(kDrawScratchBlocks);
            for (int i = 0; i < kDrawScratchBlocks; ++i)
            {
                blocks.push_back(std::malloc(kDrawScratchBlock));
                std::memset(blocks.back(), 1, kDrawScratchBlock);
            }
            const size_t peak = mallinfo2().arena;
            // Blocks are freed from the last to the first. Heap memory goes back from its top end,
            // so each freed block can join the free space there.
            for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
                std::free(*block);
            const size_t after = mallinfo2().arena;
            // The sizes are unsigned, so a heap that grew would wrap to a huge number. Growth is
            // reported as 0 instead.
            handedBack = peak > after ? peak - after : 0;
        });
    renderThread.join();
    return handedBack;
}
#endif

TEST(GfxDeviceGL, FreedDrawScratchStaysWithTheAllocator)
{
#if defined(ORVIK_GL_TEST_SANITIZED)
    GTEST_SKIP() << "the sanitizers' allocator keeps its own heap";
#elif defined(__GLIBC__)
    // Allocator settings apply to the whole process and outlast the test, so the experiment runs
    // in a child and the suite's own allocator is left alone.
    const ChildResult result = RunInChild(
        []
        {
            ChildReport report;
            const size_t batch = kDrawScratchBlock * kDrawScratchBlocks;
            // The allocator's own start-up thresholds: freed heap beyond 128 KB goes back.
            mallopt(M_MMAP_THRESHOLD, 128 << 10);
            mallopt(M_TRIM_THRESHOLD, 128 << 10);
            const size_t byDefault = HeapHandedBackAfterDrawScratch();
            // First shows that the effect exists: more than half the batch, 8,390,656 bytes, must
            // go back. Without this the second measurement could pass for the wrong reason.
            report.Check(byDefault > batch / 2, "by default the freed scratch goes back to the system: " + std::to_string(byDefault));
            KeepFreedHeapForGL();
            const size_t kept = HeapHandedBackAfterDrawScratch();
            // After KeepFreedHeapForGL less than a sixteenth of the batch, 1,048,832 bytes, may go
            // back.
            report.Check(kept < batch / 16, "the GL device's setting keeps it: " + std::to_string(kept) + " bytes went back");
            // On the main thread's heap too, for 100 MiB of them (more than the
            // allocator's own threshold ever grows to): its end stays where it was.
            malloc_trim(0);
            std::vector<void*> blocks;
            // The pointer array is allocated ahead of the blocks, so it does not grow among them.
            // 1600 blocks of 64 KiB make the 100 MiB.
            blocks.reserve(1600);
            for (int i = 0; i < 1600; ++i)
                blocks.push_back(std::malloc(64 << 10));
            // sbrk(0) moves nothing and returns the current end of the main heap. Comparing it
            // before and after the frees shows whether any memory was handed back.
            void* const end = sbrk(0);
            for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
                std::free(*block);
            report.Check(end == sbrk(0), "the main heap's end moved when its top blocks were freed");
            return report.Text();
        });
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("", result.report);
#else
    GTEST_SKIP() << "not the GNU C library";
#endif
}
} // namespace

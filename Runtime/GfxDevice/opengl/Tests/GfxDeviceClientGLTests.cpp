// The device client in front of the OpenGL device: one scripted frame drawn
// directly, through the client without a render thread and through the
// render thread gives the same pixels, and with a render thread the GL calls
// run on it.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Testing/LogCapture.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Testing/GLTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexChannelsInfo.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Math/Color.h"

namespace
{
// Draws one fixed frame three times: directly on the OpenGL device, through a client without a
// render thread, and through one with it. The direct pixels are first checked against known
// colours and then serve as the reference that both client runs must match byte for byte. GL calls
// are counted in total and for the calling thread, which shows where the work was done. A client
// run replaces the current device and the threading mode, so it ends by deleting the client,
// returning to direct mode and taking up the shared device again.
GfxDeviceGL& DirectDevice()
{
    return UseSharedTestGLDevice();
}

// Must agree with the channel offsets given to the vertex declaration: position at byte 0, colour
// at byte 12, 16 bytes in all.
struct ScriptVertex
{
    float x, y, z;
    ColorRGBA32 color;
};

// Clip coordinate c falls at pixel (c + 1) * 32, the rule behind the pixel positions checked in
// the test.
const int kFrameSize = 64;

// Draws a frame with states, buffers, an indexed draw, a scissored clear and
// immediate-mode geometry, and reads it back.
std::vector<uint8_t> DrawScriptedFrame(GfxDevice& device)
{
    // Starts from forgotten state, so nothing left over from an earlier run can make the three
    // frames differ.
    BeginClipSpaceFrame(device, kFrameSize);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f), 1.0f, 0);

    const ColorRGBA32 green(0, 255, 0, 255), red(255, 0, 0, 255);
    const ScriptVertex quad[4] = {{-0.8f, -0.8f, 0, green}, {0.2f, -0.8f, 0, red}, {0.2f, 0.3f, 0, green}, {-0.8f, 0.3f, 0, red}};
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    VertexBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(vertices, kGfxBufferModeDynamic, kGfxBufferLabelDefault, sizeof(quad), quad, 0);
    IndexBuffer* indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(triangles), triangles, 0);
    VertexChannelsInfo info;
    info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
    info[kShaderChannelColor] = ChannelInfo{0, 12, kFormatColor8, 4};
    VertexDeclaration* declaration = device.GetVertexDeclaration(info);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = sizeof(ScriptVertex);
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, channels);

    // Rewrite two vertices through a staged write and draw again, moved.
    ScriptVertex* staged = static_cast<ScriptVertex*>(device.BeginWriteVertices(vertices, 0, 0));
    // The write may yield no memory; the second draw then repeats the old vertices and the check
    // for a blue pixel fails.
    if (staged != nullptr)
    {
        for (int i = 0; i < 4; ++i)
        {
            // The whole vertex is written before it is changed, so nothing depends on the old
            // contents of the staged memory.
            staged[i] = quad[i];
            staged[i].x += 0.5f;
            staged[i].color = ColorRGBA32(0, 0, 255, 255);
        }
        // The size is the number of bytes written: 4 vertices of 16 bytes, 64.
        device.EndWriteVertices(vertices, sizeof(quad));
    }
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(0.0f, 0.4f, 0.0f));
    device.SetWorldMatrix(moved);
    device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, channels);

    // A render texture: cleared and drawn into, read back, then drawn onto
    // the frame as a texture; a small texture uploaded and drawn; the frame
    // statistics gathered around it.
    device.ResetFrameStats();
    device.BeginFrameStats();
    TextureID targetID = device.CreateTextureID();
    // The colour surface is made on targetID, which lets the result be drawn as a texture later.
    // The depth surface gets an empty id, as it is never sampled.
    RenderSurfaceHandle targetColor = device.CreateRenderColorSurface(targetID, 16, 16, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle targetDepth = device.CreateRenderDepthSurface(TextureID(), 16, 16, 1, kTexDim2D, kDepthFormat24, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = static_cast<RenderSurfaceBase*>(targetColor.object);
    setup.colorCount = 1;
    setup.depth = static_cast<RenderSurfaceBase*>(targetDepth.object);
    device.SetRenderTargets(setup);
    device.SetViewport(RectT<int>(0, 0, 16, 16));
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.5f, 0.5f, 1.0f), 1.0f, 0);
    device.SetWorldMatrix(identity);
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    device.ImmediateColor(1.0f, 0.5f, 0.0f, 1.0f);
    // These corners cover the lower left half of the target. The upper right half keeps the clear
    // colour, so both can be recognised later.
    device.ImmediateVertex(-1.0f, -1.0f, 0.0f);
    device.ImmediateVertex(1.0f, -1.0f, 0.0f);
    device.ImmediateVertex(-1.0f, 1.0f, 0.0f);
    device.ImmediateEnd();
    std::vector<uint8_t> targetPixels(16 * 16 * 4);
    ImageReference targetImage(16, 16, 16 * 4, kTexFormatRGBA32, targetPixels.data());
    // Reads from the surface that is bound now, so it has to come before the switch to the back
    // buffer.
    EXPECT_TRUE(device.ReadbackImage(targetImage, 0, 0, 16, 16, 0, 0));
    GfxRenderTargetSetup backBuffer;
    backBuffer.color[0] = device.GetBackBufferColorSurface();
    backBuffer.colorCount = 1;
    backBuffer.depth = device.GetBackBufferDepthSurface();
    // The target must be unbound before it is sampled, because reading a texture while drawing
    // into it is undefined in GL. The viewport is set again, as it was 16 x 16 for the target.
    device.SetRenderTargets(backBuffer);
    device.SetViewport(RectT<int>(0, 0, kFrameSize, kFrameSize));

    TextureID checker = device.CreateTextureID();
    // Two rows of two texels: white, black, then black, white.
    const uint8_t checkerTexels[16] = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255};
    device.UploadTexture2D(checker, kTexDim2D, checkerTexels, sizeof(checkerTexels), 2, 2, kTexFormatRGBA32, 1, 0, kTexUsageNone,
                           kTexColorSpaceLinear);
    // Nearest filtering keeps the texel colours unmixed, so the test can compare exact values.
    for (TextureID texture : {targetID, checker})
        device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
    for (TextureID texture : {targetID, checker})
    {
        // The render texture covers pixels 41.6 to 51.2 in x, and the checker 51.2 to 60.8 right
        // beside it.
        const float left = texture == targetID ? 0.3f : 0.6f;
        device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
        device.ImmediateBegin(kPrimitiveQuads, nullptr);
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const float(&c)[2] : corners)
        {
            device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
            device.ImmediateVertex(left + c[0] * 0.3f, 0.6f + c[1] * 0.3f, 0.0f);
        }
        device.ImmediateEnd();
    }
    // Without this the cube and the last triangle would be textured too.
    device.SetTexture(kShaderFragment, 0, 0, TextureID(), kTexDim2D, 0.0f);
    device.EndFrameStats();
    device.SynchronizeStats();

    // Limits the clear to x 40 to 55 and y 4 to 15. It is lifted again before the remaining
    // shapes, which lie partly outside it.
    device.SetScissorRect(RectT<int>(40, 4, 16, 12));
    device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    device.DisableScissor();
    device.SetWorldMatrix(identity);
    device.ImmediateShape(0.5f, -0.5f, 0.0f, 0.2f, kImmediateShapeCube);
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    device.ImmediateColor(1.0f, 0.0f, 1.0f, 1.0f);
    device.ImmediateVertex(-0.9f, 0.9f, 0.0f);
    device.ImmediateVertex(-0.5f, 0.9f, 0.0f);
    device.ImmediateVertex(-0.9f, 0.5f, 0.0f);
    device.ImmediateEnd();

    std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
    // Appending the target's 1024 bytes to the frame's 16384 lets one comparison cover both
    // images.
    pixels.insert(pixels.end(), targetPixels.begin(), targetPixels.end());
    // The surfaces go before the texture that one of them was made on.
    device.DestroyRenderSurface(targetColor);
    device.DestroyRenderSurface(targetDepth);
    device.DeleteTexture(targetID);
    device.DeleteTexture(checker);
    device.DeleteVertexBuffer(vertices);
    device.DeleteIndexBuffer(indices);
    device.EndFrame();
    return pixels;
}

// Draws the frame through a client; counts the GL calls made on this thread.
std::vector<uint8_t> DrawThroughClient(bool threaded, size_t& mainThreadCalls, size_t& totalCalls)
{
    DirectDevice();
    InstallGLGfxDeviceFactory();
    // Counting is on before the client exists, so the watch covers its render thread from the
    // start.
    SetGLDispatchCounting(true);
    ResetGLCallCounts();
    SetGLCallWatchedThread(std::this_thread::get_id());
    std::vector<uint8_t> pixels;
    {
        LogCapture console(LogCapture::kConsole);
        GfxDevice* client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
        EXPECT_NE(nullptr, client);
        if (client == nullptr)
            return pixels;
        EXPECT_EQ(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded, GetGfxThreadingMode());
        SetGfxDevice(client);
        // Drops the calls made while the client was created; the counts are for the frame alone.
        ResetGLCallCounts();
        SetGLCallWatchedThread(std::this_thread::get_id());
        pixels = DrawScriptedFrame(*client);
        // Taken before the client is deleted, so that tearing down the device is not part of the
        // counts.
        mainThreadCalls = GetGLCallCountOnWatchedThread();
        totalCalls = GetGLCallCountTotal();
        // The client's destruction destroys the real device behind it.
        ORVIK_DELETE(client, kMemGfxDevice);
        // The global pointer would otherwise still name the deleted client.
        SetGfxDevice(nullptr);
    }
    SetGLDispatchCounting(false);
    // The client run changed the mode; it has to be direct again before the shared device is used
    // without a client.
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    DirectDevice();
    return pixels;
}

TEST(GfxDeviceClientGL, TheScriptedFrameIsBitEqualInAllThreadingModes)
{
    const std::vector<uint8_t> direct = DrawScriptedFrame(DirectDevice());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    // The frame shows each part: background, both quads, the scissored
    // clear, the cube and the triangle.
    auto pixel = [&](int x, int y)
    { return std::vector<uint8_t>(direct.begin() + (y * kFrameSize + x) * 4, direct.begin() + (y * kFrameSize + x) * 4 + 4); };
    // 0.2 * 255 is 51 exactly, while 0.1 and 0.3 give about 25.5 and 76.5 and read back as 26 and
    // 76.
    EXPECT_EQ((std::vector<uint8_t>{26, 51, 76, 255}), pixel(63, 63));
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 0, 255}), pixel(45, 8));
    // The triangle's corner at (-0.9, 0.9) is at pixel (3.2, 60.8), so (4, 60) lies just inside
    // it.
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 255, 255}), pixel(4, 60));
    EXPECT_EQ(0, pixel(30, 30)[0]);
    EXPECT_EQ(255, pixel(30, 30)[2]) << "the moved, rewritten quad is blue";
    // The centre of pixel (44, 53) is at about (0.30, 0.24) in the texture. The sum is below 1, so
    // it falls in the lower left triangle; (50, 58) is at about (0.93, 0.76), beyond the diagonal.
    EXPECT_EQ((std::vector<uint8_t>{255, 128, 0, 255}), pixel(44, 53)) << "the render texture's triangle, drawn as a texture";
    EXPECT_EQ((std::vector<uint8_t>{0, 128, 128, 255}), pixel(50, 58)) << "the render texture's clear colour";
    // At about 0.24 across the checker this is the first texel, white; pixel 57 is at about 0.66
    // and takes the black one next to it.
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 255, 255}), pixel(53, 52)) << "the uploaded texture";
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 255}), pixel(57, 52));
    EXPECT_EQ(static_cast<size_t>(kFrameSize * kFrameSize * 4 + 16 * 16 * 4), direct.size()) << "the render texture read back";

    size_t mainCalls = 0, totalCalls = 0;
    const std::vector<uint8_t> nonThreaded = DrawThroughClient(false, mainCalls, totalCalls);
    EXPECT_TRUE(nonThreaded == direct) << "client without a render thread";
    // Guards the next check, which would also hold if nothing had been counted at all.
    EXPECT_GT(totalCalls, 20u);
    EXPECT_EQ(totalCalls, mainCalls) << "without a render thread every GL call is on the main thread";

    const std::vector<uint8_t> threaded = DrawThroughClient(true, mainCalls, totalCalls);
    EXPECT_TRUE(threaded == direct) << "client with a render thread";
    // Shows that the calls did happen, so the zero for the main thread means they ran on another
    // thread.
    EXPECT_GT(totalCalls, 20u);
    EXPECT_EQ(0u, mainCalls) << "with a render thread no GL call is on the main thread";
    // Asked after the return to the shared device, since glGetError needs a current context on
    // this thread.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}
} // namespace

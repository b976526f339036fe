// Display lists and the dynamic vertex buffer of the device client in front
// of the OpenGL device: a frame that draws dynamic geometry in a colour a
// list takes from a global property, changed between two calls of the list,
// gives the same pixels with and without a render thread as the same calls
// made directly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Testing/LogCapture.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Testing/GLTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexChannelsInfo.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace threadedlistsgl
{
GfxDeviceGL& DirectDevice()
{
    return UseSharedTestGLDevice();
}

// Side of the square frame. At 4 bytes a pixel a capture holds 64 * 64 * 4 = 16384 bytes.
const int kFrameSize = 64;

// A quad from x0 to x1 across the middle band, through the dynamic buffer.
void DrawQuad(GfxDevice& device, float x0, float x1, VertexDeclaration* declaration, const ChannelAssigns& channels)
{
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertexData = nullptr;
    void* indexData = nullptr;
    // ASSERT_TRUE returns from this helper alone, so if the chunk is refused the frame carries on
    // without the quad and the pixel checks report it as well.
    ASSERT_TRUE(vbo.GetChunk(sizeof(Vector3f), 4, 6, kPrimitiveTriangles, &vertexData, &indexData));
    Vector3f* v = static_cast<Vector3f*>(vertexData);
    v[0] = Vector3f(x0, -0.5f, 0.0f);
    v[1] = Vector3f(x1, -0.5f, 0.0f);
    v[2] = Vector3f(x1, 0.5f, 0.0f);
    v[3] = Vector3f(x0, 0.5f, 0.0f);
    // Two triangles share the diagonal from corner 0 to corner 2. The indices count from the
    // chunk's own first vertex.
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(indexData, quad, sizeof(quad));
    // The chunk has to be released before it is drawn, with the counts actually written, here the
    // same 4 and 6 that were reserved.
    vbo.ReleaseChunk(4, 6);
    vbo.DrawChunk(channels, declaration);
}

// Sets the state a pass would: through a display list when the device
// records, else directly; draws two quads with the tint changed between.
std::vector<uint8_t> DrawTintedFrame(GfxDevice& device)
{
    Kromel::ShaderPassContext context;
    Kromel::VectorVal tint;
    tint.name = Kromel::FastPropertyName("_GLListTint").index;
    Kromel::FloatVal alphaRef;
    alphaRef.name = Kromel::FastPropertyName("_GLListCutoff").index;
    context.properties.SetFloat(alphaRef.name, 0.0f);
    // Red has to be in the property sheet before the state is set or recorded below, because the
    // tint is given there by name and not by value.
    context.properties.SetVector(tint.name, Vector4f(1.0f, 0.0f, 0.0f, 1.0f));

    BeginClipSpaceFrame(device, kFrameSize);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f), 1.0f, 0);
    const DeviceBlendState* blend = device.CreateBlendState(GfxBlendState());

    VertexChannelsInfo info;
    info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
    VertexDeclaration* declaration = device.GetVertexDeclaration(info);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);

    GfxDisplayList* list = nullptr;
    // A device that does not record returns false here and takes the direct branch. That branch
    // issues the same two calls, so both paths set the same state.
    if (device.BeginRecording())
    {
        GraphicsHelper::SetBlendState(blend, alphaRef, nullptr, context);
        GraphicsHelper::SetFFColor(tint, nullptr, context);
        EXPECT_TRUE(device.EndRecording(&list, context));
        EXPECT_NE(nullptr, list);
    }
    else
    {
        GraphicsHelper::SetBlendState(blend, alphaRef, nullptr, context);
        GraphicsHelper::SetFFColor(tint, nullptr, context);
    }
    // No Call comes before this quad, so it is red only if recording the list also leaves its
    // state in force on the device.
    DrawQuad(device, -0.9f, -0.1f, declaration, channels);

    // The list is not recorded again. The second quad turns green only if Call looks the property
    // up at that moment instead of replaying the red seen while recording.
    context.properties.SetVector(tint.name, Vector4f(0.0f, 1.0f, 0.5f, 1.0f));
    if (list != nullptr)
        list->Call(context);
    else
    {
        GraphicsHelper::SetBlendState(blend, alphaRef, nullptr, context);
        GraphicsHelper::SetFFColor(tint, nullptr, context);
    }
    DrawQuad(device, 0.1f, 0.9f, declaration, channels);

    std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
    // The capture comes before EndFrame, while the frame just drawn is still the current one.
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
    device.EndFrame();
    if (list != nullptr)
        list->Release();
    return pixels;
}

std::vector<uint8_t> DrawThroughClient(bool threaded)
{
    DirectDevice();
    InstallGLGfxDeviceFactory();
    std::vector<uint8_t> pixels;
    LogCapture console(LogCapture::kConsole);
    GfxDevice* client = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateThreaded : 0);
    EXPECT_NE(nullptr, client);
    // The empty vector differs from the direct frame, so the caller's comparison fails too,
    // without a null client being used.
    if (client == nullptr)
        return pixels;
    SetGfxDevice(client);
    pixels = DrawTintedFrame(*client);
    ORVIK_DELETE(client, kMemGfxDevice);
    SetGfxDevice(nullptr);
    // Threading mode and shared device are put back after the client is gone, so that the next run
    // or test starts from the direct device again.
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    DirectDevice();
    return pixels;
}

TEST(ThreadedDisplayListGL, AListTintedByAGlobalPropertyDrawsTheSameInAllThreadingModes)
{
    const std::vector<uint8_t> direct = DrawTintedFrame(DirectDevice());
    // Copies the four bytes of one pixel. For (16, 32) they start at (32 * 64 + 16) * 4 = 8256.
    auto pixel = [&](int x, int y)
    { return std::vector<uint8_t>(direct.begin() + (y * kFrameSize + x) * 4, direct.begin() + (y * kFrameSize + x) * 4 + 4); };
    EXPECT_EQ((std::vector<uint8_t>{26, 51, 76, 255}), pixel(32, 4)) << "background";
    // Pixel centre 16 lies at 16.5 / 32 - 1 = -0.48 in clip space, inside the first quad's -0.9 to
    // -0.1. Pixel 48 lies at 0.52, inside the second, and row 4 lies at -0.86, below both.
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), pixel(16, 32)) << "the first tint";
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 128, 255}), pixel(48, 32)) << "the tint after the property changed";

    EXPECT_TRUE(DrawThroughClient(false) == direct) << "client without a render thread";
    EXPECT_TRUE(DrawThroughClient(true) == direct) << "client with a render thread";
}
} // namespace threadedlistsgl

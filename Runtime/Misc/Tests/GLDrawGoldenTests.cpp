// The OpenGL device draws a frame on Mesa through EGL: a clear, an indexed
// quad whose colour a GLSL program takes from prepared material values, and
// a turned immediate-mode cube. The screenshot of the offscreen back buffer
// is compared with a PNG kept in the source tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
const int kFrameSize = 64;
// Rasterizers may differ by a step of rounding on edges and colours.
const int kChannelTolerance = 3;
// The frame has 4096 pixels. The quad is about 25 pixels high, so moving it sideways by one pixel
// changes some 50 of them, which is over this limit.
const int kMaxOffPixels = 24;

// One source serves both stages, told apart by the VERTEX and FRAGMENT macros. The vertex stage
// passes positions through untouched, so the quad is given in clip space and no matrix affects it.
const char* const kMaterialColorProgram = "!!GLSL\n"
                                          "#ifdef VERTEX\n"
                                          "void main() { gl_Position = gl_Vertex; }\n"
                                          "#endif\n"
                                          "#ifdef FRAGMENT\n"
                                          "uniform vec4 _QuadColor;\n"
                                          "void main() { gl_FragColor = _QuadColor; }\n"
                                          "#endif\n";

void DrawProgramQuad(GfxDeviceGL& device)
{
    CreateGpuProgramOutput output;
    GpuProgram* program = CreateGpuProgram(kMaterialColorProgram, output);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    GpuProgramParameters& params = *output.GetParams();
    Kromel::PropertySheet material;
    // The property name has to match the uniform in the program text, as that is how the material
    // value finds its way to the shader.
    material.SetVector(Kromel::FastPropertyName("_QuadColor").index, Vector4f(1.0f, 0.5f, 0.0f, 1.0f));
    std::vector<uint8_t> values(params.GetValuesSize() + 16);
    bool missing = false;
    params.PrepareValues(&material, Kromel::GetSharedPassContext(), values.data(), values.data(), nullptr, &missing);
    program->ApplyGpuProgram(params, values.data());

    // The corners run from -0.9 to -0.1 across and from -0.5 to 0.3 up. Adding 1 and multiplying
    // by 32 gives pixels 3.2 to 28.8 across and 16 to 41.6 up, so the quad stays in the left half,
    // away from the cube.
    const float quad[12] = {-0.9f, -0.5f, 0, -0.1f, -0.5f, 0, -0.1f, 0.3f, 0, -0.9f, 0.3f, 0};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    VertexBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(quad), quad, 0);
    IndexBuffer* indices = device.CreateIndexBuffer();
    device.UpdateIndexBuffer(indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, sizeof(triangles), triangles, 0);
    VertexChannelsInfo info;
    info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 12;
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    device.DrawBuffers(indices, &stream, 1, &range, 1, device.GetVertexDeclaration(info), *output.GetChannelAssigns());
    device.DeleteVertexBuffer(vertices);
    device.DeleteIndexBuffer(indices);
    ORVIK_DELETE(program, kMemGfxDevice);
}

// Turned about x, then y, and moved to the right half.
Matrix4x4f CubeWorld()
{
    // The rows are the product of a turn by 0.5 about x and a turn by 0.6 about y, in radians.
    // Only the upper 3x3 part is overwritten; the last row stays that of the identity.
    const float a = 0.5f, b = 0.6f;
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    const float rows[3][3] = {{cb, 0.0f, sb}, {sa * sb, ca, -sa * cb}, {-ca * sb, sa, ca * cb}};
    Matrix4x4f world;
    world.SetIdentity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            world.Get(r, c) = rows[r][c];
    // The centre lands at 0.45 plus 1, times 32, which is 46.4; the check of the cube's colour
    // samples column 46 for that reason.
    world.Get(0, 3) = 0.45f;
    return world;
}

TEST(GLDrawGolden, ClearQuadAndCubeMatchThePicture)
{
    KeepGfxDevices keep;
    GfxDeviceGL* device = SharedTestGLDevice();
    ASSERT_NE(nullptr, device);
    // The device is shared with other tests, so the state they left can't be relied on; the states
    // the picture depends on are set again below.
    device->InvalidateState();
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetProjectionMatrix(identity);
    device->SetViewMatrix(identity);
    device->SetViewport(RectT<int>(0, 0, kFrameSize, kFrameSize));
    device->SetDepthState(device->CreateDepthState(GfxDepthState()));
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    device->SetRasterState(device->CreateRasterState(noCull));
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.0f);
    device->Clear(kGfxClearAll, ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f), 1.0f, 0);

    DrawProgramQuad(*device);
    // The cube must not go through the quad's program, whose vertex stage would ignore the world
    // matrix and whose fragment stage would paint it orange.
    device->UnbindObjects();
    device->SetWorldMatrix(CubeWorld());
    device->ImmediateShape(0.0f, 0.0f, 0.0f, 0.25f, kImmediateShapeCube);
    device->SetWorldMatrix(identity);

    std::vector<uint8_t> actual(kFrameSize * kFrameSize * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, kFrameSize, kFrameSize, actual.data()));

    EXPECT_MATCHES_GOLDEN("Runtime/Misc/Tests/Data/GLDrawGolden.png", actual.data(), kFrameSize, kFrameSize, kChannelTolerance,
                          kMaxOffPixels);
    // The parts of the picture, as a readable check of the golden itself.
    auto pixel = [&](int x, int y) { return actual.data() + (y * kFrameSize + x) * 4; };
    // This pixel lies left of the quad and shows the clear colour: 0.2 of 255 is 51 and 0.4 is
    // 102.
    EXPECT_NEAR(51, pixel(2, 62)[0], 1);
    EXPECT_NEAR(102, pixel(2, 62)[2], 1);
    EXPECT_EQ(255, pixel(16, 32)[0]);
    EXPECT_NEAR(128, pixel(16, 32)[1], 1);
    EXPECT_EQ(0, pixel(16, 32)[2]);
    // Blue tells the three parts apart: 255 on the cube, 0 on the quad and 102 on the background.
    EXPECT_EQ(255, pixel(46, 32)[2]) << "the cube is white";
}
} // namespace

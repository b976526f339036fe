// Render textures on the OpenGL device: a quad drawn into a 64 x 64 render
// texture and into a 4-sample one (resolved when the back buffer is made
// active again), both sampled on the back buffer and compared with a PNG
// golden.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

namespace
{
// Wide enough for two 64-pixel halves: the plain texture is shown on the left, the anti-aliased
// one on the right.
const int kFrameWidth = 128;
const int kFrameHeight = 64;
const int kChannelTolerance = 3;
// The first test allows this many pixels outside the tolerance; the cube test passes 0 instead, as
// it draws flat cells.
const int kMaxOffPixels = 8;

// Colour from the texture coordinates.
const char* const kGradientProgram = "!!GLSL\n"
                                     "varying vec2 uv;\n"
                                     "#ifdef VERTEX\n"
                                     "void main() { gl_Position = gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n"
                                     "#endif\n"
                                     "#ifdef FRAGMENT\n"
                                     "void main() { gl_FragColor = vec4(uv.x, uv.y, 0.25, 1.0); }\n"
                                     "#endif\n";
// The vertex stage passes positions on without any matrix, so the corners given to DrawPolygon are
// clip-space coordinates.
const char* const kSampleProgram = "!!GLSL\n"
                                   "varying vec2 uv;\n"
                                   "#ifdef VERTEX\n"
                                   "void main() { gl_Position = gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n"
                                   "#endif\n"
                                   "#ifdef FRAGMENT\n"
                                   "uniform sampler2D _MainTex;\n"
                                   "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n"
                                   "#endif\n";

// The texture coordinate is a three-component direction here, which is why DrawPolygon needs a
// wider vertex for cubes.
const char* const kCubeSampleProgram = "!!GLSL\n"
                                       "varying vec3 dir;\n"
                                       "#ifdef VERTEX\n"
                                       "void main() { gl_Position = gl_Vertex; dir = gl_MultiTexCoord0.xyz; }\n"
                                       "#endif\n"
                                       "#ifdef FRAGMENT\n"
                                       "uniform samplerCube _Cube;\n"
                                       "void main() { gl_FragColor = textureCube(_Cube, dir); }\n"
                                       "#endif\n";

// Three or four corners in clip space with their texture coordinates (two
// or, for a cube, three components).
void DrawPolygon(GfxDeviceGL& device, const char* source, TextureID texture, const std::vector<float>& corners,
                 TextureDimension dimension = kTexDim2D)
{
    // A vertex is three position floats plus two or three coordinate floats, so the stride is 5
    // floats, or 6 for a cube.
    const int uvComponents = dimension == kTexDimCUBE ? 3 : 2;
    const int stride = 3 + uvComponents;
    CreateGpuProgramOutput output;
    GpuProgram* program = CreateGpuProgram(source, output);
    // In a helper a fatal assertion returns from the helper alone; the calling test continues.
    ASSERT_NE(nullptr, program);
    GpuProgramParameters& params = *output.GetParams();
    Kromel::PropertySheet material;
    // The 16 extra bytes also keep the vector non-empty, so data() points at real storage even
    // when the program reports a size of 0.
    std::vector<uint8_t> values(params.GetValuesSize() + 16);
    bool missing = false;
    // Fills the buffer that ApplyGpuProgram reads next, so the two calls cannot change places.
    params.PrepareValues(&material, Kromel::GetSharedPassContext(), values.data(), values.data(), nullptr, &missing);
    program->ApplyGpuProgram(params, values.data());
    // The gradient program samples nothing; its caller passes an empty TextureID and no texture is
    // bound.
    if (texture.IsValid())
        device.SetTexture(kShaderFragment, 0, 0, texture, dimension, 0.0f);

    // 15 floats make 3 corners, 20 make 4, and a cube quad's 24 floats at stride 6 also make 4.
    const int count = static_cast<int>(corners.size()) / stride;
    std::vector<uint16_t> triangles;
    // Builds a fan around corner 0: three corners give 0-1-2, four give 0-1-2 and 0-2-3. The
    // corners must therefore be listed in order around a convex outline.
    for (int i = 1; i + 1 < count; ++i)
        triangles.insert(triangles.end(), {0, static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1)});
    VertexBuffer* vertices = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(vertices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, corners.size() * sizeof(float), corners.data(), 0);
    IndexBuffer* indices = device.CreateIndexBuffer();
    // The size is in bytes, two for each 16-bit index.
    device.UpdateIndexBuffer(indices, kGfxBufferModeImmutable, kGfxBufferLabelDefault, triangles.size() * 2, triangles.data(), 0);
    VertexChannelsInfo info;
    info[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
    // The coordinates begin at byte 12, right behind three 4-byte position floats.
    info[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kFormatFloat32, static_cast<uint8_t>(uvComponents)};
    VertexStreamSource stream;
    stream.buffer = vertices;
    // Converts the stride from floats to bytes: 20, or 24 for a cube.
    stream.stride = static_cast<uint32_t>(stride * 4);
    DrawBuffersRange range;
    range.indexCount = static_cast<uint32_t>(triangles.size());
    range.vertexCount = static_cast<uint32_t>(count);
    device.DrawBuffers(indices, &stream, 1, &range, 1, device.GetVertexDeclaration(info), *output.GetChannelAssigns());
    // Buffers and program belong to this one call. They are released after DrawBuffers, which
    // still needs them and the channel assignments held in `output`.
    device.DeleteVertexBuffer(vertices);
    device.DeleteIndexBuffer(indices);
    ORVIK_DELETE(program, kMemGfxDevice);
}

// A gradient triangle over a cleared background: its slanted edge shows
// whether the anti-aliased texture was resolved.
void DrawIntoTarget(GfxDeviceGL& device, RenderTexture& rt)
{
    // Create() is not called anywhere in this test; activating the texture is what gives it its
    // surfaces.
    ASSERT_TRUE(RenderTexture::SetActive(&rt));
    EXPECT_EQ(&rt, RenderTexture::GetActive());
    EXPECT_EQ(RectT<int>(0, 0, 64, 64), device.GetViewport());
    // Blue separates the two areas: 0.6 in the background against a constant 0.25 in the gradient.
    // The pixel checks rely on this difference.
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.6f, 1.0f), 1.0f, 0);
    DrawPolygon(device, kGradientProgram, TextureID(), {-0.8f, -0.8f, 0, 0, 0, 0.8f, -0.8f, 0, 1, 0, -0.3f, 0.8f, 0, 0, 1});
}
} // namespace

// Draws the same picture into both textures, shows them side by side on the back buffer and checks
// the captured frame against the golden image and at selected pixels.
TEST(RenderTextureGL, QuadDrawnIntoPlainAndAntiAliasedTexturesIsSampled)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    ASSERT_TRUE(RenderTexture::IsEnabled());
    ASSERT_GE(gGraphicsCaps.maxAASamples, 4);
    const Rectf savedWindow = GetRenderManager().GetWindowRect();
    // The back buffer's viewport is taken from this global rectangle, so it must match the frame
    // size. The saved one is put back at the end.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, kFrameWidth, kFrameHeight));

    RenderTexture* plain = NewTexture<RenderTexture>("Plain");
    RenderTexture* antiAliased = NewTexture<RenderTexture>("AntiAliased");
    for (RenderTexture* rt : {plain, antiAliased})
    {
        rt->AwakeFromLoad(kAwakeCreatedFromCode);
        rt->SetWidth(64);
        rt->SetHeight(64);
        rt->SetFilterMode(0);
    }
    // Must come before the first activation, because a texture that is already created refuses the
    // change.
    antiAliased->SetAntiAliasing(4);

    BeginClipSpaceFrame(device, kFrameWidth);
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    DrawIntoTarget(device, *plain);
    // Drawn last, so this texture is the active one when the back buffer takes over.
    DrawIntoTarget(device, *antiAliased);
    EXPECT_TRUE(antiAliased->GetResolvedColorSurfaceHandle().IsValid());

    // The back buffer: the anti-aliased texture is resolved on the switch.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_EQ(RectT<int>(0, 0, kFrameWidth, kFrameHeight), device.GetViewport());
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f), 1.0f, 0);
    // Covers clip x from -1 to 0, which is 64 of 128 pixels, so a 64-texel texture is shown at its
    // own size. The next call does the same for x from 0 to 1.
    DrawPolygon(device, kSampleProgram, plain->GetTextureID(), {-1, -1, 0, 0, 0, 0, -1, 0, 1, 0, 0, 1, 0, 1, 1, -1, 1, 0, 0, 1});
    DrawPolygon(device, kSampleProgram, antiAliased->GetTextureID(), {0, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1});
    std::vector<uint8_t> frame(kFrameWidth * kFrameHeight * 4);
    // Captured while the frame is still open, before EndFrame.
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, kFrameWidth, kFrameHeight, frame.data()));
    device.EndFrame();

    EXPECT_MATCHES_GOLDEN("Runtime/Graphics/Tests/Data/RenderTextureGolden.png", frame.data(), kFrameWidth, kFrameHeight, kChannelTolerance,
                          kMaxOffPixels);
    // Four bytes per pixel, row after row; index 0 is red and index 2 is blue.
    auto pixel = [&](int x, int y) { return frame.data() + (y * kFrameWidth + x) * 4; };
    // 0.6 * 255 = 153, at a spot outside the triangle.
    EXPECT_NEAR(153, pixel(2, 62)[2], 2) << "the cleared texture";
    // 0.25 * 255 = 63.75, rounded to 64.
    EXPECT_NEAR(64, pixel(20, 16)[2], 2) << "the gradient triangle";
    // 84 is 64 + 20, the same spot in the right half.
    EXPECT_NEAR(pixel(20, 16)[0], pixel(84, 16)[0], 2) << "both textures hold the same picture";
    // Along the slanted edge the resolved samples mix both colours.
    int mixed = 0;
    // The rows stay within the triangle's height. With four samples an edge pixel mixes 64 and 153
    // to about 86, 109 or 131, all between 70 and 145, while both pure colours fall outside that
    // range.
    for (int y = 8; y < 56; ++y)
        for (int x = 64; x < 128; ++x)
            mixed += (pixel(x, y)[2] > 70 && pixel(x, y)[2] < 145) ? 1 : 0;
    EXPECT_GT(mixed, 10);

    DestroySingleObject(plain);
    DestroySingleObject(antiAliased);
    GetRenderManager().SetWindowRect(savedWindow);
}

// Each face of a cube render texture cleared to its own colour through
// SetActive(rt, 0, face), then sampled along the six axes.
TEST(RenderTextureGL, EveryFaceOfACubeTextureIsATarget)
{
    KeepGfxDevices keep;
    GfxDeviceGL& device = UseSharedTestGLDevice();
    ASSERT_TRUE(gGraphicsCaps.hasRenderToCubemap);
    const Rectf savedWindow = GetRenderManager().GetWindowRect();
    // Three columns by two rows of 16-pixel cells, one cell for each face.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 48.0f, 32.0f));
    RenderTexture* cube = NewTexture<RenderTexture>("CubeTarget");
    cube->AwakeFromLoad(kAwakeCreatedFromCode);
    cube->SetWidth(16);
    cube->SetHeight(16);
    // Width and height are equal powers of two, which cube textures require, and the dimension is
    // set before activation creates the surfaces.
    cube->SetDimension(kTexDimCUBE);
    // Every channel is 0 or 1, so it converts to exactly 0 or 255 and the final comparison needs
    // no tolerance.
    const ColorRGBAf colors[6] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 1, 1), ColorRGBAf(0, 1, 0, 1),
                                  ColorRGBAf(1, 0, 1, 1), ColorRGBAf(0, 0, 1, 1), ColorRGBAf(1, 1, 0, 1)};
    BeginClipSpaceFrame(device, 48);
    for (int face = 0; face < 6; ++face)
    {
        // Level 0 of the given face. The clear below is all that is ever written to that face.
        ASSERT_TRUE(RenderTexture::SetActive(cube, 0, static_cast<CubemapFace>(face)));
        EXPECT_EQ(face, device.GetCurrentCubemapFace());
        device.Clear(kGfxClearAll, colors[face], 1.0f, 0);
    }
    // The cube has to stop being the render target before the draws below sample it; OpenGL leaves
    // reading from the bound target undefined.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f), 1.0f, 0);
    // Same order as the faces: +X, -X, +Y, -Y, +Z, -Z. Entry i must therefore return colors[i].
    const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int face = 0; face < 6; ++face)
    {
        // The integer division picks the row and the remainder the column: face 4 is in column 1,
        // row 1, so x0 is -1/3 and y0 is 0.
        const float x0 = -1.0f + (2.0f / 3.0f) * (face % 3), y0 = -1.0f + (face / 3);
        const float x1 = x0 + 2.0f / 3.0f, y1 = y0 + 1.0f;
        const float* d = axes[face];
        // All four corners carry the same direction, so the whole cell samples the middle of one
        // face.
        DrawPolygon(device, kCubeSampleProgram, cube->GetTextureID(),
                    {x0, y0, 0, d[0], d[1], d[2], x1, y0, 0, d[0], d[1], d[2], x1, y1, 0, d[0], d[1], d[2], x0, y1, 0, d[0], d[1], d[2]},
                    kTexDimCUBE);
    }
    std::vector<uint8_t> frame(48 * 32 * 4);
    ASSERT_TRUE(device.CaptureScreenshot(0, 0, 48, 32, frame.data()));
    device.EndFrame();
    EXPECT_MATCHES_GOLDEN("Runtime/Graphics/Tests/Data/CubeRenderTextureGolden.png", frame.data(), 48, 32, kChannelTolerance, 0);
    for (int face = 0; face < 6; ++face)
    {
        // Centre of the cell: face 4 gives row 24 and column 24, so the offset is (24 * 48 + 24) *
        // 4 = 4704 bytes.
        const uint8_t* p = frame.data() + ((face / 3) * 16 + 8) * 48 * 4 + ((face % 3) * 16 + 8) * 4;
        EXPECT_EQ(static_cast<int>(colors[face].r * 255), p[0]) << face;
        EXPECT_EQ(static_cast<int>(colors[face].g * 255), p[1]) << face;
        EXPECT_EQ(static_cast<int>(colors[face].b * 255), p[2]) << face;
    }
    DestroySingleObject(cube);
    GetRenderManager().SetWindowRect(savedWindow);
}

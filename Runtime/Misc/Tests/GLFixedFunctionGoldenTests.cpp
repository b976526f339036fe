// The OpenGL device draws a lit, textured quad through the fixed-function
// pipeline on Mesa through EGL: one directional light with per-vertex
// normals, a material, and two combiner stages (texture times lit colour,
// then plus a constant colour). The screenshot is compared with a PNG kept
// in the source tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/GfxDeviceGL/ContextGL.h"
#include "Runtime/GfxDevice/opengl/FixedFunctionGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
const int kFFFrameSize = 64;
const int kFFChannelTolerance = 3;
const int kFFMaxOffPixels = 24;

// Stage words: sources A (bits 0-1) and B (bits 16-17), function (bits
// 8-15), scale 1.
uint32_t FFCombiner(uint32_t sourceA, uint32_t sourceB, uint32_t function)
{
    return sourceA | (sourceB << 16) | (function << 8) | (1u << 24);
}

void DrawLitQuad(GfxDeviceGL& device, TextureID texture)
{
    device.SetFFLighting(true, false, kColorMatDisabled);
    GfxMaterialParams material;
    material.ambient = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    material.diffuse = Vector4f(1.0f, 0.9f, 0.8f, 1.0f);
    material.specular = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    material.emissive = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    material.shininess = 0.0f;
    device.SetFFMaterial(material);
    device.SetAmbient(ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
    GfxVertexLight light;
    light.position = Vector4f(-0.6f, 0.0f, -0.8f, 0.0f); // shining from the right and the front
    light.spotDirection = Vector4f(0.0f, 0.0f, -1.0f, 0.0f);
    light.color = Vector4f(1.6f, 1.6f, 1.6f, 1.0f);
    light.range = 10.0f;
    light.quadAtten = 0.0f;
    light.spotAngle = -1.0f;
    light.type = kLightDirectional;
    device.SetLight(0, light);
    device.DisableLights(1);

    // Texture x lit colour, then + constant colour.
    const TextureCombinerStageGL stages[2] = {{FFCombiner(3, 1, 1), FFCombiner(3, 1, 1), false},
                                              {FFCombiner(2, 0, 2), FFCombiner(2, 0, 0), false}};
    TextureCombinersHandle combiners = CreateTextureCombinersGL(2, stages);
    ASSERT_TRUE(combiners.IsValid());
    const TexEnvData tex[2] = {{texture, 0.0f, kTexDim2D, 0}, {texture, 0.0f, kTexDim2D, 0}};
    const Vector4f scaleOffsets[2] = {Vector4f(1.0f, 1.0f, 0.0f, 0.0f), Vector4f(1.0f, 1.0f, 0.0f, 0.0f)};
    const ColorRGBAf constants[2] = {ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), ColorRGBAf(0.0f, 0.15f, 0.3f, 0.0f)};
    device.SetTextureCombinersThreadable(combiners, tex, scaleOffsets, constants);

    const float x[2] = {-0.8f, 0.8f}, y[2] = {-0.6f, 0.6f};
    const float nx[2] = {-0.6f, 0.6f};
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const int(&c)[2] : corners)
    {
        device.ImmediateNormal(nx[c[0]], 0.0f, 0.8f);
        device.ImmediateTexCoordAll(static_cast<float>(c[0]), static_cast<float>(c[1]), 0.0f);
        device.ImmediateVertex(x[c[0]], y[c[1]], 0.0f);
    }
    device.ImmediateEnd();

    device.DeleteTextureCombiners(combiners);
    device.DisableLights(0);
    device.SetFFLighting(false, false, kColorMatDisabled);
    device.UnbindObjects();
}

TEST(GLFixedFunctionGolden, LitQuadWithTwoCombinerStagesMatchesThePicture)
{
    KeepGfxDevices keep;
    GfxDeviceGL* device = SharedTestGLDevice();
    ASSERT_NE(nullptr, device);
    device->InvalidateState();
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetProjectionMatrix(identity);
    device->SetViewMatrix(identity);
    device->SetWorldMatrix(identity);
    device->SetViewport(RectT<int>(0, 0, kFFFrameSize, kFFFrameSize));
    device->SetDepthState(device->CreateDepthState(GfxDepthState()));
    GfxRasterState noCull;
    noCull.cullMode = kCullOff;
    device->SetRasterState(device->CreateRasterState(noCull));
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.0f);
    device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);

    // A 2x2 checker of white and orange, sampled nearest.
    const uint8_t checker[16] = {255, 255, 255, 255, 255, 128, 0, 255, 255, 128, 0, 255, 255, 255, 255, 255};
    TextureID texture = device->CreateTextureID();
    device->UploadTexture2D(texture, kTexDim2D, checker, sizeof(checker), 2, 2, kTexFormatRGBA32, 1, 0, kTexUsageNone,
                            kTexColorSpaceLinear);
    device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
    DrawLitQuad(*device, texture);
    device->DeleteTexture(texture);

    Image actual(kFFFrameSize, kFFFrameSize, kTexFormatRGBA32);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, kFFFrameSize, kFFFrameSize, actual.GetImageData()));
    EXPECT_MATCHES_GOLDEN("Runtime/Misc/Tests/Data/GLFixedFunctionGolden.png", actual.GetImageData(), kFFFrameSize, kFFFrameSize,
                          kFFChannelTolerance, kFFMaxOffPixels);

    // The picture's parts as numbers: the background is black; the lit
    // colour falls from right to left (normals turn away from the light);
    // the constant adds 0.15 green and 0.3 blue.
    auto pixel = [&](int px, int py) { return actual.GetRowPtr(py) + px * 4; };
    EXPECT_EQ(0, pixel(1, 1)[0]);
    const uint8_t* rightWhite = pixel(50, 40); // top right cell: white
    const uint8_t* leftWhite = pixel(12, 22);  // bottom left cell: white
    EXPECT_GT(rightWhite[0], leftWhite[0] + 40);
    EXPECT_NEAR(77, leftWhite[2] - leftWhite[0] * 0.8f, 8) << "the constant's blue on top of the lit texture";
    const uint8_t* rightOrange = pixel(50, 22);
    EXPECT_LT(rightOrange[2], rightWhite[2]);
}
} // namespace

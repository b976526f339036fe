// A sphere lit through the fixed-function path by two point lights that
// SetupVertexLights hands to the OpenGL device: the picture matches the
// golden in the source tree, drawn directly and through the device client
// with a render thread.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Testing/LightTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Testing/GLTestSupport.h"

namespace
{
const int kSphereFrame = 64;

void DrawSphere(GfxDevice& device, float radius)
{
    const int rings = 24, segments = 32;
    auto point = [&](int ring, int segment)
    {
        const float theta = 3.1415927f * static_cast<float>(ring) / rings;
        const float phi = 6.2831853f * static_cast<float>(segment) / segments;
        return Vector3f(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    };
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    for (int r = 0; r < rings; ++r)
    {
        for (int s = 0; s < segments; ++s)
        {
            const Vector3f corners[6] = {point(r, s), point(r + 1, s),     point(r + 1, s + 1),
                                         point(r, s), point(r + 1, s + 1), point(r, s + 1)};
            for (const Vector3f& n : corners)
            {
                device.ImmediateNormal(n.x, n.y, n.z);
                device.ImmediateVertex(n.x * radius, n.y * radius, n.z * radius);
            }
        }
    }
    device.ImmediateEnd();
}

// The lit sphere drawn on the device (the current device, which the light
// set-up talks to), read back.
std::vector<uint8_t> DrawLitSphere(GfxDevice& device, Light& warm, Light& cold)
{
    BeginClipSpaceFrame(device, kSphereFrame);
    // Eye-space +z towards the viewer is nearer in depth.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    device.SetProjectionMatrix(flip);
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    device.SetFFLighting(true, false, kColorMatDisabled);
    GfxMaterialParams material;
    material.ambient = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    material.diffuse = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    material.specular = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    material.emissive = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
    material.shininess = 0.0f;
    device.SetFFMaterial(material);
    SetupVertexLights({&warm, &cold});
    DrawSphere(device, 0.8f);
    device.DisableLights(0);
    device.SetFFLighting(false, false, kColorMatDisabled);
    std::vector<uint8_t> pixels(kSphereFrame * kSphereFrame * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kSphereFrame, kSphereFrame, pixels.data()));
    device.EndFrame();
    return pixels;
}
} // namespace

TEST(LightGL, SphereLitByTwoVertexLightsMatchesThePicture)
{
    LightTestScope scope;
    KeepGfxDevices keep;
    GfxDeviceGL* gl = SharedTestGLDevice();
    if (gl == nullptr)
        GTEST_SKIP() << "no GL device";
    SetGfxDevice(gl);
    // A scope of an earlier test may have put back the capabilities of before
    // the shared device was made; the capture needs the one Mesa has.
    gGraphicsCaps.hasFramebufferBlit = true;

    // A dim fixed-function ambient: half the settings' sky colour.
    RenderSettings& settings = scope.UseRenderSettings();
    settings.m_AmbientSkyColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 2.0f);
    settings.m_AmbientIntensity = 1.0f;
    Light& warm = scope.MakeLight(kLightPoint, Vector3f(-1.2f, 0.8f, 1.5f));
    warm.SetColor(ColorRGBAf(1.0f, 0.35f, 0.2f, 1.0f));
    warm.SetRange(6.0f);
    warm.SetIntensity(2.0f);
    Light& cold = scope.MakeLight(kLightPoint, Vector3f(1.2f, -0.6f, 1.5f));
    cold.SetColor(ColorRGBAf(0.2f, 0.4f, 1.0f, 1.0f));
    cold.SetRange(6.0f);
    cold.SetIntensity(2.0f);

    const std::vector<uint8_t> pixels = DrawLitSphere(*gl, warm, cold);
    EXPECT_MATCHES_GOLDEN("Runtime/Camera/Tests/Data/SphereTwoVertexLights.png", pixels.data(), kSphereFrame, kSphereFrame, 3, 16);
    // The warm light at the top left, the cold one at the bottom right, the corners unlit.
    auto pixel = [&](int x, int y) { return &pixels[(y * kSphereFrame + x) * 4]; };
    EXPECT_GT(pixel(20, 44)[0], pixel(20, 44)[2] + 40);
    EXPECT_GT(pixel(44, 22)[2], pixel(44, 22)[0] + 40);
    EXPECT_EQ(0, pixel(1, 1)[0]);

    // The same frame through the device client with a render thread gives
    // the same pixels.
    InstallGLGfxDeviceFactory();
    GfxDevice* client = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateThreaded);
    ASSERT_NE(nullptr, client);
    SetGfxDevice(client);
    const std::vector<uint8_t> threaded = DrawLitSphere(*client, warm, cold);
    // The client's destruction destroys the real device behind it.
    ORVIK_DELETE(client, kMemGfxDevice);
    SetGfxDevice(nullptr);
    SetGfxThreadingMode(kGfxThreadingModeDirect);
    EXPECT_TRUE(threaded == pixels) << "the frame through the render thread differs";
}

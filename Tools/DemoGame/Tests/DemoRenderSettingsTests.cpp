// The demo scene's render settings and skyboxes in the running player core:
// the fog and ambient built-ins and the fog keyword on the device equal the
// scene's values, the built-in spot cookie stands in for the missing one, the
// first camera draws its own sky and the others the scene's, and the sky
// reaches the GL device's frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
Vector4f BuiltinVector(const char* name)
{
    int index = -1;
    EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
    return index >= 0 ? GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index) : Vector4f(NAN, NAN, NAN, NAN);
}

void ExpectVector(const Vector4f& expected, const Vector4f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
    EXPECT_NEAR(expected.w, actual.w, 1e-5f) << what;
}

Vector4f ToVector(const ColorRGBAf& c)
{
    return Vector4f(c.r, c.g, c.b, c.a);
}
} // namespace

TEST(DemoRenderSettings, TheScenesFogAmbientAndSkiesReachTheDevice)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-render-settings");
    const std::string data = AppendPathName(root, "Data");
    ASSERT_TRUE(WriteDemoGameInChild(data));
    // The built-in resources where the player reads them.
    ASSERT_EQ("", PlaceDemoBuiltinResources(root));
    LogCapture log;
    ASSERT_TRUE(StartDemoPlayerCore(data, root));
    for (const std::string& line : log.Errors())
        EXPECT_EQ(std::string::npos, line.find("RenderSettings")) << line;

    RenderSettings* settings = GetRenderSettingsPtr();
    ASSERT_NE(nullptr, settings);
    const DemoRenderSettingsValues& demo = kDemoRenderSettings;
    EXPECT_EQ(RenderSettings::kAmbientTrilight, settings->GetAmbientMode());
    EXPECT_TRUE(settings->GetUseFog());

    // Pushed when the scene's settings woke up (the demo renders in gamma space).
    ExpectVector(Vector4f(demo.fogStart, demo.fogStart, demo.fogStart, demo.fogStart), BuiltinVector("orvik_FogStart"), "start");
    ExpectVector(Vector4f(demo.fogEnd, demo.fogEnd, demo.fogEnd, demo.fogEnd), BuiltinVector("orvik_FogEnd"), "end");
    const float inverse = 1.0f / (demo.fogEnd - demo.fogStart);
    const Vector4f params = BuiltinVector("orvik_FogParams");
    EXPECT_NEAR(-inverse, params.z, 1e-6f);
    EXPECT_NEAR(demo.fogEnd * inverse, params.w, 1e-6f);
    ExpectVector(ToVector(demo.fogColor), BuiltinVector("orvik_FogColor"), "fog colour");
    EXPECT_EQ(kFogLinear, Kromel::g_GlobalFogMode);
    const ShaderKeywordSet& keywordSet = Kromel::GetSharedPassContext().keywords;
    EXPECT_TRUE(keywordSet.IsEnabled(keywords::Create("FOG_LINEAR")));
    EXPECT_FALSE(keywordSet.IsEnabled(keywords::Create("FOG_EXP")));
    EXPECT_FALSE(keywordSet.IsEnabled(keywords::Create("FOG_EXP2")));

    // The ambient colours as a render loop pushes them before drawing.
    settings->SetupAmbient();
    ExpectVector(ToVector(demo.ambientSky * demo.ambientIntensity), BuiltinVector("orvik_AmbientSky"), "sky");
    ExpectVector(ToVector(demo.ambientEquator * demo.ambientIntensity), BuiltinVector("orvik_AmbientEquator"), "equator");
    ExpectVector(ToVector(demo.ambientGround * demo.ambientIntensity), BuiltinVector("orvik_AmbientGround"), "ground");
    // Trilight: the equator colour is the probe's ambient term.
    EXPECT_NEAR(demo.ambientEquator.r * demo.ambientIntensity, settings->GetFinalAmbientProbe().sh[0], 1e-5f);

    // The scene names no spot cookie: waking up chose the built-in "Soft.psd".
    Texture* cookie = settings->GetDefaultSpotCookie();
    ASSERT_NE(nullptr, cookie);
    EXPECT_STREQ("Soft", cookie->GetName());
    EXPECT_EQ(64, cookie->GetDataWidth());

    // The scene's sky, and the first camera's own.
    Material* sceneSky = settings->GetSkyboxMaterial();
    ASSERT_NE(nullptr, sceneSky);
    EXPECT_STREQ("DemoSkybox", sceneSky->GetName());
    EXPECT_EQ(6, sceneSky->GetPassCount());
    std::vector<std::string> skies;
    for (const PPtr<Camera>& entry : GetRenderManager().GetOnscreenCameras())
    {
        Material* sky = static_cast<Camera*>(entry)->GetSkyboxMaterial();
        skies.push_back(sky != nullptr ? sky->GetName() : "none");
    }
    std::sort(skies.begin(), skies.end());
    EXPECT_EQ((std::vector<std::string>{"DemoCameraSky", "DemoSkybox"}), skies);

    // Each camera draws its sky through the device: looking along +z, the
    // front face, tinted for the first camera's own sky. Fog does not touch
    // the GLSL passes.
    const int kSize = 16;
    for (const PPtr<Camera>& entry : GetRenderManager().GetOnscreenCameras())
    {
        Camera& camera = *static_cast<Camera*>(entry);
        Material* sky = camera.GetSkyboxMaterial();
        ASSERT_NE(nullptr, sky);
        GfxDevice& device = GetGfxDevice();
        SetUpClipSpace(device, kSize, kSize);
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        device.SetViewMatrix(camera.GetWorldToCameraMatrix());
        Skybox::RenderSkybox(sky, camera);
        std::vector<uint8_t> frame(kSize * kSize * 4);
        ASSERT_TRUE(device.CaptureScreenshot(0, 0, kSize, kSize, frame.data()));
        const uint8_t* centre = frame.data() + ((kSize / 2) * kSize + kSize / 2) * 4;
        const bool own = std::string(sky->GetName()) == "DemoCameraSky";
        const float tint[3] = {own ? 1.0f : 1.0f, own ? 0.7f : 1.0f, own ? 0.5f : 1.0f};
        const float front[3] = {0.35f, 0.55f, 0.90f};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(front[c] * tint[c] * 255.0f, centre[c], 2.0f) << sky->GetName() << " channel " << c;
    }
}

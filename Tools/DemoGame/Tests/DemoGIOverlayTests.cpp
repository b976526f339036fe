// The GI debug overlay in the running player core on the real-time GI scene,
// its built-in shaders from the player's built-in resources: cycling turned
// on selects the scene's first lightmapped instance, and the camera's frame
// drawn on the GL device ends with the systems texture of that instance's
// system (one texel per system, in its colour) in a white frame, with the
// instance's lightmap UV layout over it; the window's corner holding the
// frame's corner matches a golden. Before that, the converged scene is lit:
// the ground's albedo drawn from its lightmap UVs, its irradiance not black. One player start per process:
// a program of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoRealtimeGI.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
const int kCorner = 64;
} // namespace

TEST(DemoGIOverlay, CyclingSelectsTheFirstInstanceAndItsOverlayEndsTheFrame)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-gi-overlay");
    const std::string data = AppendPathName(root, "Data");
    DemoGameOptions options;
    options.giScene = true;
    ASSERT_TRUE(WriteDemoGameInChild(data, nullptr, options));
    // The debug shaders come with the built-in resources.
    ASSERT_EQ("", PlaceDemoBuiltinResources(root));
    LogCapture log;
    ASSERT_TRUE(StartDemoPlayerCore(data, root));

    EnlightenRuntimeManager* runtime = EnlightenRuntimeManager::Get();
    ASSERT_NE(nullptr, runtime);
    for (int frames = 0; !runtime->IsConverged() && frames < 20; ++frames)
        PlayerLoop(true, true, nullptr);
    ASSERT_TRUE(runtime->IsConverged());

    // Lit in real time: the ground's albedo was drawn at its lightmap UVs,
    // and the solve wrote a colour into its rectangle of the irradiance atlas.
    const SystemCoreData* ground = runtime->m_RadiosityData.GetSystemData(GetDemoGISystemHash(0));
    ASSERT_NE(nullptr, ground);
    const uint8_t* albedo = ground->GetAlbedoTextureData();
    ASSERT_NE(nullptr, albedo);
    int albedoWidth = 0, albedoHeight = 0;
    ASSERT_TRUE(ground->GetAlbedoSize(albedoWidth, albedoHeight));
    int coloured = 0;
    for (int i = 0; i < albedoWidth * albedoHeight; ++i)
        coloured += albedo[i * 4] > 100 ? 1 : 0;
    EXPECT_GT(coloured, albedoWidth * albedoHeight / 4);
    const Hash128 groundInput = GetLightmapSettings().GetEnlightenSceneMapping().GetSystems()[0].inputSystemHash;
    Texture2D* irradiance = runtime->GetSystemTexture(groundInput, kDynamicTextureIrradiance);
    ASSERT_NE(nullptr, irradiance);
    const ColorRGBAf lit = irradiance->GetPixel(0, 16, 16);
    EXPECT_GT(lit.r + lit.g + lit.b, 0.1f) << lit.r << "," << lit.g << "," << lit.b << "," << lit.a;

    // Made by the run-time initialisation; nothing selected until asked.
    ASSERT_TRUE(OverlayManager::IsAvailable());
    OverlayManager& overlay = *OverlayManager::Get();
    EXPECT_EQ(0, overlay.m_SelectedInstanceID);
    // Each system in its own colour.
    overlay.m_TexType = kGITextureTypeSystems;
    overlay.SetCycleMode(true);
    LightmapInstanceList instances;
    GetLightmapInstances(instances);
    ASSERT_FALSE(instances.empty());
    ASSERT_NE(nullptr, instances[0].first);
    EXPECT_EQ(instances[0].first->GetInstanceID(), overlay.m_SelectedInstanceID);
    EXPECT_EQ(instances[0].second, overlay.m_SelectedSystemHash);
    EXPECT_NE(Hash128(), overlay.m_SelectedSystemHash);

    GetRenderManager().UpdateAllRenderers();
    const Rectf window = GetRenderManager().GetWindowRect();
    const int width = int(window.width), height = int(window.height);
    ASSERT_GE(width, kCorner);
    ASSERT_GE(height, kCorner);
    GetRenderManager().RenderCameras();
    EXPECT_NE(nullptr, overlay.m_CachedTexture);
    std::vector<uint8_t> frame(size_t(width) * height * 4);
    ASSERT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, width, height, frame.data()));
    std::vector<uint8_t> corner;
    for (int y = 0; y < kCorner; ++y)
        corner.insert(corner.end(), frame.begin() + (size_t(y) * width) * 4, frame.begin() + (size_t(y) * width + kCorner) * 4);
    EXPECT_MATCHES_GOLDEN("Tools/DemoGame/Tests/Data/DemoGIOverlayCorner.png", corner.data(), kCorner, kCorner, 4, 24);
    // The frame's white column 4 pixels in from the window's edge.
    const uint8_t* border = &corner[(size_t(kCorner / 2) * kCorner + 4) * 4];
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(border[c], 200) << c;
    // No complaint about a shader or material.
    for (const std::string& line : log.Errors())
        for (const char* word : {"Shader", "shader", "aterial"})
            EXPECT_EQ(std::string::npos, line.find(word)) << line;
}

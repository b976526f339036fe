// The demo's reflection probes in the running player core: the baked probe
// over the drawn cube, the realtime probe refreshed every frame one face per
// frame, and the reflective sphere between them sampling both half and half
// through the built-in reflective shader. One player start per process: a
// program of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoReflectionProbes.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
template <class T> T* FindDemoComponent(const std::string& name)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_GameObject, &objects, false);
    for (Object* object : objects)
    {
        Orvik::GameObject* go = static_cast<Orvik::GameObject*>(object);
        if (go->GetName() == name)
            return go->QueryComponent<T>();
    }
    return nullptr;
}

// The centre texel of one face of mip 0.
ColorRGBA32 FaceCentre(RenderTexture& texture, int face)
{
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    RenderTexture::SetActive(&texture, 0, static_cast<CubemapFace>(face));
    uint8_t texel[4] = {};
    EXPECT_TRUE(device.CaptureScreenshot(texture.GetWidth() / 2, texture.GetHeight() / 2, 1, 1, texel));
    RenderTexture::SetActive(nullptr);
    device.EndFrame();
    return ColorRGBA32(texel[0], texel[1], texel[2], texel[3]);
}
} // namespace

TEST(DemoReflectionProbes, TheRealtimeProbeRefreshesEveryFrameOneFaceAtATimeAndTheSphereBlendsBoth)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-reflection-probes");
    const std::string data = AppendPathName(root, "Data");
    ASSERT_TRUE(WriteDemoGameInChild(data));
    // The built-in resources (the reflective shader) where the player reads them.
    ASSERT_EQ("", PlaceDemoBuiltinResources(root));
    LogCapture log;
    ASSERT_TRUE(StartDemoPlayerCore(data, root));
    GetRenderManager().UpdateAllRenderers();

    ReflectionProbe* baked = FindDemoComponent<ReflectionProbe>(kDemoBakedProbeObjectName);
    ReflectionProbe* realtime = FindDemoComponent<ReflectionProbe>(kDemoRealtimeProbeObjectName);
    MeshRenderer* sphere = FindDemoComponent<MeshRenderer>(kDemoReflectiveSphereObjectName);
    ASSERT_NE(nullptr, baked);
    ASSERT_NE(nullptr, realtime);
    ASSERT_NE(nullptr, sphere);
    EXPECT_EQ(ReflectionProbe::kModeBaked, baked->GetMode());
    Texture* bakedTexture = baked->GetBakedTexture();
    ASSERT_NE(nullptr, bakedTexture);
    EXPECT_TRUE(bakedTexture->IsDerivedFrom(CLASS_Cubemap));
    EXPECT_EQ(kDemoBakedProbeFaceSize, bakedTexture->GetDataWidth());
    EXPECT_EQ(ReflectionProbe::kModeRealtime, realtime->GetMode());
    EXPECT_EQ(ReflectionProbe::kRefreshEveryFrame, realtime->GetRefreshMode());
    EXPECT_EQ(ReflectionProbe::kTimeSliceIndividualFaces, realtime->GetTimeSlicingMode());

    // The sphere draws with the built-in reflective shader from the built-in
    // resources file, and both probes reach it with half the weight each.
    Material* material = sphere->GetMaterial(0);
    ASSERT_NE(nullptr, material);
    Shader* shader = material->GetShader();
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ("Orvik/Reflective", shader->GetScriptClassName());
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ(kReflectionProbeUsageBlendProbes, sphere->GetReflectionProbeUsage());
    ReflectionProbes& manager = GetReflectionProbes();
    AABB bounds;
    sphere->GetWorldAABB(bounds);
    std::vector<ReflectionProbeBlendInfo> closest;
    manager.GetClosestProbes(bounds, nullptr, kReflectionProbeUsageBlendProbes, closest);
    ASSERT_EQ(2u, closest.size());
    EXPECT_EQ(baked, closest[0].probe);
    EXPECT_EQ(realtime, closest[1].probe);
    EXPECT_FLOAT_EQ(0.5f, closest[0].weight);
    EXPECT_FLOAT_EQ(0.5f, closest[1].weight);

    // The batch player draws no frames: the probe manager's per-frame entry
    // is called here. The first frame runs the full update the probe queued
    // when it woke, in place of the refresh it scheduled.
    manager.Update();
    EXPECT_FALSE(realtime->IsRenderPending());
    EXPECT_EQ(0, manager.GetPendingJobCount());
    EXPECT_TRUE(realtime->IsRealtimeTextureValid());
    // From then on every frame refreshes it: six faces, the blur and the
    // present, one a frame, the next refresh scheduled the frame after.
    for (int frame = 0; frame < 7; ++frame)
    {
        manager.Update();
        EXPECT_TRUE(realtime->IsRenderPending()) << frame;
        EXPECT_EQ(7 - frame, manager.GetPendingJobCount()) << frame;
    }
    manager.Update();
    EXPECT_FALSE(realtime->IsRenderPending());
    EXPECT_EQ(0, manager.GetPendingJobCount());
    EXPECT_TRUE(realtime->IsRealtimeTextureValid());
    RenderTexture* texture = realtime->GetRealtimeTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(kDemoBakedProbeFaceSize, texture->GetWidth());
    // Nothing stands behind the probe (-Z): its clear colour.
    const ColorRGBA32 behind = FaceCentre(*texture, 5);
    const ColorRGBAf& background = kDemoRealtimeProbeBackground;
    EXPECT_NEAR(background.r * 255.0f, float(behind.r), 3.0f);
    EXPECT_NEAR(background.g * 255.0f, float(behind.g), 3.0f);
    EXPECT_NEAR(background.b * 255.0f, float(behind.b), 3.0f);
    // The next frame queues the next refresh.
    manager.Update();
    EXPECT_TRUE(realtime->IsRenderPending());
    EXPECT_EQ(7, manager.GetPendingJobCount());
}

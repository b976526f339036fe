// The demo game's billboards in the running player core: after the per-frame
// renderer update all 200 billboard renderers are in the render scene and
// registered with the batch manager, whose one batch holds both assets; the
// renderers draw with the batch material over the billboard shader loaded
// from the game's data, all 200 in one draw call, as the first camera sees
// them, against a PNG golden. One player start per process: a program of its
// own, run once with the batch player's device and once with a render thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoBillboards.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
const int kFrameSize = 128;
const int kChannelTolerance = 3;
const int kMaxOffPixels = 40;

// The first camera's view: at (0, 1, -10) looking along +z, 60 degrees high.
Matrix4x4f Projection()
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    return projection;
}

Camera* FindFirstCamera()
{
    std::vector<Object*> cameras;
    Object::FindObjectsOfType(CLASS_Camera, &cameras, false);
    for (Object* object : cameras)
    {
        Camera* camera = static_cast<Camera*>(object);
        if (camera->GetGameObjectPtr() != nullptr && camera->GetGameObject().GetName() == std::string("Demo Camera 0"))
            return camera;
    }
    return nullptr;
}
} // namespace

TEST(DemoBillboards, TwoHundredBillboardsLoadAndDrawInOneCallLikeThePicture)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-billboards");
    const std::string data = AppendPathName(root, "Data");
    ASSERT_TRUE(WriteDemoGameInChild(data));

    // "mt": a client with a render thread; else the device itself.
    const char* threading = std::getenv("ORVIK_TEST_GFX_THREADING");
    const bool threaded = threading != nullptr && std::string(threading) == "mt";
    g_ForcedGfxThreadingMode = threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect;
    LogCapture log;
    ASSERT_TRUE(StartDemoPlayerCore(data, root));
    ASSERT_NE(nullptr, dynamic_cast<GfxDeviceGL*>(&GetRealGfxDevice()));
    GetRenderManager().UpdateAllRenderers();

    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_BillboardRenderer, &objects, false);
    // The terrain's level-of-detail tree prefab (an inactive asset) has one too.
    std::erase_if(objects, [](Object* o) { return !static_cast<BillboardRenderer*>(o)->GetGameObject().IsActive(); });
    ASSERT_EQ(size_t(kDemoBillboardCount), objects.size());
    std::vector<BatchInstanceData> instances;
    for (Object* object : objects)
    {
        BillboardRenderer* r = static_cast<BillboardRenderer*>(object);
        EXPECT_TRUE(r->IsInScene());
        EXPECT_TRUE(r->IsRegistered());
        r->RefreshTransformInfo();
        BatchInstanceData instance{};
        instance.xform = r->GetTransformInfo().worldMatrix;
        instance.xformType = r->GetTransformInfo().transformType;
        instance.renderer = r;
        instances.push_back(instance);
    }
    BillboardBatchManager* manager = GetBillboardBatchManager();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(2u, manager->GetAssetTable().size());
    ASSERT_EQ(1u, manager->GetBatches().size()) << "both trees share one batch";

    Camera* camera = FindFirstCamera();
    ASSERT_NE(nullptr, camera);
    GfxDevice& device = GetGfxDevice();
    BeginClipSpaceFrame(device, kFrameSize);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
    device.SetProjectionMatrix(Projection());
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    // The manager and the renderers' per-asset update, as before the camera renders.
    GlobalCallbacks::Get().beforeCameraRender.Invoke(*camera);
    BillboardRenderer* first = static_cast<BillboardRenderer*>(objects[0]);
    Material* material = first->GetBatchMaterial();
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, material->GetShader());
    EXPECT_EQ(std::string(kDemoBillboardShaderName), material->GetShader()->GetName());
    const ChannelAssigns* channels = material->SetPass(0, Kromel::GetSharedPassContext());
    ASSERT_NE(nullptr, channels);
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.ResetFrame();
    stats.BeginFrameStats();
    RenderMultipleMeshData multiple;
    multiple.instances = instances.data();
    multiple.count = int(instances.size());
    first->RenderMultiple(multiple, *channels);
    const int calls = stats.GetDrawStats().calls;
    std::vector<uint8_t> frame(size_t(kFrameSize) * kFrameSize * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, frame.data()));
    device.EndFrame();
    EXPECT_MATCHES_GOLDEN("Tools/DemoGame/Tests/Data/DemoBillboardsGolden.png", frame.data(), kFrameSize, kFrameSize, kChannelTolerance,
                          kMaxOffPixels);
    // The device's own statistics (a client's are counted on its render thread).
    if (!threaded)
    {
        EXPECT_EQ(1, calls) << "200 billboards of one batch in one draw";
    }

    // The demo's data has no built-in resources file and a few shaders that
    // are meant to fail; nothing else may go wrong.
    for (const std::string& line : log.Errors())
    {
        bool expected = false;
        for (const char* known :
             {"make the cursor", "Internal-ErrorShader", "Sprites-Default.mat", "Arial.ttf", "default shader is not loaded", "'Demo/"})
            expected = expected || line.find(known) != std::string::npos;
        EXPECT_TRUE(expected) << line;
    }
}

/*
 * Builds canvases holding a single quad, has the canvas manager emit them, and inspects the
 * renderers that arrive. Screen-space camera canvases go to their camera's intermediate list and
 * world canvases to the scene's. Each emitting test notes the list's length first, looks only at
 * what was added after it, and ends by calling Clear with that length. The last test emits nothing
 * and covers the lookup of the default UI material.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/Tests/UITestSupport.h"
#include "Testing/LogCapture.h"

using UI::Canvas;

namespace
{
class UICanvasEmission : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpUITests();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 64, 64));
        material = Material::CreateMaterial("Shader \"Test/UIEmit\" { SubShader { Pass { } } }", 0);
    }
    // Runs before the fixture's members are destroyed, so the material goes while the scene and
    // its canvas renderers still exist.
    void TearDown() override { DestroySingleObject(material); }

    // A root canvas of the mode with one quad element: one draw.
    Canvas& MakeCanvas(int mode, Camera* camera, float planeDistance)
    {
        // The canvas gets its render mode and camera before Activate, so it does not become active
        // with other settings.
        Orvik::GameObject& go = scene.Make("C", nullptr, {CLASS_Canvas}, true, false);
        Canvas& c = scene.Get<Canvas>(go, CLASS_Canvas);
        c.SetRenderMode(static_cast<Canvas::RenderMode>(mode));
        if (camera != nullptr)
            c.SetCamera(PPtr<Camera>(camera));
        go.Activate();
        c.SetPlaneDistance(planeDistance);
        Orvik::GameObject& e = scene.Make("E", &go.GetTransform(), {CLASS_CanvasRenderer});
        UI::CanvasRenderer& r = scene.Get<UI::CanvasRenderer>(e, CLASS_CanvasRenderer);
        const std::vector<UI::UIVertex> quad = UITest::Quad(0, 0, 10, 10);
        r.SetVertices(quad.data(), 4);
        r.SetMaterial(material, nullptr);
        return c;
    }
    // Skips the first `from` renderers, so that entries already in the list do not mix with those
    // under test.
    static std::vector<int> Priorities(IntermediateRenderers& list, size_t from = 0)
    {
        std::vector<int> out;
        for (size_t i = from; i < list.GetRendererCount(); ++i)
            out.push_back(list.GetSceneNodes()[i].renderer->GetDistanceSortPriority());
        return out;
    }

    // Declared before the scene so that it outlives it: members are destroyed in reverse order.
    UITest::Screen screen{64, 64};
    UITest::Scene scene;
    Material* material = nullptr;
};
} // namespace

TEST_F(UICanvasEmission, CameraCanvasesEmitFarthestFirstIntoTheirCamera)
{
    Orvik::GameObject& camGO = scene.Make("Cam", nullptr, {CLASS_Camera}, false);
    Camera& camera = scene.Get<Camera>(camGO, CLASS_Camera);
    // The nearer canvas is made first, so creation order alone would give the opposite of the
    // expected result.
    Canvas& near = MakeCanvas(Canvas::kScreenSpaceCamera, &camera, 50);
    Canvas& far = MakeCanvas(Canvas::kScreenSpaceCamera, &camera, 100);
    IntermediateRenderers& list = camera.GetIntermediateRenderers();
    const size_t before = list.GetRendererCount();
    UI::GetCanvasManager()->EmitScreenSpaceCamerasGeometry();
    // An assertion that stops the test, because the lines below index the two new nodes directly.
    ASSERT_EQ(before + 2, list.GetRendererCount());
    EXPECT_EQ((std::vector<int>{1, 2}), Priorities(list, before));
    // The farther canvas comes first, with the lower priority.
    const std::vector<Canvas*>& canvases = UI::GetCanvasManager()->GetCanvases();
    EXPECT_LT(std::find(canvases.begin(), canvases.end(), &far), std::find(canvases.begin(), canvases.end(), &near));
    // The cast is unchecked and holds only for nodes the canvases emitted, so pass indices from
    // `before` upwards. Comparing mesh pointers then tells which canvas a node came from.
    const auto meshOf = [&](size_t i) { return static_cast<MeshIntermediateRenderer*>(list.GetSceneNodes()[i].renderer)->GetMesh(); };
    EXPECT_EQ(far.GetBatchOutputs().at(0).mesh, meshOf(before));
    EXPECT_EQ(near.GetBatchOutputs().at(0).mesh, meshOf(before + 1));
    list.Clear(before);
}

TEST_F(UICanvasEmission, WorldCanvasesJoinTheSceneWithRisingPrioritiesAndTheirSortingKey)
{
    Canvas& a = MakeCanvas(Canvas::kWorldSpace, nullptr, 100);
    MakeCanvas(Canvas::kWorldSpace, nullptr, 100);
    // With layer value 0 the key is 32768 x 65536 = 0x80000000 plus -3 + 32768 = 0x7FFD, so
    // 0x80007FFD. The check reads the first new node, so this canvas must also be emitted first.
    a.SetSortingOrder(-3);
    IntermediateRenderers& list = Orvik::GetScene().GetIntermediateRenderers();
    const size_t before = list.GetRendererCount();
    UI::GetCanvasManager()->EmitWorldGeometry();
    ASSERT_EQ(before + 2, list.GetRendererCount());
    EXPECT_EQ((std::vector<int>{1, 2}), Priorities(list, before));
    // (layer value + 32768) x 65536 + (order + 32768), modulo 2^32.
    EXPECT_EQ(0x80000000u + 0x8000u - 3u, list.GetSceneNodes()[before].renderer->GetSortingKey());
    list.Clear(before);
}

TEST_F(UICanvasEmission, MissingDefaultShaderGivesNullMaterialAndOneError)
{
    // Must be in place before the first lookup, which logs the error; the second lookup returns
    // null again without logging, so the count stays at 1.
    LogCapture log;
    EXPECT_EQ(nullptr, UI::GetDefaultUIMaterial());
    EXPECT_EQ(nullptr, UI::GetDefaultUIMaterial());
    EXPECT_EQ(1, log.Count("UI/Default", LogType_Error));
}

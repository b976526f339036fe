/*
 * Checks how canvases size and place themselves, how they are ordered and nested, and how group
 * alpha and nested canvases shape what gets drawn. Active root canvases stand in the manager's
 * list, while a nested canvas is held by its parent unless it overrides sorting or loses that
 * parent. Most tests configure a canvas while its object is inactive and then activate it, so that
 * it registers with its final mode, camera and sorting order. Results are read from the manager's
 * list, from the transforms, or from the instructions and batch outputs that UpdateBatch produces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/Tests/UITestSupport.h"

using UI::Canvas;

namespace
{
class UICanvas : public ::testing::Test
{
protected:
    void SetUp() override { SetUpUITests(); }
    // The object starts inactive so that the render mode is in place before the canvas registers.
    // A mode of -1 keeps the default, and passing false for active lets the caller set a camera or
    // sorting order first and activate the object itself.
    Canvas& MakeCanvas(const char* name, Transform* parent = nullptr, int mode = -1, bool active = true)
    {
        Orvik::GameObject& go = scene.Make(name, parent, {CLASS_Canvas}, true, false);
        Canvas& c = scene.Get<Canvas>(go, CLASS_Canvas);
        if (mode >= 0)
            c.SetRenderMode(static_cast<Canvas::RenderMode>(mode));
        if (active)
            go.Activate();
        return c;
    }
    Transform& T(Canvas& c) { return c.GetGameObject().GetTransform(); }
    // The cast is unchecked, so the canvas must be on an object that was made with a
    // RectTransform.
    UI::RectTransform& RT(Canvas& c) { return static_cast<UI::RectTransform&>(T(c)); }
    Camera& MakeCamera(const char* name, Transform* parent = nullptr)
    {
        Orvik::GameObject& go = scene.Make(name, parent, {CLASS_Camera}, false);
        return scene.Get<Camera>(go, CLASS_Camera);
    }
    // Returns a copy, so a stored result does not follow canvases that are activated or reordered
    // later.
    std::vector<Canvas*> List() { return UI::GetCanvasManager()->GetCanvases(); }

    UITest::Scene scene;
};
} // namespace

TEST_F(UICanvas, NewCanvasDefaults)
{
    Canvas& c = MakeCanvas("C");
    EXPECT_EQ(Canvas::kWorldSpace, c.GetRenderMode());
    EXPECT_EQ(1.0f, c.GetScaleFactor());
    EXPECT_EQ(100.0f, c.GetReferencePixelsPerUnit());
    EXPECT_EQ(100.0f, c.GetPlaneDistance());
    EXPECT_TRUE(c.GetReceivesEvents());
    EXPECT_EQ(nullptr, c.GetParentCanvas());
    // Activation alone registers the canvas, and exactly once.
    const std::vector<Canvas*> list = List();
    EXPECT_EQ(1, std::count(list.begin(), list.end(), &c));
}

// The size is the screen divided by the scale factor: 1280 x 720 at scale 2 gives 640 x 360. The
// position is the screen's centre, since the anchor is at the lower left and the pivot in the
// middle. Both come to the same numbers here only because the factor is 2.
TEST_F(UICanvas, OverlayLayoutFollowsTheScreen)
{
    UITest::Screen screen(1280, 720);
    Canvas& c = MakeCanvas("C", nullptr, Canvas::kScreenSpaceOverlay);
    c.SetScaleFactor(2.0f);
    UI::RectTransform& rt = RT(c);
    EXPECT_EQ(Vector2f(640, 360), rt.GetSizeDelta());
    EXPECT_EQ(Vector3f(2, 2, 2), rt.GetLocalScale());
    EXPECT_EQ(Vector2f(640, 360), rt.GetAnchoredPosition());
    EXPECT_EQ(Vector2f(0, 0), rt.GetAnchorMin());
    EXPECT_EQ(Vector2f(0.5f, 0.5f), rt.GetPivot());
    // A new screen size is followed by the manager's early pass.
    screen.Resize(800, 600);
    UI::GetCanvasManager()->UpdateCanvasRectTransform();
    EXPECT_EQ(Vector2f(400, 300), rt.GetSizeDelta());
    EXPECT_EQ(Vector2f(400, 300), rt.GetAnchoredPosition());
}

// With a 60 degree field of view the visible height at distance 100 is 2 * 100 * tan(30°), about
// 115.47 units. Spread over 720 pixels that gives the scale 0.16038. The camera stands at z = 3,
// so the canvas lands at z = 103 and keeps the camera's x of 1.
TEST_F(UICanvas, CameraCanvasScalesToTheViewAndFollowsTheCamera)
{
    UITest::Screen screen(1280, 720);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 1280, 720));
    Camera& camera = MakeCamera("Cam");
    camera.SetFov(60.0f);
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(1, 2, 3));
    Canvas& c = MakeCanvas("C", nullptr, Canvas::kScreenSpaceCamera, false);
    // Without a camera it acts as an overlay.
    EXPECT_EQ(Canvas::kScreenSpaceOverlay, c.GetRenderMode());
    c.SetCamera(PPtr<Camera>(&camera));
    c.GetGameObject().Activate();
    EXPECT_EQ(Canvas::kScreenSpaceCamera, c.GetRenderMode());
    // The frame's late pass places it in front of the camera.
    UI::GetCanvasManager()->AlignCanvasRectTransformWithCamera();
    EXPECT_NEAR(0.16038f, RT(c).GetLocalScale().x, 1e-5f);
    EXPECT_NEAR(103.0f, T(c).GetPosition().z, 1e-3f);
    EXPECT_NEAR(1.0f, T(c).GetPosition().x, 1e-4f);

    // A camera under its own canvas is never followed.
    Canvas& holder = MakeCanvas("Holder", nullptr, Canvas::kScreenSpaceCamera, false);
    // The camera is a child of the canvas, so placing the canvas in front of it would move the
    // camera as well, and the target would move on with every pass.
    Camera& inside = MakeCamera("Inside", &T(holder));
    inside.GetGameObject().GetTransform().SetLocalPosition(Vector3f(0, 0, 5));
    holder.SetCamera(PPtr<Camera>(&inside));
    holder.GetGameObject().Activate();
    const Vector3f before = T(holder).GetPosition();
    holder.AlignCanvasRectTransformWithCamera();
    EXPECT_EQ(before, T(holder).GetPosition());
}

// B has order 5 and the others 0, so activating A, B, C must yield A, C, B: a lower order goes
// first, and equal orders keep the order of activation.
TEST_F(UICanvas, OverlaysInsertByOrderAndNestedCanvasesReadTheListLength)
{
    Canvas& a = MakeCanvas("A", nullptr, Canvas::kScreenSpaceOverlay, false);
    Canvas& b = MakeCanvas("B", nullptr, Canvas::kScreenSpaceOverlay, false);
    Canvas& c = MakeCanvas("C", nullptr, Canvas::kScreenSpaceOverlay, false);
    b.SetSortingOrder(5);
    for (Canvas* x : {&a, &b, &c})
        x->GetGameObject().Activate();
    std::vector<Canvas*> overlays;
    for (Canvas* x : List())
        if (x == &a || x == &b || x == &c)
            overlays.push_back(x);
    EXPECT_EQ((std::vector<Canvas*>{&a, &c, &b}), overlays);

    Canvas& nested = MakeCanvas("Nested", &T(a));
    EXPECT_EQ(&a, nested.GetParentCanvas());
    EXPECT_TRUE(a.NestedCanvasListContains(&nested));
    // A canvas held by its parent is not in the manager's list, and its render order reads as the
    // list's length. An order below the length therefore shows that a canvas is in the list, which
    // the checks further down use.
    EXPECT_EQ(int(List().size()), UI::GetCanvasManager()->GetRenderOrder(&nested));
    // Override sorting moves it into the list and back.
    nested.SetOverrideSorting(true);
    EXPECT_FALSE(a.NestedCanvasListContains(&nested));
    EXPECT_LT(UI::GetCanvasManager()->GetRenderOrder(&nested), int(List().size()));
    nested.SetOverrideSorting(false);
    EXPECT_TRUE(a.NestedCanvasListContains(&nested));
    // Reading and writing the scale of a nested canvas reach the root.
    nested.SetScaleFactor(3.0f);
    EXPECT_EQ(3.0f, a.GetScaleFactor());
    EXPECT_EQ(3.0f, nested.GetScaleFactor());
}

// A nested canvas belongs to the nearest enabled canvas above it. Disabling the middle one hands
// the leaf to the root; disabling the root as well leaves it without a parent, so it enters the
// manager's list itself.
TEST_F(UICanvas, DisablingAParentReparentsNestedCanvases)
{
    Canvas& root = MakeCanvas("Root");
    Canvas& middle = MakeCanvas("Middle", &T(root));
    Canvas& leaf = MakeCanvas("Leaf", &T(middle));
    EXPECT_EQ(&middle, leaf.GetParentCanvas());
    middle.SetEnabled(false);
    EXPECT_EQ(&root, leaf.GetParentCanvas());
    EXPECT_TRUE(root.NestedCanvasListContains(&leaf));
    root.SetEnabled(false);
    EXPECT_EQ(nullptr, leaf.GetParentCanvas());
    EXPECT_LT(UI::GetCanvasManager()->GetRenderOrder(&leaf), int(List().size()));
}

// Sorting needs a consistent order even for distances that are not numbers. The table mixes NaN
// with duplicates, a negative, zero and a huge value, and expects the numbers in descending order
// with the NaN entries behind them.
TEST_F(UICanvas, CameraCanvasesSortFarthestFirstWithNaNLast)
{
    UITest::Screen screen(64, 64);
    Camera& camera = MakeCamera("Cam");
    const float nan = std::nanf("");
    const std::vector<float> distances = {50, nan, 100, 7, nan, 100, -3, nan, 20, 1e30f, nan, 0};
    std::vector<Canvas*> canvases;
    for (size_t i = 0; i < distances.size(); ++i)
    {
        Canvas& c = MakeCanvas("C", nullptr, Canvas::kScreenSpaceCamera, false);
        c.SetCamera(PPtr<Camera>(&camera));
        c.GetGameObject().Activate();
        // Set after activation, so the list has to come out right although the canvas was
        // registered with another distance.
        c.SetPlaneDistance(distances[i]);
        canvases.push_back(&c);
    }
    // A strict weak ordering: irreflexive, asymmetric, transitive, and
    // incomparability transitive.
    for (Canvas* a : canvases)
    {
        EXPECT_FALSE(UI::CanvasListLess(a, a));
        for (Canvas* b : canvases)
        {
            EXPECT_FALSE(UI::CanvasListLess(a, b) && UI::CanvasListLess(b, a));
            for (Canvas* c : canvases)
            {
                const bool ab = UI::CanvasListLess(a, b), bc = UI::CanvasListLess(b, c);
                if (ab && bc)
                {
                    EXPECT_TRUE(UI::CanvasListLess(a, c));
                }
                // A plain comparison of floats fails here: NaN is neither less nor greater than 50
                // or 100, so it would tie with both, yet 50 and 100 do not tie with each other.
                // Standard sorting has undefined behaviour with such a comparison.
                const bool eqAB = !ab && !UI::CanvasListLess(b, a), eqBC = !bc && !UI::CanvasListLess(c, b);
                if (eqAB && eqBC)
                {
                    EXPECT_TRUE(!UI::CanvasListLess(a, c) && !UI::CanvasListLess(c, a));
                }
            }
        }
    }
    std::vector<float> order;
    for (Canvas* c : List())
        if (c->GetRenderMode() == Canvas::kScreenSpaceCamera)
            order.push_back(c->GetPlaneDistance());
    ASSERT_EQ(distances.size(), order.size());
    const std::vector<float> numbers = {1e30f, 100, 100, 50, 20, 7, 0, -3};
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], order[i]) << i;
    // NaN does not compare equal to itself, so these entries can only be tested with isnan.
    for (size_t i = numbers.size(); i < order.size(); ++i)
        EXPECT_TRUE(std::isnan(order[i])) << i;
}

// An element's inherited alpha is the product of the enabled groups from the element upwards,
// stopping below the canvas. With 0.5 on both groups that is 0.25. A group that ignores its
// parents still counts itself but ends the walk, so the flag on the parent changes nothing, while
// on the element it leaves 0.5.
TEST_F(UICanvas, GroupAlphasMultiplyBelowTheCanvas)
{
    struct Case
    {
        const char* name;
        bool parentIgnores;
        bool ownIgnores;
        bool parentEnabled;
        float expected;
    };
    const Case cases[] = {
        {"both", false, false, true, 0.25f},
        {"parent ignores parents", true, false, true, 0.25f},
        {"own ignores parents", false, true, true, 0.5f},
        {"parent disabled", false, false, false, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A scene for each case keeps the groups of one case from affecting the next.
        UITest::Scene local;
        Orvik::GameObject& canvasGO = local.Make("Canvas", nullptr, {CLASS_Canvas, CLASS_CanvasGroup});
        local.Get<UI::CanvasGroup>(canvasGO, CLASS_CanvasGroup).SetAlpha(0.1f); // counted in the canvas alpha only
        Orvik::GameObject& parent = local.Make("Parent", &canvasGO.GetTransform(), {CLASS_CanvasGroup});
        Orvik::GameObject& element = local.Make("Element", &parent.GetTransform(), {CLASS_CanvasGroup, CLASS_CanvasRenderer});
        UI::CanvasGroup& pg = local.Get<UI::CanvasGroup>(parent, CLASS_CanvasGroup);
        UI::CanvasGroup& eg = local.Get<UI::CanvasGroup>(element, CLASS_CanvasGroup);
        pg.SetAlpha(0.5f);
        eg.SetAlpha(0.5f);
        pg.SetIgnoreParentGroups(c.parentIgnores);
        eg.SetIgnoreParentGroups(c.ownIgnores);
        pg.SetEnabled(c.parentEnabled);
        Canvas& canvas = local.Get<Canvas>(canvasGO, CLASS_Canvas);
        canvas.UpdateBatch();
        UI::CanvasRenderer& r = local.Get<UI::CanvasRenderer>(element, CLASS_CanvasRenderer);
        EXPECT_FLOAT_EQ(c.expected, canvas.GetCanvasData().instructions[r.GetCanvasHandle().instructionIndex].inheritedAlpha);
        EXPECT_FLOAT_EQ(0.1f, canvas.CalculateCanvasAlpha());
    }
}

// SetAlpha stores what it is given, even 1.5 or NaN, and tells the renderers below only if the
// value differs. CheckConsistency brings it into range afterwards: 1.5 becomes 1 and NaN becomes
// 0.
TEST_F(UICanvas, GroupChangesReachRenderersAndConsistencyClamps)
{
    Orvik::GameObject& canvasGO = scene.Make("Canvas", nullptr, {CLASS_Canvas});
    Orvik::GameObject& element = scene.Make("Element", &canvasGO.GetTransform(), {CLASS_CanvasGroup, CLASS_CanvasRenderer});
    Canvas& canvas = scene.Get<Canvas>(canvasGO, CLASS_Canvas);
    UI::CanvasGroup& group = scene.Get<UI::CanvasGroup>(element, CLASS_CanvasGroup);
    UI::CanvasRenderer& r = scene.Get<UI::CanvasRenderer>(element, CLASS_CanvasRenderer);
    canvas.UpdateBatch();
    group.SetAlpha(1.0f); // unchanged: nothing sent
    EXPECT_EQ(0, r.GetDirtyFlags());
    group.SetAlpha(1.5f);
    EXPECT_EQ(1.5f, group.GetAlpha());
    EXPECT_NE(0, r.GetDirtyFlags() & UI::CanvasRenderer::kDirtyInheritedAlpha);
    group.CheckConsistency();
    EXPECT_EQ(1.0f, group.GetAlpha());
    group.SetAlpha(std::nanf(""));
    group.CheckConsistency();
    EXPECT_EQ(0.0f, group.GetAlpha());
    // An inactive object's group sends nothing.
    canvas.UpdateBatch();
    // The update just before has cleared the bits of the earlier alpha changes, so the zero at the
    // end speaks for this last change alone.
    element.Deactivate(Orvik::kDeactivateNormal);
    group.SetAlpha(0.3f);
    EXPECT_EQ(0, r.GetDirtyFlags());
}

// A and B share a material and could be drawn as one batch, but the nested canvas lies between
// them and must be drawn between them. The output is therefore A, nested canvas, B: three entries
// with one flagged as nested. Inner is batched by its own canvas and does not appear here.
TEST_F(UICanvas, NestedCanvasBetweenTwoElementsSplitsTheirBatch)
{
    Orvik::GameObject& rootGO = scene.Make("Root", nullptr, {CLASS_Canvas});
    Canvas& root = scene.Get<Canvas>(rootGO, CLASS_Canvas);
    Material* material = Material::CreateMaterial("Shader \"Test/UIPlain\" { SubShader { Pass { } } }", 0);
    const std::vector<UI::UIVertex> quad = UITest::Quad(0, 0, 10, 10);
    auto element = [&](const char* name, Transform* parent)
    {
        Orvik::GameObject& go = scene.Make(name, parent, {CLASS_CanvasRenderer});
        UI::CanvasRenderer& r = scene.Get<UI::CanvasRenderer>(go, CLASS_CanvasRenderer);
        r.SetMaterial(material, nullptr);
        r.SetVertices(quad.data(), 4);
        return &r;
    };
    element("A", &rootGO.GetTransform());
    Orvik::GameObject& nestedGO = scene.Make("Nested", &rootGO.GetTransform(), {CLASS_Canvas});
    element("Inner", &nestedGO.GetTransform());
    element("B", &rootGO.GetTransform());
    ASSERT_TRUE(root.UpdateBatch());
    const UI::BatchOutput& out = root.GetBatchOutputs().at(0);
    ASSERT_EQ(3u, out.nestedCanvas.size());
    EXPECT_EQ(1, std::count(out.nestedCanvas.begin(), out.nestedCanvas.end(), true));
    EXPECT_EQ(0.0f, scene.Get<Canvas>(nestedGO, CLASS_Canvas).GetDepth());
    DestroySingleObject(material);
}

TEST_F(UICanvas, DisabledNestedCanvasesKeepTheirRenderersAndAZeroAlphaDrawsOnlyTheNested)
{
    UITest::Screen screen(64, 64);
    Material* material = Material::CreateMaterial("Shader \"Test/UIPlainB\" { SubShader { Pass { } } }", 0);
    const std::vector<UI::UIVertex> quad = UITest::Quad(0, 0, 10, 10);
    Orvik::GameObject& rootGO = scene.Make("Root", nullptr, {CLASS_Canvas, CLASS_CanvasGroup}, true, false);
    Canvas& root = scene.Get<Canvas>(rootGO, CLASS_Canvas);
    root.SetRenderMode(Canvas::kScreenSpaceOverlay);
    rootGO.Activate();
    auto element = [&](const char* name, Transform& parent)
    {
        Orvik::GameObject& go = scene.Make(name, &parent, {CLASS_CanvasRenderer});
        UI::CanvasRenderer& r = scene.Get<UI::CanvasRenderer>(go, CLASS_CanvasRenderer);
        r.SetMaterial(material, nullptr);
        r.SetVertices(quad.data(), 4);
        return &r;
    };
    element("Own", rootGO.GetTransform());
    Orvik::GameObject& offGO = scene.Make("Off", &rootGO.GetTransform(), {CLASS_Canvas});
    scene.Get<Canvas>(offGO, CLASS_Canvas).SetEnabled(false);
    UI::CanvasRenderer* hidden = element("Hidden", offGO.GetTransform());
    // A group that ignores parent groups keeps this one visible below a
    // transparent root.
    Orvik::GameObject& onGO = scene.Make("On", &rootGO.GetTransform(), {CLASS_Canvas, CLASS_CanvasGroup});
    Canvas& on = scene.Get<Canvas>(onGO, CLASS_Canvas);
    scene.Get<UI::CanvasGroup>(onGO, CLASS_CanvasGroup).SetIgnoreParentGroups(true);
    element("Shown", onGO.GetTransform());

    ASSERT_TRUE(root.UpdateBatch());
    // One own element and one placeholder (the enabled nested canvas); the
    // disabled canvas's renderer belongs to it and has no place here.
    EXPECT_EQ(2u, root.GetCanvasData().instructions.size());
    EXPECT_FALSE(hidden->GetCanvasHandle().IsAttached());
    EXPECT_EQ(scene.Get<Canvas>(offGO, CLASS_Canvas).GetInstanceID(), hidden->GetCanvas()->GetInstanceID());

    // Alpha 0 on the root: its own elements make no draws; the nested
    // canvas is still drawn, with its own alpha.
    scene.Get<UI::CanvasGroup>(rootGO, CLASS_CanvasGroup).SetAlpha(0.0f);
    // The outputs so far were made at alpha 1; marking the data dirty keeps them from being taken
    // as current when the overlays are rendered.
    UI::SetCanvasDataDirty(&root);
    root.RenderOverlays();
    // Summed over all outputs, so that zero holds for the root as a whole. The single draw
    // expected of the nested canvas is the element "Shown".
    size_t rootDraws = 0;
    for (const auto& entry : root.GetBatchOutputs())
        rootDraws += entry.second.materials.size();
    EXPECT_EQ(0u, rootDraws);
    ASSERT_FALSE(on.GetBatchOutputs().empty());
    EXPECT_EQ(1u, on.GetBatchOutputs().at(0).materials.size());
    DestroySingleObject(material);
}

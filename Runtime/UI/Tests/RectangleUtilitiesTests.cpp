/*
 * Checks the distance helpers for segments and rectangles on plain numbers, and the pixel snapping
 * helpers against an overlay canvas. The fixture's canvas covers a 200 by 100 screen; the snapping
 * tests place transforms under it and compare the adjusted points or offsets with values worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectangleUtilities.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace
{
class UIRectangleUtilities : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpUITests();
        canvasGO = &scene.Make("Canvas", nullptr, {CLASS_Canvas}, true, false);
        canvas = &scene.Get<UI::Canvas>(*canvasGO, CLASS_Canvas);
        canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        canvasGO->Activate();
    }
    // Declared before the scene, so the screen size is set before the canvas exists and outlasts
    // it on destruction.
    UITest::Screen screen{200, 100};
    UITest::Scene scene;
    Orvik::GameObject* canvasGO = nullptr;
    UI::Canvas* canvas = nullptr;
};
} // namespace

// A segment of zero length counts as a point, and a point beyond an end is measured to that end:
// (-3, 4) lies 5 from the start at (0, 0). The corners' z of 7 must not add to the distance, and a
// null rectangle contains every point.
TEST(UIRectangleGeometry, Distances)
{
    EXPECT_FLOAT_EQ(5.0f, UI::DistancePointToLineSegment(Vector3f(3, 4, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    EXPECT_FLOAT_EQ(2.0f, UI::DistancePointToLineSegment(Vector3f(5, 2, 0), Vector3f(0, 0, 0), Vector3f(10, 0, 0)));
    EXPECT_FLOAT_EQ(5.0f, UI::DistancePointToLineSegment(Vector3f(-3, 4, 0), Vector3f(0, 0, 0), Vector3f(10, 0, 0)));
    const Vector3f corners[4] = {Vector3f(0, 0, 7), Vector3f(0, 10, 7), Vector3f(10, 10, 7), Vector3f(10, 0, 7)};
    EXPECT_EQ(0.0f, UI::DistanceToRectangle(corners, Vector2f(5, 5)));
    EXPECT_FLOAT_EQ(3.0f, UI::DistanceToRectangle(corners, Vector2f(13, 5)));
    EXPECT_EQ(0.0f, UI::DistanceToRectangle(corners, Vector2f(10, 5))); // on an edge: 0 either way
    EXPECT_TRUE(UI::PointInRectangle(Vector2f(1e9f, 1e9f), nullptr, nullptr));
}

TEST_F(UIRectangleUtilities, SnapsToWholePixels)
{
    // The element's transform equals the canvas's; canvas rectangle origin
    // moved to (0, 0) with a bottom-left pivot.
    UI::RectTransform& crt = static_cast<UI::RectTransform&>(canvasGO->GetTransform());
    const Rectf cr = crt.GetRect();
    Orvik::GameObject& element = scene.Make("E", &crt, {});
    Transform& et = element.GetTransform();
    static_cast<UI::RectTransform&>(et).SetAnchoredPosition(Vector2f(0, 0));
    struct Case
    {
        Vector2f in, out;
    };
    // Halves go up: 10.5 becomes 11 and 0.5 becomes 1, where rounding to even would give 10 and 0.
    const Case cases[] = {{Vector2f(10.4f, 10.6f), Vector2f(10, 11)}, {Vector2f(10.5f, 0.5f), Vector2f(11, 1)}};
    for (const Case& c : cases)
    {
        // The table counts from the rectangle's corner, but the function takes local coordinates,
        // so the corner is added before the call and again to the expected result.
        const Vector2f in(c.in.x + cr.x, c.in.y + cr.y);
        const Vector2f got = UI::PixelAdjustPoint(in, &et, canvas);
        EXPECT_NEAR(c.out.x + cr.x, got.x, 1e-4f);
        EXPECT_NEAR(c.out.y + cr.y, got.y, 1e-4f);
    }
    // World space, a null canvas or no element: unchanged.
    EXPECT_EQ(Vector2f(10.4f, 10.6f), UI::PixelAdjustPoint(Vector2f(10.4f, 10.6f), &et, nullptr));
    EXPECT_EQ(Vector2f(10.4f, 10.6f), UI::PixelAdjustPoint(Vector2f(10.4f, 10.6f), nullptr, canvas));
    const Rectf zero = UI::PixelAdjustRect(nullptr, canvas);
    EXPECT_EQ(0.0f, zero.width);
    EXPECT_EQ(0.0f, zero.x);
}

TEST_F(UIRectangleUtilities, AncestorsBetweenPixelsContribute)
{
    UI::RectTransform& crt = static_cast<UI::RectTransform&>(canvasGO->GetTransform());
    struct Case
    {
        float x;
        float expected;
    };
    // The adjustment is what must be added to reach a whole pixel: 3.6 needs 0.4 to become 4. A
    // half goes down here, so 3.5 yields -0.5, unlike the point snapping above.
    const Case cases[] = {{3.5f, -0.5f}, {3.6f, 0.4f}, {2.0f, 0.0f}};
    for (const Case& c : cases)
    {
        Orvik::GameObject& ancestor = scene.Make("A", &crt, {}, false);
        ancestor.GetTransform().SetLocalPosition(Vector3f(c.x, 0, 0));
        Orvik::GameObject& element = scene.Make("E", &ancestor.GetTransform(), {}, false);
        const Vector3f s = UI::GetInheritedPixelAdjustment(&element.GetTransform(), &crt, 1.0f);
        EXPECT_NEAR(c.expected, s.x, 1e-5f) << c.x;
        EXPECT_EQ(0.0f, s.y);
    }
}

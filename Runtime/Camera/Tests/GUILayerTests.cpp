// The legacy GUI layer: the shared element set with its queued joins and
// leaves, the drawing order by local z (NaN in a total order), the culling
// masks of each camera and the hit test's half-open rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Testing/CameraTestSupport.h"

namespace
{
const int kTestGUIElementClassID = 299;

// An element with a fixed pixel rectangle that records its draws.
class TestGUIElement : public GUIElement
{
public:
    TestGUIElement(MemLabelId label, ObjectCreationMode mode) : GUIElement(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kTestGUIElementClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(TestGUIElement, label)(label, mode); }
    static void RegisterClass()
    {
        GUIElement::RegisterClass();
        Object::RegisterClass(kTestGUIElementClassID, CLASS_GUIElement, "TestGUIElement", sizeof(TestGUIElement), PRODUCE, false, false);
    }
    void RenderGUIElement(const RectT<float>& cameraRect) override
    {
        s_Drawn.push_back(this);
        lastCameraRect = cameraRect;
    }
    RectT<float> GetScreenRect(const RectT<float>&) override { return rect; }

    RectT<float> rect = RectT<float>(0, 0, 100, 100);
    RectT<float> lastCameraRect;
    static std::vector<TestGUIElement*> s_Drawn;
};
std::vector<TestGUIElement*> TestGUIElement::s_Drawn;
} // namespace

void RegisterGUILayerTestClasses()
{
    RegisterInitializeClassCallback(kTestGUIElementClassID, TestGUIElement::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{

struct GUILayerTest : public ::testing::Test
{
    void SetUp() override
    {
        GUILayer::ClearElements();
        TestGUIElement::s_Drawn.clear();
    }
    void TearDown() override { GUILayer::ClearElements(); }

    // A camera with a GUI layer; the camera's pixel rectangle is its viewport of the 800 x 600 window.
    Camera& MakeLayerCamera(const Rectf& viewport = Rectf(0, 0, 1, 1))
    {
        Camera& camera = scope.MakeCamera();
        camera.SetNormalizedViewportRect(viewport);
        GUILayer& layer = scope.objects.Make<GUILayer>(CLASS_GUILayer);
        camera.GetGameObject().AddComponentInternal(&layer);
        layer.SetEnabled(true);
        return camera;
    }
    TestGUIElement& MakeElement(float z, const RectT<float>& rect, int layer = 0, bool enabled = true)
    {
        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        go.SetLayer(layer);
        go.GetComponent<Transform>().SetLocalPosition(Vector3f(0.0f, 0.0f, z));
        TestGUIElement& element = scope.objects.Make<TestGUIElement>(kTestGUIElementClassID);
        element.rect = rect;
        go.AddComponentInternal(&element);
        element.SetEnabled(enabled);
        go.Activate();
        return element;
    }
    static GUILayer& LayerOf(Camera& camera) { return *camera.GetGameObject().QueryComponent<GUILayer>(); }

    CameraTestScope scope;
};

TEST_F(GUILayerTest, JoinsAndLeavesTakeEffectAtTheNextDrawInOrder)
{
    Camera& camera = MakeLayerCamera();
    TestGUIElement& toggled = MakeElement(0, RectT<float>(0, 0, 100, 100));
    toggled.SetEnabled(false);
    TestGUIElement& kept = MakeElement(0, RectT<float>(200, 0, 100, 100));
    // Not applied yet: the hit test walks the set as it stands.
    EXPECT_EQ(nullptr, LayerOf(camera).HitTest(Vector2f(250, 50)));
    LayerOf(camera).RenderGUILayer();
    EXPECT_EQ((std::vector<TestGUIElement*>{&kept}), TestGUIElement::s_Drawn);
    EXPECT_EQ(&kept, LayerOf(camera).HitTest(Vector2f(250, 50)));
    EXPECT_EQ(nullptr, LayerOf(camera).HitTest(Vector2f(50, 50)));
    // Deactivating the game object takes the element out as well.
    kept.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    EXPECT_EQ(0, GUILayer::CountElements());
}

TEST_F(GUILayerTest, AnElementToggledEveryFrameWithoutADrawKeepsOneQueuedOperation)
{
    TestGUIElement& element = MakeElement(0, RectT<float>(0, 0, 10, 10));
    for (int frame = 0; frame < 1000; ++frame)
    {
        element.SetEnabled(false);
        element.SetEnabled(true);
    }
    EXPECT_EQ(1, GUILayer::CountPendingOperations());
    EXPECT_EQ(1, GUILayer::CountElements());
    element.SetEnabled(false);
    EXPECT_EQ(0, GUILayer::CountElements());
}

TEST_F(GUILayerTest, LargerZDrawsLastAndIsHitEqualZHitsTheLowerInstanceID)
{
    Camera& camera = MakeLayerCamera();
    TestGUIElement& front = MakeElement(5, RectT<float>(0, 0, 100, 100));
    TestGUIElement& back = MakeElement(1, RectT<float>(50, 50, 100, 100));
    LayerOf(camera).RenderGUILayer();
    EXPECT_EQ((std::vector<TestGUIElement*>{&back, &front}), TestGUIElement::s_Drawn);
    EXPECT_EQ(&front, LayerOf(camera).HitTest(Vector2f(75, 75)));
    EXPECT_EQ(&back, LayerOf(camera).HitTest(Vector2f(120, 120)));

    TestGUIElement& a = MakeElement(7, RectT<float>(300, 300, 50, 50));
    TestGUIElement& b = MakeElement(7, RectT<float>(300, 300, 50, 50));
    LayerOf(camera).RenderGUILayer();
    TestGUIElement& lower = a.GetInstanceID() < b.GetInstanceID() ? a : b;
    EXPECT_EQ(&lower, LayerOf(camera).HitTest(Vector2f(310, 310)));
}

TEST_F(GUILayerTest, NaNDepthsSortFirstInATotalOrder)
{
    // Enough elements that the sort leaves its small-array path; a NaN
    // anywhere must never make it read outside the array (AddressSanitizer).
    Camera& camera = MakeLayerCamera();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<TestGUIElement*> nans;
    for (int i = 0; i < 64; ++i)
    {
        const bool isNaN = i % 3 == 0;
        TestGUIElement& e = MakeElement(isNaN ? nan : static_cast<float>((i * 37) % 23), RectT<float>(0, 0, 1, 1));
        if (isNaN)
            nans.push_back(&e);
    }
    LayerOf(camera).RenderGUILayer();
    ASSERT_EQ(64u, TestGUIElement::s_Drawn.size());
    for (size_t i = 0; i < TestGUIElement::s_Drawn.size(); ++i)
    {
        const float z = TestGUIElement::s_Drawn[i]->GetTransform().GetLocalPosition().z;
        EXPECT_EQ(i < nans.size(), std::isnan(z)) << i;
        if (i > nans.size())
        {
            EXPECT_LE(TestGUIElement::s_Drawn[i - 1]->GetTransform().GetLocalPosition().z, z) << i;
        }
    }
    // A NaN z is never the hit (no comparison with it succeeds).
    EXPECT_FALSE(std::isnan(LayerOf(camera).HitTest(Vector2f(0.5f, 0.5f))->GetTransform().GetLocalPosition().z));
}

TEST_F(GUILayerTest, LayerTwoIsDrawnButNeverHitAndEachCameraUsesItsOwnMask)
{
    Camera& left = MakeLayerCamera();
    TestGUIElement& ignoreRaycast = MakeElement(0, RectT<float>(0, 0, 100, 100), 2);
    TestGUIElement& onLayer9 = MakeElement(0, RectT<float>(200, 0, 100, 100), 9);
    LayerOf(left).RenderGUILayer();
    EXPECT_EQ(2u, TestGUIElement::s_Drawn.size());
    EXPECT_EQ(nullptr, LayerOf(left).HitTest(Vector2f(50, 50)));
    EXPECT_EQ(&onLayer9, LayerOf(left).HitTest(Vector2f(250, 50)));

    left.SetCullingMask(~(1u << 9));
    Camera& other = MakeLayerCamera();
    other.SetCullingMask(1u << 9);
    TestGUIElement::s_Drawn.clear();
    LayerOf(left).RenderGUILayer();
    EXPECT_EQ((std::vector<TestGUIElement*>{&ignoreRaycast}), TestGUIElement::s_Drawn);
    EXPECT_EQ(nullptr, LayerOf(left).HitTest(Vector2f(250, 50)));
    TestGUIElement::s_Drawn.clear();
    LayerOf(other).RenderGUILayer();
    EXPECT_EQ((std::vector<TestGUIElement*>{&onLayer9}), TestGUIElement::s_Drawn);
    EXPECT_EQ(&onLayer9, LayerOf(other).HitTest(Vector2f(250, 50)));
}

TEST_F(GUILayerTest, HitsUseHalfOpenRectanglesInsideTheViewportOnly)
{
    // The right half of the 800 x 600 window: pixels 400 to 800.
    Camera& camera = MakeLayerCamera(Rectf(0.5f, 0, 0.5f, 1));
    TestGUIElement& element = MakeElement(0, RectT<float>(10, 20, 30, 40));
    // An element that reaches far outside the viewport.
    TestGUIElement& wide = MakeElement(-1, RectT<float>(-1000, -1000, 5000, 5000));
    LayerOf(camera).RenderGUILayer();
    EXPECT_EQ(400.0f, element.lastCameraRect.width);
    EXPECT_EQ(400.0f, element.lastCameraRect.x);
    // The test point is the viewport point times the window size: screen
    // x 405 is viewport 0.0125, so point x 10.
    const struct
    {
        float x, y;
        GUIElement* expected;
    } cases[] = {
        {405, 20, &element}, // left and bottom edges hit
        {405, 59.9f, &element}, {419.99f, 59.99f, &element},
        {420, 30, &wide},   // right edge (10 + 30) does not
        {410, 60, &wide},   // top edge (20 + 40) does not
        {399, 30, nullptr}, // outside the viewport, though the wide element covers it
        {800, 30, nullptr},     {std::numeric_limits<float>::quiet_NaN(), 30, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, LayerOf(camera).HitTest(Vector2f(c.x, c.y))) << c.x << ", " << c.y;
    EXPECT_FALSE(element.HitTest(Vector2f(std::numeric_limits<float>::quiet_NaN(), 30), RectT<float>(0, 0, 400, 600)));
}

TEST_F(GUILayerTest, ALayerWithoutACameraDrawsNothingAndHitsNothing)
{
    Orvik::GameObject& go = scope.objects.MakeGameObject(true);
    GUILayer& layer = scope.objects.Make<GUILayer>(CLASS_GUILayer);
    go.AddComponentInternal(&layer);
    MakeElement(0, RectT<float>(0, 0, 800, 600));
    layer.RenderGUILayer();
    EXPECT_TRUE(TestGUIElement::s_Drawn.empty());
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(10, 10)));
}

TEST_F(GUILayerTest, AGUITextureCoversItsRectangleFromPositionScaleAndInset)
{
    Orvik::GameObject& go = scope.objects.MakeGameObject(false);
    GUITexture& texture = scope.objects.Make<GUITexture>(CLASS_GUITexture);
    go.AddComponentInternal(&texture);
    Transform& transform = go.GetComponent<Transform>();
    const RectT<float> cameraRect(100, 50, 400, 300);
    transform.SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
    transform.SetLocalScale(Vector3f(1, 1, 1));
    const RectT<float> whole = texture.GetScreenRect(cameraRect);
    EXPECT_EQ(RectT<float>(0, 0, 400, 300), whole);
    transform.SetLocalScale(Vector3f(0, 0, 0));
    texture.SetPixelInset(RectT<float>(-32, -32, 64, 64));
    EXPECT_EQ(RectT<float>(168, 118, 64, 64), texture.GetScreenRect(cameraRect));
    // Defaults of a reset texture.
    texture.Reset();
    EXPECT_EQ(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), texture.GetColor());
    EXPECT_EQ(RectT<float>(0, 0, 0, 0), texture.GetPixelInset());
}
} // namespace

// Halos on the recording device: handles and their hand-over, the near fade,
// culling by layer, halos whose size or position is not finite, the strip
// of one halo, at most 3120 halos per draw in one draw, replacement-shader
// renders, Halo components and lights driving their slots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Tests/FlareHaloTestSupport.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

namespace
{
TEST(HaloManager, HandlesGrowByOneAndOnlyTheLastIsHandedOver)
{
    CameraTestScope scope;
    HaloManager& manager = scope.objects.Make<HaloManager>(CLASS_HaloManager);
    EXPECT_EQ(1, manager.AddHalo());
    EXPECT_EQ(2, manager.AddHalo());
    EXPECT_EQ(3, manager.AddHalo());
    manager.DeleteHalo(3);
    EXPECT_EQ(3, manager.AddHalo()) << "the last handle is given to the next";
    manager.DeleteHalo(1);
    EXPECT_EQ(4, manager.AddHalo()) << "an earlier handle is not";
    manager.DeleteHalo(99);
    manager.UpdateHalo(99, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 7.0f, 2u);
    ASSERT_EQ(3u, manager.GetHalos().size());
    EXPECT_EQ((std::vector<int>{2, 3, 4}),
              (std::vector<int>{manager.GetHalos()[0].handle, manager.GetHalos()[1].handle, manager.GetHalos()[2].handle}));
    // A new slot: at the origin, black, size 1, layer 0.
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), manager.GetHalos()[2].color);
    EXPECT_EQ(1.0f, manager.GetHalos()[2].size);
    EXPECT_EQ(1u, manager.GetHalos()[2].layers);
}

// The colour of the halo the strip's first vertex carries, read in gamma space without swizzling.
ColorRGBA32 StripColor(const HaloManager::HaloVertex* strip)
{
    ColorRGBA32 c = strip[0].color;
    if (gGraphicsCaps.needsVertexColorSwizzle)
        std::swap(c.r, c.b);
    return c;
}

TEST(HaloManager, HalosFadeInBetweenOneAndTwoSizesFromTheCamera)
{
    CameraTestScope scope;
    HaloManager& manager = scope.objects.Make<HaloManager>(CLASS_HaloManager);
    const int handle = manager.AddHalo();
    const struct
    {
        float depth;
        int drawn;
        ColorRGBA32 color;
    } cases[] = {
        {3.0f, 1, ColorRGBA32(200, 100, 50, 255)},
        {2.0f, 1, ColorRGBA32(200, 100, 50, 255)},
        {1.5f, 1, ColorRGBA32(100, 50, 25, 128)}, // k = 129
        {1.0f, 1, ColorRGBA32(0, 0, 0, 0)},       // k = 1
        {0.99f, 0, ColorRGBA32()},
        {-5.0f, 0, ColorRGBA32()},
    };
    HaloManager::HaloVertex strip[21];
    for (const auto& c : cases)
    {
        // The camera looks down minus z of its own space.
        manager.UpdateHalo(handle, Vector3f(0.0f, 0.0f, -c.depth), ColorRGBA32(200, 100, 50, 255), 1.0f, 1u);
        ASSERT_EQ(c.drawn, manager.BuildVertices(Matrix4x4f::identity, ~0u, strip)) << c.depth;
        if (c.drawn == 1)
        {
            EXPECT_EQ(c.color, StripColor(strip)) << c.depth;
        }
    }
}

TEST(HaloManager, HalosOutsideTheCullingMaskOrWithoutAFiniteSizeOrPlaceAreNotDrawn)
{
    CameraTestScope scope;
    HaloManager& manager = scope.objects.Make<HaloManager>(CLASS_HaloManager);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        Vector3f position;
        float size;
        UInt32 layers;
        bool drawn;
        const char* what;
    } cases[] = {
        {Vector3f(0, 0, -10), 1.0f, 1u << 4, true, "on a layer of the mask"},
        {Vector3f(0, 0, -10), 1.0f, 1u << 5, false, "outside the mask"},
        {Vector3f(0, 0, -10), nan, 1u << 4, false, "NaN size"},
        {Vector3f(0, 0, -10), inf, 1u << 4, false, "infinite size"},
        {Vector3f(0, 0, -10), -inf, 1u << 4, false, "minus infinite size"},
        {Vector3f(nan, 0, -10), 1.0f, 1u << 4, false, "NaN position"},
        {Vector3f(0, 0, -inf), 1.0f, 1u << 4, false, "infinitely far"},
        {Vector3f(0, inf, -10), 1.0f, 1u << 4, false, "infinitely high"},
    };
    const int handle = manager.AddHalo();
    HaloManager::HaloVertex strip[21];
    for (const auto& c : cases)
    {
        manager.UpdateHalo(handle, c.position, ColorRGBA32(255, 255, 255, 255), c.size, c.layers);
        EXPECT_EQ(c.drawn ? 1 : 0, manager.BuildVertices(Matrix4x4f::identity, 1u << 4, strip)) << c.what;
    }
}

TEST(HaloManager, OneHaloIsAFanOfEightTrianglesInsideAStrip)
{
    CameraTestScope scope;
    HaloManager& manager = scope.objects.Make<HaloManager>(CLASS_HaloManager);
    const int handle = manager.AddHalo();
    manager.UpdateHalo(handle, Vector3f(1.0f, 2.0f, -10.0f), ColorRGBA32(9, 9, 9, 9), 3.0f, 1u);
    HaloManager::HaloVertex v[21];
    ASSERT_EQ(1, manager.BuildVertices(Matrix4x4f::identity, 1u, v));
    // C, C, W, C, SW, C, S, C, SE, C, E, C, NE, C, N, C, NW, C, W, C, C.
    const float ring[9][4] = {{-3, 0, 0, 0.5f}, {-3, -3, 0, 0},  {0, -3, 0.5f, 0}, {3, -3, 1, 0},   {3, 0, 1, 0.5f},
                              {3, 3, 1, 1},     {0, 3, 0.5f, 1}, {-3, 3, 0, 1},    {-3, 0, 0, 0.5f}};
    for (int i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
    {
        EXPECT_EQ(Vector3f(1.0f, 2.0f, -10.0f + 0.333f * 3.0f), v[i].position) << i;
        EXPECT_EQ(Vector2f(0.5f, 0.5f), v[i].uv) << i;
    }
    for (int r = 0; r < 9; ++r)
    {
        const HaloManager::HaloVertex& p = v[2 + 2 * r];
        EXPECT_EQ(Vector3f(1.0f + ring[r][0], 2.0f + ring[r][1], -10.0f), p.position) << r;
        EXPECT_EQ(Vector2f(ring[r][2], ring[r][3]), p.uv) << r;
    }
}

struct HaloScene
{
    HaloScene() : context(scope.objects)
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        camera = &scope.MakeCamera();
        GetRenderManager().SetCurrentCamera(camera);
    }
    ~HaloScene() { GetRenderManager().SetCurrentCamera(nullptr); }
    void Render()
    {
        CullResults results;
        context.halos->RenderRenderable(results, Kromel::GetSharedPassContext());
    }

    FlareHaloTestDevice device;
    CameraTestScope scope;
    FlareHaloContext context;
    Camera* camera = nullptr;
};

TEST(HaloManager, AllHalosOfACameraAreOneDrawAndTheSlotsPast3120AreNot)
{
    HaloScene scene;
    HaloManager& manager = *scene.context.halos;
    // Registered with the render manager at queue 3000 when it woke.
    const auto& renderables = GetRenderManager().GetRenderables();
    bool registered = false;
    for (const auto& entry : renderables)
        registered |= entry.first == 3000 && entry.second == &manager;
    EXPECT_TRUE(registered);

    for (int i = 0; i < 3121; ++i)
    {
        const int handle = manager.AddHalo();
        // All in front of the camera (which looks along +z); only the last on layer 0.
        manager.UpdateHalo(handle, Vector3f(float(i % 50) * 0.1f, 0.0f, 20.0f), ColorRGBA32(255, 255, 255, 255), 0.5f, i == 3120 ? 1u : 2u);
    }
    scene.camera->SetCullingMask(2u);
    scene.Render();
    ASSERT_EQ(1u, scene.device.chunkDraws.size()) << "one draw for all halos";
    EXPECT_EQ(kPrimitiveTriangleStrip, scene.device.chunkDraws[0].topology);
    EXPECT_EQ(24u, scene.device.chunkDraws[0].stride);
    EXPECT_EQ(3120u * 21u, scene.device.chunkDraws[0].vertexCount);

    // Only the 3121st is on the camera's layer: nothing is drawn.
    scene.device.chunkDraws.clear();
    scene.camera->SetCullingMask(1u);
    scene.Render();
    EXPECT_TRUE(scene.device.chunkDraws.empty());

    // With a replacement shader no halo is drawn.
    scene.camera->SetCullingMask(~0u);
    CullResults replaced;
    replaced.replacementShader = &manager;
    manager.RenderRenderable(replaced, Kromel::GetSharedPassContext());
    EXPECT_TRUE(scene.device.chunkDraws.empty());
}

TEST(HaloManager, HalosAreInCameraSpaceWithTheViewMatrixPutBack)
{
    HaloScene scene;
    HaloManager& manager = *scene.context.halos;
    const int handle = manager.AddHalo();
    manager.UpdateHalo(handle, Vector3f(1.0f, 0.0f, 10.0f), ColorRGBA32(255, 255, 255, 255), 1.0f, 1u);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(4, 5, 6));
    scene.device.SetViewMatrix(view);
    scene.Render();
    EXPECT_TRUE(CompareApproximately(view, scene.device.GetViewMatrix(), 0.0f));
    ASSERT_EQ(1u, scene.device.chunkDraws.size());
    HaloManager::HaloVertex v[21];
    std::memcpy(v, scene.device.chunkDraws[0].bytes.data(), sizeof(v));
    // The camera at the origin looks along +z: ahead is minus z in its space, and its x is the world's.
    EXPECT_NEAR(-10.0f, v[2].position.z, 1e-4f);
    EXPECT_NEAR(0.0f, v[2].position.x, 1e-4f) << "the west point, one size left of x = 1";
}

TEST(Halo, AHaloComponentTakesASlotFollowsItsTransformAndGivesItBack)
{
    HaloScene scene;
    HaloManager& manager = *scene.context.halos;
    Orvik::GameObject& go = scene.scope.objects.MakeGameObject(false);
    go.SetLayer(5);
    go.GetComponent<Transform>().SetPosition(Vector3f(1, 2, 3));
    Halo& halo = scene.scope.objects.Make<Halo>(CLASS_Halo);
    halo.Reset();
    go.AddComponentInternal(&halo);
    go.Activate();
    ASSERT_NE(0, halo.GetHandle());
    ASSERT_EQ(1u, manager.GetHalos().size());
    EXPECT_EQ(Vector3f(1, 2, 3), manager.GetHalos()[0].position);
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), manager.GetHalos()[0].color);
    EXPECT_EQ(5.0f, manager.GetHalos()[0].size);
    EXPECT_EQ(1u << 5, manager.GetHalos()[0].layers);
    go.GetComponent<Transform>().SetPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(Vector3f(4, 5, 6), manager.GetHalos()[0].position) << "a move updates the slot at once";
    halo.SetEnabled(false);
    EXPECT_EQ(0, halo.GetHandle());
    EXPECT_TRUE(manager.GetHalos().empty());

    // A light with a halo: its position, the halo strength times its range as size, its layer.
    Orvik::GameObject& lightObject = scene.scope.objects.MakeGameObject(false);
    lightObject.GetComponent<Transform>().SetPosition(Vector3f(0, 1, 0));
    Light& light = scene.scope.objects.Make<Light>(CLASS_Light);
    light.Reset();
    light.SetType(kLightPoint);
    light.SetRange(4.0f);
    lightObject.AddComponentInternal(&light);
    lightObject.Activate();
    light.SetDrawHalo(true);
    ASSERT_NE(0, light.GetHaloHandle());
    ASSERT_EQ(1u, manager.GetHalos().size());
    EXPECT_EQ(Vector3f(0, 1, 0), manager.GetHalos()[0].position);
    EXPECT_FLOAT_EQ(0.5f * 4.0f, manager.GetHalos()[0].size);
    light.SetDrawHalo(false);
    EXPECT_TRUE(manager.GetHalos().empty());
}
} // namespace

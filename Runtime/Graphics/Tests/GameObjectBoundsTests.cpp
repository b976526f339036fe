/*
 * Checks the world, local and corner bounds of game objects, using renderers whose geometry is a
 * plain box set by the test. The two renderer classes share one template and differ in class ID
 * and in the base class they are registered under, which selects the ordinary or the skinned path.
 * A static initialiser hooks their registration, together with that of the graphics classes, into
 * the test environment before any test runs. The tests then attach a renderer to a transform in a
 * scene, ask for bounds, and count transform updates to see when cached values are reused.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/GameObjectBounds.h"
#include "Testing/NearEquality.h"
#include "Testing/TransformTestSupport.h"

namespace
{
enum
{
    kTestRendererClassID = 294,
    kTestSkinnedRendererClassID = 295,
};

// A renderer whose geometry is one local box; its transform info follows
// the game object's transform like a real renderer's.
template <int kClassID> class TestRenderer : public Renderer
{
public:
    TestRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(TestRenderer, label)(label, mode); }

    void UpdateTransformInfo() override
    {
        // The count shows whether a bounds query recomputed the transform info or used what was
        // stored.
        ++updates;
        TransformInfo& info = GetWritableTransformInfo();
        info.worldMatrix = GetTransform().GetLocalToWorldMatrix();
        info.localAABB = geometry;
        // The world box is derived from the matrix stored two lines above, so the matrix has to be
        // written first.
        TransformAABB(geometry, info.worldMatrix, info.worldAABB);
    }
    // After this call the next bounds query runs UpdateTransformInfo again.
    void MarkDirty() { SetTransformDirty(); }

    // Centre and half extents: the box runs from (0, -2, -3) to (2, 2, 3). It lies off the origin
    // and has three different sides, so a wrong rotation or a swapped axis shows in the result.
    AABB geometry = AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    int updates = 0;
};
typedef TestRenderer<kTestRendererClassID> BoundsRenderer;
typedef TestRenderer<kTestSkinnedRendererClassID> BoundsSkinnedRenderer;

void RegisterPlainRenderer()
{
    Object::RegisterClass(kTestRendererClassID, CLASS_Renderer, "TestRenderer", sizeof(BoundsRenderer), BoundsRenderer::PRODUCE, false,
                          false);
}
void RegisterSkinnedRenderer()
{
    // The registered base is the skinned mesh renderer, although the C++ type derives from
    // Renderer alone. The class registry is what makes this one count as skinned, and its object
    // has none of the skinned renderer's own members.
    Object::RegisterClass(kTestSkinnedRendererClassID, CLASS_SkinnedMeshRenderer, "TestSkinnedRenderer", sizeof(BoundsSkinnedRenderer),
                          BoundsSkinnedRenderer::PRODUCE, false, false);
}

// T must be the type registered under classID, because the produced object is returned as a T.
template <class T> T& AddRenderer(TestScene& scene, Transform& transform, int classID)
{
    T& renderer = scene.Produce<T>(classID);
    transform.GetGameObject().AddComponentInternal(&renderer);
    return renderer;
}

} // namespace

void RegisterTestRenderers()
{
    RegisterInitializeClassCallback(kTestRendererClassID, RegisterPlainRenderer, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(kTestSkinnedRendererClassID, RegisterSkinnedRenderer, nullptr, nullptr, nullptr);
    // The graphics library's own manager (the lightmap settings tests) and
    // textures (the texture tests).
    RegisterClass_LightmapSettings();
    RegisterClass_LightProbes();
    RegisterClass_LightProbeGroup();
    RegisterClass_Texture2D();
    RegisterClass_Sprite();
    RegisterClass_Texture3D();
    RegisterClass_SparseTexture();
    RegisterClass_RenderTexture();
    RegisterClass_Cubemap();
    // The renderer classes and what they draw.
    RegisterClass_Mesh();
    RegisterClass_Shader();
    RegisterClass_Material();
    RegisterClass_Renderer();
    RegisterClass_MeshRenderer();
    RegisterClass_SkinnedMeshRenderer();
    RegisterClass_MeshFilter();
}

// Before the test environment registers and initialises the classes.
const bool s_TestRenderersHooked = (ExtraTransformTestClasses() = RegisterTestRenderers, true);

// Failing queries still have defined outputs: the box is set to zero, and without a renderer the
// corner array is left untouched.
TEST(GameObjectBounds, WithoutRendererOrWithEmptyBoundsThereAreNone)
{
    TestScene scene;
    Transform& t = scene.Make("t");
    AABB box(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    Vector3f corners[8];
    // A marker value, to show afterwards that the failing call wrote no corners.
    corners[0] = Vector3f(7, 7, 7);
    EXPECT_FALSE(CalculateWorldAABB(t.GetGameObject(), box));
    EXPECT_EQ(box, AABB::zero);
    EXPECT_FALSE(CalculateLocalAABB(t.GetGameObject(), box));
    EXPECT_FALSE(CalculateAABBCornerVertices(t.GetGameObject(), corners));
    EXPECT_EQ(corners[0], Vector3f(7, 7, 7));

    // A mesh renderer without a mesh has no bounds either.
    Transform& meshless = scene.Make("meshless");
    meshless.GetGameObject().AddComponentInternal(&scene.Produce<Orvik::Component>(CLASS_MeshRenderer));
    EXPECT_FALSE(CalculateWorldAABB(meshless.GetGameObject(), box));
    EXPECT_FALSE(CalculateAABBCornerVertices(meshless.GetGameObject(), corners));

    BoundsRenderer& renderer = AddRenderer<BoundsRenderer>(scene, t, kTestRendererClassID);
    // Zero extents count as empty bounds even though the centre is not at the origin.
    renderer.geometry = AABB(Vector3f(4, 5, 6), Vector3f(0, 0, 0));
    box = AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    EXPECT_FALSE(CalculateWorldAABB(t.GetGameObject(), box));
    EXPECT_EQ(box, AABB::zero);
    EXPECT_EQ(CalculateWorldAABB(t.GetGameObject()), AABB::zero);
    EXPECT_FALSE(CalculateLocalAABB(t.GetGameObject(), box));
    EXPECT_FALSE(CalculateAABBCornerVertices(t.GetGameObject(), corners));
    // With an empty box the call returns false but has filled the corners, unlike the case without
    // a renderer. They all fall on the centre, here unmoved by the transform.
    EXPECT_VECTOR3_NEAR(corners[7], Vector3f(4, 5, 6), 1e-4f);
}

TEST(GameObjectBounds, BoundsFollowTheTransform)
{
    TestScene scene;
    Transform& parent = scene.Make("parent");
    Transform& t = scene.Make("t", &parent);
    parent.SetLocalPosition(Vector3f(10, 0, 0));
    // 1.5707964 is a quarter turn in radians.
    t.SetLocalTRS(Vector3f(0, 1, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f), Vector3f(2, 2, 2));
    BoundsRenderer& renderer = AddRenderer<BoundsRenderer>(scene, t, kTestRendererClassID);

    AABB world;
    ASSERT_TRUE(CalculateWorldAABB(t.GetGameObject(), world));
    // Local centre (1, 0, 0) scaled and turned a quarter about z: (0, 2, 0).
    EXPECT_VECTOR3_NEAR(world.m_Center, Vector3f(10, 3, 0), 1e-4f);
    // The half extents (1, 2, 3) double to (2, 4, 6), and the quarter turn about z swaps x and y,
    // which gives (4, 2, 6).
    EXPECT_VECTOR3_NEAR(world.m_Extent, Vector3f(4, 2, 6), 1e-4f);
    EXPECT_EQ(renderer.updates, 1);
    // Nothing moved since the last query, so the stored info is used and the count stays at 1.
    CalculateWorldAABB(t.GetGameObject(), world);
    EXPECT_EQ(renderer.updates, 1);

    // Local bounds: the renderer's box in the game object's own space.
    renderer.MarkDirty();
    AABB local;
    ASSERT_TRUE(CalculateLocalAABB(t.GetGameObject(), local));
    EXPECT_EQ(renderer.updates, 2);
    // Scale, rotation and the parent's offset leave no trace in the local box; it equals the
    // geometry.
    EXPECT_VECTOR3_NEAR(local.m_Center, Vector3f(1, 0, 0), 1e-4f);
    EXPECT_VECTOR3_NEAR(local.m_Extent, Vector3f(1, 2, 3), 1e-4f);

    Vector3f corners[8];
    ASSERT_TRUE(CalculateAABBCornerVertices(t.GetGameObject(), corners));
    // Corner 0 is the local minimum and corner 7 the local maximum, each taken through the
    // transform. They belong to the turned box, not to the axis-aligned world box.
    EXPECT_VECTOR3_NEAR(corners[0], t.TransformPoint(Vector3f(0, -2, -3)), 1e-4f);
    EXPECT_VECTOR3_NEAR(corners[7], t.TransformPoint(Vector3f(2, 2, 3)), 1e-4f);
}

TEST(GameObjectBounds, SkinnedRenderersGiveTheCornersOfTheirWorldBox)
{
    TestScene scene;
    Transform& t = scene.Make("t");
    // The turn makes the two ways of finding corners differ: the local minimum (0, -2, -3) would
    // land at x of about 0.96, while the world box begins at about -0.96.
    t.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f));
    AddRenderer<BoundsSkinnedRenderer>(scene, t, kTestSkinnedRendererClassID);
    AABB world;
    ASSERT_TRUE(CalculateWorldAABB(t.GetGameObject(), world));
    Vector3f corners[8];
    ASSERT_TRUE(CalculateAABBCornerVertices(t.GetGameObject(), corners));
    EXPECT_VECTOR3_NEAR(corners[0], world.GetMin(), 1e-4f);
    EXPECT_VECTOR3_NEAR(corners[7], world.GetMax(), 1e-4f);
}

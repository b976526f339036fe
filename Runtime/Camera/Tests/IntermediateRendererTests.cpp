/*
 * Exercises mesh and sprite draw requests, which join one camera's list when a camera is passed
 * and the scene's shared list when the camera pointer is null. The tests open a CameraTestScope,
 * build a throwaway mesh or sprite, add requests and then read back the returned renderer, the
 * list that holds it or the calls recorded by the test device. The lists keep the requests until
 * they are cleared, so a returned pointer is only used before that point. Fixtures are locals
 * declared after the scope, so they are destroyed before it.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// A mesh of two triangles in two sub-meshes, made for one test.
struct TwoSubMeshMesh
{
    TwoSubMeshMesh()
    {
        mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        // The corners of a unit square in the plane z = 0. Its centre at x = 0.5 is what the world
        // bounds test builds on.
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
        const uint16_t first[3] = {0, 1, 2};
        // Shares the edge 1-2 with the first triangle and winds the same way round.
        const uint16_t second[3] = {1, 3, 2};
        mesh->SetVertices(positions, 4);
        // The count comes before the indices, because the second index list goes to sub-mesh 1.
        mesh->SetSubMeshCount(2);
        mesh->SetIndices(first, 3, 0, kPrimitiveTriangles);
        mesh->SetIndices(second, 3, 1, kPrimitiveTriangles);
        mesh->AwakeFromLoad(kAwakeCreatedFromCode);
    }
    ~TwoSubMeshMesh()
    {
        // A test that destroys the mesh itself must set the pointer to null, or the mesh would be
        // destroyed a second time here.
        if (mesh != nullptr)
            DestroySingleObject(mesh);
    }
    Mesh* mesh;
};
} // namespace

TEST(IntermediateRenderer, LayerAndSubMeshOutOfRangeBecomeZero)
{
    CameraTestScope scope;
    TwoSubMeshMesh m;
    Camera& camera = scope.MakeCamera();
    struct Case
    {
        // Layers 0 to 31 are kept and others become 0. The mask is 1 shifted by the stored layer:
        // 5 gives 32, and 31 gives 0x80000000, which needs the unsigned type.
        int layer, storedLayer;
        uint32_t mask;
        // The mesh has sub-meshes 0 and 1, so 1 is kept while -1 and 2 are stored as 0.
        int subMesh, storedSubMesh;
    } cases[] = {{32, 0, 1, 1, 1}, {-1, 0, 1, -1, 0}, {5, 5, 32, 2, 0}, {31, 31, 0x80000000u, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        IntermediateRenderer* r =
            AddMeshIntermediateRenderer(Matrix4x4f::identity, m.mesh, PPtr<Material>(), c.layer, 0, false, c.subMesh, &camera);
        EXPECT_EQ(c.storedLayer, r->GetLayer());
        EXPECT_EQ(c.mask, r->GetLayerMask());
        EXPECT_EQ(c.storedSubMesh, r->GetSubsetIndex(0));
        // A request draws a single sub-mesh, so the answer is the same whichever material index is
        // asked for.
        EXPECT_EQ(c.storedSubMesh, r->GetSubsetIndex(7));
    }
    // A null mesh keeps the index as given, has no bounds and does not batch.
    IntermediateRenderer* empty = AddMeshIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Material>(), 0, 0, false, -3, &camera);
    EXPECT_EQ(-3, empty->GetSubsetIndex(0));
    EXPECT_FALSE(empty->AllowsBatching());
    AABB bounds;
    empty->GetWorldAABB(bounds);
    EXPECT_EQ(Vector3f::zero, bounds.GetExtent());
    camera.ClearIntermediateRenderers();
}

TEST(IntermediateRenderer, WorldBoundsAndMatrixAreFixedAtCreation)
{
    CameraTestScope scope;
    TwoSubMeshMesh m;
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(10, 0, 0));
    // The null camera puts the request on the scene's list, which is why the checks below read
    // that list and no camera is made.
    IntermediateRenderer* r = AddMeshIntermediateRenderer(matrix, m.mesh, PPtr<Material>(), 0, 1, true, 0, nullptr);
    IntermediateRenderers& list = Orvik::GetScene().GetIntermediateRenderers();
    ASSERT_EQ(1u, list.GetRendererCount());
    EXPECT_EQ(r, list.GetSceneNodes()[0].renderer);
    // The mesh spans x from 0 to 1, so its local centre 0.5 moved by 10 gives 10.5.
    EXPECT_FLOAT_EQ(10.5f, list.GetBoundingBoxes()[0].GetCenter().x);
    EXPECT_TRUE(r->IsVisibleInScene());
    EXPECT_FALSE(r->IsTransformInfoDirty());
    Orvik::GetScene().ClearIntermediateRenderers();
    EXPECT_EQ(0u, list.GetRendererCount());
}

TEST(IntermediateRenderer, DestroyedMeshLeavesARequestThatDrawsNothing)
{
    CameraTestScope scope;
    TwoSubMeshMesh m;
    Camera& camera = scope.MakeCamera();
    IntermediateRenderer* r = AddMeshIntermediateRenderer(Matrix4x4f::identity, m.mesh, PPtr<Material>(), 0, 0, false, 0, &camera);
    EXPECT_EQ(m.mesh, r->GetMesh());
    // The mesh goes while the request is still queued. The request stays in the list, as the count
    // of 1 shows, but must no longer hand out the old pointer.
    DestroySingleObject(m.mesh);
    m.mesh = nullptr;
    ASSERT_EQ(1u, camera.GetIntermediateRenderers().GetRendererCount());
    EXPECT_EQ(nullptr, r->GetMesh());
    EXPECT_FALSE(r->AllowsBatching());
    // Drops whatever the set-up and the destruction recorded, so that an empty list afterwards
    // speaks for Render alone.
    scope.device.ClearCalls();
    ChannelAssigns channels;
    r->Render(0, channels);
    EXPECT_TRUE(scope.device.GetCalls().empty());
    camera.ClearIntermediateRenderers();
}

// A destroyed camera's destructor may run on the batch-deletion thread while
// the main thread walks a mesh's users: the requests must be gone (and
// unlinked from the mesh) once the main-thread part of the destruction ends.
TEST(IntermediateRenderer, ACamerasRequestsLeaveTheirMeshInTheMainThreadCleanup)
{
    CameraTestScope scope;
    TwoSubMeshMesh m;
    Camera& camera = scope.MakeCamera();
    AddMeshIntermediateRenderer(Matrix4x4f::identity, m.mesh, PPtr<Material>(), 0, 0, false, 0, &camera);
    // One request of each mesh kind, on different sub-meshes, so that both kinds have to unlink
    // themselves.
    AddMeshIntermediateRendererWithDistanceSortOrder(Matrix4x4f::identity, m.mesh, 3, PPtr<Material>(), 0, 0, false, 1, &camera);
    // Without this check the last expectation would also pass if requests never registered with
    // their mesh.
    ASSERT_FALSE(m.mesh->GetIntermediateUsers().IsEmpty());
    camera.MainThreadCleanup();
    EXPECT_EQ(0u, camera.GetIntermediateRenderers().GetRendererCount());
    EXPECT_TRUE(m.mesh->GetIntermediateUsers().IsEmpty());
}

TEST(IntermediateRenderer, DistanceSortedVariantKeepsItsPriority)
{
    CameraTestScope scope;
    TwoSubMeshMesh m;
    Camera& camera = scope.MakeCamera();
    IntermediateRenderer* r =
        AddMeshIntermediateRendererWithDistanceSortOrder(Matrix4x4f::identity, m.mesh, 300, PPtr<Material>(), 0, 0, false, 1, &camera);
    // 300 does not fit in eight bits: a priority narrowed to a byte would come back as 44.
    EXPECT_EQ(300, r->GetDistanceSortPriority());
    EXPECT_EQ(1, r->GetSubsetIndex(0));
    camera.ClearIntermediateRenderers();
}

// Requests are made and dropped every frame: after the first frame the
// pools hand the same blocks out again.
TEST(IntermediateRenderer, PoolsDoNotGrowOverFrames)
{
    CameraTestScope scope;
    TwoSubMeshMesh m;
    Camera& camera = scope.MakeCamera();
    // Bubble counts of the three pools after the previous frame, in the order mesh,
    // distance-sorted mesh, sprite.
    size_t bubbles[3] = {0, 0, 0};
    for (int frame = 0; frame < 4; ++frame)
    {
        for (int i = 0; i < 2000; ++i)
        {
            AddMeshIntermediateRenderer(Matrix4x4f::identity, m.mesh, PPtr<Material>(), 0, 0, false, 0, &camera);
            AddMeshIntermediateRendererWithDistanceSortOrder(Matrix4x4f::identity, m.mesh, 1, PPtr<Material>(), 0, 0, false, 0, nullptr);
            AddSpriteIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Material>(), 0, ColorRGBA32(255, 255, 255, 255), &camera);
        }
        // Both lists have to be emptied: the distance-sorted requests were added without a camera
        // and so sit in the scene's list.
        camera.ClearIntermediateRenderers();
        Orvik::GetScene().ClearIntermediateRenderers();
        const size_t now[3] = {MeshIntermediateRenderer::s_PoolAllocator->GetBubbleCount(),
                               MeshIntermediateRendererWithDistanceSortingOrder::s_PoolAllocator->GetBubbleCount(),
                               SpriteIntermediateRenderer::s_PoolAllocator->GetBubbleCount()};
        for (int pool = 0; pool < 3; ++pool)
        {
            // Frame 0 may still grow the pools and only sets the baseline. Each later frame is
            // compared with the one before it.
            if (frame > 0)
            {
                EXPECT_EQ(bubbles[pool], now[pool]) << pool;
            }
            bubbles[pool] = now[pool];
        }
    }
    // Equal counts would prove nothing if the requests never came from the pools.
    EXPECT_GT(bubbles[0], 0u);
    EXPECT_GT(bubbles[2], 0u);
}

namespace
{
// Culls the camera afresh and counts the nodes that point to this renderer, so a request listed
// twice would show up as 2 and not pass for 1.
int CountCulled(Camera& camera, const BaseRenderer* renderer)
{
    CullResults results;
    camera.Cull(results);
    // The results have to be synced before the nodes are read, since culling work may still be
    // running.
    SyncFenceCullResults(results);
    int count = 0;
    for (const VisibleNode& node : results.nodes)
        count += node.renderer == renderer ? 1 : 0;
    return count;
}
} // namespace

// A camera's own request is seen by that camera alone; a scene-wide one by
// every camera until the scene's list is cleared at the end of the frame.
TEST(IntermediateRenderer, CameraRequestsAreSeenByTheirCameraAndSceneRequestsByAll)
{
    CameraTestScope scope;
    TwoSubMeshMesh m;
    Camera& a = scope.MakeCamera(Vector3f(0, 0, -5));
    // Placed exactly like the first camera, so a difference between the two can only come from who
    // owns the request.
    Camera& b = scope.MakeCamera(Vector3f(0, 0, -5));
    IntermediateRenderer* own = AddMeshIntermediateRenderer(Matrix4x4f::identity, m.mesh, PPtr<Material>(), 0, 0, false, 0, &a);
    IntermediateRenderer* shared = AddMeshIntermediateRenderer(Matrix4x4f::identity, m.mesh, PPtr<Material>(), 0, 0, false, 0, nullptr);
    EXPECT_EQ(1, CountCulled(a, own));
    EXPECT_EQ(0, CountCulled(b, own));
    EXPECT_EQ(1, CountCulled(a, shared));
    EXPECT_EQ(1, CountCulled(b, shared));
    a.ClearIntermediateRenderers();
    Orvik::GetScene().ClearIntermediateRenderers();
    EXPECT_EQ(0u, Orvik::GetScene().GetIntermediateRenderers().GetRendererCount());
}

namespace
{
// A sprite over a 32 x 16 texture, made for one test.
struct TestSprite
{
    TestSprite()
    {
        texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
        EXPECT_TRUE(texture->InitTexture(32, 16, kTexFormatRGBA32));
        sprite = static_cast<Sprite*>(Object::Produce(CLASS_Sprite, 0, kMemBaseObject, kCreateRegistered));
        // At 16 pixels per unit the 32 x 16 rectangle becomes 2 x 1 units, and the pivot in the
        // middle gives extents of 1 and 0.5.
        sprite->Initialize(texture, Rectf(0, 0, 32, 16), Vector2f(0.5f, 0.5f), 16.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    }
    ~TestSprite()
    {
        // The sprite goes before the texture it was made from. A test may destroy the sprite early
        // if it nulls the pointer, but the texture must be left to this destructor.
        if (sprite != nullptr)
            DestroySingleObject(sprite);
        DestroySingleObject(texture);
    }
    Texture2D* texture;
    Sprite* sprite;
};

} // namespace

TEST(IntermediateRenderer, SpriteRequestsUseTheDefaultMaterialCarryTheirTextureAndCastNoShadows)
{
    CameraTestScope scope;
    TestSprite s;
    // The default sprite material comes from the built-in resources, which
    // this program does not load: the fallback is what the sprite code holds.
    const PPtr<Material> fallback(SpriteRenderer::GetDefaultSpriteMaterial());
    Camera& camera = scope.MakeCamera();
    Material* own = Material::CreateMaterial(*static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered)), 0);
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(3, 0, 0));
    // The material passed in, the one the request should end up with, and the layer before and
    // after the range check.
    struct Case
    {
        PPtr<Material> material;
        PPtr<Material> used;
        int layer, storedLayer;
    } cases[] = {{PPtr<Material>(), fallback, 5, 5},
                 {PPtr<Material>(own), PPtr<Material>(own), 32, 0},
                 // An ID nothing lives under falls back too.
                 {PPtr<Material>(987654), fallback, -1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.storedLayer);
        IntermediateRenderer* r =
            AddSpriteIntermediateRenderer(matrix, s.sprite, c.material, c.layer, ColorRGBA32(255, 51, 0, 255), &camera);
        SpriteIntermediateRenderer* sprite = static_cast<SpriteIntermediateRenderer*>(r);
        EXPECT_EQ(c.used.GetInstanceID(), r->GetMaterial(0).GetInstanceID());
        EXPECT_EQ(c.storedLayer, r->GetLayer());
        EXPECT_EQ(kShadowCastingOff, r->GetShadowCastingMode());
        EXPECT_FALSE(r->GetReceiveShadows());
        // The byte colour is turned into floats: 51 / 255 = 0.2.
        EXPECT_FLOAT_EQ(0.2f, sprite->GetColor().g);
        ASSERT_NE(nullptr, r->GetCustomProperties());
        // The texture travels in the request's own properties, so requests with different sprites
        // can share one material.
        EXPECT_EQ(s.texture->GetUnscaledTextureID(), r->GetCustomProperties()->FindTexture(Kromel::FastPropertyName("_MainTex")));
        // The sprite's own bounds (2 x 1 units about its pivot), moved by the matrix.
        AABB bounds;
        r->GetWorldAABB(bounds);
        EXPECT_FLOAT_EQ(3.0f, bounds.GetCenter().x);
        EXPECT_FLOAT_EQ(1.0f, bounds.GetExtent().x);
        EXPECT_FLOAT_EQ(0.5f, bounds.GetExtent().y);
    }
    EXPECT_EQ(3u, camera.GetIntermediateRenderers().GetRendererCount());
    camera.ClearIntermediateRenderers();
    // Fetched while the material still exists. The shader was made for this test and is destroyed
    // after the material that uses it.
    Shader* shader = own->GetShader();
    DestroySingleObject(own);
    DestroySingleObject(shader);
}

TEST(IntermediateRenderer, DestroyedSpriteLeavesARequestThatDrawsNothing)
{
    CameraTestScope scope;
    TestSprite s;
    IntermediateRenderer* r =
        AddSpriteIntermediateRenderer(Matrix4x4f::identity, s.sprite, PPtr<Material>(), 0, ColorRGBA32(255, 255, 255, 255), nullptr);
    DestroySingleObject(s.sprite);
    // Tells the fixture's destructor that the sprite is already gone.
    s.sprite = nullptr;
    EXPECT_EQ(nullptr, static_cast<SpriteIntermediateRenderer*>(r)->GetSprite());
    scope.device.ClearCalls();
    ChannelAssigns channels;
    r->Render(0, channels);
    EXPECT_TRUE(scope.device.GetCalls().empty());
    // A null sprite gives zero bounds.
    IntermediateRenderer* empty =
        AddSpriteIntermediateRenderer(Matrix4x4f::identity, nullptr, PPtr<Material>(), 0, ColorRGBA32(255, 255, 255, 255), nullptr);
    AABB bounds;
    empty->GetWorldAABB(bounds);
    EXPECT_EQ(Vector3f::zero, bounds.GetExtent());
    // Takes away both requests, the one whose sprite was destroyed and the one that never had a
    // sprite.
    Orvik::GetScene().ClearIntermediateRenderers();
}

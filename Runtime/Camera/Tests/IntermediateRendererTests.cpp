#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
// A mesh of two triangles in two sub-meshes, made for one test.
struct TwoSubMeshMesh
{
    TwoSubMeshMesh()
    {
        mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
        const uint16_t first[3] = {0, 1, 2};
        const uint16_t second[3] = {1, 3, 2};
        mesh->SetVertices(positions, 4);
        mesh->SetSubMeshCount(2);
        mesh->SetIndices(first, 3, 0, kPrimitiveTriangles);
        mesh->SetIndices(second, 3, 1, kPrimitiveTriangles);
        mesh->AwakeFromLoad(kAwakeCreatedFromCode);
    }
    ~TwoSubMeshMesh()
    {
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
        int layer, storedLayer;
        uint32_t mask;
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
    IntermediateRenderer* r = AddMeshIntermediateRenderer(matrix, m.mesh, PPtr<Material>(), 0, 1, true, 0, nullptr);
    IntermediateRenderers& list = Orvik::GetScene().GetIntermediateRenderers();
    ASSERT_EQ(1u, list.GetRendererCount());
    EXPECT_EQ(r, list.GetSceneNodes()[0].renderer);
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
    DestroySingleObject(m.mesh);
    m.mesh = nullptr;
    ASSERT_EQ(1u, camera.GetIntermediateRenderers().GetRendererCount());
    EXPECT_EQ(nullptr, r->GetMesh());
    EXPECT_FALSE(r->AllowsBatching());
    scope.device.ClearCalls();
    ChannelAssigns channels;
    r->Render(0, channels);
    EXPECT_TRUE(scope.device.GetCalls().empty());
    camera.ClearIntermediateRenderers();
}

TEST(IntermediateRenderer, DistanceSortedVariantKeepsItsPriority)
{
    CameraTestScope scope;
    TwoSubMeshMesh m;
    Camera& camera = scope.MakeCamera();
    IntermediateRenderer* r =
        AddMeshIntermediateRendererWithDistanceSortOrder(Matrix4x4f::identity, m.mesh, 300, PPtr<Material>(), 0, 0, false, 1, &camera);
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
    size_t bubbles[2] = {0, 0};
    for (int frame = 0; frame < 4; ++frame)
    {
        for (int i = 0; i < 2000; ++i)
        {
            AddMeshIntermediateRenderer(Matrix4x4f::identity, m.mesh, PPtr<Material>(), 0, 0, false, 0, &camera);
            AddMeshIntermediateRendererWithDistanceSortOrder(Matrix4x4f::identity, m.mesh, 1, PPtr<Material>(), 0, 0, false, 0, nullptr);
        }
        camera.ClearIntermediateRenderers();
        Orvik::GetScene().ClearIntermediateRenderers();
        const size_t now[2] = {MeshIntermediateRenderer::s_PoolAllocator->GetBubbleCount(),
                               MeshIntermediateRendererWithDistanceSortingOrder::s_PoolAllocator->GetBubbleCount()};
        if (frame > 0)
        {
            EXPECT_EQ(bubbles[0], now[0]);
            EXPECT_EQ(bubbles[1], now[1]);
        }
        bubbles[0] = now[0];
        bubbles[1] = now[1];
    }
    EXPECT_GT(bubbles[0], 0u);
}

namespace
{
int CountCulled(Camera& camera, const BaseRenderer* renderer)
{
    CullResults results;
    camera.Cull(results);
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

// Collision meshes and mesh colliders: what cooking extracts from a mesh
// (welded, strips as lists, refused topologies and indices), the cooking
// stream's growth, the shared and baked kit meshes, the collider's rules on
// triggers and moving bodies, its scale handling, mesh changes and deletion,
// and the texture coordinate of a ray's hit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxGeometry.h"
#include "External/PhysX/PxKitTesting.h"
#include "External/PhysX/PxMeshes.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxShape.h"
#include "Runtime/Graphics/Mesh/CollisionMeshData.h"
#include "Runtime/Dynamics/Dynamics3/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/Dynamics3/MeshCollider.h"
#include "Runtime/Dynamics/Dynamics3/NxMemoryStream.h"
#include "Runtime/Dynamics/Dynamics3/NxMeshCreation.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IRaycast.h"

namespace
{
// One part of a fixture mesh. Its place in the list given to MakeMesh becomes its submesh index,
// and its indices count into the vertices that all parts of that mesh share.
struct Submesh
{
    GfxPrimitiveType topology;
    std::vector<uint16_t> indices;
};

// Each test builds its meshes through MakeMesh or Box and hangs them on game objects through
// Collider. The meshes are kept apart from the scene's objects and have their own cleanup here.
class MeshColliderTest : public SceneStepTest
{
protected:
    // The base teardown runs before the meshes go, so the scene is taken down while the meshes its
    // colliders refer to still exist. A mesh that a test has already destroyed no longer resolves
    // from its ID and is skipped.
    void TearDown() override
    {
        SceneStepTest::TearDown();
        for (int id : m_Meshes)
            if (Object* mesh = Object::IDToPointer(id))
                DestroySingleObject(mesh);
    }

    // Vertices go in before the indices because the index setter checks against the vertex count,
    // and the submesh count is set before any submesh is filled. An empty coordinate list leaves
    // that set absent from the mesh, which is not the same as a set of zeros; the texture
    // coordinate test relies on this.
    Mesh& MakeMesh(const std::vector<Vector3f>& vertices, const std::vector<Submesh>& submeshes, const std::vector<Vector2f>& uv0 = {},
                   const std::vector<Vector2f>& uv1 = {})
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        m_Meshes.push_back(mesh->GetInstanceID());
        mesh->SetName("fixture");
        mesh->SetVertices(vertices.data(), vertices.size());
        if (!uv0.empty())
            mesh->SetUv(0, uv0.data(), uv0.size());
        if (!uv1.empty())
            mesh->SetUv(1, uv1.data(), uv1.size());
        mesh->SetSubMeshCount(static_cast<uint32_t>(submeshes.size()));
        for (size_t i = 0; i < submeshes.size(); ++i)
            EXPECT_TRUE(mesh->SetIndices(submeshes[i].indices.data(), static_cast<uint32_t>(submeshes[i].indices.size()),
                                         static_cast<uint32_t>(i), submeshes[i].topology));
        return *mesh;
    }
    // A closed box around the origin with half size h: 8 corners, 12 outward triangles.
    Mesh& Box(float h = 0.5f)
    {
        // The bits of the corner's number choose its signs: bit 0 for x, bit 1 for y, bit 2 for z.
        // Corner 5 is binary 101, so it lies at (h, -h, h). The index list below depends on this
        // numbering.
        std::vector<Vector3f> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back(Vector3f((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h));
        // The winding decides which way a face points. Triangle 0, 2, 1 has edges along +y and +x
        // from corner 0, and their cross product is -z, which is outward for the face at z = -h.
        // Reordering a triple would turn its face inwards and upset the ray and normal checks.
        return MakeMesh(corners, {{kPrimitiveTriangles, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                                         2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5}}});
    }
    // Convexity is set before the mesh, so the shape is first built when the mesh is assigned and
    // is already of the wanted kind. The game object needs its Rigidbody beforehand if it is to
    // have one. The returned collider may have no shape, as with a concave mesh on a moving body.
    MeshCollider& Collider(GameObject& go, Mesh& mesh, bool convex = false)
    {
        MeshCollider& collider = Add<MeshCollider>(go);
        collider.SetConvex(convex);
        collider.SetSharedMesh(&mesh);
        return collider;
    }
    // The geometry getter returns false for a shape of another kind, so a failed triangle-mesh
    // query leads on to the convex one. That second result is not checked: pass a shape that is
    // one of the two.
    static physx::PxMeshScale ScaleOf(const physx::PxShape& shape)
    {
        physx::PxTriangleMeshGeometry triangles;
        if (shape.getTriangleMeshGeometry(triangles))
            return triangles.scale;
        physx::PxConvexMeshGeometry convex;
        shape.getConvexMeshGeometry(convex);
        return convex.scale;
    }

    // Instance IDs instead of pointers, since a test may delete a mesh itself and a pointer to it
    // would then dangle.
    std::vector<int> m_Meshes;
};
} // namespace

TEST_F(MeshColliderTest, ExtractionWeldsTurnsStripsIntoListsAndRefusesWhatIsNoTriangleMesh)
{
    // The three arrays are reused by the calls below. A successful extraction replaces what they
    // held: the strip later yields 6 indices, not 6 more on top of the first 6.
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc), remap(kMemTempAlloc);
    // Two triangles sharing an edge on six separate vertices: four remain.
    const std::vector<Vector3f> six = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                       Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};
    ASSERT_TRUE(ExtractDataFromMesh(MakeMesh(six, {{kPrimitiveTriangles, {0, 1, 2, 3, 4, 5}}}), vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 4u);
    ASSERT_EQ(indices.size(), 6u);
    // Vertex 3 repeats the position of vertex 1, and vertex 5 that of vertex 2. After welding, the
    // second triangle must therefore name the same vertices as the first along the shared edge.
    EXPECT_EQ(indices[3], indices[1]);
    EXPECT_EQ(indices[5], indices[2]);
    // A strip of four is the list of its two triangles.
    const std::vector<Vector3f> four = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    ASSERT_TRUE(ExtractDataFromMesh(MakeMesh(four, {{kPrimitiveTriangleStrip, {0, 1, 2, 3}}}), vertices, indices, remap));
    // A strip of n indices holds n - 2 triangles, so 4 indices give 2 triangles and 2 * 3 = 6 list
    // entries.
    EXPECT_EQ(indices.size(), 6u);
    ASSERT_NE(CreatePxMeshFromOrvikMesh(MakeMesh(four, {{kPrimitiveTriangleStrip, {0, 1, 2, 3}}}), false, Matrix4x4f::identity,
                                        kTransformNoScale),
              nullptr);
    EXPECT_TRUE(log.Errors().empty());

    // A line submesh, and an index past the vertex count (written past the
    // setter's own check, as loaded data may hold it).
    Mesh& lines = MakeMesh(four, {{kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveLines, {0, 1, 2, 3}}});
    // One submesh of lines refuses the whole mesh, although submesh 0 is a valid triangle.
    EXPECT_FALSE(ExtractDataFromMesh(lines, vertices, indices, remap));
    EXPECT_EQ(log.Count("Failed to extract collision data: non-triangle mesh."), 1);
    EXPECT_EQ(lines.GetSharedPxMesh(), nullptr);
    Mesh& bad = MakeMesh(four, {{kPrimitiveTriangles, {0, 1, 2}}});
    const uint16_t past = 4;
    // The indices take two bytes each, so byte offset 4 is the third one. Its new value 4 is one
    // past the last valid index, 3, which makes this the smallest index that must be refused.
    std::memcpy(bad.GetWritableSharedMeshData().m_IndexBuffer.data() + 4, &past, 2);
    // Cleared so that the first error and the first entry read below belong to this extraction and
    // not to the line mesh above.
    log.Clear();
    EXPECT_FALSE(ExtractDataFromMesh(bad, vertices, indices, remap));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("'fixture' has an index (4)"), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(log.Entries()[0].context, bad.GetInstanceID());
    // Vertex data given up after its upload: nothing to cook from.
    Mesh& uploaded = MakeMesh(four, {{kPrimitiveTriangles, {0, 1, 2}}});
    // The indices stay in place and only the vertex data is dropped, so the refusal comes from the
    // missing vertices.
    uploaded.GetWritableSharedMeshData().m_VertexData.Deallocate();
    EXPECT_FALSE(ExtractDataFromMesh(uploaded, vertices, indices, remap));
    EXPECT_EQ(log.Count("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"), 1);
}

TEST_F(MeshColliderTest, TheCookingStreamGrowsByAPageOrTwiceTheWrite)
{
    // No bytes and length 0 give an empty stream that can be written to and grows on demand,
    // unlike the view over given bytes further down.
    MemoryStream stream(nullptr, 0);
    std::vector<uint8_t> bytes(5000, 7);
    EXPECT_EQ(stream.write(bytes.data(), 10), 10u);
    // Growth is the larger of 4096 and twice the write. Twice 10 is 20, so the page wins.
    EXPECT_EQ(stream.GetCapacity(), 4096u);
    EXPECT_EQ(stream.write(bytes.data(), 5000), 5000u);
    // 5010 bytes no longer fit in 4096. Twice the write is 10000, more than a page, and it is
    // added to the old capacity: 4096 + 10000 = 14096.
    EXPECT_EQ(stream.GetCapacity(), 14096u);
    EXPECT_EQ(stream.GetWrittenLength(), 5010u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stream.GetData()) % 16, 0u);
    // Reads stop at what was written.
    std::vector<uint8_t> back(6000);
    // Reading starts at the first byte even though writing has moved on to 5010, so the two
    // positions are separate. Asking for 6000 returns the 5010 that exist, without failing.
    EXPECT_EQ(stream.read(back.data(), 6000), 5010u);
    EXPECT_EQ(back[5009], 7);
    // Over given bytes: read only.
    const uint8_t given[3] = {1, 2, 3};
    MemoryStream view(given, 3);
    EXPECT_EQ(view.write(given, 3), 0u);
    EXPECT_EQ(view.read(back.data(), 10), 3u);
}

TEST_F(MeshColliderTest, SharedMeshesAreCookedOnceAndBakedBytesComeBackOnlyWhenWhole)
{
    Mesh& box = Box();
    PhysicsModuleMesh* shared = box.GetSharedPxMesh();
    ASSERT_NE(shared, nullptr);
    // The second request must return the same pointer, which shows that the cooked mesh is kept
    // and not made again.
    EXPECT_EQ(box.GetSharedPxMesh(), shared);
    EXPECT_EQ(ToTriangleMesh(shared)->getNbTriangles(), 12u);
    EXPECT_NE(box.GetSharedPxConvexMesh(), nullptr);
    EXPECT_EQ(ToConvexMesh(box.GetSharedPxConvexMesh())->getNbVertices(), 8u);
    EXPECT_FALSE(box.GetCollisionMeshData().IsDirty());
    // This is the notice that the vertices changed; it marks the cooked data as out of date. The
    // getters above had left it clean.
    box.GetCollisionMeshData().VertexDataHasChanged();
    EXPECT_TRUE(box.GetCollisionMeshData().IsDirty());

    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    for (bool convex : {false, true})
    {
        SCOPED_TRACE(convex);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        physics->BakeNxMeshStreamFromOrvikMesh(box, convex, false, bytes);
        ASSERT_FALSE(bytes.empty());
        PhysicsModuleMesh* read = physics->CreateNxMeshFromNxStream(convex, bytes.data(), bytes.size());
        ASSERT_NE(read, nullptr);
        // The mesh read from the stream was handed to no Mesh, so the test releases it, with the
        // call that matches its kind.
        convex ? physics->ReleaseNxConvexMesh(read) : physics->ReleaseNxTriangleMesh(read);
        // Cut short, the bytes are refused.
        EXPECT_EQ(physics->CreateNxMeshFromNxStream(convex, bytes.data(), bytes.size() - 1), nullptr);
        EXPECT_EQ(physics->CreateNxMeshFromNxStream(convex, nullptr, 0), nullptr);
    }
    // A mesh that cannot be cooked bakes nothing.
    dynamic_array<uint8_t> none(kMemTempAlloc);
    physics->BakeNxMeshStreamFromOrvikMesh(MakeMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0)}, {{kPrimitiveLines, {0, 1}}}), false, false,
                                           none);
    EXPECT_TRUE(none.empty());
}

TEST_F(MeshColliderTest, AConcaveColliderOnAMovingBodyHasNoShapeAndSaysSoAtTheNextStep)
{
    Mesh& box = Box();
    // Static and kinematic: a triangle-mesh shape.
    GameObject& ground = Make("ground");
    EXPECT_EQ(Collider(ground, box).GetShape()->getGeometryType(), physx::PxGeometryType::eTRIANGLEMESH);
    GameObject& platform = Make("platform");
    // The body is made kinematic before the collider is added, so the triangle-mesh shape is
    // already allowed when it is first built.
    Add<Rigidbody>(platform).SetIsKinematic(true);
    EXPECT_EQ(Collider(platform, box).GetShape()->getGeometryType(), physx::PxGeometryType::eTRIANGLEMESH);

    const char* message = "Non-convex MeshColliders with non-kinematic Rigidbodies are no longer supported in Orvik 5.0.";
    GameObject& crate = Make("crate");
    Rigidbody& body = Add<Rigidbody>(crate);
    MeshCollider& collider = Collider(crate, box);
    EXPECT_EQ(collider.GetShape(), nullptr);
    // Creating the collider is silent. The complaint comes with the physics step, and the two
    // steps below must produce it once, not once per step.
    EXPECT_EQ(log.Count(message), 0);
    manager->FixedUpdate();
    manager->FixedUpdate();
    EXPECT_EQ(log.Count(message), 1);
    EXPECT_EQ(log.Entries().back().context, collider.GetInstanceID());
    // Kinematic and rebuilt: the shape is made.
    body.SetIsKinematic(true);
    // The value does not change, as the collider was already concave; the shape is expected once
    // both calls are done.
    collider.SetConvex(false);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->getActor(), body.GetActor());
    // Convex on a moving body is fine.
    body.SetIsKinematic(false);
    // Between these two calls the collider is again concave on a moving body. No step runs in
    // between, so the message count is still 1 at the end.
    collider.SetConvex(true);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->getGeometryType(), physx::PxGeometryType::eCONVEXMESH);
    manager->FixedUpdate();
    EXPECT_EQ(log.Count(message), 1);
}

TEST_F(MeshColliderTest, PlainScalesUseTheSharedMeshAndNegativeOrSkewedOnesBakeAPrivateOne)
{
    Mesh& box = Box();
    // The shared mesh is cooked before the count is taken. Cooked later, it would add one to the
    // totals below and hide whether a private mesh was made.
    PhysicsModuleMesh* shared = box.GetSharedPxMesh();
    const uint32_t meshesBefore = gPhysicsSDK->getNbTriangleMeshes();
    GameObject& parent = Make("parent");
    GameObject& go = Make("scaled", &parent.GetTransform());
    go.GetTransform().SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));
    MeshCollider& collider = Collider(go, box);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_TRUE(collider.IsMeshShared());
    physx::PxTriangleMeshGeometry geometry;
    ASSERT_TRUE(collider.GetShape()->getTriangleMeshGeometry(geometry));
    EXPECT_EQ(ToModuleMesh(geometry.triangleMesh), shared);
    // The vertices stay unscaled and the scale travels in the shape's geometry, which is what lets
    // differently scaled colliders share one cooked mesh.
    EXPECT_NEAR(geometry.scale.scale.y, 3.0f, 1e-5f);
    EXPECT_NEAR(geometry.scale.scale.z, 4.0f, 1e-5f);

    // Turned 45 degrees under a parent scaled (2, 3, 4): skewed, baked with scale 1.
    go.GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    parent.GetTransform().SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));
    // Worked through: the child's x axis (0.707, 0, -0.707) becomes (1.41, 0, -2.83) under the
    // parent's scale, and its z axis (0.707, 0, 0.707) becomes (1.41, 0, 2.83). Their dot product
    // is 2 - 8 = -6, so they are no longer at right angles and three scale factors along the axes
    // cannot describe the shape.
    go.GetTransform().SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 45.0f * kTestDegree));
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_FALSE(collider.IsMeshShared());
    ASSERT_TRUE(collider.GetShape()->getTriangleMeshGeometry(geometry));
    EXPECT_NE(ToModuleMesh(geometry.triangleMesh), shared);
    EXPECT_NEAR(ScaleOf(*collider.GetShape()).scale.x, 1.0f, 1e-6f);
    EXPECT_EQ(gPhysicsSDK->getNbTriangleMeshes(), meshesBefore + 1);
    // Back to a plain scale: the shared mesh again, the private one released.
    parent.GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    // The child is still turned by 45 degrees. A rotation without uneven scaling above it causes
    // no skew, so the shared mesh fits again.
    EXPECT_TRUE(collider.IsMeshShared());
    ASSERT_TRUE(collider.GetShape()->getTriangleMeshGeometry(geometry));
    EXPECT_EQ(ToModuleMesh(geometry.triangleMesh), shared);
    EXPECT_EQ(gPhysicsSDK->getNbTriangleMeshes(), meshesBefore);
    // A mirroring scale always bakes, and its faces still point outwards.
    go.GetTransform().SetLocalRotation(Quaternionf::identity());
    go.GetTransform().SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
    EXPECT_FALSE(collider.IsMeshShared());
    RaycastHit hit;
    // Mirroring reverses the winding, so uncorrected faces would point inwards. The ray starts at
    // x = 5 and meets the face at x = 0.5, hence 4.5, and the normal must face back towards it
    // along +x.
    ASSERT_TRUE(collider.Raycast(Ray(Vector3f(5.0f, 0.1f, 0.1f), Vector3f(-1.0f, 0.0f, 0.0f)), 10.0f, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_GT(hit.normal.x, 0.99f);
    DestroyObjectHighLevel(&go);
    EXPECT_EQ(gPhysicsSDK->getNbTriangleMeshes(), meshesBefore);

    struct Case
    {
        float offDiagonal;
        float diagonal;
        TransformType type;
        bool bakes;
    };
    // Each row changes two entries of an identity matrix. An off-diagonal of 0.01 is still
    // tolerated while 0.0101 bakes, a negative diagonal bakes without any skew, and a transform
    // typed as uniformly scaled does not bake even with 0.5 off the diagonal.
    const Case cases[] = {
        {0.01f, 2.0f, kTransformNonUniformScale, false},
        {0.0101f, 2.0f, kTransformNonUniformScale, true},
        {0.0f, -2.0f, kTransformNonUniformScale, true},
        {0.5f, 2.0f, kTransformUniformScale, false},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m = Matrix4x4f::identity;
        m.Get(0, 0) = c.diagonal;
        m.Get(1, 2) = c.offDiagonal;
        EXPECT_EQ(MeshCollider::IsScaleBakingRequired(m, c.type), c.bakes) << c.offDiagonal << " " << c.diagonal;
    }
}

TEST_F(MeshColliderTest, TriggersStayConvexAndMeshChangesRebuildOrRemoveTheShape)
{
    const char* message = "Triggers on concave MeshColliders are not supported";
    Mesh& box = Box();
    GameObject& go = Make("sensor");
    MeshCollider& collider = Collider(go, box, true);
    collider.SetIsTrigger(true);
    ASSERT_TRUE(collider.GetIsTrigger());
    // Refused because the collider is a trigger: it stays convex and an error is logged. The lines
    // below try the opposite order, where making a concave collider a trigger is what gets
    // refused.
    collider.SetConvex(false);
    EXPECT_TRUE(collider.GetConvex());
    EXPECT_EQ(log.Count(message), 1);
    collider.SetIsTrigger(false);
    collider.SetConvex(false);
    collider.SetIsTrigger(true);
    EXPECT_FALSE(collider.GetIsTrigger());
    EXPECT_EQ(log.Count(message), 2);

    // The same mesh again: nothing rebuilt. Another: rebuilt at once.
    const unsigned long long shapes = physx::GetKitShapesCreated();
    collider.SetSharedMesh(&box);
    EXPECT_EQ(physx::GetKitShapesCreated(), shapes);
    Mesh& bigger = Box(2.0f);
    collider.SetSharedMesh(&bigger);
    EXPECT_EQ(physx::GetKitShapesCreated(), shapes + 1);
    EXPECT_EQ(GetIPhysics()->GetColliderSharedMeshInstanceID(collider), bigger.GetInstanceID());
    // The mesh deleted: no shape, the reference kept.
    const int id = bigger.GetInstanceID();
    DestroySingleObject(&bigger);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetSharedMesh().GetInstanceID(), id);
    // Both errors are the trigger refusals above, so losing the mesh logs none.
    EXPECT_EQ(log.Errors().size(), 2u);
}

TEST_F(MeshColliderTest, ARaysTextureCoordinateIsTheHitTrianglesWeightedByWhereItHits)
{
    // A quad in the y = 0 plane facing up, two triangles.
    const std::vector<Vector3f> corners = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)};
    const std::vector<Submesh> quad = {{kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}}};
    const std::vector<Vector2f> uv0 = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    const std::vector<Vector2f> uv1 = {Vector2f(0, 0), Vector2f(0, 2), Vector2f(2, 2), Vector2f(2, 0)};
    struct Case
    {
        bool first, second;
        int channel;
        float scale;
    };
    // Channel 1 reads the second set when there is one, else the first;
    // no coordinates give (0, 0).
    const Case cases[] = {{true, true, 0, 1.0f}, {true, true, 1, 2.0f}, {true, false, 1, 1.0f}, {false, false, 0, 0.0f}};
    for (const Case& c : cases)
    {
        // Channel and second set make a distinct label per case: 1, 11, 10 and 0.
        SCOPED_TRACE(c.channel * 10 + c.second);
        Mesh& mesh = MakeMesh(corners, quad, c.first ? uv0 : std::vector<Vector2f>(), c.second ? uv1 : std::vector<Vector2f>());
        GameObject& go = Make("floor");
        MeshCollider& collider = Collider(go, mesh);
        RaycastHit hit;
        // One point per triangle. The quad is split along x = z: the first point has z above x and
        // falls in triangle 0, 1, 2, the second in 0, 2, 3.
        for (const Vector3f& at : {Vector3f(0.25f, 1.0f, 0.6f), Vector3f(0.7f, 1.0f, 0.2f)})
        {
            ASSERT_TRUE(collider.Raycast(Ray(at, Vector3f(0.0f, -1.0f, 0.0f)), 5.0f, hit));
            EXPECT_LT(hit.triangleIndex, 2u);
            // For the first point the weights of corners 0, 1 and 2 are 0.4, 0.35 and 0.25. The
            // first set then gives (0.25, 0.35 + 0.25) = (0.25, 0.6), and the doubled second set
            // gives (0.5, 1.2).
            const Vector2f uv = CalculateRaycastTexcoord(&collider, hit.barycentric, hit.point, hit.triangleIndex, c.channel);
            // The quad's coordinates are its x and z, scaled by the set.
            EXPECT_NEAR(uv.x, at.x * c.scale, 1e-4f);
            EXPECT_NEAR(uv.y, at.z * c.scale, 1e-4f);
        }
        DestroyObjectHighLevel(&go);
    }
}

TEST_F(MeshColliderTest, TheLoadingThreadCooksWhatTheUsageFlagsAskForAndBakedBytesAreKept)
{
    // Usage flags 2 and 4: both kinds cooked on the loading thread; the
    // shared meshes are then those, cooked once.
    Mesh& box = Box();
    box.SetMeshUsageFlags(2 | 4);
    // Triangle and convex meshes are counted together, so cooking one of each shows as 2.
    const uint32_t before = gPhysicsSDK->getNbTriangleMeshes() + gPhysicsSDK->getNbConvexMeshes();
    std::thread loading([&] { box.GetCollisionMeshData().AwakeFromLoadThreaded(box); });
    // The thread is joined before anything is read, so the counts and the getters see finished
    // meshes.
    loading.join();
    EXPECT_EQ(gPhysicsSDK->getNbTriangleMeshes() + gPhysicsSDK->getNbConvexMeshes(), before + 2);
    ASSERT_NE(box.GetSharedPxMesh(), nullptr);
    ASSERT_NE(box.GetSharedPxConvexMesh(), nullptr);
    // The unchanged total shows that the getters returned the thread's meshes and cooked none of
    // their own.
    EXPECT_EQ(gPhysicsSDK->getNbTriangleMeshes() + gPhysicsSDK->getNbConvexMeshes(), before + 2);
    // A mesh handed baked bytes keeps them and cooks nothing more.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    GetIPhysics()->BakeNxMeshStreamFromOrvikMesh(box, false, false, bytes);
    Mesh& other = Box();
    other.SetMeshUsageFlags(4);
    PhysicsModuleMesh* baked = GetIPhysics()->CreateNxMeshFromNxStream(false, bytes.data(), bytes.size());
    ASSERT_NE(baked, nullptr);
    // The baked mesh is handed over before the load step, which would otherwise find nothing and
    // cook for the usage flag. The test does not release it afterwards.
    other.GetCollisionMeshData().SetTriangleMesh(baked);
    other.GetCollisionMeshData().AwakeFromLoadThreaded(other);
    // The same pointer proves that the load step did not replace the baked mesh.
    EXPECT_EQ(other.GetSharedPxMesh(), baked);
    EXPECT_TRUE(log.Errors().empty());
}

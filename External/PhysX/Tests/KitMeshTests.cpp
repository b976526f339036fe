// Collision meshes: cooking and reading back both kinds, cooked bytes that
// are cut short or inconsistent refused, rays, sweeps and the simulation
// against them, and the holds shapes take on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxCooking.h"
#include "External/PhysX/PxExtensions.h"
#include "External/PhysX/Tests/KitTestSupport.h"

using namespace physx;

namespace
{
// Cooked bytes in memory, written and read back from the start.
class ByteStream final : public PxOutputStream, public PxInputStream
{
public:
    ByteStream() {}
    explicit ByteStream(const std::vector<uint8_t>& bytes_) : bytes(bytes_) {}
    uint32_t write(const void* source, uint32_t count) override
    {
        const uint8_t* data = static_cast<const uint8_t*>(source);
        bytes.insert(bytes.end(), data, data + count);
        return count;
    }
    uint32_t read(void* destination, uint32_t count) override
    {
        const size_t n = std::min<size_t>(count, bytes.size() - position);
        if (n > 0)
            std::memcpy(destination, bytes.data() + position, n);
        position += n;
        return static_cast<uint32_t>(n);
    }
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

// A unit cube around the origin: 8 corners, 12 outward triangles.
const float kCubeCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
const uint16_t kCubeTriangles[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                        {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};

class KitMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = kit.MakeScene(dispatcher);
        ASSERT_NE(scene, nullptr);
        scene->setGravity(PxVec3(0.0f, -9.81f, 0.0f));
        material = kit.physics->createMaterial(0.5f, 0.5f, 0.0f);
        cooking = CreateKitCooking(kKitVersion, *kit.foundation, PxCookingParams(kit.physics->getTolerancesScale()));
        ASSERT_NE(cooking, nullptr);
    }
    void TearDown() override { cooking->release(); }

    void Step()
    {
        scene->simulate(0.02f);
        dispatcher.RunUntil([this] { return scene->fetchResults(false); });
    }

    // The cube's triangles (with extra ones when given), cooked.
    std::vector<uint8_t> CookCube(PxMeshFlags flags = 0, const std::vector<uint16_t>& extra = {}, const float (*corners)[3] = kCubeCorners)
    {
        std::vector<uint16_t> indices(&kCubeTriangles[0][0], &kCubeTriangles[0][0] + 36);
        indices.insert(indices.end(), extra.begin(), extra.end());
        PxTriangleMeshDesc desc;
        desc.points.count = 8;
        desc.points.stride = 12;
        desc.points.data = corners;
        desc.triangles.count = static_cast<uint32_t>(indices.size() / 3);
        desc.triangles.stride = 6;
        desc.triangles.data = indices.data();
        desc.flags = PxMeshFlag::e16_BIT_INDICES | flags;
        ByteStream stream;
        EXPECT_TRUE(cooking->cookTriangleMesh(desc, stream));
        return stream.bytes;
    }
    std::vector<uint8_t> CookHull(const std::vector<float>& points)
    {
        PxConvexMeshDesc desc;
        desc.points.count = static_cast<uint32_t>(points.size() / 3);
        desc.points.stride = 12;
        desc.points.data = points.data();
        desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
        ByteStream stream;
        EXPECT_TRUE(cooking->cookConvexMesh(desc, stream));
        return stream.bytes;
    }
    PxTriangleMesh* Triangles(const std::vector<uint8_t>& bytes)
    {
        ByteStream stream(bytes);
        return kit.physics->createTriangleMesh(stream);
    }
    PxConvexMesh* Hull(const std::vector<uint8_t>& bytes)
    {
        ByteStream stream(bytes);
        return kit.physics->createConvexMesh(stream);
    }
    PxRigidStatic* Static(const PxGeometry& geometry, const PxTransform& pose = PxTransform())
    {
        PxRigidStatic* actor = kit.physics->createRigidStatic(pose);
        EXPECT_NE(actor->createShape(geometry, &material, 1), nullptr);
        scene->addActor(*actor);
        return actor;
    }

    RecordingAllocator allocator;
    RecordingErrors errors;
    KitScope kit{allocator, errors};
    TestDispatcher dispatcher{0};
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
    PxCooking* cooking = nullptr;
};
} // namespace

TEST_F(KitMeshTest, CookedMeshesReadBackWithTheirTrianglesRemapAndHull)
{
    // A repeated index makes a triangle of no area: dropped, the remap
    // naming each kept triangle's source.
    PxTriangleMesh* mesh = Triangles(CookCube(0, {1, 1, 2, 0, 1, 4}));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbVertices(), 8u);
    EXPECT_EQ(mesh->getNbTriangles(), 13u);
    EXPECT_EQ(mesh->getTrianglesRemap()[11], 11u);
    EXPECT_EQ(mesh->getTrianglesRemap()[12], 13u);
    EXPECT_NE(mesh->getTriangleMeshFlags() & PxTriangleMeshFlag::eHAS_16BIT_TRIANGLE_INDICES, 0);
    const uint16_t* triangles = static_cast<const uint16_t*>(mesh->getTriangles());
    EXPECT_EQ(triangles[1], 2u);
    // Flipped: each triangle's winding reversed.
    PxTriangleMesh* flipped = Triangles(CookCube(PxMeshFlag::eFLIPNORMALS));
    ASSERT_NE(flipped, nullptr);
    EXPECT_EQ(static_cast<const uint16_t*>(flipped->getTriangles())[1], 1u);
    EXPECT_EQ(kit.physics->getNbTriangleMeshes(), 2u);

    // The hull of the corners and a point inside keeps the corners.
    std::vector<float> points(&kCubeCorners[0][0], &kCubeCorners[0][0] + 24);
    points.insert(points.end(), {0.1f, 0.2f, 0.3f});
    PxConvexMesh* hull = Hull(CookHull(points));
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getNbVertices(), 8u);
    EXPECT_EQ(kit.physics->getNbConvexMeshes(), 1u);
    // A hull of many points keeps at most the limit.
    std::vector<float> sphere;
    for (int i = 0; i < 2000; ++i)
    {
        const float y = 1.0f - 2.0f * (i + 0.5f) / 2000.0f, r = std::sqrt(1.0f - y * y);
        sphere.insert(sphere.end(), {r * std::cos(2.4f * i), y, r * std::sin(2.4f * i)});
    }
    PxConvexMesh* round = Hull(CookHull(sphere));
    ASSERT_NE(round, nullptr);
    EXPECT_LE(round->getNbVertices(), 256u);
    EXPECT_GT(round->getNbVertices(), 100u);
    mesh->release();
    flipped->release();
    hull->release();
    round->release();
    EXPECT_EQ(kit.physics->getNbTriangleMeshes() + kit.physics->getNbConvexMeshes(), 0u);
    EXPECT_EQ(errors.Count(PxErrorCode::eINVALID_PARAMETER), 0);
}

TEST_F(KitMeshTest, CookedBytesCutShortOrInconsistentAreRefused)
{
    const std::vector<uint8_t> cube = CookCube();
    const std::vector<uint8_t> hull = CookHull(std::vector<float>(&kCubeCorners[0][0], &kCubeCorners[0][0] + 24));
    // Every shorter prefix.
    for (size_t length = 0; length < cube.size(); length += 7)
        EXPECT_EQ(Triangles(std::vector<uint8_t>(cube.begin(), cube.begin() + length)), nullptr) << length;
    for (size_t length = 0; length < hull.size(); ++length)
        EXPECT_EQ(Hull(std::vector<uint8_t>(hull.begin(), hull.begin() + length)), nullptr) << length;
    // The other kind, a changed tag or version.
    EXPECT_EQ(Hull(cube), nullptr);
    EXPECT_EQ(Triangles(hull), nullptr);
    struct Patch
    {
        size_t offset;
        uint32_t value;
    };
    // Header: tag, version, kind, vertices, triangles, sources, hull; then
    // 8 vertices (96 bytes) and the triangles.
    const size_t triangles = 28 + 96;
    const Patch patches[] = {
        {0, 0x12345678u},
        {4, 2u},
        {12, 0xFFFFFFFFu},
        {16, 0x7FFFFFFFu},
        {12, 2u},
        {20, 0u},
        {16, 0u},
        {24, 5u},
        // A triangle naming vertex 8 of 8, then a vertex that is not finite.
        {triangles, 0x00080000u},
        {28, 0x7FC00000u},
    };
    for (const Patch& patch : patches)
    {
        std::vector<uint8_t> bytes = cube;
        std::memcpy(bytes.data() + patch.offset, &patch.value, 4);
        EXPECT_EQ(Triangles(bytes), nullptr) << patch.offset;
    }
    // A remap entry past the source count.
    std::vector<uint8_t> remapped = cube;
    const uint32_t past = 12;
    std::memcpy(remapped.data() + triangles + 12 * 6, &past, 4);
    EXPECT_EQ(Triangles(remapped), nullptr);
    // A hull of more than 256 vertices, or none.
    for (uint32_t count : {257u, 0u})
    {
        std::vector<uint8_t> bytes = hull;
        std::memcpy(bytes.data() + 24, &count, 4);
        EXPECT_EQ(Hull(bytes), nullptr) << count;
    }
    EXPECT_EQ(kit.physics->getNbTriangleMeshes() + kit.physics->getNbConvexMeshes(), 0u);
    EXPECT_GT(errors.Count(PxErrorCode::eINVALID_PARAMETER), 0);
    // Cooking refuses an index past the points.
    PxTriangleMeshDesc desc;
    const uint16_t bad[3] = {0, 1, 8};
    desc.points.count = 8;
    desc.points.stride = 12;
    desc.points.data = kCubeCorners;
    desc.triangles.count = 1;
    desc.triangles.stride = 6;
    desc.triangles.data = bad;
    desc.flags = PxMeshFlag::e16_BIT_INDICES;
    ByteStream stream;
    EXPECT_FALSE(cooking->cookTriangleMesh(desc, stream));
}

TEST_F(KitMeshTest, RaysHitFrontFacesWithTheirTriangleAndBarycentricsAndHullsFromOutside)
{
    PxTriangleMesh* mesh = Triangles(CookCube());
    ASSERT_NE(mesh, nullptr);
    // Scaled (2, 1, 1): the cube spans x -2 .. 2.
    const PxTriangleMeshGeometry geometry(mesh, PxMeshScale(PxVec3(2.0f, 1.0f, 1.0f), PxQuat()));
    PxRaycastHit hit;
    ASSERT_EQ(PxGeometryQuery::raycast(PxVec3(5.0f, 0.5f, 0.25f), PxVec3(-1, 0, 0), geometry, PxTransform(), 10.0f, 0, 1, &hit), 1u);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-5f);
    // Triangle 10 or 11 (the +x face); the point from its barycentrics.
    ASSERT_TRUE(hit.faceIndex == 10u || hit.faceIndex == 11u) << hit.faceIndex;
    const uint16_t* t = static_cast<const uint16_t*>(mesh->getTriangles()) + hit.faceIndex * 3;
    const PxVec3* v = mesh->getVertices();
    const PxVec3 point = v[t[0]] * (1.0f - hit.u - hit.v) + v[t[1]] * hit.u + v[t[2]] * hit.v;
    EXPECT_NEAR(point.y, 0.5f, 1e-5f);
    EXPECT_NEAR(point.z, 0.25f, 1e-5f);
    // From inside every face is a back face.
    EXPECT_EQ(PxGeometryQuery::raycast(PxVec3(0.0f, 0.0f, 0.0f), PxVec3(1, 0, 0), geometry, PxTransform(), 10.0f, 0, 1, &hit), 0u);

    // A mirrored mesh cooked with flipped normals still faces outwards.
    float mirrored[8][3];
    for (int i = 0; i < 8; ++i)
    {
        mirrored[i][0] = -kCubeCorners[i][0] + 0.5f;
        mirrored[i][1] = kCubeCorners[i][1];
        mirrored[i][2] = kCubeCorners[i][2];
    }
    PxTriangleMesh* flipped = Triangles(CookCube(PxMeshFlag::eFLIPNORMALS, {}, mirrored));
    ASSERT_NE(flipped, nullptr);
    ASSERT_EQ(PxGeometryQuery::raycast(PxVec3(5.0f, 0.0f, 0.0f), PxVec3(-1, 0, 0), PxTriangleMeshGeometry(flipped), PxTransform(), 10.0f, 0,
                                       1, &hit),
              1u);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-5f);
    EXPECT_GT(hit.normal.x, 0.99f);

    // A hull: entered at its face, 0 from inside.
    PxConvexMesh* hull = Hull(CookHull(std::vector<float>(&kCubeCorners[0][0], &kCubeCorners[0][0] + 24)));
    ASSERT_NE(hull, nullptr);
    const PxConvexMeshGeometry box(hull, PxMeshScale(PxVec3(1.0f, 3.0f, 1.0f), PxQuat()));
    ASSERT_EQ(PxGeometryQuery::raycast(PxVec3(0.2f, 10.0f, 0.0f), PxVec3(0, -1, 0), box, PxTransform(), 20.0f, 0, 1, &hit), 1u);
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    ASSERT_EQ(PxGeometryQuery::raycast(PxVec3(0.0f, 0.0f, 0.0f), PxVec3(0, -1, 0), box, PxTransform(), 20.0f, 0, 1, &hit), 1u);
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(PxGeometryQuery::raycast(PxVec3(3.0f, 10.0f, 0.0f), PxVec3(0, -1, 0), box, PxTransform(), 20.0f, 0, 1, &hit), 0u);
    mesh->release();
    flipped->release();
    hull->release();
}

TEST_F(KitMeshTest, BodiesRestOnMeshesAndShapesHoldTheMeshTheyUse)
{
    PxTriangleMesh* mesh = Triangles(CookCube());
    PxConvexMesh* hull = Hull(CookHull(std::vector<float>(&kCubeCorners[0][0], &kCubeCorners[0][0] + 24)));
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(hull, nullptr);
    // Ground: the cube scaled to a slab whose top is at y = 0.
    PxRigidStatic* ground =
        Static(PxTriangleMeshGeometry(mesh, PxMeshScale(PxVec3(10.0f, 1.0f, 10.0f), PxQuat())), PxTransform(PxVec3(0.0f, -1.0f, 0.0f)));
    // The creator lets go: the shape keeps the mesh alive.
    mesh->release();
    EXPECT_EQ(kit.physics->getNbTriangleMeshes(), 1u);
    // A falling hull of half size 0.5 comes to rest on it.
    PxRigidDynamic* body = kit.physics->createRigidDynamic(PxTransform(PxVec3(0.0f, 2.0f, 0.0f)));
    ASSERT_NE(body->createShape(PxConvexMeshGeometry(hull, PxMeshScale(PxVec3(0.5f, 0.5f, 0.5f), PxQuat())), &material, 1), nullptr);
    scene->addActor(*body);
    for (int i = 0; i < 120; ++i)
        Step();
    EXPECT_NEAR(body->getGlobalPose().p.y, 0.5f, 0.03f);
    // A box swept down meets the ground's top.
    PxSweepBuffer swept;
    ASSERT_TRUE(scene->sweep(PxBoxGeometry(PxVec3(0.25f, 0.25f, 0.25f)), PxTransform(PxVec3(4.0f, 3.0f, 4.0f)), PxVec3(0, -1, 0), 10.0f,
                             swept, 0, PxQueryFilterData(), nullptr));
    EXPECT_NEAR(swept.block.distance, 2.75f, 0.02f);
    EXPECT_EQ(swept.block.actor, ground);
    PxOverlapBuffer overlapping;
    EXPECT_TRUE(scene->overlap(PxBoxGeometry(PxVec3(0.25f, 0.25f, 0.25f)), PxTransform(PxVec3(4.0f, 0.1f, 4.0f)), overlapping,
                               PxQueryFilterData(), nullptr));
    EXPECT_FALSE(scene->overlap(PxBoxGeometry(PxVec3(0.25f, 0.25f, 0.25f)), PxTransform(PxVec3(4.0f, 0.5f, 4.0f)), overlapping,
                                PxQueryFilterData(), nullptr));

    // On a moving body a triangle mesh does not collide; made kinematic it does.
    PxRigidDynamic* carrier = kit.physics->createRigidDynamic(PxTransform(PxVec3(20.0f, 0.0f, 0.0f)));
    PxTriangleMesh* carried = Triangles(CookCube());
    ASSERT_NE(carrier->createShape(PxTriangleMeshGeometry(carried), &material, 1), nullptr);
    carried->release();
    carrier->setRigidDynamicFlag(PxRigidDynamicFlag::eKINEMATIC, true);
    scene->addActor(*carrier);
    PxRigidDynamic* dropped = kit.physics->createRigidDynamic(PxTransform(PxVec3(20.0f, 3.0f, 0.0f)));
    ASSERT_NE(dropped->createShape(PxBoxGeometry(PxVec3(0.5f, 0.5f, 0.5f)), &material, 1), nullptr);
    scene->addActor(*dropped);
    for (int i = 0; i < 120; ++i)
        Step();
    EXPECT_NEAR(dropped->getGlobalPose().p.y, 1.5f, 0.05f);
    carrier->setRigidDynamicFlag(PxRigidDynamicFlag::eKINEMATIC, false);
    carrier->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    dropped->setGlobalPose(PxTransform(PxVec3(20.0f, 3.0f, 0.0f)));
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_LT(dropped->getGlobalPose().p.y, 0.0f);
    // Every hold given back frees the meshes.
    ground->release();
    body->release();
    carrier->release();
    dropped->release();
    hull->release();
    EXPECT_EQ(kit.physics->getNbTriangleMeshes() + kit.physics->getNbConvexMeshes(), 0u);
}

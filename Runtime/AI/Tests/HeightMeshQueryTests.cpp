// The height query over height meshes: floors found below the raised probe
// and never above it, the clipped search square, BV trees whose subtrees are
// skipped, registrations kept or refused, and height meshes whose contents
// would be read out of bounds left out with one error.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Testing/LogCapture.h"

namespace
{
// One triangle pair covering x, z in [x0, x1] x [z0, z1] at height y.
void AddFloor(HeightMeshData& mesh, float x0, float z0, float x1, float z1, float y)
{
    // Taken before the four corners go in, so the indices stay right when the mesh already holds
    // floors: a second floor starts at 4 and its triangles are 4, 5, 6 and 4, 6, 7.
    const int first = static_cast<int>(mesh.m_Vertices.size());
    mesh.m_Vertices.push_back(Vector3f(x0, y, z0));
    mesh.m_Vertices.push_back(Vector3f(x0, y, z1));
    mesh.m_Vertices.push_back(Vector3f(x1, y, z1));
    mesh.m_Vertices.push_back(Vector3f(x1, y, z0));
    for (int index : {0, 1, 2, 0, 2, 3})
        mesh.m_Indices.push_back(first + index);
}

void SetBoundsFromVertices(HeightMeshData& mesh)
{
    MinMaxAABB box;
    for (const Vector3f& v : mesh.m_Vertices)
        box.Encapsulate(v);
    mesh.m_Bounds = AABB(box);
}

// In the trees built here a leaf holds its first triangle in i and its triangle count in n. An
// internal node has n = 0 and a negative i, whose size is the number of nodes beneath it.
HeightMeshBVNode Node(const Vector3f& min, const Vector3f& max, int i, int n)
{
    HeightMeshBVNode node;
    node.min = min;
    node.max = max;
    node.i = i;
    node.n = n;
    return node;
}

const float kNotANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(HeightMeshQuery, FloorsBelowTheRaisedProbeAreFoundAndThoseAboveIgnored)
{
    NavMeshData::HeightMeshes meshes(kMemAI);
    meshes.resize_initialized(1);
    AddFloor(meshes[0], -5, -5, 5, 5, 0.0f);
    AddFloor(meshes[0], -5, -5, 5, 5, 2.0f);
    AddFloor(meshes[0], 10, -5, 20, 5, -50.0f);
    SetBoundsFromVertices(meshes[0]);
    NavMeshData::Heightmaps none(kMemAI);
    HeightMeshQuery query;
    // The first value is how far the probe is raised, the second is half the side of the search
    // square. From y = 1.8 the probe starts at 2.1 and finds the floor at 2; from 1.6 it starts at
    // 1.9 and does not.
    query.Init(0.3f, 0.25f);
    Vector3f unchanged(0.0f, 1.0f, 0.0f);
    EXPECT_FALSE(query.SetPositionHeight(unchanged));
    query.AddHeightData(1, meshes, none);

    // A miss leaves y as it was, so the rows not found repeat the position's own y. At x = 5.25
    // the square spans 5 to 5.5 and shares no area with the floor ending at 5; at 5.2 it begins at
    // 4.95 and does.
    const struct
    {
        const char* what;
        Vector3f position;
        bool found;
        float y;
    } cases[] = {
        {"on the floor at 0", Vector3f(1.0f, 0.0f, 1.0f), true, 0.0f},
        {"just above it, the floor at 2 out of reach", Vector3f(1.0f, 1.6f, 1.0f), true, 0.0f},
        {"within the offset below the floor at 2", Vector3f(1.0f, 1.8f, 1.0f), true, 2.0f},
        {"high above", Vector3f(1.0f, 90.0f, 1.0f), true, 2.0f},
        {"far above the deep floor", Vector3f(15.0f, 0.0f, 0.0f), true, -50.0f},
        {"below everything", Vector3f(15.0f, -60.0f, 0.0f), false, -60.0f},
        {"beside every floor", Vector3f(7.5f, 0.0f, 0.0f), false, 0.0f},
        // The square's edge touches the floor along x = 5 only.
        {"with the square touching an edge", Vector3f(5.25f, 0.0f, 0.0f), false, 0.0f},
        {"with the square reaching over the edge", Vector3f(5.2f, 0.0f, 0.0f), true, 0.0f},
        {"not a number", Vector3f(kNotANumber, 0.0f, 0.0f), false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vector3f p = c.position;
        EXPECT_EQ(query.SetPositionHeight(p), c.found);
        EXPECT_EQ(p.y, c.y);
        // x is not compared, because NaN is unequal even to itself and that row would fail.
        EXPECT_EQ(p.z, c.position.z);
    }
    // Starts at a value other than 4 to show that a miss still writes the probe's own y to the
    // output.
    float height = 0.0f;
    EXPECT_FALSE(query.GetGeometryHeight(Vector3f(30.0f, 4.0f, 0.0f), height));
    EXPECT_EQ(height, 4.0f);

    // A radius of 0 searches a square of 0.001.
    HeightMeshQuery narrow;
    narrow.Init(0.3f, 0.0f);
    EXPECT_EQ(narrow.GetSearchRadius(), 0.001f);
    narrow.AddHeightData(1, meshes, none);
    // The square reaches back to 4.9995 here, just over the edge at 5; from 5.002 it ends at
    // 5.001, short of the floor.
    Vector3f p(5.0005f, 0.0f, 0.0f);
    EXPECT_TRUE(narrow.SetPositionHeight(p));
    p = Vector3f(5.002f, 0.0f, 0.0f);
    EXPECT_FALSE(narrow.SetPositionHeight(p));
}

TEST(HeightMeshQuery, TheBVWalkSkipsSubtreesOutsideTheSquare)
{
    // Root over both halves; a subtree (internal node and two leaves) over
    // x in [-10, 0], then a leaf over x in [0, 10].
    NavMeshData::HeightMeshes meshes(kMemAI);
    meshes.resize_initialized(1);
    HeightMeshData& mesh = meshes[0];
    AddFloor(mesh, -10, 0, -5, 10, 1.0f);
    AddFloor(mesh, -5, 0, 0, 10, 2.0f);
    AddFloor(mesh, 0, 0, 10, 10, 3.0f);
    SetBoundsFromVertices(mesh);
    // Parents come before their children. The root's -4 covers the four nodes after it; the next
    // node's -2 covers its two leaves, so skipping it leads to the last leaf, at index 4.
    mesh.m_Nodes.push_back(Node(Vector3f(-10, 1, 0), Vector3f(10, 3, 10), -4, 0));
    mesh.m_Nodes.push_back(Node(Vector3f(-10, 1, 0), Vector3f(0, 2, 10), -2, 0));
    mesh.m_Nodes.push_back(Node(Vector3f(-10, 1, 0), Vector3f(-5, 1, 10), 0, 2));
    mesh.m_Nodes.push_back(Node(Vector3f(-5, 2, 0), Vector3f(0, 2, 10), 2, 2));
    mesh.m_Nodes.push_back(Node(Vector3f(0, 3, 0), Vector3f(10, 3, 10), 4, 2));
    // Checked first since AddHeightData leaves out an inconsistent mesh, and the lookups would
    // then fail for a reason unrelated to the walk.
    ASSERT_TRUE(HeightMeshQuery::IsHeightMeshConsistent(mesh));
    NavMeshData::Heightmaps none(kMemAI);
    HeightMeshQuery query;
    query.Init(0.0f, 0.1f);
    query.AddHeightData(4, meshes, none);
    // With a square reaching 0.1 to either side, each x here overlaps one floor. x = 5 lies
    // outside the left subtree, so its answer depends on the walk going on at the right leaf.
    const struct
    {
        float x;
        float y;
    } cases[] = {{-7.5f, 1.0f}, {-2.5f, 2.0f}, {5.0f, 3.0f}};
    for (const auto& c : cases)
    {
        Vector3f p(c.x, 10.0f, 5.0f);
        EXPECT_TRUE(query.SetPositionHeight(p)) << c.x;
        EXPECT_EQ(p.y, c.y) << c.x;
    }
}

TEST(HeightMeshQuery, RegistrationsAreKeptReplacedAndRemovedAndInconsistentMeshesLeftOut)
{
    NavMeshData::HeightMeshes empty(kMemAI);
    NavMeshData::Heightmaps noHeightmaps(kMemAI);
    HeightMeshQuery query;
    query.Init(0.3f, 0.25f);
    query.AddHeightData(1, empty, noHeightmaps);
    EXPECT_FALSE(query.HasHeightData(1));

    // A small consistent mesh with a tree: 4 vertices, 2 triangles, a root with one node beneath
    // it and a leaf holding both triangles.
    auto good = []()
    {
        HeightMeshData mesh;
        AddFloor(mesh, 0, 0, 1, 1, 0.0f);
        SetBoundsFromVertices(mesh);
        mesh.m_Nodes.push_back(Node(Vector3f(0, 0, 0), Vector3f(1, 0, 1), -1, 0));
        mesh.m_Nodes.push_back(Node(Vector3f(0, 0, 0), Vector3f(1, 0, 1), 0, 2));
        return mesh;
    };
    // Each row breaks one thing in the result of good(): a seventh index, an index 4 where the
    // vertices end at 3, a leaf of 3 triangles where there are 2, a skip of 2 where one node
    // follows. The lowest int is a case of its own because its negation does not fit in an int.
    const struct
    {
        const char* what;
        void (*spoil)(HeightMeshData&);
    } faults[] = {
        {"an index count not a multiple of 3", [](HeightMeshData& m) { m.m_Indices.push_back(0); }},
        {"an index past the vertices", [](HeightMeshData& m) { m.m_Indices[4] = 4; }},
        {"a negative index", [](HeightMeshData& m) { m.m_Indices[1] = -1; }},
        {"a leaf past the triangles", [](HeightMeshData& m) { m.m_Nodes[1].n = 3; }},
        {"an escape past the nodes", [](HeightMeshData& m) { m.m_Nodes[0].i = -2; }},
        {"the lowest escape", [](HeightMeshData& m) { m.m_Nodes[0].i = std::numeric_limits<int>::min(); }},
        {"a vertex not finite", [](HeightMeshData& m) { m.m_Vertices[2].y = kNotANumber; }},
        {"an infinite vertex", [](HeightMeshData& m) { m.m_Vertices[0].x = std::numeric_limits<float>::infinity(); }},
    };
    for (const auto& c : faults)
    {
        SCOPED_TRACE(c.what);
        NavMeshData::HeightMeshes meshes(kMemAI);
        meshes.push_back(good());
        meshes.push_back(good());
        c.spoil(meshes[1]);
        EXPECT_TRUE(HeightMeshQuery::IsHeightMeshConsistent(meshes[0]));
        EXPECT_FALSE(HeightMeshQuery::IsHeightMeshConsistent(meshes[1]));
        LogCapture log;
        // Id 2 is used in every round, so from the second round on this also replaces the earlier
        // registration.
        query.AddHeightData(2, meshes, noHeightmaps, "Stairs");
        EXPECT_EQ(log.Count("'Stairs'"), 1);
        ASSERT_TRUE(query.HasHeightData(2));
        EXPECT_EQ(query.GetHeightMeshCount(2), 1);
        // The kept mesh still answers.
        Vector3f p(0.5f, 0.1f, 0.5f);
        EXPECT_TRUE(query.SetPositionHeight(p));
        EXPECT_EQ(p.y, 0.0f);
    }

    // Replaced under the same id, then removed.
    NavMeshData::HeightMeshes two(kMemAI);
    two.push_back(good());
    two.push_back(good());
    {
        LogCapture log;
        query.AddHeightData(2, two, noHeightmaps, "Stairs");
        EXPECT_EQ(log.Count("Stairs"), 0);
    }
    EXPECT_EQ(query.GetHeightMeshCount(2), 2);
    query.RemoveHeightData(2);
    EXPECT_FALSE(query.HasHeightData(2));
    Vector3f p(0.5f, 0.1f, 0.5f);
    // Id 1 was not kept and id 2 is gone, so no mesh is left under the point.
    EXPECT_FALSE(query.SetPositionHeight(p));
}

// The polygon mesh tiles are cut in: welding (cells, tolerance, the range
// limits), merging across a shared edge, clipping by hulls (whole, none, a
// hole, a touching corner) and the clean-up that collapses degenerate
// polygons and links neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/AI/Internal/Obstacles/DynamicMesh.h"
#include "Runtime/Allocator/MemoryLabels.h"

namespace
{
typedef DynamicMesh::Polygon Polygon;

// Each pair is (x, z) at height 0. The points have to run clockwise for Area to be positive.
Polygon MakePolygon(std::initializer_list<std::pair<float, float>> points)
{
    Polygon polygon(kMemTempAlloc);
    for (const auto& p : points)
        polygon.push_back(Vector3f(p.first, 0.0f, p.second));
    return polygon;
}

// A box hull in x-z (inside where x in [x0, x1] and z in [z0, z1]).
DynamicMesh::Hull BoxHull(float x0, float z0, float x1, float z1)
{
    DynamicMesh::Hull hull(kMemTempAlloc);
    // The normals point outwards and a point is inside where normal * p + d is at most 0: with x1
    // = 3, x = 1 gives 1 - 3 = -2. No plane bounds y, so the hull cuts at any height.
    hull.push_back(Plane(Vector3f(1, 0, 0), -x1));
    hull.push_back(Plane(Vector3f(-1, 0, 0), x0));
    hull.push_back(Plane(Vector3f(0, 0, 1), -z1));
    hull.push_back(Plane(Vector3f(0, 0, -1), z0));
    return hull;
}

// The polygon's area in x-z, positive when clockwise.
float Area(const DynamicMesh& mesh, const DynamicMesh::Poly& poly)
{
    float area = 0.0f;
    const Vector3f& v0 = mesh.GetVertex(poly.vertexIds[0]);
    // Sums a fan of triangles around vertex 0. The square (0, 0), (0, 1), (1, 1), (1, 0) gives two
    // cross products of 1, halved to an area of 1.
    for (int k = 1; k + 1 < poly.vertexCount; ++k)
        area += CrossXZ(mesh.GetVertex(poly.vertexIds[k + 1]) - v0, mesh.GetVertex(poly.vertexIds[k]) - v0);
    return 0.5f * area;
}

// The sum is signed and does not look for overlaps, so a piece that is lost, doubled or turned
// round shows up as a wrong total.
float TotalArea(const DynamicMesh& mesh)
{
    float area = 0.0f;
    for (int i = 0; i < mesh.PolyCount(); ++i)
        area += Area(mesh, mesh.GetPoly(i));
    return area;
}

void AddSquare(DynamicMesh& mesh, float x0, float z0, float size, int data)
{
    mesh.AddPolygon(MakePolygon({{x0, z0}, {x0, z0 + size}, {x0 + size, z0 + size}, {x0 + size, z0}}), data);
}

// Every corner of every polygon turns clockwise.
void ExpectConvexClockwise(const DynamicMesh& mesh)
{
    for (int i = 0; i < mesh.PolyCount(); ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(i);
        ASSERT_GE(poly.vertexCount, 3);
        ASSERT_LE(poly.vertexCount, 6);
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            // Adding vertexCount before the modulo keeps the index from going negative at corner
            // 0. The check below accepts 0, so straight corners are allowed.
            const Vector3f& p = mesh.GetVertex(poly.vertexIds[(k + poly.vertexCount - 1) % poly.vertexCount]);
            const Vector3f& q = mesh.GetVertex(poly.vertexIds[k]);
            const Vector3f& r = mesh.GetVertex(poly.vertexIds[(k + 1) % poly.vertexCount]);
            EXPECT_GE(CrossXZ(r - p, q - p), 0.0f) << "polygon " << i << " corner " << k;
        }
    }
}
} // namespace

TEST(DynamicMesh, WeldingJoinsWithinTheToleranceAcrossCellBorders)
{
    struct Case
    {
        float a, b;
        bool joined;
    };
    // Cells are 0.1 wide for a tolerance of 0.01.
    const Case cases[] = {
        {0.0955f, 0.1045f, true},   {0.0945f, 0.1055f, false}, {-0.0045f, 0.0045f, true},
        {-0.1045f, -0.0955f, true}, {5.0f, 5.011f, false},     {5.0f, 5.009f, true},
    };
    for (const Case& c : cases)
    {
        // Repeated on each axis, because a partner in the next cell has to be found in all three
        // directions.
        for (int axis = 0; axis < 3; ++axis)
        {
            // The welder appends to this array, so its size tells whether the second point was
            // added or joined to the first.
            dynamic_array<Vector3f> vertices(kMemTempAlloc);
            VertexWelder<64> welder(vertices, 0.01f);
            Vector3f a(1, 2, 3), b(1, 2, 3);
            a[axis] = c.a;
            b[axis] = c.b;
            const int first = welder.AddUnique(a);
            const int second = welder.AddUnique(b);
            EXPECT_EQ(first == second, c.joined) << c.a << " " << c.b << " axis " << axis;
            EXPECT_EQ(vertices.size(), c.joined ? 1u : 2u);
        }
    }
}

TEST(DynamicMesh, WeldingFarPointsClampsTheirCells)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    VertexWelder<2048> welder(vertices, 0.01f);
    // 1e30 divided by a cell width of 0.1 is far outside the range of int, and 3e38 divided by it
    // overflows to infinity. Converting either to int is undefined, so the cell has to be limited
    // first.
    const float far[] = {1e30f, -1e30f, 3e38f, -3e38f, std::nanf("")};
    for (float f : far)
    {
        const Vector3f v(f, 0.0f, -f);
        const int index = welder.AddUnique(v);
        // False for NaN alone. A NaN point equals nothing, itself included, so no second lookup is
        // expected to find it.
        if (f == f)
        {
            EXPECT_EQ(welder.AddUnique(v), index) << f;
        }
    }
    EXPECT_EQ(WelderCell(1e30f, 0.1f), WelderCell(3e38f, 0.1f));
    EXPECT_EQ(WelderCell(std::nanf(""), 0.1f), 0);
    EXPECT_EQ(WelderCell(-0.05f, 0.1f), 0);
}

TEST(DynamicMesh, TrianglesMergeAcrossASharedEdgeWhenTheUnionIsConvexEnough)
{
    struct Case
    {
        Polygon a, b;
        bool merges;
        int vertices;
        const char* what;
    };
    // The corner that decides is (1, 1), where the edge (1, 0) meets (1, -0.02): their cross
    // product is 0.02 in size, and the merge passes. 0.005 and 0 fail, so the limit lies between.
    // A merge drops two shared corners, so 3 + 3 gives 4, while 6 + 3 gives 7, above the 6 a
    // polygon may have.
    const Case cases[] = {
        {MakePolygon({{0, 0}, {0, 1}, {1, 1}}), MakePolygon({{0, 0}, {1, 1}, {1, 0}}), true, 4, "a square"},
        {MakePolygon({{0, 0}, {0, 1}, {1, 1}}), MakePolygon({{0, 0}, {1, 1}, {2, 0.98f}}), true, 4, "a corner of 0.02"},
        {MakePolygon({{0, 0}, {0, 1}, {1, 1}}), MakePolygon({{0, 0}, {1, 1}, {2, 0.995f}}), false, 0, "a corner of 0.005"},
        {MakePolygon({{0, 0}, {0, 1}, {1, 1}}), MakePolygon({{0, 0}, {1, 1}, {2, 1}}), false, 0, "a straight corner"},
        // No shared edge in opposite directions.
        {MakePolygon({{0, 0}, {0, 1}, {1, 1}}), MakePolygon({{5, 5}, {5, 6}, {6, 6}}), false, 0, "apart"},
        // Six vertices and a triangle make seven.
        {MakePolygon({{0, 0}, {-1, 1}, {0, 2}, {1, 2}, {2, 1}, {1, 0}}), MakePolygon({{0, 0}, {1, 0}, {0.5f, -1}}), false, 0, "six"},
    };
    for (const Case& c : cases)
    {
        Polygon out(kMemTempAlloc);
        EXPECT_EQ(DynamicMesh::MergePolygons(out, c.a, c.b), c.merges) << c.what;
        if (c.merges)
        {
            EXPECT_EQ(static_cast<int>(out.size()), c.vertices) << c.what;
        }
    }
}

TEST(DynamicMesh, ClippingRemovesCoveredPolygonsAndCutsHoles)
{
    // Wholly inside: removed, nothing left.
    {
        DynamicMesh mesh(0.001f);
        AddSquare(mesh, 1, 1, 1, 7);
        dynamic_array<DynamicMesh::Hull> hulls(kMemTempAlloc);
        hulls.push_back(BoxHull(0, 0, 3, 3));
        // The result says whether something was cut, so it is true even when no polygon remains.
        EXPECT_TRUE(mesh.ClipPolys(hulls));
        EXPECT_EQ(mesh.PolyCount(), 0);
    }
    // Missed: untouched and not cut.
    {
        DynamicMesh mesh(0.001f);
        AddSquare(mesh, 5, 5, 1, 7);
        dynamic_array<DynamicMesh::Hull> hulls(kMemTempAlloc);
        hulls.push_back(BoxHull(0, 0, 3, 3));
        EXPECT_FALSE(mesh.ClipPolys(hulls));
        EXPECT_EQ(mesh.PolyCount(), 1);
        // Status 0 marks a polygon that clipping left alone; pieces made by a cut have 1.
        EXPECT_EQ(mesh.GetPoly(0).status, 0);
    }
    // A hole in the middle of a square and of its neighbour's edge.
    {
        DynamicMesh mesh(0.001f);
        AddSquare(mesh, 0, 0, 4, 1);
        AddSquare(mesh, 4, 0, 4, 2);
        dynamic_array<DynamicMesh::Hull> hulls(kMemTempAlloc);
        hulls.push_back(BoxHull(1.5f, 1.5f, 2.5f, 2.5f));
        hulls.push_back(BoxHull(3.5f, 3.0f, 4.5f, 5.0f));
        EXPECT_TRUE(mesh.ClipPolys(hulls));
        // Two squares of 16 make 32. The first hull removes 1; the second reaches to z = 5, but
        // the squares end at 4, so it removes 0.5 from each.
        EXPECT_NEAR(TotalArea(mesh), 32.0f - 1.0f - 1.0f, 1e-4f);
        ExpectConvexClockwise(mesh);
        for (int i = 0; i < mesh.PolyCount(); ++i)
        {
            EXPECT_EQ(mesh.GetPoly(i).status, 1);
            // Pieces keep the data value of the square they came from.
            for (int k = 0; k < mesh.GetPoly(i).vertexCount; ++k)
            {
                const float x = mesh.GetVertex(mesh.GetPoly(i).vertexIds[k]).x;
                EXPECT_TRUE(mesh.GetData(i) == 1 ? x <= 4.0f : x >= 4.0f) << i;
            }
        }
        // Has to run before the links are read. The squares still share their edge from z = 0 to
        // 3, so the remaining ground is one connected region.
        mesh.FindNeighbors();
        // Every piece is reached from the first through neighbour links.
        std::vector<bool> seen(mesh.PolyCount(), false);
        std::vector<int> stack = {0};
        seen[0] = true;
        while (!stack.empty())
        {
            const int p = stack.back();
            stack.pop_back();
            const DynamicMesh::Poly& poly = mesh.GetPoly(p);
            for (int k = 0; k < poly.vertexCount; ++k)
            {
                // Links hold the polygon index plus one, and 0 means no neighbour, hence the n - 1
                // below.
                const int n = poly.neighbours[k];
                if (n != 0 && !seen[n - 1])
                {
                    seen[n - 1] = true;
                    stack.push_back(n - 1);
                }
            }
        }
        for (int i = 0; i < mesh.PolyCount(); ++i)
            EXPECT_TRUE(seen[i]) << i;
    }
}

TEST(DynamicMesh, AHullTouchingOneCornerGivesTheSameAreaBackAsMadePolygons)
{
    const float tolerance = 0.001f;
    DynamicMesh mesh(tolerance);
    // A diamond whose left corner lies on the hull's x = 1 plane, within
    // the tolerance.
    const float x = 1.0f + 0.5f * tolerance;
    mesh.AddPolygon(MakePolygon({{x, 0}, {1.5f, 0.5f}, {2, 0}, {1.5f, -0.5f}}), 3);
    const float before = TotalArea(mesh);
    dynamic_array<DynamicMesh::Hull> hulls(kMemTempAlloc);
    hulls.push_back(BoxHull(0, -1, 1, 1));
    // The corner is 0.0005 outside the plane, less than the tolerance of 0.001, so the diamond
    // counts as hit although it loses no area. It comes back as a made polygon with its four
    // corners and its data value.
    EXPECT_TRUE(mesh.ClipPolys(hulls));
    ASSERT_EQ(mesh.PolyCount(), 1);
    EXPECT_EQ(mesh.GetPoly(0).status, 1);
    EXPECT_EQ(mesh.GetPoly(0).vertexCount, 4);
    EXPECT_EQ(mesh.GetData(0), 3);
    EXPECT_NEAR(TotalArea(mesh), before, 1e-6f);
}

TEST(DynamicMesh, DetailHullsCutOnlyThePolygonsTheyName)
{
    DynamicMesh mesh(0.001f);
    AddSquare(mesh, 0, 0, 2, 0);
    AddSquare(mesh, 2, 0, 2, 1);
    dynamic_array<DynamicMesh::DetailHull> hulls(kMemTempAlloc);
    hulls.resize_initialized(1);
    // The hull covers one unit of area in each square, but names one polygon: the first keeps its
    // 4 and the second drops to 3.
    hulls[0].planes = BoxHull(1, 0.5f, 3, 1.5f);
    hulls[0].polys.push_back(1);
    EXPECT_TRUE(mesh.ClipPolys(hulls));
    float areaOf0 = 0.0f, areaOf1 = 0.0f;
    // Summed by data value, because clipping may change the number and the indices of the
    // polygons.
    for (int i = 0; i < mesh.PolyCount(); ++i)
        (mesh.GetData(i) == 0 ? areaOf0 : areaOf1) += Area(mesh, mesh.GetPoly(i));
    EXPECT_NEAR(areaOf0, 4.0f, 1e-5f);
    EXPECT_NEAR(areaOf1, 3.0f, 1e-5f);
}

TEST(DynamicMesh, APolygonOfOnePointCollapsesItsNeighboursSharedVertex)
{
    DynamicMesh mesh(0.001f);
    const float corners[][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 1}, {2, 0}};
    for (const auto& c : corners)
        mesh.AddVertex(Vector3f(c[0], 0.0f, c[1]));
    // Two more copies of (1, 1), added without welding.
    mesh.AddVertex(Vector3f(1, 0, 1));
    mesh.AddVertex(Vector3f(1, 0, 1));
    const uint16_t a[] = {0, 1, 2, 3};
    const uint16_t b[] = {3, 2, 4, 5};
    // Vertices 2, 6 and 7 all lie at (1, 1), so this triangle has three edges of length 0 and no
    // area.
    const uint16_t point[] = {2, 6, 7};
    mesh.AddPolygon(a, 0, 4);
    mesh.AddPolygon(point, 1, 3);
    mesh.AddPolygon(b, 2, 4);
    // Removes the point polygon and the two spare vertices, so 3 polygons become 2 and 8 vertices
    // become 6. The second square moves from index 2 to 1.
    mesh.FindNeighbors();
    ASSERT_EQ(mesh.PolyCount(), 2);
    EXPECT_EQ(mesh.VertCount(), 6);
    // The two squares still share their edge, through one vertex each end.
    const DynamicMesh::Poly& first = mesh.GetPoly(0);
    const DynamicMesh::Poly& second = mesh.GetPoly(1);
    EXPECT_EQ(first.vertexIds[2], second.vertexIds[1]);
    // Edge 2 of the first square runs from (1, 1) to (1, 0), and edge 0 of the second runs back.
    // Each holds the other's index plus one: 2 for polygon 1, and 1 for polygon 0.
    EXPECT_EQ(first.neighbours[2], 2);
    EXPECT_EQ(second.neighbours[0], 1);
    EXPECT_NEAR(TotalArea(mesh), 2.0f, 1e-6f);
}

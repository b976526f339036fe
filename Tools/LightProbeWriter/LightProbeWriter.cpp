/*
 * Turns a cloud of probe positions into the cells, neighbour links and hull rays of a light-probe
 * tetrahedralization. Build drives everything: Delaunay supplies the inner tetrahedra, shared
 * faces link them, and a face with no partner becomes an open outer cell. The order matters,
 * because the per-probe hull rays are summed over all hull triangles and must be complete before
 * OuterCellPolynomial is sampled for the outer cells' rows. Geometry is worked out in double
 * precision and narrowed to float when stored.
 */
#include "Tools/LightProbeWriter/LightProbeWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

extern "C"
{
#include <libqhull_r/qhull_ra.h>
}

namespace
{
struct Vec
{
    double x, y, z;
};
Vec operator-(const Vec& a, const Vec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator+(const Vec& a, const Vec& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(const Vec& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec ToVec(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

// The Delaunay tetrahedra of the points as corner index quadruples.
bool Delaunay(const Vector3f* positions, int count, std::vector<std::array<int, 4>>& tetrahedra, std::string& error)
{
    // qhull takes a flat array of xyz triples, so point i starts at i * 3 and the ids it reports
    // are probe indices.
    std::vector<coordT> points(static_cast<size_t>(count) * 3);
    for (int i = 0; i < count; ++i)
    {
        points[i * 3 + 0] = positions[i].x;
        points[i * 3 + 1] = positions[i].y;
        points[i * 3 + 2] = positions[i].z;
    }
    qhT context;
    // The FORALLfacets and FOREACHvertex_ macros expand to code using locals named qh, facet,
    // vertex and vertexp, so these names can't be changed.
    qhT* qh = &context;
    FILE* errors = std::tmpfile();
    qh_zero(qh, errors);
    // Qt splits cospherical cells into simplices. Without it a regular grid, where eight cube
    // corners lie on one sphere, would give facets of more than four vertices, which the corner
    // count below drops.
    char command[] = "qhull d Qt Qbb Qz";
    const int exitCode = qh_new_qhull(qh, 3, count, points.data(), False, command, nullptr, errors);
    if (exitCode == 0)
    {
        facetT* facet;
        FORALLfacets
        {
            if (facet->upperdelaunay)
                continue;
            std::array<int, 4> cell;
            int corner = 0;
            vertexT* vertex;
            vertexT** vertexp;
            FOREACHvertex_(facet->vertices)
            {
                // The count goes on past four while the writes stop, so a larger facet can't
                // overrun the array and is still recognised.
                if (corner < 4)
                    cell[corner] = qh_pointid(qh, vertex->point);
                ++corner;
            }
            if (corner == 4)
                tetrahedra.push_back(cell);
        }
    }
    else
        error = "qhull failed with code " + std::to_string(exitCode);
    int currentLong, totalLong;
    // qhull's memory is released after a failed run too: the long blocks first, then the
    // short-block pools.
    qh_freeqhull(qh, !qh_ALL);
    qh_memfreeshort(qh, &currentLong, &totalLong);
    if (errors != nullptr)
        std::fclose(errors);
    return exitCode == 0;
}

typedef std::array<int, 3> Face;
// Gives a face the same key whichever cell names it and in whatever corner order: (7, 2, 5) and
// (5, 7, 2) both become {2, 5, 7}.
Face SortedFace(int a, int b, int c)
{
    Face face = {a, b, c};
    std::sort(face.begin(), face.end());
    return face;
}
} // namespace

namespace LightProbeWriter
{
void OuterCellPolynomial(const Vector3f corners[3], const Vector3f rays[3], const Vector3f& point, double out[4])
{
    // Everything is taken relative to the moving corner P0 + t V0, so the two edges are A0 + t dA
    // and B0 + t dB.
    const Vec p0 = ToVec(corners[0]), v0 = ToVec(rays[0]);
    const Vec a0 = ToVec(corners[1]) - p0, da = ToVec(rays[1]) - v0;
    const Vec b0 = ToVec(corners[2]) - p0, db = ToVec(rays[2]) - v0;
    // (A0 + t dA) x (B0 + t dB) = C0 + t C1 + t^2 C2, dotted with p - P0 - t V0.
    const Vec c0 = Cross(a0, b0);
    const Vec c1 = Cross(a0, db) + Cross(da, b0);
    const Vec c2 = Cross(da, db);
    const Vec d = ToVec(point) - p0;
    // Collects equal powers of t from (C0 + t C1 + t^2 C2) . (d - t V0). With corners (0,0,0),
    // (1,0,0), (0,1,0) and three rays of (0,0,1), C1 and C2 vanish and a point at height 3 gives
    // 0, 0, -1, 3, whose root is t = 3.
    out[0] = -Dot(c2, v0);
    out[1] = Dot(c2, d) - Dot(c1, v0);
    out[2] = Dot(c1, d) - Dot(c0, v0);
    out[3] = Dot(c0, d);
}

// Works on local lists and touches data only after the last check, so a false return leaves the
// caller's data as it was.
bool Build(const Vector3f* positions, int count, LightProbes::LightProbeData& data, std::string& error)
{
    std::vector<std::array<int, 4>> inner;
    if (count < 4 || !Delaunay(positions, count, inner, error))
    {
        if (error.empty())
            error = "fewer than four probes";
        return false;
    }

    std::vector<Tetrahedron> cells;
    for (const std::array<int, 4>& corners : inner)
    {
        Tetrahedron cell;
        // Edges start at corner 3, so row r of the inverse times (p - p3) is the weight of corner
        // r, and corner 3 takes one minus their sum. Edges of length 2 along the axes give det 8
        // and a first row of (0.5, 0, 0).
        const Vec p3 = ToVec(positions[corners[3]]);
        const Vec e0 = ToVec(positions[corners[0]]) - p3;
        const Vec e1 = ToVec(positions[corners[1]]) - p3;
        const Vec e2 = ToVec(positions[corners[2]]) - p3;
        const double det = Dot(e0, Cross(e1, e2));
        const double scale = std::max({Dot(e0, e0), Dot(e1, e1), Dot(e2, e2)});
        // The determinant grows with the cube of the size and scale with its square, so the limit
        // uses scale^1.5 and the verdict does not depend on the units of the positions.
        if (std::fabs(det) < 1e-9 * scale * std::sqrt(scale))
        {
            error = "a flat tetrahedron";
            return false;
        }
        // The inverse of the columns (e0, e1, e2): its rows are the cross
        // products of the other two columns over the determinant.
        const Vec rows[3] = {Cross(e1, e2) * (1.0 / det), Cross(e2, e0) * (1.0 / det), Cross(e0, e1) * (1.0 / det)};
        for (int r = 0; r < 3; ++r)
        {
            cell.matrix.Get(r, 0) = static_cast<float>(rows[r].x);
            cell.matrix.Get(r, 1) = static_cast<float>(rows[r].y);
            cell.matrix.Get(r, 2) = static_cast<float>(rows[r].z);
        }
        for (int i = 0; i < 4; ++i)
            cell.indices[i] = corners[i];
        cells.push_back(cell);
    }

    // Neighbours across shared faces; a face of one cell lies on the hull.
    std::map<Face, std::vector<std::pair<int, int>>> faces;
    for (int c = 0; c < static_cast<int>(cells.size()); ++c)
        for (int k = 0; k < 4; ++k)
        {
            const int* idx = cells[c].indices;
            // Face k is the one opposite corner k, and neighbors[k] is the cell across it. The map
            // remembers both the cell and the slot to fill.
            faces[SortedFace(idx[(k + 1) % 4], idx[(k + 2) % 4], idx[(k + 3) % 4])].push_back({c, k});
        }
    // Taken before the outer cells are appended: indices from here on are outer cells, which the
    // later loops rely on.
    const int innerCount = static_cast<int>(cells.size());
    std::vector<Vec> rays(count, Vec{0, 0, 0});
    for (const auto& [face, users] : faces)
    {
        if (users.size() == 2)
        {
            cells[users[0].first].neighbors[users[0].second] = users[1].first;
            cells[users[1].first].neighbors[users[1].second] = users[0].first;
            continue;
        }
        // A hull triangle: an outer cell, corners ordered so that
        // (P2 - P0) x (P1 - P0) points away from the inner cell.
        const auto [inside, opposite] = users[0];
        Tetrahedron outer;
        outer.indices[0] = face[0], outer.indices[1] = face[1], outer.indices[2] = face[2];
        const Vec p0 = ToVec(positions[face[0]]);
        Vec normal = Cross(ToVec(positions[face[2]]) - p0, ToVec(positions[face[1]]) - p0);
        // The inner cell's remaining corner must lie behind the triangle. If it is in front, the
        // winding and the normal are flipped together so they stay in agreement.
        if (Dot(normal, ToVec(positions[cells[inside].indices[opposite]]) - p0) > 0.0)
        {
            std::swap(outer.indices[1], outer.indices[2]);
            normal = normal * -1.0;
        }
        // Slot 3 has no probe; this mark is settled when the rows are made. The neighbour in slot
        // 3 is the inner cell behind the triangle.
        outer.indices[3] = -1;
        outer.neighbors[3] = inside;
        // The size before the push is the index the outer cell is about to get.
        cells[inside].neighbors[opposite] = static_cast<int>(cells.size());
        const double length = std::sqrt(Dot(normal, normal));
        // Unit normals are added, so each hull triangle around a probe counts equally whatever its
        // area.
        for (int i = 0; i < 3; ++i)
            rays[outer.indices[i]] = rays[outer.indices[i]] + normal * (1.0 / length);
        cells.push_back(outer);
    }
    dynamic_array<Vector3f> hullRays(kMemTempAlloc);
    hullRays.resize_initialized(count, Vector3f(0.0f, 0.0f, 0.0f));
    for (int i = 0; i < count; ++i)
    {
        const double length = std::sqrt(Dot(rays[i], rays[i]));
        // Probes inside the hull have collected no normals and keep a zero ray instead of being
        // divided by zero.
        if (length > 0.0)
            hullRays[i] = Vector3f(float(rays[i].x / length), float(rays[i].y / length), float(rays[i].z / length));
    }

    // Outer cells' neighbours across the swept hull edges.
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> edges;
    for (int c = innerCount; c < static_cast<int>(cells.size()); ++c)
        for (int k = 0; k < 3; ++k)
        {
            // Side k of an outer cell is swept by the edge opposite corner k. Sorting the ends
            // lets both triangles at the edge find the same key.
            int a = cells[c].indices[(k + 1) % 3], b = cells[c].indices[(k + 2) % 3];
            edges[{std::min(a, b), std::max(a, b)}].push_back({c, k});
        }
    for (const auto& [edge, users] : edges)
        if (users.size() == 2)
        {
            cells[users[0].first].neighbors[users[0].second] = users[1].first;
            cells[users[1].first].neighbors[users[1].second] = users[0].first;
        }

    // The rows: the polynomial's coefficients are affine in the point. A
    // cubic is made monic (its t^3 term does not depend on the point); without
    // a t^3 term the rows hold the quadratic's t^2, t and 1 as they are.
    for (int c = innerCount; c < static_cast<int>(cells.size()); ++c)
    {
        Tetrahedron& cell = cells[c];
        const Vector3f corners[3] = {positions[cell.indices[0]], positions[cell.indices[1]], positions[cell.indices[2]]};
        const Vector3f cellRays[3] = {hullRays[cell.indices[0]], hullRays[cell.indices[1]], hullRays[cell.indices[2]]};
        double at[4][4];
        // An affine function is fixed by its value at the origin and at the three unit points: the
        // differences are its gradient, and the origin value is its constant.
        const Vector3f probes[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
        for (int i = 0; i < 4; ++i)
            OuterCellPolynomial(corners, cellRays, probes[i], at[i]);
        const bool cubic = std::fabs(at[0][0]) > 1e-6;
        const double divisor = cubic ? at[0][0] : 1.0;
        const int first = 1;
        // Tells the two kinds of row apart: -1 for a monic cubic, -2 for a quadratic. Three
        // parallel unit rays along z over a triangle at z = 0 give -2 and the rows (0,0,0,0),
        // (0,0,0,-1), (0,0,1,0), that is z - t = 0.
        cell.indices[3] = cubic ? -1 : -2;
        for (int r = 0; r < 3; ++r)
        {
            // Skips the t^3 coefficient, so rows 0 to 2 stand for t^2, t and 1.
            const int k = first + r;
            const double constant = at[0][k];
            cell.matrix.Get(r, 0) = static_cast<float>((at[1][k] - constant) / divisor);
            cell.matrix.Get(r, 1) = static_cast<float>((at[2][k] - constant) / divisor);
            cell.matrix.Get(r, 2) = static_cast<float>((at[3][k] - constant) / divisor);
            cell.matrix.Get(r, 3) = static_cast<float>(constant / divisor);
        }
    }

    data.Clear();
    data.m_Positions.assign(positions, positions + count);
    data.m_Tetrahedralization.SetTetrahedra(cells.data(), cells.data() + cells.size());
    data.m_Tetrahedralization.SetHullRays(hullRays.begin(), hullRays.end());
    return true;
}
} // namespace LightProbeWriter

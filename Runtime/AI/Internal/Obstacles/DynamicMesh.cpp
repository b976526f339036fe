/*
 * Cuts a mesh of convex polygons by plane hulls and links what is left across shared edges. A clip
 * intersects a polygon with a hull, splits the remainder into triangles, merges those into larger
 * convex polygons and appends them under the source's data value, their corners welded through a
 * spatial hash. Vertices and polygons go in first, then the hulls are applied, and FindNeighbors
 * comes last because it renumbers the vertices the welder has indexed. The clipping steps share
 * work arrays held as members, so even the const Intersection changes state.
 */
#include "Runtime/AI/Internal/Obstacles/DynamicMesh.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Runtime/Allocator/MemoryLabels.h"

namespace
{
// The integer range a float cell coordinate is clamped to before it is
// truncated (the largest floats below 2^31 in magnitude).
const float kCellLimit = 2147483520.0f;

// The remainder keeps the sign of i, so n is added and the result reduced again: for i = -1, n = 4
// the steps give -1, 3, 3. n must not be 0.
inline int Cyclic(int i, int n)
{
    return ((i % n) + n) % n;
}

// Exact, with no tolerance: two corners match when they hold the same coordinates, as copies of
// one welded vertex do.
bool Equal3(const Vector3f& a, const Vector3f& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Twice the area is 0: the squared cross product of two sides is 0.
bool IsZeroArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // All three axes count, so a triangle that looks like a line from above but spans some height
    // still has area.
    return SqrMagnitude(Cross(b - a, c - a)) == 0.0f;
}
} // namespace

int WelderCell(float value, float cell)
{
    const float f = value / cell;
    // Only NaN differs from itself. It must be caught here because clamp would pass it on, and
    // converting it to int is undefined.
    if (!(f == f))
        return 0;
    // Truncation makes cell 0 twice as wide as the others: with cell 1, both -0.9 and 0.9 give 0,
    // while 2.7 gives 2. The result never decreases as the value grows, which AddUnique's range
    // search relies on.
    return static_cast<int>(std::clamp(f, -kCellLimit, kCellLimit));
}

// Unsigned arithmetic lets the products wrap and gives negative cells a defined value. Callers
// mask the result down to their bucket count.
uint32_t WelderBucketHash(int kx, int ky, int kz)
{
    return static_cast<uint32_t>(kx) * 0x8DA6B343u + static_cast<uint32_t>(ky) * 0xD8163841u + static_cast<uint32_t>(kz) * 0xCB1AB31Fu;
}

// Keeps a pointer to the caller's array without owning it. Vertices already in the array are not
// indexed, so it should be empty here and then grow through Add, or m_Next falls out of step with
// it.
template <int N>
VertexWelder<N>::VertexWelder(dynamic_array<Vector3f>& vertices, float tolerance)
    : m_Tolerance(tolerance), m_Vertices(&vertices), m_Next(kMemTempAlloc)
{
    std::fill(m_Buckets, m_Buckets + N, -1);
}

template <int N> void VertexWelder<N>::Clear()
{
    m_Vertices->clear();
    m_Next.clear();
    std::fill(m_Buckets, m_Buckets + N, -1);
}

// Puts the vertex at the head of its bucket's chain. m_Next runs parallel to the vertex array, so
// this must be called once per vertex, in index order, right after the vertex is appended; -1 ends
// a chain.
template <int N> void VertexWelder<N>::Link(int index, const Vector3f& v)
{
    const float s = CellSize();
    const uint32_t bucket = WelderBucketHash(WelderCell(v.x, s), WelderCell(v.y, s), WelderCell(v.z, s)) & (N - 1);
    m_Next.push_back(m_Buckets[bucket]);
    m_Buckets[bucket] = index;
}

template <int N> int VertexWelder<N>::Add(const Vector3f& v)
{
    const int index = static_cast<int>(m_Vertices->size());
    m_Vertices->push_back(v);
    Link(index, v);
    return index;
}

// Searches the cells touched by a box of the tolerance around v, at most two per axis. With
// tolerance 0.1 the cell is 1, so x = 1.95 searches cells 1 and 2, while x = 1.5 searches cell 1
// alone. Without the second cell, close points on either side of a cell border would stay apart.
template <int N> int VertexWelder<N>::AddUnique(const Vector3f& v)
{
    const float t = m_Tolerance;
    const float s = CellSize();
    const float t2 = t * t;
    const int x0 = WelderCell(v.x - t, s), x1 = WelderCell(v.x + t, s);
    const int y0 = WelderCell(v.y - t, s), y1 = WelderCell(v.y + t, s);
    const int z0 = WelderCell(v.z - t, s), z1 = WelderCell(v.z + t, s);
    const dynamic_array<Vector3f>& vertices = *m_Vertices;
    // Ranges are one or two cells wide: no step overflows at the limits.
    for (int64_t z = z0; z <= z1; ++z)
    {
        for (int64_t y = y0; y <= y1; ++y)
        {
            for (int64_t x = x0; x <= x1; ++x)
            {
                const uint32_t bucket = WelderBucketHash(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z)) & (N - 1);
                for (int i = m_Buckets[bucket]; i != -1; i = m_Next[i])
                {
                    // The real distance decides, so unrelated cells sharing a bucket cost time but
                    // never weld wrongly. The first match is returned, not the nearest, and a
                    // vertex exactly at the tolerance is not a match.
                    if (SqrMagnitude(vertices[i] - v) < t2)
                        return i;
                }
            }
        }
    }
    return Add(v);
}

// The member templates are defined in this source file, so a welder of another size needs its own
// instantiation here to link.
template class VertexWelder<64>;
template class VertexWelder<2048>;

DynamicMesh::DetailHull::DetailHull() : planes(kMemTempAlloc), polys(kMemTempAlloc) {}

// One tolerance serves both the welding of vertices and the snapping of distances to hull planes.
DynamicMesh::DynamicMesh(float tolerance)
    : m_Polygons(kMemTempAlloc), m_Vertices(kMemTempAlloc), m_Data(kMemTempAlloc), m_Welder(m_Vertices, tolerance), m_Tolerance(tolerance),
      m_Distances(kMemTempAlloc), m_NewLabels(kMemTempAlloc), m_Inside(kMemTempAlloc), m_Source(kMemTempAlloc), m_Scratch(kMemTempAlloc),
      m_Labels(kMemTempAlloc), m_Pieces(kMemTempAlloc)
{
}

void DynamicMesh::Reserve(int vertexCount, int polyCount)
{
    // A negative count would become a huge size_t, hence the clamp to 0.
    m_Vertices.reserve(std::max(vertexCount, 0));
    m_Welder.Reserve(std::max(vertexCount, 0));
    m_Polygons.reserve(std::max(polyCount, 0));
    m_Data.reserve(std::max(polyCount, 0));
    // A polygon clipped by a hull has at most one vertex more per plane; the
    // usual hulls stay well within this.
    const size_t work = 4 * kMaxVertices;
    m_Distances.reserve(work);
    m_NewLabels.reserve(work);
    m_Inside.reserve(work);
    m_Source.reserve(work);
    m_Scratch.reserve(work);
    m_Labels.reserve(work);
    m_Pieces.reserve(work);
}

// Does not weld, so indices follow the order of the calls and the caller can use its own numbering
// in AddPolygon. The vertex is still hashed, and corners made by later cuts can weld to it.
int DynamicMesh::AddVertex(const Vector3f& v)
{
    return m_Welder.Add(v);
}

void DynamicMesh::AddPolygon(const uint16_t* ids, const int& data, unsigned long count)
{
    Poly poly = {};
    // Ids past the sixth are dropped. The zeroed Poly also sets status 0 and no neighbours.
    poly.vertexCount = static_cast<uint8_t>(std::min<unsigned long>(count, kMaxVertices));
    std::copy(ids, ids + poly.vertexCount, poly.vertexIds);
    m_Polygons.push_back(poly);
    m_Data.push_back(data);
}

// Builds the record without adding it to the mesh, though its corners may add vertices. Corners
// closer than the tolerance can receive the same id; RemoveDegenerateEdges later takes out such
// repeats.
DynamicMesh::Poly DynamicMesh::CreatePolygon(const Polygon& vertices, unsigned status)
{
    Poly poly = {};
    poly.vertexCount = static_cast<uint8_t>(std::min<size_t>(vertices.size(), kMaxVertices));
    poly.status = static_cast<uint8_t>(status);
    for (int i = 0; i < poly.vertexCount; ++i)
        poly.vertexIds[i] = static_cast<uint16_t>(m_Welder.AddUnique(vertices[i]));
    return poly;
}

void DynamicMesh::AddPolygon(const Polygon& vertices, const int& data)
{
    AddPolygon(vertices, data, 0);
}

void DynamicMesh::AddPolygon(const Polygon& vertices, const int& data, unsigned status)
{
    m_Polygons.push_back(CreatePolygon(vertices, status));
    m_Data.push_back(data);
}

// The last polygon takes the freed number, so a loop that removes must look at the same index
// again. Neighbour links hold polygon numbers and must therefore be made after any removal.
void DynamicMesh::RemovePolygonUnordered(int index)
{
    m_Polygons[index] = m_Polygons.back();
    m_Data[index] = m_Data.back();
    m_Polygons.pop_back();
    m_Data.pop_back();
}

// Redirects the id in the whole mesh, so polygons around the edge stay joined. It can leave
// repeated ids in a polygon and an unused vertex behind; RemoveDegenerateEdges and
// RemoveUnusedVertices clear these.
void DynamicMesh::CollapseEdge(int from, int to)
{
    for (Poly& poly : m_Polygons)
    {
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            if (poly.vertexIds[k] == from)
                poly.vertexIds[k] = static_cast<uint16_t>(to);
        }
    }
}

// Closes the polygon up instead of leaving a hole: its shortest edge is collapsed until two
// corners remain, then the record goes. For ids 4, 7, 9 with squared lengths 9, 1, 9, vertex 7
// becomes 9 throughout the mesh and the neighbours meet along 4-9. Lengths are taken once at the
// start and are not updated as corners merge.
void DynamicMesh::CollapsePolygonUnordered(int index)
{
    const Poly& poly = m_Polygons[index];
    int n = poly.vertexCount;
    int ids[kMaxVertices];
    float lengths[kMaxVertices];
    for (int k = 0; k < n; ++k)
    {
        ids[k] = poly.vertexIds[k];
        lengths[k] = SqrMagnitude(m_Vertices[poly.vertexIds[(k + 1) % n]] - m_Vertices[poly.vertexIds[k]]);
    }
    while (n > 2)
    {
        int shortest = 0;
        for (int k = 1; k < n; ++k)
        {
            if (lengths[k] < lengths[shortest])
                shortest = k;
        }
        CollapseEdge(ids[shortest], ids[(shortest + 1) % n]);
        for (int k = shortest; k + 1 < n; ++k)
        {
            ids[k] = ids[k + 1];
            lengths[k] = lengths[k + 1];
        }
        --n;
    }
    RemovePolygonUnordered(index);
}

void DynamicMesh::FromPoly(Polygon& vertices, const Poly& poly) const
{
    vertices.clear();
    for (int k = 0; k < poly.vertexCount; ++k)
        vertices.push_back(m_Vertices[poly.vertexIds[k]]);
}

// Clips by one plane after another, the output of each being the input of the next. A square whose
// corners lie at distances 1, -1, -1, 1 from plane 0 becomes the midpoint of edge 0-1, corner 1,
// corner 2 and the midpoint of edge 2-3, with labels 128, 1, 2, 3.
void DynamicMesh::Intersection(Polygon& poly, const Hull& planes, Polygon& scratch, dynamic_array<int>& labels) const
{
    const int count = static_cast<int>(poly.size());
    labels.resize_uninitialized(count);
    for (int k = 0; k < count; ++k)
        labels[k] = k;
    dynamic_array<float>& distances = m_Distances;
    dynamic_array<int>& newLabels = m_NewLabels;
    for (size_t p = 0; p < planes.size(); ++p)
    {
        const int n = static_cast<int>(poly.size());
        distances.resize_uninitialized(n);
        bool allInside = true;
        bool allOutside = true;
        for (int i = 0; i < n; ++i)
        {
            float d = PlaneDistance(planes[p], poly[i]);
            // A corner within the tolerance counts as lying on the plane, so no crossing point is
            // made right beside it.
            if (std::fabs(d) < m_Tolerance)
                d = 0.0f;
            distances[i] = d;
            allInside = allInside && d < 0.0f;
            allOutside = allOutside && d > 0.0f;
        }
        // Both tests are strict, so a polygon touching the plane is not discarded and may shrink
        // to an edge or a point. An empty polygon passes both and stays empty.
        if (allInside)
            continue;
        if (allOutside)
        {
            poly.clear();
            labels.clear();
            return;
        }
        if (n == 1)
            continue;
        const int planeLabel = kPlaneLabel + static_cast<int>(p);
        scratch.clear();
        newLabels.clear();
        int prev = n - 1;
        for (int cur = 0; cur < n; ++cur)
        {
            const float dp = distances[prev];
            const float dc = distances[cur];
            if ((dp > 0.0f && dc < 0.0f) || (dp < 0.0f && dc > 0.0f))
            {
                // The signs differ and neither distance is 0, so the divisor is not 0 and t lies
                // between 0 and 1. The height is interpolated along with x and z.
                const float t = dp / (dp - dc);
                scratch.push_back(poly[prev] + (poly[cur] - poly[prev]) * t);
                // On the way in, the edge ending at the crossing runs along the plane; on the way
                // out, it is still the first part of the edge to cur.
                newLabels.push_back(dp > 0.0f ? planeLabel : labels[cur]);
            }
            if (dc <= 0.0f)
            {
                scratch.push_back(poly[cur]);
                // A corner on the plane reached from outside starts the kept part, so the edge
                // closing onto it lies on the plane.
                newLabels.push_back(dp > 0.0f && dc == 0.0f ? planeLabel : labels[cur]);
            }
            prev = cur;
        }
        poly.swap(scratch);
        labels.swap(newLabels);
    }
}

// Fills the area between the two outlines with triangles. Plane edges of the inside polygon are
// joined to their farthest source corner, then fans from inside corners take the source edges
// still uncovered. In the square of Intersection's example, the plane edge gives one triangle with
// corner 0, and a fan from the midpoint of edge 2-3 gives the one with corners 3 and 0. The source
// may have at most kMaxVertices corners, the size of covered.
void DynamicMesh::Subtract(dynamic_array<Polygon>& pieces, const Polygon& source, const Polygon& inside, Polygon& triangle,
                           const dynamic_array<int>& labels, const Hull& planes) const
{
    const int n = static_cast<int>(source.size());
    const int m = static_cast<int>(inside.size());
    if (n < 3 || m == 0)
        return;
    // covered[k]: the source edge ending at vertex k.
    bool covered[kMaxVertices] = {};
    for (int i = 0; i < m; ++i)
    {
        if (labels[i] < kPlaneLabel && labels[i] >= 0 && labels[i] < n)
            covered[labels[i]] = true;
    }
    auto addTriangle = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        // The refusal matters to the walks below: they stop there and leave the edge unmarked, so
        // another inside corner can still take it.
        if (IsZeroArea(a, b, c))
            return false;
        triangle.clear();
        triangle.push_back(a);
        triangle.push_back(b);
        triangle.push_back(c);
        pieces.push_back(triangle);
        return true;
    };
    // The hull meets the polygon in a single point, so the whole polygon is fanned around it.
    if (m == 1)
    {
        for (int k = 0; k < n; ++k)
        {
            if (!covered[(k + 1) % n])
                addTriangle(inside[0], source[k], source[(k + 1) % n]);
        }
        return;
    }
    // The far source vertex of each inside vertex's two edges (on the stack
    // for the usual few vertices).
    const int kLocal = 32;
    int localBefore[kLocal], localAfter[kLocal];
    dynamic_array<int> heap(kMemTempAlloc);
    if (m > kLocal)
        heap.resize_uninitialized(2 * static_cast<size_t>(m));
    int* farBefore = m > kLocal ? heap.data() : localBefore;
    int* farAfter = m > kLocal ? heap.data() + m : localAfter;
    for (int i = 0; i < m; ++i)
    {
        farBefore[i] = -1;
        farAfter[i] = -1;
    }
    for (int i = 0; i < m; ++i)
    {
        if (labels[i] < kPlaneLabel)
            continue;
        const size_t plane = static_cast<size_t>(labels[i] - kPlaneLabel);
        if (plane >= planes.size())
            continue;
        int far = -1;
        // Starting from the tolerance means a plane with no source corner clearly beyond it yields
        // no triangle.
        float best = m_Tolerance;
        for (int k = 0; k < n; ++k)
        {
            const float d = PlaneDistance(planes[plane], source[k]);
            if (d > best)
            {
                best = d;
                far = k;
            }
        }
        if (far == -1)
            continue;
        const int before = Cyclic(i - 1, m);
        farAfter[before] = far;
        farBefore[i] = far;
        // The inside edge is taken backwards because the triangle lies on its other side; this
        // keeps the winding clockwise.
        addTriangle(inside[i], inside[before], source[far]);
    }
    for (int j = 0; j < m; ++j)
    {
        if (farBefore[j] != -1)
        {
            int a = farBefore[j];
            // Walks forward round the source from the far corner of the edge ending at j towards
            // that of the edge starting at j. The second walk goes backwards from the other end.
            // The step limit ends a walk that never meets its goal.
            for (int step = 0; step < n && a != farAfter[j]; ++step)
            {
                const int b = (a + 1) % n;
                if (covered[b])
                    break;
                if (!addTriangle(inside[j], source[a], source[b]))
                    break;
                covered[b] = true;
                a = b;
            }
        }
        if (farAfter[j] != -1)
        {
            int b = farAfter[j];
            for (int step = 0; step < n && b != farBefore[j]; ++step)
            {
                const int a = Cyclic(b - 1, n);
                if (covered[b])
                    break;
                if (!addTriangle(inside[j], source[a], source[b]))
                    break;
                covered[b] = true;
                b = a;
            }
        }
    }
}

// Joins two polygons along one common edge, which both being clockwise run in opposite directions.
// The count drops by the two shared corners: two triangles give 4, two quads 6, while a quad and a
// pentagon would give 7 and are refused. out is written only on success.
bool DynamicMesh::MergePolygons(Polygon& out, const Polygon& a, const Polygon& b)
{
    const int na = static_cast<int>(a.size());
    const int nb = static_cast<int>(b.size());
    if (na < 3 || nb < 3 || na + nb - 2 > kMaxVertices)
        return false;
    int ia = -1, jb = -1;
    for (int i = 0; i < na && ia == -1; ++i)
    {
        for (int j = 0; j < nb; ++j)
        {
            if (Equal3(a[i], b[(j + 1) % nb]) && Equal3(a[(i + 1) % na], b[j]))
            {
                ia = i;
                jb = j;
                break;
            }
        }
    }
    if (ia == -1)
        return false;
    const Vector3f& aPrev = a[Cyclic(ia - 1, na)];
    const Vector3f& aI = a[ia];
    const Vector3f& aNext = a[(ia + 1) % na];
    const Vector3f& aNext2 = a[(ia + 2) % na];
    // The two corners where the outlines join are tested first, since a merge can bend inwards
    // there.
    if (!(CrossXZ(b[(jb + 2) % nb] - aPrev, aI - aPrev) > 0.0f))
        return false;
    if (!(CrossXZ(b[Cyclic(jb - 1, nb)] - aNext, aNext2 - aNext) > 0.0f))
        return false;
    // At most 6 vertices: built on the stack, copied out when it holds.
    Vector3f merged[kMaxVertices];
    int n = 0;
    for (int k = 0; k < na; ++k)
        merged[n++] = a[(ia + 1 + k) % na];
    for (int k = 0; k < nb - 2; ++k)
        merged[n++] = b[(jb + 2 + k) % nb];
    for (int k = 0; k < n; ++k)
    {
        const Vector3f& p = merged[Cyclic(k - 1, n)];
        const Vector3f& q = merged[k];
        const Vector3f& r = merged[(k + 1) % n];
        // The limit applies to twice the corner triangle's area, so nearly straight corners also
        // refuse the merge.
        if (!(CrossXZ(r - p, q - p) > 0.01f))
            return false;
    }
    out.assign(merged, merged + n);
    return true;
}

// Greedy: each piece absorbs what it can in one pass over the later ones. Going from the end down,
// an erase moves only pieces already tried.
void DynamicMesh::MergePolygons(dynamic_array<Polygon>& pieces)
{
    Polygon current(kMemTempAlloc);
    Polygon merged(kMemTempAlloc);
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        current = pieces[i];
        for (size_t j = pieces.size() - 1; j > i; --j)
        {
            if (MergePolygons(merged, current, pieces[j]))
            {
                current.swap(merged);
                pieces.erase(pieces.begin() + j);
            }
        }
        pieces[i] = current;
    }
}

void DynamicMesh::MergePolygons()
{
    Polygon current(kMemTempAlloc);
    Polygon other(kMemTempAlloc);
    Polygon merged(kMemTempAlloc);
    for (size_t a = 0; a < m_Polygons.size(); ++a)
    {
        FromPoly(current, m_Polygons[a]);
        for (size_t j = m_Polygons.size() - 1; j > a && current.size() < static_cast<size_t>(kMaxVertices); --j)
        {
            // Polygons with different data values come from different sources and must stay apart.
            if (m_Data[j] != m_Data[a])
                continue;
            FromPoly(other, m_Polygons[j]);
            if (MergePolygons(merged, current, other))
            {
                current.swap(merged);
                m_Polygons.erase(m_Polygons.begin() + j);
                m_Data.erase(m_Data.begin() + j);
            }
        }
        // Runs whether or not anything merged, so every polygon ends with status 1 and cleared
        // neighbours.
        m_Polygons[a] = CreatePolygon(current, 1);
    }
}

// Replaces a polygon by its parts outside the hull. One that merely touches the hull also counts
// as cut and is rebuilt; one wholly inside leaves no pieces.
bool DynamicMesh::ClipPoly(int index, const Hull& planes, int& cutCount)
{
    Polygon& inside = m_Inside;
    FromPoly(inside, m_Polygons[index]);
    Intersection(inside, planes, m_Scratch, m_Labels);
    if (inside.empty())
        return false;
    Polygon& source = m_Source;
    FromPoly(source, m_Polygons[index]);
    dynamic_array<Polygon>& pieces = m_Pieces;
    pieces.clear();
    Subtract(pieces, source, inside, m_Scratch, m_Labels, planes);
    MergePolygons(pieces);
    const int data = m_Data[index];
    // Slots below cutCount are waste for RemoveFront; the untouched polygon at cutCount moves into
    // the freed slot. With A, B, C where B and C are cut, A moves to slot 1, then to slot 2, and
    // removing two from the front leaves A and the new pieces.
    m_Polygons[index] = m_Polygons[cutCount];
    m_Data[index] = m_Data[cutCount];
    ++cutCount;
    for (const Polygon& piece : pieces)
        AddPolygon(piece, data, 1);
    return true;
}

void DynamicMesh::RemoveFront(int count)
{
    if (count <= 0)
        return;
    m_Polygons.erase(m_Polygons.begin(), m_Polygons.begin() + count);
    m_Data.erase(m_Data.begin(), m_Data.begin() + count);
}

bool DynamicMesh::ClipPolys(const dynamic_array<Hull>& hulls)
{
    bool cut = false;
    for (const Hull& hull : hulls)
    {
        int cutCount = 0;
        // Taken before the loop, so pieces appended for this hull are not clipped by it again,
        // though the next hull does see them.
        const int count = PolyCount();
        // The |= calls ClipPoly even once cut is true; a short-circuiting || would skip the
        // remaining polygons.
        for (int i = 0; i < count; ++i)
            cut |= ClipPoly(i, hull, cutCount);
        RemoveFront(cutCount);
    }
    return cut;
}

bool DynamicMesh::ClipPolys(const dynamic_array<DetailHull>& hulls)
{
    bool cut = false;
    for (const DetailHull& hull : hulls)
    {
        int cutCount = 0;
        const int count = PolyCount();
        for (int i = 0; i < count; ++i)
        {
            // Pieces inherit the data value of their source, so later hulls listing that value cut
            // them too.
            if (std::find(hull.polys.begin(), hull.polys.end(), m_Data[i]) == hull.polys.end())
                continue;
            cut |= ClipPoly(i, hull.planes, cutCount);
        }
        RemoveFront(cutCount);
    }
    return cut;
}

// The order matters: collapsing polygons creates the repeated ids that the second step removes,
// both leave vertices unused, and links are made once polygon numbers and edge positions are
// final.
void DynamicMesh::FindNeighbors()
{
    RemoveDegeneratePolygons();
    RemoveDegenerateEdges();
    RemoveUnusedVertices();
    ConnectPolygons();
}

void DynamicMesh::RemoveDegeneratePolygons()
{
    const float minArea = 0.01f * m_Tolerance;
    for (size_t i = 0; i < m_Polygons.size();)
    {
        const Poly& poly = m_Polygons[i];
        const int n = poly.vertexCount;
        bool keep = false;
        if (n > 2)
        {
            const Vector3f& v0 = m_Vertices[poly.vertexIds[0]];
            float area = 0.0f;
            float reach = 0.0f;
            for (int k = 1; k < n; ++k)
            {
                const Vector3f& vk = m_Vertices[poly.vertexIds[k]];
                reach = std::max(reach, SqrMagnitude(vk - v0));
                if (k + 1 < n)
                    area += CrossXZ(m_Vertices[poly.vertexIds[k + 1]] - v0, vk - v0);
            }
            // area is twice the signed area, and dividing it by the farthest distance from corner
            // 0 gives a width, compared here in squared form. With tolerance 0.1, a polygon
            // reaching 10 units needs an area value above 0.01. Anticlockwise polygons come out
            // negative and are dropped as well.
            keep = area > 0.0f && area * area > minArea * minArea * reach;
        }
        if (keep)
            ++i;
        else
            CollapsePolygonUnordered(static_cast<int>(i));
    }
}

void DynamicMesh::RemoveDegenerateEdges()
{
    for (size_t i = 0; i < m_Polygons.size();)
    {
        Poly& poly = m_Polygons[i];
        for (int k = 0; k < poly.vertexCount && poly.vertexCount > 0;)
        {
            const int next = (k + 1) % poly.vertexCount;
            if (next != k && poly.vertexIds[k] == poly.vertexIds[next])
            {
                for (int m = next; m + 1 < poly.vertexCount; ++m)
                    poly.vertexIds[m] = poly.vertexIds[m + 1];
                --poly.vertexCount;
                // When the last corner equals the first, removing corner 0 shifts the rest down,
                // so k steps back to stay on the same corner and test its new successor.
                if (next < k)
                    --k;
            }
            else
                ++k;
        }
        if (poly.vertexCount < 3)
            RemovePolygonUnordered(static_cast<int>(i));
        else
            ++i;
    }
}

// Renumbers vertices in order of first use. The welder's chains keep the old numbers, so no vertex
// or clipped polygon may be added afterwards.
void DynamicMesh::RemoveUnusedVertices()
{
    dynamic_array<int> remap(m_Vertices.size(), -1, kMemTempAlloc);
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    vertices.reserve(m_Vertices.size());
    for (Poly& poly : m_Polygons)
    {
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            int& id = remap[poly.vertexIds[k]];
            if (id == -1)
            {
                id = static_cast<int>(vertices.size());
                vertices.push_back(m_Vertices[poly.vertexIds[k]]);
            }
            poly.vertexIds[k] = static_cast<uint16_t>(id);
        }
    }
    m_Vertices.swap(vertices);
}

// Relies on the common winding: a shared edge runs from the smaller to the larger id in one
// polygon and back in the other. If polygon 0 has 3 to 8 and polygon 5 has 8 to 3, the first pass
// records (3, 8) for polygon 0 and the second adds polygon 5. Records are chained by their smaller
// vertex.
void DynamicMesh::BuildEdgeConnections(dynamic_array<Edge>& edges) const
{
    edges.clear();
    const size_t vertexCount = m_Vertices.size();
    dynamic_array<int> first(vertexCount, -1, kMemTempAlloc);
    dynamic_array<int> next(kMemTempAlloc);
    size_t edgeCount = 0;
    for (const Poly& poly : m_Polygons)
        edgeCount += poly.vertexCount;
    edges.reserve(edgeCount);
    next.reserve(edgeCount);
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const Poly& poly = m_Polygons[p];
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            const uint16_t u = poly.vertexIds[k];
            const uint16_t w = poly.vertexIds[(k + 1) % poly.vertexCount];
            if (u < w)
            {
                Edge edge;
                edge.vertices[0] = u;
                edge.vertices[1] = w;
                edge.polygons[0] = static_cast<uint16_t>(p);
                edge.polygons[1] = kNoIndex;
                edge.edges[0] = static_cast<uint16_t>(k);
                edge.edges[1] = kNoIndex;
                next.push_back(first[u]);
                first[u] = static_cast<int>(edges.size());
                edges.push_back(edge);
            }
        }
    }
    // Chains run newest first: the last match is the earliest edge.
    for (size_t p = 0; p < m_Polygons.size(); ++p)
    {
        const Poly& poly = m_Polygons[p];
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            const uint16_t u = poly.vertexIds[k];
            const uint16_t w = poly.vertexIds[(k + 1) % poly.vertexCount];
            if (w >= u)
                continue;
            int match = -1;
            for (int e = first[w]; e != -1; e = next[e])
            {
                // A record already paired is passed over, so an edge links two polygons at most.
                if (edges[e].vertices[1] == u && edges[e].polygons[1] == kNoIndex)
                    match = e;
            }
            if (match != -1)
            {
                edges[match].polygons[1] = static_cast<uint16_t>(p);
                edges[match].edges[1] = static_cast<uint16_t>(k);
            }
        }
    }
}

// Unmatched edges are not written and keep the 0 set when the polygon was created. The added 1
// keeps polygon 0 distinct from no neighbour.
void DynamicMesh::ConnectPolygons()
{
    dynamic_array<Edge> edges(kMemTempAlloc);
    BuildEdgeConnections(edges);
    for (const Edge& edge : edges)
    {
        if (edge.polygons[1] == kNoIndex)
            continue;
        m_Polygons[edge.polygons[0]].neighbours[edge.edges[0]] = static_cast<uint16_t>(edge.polygons[1] + 1);
        m_Polygons[edge.polygons[1]].neighbours[edge.edges[1]] = static_cast<uint16_t>(edge.polygons[0] + 1);
    }
}

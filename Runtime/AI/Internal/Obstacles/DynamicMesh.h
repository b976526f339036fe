// The editable polygon mesh in which a tile is cut by obstacle hulls: convex
// polygons of at most 6 vertices over one welded vertex list, one integer of
// caller data per polygon (the source polygon it came from). Polygons are
// clockwise seen from above (x right, z up); work is in the x-z plane except
// where heights are carried along. A hull is a list of planes; a point is
// inside a plane when normal.p + distance <= 0 (the opposite of Plane's own
// side test) and inside a hull when inside all of its planes. Every array
// lives in the thread's temporary memory; one mesh belongs to one thread.
#pragma once

#include <cstdint>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// Welds points closer than a tolerance into one vertex, hashed into N
// buckets by cells of 10 x the tolerance.
template <int N> class VertexWelder
{
    static_assert((N & (N - 1)) == 0, "the bucket count is a power of two");

public:
    VertexWelder(dynamic_array<Vector3f>& vertices, float tolerance);
    // The index of a vertex within the tolerance, else of v appended.
    int AddUnique(const Vector3f& v);
    // Appends v without searching.
    int Add(const Vector3f& v);
    // Forgets every vertex (the array is emptied too).
    void Clear();
    // Room for this many vertices without growing the chains.
    void Reserve(size_t count) { m_Next.reserve(count); }

private:
    float CellSize() const { return 10.0f * m_Tolerance; }
    void Link(int index, const Vector3f& v);

    float m_Tolerance;
    dynamic_array<Vector3f>* m_Vertices;
    dynamic_array<int> m_Next;
    int m_Buckets[N];
};

// A cell coordinate: (value / cell) truncated toward zero, clamped to the
// integer range first (NaN gives 0).
int WelderCell(float value, float cell);
uint32_t WelderBucketHash(int kx, int ky, int kz);

class DynamicMesh
{
public:
    enum
    {
        kMaxVertices = 6,
        kWelderBuckets = 2048,
        // Labels of clipped edges: below this a source edge, from it on a
        // hull plane (this + the plane's number).
        kPlaneLabel = 0x80,
        kNoIndex = 0xffff,
    };

    struct Poly
    {
        // Per edge k (vertex k to vertex k + 1): 0 none, else polygon + 1.
        uint16_t neighbours[kMaxVertices];
        uint16_t vertexIds[kMaxVertices];
        uint8_t vertexCount;
        // 0 as added, 1 made by clipping or merging.
        uint8_t status;
    };

    // A shared edge while linking: its vertices (smaller first), its two
    // polygons and its number in each (0xffff until matched).
    struct Edge
    {
        uint16_t vertices[2];
        uint16_t polygons[2];
        uint16_t edges[2];
    };

    // A hull and the data values of the polygons it may cut.
    struct DetailHull
    {
        DetailHull();
        dynamic_array<Plane> planes;
        dynamic_array<int> polys;
    };

    typedef dynamic_array<Vector3f> Polygon;
    typedef dynamic_array<Plane> Hull;

    explicit DynamicMesh(float tolerance);

    // Room for this many vertices and polygons (and the clipping's work
    // arrays), so that a cut grows no array while it stays within them.
    void Reserve(int vertexCount, int polyCount);
    int AddVertex(const Vector3f& v);
    void AddPolygon(const uint16_t* ids, const int& data, unsigned long count);
    void AddPolygon(const Polygon& vertices, const int& data);
    void AddPolygon(const Polygon& vertices, const int& data, unsigned status);
    Poly CreatePolygon(const Polygon& vertices, unsigned status);
    void RemovePolygonUnordered(int index);
    void CollapseEdge(int from, int to);
    void CollapsePolygonUnordered(int index);
    void FromPoly(Polygon& vertices, const Poly& poly) const;

    // Clips `poly` to the hull; labels[k] names what the edge ending at
    // vertex k lies on. An empty result: the polygon is outside.
    void Intersection(Polygon& poly, const Hull& planes, Polygon& scratch, dynamic_array<int>& labels) const;
    // The part of `source` outside the hull as triangles; `inside` is its
    // intersection (not empty) with its labels.
    void Subtract(dynamic_array<Polygon>& pieces, const Polygon& source, const Polygon& inside, Polygon& triangle,
                  const dynamic_array<int>& labels, const Hull& planes) const;

    static bool MergePolygons(Polygon& out, const Polygon& a, const Polygon& b);
    static void MergePolygons(dynamic_array<Polygon>& pieces);
    void MergePolygons();

    // True when any polygon was cut.
    bool ClipPolys(const dynamic_array<Hull>& hulls);
    bool ClipPolys(const dynamic_array<DetailHull>& hulls);

    void FindNeighbors();
    void RemoveDegeneratePolygons();
    void RemoveDegenerateEdges();
    void RemoveUnusedVertices();
    void ConnectPolygons();
    void BuildEdgeConnections(dynamic_array<Edge>& edges) const;

    int PolyCount() const { return static_cast<int>(m_Polygons.size()); }
    int VertCount() const { return static_cast<int>(m_Vertices.size()); }
    const Poly& GetPoly(int i) const { return m_Polygons[i]; }
    Poly& GetPoly(int i) { return m_Polygons[i]; }
    int GetData(int i) const { return m_Data[i]; }
    const Vector3f& GetVertex(int i) const { return m_Vertices[i]; }
    Vector3f& GetVertex(int i) { return m_Vertices[i]; }
    float GetTolerance() const { return m_Tolerance; }

private:
    // Cuts one polygon by one hull; false when the hull misses it.
    bool ClipPoly(int index, const Hull& planes, int& cutCount);
    void RemoveFront(int count);

    dynamic_array<Poly> m_Polygons;
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int> m_Data;
    VertexWelder<kWelderBuckets> m_Welder;
    float m_Tolerance;
    // Work arrays of the clipping, kept between polygons.
    mutable dynamic_array<float> m_Distances;
    mutable dynamic_array<int> m_NewLabels;
    Polygon m_Inside;
    Polygon m_Source;
    Polygon m_Scratch;
    dynamic_array<int> m_Labels;
    dynamic_array<Polygon> m_Pieces;
};

// The x-z cross product u.x * w.z - u.z * w.x.
inline float CrossXZ(const Vector3f& u, const Vector3f& w)
{
    return u.x * w.z - u.z * w.x;
}

// The signed distance of a point to a carving plane (inside when <= 0).
inline float PlaneDistance(const Plane& plane, const Vector3f& p)
{
    return Dot(plane.normal, p) + plane.distance;
}

// Vertex-cache ordering of triangles for a 16-entry first-in-first-out
// post-transform cache (and its worst order, for tests of drawing code), and
// the renumbering of a mesh's vertices in first-use order.
#pragma once

#include <cstdint>

class Mesh;
struct BlendShapeVertex;

template <typename T, int CacheSize> class VertexCacheOptimizer
{
public:
    VertexCacheOptimizer();
    // Writes the triangles of source (three indices each, all below
    // vertexCount) to dest in cache order: each time the first triangle with
    // the most vertices in the cache. An index not below vertexCount leaves
    // the order as it was.
    void OptimizeTriangles(T* dest, uint32_t vertexCount, const T* source, uint32_t triangleCount);
    uint32_t GetMisses() const { return m_Misses; }
    uint32_t GetHits() const { return m_Hits; }

protected:
    // Entry 0 is the oldest; inCache is one flag per vertex.
    void Insert(T vertex, uint8_t* inCache);
    T m_Cache[CacheSize];
    uint32_t m_Misses;
    uint32_t m_Hits;
};

template <typename T, int CacheSize> class VertexCacheDeOptimizer : public VertexCacheOptimizer<T, CacheSize>
{
public:
    // The opposite choice: a triangle with no cached vertex at once, else the
    // last triangle with the fewest.
    void DeOptimizeTriangles(T* dest, uint32_t vertexCount, const T* source, uint32_t triangleCount);
};

bool CompareBlendShapeVertexIndex(const BlendShapeVertex& a, const BlendShapeVertex& b);

void OptimizeIndexBuffers(Mesh& mesh);
void DeOptimizeIndexBuffers(Mesh& mesh);
void OptimizeReorderVertexBuffer(Mesh& mesh);

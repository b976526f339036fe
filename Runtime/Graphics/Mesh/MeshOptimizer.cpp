/*
 * Reorders a mesh's triangles for a simulated first-in, first-out vertex cache, and renumbers its
 * vertices by first use. The optimizer greedily emits the remaining triangle with the most corners
 * in the cache, the de-optimizer the one with the fewest, and both update the cache through Insert
 * after each choice. OptimizeIndexBuffers and DeOptimizeIndexBuffers run them on one submesh at a
 * time, with a new cache for each. OptimizeReorderVertexBuffer keeps the triangle order, but moves
 * vertices, skin weights and blend-shape entries to the new numbering together, so it has an
 * effect on cache reuse only through the triangle order it is given.
 */
#include "Runtime/Graphics/Mesh/MeshOptimizer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Mesh/Mesh.h"

template <typename T, int CacheSize> VertexCacheOptimizer<T, CacheSize>::VertexCacheOptimizer() : m_Misses(0), m_Hits(0)
{
    // T(-1) marks an empty slot. It cannot clash with a real vertex, because both reorder methods
    // first check that each index is below vertexCount.
    for (int i = 0; i < CacheSize; ++i)
        m_Cache[i] = T(-1);
}

// Slot 0 holds the oldest vertex and the last slot the newest. Call this only for a vertex whose
// inCache flag is 0: a vertex held in two slots would lose its flag when the first copy is
// evicted, while the second is still cached.
template <typename T, int CacheSize> void VertexCacheOptimizer<T, CacheSize>::Insert(T vertex, uint8_t* inCache)
{
    // The flag must be cleared before the shift overwrites slot 0. While the cache is filling,
    // slot 0 is still empty and there is nothing to clear.
    if (m_Cache[0] != T(-1))
        inCache[m_Cache[0]] = 0;
    std::memmove(m_Cache, m_Cache + 1, sizeof(T) * (CacheSize - 1));
    m_Cache[CacheSize - 1] = vertex;
    inCache[vertex] = 1;
    m_Misses++;
}

namespace
{
// Guards the per-vertex arrays, which are indexed directly by these values. An empty list passes.
template <typename T> bool IndicesBelow(const T* source, uint32_t count, uint32_t vertexCount)
{
    for (uint32_t i = 0; i < count; ++i)
        if (uint32_t(source[i]) >= vertexCount)
            return false;
    return true;
}
} // namespace

// The plain form scans every remaining triangle per choice. Only triangles
// with a vertex in the cache score above 1, so the candidates are those of
// the (at most CacheSize) cached vertices; when none scores above 1 every
// remaining triangle scores 1 and the first remaining one is taken. The
// order is the same.
template <typename T, int CacheSize>
void VertexCacheOptimizer<T, CacheSize>::OptimizeTriangles(T* dest, uint32_t vertexCount, const T* source, uint32_t triangleCount)
{
    const uint32_t indexCount = triangleCount * 3;
    if (!IndicesBelow(source, indexCount, vertexCount))
    {
        // One bad index leaves the whole list in its original order, and the cache and counters
        // untouched.
        std::copy(source, source + indexCount, dest);
        return;
    }
    // Counts are stored one place up so that the running sum turns them into start positions.
    // Triangles (0,1,2) and (2,1,3) give offsets 0,1,3,5,6, so vertex 1 owns adjacency[1..3),
    // holding triangles 0 and 1.
    dynamic_array<uint32_t> offsets(size_t(vertexCount) + 1, 0u, kMemTempAlloc);
    for (uint32_t i = 0; i < indexCount; ++i)
        offsets[uint32_t(source[i]) + 1]++;
    for (uint32_t v = 0; v < vertexCount; ++v)
        offsets[v + 1] += offsets[v];
    // Each vertex's live triangles are adjacency[offsets[v] .. ends[v]); an
    // emitted triangle leaves the lists of its vertices.
    dynamic_array<uint32_t> ends(offsets.begin(), offsets.end() - 1, kMemTempAlloc);
    dynamic_array<uint32_t> adjacency(indexCount, kMemTempAlloc);
    // Here ends serves as the write cursor of each vertex. It starts at offsets[v] and finishes at
    // offsets[v + 1], the end of a full list.
    for (uint32_t i = 0; i < indexCount; ++i)
        adjacency[ends[uint32_t(source[i])]++] = i / 3;
    dynamic_array<uint8_t> emitted(triangleCount, uint8_t(0), kMemTempAlloc);
    // Mirrors m_Cache as one flag per vertex, so scoring needs no search of the slots. It starts
    // at zero, which matches m_Cache only when the optimizer object is new.
    dynamic_array<uint8_t> inCache(vertexCount, uint8_t(0), kMemTempAlloc);

    uint32_t firstRemaining = 0;
    for (uint32_t out = 0; out < triangleCount; ++out)
    {
        uint32_t best = 0xFFFFFFFFu;
        uint32_t bestScore = 1;
        for (int c = 0; c < CacheSize && bestScore < 4; ++c)
        {
            const T v = m_Cache[c];
            if (v == T(-1))
                continue;
            for (uint32_t k = offsets[v]; k < ends[v]; ++k)
            {
                const uint32_t t = adjacency[k];
                const T* tri = source + size_t(t) * 3;
                const uint32_t score = 1u + inCache[tri[0]] + inCache[tri[1]] + inCache[tri[2]];
                // Ties go to the lowest triangle index. The comparison is needed because
                // swap-removal leaves the lists out of ascending order.
                if (score > bestScore || (score == bestScore && t < best))
                {
                    bestScore = score;
                    best = t;
                }
            }
        }
        if (best == 0xFFFFFFFFu)
        {
            // The cursor only moves forward, so these scans cost one pass over the triangles in
            // total. It stops in range because at least one triangle is still unemitted while out
            // is below triangleCount.
            while (emitted[firstRemaining])
                ++firstRemaining;
            best = firstRemaining;
        }
        else if (bestScore == 4)
        {
            // The plain scan takes the first triangle scoring 4: the lowest
            // index among them, which the loop above may have cut short of.
            for (int c = 0; c < CacheSize; ++c)
            {
                const T v = m_Cache[c];
                if (v == T(-1))
                    continue;
                for (uint32_t k = offsets[v]; k < ends[v]; ++k)
                {
                    const uint32_t t = adjacency[k];
                    const T* tri = source + size_t(t) * 3;
                    if (t < best && inCache[tri[0]] && inCache[tri[1]] && inCache[tri[2]])
                        best = t;
                }
            }
        }
        emitted[best] = 1;
        const T* tri = source + size_t(best) * 3;
        for (int k = 0; k < 3; ++k)
        {
            // Swap-remove from the vertex's live list (a vertex named twice
            // by the triangle lists it twice).
            const uint32_t v = uint32_t(tri[k]);
            for (uint32_t j = offsets[v]; j < ends[v]; ++j)
                if (adjacency[j] == best)
                {
                    adjacency[j] = adjacency[--ends[v]];
                    break;
                }
        }
        dest[out * 3] = tri[0];
        dest[out * 3 + 1] = tri[1];
        dest[out * 3 + 2] = tri[2];
        for (int k = 0; k < 3; ++k)
        {
            // Tested corner by corner, since inserting one corner can evict a later corner of the
            // same triangle, which then counts as a miss.
            if (inCache[tri[k]])
                m_Hits++;
            else
                Insert(tri[k], inCache.data());
        }
    }
}

// Rescans the remaining triangles for each one emitted, so the time can grow with the square of
// triangleCount. As in the optimizer, dest must not overlap source, which is still read after dest
// has been written to.
template <typename T, int CacheSize>
void VertexCacheDeOptimizer<T, CacheSize>::DeOptimizeTriangles(T* dest, uint32_t vertexCount, const T* source, uint32_t triangleCount)
{
    const uint32_t indexCount = triangleCount * 3;
    if (!IndicesBelow(source, indexCount, vertexCount))
    {
        std::copy(source, source + indexCount, dest);
        return;
    }
    dynamic_array<uint8_t> emitted(triangleCount, uint8_t(0), kMemTempAlloc);
    dynamic_array<uint8_t> inCache(vertexCount, uint8_t(0), kMemTempAlloc);
    for (uint32_t out = 0; out < triangleCount; ++out)
    {
        uint32_t best = 0;
        // One above the highest possible score of 4, so the first remaining triangle is always
        // accepted.
        uint32_t bestScore = 5;
        for (uint32_t t = 0; t < triangleCount; ++t)
        {
            if (emitted[t])
                continue;
            const T* tri = source + size_t(t) * 3;
            const uint32_t score = 1u + inCache[tri[0]] + inCache[tri[1]] + inCache[tri[2]];
            // No corner is cached, and no score can be lower, so the first such triangle ends the
            // scan.
            if (score == 1)
            {
                best = t;
                break;
            }
            // Equal scores replace the earlier choice, so the last one wins: scores 3, 2, 2 pick
            // the third triangle.
            if (score <= bestScore)
            {
                bestScore = score;
                best = t;
            }
        }
        emitted[best] = 1;
        const T* tri = source + size_t(best) * 3;
        dest[out * 3] = tri[0];
        dest[out * 3 + 1] = tri[1];
        dest[out * 3 + 2] = tri[2];
        for (int k = 0; k < 3; ++k)
        {
            if (inCache[tri[k]])
                this->m_Hits++;
            else
                this->Insert(tri[k], inCache.data());
        }
    }
}

// The member templates are defined in this source file, so other sources can link only against the
// combinations instantiated here.
template class VertexCacheOptimizer<unsigned int, 16>;
template class VertexCacheDeOptimizer<unsigned int, 16>;

// Compares the index alone, so std::sort may leave entries with equal indices in any order.
bool CompareBlendShapeVertexIndex(const BlendShapeVertex& a, const BlendShapeVertex& b)
{
    return a.index < b.index;
}

namespace
{
// Calls reorder(dest, vertexCount, source, triangleCount) for each submesh that has triangles. The
// two buffers are kept apart because the callbacks read the source while filling dest, and both
// are reused between submeshes.
template <class Reorder> void ReorderIndexBuffers(Mesh& mesh, Reorder reorder)
{
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    dynamic_array<uint32_t> reordered(kMemTempAlloc);
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        mesh.GetTriangles(triangles, i);
        reordered.resize_uninitialized(triangles.size());
        if (!triangles.empty())
            reorder(reordered.data(), mesh.GetVertexCount(), triangles.data(), uint32_t(triangles.size() / 3));
        mesh.SetIndices(reordered.data(), uint32_t(reordered.size()), i, kPrimitiveTriangles);
    }
}
} // namespace

void OptimizeIndexBuffers(Mesh& mesh)
{
    ReorderIndexBuffers(mesh,
                        [](unsigned int* dest, uint32_t vertexCount, const unsigned int* source, uint32_t count)
                        {
                            VertexCacheOptimizer<unsigned int, 16> optimizer;
                            optimizer.OptimizeTriangles(dest, vertexCount, source, count);
                        });
}

void DeOptimizeIndexBuffers(Mesh& mesh)
{
    ReorderIndexBuffers(mesh,
                        [](unsigned int* dest, uint32_t vertexCount, const unsigned int* source, uint32_t count)
                        {
                            VertexCacheDeOptimizer<unsigned int, 16> optimizer;
                            optimizer.DeOptimizeTriangles(dest, vertexCount, source, count);
                        });
}

void OptimizeReorderVertexBuffer(Mesh& mesh)
{
    // Must come before the writable references are taken, since everything below edits the mesh
    // data in place.
    mesh.UnshareMeshData();
    SharedMeshData& shared = mesh.GetWritableSharedMeshData();
    dynamic_array<BoneInfluence, 16> skin(kMemTempAlloc);
    // Moves the old weights out, so the list can be rebuilt in the new order while the old one is
    // still being read.
    skin.swap(shared.m_Skinning.m_Skin);

    const uint32_t oldCount = mesh.GetVertexCount();
    // 0xFFFFFFFF means not yet numbered. After the submesh loop it marks vertices that no triangle
    // uses, and the blend-shape step relies on that.
    dynamic_array<uint32_t> oldToNew(oldCount, 0xFFFFFFFFu, kMemTempAlloc);
    dynamic_array<uint32_t> newToOld(oldCount, 0xFFFFFFFFu, kMemTempAlloc);
    uint32_t used = 0;
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
    {
        mesh.GetTriangles(triangles, i);
        bool valid = true;
        for (uint32_t& index : triangles)
        {
            // Damaged indices stay as they are (and are refused below).
            if (index >= oldCount)
            {
                valid = false;
                continue;
            }
            // New numbers are given in order of first use across all submeshes. With four vertices
            // and the indices 3,1,2, vertex 3 becomes 0, 1 stays 1 and 2 stays 2, newToOld starts
            // 3,1,2, and vertex 0 is dropped.
            if (oldToNew[index] == 0xFFFFFFFFu)
            {
                oldToNew[index] = used;
                newToOld[used++] = index;
            }
            index = oldToNew[index];
        }
        if (valid)
            mesh.SetIndices(triangles.data(), uint32_t(triangles.size()), i, kPrimitiveTriangles);
    }
    RemapVertexDataChannels(newToOld.data(), used, mesh.GetWritableVertexData());

    if (!skin.empty())
    {
        dynamic_array<BoneInfluence, 16>& out = shared.m_Skinning.m_Skin;
        out.resize_uninitialized(used);
        // The skin list may be shorter than the vertex list; vertices beyond its end get a
        // value-initialized influence.
        for (uint32_t n = 0; n < used; ++n)
            out[n] = newToOld[n] < skin.size() ? skin[newToOld[n]] : BoneInfluence{};
        shared.m_Skinning.ClearReducedInfluences();
    }

    // A mesh without blend-shape entries is left without blend shapes.
    if (!mesh.GetBlendShapeData().vertices.empty())
    {
        BlendShapeData& shapes = mesh.GetWritableBlendShapeData();
        for (BlendShapeVertex& v : shapes.vertices)
            v.index = v.index < oldCount ? oldToNew[v.index] : 0xFFFFFFFFu;
        for (size_t s = 0; s < shapes.shapes.size(); ++s)
        {
            BlendShape& frame = shapes.shapes[s];
            // The sum is taken in 64 bits so that a large firstVertex cannot wrap round and pass
            // the range check.
            if (frame.vertexCount == 0 || uint64_t(frame.firstVertex) + frame.vertexCount > shapes.vertices.size())
                continue;
            BlendShapeVertex* first = shapes.vertices.data() + frame.firstVertex;
            // Renumbering breaks the index order within a frame, so it is sorted again. Dropped
            // entries carry the largest 32-bit value and gather at the end, where they can be
            // counted and erased as one block.
            std::sort(first, first + frame.vertexCount, CompareBlendShapeVertexIndex);
            uint32_t dropped = 0;
            while (dropped < frame.vertexCount && first[frame.vertexCount - 1 - dropped].index == 0xFFFFFFFFu)
                ++dropped;
            if (dropped == 0)
                continue;
            const size_t end = size_t(frame.firstVertex) + frame.vertexCount;
            shapes.vertices.erase(shapes.vertices.begin() + (end - dropped), shapes.vertices.begin() + end);
            frame.vertexCount -= dropped;
            // Frames index into one shared array, so those starting later must move down by the
            // erased amount. If a frame at 0 with 5 entries drops 2, the next one moves from 5 to
            // 3. This must happen before the loop reaches them.
            for (BlendShape& other : shapes.shapes)
                if (other.firstVertex > frame.firstVertex)
                    other.firstVertex -= dropped;
        }
    }
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), true);
}

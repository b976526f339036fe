/*
 * Computes smooth vertex normals and total surface area from triangle lists, with no state shared
 * between the two. Both check a triangle's indices before reading positions, but the normals pass
 * skips a bad triangle while the area sum ends there.
 */
#include "Runtime/Graphics/Mesh/MeshUtility.h"

#include <cmath>
#include <cstring>

void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* indices, int vertexCount, int triangleCount, uint8_t* normals,
                      size_t normalStride)
{
    if (vertexCount <= 0 || normals == nullptr)
        return;
    dynamic_array<Vector3f> sums(size_t(vertexCount), Vector3f::zero, kMemTempAlloc);
    for (int t = 0; t < triangleCount && indices != nullptr; ++t)
    {
        const uint32_t a = indices[t * 3], b = indices[t * 3 + 1], c = indices[t * 3 + 2];
        if (a >= uint32_t(vertexCount) || b >= uint32_t(vertexCount) || c >= uint32_t(vertexCount))
            continue;
        const Vector3f pa = positions[a];
        // Left unnormalised on purpose of weighting: its length is twice the triangle's area, so
        // larger faces pull the shared normal more.
        const Vector3f face = Cross(positions[b] - pa, positions[c] - pa);
        sums[a] += face;
        sums[b] += face;
        sums[c] += face;
    }
    for (int v = 0; v < vertexCount; ++v)
    {
        Vector3f n = sums[v];
        const float squared = SqrMagnitude(n);
        // A vertex with no usable face keeps a zero normal instead of dividing by zero.
        if (squared != 0.0f)
            n *= 1.0f / std::sqrt(squared);
        std::memcpy(normals + size_t(v) * normalStride, &n, sizeof(n));
    }
}

float CalculateSurfaceArea(const Matrix4x4f& matrix, const dynamic_array<uint32_t>& indices, dynamic_array<Vector3f>& vertices)
{
    // The caller's array is overwritten with the transformed points, so a second call would
    // transform them again.
    if (!vertices.empty())
        TransformPoints3x4(matrix, vertices.data(), vertices.data(), vertices.size());
    if (indices.size() < 3)
        return 0.0f;
    float area = 0.0f;
    const size_t triangles = indices.size() / 3;
    for (size_t t = 0; t < triangles; ++t)
    {
        const uint32_t a = indices[t * 3], b = indices[t * 3 + 1], c = indices[t * 3 + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size())
            break;
        // Edges (2,0,0) and (0,3,0) give a cross product of length 6, hence an area of 3.
        area += 0.5f * Magnitude(Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]));
    }
    return area;
}

/*
 * Builds one tangent frame per vertex in two passes. The first adds each usable triangle's unit
 * tangent and binormal to its three corners; the second normalizes those sums and joins them with
 * the given normal. Because unit directions are added, a large triangle weighs no more than a
 * small one at a shared vertex.
 */
#include "Runtime/Geometry/TangentSpace.h"

#include <cmath>

#include "Runtime/Utilities/dynamic_array.h"

void CreateTangentSpaceTangents(const Vector3f* positions, const Vector2f* uvs, const Vector3f* normals, Matrix3x3f* outFrames,
                                size_t vertexCount, const uint32_t* indices, size_t triangleCount)
{
    dynamic_array<Vector3f> tangents(vertexCount, Vector3f::zero, kMemTempAlloc);
    dynamic_array<Vector3f> binormals(vertexCount, Vector3f::zero, kMemTempAlloc);

    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = indices[t * 3 + 0];
        const uint32_t i1 = indices[t * 3 + 1];
        const uint32_t i2 = indices[t * 3 + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;

        const float du1 = uvs[i1].x - uvs[i0].x;
        const float dv1 = uvs[i1].y - uvs[i0].y;
        const float du2 = uvs[i2].x - uvs[i0].x;
        const float dv2 = uvs[i2].y - uvs[i0].y;
        // Twice the signed texture-space area, and the divisor in positionAt. A mirrored mapping
        // makes it negative, which turns the tangent around as wanted, so only its size is tested.
        const float det = du1 * dv2 - dv1 * du2;
        if (std::fabs(det) < 0.000001f)
            continue; // collinear texture coordinates carry no direction

        // Barycentric weights (s, t) of a texture-space point, and the
        // position there: P = p0 + s·(p1 - p0) + t·(p2 - p0).
        const Vector3f e1 = positions[i1] - positions[i0];
        const Vector3f e2 = positions[i2] - positions[i0];
        auto positionAt = [&](float u, float v)
        {
            float du = u - uvs[i0].x;
            float dv = v - uvs[i0].y;
            float s = (du * dv2 - dv * du2) / det;
            float w = (du1 * dv - dv1 * du) / det;
            return positions[i0] + e1 * s + e2 * w;
        };
        const Vector3f origin = positionAt(0.0f, 0.0f);
        // Coincident positions give no direction: they add nothing rather than NaN.
        const Vector3f tangent = NormalizeSafe(positionAt(1.0f, 0.0f) - origin);
        const Vector3f binormal = NormalizeSafe(positionAt(0.0f, 1.0f) - origin);

        for (uint32_t index : {i0, i1, i2})
        {
            tangents[index] += tangent;
            binormals[index] += binormal;
        }
    }

    for (size_t i = 0; i < vertexCount; ++i)
    {
        Vector3f binormal = NormalizeRobust(binormals[i]);
        Vector3f tangent = tangents[i];
        // The sum is this short (length under 0.01) when no triangle contributed or when opposite
        // tangents cancelled. With binormal (0, 1, 0) and normal (0, 0, 1) the cross product gives
        // (1, 0, 0).
        if (SqrMagnitude(tangent) < 0.0001f)
            tangent = Cross(binormal, normals[i]);
        tangent = NormalizeRobust(tangent);
        // The axes are not made perpendicular to each other: skewed texture coordinates give a
        // skewed frame.
        outFrames[i].SetBasis(tangent, binormal, normals[i]);
    }
}

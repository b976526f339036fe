/*
 * Estimates how much surface area one unit of UV area covers on a mesh. Positions and UVs are
 * fetched and scaled, triangles with bad indices are dropped, and the spread of the triangle areas
 * sets a lower area limit. The ratios of the triangles that pass the filters then give a mean
 * raised by its upward deviation. If nothing usable remains, the result is the matrix's default
 * metric, or 1 without a matrix. EvalTriUVUsingEdgeLen is a separate measure based on edge
 * lengths, which the main function does not call.
 */
#include "Runtime/Streaming/ApproximateUVDistribution.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
// Keeps the divisions by edge length below away from zero.
const float kMinEdge = 0.001f;
// Five degrees in radians; a triangle with a sharper corner is left out as a needle.
const float kMinAngle = 0.08726647f;

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(c - a, b - a));
}

// Law of cosines: sides 3 and 4 opposite 5 give a cosine of 0, a right angle. Both adjacent
// lengths must be above zero, which the caller checks first.
float CornerAngle(float adjacent0, float adjacent1, float opposite)
{
    float cosine = (adjacent0 * adjacent0 + adjacent1 * adjacent1 - opposite * opposite) / (2.0f * adjacent0 * adjacent1);
    // Rounding can push the cosine of a flat triangle just past 1, where acos would return NaN.
    cosine = std::min(1.0f, std::max(-1.0f, cosine));
    return std::acos(cosine);
}
} // namespace

// Gives 1 when a is smaller than b, so the sort below puts the smallest area first. Equal values
// give 0, as the strict ordering of std::sort requires.
int SortFloatArrayFunction(const float& a, const float& b)
{
    return b > a ? 1 : 0;
}

float GetDefaultMetric(const Matrix4x4f& matrix)
{
    // Axis scales of 2, 2 and 2 give a product of 8 and a result of 64.
    const float product = Magnitude(matrix.GetAxisX()) * Magnitude(matrix.GetAxisY()) * Magnitude(matrix.GetAxisZ());
    return product * product;
}

float EvalTriUVUsingEdgeLen(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector2f& uv0, const Vector2f& uv1,
                            const Vector2f& uv2, float, float)
{
    auto edge = [](const Vector3f& a, const Vector3f& b, const Vector2f& ua, const Vector2f& ub)
    {
        const float world = Magnitude(a - b);
        const float uv = Magnitude(ua - ub);
        if (world < kMinEdge || uv < kMinEdge)
            return 0.0f;
        // A world length of 2 over a UV length of 0.5 gives 4, squared 16. If all edges are too
        // short the function returns 0.
        const float r = world / uv;
        return r * r;
    };
    return std::max(edge(p0, p1, uv0, uv1), std::max(edge(p0, p2, uv0, uv2), edge(p1, p2, uv1, uv2)));
}

float ApproximateUVDistribution(const Matrix4x4f* matrix, const Mesh& mesh, const Vector2f& uvScale, float minUVArea, int uvChannel)
{
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh.GetTriangles(triangles);
    const uint32_t vertexCount = mesh.GetVertexCount();
    dynamic_array<Vector3f> positions(vertexCount, kMemTempAlloc);
    dynamic_array<Vector2f> uvs(vertexCount, kMemTempAlloc);
    if (vertexCount > 0)
    {
        mesh.ExtractVertexArray(positions.data());
        if (matrix != nullptr)
            TransformPoints3x4(*matrix, positions.data(), positions.data(), vertexCount);
        mesh.ExtractUvArray(std::min(std::max(uvChannel, 0), 3), reinterpret_cast<float*>(uvs.data()), 2);
        if (uvScale.x != 1.0f || uvScale.y != 1.0f)
            for (Vector2f& uv : uvs)
                uv = Vector2f(uv.x * uvScale.x, uv.y * uvScale.y);
    }
    // Triangles naming a vertex the mesh lacks are dropped.
    dynamic_array<uint32_t> valid(kMemTempAlloc);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        if (triangles[t] < vertexCount && triangles[t + 1] < vertexCount && triangles[t + 2] < vertexCount)
            valid.insert(valid.end(), triangles.begin() + t, triangles.begin() + t + 3);
    const size_t n = valid.size() / 3;

    float result = 0.0f;
    // Leaves out a tenth, rounded down: 25 triangles keep 23, and fewer than 10 keep all.
    const size_t m = n - n / 10;
    if (m > 0)
    {
        dynamic_array<float> areas(n, kMemTempAlloc);
        for (size_t t = 0; t < n; ++t)
            areas[t] = TriangleArea(positions[valid[t * 3]], positions[valid[t * 3 + 1]], positions[valid[t * 3 + 2]]);
        // In ascending order the first m areas exclude the largest ones, so a few huge triangles
        // do not lift the mean.
        std::sort(areas.begin(), areas.end(), [](const float& a, const float& b) { return SortFloatArrayFunction(a, b) != 0; });
        float sum = 0.0f;
        for (size_t i = 0; i < m; ++i)
            sum += areas[i];
        const float meanA = sum / float(m);
        float deviation = 0.0f;
        size_t below = 0;
        for (size_t i = 0; i < m; ++i)
            if (areas[i] < meanA)
            {
                deviation += (areas[i] - meanA) * (areas[i] - meanA);
                ++below;
            }
        const float devA = below > 0 ? std::sqrt(deviation / float(below)) : 0.0f;
        // A mean of 2 with a deviation of 0.5 gives a limit of 1.5. Nearly equal areas would put
        // the limit too close to the mean, so they use the small fixed one.
        const float minArea = devA < 0.1f ? 0.001f : std::max(meanA - devA, 0.001f);

        dynamic_array<float> ratios(kMemTempAlloc);
        for (size_t t = 0; t < m; ++t)
        {
            const uint32_t c0 = valid[t * 3], c1 = valid[t * 3 + 1], c2 = valid[t * 3 + 2];
            const Vector3f &p0 = positions[c0], &p1 = positions[c1], &p2 = positions[c2];
            const float e01 = Magnitude(p1 - p0), e02 = Magnitude(p2 - p0), e12 = Magnitude(p1 - p2);
            // Has to come before the angle tests, which divide by these lengths.
            if (e01 < kMinEdge || e02 < kMinEdge || e12 < kMinEdge)
                continue;
            if (CornerAngle(e01, e02, e12) < kMinAngle || CornerAngle(e01, e12, e02) < kMinAngle || CornerAngle(e02, e12, e01) < kMinAngle)
                continue;
            const float area = TriangleArea(p0, p1, p2);
            if (area < minArea)
                continue;
            const Vector2f &u0 = uvs[c0], &u1 = uvs[c1], &u2 = uvs[c2];
            // The absolute value lets mirrored UVs count like unmirrored ones.
            const float uvArea = 0.5f * std::fabs((u2.x - u0.x) * (u1.y - u0.y) - (u1.x - u0.x) * (u2.y - u0.y));
            if (uvArea < minUVArea)
                continue;
            const float r = area / uvArea;
            if (r > 0.001f)
                ratios.push_back(r);
        }
        if (!ratios.empty())
        {
            float total = 0.0f;
            for (float r : ratios)
                total += r;
            const float meanR = total / float(ratios.size());
            float spread = 0.0f;
            size_t above = 0;
            for (float r : ratios)
                if (r > meanR)
                {
                    spread += (r - meanR) * (r - meanR);
                    ++above;
                }
            // Ratios 1, 1 and 4 have a mean of 2 and one value above it with a deviation of 2, so
            // the result is 4.
            result = meanR + (above > 0 ? std::sqrt(spread / float(above)) : 0.0f);
        }
    }
    // Also taken for a mesh without vertices or without a triangle that passed the filters.
    if (result <= 0.001f)
        result = matrix != nullptr ? GetDefaultMetric(*matrix) : 1.0f;
    return result;
}

float ApproximateUVDistribution(const Mesh& mesh, int uvChannel)
{
    return ApproximateUVDistribution(nullptr, mesh, Vector2f(1.0f, 1.0f), 1e-9f, uvChannel);
}

// Smooth normals, surface area and the UV distribution metric.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/Mesh/MeshUtility.h"
#include "Runtime/Graphics/Mesh/Tests/MeshEditingTestSupport.h"
#include "Runtime/Streaming/ApproximateUVDistribution.h"

namespace
{
// Returns one normal per position, computed by CalculateNormals from a raw index list. The output
// starts as (7, 7, 7), so a vertex the call leaves unwritten can't pass for one it set to zero.
std::vector<Vector3f> Normals(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices)
{
    std::vector<Vector3f> normals(positions.size(), Vector3f(7, 7, 7));
    // The strides are in bytes and the triangle count is the index count divided by three, so six
    // indices mean two triangles.
    CalculateNormals(StrideIterator<Vector3f>(positions.data(), sizeof(Vector3f)), indices.data(), int(positions.size()),
                     int(indices.size() / 3), reinterpret_cast<uint8_t*>(normals.data()), sizeof(Vector3f));
    return normals;
}

const std::vector<Vector3f> kQuad = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0)};

TEST(MeshUtilityTest, NormalsFollowTheWinding)
{
    // The fourth vertex belongs to no triangle, so its expected normal is zero rather than the (7,
    // 7, 7) filled in beforehand.
    const std::vector<Vector3f> triangle = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(3, 3, 3)};
    EXPECT_EQ((std::vector<Vector3f>{Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 0)}),
              Normals(triangle, {0, 1, 2}));
    // Swapping the last two indices reverses the cross product: (1, 0, 0) x (0, 1, 0) is +z, the
    // other order is -z.
    EXPECT_EQ((std::vector<Vector3f>{Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, 0)}),
              Normals(triangle, {0, 2, 1}));
    EXPECT_EQ(std::vector<Vector3f>(4, Vector3f(0, 0, 1)), Normals(kQuad, {0, 1, 2, 0, 2, 3}));
    // A triangle naming a vertex past the count is skipped.
    EXPECT_EQ((std::vector<Vector3f>{Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 0)}),
              Normals(triangle, {0, 1, 2, 0, 1, 9}));
}

TEST(MeshUtilityTest, SurfaceAreaTransformsTheVertices)
{
    const dynamic_array<uint32_t> quad = {0, 1, 2, 0, 2, 3};
    dynamic_array<Vector3f> vertices(kQuad.begin(), kQuad.end());
    EXPECT_FLOAT_EQ(1.0f, CalculateSurfaceArea(Matrix4x4f::identity, quad, vertices));
    Matrix4x4f twice = Matrix4x4f::identity;
    // Elements 0, 5 and 10 are the diagonal, so this is a uniform scale by 2 and the unit quad's
    // area grows by 2 * 2 = 4.
    twice.m_Data[0] = twice.m_Data[5] = twice.m_Data[10] = 2.0f;
    EXPECT_FLOAT_EQ(4.0f, CalculateSurfaceArea(twice, quad, vertices));
    // CalculateSurfaceArea writes the transformed positions back into the array: corner (1, 1, 0)
    // is now (2, 2, 0). A later call starts from these scaled vertices.
    EXPECT_EQ(Vector3f(2, 2, 0), vertices[2]);
    // Two indices make no whole triangle, so the area is 0.
    const dynamic_array<uint32_t> two = {0, 1};
    EXPECT_EQ(0.0f, CalculateSurfaceArea(Matrix4x4f::identity, two, vertices));
}

TEST_F(MeshEditingTest, UVDistributionMetric)
{
    Mesh& quad = Make("Quad");
    BuildMesh(quad, kQuad, {0, 1, 2, 0, 2, 3});
    const std::vector<Vector2f> uvs = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    quad.SetUv(0, uvs.data(), 4);
    EXPECT_FLOAT_EQ(1.0f, ApproximateUVDistribution(quad, 0));
    // Scaling the UVs by (2, 2) makes their area four times larger against the same surface area
    // of 1, hence 1 / 4.
    EXPECT_FLOAT_EQ(0.25f, ApproximateUVDistribution(nullptr, quad, Vector2f(2, 2), 1e-9f, 0));

    // No triangles: 1, or the matrix's default metric.
    Mesh& empty = Make("Empty");
    const Vector3f one(1, 2, 3);
    empty.SetVertices(&one, 1);
    EXPECT_EQ(1.0f, ApproximateUVDistribution(empty, 0));
    Matrix4x4f scaled = Matrix4x4f::identity;
    scaled.m_Data[0] = 2.0f;
    scaled.m_Data[5] = 3.0f;
    EXPECT_FLOAT_EQ(36.0f, GetDefaultMetric(scaled));
    EXPECT_FLOAT_EQ(36.0f, ApproximateUVDistribution(&scaled, empty, Vector2f(1, 1), 1e-9f, 0));

    // A needle triangle (a 4-degree corner) is never counted: only the quad's
    // triangles give ratios, so the metric stays 1.
    Mesh& needle = Make("Needle");
    // The needle is 10 long and 10 * tan(4 degrees), about 0.7, high. Its area of about 3.5 over a
    // UV area of 0.005 is a ratio near 700, so counting it would move the metric far from 1.
    const float t = std::tan(4.0f * 3.14159265f / 180.0f);
    std::vector<Vector3f> positions = kQuad;
    positions.insert(positions.end(), {Vector3f(5, 0, 0), Vector3f(15, 0, 0), Vector3f(15, 10 * t, 0)});
    // The needle comes first in the index list and its narrow corner, vertex 4, is named last.
    BuildMesh(needle, positions, {5, 6, 4, 0, 1, 2, 0, 2, 3});
    std::vector<Vector2f> needleUvs = uvs;
    needleUvs.insert(needleUvs.end(), {Vector2f(0, 0), Vector2f(0.1f, 0), Vector2f(0.1f, 0.1f)});
    needle.SetUv(0, needleUvs.data(), needleUvs.size());
    EXPECT_FLOAT_EQ(1.0f, ApproximateUVDistribution(needle, 0));

    // Ten triangles: the first nine of the index list are visited. The tenth
    // alone would have a ratio of 100.
    Mesh& ten = Make("Ten");
    std::vector<Vector3f> tenPositions;
    std::vector<Vector2f> tenUvs;
    std::vector<uint32_t> tenIndices;
    for (int i = 0; i < 10; ++i)
    {
        // The last triangle has legs of 10 over the same UV triangle: area 50 / 0.5 = 100, against
        // 0.5 / 0.5 = 1 for the others.
        const float s = i == 9 ? 10.0f : 1.0f;
        // Taken before the insert, so it names the first of the three vertices about to be added.
        const uint32_t base = uint32_t(tenPositions.size());
        tenPositions.insert(tenPositions.end(),
                            {Vector3f(float(i) * 20, 0, 0), Vector3f(float(i) * 20 + s, 0, 0), Vector3f(float(i) * 20, s, 0)});
        tenUvs.insert(tenUvs.end(), {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)});
        tenIndices.insert(tenIndices.end(), {base, base + 1, base + 2});
    }
    BuildMesh(ten, tenPositions, tenIndices);
    ten.SetUv(0, tenUvs.data(), tenUvs.size());
    EXPECT_FLOAT_EQ(1.0f, ApproximateUVDistribution(ten, 0));
}

TEST(MeshUtilityTest, EdgeLengthMeasure)
{
    const Vector3f p0(0, 0, 0), p1(2, 0, 0), p2(0, 1, 0);
    // Edge p0-p1 is 2 long over a UV length of 1, and (2 / 1) squared is 4. The other edges would
    // give 1 and 2.5, so the largest one decides.
    EXPECT_FLOAT_EQ(4.0f, EvalTriUVUsingEdgeLen(p0, p1, p2, Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), 0, 0));
    // All UV edges have zero length here; the result is 0 rather than a division by zero.
    EXPECT_EQ(0.0f, EvalTriUVUsingEdgeLen(p0, p1, p2, Vector2f(0, 0), Vector2f(0, 0), Vector2f(0, 0), 0, 0));
    // Answers 1 or 0 like a less-than test, not the negative, zero or positive of a three-way
    // comparison.
    EXPECT_EQ(1, SortFloatArrayFunction(1.0f, 2.0f));
    EXPECT_EQ(0, SortFloatArrayFunction(2.0f, 1.0f));
}
} // namespace

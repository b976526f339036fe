// Triangle and projected areas, the banded polygon clipper and tangent frames.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/ComputationalGeometry.h"
#include "Runtime/Geometry/TangentSpace.h"
#include "Testing/NearEquality.h"

TEST(ComputationalGeometry, TriangleAreas)
{
    EXPECT_FLOAT_EQ(-0.5f, SignedTriangleArea2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)));
    EXPECT_FLOAT_EQ(0.5f, SignedTriangleArea2D(Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 0)));
    const Vector3f corners[3] = {{0, 0, 7}, {1, 0, -3}, {0, 1, 2}};
    EXPECT_FLOAT_EQ(-0.5f, SignedTriangleArea2D(corners));
    EXPECT_FLOAT_EQ(0.5f, TriangleArea3D(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)));
    EXPECT_FLOAT_EQ(std::sqrt(3.0f) / 2.0f, TriangleArea3D(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)));
}

TEST(ComputationalGeometry, ProjectedBoxArea)
{
    Vector3f corners[8];
    AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)).GetVertices(corners);
    EXPECT_FLOAT_EQ(2.0f, CalculateProjectedBoxArea2D(corners));
    // Turned 45° about y: the silhouette is √2 wide, so the faces sum to twice that.
    Matrix4x4f turn;
    turn.SetTR(Vector3f::zero, AxisAngleToQuaternion(Vector3f::yAxis, 0.78539816f));
    for (Vector3f& c : corners)
        c = turn.MultiplyPoint3(c);
    EXPECT_NEAR(2.0f * std::sqrt(2.0f), CalculateProjectedBoxArea2D(corners), 1e-5f);
}

TEST(ComputationalGeometry, RadialAreasShrinkWithDistance)
{
    Vector3f corners[8], farther[8];
    AABB(Vector3f(0, 0, -10), Vector3f(0.5f, 0.5f, 0.5f)).GetVertices(corners);
    AABB(Vector3f(0, 0, -20), Vector3f(0.5f, 0.5f, 0.5f)).GetVertices(farther);
    const Vector3f original = corners[3];
    float area = CalculateBoxAreaRadialFrustum(corners, 60.0f, 0.3f, 1000.0f, 100.0f);
    EXPECT_EQ(original, corners[3]); // the input is left alone
    // Front face 1×1 at distance ~10 on a 100-unit screen with cot 30° = 1.732:
    // about (1 · 1.732 · 50 / 10)² per face, the faces summing to about twice that.
    EXPECT_NEAR(2.0f * 75.0f, area, 20.0f);
    // Twice as far, about a quarter of the area (the near-plane term keeps it a little above).
    float farArea = CalculateBoxAreaRadialFrustum(farther, 60.0f, 0.3f, 1000.0f, 100.0f);
    EXPECT_GT(farArea, area * 0.24f);
    EXPECT_LT(farArea, area * 0.3f);

    // The precomputed form with the same factors gives the same area.
    float n = 0.3f, f = 1000.0f;
    float a = (n + f) / (f - n), b = 2.0f * n * f / (f - n);
    float c = (float)(std::cos(0.5235988) / std::sin(0.5235988)) * 100.0f * 0.5f;
    EXPECT_NEAR(area, CalculateBoxAreaRadialFrustum2(corners, a, b, c), area * 1e-5f);

    const Vector3f triangle[3] = {{0, 0, -5}, {1, 0, -5}, {0, 1, -5}};
    float t = CalculateTriangleAreaRadialFrustum(triangle, 60.0f, n, f, 100.0f);
    EXPECT_NEAR(t, CalculateTriangleAreaRadialFrustum2(triangle, a, b, c), t * 1e-5f);
    Vector3f nearer[3] = {triangle[0] + Vector3f(0, 0, 2.5f), triangle[1] + Vector3f(0, 0, 2.5f), triangle[2] + Vector3f(0, 0, 2.5f)};
    EXPECT_GT(CalculateTriangleAreaRadialFrustum(nearer, 60.0f, n, f, 100.0f), t * 2.5f);
}

TEST(ComputationalGeometry, RotationlessTriangleArea)
{
    const Vector3f triangle[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    float s = std::sin(0.5235988f);
    Vector3f centre(2.0f / 3.0f, 2.0f / 3.0f, 0);
    // Seen face-on from 10 units: area 2 · s² · factors / 10.
    EXPECT_NEAR(2.0f * s * s * 3.0f / 10.0f, CalculateTriangleAreaRotationless(triangle, 60.0f, 1.5f, 2.0f, centre + Vector3f(0, 0, 10)),
                1e-5f);
    // Edge-on it vanishes.
    EXPECT_NEAR(0.0f, CalculateTriangleAreaRotationless(triangle, 60.0f, 1.5f, 2.0f, centre + Vector3f(10, 0, 0)), 1e-6f);
}

TEST(ComputationalGeometry, ClipPolygonAgainstPlaneWithBand)
{
    int classes[8];
    Vector3f out[8];
    // Within 0.001 of the plane: unchanged.
    const Vector3f flat[3] = {{0, 0, 0.0005f}, {1, 0, -0.0009f}, {0, 1, 0}};
    Plane up(Vector3f(0, 0, 1), 0);
    ASSERT_EQ(3, ClipPolygonAgainstPlane(3, flat, up, classes, out));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(flat[i], out[i]);
        EXPECT_EQ(0, classes[i]);
    }

    // A square half below a plane with a distance term: two kept, two on the plane.
    const Vector3f square[4] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
    Plane above(Vector3f(0, 0, 1), -1); // z ≥ 1
    ASSERT_EQ(4, ClipPolygonAgainstPlane(4, square, above, classes, out));
    int onPlane = 0;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GE(out[i].z, 1.0f - 1e-6f);
        onPlane += std::fabs(above.GetDistanceToPoint(out[i])) < 1e-6f;
    }
    EXPECT_EQ(2, onPlane);
    EXPECT_EQ(-1, classes[0]);
    EXPECT_EQ(1, classes[2]);

    // Wholly behind: nothing.
    Plane farAbove(Vector3f(0, 0, 1), -10);
    EXPECT_EQ(0, ClipPolygonAgainstPlane(4, square, farAbove, classes, out));
}

TEST(TangentSpace, QuadFramesAndMirroring)
{
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    Matrix3x3f frames[4];

    const Vector2f uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    CreateTangentSpaceTangents(positions, uvs, normals, frames, 4, indices, 2);
    for (const Matrix3x3f& f : frames)
    {
        EXPECT_VECTOR3_NEAR(Vector3f(1, 0, 0), f.GetColumn(0), 1e-5f);
        EXPECT_VECTOR3_NEAR(Vector3f(0, 1, 0), f.GetColumn(1), 1e-5f);
        EXPECT_VECTOR3_NEAR(Vector3f(0, 0, 1), f.GetColumn(2), 1e-5f);
    }

    // Scaled texture coordinates do not change the directions; mirrored u flips the tangent.
    const Vector2f mirrored[4] = {{3, 0}, {0, 0}, {0, 2}, {3, 2}};
    CreateTangentSpaceTangents(positions, mirrored, normals, frames, 4, indices, 2);
    for (const Matrix3x3f& f : frames)
    {
        EXPECT_VECTOR3_NEAR(Vector3f(-1, 0, 0), f.GetColumn(0), 1e-5f);
        EXPECT_VECTOR3_NEAR(Vector3f(0, 1, 0), f.GetColumn(1), 1e-5f);
        EXPECT_LT(f.GetDeterminant(), 0.0f); // left-handed
    }
}

TEST(TangentSpace, CollinearCoordinatesAndBadIndicesContributeNothing)
{
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
    const Vector2f uvs[4] = {{0, 0}, {1, 1}, {2, 2}, {0, 0}};
    const uint32_t indices[6] = {0, 1, 2, 3, 1, 99};
    Matrix3x3f frames[4];
    CreateTangentSpaceTangents(positions, uvs, normals, frames, 4, indices, 2);
    for (int i = 0; i < 4; ++i)
    {
        // Fall-back binormal (0, 1, 0) and tangent binormal × normal.
        EXPECT_VECTOR3_NEAR(Vector3f(0, 1, 0), frames[i].GetColumn(1), 1e-5f);
        EXPECT_VECTOR3_NEAR(NormalizeRobust(Cross(Vector3f(0, 1, 0), normals[i])), frames[i].GetColumn(0), 1e-5f);
        EXPECT_VECTOR3_NEAR(normals[i], frames[i].GetColumn(2), 1e-5f);
    }
}

TEST(TangentSpace, CollapsedTrianglesLeaveFiniteFrames)
{
    // All three positions at one point, with usable texture coordinates.
    const Vector3f positions[3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const Vector2f uvs[3] = {{0, 0}, {1, 0}, {0, 1}};
    const uint32_t indices[3] = {0, 1, 2};
    Matrix3x3f frames[3];
    CreateTangentSpaceTangents(positions, uvs, normals, frames, 3, indices, 1);
    for (const Matrix3x3f& f : frames)
        for (float e : f.m_Data)
            EXPECT_TRUE(std::isfinite(e));
}

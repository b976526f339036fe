// Frustum corners, slices and spheres, spot light bounds, polygon clipping and hulls.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/LogCapture.h"
#include "Testing/NearEquality.h"

namespace
{
Matrix4x4f InverseViewProjection(const Matrix4x4f& projection)
{
    Matrix4x4f inverse;
    InvertMatrix4x4_Full(projection.m_Data, inverse.m_Data);
    return inverse;
}
} // namespace

TEST(BoundingUtils, FrustumPointsOfAnOrthographicCamera)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -1, 1, 1, 10);
    Vector3f corners[8];
    GetFrustumPoints(InverseViewProjection(ortho), corners);
    EXPECT_VECTOR3_NEAR(Vector3f(-1, -1, -1), corners[0], 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(1, 1, -10), corners[6], 1e-5f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(-1.0f, corners[i].z, 1e-5f);
        EXPECT_NEAR(-10.0f, corners[i + 4].z, 1e-5f);
    }

    // A perspective frustum: the far face grows with the distance.
    Matrix4x4f perspective;
    perspective.SetPerspective(90.0f, 2.0f, 1.0f, 100.0f);
    GetFrustumPoints(InverseViewProjection(perspective), corners);
    EXPECT_VECTOR3_NEAR(Vector3f(-2, -1, -1), corners[0], 1e-4f);
    EXPECT_VECTOR3_NEAR(Vector3f(200, 100, -100), corners[6], 0.05f);

    // Slices: 0 and 1 give the frustum; 0.5 and 0.5 collapse onto the middle.
    Vector3f portion[8];
    GetFrustumPortion(corners, 0.0f, 1.0f, portion);
    for (int i = 0; i < 8; ++i)
        EXPECT_VECTOR3_NEAR(corners[i], portion[i], 0.0f);
    GetFrustumPortion(corners, 0.5f, 0.5f, portion);
    for (int i = 0; i < 4; ++i)
        EXPECT_VECTOR3_NEAR((corners[i] + corners[i + 4]) * 0.5f, portion[i + 4], 1e-4f);
}

TEST(BoundingUtils, SphereThroughFourPoints)
{
    std::mt19937 engine(17u);
    std::uniform_real_distribution<float> u(-10.0f, 10.0f);
    for (int i = 0; i < 200; ++i)
    {
        Vector3f center(u(engine), u(engine), u(engine));
        float radius = std::fabs(u(engine)) + 1.0f;
        Vector3f p[4];
        for (Vector3f& q : p)
            q = center + Normalize(Vector3f(u(engine), u(engine), u(engine))) * radius;
        Vector3f c;
        float r;
        CalculateSphereFrom4Points(p, c, r);
        // Points close to coplanar lose precision: only check well-spread sets.
        float volume = std::fabs(Dot(p[1] - p[0], Cross(p[2] - p[0], p[3] - p[0])));
        if (volume < radius * radius * radius * 0.1f)
            continue;
        EXPECT_VECTOR3_NEAR(center, c, 2e-2f);
        EXPECT_NEAR(radius, r, 2e-2f);
    }
}

TEST(BoundingUtils, CoplanarPointsGetTheSphereAroundTheirBox)
{
    const Vector3f flat[4] = {{0, 0, 5}, {4, 0, 5}, {4, 2, 5}, {0, 2, 5}};
    Vector3f c;
    float r = -1.0f;
    CalculateSphereFrom4Points(flat, c, r);
    ASSERT_TRUE(IsFinite(c));
    ASSERT_TRUE(std::isfinite(r));
    EXPECT_VECTOR3_NEAR(Vector3f(2, 1, 5), c, 1e-5f);
    EXPECT_NEAR(std::sqrt(5.0f), r, 1e-5f);

    // A flat frustum (near and far slices together) goes the same way.
    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -1, 1, 1, 10);
    Vector3f corners[8], slice[8];
    GetFrustumPoints(InverseViewProjection(ortho), corners);
    GetFrustumPortion(corners, 0.3f, 0.3f, slice);
    CalculateBoundingSphereFromFrustumPoints(slice, c, r);
    ASSERT_TRUE(std::isfinite(r));
    for (const Vector3f& p : slice)
        EXPECT_LE(Magnitude(p - c), r * 1.0001f);
}

TEST(BoundingUtils, BoundingSphereHoldsTheFrustum)
{
    for (float fov : {20.0f, 60.0f, 120.0f})
    {
        Matrix4x4f perspective;
        perspective.SetPerspective(fov, 1.5f, 0.5f, 40.0f);
        Vector3f corners[8];
        GetFrustumPoints(InverseViewProjection(perspective), corners);
        Vector3f c;
        float r;
        CalculateBoundingSphereFromFrustumPoints(corners, c, r);
        for (const Vector3f& p : corners)
            EXPECT_LE(Magnitude(p - c), r * 1.0001f) << fov;
    }
}

TEST(BoundingUtils, SpotLightBounds)
{
    SpotLightBounds bounds;
    CalculateSpotLightBounds(10.0f, 1.0f, Matrix4x4f::identity, bounds);
    const Vector3f expected[5] = {{0, 0, 0}, {-10, -10, 10}, {10, -10, 10}, {10, 10, 10}, {-10, 10, 10}};
    for (int i = 0; i < 5; ++i)
        EXPECT_VECTOR3_NEAR(expected[i], bounds.points[i], 1e-5f);

    Matrix4x4f moved;
    moved.SetTR(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f::yAxis, 1.5707964f));
    CalculateSpotLightBounds(4.0f, 2.0f, moved, bounds);
    EXPECT_VECTOR3_NEAR(Vector3f(1, 2, 3), bounds.points[0], 1e-5f);
    EXPECT_VECTOR3_NEAR(moved.MultiplyPoint3(Vector3f(2, 2, 4)), bounds.points[3], 1e-5f);
}

TEST(BoundingUtils, ClipPolysByPlane)
{
    const Vector3f square[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    Plane keepRight(Vector3f(1, 0, 0), 0);
    Vector3f out[8], cut[8];
    int outCount = -1, cutCount = 3; // the cut count accumulates
    ASSERT_TRUE(ClipPolysByPlane(4, square, keepRight, outCount, out, cutCount, cut + 0));
    EXPECT_EQ(4, outCount);
    EXPECT_EQ(5, cutCount);
    for (int i = 0; i < outCount; ++i)
        EXPECT_GE(out[i].x, 0.0f);
    EXPECT_EQ(0.0f, cut[3].x);
    EXPECT_EQ(0.0f, cut[4].x);

    Plane keepFar(Vector3f(1, 0, 0), -5);
    cutCount = 0;
    EXPECT_FALSE(ClipPolysByPlane(4, square, keepFar, outCount, out, cutCount, cut));
    EXPECT_EQ(0, outCount);
    EXPECT_FALSE(ClipPolysByPlane(2, square, keepRight, outCount, out, cutCount, cut));
    EXPECT_EQ(0, outCount);
}

TEST(BoundingUtils, HullBoundsAreClampedToTheScreen)
{
    // A quad much wider than the view, projected by an orthographic camera.
    const Vector3f quad[4] = {{-50, -50, -5}, {50, -50, -5}, {50, 50, -5}, {-50, 50, -5}};
    const int counts[1] = {4};
    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -1, 1, 1, 10);
    MinMaxAABB bounds;
    CalcHullBounds(quad, counts, 1, Plane(Vector3f(0, 1, 0), 0), ortho, bounds);
    EXPECT_EQ(-1.0f, bounds.m_Min.x);
    EXPECT_EQ(1.0f, bounds.m_Max.x);
    EXPECT_EQ(0.0f, bounds.m_Min.y); // clipped to y ≥ 0 first
    EXPECT_EQ(1.0f, bounds.m_Max.y);
    EXPECT_NEAR(ortho.MultiplyPoint3(Vector3f(0, 0, -5)).z, bounds.m_Min.z, 1e-6f);
}

TEST(BoundingUtils, HullBoundsStopAtTheWorkAreaLimits)
{
    // Past 64 polygons, past 128 clipped vertices and past 128 vertices in one
    // polygon: each is reported and the work stops without writing past the areas.
    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -1, 1, 1, 10);
    Plane all(Vector3f(0, 0, 1), 100);
    {
        // 69 segments (nothing to clip) and a triangle as polygon 70, which is never reached.
        std::vector<Vector3f> points(69 * 2, Vector3f(0, 0, -2));
        std::vector<int> counts(69, 2);
        points.push_back(Vector3f(0, 0, -2));
        points.push_back(Vector3f(0.9f, 0, -2));
        points.push_back(Vector3f(0, 0.9f, -2));
        counts.push_back(3);
        LogCapture asserts;
        MinMaxAABB bounds;
        CalcHullBounds(points.data(), counts.data(), (int)counts.size(), all, ortho, bounds);
        EXPECT_EQ(1, asserts.Count("", LogType_Assert));
        EXPECT_TRUE(bounds.IsEmpty());
    }
    {
        std::vector<Vector3f> points;
        std::vector<int> counts;
        for (int k = 0; k < 43; ++k)
        {
            counts.push_back(3);
            points.push_back(Vector3f(0, 0, -2));
            points.push_back(Vector3f(k == 42 ? 0.9f : 0.5f, 0, -2));
            points.push_back(Vector3f(0, 0.5f, -2));
        }
        // 42 triangles fill 126 of the 128 vertices; the 43rd does not fit and is left out.
        LogCapture asserts;
        MinMaxAABB bounds;
        CalcHullBounds(points.data(), counts.data(), 43, all, ortho, bounds);
        EXPECT_EQ(1, asserts.Count("", LogType_Assert));
        EXPECT_EQ(0.5f, bounds.m_Max.x);
        LogCapture none;
        CalcHullBounds(points.data(), counts.data(), 42, all, ortho, bounds);
        EXPECT_EQ(0, none.Count("", LogType_Assert));
    }
    {
        std::vector<Vector3f> big(300, Vector3f(0, 0, -2));
        int bigCount[1] = {300};
        LogCapture asserts;
        MinMaxAABB bounds;
        CalcHullBounds(big.data(), bigCount, 1, all, ortho, bounds);
        EXPECT_EQ(1, asserts.Count("", LogType_Assert));
        EXPECT_TRUE(bounds.IsEmpty());
    }
}

TEST(BoundingUtils, FocusedLightHull)
{
    // A small frustum inside a big scene box, light shining straight down: the
    // hull holds the frustum corners and their projections up to the box's top,
    // where the casters of shadows into the frustum can be.
    Matrix4x4f ortho;
    ortho.SetOrtho(-1, 1, -1, 1, 1, 3);
    Vector3f corners[8];
    GetFrustumPoints(InverseViewProjection(ortho), corners);
    AABB scene(Vector3f(0, 0, 0), Vector3f(10, 10, 10));
    dynamic_array<Vector3f> points;
    points.push_back(Vector3f(99, 99, 99)); // appended to, never cleared
    CalculateFocusedLightHull(corners, Vector3f(0, -1, 0), scene, points);
    ASSERT_GT(points.size(), 1u);
    EXPECT_EQ(Vector3f(99, 99, 99), points[0]);

    MinMaxAABB hull;
    for (size_t i = 1; i < points.size(); ++i)
        hull.Encapsulate(points[i]);
    EXPECT_VECTOR3_NEAR(Vector3f(-1, -1, -3), hull.m_Min, 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(1, 10, -1), hull.m_Max, 1e-5f);
    for (const Vector3f& corner : corners)
    {
        bool found = false;
        for (size_t i = 1; i < points.size() && !found; ++i)
            found = SqrMagnitude(points[i] - corner) < 1e-8f;
        EXPECT_TRUE(found);
    }

    // A scene box that cuts the frustum: nothing outside the box is kept.
    AABB low(Vector3f(0, -5, 0), Vector3f(10, 5, 10)); // y in [-10, 0]
    dynamic_array<Vector3f> cutPoints;
    CalculateFocusedLightHull(corners, Vector3f(0, -1, 0), low, cutPoints);
    ASSERT_FALSE(cutPoints.empty());
    for (const Vector3f& p : cutPoints)
        EXPECT_LE(p.y, 1e-5f);

    // A scene box apart from the frustum: no points.
    dynamic_array<Vector3f> none;
    CalculateFocusedLightHull(corners, Vector3f(0, -1, 0), AABB(Vector3f(100, 0, 0), Vector3f(1, 1, 1)), none);
    EXPECT_TRUE(none.empty());
}

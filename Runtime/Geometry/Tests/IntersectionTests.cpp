// Intersection tests: rays, segments, spheres, boxes, culling planes, triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Runtime/Geometry/Intersection.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__. The
// __has_feature call sits in a nested #if because a compiler without it could not parse the call,
// even behind a defined() on the same line.
#define ORVIK_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVIK_TEST_SANITIZED 1
#endif

namespace
{
// Placed in a component that a function must not use: a NaN that enters the arithmetic fails the
// equality check instead of slipping through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

Plane MakePlane(Vector3f normal, float distance)
{
    return Plane(normal, distance);
}

// Frustum planes of a perspective camera at the origin looking along a direction.
void CameraPlanes(const Vector3f& forward, Plane* planes)
{
    // The output array needs room for six planes, since callers with a smaller set still receive
    // the whole frustum.
    Matrix4x4f projection, view;
    projection.SetPerspective(60.0f, 1.6f, 0.5f, 80.0f);
    Quaternionf rotation;
    // The view looks down its own -Z axis, so the rotation takes +Z to -forward and the camera
    // ends up facing forward.
    LookRotationToQuaternion(-forward, Vector3f::yAxis, &rotation);
    // The inverse transform takes world space to view space. Multiplying it by the projection
    // therefore yields planes in world space, where the tests place their boxes.
    view.SetTRInverse(Vector3f(0, 0, 0), rotation);
    ExtractProjectionPlanes(projection * view, planes);
}
} // namespace

TEST(Intersection, RayTriangle)
{
    Vector3f a(-1, -1, 0), b(1, -1, 0), c(0, 1, 0);
    float t = 0.0f;
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0, 0, -1), Vector3f(0, 0, 1)), a, b, c, &t));
    EXPECT_FLOAT_EQ(1.0f, t);
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0, 0, 1), Vector3f(0, 0, -1)), a, b, c, &t)); // back face
    EXPECT_FLOAT_EQ(1.0f, t);
    EXPECT_TRUE(IntersectRayTriangle(Ray(Vector3f(0, 0, -1), Vector3f(0, 0, 2)), a, b, c, &t));
    EXPECT_FLOAT_EQ(0.5f, t);                                                                // in units of the direction's length
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), a, b, c)); // in the plane
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(0, 0, 1), Vector3f(0, 0, 1)), a, b, c));  // behind
    // At z = 0 this ray passes x = 2, beyond the rightmost corner at x = 1, so it meets the plane
    // but not the triangle.
    EXPECT_FALSE(IntersectRayTriangle(Ray(Vector3f(2, 0, -1), Vector3f(0, 0, 1)), a, b, c)); // beside
}

TEST(Intersection, RaySphereAndRayBox)
{
    // The sphere covers z = 4 to z = 6 on the axis, which gives the two distances expected from
    // the origin.
    Sphere sphere(Vector3f(0, 0, 5), 1);
    float t0, t1;
    EXPECT_TRUE(IntersectRaySphere(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), sphere, &t0, &t1));
    EXPECT_FLOAT_EQ(4.0f, t0);
    EXPECT_FLOAT_EQ(6.0f, t1);
    // Starting inside at z = 5.5, the roots are -1.5 and 0.5. The entry distance stays negative
    // and is not clamped to zero, so callers must handle an origin inside the sphere.
    EXPECT_TRUE(IntersectRaySphere(Ray(Vector3f(0, 0, 5.5f), Vector3f(0, 0, 1)), sphere, &t0, &t1));
    EXPECT_LT(t0, 0.0f);
    EXPECT_GT(t1, 0.0f);
    // Facing away, both roots are negative (-6 and -4), which counts as a miss. The next ray runs
    // 1.5 beside the centre, more than the radius of 1.
    EXPECT_FALSE(IntersectRaySphere(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, -1)), sphere));
    EXPECT_FALSE(IntersectRaySphere(Ray(Vector3f(0, 1.5f, 0), Vector3f(0, 0, 1)), sphere));

    // AABB takes a centre and a half size, so this box runs from -1 to 1 on each axis. MinMaxAABB,
    // used further down, takes two corners instead.
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    float enter, exit;
    // The direction has zero y and z components, so those slabs put no limit on the distance as
    // long as the origin lies between them. As with the sphere, entry is negative from inside.
    EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), box, &enter, &exit));
    EXPECT_EQ(-1.0f, enter);
    EXPECT_EQ(1.0f, exit);
    // The ray is parallel to the y slab and outside it at y = 2, so no distance along it can hit.
    // At y = 0.5 the same ray enters at -1 - (-5) = 4.
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(-5, 2, 0), Vector3f(1, 0, 0)), box));
    EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(-5, 0.5f, 0), Vector3f(1, 0, 0)), box, &enter));
    EXPECT_EQ(4.0f, enter);
    EXPECT_FALSE(IntersectRayAABB(Ray(Vector3f(5, 0, 0), Vector3f(1, 0, 0)), box)); // behind
    // The diagonal ray reaches all three slabs at the corner (-1, -1, -1) at practically the same
    // distance, so rounding between the axes must not turn the hit into a miss.
    EXPECT_TRUE(IntersectRayAABB(Ray(Vector3f(-5, -5, -5), Normalize(Vector3f(1, 1, 1))), box));
}

TEST(Intersection, PlanesAndSegments)
{
    // Points on a plane satisfy dot(normal, p) + distance = 0, hence the distance of -2 for z = 2.
    Plane plane(Vector3f(0, 0, 1), -2); // z = 2
    float t = 123.0f;
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), plane, &t));
    EXPECT_FLOAT_EQ(2.0f, t);
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 5), Vector3f(0, 0, 1)), plane, &t));
    EXPECT_FLOAT_EQ(-3.0f, t); // behind the origin, still stored
    // The marker value shows whether the call writes t. A parallel ray has no crossing distance,
    // so t must keep 123, unlike the case behind the origin, which stores -3.
    t = 123.0f;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), plane, &t));
    EXPECT_EQ(123.0f, t);

    Vector3f point;
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(1, 1, 0), Vector3f(1, 1, 4), plane, &point));
    EXPECT_EQ(Vector3f(1, 1, 2), point);
    // A segment that ends exactly on the plane counts as crossing it. The next one stops 0.5
    // short, and the last runs parallel to the plane.
    EXPECT_TRUE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 2), plane, &point));
    EXPECT_EQ(Vector3f(0, 0, 2), point);
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(0, 0, 1.5f), plane, &point));
    EXPECT_FALSE(IntersectSegmentPlane(Vector3f(0, 0, 0), Vector3f(1, 0, 0), plane, &point));
}

TEST(Intersection, TouchingVolumesPlainAndInclusive)
{
    // Spheres a and b have centres 2 apart and radii that sum to 2, so they share one point. The
    // plain test is strict and rejects that, while the inclusive test accepts it. Sphere c
    // overlaps a by 0.1.
    Sphere a(Vector3f(0, 0, 0), 1), b(Vector3f(2, 0, 0), 1), c(Vector3f(1.9f, 0, 0), 1);
    EXPECT_FALSE(IntersectSphereSphere(a, b));
    EXPECT_TRUE(IntersectSphereSphereInclusive(a, b));
    EXPECT_TRUE(IntersectSphereSphere(a, c));

    AABB boxA(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), boxB(Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(IntersectAABBAABB(boxA, boxB));
    EXPECT_TRUE(IntersectAABBAABBInclusive(boxA, boxB));
    // The gap in y is 2.1 - 1 - 1 = 0.1, so even the inclusive test must reject this pair.
    EXPECT_FALSE(IntersectAABBAABBInclusive(boxA, AABB(Vector3f(0, 2.1f, 0), Vector3f(1, 1, 1))));

    MinMaxAABB overlap;
    // The corner-based overload counts touching as a hit, unlike the plain centre-based one above.
    // The boxes share one corner, so the overlap collapses to a point with equal minimum and
    // maximum.
    EXPECT_TRUE(
        IntersectAABBAABB(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), MinMaxAABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)), &overlap));
    EXPECT_EQ(Vector3f(1, 1, 1), overlap.m_Min);
    EXPECT_EQ(Vector3f(1, 1, 1), overlap.m_Max);
    EXPECT_FALSE(
        IntersectAABBAABB(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), MinMaxAABB(Vector3f(1, 1, 1.5f), Vector3f(2, 2, 2)), nullptr));

    // The box point nearest to the sphere centre is (1, 0, 0), exactly one radius away.
    Sphere touching(Vector3f(2, 0, 0), 1);
    EXPECT_FALSE(IntersectAABBSphere(boxA, touching));
    EXPECT_TRUE(IntersectAABBSphereInclusive(boxA, touching));
}

TEST(Intersection, TransformedBoxAgainstSphere)
{
    AABB box(Vector3f(0.5f, 0, 0), Vector3f(1, 2, 0.5f));
    // Identity without scale agrees with the plain test; a uniform scale of 2
    // tests the sphere at half its radius in local space.
    std::mt19937 engine(3u);
    // The fixed seed makes a run repeatable with one toolchain. Another may draw different
    // spheres, because the standard leaves both the distribution's algorithm and the order of the
    // constructor arguments open.
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    for (int i = 0; i < 2000; ++i)
    {
        Sphere s(Vector3f(u(engine), u(engine), u(engine)), std::fabs(u(engine)) * 0.5f);
        ASSERT_EQ(IntersectAABBSphere(box, s), IntersectTransformedAABBSphere(box, Matrix4x4f::identity, kTransformNoScale, s));
        Matrix4x4f scale2;
        scale2.SetScale(Vector3f(2, 2, 2));
        // Halving a float is exact in this range, so the local sphere carries no rounding error of
        // its own and the two answers can be compared without a tolerance.
        Sphere local(s.m_Center / 2.0f, s.m_Radius / 2.0f);
        ASSERT_EQ(IntersectAABBSphere(box, local), IntersectTransformedAABBSphere(box, scale2, kTransformUniformScale, s));
    }

    // Non-uniform scale with a rotation: exact against the oriented box, whose
    // distance we measure in its own frame.
    Matrix4x4f m;
    Quaternionf q = AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.8f);
    m.SetTRS(Vector3f(1, -2, 3), q, Vector3f(1, 3, 0.5f));
    Matrix4x4f toLocal;
    // This inverse leaves out the scale, so it preserves lengths and the sphere remains a sphere
    // with the same radius. The scale goes into the box instead.
    toLocal.SetTRInverse(Vector3f(1, -2, 3), q);
    for (int i = 0; i < 2000; ++i)
    {
        Sphere s(Vector3f(u(engine), u(engine), u(engine)), std::fabs(u(engine)) * 0.5f);
        Vector3f p = toLocal.MultiplyPoint3(s.m_Center); // sphere centre in the rotated, unscaled frame
        // The scaled box has centre (0.5, 0, 0) and half size (1, 6, 0.25). It is axis-aligned in
        // this frame, so a plain point-to-box distance is exact up to rounding.
        AABB scaled(Scale(box.m_Center, Vector3f(1, 3, 0.5f)), Scale(box.m_Extent, Vector3f(1, 3, 0.5f)));
        float d2 = CalculateSqrDistance(p, scaled);
        // The margin is in squared units, matching d2. Without it, rounding in either calculation
        // could flip a sphere that barely touches and fail the test.
        if (std::fabs(d2 - s.m_Radius * s.m_Radius) < 1e-3f)
            continue; // too close to call in single precision
        ASSERT_EQ(d2 < s.m_Radius * s.m_Radius, IntersectTransformedAABBSphere(box, m, kTransformNonUniformScale, s)) << i;
    }

    // Sheared: conservative, never misses a sphere that touches the box.
    Matrix4x4f shear = Matrix4x4f::identity;
    // These off-diagonal entries leave the box axes no longer perpendicular, so the reference used
    // above, a scaled box in a rotated frame, cannot describe this shape.
    shear.Get(0, 1) = 0.7f;
    shear.Get(2, 0) = 0.3f;
    for (int i = 0; i < 2000; ++i)
    {
        Sphere s(Vector3f(u(engine), u(engine), u(engine)), std::fabs(u(engine)) * 0.5f);
        // Sample the sheared box and look for a point inside the sphere.
        bool touches = false;
        // Nine steps per axis map to -1, -0.75 up to 1 in units of the half size, so the 729
        // samples include the corners, edges and faces. The search stops at the first sample found
        // inside.
        for (int x = 0; x <= 8 && !touches; ++x)
            for (int y = 0; y <= 8 && !touches; ++y)
                for (int z = 0; z <= 8 && !touches; ++z)
                {
                    Vector3f local = box.m_Center + Scale(box.m_Extent, Vector3f(x / 4.0f - 1, y / 4.0f - 1, z / 4.0f - 1));
                    touches = SqrMagnitude(shear.MultiplyPoint3(local) - s.m_Center) < s.m_Radius * s.m_Radius;
                }
        // The check goes one way. A sample inside the sphere proves contact, but finding none
        // proves nothing, because the grid is coarse and the function may report extra hits.
        if (touches)
        {
            ASSERT_TRUE(IntersectTransformedAABBSphere(box, shear, kTransformNonUniformScale, s)) << i;
        }
    }
}

TEST(Intersection, SphereTriangleMatchesSampledDistance)
{
    Vector3f a(0, 0, 0), b(4, 0, 0), c(0, 3, 1);
    std::mt19937 engine(11u);
    std::uniform_real_distribution<float> u(-3.0f, 6.0f);
    for (int i = 0; i < 300; ++i)
    {
        Sphere s(Vector3f(u(engine), u(engine), u(engine)), std::fabs(u(engine)) * 0.5f);
        // Brute-force distance over a fine barycentric grid.
        float best = std::numeric_limits<float>::infinity();
        // Along the three edges the grid spacing is at most about 0.026 (the longest edge, √26 ≈
        // 5.1, divided by 200). That is what allows the 0.05 band below.
        const int n = 200;
        // Limiting x + y to n keeps both weights and the remaining one non-negative, so every
        // sample lies in the triangle. Its edges and corners are included.
        for (int x = 0; x <= n; ++x)
            for (int y = 0; x + y <= n; ++y)
            {
                Vector3f p = a + (b - a) * (x / float(n)) + (c - a) * (y / float(n));
                best = std::min(best, SqrMagnitude(p - s.m_Center));
            }
        float r2 = s.m_Radius * s.m_Radius;
        // The sampled distance can exceed the true one but, rounding aside, not fall below it.
        // Near the radius the grid could therefore report a miss where the exact test finds a hit.
        if (std::fabs(std::sqrt(best) - s.m_Radius) < 0.05f)
            continue; // within the grid's resolution
        ASSERT_EQ(best <= r2, IntersectSphereTriangle(s, a, b, c)) << i;
    }
    // A vertex inside the sphere; a degenerate triangle whose closest point is inside it.
    EXPECT_TRUE(IntersectSphereTriangle(Sphere(Vector3f(4, 0.1f, 0), 0.2f), a, b, c));
    // The three corners are collinear, so the triangle has no area. The expected answer is false
    // although the line passes 0.1 from the centre of a sphere of radius 0.5.
    EXPECT_FALSE(IntersectSphereTriangle(Sphere(Vector3f(1, 0, 0.1f), 0.5f), a, b, Vector3f(2, 0, 0)));
}

TEST(Intersection, BoxAgainstPlaneSets)
{
    Plane planes[6];
    CameraPlanes(Vector3f(0, 0, 1), planes);
    AABB inside(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    AABB behind(Vector3f(0, 0, -10), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectAABBFrustumFull(inside, planes));
    EXPECT_FALSE(IntersectAABBFrustumFull(behind, planes));
    EXPECT_TRUE(TestPlanesAABB(planes, 6, inside));
    EXPECT_FALSE(TestPlanesAABB(planes, 6, behind));
    // With no planes nothing can reject the box, so even the one behind the camera passes. A
    // negative count behaves like an empty set.
    EXPECT_TRUE(TestPlanesAABB(planes, 0, behind));
    EXPECT_TRUE(IntersectAABBPlaneBounds(behind, planes, -3));

    // The mask picks planes; unselected ones are never read (NaN would reject nothing, a
    // rejecting plane would).
    Plane reject = MakePlane(Vector3f(0, 0, 1), -100);
    Plane keep = MakePlane(Vector3f(0, 0, 1), 100);
    Plane masked[4] = {keep, reject, keep, reject};
    EXPECT_TRUE(IntersectAABBFrustum(inside, masked, 0));
    // Bit i selects plane i. Mask 5 picks planes 0 and 2, which both keep; 7 adds plane 1, which
    // rejects. Mask 8 picks plane 3 alone, so the scan must go on past cleared low bits.
    EXPECT_TRUE(IntersectAABBFrustum(inside, masked, 5));
    EXPECT_FALSE(IntersectAABBFrustum(inside, masked, 7));
    EXPECT_FALSE(IntersectAABBFrustum(inside, masked, 8));

    // Touching from the inside (n·c + d + ρ = 0) is kept.
    Plane touching = MakePlane(Vector3f(1, 0, 0), 0);
    // Here -1 + 0 + 1 is exactly 0 and the box stays. Moving it a further 0.001 makes the sum
    // negative and drops it.
    EXPECT_TRUE(TestPlanesAABB(&touching, 1, AABB(Vector3f(-1, 0, 0), Vector3f(1, 1, 1))));
    EXPECT_FALSE(TestPlanesAABB(&touching, 1, AABB(Vector3f(-1.001f, 0, 0), Vector3f(1, 1, 1))));
}

TEST(Intersection, ProjectionPlanesFaceInwardAndAreUnitLength)
{
    Matrix4x4f m;
    m.SetOrtho(-2, 2, -1, 1, 1, 10);
    Plane planes[6];
    ExtractProjectionPlanes(m, planes);
    // left, right, bottom, top, near, far of a view looking down -Z.
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}};
    // Each distance makes the plane equation zero on its face. The near plane at z = -1 has normal
    // (0, 0, -1), so -z - 1 = 0 and the distance is -1; the far plane at z = -10 gives z + 10 = 0.
    const float distances[6] = {2, 2, 1, 1, -1, 10};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(0.0f, Magnitude(planes[i].normal - normals[i]), 1e-6f) << i;
        EXPECT_NEAR(distances[i], planes[i].distance, 1e-5f) << i;
    }
}

TEST(Intersection, PackedPlanesAgreeWithScalarOnRandomBoxes)
{
#if defined(ORVIK_TEST_SANITIZED)
    const int kBoxes = 100000; // the sanitizer runs are many times slower
#else
    const int kBoxes = 1000000;
#endif
    std::mt19937 engine(20240601u);
    // Positions reach past the far plane at 80 and lie on all sides of the camera, so boxes fall
    // inside, outside and across the planes.
    std::uniform_real_distribution<float> position(-90.0f, 90.0f);
    std::uniform_real_distribution<float> size(0.0f, 8.0f);
    std::uniform_real_distribution<float> direction(-1.0f, 1.0f);

    // Several plane counts, padding included; the plane sets change every 1000 boxes.
    alignas(16) float packed[8 * 4];
    Plane planes[8];
    int planeCount = 6;
    int rounded = 0;
    int kept = 0, rejected = 0;
    for (int i = 0; i < kBoxes; ++i)
    {
        // The first pass has i = 0, so the planes are built and packed before any box uses them.
        if (i % 1000 == 0)
        {
            // A random direction may be too short to normalise, in which case the z axis takes its
            // place.
            CameraPlanes(NormalizeSafe(Vector3f(direction(engine), direction(engine), direction(engine)), Vector3f::zAxis), planes);
            planeCount = 1 + (i / 1000) % 7; // 1..7: padded groups of every shape
            // The camera supplies six planes, so a count of 7 needs one more. Its fixed y of 1
            // keeps the vector from having zero length before it is normalised.
            if (planeCount == 7)
                planes[6] = MakePlane(Normalize(Vector3f(direction(engine), 1, direction(engine))), position(engine) * 0.3f);
            rounded = PrepareOptimizedPlanes(planes, planeCount, packed);
            // Counts round up to a multiple of four: 1 to 4 give 4, and 5 to 7 give 8.
            ASSERT_EQ((planeCount + 3) / 4 * 4, rounded);
        }
        AABB box(Vector3f(position(engine), position(engine), position(engine)), Vector3f(size(engine), size(engine), size(engine)));
        bool scalar = IntersectAABBPlaneBounds(box, planes, planeCount);
        // The packed test receives the real count, not the rounded one, and must give the same
        // answer for each box, with no tolerance for borderline cases.
        ASSERT_EQ(scalar, IntersectAABBPlaneBoundsOptimized(box, packed, planeCount)) << i;
        (scalar ? kept : rejected)++;
    }
    // Both outcomes are well represented.
    EXPECT_GT(kept, kBoxes / 10);
    // If nearly all boxes shared one outcome, the agreement above would prove little. Each outcome
    // must therefore cover more than a tenth of them.
    EXPECT_GT(rejected, kBoxes / 10);
}

TEST(Intersection, PackedLayoutRepeatsTheLastPlane)
{
    Plane planes[6];
    // Each plane and component gets its own value, so a swapped lane or component shows up as a
    // mismatch.
    for (int i = 0; i < 6; ++i)
        planes[i] = MakePlane(Vector3f((float)i, 10.0f + i, 20.0f + i), 30.0f + i);
    alignas(16) float packed[32];
    ASSERT_EQ(8, PrepareOptimizedPlanes(planes, 6, packed));
    for (int lane = 0; lane < 8; ++lane)
    {
        // Lanes 6 and 7 have no plane of their own and repeat plane 5. Testing a plane twice
        // cannot change whether a box passes them all, so the padding is harmless.
        int source = std::min(lane, 5);
        // A group stores four x, then four y, four z and four distances. Lane 6 is slot 2 of the
        // second group, so its x is packed[18] = 5 and its distance packed[30] = 35.
        const float* group = packed + (lane / 4) * 16;
        EXPECT_EQ(planes[source].normal.x, group[lane % 4]);
        EXPECT_EQ(planes[source].normal.y, group[4 + lane % 4]);
        EXPECT_EQ(planes[source].normal.z, group[8 + lane % 4]);
        EXPECT_EQ(planes[source].distance, group[12 + lane % 4]);
    }
}

TEST(Intersection, PointDistanceToFrustumIsTheSmallestViolation)
{
    Plane planes[3] = {MakePlane(Vector3f(1, 0, 0), 0), MakePlane(Vector3f(0, 1, 0), 0), MakePlane(Vector3f(0, 0, 1), 0)};
    // The signed distances are -5, -1 and 2. Two planes are violated, by 5 and by 1, and the
    // smaller amount is returned. The NaN in w shows that w takes no part.
    EXPECT_EQ(1.0f, PointDistanceToFrustum(Vector4f(-5, -1, 2, kNaN), planes, 3));
    // A point on a plane is not outside it, so the result is 0. An empty plane set also gives 0.
    EXPECT_EQ(0.0f, PointDistanceToFrustum(Vector4f(1, 1, 0, 1), planes, 3));
    EXPECT_EQ(0.0f, PointDistanceToFrustum(Vector4f(-1, -1, -1, 1), planes, 0));
}

TEST(Intersection, TriangleTriangle)
{
    Vector3f start(9, 9, 9), end(9, 9, 9);
    // Starts as true so that the check below proves the call clears it.
    bool coplanar = true;
    // A vertical triangle piercing a horizontal one: the segment lies on both.
    Vector3f a0(-2, -2, 0), a1(2, -2, 0), a2(0, 2, 0);
    Vector3f b0(0, -1, -1), b1(0, 1, -1), b2(0, 0, 2);
    ASSERT_TRUE(IntersectTriTri(a0, a1, a2, b0, b1, b2, &start, &end, &coplanar));
    EXPECT_FALSE(coplanar);
    for (const Vector3f& p : {start, end})
    {
        EXPECT_NEAR(0.0f, p.z, 1e-6f);
        EXPECT_NEAR(0.0f, p.x, 1e-6f);
    }
    // The edge from (0, -1, -1) to (0, 0, 2) meets z = 0 a third of the way along, at y = -2/3,
    // and its mirror at +2/3, so the length is 4/3. The absolute value leaves the order of the
    // endpoints open.
    EXPECT_NEAR(2.0f / 3.0f * 2.0f, std::fabs(start.y - end.y), 1e-5f); // b crosses z = 0 between y = ±2/3

    // Parallel planes far apart.
    Vector3f untouched(7, 7, 7);
    // Resets both endpoints to a marker, so the coplanar case below can show that they were not
    // written.
    start = end = untouched;
    EXPECT_FALSE(
        IntersectTriTri(a0, a1, a2, a0 + Vector3f(0, 0, 5), a1 + Vector3f(0, 0, 5), a2 + Vector3f(0, 0, 5), &start, &end, &coplanar));
    EXPECT_FALSE(coplanar);

    // Coplanar and overlapping: true, flagged, segment untouched.
    EXPECT_TRUE(IntersectTriTri(a0, a1, a2, Vector3f(0, 0, 0), Vector3f(3, 0, 0), Vector3f(0, 3, 0), &start, &end, &coplanar));
    EXPECT_TRUE(coplanar);
    // Coplanar triangles overlap in an area, not along one segment, so callers must check the flag
    // before they read the endpoints.
    EXPECT_EQ(untouched, start);
    EXPECT_EQ(untouched, end);
    // Coplanar, one inside the other without edge crossings.
    EXPECT_TRUE(
        IntersectTriTri(a0, a1, a2, Vector3f(-0.1f, -0.1f, 0), Vector3f(0.1f, -0.1f, 0), Vector3f(0, 0.1f, 0), &start, &end, &coplanar));
    // Coplanar and apart.
    EXPECT_FALSE(IntersectTriTri(a0, a1, a2, Vector3f(10, 0, 0), Vector3f(12, 0, 0), Vector3f(11, 1, 0), &start, &end, &coplanar));
    // The flag describes the planes and not the result, so it is set even when the triangles miss.
    EXPECT_TRUE(coplanar);
    // Crossing planes but the triangles miss each other.
    EXPECT_FALSE(
        IntersectTriTri(a0, a1, a2, b0 + Vector3f(5, 0, 0), b1 + Vector3f(5, 0, 0), b2 + Vector3f(5, 0, 0), &start, &end, &coplanar));
}

namespace
{
// Segment pq crosses the triangle (inclusive), by barycentric coordinates of the crossing.
bool SegmentHitsTriangle(const Vector3f& p, const Vector3f& q, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    Vector3f n = Cross(b - a, c - a);
    float dp = Dot(n, p - a), dq = Dot(n, q - a);
    // Both ends strictly on one side means no crossing. Equal values cover a segment parallel to
    // the plane or lying in it, and keep the division below from dividing by zero.
    if ((dp > 0 && dq > 0) || (dp < 0 && dq < 0) || dp == dq)
        return false;
    // The values are distances scaled by the length of n, which cancels in the ratio: dp = 1 and
    // dq = -3 put the crossing a quarter of the way from p to q.
    Vector3f x = p + (q - p) * (dp / (dp - dq));
    float area = Dot(n, n);
    // Despite its name, area is the squared length of n. Dividing by it turns u and v into the
    // weights of corners a and b, and the third weight is 1 - u - v.
    float u = Dot(Cross(c - b, x - b), n) / area, v = Dot(Cross(a - c, x - c), n) / area;
    return u >= 0 && v >= 0 && u + v <= 1;
}

// Distance from x to the triangle's plane and whether its projection falls inside (with slack).
bool PointOnTriangle(const Vector3f& x, const Vector3f& a, const Vector3f& b, const Vector3f& c, float slack)
{
    Vector3f n = Cross(b - a, c - a);
    float area = Dot(n, n);
    // Dividing by the length of n gives a true distance, so slack is in the same units as the
    // coordinates.
    if (std::fabs(Dot(n, x - a)) / std::sqrt(area) > slack)
        return false;
    float u = Dot(Cross(c - b, x - b), n) / area, v = Dot(Cross(a - c, x - c), n) / area, w = 1 - u - v;
    // Barycentric weights have no unit, so the slack is divided by a typical edge length. The
    // fourth root of area is the square root of the length of n: a right triangle with legs of 2
    // gives |n| = 4 and a length of 2.
    float s = slack / std::sqrt(std::sqrt(area));
    return u >= -s && v >= -s && w >= -s;
}
} // namespace

TEST(Intersection, TriangleTriangleOnRandomPairs)
{
    // Non-coplanar triangles meet exactly when an edge of one crosses the other;
    // the reported segment then lies on both.
    std::mt19937 engine(23u);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int hits = 0, disagreements = 0;
    for (int i = 0; i < 20000; ++i)
    {
        Vector3f a[3], b[3];
        for (int k = 0; k < 3; ++k)
        {
            a[k] = Vector3f(u(engine), u(engine), u(engine));
            // The shift moves the second triangle half a unit along x, which gives a mix of hits
            // and misses.
            b[k] = Vector3f(u(engine), u(engine), u(engine)) + Vector3f(0.5f, 0, 0);
        }
        bool expected = false;
        // Tests the three edges of each triangle against the other. The modulo joins the last
        // corner back to the first.
        for (int k = 0; k < 3; ++k)
            expected = expected || SegmentHitsTriangle(a[k], a[(k + 1) % 3], b[0], b[1], b[2]) ||
                       SegmentHitsTriangle(b[k], b[(k + 1) % 3], a[0], a[1], a[2]);
        Vector3f start, end;
        bool coplanar;
        bool hit = IntersectTriTri(a[0], a[1], a[2], b[0], b[1], b[2], &start, &end, &coplanar);
        ASSERT_FALSE(coplanar);
        if (hit != expected)
        {
            ++disagreements; // grazing contacts fall within the 1e-6 snapping; rare
            // The endpoints are not checked when the two methods disagree, since a grazing contact
            // may not give a meaningful segment.
            continue;
        }
        if (!hit)
            continue;
        ++hits;
        for (const Vector3f& x : {start, end})
        {
            ASSERT_TRUE(PointOnTriangle(x, a[0], a[1], a[2], 1e-4f)) << i;
            ASSERT_TRUE(PointOnTriangle(x, b[0], b[1], b[2], 1e-4f)) << i;
        }
    }
    // Guards against a run in which few pairs meet and the endpoint checks are hardly exercised.
    EXPECT_GT(hits, 1000);
    EXPECT_LE(disagreements, 2);
}

#undef ORVIK_TEST_SANITIZED

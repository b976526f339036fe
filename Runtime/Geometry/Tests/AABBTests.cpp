// Box corners, union, distance, containment and transforms.
#include <gtest/gtest.h>

#include <random>

#include "Runtime/Geometry/AABB.h"
#include "Testing/NearEquality.h"

// Pins the two corner orders, which differ: AABB numbers corners by sign bits, MinMaxAABB walks
// around each z face. Index 5 is binary 101, so x and z are high and y is low: (1, -2, 3).
TEST(AABB, CornerOrders)
{
    AABB box(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    Vector3f bits[8], ring[8];
    box.GetVertices(bits);
    MinMaxAABB(box).GetVertices(ring);
    EXPECT_VECTOR3_NEAR(Vector3f(1, -2, 3), bits[5], 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(-1, 2, 3), bits[6], 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(1, 2, -3), ring[2], 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(1, 2, 3), ring[6], 1e-5f);
    // Bit i of the index is the sign of axis i; the ring's first face is at low z.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ((i & 1) != 0, bits[i].x > 0);
        EXPECT_EQ((i & 2) != 0, bits[i].y > 0);
        EXPECT_EQ((i & 4) != 0, bits[i].z > 0);
        EXPECT_EQ(i >= 4, ring[i].z > 0);
    }
}

// A default MinMaxAABB is empty and must leave the other operand unchanged on either side of the
// union, hence the exact comparisons.
TEST(AABB, AddAABBIgnoresEmptyBoxes)
{
    MinMaxAABB empty;
    MinMaxAABB b(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    MinMaxAABB sum = AddAABB(empty, b);
    EXPECT_EQ(b.m_Min, sum.m_Min);
    EXPECT_EQ(b.m_Max, sum.m_Max);
    EXPECT_TRUE(AddAABB(empty, empty).IsEmpty());
    EXPECT_EQ(b.m_Min, AddAABB(b, empty).m_Min);

    // An infinite minimum on x and y alone does not make a box empty; z still runs from 0 to 1
    // here.
    MinMaxAABB partly(Vector3f(Vector3f::infinity, Vector3f::infinity, 0), Vector3f(1, 1, 1));
    EXPECT_FALSE(partly.IsEmpty());
    MinMaxAABB grown = AddAABB(b, MinMaxAABB(Vector3f(-1, 3, 3), Vector3f(2, 9, 4)));
    EXPECT_VECTOR3_NEAR(Vector3f(-1, 2, 3), grown.m_Min, 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(4, 9, 6), grown.m_Max, 1e-5f);
}

TEST(AABB, ClosestPointAndDistance)
{
    AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Vector3f point;
    float sqrDistance;
    // A point inside the box is its own closest point, at distance exactly 0.
    CalculateClosestPoint(Vector3f(0.5f, -0.2f, 0.9f), unit, point, sqrDistance);
    EXPECT_EQ(0.0f, sqrDistance);
    EXPECT_VECTOR3_NEAR(Vector3f(0.5f, -0.2f, 0.9f), point, 0.0f);
    CalculateClosestPoint(Vector3f(5, 0, 0), unit, point, sqrDistance);
    EXPECT_EQ(16.0f, sqrDistance);
    EXPECT_VECTOR3_NEAR(Vector3f(1, 0, 0), point, 1e-5f);
    // The box ends at 1 on each axis, so the point is 4 beyond it on x and 2 on y: 16 + 4.
    EXPECT_EQ(16.0f + 4.0f, CalculateSqrDistance(Vector3f(5, -3, 0), unit));

    AABB shifted(Vector3f(10, 0, 0), Vector3f(1, 2, 3));
    // The box spans x 9 to 11, y -2 to 2 and z -3 to 3. The point clamps to (9, 2, -3), with gaps
    // of 9, 3 and 2.
    CalculateClosestPoint(Vector3f(0, 5, -5), shifted, point, sqrDistance);
    EXPECT_VECTOR3_NEAR(Vector3f(9, 2, -3), point, 1e-5f);
    EXPECT_FLOAT_EQ(81.0f + 9.0f + 4.0f, sqrDistance);
}

TEST(AABB, ContainmentAndInside)
{
    // Spans -1 to 3 on each axis. The checks below fix the borders as inclusive, for a box within
    // itself and for points on a face or corner.
    AABB a(Vector3f(1, 1, 1), Vector3f(2, 2, 2));
    EXPECT_TRUE(IsContainedInAABB(a, a));
    EXPECT_TRUE(IsContainedInAABB(AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), a));
    // Only z fails: it spans 0.5 to 3.5 and passes the limit of 3.
    EXPECT_FALSE(IsContainedInAABB(AABB(Vector3f(1, 1, 2), Vector3f(1, 1, 1.5f)), a));
    EXPECT_TRUE(a.IsInside(Vector3f(3, 0, -1)));
    EXPECT_FALSE(a.IsInside(Vector3f(3.001f, 0, 0)));
    EXPECT_TRUE(MinMaxAABB(a).IsInside(Vector3f(-1, -1, -1)));

    AABB grown(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // Starting as a single point at the origin, the box must keep that point, so y spans -4 to 0
    // with centre -2 and extent 2.
    grown.Encapsulate(Vector3f(2, -4, 1));
    EXPECT_VECTOR3_NEAR(Vector3f(1, -2, 0.5f), grown.m_Center, 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(1, 2, 0.5f), grown.m_Extent, 1e-5f);
}

TEST(AABB, TransformsAgreeWithTheCornersTransformed)
{
    // A quarter turn about Z swaps the x and y extents.
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    Quaternionf quarter = AxisAngleToQuaternion(Vector3f::zAxis, 1.5707964f);
    AABB turned;
    TransformAABB(box, Vector3f(0, 0, 0), quarter, turned);
    // The turn takes (x, y) to (-y, x), so the centre (1, 2, 3) moves to (-2, 1, 3), while extents
    // stay positive.
    EXPECT_VECTOR3_NEAR(Vector3f(5, 4, 6), turned.m_Extent, 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(-2, 1, 3), turned.m_Center, 1e-5f);
    Matrix4x4f m;
    m.SetTR(Vector3f(0, 0, 0), quarter);
    AABB slow;
    TransformAABBSlow(box, m, slow);
    EXPECT_VECTOR3_NEAR(turned.m_Extent, slow.m_Extent, 1e-5f);
    EXPECT_VECTOR3_NEAR(turned.m_Center, slow.m_Center, 1e-5f);

    // Random affine transforms: the fast form equals the box around the eight corners.
    std::mt19937 engine(5u);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    for (int i = 0; i < 500; ++i)
    {
        // Extents must not be negative, hence fabs. C++ leaves the order of the constructor
        // arguments open, so compilers may draw different boxes from the same seed.
        AABB b(Vector3f(u(engine), u(engine), u(engine)), Vector3f(std::fabs(u(engine)), std::fabs(u(engine)), std::fabs(u(engine))));
        Vector3f position(u(engine), u(engine), u(engine));
        Quaternionf q = Normalize(Quaternionf(u(engine), u(engine), u(engine), u(engine)));
        Matrix4x4f trs;
        // The scale differs per axis, and the added 0.1 keeps x from collapsing to zero.
        trs.SetTRS(position, q, Vector3f(std::fabs(u(engine)) + 0.1f, 1.0f, 2.0f));
        AABB fast, reference;
        TransformAABB(b, trs, fast);
        TransformAABBSlow(b, trs, reference);
        EXPECT_VECTOR3_NEAR(reference.m_Center, fast.m_Center, 1e-4f);
        EXPECT_VECTOR3_NEAR(reference.m_Extent, fast.m_Extent, 1e-4f);

        // Moving a box out and back in gives a box around the original.
        AABB moved, back;
        TransformAABB(b, position, q, moved);
        InverseTransformAABB(moved, position, q, back);
        EXPECT_VECTOR3_NEAR(b.m_Center, back.m_Center, 1e-4f);
        // Each rotation refits an axis-aligned box, so the round trip can enlarge the extents but
        // keeps the centre. The original is shrunk slightly so that rounding does not fail the
        // containment check.
        EXPECT_TRUE(IsContainedInAABB(AABB(b.m_Center, b.m_Extent * 0.9999f), back));
    }
}

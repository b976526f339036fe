// Conventions and degenerate cases of the matrix, quaternion and vector operations.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Testing/NearEquality.h"

namespace
{
const float kPi = 3.14159265f;

// Clears the 16 stored elements before writing the diagonal, so the result does not depend on what
// the default constructor leaves behind. The fill has to come first or it would wipe the diagonal.
Matrix4x4f Diagonal(float a, float b, float c, float d)
{
    Matrix4x4f m;
    std::fill(m.m_Data, m.m_Data + 16, 0.0f);
    m.Get(0, 0) = a;
    m.Get(1, 1) = b;
    m.Get(2, 2) = c;
    m.Get(3, 3) = d;
    return m;
}
} // namespace

TEST(Matrix4x4, StorageIsColumnMajorWithTranslationAt12To14)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(7, 8, 9), AxisAngleToQuaternion(Vector3f::zAxis, 0.3f), Vector3f(2, 3, 4));
    // Row 0..2 of column 3 ("e03", "e13", "e23") are storage 12..14.
    EXPECT_EQ(7.0f, m.m_Data[12]);
    EXPECT_EQ(8.0f, m.m_Data[13]);
    EXPECT_EQ(9.0f, m.m_Data[14]);
    EXPECT_EQ(m.Get(0, 3), m.m_Data[12]);
    // The turn about z and the unequal scales make this tell the two storage orders apart: element
    // (1, 0) is 2·sin 0.3 ≈ 0.59, while (0, 1) is -3·sin 0.3 ≈ -0.89.
    EXPECT_EQ(m.Get(1, 0), m.m_Data[1]);
    // The scale sits in the columns: column 2 has length 4.
    EXPECT_NEAR(4.0f, Magnitude(m.GetAxisZ()), 1e-5f);
    // B acts first in A·B: translate after scale moves by the unscaled offset.
    Matrix4x4f t, s;
    t.SetTranslate(Vector3f(1, 0, 0));
    s.SetScale(Vector3f(10, 10, 10));
    // The scale takes x from 1 to 10 and the translation adds 1, giving 11. The opposite order
    // would give (1 + 1)·10 = 20.
    EXPECT_VECTOR3_NEAR(Vector3f(11, 0, 0), (t * s).MultiplyPoint3(Vector3f(1, 0, 0)), 1e-5f);
}

TEST(Matrix4x4, TranslateAndScaleActInLocalSpace)
{
    Matrix4x4f m;
    // The rotation and the scale of 2 matter here: with a plain translation in m, adding the
    // offset in parent space would give the same matrix as multiplying by t on the right.
    m.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f::yAxis, 0.7f), Vector3f(2, 2, 2));
    Matrix4x4f expected = m;
    Matrix4x4f t;
    t.SetTranslate(Vector3f(4, 5, 6));
    expected *= t;
    m.Translate(Vector3f(4, 5, 6));
    EXPECT_TRUE(CompareApproximately(expected, m, 1e-4f));

    Matrix4x4f s;
    s.SetScale(Vector3f(1, 2, 3));
    // Continues from the translated matrix, so this second comparison also depends on Translate.
    // The unequal factors 1, 2, 3 separate scaling the columns from scaling the rows.
    expected *= s;
    m.Scale(Vector3f(1, 2, 3));
    EXPECT_TRUE(CompareApproximately(expected, m, 1e-4f));
}

TEST(Matrix4x4, TRInverseUndoesTR)
{
    Vector3f p(3, -4, 5);
    // Normalised because the usual quaternion-to-matrix formula yields a pure rotation only for
    // unit length, and the raw components have length √0.94 ≈ 0.97.
    Quaternionf q = Normalize(Quaternionf(0.2f, -0.5f, 0.1f, 0.8f));
    Matrix4x4f tr, inverse;
    tr.SetTR(p, q);
    inverse.SetTRInverse(p, q);
    EXPECT_TRUE(CompareApproximately(tr * inverse, Matrix4x4f::identity, 1e-5f));
}

TEST(Matrix4x4, FullInverseSingularAndTinyPivots)
{
    // A zero column has no inverse: false and all zero.
    Matrix4x4f m = Diagonal(1, 2, 3, 4);
    m.Get(1, 1) = 0.0f;
    Matrix4x4f out;
    // Filled with 5 so that the zeros checked below must have been written by the failing call.
    std::fill(out.m_Data, out.m_Data + 16, 5.0f);
    EXPECT_FALSE(InvertMatrix4x4_Full(m.m_Data, out.m_Data));
    for (float e : out.m_Data)
        EXPECT_EQ(0.0f, e);

    // No tolerance: determinant 1e-30 still inverts.
    m = Diagonal(1e-10f, 1e-10f, 1e-10f, 1);
    ASSERT_TRUE(InvertMatrix4x4_Full(m.m_Data, out.m_Data));
    // Neighbouring floats near 1e10 are 1024 apart, so a tolerance of 1e4 allows about ten steps
    // of rounding in the large entries.
    EXPECT_TRUE(CompareApproximately(Diagonal(1e10f, 1e10f, 1e10f, 1), out, 1e4f));
    EXPECT_NEAR(1e10f, out.Get(0, 0), 1e4f);

    // Pivoting: a zero leading element needs a row swap.
    const float permutation[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    Matrix4x4f p(permutation);
    ASSERT_TRUE(InvertMatrix4x4_Full(p.m_Data, out.m_Data));
    // The matrix swaps axes 0 with 1 and 2 with 3, so it is symmetric and its own inverse. Its
    // elements are 0 and 1, which multiply and add without rounding, hence the zero tolerance.
    EXPECT_TRUE(CompareApproximately(p * out, Matrix4x4f::identity, 0.0f));
}

TEST(Matrix4x4, General3DInverseIgnoresBottomRowAndRejectsTinyScale)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Quaternionf::identity(), Vector3f(2, 2, 2));
    // Gives the bottom row values that no affine matrix has. The inverse must still come out with
    // 0 and 1 in these two places, as if the input row had been 0, 0, 0, 1.
    m.Get(3, 0) = 0.5f;
    m.Get(3, 3) = 7.0f;
    Matrix4x4f out;
    ASSERT_TRUE(InvertMatrix4x4_General3D(m.m_Data, out.m_Data));
    EXPECT_EQ(0.0f, out.Get(3, 0));
    EXPECT_EQ(1.0f, out.Get(3, 3));
    // The point (1, 2, 3) is the translation of m, where the origin lands, so the inverse has to
    // bring it back to the origin.
    EXPECT_VECTOR3_NEAR(Vector3f(0, 0, 0), out.MultiplyPoint3(Vector3f(1, 2, 3)), 1e-5f);

    // Determinant 1e-15, squared 1e-30 < 1e-25: singular.
    m.SetScale(Vector3f(1e-5f, 1e-5f, 1e-5f));
    EXPECT_FALSE(InvertMatrix4x4_General3D(m.m_Data, out.m_Data));
    // out still held the successful inverse from above, so the zeros show that a rejected matrix
    // overwrites the previous result.
    for (float e : out.m_Data)
        EXPECT_EQ(0.0f, e);

    // At the boundary: the determinant's single-precision square against 1e-25
    // in double precision, for the floats around its square root.
    int singular = 0;
    // Starts one float below the root and then steps down eight more. The 16 floats visited next
    // therefore run from nine steps below the root to six above it, across the point where the
    // answer flips.
    float d = std::nextafter(std::sqrt(1e-25f), 0.0f);
    for (int i = 0; i < 8; ++i)
        d = std::nextafter(d, 0.0f);
    for (int i = 0; i < 16; ++i, d = std::nextafter(d, 1.0f))
    {
        // The product is formed in float and widened afterwards. Widening d first would keep
        // digits that the float square rounds away and could move the boundary by a step.
        const bool expected = (double)(d * d) >= 1e-25;
        singular += !expected;
        // With ones in the other diagonal places the determinant is d itself, so no rounding from
        // other factors disturbs the boundary.
        EXPECT_EQ(expected, InvertMatrix4x4_General3D(Diagonal(d, 1, 1, 1).m_Data, out.m_Data)) << std::hexfloat << d;
    }
    // Together these two bounds require both outcomes to occur within the 16 floats. Otherwise the
    // loop could agree everywhere without reaching the threshold.
    EXPECT_GT(singular, 0);
    EXPECT_LT(singular, 16);
}

TEST(Matrix3x3, InvertOfSingularBecomesZero)
{
    // The second row is twice the first, so the determinant is exactly 0: 1·4 - 2·2 + 3·0.
    Matrix3x3f m(1, 2, 3, 2, 4, 6, 0, 0, 1);
    EXPECT_FALSE(m.Invert());
    for (float e : m.m_Data)
        EXPECT_EQ(0.0f, e);

    Matrix3x3f r;
    r.SetAxisAngle(Normalize(Vector3f(1, 2, 3)), 0.9f);
    r.Scale(Vector3f(2, 3, 4));
    Matrix3x3f normalMatrix = r;
    ASSERT_TRUE(normalMatrix.InvertTranspose());
    // A normal stays perpendicular to a transformed tangent.
    Vector3f tangent(1, -1, 0), normal(1, 1, 5);
    EXPECT_NEAR(0.0f, Dot(r.MultiplyVector3(tangent), normalMatrix.MultiplyVector3(normal)), 1e-4f);
}

TEST(Matrix4x4, ComputeTransformType)
{
    struct Case
    {
        // Passed as the scale of SetTRS, so these become the lengths of the matrix's three axis
        // columns.
        Vector3f lengths;
        TransformType expected;
    };
    // The first row is 0.00005 off unit length and counts as unscaled under the epsilon of 0.0001.
    // Three zero lengths are equal to one another and still classify as non-uniform, as does a
    // single zero.
    const Case cases[] = {
        {{1, 1, 1.00005f}, kTransformNoScale},  {{2, 2, 2}, kTransformUniformScale},    {{1, 2, 1}, kTransformNonUniformScale},
        {{0, 0, 0}, kTransformNonUniformScale}, {{1, 0, 1}, kTransformNonUniformScale},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(5, 6, 7), AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 1.0f), c.lengths);
        EXPECT_EQ(c.expected, ComputeTransformType(m, 0.0001f)) << c.lengths.x << " " << c.lengths.y << " " << c.lengths.z;
    }
}

TEST(Matrix4x4, PerspectiveWithTopBeforeBottomEqualsFrustum)
{
    Matrix4x4f a, b;
    // The two calls differ in the third and fourth arguments: SetPerspective takes 3.0 before
    // -0.5, SetFrustum the reverse. Swapping them in one call flips the vertical extent.
    a.SetPerspective(-1.0f, 2.0f, 3.0f, -0.5f, 0.1f, 100.0f);
    b.SetFrustum(-1.0f, 2.0f, -0.5f, 3.0f, 0.1f, 100.0f);
    EXPECT_TRUE(CompareApproximately(a, b, 0.0f));

    // Near maps to depth -1, far to +1, looking down -Z.
    Matrix4x4f p;
    p.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    Vector3f clip;
    ASSERT_TRUE(p.PerspectiveMultiplyPoint3(Vector3f(0, 0, -1), clip));
    EXPECT_NEAR(-1.0f, clip.z, 1e-6f);
    // A 90° field of view has a half angle of 45° with tangent 1, so at distance 10 the view is 10
    // wide to each side. The point x = 10 thus lies on the right edge, at clip x = 1.
    ASSERT_TRUE(p.PerspectiveMultiplyPoint3(Vector3f(10, 0, -10), clip));
    EXPECT_NEAR(1.0f, clip.z, 1e-6f);
    EXPECT_NEAR(1.0f, clip.x, 1e-6f);
}

TEST(Euler, RoundTripsAndWrapsNegativeAngles)
{
    // Angles are in radians. 1.49 sits just short of π/2 ≈ 1.571, near the gimbal lock but still
    // on the side where MatrixToEuler returns true.
    const Vector3f cases[] = {{0.3f, 1.2f, -0.4f}, {-1.4f, -3.0f, 2.5f}, {1.49f, 0.0f, 3.14159f}, {0.0f, 0.0f, 0.0f}};
    for (const Vector3f& e : cases)
    {
        Matrix3x3f fromEuler, fromQuaternion;
        EulerToMatrix(e, fromEuler);
        QuaternionToMatrix(EulerToQuaternion(e), fromQuaternion);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(fromEuler[i], fromQuaternion[i], 1e-5f);

        Vector3f back;
        EXPECT_TRUE(MatrixToEuler(fromEuler, back));
        for (int k = 0; k < 3; ++k)
        {
            // Negative angles come back one full turn higher, so -0.4 returns as about 5.883.
            // Values within 0.0001 below zero are expected unchanged, which keeps rounding noise
            // around 0 from being compared with 2π.
            float expected = e[k] < -0.0001f ? e[k] + 2.0f * kPi : e[k];
            EXPECT_NEAR(expected, back[k], 1e-4f) << k;
        }
    }
}

TEST(Euler, GimbalLockAtPlusAndMinusNinetyDegrees)
{
    Matrix3x3f m;
    m.SetAxisAngle(Vector3f::xAxis, kPi / 2.0f);
    Vector3f angles;
    // False reports the lock, not a failure to write: the angles are still filled in, with z set
    // to 0.
    EXPECT_FALSE(MatrixToEuler(m, angles));
    EXPECT_FLOAT_EQ(kPi / 2.0f, angles.x);
    EXPECT_EQ(0.0f, angles.z);

    m.SetAxisAngle(Vector3f::xAxis, -kPi / 2.0f);
    EXPECT_FALSE(MatrixToEuler(m, angles));
    // This is 3π/2, the value of -π/2 after the same wrap by 2π.
    EXPECT_FLOAT_EQ(4.712389f, angles.x);
    EXPECT_EQ(0.0f, angles.z);

    // The lost z is folded into y: the rotation is still the same.
    Vector3f e(kPi / 2.0f, 0.4f, 0.3f);
    // With x at 90° the y and z turns share one axis, so the original 0.4 and 0.3 cannot be
    // recovered separately. The matrices are compared instead of the angles.
    EulerToMatrix(e, m);
    EXPECT_FALSE(MatrixToEuler(m, angles));
    Matrix3x3f back;
    EulerToMatrix(angles, back);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], back[i], 1e-3f);
}

TEST(Rotation, LookRotation)
{
    Quaternionf q(9, 9, 9, 9);
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 1, 0), &q));
    // The view and up vectors already match the axes, so the result is the identity. The absolute
    // value admits w = -1, since q and -q are the same rotation.
    EXPECT_NEAR(1.0f, std::fabs(q.w), 1e-6f);

    Quaternionf untouched(9, 9, 9, 9);
    // With up parallel to the view there is no sideways axis to build from. The quaternion version
    // then leaves its output alone, while the matrix version below writes the identity when given
    // a zero view.
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 0, 1), &untouched));
    EXPECT_EQ(Quaternionf(9, 9, 9, 9), untouched);

    Matrix3x3f m;
    EXPECT_FALSE(LookRotationToMatrix(Vector3f::zero, Vector3f::yAxis, &m));
    EXPECT_TRUE(m.IsIdentity());

    // +Z is the view, +X = up × view.
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &m));
    EXPECT_VECTOR3_NEAR(Vector3f(1, 0, 0), m.GetColumn(2), 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(0, 0, -1), m.GetColumn(0), 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(0, 1, 0), m.GetColumn(1), 1e-5f);
}

TEST(Rotation, FromToRotation)
{
    struct Case
    {
        Vector3f from, to, diagonal;
    };
    // Opposite vectors leave the turning axis open, so these rows pin the choice: X to -X turns
    // about Y, and Z to -Z turns about X.
    const Case halfTurns[] = {{{1, 0, 0}, {-1, 0, 0}, {-1, 1, -1}}, {{0, 0, 1}, {0, 0, -1}, {1, -1, -1}}};
    for (const Case& c : halfTurns)
    {
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(r == col ? c.diagonal[r] : 0.0f, m.Get(r, col), 1e-6f);
    }

    // A general pair: the matrix and the safe quaternion both turn from into to.
    Vector3f from = Normalize(Vector3f(1, 2, 3)), to = Normalize(Vector3f(-2, 1, 0.5f));
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    EXPECT_VECTOR3_NEAR(to, m.MultiplyVector3(from), 1e-5f);
    // A reflection could also carry from onto to; a determinant of +1 rules that out.
    EXPECT_NEAR(1.0f, m.GetDeterminant(), 1e-5f);
    // The factors 5 and 0.1 leave the directions unchanged, so the quaternion must not depend on
    // the lengths of its inputs. The next line covers an input too short to give a direction,
    // which yields the identity.
    EXPECT_VECTOR3_NEAR(to, RotateVectorByQuat(FromToQuaternionSafe(from * 5.0f, to * 0.1f), from), 1e-5f);
    EXPECT_EQ(Quaternionf::identity(), FromToQuaternionSafe(Vector3f(0, 0, 1e-6f), to));
}

TEST(Quaternion, SlerpTakesTheShortArcAndLerpsWhenClose)
{
    Quaternionf q = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    for (float t : {0.0f, 0.3f, 1.0f})
    {
        // -q is the same rotation as q, so the short arc between them has no length and r must
        // match q for t = 0, 0.3 and 1.
        Quaternionf r = Slerp(q, -q, t);
        EXPECT_TRUE(CompareApproximately(q, r, 1e-5f)) << t;
    }

    // 1° apart: the normalised linear path.
    Quaternionf a = AxisAngleToQuaternion(Vector3f::yAxis, 0.0f);
    Quaternionf b = AxisAngleToQuaternion(Vector3f::yAxis, Deg2Rad(1.0f));
    Quaternionf mid = Slerp(a, b, 0.5f);
    EXPECT_TRUE(CompareApproximately(Normalize(a + b), mid, 1e-6f));

    // Far apart: a constant angular speed.
    Quaternionf c = AxisAngleToQuaternion(Vector3f::yAxis, 2.0f);
    // A quarter of 2 radians is 0.5. Normalised linear interpolation would give about 0.467 here,
    // well outside the tolerance.
    EXPECT_NEAR(0.5f, AngularDistance(a, Slerp(a, c, 0.25f)), 1e-5f);
    EXPECT_NEAR(2.0f, AngularDistance(a, c), 1e-5f);
}

TEST(Vector3, RotateTowardsMoveTowardsAndSlerp)
{
    EXPECT_VECTOR3_NEAR(Vector3f(0, 1, 0), OrthoNormalVectorFast(Vector3f(1, 0, 0)), 1e-5f);
    // Opposite directions have no unique turning plane; the expected result fixes the turn through
    // -Z. The length grows from 1 towards 2 but is held to a step of 0.5, giving 1.5.
    EXPECT_VECTOR3_NEAR(Vector3f(0, 0, -1.5f), RotateTowards(Vector3f(1, 0, 0), Vector3f(-2, 0, 0), kPi / 2.0f, 0.5f), 1e-5f);
    // Shrinking by at most maxMagnitudeDelta while turning by at most maxRadiansDelta.
    Vector3f r = RotateTowards(Vector3f(3, 0, 0), Vector3f(0, 1, 0), 0.1f, 0.5f);
    EXPECT_NEAR(2.5f, Magnitude(r), 1e-5f);
    EXPECT_NEAR(0.1f, std::acos(r.x / Magnitude(r)), 1e-5f);

    EXPECT_VECTOR3_NEAR(Vector3f(1, 0, 0), MoveTowards(Vector3f(0, 0, 0), Vector3f(10, 0, 0), 1.0f), 1e-5f);
    // The remaining distance of 0.5 is less than the step of 1, so the result stops at the target
    // instead of overshooting to 10.5. The negative step on the next line moves away from the
    // target.
    EXPECT_VECTOR3_NEAR(Vector3f(10, 0, 0), MoveTowards(Vector3f(9.5f, 0, 0), Vector3f(10, 0, 0), 1.0f), 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(-1, 0, 0), MoveTowards(Vector3f(0, 0, 0), Vector3f(10, 0, 0), -1.0f), 1e-5f);

    // Vector slerp turns the direction and interpolates the length.
    Vector3f s = Slerp(Vector3f(2, 0, 0), Vector3f(0, 4, 0), 0.5f);
    EXPECT_NEAR(3.0f, Magnitude(s), 1e-5f);
    EXPECT_VECTOR3_NEAR(Normalize(Vector3f(1, 1, 0)), Normalize(s), 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(0, 0, -1), Normalize(Slerp(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f)) * 1.0f, 1e-5f);
}

TEST(Vector3, NormalizeRobust)
{
    struct Case
    {
        Vector3f input, expected;
    };
    // The last two rows are the range limits. 1e-30 is treated as having no direction and gives
    // the fallback (0, 1, 0); the square of 1e30 exceeds the float range, so a plain length
    // calculation would overflow.
    const Case cases[] = {
        {{0.000005f, 0, -3}, {0, 0, -1}},
        {{2, 2, 1}, {2.0f / 3.0f, 2.0f / 3.0f, 1.0f / 3.0f}},
        {{1, 0, -3}, Normalize(Vector3f(1, 0, -3))},
        {{-4, 3, 0}, {-0.8f, 0.6f, 0}},
        {{1e-30f, 0, 0}, {0, 1, 0}},
        {{1e30f, -1e30f, 1e30f}, Normalize(Vector3f(1, -1, 1))},
    };
    for (const Case& c : cases)
    {
        float invLength = -1.0f;
        Vector3f n = NormalizeRobust(c.input, invLength);
        EXPECT_VECTOR3_NEAR(c.expected, n, 1e-6f);
        // Scaling down by 1e20 before squaring keeps the 1e30 row finite: its components become
        // 1e10 and their squares 1e20.
        float length = Magnitude(Vector3f(c.input.x / 1e20f, c.input.y / 1e20f, c.input.z / 1e20f)) * 1e20f;
        // The fallback vector doubles as the marker for the degenerate row, where the inverse
        // length is reported as 0 rather than as a huge number.
        if (c.expected == Vector3f(0, 1, 0))
        {
            EXPECT_EQ(0.0f, invLength);
        }
        else
        {
            EXPECT_NEAR(1.0f, invLength * length, 1e-5f);
        }
    }
}

TEST(Vector3, OrthoNormalize)
{
    // u has no direction and becomes the X axis. v is already perpendicular to that and just
    // shortens to unit length, and w keeps what is left of (1, 1, 1) after its X and Y parts are
    // removed.
    Vector3f u(0, 0, 0), v(0, 3, 0), w(1, 1, 1);
    OrthoNormalize(&u, &v, &w);
    EXPECT_VECTOR3_NEAR(Vector3f(1, 0, 0), u, 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(0, 1, 0), v, 1e-5f);
    EXPECT_VECTOR3_NEAR(Vector3f(0, 0, 1), w, 1e-5f);

    // v parallel to u falls back to an orthogonal vector; w then to u × v.
    Vector3f a(2, 0, 0), b(5, 0, 0), c(7, 0, 0);
    OrthoNormalize(&a, &b, &c);
    EXPECT_NEAR(0.0f, Dot(a, b), 1e-6f);
    EXPECT_VECTOR3_NEAR(Cross(a, b), c, 1e-5f);

    Matrix3x3f m(1, 0.1f, 0, 0.2f, 1, 0, 0, 0.3f, 2);
    OrthoNormalize(m);
    // Builds the transpose times the matrix, which is the identity exactly when the axes have unit
    // length and are mutually perpendicular.
    Matrix3x3f product = m;
    product.Transpose();
    product *= m;
    EXPECT_TRUE(product.IsIdentity(1e-5f));
}

// The animation math against oracles in double precision written here:
// rotations as matrices from axis and angle (Rodrigues), the library's
// trigonometry for the approximations.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "Runtime/gaitrix/generic/Axes.h"
#include "Runtime/gaitrix/generic/Math.h"

using namespace math;

namespace
{
typedef std::array<double, 3> Vec3;
typedef std::array<double, 9> Mat3; // row major

const double kPiD = 3.14159265358979323846;

Mat3 AxisAngle(Vec3 axis, double angle)
{
    const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const double x = axis[0] / n, y = axis[1] / n, z = axis[2] / n;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    return {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
            t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
}

Mat3 Multiply(const Mat3& a, const Mat3& b)
{
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}

Vec3 Apply(const Mat3& m, const Vec3& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2], m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

// The unit quaternion (x, y, z, w) of a rotation by `angle` about `axis`.
float4 Quat(Vec3 axis, double angle)
{
    const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const double s = std::sin(angle / 2) / n;
    return float4(float(axis[0] * s), float(axis[1] * s), float(axis[2] * s), float(std::cos(angle / 2)));
}

// Rz(z) · Ry(y) · Rx(x): X applied first.
float4 EulerQuat(double x, double y, double z)
{
    return QuatMul(Quat({0, 0, 1}, z), QuatMul(Quat({0, 1, 0}, y), Quat({1, 0, 0}, x)));
}

// The angle between two rotations, whatever their quaternions' signs and
// small differences of length (from the chord between the unit quaternions,
// which stays accurate near 0).
double RotationDistance(const float4& a, const float4& b)
{
    const double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z + double(a.w) * a.w);
    const double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z + double(b.w) * b.w);
    const double sign = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w < 0 ? -1 : 1;
    double chord = 0;
    for (int k = 0; k < 4; ++k)
    {
        const double d = a[k] / la - sign * b[k] / lb;
        chord += d * d;
    }
    return 4 * std::asin(std::min(1.0, std::sqrt(chord) / 2));
}

void ExpectNear(const float4& v, const Vec3& expected, double tolerance, const char* what)
{
    EXPECT_NEAR(v.x, expected[0], tolerance) << what;
    EXPECT_NEAR(v.y, expected[1], tolerance) << what;
    EXPECT_NEAR(v.z, expected[2], tolerance) << what;
}

// The most that one Newton step leaves of an estimate good to 12 bits,
// with the scale constants and float rounding on top.
const double kNewtonError = 1e-6;
} // namespace

TEST(GaitrixMath, NormalizeIsWithinOneNewtonStepOfExact)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> lane(-1, 1);
    std::uniform_real_distribution<float> exponent(-20, 20);
    for (int i = 0; i < 20000; ++i)
    {
        const float scale = std::exp2(exponent(random));
        const float4 v(lane(random) * scale, lane(random) * scale, lane(random) * scale, lane(random) * scale);
        const double length = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z + double(v.w) * v.w);
        if (length == 0)
            continue;
        const float4 n = Normalize(v);
        for (int k = 0; k < 4; ++k)
            ASSERT_NEAR(n[k], v[k] / length, kNewtonError) << i;
    }
}

TEST(GaitrixMath, ReciprocalIsWithinOneNewtonStepOfExact)
{
    for (double x = 1e-6; x < 1e6; x *= 1.0137)
    {
        for (const double sign : {1.0, -1.0})
        {
            const float value = float(sign * x);
            const float4 r = Reciprocal(float4(value, value, value, value));
            ASSERT_NEAR(r.x * double(value), 1.0, kNewtonError) << value;
        }
    }
}

TEST(GaitrixMath, ArcTangentStaysWithinItsBound)
{
    double worst = 0;
    for (double radius : {1e-3, 0.5, 1.0, 37.0, 1e5})
    {
        for (int i = 0; i <= 20000; ++i)
        {
            const double angle = -kPiD + 2 * kPiD * i / 20000;
            const float y = float(radius * std::sin(angle)), x = float(radius * std::cos(angle));
            worst = std::max(worst, std::fabs(Atan2(y, x) - std::atan2(double(y), double(x))));
        }
    }
    EXPECT_LT(worst, 0.0055);
}

TEST(GaitrixMath, ArcSineStaysWithinItsBound)
{
    double worst = 0;
    for (int i = 0; i <= 100000; ++i)
    {
        const float u = float(-1.0 + 2.0 * i / 100000);
        worst = std::max(worst, std::fabs(Asin(u) - std::asin(double(u))));
    }
    EXPECT_LT(worst, 0.001);
}

TEST(GaitrixMath, SineAndCosineInTurns)
{
    double worst = 0;
    for (int i = 0; i <= 100000; ++i)
    {
        const float x = float(-0.25 + 0.5 * i / 100000);
        worst = std::max(worst, std::fabs(SinTurnsPolynomial(x) - std::sin(2 * kPiD * x)));
    }
    EXPECT_LT(worst, 0.0004);

    // The same accuracy over several turns, for both functions.
    for (int i = 0; i <= 60000; ++i)
    {
        const float h = float(-3.0 + 6.0 * i / 60000);
        float s, c;
        SinCosTurns(h, s, c);
        ASSERT_NEAR(s, std::sin(2 * kPiD * h), 0.0004) << h;
        ASSERT_NEAR(c, std::cos(2 * kPiD * h), 0.0004) << h;
    }
}

TEST(GaitrixMath, QuaternionProductAppliesTheRightHandSideFirst)
{
    const Mat3 ra = AxisAngle({1, 2, 3}, 0.7), rb = AxisAngle({-2, 1, 0.5}, 2.1);
    const float4 a = Quat({1, 2, 3}, 0.7), b = Quat({-2, 1, 0.5}, 2.1);
    const Vec3 v{0.3, -1.2, 2.5};
    const float4 fv(0.3f, -1.2f, 2.5f, 0.0f);

    ExpectNear(QuatRotate(a, fv), Apply(ra, v), 1e-5, "rotate");
    ExpectNear(QuatRotate(QuatMul(a, b), fv), Apply(Multiply(ra, rb), v), 1e-5, "a·b");
    ExpectNear(QuatRotate(QuatConj(a), QuatRotate(a, fv)), v, 1e-5, "conjugate");
    ExpectNear(QuatXAxis(a), Apply(ra, {1, 0, 0}), 1e-6, "X axis");
    EXPECT_EQ(QuatRotate(a, fv).w, 0.0f);
}

TEST(GaitrixMath, WeightedRotationsAndBlends)
{
    // Weight scales x, y, z only, then normalises: for a rotation of 2t a
    // weight w gives the half-angle tangent w tan(t).
    const float4 q = Quat({0, 0, 1}, 1.2);
    const float4 half = QuatWeight(q, float1(0.5f));
    EXPECT_NEAR(half.z / half.w, 0.5 * std::tan(0.6), 1e-5);

    // A blend takes the short way whichever sign the other quaternion has.
    const float4 a = Quat({0, 1, 0}, 0.2), b = Quat({0, 1, 0}, 0.6);
    const float4 negated = -b;
    for (const float4& other : {b, negated})
    {
        const float4 mid = QuatLerp(a, other, float1(0.5f));
        EXPECT_LT(RotationDistance(mid, Quat({0, 1, 0}, 0.4)), 1e-4);
        EXPECT_GT(mid.w, 0.0f);
    }
    EXPECT_GT(Dot(QuatSignAlign(a, negated), a), 0.0f);
}

TEST(GaitrixMath, TangentFormOfAZeroWDividesByAMillionth)
{
    const float4 t = QuatToTangent(float4(0.5f, -0.25f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(t.x, 0.5f / 0.000001f);
    EXPECT_FLOAT_EQ(t.y, -0.25f / 0.000001f);
    EXPECT_FLOAT_EQ(t.z, 1.0f / 0.000001f);
    EXPECT_EQ(t.w, 0.0f);
    // And back: normalise(x, y, z, 1).
    const float4 q = Quat({1, 1, 0}, 0.8);
    EXPECT_LT(RotationDistance(TangentToQuat(QuatToTangent(q)), q), 1e-5);
}

TEST(GaitrixMath, FrameQuaternionCoversItsFourForms)
{
    struct Case
    {
        Vec3 axis;
        double angle;
        int form; // 1: X.x < 0, Y.y - Z.z >= 0; 2: X.x < 0, Y.y - Z.z < 0; 3: X.x >= 0, Y.y + Z.z >= 0; 4: X.x >= 0, Y.y + Z.z < 0
    };
    const Case cases[] = {
        {{0.1, 1, 0.05}, 3.0, 1},
        {{0.05, 0.1, 1}, 3.0, 2},
        {{1, 2, 3}, 0.5, 3},
        {{1, 0.1, -0.05}, 3.0, 4},
    };
    for (const Case& c : cases)
    {
        const Mat3 r = AxisAngle(c.axis, c.angle);
        auto column = [&](int j)
        { return float4(static_cast<float>(r[j]), static_cast<float>(r[3 + j]), static_cast<float>(r[6 + j]), 0); };
        const float4 X = column(0), Y = column(1), Z = column(2);
        const int form = X.x < 0 ? (Y.y - Z.z >= 0 ? 1 : 2) : (Y.y + Z.z >= 0 ? 3 : 4);
        ASSERT_EQ(form, c.form) << "the case's rotation falls into another form";
        EXPECT_LT(RotationDistance(FrameToQuat(X, Y, Z), Quat(c.axis, c.angle)), 1e-5) << "form " << c.form;
    }
}

TEST(GaitrixMath, TransformsComposeInvertAndRelate)
{
    const xform a(float4(1, 2, 3, 0), Quat({1, 0, 1}, 0.9), float4(2, 2, 2, 1));
    const xform b(float4(-0.5f, 0.25f, 4, 0), Quat({0, 1, 2}, -1.4), float4(0.5f, 1.5f, 0.75f, 1));
    const float4 p(0.7f, -0.2f, 1.1f, 0);

    // Applying a · b is applying b, then a (a's scale is uniform, so the
    // composition is exact).
    EXPECT_LT(Length(XformMulPoint(XformMul(a, b), p) - XformMulPoint(a, XformMulPoint(b, p))), 1e-5f);
    // The inverse undoes the transform.
    EXPECT_LT(Length(XformMulPoint(XformInvert(a), XformMulPoint(a, p)) - p), 1e-5f);
    EXPECT_LT(Length(XformMulPoint(XformMulInv(a, a), p) - p), 1e-5f);
    // Local from global recovers the child's local transform.
    const xform local = XformLocalFromGlobal(XformMul(a, b), a);
    EXPECT_LT(Length(local.t - b.t), 1e-5f);
    EXPECT_LT(RotationDistance(local.q, b.q), 1e-5);
    EXPECT_LT(Length(local.s - b.s), 1e-6f);
}

TEST(GaitrixMuscles, DefaultAxesGiveTheEulerAnglesUnchanged)
{
    const Axes axes;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> roll(-3.0, 3.0), pitch(-1.5, 1.5);
    for (int i = 0; i < 2000; ++i)
    {
        const double x = roll(random), y = pitch(random), z = roll(random);
        const float4 muscles = RotationToMuscles(axes, EulerQuat(x, y, z));
        // Each angle comes from one arc tangent or arc sine.
        ASSERT_NEAR(muscles.x, x, 0.006) << i;
        ASSERT_NEAR(muscles.y, y, 0.006) << i;
        ASSERT_NEAR(muscles.z, z, 0.006) << i;
        EXPECT_EQ(muscles.w, 0.0f);
    }
    // And back: the values as raw Euler angles.
    const float4 q = MusclesToRotation(axes, float4(0.4f, -0.3f, 1.2f, 0));
    EXPECT_LT(RotationDistance(q, EulerQuat(0.4, -0.3, 1.2)), 0.002);
}

TEST(GaitrixMuscles, LimitProjectionAndUnprojection)
{
    Limit limit;
    limit.m_Min = float4(-0.5f, 0.0f, 0.25f, -1);
    limit.m_Max = float4(0.0f, 2.0f, -0.75f, 1);
    // Negative and positive sides per lane: divided by the limit, 0 where it
    // is 0, kept where it has the wrong sign.
    struct Case
    {
        float4 angles;
        float4 values;
    };
    const Case cases[] = {
        {float4(-0.25f, -3.0f, -0.5f, 0), float4(-0.5f, 0.0f, -0.5f, 0)},
        {float4(0.25f, 1.0f, 0.5f, 0), float4(0.0f, 0.5f, 0.5f, 0)},
    };
    for (const Case& c : cases)
    {
        const float4 v = LimitProject(limit, c.angles);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(v[k], c.values[k]) << k;
    }
    // 1 and -1 unproject to exactly the limits on lanes whose limit has its
    // side's sign; a limit of 0 locks its side.
    Limit proper;
    proper.m_Min = float4(-0.7f, -1.3f, -0.2f, 0);
    proper.m_Max = float4(0.9f, 0.4f, 2.2f, 0);
    const float4 top = LimitUnproject(proper, float4(1, 1, 1, 0));
    const float4 bottom = LimitUnproject(proper, float4(-1, -1, -1, 0));
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(top[k], proper.m_Max[k]);
        EXPECT_EQ(bottom[k], proper.m_Min[k]);
    }
    const float4 locked = LimitUnproject(limit, float4(0.3f, -0.6f, 0.5f, 0));
    EXPECT_EQ(locked.x, 0.0f); // max 0
    EXPECT_EQ(locked.y, 0.0f); // min 0
    // The default limit is the identity both ways.
    const Limit identity;
    const float4 some(-2.5f, 0.5f, 3.0f, 0);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(LimitProject(identity, some)[k], some[k]);
        EXPECT_EQ(LimitUnproject(identity, some)[k], some[k]);
    }
}

TEST(GaitrixMuscles, WrapBeyondPiBeforeHalving)
{
    for (UInt32 type : {0u, 1u, 2u})
    {
        Axes axes;
        axes.m_Type = type;
        axes.m_Limit.m_Min = float4(-8, -8, -8, 0);
        axes.m_Limit.m_Max = float4(8, 8, 8, 0);
        // 4 radians is -2.28 radians, and 3 pi is pi.
        const float4 beyond = MusclesToRotation(axes, float4(4.0f / 8, 0, 0, 0));
        const float4 wrapped = MusclesToRotation(axes, float4(float((4 - 2 * kPiD) / 8), 0, 0, 0));
        EXPECT_LT(RotationDistance(beyond, wrapped), 0.002) << type;
        for (float value : {float(kPiD / 8), float(-kPiD / 8), float(3 * kPiD / 8), 1.0f, -1.0f})
        {
            const float4 q = MusclesToRotation(axes, float4(value, value, value, 0));
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE(std::isfinite(q[k])) << type << " " << value;
        }
    }
}

TEST(GaitrixMuscles, GimbalLockCarriesTheRotationInX)
{
    const Axes axes;
    for (const double pitch : {-kPiD / 2, kPiD / 2})
    {
        const float4 q = EulerQuat(0.6, pitch, -0.3);
        const float4 muscles = RotationToMuscles(axes, q);
        EXPECT_EQ(muscles.z, 0.0f) << pitch;
        EXPECT_FLOAT_EQ(muscles.y, float(pitch)) << pitch;
        EXPECT_LT(RotationDistance(MusclesToRotation(axes, muscles), q), 0.012) << pitch;
    }
}

TEST(GaitrixMuscles, RotationToMusclesAndBackForTypesZeroToTwo)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> lane(-1, 1), angle(-3.0, 3.0), limit(0.3, 2.5);
    for (int i = 0; i < 3000; ++i)
    {
        Axes axes;
        axes.m_Type = UInt32(i % 3);
        axes.m_PreQ = Quat({lane(random), lane(random), lane(random) + 2}, angle(random));
        axes.m_PostQ = Quat({lane(random) + 2, lane(random), lane(random)}, angle(random));
        axes.m_Sgn = float4(i & 1 ? -1.0f : 1.0f, i & 2 ? -1.0f : 1.0f, i & 4 ? -1.0f : 1.0f, 1);
        axes.m_Limit.m_Min = float4(-float(limit(random)), -float(limit(random)), -float(limit(random)), 0);
        axes.m_Limit.m_Max = float4(float(limit(random)), float(limit(random)), float(limit(random)), 0);
        // A joint rotation whose rotation in the frame stays below 2.5
        // radians: every muscle angle stays well inside pi.
        const float4 qa = Quat({lane(random), lane(random), lane(random) + 0.1}, 2.5 * lane(random));
        const float4 q = Normalize(QuatMul(QuatMul(axes.m_PreQ, qa), QuatConj(axes.m_PostQ)));
        const float4 back = MusclesToRotation(axes, RotationToMuscles(axes, q));
        ASSERT_LT(RotationDistance(back, q), 0.005) << "type " << axes.m_Type << " case " << i;
    }
}

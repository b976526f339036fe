/*
 * Converts joint rotations to limit-normalised muscle values and back. One direction moves a
 * quaternion into the axes frame, splits it into three angles in DecomposeAngles and divides them
 * by the limits; the other unprojects, rebuilds a quaternion from half angles and leaves the frame
 * through FromAxes. Both directions switch on m_Type and must agree on the order of composition.
 * Nothing is kept between calls.
 */
#include "Runtime/gaitrix/generic/Axes.h"

#include <cmath>

namespace math
{
namespace
{
// Nearest to pi/2 that a half angle may come: its tangent stays finite.
const float kHalfAngleLimit = 1.5707954f;
// Beyond this |N| the Euler decomposition is taken as locked.
const float kGimbalThreshold = 0.49999899f;

float ProjectLane(float v, float min, float max)
{
    if (v < 0.0f)
        return min < 0.0f ? v / -min : (min > 0.0f ? v : 0.0f);
    return max > 0.0f ? v / max : (max < 0.0f ? v : 0.0f);
}

float UnprojectLane(float v, float min, float max)
{
    if (v < 0.0f)
        return min < 0.0f ? v * -min : (min > 0.0f ? v : 0.0f);
    return max > 0.0f ? v * max : (max < 0.0f ? v : 0.0f);
}

float Negated(float v, float sign)
{
    // Tests the sign bit rather than comparing with zero, so a stored -0.0 negates too.
    return std::signbit(sign) ? -v : v;
}

// The tangent of the half angle of a muscle angle, wrapped into [-pi, pi)
// and kept short of pi/2.
float HalfAngleTangent(float angle)
{
    // Adding pi before the whole turns are removed centres the range on zero: 270 degrees becomes
    // 450, then 90, then -90.
    const float a = std::fabs(angle) + kPi;
    // sign(angle) times the magnitude wrapped into [-pi, pi).
    const float wrapped = std::copysign(1.0f, angle) * (a - std::trunc(a / kTwoPi) * kTwoPi - kPi);
    float half = wrapped * 0.5f;
    // At exactly half a turn the cosine would approach zero and the quotient below would blow up.
    half = std::fmin(std::fmax(half, -kHalfAngleLimit), kHalfAngleLimit);
    float sine, cosine;
    // SinCosTurns takes its argument in turns, hence the division by two pi.
    SinCosTurns(half * kInverseTwoPi, sine, cosine);
    return sine / cosine;
}
} // namespace

float4 LimitProject(const Limit& limit, const float4& angles)
{
    return float4(ProjectLane(angles.x, limit.m_Min.x, limit.m_Max.x), ProjectLane(angles.y, limit.m_Min.y, limit.m_Max.y),
                  ProjectLane(angles.z, limit.m_Min.z, limit.m_Max.z), ProjectLane(angles.w, limit.m_Min.w, limit.m_Max.w));
}

float4 LimitUnproject(const Limit& limit, const float4& values)
{
    return float4(UnprojectLane(values.x, limit.m_Min.x, limit.m_Max.x), UnprojectLane(values.y, limit.m_Min.y, limit.m_Max.y),
                  UnprojectLane(values.z, limit.m_Min.z, limit.m_Max.z), UnprojectLane(values.w, limit.m_Min.w, limit.m_Max.w));
}

float4 ToAxes(const Axes& axes, const float4& q)
{
    // Exact inverse of FromAxes for unit quaternions: each frame rotation is cancelled on its own
    // side, so the operand order matters.
    return float4(simd::Normalize(simd::QuatMul(simd::QuatMul(simd::QuatConj(axes.m_PreQ.m()), q.m()), axes.m_PostQ.m())));
}

float4 FromAxes(const Axes& axes, const float4& qa)
{
    return float4(simd::Normalize(simd::QuatMul(simd::QuatMul(axes.m_PreQ.m(), qa.m()), simd::QuatConj(axes.m_PostQ.m()))));
}

namespace
{
// The angles of a rotation (x, y, z, w) in the axes frame, by the axes' type.
inline void DecomposeAngles(const Axes& axes, float x, float y, float z, float w, float angles[3])
{
    if (axes.m_Type == 3)
    {
        // For a unit quaternion n is minus half the sine of the y angle, so it reaches 0.5 in
        // magnitude at a quarter turn.
        const float n = x * z - y * w;
        if (n >= kGimbalThreshold)
        {
            // Here x and z turn about the same line, so z is fixed at 0 and x carries the whole
            // remaining turn.
            angles[0] = Atan2(x * w - y * z, -x * z - y * w);
            angles[1] = -kHalfPi;
            angles[2] = 0.0f;
        }
        else if (n <= -kGimbalThreshold)
        {
            angles[0] = Atan2(x * y - w * z, y * y + w * w - 0.5f);
            angles[1] = kHalfPi;
            angles[2] = 0.0f;
        }
        else
        {
            // Both arguments hold the same factor, half the cosine of y, which cancels in the
            // quotient. The -0.5 terms rely on a unit quaternion.
            angles[0] = Atan2(x * w + y * z, z * z + w * w - 0.5f);
            angles[1] = -Asin(2.0f * n);
            angles[2] = Atan2(x * y + w * z, x * x + w * w - 0.5f);
        }
        return;
    }
    // The tangents of the half angles.
    const float wt = w == 0.0f ? 0.000001f : w;
    // Dividing by w gives q and -q the same angles.
    const float tx = x / wt, ty = y / wt, tz = z / wt;
    float vy = ty, vz = tz;
    if (axes.m_Type == 1 || axes.m_Type == 2)
    {
        // Undoes the product built in MusclesToRotation, leaving the y and z tangents free of the
        // x twist. For type 1, tangents (1, 0.5, 0) are built as (1, 0.5, -0.5); here d is 2,
        // giving vy 0.5 and vz 0.
        const float d = 1.0f + tx * tx;
        vy = axes.m_Type == 1 ? (ty - tz * tx) / d : (ty + tz * tx) / d;
        vz = axes.m_Type == 1 ? (ty * tx + tz) / d : (tz - ty * tx) / d;
    }
    const float4& sign = axes.m_Sgn;
    // Signs come off only after the twist is removed, mirroring the rebuild, which applies them
    // before combining.
    angles[0] = 2.0f * std::atan(Negated(tx, sign.x));
    angles[1] = 2.0f * std::atan(Negated(vy, sign.y));
    angles[2] = 2.0f * std::atan(Negated(vz, sign.z));
}
} // namespace

float4 AxesAngles(const Axes& axes, const float4& qa)
{
    float angles[3];
    DecomposeAngles(axes, qa.x, qa.y, qa.z, qa.w, angles);
    return float4(angles[0], angles[1], angles[2], 0.0f);
}

float4 RotationToMuscles(const Axes& axes, const float4& q)
{
    const __m128 qa = simd::Normalize(simd::QuatMul(simd::QuatMul(simd::QuatConj(axes.m_PreQ.m()), q.m()), axes.m_PostQ.m()));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, qa);
    float angles[3];
    DecomposeAngles(axes, lanes[0], lanes[1], lanes[2], lanes[3], angles);
    const Limit& limit = axes.m_Limit;
    return float4(ProjectLane(angles[0], limit.m_Min.x, limit.m_Max.x), ProjectLane(angles[1], limit.m_Min.y, limit.m_Max.y),
                  ProjectLane(angles[2], limit.m_Min.z, limit.m_Max.z), 0.0f);
}

float4 MusclesToRotation(const Axes& axes, const float4& values)
{
    float4 qa;
    if (axes.m_Type == 3)
    {
        // Halves the angle and converts it to turns in one factor; neither limits nor signs are
        // consulted for this type.
        const float k = 0.5f * kInverseTwoPi;
        float sx, cx, sy, cy, sz, cz;
        SinCosTurns(values.x * k, sx, cx);
        SinCosTurns(values.y * k, sy, cy);
        SinCosTurns(values.z * k, sz, cz);
        qa = float4(cy * cz * sx - sy * sz * cx, cy * sx * sz + sy * cx * cz, cy * sz * cx - sy * cz * sx, cy * cx * cz + sy * sx * sz);
    }
    else
    {
        const float4 angles = LimitUnproject(axes.m_Limit, values);
        const float4& sign = axes.m_Sgn;
        const float a = Negated(HalfAngleTangent(angles.x), sign.x);
        const float b = Negated(HalfAngleTangent(angles.y), sign.y);
        const float c = Negated(HalfAngleTangent(angles.z), sign.z);
        // Type 1 is the y/z swing times the x twist, type 2 the twist times the swing; the cross
        // terms change sign with the order.
        if (axes.m_Type == 1)
            qa = Normalize(float4(a, b + a * c, c - a * b, 1.0f));
        else if (axes.m_Type == 2)
            qa = Normalize(float4(a, b - a * c, c + a * b, 1.0f));
        else
            qa = Normalize(float4(a, b, c, 1.0f));
    }
    return FromAxes(axes, qa);
}
} // namespace math

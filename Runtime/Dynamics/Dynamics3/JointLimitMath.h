// Angle conversions, clamps and stored-form conversions the six-axis joints
// share.
#pragma once

#include <algorithm>

#include "External/PhysX/PxJoint.h"
#include "Runtime/Dynamics/Dynamics3/Joint.h"

namespace JointLimitMath
{
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kLargestFinite = 3.40282347e+38f;
// The kit's angle limits keep this far from a half turn, swings this far
// from none.
inline constexpr float kKitAngleLimit = 177.0f;
inline constexpr float kSwingKitLowest = 3.0f;

inline physx::PxD6Joint* SixAxis(physx::PxJoint* joint)
{
    return static_cast<physx::PxD6Joint*>(joint);
}

inline float ToRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * kPi;
}

// The value within lo .. hi; NaN, which no clamp orders, becomes the point of
// the range nearest 0.
inline float Clamp(float value, float lo, float hi)
{
    if (value != value)
        value = 0.0f;
    return std::clamp(value, lo, hi);
}

// The contact distance the kit receives: the given one (degrees) when above
// 0, else the smaller of 0.1 and 0.49 x the range (radians); at least 0.2.
inline float ContactDistance(float degrees, float range)
{
    const float c = degrees > 0.0f ? ToRadians(degrees) : std::min(0.1f, 0.49f * range);
    return std::max(0.2f, c);
}

inline float NonNegative(float value)
{
    return Clamp(value, 0.0f, kLargestFinite);
}

// An older limit without its spring.
inline SoftJointLimit FromOlderLimit(const SoftJointLimit_Orvik4& older)
{
    SoftJointLimit limit;
    limit.limit = older.limit;
    limit.bounciness = older.bounciness;
    return limit;
}

// A pair of older limits' springs as one: the larger spring and damper.
inline SoftJointLimitSpring LargerSpring(const SoftJointLimit_Orvik4& a, const SoftJointLimit_Orvik4& b)
{
    SoftJointLimitSpring spring;
    spring.spring = std::max(a.spring, b.spring);
    spring.damper = std::max(a.damper, b.damper);
    return spring;
}
} // namespace JointLimitMath

// Muscle space: the frame, limits and signs of one joint (Axes) and the
// mapping between the joint's rotation and its three muscle values, plus the
// collider record of a bone.
#pragma once

#include <cstddef>

#include "Runtime/gaitrix/generic/Math.h"

namespace math
{
// Per-axis angle limits in radians (x, y, z), normally m_Min <= 0 <= m_Max.
// The default (m_Min 1, m_Max -1) makes projection and unprojection the
// identity.
struct alignas(16) Limit
{
    float4 m_Min;
    float4 m_Max;

    Limit() : m_Min(1, 1, 1, 1), m_Max(-1, -1, -1, -1) {}

    static const char* GetTypeString() { return "Limit"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Min, "m_Min");
        transfer.Transfer(m_Max, "m_Max");
    }
};

// The muscle frame of one joint. m_PreQ is the frame's zero orientation in
// the parent node's space, m_PostQ the frame in the node's own space; only
// the sign bits of m_Sgn's x, y, z are used; m_Type picks the decomposition
// (0 to 3).
struct alignas(16) Axes
{
    float4 m_PreQ;
    float4 m_PostQ;
    float4 m_Sgn;
    Limit m_Limit;
    float m_Length;
    UInt32 m_Type;

    Axes() : m_PreQ(0, 0, 0, 1), m_PostQ(0, 0, 0, 1), m_Sgn(1, 1, 1, 1), m_Length(1.0f), m_Type(3) {}

    // Stored as its fields up to m_Type; the padding after it is not.
    static constexpr size_t kStreamedBytes = 88;

    static const char* GetTypeString() { return "Axes"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PreQ, "m_PreQ");
        transfer.Transfer(m_PostQ, "m_PostQ");
        transfer.Transfer(m_Sgn, "m_Sgn");
        transfer.Transfer(m_Limit, "m_Limit");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_Type, "m_Type");
    }
};
static_assert(offsetof(Axes, m_Length) == 80 && offsetof(Axes, m_Type) == 84, "the axes' stored fields lie in order");

// A bone's collider, relative to the bone's axes frame; limits in degrees
// (there is no minimum for Y and Z).
struct alignas(16) Collider
{
    xform m_X;
    UInt32 m_Type;
    UInt32 m_XMotionType;
    UInt32 m_YMotionType;
    UInt32 m_ZMotionType;
    float m_MinLimitX;
    float m_MaxLimitX;
    float m_MaxLimitY;
    float m_MaxLimitZ;

    // Stored as all its fields.
    static constexpr size_t kStreamedBytes = 80;

    Collider()
        : m_Type(1), m_XMotionType(0), m_YMotionType(0), m_ZMotionType(0), m_MinLimitX(0), m_MaxLimitX(0), m_MaxLimitY(0), m_MaxLimitZ(0)
    {
    }

    static const char* GetTypeString() { return "Collider"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_XMotionType, "m_XMotionType");
        transfer.Transfer(m_YMotionType, "m_YMotionType");
        transfer.Transfer(m_ZMotionType, "m_ZMotionType");
        transfer.Transfer(m_MinLimitX, "m_MinLimitX");
        transfer.Transfer(m_MaxLimitX, "m_MaxLimitX");
        transfer.Transfer(m_MaxLimitY, "m_MaxLimitY");
        transfer.Transfer(m_MaxLimitZ, "m_MaxLimitZ");
    }
};
static_assert(sizeof(Collider) == Collider::kStreamedBytes && offsetof(Collider, m_MaxLimitZ) == 76, "a collider is its stored fields");

// An angle (radians) to a muscle value, per lane: divided by the limit on
// its side, kept where that limit has the wrong sign, 0 where it is 0.
float4 LimitProject(const Limit& limit, const float4& angles);
// A muscle value to an angle: the inverse of LimitProject (1 gives m_Max,
// -1 gives m_Min exactly).
float4 LimitUnproject(const Limit& limit, const float4& values);

// A joint rotation (parent space) in the axes frame:
// normalise(conjugate(m_PreQ) · q · m_PostQ), and back.
float4 ToAxes(const Axes& axes, const float4& q);
float4 FromAxes(const Axes& axes, const float4& qa);

// The angles (x, y, z; w 0) of a rotation already in the axes frame, by the
// axes' decomposition type, before projection: types 0 to 2 from the
// tangents of the half angles (signs applied, exact arc tangent), type 3 as
// Euler angles of Rz · Ry · Rx with the approximate arc tangent and sine.
float4 AxesAngles(const Axes& axes, const float4& qa);

// The three muscle values of a joint rotation (w 0).
float4 RotationToMuscles(const Axes& axes, const float4& q);
// The joint rotation of three muscle values. Types 0 to 2 unproject, wrap
// into [-pi, pi), halve (kept short of pi/2) and rebuild from the
// approximate sine and cosine; type 3 takes the values as raw Euler angles.
float4 MusclesToRotation(const Axes& axes, const float4& values);
} // namespace math

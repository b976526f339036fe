// Root motion: how far and which way the character as a whole travels and
// turns in one step. Each playing clip fills a MotionOutput; the controller
// blends and layers them with the weights of their poses, and the animator
// moves the character by the final step's delta.
#pragma once

#include "Runtime/gaitrix/animation/MuscleClip.h"

namespace gaitrix
{
namespace animation
{
struct alignas(16) MotionOutput
{
    float m_DeltaTime;              // real seconds the step covers
    math::float4 m_Velocity;        // translation delta / m_DeltaTime
    math::float4 m_AngularVelocity; // rotation vector of the delta / m_DeltaTime
    math::xform m_PrevMotionX;
    math::xform m_MotionX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::xform m_PrevRootX;
    math::xform m_PrevLeftFootX;
    math::xform m_PrevRightFootX;
    math::xform m_TargetX; // relative to the current motion transform
    float m_GravityWeight;
    float m_PivotXZWeight;

    MotionOutput() : m_DeltaTime(0), m_Velocity(0, 0, 0, 0), m_AngularVelocity(0, 0, 0, 0), m_GravityWeight(0), m_PivotXZWeight(0) {}

    static const char* GetTypeString() { return "MotionOutput"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_DeltaTime, "m_DeltaTime");
        transfer.Transfer(m_Velocity, "m_Velocity");
        transfer.Transfer(m_AngularVelocity, "m_AngularVelocity");
        transfer.Transfer(m_PrevMotionX, "m_PrevMotionX");
        transfer.Transfer(m_MotionX, "m_MotionX");
        transfer.Transfer(m_MotionStartX, "m_MotionStartX");
        transfer.Transfer(m_MotionStopX, "m_MotionStopX");
        transfer.Transfer(m_PrevRootX, "m_PrevRootX");
        transfer.Transfer(m_PrevLeftFootX, "m_PrevLeftFootX");
        transfer.Transfer(m_PrevRightFootX, "m_PrevRightFootX");
        transfer.Transfer(m_TargetX, "m_TargetX");
        transfer.Transfer(m_GravityWeight, "m_GravityWeight");
        transfer.Transfer(m_PivotXZWeight, "m_PivotXZWeight");
    }
};

// Everything but m_PrevMotionX to its cleared value.
void MotionOutputClear(MotionOutput* out);
// The groups the flags and the mask select: the motion transforms (motion),
// the velocities (motion, or human with the root), the previous root, feet
// and target (human, by their mask bits) and the pivot weight (human).
void MotionOutputCopy(MotionOutput* out, const MotionOutput* in, bool motion, bool human, const bitset<59u>& mask);
// Weighted sums (rotations sign-aligned), the gravity and pivot weights
// divided by the total, and the missing weight filled with the identity.
void MotionOutputBlend(MotionOutput* out, MotionOutput** in, float* weights, UInt32 count, bool motion, bool human,
                       const bitset<59u>& mask);
// A copy at weight 1 or more (or not a number), else interpolation.
void MotionAddOverrideLayer(MotionOutput* out, const MotionOutput* layer, float weight, bool motion, bool human, const bitset<59u>& mask);

math::float4 MotionOutputGetDeltaPosition(const MotionOutput* out);
math::float4 MotionOutputGetDeltaRotation(const MotionOutput* out);
math::xform MotionOutputGetDeltaTransform(const MotionOutput* out);
// Kept m_DeltaTime; the delta stored as velocities (0 for a delta time of 0).
void MotionOutputSetDeltaPosition(MotionOutput* out, const math::float4& delta);
void MotionOutputSetDeltaRotation(MotionOutput* out, const math::float4& quaternion);
void MotionOutputSetDeltaTransform(MotionOutput* out, const math::xform& delta);

// Identity for n <= 0; else x squared n - 1 times (n = 3 gives x composed
// four times).
math::xform xformPow(const math::xform& x, int n);
// previous^-1 o current across `loops` wraps of the clip; two or more wraps
// insert the cycle start^-1 o stop loops - 1 times.
math::xform GetDeltaX(const math::xform& current, const math::xform& previous, const math::xform& start, const math::xform& stop,
                      int loops);

// Composition ignoring scales (the result's scale is 1), the inverse delta
// a^-1 o b, and the cycle start^-1 o stop composed n times.
math::xform MotionMul(const math::xform& a, const math::xform& b);
math::xform MotionMulInv(const math::xform& a, const math::xform& b);
math::xform MotionCycles(const math::xform& start, const math::xform& stop, int n);

// The rotation about y that q makes.
math::float4 HeadingRotation(const math::float4& q);
// The constant's orientation offset about y (without the start's heading).
math::float4 OrientationOffsetRotation(float degrees);
// The orientation offset, level, kept original values and loop-blend
// freezes applied to a derived motion frame whose rotations are headings:
// the offsets to the start and the others, the freezes to the others.
void ApplyMotionFrameOffsets(const ClipMuscleConstant& constant, math::xform& start, math::xform* const* others, int count);
// A clip without motion curves: the motion frame derived from its root
// transforms, in place.
void ComputeRootMotionFrame(const ClipMuscleConstant& constant, math::xform& start, math::xform& stop, math::xform& previous,
                            math::xform& current);
// A rotation's rotation vector (axis times angle, w 0).
math::float4 RotationVector(const math::float4& quaternion);

// Generic root motion of one clip for one step, without a human pose.
void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& out, ClipMemory& memory);
// m_AverageSpeed and m_AverageAngularSpeed from samples + 1 evaluations.
void InitClipMuscleAverageSpeed(ClipMuscleConstant& constant, int samples);
} // namespace animation
} // namespace gaitrix

/*
 * Turns a clip's motion or root transforms at two times into the movement of one step, and copies,
 * blends and layers the resulting records. EvaluateClipRootMotionDeltaX samples the clip's ends
 * and the two times, derives a heading frame where there are no motion curves, joins the parts
 * across loop wraps with GetDeltaX and stores the delta through the setters as velocities.
 * Copying, blending and layering pick their members through the same two helpers, Velocities and
 * ForSelectedTransforms, and leave m_DeltaTime alone, so whoever reads a delta from a combined
 * record must have given it a step time. InitClipMuscleAverageSpeed stands apart: it walks a whole
 * clip once and writes the averages into the clip constant.
 */
#include "Runtime/gaitrix/animation/MotionOutput.h"

#include <cmath>

namespace gaitrix
{
namespace animation
{
using math::float1;
using math::float4;
using math::xform;

namespace
{
const float kDegreesToRadians = 0.017453292f;
// This is 1 / (2 pi), so a full turn of 2 pi radians becomes 1, the unit passed to SinCosTurns.
const float kHalfTurnsPerRadian = 0.15915494f;
// Slightly below pi / 2, where the cosine would reach zero and the tangent would have no finite
// value.
const float kMaxHalfAngle = 1.5707954f;
const float kPi = 3.14159265f;

const float4 kZero(0, 0, 0, 0);
const float4 kOne(1, 1, 1, 1);

// Velocities belong to two groups at once: generic motion needs them whatever the mask says, a
// human pose only when its root is masked in.
bool Velocities(bool motion, bool human, const bitset<59u>& mask)
{
    return motion || (human && mask.test(human::kMaskRootIndex));
}

// Calls visit(member) for every transform of the groups selected.
template <class Visit> void ForSelectedTransforms(bool motion, bool human, const bitset<59u>& mask, Visit&& visit)
{
    // The visitor gets a pointer to member, not a reference, so one lambda can address the same
    // field in both source and destination. A transform added to a group here is picked up by
    // copy, blend and layering together, but MotionOutputBlend also has to reset it in its own
    // list.
    if (motion)
    {
        visit(&MotionOutput::m_MotionX);
        visit(&MotionOutput::m_MotionStartX);
        visit(&MotionOutput::m_MotionStopX);
    }
    if (human)
    {
        if (mask.test(human::kMaskRootIndex))
        {
            visit(&MotionOutput::m_PrevRootX);
            visit(&MotionOutput::m_TargetX);
        }
        if (human::MaskHasLeftFootGoal(mask))
            visit(&MotionOutput::m_PrevLeftFootX);
        if (human::MaskHasRightFootGoal(mask))
            visit(&MotionOutput::m_PrevRightFootX);
    }
}

float4 Lerp(const float4& a, const float4& b, float w)
{
    return a + (b - a) * w;
}

float Lerp(float a, float b, float w)
{
    return a + (b - a) * w;
}

// The tangent of an angle from the polynomial sine and cosine.
float TanOfAngle(float radians)
{
    float sine, cosine;
    math::SinCosTurns(radians * kHalfTurnsPerRadian, sine, cosine);
    return sine / cosine;
}

// The offset rotation about y from the constant's degrees, times conj(base)
// when the original orientation is kept.
float4 OffsetRotation(const ClipMuscleConstant& constant, const float4& base)
{
    // With the flag set, the base cancels when the result is applied to it: o * conj(base) * base
    // = o. The start then ends up facing exactly the offset, and the other frames keep their turn
    // relative to it.
    float4 o = OrientationOffsetRotation(constant.m_OrientationOffsetY);
    if (constant.m_KeepOriginalOrientation)
        o = math::Normalize(math::QuatMul(o, math::QuatConj(base)));
    return o;
}
} // namespace

void MotionOutputClear(MotionOutput* out)
{
    out->m_DeltaTime = 0;
    out->m_Velocity = kZero;
    out->m_AngularVelocity = kZero;
    out->m_MotionX = xform();
    out->m_MotionStartX = xform();
    out->m_MotionStopX = xform();
    out->m_PrevRootX = xform();
    out->m_PrevLeftFootX = xform();
    out->m_PrevRightFootX = xform();
    out->m_TargetX = xform();
    out->m_GravityWeight = 0;
    out->m_PivotXZWeight = 0;
}

// Groups that are not selected keep what the destination held before, so a caller that needs them
// defined has to clear the record first.
void MotionOutputCopy(MotionOutput* out, const MotionOutput* in, bool motion, bool human, const bitset<59u>& mask)
{
    if (!motion && !human)
        return;
    if (Velocities(motion, human, mask))
    {
        out->m_Velocity = in->m_Velocity;
        out->m_AngularVelocity = in->m_AngularVelocity;
        out->m_GravityWeight = in->m_GravityWeight;
    }
    ForSelectedTransforms(motion, human, mask, [&](xform MotionOutput::*member) { out->*member = in->*member; });
    if (human)
        out->m_PivotXZWeight = in->m_PivotXZWeight;
}

// The destination is reset before the sources are read, so it must not be one of them. Velocities
// and translations are plain weighted sums: two slots of speed 4 at weights 0.5 and 0.25 give 3,
// as if the missing quarter stood still.
void MotionOutputBlend(MotionOutput* out, MotionOutput** in, float* weights, UInt32 count, bool motion, bool human, const bitset<59u>& mask)
{
    out->m_Velocity = kZero;
    out->m_AngularVelocity = kZero;
    out->m_GravityWeight = 0;
    out->m_PivotXZWeight = 0;
    // Rotations start from the zero quaternion because they are summed. Scale starts at 1 and is
    // not accumulated, so the sources' scales have no effect on the result.
    for (xform MotionOutput::*member :
         {&MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX, &MotionOutput::m_MotionStopX, &MotionOutput::m_PrevRootX,
          &MotionOutput::m_PrevLeftFootX, &MotionOutput::m_PrevRightFootX, &MotionOutput::m_TargetX})
        out->*member = xform(kZero, kZero, kOne);

    const bool velocities = Velocities(motion, human, mask);
    float total = 0;
    for (UInt32 i = 0; i < count; ++i)
    {
        const float w = weights[i];
        const MotionOutput& source = *in[i];
        total += w;
        if (velocities)
        {
            out->m_Velocity = out->m_Velocity + source.m_Velocity * w;
            out->m_AngularVelocity = out->m_AngularVelocity + source.m_AngularVelocity * w;
            out->m_GravityWeight += w * source.m_GravityWeight;
        }
        // A quaternion and its negative are the same rotation, so each source is brought to the
        // sign of the running sum first. Without that, two nearly equal rotations could cancel
        // out.
        ForSelectedTransforms(motion, human, mask,
                              [&](xform MotionOutput::*member)
                              {
                                  xform& x = out->*member;
                                  const xform& s = source.*member;
                                  x.t = x.t + s.t * w;
                                  x.q = x.q + math::QuatSignAlign(x.q, s.q) * w;
                              });
        if (human)
            out->m_PivotXZWeight += w * source.m_PivotXZWeight;
    }
    // Unlike the velocities, these two are averages over the weight present: values 1 and 0 at
    // weights 0.3 and 0.1 give 0.3 / 0.4 = 0.75. With no slots or only zero weights they stay 0
    // instead of dividing by zero.
    if (total > 0)
    {
        if (velocities)
            out->m_GravityWeight /= total;
        if (human)
            out->m_PivotXZWeight /= total;
    }
    // Totals over 1 add no identity. With a total of 0 the share is 1, so the selected rotations
    // become the identity and the normalisation never meets an empty sum.
    const float missing = std::fmin(std::fmax(1.0f - total, 0.0f), 1.0f);
    ForSelectedTransforms(motion, human, mask,
                          [&](xform MotionOutput::*member)
                          {
                              xform& x = out->*member;
                              x.q = math::Normalize(x.q + float4(0, 0, 0, missing));
                          });
}

void MotionAddOverrideLayer(MotionOutput* out, const MotionOutput* layer, float weight, bool motion, bool human, const bitset<59u>& mask)
{
    if (!motion && !human)
        return;
    // The negated comparison is deliberate in effect: a weight that is not a number fails it and
    // takes the copy, where weight >= 1 would let it spread through the interpolation. Weights
    // below 0 are not clamped and extrapolate.
    if (!(weight < 1.0f))
    {
        MotionOutputCopy(out, layer, motion, human, mask);
        return;
    }
    if (Velocities(motion, human, mask))
    {
        out->m_Velocity = Lerp(out->m_Velocity, layer->m_Velocity, weight);
        out->m_AngularVelocity = Lerp(out->m_AngularVelocity, layer->m_AngularVelocity, weight);
        out->m_GravityWeight = Lerp(out->m_GravityWeight, layer->m_GravityWeight, weight);
    }
    // Scale is interpolated here, unlike in MotionOutputBlend.
    ForSelectedTransforms(motion, human, mask,
                          [&](xform MotionOutput::*member)
                          {
                              xform& x = out->*member;
                              const xform& l = layer->*member;
                              x.t = Lerp(x.t, l.t, weight);
                              x.q = math::QuatLerp(x.q, l.q, float1(weight));
                              x.s = Lerp(x.s, l.s, weight);
                          });
    if (human)
        out->m_PivotXZWeight = Lerp(out->m_PivotXZWeight, layer->m_PivotXZWeight, weight);
}

// Step delta ------------------------------------------------------------------------------------

float4 MotionOutputGetDeltaPosition(const MotionOutput* out)
{
    return out->m_Velocity * out->m_DeltaTime;
}

// Inverse of MotionOutputSetDeltaRotation: velocity times time is a rotation vector whose length
// is the angle. For (0, 1.5708, 0) the half angle is an eighth of a turn, sine and cosine are
// 0.7071, and the result is (0, 0.7071, 0, 0.7071).
float4 MotionOutputGetDeltaRotation(const MotionOutput* out)
{
    const float4 r = out->m_AngularVelocity * out->m_DeltaTime;
    const float angle = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // No turn has no axis, and the scale below would be 0 / 0.
    if (angle == 0.0f)
        return math::QuatIdentity();
    float sine, cosine;
    math::SinCosTurns(angle * 0.5f * kHalfTurnsPerRadian, sine, cosine);
    const float scale = sine / angle;
    return float4(r.x * scale, r.y * scale, r.z * scale, cosine);
}

xform MotionOutputGetDeltaTransform(const MotionOutput* out)
{
    return xform(MotionOutputGetDeltaPosition(out), MotionOutputGetDeltaRotation(out), kOne);
}

// m_DeltaTime must already hold the step's time, since it is the divisor here and the factor when
// the delta is read back. Changing it afterwards changes the delta.
void MotionOutputSetDeltaPosition(MotionOutput* out, const float4& delta)
{
    out->m_Velocity =
        out->m_DeltaTime != 0.0f ? delta / float4(out->m_DeltaTime, out->m_DeltaTime, out->m_DeltaTime, out->m_DeltaTime) : kZero;
}

float4 RotationVector(const float4& quaternion)
{
    // A unit quaternion keeps the length of the vector part within the range of Asin, apart from
    // rounding.
    const float4 q = math::Normalize(quaternion);
    const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // The identity has no axis to scale, and dividing by its zero sine would spoil the vector.
    if (s == 0.0f)
        return kZero;
    const float angle = 2.0f * math::Asin(s);
    return float4(q.x, q.y, q.z, 0.0f) * (angle / s);
}

void MotionOutputSetDeltaRotation(MotionOutput* out, const float4& quaternion)
{
    const float d = out->m_DeltaTime;
    if (d == 0.0f)
    {
        out->m_AngularVelocity = kZero;
        return;
    }
    const float4 v = RotationVector(quaternion);
    out->m_AngularVelocity = float4(v.x / d, v.y / d, v.z / d, 0.0f);
}

void MotionOutputSetDeltaTransform(MotionOutput* out, const xform& delta)
{
    MotionOutputSetDeltaPosition(out, delta.t);
    MotionOutputSetDeltaRotation(out, delta.q);
}

// Deltas across wraps -------------------------------------------------------------------------

xform MotionMul(const xform& a, const xform& b)
{
    // b is applied within the frame of a, so the order matters. Normalising at each step keeps
    // rounding from building up over long chains of wraps.
    return xform(a.t + math::QuatRotate(a.q, b.t), math::Normalize(math::QuatMul(a.q, b.q)), kOne);
}

xform MotionMulInv(const xform& a, const xform& b)
{
    // The conjugate is the inverse only for a unit rotation, so a.q must be normalised.
    // MotionMul(a, result) then gives back the translation and rotation of b.
    const float4 inverse = math::QuatConj(a.q);
    return xform(math::QuatRotate(inverse, b.t - a.t), math::Normalize(math::QuatMul(inverse, b.q)), kOne);
}

// Costs one composition per cycle, so n needs a sensible bound. For n of 0 or less the result is
// the identity.
xform MotionCycles(const xform& start, const xform& stop, int n)
{
    const xform cycle = MotionMulInv(start, stop);
    xform result;
    for (int i = 0; i < n; ++i)
        result = MotionMul(result, cycle);
    return result;
}

xform xformPow(const xform& x, int n)
{
    if (n <= 0)
        return xform();
    xform r = x;
    for (int i = 1; i < n; ++i)
        r = MotionMul(r, r);
    return r;
}

// Joins the way from the previous pose to the stop, any whole cycles, and the way from the start
// to the current pose. For a clip moving from 0 to 10, with previous 9 and current 1, one wrap
// gives 1 + 1 = 2 and three wraps give 1 + 2 * 10 + 1 = 22. Without a wrap the ends play no part.
xform GetDeltaX(const xform& current, const xform& previous, const xform& start, const xform& stop, int loops)
{
    if (loops <= 0)
        return MotionMulInv(previous, current);
    const xform toStop = MotionMulInv(previous, stop);
    const xform fromStart = MotionMulInv(start, current);
    if (loops == 1)
        return MotionMul(toStop, fromStart);
    return MotionMul(MotionMul(toStop, MotionCycles(start, stop, loops - 1)), fromStart);
}

// The root-derived motion frame -------------------------------------------------------------

float4 HeadingRotation(const float4& q)
{
    // This is where q takes the y axis.
    const float4 u(2.0f * (q.x * q.y - q.w * q.z), 2.0f * (q.w * q.w + q.y * q.y) - 1.0f, 2.0f * (q.y * q.z + q.w * q.x), 0.0f);
    const float length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    // The shortest rotation, not yet normalised, that brings that axis back upright. Applied after
    // q it removes the tilt, so only the turn about y is left and the x and z dropped below are
    // rounding residue.
    const float4 toUp(-u.z, 0.0f, u.x, length + u.y);
    const float4 h = math::QuatMul(toUp, q);
    return math::Normalize(float4(0.0f, h.y, 0.0f, h.w));
}

float4 OrientationOffsetRotation(float degrees)
{
    const float angle = degrees * kDegreesToRadians;
    float wrapped = std::fabs(angle) + kPi;
    wrapped -= 2.0f * kPi * std::trunc(wrapped / (2.0f * kPi));
    wrapped = std::copysign(wrapped - kPi, angle);
    // Keeps the tangent finite for offsets near half a turn.
    const float half = std::fmin(std::fmax(wrapped * 0.5f, -kMaxHalfAngle), kMaxHalfAngle);
    // Normalising (0, tan, 0, 1) gives (0, sin, 0, cos) of the half angle. An offset of 90 degrees
    // has a tangent of 1 and becomes (0, 0.7071, 0, 0.7071).
    return math::Normalize(float4(0.0f, TanOfAngle(half), 0.0f, 1.0f));
}

void ApplyMotionFrameOffsets(const ClipMuscleConstant& constant, xform& start, xform* const* others, int count)
{
    // Both offsets are taken from the start before it is changed, then applied alike to it and the
    // others, which keeps their relative placement.
    const float4 o = OffsetRotation(constant, start.q);
    float4 f(0.0f, constant.m_Level, 0.0f, 0.0f);
    // Moves the start onto the level itself: a start height of 0.9 with level 0.1 shifts
    // everything by -0.8, so a stop at 1.0 lands at 0.2.
    if (constant.m_KeepOriginalPositionY)
        f.y = constant.m_Level - start.t.y;
    if (constant.m_KeepOriginalPositionXZ)
    {
        f.x = -start.t.x;
        f.z = -start.t.z;
    }
    start.t = start.t + f;
    start.q = math::Normalize(math::QuatMul(o, start.q));
    for (int i = 0; i < count; ++i)
    {
        xform& x = *others[i];
        x.t = x.t + f;
        x.q = math::Normalize(math::QuatMul(o, x.q));
    }
    // A frozen component is equal in the start and the others, so a delta between them carries
    // none of it.
    for (int i = 0; i < count; ++i)
    {
        xform& x = *others[i];
        if (constant.m_LoopBlendOrientation)
            x.q = start.q;
        if (constant.m_LoopBlendPositionY)
            x.t.y = start.t.y;
        if (constant.m_LoopBlendPositionXZ)
        {
            x.t.x = start.t.x;
            x.t.z = start.t.z;
        }
    }
}

void ComputeRootMotionFrame(const ClipMuscleConstant& constant, xform& start, xform& stop, xform& previous, xform& current)
{
    xform* const others[3] = {&stop, &previous, &current};
    // Headings come first because the orientation offset may be built from the start's rotation,
    // and a tilt left in it would pass into every frame.
    start.q = HeadingRotation(start.q);
    for (xform* x : others)
        x->q = HeadingRotation(x->q);
    ApplyMotionFrameOffsets(constant, start, others, 3);
}

void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& out, ClipMemory& memory)
{
    out.m_Velocity = kZero;
    out.m_AngularVelocity = kZero;
    out.m_MotionX = xform();
    const bool motionCurves = HasMotionCurves(constant);
    const bool rootCurves = HasRootCurves(constant);
    // The velocities and m_MotionX are cleared by now, but m_DeltaTime and the start and stop
    // transforms keep their earlier contents.
    if (!motionCurves && !rootCurves)
        return;

    // Both times use the same offset and direction, so the difference of their cycle numbers
    // counts the wraps between them.
    const float cycleOffset = constant.m_CycleOffset + input.m_CycleOffset;
    const bool reverse = input.m_Speed < 0.0f;
    float previousOut, previousCycle, currentOut, currentCycle;
    const float previousTime = ComputeClipTime(input.m_PreviousTime, constant.m_StartTime, constant.m_StopTime, cycleOffset,
                                               constant.m_LoopTime, reverse, previousOut, previousCycle);
    const float currentTime = ComputeClipTime(input.m_Time, constant.m_StartTime, constant.m_StopTime, cycleOffset, constant.m_LoopTime,
                                              reverse, currentOut, currentCycle);
    xform start, stop, previous, current;
    // Motion curves take precedence and are used as they are; only root transforms need the
    // derived frame.
    if (motionCurves)
    {
        start = GetMotionStartX(constant);
        stop = GetMotionStopX(constant);
        previous = EvaluateMotion(constant, memory, previousTime);
        current = EvaluateMotion(constant, memory, currentTime);
    }
    else
    {
        start = GetRootStartX(constant);
        stop = GetRootStopX(constant);
        previous = EvaluateRoot(constant, memory, previousTime);
        current = EvaluateRoot(constant, memory, currentTime);
        ComputeRootMotionFrame(constant, start, stop, previous, current);
    }
    out.m_MotionX = current;
    out.m_MotionStartX = start;
    out.m_MotionStopX = stop;

    xform delta;
    if (constant.m_LoopTime)
    {
        const float n = currentCycle - previousCycle;
        // The ends are swapped when the wrap count runs against the playing direction. At positive
        // speed, n = -1 means the step left through the start and came back in at the stop.
        const bool exchange = (n < 0.0f) != reverse;
        // A count of wraps far past any real step is kept bounded.
        const int loops = int(std::fmin(std::fabs(n), 1000000.0f));
        delta = exchange ? GetDeltaX(current, previous, stop, start, loops) : GetDeltaX(current, previous, start, stop, loops);
    }
    else if (input.m_PreviousTime != input.m_Time)
        delta = MotionMulInv(previous, current);

    float4 g = math::QuatToTangent(delta.q);
    // This tests for root curves alone, so a clip with both kinds of curves is limited here too,
    // although its transforms came from the motion curves. Clearing x and z leaves a turn about y.
    if (rootCurves)
    {
        g.x = 0.0f;
        g.z = 0.0f;
        if (constant.m_LoopBlendPositionY)
            delta.t.y = 0.0f;
        if (constant.m_LoopBlendPositionXZ)
        {
            delta.t.x = 0.0f;
            delta.t.z = 0.0f;
        }
        if (constant.m_LoopBlendOrientation)
            g = kZero;
    }
    delta.q = math::TangentToQuat(g);

    // Clip progress times clip length over speed gives real seconds: from 0.25 to 0.5 of a 2
    // second clip at speed 2 is 0.25 s. At speed 0 the time is 0, and so the stored velocities are
    // 0.
    const float d = input.m_Speed != 0.0f
                        ? (input.m_Time - input.m_PreviousTime) * (constant.m_StopTime - constant.m_StartTime) / std::fabs(input.m_Speed)
                        : 0.0f;
    // Must precede the call below, which divides by it.
    out.m_DeltaTime = d;
    MotionOutputSetDeltaTransform(&out, delta);
}

// The averages are zeroed first, so each early return leaves a clip that counts as standing still.
void InitClipMuscleAverageSpeed(ClipMuscleConstant& constant, int samples)
{
    constant.m_AverageSpeed = kZero;
    constant.m_AverageAngularSpeed = 0.0f;
    const float step = samples > 0 ? (constant.m_StopTime - constant.m_StartTime) / float(samples) : 0.0f;
    // Covers a sample count of 0 or less, an empty time range and times that are not finite; the
    // step is a divisor below.
    if (step == 0.0f || !std::isfinite(step))
        return;
    memory::GaitrixAllocator allocator(kMemTempAlloc);
    ClipMemory* memory = CreateClipMemory(constant.m_Clip.Get(), allocator);
    if (memory == nullptr)
        return;
    const bool motionCurves = HasMotionCurves(constant);
    float yawSum = 0.0f;
    float4 velocitySum = kZero;
    xform previousSample;
    for (int i = 0; i <= samples; ++i)
    {
        const float time = constant.m_StartTime + float(i) * step;
        xform x;
        if (motionCurves)
            x = EvaluateMotion(constant, *memory, time);
        else
        {
            x = EvaluateRoot(constant, *memory, time);
            // With the orientation frozen, each sample gets the start's heading, so no turning is
            // measured.
            const float4 base = constant.m_LoopBlendOrientation ? constant.m_StartX.q : x.q;
            x.q = math::Normalize(math::QuatMul(OffsetRotation(constant, constant.m_StartX.q), HeadingRotation(base)));
        }
        // The first sample only sets the reference, so samples + 1 evaluations give `samples`
        // differences, the number divided by at the end.
        if (i > 0)
        {
            const float4 inverse = math::QuatConj(previousSample.q);
            float4 r = math::Normalize(math::QuatMul(inverse, x.q));
            // The movement is expressed in the previous sample's frame, so walking a circle
            // averages to a steady forward speed instead of cancelling out.
            float4 v = math::QuatRotate(inverse, x.t - previousSample.t) / previousSample.s;
            // Mirroring flips the x axis, which reverses sideways movement and the turn about y.
            if (constant.m_Mirror)
            {
                r = float4(r.x, -r.y, -r.z, r.w);
                v.x = -v.x;
            }
            const float w = r.w == 0.0f ? 0.000001f : r.w;
            yawSum += 2.0f * std::atan(r.y / w) / step;
            velocitySum = velocitySum + v * (1.0f / step);
        }
        previousSample = x;
    }
    // The loop has no early exit, so the clip memory is released here on every path that created
    // it, through the allocator it came from.
    DestroyClipMemory(memory, allocator);
    float4 speed = velocitySum * (1.0f / float(samples));
    if (constant.m_LoopBlendPositionXZ)
    {
        speed.x = 0.0f;
        speed.z = 0.0f;
    }
    if (constant.m_LoopBlendPositionY)
        speed.y = 0.0f;
    speed.w = 0.0f;
    constant.m_AverageSpeed = speed;
    constant.m_AverageAngularSpeed = yawSum / float(samples);
}
} // namespace animation
} // namespace gaitrix

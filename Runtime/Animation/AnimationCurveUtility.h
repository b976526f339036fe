// Editing the keys of keyframed curves in place: tangent smoothing with a
// bias, tangents of looping curves and the key that closes them, hemisphere
// continuity of rotation curves, adding, updating and moving single keys,
// and the cubic Hermite helpers behind them. Vector and quaternion values
// are edited component by component (quaternions are not normalised, except
// by the continuity functions). Every change leaves the curve's evaluation
// cache invalidated; nothing is logged.
#pragma once

#include "Runtime/Math/AnimationCurve.h"

// The float components of a curve value.
template <class T> struct TToArray;
template <> struct TToArray<float>
{
    static const int CoordinateCount = 1;
    static float& Index(float& value, int) { return value; }
    static float Index(const float& value, int) { return value; }
};
template <> struct TToArray<Vector3f>
{
    static const int CoordinateCount = 3;
    static float& Index(Vector3f& value, int i) { return value[i]; }
    static float Index(const Vector3f& value, int i) { return value[i]; }
};
template <> struct TToArray<Quaternionf>
{
    static const int CoordinateCount = 4;
    static float& Index(Quaternionf& value, int i) { return value[i]; }
    static float Index(const Quaternionf& value, int i) { return value[i]; }
};

// A neighbour adds a slope only when it is strictly farther away in time.
const float kSplineSlopeTimeTolerance = 1e-5f;
// A moved key collides with a key strictly closer than this.
const float kMoveKeyTolerance = 1e-5f;
// FitTangents gives flat tangents to a segment strictly shorter than this.
const float kFitTangentsMinSegment = 1.1920929e-7f;

// Smooths key `index`: the end keys take their one-sided secant, an inner
// key (1 + bias) / 2 of the incoming and (1 - bias) / 2 of the outgoing one.
template <class T> void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int index, float bias);
void RecalculateSplineSlope(AnimationCurve& curve, int index, float bias = 0.0f);
// Every key, bias 0.
template <class T> void RecalculateSplineSlope(AnimationCurveTpl<T>& curve);
// A looping curve's last key repeats its first: key 0's previous neighbour
// is the next-to-last key and the last key's next neighbour is key 1, the
// time steps across the seam taken modulo the loop period.
template <class T> void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int index, float bias);
// Straight-line tangents on every segment, or on segment `index` only.
template <class T> void RecalculateSplineSlopeLinear(AnimationCurveTpl<T>& curve);
template <class T> void RecalculateSplineSlopeLinear(AnimationCurveTpl<T>& curve, int index);
// Adds the key at `loopTime` repeating key 0 (none when one has that time)
// and re-smooths key 0 and the last key as a loop.
template <class T> void AddLoopingFrame(AnimationCurveTpl<T>& curve, float loopTime);

// Brings consecutive rotation keys into one hemisphere (q and -q are the same
// rotation); key 0 is compared with the last key.
void EnsureQuaternionContinuityPreserveSlope(AnimationCurveQuat& curve);
void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveQuat& curve);
// The four component curves (x, y, z, w) of one rotation; acts only when all
// are present with the same, non-zero key count.
void EnsureQuaternionContinuity(AnimationCurve** curves);
void EnsureQuaternionContinuityLoopFrame(AnimationCurveQuat& curve);
template <class T> void EnsureLoopFrameContinuity(AnimationCurveTpl<T>& curve);
template <> void EnsureLoopFrameContinuity<Quaternionf>(AnimationCurveQuat& curve);

// Adds a key with smoothed neighbours; -1 when a key has that time.
int AddKeySmoothTangents(AnimationCurve& curve, float time, float value);
// Replaces key `index` in place when the order allows, else removes it and
// adds the new key (then -1 when another key has its time).
int UpdateCurveKey(AnimationCurve& curve, int index, const KeyframeTpl<float>& key);
// Moves key `index` to the new key's time unless that collides with a key.
int MoveCurveKey(AnimationCurve& curve, int index, KeyframeTpl<float> key);

void HermiteCooficients(double s, double& h00, double& h10, double& h11, double& h01);
template <class T> T InterpolateKeyframe(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float time);
// Sets k0.outSlope and k1.inSlope so that the segment passes through y1 at
// position s1 and y2 at s2 (distinct, strictly between 0 and 1).
template <class T> void FitTangents(KeyframeTpl<T>& k0, KeyframeTpl<T>& k1, float s1, float s2, const T& y1, const T& y2);

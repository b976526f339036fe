// Turning one keyframed curve into others: splitting vector and rotation
// curves into float curves per component, merging a float curve into one
// component, rotation curves to Euler-angle curves (degrees) and back,
// cutting a time window out of a curve, and the key between two keys.
// Nothing is logged.
#pragma once

#include "Runtime/Math/AnimationCurve.h"

// Degrees to radians and back, in single precision.
const float kCurveDegreesToRadians = 0.017453294f;
const float kCurveRadiansToDegrees = 57.295776f;
// A window no longer than this is empty; a key this close to a window end is
// copied rather than interpolated.
const float kClipCurveWindowTolerance = 0.001f;
// A key time this close to a key of the target counts as the same time.
const float kCombineCurveTimeTolerance = 2e-6f;

// Fills curves[0..3] (x, y, z, w) or curves[0..2] (x, y, z); all present.
void ExpandQuaternionCurve(const AnimationCurveQuat& curve, AnimationCurve** curves);
void ExpandVector3Curve(const AnimationCurveVec3& curve, AnimationCurve** curves);
// Merges a float curve into component `component` (0 = x ... 3 = w) of the
// target, adding the source's key times the target lacks.
void CombineCurve(const AnimationCurve& source, int component, AnimationCurveVec3& target);
void CombineCurve(const AnimationCurve& source, int component, AnimationCurveQuat& target);

// Fills the three Euler curves (x, y, z, degrees) from a rotation curve.
void QuaternionCurveToEulerCurve(const AnimationCurveQuat& curve, AnimationCurve** euler);
// Fills the rotation curve from three Euler curves (evaluated, so their
// caches change).
void EulerToQuaternionCurve(AnimationCurve** euler, AnimationCurveQuat& curve);
Quaternionf EvaluateQuaternionFromEulerCurves(AnimationCurve** euler, float time);

// The key at `time` on the segment k0 ... k1 (its value and slope); beyond
// either end by more than 1e-5 of the segment, that end's value, flat.
template <class T> KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float time);
// Replaces the destination's keys with the source's window [begin, end]
// (clamped to the source's keys), shifted by -begin; false (destination
// untouched) when the source has no keys or the window is empty.
template <class T> bool ClipAnimationCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float begin, float end);

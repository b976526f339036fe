/*
 * Splits vector and quaternion curves into one scalar curve per component, merges scalar curves
 * back component by component, converts rotation curves to and from Euler curves in degrees, and
 * cuts a time window out of a curve. The merge and the cut share one step: find the segment
 * holding a time, then compute a new key on its cubic. Both compare times with a tolerance first,
 * so that a stored key close enough is used instead of a computed one. Key lists are edited
 * directly, so each changed curve has its cache invalidated afterwards. The searches are binary
 * and need keys sorted by time.
 */
#include "Runtime/Animation/AnimationCurveConversion.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/AnimationCurveUtility.h"

namespace
{
// In-between keys clamp to the nearer key outside these positions.
const float kInbetweenBefore = -1e-5f;
const float kInbetweenAfter = 1.00001f;
// Segments not longer than this get this slope.
const float kInbetweenShortSegment = 1.7453293e-7f;
const float kInbetweenShortSegmentSlope = 5729578.0f;
// Below this length a quaternion counts as having no direction and is read as identity, which
// avoids dividing by almost zero.
const float kDegenerateQuaternionLength = 1e-5f;

// The segment of `time`: the last key at or before it, clamped to 0 ... count - 2.
template <class T> int FindSegment(const AnimationCurveTpl<T>& curve, float time)
{
    const auto& keys = curve.GetKeys();
    // With keys at 0, 1 and 2, time 1 finds index 2 and gives segment 1; time 5 finds index 3 and
    // is clamped to segment 1. At least two keys are required, since std::clamp does not allow an
    // upper bound below the lower one.
    const auto* found = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const KeyframeTpl<T>& key) { return t < key.time; });
    return std::clamp(int(found - keys.begin()) - 1, 0, curve.GetKeyCount() - 2);
}

template <class T> void CopyInfinity(const AnimationCurveTpl<T>& from, AnimationCurve& to)
{
    to.SetPreInfinity(from.GetPreInfinity());
    to.SetPostInfinity(from.GetPostInfinity());
}

// `curves` must hold one curve for each coordinate of T. Earlier keys in them are overwritten, and
// every output gets the same key times.
template <class T> void ExpandCurve(const AnimationCurveTpl<T>& curve, AnimationCurve** curves)
{
    const int count = curve.GetKeyCount();
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        auto& keys = curves[c]->GetKeys();
        keys.resize_uninitialized(count);
        for (int i = 0; i < count; ++i)
        {
            const KeyframeTpl<T>& key = curve.GetKey(i);
            keys[i].time = key.time;
            keys[i].value = TToArray<T>::Index(key.value, c);
            keys[i].inSlope = TToArray<T>::Index(key.inSlope, c);
            keys[i].outSlope = TToArray<T>::Index(key.outSlope, c);
        }
        CopyInfinity(curve, *curves[c]);
        curves[c]->InvalidateCache();
    }
}

// The source's key at `time`: a key within the tolerance as it is, else the
// in-between key.
KeyframeTpl<float> SourceKeyAt(const AnimationCurve& source, float time)
{
    const int count = source.GetKeyCount();
    if (count == 0)
        return KeyframeTpl<float>(time, 0.0f);
    if (count == 1)
        return KeyframeTpl<float>(time, source.GetKey(0).value);
    const int j = FindSegment(source, time);
    const KeyframeTpl<float>& k0 = source.GetKey(j);
    const KeyframeTpl<float>& k1 = source.GetKey(j + 1);
    // Testing the tolerance before interpolating keeps a stored key's separate in and out slopes;
    // an in-between key has one slope for both sides.
    if (std::fabs(time - k0.time) <= kCombineCurveTimeTolerance)
        return k0;
    if (std::fabs(time - k1.time) <= kCombineCurveTimeTolerance)
        return k1;
    return CalculateInbetweenKey(k0, k1, time);
}

// Works in two passes: first the target gains a key at each source time it lacks, then this
// component is rewritten on all target keys. A target with keys at 0 and 2 and a source with keys
// at 0, 1 and 2 end up with a target key at 1, whose other components are interpolated.
template <class T> void CombineCurveInto(const AnimationCurve& source, int component, AnimationCurveTpl<T>& target)
{
    if (component < 0 || component >= TToArray<T>::CoordinateCount)
        return;
    // Only component 0 sets the infinity modes, so the other components' modes are ignored
    // whatever the order of calls.
    if (component == 0)
    {
        target.SetPreInfinity(source.GetPreInfinity());
        target.SetPostInfinity(source.GetPostInfinity());
    }
    auto& keys = target.GetKeys();
    // The first component combined decides the key times. The other components keep the new key's
    // initial values until their own calls fill them.
    if (keys.empty())
    {
        for (const KeyframeTpl<float>& from : source.GetKeys())
        {
            KeyframeTpl<T> key;
            key.time = from.time;
            TToArray<T>::Index(key.value, component) = from.value;
            TToArray<T>::Index(key.inSlope, component) = from.inSlope;
            TToArray<T>::Index(key.outSlope, component) = from.outSlope;
            keys.push_back(key);
        }
        target.InvalidateCache();
        return;
    }
    for (const KeyframeTpl<float>& from : source.GetKeys())
    {
        const float t = from.time;
        if (target.GetKeyCount() > 1)
        {
            const int j = FindSegment(target, t);
            const KeyframeTpl<T> k0 = target.GetKey(j);
            const KeyframeTpl<T> k1 = target.GetKey(j + 1);
            // A target key is already close enough and receives the component in the second pass;
            // adding another would leave two nearly coincident keys.
            if (std::fabs(t - k0.time) <= kCombineCurveTimeTolerance || std::fabs(t - k1.time) <= kCombineCurveTimeTolerance)
                continue;
            target.AddKey(CalculateInbetweenKey(k0, k1, t));
        }
        else
        {
            // One key gives no segment to interpolate, so its other components are carried
            // unchanged to the new time.
            KeyframeTpl<T> copy = target.GetKey(0);
            copy.time = t;
            target.AddKey(copy);
        }
    }
    // Target keys without a source key at their time are sampled from the source. For a source
    // rising straight from 0 at time 0 to 10 at time 1, a target key at 0.5 gets value 5 and slope
    // 10.
    for (KeyframeTpl<T>& key : target.GetKeys())
    {
        const KeyframeTpl<float> from = SourceKeyAt(source, key.time);
        TToArray<T>::Index(key.value, component) = from.value;
        TToArray<T>::Index(key.inSlope, component) = from.inSlope;
        TToArray<T>::Index(key.outSlope, component) = from.outSlope;
    }
    target.InvalidateCache();
}

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    return length < kDegenerateQuaternionLength ? Quaternionf(0, 0, 0, 1) : q / length;
}

Vector3f EulerDegrees(const Quaternionf& q)
{
    return QuaternionToEuler(NormalizeOrIdentity(q)) * kCurveRadiansToDegrees;
}

// Returns the equivalent angle in the range from reference - 180 up to, but not including,
// reference + 180. Angle 350 with reference 10 gives floor(520 / 360) = 1, hence -10.
float WrapNear(float angle, float reference)
{
    return angle - 360.0f * std::floor((angle - reference + 180.0f) / 360.0f);
}

// The key of the source nearest to `value`, the earlier on a tie.
template <class T> int NearestKey(const AnimationCurveTpl<T>& curve, float value)
{
    const auto& keys = curve.GetKeys();
    const auto* found = std::lower_bound(keys.begin(), keys.end(), value, [](const KeyframeTpl<T>& key, float t) { return key.time < t; });
    if (found == keys.end())
        return curve.GetKeyCount() - 1;
    const int i = int(found - keys.begin());
    if (i == 0)
        return 0;
    return std::fabs(keys[i - 1].time - value) <= std::fabs(keys[i].time - value) ? i - 1 : i;
}
} // namespace

void ExpandQuaternionCurve(const AnimationCurveQuat& curve, AnimationCurve** curves)
{
    ExpandCurve(curve, curves);
}

void ExpandVector3Curve(const AnimationCurveVec3& curve, AnimationCurve** curves)
{
    ExpandCurve(curve, curves);
}

void CombineCurve(const AnimationCurve& source, int component, AnimationCurveVec3& target)
{
    CombineCurveInto(source, component, target);
}

void CombineCurve(const AnimationCurve& source, int component, AnimationCurveQuat& target)
{
    CombineCurveInto(source, component, target);
}

// Expects k1 later than k0. Outside the segment only time and value are set, and the slopes stay
// as the key's constructor left them.
template <class T> KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float time)
{
    const float dt = k1.time - k0.time;
    const float s = (time - k0.time) / dt;
    KeyframeTpl<T> key;
    key.time = time;
    if (s < kInbetweenBefore)
    {
        key.value = k0.value;
        return key;
    }
    if (s > kInbetweenAfter)
    {
        key.value = k1.value;
        return key;
    }
    double h00, h10, h11, h01;
    HermiteCooficients(s, h00, h10, h11, h01);
    // Derivatives of the four Hermite weights with respect to s, the position from 0 to 1 in the
    // segment.
    const float d00 = 6.0f * s * s - 6.0f * s;
    const float d10 = 3.0f * s * s - 4.0f * s + 1.0f;
    const float d11 = 3.0f * s * s - 2.0f * s;
    const float d01 = 6.0f * s - 6.0f * s * s;
    T slope = key.value;
    T value = key.value;
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        const float v0 = TToArray<T>::Index(k0.value, c);
        const float v1 = TToArray<T>::Index(k1.value, c);
        // The weights work in s, so slopes per unit of time are scaled by dt here, and the
        // resulting derivative is divided by dt again below.
        const float m0 = TToArray<T>::Index(k0.outSlope, c) * dt;
        const float m1 = TToArray<T>::Index(k1.inSlope, c) * dt;
        const float d = d00 * v0 + d10 * m0 + d11 * m1 + d01 * v1;
        TToArray<T>::Index(slope, c) = dt > kInbetweenShortSegment ? d / dt : kInbetweenShortSegmentSlope;
        TToArray<T>::Index(value, c) = float(h00 * v0 + h10 * m0 + h11 * m1 + h01 * v1);
    }
    // These run after the loop because they work on the finished slope and value.
    HandleSteppedTangent(k0, k1, slope);
    HandleSteppedCurve(k0, k1, value);
    key.value = value;
    // Using the cubic's own derivative on both sides means that a key inserted here leaves the
    // shape of an ordinary segment unchanged.
    key.inSlope = slope;
    key.outSlope = slope;
    return key;
}

// Returns false, with the destination untouched, for an empty source or a window that is too short
// once clamped to the source's range.
template <class T> bool ClipAnimationCurve(const AnimationCurveTpl<T>& source, AnimationCurveTpl<T>& destination, float begin, float end)
{
    const int count = source.GetKeyCount();
    if (count == 0)
        return false;
    const std::pair<float, float> range = source.GetRange();
    const float from = std::clamp(begin, range.first, range.second);
    const float to = std::clamp(end, range.first, range.second);
    // The negated comparison also rejects a NaN difference.
    if (!(to - from > kClipCurveWindowTolerance))
        return false;

    const auto& keys = source.GetKeys();
    // After the start is handled, `u` is the first key strictly inside the window. With keys at 0,
    // 1, 2 and 3 and a window from 0.4 to 2.5, the nearest key is 0, which lies before the start,
    // so `u` becomes 1. At the end `w` is 2 and `interiorEnd` 3, giving keys at 0.4, 1, 2 and 2.5.
    int u = NearestKey(source, from);
    const int w = NearestKey(source, to);
    dynamic_array<KeyframeTpl<T>> result;
    if (std::fabs(from - keys[u].time) <= kClipCurveWindowTolerance)
        result.push_back(keys[u++]);
    else
    {
        const int j = FindSegment(source, from);
        result.push_back(CalculateInbetweenKey(keys[j], keys[j + 1], from));
        if (keys[u].time < from)
            ++u;
    }
    KeyframeTpl<T> last;
    int interiorEnd;
    if (std::fabs(to - keys[w].time) <= kClipCurveWindowTolerance)
    {
        last = keys[w];
        interiorEnd = w;
    }
    else
    {
        const int j = FindSegment(source, to);
        last = CalculateInbetweenKey(keys[j], keys[j + 1], to);
        interiorEnd = keys[w].time < to ? w + 1 : w;
    }
    for (int i = u; i < interiorEnd; ++i)
        result.push_back(keys[i]);
    // Both ends can copy one key when the window barely spans it: the keys
    // stay strictly increasing.
    if (last.time > result.back().time)
        result.push_back(last);
    // Times are shifted by the requested `begin`, not the clamped start. If the source starts at 1
    // and `begin` is 0.5, the first key lands at 0.5, keeping the gap.
    for (KeyframeTpl<T>& key : result)
        key.time -= begin;
    // The destination is written only after the last read of the source, so both may be the same
    // curve.
    destination.Assign(result.begin(), result.end());
    destination.InvalidateCache();
    return true;
}

void QuaternionCurveToEulerCurve(const AnimationCurveQuat& curve, AnimationCurve** euler)
{
    const int count = curve.GetKeyCount();
    for (int axis = 0; axis < 3; ++axis)
        euler[axis]->GetKeys().resize_uninitialized(count);
    for (int i = 0; i < count; ++i)
    {
        const KeyframeTpl<Quaternionf>& key = curve.GetKey(i);
        const Vector3f e = EulerDegrees(key.value);
        // A single key has no neighbour to form a tangent with: flat.
        Vector3f inSlope(0, 0, 0), outSlope(0, 0, 0);
        if (count > 1)
        {
            // The first and last keys lack a neighbour on one side and borrow the spacing of the
            // other. Key times must differ, because these spacings are divisors below.
            const float dtIn = i == 0 ? curve.GetKey(1).time - curve.GetKey(0).time : key.time - curve.GetKey(i - 1).time;
            const float dtOut = i < count - 1 ? curve.GetKey(i + 1).time - key.time : key.time - curve.GetKey(i - 1).time;
            // Slopes do not convert directly, so a point one third of the spacing along the
            // tangent, the cubic's Bezier handle, is converted and the angle difference scaled
            // back. The in slope is also followed forwards, so both differences have the same
            // sign.
            const Vector3f eIn = EulerDegrees(key.value + key.inSlope * (dtIn / 3.0f));
            const Vector3f eOut = EulerDegrees(key.value + key.outSlope * (dtOut / 3.0f));
            for (int axis = 0; axis < 3; ++axis)
            {
                // Wrapping keeps a tangent from jumping a full turn. With the key at 170, the
                // handle at -170 and a spacing of 0.3, the handle becomes 190 and the slope 20 * 3
                // / 0.3 = 200 degrees per unit of time.
                inSlope[axis] = (WrapNear(eIn[axis], e[axis]) - e[axis]) * 3.0f / dtIn;
                outSlope[axis] = (WrapNear(eOut[axis], e[axis]) - e[axis]) * 3.0f / dtOut;
            }
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            KeyframeTpl<float>& out = euler[axis]->GetKeys()[i];
            out.time = key.time;
            out.value = e[axis];
            out.inSlope = inSlope[axis];
            out.outSlope = outSlope[axis];
        }
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        CopyInfinity(curve, *euler[axis]);
        euler[axis]->InvalidateCache();
    }
}

Quaternionf EvaluateQuaternionFromEulerCurves(AnimationCurve** euler, float time)
{
    const Vector3f degrees(euler[0]->Evaluate(time), euler[1]->Evaluate(time), euler[2]->Evaluate(time));
    return EulerToQuaternion(degrees * kCurveDegreesToRadians);
}

// Places keys at the times of all three axes, samples the rotation there, then estimates the
// slopes numerically. Keys already in `curve` are not cleared; their values are recomputed too.
void EulerToQuaternionCurve(AnimationCurve** euler, AnimationCurveQuat& curve)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        for (const KeyframeTpl<float>& key : euler[axis]->GetKeys())
        {
            KeyframeTpl<Quaternionf> added;
            added.time = key.time;
            curve.AddKey(added);
        }
    }
    auto& keys = curve.GetKeys();
    for (KeyframeTpl<Quaternionf>& key : keys)
        key.value = EvaluateQuaternionFromEulerCurves(euler, key.time);
    for (int i = 0; i + 1 < curve.GetKeyCount(); ++i)
    {
        const float t0 = keys[i].time;
        const float t1 = keys[i + 1].time;
        const float d = t1 - t0;
        // Samples a thousandth of the segment in from each end, so the slopes on the two sides of
        // a key are measured separately and a corner survives. For a segment of length 2 the step
        // is 0.002 and the factor 500. The first key's in slope and the last key's out slope are
        // not set here.
        const Quaternionf qA = EvaluateQuaternionFromEulerCurves(euler, 0.999f * t0 + 0.001f * t1);
        const Quaternionf qB = EvaluateQuaternionFromEulerCurves(euler, 0.001f * t0 + 0.999f * t1);
        keys[i].outSlope = (qA - keys[i].value) * (1000.0f / d);
        keys[i + 1].inSlope = (keys[i + 1].value - qB) * (1000.0f / d);
    }
    // The first axis decides the infinity modes for the whole rotation.
    curve.SetPreInfinity(euler[0]->GetPreInfinity());
    curve.SetPostInfinity(euler[0]->GetPostInfinity());
    curve.InvalidateCache();
    // Comes last because it needs the final values and slopes. A quaternion and its negation are
    // the same rotation, but interpolating by component between opposite signs would take the long
    // way round.
    EnsureQuaternionContinuityPreserveSlope(curve);
}

// The template bodies live in this source file, so other sources can link only against the types
// instantiated here; a new key type needs its own lines.
template KeyframeTpl<float> CalculateInbetweenKey<float>(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
template KeyframeTpl<Vector3f> CalculateInbetweenKey<Vector3f>(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, float);
template KeyframeTpl<Quaternionf> CalculateInbetweenKey<Quaternionf>(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&,
                                                                     float);
template bool ClipAnimationCurve<float>(const AnimationCurve&, AnimationCurve&, float, float);
template bool ClipAnimationCurve<Vector3f>(const AnimationCurveVec3&, AnimationCurveVec3&, float, float);
template bool ClipAnimationCurve<Quaternionf>(const AnimationCurveQuat&, AnimationCurveQuat&, float, float);

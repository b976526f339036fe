#include "Runtime/Animation/AnimationCurveUtility.h"

#include <cmath>

namespace
{
template <class T> T ZeroCurveValue()
{
    T value;
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
        TToArray<T>::Index(value, c) = 0.0f;
    return value;
}

// The secant from a to b over dt, or 0 when dt is within the tolerance.
template <class T> T SplineSecant(const T& a, const T& b, float dt, bool tolerant)
{
    T result = b - a;
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        float& component = TToArray<T>::Index(result, c);
        component = (tolerant && !(std::fabs(dt) > kSplineSlopeTimeTolerance)) ? 0.0f : component / dt;
    }
    return result;
}

template <class T> T BiasBlend(const T& incoming, const T& outgoing, float bias)
{
    return incoming * ((1.0f + bias) * 0.5f) + outgoing * ((1.0f - bias) * 0.5f);
}

template <class T> void SetBothSlopes(AnimationCurveTpl<T>& curve, int index, const T& slope)
{
    KeyframeTpl<T>& key = curve.GetKeys()[index];
    key.inSlope = slope;
    key.outSlope = slope;
    curve.InvalidateCache();
}

// The pass shared by the continuity functions: each key against the previous
// (key 0 against the last as it stood), negated when the dot is below 0.
void QuaternionContinuityPass(AnimationCurveQuat& curve, bool negateSlopes)
{
    auto& keys = curve.GetKeys();
    if (keys.empty())
        return;
    Quaternionf reference = keys.back().value;
    for (KeyframeTpl<Quaternionf>& key : keys)
    {
        if (Dot(reference, key.value) < 0.0f)
        {
            key.value = -key.value;
            if (negateSlopes)
            {
                key.inSlope = -key.inSlope;
                key.outSlope = -key.outSlope;
            }
        }
        reference = key.value;
    }
    curve.InvalidateCache();
}
} // namespace

template <class T> void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    const auto& keys = curve.GetKeys();
    T slope;
    if (index == 0)
        slope = SplineSecant(keys[0].value, keys[1].value, keys[1].time - keys[0].time, false);
    else if (index == count - 1)
        slope = SplineSecant(keys[index - 1].value, keys[index].value, keys[index].time - keys[index - 1].time, false);
    else
    {
        const T incoming = SplineSecant(keys[index - 1].value, keys[index].value, keys[index].time - keys[index - 1].time, true);
        const T outgoing = SplineSecant(keys[index].value, keys[index + 1].value, keys[index + 1].time - keys[index].time, true);
        slope = BiasBlend(incoming, outgoing, bias);
    }
    SetBothSlopes(curve, index, slope);
}

void RecalculateSplineSlope(AnimationCurve& curve, int index, float bias)
{
    RecalculateSplineSlopeT<float>(curve, index, bias);
}

template <class T> void RecalculateSplineSlope(AnimationCurveTpl<T>& curve)
{
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeT<T>(curve, i, 0.0f);
}

template <class T> void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int index, float bias)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    const auto& keys = curve.GetKeys();
    const int last = count - 1;
    const int previous = index == 0 ? count - 2 : index - 1;
    const int next = index == last ? 1 : index + 1;
    // Across the seam the neighbour lies one loop period away.
    const float period = keys[last].time - keys[0].time;
    float dtIn = keys[index].time - keys[previous].time;
    float dtOut = keys[next].time - keys[index].time;
    if (index == 0)
        dtIn += period;
    if (index == last)
        dtOut += period;
    const T incoming = SplineSecant(keys[previous].value, keys[index].value, dtIn, true);
    const T outgoing = SplineSecant(keys[index].value, keys[next].value, dtOut, true);
    SetBothSlopes(curve, index, BiasBlend(incoming, outgoing, bias));
}

template <class T> void RecalculateSplineSlopeLinear(AnimationCurveTpl<T>& curve, int index)
{
    if (curve.GetKeyCount() < 2 || index < 0 || index + 1 >= curve.GetKeyCount())
        return;
    auto& keys = curve.GetKeys();
    const T slope = SplineSecant(keys[index + 1].value, keys[index].value, keys[index].time - keys[index + 1].time, false);
    keys[index].outSlope = slope;
    keys[index + 1].inSlope = slope;
    curve.InvalidateCache();
}

template <class T> void RecalculateSplineSlopeLinear(AnimationCurveTpl<T>& curve)
{
    for (int k = 0; k + 1 < curve.GetKeyCount(); ++k)
        RecalculateSplineSlopeLinear(curve, k);
}

template <class T> void AddLoopingFrame(AnimationCurveTpl<T>& curve, float loopTime)
{
    if (curve.GetKeyCount() == 0)
        return;
    const KeyframeTpl<T>& first = curve.GetKey(0);
    KeyframeTpl<T> key(loopTime, first.value);
    key.inSlope = first.outSlope;
    key.outSlope = first.outSlope;
    curve.AddKey(key);
    RecalculateSplineSlopeLoop(curve, 0, 0.0f);
    RecalculateSplineSlopeLoop(curve, curve.GetKeyCount() - 1, 0.0f);
}

void EnsureQuaternionContinuityPreserveSlope(AnimationCurveQuat& curve)
{
    QuaternionContinuityPass(curve, true);
}

void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveQuat& curve)
{
    QuaternionContinuityPass(curve, false);
    RecalculateSplineSlope<Quaternionf>(curve);
}

void EnsureQuaternionContinuity(AnimationCurve** curves)
{
    if (curves == nullptr)
        return;
    for (int c = 0; c < 4; ++c)
    {
        if (curves[c] == nullptr)
            return;
    }
    const int count = curves[0]->GetKeyCount();
    if (count == 0)
        return;
    for (int c = 1; c < 4; ++c)
    {
        if (curves[c]->GetKeyCount() != count)
            return;
    }
    auto valueAt = [&](int i)
    { return Quaternionf(curves[0]->GetKey(i).value, curves[1]->GetKey(i).value, curves[2]->GetKey(i).value, curves[3]->GetKey(i).value); };
    Quaternionf reference = valueAt(count - 1);
    for (int i = 0; i < count; ++i)
    {
        Quaternionf value = valueAt(i);
        if (Dot(reference, value) < 0.0f)
        {
            value = -value;
            for (int c = 0; c < 4; ++c)
                curves[c]->GetKeys()[i].value = value[c];
        }
        reference = value;
    }
    for (int c = 0; c < 4; ++c)
    {
        curves[c]->InvalidateCache();
        RecalculateSplineSlope<float>(*curves[c]);
    }
}

void EnsureQuaternionContinuityLoopFrame(AnimationCurveQuat& curve)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    auto& keys = curve.GetKeys();
    if (Dot(keys[count - 2].value, keys[count - 1].value) < 0.0f)
        keys[count - 1].value = -keys[count - 1].value;
    curve.InvalidateCache();
    RecalculateSplineSlopeLoop(curve, count - 1, 0.0f);
}

template <> void EnsureLoopFrameContinuity<Quaternionf>(AnimationCurveQuat& curve)
{
    EnsureQuaternionContinuityLoopFrame(curve);
}

int AddKeySmoothTangents(AnimationCurve& curve, float time, float value)
{
    KeyframeTpl<float> key(time, value);
    key.inSlope = 0.0f;
    key.outSlope = 0.0f;
    const int index = curve.AddKey(key);
    if (index < 0)
        return -1;
    if (index > 0)
        RecalculateSplineSlopeT<float>(curve, index - 1, 0.0f);
    RecalculateSplineSlopeT<float>(curve, index, 0.0f);
    if (index + 1 < curve.GetKeyCount())
        RecalculateSplineSlopeT<float>(curve, index + 1, 0.0f);
    return index;
}

int UpdateCurveKey(AnimationCurve& curve, int index, const KeyframeTpl<float>& key)
{
    auto& keys = curve.GetKeys();
    const bool hasNext = index + 1 < curve.GetKeyCount();
    if (hasNext && key.time < keys[index + 1].time && (index == 0 || key.time > keys[index - 1].time))
    {
        keys[index] = key;
        curve.InvalidateCache();
        return index;
    }
    curve.RemoveKeys(keys.begin() + index, keys.begin() + index + 1);
    return curve.AddKey(key);
}

int MoveCurveKey(AnimationCurve& curve, int index, KeyframeTpl<float> key)
{
    auto& keys = curve.GetKeys();
    const float oldTime = keys[index].time;
    curve.RemoveKeys(keys.begin() + index, keys.begin() + index + 1);

    const int count = curve.GetKeyCount();
    const int segment = curve.FindIndex(key.time);
    bool collides = false;
    if (segment >= 0)
    {
        auto near = [&](int i)
        {
            i = i < 0 ? 0 : (i >= count ? count - 1 : i);
            return std::fabs(keys[i].time - key.time) < kMoveKeyTolerance;
        };
        collides = (segment > 0 && near(segment - 1)) || near(segment) || (segment + 1 < count && near(segment + 1)) || near(count - 1);
    }
    else if (count > 0)
        collides = key.time == keys[0].time || key.time == keys[count - 1].time;
    if (collides)
        key.time = oldTime;
    return curve.AddKey(key);
}

void HermiteCooficients(double s, double& h00, double& h10, double& h11, double& h01)
{
    const double s2 = s * s;
    const double s3 = s2 * s;
    h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
    h10 = s3 - 2.0 * s2 + s;
    h11 = s3 - s2;
    h01 = -2.0 * s3 + 3.0 * s2;
}

template <class T> T InterpolateKeyframe(const KeyframeTpl<T>& k0, const KeyframeTpl<T>& k1, float time)
{
    const float dt = k1.time - k0.time;
    float s = 0.0f;
    T m0 = ZeroCurveValue<T>();
    T m1 = ZeroCurveValue<T>();
    if (dt != 0.0f)
    {
        s = (time - k0.time) / dt;
        m0 = k0.outSlope * dt;
        m1 = k1.inSlope * dt;
    }
    double h00, h10, h11, h01;
    HermiteCooficients(s, h00, h10, h11, h01);
    return k0.value * float(h00) + m0 * float(h10) + m1 * float(h11) + k1.value * float(h01);
}

template <class T> void FitTangents(KeyframeTpl<T>& k0, KeyframeTpl<T>& k1, float s1, float s2, const T& y1, const T& y2)
{
    const float dt = k1.time - k0.time;
    if (std::fabs(dt) < kFitTangentsMinSegment)
    {
        k0.outSlope = ZeroCurveValue<T>();
        k1.inSlope = ZeroCurveValue<T>();
        return;
    }
    double a00, a10, a11, a01, b00, b10, b11, b01;
    HermiteCooficients(s1, a00, a10, a11, a01);
    HermiteCooficients(s2, b00, b10, b11, b01);
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
    {
        const double v0 = TToArray<T>::Index(k0.value, c);
        const double v1 = TToArray<T>::Index(k1.value, c);
        const double L = TToArray<T>::Index(y1, c) - a00 * v0 - a01 * v1;
        const double R = TToArray<T>::Index(y2, c) - b00 * v0 - b01 * v1;
        const double m0 = (L / a11 - R / b11) / (a10 / a11 - b10 / b11);
        const double m1 = (L - a10 * m0) / a11;
        TToArray<T>::Index(k0.outSlope, c) = float(m0 / dt);
        TToArray<T>::Index(k1.inSlope, c) = float(m1 / dt);
    }
}

template void RecalculateSplineSlopeT<float>(AnimationCurve&, int, float);
template void RecalculateSplineSlopeT<Quaternionf>(AnimationCurveQuat&, int, float);
template void RecalculateSplineSlope<float>(AnimationCurve&);
template void RecalculateSplineSlope<Quaternionf>(AnimationCurveQuat&);
template void RecalculateSplineSlopeLoop<float>(AnimationCurve&, int, float);
template void RecalculateSplineSlopeLoop<Vector3f>(AnimationCurveVec3&, int, float);
template void RecalculateSplineSlopeLoop<Quaternionf>(AnimationCurveQuat&, int, float);
template void RecalculateSplineSlopeLinear<float>(AnimationCurve&);
template void RecalculateSplineSlopeLinear<float>(AnimationCurve&, int);
template void AddLoopingFrame<float>(AnimationCurve&, float);
template void AddLoopingFrame<Vector3f>(AnimationCurveVec3&, float);
template void AddLoopingFrame<Quaternionf>(AnimationCurveQuat&, float);
template float InterpolateKeyframe<float>(const KeyframeTpl<float>&, const KeyframeTpl<float>&, float);
template Vector3f InterpolateKeyframe<Vector3f>(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, float);
template Quaternionf InterpolateKeyframe<Quaternionf>(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&, float);
template void FitTangents<float>(KeyframeTpl<float>&, KeyframeTpl<float>&, float, float, const float&, const float&);
template void FitTangents<Vector3f>(KeyframeTpl<Vector3f>&, KeyframeTpl<Vector3f>&, float, float, const Vector3f&, const Vector3f&);
template void FitTangents<Quaternionf>(KeyframeTpl<Quaternionf>&, KeyframeTpl<Quaternionf>&, float, float, const Quaternionf&,
                                       const Quaternionf&);

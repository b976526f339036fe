/*
 * Evaluates keyframed curves of floats, vectors and quaternions as cubic segments between
 * neighbouring keys. A sample time is first mapped into the key range by the infinity modes, then
 * a search picks the segment, and the cubic is either stored as coefficients in a cache or
 * interpolated directly. A cache also serves as a search hint through its left index, so steady
 * playback usually looks at a few keys near the last one. The searches need keys in ascending time
 * order, and changes to keys or modes must be followed by invalidating both caches. An infinite
 * slope on either side of a segment makes it stepped, holding the left key's value.
 */
#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// Shortest segment length a cubic is built over: closer keys would blow up 1/dx³.
const float kMinSegmentLength = 0.0001f;

template <class T> T CurveZero();
template <> float CurveZero<float>()
{
    return 0.0f;
}
template <> Vector3f CurveZero<Vector3f>()
{
    return Vector3f::zero;
}
template <> Quaternionf CurveZero<Quaternionf>()
{
    return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
}

// One infinite side is enough. The test is for positive infinity, so a slope of negative infinity
// does not count as stepped.
inline bool IsStepped(float outSlope, float inSlope)
{
    return outSlope == kInfinity || inSlope == kInfinity;
}

bool IsQuaternionStepped(const KeyframeTpl<Quaternionf>& left, const KeyframeTpl<Quaternionf>& right)
{
    for (int i = 0; i < 4; ++i)
        if (IsStepped(left.outSlope[i], right.inSlope[i]))
            return true;
    return false;
}

// Hermite basis on s in [0, 1] with slopes scaled to the segment length.
inline float HermiteInterpolate(float s, float p0, float m0, float m1, float p1)
{
    float s2 = s * s;
    float s3 = s2 * s;
    // At s = 0 the weights are 1, 0, 0, 0 and give p0; at s = 1 they are 0, 0, 0, 1 and give p1.
    // At s = 0.5 they are 0.5, 0.125, -0.125 and 0.5.
    float a = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float b = s3 - 2.0f * s2 + s;
    float c = s3 - s2;
    float d = -2.0f * s3 + 3.0f * s2;
    return a * p0 + b * m0 + c * m1 + d * p1;
}

// The scalar overloads ignore the index, so the templated loop in EvaluateWithoutCache can treat a
// float as a value with one component.
inline float& Component(float& v, int)
{
    return v;
}
inline float Component(const float& v, int)
{
    return v;
}
inline float& Component(Vector3f& v, int i)
{
    return v[i];
}
inline float Component(const Vector3f& v, int i)
{
    return v[i];
}
inline float& Component(Quaternionf& v, int i)
{
    return v[i];
}
inline float Component(const Quaternionf& v, int i)
{
    return v[i];
}

// t moved into the key range by whole ranges; keys sharing one time have no range to repeat.
inline float WrapRepeat(float t, float begin, float range)
{
    // The negated test also catches a NaN range, which range <= 0 would let through.
    if (!(range > 0.0f))
        return begin;
    // floor rounds towards minus infinity, so times before begin wrap forwards too: with begin 1
    // and range 2, t = -0.5 gives -1.5 + 2 + 1 = 1.5.
    return (t - begin) - std::floor((t - begin) / range) * range + begin;
}

template <class T> constexpr int ComponentCount()
{
    // Relies on T being nothing but packed floats; padding or an extra member would make the loop
    // run past the real components.
    return sizeof(T) / sizeof(float);
}
} // namespace

// Stepped helpers ---------------------------------------------------------------

void SetupStepped(float* coefficients, const KeyframeTpl<float>& left, const KeyframeTpl<float>& right)
{
    // Runs after the cubic coefficients are built, because an infinite slope has made them
    // unusable. With just the constant term left, the segment yields left.value throughout.
    if (IsStepped(left.outSlope, right.inSlope))
    {
        coefficients[0] = coefficients[1] = coefficients[2] = 0.0f;
        coefficients[3] = left.value;
    }
}

void SetupStepped(Vector3f* coefficients, const KeyframeTpl<Vector3f>& left, const KeyframeTpl<Vector3f>& right)
{
    for (int i = 0; i < 3; ++i)
    {
        // Each axis is decided alone, so x may step while y and z still follow their cubics.
        if (IsStepped(left.outSlope[i], right.inSlope[i]))
        {
            coefficients[0][i] = coefficients[1][i] = coefficients[2][i] = 0.0f;
            coefficients[3][i] = left.value[i];
        }
    }
}

void SetupStepped(Quaternionf* coefficients, const KeyframeTpl<Quaternionf>& left, const KeyframeTpl<Quaternionf>& right)
{
    // A rotation is held whole: holding some components alone would not be a rotation.
    if (IsQuaternionStepped(left, right))
    {
        Quaternionf zero(0.0f, 0.0f, 0.0f, 0.0f);
        coefficients[0] = coefficients[1] = coefficients[2] = zero;
        coefficients[3] = left.value;
    }
}

void HandleSteppedCurve(const KeyframeTpl<float>& left, const KeyframeTpl<float>& right, float& value)
{
    // Corrects a value that has already been interpolated. Even at s = 0 this is needed, since a
    // zero weight times an infinite slope is NaN.
    if (IsStepped(left.outSlope, right.inSlope))
        value = left.value;
}

void HandleSteppedCurve(const KeyframeTpl<Vector3f>& left, const KeyframeTpl<Vector3f>& right, Vector3f& value)
{
    for (int i = 0; i < 3; ++i)
        if (IsStepped(left.outSlope[i], right.inSlope[i]))
            value[i] = left.value[i];
}

void HandleSteppedCurve(const KeyframeTpl<Quaternionf>& left, const KeyframeTpl<Quaternionf>& right, Quaternionf& value)
{
    if (IsQuaternionStepped(left, right))
        value = left.value;
}

void HandleSteppedTangent(const KeyframeTpl<float>& left, const KeyframeTpl<float>& right, float& tangent)
{
    // The jump of a stepped segment is reported as an infinite slope, the same marker the keys
    // use.
    if (IsStepped(left.outSlope, right.inSlope))
        tangent = kInfinity;
}

void HandleSteppedTangent(const KeyframeTpl<Vector3f>& left, const KeyframeTpl<Vector3f>& right, Vector3f& tangent)
{
    for (int i = 0; i < 3; ++i)
        if (IsStepped(left.outSlope[i], right.inSlope[i]))
            tangent[i] = kInfinity;
}

void HandleSteppedTangent(const KeyframeTpl<Quaternionf>& left, const KeyframeTpl<Quaternionf>& right, Quaternionf& tangent)
{
    // Unlike the value, which is held whole, the tangent is marked per component and the others
    // keep what they had.
    for (int i = 0; i < 4; ++i)
        if (IsStepped(left.outSlope[i], right.inSlope[i]))
            tangent[i] = kInfinity;
}

// Keyframe ----------------------------------------------------------------------

template <class T> KeyframeTpl<T>::KeyframeTpl() : time(0.0f), value(CurveZero<T>()), inSlope(CurveZero<T>()), outSlope(CurveZero<T>()) {}

template <class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(CurveZero<T>()), outSlope(CurveZero<T>())
{
}

// Curve -------------------------------------------------------------------------

template <class T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_Curve(MemLabelId(kMemAnimationId)), m_PreInfinity(kInternalClamp), m_PostInfinity(kInternalClamp)
{
}

template <class T> void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

// An empty curve gives an inverted range, so merging it with another by min and max leaves the
// other unchanged.
template <class T> std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve[0].time, m_Curve.back().time);
}

template <class T> void AnimationCurveTpl<T>::SetPreInfinity(int mode)
{
    // The cached window may have been built under the old mode, hence the invalidation after the
    // change.
    m_PreInfinity = ToInternalInfinity(mode);
    InvalidateCache();
}

template <class T> void AnimationCurveTpl<T>::SetPostInfinity(int mode)
{
    m_PostInfinity = ToInternalInfinity(mode);
    InvalidateCache();
}

// Builds the cubic for one segment in time measured from startTime, highest power first.
// timeOffset moves the window from key time to the caller's time: with keys at 0 and 2 repeating,
// t = 5 wraps to 1, the offset is 4 and the window is 4 to 6.
template <class T> void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhsIndex, int rhsIndex, float timeOffset) const
{
    const Keyframe& lhs = m_Curve[lhsIndex];
    const Keyframe& rhs = m_Curve[rhsIndex];
    cache.leftIndex = lhsIndex;
    cache.startTime = lhs.time + timeOffset;
    cache.endTime = rhs.time + timeOffset;

    // dx is zero when both indices name the last key; the minimum keeps the divisions below
    // finite.
    float dx = std::max(rhs.time - lhs.time, kMinSegmentLength);
    T dy = rhs.value - lhs.value;
    T m1 = lhs.outSlope;
    T m2 = rhs.inSlope;
    float length = 1.0f / (dx * dx);

    // For values 0 to 1 over dx = 2 with flat slopes, coeff[0] is -2 / 8 = -0.25 and coeff[1] is 3
    // / 4 = 0.75, so at 2 the cubic gives -2 + 3 = 1.
    cache.coeff[0] = (m1 * dx + m2 * dx - dy * 2.0f) * (length / dx);
    cache.coeff[1] = (dy * 3.0f - m1 * (2.0f * dx) - m2 * dx) * length;
    cache.coeff[2] = m1;
    cache.coeff[3] = lhs.value;
    SetupStepped(cache.coeff, lhs, rhs);
}

// Finds the segment whose left key is at or before t and whose right key is later, trying keys
// near the cached index before a binary search. Needs at least one key, which callers check first.
// At or past the last key both results are the last index.
template <class T> void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int n = (int)m_Curve.size();
    const int h = cache.leftIndex;
    // A start index that does not fit the keys falls back to the search.
    if (h >= 0 && h < n)
    {
        if (t > m_Curve[h].time)
        {
            // t is already past key h, so the first later key among the next three closes the
            // segment.
            for (int f = h + 1; f <= h + 3 && f < n; ++f)
            {
                if (t < m_Curve[f].time)
                {
                    lhs = f - 1;
                    rhs = f;
                    return;
                }
            }
        }
        else
        {
            int found = -1;
            if (t == m_Curve[h].time)
                found = h;
            else if (h > 0 && t >= m_Curve[h - 1].time)
                found = h - 1;
            else if (h >= 2 && t >= m_Curve[h - 2].time)
                found = h - 2;
            if (found >= 0)
            {
                lhs = found;
                // A hit on the last key has no right neighbour and is paired with itself.
                rhs = std::min(found + 1, n - 1);
                return;
            }
        }
    }

    // The first key later than t.
    const Keyframe* first = m_Curve.begin();
    // upper_bound skips keys equal to t, so a time on a key starts the segment to its right: with
    // keys at 0, 1 and 2, t = 1 gives 1 and 2.
    const Keyframe* found = std::upper_bound(first, m_Curve.end(), t, [](float time, const Keyframe& key) { return time < key.time; });
    int f = (int)(found - first);
    // A time outside the keys (NaN, say) still gets a valid segment.
    lhs = std::max(f - 1, 0);
    rhs = std::min(f, n - 1);
}

template <class T> int AnimationCurveTpl<T>::FindIndex(float t) const
{
    const int n = (int)m_Curve.size();
    // Times on or beyond the end keys have no index here. The negated comparisons also reject NaN,
    // and a single key can never pass both, so n is at least 2 below.
    if (n == 0 || !(t > m_Curve[0].time) || !(t < m_Curve[n - 1].time))
        return -1;
    const Keyframe* first = m_Curve.begin();
    // lower_bound stops at a key equal to t, so a time on an inner key belongs to the segment on
    // its left: with keys at 0, 1 and 2, t = 1 returns 0. FindIndexForSampling picks the right
    // one.
    const Keyframe* found = std::lower_bound(first, m_Curve.end(), t, [](const Keyframe& key, float time) { return key.time < time; });
    int f = (int)(found - first);
    return std::clamp(f - 1, 0, n - 2);
}

// Has no range check, unlike the overload above: a time before the keys ends up at 0 and one after
// them at n - 2.
template <class T> int AnimationCurveTpl<T>::FindIndex(const Cache& cache, float t) const
{
    const int n = (int)m_Curve.size();
    if (n < 2)
        return -1;
    const int h = cache.leftIndex;
    if (h >= 0 && h < n)
    {
        if (t > m_Curve[h].time)
        {
            // The hint is used only when three keys follow, so the loop needs no bounds test.
            if (h + 3 < n)
            {
                for (int j = 0; j < 3; ++j)
                    if (t < m_Curve[h + j + 1].time)
                        return h + j;
            }
        }
        else if (h >= 3)
        {
            for (int j = 1; j <= 3; ++j)
                if (m_Curve[h - j].time < t)
                    return h - j;
        }
    }
    const Keyframe* first = m_Curve.begin();
    const Keyframe* found = std::lower_bound(first, m_Curve.end(), t, [](const Keyframe& key, float time) { return key.time < time; });
    int f = (int)(found - first);
    return std::clamp(f - 1, 0, n - 2);
}

// Stores a constant over the given window, so any time inside it can be answered from the
// coefficients alone.
template <class T> void AnimationCurveTpl<T>::SetConstantCache(Cache& cache, int index, float startTime, float endTime) const
{
    cache.leftIndex = index;
    cache.startTime = startTime;
    cache.endTime = endTime;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = CurveZero<T>();
    cache.coeff[3] = m_Curve[index].value;
}

template <class T> T AnimationCurveTpl<T>::EvaluateSegmentAt(Cache& cache, float wrappedTime, float time)
{
    int lhs, rhs;
    // The search reads the cache's old left index as its hint, so it must come before
    // CalculateCacheData overwrites it.
    FindIndexForSampling(cache, wrappedTime, lhs, rhs);
    CalculateCacheData(cache, lhs, rhs, time - wrappedTime);
    return EvaluateCache(cache, time);
}

template <class T> T AnimationCurveTpl<T>::EvaluateUncached(float t)
{
    const int n = (int)m_Curve.size();
    // Curves with one key or none return without touching the cache.
    if (n == 1)
        return m_Curve[0].value;
    if (n == 0)
        return CurveZero<T>();

    const float begin = m_Curve[0].time;
    const float end = m_Curve[n - 1].time;
    const float range = end - begin;

    // A time exactly at the end is already outside, so in repeat mode it wraps to the first key's
    // value.
    if (t >= end)
    {
        if (m_PostInfinity == kInternalRepeat)
        {
            float w = WrapRepeat(t, begin, range);
            // Rounding in the wrap can land just outside the keys.
            w = std::clamp(w, begin, end);
            return EvaluateSegmentAt(m_Cache, w, t);
        }
        if (m_PostInfinity == kInternalClamp)
        {
            SetConstantCache(m_Cache, n - 1, end, kInfinity);
            return m_Curve[n - 1].value;
        }
        // A cached segment can be shifted in time but not mirrored, so other modes are evaluated
        // directly and leave the cache as it was.
        T result;
        EvaluateWithoutCache(t, result);
        return result;
    }
    if (t < begin)
    {
        if (m_PreInfinity == kInternalRepeat)
        {
            return EvaluateSegmentAt(m_Cache, WrapRepeat(t, begin, range), t);
        }
        if (m_PreInfinity == kInternalClamp)
        {
            // One window far enough back that steady evaluation there needs no search.
            SetConstantCache(m_Cache, 0, t - 1000.0f, begin);
            return m_Curve[0].value;
        }
        T result;
        EvaluateWithoutCache(t, result);
        return result;
    }
    return EvaluateSegmentAt(m_Cache, t, t);
}

// Ignores both infinity modes and holds the end values. It has its own cache, so mixing clamped
// and wrapped sampling does not make them evict each other.
template <class T> T AnimationCurveTpl<T>::EvaluateClampUncached(float t)
{
    const int n = (int)m_Curve.size();
    if (n == 1)
        return m_Curve[0].value;
    if (n == 0)
        return CurveZero<T>();

    // A time exactly at the last key goes on to the segment search, which pairs that key with
    // itself.
    if (t > m_Curve[n - 1].time)
    {
        SetConstantCache(m_ClampCache, n - 1, t, kInfinity);
        return m_Curve[n - 1].value;
    }
    if (t < m_Curve[0].time)
    {
        SetConstantCache(m_ClampCache, 0, t - 1000.0f, m_Curve[0].time);
        return m_Curve[0].value;
    }
    return EvaluateSegmentAt(m_ClampCache, t, t);
}

template <class T> float AnimationCurveTpl<T>::WrapTime(float t) const
{
    if (m_Curve.empty())
        return t;
    const float begin = m_Curve[0].time;
    const float end = m_Curve.back().time;
    // Both ends count as inside, so in repeat mode t at the end stays there instead of wrapping as
    // in EvaluateUncached.
    if (t >= begin && t <= end)
        return t;

    int mode = m_PostInfinity;
    float bound = end;
    if (t < begin)
    {
        mode = m_PreInfinity;
        bound = begin;
    }

    const float range = end - begin;
    const float x = t - begin;
    // Clamp is let through because it does not divide by range.
    if (!(range > 0.0f) && mode != kInternalClamp)
        return begin; // keys sharing one time: nothing to repeat
    if (mode == kInternalRepeat)
        return begin + (x - std::floor(x / range) * range);
    if (mode == kInternalPingPong)
    {
        // The period is twice the range, and y is the signed distance from its middle. With begin
        // 0 and range 2, t = 3 gives y = 3 - 0 - 2 = 1 and returns 1, one unit back from the end.
        float y = x - 2.0f * range * std::floor(x / (2.0f * range)) - range;
        return begin + (range - std::fabs(y));
    }
    return bound;
}

// Gives the interpolated value without writing to a cache, so it can be const.
template <class T> void AnimationCurveTpl<T>::EvaluateWithoutCache(float t, T& result) const
{
    const int n = (int)m_Curve.size();
    if (n == 0)
    {
        result = CurveZero<T>();
        return;
    }
    if (n == 1)
    {
        result = m_Curve[0].value;
        return;
    }

    float w = WrapTime(t);
    int lhsIndex, rhsIndex;
    // m_Cache lends its left index as a starting point; its coefficients are not used.
    FindIndexForSampling(m_Cache, w, lhsIndex, rhsIndex);
    const Keyframe& lhs = m_Curve[lhsIndex];
    const Keyframe& rhs = m_Curve[rhsIndex];

    float dx = rhs.time - lhs.time;
    float s = 0.0f;
    T m1 = CurveZero<T>();
    T m2 = CurveZero<T>();
    // With no length, s and both slopes stay zero and the result is lhs.value. This happens when
    // both indices are the last key.
    if (dx != 0.0f)
    {
        s = (w - lhs.time) / dx;
        // The basis works on a unit interval, so slopes per unit of time become slopes per
        // segment.
        m1 = lhs.outSlope * dx;
        m2 = rhs.inSlope * dx;
    }

    // Quaternions are blended component by component and are not normalized here.
    for (int i = 0; i < ComponentCount<T>(); ++i)
        Component(result, i) = HermiteInterpolate(s, Component(lhs.value, i), Component(m1, i), Component(m2, i), Component(rhs.value, i));
    HandleSteppedCurve(lhs, rhs, result);
}

// Inserts the key in time order and returns its index, or returns -1 and leaves the keys alone if
// that exact time is taken.
template <class T> int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    Keyframe* first = m_Curve.begin();
    Keyframe* found = std::lower_bound(first, m_Curve.end(), key.time, [](const Keyframe& k, float time) { return k.time < time; });
    if (found != m_Curve.end() && found->time == key.time)
        return -1;
    // Kept as an index because reserve may move the storage and leave found dangling.
    size_t index = (size_t)(found - first);
    // Doubling keeps repeated inserts cheap; size + 1 covers a capacity of zero.
    if (m_Curve.size() == m_Curve.capacity())
        m_Curve.reserve(std::max(m_Curve.capacity() * 2, m_Curve.size() + 1));
    m_Curve.insert(m_Curve.begin() + index, key);
    return (int)index;
}

// Removes the half-open range first to last, which must be iterators into this curve.
template <class T> void AnimationCurveTpl<T>::RemoveKeys(iterator first, iterator last)
{
    InvalidateCache();
    m_Curve.erase(first, last);
}

// Keys are taken in the order given, without sorting or a check for duplicates, so the caller must
// supply them by ascending time.
template <class T> void AnimationCurveTpl<T>::Assign(const Keyframe* first, const Keyframe* last)
{
    InvalidateCache();
    m_Curve.assign(first, last);
}

// The template bodies live in this source file, so a curve of another value type would need its
// own instantiation here to link.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;

// Curve utilities -----------------------------------------------------------------

void ScaleCurveValue(AnimationCurve& curve, float scale)
{
    // Slopes are value over time, so they scale with the value. A positive finite scale leaves
    // infinite slopes infinite and stepped segments stepped.
    for (Keyframe& key : curve.GetKeys())
    {
        key.value *= scale;
        key.inSlope *= scale;
        key.outSlope *= scale;
    }
    // The keys were edited in place through GetKeys, so the caches have to be dropped by hand.
    curve.InvalidateCache();
}

void OffsetCurveValue(AnimationCurve& curve, float offset)
{
    // Moving all values alike changes no slope.
    for (Keyframe& key : curve.GetKeys())
        key.value += offset;
    curve.InvalidateCache();
}

void ScaleCurveTime(AnimationCurve& curve, float scale)
{
    for (Keyframe& key : curve.GetKeys())
    {
        // Stretching time flattens slopes by the same factor: at scale 2, a slope of 3 becomes
        // 1.5. A positive scale keeps the keys in the order the searches need.
        key.time *= scale;
        key.inSlope /= scale;
        key.outSlope /= scale;
    }
    curve.InvalidateCache();
}

void OffsetCurveTime(AnimationCurve& curve, float offset)
{
    // A common shift preserves key order and segment lengths, so slopes stay valid, but cached
    // windows still hold the old times.
    for (Keyframe& key : curve.GetKeys())
        key.time += offset;
    curve.InvalidateCache();
}

// Keyframed curves joined by cubic Hermite segments, with wrap modes before the
// first and after the last key. Each curve caches the polynomial of the segment
// it evaluated last, so evaluation at steadily advancing times costs one cubic.
// Evaluate and EvaluateClamp write those caches: one curve must not be
// evaluated from two threads at once.
#pragma once

#include <limits>
#include <utility>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

// A slope of positive infinity marks a stepped segment (negative infinity does not).
template <class T> struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl();
    KeyframeTpl(float inTime, const T& inValue);

    // Serialized as "Keyframe": "time", "value", "inSlope", "outSlope"; all
    // plain floats, so arrays of keys are read as one block.
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

// Wrap modes as callers see them; the curve stores its own encoding
// (ToInternalInfinity/FromInternalInfinity).
enum WrapMode
{
    kWrapModePingPong = 4,
    kWrapModeRepeat = 2,
    kWrapModeClamp = 8,
};

enum InternalWrapMode
{
    kInternalPingPong = 0,
    kInternalRepeat = 1,
    kInternalClamp = 2,
};

inline int ToInternalInfinity(int mode)
{
    if (mode == kWrapModeRepeat)
        return kInternalRepeat;
    if (mode == kWrapModePingPong)
        return kInternalPingPong;
    return kInternalClamp;
}

inline int FromInternalInfinity(int mode)
{
    if (mode == kInternalRepeat)
        return kWrapModeRepeat;
    if (mode == kInternalPingPong)
        return kWrapModePingPong;
    return kWrapModeClamp;
}

template <class T> class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef dynamic_array<Keyframe> KeyframeContainer;
    typedef typename KeyframeContainer::iterator iterator;
    typedef typename KeyframeContainer::const_iterator const_iterator;

    // The cubic of one segment: value = ((a·u + b)·u + c)·u + d, u = t - startTime,
    // for startTime ≤ t < endTime.
    struct Cache
    {
        int leftIndex;
        float startTime;
        float endTime;
        T coeff[4];

        Cache() { Invalidate(); }
        void Invalidate()
        {
            leftIndex = 0;
            startTime = std::numeric_limits<float>::infinity();
            endTime = -std::numeric_limits<float>::infinity();
        }
        bool Contains(float t) const { return startTime <= t && t < endTime; }
    };

    AnimationCurveTpl();

    T Evaluate(float time)
    {
        if (m_Cache.Contains(time))
            return EvaluateCache(m_Cache, time);
        return EvaluateUncached(time);
    }
    T EvaluateClamp(float time)
    {
        if (m_ClampCache.Contains(time))
            return EvaluateCache(m_ClampCache, time);
        return EvaluateClampUncached(time);
    }
    void EvaluateWithoutCache(float time, T& result) const;
    float WrapTime(float time) const;

    void FindIndexForSampling(const Cache& cache, float time, int& left, int& right) const;
    void CalculateCacheData(Cache& cache, int left, int right, float timeOffset) const;
    int FindIndex(float time) const;
    int FindIndex(const Cache& cache, float time) const;

    int AddKey(const Keyframe& key);
    void RemoveKeys(iterator first, iterator last);
    void Assign(const Keyframe* first, const Keyframe* last);

    int GetKeyCount() const { return (int)m_Curve.size(); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    // Direct access for loaders and the curve utilities: call InvalidateCache after any change.
    KeyframeContainer& GetKeys() { return m_Curve; }

    // (first key time, last key time); (+inf, -inf) without keys.
    std::pair<float, float> GetRange() const;

    void SetPreInfinity(int mode);
    void SetPostInfinity(int mode);
    int GetPreInfinity() const { return FromInternalInfinity(m_PreInfinity); }
    int GetPostInfinity() const { return FromInternalInfinity(m_PostInfinity); }
    int GetPreInfinityInternal() const { return m_PreInfinity; }
    int GetPostInfinityInternal() const { return m_PostInfinity; }

    void InvalidateCache();

    // Serialized as "AnimationCurve" (version 2): "m_Curve", "m_PreInfinity",
    // "m_PostInfinity" (the internal encoding), each with meta flag 1.
    // Reading ends by invalidating both caches.
    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", kHideInEditorMask);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", kHideInEditorMask);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", kHideInEditorMask);
        if (transfer.IsReading())
            InvalidateCache();
    }

    const Cache& GetEvaluationCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    static T EvaluateCache(const Cache& cache, float time)
    {
        float u = time - cache.startTime;
        return ((cache.coeff[0] * u + cache.coeff[1]) * u + cache.coeff[2]) * u + cache.coeff[3];
    }

private:
    T EvaluateUncached(float time);
    T EvaluateClampUncached(float time);
    T EvaluateSegmentAt(Cache& cache, float wrappedTime, float time);
    void SetConstantCache(Cache& cache, int index, float startTime, float endTime) const;

    // Fields in their serialized order (the caches are not serialized).
    Cache m_Cache;
    Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
};

typedef KeyframeTpl<float> Keyframe;
typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

void ScaleCurveValue(AnimationCurve& curve, float scale);
void OffsetCurveValue(AnimationCurve& curve, float offset);
void ScaleCurveTime(AnimationCurve& curve, float scale);
void OffsetCurveTime(AnimationCurve& curve, float offset);

// Stepped-segment helpers for evaluators that build their own cubics.
void SetupStepped(float* coefficients, const KeyframeTpl<float>& left, const KeyframeTpl<float>& right);
void SetupStepped(Vector3f* coefficients, const KeyframeTpl<Vector3f>& left, const KeyframeTpl<Vector3f>& right);
void SetupStepped(Quaternionf* coefficients, const KeyframeTpl<Quaternionf>& left, const KeyframeTpl<Quaternionf>& right);
void HandleSteppedCurve(const KeyframeTpl<float>& left, const KeyframeTpl<float>& right, float& value);
void HandleSteppedCurve(const KeyframeTpl<Vector3f>& left, const KeyframeTpl<Vector3f>& right, Vector3f& value);
void HandleSteppedCurve(const KeyframeTpl<Quaternionf>& left, const KeyframeTpl<Quaternionf>& right, Quaternionf& value);
void HandleSteppedTangent(const KeyframeTpl<float>& left, const KeyframeTpl<float>& right, float& tangent);
void HandleSteppedTangent(const KeyframeTpl<Vector3f>& left, const KeyframeTpl<Vector3f>& right, Vector3f& tangent);
void HandleSteppedTangent(const KeyframeTpl<Quaternionf>& left, const KeyframeTpl<Quaternionf>& right, Quaternionf& tangent);

extern template struct KeyframeTpl<float>;
extern template struct KeyframeTpl<Vector3f>;
extern template struct KeyframeTpl<Quaternionf>;
extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;

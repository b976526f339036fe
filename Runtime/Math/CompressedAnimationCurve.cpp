#include "Runtime/Math/CompressedAnimationCurve.h"

#include <algorithm>

#include "Runtime/Utilities/LogAssert.h"

void CompressedAnimationCurve::CompressTimeKeys(const AnimationCurveQuat& curve)
{
    const int count = curve.GetKeyCount();
    float base = 0.0f;
    for (int i = 0; i < count; ++i)
        base = std::min(base, curve.GetKey(i).time);
    dynamic_array<uint32_t> deltas(kMemTempAlloc);
    deltas.resize_uninitialized(static_cast<size_t>(count));
    int32_t previous = 0;
    for (int i = 0; i < count; ++i)
    {
        const int32_t d = static_cast<int32_t>((curve.GetKey(i).time - base) * 100.0f);
        deltas[i] = static_cast<uint32_t>(d - previous);
        previous = d;
    }
    m_Times.PackInts(deltas.data(), count);
}

bool CompressedAnimationCurve::DecompressTimeKeys(AnimationCurveQuat& curve) const
{
    if (!m_Times.IsConsistent())
        return m_Times.UnpackInts(static_cast<uint32_t*>(nullptr));
    // A bit size of 0 takes no bytes, so the data does not bound the count.
    if (m_Times.Count() > kMaxCompressedKeys)
    {
        ErrorString(Format("Compressed curve: %u keys is more than %u", m_Times.Count(), kMaxCompressedKeys));
        return false;
    }
    dynamic_array<uint32_t> deltas(kMemTempAlloc);
    deltas.resize_uninitialized(m_Times.Count());
    m_Times.UnpackInts(deltas.data());
    AnimationCurveQuat::KeyframeContainer& keys = curve.GetKeys();
    keys.resize_initialized(m_Times.Count());
    uint32_t sum = 0;
    for (uint32_t i = 0; i < m_Times.Count(); ++i)
    {
        sum += deltas[i];
        keys[i].time = static_cast<float>(sum * 0.01);
    }
    curve.InvalidateCache();
    return true;
}

/*
 * Turns a quaternion curve into packed vectors and back. Compression packs key times first, then
 * values, then slopes, and copies the wrap modes and path. Decompression checks the stored counts
 * against each other, lets the time pass size the key array, then fills values and slopes into
 * those same keys. The slope count alone tells whether out-slopes were stored separately.
 */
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
        // Truncates the absolute time, not the difference, so rounding never accumulates along the
        // curve: 0.129 becomes 12 hundredths. Times 0, 0.5 and 1.25 give 0, 50 and 125, stored as
        // 0, 50 and 75.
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
        // Undoes the differences with a running unsigned sum: 0, 50, 75 becomes 0, 50, 125, hence
        // 0, 0.5 and 1.25 seconds.
        sum += deltas[i];
        keys[i].time = static_cast<float>(sum * 0.01);
    }
    curve.InvalidateCache();
    return true;
}

void CompressedAnimationCurve::CompressQuatCurve(const AnimationCurveQuat& curve, const OrvikStr& path)
{
    const int count = curve.GetKeyCount();
    CompressTimeKeys(curve);

    dynamic_array<Quaternionf> values(kMemTempAlloc);
    values.resize_uninitialized(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        values[i] = curve.GetKey(i).value;
    m_Values.PackQuats(values.data(), count);

    // In-slopes of every key, then out-slopes; the second half only when some
    // key's slopes differ.
    dynamic_array<float> slopes(kMemTempAlloc);
    // Room for both halves, four floats per key in each. With 3 keys, key 1 has its in-slope at
    // 4..7 and its out-slope at 16..19.
    slopes.resize_uninitialized(size_t(count) * 8);
    bool same = true;
    for (int i = 0; i < count; ++i)
    {
        const Quaternionf& in = curve.GetKey(i).inSlope;
        const Quaternionf& out = curve.GetKey(i).outSlope;
        const float inValues[4] = {in.x, in.y, in.z, in.w};
        const float outValues[4] = {out.x, out.y, out.z, out.w};
        for (int c = 0; c < 4; ++c)
        {
            slopes[size_t(i) * 4 + c] = inValues[c];
            slopes[size_t(count + i) * 4 + c] = outValues[c];
            same = same && inValues[c] == outValues[c];
        }
    }
    const int slopeCount = same ? count * 4 : count * 8;
    m_Slopes.PackFloats(slopes.data(), 1, sizeof(float), slopeCount, 6, false);

    // These are the public WrapMode values, not the internal encoding that the curve itself
    // serializes; decompression hands them back to the matching setters.
    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();
    m_Path = path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(AnimationCurveQuat& curve, OrvikStr& path) const
{
    AnimationCurveQuat::KeyframeContainer& keys = curve.GetKeys();
    // Every count is checked against the others and the bytes before the key
    // array is sized, so a damaged record allocates nothing.
    const uint64_t count = m_Times.Count();
    // Held in 64 bits so that the products with 4 and 8 below cannot wrap.
    const uint64_t slopeCount = m_Slopes.Count();
    bool ok = m_Times.IsConsistent() && count <= kMaxCompressedKeys;
    ok = ok && m_Values.Count() == count && m_Values.m_Data.size() >= count * 4;
    ok = ok && (slopeCount == count * 4 || slopeCount == count * 8) && m_Slopes.IsConsistent();
    // Must stay last in the chain: it resizes the keys, and short-circuiting skips it once a check
    // has failed. It also invalidates the caches, which stay empty while the values and slopes are
    // filled in below.
    ok = ok && DecompressTimeKeys(curve);
    if (ok && count > 0)
    {
        dynamic_array<Quaternionf> values(kMemTempAlloc);
        values.resize_uninitialized(count);
        dynamic_array<float> slopes(kMemTempAlloc);
        slopes.resize_uninitialized(slopeCount);
        ok = m_Values.UnpackQuats(values.data()) && m_Slopes.UnpackFloats(slopes.data(), 1, sizeof(float), 0, -1);
        if (ok)
        {
            // With one stored half the offset is 0, so out-slopes read the in-slopes again. For 3
            // keys, 24 slopes give offset 12 and 12 slopes give 0.
            const size_t outBase = slopeCount == count * 8 ? count * 4 : 0;
            for (size_t i = 0; i < count; ++i)
            {
                const float* in = slopes.data() + i * 4;
                const float* out = slopes.data() + outBase + i * 4;
                keys[i].value = values[i];
                keys[i].inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
                keys[i].outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
            }
        }
    }
    if (!ok)
    {
        // Also drops keys the curve held before the call, since a failed check leaves them in
        // place until here.
        keys.clear_dealloc();
        curve.InvalidateCache();
    }
    curve.SetPreInfinity(m_PreInfinity);
    curve.SetPostInfinity(m_PostInfinity);
    path = m_Path;
    return ok;
}

// The packed form of a quaternion animation curve: key times as differences
// in hundredths of a second, values as packed quaternions, slopes as packed
// floats. The animation clips pack and unpack values and slopes themselves;
// the key-time encoding lives here beside the packed vectors it uses.
#pragma once

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/PackedVectors.h"

struct CompressedAnimationCurve
{
    // More keys than any clip holds; a stored count above it is refused.
    static constexpr uint32_t kMaxCompressedKeys = 1u << 24;

    // Times from the earlier of 0 and the first key, in hundredths, each
    // stored as the difference to the one before.
    void CompressTimeKeys(const AnimationCurveQuat& curve);
    // Resizes the keys to the stored count and sets their times only; false
    // (keys untouched) when m_Times is inconsistent.
    bool DecompressTimeKeys(AnimationCurveQuat& curve) const;

    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
};

// The packed form of a quaternion animation curve: key times as differences
// in hundredths of a second, values as packed quaternions, slopes as 6-bit
// packed floats over the curve's slope range, then the curve's wrap modes and
// transform path. Lossy; clips store their rotation curves this way when they
// are flagged compressed.
#pragma once

#include "Runtime/Allocator/STLAllocator.h"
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

    // Fills this (empty) record from a curve and its path.
    void CompressQuatCurve(const AnimationCurveQuat& curve, const OrvikStr& path);
    // Rebuilds keys, modes and path. A record whose value or slope counts do
    // not match its key count, or whose bytes do not hold its items, gives an
    // empty curve (modes and path still set) and false; the caller logs.
    bool DecompressQuatCurve(AnimationCurveQuat& curve, OrvikStr& path) const;
    // The same for any record with a `curve` and a `path`.
    template <class Record> void CompressQuatCurve(const Record& record) { CompressQuatCurve(record.curve, record.path); }
    template <class Record> bool DecompressQuatCurve(Record& record) const { return DecompressQuatCurve(record.curve, record.path); }

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    static constexpr bool MightContainPPtr() { return false; }
    // Stored with the path first, then the three vectors, then the modes.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }

    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
    OrvikStr m_Path;
};

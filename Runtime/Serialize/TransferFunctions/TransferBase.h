// What every transfer visitor offers the class routines, with the defaults
// of a visitor that has no stored layout to consult.
#pragma once

#include <cstring>
#include <type_traits>

#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializeTraits.h"

template <class T> inline void SwapEndianBytes(T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "only plain values are byte-swapped");
    if constexpr (sizeof(T) == 2)
    {
        UInt16 v;
        std::memcpy(&v, &value, 2);
        v = static_cast<UInt16>((v >> 8) | (v << 8));
        std::memcpy(&value, &v, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        UInt32 v;
        std::memcpy(&v, &value, 4);
        v = __builtin_bswap32(v);
        std::memcpy(&value, &v, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        UInt64 v;
        std::memcpy(&v, &value, 8);
        v = __builtin_bswap64(v);
        std::memcpy(&value, &v, 8);
    }
}

class TransferBase
{
public:
    TransferBase() : m_Flags(kNoTransferInstructionFlags), m_UserData(nullptr) {}

    TransferInstructionFlags GetFlags() const { return m_Flags; }
    void SetFlags(TransferInstructionFlags flags) { m_Flags = flags; }
    // References travel as (file index, local ID) pairs.
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kFileLocalReferences) != 0; }
    bool ConvertEndianess() const { return (m_Flags & kByteSwap) != 0; }
    // Whether this visitor reverses the bytes of multi-byte values, for the
    // few routines whose stored bytes keep one order in every stream.
    bool SwapsBytes() const { return ConvertEndianess(); }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* userData) { m_UserData = userData; }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    static constexpr bool IsSafeBinaryRead() { return false; }
    // A visitor that builds a type tree: it reads and writes no data.
    static constexpr bool IsProxyTransfer() { return false; }

    // Layout versions are only stored in type trees; the streamed visitors
    // only ever see current data.
    void SetVersion(int) {}
    bool IsOldVersion(int) const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    bool IsCurrentVersion() const { return true; }

    void AddMetaFlag(TransferMetaFlags) {}
    void Align() {}
    bool DidReadLastProperty() const { return false; }

    // Validation hooks for class routines.
    void AssertContainsNoPPtr(const char*) {}
    void AssertOptimizeTransfer(int) {}

protected:
    TransferInstructionFlags m_Flags;
    void* m_UserData;
};

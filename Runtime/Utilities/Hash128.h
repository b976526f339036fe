// The 128-bit content hash (computed with SpookyHash V2 by its users) and its
// text form: the 16 bytes in order as 32 lowercase hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct Hash128
{
    union
    {
        uint8_t bytes[16];
        uint32_t u32[4];
        uint64_t u64[2];
    } hashData;

    Hash128() { Reset(); }
    Hash128(const void* bytes, size_t length) { Set(bytes, length); }

    // Copies the first min(length, 16) bytes; the rest become zero.
    void Set(const void* bytes, size_t length)
    {
        Reset();
        if (bytes != nullptr && length != 0)
            std::memcpy(hashData.bytes, bytes, length < 16 ? length : 16);
    }
    void Reset() { std::memset(hashData.bytes, 0, sizeof(hashData.bytes)); }

    uint32_t PackToUInt32() const { return hashData.u32[0] ^ hashData.u32[1] ^ hashData.u32[2] ^ hashData.u32[3]; }

    // Serialized as "Hash128": sixteen "UInt8" fields "bytes[0]" to "bytes[15]".
    static const char* GetTypeString() { return "Hash128"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]", "bytes[4]",  "bytes[5]",
                                               "bytes[6]",  "bytes[7]",  "bytes[8]",  "bytes[9]", "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(hashData.bytes[i], kNames[i]);
    }

    bool operator==(const Hash128& o) const { return hashData.u64[0] == o.hashData.u64[0] && hashData.u64[1] == o.hashData.u64[1]; }
    bool operator!=(const Hash128& o) const { return !(*this == o); }
    bool operator<(const Hash128& o) const
    {
        if (hashData.u64[0] != o.hashData.u64[0])
            return hashData.u64[0] < o.hashData.u64[0];
        return hashData.u64[1] < o.hashData.u64[1];
    }
};

std::string Hash128ToString(const Hash128& hash);

// Reads min(length / 2, 16) bytes as pairs of hexadecimal digits (either case;
// any other character counts as 0); the remaining bytes are zero. A text
// longer than 32 characters reads 16 bytes. Never reads past `length`.
Hash128 StringToHash128(const char* text, size_t length);
Hash128 StringToHash128(const std::string& text);

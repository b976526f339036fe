// A growable stream of bits: typed values in network byte order, single bits,
// bit runs and raw bytes, with separate read and write offsets. Bits fill each
// byte from its highest bit down.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "External/RakNet/RakNetTypes.h"

namespace RakNet
{
class BitStream
{
public:
    BitStream() = default;
    // A stream holding a copy of the bytes, ready to be read from the start.
    BitStream(const unsigned char* data, unsigned int lengthInBytes);

    // Empties the stream (both offsets back to 0).
    void Reset()
    {
        m_WriteBits = 0;
        m_ReadBits = 0;
    }
    void ResetReadPointer() { m_ReadBits = 0; }
    void ResetWritePointer() { m_WriteBits = 0; }

    void Write0() { WriteBit(false); }
    void Write1() { WriteBit(true); }
    void Write(bool value) { WriteBit(value); }
    bool Read(bool& value)
    {
        if (m_ReadBits >= m_WriteBits)
            return false;
        value = (m_Data[m_ReadBits >> 3] & (0x80u >> (m_ReadBits & 7))) != 0;
        ++m_ReadBits;
        return true;
    }

    // Integers, floats and doubles, written whole in network byte order.
    template <typename T> typename std::enable_if<std::is_arithmetic<T>::value && !std::is_same<T, bool>::value>::type Write(T value)
    {
        unsigned char bytes[sizeof(T)];
        StoreBigEndian(value, bytes);
        WriteBytesAtBit(bytes, sizeof(T));
    }
    template <typename T> typename std::enable_if<std::is_arithmetic<T>::value && !std::is_same<T, bool>::value, bool>::type Read(T& value)
    {
        unsigned char bytes[sizeof(T)];
        if (!ReadBytesAtBit(bytes, sizeof(T)))
            return false;
        value = LoadBigEndian<T>(bytes);
        return true;
    }

    // Raw bytes at the current bit offset.
    void Write(const char* bytes, unsigned int length) { WriteBytesAtBit(reinterpret_cast<const unsigned char*>(bytes), length); }
    bool Read(char* bytes, unsigned int length) { return ReadBytesAtBit(reinterpret_cast<unsigned char*>(bytes), length); }
    // The written bits of another stream.
    void Write(const BitStream& other);

    // The address in its wire form: the complement of the IPv4 address, then the port.
    void Write(const SystemAddress& address);
    bool Read(SystemAddress& address);
    void Write(const RakNetGUID& guid) { Write(guid.g); }
    bool Read(RakNetGUID& guid) { return Read(guid.g); }

    // `bits` bits from the bytes at `input`: whole bytes first, then, with
    // `rightAligned`, the low bits of the last byte (otherwise its high bits).
    // On a little-endian machine a value's address gives its low bits first.
    void WriteBits(const unsigned char* input, BitSize_t bits, bool rightAligned = true);
    // The reverse; a short stream reads nothing and gives false.
    bool ReadBits(unsigned char* output, BitSize_t bits, bool rightAligned = true);

    void IgnoreBits(BitSize_t bits) { m_ReadBits = bits > GetNumberOfUnreadBits() ? m_WriteBits : m_ReadBits + bits; }
    void IgnoreBytes(unsigned int bytes) { IgnoreBits(BitSize_t(bytes) * 8); }

    BitSize_t GetNumberOfBitsUsed() const { return m_WriteBits; }
    BitSize_t GetWriteOffset() const { return m_WriteBits; }
    unsigned int GetNumberOfBytesUsed() const { return (m_WriteBits + 7) >> 3; }
    BitSize_t GetReadOffset() const { return m_ReadBits; }
    void SetReadOffset(BitSize_t bits) { m_ReadBits = bits > m_WriteBits ? m_WriteBits : bits; }
    BitSize_t GetNumberOfUnreadBits() const { return m_WriteBits - m_ReadBits; }
    // Moves the write offset back (never past the bits written).
    void SetWriteOffset(BitSize_t bits);

    unsigned char* GetData() { return m_Data.data(); }
    const unsigned char* GetData() const { return m_Data.data(); }

private:
    template <typename T> static void StoreBigEndian(T value, unsigned char* bytes)
    {
        typedef typename std::conditional<
            sizeof(T) == 8, uint64_t,
            typename std::conditional<sizeof(T) == 4, uint32_t,
                                      typename std::conditional<sizeof(T) == 2, uint16_t, uint8_t>::type>::type>::type U;
        U u;
        std::memcpy(&u, &value, sizeof(T));
        for (int i = int(sizeof(T)) - 1; i >= 0; --i)
        {
            bytes[i] = static_cast<unsigned char>(u);
            u = static_cast<U>(sizeof(U) > 1 ? (u >> 8) : 0);
        }
    }
    template <typename T> static T LoadBigEndian(const unsigned char* bytes)
    {
        typedef typename std::conditional<
            sizeof(T) == 8, uint64_t,
            typename std::conditional<sizeof(T) == 4, uint32_t,
                                      typename std::conditional<sizeof(T) == 2, uint16_t, uint8_t>::type>::type>::type U;
        U u = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            u = static_cast<U>((sizeof(U) > 1 ? (uint64_t(u) << 8) : 0) | bytes[i]);
        T value;
        std::memcpy(&value, &u, sizeof(T));
        return value;
    }

    void Reserve(BitSize_t extraBits)
    {
        size_t needed = (size_t(m_WriteBits) + extraBits + 7) >> 3;
        if (needed > m_Data.size())
            m_Data.resize(needed > m_Data.size() * 2 ? needed : m_Data.size() * 2 + 16);
    }
    void WriteBit(bool value)
    {
        Reserve(1);
        unsigned char& byte = m_Data[m_WriteBits >> 3];
        unsigned int shift = m_WriteBits & 7;
        // Bits past the write offset may be stale after a reset: keep only those before it.
        byte = static_cast<unsigned char>((byte & (0xFF00u >> shift)) | (value ? 0x80u >> shift : 0u));
        ++m_WriteBits;
    }
    // Writes the `count` high bits of `value`.
    void WriteHighBits(unsigned int value, unsigned int count);
    unsigned int ReadHighBits(unsigned int count);
    void WriteBytesAtBit(const unsigned char* bytes, unsigned int length);
    bool ReadBytesAtBit(unsigned char* bytes, unsigned int length);

    std::vector<unsigned char> m_Data;
    BitSize_t m_WriteBits = 0;
    BitSize_t m_ReadBits = 0;
};
} // namespace RakNet

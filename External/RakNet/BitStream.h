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
        // Bit m_ReadBits lies in a written byte.
        value = (m_Data[m_ReadBits >> 3] & (0x80u >> (m_ReadBits & 7))) != 0;
        ++m_ReadBits;
        return true;
    }

    // Integers, floats and doubles, written whole in network byte order.
    template <typename T> typename std::enable_if<std::is_arithmetic<T>::value && !std::is_same<T, bool>::value>::type Write(T value)
    {
        typename UnsignedOf<T>::type u;
        std::memcpy(&u, &value, sizeof(T));
        if constexpr (sizeof(T) == 8)
        {
            WriteValueBits(uint32_t(u >> 32), 32);
            WriteValueBits(uint32_t(u), 32);
        }
        else
            WriteValueBits(u, sizeof(T) * 8);
    }
    template <typename T> typename std::enable_if<std::is_arithmetic<T>::value && !std::is_same<T, bool>::value, bool>::type Read(T& value)
    {
        if (GetNumberOfUnreadBits() < sizeof(T) * 8)
            return false;
        typename UnsignedOf<T>::type u;
        if constexpr (sizeof(T) == 8)
        {
            u = ReadValueBits(32) << 32;
            u |= ReadValueBits(32);
        }
        else
            u = static_cast<typename UnsignedOf<T>::type>(ReadValueBits(sizeof(T) * 8));
        std::memcpy(&value, &u, sizeof(T));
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

    // The low `bits` bits (1 to 57) of a value, highest first: the layout of
    // single bits written one after another.
    void WriteRun(uint64_t value, unsigned bits) { WriteValueBits(value, bits); }
    bool ReadRun(uint64_t& value, unsigned bits)
    {
        if (GetNumberOfUnreadBits() < bits)
            return false;
        value = ReadValueBits(bits);
        return true;
    }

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
    template <typename T> struct UnsignedOf
    {
        typedef typename std::conditional<
            sizeof(T) == 8, uint64_t,
            typename std::conditional<sizeof(T) == 4, uint32_t,
                                      typename std::conditional<sizeof(T) == 2, uint16_t, uint8_t>::type>::type>::type type;
    };

    static uint64_t LoadWord(const unsigned char* at)
    {
        uint64_t word;
        std::memcpy(&word, at, 8);
        return __builtin_bswap64(word);
    }
    static void StoreWord(unsigned char* at, uint64_t word)
    {
        word = __builtin_bswap64(word);
        std::memcpy(at, &word, 8);
    }
    // The low `bits` bits of `value` (1 to 57), highest first, through one
    // 8-byte load and store: the buffer keeps 8 bytes beyond its last byte.
    void WriteValueBits(uint64_t value, unsigned bits)
    {
        Reserve(bits);
        unsigned char* at = &m_Data[m_WriteBits >> 3];
        const unsigned shift = m_WriteBits & 7;
        // Bits past the write offset may be stale after a reset: keep only those before it.
        uint64_t word = uint64_t(at[0] & (0xFF00u >> shift)) << 56;
        word |= (value << (64 - bits)) >> shift;
        StoreWord(at, word);
        m_WriteBits += bits;
    }
    // The next `bits` bits (1 to 57); the caller has checked they are there.
    uint64_t ReadValueBits(unsigned bits)
    {
        const uint64_t word = LoadWord(&m_Data[m_ReadBits >> 3]);
        const uint64_t value = (word << (m_ReadBits & 7)) >> (64 - bits);
        m_ReadBits += bits;
        return value;
    }

    void Reserve(BitSize_t extraBits)
    {
        const size_t needed = ((size_t(m_WriteBits) + extraBits + 7) >> 3) + kSlack;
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

    // The stream's bytes: short streams, the common case, stay inside the
    // stream; longer ones move to the heap. Bytes a resize adds are zero.
    class Storage
    {
    public:
        Storage() = default;
        Storage(const Storage& other) { Assign(other); }
        Storage(Storage&& other) noexcept { Take(other); }
        Storage& operator=(const Storage& other)
        {
            if (this != &other)
                Assign(other);
            return *this;
        }
        Storage& operator=(Storage&& other) noexcept
        {
            if (this != &other)
            {
                delete[] m_Heap;
                m_Heap = nullptr;
                m_Capacity = kInline;
                m_Size = 0;
                Take(other);
            }
            return *this;
        }
        ~Storage() { delete[] m_Heap; }

        size_t size() const { return m_Size; }
        unsigned char* data() { return m_Heap ? m_Heap : m_Inline; }
        const unsigned char* data() const { return m_Heap ? m_Heap : m_Inline; }
        unsigned char& operator[](size_t i) { return data()[i]; }
        const unsigned char& operator[](size_t i) const { return data()[i]; }
        void resize(size_t size)
        {
            if (size > m_Capacity)
            {
                unsigned char* grown = new unsigned char[size];
                std::memcpy(grown, data(), m_Size);
                delete[] m_Heap;
                m_Heap = grown;
                m_Capacity = size;
            }
            if (size > m_Size)
                std::memset(data() + m_Size, 0, size - m_Size);
            m_Size = size;
        }

    private:
        static const size_t kInline = 64;
        void Assign(const Storage& other)
        {
            m_Size = 0;
            resize(other.m_Size);
            if (other.m_Size)
                std::memcpy(data(), other.data(), other.m_Size);
        }
        void Take(Storage& other)
        {
            if (other.m_Heap)
            {
                m_Heap = other.m_Heap;
                m_Capacity = other.m_Capacity;
                m_Size = other.m_Size;
                other.m_Heap = nullptr;
                other.m_Capacity = kInline;
                other.m_Size = 0;
            }
            else
                Assign(other);
        }
        unsigned char m_Inline[kInline];
        unsigned char* m_Heap = nullptr;
        size_t m_Capacity = kInline;
        size_t m_Size = 0;
    };

    // Bytes kept beyond the last written byte for the 8-byte loads and stores.
    static const size_t kSlack = 8;
    Storage m_Data;
    BitSize_t m_WriteBits = 0;
    BitSize_t m_ReadBits = 0;
};
} // namespace RakNet

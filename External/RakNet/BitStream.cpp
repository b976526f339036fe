#include "External/RakNet/BitStream.h"

namespace RakNet
{
BitStream::BitStream(const unsigned char* data, unsigned int lengthInBytes)
{
    m_Data.resize(size_t(lengthInBytes) + kSlack);
    if (lengthInBytes)
        std::memcpy(m_Data.data(), data, lengthInBytes);
    m_WriteBits = BitSize_t(lengthInBytes) * 8;
}

void BitStream::SetWriteOffset(BitSize_t bits)
{
    if (bits > m_WriteBits)
        return;
    m_WriteBits = bits;
    if (m_ReadBits > m_WriteBits)
        m_ReadBits = m_WriteBits;
}

void BitStream::WriteHighBits(unsigned int value, unsigned int count)
{
    // `value` holds its bits in its low byte, highest first; count is 1 to 8.
    value &= (0xFF00u >> count) & 0xFFu;
    unsigned int shift = m_WriteBits & 7;
    unsigned char* out = &m_Data[m_WriteBits >> 3];
    if (shift == 0)
        out[0] = static_cast<unsigned char>(value);
    else
    {
        out[0] = static_cast<unsigned char>((out[0] & (0xFF00u >> shift)) | (value >> shift));
        if (shift + count > 8)
            out[1] = static_cast<unsigned char>(value << (8 - shift));
    }
    m_WriteBits += count;
}

unsigned int BitStream::ReadHighBits(unsigned int count)
{
    unsigned int shift = m_ReadBits & 7;
    const unsigned char* in = &m_Data[m_ReadBits >> 3];
    unsigned int value = (unsigned(in[0]) << shift) & 0xFFu;
    if (shift + count > 8)
        value |= unsigned(in[1]) >> (8 - shift);
    m_ReadBits += count;
    return value & ((0xFF00u >> count) & 0xFFu);
}

void BitStream::WriteBytesAtBit(const unsigned char* bytes, unsigned int length)
{
    if (length == 0)
        return;
    Reserve(BitSize_t(length) * 8);
    unsigned int shift = m_WriteBits & 7;
    unsigned char* out = &m_Data[m_WriteBits >> 3];
    if (shift == 0)
        std::memcpy(out, bytes, length);
    else
    {
        unsigned int carry = out[0] & ((0xFF00u >> shift) & 0xFFu);
        for (unsigned int i = 0; i < length; ++i)
        {
            out[i] = static_cast<unsigned char>(carry | (bytes[i] >> shift));
            carry = (unsigned(bytes[i]) << (8 - shift)) & 0xFFu;
        }
        out[length] = static_cast<unsigned char>(carry);
    }
    m_WriteBits += BitSize_t(length) * 8;
}

bool BitStream::ReadBytesAtBit(unsigned char* bytes, unsigned int length)
{
    if (uint64_t(length) * 8 > GetNumberOfUnreadBits())
        return false;
    if (length == 0)
        return true;
    unsigned int shift = m_ReadBits & 7;
    const unsigned char* in = &m_Data[m_ReadBits >> 3];
    if (shift == 0)
        std::memcpy(bytes, in, length);
    else
    {
        // An unaligned run ends inside the byte after its last whole byte,
        // which holds written bits by the length check.
        for (unsigned int i = 0; i < length; ++i)
            bytes[i] = static_cast<unsigned char>((unsigned(in[i]) << shift) | (unsigned(in[i + 1]) >> (8 - shift)));
    }
    m_ReadBits += BitSize_t(length) * 8;
    return true;
}

void BitStream::Write(const BitStream& other)
{
    BitSize_t bits = other.m_WriteBits;
    WriteBytesAtBit(other.m_Data.data(), bits >> 3);
    if (bits & 7)
    {
        Reserve(8);
        WriteHighBits(other.m_Data[bits >> 3], bits & 7);
    }
}

void BitStream::Write(const SystemAddress& address)
{
    // The address's bytes lie in network order in memory.
    uint32_t complement = ~address.binaryAddress;
    Write(reinterpret_cast<const char*>(&complement), 4);
    Write(address.port);
}

bool BitStream::Read(SystemAddress& address)
{
    if (GetNumberOfUnreadBits() < 48)
        return false;
    uint32_t complement = 0;
    Read(reinterpret_cast<char*>(&complement), 4);
    address.binaryAddress = ~complement;
    Read(address.port);
    return true;
}

void BitStream::WriteBits(const unsigned char* input, BitSize_t bits, bool rightAligned)
{
    if (bits == 0)
        return;
    const BitSize_t whole = bits >> 3;
    const unsigned int rest = bits & 7;
    if (bits <= 56)
    {
        // The bytes in order, then the last byte's bits, as one run.
        uint64_t run = 0;
        for (BitSize_t i = 0; i < whole; ++i)
            run = (run << 8) | input[i];
        if (rest)
            run = (run << rest) | (rightAligned ? input[whole] & ((1u << rest) - 1) : unsigned(input[whole]) >> (8 - rest));
        WriteValueBits(run, bits);
        return;
    }
    Reserve(bits);
    WriteBytesAtBit(input, whole);
    if (rest)
    {
        unsigned int last = input[whole];
        if (rightAligned)
            last <<= (8 - rest);
        WriteHighBits(last, rest);
    }
}

bool BitStream::ReadBits(unsigned char* output, BitSize_t bits, bool rightAligned)
{
    if (bits > GetNumberOfUnreadBits())
        return false;
    if (bits == 0)
        return true;
    const BitSize_t whole = bits >> 3;
    const unsigned int rest = bits & 7;
    if (bits <= 56)
    {
        uint64_t run = ReadValueBits(bits);
        if (rest)
        {
            const unsigned last = unsigned(run & ((1u << rest) - 1));
            output[whole] = static_cast<unsigned char>(rightAligned ? last : last << (8 - rest));
            run >>= rest;
        }
        for (BitSize_t i = whole; i-- > 0; run >>= 8)
            output[i] = static_cast<unsigned char>(run);
        return true;
    }
    ReadBytesAtBit(output, whole);
    if (rest)
    {
        unsigned int last = ReadHighBits(rest);
        output[whole] = static_cast<unsigned char>(rightAligned ? last >> (8 - rest) : last);
    }
    return true;
}
} // namespace RakNet

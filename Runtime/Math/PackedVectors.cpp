/*
 * Squeezes floats, unsigned integers and quaternions into tightly packed bits and restores them. A
 * pack call replaces m_Data with zeroed bytes and streams its codes, if they need bits at all,
 * through BitWriter. Floats and integers come back through BitReader, which follows the same bit
 * order; quaternions fill exactly 32 bits each and are read as whole words. The unpack calls check
 * that the bytes suffice before they write any output, and report a mismatch through ErrorString
 * and a false result.
 */
#include "Runtime/Math/PackedVectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Appends values least significant bit first; the bytes are sized (and
// zeroed) beforehand.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* bytes) : m_Bytes(bytes), m_Bit(0) {}
    // Splits the value at byte borders: starting at bit 3, a 10-bit value puts its low 5 bits into
    // the top of one byte and the other 5 into the bottom of the next.
    void Write(uint32_t value, unsigned bits)
    {
        for (unsigned done = 0; done < bits;)
        {
            const uint64_t byte = m_Bit >> 3;
            const unsigned shift = static_cast<unsigned>(m_Bit & 7);
            const unsigned take = std::min(bits - done, 8 - shift);
            const uint32_t part = (value >> done) & ((1u << take) - 1);
            // OR keeps the neighbouring value's bits in this byte, which is why the buffer must
            // start out zeroed.
            m_Bytes[byte] = static_cast<uint8_t>(m_Bytes[byte] | (part << shift));
            done += take;
            m_Bit += take;
        }
    }

private:
    uint8_t* m_Bytes;
    uint64_t m_Bit;
};

// Reads values of one bit size from a checked range of bytes: eight bytes
// at a time while they lie inside, byte by byte at the end.
class BitReader
{
public:
    // Items lie end to end, so item 3 of 10 bits starts at bit 30, which is bit 6 of byte 3. A
    // 32-bit mask is a separate case because shifting 1u by 32 is undefined.
    BitReader(const uint8_t* bytes, size_t size, unsigned bits, uint64_t firstItem)
        : m_Bytes(bytes), m_Size(size), m_Bits(bits), m_Mask(bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1)), m_Bit(firstItem * bits)
    {
    }
    uint32_t Read()
    {
        const uint64_t byte = m_Bit >> 3;
        const unsigned shift = static_cast<unsigned>(m_Bit & 7);
        m_Bit += m_Bits;
        uint64_t word;
        // A shift of at most 7 plus 32 value bits needs 39 bits, so one 64-bit word is enough. The
        // copy uses the host's byte order and matches the loop below on a little-endian machine.
        if (byte + 8 <= m_Size)
            std::memcpy(&word, m_Bytes + byte, 8);
        else
        {
            word = 0;
            for (uint64_t i = byte, k = 0; i < m_Size && k < 8; ++i, ++k)
                word |= uint64_t(m_Bytes[i]) << (8 * k);
        }
        return static_cast<uint32_t>(word >> shift) & m_Mask;
    }

private:
    const uint8_t* m_Bytes;
    size_t m_Size;
    unsigned m_Bits;
    uint32_t m_Mask;
    uint64_t m_Bit;
};

bool BytesHold(const dynamic_array<uint8_t>& data, uint64_t items, unsigned bits)
{
    return bits <= 32 && data.size() >= PackedByteCount(items, bits);
}
} // namespace

// ---------------------------------------------------------------------------
// Floats

void PackedFloatVector::PackFloats(const float* data, int itemCountInChunk, int chunkStride, int numChunks, int bitSize, bool adjustBitSize)
{
    const int items = std::max(itemCountInChunk, 0);
    const int chunks = std::max(numChunks, 0);
    float minimum = std::numeric_limits<float>::infinity();
    float maximum = -std::numeric_limits<float>::infinity();
    for (int k = 0; k < chunks; ++k)
    {
        // The stride is in bytes: with a stride of 32, chunk 2 starts at byte 64, however many
        // items a chunk has.
        const float* chunk = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(data) + size_t(chunkStride) * k);
        for (int i = 0; i < items; ++i)
        {
            minimum = std::min(minimum, chunk[i]);
            maximum = std::max(maximum, chunk[i]);
        }
    }
    m_NumItems = static_cast<uint32_t>(items) * static_cast<uint32_t>(chunks);
    m_Data.clear_dealloc();
    // Minimum and maximum are still infinite here and must not reach m_Start and m_Range.
    if (m_NumItems == 0)
    {
        // Nothing to describe: a plain empty vector.
        m_Range = m_Start = 0.0f;
        m_BitSize = 0;
        return;
    }
    m_Range = maximum - minimum;
    if (m_Range > 0.0f && adjustBitSize)
    {
        // The requested size now means precision per unit of range: 8 bits become 12 for a range
        // of 10 (log2 rounds up to 4) and 6 for a range of 0.25.
        bitSize += static_cast<int>(std::ceil(std::log2(m_Range)));
        // A tiny range would leave no bits at all: keep one.
        bitSize = std::max(bitSize, 1);
    }
    m_Start = minimum;
    // Equal values need no bits, since m_Start alone restores them; the early return for 0 bits
    // then also avoids dividing by a zero range.
    m_BitSize = minimum == maximum ? 0 : static_cast<uint8_t>(std::clamp(bitSize, 0, 32));
    m_Data.resize_initialized(static_cast<size_t>(PackedByteCount(m_NumItems, m_BitSize)), 0);
    if (m_BitSize == 0)
        return;

    const float maxCode = static_cast<float>((uint64_t(1) << m_BitSize) - 1);
    const uint64_t maxCodeInt = (uint64_t(1) << m_BitSize) - 1;
    const float scale = 1.0f / m_Range;
    BitWriter writer(m_Data.data());
    for (int k = 0; k < chunks; ++k)
    {
        const float* chunk = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(data) + size_t(chunkStride) * k);
        for (int i = 0; i < items; ++i)
        {
            // With values from 2 to 6 at 8 bits, 3 gives t = 0.25 and 63.75, rounded to code 64,
            // which unpacks to about 3.004.
            const float t = std::clamp((chunk[i] - m_Start) * scale, 0.0f, 1.0f);
            // At 32 bits the float product can reach 2^32: keep the top code.
            const uint64_t code = std::min<uint64_t>(static_cast<uint64_t>(maxCode * t + 0.5f), maxCodeInt);
            writer.Write(static_cast<uint32_t>(code), m_BitSize);
        }
    }
}

bool PackedFloatVector::IsConsistent() const
{
    return BytesHold(m_Data, m_NumItems, m_BitSize);
}

// The start is an item index, the stride is in bytes. A numChunks of -1 stands for the whole
// chunks in m_NumItems, counted without regard to start; other negative counts are taken as 0.
bool PackedFloatVector::UnpackFloats(float* data, int itemCountInChunk, int chunkStride, int start, int numChunks) const
{
    // Must come before the division by itemCountInChunk and the casts to unsigned below.
    if (itemCountInChunk <= 0 || start < 0)
    {
        ErrorString(Format("Packed floats: %d items per chunk from item %d is no valid request", itemCountInChunk, start));
        return false;
    }
    const uint64_t chunks =
        numChunks == -1 ? m_NumItems / static_cast<uint32_t>(itemCountInChunk) : static_cast<uint64_t>(std::max(numChunks, 0));
    const uint64_t end = uint64_t(start) + chunks * uint64_t(itemCountInChunk);
    if (end > m_NumItems || !BytesHold(m_Data, end, m_BitSize))
    {
        ErrorString(Format("Packed floats: items %d to %llu requested from %u items of %u bits in %zu bytes", start,
                           static_cast<unsigned long long>(end), m_NumItems, m_BitSize, m_Data.size()));
        return false;
    }
    uint8_t* out = reinterpret_cast<uint8_t*>(data);
    if (m_BitSize == 0)
    {
        for (uint64_t k = 0; k < chunks; ++k, out += chunkStride)
            for (int i = 0; i < itemCountInChunk; ++i)
                reinterpret_cast<float*>(out)[i] = m_Start;
        return true;
    }
    // Double precision, because a float can't hold every 32-bit code exactly.
    const double scale = double(m_Range) / double((uint64_t(1) << m_BitSize) - 1);
    BitReader reader(m_Data.data(), m_Data.size(), m_BitSize, static_cast<uint64_t>(start));
    for (uint64_t k = 0; k < chunks; ++k, out += chunkStride)
    {
        float* chunk = reinterpret_cast<float*>(out);
        for (int i = 0; i < itemCountInChunk; ++i)
            chunk[i] = static_cast<float>(double(m_Start) + reader.Read() * scale);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Integers

template <class T> void PackedIntVector::PackInts(const T* data, int count)
{
    count = std::max(count, 0);
    uint32_t largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, static_cast<uint32_t>(data[i]));
    // Finds the fewest bits that hold the largest value: 5 takes 3 bits and 0 takes none. The test
    // against 32 comes first because a shift by 32 is undefined.
    unsigned bits = 0;
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    m_NumItems = static_cast<uint32_t>(count);
    m_BitSize = static_cast<uint8_t>(bits);
    m_Data.clear_dealloc();
    m_Data.resize_initialized(static_cast<size_t>(PackedByteCount(m_NumItems, bits)), 0);
    if (bits == 0)
        return;
    BitWriter writer(m_Data.data());
    for (int i = 0; i < count; ++i)
        writer.Write(static_cast<uint32_t>(data[i]), bits);
}

bool PackedIntVector::IsConsistent() const
{
    return BytesHold(m_Data, m_NumItems, m_BitSize);
}

template <class T> bool PackedIntVector::UnpackInts(T* data) const
{
    if (!IsConsistent())
    {
        ErrorString(Format("Packed integers: %u items of %u bits do not fit %zu bytes", m_NumItems, m_BitSize, m_Data.size()));
        return false;
    }
    if (m_BitSize == 0)
    {
        std::fill(data, data + m_NumItems, T(0));
        return true;
    }
    BitReader reader(m_Data.data(), m_Data.size(), m_BitSize, 0);
    // Reading into uint16_t keeps only the low 16 bits of a wider value.
    for (uint32_t i = 0; i < m_NumItems; ++i)
        data[i] = static_cast<T>(reader.Read());
    return true;
}

// The template bodies live in this source file, so another element type needs its own
// instantiations here before other files can link to it.
template void PackedIntVector::PackInts<uint16_t>(const uint16_t*, int);
template void PackedIntVector::PackInts<uint32_t>(const uint32_t*, int);
template bool PackedIntVector::UnpackInts<uint16_t>(uint16_t*) const;
template bool PackedIntVector::UnpackInts<uint32_t>(uint32_t*) const;

// ---------------------------------------------------------------------------
// Quaternions

void PackedQuatVector::PackQuats(const Quaternionf* data, int count)
{
    count = std::max(count, 0);
    m_NumItems = static_cast<uint32_t>(count);
    m_Data.clear_dealloc();
    m_Data.resize_initialized(size_t(count) * 4, 0);
    BitWriter writer(m_Data.data());
    for (int q = 0; q < count; ++q)
    {
        const float c[4] = {data[q].x, data[q].y, data[q].z, data[q].w};
        // The component of largest magnitude is left out and later rebuilt from unit length, so
        // inputs must be normalised. On a tie the first one wins.
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(c[i]) > std::fabs(c[largest]))
                largest = i;
        // Bits 0 and 1 hold the index and bit 2 the sign: a negative w as largest gives 3 | 4 = 7.
        writer.Write(static_cast<uint32_t>(largest) | (c[largest] < 0.0f ? 4u : 0u), 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            // The component after the largest, wrapping from w to x, gets 9 bits so that 3 + 9 +
            // 10 + 10 = 32. UnpackQuats repeats this choice and must change with it.
            const unsigned bits = i == (largest + 1) % 4 ? 9 : 10;
            const float t = std::clamp((c[i] + 1.0f) * 0.5f, 0.0f, 1.0f);
            writer.Write(static_cast<uint32_t>(float((1u << bits) - 1) * t), bits);
        }
    }
}

bool PackedQuatVector::UnpackQuats(Quaternionf* data) const
{
    if (m_Data.size() < uint64_t(m_NumItems) * 4)
    {
        ErrorString(Format("Packed quaternions: %u items do not fit %zu bytes", m_NumItems, m_Data.size()));
        return false;
    }
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        uint32_t word;
        std::memcpy(&word, m_Data.data() + size_t(q) * 4, 4);
        const int largest = static_cast<int>(word & 3);
        const bool negative = (word & 4) != 0;
        unsigned bit = 3;
        float c[4];
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const unsigned bits = i == (largest + 1) % 4 ? 9 : 10;
            const uint32_t code = (word >> bit) & ((1u << bits) - 1);
            bit += bits;
            // Maps codes back to -1..1: at 10 bits the divisor is 511.5, so code 0 gives -1 and
            // code 1023 gives 1.
            c[i] = static_cast<float>(code / ((double((1u << bits) - 1)) * 0.5) - 1.0);
            sum += c[i] * c[i];
        }
        // The squares of a unit quaternion add up to 1, which yields the magnitude; the stored bit
        // then restores the sign.
        c[largest] = std::sqrt(1.0f - sum);
        if (negative)
            c[largest] = -c[largest];
        data[q].x = c[0];
        data[q].y = c[1];
        data[q].z = c[2];
        data[q].w = c[3];
    }
    return true;
}

#include "External/Tristripper/RadixSorter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

RadixSorter::RadixSorter() : m_Capacity(0), m_PreviousCount(0), m_Ranks(nullptr), m_Ranks2(nullptr)
{
    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    std::memset(m_Offset, 0, sizeof(m_Offset));
}

RadixSorter::~RadixSorter()
{
    if (m_Ranks != nullptr)
        ORVIK_FREE(kMemGeometry, m_Ranks);
    if (m_Ranks2 != nullptr)
        ORVIK_FREE(kMemGeometry, m_Ranks2);
}

RadixSorter& RadixSorter::ResetIndices()
{
    for (uint32_t i = 0; i < m_Capacity; ++i)
        m_Ranks[i] = i;
    return *this;
}

bool RadixSorter::PrepareRanks(uint32_t count)
{
    if (count > m_Capacity)
    {
        if (m_Ranks != nullptr)
            ORVIK_FREE(kMemGeometry, m_Ranks);
        if (m_Ranks2 != nullptr)
            ORVIK_FREE(kMemGeometry, m_Ranks2);
        m_Ranks = static_cast<uint32_t*>(ORVIK_MALLOC_NULL(kMemGeometry, size_t(count) * sizeof(uint32_t)));
        m_Ranks2 = static_cast<uint32_t*>(ORVIK_MALLOC_NULL(kMemGeometry, size_t(count) * sizeof(uint32_t)));
        if (m_Ranks == nullptr || m_Ranks2 == nullptr)
        {
            m_Capacity = 0;
            m_PreviousCount = 0;
            return false;
        }
        m_Capacity = count;
        ResetIndices();
    }
    else if (count != m_PreviousCount)
    {
        for (uint32_t i = 0; i < count; ++i)
            m_Ranks[i] = i;
    }
    m_PreviousCount = count;
    return true;
}

void RadixSorter::SwapRanks()
{
    std::swap(m_Ranks, m_Ranks2);
}

namespace
{
// The byte histograms, walking the keys in memory order. A byte that is the
// same in every key gets its one full bucket without a walk (its pass is
// skipped anyway), which spares the long chains of increments of one counter.
void BuildHistograms(const uint32_t* keys, uint32_t count, uint32_t* histogram)
{
    std::memset(histogram, 0, 4 * 256 * sizeof(uint32_t));
    uint32_t varying = 0;
    const uint32_t first = keys[0];
    for (uint32_t i = 0; i < count; ++i)
        varying |= keys[i] ^ first;
    for (int pass = 0; pass < 4; ++pass)
    {
        uint32_t* counts = histogram + pass * 256;
        const int shift = pass * 8;
        if (((varying >> shift) & 0xFF) == 0)
        {
            counts[(first >> shift) & 0xFF] = count;
            continue;
        }
        // Four partial counts, so that runs of one byte value do not wait
        // on one counter.
        uint32_t partial[4][256];
        std::memset(partial, 0, sizeof(partial));
        uint32_t i = 0;
        for (; i + 4 <= count; i += 4)
        {
            partial[0][(keys[i] >> shift) & 0xFF]++;
            partial[1][(keys[i + 1] >> shift) & 0xFF]++;
            partial[2][(keys[i + 2] >> shift) & 0xFF]++;
            partial[3][(keys[i + 3] >> shift) & 0xFF]++;
        }
        for (; i < count; ++i)
            partial[0][(keys[i] >> shift) & 0xFF]++;
        for (int b = 0; b < 256; ++b)
            counts[b] = partial[0][b] + partial[1][b] + partial[2][b] + partial[3][b];
    }
}

// Whether the keys already ascend in the current rank order.
template <class Key> bool AlreadySorted(const Key* keys, const uint32_t* ranks, uint32_t count)
{
    for (uint32_t i = 1; i < count; ++i)
        if (keys[ranks[i]] < keys[ranks[i - 1]])
            return false;
    return true;
}

inline uint32_t ByteOf(uint32_t key, int pass)
{
    return (key >> (pass * 8)) & 0xFF;
}

// One pass: the ranks in order into their byte's bucket. Locals, so that the
// stores into the ranks need not reload the offsets.
void Scatter(const uint32_t* keys, const uint32_t* ranks, uint32_t* out, uint32_t count, const uint32_t* offsets, int pass)
{
    uint32_t offset[256];
    std::memcpy(offset, offsets, sizeof(offset));
    const int shift = pass * 8;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t id = ranks[i];
        out[offset[(keys[id] >> shift) & 0xFF]++] = id;
    }
}
} // namespace

RadixSorter& RadixSorter::Sort(const uint32_t* keys, uint32_t count, bool signedValues)
{
    if (keys == nullptr || count == 0 || !PrepareRanks(count))
        return *this;
    const bool sorted =
        signedValues ? AlreadySorted(reinterpret_cast<const int32_t*>(keys), m_Ranks, count) : AlreadySorted(keys, m_Ranks, count);
    if (sorted)
        return *this;
    BuildHistograms(keys, count, m_Histogram);
    for (int pass = 0; pass < 4; ++pass)
    {
        const uint32_t* counts = m_Histogram + pass * 256;
        if (counts[ByteOf(keys[0], pass)] == count)
            continue;
        if (signedValues && pass == 3)
        {
            uint32_t offset = 0;
            for (int b = 128; b < 256; ++b)
            {
                m_Offset[b] = offset;
                offset += counts[b];
            }
            for (int b = 0; b < 128; ++b)
            {
                m_Offset[b] = offset;
                offset += counts[b];
            }
        }
        else
        {
            m_Offset[0] = 0;
            for (int b = 1; b < 256; ++b)
                m_Offset[b] = m_Offset[b - 1] + counts[b - 1];
        }
        Scatter(keys, m_Ranks, m_Ranks2, count, m_Offset, pass);
        SwapRanks();
    }
    return *this;
}

RadixSorter& RadixSorter::Sort(const float* floatKeys, uint32_t count)
{
    if (floatKeys == nullptr || count == 0 || !PrepareRanks(count))
        return *this;
    const uint32_t* keys = reinterpret_cast<const uint32_t*>(floatKeys);
    if (AlreadySorted(floatKeys, m_Ranks, count))
        return *this;
    BuildHistograms(keys, count, m_Histogram);
    for (int pass = 0; pass < 3; ++pass)
    {
        const uint32_t* counts = m_Histogram + pass * 256;
        if (counts[ByteOf(keys[0], pass)] == count)
            continue;
        m_Offset[0] = 0;
        for (int b = 1; b < 256; ++b)
            m_Offset[b] = m_Offset[b - 1] + counts[b - 1];
        Scatter(keys, m_Ranks, m_Ranks2, count, m_Offset, pass);
        SwapRanks();
    }
    // Top byte: negative values first, their buckets in descending order and
    // each bucket reversed, as a larger pattern is a more negative value.
    const uint32_t* counts = m_Histogram + 3 * 256;
    const uint32_t top = ByteOf(keys[0], 3);
    if (counts[top] == count)
    {
        if (top >= 128)
            std::reverse(m_Ranks, m_Ranks + count);
        return *this;
    }
    uint32_t negatives = 0;
    for (int b = 128; b < 256; ++b)
        negatives += counts[b];
    m_Offset[0] = negatives;
    for (int b = 1; b < 128; ++b)
        m_Offset[b] = m_Offset[b - 1] + counts[b - 1];
    // Each negative bucket is filled from its end.
    uint32_t end = 0;
    for (int b = 255; b >= 128; --b)
    {
        end += counts[b];
        m_Offset[b] = end;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t id = m_Ranks[i];
        const uint32_t b = ByteOf(keys[id], 3);
        if (b < 128)
            m_Ranks2[m_Offset[b]++] = id;
        else
            m_Ranks2[--m_Offset[b]] = id;
    }
    SwapRanks();
    return *this;
}

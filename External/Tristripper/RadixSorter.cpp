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
template <class Less> bool BuildHistograms(const uint8_t* bytes, const uint32_t* ranks, uint32_t count, uint32_t* histogram, Less less,
                                           const uint32_t* keys)
{
    std::memset(histogram, 0, 4 * 256 * sizeof(uint32_t));
    bool sorted = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t id = ranks[i];
        if (sorted && i > 0 && less(keys[id], keys[ranks[i - 1]]))
            sorted = false;
        const uint8_t* b = bytes + size_t(id) * 4;
        histogram[b[0]]++;
        histogram[256 + b[1]]++;
        histogram[512 + b[2]]++;
        histogram[768 + b[3]]++;
    }
    return sorted;
}

inline uint32_t ByteOf(uint32_t key, int pass)
{
    return (key >> (pass * 8)) & 0xFF;
}
} // namespace

RadixSorter& RadixSorter::Sort(const uint32_t* keys, uint32_t count, bool signedValues)
{
    if (keys == nullptr || count == 0 || !PrepareRanks(count))
        return *this;
    const bool sorted =
        signedValues ? BuildHistograms(reinterpret_cast<const uint8_t*>(keys), m_Ranks, count, m_Histogram,
                                       [](uint32_t a, uint32_t b) { return int32_t(a) < int32_t(b); }, keys)
                     : BuildHistograms(reinterpret_cast<const uint8_t*>(keys), m_Ranks, count, m_Histogram,
                                       [](uint32_t a, uint32_t b) { return a < b; }, keys);
    if (sorted)
        return *this;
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
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t id = m_Ranks[i];
            m_Ranks2[m_Offset[ByteOf(keys[id], pass)]++] = id;
        }
        SwapRanks();
    }
    return *this;
}

RadixSorter& RadixSorter::Sort(const float* floatKeys, uint32_t count)
{
    if (floatKeys == nullptr || count == 0 || !PrepareRanks(count))
        return *this;
    const uint32_t* keys = reinterpret_cast<const uint32_t*>(floatKeys);
    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    bool sorted = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t id = m_Ranks[i];
        if (sorted && i > 0 && floatKeys[id] < floatKeys[m_Ranks[i - 1]])
            sorted = false;
        for (int pass = 0; pass < 4; ++pass)
            m_Histogram[pass * 256 + ByteOf(keys[id], pass)]++;
    }
    if (sorted)
        return *this;
    for (int pass = 0; pass < 3; ++pass)
    {
        const uint32_t* counts = m_Histogram + pass * 256;
        if (counts[ByteOf(keys[0], pass)] == count)
            continue;
        m_Offset[0] = 0;
        for (int b = 1; b < 256; ++b)
            m_Offset[b] = m_Offset[b - 1] + counts[b - 1];
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t id = m_Ranks[i];
            m_Ranks2[m_Offset[ByteOf(keys[id], pass)]++] = id;
        }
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

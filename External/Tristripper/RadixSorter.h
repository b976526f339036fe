// Least-significant-byte-first radix sort of 32-bit keys that returns ranks
// (the key indices in ascending key order). A sort of the same number of keys
// starts from the ranks of the previous one, so consecutive sorts order by
// several keys: the last key most significant, ties in the previous order.
#pragma once

#include <cstdint>

class RadixSorter
{
public:
    RadixSorter();
    ~RadixSorter();
    RadixSorter(const RadixSorter&) = delete;
    RadixSorter& operator=(const RadixSorter&) = delete;

    RadixSorter& Sort(const uint32_t* keys, uint32_t count, bool signedValues);
    RadixSorter& Sort(const float* keys, uint32_t count);
    // Ranks 0, 1, 2, ...
    RadixSorter& ResetIndices();
    const uint32_t* GetRanks() const { return m_Ranks; }

private:
    // Fresh ranks when the count changes: ranks of another count would name
    // keys that do not exist.
    bool PrepareRanks(uint32_t count);
    void SwapRanks();

    uint32_t m_Histogram[4 * 256];
    uint32_t m_Offset[256];
    uint32_t m_Capacity;
    uint32_t m_PreviousCount;
    uint32_t* m_Ranks;
    uint32_t* m_Ranks2;
};

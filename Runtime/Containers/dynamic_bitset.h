// Growable bit set over 32-bit words, used for the class registry's
// derived-from matrix and the message handler's supported-messages matrix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class dynamic_bitset
{
public:
    typedef uint32_t block_type;
    static constexpr size_t kBitsPerBlock = 32;

    explicit dynamic_bitset(MemLabelId label = MemLabelId(kMemDynamicArrayId)) : m_Blocks(label), m_NumBits(0) {}

    size_t size() const { return m_NumBits; }
    size_t num_blocks() const { return m_Blocks.size(); }
    bool empty() const { return m_NumBits == 0; }

    // Keeps the old bits, gives new bits the value and keeps the bits past the
    // end of the last word cleared.
    void resize(size_t numBits, bool value = false)
    {
        size_t oldBits = m_NumBits;
        size_t blocks = (numBits + kBitsPerBlock - 1) / kBitsPerBlock;
        m_Blocks.resize_initialized(blocks, value ? ~block_type(0) : block_type(0));
        if (m_Blocks.size() != blocks)
            return; // refused by the array (logged there)
        m_NumBits = numBits;
        if (value && numBits > oldBits)
        {
            // Bits of the old last word past the old end were clear; set them.
            for (size_t i = oldBits; i < numBits && i % kBitsPerBlock != 0; ++i)
                set(i);
        }
        clear_unused_bits();
    }

    bool test(size_t bit) const { return (m_Blocks[bit / kBitsPerBlock] >> (bit % kBitsPerBlock)) & 1u; }
    void set(size_t bit) { m_Blocks[bit / kBitsPerBlock] |= block_type(1) << (bit % kBitsPerBlock); }
    void set(size_t bit, bool value)
    {
        if (value)
            set(bit);
        else
            reset(bit);
    }
    void reset(size_t bit) { m_Blocks[bit / kBitsPerBlock] &= ~(block_type(1) << (bit % kBitsPerBlock)); }

    void clear()
    {
        m_Blocks.clear_dealloc();
        m_NumBits = 0;
    }

    const block_type* blocks() const { return m_Blocks.data(); }
    // Whole-word writes; the bits from size() on must stay 0.
    block_type* blocks() { return m_Blocks.data(); }
    // Flips bits [first, last) (last at most size()).
    void flip_range(size_t first, size_t last)
    {
        while (first < last && first % kBitsPerBlock != 0)
        {
            m_Blocks[first / kBitsPerBlock] ^= block_type(1) << (first % kBitsPerBlock);
            ++first;
        }
        for (; first + kBitsPerBlock <= last; first += kBitsPerBlock)
            m_Blocks[first / kBitsPerBlock] = ~m_Blocks[first / kBitsPerBlock];
        if (first < last)
            m_Blocks[first / kBitsPerBlock] ^= (block_type(1) << (last - first)) - 1;
    }

private:
    void clear_unused_bits()
    {
        size_t used = m_NumBits % kBitsPerBlock;
        if (used != 0 && !m_Blocks.empty())
            m_Blocks.back() &= (block_type(1) << used) - 1;
    }

    dynamic_array<block_type> m_Blocks;
    size_t m_NumBits;
};

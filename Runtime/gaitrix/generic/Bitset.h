// A fixed set of N bits in 32-bit words: bit k is bit k mod 32 of word k / 32.
#pragma once

#include "Runtime/Utilities/SerializationMetaFlags.h"

namespace gaitrix
{
// The stored type name of a bit set of N bits; a set with a fixed meaning
// names itself by specialising it.
template <UInt32 N> struct BitsetTypeName
{
    static const char* Get() { return "bitset"; }
};

// Stored as its words, "word0", "word1", ...
template <UInt32 N> class bitset
{
public:
    static const UInt32 kWordCount = (N + 31u) / 32u;

    bitset()
    {
        for (UInt32& word : m_Words)
            word = 0;
    }

    bool test(UInt32 bit) const { return bit < N && (m_Words[bit / 32u] >> (bit % 32u) & 1u) != 0; }
    bitset& set(UInt32 bit, bool value = true)
    {
        if (bit < N)
        {
            const UInt32 flag = 1u << (bit % 32u);
            m_Words[bit / 32u] = value ? (m_Words[bit / 32u] | flag) : (m_Words[bit / 32u] & ~flag);
        }
        return *this;
    }
    bitset& set()
    {
        for (UInt32 bit = 0; bit < N; ++bit)
            set(bit);
        return *this;
    }
    bitset& reset()
    {
        for (UInt32& word : m_Words)
            word = 0;
        return *this;
    }
    // Bits at or above N are cleared, so a word read from data cannot set them.
    UInt32 word(UInt32 i) const { return m_Words[i]; }
    void set_word(UInt32 i, UInt32 value)
    {
        const UInt32 remaining = N - i * 32u;
        m_Words[i] = remaining >= 32u ? value : value & ((1u << remaining) - 1u);
    }

    static const char* GetTypeString() { return BitsetTypeName<N>::Get(); }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[] = {"word0", "word1", "word2", "word3"};
        static_assert(kWordCount <= 4, "bit sets of up to 128 bits are stored");
        for (UInt32 i = 0; i < kWordCount; ++i)
        {
            UInt32 value = m_Words[i];
            transfer.Transfer(value, kNames[i]);
            set_word(i, value);
        }
    }

    bool operator==(const bitset& other) const
    {
        for (UInt32 i = 0; i < kWordCount; ++i)
            if (m_Words[i] != other.m_Words[i])
                return false;
        return true;
    }
    bool operator!=(const bitset& other) const { return !(*this == other); }

private:
    UInt32 m_Words[kWordCount];
};
} // namespace gaitrix

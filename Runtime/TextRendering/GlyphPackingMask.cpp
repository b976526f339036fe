/*
 * Keeps a square bitmap of occupied pixels and answers overlap and nearest-edge questions by
 * testing up to 64 columns at once. Reset sizes the bitmap and has to run before the rest; Mark
 * then sets bits, and the three queries read them. WordMask turns a column range into the bits of
 * one word, which lets partly covered words at the ends of a range be handled apart from the full
 * words between them. Mark clips its rectangle, but the queries index the bitmap directly and rely
 * on the caller to stay inside the square.
 */
#include "Runtime/TextRendering/GlyphPackingMask.h"

#include <algorithm>

namespace TextRenderingPrivate
{
void GlyphPackingMask::Reset(int side)
{
    m_Side = std::max(side, 0);
    // Rounds up to whole words: a side of 64 needs one word per row, a side of 100 needs two.
    m_Words = (m_Side + 63) / 64;
    m_Bits.assign(static_cast<size_t>(m_Side) * static_cast<size_t>(m_Words), 0);
    m_Marked = 0;
}

// Inlined into every caller: the masks are made for each candidate cell.
__attribute__((always_inline)) inline uint64_t GlyphPackingMask::WordMask(int w, int x, int width)
{
    const int base = w * 64;
    const int lo = std::max(x, base) - base;
    const int hi = std::min(x + width, base + 64) - base;
    if (hi <= lo)
        return 0;
    // Shifting a 64-bit value by 64 is undefined, so a full word gets its own case. Columns 60 to
    // 69 give the top four bits of word 0 and the low six bits of word 1.
    const uint64_t bits = hi - lo == 64 ? ~uint64_t(0) : (uint64_t(1) << (hi - lo)) - 1;
    return bits << lo;
}

void GlyphPackingMask::Mark(int x, int y, int width, int height)
{
    // Counted before clipping, so a cell that is empty or wholly outside the square still adds
    // one.
    ++m_Marked;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The sums are taken in 64 bits so that a large x plus width cannot overflow before it is
    // clipped to the side.
    const long long right = std::min<long long>(static_cast<long long>(x) + width, m_Side);
    const long long bottom = std::min<long long>(static_cast<long long>(y) + height, m_Side);
    if (right <= x0 || bottom <= y0)
        return;
    const int x1 = static_cast<int>(right), y1 = static_cast<int>(bottom);
    const int firstWord = x0 / 64, lastWord = (x1 - 1) / 64;
    const uint64_t firstMask = WordMask(firstWord, x0, x1 - x0), lastMask = WordMask(lastWord, x0, x1 - x0);
    if (firstWord == lastWord)
    {
        // Most cells lie within one word of each row.
        uint64_t* bits = m_Bits.data() + static_cast<size_t>(y0) * m_Words + firstWord;
        for (int row = y0; row < y1; ++row, bits += m_Words)
            *bits |= firstMask;
        return;
    }
    for (int row = y0; row < y1; ++row)
    {
        uint64_t* bits = m_Bits.data() + static_cast<size_t>(row) * m_Words;
        bits[firstWord] |= firstMask;
        bits[lastWord] |= lastMask;
        // The words between the first and the last lie wholly inside the range, so they are filled
        // without a mask.
        for (int w = firstWord + 1; w < lastWord; ++w)
            bits[w] = ~uint64_t(0);
    }
}

bool GlyphPackingMask::AnyCovered(int x, int y, int width, int height) const
{
    // An empty rectangle covers nothing; returning here also keeps x + width - 1 from falling
    // before x.
    if (width <= 0 || height <= 0)
        return false;
    const int firstWord = x / 64, lastWord = (x + width - 1) / 64;
    const uint64_t firstMask = WordMask(firstWord, x, width), lastMask = WordMask(lastWord, x, width);
    if (firstWord == lastWord)
    {
        // Most cells lie within one word of each row: the rows' union is
        // tested once (no branch per row).
        const uint64_t* bits = m_Bits.data() + static_cast<size_t>(y) * m_Words + firstWord;
        uint64_t rows = 0;
        for (int row = 0; row < height; ++row, bits += m_Words)
            rows |= *bits;
        return (rows & firstMask) != 0;
    }
    for (int row = y; row < y + height; ++row)
    {
        const uint64_t* bits = m_Bits.data() + static_cast<size_t>(row) * m_Words;
        if ((bits[firstWord] & firstMask) != 0 || (bits[lastWord] & lastMask) != 0)
            return true;
        for (int w = firstWord + 1; w < lastWord; ++w)
            if (bits[w] != 0)
                return true;
    }
    return false;
}

int GlyphPackingMask::RightEdgeLeftOf(int x, int y, int height) const
{
    if (x <= 0)
        return 0;
    const int topWord = (x - 1) / 64;
    // Counts the columns of the top word that lie left of x, from 1 to 64: x = 70 gives 6 in word
    // 1, and x = 64 gives all 64 of word 0.
    const int topBits = x - topWord * 64;
    const uint64_t topMask = topBits == 64 ? ~uint64_t(0) : (uint64_t(1) << topBits) - 1;
    // The highest covered column of all the rows is the highest bit of the
    // rows' union: words are joined from the right until one has a bit.
    for (int w = topWord; w >= 0; --w)
    {
        uint64_t word = 0;
        const uint64_t* bits = m_Bits.data() + static_cast<size_t>(y) * m_Words + w;
        for (int row = 0; row < height; ++row, bits += m_Words)
            word |= *bits;
        if (w == topWord)
            word &= topMask;
        // The zero test has to come first, since __builtin_clzll is undefined for 0. With bit 5 of
        // word 1 highest, the result is 64 + 64 - 58 = 70, one past column 69.
        if (word != 0)
            return w * 64 + 64 - __builtin_clzll(word);
    }
    return 0;
}

int GlyphPackingMask::BottomEdgeAbove(int x, int width, int y) const
{
    if (width <= 0)
        return 0;
    const int firstWord = x / 64, lastWord = (x + width - 1) / 64;
    const uint64_t firstMask = WordMask(firstWord, x, width), lastMask = WordMask(lastWord, x, width);
    // Rows are walked upwards from y - 1, so the first covered row found is the lowest one and the
    // search can stop there: row 9 gives 10.
    for (int row = y - 1; row >= 0; --row)
    {
        const uint64_t* bits = m_Bits.data() + static_cast<size_t>(row) * m_Words;
        bool covered = (bits[firstWord] & firstMask) != 0 || (bits[lastWord] & lastMask) != 0;
        for (int w = firstWord + 1; !covered && w < lastWord; ++w)
            covered = bits[w] != 0;
        if (covered)
            return row + 1;
    }
    return 0;
}
} // namespace TextRenderingPrivate

// Which pixels of a packing square the placed glyph cells cover, one bit per
// pixel, rows of 64-bit words. The glyph cache asks it whether a cell is free
// and how far a cell slides left or up, in time proportional to the cell's
// size instead of to the number of cells already placed. Main thread only,
// like the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TextRenderingPrivate
{
class GlyphPackingMask
{
public:
    // Every pixel of a side x side square free.
    void Reset(int side);
    int GetSide() const { return m_Side; }
    // Number of cells marked since the last Reset.
    size_t GetMarkedCount() const { return m_Marked; }

    // Marks the part of the rectangle inside the square.
    void Mark(int x, int y, int width, int height);
    // Whether any pixel of the rectangle is covered; the rectangle lies
    // inside the square.
    bool AnyCovered(int x, int y, int width, int height) const;
    // The right edge (highest covered column + 1) of the covered pixels left
    // of column x in rows y .. y + height - 1, or 0 when there are none.
    int RightEdgeLeftOf(int x, int y, int height) const;
    // The bottom edge (highest covered row + 1) of the covered pixels above
    // row y in columns x .. x + width - 1, or 0 when there are none.
    int BottomEdgeAbove(int x, int width, int y) const;

private:
    // The bits of columns [x, x + width) in word w of a row.
    static uint64_t WordMask(int w, int x, int width);

    std::vector<uint64_t> m_Bits;
    int m_Side = 0;
    int m_Words = 0;
    size_t m_Marked = 0;
};
} // namespace TextRenderingPrivate

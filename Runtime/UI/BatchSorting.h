// Reordering of a canvas's instructions for batching: every drawable
// instruction gets the number of material or texture changes below it among
// what it overlaps, then the list is sorted by that depth, material, texture
// and hierarchy order.
#pragma once

#include <cstdint>

#include "Runtime/UI/UIInstruction.h"

namespace UI
{
struct DepthSortEntry
{
    int32_t depth;
    int32_t index;
    int32_t relativeDepth;
    int32_t materialID;
    int32_t textureID;
};

// Rectangles that only touch, or hold a NaN, overlap.
inline bool UIRectsOverlap(const RectT<float>& a, const RectT<float>& b)
{
    return !(b.x > a.x + a.width || a.x > b.x + b.width || b.y > a.y + a.height || a.y > b.y + b.height);
}

void PrepareDepthEntries(const UIInstruction* instructions, unsigned int count, DepthSortEntry* entries);
// Writes the kept instructions, sorted, to output (room for count) and
// returns how many.
unsigned int SortForBatching(const UIInstruction* instructions, unsigned int count, UIInstruction* output);
// The same order as indices into instructions, written to order (room for
// count); returns how many. unchanged tells that it is the list's own order
// with nothing dropped: the list itself is then the sorted list.
unsigned int OrderForBatching(const UIInstruction* instructions, unsigned int count, uint32_t* order, bool& unchanged);
} // namespace UI

#include "Runtime/UI/BatchSorting.h"

#include <algorithm>

#include "Runtime/UI/UIScratch.h"

namespace UI
{
namespace
{
inline RectT<float> UnionRect(const RectT<float>& g, const RectT<float>& r)
{
    const float x = std::min(r.x, g.x);
    const float y = std::min(r.y, g.y);
    return RectT<float>(x, y, std::max(r.x + r.width, g.x + g.width) - x, std::max(r.y + r.height, g.y + g.height) - y);
}

const unsigned int kGroupSize = 16;
} // namespace

void PrepareDepthEntries(const UIInstruction* instructions, unsigned int count, DepthSortEntry* entries)
{
    if (count == 0)
        return;
    const unsigned int groupCount = (count + kGroupSize - 1) / kGroupSize;
    ScratchArray<RectT<float>> groups(groupCount);
    ScratchArray<RectT<float>> rects(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        const UIInstruction& instruction = instructions[i];
        DepthSortEntry& entry = entries[i];
        entry.index = static_cast<int32_t>(i);
        entry.relativeDepth = instruction.relativeDepth;
        entry.materialID = instruction.materialID;
        entry.textureID = instruction.textureID;

        const RectT<float>& r = instruction.canvasRect;
        const unsigned int g = i / kGroupSize;
        groups[g] = (i % kGroupSize == 0) ? r : UnionRect(groups[g], r);
        if (!IsUIInstructionValid(instruction) && !instruction.isNestedCanvas)
        {
            entry.depth = -1;
            continue;
        }
        rects[i] = r;
        int32_t d = 0;
        for (unsigned int k = 0; k <= g; ++k)
        {
            if (!UIRectsOverlap(r, groups[k]))
                continue;
            const unsigned int end = std::min(k * kGroupSize + kGroupSize, i);
            for (unsigned int j = k * kGroupSize; j < end; ++j)
            {
                const DepthSortEntry& earlier = entries[j];
                if (earlier.depth == -1 || !UIRectsOverlap(rects[j], r))
                    continue;
                const int32_t candidate =
                    earlier.depth + ((earlier.materialID != entry.materialID || earlier.textureID != entry.textureID) ? 1 : 0);
                d = std::max(d, candidate);
            }
        }
        entry.depth = d;
    }
}

unsigned int SortForBatching(const UIInstruction* instructions, unsigned int count, UIInstruction* output)
{
    if (count == 0)
        return 0;
    ScratchArray<DepthSortEntry> entries(count);
    PrepareDepthEntries(instructions, count, entries.Get());
    std::sort(entries.Get(), entries.Get() + count,
              [](const DepthSortEntry& a, const DepthSortEntry& b)
              {
                  if (a.depth != b.depth)
                      return a.depth < b.depth;
                  if (a.materialID != b.materialID)
                      return a.materialID < b.materialID;
                  if (a.textureID != b.textureID)
                      return a.textureID < b.textureID;
                  return a.relativeDepth < b.relativeDepth;
              });
    unsigned int written = 0;
    for (unsigned int i = 0; i < count; ++i)
        if (entries[i].depth != -1)
            output[written++] = instructions[entries[i].index];
    return written;
}
} // namespace UI

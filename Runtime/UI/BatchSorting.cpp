#include "Runtime/UI/BatchSorting.h"

#include <algorithm>

#include "Runtime/UI/UIScratch.h"

namespace UI
{
namespace
{
// A rectangle as its edges: x0 = x, x1 = x + width (the sums the overlap
// test would otherwise form for every pair).
struct Edges
{
    float x0, y0, x1, y1;
};

inline Edges ToEdges(const RectT<float>& r)
{
    return Edges{r.x, r.y, r.x + r.width, r.y + r.height};
}

// Touching edges overlap; so does any NaN (every comparison is false).
inline bool Overlap(const Edges& a, const Edges& b)
{
    return !(b.x0 > a.x1 || a.x0 > b.x1 || b.y0 > a.y1 || a.y0 > b.y1);
}

inline void Unite(Edges& g, const Edges& r)
{
    g.x0 = std::min(r.x0, g.x0);
    g.y0 = std::min(r.y0, g.y0);
    g.x1 = std::max(r.x1, g.x1);
    g.y1 = std::max(r.y1, g.y1);
}

const unsigned int kGroupSize = 16;

// What a group knows of the kept instructions it holds so far: enough to
// tell that none of them can raise an element's depth, so that the group is
// skipped without changing the result.
struct GroupInfo
{
    Edges box;
    int32_t maxDepth;
    int32_t materialID;
    int32_t textureID;
    bool uniform;
};
} // namespace

void PrepareDepthEntries(const UIInstruction* instructions, unsigned int count, DepthSortEntry* entries)
{
    if (count == 0)
        return;
    const unsigned int groupCount = (count + kGroupSize - 1) / kGroupSize;
    ScratchArray<GroupInfo> groups(groupCount);
    ScratchArray<Edges> rects(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        const UIInstruction& instruction = instructions[i];
        DepthSortEntry& entry = entries[i];
        entry.index = static_cast<int32_t>(i);
        entry.relativeDepth = instruction.relativeDepth;
        entry.materialID = instruction.materialID;
        entry.textureID = instruction.textureID;

        const Edges r = ToEdges(instruction.canvasRect);
        const unsigned int g = i / kGroupSize;
        GroupInfo& own = groups[g];
        if (i % kGroupSize == 0)
        {
            own.box = r;
            own.maxDepth = -1;
        }
        else
            Unite(own.box, r);
        if (!IsUIInstructionValid(instruction) && !instruction.isNestedCanvas)
        {
            entry.depth = -1;
            continue;
        }
        rects[i] = r;
        int32_t d = 0;
        // The depth is the largest candidate over all groups, in any order:
        // the latest groups, usually the deepest, come first so that more
        // of the others can be skipped.
        for (unsigned int k = g + 1; k-- > 0;)
        {
            const GroupInfo& group = groups[k];
            if (group.maxDepth < 0)
                continue;
            const bool same = group.uniform && group.materialID == entry.materialID && group.textureID == entry.textureID;
            if (group.maxDepth + (same ? 0 : 1) <= d || !Overlap(r, group.box))
                continue;
            const unsigned int end = std::min(k * kGroupSize + kGroupSize, i);
            for (unsigned int j = k * kGroupSize; j < end; ++j)
            {
                const DepthSortEntry& earlier = entries[j];
                if (earlier.depth == -1 || !Overlap(rects[j], r))
                    continue;
                const int32_t candidate =
                    earlier.depth + ((earlier.materialID != entry.materialID || earlier.textureID != entry.textureID) ? 1 : 0);
                d = std::max(d, candidate);
            }
        }
        entry.depth = d;
        if (own.maxDepth < 0)
        {
            own.maxDepth = d;
            own.materialID = entry.materialID;
            own.textureID = entry.textureID;
            own.uniform = true;
        }
        else
        {
            own.maxDepth = std::max(own.maxDepth, d);
            own.uniform = own.uniform && own.materialID == entry.materialID && own.textureID == entry.textureID;
        }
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

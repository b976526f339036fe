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

// A NaN edge stays in the union (std::min and std::max would drop it at
// the next rectangle), so that a group holding a NaN rectangle overlaps
// everything as that rectangle does.
inline float UniteMin(float g, float r)
{
    return (r < g || r != r) ? r : g;
}
inline float UniteMax(float g, float r)
{
    return (r > g || r != r) ? r : g;
}

inline void Unite(Edges& g, const Edges& r)
{
    g.x0 = UniteMin(g.x0, r.x0);
    g.y0 = UniteMin(g.y0, r.y0);
    g.x1 = UniteMax(g.x1, r.x1);
    g.y1 = UniteMax(g.y1, r.y1);
}

const unsigned int kGroupSize = 16;
// Groups are gathered again in blocks of 16 (256 instructions), so that an
// element walks the blocks, then the groups of the blocks it cannot skip,
// rather than every earlier group.
const unsigned int kBlockGroups = 16;
const unsigned int kBlockSize = kGroupSize * kBlockGroups;

// What a group (or a block) knows of the kept instructions it holds so far:
// enough to tell that none of them can raise an element's depth, so that it
// is skipped without changing the result. The box is the union of all its
// rectangles, dropped ones included, as the groups are defined.
struct GroupInfo
{
    Edges box;
    int32_t maxDepth;
    int32_t materialID;
    int32_t textureID;
    bool uniform;

    void Start(const Edges& r)
    {
        box = r;
        maxDepth = -1;
    }
    void Keep(int32_t depth, int32_t materialID_, int32_t textureID_)
    {
        if (maxDepth < 0)
        {
            maxDepth = depth;
            materialID = materialID_;
            textureID = textureID_;
            uniform = true;
        }
        else
        {
            maxDepth = std::max(maxDepth, depth);
            uniform = uniform && materialID == materialID_ && textureID == textureID_;
        }
    }
    // Takes in what a complete group knows.
    void Merge(const GroupInfo& group)
    {
        if (group.maxDepth < 0)
            return;
        Keep(group.maxDepth, group.materialID, group.textureID);
        uniform = uniform && group.uniform;
    }
    // True when nothing kept here can give `entry` more than `d`.
    bool CannotRaise(const DepthSortEntry& entry, const Edges& r, int32_t d) const
    {
        if (maxDepth < 0)
            return true;
        const bool same = uniform && materialID == entry.materialID && textureID == entry.textureID;
        return maxDepth + (same ? 0 : 1) <= d || !Overlap(r, box);
    }
};

// The deepest kept instruction so far, and the deepest with another material
// or texture: together they bound the depth any new element can reach, so
// its search stops as soon as it gets there.
struct DepthBound
{
    int32_t top = -1; // deepest depth kept so far
    int32_t topMaterial = 0;
    int32_t topTexture = 0;
    bool topMixed = false; // more than one material/texture pair at `top`
    int32_t belowTop = -1; // deepest depth with a pair other than the top's (when not mixed)

    int32_t For(const DepthSortEntry& e) const
    {
        const bool other = topMixed || e.materialID != topMaterial || e.textureID != topTexture;
        const int32_t deepestOther = other ? top : belowTop;
        return std::max(top, deepestOther + 1);
    }
    void Keep(const DepthSortEntry& e)
    {
        const bool samePair = e.materialID == topMaterial && e.textureID == topTexture;
        if (e.depth > top)
        {
            if (top >= 0 && (topMixed || !samePair))
                belowTop = top;
            top = e.depth;
            topMaterial = e.materialID;
            topTexture = e.textureID;
            topMixed = false;
        }
        else if (!samePair)
        {
            if (e.depth == top)
                topMixed = true;
            else
                belowTop = std::max(belowTop, e.depth);
        }
    }
};
} // namespace

void PrepareDepthEntries(const UIInstruction* instructions, unsigned int count, DepthSortEntry* entries)
{
    if (count == 0)
        return;
    const unsigned int groupCount = (count + kGroupSize - 1) / kGroupSize;
    const unsigned int blockCount = (count + kBlockSize - 1) / kBlockSize;
    ScratchArray<GroupInfo> groups(groupCount);
    ScratchArray<GroupInfo> blocks(blockCount);
    ScratchArray<Edges> rects(count);
    DepthBound bound;
    // The depth is the largest candidate over all groups, in any order: the
    // latest, usually the deepest, come first so that more of the others can
    // be skipped, and the search ends once nothing can give more.
    const auto FindDepth =
        [&](const DepthSortEntry& entry, const Edges& r, unsigned int i, unsigned int b, unsigned int g, int32_t reachable)
    {
        int32_t d = 0;
        for (unsigned int bk = b + 1; bk-- > 0 && d < reachable;)
        {
            if (bk < b && blocks[bk].CannotRaise(entry, r, d))
                continue;
            const unsigned int firstGroup = bk * kBlockGroups;
            const unsigned int endGroup = std::min(firstGroup + kBlockGroups, g + 1);
            for (unsigned int k = endGroup; k-- > firstGroup && d < reachable;)
            {
                if (groups[k].CannotRaise(entry, r, d))
                    continue;
                // Latest first: the element just before is the likeliest
                // to reach the bound.
                const unsigned int end = std::min(k * kGroupSize + kGroupSize, i);
                for (unsigned int j = end; j-- > k * kGroupSize && d < reachable;)
                {
                    const DepthSortEntry& earlier = entries[j];
                    if (earlier.depth == -1 || !Overlap(rects[j], r))
                        continue;
                    const int32_t candidate =
                        earlier.depth + ((earlier.materialID != entry.materialID || earlier.textureID != entry.textureID) ? 1 : 0);
                    d = std::max(d, candidate);
                }
            }
        }
        return d;
    };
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
        const unsigned int b = i / kBlockSize;
        GroupInfo& own = groups[g];
        if (i % kGroupSize == 0)
            own.Start(r);
        else
            Unite(own.box, r);
        if (!IsUIInstructionValid(instruction) && !instruction.isNestedCanvas)
            entry.depth = -1;
        else
        {
            rects[i] = r;
            entry.depth = FindDepth(entry, r, i, b, g, bound.For(entry));
            own.Keep(entry.depth, entry.materialID, entry.textureID);
            bound.Keep(entry);
        }
        // A block learns of a group once the group is complete: only the
        // blocks before an element's own are looked at as a whole.
        if (i % kGroupSize == kGroupSize - 1)
        {
            GroupInfo& block = blocks[b];
            if (g % kBlockGroups == 0)
                block.Start(own.box);
            else
                Unite(block.box, own.box);
            block.Merge(own);
        }
    }
}

namespace
{
// The four sort keys of a kept entry, each signed 32-bit value biased into
// unsigned order, packed into two words so that an entry compares in two
// steps.
struct PackedSortKey
{
    uint64_t high; // depth, material
    uint64_t low;  // texture, hierarchy order
    uint32_t index;
};

inline uint64_t Biased(int32_t value)
{
    return static_cast<uint64_t>(static_cast<uint32_t>(value) ^ 0x80000000u);
}
} // namespace

unsigned int OrderForBatching(const UIInstruction* instructions, unsigned int count, uint32_t* order, bool& unchanged)
{
    unchanged = true;
    if (count == 0)
        return 0;
    ScratchArray<DepthSortEntry> entries(count);
    PrepareDepthEntries(instructions, count, entries.Get());
    // Dropped entries (depth -1) would sort first and be skipped: they are
    // left out of the sort instead.
    ScratchArray<PackedSortKey> keys(count);
    unsigned int kept = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        const DepthSortEntry& e = entries[i];
        if (e.depth == -1)
            continue;
        PackedSortKey& key = keys[kept++];
        key.high = (Biased(e.depth) << 32) | Biased(e.materialID);
        key.low = (Biased(e.textureID) << 32) | Biased(e.relativeDepth);
        key.index = static_cast<uint32_t>(e.index);
    }
    const auto before = [](const PackedSortKey& a, const PackedSortKey& b) { return a.high != b.high ? a.high < b.high : a.low < b.low; };
    // A canvas whose hierarchy already lies in batch order (common for
    // static layouts) needs no sort.
    if (!std::is_sorted(keys.Get(), keys.Get() + kept, before))
    {
        std::sort(keys.Get(), keys.Get() + kept, before);
        unchanged = false;
    }
    unchanged = unchanged && kept == count;
    for (unsigned int i = 0; i < kept; ++i)
        order[i] = keys[i].index;
    return kept;
}

unsigned int SortForBatching(const UIInstruction* instructions, unsigned int count, UIInstruction* output)
{
    ScratchArray<uint32_t> order(count);
    bool unchanged = false;
    const unsigned int kept = OrderForBatching(instructions, count, order.Get(), unchanged);
    for (unsigned int i = 0; i < kept; ++i)
        output[i] = instructions[order[i]];
    return kept;
}
} // namespace UI

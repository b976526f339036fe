#include "Runtime/Camera/RenderLoops/RankedPassSort.h"

#include <algorithm>

namespace
{
using namespace RenderLoopSorting;

// An object's sort keys side by side.
struct SortObject
{
    UInt32 layering;
    int queue;
    float distance;
    int priority;
    int sourceMaterialIndex;
    UInt32 lightmap;
    int staticBatchIndex;
    const Object* shader;
    const Object* material;
    int shaderID;
    int materialID;
    UInt32 index;
};

// The keys of one order: those before the first-pass bit, those between it
// and the pass index, and those after the pass index (the object index closes).
struct OrderParts
{
    bool transparent;
    bool vertexLit;

    int Before(const SortObject& a, const SortObject& b) const
    {
        int c;
        if ((c = Ascending(a.layering, b.layering)) != 0 || (c = Ascending(a.queue, b.queue)) != 0)
            return c;
        if (transparent)
        {
            if ((c = CompareSortDistance(a.distance, b.distance)) != 0 || (c = Ascending(a.priority, b.priority)) != 0)
                return c;
            return Ascending(a.sourceMaterialIndex, b.sourceMaterialIndex);
        }
        return 0;
    }
    int Between(const SortObject& a, const SortObject& b) const
    {
        int c;
        if ((c = Ascending(a.lightmap, b.lightmap)) != 0)
            return c;
        if ((c = vertexLit ? Ascending(a.staticBatchIndex, b.staticBatchIndex) : -Ascending(a.staticBatchIndex, b.staticBatchIndex)) != 0)
            return c;
        // As the sorters: differing shaders decide by their IDs alone.
        if (!vertexLit && a.shader != b.shader)
            return Ascending(a.shaderID, b.shaderID);
        return a.material != b.material ? Ascending(a.materialID, b.materialID) : 0;
    }
    int After(const SortObject& a, const SortObject& b) const
    {
        if (transparent)
            return 0;
        int c;
        if ((c = -CompareSortDistance(a.distance, b.distance)) != 0)
            return c;
        return -Ascending(a.priority, b.priority);
    }
};

template <class Sorter> void SortWithSorter(dynamic_array<RenderPassData>& passes, const RenderObjectData* objects)
{
    std::sort(passes.begin(), passes.end(), Sorter{objects});
}

struct KeyedPass
{
    UInt64 key;
    RenderPassData pass;
};
} // namespace

void SortRenderPasses(dynamic_array<RenderPassData>& passes, const dynamic_array<RenderObjectData>& objects, RenderPassOrder order)
{
    const size_t count = objects.size();
    if (passes.size() < 2)
        return;
    if (count >= 0x10000)
    {
        switch (order)
        {
        case kForwardOpaquePassOrder:
            return SortWithSorter<ForwardShaderRenderObjectSorter<true>>(passes, objects.data());
        case kForwardTransparentPassOrder:
            return SortWithSorter<ForwardShaderRenderObjectSorter<false>>(passes, objects.data());
        case kVertexLitOpaquePassOrder:
            return SortWithSorter<ForwardVertexRenderLoop::RenderObjectSorter<true>>(passes, objects.data());
        default:
            return SortWithSorter<ForwardVertexRenderLoop::RenderObjectSorter<false>>(passes, objects.data());
        }
    }
    const OrderParts parts = {order == kForwardTransparentPassOrder || order == kVertexLitTransparentPassOrder,
                              order == kVertexLitOpaquePassOrder || order == kVertexLitTransparentPassOrder};

    dynamic_array<SortObject> sorted(kMemTempAlloc);
    sorted.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        const RenderObjectData& o = objects[i];
        SortObject& s = sorted[i];
        s.layering = o.globalLayeringData;
        s.queue = o.queueIndex;
        s.distance = o.distance;
        s.priority = o.sortPriority;
        s.sourceMaterialIndex = o.sourceMaterialIndex;
        s.lightmap = parts.vertexLit ? o.lightmapIndices.staticIndex : LightmapKey(o);
        s.staticBatchIndex = o.staticBatchIndex;
        s.shader = o.shader;
        s.material = o.material;
        s.shaderID = InstanceIDOf(o.shader);
        s.materialID = InstanceIDOf(o.material);
        s.index = static_cast<UInt32>(i);
    }
    std::sort(sorted.begin(), sorted.end(),
              [&parts](const SortObject& a, const SortObject& b)
              {
                  int c;
                  if ((c = parts.Before(a, b)) != 0 || (c = parts.Between(a, b)) != 0 || (c = parts.After(a, b)) != 0)
                      return c < 0;
                  return a.index < b.index;
              });

    // Per object: the rank of its keys before the first-pass bit (bits 41-56),
    // of those up to the pass index (bits 24-39) and its place (bits 0-15).
    dynamic_array<UInt64> objectKeys(kMemTempAlloc);
    objectKeys.resize_uninitialized(count);
    UInt64 beforeRank = 0, betweenRank = 0;
    for (size_t r = 0; r < count; ++r)
    {
        if (r > 0)
        {
            if (parts.Before(sorted[r - 1], sorted[r]) != 0)
                ++beforeRank, ++betweenRank;
            else if (parts.Between(sorted[r - 1], sorted[r]) != 0)
                ++betweenRank;
        }
        objectKeys[sorted[r].index] = (beforeRank << 41) | (betweenRank << 24) | static_cast<UInt64>(r);
    }

    dynamic_array<KeyedPass> keyed(kMemTempAlloc);
    keyed.resize_uninitialized(passes.size());
    for (size_t i = 0; i < passes.size(); ++i)
    {
        const RenderPassData& pass = passes[i];
        const UInt64 notFirst = pass.IsFirstPass() ? 0 : 1;
        keyed[i].key = objectKeys[pass.roIndex] | (notFirst << 40) | (static_cast<UInt64>(pass.GetPassIndex()) << 16);
        keyed[i].pass = pass;
    }
    std::sort(keyed.begin(), keyed.end(), [](const KeyedPass& a, const KeyedPass& b) { return a.key < b.key; });
    for (size_t i = 0; i < passes.size(); ++i)
        passes[i] = keyed[i].pass;
}

// The orders the render loops draw in: the pass records of the forward and
// vertex-lit loops and the records of the replacement and depth loops. Every
// distance is compared in a total order (NaN farthest) and every pass order
// ends on the object index, so a standard sort always has a strict weak order.
#pragma once

#include <vector>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace RenderLoopSorting
{
// -1, 0 or 1 as a is before, level with or after b (ascending).
template <class T> inline int Ascending(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
inline int FirstPassFirst(const RenderPassData& a, const RenderPassData& b)
{
    return a.IsFirstPass() == b.IsFirstPass() ? 0 : (a.IsFirstPass() ? -1 : 1);
}
inline UInt32 LightmapKey(const RenderObjectData& o)
{
    return static_cast<UInt32>(o.lightmapIndices.staticIndex) | (static_cast<UInt32>(o.lightmapIndices.dynamicIndex) << 16);
}
inline int InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}
// Shader instance ID when the shaders differ, else material instance ID.
inline int ShaderThenMaterial(const RenderObjectData& a, const RenderObjectData& b)
{
    if (a.shader != b.shader)
        return Ascending(InstanceIDOf(a.shader), InstanceIDOf(b.shader));
    if (a.material != b.material)
        return Ascending(InstanceIDOf(a.material), InstanceIDOf(b.material));
    return 0;
}
inline int MaterialOnly(const RenderObjectData& a, const RenderObjectData& b)
{
    return a.material != b.material ? Ascending(InstanceIDOf(a.material), InstanceIDOf(b.material)) : 0;
}
} // namespace RenderLoopSorting

// The forward loop's pass orders: opaque (true) and transparent (false);
// the loop names them ForwardShaderRenderLoop::RenderObjectSorter.
template <bool opaque> struct ForwardShaderRenderObjectSorter
{
    const RenderObjectData* objects;
    bool operator()(const RenderPassData& ra, const RenderPassData& rb) const
    {
        using namespace RenderLoopSorting;
        const RenderObjectData& a = objects[ra.roIndex];
        const RenderObjectData& b = objects[rb.roIndex];
        int c;
        if ((c = Ascending(a.globalLayeringData, b.globalLayeringData)) != 0)
            return c < 0;
        if ((c = Ascending(a.queueIndex, b.queueIndex)) != 0)
            return c < 0;
        if (opaque)
        {
            if ((c = FirstPassFirst(ra, rb)) != 0 || (c = Ascending(LightmapKey(a), LightmapKey(b))) != 0 ||
                (c = -Ascending(a.staticBatchIndex, b.staticBatchIndex)) != 0 || (c = ShaderThenMaterial(a, b)) != 0 ||
                (c = Ascending(ra.GetPassIndex(), rb.GetPassIndex())) != 0 || (c = -CompareSortDistance(a.distance, b.distance)) != 0 ||
                (c = -Ascending(a.sortPriority, b.sortPriority)) != 0)
                return c < 0;
        }
        else
        {
            if ((c = CompareSortDistance(a.distance, b.distance)) != 0 || (c = Ascending(a.sortPriority, b.sortPriority)) != 0 ||
                (c = Ascending(a.sourceMaterialIndex, b.sourceMaterialIndex)) != 0 || (c = FirstPassFirst(ra, rb)) != 0 ||
                (c = Ascending(LightmapKey(a), LightmapKey(b))) != 0 || (c = -Ascending(a.staticBatchIndex, b.staticBatchIndex)) != 0 ||
                (c = ShaderThenMaterial(a, b)) != 0 || (c = Ascending(ra.GetPassIndex(), rb.GetPassIndex())) != 0)
                return c < 0;
        }
        return ra.roIndex < rb.roIndex;
    }
};

// The vertex-lit loop's pass orders: only the static lightmap index, static
// batches ascending, never the shaders.
struct ForwardVertexRenderLoop
{
    template <bool opaque> struct RenderObjectSorter
    {
        const RenderObjectData* objects;
        bool operator()(const RenderPassData& ra, const RenderPassData& rb) const
        {
            using namespace RenderLoopSorting;
            const RenderObjectData& a = objects[ra.roIndex];
            const RenderObjectData& b = objects[rb.roIndex];
            int c;
            if ((c = Ascending(a.globalLayeringData, b.globalLayeringData)) != 0)
                return c < 0;
            if ((c = Ascending(a.queueIndex, b.queueIndex)) != 0)
                return c < 0;
            const UInt16 lightmapA = a.lightmapIndices.staticIndex, lightmapB = b.lightmapIndices.staticIndex;
            if (opaque)
            {
                if ((c = FirstPassFirst(ra, rb)) != 0 || (c = Ascending(lightmapA, lightmapB)) != 0 ||
                    (c = Ascending(a.staticBatchIndex, b.staticBatchIndex)) != 0 || (c = MaterialOnly(a, b)) != 0 ||
                    (c = Ascending(ra.GetPassIndex(), rb.GetPassIndex())) != 0 || (c = -CompareSortDistance(a.distance, b.distance)) != 0 ||
                    (c = -Ascending(a.sortPriority, b.sortPriority)) != 0)
                    return c < 0;
            }
            else
            {
                if ((c = CompareSortDistance(a.distance, b.distance)) != 0 || (c = Ascending(a.sortPriority, b.sortPriority)) != 0 ||
                    (c = Ascending(a.sourceMaterialIndex, b.sourceMaterialIndex)) != 0 || (c = FirstPassFirst(ra, rb)) != 0 ||
                    (c = Ascending(lightmapA, lightmapB)) != 0 || (c = Ascending(a.staticBatchIndex, b.staticBatchIndex)) != 0 ||
                    (c = MaterialOnly(a, b)) != 0 || (c = Ascending(ra.GetPassIndex(), rb.GetPassIndex())) != 0)
                    return c < 0;
            }
            return ra.roIndex < rb.roIndex;
        }
    };
};

// One object and material slot of the replacement or depth loop.
struct RODataReplacement
{
    UInt32 sortKey;
    int subShaderIndex;
    Material* material;
    const VisibleNode* visibleNode;
    Shader* shader;
    int materialIndex;
    UInt32 globalLayeringData = 0x80008000u;
    UInt16 sortPriority = 0;
};

// Bits 27-31 the sub-shader, 19-26 the static batch's low 8 bits, 9-18 bits
// 13-22 of the depth's bit pattern, 4-8 bits 1-5 of the material's instance ID.
UInt32 MakeReplacementSortKey(int subShaderIndex, int staticBatchIndex, float depth, int materialInstanceID);

struct ROSorterReplacement
{
    bool operator()(const RODataReplacement& a, const RODataReplacement& b) const
    {
        if (a.globalLayeringData != b.globalLayeringData)
            return a.globalLayeringData < b.globalLayeringData;
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.sortPriority > b.sortPriority;
    }
};

struct ROSorterDepthPass
{
    bool operator()(const RODataReplacement& a, const RODataReplacement& b) const { return a.sortKey < b.sortKey; }
};

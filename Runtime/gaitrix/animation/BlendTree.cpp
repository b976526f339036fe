/*
 * Builds blend trees from caller arrays, turns parameter values into child weights, and walks a
 * tree to list weighted clips and a blended duration. The Create functions copy their input into
 * nodes; the two freeform types also get pair tables and neighbour lists from PrecomputeFreeform,
 * which runs the evaluation-time weight rules in a precompute mode. EvaluateBlendTree passes once
 * over the node array from the root at index 0, reads parameters, gets child weights and hands the
 * products down. One pass is enough because a child counts only when its index is above its
 * parent's. Intermediate values live in a BlendTreeWorkspace and results in a BlendTreeOutput,
 * both allocated beforehand, while the tree stays unchanged.
 */
#include "Runtime/gaitrix/animation/BlendTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gaitrix
{
namespace animation
{
namespace
{
const float kBlendPi = 3.14159265f;

float Dot2(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}

float Length2(const Vector2f& v)
{
    return std::sqrt(Dot2(v, v));
}

// The comparison is exact, so a tiny non-zero vector does not count as the origin. Callers use it
// to pick out vectors that have no direction and whose length must not be a divisor.
bool AtOrigin(const Vector2f& v)
{
    return v.x == 0.0f && v.y == 0.0f;
}

// A count of 0 gives null without touching the allocator, so callers treat null as a failure only
// when the count is not 0.
template <class T> T* AllocateArray(UInt32 count, memory::Allocator& allocator)
{
    return count != 0 ? memory::ConstructArray<T>(count, allocator) : nullptr;
}

// The float parameter of an identifier, 0 when the layout has no such entry.
float ReadParameter(const BlendTreeInput& input, UInt32 id)
{
    if (id == kBlendTreeNone || input.m_ParameterLayout == nullptr || input.m_ParameterValues == nullptr)
        return 0.0f;
    // The lookup has two stages: the identifier gives an entry in the layout, and that entry's
    // m_Index gives the slot in the float array. The slot is checked against m_FloatCount because
    // layout and values are separate objects.
    const SInt32 entry = FindValueIndex(input.m_ParameterLayout, id);
    if (entry < 0)
        return 0.0f;
    const UInt32 slot = input.m_ParameterLayout->m_ValueArray[size_t(entry)].m_Index;
    return slot < input.m_ParameterValues->m_FloatCount ? input.m_ParameterValues->m_FloatValues[slot] : 0.0f;
}

// Arrays go before the object that holds their pointers. The loop relies on
// m_ChildNeighborListCount being set only once the list array exists, which PrecomputeFreeform
// keeps to.
void FreeBlend2dData(Blend2dDataConstant* data, memory::Allocator& allocator)
{
    if (data == nullptr)
        return;
    allocator.Deallocate(data->m_ChildPositionArray.Get());
    allocator.Deallocate(data->m_ChildMagnitudeArray.Get());
    allocator.Deallocate(data->m_ChildPairVectorArray.Get());
    allocator.Deallocate(data->m_ChildPairAvgMagInvArray.Get());
    for (UInt32 i = 0; i < data->m_ChildNeighborListCount; ++i)
        allocator.Deallocate(data->m_ChildNeighborListArray[i].m_NeighborArray.Get());
    allocator.Deallocate(data->m_ChildNeighborListArray.Get());
    memory::Destroy(data, allocator);
}

// The rule-2 angle of a child's position to the point, signed.
float SignedAngle(const Vector2f& from, const Vector2f& to, float cross)
{
    // The origin has no direction and a length of 0, so the division below would have no usable
    // result; the angle is taken as 0 instead.
    if (AtOrigin(from) || AtOrigin(to))
        return 0.0f;
    // Rounding can push the quotient just past 1 or -1, where acos returns NaN, hence the clamp.
    const float c = std::min(std::max(Dot2(from, to) / (Length2(from) * Length2(to)), -1.0f), 1.0f);
    const float a = std::acos(c);
    // acos gives only 0 to pi, so the caller's cross product supplies the side. From (1, 0) to (0,
    // -1) the cross product is -1 and the angle is -pi/2.
    return cross < 0.0f ? -a : a;
}

// Scales the weights to a sum of 1, so 0.2 and 0.6 become 0.25 and 0.75. With a sum of 0 there is
// nothing to scale and each of the n entries gets 1/n.
void Normalise(float* weights, UInt32 n)
{
    float sum = 0.0f;
    for (UInt32 i = 0; i < n; ++i)
        sum += weights[i];
    if (sum > 0.0f)
    {
        const float inverse = 1.0f / sum;
        for (UInt32 i = 0; i < n; ++i)
            weights[i] *= inverse;
    }
    else
        for (UInt32 i = 0; i < n; ++i)
            weights[i] = 1.0f / float(n);
}
} // namespace

// Construction --------------------------------------------------------------------------------

BlendTreeNodeConstant* CreateBlendTreeNodeConstant(UInt32 blendEventID, UInt32 childCount, const UInt32* childIndices,
                                                   const float* thresholds, memory::Allocator& allocator)
{
    // Makes a 1D node. The thresholds are copied in the order given, and WeightForIndex expects
    // them ascending.
    BlendTreeNodeConstant* node = memory::Construct<BlendTreeNodeConstant>(allocator);
    if (node == nullptr)
        return nullptr;
    node->m_BlendType = kBlend1d;
    node->m_BlendEventID = blendEventID;
    node->m_ChildCount = childCount;
    node->m_ChildIndices = AllocateArray<UInt32>(childCount, allocator);
    Blend1dDataConstant* data = memory::Construct<Blend1dDataConstant>(allocator);
    node->m_Blend1dData = data;
    if (data != nullptr)
    {
        data->m_ChildCount = childCount;
        data->m_ChildThresholdArray = AllocateArray<float>(childCount, allocator);
    }
    // Null arrays are acceptable for a node without children, but the data object is required in
    // every case because GetWeights dereferences it for this type.
    if ((childCount != 0 && (node->m_ChildIndices.IsNull() || data == nullptr || data->m_ChildThresholdArray.IsNull())) || data == nullptr)
    {
        // The node already holds whatever was allocated, so the normal destroy path also cleans up
        // a half-built node.
        DestroyBlendTreeNodeConstant(node, allocator);
        return nullptr;
    }
    for (UInt32 i = 0; i < childCount; ++i)
    {
        node->m_ChildIndices[i] = childIndices[i];
        data->m_ChildThresholdArray[i] = thresholds[i];
    }
    return node;
}

// Makes a 2D node for the type passed in. Each step runs only while ok holds, so a failure at any
// stage ends in the one cleanup branch at the bottom.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(UInt32 blendEventID, UInt32 blendEventYID, int blendType, UInt32 childCount,
                                                   const UInt32* childIndices, const Vector2f* positions, memory::Allocator& allocator)
{
    BlendTreeNodeConstant* node = memory::Construct<BlendTreeNodeConstant>(allocator);
    if (node == nullptr)
        return nullptr;
    node->m_BlendType = UInt32(blendType);
    node->m_BlendEventID = blendEventID;
    node->m_BlendEventYID = blendEventYID;
    node->m_ChildCount = childCount;
    node->m_ChildIndices = AllocateArray<UInt32>(childCount, allocator);
    Blend2dDataConstant* data = memory::Construct<Blend2dDataConstant>(allocator);
    node->m_Blend2dData = data;
    bool ok = data != nullptr && (childCount == 0 || !node->m_ChildIndices.IsNull());
    if (ok)
    {
        data->m_ChildCount = childCount;
        data->m_ChildPositionArray = AllocateArray<Vector2f>(childCount, allocator);
        ok = childCount == 0 || !data->m_ChildPositionArray.IsNull();
    }
    if (ok)
    {
        for (UInt32 i = 0; i < childCount; ++i)
        {
            node->m_ChildIndices[i] = childIndices[i];
            data->m_ChildPositionArray[i] = positions[i];
        }
        // The tables are computed from the copied positions, so this must follow the loop. The
        // simple directional rule works from the positions alone and needs no tables.
        if (blendType == kBlendFreeformDirectional || blendType == kBlendFreeformCartesian)
            ok = PrecomputeFreeform(blendType, *data, allocator);
    }
    if (!ok)
    {
        DestroyBlendTreeNodeConstant(node, allocator);
        return nullptr;
    }
    return node;
}

BlendTreeNodeConstant* CreateBlendTreeNodeConstant(UInt32 childCount, const UInt32* childIndices, const UInt32* childBlendEventIDs,
                                                   bool normalizedBlendValues, memory::Allocator& allocator)
{
    // Makes a direct node, where each child has its own parameter identifier instead of sharing
    // one or two blend parameters.
    BlendTreeNodeConstant* node = memory::Construct<BlendTreeNodeConstant>(allocator);
    if (node == nullptr)
        return nullptr;
    node->m_BlendType = kBlendDirect;
    node->m_ChildCount = childCount;
    node->m_ChildIndices = AllocateArray<UInt32>(childCount, allocator);
    BlendDirectDataConstant* data = memory::Construct<BlendDirectDataConstant>(allocator);
    node->m_BlendDirectData = data;
    if (data != nullptr)
    {
        data->m_ChildCount = childCount;
        data->m_NormalizedBlendValues = normalizedBlendValues;
        data->m_ChildBlendEventIDArray = AllocateArray<UInt32>(childCount, allocator);
    }
    if (data == nullptr || (childCount != 0 && (node->m_ChildIndices.IsNull() || data->m_ChildBlendEventIDArray.IsNull())))
    {
        DestroyBlendTreeNodeConstant(node, allocator);
        return nullptr;
    }
    for (UInt32 i = 0; i < childCount; ++i)
    {
        node->m_ChildIndices[i] = childIndices[i];
        data->m_ChildBlendEventIDArray[i] = childBlendEventIDs[i];
    }
    return node;
}

BlendTreeNodeConstant* CreateBlendTreeNodeConstant(UInt32 clipID, float duration, bool mirror, float cycleOffset,
                                                   memory::Allocator& allocator)
{
    // Makes a leaf. A clip identifier other than kBlendTreeNone is what marks a node as a leaf in
    // evaluation and in the queries; the blend type is not consulted for that.
    BlendTreeNodeConstant* node = memory::Construct<BlendTreeNodeConstant>(allocator);
    if (node == nullptr)
        return nullptr;
    node->m_ClipID = clipID;
    node->m_Duration = duration;
    node->m_Mirror = mirror;
    node->m_CycleOffset = cycleOffset;
    return node;
}

// Frees the node with its arrays and whichever data objects it holds, but not its children, which
// are known here only by index and belong to the tree.
void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, memory::Allocator& allocator)
{
    if (node == nullptr)
        return;
    allocator.Deallocate(node->m_ChildIndices.Get());
    if (!node->m_Blend1dData.IsNull())
    {
        // The array pointer is read through the data object, so the array has to be released
        // first.
        allocator.Deallocate(node->m_Blend1dData->m_ChildThresholdArray.Get());
        memory::Destroy(node->m_Blend1dData.Get(), allocator);
    }
    FreeBlend2dData(node->m_Blend2dData.Get(), allocator);
    if (!node->m_BlendDirectData.IsNull())
    {
        allocator.Deallocate(node->m_BlendDirectData->m_ChildBlendEventIDArray.Get());
        memory::Destroy(node->m_BlendDirectData.Get(), allocator);
    }
    memory::Destroy(node, allocator);
}

// Stores the node pointers without copying the nodes. On success the tree owns them, since
// DestroyBlendTreeConstant destroys them; on failure they stay with the caller. The caller's
// pointer array is not kept.
BlendTreeConstant* CreateBlendTreeConstant(BlendTreeNodeConstant** nodes, UInt32 count, memory::Allocator& allocator)
{
    BlendTreeConstant* tree = memory::Construct<BlendTreeConstant>(allocator);
    if (tree == nullptr)
        return nullptr;
    if (count != 0)
    {
        OffsetPtr<BlendTreeNodeConstant>* array = memory::ConstructArray<OffsetPtr<BlendTreeNodeConstant>>(count, allocator);
        if (array == nullptr)
        {
            memory::Destroy(tree, allocator);
            return nullptr;
        }
        for (UInt32 i = 0; i < count; ++i)
            array[i] = nodes[i];
        tree->m_NodeArray = array;
        tree->m_NodeCount = count;
    }
    return tree;
}

BlendTreeConstant* CreateBlendTreeConstant(UInt32 clipID, memory::Allocator& allocator)
{
    // A duration of 1 leaves the clip's own length unscaled and gives a time scale of 1.
    BlendTreeNodeConstant* leaf = CreateBlendTreeNodeConstant(clipID, 1.0f, false, 0.0f, allocator);
    if (leaf == nullptr)
        return nullptr;
    BlendTreeConstant* tree = CreateBlendTreeConstant(&leaf, 1, allocator);
    // A failed tree never took over the leaf, so it has to be destroyed here.
    if (tree == nullptr)
        DestroyBlendTreeNodeConstant(leaf, allocator);
    return tree;
}

void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& allocator)
{
    if (tree == nullptr)
        return;
    // The nodes are reached through the array, so they are destroyed before it is released.
    for (UInt32 i = 0; i < tree->m_NodeCount; ++i)
        DestroyBlendTreeNodeConstant(tree->m_NodeArray[i].Get(), allocator);
    allocator.Deallocate(tree->m_NodeArray.Get());
    memory::Destroy(tree, allocator);
}

// Builds the per-pair tables, then finds by sampling which neighbours can limit each child, so
// that evaluation can skip the others. A false return leaves finished arrays stored in data; the
// creating function releases them by destroying the node.
bool PrecomputeFreeform(int blendType, Blend2dDataConstant& data, memory::Allocator& allocator)
{
    const UInt32 n = data.m_ChildCount;
    if (n == 0)
        return true;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    // Pair (i, k) sits at i + k * n in the pair tables and in marked. With n = 3, pair (1, 2) is
    // entry 7. The weight rules use the same formula, so the layout has to change everywhere at
    // once.
    const UInt32 pairs = n * n;
    if (blendType == kBlendFreeformDirectional)
    {
        data.m_ChildMagnitudeArray = AllocateArray<float>(n, allocator);
        if (data.m_ChildMagnitudeArray.IsNull())
            return false;
        data.m_ChildMagnitudeCount = n;
    }
    data.m_ChildPairVectorArray = AllocateArray<Vector2f>(pairs, allocator);
    data.m_ChildPairAvgMagInvArray = AllocateArray<float>(pairs, allocator);
    data.m_ChildNeighborListArray = AllocateArray<MotionNeighborList>(n, allocator);
    if (data.m_ChildPairVectorArray.IsNull() || data.m_ChildPairAvgMagInvArray.IsNull() || data.m_ChildNeighborListArray.IsNull())
        return false;
    // The counts are set only after all three arrays exist, because FreeBlend2dData uses the list
    // count to index the list array.
    data.m_ChildPairCount = pairs;
    data.m_ChildNeighborListCount = n;

    for (UInt32 i = 0; i < n; ++i)
    {
        if (blendType == kBlendFreeformDirectional)
            data.m_ChildMagnitudeArray[i] = Length2(p[i]);
        for (UInt32 j = 0; j < n; ++j)
        {
            const UInt32 q = i + j * n;
            if (blendType == kBlendFreeformDirectional)
            {
                const float li = Length2(p[i]), lj = Length2(p[j]);
                // This is the inverse of the average of both lengths, or 0 when both children are
                // at the origin. It makes length differences relative to the size of the pair.
                const float inverse = li + lj > 0.0f ? 2.0f / (li + lj) : 0.0f;
                data.m_ChildPairAvgMagInvArray[q] = inverse;
                const float angle = SignedAngle(p[i], p[j], p[j].y * p[i].x - p[j].x * p[i].y);
                // The vector holds the angle from i to j and the scaled length difference. For (1,
                // 0) and (0, 3) the lengths are 1 and 3, the inverse is 0.5, and the vector is
                // (pi/2, 1).
                data.m_ChildPairVectorArray[q] = Vector2f(angle, (lj - li) * inverse);
            }
            else
            {
                const Vector2f v(p[j].x - p[i].x, p[j].y - p[i].y);
                const float squared = Dot2(v, v);
                data.m_ChildPairVectorArray[q] = v;
                // Here the table holds the inverse squared distance, so evaluation can project
                // onto the pair vector without dividing. Children at the same place get 0, which
                // makes their term 1, so they do not limit each other.
                data.m_ChildPairAvgMagInvArray[q] = squared > 0.0f ? 1.0f / squared : 0.0f;
            }
        }
    }

    // Sample the enlarged box of the children and mark each child's nearest
    // constraining neighbour at every point.
    memory::GaitrixAllocator scratch(kMemTempAlloc);
    bool* marked = AllocateArray<bool>(pairs, scratch);
    float* weights = AllocateArray<float>(n, scratch);
    SInt32* neighbours = AllocateArray<SInt32>(n, scratch);
    Vector2f* vectors = AllocateArray<Vector2f>(n, scratch);
    bool ok = marked != nullptr && weights != nullptr && neighbours != nullptr && vectors != nullptr;
    if (ok)
    {
        Vector2f lo(10000.0f, 10000.0f), hi(-10000.0f, -10000.0f);
        for (UInt32 i = 0; i < n; ++i)
        {
            lo = Vector2f(std::min(lo.x, p[i].x), std::min(lo.y, p[i].y));
            hi = Vector2f(std::max(hi.x, p[i].x), std::max(hi.y, p[i].y));
        }
        const float halfWidth = (hi.x - lo.x) * 0.5f, halfHeight = (hi.y - lo.y) * 0.5f;
        // The box grows by half its size on each side, so points outside the children are sampled
        // too. A range of 0 to 2 becomes -1 to 3.
        lo = Vector2f(lo.x - halfWidth, lo.y - halfHeight);
        hi = Vector2f(hi.x + halfWidth, hi.y + halfHeight);
        // Both ends are included, which gives 101 by 101 sample points. The pair tables must be
        // complete by now, as the weight rules read them.
        for (int gx = 0; gx <= 100; ++gx)
            for (int gy = 0; gy <= 100; ++gy)
            {
                const float x = lo.x + (hi.x - lo.x) * (float(gx) * 0.01f);
                const float y = lo.y + (hi.y - lo.y) * (float(gy) * 0.01f);
                if (blendType == kBlendFreeformDirectional)
                    GetWeightsFreeformDirectional(data, weights, neighbours, vectors, x, y, true);
                else
                    GetWeightsFreeformCartesian(data, weights, neighbours, vectors, x, y, true);
                // The weights of a sample are ignored; only the neighbour that set each child's
                // lowest term matters. A value of -1 means the child had no influence at that
                // point or nothing limited it.
                for (UInt32 i = 0; i < n; ++i)
                    if (neighbours[i] != -1)
                        marked[i + UInt32(neighbours[i]) * n] = true;
            }
        for (UInt32 i = 0; i < n && ok; ++i)
        {
            // The marks are counted first so the list can be allocated at its exact size, then
            // read again to fill it in ascending order.
            UInt32 count = 0;
            for (UInt32 k = 0; k < n; ++k)
                count += marked[i + k * n] ? 1u : 0u;
            MotionNeighborList& list = data.m_ChildNeighborListArray[i];
            if (count == 0)
                continue;
            UInt32* entries = AllocateArray<UInt32>(count, allocator);
            if (entries == nullptr)
            {
                // Leaving through ok instead of returning keeps the scratch arrays below from
                // leaking. Lists already stored belong to data.
                ok = false;
                break;
            }
            list.m_NeighborArray = entries;
            list.m_Count = count;
            for (UInt32 k = 0, at = 0; k < n; ++k)
                if (marked[i + k * n])
                    entries[at++] = k;
        }
    }
    scratch.Deallocate(vectors);
    scratch.Deallocate(neighbours);
    scratch.Deallocate(weights);
    scratch.Deallocate(marked);
    return ok;
}

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator)
{
    return memory::Construct<BlendTreeInput>(allocator);
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    memory::Destroy(input, allocator);
}

BlendTreeOutput* CreateBlendTreeOutput(UInt32 leafCapacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = memory::Construct<BlendTreeOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    output->m_Leaves = AllocateArray<BlendTreeLeafOutput>(leafCapacity, allocator);
    if (leafCapacity != 0 && output->m_Leaves == nullptr)
    {
        memory::Destroy(output, allocator);
        return nullptr;
    }
    // EvaluateBlendTree relies on this capacity as the bound for the leaf array, so it is set only
    // after the allocation has succeeded.
    output->m_LeafCapacity = leafCapacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_Leaves);
    memory::Destroy(output, allocator);
}

// One capacity sizes all four arrays. The node weights need an entry per tree node, while the
// other three are indexed by child within a single node, so the capacity must also cover the
// largest child count.
BlendTreeWorkspace* CreateBlendTreeWorkspace(UInt32 nodeCapacity, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = memory::Construct<BlendTreeWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    workspace->m_NodeWeights = AllocateArray<float>(nodeCapacity, allocator);
    workspace->m_ChildWeights = AllocateArray<float>(nodeCapacity, allocator);
    workspace->m_ChildNeighbours = AllocateArray<SInt32>(nodeCapacity, allocator);
    workspace->m_ChildVectors = AllocateArray<Vector2f>(nodeCapacity, allocator);
    // Nodes at or past this index are left out by EvaluateBlendTree.
    workspace->m_NodeCapacity = nodeCapacity;
    if (nodeCapacity != 0 && (workspace->m_NodeWeights == nullptr || workspace->m_ChildWeights == nullptr ||
                              workspace->m_ChildNeighbours == nullptr || workspace->m_ChildVectors == nullptr))
    {
        DestroyBlendTreeWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    allocator.Deallocate(workspace->m_NodeWeights);
    allocator.Deallocate(workspace->m_ChildWeights);
    allocator.Deallocate(workspace->m_ChildNeighbours);
    allocator.Deallocate(workspace->m_ChildVectors);
    memory::Destroy(workspace, allocator);
}

// Rules -------------------------------------------------------------------------------------------

float WeightForIndex(const float* t, UInt32 count, UInt32 i, float x)
{
    if (t[i] <= x)
    {
        if (i + 1 >= count)
            return 1.0f;
        if (x > t[i + 1])
            return 0.0f;
        // Two equal thresholds at x: the next child takes the weight.
        if (t[i] == t[i + 1])
            return 0.0f;
        return (x - t[i + 1]) / (t[i] - t[i + 1]);
    }
    if (i == 0)
        return 1.0f;
    if (x < t[i - 1])
        return 0.0f;
    // This point is reached only with t[i - 1] <= x < t[i], so the divisor cannot be 0.
    return (x - t[i - 1]) / (t[i] - t[i - 1]);
}

void GetWeights1d(const Blend1dDataConstant& data, float* weights, float x)
{
    const UInt32 n = data.m_ChildCount;
    if (n == 0)
        return;
    const float* t = data.m_ChildThresholdArray.Get();
    // Clamping lets the first or last child take the full weight when x is out of range. It needs
    // at least one threshold, hence the return above.
    x = std::min(std::max(x, t[0]), t[n - 1]);
    for (UInt32 i = 0; i < n; ++i)
        weights[i] = WeightForIndex(t, n, i, x);
}

// Picks the closest child by direction on either side of the point and splits the weight between
// those two and the centre child, as in a triangle with one corner at the origin.
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, SInt32*, Vector2f*, float x, float y, bool)
{
    const UInt32 n = data.m_ChildCount;
    if (n == 0)
        return;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    for (UInt32 i = 0; i < n; ++i)
        weights[i] = 0.0f;
    if (n < 2)
    {
        weights[0] = 1.0f;
        return;
    }
    const Vector2f point(x, y);
    // At the origin the point has no direction and every projection below would be 0, so the
    // weight goes to the first child placed there, or is shared equally.
    if (AtOrigin(point))
    {
        for (UInt32 i = 0; i < n; ++i)
            if (AtOrigin(p[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        for (UInt32 i = 0; i < n; ++i)
            weights[i] = 1.0f / float(n);
        return;
    }
    SInt32 centre = -1, h = -1, l = -1;
    float bestH = -100000.0f, bestL = -100000.0f;
    for (UInt32 i = 0; i < n; ++i)
    {
        if (AtOrigin(p[i]))
        {
            if (centre != -1)
                return;
            centre = SInt32(i);
            continue;
        }
        const float length = Length2(p[i]);
        const Vector2f d(p[i].x / length, p[i].y / length);
        // With d of unit length, s is the point's length times the cosine of the angle between
        // them, so the largest s belongs to the child nearest in direction, however far out that
        // child lies.
        const float s = Dot2(d, point);
        // The sign of the cross product tells the sides apart. A child exactly in line with the
        // point gives 0 and goes to the second group, so no child can be both h and l.
        if (d.x * point.y - d.y * point.x > 0.0f)
        {
            if (s > bestH)
            {
                bestH = s;
                h = SInt32(i);
            }
        }
        else if (s > bestL)
        {
            bestL = s;
            l = SInt32(i);
        }
    }
    // Without a child on both sides, the full weight stays here and goes to the centre, or to all
    // children equally.
    float c = 1.0f;
    if (h != -1 && l != -1)
    {
        const Vector2f& ph = p[h];
        const Vector2f& pl = p[l];
        const float D = ph.x * pl.y - ph.y * pl.x;
        // Solves point = a * ph + b * pl. With ph = (1, 0), pl = (0, 1) and the point (0.25, 0.5),
        // a is 0.25, b is 0.5 and 0.25 is left for the centre. D is 0 when both lie on one line
        // through the origin; then the centre share is 1.
        float a = D != 0.0f ? (pl.y * x - pl.x * y) / D : 0.0f;
        float b = D != 0.0f ? (ph.x * y - ph.y * x) / D : 0.0f;
        c = 1.0f - a - b;
        // A negative rest means the point lies beyond the edge between the two children. They are
        // rescaled to a sum of 1, so 1 and 3 become 0.25 and 0.75.
        if (c < 0.0f)
        {
            c = 0.0f;
            const float sum = a + b;
            a /= sum;
            b /= sum;
        }
        else if (c > 1.0f)
        {
            // A rest above 1 means a + b is negative, which puts the point on the far side of the
            // origin from that edge, so neither child contributes.
            c = 1.0f;
            a = b = 0.0f;
        }
        weights[h] = a;
        weights[l] = b;
    }
    if (centre != -1)
        weights[centre] = c;
    else
        for (UInt32 i = 0; i < n; ++i)
            weights[i] += c / float(n);
}

// Projects the step from child i to the point onto the step from child i to child k, both as angle
// and relative length. The result is 1 at child i and falls to 0 at child k. For i at (1, 0), k at
// the origin and the point (0.5, 0), v is (0, -2), m is (0, -1) and the result is 1 - 2/4 = 0.5.
float GetWeightFreeformDirectional(const Blend2dDataConstant& data, const Vector2f* vectors, int i, int k, const Vector2f& point)
{
    const UInt32 n = data.m_ChildCount;
    const UInt32 q = UInt32(i) + UInt32(k) * n;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    Vector2f v = data.m_ChildPairVectorArray[q];
    Vector2f m(vectors[i].x, vectors[i].y * data.m_ChildPairAvgMagInvArray[q]);
    // A child at the origin has no angle, so the pair table holds 0 for it. The angle between the
    // point and the other child of the pair stands in.
    if (AtOrigin(p[i]))
        v.x = vectors[k].x;
    else if (AtOrigin(p[k]))
        v.x = vectors[i].x;
    else if (v.x == 0.0f || AtOrigin(point))
        m.x = v.x;
    const float vv = Dot2(v, v);
    // Two children at one place constrain nothing.
    return vv > 0.0f ? 1.0f - Dot2(m, v) / vv : 1.0f;
}

void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, SInt32* neighbours, Vector2f* vectors, float x, float y,
                                   bool precompute)
{
    const UInt32 n = data.m_ChildCount;
    if (n == 0)
        return;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    const Vector2f point(x, y);
    const float length = Length2(point);
    for (UInt32 i = 0; i < n; ++i)
    {
        // For each child this stores the signed angle to the point and the length difference, not
        // yet scaled. The scale depends on the pair and is applied in
        // GetWeightFreeformDirectional.
        const float a = SignedAngle(p[i], point, p[i].x * point.y - p[i].y * point.x);
        vectors[i] = Vector2f(a, length - data.m_ChildMagnitudeArray[i]);
    }
    for (UInt32 i = 0; i < n; ++i)
    {
        float weight = 1.0f - std::fabs(std::trunc(vectors[i].x)) / kBlendPi;
        // Precompute mode tests every other child because the neighbour lists do not exist yet,
        // and records which one gave the lowest term.
        if (precompute)
        {
            SInt32 neighbour = -1;
            for (UInt32 k = 0; k < n; ++k)
            {
                if (k == i)
                    continue;
                const float h = GetWeightFreeformDirectional(data, vectors, int(i), int(k), point);
                // A term of 0 or less means child i has no influence at this point, so no
                // neighbour is worth recording for it.
                if (h <= 0.0f)
                {
                    neighbour = -1;
                    break;
                }
                if (h < weight)
                {
                    weight = h;
                    neighbour = SInt32(k);
                }
            }
            neighbours[i] = neighbour;
        }
        else
        {
            // At evaluation time only the neighbours found by sampling are tested, and the lowest
            // term becomes the weight.
            const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
            for (UInt32 j = 0; j < list.m_Count; ++j)
            {
                const float h = GetWeightFreeformDirectional(data, vectors, int(i), int(list.m_NeighborArray[j]), point);
                if (h <= 0.0f)
                {
                    weight = 0.0f;
                    break;
                }
                weight = std::min(weight, h);
            }
        }
        weights[i] = weight;
    }
    Normalise(weights, n);
}

// Follows the same scheme as the directional rule, but with plain x and y offsets, so direction
// and distance from the origin play no part.
void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, SInt32* neighbours, Vector2f* vectors, float x, float y,
                                 bool precompute)
{
    const UInt32 n = data.m_ChildCount;
    if (n == 0)
        return;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    for (UInt32 i = 0; i < n; ++i)
        vectors[i] = Vector2f(x - p[i].x, y - p[i].y);
    // The term is 1 at child i and 0 at child k. With i at (0, 0), k at (2, 0) and the point (1,
    // 0), the dot product is 2, the inverse squared distance 0.25 and the term 0.5.
    auto term = [&](UInt32 i, UInt32 k)
    {
        const UInt32 q = i + k * n;
        return 1.0f - Dot2(data.m_ChildPairVectorArray[q], vectors[i]) * data.m_ChildPairAvgMagInvArray[q];
    };
    for (UInt32 i = 0; i < n; ++i)
    {
        float weight = 1.0f;
        if (precompute)
        {
            SInt32 neighbour = -1;
            for (UInt32 k = 0; k < n; ++k)
            {
                if (k == i)
                    continue;
                const float h = term(i, k);
                if (h <= 0.0f)
                {
                    neighbour = -1;
                    break;
                }
                if (h < weight)
                {
                    weight = h;
                    neighbour = SInt32(k);
                }
            }
            neighbours[i] = neighbour;
        }
        else
        {
            const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
            for (UInt32 j = 0; j < list.m_Count; ++j)
            {
                const float h = term(i, list.m_NeighborArray[j]);
                if (h < 0.0f)
                {
                    weight = 0.0f;
                    break;
                }
                weight = std::min(weight, h);
            }
        }
        weights[i] = weight;
    }
    // A point where every weight is 0 shares the weight equally.
    Normalise(weights, n);
}

// Direct weights come from parameters, which are not available here, so the weights are just
// cleared. EvaluateBlendTree handles this type itself and does not go through GetWeights for it.
void GetWeightsDirect(const BlendDirectDataConstant& data, float* weights)
{
    for (UInt32 i = 0; i < data.m_ChildCount; ++i)
        weights[i] = 0.0f;
}

// Chooses the rule by blend type. The weights array needs room for one entry per child, and the
// workspace lends its scratch arrays to the 2D rules.
void GetWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y)
{
    switch (node.m_BlendType)
    {
    case kBlend1d:
        GetWeights1d(*node.m_Blend1dData, weights, x);
        return;
    case kBlendSimpleDirectional:
        GetWeightsSimpleDirectional(*node.m_Blend2dData, weights, workspace.m_ChildNeighbours, workspace.m_ChildVectors, x, y);
        return;
    case kBlendFreeformDirectional:
        GetWeightsFreeformDirectional(*node.m_Blend2dData, weights, workspace.m_ChildNeighbours, workspace.m_ChildVectors, x, y);
        return;
    case kBlendFreeformCartesian:
        GetWeightsFreeformCartesian(*node.m_Blend2dData, weights, workspace.m_ChildNeighbours, workspace.m_ChildVectors, x, y);
        return;
    case kBlendDirect:
        GetWeightsDirect(*node.m_BlendDirectData, weights);
        return;
    // An unknown type still writes the array, as it may hold weights left from the node evaluated
    // before.
    default:
        for (UInt32 i = 0; i < node.m_ChildCount; ++i)
            weights[i] = 0.0f;
        return;
    }
}

// Evaluation ------------------------------------------------------------------------------------

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                       const AnimationSet& animationSet, UInt32 clipOffset)
{
    // Clearing every identifier first lets a reader tell the unused entries after the last listed
    // leaf.
    for (UInt32 i = 0; i < output.m_LeafCapacity; ++i)
        output.m_Leaves[i].m_ClipID = kBlendTreeNone;
    output.m_Duration = 0.0f;
    const UInt32 nodeCount = std::min(tree.m_NodeCount, workspace.m_NodeCapacity);
    if (nodeCount == 0)
    {
        output.m_Duration = 1.0f;
        return;
    }
    float* nodeWeights = workspace.m_NodeWeights;
    std::fill(nodeWeights, nodeWeights + nodeCount, 0.0f);
    // The root carries the full weight. The others start at 0, so a node that no earlier node
    // refers to adds nothing.
    nodeWeights[0] = 1.0f;
    // The two counters differ on purpose: leaf counts every leaf passed and selects the clip,
    // while listed counts those written out. With clipOffset 10 and leaf weights 0, 0.4 and 0.6,
    // clips 11 and 12 are read and output entries 0 and 1 are filled.
    UInt32 leaf = 0, listed = 0;
    float total = 0.0f;
    for (UInt32 i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
        const float w = nodeWeights[i];
        if (node.m_ClipID != kBlendTreeNone)
        {
            if (w > 0.0f)
            {
                // A full output list drops the entry, but the leaf still counts towards duration
                // and total weight below.
                if (listed < output.m_LeafCapacity)
                {
                    BlendTreeLeafOutput& out = output.m_Leaves[listed];
                    out.m_Weight = w;
                    out.m_ClipID = node.m_ClipID;
                    // A leaf duration of 2 gives a time scale of 0.5. A duration of 0 would divide
                    // by zero and uses 1.
                    out.m_TimeScale = node.m_Duration != 0.0f ? 1.0f / node.m_Duration : 1.0f;
                    out.m_CycleOffset = node.m_CycleOffset;
                    out.m_Mirror = node.m_Mirror;
                    ++listed;
                }
                const UInt32 entry = clipOffset + leaf;
                const ClipMuscleConstant* clip = entry < animationSet.m_ClipCount && animationSet.m_ClipConstant != nullptr
                                                     ? animationSet.m_ClipConstant[entry].m_Clip
                                                     : nullptr;
                const float length = clip != nullptr ? clip->m_StopTime - clip->m_StartTime : 0.0f;
                // The duration is a weighted sum of clip lengths: 2 seconds at 0.25 and 1 second
                // at 0.75 give 1.25. The absolute value keeps a negative node duration from
                // shortening it.
                output.m_Duration += std::fabs(length * node.m_Duration) * w;
                total += w;
            }
            // This has to stay outside the weight test, or a leaf with weight 0 would shift the
            // clip of each leaf after it.
            ++leaf;
            continue;
        }
        const UInt32 children = node.m_ChildCount;
        if (children == 0)
            continue;
        float* childWeights = workspace.m_ChildWeights;
        if (node.m_BlendType == kBlendDirect)
        {
            const BlendDirectDataConstant& direct = *node.m_BlendDirectData;
            float sum = 0.0f;
            for (UInt32 c = 0; c < children; ++c)
            {
                const float v = c < direct.m_ChildCount ? ReadParameter(input, direct.m_ChildBlendEventIDArray[c]) : 0.0f;
                childWeights[c] = std::max(v, 0.0f);
                sum += v;
            }
            // The weights are scaled down only when they exceed 1 together. Values 1 and 1 become
            // 0.5 each, while 0.3 and 0.2 stay as they are.
            if (direct.m_NormalizedBlendValues && sum > 1.0f)
                for (UInt32 c = 0; c < children; ++c)
                    childWeights[c] /= sum;
        }
        else
        {
            // A parameter missing from the layout reads 0.
            const float x = ReadParameter(input, node.m_BlendEventID);
            // A 1D node has no second parameter, so its y is fixed at 0.
            const float y = node.m_BlendType == kBlend1d ? 0.0f : ReadParameter(input, node.m_BlendEventYID);
            GetWeights(node, workspace, childWeights, x, y);
        }
        for (UInt32 c = 0; c < children; ++c)
        {
            const UInt32 child = node.m_ChildIndices[c];
            // A child must come after its parent, since the loop has already passed the lower
            // indices and would not visit them again. The upper bound keeps the write inside the
            // node weights in use.
            if (child > i && child < nodeCount)
                nodeWeights[child] = childWeights[c] * w;
        }
    }
    // With no weighted leaf there is no length to average, and 1 is reported instead of 0. A total
    // below 1 is divided out, so a single 2 second clip at weight 0.5 still reports 2 seconds.
    if (total == 0.0f)
        output.m_Duration = 1.0f;
    else if (total < 1.0f)
        output.m_Duration /= total;
}

// Queries ---------------------------------------------------------------------------------------

UInt32 GetLeafCount(const BlendTreeConstant& tree)
{
    UInt32 count = 0;
    for (UInt32 i = 0; i < tree.m_NodeCount; ++i)
        count += tree.m_NodeArray[i]->m_ClipID != kBlendTreeNone ? 1u : 0u;
    return count;
}

// The array needs room for GetLeafCount entries. Identifiers come in node order, the same order in
// which EvaluateBlendTree counts leaves, and repeated clips are kept.
void FillLeafIDArray(const BlendTreeConstant& tree, UInt32* ids)
{
    for (UInt32 i = 0, at = 0; i < tree.m_NodeCount; ++i)
        if (tree.m_NodeArray[i]->m_ClipID != kBlendTreeNone)
            ids[at++] = tree.m_NodeArray[i]->m_ClipID;
}

// Gives an upper bound on the leaves that can carry weight at once below a node. A leaf counts as
// 1.
UInt32 GetMaxBlendCount(const BlendTreeConstant& tree, UInt32 index)
{
    const BlendTreeNodeConstant& node = *tree.m_NodeArray[index];
    if (node.m_ClipID != kBlendTreeNone)
        return 1;
    auto count = [&](UInt32 c)
    {
        const UInt32 child = node.m_ChildIndices[c];
        // Requiring a higher index than the parent's guarantees that the recursion ends, even if
        // the child indices would form a loop.
        return child > index && child < tree.m_NodeCount ? GetMaxBlendCount(tree, child) : 0u;
    };
    UInt32 result = 0;
    if (node.m_BlendType == kBlend1d)
    {
        // A 1D node blends at most two adjacent children, so the largest adjacent pair decides.
        // Child counts of 1, 1 and 3 give 4. For the other types all children may be active, so
        // their counts are added.
        for (UInt32 c = 0; c < node.m_ChildCount; ++c)
            result = std::max(result, count(c) + (c + 1 < node.m_ChildCount ? count(c + 1) : 0u));
    }
    else
        for (UInt32 c = 0; c < node.m_ChildCount; ++c)
            result += count(c);
    return result;
}

UInt32 GetMaxBlendCount(const BlendTreeConstant& tree)
{
    return tree.m_NodeCount == 0 ? 0 : GetMaxBlendCount(tree, 0);
}

namespace
{
// Keeps identifiers unique in the order they are first met. The linear search also sees entries
// the caller had in the array before.
void AppendOnce(dynamic_array<int>& ids, UInt32 id)
{
    if (id == kBlendTreeNone)
        return;
    for (size_t i = 0; i < ids.size(); ++i)
        if (UInt32(ids[i]) == id)
            return;
    ids.push_back(int(id));
}

void CollectBlendValues(const BlendTreeConstant& tree, UInt32 index, dynamic_array<int>& ids)
{
    const BlendTreeNodeConstant& node = *tree.m_NodeArray[index];
    if (node.m_BlendType == kBlendDirect && node.m_ClipID == kBlendTreeNone)
    {
        const BlendDirectDataConstant& direct = *node.m_BlendDirectData;
        for (UInt32 c = 0; c < direct.m_ChildCount; ++c)
            AppendOnce(ids, direct.m_ChildBlendEventIDArray[c]);
        return;
    }
    AppendOnce(ids, node.m_BlendEventID);
    // A 1D node is driven by one parameter, so its second identifier is not collected.
    if (node.m_BlendType != kBlend1d)
        AppendOnce(ids, node.m_BlendEventYID);
    for (UInt32 c = 0; c < node.m_ChildCount; ++c)
    {
        const UInt32 child = node.m_ChildIndices[c];
        // The same index rule as in evaluation keeps the recursion finite.
        if (child > index && child < tree.m_NodeCount)
            CollectBlendValues(tree, child, ids);
    }
}
} // namespace

// Appends to ids without clearing it first. A null or empty tree leaves the array unchanged.
void GetAllBlendValue(const BlendTreeConstant* tree, dynamic_array<int>& ids)
{
    if (tree != nullptr && tree->m_NodeCount != 0)
        CollectBlendValues(*tree, 0, ids);
}
} // namespace animation
} // namespace gaitrix

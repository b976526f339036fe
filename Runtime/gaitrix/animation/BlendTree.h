// Blend trees: one or two float parameters turned into weights over clips.
// Nodes form a tree in a flat array (node 0 the root, children after their
// parent); inner nodes share their weight among their children by one of
// five rules, leaves name a clip. Evaluation lists the weighted leaves with
// their time scale, cycle offset and mirror flag, and the blended duration.
#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/gaitrix/animation/AnimationSet.h"

namespace gaitrix
{
namespace animation
{
enum BlendTreeRule
{
    kBlend1d = 0,
    kBlendSimpleDirectional = 1,
    kBlendFreeformDirectional = 2,
    kBlendFreeformCartesian = 3,
    kBlendDirect = 4
};

const UInt32 kBlendTreeNone = 0xFFFFFFFFu;

struct Blend1dDataConstant
{
    UInt32 m_ChildCount;
    OffsetPtr<float> m_ChildThresholdArray; // ascending

    Blend1dDataConstant() : m_ChildCount(0) {}

    static const char* GetTypeString() { return "Blend1dDataConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_ChildCount, "m_ChildCount");
        TransferBlobArray(transfer, m_ChildThresholdArray, m_ChildCount, "m_ChildThresholdArray");
    }
};

struct MotionNeighborList
{
    UInt32 m_Count;
    OffsetPtr<UInt32> m_NeighborArray; // ascending child indices

    MotionNeighborList() : m_Count(0) {}

    static const char* GetTypeString() { return "MotionNeighborList"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_Count, "m_Count");
        TransferBlobArray(transfer, m_NeighborArray, m_Count, "m_NeighborArray");
    }
};

// The pair arrays hold n x n entries, pair (i, j) at i + j * n.
struct Blend2dDataConstant
{
    UInt32 m_ChildCount;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    UInt32 m_ChildMagnitudeCount;
    OffsetPtr<float> m_ChildMagnitudeArray;
    UInt32 m_ChildPairCount;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    UInt32 m_ChildNeighborListCount;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

    Blend2dDataConstant() : m_ChildCount(0), m_ChildMagnitudeCount(0), m_ChildPairCount(0), m_ChildNeighborListCount(0) {}

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_ChildCount, "m_ChildCount");
        // The elements of the position and pair vectors carry the flow-style
        // flag in type trees.
        TransferBlobArray(transfer, m_ChildPositionArray, m_ChildCount, "m_ChildPositionArray", kBlobOwnCount,
                          kTransferUsingFlowMappingStyle);
        TransferBlobCount(transfer, m_ChildMagnitudeCount, "m_ChildMagnitudeCount");
        TransferBlobArray(transfer, m_ChildMagnitudeArray, m_ChildMagnitudeCount, "m_ChildMagnitudeArray");
        TransferBlobCount(transfer, m_ChildPairCount, "m_ChildPairCount");
        TransferBlobArray(transfer, m_ChildPairVectorArray, m_ChildPairCount, "m_ChildPairVectorArray", kBlobOwnCount,
                          kTransferUsingFlowMappingStyle);
        TransferBlobArray(transfer, m_ChildPairAvgMagInvArray, m_ChildPairCount, "m_ChildPairAvgMagInvArray", kBlobCountOfEarlierArray);
        TransferBlobCount(transfer, m_ChildNeighborListCount, "m_ChildNeighborListCount");
        TransferBlobArray(transfer, m_ChildNeighborListArray, m_ChildNeighborListCount, "m_ChildNeighborListArray");
    }
};

struct BlendDirectDataConstant
{
    UInt32 m_ChildCount;
    OffsetPtr<UInt32> m_ChildBlendEventIDArray; // kBlendTreeNone for none
    bool m_NormalizedBlendValues;

    BlendDirectDataConstant() : m_ChildCount(0), m_NormalizedBlendValues(false) {}

    static const char* GetTypeString() { return "BlendDirectDataConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_ChildCount, "m_ChildCount");
        TransferBlobArray(transfer, m_ChildBlendEventIDArray, m_ChildCount, "m_ChildBlendEventIDArray");
        transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
        transfer.Align();
    }
};

struct BlendTreeNodeConstant
{
    UInt32 m_BlendType;
    UInt32 m_BlendEventID;
    UInt32 m_BlendEventYID;
    UInt32 m_ChildCount;
    OffsetPtr<UInt32> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    UInt32 m_ClipID; // a leaf when not kBlendTreeNone
    float m_Duration;
    float m_CycleOffset;
    bool m_Mirror;

    BlendTreeNodeConstant()
        : m_BlendType(kBlend1d), m_BlendEventID(kBlendTreeNone), m_BlendEventYID(kBlendTreeNone), m_ChildCount(0), m_ClipID(kBlendTreeNone),
          m_Duration(0), m_CycleOffset(0), m_Mirror(false)
    {
    }

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        TransferBlobCount(transfer, m_ChildCount, "m_ChildCount");
        TransferBlobArray(transfer, m_ChildIndices, m_ChildCount, "m_ChildIndices");
        transfer.Transfer(m_Blend1dData, "m_Blend1dData");
        transfer.Transfer(m_Blend2dData, "m_Blend2dData");
        transfer.Transfer(m_BlendDirectData, "m_BlendDirectData");
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_Duration, "m_Duration");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
        // Nodes of the first version kept their thresholds themselves.
        if (transfer.IsVersionSmallerOrEqual(1))
            TransferThresholdsOfFirstVersion(transfer);
    }

private:
    // The node's own "m_ChildThresholdArray" into a one-dimensional record,
    // made for it when the data had none.
    template <class TransferFunction> void TransferThresholdsOfFirstVersion(TransferFunction& transfer)
    {
        if (m_Blend1dData.IsNull())
        {
            memory::Allocator* allocator = static_cast<memory::Allocator*>(transfer.GetUserData());
            Blend1dDataConstant* data = allocator != nullptr ? memory::Construct<Blend1dDataConstant>(*allocator) : nullptr;
            if (data == nullptr)
                return;
            m_Blend1dData = data;
        }
        TransferBlobArray(transfer, m_Blend1dData->m_ChildThresholdArray, m_Blend1dData->m_ChildCount, "m_ChildThresholdArray");
    }
};

struct BlendTreeConstant
{
    UInt32 m_NodeCount;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    BlendTreeConstant() : m_NodeCount(0) {}

    static const char* GetTypeString() { return "BlendTreeConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_NodeCount, "m_NodeCount");
        TransferBlobArray(transfer, m_NodeArray, m_NodeCount, "m_NodeArray");
    }
};

struct BlendTreeInput
{
    const ValueArrayConstant* m_ParameterLayout;
    const ValueArray* m_ParameterValues;

    BlendTreeInput() : m_ParameterLayout(nullptr), m_ParameterValues(nullptr) {}
};

struct BlendTreeLeafOutput
{
    float m_Weight;
    UInt32 m_ClipID; // kBlendTreeNone ends the list
    float m_TimeScale;
    bool m_Mirror;
    float m_CycleOffset;

    BlendTreeLeafOutput() : m_Weight(0), m_ClipID(0), m_TimeScale(1), m_Mirror(false), m_CycleOffset(0) {}
};

struct BlendTreeOutput
{
    BlendTreeLeafOutput* m_Leaves;
    UInt32 m_LeafCapacity;
    float m_Duration;

    BlendTreeOutput() : m_Leaves(nullptr), m_LeafCapacity(0), m_Duration(0) {}
};

// Scratch of one evaluation, sized for the largest node count.
struct BlendTreeWorkspace
{
    UInt32 m_NodeCapacity;
    float* m_NodeWeights;
    float* m_ChildWeights;
    SInt32* m_ChildNeighbours;
    Vector2f* m_ChildVectors;

    BlendTreeWorkspace()
        : m_NodeCapacity(0), m_NodeWeights(nullptr), m_ChildWeights(nullptr), m_ChildNeighbours(nullptr), m_ChildVectors(nullptr)
    {
    }
};

// Construction --------------------------------------------------------------------------------

// A one-dimensional node with its thresholds.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(UInt32 blendEventID, UInt32 childCount, const UInt32* childIndices,
                                                   const float* thresholds, memory::Allocator& allocator);
// A two-dimensional node; the freeform rules get their pair terms and
// neighbour lists.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(UInt32 blendEventID, UInt32 blendEventYID, int blendType, UInt32 childCount,
                                                   const UInt32* childIndices, const Vector2f* positions, memory::Allocator& allocator);
// A direct node.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(UInt32 childCount, const UInt32* childIndices, const UInt32* childBlendEventIDs,
                                                   bool normalizedBlendValues, memory::Allocator& allocator);
// A leaf.
BlendTreeNodeConstant* CreateBlendTreeNodeConstant(UInt32 clipID, float duration, bool mirror, float cycleOffset,
                                                   memory::Allocator& allocator);
void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, memory::Allocator& allocator);
// A tree over the nodes (which it then owns), or of one leaf of duration 1.
BlendTreeConstant* CreateBlendTreeConstant(BlendTreeNodeConstant** nodes, UInt32 count, memory::Allocator& allocator);
BlendTreeConstant* CreateBlendTreeConstant(UInt32 clipID, memory::Allocator& allocator);
void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& allocator);
// Pair terms and neighbour lists of a freeform node (rules 2 and 3). False
// when the allocator has no memory.
bool PrecomputeFreeform(int blendType, Blend2dDataConstant& data, memory::Allocator& allocator);

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(UInt32 leafCapacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(UInt32 nodeCapacity, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

// Evaluation ------------------------------------------------------------------------------------

// Leaves past the output's capacity are not listed; clip lengths come from
// the set's entries from clipOffset on, one per leaf in node order.
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                       const AnimationSet& animationSet, UInt32 clipOffset);
// One node's child weights by its rule (every child 0 for an unknown rule).
void GetWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y);
void GetWeights1d(const Blend1dDataConstant& data, float* weights, float x);
float WeightForIndex(const float* thresholds, UInt32 count, UInt32 index, float x);
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, SInt32* neighbours, Vector2f* vectors, float x, float y,
                                 bool precompute = false);
void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, SInt32* neighbours, Vector2f* vectors, float x, float y,
                                   bool precompute = false);
float GetWeightFreeformDirectional(const Blend2dDataConstant& data, const Vector2f* vectors, int i, int j, const Vector2f& point);
void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, SInt32* neighbours, Vector2f* vectors, float x, float y,
                                 bool precompute = false);
void GetWeightsDirect(const BlendDirectDataConstant& data, float* weights);

// Queries ---------------------------------------------------------------------------------------

UInt32 GetLeafCount(const BlendTreeConstant& tree);
void FillLeafIDArray(const BlendTreeConstant& tree, UInt32* ids);
// The most leaves that can be weighted at once.
UInt32 GetMaxBlendCount(const BlendTreeConstant& tree);
UInt32 GetMaxBlendCount(const BlendTreeConstant& tree, UInt32 node);
// Appends every parameter identifier the tree reads, each once.
void GetAllBlendValue(const BlendTreeConstant* tree, dynamic_array<int>& ids);
} // namespace animation
} // namespace gaitrix

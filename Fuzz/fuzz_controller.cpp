// Fuzzes the controller constant's readers and its load check: a stored
// controller read by the reader the first byte picks (streamed in either byte
// order, or by name against the record's type tree in either order) into the
// owner's chained allocator, then the check; a constant that passes it is
// walked along every index the state machines and blend trees follow, so that
// a walk leaving the blob shows as a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzControllerRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/gaitrix/animation/BlendTree.h"

namespace
{
using namespace gaitrix::animation;
using namespace gaitrix::statemachine;

const TypeTree& OwnerTree()
{
    static TypeTree* s_Tree = nullptr;
    if (s_Tree == nullptr)
    {
        s_Tree = new TypeTree();
        FuzzControllerOwner owner;
        ProxyTransfer proxy(*s_Tree, kNoTransferInstructionFlags, &owner, sizeof(owner));
        proxy.Transfer(owner, "Base");
    }
    return *s_Tree;
}

struct Walk
{
    UInt64 sum = 0;

    void Conditions(const OffsetPtr<OffsetPtr<ConditionConstant>>& array, UInt32 count)
    {
        for (UInt32 c = 0; c < count; ++c)
            sum += array[c]->m_ConditionMode + array[c]->m_EventID;
    }

    void Destination(const StateMachineConstant& machine, UInt32 destination)
    {
        if (destination == kNoStateIndex)
            return;
        if (destination < kSelectorStateBase)
            sum += machine.m_StateConstantArray[destination]->m_NameID;
        else
            sum += machine.m_SelectorStateConstantArray[destination - kSelectorStateBase]->m_FullPathID;
    }

    void Transitions(const StateMachineConstant& machine, const OffsetPtr<OffsetPtr<TransitionConstant>>& array, UInt32 count)
    {
        for (UInt32 t = 0; t < count; ++t)
        {
            const TransitionConstant& transition = *array[t];
            Conditions(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount);
            Destination(machine, transition.m_DestinationState);
        }
    }

    void Node(const BlendTreeConstant& tree, const BlendTreeNodeConstant& node)
    {
        const UInt32 n = node.m_ChildCount;
        for (UInt32 c = 0; c < n; ++c)
            sum += tree.m_NodeArray[node.m_ChildIndices[c]]->m_ClipID;
        if (n == 0)
            return;
        if (node.m_BlendType == kBlend1d)
        {
            for (UInt32 c = 0; c < n; ++c)
                sum += static_cast<UInt64>(node.m_Blend1dData->m_ChildThresholdArray[c] != 0);
            return;
        }
        if (node.m_BlendType == kBlendDirect)
        {
            for (UInt32 c = 0; c < n; ++c)
                sum += node.m_BlendDirectData->m_ChildBlendEventIDArray[c];
            return;
        }
        const Blend2dDataConstant& data = *node.m_Blend2dData;
        for (UInt32 c = 0; c < n; ++c)
            sum += static_cast<UInt64>(data.m_ChildPositionArray[c].x != 0);
        if (node.m_BlendType == kBlendSimpleDirectional)
            return;
        if (node.m_BlendType == kBlendFreeformDirectional)
        {
            for (UInt32 c = 0; c < n; ++c)
                sum += static_cast<UInt64>(data.m_ChildMagnitudeArray[c] != 0);
        }
        for (UInt64 p = 0; p < static_cast<UInt64>(n) * n; ++p)
            sum += static_cast<UInt64>(data.m_ChildPairVectorArray[p].y != 0) + static_cast<UInt64>(data.m_ChildPairAvgMagInvArray[p] != 0);
        for (UInt32 c = 0; c < n; ++c)
        {
            const MotionNeighborList& list = data.m_ChildNeighborListArray[c];
            for (UInt32 k = 0; k < list.m_Count; ++k)
                sum += static_cast<UInt64>(data.m_ChildPositionArray[list.m_NeighborArray[k]].y != 0);
        }
    }

    void State(const StateMachineConstant& machine, const StateConstant& state)
    {
        Transitions(machine, state.m_TransitionConstantArray, state.m_TransitionConstantCount);
        for (UInt32 m = 0; m < machine.m_MotionSetCount; ++m)
        {
            const LeafInfoConstant& leaves = state.m_LeafInfoArray[m];
            for (UInt32 i = 0; i < leaves.m_Count; ++i)
                sum += leaves.m_IDArray[i];
            const SInt32 index = state.m_BlendTreeConstantIndexArray[m];
            if (index < 0)
                continue;
            const BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[index];
            for (UInt32 i = 0; i < tree.m_NodeCount; ++i)
                Node(tree, *tree.m_NodeArray[i]);
        }
    }

    void Machine(const StateMachineConstant& machine, UInt32 motionSet)
    {
        if (machine.m_StateConstantCount > 0)
            sum += machine.m_StateConstantArray[machine.m_DefaultState]->m_PathID;
        Transitions(machine, machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount);
        for (UInt32 s = 0; s < machine.m_SelectorStateConstantCount; ++s)
        {
            const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[s];
            for (UInt32 t = 0; t < selector.m_TransitionConstantCount; ++t)
            {
                const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
                Conditions(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount);
                Destination(machine, transition.m_Destination);
            }
        }
        for (UInt32 s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            sum += static_cast<UInt64>(state.m_BlendTreeConstantIndexArray[motionSet]);
            State(machine, state);
        }
    }

    void Controller(const ControllerConstant& controller)
    {
        for (UInt32 l = 0; l < controller.m_LayerCount; ++l)
        {
            const LayerConstant& layer = *controller.m_LayerArray[l];
            if (layer.m_StateMachineIndex != kLayerNoStateMachine)
                Machine(*controller.m_StateMachineArray[layer.m_StateMachineIndex], layer.m_StateMachineMotionSetIndex);
            if (!layer.m_SkeletonMask.IsNull())
                for (UInt32 i = 0; i < layer.m_SkeletonMask->m_Count; ++i)
                    sum += layer.m_SkeletonMask->m_Data[i].m_PathHash;
        }
        const gaitrix::ValueArray& defaults = *controller.m_DefaultValues;
        for (UInt32 v = 0; v < controller.m_Values->m_Count; ++v)
        {
            const gaitrix::ValueConstant& value = controller.m_Values->m_ValueArray[v];
            switch (value.m_Type)
            {
            case gaitrix::kValueTypeFloat:
                sum += static_cast<UInt64>(defaults.m_FloatValues[value.m_Index] != 0);
                break;
            case gaitrix::kValueTypeInt:
                sum += static_cast<UInt64>(defaults.m_IntValues[value.m_Index]);
                break;
            case gaitrix::kValueTypeBool:
            case gaitrix::kValueTypeTrigger:
                sum += static_cast<UInt64>(defaults.m_BoolValues[value.m_Index]);
                break;
            default:
                break;
            }
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (InitializeFuzzEngine(kFuzzRuntimeOnly))
    {
        ControllerConstant::InitializeClass();
        StateConstant::InitializeClass();
        OwnerTree();
    }
    if (size < 1)
        return 0;
    FuzzControllerOwner owner;
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(data[0] % 4), OwnerTree(), data + 1, size - 1,
                     [&](auto& read) { read.Transfer(owner, "Base"); });
    if (owner.m_Accepted && owner.m_Controller != nullptr)
    {
        Walk walk;
        walk.Controller(*owner.m_Controller);
        volatile UInt64 sink = walk.sum;
        (void)sink;
    }
    return 0;
}

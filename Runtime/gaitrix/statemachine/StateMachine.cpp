/*
 * Builds the constant records of a state machine and steps the machine by one time step. The
 * create functions link records by pointer; the destroy functions free a record's own arrays but
 * not the records linked from it. EvaluateStateMachine evaluates the current state, then takes a
 * goto request or looks for a transition, advances the running transition and evaluates the next
 * state with the same StateWorkspace. What must last between steps lives in StateMachineMemory,
 * results go to StateMachineOutput, and scratch data and consumed triggers go to
 * StateMachineWorkspace. GotoStateInfo carries outside requests and also hands the start time of a
 * new transition to EvaluateState.
 */
#include "Runtime/gaitrix/statemachine/StateMachine.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

namespace gaitrix
{
namespace statemachine
{
namespace
{
// A count of 0 gives null just as a failed allocation does, so callers must test the count
// together with the pointer to tell an empty array from a lack of memory.
template <class T> T* AllocateArray(UInt32 count, memory::Allocator& allocator)
{
    return count != 0 ? memory::ConstructArray<T>(count, allocator) : nullptr;
}

// A counted array of offset pointers to the given records; false when the
// allocator has no memory.
template <class T>
bool FillPointerArray(OffsetPtr<OffsetPtr<T>>& array, UInt32& count, T* const* records, UInt32 recordCount, memory::Allocator& allocator)
{
    // The count stays 0 until the array is filled, so a record whose fill fails still describes an
    // empty list and can be destroyed as it is.
    count = 0;
    if (recordCount == 0)
        return true;
    OffsetPtr<T>* pointers = memory::ConstructArray<OffsetPtr<T>>(recordCount, allocator);
    if (pointers == nullptr)
        return false;
    // Links the given records instead of copying them; they must outlive the array, and the caller
    // still has to destroy them one by one.
    for (UInt32 i = 0; i < recordCount; ++i)
        pointers[i] = records[i];
    array = pointers;
    count = recordCount;
    return true;
}

// Marks a trigger as used without changing the parameter itself, so other conditions tested in the
// same step still read its old value. Only the If mode consumes; an IfNot condition on a trigger
// leaves it alone.
void ConsumeTrigger(const ConditionConstant& condition, const ValueArrayConstant* values, StateMachineWorkspace* workspace)
{
    if (condition.m_ConditionMode != kConditionModeIf || values == nullptr || workspace == nullptr ||
        workspace->m_ConsumedTriggers == nullptr)
        return;
    const SInt32 entry = FindValueIndex(values, condition.m_EventID);
    if (entry < 0)
        return;
    // The same m_Index that EvaluateCondition uses for m_BoolValues, so m_ConsumedTriggers must
    // cover the whole index range of the bool values.
    const ValueConstant& value = values->m_ValueArray[entry];
    if (value.m_Type == kValueTypeTrigger)
        workspace->m_ConsumedTriggers[value.m_Index] = 1;
}

// Without weights, the machine's own motion set alone counts.
float MotionSetWeight(const StateMachineInput& input, UInt32 motionSet)
{
    if (input.m_MotionSetWeights == nullptr)
        return motionSet == 0 ? 1.0f : 0.0f;
    return input.m_MotionSetWeights[motionSet];
}

// Guards time products that have no finite value. A state at speed 0 has an infinite duration, and
// infinity times a start time of 0 is NaN, which becomes 0 here.
float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// Resets the counts only; the arrays and their capacity stay, so a step needs no allocation.
void ClearLeaves(StateNodeOutput& node, UInt32 motionSetCount)
{
    if (node.m_MotionSetLeaves == nullptr)
        return;
    for (UInt32 m = 0; m < motionSetCount; ++m)
        node.m_MotionSetLeaves[m].m_Count = 0;
}

// A node without lists counts as playing nothing.
UInt32 LeafCount(const StateNodeOutput& node, UInt32 motionSet)
{
    return node.m_MotionSetLeaves != nullptr ? node.m_MotionSetLeaves[motionSet].m_Count : 0;
}

// Which part of a list is evaluated while an ordered transition runs.
enum ListPart
{
    // The whole list is open to interruption.
    kListAll,
    // Just the transitions with a lower index than the running one, which therefore rank above it.
    kListBeforeRunning,
    kListNone
};

// Chooses how much of the list at a position may interrupt an ordered transition. Positions follow
// GetTransitionSource, so 0 is the any-state list. The index of the running transition has a
// meaning only in the list it came from, which is why the result depends on where that transition
// started.
ListPart OrderedListPart(SInt32 source, UInt32 position, bool runningFromAnyState, bool sourceIsCurrent)
{
    // The any-state list ranks first, so only its earlier entries outrank a running any-state
    // transition; the lists of the states are closed.
    if (runningFromAnyState)
        return position == 0 ? kListBeforeRunning : kListNone;
    if (position == 0)
        return kListAll;
    switch (source)
    {
    case kSourceInterruption:
        // False for sourceIsCurrent means that the running transition came from another state's
        // list, as after an interruption through the next state; its index then sets no limit
        // here.
        return sourceIsCurrent ? kListBeforeRunning : kListAll;
    case kSourceThenDestinationInterruption:
        // Position 1 is the current state's list, where the running transition sits. The next
        // state's list at position 2 ranks below it and is closed.
        if (sourceIsCurrent)
            return position == 1 ? kListBeforeRunning : kListNone;
        return kListAll;
    case kDestinationThenSourceInterruption:
        // Here the current state's list comes last. The next state's list at position 1 ranks
        // above it and falls through to the whole list.
        if (position == 2)
            return sourceIsCurrent ? kListBeforeRunning : kListNone;
        return kListAll;
    default:
        return kListAll;
    }
}
} // namespace

void StateConstant::InitializeClass()
{
    // Ties the name m_ID to the field m_PathID of StateConstant, the identifier that GetStateIndex
    // also compares.
    RegisterAllowNameConversion("StateConstant", "m_ID", "m_PathID");
}

// Construction ------------------------------------------------------------------------------

ConditionConstant* CreateConditionConstant(UInt32 mode, UInt32 eventID, float threshold, memory::Allocator& allocator)
{
    ConditionConstant* condition = memory::Construct<ConditionConstant>(allocator);
    if (condition == nullptr)
        return nullptr;
    condition->m_ConditionMode = mode;
    // The range test needs If to be the lowest and Less the highest of a consecutive run of modes.
    // A new mode placed between them would be taken as one that reads a parameter.
    const bool readsParameter =
        (mode >= kConditionModeIf && mode <= kConditionModeLess) || mode == kConditionModeEquals || mode == kConditionModeNotEqual;
    // Values that a mode does not use keep their defaults: an If condition created with threshold
    // 5 does not store the 5.
    const bool comparesThreshold =
        mode == kConditionModeGreater || mode == kConditionModeLess || mode == kConditionModeEquals || mode == kConditionModeNotEqual;
    if (readsParameter)
        condition->m_EventID = eventID;
    if (comparesThreshold)
        condition->m_EventThreshold = threshold;
    return condition;
}

void DestroyConditionConstant(ConditionConstant* condition, memory::Allocator& allocator)
{
    memory::Destroy(condition, allocator);
}

// Links the conditions in the given order and keeps the caller's ownership of them. With no memory
// it returns null and leaves nothing allocated.
TransitionConstant* CreateTransitionConstant(ConditionConstant* const* conditions, UInt32 conditionCount, UInt32 destination,
                                             float duration, float offset, float exitTime, bool hasExitTime, SInt32 interruptionSource,
                                             bool orderedInterruption, bool canTransitionToSelf, UInt32 fullPathID, UInt32 id,
                                             UInt32 userID, memory::Allocator& allocator)
{
    TransitionConstant* transition = memory::Construct<TransitionConstant>(allocator);
    if (transition == nullptr)
        return nullptr;
    if (!FillPointerArray(transition->m_ConditionConstantArray, transition->m_ConditionConstantCount, conditions, conditionCount,
                          allocator))
    {
        // Destroying the record alone is enough, because FillPointerArray fails only before it has
        // attached an array.
        memory::Destroy(transition, allocator);
        return nullptr;
    }
    // Either a state index or kSelectorStateBase plus a selector index; EvaluateSelectors turns it
    // into a state when the transition is taken.
    transition->m_DestinationState = destination;
    transition->m_TransitionDuration = duration;
    transition->m_TransitionOffset = offset;
    transition->m_ExitTime = exitTime;
    transition->m_HasExitTime = hasExitTime;
    transition->m_InterruptionSource = interruptionSource;
    transition->m_OrderedInterruption = orderedInterruption;
    transition->m_CanTransitionToSelf = canTransitionToSelf;
    transition->m_FullPathID = fullPathID;
    transition->m_ID = id;
    transition->m_UserID = userID;
    return transition;
}

void DestroyTransitionConstant(TransitionConstant* transition, memory::Allocator& allocator)
{
    if (transition == nullptr)
        return;
    // Frees the array of pointers, not the conditions, which need DestroyConditionConstant. It
    // must come before the record that holds the pointer goes.
    allocator.Deallocate(transition->m_ConditionConstantArray.Get());
    memory::Destroy(transition, allocator);
}

// A selector transition takes no time and has no exit time; it only redirects a walk in
// EvaluateSelectors. Its destination may again be a selector.
SelectorTransitionConstant* CreateSelectorTransitionConstant(ConditionConstant* const* conditions, UInt32 conditionCount,
                                                             UInt32 destination, memory::Allocator& allocator)
{
    SelectorTransitionConstant* transition = memory::Construct<SelectorTransitionConstant>(allocator);
    if (transition == nullptr)
        return nullptr;
    if (!FillPointerArray(transition->m_ConditionConstantArray, transition->m_ConditionConstantCount, conditions, conditionCount,
                          allocator))
    {
        memory::Destroy(transition, allocator);
        return nullptr;
    }
    transition->m_Destination = destination;
    return transition;
}

void DestroySelectorTransitionConstant(SelectorTransitionConstant* transition, memory::Allocator& allocator)
{
    if (transition == nullptr)
        return;
    allocator.Deallocate(transition->m_ConditionConstantArray.Get());
    memory::Destroy(transition, allocator);
}

// The order of the transitions matters: EvaluateSelectors takes the first one that applies, so one
// without conditions hides those after it.
SelectorStateConstant* CreateSelectorStateConstant(SelectorTransitionConstant* const* transitions, UInt32 transitionCount,
                                                   UInt32 fullPathID, bool isEntry, memory::Allocator& allocator)
{
    SelectorStateConstant* selector = memory::Construct<SelectorStateConstant>(allocator);
    if (selector == nullptr)
        return nullptr;
    if (!FillPointerArray(selector->m_TransitionConstantArray, selector->m_TransitionConstantCount, transitions, transitionCount,
                          allocator))
    {
        memory::Destroy(selector, allocator);
        return nullptr;
    }
    selector->m_FullPathID = fullPathID;
    selector->m_IsEntry = isEntry;
    return selector;
}

void DestroySelectorStateConstant(SelectorStateConstant* selector, memory::Allocator& allocator)
{
    if (selector == nullptr)
        return;
    // The selector's transitions stay and are destroyed separately.
    allocator.Deallocate(selector->m_TransitionConstantArray.Get());
    memory::Destroy(selector, allocator);
}

// Expects one blendTrees entry per motion set, null where the state has no motion in that set. The
// trees and transitions are linked, while the leaf identifiers are collected into new arrays that
// the state owns. Every failure ends in the same clean-up and returns null.
StateConstant* CreateStateConstant(TransitionConstant* const* transitions, UInt32 transitionCount, float speed, bool ikOnFeet,
                                   bool writeDefaultValues, bool mirror, float cycleOffset, animation::BlendTreeConstant* const* blendTrees,
                                   UInt32 motionSetCount, UInt32 nameID, UInt32 pathID, UInt32 fullPathID, UInt32 tagID, bool loop,
                                   memory::Allocator& allocator)
{
    StateConstant* state = memory::Construct<StateConstant>(allocator);
    if (state == nullptr)
        return nullptr;
    state->m_Speed = speed;
    state->m_IKOnFeet = ikOnFeet;
    state->m_WriteDefaultValues = writeDefaultValues;
    state->m_Mirror = mirror;
    state->m_CycleOffset = cycleOffset;
    state->m_NameID = nameID;
    state->m_PathID = pathID;
    state->m_FullPathID = fullPathID;
    state->m_TagID = tagID;
    state->m_Loop = loop;
    bool ok = FillPointerArray(state->m_TransitionConstantArray, state->m_TransitionConstantCount, transitions, transitionCount, allocator);
    UInt32 treeCount = 0;
    // Trees are stored without gaps and reached through an index per motion set. The entries {A,
    // null, B} give the trees {A, B} and the indices {0, -1, 1}.
    for (UInt32 m = 0; m < motionSetCount; ++m)
        treeCount += blendTrees[m] != nullptr ? 1 : 0;
    SInt32* indices = AllocateArray<SInt32>(motionSetCount, allocator);
    LeafInfoConstant* leafInfos = AllocateArray<LeafInfoConstant>(motionSetCount, allocator);
    OffsetPtr<animation::BlendTreeConstant>* trees = AllocateArray<OffsetPtr<animation::BlendTreeConstant>>(treeCount, allocator);
    // The counts and arrays are attached before they are checked, so that DestroyStateConstant
    // finds and frees whatever part was allocated.
    state->m_MotionSetCount = motionSetCount;
    state->m_BlendTreeConstantIndexArray = indices;
    state->m_LeafInfoArray = leafInfos;
    state->m_BlendTreeConstantArray = trees;
    state->m_BlendTreeCount = treeCount;
    // A null array is a failure only when its count is not 0.
    ok = ok && (motionSetCount == 0 || (indices != nullptr && leafInfos != nullptr)) && (treeCount == 0 || trees != nullptr);
    if (ok)
    {
        UInt32 next = 0;
        for (UInt32 m = 0; m < motionSetCount && ok; ++m)
        {
            if (blendTrees[m] == nullptr)
            {
                indices[m] = -1;
                continue;
            }
            indices[m] = SInt32(next);
            trees[next] = blendTrees[m];
            ++next;
            // The identifiers are kept in the tree's own leaf order, because DoBlendTreeEvaluation
            // later walks them from front to back to find the position of each leaf.
            const UInt32 leafCount = animation::GetLeafCount(*blendTrees[m]);
            UInt32* ids = AllocateArray<UInt32>(leafCount, allocator);
            if (leafCount != 0 && ids == nullptr)
            {
                ok = false;
                break;
            }
            if (leafCount != 0)
                animation::FillLeafIDArray(*blendTrees[m], ids);
            leafInfos[m].m_IDArray = ids;
            leafInfos[m].m_Count = leafCount;
            // With an offset of 0 the clip indices written during evaluation are plain positions
            // within this motion set's identifier array.
            leafInfos[m].m_IndexOffset = 0;
        }
    }
    if (!ok)
    {
        DestroyStateConstant(state, allocator);
        return nullptr;
    }
    return state;
}

void DestroyStateConstant(StateConstant* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    // The count may be above 0 with no array behind it, when the allocation in CreateStateConstant
    // failed. The identifier arrays must go first, since their pointers live in the array freed
    // next.
    if (!state->m_LeafInfoArray.IsNull())
        for (UInt32 m = 0; m < state->m_MotionSetCount; ++m)
            allocator.Deallocate(state->m_LeafInfoArray[m].m_IDArray.Get());
    allocator.Deallocate(state->m_LeafInfoArray.Get());
    allocator.Deallocate(state->m_BlendTreeConstantIndexArray.Get());
    allocator.Deallocate(state->m_BlendTreeConstantArray.Get());
    allocator.Deallocate(state->m_TransitionConstantArray.Get());
    memory::Destroy(state, allocator);
}

// Links states, any-state transitions and selectors in the given order; their positions are the
// indices that destinations and StateMachineMemory refer to. The records stay with the caller.
StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, UInt32 stateCount, UInt32 defaultState,
                                                 TransitionConstant* const* anyStateTransitions, UInt32 anyStateTransitionCount,
                                                 SelectorStateConstant* const* selectors, UInt32 selectorCount, UInt32 motionSetCount,
                                                 memory::Allocator& allocator)
{
    StateMachineConstant* constant = memory::Construct<StateMachineConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    // Must be a plain state index below stateCount when there are states: it becomes the current
    // state without passing through EvaluateSelectors.
    constant->m_DefaultState = defaultState;
    constant->m_MotionSetCount = motionSetCount;
    // Stops at the first list that fails; the later ones are still empty, so the destroy function
    // can handle the half-built record.
    const bool ok = FillPointerArray(constant->m_StateConstantArray, constant->m_StateConstantCount, states, stateCount, allocator) &&
                    FillPointerArray(constant->m_AnyStateTransitionConstantArray, constant->m_AnyStateTransitionConstantCount,
                                     anyStateTransitions, anyStateTransitionCount, allocator) &&
                    FillPointerArray(constant->m_SelectorStateConstantArray, constant->m_SelectorStateConstantCount, selectors,
                                     selectorCount, allocator);
    if (!ok)
    {
        DestroyStateMachineConstant(constant, allocator);
        return nullptr;
    }
    return constant;
}

void DestroyStateMachineConstant(StateMachineConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // Only the three pointer arrays are the machine's own; states, transitions and selectors are
    // destroyed on their own.
    allocator.Deallocate(constant->m_StateConstantArray.Get());
    allocator.Deallocate(constant->m_AnyStateTransitionConstantArray.Get());
    allocator.Deallocate(constant->m_SelectorStateConstantArray.Get());
    memory::Destroy(constant, allocator);
}

StateMachineInput* CreateStateMachineInput(const StateMachineConstant*, memory::Allocator& allocator)
{
    // The input holds nothing sized by the machine, so the constant is not needed.
    return memory::Construct<StateMachineInput>(allocator);
}

void DestroyStateMachineInput(StateMachineInput* input, memory::Allocator& allocator)
{
    memory::Destroy(input, allocator);
}

// Starts the machine in its default state with no transition set up. One memory belongs to one
// running instance, while the constant can serve many.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant* constant, memory::Allocator& allocator)
{
    StateMachineMemory* state = memory::Construct<StateMachineMemory>(allocator);
    if (state == nullptr)
        return nullptr;
    state->m_CurrentStateIndex = constant->m_DefaultState;
    state->m_MotionSetCount = constant->m_MotionSetCount;
    float* weights = AllocateArray<float>(constant->m_MotionSetCount, allocator);
    if (constant->m_MotionSetCount != 0 && weights == nullptr)
    {
        memory::Destroy(state, allocator);
        return nullptr;
    }
    // The weights stay 0 until the first EvaluateStateMachine sets them from the leaves that play.
    for (UInt32 m = 0; m < constant->m_MotionSetCount; ++m)
        weights[m] = 0.0f;
    state->m_MotionSetAutoWeightArray = weights;
    return state;
}

void DestroyStateMachineMemory(StateMachineMemory* state, memory::Allocator& allocator)
{
    if (state == nullptr)
        return;
    allocator.Deallocate(state->m_MotionSetAutoWeightArray.Get());
    memory::Destroy(state, allocator);
}

// Gives each motion set its own blend tree input, output and scratch space. nodeCapacity must
// cover the largest tree that will be evaluated here and leafCapacity the number of leaves wanted
// from one tree.
StateWorkspace* CreateStateWorkspace(UInt32 motionSetCount, UInt32 nodeCapacity, UInt32 leafCapacity, memory::Allocator& allocator)
{
    StateWorkspace* workspace = memory::Construct<StateWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    // Set before the allocations, because DestroyStateWorkspace loops over this count when it
    // undoes a partial creation.
    workspace->m_MotionSetCount = motionSetCount;
    workspace->m_BlendTreeInputArray = AllocateArray<animation::BlendTreeInput*>(motionSetCount, allocator);
    workspace->m_BlendTreeOutputArray = AllocateArray<animation::BlendTreeOutput*>(motionSetCount, allocator);
    workspace->m_BlendTreeWorkspaceArray = AllocateArray<animation::BlendTreeWorkspace*>(motionSetCount, allocator);
    bool ok = motionSetCount == 0 || (workspace->m_BlendTreeInputArray != nullptr && workspace->m_BlendTreeOutputArray != nullptr &&
                                      workspace->m_BlendTreeWorkspaceArray != nullptr);
    for (UInt32 m = 0; m < motionSetCount && ok; ++m)
    {
        workspace->m_BlendTreeInputArray[m] = animation::CreateBlendTreeInput(allocator);
        workspace->m_BlendTreeOutputArray[m] = animation::CreateBlendTreeOutput(leafCapacity, allocator);
        workspace->m_BlendTreeWorkspaceArray[m] = animation::CreateBlendTreeWorkspace(nodeCapacity, allocator);
        // One missing part ends the loop; the parts already made are released below.
        ok = workspace->m_BlendTreeInputArray[m] != nullptr && workspace->m_BlendTreeOutputArray[m] != nullptr &&
             workspace->m_BlendTreeWorkspaceArray[m] != nullptr;
    }
    if (!ok)
    {
        DestroyStateWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (UInt32 m = 0; m < workspace->m_MotionSetCount; ++m)
    {
        // Each array is tested by itself, since the creation may have obtained some of the three
        // and not the others.
        if (workspace->m_BlendTreeInputArray != nullptr)
            animation::DestroyBlendTreeInput(workspace->m_BlendTreeInputArray[m], allocator);
        if (workspace->m_BlendTreeOutputArray != nullptr)
            animation::DestroyBlendTreeOutput(workspace->m_BlendTreeOutputArray[m], allocator);
        if (workspace->m_BlendTreeWorkspaceArray != nullptr)
            animation::DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspaceArray[m], allocator);
    }
    allocator.Deallocate(workspace->m_BlendTreeInputArray);
    allocator.Deallocate(workspace->m_BlendTreeOutputArray);
    allocator.Deallocate(workspace->m_BlendTreeWorkspaceArray);
    memory::Destroy(workspace, allocator);
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant* constant, UInt32 leafCapacity, memory::Allocator& allocator)
{
    // One workspace serves all states, so it is sized for the largest tree: trees of 3, 7 and 5
    // nodes give a capacity of 7. Trees added to the machine later must not exceed that.
    UInt32 nodeCapacity = 0;
    for (UInt32 s = 0; s < constant->m_StateConstantCount; ++s)
    {
        const StateConstant& state = *constant->m_StateConstantArray[s];
        for (UInt32 t = 0; t < state.m_BlendTreeCount; ++t)
            nodeCapacity = std::max(nodeCapacity, state.m_BlendTreeConstantArray[t]->m_NodeCount);
    }
    StateMachineWorkspace* workspace = memory::Construct<StateMachineWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    workspace->m_StateWorkspace = CreateStateWorkspace(constant->m_MotionSetCount, nodeCapacity, leafCapacity, allocator);
    if (workspace->m_StateWorkspace == nullptr)
    {
        memory::Destroy(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The state workspace is owned by this one and has to go while the pointer to it can still be
    // read.
    DestroyStateWorkspace(workspace->m_StateWorkspace, allocator);
    memory::Destroy(workspace, allocator);
}

namespace
{
// Releases the lists of one node and may be called on a node that never received any, which
// happens when CreateStateMachineOutput fails early.
void DestroyNodeLeaves(StateNodeOutput& node, UInt32 motionSetCount, memory::Allocator& allocator)
{
    if (node.m_MotionSetLeaves == nullptr)
        return;
    for (UInt32 m = 0; m < motionSetCount; ++m)
    {
        StateLeafList& list = node.m_MotionSetLeaves[m];
        allocator.Deallocate(list.m_ClipIndices);
        allocator.Deallocate(list.m_Weights);
        allocator.Deallocate(list.m_Speeds);
        allocator.Deallocate(list.m_Mirrors);
        allocator.Deallocate(list.m_CycleOffsets);
    }
    allocator.Deallocate(node.m_MotionSetLeaves);
    // Cleared so that a second call on the same node does nothing.
    node.m_MotionSetLeaves = nullptr;
}

// On failure the node is left partly filled; the caller cleans up through
// DestroyStateMachineOutput.
bool CreateNodeLeaves(StateNodeOutput& node, UInt32 motionSetCount, UInt32 leafCapacity, memory::Allocator& allocator)
{
    node.m_MotionSetLeaves = AllocateArray<StateLeafList>(motionSetCount, allocator);
    if (motionSetCount != 0 && node.m_MotionSetLeaves == nullptr)
        return false;
    for (UInt32 m = 0; m < motionSetCount; ++m)
    {
        StateLeafList& list = node.m_MotionSetLeaves[m];
        // Without capacity the list keeps no arrays, and evaluation then drops its leaves while
        // still computing durations.
        if (leafCapacity == 0)
            continue;
        list.m_ClipIndices = AllocateArray<UInt32>(leafCapacity, allocator);
        list.m_Weights = AllocateArray<float>(leafCapacity, allocator);
        list.m_Speeds = AllocateArray<float>(leafCapacity, allocator);
        list.m_Mirrors = AllocateArray<bool>(leafCapacity, allocator);
        list.m_CycleOffsets = AllocateArray<float>(leafCapacity, allocator);
        if (list.m_ClipIndices == nullptr || list.m_Weights == nullptr || list.m_Speeds == nullptr || list.m_Mirrors == nullptr ||
            list.m_CycleOffsets == nullptr)
            return false;
        // Written after all five arrays exist, so a list that reports a capacity has every array
        // behind it.
        list.m_Capacity = leafCapacity;
    }
    return true;
}
} // namespace

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant* constant, UInt32 leafCapacity, memory::Allocator& allocator)
{
    StateMachineOutput* output = memory::Construct<StateMachineOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    // Both the creation and the clean-up of the leaf lists loop over this count, so it has to be
    // set first.
    output->m_MotionSetCount = constant->m_MotionSetCount;
    // The current and next state have separate lists because both are filled in the same step
    // during a transition.
    if (!CreateNodeLeaves(output->m_CurrentState, output->m_MotionSetCount, leafCapacity, allocator) ||
        !CreateNodeLeaves(output->m_NextState, output->m_MotionSetCount, leafCapacity, allocator))
    {
        DestroyStateMachineOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyNodeLeaves(output->m_CurrentState, output->m_MotionSetCount, allocator);
    DestroyNodeLeaves(output->m_NextState, output->m_MotionSetCount, allocator);
    memory::Destroy(output, allocator);
}

StateOutput* CreateStateOutput(const StateConstant*, memory::Allocator& allocator)
{
    // The caller must point m_StateNodeOutput at a node before evaluation; EvaluateState writes
    // through it without a test.
    return memory::Construct<StateOutput>(allocator);
}

void DestroyStateOutput(StateOutput* output, memory::Allocator& allocator)
{
    memory::Destroy(output, allocator);
}

// Conditions and transitions ------------------------------------------------------------------

bool EvaluateCondition(const ConditionConstant* condition, const ValueArrayConstant* values, const ValueArray* parameters)
{
    // The type of the parameter decides which modes have a meaning; any other pairing is false,
    // for instance Equals on a float or If on an int.
    if (values == nullptr || parameters == nullptr)
        return false;
    const SInt32 entry = FindValueIndex(values, condition->m_EventID);
    // An unknown parameter makes the condition false, even for the negative modes IfNot and
    // NotEqual.
    if (entry < 0)
        return false;
    const ValueConstant& value = values->m_ValueArray[entry];
    const float threshold = condition->m_EventThreshold;
    const UInt32 mode = condition->m_ConditionMode;
    switch (value.m_Type)
    {
    case kValueTypeBool:
    case kValueTypeTrigger:
    {
        // Triggers are stored among the bools and read like them; what differs is that a taken
        // transition marks them as consumed.
        const bool flag = parameters->m_BoolValues[value.m_Index];
        if (mode == kConditionModeIf)
            return flag;
        if (mode == kConditionModeIfNot)
            return !flag;
        return false;
    }
    case kValueTypeFloat:
    {
        // Comparisons with NaN are false by themselves.
        const float x = parameters->m_FloatValues[value.m_Index];
        if (mode == kConditionModeGreater)
            return x > threshold;
        if (mode == kConditionModeLess)
            return x < threshold;
        return false;
    }
    case kValueTypeInt:
    {
        // The threshold is a float, so integers are compared as floats. Values up to 16777216 in
        // magnitude convert exactly.
        const float x = float(parameters->m_IntValues[value.m_Index]);
        switch (mode)
        {
        case kConditionModeGreater:
            return x > threshold;
        case kConditionModeLess:
            return x < threshold;
        case kConditionModeEquals:
            return x == threshold;
        case kConditionModeNotEqual:
            return x != threshold;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

// Decides whether one transition may start in this step. Without an exit time it needs at least
// one condition; with one, the time must have been crossed between the previous and current time,
// and conditions are optional. All conditions must hold. m_NextStateStartTime receives how far the
// state ran past the exit time, in normalised time, so that the next state can begin that much
// later.
void EvaluateTransition(const TransitionConstant* transition, const TransitionInput* input, TransitionOutput* output,
                        const TransitionMemory* memory, StateMachineWorkspace*)
{
    output->m_DoTransition = transition->m_ConditionConstantCount > 0;
    output->m_NextStateStartTime = 0.0f;
    if (transition->m_HasExitTime)
    {
        output->m_DoTransition = false;
        const float p = input->m_PreviousTime;
        const float c = input->m_CurrentTime;
        const float e = transition->m_ExitTime;
        bool reached = false;
        float start = 0.0f;
        if (e <= 1.0f)
        {
            // Exit times up to 1 count within a loop of the state, so they come round again in
            // every cycle; only the fractions of the two times matter.
            const float pf = p - std::trunc(p);
            const float cf = c - std::trunc(c);
            float lo = pf, hi = cf;
            if (cf < pf)
            {
                // The state looped within this step.
                lo = pf - 1.0f;
                hi = cf + 1.0f;
            }
            // The exit time lies in the part of the step up to cf. With p = 0.4, c = 0.6 and e =
            // 0.5 the overshoot is 0.1; in the looping step above, e = 0.05 gives 0.05.
            if (lo < e && e <= cf)
            {
                reached = true;
                start = cf - e;
            }
            else if (e <= pf)
                reached = false;
            else if (e <= hi)
            {
                // The exit time was passed before the loop point, so it is measured against hi: e
                // = 0.95 in the step from 0.9 to 1.1 gives 1.1 - 0.95 = 0.15. An e of exactly 1 is
                // also met here, when the step ends on or after the loop point.
                reached = true;
                start = hi - e;
            }
        }
        else if (p < e && e <= c)
        {
            // Above 1 the exit time is compared with the full running time, so it is crossed once
            // and does not repeat: e = 2.5 between 2.4 and 2.6 starts with 0.1. The lower bound is
            // exclusive, so a step that begins exactly at e does not fire it again.
            reached = true;
            start = c - e;
        }
        if (!reached)
            return;
        output->m_DoTransition = true;
        output->m_NextStateStartTime = start;
    }
    if (!output->m_DoTransition)
        return;
    // Without a transition memory there is no parameter layout, and then every condition fails.
    const ValueArrayConstant* values = memory != nullptr ? memory->m_ValuesConstant : nullptr;
    for (UInt32 i = 0; i < transition->m_ConditionConstantCount; ++i)
    {
        // Stops at the first condition that fails. With an exit time and no conditions the loop
        // does not run and the result stays true.
        output->m_DoTransition = EvaluateCondition(transition->m_ConditionConstantArray[i].Get(), values, input->m_Values);
        if (!output->m_DoTransition)
            break;
    }
}

// Called for transitions that are really taken, never for ones merely tested; otherwise a trigger
// would be lost on a transition that failed on another condition.
void ResetTriggerConditions(const OffsetPtr<ConditionConstant>* conditions, UInt32 count, const ValueArrayConstant* values,
                            StateMachineWorkspace* workspace)
{
    for (UInt32 i = 0; i < count; ++i)
        ConsumeTrigger(*conditions[i], values, workspace);
}

// An empty condition list is true here, unlike in EvaluateTransition, where a transition without
// conditions also needs an exit time.
bool EvaluateSelectorTransition(const SelectorTransitionConstant* transition, const ValueArrayConstant* values,
                                const ValueArray* parameters)
{
    for (UInt32 i = 0; i < transition->m_ConditionConstantCount; ++i)
        if (!EvaluateCondition(transition->m_ConditionConstantArray[i].Get(), values, parameters))
            return false;
    return true;
}

UInt32 EvaluateSelectors(const StateMachineConstant* constant, const ValueArrayConstant* values, const ValueArray* parameters,
                         UInt32 destination, const StateMachineInput* input, StateMachineMemory* memory, StateMachineWorkspace* workspace)
{
    // Selectors whose transitions lead to each other would otherwise loop
    // for ever: a walk longer than the selectors there are resolves to 0.
    const UInt32 steps = constant->m_SelectorStateConstantCount + 1;
    // With 2 selectors steps is 3: rounds 0 to 2 may each pass through a selector, and round 3
    // accepts a state but no further selector.
    for (UInt32 step = 0; step <= steps; ++step)
    {
        // Tested in each round because the behaviour callbacks below can disable the sender. The 0
        // returned then is no real choice, so callers must ask IsDisabled again.
        if (IsDisabled(input) || destination == kNoStateIndex)
            return 0;
        // Numbers below the base are states, and the walk is over. At or above it, the distance
        // from the base is the selector's index.
        if (destination < kSelectorStateBase)
            return destination;
        if (step == steps)
            return 0;
        const UInt32 index = destination - kSelectorStateBase;
        if (index >= constant->m_SelectorStateConstantCount)
            return 0;
        const SelectorStateConstant& selector = *constant->m_SelectorStateConstantArray[index];
        // Added to the type instead of replacing it, so the result still shows the transition that
        // began the walk and the kinds of selector it went through.
        memory->m_TransitionType |= selector.m_IsEntry ? kTransitionTypeEntrySelector : kTransitionTypeExitSelector;
        if (input->m_BehaviourPlayer != nullptr)
        {
            // Fires before the selector's transitions are tested, so the callback also runs when
            // none of them applies.
            input->m_BehaviourPlayer->FireStateMachineBehaviour(selector.m_FullPathID,
                                                                selector.m_IsEntry ? kOnStateMachineEnter : kOnStateMachineExit);
            if (IsDisabled(input))
                return 0;
        }
        bool taken = false;
        for (UInt32 t = 0; t < selector.m_TransitionConstantCount && !taken; ++t)
        {
            const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
            // An unconditional transition is taken at once and has no triggers to consume.
            if (transition.m_ConditionConstantCount == 0)
                taken = true;
            else if (EvaluateSelectorTransition(&transition, values, parameters))
            {
                taken = true;
                ResetTriggerConditions(transition.m_ConditionConstantArray.Get(), transition.m_ConditionConstantCount, values, workspace);
            }
            if (taken)
                destination = transition.m_Destination;
        }
        // A selector with no way out resolves to state 0, not to the machine's default state.
        if (!taken)
            return 0;
    }
    return 0;
}

// Starts the first transition of the list that applies and leaves the rest untested, so list order
// is priority. It records the start in memory, resolves the destination and prepares the time at
// which EvaluateState begins the next state. The caller passes the state that owns the list, or -1
// for the any-state list.
bool EvaluateTransitions(const OffsetPtr<TransitionConstant>* transitions, UInt32 count, TransitionInput& transitionInput,
                         TransitionOutput& transitionOutput, TransitionMemory& transitionMemory, const StateMachineConstant* constant,
                         const StateMachineInput* input, StateMachineOutput* output, StateMachineMemory* memory,
                         StateMachineWorkspace* workspace, int sourceStateIndex)
{
    for (UInt32 i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *transitions[i];
        transitionMemory.m_InTransition = memory->m_InTransition;
        EvaluateTransition(&transition, &transitionInput, &transitionOutput, &transitionMemory, workspace);
        if (!transitionOutput.m_DoTransition)
            continue;
        // Compares the unresolved destination, so a walk through selectors may still end in the
        // current state. During a running transition this test does not apply.
        if (!transition.m_CanTransitionToSelf && !memory->m_InTransition && transition.m_DestinationState == memory->m_CurrentStateIndex)
        {
            transitionOutput.m_DoTransition = false;
            continue;
        }
        // Comes before the selectors are resolved, since they may consume triggers of their own.
        ResetTriggerConditions(transition.m_ConditionConstantArray.Get(), transition.m_ConditionConstantCount,
                               transitionMemory.m_ValuesConstant, workspace);
        // Has to read m_InTransition before the next line sets it; a transition that was already
        // running is what makes this one an interruption.
        memory->m_InInterruptedTransition = memory->m_InTransition;
        memory->m_InTransition = true;
        // Must be set before EvaluateSelectors, which adds its own bits to it.
        memory->m_TransitionType = kTransitionTypeTransition;
        memory->m_NextStateIndex = EvaluateSelectors(constant, transitionMemory.m_ValuesConstant, transitionInput.m_Values,
                                                     transition.m_DestinationState, input, memory, workspace);
        // A callback fired on the way may have disabled the sender. EvaluateStateMachine makes the
        // same test after this call and ends the step.
        if (IsDisabled(input))
            return false;
        memory->m_TransitionIndex = SInt32(i);
        memory->m_TransitionSourceStateIndex = sourceStateIndex;
        memory->m_TransitionDuration = transition.m_TransitionDuration;
        memory->m_TransitionOffset = transition.m_TransitionOffset;
        memory->m_TransitionTime = 0.0f;
        // With an exit time the nominal start is that time, not the slightly later time at which
        // the step noticed it.
        memory->m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : transitionInput.m_CurrentTime;
        memory->m_ActiveGotoState = true;
        if (input->m_GotoStateInfo != nullptr)
        {
            GotoStateInfo& info = *input->m_GotoStateInfo;
            // An identifier of 0 marks the info as an internal hand-off, which EvaluateState picks
            // up; a request from outside has another value.
            info.m_StateID = 0;
            info.m_NormalizedTime = memory->m_TransitionOffset;
            // The overshoot is turned into unnormalised time, because the next state may have
            // another length. An overshoot of 0.1 in a state of duration 2 is 0.2, which in a next
            // state of duration 4 becomes 0.05.
            info.m_DenormalizedTimeOffset = FiniteOrZero(memory->m_CurrentStateDuration * transitionOutput.m_NextStateStartTime);
        }
        if (memory->m_NextStateIndex < constant->m_StateConstantCount)
            output->m_NextState.m_StateID = constant->m_StateConstantArray[memory->m_NextStateIndex]->m_FullPathID;
        // Set here so that EvaluateState, which replaces only an unset message, keeps Enter for
        // the first step of the next state.
        output->m_NextState.m_Messages = kStateMessagesEnter;
        return true;
    }
    return false;
}

// States ------------------------------------------------------------------------------------

float DoBlendTreeEvaluation(const StateConstant& state, StateOutput& output, StateWorkspace& workspace, const ValueArrayConstant& values,
                            const StateMachineInput& input, float weightScale, const animation::AnimationSet& animationSet)
{
    // Evaluates the state's tree in each motion set, appends the playing leaves to the node's
    // lists and returns the weighted duration at speed 1. The lists must have been cleared before,
    // and the workspace results are overwritten by the next state evaluated.
    StateNodeOutput& node = *output.m_StateNodeOutput;
    // The workspace may cover fewer sets than the state, and only sets known to both have scratch
    // space.
    const UInt32 motionSetCount = std::min(state.m_MotionSetCount, workspace.m_MotionSetCount);
    float duration = 0.0f;
    for (UInt32 m = 0; m < motionSetCount; ++m)
    {
        const SInt32 treeIndex = state.m_BlendTreeConstantIndexArray[m];
        // A set without a tree adds neither leaves nor duration.
        if (treeIndex < 0)
            continue;
        const animation::BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[treeIndex];
        const LeafInfoConstant& leafInfo = state.m_LeafInfoArray[m];
        animation::BlendTreeInput& treeInput = *workspace.m_BlendTreeInputArray[m];
        animation::BlendTreeOutput& treeOutput = *workspace.m_BlendTreeOutputArray[m];
        treeInput.m_ParameterLayout = &values;
        treeInput.m_ParameterValues = input.m_Values;
        animation::EvaluateBlendTree(tree, treeInput, treeOutput, *workspace.m_BlendTreeWorkspaceArray[m], animationSet,
                                     leafInfo.m_IndexOffset);

        StateLeafList* list = node.m_MotionSetLeaves != nullptr ? &node.m_MotionSetLeaves[m] : nullptr;
        // Leaves are matched to the identifier array in order, each search starting after the last
        // match, so a clip used twice gets two positions. Identifiers {7, 9, 7} and leaves 7, 9, 7
        // give positions 0, 1, 2; a search from the front would give 0 for both sevens.
        UInt32 search = 0;
        for (UInt32 l = 0; l < treeOutput.m_LeafCapacity; ++l)
        {
            const animation::BlendTreeLeafOutput& leaf = treeOutput.m_Leaves[l];
            // The first unused entry ends the list of leaves.
            if (leaf.m_ClipID == animation::kBlendTreeNone)
                break;
            UInt32 position = search;
            while (position < leafInfo.m_Count && leafInfo.m_IDArray[position] != leaf.m_ClipID)
                ++position;
            // A leaf that is not found is skipped and the search position stays, so the leaves
            // after it can still match.
            if (position == leafInfo.m_Count)
                continue;
            search = position + 1;
            // The position has already moved on, so a leaf dropped for want of room does not shift
            // the ones that follow. The duration does not depend on this.
            if (list == nullptr || list->m_Count >= list->m_Capacity)
                continue;
            const UInt32 k = list->m_Count++;
            list->m_ClipIndices[k] = leafInfo.m_IndexOffset + position;
            list->m_Weights[k] = leaf.m_Weight * weightScale;
            list->m_Speeds[k] = leaf.m_TimeScale * state.m_Speed;
            // Mirroring on both the state and the leaf cancels out.
            list->m_Mirrors[k] = state.m_Mirror != leaf.m_Mirror;
            // The offsets add up without being wrapped to one cycle: 0.4 from the leaf, 0.3 from
            // the state and 0.5 for a mirrored state give 1.2.
            list->m_CycleOffsets[k] = leaf.m_CycleOffset + state.m_CycleOffset + GetStateMirrorOffset(state);
        }

        // Synchronised layers above override the duration by their weight.
        float share = 1.0f;
        // Only higher sets that have a tree reduce the share. With weights 1 and 0.25 and
        // durations 2 and 4, set 0 adds 2 * 1 * 0.75 = 1.5 and set 1 adds 4 * 0.25 = 1, so the
        // state lasts 2.5.
        for (UInt32 j = m + 1; j < motionSetCount; ++j)
            if (state.m_BlendTreeConstantIndexArray[j] >= 0)
                share *= 1.0f - MotionSetWeight(input, j);
        duration += treeOutput.m_Duration * MotionSetWeight(input, m) * share;
    }
    return duration;
}

// Fills the node's leaves and finds its time in one of three ways: from the hand-off of a
// transition just started, from the time a goto request set, or by advancing the stored time.
// Times are normalised, so 1 is one pass through the state. The new time and duration are stored
// in memory as those of the current or the next state.
void EvaluateState(const ValueArrayConstant& values, const StateConstant& state, const StateMachineInput& input, StateMachineMemory& memory,
                   StateOutput& output, StateWorkspace& workspace, bool isCurrent, const animation::AnimationSet& animationSet,
                   bool keepNextTime)
{
    StateNodeOutput& node = *output.m_StateNodeOutput;
    // Needed because the evaluation appends to the lists.
    ClearLeaves(node, workspace.m_MotionSetCount);
    node.m_IKOnFeet = state.m_IKOnFeet;
    node.m_WriteDefaultValues = state.m_WriteDefaultValues;

    const float blended = DoBlendTreeEvaluation(state, output, workspace, values, input, 1.0f, animationSet);
    // A state that plays nothing has no length at any speed.
    output.m_StateDuration = blended != 0.0f ? blended / std::fabs(state.m_Speed) : 0.0f;
    // A state without length advances as if it lasted 1, which avoids a division by 0. At speed 0
    // the duration is infinite, so the step is 0 and the time stands still. A negative speed still
    // gives a positive duration.
    const float d = output.m_StateDuration != 0.0f ? output.m_StateDuration : 1.0f;
    const float step = input.m_DeltaTime / d;

    GotoStateInfo* info = input.m_GotoStateInfo;
    // Only the hand-off with identifier 0 is used here; a request for a named state is left for
    // EvaluateStateMachine.
    if (memory.m_ActiveGotoState && info != nullptr && info->m_StateID == 0)
    {
        // The overshoot is divided by this state's own duration, known only now, and added to the
        // transition's offset.
        node.m_Time = FiniteOrZero(info->m_DenormalizedTimeOffset / d) + info->m_NormalizedTime;
        node.m_PreviousTime = node.m_Time - step;
        // Consumed once, so that the following steps advance the time normally.
        memory.m_ActiveGotoState = false;
        info->m_DenormalizedTimeOffset = 0.0f;
    }
    else if (keepNextTime)
    {
        // EvaluateStateMachine has just stored the requested time; advancing it as well would make
        // the first frame start one step late.
        node.m_Time = memory.m_NextStatePreviousTime;
        node.m_PreviousTime = node.m_Time - step;
    }
    else
    {
        // The time comes from memory and is never wrapped here, so it grows past 1 and its whole
        // part counts the loops.
        const float base = isCurrent ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
        node.m_Time = base + step;
        node.m_PreviousTime = base;
    }
    if (isCurrent)
    {
        memory.m_CurrentStatePreviousTime = node.m_Time;
        memory.m_CurrentStateDuration = output.m_StateDuration;
    }
    else
    {
        memory.m_NextStatePreviousTime = node.m_Time;
        memory.m_NextStateDuration = output.m_StateDuration;
    }
    node.m_StateID = state.m_FullPathID;
    // An Enter set when the transition started is kept. On the very first evaluation the current
    // state also reports Enter.
    if ((node.m_Messages & kStateMessagesNone) != 0)
        node.m_Messages = input.m_FirstEval == 1 ? kStateMessagesEnter : kStateMessagesUpdate;
}

// One step ----------------------------------------------------------------------------------

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                          StateMachineMemory& memory, StateMachineWorkspace& workspace, const animation::AnimationSet& animationSet)
{
    // Advances the machine by one step. The order matters: the current state's times are needed
    // for the exit times, and the transition has to be known before the next state is evaluated.
    // The workspace must already hold the parameter layout, and the caller decides what to do with
    // the triggers recorded as consumed.
    const UInt32 motionSetCount = std::min(output.m_MotionSetCount, memory.m_MotionSetCount);
    output.m_BlendFactor = 0.0f;
    output.m_TransitionInterrupted = false;
    ClearLeaves(output.m_CurrentState, output.m_MotionSetCount);
    ClearLeaves(output.m_NextState, output.m_MotionSetCount);
    // A machine without states has no current state to read, so it must stop before the index is
    // used.
    if (constant.m_StateConstantCount == 0)
    {
        for (UInt32 m = 0; m < memory.m_MotionSetCount; ++m)
            memory.m_MotionSetAutoWeightArray[m] = 0.0f;
        return;
    }
    // Marks both messages as not yet set; EvaluateState fills in whichever is still unset.
    output.m_CurrentState.m_Messages = kStateMessagesNone;
    output.m_NextState.m_Messages = kStateMessagesNone;

    const ValueArrayConstant& values = *workspace.m_ValuesConstant;
    StateWorkspace& stateWorkspace = *workspace.m_StateWorkspace;
    StateOutput current;
    current.m_StateNodeOutput = &output.m_CurrentState;
    // Also runs while a transition is in progress, since the outgoing state keeps playing during
    // the blend.
    EvaluateState(values, *constant.m_StateConstantArray[memory.m_CurrentStateIndex], input, memory, current, stateWorkspace, true,
                  animationSet, false);

    TransitionInput transitionInput;
    transitionInput.m_Values = input.m_Values;
    transitionInput.m_StateTime = memory.m_CurrentStatePreviousTime;
    transitionInput.m_StateDuration = current.m_StateDuration;
    transitionInput.m_CurrentTime = output.m_CurrentState.m_Time;
    transitionInput.m_PreviousTime = output.m_CurrentState.m_PreviousTime;
    TransitionOutput transitionOutput;
    TransitionMemory transitionMemory;
    transitionMemory.m_ValuesConstant = &values;
    // Taken before a request or a transition changes the flag, so that it can later tell an
    // interruption from a fresh start.
    const bool wasInTransition = memory.m_InTransition;

    // The weights outside a blend; the loop near the end adjusts them when only one side of a
    // transition plays.
    for (UInt32 m = 0; m < motionSetCount; ++m)
        memory.m_MotionSetAutoWeightArray[m] = LeafCount(output.m_CurrentState, m) != 0 ? 1.0f : 0.0f;

    // A requested state.
    bool gotoTaken = false;
    // The identifier tells an outside request from the hand-off between EvaluateTransitions and
    // EvaluateState. A request for an unknown state changes nothing and stays active.
    if (memory.m_ActiveGotoState && input.m_GotoStateInfo != nullptr && input.m_GotoStateInfo->m_StateID != 0)
    {
        const GotoStateInfo& info = *input.m_GotoStateInfo;
        const SInt32 k = GetStateIndex(&constant, info.m_StateID);
        if (k >= 0)
        {
            gotoTaken = true;
            memory.m_ActiveGotoState = false;
            memory.m_InTransition = true;
            // A requested transition has no constant record, so its duration and offset come from
            // the request and its index is -1. While it runs no transition list is tested; only
            // another request can replace it.
            memory.m_InDynamicTransition = true;
            memory.m_NextStateIndex = UInt32(k);
            memory.m_TransitionIndex = -1;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_TransitionDuration = info.m_TransitionDuration;
            memory.m_TransitionOffset = info.m_NormalizedTime;
            memory.m_TransitionTime = info.m_TransitionTime;
            memory.m_NextStatePreviousTime = memory.m_TransitionTime + info.m_NormalizedTime;
            memory.m_InInterruptedTransition = wasInTransition;
            output.m_TransitionInterrupted = wasInTransition;
            output.m_NextState.m_StateID = info.m_StateID;
            output.m_NextState.m_Messages = kStateMessagesEnter;
        }
    }

    // The lists that may start a transition.
    const TransitionConstant* running = GetTransitionConstant(&constant, &memory);
    const SInt32 interruption = running != nullptr ? running->m_InterruptionSource : kSourceInterruption;
    const UInt32 listCount = running != nullptr ? GetTransitionInterruptionSourceCount(interruption) : 2;
    // The running transition limits the lists by its rank only if it was running before this step.
    const bool ordered = running != nullptr && running->m_OrderedInterruption && wasInTransition;
    // Also true when no transition runs, but then ordered is false and the value is not used.
    const bool runningFromAnyState = IsCurrentTransitionAnyState(&memory);
    const bool sourceIsCurrent = memory.m_TransitionSourceStateIndex == SInt32(memory.m_CurrentStateIndex);
    const SInt32 runningIndex = memory.m_TransitionIndex;
    bool started = false;
    if (!memory.m_InDynamicTransition)
    {
        // Lists are tried in order of priority, and the first transition started ends the search.
        for (UInt32 position = 0; position < listCount && !started; ++position)
        {
            const TransitionSource source = running != nullptr
                                                ? GetTransitionSource(interruption, position)
                                                : (position == 0 ? kTransitionSourceAnyState : kTransitionSourceCurrentState);
            const OffsetPtr<TransitionConstant>* list = GetTransitionArray(source, &constant, &memory);
            UInt32 count = GetTransitionCount(source, &constant, &memory);
            if (ordered)
            {
                const ListPart part = OrderedListPart(interruption, position, runningFromAnyState, sourceIsCurrent);
                if (part == kListNone)
                    count = 0;
                else if (part == kListBeforeRunning)
                    count = std::min(count, UInt32(std::max(runningIndex, SInt32(0))));
            }
            started = EvaluateTransitions(list, count, transitionInput, transitionOutput, transitionMemory, &constant, &input, &output,
                                          &memory, &workspace, GetTransitionSourceStateIndex(source, &memory));
            if (IsDisabled(&input))
                return;
            output.m_TransitionInterrupted = wasInTransition && started;
        }
    }

    if (!memory.m_InTransition)
        return;
    const float currentDuration = memory.m_CurrentStateDuration != 0.0f ? memory.m_CurrentStateDuration : 1.0f;
    // In the step that starts a transition the elapsed time belongs to the state before it; only
    // the overshoot past the exit time counts. An overshoot of 0.05 in a transition of length 0.25
    // begins the blend at 0.2.
    const float e = started ? 0.0f : input.m_DeltaTime / currentDuration;
    const float s = transitionOutput.m_NextStateStartTime; // 0 when no transition was evaluated
    if (memory.m_TransitionDuration != 0.0f)
        memory.m_TransitionTime += (e + s) / memory.m_TransitionDuration;
    else
        memory.m_TransitionTime += 1.0f;
    // Clamped for the output only; the raw transition time decides below whether the transition is
    // complete.
    output.m_BlendFactor = std::min(std::max(memory.m_TransitionTime, 0.0f), 1.0f);

    StateOutput next;
    next.m_StateNodeOutput = &output.m_NextState;
    // Reuses the workspace of the current state, whose leaves are already copied into the output.
    // The last argument is true just in the step that took a request; after that the next state
    // advances like any other.
    EvaluateState(values, *constant.m_StateConstantArray[memory.m_NextStateIndex], input, memory, next, stateWorkspace, false, animationSet,
                  memory.m_InDynamicTransition && gotoTaken);

    // Fades a motion set in or out when only one of the two states plays in it: at a blend factor
    // of 0.3 the outgoing side alone gives 0.7 and the incoming side alone 0.3. If both or neither
    // play, the 1 or 0 set earlier stays.
    for (UInt32 m = 0; m < motionSetCount; ++m)
    {
        const bool currentPlays = LeafCount(output.m_CurrentState, m) != 0;
        const bool nextPlays = LeafCount(output.m_NextState, m) != 0;
        if (currentPlays && !nextPlays)
            memory.m_MotionSetAutoWeightArray[m] = 1.0f - output.m_BlendFactor;
        else if (nextPlays && !currentPlays)
            memory.m_MotionSetAutoWeightArray[m] = output.m_BlendFactor;
    }

    if (memory.m_TransitionTime >= 1.0f)
    {
        // The exit data must be saved before the current state is overwritten below.
        memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
        memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
        // The output still describes the outgoing state as current in this step, so it is the one
        // that reports Exit.
        output.m_CurrentState.m_Messages = kStateMessagesExit;
        memory.m_InTransition = false;
        memory.m_InInterruptedTransition = false;
        memory.m_InDynamicTransition = false;
        memory.m_TransitionTime = 0.0f;
        // Without an index the next step finds no running transition and tests the ordinary lists
        // again.
        memory.m_TransitionIndex = -1;
        memory.m_TransitionSourceStateIndex = -1;
        memory.m_TransitionOffset = 0.0f;
        // The next state becomes the current one with its time and duration, so it plays on
        // without a jump.
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        // The output keeps the old state as current and the new one as next for this step, so the
        // blend has to rest fully on the next.
        output.m_BlendFactor = 1.0f;
    }
}

// Queries -----------------------------------------------------------------------------------

SInt32 GetStateIndex(const StateMachineConstant* constant, UInt32 id)
{
    // Accepts the full path, path or name identifier. The first state that matches by any of them
    // wins, so an earlier state's name goes before a later state's full path.
    for (UInt32 i = 0; i < constant->m_StateConstantCount; ++i)
    {
        const StateConstant& state = *constant->m_StateConstantArray[i];
        if (state.m_FullPathID == id || state.m_PathID == id || state.m_NameID == id)
            return SInt32(i);
    }
    return -1;
}

const TransitionConstant* GetTransitionConstant(const StateMachineConstant* constant, const StateMachineMemory* memory)
{
    // Must be tested before the source: a requested transition and no transition at all both have
    // a source of -1, which otherwise means the any-state list.
    if (memory->m_TransitionIndex == -1)
        return nullptr;
    if (IsCurrentTransitionAnyState(memory))
        return constant->m_AnyStateTransitionConstantArray[memory->m_TransitionIndex].Get();
    const StateConstant& state = *constant->m_StateConstantArray[memory->m_TransitionSourceStateIndex];
    return state.m_TransitionConstantArray[memory->m_TransitionIndex].Get();
}

// Tells the origin only; it is also true when no transition runs or when a requested one does, so
// callers have to check that separately.
bool IsCurrentTransitionAnyState(const StateMachineMemory* memory)
{
    return memory->m_TransitionSourceStateIndex == -1;
}

// Null both for a motion set outside the state's range and for one without a tree.
const animation::BlendTreeConstant* GetBlendTreeConstant(const StateConstant& state, int motionSet)
{
    if (motionSet < 0 || UInt32(motionSet) >= state.m_MotionSetCount)
        return nullptr;
    const SInt32 index = state.m_BlendTreeConstantIndexArray[motionSet];
    return index >= 0 ? state.m_BlendTreeConstantArray[index].Get() : nullptr;
}

float GetStateMirrorOffset(const StateConstant& state)
{
    // Half a cycle, which puts the mirrored motion on the opposite half of its loop.
    return state.m_Mirror ? 0.5f : 0.0f;
}

// Without a behaviour player the machine cannot be disabled. The answer may change during a step,
// so it is asked again after callbacks.
bool IsDisabled(const StateMachineInput* input)
{
    return input->m_BehaviourPlayer != nullptr && !input->m_BehaviourPlayer->IsSenderEnabled();
}

// The counts include the any-state list, which is tried first. A source of any other value gives
// 0, so nothing but a goto request interrupts such a transition.
UInt32 GetTransitionInterruptionSourceCount(SInt32 source)
{
    switch (source)
    {
    case kSourceInterruption:
    case kDestinationInterruption:
        return 2;
    case kSourceThenDestinationInterruption:
    case kDestinationThenSourceInterruption:
        return 3;
    default:
        return 0;
    }
}

// Gives the lists in order of priority. For kDestinationThenSourceInterruption positions 0, 1 and
// 2 are the any-state list, the next state's and the current state's. The position must be below
// GetTransitionInterruptionSourceCount.
TransitionSource GetTransitionSource(SInt32 source, UInt32 position)
{
    if (position == 0)
        return kTransitionSourceAnyState;
    switch (source)
    {
    case kSourceInterruption:
        return kTransitionSourceCurrentState;
    case kDestinationInterruption:
        return kTransitionSourceNextState;
    case kSourceThenDestinationInterruption:
        return position == 1 ? kTransitionSourceCurrentState : kTransitionSourceNextState;
    case kDestinationThenSourceInterruption:
        return position == 1 ? kTransitionSourceNextState : kTransitionSourceCurrentState;
    default:
        return kTransitionSourceAnyState;
    }
}

// The inverse of GetTransitionSource: the current state's list is at position 2 for
// kDestinationThenSourceInterruption, and the next state's list gives -1 for kSourceInterruption,
// which does not use it.
SInt32 GetTransitionSourceIndex(SInt32 source, TransitionSource transitionSource)
{
    const UInt32 count = GetTransitionInterruptionSourceCount(source);
    for (UInt32 position = 0; position < count; ++position)
        if (GetTransitionSource(source, position) == transitionSource)
            return SInt32(position);
    return -1;
}

// The value is stored as the transition's source; the -1 for the any-state list is what
// IsCurrentTransitionAnyState looks for.
SInt32 GetTransitionSourceStateIndex(TransitionSource transitionSource, const StateMachineMemory* memory)
{
    if (transitionSource == kTransitionSourceNextState)
        return SInt32(memory->m_NextStateIndex);
    if (transitionSource == kTransitionSourceCurrentState)
        return SInt32(memory->m_CurrentStateIndex);
    return -1;
}

// Must be paired with GetTransitionCount for the same source and unchanged memory. The next
// state's list has a meaning only during a transition, when m_NextStateIndex is set.
const OffsetPtr<TransitionConstant>* GetTransitionArray(TransitionSource transitionSource, const StateMachineConstant* constant,
                                                        const StateMachineMemory* memory)
{
    if (transitionSource == kTransitionSourceAnyState)
        return constant->m_AnyStateTransitionConstantArray.Get();
    const UInt32 state = transitionSource == kTransitionSourceNextState ? memory->m_NextStateIndex : memory->m_CurrentStateIndex;
    return constant->m_StateConstantArray[state]->m_TransitionConstantArray.Get();
}

// Chooses the state exactly as GetTransitionArray does; a change to one needs the same change in
// the other, or the count would not fit the array.
UInt32 GetTransitionCount(TransitionSource transitionSource, const StateMachineConstant* constant, const StateMachineMemory* memory)
{
    if (transitionSource == kTransitionSourceAnyState)
        return constant->m_AnyStateTransitionConstantCount;
    const UInt32 state = transitionSource == kTransitionSourceNextState ? memory->m_NextStateIndex : memory->m_CurrentStateIndex;
    return constant->m_StateConstantArray[state]->m_TransitionConstantCount;
}
} // namespace statemachine
} // namespace gaitrix

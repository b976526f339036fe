// What each layer's state machine of an animator is doing: the current,
// next and exit states, transitions, the playing clips, and jumping to a
// state.
#include "Runtime/Animation/Animator.h"

#include <cmath>
#include <limits>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

namespace
{
// One layer's view of its state machine. A set layer does not imply a set constant or memory, so
// users have to test those two separately.
struct LayerMachine
{
    const gaitrix::animation::LayerConstant* layer = nullptr;
    const gaitrix::statemachine::StateMachineConstant* constant = nullptr;
    gaitrix::statemachine::StateMachineMemory* memory = nullptr;
};

// The layer's state machine; nothing for a layer without one or past the
// machines there are.
LayerMachine MachineOf(const Animator::GaitrixDataSet& set, int layerIndex)
{
    LayerMachine machine;
    const gaitrix::animation::ControllerConstant* controller = set.m_ControllerConstant;
    if (controller == nullptr || set.m_AvatarMemory == nullptr || set.m_AvatarMemory->m_ControllerMemory.IsNull() || layerIndex < 0 ||
        UInt32(layerIndex) >= controller->m_LayerCount)
        return machine;
    machine.layer = controller->m_LayerArray[layerIndex].Get();
    // Several layers can name the same machine. A synchronized layer shares the constant and
    // memory of another layer and differs only in its motion set index.
    const UInt32 index = machine.layer->m_StateMachineIndex;
    gaitrix::animation::ControllerMemory& memory = *set.m_AvatarMemory->m_ControllerMemory;
    if (index >= controller->m_StateMachineCount || index >= memory.m_StateMachineCount)
        return machine;
    machine.constant = controller->m_StateMachineArray[index].Get();
    machine.memory = memory.m_StateMachineMemory[index].Get();
    return machine;
}

// Accepts any of a state's three identifiers, so a caller may pass the hash of the full path, the
// path or the bare name.
bool StateHasID(const gaitrix::statemachine::StateConstant& state, UInt32 id)
{
    return state.m_FullPathID == id || state.m_PathID == id || state.m_NameID == id;
}
} // namespace

// Picks index, time and length from the machine's memory, then fills in the rest from the state's
// constant. When it returns false, info has not been touched.
bool Animator::GetAnimatorStateInfo(int layer, StateInfoIndex which, AnimatorStateInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const LayerMachine machine = MachineOf(m_AvatarDataSet, layer);
    if (machine.constant == nullptr || machine.memory == nullptr)
        return false;
    const gaitrix::statemachine::StateMachineMemory& memory = *machine.memory;
    UInt32 index = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    switch (which)
    {
    case kCurrentState:
        index = memory.m_CurrentStateIndex;
        normalizedTime = memory.m_CurrentStatePreviousTime;
        length = memory.m_CurrentStateDuration;
        break;
    case kNextState:
        // The next state's fields describe something only during a transition, so outside one
        // there is no next state to report.
        if (!memory.m_InTransition)
            return false;
        index = memory.m_NextStateIndex;
        normalizedTime = memory.m_NextStatePreviousTime;
        length = memory.m_NextStateDuration;
        break;
    case kExitState:
        index = memory.m_ExitStateIndex;
        // An exit state is reported as fully played, since no running time is read for it.
        normalizedTime = 1.0f;
        length = memory.m_ExitStateDuration;
        break;
    default:
        return false;
    }
    // Checked once for all three cases, before the index taken from memory is used on the
    // constant's array.
    if (index >= machine.constant->m_StateConstantCount)
        return false;
    const gaitrix::statemachine::StateConstant& state = *machine.constant->m_StateConstantArray[index];
    // The unsigned identifiers are handed out as signed integers with the same bits, so 0xFFFFFFFF
    // becomes -1. Methods taking a stateID cast it back before comparing.
    info.nameHash = int32_t(state.m_NameID);
    info.pathHash = int32_t(state.m_PathID);
    info.fullPathHash = int32_t(state.m_FullPathID);
    info.tagHash = int32_t(state.m_TagID);
    info.loop = state.m_Loop;
    info.normalizedTime = normalizedTime;
    info.length = length;
    return true;
}

// Tries the current, next and exit state in that order and stops at the first whose full path
// matches. On false, info may still describe a state that did not match, so callers must go by the
// return value.
bool Animator::FindAnimatorStateInfo(int layer, int fullPathID, AnimatorStateInfo& info) const
{
    bool found = GetAnimatorStateInfo(layer, kCurrentState, info);
    if (!found || info.fullPathHash != fullPathID)
        found = GetAnimatorStateInfo(layer, kNextState, info);
    if (!found || info.fullPathHash != fullPathID)
        found = GetAnimatorStateInfo(layer, kExitState, info);
    return found && info.fullPathHash == fullPathID;
}

bool Animator::IsInTransition(int layer) const
{
    return ValidateLayerIndex(layer) && IsInTransitionInternal(layer);
}

// Leaves out ValidateLayerIndex. An index out of range still gives false, because MachineOf does
// its own bounds test and returns no memory.
bool Animator::IsInTransitionInternal(int layer) const
{
    const LayerMachine machine = MachineOf(m_AvatarDataSet, layer);
    return machine.memory != nullptr && machine.memory->m_InTransition;
}

// Describes the running transition. It succeeds whenever the layer is in one, even if no
// transition constant belongs to it.
bool Animator::GetAnimatorTransitionInfo(int layer, AnimatorTransitionInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const LayerMachine machine = MachineOf(m_AvatarDataSet, layer);
    if (machine.constant == nullptr || machine.memory == nullptr || !machine.memory->m_InTransition)
        return false;
    const gaitrix::statemachine::StateMachineMemory& memory = *machine.memory;
    const gaitrix::statemachine::StateMachineConstant& constant = *machine.constant;
    // The running transition's constant, when the memory names one that
    // exists (a goto-state transition names none).
    const gaitrix::statemachine::TransitionConstant* transition = nullptr;
    const SInt32 index = memory.m_TransitionIndex;
    const bool anyState = gaitrix::statemachine::IsCurrentTransitionAnyState(&memory);
    // GetTransitionConstant receives no bounds, so the index is checked here against the list it
    // belongs to: the machine's any-state list or the source state's own list. A source index of
    // -1 cast to unsigned becomes 4294967295 and fails the count test.
    if (index >= 0)
    {
        if (anyState && UInt32(index) < constant.m_AnyStateTransitionConstantCount)
            transition = gaitrix::statemachine::GetTransitionConstant(&constant, &memory);
        else if (!anyState && UInt32(memory.m_TransitionSourceStateIndex) < constant.m_StateConstantCount &&
                 UInt32(index) < constant.m_StateConstantArray[memory.m_TransitionSourceStateIndex]->m_TransitionConstantCount)
            transition = gaitrix::statemachine::GetTransitionConstant(&constant, &memory);
    }
    info = AnimatorTransitionInfo();
    // Without a constant the hashes keep their default values and anyState is reported as true;
    // the normalized time is valid either way.
    if (transition != nullptr)
    {
        info.fullPathHash = int32_t(transition->m_FullPathID);
        info.userNameHash = int32_t(transition->m_UserID);
        info.nameHash = int32_t(transition->m_ID);
        info.anyState = anyState;
        info.transitionType = int32_t(memory.m_TransitionType);
    }
    else
        info.anyState = true;
    info.normalizedTime = memory.m_TransitionTime;
    return true;
}

// Linear search over the layer's states that accepts any of the three identifiers.
bool Animator::HasState(int layer, int stateID) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const LayerMachine machine = MachineOf(m_AvatarDataSet, layer);
    if (machine.constant == nullptr)
        return false;
    for (UInt32 i = 0; i < machine.constant->m_StateConstantCount; ++i)
        if (StateHasID(*machine.constant->m_StateConstantArray[i], UInt32(stateID)))
            return true;
    return false;
}

std::string Animator::GetAnimatorStateName(int layer, bool current) const
{
    if (!ValidateLayerIndex(layer))
        return std::string();
    const LayerMachine machine = MachineOf(m_AvatarDataSet, layer);
    // Asking for the next state's name outside a transition gives an empty string, the same answer
    // as for a missing machine.
    if (machine.constant == nullptr || machine.memory == nullptr || (!current && !machine.memory->m_InTransition))
        return std::string();
    const UInt32 index = current ? machine.memory->m_CurrentStateIndex : machine.memory->m_NextStateIndex;
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (index >= machine.constant->m_StateConstantCount || controller == nullptr)
        return std::string();
    // The name comes from the controller's string lookup of the path identifier, so it is the
    // state's path and not its bare name.
    return std::string(controller->StringFromID(machine.constant->m_StateConstantArray[index]->m_PathID).c_str());
}

// Lists the clips one layer is playing with their blended weights. False means the layer could not
// be read and leaves out as it was; true with an empty list means that there is nothing to report.
bool Animator::GetAnimatorClipInfo(int layer, bool current, dynamic_array<AnimatorClipInfo>& out)
{
    if (!ValidateLayerIndex(layer))
        return false;
    const LayerMachine machine = MachineOf(m_AvatarDataSet, layer);
    const gaitrix::animation::ControllerWorkspace* workspace =
        m_AvatarDataSet.m_AvatarWorkspace != nullptr ? m_AvatarDataSet.m_AvatarWorkspace->m_ControllerWorkspace : nullptr;
    const UInt32 machineIndex = machine.layer->m_StateMachineIndex;
    if (machine.memory == nullptr || workspace == nullptr || workspace->m_StateMachineOutputs == nullptr ||
        machineIndex >= workspace->m_StateMachineCount)
        return false;
    const gaitrix::statemachine::StateMachineOutput& output = *workspace->m_StateMachineOutputs[machineIndex];
    // The exit message marks a step in which the output's current slot holds the state being left.
    // The next slot then holds the state that takes over.
    const bool exiting = output.m_CurrentState.m_Messages != gaitrix::statemachine::kStateMessagesNone &&
                         (output.m_CurrentState.m_Messages & gaitrix::statemachine::kOnStateExit) != 0;
    const gaitrix::statemachine::StateNodeOutput* slot = nullptr;
    float weight = 0.0f;
    if (current)
    {
        // On such a step the next slot is reported as the current state, with the blend factor as
        // its weight. Otherwise a blend factor of 0.25 gives the current state 0.75 and the next
        // state 0.25.
        slot = exiting ? &output.m_NextState : &output.m_CurrentState;
        weight = exiting ? output.m_BlendFactor : 1.0f - output.m_BlendFactor;
    }
    else if (machine.memory->m_InTransition || exiting)
    {
        slot = &output.m_NextState;
        weight = output.m_BlendFactor;
    }
    out.clear();
    // Selects the layer's own leaves among those of a machine it may share with other layers.
    const UInt32 motionSet = machine.layer->m_StateMachineMotionSetIndex;
    if (slot == nullptr || slot->m_MotionSetLeaves == nullptr || motionSet >= output.m_MotionSetCount)
        return true;
    // The clip cache is filled on demand, and it must be there before the leaves' clip indices are
    // looked up below.
    if (m_AnimationClips.empty())
        SetupAnimationClipsCache();
    const gaitrix::statemachine::StateLeafList& leaves = slot->m_MotionSetLeaves[motionSet];
    for (UInt32 i = 0; i < leaves.m_Count; ++i)
    {
        AnimatorClipInfo info;
        const UInt32 clip = leaves.m_ClipIndices[i];
        // A clip list that shrank since the controller was built: missing.
        info.clipInstanceID =
            clip < m_AnimationClips.size() && m_AnimationClips[clip] != nullptr ? m_AnimationClips[clip]->GetInstanceID() : 0;
        // The leaf's share within its state times the state's share in the transition: a leaf of
        // 0.4 in a state at 0.75 reports 0.3.
        info.weight = leaves.m_Weights[i] * weight;
        out.push_back(info);
    }
    return true;
}

// Finds the root blend tree node of a state and the workspace for the layer's motion set. There is
// no return value, and both references stay as passed when nothing qualifies, so callers should
// set them to null beforehand.
void Animator::GetRootBlendTreeConstantAndWorkspace(int layer, int stateID, const gaitrix::animation::BlendTreeNodeConstant*& node,
                                                    gaitrix::animation::BlendTreeWorkspace*& workspace)
{
    if (!ValidateLayerIndex(layer))
        return;
    const LayerMachine machine = MachineOf(m_AvatarDataSet, layer);
    const gaitrix::animation::ControllerWorkspace* controllerWorkspace =
        m_AvatarDataSet.m_AvatarWorkspace != nullptr ? m_AvatarDataSet.m_AvatarWorkspace->m_ControllerWorkspace : nullptr;
    const UInt32 machineIndex = machine.layer->m_StateMachineIndex;
    if (machine.constant == nullptr || controllerWorkspace == nullptr || controllerWorkspace->m_StateMachineWorkspaces == nullptr ||
        machineIndex >= controllerWorkspace->m_StateMachineCount)
        return;
    const gaitrix::statemachine::StateWorkspace* stateWorkspace =
        controllerWorkspace->m_StateMachineWorkspaces[machineIndex]->m_StateWorkspace;
    const UInt32 motionSet = machine.layer->m_StateMachineMotionSetIndex;
    for (UInt32 i = 0; i < machine.constant->m_StateConstantCount; ++i)
    {
        const gaitrix::statemachine::StateConstant& state = *machine.constant->m_StateConstantArray[i];
        if (!StateHasID(state, UInt32(stateID)))
            continue;
        const gaitrix::animation::BlendTreeConstant* tree = gaitrix::statemachine::GetBlendTreeConstant(state, int(motionSet));
        // A matching state without a usable tree does not end the search, since a bare name can
        // belong to several states.
        if (tree == nullptr || tree->m_NodeCount == 0 || stateWorkspace == nullptr || motionSet >= stateWorkspace->m_MotionSetCount)
            continue;
        // Node 0 is the tree's root. The loop goes on after a match, so the last qualifying state
        // decides the result.
        node = tree->m_NodeArray[0].Get();
        // The workspace is chosen by motion set and not by state; the node above is what ties the
        // result to the state.
        workspace = stateWorkspace->m_BlendTreeWorkspaceArray[motionSet];
    }
}

// Finds the first layer whose machine contains the state. The two outputs are written only on
// success.
bool GetLayerAndStateIndex(const gaitrix::animation::ControllerConstant* constant, UInt32 stateID, int* layer, int* state)
{
    if (constant == nullptr)
        return false;
    for (UInt32 l = 0; l < constant->m_LayerCount; ++l)
    {
        const gaitrix::animation::LayerConstant& layerConstant = *constant->m_LayerArray[l];
        // Layers with a motion set other than 0 are synchronized ones. GotoState refuses them, so
        // finding the state there would be of no use.
        if (layerConstant.m_StateMachineMotionSetIndex != 0 || layerConstant.m_StateMachineIndex >= constant->m_StateMachineCount)
            continue;
        const SInt32 index =
            gaitrix::statemachine::GetStateIndex(constant->m_StateMachineArray[layerConstant.m_StateMachineIndex].Get(), stateID);
        if (index != -1)
        {
            *layer = int(l);
            *state = int(index);
            return true;
        }
    }
    return false;
}

// Only records a request for a state change in the avatar's input. The current state does not
// change in this call, and a second call for the same layer replaces the first request.
void Animator::GotoState(int layer, int stateID, float normalizedTime, float transitionDuration, float transitionTime)
{
    if (!IsInitialize())
        return;
    const gaitrix::animation::ControllerConstant& controller = *m_AvatarDataSet.m_ControllerConstant;
    // Layer -1 means that the layer is to be found from the state. A stateID of 0 names no state
    // to search for and falls to layer 0.
    if (layer == -1)
    {
        int stateIndex = -1;
        if (stateID == 0)
            layer = 0;
        else if (!GetLayerAndStateIndex(&controller, UInt32(stateID), &layer, &stateIndex))
        {
            ErrorString("Animator.GotoState: State could not be found");
            // Back to -1, so that the layer check below ends the call.
            layer = -1;
        }
    }
    if (!ValidateLayerIndex(layer))
        return;
    const gaitrix::animation::LayerConstant& layerConstant = *controller.m_LayerArray[layer];
    if (layerConstant.m_StateMachineIndex >= controller.m_StateMachineCount)
    {
        ErrorString("Animator.GotoState: Cannot find statemachine");
        return;
    }
    // A synchronized layer follows another layer's machine, so jumping here would also move the
    // layer that owns it.
    if (layerConstant.m_StateMachineMotionSetIndex != 0)
    {
        ErrorString("Calling Animator.GotoState on Synchronize layer");
        return;
    }
    const LayerMachine machine = MachineOf(m_AvatarDataSet, layer);
    if (machine.memory == nullptr || m_AvatarDataSet.m_AvatarInput == nullptr || m_AvatarDataSet.m_AvatarInput->m_GotoStateInfos == nullptr)
        return;
    // Negative infinity stands for no time given. If the requested state is already current, the
    // call does nothing; otherwise the state starts at 0. An explicit 0 skips this test and
    // requests the state again.
    if (normalizedTime == -std::numeric_limits<float>::infinity())
    {
        const UInt32 current = machine.memory->m_CurrentStateIndex;
        if (current < machine.constant->m_StateConstantCount &&
            StateHasID(*machine.constant->m_StateConstantArray[current], UInt32(stateID)))
            return;
        normalizedTime = 0.0f;
    }
    // The flag sits in the machine's memory, while the request itself is stored by layer index,
    // not by machine index.
    machine.memory->m_ActiveGotoState = true;
    gaitrix::statemachine::GotoStateInfo& request = m_AvatarDataSet.m_AvatarInput->m_GotoStateInfos[layer];
    request.m_StateID = UInt32(stateID);
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}

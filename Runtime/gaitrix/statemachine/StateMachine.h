// State machines: which state of a layer plays and how two states cross-fade.
// A state holds one blend tree per motion set; transitions carry conditions
// on the controller's parameters, an optional exit time and interruption
// rules; selectors route transitions into and out of nested machines; the
// any-state list may fire from every state. One step fills an output (the
// current and next state with the clips each plays per motion set, the
// cross-fade factor, the messages for script behaviours) and advances the
// persistent memory. Constants are trusted: the loader checks destinations,
// the default state and tree indices before they reach this code. A step
// allocates nothing.
#pragma once

#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/statemachine/StateMachineBehaviourPlayer.h"

namespace gaitrix
{
namespace statemachine
{
// These numbers are kept as plain integers in ConditionConstant::m_ConditionMode and travel with
// stored data, so renumbering an enumerator would change what existing data means. 0 and 5 have no
// enumerator, and a new mode must not shift the others.
enum ConditionMode
{
    kConditionModeIf = 1,
    kConditionModeIfNot = 2,
    kConditionModeGreater = 3,
    kConditionModeLess = 4,
    kConditionModeEquals = 6,
    kConditionModeNotEqual = 7
};

// Stored as a signed integer in TransitionConstant::m_InterruptionSource, so these values are part
// of the data format as well. The last two name the same pair of lists and differ in which one
// comes first.
enum TransitionInterruptionSource
{
    kNoInterruption = 0,
    kSourceInterruption = 1,
    kDestinationInterruption = 2,
    kSourceThenDestinationInterruption = 3,
    kDestinationThenSourceInterruption = 4
};

// Which transition list is evaluated.
enum TransitionSource
{
    kTransitionSourceAnyState = 0,
    kTransitionSourceCurrentState = 1,
    kTransitionSourceNextState = 2
};

// Bits of the script callbacks a state's step asks for.
enum StateMachineMessage
{
    // Powers of two, so that several callbacks fit in one word: enter, move and IK together are 1
    // + 8 + 16 = 25. A new callback needs a free bit, and 128 is already taken by
    // kStateMessagesNone.
    kOnStateEnter = 1,
    kOnStateExit = 2,
    kOnStateUpdate = 4,
    kOnStateMove = 8,
    kOnStateIK = 16,
    kOnStateMachineEnter = 32,
    kOnStateMachineExit = 64
};

// A state's message word: entering, playing, leaving, and nothing set yet.
const UInt32 kStateMessagesEnter = kOnStateEnter | kOnStateMove | kOnStateIK;   // 25
const UInt32 kStateMessagesUpdate = kOnStateUpdate | kOnStateMove | kOnStateIK; // 28
const UInt32 kStateMessagesExit = kOnStateExit | kOnStateMove | kOnStateIK;     // 26
// One bit above the highest callback bit, 64, so a test for any StateMachineMessage bit on this
// value finds nothing. It is not 0, so code that wants to know whether messages were set has to
// compare with this constant.
const UInt32 kStateMessagesNone = 128;

// Destinations from this value on name selector (destination - base).
const UInt32 kSelectorStateBase = 30000;
// This value also lies above kSelectorStateBase, so a check for "no state" has to come before the
// check for a selector. Otherwise it would be read as selector 4294967295 - 30000 = 4294937295.
const UInt32 kNoStateIndex = 0xFFFFFFFFu;

// Transition type bits: a transition, passed an entry selector, passed an
// exit selector.
const UInt32 kTransitionTypeTransition = 1;
// The bits add up along the way: a transition that passed an entry selector carries 1 | 2 = 3, and
// one that went through both kinds carries 7. Test single bits rather than comparing the whole
// word.
const UInt32 kTransitionTypeEntrySelector = 2;
const UInt32 kTransitionTypeExitSelector = 4;

// Constants ---------------------------------------------------------------------------------

struct ConditionConstant
{
    // Holds a ConditionMode value, in a fixed 32-bit field so that the stored size does not depend
    // on the enum's underlying type.
    UInt32 m_ConditionMode;
    UInt32 m_EventID;
    // Plays no part in modes 1 and 2, which test a parameter without comparing it to a number. It
    // is a float for the equality modes too.
    float m_EventThreshold;
    float m_ExitTime; // carried in stored data, never evaluated

    // The mode starts at kConditionModeIf because 0 is not a valid mode, so a default record still
    // holds one the enum knows.
    ConditionConstant() : m_ConditionMode(kConditionModeIf), m_EventID(0), m_EventThreshold(0), m_ExitTime(0) {}

    static const char* GetTypeString() { return "ConditionConstant"; }
    // Fixed at compile time: the record holds numbers and no PPtr. Adding a PPtr member here, or
    // in the other constants that answer the same way, would make the answer wrong.
    static constexpr bool MightContainPPtr() { return false; }
    // The order of these calls is the order of the stored fields. Keep it when editing, including
    // the unevaluated m_ExitTime: leaving that out would shift whatever follows it in a sequential
    // stream.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConditionMode, "m_ConditionMode");
        transfer.Transfer(m_EventID, "m_EventID");
        transfer.Transfer(m_EventThreshold, "m_EventThreshold");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
    }
};

// Describes one arrow between states: what must hold for it to fire, where it leads, how the
// cross-fade runs and what may interrupt it. It does not name the state it leaves; that follows
// from the list it sits in, a state's own or the any-state list.
struct TransitionConstant
{
    UInt32 m_ConditionConstantCount;
    // An array of offset pointers to records, not of records, so a condition is reached through
    // two steps. The length is m_ConditionConstantCount, and both must change together.
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    // 5 means state 5, while 30002 means selector 30002 - 30000 = 2, which still has to be
    // resolved to a state by EvaluateSelectors. Using the raw value as a state index without that
    // check would read far outside the state array.
    UInt32 m_DestinationState; // state index, or kSelectorStateBase + selector
    UInt32 m_FullPathID;
    UInt32 m_ID;
    UInt32 m_UserID;
    // The same value gives fades of different length from different states: 0.25 is 0.5 seconds
    // when the state left lasts 2 seconds, and 1 second when it lasts 4.
    float m_TransitionDuration; // in normalized time of the state being left
    // Relative to the destination's own length, unlike the duration above: 0.5 enters the
    // destination halfway through, whatever state was left.
    float m_TransitionOffset;   // normalized start time of the destination
    float m_ExitTime;
    // Tells whether m_ExitTime counts at all. The time alone cannot show this, since it has a
    // nonzero default.
    bool m_HasExitTime;
    // Holds a TransitionInterruptionSource. It is signed to match the source parameter of the
    // interruption queries at the end of this header.
    SInt32 m_InterruptionSource;
    bool m_OrderedInterruption;
    bool m_CanTransitionToSelf;

    // The destination starts at 0, which is a real state index and not a "none" marker, so a
    // record that was never filled in looks like a transition to the first state. The exit time of
    // 0.9 has its flag off.
    TransitionConstant()
        : m_ConditionConstantCount(0), m_DestinationState(0), m_FullPathID(0), m_ID(0), m_UserID(0), m_TransitionDuration(0),
          m_TransitionOffset(0), m_ExitTime(0.9f), m_HasExitTime(false), m_InterruptionSource(kNoInterruption), m_OrderedInterruption(true),
          m_CanTransitionToSelf(false)
    {
    }

    static const char* GetTypeString() { return "TransitionConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The count goes first because the array call below takes it as its length; when reading,
        // it has to be known before the elements are.
        TransferBlobCount(transfer, m_ConditionConstantCount, "m_ConditionConstantCount");
        TransferBlobArray(transfer, m_ConditionConstantArray, m_ConditionConstantCount, "m_ConditionConstantArray");
        transfer.Transfer(m_DestinationState, "m_DestinationState");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_UserID, "m_UserID");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
        transfer.Transfer(m_HasExitTime, "m_HasExitTime");
        // The single bool before this leaves the stream off its boundary, and the alignment
        // restores it for the 32-bit field that follows. The two bools at the end share one
        // alignment. Moving a bool means moving the matching Align.
        transfer.Align();
        transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
        transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
        transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
        transfer.Align();
    }
};

// A lighter transition that only routes: it has conditions and a destination but no duration,
// offset or exit time. Those can only come from the TransitionConstant that led to the selector.
struct SelectorTransitionConstant
{
    // Uses the same encoding as TransitionConstant::m_DestinationState and so may name another
    // selector. A walk can go from 30001 to 30004 and then to state 7, which is why
    // EvaluateSelectors limits its number of steps.
    UInt32 m_Destination;
    UInt32 m_ConditionConstantCount;
    OffsetPtr<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;

    SelectorTransitionConstant() : m_Destination(0), m_ConditionConstantCount(0) {}

    static const char* GetTypeString() { return "SelectorTransitionConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The destination is stored ahead of the conditions here, whereas TransitionConstant
        // stores its conditions first. The two layouts are not interchangeable.
        transfer.Transfer(m_Destination, "m_Destination");
        TransferBlobCount(transfer, m_ConditionConstantCount, "m_ConditionConstantCount");
        TransferBlobArray(transfer, m_ConditionConstantArray, m_ConditionConstantCount, "m_ConditionConstantArray");
    }
};

struct SelectorStateConstant
{
    UInt32 m_TransitionConstantCount;
    OffsetPtr<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    UInt32 m_FullPathID; // of the nested machine it belongs to
    // Separates the two kinds of selector that kTransitionTypeEntrySelector and
    // kTransitionTypeExitSelector record in the transition type.
    bool m_IsEntry;

    SelectorStateConstant() : m_TransitionConstantCount(0), m_FullPathID(0), m_IsEntry(false) {}

    static const char* GetTypeString() { return "SelectorStateConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_TransitionConstantCount, "m_TransitionConstantCount");
        TransferBlobArray(transfer, m_TransitionConstantArray, m_TransitionConstantCount, "m_TransitionConstantArray");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_IsEntry, "m_IsEntry");
        transfer.Align();
    }
};

// The clips of one motion set's tree: their identifiers in node order, and
// the animation-set entry of the first.
struct LeafInfoConstant
{
    UInt32 m_Count;
    OffsetPtr<UInt32> m_IDArray;
    // CreateStateConstant leaves this at 0. With an offset of 10, the third identifier of
    // m_IDArray belongs to entry 12 of the animation set.
    UInt32 m_IndexOffset;

    LeafInfoConstant() : m_Count(0), m_IndexOffset(0) {}

    static const char* GetTypeString() { return "LeafInfoConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_Count, "m_Count");
        TransferBlobArray(transfer, m_IDArray, m_Count, "m_IDArray");
        transfer.Transfer(m_IndexOffset, "m_IndexOffset");
    }
};

struct StateConstant
{
    UInt32 m_TransitionConstantCount;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    // The two per-motion-set arrays share this count.
    UInt32 m_MotionSetCount;
    // Maps a motion set to a tree in m_BlendTreeConstantArray. For motion sets with tree A, no
    // tree and tree B, the indices are 0, -1 and 1, and two trees are stored. Check for -1 before
    // indexing.
    OffsetPtr<SInt32> m_BlendTreeConstantIndexArray; // -1: nothing played
    // Indexed by motion set, not by tree, so it also has an entry for a motion set whose tree
    // index is -1.
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    // Counts the stored trees and can be smaller than m_MotionSetCount, because motion sets
    // without a tree take no place in the array. Never use one count to walk the other's array.
    UInt32 m_BlendTreeCount;
    OffsetPtr<OffsetPtr<animation::BlendTreeConstant>> m_BlendTreeConstantArray;
    UInt32 m_NameID;
    UInt32 m_PathID;
    UInt32 m_FullPathID;
    UInt32 m_TagID;
    // Not included in the duration that DoBlendTreeEvaluation returns, so a caller that needs the
    // real playing time still has to apply it.
    float m_Speed;
    float m_CycleOffset;
    bool m_IKOnFeet;
    bool m_WriteDefaultValues;
    bool m_Loop;
    bool m_Mirror;

    // Speed starts at 1, so a default state plays at its normal rate instead of standing still. No
    // motion sets means no trees and nothing to play until the arrays are filled.
    StateConstant()
        : m_TransitionConstantCount(0), m_MotionSetCount(0), m_BlendTreeCount(0), m_NameID(0), m_PathID(0), m_FullPathID(0), m_TagID(0),
          m_Speed(1), m_CycleOffset(0), m_IKOnFeet(true), m_WriteDefaultValues(true), m_Loop(false), m_Mirror(false)
    {
    }

    // Lets stored data that names the path identifier by its older name load.
    static void InitializeClass();

    static const char* GetTypeString() { return "StateConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Declares the current layout version, against which the check at the end of this function
        // separates older data. A change to the field layout needs a higher number here and a
        // matching check for what the older data lacks.
        transfer.SetVersion(2);
        TransferBlobCount(transfer, m_TransitionConstantCount, "m_TransitionConstantCount");
        TransferBlobArray(transfer, m_TransitionConstantArray, m_TransitionConstantCount, "m_TransitionConstantArray");
        // The two per-motion-set arrays share one count, stored before each.
        TransferBlobCount(transfer, m_MotionSetCount, "m_MotionSetCount");
        TransferBlobArray(transfer, m_BlendTreeConstantIndexArray, m_MotionSetCount, "m_BlendTreeConstantIndexArray");
        // Shares the length read for the index array above, and the extra argument marks that
        // count as belonging to an earlier array. Both arrays therefore need exactly
        // m_MotionSetCount entries.
        TransferBlobArray(transfer, m_LeafInfoArray, m_MotionSetCount, "m_LeafInfoArray", kBlobCountOfEarlierArray);
        TransferBlobCount(transfer, m_BlendTreeCount, "m_BlendTreeCount");
        TransferBlobArray(transfer, m_BlendTreeConstantArray, m_BlendTreeCount, "m_BlendTreeConstantArray");
        transfer.Transfer(m_NameID, "m_NameID");
        // Older stored data may hold this field under another name, which InitializeClass makes
        // acceptable, so that call has to happen before such data is loaded.
        transfer.Transfer(m_PathID, "m_PathID");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_TagID, "m_TagID");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
        transfer.Transfer(m_WriteDefaultValues, "m_WriteDefaultValues");
        transfer.Transfer(m_Loop, "m_Loop");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
        // States of the first version had no cycle offset of their own.
        if (transfer.IsVersionSmallerOrEqual(1))
            m_CycleOffset = 0;
    }
};

struct StateMachineConstant
{
    // May not exceed 30000: a state with index 30000 could not be a destination, because that
    // number already means selector 0.
    UInt32 m_StateConstantCount;
    OffsetPtr<OffsetPtr<StateConstant>> m_StateConstantArray;
    // These transitions belong to no single state. When one of them is running, the memory records
    // its source state as -1 and its position in this list as the transition index.
    UInt32 m_AnyStateTransitionConstantCount;
    OffsetPtr<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    // Selectors have their own numbering from 0 and are not states. They never become the current
    // or next state; a destination naming one is resolved to a state first.
    UInt32 m_SelectorStateConstantCount;
    OffsetPtr<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    UInt32 m_DefaultState;
    // A machine with two synchronised layers has 3 motion sets: number 0 for its own layer, then
    // one per synchronised layer. The per-motion-set arrays of input, memory, workspace and output
    // follow this numbering.
    UInt32 m_MotionSetCount; // 1 plus the layers synchronised to this machine

    // These are the values of an empty machine. Default state 0 points at nothing until there is
    // at least one state, and a usable machine needs a motion-set count of at least 1.
    StateMachineConstant()
        : m_StateConstantCount(0), m_AnyStateTransitionConstantCount(0), m_SelectorStateConstantCount(0), m_DefaultState(0),
          m_MotionSetCount(0)
    {
    }

    static const char* GetTypeString() { return "StateMachineConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, m_StateConstantCount, "m_StateConstantCount");
        TransferBlobArray(transfer, m_StateConstantArray, m_StateConstantCount, "m_StateConstantArray");
        TransferBlobCount(transfer, m_AnyStateTransitionConstantCount, "m_AnyStateTransitionConstantCount");
        TransferBlobArray(transfer, m_AnyStateTransitionConstantArray, m_AnyStateTransitionConstantCount,
                          "m_AnyStateTransitionConstantArray");
        TransferBlobCount(transfer, m_SelectorStateConstantCount, "m_SelectorStateConstantCount");
        TransferBlobArray(transfer, m_SelectorStateConstantArray, m_SelectorStateConstantCount, "m_SelectorStateConstantArray");
        transfer.Transfer(m_DefaultState, "m_DefaultState");
        transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
    }
};

// Per instance ------------------------------------------------------------------------------

struct StateMachineMemory
{
    // Repeats the constant's count so that the memory can be transferred on its own, without the
    // constant at hand to give the array length.
    UInt32 m_MotionSetCount;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    UInt32 m_CurrentStateIndex;
    // Starts at 0, which is also a valid state index, so the value alone does not show that a next
    // state exists. Look at m_InTransition first.
    UInt32 m_NextStateIndex;
    UInt32 m_ExitStateIndex;
    // Because -1 covers two cases, it does not prove that the machine is at rest. Use
    // m_InTransition to learn whether a fade is running, and look up a TransitionConstant only
    // when this is not negative.
    SInt32 m_TransitionIndex;            // -1: none, or a requested cross-fade
    // Read together with m_TransitionIndex: source 3 with index 0 is the first transition of state
    // 3, and source -1 with index 2 is the third any-state transition. Both start at -1, so the
    // index has to be checked before -1 is taken to mean the any-state list.
    SInt32 m_TransitionSourceStateIndex; // -1: the any-state list
    // A combination of the kTransitionType bits. It starts as a plain transition, so a nonzero
    // value does not mean that one is running.
    UInt32 m_TransitionType;
    // Kept between steps so that the next one knows where the state stood and can report the
    // interval it covers, as m_PreviousTime to m_Time in StateNodeOutput.
    float m_CurrentStatePreviousTime;
    float m_NextStatePreviousTime;
    float m_CurrentStateDuration;
    float m_NextStateDuration;
    float m_ExitStateDuration;
    float m_TransitionStartTime;
    float m_TransitionTime;
    float m_TransitionDuration;
    float m_TransitionOffset;
    bool m_InInterruptedTransition;
    bool m_InTransition;
    bool m_InDynamicTransition;
    bool m_ActiveGotoState;

    StateMachineMemory()
        : m_MotionSetCount(0), m_CurrentStateIndex(0), m_NextStateIndex(0), m_ExitStateIndex(0), m_TransitionIndex(-1),
          m_TransitionSourceStateIndex(-1), m_TransitionType(kTransitionTypeTransition), m_CurrentStatePreviousTime(0),
          m_NextStatePreviousTime(0), m_CurrentStateDuration(0), m_NextStateDuration(0), m_ExitStateDuration(0), m_TransitionStartTime(0),
          m_TransitionTime(0), m_TransitionDuration(0), m_TransitionOffset(0), m_InInterruptedTransition(false), m_InTransition(false),
          m_InDynamicTransition(false), m_ActiveGotoState(false)
    {
    }

    static const char* GetTypeString() { return "StateMachineMemory"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The memory is transferred like the constants, so a new member that must survive between
        // steps has to be added here as well as to the constructor.
        TransferBlobCount(transfer, m_MotionSetCount, "m_MotionSetCount");
        TransferBlobArray(transfer, m_MotionSetAutoWeightArray, m_MotionSetCount, "m_MotionSetAutoWeightArray");
        transfer.Transfer(m_CurrentStateIndex, "m_CurrentStateIndex");
        transfer.Transfer(m_NextStateIndex, "m_NextStateIndex");
        transfer.Transfer(m_ExitStateIndex, "m_ExitStateIndex");
        transfer.Transfer(m_TransitionIndex, "m_TransitionIndex");
        transfer.Transfer(m_TransitionSourceStateIndex, "m_TransitionSourceStateIndex");
        transfer.Transfer(m_TransitionType, "m_TransitionType");
        transfer.Transfer(m_CurrentStatePreviousTime, "m_CurrentStatePreviousTime");
        transfer.Transfer(m_NextStatePreviousTime, "m_NextStatePreviousTime");
        transfer.Transfer(m_CurrentStateDuration, "m_CurrentStateDuration");
        transfer.Transfer(m_NextStateDuration, "m_NextStateDuration");
        transfer.Transfer(m_ExitStateDuration, "m_ExitStateDuration");
        transfer.Transfer(m_TransitionStartTime, "m_TransitionStartTime");
        transfer.Transfer(m_TransitionTime, "m_TransitionTime");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_InInterruptedTransition, "m_InInterruptedTransition");
        transfer.Transfer(m_InTransition, "m_InTransition");
        transfer.Transfer(m_InDynamicTransition, "m_InDynamicTransition");
        transfer.Transfer(m_ActiveGotoState, "m_ActiveGotoState");
    }
};

// A requested state (m_StateID not 0), or with m_StateID 0 the start of a
// transition's destination handed to the next state's evaluation.
struct GotoStateInfo
{
    // Identifier 0 is taken by the second use, so a state whose identifiers are all 0 cannot be
    // requested through this record.
    UInt32 m_StateID;
    float m_NormalizedTime;
    float m_TransitionDuration;
    float m_TransitionTime;
    // Needs the state's duration before it can be combined with m_NormalizedTime: 0.5 seconds into
    // a state lasting 2 seconds is 0.25 in normalized time.
    float m_DenormalizedTimeOffset; // seconds

    GotoStateInfo() : m_StateID(0), m_NormalizedTime(0), m_TransitionDuration(0), m_TransitionTime(0), m_DenormalizedTimeOffset(0) {}
};

struct StateMachineInput
{
    float m_DeltaTime;
    // Not const, unlike the parameters in TransitionInput: testing transitions reads the values,
    // while the step as a whole holds a writable pointer to them.
    ValueArray* m_Values;
    float* m_MotionSetWeights; // entry 0 is 1
    GotoStateInfo* m_GotoStateInfo;
    UInt32 m_FirstEval;
    StateMachineBehaviourPlayer* m_BehaviourPlayer;

    StateMachineInput()
        : m_DeltaTime(0), m_Values(nullptr), m_MotionSetWeights(nullptr), m_GotoStateInfo(nullptr), m_FirstEval(0),
          m_BehaviourPlayer(nullptr)
    {
    }
};

struct StateWorkspace
{
    // This and the next two arrays run in parallel, with m_MotionSetCount entries: entry i of all
    // three belongs to the tree of motion set i.
    animation::BlendTreeInput** m_BlendTreeInputArray;
    animation::BlendTreeOutput** m_BlendTreeOutputArray;
    animation::BlendTreeWorkspace** m_BlendTreeWorkspaceArray;
    UInt32 m_MotionSetCount;

    StateWorkspace()
        : m_BlendTreeInputArray(nullptr), m_BlendTreeOutputArray(nullptr), m_BlendTreeWorkspaceArray(nullptr), m_MotionSetCount(0)
    {
    }
};

struct StateMachineWorkspace
{
    // Sized when created for the largest tree in the machine, so any state fits without
    // allocating. Trees of 3, 12 and 5 nodes give a node capacity of 12. A constant with a larger
    // tree needs a new workspace.
    StateWorkspace* m_StateWorkspace;
    const ValueArrayConstant* m_ValuesConstant;
    // ResetTriggerConditions receives no parameter values, so it can only mark triggers here. The
    // parameters themselves stay unchanged until a separate step clears the marked ones.
    UInt8* m_ConsumedTriggers; // a byte per bool parameter slot

    StateMachineWorkspace() : m_StateWorkspace(nullptr), m_ValuesConstant(nullptr), m_ConsumedTriggers(nullptr) {}
};

// The clips one state plays in one motion set.
struct StateLeafList
{
    // Number of entries in use, which may not pass m_Capacity. The five arrays run in parallel:
    // index, weight, speed, mirror flag and cycle offset at position i describe one clip, so they
    // are filled and removed together.
    UInt32 m_Count;
    // Fixed by the leafCapacity given at creation. The arrays cannot grow during a step, so it has
    // to cover the most clips a state plays in one motion set.
    UInt32 m_Capacity;
    UInt32* m_ClipIndices;
    float* m_Weights;
    float* m_Speeds;
    bool* m_Mirrors;
    float* m_CycleOffsets;

    StateLeafList()
        : m_Count(0), m_Capacity(0), m_ClipIndices(nullptr), m_Weights(nullptr), m_Speeds(nullptr), m_Mirrors(nullptr),
          m_CycleOffsets(nullptr)
    {
    }
};

struct StateNodeOutput
{
    StateLeafList* m_MotionSetLeaves; // one per motion set
    float m_Time;
    float m_PreviousTime;
    UInt32 m_StateID;
    // Starts at kStateMessagesNone, which holds no callback bit, so an output that no state has
    // filled asks for no script calls.
    UInt32 m_Messages;
    // Off until a state is evaluated, although StateConstant turns it on by default. An unused
    // output therefore asks for no foot IK.
    bool m_IKOnFeet;
    bool m_WriteDefaultValues;

    StateNodeOutput()
        : m_MotionSetLeaves(nullptr), m_Time(0), m_PreviousTime(0), m_StateID(0), m_Messages(kStateMessagesNone), m_IKOnFeet(false),
          m_WriteDefaultValues(true)
    {
    }
};

struct StateMachineOutput
{
    float m_BlendFactor;
    // Both states are held by value, so they exist even when no fade is running. Their leaf lists
    // are separate arrays, and m_MotionSetCount gives the length of both.
    StateNodeOutput m_CurrentState;
    StateNodeOutput m_NextState;
    UInt32 m_MotionSetCount;
    bool m_TransitionInterrupted;

    StateMachineOutput() : m_BlendFactor(0), m_MotionSetCount(0), m_TransitionInterrupted(false) {}
};

struct StateOutput
{
    float m_StateDuration; // seconds
    StateNodeOutput* m_StateNodeOutput;

    StateOutput() : m_StateDuration(0), m_StateNodeOutput(nullptr) {}
};

struct TransitionInput
{
    // Const, so testing a transition cannot change a parameter. Several lists can be tried in one
    // step against the same values.
    const ValueArray* m_Values;
    float m_StateTime;
    float m_StateDuration;
    float m_CurrentTime;
    float m_PreviousTime;

    TransitionInput() : m_Values(nullptr), m_StateTime(0), m_StateDuration(0), m_CurrentTime(0), m_PreviousTime(0) {}
};

struct TransitionOutput
{
    bool m_DoTransition;
    // Lets the destination start as if the transition had fired exactly at the exit time. Without
    // it, the time a long step runs past that point would be lost and playback would depend on the
    // frame rate.
    float m_NextStateStartTime; // how far past the exit time the state went

    TransitionOutput() : m_DoTransition(false), m_NextStateStartTime(0) {}
};

// Context for testing transitions, not persistent memory like StateMachineMemory: it has no
// Transfer and only points at the parameter layout.
struct TransitionMemory
{
    const ValueArrayConstant* m_ValuesConstant;
    bool m_InTransition;

    TransitionMemory() : m_ValuesConstant(nullptr), m_InTransition(false) {}
};

// Construction ------------------------------------------------------------------------------
// Each destroying twin frees the arrays its constructor allocated and the
// record, never the records its pointers name. Every destroy accepts null.

// The identifier is kept for modes 1 to 4, 6 and 7, the threshold for 3, 4,
// 6 and 7.
ConditionConstant* CreateConditionConstant(UInt32 mode, UInt32 eventID, float threshold, memory::Allocator& allocator);
void DestroyConditionConstant(ConditionConstant* condition, memory::Allocator& allocator);
// The conditions are referenced, not owned, so they have to live as long as the transition. The
// selector, state and machine constructors below treat the records passed to them in the same way.
TransitionConstant* CreateTransitionConstant(ConditionConstant* const* conditions, UInt32 conditionCount, UInt32 destination,
                                             float duration, float offset, float exitTime, bool hasExitTime, SInt32 interruptionSource,
                                             bool orderedInterruption, bool canTransitionToSelf, UInt32 fullPathID, UInt32 id,
                                             UInt32 userID, memory::Allocator& allocator);
// The array naming the conditions goes with the transition. Collect those pointers first if
// nothing else holds them, or the conditions can no longer be reached to be destroyed.
void DestroyTransitionConstant(TransitionConstant* transition, memory::Allocator& allocator);
SelectorTransitionConstant* CreateSelectorTransitionConstant(ConditionConstant* const* conditions, UInt32 conditionCount,
                                                             UInt32 destination, memory::Allocator& allocator);
void DestroySelectorTransitionConstant(SelectorTransitionConstant* transition, memory::Allocator& allocator);
SelectorStateConstant* CreateSelectorStateConstant(SelectorTransitionConstant* const* transitions, UInt32 transitionCount,
                                                   UInt32 fullPathID, bool isEntry, memory::Allocator& allocator);
void DestroySelectorStateConstant(SelectorStateConstant* selector, memory::Allocator& allocator);
// Numbers the non-null trees 0, 1, ... in motion-set order and fills each
// motion set's leaf identifiers from its tree (offset 0).
StateConstant* CreateStateConstant(TransitionConstant* const* transitions, UInt32 transitionCount, float speed, bool ikOnFeet,
                                   bool writeDefaultValues, bool mirror, float cycleOffset, animation::BlendTreeConstant* const* blendTrees,
                                   UInt32 motionSetCount, UInt32 nameID, UInt32 pathID, UInt32 fullPathID, UInt32 tagID, bool loop,
                                   memory::Allocator& allocator);
// The state's transitions and blend trees survive this call. A full teardown therefore has to
// destroy them separately, with their pointers taken before the state is gone.
void DestroyStateConstant(StateConstant* state, memory::Allocator& allocator);
// The motion-set count is given here and again to CreateStateConstant for the states. They have to
// agree, because input, memory and output are created from the machine's constant while the trees
// are looked up per state.
StateMachineConstant* CreateStateMachineConstant(StateConstant* const* states, UInt32 stateCount, UInt32 defaultState,
                                                 TransitionConstant* const* anyStateTransitions, UInt32 anyStateTransitionCount,
                                                 SelectorStateConstant* const* selectors, UInt32 selectorCount, UInt32 motionSetCount,
                                                 memory::Allocator& allocator);
void DestroyStateMachineConstant(StateMachineConstant* constant, memory::Allocator& allocator);

StateMachineInput* CreateStateMachineInput(const StateMachineConstant* constant, memory::Allocator& allocator);
void DestroyStateMachineInput(StateMachineInput* input, memory::Allocator& allocator);
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant* constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* state, memory::Allocator& allocator);
StateWorkspace* CreateStateWorkspace(UInt32 motionSetCount, UInt32 nodeCapacity, UInt32 leafCapacity, memory::Allocator& allocator);
void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator);
// The node capacity is the largest node count of any tree of any state.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant* constant, UInt32 leafCapacity, memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant* constant, UInt32 leafCapacity, memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
StateOutput* CreateStateOutput(const StateConstant* state, memory::Allocator& allocator);
void DestroyStateOutput(StateOutput* output, memory::Allocator& allocator);

// Evaluation --------------------------------------------------------------------------------

void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                          StateMachineMemory& memory, StateMachineWorkspace& workspace, const animation::AnimationSet& animationSet);
// The memory keeps separate times and durations for the current and the next state, and isCurrent
// tells which of the two this call concerns. During a fade both states need evaluating.
void EvaluateState(const ValueArrayConstant& values, const StateConstant& state, const StateMachineInput& input, StateMachineMemory& memory,
                   StateOutput& output, StateWorkspace& workspace, bool isCurrent, const animation::AnimationSet& animationSet,
                   bool keepNextTime);
// The state's blended duration over its motion sets (before its speed).
float DoBlendTreeEvaluation(const StateConstant& state, StateOutput& output, StateWorkspace& workspace, const ValueArrayConstant& values,
                            const StateMachineInput& input, float weightScale, const animation::AnimationSet& animationSet);
// sourceStateIndex uses the convention of StateMachineMemory::m_TransitionSourceStateIndex, with
// -1 for the any-state list. It has to match the list passed in, or a transition taken from it
// would later be looked up in the wrong place.
bool EvaluateTransitions(const OffsetPtr<TransitionConstant>* transitions, UInt32 count, TransitionInput& transitionInput,
                         TransitionOutput& transitionOutput, TransitionMemory& transitionMemory, const StateMachineConstant* constant,
                         const StateMachineInput* input, StateMachineOutput* output, StateMachineMemory* memory,
                         StateMachineWorkspace* workspace, int sourceStateIndex);
// Input and memory are const, so the outcome goes to the output. The workspace is the one other
// thing it can change, and that is where consumed triggers are flagged.
void EvaluateTransition(const TransitionConstant* transition, const TransitionInput* input, TransitionOutput* output,
                        const TransitionMemory* memory, StateMachineWorkspace* workspace);
// Works on const data alone and cannot use up a trigger. Consuming is left to
// ResetTriggerConditions, so a transition with one true trigger and one false condition need not
// cost the trigger.
bool EvaluateCondition(const ConditionConstant* condition, const ValueArrayConstant* values, const ValueArray* parameters);
// Follows selectors from the destination to a state index: 0 when the
// sender is disabled, no selector transition is taken, or the walk passes
// more selectors than the machine has (selectors that lead to each other).
UInt32 EvaluateSelectors(const StateMachineConstant* constant, const ValueArrayConstant* values, const ValueArray* parameters,
                         UInt32 destination, const StateMachineInput* input, StateMachineMemory* memory, StateMachineWorkspace* workspace);
// Has no workspace parameter and so cannot flag triggers either; EvaluateSelectors, which does
// receive the workspace, is the level where that is possible.
bool EvaluateSelectorTransition(const SelectorTransitionConstant* transition, const ValueArrayConstant* values,
                                const ValueArray* parameters);
// Flags the triggers that mode-1 conditions of the list consume.
void ResetTriggerConditions(const OffsetPtr<ConditionConstant>* conditions, UInt32 count, const ValueArrayConstant* values,
                            StateMachineWorkspace* workspace);

// Queries -----------------------------------------------------------------------------------

// The first state whose full path, path or name identifier is id; -1 when none.
SInt32 GetStateIndex(const StateMachineConstant* constant, UInt32 id);
// The memory's source state index selects the list and its transition index the entry. A requested
// cross-fade has index -1 and no TransitionConstant, so handle that case before using the result.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant* constant, const StateMachineMemory* memory);
bool IsCurrentTransitionAnyState(const StateMachineMemory* memory);
// Takes a motion set, not a tree index; the two differ once a motion set has no tree. A motion set
// whose stored index is -1 has no tree to return.
const animation::BlendTreeConstant* GetBlendTreeConstant(const StateConstant& state, int motionSet);
float GetStateMirrorOffset(const StateConstant& state);
bool IsDisabled(const StateMachineInput* input);
// Gives the number of positions that GetTransitionSource can be asked for. The lists allowed to
// interrupt are found by counting the position up from 0 and stopping before this value.
UInt32 GetTransitionInterruptionSourceCount(SInt32 source);
TransitionSource GetTransitionSource(SInt32 source, UInt32 position);
SInt32 GetTransitionSourceIndex(SInt32 source, TransitionSource transitionSource);
// Turns a list into the state index kept in the memory: -1 for the any-state list, otherwise the
// index of the current or next state. The answer depends on the memory, so take it before a step
// changes those indices.
SInt32 GetTransitionSourceStateIndex(TransitionSource transitionSource, const StateMachineMemory* memory);
const OffsetPtr<TransitionConstant>* GetTransitionArray(TransitionSource transitionSource, const StateMachineConstant* constant,
                                                        const StateMachineMemory* memory);
// The length of the array GetTransitionArray returns for the same arguments. Ask for both before
// the memory changes, since a new current or next state would pair one state's array with
// another's count.
UInt32 GetTransitionCount(TransitionSource transitionSource, const StateMachineConstant* constant, const StateMachineMemory* memory);
} // namespace statemachine
} // namespace gaitrix

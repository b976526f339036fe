/*
 * Walks a controller constant from its layers through state machines, selectors, states,
 * transitions and blend trees to its parameter defaults, and returns a text that names the first
 * bad field. An array is proved present and long enough before a later step indexes it, so the
 * order of the checks matters. Each check returns a bool; one that fails has stored its text in
 * the shared fault string, and its false is passed up at once, so that nothing behind the bad
 * field is read.
 */
#include "Runtime/gaitrix/animation/ControllerCheck.h"

#include <vector>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/BlendTree.h"

namespace gaitrix
{
namespace animation
{
namespace
{
using statemachine::ConditionConstant;
using statemachine::SelectorStateConstant;
using statemachine::SelectorTransitionConstant;
using statemachine::StateConstant;
using statemachine::StateMachineConstant;
using statemachine::TransitionConstant;

// A counted array of offset pointers whose elements are all present.
template <class T> bool HasRecords(const OffsetPtr<OffsetPtr<T>>& array, UInt32 count)
{
    // An empty array passes whatever its pointer holds, since no element of it will be read.
    if (count == 0)
        return true;
    if (array.IsNull())
        return false;
    // Callers dereference the elements without another test, so a single null among the first
    // count entries fails the whole array.
    for (UInt32 i = 0; i < count; ++i)
    {
        if (array[i].IsNull())
            return false;
    }
    return true;
}

// The counterpart for arrays that hold their elements in place: there are no inner pointers to
// test, so the array's own presence is enough. A null array passes when count is 0.
template <class T> bool HasValues(const OffsetPtr<T>& array, UInt32 count)
{
    return count == 0 || !array.IsNull();
}

// Carries the fault text through the nested checks. It is meant for one run: fault is not cleared
// at the start of a check, so a second run on the same object could still show the text of the
// first.
struct Checker
{
    // Empty until Fail writes it, and an empty string at the end means that no check failed.
    std::string fault;

    // Returns false in every case, so that a check can record its fault and leave in one
    // statement. The text contains at least the ": " between its two parts, so a recorded fault is
    // never mistaken for the empty string of success.
    bool Fail(const std::string& where, const std::string& what)
    {
        fault = where + ": " + what;
        return false;
    }

    // One number names either a state or a selector: values below kSelectorStateBase are state
    // indices, the rest are selector indices with the base added. noneAllowed lets kNoStateIndex
    // through, which selector transitions may use and state transitions may not.
    bool Destination(const std::string& where, const char* field, UInt32 destination, const StateMachineConstant& machine, bool noneAllowed)
    {
        // This test has to come first, because the marker would otherwise be read as an ordinary
        // state or selector number.
        if (noneAllowed && destination == statemachine::kNoStateIndex)
            return true;
        if (destination < statemachine::kSelectorStateBase)
        {
            if (destination >= machine.m_StateConstantCount)
                return Fail(where, Format("%s %u names state %u of %u", field, destination, destination, machine.m_StateConstantCount));
            return true;
        }
        // The subtraction cannot wrap, as smaller values have returned above. For example,
        // kSelectorStateBase + 4 gives selector 4, which fails in a machine with 2 selectors and
        // passes in one with 5.
        const UInt32 selector = destination - statemachine::kSelectorStateBase;
        if (selector >= machine.m_SelectorStateConstantCount)
            return Fail(where, Format("%s %u names selector %u of %u", field, destination, selector, machine.m_SelectorStateConstantCount));
        return true;
    }

    // Only the presence of the records is tested here; the parameters that a condition refers to
    // are not looked at.
    bool Conditions(const std::string& where, const OffsetPtr<OffsetPtr<ConditionConstant>>& array, UInt32 count)
    {
        if (!HasRecords(array, count))
            return Fail(where, "m_ConditionConstantArray misses records");
        return true;
    }

    // Serves both the transitions of a state and those from any state. The machine is passed along
    // because destinations are indices into its states and selectors, not into the array being
    // checked.
    bool Transitions(const std::string& where, const OffsetPtr<OffsetPtr<TransitionConstant>>& array, UInt32 count,
                     const StateMachineConstant& machine)
    {
        if (!HasRecords(array, count))
            return Fail(where, "m_TransitionConstantArray misses records");
        for (UInt32 t = 0; t < count; ++t)
        {
            const TransitionConstant& transition = *array[t];
            const std::string at = Format("%s, transition %u", where.c_str(), t);
            // Conditions and Destination have stored their own text with the transition's place in
            // it, so the false is passed on without calling Fail again, which would overwrite that
            // text.
            if (!Conditions(at, transition.m_ConditionConstantArray, transition.m_ConditionConstantCount) ||
                !Destination(at, "m_DestinationState", transition.m_DestinationState, machine, false))
                return false;
        }
        return true;
    }

    // Enough entries for n children in every array the node's method reads.
    bool NodeData(const std::string& where, const BlendTreeNodeConstant& node)
    {
        // Widened to 64 bits so that n * n below does not wrap: 70000 children need 4900000000
        // pairs, which no longer fits in 32 bits.
        const UInt64 n = node.m_ChildCount;
        if (n == 0)
            return true;
        switch (node.m_BlendType)
        {
        // The data may hold more thresholds than the node has children, but not fewer. Its own
        // count must also be backed by an array, hence the second test with the data's count
        // instead of n.
        case kBlend1d:
            if (node.m_Blend1dData.IsNull() || node.m_Blend1dData->m_ChildCount < n ||
                !HasValues(node.m_Blend1dData->m_ChildThresholdArray, node.m_Blend1dData->m_ChildCount))
                return Fail(where, Format("m_ChildThresholdArray holds fewer than %llu thresholds", static_cast<unsigned long long>(n)));
            return true;
        case kBlendDirect:
            if (node.m_BlendDirectData.IsNull() || node.m_BlendDirectData->m_ChildCount < n ||
                !HasValues(node.m_BlendDirectData->m_ChildBlendEventIDArray, node.m_BlendDirectData->m_ChildCount))
                return Fail(where, Format("m_ChildBlendEventIDArray holds fewer than %llu parameters", static_cast<unsigned long long>(n)));
            return true;
        // What remains are the two-dimensional methods, which share m_Blend2dData. Tree has
        // already refused types above kBlendDirect, so no unknown type arrives here.
        default:
            break;
        }
        if (node.m_Blend2dData.IsNull())
            return Fail(where, "m_Blend2dData is missing");
        const Blend2dDataConstant& data = *node.m_Blend2dData;
        if (data.m_ChildCount < n || !HasValues(data.m_ChildPositionArray, data.m_ChildCount))
            return Fail(where, Format("m_ChildPositionArray holds fewer than %llu positions", static_cast<unsigned long long>(n)));
        // This method needs the positions alone, so the magnitudes, pairs and neighbour lists may
        // be absent for it.
        if (node.m_BlendType == kBlendSimpleDirectional)
            return true;
        if (node.m_BlendType == kBlendFreeformDirectional &&
            (data.m_ChildMagnitudeCount < n || !HasValues(data.m_ChildMagnitudeArray, data.m_ChildMagnitudeCount)))
            return Fail(where, Format("m_ChildMagnitudeArray holds fewer than %llu magnitudes", static_cast<unsigned long long>(n)));
        // One entry for each ordered pair of children: 4 children need 16. The vectors and the
        // inverse magnitudes share a single count, so both arrays are tested against it.
        if (data.m_ChildPairCount < n * n || !HasValues(data.m_ChildPairVectorArray, data.m_ChildPairCount) ||
            !HasValues(data.m_ChildPairAvgMagInvArray, data.m_ChildPairCount))
            return Fail(where, Format("m_ChildPairVectorArray holds fewer than %llu pairs", static_cast<unsigned long long>(n * n)));
        if (data.m_ChildNeighborListCount < n || !HasValues(data.m_ChildNeighborListArray, data.m_ChildNeighborListCount))
            return Fail(where, Format("m_ChildNeighborListArray holds fewer than %llu lists", static_cast<unsigned long long>(n)));
        for (UInt64 i = 0; i < n; ++i)
        {
            const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
            if (!HasValues(list.m_NeighborArray, list.m_Count))
                return Fail(where, Format("neighbour list %llu misses its entries", static_cast<unsigned long long>(i)));
            for (UInt32 k = 0; k < list.m_Count; ++k)
            {
                // Neighbours are child positions within this node, from 0 to n - 1, and not node
                // indices of the tree.
                if (list.m_NeighborArray[k] >= n)
                    return Fail(where, Format("neighbour list %llu names child %u of %llu", static_cast<unsigned long long>(i),
                                              list.m_NeighborArray[k], static_cast<unsigned long long>(n)));
            }
        }
        return true;
    }

    // Works in three passes: the links from parent to child, then the search for cycles, then the
    // blend data of each node. The first pass must be complete before the second, which follows
    // the parents it recorded.
    bool Tree(const std::string& where, const BlendTreeConstant& tree)
    {
        if (!HasRecords(tree.m_NodeArray, tree.m_NodeCount))
            return Fail(where, "m_NodeArray misses records");
        // Every node has one parent at most and the root none; following
        // parents from any node must end, so that no walk goes round.
        std::vector<UInt32> parent(tree.m_NodeCount, statemachine::kNoStateIndex);
        // kNoStateIndex serves in parent as the mark for a node that no one has claimed yet.
        for (UInt32 i = 0; i < tree.m_NodeCount; ++i)
        {
            const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
            const std::string at = Format("%s, node %u", where.c_str(), i);
            if (node.m_BlendType > kBlendDirect)
                return Fail(at, Format("m_BlendType %u is not a blending method", node.m_BlendType));
            if (!HasValues(node.m_ChildIndices, node.m_ChildCount))
                return Fail(at, "m_ChildIndices misses its entries");
            for (UInt32 c = 0; c < node.m_ChildCount; ++c)
            {
                const UInt32 child = node.m_ChildIndices[c];
                if (child >= tree.m_NodeCount)
                    return Fail(at, Format("m_ChildIndices names node %u of %u", child, tree.m_NodeCount));
                // Node 0 is the root, so it may not be a child at all. A node named twice, by two
                // parents or twice by the same one, fails at the second mention, because its entry
                // in parent is already set.
                if (child == 0 || parent[child] != statemachine::kNoStateIndex)
                    return Fail(at, Format("m_ChildIndices names node %u, which has a parent already", child));
                parent[child] = i;
            }
        }
        // Single parents alone do not rule out a ring apart from the root, such as node 1 naming
        // node 2 and node 2 naming node 1.
        for (UInt32 i = 0; i < tree.m_NodeCount; ++i)
        {
            UInt32 steps = 0;
            for (UInt32 at = i; parent[at] != statemachine::kNoStateIndex; at = parent[at])
            {
                // A path without repetition has fewer links than there are nodes, so a longer walk
                // must be going round. In the ring of nodes 1 and 2 in a tree of 3, the fourth
                // step reports it.
                if (++steps > tree.m_NodeCount)
                    return Fail(Format("%s, node %u", where.c_str(), i), "m_ChildIndices links the nodes in a cycle");
            }
        }
        for (UInt32 i = 0; i < tree.m_NodeCount; ++i)
        {
            if (!NodeData(Format("%s, node %u", where.c_str(), i), *tree.m_NodeArray[i]))
                return false;
        }
        return true;
    }

    // Checks one state with its transitions and blend trees. The loop over motion sets reads two
    // arrays by the same index, so both are proved present before it starts.
    bool State(const std::string& where, const StateConstant& state, const StateMachineConstant& machine)
    {
        if (!Transitions(where, state.m_TransitionConstantArray, state.m_TransitionConstantCount, machine))
            return false;
        // The counts must be equal because layers select a motion set by a number that is checked
        // against the machine's count, and that number is then used for every state.
        if (state.m_MotionSetCount != machine.m_MotionSetCount)
            return Fail(where, Format("m_BlendTreeConstantIndexArray holds %u motion sets of the machine's %u", state.m_MotionSetCount,
                                      machine.m_MotionSetCount));
        if (!HasValues(state.m_BlendTreeConstantIndexArray, state.m_MotionSetCount) ||
            !HasValues(state.m_LeafInfoArray, state.m_MotionSetCount))
            return Fail(where, "m_BlendTreeConstantIndexArray misses its entries");
        if (!HasRecords(state.m_BlendTreeConstantArray, state.m_BlendTreeCount))
            return Fail(where, "m_BlendTreeConstantArray misses records");
        for (UInt32 m = 0; m < state.m_MotionSetCount; ++m)
        {
            const SInt32 index = state.m_BlendTreeConstantIndexArray[m];
            // The index -1 stands for a motion set without a blend tree and is accepted. Other
            // negative values are caught before the cast, which would turn them into large
            // unsigned numbers.
            if (index != -1 && (index < 0 || static_cast<UInt32>(index) >= state.m_BlendTreeCount))
                return Fail(where, Format("m_BlendTreeConstantIndexArray names blend tree %d of %u", index, state.m_BlendTreeCount));
            if (!HasValues(state.m_LeafInfoArray[m].m_IDArray, state.m_LeafInfoArray[m].m_Count))
                return Fail(where, "m_LeafInfoArray misses its entries");
        }
        for (UInt32 b = 0; b < state.m_BlendTreeCount; ++b)
        {
            if (!Tree(Format("%s, blend tree %u", where.c_str(), b), *state.m_BlendTreeConstantArray[b]))
                return false;
        }
        return true;
    }

    // The selectors' and states' record arrays are tested first, since the loops below dereference
    // their elements. The transitions from any state are checked with the machine's own counts as
    // limits.
    bool Machine(const std::string& where, const StateMachineConstant& machine)
    {
        if (!HasRecords(machine.m_StateConstantArray, machine.m_StateConstantCount))
            return Fail(where, "m_StateConstantArray misses records");
        if (!HasRecords(machine.m_SelectorStateConstantArray, machine.m_SelectorStateConstantCount))
            return Fail(where, "m_SelectorStateConstantArray misses records");
        // A machine without states has no valid default, so the field is ignored there. A
        // transition to a state then fails in Destination, as no index is below 0.
        if (machine.m_StateConstantCount > 0 && machine.m_DefaultState >= machine.m_StateConstantCount)
            return Fail(where,
                        Format("m_DefaultState %u is not below the %u states", machine.m_DefaultState, machine.m_StateConstantCount));
        if (!Transitions(where + ", any state", machine.m_AnyStateTransitionConstantArray, machine.m_AnyStateTransitionConstantCount,
                         machine))
            return false;
        for (UInt32 s = 0; s < machine.m_SelectorStateConstantCount; ++s)
        {
            const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[s];
            const std::string at = Format("%s, selector %u", where.c_str(), s);
            if (!HasRecords(selector.m_TransitionConstantArray, selector.m_TransitionConstantCount))
                return Fail(at, "m_TransitionConstantArray misses records");
            for (UInt32 t = 0; t < selector.m_TransitionConstantCount; ++t)
            {
                const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
                const std::string route = Format("%s, transition %u", at.c_str(), t);
                if (!Conditions(route, transition.m_ConditionConstantArray, transition.m_ConditionConstantCount) ||
                    !Destination(route, "m_Destination", transition.m_Destination, machine, true))
                    return false;
            }
        }
        for (UInt32 s = 0; s < machine.m_StateConstantCount; ++s)
        {
            if (!State(Format("%s, state %u", where.c_str(), s), *machine.m_StateConstantArray[s], machine))
                return false;
        }
        return true;
    }

    // Matches each parameter in the layout with the default array of its type. The index counts
    // within that type: with 2 floats and 5 ints, a float with index 3 fails though an int with
    // index 3 passes.
    bool Values(const ControllerConstant& controller)
    {
        if (controller.m_Values.IsNull() || controller.m_DefaultValues.IsNull())
            return Fail("controller", "m_Values or m_DefaultValues is missing");
        const ValueArrayConstant& layout = *controller.m_Values;
        const ValueArray& defaults = *controller.m_DefaultValues;
        if (!HasValues(layout.m_ValueArray, layout.m_Count) || !HasValues(defaults.m_BoolValues, defaults.m_BoolCount) ||
            !HasValues(defaults.m_IntValues, defaults.m_IntCount) || !HasValues(defaults.m_FloatValues, defaults.m_FloatCount) ||
            !HasValues(defaults.m_PositionValues, defaults.m_PositionCount) ||
            !HasValues(defaults.m_QuaternionValues, defaults.m_QuaternionCount) ||
            !HasValues(defaults.m_ScaleValues, defaults.m_ScaleCount))
            return Fail("controller", "m_Values or m_DefaultValues misses its entries");
        for (UInt32 v = 0; v < layout.m_Count; ++v)
        {
            const ValueConstant& value = layout.m_ValueArray[v];
            UInt32 slots;
            switch (value.m_Type)
            {
            case kValueTypeFloat:
                slots = defaults.m_FloatCount;
                break;
            case kValueTypeInt:
                slots = defaults.m_IntCount;
                break;
            // Triggers are stored among the bools, so both types are limited by the same count.
            case kValueTypeBool:
            case kValueTypeTrigger:
                slots = defaults.m_BoolCount;
                break;
            case kValueTypePosition:
                slots = defaults.m_PositionCount;
                break;
            case kValueTypeQuaternion:
                slots = defaults.m_QuaternionCount;
                break;
            case kValueTypeScale:
                slots = defaults.m_ScaleCount;
                break;
            default:
                continue; // a value without storage is never read
            }
            if (value.m_Index >= slots)
                return Fail(Format("value %u", v), Format("m_Index %u is not below the %u values of its type", value.m_Index, slots));
        }
        return true;
    }

    // The entry to all other checks. The two record arrays come first because the layer loop reads
    // from both of them.
    bool Controller(const ControllerConstant& controller)
    {
        if (!HasRecords(controller.m_LayerArray, controller.m_LayerCount))
            return Fail("controller", "m_LayerArray misses records");
        if (!HasRecords(controller.m_StateMachineArray, controller.m_StateMachineCount))
            return Fail("controller", "m_StateMachineArray misses records");
        for (UInt32 l = 0; l < controller.m_LayerCount; ++l)
        {
            const LayerConstant& layer = *controller.m_LayerArray[l];
            const std::string at = Format("layer %u", l);
            // A layer may go without a state machine; its motion set index then has no meaning and
            // is not checked.
            if (layer.m_StateMachineIndex == kLayerNoStateMachine)
                continue;
            if (layer.m_StateMachineIndex >= controller.m_StateMachineCount)
                return Fail(at, Format("m_StateMachineIndex %u is not below the %u state machines", layer.m_StateMachineIndex,
                                       controller.m_StateMachineCount));
            const StateMachineConstant& machine = *controller.m_StateMachineArray[layer.m_StateMachineIndex];
            // The index must fit the machine that this layer uses. Several layers can share one
            // machine and differ only in this number.
            if (layer.m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
                return Fail(at, Format("m_StateMachineMotionSetIndex %u is not below the machine's %u motion sets",
                                       layer.m_StateMachineMotionSetIndex, machine.m_MotionSetCount));
        }
        // Machines are checked on their own rather than through the layers, so one that no layer
        // uses is checked too, and one that several layers share is checked once.
        for (UInt32 m = 0; m < controller.m_StateMachineCount; ++m)
        {
            if (!Machine(Format("state machine %u", m), *controller.m_StateMachineArray[m]))
                return false;
        }
        return Values(controller);
    }
};
} // namespace

std::string FindControllerConstantFault(const ControllerConstant& controller)
{
    Checker checker;
    // The returned bool can be dropped, because fault is empty exactly when it is true.
    checker.Controller(controller);
    return checker.fault;
}
} // namespace animation
} // namespace gaitrix

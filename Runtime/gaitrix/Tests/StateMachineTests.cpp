// State machines: exit times and conditions over tables of cases, trigger
// consumption, the self-transition refusal, zero-length and requested
// cross-fades, selectors (with a pair that leads to each other), state
// durations under speed, the sender disabling itself, every row of the
// ordered-interruption table, and a long trace against a table written out
// by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/gaitrix/statemachine/StateMachine.h"

using namespace gaitrix;
using namespace gaitrix::statemachine;
using gaitrix::animation::AnimationSet;
using gaitrix::animation::AnimationSetClip;
using gaitrix::animation::BlendTreeConstant;
using gaitrix::animation::ClipMuscleConstant;
using gaitrix::memory::GaitrixAllocator;

namespace statemachinetest
{
// Every create and destroy call in these tests uses this one allocator, so no fixture has to
// remember where a record came from.
GaitrixAllocator& Alloc()
{
    static GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

// Comparisons with NaN are false except for "not equal", and the condition table below expects the
// same of the evaluator.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Parameters by identifier: identifier i + 1 is entry i.
struct Parameters
{
    // The layout gives each parameter its type and its index; the numbers themselves are in the
    // separate value array.
    ValueArrayConstant* layout;
    ValueArray* values;

    explicit Parameters(const std::vector<UInt32>& types)
    {
        layout = CreateValueArrayConstant(types.data(), UInt32(types.size()), Alloc());
        // Counting from 1 leaves 0 free to mean "no parameter". The identifiers are set before the
        // value array is made from the layout.
        for (UInt32 i = 0; i < layout->m_Count; ++i)
            layout->m_ValueArray[i].m_ID = i + 1;
        values = CreateValueArray(layout, Alloc());
    }
    ~Parameters()
    {
        DestroyValueArray(values, Alloc());
        DestroyValueArrayConstant(layout, Alloc());
    }
    // Valid for identifiers from 1 to the number of types. An identifier of 0 would wrap around,
    // so unknown parameters are tested through conditions and not through this helper.
    const ValueConstant& Entry(UInt32 id) const { return layout->m_ValueArray[id - 1]; }
    // The index leads into the array of one kind of value, and triggers share the bool array,
    // which is why SetBool and GetBool serve them too. The type is not checked: the caller has to
    // pick the setter that fits the identifier.
    void SetBool(UInt32 id, bool v) { values->m_BoolValues[Entry(id).m_Index] = v; }
    bool GetBool(UInt32 id) const { return values->m_BoolValues[Entry(id).m_Index]; }
    void SetInt(UInt32 id, SInt32 v) { values->m_IntValues[Entry(id).m_Index] = v; }
    void SetFloat(UInt32 id, float v) { values->m_FloatValues[Entry(id).m_Index] = v; }
};

// A sender that records its calls and can turn itself off from inside one.
struct RecordingSender : StateMachineBehaviourPlayer
{
    // Reported back to the machine through IsSenderEnabled, so a test can see how the machine
    // reacts when the value changes in the middle of a step.
    bool enabled = true;
    bool disableOnFire = false;
    std::vector<std::pair<UInt32, UInt32>> fired;

    bool IsSenderEnabled() const override { return enabled; }
    void FireStateMachineBehaviour(UInt32 fullPathID, UInt32 message) override
    {
        fired.push_back({fullPathID, message});
        // Turned off after the call was recorded, so the message that caused it still appears in
        // the list.
        if (disableOnFire)
            enabled = false;
    }
};

struct StateSpec
{
    // A length of 0 leaves the state without a blend tree, but it still gets a clip entry, so
    // entry and state numbers stay equal.
    float clipLength = 1.0f; // seconds; 0 for a state that plays nothing
    float speed = 1.0f;
    bool mirror = false;
    UInt32 nameID = 0;
};

// Transition of a machine under construction: destination, conditions
// (mode, parameter, threshold), exit time and the rest.
struct TransitionSpec
{
    // Either a state index or kSelectorStateBase plus a selector index, in which case the
    // selectors decide which state is reached.
    UInt32 destination = 0;
    std::vector<std::tuple<UInt32, UInt32, float>> conditions;
    // A fraction of the source state's cycle: 0.2 takes 0.2 s in a state that lasts 1 s.
    float duration = 0.25f;
    float offset = 0.0f;
    bool hasExitTime = false;
    // Has an effect just when hasExitTime is set.
    float exitTime = 0.9f;
    SInt32 interruption = kNoInterruption;
    bool ordered = false;
    bool toSelf = false;
};

struct SelectorSpec
{
    bool isEntry = true;
    UInt32 fullPathID = 0;
    // Tried in order, and the first whose conditions hold is taken, so one with an empty condition
    // list belongs at the end as the fallback.
    std::vector<std::pair<UInt32, std::vector<std::tuple<UInt32, UInt32, float>>>> transitions; // destination, conditions
};

// A machine built through the construction functions, one clip entry per
// state (a single-leaf tree of clip identifier 100 + state), with its input,
// memory, workspace and output.
class Machine
{
public:
    Machine(Parameters& parameters, const std::vector<StateSpec>& states, const std::vector<std::vector<TransitionSpec>>& transitions,
            const std::vector<TransitionSpec>& anyState, const std::vector<SelectorSpec>& selectors = {})
        : m_Parameters(parameters)
    {
        // One element more than there are states, so the arrays are not empty even for a machine
        // without states.
        m_Clips.reset(new ClipMuscleConstant[states.size() + 1]);
        m_Entries.reset(new AnimationSetClip[states.size() + 1]);
        std::vector<StateConstant*> stateRecords;
        for (size_t s = 0; s < states.size(); ++s)
        {
            std::vector<TransitionConstant*> list;
            // The transition table may be shorter than the state list; states past its end get no
            // transitions.
            if (s < transitions.size())
                for (const TransitionSpec& t : transitions[s])
                    list.push_back(MakeTransition(t));
            BlendTreeConstant* tree = nullptr;
            if (states[s].clipLength > 0.0f)
            {
                tree = animation::CreateBlendTreeConstant(UInt32(100 + s), Alloc());
                m_Trees.push_back(tree);
            }
            m_Clips[s].m_StartTime = 0.0f;
            m_Clips[s].m_StopTime = states[s].clipLength;
            m_Entries[s].m_Clip = &m_Clips[s];
            // State s gets 1000 + s as its full path, which the output reports as the state's
            // identifier. The tests rely on this when they expect 1001 or subtract 1000 to get
            // back to the index.
            StateConstant* state =
                CreateStateConstant(list.data(), UInt32(list.size()), states[s].speed, false, true, states[s].mirror, 0.0f, &tree, 1,
                                    states[s].nameID, UInt32(2000 + s), UInt32(1000 + s), 0, true, Alloc());
            // Sends the state's single leaf to clip entry s. Without the offset all states would
            // share the first entry.
            state->m_LeafInfoArray[0].m_IndexOffset = UInt32(s);
            stateRecords.push_back(state);
        }
        m_States = stateRecords;
        std::vector<TransitionConstant*> any;
        for (const TransitionSpec& t : anyState)
            any.push_back(MakeTransition(t));
        std::vector<SelectorStateConstant*> selectorRecords;
        for (const SelectorSpec& spec : selectors)
        {
            std::vector<SelectorTransitionConstant*> list;
            for (const auto& t : spec.transitions)
            {
                std::vector<ConditionConstant*> conditions = MakeConditions(t.second);
                SelectorTransitionConstant* record =
                    CreateSelectorTransitionConstant(conditions.data(), UInt32(conditions.size()), t.first, Alloc());
                // Stored in a member as well as in the list: the list dies with this loop, and the
                // destructor needs the record later.
                m_SelectorTransitions.push_back(record);
                list.push_back(record);
            }
            SelectorStateConstant* selector =
                CreateSelectorStateConstant(list.data(), UInt32(list.size()), spec.fullPathID, spec.isEntry, Alloc());
            m_Selectors.push_back(selector);
            selectorRecords.push_back(selector);
        }
        // The machine starts in state 0 and has one motion set. The states, transitions and
        // selectors it is given remain the property of this class.
        constant = CreateStateMachineConstant(stateRecords.data(), UInt32(stateRecords.size()), 0, any.data(), UInt32(any.size()),
                                              selectorRecords.data(), UInt32(selectorRecords.size()), 1, Alloc());
        m_Set.m_ClipCount = UInt32(states.size());
        m_Set.m_ClipConstant = m_Entries.get();
        m_Set.m_MaxBlendState = 2;
        input = CreateStateMachineInput(constant, Alloc());
        memory = CreateStateMachineMemory(constant, Alloc());
        workspace = CreateStateMachineWorkspace(constant, 4, Alloc());
        output = CreateStateMachineOutput(constant, 4, Alloc());
        // One mark per bool value, since triggers are kept among the bools and share their index.
        // The extra element keeps the pointer usable when there are no bools.
        m_Triggers.assign(parameters.values->m_BoolCount + 1, 0);
        workspace->m_ValuesConstant = parameters.layout;
        workspace->m_ConsumedTriggers = m_Triggers.data();
        input->m_Values = parameters.values;
        // The input now points at members of this object, so the object must stay where it is. The
        // unique_ptr members rule out copying, and the declared destructor means that no move is
        // generated. The parameters have to outlive the machine.
        input->m_MotionSetWeights = &m_MotionSetWeight;
        input->m_GotoStateInfo = &gotoInfo;
        input->m_BehaviourPlayer = &sender;
    }

    ~Machine()
    {
        // What was made from the constant goes first, then the constant, then the records that it
        // refers to. Every record was created separately and is freed from its own list, since
        // destroying the machine constant does not free its parts.
        DestroyStateMachineOutput(output, Alloc());
        DestroyStateMachineWorkspace(workspace, Alloc());
        DestroyStateMachineMemory(memory, Alloc());
        DestroyStateMachineInput(input, Alloc());
        DestroyStateMachineConstant(constant, Alloc());
        for (StateConstant* s : m_States)
            DestroyStateConstant(s, Alloc());
        for (BlendTreeConstant* t : m_Trees)
            animation::DestroyBlendTreeConstant(t, Alloc());
        for (TransitionConstant* t : m_Transitions)
            DestroyTransitionConstant(t, Alloc());
        for (SelectorTransitionConstant* t : m_SelectorTransitions)
            DestroySelectorTransitionConstant(t, Alloc());
        for (SelectorStateConstant* s : m_Selectors)
            DestroySelectorStateConstant(s, Alloc());
        for (ConditionConstant* c : m_Conditions)
            DestroyConditionConstant(c, Alloc());
    }

    // Runs one evaluation with the time step in seconds. The consumed marks are not touched here;
    // clearing them and resetting the parameters is up to the test.
    void Step(float dt)
    {
        input->m_DeltaTime = dt;
        EvaluateStateMachine(*constant, *input, *output, *memory, *workspace, m_Set);
    }
    bool TriggerConsumed(UInt32 id) const { return m_Triggers[m_Parameters.Entry(id).m_Index] != 0; }
    void ClearTriggers() { std::fill(m_Triggers.begin(), m_Triggers.end(), 0); }

    StateMachineConstant* constant = nullptr;
    StateMachineInput* input = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    // Just the details of a request: it takes effect when a test also sets m_ActiveGotoState in
    // the memory before a step.
    GotoStateInfo gotoInfo;
    RecordingSender sender;

private:
    // The returned vector is a temporary list for a create call, while the records themselves stay
    // in m_Conditions until the destructor.
    std::vector<ConditionConstant*> MakeConditions(const std::vector<std::tuple<UInt32, UInt32, float>>& specs)
    {
        std::vector<ConditionConstant*> conditions;
        for (const auto& c : specs)
        {
            ConditionConstant* condition = CreateConditionConstant(std::get<0>(c), std::get<1>(c), std::get<2>(c), Alloc());
            m_Conditions.push_back(condition);
            conditions.push_back(condition);
        }
        return conditions;
    }
    // Used for the lists of states and for the any-state list alike; the order in which a test
    // gives the specs is the order in which the machine tries them.
    TransitionConstant* MakeTransition(const TransitionSpec& t)
    {
        std::vector<ConditionConstant*> conditions = MakeConditions(t.conditions);
        TransitionConstant* record =
            CreateTransitionConstant(conditions.data(), UInt32(conditions.size()), t.destination, t.duration, t.offset, t.exitTime,
                                     t.hasExitTime, t.interruption, t.ordered, t.toSelf, 0, 0, 0, Alloc());
        m_Transitions.push_back(record);
        return record;
    }

    Parameters& m_Parameters;
    std::unique_ptr<ClipMuscleConstant[]> m_Clips;
    std::unique_ptr<AnimationSetClip[]> m_Entries;
    AnimationSet m_Set;
    // A member and not a local because the input keeps its address for all later steps.
    float m_MotionSetWeight = 1.0f;
    std::vector<UInt8> m_Triggers;
    std::vector<StateConstant*> m_States;
    std::vector<BlendTreeConstant*> m_Trees;
    std::vector<TransitionConstant*> m_Transitions;
    std::vector<SelectorTransitionConstant*> m_SelectorTransitions;
    std::vector<SelectorStateConstant*> m_Selectors;
    std::vector<ConditionConstant*> m_Conditions;
};

// Parameter identifiers of the common layout.
enum : UInt32
{
    // Starts at 1 to match the identifiers that Parameters hands out.
    kBoolA = 1,
    kBoolB,
    kTriggerA,
    kTriggerB,
    kIntA,
    kFloatA,
    kBoolC,
    kBoolD,
    kBoolE,
    kBoolF,
    kBoolG,
    kBoolH,
};

// The position decides the identifier, so this list and the enum have to change together: the
// fifth entry is the int because kIntA is 5, the sixth the float because kFloatA is 6.
std::vector<UInt32> CommonTypes()
{
    return {kValueTypeBool, kValueTypeBool, kValueTypeTrigger, kValueTypeTrigger, kValueTypeInt,  kValueTypeFloat,
            kValueTypeBool, kValueTypeBool, kValueTypeBool,    kValueTypeBool,    kValueTypeBool, kValueTypeBool};
}

// The threshold is a filler, since this mode reads none.
std::tuple<UInt32, UInt32, float> If(UInt32 id)
{
    return {kConditionModeIf, id, 0.0f};
}
} // namespace statemachinetest

using namespace statemachinetest;

TEST(StateMachineTests, ExitTimesFireWhereTheStateCrossesThem)
{
    struct Case
    {
        // An exit time below 1 is met again in every cycle: 0.75 fires on 1.7 -> 1.8 as it does on
        // 0.7 -> 0.8. One above 1 counts from the state's start and fires once: 1.5 on 1.4 -> 1.6
        // but not on 2.4 -> 2.6. A step that starts exactly on the exit time does not fire, so a
        // step that ended there cannot fire twice.
        float previous, current, exitTime;
        bool fires;
        float start;
    } cases[] = {
        {0.7f, 0.8f, 0.75f, true, 0.05f},   {1.7f, 1.8f, 0.75f, true, 0.05f}, {0.95f, 1.05f, 0.02f, true, 0.03f},
        {0.95f, 1.05f, 0.97f, true, 0.08f}, {0.2f, 0.3f, 0.75f, false, 0.0f}, {0.8f, 0.9f, 0.75f, false, 0.0f},
        {1.4f, 1.6f, 1.5f, true, 0.1f},     {0.4f, 0.6f, 1.5f, false, 0.0f},  {2.4f, 2.6f, 1.5f, false, 0.0f},
        {1.5f, 1.7f, 1.5f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        // Made without conditions, so the exit time alone decides.
        TransitionConstant* t =
            CreateTransitionConstant(nullptr, 0, 1, 0.25f, 0.0f, c.exitTime, true, kNoInterruption, true, false, 0, 0, 0, Alloc());
        TransitionInput in;
        in.m_PreviousTime = c.previous;
        in.m_CurrentTime = c.current;
        TransitionOutput out;
        TransitionMemory mem;
        EvaluateTransition(t, &in, &out, &mem, nullptr);
        EXPECT_EQ(c.fires, out.m_DoTransition) << c.previous << " -> " << c.current << " exit " << c.exitTime;
        // The next state starts with the part of the step that lies past the exit time. In 0.95 ->
        // 1.05 with exit time 0.02 the crossing is at 1.02, which leaves 0.03; with 0.97 it is
        // 0.08.
        EXPECT_NEAR(c.start, out.m_NextStateStartTime, 1e-5f) << c.previous << " -> " << c.current << " exit " << c.exitTime;
        DestroyTransitionConstant(t, Alloc());
    }
}

TEST(StateMachineTests, ExitTimeGatesConditionsAndConditionsGateExitTime)
{
    Parameters p(CommonTypes());
    // One record serves all the cases; a case without conditions passes a count of 0 and the
    // record is ignored. It is freed after the loop, when no transition refers to it any more.
    ConditionConstant* cond = CreateConditionConstant(kConditionModeIf, kBoolA, 0.0f, Alloc());
    TransitionMemory mem;
    // Conditions name their parameter by identifier, and the layout is what turns that into a
    // place in the value array.
    mem.m_ValuesConstant = p.layout;
    TransitionInput in;
    in.m_Values = p.values;
    TransitionOutput out;
    // An exit time and conditions both have to hold when both are present. A transition with
    // neither does not fire, even though its empty list of conditions has nothing that could fail.
    struct Case
    {
        bool hasExit;
        bool conditions;
        bool flag;
        float previous, current;
        bool fires;
    } cases[] = {
        {true, true, true, 0.2f, 0.3f, false},                                           // conditions hold, exit time missed
        {true, true, false, 0.7f, 0.8f, false},                                          // exit time reached, condition false
        {true, true, true, 0.7f, 0.8f, true},   {false, false, true, 0.7f, 0.8f, false}, // neither: never
        {false, true, true, 0.2f, 0.3f, true},
    };
    for (const Case& c : cases)
    {
        // The exit time of 0.75 is passed even where it is switched off, so the last case also
        // shows that it is then ignored: 0.2 -> 0.3 does not cross it, yet the transition fires.
        TransitionConstant* t = CreateTransitionConstant(&cond, c.conditions ? 1 : 0, 1, 0.25f, 0.0f, 0.75f, c.hasExit, kNoInterruption,
                                                         true, false, 0, 0, 0, Alloc());
        p.SetBool(kBoolA, c.flag);
        in.m_PreviousTime = c.previous;
        in.m_CurrentTime = c.current;
        EvaluateTransition(t, &in, &out, &mem, nullptr);
        EXPECT_EQ(c.fires, out.m_DoTransition) << c.hasExit << c.conditions << c.flag << " " << c.previous;
        DestroyTransitionConstant(t, Alloc());
    }
    DestroyConditionConstant(cond, Alloc());
}

TEST(StateMachineTests, ConditionModesFollowTheParameterType)
{
    Parameters p(CommonTypes());
    p.SetBool(kBoolA, true);
    p.SetBool(kTriggerA, false);
    p.SetInt(kIntA, 2);
    // A mode that does not suit the type of the parameter gives false and not an error. Ints are
    // compared with the threshold as it is: 2 is neither equal to 2.5 nor rounded to it, and it
    // differs from NaN. Mode 0, 5 and 8 hold for nothing.
    struct Case
    {
        UInt32 mode, id;
        float threshold, floatValue;
        bool holds;
    } cases[] = {
        {kConditionModeIf, kBoolA, 0, 0, true},
        {kConditionModeIfNot, kBoolA, 0, 0, false},
        {kConditionModeIfNot, kTriggerA, 0, 0, true},
        {kConditionModeGreater, kBoolA, -1, 0, false}, // a bool compared is false
        {kConditionModeEquals, kIntA, 2.0f, 0, true},
        {kConditionModeEquals, kIntA, 2.5f, 0, false},
        {kConditionModeNotEqual, kIntA, 2.5f, 0, true},
        {kConditionModeNotEqual, kIntA, kNaN, 0, true},
        {kConditionModeGreater, kIntA, 1.5f, 0, true},
        {kConditionModeLess, kIntA, 1.5f, 0, false},
        {kConditionModeIf, kIntA, 0, 0, false},
        {kConditionModeGreater, kFloatA, 0.5f, 0.75f, true},
        {kConditionModeLess, kFloatA, 0.5f, 0.75f, false},
        {kConditionModeEquals, kFloatA, 0.75f, 0.75f, false}, // equality is for ints
        {kConditionModeGreater, kFloatA, 0.5f, kNaN, false},
        {kConditionModeLess, kFloatA, 0.5f, kNaN, false},
        {kConditionModeGreater, kFloatA, kNaN, 1.0f, false},
        {0, kBoolA, 0, 0, false},
        {5, kIntA, 2.0f, 0, false},
        {8, kIntA, 2.0f, 0, false},
        {kConditionModeIf, 99, 0, 0, false}, // missing parameter
    };
    for (const Case& c : cases)
    {
        // Set in every case, also for those on other parameters, so no value is left over from the
        // case before.
        p.SetFloat(kFloatA, c.floatValue);
        ConditionConstant* cond = CreateConditionConstant(c.mode, c.id, c.threshold, Alloc());
        EXPECT_EQ(c.holds, EvaluateCondition(cond, p.layout, p.values))
            << "mode " << c.mode << " id " << c.id << " threshold " << c.threshold;
        DestroyConditionConstant(cond, Alloc());
    }
    // Modes that read no threshold or no parameter keep them 0.
    ConditionConstant* cond = CreateConditionConstant(kConditionModeIf, kBoolA, 3.0f, Alloc());
    // The parameter is kept and just the threshold of 3 is dropped, while mode 5, below, loses
    // both.
    EXPECT_EQ(kBoolA, cond->m_EventID);
    EXPECT_EQ(0.0f, cond->m_EventThreshold);
    DestroyConditionConstant(cond, Alloc());
    cond = CreateConditionConstant(5, kIntA, 3.0f, Alloc());
    EXPECT_EQ(0u, cond->m_EventID);
    EXPECT_EQ(0.0f, cond->m_EventThreshold);
    DestroyConditionConstant(cond, Alloc());
}

TEST(StateMachineTests, OnlyAStartedTransitionConsumesItsTriggers)
{
    Parameters p(CommonTypes());
    TransitionSpec blocked;
    blocked.destination = 2;
    // The trigger is set but the bool is not, so the first transition tests a trigger successfully
    // and is then refused. It comes first in the list to make sure that it is tried before the
    // other one starts.
    blocked.conditions = {If(kTriggerB), If(kBoolB)};
    TransitionSpec go;
    go.destination = 1;
    go.conditions = {If(kTriggerA)};
    Machine m(p, {{}, {}, {}}, {{blocked, go}}, {});
    p.SetBool(kTriggerA, true);
    p.SetBool(kTriggerB, true);
    m.Step(0.1f);
    EXPECT_TRUE(m.memory->m_InTransition);
    EXPECT_EQ(1u, m.memory->m_NextStateIndex);
    EXPECT_TRUE(m.TriggerConsumed(kTriggerA));
    // Consuming triggers while conditions are tested would lose this one; marks are made after a
    // transition has been chosen.
    EXPECT_FALSE(m.TriggerConsumed(kTriggerB));
    // The machine marks; resetting the parameters is the caller's.
    EXPECT_TRUE(p.GetBool(kTriggerA));
}

// An any-state transition back to the current state is refused while the state plays alone, but
// the same transition may interrupt a running one and so lead back to the state that was being
// left.
TEST(StateMachineTests, SelfTransitionRefusedOnlyWhileNoneRuns)
{
    Parameters p(CommonTypes());
    TransitionSpec toSelf;
    toSelf.destination = 0;
    toSelf.conditions = {If(kBoolA)};
    toSelf.duration = 5.0f;
    TransitionSpec away;
    away.destination = 1;
    away.conditions = {If(kBoolB)};
    // Five cycles of a 1 s clip, far more than the few steps below, so the transition cannot end
    // by itself.
    away.duration = 5.0f;
    // Lets the any-state list and the source state's list interrupt this transition.
    away.interruption = kSourceInterruption;
    Machine m(p, {{}, {}}, {{away}}, {toSelf});
    p.SetBool(kBoolA, true);
    m.Step(0.1f);
    EXPECT_FALSE(m.memory->m_InTransition);
    p.SetBool(kBoolB, true);
    // The any-state transition still holds and still is refused, so the state's own transition
    // gets its turn.
    m.Step(0.1f);
    ASSERT_TRUE(m.memory->m_InTransition);
    EXPECT_EQ(1u, m.memory->m_NextStateIndex);
    // The source is the state whose list held the transition; -1, as checked below, stands for the
    // any-state list.
    EXPECT_EQ(0, m.memory->m_TransitionSourceStateIndex);
    // Turned off so that the any-state transition is the one candidate left for the next step.
    p.SetBool(kBoolB, false);
    m.Step(0.1f);
    EXPECT_TRUE(m.output->m_TransitionInterrupted);
    EXPECT_EQ(0u, m.memory->m_NextStateIndex);
    EXPECT_EQ(-1, m.memory->m_TransitionSourceStateIndex);
    EXPECT_TRUE(m.memory->m_InInterruptedTransition);
}

// A cross-fade of length 0 starts and ends in the same step, and the step still has to report both
// the exit from the old state and the entry into the new one.
TEST(StateMachineTests, ZeroDurationCompletesInItsStep)
{
    Parameters p(CommonTypes());
    TransitionSpec go;
    go.destination = 1;
    go.conditions = {If(kBoolA)};
    go.duration = 0.0f;
    Machine m(p, {{}, {}}, {{go}}, {});
    m.Step(0.1f);
    p.SetBool(kBoolA, true);
    m.Step(0.1f);
    // The output describes the step that just ran, with the old state as current and the new one
    // as next, while the memory checked below has already moved on to the new state.
    EXPECT_EQ(1.0f, m.output->m_BlendFactor);
    EXPECT_EQ(kStateMessagesExit, m.output->m_CurrentState.m_Messages);
    EXPECT_EQ(1000u, m.output->m_CurrentState.m_StateID);
    EXPECT_EQ(kStateMessagesEnter, m.output->m_NextState.m_Messages);
    EXPECT_EQ(1001u, m.output->m_NextState.m_StateID);
    EXPECT_FALSE(m.memory->m_InTransition);
    EXPECT_EQ(1u, m.memory->m_CurrentStateIndex);
    EXPECT_EQ(0u, m.memory->m_ExitStateIndex);
    p.SetBool(kBoolA, false);
    // One step later the new state plays alone and gets the plain update message; the condition is
    // off so that nothing else can start.
    m.Step(0.1f);
    EXPECT_EQ(kStateMessagesUpdate, m.output->m_CurrentState.m_Messages);
    EXPECT_EQ(1001u, m.output->m_CurrentState.m_StateID);
}

TEST(StateMachineTests, NoInterruptionEvaluatesNoListWhileATransitionRuns)
{
    Parameters p(CommonTypes());
    TransitionSpec go;
    go.destination = 1;
    go.conditions = {If(kBoolA)};
    // Long enough to be running still when the any-state condition turns true. The interruption
    // setting stays at its default of none.
    go.duration = 5.0f;
    TransitionSpec any;
    any.destination = 2;
    any.conditions = {If(kBoolB)};
    Machine m(p, {{}, {}, {}}, {{go}}, {any});
    p.SetBool(kBoolA, true);
    m.Step(0.1f);
    ASSERT_TRUE(m.memory->m_InTransition);
    // On its own this condition would start the any-state transition; the running one has to keep
    // it from being considered at all.
    p.SetBool(kBoolB, true);
    m.Step(0.1f);
    EXPECT_EQ(1u, m.memory->m_NextStateIndex);
    EXPECT_FALSE(m.output->m_TransitionInterrupted);
}

TEST(StateMachineTests, RequestedStateByShortNameIsNeverInterrupted)
{
    Parameters p(CommonTypes());
    TransitionSpec any;
    any.destination = 1;
    any.conditions = {If(kBoolA)};
    std::vector<StateSpec> states(3);
    // A request may name a state by this short name or by its full path, which is 1002 for the
    // same state and is used further down.
    states[2].nameID = 777;
    Machine m(p, states, {}, {any});
    m.Step(0.1f);
    m.gotoInfo.m_StateID = 777;
    m.gotoInfo.m_NormalizedTime = 0.25f;
    m.gotoInfo.m_TransitionDuration = 0.5f;
    m.gotoInfo.m_TransitionTime = 0.0f;
    // The flag is what makes the step look at the request; the fields above have no effect without
    // it. The step clears it once the request has been taken up.
    m.memory->m_ActiveGotoState = true;
    // An any-state transition is ready in the very step that takes up the request, and the request
    // has to win.
    p.SetBool(kBoolA, true);
    m.Step(0.1f);
    EXPECT_FALSE(m.memory->m_ActiveGotoState);
    EXPECT_TRUE(m.memory->m_InDynamicTransition);
    EXPECT_EQ(2u, m.memory->m_NextStateIndex);
    // No transition record stands behind a request, so there is no index to remember.
    EXPECT_EQ(-1, m.memory->m_TransitionIndex);
    // The state enters at exactly the requested 0.25, without the time step added. The blend has
    // covered 0.1 of 0.5, so its factor is 0.2.
    EXPECT_NEAR(0.25f, m.output->m_NextState.m_Time, 1e-6f);
    EXPECT_NEAR(0.2f, m.output->m_BlendFactor, 1e-6f);
    m.Step(0.1f);
    EXPECT_EQ(2u, m.memory->m_NextStateIndex); // the any-state transition holds but does not interrupt
    EXPECT_FALSE(m.output->m_TransitionInterrupted);
    // Switched off before the cross-fade ends, since the any-state transition could otherwise
    // start from the new state and hide where the request led.
    p.SetBool(kBoolA, false);
    // The count is a guard: about four more steps are needed, and a cross-fade that never ended
    // would fail the checks below and not hang the test.
    for (int i = 0; i < 10 && m.memory->m_InTransition; ++i)
        m.Step(0.1f);
    EXPECT_EQ(2u, m.memory->m_CurrentStateIndex);
    EXPECT_FALSE(m.memory->m_InDynamicTransition);

    // A request of duration 0 completes in its step; an unknown one stays pending.
    Machine n(p, states, {}, {});
    n.gotoInfo.m_StateID = 12345;
    n.memory->m_ActiveGotoState = true;
    n.Step(0.1f);
    EXPECT_TRUE(n.memory->m_ActiveGotoState);
    EXPECT_FALSE(n.memory->m_InTransition);
    // The request was never taken up, so its flag is still set, and correcting the identifier is
    // enough for the next step to find the state.
    n.gotoInfo.m_StateID = 1002; // full path of state 2
    n.gotoInfo.m_TransitionDuration = 0.0f;
    n.Step(0.1f);
    EXPECT_EQ(1.0f, n.output->m_BlendFactor);
    EXPECT_EQ(2u, n.memory->m_CurrentStateIndex);
    EXPECT_EQ(kStateMessagesExit, n.output->m_CurrentState.m_Messages);
    EXPECT_EQ(kStateMessagesEnter, n.output->m_NextState.m_Messages);
}

TEST(StateMachineTests, SelectorsRouteAndSendTheirMessages)
{
    Parameters p(CommonTypes());
    SelectorSpec entry;
    entry.isEntry = true;
    entry.fullPathID = 5000;
    // The first choice fails because its bool is off, and the second leads on to the exit
    // selector. The last would hold at any time, so reaching state 3 shows that the order counts.
    entry.transitions = {{1, {If(kBoolB)}}, {kSelectorStateBase + 1, {If(kTriggerA)}}, {1, {}}};
    SelectorSpec exit;
    exit.isEntry = false;
    exit.fullPathID = 6000;
    exit.transitions = {{3, {}}};
    // Its one transition cannot hold here, so this selector leads nowhere and has to give the
    // answer 0.
    SelectorSpec failing;
    failing.transitions = {{1, {If(kBoolB)}}};
    SelectorSpec loopA, loopB; // lead to each other without conditions
    // These are selectors 3 and 4 and each names the other, so a walk without a guard would go
    // round for ever.
    loopA.transitions = {{kSelectorStateBase + 4, {}}};
    loopB.transitions = {{kSelectorStateBase + 3, {}}};
    TransitionSpec go;
    go.destination = kSelectorStateBase + 0;
    go.conditions = {If(kBoolA)};
    Machine m(p, {{}, {}, {}, {}}, {{go}}, {}, {entry, exit, failing, loopA, loopB});

    p.SetBool(kTriggerA, true);
    p.SetBool(kBoolA, true);
    // The route in this single step: state 0, entry selector, exit selector, state 3.
    m.Step(0.1f);
    EXPECT_EQ(3u, m.memory->m_NextStateIndex);
    // The type gathers a flag for each kind of selector passed on the way, in addition to the one
    // for the transition itself.
    EXPECT_EQ(kTransitionTypeTransition | kTransitionTypeEntrySelector | kTransitionTypeExitSelector, m.memory->m_TransitionType);
    ASSERT_EQ(2u, m.sender.fired.size());
    // Messages come in the order in which the selectors are passed, each with the full path of its
    // own selector.
    EXPECT_EQ(std::make_pair(5000u, UInt32(kOnStateMachineEnter)), m.sender.fired[0]);
    EXPECT_EQ(std::make_pair(6000u, UInt32(kOnStateMachineExit)), m.sender.fired[1]);
    // The trigger belongs to a selector's transition and not to the state's; a trigger on the
    // route is consumed as well.
    EXPECT_TRUE(m.TriggerConsumed(kTriggerA));
    EXPECT_EQ(1003u, m.output->m_NextState.m_StateID);

    StateMachineMemory& memory = *m.memory;
    // Called directly for the answers that a step would hide: 0 when no transition holds and when
    // selectors run in a circle. A plain state index comes back unchanged, and kNoStateIndex gives
    // 0.
    EXPECT_EQ(0u, EvaluateSelectors(m.constant, p.layout, p.values, kSelectorStateBase + 2, m.input, &memory, m.workspace));
    EXPECT_EQ(0u, EvaluateSelectors(m.constant, p.layout, p.values, kSelectorStateBase + 3, m.input, &memory, m.workspace));
    EXPECT_EQ(2u, EvaluateSelectors(m.constant, p.layout, p.values, 2, m.input, &memory, m.workspace));
    EXPECT_EQ(0u, EvaluateSelectors(m.constant, p.layout, p.values, kNoStateIndex, m.input, &memory, m.workspace));
}

// A sender may switch itself off from inside a message. The machine has to notice this right after
// the call and end the step without starting the transition that led to the message.
TEST(StateMachineTests, ADisabledSenderEndsTheStep)
{
    Parameters p(CommonTypes());
    SelectorSpec entry;
    entry.fullPathID = 5000;
    entry.transitions = {{1, {}}};
    TransitionSpec go;
    go.destination = kSelectorStateBase;
    go.conditions = {If(kBoolA)};
    Machine m(p, {{}, {}}, {{go}}, {}, {entry});
    // The entry selector's message will be the one that turns the sender off, in the middle of
    // choosing a destination.
    m.sender.disableOnFire = true;
    p.SetBool(kBoolA, true);
    m.Step(0.1f);
    EXPECT_EQ(1u, m.sender.fired.size());
    EXPECT_EQ(0u, m.memory->m_NextStateIndex); // the selector answered 0
    // Nothing of the half-chosen transition remains: no index, no blend and no message to a next
    // state.
    EXPECT_EQ(-1, m.memory->m_TransitionIndex);
    EXPECT_EQ(0.0f, m.output->m_BlendFactor);
    EXPECT_EQ(kStateMessagesNone, m.output->m_NextState.m_Messages);
    EXPECT_TRUE(IsDisabled(m.input));
}

TEST(StateMachineTests, MachineWithoutStatesGivesAnEmptyOutput)
{
    // No states, but two motion sets, so there are two weights and two leaf lists for the step to
    // reset.
    StateMachineConstant* constant = CreateStateMachineConstant(nullptr, 0, 0, nullptr, 0, nullptr, 0, 2, Alloc());
    StateMachineMemory* memory = CreateStateMachineMemory(constant, Alloc());
    StateMachineOutput* output = CreateStateMachineOutput(constant, 3, Alloc());
    StateMachineWorkspace* workspace = CreateStateMachineWorkspace(constant, 3, Alloc());
    StateMachineInput* input = CreateStateMachineInput(constant, Alloc());
    // Filled with leftovers on purpose: the zeros expected below then prove that the step writes
    // them and does not merely return early.
    memory->m_MotionSetAutoWeightArray[0] = 0.5f;
    memory->m_MotionSetAutoWeightArray[1] = 0.5f;
    output->m_CurrentState.m_MotionSetLeaves[1].m_Count = 2;
    AnimationSet set;
    EvaluateStateMachine(*constant, *input, *output, *memory, *workspace, set);
    EXPECT_EQ(0.0f, memory->m_MotionSetAutoWeightArray[0]);
    EXPECT_EQ(0.0f, memory->m_MotionSetAutoWeightArray[1]);
    EXPECT_EQ(0u, output->m_CurrentState.m_MotionSetLeaves[1].m_Count);
    EXPECT_EQ(0.0f, output->m_BlendFactor);
    DestroyStateMachineInput(input, Alloc());
    DestroyStateMachineWorkspace(workspace, Alloc());
    DestroyStateMachineOutput(output, Alloc());
    DestroyStateMachineMemory(memory, Alloc());
    DestroyStateMachineConstant(constant, Alloc());
}

// A state lasts as long as its tree divided by the size of its speed, so playing backwards takes
// as long as playing forwards, while the sign is kept in the speed of the leaf.
TEST(StateMachineTests, StateDurationFollowsTheMagnitudeOfItsSpeed)
{
    Parameters p(CommonTypes());
    struct Case
    {
        float speed;
        bool mirror;
        // With a tree of 2 s and a clip of 1 s, a speed of 0.5 gives 2 / 0.5 = 4 s and a leaf
        // speed of 0.5 * 1 / 2 = 0.25. At -1 the state takes 2 s with a leaf speed of -0.5. At 0
        // the duration is infinite and the time stays at 0. Mirroring shifts the leaf by half a
        // cycle.
        float duration, leafSpeed, time, cycleOffset;
    } cases[] = {
        {0.5f, false, 4.0f, 0.25f, 0.1f / 4.0f, 0.0f},
        {-1.0f, true, 2.0f, -0.5f, 0.1f / 2.0f, 0.5f},
        {0.0f, false, std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        StateSpec state;
        state.clipLength = 1.0f;
        state.speed = c.speed;
        state.mirror = c.mirror;
        Machine m(p, {state}, {}, {});
        // A leaf of duration 2: the clip plays at half its rate.
        m.constant->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Duration = 2.0f;
        // The duration is changed before the first step, so this step already works with it.
        m.Step(0.1f);
        EXPECT_EQ(c.duration, m.memory->m_CurrentStateDuration) << c.speed;
        const StateLeafList& leaves = m.output->m_CurrentState.m_MotionSetLeaves[0];
        // Stops the case when there is no leaf, since the checks below read element 0.
        ASSERT_EQ(1u, leaves.m_Count);
        EXPECT_FLOAT_EQ(c.leafSpeed, leaves.m_Speeds[0]) << c.speed;
        EXPECT_EQ(c.mirror, leaves.m_Mirrors[0]);
        EXPECT_EQ(c.cycleOffset, leaves.m_CycleOffsets[0]);
        EXPECT_FLOAT_EQ(c.time, m.output->m_CurrentState.m_Time) << c.speed;
        EXPECT_EQ(kStateMessagesUpdate, m.output->m_CurrentState.m_Messages);
    }
}

// The interruption table: T runs (ordered), and one interrupter at a time is
// offered. Interrupters: A0 and A1 of the any-state list (before and after
// TA), X0 and X1 of state 0's list (before and after T), N0 heading each
// later state's list.
TEST(StateMachineTests, OrderedInterruptionRestrictsTheLists)
{
    // The list that T comes from: the any-state list, the list of the state being left, or the
    // list of a state other than that one.
    enum Origin
    {
        kFromAny,
        kFromCurrent,
        kFromOther
    };
    struct Case
    {
        SInt32 source;
        Origin origin;
        // Whether each interrupter is expected to win. An ordered transition yields to what ranks
        // before it: earlier lists, and earlier entries of its own. With source 1 and T from state
        // 0, A0, A1 and X0 may interrupt, but X1 stands after T. Sources 3 and 4 rank the state
        // lists in opposite order, so N0 loses to T from state 0 under 3 and wins under 4.
        bool a0, a1, x0, x1, n0;
    } cases[] = {
        {0, kFromAny, false, false, false, false, false},   {0, kFromCurrent, false, false, false, false, false},
        {0, kFromOther, false, false, false, false, false}, {1, kFromAny, true, false, false, false, false},
        {1, kFromCurrent, true, true, true, false, false},  {1, kFromOther, true, true, true, true, false},
        {2, kFromAny, true, false, false, false, false},    {2, kFromCurrent, true, true, false, false, true},
        {2, kFromOther, true, true, false, false, true},    {3, kFromAny, true, false, false, false, false},
        {3, kFromCurrent, true, true, true, false, false},  {3, kFromOther, true, true, true, true, true},
        {4, kFromAny, true, false, false, false, false},    {4, kFromCurrent, true, true, true, false, true},
        {4, kFromOther, true, true, false, false, true},
    };
    // Condition parameters.
    const UInt32 pa0 = kBoolA, pa1 = kBoolB, px0 = kBoolC, px1 = kBoolD, pn0 = kBoolE, goAny = kBoolF, goCurrent = kBoolG, goOther = kBoolH;
    for (const Case& c : cases)
    {
        // Each row switches on a single interrupter, so a result can be traced to one transition.
        // The columns follow the order of the flags in the case.
        const bool offered[5][5] = {{true, false, false, false, false},
                                    {false, true, false, false, false},
                                    {false, false, true, false, false},
                                    {false, false, false, true, false},
                                    {false, false, false, false, true}};
        const bool expected[5] = {c.a0, c.a1, c.x0, c.x1, c.n0};
        for (int which = 0; which < 5; ++which)
        {
            // New parameters and a new machine for every combination, so no running transition
            // carries over.
            Parameters p(CommonTypes());
            auto make = [](UInt32 destination, UInt32 condition, SInt32 source, bool ordered)
            {
                TransitionSpec t;
                t.destination = destination;
                t.conditions = {If(condition)};
                // Ten cycles: no transition can finish during the handful of steps, so a change of
                // the next state has to be an interruption.
                t.duration = 10.0f;
                t.interruption = source;
                t.ordered = ordered;
                return t;
            };
            // Targets 3 and 4 are where interrupters lead.
            std::vector<TransitionSpec> any = {make(3, pa0, 0, false), make(1, goAny, c.source, true), make(4, pa1, 0, false)};
            // The last entry is the way into the third origin: it accepts interruptions from its
            // destination's list, so state 1's transition can replace it while it runs. Not being
            // ordered, it sets no limits of its own.
            std::vector<TransitionSpec> state0 = {make(3, px0, 0, false), make(1, goCurrent, c.source, true), make(4, px1, 0, false),
                                                  make(1, goOther, kDestinationInterruption, false)};
            std::vector<TransitionSpec> state1 = {make(3, pn0, 0, false), make(2, goCurrent, c.source, true)};
            std::vector<TransitionSpec> state2 = {make(3, pn0, 0, false)};
            Machine m(p, std::vector<StateSpec>(5), {state0, state1, state2}, any);
            // One step of state 0 alone, with all conditions off, before T is started.
            m.Step(0.1f);
            if (c.origin == kFromAny)
                p.SetBool(goAny, true);
            else if (c.origin == kFromCurrent)
                p.SetBool(goCurrent, true);
            else
                p.SetBool(goOther, true);
            m.Step(0.1f);
            // T's own condition goes off once it runs, so that it cannot be chosen again and be
            // taken for an interrupter.
            p.SetBool(goAny, false);
            p.SetBool(goOther, false);
            if (c.origin == kFromOther)
            {
                // State 1's own transition to 2 starts from the next list.
                p.SetBool(goCurrent, true);
                m.Step(0.1f);
                // State 0 also has a transition on this condition, but the running one does not
                // look at the source's list, so the one from state 1 is taken. State 0 remains the
                // state being left.
                ASSERT_EQ(2u, m.memory->m_NextStateIndex);
                ASSERT_EQ(1, m.memory->m_TransitionSourceStateIndex);
            }
            p.SetBool(goCurrent, false);
            // A quiet step with nothing on offer: T has to be running undisturbed before an
            // interrupter is tried.
            m.Step(0.1f);
            ASSERT_TRUE(m.memory->m_InTransition);
            ASSERT_FALSE(m.output->m_TransitionInterrupted);
            const UInt32 params[5] = {pa0, pa1, px0, px1, pn0};
            for (int k = 0; k < 5; ++k)
                p.SetBool(params[k], offered[which][k]);
            m.Step(0.1f);
            // Interrupters lead to states 3 and 4, T to 1 or 2, so the destination tells an
            // expected interruption from T being started once more.
            const bool interrupted = m.output->m_TransitionInterrupted && m.memory->m_NextStateIndex >= 3;
            EXPECT_EQ(expected[which], interrupted) << "source " << c.source << " origin " << c.origin << " interrupter " << which;
        }
    }
}

// Four states (0 idle, 1 walk, 2 and 3 inside a nested machine), an
// any-state transition to idle, the nested machine entered through its
// entry selector and left through its exit selector, triggers set on
// chosen steps. Each clip lasts 1 s and the step is 0.1 s.
TEST(StateMachineTests, TraceOfANestedMachineMatchesTheTable)
{
    Parameters p(CommonTypes());
    // The two triggers are reset by the caller once consumed; the bools stay as they are until the
    // test changes them. The bool for the deep state is never set, so the entry selector falls
    // through to state 2.
    const UInt32 walk = kTriggerA, dive = kTriggerB, home = kBoolA, deep = kBoolB;
    auto make = [](UInt32 destination, std::vector<std::tuple<UInt32, UInt32, float>> conditions, float duration)
    {
        TransitionSpec t;
        t.destination = destination;
        t.conditions = conditions;
        t.duration = duration;
        return t;
    };
    // idle -> walk on the walk trigger (0.2 of idle's cycle).
    std::vector<TransitionSpec> idle = {make(1, {If(walk)}, 0.2f)};
    // walk -> nested machine on dive (through entry selector 0).
    std::vector<TransitionSpec> walking = {make(kSelectorStateBase + 0, {If(dive)}, 0.25f)};
    // 2 -> exit selector 1 at exit time 0.45 (no conditions).
    TransitionSpec out = make(kSelectorStateBase + 1, {}, 0.0f);
    // With an exit time and no conditions the nested state is left without any parameter being
    // touched.
    out.hasExitTime = true;
    out.exitTime = 0.45f;
    std::vector<TransitionSpec> nestedA = {out};
    TransitionSpec home2 = make(0, {If(home)}, 0.1f);
    home2.toSelf = false;
    // Both selectors carry the same full path because they belong to the same nested machine; they
    // differ in the message they send.
    SelectorSpec entry;
    entry.isEntry = true;
    entry.fullPathID = 700;
    entry.transitions = {{3, {If(deep)}}, {2, {}}};
    SelectorSpec exit;
    exit.isEntry = false;
    exit.fullPathID = 700;
    exit.transitions = {{1, {}}};
    Machine m(p, std::vector<StateSpec>(4), {idle, walking, nestedA, {}}, {home2}, {entry, exit});

    // Per step: parameters set before it, then the expected current state,
    // next state (-1 none) and blend factor after it.
    struct Row
    {
        int step;
        UInt32 trigger; // 0 none
        int current, next;
        float blend;
    };
    // The blend is the time since the start divided by the duration, in cycles of 1 s. For walk it
    // is 0, 0.5 and 1 with a duration of 0.2; for dive 0, 0.4, 0.8 and then 0.3 / 0.25, which is
    // capped at 1. In the step that completes, the current state is already the new one, so both
    // columns show the same number.
    const Row table[] = {
        {0, 0, 0, -1, 0.0f}, {9, 0, 0, -1, 0.0f},  {10, walk, 0, 1, 0.0f}, {11, 0, 0, 1, 0.5f},
        {12, 0, 1, 1, 1.0f}, {13, 0, 1, -1, 0.0f}, {20, dive, 1, 2, 0.0f}, {21, 0, 1, 2, 0.4f},
        {22, 0, 1, 2, 0.8f}, {23, 0, 2, 2, 1.0f},  {24, 0, 2, -1, 0.0f},
    };
    // State 2 starts at 0 in step 20 and reaches 0.3 after step 23; its exit
    // time 0.45 is crossed in step 25 (0.4 -> 0.5): the exit selector leads
    // back to walk and duration 0 completes at once.
    const Row later[] = {
        {25, 0, 1, 1, 1.0f}, {26, 0, 1, -1, 0.0f}, {60, home, 1, 0, 0.0f}, {61, 0, 0, 0, 1.0f}, {62, 0, 0, -1, 0.0f},
    };
    std::vector<Row> rows(std::begin(table), std::end(table));
    rows.insert(rows.end(), std::begin(later), std::end(later));
    size_t next = 0;
    Row held = rows[0];
    for (int step = 0; step < 120; ++step)
    {
        // Null on steps without a row. The rows have to be sorted by step, because the position
        // moves on only when one is met.
        const Row* row = next < rows.size() && rows[next].step == step ? &rows[next] : nullptr;
        if (row != nullptr && row->trigger != 0)
            p.SetBool(row->trigger, true);
        // A bool is not consumed by the transition it started, so it is turned off by hand, in the
        // step that completes the return to idle.
        if (step == 61)
            p.SetBool(home, false);
        m.Step(0.1f);
        // The caller resets consumed triggers after the machines ran.
        for (UInt32 id : {walk, dive})
            if (m.TriggerConsumed(id))
                p.SetBool(id, false);
        // A mark left standing would reset a trigger that is set in a later step before the
        // machine had used it.
        m.ClearTriggers();
        // Between rows the machine plays the last row's state alone.
        if (row != nullptr)
        {
            held = *row;
            ++next;
        }
        else
        {
            // A row with a transition has to be followed at once by the next row, since the blend
            // changes on each step; a gap there is a mistake in the table and not in the machine.
            ASSERT_EQ(-1, held.next) << "step " << step;
        }
        // When a cross-fade completes, the memory already says that no transition runs while the
        // output still describes it. The blend of 1 identifies that step, so the next state is
        // read then too.
        const int nextState =
            m.memory->m_InTransition || m.output->m_BlendFactor == 1.0f ? int(m.output->m_NextState.m_StateID) - 1000 : -1;
        EXPECT_EQ(held.current, int(m.memory->m_CurrentStateIndex)) << "step " << step;
        EXPECT_EQ(held.next, nextState) << "step " << step;
        EXPECT_NEAR(held.blend, m.output->m_BlendFactor, 1e-5f) << "step " << step;
    }
    // Every row was used. A row out of order or past the last step would otherwise go unchecked
    // without a sign.
    EXPECT_EQ(rows.size(), next);
    EXPECT_EQ(0u, m.memory->m_CurrentStateIndex);
    EXPECT_FALSE(p.GetBool(walk));
    EXPECT_FALSE(p.GetBool(dive));
    // One message on the way in through the entry selector and one on the way out, over all 120
    // steps.
    ASSERT_EQ(2u, m.sender.fired.size());
    EXPECT_EQ(UInt32(kOnStateMachineEnter), m.sender.fired[0].second);
    EXPECT_EQ(UInt32(kOnStateMachineExit), m.sender.fired[1].second);
}

// The count, the list at a position and the position of a list are three views of the same
// setting, so each is checked against one written table.
TEST(StateMachineTests, TransitionSourceHelpersAgree)
{
    struct Case
    {
        SInt32 source;
        UInt32 count;
        // The lists in the order in which they are tried; entries past the count are not read.
        // Settings outside the known range have no lists and so allow no interruption.
        TransitionSource lists[3];
    } cases[] = {
        {kNoInterruption, 0, {}},
        {kSourceInterruption, 2, {kTransitionSourceAnyState, kTransitionSourceCurrentState}},
        {kDestinationInterruption, 2, {kTransitionSourceAnyState, kTransitionSourceNextState}},
        {kSourceThenDestinationInterruption, 3, {kTransitionSourceAnyState, kTransitionSourceCurrentState, kTransitionSourceNextState}},
        {kDestinationThenSourceInterruption, 3, {kTransitionSourceAnyState, kTransitionSourceNextState, kTransitionSourceCurrentState}},
        {5, 0, {}},
        {-1, 0, {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.count, GetTransitionInterruptionSourceCount(c.source)) << c.source;
        for (UInt32 p = 0; p < c.count; ++p)
        {
            EXPECT_EQ(c.lists[p], GetTransitionSource(c.source, p)) << c.source << " " << p;
            EXPECT_EQ(SInt32(p), GetTransitionSourceIndex(c.source, c.lists[p])) << c.source << " " << p;
        }
        // With two lists one of the state lists is absent, and asking for its position has to give
        // -1, not the position of another list.
        if (c.count == 2)
        {
            const TransitionSource missing =
                c.lists[1] == kTransitionSourceCurrentState ? kTransitionSourceNextState : kTransitionSourceCurrentState;
            EXPECT_EQ(-1, GetTransitionSourceIndex(c.source, missing));
        }
    }
    // The two states differ, so mixing up current and next would show. The any-state list belongs
    // to no state and gives -1.
    StateMachineMemory memory;
    memory.m_CurrentStateIndex = 3;
    memory.m_NextStateIndex = 5;
    EXPECT_EQ(-1, GetTransitionSourceStateIndex(kTransitionSourceAnyState, &memory));
    EXPECT_EQ(3, GetTransitionSourceStateIndex(kTransitionSourceCurrentState, &memory));
    EXPECT_EQ(5, GetTransitionSourceStateIndex(kTransitionSourceNextState, &memory));

    // Trees per motion set, numbered past the motion sets without one.
    BlendTreeConstant* tree = animation::CreateBlendTreeConstant(7u, Alloc());
    // Three motion sets, of which the middle one alone has a tree.
    BlendTreeConstant* trees[] = {nullptr, tree, nullptr};
    StateConstant* state = CreateStateConstant(nullptr, 0, 1.0f, false, true, true, 0.0f, trees, 3, 0, 0, 0, 0, true, Alloc());
    EXPECT_EQ(nullptr, GetBlendTreeConstant(*state, 0));
    EXPECT_EQ(tree, GetBlendTreeConstant(*state, 1));
    // Index 3 is one past the last motion set; the lookup answers null and does not read beyond
    // the array.
    EXPECT_EQ(nullptr, GetBlendTreeConstant(*state, 3));
    // Trees are stored without gaps, so the first tree present gets number 0 although it belongs
    // to motion set 1.
    EXPECT_EQ(0, state->m_BlendTreeConstantIndexArray[1]);
    // The leaf lists, unlike the trees, keep one entry per motion set: empty for the first, and
    // for the second the single clip 7 of its tree.
    EXPECT_EQ(0u, state->m_LeafInfoArray[0].m_Count);
    ASSERT_EQ(1u, state->m_LeafInfoArray[1].m_Count);
    EXPECT_EQ(7u, state->m_LeafInfoArray[1].m_IDArray[0]);
    // The state was created as mirrored, which shifts it by half a cycle.
    EXPECT_EQ(0.5f, GetStateMirrorOffset(*state));
    // The state refers to the tree but does not own it, so the tree is freed separately and after
    // it.
    DestroyStateConstant(state, Alloc());
    animation::DestroyBlendTreeConstant(tree, Alloc());
}

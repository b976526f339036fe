// The dispatch of state machine messages to behaviour scripts of
// Tests/Scripts/BehaviourScripts.cs on the real runtime: ranges by state and
// layer, a sender torn down by a callback, disabled and throwing behaviours,
// unknown messages, and ranges past the index list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimatorBehaviourPlayer.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Tests/AnimationTestEnvironment.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Runtime/gaitrix/statemachine/StateMachineBehaviourPlayer.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptTestObjects.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Answers the player from plain public fields, so a test can change what the player sees between
// calls or from inside a callback.
class TestSender : public IStateMachineBehaviourSender
{
public:
    bool IsInitialize() const override { return initialized; }
    const StateMachineBehaviourVector* GetStateMachineBehaviours() const override { return &behaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override { return &description; }
    Object* GetObjectPointer() const override { return animator; }

    bool initialized = true;
    // An entry's position here is the number that the description's index list stores. Entries are
    // object references, so an entry can stay in the list after its object is gone.
    StateMachineBehaviourVector behaviours{kMemTempAlloc};
    StateMachineBehaviourVectorDescription description;
    Object* animator = nullptr;
};

// DropSender takes no arguments and so finds the running test's sender through this pointer. SetUp
// points it at the fixture's sender and TearDown clears it.
TestSender* s_Sender = nullptr;

// Flips the flag and leaves the behaviours and ranges in place, so a walk that stops afterwards
// stops because of IsInitialize and not for lack of data.
void DropSender()
{
    s_Sender->initialized = false;
}

class StateMachineBehaviourPlayerTest : public ::testing::Test
{
protected:
    // Registered once for the suite, before a script callback can reach the call.
    static void SetUpTestSuite() { Scripting::RegisterInternalCall("StateRecorder::DropSender", (const void*)&DropSender); }

    void SetUp() override
    {
        ASSERT_NE(nullptr, AnimationTestScriptClass("StateRecorder"));
        sender.animator = Track(Object::Produce(CLASS_Animator, 0, kMemBaseObject, kCreateRegistered));
        s_Sender = &sender;
        // The log belongs to the script class and not to the fixture, so entries left by an
        // earlier test are dropped here.
        TakeLog();
    }
    void TearDown() override
    {
        // Cleared before the objects are deleted, since the sender it points to dies with the
        // fixture.
        s_Sender = nullptr;
        m_Objects.DeleteAll();
    }
    Object* Track(Object* object) { return m_Objects.Track(object); }
    // A behaviour of the class, listed in the sender's behaviours.
    ZeruVizorozud& Add(const char* className)
    {
        MonoScript& script = MakeTestScript(m_Objects, className);
        ZeruVizorozud& behaviour =
            *static_cast<ZeruVizorozud*>(Track(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
        behaviour.Reset();
        // The script must be set before the awake call: the instance is expected right after it,
        // and SetField writes into that instance.
        behaviour.SetScript(&script, nullptr);
        behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
        EXPECT_NE(nullptr, behaviour.GetInstance());
        // The first Add in a test becomes position 0, the next position 1, and so on. The Range
        // calls rely on this order.
        sender.behaviours.push_back(PPtr<ZeruVizorozud>(&behaviour));
        return behaviour;
    }
    // The key's range over the given positions of the index list.
    void Range(UInt32 state, int layer, std::vector<UInt32> indices, UInt32 countOverride = 0)
    {
        StateKey key;
        key.m_StateID = state;
        key.m_LayerIndex = layer;
        StateRange range;
        // The range starts where the list ends now, so successive calls lay their indices one
        // after another. After {0, 1}, {2} and {1} the list reads 0, 1, 2, 1 and the ranges are
        // start 0 count 2, start 2 count 1 and start 3 count 1.
        range.m_StartIndex = UInt32(sender.description.m_StateMachineBehaviourIndices.size());
        // An override of 0 means none. Another value is stored as it is, even when it differs from
        // the number of indices pushed.
        range.m_Count = countOverride != 0 ? countOverride : UInt32(indices.size());
        for (UInt32 index : indices)
            sender.description.m_StateMachineBehaviourIndices.push_back(index);
        sender.description.m_StateMachineBehaviourRanges[key] = range;
    }
    static std::string TakeLog()
    {
        // Taking the log also empties it, so each comparison covers the calls made since the
        // previous TakeLog.
        MonoObject* log = ScriptingInvocation(AnimationTestScriptClass("StateRecorder"), "TakeLog").Invoke();
        return scripting_cpp_string_for(reinterpret_cast<MonoString*>(log));
    }
    // Builds one log entry such as "12:enter:0 ". The trailing space lets expected entries be
    // joined with + in call order.
    static std::string Entry(const Object& behaviour, const char* callback, int value)
    {
        return std::to_string(behaviour.GetInstanceID()) + ":" + callback + ":" + std::to_string(value) + " ";
    }
    bool Fire(UInt32 state, int layer, UInt32 message)
    {
        // A new player for each call, so that one Fire does not lean on a player left from
        // another.
        AnimatorBehaviourPlayer player(&sender);
        AnimatorStateInfo info;
        // The state id is stored in a signed field; the cast keeps its bits, so the hash still
        // matches the key's unsigned id.
        info.fullPathHash = int32_t(state);
        return player.FireStateBehaviour(info, layer, message);
    }
    // Writes straight into the managed object at the field's offset from its start. The name must
    // be a bool field of StateRecorder and the behaviour an instance of that class.
    void SetField(ZeruVizorozud& behaviour, const char* name, bool value)
    {
        MonoClassField* field = scripting_class_get_field_from_name(AnimationTestScriptClass("StateRecorder"), name);
        *reinterpret_cast<bool*>(reinterpret_cast<char*>(behaviour.GetInstance()) + scripting_field_get_offset(field)) = value;
    }

    TestSender sender;
    TrackedTestObjects m_Objects;
};

TEST_F(StateMachineBehaviourPlayerTest, EachMessageCallsItsCallbackOnTheStatesOwnBehaviours)
{
    ZeruVizorozud& first = Add("StateRecorder");
    ZeruVizorozud& second = Add("StateRecorder");
    ZeruVizorozud& other = Add("StateRecorder");
    // State 77 has different behaviours on its two layers, and the second behaviour is shared by
    // state 77 and machine 90. A lookup that ignored the layer or the state would therefore call
    // the wrong ones.
    Range(77, 0, {0, 1});
    Range(77, 1, {2});
    Range(90, 0, {1});
    struct Case
    {
        int layer;
        UInt32 message;
        std::string log;
    };
    // For state messages the logged value is the layer index, hence 0 or 1 in the expected
    // entries.
    const Case cases[] = {
        {0, gaitrix::statemachine::kOnStateEnter, Entry(first, "enter", 0) + Entry(second, "enter", 0)},
        {1, gaitrix::statemachine::kOnStateEnter, Entry(other, "enter", 1)},
        {0, gaitrix::statemachine::kOnStateExit, Entry(first, "exit", 0) + Entry(second, "exit", 0)},
        {1, gaitrix::statemachine::kOnStateUpdate, Entry(other, "update", 1)},
        {1, gaitrix::statemachine::kOnStateMove, Entry(other, "move", 1)},
        {1, gaitrix::statemachine::kOnStateIK, Entry(other, "ik", 1)},
    };
    for (const Case& c : cases)
    {
        // Names the failing case by its expected log.
        SCOPED_TRACE(c.log);
        EXPECT_TRUE(Fire(77, c.layer, c.message));
        EXPECT_EQ(c.log, TakeLog());
    }
    // A state without a range, and a layer without one.
    EXPECT_FALSE(Fire(78, 0, gaitrix::statemachine::kOnStateEnter));
    EXPECT_FALSE(Fire(77, 2, gaitrix::statemachine::kOnStateEnter));
    EXPECT_EQ("", TakeLog());

    // Machines use their hash on layer 0.
    AnimatorBehaviourPlayer player(&sender);
    player.FireStateMachineBehaviour(90, gaitrix::statemachine::kOnStateMachineEnter);
    player.FireStateMachineBehaviour(90, gaitrix::statemachine::kOnStateMachineExit);
    // The machine callbacks log the machine's hash, 90, where the state callbacks log the layer.
    EXPECT_EQ(Entry(second, "machine-enter", 90) + Entry(second, "machine-exit", 90), TakeLog());
    EXPECT_TRUE(player.IsSenderEnabled());
    EXPECT_EQ(2u, player.FindStateBehavioursRange(StateKey{77, 0}).m_Count);
    // A key without a range gives a count of 0, which is how a caller tells that there is nothing
    // to call.
    EXPECT_EQ(0u, player.FindStateBehavioursRange(StateKey{77, 5}).m_Count);
}

TEST_F(StateMachineBehaviourPlayerTest, ACallbackThatDropsTheSenderStopsTheRange)
{
    ZeruVizorozud& first = Add("StateRecorder");
    ZeruVizorozud& dropping = Add("StateRecorder");
    Add("StateRecorder");
    // The second behaviour's callback drops the sender in the middle of the walk. Its own entry
    // still appears, and the third behaviour is not reached.
    SetField(dropping, "dropSender", true);
    Range(5, 0, {0, 1, 2});
    // Two behaviours ran before the stop, so the call still reports success.
    EXPECT_TRUE(Fire(5, 0, gaitrix::statemachine::kOnStateEnter));
    EXPECT_EQ(Entry(first, "enter", 0) + Entry(dropping, "enter", 0), TakeLog());
    AnimatorBehaviourPlayer player(&sender);
    // The flag stays down after the callback, so the next message is refused before a script runs.
    EXPECT_FALSE(player.IsSenderEnabled());
    EXPECT_FALSE(Fire(5, 0, gaitrix::statemachine::kOnStateEnter));
    EXPECT_EQ("", TakeLog());
}

TEST_F(StateMachineBehaviourPlayerTest, DisabledMissingAndDeadBehavioursAreSkipped)
{
    ZeruVizorozud& first = Add("StateRecorder");
    ZeruVizorozud& disabled = Add("StateRecorder");
    ZeruVizorozud& last = Add("StateRecorder");
    ZeruVizorozud& dead = Add("StateRecorder");
    Add("EnterOnlyBehaviour");
    disabled.SetEnabled(false);
    // Deleted after Add listed it, so position 3 still holds a reference, now to an object that no
    // longer exists.
    delete_object_internal(&dead);
    // The null reference takes position 5. The list is then first, disabled, last, dead,
    // enter-only, null at positions 0 to 5, and 99 lies outside it.
    sender.behaviours.push_back(PPtr<ZeruVizorozud>());
    // Out of the list, disabled, dead, null, and a script without the callback.
    Range(5, 0, {0, 99, 1, 3, 5, 2, 4});
    EXPECT_TRUE(Fire(5, 0, gaitrix::statemachine::kOnStateExit));
    // Position 2 comes after four skipped entries, which shows that a skipped entry does not end
    // the walk.
    EXPECT_EQ(Entry(first, "exit", 0) + Entry(last, "exit", 0), TakeLog());
}

TEST_F(StateMachineBehaviourPlayerTest, AThrowingBehaviourFailsTheCallOnlyWhenNoOtherRanCleanly)
{
    ZeruVizorozud& thrower = Add("ThrowingRecorder");
    ZeruVizorozud& clean = Add("StateRecorder");
    Range(5, 0, {0});
    // The thrower comes first, so the clean behaviour is reached only if the walk goes on after an
    // exception.
    Range(6, 0, {0, 1});
    {
        // This capture ends with its block, so the one below counts the second call's messages
        // alone.
        LogCapture log;
        EXPECT_FALSE(Fire(5, 0, gaitrix::statemachine::kOnStateEnter));
        EXPECT_EQ(1, log.Count("behaviour failed"));
    }
    // The thrower logs before it throws, so its entry proves that the callback was entered.
    EXPECT_EQ(Entry(thrower, "throw", 0), TakeLog());
    LogCapture log;
    EXPECT_TRUE(Fire(6, 0, gaitrix::statemachine::kOnStateEnter));
    EXPECT_EQ(Entry(thrower, "throw", 0) + Entry(clean, "enter", 0), TakeLog());
    EXPECT_EQ(1, log.Count("behaviour failed"));
}

TEST_F(StateMachineBehaviourPlayerTest, AnUnknownMessageIsLoggedOncePerBehaviour)
{
    Add("StateRecorder");
    Add("StateRecorder");
    Range(5, 0, {0, 1});
    LogCapture log;
    // 128 is 0x80, and the logged text shows the id in hexadecimal.
    EXPECT_FALSE(Fire(5, 0, 128));
    EXPECT_EQ(2, log.Count("Unknow Message ID: 80"));
    EXPECT_EQ("", TakeLog());
}

TEST_F(StateMachineBehaviourPlayerTest, ARangePastTheIndexListStopsAtItsEnd)
{
    ZeruVizorozud& only = Add("StateRecorder");
    // Built in memory, as an override controller may hand it on: three
    // positions claimed, one there.
    Range(5, 0, {0}, 3);
    EXPECT_TRUE(Fire(5, 0, gaitrix::statemachine::kOnStateEnter));
    // The index list has one element while the range claims positions 0 to 2. The walk must end
    // after position 0 and keep the result of the behaviour that ran.
    EXPECT_EQ(Entry(only, "enter", 0), TakeLog());
}
} // namespace

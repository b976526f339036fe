// Legacy animation states over a clip of one second: wrapping, stopping at
// the end, fades, mixing transforms, the clip-modified callback, and events
// delivered to a script on the real runtime as the state runs forward,
// backward, around a loop and back and forth.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Tests/AnimationTestEnvironment.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The state that script handlers act on. UpdateAnimationState fires an event into the script, and
// a script that calls one of the two registered functions below re-enters the same state in the
// middle of its step. The calls carry no object argument, so the target has to be global. SetUp
// points it at the fixture's state and TearDown clears it, so script code may use these calls only
// while a test runs.
AnimationState* s_EventTarget = nullptr;

void SetStateTime(float time)
{
    s_EventTarget->SetTime(time);
}

void SetStateSpeed(float speed)
{
    s_EventTarget->SetSpeed(speed);
}

// Fills in only the time, function and float parameter. The parameter need not equal the time:
// several tests pass 0.2 for an event at 0.25 and then look for 0.2 in the recorded calls.
AnimationEvent StateEvent(float time, const char* function, float value)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    event.floatParameter = value;
    return event;
}

class AnimationStateTest : public ::testing::Test
{
protected:
    // Registration happens once for the suite, ahead of any receiver. The cast to const void*
    // drops the signature, so the compiler can't notice if these functions and the script's
    // declarations of them drift apart.
    static void SetUpTestSuite()
    {
        Scripting::RegisterInternalCall("LegacyStateReceiver::SetStateTime", (const void*)&SetStateTime);
        Scripting::RegisterInternalCall("LegacyStateReceiver::SetStateSpeed", (const void*)&SetStateSpeed);
    }
    void SetUp() override
    {
        // Kept so that TearDown can put the earlier time manager back, since the context is shared
        // by the whole program.
        m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_Time = static_cast<TimeManager*>(Track(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered)));
        m_Time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        AnimationState::InitializeClass();

        m_Clip = MakeClip(0.0f, 1.0f);
        m_Go = static_cast<GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
        m_Go->Reset();
        m_Go->SetName("Animated");
        m_Go->AwakeFromLoad(kAwakeCreatedFromCode);
        Transform& t = *static_cast<Transform*>(Track(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered)));
        t.Reset();
        m_Go->AddComponentInternal(&t);
        s_EventTarget = &m_State;
    }
    void TearDown() override
    {
        // The state is a member of the fixture and dies with it, so the pointer must not outlive
        // the test.
        s_EventTarget = nullptr;
        // The context must let go of m_Time before the loop deletes it, because m_Time is one of
        // the tracked objects.
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
        // Newest first, so a component goes before the game object that was created ahead of it.
        for (auto i = m_Objects.rbegin(); i != m_Objects.rend(); ++i)
        {
            // A test may already have deleted a tracked object, as the clip test does with m_Clip.
            // Looking it up by ID then gives null, where a stored pointer would dangle.
            if (Object* object = Object::IDToPointer(*i))
                delete_object_internal(object);
        }
    }

    // Records the instance ID for TearDown and hands the same pointer back, so that it can wrap a
    // Produce call.
    Object* Track(Object* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // A legacy clip whose one position curve spans [start, stop].
    AnimationClip* MakeClip(float start, float stop)
    {
        AnimationClip* clip =
            static_cast<AnimationClip*>(Track(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered)));
        clip->SetLegacy(true);
        AnimationCurveVec3 curve;
        curve.AddKey(KeyframeTpl<Vector3f>(start, Vector3f(0, 0, 0)));
        // Equal bounds give a single key and so a range of zero length, which the repeat and
        // mirror test relies on.
        if (stop != start)
            curve.AddKey(KeyframeTpl<Vector3f>(stop, Vector3f(1, 0, 0)));
        clip->AddPositionCurve(curve, "");
        return clip;
    }
    // Puts a LegacyStateReceiver script on m_Go. The script is bound before the component is added
    // and awakened, and the game object is activated last. The result serves both as the owner
    // passed to Run, which is how events reach the script, and as the argument of Calls.
    ZeruVizorozud& AddReceiver()
    {
        MonoScript& script = *static_cast<MonoScript*>(Track(ProduceObject<MonoScript>()));
        script.InitializeAndRegisterScript("", "LegacyStateReceiver", "", "Assembly-CSharp.dll", false);
        script.AwakeFromLoad(kAwakeCreatedFromCode);
        ZeruVizorozud& behaviour =
            *static_cast<ZeruVizorozud*>(Track(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
        behaviour.Reset();
        behaviour.SetScript(&script, nullptr);
        m_Go->AddComponentInternal(&behaviour);
        behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
        m_Go->Activate();
        return behaviour;
    }
    // Asks the script for its record of handled events. The record grows over the whole test and
    // each entry ends in a space, so expected strings repeat the earlier entries and keep a
    // trailing blank.
    static std::string Calls(ZeruVizorozud& behaviour)
    {
        return scripting_cpp_string_for(reinterpret_cast<MonoString*>(ScriptingInvocation(behaviour.GetInstance(), "Calls").Invoke()));
    }
    // Starts the state playing at full weight from global time 0.
    void Play(int wrapMode, AnimationClip* clip = nullptr)
    {
        // Must come before SetEnabled, which takes the current global time as the moment from
        // which the first update measures its step.
        m_Time->SetCurTime(0.0);
        m_State.Init("state", clip != nullptr ? clip : m_Clip, 0.0, wrapMode, false);
        m_State.SetEnabled(true);
        m_State.SetWeightTargetImmediate(1.0f, false);
    }
    // Advances in steps of `step` seconds up to `until` (global time).
    void Run(Orvik::Component& owner, double step, double until)
    {
        // The small tolerance keeps rounding in the repeated additions from dropping the last
        // step. m_Clock survives the call, so a second Run goes on from where the first ended;
        // direct calls to UpdateAnimationState don't move it.
        for (double t = m_Clock + step; t <= until + 1e-9; t += step)
        {
            m_Clock = t;
            // Takes the absolute global time, not a step length.
            m_State.UpdateAnimationState(t, owner);
        }
    }

    Object* m_PreviousTime = nullptr;
    TimeManager* m_Time = nullptr;
    AnimationClip* m_Clip = nullptr;
    GameObject* m_Go = nullptr;
    AnimationState m_State;
    double m_Clock = 0.0;
    std::vector<int> m_Objects;
};

// The range starts at 1 and is 2 long, so an offset from the start must be wrapped, not the time
// itself. Repeat at 0.5 is 0.5 before the start and lands 0.5 before the end, at 2.5. Mirror at
// 3.5 is 0.5 past the end and is reflected to 2.5; at 5.5 it has turned twice and is 0.5 past the
// start, at 1.5. Mode 3 matches no named mode here and leaves the time alone.
TEST(AnimationStateWrapTest, WrapsPerModeAndZeroLengthRangesGiveTheirStart)
{
    const AnimationState::Range range(1.0f, 3.0f);
    const struct
    {
        int mode;
        double time, expected;
    } cases[] = {
        {AnimationState::kWrapRepeat, 3.5, 1.5},
        {AnimationState::kWrapRepeat, 0.5, 2.5},
        {AnimationState::kWrapRepeat, 7.25, 1.25},
        {AnimationState::kWrapMirror, 3.5, 2.5},
        {AnimationState::kWrapMirror, 5.5, 1.5},
        {AnimationState::kWrapMirror, 0.5, 1.5},
        {AnimationState::kWrapClampStop, 4, 3},
        {AnimationState::kWrapClampHold, 0.5, 1},
        {AnimationState::kWrapNone, 4, 4},
        {AnimationState::kWrapRepeat, 2.0, 2.0},
        {3, 9.0, 9.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(AnimationState::WrapTime(c.time, range, c.mode), c.expected) << c.mode << " at " << c.time;
    // With a length of zero there is no period to take a remainder by, so both modes must give the
    // start, also for times before it.
    const AnimationState::Range empty(2.0f, 2.0f);
    EXPECT_EQ(AnimationState::WrapTime(5.0, empty, AnimationState::kWrapRepeat), 2.0);
    EXPECT_EQ(AnimationState::WrapTime(-5.0, empty, AnimationState::kWrapMirror), 2.0);
}

TEST_F(AnimationStateTest, ClampStopWithoutFadeStopsInTheUpdateThatPassesTheEnd)
{
    Play(AnimationState::kWrapClampStop);
    EXPECT_FALSE(m_State.UpdateAnimationState(0.5, m_Go->GetTransform()));
    EXPECT_FLOAT_EQ(m_State.GetWrappedTime(), 0.5f);
    // The return value tells that the state stopped in this update. Stopping disables it, clears
    // the weight and rewinds the time to 0, so the end position survives only in
    // GetStoppedWrappedTime.
    EXPECT_TRUE(m_State.UpdateAnimationState(1.2, m_Go->GetTransform()));
    EXPECT_FALSE(m_State.GetEnabled());
    EXPECT_EQ(m_State.GetWeight(), 0.0f);
    EXPECT_FLOAT_EQ(m_State.GetStoppedWrappedTime(), 1.0f);
    EXPECT_EQ(m_State.GetTime(), 0.0);

    // Final sample of the stopped state: its last frame at a tiny weight.
    m_State.SetupUnstoppedState();
    EXPECT_TRUE(m_State.GetEnabled());
    EXPECT_FLOAT_EQ(m_State.GetWrappedTime(), 1.0f);
    EXPECT_GT(m_State.GetWeight(), 0.0001f);
    // Undoes the setup; without it the stopped state would stay enabled with a weight.
    m_State.CleanupUnstoppedState();
    EXPECT_FALSE(m_State.GetEnabled());
    EXPECT_EQ(m_State.GetWeight(), 0.0f);
    EXPECT_EQ(m_State.GetWrappedTime(), 0.0f);
}

TEST_F(AnimationStateTest, FadeOutStartsBeforeTheEndAndStopsAtWeightZero)
{
    Play(AnimationState::kWrapClampStop);
    // On a clip of one second, a fade of 0.3 begins at 0.7, so the run up to 0.6 leaves the weight
    // untouched.
    m_State.SetupFadeout(0.3f);
    Run(m_Go->GetTransform(), 0.1, 0.6);
    EXPECT_FLOAT_EQ(m_State.GetWeight(), 1.0f);
    // The step that starts the fade moves the weight by its overshoot (0.05)
    // and by its own length (0.15).
    EXPECT_FALSE(m_State.UpdateAnimationState(0.75, m_Go->GetTransform()));
    EXPECT_TRUE(m_State.GetEnabled());
    // The weight falls by (0.05 + 0.15) / 0.3 = 2/3, which leaves 1/3.
    EXPECT_NEAR(m_State.GetWeight(), 1.0f / 3.0f, 1e-4f);
    // The remaining 0.25 seconds could take off 0.83, more than the third that is left, so the
    // weight ends at 0 just as the clip does.
    EXPECT_TRUE(m_State.UpdateAnimationState(1.0, m_Go->GetTransform()));
    EXPECT_FALSE(m_State.GetEnabled());
    EXPECT_EQ(m_State.GetWeight(), 0.0f);
    EXPECT_FLOAT_EQ(m_State.GetStoppedWrappedTime(), 1.0f);
}

TEST_F(AnimationStateTest, ClampHoldKeepsPlayingTheLastFrame)
{
    Play(AnimationState::kWrapClampHold);
    // With no stop time the state never ends by itself: its own time runs on to 5 while the
    // wrapped time stays at 1.
    EXPECT_EQ(m_State.GetStopTime(), std::numeric_limits<float>::infinity());
    EXPECT_FALSE(m_State.UpdateAnimationState(5.0, m_Go->GetTransform()));
    EXPECT_TRUE(m_State.GetEnabled());
    EXPECT_FLOAT_EQ(m_State.GetWrappedTime(), 1.0f);
    EXPECT_DOUBLE_EQ(m_State.GetTime(), 5.0);
}

TEST_F(AnimationStateTest, FadesMoveTowardTheirTargetAndAShortOneEndsInOneUpdate)
{
    Play(AnimationState::kWrapRepeat);
    m_State.SetWeightTargetImmediate(0.0f, false);
    m_State.SetWeightTarget(1.0f, 0.0f, false);
    // A length of 0 gets a large finite speed instead of a division by zero. A step of 0.01 could
    // then move the weight by 1000, and the target limits it to 1.
    EXPECT_EQ(m_State.GetFadeSpeed(), 100000.0f);
    EXPECT_FALSE(m_State.UpdateAnimationState(0.01, m_Go->GetTransform()));
    EXPECT_EQ(m_State.GetWeight(), 1.0f);
    EXPECT_FALSE(m_State.IsFading());

    // A fade to 0 that stops the state at its end.
    m_State.SetWeightTarget(0.0f, 0.5f, true);
    // From 1 to 0 in 0.5 seconds is a speed of -2, so the 0.25 seconds since the last update take
    // off 0.5.
    EXPECT_FALSE(m_State.UpdateAnimationState(0.26, m_Go->GetTransform()));
    EXPECT_NEAR(m_State.GetWeight(), 0.5f, 1e-4f);
    // A slower fade toward the same target keeps the faster running one.
    m_State.SetWeightTarget(0.0f, 10.0f, true);
    // Half a weight over 10 seconds would be a speed of only -0.05.
    EXPECT_FLOAT_EQ(m_State.GetFadeSpeed(), -2.0f);
    EXPECT_TRUE(m_State.UpdateAnimationState(0.6, m_Go->GetTransform()));
    EXPECT_FALSE(m_State.GetEnabled());
    EXPECT_EQ(m_State.GetWeight(), 0.0f);
}

TEST_F(AnimationStateTest, EnablingTwiceKeepsTheFirstGlobalTime)
{
    m_State.Init("state", m_Clip, 0.0, AnimationState::kWrapRepeat, false);
    m_Time->SetCurTime(2.0);
    m_State.SetEnabled(true);
    m_Time->SetCurTime(3.0);
    m_State.SetEnabled(true);
    // Had the second call replaced the start, the update at 3.25 would give a time of 0.25 instead
    // of 1.25.
    EXPECT_EQ(m_State.GetLastGlobalTime(), 2.0);
    m_State.UpdateAnimationState(3.25, m_Go->GetTransform());
    EXPECT_DOUBLE_EQ(m_State.GetTime(), 1.25);
}

TEST_F(AnimationStateTest, ZeroLengthClipsInRepeatAndMirrorStayAtTheirStart)
{
    for (int mode : {AnimationState::kWrapRepeat, AnimationState::kWrapMirror})
    {
        AnimationClip* point = MakeClip(0.5f, 0.5f);
        ASSERT_EQ(point->GetRange(), std::make_pair(0.5f, 0.5f));
        Play(mode, point);
        m_State.UpdateAnimationState(0.3, m_Go->GetTransform());
        m_State.UpdateAnimationState(1.7, m_Go->GetTransform());
        EXPECT_EQ(m_State.GetWrappedTime(), 0.5f) << mode;
        // Setting the time wraps it at once, with no update in between.
        m_State.SetTime(4.0f);
        EXPECT_EQ(m_State.GetWrappedTime(), 0.5f) << mode;
        EXPECT_TRUE(m_State.GetEnabled());
    }
}

TEST_F(AnimationStateTest, AnUnknownWrapModeLogsAndAdvancesUnwrapped)
{
    Play(3);
    // Opened after Play, so the one expected line comes from the update alone.
    LogCapture log;
    m_State.UpdateAnimationState(1.5, m_Go->GetTransform());
    EXPECT_EQ(log.Lines(LogType_Error), (std::vector<std::string>{"Unknown wrapMode"}));
    EXPECT_FLOAT_EQ(m_State.GetWrappedTime(), 1.5f);
    EXPECT_TRUE(m_State.GetEnabled());
}

TEST_F(AnimationStateTest, MixingTransformsKeepTheirFirstFlagAndCoverDescendantsWhenRecursive)
{
    GameObject& child = *static_cast<GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
    child.Reset();
    child.SetName("Child");
    child.AwakeFromLoad(kAwakeCreatedFromCode);
    Transform& childTransform = *static_cast<Transform*>(Track(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered)));
    childTransform.Reset();
    child.AddComponentInternal(&childTransform);
    childTransform.SetParent(&m_Go->GetTransform(), kKeepLocalValues);

    m_State.Init("state", m_Clip, 0.0, AnimationState::kWrapRepeat, false);
    // With an empty list of mixing transforms, every transform takes part.
    EXPECT_TRUE(m_State.ShouldMixTransform(childTransform));
    m_State.ClearDirtyMask();
    m_State.AddMixingTransform(m_Go->GetTransform(), false);
    // Adding a listed transform again doesn't change its flag; it has to be removed first, as is
    // done further down.
    m_State.AddMixingTransform(m_Go->GetTransform(), true);
    EXPECT_EQ(m_State.GetDirtyMask(), AnimationState::kDirtyMixingTransforms);
    EXPECT_FALSE(m_State.GetMixingTransforms().begin()->second);
    EXPECT_TRUE(m_State.ShouldMixTransform(m_Go->GetTransform()));
    EXPECT_FALSE(m_State.ShouldMixTransform(childTransform));

    m_State.RemoveMixingTransform(m_Go->GetTransform());
    m_State.AddMixingTransform(m_Go->GetTransform(), true);
    EXPECT_TRUE(m_State.ShouldMixTransform(childTransform));

    LogCapture log;
    // The child is covered through its recursive parent but has no entry of its own, so the
    // removal logs an error and leaves the list as it was.
    m_State.RemoveMixingTransform(childTransform);
    EXPECT_EQ(log.Lines(LogType_Error),
              (std::vector<std::string>{"RemoveMixingTransform couldn't find transform 'Child' in a list of mixing "
                                        "transforms. You can only remove transforms that have been added through "
                                        "AddMixingTransform"}));
    EXPECT_EQ(m_State.GetMixingTransforms().size(), 1u);
}

TEST_F(AnimationStateTest, ClipChangesReachItsStatesAndADestroyedClipLeavesThem)
{
    m_State.Init("state", m_Clip, 0.0, AnimationState::kWrapRepeat, false);
    EXPECT_FALSE(m_State.HasAnimationEvent());
    m_State.ClearDirtyMask();
    const AnimationEvent events[] = {StateEvent(2.0f, "Hit", 2.0f)};
    // The state isn't initialized again, yet it sees the change. The event at 2.0 lies past the
    // last key at 1.0 and stretches the range to 2.
    m_Clip->SetRuntimeEvents(events, 1);
    EXPECT_TRUE(m_State.HasAnimationEvent());
    EXPECT_EQ(m_State.GetRange(), std::make_pair(0.0f, 2.0f));
    EXPECT_EQ(m_State.GetDirtyMask(), AnimationState::kDirtyMixingTransforms);

    delete_object_internal(m_Clip);
    EXPECT_EQ(m_State.GetClip(), nullptr);
    EXPECT_FALSE(m_State.HasAnimationEvent());
    // A state that has lost its clip can still be enabled and advanced.
    m_State.SetEnabled(true);
    m_State.UpdateAnimationState(0.5, m_Go->GetTransform());
    EXPECT_DOUBLE_EQ(m_State.GetTime(), 0.5);
}

TEST_F(AnimationStateTest, RepeatFiresAnEventAtTheStartOncePerCycle)
{
    ZeruVizorozud& receiver = AddReceiver();
    const AnimationEvent events[] = {StateEvent(0.0f, "Hit", 0.0f), StateEvent(0.5f, "Hit", 0.5f)};
    m_Clip->SetRuntimeEvents(events, 2);
    Play(AnimationState::kWrapRepeat);
    // Nine steps reach 2.7. The event at 0 fires in the first step, although the state starts
    // exactly on it, and then once at each wrap, at 1.0 and 2.0.
    Run(receiver, 0.3, 2.8);
    EXPECT_EQ(Calls(receiver), "0.0 0.5 0.0 0.5 0.0 0.5 ");
}

TEST_F(AnimationStateTest, MirrorFiresAnEventAtTheEndOncePerTurn)
{
    ZeruVizorozud& receiver = AddReceiver();
    const AnimationEvent events[] = {StateEvent(0.25f, "Hit", 0.2f), StateEvent(1.0f, "Hit", 1.0f)};
    m_Clip->SetRuntimeEvents(events, 2);
    Play(AnimationState::kWrapMirror);
    // Forward to the end, back to the start, forward to the end again.
    Run(receiver, 0.3, 3.35);
    // The calls fall at the global times 0.25, 1.0, 1.75, 2.25 and 3.0. The turn at 1.0 touches
    // the end event from both sides but fires it once.
    EXPECT_EQ(Calls(receiver), "0.2 1.0 0.2 0.2 1.0 ");
}

TEST_F(AnimationStateTest, ReversedSpeedSearchesAgainAndFiresTheEventsBehind)
{
    ZeruVizorozud& receiver = AddReceiver();
    const AnimationEvent events[] = {StateEvent(0.25f, "Hit", 0.2f), StateEvent(0.65f, "Hit", 0.6f)};
    m_Clip->SetRuntimeEvents(events, 2);
    Play(AnimationState::kWrapClampStop);
    Run(receiver, 0.1, 0.7);
    EXPECT_EQ(Calls(receiver), "0.2 0.6 ");
    m_State.SetSpeed(-1.0f);
    // The position found among the events holds for one direction only, so a change of sign asks
    // for a new search.
    EXPECT_EQ(m_State.GetEventSearch(), AnimationState::kEventSearchNeeded);
    // Five steps take the state from 0.7 back to 0.2, past 0.65 and 0.25 but short of the start.
    Run(receiver, 0.1, 1.25);
    EXPECT_EQ(Calls(receiver), "0.2 0.6 0.6 0.2 ");
}

TEST_F(AnimationStateTest, AHandlerThatSetsTheTimeEndsTheStepAndKeepsItsTime)
{
    ZeruVizorozud& receiver = AddReceiver();
    const AnimationEvent events[] = {StateEvent(0.2f, "Jump", 0.1f), StateEvent(0.3f, "Hit", 0.3f)};
    m_Clip->SetRuntimeEvents(events, 2);
    Play(AnimationState::kWrapClampStop);
    // The step would run from 0 to 0.5 and pass both events. The handler at 0.2 moves the time to
    // 0.1, so the rest of the step is dropped and the event at 0.3 doesn't fire.
    m_State.UpdateAnimationState(0.5, receiver);
    EXPECT_EQ(Calls(receiver), "jump ");
    EXPECT_FLOAT_EQ(m_State.GetWrappedTime(), 0.1f);
    EXPECT_FLOAT_EQ(static_cast<float>(m_State.GetTime()), 0.1f);
}

TEST_F(AnimationStateTest, AHandlerThatTurnsTheStateAroundPlaysOnFromTheEvent)
{
    ZeruVizorozud& receiver = AddReceiver();
    const AnimationEvent events[] = {StateEvent(0.1f, "Hit", 0.1f), StateEvent(0.4f, "Turn", -1.0f), StateEvent(0.8f, "Hit", 0.8f)};
    m_Clip->SetRuntimeEvents(events, 3);
    Play(AnimationState::kWrapClampStop);
    m_State.UpdateAnimationState(0.5, receiver);
    EXPECT_EQ(Calls(receiver), "0.1 turn ");
    // The time is put back on the event, and the next step runs backward.
    EXPECT_FLOAT_EQ(m_State.GetWrappedTime(), 0.4f);
    EXPECT_FLOAT_EQ(static_cast<float>(m_State.GetTime()), 0.4f);
    // These 0.4 seconds run back from 0.4 to 0. The turn event, on which the step starts, doesn't
    // fire a second time.
    m_State.UpdateAnimationState(0.9, receiver);
    EXPECT_EQ(Calls(receiver), "0.1 turn 0.1 ");
}
} // namespace

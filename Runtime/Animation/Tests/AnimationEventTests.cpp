// Clip events on the real managed runtime: which events a step fires and in
// what order, the argument chosen by the method's parameter, every script
// component of the object receiving the call, a list replaced during a call,
// coroutines, inactive objects, and the managed event record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Tests/AnimationTestEnvironment.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptTestObjects.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The managed method behind ClearClipEvents passes no argument, so the clip reaches it through
// this static. It is null except in the test that sets it, and TearDown nulls it again before the
// clip is deleted.
AnimationClip* s_ClearedClip = nullptr;

// EventReceiver.ClearClipEvents: empties the clip under test.
void ClearClipEvents()
{
    if (s_ClearedClip != nullptr)
        s_ClearedClip->SetRuntimeEvents(nullptr, 0);
}

// Only the float argument travels with the event here. A test that needs an int, string or object
// argument sets that field on the returned copy.
AnimationEvent Event(float time, const char* function, float floatParameter = 0.0f)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = function;
    event.floatParameter = floatParameter;
    return event;
}

class AnimationEventTest : public ::testing::Test
{
protected:
    // The call has to be registered before a script method uses it, so it is done once ahead of
    // all tests of the suite.
    static void SetUpTestSuite() { Scripting::RegisterInternalCall("EventReceiver::ClearClipEvents", (const void*)&ClearClipEvents); }

    // A failed assertion here skips the test body but not TearDown, which therefore relies on none
    // of the pointers set below.
    void SetUp() override
    {
        ASSERT_NE(AnimationTestScriptClass("EventReceiver"), nullptr);
        clip = static_cast<AnimationClip*>(Track(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered)));
        go = &MakeGameObject("Animated");
        receiver = &AddScript(*go, "EventReceiver");
        // FireEvent refuses an inactive object, so without this no event would reach the receiver.
        go->Activate();
    }
    void TearDown() override
    {
        s_ClearedClip = nullptr;
        m_Objects.DeleteAll();
    }

    // Hands back the pointer it was given, so a Produce call can be wrapped in place and no object
    // escapes DeleteAll.
    Object* Track(Object* object) { return m_Objects.Track(object); }
    // The Transform is added first, which makes it component 0. Tests use that index to fire
    // events at a component that is not a script. The object is left for the caller to activate.
    GameObject& MakeGameObject(const char* name)
    {
        GameObject& made = *static_cast<GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
        made.Reset();
        made.SetName(name);
        made.AwakeFromLoad(kAwakeCreatedFromCode);
        Transform& t = *static_cast<Transform*>(Track(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered)));
        t.Reset();
        made.AddComponentInternal(&t);
        return made;
    }
    // The script is set before the behaviour joins its owner, and AwakeFromLoad comes last, when
    // both the managed class and the game object are in place. The test objects list owns the
    // result, not the caller.
    ZeruVizorozud& AddScript(GameObject& owner, const char* className)
    {
        MonoScript& script = MakeTestScript(m_Objects, className);
        ZeruVizorozud& behaviour =
            *static_cast<ZeruVizorozud*>(Track(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
        behaviour.Reset();
        behaviour.SetScript(&script, nullptr);
        owner.AddComponentInternal(&behaviour);
        behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
        return behaviour;
    }
    // Asks the managed object for its log: one entry with a trailing space for each call received,
    // in order. Entries pile up over a test unless the field is reset, as Step does.
    static std::string Calls(ZeruVizorozud& behaviour)
    {
        return scripting_cpp_string_for(reinterpret_cast<MonoString*>(ScriptingInvocation(behaviour.GetInstance(), "Calls").Invoke()));
    }
    // Fires a step over events at 0, 0.5 and 1 s, each passing its time.
    std::string Step(float from, float to, bool includePrevious, bool backward)
    {
        // Each event passes its own time as the argument, so the log names the events that fired:
        // "0.5 1.0 " means the second and then the third.
        const AnimationEvent events[] = {Event(0, "Hit", 0), Event(0.5f, "Hit", 0.5f), Event(1, "Hit", 1)};
        clip->SetRuntimeEvents(events, 3);
        // Component 0 is the Transform, so the events have to find their way from it to the script
        // on the same object.
        clip->FireAnimationEvents(from, to, go->GetComponentAtIndex(0), nullptr, nullptr, includePrevious, backward);
        std::string calls = Calls(*receiver);
        // Empties the log so the next case starts from nothing. The field holds a managed
        // reference, and the write barrier tells the garbage collector about the new string.
        scripting_gc_wbarrier_set_field(receiver->GetInstance(), FieldSlot("calls"),
                                        reinterpret_cast<MonoObject*>(scripting_string_new("")));
        return calls;
    }
    // The field offset counts from the start of the managed object, header included, so it is
    // added to the instance address as it is. The slot belongs to the receiver's instance,
    // whatever other scripts a test adds.
    void* FieldSlot(const char* name) const
    {
        MonoClassField* field = scripting_class_get_field_from_name(AnimationTestScriptClass("EventReceiver"), name);
        return reinterpret_cast<char*>(receiver->GetInstance()) + scripting_field_get_offset(field);
    }

    // These three are plain pointers to objects that m_Objects owns. They dangle once TearDown has
    // run.
    AnimationClip* clip = nullptr;
    GameObject* go = nullptr;
    ZeruVizorozud* receiver = nullptr;
    TrackedTestObjects m_Objects;
};

TEST_F(AnimationEventTest, AStepFiresTheEventsItPassesInPlaybackOrder)
{
    // A step excludes its start and includes its end: 0.5 to 1.0 fires 1.0, and includePrevious
    // adds 0.5. Backward mirrors this, so 1.0 to 0.5 fires 0.5. A forward step with from above to
    // has wrapped: 0.9 to 0.1 fires what lies after 0.9 and then what lies before 0.1. Equal
    // bounds fire nothing, even with includePrevious.
    const struct
    {
        float from, to;
        bool includePrevious, backward;
        const char* calls;
    } cases[] = {
        {0.5f, 1.0f, false, false, "1.0 "},
        {0.5f, 1.0f, true, false, "0.5 1.0 "},
        // Wrapped past the end: both bounds exclusive.
        {0.9f, 0.1f, false, false, "1.0 0.0 "},
        {0.9f, 0.1f, true, false, "1.0 0.0 "},
        {1.0f, 0.5f, false, true, "0.5 "},
        {1.0f, 0.5f, true, true, "1.0 0.5 "},
        // Wrapped past the start.
        {0.1f, 0.9f, false, true, "0.0 1.0 "},
        {0.5f, 0.5f, true, false, ""},
        {0.5f, 0.5f, true, true, ""},
    };
    for (const auto& c : cases)
    {
        // All cases share one expectation, so the trace is what tells which of them failed.
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << (c.includePrevious ? " inclusive" : "")
                                        << (c.backward ? " backward" : ""));
        EXPECT_EQ(Step(c.from, c.to, c.includePrevious, c.backward), c.calls);
    }
}

TEST_F(AnimationEventTest, TheArgumentFollowsTheParameterType)
{
    // Mood and Count both carry their value in intParameter, yet log mood7 and int-4: the
    // parameter of the managed method decides how the field is passed.
    AnimationEvent mood = Event(0, "Mood");
    mood.intParameter = 7;
    AnimationEvent count = Event(0, "Count");
    count.intParameter = -4;
    AnimationEvent say = Event(0, "Say");
    say.data = "hello";
    AnimationEvent point = Event(0, "Point");
    point.objectReferenceParameter = PPtr<Object>(go->GetInstanceID());
    // Point appears twice, with and without a reference, to cover a null object argument. Whole
    // logs "event" and Bare logs "bare".
    const AnimationEvent events[] = {Event(0, "Hit", 2.5f), mood, count, say, point, Event(0, "Point"), Event(0, "Whole"),
                                     Event(0, "Bare")};
    for (const AnimationEvent& e : events)
    {
        // The list is const, and the check after the call needs the very event that FireEvent
        // worked on.
        AnimationEvent copy = e;
        EXPECT_TRUE(FireEvent(copy, *receiver, nullptr, nullptr, nullptr));
        EXPECT_EQ(copy.stateSender, nullptr);
    }
    EXPECT_EQ(Calls(*receiver), "2.5 mood7 int-4 say:hello object:set object:null event bare ");
}

TEST_F(AnimationEventTest, AnUnsupportedSignatureIsLoggedAndNotCalled)
{
    AnimationEvent two = Event(0, "Two");
    AnimatorClipInfo info;
    LogCapture log;
    // True does not mean that a method ran. It also comes back for a wrong signature and for a
    // missing method; an inactive object gives false.
    EXPECT_TRUE(FireEvent(two, *receiver, nullptr, nullptr, &info));
    EXPECT_EQ(
        log.Count("Failed to call AnimationEvent Two of class EventReceiver.\nThe function must have either 0 or 1 parameters and the "
                  "parameter can only be: string, float, int, enum, Object and AnimationEvent.",
                  LogType_Error),
        1);
    // The info passed in is a local of this test, so the event must not keep its address after the
    // call.
    EXPECT_EQ(two.animatorClipInfo, nullptr);
    EXPECT_EQ(Calls(*receiver), "");
    // A missing method is silent.
    AnimationEvent missing = Event(0, "Nowhere");
    EXPECT_TRUE(FireEvent(missing, *receiver, nullptr, nullptr, nullptr));
    // The count still includes the error logged for Two, so one means that the missing method
    // added none.
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(AnimationEventTest, EveryScriptOfTheObjectIsCalledButNoChilds)
{
    ZeruVizorozud& other = AddScript(*go, "OtherReceiver");
    GameObject& child = MakeGameObject("Child");
    child.GetTransform().SetParent(&go->GetTransform(), kKeepLocalValues);
    ZeruVizorozud& childScript = AddScript(child, "EventReceiver");
    // With the child active, its empty log can be put down to the reach of the event and not to
    // inactivity.
    child.Activate();
    AnimationEvent hit = Event(0, "Hit", 1);
    // Fired at the Transform, so neither script is singled out by the call, and both must log it.
    EXPECT_TRUE(FireEvent(hit, go->GetComponentAtIndex(0), nullptr, nullptr, nullptr));
    EXPECT_EQ(Calls(*receiver), "1.0 ");
    EXPECT_EQ(Calls(other), "other ");
    EXPECT_EQ(Calls(childScript), "");
}

TEST_F(AnimationEventTest, AnInactiveObjectGetsNoCall)
{
    go->Deactivate(Orvik::kDeactivateNormal);
    AnimationEvent hit = Event(0, "Hit", 1);
    EXPECT_FALSE(FireEvent(hit, *receiver, nullptr, nullptr, nullptr));
    // Reading the log after reactivation shows that the event was dropped and not held back until
    // the object became active.
    go->Activate();
    EXPECT_EQ(Calls(*receiver), "");
}

TEST_F(AnimationEventTest, AMethodThatEmptiesTheListEndsTheStep)
{
    s_ClearedClip = clip;
    // Forward, Clear at 0.2 comes first and the two Hits never fire. Backward, the Hits at 0.6 and
    // 0.4 fire before Clear does. The log is not reset between the passes, hence "clear " followed
    // by "6.0 4.0 clear ".
    const AnimationEvent events[] = {Event(0.2f, "Clear"), Event(0.4f, "Hit", 4), Event(0.6f, "Hit", 6)};
    for (bool backward : {false, true})
    {
        // The previous pass emptied the list, so it is filled again for each direction.
        clip->SetRuntimeEvents(events, 3);
        clip->FireAnimationEvents(backward ? 1.0f : 0.0f, backward ? 0.0f : 1.0f, *receiver, nullptr, nullptr, false, backward);
        EXPECT_TRUE(clip->m_Events.empty());
    }
    EXPECT_EQ(Calls(*receiver), "clear 6.0 4.0 clear ");
}

TEST_F(AnimationEventTest, AnEnumeratorStartsACoroutineOfTheBehaviour)
{
    AnimationEvent walk = Event(0, "Walk");
    LogCapture log;
    EXPECT_TRUE(FireEvent(walk, *receiver, nullptr, nullptr, nullptr));
    // Calling an iterator method runs none of its body: the first step ran
    // because the enumerator was started as a coroutine.
    EXPECT_EQ(MonoObjectToInt(ScriptingInvocation(receiver->GetInstance(), "Steps").Invoke()), 1);
    EXPECT_TRUE(log.Lines().empty());
    // Ends what is left of the coroutine before TearDown deletes its behaviour.
    receiver->StopAllCoroutines();
}

TEST_F(AnimationEventTest, EventsStaySortedAndAnAddedOneGoesFirstAmongEqualTimes)
{
    // Given out of order on purpose: SetRuntimeEvents has to sort them to a, b, c. Then "new" at 1
    // lands in front of b at 1, and "last" at 3 goes to the end.
    const AnimationEvent events[] = {Event(2, "c"), Event(0.5f, "a"), Event(1, "b")};
    clip->SetRuntimeEvents(events, 3);
    ASSERT_TRUE(clip->HasAnimationEvents());
    clip->AddRuntimeEvent(Event(1, "new"));
    clip->AddRuntimeEvent(Event(3, "last"));
    std::string order;
    for (const AnimationEvent& e : clip->m_Events)
        order += std::string(e.functionName.c_str()) + " ";
    EXPECT_EQ(order, "a new b c last ");
    // The range follows the events at once.
    EXPECT_EQ(clip->GetRange().second, 3.0f);
}

TEST_F(AnimationEventTest, TheManagedRecordMatchesTheManagedClassAndConvertsBack)
{
    MonoClass* klass = GetCommonScriptingClasses().animationEvent;
    ASSERT_NE(klass, nullptr);
    // Pairs managed field names with members of the native record. Reordering or renaming a field
    // on one side alone breaks a row here.
    const struct
    {
        const char* field;
        size_t offset;
    } fields[] = {
        {"m_Time", offsetof(MonoAnimationEvent, time)},
        {"m_FunctionName", offsetof(MonoAnimationEvent, functionName)},
        {"m_StringParameter", offsetof(MonoAnimationEvent, stringParameter)},
        {"m_ObjectReferenceParameter", offsetof(MonoAnimationEvent, objectReferenceParameter)},
        {"m_FloatParameter", offsetof(MonoAnimationEvent, floatParameter)},
        {"m_IntParameter", offsetof(MonoAnimationEvent, intParameter)},
        {"m_MessageOptions", offsetof(MonoAnimationEvent, messageOptions)},
        {"m_Source", offsetof(MonoAnimationEvent, source)},
        {"m_StateSender", offsetof(MonoAnimationEvent, stateSender)},
        {"m_AnimatorStateInfo", offsetof(MonoAnimationEvent, animatorStateInfo)},
        {"m_AnimatorClipInfo", offsetof(MonoAnimationEvent, animatorClipInfo)},
    };
    // Managed offsets count the two-pointer object header, while offsetof starts at the first
    // field. With 8-byte pointers a managed offset of 16 is native offset 0.
    const int header = 2 * sizeof(void*);
    for (const auto& f : fields)
    {
        MonoClassField* field = scripting_class_get_field_from_name(klass, f.field);
        // The offset lookup below needs a real field, so a name that is not found ends the test
        // here and is printed.
        ASSERT_NE(field, nullptr) << f.field;
        EXPECT_EQ(scripting_field_get_offset(field) - header, static_cast<int>(f.offset)) << f.field;
    }
    // The managed object holds the whole record.
    EXPECT_GE(scripting_class_instance_size(klass) - header, 92);

    AnimationEvent event = Event(1.5f, "Hit", 0.25f);
    event.data = "text";
    event.intParameter = 9;
    event.messageOptions = 1;
    event.objectReferenceParameter = PPtr<Object>(go->GetInstanceID());
    AnimatorStateInfo state;
    state.fullPathHash = 77;
    state.loop = true;
    // The ID must belong to a live clip, as the conversion gives 0 for a destroyed one.
    AnimatorClipInfo clipInfo{clip->GetInstanceID(), 0.75f};
    // The first row sets both a sender and clip information and expects source 1, so the sender
    // takes precedence. Clip information alone gives 2, neither gives 0.
    const struct
    {
        AnimationState* sender;
        AnimatorClipInfo* info;
        int source;
    } sources[] = {{reinterpret_cast<AnimationState*>(&state), &clipInfo, 1}, {nullptr, &clipInfo, 2}, {nullptr, nullptr, 0}};
    for (const auto& s : sources)
    {
        event.stateSender = s.sender;
        event.animatorClipInfo = s.info;
        // State and clip information come and go together, so the last row expects zeros in both
        // nested records.
        event.animatorStateInfo = s.info != nullptr ? &state : nullptr;
        MonoAnimationEvent mono;
        AnimationEventToMono(event, mono);
        EXPECT_EQ(mono.source, s.source);
        EXPECT_EQ(mono.animatorStateInfo.fullPathHash, s.info != nullptr ? 77 : 0);
        EXPECT_EQ(mono.animatorClipInfo.clipInstanceID, s.info != nullptr ? clip->GetInstanceID() : 0);
        AnimationEvent back;
        AnimationEventFromMono(mono, back);
        EXPECT_EQ(back.time, 1.5f);
        EXPECT_STREQ(back.functionName.c_str(), "Hit");
        EXPECT_STREQ(back.data.c_str(), "text");
        EXPECT_EQ(back.objectReferenceParameter.GetInstanceID(), go->GetInstanceID());
        EXPECT_EQ(back.floatParameter, 0.25f);
        EXPECT_EQ(back.intParameter, 9);
        EXPECT_EQ(back.messageOptions, 1);
        // The sender does not survive the round trip, not even in the first row, where it was set.
        EXPECT_EQ(back.stateSender, nullptr);
    }
    // A managed object without an engine object gives no reference.
    MonoAnimationEvent orphan = MonoAnimationEvent();
    orphan.objectReferenceParameter = scripting_object_new(GetCommonScriptingClasses().object);
    // Starts as a copy that already refers to the game object, so the 0 below proves that the
    // conversion overwrites an old reference and does not merely leave the field alone.
    AnimationEvent back = event;
    AnimationEventFromMono(orphan, back);
    EXPECT_EQ(back.objectReferenceParameter.GetInstanceID(), 0);
}

TEST(AnimatorClipInfoToMono, ADestroyedClipGivesIDZeroAndKeepsTheWeight)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered));
    // The info names the clip by ID and not by pointer, so it can still be converted after the
    // clip is gone.
    AnimatorClipInfo info{clip->GetInstanceID(), 0.4f};
    MonoAnimatorClipInfo mono;
    AnimatorClipInfoToMono(info, mono);
    EXPECT_EQ(mono.clipInstanceID, clip->GetInstanceID());
    DestroySingleObject(clip);
    // The same output is reused: the ID from the first conversion has to be replaced by 0, while
    // the weight stays 0.4.
    AnimatorClipInfoToMono(info, mono);
    EXPECT_EQ(mono.clipInstanceID, 0);
    EXPECT_EQ(mono.weight, 0.4f);
}
} // namespace

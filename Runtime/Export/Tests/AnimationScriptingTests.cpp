// Clips, float curves, legacy animation components and their states seen from
// the C# probes of AnimationProbes.cs in the runtime the bindings tests start.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Tests/RegisteredCallChecks.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
// Runs one probe and hands back what it returns. The objects become the probe's arguments in the
// order given, so their number and order must match its parameters; with the default empty list it
// is called without arguments.
MonoObject* CallAnimationProbe(const char* method, std::vector<MonoObject*> objects = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "AnimationProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    return invocation.InvokeChecked();
}

class AnimationScripting : public ManagedRuntimeTest
{
protected:
    void SetUp() override
    {
        ManagedRuntimeTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so control still arrives
        // here. IsSkipped is tested first so that the scripting classes are read only when the
        // base went through.
        if (!IsSkipped() && GetCommonScriptingClasses().animationState == nullptr)
            GTEST_SKIP() << "the engine assembly has no AnimationState";
    }
};

// One row pairs the name of a probe with the whole text it must return. The text is compared
// exactly, so spaces and separators count too.
struct ProbeCase
{
    const char* probe;
    const char* expected;
};

// Adjacent literals join into one string: the four pieces of KeyIndexChecks form a single text of
// eleven results. Each break therefore needs its semicolon inside the quotes, and a comma there
// would start another field.
const ProbeCase kProbeCases[] = {
    {"EmptyClipRange", "0 1 1"},
    {"SetEventsNullClears", "2 0"},
    {"SetEventsNullElementLeavesEvents", "NullReferenceException[Element 2 is null] 5:kept:0"},
    {"EventsComeBackInTimeOrder", "1:one:0,2:two:0,3:three:0"},
    {"NaNTimesSortLast", "40 40 14 14 True"},
    {"AddKeyAtAnExistingTime", "-1 0=0,1=1"},
    {"SetKeysSortsAndGetKeysCopies", "0=0,1=10,2=20 3 10"},
    {"NewCurveWrapsRepeat", "0 Repeat Repeat 0"},
    {"KeyIndexChecks", "IndexOutOfRangeException[RemoveKey];NullReferenceException[GetRef];IndexOutOfRangeException[RemoveKey];"
                       "IndexOutOfRangeException[GetKey];IndexOutOfRangeException[GetKey];IndexOutOfRangeException[MoveKey];"
                       "IndexOutOfRangeException[MoveKey];IndexOutOfRangeException[SmoothTangents];"
                       "IndexOutOfRangeException[SmoothTangents];NullReferenceException[GetRef];NullReferenceException[GetRef]"},
    {"EditKeys", "0 0 2 2 2=4,3=9"},
    {"StateIndexOutOfBounds", "1 OrvikException[Animation State out of bounds!] OrvikException[Animation State out of bounds!] four"},
    {"NormalizedTimeAndSpeed", "4 2 0.5 1 0.25"},
    {"ZeroLengthStateReadsZero", "0 0 0"},
    {"StateFieldsRoundTrip", "2.5 Mirror 3 Additive True renamed True True"},
    {"CullingAndBounds", "1 True 0 000000"},
    {"ClipFieldsRoundTrip", "24 Repeat 2 False False"},
    {"NullEngineObjects", "NullReferenceException[];NullReferenceException[];NullReferenceException[(null)];NullReferenceException[];"
                          "NullReferenceException[];NullReferenceException[(null)];NullReferenceException[]"},
    {"StatesByName", "True True True"},
    {"PlayAndQueries", "2;True;True,True,False;0,True;two - Queued Clone;False;1,True;ClampHold,False,True;True,False;2"},
    {"MixingTransforms", "ok ok NullReferenceException[]"},
};
} // namespace

TEST_F(AnimationScripting, TheFourClassesRegisterWhatTheAssemblyDeclaresInOneRun)
{
    const RegisteredRun run = ExpectRegisteredAsDeclared(
        {"OrvikEngine.AnimationClip", "OrvikEngine.AnimationCurve", "OrvikEngine.Animation", "OrvikEngine.AnimationState"});
    // The run is half-open: end - first is the number of calls, end - 1 the last call of the four
    // classes and end the first one after them. Adding or removing a call of these classes changes
    // the 95.
    EXPECT_EQ(95, run.end - run.first);
    // The avatar builder's table follows them.
    EXPECT_EQ("OrvikEngine.AnimationState::set_blendMode", RegisteredAt(run.end - 1));
    EXPECT_EQ("OrvikEngine.AvatarBuilder::INTERNAL_CALL_BuildHumanAvatar", RegisteredAt(run.end));
}

TEST_F(AnimationScripting, ProbesSeeTheCallsBehaveAsTheirRowsSay)
{
    for (const ProbeCase& probe : kProbeCases)
    {
        // Made anew for each row, so a capture holds the messages of one probe only.
        LogCapture log;
        // A failed EXPECT does not end the loop, so one run reports every row that differs; the
        // probe's name tells which row it was.
        EXPECT_EQ(probe.expected, MonoStringToCppChecked(CallAnimationProbe(probe.probe))) << probe.probe;
    }
}

TEST_F(AnimationScripting, SetCurveOnAScriptTypeWithoutItsScriptLogsAndChangesNothing)
{
    LogCapture log;
    // The live clip keeps its empty range; the destroyed one does not raise.
    EXPECT_EQ("1 ok", MonoStringToCppChecked(CallAnimationProbe("SetCurveOnAScriptTypeWithoutScript")));
    // The count covers the whole probe, which is why the capture is made before the call.
    EXPECT_EQ(2, log.Count("The script class couldn't be found"));
}

// The managed clone outlives its native state: the probe's object is still held here after the
// update has deleted the state, and reading it must then raise instead of reaching freed memory.
TEST_F(AnimationScripting, AQueuedCloneRaisesGetRefOnceItIsCleanedUp)
{
    MonoObject* managed = CallAnimationProbe("NewAnimation");
    Animation* animation = ReadOnlyScriptingObjectOfType<Animation>(managed).GetPtr();
    ASSERT_NE(nullptr, animation);
    MonoObject* clone = CallAnimationProbe("QueueClone", {managed});
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("four - Queued Clone", MonoStringToCppChecked(CallAnimationProbe("CloneName", {clone})));
    // Counted while the queued clone is still among the states, so that one fewer after the update
    // means the clone alone has gone.
    const size_t states = animation->GetAnimationStates().size();
    CallAnimationProbe("StopClone", {managed});
    // The update deletes the stopped clone.
    animation->UpdateAnimation(1.0);
    EXPECT_EQ(states - 1, animation->GetAnimationStates().size());
    EXPECT_EQ("NullReferenceException[GetRef] NullReferenceException[GetRef]",
              MonoStringToCppChecked(CallAnimationProbe("ReadGoneClone", {clone})));
    DestroyObjectHighLevel(animation->GetGameObjectPtr(), true);
}

TEST_F(AnimationScripting, AnEventALegacyStateDeliversNamesThatState)
{
    MonoObject* managed = CallAnimationProbe("NewAnimationWithEvent");
    Animation* animation = ReadOnlyScriptingObjectOfType<Animation>(managed).GetPtr();
    ASSERT_NE(nullptr, animation);
    // UpdateAnimation takes a point on the global clock, not a step, so both updates are reckoned
    // from the state's own last time.
    const double start = animation->GetState(OrvikStr("four"))->GetLastGlobalTime();
    animation->UpdateAnimation(start + 0.5);
    EXPECT_EQ("none", MonoStringToCppChecked(CallAnimationProbe("ReceivedEvent", {managed})));
    // The event falls between the two updates: at start + 0.5 nothing has been received, at start
    // + 1.5 it has.
    animation->UpdateAnimation(start + 1.5);
    EXPECT_EQ("1 1 True", MonoStringToCppChecked(CallAnimationProbe("ReceivedEvent", {managed})));
    // The probe made this game object, so the test destroys it itself. This comes last because the
    // animation pointer is not usable afterwards.
    DestroyObjectHighLevel(animation->GetGameObjectPtr(), true);
}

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
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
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
        if (!IsSkipped() && GetCommonScriptingClasses().animationState == nullptr)
            GTEST_SKIP() << "the engine assembly has no AnimationState";
    }
};

// The four classes' calls in their registration order.
const char* const kAnimationInternalCalls[] = {
    "OrvikEngine.AnimationClip::SampleAnimation",
    "OrvikEngine.AnimationClip::Internal_CreateAnimationClip",
    "OrvikEngine.AnimationClip::get_length",
    "OrvikEngine.AnimationClip::get_startTime",
    "OrvikEngine.AnimationClip::get_stopTime",
    "OrvikEngine.AnimationClip::get_frameRate",
    "OrvikEngine.AnimationClip::set_frameRate",
    "OrvikEngine.AnimationClip::SetCurve",
    "OrvikEngine.AnimationClip::INTERNAL_CALL_EnsureQuaternionContinuity",
    "OrvikEngine.AnimationClip::INTERNAL_CALL_ClearCurves",
    "OrvikEngine.AnimationClip::get_wrapMode",
    "OrvikEngine.AnimationClip::set_wrapMode",
    "OrvikEngine.AnimationClip::INTERNAL_get_localBounds",
    "OrvikEngine.AnimationClip::INTERNAL_set_localBounds",
    "OrvikEngine.AnimationClip::get_legacy",
    "OrvikEngine.AnimationClip::set_legacy",
    "OrvikEngine.AnimationClip::get_humanMotion",
    "OrvikEngine.AnimationClip::AddEventInternal",
    "OrvikEngine.AnimationClip::SetEventsInternal",
    "OrvikEngine.AnimationClip::GetEventsInternal",
    "OrvikEngine.AnimationCurve::Cleanup",
    "OrvikEngine.AnimationCurve::Evaluate",
    "OrvikEngine.AnimationCurve::AddKey",
    "OrvikEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal",
    "OrvikEngine.AnimationCurve::INTERNAL_CALL_MoveKey",
    "OrvikEngine.AnimationCurve::RemoveKey",
    "OrvikEngine.AnimationCurve::get_length",
    "OrvikEngine.AnimationCurve::SetKeys",
    "OrvikEngine.AnimationCurve::GetKey_Internal",
    "OrvikEngine.AnimationCurve::GetKeys",
    "OrvikEngine.AnimationCurve::SmoothTangents",
    "OrvikEngine.AnimationCurve::get_preWrapMode",
    "OrvikEngine.AnimationCurve::set_preWrapMode",
    "OrvikEngine.AnimationCurve::get_postWrapMode",
    "OrvikEngine.AnimationCurve::set_postWrapMode",
    "OrvikEngine.AnimationCurve::Init",
    "OrvikEngine.Animation::get_clip",
    "OrvikEngine.Animation::set_clip",
    "OrvikEngine.Animation::get_playAutomatically",
    "OrvikEngine.Animation::set_playAutomatically",
    "OrvikEngine.Animation::get_wrapMode",
    "OrvikEngine.Animation::set_wrapMode",
    "OrvikEngine.Animation::INTERNAL_CALL_Stop",
    "OrvikEngine.Animation::Internal_StopByName",
    "OrvikEngine.Animation::Internal_RewindByName",
    "OrvikEngine.Animation::INTERNAL_CALL_Rewind",
    "OrvikEngine.Animation::INTERNAL_CALL_Sample",
    "OrvikEngine.Animation::get_isPlaying",
    "OrvikEngine.Animation::IsPlaying",
    "OrvikEngine.Animation::Play",
    "OrvikEngine.Animation::CrossFade",
    "OrvikEngine.Animation::Blend",
    "OrvikEngine.Animation::CrossFadeQueued",
    "OrvikEngine.Animation::PlayQueued",
    "OrvikEngine.Animation::AddClip",
    "OrvikEngine.Animation::RemoveClip",
    "OrvikEngine.Animation::GetClipCount",
    "OrvikEngine.Animation::RemoveClip2",
    "OrvikEngine.Animation::PlayDefaultAnimation",
    "OrvikEngine.Animation::INTERNAL_CALL_SyncLayer",
    "OrvikEngine.Animation::GetState",
    "OrvikEngine.Animation::GetStateAtIndex",
    "OrvikEngine.Animation::GetStateCount",
    "OrvikEngine.Animation::get_animatePhysics",
    "OrvikEngine.Animation::set_animatePhysics",
    "OrvikEngine.Animation::get_animateOnlyIfVisible",
    "OrvikEngine.Animation::set_animateOnlyIfVisible",
    "OrvikEngine.Animation::get_cullingType",
    "OrvikEngine.Animation::set_cullingType",
    "OrvikEngine.Animation::INTERNAL_get_localBounds",
    "OrvikEngine.Animation::INTERNAL_set_localBounds",
    "OrvikEngine.AnimationState::get_enabled",
    "OrvikEngine.AnimationState::set_enabled",
    "OrvikEngine.AnimationState::get_weight",
    "OrvikEngine.AnimationState::set_weight",
    "OrvikEngine.AnimationState::get_wrapMode",
    "OrvikEngine.AnimationState::set_wrapMode",
    "OrvikEngine.AnimationState::get_time",
    "OrvikEngine.AnimationState::set_time",
    "OrvikEngine.AnimationState::get_normalizedTime",
    "OrvikEngine.AnimationState::set_normalizedTime",
    "OrvikEngine.AnimationState::get_speed",
    "OrvikEngine.AnimationState::set_speed",
    "OrvikEngine.AnimationState::get_normalizedSpeed",
    "OrvikEngine.AnimationState::set_normalizedSpeed",
    "OrvikEngine.AnimationState::get_length",
    "OrvikEngine.AnimationState::get_layer",
    "OrvikEngine.AnimationState::set_layer",
    "OrvikEngine.AnimationState::get_clip",
    "OrvikEngine.AnimationState::AddMixingTransform",
    "OrvikEngine.AnimationState::RemoveMixingTransform",
    "OrvikEngine.AnimationState::get_name",
    "OrvikEngine.AnimationState::set_name",
    "OrvikEngine.AnimationState::get_blendMode",
    "OrvikEngine.AnimationState::set_blendMode",
};

struct ProbeCase
{
    const char* probe;
    const char* expected;
};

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

TEST_F(AnimationScripting, TheFourClassesRegisterExactlyTheirCallsInOrder)
{
    const std::set<std::string> classes = {"OrvikEngine.AnimationClip", "OrvikEngine.AnimationCurve", "OrvikEngine.Animation",
                                           "OrvikEngine.AnimationState"};
    std::vector<std::string> registered;
    for (const std::string& name : Scripting::GetRegisteredInternalCallNames())
    {
        if (classes.count(name.substr(0, name.find("::"))) != 0)
            registered.push_back(name);
    }
    EXPECT_EQ(std::vector<std::string>(std::begin(kAnimationInternalCalls), std::end(kAnimationInternalCalls)), registered);
    // The avatar builder's table follows them.
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    const auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_EQ(at("OrvikEngine.AnimationState::set_blendMode") + 1, at("OrvikEngine.AvatarBuilder::INTERNAL_CALL_BuildHumanAvatar"));
}

TEST_F(AnimationScripting, ProbesSeeTheCallsBehaveAsTheirRowsSay)
{
    for (const ProbeCase& probe : kProbeCases)
    {
        LogCapture log;
        EXPECT_EQ(probe.expected, MonoStringToCppChecked(CallAnimationProbe(probe.probe))) << probe.probe;
    }
}

TEST_F(AnimationScripting, SetCurveOnAScriptTypeWithoutItsScriptLogsAndChangesNothing)
{
    LogCapture log;
    // The live clip keeps its empty range; the destroyed one does not raise.
    EXPECT_EQ("1 ok", MonoStringToCppChecked(CallAnimationProbe("SetCurveOnAScriptTypeWithoutScript")));
    EXPECT_EQ(2, log.Count("The script class couldn't be found"));
}

TEST_F(AnimationScripting, AQueuedCloneRaisesGetRefOnceItIsCleanedUp)
{
    MonoObject* managed = CallAnimationProbe("NewAnimation");
    Animation* animation = ReadOnlyScriptingObjectOfType<Animation>(managed).GetPtr();
    ASSERT_NE(nullptr, animation);
    MonoObject* clone = CallAnimationProbe("QueueClone", {managed});
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("four - Queued Clone", MonoStringToCppChecked(CallAnimationProbe("CloneName", {clone})));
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
    const double start = animation->GetState(OrvikStr("four"))->GetLastGlobalTime();
    animation->UpdateAnimation(start + 0.5);
    EXPECT_EQ("none", MonoStringToCppChecked(CallAnimationProbe("ReceivedEvent", {managed})));
    animation->UpdateAnimation(start + 1.5);
    EXPECT_EQ("1 1 True", MonoStringToCppChecked(CallAnimationProbe("ReceivedEvent", {managed})));
    DestroyObjectHighLevel(animation->GetGameObjectPtr(), true);
}

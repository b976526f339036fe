// The clip asset: its range and length, run-time curve editing of legacy
// clips, the muscle-clip queries and statistics, and the users, callback and
// clean-up through its life.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Testing/LogCapture.h"

using gaitrix::animation::Clip;
using gaitrix::animation::ClipMuscleConstant;
using OrvikEngine::Animation::GenericBinding;

namespace
{
// Sets the time alone, which is the part of an event that the range of a clip depends on.
AnimationEvent EventAt(float time)
{
    AnimationEvent event;
    event.time = time;
    return event;
}

// A user of motions, as an animator is: counts the changes it hears of.
const int kClipUserClassID = 22;

class ClipUser : public NamedObject
{
public:
    // The list is tied to this object as its owner. Its other end is in the clip, linked by
    // AddSelfToDependencies, and that link is how a change of the clip reaches the counter.
    ClipUser(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), dependencies(this, kMemDynamicArray) {}
    int GetClassIDVirtualInternal() const override { return kClipUserClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(ClipUser, label)(label, mode); }
    // The receiver comes untyped. The cast holds because this handler is registered for the class
    // ID of ClipUser alone.
    static void OnDidModifyMotion(void* receiver, int, MessageData&) { ++static_cast<ClipUser*>(receiver)->changes; }

    UserList dependencies;
    int changes = 0;
};

// Whether the state list was empty has to be noted during the call, because the clip empties the
// list afterwards and a later look could not tell.
struct CallbackCall
{
    AnimationClip* clip;
    bool statesEmpty;
};
// Global because the callback is a plain function with no room for a context pointer. SetUp clears
// it, so the counts start at zero in each test.
std::vector<CallbackCall> s_Calls;

void RecordDidModifyClip(AnimationClip* clip, AnimationClip::AnimationStateList& states)
{
    s_Calls.push_back({clip, states.empty()});
}

class AnimationClipTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Skips the registration if the class ID is already known, so the suite can be set up more
        // than once in a process.
        if (Object::ClassIDToRTTI(kClipUserClassID) == nullptr)
            Object::RegisterClass(kClipUserClassID, CLASS_NamedObject, "ClipUser", sizeof(ClipUser), ClipUser::PRODUCE, false, false);
        // The muscle names IsHumanMotion looks up.
        gaitrix::animation::InitializeMuscleClipTables();
        // The message identifiers have to exist before a handler can be registered for one of
        // them. InitializeMessageHandlers comes last, once the handler of ClipUser is in place.
        if (GameObject::GetMessageHandlerPtr() == nullptr)
            GameObject::InitializeMessageIdentifiers();
        GameObject::RegisterMessageHandler(kClipUserClassID, kDidModifyMotion, ClipUser::OnDidModifyMotion, 0);
        GameObject::InitializeMessageHandlers();
    }

    void SetUp() override
    {
        s_Calls.clear();
        clip = Make<AnimationClip>(CLASS_AnimationClip);
        user = Make<ClipUser>(kClipUserClassID);
        // From here on a change message of the clip raises user->changes. Clips that a test makes
        // later are not linked to this user.
        clip->AddSelfToDependencies(user->dependencies);
    }
    void TearDown() override
    {
        // The callback is static and would carry over into the next test. It is reset ahead of the
        // loop, so destroying the clips adds no calls.
        AnimationClip::SetDidModifyClipCallback(nullptr);
        for (Object* object : made)
            DestroySingleObject(object);
    }

    // Keeps the raw pointer for TearDown, so a test must not destroy an object made here itself.
    // The cast is unchecked: classID has to fit T.
    template <class T> T* Make(int classID)
    {
        T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
        made.push_back(object);
        return object;
    }

    // A muscle clip in the clip's own allocator: the three clip kinds with
    // 2, 3 and 4 curves, 1.5 s long, moving at (3, 0, 4) and turning at 2.
    void GiveMuscleClip(UInt32 size = 512)
    {
        // Built with placement new in the clip's allocator, so neither object is ever deleted on
        // its own: the memory goes when the allocator lets go of its blocks. The constant asks for
        // an alignment of 16 because it holds float4 vectors.
        ClipMuscleConstant* constant = new (clip->m_Allocator.Allocate(sizeof(ClipMuscleConstant), 16)) ClipMuscleConstant();
        Clip* core = new (clip->m_Allocator.Allocate(sizeof(Clip), 8)) Clip();
        core->m_ConstantClip.dataCount = 2;
        core->m_DenseClip.m_CurveCount = 3;
        core->m_StreamedClip.curveCount = 4;
        constant->m_Clip = core;
        constant->m_StartTime = 0.5f;
        constant->m_StopTime = 2.0f;
        // The length of (3, 0, 4) is 5. The 9 in the fourth place is there to be ignored: if it
        // counted, the length would be the root of 106, about 10.3.
        constant->m_AverageSpeed = math::float4(3, 0, 4, 9);
        constant->m_AverageAngularSpeed = 2.0f;
        constant->m_LoopTime = true;
        clip->m_MuscleClip = constant;
        clip->m_MuscleClipSize = size;
        // One entry in each list gives the clean-up tests some storage to see released.
        clip->m_ClipBindingConstant.genericBindings.push_back(GenericBinding());
        clip->m_ClipBindingConstant.pptrCurveMapping.push_back(PPtr<Object>(clip));
    }

    // The arguments are key times, not values: the curve always goes from 0 to 1. Line(0.5f, 1)
    // has the value 0 at 0.5 s and the value 1 at 1 s.
    static AnimationCurve Line(float from, float to)
    {
        AnimationCurve curve;
        curve.AddKey(KeyframeTpl<float>(from, 0));
        curve.AddKey(KeyframeTpl<float>(to, 1));
        return curve;
    }

    AnimationClip* clip = nullptr;
    ClipUser* user = nullptr;
    std::vector<Object*> made;
};
} // namespace

TEST_F(AnimationClipTest, DefaultsAndRegistration)
{
    EXPECT_EQ(clip->m_SampleRate, 60.0f);
    EXPECT_TRUE(clip->m_UseHighQualityCurve);
    EXPECT_FALSE(clip->m_Legacy);
    EXPECT_EQ(clip->m_Allocator.GetBlockSize(), 4096u);
    // The clip object itself must start on a 16-byte boundary, so its class has to be produced
    // with that alignment.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(clip) % 16, 0u);
    EXPECT_TRUE(Object::IsDerivedFromClassID(CLASS_AnimationClip, CLASS_Motion));
    // Motion is registered as a base class but cannot be created by itself, so the factory returns
    // null.
    EXPECT_EQ(Object::Produce(CLASS_Motion, 0, kMemBaseObject, kCreateRegistered), nullptr);
    // The class's initialisation names the former fields.
    AnimationClip::InitializeClass();
    // Data stored under the former name m_UseCompression is read into m_Compressed. The table is
    // filled by InitializeClass, so the lookup has to come after it.
    const OldTypeNames* names = GetAllowNameConversions(GetGlobalAllowNameConversions(), "AnimationClip", "m_Compressed");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->count("m_UseCompression"), 1u);
    EXPECT_NE(GetAllowNameConversions(GetGlobalAllowNameConversions(), "AnimationClip", "m_AnimationClipSettings"), nullptr);
    const Motion::AnimationClipVector clips = clip->GetAnimationClips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].GetInstanceID(), clip->GetInstanceID());
}

TEST_F(AnimationClipTest, TheRangeCoversCurvesObjectReferencesAndEvents)
{
    clip->SetLegacy(true);
    // A clip with nothing in it reports the range 0 to 1 and not an empty one, so its length is
    // never zero here.
    EXPECT_EQ(clip->GetRange(), std::make_pair(0.0f, 1.0f));
    EXPECT_EQ(clip->GetLength(), 1.0f);

    AnimationClip* references = Make<AnimationClip>(CLASS_AnimationClip);
    // The last object reference is shown for one more frame, so the rate enters the range: at 30
    // frames per second the end is 2 + 1/30, about 2.033.
    references->SetSampleRate(30.0f);
    PPtrCurve swap;
    swap.curve.push_back(PPtrKeyframe{0.5f, PPtr<Object>()});
    swap.curve.push_back(PPtrKeyframe{2.0f, PPtr<Object>()});
    references->m_PPtrCurves.push_back(swap);
    EXPECT_FLOAT_EQ(references->GetRange().first, 0.5f);
    EXPECT_FLOAT_EQ(references->GetRange().second, 2.0f + 1.0f / 30.0f);

    AnimationClip* events = Make<AnimationClip>(CLASS_AnimationClip);
    events->m_Events.push_back(EventAt(3.0f));
    // Events add no extra frame: a single event at 3 gives a range that starts and ends at 3.
    EXPECT_EQ(events->GetRange(), std::make_pair(3.0f, 3.0f));

    AnimationClip* mixed = Make<AnimationClip>(CLASS_AnimationClip);
    mixed->AddFloatCurve(Line(1, 2), "a", CLASS_Transform, "m_IsActive");
    // A curve without keys must not count. If it did so as time 0, the range would start at 0
    // instead of at 1, where the float curve begins. The end, 4, comes from the event, which lies
    // beyond the curve's last key at 2.
    mixed->AddPositionCurve(AnimationCurveVec3(), "empty");
    mixed->m_Events.push_back(EventAt(4.0f));
    EXPECT_EQ(mixed->GetRange(), std::make_pair(1.0f, 4.0f));
    // A rate of 0 from bad data adds no frame, not an endless one.
    references->SetSampleRate(0.0f);
    // Setting the rate does not drop the cached range, so without this call the old end of about
    // 2.033 would be returned.
    references->ClipWasModified();
    EXPECT_EQ(references->GetRange().second, 2.0f);
}

TEST_F(AnimationClipTest, TheRangeIsCachedUntilTheClipChanges)
{
    clip->AddFloatCurve(Line(0, 2), "", CLASS_Transform, "m_IsActive");
    EXPECT_EQ(clip->GetRange().second, 2.0f);
    // Writes to the curve directly, behind the clip's back. Neither this nor the new sample rate
    // drops the cache, so the end stays at 2 until ClipWasModified is called.
    clip->m_FloatCurves[0].curve = Line(0, 5);
    clip->SetSampleRate(10.0f);
    EXPECT_EQ(clip->GetRange().second, 2.0f);
    // Adding the curve, asking for the range and setting the rate have not told the user anything.
    // The count goes up with ClipWasModified.
    EXPECT_EQ(user->changes, 0);
    clip->ClipWasModified();
    EXPECT_EQ(clip->GetRange().second, 5.0f);
    EXPECT_EQ(user->changes, 1);
}

TEST_F(AnimationClipTest, TheMuscleClipAnswersTheQueries)
{
    // The curve ends at 10 and the muscle clip lasts 1.5, so each length below shows which of the
    // two sources answered.
    clip->AddFloatCurve(Line(0, 10), "", CLASS_Transform, "m_IsActive");
    EXPECT_EQ(clip->GetAverageDuration(), 0.0f);
    EXPECT_FALSE(clip->IsLooping());
    EXPECT_EQ(clip->GetApparentSpeed(), 0.0f);
    EXPECT_EQ(clip->GetLength(), 10.0f);
    GiveMuscleClip();
    // The stop time 2.0 less the start time 0.5 gives 1.5. On a clip that is not legacy the muscle
    // clip wins over the curves.
    EXPECT_EQ(clip->GetLength(), 1.5f);
    EXPECT_EQ(clip->GetAverageDuration(), 1.5f);
    EXPECT_TRUE(clip->IsLooping());
    EXPECT_EQ(clip->GetAverageSpeed().z, 4.0f);
    // The speed vector has the length 5, and the expected 10 agrees with 5 times the angular speed
    // of 2.
    EXPECT_FLOAT_EQ(clip->GetApparentSpeed(), 10.0f);
    clip->SetLegacy(true);
    // For a legacy clip the length comes from the curves again, although the muscle clip is still
    // there.
    EXPECT_EQ(clip->GetLength(), 10.0f);
    // A blob without a size is no runtime asset, but the queries still read it.
    clip->SetLegacy(false);
    clip->m_MuscleClipSize = 0;
    EXPECT_EQ(clip->GetRuntimeAsset(), nullptr);
    EXPECT_EQ(clip->GetAverageDuration(), 1.5f);
}

TEST_F(AnimationClipTest, StatsCountTheBindingsAndTheClipKinds)
{
    GiveMuscleClip(700);
    auto& bindings = clip->m_ClipBindingConstant.genericBindings;
    bindings.clear();
    // Attributes 1, 2 and 3 are counted as position, rotation and scale. Attribute 7 is none of
    // these and probes what happens to an unknown transform attribute.
    for (uint32_t attribute : {1u, 2u, 3u, 7u})
    {
        GenericBinding binding;
        binding.classID = CLASS_Transform;
        binding.attribute = attribute;
        bindings.push_back(binding);
    }
    GenericBinding muscle;
    muscle.classID = CLASS_Animator;
    muscle.customType = OrvikEngine::Animation::kBindMuscle;
    GenericBinding reference;
    reference.classID = CLASS_SpriteRenderer;
    reference.isPPtrCurve = 1;
    GenericBinding other;
    other.classID = CLASS_MeshRenderer;
    other.attribute = 12345;
    bindings.push_back(muscle);
    bindings.push_back(reference);
    bindings.push_back(other);

    AnimationClipStats stats;
    clip->GetStats(stats);
    EXPECT_EQ(stats.size, 700);
    EXPECT_EQ(stats.positionCurves, 1);
    EXPECT_EQ(stats.rotationCurves, 1);
    EXPECT_EQ(stats.scaleCurves, 1);
    EXPECT_EQ(stats.muscleCurves, 1);
    EXPECT_EQ(stats.pptrCurves, 1);
    EXPECT_EQ(stats.genericCurves, 1);
    // Position and scale count three curves each and rotation four, which makes 10. The muscle,
    // the object reference and the one generic binding add one each, giving 13. There are seven
    // bindings but only six counted, so attribute 7 and the mesh renderer's binding add one
    // between them.
    EXPECT_EQ(stats.totalCurves, 13);
    // These three come from the clip data that GiveMuscleClip filled in and not from the bindings,
    // so they need not add up to the total of 13.
    EXPECT_EQ(stats.constantCurves, 2);
    EXPECT_EQ(stats.denseCurves, 3);
    EXPECT_EQ(stats.streamCurves, 4);

    // With a size of 0 the figures are all expected to be zero. The same stats object is used
    // again, so GetStats has to reset the old numbers and not just leave early.
    clip->m_MuscleClipSize = 0;
    clip->GetStats(stats);
    EXPECT_EQ(stats.size, 0);
    EXPECT_EQ(stats.positionCurves + stats.totalCurves + stats.denseCurves, 0);
}

TEST_F(AnimationClipTest, HumanMotionNeedsAMuscleBeyondMotionAndRoot)
{
    // Neither of the first two curves is enough: one is on the animator but drives the root, the
    // other has a muscle's name but sits on a transform. It takes the class and the name together.
    clip->AddFloatCurve(Line(0, 1), "", CLASS_Animator, "RootQ.w");
    clip->AddFloatCurve(Line(0, 1), "", CLASS_Transform, "LeftHand.Thumb.1 Stretched");
    EXPECT_FALSE(clip->IsHumanMotion());
    clip->AddFloatCurve(Line(0, 1), "", CLASS_Animator, "LeftHand.Thumb.1 Stretched");
    EXPECT_TRUE(clip->IsHumanMotion());
}

TEST_F(AnimationClipTest, SetCurveBuildsTransformCurvesFromComponents)
{
    clip->SetLegacy(true);
    // Gives the clip a runtime asset first, so that the checks after SetCurve can show it dropped
    // along with its bindings and its memory. Data baked from the old curves would no longer
    // match.
    GiveMuscleClip();
    const AnimationCurve w = Line(0, 1);
    clip->SetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "localRotation.w", &w);
    ASSERT_EQ(clip->m_RotationCurves.size(), 1u);
    EXPECT_EQ(clip->GetRuntimeAsset(), nullptr);
    EXPECT_EQ(clip->m_ClipBindingConstant.genericBindings.size(), 0u);
    EXPECT_EQ(clip->m_Allocator.GetBlockCount(), 0u);
    const AnimationCurve x = Line(0.5f, 1);
    clip->SetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "m_LocalRotation.x", &x);
    ASSERT_EQ(clip->m_RotationCurves.size(), 1u);
    const AnimationCurveQuat& rotation = clip->m_RotationCurves[0].curve;
    // The keys of w are at 0 and 1, those of x at 0.5 and 1. The combined curve has a key at each
    // distinct time, which makes three, and key 2 is the one at time 1.
    ASSERT_EQ(rotation.GetKeyCount(), 3);
    EXPECT_EQ(rotation.GetKey(2).value.w, 1.0f);
    EXPECT_EQ(rotation.GetKey(2).value.x, 1.0f);
    EXPECT_EQ(rotation.GetKey(0).value.x, 0.0f);

    AnimationCurve back;
    EXPECT_TRUE(clip->GetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "m_LocalRotation.w", &back));
    // Reading a component back returns the keys of the combined curve, so w now has three although
    // it was set with two.
    EXPECT_EQ(back.GetKeyCount(), 3);
    EXPECT_EQ(back.GetKey(0).value, 0.0f);
    // An unknown path just returns false, while an invalid property also logs an error. That is
    // why the log capture starts after this line.
    EXPECT_FALSE(clip->GetCurve("Leg", CLASS_Transform, PPtr<MonoScript>(), "m_LocalRotation.w", &back));
    LogCapture log;
    EXPECT_FALSE(clip->GetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "m_LocalPosition.w", &back));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Can't get curve because m_LocalPosition.w is not a valid Transform property."});

    // RectTransform: the rotation is a transform curve, the position a float curve.
    clip->SetCurve("Panel", CLASS_RectTransform, PPtr<MonoScript>(), "m_LocalRotation.x", &x);
    clip->SetCurve("Panel", CLASS_RectTransform, PPtr<MonoScript>(), "m_LocalPosition.x", &x);
    EXPECT_EQ(clip->m_RotationCurves.size(), 2u);
    EXPECT_EQ(clip->m_PositionCurves.size(), 0u);
    ASSERT_EQ(clip->m_FloatCurves.size(), 1u);
    EXPECT_EQ(clip->m_FloatCurves[0].attribute, "m_LocalPosition.x");
}

TEST_F(AnimationClipTest, SetCurveRemovesOnlyWholeTransformCurves)
{
    clip->SetLegacy(true);
    const AnimationCurve y = Line(0, 1);
    clip->SetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "m_LocalPosition.y", &y);
    // The short name and an underscore before the component are accepted too, and lead to the same
    // kind of curve as "m_LocalScale.z".
    clip->SetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "localScale_z", &y);
    ASSERT_EQ(clip->m_PositionCurves.size(), 1u);
    EXPECT_EQ(clip->m_PositionCurves[0].curve.GetKey(1).value.y, 1.0f);
    EXPECT_EQ(clip->m_ScaleCurves[0].curve.GetKey(1).value.z, 1.0f);
    // Taken as the baseline, because the two SetCurve calls above may have sent messages of their
    // own. The checks that follow look at the difference.
    const int changes = user->changes;
    {
        LogCapture log;
        clip->SetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "m_LocalPosition.x", nullptr);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"Can't remove individual position animation curve m_LocalPosition.x you must "
                                                         "remove the entire animation curve with m_LocalPosition."});
    }
    EXPECT_EQ(clip->m_PositionCurves.size(), 1u);
    EXPECT_EQ(user->changes, changes);
    // Without a component the name stands for the whole curve, and this is the form that can be
    // removed. One removal sends one message.
    clip->SetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "m_LocalPosition", nullptr);
    EXPECT_EQ(clip->m_PositionCurves.size(), 0u);
    EXPECT_EQ(user->changes, changes + 1);
    // Nothing to remove: nothing happens.
    clip->SetCurve("Arm", CLASS_Transform, PPtr<MonoScript>(), "localPosition", nullptr);
    EXPECT_EQ(user->changes, changes + 1);
}

TEST_F(AnimationClipTest, SetCurveRefusalsAreLogged)
{
    const AnimationCurve curve = Line(0, 1);
    const struct
    {
        bool legacy;
        int classID;
        const char* attribute;
        const char* error;
    } cases[] = {
        {false, CLASS_Transform, "m_LocalPosition.x", "Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"},
        {true, -1, "value", "Can't assign curve because the type does not inherit from Component."},
        {true, CLASS_Transform, "m_LocalPosition.w", "Can't assign curve because m_LocalPosition.w is not a valid Transform property."},
    };
    // The order of the cases matters after the loop: the last one leaves the clip legacy, which
    // the rotation check at the end needs to get past the first refusal.
    for (const auto& c : cases)
    {
        clip->SetLegacy(c.legacy);
        LogCapture log;
        clip->SetCurve("", c.classID, PPtr<MonoScript>(), c.attribute, &curve);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.error}) << c.attribute;
        EXPECT_TRUE(clip->m_FloatCurves.empty());
    }
    // The bad letter still leaves an empty position curve for the path.
    ASSERT_EQ(clip->m_PositionCurves.size(), 1u);
    EXPECT_EQ(clip->m_PositionCurves[0].curve.GetKeyCount(), 0);
    LogCapture log;
    clip->SetCurve("", CLASS_Transform, PPtr<MonoScript>(), "m_LocalRotation.y", nullptr);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"Can't remove individual animation rotation curve m_LocalRotation.y you must remove "
                                                     "the entire animation curve with m_LocalRotation."});
}

TEST_F(AnimationClipTest, FloatCurvesAreReplacedByTheirKeyAndRemoved)
{
    clip->SetLegacy(true);
    const AnimationCurve first = Line(0, 1);
    AnimationCurve second = Line(0, 3);
    // Gives the second curve a wrap mode of its own, so the test can see that replacing a curve
    // takes over the wrap mode as well as the keys.
    second.SetPostInfinity(kWrapModeRepeat);
    clip->SetCurve("Light", CLASS_Light, PPtr<MonoScript>(), "m_Intensity", &first);
    clip->SetCurve("Light", CLASS_Light, PPtr<MonoScript>(), "m_Intensity", &second);
    // A different script makes a different key, so this curve is added next to the first instead
    // of replacing it. An instance ID is enough; no script object with the ID 7 is created.
    clip->SetCurve("Light", CLASS_Light, PPtr<MonoScript>(7), "m_Intensity", &first);
    ASSERT_EQ(clip->m_FloatCurves.size(), 2u);
    EXPECT_EQ(clip->m_FloatCurves[0].curve.GetKey(1).time, 3.0f);
    EXPECT_EQ(clip->m_FloatCurves[0].curve.GetPostInfinity(), kWrapModeRepeat);
    AnimationCurve out;
    EXPECT_TRUE(clip->GetCurve("Light", CLASS_Light, PPtr<MonoScript>(7), "m_Intensity", &out));
    EXPECT_EQ(out.GetKey(1).time, 1.0f);
    clip->SetCurve("Light", CLASS_Light, PPtr<MonoScript>(), "m_Intensity", nullptr);
    ASSERT_EQ(clip->m_FloatCurves.size(), 1u);
    EXPECT_EQ(clip->m_FloatCurves[0].script.GetInstanceID(), 7);

    GiveMuscleClip();
    // Clearing the curves also drops the muscle clip, so the clip has no runtime asset left.
    clip->ClearCurves();
    EXPECT_TRUE(clip->m_FloatCurves.empty());
    EXPECT_EQ(clip->GetRuntimeAsset(), nullptr);
}

TEST_F(AnimationClipTest, UsersAndTheCallbackHearOfChanges)
{
    AnimationClip::SetDidModifyClipCallback(RecordDidModifyClip);
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(user->changes, 1);
    ASSERT_EQ(s_Calls.size(), 1u);
    EXPECT_EQ(s_Calls[0].clip, clip);

    clip->SetName("Walk");
    // Setting the same name again sends nothing: the count goes from 1 to 2, not to 3.
    clip->SetName("Walk");
    EXPECT_EQ(user->changes, 2);
    clip->SetLegacy(true);
    clip->SetSampleRate(24.0f);
    EXPECT_EQ(user->changes, 2);

    // Continuity reaches the callback only, and keeps the range.
    AnimationCurveQuat rotation;
    rotation.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
    // The two rotations are the same, since a quaternion and its negative turn alike, but blending
    // between opposite signs would pass through zero. The check below expects the first key to be
    // negated, its w going from 1 to -1.
    rotation.AddKey(KeyframeTpl<Quaternionf>(1, Quaternionf(0, 0, 0, -1)));
    clip->AddRotationCurve(rotation, "");
    clip->GetRange();
    // Moves the last key after the range has been cached. The end still being 1 below shows that
    // fixing the continuity did not drop the cache; a fresh range would end at 4.
    clip->m_RotationCurves[0].curve.GetKeys()[1].time = 4.0f;
    clip->EnsureQuaternionContinuity();
    EXPECT_EQ(clip->m_RotationCurves[0].curve.GetKey(0).value.w, -1.0f);
    EXPECT_EQ(clip->GetRange().second, 1.0f);
    EXPECT_EQ(user->changes, 2);
    // The second call comes from the continuity fix. The change of name, the new rate and the
    // added curve did not reach the callback, or there would be more.
    EXPECT_EQ(s_Calls.size(), 2u);

    // Clean-up: the callback with no clip, the states forgotten, the users
    // told and unlinked.
    AnimationState state;
    ListNode<AnimationState> node(&state);
    clip->m_AnimationStates.push_back(node);
    clip->MainThreadCleanup();
    ASSERT_EQ(s_Calls.size(), 3u);
    EXPECT_EQ(s_Calls[2].clip, nullptr);
    // The callback runs while the states are still in the list, and they are unlinked afterwards.
    // A receiver can therefore still reach the states that used the clip.
    EXPECT_FALSE(s_Calls[2].statesEmpty);
    EXPECT_FALSE(node.IsInList());
    EXPECT_EQ(user->changes, 3);
    EXPECT_EQ(user->dependencies.GetSize(), 0u);
    // The link is gone, so a further message finds no user and the count stays at 3.
    clip->NotifyObjectUsers(kDidModifyMotion);
    EXPECT_EQ(user->changes, 3);
}

TEST_F(AnimationClipTest, TheLoadingThreadReleasesTheMuscleClip)
{
    GiveMuscleClip();
    // Makes sure there is memory to release, otherwise the zero block count below would prove
    // nothing.
    ASSERT_GT(clip->m_Allocator.GetBlockCount(), 0u);
    // Runs the clean-up off the main thread, as loading does. The join comes before the checks, so
    // the clip is not read while the other thread still changes it.
    std::thread loading([this] { clip->ThreadedCleanup(); });
    loading.join();
    EXPECT_EQ(clip->m_MuscleClip, nullptr);
    EXPECT_EQ(clip->m_MuscleClipSize, 0u);
    EXPECT_EQ(clip->m_Allocator.GetBlockCount(), 0u);
    // Checks the capacity and not the size: the lists have to give their storage back, not merely
    // become empty.
    EXPECT_EQ(clip->m_ClipBindingConstant.genericBindings.capacity(), 0u);
    EXPECT_EQ(clip->m_ClipBindingConstant.pptrCurveMapping.capacity(), 0u);
}

TEST_F(AnimationClipTest, TheStoredFormCarriesTheName)
{
    clip->SetName("Run");
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    WriteObjectToVector(*clip, &bytes, kNoTransferInstructionFlags);
    AnimationClip* read = Make<AnimationClip>(CLASS_AnimationClip);
    // Read with the same flags as it was written, into a fresh clip, so the name can have come
    // from nowhere but the bytes.
    ReadObjectFromVector(read, bytes, kNoTransferInstructionFlags);
    EXPECT_STREQ(read->GetName(), "Run");
}

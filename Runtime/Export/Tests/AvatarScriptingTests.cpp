// Avatars, the human traits and the avatar builder seen from the C# probes of
// AvatarProbes.cs in the runtime the bindings tests start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/AvatarBindings.h"
#include "Runtime/Export/Tests/RegisteredCallChecks.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Testing/LogCapture.h"

namespace
{
// Passes the objects to the probe in list order, and only as objects. A managed string goes in
// through a cast to MonoObject*, while a probe that takes numbers needs an invocation of its own,
// as Query and SetRanges do below.
MonoObject* CallAvatarProbe(const char* method, std::vector<MonoObject*> objects = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "AvatarProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    return invocation.InvokeChecked();
}

// Copies a managed string array into native strings. A null array gives an empty list, because the
// loop tests the pointer before it asks for the length.
std::vector<std::string> StringsOf(MonoObject* array)
{
    std::vector<std::string> strings;
    MonoArray* names = reinterpret_cast<MonoArray*>(array);
    for (int i = 0; names != nullptr && i < Scripting::GetArrayLength(names); ++i)
        strings.push_back(MonoStringToCpp(reinterpret_cast<MonoString*>(Scripting::GetScriptingArrayObjectElementNoRefImpl(names, i))));
    return strings;
}

// The native counterpart of the overload above, so that both sides of a comparison are the same
// standard type and a mismatch prints readable names.
std::vector<std::string> StringsOf(const std::vector<OrvikStr>& names)
{
    std::vector<std::string> strings;
    for (const OrvikStr& name : names)
        strings.push_back(name.c_str());
    return strings;
}

// A float's bits, as the probes give them.
std::string R(float value)
{
    // Copying the bytes keeps every bit, so texts compare exactly and without rounding. 1.0f
    // becomes "1065353216", and -0.0f, "-2147483648", differs from 0.0f, "0".
    SInt32 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return std::to_string(bits);
}

// The components go in the order x, y, z, w. The result is matched as part of one long text, so
// the order and the commas have to agree with what the probe writes.
std::string Q(const Quaternionf& q)
{
    return R(q.x) + "," + R(q.y) + "," + R(q.z) + "," + R(q.w);
}

// Each test gets a fresh rig from the MakeRig probe, builds avatars from it through other probes
// and passes each result to Native, which notes it for destruction. The animation module is a
// matter for the suite, the rig and the avatars for the single test.
class AvatarScripting : public ::testing::Test
{
public:
    // The trait names and the core's tables, set up for the suite when the
    // runtime's start did not.
    static void SetUpTestSuite()
    {
        // Empty bone names mean the animation module has not been set up yet. Only then does the
        // suite initialise it and remember to clean it up again.
        if (HumanTrait::GetBoneName().empty())
        {
            InitializeModule_Animation();
            s_Initialized = true;
        }
    }
    // Cleans up only what this suite initialised, so a module that was already running stays up
    // for its other users. Clearing the flag keeps a second tear-down from cleaning up twice.
    static void TearDownTestSuite()
    {
        if (s_Initialized)
            CleanupModule_Animation();
        s_Initialized = false;
    }

protected:
    // True only between this suite's own initialisation of the module and its clean-up.
    static inline bool s_Initialized = false;

    void SetUp() override
    {
        // The skip returns from SetUp before a probe is called. The test body then does not run,
        // but TearDown still does, with m_Rig null and no avatars noted.
        if (GetCommonScriptingClasses().humanBone == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
        m_Rig = CallAvatarProbe("MakeRig");
        ASSERT_NE(nullptr, m_Rig);
    }
    void TearDown() override
    {
        // The avatars are native objects the probes left behind; nothing else in the fixture
        // destroys them.
        for (Avatar* avatar : m_Avatars)
            DestroySingleObject(avatar);
        // The native object is looked up again from its wrapper, and the destruction is left out
        // when there is none.
        if (Orvik::GameObject* rig = ReadOnlyScriptingObjectOfType<Orvik::GameObject>(m_Rig).GetPtr())
            DestroyObjectHighLevel(rig, true);
    }
    // Finds the native avatar behind a probe's result and notes it for TearDown. Call it once per
    // avatar: a second call would note the pointer again and TearDown would destroy it twice. A
    // null result is returned but not noted.
    Avatar* Native(MonoObject* managed)
    {
        Avatar* avatar = ReadOnlyScriptingObjectOfType<Avatar>(managed).GetPtr();
        if (avatar != nullptr)
            m_Avatars.push_back(avatar);
        return avatar;
    }

    MonoObject* m_Rig = nullptr;
    // The avatars to destroy in TearDown, each held once and none of them null.
    std::vector<Avatar*> m_Avatars;
};
} // namespace

TEST_F(AvatarScripting, TheTablesRegisterWhatTheAssemblyDeclaresBuilderFirst)
{
    const RegisteredRun run = ExpectRegisteredAsDeclared({"OrvikEngine.AvatarBuilder", "OrvikEngine.Avatar", "OrvikEngine.HumanTrait"});
    // The end of a run is one past its last call, so the difference is the number of calls the
    // three classes register together. Adding or removing a binding in one of them changes it.
    EXPECT_EQ(23, run.end - run.first);
    EXPECT_EQ("64,44,56", MonoStringToCppChecked(CallAvatarProbe("Sizes")));
}

TEST_F(AvatarScripting, AHumanoidBuiltByAScriptAnswersAsTheNativeAvatar)
{
    // The rig is the probe's only argument. The avatar that comes back is compared with its own
    // native answers, so the test needs no table of expected bone values.
    Avatar* avatar = Native(CallAvatarProbe("BuildHuman", {m_Rig}));
    ASSERT_NE(nullptr, avatar);
    ASSERT_TRUE(avatar->IsValid());
    EXPECT_TRUE(avatar->IsHuman());
    EXPECT_EQ(28u, avatar->GetTOS().size()); // every transform path
    EXPECT_EQ(0u, avatar->GetObjectUsers().GetSize());
    EXPECT_NE(0, avatar->GetInstanceID());
    // The wrapper is used twice: for the queries in the loop and for the setters after it.
    MonoObject* managed = Scripting::ScriptingWrapperFor(avatar);
    // The left foot, a left finger, the jaw and a right finger the rig lacks.
    for (int bone : {4, 24, 23, 41})
    {
        // Read once per bone, because its three components go into the expected text separately.
        const Vector3f sign = avatar->GetLimitSign(bone);
        // The floats are written as bits, so the script has to return exactly the native value and
        // not merely a close one. Both quaternions given to GetZYPostQ have unit length: 0.36 +
        // 0.64 = 1 and 0.0784 + 0.9216 = 1. The arguments here must equal those the Query probe
        // uses.
        const std::string expected = std::string("True;True;") + R(avatar->GetAxisLength(bone)) + ";" + Q(avatar->GetPreRotation(bone)) +
                                     ";" + Q(avatar->GetPostRotation(bone)) + ";" + R(sign.x) + "," + R(sign.y) + "," + R(sign.z) + ";" +
                                     Q(avatar->GetZYRoll(bone, Vector3f(0.25f, -0.5f, 0.75f))) + ";" +
                                     Q(avatar->GetZYPostQ(bone, Quaternionf(0, 0.6f, 0, 0.8f), Quaternionf(0.28f, 0, 0, 0.96f))) + ";" +
                                     (HumanTrait::HasCollider(*avatar, bone) ? "True" : "False");
        // Query takes a bone number after the avatar, which CallAvatarProbe cannot pass.
        ScriptingInvocation invocation("Assembly-CSharp.dll", "", "AvatarProbes", "Query");
        invocation.Arguments().AddObject(managed);
        invocation.Arguments().AddInt(bone);
        EXPECT_EQ(expected, MonoStringToCppChecked(invocation.InvokeChecked())) << bone;
    }
    // The loop only shows that the two sides agree, which zeros would do as well. A positive
    // length for bone 4 shows that real axes were built.
    EXPECT_GT(avatar->GetAxisLength(4), 0.0f);

    // The setters reach the blob: a muscle's range in radians, a proportion.
    ScriptingInvocation set("Assembly-CSharp.dll", "", "AvatarProbes", "SetRanges");
    // The order is that of the probe's parameters: the avatar, a muscle with its minimum and
    // maximum in degrees, then a human parameter with its value.
    set.Arguments().AddObject(managed);
    // Bone 1 and axis 2 name the muscle. Axis 2 is the z of the limit, which is why the checks
    // below read m_Min.z and m_Max.z.
    set.Arguments().AddInt(HumanTrait::MuscleFromBone(1, 2));
    set.Arguments().AddFloat(-30.0f);
    set.Arguments().AddFloat(45.0f);
    set.Arguments().AddInt(Avatar::kFeetSpacing);
    set.Arguments().AddFloat(0.3f);
    set.InvokeChecked();
    // The results are read from the avatar's constant directly and not through a getter, so a
    // setter that changed only some copy would be noticed.
    const gaitrix::human::Human& human = *avatar->GetAsset()->m_Human;
    EXPECT_FLOAT_EQ(0.3f, human.m_FeetSpacing);
    const gaitrix::skeleton::Skeleton& skeleton = *human.m_Skeleton;
    // Three steps lead to the limits: the bone gives a skeleton node, the node gives an index into
    // the axes, and the axes hold the limit.
    const math::Axes& axes = skeleton.m_AxesArray[skeleton.m_Node[HumanTrait::GetBoneId(*avatar, 1)].m_AxesId];
    // -30 degrees times pi / 180 is -0.5235988, and 45 degrees is 0.7853982. The tolerance allows
    // for the rounding of that conversion.
    EXPECT_NEAR(-0.5235988f, axes.m_Limit.m_Min.z, 1e-6f);
    EXPECT_NEAR(0.7853982f, axes.m_Limit.m_Max.z, 1e-6f);
}

TEST_F(AvatarScripting, GenericBuildsNameTheirRootMotionTransform)
{
    // The helper takes objects only, so the name of the root motion transform is cast from a
    // managed string.
    Avatar* generic = Native(CallAvatarProbe("BuildGeneric", {m_Rig, reinterpret_cast<MonoObject*>(MonoStringNew("pelvis"))}));
    ASSERT_NE(nullptr, generic);
    EXPECT_TRUE(generic->IsValid());
    EXPECT_FALSE(generic->IsHuman());
    EXPECT_TRUE(generic->HasRootMotion());
    Avatar* plain = Native(CallAvatarProbe("BuildGeneric", {m_Rig, reinterpret_cast<MonoObject*>(MonoStringNew(""))}));
    ASSERT_NE(nullptr, plain);
    EXPECT_TRUE(plain->IsValid());
    EXPECT_FALSE(plain->HasRootMotion());
}

TEST_F(AvatarScripting, AFailingBuildLogsItsTextAndReturnsAnAvatarWithoutAConstant)
{
    // Must be alive before the builds, since their errors are what the test compares.
    LogCapture log;
    Avatar* missing = Native(CallAvatarProbe("BuildGeneric", {m_Rig, reinterpret_cast<MonoObject*>(MonoStringNew("tail"))}));
    Avatar* boneless = Native(CallAvatarProbe("BuildWithoutBones", {m_Rig}));
    // A failed build still hands back an avatar object. It is therefore noted and destroyed like
    // the others, and only IsValid tells it from a good one.
    ASSERT_NE(nullptr, missing);
    ASSERT_NE(nullptr, boneless);
    EXPECT_FALSE(missing->IsValid());
    EXPECT_FALSE(boneless->IsValid());
    // The whole list is compared, so the order of the two builds matters and one more error would
    // fail the test.
    const std::vector<std::string> expected = {"AvatarBuilder 'Probe Rig': Cannot find root motion transform 'tail'",
                                               "AvatarBuilder 'Probe Rig': Required human bone 'Hips' not found"};
    EXPECT_EQ(expected, log.Errors());
}

TEST_F(AvatarScripting, DestroyedAvatarsAndNullGameObjectsRaiseTheNullReferenceException)
{
    // The std::string around the first piece is needed, as two string literals cannot be added.
    // Twelve entries with brackets are followed by two without.
    EXPECT_EQ(std::string("True;") + "NullReferenceException[];NullReferenceException[];NullReferenceException[];NullReferenceException[];"
                                     "NullReferenceException[];NullReferenceException[];NullReferenceException[];NullReferenceException[];"
                                     "NullReferenceException[];NullReferenceException[];NullReferenceException[];NullReferenceException[];"
                                     "NullReferenceException;NullReferenceException",
              MonoStringToCppChecked(CallAvatarProbe("NullAndDestroyed", {m_Rig})));
}

TEST_F(AvatarScripting, TheTraitsAnswerAsTheNativeTables)
{
    EXPECT_EQ(StringsOf(HumanTrait::GetMuscleName()), StringsOf(CallAvatarProbe("MuscleNames")));
    EXPECT_EQ(StringsOf(HumanTrait::GetBoneName()), StringsOf(CallAvatarProbe("BoneNames")));
    // Two empty lists would compare equal above; the count rules that out.
    EXPECT_EQ(92u, StringsOf(CallAvatarProbe("MuscleNames")).size());
    // The two defaults of muscle 0 are taken from the native table when the test runs, as bits,
    // while the other answers are fixed text.
    EXPECT_EQ("92,54,15;52,53,20;24,39,-1;True,False,False;" + R(HumanTrait::GetMuscleDefaultMin(0)) + "," +
                  R(HumanTrait::GetMuscleDefaultMax(0)) + "," + R(0.0f),
              MonoStringToCppChecked(CallAvatarProbe("Traits")));
}

TEST_F(AvatarScripting, DescriptionsRoundTripWithTheFlagRules)
{
    MonoObject* boxed = CallAvatarProbe("FlagDescription");
    ASSERT_NE(nullptr, boxed);
    // A boxed struct starts with an object header, so its fields begin kBoxedValueOffset bytes in.
    // This is a view into the managed object and not a copy.
    const MonoHumanDescription& fromScript =
        *reinterpret_cast<const MonoHumanDescription*>(reinterpret_cast<const char*>(boxed) + Scripting::kBoxedValueOffset);
    HumanDescription description;
    // A marker: the conversion has to leave this field alone, which is checked after the loop.
    description.m_RootMotionBoneName = "kept";
    HumanDescriptionFromMono(fromScript, description);
    // Fatal checks, because the loop indexes both lists up to 2.
    ASSERT_EQ(3u, description.m_Human.size());
    ASSERT_EQ(3u, description.m_Skeleton.size());
    // Use-default-values 0, 1, 7: only 1 leaves the limit unmodified;
    // transform-modified 0, 1, 7: any non-zero value.
    const bool modified[] = {true, false, true};
    const bool transformModified[] = {false, true, true};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ("bone" + std::to_string(i), description.m_Human[i].m_BoneName.c_str());
        EXPECT_EQ("human" + std::to_string(i), description.m_Human[i].m_HumanName.c_str());
        EXPECT_EQ(modified[i], description.m_Human[i].m_Limit.m_Modified) << i;
        // The values grow with the index, so swapped entries or fields show. For i = 2 the
        // minimum's y is -4, the maximum's z 6, the value's x 1 and the length 0.5.
        EXPECT_FLOAT_EQ(-2.0f * float(i), description.m_Human[i].m_Limit.m_Min.y);
        EXPECT_FLOAT_EQ(3.0f * float(i), description.m_Human[i].m_Limit.m_Max.z);
        EXPECT_FLOAT_EQ(0.5f * float(i), description.m_Human[i].m_Limit.m_Value.x);
        EXPECT_FLOAT_EQ(0.25f * float(i), description.m_Human[i].m_Limit.m_Length);
        EXPECT_EQ("node" + std::to_string(i), description.m_Skeleton[i].m_Name.c_str());
        EXPECT_EQ(transformModified[i], description.m_Skeleton[i].m_TransformModified) << i;
        EXPECT_FLOAT_EQ(float(i), description.m_Skeleton[i].m_Position.x);
        EXPECT_FLOAT_EQ(1.0f + float(i), description.m_Skeleton[i].m_Scale.z);
    }
    EXPECT_FLOAT_EQ(0.1f, description.m_ArmTwist);
    EXPECT_FLOAT_EQ(0.4f, description.m_LegTwist);
    EXPECT_FLOAT_EQ(0.7f, description.m_FeetSpacing);
    EXPECT_EQ("kept", description.m_RootMotionBoneName);

    // Back to the script: use-default-values 1 exactly for an unmodified
    // limit, transform-modified 0 or 1.
    MonoHumanDescription toScript = {};
    HumanDescriptionToMono(description, toScript, nullptr);
    ScriptingInvocation read("Assembly-CSharp.dll", "", "AvatarProbes", "Read");
    read.Arguments().AddStruct(&toScript);
    // The original flags do not survive, only their meaning. The 7 of bone2 was a modified limit
    // and comes back as 0, and the 7 of node2 comes back as 1.
    EXPECT_EQ("bone0/human0/0/0/0/0;bone1/human1/3/0.5/0.25/1;bone2/human2/6/1/0.5/0;node0/0/1/0;node1/1/2/1;node2/2/3/1;0.1,0.7",
              MonoStringToCppChecked(read.InvokeChecked()));

    // A null array gives an empty list.
    MonoHumanDescription empty = {};
    // The description still holds three bones and three nodes here, so the test also shows that
    // old entries are cleared.
    HumanDescriptionFromMono(empty, description);
    EXPECT_TRUE(description.m_Human.empty());
    EXPECT_TRUE(description.m_Skeleton.empty());
}

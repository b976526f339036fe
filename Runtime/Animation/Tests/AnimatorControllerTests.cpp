// The controller asset and what every controller shares: the controller
// parameter's checked accessors, change messages and managed form, the clip
// links, and the asset's stored form (the constant,
// the table of names, clips, behaviours and their description, older
// layouts), its waking, its messages and its clean-up, with the stored data
// it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Testing/ControllerFixtures.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

using namespace controllerfixtures;
using gaitrix::animation::ControllerConstant;

namespace
{
// A version-4 controller: the behaviours as records, no description and no
// multi-threading flag.
struct OlderControllerImage
{
    // Each old behaviour is wrapped in a record of its own that holds just the reference, where
    // the current layout lists the references directly.
    struct Info
    {
        PPtr<ZeruVizorozud> m_Behaviour;
        static const char* GetTypeString() { return "StateMachineBehaviourInfo"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Behaviour, "m_Behaviour"); }
    };
    OrvikStr name = "Old";
    dynamic_array<PPtr<AnimationClip>> clips{kMemTempAlloc};
    dynamic_array<Info> behaviours{kMemTempAlloc};

    static const char* GetTypeString() { return "AnimatorController"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Marks the generated tree as version 4. The current asset writes version 5, so a reader
        // given this tree can tell that it has the older layout to convert.
        transfer.SetVersion(4);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(clips, "m_AnimationClips");
        transfer.Transfer(behaviours, "m_Behaviours");
    }
};

// Notes each ID in the order it is visited and hands the same ID back, so a remapping pass leaves
// the references as they were and the visiting order can be compared as a list.
class RecordingRemapper : public InstanceIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, TransferMetaFlags) override
    {
        seen.push_back(instanceID);
        return instanceID;
    }
    std::vector<int> seen;
};

// A record of golden_writer.py --controllers, the independent writer.
dynamic_array<UInt8> GoldenControllerRecord(const char* name)
{
    // Takes the file from the source tree as raw bytes. ReadFileContent yields a string, which is
    // copied byte by byte into the array type the transfer helpers take.
    const std::string text = ReadFileContent(GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Animation/Tests/Data/" + name);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(text.begin(), text.end());
    return bytes;
}

// Each test gets a fresh controller with one ControllerUser linked to it. The user's count of
// changes shows how many change messages the controller sent.
class AnimatorControllerTest : public ::testing::Test, public MadeObjects
{
protected:
    static void SetUpTestSuite()
    {
        // Class registration is global to the process, so it is skipped when the class ID already
        // has a type, for example when the suite is run again.
        if (Object::ClassIDToRTTI(kControllerUserClassID) == nullptr)
            Object::RegisterClass(kControllerUserClassID, CLASS_NamedObject, "ControllerUser", sizeof(ControllerUser),
                                  ControllerUser::PRODUCE, false, false);
        // The identifiers must exist before a handler can be registered under one of them, so this
        // comes ahead of the registrations below.
        if (GameObject::GetMessageHandlerPtr() == nullptr)
            GameObject::InitializeMessageIdentifiers();
        GameObject::RegisterMessageHandler(kControllerUserClassID, kDidModifyAnimatorController, ControllerUser::OnDidModify, 0);
        // Its handlers again, now that the messages have identifiers.
        AnimatorController::InitializeClass();
        // Runs last, after both sets of handlers are registered, so that it takes in the handlers
        // of ControllerUser as well as those of the controller.
        GameObject::InitializeMessageHandlers();
    }
    void SetUp() override
    {
        controller = Make<AnimatorController>();
        user = Make<ControllerUser>();
        // Without this link the controller would have nobody to tell, and the counts of changes
        // would stay at zero.
        controller->GetObjectUsers().AddUser(user->node);
    }
    // The tests delete nothing themselves: what they got from Make is left to DestroyMade.
    void TearDown() override { DestroyMade(); }
    AnimationClip* Clip(const std::vector<Curve>& curves)
    {
        AnimationClip* clip = Make<AnimationClip>();
        FillClip(*clip, curves);
        return clip;
    }
    // Writes the image out and reads it into the fixture's controller, with the constant's memory
    // coming from the shared builder. It does not wake the controller, so a test that needs
    // bindings or clip links calls AwakeFromLoad itself.
    void Load(ControllerImage& image) { LoadController(*controller, image, builder); }
    ControllerImage ImageWithConstant()
    {
        // Gives the smallest useful image: a constant of one layer built with the single ID 0x51.
        // A test that wants a clip curve to drive that value uses the same ID in its curve.
        ControllerImage image;
        image.controller = builder.Build({0x51u});
        return image;
    }

    // Constants are built in this builder's chain, and images hold pointers to them, so it lives
    // as long as the fixture and not just as long as one helper call.
    ControllerBuilder builder;
    AnimatorController* controller = nullptr;
    ControllerUser* user = nullptr;
};

// Parameters ------------------------------------------------------------------------------

TEST_F(AnimatorControllerTest, ParameterAccessorsRefuseOtherTypesWithTheirMessages)
{
    const std::string floatGet = "Can't get DefaultFloat for a Parameter that is not of type AnimatorControllerParameterTypeFloat";
    const std::string floatSet = "Can't set DefaultFloat for a Parameter that is not of type AnimatorControllerParameterTypeFloat";
    const std::string intGet = "Can't get DefaultInt for a Parameter that is not of type AnimatorControllerParameterTypeInt";
    const std::string intSet = "Can't set DefaultInt for a Parameter that is not of type AnimatorControllerParameterTypeInt";
    // One text covers two types because the bool accessors accept triggers too.
    const std::string boolGet = "Can't get DefaultBool for a Parameter that is not of type AnimatorControllerParameterTypeBool or "
                                "AnimatorControllerParameterTypeTrigger";
    const std::string boolSet = "Can't set DefaultBool for a Parameter that is not of type AnimatorControllerParameterTypeBool or "
                                "AnimatorControllerParameterTypeTrigger";

    AnimatorControllerParameter parameter;
    // A new parameter is a float, so the int and bool accessors are the ones to be refused first.
    EXPECT_EQ(AnimatorControllerParameterTypeFloat, parameter.GetType());
    {
        LogCapture log;
        // A refused read logs its error and returns zero, and a refused write logs and leaves the
        // field alone. The four calls give four errors, compared in call order.
        EXPECT_EQ(0, parameter.GetDefaultInt());
        parameter.SetDefaultInt(4);
        EXPECT_FALSE(parameter.GetDefaultBool());
        parameter.SetDefaultBool(true);
        EXPECT_EQ((std::vector<std::string>{intGet, intSet, boolGet, boolSet}), log.Errors());
    }
    // Reads the fields directly. The getters would refuse again and return zero whatever was
    // stored, which would prove nothing about the refused writes.
    EXPECT_EQ(0, parameter.m_DefaultInt);
    EXPECT_FALSE(parameter.m_DefaultBool);

    // A trigger keeps its default in the bool field, so the bool accessors work on it while the
    // float ones are refused.
    parameter.SetType(AnimatorControllerParameterTypeTrigger);
    parameter.SetDefaultBool(true);
    EXPECT_TRUE(parameter.GetDefaultBool());
    {
        LogCapture log;
        EXPECT_EQ(0.0f, parameter.GetDefaultFloat());
        parameter.SetDefaultFloat(2.0f);
        EXPECT_EQ((std::vector<std::string>{floatGet, floatSet}), log.Errors());
    }
    EXPECT_EQ(0.0f, parameter.m_DefaultFloat);
    // The type can change at any time, and the accessors go by the type held at the moment of the
    // call.
    parameter.SetType(AnimatorControllerParameterTypeInt);
    parameter.SetDefaultInt(-3);
    EXPECT_EQ(-3, parameter.GetDefaultInt());
}

TEST_F(AnimatorControllerTest, ParameterChangesTellTheControllersUsersOnlyWhenTheValueChanges)
{
    AnimatorControllerParameter parameter;
    parameter.SetController(controller);
    EXPECT_EQ(controller, parameter.GetController());
    // These three calls write what a new parameter already holds (0, an empty name, float), so no
    // message goes out.
    parameter.SetDefaultFloat(0.0f);
    parameter.SetName("");
    parameter.SetType(AnimatorControllerParameterTypeFloat);
    EXPECT_EQ(0, user->changes);
    parameter.SetDefaultFloat(1.5f);
    parameter.SetName("Speed");
    // One message for 0 to 1.5 and one for the new name make 2. Writing the same name again below
    // adds none.
    EXPECT_EQ(2, user->changes);
    parameter.SetName("Speed");
    EXPECT_EQ(2, user->changes);
    // A NaN never equals what is stored.
    parameter.SetDefaultFloat(std::numeric_limits<float>::quiet_NaN());
    parameter.SetDefaultFloat(std::numeric_limits<float>::quiet_NaN());
    // The two NaN writes each count as a change, even though the second writes the same value as
    // the first: 2 + 2 = 4.
    EXPECT_EQ(4, user->changes);

    // Another class behind the reference is no controller: changed silently.
    PPtr<AnimatorController> wrong;
    // This ID belongs to a live object, but one of class ControllerUser. The field is set directly
    // because SetController takes a controller.
    wrong.SetInstanceID(user->GetInstanceID());
    parameter.m_Controller = wrong;
    EXPECT_EQ(nullptr, parameter.GetController());
    // The name is still stored when no controller can be found; just the message is left out, so
    // the count stays at 4.
    parameter.SetName("Other");
    EXPECT_EQ("Other", parameter.GetName());
    EXPECT_EQ(4, user->changes);
}

TEST_F(AnimatorControllerTest, ParameterStoredFormRoundTrips)
{
    AnimatorControllerParameter parameter;
    // The fields are set directly, since the accessors would refuse the float and int of a bool
    // parameter. The stored form carries the three defaults whatever the type is.
    parameter.m_Name = "Jump";
    parameter.m_Type = AnimatorControllerParameterTypeBool;
    parameter.m_DefaultFloat = 0.25f;
    parameter.m_DefaultInt = 7;
    parameter.m_DefaultBool = true;
    parameter.SetController(controller);
    dynamic_array<UInt8> bytes = WriteToBytes(parameter);
    // name (4 + 4 bytes), type, float, int, bool padded to 4, reference.
    EXPECT_EQ(8u + 12u + 4u + 12u, bytes.size());
    AnimatorControllerParameter read;
    ReadFromBytes(read, bytes);
    EXPECT_EQ("Jump", read.m_Name);
    EXPECT_EQ(AnimatorControllerParameterTypeBool, read.m_Type);
    EXPECT_EQ(0.25f, read.m_DefaultFloat);
    EXPECT_EQ(7, read.m_DefaultInt);
    EXPECT_TRUE(read.m_DefaultBool);
    // The reference is stored as an ID and resolves to the same live controller when asked for.
    EXPECT_EQ(controller, read.GetController());
}

// Clip links ------------------------------------------------------------------------------

TEST_F(AnimatorControllerTest, RegisteringClipsLinksEachLoadableListingOnce)
{
    AnimationClip* clip = Clip({Varying(TransformAt(1, 1))});
    ControllerImage image = ImageWithConstant();
    PPtr<AnimationClip> unloadable;
    // An ID that no object in this test has, so the reference is set but leads to nothing.
    unloadable.SetInstanceID(424242);
    PPtr<AnimationClip> notAClip;
    // An ID that does lead to an object, but not to a clip.
    notAClip.SetInstanceID(user->GetInstanceID());
    image.clips.push_back(PPtr<AnimationClip>());
    image.clips.push_back(unloadable);
    image.clips.push_back(PPtr<AnimationClip>(clip));
    image.clips.push_back(notAClip);
    image.clips.push_back(PPtr<AnimationClip>(clip));
    Load(image);
    controller->RegisterAnimationClips();
    // Of the five entries, the null, the unloadable one and the one of another class are skipped.
    // The clip is listed twice and is linked once per listing, which gives 2.
    EXPECT_EQ(2u, controller->GetAnimationClipLinks().GetSize());
    // A link shows on both sides: in the controller's own list and among the clip's users.
    EXPECT_EQ(2u, clip->GetObjectUsers().GetSize());
    // Registering again replaces the links.
    controller->RegisterAnimationClips();
    // If the old links were kept, the count would now be 4.
    EXPECT_EQ(2u, clip->GetObjectUsers().GetSize());
}

TEST_F(AnimatorControllerTest, ParameterManagedFormCarriesTheFieldsBothWaysButNotTheController)
{
    AnimatorControllerParameter parameter;
    // The literal is split because a hex escape takes in as many hex digits as follow it, and the
    // f of "ft" is one. Unsplit, the escape would read as \xa4f and not fit a char.
    parameter.m_Name = "Gesch\xc3\xa4"
                       "ft";
    parameter.m_Type = AnimatorControllerParameterTypeInt;
    parameter.m_DefaultFloat = 1.25f;
    parameter.m_DefaultInt = -4;
    parameter.m_DefaultBool = true;
    MonoAnimatorControllerParameter mono;
    AnimatorControllerParameterToMono(parameter, mono);
    ASSERT_NE(nullptr, mono.name);
    EXPECT_EQ(AnimatorControllerParameterTypeInt, mono.type);

    AnimatorControllerParameter back;
    // Set before the conversion, to show that copying the managed form into a parameter leaves its
    // controller as it was.
    back.SetController(controller);
    // Differs from the -4 copied in above, so the 12 found later can have come from nowhere but
    // the managed form.
    mono.defaultInt = 12;
    AnimatorControllerParameterToCpp(mono, back);
    EXPECT_EQ("Gesch\xc3\xa4"
              "ft",
              back.m_Name);
    EXPECT_EQ(AnimatorControllerParameterTypeInt, back.m_Type);
    EXPECT_EQ(1.25f, back.m_DefaultFloat);
    EXPECT_EQ(12, back.m_DefaultInt);
    EXPECT_TRUE(back.m_DefaultBool);
    EXPECT_EQ(controller, back.GetController());
    EXPECT_EQ(0, user->changes) << "no controller is told";
}

// The asset -------------------------------------------------------------------------------

TEST_F(AnimatorControllerTest, ReadsItsStoredFormAndWakesOnce)
{
    // One transform curve and one float curve on the Animator. The float curve carries 0x51, the
    // ID the constant was built with, so the bindings can match the two.
    AnimationClip* walk = Clip({Varying(TransformAt(1, 1)), Varying(FloatAt(0, 0x51u, CLASS_Animator))});
    ControllerImage image = ImageWithConstant();
    image.clips.push_back(PPtr<AnimationClip>(walk));
    // ID 7 appears twice. The first name is the one kept, so looking up 7 gives "Base Layer".
    image.tos = {{7, "Base Layer"}, {9, "Walk"}, {7, "Shadowed"}};
    // State 9 on layer 0 owns one entry of the index list, starting at entry 0. That entry holds
    // 0, which is the position of the single behaviour.
    image.ranges = {{StateKey{9, 0}, StateRange{0, 1}}};
    image.indices.push_back(0);
    ZeruVizorozud* behaviour = Make<ZeruVizorozud>();
    image.behaviours.push_back(PPtr<ZeruVizorozud>(behaviour));
    // The flag is true by default, so false can come only from the stored data.
    image.multiThreaded = false;
    Load(image);

    ASSERT_NE(nullptr, controller->GetAsset());
    EXPECT_EQ(1u, controller->GetAsset()->m_LayerCount);
    EXPECT_EQ("Base Layer", controller->StringFromID(7));
    EXPECT_EQ("Walk", controller->StringFromID(9));
    {
        LogCapture log;
        // An unknown ID is an ordinary answer here: an empty string with nothing logged.
        EXPECT_EQ("", controller->StringFromID(12345));
        EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ(1u, controller->GetAnimationClips().size());
    ASSERT_EQ(1u, controller->GetBehaviours().size());
    EXPECT_EQ(behaviour->GetInstanceID(), controller->GetBehaviours()[0].GetInstanceID());
    EXPECT_EQ(1u, controller->GetStateMachineBehaviourVectorDescription()->m_StateMachineBehaviourRanges.size());
    EXPECT_FALSE(controller->HasMultiThreadedStateMachine());
    // Reading alone builds no bindings; that is left to waking.
    EXPECT_EQ(nullptr, controller->GetAnimationSetBindings());

    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    OrvikEngine::Animation::AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
    ASSERT_NE(nullptr, bindings);
    // The transform curve is the one counted here. The float curve is bound through the additional
    // index array checked next.
    EXPECT_EQ(1u, bindings->transformBindingCount);
    EXPECT_EQ(0, bindings->animationSet->m_AdditionalIndexArray[0]) << "the parameter animated by the clip";
    EXPECT_EQ(1u, walk->GetObjectUsers().GetSize());
    // A second waking must keep the same bindings, since others may hold the pointer, and must not
    // link the clip a second time.
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(bindings, controller->GetAnimationSetBindings()) << "woken twice, built twice";
    EXPECT_EQ(1u, walk->GetObjectUsers().GetSize());
}

TEST_F(AnimatorControllerTest, ReadsDataOfTheOtherByteOrder)
{
    ControllerImage image = ImageWithConstant();
    // The image is written without Load here, so it is given the builder's chain by hand.
    image.chain = &builder.chain;
    PPtr<AnimationClip> clip;
    // No clip has to exist behind this ID, since the test compares just the ID that was read.
    clip.SetInstanceID(77);
    image.clips.push_back(clip);
    // The four bytes of the ID all differ, so a missing swap would show: 0x01020304 would be read
    // as 0x04030201. The state ID below works the same way.
    image.tos = {{0x01020304u, "Base Layer"}};
    image.ranges = {{StateKey{0x0A0B0C0Du, 2}, StateRange{0, 1}}};
    image.indices.push_back(0);
    image.multiThreaded = false;
    // Both the writer and the reader are told to swap, so the constant, the table of names and the
    // references all pass through the swapping path.
    ReadObjectFromBytes<true>(*controller, WriteToBytes<true>(image));
    ASSERT_NE(nullptr, controller->GetAsset());
    EXPECT_EQ(1u, controller->GetAsset()->m_LayerCount);
    EXPECT_EQ("Base Layer", controller->StringFromID(0x01020304u));
    ASSERT_EQ(1u, controller->GetAnimationClips().size());
    EXPECT_EQ(77, controller->GetAnimationClips()[0].GetInstanceID());
    const StateMachineBehaviourVectorDescription& description = *controller->GetStateMachineBehaviourVectorDescription();
    ASSERT_EQ(1u, description.m_StateMachineBehaviourRanges.size());
    EXPECT_EQ(0x0A0B0C0Du, description.m_StateMachineBehaviourRanges.begin()->first.m_StateID);
    EXPECT_EQ(2, description.m_StateMachineBehaviourRanges.begin()->first.m_LayerIndex);
    EXPECT_FALSE(controller->HasMultiThreadedStateMachine());
}

TEST_F(AnimatorControllerTest, TheIndependentWritersControllerReadsInBothOrdersAndWritesBackItsBytes)
{
    const dynamic_array<UInt8> little = GoldenControllerRecord("golden_animator_controller_le.bin");
    // Stops at once when the record could not be read, before its bytes serve as both input and
    // expected output.
    ASSERT_FALSE(little.empty());
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        // A new controller for each order, so nothing read in the first pass can satisfy the
        // checks of the second.
        AnimatorController* read = Make<AnimatorController>();
        if (swapped)
            ReadObjectFromBytes<true>(*read, GoldenControllerRecord("golden_animator_controller_be.bin"));
        else
            ReadObjectFromBytes(*read, little);
        EXPECT_STREQ("Golden", read->GetName());
        EXPECT_EQ(2048u, read->GetControllerSize());
        ASSERT_NE(nullptr, read->GetAsset());
        EXPECT_EQ(2u, read->GetAsset()->m_LayerCount);
        EXPECT_EQ("Idle", read->StringFromID(0x8001));
        EXPECT_EQ("Speed", read->StringFromID(0x5151));
        ASSERT_EQ(2u, read->GetAnimationClips().size());
        EXPECT_EQ(32, read->GetAnimationClips()[1].GetInstanceID());
        ASSERT_EQ(1u, read->GetBehaviours().size());
        EXPECT_EQ(41, read->GetBehaviours()[0].GetInstanceID());
        const StateMachineBehaviourVectorDescription& description = *read->GetStateMachineBehaviourVectorDescription();
        ASSERT_EQ(1u, description.m_StateMachineBehaviourRanges.size());
        EXPECT_EQ(0x8003u, description.m_StateMachineBehaviourRanges.begin()->first.m_StateID);
        EXPECT_EQ(1u, description.m_StateMachineBehaviourRanges.begin()->second.m_Count);
        EXPECT_FALSE(read->HasMultiThreadedStateMachine());
        // Writing is not swapped, so after either reading the output must equal the little-endian
        // record byte for byte. This also shows that no stored field is lost or reordered on the
        // way.
        EXPECT_EQ(little, WriteObjectToBytes(*read));
    }
}

TEST_F(AnimatorControllerTest, WithoutAConstantWakingBuildsNothing)
{
    // This controller was never loaded, so it has no constant. Waking must cope with that and
    // leave both pointers null.
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(nullptr, controller->GetAsset());
    EXPECT_EQ(nullptr, controller->GetAnimationSetBindings());
}

TEST_F(AnimatorControllerTest, AClipChangeIsForwardedToTheUsersWithoutARebuild)
{
    AnimationClip* walk = Clip({Varying(TransformAt(1, 1))});
    // A second user, to show that the message goes to both and not just to the first in the list.
    ControllerUser* second = Make<ControllerUser>();
    controller->GetObjectUsers().AddUser(second->node);
    ControllerImage image = ImageWithConstant();
    image.clips.push_back(PPtr<AnimationClip>(walk));
    Load(image);
    // Waking links the controller to its clips, and without that link the clip's message below
    // would not reach it.
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    OrvikEngine::Animation::AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
    // The clip tells its users, the controller is one of them, and it passes the change on to its
    // own users. Each of them counts one change.
    walk->NotifyObjectUsers(kDidModifyMotion);
    EXPECT_EQ(1, user->changes);
    EXPECT_EQ(1, second->changes);
    // The same pointer as before: the forwarded message did not replace the bindings.
    EXPECT_EQ(bindings, controller->GetAnimationSetBindings());
}

TEST_F(AnimatorControllerTest, CleanupTellsTheUsersAndDropsEverything)
{
    AnimationClip* walk = Clip({Varying(TransformAt(1, 1))});
    ControllerImage image = ImageWithConstant();
    image.clips.push_back(PPtr<AnimationClip>(walk));
    image.tos = {{7, "Base Layer"}};
    image.ranges = {{StateKey{9, 0}, StateRange{0, 1}}};
    image.indices.push_back(0);
    image.behaviours.push_back(PPtr<ZeruVizorozud>());
    Load(image);
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The users have to be told before their links are dropped. The count of 1 together with the
    // empty user list below shows that order.
    controller->MainThreadCleanup();
    EXPECT_EQ(1, user->changes);
    EXPECT_EQ(nullptr, controller->GetAsset());
    EXPECT_EQ(nullptr, controller->GetAnimationSetBindings());
    EXPECT_TRUE(controller->GetAnimationClips().empty());
    EXPECT_TRUE(controller->GetBehaviours().empty());
    EXPECT_TRUE(controller->GetTOS().empty());
    EXPECT_TRUE(controller->GetStateMachineBehaviourVectorDescription()->m_StateMachineBehaviourRanges.empty());
    EXPECT_TRUE(controller->GetStateMachineBehaviourVectorDescription()->m_StateMachineBehaviourIndices.empty());
    EXPECT_EQ(0u, controller->GetObjectUsers().GetSize());
    // The link is taken off the clip's side too, so the clip will not send messages to a
    // controller that has been cleaned up.
    EXPECT_EQ(0u, walk->GetObjectUsers().GetSize());
    // The constant and the bindings go back with the allocator's blocks, so pointers taken from
    // GetAsset or GetAnimationSetBindings before the clean-up must not be used after it.
    EXPECT_EQ(0u, controller->GetAllocator().GetBlockCount());
}

TEST_F(AnimatorControllerTest, RemappingVisitsClipsThenBehaviours)
{
    ControllerImage image = ImageWithConstant();
    PPtr<AnimationClip> a, b;
    // The three IDs are distinct and need no objects behind them, because the remapper works on
    // the IDs alone.
    a.SetInstanceID(31);
    b.SetInstanceID(32);
    image.clips.push_back(a);
    image.clips.push_back(b);
    PPtr<ZeruVizorozud> behaviour;
    behaviour.SetInstanceID(40);
    image.behaviours.push_back(behaviour);
    Load(image);
    RecordingRemapper remapper;
    RemapPPtrTransfer remap(kNoTransferInstructionFlags, true);
    remap.SetGenerateIDFunctor(&remapper);
    controller->VirtualRedirectTransfer(remap);
    // Clips come in list order, then the behaviours. Code that pairs visited IDs with entries by
    // position depends on this order.
    EXPECT_EQ((std::vector<int>{31, 32, 40}), remapper.seen);
}

TEST_F(AnimatorControllerTest, AHugeStoredSizeReservesNoMoreThanTheData)
{
    ControllerImage image = ImageWithConstant();
    image.chain = &builder.chain;
    dynamic_array<UInt8> bytes = WriteToBytes(image);
    // The size field follows the name (4 + 10 bytes, padded to 16).
    UInt32 stored = 0;
    memcpy(&stored, bytes.data() + 16, 4);
    // Confirms that offset 16 really holds the size before it is overwritten, so a change in the
    // layout fails here and does not corrupt some other field.
    ASSERT_EQ(image.controllerSize, stored);
    // The largest value the field can hold, close to 4 GB if it were reserved as stored.
    const UInt32 huge = 0xFFFFFFFFu;
    memcpy(bytes.data() + 16, &huge, 4);
    ReadObjectFromBytes(*controller, bytes);
    ASSERT_NE(nullptr, controller->GetAsset());
    // The stored constant expands in memory: the first block is bounded by a
    // multiple of the data, never by the stored size.
    EXPECT_LE(controller->GetAllocator().GetUsableBytes(), bytes.size() * 16 + 65536 + 4096);
}

// A controller of one state whose blend tree leaf plays the given clip
// position, with leaves numbered from the given offset.
ControllerConstant* OneStateController(ControllerBuilder& builder, UInt32 clipID, UInt32 indexOffset)
{
    gaitrix::memory::ChainedAllocator& chain = builder.chain;
    // The tree is a single leaf that names the clip by its position in the controller's clip list,
    // not by an instance ID.
    gaitrix::animation::BlendTreeConstant* tree = gaitrix::animation::CreateBlendTreeConstant(clipID, chain);
    gaitrix::statemachine::StateConstant* state =
        gaitrix::statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, true, false, 0.0f, &tree, 1, 5, 5, 5, 0, true, chain);
    gaitrix::statemachine::StateMachineConstant* machine =
        gaitrix::statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, nullptr, 0, 1, chain);
    gaitrix::animation::LayerConstant* layer = gaitrix::animation::CreateLayerConstant(0, 0, chain);
    ControllerConstant* constant = gaitrix::animation::CreateControllerConstant(1, &layer, 1, &machine, nullptr, nullptr, chain);
    // The offset is written into the finished constant, in the leaf info of its one state.
    constant->m_StateMachineArray[0]->m_StateConstantArray[0]->m_LeafInfoArray[0].m_IndexOffset = indexOffset;
    return constant;
}

TEST_F(AnimatorControllerTest, LeavesNamingClipsPastTheListAreRefused)
{
    struct Case
    {
        UInt32 clipID;
        UInt32 indexOffset;
        bool accepted;
    };
    // Each case has one clip, so position 0 is the last valid one. The clip ID and the offset are
    // each raised alone to pass the end, and the last case uses the largest offset.
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}, {0, 0xFFFFFFFFu, false}};
    for (const Case& c : cases)
    {
        // Gives each case its own number in a failure message: 0, 10, 1 and 4294967295.
        SCOPED_TRACE(c.clipID * 10 + c.indexOffset);
        ControllerImage image;
        image.controller = OneStateController(builder, c.clipID, c.indexOffset);
        image.clips.push_back(PPtr<AnimationClip>(Clip({Varying(TransformAt(1, 1))})));
        LogCapture log;
        Load(image);
        EXPECT_EQ(c.accepted, controller->GetAsset() != nullptr);
        // A refusal is logged once and gives the name of the controller, here the one the image
        // was stored with.
        EXPECT_EQ(c.accepted ? 0 : 1, log.Count("The controller 'Locomotion' is refused", LogCapture::kAnyType));
        // Waking a refused controller is allowed and builds no bindings, as for one that never had
        // a constant.
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(c.accepted, controller->GetAnimationSetBindings() != nullptr);
        // The same controller serves the next case. Left in place, the constant accepted in the
        // first case could make a refused one look accepted.
        controller->ClearAsset();
    }
}

TEST_F(AnimatorControllerTest, BehaviourRangesPastTheIndexListEmptyTheDescription)
{
    ControllerImage image = ImageWithConstant();
    // The first range fits the list of one index. The second starts at 0xFFFFFFFF with a count of
    // 2: added in 32 bits that wraps to 1, which would seem to fit, so the check has to hold
    // against overflow.
    image.ranges = {{StateKey{3, 0}, StateRange{0, 1}}, {StateKey{9, 0}, StateRange{0xFFFFFFFFu, 2}}};
    image.indices.push_back(0);
    LogCapture log;
    Load(image);
    EXPECT_EQ(1, log.Count("a state's range passes the behaviour index list", LogCapture::kAnyType));
    // One bad range discards the whole description, including the good range of state 3.
    EXPECT_TRUE(controller->GetStateMachineBehaviourVectorDescription()->m_StateMachineBehaviourRanges.empty());
    EXPECT_TRUE(controller->GetStateMachineBehaviourVectorDescription()->m_StateMachineBehaviourIndices.empty());
    // The constant is kept: a bad description costs the controller its behaviour ranges, not its
    // states.
    EXPECT_NE(nullptr, controller->GetAsset());
}

TEST_F(AnimatorControllerTest, OlderDataAppendsItsBehaviourRecordsAndKeepsTheDefaults)
{
    OlderControllerImage image;
    // Three different IDs, so that a lost, repeated or reordered record would show.
    for (int id : {61, 62, 63})
    {
        OlderControllerImage::Info info;
        info.m_Behaviour.SetInstanceID(id);
        image.behaviours.push_back(info);
    }
    // The tree describes the older layout. The safe read compares it with the current one and
    // converts where they differ, which a plain read of the bytes could not do.
    TypeTree tree;
    GenerateTree(image, tree);
    dynamic_array<UInt8> bytes = WriteToBytes(image);
    SafeReadObjectFromBytes(*controller, tree, bytes);
    ASSERT_EQ(3u, controller->GetBehaviours().size());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(61 + i, controller->GetBehaviours()[i].GetInstanceID());
    // The older layout has no such flag, so the default of true stays.
    EXPECT_TRUE(controller->HasMultiThreadedStateMachine());
    // No stored constant: an empty one.
    ASSERT_NE(nullptr, controller->GetAsset());
    // The constant is not null but has zero counts, and its value array exists too, so code that
    // walks it needs no special case for older data.
    EXPECT_EQ(0u, controller->GetAsset()->m_LayerCount);
    EXPECT_EQ(0u, controller->GetAsset()->m_Values->m_Count);
    EXPECT_EQ(0u, controller->GetAsset()->m_StateMachineCount);
}

TEST_F(AnimatorControllerTest, TypeTreeHasVersionFiveAndItsFlags)
{
    TypeTree tree;
    GenerateObjectTree(*controller, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    EXPECT_STREQ("Base", tree.Root().Name());
    EXPECT_STREQ("AnimatorController", tree.Root().Type());
    // Must go up when the layout changes, and stay apart from the 4 of the older layout, since
    // stored data is told apart by this number.
    EXPECT_EQ(5, tree.Root().GetNode()->m_Version);
    for (const char* field : {"m_ControllerSize", "m_Controller", "m_TOS", "m_AnimationClips", "m_StateMachineBehaviourVectorDescription",
                              "m_StateMachineBehaviours", "m_MultiThreadedStateMachine"})
        EXPECT_NE(std::string::npos, text.find(field)) << field;
}
} // namespace

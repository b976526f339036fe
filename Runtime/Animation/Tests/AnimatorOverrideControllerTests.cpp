// The override controller over a woken base with clips A and B: the
// replaced clip lists, the pair lookups and setters by name (the first clip
// of a name), its messages and lazily rebuilt bindings, the clean-up of
// stale pairs, bases that would make it play itself, and its stored form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Testing/ControllerFixtures.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

using namespace controllerfixtures;

namespace
{
// A record of golden_writer.py --controllers, the independent writer.
dynamic_array<UInt8> GoldenOverrideRecord(const char* name)
{
    // The path is built from the source tree's root, so the record is read from where it is
    // checked in. The bytes are copied by iterator range, so zero bytes inside the text do not cut
    // it short.
    const std::string text = ReadFileContent(GetTestPath("ORVIK_SOURCE_DIR") + "/Runtime/Animation/Tests/Data/" + name);
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    bytes.assign(text.begin(), text.end());
    return bytes;
}

class AnimatorOverrideControllerTest : public ::testing::Test, public MadeObjects
{
protected:
    // Runs once before the suite's first fixture is set up, so the user class is registered before
    // SetUp makes a ControllerUser.
    static void SetUpTestSuite() { RegisterControllerUser(); }
    void SetUp() override
    {
        // Each clip animates a path of its own (A 1, B 2, X 3, Y 4), so a path found in the
        // bindings tells which clip it came from.
        a = NamedClip("A", 1);
        b = NamedClip("B", 2);
        // The base is made here but not yet given to the override controller. A test does that
        // through UseBase or SetAnimatorController, or by reading a stored record.
        base = MakeBase({a, b});
        overrides = Make<AnimatorOverrideController>();
        user = Make<ControllerUser>();
        // Linked straight to the override controller, so user->changes counts the messages that
        // controller passes on, including those that began at its base or at a clip.
        overrides->GetObjectUsers().AddUser(user->node);
        x = NamedClip("X", 3);
        y = NamedClip("Y", 4);
    }
    void TearDown() override { DestroyMade(); }
    // A clip animating the position of one path.
    AnimationClip* NamedClip(const char* name, UInt32 path)
    {
        AnimationClip* clip = Make<AnimationClip>();
        clip->SetName(name);
        FillClip(*clip, {Varying(TransformAt(path, 1))});
        return clip;
    }
    // Builds a controller whose clip slots follow the order of the list. The expected ID lists
    // rely on this order: {a, b} gives slot 0 to A and slot 1 to B. Two clips may share a name.
    AnimatorController* MakeBase(std::initializer_list<AnimationClip*> clips)
    {
        AnimatorController* controller = Make<AnimatorController>();
        ControllerImage image;
        image.controller = builder.Build({});
        for (AnimationClip* clip : clips)
            image.clips.push_back(PPtr<AnimationClip>(clip));
        LoadController(*controller, image, builder);
        // Woken here because the tests compare its asset with the one the override controller
        // hands out.
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }
    // Setting a base sends a message of its own, so the count is cleared afterwards and a test
    // that starts here counts from zero.
    void UseBase()
    {
        overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
        user->changes = 0;
    }
    // Compares by instance ID and not by loaded object, so an empty slot shows as 0 and a
    // reference to a missing clip still shows its number.
    static std::vector<int> IDs(const dynamic_array<PPtr<AnimationClip>>& clips)
    {
        std::vector<int> ids;
        for (const PPtr<AnimationClip>& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }
    // Null maps to 0, the same number an empty reference gives, so both overloads can stand on
    // either side of a comparison.
    static int ID(const Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }
    static int ID(const PPtr<AnimationClip>& clip) { return clip.GetInstanceID(); }

    ControllerBuilder builder;
    AnimationClip *a = nullptr, *b = nullptr, *x = nullptr, *y = nullptr;
    AnimatorController* base = nullptr;
    AnimatorOverrideController* overrides = nullptr;
    ControllerUser* user = nullptr;
};

TEST_F(AnimatorOverrideControllerTest, PairsReplaceTheBasesClips)
{
    UseBase();
    overrides->SetClip("A", PPtr<AnimationClip>(x));
    EXPECT_EQ((std::vector<int>{ID(x), ID(b)}), IDs(overrides->GetAnimationClips()));
    EXPECT_EQ((std::vector<int>{ID(x), ID(b)}), IDs(overrides->GetOverrideClips()));
    EXPECT_EQ(ID(x), ID(overrides->GetClip("A", false)));
    // An empty override does not remove the pair: one pair stays, holding A and ID 0. The two
    // lists then differ. GetAnimationClips falls back to A for what plays, while GetOverrideClips
    // shows the stored 0.
    overrides->SetClip("A", PPtr<AnimationClip>());
    EXPECT_EQ(1u, overrides->GetPairs().size());
    EXPECT_EQ((std::vector<int>{ID(a), ID(b)}), IDs(overrides->GetAnimationClips()));
    EXPECT_EQ((std::vector<int>{0, ID(b)}), IDs(overrides->GetOverrideClips()));
    // The second argument decides what an empty override yields: false gives the stored 0, true
    // gives the original clip.
    EXPECT_EQ(0, ID(overrides->GetClip("A", false)));
    EXPECT_EQ(ID(a), ID(overrides->GetClip("A", true)));
    EXPECT_EQ(ID(b), ID(overrides->GetClip("B", false))) << "no pair: the original";
    EXPECT_EQ(ID(a), ID(overrides->GetOriginalClip("A")));
    // The fallback needs an original to fall back to. No clip of the base is named C, so even true
    // yields 0.
    EXPECT_EQ(0, ID(overrides->GetClip("C", true)));
}

TEST_F(AnimatorOverrideControllerTest, AnOverrideThatDoesNotLoadPlaysAsTheOriginal)
{
    UseBase();
    PPtr<AnimationClip> gone;
    // An ID with no object behind it: the reference is not empty, yet it resolves to nothing.
    gone.SetInstanceID(515151);
    overrides->SetClip(PPtr<AnimationClip>(a), gone);
    EXPECT_EQ(ID(a), ID(overrides->GetClip("A", true)));
    // Without the fallback the stored ID comes back as it is, so a caller passing false must be
    // ready for a reference that does not load.
    EXPECT_EQ(515151, ID(overrides->GetClip(PPtr<AnimationClip>(a), false)));
    EXPECT_EQ((std::vector<int>{ID(a), ID(b)}), IDs(overrides->GetAnimationClips()));
}

TEST_F(AnimatorOverrideControllerTest, SettingAClipReplacesItsPairAndUnknownNamesChangeNothing)
{
    UseBase();
    overrides->SetClip("A", PPtr<AnimationClip>(x));
    overrides->SetClip("A", PPtr<AnimationClip>(y));
    // The second call finds the pair of A and overwrites its override, X then Y, so there is one
    // pair but two messages.
    ASSERT_EQ(1u, overrides->GetPairs().size());
    EXPECT_EQ(ID(y), ID(overrides->GetPairs()[0].m_OverrideClip));
    EXPECT_EQ(2, user->changes);
    // Neither a name the base lacks nor an original that does not load may add a pair or send a
    // message, so the size stays 1 and the count stays 2.
    overrides->SetClip("C", PPtr<AnimationClip>(y));
    PPtr<AnimationClip> gone;
    gone.SetInstanceID(515151);
    overrides->SetClip(gone, PPtr<AnimationClip>(y));
    EXPECT_EQ(1u, overrides->GetPairs().size());
    EXPECT_EQ(2, user->changes);
}

TEST_F(AnimatorOverrideControllerTest, NameCallsActOnTheFirstClipOfTheName)
{
    AnimationClip* secondA = NamedClip("A", 5);
    // Two different clips share the name A, the fixture's own in slot 0 and the new one in slot 1.
    // The member is replaced before UseBase, which reads it.
    base = MakeBase({a, secondA});
    UseBase();
    EXPECT_EQ(ID(a), ID(overrides->GetOriginalClip("A")));
    // The clip given as the original is looked up by its name, so passing the second A stores a
    // pair for the first. Reading through the second A takes the same way and finds X.
    overrides->SetClip(PPtr<AnimationClip>(secondA), PPtr<AnimationClip>(x));
    ASSERT_EQ(1u, overrides->GetPairs().size());
    EXPECT_EQ(ID(a), ID(overrides->GetPairs()[0].m_OriginalClip));
    EXPECT_EQ(ID(x), ID(overrides->GetClip(PPtr<AnimationClip>(secondA), true)));
    // Replacement in the list goes by the clip itself, not by name: slot 0 becomes X and slot 1
    // keeps the second A.
    EXPECT_EQ((std::vector<int>{ID(x), ID(secondA)}), IDs(overrides->GetAnimationClips()));
}

TEST_F(AnimatorOverrideControllerTest, BasesAndTheirMessages)
{
    overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
    EXPECT_EQ(1, user->changes);
    overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
    EXPECT_EQ(1, user->changes) << "the same base again";
    EXPECT_EQ(base->GetAsset(), overrides->GetAsset());
    overrides->SetClip("A", PPtr<AnimationClip>(x));

    // The base's change reaches the override's users.
    base->OnInvalidateAnimatorController();
    // Three messages so far: the first setting of the base, the clip set for A, and the one passed
    // on from the base. Setting the same base again added none.
    EXPECT_EQ(3, user->changes);

    AnimatorController* other = MakeBase({a});
    overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>(other));
    EXPECT_EQ(1u, overrides->GetPairs().size()) << "another base keeps the pairs";
    // The link to the old base must go when the base changes, or messages from a controller no
    // longer in use would still reach the users.
    EXPECT_EQ(0u, base->GetObjectUsers().GetSize());
    EXPECT_EQ(1u, other->GetObjectUsers().GetSize());

    // With no base each getter below has to answer with an empty value instead of reaching through
    // a null base.
    overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>());
    EXPECT_EQ(nullptr, overrides->GetAsset());
    EXPECT_EQ("", overrides->StringFromID(5));
    EXPECT_TRUE(overrides->GetBehaviours().empty());
    EXPECT_EQ(nullptr, overrides->GetStateMachineBehaviourVectorDescription());
    EXPECT_FALSE(overrides->HasMultiThreadedStateMachine());
    // The order matters here: asking for the bindings is what drops the pairs, so the check that
    // they are empty comes after this call.
    EXPECT_EQ(nullptr, overrides->GetAnimationSetBindings());
    EXPECT_TRUE(overrides->GetPairs().empty()) << "bindings asked for without a base drop the pairs";
}

TEST_F(AnimatorOverrideControllerTest, BindingsAreBuiltOverTheReplacedClipsAndRebuiltAfterAClipChange)
{
    UseBase();
    overrides->SetClip("A", PPtr<AnimationClip>(x));
    OrvikEngine::Animation::AnimationSetBindings* bindings = overrides->GetAnimationSetBindings();
    ASSERT_NE(nullptr, bindings);
    ASSERT_EQ(2u, bindings->transformBindingCount);
    // X (path 3) stands in slot 0 and B (path 2) in slot 1, yet path 2 comes first, so the
    // bindings do not follow the clip order. Path 1 is absent because A is replaced.
    EXPECT_EQ(2u, bindings->transformBindings[0].path);
    EXPECT_EQ(3u, bindings->transformBindings[1].path);
    // With nothing changed in between, the second call returns the same object and builds nothing.
    EXPECT_EQ(bindings, overrides->GetAnimationSetBindings());
    user->changes = 0;

    FillClip(*x, {Varying(TransformAt(3, 1)), Varying(TransformAt(9, 1))});
    // The message makes the controller drop what it built and tell its users once. The next
    // request then finds paths 2, 3 and 9. The earlier bindings pointer is not used past this
    // point.
    x->NotifyObjectUsers(kDidModifyMotion);
    EXPECT_EQ(1, user->changes);
    EXPECT_EQ(3u, overrides->GetAnimationSetBindings()->transformBindingCount);
}

TEST_F(AnimatorOverrideControllerTest, CleanupRemovesStalePairsAndAlwaysNotifies)
{
    UseBase();
    overrides->SetClip("A", PPtr<AnimationClip>(x));
    overrides->SetClip("B", PPtr<AnimationClip>(y));
    user->changes = 0;
    // Both originals are still in the base, so nothing is removed, yet one message goes out all
    // the same.
    overrides->PerformOverrideClipListCleanup();
    EXPECT_EQ(2u, overrides->GetPairs().size());
    EXPECT_EQ(1, user->changes);
    // A base without A: its pair goes.
    overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>(MakeBase({b})));
    // Cleared again so that the message from the change of base is not counted with the one from
    // the clean-up.
    user->changes = 0;
    overrides->PerformOverrideClipListCleanup();
    ASSERT_EQ(1u, overrides->GetPairs().size());
    EXPECT_EQ(ID(b), ID(overrides->GetPairs()[0].m_OriginalClip));
    EXPECT_EQ(1, user->changes);
}

TEST_F(AnimatorOverrideControllerTest, ABaseThatLeadsBackIsRefused)
{
    {
        LogCapture log;
        overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>(overrides));
        EXPECT_EQ(1, log.Count("it would play itself", LogCapture::kAnyType));
    }
    // The controller had no base before, and the refusal leaves it that way.
    EXPECT_EQ(0, overrides->GetAnimatorController().GetInstanceID());
    AnimatorOverrideController* second = Make<AnimatorOverrideController>();
    // Allowed, as the override controller has no base yet. With the next line the chain is second,
    // overrides, base.
    second->SetAnimatorController(PPtr<RuntimeAnimatorController>(overrides));
    overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>(base));
    {
        LogCapture log;
        // This would close the ring overrides, second, overrides. Finding it takes a walk down the
        // chain, since second is not the controller itself.
        overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>(second));
        EXPECT_EQ(1, log.Count("it would play itself", LogCapture::kAnyType));
    }
    // A refused base leaves the former one in place, and second still reaches the asset of base
    // through two steps.
    EXPECT_EQ(ID(base), overrides->GetAnimatorController().GetInstanceID());
    EXPECT_EQ(base->GetAsset(), second->GetAsset());
}

// The stored form: name, base reference, then the pairs.
struct OverrideImage
{
    OrvikStr name = "Variant";
    PPtr<RuntimeAnimatorController> controller;
    dynamic_array<AnimationClipOverride> clips{kMemTempAlloc};

    static const char* GetTypeString() { return "AnimatorOverrideController"; }
    // The order of these calls is the byte layout, so it has to match the controller's own
    // transfer for the plain read below to work.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(controller, "m_Controller");
        transfer.Transfer(clips, "m_Clips");
    }
};

TEST_F(AnimatorOverrideControllerTest, StoredFormAndAStoredLoopOfBases)
{
    OverrideImage image;
    image.controller = PPtr<RuntimeAnimatorController>(base);
    image.clips.push_back(AnimationClipOverride{PPtr<AnimationClip>(a), PPtr<AnimationClip>(x)});
    dynamic_array<UInt8> bytes = WriteToBytes(image);
    // 4 + 7 name bytes padded, one reference, a count, two references.
    EXPECT_EQ(12u + 12u + 4u + 24u, bytes.size());
    ReadObjectFromBytes(*overrides, bytes);
    // Checked before waking, so it shows that reading alone keeps each stored field.
    EXPECT_EQ(bytes, WriteObjectToBytes(*overrides));
    overrides->AwakeFromLoad(kDefaultAwakeFromLoad);
    // This is the first message in the test, as the base came from the record and UseBase was not
    // called.
    EXPECT_EQ(1, user->changes);
    EXPECT_EQ((std::vector<int>{ID(x), ID(b)}), IDs(overrides->GetAnimationClips()));
    TypeTree tree;
    GenerateObjectTree(*overrides, tree);
    EXPECT_STREQ("Base", tree.Root().Name());
    EXPECT_STREQ("AnimatorOverrideController", tree.Root().Type());

    // Stored as its own base, and A -> B -> A: no base, no endless walk.
    image.controller = PPtr<RuntimeAnimatorController>(overrides);
    ReadObjectFromBytes(*overrides, WriteToBytes(image));
    overrides->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(nullptr, overrides->GetBaseController());
    EXPECT_EQ(nullptr, overrides->GetAsset());
    AnimatorOverrideController* second = Make<AnimatorOverrideController>();
    image.controller = PPtr<RuntimeAnimatorController>(second);
    // Both records are read before either controller is woken, so the ring is already closed when
    // the first one wakes and looks for its base.
    ReadObjectFromBytes(*overrides, WriteToBytes(image));
    image.controller = PPtr<RuntimeAnimatorController>(overrides);
    ReadObjectFromBytes(*second, WriteToBytes(image));
    overrides->AwakeFromLoad(kDefaultAwakeFromLoad);
    second->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(nullptr, overrides->GetAsset());
    EXPECT_EQ(nullptr, second->GetAsset());
    // Neither links itself to the other, so no message goes round.
    EXPECT_EQ(1u, overrides->GetObjectUsers().GetSize());
    // The one user counted on the first controller is the fixture's ControllerUser, added in
    // SetUp.
    EXPECT_EQ(0u, second->GetObjectUsers().GetSize());
}
TEST_F(AnimatorOverrideControllerTest, TheIndependentWritersOverrideReadsInBothOrdersAndWritesBackItsBytes)
{
    for (const char* name : {"golden_override_controller_le.bin", "golden_override_controller_be.bin"})
    {
        SCOPED_TRACE(name);
        // The byte order is taken from the file name and picks the matching template argument for
        // both the read and the write back.
        const bool swapped = std::string(name).find("_be") != std::string::npos;
        const dynamic_array<UInt8> golden = GoldenOverrideRecord(name);
        ASSERT_FALSE(golden.empty());
        AnimatorOverrideController* read = Make<AnimatorOverrideController>();
        if (swapped)
            ReadObjectFromBytes<true>(*read, golden);
        else
            ReadObjectFromBytes(*read, golden);
        EXPECT_STREQ("Variant", read->GetName());
        // The numbers are bare IDs written in the record. They are compared as IDs, so no object
        // has to exist behind them, and the controller is not woken.
        EXPECT_EQ(51, read->GetAnimatorController().GetInstanceID());
        ASSERT_EQ(2u, read->GetPairs().size());
        EXPECT_EQ(31, ID(read->GetPairs()[0].m_OriginalClip));
        EXPECT_EQ(33, ID(read->GetPairs()[0].m_OverrideClip));
        EXPECT_EQ(32, ID(read->GetPairs()[1].m_OriginalClip));
        // The second pair has an empty override and must still be kept, or the bytes written back
        // would be shorter than the record.
        EXPECT_EQ(0, ID(read->GetPairs()[1].m_OverrideClip));
        EXPECT_EQ(golden, swapped ? WriteObjectToBytes<true>(*read) : WriteObjectToBytes(*read));
    }
}

TEST_F(AnimatorOverrideControllerTest, TheOtherByteOrderReadsWhatItWrites)
{
    UseBase();
    overrides->SetClip("A", PPtr<AnimationClip>(x));
    // Makes a second pair with an empty override, so a zero reference goes through the swapped
    // form as well as real ones.
    overrides->SetClip("B", PPtr<AnimationClip>());
    AnimatorOverrideController* read = Make<AnimatorOverrideController>();
    // Shows that the swapped writer and reader agree with each other. The fixed bytes they must
    // agree on are checked against the golden records.
    ReadObjectFromBytes<true>(*read, WriteObjectToBytes<true>(*overrides));
    EXPECT_EQ(ID(base), read->GetAnimatorController().GetInstanceID());
    ASSERT_EQ(2u, read->GetPairs().size());
    EXPECT_EQ(ID(a), ID(read->GetPairs()[0].m_OriginalClip));
    EXPECT_EQ(ID(x), ID(read->GetPairs()[0].m_OverrideClip));
    EXPECT_EQ(0, ID(read->GetPairs()[1].m_OverrideClip));
}
} // namespace

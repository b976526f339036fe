// The legacy animation component on real game objects: playback control by
// name (cross-fades, blends, queues and their clones, layer sync), its
// stored form, the weights and blends written onto transforms, additive
// states, culling by the renderers below, the manager's passes and the
// network provider's records.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Target handed to DisableOtherComponent. It stays null except around the one pass that needs it,
// so the handler does nothing at other times and never holds a component that TearDown has
// deleted.
Behaviour* s_DisabledByEvent = nullptr;

// Reached from script code as an internal call. It takes no arguments, so the component to disable
// has to come through s_DisabledByEvent.
void DisableOtherComponent()
{
    if (s_DisabledByEvent != nullptr)
        s_DisabledByEvent->SetEnabled(false);
}

// Gives a test its own clock, play mode and a Root with a Child. Objects made through the helpers
// are recorded by instance ID and deleted in TearDown, so a test may destroy some of them itself.
// The usual path is MakeClip, then AddAnimation, then Frame to run the manager or Sample to write
// a pose without moving time.
class LegacyAnimationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Done once per suite and before its first test, since the script that calls this name
        // needs the binding before its event fires. The culling fixture inherits the function, so
        // the same name is registered for that suite too.
        Scripting::RegisterInternalCall("LegacyStateReceiver::DisableOtherComponent", (const void*)&DisableOtherComponent);
    }
    void SetUp() override
    {
        // Saved before the context is changed, so that TearDown can put it back for tests that run
        // after this one.
        m_PreviousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_Time = static_cast<TimeManager*>(Track(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered)));
        m_Time->Reset();
        // The clock starts at 0, which lets the tests read a state's time straight from the time
        // given to Frame: after Frame(0.25) a clip started in set-up stands at 0.25.
        m_Time->SetCurTime(0.0);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        // The class functions are safe to run again; other tests may have
        // freed the manager or removed the clip callback.
        Animation::InitializeClass();
        // Frame calls the manager without a check of its own. A failure here ends SetUp and gtest
        // skips the test body, though TearDown still runs.
        ASSERT_NE(GetAnimationManager(), nullptr);
        m_Root = &MakeGameObject("Root", nullptr);
        m_Child = &MakeGameObject("Child", m_Root);
    }
    void TearDown() override
    {
        // Newest first, so a component goes before the clips and game objects that were made ahead
        // of it. An ID whose object the test has already destroyed gives null and is skipped; a
        // stored pointer could not show that.
        for (auto i = m_Objects.rbegin(); i != m_Objects.rend(); ++i)
        {
            if (Object* object = Object::IDToPointer(*i))
                delete_object_internal(object);
        }
        SetIsWorldPlaying(m_WasPlaying);
        // m_Time is tracked like the other objects and was deleted by the loop, so leaving it in
        // the context would hand the next test a dead pointer.
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_PreviousTime);
    }

    // Returns its argument so that creation and recording fit in one expression. An object that is
    // not passed through here outlives the test.
    Object* Track(Object* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // Builds a game object with a transform, which the parenting and the tests' position checks
    // need. Activation comes last, when the transform and the parent are already in place.
    GameObject& MakeGameObject(const char* name, GameObject* parent)
    {
        GameObject& go = *static_cast<GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
        go.Reset();
        go.SetName(name);
        go.AwakeFromLoad(kAwakeCreatedFromCode);
        Transform& t = *static_cast<Transform*>(Track(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered)));
        t.Reset();
        go.AddComponentInternal(&t);
        // With local values kept, the child stays at the local position that Reset gave it, so an
        // x read later comes from a curve and not from the parenting.
        if (parent != nullptr)
            t.SetParent(&parent->GetTransform(), kKeepLocalValues);
        go.Activate();
        return go;
    }
    // A legacy clip whose position curve on `path` runs linearly from
    // (0, 0, 0) at 0 to (x, 0, 0) at `length`.
    AnimationClip& MakeClip(const char* name, float length, float x = 1.0f, const char* path = "", int wrapMode = 0)
    {
        AnimationClip& clip =
            *static_cast<AnimationClip*>(Track(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered)));
        clip.SetName(name);
        // Needed for the clip to get a state at all: a clip without this mark is refused with a
        // warning, as the test on non-legacy clips shows.
        clip.SetLegacy(true);
        clip.m_WrapMode = wrapMode;
        AnimationCurveVec3 curve;
        KeyframeTpl<Vector3f> a(0.0f, Vector3f(0, 0, 0));
        KeyframeTpl<Vector3f> b(length, Vector3f(x, 0, 0));
        // Both tangents equal the slope of the chord, which turns the cubic between the keys into
        // a straight line. With x = 1 and length = 2 the slope is 0.5, and time 0.5 gives 0.25.
        // Flat tangents would ease in and out and break the expected values in between. The length
        // must not be 0, as it is the divisor.
        a.inSlope = a.outSlope = b.inSlope = b.outSlope = Vector3f(x / length, 0, 0);
        curve.AddKey(a);
        curve.AddKey(b);
        // An empty path addresses the game object that holds the component; "Child" addresses the
        // child of that name below it.
        clip.AddPositionCurve(curve, path);
        return clip;
    }
    // Clips, default clip and the automatic flag are set before the component is added and
    // awakened, because awakening is what starts the default clip. When nothing plays, the states
    // are not built yet: the list stays empty until a call such as GetState or
    // BuildAnimationStates needs it.
    Animation& AddAnimation(GameObject& go, const std::vector<AnimationClip*>& clips, AnimationClip* defaultClip = nullptr,
                            bool playAutomatically = false)
    {
        Animation& animation = *static_cast<Animation*>(Track(Object::Produce(CLASS_Animation, 0, kMemBaseObject, kCreateRegistered)));
        animation.Reset();
        Animation::Animations list;
        for (AnimationClip* clip : clips)
            list.push_back(PPtr<AnimationClip>(clip));
        animation.SetClips(list);
        animation.SetClip(PPtr<AnimationClip>(defaultClip));
        animation.SetPlayAutomatically(playAutomatically);
        go.AddComponentInternal(&animation);
        animation.AwakeFromLoad(kAwakeCreatedFromCode);
        return animation;
    }
    // One frame of the player: the manager's pass at `time`.
    void Frame(double time)
    {
        // The clock moves first, because the pass advances states up to the current time. Times
        // given to Frame are absolute: Frame(0.25) followed by Frame(1.5) advances a state by 1.25
        // s.
        m_Time->SetCurTime(time);
        GetAnimationManager()->Update();
    }
    // Reads the value that a MakeClip curve with an empty path writes when the component sits on
    // Root.
    float RootX() const { return m_Root->GetTransform().GetLocalPosition().x; }

    Object* m_PreviousTime = nullptr;
    TimeManager* m_Time = nullptr;
    bool m_WasPlaying = false;
    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    // Instance IDs in order of creation; TearDown relies on that order when it walks them
    // backwards.
    std::vector<int> m_Objects;
};

// ---- playback control ----

TEST_F(LegacyAnimationTest, PlayingAutomaticallyStartsTheDefaultClipAndSamplesIt)
{
    // The curve gives x = 2t over one second. At 0.25 that is 0.5; at 1.5 the repeat wraps the
    // time to 0.5, which gives 1.0.
    AnimationClip& walk = MakeClip("walk", 1.0f, 2.0f, "", AnimationState::kWrapRepeat);
    Animation& animation = AddAnimation(*m_Root, {&walk}, &walk, true);
    ASSERT_EQ(animation.GetAnimationStates().size(), 1u);
    EXPECT_TRUE(animation.IsPlaying("walk"));
    // Playing puts the component's node in the manager's list, and that membership is what makes
    // Frame reach it.
    EXPECT_TRUE(animation.GetAnimationManagerNode().IsInList());
    Frame(0.25);
    EXPECT_NEAR(RootX(), 0.5f, 1e-4f);
    // Repeating past its end.
    Frame(1.5);
    EXPECT_NEAR(RootX(), 1.0f, 1e-4f);
}

TEST_F(LegacyAnimationTest, ClipReferencesNamingAnotherClassAreNoClips)
{
    // As loaded data may have them: the default clip and one entry of the
    // list name a text asset.
    AnimationClip& walk = MakeClip("walk", 1.0f, 2.0f, "", AnimationState::kWrapRepeat);
    // Referred to by instance ID below, since an ID carries no type and so can stand in a clip
    // reference just as it would after loading.
    Object* text = Track(Object::Produce(CLASS_TextAsset, 0, kMemBaseObject, kCreateRegistered));
    LogCapture log;
    Animation& animation = *static_cast<Animation*>(Track(Object::Produce(CLASS_Animation, 0, kMemBaseObject, kCreateRegistered)));
    animation.Reset();
    animation.SetClips({PPtr<AnimationClip>(text->GetInstanceID()), PPtr<AnimationClip>(&walk)});
    animation.SetClip(PPtr<AnimationClip>(text->GetInstanceID()));
    // The flag is on while the default clip resolves to no clip, so awakening has nothing to start
    // and the component must stay idle.
    animation.SetPlayAutomatically(true);
    m_Root->AddComponentInternal(&animation);
    animation.AwakeFromLoad(kAwakeCreatedFromCode);
    EXPECT_FALSE(animation.Play(Animation::kPlayStopLayer)) << "no default clip";
    EXPECT_FALSE(animation.IsPlaying());
    // The entry after the bad one still works: a wrong reference costs its own place and not the
    // rest of the list.
    EXPECT_TRUE(animation.Play(OrvikStr("walk"), Animation::kPlayStopLayer));
    ASSERT_EQ(1u, animation.GetAnimationStates().size()) << "the list's text asset makes no state";
    EXPECT_EQ(&walk, animation.GetAnimationStates()[0]->GetClip());
    Frame(0.25);
    EXPECT_NEAR(RootX(), 0.5f, 1e-4f);
    // The text asset is referred to twice, as default clip and as list entry, and yet one message
    // is expected. The line count of 1 also rules out any other message.
    EXPECT_EQ(1, log.Count("A reference to class AnimationClip names", LogCapture::kAnyType));
    EXPECT_EQ(1u, log.Lines().size());
}

TEST_F(LegacyAnimationTest, CrossFadesStopOrFadeTheLayersOtherStates)
{
    AnimationClip& a = MakeClip("a", 1.0f, 1.0f, "", AnimationState::kWrapRepeat);
    AnimationClip& b = MakeClip("b", 1.0f, 1.0f, "", AnimationState::kWrapRepeat);
    AnimationClip& c = MakeClip("c", 1.0f, 1.0f, "", AnimationState::kWrapRepeat);
    Animation& animation = AddAnimation(*m_Root, {&a, &b, &c});
    AnimationState& sa = *animation.GetState(OrvikStr("a"));
    AnimationState& sb = *animation.GetState(OrvikStr("b"));
    AnimationState& sc = *animation.GetState(OrvikStr("c"));
    // Puts "c" in a layer of its own, while "a" and "b" share theirs. The stop-layer calls below
    // may therefore touch "a" and "b" but must leave "c" running.
    sc.SetLayer(1);
    animation.Play(OrvikStr("a"), Animation::kPlayStopLayer);
    animation.Play(OrvikStr("c"), Animation::kPlayStopLayer);
    // A fade of length 0 takes effect inside the call. The checks that follow run without a Frame
    // between, so the weights must already be 0 and 1.
    animation.CrossFade(OrvikStr("b"), 0.0f, Animation::kPlayStopLayer);
    EXPECT_FALSE(sa.GetEnabled());
    EXPECT_EQ(sa.GetWeight(), 0.0f);
    EXPECT_TRUE(sb.GetEnabled());
    EXPECT_EQ(sb.GetWeight(), 1.0f);
    // Another layer is left alone.
    EXPECT_TRUE(sc.GetEnabled());

    // Both states stay enabled while the fade runs. Halfway, at 0.15 of 0.3 s, "a" has risen to
    // 0.5 and "b" has fallen to 0.5.
    animation.CrossFade(OrvikStr("a"), 0.3f, Animation::kPlayStopLayer);
    Frame(0.15);
    EXPECT_TRUE(sb.GetEnabled());
    EXPECT_NEAR(sb.GetWeight(), 0.5f, 1e-4f);
    EXPECT_NEAR(sa.GetWeight(), 0.5f, 1e-4f);
    // Just past the end of the fade. Reaching weight 0 this way also disables the state, so "b"
    // ends as if it had been stopped.
    Frame(0.31);
    EXPECT_FALSE(sb.GetEnabled());
    EXPECT_EQ(sb.GetWeight(), 0.0f);
    EXPECT_EQ(sa.GetWeight(), 1.0f);

    // Stop-everything reaches every layer.
    animation.Play(OrvikStr("b"), Animation::kPlayStopEverything | 8);
    EXPECT_FALSE(sc.GetEnabled());
    EXPECT_FALSE(sa.GetEnabled());

    // A blend changes one state only.
    animation.Blend(OrvikStr("a"), 0.5f, 0.2f);
    // The blend begins at 0.31 and lasts 0.2 s, so 0.51 is its end. "a" was stopped before, so it
    // climbs from 0 to 0.5, and the blend enabled it again without stopping "b".
    Frame(0.51);
    EXPECT_TRUE(sb.GetEnabled());
    EXPECT_NEAR(sa.GetWeight(), 0.5f, 1e-4f);
    EXPECT_TRUE(sa.GetEnabled());
}

TEST_F(LegacyAnimationTest, UnknownNamesAndForeignStatesAreLoggedAndChangeNothing)
{
    AnimationClip& a = MakeClip("a", 1.0f);
    Animation& animation = AddAnimation(*m_Root, {&a});
    Animation& other = AddAnimation(*m_Child, {&a});
    LogCapture log;
    // Play reports true even for a name it can't find, so the logged error is the sign to look
    // for. QueueCrossFade returns null in the same case.
    EXPECT_TRUE(animation.Play(OrvikStr("missing"), Animation::kPlayStopLayer));
    EXPECT_EQ(animation.QueueCrossFade(OrvikStr("missing"), 0.0f, Animation::kQueueAfterOthers, 0), nullptr);
    // Both components have a state named "a" made from the same clip. The refusal therefore
    // depends on which component owns the state, not on its name or clip.
    animation.CrossFade(*other.GetState(OrvikStr("a")), 0.0f, 0, true);
    const std::string notFound = "The animation state missing could not be played because it couldn't be found!\nPlease attach an "
                                 "animation clip with the name 'missing' or call this function only for existing animations.";
    // The lines are compared in call order: Play, QueueCrossFade, then the foreign state. The
    // first two share one text.
    EXPECT_EQ(log.Lines(LogType_Error),
              (std::vector<std::string>{notFound, notFound,
                                        "The animation state a could not be played because it is not attached to the animation "
                                        "component!\nYou have to provide an animation state that is attached to the same animation "
                                        "component."}));
    // Checked on both components, as the refused cross-fade must not start the state on its real
    // owner either.
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_FALSE(other.IsPlaying());

    // A default clip that has no state.
    AnimationClip& lonely = MakeClip("lonely", 1.0f);
    // Sets the default clip without adding it to the list, so no state is found for it. Unlike an
    // unknown name, this makes Play return false and gives a plain log line, not an error.
    animation.SetClip(PPtr<AnimationClip>(&lonely));
    LogCapture defaults;
    EXPECT_FALSE(animation.Play(Animation::kPlayStopLayer));
    EXPECT_EQ(defaults.Lines(LogType_Log), (std::vector<std::string>{"Default clip could not be found in attached animations list."}));
}

TEST_F(LegacyAnimationTest, NonLegacyClipsGetNoStateAndAWarning)
{
    AnimationClip& a = MakeClip("a", 1.0f);
    AnimationClip& modern = MakeClip("modern", 1.0f);
    modern.SetLegacy(false);
    LogCapture log;
    Animation& animation = AddAnimation(*m_Root, {&a, &modern});
    // Asks for the states explicitly, because adding the component without playing may leave them
    // unbuilt, and the warning comes when the unmarked clip is turned down for a state.
    animation.BuildAnimationStates();
    animation.AddClip(modern, OrvikStr("copy"), 0, 10, false);
    // The clip list and the state list differ here. "modern" keeps its place in the list, which
    // makes two clips, but has no state; the AddClip that was turned down adds to neither.
    EXPECT_EQ(animation.GetAnimationStates().size(), 1u);
    EXPECT_EQ(animation.GetClipCount(), 2);
    EXPECT_EQ(log.Lines(LogType_Warning).size(), 2u);
    EXPECT_EQ(log.Lines(LogType_Warning)[0], "The AnimationClip 'modern' used by the Animation component 'Root' must be marked as Legacy.");
    // The script-facing bounds keep nothing.
    animation.SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    // A non-zero box was just set, so the zero extent shows that the setter stores nothing.
    EXPECT_EQ(animation.GetLocalBounds().m_Extent, Vector3f(0, 0, 0));
}

// Follows one timeline. "run" plays from 0 to 1. The clone with a 0.25 s fade starts at 0.75, when
// that much is left, and runs to 1.75. The clone without a fade needs 0 s left among the states in
// front, so it can't start before 1.75, although it was queued first.
TEST_F(LegacyAnimationTest, QueuedClonesStartWhenTheStatesInFrontHaveTheirFadeLeft)
{
    AnimationClip& run = MakeClip("run", 1.0f, 1.0f, "", AnimationState::kWrapClampStop);
    AnimationClip& jump = MakeClip("jump", 1.0f, 1.0f, "", AnimationState::kWrapClampStop);
    AnimationClip& loop = MakeClip("loop", 1.0f, 1.0f, "", AnimationState::kWrapRepeat);
    Animation& animation = AddAnimation(*m_Root, {&run, &jump, &loop});
    animation.Play(OrvikStr("run"), Animation::kPlayStopLayer);
    // The call returns a new state, a clone, and not the "jump" state itself. That lets one clip
    // be queued twice, with separate times and weights.
    AnimationState* queued = animation.QueueCrossFade(OrvikStr("jump"), 0.0f, Animation::kQueueAfterOthers, 0);
    AnimationState* faded = animation.QueueCrossFade(OrvikStr("jump"), 0.25f, Animation::kQueueAfterOthers, 0);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->GetName(), "jump - Queued Clone");
    // The parent name ties the clone to its source, so that calls made with "jump" can find it
    // although its own name is longer.
    EXPECT_EQ(queued->GetParentName(), "jump");
    Frame(0.5);
    // At 0.5 "run" has 0.5 s left, more than either fade needs, so both clones wait.
    EXPECT_FALSE(queued->GetEnabled());
    EXPECT_FALSE(faded->GetEnabled());
    // 0.25 s left: the cross-fade of 0.25 starts, the play waits.
    Frame(0.75);
    EXPECT_TRUE(faded->GetEnabled());
    EXPECT_FALSE(queued->GetEnabled());
    // "run" ends: the other clone starts with 0 s left in front of it... but
    // the faded clone still plays, so it waits for that one.
    Frame(1.0);
    EXPECT_FALSE(queued->GetEnabled());
    // The faded clone began at 0.75 and lasts 1 s, so 1.76 is just past its end and nothing stands
    // before the last clone any more.
    Frame(1.76);
    EXPECT_TRUE(queued->GetEnabled());
    // The name lookup counts clones: "jump" is reported as playing while the state that bears
    // exactly that name is disabled, as the next check shows.
    EXPECT_TRUE(animation.IsPlaying(OrvikStr("jump")));
    EXPECT_FALSE(animation.GetState(OrvikStr("jump"))->GetEnabled());

    // Behind a repeating state nothing starts until it stops.
    animation.Stop();
    animation.Play(OrvikStr("loop"), Animation::kPlayStopLayer);
    AnimationState* waiting = animation.QueueCrossFade(OrvikStr("jump"), 0.25f, Animation::kQueueAfterOthers, 0);
    // A repeating state has no end, so the time left in front never falls to the 0.25 s the clone
    // waits for, however late the frame is.
    Frame(3.0);
    Frame(9.0);
    EXPECT_FALSE(waiting->GetEnabled());
    // Stopping by name stops the playing clones and drops the waiting ones,
    // which are gone after the next update.
    animation.Stop(OrvikStr("jump"));
    // The dropped clone is removed in this update, so the pointer in waiting must not be used
    // after it.
    Frame(9.1);
    EXPECT_FALSE(animation.IsPlaying(OrvikStr("jump")));
    int clones = 0;
    // Looks at the whole list and not just for the last clone: the two from the first half have to
    // be gone as well for the count to be 0.
    for (AnimationState* state : animation.GetAnimationStates())
        clones += state->IsClone() ? 1 : 0;
    EXPECT_EQ(clones, 0);
}

TEST_F(LegacyAnimationTest, AddingUnderATakenNameReplacesTheFirstEntryAndState)
{
    AnimationClip& first = MakeClip("twin", 1.0f);
    AnimationClip& second = MakeClip("twin", 1.0f);
    AnimationClip& replacement = MakeClip("other", 2.0f);
    Animation& animation = AddAnimation(*m_Root, {&first, &second});
    // Nothing has asked for the states so far, so none exist. The explicit build that follows
    // makes one per list entry, even for two clips of the same name.
    ASSERT_EQ(animation.GetAnimationStates().size(), 0u);
    animation.BuildAnimationStates();
    ASSERT_EQ(animation.GetAnimationStates().size(), 2u);
    // The widest possible frame range takes the clip whole: the new entry spans 0 to 2 s, the
    // length of the replacement.
    animation.AddClip(replacement, OrvikStr("twin"), INT_MIN, INT_MAX, false);
    ASSERT_EQ(animation.GetClipCount(), 2);
    AnimationClip* entry = animation.GetClips()[0];
    ASSERT_NE(entry, nullptr);
    // The first entry no longer refers to the first clip. It carries the name passed to AddClip,
    // "twin", and not "other", the name of the clip that was given.
    EXPECT_NE(entry, &first);
    EXPECT_EQ(std::string(entry->GetName()), "twin");
    EXPECT_EQ(entry->GetRange(), std::make_pair(0.0f, 2.0f));
    // The test found this clip in the component's list and has no other record of it, so it is
    // tracked here for TearDown to delete.
    Track(entry);
    // Just the first entry of that name is replaced; the second "twin" keeps both its place and
    // its clip.
    EXPECT_EQ(animation.GetClips()[1].GetInstanceID(), second.GetInstanceID());
    ASSERT_EQ(animation.GetAnimationStates().size(), 2u);
    int named = 0;
    // Requires name and clip together. The untouched second state is also called "twin", so
    // counting by name alone would give 2.
    for (AnimationState* state : animation.GetAnimationStates())
        named += state->GetName() == "twin" && state->GetClip() == entry ? 1 : 0;
    EXPECT_EQ(named, 1);

    // A frame range: the window's own clip with the curves cut.
    animation.AddClip(first, OrvikStr("part"), 15, 30, false);
    // Frames 15 to 30 come out as 0.25 s, which is 15 frames at 60 a second. The source lasts 1 s,
    // or 60 frames, so the cut lies within it.
    AnimationState* part = animation.GetState(OrvikStr("part"));
    ASSERT_NE(part, nullptr);
    Track(part->GetClip());
    EXPECT_NEAR(part->GetLength(), 0.25f, 1e-4f);

    // Removal by name takes every match, unlike the replacement above. The list held two "twin"
    // entries and "part", and one entry is left.
    animation.RemoveClip(OrvikStr("twin"));
    EXPECT_EQ(animation.GetState(OrvikStr("twin")), nullptr);
    EXPECT_EQ(animation.GetClipCount(), 1);
}

// The states stand at 0.2 of 1 s and 1.2 of 2 s, or 0.2 and 0.6 normalised. With equal weights
// both move to the mean, 0.4. Their normalised speeds are 1 and 0.5, with a mean of 0.75; times
// each length that gives synced speeds of 0.75 and 1.5.
TEST_F(LegacyAnimationTest, LayerSyncPutsTheLayersStatesAtOneNormalisedTime)
{
    AnimationClip& one = MakeClip("one", 1.0f, 1.0f, "", AnimationState::kWrapRepeat);
    AnimationClip& two = MakeClip("two", 2.0f, 1.0f, "", AnimationState::kWrapRepeat);
    AnimationClip& point = MakeClip("point", 1.0f, 1.0f, "", AnimationState::kWrapRepeat);
    Animation& animation = AddAnimation(*m_Root, {&one, &two, &point});
    AnimationState& s1 = *animation.GetState(OrvikStr("one"));
    AnimationState& s2 = *animation.GetState(OrvikStr("two"));
    for (AnimationState* s : {&s1, &s2})
    {
        s->SetLayer(1);
        animation.Blend(*s, 1.0f, 0.0f);
        // Sets the weight directly, since no update runs between here and the sync and the mean
        // depends on the weights being equal.
        s->SetWeight(1.0f);
    }
    s1.SetTime(0.2f);
    s2.SetTime(1.2f);
    animation.SyncLayerTime(1);
    EXPECT_NEAR(s1.GetNormalizedTime(), 0.4f, 1e-5f);
    EXPECT_NEAR(s2.GetNormalizedTime(), 0.4f, 1e-5f);
    EXPECT_NEAR(s1.GetSyncedSpeed(), 0.75f, 1e-5f);
    EXPECT_NEAR(s2.GetSyncedSpeed(), 1.5f, 1e-5f);

    // A state of length 0 takes no part and keeps its time.
    AnimationState& sp = *animation.GetState(OrvikStr("point"));
    sp.SetLayer(1);
    animation.Blend(sp, 1.0f, 0.0f);
    sp.SetWeight(1.0f);
    sp.SetNormalizedSpeed(0.0f);
    // Moves the end key onto the start key to make a clip of length 0, which MakeClip can't do
    // because it divides by the length.
    point.m_PositionCurves[0].curve.GetKeys()[1].time = 0.0f;
    // The key was changed behind the clip's back, so the clip has to be told before its length is
    // read again. The assertion after it confirms that the length is now 0.
    point.ClipWasModified();
    ASSERT_EQ(sp.GetLength(), 0.0f);
    sp.SetTime(0.0f);
    animation.SyncLayerTime(1);
    // Were the point state counted at 0 with the same weight, the mean would drop from 0.4 to
    // about 0.27.
    EXPECT_NEAR(s1.GetNormalizedTime(), 0.4f, 1e-5f);
    // Normalising by a length of 0 would be a division by zero, and a NaN in the time would spread
    // to whatever is sampled from it.
    EXPECT_FALSE(std::isnan(sp.GetWrappedTime()));
    EXPECT_EQ(sp.GetTime(), 0.0);
}

// ---- stored form ----

// The component as version 2 and 3 data stored it.
struct OldAnimationRecord
{
    // Selects the layout that Transfer writes: version 2 has the visibility flag, version 3 the
    // culling type. The field that does not belong to the version is not written.
    int version = 2;
    int wrapMode = 2;
    bool animateOnlyIfVisible = true;
    bool playAutomatically = false;
    bool animatePhysics = true;
    // Chooses the stored name of the physics flag, so one record can produce data with the former
    // name or the current one.
    bool oldPhysicsName = true;
    int cullingType = 3;

    static const char* GetTypeString() { return "Animation"; }
    // The order of the calls is the order of the bytes, and the names end up in the type tree that
    // the reader matches against. Both have to stay as the old data had them.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(wrapMode, "m_WrapMode");
        if (version == 2)
            transfer.Transfer(animateOnlyIfVisible, "m_AnimateIfVisible");
        transfer.Transfer(playAutomatically, "m_PlayAutomatically");
        transfer.Transfer(animatePhysics, oldPhysicsName ? "m_PlayFixedFrameRate" : "m_AnimatePhysics");
        // Pads after the run of bools so that the culling type that follows in version 3 starts on
        // an aligned offset.
        transfer.Align();
        if (version == 3)
            transfer.Transfer(cullingType, "m_CullingType");
    }
};

TEST_F(LegacyAnimationTest, OlderDataLoadsItsCullingAndFormerNames)
{
    // A version 2 flag becomes culling type 1 when set and 0 when clear. In version 3 the types 3
    // and 2 both become 1, and 0 stays 0. The column that does not apply to a row's version is
    // just filler.
    const struct
    {
        int version;
        bool onlyIfVisible;
        int culling;
        int expected;
    } cases[] = {{2, true, 0, 1}, {2, false, 0, 0}, {3, false, 3, 1}, {3, false, 2, 1}, {3, false, 0, 0}};
    // Tests before may have reset the table of former names.
    Animation::InitializeClass();
    for (const auto& c : cases)
    {
        OldAnimationRecord old;
        old.version = c.version;
        old.animateOnlyIfVisible = c.onlyIfVisible;
        old.cullingType = c.culling;
        // Ties the former physics name to version 2, so the two versions between them load the
        // flag under both names.
        old.oldPhysicsName = c.version == 2;
        TypeTree tree;
        // Generated from the old record and not from Animation: the tree has to describe the bytes
        // as they were stored, so that the reader can match fields by name where the layouts
        // differ.
        GenerateTree(old, tree);
        const dynamic_array<UInt8> bytes = WriteToBytes(old);
        Animation& animation = *static_cast<Animation*>(Track(Object::Produce(CLASS_Animation, 0, kMemBaseObject, kCreateRegistered)));
        animation.Reset();
        SafeReadObjectFromBytes(animation, tree, bytes);
        EXPECT_EQ(animation.GetCullingType(), c.expected) << c.version << " " << c.culling;
        // The record stores true, so this fails if the field is not recognised under the name in
        // use and the flag stays unset.
        EXPECT_TRUE(animation.GetAnimatePhysics()) << c.version;
        EXPECT_EQ(animation.GetWrapMode(), 2);
        EXPECT_FALSE(animation.GetPlayAutomatically());
    }
}

TEST_F(LegacyAnimationTest, TheStoredFormReadsBackAndFoldsCullingTypes)
{
    AnimationClip& a = MakeClip("a", 1.0f);
    AnimationClip& b = MakeClip("b", 1.0f);
    Animation& source = AddAnimation(*m_Root, {&a, &b}, &b);
    source.SetWrapMode(4);
    source.SetAnimatePhysics(true);
    // The folding happens in the setter too: type 3 is already 1 before anything is written, so
    // the stored bytes hold the folded value.
    source.SetCullingType(3);
    EXPECT_EQ(source.GetCullingType(), 1);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(source);
    Animation& copy = *static_cast<Animation*>(Track(Object::Produce(CLASS_Animation, 0, kMemBaseObject, kCreateRegistered)));
    copy.Reset();
    // Consuming exactly the bytes that were written shows that reading and writing agree on the
    // layout; a missing field or padding would leave a difference.
    EXPECT_EQ(ReadObjectFromBytes(copy, bytes), bytes.size());
    // The references come back as the same instance IDs, so the copy shares the clips with its
    // source.
    EXPECT_EQ(copy.GetClip().GetInstanceID(), b.GetInstanceID());
    ASSERT_EQ(copy.GetClipCount(), 2);
    EXPECT_EQ(copy.GetClips()[0].GetInstanceID(), a.GetInstanceID());
    EXPECT_EQ(copy.GetWrapMode(), 4);
    EXPECT_TRUE(copy.GetAnimatePhysics());
    EXPECT_EQ(copy.GetCullingType(), 1);
    TypeTree typeTree;
    // Built from the component itself, to see which field names the current form stores.
    GenerateObjectTree(copy, typeTree);
    std::string tree;
    typeTree.Root().DebugPrint(tree);
    EXPECT_NE(tree.find("m_CullingType"), std::string::npos);
    EXPECT_EQ(tree.find("m_AnimateOnlyIfVisible"), std::string::npos);
}

// ---- weights and blending ----

TEST_F(LegacyAnimationTest, LayersTakeWeightFirstAndTheWeightsAreNormalised)
{
    // Three clips on the root: x goes to 1, 3 and 5 over one second.
    AnimationClip& low = MakeClip("low", 1.0f, 1.0f, "", AnimationState::kWrapClampHold);
    AnimationClip& mid = MakeClip("mid", 1.0f, 3.0f, "", AnimationState::kWrapClampHold);
    AnimationClip& high = MakeClip("high", 1.0f, 5.0f, "", AnimationState::kWrapClampHold);
    Animation& animation = AddAnimation(*m_Root, {&low, &mid, &high});
    // Weight 0 marks a clip that is not played in that case. Expected values are the end positions
    // 1, 3 and 5 in their final shares: for layer 1 at 0.4, 0.4 * 5 + 0.6 * 1 = 2.6; for equal
    // weights in one layer, (1 + 3) / 2 = 2.
    const struct
    {
        float low, mid, high;
        int lowLayer, midLayer, highLayer;
        float expected;
    } cases[] = {
        // A lone state of weight 0.3 drives fully.
        {0.3f, 0, 0, 0, 0, 0, 1.0f},
        // Layer 1 at weight 1 leaves layer 0 nothing; at 0.4 it leaves 0.6.
        {1, 0, 1, 0, 0, 1, 5.0f},
        {1, 0, 0.4f, 0, 0, 1, 0.4f * 5 + 0.6f * 1},
        // Two states of one layer at 1 and 1: one half each.
        {1, 1, 0, 0, 0, 0, 2.0f},
        // Contributing states of two layers separated by a state of the
        // lower layer that does not play: still one group per layer.
        {1, 0.5f, 0.5f, 0, 1, 1, 0.5f * 3 + 0.5f * 5},
    };
    for (const auto& c : cases)
    {
        // Clears what the case before left playing, since a clip of weight 0 is not touched again
        // below except for its layer and time.
        animation.Stop();
        const float weights[3] = {c.low, c.mid, c.high};
        const int layers[3] = {c.lowLayer, c.midLayer, c.highLayer};
        const char* names[3] = {"low", "mid", "high"};
        for (int i = 0; i < 3; ++i)
        {
            AnimationState& state = *animation.GetState(OrvikStr(names[i]));
            state.SetLayer(layers[i]);
            if (weights[i] > 0.0f)
            {
                // Blend enables the state, and the direct weight after it makes the value hold
                // without an update in between.
                animation.Blend(state, weights[i], 0.0f);
                state.SetWeight(weights[i]);
            }
            // Time 1 is the end key, and clamp-hold keeps the state there, so each clip
            // contributes its full x.
            state.SetTime(1.0f);
        }
        // Writes the pose for the times and weights as they stand. Going through Frame would also
        // advance the states.
        animation.Sample();
        EXPECT_NEAR(RootX(), c.expected, 1e-4f) << c.low << " " << c.mid << " " << c.high;
    }
}

TEST_F(LegacyAnimationTest, ALayerGroupIsNotSplitByAStateThatDoesNotDriveTheTarget)
{
    // Sorted by layer: "upper" (layer 1) drives the root, then "side"
    // (layer 0, drives only the child), then "base" (layer 0, the root).
    AnimationClip& upper = MakeClip("upper", 1.0f, 4.0f, "", AnimationState::kWrapClampHold);
    AnimationClip& side = MakeClip("side", 1.0f, 1.0f, "Child", AnimationState::kWrapClampHold);
    AnimationClip& base = MakeClip("base", 1.0f, 2.0f, "", AnimationState::kWrapClampHold);
    Animation& animation = AddAnimation(*m_Root, {&upper, &side, &base});
    // The lookups below go by name; building first makes sure that the three states exist before
    // their layers are changed.
    animation.BuildAnimationStates();
    for (const char* name : {"upper", "side", "base"})
    {
        AnimationState& state = *animation.GetState(OrvikStr(name));
        state.SetLayer(std::string(name) == "upper" ? 1 : 0);
        animation.Blend(state, 0.25f, 0.0f);
        // All weights are well below 1, so the result depends both on what a layer leaves over and
        // on the final normalising.
        state.SetWeight(0.25f);
        state.SetTime(1.0f);
    }
    animation.Sample();
    // Guards the set-up: "side" must sit between the two states that drive the root, or the case
    // is not exercised. The expected x is then 1.375 / 0.4375, about 3.14.
    ASSERT_EQ(animation.GetAnimationStates()[1]->GetName(), "side");
    // Layer 1 takes 0.25 and leaves 0.75 of the rest to layer 0, which takes
    // 0.25 of that: weights 0.25 and 0.1875 before normalising.
    EXPECT_NEAR(RootX(), (0.25f * 4.0f + 0.1875f * 2.0f) / 0.4375f, 1e-4f);
}

TEST_F(LegacyAnimationTest, MixingTransformsRestrictAStateAndOppositeRotationsBlendToTheirRotation)
{
    // Moves the root to 2 and, through the second curve, holds the child at 6. "arms" has 4 and 10
    // for the same targets, so the result tells which of the states drove what.
    AnimationClip& whole = MakeClip("whole", 1.0f, 2.0f, "", AnimationState::kWrapClampHold);
    AnimationCurveVec3 child;
    child.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(6, 0, 0)));
    child.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(6, 0, 0)));
    whole.AddPositionCurve(child, "Child");
    AnimationClip& arms = MakeClip("arms", 1.0f, 4.0f, "", AnimationState::kWrapClampHold);
    AnimationCurveVec3 armsChild;
    armsChild.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(10, 0, 0)));
    armsChild.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(10, 0, 0)));
    arms.AddPositionCurve(armsChild, "Child");
    // 0.36 + 0.64 = 1, so the quaternion is of unit length already and the comparison below can
    // expect a product of 1.
    const Quaternionf turn = NormalizeSafe(Quaternionf(0, 0.6f, 0, 0.8f));
    AnimationCurveQuat plus, minus;
    plus.AddKey(KeyframeTpl<Quaternionf>(0.0f, turn));
    plus.AddKey(KeyframeTpl<Quaternionf>(1.0f, turn));
    // Negating all four components gives the same rotation. Adding the two curves as plain numbers
    // would cancel to zero, so the blend has to bring them to one sign first.
    minus.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(-turn.x, -turn.y, -turn.z, -turn.w)));
    minus.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(-turn.x, -turn.y, -turn.z, -turn.w)));
    whole.AddRotationCurve(plus, "Child");
    arms.AddRotationCurve(minus, "Child");

    Animation& animation = AddAnimation(*m_Root, {&whole, &arms});
    AnimationState& sw = *animation.GetState(OrvikStr("whole"));
    AnimationState& sa = *animation.GetState(OrvikStr("arms"));
    // Limits "arms" to the child. Its root curve is then ignored, which keeps the root at 2; a
    // blend of both would give 3.
    sa.AddMixingTransform(m_Child->GetTransform(), false);
    for (AnimationState* s : {&sw, &sa})
    {
        animation.Blend(*s, 1.0f, 0.0f);
        s->SetWeight(1.0f);
        s->SetTime(1.0f);
    }
    animation.Sample();
    // The root is driven by "whole" alone, the child by both.
    EXPECT_NEAR(RootX(), 2.0f, 1e-4f);
    // Equal weights on 6 and 10 give 8.
    EXPECT_NEAR(m_Child->GetTransform().GetLocalPosition().x, 8.0f, 1e-4f);
    const Quaternionf r = m_Child->GetTransform().GetLocalRotation();
    // The absolute value of the product accepts the rotation with either sign, as both signs mean
    // the same turn.
    EXPECT_NEAR(std::fabs(r.x * turn.x + r.y * turn.y + r.z * turn.z + r.w * turn.w), 1.0f, 1e-4f);
}

TEST_F(LegacyAnimationTest, AdditiveStatesAddTheirDifferenceFromTheFirstKey)
{
    AnimationClip& base = MakeClip("base", 1.0f, 1.0f, "", AnimationState::kWrapClampHold);
    AnimationClip& add = MakeClip("add", 1.0f, 2.0f, "", AnimationState::kWrapClampHold);
    Animation& animation = AddAnimation(*m_Root, {&base, &add});
    AnimationState& sb = *animation.GetState(OrvikStr("base"));
    AnimationState& sa = *animation.GetState(OrvikStr("add"));
    // What this state adds is its value less that of its first key: 2 - 0 = 2 at time 1, scaled by
    // its weight, on top of the base state's 1.
    sa.SetBlendMode(AnimationState::kBlendModeAdditive);
    for (AnimationState* s : {&sb, &sa})
    {
        animation.Blend(*s, 1.0f, 0.0f);
        s->SetTime(1.0f);
    }
    sb.SetWeight(1.0f);
    // Weight 0.5 gives 1 + 0.5 * 2 = 2. Weight 3 gives 3 and not 7, because an additive weight
    // counts for at most 1.
    for (const auto& c : {std::make_pair(0.5f, 2.0f), std::make_pair(3.0f, 3.0f)})
    {
        sa.SetWeight(c.first);
        animation.Sample();
        EXPECT_NEAR(RootX(), c.second, 1e-4f) << c.first;
    }
}

TEST_F(LegacyAnimationTest, ManyActiveStatesUseTheGenericBlendAndTheOptimisedOneMatchesIt)
{
    std::vector<AnimationClip*> clips;
    std::vector<std::string> names;
    // One more clip than the 32 states the optimised blend takes. Lengths, targets and amounts
    // differ from clip to clip, so a mix-up between states would show in the pose.
    for (int i = 0; i < 33; ++i)
    {
        names.push_back("s" + std::to_string(i));
        AnimationClip& clip =
            MakeClip(names.back().c_str(), 1.0f + 0.1f * i, 1.0f + i, i % 2 == 0 ? "" : "Child", AnimationState::kWrapMirror);
        AnimationCurveQuat rotation;
        rotation.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf::identity()));
        rotation.AddKey(KeyframeTpl<Quaternionf>(1.0f, NormalizeSafe(Quaternionf(0.1f * i, 0.2f, 0, 1))));
        clip.AddRotationCurve(rotation, "Child");
        AnimationCurveVec3 scale;
        scale.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 1, 1)));
        scale.AddKey(KeyframeTpl<Vector3f>(2.0f, Vector3f(1.0f + 0.05f * i, 1, 2)));
        clip.AddScaleCurve(scale, "");
        clips.push_back(&clip);
    }
    Animation& animation = AddAnimation(*m_Root, clips);
    for (int i = 0; i < 33; ++i)
    {
        AnimationState& state = *animation.GetState(OrvikStr(names[i]));
        // Spreads the states over three layers, so the comparison also covers the weight that
        // passes from one layer to the next.
        state.SetLayer(i % 3);
        animation.Blend(state, 0.1f + 0.02f * i, 0.0f);
        state.SetWeight(0.1f + 0.02f * i);
    }
    // The 33rd state. Enabling or disabling it is what switches between the two blends in run.
    AnimationState& last = *animation.GetState(OrvikStr(names[32]));

    // 100 frames of 32 states through the optimised blend, and again with a
    // 33rd state at a weight that leaves the result the same (it drives
    // only what others drive, at a tiny weight the sum hides): the generic
    // blend writes the same values.
    struct Pose
    {
        Vector3f rootPosition, rootScale, childPosition;
        Quaternionf childRotation;
    };
    // Samples the same 100 times on every call and returns the poses, so that two runs can be
    // compared frame by frame.
    auto run = [&](bool withLast)
    {
        std::vector<Pose> poses;
        // Has to come before the first Sample, as the number of enabled states decides which blend
        // is used.
        last.SetEnabled(withLast);
        for (int f = 1; f <= 100; ++f)
        {
            // Times are set outright and not advanced, so a run does not depend on where the one
            // before it ended. They go up to 3.7 s, past the end of most clips, so the mirrored
            // wrapping is covered too.
            for (AnimationState* state : animation.GetAnimationStates())
                state->SetTime(0.037f * f);
            animation.Sample();
            poses.push_back(Pose{m_Root->GetTransform().GetLocalPosition(), m_Root->GetTransform().GetLocalScale(),
                                 m_Child->GetTransform().GetLocalPosition(), m_Child->GetTransform().GetLocalRotation()});
        }
        return poses;
    };
    last.SetWeight(0.0002f);
    const std::vector<Pose> optimised = run(false);
    // The count belongs to the optimised blend: 32 after it has run, and 0 after the generic one.
    EXPECT_EQ(animation.GetActiveStateCount(), 32);
    const std::vector<Pose> generic = run(true);
    EXPECT_EQ(animation.GetActiveStateCount(), 0);
    for (size_t f = 0; f < optimised.size(); ++f)
    {
        EXPECT_NEAR(optimised[f].rootPosition.x, generic[f].rootPosition.x, 2e-3f) << f;
        EXPECT_NEAR(optimised[f].rootScale.x, generic[f].rootScale.x, 2e-3f) << f;
        EXPECT_NEAR(optimised[f].childPosition.x, generic[f].childPosition.x, 2e-3f) << f;
        EXPECT_NEAR(std::fabs(Dot(optimised[f].childRotation, generic[f].childRotation)), 1.0f, 1e-4f) << f;
    }
    // Back to 32: the masks are built again before the optimised blend.
    run(false);
    // A count of 32 again shows that the generic run in between left nothing behind that keeps the
    // optimised blend from returning.
    EXPECT_EQ(animation.GetActiveStateCount(), 32);
    // The last pose of this run is the one for frame 100, as is the last of the first run. The
    // same blend on the same input allows a far tighter tolerance than the comparison between the
    // two blends.
    EXPECT_NEAR(m_Root->GetTransform().GetLocalPosition().x, optimised.back().rootPosition.x, 1e-5f);
}

TEST_F(LegacyAnimationTest, ADestroyedTargetLeadsToARebindNotAWrite)
{
    AnimationClip& clip = MakeClip("c", 1.0f, 2.0f, "Child", AnimationState::kWrapClampHold);
    // Copied before the next call, because adding a curve to the same clip may move the stored
    // curves and leave a reference dangling.
    const AnimationCurveVec3 rootCurve = clip.m_PositionCurves[0].curve;
    clip.AddPositionCurve(rootCurve, "");
    Animation& animation = AddAnimation(*m_Root, {&clip}, &clip);
    animation.Play(Animation::kPlayStopLayer);
    animation.GetState(&clip)->SetTime(1.0f);
    animation.Sample();
    EXPECT_NEAR(m_Child->GetTransform().GetLocalPosition().x, 2.0f, 1e-4f);
    // One binding for each of the two paths, "Child" and the root.
    EXPECT_EQ(animation.GetBoundCurves().size(), 2u);
    DestroyObjectHighLevel(m_Child, true);
    // TearDown finds its objects by ID, so clearing the pointer loses nothing and keeps the test
    // from using a destroyed object.
    m_Child = nullptr;
    animation.Sample();
    // The loss of one target must not stop the others: the root is still written, to 2.
    EXPECT_NEAR(RootX(), 2.0f, 1e-4f);
    ASSERT_EQ(animation.GetBoundCurves().size(), 2u);
    int unbound = 0;
    // The curve of the lost target keeps its entry, now marked unbound, so the list still has two
    // entries and one of them is skipped.
    for (const BoundCurveDeprecated& bound : animation.GetBoundCurves())
        unbound += bound.GetType() == kUnbound ? 1 : 0;
    EXPECT_EQ(unbound, 1);
}

TEST_F(LegacyAnimationTest, ATargetDestroyedAfterAnUnrelatedObjectIsStillFound)
{
    // The targets are checked again only after objects have gone: an
    // unrelated object's destruction keeps the bindings, a later one of a
    // target (with no other destruction between) still unbinds it.
    AnimationClip& clip = MakeClip("c", 1.0f, 2.0f, "Child", AnimationState::kWrapClampHold);
    Animation& animation = AddAnimation(*m_Root, {&clip}, &clip);
    animation.Play(Animation::kPlayStopLayer);
    animation.GetState(&clip)->SetTime(0.5f);
    animation.Sample();
    GameObject& other = MakeGameObject("Other", nullptr);
    DestroyObjectHighLevel(&other, true);
    // This sample takes note of the unrelated destruction. The later one has to be noticed on its
    // own, which fails if the check is made once and not repeated.
    animation.Sample();
    ASSERT_EQ(animation.GetBoundCurves().size(), 1u);
    EXPECT_NE(animation.GetBoundCurves()[0].GetType(), kUnbound);
    // A new time gives a new expected x, 2 and not 1, so the check proves a fresh write through
    // the kept binding.
    animation.GetState(&clip)->SetTime(1.0f);
    animation.Sample();
    EXPECT_NEAR(m_Child->GetTransform().GetLocalPosition().x, 2.0f, 1e-4f);

    DestroyObjectHighLevel(m_Child, true);
    m_Child = nullptr;
    animation.Sample();
    ASSERT_EQ(animation.GetBoundCurves().size(), 1u);
    EXPECT_EQ(animation.GetBoundCurves()[0].GetType(), kUnbound);
}

// ---- culling by renderers ----

class LegacyAnimationCullingTest : public LegacyAnimationTest
{
protected:
    // The shader system and the devices are set up before the base fixture makes objects, so they
    // are in place by the time a test adds a renderer.
    void SetUp() override
    {
        Material::InitializeClass();
        Kromel::InitKromel();
        SetGfxDevice(&m_Device);
        SetRealGfxDevice(&m_Device);
        LegacyAnimationTest::SetUp();
    }
    // The renderer gets no mesh and draws nothing; the tests report its visibility by calling the
    // notifications themselves.
    MeshRenderer& AddRenderer(GameObject& go)
    {
        MeshRenderer& renderer =
            *static_cast<MeshRenderer*>(Track(Object::Produce(CLASS_MeshRenderer, 0, kMemBaseObject, kCreateRegistered)));
        renderer.Reset();
        go.AddComponentInternal(&renderer);
        return renderer;
    }

    // Declared before m_Device, so it is constructed before SetUp replaces the devices and
    // destroyed after m_Device is gone.
    KeepGfxDevices m_Keep;
    // A member of the fixture, so it still exists while TearDown deletes the tracked renderers.
    RecordingGfxDevice m_Device;
};

TEST_F(LegacyAnimationCullingTest, WithoutARendererBelowTheComponentNeverAdvances)
{
    AnimationClip& clip = MakeClip("c", 1.0f, 1.0f, "", AnimationState::kWrapRepeat);
    Animation& animation = AddAnimation(*m_Root, {&clip}, &clip, true);
    // The component was playing from its awakening. The switch itself takes it out of the
    // manager's list, as there is no renderer that could be visible.
    animation.SetCullingType(Animation::kCullingByRenderers);
    EXPECT_FALSE(animation.GetAnimationManagerNode().IsInList());
    Frame(0.5);
    EXPECT_EQ(RootX(), 0.0f);
    EXPECT_EQ(animation.GetState(&clip)->GetTime(), 0.0);
}

TEST_F(LegacyAnimationCullingTest, BecomingVisibleAdvancesByTheWholeCulledTimeAtOnce)
{
    // One renderer on the child and one on the component's own object; both count as contained.
    MeshRenderer& renderer = AddRenderer(*m_Child);
    MeshRenderer& other = AddRenderer(*m_Root);
    AnimationClip& loop = MakeClip("loop", 10.0f, 10.0f, "", AnimationState::kWrapRepeat);
    AnimationClip& once = MakeClip("once", 1.0f, 1.0f, "Child", AnimationState::kWrapClampStop);
    Animation& animation = AddAnimation(*m_Root, {&loop, &once}, &loop, true);
    animation.Blend(OrvikStr("once"), 1.0f, 0.0f);
    animation.SetCullingType(Animation::kCullingByRenderers);
    ASSERT_EQ(animation.GetContainedRenderers().size(), 2u);
    EXPECT_FALSE(animation.GetAnimationManagerNode().IsInList());
    // The clock moves to 2 s, but the pass doesn't reach the component while its renderers are
    // invisible.
    Frame(2.0);
    EXPECT_EQ(animation.GetState(&loop)->GetTime(), 0.0);

    // Visible after 2 s: the states advance by 2 s at once.
    renderer.RendererBecameVisible();
    EXPECT_TRUE(animation.GetAnimationManagerNode().IsInList());
    // No Frame has run since the notification, so the catching up happens inside it. The clip
    // gives x = t, hence 2 at time 2.
    EXPECT_NEAR(animation.GetState(&loop)->GetTime(), 2.0, 1e-6);
    EXPECT_NEAR(RootX(), 2.0f, 1e-4f);
    // The 1 s clip ended within the 2 s that were made up, so it is stopped as it would have been
    // by ordinary frames.
    EXPECT_FALSE(animation.GetState(&once)->GetEnabled());
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(animation.GetAnimationManagerNode().IsInList());

    // A destroyed renderer leaves the list; nothing else changes.
    const double time = animation.GetState(&loop)->GetTime();
    // The destroyed renderer is the one that was never shown, so its loss must neither bring the
    // component back into the list nor move its time.
    DestroyObjectHighLevel(&other, true);
    ASSERT_EQ(animation.GetContainedRenderers().size(), 1u);
    EXPECT_EQ(animation.GetContainedRenderers()[0], &renderer);
    EXPECT_FALSE(animation.GetAnimationManagerNode().IsInList());
    EXPECT_EQ(animation.GetState(&loop)->GetTime(), time);
}

// ---- the manager ----

TEST_F(LegacyAnimationTest, PhysicsComponentsAdvanceInFixedStepsAndTheOthersInFrameOrder)
{
    AnimationClip& clip = MakeClip("c", 10.0f, 10.0f, "", AnimationState::kWrapRepeat);
    GameObject& a = MakeGameObject("A", nullptr);
    GameObject& b = MakeGameObject("B", nullptr);
    GameObject& p = MakeGameObject("P", nullptr);
    Animation& first = AddAnimation(a, {&clip}, &clip, true);
    Animation& second = AddAnimation(b, {&clip}, &clip, true);
    Animation& physics = AddAnimation(p, {&clip}, &clip, true);
    // Set after awakening, when the component is already in a list. It has to move to the list for
    // fixed steps and not just leave the other one.
    physics.SetAnimatePhysics(true);
    AnimationManager& manager = *GetAnimationManager();
    EXPECT_TRUE(physics.GetAnimationManagerNode().IsInList());
    // "second" is at the front although "physics" was added later, so "physics" has left this
    // list. The newest member stands at the front, while a pass serves the oldest first, which the
    // last test depends on.
    EXPECT_EQ(manager.GetUpdateList().front()->GetData(), &second);

    Frame(0.5);
    EXPECT_NEAR(a.GetTransform().GetLocalPosition().x, 0.5f, 1e-4f);
    // An ordinary frame leaves the physics component where it was.
    EXPECT_EQ(p.GetTransform().GetLocalPosition().x, 0.0f);
    // A frame at 0.56 with fixed steps of 0.02 from 0.5: three steps, each
    // advancing the physics component to its own time.
    m_Time->SetFixedDeltaTime(0.02f);
    m_Time->SetFixedTime(0.5);
    m_Time->SetFrameTime(0.56);
    std::vector<double> steps;
    // Each successful call moves the clock to the next fixed step, and the manager's Update then
    // serves the physics components instead of the ordinary ones.
    while (m_Time->StepFixedTime())
    {
        // Leaves out a step at the starting time, so that the steps counted are 0.52, 0.54 and
        // 0.56.
        if (m_Time->GetFixedTime() <= 0.5)
            continue;
        steps.push_back(m_Time->GetCurTime());
        manager.Update();
        // The clip gives x = t, so the position equals the clock. The first counted step also
        // makes up the half second that the ordinary frame did not give this component.
        EXPECT_NEAR(p.GetTransform().GetLocalPosition().x, m_Time->GetCurTime(), 1e-4f);
    }
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_NEAR(steps[2], 0.56, 1e-6);
    // The reverse of the check above: three fixed steps have passed and the ordinary component has
    // not moved.
    EXPECT_NEAR(a.GetTransform().GetLocalPosition().x, 0.5f, 1e-4f);

    // A component out of the lists is not advanced.
    const double before = second.GetState(&clip)->GetTime();
    second.RemoveFromManager();
    Frame(0.7);
    EXPECT_EQ(second.GetState(&clip)->GetTime(), before);
    EXPECT_NEAR(first.GetState(&clip)->GetTime(), 0.7, 1e-5);
}

TEST_F(LegacyAnimationTest, NetworkRecordsCarryStatesIntoASecondComponentWithTheSameClips)
{
    AnimationClip& a = MakeClip("a", 1.0f, 1.0f, "", AnimationState::kWrapRepeat);
    AnimationClip& b = MakeClip("b", 2.0f, 1.0f, "", AnimationState::kWrapRepeat);
    AnimationClip& c = MakeClip("c", 3.0f, 1.0f, "", AnimationState::kWrapRepeat);
    Animation& source = AddAnimation(*m_Root, {&a, &b, &c});
    Animation& target = AddAnimation(*m_Child, {&a, &b, &c});
    IAnimationStateNetworkProvider& provider = *GetIAnimationStateNetworkProvider();
    ASSERT_EQ(provider.GetNetworkAnimationStateCount(source), 3);
    source.Blend(OrvikStr("a"), 0.3f, 0.0f);
    // "a" gets its weight at once, while "c" is caught in the middle of a fade. "b" is not played,
    // so a disabled state is carried over as well.
    source.Blend(OrvikStr("c"), 0.8f, 0.5f);
    Frame(0.25);
    // A time that no frame would have given, to show that the record carries the state's own time.
    source.GetState(OrvikStr("c"))->SetTime(2.5f);
    AnimationStateForNetwork records[3];
    provider.GetNetworkAnimationState(source, records, 3);
    // States have to correspond between the two components, which is why both were given the same
    // clips in the same order.
    provider.SetNetworkAnimationState(target, records, 3);
    for (const char* name : {"a", "b", "c"})
    {
        AnimationState& from = *source.GetState(OrvikStr(name));
        AnimationState& to = *target.GetState(OrvikStr(name));
        EXPECT_EQ(to.GetEnabled(), from.GetEnabled()) << name;
        EXPECT_FLOAT_EQ(to.GetWeight(), from.GetWeight()) << name;
        EXPECT_FLOAT_EQ(static_cast<float>(to.GetTime()), static_cast<float>(from.GetTime())) << name;
        // At once: no fade runs toward the weight.
        EXPECT_FALSE(to.IsFading()) << name;
    }
    // Half of the 0.5 s fade toward 0.8 has run, which gives 0.4. The target receives that value
    // and not the goal, and stays there because the fade is not carried.
    EXPECT_NEAR(target.GetState(OrvikStr("c"))->GetWeight(), 0.4f, 1e-4f);
}

TEST_F(LegacyAnimationTest, AScriptFieldCurveKeepsReachingItsInstanceAcrossCollections)
{
    MonoScript& script = *static_cast<MonoScript*>(Track(ProduceObject<MonoScript>()));
    script.InitializeAndRegisterScript("", "AnimatedFields", "", "Assembly-CSharp.dll", false);
    script.AwakeFromLoad(kAwakeCreatedFromCode);
    ZeruVizorozud& behaviour =
        *static_cast<ZeruVizorozud*>(Track(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
    behaviour.Reset();
    behaviour.SetScript(&script, nullptr);
    m_Child->AddComponentInternal(&behaviour);
    behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
    // The curve writes into a field of the script instance, so without one the rest of the test
    // would have no meaning.
    ASSERT_NE(behaviour.GetInstance(), nullptr);

    // The position curve that MakeClip adds stays at 0 here; the float curve added below is the
    // one under test.
    AnimationClip& clip = MakeClip("speed", 1.0f, 0.0f, "", AnimationState::kWrapClampHold);
    AnimationCurve speed;
    KeyframeTpl<float> k0(0.0f, 0.0f), k1(1.0f, 2.0f);
    k0.inSlope = k0.outSlope = k1.inSlope = k1.outSlope = 2.0f;
    speed.AddKey(k0);
    speed.AddKey(k1);
    clip.AddFloatCurve(speed, "Child", CLASS_ZeruVizorozud, "speed");
    // The class ID is shared by all script components, so the curve also names the script whose
    // field it means.
    clip.m_FloatCurves.back().script = PPtr<MonoScript>(&script);
    Animation& animation = AddAnimation(*m_Root, {&clip}, &clip, true);
    for (int i = 1; i <= 4; ++i)
    {
        // Garbage and a full collection before each sample give the collector the chance to reuse
        // or move memory. A field address kept from an earlier sample without care for that would
        // then miss the live instance.
        for (int j = 0; j < 2000; ++j)
            scripting_string_new("garbage between samples");
        scripting_gc_collect(scripting_gc_maxgeneration());
        animation.GetState(&clip)->SetTime(0.125f * i);
        animation.Sample();
        // The curve rises by 2 a second, so time 0.125 * i gives 0.25 * i, or 250 * i in
        // thousandths. Reading it through the script proves that the write reached the instance
        // the script sees.
        EXPECT_EQ(MonoObjectToInt(ScriptingInvocation(behaviour.GetInstance(), "SpeedInThousandths").Invoke()), 250 * i);
    }
}

TEST_F(LegacyAnimationTest, AComponentDisabledDuringAPassBeforeItsTurnIsNotAdvanced)
{
    // A joins first and is advanced first; its event disables B, whose turn
    // comes after it in the same pass.
    AnimationClip& trigger = MakeClip("trigger", 10.0f, 10.0f, "", AnimationState::kWrapRepeat);
    AnimationEvent event;
    // Lies between 0 and the 0.5 of the one frame below, so the event fires inside that pass.
    event.time = 0.1f;
    event.functionName = "Disable";
    trigger.SetRuntimeEvents(&event, 1);
    AnimationClip& plain = MakeClip("plain", 10.0f, 10.0f, "", AnimationState::kWrapRepeat);
    GameObject& a = MakeGameObject("A", nullptr);
    GameObject& b = MakeGameObject("B", nullptr);
    MonoScript& script = *static_cast<MonoScript*>(Track(ProduceObject<MonoScript>()));
    script.InitializeAndRegisterScript("", "LegacyStateReceiver", "", "Assembly-CSharp.dll", false);
    script.AwakeFromLoad(kAwakeCreatedFromCode);
    ZeruVizorozud& receiver =
        *static_cast<ZeruVizorozud*>(Track(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
    receiver.Reset();
    receiver.SetScript(&script, nullptr);
    // The receiver sits on the same object as the component whose clip holds the event, since that
    // is where the event's function is looked up.
    a.AddComponentInternal(&receiver);
    receiver.AwakeFromLoad(kAwakeCreatedFromCode);
    // The order of these two calls sets the order of the turns. Swapped, "second" would have been
    // advanced before the event could disable it.
    Animation& first = AddAnimation(a, {&trigger}, &trigger, true);
    Animation& second = AddAnimation(b, {&plain}, &plain, true);
    s_DisabledByEvent = &second;
    Frame(0.5);
    // Cleared right after the pass, so that the pointer does not outlast the component.
    s_DisabledByEvent = nullptr;
    // The component that raised the event finishes its own advance as usual.
    EXPECT_NEAR(first.GetState(&trigger)->GetTime(), 0.5, 1e-5);
    // A time of 0 shows that the running pass noticed the removal; working from a list taken at
    // its start would have brought this state to 0.5.
    EXPECT_EQ(second.GetState(&plain)->GetTime(), 0.0);
    EXPECT_FALSE(second.GetAnimationManagerNode().IsInList());
    EXPECT_EQ(b.GetTransform().GetLocalPosition().x, 0.0f);
}
} // namespace

// A data file holding two clips, a controller playing them, an override of it
// and an animator playing the override, loaded by the loading thread and
// woken on the main thread as the player loads its data: the controller's
// bindings are built on waking and the override's on first use, over the
// clips as read back.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/GaitrixClipBuilder.h"
#include "Runtime/Misc/LoadOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/gaitrix/animation/AnimationSet.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Testing/ControllerFixtures.h"
#include "Testing/TestAssets/TestAsset.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace controllerfixtures;

namespace
{
// Polls about once a millisecond for at least ten seconds, so a loading thread that stalls makes
// the caller's assertion fail instead of hanging the run. The condition is evaluated on the
// calling thread, which does nothing else meanwhile.
bool WaitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 10000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look after the final sleep, so a condition met during that sleep still counts.
    return condition();
}

// A clip of a varying position of "a" and a constant scale of "a", or of
// varying positions of "a" and "b"; its muscle clip made by the clip builder.
AnimationClip& BuiltClip(const char* name, bool second)
{
    AnimationClip& clip = *ProduceObject<AnimationClip>();
    clip.SetName(name);
    AnimationCurveTpl<Vector3f> moving;
    moving.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(0, 0, 0)));
    moving.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(1, 2, 3)));
    // Both keys hold (2, 2, 2), which makes the scale a constant curve, while the keys of the
    // moving curve differ and keep the position a varying one.
    AnimationCurveTpl<Vector3f> still;
    still.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(2, 2, 2)));
    still.AddKey(KeyframeTpl<Vector3f>(1, Vector3f(2, 2, 2)));
    GaitrixClipBuilder builder;
    AddPositionCurveToClipBuilder(moving, "a", builder, false);
    if (second)
        AddPositionCurveToClipBuilder(moving, "b", builder, false);
    else
        AddScaleCurveToClipBuilder(still, "a", builder, false);
    // Preparing comes after the last curve is added and before the muscle clip is built from the
    // builder.
    EXPECT_TRUE(PrepareClipBuilder(builder));
    AnimationClipSettings settings;
    settings.m_StopTime = 1;
    // The muscle clip is built in the clip's own allocator and the bindings are written into the
    // clip, so neither depends on the local builder once this function returns.
    clip.m_MuscleClip = BuildMuscleClip(builder, settings, false, clip.m_ClipBindingConstant, clip.m_Allocator);
    // Taken after the build, because the size is whatever the clip's allocator holds by then.
    clip.m_MuscleClipSize = static_cast<UInt32>(clip.m_Allocator.GetUsableBytes());
    return clip;
}

class ControllerLoadingTest : public DataFolderTest
{
protected:
    ControllerLoadingTest() : DataFolderTest("controllerload") {}
    void TearDown() override
    {
        // The manager is released first, so the base fixture's tear-down runs with it already
        // gone.
        ReleasePreloadManager();
        DataFolderTest::TearDown();
    }
};

TEST_F(ControllerLoadingTest, TheLoadedControllersBuildTheirBindingsOverTheClipsReadBack)
{
    const std::string path = DataPath("sharedassets0.assets");
    // Kept as a plain number outside the block: the bindings it is read from belong to a
    // controller destroyed at the end of the block.
    size_t expectedTransforms = 0;
    {
        AnimationClip& walk = BuiltClip("Walk", false);
        AnimationClip& run = BuiltClip("Run", true);
        ControllerBuilder builder;
        AnimatorController& controller = *ProduceObject<AnimatorController>();
        ControllerImage image;
        image.controller = builder.Build({0x51u});
        image.clips.push_back(PPtr<AnimationClip>(&walk));
        image.clips.push_back(PPtr<AnimationClip>(&run));
        LoadController(controller, image, builder);
        // Waking builds the source controller's bindings, which gives the count that the loaded
        // controller has to reproduce.
        controller.AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_NE(nullptr, controller.GetAnimationSetBindings());
        expectedTransforms = controller.GetAnimationSetBindings()->transformBindingCount;
        AnimatorOverrideController& overrides = *ProduceObject<AnimatorOverrideController>();
        overrides.SetAnimatorController(PPtr<RuntimeAnimatorController>(&controller));
        // The override is keyed by the name of the original clip. Walk now resolves to Run, and
        // Run has no override and stays itself, so the override's clip list is Run, Run.
        overrides.SetClip("Walk", PPtr<AnimationClip>(&run));
        Animator& animator = *ProduceObject<Animator>();
        animator.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&overrides));

        SerializedFileWriter writer;
        // The numbers 1 to 5 are the local identifiers by which the objects are found again
        // through IDOf: 2 is Run, 3 the controller, 5 the animator. Changing one here means
        // changing its lookup below.
        writer.AddObject(1, walk);
        writer.AddObject(2, run);
        writer.AddObject(3, controller);
        writer.AddObject(4, overrides);
        writer.AddObject(5, animator);
        std::string error;
        ASSERT_TRUE(writer.WriteToFile(path, &error)) << error;
        // Users go before what they use: the animator, the override, the controller, then the
        // clips. With the sources gone, the objects looked up later have to come from the file.
        for (Object* object : std::initializer_list<Object*>{&animator, &overrides, &controller, &run, &walk})
            DestroySingleObject(object);
    }
    // Position of "a" constant nowhere, its scale constant in Walk, "b" in Run.
    EXPECT_EQ(3u, expectedTransforms);

    // The operation is read by this thread until it is done, so the Release further down must stay
    // after the last look at it.
    LoadOperation* operation = new LoadOperation();
    for (SInt64 local = 1; local <= 5; ++local)
        operation->GetLoadInstanceIDs().push_back(IDOf(path, local));
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().LaunchLoadingThreadIfNeeded(false);
    // The main thread does not pump the manager during this wait, so reaching the performed status
    // is the loading thread's work alone.
    ASSERT_TRUE(WaitFor([&] { return operation->GetStatus() == PreloadManagerOperation::kStatusPerformed; }));
    // The main-thread half: each update stands for a frame, and the operation becomes done only
    // through these calls. The limit of 100000 ends the loop if it never does.
    for (int frame = 0; frame < 100000 && !operation->IsDone(); ++frame)
        GetPreloadManager().UpdatePreloading();
    ASSERT_TRUE(operation->IsDone());
    operation->Release();

    AnimatorController* controller = dynamic_pptr_cast<AnimatorController*>(PPtr<AnimatorController>(IDOf(path, 3)));
    ASSERT_NE(nullptr, controller);
    const OrvikEngine::Animation::AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
    ASSERT_NE(nullptr, bindings) << "woken after loading";
    EXPECT_EQ(expectedTransforms, bindings->transformBindingCount);
    // Of the three transform bindings the two positions vary and the scale of "a" is constant.
    // That single constant binding accounts for the three constant values below, its x, y and z.
    EXPECT_EQ(2u, bindings->transformBindingsNonConstantSize);
    EXPECT_EQ(3u, bindings->constantValueCount);
    ASSERT_EQ(2u, bindings->animationSet->m_ClipCount);
    for (UInt32 i = 0; i < 2; ++i)
        EXPECT_NE(nullptr, bindings->animationSet->m_ClipConstant[i].m_Clip) << i;
    // A second wake must not rebuild: the pointer stays the same, so users holding the bindings
    // are not left with freed ones.
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(bindings, controller->GetAnimationSetBindings());

    Animator* animator = dynamic_pptr_cast<Animator*>(PPtr<Animator>(IDOf(path, 5)));
    ASSERT_NE(nullptr, animator);
    AnimatorOverrideController* overrides = dynamic_cast<AnimatorOverrideController*>(animator->GetRuntimeAnimatorController());
    ASSERT_NE(nullptr, overrides);
    // Compared by address: the override's reference leads to the very controller loaded from the
    // file, not to a second copy.
    EXPECT_EQ(controller, overrides->GetBaseController());
    // Walk's slot is replaced by Run and Run's slot is its own, so identifier 2 appears twice and
    // duplicates are not merged in the list.
    const std::vector<int> runTwice = {IDOf(path, 2), IDOf(path, 2)};
    std::vector<int> played;
    for (const PPtr<AnimationClip>& clip : overrides->GetAnimationClips())
        played.push_back(clip.GetInstanceID());
    EXPECT_EQ(runTwice, played);
    // The first request builds the override's bindings; the repeated request at the end has to
    // return the same pointer.
    const OrvikEngine::Animation::AnimationSetBindings* overrideBindings = overrides->GetAnimationSetBindings();
    ASSERT_NE(nullptr, overrideBindings);
    // Run twice: the positions of "a" and "b", nothing constant.
    EXPECT_EQ(2u, overrideBindings->transformBindingCount);
    EXPECT_EQ(2u, overrideBindings->transformBindingsNonConstantSize);
    EXPECT_EQ(overrideBindings, overrides->GetAnimationSetBindings());
}
} // namespace

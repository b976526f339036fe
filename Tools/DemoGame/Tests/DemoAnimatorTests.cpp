// The animation scene's character as the builder makes it (in a child, where
// the writer's classes are registered): the controller keeps its constant
// and clips, the override plays the stride for the turn, and each wakes to
// bindings of the clips it plays, and the character's animator binds them.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/ChildProcess.h"
#include "Tools/DemoGame/DemoAnimator.h"
#include "Tools/DemoGame/DemoGameWriter.h"

// The child gathers its failed checks as text and the parent expects that text to be empty, so one
// run can report several failures.
TEST(DemoAnimator, TheControllerAndItsOverrideWakeToBindingsOfTheClipsTheyPlay)
{
    const ChildResult result = RunInChild(
        []
        {
            SetUpDemoGameWriter();
            ChildReport report;
            const DemoCharacterAssets& assets = BuildDemoAnimatorAssets();
            report.Check(assets.clips[0] != nullptr && assets.clips[1] != nullptr, "clips");
            report.Check(assets.controller != nullptr && assets.overrides != nullptr, "controllers");
            // The lines below dereference both pointers. The failed check is already in the
            // report, so returning its text names the cause where a crash would lose it.
            if (assets.overrides == nullptr || assets.controller == nullptr)
                return report.Text();
            AnimatorController& controller = *assets.controller;
            AnimatorOverrideController& overrides = *assets.overrides;
            report.Check(controller.GetAsset() != nullptr, "the controller keeps its constant");
            report.Equal(std::string(controller.GetName()), std::string(kDemoLocomotionName), "controller name");
            report.Equal(controller.GetTOS().size(), size_t(2), "names of the parameter and the path");
            // The clips are compared by identity and in order, so two equal copies or a swapped
            // pair would fail. The size is tested first, which keeps the indexing in range.
            RuntimeAnimatorController::AnimationClipVector base = controller.GetAnimationClips();
            report.Check(base.size() == 2 && base[0] == PPtr<AnimationClip>(assets.clips[0]) &&
                             base[1] == PPtr<AnimationClip>(assets.clips[1]),
                         "controller clips: stride, turn");
            // The override keeps the base's slots and changes what fills them: {stride, turn}
            // becomes {stride, stride}. The repeated clip stays listed twice.
            RuntimeAnimatorController::AnimationClipVector played = overrides.GetAnimationClips();
            report.Check(played.size() == 2 && played[0] == PPtr<AnimationClip>(assets.clips[0]) &&
                             played[1] == PPtr<AnimationClip>(assets.clips[0]),
                         "override clips: stride, stride");
            // Compares pointers: both controllers share one constant, with no copy made for the
            // override.
            report.Check(overrides.GetAsset() == controller.GetAsset(), "the override plays the base's constant");

            // Both are woken before their bindings are read below.
            controller.AwakeFromLoad(kAwakeLoadedFromDisk);
            overrides.AwakeFromLoad(kAwakeLoadedFromDisk);
            // The two play different clips, so each needs a set of its own even though they share
            // the constant.
            OrvikEngine::Animation::AnimationSetBindings* own = controller.GetAnimationSetBindings();
            OrvikEngine::Animation::AnimationSetBindings* variant = overrides.GetAnimationSetBindings();
            report.Check(own != nullptr && variant != nullptr && own != variant, "two sets of bindings");
            if (own == nullptr || variant == nullptr)
                return report.Text();
            // The turn adds the hips' rotation to the stride's position; the
            // variant plays the stride alone.
            report.Equal(own->transformBindingCount, size_t(2), "controller transforms");
            // Equal to the count above, so neither of the two bound transforms is held constant.
            report.Equal(own->transformBindingsNonConstantSize, size_t(2), "controller varying transforms");
            // Two slots playing the same stride still give one binding, since both animate the
            // same position.
            report.Equal(variant->transformBindingCount, size_t(1), "override transforms");
            report.Equal(variant->transformBindingsNonConstantSize, size_t(1), "override varying transforms");
            // Counts cannot be negative, so a sum of zero shows that all four are zero.
            report.Equal(own->floatBindingCount + own->pptrBindingCount + variant->floatBindingCount + variant->pptrBindingCount, size_t(0),
                         "no float or object curves");
            // Asking again gives the same pointer, so the set is not rebuilt on each call.
            report.Check(controller.GetAnimationSetBindings() == own, "woken bindings are kept");

            // The character's animator binds the stride's position to its hips.
            Orvik::GameObject& character = CreateGameObject(kDemoCharacterName, "Transform", "Animator", nullptr);
            Orvik::GameObject& hips = CreateGameObject(kDemoCharacterHipsName, "Transform", nullptr);
            // The hips join the hierarchy before the controller is set, so they can be found when
            // the animator binds its curves.
            hips.GetTransform().SetParent(&character.GetTransform(), kKeepLocalValues);
            Animator& animator = *character.QueryComponent<Animator>();
            // The animator gets the override, not the base controller, which is why one transform
            // curve is expected below and not two.
            animator.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&overrides));
            report.Check(animator.IsInitialize(), "the character's animator is initialised");
            const OrvikEngine::Animation::AnimatorGenericBindingConstant* generic = animator.GetDataSet().m_GenericBindingConstant;
            // The null and count tests come first, as the last condition reads the first curve.
            // Comparing the target's address proves that the curve reached this very transform.
            report.Check(generic != nullptr && generic->transformCurveCount == 1 &&
                             generic->transformCurves[0].targetObject == &hips.GetTransform(),
                         "the stride's position is bound to the hips");
            // The expected text is 14 characters long with its newline, so a count such as 20
            // would not pass. The stride counts once for each slot it fills, hence 2.
            report.Equal(animator.GetStats().substr(0, 14), std::string("Clip Count: 2\n"), "the animator's clips");
            // The character goes first, because its animator still refers to the override that the
            // next call releases.
            DestroyObjectHighLevel(&character, true);
            ReleaseDemoAnimatorAssets();
            return report.Text();
        });
    // The exit code shows a child that ended badly, the report one that finished with failed
    // checks.
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("", result.report);
}

// The module's entries: its classes, the interface it publishes from its
// initialisation to its clean-up, and the animation core's set-up.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/GaitrixAnimation.h"
#include "Runtime/Interfaces/AnimatorSkinMatrices.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/Tests/AnimationTestEnvironment.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/CRC32.h"

namespace
{
size_t FormerNamesOf(const char* type, const char* name)
{
    const OldTypeNames* names = GetAllowNameConversions(GetGlobalAllowNameConversions(), type, name);
    return names != nullptr ? names->size() : 0;
}
} // namespace

TEST(AnimationModule, RegistersItsEightClasses)
{
    Object::CleanupAllClasses();
    BaseObjectManager::StaticDestroy();
    BaseObjectManager::StaticInitialize();
    ClassRegistrationContext context;
    RegisterModuleClasses_Animation(context);
    Object::InitializeAllClasses();
    // Animation, AnimationClip, RuntimeAnimatorController, AnimatorController,
    // Animator, Avatar, Motion, AnimatorOverrideController.
    for (int classID : {111, 74, 93, 91, 95, 90, 207, 221})
        EXPECT_NE(Object::ClassIDToRTTI(classID), nullptr) << classID;
    // Back to the classes the other tests run with.
    Object::CleanupAllClasses();
    BaseObjectManager::StaticDestroy();
    BaseObjectManager::StaticInitialize();
    RegisterAnimationTestClasses();
    Object::InitializeAllClasses();
    Animator::InitializeClass();
}

TEST(AnimationModule, PublishesItsInterfaceUntilCleanupAndSetsUpTheCoreOnce)
{
    ASSERT_EQ(GetIAnimation(), nullptr);
    InitializeModule_Animation();
    IAnimation* published = GetIAnimation();
    ASSERT_NE(published, nullptr);
    EXPECT_NE(dynamic_cast<GaitrixAnimation*>(published), nullptr);
    EXPECT_EQ(gCalculateAnimatorSkinMatricesFunc, &DoCalculateAnimatorSkinMatrices);
    // The classes were initialised before the module, as the player does:
    // their curve bindings reach the cache once the interface exists (the
    // last five registrations; other tests of this program add their own).
    std::vector<std::pair<int, int>> pairs;
    for (const auto& pair : OrvikEngine::Animation::GetGenericAnimationBindingCache().GetRegisteredBindings())
        pairs.emplace_back(pair.classID, pair.customType);
    const std::vector<std::pair<int, int>> expected = {{137, 20}, {25, 21}, {25, 22}, {212, 23}, {114, 24}};
    ASSERT_GE(pairs.size(), expected.size());
    const std::vector<std::pair<int, int>> last(pairs.end() - 5, pairs.end());
    EXPECT_EQ(last, expected);
    for (const auto& pair : expected)
        EXPECT_NE(OrvikEngine::Animation::GetGenericAnimationBindingCache().GetCustomBinding(pair.second), nullptr);

    // The core's tables are made before any data is read (by the animator's
    // class set-up, which the player runs before the modules start).
    EXPECT_TRUE(gaitrix::crc32_standard_table::isInitialized.load());
    EXPECT_STREQ(gaitrix::animation::GetMuscleCurveName(0), "MotionT.x");
    EXPECT_GE(gaitrix::animation::FindMuscleIndex(gaitrix::processCRC32("MotionT.x")), 0);
    // The stored constants' former field names.
    const size_t stateNames = FormerNamesOf("StateConstant", "m_PathID");
    const size_t layerNames = FormerNamesOf("ControllerConstant", "m_LayerCount");
    const size_t avatarNames = FormerNamesOf("AvatarConstant", "m_AvatarSkeleton");
    EXPECT_GE(stateNames, 1u);
    EXPECT_GE(layerNames, 1u);
    EXPECT_GE(avatarNames, 1u);

    // Initialised again: the same interface, nothing registered twice.
    InitializeModule_Animation();
    EXPECT_EQ(GetIAnimation(), published);
    EXPECT_EQ(FormerNamesOf("StateConstant", "m_PathID"), stateNames);

    CleanupModule_Animation();
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(gCalculateAnimatorSkinMatricesFunc, nullptr);
    // A second clean-up has nothing to free.
    CleanupModule_Animation();
    EXPECT_EQ(GetIAnimation(), nullptr);

    // A module started again after its clean-up publishes a new interface.
    InitializeModule_Animation();
    EXPECT_NE(GetIAnimation(), nullptr);
    CleanupModule_Animation();
}

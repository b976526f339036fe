/*
 * Holds one process-wide manager and drives it from the player loop. InitializeClass creates it
 * and installs two forwarders; both lead to Update, which picks its list from the time manager's
 * current step and not from the forwarder that called. Until InitializeClass has run,
 * GetAnimationManager returns null.
 */
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Settings/TimeManager.h"

namespace
{
AnimationManager* gAnimationManager = nullptr;

void UpdateLegacyAnimations()
{
    if (gAnimationManager != nullptr)
        gAnimationManager->Update();
}

void UpdateFixedLegacyAnimations()
{
    if (gAnimationManager != nullptr)
        gAnimationManager->Update();
}
} // namespace

AnimationManager* GetAnimationManager()
{
    return gAnimationManager;
}

void AnimationManager::InitializeClass()
{
    if (gAnimationManager == nullptr)
        gAnimationManager = ORVIK_NEW(AnimationManager, kMemAnimation)();
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate = UpdateFixedLegacyAnimations;
    gPlayerLoopCallbacks.LegacyAnimationUpdate = UpdateLegacyAnimations;
    InitializeAnimationStateNetworkProvider();
}

void AnimationManager::CleanupClass()
{
    if (gAnimationManager != nullptr)
    {
        gAnimationManager->m_Animations.clear();
        gAnimationManager->m_FixedAnimations.clear();
        ORVIK_DELETE(gAnimationManager, kMemAnimation);
    }
    CleanupAnimationStateNetworkProvider();
}

void AnimationManager::Update()
{
    TimeManager& time = GetTimeManager();
    const double now = time.GetCurTime();
    AnimationList& list = time.IsUsingFixedTimeStep() ? m_FixedAnimations : m_Animations;

    // Taken from the back of the moved list and put back at the front, each
    // node is advanced in the order it joined, and the list ends as it was.
    AnimationList pending;
    pending.append(list);
    while (!pending.empty())
    {
        AnimationList::Node& node = *pending.back();
        // Relinked before the call, so a component that drops out of its list while updating is
        // not put back afterwards. With A joined before B the list reads B, A: A is moved and
        // advanced, then B goes in front of it, giving B, A again.
        list.push_front(node);
        node.GetData()->UpdateAnimation(now);
    }
}

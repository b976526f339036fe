/*
 * Keeps the enabled animators in two lists, one stepped with the frame and one with physics, and
 * runs each list as a batch in two stages. The player loop calls plain functions that forward to
 * the single manager, which copies the list and hands it to Animator::UpdateAvatars. Each animator
 * stores its own index in its list, so adding and removing need no search, and every change to a
 * list must keep those indices in step.
 */
#include "Runtime/Animation/AnimatorManager.h"

#include <cmath>

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Settings/TimeManager.h"

namespace
{
AnimatorManager* s_AnimatorManager = nullptr;

// Fills the gap with the last entry and tells that animator its new index, so removal takes
// constant time but does not keep order. Removing index 1 from A, B, C, D leaves A, D, C with D
// now at 1.
void RemoveAt(dynamic_array<Animator*>& list, int& index, bool fixed)
{
    if (index < 0 || size_t(index) >= list.size())
    {
        index = -1;
        return;
    }
    Animator* last = list.back();
    list[index] = last;
    if (fixed)
        last->SetFixedManagerIndex(index);
    else
        last->SetManagerIndex(index);
    list.pop_back();
    index = -1;
}

void RunListBatch(dynamic_array<Animator*>& list, float deltaTime, bool forward, float unscaledDeltaTime)
{
    if (list.empty() || !IsWorldPlaying())
        return;
    // Copied: a callback of the batch may change the list.
    dynamic_array<Animator*> batch(kMemTempAlloc);
    batch.assign(list.begin(), list.end());
    // One flag picks the stage: true runs the forward stage, false the retarget, IK and write
    // stage, never both in one call.
    Animator::UpdateAvatars(batch.data(), batch.size(), deltaTime, forward, !forward, unscaledDeltaTime);
}

// Without a time manager the step is 0, which both fixed stages treat as nothing to do.
float FixedDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
}

void AnimatorFixedUpdateFKMove()
{
    if (s_AnimatorManager != nullptr)
        s_AnimatorManager->FixedUpdateFKMove();
}

void AnimatorFixedUpdateRetargetIKWrite()
{
    if (s_AnimatorManager != nullptr)
        s_AnimatorManager->FixedUpdateRetargetIKWrite();
}

void AnimatorUpdateFKMove()
{
    if (s_AnimatorManager != nullptr)
        s_AnimatorManager->UpdateFKMove();
}

void AnimatorUpdateRetargetIKWrite()
{
    if (s_AnimatorManager != nullptr)
        s_AnimatorManager->UpdateRetargetIKWrite();
}
} // namespace

// A frame delta of 0.02 passes. With a time scale of 0 and a delta of 0, an unscaled delta of
// 0.016 still passes, but at scale 1 a delta of 0 does not.
bool ShouldUpdateAnimator()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return false;
    return time->GetDeltaTime() > 0.0f || (std::fabs(time->GetTimeScale()) <= 0.000001f && time->GetUnscaledDeltaTime() > 0.0);
}

AnimatorManager::AnimatorManager() : m_Animators(kMemAnimation), m_FixedAnimators(kMemAnimation) {}

void AnimatorManager::AddAnimator(Animator& animator)
{
    if (!animator.GetEnabled() || animator.GetGameObjectPtr() == nullptr || !animator.GetGameObject().IsActive() || !animator.IsValid() ||
        animator.IsInManagerList())
        return;
    if (animator.GetUpdateMode() == Animator::kUpdatePhysics)
    {
        // The size before the push is the slot the push will fill.
        animator.SetFixedManagerIndex(int(m_FixedAnimators.size()));
        m_FixedAnimators.push_back(&animator);
    }
    else
    {
        animator.SetManagerIndex(int(m_Animators.size()));
        m_Animators.push_back(&animator);
    }
}

// Goes by the stored indices, not the update mode, so an animator whose mode changed after it was
// added still leaves the right list. One in neither list is left alone.
void AnimatorManager::RemoveAnimator(Animator& animator)
{
    if (animator.GetManagerIndex() != -1)
    {
        int index = animator.GetManagerIndex();
        RemoveAt(m_Animators, index, false);
        // Must follow RemoveAt: when the animator is itself the last entry, RemoveAt has just
        // written its old index back.
        animator.SetManagerIndex(-1);
    }
    if (animator.GetFixedManagerIndex() != -1)
    {
        int index = animator.GetFixedManagerIndex();
        RemoveAt(m_FixedAnimators, index, true);
        animator.SetFixedManagerIndex(-1);
    }
}

void AnimatorManager::FixedUpdateFKMove()
{
    const float delta = FixedDeltaTime();
    if (delta != 0.0f)
        RunListBatch(m_FixedAnimators, delta, true, 0.0f);
}

void AnimatorManager::FixedUpdateRetargetIKWrite()
{
    const float delta = FixedDeltaTime();
    if (delta != 0.0f)
        RunListBatch(m_FixedAnimators, delta, false, 0.0f);
}

void AnimatorManager::UpdateFKMove()
{
    if (m_Animators.empty() || !ShouldUpdateAnimator())
        return;
    // ShouldUpdateAnimator is false without a time manager, so the pointer is valid here.
    TimeManager& time = *GetTimeManagerPtr();
    RunListBatch(m_Animators, time.GetDeltaTime(), true, float(time.GetUnscaledDeltaTime()));
}

void AnimatorManager::UpdateRetargetIKWrite()
{
    if (m_Animators.empty() || !ShouldUpdateAnimator())
        return;
    TimeManager& time = *GetTimeManagerPtr();
    RunListBatch(m_Animators, time.GetDeltaTime(), false, float(time.GetUnscaledDeltaTime()));
}

// A repeated call keeps the existing manager and its lists and only fills the slots again.
void AnimatorManager::InitializeClass()
{
    if (s_AnimatorManager == nullptr)
        s_AnimatorManager = ORVIK_NEW(AnimatorManager, kMemAnimation)();
    gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove = AnimatorFixedUpdateFKMove;
    gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite = AnimatorFixedUpdateRetargetIKWrite;
    gPlayerLoopCallbacks.AnimatorUpdateFKMove = AnimatorUpdateFKMove;
    gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite = AnimatorUpdateRetargetIKWrite;
}

void AnimatorManager::CleanupClass()
{
    // The slots are emptied before the manager is deleted, so the loop holds no callback into it
    // afterwards.
    gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove = nullptr;
    gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite = nullptr;
    gPlayerLoopCallbacks.AnimatorUpdateFKMove = nullptr;
    gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite = nullptr;
    ORVIK_DELETE(s_AnimatorManager, kMemAnimation);
    s_AnimatorManager = nullptr;
}

AnimatorManager* GetAnimatorManagerPtr()
{
    return s_AnimatorManager;
}

// Call only between InitializeClass and CleanupClass; elsewhere use GetAnimatorManagerPtr and test
// for null.
AnimatorManager& GetAnimatorManager()
{
    return *s_AnimatorManager;
}

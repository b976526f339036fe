#include "Runtime/Animation/AnimatorManager.h"

#include "Runtime/Animation/Animator.h"

namespace
{
AnimatorManager* s_AnimatorManager = nullptr;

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
} // namespace

AnimatorManager::AnimatorManager() : m_Animators(kMemAnimation), m_FixedAnimators(kMemAnimation) {}

void AnimatorManager::AddAnimator(Animator& animator)
{
    if (!animator.IsValid() || animator.IsInManagerList())
        return;
    if (animator.GetUpdateMode() == Animator::kUpdatePhysics)
    {
        animator.SetFixedManagerIndex(int(m_FixedAnimators.size()));
        m_FixedAnimators.push_back(&animator);
    }
    else
    {
        animator.SetManagerIndex(int(m_Animators.size()));
        m_Animators.push_back(&animator);
    }
}

void AnimatorManager::RemoveAnimator(Animator& animator)
{
    if (animator.GetManagerIndex() != -1)
    {
        int index = animator.GetManagerIndex();
        RemoveAt(m_Animators, index, false);
        animator.SetManagerIndex(-1);
    }
    if (animator.GetFixedManagerIndex() != -1)
    {
        int index = animator.GetFixedManagerIndex();
        RemoveAt(m_FixedAnimators, index, true);
        animator.SetFixedManagerIndex(-1);
    }
}

void AnimatorManager::InitializeClass()
{
    if (s_AnimatorManager == nullptr)
        s_AnimatorManager = ORVIK_NEW(AnimatorManager, kMemAnimation)();
}

void AnimatorManager::CleanupClass()
{
    ORVIK_DELETE(s_AnimatorManager, kMemAnimation);
    s_AnimatorManager = nullptr;
}

AnimatorManager* GetAnimatorManagerPtr()
{
    return s_AnimatorManager;
}

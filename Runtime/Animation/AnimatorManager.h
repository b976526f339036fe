// The lists of animators the frame loop evaluates: one advanced with the
// frame, one with the physics step. So far only the membership; the
// evaluation of the lists comes with the update pipeline.
#pragma once

#include "Runtime/Utilities/dynamic_array.h"

class Animator;

class AnimatorManager
{
public:
    AnimatorManager();
    // Update mode 1 joins the fixed-step list, any other the frame list; an
    // animator without a controller joins none.
    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);

    const dynamic_array<Animator*>& GetAnimators() const { return m_Animators; }
    const dynamic_array<Animator*>& GetFixedAnimators() const { return m_FixedAnimators; }

    static void InitializeClass();
    static void CleanupClass();

private:
    dynamic_array<Animator*> m_Animators;
    dynamic_array<Animator*> m_FixedAnimators;
};

// Null before InitializeClass.
AnimatorManager* GetAnimatorManagerPtr();

// The lists of animators the frame loop evaluates: one advanced with the
// frame, one with the physics step, each evaluated in one batch by the four
// animator slots of the player loop.
#pragma once

#include "Runtime/Utilities/dynamic_array.h"

class Animator;

class AnimatorManager
{
public:
    AnimatorManager();
    virtual ~AnimatorManager() = default;
    // Only an enabled animator of an active game object with a controller;
    // update mode 1 joins the fixed-step list, any other the frame list.
    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);

    // The physics step's forward stage and its retarget, IK and write stage
    // (nothing without fixed animators or with a fixed delta of 0), then the
    // frame's (nothing unless ShouldUpdateAnimator holds).
    virtual void FixedUpdateFKMove();
    virtual void FixedUpdateRetargetIKWrite();
    virtual void UpdateFKMove();
    virtual void UpdateRetargetIKWrite();

    const dynamic_array<Animator*>& GetAnimators() const { return m_Animators; }
    const dynamic_array<Animator*>& GetFixedAnimators() const { return m_FixedAnimators; }

    // Makes the manager and fills the four animator slots of the player
    // loop; the clean-up empties them again.
    static void InitializeClass();
    static void CleanupClass();

private:
    dynamic_array<Animator*> m_Animators;
    dynamic_array<Animator*> m_FixedAnimators;
};

// Null before InitializeClass.
AnimatorManager* GetAnimatorManagerPtr();
AnimatorManager& GetAnimatorManager();
// The frame moves time forward, or time is stopped while real time moves.
bool ShouldUpdateAnimator();

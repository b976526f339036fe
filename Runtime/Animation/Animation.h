// The legacy animation component: here only what the animation manager and
// the network provider use of it, its manager node, its states and its
// per-update advance.
#pragma once

#include <vector>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Utilities/LinkedList.h"

class Animation
{
public:
    typedef std::vector<AnimationState*> AnimationStates;

    Animation() : m_AnimationManagerNode(this) {}
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Membership in one of the animation manager's lists.
    ListNode<Animation>& GetAnimationManagerNode() { return m_AnimationManagerNode; }
    // Advances the component to `time` (the frame's or the fixed step's).
    void UpdateAnimation(double time);
    // Makes one state per clip unless they are made already.
    void BuildAnimationStates();
    AnimationStates& GetAnimationStates() { return m_AnimationStates; }

private:
    ListNode<Animation> m_AnimationManagerNode;
    AnimationStates m_AnimationStates;
};

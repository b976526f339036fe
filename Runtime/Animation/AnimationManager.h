// The legacy animation manager: the animation components that advance each
// frame (the update list) and in the fixed step (the physics list, for those
// that animate physics). A component joins at the front of its list; the
// frame loop's two legacy animation slots advance one list per call.
#pragma once

#include "Runtime/Animation/Animation.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationManager
{
public:
    typedef List<Animation> AnimationList;

    // Creates the manager with both lists empty, fills the frame loop's two
    // legacy animation slots and publishes the network provider.
    static void InitializeClass();
    // Empties both lists, frees the manager and removes the provider; the
    // slots keep their forwarders, which then do nothing.
    static void CleanupClass();

    // Advances every component of the list the time manager's step picks,
    // oldest first, at the step's time; the list keeps its order. A
    // component that leaves during the pass and was not reached yet is not
    // advanced; one that joins is advanced from the next pass on.
    void Update();

    AnimationList& GetUpdateList() { return m_Animations; }
    AnimationList& GetPhysicsList() { return m_FixedAnimations; }

private:
    AnimationList m_Animations;
    AnimationList m_FixedAnimations;
};

AnimationManager* GetAnimationManager();

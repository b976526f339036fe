// The part of a test's animator controller that every such controller
// shares: the clips, behaviours and behaviour description it is given, and
// the bindings of its constant, made when first asked and released with it.
// A test's controller adds its class, its constant and its one-clip
// controller.
#pragma once

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/gaitrix/generic/Memory.h"

class TestAnimatorController : public RuntimeAnimatorController
{
public:
    TestAnimatorController(MemLabelId label, ObjectCreationMode mode) : RuntimeAnimatorController(label, mode) {}
    ~TestAnimatorController() override { OrvikEngine::Animation::DestroyAnimationSetBindings(m_Bindings, m_Allocator); }

    OrvikEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override
    {
        if (m_Bindings == nullptr)
            m_Bindings = OrvikEngine::Animation::CreateAnimationSetBindings(GetAsset(), clips, m_Allocator);
        return m_Bindings;
    }
    AnimationClipVector GetAnimationClips() const override { return clips; }
    AnimationClipVector GetAnimationClipsToRegister() const override { return clips; }
    OrvikStr StringFromID(unsigned int) const override { return ""; }
    const StateMachineBehaviourVector& GetBehaviours() const override { return behaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override { return &description; }

    AnimationClipVector clips{kMemAnimation};
    StateMachineBehaviourVector behaviours{kMemAnimation};
    StateMachineBehaviourVectorDescription description;

private:
    gaitrix::memory::GaitrixAllocator m_Allocator{kMemAnimation};
    OrvikEngine::Animation::AnimationSetBindings* m_Bindings = nullptr;
};

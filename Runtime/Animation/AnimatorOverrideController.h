// A controller that plays another controller (its base) with some clips
// replaced: a list of (original, override) pairs. Structure questions go to
// the base; the clip list is the base's with each original replaced, and the
// override keeps its own animation set bindings over that list, built on
// first use and dropped whenever the base, a clip or a pair changes (the
// users are then told kDidModifyAnimatorController). A base that is this
// controller or reaches it through its own bases is no base. Main thread
// only.
#pragma once

#include <string>

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/gaitrix/generic/Memory.h"

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    // Null for a null or unloadable reference.
    AnimationClip* GetOriginal() const;
    AnimationClip* GetOverride() const;
    // The override when it loads, else the original.
    PPtr<AnimationClip> GetEffectiveClip() const;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    static constexpr size_t MinimumStreamedSize() { return 24; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

inline PPtr<AnimationClip> return_original(const AnimationClipOverride& pair)
{
    return pair.m_OriginalClip;
}
inline PPtr<AnimationClip> return_override(const AnimationClipOverride& pair)
{
    return pair.m_OverrideClip;
}
inline PPtr<AnimationClip> return_effective(const AnimationClipOverride& pair)
{
    return pair.GetEffectiveClip();
}

class AnimatorOverrideController : public RuntimeAnimatorController
{
public:
    typedef dynamic_array<AnimationClipOverride> AnimationClipOverrideVector;

    AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;

    gaitrix::animation::ControllerConstant* GetAsset() override;
    OrvikEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override;
    AnimationClipVector GetAnimationClips() const override;
    OrvikStr StringFromID(unsigned int id) const override;
    const StateMachineBehaviourVector& GetBehaviours() const override;
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override;
    bool HasMultiThreadedStateMachine() const override;
    gaitrix::animation::ControllerConstant* BuildCustomController(const AnimationClip& clip,
                                                                  gaitrix::memory::Allocator& allocator) const override;
    AnimationClipVector GetAnimationClipsToRegister() const override;
    // Builds the bindings over the base; without a usable base, drops every
    // pair instead.
    virtual void BuildAsset();
    virtual void ClearAsset();

    PPtr<RuntimeAnimatorController> GetAnimatorController() const { return m_Controller; }
    // Refuses (with an error, keeping the current base) a base that is this
    // controller or reaches it.
    void SetAnimatorController(PPtr<RuntimeAnimatorController> controller);
    // The base, resolved; null when unset, not a controller, or part of a
    // loop of bases.
    RuntimeAnimatorController* GetBaseController() const;

    // The base's clips; none without a base.
    AnimationClipVector GetOriginalClips() const;
    AnimationClipVector GetOverrideClips() const;
    const AnimationClipOverrideVector& GetPairs() const { return m_Clips; }

    PPtr<AnimationClip> GetClip(const std::string& name, bool returnEffectiveClip) const;
    PPtr<AnimationClip> GetClip(PPtr<AnimationClip> original, bool returnEffectiveClip) const;
    PPtr<AnimationClip> GetOriginalClip(const std::string& name) const;
    void SetClip(const std::string& name, PPtr<AnimationClip> overrideClip);
    void SetClip(PPtr<AnimationClip> original, PPtr<AnimationClip> overrideClip);
    void PerformOverrideClipListCleanup();
    void OnInvalidateAnimatorController();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void ThreadedCleanup() { ClearAsset(); }
    void ClearMemory() { ClearAsset(); }

    int GetClassIDVirtualInternal() const override { return CLASS_AnimatorOverrideController; }
    static int GetClassIDStatic() { return CLASS_AnimatorOverrideController; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass() {}
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    // The first original clip of the base with the name, or null.
    AnimationClip* FindOriginalByName(const std::string& name) const;
    const AnimationClipOverride* FindPair(int originalInstanceID) const;
    // Whether following bases from `base` comes back to this controller or
    // goes round a loop.
    bool ReachesItself(RuntimeAnimatorController* base) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    AnimationClipOverrideVector m_Clips{kMemDynamicArray};
    OrvikEngine::Animation::AnimationSetBindings* m_AnimationSetBindings;
    gaitrix::memory::GaitrixAllocator m_Allocator;
    UserListNode m_AnimatorControllerNode;
    mutable AnimationClipVector m_AnimationClips{kMemDynamicArray};
};

// The controller asset: its compiled controller constant in its own chained
// allocator (4096-byte blocks), the table of names behind the constant's
// identifiers, the clips its states play, and the state machine behaviours
// with the description of which state of which layer they belong to. Woken
// once: it then links itself to its clips and builds the animation set
// bindings every animator playing it shares. Main thread only; the constant
// and bindings are read by animator jobs between waking and clean-up.
#pragma once

#include <map>

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Utilities/vector_map.h"
#include "Runtime/gaitrix/generic/Memory.h"

struct StateKey
{
    UInt32 m_StateID = 0;
    SInt32 m_LayerIndex = -1;

    bool operator<(const StateKey& other) const
    {
        return m_StateID != other.m_StateID ? m_StateID < other.m_StateID : m_LayerIndex < other.m_LayerIndex;
    }
    bool operator==(const StateKey& other) const { return m_StateID == other.m_StateID && m_LayerIndex == other.m_LayerIndex; }

    static const char* GetTypeString() { return "StateKey"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
};

struct StateRange
{
    UInt32 m_StartIndex = 0;
    UInt32 m_Count = 0;

    static const char* GetTypeString() { return "StateRange"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};

// Which behaviours belong to a state: the range stored under its key gives
// positions in the index list, whose entries are positions in the
// controller's behaviour list.
struct StateMachineBehaviourVectorDescription
{
    typedef vector_map<StateKey, StateRange> StateRanges;

    StateRanges m_StateMachineBehaviourRanges;
    dynamic_array<UInt32> m_StateMachineBehaviourIndices{kMemAnimation};

    void Clear();
    // False (with the description emptied) when a range runs past the index
    // list.
    bool CheckRanges(const char* owner);

    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
        transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
    }
};

class AnimatorController : public RuntimeAnimatorController
{
public:
    typedef std::map<UInt32, OrvikStr> TOSVector;

    AnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorController() override;

    gaitrix::animation::ControllerConstant* GetAsset() override { return m_Controller; }
    OrvikEngine::Animation::AnimationSetBindings* GetAnimationSetBindings() override { return m_AnimationSetBindings; }
    AnimationClipVector GetAnimationClips() const override;
    const AnimationClipVector& GetAnimationClipList() const { return m_AnimationClips; }
    OrvikStr StringFromID(unsigned int id) const override;
    const StateMachineBehaviourVector& GetBehaviours() const override { return m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override
    {
        return &m_StateMachineBehaviourVectorDescription;
    }
    bool HasMultiThreadedStateMachine() const override { return m_MultiThreadedStateMachine; }
    AnimationClipVector GetAnimationClipsToRegister() const override;

    void MainThreadCleanup() override;
    void ThreadedCleanup() {}
    void CheckConsistency() override {}
    // Links to the clips and builds the bindings, once, when there is a
    // constant.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Drops the constant, the bindings and every list.
    void ClearAsset();
    // Tells the users kDidModifyAnimatorController.
    void OnInvalidateAnimatorController();

    const TOSVector& GetTOS() const { return m_TOS; }
    UInt32 GetControllerSize() const { return m_ControllerSize; }
    gaitrix::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

    int GetClassIDVirtualInternal() const override { return CLASS_AnimatorController; }
    static int GetClassIDStatic() { return CLASS_AnimatorController; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    // The constant a type-tree read fills, so that data without one gives
    // an empty constant (empty parameter lists) rather than none.
    void CreateEmptyConstant();
    // After a read: a constant whose leaves name clips past the clip list is
    // refused, and so is a description whose ranges leave the index list.
    void CheckLoadedData();

    AnimationClipVector m_AnimationClips{kMemAnimation};
    gaitrix::memory::ChainedAllocator m_Allocator;
    gaitrix::animation::ControllerConstant* m_Controller;
    UInt32 m_ControllerSize;
    OrvikEngine::Animation::AnimationSetBindings* m_AnimationSetBindings;
    TOSVector m_TOS;
    bool m_MultiThreadedStateMachine;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    StateMachineBehaviourVector m_StateMachineBehaviours{kMemAnimation};
};

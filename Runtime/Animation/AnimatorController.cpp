/*
 * Loads, checks, wakes and frees an animator controller asset. A read drops the old constant,
 * fills the constant, names, clips and behaviours in stored order, and then compares the indices
 * with the lists they point into. Waking comes after the read and builds the shared animation set
 * bindings from the constant and the clips that passed. Constant and bindings both live in the
 * object's chained allocator, so each path that releases the chain has to leave both pointers
 * null. When a motion changes, a message handler passes the news on to the controller's users.
 */
#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/ControllerConstantTransfer.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"

namespace
{
const size_t kControllerBlockSize = 4096;

// The stored form of older controllers: one record per behaviour.
struct StateMachineBehaviourInfo
{
    PPtr<ZeruVizorozud> m_Behaviour;

    static const char* GetTypeString() { return "StateMachineBehaviourInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Behaviour, "m_Behaviour"); }
};

// The first leaf or leaf range that names a clip past the list, or null.
const char* FindClipIndexFault(const gaitrix::animation::ControllerConstant& controller, size_t clipCount)
{
    // Both ways a state reaches clips are covered: the ranges of its leaf infos and the single
    // clip identifiers in its blend tree nodes. The first fault ends the walk, since one is enough
    // to refuse the constant.
    for (UInt32 m = 0; m < controller.m_StateMachineCount; ++m)
    {
        const gaitrix::statemachine::StateMachineConstant& machine = *controller.m_StateMachineArray[m];
        for (UInt32 s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const gaitrix::statemachine::StateConstant& state = *machine.m_StateConstantArray[s];
            for (UInt32 l = 0; l < state.m_MotionSetCount; ++l)
            {
                const gaitrix::statemachine::LeafInfoConstant& leaves = state.m_LeafInfoArray[l];
                // The sum is taken in 64 bits because an offset of 4294967295 with a count of 2
                // would wrap to 1 in 32 bits and pass. With 10 clips, offset 8 and count 2 reach
                // 10 and are accepted; count 3 reaches 11 and is refused.
                if (UInt64(leaves.m_IndexOffset) + leaves.m_Count > clipCount)
                    return "a state's clip range passes the clip list";
            }
            for (UInt32 t = 0; t < state.m_BlendTreeCount; ++t)
            {
                const gaitrix::animation::BlendTreeConstant& tree = *state.m_BlendTreeConstantArray[t];
                for (UInt32 n = 0; n < tree.m_NodeCount; ++n)
                {
                    const UInt32 clip = tree.m_NodeArray[n]->m_ClipID;
                    // kBlendTreeNone marks a node without a clip and is let through before the
                    // range test, which it could otherwise fail. With 10 clips, 9 is the last
                    // identifier accepted.
                    if (clip != gaitrix::animation::kBlendTreeNone && clip >= clipCount)
                        return "a blend tree leaf names a clip past the clip list";
                }
            }
        }
    }
    return nullptr;
}

void OnDidModifyMotion(void* receiver, int, MessageData&)
{
    // The cast from void* holds because InitializeClass registers this handler for
    // CLASS_AnimatorController alone.
    static_cast<AnimatorController*>(receiver)->OnInvalidateAnimatorController();
}
} // namespace

void StateMachineBehaviourVectorDescription::Clear()
{
    m_StateMachineBehaviourRanges.clear();
    m_StateMachineBehaviourIndices.clear_dealloc();
}

bool StateMachineBehaviourVectorDescription::CheckRanges(const char* owner)
{
    for (const auto& entry : m_StateMachineBehaviourRanges)
    {
        // The end of a range may equal the list size: with 6 indices, start 4 and count 2 pass,
        // while count 3 gives 7 and fails. The sum is widened so that it can't wrap.
        if (UInt64(entry.second.m_StartIndex) + entry.second.m_Count > m_StateMachineBehaviourIndices.size())
        {
            ErrorString(
                Format("The behaviours of the controller '%s' are dropped: a state's range passes the behaviour index list", owner));
            // One bad range empties the whole description, not just its own entry. Clear also
            // destroys the map being walked, so the function must return here without touching the
            // entry or the loop again.
            Clear();
            return false;
        }
    }
    return true;
}

AnimatorController::AnimatorController(MemLabelId label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_Allocator(kControllerBlockSize), m_Controller(nullptr), m_ControllerSize(0),
      m_AnimationSetBindings(nullptr), m_MultiThreadedStateMachine(true)
{
}

AnimatorController::~AnimatorController()
{
    // MainThreadCleanup may have cleared the asset already; this second pass then meets null
    // pointers and empty lists.
    ClearAsset();
}

RuntimeAnimatorController::AnimationClipVector AnimatorController::GetAnimationClips() const
{
    return m_AnimationClips;
}

RuntimeAnimatorController::AnimationClipVector AnimatorController::GetAnimationClipsToRegister() const
{
    AnimationClipVector copy(m_AnimationClips.get_memory_label());
    copy.assign(m_AnimationClips.begin(), m_AnimationClips.end());
    return copy;
}

OrvikStr AnimatorController::StringFromID(unsigned int id) const
{
    // Uses find because an unknown identifier is an ordinary case: it yields an empty string and
    // adds nothing to the table.
    TOSVector::const_iterator found = m_TOS.find(id);
    return found != m_TOS.end() ? found->second : OrvikStr();
}

void AnimatorController::MainThreadCleanup()
{
    ClearAsset();
    RuntimeAnimatorController::MainThreadCleanup();
}

void AnimatorController::AwakeFromLoad(AwakeFromLoadMode)
{
    // Existing bindings mean the asset is already awake, and a repeated call must not register the
    // clips or build the bindings again. A new read nulls the bindings, so the next wake rebuilds
    // them. Without a constant, for example after CheckLoadedData refused it, there is nothing to
    // bind.
    if (m_AnimationSetBindings != nullptr || m_Controller == nullptr)
        return;
    RegisterAnimationClips();
    m_AnimationSetBindings = OrvikEngine::Animation::CreateAnimationSetBindings(m_Controller, m_AnimationClips, m_Allocator);
}

void AnimatorController::ClearAsset()
{
    // The bindings and the constant live in the chain: freeing its blocks
    // frees them.
    m_AnimationSetBindings = nullptr;
    m_Controller = nullptr;
    m_TOS.clear();
    m_Allocator.Release();
    m_AnimationClips.clear_dealloc();
    m_StateMachineBehaviours.clear_dealloc();
    m_StateMachineBehaviourVectorDescription.Clear();
}

void AnimatorController::OnInvalidateAnimatorController()
{
    NotifyObjectUsers(kDidModifyAnimatorController);
}

void AnimatorController::CreateEmptyConstant()
{
    // Read in place when the data has a constant; kept as it is (no layers,
    // no parameters) when it has none.
    void* memory = m_Allocator.Allocate(sizeof(gaitrix::animation::ControllerConstant), 16);
    if (memory == nullptr)
        return;
    gaitrix::animation::ControllerConstant* constant = new (memory) gaitrix::animation::ControllerConstant();
    gaitrix::ValueArrayConstant* values = gaitrix::CreateValueArrayConstant(gaitrix::kValueTypeFloat, 0, m_Allocator);
    gaitrix::ValueArray* defaults = values != nullptr ? gaitrix::CreateValueArray(values, m_Allocator) : nullptr;
    // On a failed allocation m_Controller stays null, so a half-built constant is never visible.
    // The memory already taken stays in the chain until its next Release.
    if (defaults == nullptr)
        return;
    constant->m_Values = values;
    constant->m_DefaultValues = defaults;
    m_Controller = constant;
}

void AnimatorController::CheckLoadedData()
{
    if (m_Controller != nullptr)
    {
        // Needs the clip list of the same read, so it can only run once the clips have been
        // transferred.
        if (const char* fault = FindClipIndexFault(*m_Controller, m_AnimationClips.size()))
        {
            ErrorString(Format("The controller '%s' is refused: %s", GetName(), fault));
            // Only the constant goes; clips, names and behaviours stay loaded. Releasing the whole
            // chain leaves no dangling bindings, because the read nulled them at its start and
            // only waking builds new ones.
            m_Controller = nullptr;
            m_Allocator.Release();
        }
    }
    m_StateMachineBehaviourVectorDescription.CheckRanges(GetName());
}

template <class TransferFunction> void AnimatorController::Transfer(TransferFunction& transfer)
{
    RuntimeAnimatorController::Transfer(transfer);
    transfer.SetVersion(5);
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite<true>>)
        return;
    else if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        // Remapping concerns object references alone, so just the two lists that hold them are
        // visited and the constant is left untouched.
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
        transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
    }
    else
    {
        if constexpr (TransferFunction::IsReading())
        {
            // A read replaces everything the asset held.
            m_AnimationSetBindings = nullptr;
            // Both pointers lead into the chain and must be dropped before Release frees its
            // blocks.
            m_Controller = nullptr;
            m_Allocator.Release();
        }
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            CreateEmptyConstant();
        TransferControllerConstant(m_Controller, m_ControllerSize, m_Allocator, transfer);
        if constexpr (TransferFunction::IsReading())
            m_TOS.clear();
        transfer.Transfer(m_TOS, "m_TOS");
        transfer.Transfer(m_AnimationClips, "m_AnimationClips");
        transfer.Transfer(m_StateMachineBehaviourVectorDescription, "m_StateMachineBehaviourVectorDescription");
        transfer.Transfer(m_StateMachineBehaviours, "m_StateMachineBehaviours");
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            // Data of version 4 or lower keeps its behaviours as records under "m_Behaviours".
            // They are unpacked in stored order and appended after the transfer of the current
            // list, which might otherwise overwrite them.
            if (transfer.IsVersionSmallerOrEqual(4))
            {
                dynamic_array<StateMachineBehaviourInfo> behaviours(kMemTempAlloc);
                transfer.Transfer(behaviours, "m_Behaviours");
                for (const StateMachineBehaviourInfo& info : behaviours)
                    m_StateMachineBehaviours.push_back(info.m_Behaviour);
            }
        }
        transfer.Align();
        transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine", kHideInEditorMask);
        if constexpr (TransferFunction::IsReading())
            CheckLoadedData();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AnimatorController)

Object* AnimatorController::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW_ALIGNED(AnimatorController, label, 16)(label, mode);
}

void AnimatorController::RegisterClass()
{
    // The parent class must be known before a class that names it as its base is registered; the
    // test keeps it from being registered twice.
    if (Object::ClassIDToRTTI(CLASS_RuntimeAnimatorController) == nullptr)
        RuntimeAnimatorController::RegisterClass();
    Object::RegisterClass(CLASS_AnimatorController, CLASS_RuntimeAnimatorController, "AnimatorController", sizeof(AnimatorController),
                          PRODUCE, false, false);
}

void AnimatorController::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(CLASS_AnimatorController, kDidModifyMotion, OnDidModifyMotion, 0);
}

void RegisterClass_AnimatorController()
{
    RegisterInitializeClassCallback(CLASS_AnimatorController, AnimatorController::RegisterClass, AnimatorController::InitializeClass,
                                    nullptr, RuntimeAnimatorController::CleanupClass);
}

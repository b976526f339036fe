#include "Runtime/Animation/Animator.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// The meta flag the animator's option fields carry in its type tree.
const TransferMetaFlags kAnimatorOptionFlag = static_cast<TransferMetaFlags>(0x800000);

// A reference as the type tree shows it: the reference itself without
// flags, its two identifiers hidden.
template <class T> struct ReferenceLayout
{
    static const char* GetTypeString() { return GetPPtrTypeString(T::GetClassIDStatic()); }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int fileID = 0;
        SInt64 pathID = 0;
        transfer.Transfer(fileID, "m_FileID", kHideInEditorMask);
        transfer.Transfer(pathID, "m_PathID", kHideInEditorMask);
    }
};

template <class T, class TransferFunction> void TransferReference(PPtr<T>& reference, const char* name, TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, ProxyTransfer>)
    {
        ReferenceLayout<T> layout;
        transfer.Transfer(layout, name);
    }
    else
        transfer.Transfer(reference, name);
}
} // namespace

Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_CullingMode(kCullAlwaysAnimate), m_UpdateMode(kUpdateNormal), m_ApplyRootMotion(false),
      m_LinearVelocityBlending(false), m_HasTransformHierarchy(true), m_AllowConstantClipSamplingOptimization(true)
{
}

Animator::~Animator() {}

void Animator::Reset()
{
    Behaviour::Reset();
    m_CullingMode = kCullAlwaysAnimate;
    m_UpdateMode = kUpdateNormal;
    m_ApplyRootMotion = false;
    m_HasTransformHierarchy = true;
}

Avatar* Animator::GetAvatar() const
{
    return m_Avatar.GetInstanceID() != 0 ? dynamic_pptr_cast<Avatar*>(m_Avatar) : nullptr;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return m_Controller.GetInstanceID() != 0 ? dynamic_pptr_cast<RuntimeAnimatorController*>(m_Controller) : nullptr;
}

template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(3);
    TransferReference(m_Avatar, "m_Avatar", transfer);
    TransferReference(m_Controller, "m_Controller", transfer);
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kAnimatorOptionFlag);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kAnimatorOptionFlag);
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Older data chose the physics step with a flag.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            m_UpdateMode = animatePhysics ? kUpdatePhysics : kUpdateNormal;
        }
    }
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kAnimatorOptionFlag);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Animator)

Object* Animator::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Animator, label)(label, mode);
}

void Animator::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_Animator, CLASS_Behaviour, "Animator", sizeof(Animator), PRODUCE, false, false);
}

void RegisterClass_Animator()
{
    RegisterInitializeClassCallback(CLASS_Animator, Animator::RegisterClass, nullptr, nullptr, nullptr);
}

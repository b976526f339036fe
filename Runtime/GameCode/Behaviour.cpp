/*
 * Turns a behaviour's own switch and the state of its game object into membership of the update
 * lists. SetEnabled and AwakeFromLoad go through UpdateEnabledState, which compares the wanted
 * state with m_AddedToManager and calls the subclass only on a change; Deactivate leaves the lists
 * directly. The class callbacks create and release the four managers, which have to exist before a
 * behaviour can join them.
 */
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// A new behaviour is enabled but in no list until it is awakened or updated.
Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode), m_Enabled(1), m_AddedToManager(false) {}

Behaviour::~Behaviour() {}

void Behaviour::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Component) == nullptr)
        Orvik::Component::RegisterClass();
    Object::RegisterClass(CLASS_Behaviour, CLASS_Component, "Behaviour", sizeof(Behaviour), nullptr, true, false);
}

void Behaviour::InitializeClass()
{
    CreateInstanceBehaviourManager();
    CreateInstanceFixedBehaviourManager();
    CreateInstanceLateBehaviourManager();
    CreateInstanceUpdateManager();
}

void Behaviour::CleanupClass()
{
    ReleaseInstanceBehaviourManager();
    ReleaseInstanceFixedBehaviourManager();
    ReleaseInstanceLateBehaviourManager();
    ReleaseInstanceUpdateManager();
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active)
    {
        // On an active object membership should equal the enabled flag, so equality means there is
        // nothing to do and no node is linked twice.
        if (GetEnabled() == m_AddedToManager)
            return;
        // The flag changes before the subclass runs.
        m_AddedToManager = GetEnabled();
        if (m_AddedToManager)
            AddToManager();
        else
            RemoveFromManager();
    }
    else if (m_AddedToManager)
    {
        m_AddedToManager = false;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    // Set first, because UpdateEnabledState reads the flag through GetEnabled.
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsActive());
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Orvik::Component::AwakeFromLoad(mode);
    // Loading can change m_Enabled without touching the lists, so membership is brought into line
    // here.
    UpdateEnabledState(IsActive());
}

void Behaviour::Deactivate(Orvik::DeactivateOperation)
{
    if (m_AddedToManager)
    {
        m_AddedToManager = false;
        RemoveFromManager();
    }
}

template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask | static_cast<TransferMetaFlags>(0x100));
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

void RegisterClass_Behaviour()
{
    RegisterInitializeClassCallback(CLASS_Behaviour, Behaviour::RegisterClass, Behaviour::InitializeClass, nullptr,
                                    Behaviour::CleanupClass);
}

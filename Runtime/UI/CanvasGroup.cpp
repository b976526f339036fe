/*
 * Combines group opacity along a transform hierarchy and announces changes to a group's settings.
 * Setters, loading, manager calls and reparenting share one broadcast, which names no setting and
 * carries no new value. CalculateNestedAlpha reads the current alphas instead, walking upwards
 * from a transform through the enabled groups.
 */
#include "Runtime/UI/CanvasGroup.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
namespace
{
void OnTransformParentChangedHandler(void* receiver, int, MessageData&)
{
    static_cast<CanvasGroup*>(receiver)->SendCanvasGroupChanged();
}
} // namespace

CanvasGroup::CanvasGroup(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

CanvasGroup::~CanvasGroup() {}

template <class TransferFunction> void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", kMetaReferenceDisplay);
    transfer.Transfer(m_Interactable, "m_Interactable", kMetaReferenceDisplay);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", kMetaReferenceDisplay);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", kMetaReferenceDisplay);
    // Pads the stream after the bools, so that what follows starts aligned.
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(CanvasGroup)

Object* CanvasGroup::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(CanvasGroup, label)(label, mode);
}

void CanvasGroup::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_CanvasGroup, CLASS_Behaviour, "CanvasGroup", sizeof(CanvasGroup), PRODUCE, false, true);
}

void CanvasGroup::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(CLASS_CanvasGroup, kTransformParentChanged, OnTransformParentChangedHandler,
                                              kMessageParamNone);
}

void CanvasGroup::SendCanvasGroupChanged()
{
    // Without an active game object nothing is sent; a setter has still stored its value by then.
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    MessageData data;
    GetGameObject().GetTransform().BroadcastMessageAny(kCanvasGroupChanged, data);
}

void CanvasGroup::SetAlpha(float alpha)
{
    // Exact comparison: a NaN always counts as a change.
    if (alpha == m_Alpha)
        return;
    m_Alpha = alpha;
    SendCanvasGroupChanged();
}

void CanvasGroup::SetInteractable(bool value)
{
    if (value == m_Interactable)
        return;
    m_Interactable = value;
    SendCanvasGroupChanged();
}

void CanvasGroup::SetBlocksRaycasts(bool value)
{
    if (value == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = value;
    SendCanvasGroupChanged();
}

void CanvasGroup::SetIgnoreParentGroups(bool value)
{
    if (value == m_IgnoreParentGroups)
        return;
    m_IgnoreParentGroups = value;
    SendCanvasGroupChanged();
}

void CanvasGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // The broadcast is skipped only when both bits are set: mode 1 masks to 1 and sends, mode 5
    // masks to 5 and does not.
    if ((mode & (1 | 4)) != (1 | 4))
        SendCanvasGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // Also a NaN from data becomes 0.
    if (!(m_Alpha >= 0.0f))
        m_Alpha = 0.0f;
    else if (m_Alpha > 1.0f)
        m_Alpha = 1.0f;
}

void CanvasGroup::AddToManager()
{
    SendCanvasGroupChanged();
}

void CanvasGroup::RemoveFromManager()
{
    SendCanvasGroupChanged();
}

// The walk excludes stop, and a null stop lets it run to the root. Groups of 0.5 and 0.8 with a
// parentAlpha of 0.5 give 0.2; if the nearer group, 0.5, ignores its parents, the result is 0.5.
float CalculateNestedAlpha(Transform* from, Transform* stop, float parentAlpha)
{
    float a = 1.0f;
    for (Transform* t = from; t != nullptr && t != stop; t = t->GetParent())
    {
        Orvik::Component* c = t->GetGameObject().QueryComponentExactTypeImplementation(CLASS_CanvasGroup);
        if (c == nullptr)
            continue;
        CanvasGroup* group = static_cast<CanvasGroup*>(c);
        // A disabled group is passed over entirely, so its ignore flag cannot end the walk either.
        if (!group->GetEnabled())
            continue;
        a *= group->GetAlpha();
        // This group's own alpha is already multiplied in; only groups further up and parentAlpha
        // are left out.
        if (group->GetIgnoreParentGroups())
            return a;
    }
    return a * parentAlpha;
}
} // namespace UI

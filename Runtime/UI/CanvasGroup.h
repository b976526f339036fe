// A behaviour that fades a whole UI subtree (class 225) and keeps the
// scripts' input flags; every change is broadcast down the hierarchy.
#pragma once

#include "Runtime/GameCode/Behaviour.h"

class Transform;

namespace UI
{
class CanvasGroup : public Behaviour
{
public:
    CanvasGroup(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~CanvasGroup() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    int GetClassIDVirtualInternal() const override { return CLASS_CanvasGroup; }
    static int GetClassIDStatic() { return CLASS_CanvasGroup; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    DECLARE_OBJECT_SERIALIZE()

    float GetAlpha() const { return m_Alpha; }
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool value);
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value);
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroups(bool value);
    void SendCanvasGroupChanged();

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// The product of the enabled groups' alphas from `from` (included) up to
// `stop` (excluded), times parentAlpha; a group that ignores parent groups
// ends the walk (and drops parentAlpha).
float CalculateNestedAlpha(Transform* from, Transform* stop, float parentAlpha);
} // namespace UI

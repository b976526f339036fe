// Class 8: the components that can be switched on and off and take part in
// the per-frame update lists. A behaviour is registered with its lists
// exactly while it is enabled and its game object is active.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/LinkedList.h"

class Behaviour : public Orvik::Component
{
public:
    Behaviour(MemLabelId label, ObjectCreationMode mode);
    ~Behaviour() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    int GetClassIDVirtualInternal() const override { return 8; }
    void Deactivate(Orvik::DeactivateOperation operation) override;

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void SetEnabled(bool enabled);
    // The subclass links its nodes into the managers it uses, or unlinks them.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_AddedToManager; }
    // Enabled and on an active game object.
    bool IsActiveAndEnabled() const { return m_AddedToManager; }
    // Joins or leaves the lists as if the game object's state were `active`.
    void UpdateEnabledState(bool active);

    static int GetClassIDStatic() { return 8; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

    DECLARE_OBJECT_SERIALIZE()

protected:
    // For subclasses whose data sets the flag (loading does it through Transfer).
    void SetEnabledFlagInternal(bool enabled) { m_Enabled = enabled ? 1 : 0; }

private:
    UInt8 m_Enabled;
    bool m_AddedToManager;
};

// An occlusion portal (class 41): an openable gate of the level's occlusion
// data. Its open state reaches the occlusion queries at run time; an inactive
// portal never blocks visibility. Main thread only.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"

class OcclusionPortal : public Orvik::Component
{
public:
    OcclusionPortal(MemLabelId label, ObjectCreationMode mode);
    ~OcclusionPortal() override;

    // True without a game object, on an inactive one, or when open.
    bool CalculatePortalEnabled() const;
    bool GetIsOpen() const { return m_Open; }
    void SetIsOpen(bool open);
    // The gate index in the loaded occlusion data, -1 until the data is set up.
    int GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int index) { m_PortalIndex = index; }
    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Orvik::DeactivateOperation operation) override;

    int GetClassIDVirtualInternal() const override { return CLASS_OcclusionPortal; }
    static int GetClassIDStatic() { return CLASS_OcclusionPortal; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    Vector3f m_Center;
    Vector3f m_Size;
    int m_PortalIndex;
    bool m_Open;
};

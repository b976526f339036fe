// An occlusion area (class 192): a box marking a view volume of the level's
// occlusion data. Baking is not the player's: the player only stores and
// reports the box.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3.h"

class OcclusionArea : public Orvik::Component
{
public:
    OcclusionArea(MemLabelId label, ObjectCreationMode mode);
    ~OcclusionArea() override;

    // Size (1, 1, 1), centre zero, a view volume.
    void Reset() override;
    // The centre in world space.
    Vector3f GetGlobalCenter() const;
    // Half the size scaled by the transform's lossy world scale, made non-negative.
    Vector3f GetGlobalExtents() const;
    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    bool GetIsViewVolume() const { return m_IsViewVolume; }

    int GetClassIDVirtualInternal() const override { return CLASS_OcclusionArea; }
    static int GetClassIDStatic() { return CLASS_OcclusionArea; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    Vector3f m_Size;
    Vector3f m_Center;
    bool m_IsViewVolume;
};

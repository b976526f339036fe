// The asset that gives 2D colliders their friction and bounciness (class 62).
// Colliders read it when they make their fixtures. Main thread only.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
public:
    static constexpr float kMaxValue = 100000.0f;

    PhysicsMaterial2D(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsMaterial2D() override;

    void CheckConsistency() override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 62; }
    static int GetClassIDStatic() { return 62; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // "friction", "bounciness" after the name.
    DECLARE_OBJECT_SERIALIZE()

    float GetFriction() const { return m_Friction; }
    float GetBounciness() const { return m_Bounciness; }
    // Clamped to 0 ... 100000; NaN changes nothing.
    void SetFriction(float friction);
    void SetBounciness(float bounciness);

private:
    float m_Friction;
    float m_Bounciness;
};

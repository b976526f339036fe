// The spring joint (class 145): keeps the distance between the two anchors
// within a range, pulled back by a spring outside it, on a distance kit
// joint. Main thread only.
#pragma once

#include "Runtime/Dynamics/Dynamics3/Joint.h"

class SpringJoint : public Orvik::Joint
{
public:
    SpringJoint(MemLabelId label, ObjectCreationMode mode);
    ~SpringJoint() override;

    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 145; }
    static int GetClassIDStatic() { return 145; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // No version: the joint's leading fields without "m_Axis", "m_Spring",
    // "m_Damper", "m_MinDistance", "m_MaxDistance", the break fields.
    DECLARE_OBJECT_SERIALIZE()

    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;

    void SetSpring(float spring);
    float GetSpring() const { return m_Spring; }
    void SetDamper(float damper);
    float GetDamper() const { return m_Damper; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }

private:
    // Hands the range to the kit in an order that keeps its minimum below
    // its maximum as the kit holds them.
    void PushDistances();

    float m_MinDistance;
    float m_MaxDistance;
    float m_Spring;
    float m_Damper;
};

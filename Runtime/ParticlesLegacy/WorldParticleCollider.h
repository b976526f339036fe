// The legacy component that bounces the particles of the emitter on its game
// object off the colliders of the 3D physics world (class 76): one ray per
// moving particle along this frame's travel. The collision messages go out
// after the particle loop, so the scripts they run cannot pull the particle
// storage from under it.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticlesLegacy/Particle.h"
#include "Runtime/Serialize/BitField.h"

class WorldParticleCollider : public Orvik::Component
{
public:
    WorldParticleCollider(MemLabelId label, ObjectCreationMode mode);
    ~WorldParticleCollider() override;

    int GetClassIDVirtualInternal() const override { return 76; }
    static int GetClassIDStatic() { return 76; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    DECLARE_OBJECT_SERIALIZE()

    void UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);

    float m_MinKillVelocity;
    float m_BounceFactor;
    float m_CollisionEnergyLoss; // seconds of life per collision
    BitField m_CollidesWith;
    bool m_SendCollisionMessage;
};

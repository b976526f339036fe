// The legacy emitter that places new particles at random points of an
// ellipsoid shell around the emitter (class 15). Its random values come from
// gEllipsoidEmitterRand, in a fixed order per particle.
#pragma once

#include "Runtime/ParticlesLegacy/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
public:
    EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    ~EllipsoidParticleEmitter() override;

    int GetClassIDVirtualInternal() const override { return 15; }
    static int GetClassIDStatic() { return 15; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // The emitter's fields, then "m_Ellipsoid" and "m_MinEmitterRange".
    DECLARE_OBJECT_SERIALIZE()

    void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& localRotation, int firstIndex) override;
    void SetupParticle(Particle& particle, const Vector3f& velocityOffset, const Matrix3x3f& localRotation, float deltaTime);

    Vector3f m_Ellipsoid;    // semi-axes along the emitter's x, y, z
    float m_MinEmitterRange; // 0 fills the ellipsoid, 1 emits on its surface
};

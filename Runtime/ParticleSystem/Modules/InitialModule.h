// The start values of new particles (lifetime, speed, colour, size,
// rotation), the gravity modifier, the inherited share of the emitter's
// velocity and the particle limit; its generator makes the start values
// random and gives every particle its seed. Every system runs it, whatever
// its stored "enabled" says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"

class ParticleSystem;
class ParticleSystemParticles;

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();

    // Both seed the generator with "randomSeed", or a fresh global seed when it is 0.
    void AwakeFromLoad(ParticleSystem* system, const ParticleSystemReadOnlyState& readOnlyState);
    void ResetSeed(const ParticleSystemReadOnlyState& readOnlyState);
    Rand& GetRandom() { return m_Random; }

    // The frame's gravity (the state's copy of the physics gravity) times the
    // modifier, in simulation space.
    Vector3f GetGravity(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state) const;

    // Start values of particles fromIndex .. the end of the arrays, at the
    // origin of emitMatrix along its forward axis; t is the emission's cycle time.
    void Start(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
               const Matrix4x4f& emitMatrix, size_t fromIndex, float t);
    // Gravity, then the animated velocity and rotational speed cleared.
    void Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
                size_t fromIndex, size_t toIndex, float dt) const;
    // Appends the particles of one recorded emission that are still alive.
    void GenerateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                            ParticleSystemParticles& particles, const ParticleSystemEmitReplay& replay);

    // The start lifetime's scalar into [0.05, 100000], the start size's at
    // least 0, the particle limit into [0, kMaxParticleLimit].
    void CheckConsistency();

    // The most particles a stored limit may ask for: beyond it a system's
    // buffers would take gigabytes.
    static constexpr int32_t kMaxParticleLimit = 1000000;

    static const char* GetTypeString() { return "InitialModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    // "enabled" (always written true, aligned), the curves and the colour,
    // "gravityModifier", "inheritVelocity", "maxNumParticles"; no alignment after.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        m_Enabled = true;
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(m_Lifetime, "startLifetime");
        transfer.Transfer(m_Speed, "startSpeed");
        transfer.Transfer(m_Color, "startColor");
        transfer.Transfer(m_Size, "startSize");
        transfer.Transfer(m_Rotation, "startRotation");
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_GravityModifier, "gravityModifier");
            transfer.Transfer(m_InheritVelocity, "inheritVelocity");
            transfer.Transfer(m_MaxNumParticles, "maxNumParticles");
        }
    }

    MinMaxCurve& GetLifeTimeCurve() { return m_Lifetime; }
    const MinMaxCurve& GetLifeTimeCurve() const { return m_Lifetime; }
    MinMaxCurve& GetSpeedCurve() { return m_Speed; }
    const MinMaxCurve& GetSpeedCurve() const { return m_Speed; }
    MinMaxCurve& GetSizeCurve() { return m_Size; }
    const MinMaxCurve& GetSizeCurve() const { return m_Size; }
    MinMaxCurve& GetRotationCurve() { return m_Rotation; }
    const MinMaxCurve& GetRotationCurve() const { return m_Rotation; }
    MinMaxGradient& GetColor() { return m_Color; }
    const MinMaxGradient& GetColor() const { return m_Color; }
    float GetGravityModifier() const { return m_GravityModifier; }
    void SetGravityModifier(float value) { m_GravityModifier = value; }
    float GetInheritVelocity() const { return m_InheritVelocity; }
    void SetInheritVelocity(float value) { m_InheritVelocity = value; }
    int GetMaxNumParticles() const { return m_MaxNumParticles; }
    void SetMaxNumParticles(int value) { m_MaxNumParticles = value; }

private:
    MinMaxCurve m_Lifetime;
    MinMaxCurve m_Speed;
    MinMaxGradient m_Color;
    MinMaxCurve m_Size;
    MinMaxCurve m_Rotation;
    float m_GravityModifier;
    float m_InheritVelocity;
    int32_t m_MaxNumParticles;
    Rand m_Random;
};

// The emitter base of the legacy particles (class 88, abstract): it owns the
// particle array, times the emission and drives the animator, the world
// collider and the renderer on its game object once a frame. The live
// emitters form one list in activation order; the per-frame update walks it.
// Main thread only.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticlesLegacy/Particle.h"
#include "Runtime/Utilities/LinkedList.h"

// The generators of the legacy particles, each back at its seed after every
// level load.
extern Rand gEmitterRand;          // emission rates (seed 5)
extern Rand gEllipsoidEmitterRand; // the ellipsoid emitter (seed 3)
extern Rand gMeshEmitterRand;      // the mesh emitter (seed 4)
extern Rand gParticleAnimRand;     // the animator's random force (seed 2)
void ResetRandSeedForEmitter();
void ResetEllipsoidEmitterRand();
void ResetRandSeedForMeshParticleEmitter();
void ResetRandSeed();

class ParticleEmitter : public Orvik::Component
{
public:
    ParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    ~ParticleEmitter() override;

    int GetClassIDVirtualInternal() const override { return 88; }
    static int GetClassIDStatic() { return 88; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    // Version 2; version-1 data stored the emitter velocity scale 40 times larger.
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Orvik::DeactivateOperation operation) override;

    // Fills the particles from firstIndex to the end and grows the bounds by
    // each new position.
    virtual void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& localRotation,
                                int firstIndex) = 0;

    // Every live emitter once, in list order; nothing below 0.0001 s.
    static void UpdateAllParticleSystems();
    // One emitter: emission, then its animator, collider and renderer.
    void UpdateParticleSystem(float deltaTime);
    void TimedEmit(float deltaTime);
    void Emit(unsigned count, float invDeltaTime);
    // One particle exactly as given; rotations in degrees.
    void Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy, const ColorRGBA32& color, float rotation,
              float angularVelocity);
    void CalcOffsets(Vector3f& velocityOffset, Matrix3x3f& localRotation, float invDeltaTime);
    void InitParticleEnergy(Rand& rand, Particle& particle, float deltaTime);
    void ClearParticles();
    void ResetEmitterPos();
    void SetEmit(bool on);
    bool IsEmitting() const { return m_Emit; }
    void SetEnabled(bool on) { m_Enabled = on; }
    bool GetEnabled() const { return m_Enabled; }
    void UpdateManagerState(bool active);
    bool IsInLiveList() const { return m_EmittersListNode.IsInList(); }
    void ReadParticles(SimpleParticle* out, int start, int count) const;
    void WriteParticles(const SimpleParticle* in, int count);

    ParticleArray& GetParticles() { return m_Particles; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    int GetParticleCount() const { return static_cast<int>(m_Particles.size()); }
    PrivateParticleInfo& GetPrivateInfo() { return m_PrivateInfo; }
    const Vector3f& GetEmitterPos() const { return m_EmitterPos; }
    const Vector3f& GetPrevEmitterPos() const { return m_PrevEmitterPos; }
    float GetEmissionFrac() const { return m_EmissionFrac; }

    // The settings, as stored.
    float minSize, maxSize;
    float minEnergy, maxEnergy;
    float minEmission, maxEmission;
    float emitterVelocityScale;
    Vector3f worldVelocity, localVelocity, tangentVelocity, rndVelocity;
    bool useWorldSpace;
    bool rndRotation;
    float rndAngularVelocity; // degrees per second
    float angularVelocity;    // degrees per second
    bool m_OneShot;

protected:
    // The transform's world position in world space, else the origin.
    Vector3f CurrentEmitterPosition() const;
    // The frame's delta time as scripts read it.
    static float FrameDeltaTime();

    Vector3f m_EmitterPos;
    Vector3f m_PrevEmitterPos;
    ParticleArray m_Particles;
    PrivateParticleInfo m_PrivateInfo;
    float m_EmissionFrac;
    bool m_Enabled;
    bool m_Emit;
    bool m_FirstFrame;

private:
    // Takes the emitter out of the live list; a walk of the list in progress
    // moves on past it.
    void Unlink();
    ListNode<ParticleEmitter> m_EmittersListNode;
};

// The live emitters (tests count them).
int CountLiveParticleEmitters();

// The legacy component that ages, moves, grows, spins and colours the
// particles of the emitter on its game object (class 12), and can destroy the
// game object once the effect is over. The emitter calls it each frame.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ParticlesLegacy/Particle.h"

class ParticleAnimator : public Orvik::Component
{
public:
    enum
    {
        kColorKeys = 5
    };
    enum AutodestructState
    {
        kAutodestructOff = 0,
        kAutodestructArmed = 1, // no particle seen yet
        kAutodestructHadParticles = 2,
    };

    ParticleAnimator(MemLabelId label, ObjectCreationMode mode);
    ~ParticleAnimator() override;

    int GetClassIDVirtualInternal() const override { return 12; }
    static int GetClassIDStatic() { return 12; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // Damping is clamped to [0, 1] after every transfer.
    DECLARE_OBJECT_SERIALIZE()

    void UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime);
    void UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime) const;
    bool WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const;
    void GetColorAnimation(ColorRGBAf* colors) const;
    void SetColorAnimation(const ColorRGBAf* colors);
    // As loading sets it: on arms an animator that is off and keeps one that
    // has seen particles.
    void SetAutodestruct(bool on);
    // As scripts set it: on always arms anew (so the next update with
    // particles records them again), off disarms.
    void SetAutodestructFromScript(bool on) { m_AutodestructState = on ? kAutodestructArmed : kAutodestructOff; }
    int GetAutodestructState() const { return m_AutodestructState; }

    // How an autodestructing animator destroys its game object: the delayed
    // calls' DestroyObjectDelayed, which the player core sets.
    typedef void DestroyObjectDelayedFunction(Object* object, float delay);
    static void SetDestroyObjectDelayedFunction(DestroyObjectDelayedFunction* function);

    Vector3f worldRotationAxis; // radians per second about world axes
    Vector3f localRotationAxis; // about the emitter's axes
    Vector3f rndForce;
    Vector3f force;
    float damping; // share of the velocity kept per second, in [0, 1]
    float sizeGrow;
    ColorRGBA32 colorAnimation[kColorKeys];
    bool doesAnimateColor;
    bool stopSimulation;

private:
    int m_AutodestructState;
};

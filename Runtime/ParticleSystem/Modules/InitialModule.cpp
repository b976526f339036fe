/*
 * Gives new particles their start values and applies gravity to them afterwards. Start fills
 * particles already appended to the arrays, while GenerateProcedural appends the ones still alive
 * from a recorded emission; both read the curves at the emission's place in the cycle and finish
 * with FillParticle. Their random values come from m_Random, which advances with every draw, so
 * the order of draws decides what a particle gets until ResetSeed restarts the sequence. Update
 * runs on existing particles and also resets the per-step channels.
 */
#include "Runtime/ParticleSystem/Modules/InitialModule.h"

#include <algorithm>

#include "Runtime/ParticleSystem/ParticleSystemClamps.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemUtils.h"

namespace
{
const float kMinStartLifetime = 0.05f;
const float kMaxStartLifetime = 100000.0f;
// Compared with a squared length, which saves a square root; it corresponds to a velocity step of
// about 0.0001.
const float kMinGravityStepSqr = 9.999999e-9f;

// One draw: the start value r (the low 23 bits as a float in [0, 1]) and
// the random byte m (bits 15 to 22) of the same output.
struct StartDraw
{
    float r;
    uint32_t m;
};

// The byte is the top eight of the 23 bits behind r, so the two rise together: with only bit 22
// set, m is 128 and r about 0.5. Colour, size, lifetime and rotation of a particle are therefore
// correlated, not independent.
StartDraw Draw(Rand& random)
{
    const uint32_t word = random.Get();
    return {Rand::GetFloatFromInt(word), (word >> 15) & 255u};
}

// Start steps 4 to 7 for particle i: position, forward velocity, the
// optional channels, the seed from a second draw.
void FillParticle(ParticleSystemParticles& particles, size_t i, const Matrix4x4f& emitMatrix, Rand& random)
{
    particles.position[i] = emitMatrix.GetPosition();
    // Only the emit matrix's forward axis; the start speed curve is not applied here.
    particles.velocity[i] = emitMatrix.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    particles.animatedVelocity[i] = Vector3f::zero;
    if (particles.usesRotationalSpeed)
        particles.rotationalSpeed[i] = 0.0f;
    particles.randomSeed[i] = random.Get();
    if (particles.usesAxisOfRotation)
        particles.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
    for (int a = 0; a < particles.numEmitAccumulators; ++a)
        particles.emitAccumulator[a][i] = 0.0f;
}
} // namespace

InitialModule::InitialModule() : ParticleSystemModule(true), m_GravityModifier(0.0f), m_InheritVelocity(0.0f), m_MaxNumParticles(1000) {}

void InitialModule::AwakeFromLoad(ParticleSystem*, const ParticleSystemReadOnlyState& readOnlyState)
{
    ResetSeed(readOnlyState);
}

void InitialModule::ResetSeed(const ParticleSystemReadOnlyState& readOnlyState)
{
    m_Random.SetSeed(readOnlyState.randomSeed != 0 ? readOnlyState.randomSeed : GetGlobalRandomSeed());
}

Vector3f InitialModule::GetGravity(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state) const
{
    const Vector3f g = state.gravity * m_GravityModifier;
    // The state's worldToLocal is always the general inverse of its
    // localToWorld (both are set together): no inversion per step.
    return readOnlyState.moveWithTransform ? state.worldToLocal.MultiplyVector3(g) : g;
}

void InitialModule::Start(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState&, ParticleSystemParticles& particles,
                          const Matrix4x4f& emitMatrix, size_t fromIndex, float t)
{
    // Position in the cycle, shared by all particles of this call: t = 2.5 in a cycle of 5 seconds
    // reads the curves at 0.5.
    const float u = t / readOnlyState.lengthInSec;
    const size_t count = particles.array_size();
    for (size_t i = fromIndex; i < count; ++i)
    {
        const StartDraw draw = Draw(m_Random);
        const ColorRGBA32 color = Evaluate(m_Color, u, draw.m);
        const float size = Evaluate(m_Size, u, draw.r);
        const float lifetime = Evaluate(m_Lifetime, u, draw.r);
        const float rotation = Evaluate(m_Rotation, u, draw.r);
        // Both fields start equal, which makes the normalized age 0; later code needs
        // startLifetime unchanged to work out the age.
        particles.lifetime[i] = particles.startLifetime[i] = RaiseParticleSetting(lifetime, 0.0f);
        particles.size[i] = RaiseParticleSetting(size, 0.0f);
        particles.rotation[i] = rotation;
        particles.color[i] = color;
        FillParticle(particles, i, emitMatrix, m_Random);
    }
}

void InitialModule::Update(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                           ParticleSystemParticles& particles, size_t fromIndex, size_t toIndex, float dt) const
{
    const Vector3f step = GetGravity(readOnlyState, state) * dt;
    // A gravity modifier of 0 gives a zero step and skips the loop.
    if (SqrMagnitude(step) > kMinGravityStepSqr)
    {
        for (size_t i = fromIndex; i < toIndex; ++i)
            particles.velocity[i] += step;
    }
    // These channels hold one step's values only. Whatever was added to them before this point in
    // the step is lost, so contributions must come after.
    for (size_t i = fromIndex; i < toIndex; ++i)
        particles.animatedVelocity[i] = Vector3f::zero;
    if (particles.usesRotationalSpeed)
    {
        for (size_t i = fromIndex; i < toIndex; ++i)
            particles.rotationalSpeed[i] = 0.0f;
    }
}

void InitialModule::GenerateProcedural(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state,
                                       ParticleSystemParticles& particles, const ParticleSystemEmitReplay& replay)
{
    const float u = replay.t / readOnlyState.lengthInSec;
    const Matrix4x4f emitMatrix = readOnlyState.moveWithTransform ? Matrix4x4f::identity : state.localToWorld;
    // Room for the whole record at once; what does not live is cut off after.
    size_t index = particles.array_size();
    // A negative count is treated as 0, since the cast to size_t would turn it into a huge size.
    particles.array_resize(index + static_cast<size_t>(std::max(replay.particlesToEmit, 0)));
    for (int i = 0; i < replay.particlesToEmit; ++i)
    {
        const StartDraw draw = Draw(m_Random);
        const ColorRGBA32 color = Evaluate(m_Color, u, draw.m);
        const float size = Evaluate(m_Size, u, draw.r);
        const float lifetime = Evaluate(m_Lifetime, u, draw.r);
        const float rotation = Evaluate(m_Rotation, u, draw.r);
        const float startLifetime = RaiseParticleSetting(lifetime, 0.0f);
        // The first numContinuous particles are spread over the emitting step, so each is a gap
        // older than the one before; the rest age by aliveTime alone. With a lifetime of 2,
        // aliveTime 1.5, offset 0.5 and gap 0.1, particle 0 has 0.45 seconds left, while particle
        // 5 comes to -0.05 and is dropped.
        float remaining = startLifetime - replay.aliveTime;
        if (static_cast<size_t>(i) < replay.numContinuous)
            remaining -= (static_cast<float>(i) + replay.emissionOffset) * replay.emissionGap;
        // Written as a negation so that a NaN is dropped too. The index stays put for a dropped
        // particle, which keeps the survivors packed.
        if (!(remaining >= 0.0f))
            continue;
        particles.lifetime[index] = remaining;
        particles.startLifetime[index] = startLifetime;
        particles.size[index] = RaiseParticleSetting(size, 0.0f);
        particles.rotation[index] = rotation;
        particles.color[index] = color;
        FillParticle(particles, index, emitMatrix, m_Random);
        ++index;
    }
    particles.array_resize(index);
}

void InitialModule::CheckConsistency()
{
    m_Lifetime.scalar = ClampParticleSetting(m_Lifetime.scalar, kMinStartLifetime, kMaxStartLifetime);
    // Must follow the clamp, because the scalar is an input of the polynomial form.
    BuildCurves(m_Lifetime.polyCurves, m_Lifetime.editorCurves, m_Lifetime.scalar, m_Lifetime.minMaxState);
    m_Size.scalar = RaiseParticleSetting(m_Size.scalar, 0.0f);
    BuildCurves(m_Size.polyCurves, m_Size.editorCurves, m_Size.scalar, m_Size.minMaxState);
    m_MaxNumParticles = std::clamp(m_MaxNumParticles, 0, kMaxParticleLimit);
}

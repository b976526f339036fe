#include "Runtime/ParticlesLegacy/ParticleAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
ParticleAnimator::DestroyObjectDelayedFunction* gDestroyObjectDelayed = nullptr;

uint32_t Packed(const ColorRGBA32& c)
{
    return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16 |
           static_cast<uint32_t>(c.a) << 24;
}

// The blend of two packed colours with weight w / 256, in wrapping 32-bit
// arithmetic on two channels at a time.
uint32_t BlendPacked(uint32_t c0, uint32_t c1, uint32_t w)
{
    const uint32_t redBlue = (((((c1 & 0x00FF00FFu) - (c0 & 0x00FF00FFu)) * w) >> 8) + (c0 & 0x00FF00FFu)) & 0x00FF00FFu;
    const uint32_t greenAlpha = ((((c1 >> 8) & 0x00FF00FFu) - ((c0 & 0xFF00FF00u) >> 8)) * w + (c0 & 0xFF00FF00u)) & 0xFF00FF00u;
    return redBlue | greenAlpha;
}
} // namespace

void ParticleAnimator::SetDestroyObjectDelayedFunction(DestroyObjectDelayedFunction* function)
{
    gDestroyObjectDelayed = function;
}

ParticleAnimator::ParticleAnimator(MemLabelId label, ObjectCreationMode mode)
    : Orvik::Component(label, mode), worldRotationAxis(Vector3f::zero), localRotationAxis(Vector3f::zero), rndForce(Vector3f::zero),
      force(Vector3f::zero), damping(1.0f), sizeGrow(0.0f), doesAnimateColor(true), stopSimulation(false),
      m_AutodestructState(kAutodestructOff)
{
    const uint8_t alphas[kColorKeys] = {10, 180, 255, 180, 10};
    for (int i = 0; i < kColorKeys; ++i)
        colorAnimation[i] = ColorRGBA32(255, 255, 255, alphas[i]);
}

ParticleAnimator::~ParticleAnimator() {}

Object* ParticleAnimator::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ParticleAnimator, label)(label, mode);
}

void ParticleAnimator::RegisterClass()
{
    Object::RegisterClass(12, CLASS_Component, "ParticleAnimator", sizeof(ParticleAnimator), PRODUCE, false, false);
}

void ParticleAnimator::InitializeClass()
{
    GlobalCallbacks::Get().afterSceneLoaded.Register(ResetRandSeed);
}

void ParticleAnimator::CleanupClass()
{
    GlobalCallbacks::Get().afterSceneLoaded.Unregister(ResetRandSeed);
}

template <class TransferFunction> void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    static const char* const kNames[kColorKeys] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]", "colorAnimation[3]",
                                                   "colorAnimation[4]"};
    transfer.Transfer(doesAnimateColor, "Does Animate Color?");
    transfer.Align();
    for (int i = 0; i < kColorKeys; ++i)
        transfer.Transfer(colorAnimation[i], kNames[i], kMetaReferenceDisplay);
    transfer.Transfer(worldRotationAxis, "worldRotationAxis");
    transfer.Transfer(localRotationAxis, "localRotationAxis");
    transfer.Transfer(sizeGrow, "sizeGrow", kMetaReferenceDisplay);
    transfer.Transfer(rndForce, "rndForce", kMetaReferenceDisplay);
    transfer.Transfer(force, "force", kMetaReferenceDisplay);
    transfer.Transfer(damping, "damping", kMetaReferenceDisplay);
    transfer.Transfer(stopSimulation, "stopSimulation", kHideInEditorMask);
    bool autodestruct = m_AutodestructState != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    if (transfer.IsReading())
        SetAutodestruct(autodestruct);
    // NaN becomes 0.
    damping = damping > 0.0f ? std::min(damping, 1.0f) : 0.0f;
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)

void ParticleAnimator::SetAutodestruct(bool on)
{
    if (!on)
        m_AutodestructState = kAutodestructOff;
    else if (m_AutodestructState == kAutodestructOff)
        m_AutodestructState = kAutodestructArmed;
}

bool ParticleAnimator::WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const
{
    return m_AutodestructState != kAutodestructOff && IsWorldPlaying() &&
           (m_AutodestructState == kAutodestructHadParticles || (info.hadEverEmitOn && !info.isEmitOn));
}

void ParticleAnimator::UpdateAnimator(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime)
{
    if (particles.empty())
    {
        if (WillAutoDestructIfNoParticles(info) && gDestroyObjectDelayed != nullptr && GetGameObjectPtr() != nullptr)
            gDestroyObjectDelayed(GetGameObjectPtr(), -100.0f);
        return;
    }
    if (m_AutodestructState == kAutodestructArmed)
        m_AutodestructState = kAutodestructHadParticles;
    if (stopSimulation)
        return;
    info.aabb.Init();
    UpdateParticles(particles, info, deltaTime);
    info.maxParticleSize =
        sizeGrow >= 0.0f ? info.maxEmitterParticleSize * std::pow(sizeGrow + 1.0f, info.maxEnergy) : info.maxEmitterParticleSize;
}

void ParticleAnimator::UpdateParticles(ParticleArray& particles, PrivateParticleInfo& info, float deltaTime) const
{
    const float dt = deltaTime;
    const Vector3f forceStep = force * dt;
    const Vector3f randomStep = rndForce * dt;
    Vector3f axis;
    Transform* transform = QueryTransform();
    if (info.useWorldSpace)
        axis = worldRotationAxis + (transform != nullptr ? transform->TransformDirection(localRotationAxis) : localRotationAxis);
    else
        axis = localRotationAxis + (transform != nullptr ? transform->InverseTransformDirection(worldRotationAxis) : worldRotationAxis);
    const Vector3f axisStep = axis * dt;
    const float damp = std::pow(damping, dt);
    const float grow = std::pow(1.0f + sizeGrow, dt);
    uint32_t ramp[kColorKeys];
    for (int i = 0; i < kColorKeys; ++i)
        ramp[i] = Packed(colorAnimation[kColorKeys - 1 - i]);

    // The bounds and the generator live in locals during the loop (the
    // compiler cannot know that the particles do not overlap them).
    MinMaxAABB bounds = info.aabb;
    Rand rand = gParticleAnimRand;
    size_t count = particles.size();
    for (size_t i = 0; i < count;)
    {
        Particle& p = particles[i];
        p.energy -= dt;
        if (p.energy <= 0.0f)
        {
            p = particles[count - 1];
            --count;
            continue;
        }
        if (doesAnimateColor)
        {
            // A ratio that is not a number (energies from scripts) counts as
            // the newborn end of the ramp, so the key stays within 0..3.
            float f = std::min(p.energy * 4.0f / p.startEnergy, 3.99999f);
            if (!(f >= 0.0f))
                f = std::isnan(f) ? 3.99999f : 0.0f;
            const int k = static_cast<int>(f);
            const uint32_t w = static_cast<uint32_t>(static_cast<int>((f - static_cast<float>(k)) * 255.0f + 0.5f));
            p.color = ColorRGBA32(BlendPacked(ramp[k], ramp[k + 1], w));
        }
        const float rx = rand.GetFloat();
        const float ry = rand.GetFloat();
        const float rz = rand.GetFloat();
        const Vector3f v((1.0f - rx) * randomStep.x + rx * -randomStep.x + p.velocity.x * damp + forceStep.x,
                         (1.0f - ry) * randomStep.y + ry * -randomStep.y + p.velocity.y * damp + forceStep.y,
                         (1.0f - rz) * randomStep.z + rz * -randomStep.z + p.velocity.z * damp + forceStep.z);
        p.velocity = v + Cross(axisStep, v);
        p.position += p.velocity * dt;
        p.size *= grow;
        bounds.Encapsulate(p.position);
        p.rotation += p.angularVelocity * dt;
        ++i;
    }
    gParticleAnimRand = rand;
    info.aabb = bounds;
    particles.resize_uninitialized(count);
}

void ParticleAnimator::GetColorAnimation(ColorRGBAf* colors) const
{
    for (int i = 0; i < kColorKeys; ++i)
    {
        const ColorRGBA32& c = colorAnimation[i];
        colors[i] = ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
}

void ParticleAnimator::SetColorAnimation(const ColorRGBAf* colors)
{
    for (int i = 0; i < kColorKeys; ++i)
        colorAnimation[i] = ColorRGBA32(LegacyChannelToByte(colors[i].r), LegacyChannelToByte(colors[i].g),
                                        LegacyChannelToByte(colors[i].b), LegacyChannelToByte(colors[i].a));
}

void RegisterClass_ParticleAnimator()
{
    RegisterInitializeClassCallback(12, ParticleAnimator::RegisterClass, ParticleAnimator::InitializeClass, nullptr,
                                    ParticleAnimator::CleanupClass);
}

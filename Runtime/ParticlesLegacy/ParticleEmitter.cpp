/*
 * Runs emitters once per frame: the static walk goes over a linked list of active emitters and
 * updates each one. An update copies the settings into the private info, emits new particles, then
 * hands the same particle array to the animator, the collider and the renderer of the game object,
 * in that order. Emission grows the array and lets SetupParticles fill the new slots. List
 * membership must follow the active state, so code that changes that state ends in
 * UpdateManagerState or Unlink. Scripts read and write particles as a second form, with angles in
 * degrees and colours as floats.
 */
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticlesLegacy/ParticleAnimator.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/WorldParticleCollider.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

// Each starting seed is repeated in the matching reset function below. Change both together, or
// the sequence after a reset will differ from the one after a fresh start.
Rand gEmitterRand(5);
Rand gEllipsoidEmitterRand(3);
Rand gMeshEmitterRand(4);
Rand gParticleAnimRand(2);

void ResetRandSeedForEmitter()
{
    gEmitterRand.SetSeed(5);
}
void ResetEllipsoidEmitterRand()
{
    gEllipsoidEmitterRand.SetSeed(3);
}
void ResetRandSeedForMeshParticleEmitter()
{
    gMeshEmitterRand.SetSeed(4);
}
void ResetRandSeed()
{
    gParticleAnimRand.SetSeed(2);
}

namespace
{
// The list links nodes that live inside the emitters themselves, so an emitter has to leave the
// list before its memory goes.
List<ParticleEmitter> gActiveEmitters;
// The next node of the walk in progress (null outside a walk); an emitter that
// leaves the list while it is the next moves it on.
ListElement* gWalkNext = nullptr;

const float kDegreesToRadians = 2.0f * 3.14159265358979f / 360.0f;
const float kRadiansToDegrees = 0.5f / 3.14159265358979f * 360.0f;

// Infinity comes out as 1e20, so sums made with the result stay finite. The test must keep this
// form: a NaN fails the comparison and takes the 0 branch.
float ClampEnergy(float value)
{
    // NaN becomes 0.
    return value > 0.0f ? std::min(value, 1e20f) : 0.0f;
}

// Both particle forms start with the same fields at the same places, up to
// the colour: they are moved as one block, and the rotations, the start
// energy and the colour written over it.
constexpr size_t kSharedPrefix = offsetof(Particle, color);
// ReadParticles and WriteParticles copy everything before the colour with one memcpy. Moving a
// leading field in just one of the two forms stops the build here instead of mixing up fields at
// run time.
static_assert(offsetof(SimpleParticle, position) == offsetof(Particle, position) &&
                  offsetof(SimpleParticle, velocity) == offsetof(Particle, velocity) &&
                  offsetof(SimpleParticle, size) == offsetof(Particle, size) &&
                  offsetof(SimpleParticle, rotation) == offsetof(Particle, rotation) &&
                  offsetof(SimpleParticle, angularVelocity) == offsetof(Particle, angularVelocity) &&
                  offsetof(SimpleParticle, energy) == offsetof(Particle, energy) &&
                  offsetof(SimpleParticle, startEnergy) == offsetof(Particle, startEnergy) &&
                  offsetof(SimpleParticle, color) == kSharedPrefix,
              "the two particle forms share their leading fields");
static_assert(std::is_trivially_copyable_v<Particle> && std::is_trivially_copyable_v<SimpleParticle>, "particles are moved as bytes");

// A script colour as bytes, each channel as LegacyChannelToByte makes it:
// with SSE2 all four at once and without a branch (maxps with 0 drops NaN
// and negatives as the scalar max does, minps with 1 caps at exactly 255).
inline ColorRGBA32 ScriptColorToBytes(const ColorRGBAf& c)
{
#if defined(__SSE2__)
    static_assert(sizeof(ColorRGBAf) == 16 && sizeof(ColorRGBA32) == 4, "colours are four packed channels");
    __m128 v = _mm_loadu_ps(&c.r);
    // The operand order matters: maxps returns its second operand when either one is NaN, so zero
    // has to come second.
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    // Adding a half before the truncating conversion rounds to nearest: a channel of 0.5 becomes
    // 127.5, then 128.0, and is stored as 128.
    v = _mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    // The two packs narrow 32 bits to 16 and then to 8. They saturate, but the values already lie
    // in 0 to 255, so nothing changes; the low four bytes end up as r, g, b, a.
    const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(v), _mm_setzero_si128());
    const uint32_t packed = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    ColorRGBA32 bytes;
    std::memcpy(static_cast<void*>(&bytes), &packed, sizeof(bytes));
    return bytes;
#else
    return ColorRGBA32(LegacyChannelToByte(c.r), LegacyChannelToByte(c.g), LegacyChannelToByte(c.b), LegacyChannelToByte(c.a));
#endif
}

// The script-side value of each colour byte, byte / 255.
struct ByteChannelTable
{
    float value[256];
    ByteChannelTable()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = static_cast<float>(i) / 255.0f;
    }
};

} // namespace

// Counts the emitters linked for updating; one that exists but has been unlinked is not included.
int CountLiveParticleEmitters()
{
    return static_cast<int>(gActiveEmitters.size_slow());
}

// A new emitter is not yet in the list; AwakeFromLoad links it if it is active. m_FirstFrame
// starts true so that the first emission sets both emitter positions before their difference is
// used.
ParticleEmitter::ParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Orvik::Component(label, mode), minSize(0.1f), maxSize(0.1f), minEnergy(3.0f), maxEnergy(3.0f), minEmission(50.0f), maxEmission(50.0f),
      emitterVelocityScale(0.05f), worldVelocity(Vector3f::zero), localVelocity(Vector3f::zero), tangentVelocity(Vector3f::zero),
      rndVelocity(Vector3f::zero), useWorldSpace(true), rndRotation(false), rndAngularVelocity(0.0f), angularVelocity(0.0f),
      m_OneShot(false), m_EmitterPos(Vector3f::zero), m_PrevEmitterPos(Vector3f::zero), m_Particles(kMemParticles), m_EmissionFrac(0.0f),
      m_Enabled(true), m_Emit(true), m_FirstFrame(true), m_EmittersListNode(this)
{
}

// Without this the list, and possibly the walk's cursor, would keep pointing at a node in freed
// memory.
ParticleEmitter::~ParticleEmitter()
{
    Unlink();
}

void ParticleEmitter::RegisterClass()
{
    Object::RegisterClass(88, CLASS_Component, "ParticleEmitter", sizeof(ParticleEmitter), nullptr, true, false);
}

void ParticleEmitter::InitializeClass()
{
    // Restarts the emission sequence after a scene load, so the same scene draws the same random
    // numbers. CleanupClass must unregister this same function.
    GlobalCallbacks::Get().afterSceneLoaded.Register(ResetRandSeedForEmitter);
}

void ParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().afterSceneLoaded.Unregister(ResetRandSeedForEmitter);
}

template <class TransferFunction> void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_Emit, "m_Emit", kMetaReferenceDisplay);
    transfer.Align();
    transfer.Transfer(minSize, "minSize", kMetaReferenceDisplay);
    transfer.Transfer(maxSize, "maxSize", kMetaReferenceDisplay);
    transfer.Transfer(minEnergy, "minEnergy", kMetaReferenceDisplay);
    transfer.Transfer(maxEnergy, "maxEnergy", kMetaReferenceDisplay);
    transfer.Transfer(minEmission, "minEmission", kMetaReferenceDisplay);
    transfer.Transfer(maxEmission, "maxEmission", kMetaReferenceDisplay);
    transfer.Transfer(worldVelocity, "worldVelocity", kMetaReferenceDisplay);
    transfer.Transfer(localVelocity, "localVelocity", kMetaReferenceDisplay);
    transfer.Transfer(rndVelocity, "rndVelocity", kMetaReferenceDisplay);
    transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
    transfer.Transfer(tangentVelocity, "tangentVelocity");
    transfer.Transfer(angularVelocity, "angularVelocity", kMetaReferenceDisplay);
    transfer.Transfer(rndAngularVelocity, "rndAngularVelocity", kMetaReferenceDisplay);
    transfer.Transfer(rndRotation, "rndRotation", kMetaReferenceDisplay);
    transfer.Transfer(useWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
    // Version 1 data holds this scale 40 times larger: a stored 2.0 becomes 0.05, which is also
    // the constructor's default.
    if (transfer.IsOldVersion(1))
        emitterVelocityScale /= 40.0f;
}

IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

Vector3f ParticleEmitter::CurrentEmitterPosition() const
{
    // Particles simulated in local space are relative to the emitter, so its own position is
    // always the origin there.
    if (!useWorldSpace)
        return Vector3f::zero;
    Transform* transform = QueryTransform();
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

float ParticleEmitter::FrameDeltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

void ParticleEmitter::Unlink()
{
    if (!m_EmittersListNode.IsInList())
        return;
    // The cursor must move on before the node is removed, while its successor can still be read.
    // If A is being updated and B, the next, leaves the list, the walk goes on with C.
    if (gWalkNext == &m_EmittersListNode)
        gWalkNext = m_EmittersListNode.GetNext();
    m_EmittersListNode.RemoveFromList();
}

void ParticleEmitter::UpdateManagerState(bool active)
{
    // Does nothing when membership already matches, so callers may call it after any change
    // without linking a node twice.
    if (active == m_EmittersListNode.IsInList())
        return;
    if (active)
        gActiveEmitters.push_back(m_EmittersListNode);
    else
        Unlink();
}

void ParticleEmitter::UpdateAllParticleSystems()
{
    const float deltaTime = GetTimeManager().GetDeltaTime();
    // Written as a negated comparison so that NaN is turned away along with zero and tiny steps.
    if (!(deltaTime >= 0.0001f))
        return;
    // Emitters appended during the walk come before the sentinel and are
    // reached; one that leaves the list while next moves the cursor on.
    if (gActiveEmitters.empty())
        return;
    ListElement* const end = gActiveEmitters.back()->GetNext();
    ListElement* const previousNext = gWalkNext;
    for (ListElement* e = gActiveEmitters.front(); e != end; e = gWalkNext)
    {
        // Read before the update, because the update may destroy this emitter and its node with
        // it.
        gWalkNext = e->GetNext();
        static_cast<ListNode<ParticleEmitter>*>(e)->GetData()->UpdateParticleSystem(deltaTime);
    }
    gWalkNext = previousNext;
}

void ParticleEmitter::UpdateParticleSystem(float deltaTime)
{
    Orvik::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || !m_Enabled)
        return;

    // The animator and collider receive this copy, so it has to be filled before either is called.
    // hadEverEmitOn stays set after emission is switched off; Deactivate clears it.
    m_PrivateInfo.maxEmitterParticleSize = maxSize;
    m_PrivateInfo.maxParticleSize = maxSize;
    m_PrivateInfo.maxEnergy = ClampEnergy(maxEnergy);
    m_PrivateInfo.useWorldSpace = useWorldSpace;
    if (m_Emit)
        m_PrivateInfo.hadEverEmitOn = true;
    m_PrivateInfo.isEmitOn = m_Emit;

    ParticleAnimator* animator = go->QueryComponent<ParticleAnimator>();
    if (m_Emit)
    {
        // An empty one-shot emitter would otherwise fire a fresh burst here, and the animator
        // would never find the array empty and destroy the object.
        const bool waitForDestruction =
            animator != nullptr && m_OneShot && m_Particles.empty() && animator->WillAutoDestructIfNoParticles(m_PrivateInfo);
        if (!waitForDestruction)
            TimedEmit(deltaTime);
    }
    // Runs after emission, so particles born in this update are already animated in it.
    if (animator != nullptr)
        animator->UpdateAnimator(m_Particles, m_PrivateInfo, deltaTime);

    if (WorldParticleCollider* collider = go->QueryComponent<WorldParticleCollider>())
    {
        // The collision messages run scripts that may destroy this emitter.
        const int self = GetInstanceID();
        // The instance ID is saved beforehand because a member of a destroyed emitter can't be
        // read; looking the ID up tells whether the emitter survived. The game object is then
        // fetched again, as scripts may have changed that too.
        collider->UpdateParticleCollider(m_Particles, m_PrivateInfo, deltaTime);
        if (Object::IDToPointer(self) == nullptr)
            return;
        go = GetGameObjectPtr();
        if (go == nullptr)
            return;
    }
    if (ParticleRenderer* renderer = go->QueryComponent<ParticleRenderer>())
        renderer->UpdateParticleRenderer();
}

void ParticleEmitter::TimedEmit(float deltaTime)
{
    // A target that is negative or not a number (from data) reserves and
    // emits nothing.
    float wanted = m_OneShot ? maxEmission : maxEmission * maxEnergy;
    if (!(wanted >= 0.0f))
        wanted = 0.0f;
    // A continuous emitter needs room for rate times lifetime: the defaults, 50 and 3, give 150.
    // The added fraction rounds up, and as the float sum lands on 151, room is 151. A one-shot
    // rounds to nearest instead: 50 gives 50.5, then 50.
    const float target = std::min(16250.0f, wanted) + (m_OneShot ? 0.5f : 0.99999994f);
    const int room = static_cast<int>(target);
    m_Particles.reserve(static_cast<size_t>(room));

    const float r = gEmitterRand.GetFloat();
    // A draw of 0 gives maxEmission, and values near 1 approach minEmission. One number is drawn
    // per call even if nothing is emitted.
    float rate = (1.0f - r) * maxEmission + r * minEmission;
    rate = std::min(static_cast<float>(room), rate);

    int count = 0;
    if (m_OneShot)
    {
        // A one-shot emits its whole burst at once, and only when no particle is left from the
        // last one.
        if (m_Particles.empty() && rate > 0.0f)
            count = static_cast<int>(rate + 0.5f);
    }
    else
    {
        // The fraction left over is carried to the next frame, so low rates are not lost to
        // truncation. At 10 per second and 0.25 s steps, the first frame gets 2.5, emits 2 and
        // keeps 0.5; the next gets 3.0 and emits 3.
        const float a = rate * deltaTime + m_EmissionFrac;
        // The upper bound is the largest float below 2^31, which keeps the cast to int defined.
        // NaN fails the test as well and clears the carry.
        if (a > 0.0f && a < 2147483520.0f)
        {
            count = static_cast<int>(a);
            m_EmissionFrac = a - static_cast<float>(count);
        }
        else
        {
            m_EmissionFrac = 0.0f;
        }
    }
    // Can turn negative when scripts have added more particles than room allows; the check for
    // count above zero then skips emission. Particles cut off here are not made up later.
    count = std::min(count, room - GetParticleCount());

    if (useWorldSpace)
    {
        // Updated even in frames that emit nothing, so the difference between the two positions
        // spans one step and not the time since the last emission.
        m_PrevEmitterPos = m_EmitterPos;
        m_EmitterPos = CurrentEmitterPosition();
    }
    else
    {
        m_PrevEmitterPos = m_EmitterPos = Vector3f::zero;
    }
    if (count > 0)
        Emit(static_cast<unsigned>(count), (deltaTime > 0.00001f ? 1.0f / deltaTime : 1.0f));
}

void ParticleEmitter::Emit(unsigned count, float invDeltaTime)
{
    if (count == 0)
        return;
    if (m_FirstFrame)
    {
        // There is no earlier position yet. Setting both to the current one keeps the first
        // particles from inheriting a jump from the origin as velocity.
        m_EmitterPos = CurrentEmitterPosition();
        m_PrevEmitterPos = m_EmitterPos;
        m_FirstFrame = false;
    }
    // In 64 bits: a count near the 32-bit limit fills the emitter instead of
    // wrapping below the current count.
    const uint64_t current = m_Particles.size();
    const uint64_t newCount = std::min<uint64_t>(current + count, kMaxParticlesPerEmitter);
    if (newCount <= current)
        return;
    m_Particles.resize_initialized(static_cast<size_t>(newCount), Particle());

    Vector3f velocityOffset;
    Matrix3x3f localRotation;
    CalcOffsets(velocityOffset, localRotation, invDeltaTime);
    // The old count is the index of the first new particle, so existing ones are left alone.
    SetupParticles(m_Particles, velocityOffset, localRotation, static_cast<int>(current));
}

void ParticleEmitter::CalcOffsets(Vector3f& velocityOffset, Matrix3x3f& localRotation, float invDeltaTime)
{
    Transform* transform = QueryTransform();
    if (useWorldSpace)
    {
        m_EmitterPos = CurrentEmitterPosition();
        if (transform != nullptr)
            QuaternionToMatrix(transform->GetRotation(), localRotation);
        else
            localRotation.SetIdentity();
        // Particles inherit part of the emitter's motion: a move of 0.1 units in 0.02 s is 5 units
        // per second, and a scale of 0.05 adds 0.25 of it.
        velocityOffset = localRotation.MultiplyVector3(localVelocity) + worldVelocity +
                         (m_EmitterPos - m_PrevEmitterPos) * invDeltaTime * emitterVelocityScale;
    }
    else
    {
        localRotation.SetIdentity();
        // Here velocities are in the emitter's space, so the world velocity is turned into it, and
        // the emitter's own motion adds nothing.
        velocityOffset = localVelocity + (transform != nullptr ? transform->InverseTransformDirection(worldVelocity) : worldVelocity);
    }
}

void ParticleEmitter::Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy, const ColorRGBA32& color,
                           float rotation, float angularVelocityDegrees)
{
    // A particle that finds the emitter full is dropped without a message.
    if (GetParticleCount() >= kMaxParticlesPerEmitter)
        return;
    Particle p;
    p.position = position;
    p.velocity = velocity;
    p.size = size;
    p.rotation = rotation * kDegreesToRadians;
    p.angularVelocity = angularVelocityDegrees * kDegreesToRadians;
    p.energy = energy;
    p.startEnergy = energy;
    p.color = color;
    m_Particles.push_back(p);
    // Grows the bounds at once, so they cover the new particle before the next update.
    m_PrivateInfo.aabb.Encapsulate(position);
    UpdateManagerState(IsActive());
}

void ParticleEmitter::InitParticleEnergy(Rand& rand, Particle& particle, float deltaTime)
{
    const float r = rand.GetFloat();
    particle.startEnergy = ClampEnergy((1.0f - r) * maxEnergy + r * minEnergy);
    // Energy starts above startEnergy by the given time and a small margin, so even a particle
    // with a start energy of 0 begins with a positive value.
    particle.energy = deltaTime + particle.startEnergy + 0.001f;
}

void ParticleEmitter::ClearParticles()
{
    m_Particles.resize_uninitialized(0);
    UpdateManagerState(IsActive());
}

// Makes the previous and current positions equal, so a move made while the emitter was off gives
// no velocity to the next particles.
void ParticleEmitter::ResetEmitterPos()
{
    m_EmitterPos = CurrentEmitterPosition();
    m_PrevEmitterPos = m_EmitterPos;
}

void ParticleEmitter::SetEmit(bool on)
{
    // Switching on an emitter that is already on must not reach the position reset below, which
    // would drop the motion of the current frame.
    if (on == m_Emit)
        return;
    m_Emit = on;
    UpdateManagerState(IsActive());
    if (on)
        ResetEmitterPos();
}

void ParticleEmitter::Deactivate(Orvik::DeactivateOperation)
{
    m_PrivateInfo.hadEverEmitOn = false;
    Unlink();
}

void ParticleEmitter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Orvik::Component::AwakeFromLoad(mode);
    if (IsActive())
        ResetEmitterPos();
    // Emptying the array lets a one-shot fire again, since TimedEmit starts a burst only when it
    // is empty.
    if (m_OneShot)
        m_Particles.resize_uninitialized(0);
    UpdateManagerState(IsActive());
}

void ParticleEmitter::ReadParticles(SimpleParticle* out, int start, int count) const
{
    // The sum is made in 64 bits so that a large start and count can't wrap past the check. On
    // failure the output is left untouched.
    if (start < 0 || count < 0 || static_cast<int64_t>(start) + count > GetParticleCount())
    {
        ErrorString("Reading out of bounds particles");
        return;
    }
    // Each byte's channel value, the same quotient the division gives, made
    // once: four divisions a particle would cost more than the copy itself.
    static const ByteChannelTable s_Channels;
    const Particle* __restrict from = m_Particles.data() + start;
    SimpleParticle* __restrict to = out;
    for (int i = 0; i < count; ++i)
    {
        const Particle& p = from[i];
        SimpleParticle& s = to[i];
        std::memcpy(static_cast<void*>(&s), &p, kSharedPrefix);
        s.rotation = p.rotation * kRadiansToDegrees;
        s.angularVelocity = p.angularVelocity * kRadiansToDegrees;
        s.color =
            ColorRGBAf(s_Channels.value[p.color.r], s_Channels.value[p.color.g], s_Channels.value[p.color.b], s_Channels.value[p.color.a]);
    }
}

void ParticleEmitter::WriteParticles(const SimpleParticle* in, int count)
{
    if (count > kMaxParticlesPerEmitter)
    {
        ErrorString(Format("You are assigning more than %d particles", kMaxParticlesPerEmitter));
        count = kMaxParticlesPerEmitter;
    }
    count = std::max(count, 0);
    MinMaxAABB box;
    // Every slot below the kept count is written whole before it is kept, so
    // the array grows without first clearing what is overwritten anyway.
    m_Particles.resize_uninitialized(static_cast<size_t>(count));
    count = std::min(count, static_cast<int>(m_Particles.size()));
    Particle* __restrict particles = m_Particles.data();
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const SimpleParticle& s = in[i];
        // The slot index advances only for particles with energy above 0, so a dead one is
        // overwritten by the next. Energies 1, 0, 2 leave the first and third in slots 0 and 1,
        // with kept at 2.
        Particle& p = particles[kept];
        std::memcpy(static_cast<void*>(&p), &s, kSharedPrefix);
        p.rotation = s.rotation * kDegreesToRadians;
        p.angularVelocity = s.angularVelocity * kDegreesToRadians;
        // Keeps startEnergy from being below energy: an energy of 3 with a start energy of 2 is
        // stored with 3 for both.
        p.startEnergy = std::max(s.energy, s.startEnergy);
        p.color = ScriptColorToBytes(s.color);
        box.Encapsulate(s.position);
        kept += s.energy > 0.0f ? 1 : 0;
    }
    m_PrivateInfo.aabb = box;
    m_Particles.resize_uninitialized(static_cast<size_t>(kept));
}

void RegisterClass_ParticleEmitter()
{
    // The class ID must be the same 88 that RegisterClass passes.
    RegisterInitializeClassCallback(88, ParticleEmitter::RegisterClass, ParticleEmitter::InitializeClass, nullptr,
                                    ParticleEmitter::CleanupClass);
}

#include "Runtime/ParticlesLegacy/ParticleAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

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

// One stretch of the ramp, from c0 towards c1, held as c0's two channel
// pairs and the wrapping differences towards c1's: the blend with weight
// w / 256 is then two multiplications.
struct RampSegment
{
    uint32_t redBlue;
    uint32_t redBlueStep;
    uint32_t greenAlpha;
    uint32_t greenAlphaStep;
};

RampSegment MakeRampSegment(uint32_t c0, uint32_t c1)
{
    RampSegment s;
    s.redBlue = c0 & 0x00FF00FFu;
    s.redBlueStep = (c1 & 0x00FF00FFu) - s.redBlue;
    s.greenAlpha = c0 & 0xFF00FF00u;
    s.greenAlphaStep = ((c1 >> 8) & 0x00FF00FFu) - (s.greenAlpha >> 8);
    return s;
}

// The blend of the segment's two colours with weight w / 256, in wrapping
// 32-bit arithmetic on two channels at a time.
uint32_t Blend(const RampSegment& s, uint32_t w)
{
    return ((((s.redBlueStep * w) >> 8) + s.redBlue) & 0x00FF00FFu) | ((s.greenAlphaStep * w + s.greenAlpha) & 0xFF00FF00u);
}

// The ramp position of a life: f = min(energy x 4 / startEnergy, 3.99999),
// a ratio that is not a number counting as the newborn end and a negative
// one as the dying end, so the segment k = (int) f stays within 0..3; the
// weight is (int) ((f - k) x 255 + 0.5).
const float kRampEnd = 3.99999f;

void RampPlace(float energy, float startEnergy, int& k, uint32_t& w)
{
    float f = std::min(energy * 4.0f / startEnergy, kRampEnd);
    if (!(f >= 0.0f))
        f = std::isnan(f) ? kRampEnd : 0.0f;
    k = static_cast<int>(f);
    w = static_cast<uint32_t>(static_cast<int>((f - static_cast<float>(k)) * 255.0f + 0.5f));
}

void ColourOne(Particle& particle, const RampSegment* segments)
{
    int k;
    uint32_t w;
    RampPlace(particle.energy, particle.startEnergy, k, w);
    particle.color = ColorRGBA32(Blend(segments[k], w));
}

// Ages the particles, removing the dead ones (a dead particle takes the last
// one's place and that one is aged there, so the survivors keep the order
// of one walk that ages and moves each in turn), and colours each survivor
// when `segments` is given; four at a time where the processor has the
// vector unit and none of the four dies (the same operations in the same
// order, so the same bits as one at a time). The new count.
size_t AgeAndColour(Particle* particles, size_t count, float dt, const RampSegment* segments)
{
    size_t i = 0;
#if defined(__x86_64__)
    const __m128 step = _mm_set1_ps(dt), four = _mm_set1_ps(4.0f), end = _mm_set1_ps(kRampEnd), zero = _mm_setzero_ps();
    const __m128 scale = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    while (i + 4 <= count)
    {
        Particle* p = particles + i;
        const __m128 energy = _mm_sub_ps(_mm_setr_ps(p[0].energy, p[1].energy, p[2].energy, p[3].energy), step);
        if (_mm_movemask_ps(_mm_cmple_ps(energy, zero)) != 0)
        {
            // One of the four dies: the first of them alone.
            p[0].energy -= dt;
            if (p[0].energy <= 0.0f)
            {
                p[0] = particles[--count];
                continue;
            }
            if (segments != nullptr)
                ColourOne(p[0], segments);
            ++i;
            continue;
        }
        alignas(16) float energies[4];
        _mm_store_ps(energies, energy);
        for (int j = 0; j < 4; ++j)
            p[j].energy = energies[j];
        i += 4;
        if (segments == nullptr)
            continue;
        const __m128 start = _mm_setr_ps(p[0].startEnergy, p[1].startEnergy, p[2].startEnergy, p[3].startEnergy);
        // min takes its second operand where the first is not a number, so
        // such a ratio becomes the newborn end; max then lifts negatives to 0.
        const __m128 f = _mm_max_ps(_mm_min_ps(_mm_div_ps(_mm_mul_ps(energy, four), start), end), zero);
        const __m128i k = _mm_cvttps_epi32(f);
        const __m128i w = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(f, _mm_cvtepi32_ps(k)), scale), half));
        alignas(16) int32_t ks[4], ws[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(ks), k);
        _mm_store_si128(reinterpret_cast<__m128i*>(ws), w);
        for (int j = 0; j < 4; ++j)
            p[j].color = ColorRGBA32(Blend(segments[ks[j]], static_cast<uint32_t>(ws[j])));
    }
#endif
    while (i < count)
    {
        particles[i].energy -= dt;
        if (particles[i].energy <= 0.0f)
        {
            particles[i] = particles[--count];
            continue;
        }
        if (segments != nullptr)
            ColourOne(particles[i], segments);
        ++i;
    }
    return count;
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
    // Ageing, removal and the colour ramp, its keys read in reverse
    // (ramp[0] is the last key).
    RampSegment segments[kColorKeys - 1];
    for (int k = 0; k < kColorKeys - 1; ++k)
        segments[k] = MakeRampSegment(Packed(colorAnimation[kColorKeys - 1 - k]), Packed(colorAnimation[kColorKeys - 2 - k]));
    Particle* const p = particles.data();
    const size_t count = AgeAndColour(p, particles.size(), dt, doesAnimateColor ? segments : nullptr);

    // The bounds and the generator live in locals during the loop (the
    // compiler cannot know that the particles do not overlap them).
    MinMaxAABB bounds = info.aabb;
    Rand rand = gParticleAnimRand;
    size_t i = 0;
#if defined(__x86_64__)
    // The three axes at once, each lane with the same operations in the same
    // order as one axis at a time (the fourth lane is not used). A particle's
    // position and velocity are stored as 16 bytes each: the position's
    // fourth lane is the new velocity's x, the velocity's is overwritten by
    // the size right after.
    {
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 random = _mm_setr_ps(randomStep.x, randomStep.y, randomStep.z, 0.0f);
        const __m128 randomNegated = _mm_setr_ps(-randomStep.x, -randomStep.y, -randomStep.z, 0.0f);
        const __m128 dampAll = _mm_set1_ps(damp), dtAll = _mm_set1_ps(dt);
        const __m128 forceAll = _mm_setr_ps(forceStep.x, forceStep.y, forceStep.z, 0.0f);
        const __m128 axisYZX = _mm_setr_ps(axisStep.y, axisStep.z, axisStep.x, 0.0f);
        const __m128 axisZXY = _mm_setr_ps(axisStep.z, axisStep.x, axisStep.y, 0.0f);
        __m128 low = _mm_setr_ps(bounds.m_Min.x, bounds.m_Min.y, bounds.m_Min.z, 0.0f);
        __m128 high = _mm_setr_ps(bounds.m_Max.x, bounds.m_Max.y, bounds.m_Max.z, 0.0f);
        for (; i < count; ++i)
        {
            Particle& q = p[i];
            const float rx = rand.GetFloat();
            const float ry = rand.GetFloat();
            const float rz = rand.GetFloat();
            const __m128 r = _mm_setr_ps(rx, ry, rz, 0.0f);
            const float size = q.size;
            const __m128 velocity = _mm_loadu_ps(&q.velocity.x);
            const __m128 v = _mm_add_ps(
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, r), random), _mm_mul_ps(r, randomNegated)), _mm_mul_ps(velocity, dampAll)),
                forceAll);
            const __m128 vZXY = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 0, 2));
            const __m128 vYZX = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1));
            const __m128 turned = _mm_add_ps(v, _mm_sub_ps(_mm_mul_ps(axisYZX, vZXY), _mm_mul_ps(axisZXY, vYZX)));
            const __m128 position = _mm_add_ps(_mm_loadu_ps(&q.position.x), _mm_mul_ps(turned, dtAll));
            low = _mm_min_ps(position, low);
            high = _mm_max_ps(position, high);
            _mm_storeu_ps(&q.position.x, position);
            _mm_storeu_ps(&q.velocity.x, turned);
            q.size = size * grow;
            q.rotation += q.angularVelocity * dt;
        }
        alignas(16) float lows[4], highs[4];
        _mm_store_ps(lows, low);
        _mm_store_ps(highs, high);
        bounds = MinMaxAABB(Vector3f(lows[0], lows[1], lows[2]), Vector3f(highs[0], highs[1], highs[2]));
    }
#endif
    for (; i < count; ++i)
    {
        Particle& q = p[i];
        const float rx = rand.GetFloat();
        const float ry = rand.GetFloat();
        const float rz = rand.GetFloat();
        const Vector3f v((1.0f - rx) * randomStep.x + rx * -randomStep.x + q.velocity.x * damp + forceStep.x,
                         (1.0f - ry) * randomStep.y + ry * -randomStep.y + q.velocity.y * damp + forceStep.y,
                         (1.0f - rz) * randomStep.z + rz * -randomStep.z + q.velocity.z * damp + forceStep.z);
        q.velocity = v + Cross(axisStep, v);
        q.position += q.velocity * dt;
        q.size *= grow;
        bounds.Encapsulate(q.position);
        q.rotation += q.angularVelocity * dt;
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

#include "Runtime/ParticleSystem/Modules/EmissionModule.h"

#include <algorithm>

#include "Runtime/ParticleSystem/ParticleSystemClamps.h"

namespace
{
// The rate at the normalized time u, its max side, never below 0.
float RateAt(const MinMaxCurve& rate, float u)
{
    return RaiseParticleSetting(Evaluate(rate, u, 1.0f), 0.0f);
}

// The whole particles of toEmit plus the carried fraction; the fraction
// left over is carried on. A count beyond the integer range saturates and
// carries nothing, so a huge rate cannot poison later steps.
uint64_t CountContinuous(ParticleSystemEmissionState& state, float toEmit)
{
    if (!(toEmit >= 0.0f))
        toEmit = 0.0f;
    state.particleSpacing = toEmit >= 0.0001f ? 1.0f / toEmit : 1.0f;
    toEmit += state.toEmitAccumulator;
    const int32_t n = ClampedFloatToInt32(toEmit);
    if (n == std::numeric_limits<int32_t>::max())
        state.toEmitAccumulator = 0.0f;
    else
        state.toEmitAccumulator = std::clamp(toEmit - static_cast<float>(n), 0.0f, 0.99999994f);
    return static_cast<uint64_t>(std::max(n, 0));
}
} // namespace

ParticleSystemEmissionData::ParticleSystemEmissionData() : type(0), burstCount(0)
{
    for (int i = 0; i < kMaxNumBursts; ++i)
    {
        burstTime[i] = 0.0f;
        burstParticleCount[i] = 30;
    }
}

void EmissionModule::CheckConsistency()
{
    MinMaxCurve& rate = m_EmissionData.rate;
    rate.scalar = RaiseParticleSetting(rate.scalar, 0.0f);
    BuildCurves(rate.polyCurves, rate.editorCurves, rate.scalar, rate.minMaxState);
    // No burst beyond the fourth record is ever read.
    if (m_EmissionData.burstCount > ParticleSystemEmissionData::kMaxNumBursts)
        m_EmissionData.burstCount = ParticleSystemEmissionData::kMaxNumBursts;
    for (int i = 0; i < m_EmissionData.burstCount; ++i)
        m_EmissionData.burstTime[i] = RaiseParticleSetting(m_EmissionData.burstTime[i], 0.0f);
}

void EmissionModule::Emit(ParticleSystemEmissionState& emissionState, uint64_t& amount, uint64_t& numContinuous,
                          const ParticleSystemEmissionData& data, const Vector3f& emitterVelocity, float fromT, float toT, float dt,
                          float length)
{
    if (data.type != 0)
    {
        const float toEmit = RateAt(data.rate, toT / length) * dt * Magnitude(emitterVelocity);
        amount = numContinuous = CountContinuous(emissionState, toEmit);
        return;
    }
    const float from = std::max(fromT, 0.0f);
    const float to = std::max(toT, 0.0f);
    const bool wrapped = from > to;
    // The rate is sampled at each window's end and held over the window.
    float toEmit;
    if (wrapped)
        toEmit = RateAt(data.rate, to / length) * to + RateAt(data.rate, 1.0f) * (length - from);
    else
        toEmit = RateAt(data.rate, to / length) * (to - from);
    amount = numContinuous = CountContinuous(emissionState, toEmit);

    // A burst belongs to the window that holds its time, closed at its start;
    // one at the cycle's very end is still caught at the wrap.
    const int bursts = std::min<int>(data.burstCount, ParticleSystemEmissionData::kMaxNumBursts);
    for (int i = 0; i < bursts; ++i)
    {
        const float time = data.burstTime[i];
        const bool inWindow =
            wrapped ? ((time >= 0.0f && time < to) || (time >= from && time < length + 0.0001f)) : (time >= from && time < to);
        if (inWindow)
            amount += data.burstParticleCount[i];
    }
}

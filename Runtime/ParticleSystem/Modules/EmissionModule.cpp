#include "Runtime/ParticleSystem/Modules/EmissionModule.h"

#include "Runtime/ParticleSystem/ParticleSystemClamps.h"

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

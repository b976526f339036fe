#include "Runtime/ParticleSystem/Modules/EmissionModule.h"

ParticleSystemEmissionData::ParticleSystemEmissionData() : type(0), burstCount(0)
{
    for (int i = 0; i < kMaxNumBursts; ++i)
    {
        burstTime[i] = 0.0f;
        burstParticleCount[i] = 30;
    }
}

// What the emission module counts with: its settings (a rate over time or
// over distance and up to four bursts per cycle) and the fraction it carries
// from step to step. Sub-emitters copy the settings of their child systems.
#pragma once

#include <cstdint>

#include "Runtime/ParticleSystem/ParticleSystemCurves.h"

struct ParticleSystemEmissionState
{
    ParticleSystemEmissionState() : particleSpacing(0.0f), toEmitAccumulator(0.0f) {}

    float particleSpacing;   // 1 / the particles the rate gave for the last step (1 below 0.0001)
    float toEmitAccumulator; // the fraction carried to the next step, in [0, 1)
};

struct ParticleSystemEmissionData
{
    enum
    {
        kMaxNumBursts = 4
    };

    ParticleSystemEmissionData();

    int type; // 0 over time, any other value over distance
    MinMaxCurve rate;
    float burstTime[kMaxNumBursts];
    uint16_t burstParticleCount[kMaxNumBursts];
    uint8_t burstCount;
};

// The emission module: how many particles a system emits per step, over time
// or over distance, plus up to four bursts per cycle.
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemEmissionData.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

// The emission settings as a system stores them.
class EmissionModule : public ParticleSystemModule
{
public:
    EmissionModule() : ParticleSystemModule(true) {}

    // The rate's scalar at least 0 (its forms rebuilt), the burst times in
    // use at least 0, at most four bursts in use.
    void CheckConsistency();

    // Counts the particles of one step: amount receives every particle to
    // emit (the rate's and the bursts'), numContinuous the rate's alone.
    // fromT and toT are the cycle times before and after the step (toT
    // already wrapped for a looping system), dt the step's length, length
    // the cycle's. Over distance the rate is per unit the emitter moved.
    static void Emit(ParticleSystemEmissionState& emissionState, uint64_t& amount, uint64_t& numContinuous,
                     const ParticleSystemEmissionData& data, const Vector3f& emitterVelocity, float fromT, float toT, float dt,
                     float length);

    ParticleSystemEmissionData& GetEmissionData() { return m_EmissionData; }
    const ParticleSystemEmissionData& GetEmissionData() const { return m_EmissionData; }

    static const char* GetTypeString() { return "EmissionModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(m_EmissionData.type, "m_Type");
            transfer.Transfer(m_EmissionData.rate, "rate");
            transfer.Transfer(m_EmissionData.burstParticleCount[0], "cnt0");
            transfer.Transfer(m_EmissionData.burstParticleCount[1], "cnt1");
            transfer.Transfer(m_EmissionData.burstParticleCount[2], "cnt2");
            transfer.Transfer(m_EmissionData.burstParticleCount[3], "cnt3");
            transfer.Transfer(m_EmissionData.burstTime[0], "time0");
            transfer.Transfer(m_EmissionData.burstTime[1], "time1");
            transfer.Transfer(m_EmissionData.burstTime[2], "time2");
            transfer.Transfer(m_EmissionData.burstTime[3], "time3");
            transfer.Transfer(m_EmissionData.burstCount, "m_BurstCount");
            transfer.Align();
        }
    }

private:
    ParticleSystemEmissionData m_EmissionData;
};

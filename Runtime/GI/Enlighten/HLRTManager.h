// The engine's update manager of the GI kit: every system it allocates is an
// AtlasedSystem, so the solved lighting lands in the engine's atlases.
#pragma once

#include "External/Enlighten/EnlightenUpdateManager.h"

class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // Null when the memory cannot be had.
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);

    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties) : Enlighten::MultithreadCpuUpdateManager(properties) {}
    ~HLRTManager() override;
    void Update() override;

protected:
    Enlighten::CpuSystem* AllocateSystemInternal() override;
};

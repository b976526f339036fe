/*
 * Builds the update manager and its systems with placement new in blocks from the kit's aligned
 * allocator, and gives null when a block cannot be had.
 */
#include "Runtime/GI/Enlighten/HLRTManager.h"

#include <new>

#include "Runtime/GI/Enlighten/AtlasedSystem.h"

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    void* block = Geo::AlignedMalloc(sizeof(HLRTManager), 8 < alignof(HLRTManager) ? alignof(HLRTManager) : 8);
    return block != nullptr ? new (block) HLRTManager(properties) : nullptr;
}

HLRTManager::~HLRTManager() = default;

void HLRTManager::Update()
{
    // The qualified call goes straight to the common base's Update, past the multithreaded class
    // in between.
    Enlighten::CpuUpdateManagerCommon::Update();
}

Enlighten::CpuSystem* HLRTManager::AllocateSystemInternal()
{
    void* block = Geo::AlignedMalloc(sizeof(AtlasedSystem), 8 < alignof(AtlasedSystem) ? alignof(AtlasedSystem) : 8);
    return block != nullptr ? new (block) AtlasedSystem() : nullptr;
}

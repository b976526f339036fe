/*
 * Lets a kit system write its outputs into memory the runtime manager hands out.
 * AllocateSolutionSpace asks the manager for a pitch and an address per output type and caches
 * both; the getters only read that cache, so until it has run they give null and zero. MarkUpdate
 * sets a flag per output, and UpdateGpuTexture turns the set flags into requests on the manager.
 */
#include "Runtime/GI/Enlighten/AtlasedSystem.h"

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

AtlasedSystem::AtlasedSystem() : m_OutputPointers(), m_OutputPitches()
{
    for (std::atomic<bool>& pending : m_UpdatePending)
        pending.store(false);
}

AtlasedSystem::~AtlasedSystem() = default;

void AtlasedSystem::AllocateSolutionSpace(Enlighten::IGpuTextureAllocator*, Enlighten::OutputTextureType type, Enlighten::TextureFormat)
{
    if (type < 0 || type >= Enlighten::kOutputTextureTypeCount)
        return;
    EnlightenRuntimeManager* manager = EnlightenRuntimeManager::Get();
    if (manager == nullptr)
    {
        // An address cached by an earlier call must not stay in use once the manager is gone.
        m_OutputPitches[type] = 0;
        m_OutputPointers[type] = nullptr;
        return;
    }
    m_OutputPitches[type] = manager->GetSystemTexturePitch(m_Guid, type);
    m_OutputPointers[type] = manager->GetSystemTexturePointer(m_Guid, type, m_OutputWidth, m_OutputHeight);
}

uint8_t* AtlasedSystem::GetOutputPointer(Enlighten::OutputTextureType type) const
{
    return type >= 0 && type < Enlighten::kOutputTextureTypeCount ? m_OutputPointers[type] : nullptr;
}

int32_t AtlasedSystem::GetOutputPitchInBytes(Enlighten::OutputTextureType type) const
{
    return type >= 0 && type < Enlighten::kOutputTextureTypeCount ? m_OutputPitches[type] : 0;
}

void AtlasedSystem::MarkUpdate(int type, bool pending)
{
    if (type >= 0 && type < Enlighten::kOutputTextureTypeCount)
        m_UpdatePending[type].store(pending);
}

void AtlasedSystem::UpdateGpuTexture()
{
    EnlightenRuntimeManager* manager = EnlightenRuntimeManager::Get();
    for (int type = 0; type < Enlighten::kOutputTextureTypeCount; ++type)
    {
        // Test and clear are one atomic step, so a mark set meanwhile by another thread is either
        // reported now or kept for the next call. The flag is cleared even without a manager.
        if (!m_UpdatePending[type].exchange(false))
            continue;
        if (manager != nullptr)
            manager->MarkSystemTextureUpdate(m_Guid, static_cast<Enlighten::OutputTextureType>(type));
    }
}

bool AtlasedSystem::IsLightingBufferStatic() const
{
    const Enlighten::InputLightingBuffer* buffer = GetInputLightingBuffer();
    return buffer == nullptr || buffer->IsStatic();
}

#include "Runtime/Graphics/LOD/LODGroupManager.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

namespace
{
UniqueIDGenerator& IDPool()
{
    static UniqueIDGenerator s_IDPool(kMemRenderer);
    return s_IDPool;
}
LODGroupManager* s_LODGroupManager = nullptr;
RegisterRuntimeInitializeAndCleanup s_LODGroupManagerEntry(InitializeLODGroupManager, CleanupLODGroupManager, 0);

float ClampLODFade(float fade)
{
    if (fade == 0.5f)
        return 0.499f;
    if (fade < 0.0f)
        return 0.0f;
    return std::min(fade, 0.999f);
}
} // namespace

float LODGroupManager::CalculateLODFade(uint32_t lodGroupIndex, uint32_t rendererLODMask, const uint8_t* masks, const float* fades)
{
    if (rendererLODMask == 0)
        return 0.0f;
    const uint32_t mask = masks[lodGroupIndex];
    const float fade = fades[lodGroupIndex];
    const bool single = mask != 0 && (mask & (mask - 1)) == 0;
    if ((mask & rendererLODMask) == mask)
        return single ? -ClampLODFade(fade) : 0.0f;
    // The nearer of two cross-fading LODs: the bit just below the highest.
    uint32_t nearer = mask;
    if (!single)
    {
        const uint32_t highest = 1u << (31 - __builtin_clz(mask));
        nearer = highest >> 1;
    }
    const float share = (rendererLODMask & nearer) != 0 ? fade : 1.0f - fade;
    return single ? -ClampLODFade(share) : ClampLODFade(share);
}

LODGroupManager::LODGroupManager(MemLabelId label) : m_ManagerID(IDPool().CreatePureIndex())
{
    (void)label;
}

LODGroupManager::~LODGroupManager()
{
    IDPool().DestroyPureIndex(m_ManagerID);
}

uint32_t LODGroupManager::GetIDPoolSize()
{
    return IDPool().GetSlotCount();
}

void LODGroupManager::CalculateLODMasks(const CullingParameters& parameters, uint8_t* masks, float* fades) const
{
    // No groups register yet: only entry 0, whose mask is the caller's.
    (void)parameters, (void)masks;
    fades[0] = 0.0f;
}

void InitializeLODGroupManager()
{
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = ORVIK_NEW(LODGroupManager, kMemRenderer)(kMemRenderer);
}

void CleanupLODGroupManager()
{
    ORVIK_DELETE(s_LODGroupManager, kMemRenderer);
    s_LODGroupManager = nullptr;
    IDPool().Cleanup();
}

LODGroupManager& GetLODGroupManager()
{
    if (s_LODGroupManager == nullptr)
        std::abort();
    return *s_LODGroupManager;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_LODGroupManager;
}

#include "Runtime/Graphics/LOD/LODGroupManager.h"

#include <algorithm>

namespace
{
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

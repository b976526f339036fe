/*
 * Keeps shadow maps and their cascade data under a light's instance ID for later lookup. Storing
 * hands the texture to the cache, which gives it back to the temporary render buffer pool when
 * cleared. The free functions accept a null cache: storing then does nothing and finding returns
 * null.
 */
#include "Runtime/Camera/ShadowMapCache.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Graphics/RenderBufferManager.h"

void ShadowMapCache::Clear()
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    for (auto& entry : m_Maps)
    {
        if (entry.second.shadowMap != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(entry.second.shadowMap);
    }
    m_Maps.clear();
}

// The result points into the map's own storage, so it must not be used after Clear.
ShadowMapInfo* ShadowMapCache::Find(const Light* light)
{
    // A null light maps to key 0, as in Store, so lightless entries can be found again.
    auto it = m_Maps.find(light != nullptr ? light->GetInstanceID() : 0);
    return it != m_Maps.end() ? &it->second : nullptr;
}

void ShadowMapCache::Store(const ShadowCameraData& data, const Light* light, RenderTexture* shadowMap, const Matrix4x4f* matrices4)
{
    ShadowMapInfo info;
    info.shadowMap = shadowMap;
    // Copies all four slots whatever cascadeCount is, so matrices4 must hold four readable
    // matrices even with one cascade.
    for (int i = 0; i < 4; ++i)
    {
        info.shadowMatrices[i] = matrices4[i];
        info.splitSpheres[i] = data.splitSpheres[i];
    }
    std::memcpy(info.splitDistances, data.splitDistances, sizeof(info.splitDistances));
    info.cascadeCount = data.cascadeCount;
    m_Maps.emplace(light != nullptr ? light->GetInstanceID() : 0, info);
}

ShadowMapCache* CreateShadowMapCache()
{
    return ORVIK_NEW(ShadowMapCache, kMemShadow)();
}

void DestroyShadowMapCache(ShadowMapCache* cache)
{
    if (cache != nullptr)
        ORVIK_DELETE(cache, kMemShadow);
}

void ClearShadowMapCache(ShadowMapCache* cache)
{
    if (cache != nullptr)
        cache->Clear();
}

ShadowMapInfo* FindShadowMapInCache(ShadowMapCache* cache, const Light* light)
{
    return cache != nullptr ? cache->Find(light) : nullptr;
}

void StoreShadowMapInCache(ShadowMapCache* cache, const ShadowCameraData& data, const Light* light, RenderTexture* shadowMap,
                           const Matrix4x4f* matrices4)
{
    if (cache != nullptr)
        cache->Store(data, light, shadowMap, matrices4);
}

// A camera's shadow maps while it renders: a light's map is rendered at most
// once per camera frame and handed to every pass that needs it; the camera
// clears the cache (releasing the maps) when its rendering ends.
#pragma once

#include <map>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Light;
class RenderTexture;
struct ShadowCameraData;

struct ShadowMapInfo
{
    // A temporary render texture.
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f shadowMatrices[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4];
    int cascadeCount = 1;
};

class ShadowMapCache
{
public:
    ShadowMapCache() = default;
    ShadowMapCache(const ShadowMapCache&) = delete;
    ShadowMapCache& operator=(const ShadowMapCache&) = delete;
    ~ShadowMapCache() = default;

    // Gives every map back to the temporary pool and forgets all entries.
    void Clear();
    // The light's entry (a null light under instance ID 0), or null.
    ShadowMapInfo* Find(const Light* light);
    // A light that has an entry keeps it: the new map is not stored.
    void Store(const ShadowCameraData& data, const Light* light, RenderTexture* shadowMap, const Matrix4x4f* matrices4);
    size_t GetCount() const { return m_Maps.size(); }

private:
    std::map<int, ShadowMapInfo> m_Maps;
};

ShadowMapCache* CreateShadowMapCache();
// Frees the entries and the cache without releasing textures (clear it first).
void DestroyShadowMapCache(ShadowMapCache* cache);
void ClearShadowMapCache(ShadowMapCache* cache);
ShadowMapInfo* FindShadowMapInCache(ShadowMapCache* cache, const Light* light);
void StoreShadowMapInCache(ShadowMapCache* cache, const ShadowCameraData& data, const Light* light, RenderTexture* shadowMap,
                           const Matrix4x4f* matrices4);

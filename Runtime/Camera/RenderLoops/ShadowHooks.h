// The shadow services the forward loop calls around a light's shadow map.
// Shadow maps are not made yet: these bodies make no map, find none in the
// camera's cache and only keep the keywords in the "no shadows" state, so a
// shadowed light draws as a light without a map. The shadow renderer takes
// them over.
#pragma once

#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class Light;
class RenderTexture;
class ShadowMapCache;
struct ActiveLight;
namespace Kromel
{
class ShaderPassContext;
}

// The shadow cull data of a camera with the cascade layout of one light's map.
struct ShadowCameraData : ShadowCullData
{
    ShadowCameraData() = default;
    explicit ShadowCameraData(const ShadowCullData& cull) : ShadowCullData(cull) {}
    int cascadeCount = 1;
    float splitDistances[5] = {};
    float splitFractions[5] = {};
    Vector4f splitSpheres[4] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
    int resolutionShift = 0;
};

// A cached map of a light for the camera's frame.
struct ShadowMapInfo
{
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f shadowMatrices[4];
    float splitDistances[5] = {};
    Vector4f splitSpheres[4];
    int cascadeCount = 1;
};

// Clears every shadow keyword and sets "SHADOWS_OFF".
void SetNoShadowsKeywords(Kromel::ShaderPassContext& context);
// The keywords a receiver of the light's shadow map draws with.
void SetShadowsKeywords(Kromel::ShaderPassContext& context, int lightType, int shadowType, bool screenSpace, bool softAllowed);
bool GetSoftShadowsEnabled();
// The shadow fade centre (xyz) and type (w), the shadowed distance and its fade range.
void CalculateLightShadowCenterAndType(const Camera& camera, Vector4f& out, float& distance, float& range);
void CalculateLightShadowFade(const Camera& camera, float shadowStrength, float shadowDistance, float fadeEnd, Vector4f& out);
// The light's shadow map over the receivers' bounds and its world-to-shadow
// matrices; null when no map is made.
RenderTexture* RenderShadowMaps(ShadowCameraData& data, const ActiveLight& light, const MinMaxAABB& receiverBounds,
                                Kromel::ShaderPassContext& context, Matrix4x4f* outMatrices4);
void SetCascadedShadowShaderParams(const Matrix4x4f* matrices4, const ShadowCameraData& data, Kromel::ShaderPassContext& context);
// A directional map collected into screen space; releases the map passed in.
RenderTexture* ComputeScreenSpaceShadowMap(const Camera& camera, RenderTexture* shadowMap, int shadowType,
                                           Kromel::ShaderPassContext& context);
ShadowMapInfo* FindShadowMapInCache(ShadowMapCache* cache, const Light* light);
void StoreShadowMapInCache(ShadowMapCache* cache, const ShadowCameraData& data, const Light* light, RenderTexture* shadowMap,
                           const Matrix4x4f* matrices4);

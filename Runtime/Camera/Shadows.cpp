#include "Runtime/Camera/Shadows.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraHooks.h"
#include "Runtime/Camera/LightRenderSettingsHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The render-texture format of depth textures.
const int kDepthRenderTextureFormat = 1;

ShadowQualityHooks s_ShadowQualityHooks;

// A split fraction from the quality data: NaN and values outside 0..1 are
// clamped (they would put a cascade border outside the shadowed range).
float SanitizeFraction(float f)
{
    return f >= 0.0f ? std::min(f, 1.0f) : 0.0f;
}
} // namespace

void SetShadowQualityHooks(const ShadowQualityHooks& hooks)
{
    s_ShadowQualityHooks = hooks;
}

const ShadowQualityHooks& GetShadowQualityHooks()
{
    return s_ShadowQualityHooks;
}

int GetShadowProjection()
{
    return s_ShadowQualityHooks.shadowProjection != nullptr ? s_ShadowQualityHooks.shadowProjection() : kShadowProjStableFit;
}

int GetShadowCascades()
{
    const int cascades = s_ShadowQualityHooks.shadowCascades != nullptr ? s_ShadowQualityHooks.shadowCascades() : 1;
    return cascades >= 4 ? 4 : (cascades >= 2 ? 2 : 1);
}

bool CheckPlatformSupportsShadows()
{
    return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.supportsRenderTextureFormat[kDepthRenderTextureFormat] &&
           gGraphicsCaps.hasRenderToCubemap && gGraphicsCaps.npotRenderTextures != 0;
}

bool ShouldUseShadows(bool checkDistance)
{
    if (!CheckPlatformSupportsShadows() || lightsettings::QualityShadows() == 0)
        return false;
    if (!checkDistance)
        return true;
    const float distance = GetCameraSettingsHooks().shadowDistance != nullptr ? GetCameraSettingsHooks().shadowDistance() : 0.0f;
    return distance > 0.0f && std::isfinite(distance);
}

void CalculatePSSMDistances(float nearPlane, float shadowFarPlane, int splitCount, float* d, float* f)
{
    splitCount = std::clamp(splitCount, 1, kMaxShadowCascades);
    d[0] = nearPlane;
    d[splitCount] = shadowFarPlane;
    f[0] = 0.0f;
    f[splitCount] = 1.0f;
    if (splitCount == 4)
    {
        const Vector3f split = s_ShadowQualityHooks.shadowCascade4Split != nullptr ? s_ShadowQualityHooks.shadowCascade4Split()
                                                                                   : Vector3f(1.0f / 15.0f, 3.0f / 15.0f, 7.0f / 15.0f);
        f[1] = SanitizeFraction(split.x);
        f[2] = SanitizeFraction(split.y);
        f[3] = SanitizeFraction(split.z);
    }
    else if (splitCount == 2)
        f[1] = SanitizeFraction(s_ShadowQualityHooks.shadowCascade2Split != nullptr ? s_ShadowQualityHooks.shadowCascade2Split()
                                                                                    : 1.0f / 3.0f);
    for (int i = 1; i < splitCount; ++i)
        d[i] = nearPlane + (shadowFarPlane - nearPlane) * f[i];
}

/*
 * Answers the render loops' shadow calls with fixed no-shadow results: the keywords select shadows
 * off, the output vectors are zero and the map functions return null. A caller can run its usual
 * sequence but must accept a null map. The one resource handled is a map given to
 * ComputeScreenSpaceShadowMap.
 */
#include "Runtime/Camera/RenderLoops/ShadowHooks.h"

#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The registry's fixed built-in keywords.
enum
{
    kKeywordShadowsOff = 5,
    kKeywordShadowsFirst = 6,
    kKeywordShadowsLast = 12,
};
} // namespace

void SetNoShadowsKeywords(Kromel::ShaderPassContext& context)
{
    // Clears 6 to 12 before enabling 5, so that no shadow keyword from an earlier light stays on
    // beside it.
    for (int k = kKeywordShadowsFirst; k <= kKeywordShadowsLast; ++k)
        context.keywords.Disable(k);
    context.keywords.Enable(kKeywordShadowsOff);
}

void SetShadowsKeywords(Kromel::ShaderPassContext& context, int, int, bool, bool)
{
    // No map is ever made, so no receiver samples one.
    SetNoShadowsKeywords(context);
}

bool GetSoftShadowsEnabled()
{
    return false;
}

void CalculateLightShadowCenterAndType(const Camera&, Vector4f& out, float& distance, float& range)
{
    out = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    distance = 0.0f;
    range = 0.0f;
}

void CalculateLightShadowFade(const Camera&, float, float, float, Vector4f& out)
{
    out = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
}

RenderTexture* RenderShadowMaps(ShadowCameraData&, const ActiveLight&, const MinMaxAABB&, Kromel::ShaderPassContext&,
                                Matrix4x4f* outMatrices4)
{
    // The array must have room for four matrices. They are filled although no map is returned, so
    // a caller that reads them finds identity.
    for (int i = 0; i < 4; ++i)
        outMatrices4[i] = Matrix4x4f::identity;
    return nullptr;
}

void SetCascadedShadowShaderParams(const Matrix4x4f*, const ShadowCameraData&, Kromel::ShaderPassContext&) {}

RenderTexture* ComputeScreenSpaceShadowMap(const Camera&, RenderTexture* shadowMap, int, Kromel::ShaderPassContext&)
{
    // Takes over the buffer: the caller must not use or release shadowMap after this call.
    if (shadowMap != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(shadowMap);
    return nullptr;
}

ShadowMapInfo* FindShadowMapInCache(ShadowMapCache*, const Light*)
{
    return nullptr;
}

void StoreShadowMapInCache(ShadowMapCache*, const ShadowCameraData&, const Light*, RenderTexture*, const Matrix4x4f*) {}

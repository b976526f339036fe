#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"

namespace
{
int Sign(float v)
{
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

bool SameBlockLights(const ForwardLightsBlock& a, const ForwardLightsBlock& b)
{
    if (a.mainLight != b.mainLight || a.addLightCount != b.addLightCount || a.vertexLightCount != b.vertexLightCount)
        return false;
    const int count = a.addLightCount + a.vertexLightCount;
    const ActiveLight* const* la = a.GetLights();
    const ActiveLight* const* lb = b.GetLights();
    for (int i = 0; i < count; ++i)
    {
        if (la[i] != lb[i])
            return false;
    }
    return std::fabs(a.lastAddLightBlend - b.lastAddLightBlend) <= 0.000001f &&
           std::fabs(a.lastVertexLightBlend - b.lastVertexLightBlend) <= 0.000001f;
}
} // namespace

bool BasicShaderRenderState::IsDifferent(const BasicShaderRenderState& a, const BasicShaderRenderState& b)
{
    if (a.material != b.material || a.shader != b.shader || a.subShaderIndex != b.subShaderIndex || a.propertiesHash != b.propertiesHash ||
        a.oddNegativeScale != b.oddNegativeScale)
        return true;
    const int sign = Sign(a.lodFade);
    if (sign != Sign(b.lodFade))
        return true;
    if (sign >= 0)
    {
        // A fade that is not a number signs as 0: compare it as step 0.
        const float fa = std::isnan(a.lodFade) ? 0.0f : a.lodFade, fb = std::isnan(b.lodFade) ? 0.0f : b.lodFade;
        if (static_cast<int>(fa * 16.0f) != static_cast<int>(fb * 16.0f))
            return true;
    }
    else if (std::fabs(a.lodFade - b.lodFade) > 0.000001f)
        return true;
    return a.lightmapIndices.staticIndex != b.lightmapIndices.staticIndex ||
           a.lightmapIndices.dynamicIndex != b.lightmapIndices.dynamicIndex;
}

bool operator==(const ForwardShaderRenderState& a, const ForwardShaderRenderState& b)
{
    if (&a == &b)
        return true;
    if (BasicShaderRenderState::IsDifferent(a.basic, b.basic))
        return false;
    if (a.lights == nullptr || b.lights == nullptr || !SameBlockLights(*a.lights, *b.lights))
        return false;
    return a.passType == b.passType && a.passIndex == b.passIndex && a.receiveShadows == b.receiveShadows;
}

void PutAdditionalShadowLight(const AABB& receiverBounds, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                              float maxShadowDistance, dynamic_array<ForwardShadowMap>& shadowMaps)
{
    const MinMaxAABB box(receiverBounds);
    for (ForwardShadowMap& entry : shadowMaps)
    {
        if (entry.light == &light)
        {
            entry.receiverBounds.Encapsulate(box);
            return;
        }
    }
    if (light.lightType != kLightDirectional && light.light != nullptr)
    {
        const float z = worldToCamera.MultiplyPoint3(light.light->GetWorldPosition()).z;
        if (-z - light.light->GetRange() > maxShadowDistance)
            return;
    }
    ForwardShadowMap& entry = shadowMaps.emplace_back();
    entry.light = &light;
    entry.receiverBounds = box;
}

bool IsForwardPassUsable(int lightMode, const ForwardPassChoice& choice)
{
    if (lightMode == Kromel::kPassAlways)
        return true;
    if (!choice.vertexLitFallback)
        return lightMode == Kromel::kPassForwardBase || (lightMode == Kromel::kPassForwardAdd && choice.hasAddLights);
    if (!choice.lightmapped)
        return lightMode == Kromel::kPassVertex;
    return lightMode == (choice.rgbmLightmaps ? Kromel::kPassVertexLMRGBM : Kromel::kPassVertexLM);
}

void AppendForwardPassRecords(UInt32 roIndex, const int* passLightModes, int passCount, const ForwardPassChoice& choice,
                              dynamic_array<RenderPassData>& out)
{
    int usable = 0;
    for (int p = 0; p < passCount && usable < 2; ++p)
    {
        if (IsForwardPassUsable(passLightModes[p], choice))
            ++usable;
    }
    bool first = true;
    for (int p = 0; p < passCount && p < 256; ++p)
    {
        const int mode = passLightModes[p];
        if (!IsForwardPassUsable(mode, choice))
            continue;
        RenderPassData record;
        record.roIndex = roIndex;
        record.data = static_cast<UInt32>(p) | (static_cast<UInt32>(mode & 0xFF) << 8);
        if (first)
            record.data |= RenderPassData::kFirstPassBit;
        if (usable >= 2)
            record.data |= RenderPassData::kMultiPassBit;
        first = false;
        out.push_back(record);
    }
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque,
                               bool disableDynamicBatching, const ActiveLights& lights, bool linear, bool clearFirst)
{
    (void)objects, (void)opaque, (void)disableDynamicBatching, (void)lights, (void)linear;
    if (clearFirst)
        context.camera->ClearNoSkybox(false);
}

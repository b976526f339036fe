// What the render loops draw through: consecutive objects of one pass, one
// channel assignment and one renderer type are queued and drawn together
// (RenderMultiple), others one by one. The per-object built-in values (SH
// lighting, reflection probes, lightmap scale-offsets) go to the device's
// built-in values and to an instance block sent right before the next draw;
// three small caches skip rewriting an unchanged value. Also the LOD
// cross-fade keywords. Stack objects of one loop call, main thread only.
#pragma once

#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Utilities/dynamic_array.h"

class BuiltinShaderParamValues;
class GfxDevice;
namespace Kromel
{
class ShaderPassContext;
}

// Built-in vectors and textures written per object.
enum
{
    kShaderVecDynamicLightmapST = 60,
    kShaderVecSHAr = 61,
    kShaderVecSHAg = 62,
    kShaderVecSHAb = 63,
    kShaderVecSHBr = 64,
    kShaderVecSHBg = 65,
    kShaderVecSHBb = 66,
    kShaderVecSHC = 67,
    kShaderVecSpecCube0HDR = 147,
    kShaderVecSpecCube0BoxMax = 148,
    kShaderVecSpecCube0BoxMin = 149,
    kShaderVecSpecCube0ProbePosition = 150,
    kShaderVecSpecCube1HDR = 151,
    kShaderVecSpecCube1BoxMax = 152,
    kShaderVecSpecCube1BoxMin = 153,
    kShaderVecSpecCube1ProbePosition = 154,
    kShaderTexEnvSpecCube0 = 19,
    kShaderTexEnvSpecCube1 = 20,
};

// What the loops count while drawing.
struct RenderLoopStats
{
    int batchCount = 0;
    int singleDraws = 0;
    int shFlushes = 0;
    int lightmapSTFlushes = 0;
    int reflectionFlushes = 0;
};

// The reflection probes an object samples; until reflection probes exist it
// is always the empty sample (no cubemaps, zero vectors).
struct ReflectionSample
{
    TextureID cubemap[2] = {TextureID(), TextureID()};
    Vector4f hdr[2] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
    Vector4f boxCenter[2] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
    Vector4f boxExtents[2] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
    Vector4f probePosition[2] = {Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0)};
    float blend = 0.0f;
    bool operator==(const ReflectionSample& o) const;
    bool operator!=(const ReflectionSample& o) const { return !(*this == o); }
};

class ApplyBuiltinInstanceProperty
{
public:
    void Init(GfxDevice& device);
    // Writes to the device's values and to the pending block.
    void SetBuiltinVector(int index, const Vector4f& value);
    void SetBuiltinTexture(int index, TextureDimension dim, TextureID texture);
    bool HasPendingProperties() const { return properties.GetPropertyCount() != 0; }
    // Sends the block to the device and empties it.
    void PerformFlushMaterialProperties();

    MaterialPropertyBlock properties;
    BuiltinShaderParamValues* builtinValues = nullptr;
    GfxDevice* device = nullptr;
};

class BatchRenderer : public ApplyBuiltinInstanceProperty
{
public:
    explicit BatchRenderer(RenderLoopStats& stats);
    ~BatchRenderer();
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    void Add(BaseRenderer& renderer, const TransformInfo& transform, int subsetIndex, const ChannelAssigns* channels);
    void Flush();
    void RenderSingle(BaseRenderer& renderer, const TransformInfo& transform, int subsetIndex, const ChannelAssigns* channels);

    dynamic_array<BatchInstanceData> instances;
    const ChannelAssigns* batchChannels = nullptr;
    int batchRendererType = -1;
    bool dynamicBatchingAllowed = true;
    RenderLoopStats& stats;
};

void SetSHConstants(ApplyBuiltinInstanceProperty& target, const SphericalHarmonicsL2& sh);
void SetSHConstants(BatchRenderer& batch, const SphericalHarmonicsL2& sh);
void SetReflections(BatchRenderer& batch, const ReflectionSample& sample);

class SHConstantCache
{
public:
    SHConstantCache(BatchRenderer& batch, RenderLoopStats& stats);
    // Writes only when it differs from the last sent.
    void Apply(const SphericalHarmonicsL2& sh)
    {
        if (std::memcmp(&sh, &last, sizeof(last)) != 0)
            Send(sh);
    }
    void ApplyZero() { Apply(zero); }

private:
    void Send(const SphericalHarmonicsL2& sh);

    SphericalHarmonicsL2 zero;
    SphericalHarmonicsL2 last;
    BatchRenderer& batch;
    RenderLoopStats& stats;
};

class ReflectionProbeCache
{
public:
    ReflectionProbeCache(BatchRenderer& batch, RenderLoopStats& stats);
    void Apply(const ReflectionSample& sample);
    // The same for a sample that keeps its address and values while the
    // cache is in use (the loop's default sample): applied again right after
    // itself, nothing is compared.
    void ApplyFixed(const ReflectionSample& sample)
    {
        if (&sample != lastFixed)
            ApplyNewFixed(sample);
    }

private:
    void ApplyNewFixed(const ReflectionSample& sample);

    ReflectionSample last;
    // The fixed sample `last` was copied from, null after any other.
    const ReflectionSample* lastFixed = nullptr;
    RenderLoopStats& stats;
    BatchRenderer& batch;
};

class LightmapSTCache
{
public:
    LightmapSTCache(BatchRenderer& batch, RenderLoopStats& stats);
    void ApplyIdentity();
    void Apply(BaseRenderer& renderer, int staticBatchIndex)
    {
        if (staticBatchIndex == 0 &&
            (renderer.GetLightmapIndex(kStaticLightmap) < 0xFFFE || renderer.GetLightmapIndex(kDynamicLightmap) < 0xFFFE))
            ApplyLightmapped(renderer);
        else if (!isIdentity)
            ApplyIdentity();
    }
    static void ApplyFixedFunction(BaseRenderer& renderer, GfxDevice& device, int staticBatchIndex);
    bool IsIdentity() const { return isIdentity; }

private:
    void ApplyLightmapped(BaseRenderer& renderer);

    BatchRenderer& batch;
    RenderLoopStats& stats;
    bool isIdentity = false;
};

extern int gLODFadePercentageKeyword;
extern int gLODFadeCrossFadeKeyword;
// Creates the two LOD fade keywords (also done at start-up).
void KeywordsStaticInitialize();
void KeywordsStaticDestroy();
// Device fade |fade|; 0 neither keyword, above 0 cross-fade, below 0 (or not
// a number) percentage.
void SetupLODFade(GfxDevice& device, Kromel::ShaderPassContext& context, float fade);

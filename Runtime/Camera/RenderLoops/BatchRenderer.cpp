/*
 * Queues draws that can share one call and writes the per-object shader values they read. When a
 * cache sees a changed value, it flushes the queue so that earlier objects draw with the old one,
 * then writes the new one; the next Add or RenderSingle sends the pending block to the device
 * before it draws or queues. The queue holds pointers to renderers and channels, so both must stay
 * valid until the next Flush. A caller that sets another material pass must call Flush first, or
 * queued objects would draw with the wrong pass.
 */
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
Kromel::FastPropertyName BuiltinName(unsigned kind, int index)
{
    Kromel::FastPropertyName name;
    // No string lookup takes place: the index is the kind's bits or-ed with the slot number, so a
    // slot must stay below the bits that the kind uses.
    name.index = static_cast<int>(kind | static_cast<unsigned>(index));
    return name;
}

const Vector4f kIdentityST(1.0f, 1.0f, 0.0f, 0.0f);
} // namespace

bool ReflectionSample::operator==(const ReflectionSample& o) const
{
    // The blend is compared as a float, so a sample with a not-a-number blend differs even from
    // itself and ReflectionProbeCache sends it again on each Apply.
    if (!(cubemap[0] == o.cubemap[0]) || !(cubemap[1] == o.cubemap[1]) || blend != o.blend)
        return false;
#if defined(__SSE2__)
    // Every vector at once, each component compared as a float.
    __m128 equal = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (int i = 0; i < 2; ++i)
    {
        equal = _mm_and_ps(equal, _mm_cmpeq_ps(_mm_loadu_ps(&hdr[i].x), _mm_loadu_ps(&o.hdr[i].x)));
        equal = _mm_and_ps(equal, _mm_cmpeq_ps(_mm_loadu_ps(&boxCenter[i].x), _mm_loadu_ps(&o.boxCenter[i].x)));
        equal = _mm_and_ps(equal, _mm_cmpeq_ps(_mm_loadu_ps(&boxExtents[i].x), _mm_loadu_ps(&o.boxExtents[i].x)));
        equal = _mm_and_ps(equal, _mm_cmpeq_ps(_mm_loadu_ps(&probePosition[i].x), _mm_loadu_ps(&o.probePosition[i].x)));
    }
    // A lane stays all ones only while its component matched in every vector, and the mask takes
    // one bit from each lane. A single mismatch in y clears bit 1 and gives 0xD, not 0xF.
    return _mm_movemask_ps(equal) == 0xF;
#else
    for (int i = 0; i < 2; ++i)
    {
        if (hdr[i] != o.hdr[i] || boxCenter[i] != o.boxCenter[i] || boxExtents[i] != o.boxExtents[i] ||
            probePosition[i] != o.probePosition[i])
            return false;
    }
    return true;
#endif
}

void ApplyBuiltinInstanceProperty::Init(GfxDevice& gfx)
{
    device = &gfx;
    builtinValues = &gfx.GetBuiltinParamValues();
    properties.Clear();
}

void ApplyBuiltinInstanceProperty::SetBuiltinVector(int index, const Vector4f& value)
{
    // Nothing is flushed here. Callers with a queue flush it first, or objects queued earlier
    // would draw with this value.
    builtinValues->SetVectorParam(index, value);
    properties.AddPropertyVector(BuiltinName(kBuiltinPropertyVector, index), value);
}

void ApplyBuiltinInstanceProperty::SetBuiltinTexture(int index, TextureDimension dim, TextureID texture)
{
    // The device's own texture slots follow the block when it is applied.
    properties.AddPropertyTexture(BuiltinName(kBuiltinPropertyTexEnv, index), dim, texture);
}

void ApplyBuiltinInstanceProperty::PerformFlushMaterialProperties()
{
    device->SetMaterialProperties(properties);
    properties.Clear();
}

BatchRenderer::BatchRenderer(RenderLoopStats& loopStats) : instances(kMemTempAlloc), stats(loopStats)
{
    Init(GetGfxDevice());
    instances.reserve(128);
}

BatchRenderer::~BatchRenderer()
{
    Flush();
}

void BatchRenderer::Add(BaseRenderer& renderer, const TransformInfo& transform, int subsetIndex, const ChannelAssigns* channels)
{
    // SetSHConstants, SetReflections and LightmapSTCache flush before they write, so after them
    // pending values meet an empty queue and sending them now affects this object and later ones
    // only.
    if (HasPendingProperties())
        PerformFlushMaterialProperties();
    const bool canBatch = renderer.AllowsBatching() && channels != nullptr && (channels->GetSourceMap() & 1u) != 0;
    if (channels != batchChannels || renderer.GetRendererType() != batchRendererType || !canBatch)
    {
        // The queue shares one channel assignment and one renderer type, so it is drawn before
        // either is overwritten. An object that cannot batch flushes too, which keeps the draw
        // order.
        Flush();
        batchChannels = channels;
        batchRendererType = renderer.GetRendererType();
    }
    if (!canBatch)
    {
        SetupObjectMatrix(transform.worldMatrix, transform.transformType);
        if (channels != nullptr)
            renderer.Render(subsetIndex, *channels);
        ++stats.singleDraws;
        return;
    }
    BatchInstanceData& instance = instances.emplace_back();
    instance.xform = transform.worldMatrix;
    instance.renderer = &renderer;
    instance.subsetIndex = subsetIndex;
    instance.xformType = transform.transformType;
}

void BatchRenderer::Flush()
{
    if (instances.empty())
        return;
    if (instances.size() == 1)
    {
        const BatchInstanceData& one = instances[0];
        SetupObjectMatrix(one.xform, one.xformType);
        one.renderer->Render(one.subsetIndex, *batchChannels);
        ++stats.singleDraws;
    }
    else
    {
        RenderMultipleMeshData data;
        data.instances = instances.data();
        data.count = static_cast<int>(instances.size());
        const BuildSettings* build = GetBuildSettingsPtr();
        // Missing build settings count as allowing dynamic batching.
        data.allowDynamicBatching = dynamicBatchingAllowed && (build == nullptr || build->enableDynamicBatching);
        instances[0].renderer->RenderMultiple(data, *batchChannels);
        ++stats.batchCount;
    }
    instances.resize_uninitialized(0);
}

// Draws at once and leaves the queue alone, so objects still queued come out after this one; flush
// first where the order matters.
void BatchRenderer::RenderSingle(BaseRenderer& renderer, const TransformInfo& transform, int subsetIndex, const ChannelAssigns* channels)
{
    if (HasPendingProperties())
        PerformFlushMaterialProperties();
    SetupObjectMatrix(transform.worldMatrix, transform.transformType);
    if (channels != nullptr)
        renderer.Render(subsetIndex, *channels);
    ++stats.singleDraws;
}

void SetSHConstants(ApplyBuiltinInstanceProperty& target, const SphericalHarmonicsL2& s)
{
    const float* sh = s.sh;
    // Red uses coefficients 0 to 8, green 9 to 17, blue 18 to 26. Coefficient 6 weighs 3z² - 1, so
    // it is split: the -1 goes into the constant and the 3 into the B vector. With sh[0] = 1 and
    // sh[6] = 0.2, SHAr.w is 0.8 and SHBr.z is 0.6.
    target.SetBuiltinVector(kShaderVecSHAr, Vector4f(sh[3], sh[1], sh[2], sh[0] - sh[6]));
    target.SetBuiltinVector(kShaderVecSHAg, Vector4f(sh[12], sh[10], sh[11], sh[9] - sh[15]));
    target.SetBuiltinVector(kShaderVecSHAb, Vector4f(sh[21], sh[19], sh[20], sh[18] - sh[24]));
    target.SetBuiltinVector(kShaderVecSHBr, Vector4f(sh[4], sh[5], 3.0f * sh[6], sh[7]));
    target.SetBuiltinVector(kShaderVecSHBg, Vector4f(sh[13], sh[14], 3.0f * sh[15], sh[16]));
    target.SetBuiltinVector(kShaderVecSHBb, Vector4f(sh[22], sh[23], 3.0f * sh[24], sh[25]));
    target.SetBuiltinVector(kShaderVecSHC, Vector4f(sh[8], sh[17], sh[26], 1.0f));
}

void SetSHConstants(BatchRenderer& batch, const SphericalHarmonicsL2& sh)
{
    batch.Flush();
    // The cast selects the overload for the base class; without it the function would call itself.
    SetSHConstants(static_cast<ApplyBuiltinInstanceProperty&>(batch), sh);
}

void SetReflections(BatchRenderer& batch, const ReflectionSample& sample)
{
    batch.Flush();
    batch.SetBuiltinTexture(kShaderTexEnvSpecCube0, kTexDimCUBE, sample.cubemap[0]);
    batch.SetBuiltinTexture(kShaderTexEnvSpecCube1, kTexDimCUBE, sample.cubemap[1]);
    // Each probe owns four consecutive slots, 147 to 150 and 151 to 154, in the order HDR, box
    // max, box min, position. The blend weight travels in w of the first probe's box min.
    const int base[2] = {kShaderVecSpecCube0HDR, kShaderVecSpecCube1HDR};
    for (int i = 0; i < 2; ++i)
    {
        const Vector4f& c = sample.boxCenter[i];
        const Vector4f& e = sample.boxExtents[i];
        batch.SetBuiltinVector(base[i], sample.hdr[i]);
        batch.SetBuiltinVector(base[i] + 1, Vector4f(c.x + e.x, c.y + e.y, c.z + e.z, 1.0f));
        batch.SetBuiltinVector(base[i] + 2, Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, i == 0 ? sample.blend : 1.0f));
        batch.SetBuiltinVector(base[i] + 3, sample.probePosition[i]);
    }
}

SHConstantCache::SHConstantCache(BatchRenderer& b, RenderLoopStats& s) : batch(b), stats(s)
{
    zero.SetZero();
    last.SetZero();
    // Sending zero at once makes the device agree with `last`, so a first Apply of zero can be
    // skipped.
    SetSHConstants(batch, zero);
}

void SHConstantCache::Send(const SphericalHarmonicsL2& sh)
{
    last = sh;
    SetSHConstants(batch, sh);
    ++stats.shFlushes;
}

ReflectionProbeCache::ReflectionProbeCache(BatchRenderer& b, RenderLoopStats& s) : stats(s), batch(b)
{
    SetReflections(batch, last);
}

void ReflectionProbeCache::ApplyNewFixed(const ReflectionSample& sample)
{
    Apply(sample);
    // Apply clears lastFixed, so the address is stored after it; the other way round ApplyFixed
    // could never skip.
    lastFixed = &sample;
}

void ReflectionProbeCache::Apply(const ReflectionSample& sample)
{
    lastFixed = nullptr;
    if (sample == last)
        return;
    last = sample;
    SetReflections(batch, sample);
    ++stats.reflectionFlushes;
}

LightmapSTCache::LightmapSTCache(BatchRenderer& b, RenderLoopStats& s) : batch(b), stats(s)
{
    ApplyIdentity();
}

void LightmapSTCache::ApplyIdentity()
{
    batch.Flush();
    batch.SetBuiltinVector(kShaderVecLightmapST, kIdentityST);
    batch.SetBuiltinVector(kShaderVecDynamicLightmapST, kIdentityST);
    isIdentity = true;
    ++stats.lightmapSTFlushes;
}

void LightmapSTCache::ApplyLightmapped(BaseRenderer& renderer)
{
    // Offsets are not compared, so each lightmapped object outside a static batch flushes the
    // queue, even when it has the same offsets as the one before.
    batch.Flush();
    batch.SetBuiltinVector(kShaderVecLightmapST, renderer.GetLightmapST(kStaticLightmap));
    batch.SetBuiltinVector(kShaderVecDynamicLightmapST, renderer.GetLightmapST(kDynamicLightmap));
    isIdentity = false;
    ++stats.lightmapSTFlushes;
}

void LightmapSTCache::ApplyFixedFunction(BaseRenderer& renderer, GfxDevice& device, int staticBatchIndex)
{
    const bool lightmapped = renderer.GetLightmapIndex(kStaticLightmap) < 0xFFFE && staticBatchIndex == 0;
    device.SetFFLightmapScaleOffset(lightmapped ? renderer.GetLightmapST(kStaticLightmap) : kIdentityST);
}

int gLODFadePercentageKeyword = -1;
int gLODFadeCrossFadeKeyword = -1;

void KeywordsStaticInitialize()
{
    gLODFadePercentageKeyword = keywords::Create("LOD_FADE_PERCENTAGE");
    gLODFadeCrossFadeKeyword = keywords::Create("LOD_FADE_CROSSFADE");
}

void KeywordsStaticDestroy() {}

static RegisterRuntimeInitializeAndCleanup s_LODFadeKeywords(KeywordsStaticInitialize, KeywordsStaticDestroy, 1);

void SetupLODFade(GfxDevice& device, Kromel::ShaderPassContext& context, float fade)
{
    // The ids start at -1, so a call that comes before the start-up registration creates the
    // keywords itself.
    if (gLODFadePercentageKeyword < 0)
        KeywordsStaticInitialize();
    // A fade that is not a number selects the percentage keyword but never
    // reaches the shaders as a value.
    device.SetLODFade(std::isnan(fade) ? 0.0f : std::fabs(fade));
    ShaderKeywordSet& set = context.keywords;
    if (fade == 0.0f)
    {
        set.Disable(gLODFadePercentageKeyword);
        set.Disable(gLODFadeCrossFadeKeyword);
    }
    else if (fade > 0.0f)
    {
        set.Enable(gLODFadeCrossFadeKeyword);
        set.Disable(gLODFadePercentageKeyword);
    }
    else
    {
        set.Enable(gLODFadePercentageKeyword);
        set.Disable(gLODFadeCrossFadeKeyword);
    }
}

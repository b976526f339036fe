/*
 * Draws a list of objects with forward lighting, in one call for opaque or transparent objects.
 * DoForwardShaderRenderLoop first walks the objects, storing a block of lights per object,
 * collecting shadow receivers and turning usable shader passes into small records. It then sorts
 * the records and hands over to PerformRendering, which draws the shadow maps, sets up the camera
 * and walks the records, merging neighbours of equal state into batches. Objects, light offsets
 * and pass records are tied by the object's index, so the object array must keep its order from
 * the first walk until the last draw.
 */
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/RankedPassSort.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

namespace
{
// A value that is not a number fails both comparisons and gives 0, which FadesDiffer has to allow
// for.
int Sign(float v)
{
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

// Decides whether two objects can share one pass setup, so blends may differ by a millionth. The
// spherical harmonics are left out because PerformRendering applies them per object through its
// own cache. SameLightsBlock is the strict counterpart, used for sharing storage.
inline __attribute__((always_inline)) bool SameBlockLights(const ForwardLightsBlock& a, const ForwardLightsBlock& b)
{
    // A block shared by two objects holds the same lights (its blends are
    // still compared: a blend that is not a number matches none).
    if (&a != &b)
    {
        if (a.mainLight != b.mainLight || a.addLightCount != b.addLightCount || a.vertexLightCount != b.vertexLightCount)
            return false;
        const int count = a.addLightCount + a.vertexLightCount;
        // Both kinds of light lie in one array, additive ones first and vertex ones after them, so
        // one loop over the summed count covers both once the counts are known to match.
        const ActiveLight* const* la = a.GetLights();
        const ActiveLight* const* lb = b.GetLights();
        for (int i = 0; i < count; ++i)
        {
            if (la[i] != lb[i])
                return false;
        }
    }
    return std::fabs(a.lastAddLightBlend - b.lastAddLightBlend) <= 0.000001f &&
           std::fabs(a.lastVertexLightBlend - b.lastVertexLightBlend) <= 0.000001f;
}

// Whether two fades of different bits set a state apart.
bool FadesDiffer(float a, float b)
{
    // The sign is compared before the step, so 0 and 0.01 differ although both fall in step 0. An
    // object without a fade therefore never shares a setup with one that has just begun to fade.
    const int sign = Sign(a);
    if (sign != Sign(b))
        return true;
    if (sign >= 0)
    {
        // A fade that is not a number signs as 0: compare it as step 0.
        const float fa = std::isnan(a) ? 0.0f : a, fb = std::isnan(b) ? 0.0f : b;
        // Positive fades are compared in sixteenths: 0.50 and 0.55 both give step 8 and count as
        // alike, while 0.57 gives step 9 and differs. Objects alike here are drawn with the fade
        // set for the first of them, since PerformRendering skips SetupLODFade for the rest.
        return static_cast<int>(fa * 16.0f) != static_cast<int>(fb * 16.0f);
    }
    // Negative fades get no steps: a difference above a millionth already separates them.
    return std::fabs(a - b) > 0.000001f;
}

// The comparisons of the states, inline where the forward loop compares each pass's.
inline __attribute__((always_inline)) bool BasicStatesDiffer(const BasicShaderRenderState& a, const BasicShaderRenderState& b)
{
    // The cheap integer and pointer comparisons come first, as this runs for nearly each pass
    // drawn. The scale sign is part of the state, so mirrored and unmirrored objects do not share
    // a setup.
    if (a.material != b.material || a.shader != b.shader || a.subShaderIndex != b.subShaderIndex || a.propertiesHash != b.propertiesHash ||
        a.oddNegativeScale != b.oddNegativeScale)
        return true;
    // Fades of equal bits are alike, whatever their value.
    if (std::memcmp(&a.lodFade, &b.lodFade, sizeof(float)) != 0 && FadesDiffer(a.lodFade, b.lodFade))
        return true;
    return a.lightmapIndices.staticIndex != b.lightmapIndices.staticIndex ||
           a.lightmapIndices.dynamicIndex != b.lightmapIndices.dynamicIndex;
}

inline __attribute__((always_inline)) bool SameForwardStates(const ForwardShaderRenderState& a, const ForwardShaderRenderState& b)
{
    // A state equals itself even with null lights or a blend that is not a number, both of which
    // would fail the comparisons below.
    if (&a == &b)
        return true;
    if (BasicStatesDiffer(a.basic, b.basic))
        return false;
    // A state without a lights block matches no other state, so the dereferences after the null
    // tests are reached only with two valid blocks.
    if (a.lights == nullptr || b.lights == nullptr || !SameBlockLights(*a.lights, *b.lights))
        return false;
    return a.passType == b.passType && a.passIndex == b.passIndex && a.receiveShadows == b.receiveShadows;
}
} // namespace

bool BasicShaderRenderState::IsDifferent(const BasicShaderRenderState& a, const BasicShaderRenderState& b)
{
    return BasicStatesDiffer(a, b);
}

bool operator==(const ForwardShaderRenderState& a, const ForwardShaderRenderState& b)
{
    return SameForwardStates(a, b);
}

// Keeps one entry per light, found by the address of its ActiveLight, and grows the entry's box by
// each further receiver. Adding an entry may move the array, so callers must not hold references
// into shadowMaps across a call.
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
        // The view looks along negative z, so -z is the light's distance ahead and subtracting the
        // range gives its nearest reach. With a light 80 ahead, a range of 10 and a shadow
        // distance of 60, 70 is greater than 60 and no map is asked for. Directional lights have
        // no position to test and skip this.
        if (-z - light.light->GetRange() > maxShadowDistance)
            return;
    }
    ForwardShadowMap& entry = shadowMaps.emplace_back();
    entry.light = &light;
    entry.receiverBounds = box;
}

// Compares blends and harmonics by their bits, because a match lets the later object drop its own
// block and read the earlier one. Any tolerance here would change that object's lighting, and bit
// comparison also lets equal values that are not numbers match.
bool SameLightsBlock(const ForwardLightsBlock& a, const ForwardLightsBlock& b)
{
    if (a.mainLight != b.mainLight || a.addLightCount != b.addLightCount || a.vertexLightCount != b.vertexLightCount ||
        std::memcmp(&a.lastAddLightBlend, &b.lastAddLightBlend, sizeof(float)) != 0 ||
        std::memcmp(&a.lastVertexLightBlend, &b.lastVertexLightBlend, sizeof(float)) != 0 || std::memcmp(&a.sh, &b.sh, sizeof(a.sh)) != 0)
        return false;
    const ActiveLight* const* la = a.GetLights();
    const ActiveLight* const* lb = b.GetLights();
    for (int i = 0, count = a.addLightCount + a.vertexLightCount; i < count; ++i)
        if (la[i] != lb[i])
            return false;
    return true;
}

// Tells which light modes are drawn for an object. The always mode passes in each case; otherwise
// the normal path takes base passes, plus additive ones if the object has additive lights, and the
// vertex-lit fallback takes exactly one mode, picked by lightmapping and the lightmap encoding.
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
    // Counted ahead because the first record must already say whether others follow. The loop
    // stops at two, as nothing beyond "more than one" is needed.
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
        // The pass index takes bits 0-7 and the light mode bits 8-15, so pass 3 with mode 2
        // becomes 0x203 before the flags are added. This packing is why the loop above stops at
        // 256 passes.
        record.data = static_cast<UInt32>(p) | (static_cast<UInt32>(mode & 0xFF) << 8);
        if (first)
            record.data |= RenderPassData::kFirstPassBit;
        if (usable >= 2)
            record.data |= RenderPassData::kMultiPassBit;
        // Cleared only after a usable pass was recorded, so the first-pass flag lands on the first
        // pass drawn and not necessarily on pass 0.
        first = false;
        out.push_back(record);
    }
}

// The arrays use temporary memory, which suits a loop object that lives for one call, as in
// DoForwardShaderRenderLoop.
ForwardShaderRenderLoop::ForwardShaderRenderLoop()
    : objectLightOffsets(kMemTempAlloc), lightsBuffer(kMemTempAlloc), plainRenderPasses(kMemTempAlloc), shadowMaps(kMemTempAlloc)
{
}

// The caller owns the result and must give it back through DeleteForwardShaderRenderLoop, which
// frees it under the same memory label.
ForwardShaderRenderLoop* CreateForwardShaderRenderLoop()
{
    return ORVIK_NEW(ForwardShaderRenderLoop, kMemRenderer)();
}

void DeleteForwardShaderRenderLoop(ForwardShaderRenderLoop* loop)
{
    if (loop != nullptr)
        ORVIK_DELETE(loop, kMemRenderer);
}

// The blocks vary in length, since their light pointers follow them, so they are reached by byte
// offset and not by index. The reference points into lightsBuffer and dies when that buffer grows;
// several objects may get the same block.
const ForwardLightsBlock& ForwardShaderRenderLoop::GetLightsBlock(UInt32 roIndex) const
{
    return *reinterpret_cast<const ForwardLightsBlock*>(lightsBuffer.data() + objectLightOffsets[roIndex]);
}

namespace
{
// Built-in vectors of the shadow receivers.
enum
{
    kVecLightPositionRange = 40,
    kVecLightmapFade = 42,
    kVecShadowOffsets0 = 43,
    kVecLightShadowData = 47,
    kVecShadowFadeCenterAndType = 57,
};

// Static lightmap indices from this value up mean that the object has no lightmap, so both 0xFFFE
// and 0xFFFF count as none.
const int kLightmapNone = 0xFFFE;

int QualityPixelLightCount()
{
    // Without a current quality level, four pixel lights are allowed.
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    return level != nullptr ? level->pixelLightCount : 4;
}

float QualityShadowDistance()
{
    return QualitySettings::GetShadowDistanceForRendering();
}

bool PassUsable(const Kromel::SubShader& sub, int pass, int renderOptions)
{
    // A pass is ruled out when it needs an option that is not among the current ones. A pass
    // without the requirement gives 0 and is usable whatever the options are.
    const int required = sub.GetPass(pass)->GetRequiresSoftVegetation() ? kRenderOptionSoftVegetation : 0;
    return (required & ~renderOptions) == 0;
}

UInt32 PropertiesHash(const BaseRenderer& renderer)
{
    // Renderers without a property block hash to 0 and so compare alike, which lets them share a
    // pass setup.
    const MaterialPropertyBlock* block = renderer.GetCustomProperties();
    return block != nullptr ? block->GetHash() : 0;
}

// Adds 0.01 on each side, so that a flat receiver still has some volume: a plane from y 0 to y 0
// becomes a box 0.02 high. An empty box is left empty, as moving its corners would give no
// meaningful bounds.
void Widen(MinMaxAABB& box)
{
    if (box.IsEmpty())
        return;
    const Vector3f margin(0.01f, 0.01f, 0.01f);
    box = MinMaxAABB(box.GetMin() - margin, box.GetMax() + margin);
}

bool IsShadowed(const ActiveLight* light)
{
    return light != nullptr && light->light != nullptr && light->light->GetShadows() != 0;
}

// Renderables keyed by queue, invoked once each in key order.
struct RenderableCursor
{
    RenderManager::Renderables::const_iterator next, end;
    void InvokeUpTo(int lastKey, int queueBegin, const CullResults& results, Kromel::ShaderPassContext& context, bool inclusive)
    {
        // The cursor never moves back, which is what makes each renderable run once over several
        // calls. Keys below queueBegin are stepped over without being invoked, as they belong to
        // another range of queues.
        for (; next != end && (inclusive ? next->first <= lastKey : next->first < lastKey); ++next)
        {
            if (next->first >= queueBegin)
                next->second->RenderRenderable(results, context);
        }
    }
};

// Runs the command buffers the camera holds for the event. PerformRendering brackets its passes
// with two such calls, one from BeginPasses before the first pass and one after the last
// renderable.
void ExecuteEvent(Camera& camera, int event, Kromel::ShaderPassContext& context)
{
    camera.GetRenderEventsContext().ExecuteCommandBuffers(static_cast<RenderEventType>(event), context);
}

// How far ahead of the pass being drawn its visible node is fetched into the
// cache (its renderer: kPrefetchRendererDistance).
const size_t kPrefetchNodeDistance = 8;

// The pass records (but their object) of the last sub-shader and pass
// choice met in one call of the loop, during which no shader changes: the
// objects of a list mostly share both.
class ForwardPassRecordMemo
{
public:
    bool Matches(const Kromel::SubShader* sub, const ForwardPassChoice& choice) const
    {
        // All fields of the choice must match, since each of them can change which passes
        // AppendForwardPassRecords accepts. A memo that holds nothing has a null sub-shader and
        // matches no real one.
        return sub == m_SubShader && choice.vertexLitFallback == m_Choice.vertexLitFallback && choice.lightmapped == m_Choice.lightmapped &&
               choice.rgbmLightmaps == m_Choice.rgbmLightmaps && choice.hasAddLights == m_Choice.hasAddLights;
    }
    void Keep(const Kromel::SubShader* sub, const ForwardPassChoice& choice, const RenderPassData* records, size_t count)
    {
        m_SubShader = sub;
        m_Choice = choice;
        m_Count = std::min(count, kMaxRecords);
        // A list too long for the memo is not kept in part: clearing the sub-shader makes Matches
        // fail, so the records are built anew for each such object. Nine records, for instance,
        // leave the memo unusable and no pass is lost.
        if (m_Count < count)
            m_SubShader = nullptr;
        for (size_t r = 0; r < m_Count; ++r)
            m_Data[r] = records[r].data;
    }
    // The kept records, for the object.
    void Append(UInt32 roIndex, dynamic_array<RenderPassData>& out) const
    {
        for (size_t r = 0; r < m_Count; ++r)
        {
            RenderPassData record;
            record.roIndex = roIndex;
            // Mode, pass index and the first and multi-pass flags depend only on the sub-shader
            // and the choice, so they can be copied as they are; the object index is the one part
            // that changes.
            record.data = m_Data[r];
            out.push_back(record);
        }
    }

private:
    static constexpr size_t kMaxRecords = 8;
    const Kromel::SubShader* m_SubShader = nullptr;
    ForwardPassChoice m_Choice;
    size_t m_Count = 0;
    UInt32 m_Data[kMaxRecords] = {};
};

// The main map is asked first because the loop's main light may be an additive light of another
// object. Null means that the light is drawn without shadows.
ForwardShadowMap* FindMapWithTexture(ForwardShadowMap& mainMap, dynamic_array<ForwardShadowMap>& maps, const ActiveLight* light)
{
    if (mainMap.light == light && mainMap.texture != nullptr)
        return &mainMap;
    for (ForwardShadowMap& map : maps)
    {
        // PutAdditionalShadowLight keeps one entry per light, so the search can end at the first
        // match even when its texture is null.
        if (map.light == light)
            return map.texture != nullptr ? &map : nullptr;
    }
    return nullptr;
}
// The state a pass is drawn in, compared with the previous pass's to skip
// setting the pass up again.
ForwardShaderRenderState MakeForwardPassState(const RenderObjectData& o, const RenderPassData& pass, const ForwardLightsBlock& block,
                                              bool receiveShadows)
{
    ForwardShaderRenderState state;
    state.basic.material = o.material;
    state.basic.shader = o.shader;
    state.basic.propertiesHash = static_cast<int>(PropertiesHash(*o.visibleNode->renderer));
    state.basic.subShaderIndex = o.GetSubShaderIndex();
    state.basic.oddNegativeScale = o.GetOddNegativeScale() ? 1 : 0;
    state.basic.lodFade = o.visibleNode->lodFade;
    state.basic.lightmapIndices = o.lightmapIndices;
    state.passType = pass.GetLightMode();
    state.passIndex = pass.GetPassIndex();
    // Only the address is kept, so the state is valid as long as lightsBuffer is not changed.
    // PerformRendering compares states after all blocks have been written, and two objects sharing
    // a block then compare equal by address.
    state.lights = &block;
    state.receiveShadows = receiveShadows ? 1 : 0;
    return state;
}
} // namespace

// Sets what a shader needs to read one light's shadow map: matrix, texture, fade and sampling
// offsets. These are global values that the next shadowed light overwrites, so it must be called
// right before the pass that uses them is set.
void ForwardShaderRenderLoop::SetLightShadowProps(const Light& light, Texture* shadowMap, const Matrix4x4f& shadowMatrix, bool dropFadeZW,
                                                  Kromel::ShaderPassContext& shaderContext) const
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetMatrixParam(kShaderMatWorldToShadow, shadowMatrix);
    static const Kromel::FastPropertyName s_ShadowMapTexture("_ShadowMapTexture");
    shaderContext.properties.SetTexture(s_ShadowMapTexture.index, shadowMap);
    if (light.GetType() == kLightPoint)
    {
        const Vector3f& p = light.GetWorldPosition();
        // The w component holds the inverse of the range, so a range of 10 gives 0.1. The lower
        // bound of 1e-6 keeps a range of 0 from dividing by zero.
        values.SetVectorParam(static_cast<BuiltinShaderVectorParam>(kVecLightPositionRange),
                              Vector4f(p.x, p.y, p.z, 1.0f / std::max(light.GetRange(), 1e-6f)));
    }
    Vector4f fade;
    CalculateLightShadowFade(*context->camera, light.GetShadowSettings().m_Strength, shadowDistance, shadowRange, fade);
    // The lightmap fade receives all four components here; dropFadeZW clears z and w only in the
    // copy that goes into the shadow data below.
    values.SetVectorParam(static_cast<BuiltinShaderVectorParam>(kVecLightmapFade), fade);
    if (dropFadeZW)
        fade.z = fade.w = 0.0f;
    values.SetVectorParam(static_cast<BuiltinShaderVectorParam>(kVecLightShadowData), fade);
    const float w = shadowMap != nullptr ? static_cast<float>(std::max(shadowMap->GetGLWidth(), 1)) : 1.0f;
    const float h = shadowMap != nullptr ? static_cast<float>(std::max(shadowMap->GetGLHeight(), 1)) : 1.0f;
    // Four offsets of half a texel towards the corners, in texture coordinates: for a map 1024
    // wide, x is about 0.00049 to either side. Width and height are held to at least 1, and
    // without a map the offsets become one half.
    const Vector4f offsets[4] = {Vector4f(-0.5f / w, -0.5f / h, 0, 0), Vector4f(0.5f / w, -0.5f / h, 0, 0),
                                 Vector4f(-0.5f / w, 0.5f / h, 0, 0), Vector4f(0.5f / w, 0.5f / h, 0, 0)};
    for (int i = 0; i < 4; ++i)
        values.SetVectorParam(static_cast<BuiltinShaderVectorParam>(kVecShadowOffsets0 + i), offsets[i]);
}

// Turns the map of a directional light into a screen-space texture, which is returned and takes
// the map's place. The first matrix goes in with the ordinary shadow values and the whole array
// with the cascade values. It sets up the camera for its own use, which is one reason BeginPasses
// sets the camera up again.
RenderTexture* ForwardShaderRenderLoop::CollectShadows(RenderTexture* shadowMap, const Light* light, const Matrix4x4f* shadowMatrix,
                                                       const ShadowCameraData& cameraData, bool dropFadeZW, bool, bool,
                                                       Kromel::ShaderPassContext& shaderContext)
{
    Camera& camera = *context->camera;
    camera.SetupRender(shaderContext, 0);
    SetLightShadowProps(*light, shadowMap, shadowMatrix[0], dropFadeZW, shaderContext);
    SetCascadedShadowShaderParams(shadowMatrix, cameraData, shaderContext);
    light->SetPropsToKromel(1.0f);
    return ComputeScreenSpaceShadowMap(camera, shadowMap, light->GetShadows(), shaderContext);
}

// Draws one light's map and leaves the texture and first matrix in the entry. The entry's light
// must be set and its box final beforehand. A null texture is a normal result, and later lookups
// then treat the light as unshadowed.
void ForwardShaderRenderLoop::RenderLightShadowMaps(ForwardShadowMap& map, ShadowCameraData& cameraData, bool softShadows,
                                                    bool dualLightmapsInForward, bool, Kromel::ShaderPassContext& shaderContext)
{
    const Light& light = *map.light->light;
    GfxDevice& device = GetGfxDevice();
    SetShadowsKeywords(shaderContext, light.GetType(), light.GetShadows(), false, softShadows);
    device.SetViewMatrix(context->worldToCamera);
    Matrix4x4f matrices[4];
    RenderTexture* texture = RenderShadowMaps(cameraData, *map.light, map.receiverBounds, shaderContext, matrices);
    map.texture = texture;
    map.shadowMatrix = matrices[0];
    // This branch leaves shadow keywords on after collecting, while the other one turns them off.
    // BeginPasses clears them in either case before the first object is drawn.
    if (gGraphicsCaps.hasScreenSpaceShadows && texture != nullptr && light.GetType() == kLightDirectional)
    {
        SetShadowsKeywords(shaderContext, kLightDirectional, light.GetShadows(), false, softShadows);
        texture = CollectShadows(texture, &light, matrices, cameraData, dualLightmapsInForward, false, false, shaderContext);
        map.texture = texture;
    }
    else
        SetNoShadowsKeywords(shaderContext);
    // Stored after the collecting step, so for directional lights with screen-space shadows the
    // cache holds the collected texture. A later hit in PrepareShadowMaps can then be used without
    // calling CollectShadows again.
    if (texture != nullptr)
        StoreShadowMapInCache(context->shadowMapCache, cameraData, &light, texture, matrices);
}

// Gives a texture to the main map and to each further entry, from the cache or by drawing it, and
// returns whether the main light got one. It must run before BeginPasses, because drawing maps
// disturbs the camera setup and the keywords.
bool ForwardShaderRenderLoop::PrepareShadowMaps(const ActiveLight* mainShadowLight, ShadowCameraData& cameraData, bool softShadows,
                                                bool dualLightmapsInForward, bool clearFirst, Kromel::ShaderPassContext& shaderContext)
{
    bool mainShadowed = false;
    if (mainShadowLight != nullptr)
    {
        if (ShadowMapInfo* cached = FindShadowMapInCache(context->shadowMapCache, mainShadowLight->light))
        {
            mainShadowMap.texture = cached->shadowMap;
            mainShadowMap.shadowMatrix = cached->shadowMatrices[0];
        }
        else
        {
            Widen(mainShadowMap.receiverBounds);
            // Set before the call because RenderLightShadowMaps reads the light from the entry.
            // The assignment after the branch covers the cached case, where this one is skipped.
            mainShadowMap.light = mainShadowLight;
            RenderLightShadowMaps(mainShadowMap, cameraData, softShadows, dualLightmapsInForward, clearFirst, shaderContext);
        }
        mainShadowMap.light = mainShadowLight;
        mainShadowed = mainShadowMap.texture != nullptr;
    }
    for (ForwardShadowMap& map : shadowMaps)
    {
        // A light that was drawn as the main one a moment ago is found in the cache here, so an
        // entry for the same light does not draw its map twice.
        if (ShadowMapInfo* cached = FindShadowMapInCache(context->shadowMapCache, map.light->light))
        {
            map.texture = cached->shadowMap;
            map.shadowMatrix = cached->shadowMatrices[0];
            continue;
        }
        Widen(map.receiverBounds);
        RenderLightShadowMaps(map, cameraData, softShadows, false, clearFirst, shaderContext);
    }
    return mainShadowed;
}

// Draws the object once per additive light, outside the batches, because light, scissor and shadow
// values change with each draw. The caller has flushed the batch before and must treat the pass
// state as unknown afterwards.
void ForwardShaderRenderLoop::RenderAddLights(const RenderObjectData& o, int passIndex, const ForwardLightsBlock& block,
                                              bool receiveShadows, bool softShadows, bool scissorWasEnabled, const RectInt& scissorRect,
                                              BatchRenderer& batch, Kromel::ShaderPassContext& shaderContext)
{
    GfxDevice& device = GetGfxDevice();
    const Rectf viewport = context->viewportRect;
    const int subShader = o.GetSubShaderIndex();
    VisibleNode& node = *o.visibleNode;
    BaseRenderer& renderer = *node.renderer;
    const ActiveLight* const* addLights = block.GetLights();
    for (int i = 0; i < block.addLightCount; ++i)
    {
        const ActiveLight& active = *addLights[i];
        Light* light = const_cast<Light*>(active.light);
        // Only the last additive light carries a blend, so that it can fade while the others stay
        // at full strength: three lights with a last blend of 0.4 are drawn with 1, 1 and 0.4.
        const float blend = i == block.addLightCount - 1 ? block.lastAddLightBlend : 1.0f;
        LightManager::SetupForwardAddLight(light, blend);
        const bool directional = active.lightType == kLightDirectional;
        // Drawing is limited to the screen rectangle the light can reach, and the caller's scissor
        // is put back after the draw. Directional lights reach the whole view and leave the
        // scissor alone.
        if (!directional)
            SetLightScissorRect(active.screenRect, viewport, false, device);
        bool shadowKeywords = false;
        if (receiveShadows && IsShadowed(&active))
        {
            if (ForwardShadowMap* map = FindMapWithTexture(mainShadowMap, shadowMaps, &active))
            {
                SetLightShadowProps(*light, map->texture, map->shadowMatrix, false, shaderContext);
                SetShadowsKeywords(shaderContext, light->GetType(), light->GetShadows(), directional, softShadows);
                shadowKeywords = true;
            }
        }
        // The pass is set after the light, its shadow values and its keywords, so that it is
        // applied with this light's data. Null channels mean that there is nothing to draw, but
        // the cleanup below must still run.
        const ChannelAssigns* addChannels = o.material->SetPassWithShader(passIndex, o.shader, shaderContext, subShader);
        if (addChannels != nullptr)
            batch.RenderSingle(renderer, node.transformInfo, o.subsetIndex, addChannels);
        if (shadowKeywords)
            SetNoShadowsKeywords(shaderContext);
        if (!directional)
            ClearScissorRect(scissorWasEnabled, scissorRect, device);
    }
}

// Prepares lights, lightmaps and shadow keywords for the first object of a run of equal states; it
// is not called for the rest of the run. Additive passes do not come here, as RenderAddLights sets
// up their lights.
void ForwardShaderRenderLoop::SetupPassLights(int lightMode, const RenderObjectData& o, const ForwardLightsBlock& block,
                                              bool receiveShadows, bool mainShadowed, bool softShadows, LightmapSettings* lightmapSettings,
                                              Kromel::ShaderPassContext& shaderContext)
{
    GfxDevice& device = GetGfxDevice();
    if (lightMode == Kromel::kPassVertex || lightMode == Kromel::kPassVertexLM || lightMode == Kromel::kPassVertexLMRGBM)
    {
        device.SetWorldMatrix(Matrix4x4f::identity);
        if (lightmapSettings != nullptr)
            SetupObjectLightmaps(*lightmapSettings, o.lightmapIndices);
        // The vertex lights start after the additive ones in the block: with two additive and
        // three vertex lights, the pointer skips entries 0 and 1 and passes 2 to 4.
        LightManager::SetupVertexLights(block.vertexLightCount, block.GetLights() + block.addLightCount);
    }
    else if (lightMode == Kromel::kPassForwardBase)
    {
        device.SetWorldMatrix(Matrix4x4f::identity);
        LightManager::SetupForwardBaseLights(block);
        if (lightmapSettings != nullptr)
            SetupObjectLightmaps(*lightmapSettings, o.lightmapIndices);
        if (receiveShadows && block.mainLight != nullptr)
        {
            const Light& light = *block.mainLight->light;
            // The loop has one main shadow map, but the objects may have different main lights. An
            // object whose main light is another one finds its map among the further entries, and
            // without a texture the keywords stay off and the object is drawn unshadowed.
            if (mainShadowed && block.mainLight == mainShadowMap.light)
            {
                SetLightShadowProps(light, mainShadowMap.texture, mainShadowMap.shadowMatrix, false, shaderContext);
                SetShadowsKeywords(shaderContext, light.GetType(), light.GetShadows(), true, softShadows);
            }
            else if (IsShadowed(block.mainLight))
            {
                for (ForwardShadowMap& map : shadowMaps)
                {
                    if (map.light != block.mainLight || map.texture == nullptr)
                        continue;
                    SetLightShadowProps(light, map.texture, map.shadowMatrix, false, shaderContext);
                    SetShadowsKeywords(shaderContext, light.GetType(), light.GetShadows(), light.GetType() == kLightDirectional,
                                       softShadows);
                    break;
                }
            }
        }
    }
    else if (lightMode == Kromel::kPassAlways)
    {
        device.DisableLights(0);
        if (lightmapSettings != nullptr)
            SetupObjectLightmaps(*lightmapSettings, o.lightmapIndices);
    }
}

void ForwardShaderRenderLoop::BeginPasses(bool restoreSetup, LightmapSettings* lightmapSettings, bool sRGBWrite, bool clearFirst,
                                          bool opaque, Kromel::ShaderPassContext& shaderContext)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context->camera;
    // Needed only when shadow maps were prepared, since drawing them changes the camera setup.
    // Without any, the setup made by the caller is still in place.
    if (restoreSetup)
    {
        camera.SetupRender(shaderContext, 2);
        SetNoShadowsKeywords(shaderContext);
    }

    if (lightmapSettings != nullptr)
        SetupLightmaps(*lightmapSettings);
    device.SetViewMatrix(context->worldToCamera);
    device.SetSRGBWrite(sRGBWrite);
    // The clear waits until the shadow maps are done and the camera is set up again, so that it
    // applies to the camera's target and not to a target used for shadows.
    if (clearFirst)
        camera.ClearNoSkybox(false);
    else
        device.IgnoreNextUnresolveOnCurrentRenderTarget();
    if (RenderSettings* renderSettings = GetRenderSettingsPtr())
        renderSettings->SetupAmbient();
    ExecuteEvent(camera, opaque ? 10 : 16, shaderContext);
}

// Draws the sorted records. Everything that changes global state, such as shadow maps, clearing
// and the camera setup, comes before the loop; inside it, pending batches must be flushed before
// any state they were gathered under is changed.
void ForwardShaderRenderLoop::PerformRendering(const ActiveLight* mainShadowLight, const ShadowCullData& shadowCullData,
                                               bool disableDynamicBatching, bool sRGBWrite, bool clearFirst, bool opaque)
{
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& shaderContext = Kromel::GetSharedPassContext();
    Camera& camera = *context->camera;
    const CullResults* results = context->cullResults;
    const RenderManager::Renderables& renderables = GetRenderManager().GetRenderables();
    RenderableCursor cursor{renderables.begin(), renderables.end()};
    SetNoShadowsKeywords(shaderContext);
    // Kept because RenderAddLights narrows the scissor for each local light; both values are
    // needed to put the caller's scissor back after each draw and once more at the end.
    const bool scissorWasEnabled = device.IsScissorEnabled();
    const RectInt scissorRect = device.GetScissorRect();
    const bool softShadows = GetSoftShadowsEnabled();
    ShadowCameraData cameraData(shadowCullData);

    // True when the object walk recorded at least one shadowed light. It decides both whether the
    // camera is set up again and whether objects are tested for receiving shadows at all.
    const bool restoreSetup = mainShadowLight != nullptr || !shadowMaps.empty();
    LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const bool dualLightmapsInForward = lightmapSettings != nullptr && lightmapSettings->GetUseDualLightmapsInForward();
    Vector4f fadeCenter;
    CalculateLightShadowCenterAndType(camera, fadeCenter, shadowDistance, shadowRange);
    device.GetBuiltinParamValues().SetVectorParam(static_cast<BuiltinShaderVectorParam>(kVecShadowFadeCenterAndType), fadeCenter);

    const bool mainShadowed =
        PrepareShadowMaps(mainShadowLight, cameraData, softShadows, dualLightmapsInForward, clearFirst, shaderContext);
    BeginPasses(restoreSetup, lightmapSettings, sRGBWrite, clearFirst, opaque, shaderContext);

    BatchRenderer batch(stats);
    SHConstantCache shCache(batch, stats);
    ReflectionProbeCache reflectionCache(batch, stats);
    LightmapSTCache lightmapSTCache(batch, stats);
    const ReflectionSample defaultSample = GetReflectionProbes().GetDefaultSample();
    const FixedReflectionSamples fixedReflections(defaultSample);

    const RenderObjectData* records = objects->data();
    int lastQueue = context->queueBegin;
    ForwardShaderRenderState previous;
    bool hasPrevious = false;
    const ChannelAssigns* channels = nullptr;
    const RenderPassData* const passes = plainRenderPasses.data();
    const size_t passCount = plainRenderPasses.size();
    // Whether the shader disables batching at the fade, for the last shader
    // and kind of fade asked (no shader changes while the loop runs).
    const Shader* batchingShader = nullptr;
    bool batchingFaded = false, batchingDisabled = false;
    // Remembers the last answer only, which is enough because sorted passes tend to repeat the
    // shader. The fade's size does not matter for the memo, only whether it is 0. The null test
    // forces a real query the first time.
    const auto disablesBatching = [&](const Shader* shader, float fade)
    {
        const bool faded = fade != 0.0f;
        if (shader != batchingShader || faded != batchingFaded || batchingShader == nullptr)
        {
            batchingShader = shader;
            batchingFaded = faded;
            batchingDisabled = Shader::ShaderDisablesBatching(shader, fade);
        }
        return batchingDisabled;
    };
    for (size_t passAt = 0; passAt < passCount; ++passAt)
    {
        // The records are walked in draw order, not in memory order: ask for
        // the nodes and renderers of the passes ahead before they are read.
        // (Written out here: in a function of its own the compiler drops
        // the prefetches, as a call without effects.)
        if (passAt + kPrefetchNodeDistance < passCount)
        {
            const VisibleNode* ahead = records[passes[passAt + kPrefetchNodeDistance].roIndex].visibleNode;
            __builtin_prefetch(ahead);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
            __builtin_prefetch(&ahead->renderer);
            const unsigned char* block = lightsBuffer.data() + objectLightOffsets[passes[passAt + kPrefetchNodeDistance].roIndex];
            // Reaches over the block's header and up to three light pointers in steps of 64 bytes,
            // the same size estimate used when the buffer was reserved. Blocks with more lights
            // are still read correctly, just without the rest being fetched ahead.
            for (size_t offset = 0; offset < sizeof(ForwardLightsBlock) + 3 * sizeof(ActiveLight*); offset += 64)
                __builtin_prefetch(block + offset);
        }
        if (passAt + kPrefetchRendererDistance < passCount)
            PrefetchRenderer(records[passes[passAt + kPrefetchRendererDistance].roIndex].visibleNode->renderer);
        const RenderPassData& pass = passes[passAt];
        const RenderObjectData& o = records[pass.roIndex];
        const ForwardLightsBlock& block = GetLightsBlock(pass.roIndex);
        VisibleNode& node = *o.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        // On entering a higher queue, the pending batch is drawn first and then the renderables up
        // to and including that queue. If objects lie in queues 2000 and 2450, a renderable at
        // 2100 runs between them, and one at 2450 runs before the objects of 2450.
        if (o.queueIndex > lastQueue)
        {
            batch.Flush();
            if (!context->skipRenderables && results != nullptr)
                cursor.InvokeUpTo(o.queueIndex, context->queueBegin, *results, shaderContext, true);
            lastQueue = o.queueIndex;
        }
        const int lightMode = pass.GetLightMode();
        const int passIndex = pass.GetPassIndex();
        const int subShader = o.GetSubShaderIndex();
        // The shadow cull data is read only when restoreSetup is true. That requires a recorded
        // receiver, and DoForwardShaderRenderLoop records one only if the data exists, so the
        // pointer is not null here.
        const bool receiveShadows = restoreSetup && renderer.GetReceiveShadows() &&
                                    IsObjectWithinShadowRange(*context->shadowCullData, node.transformInfo.worldAABB);
        const ForwardShaderRenderState state = MakeForwardPassState(o, pass, block, receiveShadows);
        // Objects in a static batch are exempt from drawing singly. The others are drawn alone
        // when they have several usable passes or when the caller turned dynamic batching off.
        const bool singleDraw = o.staticBatchIndex == 0 && ((pass.data & RenderPassData::kMultiPassBit) != 0 || disableDynamicBatching);

        bool setupPass = true;
        if (lightMode != Kromel::kPassForwardAdd && hasPrevious && SameForwardStates(state, previous))
        {
            // Flushing before the object is added keeps it from joining the ones before it, yet
            // the pass is still not set again. Three equal objects that must be drawn singly cost
            // three draws and one pass setup.
            if (singleDraw || disablesBatching(o.shader, node.lodFade))
                batch.Flush();
            setupPass = false;
        }
        else
        {
            // The waiting objects were added under the old state and must be drawn before anything
            // of the new state is set.
            batch.Flush();
            // Updated only when a new run starts, so each pass is compared with the run's first
            // one. Small fade differences therefore cannot add up from object to object within a
            // run.
            previous = state;
            hasPrevious = true;
            SetupLODFade(device, shaderContext, node.lodFade);
        }

        // The per-object values are applied for each pass, even when the setup is skipped, because
        // they are not part of the compared state. They must come before the object is added to
        // the batch.
        lightmapSTCache.Apply(renderer, o.staticBatchIndex);
        if (lightMode == Kromel::kPassForwardBase)
            shCache.Apply(block.sh);
        else
            shCache.ApplyZero();
        if (const ReflectionSample* fixedSample = FindFixedReflectionSample(renderer, fixedReflections))
            reflectionCache.ApplyFixed(*fixedSample);
        else
        {
            ReflectionSample reflection;
            GetReflectionSample(&renderer, node.transformInfo.worldAABB, defaultSample, &reflection);
            reflectionCache.Apply(reflection);
        }

        if (lightMode == Kromel::kPassForwardAdd)
        {
            RenderAddLights(o, passIndex, block, receiveShadows, softShadows, scissorWasEnabled, scissorRect, batch, shaderContext);
            // The next pass sets its state again.
            hasPrevious = false;
            continue;
        }

        // The channels stay valid for the whole run. If setting the pass gives null, the objects
        // that follow with the same state are skipped as well.
        if (setupPass)
        {
            SetupPassLights(lightMode, o, block, receiveShadows, mainShadowed, softShadows, lightmapSettings, shaderContext);
            channels = o.material->SetPassWithShader(passIndex, o.shader, shaderContext, subShader);
        }
        if (channels != nullptr)
            batch.Add(renderer, node.transformInfo, o.subsetIndex, channels);
        // The pass has already been set with its shadow keywords, so objects later in the run do
        // not need them again. Turning them off here keeps them from leaking into the next pass
        // that is set, which may receive no shadows.
        if (lightMode == Kromel::kPassForwardBase)
            SetNoShadowsKeywords(shaderContext);
    }
    // The last run is still waiting at this point and has to be drawn before keywords, scissor and
    // render state are put back.
    batch.Flush();
    SetNoShadowsKeywords(shaderContext);
    ClearScissorRect(scissorWasEnabled, scissorRect, device);
    // Runs the renderables after the last object's queue, or all in range when there were no
    // objects. The end is exclusive: a key equal to queueEnd is left for whoever draws the range
    // that starts there.
    if (!context->skipRenderables && results != nullptr)
        cursor.InvokeUpTo(context->queueEnd, context->queueBegin, *results, shaderContext, false);
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context->worldToCamera);
    ExecuteEvent(camera, opaque ? 11 : 17, shaderContext);
}

namespace
{
// The object's sub-shader for the forward path (its shader's vertex-lit one,
// with the flag that says so, when it has none), kept in the record when it
// was not chosen yet; -1 when the object draws no pass.
int ChooseForwardSubShader(RenderObjectData& o, Kromel::IntShader* runtime, uint32_t& flags)
{
    int subShader = o.GetSubShaderIndex();
    if (runtime == nullptr)
        subShader = -1;
    else if (subShader < 0)
    {
        // The forward path is asked for first. Only if the shader has none is a vertex-lit
        // sub-shader looked up, with a different path number for lightmapped objects, and the flag
        // then steers both light finding and the choice of passes.
        subShader = runtime->GetSubShaderIndexForRenderPath(2);
        if (subShader < 0)
        {
            subShader = runtime->GetSubShaderIndexForRenderPath((flags & kForwardLightsStaticLightmap) != 0 ? 1 : 0);
            flags |= kForwardLightsVertexLitSubShader;
        }
        // Index and mirror bit share one 16-bit field, so the bit is carried over and the index
        // limited to 15 bits. A failed lookup is not stored and leaves the field as it was.
        if (subShader >= 0)
            o.subShaderIndex = static_cast<UInt16>((o.subShaderIndex & RenderObjectData::kOddNegativeScaleBit) | (subShader & 0x7FFF));
    }
    else if (subShader >= runtime->GetSubShaderCount())
        subShader = -1;
    return subShader;
}

// The run of the cull results' per-object lights that belongs to the
// object's node (none when the node is not among the results').
void FindObjectCulledLights(const CullResults& results, const RenderObjectData& o, const CulledLight*& culled, unsigned& culledCount)
{
    // A node in front of the array gives a negative difference, which turns into a huge unsigned
    // number, so the single comparison below rejects nodes on both sides.
    const size_t nodeIndex = static_cast<size_t>(o.visibleNode - results.nodes.data());
    if (nodeIndex >= results.nodes.size())
        return;
    // The lights of node n run from offset n up to offset n + 1. With offsets 0, 3, 3, 5, node 0
    // has lights 0 to 2, node 1 none and node 2 lights 3 and 4. The caller has checked that there
    // is one offset more than nodes, so the last node can be read too.
    const size_t begin = std::min<size_t>(results.perObjectLightOffsets[nodeIndex], results.perObjectLights.size());
    const size_t end = std::min<size_t>(results.perObjectLightOffsets[nodeIndex + 1], results.perObjectLights.size());
    if (end > begin)
    {
        culled = results.perObjectLights.data() + begin;
        culledCount = static_cast<unsigned>(end - begin);
    }
}

// Records a shadow receiver: its main light's shadow (the first shadowed
// main light met becomes the loop's main shadow light) and, when its
// sub-shader takes shadows in additive passes, its shadowed additive lights'.
void AddShadowReceiver(ForwardShaderRenderLoop& loop, const VisibleNode& node, const ForwardLightsBlock& block, bool addPassShadows,
                       float maxShadowDistance, const ActiveLight*& mainShadowLight)
{
    const Matrix4x4f& worldToCamera = loop.context->worldToCamera;
    if (IsShadowed(block.mainLight))
    {
        // The choice is made once and lasts for all later objects, as the pointer belongs to the
        // caller. An object with a different main light puts that light among the further maps
        // instead.
        if (mainShadowLight == nullptr)
            mainShadowLight = block.mainLight;
        if (block.mainLight == mainShadowLight)
            loop.mainShadowMap.receiverBounds.Encapsulate(MinMaxAABB(node.transformInfo.worldAABB));
        else
            PutAdditionalShadowLight(node.transformInfo.worldAABB, *block.mainLight, worldToCamera, maxShadowDistance, loop.shadowMaps);
    }
    if (addPassShadows)
    {
        const ActiveLight* const* addLights = block.GetLights();
        for (int k = 0; k < block.addLightCount; ++k)
        {
            const ActiveLight* add = addLights[k];
            // The main shadow light is left out because it has a map of its own, which
            // FindMapWithTexture checks first. Lights outside the shadow range get no map and are
            // drawn unshadowed.
            if (IsShadowed(add) && add->insideShadowRange && add != mainShadowLight)
                PutAdditionalShadowLight(node.transformInfo.worldAABB, *add, worldToCamera, maxShadowDistance, loop.shadowMaps);
        }
    }
}
} // namespace

// The object records are not only read: a sub-shader chosen here is written back into them. The
// order of the array is kept, and sorting applies to the pass records alone.
void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, bool opaque,
                               bool disableDynamicBatching, const ActiveLights& lights, bool linear, bool clearFirst)
{
    ForwardShaderRenderLoop loop;
    loop.context = &context;
    loop.objects = &objects;
    Camera& camera = *context.camera;

    const int pixelLightCount = QualityPixelLightCount();
    const float maxShadowDistance = QualityShadowDistance();
    // Transparent objects never receive shadows in this loop. Testing the cull data here also
    // covers its dereference in the receiver test further down.
    const bool shadowsEnabled = opaque && context.shadowCullData != nullptr && camera.CalculateCanDoShadows();
    const bool rgbmLightmaps = gGraphicsCaps.maxTexUnits >= 3 && gGraphicsCaps.hasRGBMLightmaps;
    const size_t count = objects.size();
    loop.objectLightOffsets.reserve(count);
    // A guess of three lights per object that avoids most growth; objects with more lights simply
    // make the buffer grow. References to blocks must not be held while further ones are appended.
    loop.lightsBuffer.reserve(count * (sizeof(ForwardLightsBlock) + 3 * sizeof(ActiveLight*)));
    loop.plainRenderPasses.reserve(count);
    const int renderOptions = GetCurrentRenderOptions();

    FindForwardLightsParams params;
    LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const UInt32 dualLightmaps =
        lightmapSettings != nullptr && lightmapSettings->GetLightmapsModeLegacy() == 1 ? kForwardLightsDualLightmaps : 0;
    params.pixelLightCount = pixelLightCount;
    if (RenderSettings* renderSettings = GetRenderSettingsPtr())
    {
        renderSettings->UpdateFinalAmbientProbe();
        params.ambientSH = renderSettings->GetFinalAmbientProbe();
    }
    else
        params.ambientSH.SetZero();

    CullResults* results = context.cullResults;
    // The results may still be in the making, so the wait has to come before their sizes and
    // lights are read.
    if (results != nullptr)
        SyncFenceCullResults(*results);
    // One offset more than there are nodes is what FindObjectCulledLights relies on. If the sizes
    // do not fit, the objects are handled without culled lights of their own.
    const bool hasLightOffsets = results != nullptr && results->perObjectLightOffsets.size() == results->nodes.size() + 1;

    const ActiveLight* mainShadowLight = nullptr;
    // Two choices, as objects with and without additive lights alternate;
    // the one not used last gives way.
    ForwardPassRecordMemo passMemos[2];
    int lastMemo = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // The renderers lie scattered: ask for those of the objects ahead.
        if (i + kPrefetchRendererDistance < count)
            PrefetchRenderer(objects[i + kPrefetchRendererDistance].visibleNode->renderer);
        RenderObjectData& o = objects[i];
        // Assigned anew for each object, so that the sub-shader flags added below do not carry
        // over to the next one.
        params.flags = dualLightmaps | (o.lightmapIndices.staticIndex < kLightmapNone ? kForwardLightsStaticLightmap : 0);
        loop.objectLightOffsets.push_back(static_cast<UInt32>(loop.lightsBuffer.size()));
        Kromel::IntShader* runtime = o.shader != nullptr ? o.shader->GetShader() : nullptr;
        const int subShader = ChooseForwardSubShader(o, runtime, params.flags);
        const VisibleNode& node = *o.visibleNode;
        const CulledLight* culled = nullptr;
        unsigned culledCount = 0;
        if (hasLightOffsets && node.renderer != nullptr)
            FindObjectCulledLights(*results, o, culled, culledCount);
        Kromel::SubShader* sub = subShader >= 0 ? &runtime->GetSubShader(subShader) : nullptr;
        // Tells the light search that this sub-shader has no additive pass to draw additive lights
        // with. The vertex-lit fallback is left out, as its own flag already describes that case.
        if (sub != nullptr && (params.flags & kForwardLightsVertexLitSubShader) == 0 && !sub->GetHasForwardAdd())
            params.flags |= kForwardLightsNoAddPass;
        // Every object keeps a block so that its offset stays valid; one
        // alike to the block before it shares that block.
        const size_t blockAt = loop.lightsBuffer.size();
        LightManager::FindForwardLightsForObject(loop.lightsBuffer, culled, culledCount, lights, node, params);
        if (i > 0 && SameLightsBlock(loop.GetLightsBlock(static_cast<UInt32>(i - 1)),
                                     *reinterpret_cast<const ForwardLightsBlock*>(loop.lightsBuffer.data() + blockAt)))
        {
            // Cuts off the block just written and points the object at the previous one. Three
            // objects in a row with equal blocks thus end up with the same offset and one stored
            // block, and comparing their lights later ends at the address test.
            loop.lightsBuffer.resize_uninitialized(blockAt);
            loop.objectLightOffsets[i] = loop.objectLightOffsets[i - 1];
        }
        // An object without a usable sub-shader draws nothing, but its offset has been stored
        // already, so the offsets still line up with the object indices.
        if (sub == nullptr)
            continue;
        // Taken after the possible cut above, since the object may now use the earlier block. The
        // reference holds until the next object appends to the buffer.
        const ForwardLightsBlock& block = loop.GetLightsBlock(static_cast<UInt32>(i));

        if (shadowsEnabled && node.renderer->GetReceiveShadows() &&
            IsObjectWithinShadowRange(*context.shadowCullData, node.transformInfo.worldAABB))
            AddShadowReceiver(loop, node, block, sub->GetSupportsFullForwardShadows(), maxShadowDistance, mainShadowLight);

        ForwardPassChoice choice;
        choice.vertexLitFallback = (params.flags & kForwardLightsVertexLitSubShader) != 0;
        choice.lightmapped = (params.flags & kForwardLightsStaticLightmap) != 0;
        choice.rgbmLightmaps = rgbmLightmaps;
        choice.hasAddLights = block.addLightCount > 0;
        const int memo =
            passMemos[lastMemo].Matches(sub, choice) ? lastMemo : (passMemos[1 - lastMemo].Matches(sub, choice) ? 1 - lastMemo : -1);
        if (memo < 0)
        {
            int modes[256];
            const int passCount = std::min(sub->GetValidPassCount(), 256);
            // Passes that the current render options rule out are marked with -1 instead of being
            // removed, so the positions in the array remain the real pass indices.
            for (int p = 0; p < passCount; ++p)
                modes[p] = PassUsable(*sub, p, renderOptions) ? sub->GetPass(p)->GetLightMode() : -1;
            // Remembers where this object's records begin, so that exactly those are copied into
            // the memo. The pointer is taken after appending, because the array may have moved.
            const size_t first = loop.plainRenderPasses.size();
            AppendForwardPassRecords(static_cast<UInt32>(i), modes, passCount, choice, loop.plainRenderPasses);
            // Overwrites the memo that was not used last. If objects alternate between having and
            // lacking additive lights, each choice settles in its own memo and both keep matching.
            lastMemo = 1 - lastMemo;
            passMemos[lastMemo].Keep(sub, choice, loop.plainRenderPasses.data() + first, loop.plainRenderPasses.size() - first);
        }
        else
        {
            passMemos[memo].Append(static_cast<UInt32>(i), loop.plainRenderPasses);
            lastMemo = memo;
        }
    }

    // The order of ForwardShaderRenderLoop::RenderObjectSorter, sorted through object ranks.
    const RenderPassOrder order = opaque ? kForwardOpaquePassOrder : kForwardTransparentPassOrder;
    // Only the pass records are reordered, and they refer to objects by index, so the light
    // offsets need no change. The render loop, if there is one, keeps a separate memo for each
    // order.
    SortRenderPasses(loop.plainRenderPasses, objects, order,
                     context.renderLoop != nullptr ? &context.renderLoop->passSortMemos[order] : nullptr);

    RenderTexture* target = camera.GetTargetTexture();
    // Conversion on write needs linear rendering and, when drawing into a texture, one that allows
    // it. Without a target texture, linear rendering alone decides.
    const bool sRGBWrite = linear && (target == nullptr || target->GetSRGBReadWrite());
    // Stands in when there is no shadow cull data, since PerformRendering takes a reference. No
    // receivers have been recorded in that case.
    ShadowCullData noShadows;
    loop.PerformRendering(mainShadowLight, context.shadowCullData != nullptr ? *context.shadowCullData : noShadows, disableDynamicBatching,
                          sRGBWrite, clearFirst, opaque);
}

/*
 * Turns one light's shadow casters into a temporary depth or cube texture and the matrices that
 * look it up. RenderShadowMaps drives the work: it writes split and resolution values into
 * ShadowCameraData, picks a size within the memory budget, gathers casters and branches by light
 * type into a routine that sets up each view and ends in RenderCasters. The splits and spheres
 * stay in that data, so SetCascadedShadowShaderParams has to run after it with the same data and
 * matrices. ComputeScreenSpaceShadowMap then resolves a directional map into a screen texture and
 * gives the map back to the pool. The steps communicate through the device's built-in values and
 * the keywords of the pass context, so their order matters.
 */
#include "Runtime/Camera/Shadows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightSettings.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4Kernels.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The render-texture format of depth textures.
const int kDepthRenderTextureFormat = 1;

// A split fraction from the quality data: NaN and values outside 0..1 are
// clamped (they would put a cascade border outside the shadowed range).
float SanitizeFraction(float f)
{
    // NaN fails the comparison and lands on 0 with the negative values. With std::min alone it
    // would pass through.
    return f >= 0.0f ? std::min(f, 1.0f) : 0.0f;
}
} // namespace

int GetShadowProjection()
{
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    return level != nullptr ? level->shadowProjection : kShadowProjStableFit;
}

int GetShadowCascades()
{
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    const int cascades = level != nullptr ? level->shadowCascades : 1;
    // Rounds down to a layout that RenderDirectionalShadowMap can tile: 3 becomes 2, 8 becomes 4,
    // and 0 or a negative count becomes 1.
    return cascades >= 4 ? 4 : (cascades >= 2 ? 2 : 1);
}

bool CheckPlatformSupportsShadows()
{
    return gGraphicsCaps.hasRenderToTexture && gGraphicsCaps.supportsRenderTextureFormat[kDepthRenderTextureFormat] &&
           gGraphicsCaps.hasRenderToCubemap && gGraphicsCaps.npotRenderTextures != 0;
}

// With checkDistance false only the device and the quality level decide. The distance test also
// turns shadows off for NaN and infinity, which would otherwise run into the cascade split
// arithmetic.
bool ShouldUseShadows(bool checkDistance)
{
    if (!CheckPlatformSupportsShadows() || lightsettings::QualityShadows() == 0)
        return false;
    if (!checkDistance)
        return true;
    const float distance = QualitySettings::GetShadowDistanceForRendering();
    return distance > 0.0f && std::isfinite(distance);
}

// Fills splitCount + 1 borders, so both arrays need room for five entries. Inner fractions are
// written only for 2 and 4 cascades, which is why the count should come from GetShadowCascades.
// With a near plane of 0, a far plane of 150 and the default fractions 1/15, 3/15 and 7/15, d
// becomes 0, 10, 30, 70, 150. Entries beyond splitCount are left alone; RenderShadowMaps fills
// them.
void CalculatePSSMDistances(float nearPlane, float shadowFarPlane, int splitCount, float* d, float* f)
{
    splitCount = std::clamp(splitCount, 1, kMaxShadowCascades);
    d[0] = nearPlane;
    d[splitCount] = shadowFarPlane;
    f[0] = 0.0f;
    f[splitCount] = 1.0f;
    const QualitySettings::QualitySetting* level = GetCurrentQualitySettingPtr();
    if (splitCount == 4)
    {
        const Vector3f split = level != nullptr ? level->shadowCascade4Split : Vector3f(1.0f / 15.0f, 3.0f / 15.0f, 7.0f / 15.0f);
        f[1] = SanitizeFraction(split.x);
        f[2] = SanitizeFraction(split.y);
        f[3] = SanitizeFraction(split.z);
    }
    else if (splitCount == 2)
        f[1] = SanitizeFraction(level != nullptr ? level->shadowCascade2Split : 1.0f / 3.0f);
    for (int i = 1; i < splitCount; ++i)
        d[i] = nearPlane + (shadowFarPlane - nearPlane) * f[i];
}

// Shadow-map sizes, formats and the memory budget.

namespace
{
// A float from view sizes and light rectangles as a whole texel count:
// NaN and negative values give 0, huge ones a 2^20 cap.
int ShadowTexelsFromFloat(float value)
{
    // Written as a negated comparison so that NaN takes this exit too. The cap below keeps
    // infinity and huge values away from the integer conversion, which is undefined when the value
    // does not fit.
    if (!(value > 0.0f))
        return 0;
    return value < 1048576.0f ? static_cast<int>(value) : 1048576;
}

int NextPowerOfTwoAtLeast(int value)
{
    // Values of 1 or less give 1, 600 gives 1024 and 1024 stays 1024. The second condition ends
    // the loop before the shift could overflow a signed int.
    int p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

float SanitizeVideoMemory(float megabytes)
{
    return megabytes > 0.0f && std::isfinite(megabytes) ? std::min(megabytes, 1048576.0f) : 0.0f;
}
} // namespace

// Estimates the texels a light needs from its size on screen, rounds up to a power of two, halves
// once per resolution step and clamps. A directional light on a 1920x1080 view asks for 3.8 * 1920
// = 7296, so 8192: with shift 0 that is cut to 4096 on a device with 480 MB or more, and with
// shift 2 it becomes 2048. A spot light covering a quarter of the 1920 width asks for 960 and gets
// 1024 at shift 0.
int CalculateShadowMapSize(int lightType, float viewWidth, float viewHeight, float rectWidth, float rectHeight, float videoMemoryMB,
                           int maxRenderTextureSize, int maxCubeMapSize, int resolutionShift)
{
    resolutionShift = std::clamp(resolutionShift, 0, 3);
    const bool bigMemory = SanitizeVideoMemory(videoMemoryMB) >= 480.0f;
    int raw, upper, lower;
    switch (lightType)
    {
    case kLightSpot:
        raw = ShadowTexelsFromFloat(2.0f * std::max(rectWidth * viewWidth, rectHeight * viewHeight));
        upper = std::min(bigMemory ? 2048 : 1024, maxRenderTextureSize);
        lower = 16;
        break;
    case kLightDirectional:
        raw = ShadowTexelsFromFloat(3.8f * static_cast<float>(ShadowTexelsFromFloat(std::max(viewWidth, viewHeight))));
        upper = std::min(bigMemory ? 4096 : 2048, maxRenderTextureSize);
        lower = 32;
        break;
    case kLightPoint:
        raw = ShadowTexelsFromFloat(std::max(rectWidth * viewWidth, rectHeight * viewHeight));
        upper = std::min(bigMemory ? 1024 : 512, maxCubeMapSize);
        lower = 16;
        break;
    default:
        return std::max(NextPowerOfTwoAtLeast(128) >> resolutionShift, 1);
    }
    const int size = NextPowerOfTwoAtLeast(raw) >> resolutionShift;
    // The upper limit is applied last, so it wins over the lower one when a device's maximum
    // texture size is the smaller of the two. The result is at least 1.
    return std::min(std::max(size, lower), std::max(upper, 1));
}

bool FitShadowMapToMemoryBudget(int& width, int& height, RenderTextureFormat format, bool cube, float videoMemoryMB,
                                int64_t renderTargetBytesInUse)
{
    const double totalKB = std::trunc(static_cast<double>(SanitizeVideoMemory(videoMemoryMB)) * 1024.0);
    const double usedKB = static_cast<double>(std::max<int64_t>(renderTargetBytesInUse, 0)) / 1024.0;
    // A map may take up to 30 percent of the video memory not already used by render targets. With
    // 1024 MB and nothing in use that is 314572 KB. If the memory size was unusable and became 0,
    // the budget is 0 or less, no size fits and the light gets no map.
    const double budgetKB = std::trunc(0.3 * (totalKB - usedKB));
    for (;;)
    {
        const int64_t bytes = EstimateRenderTextureSize(width, height, 1, format, kDepthFormat16, cube ? kTexDimCUBE : kTexDim2D, false);
        if (static_cast<double>(bytes / 1024) < budgetKB)
            break;
        // Both sides are halved together to keep the aspect ratio. The exit tests look at the
        // sizes before halving: a side of 10 may still shrink to 5 and be tried again, while 8
        // shrinks to 4, leaves the loop and makes the function return false. The references are
        // changed even then, so a caller must not use them after a failure.
        const int previousWidth = width, previousHeight = height;
        width /= 2;
        height /= 2;
        if (previousWidth < 10 || previousHeight <= 9)
            break;
    }
    return width >= 5 && height >= 5;
}

int ChoosePointShadowMapFormat()
{
    // A device that needs 8-bit cube maps is not offered the float formats, even if it supports
    // them. Otherwise the first supported format in the list wins. RenderShadowMaps takes -1 to
    // mean that this point light has no shadow.
    if (gGraphicsCaps.needs8BitCubeShadowMaps)
        return gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] ? kRTFormatARGB32 : -1;
    for (int format : {kRTFormatRFloat, kRTFormatRGFloat, kRTFormatRHalf})
    {
        if (gGraphicsCaps.supportsRenderTextureFormat[format])
            return format;
    }
    return -1;
}

// Packs the sort order into one integer: bit 63 for two-sided casters, bits 32 to 62 for the
// material hash, bits 16 to 31 for the mesh ID and the low 14 bits for depth. RenderCasters
// compares the upper 32 bits to decide whether two casters can share state, so moving a field
// across that border changes batching. A depth of 0.5 is stored as 8191.
uint64_t CalculateCasterSortKey(bool twoSided, uint32_t materialHash, uint32_t meshID, float clipDepth)
{
    // NaN and depths behind the near plane sort first, beyond the far plane last.
    uint64_t depth;
    if (clipDepth > 1.0f)
        depth = 16383;
    else if (!(clipDepth > 0.0f))
        depth = 0;
    else
        depth = static_cast<uint64_t>(clipDepth * 16383.0f) & 0x3FFF;
    return (twoSided ? (uint64_t(1) << 63) : 0) | (static_cast<uint64_t>(materialHash & 0x7FFFFFFFu) << 32) |
           (static_cast<uint64_t>(meshID & 0xFFFFu) << 16) | depth;
}

// Rendering shadow maps.

namespace
{
// Built-in vector values of shadows, by their place in the built-in table.
enum
{
    kVecLightPositionRange = 40,
    kVecLightShadowBias = 48,
    kVecLightSplitsNear = 49,
    kVecLightSplitsFar = 50,
    // The first of four consecutive places, 51 to 54: SetCascadedShadowShaderParams adds the
    // cascade index to this value, so the next entry cannot start before 55.
    kVecShadowSplitSpheres0 = 51,
    kVecShadowSplitSqRadii = 55,
    kVecShadowCascadeScales = 56,
};

const Kromel::FastPropertyName& ShadowMapTextureName()
{
    static const Kromel::FastPropertyName name("_ShadowMapTexture");
    return name;
}

const Kromel::FastPropertyName& ShadowProjectionParamsName()
{
    static const Kromel::FastPropertyName name("_ShadowProjectionParams");
    return name;
}

// Clip space to texture space: x, y and z scaled by 0.5 and moved by 0.5.
Matrix4x4f ShadowTextureBias()
{
    // Column 3 holds the offset, so a clip coordinate of -1 maps to 0 and 1 maps to 1. In a
    // perspective product the offset is multiplied by w and therefore survives the later divide.
    Matrix4x4f m;
    m.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        m.Get(i, i) = 0.5f;
        m.Get(i, 3) = 0.5f;
    }
    return m;
}

// A singular matrix yields the identity, so callers go on with defined values whatever a failed
// inversion left in the output.
Matrix4x4f ShadowInverse(const Matrix4x4f& m)
{
    Matrix4x4f out;
    if (!InvertMatrix4x4_Full(m.GetPtr(), out.GetPtr()))
        out.SetIdentity();
    return out;
}

// Nodes without a LOD mask, and nodes whose data set or group index is out of range, get 0.
// RenderCasters treats that as an ordinary non-negative fade, so such casters can share batches.
float ShadowLODFade(const SceneNode& node, const SceneCullingParameters& parameters)
{
    if (node.lodIndexMask == 0 || node.lodDataIndex >= parameters.lodDataSetCount)
        return 0.0f;
    const LODDataSet& set = parameters.lodDataSets[node.lodDataIndex];
    if (node.lodGroupIndex >= set.count)
        return 0.0f;
    return LODGroupManager::CalculateLODFade(node.lodGroupIndex, node.lodIndexMask, set.masks, set.fades);
}

void SetShadowProjectionParams(Kromel::ShaderPassContext& context, float nearPlane, float farPlane)
{
    context.properties.SetVector(ShadowProjectionParamsName().index, Vector4f(0.0f, nearPlane, farPlane, 0.0f));
}

void ClearShadowTarget(GfxDevice& device)
{
    // White and depth 1 both stand for the farthest distance, so texels that no caster covers cast
    // no shadow. The colour matters because ChoosePointShadowMapFormat picks colour formats for
    // cube maps.
    device.Clear(kGfxClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
}

// The gathered casters of one light.
struct ShadowCasterGather
{
    dynamic_array<ShadowCasterData> casters{kMemTempAlloc};
    dynamic_array<ShadowCasterPartData> parts{kMemTempAlloc};
    MinMaxAABB inViewBounds;
};

// Walks the light's culling output and keeps the renderers that have at least one material with a
// shadow caster pass. The casters hold pointers to the nodes and boxes of the culling data, so
// that data has to stay alive and in place until the map is drawn.
void GatherShadowCasters(const ShadowCameraData& data, const ActiveLight& active, ShadowCasterGather& out)
{
    out.casters.reserve(64);
    out.parts.reserve(64);
    ShadowedLight& shadowed = *active.shadowedLight;
    // The visible lists are read below, so the culling behind this fence must have finished first.
    CompleteFenceInternal(shadowed.cullingFence);
    gGlobalCallback.afterCullingOutputReady.Invoke(static_cast<const IndexList*>(shadowed.casterOutput.visible),
                                                   static_cast<const RendererCullData*>(shadowed.parameters.renderCullData));
    const bool directional = active.light->GetType() == kLightDirectional;
    Shader* replacement = static_cast<Shader*>(const_cast<void*>(data.replacementShader));
    for (int list = 0; list < kVisibleListCount; ++list)
    {
        const RendererCullData& cullData = shadowed.parameters.renderCullData[list];
        const IndexList& visible = shadowed.casterOutput.visible[list];
        for (int k = 0; k < visible.size; ++k)
        {
            const int index = visible[k];
            if (index < 0 || static_cast<uint64_t>(index) >= cullData.rendererCount)
                continue;
            const SceneNode& node = cullData.nodes[index];
            const AABB& box = cullData.bounds[index];
            BaseRenderer* renderer = node.renderer;
            if (renderer == nullptr)
                continue;
            // Casters outside the camera frustum are still gathered, because their shadows can
            // fall into view. They just do not widen inViewBounds.
            const bool inView = directional && IntersectAABBFrustumFull(box, data.cameraCullPlanes);
            // Remembers where this caster's parts start. If the array has not grown after the
            // material loop, no material could cast a shadow and the renderer is dropped.
            const uint64_t first = out.parts.size();
            for (int m = 0; m < renderer->GetMaterialCount(); ++m)
            {
                Material* material = renderer->GetMaterial(m);
                if (material == nullptr)
                    continue;
                Shader* shader = material->GetShader();
                // The subshader is chosen from the material's own shader together with the
                // replacement, so this call has to come before shader is overwritten. The pass
                // lookup then uses the shader that will really draw.
                const int subShader = CalculateSubShaderIndexToUse(shader, replacement, data.replacementTagID);
                if (replacement != nullptr)
                    shader = replacement;
                int pass = 0;
                if (subShader < 0 || shader == nullptr || shader->GetShadowCasterPassToUse(subShader, pass) == nullptr)
                    continue;
                ShadowCasterPartData part;
                part.subMeshIndex = renderer->GetSubsetIndex(m);
                part.subShaderIndex = subShader;
                part.shader = shader;
                part.material = material;
                out.parts.push_back(part);
            }
            if (out.parts.size() == first)
                continue;
            ShadowCasterData caster;
            caster.node = &node;
            caster.worldAABB = &box;
            caster.partsStartIndex = first;
            caster.partsEndIndex = out.parts.size();
            // Bit 0 makes the caster visible to cascade 0, the index the spot light path draws
            // with. RenderPointShadowMap rewrites this mask for each cube face.
            caster.visibleCascades = 1;
            caster.lodFade = ShadowLODFade(node, shadowed.parameters);
            out.casters.push_back(caster);
            if (inView)
                out.inViewBounds.Encapsulate(MinMaxAABB(box));
        }
    }
}

// Draws the cone as one perspective view and writes its lookup matrix to out[0]. The view, the
// projection and the built-in values must be set before RenderCasters, which applies the passes
// that use them.
void RenderSpotShadowMap(ShadowCameraData& data, const Light& light, RenderTexture* map, ShadowCasterGather& gather,
                         Kromel::ShaderPassContext& context, Matrix4x4f* out)
{
    GfxDevice& device = GetGfxDevice();
    const Vector3f& position = light.GetWorldPosition();
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
    RenderTexture::SetActive(map, 0, kCubeFaceUnknown, kRTFlagColorLoadAction2 | kRTFlagDepthLoadAction2);
    ClearShadowTarget(device);
    Matrix4x4f flip;
    // The light looks along its positive z axis while the projections used here look down negative
    // z, so z is negated after the world-to-light transform.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f view = flip * light.GetWorldToLocalMatrix();
    const float range = light.GetRange();
    const float nearPlane = 0.04f * range;
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), nearPlane, range);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    SetClippingPlaneShaderProps(device);
    // The depth range of an OpenGL device is twice as wide.
    device.GetBuiltinParamValues().SetVectorParam(kVecLightShadowBias, Vector4f(light.GetShadowSettings().m_Bias * 2.0f, 0.0f, 0.0f, 0.0f));
    // Read from right to left: world to light view, to clip space, to texture space. It has to use
    // the same view and projection as the drawing, or receivers would look up the wrong texels.
    out[0] = ShadowTextureBias() * projection * view;
    SetShadowProjectionParams(context, nearPlane, range);
    RenderCasters(0, gather.casters, gather.parts, data, context);
}

// Draws the casters six times, once per cube face. It is not given the matrix array, so for a
// point light out[0] keeps what the caller passed and RenderShadowMaps zeroes the other three.
void RenderPointShadowMap(ShadowCameraData& data, const Light& light, RenderTexture* map, ShadowCasterGather& gather,
                          Kromel::ShaderPassContext& context)
{
    // The rows of each basis are the view's x, y and z axes in world space, and the third row is
    // the negated direction of the face. For face 0 a point 5 units along positive x becomes (0,
    // 0, -5), straight ahead of the view.
    static const float kFaceBases[6][3][3] = {
        {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    GfxDevice& device = GetGfxDevice();
    const Vector3f& position = light.GetWorldPosition();
    const float range = light.GetRange();
    device.GetBuiltinParamValues().SetVectorParam(kVecLightPositionRange,
                                                  Vector4f(position.x, position.y, position.z, range > 0.0f ? 1.0f / range : 0.0f));
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(position.x, position.y, position.z, 1.0f));
    // The near plane is 1 percent of the range but no more than 0.01: a range of 0.5 gives 0.005
    // and a range of 10 gives 0.01. The far plane lies 1 percent beyond the range, so geometry
    // right at the range is not clipped.
    const float nearPlane = std::min(0.01f, 0.01f * range);
    const float farPlane = 1.01f * range;
    Matrix4x4f projection;
    // Six square views of 90 degrees meet exactly at their edges, so together they cover every
    // direction around the light.
    projection.SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    Matrix4x4f translate;
    translate.SetTranslate(-position);
    for (int face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(map, 0, static_cast<CubemapFace>(face), kRTFlagColorLoadAction2 | kRTFlagDepthLoadAction2);
        ClearShadowTarget(device);
        Matrix4x4f basis;
        basis.SetIdentity();
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
                basis.Get(r, c) = kFaceBases[face][r][c];
        }
        const Matrix4x4f view = basis * translate;
        device.SetViewMatrix(view);
        device.SetProjectionMatrix(projection);
        SetClippingPlaneShaderProps(device);
        SetShadowProjectionParams(context, nearPlane, farPlane);
        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(projection * view, planes);
        // Bit 0 is reused for each face, which is why RenderCasters gets cascade index 0 below.
        // The mask must be rewritten for every caster, or a caster from the previous face would be
        // drawn again here.
        for (ShadowCasterData& caster : gather.casters)
            caster.visibleCascades = IntersectAABBPlaneBounds(*caster.worldAABB, planes, 4) ? 1 : 0;
        RenderCasters(0, gather.casters, gather.parts, data, context);
    }
}

// Fits cascade i's light projection; false disables the cascade.
bool FitShadowCascade(ShadowCameraData& data, int i, const Light& light, const Vector3f* axes, const MinMaxAABB& inView,
                      const MinMaxAABB& casterBounds, int tileWidth, int tileHeight, ShadowCascadeInfo& info)
{
    // Works in three steps: cut the cascade's slice out of the camera frustum, bound it along the
    // light's axes, then snap the box and build the matrices from it. On an early false the
    // cascade's split sphere keeps the value RenderShadowMaps gave it, which contains no point.
    const int fit = GetShadowProjection();
    info.shadowMatrix.SetIdentity();
    info.outerSphereCenter = Vector3f::zero;
    info.outerSphereRadius = -1e9f;
    const float nearPlane = data.projectionNear, farPlane = data.projectionFar, distance = data.shadowDistance;
    const Camera* camera = data.camera;
    Matrix4x4f frustumToWorld;
    float g = 1.0f;
    if (fit == kShadowProjStableFit && camera != nullptr)
    {
        // In this branch frustumToWorld ends in the camera's view space, not in world space. The
        // sphere fitted below therefore depends on the shape of the frustum and not on where the
        // camera looks, and its centre has to be taken to world space separately.
        Matrix4x4f implicit;
        camera->GetImplicitProjectionMatrix(nearPlane, farPlane, implicit);
        frustumToWorld = ShadowInverse(implicit);
        const Vector4f c4 = frustumToWorld.MultiplyVector4(Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
        const Vector3f c = std::fabs(c4.w) > 1e-7f ? Vector3f(c4.x, c4.y, c4.z) / c4.w : Vector3f(c4.x, c4.y, c4.z);
        // k is the distance to a far corner relative to the far plane's depth.
        const float k = farPlane != 0.0f ? Magnitude(c) / farPlane : 0.0f;
        const float o = CalculateShadowSphereOffset(*camera);
        // Finds the depth, as a fraction of the shadow distance, at which the frustum's corners
        // lie on a sphere centred at depth o with radius 1 - o, so that the sphere just reaches
        // the shadow distance. It is the positive root of k*k*g*g - 2*o*g + o*o = (1 - o)*(1 - o).
        // With o = 0 and k = 1.25 the result is 1 / k = 0.8.
        g = k > 0.0f ? (o + std::sqrt(o * o + k * k * ((1.0f - o) * (1.0f - o) - o * o))) / (k * k) : 1.0f;
    }
    else
        frustumToWorld = data.clipToWorld;
    // The share of the camera's depth range that receives shadows. A near plane of 0, a far plane
    // of 1000, a distance of 150 and g = 1 give 0.15. The test below also rejects NaN and a shadow
    // distance that ends before the near plane.
    const float fraction = farPlane != nearPlane ? (g * distance - nearPlane) / (farPlane - nearPlane) : 0.0f;
    if (!(fraction > 1e-5f))
        return false;

    Vector3f frustum[8], corners[8];
    GetFrustumPoints(frustumToWorld, frustum);
    // Split fractions are relative to the shadowed range, so they are scaled to the whole frustum
    // first. With a fraction of 0.15, a cascade from 1/15 to 3/15 takes 0.01 to 0.03 of the
    // frustum, which is depth 10 to 30 when the far plane is at 1000.
    GetFrustumPortion(frustum, data.splitFractions[i] * fraction, data.splitFractions[i + 1] * fraction, corners);
    info.minViewDistance = nearPlane + (farPlane - nearPlane) * data.splitFractions[i] * fraction;
    info.maxViewDistance = nearPlane + (farPlane - nearPlane) * data.splitFractions[i + 1] * fraction;

    const Vector3f& R = axes[0];
    const Vector3f& U = axes[1];
    const Vector3f& F = axes[2];
    dynamic_array<Vector3f> hull(kMemTempAlloc);
    if (fit == kShadowProjCloseFit)
    {
        // Close fit bounds only the hull computed from this slice and the casters. An empty hull
        // leaves nothing to bound, so the cascade is disabled.
        CalculateFocusedLightHull(corners, F, AABB(casterBounds), hull);
        if (hull.empty())
        {
            info.projMatrix.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
            return false;
        }
    }

    // p0 is a reference point behind the visible casters as seen along the light. All extents
    // below are measured from it and it is added back when the centre is built, so changing one
    // use means changing the others.
    const Vector3f p0 = inView.GetCenter() - F * (1.2f * Magnitude(inView.GetSize()) * 0.5f);
    // The depth range takes in all caster bounds, not just the visible part, so that a caster
    // outside the view is not clipped away before it can throw its shadow into it.
    MinMaxAABB all = inView;
    all.Encapsulate(casterBounds);
    Vector3f allCorners[8];
    all.GetVertices(allCorners);
    float zMin = std::numeric_limits<float>::infinity(), zMax = -std::numeric_limits<float>::infinity();
    for (const Vector3f& c : allCorners)
    {
        const float z = Dot(c - p0, F);
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    const float zc = (zMin + zMax) * 0.5f;
    // The floor keeps casters that are flat along the light direction from giving a depth range of
    // zero, which the orthographic projection below would divide by.
    const float zh = std::max((zMax - zMin) * 0.5f, 1e-4f);

    float xMin = std::numeric_limits<float>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
    auto grow = [&](const Vector3f& p)
    {
        const float x = Dot(p - p0, R), y = Dot(p - p0, U);
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
    };
    if (fit == kShadowProjStableFit && camera != nullptr)
    {
        Vector3f center;
        float radius;
        // A sphere has the same extent along the light's axes however the camera turns, so the
        // map's texel size stays constant. That is what lets the snapping below hold the shadow
        // edges still.
        CalculateBoundingSphereFromFrustumPoints(corners, center, radius);
        // The camera looks down negative z, so the absolute value of the centre's z is its depth.
        // Adding the radius gives the far end of the sphere, capped at the shadow distance.
        info.maxViewDistance = std::min(distance, std::fabs(center.z) + radius);
        const Vector3f world = camera->GetCameraToWorldMatrix().MultiplyPoint3(center);
        info.outerSphereCenter = world;
        info.outerSphereRadius = radius;
        const float x = Dot(world - p0, R), y = Dot(world - p0, U);
        xMin = x - radius;
        xMax = x + radius;
        yMin = y - radius;
        yMax = y + radius;
    }
    else if (fit == kShadowProjCloseFit)
    {
        for (const Vector3f& p : hull)
            grow(p);
    }
    else
    {
        for (const Vector3f& p : corners)
            grow(p);
    }
    data.splitSpheres[i] = Vector4f(info.outerSphereCenter.x, info.outerSphereCenter.y, info.outerSphereCenter.z,
                                    info.outerSphereRadius * info.outerSphereRadius);

    float width = xMax - xMin, height = yMax - yMin;
    // Rejects boxes that are empty, flat, infinite or NaN before they reach the divisions and fmod
    // below.
    if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height))
        return false;
    // Cascades share one texture, so each box is widened by ten texels, about five on each side,
    // to keep filtering at a tile's edge off its neighbour. A width of 100 over 1000 texels
    // becomes 101. The texel sizes are computed after this because the snapping needs the final
    // ones.
    if (data.cascadeCount >= 2)
    {
        width += width / static_cast<float>(tileWidth) * 10.0f;
        height += height / static_cast<float>(tileHeight) * 10.0f;
    }
    info.texelSizeX = width / static_cast<float>(tileWidth);
    info.texelSizeY = height / static_cast<float>(tileHeight);

    // Snap the centre to whole texels along the light's axes so that the map
    // does not crawl while the camera moves.
    Vector3f c = p0 + R * ((xMin + xMax) * 0.5f) + U * ((yMin + yMax) * 0.5f) + F * zc;
    // The remainder is how far the centre lies past a texel border. With texels of 0.25 and a
    // centre at 10.6 along R it is 0.1, and the centre moves to 10.5.
    const double snapX = std::fmod(static_cast<double>(Dot(c, R)), static_cast<double>(info.texelSizeX));
    const double snapY = std::fmod(static_cast<double>(Dot(c, U)), static_cast<double>(info.texelSizeY));
    c -= R * static_cast<float>(snapX) + U * static_cast<float>(snapY);
    // The light sits 1.1 half-depths before the centre, and the planes lie at 0.1 and 2.2. With zh
    // = 50 that is 55 units back with planes at 5 and 110, which covers 50 units before the centre
    // and 55 behind it. Changing one of these three factors alone can clip casters.
    const Vector3f lightPosition = c - F * (1.1f * zh);
    info.lightMatrix.SetPositionAndOrthoNormalBasis(lightPosition, R, U, F);

    info.nearPlane = 0.1f * zh;
    info.farPlane = 2.2f * zh;
    info.projMatrix.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, info.nearPlane, info.farPlane);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    info.viewMatrix = flip * ShadowInverse(info.lightMatrix);
    info.viewProjMatrix = info.projMatrix * info.viewMatrix;
    info.shadowMatrix = ShadowTextureBias() * info.viewProjMatrix;
    (void)light;
    return true;
}

// Fits all cascades, culls the casters against them and draws each enabled cascade into its own
// tile of one texture. On return the four matrices in out are all filled.
void RenderDirectionalShadowMap(ShadowCameraData& data, const ActiveLight& active, RenderTexture* map, ShadowCasterGather& gather,
                                const MinMaxAABB& casterBounds, Kromel::ShaderPassContext& context, Matrix4x4f* out)
{
    const Light& light = *active.light;
    GfxDevice& device = GetGfxDevice();
    const Transform* transform = light.QueryTransform();
    const Vector3f R = transform != nullptr ? transform->TransformDirection(Vector3f(1, 0, 0)) : Vector3f(1, 0, 0);
    const Vector3f U = transform != nullptr ? transform->TransformDirection(Vector3f(0, 1, 0)) : Vector3f(0, 1, 0);
    const Vector3f F = transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    const Vector3f axes[3] = {R, U, F};
    // F is a direction, so w is 0; the spot and point paths pass a position with w = 1.
    device.GetBuiltinParamValues().SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(F.x, F.y, F.z, 0.0f));
    RenderTexture::SetActive(map, 0, kCubeFaceUnknown, kRTFlagColorLoadAction2 | kRTFlagDepthLoadAction2);
    ClearShadowTarget(device);

    const int count = data.cascadeCount;
    // Two cascades lie side by side and four form a 2x2 grid. RenderShadowMaps halves the height
    // for two, so the tiles stay square: 2048x1024 holds two tiles of 1024. The two places have to
    // agree.
    const int columns = count == 2 || count == 4 ? 2 : 1;
    const int rows = count == 4 ? 2 : 1;
    const int tileWidth = std::max(map->GetWidth() / columns, 1);
    const int tileHeight = std::max(map->GetHeight() / rows, 1);

    ShadowCascadeInfo cascades[kMaxShadowCascades];
    for (int i = 0; i < count; ++i)
        cascades[i].enabled = FitShadowCascade(data, i, light, axes, gather.inViewBounds, casterBounds, tileWidth, tileHeight, cascades[i]);
    // Takes the whole cascade array, so the fitting loop must have finished.
    CullDirectionalCascades(gather.casters, cascades, count, rotation, F, data);

    const ShadowSettings& settings = light.GetShadowSettings();
    // Soft shadows read a wider neighbourhood and need a larger offset along the normal. Apart
    // from the screen-space capability, these are the conditions under which
    // ComputeScreenSpaceShadowMap asks for the PCF_5x5 subshader.
    const float softScale = settings.m_Type == kShadowSoft && GetSoftShadowsEnabled() && gGraphicsCaps.hasScreenSpaceShadows &&
                                    gGraphicsCaps.shaderCapsLevel >= 30
                                ? 2.5f
                                : 1.0f;
    for (int i = 0; i < count; ++i)
    {
        const ShadowCascadeInfo& cascade = cascades[i];
        if (!cascade.enabled)
        {
            out[i].SetIdentity();
            continue;
        }
        device.SetProjectionMatrix(cascade.projMatrix);
        device.SetViewMatrix(cascade.viewMatrix);
        SetClippingPlaneShaderProps(device);
        // Read back from the device after the projection was set, because the device's own matrix
        // may use another depth range than projMatrix. For an orthographic projection this entry
        // is the depth change per world unit, so it converts the bias into depth units. The normal
        // bias instead scales with the larger texel side.
        const float depthScale = -device.GetDeviceProjectionMatrix().Get(2, 2);
        device.GetBuiltinParamValues().SetVectorParam(
            kVecLightShadowBias, Vector4f(settings.m_Bias * depthScale, 1.0f,
                                          settings.m_NormalBias * std::max(cascade.texelSizeX, cascade.texelSizeY) * softScale, 0.0f));
        SetShadowProjectionParams(context, cascade.nearPlane, cascade.farPlane);
        const int column = i % columns, row = i / columns;
        // Shrinks the cascade's 0 to 1 lookup range into its tile, matching the viewport below.
        // Cascade 3 of 4 is column 1, row 1: x and y are scaled by 0.5 and moved by 0.5, so they
        // run from 0.5 to 1.
        Matrix4x4f tile;
        tile.SetIdentity();
        tile.Get(0, 0) = 1.0f / static_cast<float>(columns);
        tile.Get(1, 1) = 1.0f / static_cast<float>(rows);
        tile.Get(0, 3) = static_cast<float>(column) / static_cast<float>(columns);
        tile.Get(1, 3) = static_cast<float>(row) / static_cast<float>(rows);
        out[i] = tile * cascade.shadowMatrix;
        const RectInt viewport(column * tileWidth, row * tileHeight, tileWidth, tileHeight);
        device.SetViewport(viewport);
        // A single map keeps a one-texel border at the clear value: the
        // casters are cut there, not squeezed inside, so that lookups through
        // the matrix meet them where they were drawn.
        const bool border = count == 1 && tileWidth > 2 && tileHeight > 2;
        if (border)
            device.SetScissorRect(RectInt(viewport.x + 1, viewport.y + 1, viewport.width - 2, viewport.height - 2));
        RenderCasters(i, gather.casters, gather.parts, data, context);
        if (border)
            device.DisableScissor();
    }
    int lowest = kMaxShadowCascades - 1;
    for (int i = 0; i < count; ++i)
    {
        if (cascades[i].enabled)
        {
            lowest = i;
            break;
        }
    }
    // Unused and disabled cascades repeat the matrix of the first enabled one, so a lookup with
    // their index still meets a tile that was drawn. With two enabled cascades, out[2] and out[3]
    // become copies of out[0], replacing the zeros written by RenderShadowMaps.
    for (int i = 0; i < kMaxShadowCascades; ++i)
    {
        if (i >= count || !cascades[i].enabled)
            out[i] = out[lowest];
    }
}
} // namespace

// Returns a temporary texture that the caller now owns and has to hand back to the pool, or null
// when the light gets no shadow. Once the texture has been taken from the pool, each null return
// releases it first. The data argument is changed as well: resolution shift, cascade count, splits
// and spheres then describe this light.
RenderTexture* RenderShadowMaps(ShadowCameraData& data, const ActiveLight& active, const MinMaxAABB& casterBounds,
                                Kromel::ShaderPassContext& context, Matrix4x4f* out)
{
    if (casterBounds.IsEmpty() || active.light == nullptr || active.shadowedLight == nullptr)
        return nullptr;
    const Light& light = *active.light;
    const int type = light.GetType();
    // Resolution 3 means no halving and resolution 0 means three halvings. CalculateShadowMapSize
    // clamps the shift to 0..3.
    data.resolutionShift = 3 - light.GetFinalShadowResolution();
    const bool orthographic = data.camera != nullptr && data.camera->GetOrthographic();
    data.cascadeCount = type == kLightDirectional && !orthographic && gGraphicsCaps.hasScreenSpaceShadows ? GetShadowCascades() : 1;
    const float cameraNear = data.camera != nullptr ? data.camera->GetNear() : data.projectionNear;
    CalculatePSSMDistances(cameraNear, data.shadowDistance, data.cascadeCount, data.splitDistances, data.splitFractions);
    // The shader values take four cascades whatever the count, so the unused borders continue
    // upwards by 1 percent each. With one cascade ending at 150 the next borders are 151.5 and
    // 153.015.
    for (int k = data.cascadeCount; k < kMaxShadowCascades; ++k)
    {
        data.splitDistances[k + 1] = data.splitDistances[k] * 1.01f;
        data.splitFractions[k + 1] = data.splitFractions[k] * 1.01f;
    }
    for (int k = 0; k < kMaxShadowCascades; ++k)
    {
        // A squared radius of minus infinity is below any squared distance, so no point counts as
        // inside a cascade that was not fitted.
        data.splitSpheres[k] = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
        if (k >= data.cascadeCount)
            std::memset(out[k].GetPtr(), 0, sizeof(float) * 16);
    }

    const int size = CalculateShadowMapSize(type, data.viewWidth, data.viewHeight, active.screenRect.width, active.screenRect.height,
                                            gGraphicsCaps.videoMemoryMB, gGraphicsCaps.maxRenderTextureSize, gGraphicsCaps.maxCubeMapSize,
                                            data.resolutionShift);
    const bool cube = type == kLightPoint;
    int format;
    if (cube)
    {
        if (!gGraphicsCaps.hasRenderToCubemap)
            return nullptr;
        format = ChoosePointShadowMapFormat();
        if (format < 0)
            return nullptr;
    }
    else
        format = gGraphicsCaps.hasNativeShadowMap ? kRTFormatShadowMap : kRTFormatDepth;
    int width = size, height = data.cascadeCount == 2 ? size / 2 : size;
    GfxDevice& device = GetGfxDevice();
    // Runs before a texture is requested, and may shrink width and height in place.
    if (!FitShadowMapToMemoryBudget(width, height, static_cast<RenderTextureFormat>(format), cube, gGraphicsCaps.videoMemoryMB,
                                    device.GetFrameStats().GetDrawStats().renderTextureBytes))
        return nullptr;

    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* map = pool.GetTempBuffer(width, height, kDepthFormat16, static_cast<RenderTextureFormat>(format),
                                            cube ? RenderBufferManager::kTempBufferCubemap : 0, kRTReadWriteLinear, 1);
    if (map == nullptr)
        return nullptr;
    map->SetName("Shadowmap");
    // Bilinear filtering is kept for the native shadow format, where the hardware blends
    // comparison results. Blending the raw values of other formats would give depths that belong
    // to no caster.
    const bool bilinear =
        format == kRTFormatShadowMap && (gGraphicsCaps.hasScreenSpaceShadows || light.GetShadowSettings().m_Type == kShadowSoft);
    map->SetFilterMode(bilinear ? kTexFilterBilinear : kTexFilterNearest);
    map->ApplySettings();
    if (EnsureRenderTextureIsCreated(map) == nullptr)
    {
        pool.ReleaseTempBuffer(map);
        return nullptr;
    }

    ShadowCasterGather gather;
    GatherShadowCasters(data, active, gather);
    if (gather.casters.empty())
    {
        pool.ReleaseTempBuffer(map);
        return nullptr;
    }
    // Happens when no gathered caster lies in the camera's view, and for spot and point lights.
    // The cascade fit measures from the centre of this box, so it must not be empty.
    if (gather.inViewBounds.IsEmpty())
        gather.inViewBounds = casterBounds;

    // Wireframe would leave holes in the shadows, so it is off while casters are drawn and then
    // returns to its previous value. The backface mode is on for cube maps only and is set to off
    // afterwards.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetUserBackfaceMode(cube);
    if (type == kLightSpot)
        RenderSpotShadowMap(data, light, map, gather, context, out);
    else if (type == kLightPoint)
        RenderPointShadowMap(data, light, map, gather, context);
    else
        RenderDirectionalShadowMap(data, active, map, gather, casterBounds, context, out);
    device.SetUserBackfaceMode(false);
    device.SetWireframe(wireframe);
    return map;
}

// Draws the casters whose bit for this cascade is set, in three steps: count their parts, build
// and sort one record per part, then walk the records and merge neighbours with equal state into
// batches. The view, projection and bias must already be on the device. The view and world
// matrices are restored at the end.
void RenderCasters(int cascadeIndex, const dynamic_array<ShadowCasterData>& casters, const dynamic_array<ShadowCasterPartData>& parts,
                   const ShadowCameraData& data, Kromel::ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    // Counting comes first so that the record buffer has room for every part. The visibility test
    // here and in the filling loop must stay the same, or records would be written past the end.
    size_t total = 0;
    for (const ShadowCasterData& caster : casters)
    {
        if ((caster.visibleCascades >> cascadeIndex) & 1)
            total += static_cast<size_t>(caster.partsEndIndex - caster.partsStartIndex);
    }
    // Small sets sort on the stack.
    CompactCasterSortData local[82];
    dynamic_array<CompactCasterSortData> heap(kMemTempAlloc);
    CompactCasterSortData* records = local;
    if (total > 82)
    {
        heap.resize_uninitialized(total);
        records = heap.data();
    }
    size_t count = 0;
    for (size_t c = 0; c < casters.size(); ++c)
    {
        const ShadowCasterData& caster = casters[c];
        if (((caster.visibleCascades >> cascadeIndex) & 1) == 0)
            continue;
        const BaseRenderer& renderer = *caster.node->renderer;
        Vector3f clip;
        // The depth comes from the box centre in the culling camera's clip space, not the light's,
        // and is shared by all parts of the caster. It only affects the order.
        data.cullWorldToClip.PerspectiveMultiplyPoint3(caster.worldAABB->m_Center, clip);
        for (uint64_t p = caster.partsStartIndex; p < caster.partsEndIndex; ++p)
        {
            CompactCasterSortData& record = records[count++];
            record.key = CalculateCasterSortKey(renderer.GetShadowCastingMode() == 2, parts[p].material->GetStateKeyHash(),
                                                renderer.GetMeshIDSmall(), clip.z);
            record.casterIndex = static_cast<int>(c);
            record.partIndex = p;
        }
    }
    std::sort(records, records + count, [](const CompactCasterSortData& a, const CompactCasterSortData& b) { return a.key < b.key; });
    for (size_t r = 0; r < count; ++r)
        device.GetFrameStats().AddShadowCaster();
    // Leaves before the depth bias and cull mode are touched, so there is nothing to restore.
    if (count == 0)
        return;

    device.SetGlobalDepthBias(1.0f, 1.0f);
    SetupLODFade(device, context, 0.0f);
    RenderLoopStats stats;
    {
        BatchRenderer batch(stats);
        const CompactCasterSortData* previous = nullptr;
        uint32_t previousProperties = 0;
        float previousFade = 0.0f;
        int forcedCull = -1;
        const ChannelAssigns* channels = nullptr;
        // A reference into the device's own table: writing bias.z below changes the value that the
        // next applied pass gets.
        Vector4f& bias = device.GetBuiltinParamValues().GetWritableVectorParam(kVecLightShadowBias);
        for (size_t r = 0; r < count; ++r)
        {
            const CompactCasterSortData& record = records[r];
            const ShadowCasterData& caster = casters[record.casterIndex];
            const ShadowCasterPartData& part = parts[record.partIndex];
            BaseRenderer& renderer = *caster.node->renderer;
            // Refreshed before batch.Add receives the transform info further down.
            renderer.RefreshTransformInfo();
            MaterialPropertyBlock* block = renderer.GetCustomProperties();
            const uint32_t properties = block != nullptr ? block->GetHash() : 0;
            const float fade = caster.lodFade;
            // The upper half of the key holds the two-sided flag and material hash, so mesh and
            // depth may differ within a batch. Property blocks must have the same hash, and the
            // fades the same sign.
            bool joins = previous != nullptr && (record.key >> 32) == (previous->key >> 32) && properties == previousProperties &&
                         std::signbit(fade) == std::signbit(previousFade);
            // Negative fades must be practically equal, while the others only need to fall into
            // the same sixteenth: 0.50 and 0.55 both give 8 and join, 0.57 gives 9 and does not.
            if (joins)
                joins =
                    fade < 0.0f ? std::fabs(fade - previousFade) <= 1e-6f : std::floor(fade * 16.0f) == std::floor(previousFade * 16.0f);
            if (joins)
            {
                // The state already set still fits, so only the pending draws are flushed and this
                // caster starts a new batch.
                if (Shader::ShaderDisablesBatching(part.shader, fade))
                    batch.Flush();
            }
            else
            {
                // Pending draws belong to the old state and have to go out before any of it
                // changes.
                batch.Flush();
                SetupLODFade(device, context, fade);
                const bool twoSided = renderer.GetShadowCastingMode() == 2;
                const int wantCull = twoSided ? kCullOff : kCullUnknown;
                // forcedCull starts at -1, which differs from both modes used here, so the first
                // caster sets the mode. The sort puts two-sided casters last, so it changes at
                // most once more.
                if (wantCull != forcedCull)
                {
                    device.SetForceCullMode(static_cast<CullMode>(wantCull));
                    forcedCull = wantCull;
                }
                // Particles, trails and lines have no usable normals for the normal bias.
                const int rendererType = renderer.GetRendererType();
                const float normalBias = bias.z;
                if (rendererType >= 5 && rendererType <= 8)
                    bias.z = 0.0f;
                channels = part.material->SetShadowCasterPassWithShader(part.shader, context, part.subShaderIndex);
                // The zero was meant for this pass only; the casters that follow need the
                // cascade's normal bias again.
                bias.z = normalBias;
            }
            // Without channels the pass could not be set, and this caster is skipped. Later
            // casters that join it are skipped as well, since channels keeps its value until the
            // state changes.
            if (channels != nullptr)
                batch.Add(renderer, renderer.GetTransformInfo(), part.subMeshIndex, channels);
            previous = &record;
            previousProperties = properties;
            previousFade = fade;
        }
        // Draws the last batch while the depth bias and cull mode are still in force; they are
        // reset right after this block.
        batch.Flush();
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForceCullMode(kCullUnknown);
}

// Keywords and receiver values.

void SetNoShadowsKeywords(Kromel::ShaderPassContext& context)
{
    // Relies on the keywords from depth to single cascade having consecutive numbers. A new one
    // has to be added inside that range to be cleared here.
    for (int k = kShadowKeywordDepth; k <= kShadowKeywordSingleCascade; ++k)
        context.keywords.Disable(k);
    context.keywords.Enable(kShadowKeywordOff);
}

// Enables exactly one of the screen, cube and depth keywords, so a receiver never sees two kinds
// of map at once. The single-cascade keyword is not touched: SetCascadedShadowShaderParams decides
// it.
void SetShadowsKeywords(Kromel::ShaderPassContext& context, int lightType, int shadowType, bool screenSpace, bool softAllowed)
{
    ShaderKeywordSet& keywords = context.keywords;
    keywords.Disable(kShadowKeywordOff);
    keywords.Disable(kShadowKeywordSoft);
    keywords.Disable(kShadowKeywordNative);
    if (shadowType == kShadowSoft && softAllowed)
        keywords.Enable(kShadowKeywordSoft);
    // Split spheres are used for directional lights under stable fit only, the one mode in which
    // FitShadowCascade computes a sphere.
    if (lightType == kLightDirectional && shadowType != kShadowNone && GetShadowProjection() == kShadowProjStableFit)
        keywords.Enable(kShadowKeywordSplitSpheres);
    else
        keywords.Disable(kShadowKeywordSplitSpheres);
    keywords.Disable(kShadowKeywordDepth);
    keywords.Disable(kShadowKeywordScreen);
    keywords.Disable(kShadowKeywordCube);
    if (screenSpace)
    {
        keywords.Enable(kShadowKeywordScreen);
        if (gGraphicsCaps.hasNativeShadowMap && !gGraphicsCaps.hasScreenSpaceShadows)
            keywords.Enable(kShadowKeywordNative);
    }
    else if (lightType == kLightPoint)
        keywords.Enable(kShadowKeywordCube);
    else
    {
        keywords.Enable(kShadowKeywordDepth);
        if (gGraphicsCaps.hasNativeShadowMap)
            keywords.Enable(kShadowKeywordNative);
    }
}

bool GetSoftShadowsEnabled()
{
    // Quality 0 turns shadows off altogether in ShouldUseShadows and 1 leaves only hard ones, so
    // soft shadows need 2 or more.
    if (gGraphicsCaps.disableSoftShadows || lightsettings::QualityShadows() < 2)
        return false;
    const float distance = QualitySettings::GetShadowDistanceForRendering();
    return distance > 0.0f && std::isfinite(distance);
}

// Publishes matrices 1 to 3 and the cascade borders; m needs four entries, and m[0] is used here
// only for its scale.
void SetCascadedShadowShaderParams(const Matrix4x4f* m, const ShadowCameraData& data, Kromel::ShaderPassContext& context)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetMatrixParam(kShaderMatWorldToShadow1, m[1]);
    values.SetMatrixParam(kShaderMatWorldToShadow2, m[2]);
    values.SetMatrixParam(kShaderMatWorldToShadow3, m[3]);
    const float* d = data.splitDistances;
    // The two vectors are the same borders shifted by one. For 0, 10, 30, 70, 150 the near values
    // are 0, 10, 30, 70 and the far values 10, 30, 70, 150.
    values.SetVectorParam(kVecLightSplitsNear, Vector4f(d[0], d[1], d[2], d[3]));
    values.SetVectorParam(kVecLightSplitsFar, Vector4f(d[1], d[2], d[3], d[4]));
    for (int i = 0; i < kMaxShadowCascades; ++i)
        values.SetVectorParam(kVecShadowSplitSpheres0 + i, data.splitSpheres[i]);
    values.SetVectorParam(kVecShadowSplitSqRadii,
                          Vector4f(data.splitSpheres[0].w, data.splitSpheres[1].w, data.splitSpheres[2].w, data.splitSpheres[3].w));
    float scale[kMaxShadowCascades];
    // The length of the first column tells how much of the map a world unit covers. Cascade 0 at
    // 0.1 and cascade 1 at 0.025 give a ratio of 4. The small addition avoids dividing by zero if
    // a matrix is all zeros.
    for (int i = 0; i < kMaxShadowCascades; ++i)
        scale[i] = Magnitude(Vector3f(m[i].Get(0, 0), m[i].Get(1, 0), m[i].Get(2, 0))) + 1e-6f;
    values.SetVectorParam(kVecShadowCascadeScales, Vector4f(1.0f, scale[0] / scale[1], scale[0] / scale[2], scale[0] / scale[3]));
    if (data.cascadeCount < 2)
        context.keywords.Enable(kShadowKeywordSingleCascade);
    else
        context.keywords.Disable(kShadowKeywordSingleCascade);
}

namespace
{
PPtr<Material> s_ShadowCollectorMaterial;
} // namespace

// Draws a full-screen quad that looks up the shadow map and stores the result in a new temporary
// texture, which the caller must release. It takes over shadowMap and releases it on every path,
// so the caller must not use that map afterwards.
RenderTexture* ComputeScreenSpaceShadowMap(const Camera& camera, RenderTexture* shadowMap, int shadowType,
                                           Kromel::ShaderPassContext& context)
{
    RenderBufferManager& pool = GetRenderBufferManager();
    Shader* collector = GetScriptMapperPtr() != nullptr ? GetScriptMapper().FindShader("Hidden/Internal-PrePassCollectShadows") : nullptr;
    if (collector == nullptr)
    {
        ErrorString("The shadow collector shader \"Hidden/Internal-PrePassCollectShadows\" is missing: no screen-space shadows");
        pool.ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    // Made once; made again only when the collector shader was replaced (a
    // material left with a destroyed shader would draw nothing).
    Material* existing = s_ShadowCollectorMaterial;
    if (existing == nullptr || existing->GetShader() != collector)
        s_ShadowCollectorMaterial = Material::CreateMaterial(*collector, 61, false);
    Material& material = *s_ShadowCollectorMaterial;

    // These keywords are for the collector pass only, which samples the map as a depth texture.
    // They are replaced for the receivers at the end of the function.
    for (int k = kShadowKeywordOff; k <= kShadowKeywordNative; ++k)
        context.keywords.Disable(k);
    if (GetShadowProjection() == kShadowProjStableFit && shadowType != kShadowNone)
        context.keywords.Enable(kShadowKeywordSplitSpheres);
    context.keywords.Enable(kShadowKeywordDepth);
    if (gGraphicsCaps.hasNativeShadowMap)
        context.keywords.Enable(kShadowKeywordNative);

    RenderTexture* target = pool.GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    GfxDevice& device = GetGfxDevice();
    if (target != nullptr)
    {
        target->SetName("Screenspace ShadowMap");
        RenderTexture::SetActive(target, 0, kCubeFaceUnknown, 0);
        device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        material.SetTexture(ShadowMapTextureName(), shadowMap);
        Shader* shader = material.GetShader();
        int subShader = 0;
        if (shadowType == kShadowSoft && GetSoftShadowsEnabled() && gGraphicsCaps.shaderCapsLevel >= 30 && shader != nullptr)
        {
            static const int tag = Kromel::GetShaderTagID("ShadowmapFilter");
            static const int value = Kromel::GetShaderTagID("PCF_5x5");
            // If the shader has no subshader with this tag, the negative index becomes 0 and the
            // first subshader is used.
            subShader = std::max(shader->GetSubShaderWithTagValue(tag, value), 0);
        }
        const ChannelAssigns* channels = material.SetPass(0, context, subShader, true);
        if (channels != nullptr)
        {
            Matrix4x4f flip;
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            // Negates z so that the corner rays below point along positive z.
            const Matrix4x4f toView = flip * camera.GetWorldToCameraMatrix();
            const float far = camera.GetProjectionFar();
            static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            device.ImmediateBegin(kPrimitiveQuads, channels);
            for (const float* uv : kCorners)
            {
                // Each corner carries the view-space point on the far plane behind it, passed as
                // the normal. Interpolated over the quad, this gives every pixel its own ray, from
                // which a position can be rebuilt with the depth.
                const Vector3f ray = toView.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(uv[0], uv[1], far)));
                device.ImmediateTexCoord(0, uv[0], uv[1], 0.0f);
                device.ImmediateNormal(ray.x, ray.y, ray.z);
                device.ImmediateVertex(uv[0], uv[1], 0.1f);
            }
            device.ImmediateEnd();
        }
        // The material lives on after this call while the map goes back to the pool, so the
        // reference is removed.
        material.SetTexture(ShadowMapTextureName(), nullptr);
    }
    // Released only after the quad has been drawn, since that draw reads the map.
    pool.ReleaseTempBuffer(shadowMap);
    SetShadowsKeywords(context, kLightDirectional, shadowType, true, true);
    return target;
}

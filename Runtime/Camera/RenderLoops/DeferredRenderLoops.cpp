/*
 * Draws a camera's objects by light pre-pass or deferred shading and collects those whose shader
 * has no sub-shader for the path, to be drawn forward. Both paths sort the objects, draw them into
 * surface buffers while marking the stencil, and then draw the lights against that stencil and
 * depth. The pre-pass draws its objects again with the light buffer; the deferred path ends with a
 * blit, or without one in HDR. PathFrame carries the draw order and LightPassSetup the state
 * common to the lights. Keywords and properties live in one shared pass context, so what a step
 * sets lasts into the next.
 */
#include "Runtime/Camera/RenderLoops/DeferredRenderLoops.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightSettings.h"
#include "Runtime/Camera/LightProbeQueries.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredUtils.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"

namespace DeferredLoopsDetail
{
using namespace RenderLoopSorting;

// The keys both sorters share, before the distance: -1, 0 or 1.
int CompareDeferredKeys(const RenderObjectData& a, const RenderObjectData& b)
{
    int c;
    // Each key counts only when all earlier ones tie. The minus sign turns the static batch order
    // round, so an object with batch index 5 comes before one with index 0 and batched objects
    // stand together ahead of the rest.
    if ((c = Ascending(a.globalLayeringData, b.globalLayeringData)) != 0 || (c = Ascending(a.queueIndex, b.queueIndex)) != 0 ||
        (c = Ascending(LightmapKey(a), LightmapKey(b))) != 0 || (c = -Ascending(a.staticBatchIndex, b.staticBatchIndex)) != 0 ||
        (c = MaterialOnly(a, b)) != 0)
        return c;
    // Distance is the last of the shared keys, so it orders objects only inside a run with the
    // same material and lightmap and does not break such runs up.
    return -CompareSortDistance(a.distance, b.distance);
}
} // namespace DeferredLoopsDetail

bool RenderPrePassObjectSorter::operator()(const RenderObjectData& a, const RenderObjectData& b) const
{
    using namespace DeferredLoopsDetail;
    const int c = CompareDeferredKeys(a, b);
    if (c != 0)
        return c < 0;
    // The higher priority goes first. Two objects equal in this as well return false both ways,
    // which std::sort requires of its comparison.
    return a.sortPriority > b.sortPriority;
}

bool RenderDeferredObjectSorter::operator()(const RenderObjectData& a, const RenderObjectData& b) const
{
    using namespace DeferredLoopsDetail;
    // Objects with equal keys may come out in any order, since std::sort is not stable.
    return CompareDeferredKeys(a, b) < 0;
}

namespace DeferredLoopsDetail
{
// Built-in vectors written by the light passes.
enum
{
    kVecLightPositionRange = 40,
    kVecAmbient = 41,
    kVecLightmapFade = 42,
    kVecShadowOffsets0 = 43,
    kVecLightShadowData = 47,
    kVecShadowFadeCenterAndType = 57,
};

// An object counts as lightmapped while its static index is below this value; indices from here up
// mean no lightmap.
const int kLightmapNone = 0xFFFE;
const UInt16 kSubShaderNotChosen = RenderObjectData::kSubShaderNotChosen;

// Shared by all cameras and kept between frames. It is null until PrePassLighting has made it, and
// again after ResetDeferredLightMaterialsForTesting.
Material* s_PrePassLightMaterial = nullptr;
namespace DeferredPrivate
{
// The deferred path's counterpart. DoDeferredRenderLoop returns before it touches the objects
// while this is null.
Material* s_LightMaterial = nullptr;
}

struct PropertyNames
{
    Kromel::FastPropertyName lightPos{"_LightPos"}, lightDir{"_LightDir"}, lightColor{"_LightColor"}, lightTexture0{"_LightTexture0"},
        lightBuffer{"_LightBuffer"}, lightAsQuad{"_LightAsQuad"}, shadowMapTexture{"_ShadowMapTexture"},
        stencilNonBackground{"_StencilNonBackground"}, cameraDepthTexture{"_CameraDepthTexture"},
        cameraNormalsTexture{"_CameraNormalsTexture"}, lightTextureB0{"_LightTextureB0"}, srcBlend{"_SrcBlend"}, dstBlend{"_DstBlend"};
    Kromel::FastPropertyName gbuffer[4] = {
        Kromel::FastPropertyName("_CameraGBufferTexture0"), Kromel::FastPropertyName("_CameraGBufferTexture1"),
        Kromel::FastPropertyName("_CameraGBufferTexture2"), Kromel::FastPropertyName("_CameraGBufferTexture3")};
};

const PropertyNames& Names()
{
    // A function's static is built on the first call, so the names are looked up once and not
    // during static initialisation.
    static const PropertyNames s_Names;
    return s_Names;
}

void SetVec(GfxDevice& device, int index, const Vector4f& value)
{
    device.GetBuiltinParamValues().SetVectorParam(static_cast<BuiltinShaderVectorParam>(index), value);
}

void ExecuteEvent(Camera& camera, int event, Kromel::ShaderPassContext& context)
{
    // The numbers come in pairs round the steps of a path: 4 and 5 round the object pass, 6 and 7
    // round the lights, 8 and 9 round the final pass. Command buffers hooked to them rely on that
    // order.
    camera.GetRenderEventsContext().ExecuteCommandBuffers(static_cast<RenderEventType>(event), context);
}

void SetStencil(GfxDevice& device, const GfxStencilState& state, int reference)
{
    device.SetStencilState(device.CreateStencilState(state), reference);
}

GfxStencilState ObjectPassStencil()
{
    GfxStencilState s;
    s.stencilEnable = true;
    s.readMask = 255;
    // Only the object pass's own bits are written, so the other stencil bits keep their values.
    // What is written comes from the reference that RenderObjectPass builds for each object.
    s.writeMask = kStencilMaskObjectPass;
    s.stencilFuncFront = s.stencilFuncBack = 8;
    s.stencilPassOpFront = s.stencilPassOpBack = 2;
    s.stencilFailOpFront = s.stencilFailOpBack = 0;
    s.stencilZFailOpFront = s.stencilZFailOpBack = 0;
    return s;
}

GfxStencilState NoStencil()
{
    GfxStencilState s;
    s.stencilEnable = false;
    return s;
}

void SetCullAndDepth(GfxDevice& device, int cullMode, int depthFunc, bool depthWrite)
{
    // Both states are built from fresh structs, so a call replaces the whole raster and depth
    // state and fields not named here return to their defaults.
    GfxRasterState raster;
    raster.cullMode = cullMode;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthWrite = depthWrite;
    depth.depthFunc = static_cast<int8_t>(depthFunc);
    device.SetDepthState(device.CreateDepthState(depth));
}

void SetColorWrites(GfxDevice& device, bool on)
{
    GfxBlendState blend;
    // With mask 0 no colour channel changes while the depth and stencil work goes on, which is
    // what MarkLightVolume needs.
    blend.renderTargetWriteMask = on ? 15 : 0;
    device.SetBlendState(device.CreateBlendState(blend), 0.0f);
}

bool IsEmptyBox(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    const Vector3f& mn = box.GetMin();
    const Vector3f& mx = box.GetMax();
    // Only a box with its minimum at +infinity and its maximum at -infinity on all three axes
    // counts as empty. A box of zero size around a point does not.
    return mn.x == inf && mn.y == inf && mn.z == inf && mx.x == -inf && mx.y == -inf && mx.z == -inf;
}

// The quality level's shadows: 0 none, 1 hard only, 2 all; none for a
// camera that casts no shadows.
int QualityShadows(const RenderLoopContext& context)
{
    // Without shadow cull data the quality is 0, which sends every light through the unshadowed
    // branch of RenderLightShadows.
    if (context.shadowCullData == nullptr || !context.camera->CalculateCanDoShadows())
        return 0;
    return lightsettings::QualityShadows();
}

int LegacyLightmapsMode()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    // Missing settings read as mode 0. The callers test for mode 1 only: it gives lights of kind 1
    // a second pass and keeps the z and w of the fade for lightmapped objects.
    return settings != nullptr ? settings->GetLightmapsModeLegacy() : 0;
}

bool DepthPassCapability()
{
    return gGraphicsCaps.hasNativeDepthTexture;
}

float ToLinear(float c)
{
    // The sRGB curve up to 1 and a plain 2.2 power above it, for ambient colours brighter than
    // white. An input of 0.5 gives about 0.214 and 2 gives about 4.59; at 1 both formulas give 1,
    // so there is no step between them.
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    return std::pow(c, 2.2f);
}

void SetupShadowFadeAndAmbient(RenderLoopContext& context, bool linear, Vector4f& fade)
{
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    Vector4f center;
    float distance = 0.0f, range = 0.0f;
    // This call fills in the distance and range that the fade calculation on the next line takes,
    // so the two cannot change places.
    CalculateLightShadowCenterAndType(camera, center, distance, range);
    CalculateLightShadowFade(camera, 1.0f, distance, range, fade);
    SetVec(device, kVecShadowFadeCenterAndType, center);
    // The fade is also handed back to the caller, because the light passes overwrite this vector
    // and later steps need the original numbers.
    SetVec(device, kVecLightmapFade, fade);
    // Without render settings the ambient light is zero. The conversion below leaves alpha as it
    // is.
    ColorRGBAf ambient(0.0f, 0.0f, 0.0f, 0.0f);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        ambient = settings->GetFlatAmbientColor();
    if (linear)
        ambient = ColorRGBAf(ToLinear(ambient.r), ToLinear(ambient.g), ToLinear(ambient.b), ambient.a);
    SetVec(device, kVecAmbient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
}

bool MainLightIsShadowedDirectional(const ActiveLights& lights)
{
    // When hasMainLight is set the main light is entry 0 of the list; RenderLights depends on the
    // same layout.
    if (!lights.hasMainLight || lights.lights.empty())
        return false;
    const ActiveLight& main = lights.lights[0];
    return main.light != nullptr && main.lightType == kLightDirectional && main.light->GetShadows() != 0;
}

// One frame of either path.
struct PathFrame
{
    RenderLoopContext& context;
    // Held by reference, and `order` stores positions in it. The array must be sorted before the
    // frame is built and must not be sorted or resized while the frame is in use.
    dynamic_array<RenderObjectData>& objects;
    dynamic_array<PrePassRenderData> order;
    bool deferred;

    PathFrame(RenderLoopContext& c, dynamic_array<RenderObjectData>& o, bool d) : context(c), objects(o), order(kMemTempAlloc), deferred(d)
    {
        order.resize_uninitialized(objects.size());
        // The order starts as 0, 1, 2 and so on, which repeats the order that sorting the objects
        // has just given.
        for (size_t i = 0; i < objects.size(); ++i)
            order[i].roIndex = static_cast<int>(i);
    }

    // The record's sub-shader of the path, or -1.
    int PathSubShader(const RenderObjectData& o) const
    {
        Kromel::IntShader* runtime = o.shader != nullptr ? o.shader->GetShader() : nullptr;
        if (runtime == nullptr)
            return -1;
        // The mask strips the other bits that share this field. A field equal to the mask means
        // that no sub-shader was chosen yet, and only then is the shader asked for one; a stored
        // index at or past the count gives -1, which callers take as "not for this path".
        const int stored = o.subShaderIndex & kSubShaderNotChosen;
        if (stored != kSubShaderNotChosen)
            return stored < runtime->GetSubShaderCount() ? stored : -1;
        return runtime->GetSubShaderIndexForRenderPath(deferred ? 4 : 3);
    }
};

BasicShaderRenderState KeyOf(const RenderObjectData& o, int subShader)
{
    BasicShaderRenderState key;
    key.material = o.material;
    key.shader = o.shader;
    // Custom properties enter the key as their hash, with 0 for an object that has none, so
    // objects with equal blocks can share a pass setup.
    const MaterialPropertyBlock* block = o.visibleNode->renderer->GetCustomProperties();
    key.propertiesHash = block != nullptr ? static_cast<int>(block->GetHash()) : 0;
    key.subShaderIndex = subShader;
    key.oddNegativeScale = o.GetOddNegativeScale() ? 1 : 0;
    // The fade is part of the key because SetupLODFade runs only when the key changes; objects
    // that share the rest but fade differently must not share a batch.
    key.lodFade = o.visibleNode->lodFade;
    key.lightmapIndices = o.lightmapIndices;
    return key;
}

// The object pass of both paths (the pre-pass base pass or the G-buffer
// pass): every object's passes of the light mode drawn with the stencil of
// the layout; objects without them go to forwardObjects.
void RenderObjectPass(PathFrame& frame, const LightingLayers& layers, dynamic_array<RenderObjectData>& forwardObjects,
                      bool& forwardReceivers, MinMaxAABB& receiverBounds)
{
    RenderLoopContext& context = frame.context;
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    // Without cull data the distance is 0, so an object whose box lies wholly at positive view
    // distances counts as beyond it.
    const float shadowDistance = context.shadowCullData != nullptr ? context.shadowCullData->shadowDistance : 0.0f;
    const GfxStencilState stencil = ObjectPassStencil();
    const int lightMode = frame.deferred ? Kromel::kPassDeferred : Kromel::kPassPrePassBase;
    LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    const bool useProbes = false;
    const bool useProbesAndTetrahedra = false;
    SphericalHarmonicsL2 ambientProbe;
    ambientProbe.SetZero();
    // Only the deferred path adds lightmaps and ambient light while drawing surfaces. The pre-pass
    // leaves them to PrePassFinalPass, so its probe stays zero and unused here.
    if (frame.deferred)
    {
        if (RenderSettings* settings = GetRenderSettingsPtr())
        {
            settings->UpdateFinalAmbientProbe();
            ambientProbe = settings->GetFinalAmbientProbe();
        }
        if (lightmapSettings != nullptr)
            SetupLightmaps(*lightmapSettings);
    }

    RenderLoopStats stats;
    BatchRenderer batch(stats);
    // The caches write through the batch in their constructors and keep a reference to it, so they
    // must be declared after it.
    SHConstantCache shCache(batch, stats);
    ReflectionProbeCache reflectionCache(batch, stats);
    LightmapSTCache lightmapSTCache(batch, stats);
    const ReflectionSample defaultReflection = GetReflectionProbes().GetDefaultSample();
    // Room for one object in sixteen to go forward: 1600 objects reserve 100 places. Taking the
    // larger value keeps a capacity the array already has.
    forwardObjects.reserve(std::max(forwardObjects.capacity(), frame.objects.size() / 16));
    forwardReceivers = false;

    // The camera's z axis in world space. The absolute values of its parts project a box's extents
    // onto the view direction.
    const Vector4f forwardRow = context.worldToCamera.GetRow(2);
    BasicShaderRenderState previous;
    bool hasPrevious = false;
    int lastPass = -1, lastReference = -1;
    const ChannelAssigns* channels = nullptr;
    for (const PrePassRenderData& entry : frame.order)
    {
        const RenderObjectData& o = frame.objects[entry.roIndex];
        VisibleNode& node = *o.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const AABB& box = node.transformInfo.worldAABB;
        bool inside = true;
        if (o.distanceAlongView > shadowDistance)
        {
            const Vector3f& e = box.GetExtent();
            // The box's half-length along the view. With the axis (0, 0, -1) and extents (1, 1, 2)
            // it is 2, so an object at distance 51 with a shadow distance of 50 reaches back to 49
            // and still counts as inside. The test is written as a negation, so a distance that is
            // not a number would count as inside too.
            const float r = std::fabs(forwardRow.x) * e.x + std::fabs(forwardRow.y) * e.y + std::fabs(forwardRow.z) * e.z;
            inside = !(o.distanceAlongView - r > shadowDistance);
        }
        const int subShader = frame.PathSubShader(o);
        if (subShader < 0)
        {
            // Objects drawn forward later still receive shadows, so their boxes widen the bounds
            // that the shadow maps are made for. The flag makes RenderLightShadows keep point and
            // spot maps for that later drawing.
            if (inside && renderer.GetReceiveShadows())
            {
                receiverBounds.Encapsulate(MinMaxAABB(box));
                forwardReceivers = true;
            }
            forwardObjects.push_back(o);
            continue;
        }
        const BasicShaderRenderState key = KeyOf(o, subShader);
        bool changed = !hasPrevious || BasicShaderRenderState::IsDifferent(previous, key);
        if (changed)
        {
            // Queued objects belong to the pass that is bound now, so they are drawn before the
            // fade changes the keywords for the next one.
            batch.Flush();
            SetupLODFade(device, passContext, node.lodFade);
            previous = key;
            hasPrevious = true;
        }
        else if (frame.deferred && Shader::ShaderDisablesBatching(o.shader, node.lodFade))
            batch.Flush();
        if (frame.deferred)
        {
            // The value caches run before batch.Add, so that what they write is pending when this
            // object is added. They flush the queue themselves when they write something new.
            lightmapSTCache.Apply(renderer, o.staticBatchIndex);
            shCache.Apply(ambientProbe);
        }
        ReflectionSample reflection;
        GetReflectionSample(&renderer, box, defaultReflection, &reflection);
        reflectionCache.Apply(reflection);

        Kromel::SubShader& sub = o.shader->GetShader()->GetSubShader(subShader);
        const bool lightmapped = o.lightmapIndices.staticIndex < kLightmapNone;
        const bool probes = IsUsingLightProbesForRendering(renderer, useProbesAndTetrahedra, useProbes);
        for (int pass = 0; pass < sub.GetValidPassCount(); ++pass)
        {
            if (sub.GetPass(pass)->GetLightMode() != lightMode)
                continue;
            // The not-lightmapped bit is left out for objects that take light from lightmaps or
            // probes, so the light passes can tell the two groups apart by stencil alone.
            int reference = (lightmapped || probes) ? kStencilBitNotBackground : kStencilBitNotBackground | kStencilBitNotLightmapped;
            if (!inside)
                reference |= kStencilBitBeyondShadowDistance;
            // The bit of the object's layer lets a light leave out layers that it does not light:
            // DrawLightPasses adds the light's mask to the bits it tests.
            reference |= static_cast<int>(LightingLayerStencilBit(layers, renderer.GetLayer()));
            // `changed` stays true until a pass has been set for the new key, so the first
            // matching pass always sets its state. Later matching passes of the same sub-shader
            // have another index and are caught by the next test.
            bool passChanged = changed;
            if (pass != lastPass || reference != lastReference)
            {
                batch.Flush();
                passChanged = true;
            }
            if (passChanged)
            {
                if (frame.deferred && lightmapSettings != nullptr)
                    SetupObjectLightmaps(*lightmapSettings, o.lightmapIndices);
                // Setting the pass comes before the stencil, since the reference below includes
                // bits that the device reports about the stencil setup this pass skipped.
                channels = o.material->SetPassWithShader(pass, o.shader, passContext, subShader);
                SetStencil(device, stencil, reference | device.GetStencilRefWhenStencilWasSkipped());
                lastPass = pass;
                // Stored without the device's extra bits, because the next object's reference is
                // compared before those are added.
                lastReference = reference;
                changed = false;
            }
            receiverBounds.Encapsulate(MinMaxAABB(box));
            if (channels != nullptr)
                batch.Add(renderer, node.transformInfo, o.subsetIndex, channels);
        }
    }
    // Draws what is left while its pass and stencil are still bound. The callers run event 5
    // straight after, and its command buffers may change both.
    batch.Flush();
}

// What stays the same for all lights of one camera, filled in by PrepareLightPass. The context,
// target, layers and material are borrowed and must live until the last light is drawn.
struct LightPassSetup
{
    RenderLoopContext* context = nullptr;
    ShadowCullData shadowData;
    int shadowQuality = 0;
    int lightmapsMode = 0;
    RenderTexture* target = nullptr;
    // Boxes of the objects that can receive shadows, slightly widened. While it is empty no shadow
    // map is made.
    MinMaxAABB receiverBounds;
    Vector4f fade;
    const LightingLayers* layers = nullptr;
    bool forwardReceivers = false;
    bool deferred = false;
    bool hdr = false;
    Material* material = nullptr;
    // The device's matrices from before the first light; RenderLightShadows puts them back after
    // it has drawn a map.
    Matrix4x4f cameraView, cameraProjection;
};

Matrix4x4f LightMatrix0(const Light& light, const Matrix4x4f& worldToLight)
{
    Matrix4x4f result = worldToLight;
    switch (light.GetType())
    {
    case kLightDirectional:
    {
        // A size of 0 is read as 1, which avoids a division by zero. The cookie is centred on the
        // light: with size 10, x = -5 maps to 0, x = 0 to 0.5 and x = 5 to 1, while z is flattened
        // to 0.
        const float size = light.GetCookieSize() != 0.0f ? light.GetCookieSize() : 1.0f;
        Matrix4x4f t, s;
        t.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        s.SetScale(Vector3f(1.0f / size, 1.0f / size, 0.0f));
        result = t * s * worldToLight;
        break;
    }
    case kLightSpot:
    {
        Matrix4x4f t, p, s;
        t.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        const float c = light.GetCotanHalfSpotAngle();
        const float range = light.GetRange();
        // Perspective with cotangent c, near 0 and far = range.
        for (int i = 0; i < 16; ++i)
            p.GetPtr()[i] = 0.0f;
        p.Get(0, 0) = c;
        p.Get(1, 1) = c;
        p.Get(2, 2) = range != 0.0f ? 1.0f : 0.0f;
        // This copies z into w, so the later divide by w makes the cookie spread with distance.
        // The result for x is 0.5 - 0.5 * c * x / z: the axis reads 0.5, and the cone's edges at x
        // = z / c and x = -z / c read 0 and 1.
        p.Get(3, 2) = 1.0f;
        s.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        result = t * p * s * worldToLight;
        break;
    }
    // Other light types, point lights among them, keep the plain world-to-light matrix.
    default:
        break;
    }
    return result;
}

// The pre-pass's light buffer, made at its first light: cleared, and active
// with the target's depth. False when the pool gives none.
bool MakeLightBuffer(LightPassSetup& s, RenderTexture*& lightBuffer)
{
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    const RenderTextureFormat format = s.hdr ? device.GetDefaultHDRRTFormat() : kRTFormatARGB32;
    lightBuffer = pool != nullptr ? pool->GetTempBuffer(-1, -1, kDepthFormatNone, format, 0, kRTReadWriteLinear, 1) : nullptr;
    // The light is then skipped. As lightBuffer stays null, the next light tries again.
    if (lightBuffer == nullptr)
        return false;
    lightBuffer->SetName("Light Buffer");
    lightBuffer->Create();
    lightBuffer->SetFilterMode(kTexFilterNearest);
    RenderSurfaceHandle color = lightBuffer->GetColorSurfaceHandle();
    // Sharing the target's depth surface lets the lights test against the depth and stencil that
    // the base pass left there. The flag concerns colour only, so both survive the switch.
    RenderTexture::SetActive(1, &color, s.target->GetDepthSurfaceHandle(), lightBuffer, 0, kCubeFaceUnknown, kRTFlagColorLoadAction2);
    // An unlit pixel is 0 in HDR and 1 otherwise. PrePassFinalPass relies on the same pair when it
    // uses a black or white texture in place of a missing buffer.
    const float v = s.hdr ? 0.0f : 1.0f;
    GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(v, v, v, v), 1.0f, 0, passContext);
    return true;
}

// The light's shadow when it casts one on the receivers: its map found in the
// cache or rendered (and, for a directional light, collected on screen), the
// shadow properties, then the light target and the camera's matrices back.
// A new map is kept in the cache or left to the caller to release.
void RenderLightShadows(LightPassSetup& s, const ActiveLight& active, RenderTexture* lightTarget, const Vector3f& position,
                        RenderTexture*& newShadowMap, bool& keepNewMap)
{
    RenderLoopContext& context = *s.context;
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    const PropertyNames& names = Names();
    const Light& light = *active.light;
    const float range = light.GetRange();
    const float strength = light.GetShadowSettings().m_Strength;
    // All three conditions are needed: a light with shadow culling data, at least one receiver and
    // shadows allowed by quality. The other branch still has to set the keywords, because the pass
    // context keeps those of the previous light.
    if (active.shadowedLight != nullptr && !IsEmptyBox(s.receiverBounds) && s.shadowQuality != 0)
    {
        int shadowType = light.GetShadows();
        // At quality 1 a soft-shadowed light falls back to type 1, so the keywords and the
        // collection of a directional shadow agree on hard shadows.
        if (shadowType != 0 && s.shadowQuality == 1)
            shadowType = 1;
        SetShadowsKeywords(passContext, active.lightType, shadowType, false, true);
        device.SetViewMatrix(context.worldToCamera);
        // The previous light's stencil test is still set and would cut holes into the map drawn
        // next.
        SetStencil(device, NoStencil(), 0);
        RenderTexture* map = nullptr;
        Matrix4x4f matrices[4];
        bool cached = false;
        // One set of cascades for the map and the receivers: the splits that
        // drawing the map chose (or the cached map kept) are the ones read.
        ShadowCameraData cameraData(s.shadowData);
        if (ShadowMapInfo* info = FindShadowMapInCache(context.shadowMapCache, &light))
        {
            map = info->shadowMap;
            std::copy(info->shadowMatrices, info->shadowMatrices + 4, matrices);
            // There is one more split distance than there are cascades, since each cascade lies
            // between two neighbouring distances.
            std::copy(info->splitDistances, info->splitDistances + kMaxShadowCascades + 1, cameraData.splitDistances);
            std::copy(info->splitSpheres, info->splitSpheres + kMaxShadowCascades, cameraData.splitSpheres);
            cameraData.cascadeCount = info->cascadeCount;
            cached = true;
        }
        else
        {
            device.IgnoreNextUnresolveOnCurrentRenderTarget();
            map = RenderShadowMaps(cameraData, active, s.receiverBounds, passContext, matrices);
        }
        // A light whose map could not be made is still drawn, only without a shadow; the keywords
        // set above are taken back for that.
        if (map == nullptr)
            SetNoShadowsKeywords(passContext);
        else
        {
            // x is the light that remains in full shadow: a strength of 0.8 leaves 0.2.
            // DrawLightPasses writes this vector again with the fade terms added.
            SetVec(device, kVecLightShadowData, Vector4f(1.0f - strength, 0.0f, 0.0f, 0.0f));
            // A point light's cube map is read by distance over the range (a
            // map from the cache was drawn in an earlier camera's pass).
            if (active.lightType == kLightPoint)
                SetVec(device, kVecLightPositionRange, Vector4f(position.x, position.y, position.z, range > 0.0f ? 1.0f / range : 0.0f));
            if (active.lightType == kLightSpot)
                device.GetBuiltinParamValues().SetMatrixParam(kShaderMatWorldToShadow, matrices[0]);
            else if (active.lightType == kLightDirectional)
            {
                device.GetBuiltinParamValues().SetMatrixParam(kShaderMatWorldToShadow, matrices[0]);
                SetCascadedShadowShaderParams(matrices, cameraData, passContext);
                if (!cached)
                {
                    // The collector releases the map it reads (and, without
                    // its shader, gives none back: the light is unshadowed).
                    map = ComputeScreenSpaceShadowMap(*context.camera, map, shadowType, passContext);
                    if (map == nullptr)
                        SetNoShadowsKeywords(passContext);
                }
            }
        }
        if (map != nullptr)
        {
            // Half a texel of the map in each direction, for four samples round a point: a map
            // 1024 wide gives 0.5 / 1024, about 0.00049. The lower bound of 1 keeps a zero size
            // from dividing by zero.
            const float hx = 0.5f / static_cast<float>(std::max(map->GetGLWidth(), 1));
            const float hy = 0.5f / static_cast<float>(std::max(map->GetGLHeight(), 1));
            const Vector4f offsets[4] = {Vector4f(-hx, -hy, 0, 0), Vector4f(hx, -hy, 0, 0), Vector4f(-hx, hy, 0, 0),
                                         Vector4f(hx, hy, 0, 0)};
            for (int i = 0; i < 4; ++i)
                SetVec(device, kVecShadowOffsets0 + i, offsets[i]);
            s.material->SetTexture(names.shadowMapTexture, map);
            if (!cached)
            {
                newShadowMap = map;
                // A map is kept only when forward objects will read it again. A directional
                // light's map has by now been replaced by its on-screen result, which is not
                // stored. When the flag stays false, RenderOneLight must release the map.
                keepNewMap = s.forwardReceivers && active.lightType != kLightDirectional;
                if (keepNewMap)
                    StoreShadowMapInCache(context.shadowMapCache, cameraData, &light, map, matrices);
            }
        }
        // Drawing a map has bound other targets. The pre-pass gets its light buffer back here; for
        // the deferred path RenderOneLight does it after this call.
        if (!s.deferred)
        {
            RenderSurfaceHandle colorSurface = lightTarget->GetColorSurfaceHandle();
            RenderTexture::SetActive(1, &colorSurface, s.target->GetDepthSurfaceHandle(), lightTarget, 0, kCubeFaceUnknown, 0);
        }
        // Map drawing sets the light's own matrices, while the light geometry that follows must be
        // placed by the camera's. The clipping plane properties are set after the view matrix
        // because they follow from it.
        device.SetProjectionMatrix(s.cameraProjection);
        device.SetViewMatrix(s.cameraView);
        SetClippingPlaneShaderProps(device);
        device.SetBackfaceMode(false);
    }
    else
        SetNoShadowsKeywords(passContext);
}

// Marks the stencil's light-volume bit where a scene surface lies inside a
// point or spot light's volume.
void MarkLightVolume(RenderLoopContext& context, const ActiveLight& active, const Vector3f& position, const Matrix4x4f& lightMatrix,
                     bool drawAsQuad, uint32_t mask)
{
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    Material* defaultMaterial = Material::GetDefault();
    // The default material serves only to have a pass and channels bound; its colour does not
    // matter, since colour writes go off next. A pass can bring its own render state, so the
    // overrides below must come after it.
    const ChannelAssigns* markChannels = defaultMaterial != nullptr ? defaultMaterial->SetPass(0, passContext, 0, true) : nullptr;
    SetColorWrites(device, false);
    // Culling is off so that both the near and the far side of the volume take part: a surface
    // inside the volume lies between the two, one outside lies in front of or behind both.
    SetCullAndDepth(device, kCullOff, 4, false);
    GfxStencilState st;
    st.stencilEnable = true;
    st.readMask = 255;
    // Restricting writes to the volume bit leaves the object pass's bits intact for this light's
    // passes and for later lights.
    st.writeMask = kStencilBitLightVolume;
    st.stencilFuncFront = st.stencilFuncBack = mask != 0 ? 6 : 8;
    st.stencilPassOpFront = st.stencilPassOpBack = 0;
    st.stencilFailOpFront = st.stencilFailOpBack = 0;
    st.stencilZFailOpFront = st.stencilZFailOpBack = 5;
    SetStencil(device, st, static_cast<int>(mask | 192));
    RenderLightGeom(context, active, position, lightMatrix, drawAsQuad, markChannels);
    // The light passes that follow have to write colour again.
    SetColorWrites(device, true);
}

// The light's passes (one, or two for a mixed or baked light), each with its
// fade, pass, stencil test and culling.
void DrawLightPasses(LightPassSetup& s, const ActiveLight& active, const Vector3f& position, const Matrix4x4f& lightMatrix, bool drawAsQuad,
                     bool mark, uint32_t mask)
{
    RenderLoopContext& context = *s.context;
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    const PropertyNames& names = Names();
    const int kind = active.lightmappingForRender;
    const bool pointOrSpot = active.lightType == kLightPoint || active.lightType == kLightSpot;
    const float strength = active.light->GetShadowSettings().m_Strength;
    // Kind 0 gets one pass with value 0 and kind 2 gets two, 64 then 0. Kind 1 gets 64 alone, and
    // a second pass with 0 only in lightmaps mode 1.
    int passValues[2] = {0, 0};
    int passCount = 1;
    if (kind == 1)
    {
        passValues[0] = 64;
        if (s.lightmapsMode == 1)
        {
            passCount = 2;
            passValues[1] = 0;
        }
    }
    else if (kind == 2)
    {
        passCount = 2;
        passValues[0] = 64;
        passValues[1] = 0;
    }

    for (int p = 0; p < passCount; ++p)
    {
        // The first pass puts the fade's z and w into the shadow data and zeroes them in the
        // lightmap fade. The second does the reverse, so neither pass applies them twice.
        if (kind == 0 || p == 0)
        {
            SetVec(device, kVecLightmapFade, Vector4f(s.fade.x, s.fade.y, 0.0f, 0.0f));
            SetVec(device, kVecLightShadowData, Vector4f(1.0f - strength, s.fade.y, s.fade.z, s.fade.w));
        }
        else
        {
            SetVec(device, kVecLightmapFade, s.fade);
            SetVec(device, kVecLightShadowData, Vector4f(1.0f - strength, s.fade.y, 0.0f, 0.0f));
        }
        int pass = s.hdr ? 1 : 0;
        if (s.deferred)
        {
            // The deferred light shader has one pass for both cases and takes its blend factors
            // from these properties, so they must be set before SetPass. The pre-pass shader has a
            // separate pass for HDR.
            pass = 0;
            s.material->SetFloat(names.srcBlend, s.hdr ? 1.0f : 2.0f);
            s.material->SetFloat(names.dstBlend, s.hdr ? 1.0f : 0.0f);
        }
        // A pass can bring its own state, so the stencil, culling and depth settings below come
        // after it.
        const ChannelAssigns* channels = s.material->SetPass(pass, passContext, 0, true);
        GfxStencilState st;
        st.stencilEnable = true;
        int readMask = kind == 1 ? 192 : 128;
        if (kind == 1 && p > 0)
            readMask |= 32;
        readMask |= static_cast<int>(mask);
        // The stencil test masks both sides with the read mask. With no light mask, kind 1
        // compares against 192 & 192 = 192 in its first pass and 128 & 224 = 128 in its second, so
        // the passes look for different surfaces. Kind 2 reads only 128, so both of its passes
        // look for the same ones.
        int reference = 128 + passValues[p];
        st.writeMask = 255;
        st.stencilFuncFront = st.stencilFuncBack = 3;
        // After MarkLightVolume the light also tests the volume bit, which limits shading to
        // surfaces inside the volume. Writes are confined to that bit, so the object bits stay
        // valid for the next light.
        if (mark)
        {
            readMask |= kStencilBitLightVolume;
            reference |= kStencilBitLightVolume;
            st.writeMask = kStencilBitLightVolume;
            st.stencilPassOpFront = st.stencilPassOpBack = 1;
            st.stencilFailOpFront = st.stencilFailOpBack = 1;
            st.stencilZFailOpFront = st.stencilZFailOpBack = 1;
        }
        st.readMask = static_cast<uint8_t>(readMask);
        SetStencil(device, st, reference);
        // When the near plane cuts into the volume, part of its front faces is clipped away and
        // would leave holes. The back faces are drawn in their place, with another depth
        // comparison. A volume that reaches both planes is already drawn as a quad.
        if (active.intersectsNear && !active.intersectsFar && pointOrSpot && !drawAsQuad)
            SetCullAndDepth(device, kCullFront, 5, false);
        else
            SetCullAndDepth(device, kCullBack, 4, false);
        if (channels != nullptr)
            RenderLightGeom(context, active, position, lightMatrix, drawAsQuad, channels);
    }
}

// One light into the light buffer (pre-pass) or the lighting target (deferred).
void RenderOneLight(LightPassSetup& s, const ActiveLight& active, RenderTexture*& lightBuffer)
{
    RenderLoopContext& context = *s.context;
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    const PropertyNames& names = Names();
    const Light& light = *active.light;
    const int kind = active.lightmappingForRender;
    // The transform's scale is left out, so a scaled parent does not stretch the light.
    const Matrix4x4f lightMatrix = light.GetComponent<Transform>().GetLocalToWorldMatrixNoScale();
    const Vector3f position = lightMatrix.GetPosition();
    const Vector3f forward = lightMatrix.GetAxisZ();
    const bool pointOrSpot = active.lightType == kLightPoint || active.lightType == kLightSpot;

    // The pre-pass makes its buffer only when a light really needs one. In the deferred path the
    // caller passes the lighting target, and nothing is made here.
    if (!s.deferred && lightBuffer == nullptr && !MakeLightBuffer(s, lightBuffer))
        return;
    RenderTexture* lightTarget = lightBuffer;

    light.SetLightKeyword();
    device.GetBuiltinParamValues().SetMatrixParam(kShaderMatLightMatrix, LightMatrix0(light, light.GetWorldToLocalMatrix()));
    AssignCookieToMaterial(light, s.material);
    // A point or spot light whose volume mesh is missing is drawn as its
    // screen quad from the start, and so gets no volume mark.
    const bool drawAsQuad = active.lightType == kLightDirectional || (active.intersectsNear && active.intersectsFar) ||
                            (pointOrSpot && !CanDrawLightVolume(active));
    passContext.properties.SetFloat(names.lightAsQuad.index, drawAsQuad ? 1.0f : 0.0f);
    const float range = light.GetRange();
    // w is one over the squared range, so a range of 10 gives 0.01 and squared distance times w
    // runs from 0 to 1 across the light. A range of 0 gives 0, which avoids the division. The
    // shadow code uses one over the plain range in a different vector.
    passContext.properties.SetVector(names.lightPos.index,
                                     Vector4f(position.x, position.y, position.z, range != 0.0f ? 1.0f / (range * range) : 0.0f));
    passContext.properties.SetVector(names.lightDir.index, Vector4f(forward.x, forward.y, forward.z, 0.0f));
    const ColorRGBAf& color = light.GetFinalColor();
    passContext.properties.SetVector(names.lightColor.index, Vector4f(color.r, color.g, color.b, color.a));
    s.material->SetTexture(names.lightTextureB0, builtintex::GetAttenuationTexture());

    RenderTexture* newShadowMap = nullptr;
    bool keepNewMap = false;
    RenderLightShadows(s, active, lightTarget, position, newShadowMap, keepNewMap);
    // Only drawing a shadow map moves the deferred path off its lighting target, so it is bound
    // again just when it is no longer the active one.
    if (s.deferred && RenderTexture::GetActive() != lightTarget && lightTarget != nullptr)
    {
        RenderSurfaceHandle colorSurface = lightTarget->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &colorSurface, s.target->GetDepthSurfaceHandle(), lightTarget, 0, kCubeFaceUnknown, 0);
    }

    const uint32_t mask = LightMask(light, *s.layers);
    // Marking needs the whole closed volume between the near and far planes; a clipped one would
    // lose faces and mark the wrong surfaces. Quads have no inside to mark, and lights of kinds 1
    // and 2 do without.
    const bool mark = !active.intersectsNear && !active.intersectsFar && kind == 0 && pointOrSpot && !drawAsQuad;
    if (mark)
        MarkLightVolume(context, active, position, lightMatrix, drawAsQuad, mask);
    DrawLightPasses(s, active, position, lightMatrix, drawAsQuad, mark, mask);
    // The map goes back to the pool only after the passes have read it. A map stored in the cache,
    // or found there, must not be released here.
    if (newShadowMap != nullptr && !keepNewMap)
    {
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->ReleaseTempBuffer(newShadowMap);
    }
}

// Every visible light but the main one, then the main light.
void RenderLights(LightPassSetup& setup, const ActiveLights& lights, RenderTexture*& lightBuffer)
{
    const size_t count = lights.lights.size();
    // Entry 0 is skipped here and drawn after the others. The buffer is passed by reference, so
    // the one made for the first light serves the rest.
    const size_t first = lights.hasMainLight ? 1 : 0;
    for (size_t i = first; i < count; ++i)
    {
        const ActiveLight& active = lights.lights[i];
        if (active.isVisible && active.light != nullptr)
            RenderOneLight(setup, active, lightBuffer);
    }
    // The main light is drawn without a look at isVisible, unlike the lights in the loop.
    if (lights.hasMainLight && count > 0 && lights.lights[0].light != nullptr)
        RenderOneLight(setup, lights.lights[0], lightBuffer);
}

void PrepareLightPass(LightPassSetup& s, RenderLoopContext& context, RenderTexture* target, const Vector4f& fade,
                      const LightingLayers& layers, MinMaxAABB& receiverBounds, bool forwardReceivers, bool deferred, Material* material)
{
    GfxDevice& device = GetGfxDevice();
    s.context = &context;
    s.shadowQuality = QualityShadows(context);
    s.lightmapsMode = LegacyLightmapsMode();
    if (context.shadowCullData != nullptr)
        s.shadowData = *context.shadowCullData;
    // The bounds grow by 0.01 on each side, so a flat floor whose box has no height becomes 0.02
    // high and the shadow code gets a box with volume. The caller's box grows as well, since it is
    // passed by reference.
    if (!receiverBounds.IsEmpty())
    {
        const Vector3f margin(0.01f, 0.01f, 0.01f);
        receiverBounds = MinMaxAABB(receiverBounds.GetMin() - margin, receiverBounds.GetMax() + margin);
    }
    s.receiverBounds = receiverBounds;
    s.target = target;
    s.fade = fade;
    s.layers = &layers;
    s.forwardReceivers = forwardReceivers;
    s.deferred = deferred;
    s.hdr = context.camera->GetUsingHDR();
    s.material = material;
    // Whatever the device holds now is what gets restored after each shadow map, so the camera's
    // matrices must be set before this call.
    s.cameraView = device.GetViewMatrix();
    s.cameraProjection = device.GetProjectionMatrix();
}

void SetDepthTextureGlobal(TextureID depthTextureID, RenderTexture* sizeOf, RenderTexture* target)
{
    // Without native depth textures nothing is set, and the property keeps the value it had.
    if (!DepthPassCapability() || sizeOf == nullptr || target == nullptr)
        return;
    // The size comes from one texture, the texel size and scale from the target. The pre-pass
    // passes its normals buffer for the first, the deferred path the target for both.
    Kromel::GetSharedPassContext().properties.SetRectTextureID(Names().cameraDepthTexture.index, depthTextureID, sizeOf->GetWidth(),
                                                               sizeOf->GetHeight(), target->GetTexelSizeX(), target->GetTexelSizeY(),
                                                               target->GetUVScaleX(), target->GetUVScaleY());
}

// Turns wireframe off for the length of a scope and restores the earlier setting at its end, so
// that light volumes and quads are filled while the scene is shown in wireframe.
struct WireframeOff
{
    GfxDevice& device;
    bool was;
    explicit WireframeOff(GfxDevice& d) : device(d), was(d.GetWireframe()) { device.SetWireframe(false); }
    ~WireframeOff() { device.SetWireframe(was); }
};

// ---- light pre-pass ----

RenderTexture* PrePassBasePass(PathFrame& frame, RenderTexture* target, const LightingLayers& layers,
                               dynamic_array<RenderObjectData>& forwardObjects, bool& forwardReceivers, MinMaxAABB& receiverBounds)
{
    RenderLoopContext& context = frame.context;
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    device.SetBackfaceMode(false);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* normals =
        pool != nullptr ? pool->GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1) : nullptr;
    if (normals == nullptr)
        return nullptr;
    normals->SetName("Deferred NormalsSpec");
    normals->SetFilterMode(kTexFilterNearest);
    normals->Create();
    // With clear flags 4 the depth already in the target is kept. The depth flag when the buffer
    // is bound and the clear below must both follow this, or the old depth would be lost.
    const bool keep = context.camera->GetClearFlags() == 4;
    RenderSurfaceHandle color = normals->GetColorSurfaceHandle();
    // The normals are drawn against the target's own depth surface, so the depth and stencil
    // written here are what the lights and the final pass test against.
    RenderTexture::SetActive(1, &color, target->GetDepthSurfaceHandle(), normals, 0, kCubeFaceUnknown,
                             keep ? kRTFlagColorLoadAction2 : kRTFlagColorLoadAction2 | kRTFlagDepthLoadAction2);
    // From here the render loop's temporary buffers keep track of the texture; this code does not
    // release it.
    AddRenderLoopTempBuffer(context.renderLoop, kDeferredSlotNormalsBuffer, normals);
    GraphicsHelper::Clear(keep ? kGfxClearColor : kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0, passContext);
    device.SetViewMatrix(context.worldToCamera);
    ExecuteEvent(*context.camera, 4, passContext);
    RenderObjectPass(frame, layers, forwardObjects, forwardReceivers, receiverBounds);
    ExecuteEvent(*context.camera, 5, passContext);
    return normals;
}

void PrePassLighting(PathFrame& frame, const ActiveLights& lights, RenderTexture* target, TextureID depthTextureID, RenderTexture* normals,
                     RenderTexture*& lightBuffer, const Vector4f& fade, const LightingLayers& layers, MinMaxAABB& receiverBounds,
                     bool forwardReceivers)
{
    RenderLoopContext& context = frame.context;
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    LightPassSetup setup;
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->m_LegacyDeferred.CreateMaterialIfNeeded(&s_PrePassLightMaterial, 2);
    // lightBuffer then stays null, and PrePassFinalPass uses its plain texture in its place, so
    // objects are still drawn, without these lights.
    if (s_PrePassLightMaterial == nullptr)
        return;
    // The meshes must be there before the first light, because RenderOneLight asks
    // CanDrawLightVolume and turns to a quad when there is none.
    InitLightMeshes();
    PrepareLightPass(setup, context, target, fade, layers, receiverBounds, forwardReceivers, false, s_PrePassLightMaterial);
    SetDepthTextureGlobal(depthTextureID, normals, target);
    if (normals != nullptr)
        passContext.properties.SetTexture(Names().cameraNormalsTexture.index, normals);
    {
        // The wireframe and matrix guards undo themselves at the end of this block, before the
        // final pass draws the objects again.
        WireframeOff wireframe(device);
        device.SetBackfaceMode(false);
        SetStencil(device, NoStencil(), 0);
        DeviceMVPMatricesState saved(device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        ExecuteEvent(*context.camera, 6, passContext);
        RenderLights(setup, lights, lightBuffer);
        // The last light's shadow keywords would otherwise stay in the shared context and affect
        // the passes that come next.
        SetNoShadowsKeywords(passContext);
        const bool dual = setup.lightmapsMode == 1;
        // The light passes have overwritten this vector, and the final pass draws lightmapped
        // objects with it. Outside mode 1 the last two values are 1.
        SetVec(device, kVecLightmapFade, Vector4f(fade.x, fade.y, dual ? fade.z : 1.0f, dual ? fade.w : 1.0f));
        SetStencil(device, NoStencil(), 0);
        // No light made a buffer, so a small one with the unlit value takes its place, and event 7
        // and the final pass find a light buffer as usual.
        if (lightBuffer == nullptr)
        {
            RenderBufferManager* pool = GetRenderBufferManagerPtr();
            lightBuffer =
                pool != nullptr ? pool->GetTempBuffer(16, 16, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1) : nullptr;
            if (lightBuffer != nullptr)
            {
                lightBuffer->SetName("Fake Light Buffer");
                RenderTexture::SetActive(lightBuffer, 0, kCubeFaceUnknown, 0);
                const float v = setup.hdr ? 0.0f : 1.0f;
                GraphicsHelper::Clear(kGfxClearColor, ColorRGBAf(v, v, v, v), 1.0f, 0, passContext);
                device.IgnoreNextUnresolveOnRS(target->GetDepthSurfaceHandle());
            }
        }
        AddRenderLoopTempBuffer(context.renderLoop, kDeferredSlotLightBuffer, lightBuffer);
        ExecuteEvent(*context.camera, 7, passContext);
    }
}

void PrePassFinalPass(PathFrame& frame, RenderTexture* target, RenderTexture* lightBuffer, bool hdr, bool linear)
{
    RenderLoopContext& context = frame.context;
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    Camera& camera = *context.camera;
    device.SetBackfaceMode(false);
    RenderTexture::SetActive(target, 0, kCubeFaceUnknown, 0);
    // Conversion on write applies only in linear colour without HDR, and only to a target that
    // supports it; drawing without a target counts as supporting it. It is switched off at the
    // end, so later drawing is not converted.
    device.SetSRGBWrite(!hdr && linear && (target == nullptr || target->GetSRGBReadWrite()));
    camera.ClearNoSkybox(true);
    // Without a buffer the objects read a texture with the same unlit value that a cleared one
    // holds.
    if (lightBuffer != nullptr)
        lightBuffer->SetGlobalProperty(Names().lightBuffer);
    else
        passContext.properties.SetTextureWithPlacement(Names().lightBuffer.index,
                                                       hdr ? builtintex::GetBlackTexture() : builtintex::GetWhiteTexture(),
                                                       Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    ExecuteEvent(camera, 8, passContext);
    LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    if (lightmapSettings != nullptr)
        SetupLightmaps(*lightmapSettings);
    SphericalHarmonicsL2 ambientProbe;
    ambientProbe.SetZero();
    if (RenderSettings* settings = GetRenderSettingsPtr())
    {
        settings->UpdateFinalAmbientProbe();
        ambientProbe = settings->GetFinalAmbientProbe();
    }
    device.SetViewMatrix(context.worldToCamera);

    RenderLoopStats stats;
    // A new batch and new caches: those of the object pass are gone, and other drawing has changed
    // the device since. The constructors send their start values again.
    BatchRenderer batch(stats);
    SHConstantCache shCache(batch, stats);
    LightmapSTCache lightmapSTCache(batch, stats);
    BasicShaderRenderState previous;
    bool hasPrevious = false;
    int lastPass = -1;
    const ChannelAssigns* channels = nullptr;
    // The same order and the same sub-shader choice as in the base pass, so only objects that it
    // took are drawn here. Those it passed over are in forwardObjects.
    for (const PrePassRenderData& entry : frame.order)
    {
        const RenderObjectData& o = frame.objects[entry.roIndex];
        const int subShader = frame.PathSubShader(o);
        if (subShader < 0)
            continue;
        VisibleNode& node = *o.visibleNode;
        const BasicShaderRenderState key = KeyOf(o, subShader);
        bool changed = !hasPrevious || BasicShaderRenderState::IsDifferent(previous, key);
        if (changed)
        {
            batch.Flush();
            SetupLODFade(device, passContext, node.lodFade);
            previous = key;
            hasPrevious = true;
        }
        lightmapSTCache.Apply(*node.renderer, o.staticBatchIndex);
        shCache.Apply(ambientProbe);
        Kromel::SubShader& sub = o.shader->GetShader()->GetSubShader(subShader);
        for (int pass = 0; pass < sub.GetValidPassCount(); ++pass)
        {
            if (sub.GetPass(pass)->GetLightMode() != Kromel::kPassPrePassFinal)
                continue;
            if (pass != lastPass)
            {
                batch.Flush();
                // No stencil reference is tracked in this pass, so a new key or a new pass index
                // is all that calls for setting the pass again.
                changed = true;
            }
            if (changed)
            {
                if (lightmapSettings != nullptr)
                    SetupObjectLightmaps(*lightmapSettings, o.lightmapIndices);
                channels = o.material->SetPassWithShader(pass, o.shader, passContext, subShader);
                lastPass = pass;
                changed = false;
            }
            if (channels != nullptr)
                batch.Add(*node.renderer, node.transformInfo, o.subsetIndex, channels);
        }
    }
    batch.Flush();
    ExecuteEvent(camera, 9, passContext);
    device.SetSRGBWrite(false);
}

// ---- deferred ----

void DeferredGBuffer(PathFrame& frame, RenderTexture* target, const LightingLayers& layers, dynamic_array<RenderObjectData>& forwardObjects,
                     bool& forwardReceivers, MinMaxAABB& receiverBounds, RenderTexture** gbuffer, bool hdr, bool linear)
{
    RenderLoopContext& context = frame.context;
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    Camera& camera = *context.camera;
    device.SetBackfaceMode(false);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    // On devices with this flag all buffers take the linear mode, so the ones bound together do
    // not mix two colour modes.
    const bool allLinear = gGraphicsCaps.buggyDeferredGBuffer;
    const RenderTextureFormat wide =
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB2101010] ? kRTFormatARGB2101010 : kRTFormatARGB32;
    RenderSurfaceHandle created[4];
    RenderSurfaceHandle all[4];
    int createdCount = 0;
    for (int i = 0; i < 4; ++i)
    {
        gbuffer[i] = nullptr;
        // In HDR the camera's target is itself the fourth surface, so light adds up directly in
        // the final image. Only three buffers are then made, and no closing blit is needed.
        if (i == 3 && hdr)
        {
            gbuffer[3] = target;
            all[3] = target->GetColorSurfaceHandle();
            continue;
        }
        const RenderTextureFormat format = i < 2 ? kRTFormatARGB32 : wide;
        const RenderTextureReadWrite readWrite = (i < 2 && !allLinear) ? kRTReadWriteDefault : kRTReadWriteLinear;
        RenderTexture* rt = pool != nullptr ? pool->GetTempBuffer(-1, -1, kDepthFormatNone, format, 0, readWrite, 1) : nullptr;
        if (rt == nullptr)
            continue;
        rt->SetName("Deferred GBuffer");
        rt->SetFilterMode(kTexFilterNearest);
        rt->Create();
        // `created` is packed without gaps while `all` keeps each surface at its own index, so
        // after a failed buffer the two no longer line up.
        created[createdCount++] = rt->GetColorSurfaceHandle();
        all[i] = rt->GetColorSurfaceHandle();
        AddRenderLoopTempBuffer(context.renderLoop, kDeferredSlotGBuffer0 + i, rt);
        gbuffer[i] = rt;
    }
    // The target gets the camera's own clear first, on its own, because the zero clear below runs
    // while only the newly made buffers are bound.
    if (hdr)
    {
        RenderTexture::SetActive(target, 0, kCubeFaceUnknown, kRTFlagKeepViewport);
        camera.ClearNoSkybox(true);
    }
    const bool keep = camera.GetClearFlags() == 4;
    unsigned flags =
        kRTFlagColorLoadAction2 | (keep ? 0u : static_cast<unsigned>(kRTFlagDepthLoadAction2)) | (hdr ? kRTFlagKeepViewport : 0u);
    if (createdCount > 0)
        RenderTexture::SetActive(createdCount, created, target->GetDepthSurfaceHandle(), gbuffer[0], 0, kCubeFaceUnknown, flags);
    GraphicsHelper::Clear(keep ? kGfxClearColor : kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0, passContext);
    // The target joins as fourth surface after the clear, which therefore does not reach it. A
    // count of 3 proves that every entry of `all` has been filled in.
    if (hdr && createdCount == 3)
        RenderTexture::SetActive(4, all, target->GetDepthSurfaceHandle(), gbuffer[0], 0, kCubeFaceUnknown, flags);
    device.SetSRGBWrite(linear);
    device.SetViewMatrix(context.worldToCamera);
    ExecuteEvent(camera, 4, passContext);
    RenderObjectPass(frame, layers, forwardObjects, forwardReceivers, receiverBounds);
    ExecuteEvent(camera, 5, passContext);
    device.SetSRGBWrite(false);
}

void DeferredLighting(PathFrame& frame, const ActiveLights& lights, RenderTexture* target, TextureID depthTextureID,
                      RenderTexture** gbuffer, const Vector4f& fade, const LightingLayers& layers, MinMaxAABB& receiverBounds,
                      bool forwardReceivers)
{
    RenderLoopContext& context = frame.context;
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    LightPassSetup setup;
    InitLightMeshes();
    PrepareLightPass(setup, context, target, fade, layers, receiverBounds, forwardReceivers, true, DeferredPrivate::s_LightMaterial);
    SetDepthTextureGlobal(depthTextureID, target, target);
    for (int i = 0; i < 4; ++i)
        passContext.properties.SetTexture(Names().gbuffer[i].index, gbuffer[i]);
    // The third buffer is also published under the normals name that the pre-pass uses, so shaders
    // that read normals work with either path.
    if (gbuffer[2] != nullptr)
        passContext.properties.SetTexture(Names().cameraNormalsTexture.index, gbuffer[2]);
    WireframeOff wireframe(device);
    device.SetBackfaceMode(false);
    SetStencil(device, NoStencil(), 0);
    DeviceMVPMatricesState saved(device);
    device.SetWorldMatrix(Matrix4x4f::identity);
    ExecuteEvent(*context.camera, 6, passContext);
    // RenderLights wants a reference it may fill in, so it gets a local copy; only the pre-pass
    // ever makes a buffer there.
    RenderTexture* lightTarget = gbuffer[3];
    // Binding the lighting surface alone, with the target's depth, takes the other buffers off the
    // output so that the lights can read them as textures.
    if (lightTarget != nullptr && RenderTexture::GetActive() != lightTarget)
    {
        RenderSurfaceHandle colorSurface = lightTarget->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &colorSurface, target->GetDepthSurfaceHandle(), lightTarget, 0, kCubeFaceUnknown, 0);
    }
    RenderLights(setup, lights, lightTarget);
    SetNoShadowsKeywords(passContext);
    SetStencil(device, NoStencil(), 0);
    ExecuteEvent(*context.camera, 7, passContext);
}

void DeferredFinalPass(RenderLoopContext& context, RenderTexture* target, RenderTexture* lightTarget, bool linear)
{
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    Camera& camera = *context.camera;
    device.SetBackfaceMode(false);
    RenderTexture::SetActive(target, 0, kCubeFaceUnknown, 0);
    WireframeOff wireframe(device);
    // The shader gets the stencil bit as a float property, so it must be set before the blit that
    // uses the material.
    passContext.properties.SetFloat(Names().stencilNonBackground.index, static_cast<float>(kStencilBitNotBackground));
    device.SetSRGBWrite(linear && (target == nullptr || target->GetSRGBReadWrite()));
    camera.ClearNoSkybox(true);
    if (lightTarget != nullptr)
        lightTarget->SetGlobalProperty(Names().lightBuffer);
    else
        passContext.properties.SetTextureWithPlacement(Names().lightBuffer.index, builtintex::GetWhiteTexture(), Vector2f(1.0f, 1.0f),
                                                       Vector2f(0.0f, 0.0f));
    ExecuteEvent(camera, 8, passContext);
    // Pass 1 of the light material turns the gathered light into the final image; the lights
    // themselves use pass 0.
    ImageFilters::Blit(nullptr, target, DeferredPrivate::s_LightMaterial, 1, false, kCubeFaceUnknown);
    ExecuteEvent(camera, 9, passContext);
    device.SetSRGBWrite(false);
}

bool NeedsForwardDepth(const Camera& camera, const ActiveLights& lights)
{
    // Objects drawn forward are missing from the depth at this point. They are added when the
    // camera asks for a depth texture, or when the main light's shadow is collected on screen,
    // which reads depth at every pixel. Both need a native depth texture.
    return DepthPassCapability() && ((camera.GetDepthTextureMode() & 1) != 0 || MainLightIsShadowedDirectional(lights));
}
} // namespace DeferredLoopsDetail

Material* GetPrePassLightMaterial()
{
    using namespace DeferredLoopsDetail;
    return s_PrePassLightMaterial;
}

Material* GetDeferredLightMaterial()
{
    using namespace DeferredLoopsDetail;
    return DeferredPrivate::s_LightMaterial;
}

void ResetDeferredLightMaterialsForTesting()
{
    using namespace DeferredLoopsDetail;
    for (Material** material : {&s_PrePassLightMaterial, &DeferredPrivate::s_LightMaterial})
    {
        if (*material != nullptr)
            DestroySingleObject(*material);
        *material = nullptr;
    }
}

void DoPrePassRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                         dynamic_array<RenderObjectData>& forwardObjects, RenderTexture*& depthTexture, RenderTexture*& depthNormalsTexture,
                         const ActiveLights& lights, bool linear, bool& depthWasCopied)
{
    using namespace DeferredLoopsDetail;
    depthTexture = nullptr;
    depthNormalsTexture = nullptr;
    depthWasCopied = false;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    // Sorting comes before PathFrame is built, because the frame stores positions in this array.
    std::sort(objects.begin(), objects.end(), RenderPrePassObjectSorter());
    PathFrame frame(context, objects, false);
    Vector4f fade;
    SetupShadowFadeAndAmbient(context, linear, fade);
    RenderTexture* target = camera.GetCurrentTargetTexture();
    if (target == nullptr || !target->Create())
    {
        // The path draws into a render texture of the filter chain; without
        // one every object is drawn forward.
        for (const RenderObjectData& o : objects)
            forwardObjects.push_back(o);
        camera.ClearNoSkybox(false);
        return;
    }
    const LightingLayers layers(CalculateLightingLayers());
    // A shader's own stencil state would overwrite the bits that the lights read, so it is ignored
    // from the object pass to the last light. The flag is global: a return added before it is set
    // back would leave it off for all later drawing.
    Kromel::g_GlobalAllowShaderStencil = false;
    MinMaxAABB receiverBounds;
    bool forwardReceivers = false;
    RenderTexture* normals = PrePassBasePass(frame, target, layers, forwardObjects, forwardReceivers, receiverBounds);
    depthTexture = normals;
    TextureID depthTextureID = target->GetDepthTextureID();
    RenderSurfaceHandle color = normals != nullptr ? normals->GetColorSurfaceHandle() : target->GetColorSurfaceHandle();
    RenderSurfaceHandle depth = target->GetDepthSurfaceHandle();
    // On these OpenGL devices depth is drawn again into a texture of its own, which replaces the
    // normals buffer as the caller's depth texture. The resolve further down is then left out.
    const bool separateDepth = device.GetRenderer() == kGfxRendererOpenGL && gGraphicsCaps.buggyPackedDepthStencil;
    if (separateDepth)
    {
        if (RenderTexture* baseDepth = RenderBasePassDepth(context, objects, frame.order, Kromel::GetSharedPassContext()))
        {
            depthTexture = baseDepth;
            depthTextureID = baseDepth->GetTextureID();
            color = baseDepth->GetColorSurfaceHandle();
            depth = baseDepth->GetDepthSurfaceHandle();
            depthWasCopied = true;
        }
    }
    // This has to follow the base pass, which fills forwardObjects, and precede the lights, whose
    // shadow collection reads the depth.
    if (NeedsForwardDepth(camera, lights))
        RenderForwardObjectsIntoDepth(context, target, &forwardObjects, color, depth, (camera.GetDepthTextureMode() & 1) != 0);
    if (!separateDepth)
        ResolveDepthIntoTextureIfNeeded(device, *context.renderLoop, target->GetDepthFormat(), depthTexture, &depthTextureID,
                                        &depthWasCopied);
    RenderTexture* lightBuffer = nullptr;
    PrePassLighting(frame, lights, target, depthTextureID, normals, lightBuffer, fade, layers, receiverBounds, forwardReceivers);
    Kromel::g_GlobalAllowShaderStencil = true;
    // The lights are done with the stencil by now. Clearing it here lets the final pass, where
    // shaders may use stencil again, start from 0.
    if (camera.GetClearStencilAfterLightingPass())
        device.Clear(kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    PrePassFinalPass(frame, target, lightBuffer, camera.GetUsingHDR(), linear);
    if (lightBuffer != nullptr)
    {
        device.SetSurfaceFlags(lightBuffer->GetColorSurfaceHandle(), 0, 0xFFFFFFFCu);
        if (lightBuffer->GetDepthSurfaceHandle().IsValid())
            device.SetSurfaceFlags(lightBuffer->GetDepthSurfaceHandle(), 0, 0xFFFFFFFCu);
    }
    // Combining the textures can leave another target bound, so the camera's target is made active
    // again for what is drawn next.
    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        depthNormalsTexture = CombineDepthNormalsTexture(context);
        RenderTexture::SetActive(target, 0, kCubeFaceUnknown, 0);
    }
    device.SetViewMatrix(context.worldToCamera);
    device.SetBackfaceMode(false);
}

void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects,
                          dynamic_array<RenderObjectData>& forwardObjects, RenderTexture*& depthTexture,
                          RenderTexture*& depthNormalsTexture, const ActiveLights& lights, bool linear, bool& depthWasCopied)
{
    using namespace DeferredLoopsDetail;
    depthTexture = nullptr;
    depthNormalsTexture = nullptr;
    depthWasCopied = false;
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->m_Deferred.CreateMaterialIfNeeded(&DeferredPrivate::s_LightMaterial, 2);
    // The three outputs are already cleared, so the caller sees null textures and untouched
    // objects.
    if (DeferredPrivate::s_LightMaterial == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.camera;
    std::sort(objects.begin(), objects.end(), RenderDeferredObjectSorter());
    PathFrame frame(context, objects, true);
    Vector4f fade;
    SetupShadowFadeAndAmbient(context, linear, fade);
    RenderTexture* target = camera.GetCurrentTargetTexture();
    if (target == nullptr || !target->Create())
        return;
    const LightingLayers layers(CalculateLightingLayers());
    Kromel::g_GlobalAllowShaderStencil = false;
    const bool dual = LegacyLightmapsMode() == 1;
    // The G-buffer pass draws lightmapped objects, so it needs the fade in the form that the
    // pre-pass sets just before its final pass. The full fade is put back before the lights.
    SetVec(device, kVecLightmapFade, Vector4f(fade.x, fade.y, dual ? fade.z : 1.0f, dual ? fade.w : 1.0f));
    MinMaxAABB receiverBounds;
    bool forwardReceivers = false;
    RenderTexture* gbuffer[4] = {};
    const bool hdr = camera.GetUsingHDR();
    DeferredGBuffer(frame, target, layers, forwardObjects, forwardReceivers, receiverBounds, gbuffer, hdr, linear);
    // The first buffer serves as the caller's depth texture, as the normals buffer does in the
    // pre-pass.
    depthTexture = gbuffer[0];
    TextureID depthTextureID = target->GetDepthTextureID();
    if (NeedsForwardDepth(camera, lights))
    {
        RenderForwardObjectsIntoDepth(context, target, &forwardObjects,
                                      gbuffer[0] != nullptr ? gbuffer[0]->GetColorSurfaceHandle() : target->GetColorSurfaceHandle(),
                                      target->GetDepthSurfaceHandle(), (camera.GetDepthTextureMode() & 1) != 0);
        if (hdr)
            RenderTexture::SetActive(target, 0, kCubeFaceUnknown, 0);
    }
    ResolveDepthIntoTextureIfNeeded(device, *context.renderLoop, target->GetDepthFormat(), depthTexture, &depthTextureID, &depthWasCopied);
    SetVec(device, kVecLightmapFade, fade);
    DeferredLighting(frame, lights, target, depthTextureID, gbuffer, fade, layers, receiverBounds, forwardReceivers);
    Kromel::g_GlobalAllowShaderStencil = true;
    if (camera.GetClearStencilAfterLightingPass())
        device.Clear(kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    Kromel::ShaderPassContext& passContext = Kromel::GetSharedPassContext();
    // The HDR image is already complete in the target. Events 8 and 9 still run, in order, so
    // command buffers hooked to the final pass are not lost.
    if (hdr)
    {
        ExecuteEvent(camera, 8, passContext);
        ExecuteEvent(camera, 9, passContext);
    }
    else
        DeferredFinalPass(context, target, gbuffer[3], linear);
    if ((camera.GetDepthTextureMode() & 2) != 0)
        depthNormalsTexture = CombineDepthNormalsTexture(context);
    // The lights, the blit or the combining step may have left another target bound, so the one
    // that later drawing expects is set in every case.
    RenderTexture::SetActive(target, 0, kCubeFaceUnknown, 0);
    device.SetViewMatrix(context.worldToCamera);
    device.SetBackfaceMode(false);
}

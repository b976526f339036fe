/*
 * Draws lightmap debug views with immediate-mode calls: a GI texture as a quad, the UV layout of a
 * mesh renderer or terrain as a wireframe over it, and a world-space box. The texture drawing
 * functions save the device state, set a viewport and a flat projection, apply a material's pass
 * and draw, and the wireframe then reuses that viewport. The Apply functions set their material's
 * values before the pass and return the channels a draw needs, or null, on which callers draw
 * nothing for that step. The materials are shared between calls, so each apply must be followed by
 * its draw before the next one changes the values.
 */
#include "Runtime/GI/RenderOverlay.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

// Also the colour of the bounding box. Its alpha is about 0.37 (95 / 255), unlike the two opaque
// frame colours below.
const ColorRGBAf kUVColor(125.0f / 255.0f, 176.0f / 255.0f, 250.0f / 255.0f, 95.0f / 255.0f);
const ColorRGBAf kBoxColor(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kPixelPerfectBoxColor(242.0f / 255.0f, 184.0f / 255.0f, 68.0f / 255.0f, 1.0f);

namespace
{
// Rows 0-7 by texture type; scripts write the type unchecked, so anything
// else reads row 0, which shows nothing.
const GITextureShaderValues kTextureShaderValues[8] = {
    {-1.0f, 0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f, 0.0f}, {97.0f, 1.0f, 0.0f, 0.0f}, {5.0f, 1.0f, 0.0f, 0.0f},
    {-1.0f, 0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f, 1.0f},  {-1.0f, 0.0f, 0.0f, 1.0f}, {-1.0f, 0.0f, 0.0f, 0.0f},
};

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

// The material of a built-in debug shader, made on first use; null while the
// shader cannot be found.
Material* GetDebugMaterial(Material*& material, const char* shaderName)
{
    // The reference is to the caller's static pointer, so the material is created once per getter.
    // A failed lookup leaves the pointer null and nothing else is remembered.
    if (material != nullptr)
        return material;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader != nullptr)
        material = Material::CreateMaterial(*shader, kHideAndDontSaveEngineFlags);
    return material;
}

Material* GetTextureUVMaterial()
{
    static Material* s_Material = nullptr;
    return GetDebugMaterial(s_Material, "Hidden/GIDebug/TextureUV");
}

Material* GetColorMaterial()
{
    static Material* s_Material = nullptr;
    return GetDebugMaterial(s_Material, "Unlit/Color");
}

Material* GetVertexColorsMaterial()
{
    static Material* s_Material = nullptr;
    return GetDebugMaterial(s_Material, "Hidden/GIDebug/VertexColors");
}

Material* GetUvsAsPositionsMaterial()
{
    static Material* s_Material = nullptr;
    return GetDebugMaterial(s_Material, "Hidden/GIDebug/UV1sAsPositions");
}

// The index must be one of the enumerators below, as it is not range-checked. The names are
// function-local statics, built on the first call rather than during static initialisation.
const Kromel::FastPropertyName& PropertyName(int which)
{
    static const Kromel::FastPropertyName s_MainTex("_MainTex");
    static const Kromel::FastPropertyName s_StaticUV1("_StaticUV1");
    static const Kromel::FastPropertyName s_DecodeHDR("_Decode_HDR");
    static const Kromel::FastPropertyName s_ConvertToLinearSpace("_ConvertToLinearSpace");
    static const Kromel::FastPropertyName s_Color("_Color");
    static const Kromel::FastPropertyName* const kNames[] = {&s_MainTex, &s_StaticUV1, &s_DecodeHDR, &s_ConvertToLinearSpace, &s_Color};
    return *kNames[which];
}
// The order must match kNames in PropertyName: a new property goes at the same position in both.
enum
{
    kPropMainTex,
    kPropStaticUV1,
    kPropDecodeHDR,
    kPropConvertToLinearSpace,
    kPropColor
};

// The unit quad, texture coordinates equal to the corners.
void DrawUnitQuad(GfxDevice& device, const ChannelAssigns* channels)
{
    // Listed around the edge, as a quad primitive expects; a row-by-row order would give a crossed
    // shape.
    static const float kCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (const float* corner : kCorners)
    {
        // The coordinate comes before its vertex, because the vertex call takes whatever texture
        // coordinate is current.
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

// The rectangle is taken by value, so the flip changes a local copy and the caller can reuse its
// own for another viewport.
void SetFlippedViewport(GfxDevice& device, RectInt rect)
{
    FlipScreenRectIfNeeded(device, rect);
    device.SetViewport(rect);
}

// What the overlays change on the device, put back on every path.
struct SavedDeviceState
{
    // Must be constructed before the first device change, since it records what is set at that
    // moment. Wireframe mode is not part of it; the functions that draw wireframes switch that on
    // and off themselves.
    explicit SavedDeviceState(GfxDevice& d)
        : device(d), viewport(d.GetViewport()), view(d.GetViewMatrix()), world(d.GetWorldMatrix()), projection(d.GetProjectionMatrix()),
          sRGBWrite(d.GetSRGBWrite())
    {
    }
    // Runs on early returns too, which is why the drawing functions can leave as soon as a
    // material is missing.
    ~SavedDeviceState()
    {
        device.SetSRGBWrite(sRGBWrite);
        device.SetViewport(viewport);
        device.SetWorldMatrix(world);
        device.SetViewMatrix(view);
        device.SetProjectionMatrix(projection);
    }

    GfxDevice& device;
    RectInt viewport;
    Matrix4x4f view;
    Matrix4x4f world;
    Matrix4x4f projection;
    bool sRGBWrite;
};

// View and world become identity, so quad corners from 0 to 1 are placed by the projection alone.
// Passing bottom 1 and top 0 puts y = 0 at the upper edge; other ranges show just a part of the
// quad.
void SetUnitProjection(GfxDevice& device, float left, float right, float bottom, float top)
{
    Matrix4x4f projection;
    projection.SetOrtho(left, right, bottom, top, -1.0f, 1.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
}

void DrawObjectUVOverlay(int lightmapType, Object* object, bool exactMeshRenderer)
{
    if (object == nullptr)
        return;
    // With the exact flag, classes derived from MeshRenderer are left out; without it they are
    // drawn as well. An object that is neither a mesh renderer nor a terrain draws nothing.
    const bool isMeshRenderer = exactMeshRenderer ? object->GetClassID() == CLASS_MeshRenderer : object->IsDerivedFrom(CLASS_MeshRenderer);
    if (isMeshRenderer)
        DoRenderMeshRendererUVOverlay(lightmapType, static_cast<MeshRenderer*>(object));
    else if (object->IsDerivedFrom(CLASS_Terrain))
        // A terrain's object part is at its start (see GetTerrainFromInstanceId).
        DoRenderTerrainUVOverlay(lightmapType, reinterpret_cast<Terrain*>(object));
}
} // namespace

void GetLightmapInstances(LightmapInstanceList& out)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenSceneMapping::List<EnlightenRendererInformation>& renderers = mapping.GetRenderers();
    const EnlightenSceneMapping::List<EnlightenSystemInformation>& systems = mapping.GetSystems();
    // An upper bound: entries already in the list stay, and skipped terrain records leave some of
    // the room unused.
    out.reserve(out.size() + renderers.size());
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        const EnlightenRendererInformation& record = renderers[i];
        const int instanceID = record.renderer.GetInstanceID();
        // The records of a split terrain share one instance ID, so only the one that the main
        // chunk's system points back to is kept. If records 3, 4 and 5 belong to a terrain whose
        // main system has rendererIndex 3, record 3 is listed and 4 and 5 are skipped. When no
        // main chunk is found, the record is listed like any other.
        int mainSystem = 0;
        if (GetTerrainFromInstanceId(instanceID) != nullptr &&
            mapping.GetTerrainMainChunkSystemId(mainSystem, instanceID, nullptr, nullptr))
        {
            if (mainSystem < 0 || static_cast<size_t>(mainSystem) >= systems.size() || systems[mainSystem].rendererIndex != i)
                continue;
        }
        // An object not in memory is read through the persistent manager, so this call can load
        // objects. One that still cannot be resolved is listed as null rather than dropped.
        Object* object = nullptr;
        if (instanceID != 0)
        {
            object = Object::IDToPointer(instanceID);
            if (object == nullptr)
                object = ReadObjectFromPersistentManager(instanceID);
        }
        // A record with a negative or too large system ID keeps the default hash, so it is still
        // listed but names no system.
        Hash128 hash;
        if (record.systemId >= 0 && static_cast<size_t>(record.systemId) < systems.size())
            hash = systems[record.systemId].inputSystemHash;
        out.push_back(LightmapInstance(object, hash));
    }
}

const GITextureShaderValues& GetGITextureShaderValues(GITextureType type)
{
    // Converted to int first so that negative values are caught as well: -1 and 8 both read row 0.
    const int index = static_cast<int>(type);
    return kTextureShaderValues[index >= 0 && index < 8 ? index : 0];
}

bool IsBakedUV(GITextureType type)
{
    return type == kGITextureTypeBaked || type == kGITextureTypeBakedDirectional;
}

int GetLightmapTypeFromGIType(GITextureType type)
{
    // Every type that is not baked, unknown values included, ends up on the dynamic lightmap UVs.
    return IsBakedUV(type) ? kStaticLightmap : kDynamicLightmap;
}

void SetStaticAndDynamicLightmapScaleAndOffset(const Vector4f& st)
{
    // Both vectors get the same value, so the result does not depend on which of the two the
    // shader reads for the chosen lightmap type.
    ApplyBuiltinInstanceProperty properties;
    properties.Init(GetGfxDevice());
    properties.SetBuiltinVector(kShaderVecLightmapST, st);
    properties.SetBuiltinVector(kShaderVecDynamicLightmapST, st);
    properties.PerformFlushMaterialProperties();
}

const ChannelAssigns* ApplyTextureUVShader(Texture* texture, GITextureType type)
{
    Material* material = GetTextureUVMaterial();
    if (material == nullptr)
        return nullptr;
    // All values must be on the material before SetPass, which applies what is set at that time.
    const GITextureShaderValues& values = GetGITextureShaderValues(type);
    material->SetTexture(PropertyName(kPropMainTex), texture);
    material->SetFloat(PropertyName(kPropStaticUV1), values.staticUV1);
    material->SetColor(PropertyName(kPropDecodeHDR), ColorRGBAf(values.decodeHDR, 1.0f, 0.0f, 0.0f));
    // For type 2 this gives 1 in gamma space and 0 in linear space; the linear column is 0 in
    // every row.
    material->SetFloat(PropertyName(kPropConvertToLinearSpace), IsLinearColorSpace() ? values.convertLinear : values.convertGamma);
    return material->SetPass(0, Kromel::GetSharedPassContext());
}

const ChannelAssigns* ApplyColoredShader(const ColorRGBAf& color)
{
    Material* material = GetColorMaterial();
    if (material == nullptr)
        return nullptr;
    material->SetColor(PropertyName(kPropColor), color);
    return material->SetPass(0, Kromel::GetSharedPassContext());
}

const ChannelAssigns* ApplyVertexColorsShader()
{
    Material* material = GetVertexColorsMaterial();
    return material != nullptr ? material->SetPass(0, Kromel::GetSharedPassContext()) : nullptr;
}

const ChannelAssigns* ApplyUVsAsPositionsShader(const ColorRGBAf& color, const Vector4f& lightmapST, int lightmapType)
{
    // Turns away kNoLightmapOverlay and any other value before the material or the built-in
    // vectors are touched.
    if (lightmapType != kStaticLightmap && lightmapType != kDynamicLightmap)
        return nullptr;
    Material* material = GetUvsAsPositionsMaterial();
    if (material == nullptr)
        return nullptr;
    material->SetColor(PropertyName(kPropColor), color);
    material->SetFloat(PropertyName(kPropStaticUV1), lightmapType == kStaticLightmap ? 1.0f : 0.0f);
    SetStaticAndDynamicLightmapScaleAndOffset(lightmapST);
    return material->SetPass(0, Kromel::GetSharedPassContext());
}

void RenderBoundingBox(GfxDevice& device, const AABB& box)
{
    const Vector3f c = box.GetCenter();
    // An extent of 10 is drawn as 10.1 to each side of the centre, which keeps the lines off
    // geometry that fills the box exactly. The caller must have applied a shader already, as only
    // vertices are sent here.
    const Vector3f e = box.GetExtent() * 1.01f;
    const Vector3f lo = c - e, hi = c + e;
    // The four corners of one level, around.
    const float corners[4][2] = {{lo.x, lo.z}, {hi.x, lo.z}, {hi.x, hi.z}, {lo.x, hi.z}};
    for (float y : {lo.y, hi.y})
    {
        device.ImmediateBegin(kPrimitiveLines, nullptr);
        for (int i = 0; i < 4; ++i)
        {
            const float* a = corners[i];
            // The remainder closes the loop: for i = 3 the line runs from corner 3 back to corner
            // 0.
            const float* b = corners[(i + 1) % 4];
            device.ImmediateVertex(a[0], y, a[1]);
            device.ImmediateVertex(b[0], y, b[1]);
        }
        device.ImmediateEnd();
    }
    device.ImmediateBegin(kPrimitiveLines, nullptr);
    for (const float* corner : corners)
    {
        device.ImmediateVertex(corner[0], lo.y, corner[1]);
        device.ImmediateVertex(corner[0], hi.y, corner[1]);
    }
    device.ImmediateEnd();
}

void DoRenderBoundingBox(const AABB& box)
{
    GfxDevice& device = GetGfxDevice();
    // The box is already in world space, so a world matrix left by an earlier draw would move it.
    // This is the one piece of state changed directly here, and it is put back even when the
    // material is missing.
    const Matrix4x4f world = device.GetWorldMatrix();
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (ApplyColoredShader(kUVColor) != nullptr)
        RenderBoundingBox(GetGfxDevice(), box);
    device.SetWorldMatrix(world);
}

void DoRenderUVOverlay(Texture2D* texture, int lightmapType, Object* object, GITextureType texType, float scale)
{
    if (texture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    SavedDeviceState saved(device);
    device.SetSRGBWrite(IsLinearColorSpace());

    int w = texture->GetDataWidth();
    int h = texture->GetDataHeight();
    const Rectf window = GetRenderManager().GetWindowRect();
    ColorRGBAf frameColor = kPixelPerfectBoxColor;
    // A texture with a zero side skips the fit, which would otherwise divide by zero.
    if (scale > 0.0f && w > 0 && h > 0)
    {
        frameColor = kBoxColor;
        const float aspect = static_cast<float>(h) / static_cast<float>(w);
        // The texture is fitted by width first and then limited by height, keeping its aspect. In
        // a 1920 x 1080 window at scale 0.5 the room is 955 x 535. A 1024 x 512 texture gives h =
        // min(477, 535) = 477 and w = 954; a square one is limited by height to 535 x 535.
        const int availW = static_cast<int>((static_cast<float>(static_cast<int>(window.width) - 10) + 0.5f) * scale);
        const int availH = static_cast<int>((static_cast<float>(static_cast<int>(window.height) - 10) + 0.5f) * scale);
        h = std::min(static_cast<int>(static_cast<float>(availW) * aspect), availH);
        w = static_cast<int>(static_cast<float>(h) / aspect);
    }
    const int left = static_cast<int>(window.x);
    const RectInt textureRect(left + 5, 5, w, h);
    // One pixel larger on each side than the texture. It is drawn first as a filled quad, and the
    // texture then covers all but a one-pixel rim.
    const RectInt frameRect(left + 4, 4, w + 2, h + 2);
    SetUnitProjection(device, 0.0f, 1.0f, 1.0f, 0.0f);

    const ChannelAssigns* frame = ApplyColoredShader(frameColor);
    if (frame == nullptr)
        return;
    SetFlippedViewport(device, frameRect);
    DrawUnitQuad(device, frame);

    const ChannelAssigns* channels = ApplyTextureUVShader(texture, texType);
    if (channels == nullptr)
        return;
    SetFlippedViewport(device, textureRect);
    DrawUnitQuad(device, channels);

    if (scale > 0.0f)
        DrawObjectUVOverlay(lightmapType, object, false);
}

void DoRenderMeshRendererUVOverlay(int lightmapType, MeshRenderer* renderer)
{
    if (renderer == nullptr)
        return;
    // The identity scale-offset stays when the dynamic case finds no record, and for static
    // lightmaps when the renderer has a non-zero static batch index.
    Vector4f st(1.0f, 1.0f, 0.0f, 0.0f);
    if (lightmapType == kDynamicLightmap)
    {
        // The scale-offset within the system is used, because the texture on show belongs to one
        // GI system.
        LightmapSettings* settings = GetLightmapSettingsPtr();
        const EnlightenRendererInformation* record =
            settings != nullptr ? settings->GetEnlightenSceneMapping().GetRendererInformation(renderer->GetInstanceID()) : nullptr;
        if (record != nullptr)
            st = EnlightenSceneMapping::GetDynamicLightmapSTInSystem(renderer, *record);
    }
    else if (lightmapType == kStaticLightmap && renderer->GetStaticBatchIndex() == 0)
        st = renderer->GetLightmapST(kStaticLightmap);

    const ChannelAssigns* channels = ApplyUVsAsPositionsShader(kUVColor, st, lightmapType);
    if (channels == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Switched on after the last early return, so the mode cannot stay on for later draws. The
    // subsets all use the one pass applied above, not their own materials.
    device.SetWireframe(true);
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
        renderer->Render(renderer->GetSubsetIndex(i), *channels);
    device.SetWireframe(false);
}

void DoRenderTerrainUVOverlay(int lightmapType, Terrain* terrain)
{
    ITerrainManager* terrains = GetITerrainManager();
    if (terrain == nullptr || terrains == nullptr)
        return;
    // For dynamic lightmaps this is just the fallback, replaced below when the GI mapping has a
    // record for the terrain.
    Vector4f st = terrains->GetLightmapST(terrain, lightmapType == kStaticLightmap ? kStaticLightmap : kDynamicLightmap);
    if (lightmapType == kDynamicLightmap)
    {
        LightmapSettings* settings = GetLightmapSettingsPtr();
        const int instanceID = reinterpret_cast<Object*>(terrain)->GetInstanceID();
        const EnlightenRendererInformation* record =
            settings != nullptr ? settings->GetEnlightenSceneMapping().GetRendererInformation(instanceID) : nullptr;
        if (record != nullptr)
            st = record->dynamicLightmapSTInSystem;
    }
    const ChannelAssigns* channels = ApplyUVsAsPositionsShader(kUVColor, st, lightmapType);
    if (channels == nullptr)
        return;
    // The wireframe comes from the proxy mesh made for GI, not from the terrain's rendered
    // surface; without one nothing is drawn.
    Mesh* mesh = terrains->GetEnlightenProxyMesh(terrain);
    if (mesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWireframe(true);
    DrawUtil::DrawMeshRaw(*channels, *mesh, 0, reinterpret_cast<Object*>(terrain)->GetInstanceID());
    device.SetWireframe(false);
}

void DrawTextureWithUVOverlay(Texture2D* texture, const Orvik::GameObject* gameObject, const RectT<float>& visibleRect,
                              const RectT<float>& textureRect, GITextureType type)
{
    if (texture == nullptr)
        return;
    const Rectf& t = textureRect;
    // The overlap of the two rectangles. Widths and heights stop at 0 when they do not meet, and
    // an overlap under one pixel either way is dropped before any device state changes.
    Rectf v;
    v.x = std::max(visibleRect.x, t.x);
    v.y = std::max(visibleRect.y, t.y);
    v.width = std::max(0.0f, std::min(visibleRect.x + visibleRect.width, t.x + t.width) - v.x);
    v.height = std::max(0.0f, std::min(visibleRect.y + visibleRect.height, t.y + t.height) - v.y);
    if (v.width < 1.0f || v.height < 1.0f || t.width <= 0.0f || t.height <= 0.0f)
        return;

    GfxDevice& device = GetGfxDevice();
    SavedDeviceState saved(device);
    device.SetViewport(RectfToRectInt(v));
    device.SetSRGBWrite(IsLinearColorSpace());
    // Turns the visible part into texture fractions. With the texture at x = 100, 200 wide, and
    // 150 to 350 visible, the overlap is 150 to 300, so left = 50 / 200 = 0.25 and right = 1.
    // Vertically, a texture at y = 0, 100 high, with 0 to 80 visible gives top = 0 and bottom =
    // 0.8. Widening the projection to 0 to 1 would squeeze the whole texture into the visible
    // part.
    const float left = (v.x - t.x) / t.width;
    const float right = 1.0f - ((t.x + t.width) - (v.x + v.width)) / t.width;
    const float bottom = 1.0f - ((t.y + t.height) - (v.y + v.height)) / t.height;
    const float top = (v.y - t.y) / t.height;
    SetUnitProjection(device, left, right, bottom, top);

    const ChannelAssigns* channels = ApplyTextureUVShader(texture, type);
    if (channels != nullptr)
    {
        SetFlippedViewport(device, RectfToRectInt(v));
        DrawUnitQuad(device, channels);
    }
    if (gameObject != nullptr)
    {
        const int lightmapType = IsBakedUV(type) ? kStaticLightmap : kDynamicLightmap;
        // Each matching component draws its own wireframe over the same texture, so an object with
        // several gets several. Empty component slots are skipped.
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            Object* component = gameObject->GetComponentPtrAtIndex(i);
            if (component != nullptr && (component->GetClassID() == CLASS_MeshRenderer || component->IsDerivedFrom(CLASS_Terrain)))
                DrawObjectUVOverlay(lightmapType, component, true);
        }
    }
}

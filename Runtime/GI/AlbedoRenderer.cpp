// The GPU half of the albedo and emission rendering: a system's objects drawn
// with their meta pass into a temporary target whose unit square is the
// system's lightmap space, then read back.
#include "Runtime/GI/AlbedoRenderer.h"

#include <cstring>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Interned once.
struct MetaPassInputs
{
    Kromel::FastPropertyName oneOverOutputBoost{"orvik_OneOverOutputBoost"};
    Kromel::FastPropertyName maxOutputValue{"orvik_MaxOutputValue"};
    Kromel::FastPropertyName useLinearSpace{"orvik_UseLinearSpace"};
    Kromel::FastPropertyName vertexControl{"orvik_MetaVertexControl"};
    Kromel::FastPropertyName fragmentControl{"orvik_MetaFragmentControl"};
};

// A function-local static is built on the first call, so the names are looked up when rendering
// first needs them and not during static initialisation.
const MetaPassInputs& GetMetaPassInputs()
{
    static const MetaPassInputs inputs;
    return inputs;
}

// One draw of an object. The material may be null here; the draw loop then falls back to the
// default one.
struct MaterialSubset
{
    Material* material;
    int subset;
};

// Writes to the property sheet of the shared pass context, so it has to run before the `SetPass`
// calls that take that same context. For example, renderType 10 (static UVs 8 + real-time emission
// 2) with the emissive texture type gives vertex control (1, 0, 0, 0) and fragment control (0, 1,
// 0, 0).
void SetMetaPassInputs(int renderType, eRenderTextureType textureType)
{
    const MetaPassInputs& names = GetMetaPassInputs();
    Kromel::PropertySheet& sheet = Kromel::GetSharedPassContext().properties;
    sheet.SetVector(names.vertexControl.index,
                    (renderType & kGIRenderStaticLightmapUVs) != 0 ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0));
    // The albedo texture type turns albedo on even when `renderType` lacks its bit; emission below
    // depends on the bits alone.
    const float albedo = ((renderType & kGIRenderAlbedo) != 0 || textureType == kRenderTextureAlbedo) ? 1.0f : 0.0f;
    const float emission = (renderType & (kGIRenderRealtimeEmissive | kGIRenderBakedEmissive)) != 0 ? 1.0f : 0.0f;
    sheet.SetVector(names.fragmentControl.index, Vector4f(albedo, emission, 0, 0));
    float boost = 1.0f;
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        boost = settings->GetGISettings().m_AlbedoBoost;
    // The same reciprocal `BoostAlbedo` uses as its exponent: a boost of 2 gives 0.5, and without
    // settings it stays 1. The boost must not be zero.
    sheet.SetFloat(names.oneOverOutputBoost.index, 1.0f / boost);
    sheet.SetFloat(names.maxOutputValue.index, 0.97f);
    sheet.SetFloat(names.useLinearSpace.index, GetActiveColorSpace() == kLinearColorSpace ? 1.0f : 0.0f);
}

// Either requested kind is enough: with both bits set (6), a material having only baked emission
// passes. With neither bit set the result is false for every material.
bool ShouldDrawEmission(int renderType, Material& material)
{
    return ((renderType & kGIRenderRealtimeEmissive) != 0 && gi::HasRealtimeEmissive(material)) ||
           ((renderType & kGIRenderBakedEmissive) != 0 && gi::HasBakedEmissive(material));
}
} // namespace

void RenderAllTheObjects(int renderType, const AlbedoRendererObjects& objects, eRenderTextureType textureType)
{
    Material* defaultMaterial = Material::GetDefaultDiffuseMaterial();
    const int defaultPass = defaultMaterial != nullptr ? GetMetaShaderPassIndex(*defaultMaterial) : -1;
    SetMetaPassInputs(renderType, textureType);
    GfxDevice& device = GetGfxDevice();
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    ITerrainManager* terrains = GetITerrainManager();

    dynamic_array<MaterialSubset> pairs(kMemTempAlloc);
    for (const AlbedoRendererObject& object : objects)
    {
        // The list is shared by the whole loop to reuse its memory, so it must be emptied or the
        // previous object's materials would be drawn with this mesh.
        pairs.clear();
        Mesh* mesh = nullptr;
        Mesh* streams = nullptr;
        Material* splatBase = nullptr;
        // Declared out here because the reset after the draws needs the same name that the terrain
        // branch sets.
        Kromel::FastPropertyName splatTexture;
        if (MeshRenderer* renderer = GetRendererFromInstanceId(object.instanceID))
        {
            for (int i = 0; i < renderer->GetMaterialCount(); ++i)
            {
                Material* material = renderer->GetMaterial(i);
                pairs.push_back({material, renderer->GetSubsetIndex(i)});
            }
            mesh = renderer->GetMeshUsedForRendering();
            streams = renderer->GetAdditionalVertexStreams();
        }
        else if (Terrain* terrain = GetTerrainFromInstanceId(object.instanceID))
        {
            // The assignment sits in the condition: without a terrain manager or a splat material,
            // `splatBase` stays null, no pair is added, and the object is skipped.
            if (terrains != nullptr && (splatBase = terrains->TryGetSplatBaseMaterial(terrain)) != nullptr)
            {
                splatTexture = Kromel::FastPropertyName(terrains->GetSplatBaseMaterialTextureName());
                // This changes the material itself, not a copy made here, so the terrain's scale
                // and offset have to be undone once its draws are done.
                splatBase->SetTextureScale(splatTexture, Vector2f(object.uvST.x, object.uvST.y));
                splatBase->SetTextureOffset(splatTexture, Vector2f(object.uvST.z, object.uvST.w));
                pairs.push_back({splatBase, 0});
                mesh = terrains->GetEnlightenProxyMesh(terrain);
            }
        }
        if (!pairs.empty() && mesh != nullptr)
        {
            ApplyBuiltinInstanceProperty instance;
            instance.Init(device);
            // Both vectors get the same value, so the object lands in the same place whichever of
            // the two lightmap transforms the shader reads.
            instance.SetBuiltinVector(kShaderVecLightmapST, object.lightmapST);
            instance.SetBuiltinVector(kShaderVecDynamicLightmapST, object.lightmapST);
            for (const MaterialSubset& pair : pairs)
            {
                Material* material = pair.material;
                int pass = material != nullptr ? GetMetaShaderPassIndex(*material) : -1;
                // A missing material and one without a meta pass are treated alike. The default
                // can be missing too, which leaves the pass at -1 and is caught next.
                if (pass < 0)
                {
                    material = defaultMaterial;
                    pass = defaultPass;
                }
                if (material == nullptr || pass < 0)
                {
                    printf_console("GI: material does not have Meta pass, and could not find default material. Object will not be "
                                   "affecting GI.\n");
                    continue;
                }
                // Tested after the fallback, so it is the material really drawn that must emit.
                // Albedo draws every pair.
                if (textureType == kRenderTextureEmissive && !ShouldDrawEmission(renderType, *material))
                    continue;
                const ChannelAssigns* channels = material->SetPass(pass, context);
                if (channels == nullptr)
                    continue;
                // Done after `SetPass` and before the draw, so that the object's lightmap
                // transform is in place for the first subset drawn.
                if (instance.HasPendingProperties())
                    instance.PerformFlushMaterialProperties();
                DrawUtil::DrawMeshRaw(*channels, *mesh, pair.subset, object.instanceID, streams);
            }
        }
        // Depends on `splatBase` alone, so the material is reset even when the terrain had no
        // proxy mesh and nothing was drawn.
        if (splatBase != nullptr)
        {
            splatBase->SetTextureScale(splatTexture, Vector2f(1.0f, 1.0f));
            splatBase->SetTextureOffset(splatTexture, Vector2f(0.0f, 0.0f));
        }
    }
}

bool RenderObjects(eRenderTextureType textureType, int width, int height, const AlbedoRendererObjects& objects, int renderType,
                   Image& image)
{
    if (width < 1 || height < 1)
        return false;
    image.SetImage(width, height, kTexFormatARGB32, true);
    GfxDevice& device = GetGfxDevice();
    // Only a frame opened here may be ended here; each exit below tests this flag so that a
    // caller's own frame stays open.
    const bool openedFrame = !device.IsInsideFrame();
    if (openedFrame)
        device.BeginFrame();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* target = pool != nullptr
                                ? pool->GetTempBuffer(width, height, kDepthFormatNone, kRTFormatARGB32, 0,
                                                      textureType == kRenderTextureEmissive ? kRTReadWriteLinear : kRTReadWriteSRGB, 1)
                                : nullptr;
    if (target == nullptr)
    {
        if (openedFrame)
            device.EndFrame();
        return false;
    }
    // Read before the target is bound, because `FindAndSetSRGBWrite` changes it afterwards.
    const bool savedSRGBWrite = device.GetSRGBWrite();
    if (!RenderTexture::SetActive(target, 0, kCubeFaceUnknown))
    {
        pool->ReleaseTempBuffer(target);
        RenderTexture::SetActive(nullptr);
        device.SetSRGBWrite(savedSRGBWrite);
        if (openedFrame)
            device.EndFrame();
        return false;
    }
    RenderTexture::FindAndSetSRGBWrite(target);
    // Alpha 0 marks a texel as empty: dilation later fills exactly those and copies the others
    // unchanged.
    device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const bool savedInvert = device.GetInvertProjectionMatrix();
    Matrix4x4f projection;
    // Maps the unit square onto the whole target. An object with lightmapST (0.5, 0.5, 0.5, 0)
    // covers x from 0.5 to 1 and y from 0 to 0.5, which in a 256-texel-wide target is columns 128
    // to 255.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    device.SetInvertProjectionMatrix(false);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    RenderAllTheObjects(renderType, objects, textureType);
    // Filled triangles only cover texels whose centre they contain, so slivers and chart borders
    // can leave gaps. Drawing the edges as lines reaches such texels too.
    const bool savedWireframe = device.GetWireframe();
    device.SetWireframe(true);
    RenderAllTheObjects(renderType, objects, textureType);
    device.SetWireframe(savedWireframe);

    // Has to happen while the target is still bound and before it goes back to the pool. The
    // result is kept and returned at the end, so a failed read-back still restores the device.
    const bool readBack = device.ReadbackImage(image, 0, 0, width, height, 0, 0);

    device.SetInvertProjectionMatrix(savedInvert);
    device.SetProjectionMatrix(savedProjection);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    pool->ReleaseTempBuffer(target);
    if (openedFrame)
        device.EndFrame();

    // The image is ARGB while the post-processing reads RGBA. Bytes (255, 10, 20, 30) become (10,
    // 20, 30, 255); without this, red would be taken for alpha.
    Swizzle(reinterpret_cast<ColorRGBA32*>(image.GetImageData()), width, height);
    RenderTexture::SetActive(nullptr);
    device.SetSRGBWrite(savedSRGBWrite);
    return readBack;
}

namespace
{
// `out` is written only after rendering succeeded. With `postprocess` it receives the halved size,
// so 512 x 512 with two halvings gives 128 x 128; without it the full width x height texels are
// copied, and `out` must have room for them.
bool RenderAndPostprocess(eRenderTextureType type, int width, int height, const AlbedoRendererObjects& objects, ColorRGBA32* out,
                          int downsamplePasses, int dilatePasses, int renderType, bool postprocess, const ChartMask* chartMask)
{
    Image image;
    if (!RenderObjects(type, width, height, objects, renderType, image))
        return false;
    Postprocess(image, out, downsamplePasses, dilatePasses, postprocess, chartMask);
    return true;
}
} // namespace

bool CheckAlbedoDevice()
{
    // The null test comes first because the renderer type can only be asked of an existing device.
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || device->GetRenderer() == kGfxRendererNull)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return true;
}

bool RenderAlbedo(int width, int height, const AlbedoRendererObjects& objects, ColorRGBA32* out, int downsamplePasses, int dilatePasses,
                  int renderType, bool postprocess, const ChartMask* chartMask)
{
    if (!CheckAlbedoDevice())
        return false;
    return RenderAndPostprocess(kRenderTextureAlbedo, width, height, objects, out, downsamplePasses, dilatePasses, renderType, postprocess,
                                chartMask);
}

// `renderType` needs at least one emissive bit; otherwise no material passes the emission test and
// the target stays at its clear colour.
bool RenderEmissive(int width, int height, const AlbedoRendererObjects& objects, ColorRGBA32* out, int downsamplePasses, int dilatePasses,
                    int renderType, bool postprocess, const ChartMask* chartMask)
{
    return RenderAndPostprocess(kRenderTextureEmissive, width, height, objects, out, downsamplePasses, dilatePasses, renderType,
                                postprocess, chartMask);
}

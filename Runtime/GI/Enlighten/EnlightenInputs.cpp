/*
 * Fills the kit's input buffers in CPU memory from what the renderer draws. For the environment,
 * GenerateEnvironmentData picks the skybox or a single colour; RenderSkybox draws one cube face at
 * a time into a temporary target, reads it back and hands it to
 * CalculateEnlightenEnvironmentFaceProcessor, which stores linear floats. UpdateAlbedo collects a
 * system's renderers from the scene mapping, renders them in lightmap space and copies the results
 * into the system's albedo and emission buffers. FastUpdateEmissive changes one instance's texels
 * in that same emission buffer.
 */
#include "Runtime/GI/Enlighten/EnlightenInputs.h"

#include <cstring>

#include "External/Enlighten/EnlightenSystems.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Camera/SkyboxGenerator.h"
#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/GI/GIHashes.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Cube faces (+X, -X, +Y, -Y, +Z, -Z) to the six-sided skybox's passes.
const int kSkyboxPassOfFace[6] = {2, 3, 4, 5, 0, 1};

// Alpha is copied unconverted. The count is built in size_t, so a large resolution does not
// overflow int: 16 gives 6 * 16 * 16 = 1536 texels, or 6144 floats. Zero or a negative resolution
// writes nothing.
void FillColour(int resolution, float* output, const ColorRGBAf& c)
{
    const float texel[4] = {GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a};
    const size_t texels = resolution > 0 ? size_t(6) * size_t(resolution) * size_t(resolution) : 0;
    for (size_t i = 0; i < texels; ++i)
        std::memcpy(output + i * 4, texel, sizeof(texel));
}

// Acquires in a fixed order: the frame, the temporary target, then the saved render state. Each
// early return gives back what was taken so far, in reverse order, so a new exit must do the same.
bool RenderSkybox(Material* skybox, int resolution, float* output, float intensity)
{
    if (!RenderTexture::IsEnabled())
        return false;
    GfxDevice& device = GetGfxDevice();
    // A frame the caller already opened must stay open, so only a frame begun here is ended here.
    const bool openedFrame = !device.IsInsideFrame();
    if (openedFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* target = nullptr;
    bool halfFloat = false;
    // Half floats keep sky values above 1; the 8-bit target used when they are unavailable cannot.
    // halfFloat remembers which one was obtained, because the read-back image's format, and
    // through it the decoding in the face processor, depends on it.
    if (pool != nullptr && gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf])
    {
        target = pool->GetTempBuffer(resolution, resolution, kDepthFormat16, kRTFormatARGBHalf, 0, kRTReadWriteDefault, 1);
        halfFloat = target != nullptr;
    }
    if (target == nullptr && pool != nullptr)
        target = pool->GetTempBuffer(resolution, resolution, kDepthFormat16, kRTFormatARGB32, 0, kRTReadWriteDefault, 1);
    if (target == nullptr)
    {
        if (openedFrame)
            device.EndFrame();
        return false;
    }
    CameraRenderOldState saved;
    StoreRenderState(saved);
    if (!RenderTexture::SetActive(target, 0, kCubeFaceUnknown))
    {
        RestoreRenderState(saved, Kromel::GetSharedPassContext());
        pool->ReleaseTempBuffer(target);
        if (openedFrame)
            device.EndFrame();
        return false;
    }
    Image image(resolution, resolution, halfFloat ? kTexFormatARGBFloat : kTexFormatARGB32);
    RenderTexture::FindAndSetSRGBWrite(target);
    device.SetUserBackfaceMode(true);
    Matrix4x4f projection;
    // A 90 degree view with aspect 1 covers exactly one cube face, so the six views together cover
    // every direction without overlap.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);

    Vector3f sunDirection(0.0f, 0.0f, -1.0f);
    RenderSettings* settings = GetRenderSettingsPtr();
    // The shader value points towards the sun, hence the light's -z axis turned into world space,
    // with w 0 marking a direction. Without settings, a sun or its transform, the unrotated -z
    // axis is kept.
    if (Light* sun = settings != nullptr ? settings->GetSun() : nullptr)
        if (const Transform* transform = sun->QueryTransform())
            sunDirection = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(sunDirection.x, sunDirection.y, sunDirection.z, 0.0f));
    values.SetVectorParam(kShaderVecLightColor0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));

    const CalculateEnlightenEnvironmentFaceProcessor processor = {output, intensity};
    const bool sixSided = skybox->GetPassCount() == 6;
    for (int face = 0; face < 6; ++face)
    {
        Matrix4x4f view;
        view.SetBasisTransposed(kCubemapOrthoBases[face][0], kCubemapOrthoBases[face][1], kCubemapOrthoBases[face][2]);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(Matrix4x4f::identity);
        // The six faces share one target, so colour and depth left by the previous face must go
        // before the next is drawn.
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        // Exactly six passes means one pass per face: +X (face 0) draws pass 2, +Z (face 4) draws
        // pass 0. With any other count the whole sky is drawn into each face and the view matrix
        // selects the part that shows.
        if (sixSided)
            Skybox::RenderSingleFace(skybox, kSkyboxPassOfFace[face]);
        else
            Skybox::RenderAllFaces(skybox);
        // The read-back has to happen inside the loop, before the next face overwrites the target.
        device.ReadbackImage(image, 0, 0, resolution, resolution, 0, 0);
        processor(image, face, kCubemapOrthoBases[face][0], kCubemapOrthoBases[face][1], kCubemapOrthoBases[face][2]);
    }
    device.SetUserBackfaceMode(false);
    RestoreRenderState(saved, Kromel::GetSharedPassContext());
    pool->ReleaseTempBuffer(target);
    if (openedFrame)
        device.EndFrame();
    return true;
}
} // namespace

void CalculateEnlightenEnvironmentFaceProcessor::operator()(ImageReference& image, int face, const Vector3f&, const Vector3f&,
                                                            const Vector3f&) const
{
    const TextureFormat format = image.GetFormat();
    const int size = image.GetWidth();
    // The width is taken as the face size, so the image needs at least that many rows; further
    // rows are ignored. Input that fails the test leaves the output as it was.
    if (output == nullptr || face < 0 || face > 5 || size < 1 || image.GetHeight() < size || image.GetImageData() == nullptr ||
        (format != kTexFormatARGB32 && format != kTexFormatARGBFloat))
        return;
    const bool bytes = format == kTexFormatARGB32;
    // Bytes are always taken as gamma encoded. Floats are taken as already linear only when the
    // active colour space is linear.
    const bool convert = bytes || GetActiveColorSpace() != kLinearColorSpace;
    // The intensity is a gamma value too and is converted once, then multiplied onto the linear
    // colour. With intensity 1, a byte of 128 becomes 0.502, then about 0.216 linear.
    const float k = GammaToLinearSpace(intensity);
    // Four floats per texel: for size 16, face 2 starts at float 2 * 16 * 16 * 4 = 2048.
    float* faceOut = output + size_t(face) * size_t(size) * size_t(size) * 4;
    for (int y = 0; y < size; ++y)
    {
        const uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < size; ++x)
        {
            float rgb[3];
            for (int c = 0; c < 3; ++c)
            {
                // The + 1 skips alpha, which comes first in ARGB: red of texel 2 is element 2 * 4
                // + 1 = 9 of the row.
                const float v = bytes ? row[x * 4 + 1 + c] / 255.0f : reinterpret_cast<const float*>(row)[x * 4 + 1 + c];
                rgb[c] = (convert ? GammaToLinearSpace(v) : v) * k;
            }
            float* texel = faceOut + (size_t(y) * size_t(size) + size_t(x)) * 4;
            texel[0] = rgb[0];
            texel[1] = rgb[1];
            texel[2] = rgb[2];
            texel[3] = 1.0f;
        }
    }
}

bool GenerateEnvironmentData(int resolution, float* output)
{
    if (output == nullptr)
        return false;
    RenderSettings* settings = GetRenderSettingsPtr();
    // Only ambient mode 0 with a skybox material takes the render path. If that render fails the
    // result is false; the single colour is not used in its place.
    Material* skybox = settings != nullptr && settings->GetAmbientMode() == 0 ? settings->GetSkyboxMaterial() : nullptr;
    if (skybox != nullptr)
        return resolution > 0 && RenderSkybox(skybox, resolution, output, settings->GetAmbientIntensity());
    FillColour(resolution, output, GetEnvironmentColorFromGui());
    return true;
}

// Applies the chunk's placement first and the terrain's second. With st (0.5, 0.5, 0.25, 0) and c
// (0.25, 0.25, 0.5, 0.75) the result is (0.125, 0.125, 0.25 + 0.5 * 0.5, 0 + 0.5 * 0.75) = (0.125,
// 0.125, 0.5, 0.375).
Vector4f ComposeTerrainChunkLightmapST(const Vector4f& st, const Vector4f& c)
{
    return Vector4f(st.x * c.x, st.y * c.y, st.z + st.x * c.z, st.w + st.y * c.w);
}

bool UpdateAlbedo(const Geo::GeoGuid& systemGuid, bool withEmission, bool withBakedEmission)
{
    EnlightenRuntimeManager* manager = EnlightenRuntimeManager::Get();
    if (manager == nullptr)
        return false;
    const Hash128 hash = manager->GetSystemHash(systemGuid);
    SystemCoreData* data = manager->m_RadiosityData.GetSystemData(hash);
    if (data == nullptr)
        return false;
    // Nothing can be drawn without a device: the buffers are not made for it.
    if (!CheckAlbedoDevice())
        return false;
    uint8_t* albedo = data->GetAlbedoTextureData();
    uint8_t* emission = data->GetEmissiveTextureData();
    int w = 0, h = 0;
    if (albedo == nullptr || emission == nullptr || !data->GetAlbedoSize(w, h) || w < 1 || h < 1)
        return false;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    // Rendering goes to a scratch buffer, so a failed render leaves the system's own buffer as it
    // was. It has the final w x h size, not the doubled render size, and serves albedo and
    // emission in turn.
    ColorRGBA32* temporary = static_cast<ColorRGBA32*>(ORVIK_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
    if (temporary == nullptr)
        return false;

    AlbedoRendererObjects objects(kMemTempAlloc);
    // Without settings, or for a system the mapping does not know, the object list stays empty and
    // the render below still runs.
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
    {
        const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        const int system = mapping.GetSystemIdFromInputSystemHash(GuidToHash128(systemGuid));
        const EnlightenRendererInformation* records = system >= 0 ? mapping.GetRenderersBegin(system) : nullptr;
        const int count = system >= 0 ? mapping.GetRenderersSize(system) : 0;
        for (int i = 0; records != nullptr && i < count; ++i)
        {
            const EnlightenRendererInformation& record = records[i];
            AlbedoRendererObject object;
            object.instanceID = record.renderer.GetInstanceID();
            object.lightmapST = EnlightenSceneMapping::GetDynamicLightmapSTInSystem(GetRendererFromInstanceId(object.instanceID), record);
            // Scale 1 and offset 0 leave the UVs unchanged; only a terrain chunk replaces them.
            object.uvST = Vector4f(1, 1, 0, 0);
            // A terrain chunk: its splat base placement and its part of the terrain's lightmap.
            if (Terrain* terrain = GetTerrainFromInstanceId(object.instanceID))
            {
                Vector4f chunk;
                ITerrainManager* terrains = GetITerrainManager();
                if (terrains != nullptr && mapping.GetTerrainChunkUVST(chunk, object.instanceID, GuidToHash128(systemGuid)))
                {
                    object.uvST = chunk;
                    object.lightmapST = ComposeTerrainChunkLightmapST(object.lightmapST, terrains->GetChunkDynamicUVST(terrain));
                }
            }
            objects.push_back(object);
        }
    }
    // Rendered at twice the size, dilated once and halved.
    const ChartMask* mask = data->chartMask;
    bool result = RenderAlbedo(2 * w, 2 * h, objects, temporary, 1, 1, kGIRenderAlbedo, true, mask);
    if (result)
    {
        std::memcpy(albedo, temporary, bytes);
        // Without emission the buffer is zeroed, so that no emission from an earlier update stays
        // behind.
        if (withEmission)
        {
            const int type = withBakedEmission ? kGIRenderRealtimeEmissive | kGIRenderBakedEmissive : kGIRenderRealtimeEmissive;
            // The new albedo is already in place here, so a failed emission render returns false
            // with albedo updated and emission unchanged.
            result = RenderEmissive(2 * w, 2 * h, objects, temporary, 1, 1, type, true, mask);
            if (result)
                std::memcpy(emission, temporary, bytes);
        }
        else
            std::memset(emission, 0, bytes);
    }
    ORVIK_FREE(kMemTempAlloc, temporary);
    return result;
}

namespace
{
// GammaToLinearSpace of the value, converted only when it differs (bit for
// bit) from the channel's last one.
float MemoGammaToLinear(GammaToLinearMemo& memo, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // gammaBits and linear belong together and must be changed as a pair. Comparing bits also lets
    // a NaN match itself, which a float comparison would not.
    if (bits != memo.gammaBits)
    {
        memo.gammaBits = bits;
        memo.linear = GammaToLinearSpace(value);
    }
    return memo.linear;
}
} // namespace

bool FastUpdateEmissive(const Geo::GeoGuid& instanceGuid, SystemCoreData* system, const ColorRGBAf& colour)
{
    int w = 0, h = 0;
    // The emission buffer has the albedo's dimensions, so this size serves for it as well.
    if (system == nullptr || !system->GetAlbedoSize(w, h))
        return false;
    uint8_t* emission = system->GetEmissiveTextureData();
    if (emission == nullptr || system->albedoWorkspaceMaterialData == nullptr)
        return false;
    Geo::v128 linear;
    linear.x = MemoGammaToLinear(system->emissionChannels[0], colour.r);
    linear.y = MemoGammaToLinear(system->emissionChannels[1], colour.g);
    linear.z = MemoGammaToLinear(system->emissionChannels[2], colour.b);
    linear.w = colour.a;
    // The workspace is the system's own, kept from one update to the next.
    void* workspace = system->GetMaterialLookupWorkspace();
    if (workspace == nullptr)
        return false;
    Geo::v128 scale;
    scale.x = scale.y = scale.z = scale.w = 97.0f;
    const Geo::v128 zero;
    // Only emission is written: null is passed in place of an albedo buffer. The update covers the
    // texels of instanceGuid; the two other GUID arguments are given as Invalid.
    return Enlighten::UpdateMaterialInAlbedoTextures(system->albedoWorkspaceMaterialData, nullptr, emission, scale, w, h, instanceGuid,
                                                     Geo::GeoGuid::Invalid, Geo::GeoGuid::Invalid, zero, linear, zero, scale, workspace);
}

/*
 * Holds the table of built-in shader sources, hands out the scene, terrain and UI shader texts by
 * enum, and writes the resources file. The writing function makes the shaders, the sprite
 * material, the spot cookie, the light volume meshes and the skin in that order, gives them to one
 * writer under fixed local IDs, and lets the callback add its own objects last. What it made stays
 * alive until the write has returned and is then destroyed, on success and failure alike. The
 * shader texts come from an include placed in the unnamed namespace, so other code reaches them
 * through the lookup functions.
 */
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/BuiltinResources/BuiltinSkin.h"
#include "Tools/BuiltinResources/LightVolumeMeshes.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
#include "BuiltinShaderSources.inc"
} // namespace

// Each local ID must appear once: WriteBuiltinResources adds one file object per row and also keys
// its map by the ID, where a second row would replace the first. Row 10753 must stay, as the
// sprite material is built over it and the write fails without it.
const std::vector<BuiltinShaderResource>& GetBuiltinShaderResources()
{
    // Built on the first call and kept until the program exits, so callers may hold on to the
    // reference.
    static const std::vector<BuiltinShaderResource> s_Shaders = {
        {17, "Internal-ErrorShader.shader", "Hidden/InternalErrorShader", kInternal_ErrorShaderSource},
        {62, "Camera-DepthNormalTexture.shader", "Hidden/Camera-DepthNormalTexture", kCamera_DepthNormalTextureSource},
        {64, "Internal-PrePassCollectShadows.shader", "Hidden/Internal-PrePassCollectShadows", kInternal_PrePassCollectShadowsSource},
        {65, "Internal-CombineDepthNormals.shader", "Hidden/Internal-CombineDepthNormals", kInternal_CombineDepthNormalsSource},
        {66, "Internal-BlitCopy.shader", "Hidden/BlitCopy", kInternal_BlitCopySource},
        {68, "Internal-Clear.shader", "Hidden/InternalClear", kInternal_ClearSource},
        // Lens flares and light halos.
        {102, "Internal-Flare.shader", "Hidden/Internal-Flare", kInternal_FlareSource},
        {105, "Internal-Halo.shader", "Hidden/Internal-Halo", kInternal_HaloSource},
        // The immediate-mode GUI's: textured and text quads clipped by the
        // clip texture, and the unclipped blit.
        {9000, "Internal-GUITextureClip.shader", "Hidden/Internal-GUITextureClip", kInternal_GUITextureClipSource},
        {9001, "Internal-GUITextureClipText.shader", "Hidden/Internal-GUITextureClipText", kInternal_GUITextureClipTextSource},
        // The legacy GUI textures' and the free screen-quad drawing's.
        {9002, "Internal-GUITexture.shader", "Hidden/Internal-GUITexture", kInternal_GUITextureSource},
        {9003, "Internal-GUITextureBlit.shader", "Hidden/Internal-GUITextureBlit", kInternal_GUITextureBlitSource},
        {10101, "Font.shader", "Orvik/Font", kFontSource},
        // The cubemap GPU utility's: cube blend, mip blur and copy.
        {10741, "Hidden-CubeBlend.shader", "Hidden/CubeBlend", kHidden_CubeBlendSource},
        {10742, "Hidden-CubeBlur.shader", "Hidden/CubeBlur", kHidden_CubeBlurSource},
        {10743, "Hidden-CubeCopy.shader", "Hidden/CubeCopy", kHidden_CubeCopySource},
        {10753, "Sprites-Default.shader", "Sprites/Default", kSprites_DefaultSource},
        // A mirror-like surface showing the reflection probes around it.
        {kBuiltinReflectiveShaderLocalID, "Orvik-Reflective.shader", "Orvik/Reflective", kOrvik_ReflectiveSource},
        // The GI debug overlays': a GI texture with its decoding, a colour,
        // vertex colours, and a mesh drawn at its lightmap UVs.
        {10770, "GIDebug-TextureUV.shader", "Hidden/GIDebug/TextureUV", kGIDebug_TextureUVSource},
        {10771, "Unlit-Color.shader", "Unlit/Color", kUnlit_ColorSource},
        {10772, "GIDebug-VertexColors.shader", "Hidden/GIDebug/VertexColors", kGIDebug_VertexColorsSource},
        {10773, "GIDebug-UV1sAsPositions.shader", "Hidden/GIDebug/UV1sAsPositions", kGIDebug_UV1sAsPositionsSource},
    };
    return s_Shaders;
}

// Null for a value outside the enum, kOrvikTerrainShaderCount included.
const char* GetOrvikTerrainShaderSource(OrvikTerrainShader shader)
{
    // Indexed by the enum value, so the order here must follow OrvikTerrainShader. The size comes
    // from the enum: one source too many does not compile, but one too few compiles and leaves a
    // null at the end.
    static const char* const kSources[kOrvikTerrainShaderCount] = {kTerrain_Terrain_DiffuseSource,
                                                                   kTerrain_Terrain_Diffuse_AddPassSource,
                                                                   kTerrain_DiffuseSource,
                                                                   kTerrain_Terrain_StandardSource,
                                                                   kTerrain_Terrain_Standard_AddPassSource,
                                                                   kTerrain_Terrain_SpecularSource,
                                                                   kTerrain_Terrain_Specular_AddPassSource,
                                                                   kTerrain_Terrain_Specular_BaseSource,
                                                                   kTerrainEngine_BillboardTreeSource,
                                                                   kTerrainEngine_Details_BillboardWavingDoublePassSource,
                                                                   kTerrainEngine_Details_VertexlitSource,
                                                                   kTerrainEngine_Details_WavingDoublePassSource};
    return shader >= 0 && shader < kOrvikTerrainShaderCount ? kSources[shader] : nullptr;
}

const char* GetOrvikSceneShaderSource(OrvikSceneShader shader)
{
    switch (shader)
    {
    case kOrvikLitShader:
        return kOrvik_LitSource;
    case kOrvikLitTransparentShader:
        return kOrvik_LitTransparentSource;
    case kOrvikUnlitShader:
        return kOrvik_UnlitSource;
    case kOrvikDeferredShadingShader:
        return kOrvik_DeferredShadingSource;
    case kOrvikPrePassLightingShader:
        return kOrvik_PrePassLightingSource;
    }
    // Reached by a value that is none of the enumerators. The result is an empty text, not null as
    // in the terrain lookup.
    return "";
}

const char* GetOrvikUIShaderSource(OrvikUIShader shader)
{
    // Only the font shader is tested for; every other value gives the default UI source.
    return shader == kOrvikUIDefaultFontShader ? kUI_DefaultFontSource : kUI_DefaultSource;
}

// Makes a shader object that carries its source as text. It is named after the resource and not
// after the name the source declares: the row with ID 66 becomes "Internal-BlitCopy", though it
// declares "Hidden/BlitCopy". Null when the class cannot be produced.
Shader* ProduceBuiltinShader(const BuiltinShaderResource& resource)
{
    Object* object = Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered);
    if (object == nullptr || !object->IsDerivedFrom(CLASS_Shader))
        return nullptr;
    Shader* shader = static_cast<Shader*>(object);
    // Written, never parsed here: the writer needs no graphics device.
    shader->SetScriptDontDirty(resource.source);
    std::string name = resource.resourceName;
    // Cuts the extension at the last dot. A name without a dot stays whole, since rfind then gives
    // npos and substr takes everything.
    name = name.substr(0, name.rfind('.'));
    shader->NamedObject::SetName(name.c_str());
    return shader;
}

Texture2D* ProduceDefaultSpotCookie()
{
    Object* object = Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered);
    if (object == nullptr || !object->IsDerivedFrom(CLASS_Texture2D))
        return nullptr;
    Texture2D* cookie = static_cast<Texture2D*>(object);
    const int size = kDefaultSpotCookieSize;
    // The mipmap flag asks for the smaller levels that RebuildMipMap fills below.
    if (!cookie->InitTexture(size, size, kTexFormatRGBA32, Texture2D::kMipmapMask))
    {
        // Nothing else owns the object yet, so it is destroyed before null is returned.
        DestroySingleObject(cookie);
        return nullptr;
    }
    // White, its alpha a smooth fall-off from the centre to zero at the
    // inscribed circle (and beyond, so clamped sampling stays dark).
    std::vector<ColorRGBA32> pixels(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            // Maps texel centres to -1..1: with 64 texels, x = 0 gives 0.5 / 64 * 2 - 1 =
            // -0.984375 and x = 63 gives +0.984375, so the picture is symmetric.
            const float dx = (x + 0.5f) / size * 2.0f - 1.0f, dy = (y + 0.5f) / size * 2.0f - 1.0f;
            // 1 at the centre and 0 at distance 1, the inscribed circle. The clamp keeps the
            // corners, at a distance of about 1.39, from going negative.
            const float t = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // The smoothstep curve, level at both ends so that neither the centre nor the rim
            // shows a crease. Halfway out, t = 0.5 gives 0.25 * 2 = 0.5, and 0.5 * 255 + 0.5 = 128
            // is the alpha.
            const float falloff = t * t * (3.0f - 2.0f * t);
            pixels[size_t(y) * size + x] = ColorRGBA32(255, 255, 255, static_cast<uint8_t>(falloff * 255.0f + 0.5f));
        }
    cookie->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    // Has to follow SetPixels32, as the smaller levels are computed from level 0.
    cookie->RebuildMipMap();
    cookie->SetWrapMode(1);
    cookie->SetName("Soft");
    return cookie;
}

bool WriteBuiltinResources(const std::string& path, std::string* error)
{
    // An empty function tests false, so the other overload skips the callback step.
    return WriteBuiltinResources(path, error, AddBuiltinObjectsFunc());
}

// True only when the objects were made and the file was written. A failure does not return at
// once: the flags keep WriteToFile from being called, and control runs on to the clean-up at the
// end. Objects that the callback makes are not destroyed here.
bool WriteBuiltinResources(const std::string& path, std::string* error, const AddBuiltinObjectsFunc& addObjects)
{
    SerializedFileWriter writer(kCurrentSerializedFileVersion, false, true);
    std::vector<Shader*> shaders;
    std::map<SInt64, Shader*> byLocalID;
    bool made = true;
    for (const BuiltinShaderResource& resource : GetBuiltinShaderResources())
    {
        Shader* shader = ProduceBuiltinShader(resource);
        if (shader == nullptr)
        {
            made = false;
            break;
        }
        shaders.push_back(shader);
        // Lets the sprite material below, and later the callback, find a shader by its ID.
        byLocalID[resource.localID] = shader;
        writer.AddObject(resource.localID, *shader);
    }
    // The default sprite material over the default sprite shader.
    Material* spriteMaterial = nullptr;
    if (made)
    {
        Object* object = Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered);
        const auto shader = byLocalID.find(kBuiltinSpriteShaderLocalID);
        if (object == nullptr || !object->IsDerivedFrom(CLASS_Material) || shader == byLocalID.end())
        {
            if (object != nullptr)
                DestroySingleObject(object);
            made = false;
        }
        else
        {
            spriteMaterial = static_cast<Material*>(object);
            spriteMaterial->SetShader(shader->second);
            spriteMaterial->NamedObject::SetName("Sprites-Default");
            writer.AddObject(kBuiltinSpriteMaterialLocalID, *spriteMaterial);
        }
    }
    // Null both when the cookie cannot be made and when an earlier step failed; the error texts
    // below tell the two apart by testing `made` first.
    Texture2D* cookie = made ? ProduceDefaultSpotCookie() : nullptr;
    if (cookie != nullptr)
        writer.AddObject(kDefaultSpotCookieLocalID, *cookie);
    // The light volumes of the deferred paths.
    std::vector<Mesh*> lightVolumes;
    for (int shape = 0; made && shape < kLightVolumeShapeCount; ++shape)
    {
        Mesh* mesh = ProduceLightVolumeMesh(static_cast<LightVolumeShape>(shape));
        if (mesh == nullptr)
        {
            made = false;
            break;
        }
        lightVolumes.push_back(mesh);
        writer.AddObject(GetLightVolumeLocalID(static_cast<LightVolumeShape>(shape)), *mesh);
    }
    std::vector<Object*> skinObjects;
    // This may fail half-way. skinObjects then still holds what had been made, so the list is
    // destroyed below whatever the result.
    const bool skinned = made && AddBuiltinSkin(writer, skinObjects);
    // The callback is the last operand, so it runs only once the built-in objects are all in the
    // writer.
    const bool added = made && cookie != nullptr && skinned && (!addObjects || addObjects(writer, byLocalID));
    const bool written = added && writer.WriteToFile(path, error);
    for (Object* object : skinObjects)
        DestroySingleObject(object);
    // The material goes before the shaders, since it refers to one of them.
    if (spriteMaterial != nullptr)
        DestroySingleObject(spriteMaterial);
    for (Mesh* mesh : lightVolumes)
        DestroySingleObject(mesh);
    // The first two texts replace whatever the string held; the third keeps a text that is already
    // there, such as one the callback stored. When only WriteToFile fails, none of the branches
    // applies and the string stays as that call left it.
    if (!made && error != nullptr)
        *error = "the shader or material class is not registered";
    else if (cookie == nullptr && error != nullptr)
        *error = "the default spot cookie cannot be made";
    else if (!added && error != nullptr && error->empty())
        *error = "the built-in objects could not be made";
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
    if (cookie != nullptr)
        DestroySingleObject(cookie);
    return written;
}

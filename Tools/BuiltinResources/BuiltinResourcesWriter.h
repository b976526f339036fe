// Writes the built-in resources file that the player reads from
// "Resources/orvik default resources" beside its data folder: shader assets
// (class 48) at the local IDs of the built-in table, holding our own Kromel
// sources, the default spot cookie and the default sprite material (class
// 21). Later resources (meshes, the font) join the same table.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class Shader;
class SerializedFileWriter;

struct BuiltinShaderResource
{
    SInt64 localID;
    // The resource name of the built-in table ("Internal-ErrorShader.shader").
    const char* resourceName;
    // The name the source declares ("Hidden/InternalErrorShader").
    const char* declaredName;
    const char* source;
};

const std::vector<BuiltinShaderResource>& GetBuiltinShaderResources();

// The default sprite shader and the material over it ("Sprites-Default.mat").
constexpr SInt64 kBuiltinSpriteShaderLocalID = 10753;
constexpr SInt64 kBuiltinSpriteMaterialLocalID = 10754;
// Our own reflective shader ("Orvik/Reflective"): reflection probes only.
constexpr SInt64 kBuiltinReflectiveShaderLocalID = 10760;

// Our own lit shaders for scenes ("Orvik/Lit", "Orvik/Lit Transparent",
// "Orvik/Unlit Colour"), authored beside the writer; games take them into
// their own assets.
enum OrvikSceneShader
{
    kOrvikLitShader,
    kOrvikLitTransparentShader,
    kOrvikUnlitShader,
    // The light shaders of the deferred ("Hidden/Orvik-DeferredShading") and
    // light pre-pass ("Hidden/Orvik-PrePassLighting") paths, which a game's
    // graphics settings name.
    kOrvikDeferredShadingShader,
    kOrvikPrePassLightingShader,
};
const char* GetOrvikSceneShaderSource(OrvikSceneShader shader);

// The terrain's shaders of our own: the splat shaders with their add-pass
// and base-map dependencies, the tree billboards' and the three detail
// shaders, found by name through a game's script mapper.
enum OrvikTerrainShader
{
    kOrvikTerrainDiffuseShader,         // "Nature/Terrain/Diffuse"
    kOrvikTerrainDiffuseAddPassShader,  // "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"
    kOrvikDiffuseShader,                // "Diffuse"
    kOrvikTerrainStandardShader,        // "Nature/Terrain/Standard"
    kOrvikTerrainStandardAddPassShader, // "Hidden/TerrainEngine/Splatmap/Standard-AddPass"
    kOrvikTerrainSpecularShader,        // "Nature/Terrain/Specular"
    kOrvikTerrainSpecularAddPassShader, // "Hidden/TerrainEngine/Splatmap/Specular-AddPass"
    kOrvikTerrainSpecularBaseShader,    // "Hidden/TerrainEngine/Splatmap/Specular-Base"
    kOrvikTerrainBillboardTreeShader,   // "Hidden/TerrainEngine/BillboardTree"
    kOrvikTerrainDetailBillboardShader, // "Hidden/TerrainEngine/Details/BillboardWavingDoublePass"
    kOrvikTerrainDetailVertexLitShader, // "Hidden/TerrainEngine/Details/Vertexlit"
    kOrvikTerrainDetailWavingShader,    // "Hidden/TerrainEngine/Details/WavingDoublePass"
    kOrvikTerrainShaderCount
};
const char* GetOrvikTerrainShaderSource(OrvikTerrainShader shader);

// The UI's shaders of our own ("UI/Default", "UI/Default Font"), authored
// beside the writer; games list them in their script mapper.
enum OrvikUIShader
{
    kOrvikUIDefaultShader,
    kOrvikUIDefaultFontShader,
};
const char* GetOrvikUIShaderSource(OrvikUIShader shader);

// A shader asset (not parsed) holding a built-in source; the caller destroys it.
Shader* ProduceBuiltinShader(const BuiltinShaderResource& resource);

// The default spot cookie "Soft.psd" of the built-in table: a white texture
// whose alpha falls off smoothly from its centre to its inscribed circle.
enum
{
    kDefaultSpotCookieLocalID = 10001,
    kDefaultSpotCookieSize = 64
};
class Texture2D;
// The caller destroys it; null when it cannot be made.
Texture2D* ProduceDefaultSpotCookie();

// Writes the file at path (the engine's classes must be registered).
bool WriteBuiltinResources(const std::string& path, std::string* error);
// The same, with more objects that the callback adds to the file; it is given
// the built-in shaders by local ID (objects may reference them).
typedef std::function<bool(SerializedFileWriter& writer, const std::map<SInt64, Shader*>& shaders)> AddBuiltinObjectsFunc;
bool WriteBuiltinResources(const std::string& path, std::string* error, const AddBuiltinObjectsFunc& addObjects);

// The demo game's shaders: the built-in resources file beside the data
// folder (the built-in shaders), the shader name registry listing them under
// their declared names, and shaders of the game's own in
// "sharedassets0.assets" (preloaded with the first scene): an unlit colour
// shader with a keyword variant, one whose fallback names a shader that does
// not exist, and one whose only pass has five texture stages (unsupported);
// with materials over the first two (local IDs from
// kDemoMaterialFirstLocalID, also preloaded); a six-sided skybox shader with
// two materials over it; the engine's lit, transparent lit and unlit shaders;
// the engine's terrain splat shaders with their add-pass and base-map shaders.
#pragma once

#include <string>

enum
{
    kDemoMaterialFirstLocalID = 300,
};

class Material;
class Object;
class SerializedFileWriter;
class Shader;
template <class T> class PPtr;

// The demo's skybox materials over its six-sided skybox shader, written into
// "sharedassets0.assets" after the other two materials: "DemoSkybox", the
// scene's sky, and "DemoCameraSky" (tinted), the first camera's own. Made on
// first request; null when they cannot be.
Material* GetDemoSkyboxMaterial(bool cameraSky);
// A reference to one from the file the writer writes.
PPtr<Object> ReferenceDemoSkyboxMaterial(SerializedFileWriter& writer, bool cameraSky);

// The registry (the ScriptMapper being written into "mainData") lists the
// built-in and the demo shaders, referenced in the files they are written to.
void AddDemoShadersToScriptMapper(SerializedFileWriter& writer, Object& scriptMapper);
// The demo shaders and materials join "sharedassets0.assets" and its preload
// table; with lightShaders also the deferred and light pre-pass paths' light
// shaders that the graphics settings name.
void AddDemoShadersToSharedAssets(SerializedFileWriter& writer, Object& preloadData, bool lightShaders = false);
// A reference, from the file the writer writes, to the light shader of the
// deferred path ("Hidden/Orvik-DeferredShading") or, with deferred false, of
// the light pre-pass path ("Hidden/Orvik-PrePassLighting"), in
// "sharedassets0.assets" when that file is written with its light shaders.
PPtr<Object> ReferenceDemoLightShader(SerializedFileWriter& writer, bool deferred);
// Writes "orvik default resources" beside the data folder and releases the
// shaders made for the other files.
bool WriteDemoBuiltinResources(const std::string& dataFolder, std::string* error);
// The unlit colour shader ("Demo/Unlit Colour") that other demo materials
// are made over; it lives until WriteDemoBuiltinResources releases it.
Shader* GetDemoUnlitColourShader();
// "Orvik/Demo Tree", whose billboard variant is "Orvik/Demo Tree Billboard" (both in the shared assets).
Shader* GetDemoTreeShader();
// "Orvik/Demo Wind Tree" (in the shared assets), over which the level-of-detail trees sway.
Shader* GetDemoWindTreeShader();
// The built-in shader of the given local ID in "orvik default resources"
// (null for none); it lives until WriteDemoBuiltinResources releases it.
Shader* GetDemoBuiltinShader(long long localID);
// One of the demo's own shaders by its local ID in "sharedassets0.assets".
Shader* GetDemoShader(long long localID);
// "Demo/Movie Screen": a texture as it is, unlit (the movie's screen).
constexpr long long kDemoMovieShaderLocalID = 47;
// The lit shader ("Orvik/Lit") the scene's lit materials are made over.
Shader* GetDemoLitShader();
// The default UI shader ("UI/Default").
Shader* GetDemoUIDefaultShader();
// The transparent lit shader ("Orvik/Lit Transparent").
Shader* GetDemoLitTransparentShader();

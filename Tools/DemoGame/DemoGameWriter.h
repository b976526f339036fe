// Writes the data folder of the demo game: "mainData" (the global managers
// and the first scene's game objects, in the demo scene with the render
// settings, the scene settings' occlusion data of two rooms, two occlusion
// portals and an occlusion area) and "sharedassets0.assets" (a PreloadData at local file ID
// 1); with the content scene also "resources.assets" and
// "StreamingAssets/content.orvik". Options break the data on purpose, for the
// start-up failure tests. The engine's classes must be registered first
// (SetUpDemoGameWriter does it in a process of its own).
#pragma once

#include <optional>
#include <string>

#include "Runtime/Math/Color.h"

// The demo scene's render settings (trilight ambient, linear fog, the
// six-sided skybox; the first camera has a skybox of its own).
struct DemoRenderSettingsValues
{
    ColorRGBAf ambientSky, ambientEquator, ambientGround;
    float ambientIntensity;
    ColorRGBAf fogColor;
    float fogStart, fogEnd;
};
inline const DemoRenderSettingsValues kDemoRenderSettings = {ColorRGBAf(0.5f, 0.6f, 0.8f, 1.0f),
                                                             ColorRGBAf(0.3f, 0.3f, 0.25f, 1.0f),
                                                             ColorRGBAf(0.1f, 0.08f, 0.05f, 1.0f),
                                                             0.8f,
                                                             ColorRGBAf(0.6f, 0.65f, 0.7f, 1.0f),
                                                             5.0f,
                                                             60.0f};

struct DemoGameOptions
{
    // The scene holds the skinned cylinder (its bones bent by the driver).
    bool skinnedCylinder = true;
    // A manager-context slot whose manager is left out of "mainData"; -1 for none.
    int omitManagerSlot = -1;
    // "mainData" is cut short after its header, so that it cannot be read.
    bool corruptMainData = false;
    // Root game objects of the first scene, each with one child.
    int sceneObjectCount = 3;
    // Stored values that the loading must make safe: every quality level's
    // vSyncCount, the time manager's time scale, and the component count
    // written for the first child game object (its entries stay in place,
    // so the fields after the count are read from the wrong bytes).
    std::optional<int> vSyncCount;
    std::optional<float> timeScale;
    std::optional<int> firstChildComponentCount;
    // Without type trees the objects are read in the layout the classes have
    // now, as a player build's files are.
    bool typeTrees = true;
    // A folder whose files become the game's Managed/ folder (the managed
    // core libraries, the engine assembly and the game's scripts); none when
    // empty, and the game then runs without scripts.
    std::string managedFolder;
    // The player settings' "displayResolutionDialog": the start-up dialog is
    // off unless a test asks for it.
    int displayResolutionDialog = 0;
    // The content scene in place of the demo scene: one root game object
    // "Content" whose script DemoContent loads the prefab "Prefabs/Crate" of
    // the Resources table (in "resources.assets"), the prefab "Gem" from the
    // bundle "content.orvik" beside the data, and downloads the files written
    // into this folder ("notes.txt", "picture.png"), which a test serves.
    // Empty: the demo scene.
    std::string contentFilesFolder;
    // The second camera (the left half) renders on the deferred path
    // (rendering path 3), eight coloured point lights and a spot light join
    // the scene, and the graphics settings name the deferred and light
    // pre-pass paths' light shaders (written into "sharedassets0.assets").
    bool deferredCamera = false;
    // The GUI scene in place of the demo scene: one root game object "Demo
    // GUI", a camera clearing to a plain colour, whose script DemoGUI draws
    // its controls in OnGUI with the built-in skin.
    bool guiScene = false;
    // The UI scene in place of the demo scene (Tools/DemoGame/DemoUI.h): a
    // camera carrying the script DemoUI, an overlay, a camera and a world
    // canvas whose elements the script fills through their canvas renderers.
    bool uiScene = false;
    // The settings scene in place of the demo scene: one root game object
    // "Demo Settings", a camera clearing to a plain colour, whose script
    // DemoSettings changes the window's resolution and the quality level.
    bool settingsScene = false;
    // The audio scene: one camera with the listener and the script
    // DemoAudioMix (its output level), and the fading music (the small scene
    // of the fuzz seeds).
    bool audioScene = false;
    // The network scene in place of the demo scene: the cube "Demo Network
    // Cube" with a network view observing its transform and the script
    // DemoNetwork, which hosts or joins a game; the crate prefab (in
    // "resources.assets") is the network manager's instantiable prefab.
    bool networkScene = false;
    // The render-to-texture scene in place of the demo scene
    // (Tools/DemoGame/DemoRenderTexture.h): a main camera carrying the script
    // DemoRenderTexture, which makes the rest.
    bool renderTextureScene = false;
    // The scene of lights and sprites in place of the demo scene
    // (Tools/DemoGame/DemoLightsScene.h): a main camera carrying the script
    // DemoLightsScene, which makes the rest.
    bool lightsScene = false;
    // The drawing scene in place of the demo scene (Tools/DemoGame/DemoDrawing.h):
    // a camera carrying the script DemoDrawing, renderers and a line renderer
    // that the script fills, tints and draws with.
    bool drawingScene = false;
    // The navigation scene in place of the demo scene
    // (Tools/DemoGame/DemoNavigation.h): a camera carrying the script
    // DemoNavigation, the ground's navigation data and its scene settings,
    // and three more levels (a neighbour of the same bake settings, one of
    // other settings, one without navigation).
    bool navigationScene = false;
    // The physics scene's objects added to the demo scene
    // (Tools/DemoGame/DemoPhysicsScene.h).
    bool physicsScene = false;
    // The 2D physics scene in place of the demo scene
    // (Tools/DemoGame/DemoPhysics2DScene.h): a camera carrying the script
    // DemoPhysics2D and four sprites with 2D bodies.
    bool physics2DScene = false;
    // The terrain scene in place of the demo scene
    // (Tools/DemoGame/DemoTerrain.h): two neighbouring terrains, a light and
    // a camera carrying the script DemoTerrain.
    bool terrainScene = false;
    // The animation scene in place of the demo scene
    // (Tools/DemoGame/DemoAnimation.h): a camera carrying the script
    // DemoAvatar, a humanoid rig and the avatar built from it.
    bool animationScene = false;
    // The animator scene in place of the demo scene
    // (Tools/DemoGame/DemoAnimatorScene.h): a camera carrying the script
    // DemoAnimatorScene, a cube playing a two-state controller, a lamp its
    // clip drives and a cube walking by root motion.
    bool animatorScene = false;
    // The real-time GI scene in place of the demo scene
    // (Tools/DemoGame/DemoRealtimeGI.h): a ground, two cubes, two lights and
    // a camera carrying the script DemoRealtimeGI.
    bool giScene = false;
    // The procedural scene in place of the demo scene
    // (Tools/DemoGame/DemoProcedural.h): a camera carrying the script
    // DemoProcedural over a baked and a generated procedural quad.
    bool proceduralScene = false;
};

// Registers the engine's classes and numbers the messages, once per process.
void SetUpDemoGameWriter();

// False (with the reason) when a file cannot be written.
bool WriteDemoGameData(const std::string& dataFolder, const DemoGameOptions& options, std::string* error);

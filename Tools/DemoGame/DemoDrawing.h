// The demo game's drawing scene (the builder's --drawing-scene): a camera
// "Demo Drawing" that clears to a plain colour and carries the script
// DemoDrawing; three game objects with a mesh filter and a mesh renderer
// ("Drawing Built", "Drawing Block", "Drawing Material") and one with a line
// renderer ("Drawing Line"), all without meshes, materials or points: the
// script builds the meshes, gives the renderers their material and tints,
// lays out the line, queues a mesh, draws an immediate-mode quad after the
// camera renders and turns fog on. The scene's render settings start with
// fog off. The materials the script uses are preloaded from
// "sharedassets0.assets": "DemoDrawingColour" over "Demo/Drawing Colour" (the
// vertex colour times _Color through the fixed function, which fogs it) and
// "DemoDrawingTint" over "Demo/Drawing Tint" (the same through GLSL, which
// property blocks reach).
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

enum
{
    kDemoDrawingShaderLocalID = 2500,
    kDemoDrawingMaterialLocalID = 2501,
    kDemoDrawingTintShaderLocalID = 2502,
    kDemoDrawingTintMaterialLocalID = 2503,
};

// Names the script looks its objects up by.
extern const char* const kDemoDrawingCameraName;       // "Demo Drawing"
extern const char* const kDemoDrawingMaterialName;     // "DemoDrawingColour"
extern const char* const kDemoDrawingTintMaterialName; // "DemoDrawingTint"

// The scene's game objects, the camera first (it carries the script), and its
// render settings; roots join `roots` and the render settings `managers`
// (the caller destroys both).
void AddDemoDrawingToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                           std::vector<Object*>& managers);
// The shader and its material join "sharedassets0.assets" and its preload
// table (they live until ReleaseDemoDrawingAssets).
void AddDemoDrawingAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData);
void ReleaseDemoDrawingAssets();

// The demo game's UI scene (the builder's --ui-scene): a camera "Demo UI"
// that clears to a plain colour and carries the script DemoUI; an overlay
// canvas "UI Overlay" whose elements sit at its corners (a textured quad and
// a half-transparent group over it at the lower left, a mask clipping a bar
// at the upper left, a label at the upper right, a nested canvas under an
// element of its parent at the lower right, which the script sorts above
// its parent); a screen-space camera canvas "UI Camera Canvas" on the
// camera; and a world canvas "UI World Canvas" in front of it, turned about
// the vertical axis.
// The script gives every element its geometry, colours and materials through
// its canvas renderer; the assets it needs (a checker and a white texture, and a material
// testing the mask's stencil bit) are preloaded from "sharedassets0.assets".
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
    kDemoUICheckerLocalID = 400,
    kDemoUIClippedMaterialLocalID = 401,
    kDemoUIWhiteLocalID = 402,
};

// Names the script looks its objects up by.
extern const char* const kDemoUICameraName;          // "Demo UI"
extern const char* const kDemoUICheckerName;         // "DemoUIChecker"
extern const char* const kDemoUIWhiteName;           // "DemoUIWhite"
extern const char* const kDemoUIClippedMaterialName; // "DemoUIClipped"

// The scene's game objects: the camera first (it carries the scripts), then
// the canvases and their elements; roots join `roots` (the caller destroys
// them).
void AddDemoUIToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
// The two textures and the clipped material join "sharedassets0.assets"
// and its preload table (the objects live until ReleaseDemoUIAssets).
void AddDemoUIAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData);
void ReleaseDemoUIAssets();

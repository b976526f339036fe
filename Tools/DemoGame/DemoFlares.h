// The demo game's lens flares and halos: a flare asset over a small atlas of
// soft glows (in "sharedassets0.assets"), a flare layer on the first camera,
// a lens flare on an object of its own, a point light with that flare and a
// halo, and a halo component on another object.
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
    // The atlas and the flare in "sharedassets0.assets".
    kDemoFlareFirstLocalID = 2400,
    kDemoFlareAssetCount = 2,
};

// The lens flare's, the flare light's and the halo's.
constexpr int kDemoFlareGameObjectCount = 3;
// The flare light among them.
constexpr int kDemoFlareLightCount = 1;

extern const char* const kDemoLensFlareObjectName; // "Demo Lens Flare"
extern const char* const kDemoFlareLightName;      // "Demo Flare Light"
extern const char* const kDemoHaloObjectName;      // "Demo Halo"

// Maps the assets to their place in "sharedassets0.assets" (once per scene
// writer, before AddDemoFlaresToScene).
void MapDemoFlareAssets(SerializedFileWriter& writer);
// The flare layer joins the camera; the other objects join the scene's writer
// from `nextID` on and `roots` (the caller destroys them).
void AddDemoFlaresToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, Orvik::GameObject& camera);
// The assets join "sharedassets0.assets" and its preload table.
void AddDemoFlareAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData);
void ReleaseDemoFlareAssets();

// The demo game's billboards: the billboard shader of our own (the billboard
// tests' data), a small atlas of four images of a tree seen from four sides,
// a material over the shader and the atlas, two billboard assets of those
// images (a tall quad and a short five-sided outline) and a grid of 200
// billboard renderers over them on the ground in front of the sprites, every
// one turned and scaled a little differently. The assets go into
// "sharedassets0.assets", the game objects into the scene.
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class Object;
class Material;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

enum
{
    // The shader, the atlas, the material and the two assets in "sharedassets0.assets".
    kDemoBillboardFirstLocalID = 2260,
    kDemoBillboardAssetCount = 5,
};

constexpr int kDemoBillboardColumns = 20;
constexpr int kDemoBillboardRows = 10;
constexpr int kDemoBillboardCount = kDemoBillboardColumns * kDemoBillboardRows;
// One game object per billboard renderer.
constexpr int kDemoBillboardGameObjectCount = kDemoBillboardCount;

extern const char* const kDemoBillboardObjectPrefix; // "Demo Billboard " + index
extern const char* const kDemoBillboardShaderName;   // "Orvik/Billboard"

// The billboards' material over the atlas (in the shared assets).
Material* GetDemoBillboardMaterial();
// Maps the assets to their place in "sharedassets0.assets" (once per scene
// writer, before AddDemoBillboardsToScene).
void MapDemoBillboardAssets(SerializedFileWriter& writer);
// The billboards join the scene's writer from `nextID` on; their game objects
// join `roots` (the caller destroys them).
void AddDemoBillboardsToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
// The assets join "sharedassets0.assets" and its preload table.
void AddDemoBillboardAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData);
void ReleaseDemoBillboardAssets();

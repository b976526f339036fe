// The demo game's terrain data, written into the scene ("mainData"):
// "DemoTerrainData", 129 x 129 samples over 200 x 40 x 200 (two sine hills, two
// hollows and a valley along z), four splat layers over textures the demo
// makes (grass, rock, sand, snow; alphamaps of 128, base map 256, painted by
// height and slope), two tree prototypes (an inactive mesh-tree prefab: a trunk
// and crown mesh with a mesh filter and renderer, with 300 instances on the
// heightmap; a level-of-detail prefab of two meshes and a billboard, each
// level with a tree of the demo's wind, with 60 instances in a band across the
// terrain scene's view) and grass, reeds and rocks along the valley
// (DemoTerrainDetails.h); and "DemoTerrainDataEast", its
// neighbour to the east (same size and levels, the surface continued, the same
// layers).
//
// The terrain scene (the builder's --terrain-scene) places both side by side,
// the east one 200 units east of the first, with a directional light and a
// camera "Demo Terrain Camera" whose script DemoTerrain flies it a fixed step
// a frame from near the ground up to a high view: the near patches draw with
// the splat passes, the far ones with the base map beyond 150 units. On the
// way the script stitches the two terrains as neighbours, raises a hill on
// each (the east one through the delayed write), paints a rock road into the
// west alphamaps, plants ten trees beside it, puts a marker cube on the ground
// and logs the change flags each terrain is told of.
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
class TerrainData;
namespace Orvik
{
class GameObject;
}
enum
{
    // The tree prefab's mesh, material, game object, transform, filter and
    // renderer in "sharedassets0.assets" (loaded when the trees ask for it).
    kDemoTerrainFirstLocalID = 2700,
    kDemoTerrainSharedAssetCount = 6,
    // The level-of-detail tree's two meshes, two materials, billboard asset,
    // the wind asset's copy, then its root (game object, transform, group)
    // and its three levels' objects (game object, transform, mesh filter
    // where it has one, renderer, tree).
    kDemoLODTreeFirstLocalID = 2750,
    kDemoLODTreeSharedAssetCount = 23,
};

extern const char* const kDemoTerrainDataName;     // "DemoTerrainData"
extern const char* const kDemoTerrainDataEastName; // "DemoTerrainDataEast"
extern const char* const kDemoTreePrefabName;      // "Demo Tree"
extern const char* const kDemoLODTreePrefabName;   // "Demo LOD Tree"
extern const char* const kDemoTerrainCameraName;   // "Demo Terrain Camera"
extern const char* const kDemoTerrainWestName;     // "Demo Terrain West"
extern const char* const kDemoTerrainEastName;     // "Demo Terrain East"
constexpr float kDemoTerrainBasemapDistance = 150.0f;
constexpr int kDemoTerrainTreeCount = 300;
constexpr int kDemoTerrainLODTreeCount = 60;
// The two tree prefabs (the level-of-detail one a root and three levels) and
// the detail rock, loaded while the first terrain data wakes.
constexpr int kDemoTerrainGameObjectCount = 1 + 4 + 1;

// The heights of one of the two terrains (east: the one beside the first).
void FillDemoTerrainHeights(TerrainData& data, bool east);
// Adds the layer textures, the alphamaps and both terrain data assets from
// `nextID` on; the tree prefab is referred to in the shared assets. The two
// data assets are handed back (west, east) when asked for.
void AddDemoTerrainToScene(SerializedFileWriter& writer, SInt64& nextID, TerrainData** west = nullptr, TerrainData** east = nullptr);
// The terrain scene: the camera (first, carrying the scene's script), the
// light and the two terrains over the data, which it adds too; they join
// `roots` (the caller destroys them).
void AddDemoTerrainSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
// Writes the tree prefab (an asset, so that the trees may use it) when the
// scene written before holds the terrain.
void AddDemoTerrainAssetsToSharedAssets(SerializedFileWriter& writer);
// Destroys what was made for both files.
void ReleaseDemoTerrainAssets();

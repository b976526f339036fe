// The demo game's terrain data, written into the scene ("mainData"):
// "DemoTerrainData", 129 x 129 samples over 200 x 40 x 200 (two sine hills, two
// hollows and a valley along z), four splat layers over textures the demo
// makes (grass, rock, sand, snow; alphamaps of 128, base map 256, painted by
// height and slope), one tree prototype (an inactive mesh-tree prefab: a trunk
// and crown mesh with a mesh filter and renderer) with 300 instances on the
// heightmap and an empty detail grid; and "DemoTerrainDataEast", its
// neighbour to the east (same size and levels, the surface continued, the same
// layers). Nothing draws them yet.
#pragma once

#include "Runtime/Serialize/SerializationMetaFlags.h"

class SerializedFileWriter;
class TerrainData;
enum
{
    // The tree prefab's mesh, material, game object, transform, filter and
    // renderer in "sharedassets0.assets" (loaded when the trees ask for it).
    kDemoTerrainFirstLocalID = 2700,
    kDemoTerrainSharedAssetCount = 6,
};

extern const char* const kDemoTerrainDataName;     // "DemoTerrainData"
extern const char* const kDemoTerrainDataEastName; // "DemoTerrainDataEast"
extern const char* const kDemoTreePrefabName;      // "Demo Tree"
constexpr int kDemoTerrainTreeCount = 300;
// The tree prefab, loaded while the first terrain data wakes.
constexpr int kDemoTerrainGameObjectCount = 1;

// The heights of one of the two terrains (east: the one beside the first).
void FillDemoTerrainHeights(TerrainData& data, bool east);
// Adds the layer textures, the alphamaps and both terrain data assets from
// `nextID` on; the tree prefab is referred to in the shared assets.
void AddDemoTerrainToScene(SerializedFileWriter& writer, SInt64& nextID);
// Writes the tree prefab (an asset, so that the trees may use it) when the
// scene written before holds the terrain.
void AddDemoTerrainAssetsToSharedAssets(SerializedFileWriter& writer);
// Destroys what was made for both files.
void ReleaseDemoTerrainAssets();

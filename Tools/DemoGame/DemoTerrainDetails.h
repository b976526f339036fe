// The demo terrain's details: a detail grid of 128 cells a side in patches of
// 16 painted along the valley of "DemoTerrainData", with three prototypes:
// blades of a generated grass texture as billboard grass, a second quad of
// taller reeds as waving grass meshes, and a small rock prefab (a mesh with a
// mesh filter and renderer over the lit detail shader, in
// "sharedassets0.assets") as lit meshes; the waving-grass settings make the
// grass sway.
#pragma once

#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
class TerrainData;

enum
{
    // The rock's texture, material, mesh, game object, transform, mesh
    // filter and renderer in "sharedassets0.assets".
    kDemoDetailRockFirstLocalID = 2790,
    kDemoDetailRockSharedAssetCount = 7,
};
constexpr int kDemoDetailResolution = 128;
constexpr int kDemoDetailResolutionPerPatch = 16;

// Adds the grass textures to the scene from `nextID` on and fills the data's
// details; the rock prefab is referred to in the shared assets.
void AddDemoTerrainDetails(SerializedFileWriter& writer, SInt64& nextID, TerrainData& data);
// Writes the rock prefab when the scene written before holds the details.
void AddDemoTerrainDetailAssetsToSharedAssets(SerializedFileWriter& writer);
void ReleaseDemoTerrainDetailAssets();

// The demo game's wind: a directional zone turned 30 degrees about y (main
// 0.6, pulse magnitude 0.5, pulse frequency 0.25), a spherical zone of radius
// 12, and the tree wind asset "DemoTreeWind" with running oscillators and
// non-zero sway and adherence curves, all written into the scene
// ("mainData"). The demo driver raises the directional zone's main strength
// in its 30th frame. Swaying trees come with the terrain's trees.
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
class SpeedTreeWindAsset;
namespace Orvik
{
class GameObject;
}

// The two zones' game objects, both roots.
constexpr int kDemoWindGameObjectCount = 2;
extern const char* const kDemoDirectionalWindObjectName; // "Demo Wind"
extern const char* const kDemoSphericalWindObjectName;   // "Demo Wind Sphere"
extern const char* const kDemoTreeWindAssetName;         // "DemoTreeWind"

// The asset's settings (also the fuzz seeds').
void FillDemoTreeWind(SpeedTreeWindAsset& asset);
// The asset, made on first use (the terrain's level-of-detail trees keep a
// copy in the shared assets).
SpeedTreeWindAsset* GetDemoTreeWind();
// Adds the asset and the two zones (with their transforms) to the scene's
// writer from `nextID` on; the roots join `roots` (the caller destroys them).
void AddDemoWindToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
// Destroys the asset made for the scene.
void ReleaseDemoWindAssets();

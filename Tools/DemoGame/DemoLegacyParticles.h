// The demo game's legacy particle effects: a smoke puff (an ellipsoid
// emitter with a random velocity, an animator with a grey colour ramp, size
// growth, damping and a world rotation axis, a billboard renderer playing a
// 2 × 2 sheet of puffs, and a world particle collider that bounces the
// smoke off the ground's box collider through the physics world and tells
// the smoke's script); sparks leaving the demo sphere's mesh vertex by
// vertex along its normals, drawn stretched behind; and a one-shot burst
// whose autodestructing animator removes its game object once the burst
// has died. The sheet and the two materials (over the demo's particle
// shader) go into "sharedassets0.assets".
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoLegacySmokeName;   // "Demo Legacy Smoke"
extern const char* const kDemoLegacySparksName;  // "Demo Legacy Sphere Sparks"
extern const char* const kDemoLegacyOneShotName; // "Demo Legacy One Shot"

constexpr int kDemoLegacyParticleGameObjectCount = 3;

enum
{
    // The puff sheet, the smoke's material and the sparks' untextured one
    // in "sharedassets0.assets".
    kDemoLegacyParticleFirstLocalID = 3100,
    kDemoLegacyParticleAssetCount = 3,
};

// Maps the assets to their place in "sharedassets0.assets" (once per scene
// writer, before AddDemoLegacyParticlesToScene, after the renderers' assets,
// whose sphere mesh the sparks read).
void MapDemoLegacyParticleAssets(SerializedFileWriter& writer);
// The effects' game objects join the scene's writer from `nextID` on and
// `roots` (the caller destroys them).
void AddDemoLegacyParticlesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
// The assets join "sharedassets0.assets" and its preload table.
void AddDemoLegacyParticleAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData);
void ReleaseDemoLegacyParticleAssets();

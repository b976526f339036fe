// The physics scene's terrain: "DemoPhysicsTerrainData" (65 x 65 heights over
// 16 x 4 x 16, flat at the front, rising away from the scene's camera) under
// a terrain collider with tree colliders, three trees whose prefab "Demo
// Physics Tree" (in "sharedassets0.assets"; a cube mesh and a tree-shader
// material, which the tree database asks of a prefab) carries a box trunk and
// a capsule crown, and four spheres with bodies dropped onto it: two onto the
// flat and two onto the slope just above a tree, which they roll against.
// The terrain has a collider but no `Terrain` component to draw it or its
// trees, so the builder gives it a green mesh of its heights and each tree a
// trunk and a crown mark (renderers without colliders), all on the physics
// scene's layer.
#pragma once

#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

enum
{
    // The tree prefab's objects in "sharedassets0.assets" (the root with its
    // mesh filter, renderer and material, the trunk and the crown with their
    // transforms and colliders), loaded when the terrain data wakes.
    kDemoPhysicsTreeFirstLocalID = 2720,
    kDemoPhysicsTreeSharedAssetCount = 11,
};

extern const char* const kDemoPhysicsTerrainName;     // "Demo Physics Terrain"
extern const char* const kDemoPhysicsTerrainDataName; // "DemoPhysicsTerrainData"
extern const char* const kDemoPhysicsTreeName;        // "Demo Physics Tree"
// The terrain's corner in the world and its size.
extern const Vector3f kDemoPhysicsTerrainPosition;
extern const Vector3f kDemoPhysicsTerrainSize;
constexpr int kDemoPhysicsTerrainSamples = 65;
constexpr int kDemoPhysicsTreeCount = 3;
constexpr int kDemoPhysicsDropCount = 4;
// The game objects the scene loads with it: the terrain, the drops, two marks
// a tree and the tree prefab's three.
constexpr int kDemoPhysicsTerrainGameObjectCount = 1 + kDemoPhysicsDropCount + 2 * kDemoPhysicsTreeCount + 3;

// The terrain's height above its corner at normalised (u, v).
float DemoPhysicsTerrainHeight(float u, float v);

// Makes the terrain, its data, the marks and the drops on `layer`, adds them
// to the scene's writer from `nextID` on and their roots to `roots` (the
// caller destroys them); the tree prefab is referred to in the shared assets.
void AddDemoPhysicsTerrainToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, int layer);
// Writes the tree prefab when the scene written before holds the terrain.
void AddDemoPhysicsTerrainAssetsToSharedAssets(SerializedFileWriter& writer);
// Destroys the prefab, the data and the mesh.
void ReleaseDemoPhysicsTerrainAssets();

// The demo game's mesh renderers: a cube with a mesh filter and a mesh
// renderer over a lit material of its own ("Orvik/Lit"); the lit scene's
// ground plane and sphere over lit materials and a quad over a transparent
// lit one ("Orvik/Lit Transparent"), in front of the cube; fifty small cubes sharing one material
// (small enough to be batched dynamically); and two statically batched
// renderers drawing the two submeshes of one combined mesh, stored in world
// space (no static-batch root: the hidden identity transform stands in). The
// meshes and materials go into "sharedassets0.assets" (preloaded with the
// first scene), the game objects into the scene in "mainData".
//
// The assets are made once per process on first use, written into both
// files (the scene refers to them in the shared file) and released by
// ReleaseDemoRendererAssets.
#pragma once

#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

enum
{
    // The meshes (cube, small cube, combined), the materials (cube, small
    // cubes, static batch), then the lit scene's meshes (ground, sphere,
    // quad) and materials (ground, sphere, quad) in "sharedassets0.assets".
    kDemoRendererFirstLocalID = 600,
    kDemoRendererAssetCount = 12,
};

// The scene's renderer game objects, all roots: the cube, the ground, the
// sphere, the transparent quad, the small cubes and the two statically
// batched ones.
constexpr int kDemoSmallMeshCount = 50;
constexpr int kDemoStaticBatchCount = 2;
constexpr int kDemoLitSceneObjectCount = 3;
constexpr int kDemoRendererGameObjectCount = 1 + kDemoLitSceneObjectCount + kDemoSmallMeshCount + kDemoStaticBatchCount;

// Names the tests look the objects up by.
extern const char* const kDemoCubeObjectName;          // "Demo Cube"
extern const char* const kDemoGroundObjectName;        // "Demo Ground"
extern const char* const kDemoSphereObjectName;        // "Demo Sphere"
extern const char* const kDemoGlassObjectName;         // "Demo Glass" (the transparent quad)
extern const char* const kDemoSmallMeshObjectPrefix;   // "Demo Small Mesh " + index
extern const char* const kDemoStaticBatchObjectPrefix; // "Demo Static " + index
extern const char* const kDemoCombinedMeshName;        // "DemoCombinedMesh"

// The ground is lightmapped: the demo's lightmap at this index, through this
// scale and offset of its second UV set.
constexpr int kDemoGroundLightmapIndex = 1;
const Vector4f kDemoGroundLightmapST(0.75f, 0.75f, 0.125f, 0.125f);

// Makes the renderers' game objects and adds them (with their transforms,
// filters and renderers) to the scene's writer from `nextID` on; their
// references to the meshes and materials name "sharedassets0.assets". The
// roots join `roots` (the caller destroys them).
void AddDemoRenderersToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
// Maps the meshes and materials to their place in "sharedassets0.assets",
// for scenes that draw them without the renderers above.
void MapDemoRendererAssets(SerializedFileWriter& writer);
// The meshes and materials join "sharedassets0.assets" and its preload table.
void AddDemoRendererAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData);
// The lit sphere's mesh (radius 0.5), which other demo objects draw too.
class Mesh;
Mesh* GetDemoLitSphereMesh();
// The cube's mesh (half size 0.5), which the mesh particles draw too.
Mesh* GetDemoCubeMesh();
// Destroys the meshes and materials made for the files.
void ReleaseDemoRendererAssets();

// Appends a box (24 vertices with face normals, 12 triangles) rotated about
// its centre to the arrays; with `uvs`, each face also takes the whole
// texture.
void AppendBox(std::vector<Vector3f>& positions, std::vector<Vector3f>& normals, std::vector<uint16_t>& indices, const Vector3f& centre,
               float half, const Quaternionf& rotation, std::vector<Vector2f>* uvs = nullptr);

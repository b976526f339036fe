// The demo game's deforming, switching and flat renderers: a skinned cylinder
// (two bones, one blend shape) whose upper bone the demo driver turns; a LOD
// group of a detailed and a coarse sphere; a line of five points with a
// width and colour gradient; a trail on a spinning object; and sprites over a
// readable texture with alpha (a quad sprite and a tight one traced by the
// builder) drawn by many sprite renderers sharing one material. The assets
// go into "sharedassets0.assets", the game objects into the scene.
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class Mesh;
class Object;
class SerializedFileWriter;
class Renderer;
class SpriteRenderer;
namespace Orvik
{
class GameObject;
}

enum
{
    // The meshes (cylinder, detailed sphere, coarse sphere), the material,
    // the sprite texture and the two sprites in "sharedassets0.assets".
    kDemoMoreFirstLocalID = 700,
    kDemoMoreAssetCount = 7,
};

constexpr int kDemoSpriteRendererCount = 300;
// The LOD root with its two renderers, the line, the trail's spinner and the
// sprite renderers; the skinned body with its two bones when the scene has it.
constexpr int kDemoMoreGameObjectCount = 3 + 1 + 1 + kDemoSpriteRendererCount;
constexpr int kDemoSkinnedGameObjectCount = 3;

extern const char* const kDemoSkinnedObjectName;     // "Demo Skinned Cylinder"
extern const char* const kDemoBendingBoneParentName; // "Demo Bone 0" (the cylinder's root bone)
extern const char* const kDemoBendingBoneName;       // "Demo Bone 1" (the one the driver turns)
extern const char* const kDemoLODGroupObjectName;    // "Demo LOD Group"
extern const char* const kDemoLODDetailedObjectName; // "Demo LOD Detailed"
extern const char* const kDemoLODCoarseObjectName;   // "Demo LOD Coarse"
extern const char* const kDemoLineObjectName;        // "Demo Line"
extern const char* const kDemoTrailObjectName;       // "Demo Spinner" (the trail's object)
extern const char* const kDemoSpriteObjectPrefix;    // "Demo Sprite " + index
extern const char* const kDemoQuadSpriteName;        // "DemoQuadSprite"
extern const char* const kDemoTightSpriteName;       // "DemoTightSprite"

// The five points of the demo line (world space).
constexpr int kDemoLinePointCount = 5;
extern const float kDemoLinePoints[kDemoLinePointCount][3];

// A new registered copy of the skinned cylinder's mesh under another name
// (the caller destroys it).
Mesh* MakeDemoCylinderMesh(const char* name);
// Maps the assets to their place in "sharedassets0.assets" (once per scene
// writer, before the functions below).
void MapDemoMoreAssets(SerializedFileWriter& writer);
// The objects join the scene's writer from `nextID` on; their roots join
// `roots` (the caller destroys them).
void AddDemoSkinnedToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
void AddDemoLODAndLinesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
void AddDemoSpritesToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
// Shows the quad sprite with the shared material (the assets mapped first).
void UseDemoQuadSprite(SpriteRenderer& renderer);
// Draws the renderer with the shared flat material (the assets mapped first).
void UseDemoMoreMaterial(Renderer& renderer);
// The assets join "sharedassets0.assets" and its preload table.
void AddDemoMoreAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData);
void ReleaseDemoMoreAssets();

// The spinner's network view, observing its transform with scene view ID 1;
// without a session it only joins the network manager's list of views.
// Written from `nextID` on after everything else, so no other object's ID moves.
constexpr unsigned kDemoSpinnerSceneViewID = 1;
void AddDemoNetworkViewToScene(SerializedFileWriter& writer, SInt64& nextID, Orvik::GameObject& spinner);

// The procedural scene (the builder's --procedural-scene): a camera
// "Demo Procedural Camera" carrying the script DemoProcedural over three quads
// in a row and a fourth below them,
// with the scene's procedural package "DemoProceduralPackage" (a checker graph
// "DemoChecker" and a gradient graph "DemoScroll" of the kit layer's format,
// Tools/ProceduralPackageWriter):
// - "Demo Baked Quad", with the material "DemoBakedChecker" of loading
//   behaviour 3, whose texture holds baked pixels (an 8 x 8 checker of orange
//   and blue cells of 2 texels), shown as they are;
// - "Demo Generated Quad", with "DemoGeneratedChecker" of loading behaviour 1,
//   whose texture holds no pixels: the material's wake-up generates it (the
//   load waits for the generation), so it shows the same checker.
// - "Demo Cached Quad", with "DemoCachedChecker" of loading behaviour 4 (its
//   hash bytes 1, 0, 255 and zeros): generated like the second, its output is
//   kept in the download cache ("10255" and thirteen zeros, "1.cache"), which
//   the next run of the player reads instead of computing.
// - "Demo Animated Quad", below, with "DemoAnimatedGradient" (graph
//   "DemoScroll", animated, rate 42 ms): an orange-to-blue gradient that
//   "$time" moves along x, stepped by the procedural system as time passes.
// The materials, textures, shader and quad mesh are written into the scene
// file itself, the package into the shared assets.
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoProceduralCameraName;  // "Demo Procedural Camera"
extern const char* const kDemoProceduralPackageName; // "DemoProceduralPackage"
extern const char* const kDemoBakedQuadName;         // "Demo Baked Quad"
extern const char* const kDemoGeneratedQuadName;     // "Demo Generated Quad"
extern const char* const kDemoBakedMaterialName;     // "DemoBakedChecker"
extern const char* const kDemoGeneratedMaterialName; // "DemoGeneratedChecker"
extern const char* const kDemoCachedQuadName;        // "Demo Cached Quad"
extern const char* const kDemoCachedMaterialName;    // "DemoCachedChecker"
extern const char* const kDemoAnimatedQuadName;      // "Demo Animated Quad"
extern const char* const kDemoAnimatedMaterialName;  // "DemoAnimatedGradient"
constexpr int kDemoProceduralCheckerSize = 8;
constexpr int kDemoProceduralGameObjectCount = 5;

// The checker's texel at (x, y): orange or blue cells of 2 texels.
void DemoProceduralCheckerTexel(int x, int y, unsigned char rgba[4]);
// Adds the camera (first, carrying the scene's script), the two quads and
// their assets from `nextID` on; the roots join `roots` (the caller destroys them).
void AddDemoProceduralSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
// Destroys the assets made for the scene.
void ReleaseDemoProceduralAssets();

// The demo game's render-to-texture scene (the builder's
// --render-texture-scene): one camera "Demo RT Main", tagged "MainCamera",
// five units back looking along +z, clearing the whole screen to a plain
// colour and culling nothing; its game object carries the script
// DemoRenderTexture, which makes everything else when it starts (a checker
// texture, a temporary render texture, a second camera drawing a cube into
// it over the checker, a material of the game's unlit colour shader, and a
// command buffer on this camera that copies the render texture onto the
// screen).
//
// The cube comes from CreatePrimitive, which takes its mesh ("Cube.fbx")
// from the built-in resources: the demo's built-in resources file holds it.
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoRenderTextureCameraName; // "Demo RT Main"

// Adds the camera (with its transform) to the scene's writer from `nextID`
// on; it joins `roots` (the caller destroys it).
void AddDemoRenderTextureToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);

// Adds the primitive meshes of the built-in table that the demo holds (the
// unit cube "Cube.fbx": 24 vertices with face normals and UVs, 12
// triangles) to the built-in resources file; the objects made join `made`
// (the caller destroys them once the file is written).
bool AddDemoPrimitiveMeshesToBuiltinResources(SerializedFileWriter& writer, std::vector<Object*>& made);

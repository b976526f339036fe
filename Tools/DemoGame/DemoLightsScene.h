// The demo game's scene of lights and sprites (the builder's --lights-scene):
// one camera "Demo Lights Main", tagged "MainCamera", five units back looking
// along +z and clearing the screen to a plain colour; its game object carries
// the script DemoLightsScene, which makes everything else when it starts (the
// lights, lit cubes, a LOD group, a sprite, a GUI texture with the camera's
// GUI layer and a reflection probe).
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoLightsCameraName; // "Demo Lights Main"

// Adds the camera (with its transform) to the scene's writer from `nextID`
// on; it joins `roots` (the caller destroys it).
void AddDemoLightsSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);

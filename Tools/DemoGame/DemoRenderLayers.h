// The demo scene's legacy GUI texture and projector: a bordered GUI texture
// at the bottom of the screen, drawn by the first camera's GUI layer (which
// the demo's text adds), and an orthographic projector above the ground that
// casts a checker onto it. Their textures, shader and material are written
// into the scene file itself.
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

// The two root game objects.
constexpr int kDemoRenderLayersGameObjectCount = 2;

extern const char* const kDemoGUITextureObjectName; // "Demo GUI Texture"
extern const char* const kDemoProjectorObjectName;  // "Demo Projector"

// Adds the two root game objects with their components and assets to the
// scene's writer from `nextID` on; the roots join `roots`.
void AddDemoRenderLayersToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots);
// Destroys the textures, shader and material made for the scene.
void ReleaseDemoRenderLayersAssets();

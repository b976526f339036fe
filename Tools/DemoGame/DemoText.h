// The demo scene's text: a text mesh with the built-in font ("Arial.ttf" of
// the built-in resources file), drawn by its mesh renderer with the font's
// material, and a GUI text with the built-in font, drawn by the GUI layer
// this adds to a demo camera. The text stays clear of the middle and the
// corners of the screen, which the windowed player's tests read, and of the
// scene's other objects, so that the screenshots show it on its own.
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

// The scene's text game objects, both roots.
constexpr int kDemoTextGameObjectCount = 2;

// Names the tests look the objects up by.
extern const char* const kDemoTextMeshObjectName; // "Demo Text Mesh"
extern const char* const kDemoGUITextObjectName;  // "Demo GUI Text"
extern const char* const kDemoTextMeshText;
extern const char* const kDemoGUITextText;
// Where the GUI text stands, in viewport units of the camera that draws it
// (x, y from the bottom left): between the text mesh and the mesh
// renderers to its right, clear of the flares in the middle.
inline constexpr float kDemoGUITextViewportPosition[2] = {0.42f, 0.68f};

// Makes the two game objects and adds them (with their components) to the
// scene's writer from `nextID` on, and a GUI layer to the camera's game
// object (written already); the font and material references name the
// built-in resources file. The roots join `roots` (the caller destroys them).
void AddDemoTextToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, Orvik::GameObject& camera);
// Destroys the stand-ins of the built-in font and material made for the
// references, and the text mesh cache's entries the text meshes made.
void ReleaseDemoTextReferences();

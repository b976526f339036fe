// The demo game's animator scene (in place of the demo scene): a camera
// carrying the script DemoAnimatorScene, a directional light, the cube
// "DemoBobber" whose animator plays the controller "DemoBobTurn" (the states
// "Bob", the cube's local height with an event calling
// DemoAnimatorEvents.OnBobTop and the intensity of its child light "Lamp"
// through the binding cache, and "Turn", its local rotation, joined both
// ways by exit-time transitions; "Turn" carries the behaviour
// DemoStateLogger), and the cube "DemoWalker" walking forward by root
// motion (the clip "DemoWalk" on the animator's "MotionT.z" slot, root
// motion applied).
#pragma once

#include <string>
#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoAnimatorCameraName; // "Demo Animator"
extern const char* const kDemoBobberName;         // "DemoBobber"
extern const char* const kDemoWalkerName;         // "DemoWalker"
// The walker's forward speed (units a second) and the bobber's clip length.
constexpr float kDemoWalkerSpeed = 1.0f;
constexpr float kDemoBobberClipLength = 1.0f;

// The camera (roots' first), the light, the two cubes and their clips,
// controllers and scripts join the scene's writer from `nextID` on and
// `roots` (the caller destroys the objects). withScripts adds the cube's
// event script and the state's behaviour. False, with a text, when an
// object cannot be made.
bool AddDemoAnimatorSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, bool withScripts,
                                 std::string* error);
// Destroys the assets made for the scene.
void ReleaseDemoAnimatorSceneAssets();

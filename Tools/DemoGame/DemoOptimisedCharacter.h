// The demo scene's optimised character: a second skinned cylinder whose two
// bones an animator drives through a generic avatar (the skeleton of the
// character's root and its two bones) playing a bending clip. It is stored
// optimised: no transform hierarchy, the lower bone gone, the upper bone
// exposed directly under the root with a small marker cube hanging from it,
// and the cylinder's renderer without bones, so that its skin comes from the
// animator's pose. The avatar, the clip, the controller and the cylinder's
// mesh (the demo cylinder with its bones' path hashes) are in the scene file.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoOptimisedCharacterName; // "Demo Optimised Cylinder" (the animator's object)
extern const char* const kDemoOptimisedBodyName;      // "Demo Optimised Body" (the skinned renderer's)
extern const char* const kDemoOptimisedBoneNames[2];  // "Demo Optimised Bone 0", "Demo Optimised Bone 1"
extern const char* const kDemoOptimisedMarkerName;    // "Demo Optimised Marker" (under the exposed bone)
extern const char* const kDemoOptimisedClipName;      // "DemoOptimisedBend"
extern const char* const kDemoOptimisedAvatarName;    // "DemoOptimisedAvatar"

// The root, the body, the exposed bone and the marker, once optimised.
constexpr int kDemoOptimisedGameObjectCount = 4;
// The clip: two seconds in repeat, the upper bone turned about z by
// kDemoOptimisedBendDegrees at the start and the other way at half the clip.
constexpr float kDemoOptimisedClipLength = 2.0f;
constexpr float kDemoOptimisedBendDegrees = 40.0f;
// Where the character stands (on the ground at the lower left of the demo
// cameras' view, behind the skinned cylinder) and where the marker hangs
// below its bone.
extern const float kDemoOptimisedPosition[3];
extern const float kDemoOptimisedMarkerOffset[3];

// Builds the character, optimises it with the upper bone exposed and writes
// its assets and objects from `nextID` on (its root joins `roots`, which the
// caller destroys). The demo's renderer and more-renderer assets must be
// mapped. False with the reason when something cannot be made.
bool AddDemoOptimisedCharacterToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                                      std::string* error);
void ReleaseDemoOptimisedCharacterAssets();

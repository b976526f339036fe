// The demo game's animation data: a small preloaded clip in
// "sharedassets0.assets"; and the animation scene (in place of the demo
// scene): a camera carrying the script DemoAvatar, a humanoid rig in a
// T-pose under "DemoRig" (the 24 body bones and the five fingers of the left
// hand, named as a modelling tool names them) and the avatar "DemoAvatar"
// the builder makes from that rig, as a build pipeline would; a directional
// light; the cube "DemoBob" (the demo's cube mesh over a lit material of its
// own) whose legacy animation plays the clip "DemoBob" (position, rotation,
// scale and the material's green in repeat, an event calling
// DemoAnimationEvents.OnBob); and a copy of the demo's skinned cylinder whose
// animation plays "DemoBend", a rotation curve on its upper bone.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class MonoScript;
class Object;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

enum
{
    // The clip in "sharedassets0.assets".
    kDemoAnimationClipLocalID = 2800,
};

extern const char* const kDemoAnimationClipName;   // "DemoClip"
extern const char* const kDemoAnimationCameraName; // "Demo Animation"
extern const char* const kDemoAnimationRigName;    // "DemoRig"
extern const char* const kDemoAvatarName;          // "DemoAvatar"
extern const char* const kDemoBobName;             // "DemoBob": the bobbing cube and its clip
extern const char* const kDemoBendName;            // "DemoBend": the cylinder's clip
extern const char* const kDemoAnimationLightName;  // "Demo Animation Light"

struct DemoRigBone
{
    const char* name;  // the transform's
    const char* human; // the human bone it stands for
    int parent;        // index into kDemoRigBones, -1 for the rig's root
    float x, y, z;     // local position
};
// The rig below its root, parents first.
extern const DemoRigBone kDemoRigBones[];
extern const int kDemoRigBoneCount;
// The left foot's height above the rig's root, which the built avatar's
// left-foot axis reaches down.
constexpr float kDemoRigLeftFootHeight = 0.08f;

// The clip joins "sharedassets0.assets" and its preload table.
void AddDemoAnimationAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData);
// The camera (roots' first) and the rig join the scene's writer from `nextID`
// on and `roots` (the caller destroys them); the avatar built from the rig
// joins the writer too. False, with the builder's text, when the avatar
// could not be built.
bool AddDemoAnimationToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, std::string* error);
// The clip "DemoBob" gains a curve on the script's field "height" (a ramp
// from 0 to 2 over its second).
void AddDemoAnimatedFieldCurve(MonoScript& script);
void ReleaseDemoAnimationAssets();

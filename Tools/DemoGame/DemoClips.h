// The animation scene's clips, written into the scene file as a build
// pipeline writes them: "DemoBob", a legacy clip of the cube "DemoCube"
// (position, rotation and scale curves, a float curve on its material's
// colour, two events), the same clip stored compressed ("DemoBobCompressed"),
// "DemoWave", whose muscle clip and bindings the clip builder makes from
// generic curves, and "DemoHumanPose", a humanoid clip of muscle curves built
// the same way. The script DemoClips on the object "Demo Clips" holds the
// four in its public fields, which the builder writes after the component's
// own.
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class AnimationClip;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoClipNames[4];    // "DemoBob", "DemoBobCompressed", "DemoWave", "DemoHumanPose"
extern const char* const kDemoClipCubeName;    // "DemoCube"
extern const char* const kDemoClipsHolderName; // "Demo Clips"
extern const char* const kDemoClipsMirrorName; // "DemoBobMirror"

// The four clips, built once and kept until ReleaseDemoClips; null entries
// when a muscle clip could not be built.
const std::vector<AnimationClip*>& BuildDemoClips();
// The clips and the cube join the scene's writer from `nextID` on (the cube
// joins `roots`, which the caller destroys); with `withScript` so does the
// object carrying DemoClips, which holds the clips.
void AddDemoClipsToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, bool withScript);
void ReleaseDemoClips();

// The animation scene's character: the object "DemoCharacter" with a child
// "Hips" and an animator playing "DemoLocomotionVariant", an override of the
// controller "DemoLocomotion" (a float parameter "Speed", a base layer and a
// layer masked to "Hips") over the clips "DemoStride" (moves "Hips") and
// "DemoTurn" (moves and turns it); the override plays "DemoStride" for
// "DemoTurn", so it animates the position alone. All in the scene file; the
// player loads and wakes them.
#pragma once

#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class AnimatorController;
class AnimatorOverrideController;
class AnimationClip;
class SerializedFileWriter;
namespace Orvik
{
class GameObject;
}

extern const char* const kDemoCharacterName;         // "DemoCharacter"
extern const char* const kDemoCharacterHipsName;     // "Hips"
extern const char* const kDemoLocomotionName;        // "DemoLocomotion"
extern const char* const kDemoLocomotionVariantName; // "DemoLocomotionVariant"
extern const char* const kDemoCharacterClipNames[2]; // "DemoStride", "DemoTurn"

struct DemoCharacterAssets
{
    AnimationClip* clips[2] = {nullptr, nullptr};
    AnimatorController* controller = nullptr;
    AnimatorOverrideController* overrides = nullptr;
};

// The clips and the two controllers, built once and kept until
// ReleaseDemoAnimatorAssets; null members when a muscle clip could not be
// built.
const DemoCharacterAssets& BuildDemoAnimatorAssets();
// The assets and the character join the scene's writer from `nextID` on
// (the character joins `roots`, which the caller destroys); with
// `withScript` the character carries the script DemoCharacter, which logs
// its animator.
void AddDemoAnimatorToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, bool withScript);
void ReleaseDemoAnimatorAssets();

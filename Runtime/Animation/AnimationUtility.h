// Free functions around clips and transform hierarchies: cutting a time
// window out of a clip's legacy curves, copying them, sampling a clip onto a
// game object at one time, the path hash that names a transform below a
// root, and the search for the transform that best matches an avatar's
// skeleton. Main thread only; they log nothing.
#pragma once

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class AnimationClip;
class Transform;
namespace Orvik
{
class GameObject;
}
namespace gaitrix
{
namespace skeleton
{
struct Skeleton;
}
} // namespace gaitrix

// Appends the curves of the window [begin, end] (either order, in seconds)
// of the source's rotation, position, scale and float curves to the
// destination, starting at 0; with addLoopFrame each gets a closing key one
// sample past the window (none for a sample rate that is not a finite
// positive number). Curves with fewer than two keys in the window are left
// out.
void ClipAnimation(AnimationClip& source, AnimationClip& destination, float begin, float end, bool addLoopFrame);
// The destination's four legacy curve lists become copies of the source's.
void CopyAnimation(AnimationClip& source, AnimationClip& destination);
// Samples the clip's legacy curves at the wrapped time onto the game object
// and the transforms below it, binding every curve afresh.
void SampleAnimation(Orvik::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
void SampleEulerHint(Transform& transform, AnimationClip& clip, float time);

// The path hash state: 0xFFFFFFFF is empty; a finished hash is its complement.
uint32_t AppendPathToHash(uint32_t state, const char* name);
// The child (tried from `start`, wrapping) whose path hash from `parentState`
// is `wanted`, with its running state; null when none.
Transform* FindChildWithID(Transform& transform, uint32_t parentState, uint32_t wanted, uint32_t& childState, int start);
// The root, then each child's list (pre-order).
void BuildTransformList(Transform& root, dynamic_array<Transform*>& list);
// The number of skeleton nodes below `node` found at their paths below the
// transform.
int HiearchyMatches(Transform& transform, const gaitrix::skeleton::Skeleton& skeleton, uint32_t node, uint32_t state);
// The number of skeleton node names among the direct children's names.
int HiearchyMatchesOpt(Transform& transform, const gaitrix::skeleton::Skeleton& skeleton, const uint32_t* nameIDs);
// The transform of the root's hierarchy that matches the skeleton best (the
// earlier of equal scores), or null when none matches.
Transform* FindAvatarRoot(const gaitrix::skeleton::Skeleton& skeleton, const uint32_t* nameIDs, Transform& root,
                          bool hasTransformHierarchy);

// Optimising a character: its bone transforms folded into the animator's
// skeleton pose (skinned meshes then take their bones from the pose, a list
// of exposed bones stays as flat children of the avatar root), and the bone
// hierarchy rebuilt from the avatar's skeleton, default pose and path table.
// Both do nothing, silently, when the game object has no optimisable
// animator with an avatar root and a skeleton, or is already in the layout
// asked for. Main thread only.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Orvik
{
class GameObject;
}
class Transform;
namespace gaitrix
{
namespace skeleton
{
struct Skeleton;
}
} // namespace gaitrix

// The exposed paths may be null with a count of 0.
void OptimizeTransformHierarchy(Orvik::GameObject& go, const OrvikStr* exposedPaths, size_t exposedCount);
void DeoptimizeTransformHierarchy(Orvik::GameObject& go);

// The transforms below the root whose path names no skeleton node (each
// stops the walk into its children).
void GetNonSkeletonTransformsRecursive(const gaitrix::skeleton::Skeleton& skeleton, Transform& root, Transform& transform,
                                       dynamic_array<Transform*>& out);
// Every transform below `transform` that is a skeleton node moves under the
// root keeping its world pose; the non-skeleton ones stay where they hang.
void FlattenSkeletonTransformHierarchyRecurse(const dynamic_array<Transform*>& nonSkeleton, Transform& root, Transform& transform);
// Destroys, deepest first, every object below the game object that has only
// its transform, is not named by an exposed path and has no kept descendant.
void RemoveUnnecessaryTransforms(Orvik::GameObject& go, const OrvikStr* exposedNames, size_t exposedCount);

// What skinned mesh renderers hand the animator when their bones are the
// animator's skeleton rather than transforms: one task per renderer, run as a
// job by the animator's skin-matrix function. The function is null until the
// animation module sets it; skinning then finds no poses for such renderers.
#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

namespace Orvik
{
class Component;
}
class SharedMeshData;

struct CalculateSkinMatricesTask
{
    // The bound animator (class 95).
    Orvik::Component* animator;
    const uint16_t* nodeIndices;
    int32_t rootNode;
    int32_t boneCount;
    // Set: the job multiplies in the root's inverse and the bind poses, then
    // drops this reference. Null: plain world-space poses.
    SharedMeshData* bindPoseSource;
    Matrix4x4f* output;
};

// Runs one task (the task is the job's data; the job frees it).
typedef void CalculateAnimatorSkinMatricesFunc(void* task);
inline CalculateAnimatorSkinMatricesFunc* gCalculateAnimatorSkinMatricesFunc = nullptr;

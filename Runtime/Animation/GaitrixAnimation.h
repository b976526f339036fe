// The animation module's IAnimation: the object other subsystems reach the
// module through. It holds no data: custom curve bindings go to the binding
// cache, path hashes and the pose fence are the animator's.
#pragma once

#include "Runtime/Interfaces/IAnimation.h"

struct CalculateSkinMatricesTask;

class GaitrixAnimation final : public IAnimation
{
public:
    bool PathHashesToIndices(Orvik::Component& animator, const unsigned int* hashes, size_t count, unsigned short* outIndices) override;
    void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding) override;
    JobFence& GetReadWriteGlobalSpaceSkeletonPoseFence(Orvik::Component* animator) override;
};

// The skin-matrix job of one renderer on an optimised animator (the task is
// the job's data and is freed here): each bone's node of the animator's
// global-space pose as a matrix; with the task's shared mesh data, relative
// to the root bone's node and times the bind pose, and the task's reference
// to the data dropped. Without a pose the matrices are the identity (one
// error). Bind poses fewer than the bones leave the plain matrices (one error).
void DoCalculateAnimatorSkinMatrices(void* task);

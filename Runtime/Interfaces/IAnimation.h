// The interface through which core code reaches an optional module; published
// by the animation module. Null while the module is absent: callers check first.
#pragma once

#include <cstddef>

namespace Orvik
{
class Component;
}
struct JobFence;
class IAnimationBinding;

class IAnimation
{
public:
    // Skeleton node indices of an animator (class 95) whose hierarchy was
    // optimised away, for path hashes relative to its avatar root: false on
    // an animator that still has its transforms, and false with one error
    // when a hash names no node (its slot gets 0xFFFF, later ones are left).
    virtual bool PathHashesToIndices(Orvik::Component& animator, const unsigned int* hashes, size_t count, unsigned short* outIndices) = 0;
    // Registers a custom curve binding of an engine class (blend-shape
    // weights, renderer materials, sprites, script enabled states) under its
    // custom type.
    virtual void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding) = 0;
    // The fence of the jobs that read the animator's global-space skeleton
    // pose: a reader schedules after it and stores its own fence back, so
    // the next pose write waits for the reader.
    virtual JobFence& GetReadWriteGlobalSpaceSkeletonPoseFence(Orvik::Component* animator) = 0;
    virtual ~IAnimation() {}
};

IAnimation* GetIAnimation();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIAnimation(IAnimation* value);

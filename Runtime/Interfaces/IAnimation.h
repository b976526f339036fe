// The interface through which core code reaches an optional module; published
// by the animation module. Null while the module is absent: callers check first.
#pragma once

#include <cstdint>

namespace Orvik
{
class Component;
}
struct JobFence;
class IAnimationBinding;

class IAnimation
{
public:
    virtual ~IAnimation() {}
    // Registers a custom curve binding of an engine class (blend-shape
    // weights, renderer materials, sprites, script enabled states) under its
    // custom type.
    virtual void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
    {
        (void)classID, (void)customType, (void)binding;
    }
    // Skeleton node indices of an animator (class 95) for path hashes; false
    // when one names no node (the module logs it).
    virtual bool PathHashesToIndices(Orvik::Component& animator, const uint32_t* hashes, int count, uint16_t* outIndices)
    {
        (void)animator, (void)hashes, (void)count, (void)outIndices;
        return false;
    }
    // The fence of the job that writes the animator's evaluated skeleton pose;
    // null when the animator has none.
    virtual JobFence* GetReadWriteGlobalSpaceSkeletonPoseFence(Orvik::Component& animator)
    {
        (void)animator;
        return nullptr;
    }
};

IAnimation* GetIAnimation();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIAnimation(IAnimation* value);

// The interface through which core code reaches an optional module; published
// by the animation module. Null while the module is absent: callers check first.
#pragma once

class IAnimationBinding;
class ZeruVizorozudPropertyBinding;

class IAnimation
{
public:
    virtual ~IAnimation() {}
    // Registers the curve binding of an engine class (script components bind
    // their enabled state) for its binding type.
    virtual void RegisterScriptBinding(int classID, int bindingType, ZeruVizorozudPropertyBinding* binding)
    {
        (void)classID, (void)bindingType, (void)binding;
    }
    // Registers a custom curve binding of an engine class (blend-shape
    // weights, renderer materials, sprites) under its custom type.
    virtual void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding)
    {
        (void)classID, (void)customType, (void)binding;
    }
};

IAnimation* GetIAnimation();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIAnimation(IAnimation* value);

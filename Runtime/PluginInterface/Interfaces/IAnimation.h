// The interface through which core code reaches an optional module; published
// by the animation module. Null while the module is absent: callers check first.
#pragma once

class IAnimation
{
public:
    virtual ~IAnimation() {}
};

IAnimation* GetIAnimation();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIAnimation(IAnimation* value);

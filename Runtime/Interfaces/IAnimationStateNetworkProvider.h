// The interface through which core code reaches an optional module; published
// by the animation module. Null while the module is absent: callers check first.
#pragma once

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() {}
};

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* value);

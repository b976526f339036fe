// The interface through which core code reaches an optional module; published
// by the animation module. Null while the module is absent: callers check first.
#pragma once

class Animation;

// One state of a legacy animation component as the multiplayer layer
// exchanges it, in the order of the component's state list.
struct AnimationStateForNetwork
{
    bool enabled; // the state is playing
    float weight; // its blend weight
    float time;   // its time in seconds, not wrapped
};

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() {}
    // The component's number of states (built first when they are not yet).
    virtual int GetNetworkAnimationStateCount(Animation& animation) = 0;
    // Fills one record per state for the first `count` states; a count past
    // the states there are stops at the last one, a negative one reads none.
    virtual void GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* out, int count) = 0;
    // Enables or disables, weights (without a fade) and times the first
    // `count` states from the records, with the same bounds.
    virtual void SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* in, int count) = 0;
};

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* value);

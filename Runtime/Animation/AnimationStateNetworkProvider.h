// The network provider of legacy animation states: how the multiplayer layer
// reads and writes the states of an animation component.
#pragma once

#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"

// The counts come from a peer's message: only the first min(count, states)
// states are touched, and a negative count touches none.
class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkAnimationStateCount(Animation& animation) override;
    void GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* out, int count) override;
    void SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* in, int count) override;
};

// Creates the provider and publishes it; the clean-up frees the published
// one and publishes null.
void InitializeAnimationStateNetworkProvider();
void CleanupAnimationStateNetworkProvider();

/*
 * Copies the enabled flag, weight and time between an animation component's states and an array of
 * records, matching the two by index. Both directions get their bound from StatesTouched, which
 * builds the state list before it measures it. A single provider object is published through a
 * global accessor pair, and the two free functions at the end own its lifetime.
 */
#include "Runtime/Animation/AnimationStateNetworkProvider.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Animation.h"

namespace
{
// The states the records address: the first `count`, at most all of them.
size_t StatesTouched(Animation& animation, int count)
{
    animation.BuildAnimationStates();
    if (count <= 0)
        return 0;
    // A negative count must be gone before this cast, as it would become a huge size_t. With 5
    // states, a count of 8 gives 5 and a count of 3 gives 3.
    return std::min(static_cast<size_t>(count), animation.GetAnimationStates().size());
}
} // namespace

int AnimationStateNetworkProvider::GetNetworkAnimationStateCount(Animation& animation)
{
    animation.BuildAnimationStates();
    return static_cast<int>(animation.GetAnimationStates().size());
}

void AnimationStateNetworkProvider::GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* out, int count)
{
    const size_t n = out != nullptr ? StatesTouched(animation, count) : 0;
    Animation::AnimationStates& states = animation.GetAnimationStates();
    for (size_t i = 0; i < n; ++i)
    {
        out[i].enabled = states[i]->GetEnabled();
        out[i].weight = states[i]->GetWeight();
        out[i].time = static_cast<float>(states[i]->GetTime());
    }
}

void AnimationStateNetworkProvider::SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* in, int count)
{
    const size_t n = in != nullptr ? StatesTouched(animation, count) : 0;
    Animation::AnimationStates& states = animation.GetAnimationStates();
    for (size_t i = 0; i < n; ++i)
    {
        states[i]->SetEnabled(in[i].enabled);
        states[i]->SetWeight(in[i].weight);
        states[i]->SetTime(in[i].time);
    }
}

void InitializeAnimationStateNetworkProvider()
{
    if (GetIAnimationStateNetworkProvider() == nullptr)
        SetIAnimationStateNetworkProvider(ORVIK_NEW(AnimationStateNetworkProvider, kMemAnimation)());
}

void CleanupAnimationStateNetworkProvider()
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    // Null is published before the delete, so the accessor does not hand out a freed provider.
    SetIAnimationStateNetworkProvider(nullptr);
    ORVIK_DELETE(provider, kMemAnimation);
}

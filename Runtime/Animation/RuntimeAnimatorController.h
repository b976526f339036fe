// What scripts see of the states and clips an animator plays: the state
// record, the playing clip with its weight, and the clip record's managed
// form.
#pragma once

#include <cstdint>

struct AnimatorStateInfo
{
    int32_t nameHash = 0;
    int32_t pathHash = 0;
    int32_t fullPathHash = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    int32_t tagHash = 0;
    bool loop = false;
};
static_assert(sizeof(AnimatorStateInfo) == 28, "the managed AnimatorStateInfo holds 28 bytes");

struct AnimatorClipInfo
{
    // 0 when the clip is missing.
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
};

struct MonoAnimatorClipInfo
{
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
};

// The weight always; the clip only when it is set and still exists or
// loads, else 0.
void AnimatorClipInfoToMono(const AnimatorClipInfo& info, MonoAnimatorClipInfo& mono);

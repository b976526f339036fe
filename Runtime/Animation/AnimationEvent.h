// An event of a clip: here only its time, which widens the clip's range.
#pragma once

struct AnimationEvent
{
    float time = 0.0f;
};

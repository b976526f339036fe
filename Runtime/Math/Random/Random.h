// The engine's pseudo-random generator: Marsaglia's xorshift with 128 bits of
// state. No lock: one instance must not be drawn from by two threads at once.
#pragma once

#include <cstdint>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253U + 1;
        z = y * 1812433253U + 1;
        w = z * 1812433253U + 1;
    }

    // The four state words x, y, z, w, in that order.
    void GetState(uint32_t state[4]) const
    {
        state[0] = x;
        state[1] = y;
        state[2] = z;
        state[3] = w;
    }
    void SetState(const uint32_t state[4])
    {
        x = state[0];
        y = state[1];
        z = state[2];
        w = state[3];
    }

    uint32_t Get()
    {
        uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        return w = (w ^ (w >> 19)) ^ (t ^ (t >> 8));
    }

    // A float in [0, 1], both ends reachable.
    float GetFloat() { return GetFloatFromInt(Get()); }

    static float GetFloatFromInt(uint32_t value)
    {
        const float kOneOver8388607 = 1.1920930376163766e-07f; // bits 0x34000001
        return (float)(value & 0x007FFFFF) * kOneOver8388607;
    }

private:
    uint32_t x, y, z, w;
};

// Between min and max, whichever is larger.
inline float RangedRandom(Rand& r, float min, float max)
{
    float t = r.GetFloat();
    return min * t + (1.0f - t) * max;
}

// From min towards max, max excluded; min when they are equal (nothing drawn).
inline int RangedRandom(Rand& r, int min, int max)
{
    if (min < max)
        return (int)((uint32_t)min + r.Get() % ((uint32_t)max - (uint32_t)min));
    if (min > max)
        return (int)((uint32_t)min - r.Get() % ((uint32_t)min - (uint32_t)max));
    return min;
}

// The generator behind the scripting API's random functions.
Rand* GetScriptingRand();

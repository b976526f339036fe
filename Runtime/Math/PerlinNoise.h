// Two-dimensional coherent noise: improved Perlin noise in the plane z = 0,
// mirrored into the positive quadrant. A pure function.
#pragma once

class PerlinNoise
{
public:
    // In [-1, 1]; 0 at whole-number points; repeats every 256 units.
    static float Noise(float x, float y);
};

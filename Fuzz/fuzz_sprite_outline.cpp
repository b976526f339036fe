// Fuzzes the sprite mesh generator on RGBA blocks of up to 256 x 256 pixels:
// tracing, simplification, the optimised paths, triangulation and bounds.
// Input: width - 1, height - 1, tolerance (byte: 255 = automatic, else /254),
// alpha tolerance, hole detection, extrusion (1..32), then the pixels' alpha
// bytes, repeated to fill the block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7)
        return 0;
    const int w = int(data[0]) + 1, h = int(data[1]) + 1;
    const float tolerance = data[2] == 255 ? -1.0f : float(data[2]) / 254.0f;
    const uint8_t alphaTolerance = data[3];
    const bool holes = (data[4] & 1) != 0;
    const int extrusion = 1 + data[5] % 32;
    const uint8_t* alpha = data + 6;
    const size_t alphaCount = size - 6;
    std::vector<ColorRGBA32> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = ColorRGBA32(0, 0, 0, alpha[i % alphaCount]);

    SpriteMeshGenerator generator;
    generator.MakeShape(pixels.data(), w, h, tolerance, alphaTolerance, holes, extrusion);
    for (int i = 0; i < generator.GetPathCount(); ++i)
    {
        SpriteMeshGenerator::path p = generator.GetOptimizedPath(i);
        for (const SpriteMeshGenerator::vertex& v : p.vertices)
            if (v.pos.x < -1.0f || v.pos.y < -1.0f || v.pos.x > float(w) + 1.0f || v.pos.y > float(h) + 1.0f)
            {
                if (p.sign == '+')
                    __builtin_trap(); // outer paths are clipped into the block
            }
    }
    std::vector<Vector2f> positions;
    std::vector<int> indices;
    generator.Decompose(positions, indices);
    if (indices.size() % 3 != 0)
        __builtin_trap();
    for (int index : indices)
        if (index < 0 || size_t(index) >= positions.size())
            __builtin_trap();
    Rectf bounds;
    generator.FindBounds(bounds);
    return 0;
}

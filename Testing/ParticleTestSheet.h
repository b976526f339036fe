// What the particle drawing tests share: the test particle shader's source
// and a 32 x 32 texture sheet of 2 x 2 tiles, a soft dot of its own colour
// in each.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Graphics/Texture2D.h"
#include "Testing/GLTestSupport.h"

inline std::string ReadParticleTestShader()
{
    std::ifstream in(SourceTreePath("Runtime/ParticleSystem/Tests/Data/Particle.shader"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void FillParticleTestSheet(Texture2D& texture)
{
    const ColorRGBA32 tiles[4] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 200, 60, 255), ColorRGBA32(80, 200, 255, 255),
                                  ColorRGBA32(255, 90, 160, 255)};
    std::vector<ColorRGBA32> pixels(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const int tile = (x / 16) + 2 * (y / 16);
            const float dx = static_cast<float>(x % 16) - 7.5f, dy = static_cast<float>(y % 16) - 7.5f;
            const float d = std::sqrt(dx * dx + dy * dy) / 8.0f;
            ColorRGBA32 c = tiles[tile];
            c.a = static_cast<uint8_t>(d >= 1.0f ? 0.0f : 255.0f * (1.0f - d * d));
            pixels[static_cast<size_t>(y) * 32 + static_cast<size_t>(x)] = c;
        }
    texture.SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    texture.Apply(false, false);
}

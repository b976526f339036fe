// The environment cube the kit receives: one colour without a skybox, and the
// face writer turning a read-back face into linear floats.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/GI/Enlighten/EnlightenInputs.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Math/ColorSpaceConversion.h"

namespace
{
TEST(GIEnvironment, AColourSourceFillsEveryTexel)
{
    GITestScene scene;
    scene.renderSettings->SetAmbientMode(1);
    scene.renderSettings->SetAmbientSkyColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    scene.renderSettings->SetAmbientIntensity(2.0f);
    const int n = 3;
    // Six faces of n x n texels with four floats each. No expected value is negative, so a float
    // left at -1 is caught.
    std::vector<float> cube(6 * n * n * 4, -1.0f);
    // A null output is refused with false, whereas a size of zero further down is a success.
    EXPECT_FALSE(GenerateEnvironmentData(n, nullptr));
    ASSERT_TRUE(GenerateEnvironmentData(n, cube.data()));
    // (1, 0.5, 2, 1): linear per channel, alpha as it is.
    const float expected[4] = {1.0f, GammaToLinearSpace(0.5f), std::pow(2.0f, 2.2f), 1.0f};
    // The colour does not depend on face or texel, so i % 4 alone selects the expected channel.
    // The blue 2.0 lies above 1 and follows the plain 2.2 power, about 4.595.
    for (size_t i = 0; i < cube.size(); ++i)
        ASSERT_NEAR(expected[i % 4], cube[i], 1e-5f) << i;
    // No texels: nothing written, still true.
    EXPECT_TRUE(GenerateEnvironmentData(0, cube.data()));
}

TEST(GIEnvironment, FaceWriterConvertsAndScales)
{
    GITestScene scene;
    struct Case
    {
        bool bytes;
        int colorSpace;
        float intensity;
        // Byte values from 0 to 255 when bytes is set, otherwise floats; alpha is not listed.
        float in[3];
        float expected[3];
    };
    // The intensity is itself taken from gamma to linear before it scales the colour, so 0.5
    // multiplies by about 0.214 and not by one half.
    const float k = GammaToLinearSpace(0.5f);
    const Case cases[] = {
        // 8-bit (A, R, G, B) = (255, 255, 128, 0), gamma space, intensity 1.
        {true, kGammaColorSpace, 1.0f, {255, 128, 0}, {1.0f, 0.21586f, 0.0f}},
        // 8-bit is converted in linear space too.
        {true, kLinearColorSpace, 1.0f, {255, 128, 0}, {1.0f, 0.21586f, 0.0f}},
        // Floats in linear space are taken as they are, scaled by L(0.5).
        {false, kLinearColorSpace, 0.5f, {1.0f, 0.5f, 2.0f}, {k, 0.5f * k, 2.0f * k}},
        {false, kGammaColorSpace, 1.0f, {0.5f, 0.04f, 0.0f}, {0.21404f, 0.0030960f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        // The writer has no colour space argument, so the project setting has to be in place
        // before it runs.
        scene.colorSpace.Set(c.colorSpace);
        Image image(2, 2, c.bytes ? kTexFormatARGB32 : kTexFormatARGBFloat);
        for (int t = 0; t < 4; ++t)
        {
            if (c.bytes)
            {
                uint8_t* texel = image.GetImageData() + t * 4;
                // Alpha comes first in both input formats, with red, green and blue behind it.
                texel[0] = 255;
                for (int ch = 0; ch < 3; ++ch)
                    texel[1 + ch] = static_cast<uint8_t>(c.in[ch]);
            }
            else
            {
                float* texel = reinterpret_cast<float*>(image.GetImageData()) + t * 4;
                texel[0] = 1.0f;
                for (int ch = 0; ch < 3; ++ch)
                    texel[1 + ch] = c.in[ch];
            }
        }
        std::vector<float> cube(6 * 2 * 2 * 4, -1.0f);
        const CalculateEnlightenEnvironmentFaceProcessor writer = {cube.data(), c.intensity};
        writer(image, 4, Vector3f::zero, Vector3f::zero, Vector3f::zero);
        for (int i = 0; i < 6 * 16; ++i)
        {
            // A face of 2 x 2 texels is 16 floats, so face 4 covers indices 64 to 79. The other
            // faces must keep exactly -1, which shows that the writer stays inside its own face.
            const int face = i / 16, channel = i % 4;
            if (face != 4)
                ASSERT_EQ(-1.0f, cube[i]) << "face " << face;
            else
                ASSERT_NEAR(channel == 3 ? 1.0f : c.expected[channel], cube[i], 1e-4f) << c.bytes << " channel " << channel;
        }
    }
}
} // namespace

namespace
{
TEST(GIAlbedoObjects, TerrainChunksComposeTheirLightmapPlace)
{
    struct Case
    {
        Vector4f lightmapST, chunk, expected;
    };
    // x and y are a scale, z and w an offset. The scales multiply, and the chunk's offset is
    // scaled before the lightmap's is added: in the first row z is 0.25 + 0.5 * 0.5 = 0.5. The
    // other two rows have an identity on one side and return the other side unchanged.
    const Case cases[] = {
        {Vector4f(0.5f, 0.5f, 0.25f, 0.0f), Vector4f(0.5f, 0.5f, 0.5f, 0.0f), Vector4f(0.25f, 0.25f, 0.5f, 0.0f)},
        {Vector4f(1, 1, 0, 0), Vector4f(0.25f, 0.5f, 0.75f, 0.5f), Vector4f(0.25f, 0.5f, 0.75f, 0.5f)},
        {Vector4f(0.5f, 0.25f, 0.1f, 0.2f), Vector4f(1, 1, 0, 0), Vector4f(0.5f, 0.25f, 0.1f, 0.2f)},
    };
    for (const Case& c : cases)
    {
        const Vector4f st = ComposeTerrainChunkLightmapST(c.lightmapST, c.chunk);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.expected[i], st[i]) << i;
    }
}
} // namespace

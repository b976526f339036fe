// The ambient probe baked from the skybox: the face projection against a
// double-precision projection and the analytic coefficients of simple skies,
// its colour-space rules, and whole bakes on the GL device (constant, black
// and two-coloured skies, six-sided skies, failures), with the render
// settings' rebuild rule.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SkyboxGenerator.h"
#include "Runtime/Camera/Tests/CameraGLFixture.h"
#include "Runtime/Camera/AmbientProbeBaker.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// The face size shared by the painted images and the reference projection, so both sample the same
// directions. It is even, so no texel centre has s or t equal to 0 and a two-coloured sky is not
// sampled exactly on its horizon.
const int kSize = 128;

// The colour of a sky direction.
using SkyFunction = std::function<ColorRGBAf(double x, double y, double z)>;

// The image axes of one cube face and its outward direction, in the order the processor takes
// them.
struct FaceAxes
{
    Vector3f u, v, f;
};

FaceAxes Axes(int face)
{
    // The table stores the face direction negated, so it is turned back here. Without that, s u +
    // t v + f would look out through the opposite side of the cube.
    return {kCubemapOrthoBases[face][0], kCubemapOrthoBases[face][1], -kCubemapOrthoBases[face][2]};
}

// Texel (row i, column j) of a face looks along s u + t v + f.
void TexelDirection(const FaceAxes& a, int i, int j, int n, double& x, double& y, double& z)
{
    // Texel centres, not edges: with n = 128, column 0 gives s = 1/128 - 1 = -0.9921875 and column
    // 127 gives +0.9921875.
    const double s = (2.0 * j + 1.0) / n - 1.0, t = (2.0 * i + 1.0) / n - 1.0;
    x = s * a.u.x + t * a.v.x + a.f.x;
    y = s * a.u.y + t * a.v.y + a.f.y;
    z = s * a.u.z + t * a.v.z + a.f.z;
    // The sky functions and the basis terms need a unit vector; up to here the length grows from
    // about 1 at the face centre to about 1.73 at a corner.
    const double length = std::sqrt(x * x + y * y + z * z);
    x /= length, y /= length, z /= length;
}

// The sky written into a face image ("ARGB float" or "ARGB 32 bit").
void PaintFace(Image& image, int face, const SkyFunction& sky)
{
    const FaceAxes a = Axes(face);
    for (int i = 0; i < image.GetHeight(); ++i)
        for (int j = 0; j < image.GetWidth(); ++j)
        {
            double x, y, z;
            TexelDirection(a, i, j, image.GetWidth(), x, y, z);
            const ColorRGBAf c = sky(x, y, z);
            // Alpha comes first in both formats, so red, green and blue land at offsets 1, 2 and 3
            // of the texel.
            const float argb[4] = {c.a, c.r, c.g, c.b};
            for (int k = 0; k < 4; ++k)
            {
                // Float texels keep the value unchanged. Any other format is written as four
                // bytes, clamped and rounded to nearest, so 0.5 becomes 127.5 and is stored as
                // 128.
                if (image.GetFormat() == kTexFormatARGBFloat)
                    reinterpret_cast<float*>(image.GetRowPtr(i))[j * 4 + k] = argb[k];
                else
                    image.GetRowPtr(i)[j * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(argb[k], 0.0f, 1.0f) * 255.0f));
            }
        }
}

// The projection in double precision, written from the definition: every
// texel's colour times the basis at its direction, weighted by its solid
// angle, normalised by the total weight of each face.
void ProjectDouble(const SkyFunction& sky, int n, double out[27])
{
    // One factor for each entry of the basis array below, in the same order. The minus signs pair
    // up with those in band, so every product of the two is positive.
    const double basisScale[9] = {0.2820948,  -0.48860252, 0.48860252, -0.48860252, 1.0925485,
                                  -1.0925485, 0.9461747,   -1.0925485, 0.54627424};
    // The second factor, applied once the sums are complete. For a constant sky of 1, term 0 gives
    // 0.2820948 * 0.28209478 * 4 pi = 1, so coefficient 0 is the sky's average colour. For y the
    // product is 0.48860252 * 0.32573497 * 4 pi = 2; a sky of A above and B below averages (A - B)
    // / 4 against y, which gives (A - B) / 2.
    const double band[9] = {0.28209478, -0.32573497, 0.32573497, -0.32573497, 0.2731371, -0.2731371, 0.07884789, -0.2731371, 0.13656855};
    const double pi = 3.14159265358979323846;
    // The six faces add into out, so it has to start at zero; this also lets a caller reuse one
    // array for several skies.
    for (int k = 0; k < 27; ++k)
        out[k] = 0.0;
    for (int face = 0; face < 6; ++face)
    {
        const FaceAxes a = Axes(face);
        double sums[27] = {};
        double total = 0.0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
            {
                const double s = (2.0 * j + 1.0) / n - 1.0, t = (2.0 * i + 1.0) / n - 1.0;
                const double r2 = s * s + t * t + 1.0;
                // The solid angle of a texel falls with the cube of its distance from the origin:
                // about 4 at the face centre, where r2 is near 1, and about 0.77 towards a corner,
                // where r2 nears 3. The constant 4 cancels in the division by total.
                const double w = 4.0 / (r2 * std::sqrt(r2));
                double x, y, z;
                TexelDirection(a, i, j, n, x, y, z);
                // Subtracting 1/3 makes the z * z term average to zero over the sphere, so a
                // constant sky leaves it empty.
                const double basis[9] = {1.0, y, z, x, x * y, y * z, z * z - 1.0 / 3.0, x * z, x * x - y * y};
                const ColorRGBAf c = sky(x, y, z);
                const double rgb[3] = {c.r, c.g, c.b};
                for (int ch = 0; ch < 3; ++ch)
                    for (int k = 0; k < 9; ++k)
                        sums[ch * 9 + k] += rgb[ch] * w * basis[k] * basisScale[k];
                total += w;
            }
        // Dividing by the face's own weight makes each face count for exactly one sixth of the
        // sphere, 4 pi / 6, whatever the rounding of its texel weights.
        for (int ch = 0; ch < 3; ++ch)
            for (int k = 0; k < 9; ++k)
                out[ch * 9 + k] += sums[ch * 9 + k] * band[k] * (4.0 * pi / total) / 6.0;
    }
}

// Runs the processor under test over six painted faces. The processor adds to the probe it was
// given, so the probe is zeroed first and is complete only after the sixth face.
SphericalHarmonicsL2 ProjectWithProcessor(const SkyFunction& sky, TextureFormat format, ColorSpace space)
{
    SphericalHarmonicsL2 result;
    result.SetZero();
    CalculateAmbientFaceProcessor processor(result, space);
    // One image serves all the faces, since PaintFace overwrites every texel. Its format decides
    // how the processor reads the colours.
    Image image(kSize, kSize, format);
    for (int face = 0; face < 6; ++face)
    {
        PaintFace(image, face, sky);
        const FaceAxes a = Axes(face);
        processor(image, face, a.u, a.v, a.f);
    }
    return result;
}

ColorRGBAf UpperLower(double y, const ColorRGBAf& upper, const ColorRGBAf& lower)
{
    // A direction with y exactly 0 takes the lower colour, as in the fragment program of the
    // two-coloured sky shader.
    return y > 0.0 ? upper : lower;
}

// The channels differ in both sum and difference, so swapped channels would show: the expected
// coefficient 0 is 0.5, 0.45, 0.35 and coefficient 1 is 0.4, 0.15, -0.15.
const ColorRGBAf kUpper(0.9f, 0.6f, 0.2f, 1.0f);
const ColorRGBAf kLower(0.1f, 0.3f, 0.5f, 1.0f);

// A sky of colour A above the horizon and B below projects, up to the
// texels' discretisation, to coefficient 0 = (A + B) / 2, coefficient 1 (the
// y term) = (A - B) / 2 and nothing else.
void ExpectUpperLowerCoefficients(const SphericalHarmonicsL2& probe, const ColorRGBAf& a, const ColorRGBAf& b, float tolerance)
{
    const float ca[3] = {a.r, a.g, a.b}, cb[3] = {b.r, b.g, b.b};
    for (int ch = 0; ch < 3; ++ch)
        for (int k = 0; k < 9; ++k)
        {
            const float expected = k == 0 ? 0.5f * (ca[ch] + cb[ch]) : k == 1 ? 0.5f * (ca[ch] - cb[ch]) : 0.0f;
            EXPECT_NEAR(expected, probe.sh[ch * 9 + k], tolerance) << "channel " << ch << " coefficient " << k;
        }
}

} // namespace

TEST(AmbientFaceProcessor, TwoColourSkyMatchesTheDoublePrecisionProjection)
{
    // Float images are read in the player's space; with gamma both here and in the request, no
    // conversion enters the comparison.
    ScopedColorSpace gamma(kGammaColorSpace);
    const SkyFunction sky = [](double, double y, double) { return UpperLower(y, kUpper, kLower); };
    double expected[27];
    ProjectDouble(sky, kSize, expected);
    const SphericalHarmonicsL2 probe = ProjectWithProcessor(sky, kTexFormatARGBFloat, kGammaColorSpace);
    // The tolerance is tight because both projections sample the same texel centres, so the
    // discretisation error is common to them. The analytic check that follows has to allow for
    // that error and is looser.
    for (int k = 0; k < 27; ++k)
        EXPECT_NEAR(expected[k], probe.sh[k], 2e-5) << k;
    ExpectUpperLowerCoefficients(probe, kUpper, kLower, 5e-3f);

    // A sky varying in every direction exercises all nine terms.
    const SkyFunction busy = [](double x, double y, double z)
    { return ColorRGBAf(float(0.5 + 0.4 * x * y), float(0.5 + 0.3 * z - 0.2 * x), float(0.4 + 0.3 * (x * x - z * z)), 1.0f); };
    ProjectDouble(busy, kSize, expected);
    const SphericalHarmonicsL2 busyProbe = ProjectWithProcessor(busy, kTexFormatARGBFloat, kGammaColorSpace);
    for (int k = 0; k < 27; ++k)
        EXPECT_NEAR(expected[k], busyProbe.sh[k], 2e-5) << k;
}

// Coefficient 0 of a constant sky, per image format, requested space and
// the player's space: bytes are gamma-encoded; floats are in the player's space.
TEST(AmbientFaceProcessor, ConstantSkyGivesItsColourInTheRequestedSpace)
{
    const ColorRGBAf c(0.2f, 0.5f, 0.8f, 1.0f);
    struct Case
    {
        TextureFormat format;
        ColorSpace player;
        ColorSpace requested;
        ColorRGBAf expected;
    };
    // The expected value after a trip through bytes: 0.5 comes back as 128/255, about 0.50196,
    // which is far outside the 2e-5 tolerance around 0.5.
    const ColorRGBAf quantized(51 / 255.0f, 128 / 255.0f, 204 / 255.0f, 1.0f);
    // The float rows convert only when the player's space and the requested one differ. The byte
    // rows give the same result for either player space, because only the request matters there.
    const Case cases[] = {
        {kTexFormatARGBFloat, kGammaColorSpace, kGammaColorSpace, c},
        {kTexFormatARGBFloat, kGammaColorSpace, kLinearColorSpace, GammaToLinearSpace(c)},
        {kTexFormatARGBFloat, kLinearColorSpace, kLinearColorSpace, c},
        {kTexFormatARGBFloat, kLinearColorSpace, kGammaColorSpace, LinearToGammaSpace(c)},
        {kTexFormatARGB32, kGammaColorSpace, kGammaColorSpace, quantized},
        {kTexFormatARGB32, kLinearColorSpace, kGammaColorSpace, quantized},
        {kTexFormatARGB32, kGammaColorSpace, kLinearColorSpace, GammaToLinearSpace(quantized)},
        {kTexFormatARGB32, kLinearColorSpace, kLinearColorSpace, GammaToLinearSpace(quantized)},
    };
    for (const Case& k : cases)
    {
        // Set before the projection and restored at the end of each iteration, so that no case
        // inherits the space of the one before it.
        ScopedColorSpace player(k.player);
        const SphericalHarmonicsL2 probe = ProjectWithProcessor([&](double, double, double) { return c; }, k.format, k.requested);
        // A constant sky averages to zero against the eight other basis terms, so only the first
        // coefficient of each channel may be filled.
        const float want[3] = {k.expected.r, k.expected.g, k.expected.b};
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < 9; ++i)
                EXPECT_NEAR(i == 0 ? want[ch] : 0.0f, probe.sh[ch * 9 + i], 2e-5f)
                    << "format " << k.format << " player " << k.player << " requested " << k.requested << " channel " << ch << " i " << i;
    }
}

TEST(AmbientFaceProcessor, AnImageItCannotReadAddsNothing)
{
    SphericalHarmonicsL2 result;
    result.SetZero();
    // A value other than zero shows that a refused image neither clears the probe nor adds to it.
    result.sh[3] = 0.5f;
    CalculateAmbientFaceProcessor processor(result, kGammaColorSpace);
    // Each image breaks one condition: a format that is neither ARGB float nor ARGB 32 bit, a
    // width unlike the height, and a face of a single texel.
    Image rgb(8, 8, kTexFormatRGB24);
    Image oblong(8, 4, kTexFormatARGBFloat);
    Image single(1, 1, kTexFormatARGBFloat);
    for (Image* image : {&rgb, &oblong, &single})
        processor(*image, 0, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
    for (int k = 0; k < 27; ++k)
        EXPECT_EQ(k == 3 ? 0.5f : 0.0f, result.sh[k]) << k;
}

namespace
{
// One pass that ignores the direction, so the result depends only on _Color and not on the mesh
// drawn. Culling is off because the sky is seen from inside the mesh.
const char* const kConstantSky = R"(Shader "Test/ConstantSky" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader { Pass { Cull Off ZWrite Off
  Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex "!!GLSL
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main () { gl_FragData[0] = _Color; }
#endif
" } }
  Program "fp" { SubProgram "opengl " { Vector 0 [_Color] "!!GLSL" } } } } })";

// The direction is the interpolated object-space position. Only the sign of its y is used, so it
// needs no normalising.
const char* const kUpperLowerSky = R"(Shader "Test/UpperLowerSky" {
Properties { _Upper ("Upper", Color) = (1, 1, 1, 1) _Lower ("Lower", Color) = (0, 0, 0, 1) }
SubShader { Pass { Cull Off ZWrite Off
  Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex "!!GLSL
varying vec3 dir;
#ifdef VERTEX
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; dir = gl_Vertex.xyz; }
#endif
#ifdef FRAGMENT
uniform vec4 _Upper;
uniform vec4 _Lower;
void main () { gl_FragData[0] = dir.y > 0.0 ? _Upper : _Lower; }
#endif
" } }
  Program "fp" { SubProgram "opengl " { Vector 0 [_Upper] Vector 1 [_Lower] "!!GLSL" } } } } })";

// Six passes, each a constant colour _C<pass>.
std::string SixSidedSky()
{
    // Each pass declares and binds only its own colour, so a lit face in the bake tells which pass
    // was drawn there.
    std::string source = "Shader \"Test/SixSided\" { Properties { ";
    for (int p = 0; p < 6; ++p)
        source += "_C" + std::to_string(p) + " (\"C\", Color) = (0, 0, 0, 1) ";
    source += "} SubShader { ";
    for (int p = 0; p < 6; ++p)
        source += "Pass { Cull Off ZWrite Off Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex \"!!GLSL\n"
                  "#ifdef VERTEX\nvoid main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n#endif\n"
                  "#ifdef FRAGMENT\nuniform vec4 _C" +
                  std::to_string(p) + ";\nvoid main () { gl_FragData[0] = _C" + std::to_string(p) +
                  "; }\n#endif\n\" } } Program \"fp\" { SubProgram \"opengl \" { Vector 0 [_C" + std::to_string(p) + "] \"!!GLSL\" } } } ";
    source += "} }";
    return source;
}

// Bakes skies on the GL device with the player in gamma space, and owns the materials the tests
// make.
class AmbientProbeBakerGL : public CameraGLFixture<64>
{
protected:
    // The fixture keeps the material and destroys it in TearDown; a test must not destroy it
    // itself.
    Material* MakeSky(const char* source)
    {
        Material* material = Material::CreateMaterial(source, 0);
        m_Materials.push_back(material);
        return material;
    }
    void TearDown() override
    {
        // The materials go first, before the base class takes down what it set up for the test.
        for (Material* material : m_Materials)
            DestroySingleObject(material);
        CameraGLFixture<64>::TearDown();
    }
    std::vector<Material*> m_Materials;
    // As a member it is in force from before SetUp until after TearDown, so setup and cleanup run
    // in the same space as the test body.
    ScopedColorSpace m_Gamma{kGammaColorSpace};
};
} // namespace

TEST_F(AmbientProbeBakerGL, ConstantAndBlackSkiesOnFloatAnd8BitTargets)
{
    Material* sky = MakeSky(kConstantSky);
    const ColorRGBAf c(0.25f, 0.5f, 0.75f, 1.0f);
    for (const bool halfFloat : {true, false})
    {
        // Overriding the capability makes the same skies go through the half-float target and then
        // through the 8-bit one.
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf] = halfFloat;
        for (const ColorSpace space : {kGammaColorSpace, kLinearColorSpace})
        {
            // Set again on every round, because the second half of the loop body leaves the
            // material black.
            sky->SetColor(Kromel::FastPropertyName("_Color"), c);
            SphericalHarmonicsL2 probe;
            ASSERT_TRUE(AmbientProbeBaker::BakeAmbientProbe(sky, space, probe));
            const ColorRGBAf expected = space == kLinearColorSpace ? GammaToLinearSpace(c) : c;
            const float want[3] = {expected.r, expected.g, expected.b};
            // An 8-bit target can be off by half a step, 0.5 / 255 or about 0.002, before any
            // conversion, so it gets the wider tolerance.
            const float tolerance = halfFloat ? 2e-3f : 4e-3f;
            for (int ch = 0; ch < 3; ++ch)
                for (int k = 0; k < 9; ++k)
                    EXPECT_NEAR(k == 0 ? want[ch] : 0.0f, probe.sh[ch * 9 + k], tolerance)
                        << (halfFloat ? "half" : "8-bit") << " space " << space << " channel " << ch << " k " << k;

            // The probe still holds the coefficients of the coloured sky, so this bake also shows
            // that old values are replaced. Black has to give exact zeros, since each term is a
            // product with 0.
            sky->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(0, 0, 0, 1));
            ASSERT_TRUE(AmbientProbeBaker::BakeAmbientProbe(sky, space, probe));
            for (float value : probe.sh)
                EXPECT_EQ(0.0f, value);
        }
    }
    // Checked after all eight bakes, so one target kept by any of them would show.
    EXPECT_EQ(0, GetRenderBufferManager().GetTakenCount()) << "the face target goes back to the pool";
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

// Moving the horizon by one row of 128 on the four side faces changes about 0.7 percent of the
// sphere. For red, where the colours differ by 0.8, that shifts coefficient 0 by about 0.0056,
// just inside the 6e-3 allowed.
TEST_F(AmbientProbeBakerGL, TwoColourSkyMatchesTheProjection)
{
    Material* sky = MakeSky(kUpperLowerSky);
    sky->SetColor(Kromel::FastPropertyName("_Upper"), kUpper);
    sky->SetColor(Kromel::FastPropertyName("_Lower"), kLower);
    SphericalHarmonicsL2 probe;
    ASSERT_TRUE(AmbientProbeBaker::BakeAmbientProbe(sky, kGammaColorSpace, probe));
    double expected[27];
    ProjectDouble([](double, double y, double) { return UpperLower(y, kUpper, kLower); }, kSize, expected);
    // The rasterised horizon may differ from the texel centres' by a row.
    for (int k = 0; k < 27; ++k)
        EXPECT_NEAR(expected[k], probe.sh[k], 6e-3) << k;
    ExpectUpperLowerCoefficients(probe, kUpper, kLower, 1e-2f);
}

// Six passes are drawn face by face: +X gets pass 2, -X 3, +Y 4, -Y 5, +Z 0, -Z 1.
TEST_F(AmbientProbeBakerGL, SixSidedSkyIsDrawnFaceByFace)
{
    const std::string source = SixSidedSky();
    Material* sky = MakeSky(source.c_str());
    // The test stops here if a pass is missing, since the cases below pick faces by pass number.
    ASSERT_EQ(6, sky->GetPassCount());
    struct Case
    {
        int pass;
        int coefficient; // the linear term that turns positive: 1 y, 2 z, 3 x
        float sign;      // the term's sign towards the lit face
    };
    // Basis terms y, z, x carry the band signs -, +, -: the stored coefficient
    // of a lit +Y is positive (band -0.3257 times -0.4886 y).
    for (const Case& c : {Case{2, 3, 1.0f}, Case{3, 3, -1.0f}, Case{4, 1, 1.0f}, Case{5, 1, -1.0f}, Case{0, 2, 1.0f}, Case{1, 2, -1.0f}})
    {
        // One face is white and the other five are black, so each coefficient comes from that face
        // alone.
        for (int p = 0; p < 6; ++p)
            sky->SetColor(Kromel::FastPropertyName(("_C" + std::to_string(p)).c_str()),
                          p == c.pass ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(0, 0, 0, 1));
        SphericalHarmonicsL2 probe;
        ASSERT_TRUE(AmbientProbeBaker::BakeAmbientProbe(sky, kGammaColorSpace, probe));
        // The lit face covers a sixth of the sphere, and coefficient 0 is the average colour.
        EXPECT_NEAR(1.0f / 6.0f, probe.sh[0], 2e-3f) << "pass " << c.pass;
        for (int k = 1; k <= 3; ++k)
        {
            // The lit axis gives about 0.28 in size: twice the mean axis component over the face,
            // about 0.83, divided by 6. Multiplying by the sign lets one comparison serve opposite
            // faces. The other two axes cancel, as the face is symmetric about its centre.
            if (k == c.coefficient)
            {
                EXPECT_GT(probe.sh[k] * c.sign, 0.05f) << "pass " << c.pass;
            }
            else
            {
                EXPECT_NEAR(0.0f, probe.sh[k], 2e-3f) << "pass " << c.pass << " k " << k;
            }
        }
    }
}

// Each failure starts from a probe holding 3, so the zero afterwards must come from the failed
// bake itself.
TEST_F(AmbientProbeBakerGL, FailuresLeaveAZeroProbe)
{
    Material* sky = MakeSky(kConstantSky);
    SphericalHarmonicsL2 probe;
    probe.sh[0] = 3.0f;
    EXPECT_FALSE(AmbientProbeBaker::BakeAmbientProbe(nullptr, kGammaColorSpace, probe));
    EXPECT_EQ(0.0f, probe.sh[0]);

    RenderTexture::SetEnabled(false);
    probe.sh[0] = 3.0f;
    EXPECT_FALSE(AmbientProbeBaker::BakeAmbientProbe(sky, kGammaColorSpace, probe));
    EXPECT_EQ(0.0f, probe.sh[0]);
    // Switched back on so that the next failure comes from the missing pool and not from disabled
    // render textures.
    RenderTexture::SetEnabled(true);

    // No pool of temporary textures: the frame the bake opened is closed again.
    GetRenderBufferManager().Cleanup();
    RenderBufferManager::CleanupRenderBufferManager();
    probe.sh[0] = 3.0f;
    // An EXPECT and not an ASSERT: returning here would skip the line that creates the manager
    // again, and the fixture's cleanup would run without it.
    EXPECT_FALSE(AmbientProbeBaker::BakeAmbientProbe(sky, kGammaColorSpace, probe));
    RenderBufferManager::InitRenderBufferManager();
    EXPECT_EQ(0.0f, probe.sh[0]);
    EXPECT_FALSE(m_GL->IsInsideFrame()) << "a frame the bake opened is closed";
}

TEST_F(AmbientProbeBakerGL, RenderSettingsBakeOnlyFromASkyboxInSkyboxMode)
{
    RenderSettings& settings = m_Scope->objects.Make<RenderSettings>(CLASS_RenderSettings);
    Material* sky = MakeSky(kConstantSky);
    sky->SetColor(Kromel::FastPropertyName("_Color"), ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    settings.SetSkyboxMaterial(sky);

    // Trilight mode: nothing is baked.
    settings.m_AmbientMode = 1;
    // Zeroed probes make an unwanted bake visible, as this sky would put 0.5 into the first
    // coefficient.
    settings.m_AmbientProbe.SetZero();
    settings.m_AmbientProbeInGamma.SetZero();
    settings.CalculateAmbientProbeFromSkybox();
    EXPECT_EQ(0.0f, settings.m_AmbientProbe.sh[0]);

    settings.m_AmbientMode = 0;
    settings.CalculateAmbientProbeFromSkybox();
    // The player is in gamma space, so both stored probes hold the material's colour unconverted.
    // Index 18 is 2 * 9 + 0, the first coefficient of blue. The intensity appears only in the
    // final probe, not in the stored ones.
    EXPECT_NEAR(0.5f, settings.m_AmbientProbe.sh[0], 2e-3f);
    EXPECT_NEAR(1.0f, settings.m_AmbientProbeInGamma.sh[18], 2e-3f);
    EXPECT_NEAR(0.5f * settings.m_AmbientIntensity, settings.GetFinalAmbientProbe().sh[0], 3e-3f);

    // Within 1e-5 of both stored probes: they are kept as they are.
    const SphericalHarmonicsL2 baked = settings.m_AmbientProbe;
    // A nudge of 5e-6 is half the limit, yet large enough for the exact comparison below to tell
    // kept values from baked ones.
    for (float& value : settings.m_AmbientProbe.sh)
        value += 5e-6f;
    // Both probes must be near the bake for it to be dropped, so the gamma one gets the same
    // nudged values.
    settings.m_AmbientProbeInGamma = settings.m_AmbientProbe;
    const SphericalHarmonicsL2 nudged = settings.m_AmbientProbe;
    settings.CalculateAmbientProbeFromSkybox();
    EXPECT_TRUE(settings.m_AmbientProbe == nudged);
    // A larger difference takes the bake.
    settings.m_AmbientProbeInGamma.sh[7] += 1e-3f;
    // Only one value of the gamma probe is off, by a hundred times the limit, and that is enough
    // to take the bake. The 1e-6 tolerance then rules out the nudged values, which lie 5e-6 away.
    settings.CalculateAmbientProbeFromSkybox();
    for (int k = 0; k < 27; ++k)
        EXPECT_NEAR(baked.sh[k], settings.m_AmbientProbeInGamma.sh[k], 1e-6f) << k;

    // Without a skybox material the probe stays as it is.
    settings.SetSkyboxMaterial(nullptr);
    // The mode still asks for a skybox bake, so only the missing material can keep this 9 in
    // place.
    settings.m_AmbientProbe.sh[0] = 9.0f;
    settings.CalculateAmbientProbeFromSkybox();
    EXPECT_EQ(9.0f, settings.m_AmbientProbe.sh[0]);
}

// The ambient probe's face projection (camera/ambient_face_projection): six
// 128 x 128 "ARGB float" faces of a varied sky projected onto the nine
// spherical-harmonics terms per channel, against a plain loop doing the same
// projection in double precision.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/SkyboxGenerator.h"
#include "Runtime/Camera/AmbientProbeBaker.h"
#include "Runtime/Graphics/Image/Image.h"

namespace
{
// Side of each face in pixels. The faces are built with it and the plain loop takes its bounds and
// pixel spacing from it, so both stay in step when it changes.
const int kFace = 128;

struct Faces
{
    // Indexed by cube face, 0 to 5, in the order of kCubemapOrthoBases; both projections pair
    // images[face] with the axes of the same index.
    std::vector<Image*> images;
    Faces()
    {
        for (int face = 0; face < 6; ++face)
        {
            Image* image = new Image(kFace, kFace, kTexFormatARGBFloat);
            for (int i = 0; i < kFace; ++i)
            {
                float* row = reinterpret_cast<float*>(image->GetRowPtr(i));
                for (int j = 0; j < kFace; ++j)
                {
                    // Float 0 of a pixel is alpha and floats 1 to 3 are the colour. Red varies
                    // down the rows and green along the columns, both between 0.1 and 0.9; blue
                    // rises along the diagonal from 0.3 to 0.808. The face number shifts the phase
                    // of red and green, so the faces differ.
                    row[j * 4 + 0] = 1.0f;
                    row[j * 4 + 1] = 0.5f + 0.4f * std::sin(0.1f * i + face);
                    row[j * 4 + 2] = 0.5f + 0.4f * std::cos(0.07f * j - face);
                    row[j * 4 + 3] = 0.3f + 0.002f * (i + j);
                }
            }
            images.push_back(image);
        }
    }
};

const Faces& TheFaces()
{
    // Built on the first call and shared by both benchmarks, which call this before their loops so
    // that filling the images is not timed.
    static Faces s_Faces;
    return s_Faces;
}

void AmbientFaceProjectionEngine(benchmark::State& state)
{
    const Faces& faces = TheFaces();
    for (auto _ : state)
    {
        SphericalHarmonicsL2 result;
        // Each iteration starts again from zero terms, and the six calls below all go through the
        // one processor.
        result.SetZero();
        CalculateAmbientFaceProcessor processor(result, kGammaColorSpace);
        for (int face = 0; face < 6; ++face)
            processor(*faces.images[face], face, kCubemapOrthoBases[face][0], kCubemapOrthoBases[face][1], -kCubemapOrthoBases[face][2]);
        benchmark::DoNotOptimize(result);
    }
}

// The same projection written plainly in double precision.
__attribute__((noinline)) void ProjectNaive(const Faces& faces, double out[27])
{
    // Both tables follow the order of basis below: 1, y, z, x, xy, yz, zz, xz, xx-yy. The minus
    // signs at 1, 3, 5 and 7 stand in both tables and cancel in the product, so a sign changed in
    // one table alone would flip that term.
    const double scaleOf[9] = {0.2820948, -0.48860252, 0.48860252, -0.48860252, 1.0925485, -1.0925485, 0.9461747, -1.0925485, 0.54627424};
    const double band[9] = {0.28209478, -0.32573497, 0.32573497, -0.32573497, 0.2731371, -0.2731371, 0.07884789, -0.2731371, 0.13656855};
    for (int k = 0; k < 27; ++k)
        out[k] = 0.0;
    for (int face = 0; face < 6; ++face)
    {
        // The third axis is negated just as in the engine's call; otherwise the two would project
        // different skies.
        const Vector3f u = kCubemapOrthoBases[face][0], v = kCubemapOrthoBases[face][1], f = -kCubemapOrthoBases[face][2];
        double sums[27] = {};
        double total = 0.0;
        for (int i = 0; i < kFace; ++i)
        {
            const float* row = reinterpret_cast<const float*>(faces.images[face]->GetRowPtr(i));
            for (int j = 0; j < kFace; ++j)
            {
                // Pixel centres on a face spanning -1 to 1: column 0 gives 1/128 - 1 = -0.9921875
                // and column 127 gives +0.9921875.
                const double s = (2.0 * j + 1.0) / kFace - 1.0, t = (2.0 * i + 1.0) / kFace - 1.0;
                const double r2 = s * s + t * t + 1.0;
                // Weight by the solid angle a pixel covers: nearly 4 at the middle of the face and
                // about 0.78 in a corner, where r2 is about 2.97. The constant 4 has no effect on
                // the result, since the sums are divided by the total of the same weights.
                const double w = 4.0 / (r2 * std::sqrt(r2));
                double x = s * u.x + t * v.x + f.x, y = s * u.y + t * v.y + f.y, z = s * u.z + t * v.z + f.z;
                const double length = std::sqrt(x * x + y * y + z * z);
                x /= length, y /= length, z /= length;
                const double basis[9] = {1.0, y, z, x, x * y, y * z, z * z - 1.0 / 3.0, x * z, x * x - y * y};
                for (int ch = 0; ch < 3; ++ch)
                {
                    // The 1 skips alpha, so ch 0 to 2 are red, green and blue, and each channel
                    // owns nine consecutive sums.
                    const double c = row[j * 4 + 1 + ch] * w;
                    for (int k = 0; k < 9; ++k)
                        sums[ch * 9 + k] += c * basis[k] * scaleOf[k];
                }
                total += w;
            }
        }
        // Dividing by the face's own total gives each face exactly a sixth of the sphere, 4 pi /
        // 6, despite the pixel grid. For a white sky, term 0 gets 0.2820948 * 0.28209478 * 12.566
        // / 6 = 1/6 from each face, so the six add up to 1.
        for (int k = 0; k < 27; ++k)
            out[k] += sums[k] * band[k % 9] * (12.566370614359172 / total) / 6.0;
    }
}

void AmbientFaceProjectionNaive(benchmark::State& state)
{
    const Faces& faces = TheFaces();
    for (auto _ : state)
    {
        double out[27];
        ProjectNaive(faces, out);
        benchmark::DoNotOptimize(out);
    }
}
} // namespace

BENCHMARK(AmbientFaceProjectionEngine)->Name("camera/ambient_face_projection/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(AmbientFaceProjectionNaive)->Name("camera/ambient_face_projection/naive")->Unit(benchmark::kMicrosecond);

/*
 * Accumulates ambient and directional light as spherical harmonics coefficients per colour
 * channel, and converts between the order-1 and order-2 forms. Each channel's coefficients lie
 * together, red first, then green and blue. The order-2 coefficients are stored scaled by
 * kNormalizationConstants. LinearToGammaSpace takes that scale off, applies a cubic with the help
 * of a table of basis products, and puts the scale back. The table is built by numeric integration
 * on first use and only read after that.
 */
#include "Runtime/Math/SphericalHarmonics.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The signs match those of the basis functions, so they cancel in AddDirectionalLight, where basis
// and constant are multiplied.
const float SphericalHarmonicsL2::kNormalizationConstants[kCoeffCount] = {0.2820948f,  -0.3257350f, 0.3257350f,  -0.3257350f, 0.2731371f,
                                                                          -0.2731371f, 0.0788479f,  -0.2731371f, 0.1365685f};

namespace
{
// Order-1 value i of a channel sits at this order-2 index (constant, x, y, z).
const int kL1ToL2[SphericalHarmonicsL1::kCoeffCount] = {0, 3, 1, 2};

const float kPlainScaleBand0 = 0.2820948f;   // 1/(2·sqrt(pi))
const float kPlainScaleBand12 = 0.33820426f; // 17/(16·pi)
// The reciprocal of kPlainScaleBand12: the order-1 and order-2 terms of a directional light become
// colour times basis[j] once LinearToGammaSpace has rescaled them.
const float kDirectionalScale = 2.956793f;   // 16·pi/17

// Coefficients of the gamma cubic p(x) = 2.3·x - 2.05455·x² + 0.754545·x³.
const float kGammaC1 = 2.3f;
// The cubic has no constant term, so p(0) = 0, and the three factors add up to 0.999995, so p(1)
// is about 1.
const float kGammaC2 = -2.05455f;
const float kGammaC3 = 0.754545f;

// One non-zero triple-product integral of the basis functions i, j and k.
struct TripleProduct
{
    uint8_t i, j, k;
    float value;
};

struct ProductTable
{
    // Room for all 9 * 9 * 9 = 729 triples. Only the first count entries are set; the rest are
    // uninitialised.
    TripleProduct entries[SphericalHarmonicsL2::kCoeffCount * SphericalHarmonicsL2::kCoeffCount * SphericalHarmonicsL2::kCoeffCount];
    int count;
};

// The integrals over the sphere of Y_i·Y_j·Y_k. The integrands are polynomials
// of degree 6 on the sphere, which 5-point Gauss-Legendre in z times 8 equally
// spaced azimuths integrates exactly.
ProductTable BuildProductTable()
{
    const double kPi = 3.14159265358979323846;
    const double kNodes[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831, 0.9061798459386640};
    const double kWeights[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889, 0.4786286704993665, 0.2369268850561891};
    const int kAzimuths = 8;
    const int n = SphericalHarmonicsL2::kCoeffCount;

    double integrals[9][9][9] = {};
    for (int zi = 0; zi < 5; ++zi)
    {
        double z = kNodes[zi];
        // The radius of the circle at height z, which puts each sample point on the unit sphere.
        double radius = std::sqrt(1.0 - z * z);
        for (int a = 0; a < kAzimuths; ++a)
        {
            double phi = 2.0 * kPi * a / kAzimuths;
            // The node weights add up to 2, so all samples together weigh 4 * pi, the area of the
            // sphere.
            double w = kWeights[zi] * 2.0 * kPi / kAzimuths;
            float basis[9];
            EvaluateSphericalHarmonicsBasis(Vector3f((float)(radius * std::cos(phi)), (float)(radius * std::sin(phi)), (float)z), basis);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    for (int k = 0; k < n; ++k)
                        integrals[i][j][k] += w * basis[i] * basis[j] * basis[k];
        }
    }

    ProductTable table;
    table.count = 0;
    // Integrals that are zero in theory come out as tiny rounding residue, which the threshold
    // drops. Each ordering of a triple gets its own entry, so Multiply needs no special case for
    // swapped indices.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                if (std::fabs(integrals[i][j][k]) > 1e-6)
                    table.entries[table.count++] = {(uint8_t)i, (uint8_t)j, (uint8_t)k, (float)integrals[i][j][k]};
    return table;
}

const ProductTable& GetProductTable()
{
    // Thread-safe on first use.
    static const ProductTable s_Table = BuildProductTable();
    return s_Table;
}

// out = the product of the functions a and b, projected back onto order 2.
void Multiply(const float* a, const float* b, float* out)
{
    const ProductTable& table = GetProductTable();
    // out is cleared before a and b are read, so it must not overlap either of them.
    for (int k = 0; k < SphericalHarmonicsL2::kCoeffCount; ++k)
        out[k] = 0.0f;
    for (int e = 0; e < table.count; ++e)
    {
        const TripleProduct& t = table.entries[e];
        // Two constant functions with coefficient 2 give 0.2820948 * 2 * 2 = 1.128 in out[0].
        // Parts of the product above order 2 have no entry and are lost.
        out[t.k] += t.value * a[t.i] * b[t.j];
    }
}
} // namespace

// d must be unit length. For (0, 0, 1) the non-zero values are out[0] = 0.282, out[2] = 0.489 and
// out[6] = 0.631.
void EvaluateSphericalHarmonicsBasis(const Vector3f& d, float out[SphericalHarmonicsL2::kCoeffCount])
{
    out[0] = 0.2820948f;
    out[1] = -0.4886025f * d.y;
    out[2] = 0.4886025f * d.z;
    out[3] = -0.4886025f * d.x;
    out[4] = 1.0925485f * d.x * d.y;
    out[5] = -1.0925485f * d.y * d.z;
    out[6] = 0.9461747f * (d.z * d.z - 0.33333334f);
    out[7] = -1.0925485f * d.x * d.z;
    out[8] = 0.5462742f * (d.x * d.x - d.y * d.y);
}

void SphericalHarmonicsL2::SetZero()
{
    std::memset(sh, 0, sizeof(sh));
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
    return *this;
}

// Weights are used as given. For a blend, start from SetZero and pass weights that add up to 1.
void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

// Touches only the constant and linear terms; the five order-2 terms of each channel keep their
// values.
void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL1& other, float weight)
{
    for (int c = 0; c < kColorChannelCount; ++c)
        for (int i = 0; i < SphericalHarmonicsL1::kCoeffCount; ++i)
            sh[c * kCoeffCount + kL1ToL2[i]] += other.sh[c * SphericalHarmonicsL1::kCoeffCount + i] * weight;
}

void SphericalHarmonicsL2::Expand(const SphericalHarmonicsL1& other)
{
    SetZero();
    AddWeighted(other, 1.0f);
}

// Ambient light is the same from every direction, so only the constant term of each channel grows.
// Alpha is ignored.
void SphericalHarmonicsL2::AddAmbientLight(const ColorRGBAf& color)
{
    sh[0] += color.r;
    sh[kCoeffCount] += color.g;
    sh[2 * kCoeffCount] += color.b;
}

// Adds to what is there, so several lights can be summed. The direction must be unit length. White
// light along +z adds 2.9568 * 0.2821 * 0.2821 = 0.235 to coefficient 0 and 2.9568 * 0.4886 *
// 0.3257 = 0.471 to coefficient 2.
void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color)
{
    float basis[kCoeffCount];
    EvaluateSphericalHarmonicsBasis(direction, basis);
    for (int c = 0; c < kColorChannelCount; ++c)
    {
        float s = color[c] * kDirectionalScale;
        for (int j = 0; j < kCoeffCount; ++j)
            sh[c * kCoeffCount + j] += s * basis[j] * kNormalizationConstants[j];
    }
}

// The cubic is not linear, so converting two lights separately and adding them differs from
// converting their sum: add all lights first, then call this once.
void SphericalHarmonicsL2::LinearToGammaSpace()
{
    for (int c = 0; c < kColorChannelCount; ++c)
    {
        float* coeffs = sh + c * kCoeffCount;
        float f[kCoeffCount];
        for (int j = 0; j < kCoeffCount; ++j)
            f[j] = coeffs[j] / kNormalizationConstants[j] * (j == 0 ? kPlainScaleBand0 : kPlainScaleBand12);

        float squared[kCoeffCount];
        float cubed[kCoeffCount];
        Multiply(f, f, squared);
        // The cube is built from the square already cut back to order 2, so it is an
        // approximation.
        Multiply(f, squared, cubed);

        for (int j = 0; j < kCoeffCount; ++j)
        {
            float r = kGammaC1 * f[j] + kGammaC2 * squared[j] + kGammaC3 * cubed[j];
            // Exactly undoes the scaling applied to f above; the two must change together.
            coeffs[j] = r * kNormalizationConstants[j] / (j == 0 ? kPlainScaleBand0 : kPlainScaleBand12);
        }
    }
}

bool SphericalHarmonicsL2::operator==(const SphericalHarmonicsL2& other) const
{
    for (int i = 0; i < kFloatCount; ++i)
        if (sh[i] != other.sh[i])
            return false;
    return true;
}

void SphericalHarmonicsL1::SetZero()
{
    std::memset(sh, 0, sizeof(sh));
}

void SphericalHarmonicsL1::AddWeighted(const SphericalHarmonicsL1& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

// Overwrites all coefficients and drops the order-2 terms. Expand followed by Shrink gives the
// same values back, but the reverse loses those terms.
void SphericalHarmonicsL1::Shrink(const SphericalHarmonicsL2& other)
{
    for (int c = 0; c < kColorChannelCount; ++c)
        for (int i = 0; i < kCoeffCount; ++i)
            sh[c * kCoeffCount + i] = other.sh[c * SphericalHarmonicsL2::kCoeffCount + kL1ToL2[i]];
}

// Spherical harmonics: layout, lights, order conversions and the gamma transform.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/SphericalHarmonics.h"

namespace
{
// Tests that build up coefficients through the Add calls begin with this cleared set, so their
// expected values need no starting offset.
SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}

// The real SH basis written out from its polynomials (unit direction).
void Basis(double x, double y, double z, double* out)
{
    // The order is the constant, then y, z, x, then the five quadratic terms. The tests index each
    // channel's nine coefficients in this order, so a reordering here would break the comparison
    // with the engine.
    out[0] = 0.28209479;
    out[1] = -0.48860251 * y;
    out[2] = 0.48860251 * z;
    out[3] = -0.48860251 * x;
    out[4] = 1.09254843 * x * y;
    out[5] = -1.09254843 * y * z;
    out[6] = 0.31539157 * (3 * z * z - 1);
    out[7] = -1.09254843 * x * z;
    out[8] = 0.54627422 * (x * x - y * y);
}

// Projection of a function of direction onto the basis by a fine midpoint rule
// in cos θ (error about 1e-6 here) and equal steps in φ (exact for these
// trigonometric polynomials): independent of the engine's product tables.
template <class F> void Project(F function, double* out)
{
    const int kRings = 2048, kSegments = 64;
    for (int j = 0; j < 9; ++j)
        out[j] = 0.0;
    for (int i = 0; i < kRings; ++i)
    {
        // Midpoints keep z away from the poles: the first ring lies at -1 + 0.5 * 2 / 2048, about
        // -0.99951, so r is never zero.
        double z = -1.0 + (i + 0.5) * 2.0 / kRings;
        double r = std::sqrt(1.0 - z * z);
        for (int k = 0; k < kSegments; ++k)
        {
            double phi = (k + 0.5) * 2.0 * M_PI / kSegments;
            double x = r * std::cos(phi), y = r * std::sin(phi);
            double b[9];
            Basis(x, y, z, b);
            double value = function(x, y, z);
            // Equal steps in z cut the sphere into bands of equal area, so every sample has the
            // same weight. The 2048 * 64 weights add up to 4π, the area of the unit sphere.
            double weight = (2.0 / kRings) * (2.0 * M_PI / kSegments);
            for (int j = 0; j < 9; ++j)
                out[j] += value * b[j] * weight;
        }
    }
}
} // namespace

TEST(SphericalHarmonics, AmbientLight)
{
    SphericalHarmonicsL2 sh = Zero();
    sh.AddAmbientLight(ColorRGBAf(1.0f, 0.5f, 0.25f, 0.0f));
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
    {
        // The channels lie one after the other, nine values each, so the constant terms sit at 0,
        // 9 and 18. An ambient colour arrives there unscaled and leaves the other coefficients at
        // zero.
        float expected = i == 0 ? 1.0f : i == 9 ? 0.5f : i == 18 ? 0.25f : 0.0f;
        EXPECT_EQ(expected, sh.sh[i]) << i;
    }
    // This compares addresses, not values: GetPtr must point into sh itself, at the start of the
    // green block.
    EXPECT_EQ(sh.sh + 9, sh.GetPtr(SphericalHarmonics::kGreen));
}

TEST(SphericalHarmonics, DirectionalLightAlongZ)
{
    SphericalHarmonicsL2 sh = Zero();
    sh.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    for (int c = 0; c < 3; ++c)
    {
        for (int j = 0; j < 9; ++j)
        {
            float v = sh.sh[c * 9 + j];
            // With x = y = 0 the functions 1, 3, 4, 5, 7 and 8 vanish, because each has a factor x
            // or y or is x² - y². That leaves the constant, z, and 3z² - 1, which is 2 here.
            if (j == 0 || j == 2 || j == 6)
            {
                EXPECT_NE(0.0f, v);
            }
            else
            {
                // The equality is exact, but a negative zero passes too, since -0.0f == 0.0f.
                EXPECT_EQ(0.0f, v) << c << " " << j;
            }
        }
        // The product is about 0.4706. Its middle factor is the basis function of z taken at z =
        // 1.
        EXPECT_NEAR(2.956793f * 0.4886025f * 0.3257350f, sh.sh[c * 9 + 2], 1e-6f);
    }
}

TEST(SphericalHarmonics, OrderOneRoundTrip)
{
    // Distinct values make any swapped slot show up: red gets constant 1, x = 2, y = 3 and z = 4,
    // which explains the 3, 4, 2 expected below.
    SphericalHarmonicsL1 l1;
    for (int i = 0; i < SphericalHarmonicsL1::kFloatCount; ++i)
        l1.sh[i] = (float)(i + 1);
    SphericalHarmonicsL2 l2;
    l2.Expand(l1);
    // Order 1 holds (constant, x, y, z); order 2 keeps y, z, x at 1, 2, 3.
    EXPECT_EQ(3.0f, l2.sh[1]);
    EXPECT_EQ(4.0f, l2.sh[2]);
    EXPECT_EQ(2.0f, l2.sh[3]);
    EXPECT_EQ(0.0f, l2.sh[4]);
    SphericalHarmonicsL1 back;
    back.Shrink(l2);
    for (int i = 0; i < SphericalHarmonicsL1::kFloatCount; ++i)
        EXPECT_EQ(l1.sh[i], back.sh[i]);

    // Index 13 is 9 + 4, green's first quadratic coefficient, for which order 1 has no slot.
    l2.sh[13] = 5.0f; // a band-2 value is dropped
    back.Shrink(l2);
    for (int i = 0; i < SphericalHarmonicsL1::kFloatCount; ++i)
        EXPECT_EQ(l1.sh[i], back.sh[i]);

    SphericalHarmonicsL2 sum = Zero();
    sum.AddWeighted(l1, 2.0f);
    // Index 13 still holds the 5 written above, which l1 never contained, so zero is expected
    // there. Elsewhere, adding an order 1 set with weight 2 must equal expanding it and doubling
    // the result.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_EQ(2.0f * (i == 13 ? 0.0f : l2.sh[i]), sum.sh[i]);
}

TEST(SphericalHarmonics, LinearToGammaOfConstants)
{
    SphericalHarmonicsL2 sh = Zero();
    sh.LinearToGammaSpace();
    // The polynomial has no constant term, so black must stay exactly black, without a tolerance.
    for (float v : sh.sh)
        EXPECT_EQ(0.0f, v);

    for (float c : {1.0f, 0.25f, 3.0f})
    {
        sh = Zero();
        sh.AddAmbientLight(ColorRGBAf(c, c, c, 1));
        sh.LinearToGammaSpace();
        // For a constant signal the transform shrinks to a scalar cubic. Its factors are the
        // 2.05455 and 0.754545 of the quadrature test times 0.2820948 and its square. With c =
        // 0.25 the sum is 0.575 - 0.0362236 + 0.0009382 = 0.5397146.
        float expected = 2.3f * c - 0.5795779f * c * c + 0.0600448f * c * c * c;
        for (int ch = 0; ch < 3; ++ch)
        {
            // The tolerance is relative for results above 1, such as about 3.305 for c = 3, and
            // stays at 1e-5 below that.
            EXPECT_NEAR(expected, sh.sh[ch * 9], 1e-5f * std::max(1.0f, expected)) << c;
            for (int j = 1; j < 9; ++j)
                EXPECT_NEAR(0.0f, sh.sh[ch * 9 + j], 1e-6f);
        }
    }
    sh = Zero();
    sh.AddAmbientLight(ColorRGBAf(1, 1, 1, 1));
    sh.LinearToGammaSpace();
    EXPECT_NEAR(1.7804669f, sh.sh[0], 1e-5f);
}

TEST(SphericalHarmonics, LinearToGammaMatchesQuadratureOfTheProducts)
{
    // An ambient term plus two lights, in all three channels differently.
    SphericalHarmonicsL2 sh = Zero();
    sh.AddAmbientLight(ColorRGBAf(0.2f, 0.1f, 0.3f, 1));
    sh.AddDirectionalLight(Normalize(Vector3f(1, 2, -0.5f)), ColorRGBAf(0.6f, 0.3f, 0.1f, 1));
    sh.AddDirectionalLight(Normalize(Vector3f(-1, 0.2f, 0.7f)), ColorRGBAf(0.1f, 0.5f, 0.4f, 1));
    // The conversion works in place, so it runs on a copy; the reference values below are computed
    // from the unconverted sh.
    SphericalHarmonicsL2 converted = sh;
    converted.LinearToGammaSpace();

    const double scale0 = 0.2820948, scaleRest = 0.33820426;
    for (int ch = 0; ch < 3; ++ch)
    {
        double f[9];
        // Dividing by the normalisation constant and applying the scale turns a stored value into
        // a plain coefficient of Basis. The computation of expected undoes both steps in reverse,
        // so the two must change together.
        for (int j = 0; j < 9; ++j)
            f[j] = sh.sh[ch * 9 + j] / SphericalHarmonicsL2::kNormalizationConstants[j] * (j == 0 ? scale0 : scaleRest);
        auto evaluate = [](const double* coeffs, double x, double y, double z)
        {
            double b[9];
            Basis(x, y, z, b);
            double sum = 0.0;
            for (int j = 0; j < 9; ++j)
                sum += coeffs[j] * b[j];
            return sum;
        };
        // g = the square projected to order 2, h = f·g projected.
        double g[9], h[9];
        // The square is cut back to nine coefficients before it is multiplied by f again. Hence h
        // is not the projection of f³, and integrating the cube directly would give other numbers.
        Project([&](double x, double y, double z) { return std::pow(evaluate(f, x, y, z), 2.0); }, g);
        Project([&](double x, double y, double z) { return evaluate(f, x, y, z) * evaluate(g, x, y, z); }, h);
        for (int j = 0; j < 9; ++j)
        {
            // The cubic is applied to each coefficient separately, with g and h standing for the
            // second and third powers.
            double r = 2.3 * f[j] - 2.05455 * g[j] + 0.754545 * h[j];
            double expected = r * SphericalHarmonicsL2::kNormalizationConstants[j] / (j == 0 ? scale0 : scaleRest);
            EXPECT_NEAR(expected, converted.sh[ch * 9 + j], 2e-4) << "channel " << ch << " coefficient " << j;
        }
    }
}

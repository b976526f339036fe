// Order-2 and order-1 spherical harmonics (SH) lighting, three colour channels.
// Coefficients are stored channel-major and premultiplied by
// kNormalizationConstants (basis constant times the clamped-cosine factor of
// the band), so a constant ambient colour c is stored as c in coefficient 0.
#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

namespace SphericalHarmonics
{
enum ColorChannel
{
    kRed = 0,
    kGreen = 1,
    kBlue = 2,
};
}

struct SphericalHarmonicsL1;

struct SphericalHarmonicsL2
{
    static constexpr int kCoeffCount = 9;
    static constexpr int kColorChannelCount = 3;
    static constexpr int kFloatCount = kCoeffCount * kColorChannelCount;

    static const float kNormalizationConstants[kCoeffCount];

    float sh[kFloatCount];

    // Serialized as "SphericalHarmonicsL2": 27 "float" fields "sh[ 0]" ...
    // "sh[26]" in storage order.
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kFloatCount] = {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]",
                                                        "sh[ 7]", "sh[ 8]", "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]",
                                                        "sh[14]", "sh[15]", "sh[16]", "sh[17]", "sh[18]", "sh[19]", "sh[20]",
                                                        "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < kFloatCount; ++i)
            transfer.Transfer(sh[i], kNames[i]);
    }

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    void AddWeighted(const SphericalHarmonicsL1& other, float weight);
    void Expand(const SphericalHarmonicsL1& other);

    float* GetPtr(SphericalHarmonics::ColorChannel channel) { return sh + kCoeffCount * (int)channel; }
    const float* GetPtr(SphericalHarmonics::ColorChannel channel) const { return sh + kCoeffCount * (int)channel; }

    void AddAmbientLight(const ColorRGBAf& color);
    // direction is expected to be unit length.
    void AddDirectionalLight(const Vector3f& direction, const ColorRGBAf& color);
    // Applies an approximation of x^(1/2.2) to the lighting function itself.
    void LinearToGammaSpace();

    bool operator==(const SphericalHarmonicsL2& other) const;
    bool operator!=(const SphericalHarmonicsL2& other) const { return !(*this == other); }
};

struct SphericalHarmonicsL1
{
    static constexpr int kCoeffCount = 4;
    static constexpr int kColorChannelCount = 3;
    static constexpr int kFloatCount = kCoeffCount * kColorChannelCount;

    // Per channel: constant, x, y, z.
    float sh[kFloatCount];

    void SetZero();
    void AddWeighted(const SphericalHarmonicsL1& other, float weight);
    void Shrink(const SphericalHarmonicsL2& other);
};

// The real SH basis (with its signs) at a unit direction, nine values.
void EvaluateSphericalHarmonicsBasis(const Vector3f& direction, float out[SphericalHarmonicsL2::kCoeffCount]);

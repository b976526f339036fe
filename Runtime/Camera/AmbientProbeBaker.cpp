/*
 * Renders a skybox once per cube face into a small temporary target and turns the pixels into
 * order-2 spherical harmonics. BakeAmbientProbe owns the device side: it opens a frame if none is
 * open, borrows the target, saves the render state, and undoes these steps on each way out. After
 * each draw the face is read back and passed to the processor, which converts colours, sums them
 * row by row through ProjectRow and adds the scaled sums to the result. Because faces are added,
 * the result has to be zero before the first one.
 */
#include "Runtime/Camera/AmbientProbeBaker.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/SkyboxGenerator.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

namespace
{
const int kFaceSize = 128;

// The band factors of the order-2 basis (the clamped-cosine convolution
// folded in), the same as the spherical harmonics' own.
const float kBandFactors[9] = {0.28209478f, -0.32573497f, 0.32573497f, -0.32573497f, 0.2731371f,
                               -0.2731371f, 0.07884789f,  -0.2731371f, 0.13656855f};

// Cube faces (+X, -X, +Y, -Y, +Z, -Z) to the six-sided skybox's passes.
const int kSkyboxFaceOfCubeFace[6] = {2, 3, 4, 5, 0, 1};

// Applied to colours before they are summed. The gamma curve is not linear, so converting the
// finished sums would give different numbers.
enum class Conversion
{
    kNone,
    kToLinear,
    kToGamma
};

// Totals for one face. Rows are summed in float and collected here in double, which keeps rounding
// errors from building up over many rows.
struct FaceSums
{
    double coeffs[3][9] = {};
    double weight = 0.0;
};

// The basis' constant factors, applied to the sums rather than per texel.
const float kBasisScale[9] = {0.2820948f,  -0.48860252f, 0.48860252f, -0.48860252f, 1.0925485f,
                              -1.0925485f, 0.9461747f,   -1.0925485f, 0.54627424f};

// Four floats in one register (GCC and Clang vector extension): a texel's
// A, R, G, B weighted together.
typedef float Float4 __attribute__((vector_size(16)));

// Adds one row of texels; argb holds the row's colours, four floats each
// (A, R, G, B; A is summed too and dropped). With orthonormal axes
// |s u + t v + f| is sqrt(s^2 + t^2 + 1), so one reciprocal square root
// gives both the direction and the solid-angle weight.
void ProjectRow(const float* argb, int size, float t, const Vector3f& u, const Vector3f& v, const Vector3f& f, bool orthonormal,
                FaceSums& sums)
{
    // Samples lie at texel centres. For size 128, start is -0.9921875 and step is 0.015625, so the
    // last sample is at +0.9921875. The caller computes t with the same formula, and both divide
    // by size - 1, so size must be at least 2.
    const float step = 2.0f * (1.0f - 1.0f / size) / (size - 1);
    const float start = 1.0f / size - 1.0f;
    const Vector3f rowBase = t * v + f;
    Float4 c0 = {}, c1 = {}, c2 = {}, c3 = {}, c4 = {}, c5 = {}, c6 = {}, c7 = {}, c8 = {};
    float rowWeight = 0.0f;
    for (int j = 0; j < size; ++j)
    {
        const float s = j * step + start;
        const float r2 = s * s + t * t + 1.0f;
        const float invR = 1.0f / std::sqrt(r2);
        // A texel's solid angle shrinks with the cube of its distance: 4 at the face centre, about
        // 0.77 near a corner. The factor 4 cancels out, since the sums are later divided by the
        // total weight.
        const float wt = 4.0f * invR * invR * invR;
        const Vector3f d = s * u + rowBase;
        const float inv = orthonormal ? invR : 1.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const float x = d.x * inv, y = d.y * inv, z = d.z * inv;
        Float4 value;
        // Copying makes no demand on alignment; reading through a Float4 pointer would need rows
        // aligned to 16 bytes.
        std::memcpy(&value, argb + static_cast<size_t>(j) * 4, sizeof(value));
        value *= wt;
        // The order of these nine terms must match kBasisScale and kBandFactors, which are applied
        // by index.
        c0 += value;
        c1 += value * y;
        c2 += value * z;
        c3 += value * x;
        c4 += value * (x * y);
        c5 += value * (y * z);
        // The third is subtracted here because a later scale cannot add a constant: 0.9461747
        // times this term is 0.9461747 z^2 - 0.3153916.
        c6 += value * (z * z - 0.33333334f);
        c7 += value * (x * z);
        c8 += value * (x * x - y * y);
        rowWeight += wt;
    }
    const Float4 c[9] = {c0, c1, c2, c3, c4, c5, c6, c7, c8};
    // Lane 0 is A, so channel ch is found in lane ch + 1.
    for (int ch = 0; ch < 3; ++ch)
        for (int k = 0; k < 9; ++k)
            sums.coeffs[ch][k] += c[k][ch + 1];
    sums.weight += rowWeight;
}

// Decides whether ProjectRow may reuse the reciprocal length it has for the weight. Axes that fail
// the test still work, at the cost of a second square root per texel.
bool IsOrthonormal(const Vector3f& u, const Vector3f& v, const Vector3f& f)
{
    const auto near = [](float a, float b) { return std::fabs(a - b) < 1e-5f; };
    return near(Dot(u, u), 1.0f) && near(Dot(v, v), 1.0f) && near(Dot(f, f), 1.0f) && near(Dot(u, v), 0.0f) && near(Dot(u, f), 0.0f) &&
           near(Dot(v, f), 0.0f);
}

float Convert(float value, Conversion conversion)
{
    switch (conversion)
    {
    case Conversion::kToLinear:
        return GammaToLinearSpace(value);
    case Conversion::kToGamma:
        return LinearToGammaSpace(value);
    default:
        return value;
    }
}
} // namespace

void CalculateAmbientFaceProcessor::operator()(ImageReference& image, int, const Vector3f& axisU, const Vector3f& axisV,
                                               const Vector3f& faceDirection)
{
    const TextureFormat format = image.GetFormat();
    const int size = image.GetWidth();
    // The loops below know just these two texel layouts, and one size serves for rows and columns.
    // An early return leaves the result as it was.
    if ((format != kTexFormatARGBFloat && format != kTexFormatARGB32) || size < 2 || image.GetHeight() != size ||
        image.GetImageData() == nullptr)
        return;
    const bool playerLinear = Kromel::GetShaderColorSpace() == kLinearColorSpace;
    // Bytes are taken as gamma values whatever the player's colour space. Floats are taken to be
    // in the player's space, so they change only if the requested space differs: a linear player
    // asked for gamma converts to gamma.
    Conversion conversion = Conversion::kNone;
    if (format == kTexFormatARGB32)
        conversion = m_ColorSpace == kLinearColorSpace ? Conversion::kToLinear : Conversion::kNone;
    else if (playerLinear && m_ColorSpace == kGammaColorSpace)
        conversion = Conversion::kToGamma;
    else if (!playerLinear && m_ColorSpace == kLinearColorSpace)
        conversion = Conversion::kToLinear;

    // Bytes go through a table; floats are converted one by one.
    float byteTable[256];
    // A face of 128 by 128 has 49152 colour values but at most 256 distinct ones. For float images
    // the table stays unset and is not read.
    if (format == kTexFormatARGB32)
        for (int i = 0; i < 256; ++i)
            byteTable[i] = Convert(i / 255.0f, conversion);

    FaceSums sums;
    const bool orthonormal = IsOrthonormal(axisU, axisV, faceDirection);
    const float step = 2.0f * (1.0f - 1.0f / size) / (size - 1);
    const float start = 1.0f / size - 1.0f;
    std::vector<float> row(static_cast<size_t>(size) * 4, 0.0f);
    for (int i = 0; i < size; ++i)
    {
        const uint8_t* line = image.GetRowPtr(i);
        const float* argb = row.data();
        // Floats that need no conversion are read in place; the other cases fill row, whose A
        // entries stay zero.
        if (format == kTexFormatARGBFloat && conversion == Conversion::kNone)
            argb = reinterpret_cast<const float*>(line);
        else if (format == kTexFormatARGBFloat)
        {
            const float* texels = reinterpret_cast<const float*>(line);
            for (int j = 0; j < size; ++j)
                for (int ch = 1; ch < 4; ++ch)
                    row[j * 4 + ch] = Convert(texels[j * 4 + ch], conversion);
        }
        else
        {
            for (int j = 0; j < size; ++j)
                for (int ch = 1; ch < 4; ++ch)
                    row[j * 4 + ch] = byteTable[line[j * 4 + ch]];
        }
        ProjectRow(argb, size, i * step + start, axisU, axisV, faceDirection, orthonormal, sums);
    }
    // Written as a negation so that a NaN weight returns as well.
    if (!(sums.weight > 0.0))
        return;
    // Each face contributes a sixth of the sphere. For a constant sky of 1, coefficient 0 gets
    // 12.566371 / 6 * 0.2820948 * 0.28209478, about 0.1667 per face, and six faces add up to 1.
    const double scale = (12.566371 / sums.weight) / 6.0;
    for (int ch = 0; ch < 3; ++ch)
        for (int k = 0; k < 9; ++k)
            m_Result.sh[ch * 9 + k] += static_cast<float>(sums.coeffs[ch][k] * kBasisScale[k] * kBandFactors[k] * scale);
}

bool AmbientProbeBaker::BakeAmbientProbe(Material* skybox, ColorSpace colorSpace, SphericalHarmonicsL2& result)
{
    result.SetZero();
    if (skybox == nullptr || !RenderTexture::IsEnabled())
        return false;
    GfxDevice& device = GetGfxDevice();
    // A frame the caller already opened must stay open, so each exit ends the frame only if this
    // flag is set.
    const bool openedFrame = !device.IsInsideFrame();
    if (openedFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return false;
        }
    }
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* target = nullptr;
    bool halfFloat = false;
    if (pool != nullptr && gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf])
    {
        target = pool->GetTempBuffer(kFaceSize, kFaceSize, kDepthFormat16, kRTFormatARGBHalf, 0);
        halfFloat = target != nullptr;
    }
    if (target == nullptr && pool != nullptr)
        target = pool->GetTempBuffer(kFaceSize, kFaceSize, kDepthFormat16, kRTFormatARGB32, 0);
    // Also reached when there is no pool. Past this point pool is not null, so the releases below
    // need no check.
    if (target == nullptr)
    {
        if (openedFrame)
            device.EndFrame();
        return false;
    }

    CameraRenderOldState saved;
    StoreRenderState(saved);
    // A target whose surfaces cannot be made is no target: nothing is read back.
    if (!RenderTexture::SetActive(target, 0, kCubeFaceUnknown))
    {
        RestoreRenderState(saved, Kromel::GetSharedPassContext());
        pool->ReleaseTempBuffer(target);
        if (openedFrame)
            device.EndFrame();
        return false;
    }
    // Must fit the target chosen above; both formats are ones the processor accepts.
    Image image(kFaceSize, kFaceSize, halfFloat ? kTexFormatARGBFloat : kTexFormatARGB32);
    RenderTexture::FindAndSetSRGBWrite(target);
    device.SetUserBackfaceMode(true);
    Matrix4x4f projection;
    // A 90 degree square view spans exactly -1 to 1 on both axes at distance 1, the range
    // ProjectRow assumes.
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);

    // The sun's direction for skybox shaders that draw it; never its colour.
    Vector3f sunDirection(0.0f, 0.0f, -1.0f);
    RenderSettings* settings = GetRenderSettingsPtr();
    // Negated to point towards the sun: light travelling along (0, -1, 0) gives (0, 1, 0). Without
    // settings or a sun the value above stays.
    if (Light* sun = settings != nullptr ? settings->GetSun() : nullptr)
        sunDirection = -sun->GetWorldForward();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(sunDirection.x, sunDirection.y, sunDirection.z, 0.0f));
    values.SetVectorParam(kShaderVecLightColor0, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));

    CalculateAmbientFaceProcessor processor(result, colorSpace);
    // With six passes each face draws its own pass; otherwise the whole sky is drawn and the view
    // selects the visible part.
    const bool sixSided = skybox->GetPassCount() == 6;
    Matrix4x4f identity;
    identity.SetIdentity();
    for (int face = 0; face < 6; ++face)
    {
        const Vector3f& u = kCubemapOrthoBases[face][0];
        const Vector3f& v = kCubemapOrthoBases[face][1];
        const Vector3f& w = kCubemapOrthoBases[face][2];
        Matrix4x4f view;
        view.SetIdentity();
        for (int column = 0; column < 3; ++column)
        {
            // The axes form the rows, with no translation, so the camera sits at the origin. It
            // looks along -w, which is why the processor gets -w as the face direction.
            view.Get(0, column) = u[column];
            view.Get(1, column) = v[column];
            view.Get(2, column) = w[column];
        }
        device.SetViewMatrix(view);
        device.SetWorldMatrix(identity);
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        if (sixSided)
            Skybox::RenderSingleFace(skybox, kSkyboxFaceOfCubeFace[face]);
        else
            Skybox::RenderAllFaces(skybox);
        // The six faces share one target, so each must be read before the next clear.
        device.ReadbackImage(image, 0, 0, kFaceSize, kFaceSize, 0, 0);
        processor(image, face, u, v, -w);
    }

    // Undoes the setup in reverse: mode and state first, then the target, then the frame.
    device.SetUserBackfaceMode(false);
    RestoreRenderState(saved, Kromel::GetSharedPassContext());
    pool->ReleaseTempBuffer(target);
    if (openedFrame)
        device.EndFrame();
    return true;
}

/*
 * Turns lights, the sky, ambient settings, materials and compositor settings into Hash128 values
 * by chained folds, each fold seeding the next, so the order, width and number of folds are part
 * of every recipe. Matrices and the sun's direction are quantised first, while colours, ranges and
 * intensities go in as raw float bits. Material properties are hashed singly and sorted, because
 * their order must not count. ComputeSkyboxHash builds on the material hash, and the environment,
 * skybox probe and ambient probe hashes build on it whenever a sky material resolves.
 */
#include "Runtime/GI/GIHashes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/SpookyV2.h"

// The two words are seeds on the way in and the result on the way out. Two folds therefore differ
// from one fold over the joined bytes.
void FoldHashBytes(Hash128& state, const void* bytes, size_t length)
{
    SpookyHash::Hash128(bytes, length, &state.hashData.u64[0], &state.hashData.u64[1]);
}

namespace
{
void FoldHash(Hash128& state, const Hash128& value)
{
    FoldHashBytes(state, value.hashData.bytes, sizeof(value.hashData.bytes));
}

// The floats are hashed by bit pattern, so 0.0 and -0.0 give different hashes although they
// compare equal.
void FoldColor(Hash128& state, const ColorRGBAf& color)
{
    const float channels[4] = {color.r, color.g, color.b, color.a};
    FoldHashBytes(state, channels, sizeof(channels));
}

void FoldText(Hash128& state, const char* text, size_t length)
{
    FoldHashBytes(state, text, length);
}

// Returns an int32_t because FoldHashValue hashes the type's full size; a bool would fold one byte
// instead of four and change the hashes.
int32_t LinearSpaceValue()
{
    return GetActiveColorSpace() == 1 ? 1 : 0;
}

RenderSettings* Settings()
{
    return GetRenderSettingsPtr();
}

// The sky's material when the settings name one and it resolves.
Material* ResolvedSkybox(const RenderSettings& settings)
{
    if (settings.GetSkyboxMaterialReference().GetInstanceID() == 0)
        return nullptr;
    return settings.GetSkyboxMaterial();
}

// One hash per property that passes the filter, sorted, then folded with
// the lightmap flags and the keywords.
template <class Filter> Hash128 PropertiesHash(const Material& material, Filter accept)
{
    const OrvikPropertySheet& sheet = material.GetSavedProperties();
    dynamic_array<Hash128> hashes(kMemTempAlloc);
    // The sum is the most the filter can let through, so the push_backs below never need to grow
    // the array.
    hashes.reserve(sheet.m_TexEnvs.size() + sheet.m_Floats.size() + sheet.m_Colors.size());
    for (const auto& [name, texEnv] : sheet.m_TexEnvs)
    {
        if (!accept(name))
            continue;
        // Each property starts from a fresh state, so its hash is independent of its neighbours
        // and can be sorted. A texture property contributes its name, scale and offset.
        Hash128 h;
        const char* text = name.GetName();
        FoldText(h, text, std::strlen(text));
        const float scale[2] = {texEnv.m_Scale.x, texEnv.m_Scale.y};
        const float offset[2] = {texEnv.m_Offset.x, texEnv.m_Offset.y};
        FoldHashBytes(h, scale, sizeof(scale));
        FoldHashBytes(h, offset, sizeof(offset));
        hashes.push_back(h);
    }
    for (const auto& [name, value] : sheet.m_Floats)
    {
        if (!accept(name))
            continue;
        Hash128 h;
        const char* text = name.GetName();
        FoldText(h, text, std::strlen(text));
        // The name folded before the value ties the two together: a=1, b=2 must not hash like a=2,
        // b=1 once the entries are sorted.
        FoldHashValue(h, value);
        hashes.push_back(h);
    }
    for (const auto& [name, color] : sheet.m_Colors)
    {
        if (!accept(name))
            continue;
        Hash128 h;
        const char* text = name.GetName();
        FoldText(h, text, std::strlen(text));
        FoldColor(h, color);
        hashes.push_back(h);
    }
    std::sort(hashes.begin(), hashes.end(), SortByHash);
    Hash128 state;
    // The sorted run goes in as one fold, 48 bytes for three properties, which is not the same as
    // three folds of 16. Sorting has to come first, since this fold depends on order.
    FoldHashBytes(state, hashes.data(), hashes.size() * sizeof(Hash128));
    const int32_t flags = static_cast<int32_t>(material.GetGlobalIlluminationFlags());
    FoldHashValue(state, flags);
    const std::string& keywords = material.GetShaderKeywords();
    // The keywords are folded exactly as stored, so the same words in another order give another
    // hash.
    FoldText(state, keywords.data(), keywords.size());
    return state;
}
} // namespace

// Here a is the starting state and is not folded itself, so the result differs from
// CombineHashesOrderDependent over the same three hashes, which starts at (0, 0) and folds a too.
// The longer overloads continue from this one.
Hash128 CombineHashes(const Hash128& a, const Hash128& b, const Hash128& c)
{
    Hash128 state = a;
    FoldHash(state, b);
    FoldHash(state, c);
    return state;
}

Hash128 CombineHashes(const Hash128& a, const Hash128& b, const Hash128& c, const Hash128& d)
{
    Hash128 state = CombineHashes(a, b, c);
    FoldHash(state, d);
    return state;
}

Hash128 CombineHashes(const Hash128& a, const Hash128& b, const Hash128& c, const Hash128& d, const Hash128& e)
{
    Hash128 state = CombineHashes(a, b, c, d);
    FoldHash(state, e);
    return state;
}

Hash128 CombineHashes(const Hash128& a, const Hash128& b, const Hash128& c, const Hash128& d, const Hash128& e, const Hash128& f)
{
    Hash128 state = CombineHashes(a, b, c, d, e);
    FoldHash(state, f);
    return state;
}

// A caller whose set has no order of its own must sort it with SortByHash first, or equal sets may
// hash differently.
Hash128 CombineHashesOrderDependent(const dynamic_array<Hash128>& hashes)
{
    Hash128 state;
    for (const Hash128& hash : hashes)
        FoldHash(state, hash);
    return state;
}

Hash128 CreateHashVariant(const std::string& text, const Hash128& hash)
{
    Hash128 state = hash;
    FoldText(state, text.data(), text.size());
    return state;
}

int32_t QuantiseForHash(float value)
{
    // In double precision: the product of a float and 1000 is exact there,
    // so finite in-range values get the exact truncation.
    const double scaled = static_cast<double>(value) * 1000.0 + 0.5;
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(scaled))
        return 0;
    // The limits are tested before the cast because converting an out-of-range double is
    // undefined: 3000000.0 scales to 3000000000.5 and gives 2147483647.
    if (scaled >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (scaled <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}

// Differences within one step vanish: 0.2501 and 0.2504 scale to about 250.6 and 250.9, and both
// give 250.
Hash128 QuantisedMatrixHash(const Matrix4x4f& matrix)
{
    int32_t values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = QuantiseForHash(matrix.m_Data[i]);
    Hash128 state;
    FoldHashBytes(state, values, sizeof(values));
    return state;
}

Hash128 QuantisedVectorHash(const Vector3f& vector)
{
    const int32_t values[3] = {QuantiseForHash(vector.x), QuantiseForHash(vector.y), QuantiseForHash(vector.z)};
    Hash128 state;
    FoldHashBytes(state, values, sizeof(values));
    return state;
}

Hash128 ComputeHashForLight(const Light& light)
{
    Hash128 state;
    const int32_t type = light.GetType();
    FoldHashValue(state, type);
    Matrix4x4f matrix = light.GetWorldToLocalMatrix();
    if (type == kLightDirectional)
    {
        // Elements 12 to 14 hold the translation. Clearing them means that moving a directional
        // light without turning it keeps its hash.
        matrix.m_Data[12] = 0.0f;
        matrix.m_Data[13] = 0.0f;
        matrix.m_Data[14] = 0.0f;
        matrix.m_Data[15] = 1.0f;
    }
    FoldHash(state, QuantisedMatrixHash(matrix));
    // From here on the values are not quantised, so the smallest change in range, angle, colour or
    // intensity makes a new hash.
    FoldHashValue(state, light.GetRange());
    FoldHashValue(state, light.GetSpotAngle());
    FoldColor(state, light.GetColor());
    FoldHashValue(state, light.GetIntensity());
    FoldHashValue(state, light.GetBounceIntensity());
    const int32_t shadows = light.GetShadows();
    FoldHashValue(state, shadows);
    // Folding zeros still changes the state, so these three folds, two of 4 bytes and one of 8,
    // are part of the recipe; dropping one changes every light's hash.
    const int32_t zero32 = 0;
    const uint64_t zero64 = 0;
    FoldHashValue(state, zero32);
    FoldHashValue(state, zero32);
    FoldHashValue(state, zero64);
    FoldHashValue(state, kGIHashVersion);
    return state;
}

ColorRGBAf GetEnvironmentColorFromGui()
{
    const RenderSettings* settings = Settings();
    return settings != nullptr ? settings->GetAmbientSkyColor() * settings->GetAmbientIntensity() : ColorRGBAf(0, 0, 0, 0);
}

ColorRGBAf GetEnvironmentEquatorColorFromGui()
{
    const RenderSettings* settings = Settings();
    return settings != nullptr ? settings->GetAmbientEquatorColor() * settings->GetAmbientIntensity() : ColorRGBAf(0, 0, 0, 0);
}

ColorRGBAf GetEnvironmentGroundColorFromGui()
{
    const RenderSettings* settings = Settings();
    return settings != nullptr ? settings->GetAmbientGroundColor() * settings->GetAmbientIntensity() : ColorRGBAf(0, 0, 0, 0);
}

Hash128 ComputeEnvironmentHashFromFixedSkyColor()
{
    const ColorRGBAf sky = GetEnvironmentColorFromGui();
    // Alpha is left out of this test but folded below. A black sky thus gives the same (0, 0) as
    // missing settings.
    if (sky.r == 0.0f && sky.g == 0.0f && sky.b == 0.0f)
        return Hash128();
    Hash128 state;
    FoldColor(state, sky);
    FoldHashValue(state, kGIHashVersion);
    return state;
}

Hash128 ComputeEnvironmentLightingHash(bool useGradient)
{
    const RenderSettings* settings = Settings();
    // Written as a negated comparison so that a NaN intensity also counts as no lighting.
    if (settings == nullptr || !(settings->GetAmbientIntensity() > 0.0f))
        return Hash128();
    const int mode = settings->GetAmbientMode();
    if (mode == RenderSettings::kAmbientSkybox)
    {
        // No sky named means the flat sky colour. A sky that is named but doesn't resolve leaves
        // this branch and is handled by the code below.
        if (settings->GetSkyboxMaterialReference().GetInstanceID() == 0)
            return ComputeEnvironmentHashFromFixedSkyColor();
        if (Material* material = settings->GetSkyboxMaterial())
        {
            Hash128 state = ComputeSkyboxHash(*material);
            FoldHashValue(state, settings->GetAmbientIntensity());
            FoldHashValue(state, LinearSpaceValue());
            FoldHashValue(state, kGIHashVersion);
            return state;
        }
    }
    // Without useGradient this mode hashes the sky colour alone, so equator and ground changes
    // don't show in the result.
    if (mode == 1 && useGradient)
    {
        Hash128 state;
        FoldColor(state, GetEnvironmentColorFromGui());
        FoldColor(state, GetEnvironmentEquatorColorFromGui());
        FoldColor(state, GetEnvironmentGroundColorFromGui());
        FoldHashValue(state, LinearSpaceValue());
        FoldHashValue(state, kGIHashVersion);
        return state;
    }
    return ComputeEnvironmentHashFromFixedSkyColor();
}

// The sun's direction is part of the sky's hash, so turning the sun changes it even when the
// material stays the same. With no sun or no transform the default direction stands in, which
// equals that of an unrotated sun.
Hash128 ComputeSkyboxHash(Material& material)
{
    Vector3f direction(0.0f, 0.0f, -1.0f);
    if (const RenderSettings* settings = Settings())
    {
        if (Light* sun = settings->GetSun())
        {
            if (const Transform* transform = sun->QueryTransform())
                direction = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
        }
    }
    Hash128 state = gi::ComputeAllPropsHash(&material);
    FoldHash(state, QuantisedVectorHash(direction));
    return state;
}

Hash128 ComputeSkyboxProbeHash()
{
    const RenderSettings* settings = Settings();
    if (settings == nullptr)
        return Hash128();
    Material* material = ResolvedSkybox(*settings);
    if (material == nullptr)
        return Hash128();
    // The resolution gets a hash of its own, whose 16 bytes are then folded; folding the integer
    // directly would give another result.
    Hash128 resolution;
    const int32_t size = settings->GetDefaultReflectionResolution();
    FoldHashValue(resolution, size);
    Hash128 state = ComputeSkyboxHash(*material);
    FoldHash(state, resolution);
    return state;
}

// Having no sky is not a special result here: the colour space and version are still folded, onto
// a (0, 0) start.
Hash128 ComputeAmbientProbeHash()
{
    const RenderSettings* settings = Settings();
    Material* material = settings != nullptr ? ResolvedSkybox(*settings) : nullptr;
    Hash128 state = material != nullptr ? ComputeSkyboxHash(*material) : Hash128();
    FoldHashValue(state, LinearSpaceValue());
    FoldHashValue(state, kGIHashVersion);
    return state;
}

namespace gi
{
Hash128 ComputeAllPropsHash(Material* material)
{
    if (material == nullptr)
        return Hash128();
    return PropertiesHash(*material, [](const Kromel::FastPropertyName&) { return true; });
}

Hash128 ComputeMetaPassHash(Material* material)
{
    if (material == nullptr)
        return Hash128();
    // Preset to null so that a lookup that finds no pass can be told apart below.
    Kromel::Pass* pass = nullptr;
    int index = -1;
    GetMetaShaderPass(*material, pass, index);
    if (pass == nullptr)
        return Hash128();
    const dynamic_array<int>& names = pass->GetPropertyNames().names;
    // The binary search needs the pass's name indices in ascending order; otherwise properties
    // would silently drop out of the hash.
    return PropertiesHash(*material, [&names](const Kromel::FastPropertyName& name)
                          { return std::binary_search(names.begin(), names.end(), name.index); });
}
} // namespace gi

// Members are folded one by one because hashing the whole struct would take in the padding after
// the bools, whose bytes are unspecified.
Hash128 CompositorSettings::ComputeHash(const CompositorSettings& settings)
{
    Hash128 state;
    FoldHashValue(state, settings.firstScale);
    FoldHashValue(state, settings.secondScale);
    FoldHashValue(state, settings.thirdScale);
    FoldHashValue(state, settings.flag);
    // These two modes share one 8-byte fold; splitting it into two would change the hash.
    const int32_t modes[2] = {settings.firstMode, settings.secondMode};
    FoldHashBytes(state, modes, sizeof(modes));
    FoldHashValue(state, settings.thirdMode);
    FoldHashValue(state, settings.fourthMode);
    FoldHashValue(state, settings.secondFlag);
    return state;
}

Hash128 LightProbeCompositorSettings::ComputeHash(const LightProbeCompositorSettings& settings)
{
    Hash128 state;
    FoldHashValue(state, settings.firstScale);
    FoldHashValue(state, settings.secondScale);
    return state;
}

// The content hashes of everything that feeds global illumination: lights,
// the environment lighting, materials and the compositor settings. Each input
// is reduced to a Hash128 by a fixed recipe of folds (SpookyHash V2 with the
// state's two words as the seeds), so two frames are compared by their hash
// sets alone. Changing a recipe or the version constant changes every stored
// hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

class Light;
class Material;

// Folded last by the light, environment and probe recipes.
const uint32_t kGIHashVersion = 0x0C02AD6D;

// Folds the bytes into the state: SpookyHash V2 with the state's words as the
// seeds, the result written back.
void FoldHashBytes(Hash128& state, const void* bytes, size_t length);
template <class T> inline void FoldHashValue(Hash128& state, const T& value)
{
    FoldHashBytes(state, &value, sizeof(value));
}

// From the state a, the 16 bytes of every further argument in order.
Hash128 CombineHashes(const Hash128& a, const Hash128& b, const Hash128& c);
Hash128 CombineHashes(const Hash128& a, const Hash128& b, const Hash128& c, const Hash128& d);
Hash128 CombineHashes(const Hash128& a, const Hash128& b, const Hash128& c, const Hash128& d, const Hash128& e);
Hash128 CombineHashes(const Hash128& a, const Hash128& b, const Hash128& c, const Hash128& d, const Hash128& e, const Hash128& f);
// Every element's 16 bytes from (0, 0), in array order; (0, 0) when empty.
Hash128 CombineHashesOrderDependent(const dynamic_array<Hash128>& hashes);
// The text's characters (no terminator) folded into the hash.
Hash128 CreateHashVariant(const std::string& text, const Hash128& hash);
// The one order of every sorted hash set: word 0, then word 1, unsigned.
inline bool SortByHash(const Hash128& a, const Hash128& b)
{
    if (a.hashData.u64[0] != b.hashData.u64[0])
        return a.hashData.u64[0] < b.hashData.u64[0];
    return a.hashData.u64[1] < b.hashData.u64[1];
}

// value x 1000 + 0.5, truncated toward zero. NaN gives 0; values beyond the
// int32 range (a light scaled in data, an infinity) saturate to its ends.
int32_t QuantiseForHash(float value);
Hash128 QuantisedMatrixHash(const Matrix4x4f& matrix);
Hash128 QuantisedVectorHash(const Vector3f& vector);

Hash128 ComputeHashForLight(const Light& light);

// The render settings' ambient colours multiplied by the ambient intensity;
// black without render settings.
ColorRGBAf GetEnvironmentColorFromGui();
ColorRGBAf GetEnvironmentEquatorColorFromGui();
ColorRGBAf GetEnvironmentGroundColorFromGui();
// (0, 0) without render settings or with no ambient intensity.
Hash128 ComputeEnvironmentLightingHash(bool useGradient);
Hash128 ComputeEnvironmentHashFromFixedSkyColor();
Hash128 ComputeSkyboxHash(Material& material);
Hash128 ComputeSkyboxProbeHash();
Hash128 ComputeAmbientProbeHash();

namespace gi
{
// The material's saved properties, lightmap flags and keywords, independent
// of property order; (0, 0) for no material.
Hash128 ComputeAllPropsHash(Material* material);
// The same over the properties the meta pass reads; (0, 0) without one.
Hash128 ComputeMetaPassHash(Material* material);
} // namespace gi

struct CompositorSettings
{
    float firstScale = 1.0f;
    float secondScale = 1.0f;
    float thirdScale = 1.0f;
    bool flag = true;
    int32_t firstMode = -2;
    int32_t secondMode = 0;
    int32_t thirdMode = -1;
    int32_t fourthMode = 2;
    bool secondFlag = false;

    static Hash128 ComputeHash(const CompositorSettings& settings);
};

struct LightProbeCompositorSettings
{
    float firstScale = 1.0f;
    float secondScale = 1.0f;

    static Hash128 ComputeHash(const LightProbeCompositorSettings& settings);
};

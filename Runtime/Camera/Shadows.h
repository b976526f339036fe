// Shadow maps: whether shadows are drawn, the quality level's shadow settings,
// the cascade splits, the map sizes and formats, and the keywords and shader
// values of shadow receivers.
#pragma once

#include <cstdint>

#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// The device can render shadow maps: render textures, depth render
// textures, rendering into cube maps and non-power-of-two render textures.
bool CheckPlatformSupportsShadows();

class Camera;
struct SceneCullingParameters;
struct ShadowCullData;
struct Vector3f;

// Whether shadows are drawn: the device supports them, the quality level has
// shadows and, when checkDistance, a shadow distance above 0.
bool ShouldUseShadows(bool checkDistance);
// Fills the part of the view that receives shadows for one camera cull.
void SetupShadowCullData(Camera& camera, const Vector3f& cameraPosition, const void* replacementShader, int replacementTag,
                         SceneCullingParameters& parameters, ShadowCullData& out);

// Shadow projections of the quality level.
enum ShadowProjection
{
    kShadowProjCloseFit = 0,
    kShadowProjStableFit = 1,
};

// The current quality level's shadow projection (stable fit without a level).
int GetShadowProjection();
// The current quality level's cascade count as 1, 2 or 4 (1 without a level).
int GetShadowCascades();

// The shadows of a camera and one light: the cull data and the cascade split.
struct ShadowCameraData : ShadowCullData
{
    ShadowCameraData() = default;
    explicit ShadowCameraData(const ShadowCullData& cull) : ShadowCullData(cull) {}
    int cascadeCount = 1;
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitFractions[kMaxShadowCascades + 1] = {};
    // World centre and squared radius of each cascade's sphere (stable fit).
    Vector4f splitSpheres[kMaxShadowCascades];
    int resolutionShift = 0;
};

// Cascade borders: d[0] = near, d[n] = far, the inner ones at the quality
// level's split fractions; f the fractions (f[0] = 0, f[n] = 1).
void CalculatePSSMDistances(float nearPlane, float shadowFarPlane, int splitCount, float* outDistances5, float* outFractions5);

class Camera;
class Material;
class RenderTexture;
class Shader;
struct ActiveLight;
class MinMaxAABB;
namespace Kromel
{
class ShaderPassContext;
}

// One drawable sub-mesh of a caster with its caster pass.
struct ShadowCasterPartData
{
    int subMeshIndex = 0;
    int subShaderIndex = 0;
    Shader* shader = nullptr;
    Material* material = nullptr;
};

// The sort record of one caster part.
struct CompactCasterSortData
{
    uint64_t key = 0;
    int casterIndex = 0;
    uint64_t partIndex = 0;
};

// The side of a light's shadow map in texels: the light's size on screen (or
// the view's for directional lights) rounded up to a power of two, shifted
// down by resolutionShift (clamped to 0..3) and kept within the light type's
// limits. rectWidth and rectHeight are the light's screen rectangle as
// fractions of the view. Values that are not finite count as 0.
int CalculateShadowMapSize(int lightType, float viewWidth, float viewHeight, float rectWidth, float rectHeight, float videoMemoryMB,
                           int maxRenderTextureSize, int maxCubeMapSize, int resolutionShift);
// Halves the map until its estimated size fits 30% of the free video memory;
// false when that leaves a side below 5 texels.
bool FitShadowMapToMemoryBudget(int& width, int& height, RenderTextureFormat format, bool cube, float videoMemoryMB,
                                int64_t renderTargetBytesInUse);
// The format of a point light's cube map (-1: none usable).
int ChoosePointShadowMapFormat();
// The sort key of one caster part: two-sided, material state, mesh, depth.
uint64_t CalculateCasterSortKey(bool twoSided, uint32_t materialHash, uint32_t meshID, float clipDepth);

// The light's shadow map for the camera, or null when none could or need be
// made. outMatrices4 receive the world-to-shadow texture matrices.
RenderTexture* RenderShadowMaps(ShadowCameraData& data, const ActiveLight& light, const MinMaxAABB& casterBounds,
                                Kromel::ShaderPassContext& context, Matrix4x4f* outMatrices4);
// Draws the casters whose mask has bit cascadeIndex, sorted and batched.
void RenderCasters(int cascadeIndex, const dynamic_array<ShadowCasterData>& casters, const dynamic_array<ShadowCasterPartData>& parts,
                   const ShadowCameraData& data, Kromel::ShaderPassContext& context);

// Light types and shadow types of the keyword helpers.
enum ShadowType
{
    kShadowNone = 0,
    kShadowHard = 1,
    kShadowSoft = 2,
};
// Built-in keyword numbers of the shadow keywords.
enum ShadowKeyword
{
    kShadowKeywordOff = 5,
    kShadowKeywordDepth = 6,
    kShadowKeywordScreen = 7,
    kShadowKeywordCube = 8,
    kShadowKeywordSoft = 9,
    kShadowKeywordSplitSpheres = 10,
    kShadowKeywordNative = 11,
    kShadowKeywordSingleCascade = 12,
};
void SetNoShadowsKeywords(Kromel::ShaderPassContext& context);
void SetShadowsKeywords(Kromel::ShaderPassContext& context, int lightType, int shadowType, bool screenSpace, bool softAllowed);
bool GetSoftShadowsEnabled();
void SetCascadedShadowShaderParams(const Matrix4x4f* matrices4, const ShadowCameraData& data, Kromel::ShaderPassContext& context);
// Collects a directional shadow map into a screen-sized texture (a temporary
// the caller releases); the map passed in is released.
RenderTexture* ComputeScreenSpaceShadowMap(const Camera& camera, RenderTexture* shadowMap, int shadowType,
                                           Kromel::ShaderPassContext& context);

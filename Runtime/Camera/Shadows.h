// Shadow maps: whether shadows are drawn, the quality level's shadow settings,
// the cascade splits, the map sizes and formats, and the keywords and shader
// values of shadow receivers.
#pragma once

#include <cstdint>

#include "Runtime/Camera/ShadowCulling.h"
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

// What shadows read of the current quality level (the player installs them;
// without a hook the default beside it holds).
struct ShadowQualityHooks
{
    // Stable fit (1).
    int (*shadowProjection)() = nullptr;
    // 1 cascade.
    int (*shadowCascades)() = nullptr;
    // 1/3.
    float (*shadowCascade2Split)() = nullptr;
    // (1/15, 3/15, 7/15).
    Vector3f (*shadowCascade4Split)() = nullptr;
};
void SetShadowQualityHooks(const ShadowQualityHooks& hooks);
const ShadowQualityHooks& GetShadowQualityHooks();
int GetShadowProjection();
// 1, 2 or 4.
int GetShadowCascades();

// The shadows of a camera and one light: the cull data and the cascade split.
struct ShadowCameraData : ShadowCullData
{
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

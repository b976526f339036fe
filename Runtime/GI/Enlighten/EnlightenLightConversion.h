// An engine light in the GI kit's terms: the kit's input-light record, the
// distance falloff filled from the engine's attenuation, and the per-light
// queries (usage, frame, distances, shadows) the kit asks about. Main thread.
#pragma once

#include "External/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

class Light;

// The one falloff table every converted light points at, made on the first
// call and never changed or freed afterwards.
const Enlighten::InputLightFalloffTable* GetFalloffTable();

// 0 (baked) when the lightmapping for baking has bit 0 or 1, else 1
// (dynamic) with bit 2, else -1.
int32_t GetEnlightenLightUsage(const Light& light);
// "baked", "dynamic" or "invalid".
const char* GetEnlightenLightUsageString(const Light& light);

Geo::v128 GetEnlightenLightPosition(const Light& light);
// Zero for a point light; otherwise the world rotation applied to +z (w 0).
Geo::v128 GetEnlightenLightDirection(const Light& light);
// Zero for a point light; otherwise the world rotation applied to +y (w 0).
Geo::v128 GetEnlightenLightUp(const Light& light);
// The light's rotation (the identity for a point light) with its Y and Z
// columns exchanged, translated to the light's position.
Matrix4x4f GetLightTransformationMatrix(const Light& light);
// The rotation looking along the light's up with its forward as up; false
// for a null output.
bool GetRectangleLightRotation(const Light& light, Quaternionf* out);

float GetNear(const Light& light);
float GetFar(const Light& light);
float GetShadowBias(const Light& light);
float GetPointRadius(const Light& light);
float GetDirectionalSpread(const Light& light);
bool GetShadows(const Light& light);
bool IsValidLightForBaking(const Light& light);

// Fills the kit record from a spot, point or directional light; any other
// type writes -1 as the type, nothing else, and gives false.
bool ConvertToDynamicLight(const Light& light, Enlighten::InputLight& out);

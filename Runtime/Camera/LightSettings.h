// What lights read of the settings: the scene's render settings' default
// spot cookie, halo and flare strengths and fixed-function ambient (the
// default noted beside each without render settings), and the current quality
// level's shadow and pixel-light settings (the default beside each without a
// level).
#pragma once

#include "Runtime/Math/Color.h"

class Texture;

namespace lightsettings
{
// The render settings' default spot cookie (none).
Texture* DefaultSpotCookie();
// The render settings' halo strength (0.5), flare strength (1) and flare fade speed (3).
float HaloStrength();
float FlareStrength();
float FlareFadeSpeed();
// The ambient colour the fixed-function device lights with (black).
ColorRGBAf FFAmbientDeviceColor();
// The quality level's shadow resolution (0), shadows setting (0) and pixel light count (4).
int QualityShadowResolution();
int QualityShadows();
int QualityPixelLightCount();
} // namespace lightsettings

// What lights read of the settings: the render settings' default spot
// cookie, halo and flare strengths and fixed-function ambient (hooks the
// render settings install; without a hook the default noted beside it
// holds), and the current quality level's shadow and pixel-light settings
// (read from the quality settings; the default beside each without a level).
#pragma once

#include "Runtime/Math/Color.h"

class Texture;

struct LightSettingsHooks
{
    // The render settings' default spot cookie (none without a hook).
    Texture* (*defaultSpotCookie)() = nullptr;
    // The render settings' halo strength (0.5), flare strength (1) and flare fade speed (3).
    float (*haloStrength)() = nullptr;
    float (*flareStrength)() = nullptr;
    float (*flareFadeSpeed)() = nullptr;
    // The ambient colour the fixed-function device lights with (black).
    ColorRGBAf (*ffAmbientDeviceColor)() = nullptr;
};

void SetLightSettingsHooks(const LightSettingsHooks& hooks);
const LightSettingsHooks& GetLightSettingsHooks();

namespace lightsettings
{
Texture* DefaultSpotCookie();
float HaloStrength();
float FlareStrength();
float FlareFadeSpeed();
ColorRGBAf FFAmbientDeviceColor();
// The quality level's shadow resolution (0), shadows setting (0) and pixel light count (4).
int QualityShadowResolution();
int QualityShadows();
int QualityPixelLightCount();
} // namespace lightsettings

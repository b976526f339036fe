// What the camera reads of the settings managers above the rendering group
// (the player core installs them; without them the defaults below hold), and
// the camera's calls into the managed camera class.
#pragma once

class Camera;

struct CameraSettingsHooks
{
    // The player settings' rendering path (forward without a hook).
    int (*playerRenderingPath)() = nullptr;
    // The quality level's shadow distance for rendering (the far plane without a hook).
    float (*shadowDistance)() = nullptr;
    // The quality level's soft-vegetation flag (off without a hook).
    bool (*softVegetation)() = nullptr;
    // The build settings' dynamic batching flag (on without a hook).
    bool (*dynamicBatching)() = nullptr;
    // The quality level's pixel light count (4 without a hook).
    int (*pixelLightCount)() = nullptr;
    // The quality level's soft-particles switch (off without a hook).
    bool (*softParticles)() = nullptr;
};

void SetCameraSettingsHooks(const CameraSettingsHooks& hooks);
const CameraSettingsHooks& GetCameraSettingsHooks();

enum CameraScriptingMethod
{
    kCameraMethodPreCull,
    kCameraMethodPreRender,
    kCameraMethodPostRender,
};
// Calls the managed camera class's FireOnPreCull, FireOnPreRender or
// FireOnPostRender with the camera when the scripting runtime is up.
void CallCameraScriptingMethod(Camera& camera, CameraScriptingMethod method);

// The real-time GI overlays, drawn after a camera's frame. The GI module sets
// them; null while it is absent.
struct CameraOverlayHooks
{
    bool (*isAvailable)() = nullptr;
    void (*renderOverlays)(const Camera& camera) = nullptr;
};
void SetCameraOverlayHooks(const CameraOverlayHooks& hooks);
const CameraOverlayHooks& GetCameraOverlayHooks();

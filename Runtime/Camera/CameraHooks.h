// The camera's calls into the managed camera class, and the real-time GI
// overlays the GI module sets. The quality, player and build settings the
// cameras read come from the settings library directly.
#pragma once

class Camera;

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

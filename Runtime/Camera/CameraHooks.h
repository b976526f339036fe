// The camera's calls into the managed camera class. The quality, player and
// build settings the cameras read come from the settings library directly;
// the real-time GI overlays are drawn through IEnlighten.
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

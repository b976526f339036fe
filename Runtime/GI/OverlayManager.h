// The real-time GI overlays a camera draws after its frame. Real-time GI is
// not built yet: the overlays are never available and draw nothing. The
// manager reaches the cameras through their overlay hooks (CameraHooks.h).
#pragma once

class Camera;

class OverlayManager
{
public:
    static bool IsAvailable() { return false; }
    static void RenderOverlays(const Camera& camera) { (void)camera; }
    // Sets the cameras' overlay hooks to this manager.
    static void InitializeClass();
};

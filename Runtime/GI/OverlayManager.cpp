#include "Runtime/GI/OverlayManager.h"

#include "Runtime/Camera/CameraHooks.h"

void OverlayManager::InitializeClass()
{
    CameraOverlayHooks hooks;
    hooks.isAvailable = &OverlayManager::IsAvailable;
    hooks.renderOverlays = &OverlayManager::RenderOverlays;
    SetCameraOverlayHooks(hooks);
}

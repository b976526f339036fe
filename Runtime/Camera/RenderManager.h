// The render manager: the window rectangle frames are drawn into and the
// list of cameras that draw to the screen. The camera and render pipeline is
// not built yet: rendering does nothing, the camera list is kept for the
// code that walks it.
#pragma once

#include <list>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Rect.h"

class Camera;

class RenderManager
{
public:
    typedef std::list<PPtr<Camera>, stl_allocator<PPtr<Camera>, kMemRendererId>> CameraContainer;

    RenderManager() : m_WindowRect(0.0f, 0.0f, 0.0f, 0.0f) {}

    // Renders the on-screen cameras in order.
    void RenderCameras(int displayIndex = 0) { (void)displayIndex; }
    void RenderOffscreenCameras() {}
    // Renderers that asked for an update join or leave the scene.
    void UpdateAllRenderers() { Renderer::UpdateAllRenderersInternal(); }

    const Rectf& GetWindowRect() const { return m_WindowRect; }
    void SetWindowRect(const Rectf& rect) { m_WindowRect = rect; }

    CameraContainer& GetOnscreenCameras() { return m_Cameras; }

    // The camera being set up or drawn (null outside camera rendering).
    Camera* GetCurrentCameraPtr() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }

private:
    Rectf m_WindowRect;
    Camera* m_CurrentCamera = nullptr;
    CameraContainer m_Cameras;
};

// Main thread only.
inline RenderManager& GetRenderManager()
{
    static RenderManager s_RenderManager;
    return s_RenderManager;
}

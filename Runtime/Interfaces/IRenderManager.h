// The interface through which code below the cameras reaches rendering: the
// scripting host (the render manager's list of scripts with OnRenderObject and
// cameras' image filters) and the textures and renderers of the rendering group
// (the current camera with its matrices and viewport, the window rectangle).
// Published by the render manager when it starts; null while it is absent.
#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class Camera;
class Object;
class ZeruVizorozud;

class IRenderManager
{
public:
    virtual ~IRenderManager() {}
    virtual void AddOnRenderObject(ZeruVizorozud& behaviour) { (void)behaviour; }
    virtual void RemoveOnRenderObject(ZeruVizorozud& behaviour) { (void)behaviour; }
    // A script's OnRenderImage joins the image filters of the camera on its game object.
    virtual void AddImageFilter(Object& camera, ZeruVizorozud& behaviour, bool transformsToLDR, bool opaque)
    {
        (void)camera, (void)behaviour, (void)transformsToLDR, (void)opaque;
    }
    virtual void RemoveImageFilter(Object& camera, ZeruVizorozud& behaviour) { (void)camera, (void)behaviour; }

    // The camera being set up or drawn (null when none).
    virtual Camera* GetCurrentCamera() { return nullptr; }
    // True from the start to the end of the camera's Render.
    virtual bool IsCameraRendering(const Camera& camera)
    {
        (void)camera;
        return false;
    }
    // The pixel rectangle the camera draws into.
    virtual RectInt GetCameraScreenViewport(const Camera& camera)
    {
        (void)camera;
        return RectInt(0, 0, 0, 0);
    }
    virtual Matrix4x4f GetWorldToCameraMatrix(const Camera& camera)
    {
        (void)camera;
        return Matrix4x4f::CreateIdentity();
    }
    virtual Matrix4x4f GetCameraToWorldMatrix(const Camera& camera)
    {
        (void)camera;
        return Matrix4x4f::CreateIdentity();
    }
    virtual Rectf GetWindowRect() { return GetInitialWindowRect(); }

    // The window rectangle of a render manager before the screen sets one.
    static Rectf GetInitialWindowRect() { return Rectf(0.0f, 0.0f, 128.0f, 128.0f); }
};

IRenderManager* GetIRenderManager();
// Stores the interface (null on cleanup); the render manager keeps ownership.
void SetIRenderManager(IRenderManager* value);

// The render manager's window rectangle; the initial one while there is none.
inline Rectf GetRenderManagerWindowRect()
{
    IRenderManager* manager = GetIRenderManager();
    return manager != nullptr ? manager->GetWindowRect() : IRenderManager::GetInitialWindowRect();
}

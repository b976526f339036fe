// What the camera tests share: a recording device with back-buffer surfaces
// of a given size, made the current device for a scope, and cameras on game
// objects of their own.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SceneTestSupport.h"

// What calls a behaviour's OnRenderObject: tests put a recorder there.
struct RenderManagerTestAccess
{
    typedef RenderManager::InvokeFunc InvokeFunc;
    static InvokeFunc*& Invoke() { return RenderManager::s_InvokeOnRenderObject; }
};

class CameraTestDevice : public RecordingGfxDevice
{
public:
    explicit CameraTestDevice(int width = 800, int height = 600)
    {
        color.width = depth.width = width;
        color.height = depth.height = height;
        color.backBuffer = depth.backBuffer = true;
        depth.colorSurface = false;
        SetBackBufferColorSurface(&color);
        SetBackBufferDepthSurface(&depth);
    }
    struct ClearCall
    {
        uint32_t flags;
        ColorRGBAf color;
        RectInt scissor;
    };
    void Clear(uint32_t clearFlags, const ColorRGBAf& clearColor, float clearDepth, uint32_t stencil) override
    {
        clears.push_back(ClearCall{clearFlags, clearColor, GetScissorRect()});
        RecordingGfxDevice::Clear(clearFlags, clearColor, clearDepth, stencil);
    }
    std::vector<ClearCall> clears;

    // As the OpenGL device: viewport and texture origin at the bottom left.
    void SetBottomLeftOrigin(bool bottomLeft) { m_UsesOpenGLTextureCoords = bottomLeft; }
    RenderSurfaceBase color, depth;
};

// The device current for the scope, the window 800 x 600, the capabilities
// and the render manager's lists put back afterwards.
struct CameraTestScope
{
    CameraTestScope() : savedMain(GetUncheckedGfxDevice()), savedReal(GetUncheckedRealGfxDevice()), savedCaps(gGraphicsCaps)
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        // Culling runs on the job queue.
        if (!HasJobSystem())
        {
            CreateJobSystem(1);
            ownsJobs = true;
        }
        // The one virtual display of a headless machine.
        _OrvikDisplayManager_Initialize();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 800.0f, 600.0f));
        ResetTestScene();
    }
    ~CameraTestScope()
    {
        RenderManager& manager = GetRenderManager();
        manager.GetOnscreenCameras().clear();
        manager.GetOffscreenCameras().clear();
        manager.SetCurrentCamera(nullptr);
        gGraphicsCaps = savedCaps;
        SetGfxDevice(savedMain);
        SetRealGfxDevice(savedReal);
        if (ownsJobs)
            DestroyJobSystem();
    }

    // A camera (reset to its defaults) on an active game object at the
    // position, enabled unless told otherwise.
    Camera& MakeCamera(const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f), bool enabled = true)
    {
        Orvik::GameObject& go = objects.MakeGameObject(false);
        go.GetComponent<Transform>().SetPosition(position);
        Camera& camera = objects.Make<Camera>(CLASS_Camera);
        go.AddComponentInternal(&camera);
        camera.SetEnabled(enabled);
        go.Activate();
        return camera;
    }

    CameraTestDevice device;
    GfxDevice* savedMain;
    GfxDevice* savedReal;
    GraphicsCaps savedCaps;
    bool ownsJobs = false;
    SceneTestObjects objects;
};

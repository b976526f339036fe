// The render manager: the one object that knows every active camera and
// drives their per-frame rendering. It keeps the on-screen and off-screen
// cameras sorted by depth, defers list changes that arrive while a camera
// renders, remembers the current camera, holds the extra per-camera drawables
// by render queue and the scripts that receive OnRenderObject. Main thread only.
#pragma once

#include <list>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class Camera;
class ZeruVizorozud;
struct CullResults;
namespace Kromel
{
class ShaderPassContext;
}

// An extra drawable the render loops draw when their queue reaches its key.
class Renderable
{
public:
    virtual ~Renderable() {}
    virtual void RenderRenderable(const CullResults& results, Kromel::ShaderPassContext& context) = 0;
};

class RenderManager
{
public:
    typedef std::list<PPtr<Camera>, stl_allocator<PPtr<Camera>, kMemRendererId>> CameraContainer;
    typedef std::multimap<int, Renderable*, std::less<int>, stl_allocator<std::pair<const int, Renderable*>, kMemRendererId>> Renderables;
    typedef std::list<ZeruVizorozud*, stl_allocator<ZeruVizorozud*, kMemRendererId>> RenderObjectList;

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Creates the instance (and publishes the scripting host's interface);
    // CleanupClass destroys it.
    static void InitializeClass();
    static void CleanupClass();

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void AddRemoveCamerasDelayed();
    bool CanRenderCamera(const Camera* camera) const;

    // The per-frame entry points: off-screen cameras first.
    void RenderOffscreenCameras();
    void RenderCameras(int unused = 0);
    // The renderers' per-frame update (the renderers that changed enter or
    // leave the render scene).
    void UpdateAllRenderers();

    const Rectf& GetWindowRect() const { return m_WindowRect; }
    // Stores the rectangle and tells every on-screen camera.
    void SetWindowRect(const Rectf& rect);
    const RectInt& GetCurrentViewPort() const { return m_CurrentViewPort; }
    void SetCurrentViewPort(const RectInt& viewport) { m_CurrentViewPort = viewport; }

    CameraContainer& GetOnscreenCameras() { return m_Cameras; }
    CameraContainer& GetOffscreenCameras() { return m_OffScreenCameras; }
    bool IsInsideRenderOrCull() const { return m_InsideRenderOrCull; }

    // The camera being set up or drawn (null when none).
    Camera* GetCurrentCameraPtr() const;
    void SetCurrentCamera(Camera* camera);

    void AddCameraRenderable(Renderable* renderable, int queue);
    void RemoveCameraRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    void AddOnRenderObject(ZeruVizorozud& behaviour);
    void RemoveOnRenderObject(ZeruVizorozud& behaviour);
    void InvokeOnRenderObjectCallbacks();

private:
    // What calls a behaviour's OnRenderObject; tests put a recorder here.
    friend struct RenderManagerTestAccess;
    typedef void InvokeFunc(ZeruVizorozud& behaviour);
    static InvokeFunc* s_InvokeOnRenderObject;

    PPtr<Camera> m_CurrentCamera;
    CameraContainer m_Cameras;
    CameraContainer m_OffScreenCameras;
    CameraContainer m_CamerasToAdd;
    CameraContainer m_CamerasToRemove;
    bool m_InsideRenderOrCull;
    Rectf m_WindowRect;
    RectInt m_CurrentViewPort;
    Renderables m_Renderables;
    RenderObjectList m_OnRenderObjectCallbacks;
    // The pass in progress: behaviours whose turn has not come yet.
    RenderObjectList m_OnRenderObjectPending;
};

// The instance (null before InitializeClass and after CleanupClass).
extern RenderManager* gRenderManager;
RenderManager& CreateRenderManagerOnFirstUse();
// The instance; made on first use when the class hooks have not run yet.
inline RenderManager& GetRenderManager()
{
    return gRenderManager != nullptr ? *gRenderManager : CreateRenderManagerOnFirstUse();
}
// Null before InitializeClass (or first use) and after CleanupClass.
RenderManager* GetRenderManagerPtr();

// Render-queue helpers that every render loop uses.
class LightmapSettings;
class Material;
class Shader;

// SetupObjectMatrix, which the renderers use too, is the device helper's (GraphicsHelper.h).

// The quality level's render options as a bit mask: bit 0 soft vegetation.
enum
{
    kRenderOptionSoftVegetation = 1,
};
int GetCurrentRenderOptions();
// True when every option the pass requires is on; a pass index outside the
// active sub-shader renders nothing.
bool CheckShouldRenderPass(int passIndex, Material& material);
// The sub-shader to draw the object's shader with: its active one without a
// replacement; with one, 0 for a negative tag, else the replacement's first
// sub-shader whose tag value matches the object shader's, -1 for none.
int CalculateSubShaderIndexToUse(Shader* shader, Shader* replacementShader, int replacementTag);
// An object's two lightmap indices: static then dynamic; 0xFFFF none, and
// 0xFFFE also no static lightmap.
struct LightmapIndices
{
    UInt16 staticIndex = 0xFFFF;
    UInt16 dynamicIndex = 0xFFFF;
};
// The lightmap keywords of the shared pass context and the device's built-in
// lightmap textures for the object.
void SetupObjectLightmaps(const LightmapSettings& settings, const LightmapIndices& indices);
// The built-in lightmap decode vectors of the settings.
void SetupLightmaps(const LightmapSettings& settings);

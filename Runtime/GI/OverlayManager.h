// The GI debug overlays a camera draws after its frame: the selected
// lightmapped instance's bounding box, and in the window's corner one debug
// texture of its GI system with the instance's lightmap UV layout over it.
// The selection steps through the scene's GI instances, every 2 seconds while
// cycling or on request, by instances or by whole systems. One manager exists
// between run-time initialisation and clean-up; cameras reach it through
// the real-time GI runtime's IEnlighten. Main thread only.
#pragma once

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/RenderOverlay.h"
#include "Runtime/Utilities/Hash128.h"

class Camera;
class Texture2D;

class OverlayManager
{
public:
    // Makes the manager.
    static void InitializeClass();
    static void CleanupClass();
    static bool IsAvailable();
    static OverlayManager* Get();
    // What a camera draws after its frame (IEnlighten): the manager's
    // RenderOverlays when it exists.
    static void RenderOverlays(const Camera& camera);

    // Turning cycling on from off (or off from on) resets the selection;
    // turning it on selects the entry at the current index and restarts the
    // timer.
    void SetCycleMode(bool on);
    // The selection and the cached texture; the type and flags stay.
    void Clear();
    void DoCycleSkipInstances(int n);
    void DoCycleSkipSystems(int n);
    // The same steps over a given instance list.
    void DoCycleSkipInstances(int n, const LightmapInstanceList& instances);
    void DoCycleSkipSystems(int n, const LightmapInstanceList& instances);
    // Forgets the cached texture only.
    void ResetTextures();
    // Rebuilds the cached texture when the runtime texture hash of the
    // selected system and type changed; the texture, or null.
    Texture2D* UpdateCachedTexture();
    // Once per rendered camera while the world plays and the runtime GI
    // manager exists.
    void RenderOverlays();

    int m_SelectedInstanceID = 0;
    // Written by scripts unchecked: a value outside 0-7 shows nothing.
    GITextureType m_TexType = kGITextureTypeIrradiance;
    Hash128 m_SelectedSystemHash;
    Hash128 m_CachedTextureHash;
    // The texture with its instance ID: the texture is destroyed with every
    // other object when the world is cleaned up, and the manager must not
    // destroy it again.
    Texture2D* m_CachedTexture = nullptr;
    int m_CachedTextureInstanceID = 0;
    int m_OverlayFilterMode = 0;
    bool m_CycleMode = false;
    bool m_PauseCycleMode = false;
    int m_CurrentIndex = 0;
    float m_CycleInterval = 2.0f;
    double m_NextCycleTime = 0.0;

    ~OverlayManager() { ResetTextures(); }

private:
    // Forgets the cached texture when it was destroyed by someone else.
    void DropDestroyedCachedTexture();
};

extern OverlayManager* gOverlayManagerPtr;

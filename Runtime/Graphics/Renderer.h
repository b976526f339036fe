// The abstract base of every renderer component (class 25): a component of a
// game object joined with the part the camera culls and draws. So far only its
// bounds seam and its place in the render scene are here; the class's record is
// still a row of the placeholder class table.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"

class Material;

class Renderer : public Orvik::Component, public BaseRenderer
{
public:
    Renderer(MemLabelId label, ObjectCreationMode mode, RendererType type = kRendererUnknown)
        : Orvik::Component(label, mode), BaseRenderer(type), m_SceneHandle(-1)
    {
    }
    ~Renderer() override {}

    static int GetClassIDStatic() { return CLASS_Renderer; }
    int GetClassIDVirtualInternal() const override { return CLASS_Renderer; }
    // The renderer's transform is its game object's (Component::GetTransform).

    // The game object's layer (0 without one).
    int GetLayer() const override;
    // No material list or drawing until the renderer subsystem is built.
    void Render(int, const ChannelAssigns&) override {}
    int GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
    // Sets the material at an index of the material list; there is no list yet.
    void SetMaterial(PPtr<Material>, int) {}
    // Level loading shifts the indices of additively loaded renderers.
    void SetLightmapIndexInt(int index, LightmapType type) { SetLightmapIndexIntNoDirty(index, type); }

    // The index of the renderer's node in the render scene, -1 outside it.
    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    // Without a handle: joins the scene (stays out while the scene refuses additions).
    void AddToScene();
    // With a handle: leaves the scene, and a visible renderer becomes invisible.
    void RemoveFromScene();
    // The scene moved the renderer's node.
    void NotifySceneHandleChange(int handle) { m_SceneHandle = handle; }
    // A renderer that goes away leaves the scene.
    void MainThreadCleanup() override;

private:
    int m_SceneHandle;
};

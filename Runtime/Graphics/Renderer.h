// The abstract base of every renderer component (class 25): a component of a
// game object joined with the part the camera culls and draws. Only the
// bounds seam is here so far; the class's record is still a row of the
// placeholder class table.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"

class Material;

class Renderer : public Orvik::Component, public BaseRenderer
{
public:
    Renderer(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    ~Renderer() override {}

    static int GetClassIDStatic() { return CLASS_Renderer; }
    int GetClassIDVirtualInternal() const override { return CLASS_Renderer; }
    // The renderer's transform is its game object's (Component::GetTransform).

    // Sets the material at an index of the material list; there is no list
    // until the renderer subsystem is built.
    void SetMaterial(PPtr<Material>, int) {}
    // Level loading shifts the indices of additively loaded renderers.
    void SetLightmapIndexInt(int index, LightmapType type) { SetLightmapIndexIntNoDirty(index, type); }
};

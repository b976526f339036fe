// The mesh filter (class 33): names the mesh a renderer of its game object
// draws. The renderer subsystem is not built yet: the class is a row of the
// placeholder class table and holds no mesh.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;

class MeshFilter : public Orvik::Component
{
public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    static int GetClassIDStatic() { return CLASS_MeshFilter; }
    int GetClassIDVirtualInternal() const override { return CLASS_MeshFilter; }

    // Null clears the mesh. Nothing to keep until meshes exist.
    void SetSharedMesh(PPtr<Mesh>) {}
};

// The mesh filter (class 33): names the mesh a renderer of its game object
// draws. It pushes the mesh into the game object's mesh renderer whenever the
// filter or another component is added, loaded or changed, so the renderer
// never looks the filter up while drawing. Main thread only.
#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;

class MeshFilter : public Orvik::Component
{
public:
    MeshFilter(MemLabelId label, ObjectCreationMode mode);
    ~MeshFilter() override;
    static int GetClassIDStatic() { return CLASS_MeshFilter; }
    int GetClassIDVirtualInternal() const override { return CLASS_MeshFilter; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Gives the mesh renderer (and a legacy mesh particle emitter, once it
    // exists) the filter's mesh when theirs differs.
    void AssignMeshToRenderer();
    void OnDidAddMesh() { AssignMeshToRenderer(); }

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    // Stores the mesh and hands it to the renderer every time.
    void SetSharedMesh(PPtr<Mesh> mesh);
    // The filter's own copy of its mesh, made on first use.
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);

private:
    void HandMeshToRenderer();

    PPtr<Mesh> m_Mesh;
};

// The physics cooking cache every mesh holds: the shared cooked triangle mesh
// and convex mesh of the physics kit (made with no scale, on first use or when
// the mesh is loaded), released through the physics module's interface.
// Without the module both stay null.
#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

class Mesh;
struct PhysicsModuleMesh;

class CollisionMeshData
{
public:
    CollisionMeshData() : m_ConvexMesh(nullptr), m_TriangleMesh(nullptr), m_Dirty(false) {}
    ~CollisionMeshData() { Cleanup(); }
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // Releases the triangle mesh, then the convex mesh (dirty stays).
    void Cleanup();
    // The cooked meshes are out of date (only when one exists).
    void VertexDataHasChanged()
    {
        if (m_ConvexMesh != nullptr || m_TriangleMesh != nullptr)
            m_Dirty = true;
    }
    PhysicsModuleMesh* GetSharedNxMesh(Mesh& mesh);
    PhysicsModuleMesh* GetSharedNxConvexMesh(Mesh& mesh);
    // On the loading thread: cooks what the mesh's usage flags ask for.
    void AwakeFromLoadThreaded(Mesh& mesh);
    void AwakeFromLoad(AwakeFromLoadMode) {}

    // The baked meshes a loaded mesh hands over.
    void SetConvexMesh(PhysicsModuleMesh* mesh) { m_ConvexMesh = mesh; }
    void SetTriangleMesh(PhysicsModuleMesh* mesh) { m_TriangleMesh = mesh; }
    bool IsDirty() const { return m_Dirty; }

private:
    PhysicsModuleMesh* m_ConvexMesh;
    PhysicsModuleMesh* m_TriangleMesh;
    bool m_Dirty;
};

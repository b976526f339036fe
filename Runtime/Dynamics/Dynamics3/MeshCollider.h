// The mesh collider (class 64): a collision shape from a mesh asset, a
// triangle mesh (concave) or a convex hull. It uses the mesh's shared cooked
// meshes under a mesh scale, or cooks a private copy with its transform's
// scale baked in when that scale is negative or skewed (or the mesh's
// collision data is stale). A concave collider is never a trigger and never
// sits on a moving (non-kinematic) body: there it has no shape and says so
// at the next fixed step. Main thread only.
#pragma once

#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;
struct PhysicsModuleMesh;

class MeshCollider : public Collider
{
public:
    MeshCollider(MemLabelId label, ObjectCreationMode mode);
    ~MeshCollider() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return 64; }
    static int GetClassIDStatic() { return 64; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // Version 2: the collider's fields, "m_Convex", "m_Mesh".
    DECLARE_OBJECT_SERIALIZE()

    void SetIsTrigger(bool trigger) override;
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int mask) override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    // Whether the current shape uses the mesh's shared kit mesh.
    bool IsMeshShared() const { return m_MeshIsShared; }
    // The handler of the mesh's deletion: the shape goes, the reference stays.
    void DidDeleteMesh() { Cleanup(); }

    // Whether the scale-delta matrix of the given class must be baked into a
    // private mesh (a negative or skewed non-uniform scale).
    static bool IsScaleBakingRequired(const Matrix4x4f& scale, TransformType scaleClass);
    // The kit mesh to use and the mesh scale to give it; null without a
    // usable mesh.
    PhysicsModuleMesh* ExtractMeshGeometry(Vector3f& scale);
    void CreateShape(PhysicsModuleMesh* mesh, const Rigidbody* ignore, const Vector3f& scale);

private:
    bool m_Convex;
    bool m_MeshIsShared;
    PPtr<Mesh> m_Mesh;
    int m_CreatedMesh;
    ListNode<Object> m_MeshNode;
    DeferredPhysicsError m_DeferredError;
};

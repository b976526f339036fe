// The terrain collider (class 154): one kit height-field shape built from
// the heightmap of a terrain asset and, while the world plays, static actors
// carrying one primitive shape per collider of every placed tree's prefab,
// grouped by a square grid of about 64 trees a cell. The collider never
// rotates or scales with its transform. Main thread only.
#pragma once

#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Utilities/LinkedList.h"

namespace physx
{
class PxRigidActor;
}

class TerrainData;

class TerrainCollider : public Collider
{
public:
    TerrainCollider(MemLabelId label, ObjectCreationMode mode);
    ~TerrainCollider() override;

    // Leaves the heightmap's list of colliders.
    void MainThreadCleanup() override;
    int GetClassIDVirtualInternal() const override { return 154; }
    static int GetClassIDStatic() { return 154; }
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass() {}
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // The collider's fields, "m_TerrainData", "m_EnableTreeColliders" (once
    // "m_CreateTreeColliders").
    DECLARE_OBJECT_SERIALIZE()

    bool SupportsTrigger() const override { return false; }
    // Warns and changes nothing: a terrain collider is never a trigger.
    void SetIsTrigger(bool trigger) override;
    bool GetIsTrigger() const override { return false; }
    void Create(const Rigidbody* ignore) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void TransformChanged(int mask) override;
    // The transform's position only.
    void FetchPoseFromTransform() override;

    void SetTerrainData(PPtr<TerrainData> data);
    TerrainData* GetTerrainData() const;
    const PPtr<TerrainData>& GetTerrainDataReference() const { return m_TerrainData; }
    bool GetEnableTreeColliders() const { return m_EnableTreeColliders; }
    void SetEnableTreeColliders(bool enable) { m_EnableTreeColliders = enable; }

    void CreateTrees();
    void CleanupTreeColliders();
    // Flags 256 (the data is going away) release the shapes; others are ignored.
    void TerrainChanged(int flags);

    const dynamic_array<physx::PxRigidActor*>& GetTreeActors() const { return m_TreeActors; }
    // 1 / the heightmap's size per axis; 0 along an axis of size 0.
    const Vector3f& GetCachedInvSize() const { return m_CachedInvSize; }

    // The side of the tree grid for `count` trees: about 64 trees a cell.
    static int TreeGridSide(int count);
    // The grid cell of a normalised position; -1 for one that is not finite.
    static int TreeCell(int side, const Vector3f& position);

private:
    ListNode<Collider> m_Node;
    dynamic_array<physx::PxRigidActor*> m_TreeActors;
    Vector3f m_CachedInvSize;
    PPtr<TerrainData> m_TerrainData;
    bool m_EnableTreeColliders;
};

void RegisterClass_TerrainCollider();

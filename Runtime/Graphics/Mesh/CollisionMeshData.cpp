/*
 * Cooks a mesh's triangle and convex collision shapes through the physics interface and caches one
 * of each. The getters cook on first request and the threaded load step cooks ahead according to
 * the usage flags; both fill a slot only while it is null, so a null result is tried again on the
 * next request.
 */
#include "Runtime/Graphics/Mesh/CollisionMeshData.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"

namespace
{
// Bits of a mesh's stored usage flags: cook these when it is loaded.
const int kMeshUsageConvexCollision = 2;
const int kMeshUsageTriangleCollision = 4;

PhysicsModuleMesh* CookCollisionMesh(Mesh& mesh, bool convex)
{
    IPhysics* physics = GetIPhysics();
    return physics != nullptr ? physics->CreateNxMeshFromOrvikMesh(mesh, convex, Matrix4x4f::identity, kTransformNoScale) : nullptr;
}
} // namespace

void CollisionMeshData::Cleanup()
{
    IPhysics* physics = GetIPhysics();
    if (m_TriangleMesh != nullptr && physics != nullptr)
        physics->ReleaseNxTriangleMesh(m_TriangleMesh);
    // Nulling the slot keeps the destructor's Cleanup from releasing the mesh twice and lets the
    // getter cook afresh.
    m_TriangleMesh = nullptr;
    if (m_ConvexMesh != nullptr && physics != nullptr)
        physics->ReleaseNxConvexMesh(m_ConvexMesh);
    m_ConvexMesh = nullptr;
}

PhysicsModuleMesh* CollisionMeshData::GetSharedNxMesh(Mesh& mesh)
{
    if (m_TriangleMesh == nullptr)
        m_TriangleMesh = CookCollisionMesh(mesh, false);
    return m_TriangleMesh;
}

PhysicsModuleMesh* CollisionMeshData::GetSharedNxConvexMesh(Mesh& mesh)
{
    if (m_ConvexMesh == nullptr)
        m_ConvexMesh = CookCollisionMesh(mesh, true);
    return m_ConvexMesh;
}

void CollisionMeshData::AwakeFromLoadThreaded(Mesh& mesh)
{
    // Each flag is tested by itself, so flags of 6 cook both kinds. A baked mesh already set is
    // kept.
    if ((mesh.GetMeshUsageFlags() & kMeshUsageTriangleCollision) && m_TriangleMesh == nullptr)
        m_TriangleMesh = CookCollisionMesh(mesh, false);
    if ((mesh.GetMeshUsageFlags() & kMeshUsageConvexCollision) && m_ConvexMesh == nullptr)
        m_ConvexMesh = CookCollisionMesh(mesh, true);
}

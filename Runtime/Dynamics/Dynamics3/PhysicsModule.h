// The 3D physics module's implementation of IPhysics: what the core engine
// reaches of 3D physics without linking to it. It holds nothing; each
// operation forwards to the subsystem.
#pragma once

#include "Runtime/Interfaces/IPhysics.h"

class PhysicsModule final : public IPhysics
{
public:
    void SetRigidBodyState(Rigidbody& body, const RigidBodyState& state) override;
    void GetRigidBodyState(Rigidbody& body, RigidBodyState* state) override;
    Vector3f GetRigidBodyVelocity(Rigidbody& body) override;
    Vector3f GetGravity() override;
    void CapsuleColliderSetHeight(CapsuleCollider& collider, float height) override;
    MonoObject* ConvertContactToMono(void* collision) override;
    int GetColliderMaterialInstanceID(Collider& collider) override;
    int GetColliderSharedMeshInstanceID(MeshCollider& collider) override;
    PhysicsModuleMesh* CreateNxMeshFromOrvikMesh(Mesh& mesh, bool convex, const Matrix4x4f& scale, TransformType transformType) override;
    void BakeNxMeshStreamFromOrvikMesh(Mesh& mesh, bool convex, bool secondPlatform, dynamic_array<uint8_t>& bytes) override;
    void SetUpSkinnedBuffersOnSkinnedCloth(Orvik::Cloth& cloth, void* vertices, void* normals, void* tangents, size_t stride,
                                           bool first) override;
    void ReleaseHeightField(physx::PxHeightField* heightField) override;
    physx::PxHeightField* CreateNxHeightField(physx::PxHeightFieldDesc& desc) override;
    void ReleaseNxTriangleMesh(PhysicsModuleMesh* mesh) override;
    void ReleaseNxConvexMesh(PhysicsModuleMesh* mesh) override;
    PhysicsModuleMesh* CreateNxMeshFromNxStream(bool convex, const void* data, size_t size) override;
    void DeleteMemoryStream(PhysicsModuleStream* stream) override;
    bool GetClothWorldBounds(Orvik::Cloth& cloth, AABB& out) override;
};

// Makes one module object under kMemPhysics and publishes it as the IPhysics.
IPhysics* InitializePhysicsModule();
// Frees the published module object and publishes null.
void CleanupPhysicsModule();

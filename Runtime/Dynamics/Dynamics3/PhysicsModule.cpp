/*
 * Carries calls made through the IPhysics interface over to the 3D physics classes: bodies,
 * colliders, cooked meshes, height fields and cloth. The object itself keeps no state; its methods
 * forward to the Rigidbody, collider or cloth passed in, or to the mesh and kit helper functions.
 * Meshes leave here as PhysicsModuleMesh handles and must come back through the release method of
 * their own kind. InitializePhysicsModule publishes the single module object, which callers then
 * reach through GetIPhysics, and CleanupPhysicsModule withdraws and frees it.
 */
#include "Runtime/Dynamics/Dynamics3/PhysicsModule.h"

#include "Runtime/Dynamics/Dynamics3/Cloth.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "External/PhysX/PxHeightField.h"
#include "External/PhysX/PxMeshes.h"
#include "External/PhysX/PxPhysics.h"
#include "Runtime/Dynamics/Dynamics3/MeshCollider.h"
#include "Runtime/Dynamics/Dynamics3/NxMemoryStream.h"
#include "Runtime/Dynamics/Dynamics3/NxMeshCreation.h"

// The values go through the body's own setters, pose before velocities, so whatever those setters
// do for an ordinary change happens here too.
void PhysicsModule::SetRigidBodyState(Rigidbody& body, const RigidBodyState& state)
{
    body.SetPosition(state.position);
    body.SetRotation(state.rotation);
    body.SetVelocity(state.velocity);
    body.SetAngularVelocity(state.angularVelocity);
}

void PhysicsModule::GetRigidBodyState(Rigidbody& body, RigidBodyState* state)
{
    // A null state is accepted and means there is nothing to fill in.
    if (state == nullptr)
        return;
    state->position = body.GetPosition();
    state->rotation = body.GetRotation();
    state->velocity = body.GetVelocity();
    state->angularVelocity = body.GetAngularVelocity();
}

Vector3f PhysicsModule::GetRigidBodyVelocity(Rigidbody& body)
{
    return body.GetVelocity();
}

Vector3f PhysicsModule::GetGravity()
{
    // Without loaded settings, the settings' default.
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

void PhysicsModule::CapsuleColliderSetHeight(CapsuleCollider& collider, float height)
{
    collider.SetHeight(height);
}

MonoObject* PhysicsModule::ConvertContactToMono(void* collision)
{
    // The untyped pointer must really point to a Collision, as the cast cannot check it. Null
    // gives null back.
    return collision != nullptr ? ConvertCollisionToManaged(*static_cast<const Collision*>(collision)) : nullptr;
}

int PhysicsModule::GetColliderMaterialInstanceID(Collider&)
{
    return 0;
}

int PhysicsModule::GetColliderSharedMeshInstanceID(MeshCollider& collider)
{
    return collider.GetSharedMesh().GetInstanceID();
}

PhysicsModuleMesh* PhysicsModule::CreateNxMeshFromOrvikMesh(Mesh& mesh, bool convex, const Matrix4x4f& scale, TransformType transformType)
{
    return CreatePxMeshFromOrvikMesh(mesh, convex, scale, transformType);
}

void PhysicsModule::BakeNxMeshStreamFromOrvikMesh(Mesh& mesh, bool convex, bool secondPlatform, dynamic_array<uint8_t>& bytes)
{
    BakePxMeshStreamFromOrvikMesh(mesh, convex, secondPlatform, bytes);
}

void PhysicsModule::SetUpSkinnedBuffersOnSkinnedCloth(Orvik::Cloth& cloth, void* vertices, void* normals, void* tangents, size_t stride,
                                                      bool first)
{
    cloth.SetUpSkinnedBuffers(vertices, normals, tangents, stride);
    // When first is not set, the cloth still has the pointers after the call returns, so the
    // arrays must stay valid for as long as it uses them.
    if (first)
    {
        // Buffers read back at once are the caller's to free right after.
        cloth.ReadBackSkinnedBuffers();
        cloth.ForgetSkinnedBuffers();
    }
}

void PhysicsModule::ReleaseHeightField(physx::PxHeightField* heightField)
{
    if (heightField != nullptr)
        heightField->release();
}

physx::PxHeightField* PhysicsModule::CreateNxHeightField(physx::PxHeightFieldDesc& desc)
{
    physx::PxPhysics* physics = GetDynamicsSDK();
    // Without a running kit the result is null, so callers must be ready for that.
    return physics != nullptr ? physics->createHeightField(desc) : nullptr;
}

void PhysicsModule::ReleaseNxTriangleMesh(PhysicsModuleMesh* mesh)
{
    // The handle does not say which kind of mesh it holds: the caller has to choose between this
    // and ReleaseNxConvexMesh to match how the mesh was made. Null is ignored.
    if (mesh != nullptr)
        ToTriangleMesh(mesh)->release();
}

void PhysicsModule::ReleaseNxConvexMesh(PhysicsModuleMesh* mesh)
{
    if (mesh != nullptr)
        ToConvexMesh(mesh)->release();
}

PhysicsModuleMesh* PhysicsModule::CreateNxMeshFromNxStream(bool convex, const void* data, size_t size)
{
    return CreatePxMeshFromCookedBytes(convex, data, size);
}

void PhysicsModule::DeleteMemoryStream(PhysicsModuleStream* stream)
{
    // The module's streams are its MemoryStreams.
    delete reinterpret_cast<MemoryStream*>(stream);
}

bool PhysicsModule::GetClothWorldBounds(Orvik::Cloth& cloth, AABB& out)
{
    // Without a kit cloth there are no bounds to report; out stays untouched.
    if (cloth.GetKitCloth() == nullptr)
        return false;
    out = cloth.GetWorldBounds();
    return true;
}

namespace
{
PhysicsModule* s_Module = nullptr;
} // namespace

IPhysics* InitializePhysicsModule()
{
    // A repeated call makes no second object and publishes the existing one again.
    if (s_Module == nullptr)
        s_Module = ORVIK_NEW(PhysicsModule, kMemPhysics)();
    SetIPhysics(s_Module);
    return s_Module;
}

void CleanupPhysicsModule()
{
    // Only the module's own object: a test may have published another.
    if (GetIPhysics() == s_Module)
        SetIPhysics(nullptr);
    ORVIK_DELETE(s_Module, kMemPhysics);
}

// The interface through which core code reaches an optional module; published
// by the 3D physics module. Null while the module is absent: callers check first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class AABB;
class CapsuleCollider;
class Collider;
class Mesh;
class MeshCollider;
class Rigidbody;
namespace Orvik
{
class Cloth;
}
namespace physx
{
class PxHeightField;
class PxHeightFieldDesc;
} // namespace physx
// A cooked mesh of the physics kit (triangle or convex).
struct PhysicsModuleMesh;
// A stream of cooked bytes.
struct PhysicsModuleStream;

// The operations in their fixed slot order; the base does nothing and
// answers nothing, so a test may stand in for one operation alone.
class IPhysics
{
public:
    // A body's pose and motion, as the network state of a rigid body carries it.
    struct RigidBodyState
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f velocity;
        Vector3f angularVelocity;
    };

    virtual ~IPhysics() {}

    // Sets position, rotation, velocity and angular velocity, in that order.
    virtual void SetRigidBodyState(Rigidbody& body, const RigidBodyState& state) { (void)body, (void)state; }
    virtual void GetRigidBodyState(Rigidbody& body, RigidBodyState* state) { (void)body, (void)state; }
    virtual Vector3f GetRigidBodyVelocity(Rigidbody& body)
    {
        (void)body;
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    // The project's gravity (the physics settings').
    virtual Vector3f GetGravity() { return Vector3f(0.0f, 0.0f, 0.0f); }
    // The module forwards to the collider.
    virtual void CapsuleColliderSetHeight(CapsuleCollider&, float) {}
    // A collision record sent with a contact message, as the managed object scripts receive.
    virtual MonoObject* ConvertContactToMono(void* collision)
    {
        (void)collision;
        return nullptr;
    }
    // The instance ID of the collider's material, 0 for none.
    virtual int GetColliderMaterialInstanceID(Collider& collider)
    {
        (void)collider;
        return 0;
    }
    // The instance ID of the mesh collider's mesh, 0 for none.
    virtual int GetColliderSharedMeshInstanceID(MeshCollider& collider)
    {
        (void)collider;
        return 0;
    }
    // Cooks an engine mesh into a kit mesh (convex or triangle) under a scale
    // matrix; null when the kit refuses.
    virtual PhysicsModuleMesh* CreateNxMeshFromOrvikMesh(Mesh& mesh, bool convex, const Matrix4x4f& scale, TransformType transformType)
    {
        (void)mesh, (void)convex, (void)scale, (void)transformType;
        return nullptr;
    }
    // Cooks an engine mesh into bytes (for the second target platform when
    // asked); an empty array when it cannot.
    virtual void BakeNxMeshStreamFromOrvikMesh(Mesh& mesh, bool convex, bool secondPlatform, dynamic_array<uint8_t>& bytes)
    {
        (void)mesh, (void)convex, (void)secondPlatform;
        bytes.clear();
    }
    // Hands a cloth the skinned vertices of its renderer (normals and
    // tangents null when absent); first on the set-up after a mesh change.
    virtual void SetUpSkinnedBuffersOnSkinnedCloth(Orvik::Cloth& cloth, void* vertices, void* normals, void* tangents, size_t stride,
                                                   bool first)
    {
        (void)cloth, (void)vertices, (void)normals, (void)tangents, (void)stride, (void)first;
    }
    virtual void ReleaseHeightField(physx::PxHeightField* heightField) { (void)heightField; }
    // A kit height field from its description; null when the kit refuses.
    virtual physx::PxHeightField* CreateNxHeightField(physx::PxHeightFieldDesc& desc)
    {
        (void)desc;
        return nullptr;
    }
    virtual void ReleaseNxTriangleMesh(PhysicsModuleMesh* mesh) { (void)mesh; }
    virtual void ReleaseNxConvexMesh(PhysicsModuleMesh* mesh) { (void)mesh; }
    // A kit mesh from baked (already cooked) bytes; null when the kit refuses.
    virtual PhysicsModuleMesh* CreateNxMeshFromNxStream(bool convex, const void* data, size_t size)
    {
        (void)convex, (void)data, (void)size;
        return nullptr;
    }
    // Null is ignored.
    virtual void DeleteMemoryStream(PhysicsModuleStream* stream) { (void)stream; }
    // The simulated cloth's world-space bounds; false without any.
    virtual bool GetClothWorldBounds(Orvik::Cloth& cloth, AABB& out)
    {
        (void)cloth, (void)out;
        return false;
    }
};

IPhysics* GetIPhysics();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIPhysics(IPhysics* value);

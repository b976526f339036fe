// The interface through which core code reaches an optional module; published
// by the 3D physics module. Null while the module is absent: callers check first.
#pragma once

#include <cstddef>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class AABB;
class CapsuleCollider;
namespace Orvik
{
class Cloth;
}
class Mesh;
// A cooked mesh of the physics kit (triangle or convex).
struct PhysicsModuleMesh;

class IPhysics
{
public:
    virtual ~IPhysics() {}

    // The physics manager's gravity.
    virtual Vector3f GetGravity() { return Vector3f::zero; }
    // The module forwards to the collider.
    virtual void CapsuleColliderSetHeight(CapsuleCollider&, float) {}
    // A collision record sent with a contact message, as the managed object scripts receive.
    virtual MonoObject* ConvertContactToMono(void* collision)
    {
        (void)collision;
        return nullptr;
    }
    // Cooks an engine mesh into a kit mesh (convex or triangle) under a scale
    // matrix; null when the kit refuses.
    virtual PhysicsModuleMesh* CreateNxMeshFromOrvikMesh(Mesh& mesh, bool convex, const Matrix4x4f& scale, TransformType transformType)
    {
        (void)mesh, (void)convex, (void)scale, (void)transformType;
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
    // Hands a cloth the skinned vertices of its renderer (normals and
    // tangents null when absent); first on the set-up after a mesh change.
    virtual void SetUpSkinnedBuffersOnSkinnedCloth(Orvik::Cloth& cloth, void* vertices, void* normals, void* tangents, size_t stride,
                                                   bool first)
    {
        (void)cloth, (void)vertices, (void)normals, (void)tangents, (void)stride, (void)first;
    }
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

// Cooking engine meshes into the kit's collision meshes: the welded
// vertices (under the 3 x 3 part of a scale matrix when it has one) as a
// convex hull of at most 256 vertices or as a triangle mesh of 16-bit
// indices (flipped when the matrix mirrors); the kit mesh read back from the
// cooked bytes; the bytes baked for storing; a kit mesh from stored bytes.
// Safe on the loading thread: nothing touches a scene.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
struct PhysicsModuleMesh;
namespace physx
{
class PxConvexMesh;
class PxOutputStream;
class PxTriangleMesh;
} // namespace physx

bool CreatePxStreamFromOrvikMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, TransformType transformType,
                                 physx::PxOutputStream& stream);
// A convex or triangle kit mesh, or null.
PhysicsModuleMesh* CreatePxMeshFromOrvikMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, TransformType transformType);
// The cooked bytes for the desktop platform, or the second one; emptied
// (and freed) when the mesh cannot be cooked.
bool BakePxMeshStreamFromOrvikMesh(const Mesh& mesh, bool convex, bool secondPlatform, dynamic_array<uint8_t>& bytes);
// A kit mesh from stored cooked bytes; null when the kit refuses them.
PhysicsModuleMesh* CreatePxMeshFromCookedBytes(bool convex, const void* data, size_t size);

// The module's handles are the kit's meshes.
inline PhysicsModuleMesh* ToModuleMesh(physx::PxConvexMesh* mesh)
{
    return reinterpret_cast<PhysicsModuleMesh*>(mesh);
}
inline PhysicsModuleMesh* ToModuleMesh(physx::PxTriangleMesh* mesh)
{
    return reinterpret_cast<PhysicsModuleMesh*>(mesh);
}
inline physx::PxConvexMesh* ToConvexMesh(PhysicsModuleMesh* mesh)
{
    return reinterpret_cast<physx::PxConvexMesh*>(mesh);
}
inline physx::PxTriangleMesh* ToTriangleMesh(PhysicsModuleMesh* mesh)
{
    return reinterpret_cast<physx::PxTriangleMesh*>(mesh);
}

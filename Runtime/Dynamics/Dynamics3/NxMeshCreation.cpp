/*
 * Runs engine meshes through the kit's cooking into a byte stream, then builds kit meshes from
 * such bytes. CreatePxStreamFromOrvikMesh does the cooking for both the immediate path, which
 * reads the stream straight back, and the baking path, which copies the bytes out for storing.
 * CreatePxMeshFromCookedBytes later turns stored bytes into a mesh without cooking. Failures come
 * back as false or null.
 */
#include "Runtime/Dynamics/Dynamics3/NxMeshCreation.h"

#include <limits>

#include "External/PhysX/PxCooking.h"
#include "External/PhysX/PxMeshes.h"
#include "External/PhysX/PxPhysics.h"
#include "Runtime/Dynamics/Dynamics3/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/Dynamics3/NxMemoryStream.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"

bool CreatePxStreamFromOrvikMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, TransformType transformType,
                                 physx::PxOutputStream& stream)
{
    physx::PxCooking* cooking = GetCooking();
    if (cooking == nullptr)
        return false;
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    if (!ExtractDataFromMesh(mesh, vertices, indices, remap))
        return false;
    // Rotation and scale only: the translation stays with the shape's pose.
    if (transformType != kTransformNoScale)
        TransformPoints3x3(matrix, vertices.data(), vertices.data(), vertices.size());
    if (convex)
    {
        // The hull is computed from the points alone; the extracted indices are not used.
        physx::PxConvexMeshDesc desc;
        desc.points.count = static_cast<uint32_t>(vertices.size());
        desc.points.stride = sizeof(Vector3f);
        desc.points.data = vertices.data();
        desc.flags = physx::PxConvexFlag::eCOMPUTE_CONVEX;
        desc.vertexLimit = 256;
        return cooking->cookConvexMesh(desc, stream);
    }
    physx::PxTriangleMeshDesc desc;
    desc.points.count = static_cast<uint32_t>(vertices.size());
    desc.points.stride = sizeof(Vector3f);
    desc.points.data = vertices.data();
    // Three indices make a triangle: 36 indices give 12 triangles, 6 bytes apart. The descriptor
    // points into the temporary arrays, which must outlive the cooking call.
    desc.triangles.count = static_cast<uint32_t>(indices.size() / 3);
    desc.triangles.stride = 3 * sizeof(uint16_t);
    desc.triangles.data = indices.data();
    desc.flags = physx::PxMeshFlag::e16_BIT_INDICES;
    // A mirroring matrix reverses the winding: flipped back, faces point out.
    if (transformType & kTransformMirrored)
        desc.flags |= physx::PxMeshFlag::eFLIPNORMALS;
    desc.convexEdgeThreshold = 0.001f;
    return cooking->cookTriangleMesh(desc, stream);
}

PhysicsModuleMesh* CreatePxMeshFromOrvikMesh(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, TransformType transformType)
{
    physx::PxPhysics* physics = GetDynamicsSDK();
    if (physics == nullptr)
        return nullptr;
    MemoryStream stream(nullptr, 0);
    if (!CreatePxStreamFromOrvikMesh(mesh, convex, matrix, transformType, stream))
        return nullptr;
    // The stream's read position is still zero after cooking, so the kit reads from the first
    // cooked byte.
    if (convex)
        return ToModuleMesh(physics->createConvexMesh(stream));
    return ToModuleMesh(physics->createTriangleMesh(stream));
}

bool BakePxMeshStreamFromOrvikMesh(const Mesh& mesh, bool convex, bool secondPlatform, dynamic_array<uint8_t>& bytes)
{
    physx::PxCooking* cooking = GetCooking();
    bool cooked = false;
    if (cooking != nullptr)
    {
        // The cooking object is shared, so its parameters are put back whether or not the cooking
        // succeeds; otherwise later meshes would be cooked for the wrong platform.
        const physx::PxCookingParams saved = cooking->getParams();
        physx::PxCookingParams params = saved;
        params.targetPlatform = secondPlatform ? 1 : 0;
        cooking->setParams(params);
        MemoryStream stream(nullptr, 0);
        // Baked without scale, so the result can serve colliders that apply their own mesh scale.
        cooked = CreatePxStreamFromOrvikMesh(mesh, convex, Matrix4x4f::identity, kTransformNoScale, stream);
        cooking->setParams(saved);
        // The bytes are copied because the stream frees its buffer at the end of this block.
        if (cooked)
            bytes.assign(stream.GetData(), stream.GetData() + stream.GetWrittenLength());
    }
    if (!cooked)
        bytes.clear_dealloc();
    return cooked;
}

PhysicsModuleMesh* CreatePxMeshFromCookedBytes(bool convex, const void* data, size_t size)
{
    physx::PxPhysics* physics = GetDynamicsSDK();
    // The stream counts in 32 bits, so a larger size is refused rather than cut short by the cast.
    if (physics == nullptr || data == nullptr || size == 0 || size > std::numeric_limits<uint32_t>::max())
        return nullptr;
    // The stream borrows the bytes; the caller must keep them alive during this call. convex must
    // match the kind of mesh they were cooked as.
    MemoryStream stream(static_cast<const uint8_t*>(data), static_cast<uint32_t>(size));
    if (convex)
        return ToModuleMesh(physics->createConvexMesh(stream));
    return ToModuleMesh(physics->createTriangleMesh(stream));
}

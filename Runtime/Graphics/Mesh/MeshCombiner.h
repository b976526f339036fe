// Combining mesh instances (a submesh of a source mesh placed by a matrix)
// into one mesh, and the two steps static batching runs separately: the
// vertices of all instances in one buffer, then their triangles into one
// submesh or one per instance. Indices are 16-bit, so a combination of more
// than 65535 vertices is refused.
#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    // Its channels, where it has them, replace the mesh's (same vertex count).
    Mesh* additionalVertexStreamsMesh = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::identity;
    Vector4f lightmapScaleOffset = Vector4f(1, 1, 0, 0);
    Vector4f realtimeLightmapScaleOffset = Vector4f(1, 1, 0, 0);
    int32_t vertexOffset = 0;
};
typedef dynamic_array<CombineInstance> CombineInstances;

void CombineMeshes(const CombineInstances& instances, Mesh& destination, bool mergeSubMeshes, bool useMatrices);
// False (destination unchanged) when the usable instances hold more than
// 65535 vertices together.
bool CombineMeshVerticesForStaticBatching(const CombineInstances& instances, const char* name, Mesh& destination, bool useMatrices);
void CombineMeshIndicesForStaticBatching(const CombineInstances& instances, Mesh& destination, bool mergeSubMeshes, bool useVertexOffsets);
// Appends the instance's triangles (quads and strips converted), offset and
// in reversed order for a mirroring transform, to dest; returns how many.
// scratch receives the plain triangles.
uint32_t ExtractMeshIndices(dynamic_array<uint32_t>& scratch, const CombineInstance& instance, bool useVertexOffsets, uint32_t& vertexBase,
                            dynamic_array<uint32_t>& dest);

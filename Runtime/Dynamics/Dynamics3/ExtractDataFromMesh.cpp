/*
 * Gathers a mesh's triangles into one index list, submesh by submesh, and welds the result. The
 * order matters: positions are copied first, indices are appended and then checked against the
 * vertex count, and welding comes last because it works on both arrays together. A false return
 * can leave the output arrays partly filled, so callers must use them only after true.
 */
#include "Runtime/Dynamics/Dynamics3/ExtractDataFromMesh.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Graphics/Mesh/MeshWelding.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void ErrorOnCollisionMesh(const Mesh& mesh, const std::string& message)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError, mesh.GetInstanceID());
}
} // namespace

bool ExtractDataFromMesh(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                         dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    // An empty mesh fails silently, whereas the other refusals here log an error.
    if (vertexCount == 0)
        return false;
    if (mesh.GetVertexData().GetDataPtr() == nullptr)
    {
        ErrorOnCollisionMesh(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible");
        return false;
    }
    vertices.resize_uninitialized(vertexCount);
    mesh.ExtractVertexArray(vertices.data());

    // Each submesh below appends to this list, so leftovers from an earlier call would otherwise
    // become extra triangles.
    indices.clear();
    for (uint32_t submesh = 0; submesh < mesh.GetSubMeshCount(); ++submesh)
    {
        const uint16_t* buffer = mesh.GetSubMeshBuffer16(static_cast<int>(submesh));
        if (buffer == nullptr)
        {
            ErrorOnCollisionMesh(mesh, Format("Failed getting triangles. Submesh %u has no indices.", submesh));
            return false;
        }
        const SubMesh& range = mesh.GetSubMesh(submesh);
        // With a count of zero the checked lookup is skipped and the first pointer is kept, which
        // is harmless because nothing is then read through it in the list case.
        const int count = static_cast<int>(range.indexCount);
        // A stored count that runs past the index buffer is refused (logged).
        if (count > 0 && (buffer = mesh.GetSubMeshIndicesChecked(static_cast<int>(submesh), "Collision mesh")) == nullptr)
            return false;
        if (range.topology == kPrimitiveTriangles)
            indices.insert(indices.end(), buffer, buffer + count);
        else if (range.topology == kPrimitiveTriangleStrip)
        {
            const size_t start = indices.size();
            // The list grows by three slots per triangle before the strip is unpacked into its
            // tail. For example, a strip of 5 indices without repeats holds 3 triangles and needs
            // 9 slots, written from start onwards.
            indices.resize_uninitialized(start + static_cast<size_t>(CountTrianglesInStrip(buffer, count)) * 3);
            Destripify(buffer, count, indices.data() + start, static_cast<int>(indices.size() - start));
        }
        else
        {
            ErrorOnCollisionMesh(mesh, "Failed to extract collision data: non-triangle mesh.");
            return false;
        }
    }
    // Indices come from data: one at or past the vertex count names no vertex.
    for (uint16_t index : indices)
    {
        // With 4 vertices, index 3 is the last one accepted and 4 is refused. This has to run
        // before welding, which would otherwise follow a bad index outside the vertex array.
        if (index >= vertexCount)
        {
            ErrorOnCollisionMesh(mesh,
                                 Format("Failed to extract collision data: mesh '%s' has an index (%u) at or past its vertex count (%u).",
                                        mesh.GetName(), static_cast<unsigned>(index), vertexCount));
            return false;
        }
    }
    WeldVertexArray(vertices, indices, remap);
    return true;
}

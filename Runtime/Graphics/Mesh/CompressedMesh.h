// The lossy stored form of a mesh: every vertex channel, the skin weights and
// the index buffer quantised and bit-packed. The mesh writer fills it when the
// mesh's compression level is not 0; the readers rebuild the vertex data,
// indices and skin from it. Everything read is checked before the mesh
// changes: a corrupt form leaves the mesh as it was.
#pragma once

#include <cstdint>

#include "Runtime/Math/PackedVectors.h"

class Mesh;

// Bits per value of one compression level.
struct CompressedMeshQuality
{
    int vertexBits;
    int normalBits;
    int uvBits;
    int colorBits;
};

class CompressedMesh
{
public:
    // The vertex limit of a mesh.
    static constexpr uint32_t kMaxVertexCount = 65535;
    // A packed vector of bit size 0 takes no bytes, so the file does not
    // bound the index count: at most 16,777,216 indices (32 MiB).
    static constexpr uint32_t kMaxIndexCount = 1u << 24;

    static const char* GetTypeString() { return "CompressedMesh"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }

    // Fills this (new, empty) form from the mesh's current data.
    void Compress(const Mesh& mesh, const CompressedMeshQuality& quality);
    // Rebuilds the mesh's vertex data, index buffer and skin. Inconsistent
    // data logs "Corrupt compressed mesh", leaves the mesh unchanged and
    // returns false.
    bool Decompress(Mesh& mesh) const;
    // The item counts agree with each other.
    bool Validate() const;
    // The row of the quality table for a compression level (clamped to 0..3).
    static const CompressedMeshQuality& GetQuality(int compression);

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    // Per texture-coordinate set i, bits 4i..4i+3: dimension - 1, then 4 when
    // present. 0: data older than this word.
    uint32_t m_UVInfo = 0;

private:
    // Why the form cannot be decompressed, or null.
    const char* FindFault(uint32_t& uvChannels, uint8_t* uvDimensions) const;
};

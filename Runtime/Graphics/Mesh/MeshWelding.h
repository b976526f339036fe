// Vertex welding: WeldVertices finds equal vertices over any set of channels
// (positions first, each float channel with its tolerance) by a sort along a
// fixed axis and a sweep, and reports which to keep; WeldVertexArray merges
// exactly equal positions (and bone influences) of a plain array in place
// through a hash table and remaps a 16-bit index array.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct WeldChannel
{
    enum
    {
        kFloat = 0,
        kColor = 2,
        kByte = 3
    };
    // 0: floats by distance; 2 and 3: bytes compared exactly.
    int32_t m_Type = 0;
    // Float components (type 0) or bytes (types 2, 3) per vertex.
    size_t m_Size = 0;
    const void* m_Data = nullptr;
    size_t m_Stride = 0;
    float m_Tolerance = 0.0f;
};

struct WeldVerticesInput
{
    dynamic_array<WeldChannel> m_Channels;
    size_t m_VertexCount = 0;
};

struct WeldVerticesOutput
{
    // The input vertex that stands for each output vertex (non-decreasing).
    dynamic_array<uint32_t> m_KeptVertices;
    // The output vertex of each input vertex.
    dynamic_array<uint32_t> m_Remap;
};

void WeldVertices(const WeldVerticesInput& input, WeldVerticesOutput& output);
// One channel per present vertex channel, plus extra (one value per vertex,
// compared exactly) when it has exactly one value per vertex.
void WeldVertices(const VertexDataInfo& vertexData, const dynamic_array<uint32_t>& extra, float tolerance, WeldVerticesOutput& output);

// True when at least one vertex was merged. The remap and indices are 16-bit:
// more than 65536 positions, an index not below the position count, or
// influences that are not one per position give false with nothing changed.
bool WeldVertexArray(dynamic_array<Vector3f>& positions, dynamic_array<BoneInfluence>& influences, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap);
bool WeldVertexArray(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);

/*
 * Stores blend shape frames as sparse lists of moved vertices and finds their channels by name or
 * by hash. SetBlendShapeVertices appends a frame's entries to the common vertex array and records
 * the range in the BlendShape, so frames built one after another lie back to back.
 * InitializeChannel ties a name and its hash to a run of frames, and the GetChannelIndex overloads
 * search by one or the other. The arrays of BlendShapeData are copied and cleared together because
 * they refer to one another by index.
 */
#include "Runtime/Graphics/Mesh/BlendShapeData.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/CRC.h"

namespace
{
const float kBlendShapeOffsetEpsilon = 1e-5f;
} // namespace

// ---------------------------------------------------------------------------
// Data

BlendShapeData::BlendShapeData() : vertices(kMemGeometry), shapes(kMemGeometry), channels(kMemGeometry), fullWeights(kMemGeometry) {}

// Delegating first gives the arrays their kMemGeometry label before the assignment fills them.
BlendShapeData::BlendShapeData(const BlendShapeData& other) : BlendShapeData()
{
    *this = other;
}

BlendShapeData& BlendShapeData::operator=(const BlendShapeData& other)
{
    if (this == &other)
        return *this;
    vertices = other.vertices;
    shapes = other.shapes;
    channels = other.channels;
    fullWeights = other.fullWeights;
    return *this;
}

void BlendShape::UpdateFlags(const BlendShapeVertices& vertices)
{
    hasNormals = false;
    hasTangents = false;
    // Only the frame's own entries, as far as the array holds them.
    const uint64_t end = std::min<uint64_t>(uint64_t(firstVertex) + vertexCount, vertices.size());
    // The 64-bit end cannot wrap for a large firstVertex. With firstVertex 8, vertexCount 4 and 10
    // entries held, only 8 and 9 are read; a range wholly past the array leaves both flags false.
    for (uint64_t i = firstVertex; i < end; ++i)
    {
        hasNormals = hasNormals || Magnitude(vertices[i].normal) > kBlendShapeOffsetEpsilon;
        hasTangents = hasTangents || Magnitude(vertices[i].tangent) > kBlendShapeOffsetEpsilon;
    }
}

uint32_t SetBlendShapeVertices(const dynamic_array<Vector3f>& deltaVertices, const dynamic_array<Vector3f>& deltaNormals,
                               const dynamic_array<Vector3f>& deltaTangents, BlendShapeVertices& vertices, BlendShape& shape)
{
    // Must be read before the loop appends, as it marks where this frame's entries begin.
    shape.firstVertex = static_cast<uint32_t>(vertices.size());
    vertices.reserve(vertices.size() + deltaVertices.size());
    shape.hasNormals = false;
    shape.hasTangents = false;
    // Normals and tangents are either absent or one per vertex.
    const bool withNormals = deltaNormals.size() >= deltaVertices.size() && !deltaNormals.empty();
    // An array shorter than the positions counts as absent, which keeps the indexing by i below in
    // range.
    const bool withTangents = deltaTangents.size() >= deltaVertices.size() && !deltaTangents.empty();
    uint32_t appended = 0;
    for (size_t i = 0; i < deltaVertices.size(); ++i)
    {
        const bool normal = withNormals && Magnitude(deltaNormals[i]) > kBlendShapeOffsetEpsilon;
        const bool tangent = withTangents && Magnitude(deltaTangents[i]) > kBlendShapeOffsetEpsilon;
        shape.hasNormals = shape.hasNormals || normal;
        shape.hasTangents = shape.hasTangents || tangent;
        if (!normal && !tangent && Magnitude(deltaVertices[i]) <= kBlendShapeOffsetEpsilon)
            continue;
        BlendShapeVertex entry;
        entry.vertex = deltaVertices[i];
        entry.normal = withNormals ? deltaNormals[i] : Vector3f::zero;
        entry.tangent = withTangents ? deltaTangents[i] : Vector3f::zero;
        // Entries are sparse, so each one carries its base vertex: if only vertex 2 of 4 moves,
        // one entry with index 2 is appended.
        entry.index = static_cast<uint32_t>(i);
        vertices.push_back(entry);
        ++appended;
    }
    shape.vertexCount = appended;
    return appended;
}

uint32_t ComputeBlendShapeNameHash(const char* name)
{
    return CRCDone(CRCFeed(CRCBegin(), name, std::strlen(name)));
}

void InitializeChannel(const char* name, int frameIndex, int frameCount, BlendShapeChannel& channel)
{
    channel.name.assign(name, kMemGeometry);
    // The hash must be renewed whenever the name changes, since the lookup by hash never compares
    // the name itself.
    channel.nameHash = ComputeBlendShapeNameHash(name);
    channel.frameIndex = frameIndex;
    channel.frameCount = frameCount;
}

const char* GetChannelName(const BlendShapeData& data, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= data.channels.size())
        return "";
    return data.channels[index].name.c_str();
}

int GetChannelIndex(const BlendShapeData& data, const char* name)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (std::strcmp(data.channels[i].name.c_str(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

// Names whose hashes collide cannot be told apart here: the lowest index wins. No match gives -1.
int GetChannelIndex(const BlendShapeData& data, uint32_t nameHash)
{
    for (size_t i = 0; i < data.channels.size(); ++i)
        if (data.channels[i].nameHash == nameHash)
            return static_cast<int>(i);
    return -1;
}

void ClearBlendShapes(BlendShapeData& data)
{
    data.vertices.clear_dealloc();
    data.shapes.clear_dealloc();
    data.channels.clear_dealloc();
    data.fullWeights.clear_dealloc();
}

// The editing interface of a mesh: vertex channels, raw streams, indices and
// submeshes, counts, bind poses and bounds, normal recalculation, and the
// triangle lists every reader converts strips and quads into.
#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshUtility.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The highest index into this many vertices is 65534, which the 16-bit index buffer can hold.
const uint32_t kMaxEditableVertices = 65535;

// The submesh's indices clamped to the index buffer: none when its first
// byte lies outside (or is odd), and no more than the buffer holds.
const uint16_t* SubMeshSpan(const SubMesh& submesh, const SharedMeshData& data, uint32_t& count)
{
    // The pointer returned leads into the index buffer and is valid until that buffer is resized.
    // With 12 bytes in the buffer, a submesh at byte 8 that claims 6 indices gets a count of 2. A
    // null result comes with a count of 0, so loops over it do nothing.
    const size_t bytes = data.m_IndexBuffer.size();
    count = 0;
    if (bytes == 0 || submesh.firstByte >= bytes || (submesh.firstByte & 1) != 0)
        return nullptr;
    const size_t available = (bytes - submesh.firstByte) / 2;
    count = uint32_t(std::min<size_t>(submesh.indexCount, available));
    return reinterpret_cast<const uint16_t*>(data.m_IndexBuffer.data() + submesh.firstByte);
}

// Appends two triangles for each quad, both starting at its first corner, so the winding is kept:
// 0, 1, 2, 3 gives 0, 1, 2 and 0, 2, 3. Indices left over after the last whole quad are dropped:
// 10 indices make 2 quads and 12 output indices.
void QuadsToTrianglesImpl(const uint16_t* quads, uint32_t count, dynamic_array<uint32_t>& out)
{
    const uint32_t whole = count / 4;
    size_t at = out.size();
    out.resize_uninitialized(at + size_t(whole) * 6);
    uint32_t* dest = out.data();
    for (uint32_t q = 0; q < whole; ++q)
    {
        const uint16_t* v = quads + q * 4;
        dest[at++] = v[0];
        dest[at++] = v[1];
        dest[at++] = v[2];
        dest[at++] = v[0];
        dest[at++] = v[2];
        dest[at++] = v[3];
    }
}
} // namespace

void QuadsToTriangles(const uint16_t* indices, uint32_t count, dynamic_array<uint32_t>& out)
{
    QuadsToTrianglesImpl(indices, count, out);
}

// Tells two separate audiences: the users of the object, and the users registered with the mesh's
// intermediate list. Code that changes a bounding box has to call this, or they go on working with
// the old one.
void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(kDidModifyBounds);
    m_IntermediateUsers.Notify(kIntermediateBoundsChanged);
}

// Makes sure the channel exists in exactly this format, adding it when it is missing. A matching
// channel returns early and costs no rebuild. Otherwise the vertex buffer is resized, so channel
// pointers and strides have to be fetched after this call, as the setters do.
void Mesh::EnsureChannelFormat(ShaderChannel channel, VertexChannelFormat format, uint8_t dimension)
{
    const ChannelInfo& info = GetVertexData().GetChannel(channel);
    if (info.IsValid() && info.format == format && info.dimension == dimension)
        return;
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    layout.channels[channel].format = format;
    layout.channels[channel].dimension = dimension;
    ResizeVertices(GetVertexCount(), GetAvailableChannels() | (1u << channel), 1u << channel, layout);
}

// ---------------------------------------------------------------------------
// Vertices and channels

void Mesh::SetVertices(const Vector3f* vertices, size_t count)
{
    // Both size checks come before the data is unshared, so a refused call leaves the mesh as it
    // was.
    if (count > kMaxEditableVertices)
    {
        ErrorOnMesh("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    const uint32_t newCount = uint32_t(count);
    const uint32_t oldCount = GetVertexCount();
    // Just shrinking can strand an index. If a triangle uses vertex 9, going from 12 vertices to 8
    // is refused, while going to 10 passes.
    if (newCount < oldCount && !ValidateVertexCount(newCount, nullptr, 0))
    {
        ErrorOnMesh("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.");
        return;
    }
    UnshareMeshData();
    const uint32_t position = 1u << kShaderChannelVertex;
    if (newCount != oldCount)
    {
        const uint32_t others = GetAvailableChannels() & ~position;
        // The present stream layout is passed along so that a change of count does not regroup the
        // channels into other streams.
        ResizeVertices(newCount, GetAvailableChannels() | position, 0, VertexLayouts::kVertexChannelsDefault, CalculateStreamsLayout());
        // New vertices have no values yet in channels other than position. Growing from 4 to 6
        // gives vertices 4 and 5 the defaults; vertices 0 to 3 keep what they had.
        if (oldCount > 0 && newCount > oldCount && others != 0)
            InitChannelsToDefaultValues(oldCount, newCount - oldCount, others);
    }
    // Positions are written as three floats, whatever format they had.
    EnsureChannelFormat(kShaderChannelVertex, kFormatFloat32, 3);
    VertexData& data = GetWritableVertexData();
    uint8_t* out = data.GetChannelDataPtr(kShaderChannelVertex);
    // A null array with a non-zero count resizes the mesh but writes no positions.
    if (out != nullptr && vertices != nullptr)
    {
        const uint32_t stride = data.GetChannelStride(kShaderChannelVertex);
        for (uint32_t v = 0; v < newCount; ++v)
            std::memcpy(out + size_t(v) * stride, &vertices[v], sizeof(Vector3f));
    }
    SetChannelsDirty(position, false);
    // Bounds are recalculated just when the count changes. Moving the same number of vertices
    // keeps the old boxes until the bounds are set or recalculated.
    if (newCount != oldCount)
    {
        RecalculateBoundsInternal();
        NotifyBoundsChanged();
    }
}

namespace
{
// Spreads tightly packed elements over an interleaved buffer: element v is read at v * elementSize
// and written at v * stride. The stride has to be at least the element size, or neighbours would
// overlap.
void CopyStrided(uint8_t* out, uint32_t stride, const void* in, size_t elementSize, uint32_t count)
{
    const uint8_t* from = static_cast<const uint8_t*>(in);
    for (uint32_t v = 0; v < count; ++v)
        std::memcpy(out + size_t(v) * stride, from + size_t(v) * elementSize, elementSize);
}
} // namespace

// The common body of the channel setters; returns false when refused.
#define ORVIK_CHANNEL_SETTER_CHECK(data, count, name)                                                                                      \
    if ((data) != nullptr && (count) != 0 && (count) != GetVertexCount())                                                                  \
    {                                                                                                                                      \
        ErrorString(Format("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", name));   \
        return;                                                                                                                            \
    }

namespace
{
// The values, one element per vertex, into the channel at its stride.
void WriteChannel(Mesh& mesh, ShaderChannel channel, const void* values, size_t elementSize)
{
    // Reads one element for each vertex of the mesh, so the caller must have checked the array's
    // length. It also has to call EnsureChannelFormat first, because whole elements are copied
    // without any conversion.
    VertexData& data = mesh.GetWritableVertexData();
    uint8_t* out = data.GetChannelDataPtr(channel);
    if (out != nullptr)
        CopyStrided(out, data.GetChannelStride(channel), values, elementSize, data.GetVertexCount());
}
} // namespace

// Null or an empty array removes the channel; any other array needs one entry per vertex, or the
// call ends with an error and the channel stays as it was. The other channel setters below follow
// the same pattern.
void Mesh::SetNormals(const Vector3f* normals, size_t count)
{
    UnshareMeshData();
    ORVIK_CHANNEL_SETTER_CHECK(normals, count, "normals");
    if (normals == nullptr || count == 0)
        ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~(1u << kShaderChannelNormal));
    else
    {
        EnsureChannelFormat(kShaderChannelNormal, kFormatFloat32, 3);
        WriteChannel(*this, kShaderChannelNormal, normals, sizeof(Vector3f));
    }
    // Reached after both setting and removing, as each changes what has to be uploaded.
    m_VertexUploadPending = true;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetTangents(const Vector4f* tangents, size_t count)
{
    UnshareMeshData();
    ORVIK_CHANNEL_SETTER_CHECK(tangents, count, "tangents");
    if (tangents == nullptr || count == 0)
        ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~(1u << kShaderChannelTangent));
    else
    {
        // Four floats, because w travels with the direction. WriteChannel then copies 16 bytes per
        // vertex.
        EnsureChannelFormat(kShaderChannelTangent, kFormatFloat32, 4);
        WriteChannel(*this, kShaderChannelTangent, tangents, sizeof(Vector4f));
    }
    m_VertexUploadPending = true;
    NotifyObjectUsers(kDidModifyMesh);
}

// Stores bytes and, on devices that want it, swaps red and blue while writing. The swap is
// recorded in m_ColorsInDeviceOrder, so that later readers know which order the bytes are in.
void Mesh::SetColors(const ColorRGBA32* colors, size_t count)
{
    UnshareMeshData();
    ORVIK_CHANNEL_SETTER_CHECK(colors, count, "colors");
    if (colors == nullptr || count == 0)
    {
        ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~(1u << kShaderChannelColor));
        // With the channel gone there is nothing in device order, so the flag is reset with it.
        m_ColorsInDeviceOrder = false;
    }
    else
    {
        EnsureChannelFormat(kShaderChannelColor, kFormatColor8, 4);
        VertexData& data = GetWritableVertexData();
        uint8_t* out = data.GetChannelDataPtr(kShaderChannelColor);
        const bool swap = gGraphicsCaps.needsVertexColorSwizzle;
        if (out != nullptr)
        {
            const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
            for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
            {
                uint8_t bytes[4];
                std::memcpy(bytes, &colors[v], 4);
                // Bytes 0 and 2 change places, green and alpha stay: (255, 128, 0, 255) is stored
                // as (0, 128, 255, 255).
                if (swap)
                    std::swap(bytes[0], bytes[2]);
                std::memcpy(out + size_t(v) * stride, bytes, 4);
            }
        }
        m_ColorsInDeviceOrder = swap;
    }
    m_VertexUploadPending = true;
    NotifyObjectUsers(kDidModifyMesh);
}

// Float colours are stored as given, with no swap. The flag therefore has to go back to false, in
// case byte colours in device order were there before.
void Mesh::SetColors(const ColorRGBAf* colors, size_t count)
{
    UnshareMeshData();
    ORVIK_CHANNEL_SETTER_CHECK(colors, count, "colors");
    if (colors == nullptr || count == 0)
        ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~(1u << kShaderChannelColor));
    else
    {
        EnsureChannelFormat(kShaderChannelColor, kFormatFloat32, 4);
        WriteChannel(*this, kShaderChannelColor, colors, sizeof(ColorRGBAf));
    }
    m_ColorsInDeviceOrder = false;
    m_VertexUploadPending = true;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetUv(int set, const Vector2f* uvs, size_t count)
{
    // Relies on Vector2f being two packed floats, so that an array of them can be read as pairs.
    SetUv(set, reinterpret_cast<const float*>(uvs), 2, count);
}

// A set outside 0 to 3 or a dimension outside 1 to 4 is ignored without a message. The array holds
// dimension floats per vertex and count is in vertices: 10 vertices of dimension 3 are 30 floats.
void Mesh::SetUv(int set, const float* uvs, int dimension, size_t count)
{
    if (set < 0 || set > 3 || dimension < 1 || dimension > 4)
        return;
    UnshareMeshData();
    ORVIK_CHANNEL_SETTER_CHECK(uvs, count, set == 1 ? "uv2" : "uv");
    const ShaderChannel channel = ShaderChannel(kShaderChannelTexCoord0 + set);
    if (uvs == nullptr || count == 0)
        ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~(1u << channel));
    else
    {
        // Setting a different dimension changes the channel's width as well, so a set that had 2
        // components can become one of 4.
        EnsureChannelFormat(channel, kFormatFloat32, uint8_t(dimension));
        WriteChannel(*this, channel, uvs, sizeof(float) * size_t(dimension));
    }
    m_VertexUploadPending = true;
    NotifyObjectUsers(kDidModifyMesh);
}

#undef ORVIK_CHANNEL_SETTER_CHECK

// Writes raw bytes into one stream without looking at the channels in them. destOffset and count
// are in vertices, and an element has to be exactly as large as the stream's stride.
bool Mesh::SetVertexData(const void* data, size_t elementSize, size_t count, size_t destOffset, int stream)
{
    if (stream < 0 || stream >= kMaxVertexStreams)
    {
        ErrorOnMesh("Invalid stream index in SetVertexData");
        return false;
    }
    const StreamInfo& info = GetVertexData().GetStream(stream);
    if (elementSize != info.bytesPerVertex)
    {
        ErrorString(
            Format("Array in SetVertexData() has wrong element size. Got %zu but expected %d.", elementSize, int(info.bytesPerVertex)));
        return false;
    }
    const size_t vertexCount = GetVertexCount();
    // This check has to come before the next one, where vertexCount - destOffset would wrap if the
    // offset were larger. With 100 vertices and an offset of 90, a count of up to 10 passes.
    if (destOffset > vertexCount)
    {
        ErrorOnMesh("Invalid destOffset in SetVertexDataRange()");
        return false;
    }
    if (count > vertexCount - destOffset)
    {
        ErrorOnMesh("Invalid count in SetVertexDataRange()");
        return false;
    }
    UnshareMeshData();
    uint8_t* block = GetWritableVertexData().GetDataPtr();
    if (block != nullptr && count != 0 && data != nullptr)
        std::memcpy(block + info.start + destOffset * elementSize, data, count * elementSize);
    // Marks just the channels that live in this stream, and leaves the indices unmarked.
    SetChannelsDirty(GetVertexData().GetStream(stream).channelBits, false);
    return true;
}

// Copies one whole stream out. Unlike SetVertexData it takes no partial range: count has to equal
// the vertex count exactly.
bool Mesh::GetVertexData(void* dest, size_t elementSize, size_t count, int stream) const
{
    if (stream < 0 || stream > 3)
    {
        ErrorString(Format("Invalid stream index %d in GetVertexData", stream));
        return false;
    }
    const StreamInfo& info = GetVertexData().GetStream(stream);
    if (elementSize != info.bytesPerVertex)
    {
        ErrorString(
            Format("Array in GetVertexData() has wrong element size. Got %zu but expected %d.", elementSize, int(info.bytesPerVertex)));
        return false;
    }
    if (count != GetVertexCount())
    {
        ErrorString(Format("Array in GetVertexData() has wrong size. Got %zu but expected %zu.", count, size_t(GetVertexCount())));
        return false;
    }
    const uint8_t* block = GetVertexData().GetDataPtr();
    if (block != nullptr && count != 0 && dest != nullptr)
        std::memcpy(dest, block + info.start, count * elementSize);
    return true;
}

// ---------------------------------------------------------------------------
// Indices and submeshes

bool Mesh::SetIndices(const uint32_t* indices, uint32_t count, uint32_t submesh, GfxPrimitiveType topology)
{
    return SetIndicesComplex(indices, count, submesh, topology, kSetIndicesMarkCollisionChanged);
}

// The data goes on as an untyped pointer, so the 16-bit flag is what makes SetIndicesComplex read
// it with the right element size.
bool Mesh::SetIndices(const uint16_t* indices, uint32_t count, uint32_t submesh, GfxPrimitiveType topology)
{
    return SetIndicesComplex(indices, count, submesh, topology, kSetIndicesMarkCollisionChanged | kSetIndicesSource16Bit);
}

// Replaces the indices of one submesh. The arguments are checked first, then SetIndexData rebuilds
// the buffer, and the vertex range and bounds are worked out last because they depend on the new
// indices. Each refusal comes before the buffer is touched.
bool Mesh::SetIndicesComplex(const void* data, uint32_t count, uint32_t submesh, GfxPrimitiveType topology, int flags)
{
    UnshareMeshData();
    // With this flag the space is reserved but no values are read, so a null pointer is allowed
    // and the range check is skipped.
    const bool sizeOnly = (flags & kSetIndicesSizeOnly) != 0;
    if (data == nullptr && count != 0 && !sizeOnly)
    {
        ErrorOnMesh("failed setting triangles. triangles is NULL");
        return false;
    }
    if (submesh >= m_SubMeshes.size())
    {
        ErrorOnMesh("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorOnMesh("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    const uint32_t vertexCount = GetVertexCount();
    if (!sizeOnly)
    {
        // The largest index decides; a loop without an early exit runs on
        // whole vectors of indices.
        uint32_t largest = 0;
        if (flags & kSetIndicesSource16Bit)
        {
            const uint16_t* in = static_cast<const uint16_t*>(data);
            uint16_t top = 0;
            for (uint32_t i = 0; i < count; ++i)
                top = std::max(top, in[i]);
            largest = top;
        }
        else
        {
            const uint32_t* in = static_cast<const uint32_t*>(data);
            for (uint32_t i = 0; i < count; ++i)
                largest = std::max(largest, in[i]);
        }
        // An empty list passes even on a mesh without vertices, which is how a submesh is emptied.
        if (count != 0 && largest >= vertexCount)
        {
            ErrorOnMesh(
                Format("Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, VertexCount: %d",
                       int(count), int(vertexCount)));
            return false;
        }
    }
    // The byte offsets are 32-bit: a buffer past 4 GB cannot be described.
    const SubMesh& current = m_SubMeshes[submesh];
    // The bytes that belong to other submeshes. The subtraction is capped at the buffer's size, so
    // a submesh that claims too many indices cannot make it wrap. With 24 bytes in the buffer and
    // 6 indices here, 12 remain; 9 new indices then need 12 + 18 = 30 bytes.
    const uint64_t otherBytes = uint64_t(m_SharedMeshData->m_IndexBuffer.size()) -
                                std::min<uint64_t>(uint64_t(current.indexCount) * 2, m_SharedMeshData->m_IndexBuffer.size());
    if (otherBytes + uint64_t(count) * 2 > 0xFFFFFFF0ull)
    {
        ErrorOnMesh(Format("Failed setting triangles. %u indices do not fit the index buffer.", count));
        return false;
    }

    SetIndexData(submesh, count, data, topology, flags);

    SubMesh& sm = m_SubMeshes[submesh];
    // The caller states that the submesh spans the whole mesh, so the index scan is skipped and
    // the mesh's own box is taken over.
    if (flags & kSetIndicesWholeMesh)
    {
        sm.firstVertex = 0;
        sm.vertexCount = vertexCount;
        sm.localAABB = m_LocalAABB;
    }
    else
    {
        UpdateSubMeshVertexRange(int(submesh));
        // With the keep flag the box stays as it was, and nobody is told of a bounds change
        // because there was none.
        if ((flags & kSetIndicesKeepBounds) == 0)
        {
            RecalculateSubmeshBoundsInternal(int(submesh));
            NotifyBoundsChanged();
        }
    }
    SetChannelsDirty(0, true);
    // Collision data is told just on request. The two SetIndices overloads pass the flag, while
    // the mesh combiner passes 0.
    if (flags & kSetIndicesMarkCollisionChanged)
        m_CollisionData.VertexDataHasChanged();
    return true;
}

// Resizes the submesh's range inside the shared index buffer, moves what follows it, and then
// fills the range. It makes no checks on the submesh number or the index values; SetIndicesComplex
// has done both.
void Mesh::SetIndexData(uint32_t submesh, uint32_t count, const void* data, GfxPrimitiveType topology, int flags)
{
    dynamic_array<uint8_t, 16>& buffer = m_SharedMeshData->m_IndexBuffer;
    SubMesh& sm = m_SubMeshes[submesh];
    // A range that does not lie in the buffer (damaged data) is taken as
    // what of it does.
    const size_t first = std::min<size_t>(sm.firstByte & ~1u, buffer.size());
    // Cannot wrap, because first was capped at the buffer's size just above.
    const size_t oldBytes = std::min<size_t>(size_t(sm.indexCount) * 2, buffer.size() - first);
    const size_t newBytes = size_t(count) * 2;
    if (newBytes > oldBytes)
    {
        const size_t grow = newBytes - oldBytes;
        const size_t at = first + oldBytes;
        const size_t oldSize = buffer.size();
        buffer.resize_uninitialized(oldSize + grow);
        // The tail has to move after the resize, when there is room for it, and by memmove because
        // the ranges may overlap. Take two submeshes of 3 indices each, 12 bytes in all: setting
        // the first to 6 indices grows the buffer by 6 and moves bytes 6 to 11 to 12 to 17.
        std::memmove(buffer.data() + at + grow, buffer.data() + at, oldSize - at);
        std::memset(buffer.data() + at, 0, grow);
    }
    else if (newBytes < oldBytes)
    {
        const size_t shrink = oldBytes - newBytes;
        // Closes the gap from the front of the range, before the buffer is cut. Going from 6
        // indices to 3 at byte 0 of an 18-byte buffer moves bytes 6 to 17 down to 0, so the next
        // submesh now starts at byte 6 and the size becomes 12.
        std::memmove(buffer.data() + first, buffer.data() + first + shrink, buffer.size() - first - shrink);
        buffer.resize_uninitialized(buffer.size() - shrink);
    }
    sm.firstByte = uint32_t(first);
    sm.indexCount = count;
    sm.topology = topology;
    // Later submeshes are taken to follow one another without gaps, so each start is worked out
    // from the one before. This has to run in rising order and after the new count is stored.
    for (size_t i = size_t(submesh) + 1; i < m_SubMeshes.size(); ++i)
        m_SubMeshes[i].firstByte = m_SubMeshes[i - 1].firstByte + 2 * m_SubMeshes[i - 1].indexCount;
    if ((flags & kSetIndicesSizeOnly) || count == 0 || data == nullptr)
        return;
    uint16_t* out = reinterpret_cast<uint16_t*>(buffer.data() + first);
    if (flags & kSetIndicesSource16Bit)
        std::memcpy(out, data, newBytes);
    else
    {
        const uint32_t* in = static_cast<const uint32_t*>(data);
        // Narrowing loses nothing here, since SetIndicesComplex refuses an index at or above the
        // vertex count.
        for (uint32_t i = 0; i < count; ++i)
            out[i] = uint16_t(in[i]);
    }
}

// Gives the indices as stored, in the submesh's own topology; GetTriangles is the one that
// converts. The output is cleared even when the call fails.
bool Mesh::GetIndices(dynamic_array<uint32_t>& out, uint32_t submesh) const
{
    out.clear();
    if (submesh >= m_SubMeshes.size())
    {
        ErrorOnMesh("Failed getting indices. Submesh index is out of bounds.");
        return false;
    }
    uint32_t count = 0;
    const uint16_t* indices = SubMeshSpan(m_SubMeshes[submesh], *m_SharedMeshData, count);
    out.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = indices[i];
    return true;
}

// Works on the submeshes and data it is given and reports through its result without logging, so
// callers can choose whether a failure deserves a message. Converted triangles go after whatever
// out already holds.
Mesh::AppendTrianglesResult Mesh::AppendTriangles(dynamic_array<uint32_t>& out, uint32_t submesh, const SubMeshContainer& submeshes,
                                                  const SharedMeshData& data)
{
    if (submesh >= submeshes.size())
        return kAppendTrianglesSubMeshOutOfRange;
    const SubMesh& sm = submeshes[submesh];
    uint32_t count = 0;
    const uint16_t* indices = SubMeshSpan(sm, data, count);
    switch (sm.topology)
    {
    case kPrimitiveTriangles:
    {
        size_t at = out.size();
        out.resize_uninitialized(at + count);
        for (uint32_t i = 0; i < count; ++i)
            out[at + i] = indices[i];
        return kAppendTrianglesDone;
    }
    case kPrimitiveQuads:
        // An empty or invalid span comes back as a null pointer, so the converters are not called
        // for it. The result still counts as done, with nothing appended.
        if (count != 0)
            QuadsToTrianglesImpl(indices, count, out);
        return kAppendTrianglesDone;
    case kPrimitiveTriangleStrip:
        if (count != 0)
            Destripify(indices, int(count), out);
        return kAppendTrianglesDone;
    default:
        return kAppendTrianglesCannotConvert;
    }
}

// Uses this mesh's own data and turns the failure results into error messages.
bool Mesh::AppendTriangles(dynamic_array<uint32_t>& out, uint32_t submesh) const
{
    switch (AppendTriangles(out, submesh, m_SubMeshes, *m_SharedMeshData))
    {
    case kAppendTrianglesSubMeshOutOfRange:
        ErrorOnMesh("Failed getting triangles. Submesh index is out of bounds.");
        return false;
    case kAppendTrianglesCannotConvert:
        ErrorOnMesh("Failed getting triangles. Submesh topology is lines or points.");
        return false;
    default:
        return true;
    }
}

bool Mesh::GetTriangles(dynamic_array<uint32_t>& out, uint32_t submesh) const
{
    out.clear();
    return AppendTriangles(out, submesh);
}

// Joins the submeshes in order into one list. A submesh of lines or points logs an error and adds
// nothing, and the loop carries on with the rest.
void Mesh::GetTriangles(dynamic_array<uint32_t>& out) const
{
    out.clear();
    for (uint32_t i = 0; i < m_SubMeshes.size(); ++i)
        AppendTriangles(out, i);
}

// Finds a triangle by its number, counted through the submeshes in order, and writes three indices
// to out. With 2 triangles in the first submesh and 3 in the second, number 4 is the last one of
// the second. Returns false and leaves out untouched when the number is past the end.
bool Mesh::ExtractTriangle(uint32_t triangle, uint32_t* out) const
{
    dynamic_array<uint32_t> scratch(kMemTempAlloc);
    // Triangles in the submeshes passed so far. Being 64-bit, first + triangles cannot wrap in the
    // comparisons below.
    uint64_t first = 0;
    for (uint32_t i = 0; i < m_SubMeshes.size(); ++i)
    {
        const SubMesh& sm = m_SubMeshes[i];
        uint32_t count = 0;
        const uint16_t* indices = SubMeshSpan(sm, *m_SharedMeshData, count);
        if (sm.topology == kPrimitiveTriangles)
        {
            // Read in place: no copy of a plain triangle list.
            const uint32_t triangles = count / 3;
            if (triangle < first + triangles)
            {
                const size_t at = size_t(triangle - first) * 3;
                out[0] = indices[at];
                out[1] = indices[at + 1];
                out[2] = indices[at + 2];
                return true;
            }
            first += triangles;
            continue;
        }
        scratch.clear();
        // Calls the overload that does not log, so submeshes of lines or points are passed over
        // quietly and take up no triangle numbers. Quads and strips are converted whole, even
        // though a single triangle is wanted.
        if (AppendTriangles(scratch, i, m_SubMeshes, *m_SharedMeshData) != kAppendTrianglesDone)
            continue;
        const uint32_t triangles = uint32_t(scratch.size() / 3);
        if (triangle < first + triangles)
        {
            const size_t at = size_t(triangle - first) * 3;
            std::copy(scratch.begin() + at, scratch.begin() + at + 3, out);
            return true;
        }
        first += triangles;
    }
    return false;
}

// Shrinking drops the last submeshes together with their indices, growing adds empty triangle
// submeshes, and an unchanged count does nothing beyond unsharing the data.
void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBoundsOnGrow)
{
    UnshareMeshData();
    const uint32_t current = uint32_t(m_SubMeshes.size());
    if (count == current)
        return;
    dynamic_array<uint8_t, 16>& buffer = m_SharedMeshData->m_IndexBuffer;
    if (count == 0)
    {
        buffer.clear_dealloc();
        m_SubMeshes.clear();
    }
    else if (count < current)
    {
        // Cutting at the start of the first dropped submesh keeps those before it, as submeshes
        // lie in the buffer in order. With starts at 0, 12 and 30, a new count of 2 cuts at byte
        // 30. The cap keeps a start beyond the end from enlarging the buffer.
        const size_t cut = std::min<size_t>(m_SubMeshes[count].firstByte, buffer.size());
        buffer.resize_uninitialized(cut);
        m_SubMeshes.resize_uninitialized(count);
    }
    else
    {
        SubMesh added;
        added.topology = kPrimitiveTriangles;
        // New submeshes start at the buffer's end, where the first indices given to them will be
        // placed.
        added.firstByte = uint32_t(buffer.size());
        added.localAABB = AABB(Vector3f::zero, Vector3f::zero);
        for (uint32_t i = current; i < count; ++i)
            m_SubMeshes.push_back(added);
        if (recalculateBoundsOnGrow)
        {
            RecalculateBoundsInternal();
            NotifyBoundsChanged();
        }
    }
}

// Works from the stored index counts alone and never looks at the buffer. A strip of 5 indices
// counts as 3 whether or not some of its triangles are degenerate, 8 quad indices count as 4
// triangles, and lines and points are counted as primitives too.
uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t total = 0;
    for (const SubMesh& sm : m_SubMeshes)
    {
        const uint32_t n = sm.indexCount;
        switch (sm.topology)
        {
        case kPrimitiveTriangles:
            total += n / 3;
            break;
        case kPrimitiveTriangleStrip:
            // The guard keeps a strip with fewer than 2 indices from wrapping round to a huge
            // unsigned number.
            total += n >= 2 ? n - 2 : 0;
            break;
        case kPrimitiveQuads:
            total += 2 * (n / 4);
            break;
        case kPrimitiveLines:
            total += n / 2;
            break;
        case kPrimitiveLineStrip:
            total += n >= 1 ? n - 1 : 0;
            break;
        case kPrimitivePoints:
            total += n;
            break;
        default:
            break;
        }
    }
    return total;
}

// Triangle lists are counted by their length, but strips by reading their indices, so the result
// for a strip can differ from GetPrimitiveCount. Other topologies add nothing.
uint32_t Mesh::CalculateTriangleCount() const
{
    uint32_t total = 0;
    for (const SubMesh& sm : m_SubMeshes)
    {
        if (sm.topology == kPrimitiveTriangles)
            total += sm.indexCount / 3;
        else if (sm.topology == kPrimitiveTriangleStrip)
        {
            uint32_t count = 0;
            const uint16_t* indices = SubMeshSpan(sm, *m_SharedMeshData, count);
            total += uint32_t(CountTrianglesInStrip(indices, int(count)));
        }
    }
    return total;
}

// ---------------------------------------------------------------------------
// Other

void Mesh::SetBindposes(const Matrix4x4f* poses, int count)
{
    UnshareMeshData();
    dynamic_array<Matrix4x4f, 16>& bindPoses = m_SharedMeshData->m_Skinning.m_BindPose;
    const size_t n = count > 0 && poses != nullptr ? size_t(count) : 0;
    bindPoses.resize_uninitialized(n);
    if (n != 0)
        std::memcpy(bindPoses.data(), poses, n * sizeof(Matrix4x4f));
}

// Sets the box of the whole mesh and leaves the submesh boxes alone; the overload below does the
// reverse.
void Mesh::SetBounds(const AABB& box)
{
    m_LocalAABB = box;
    NotifyBoundsChanged();
}

void Mesh::SetBounds(uint32_t submesh, const AABB& box)
{
    // A submesh that does not exist is ignored without a message, and no one is notified.
    if (submesh >= m_SubMeshes.size())
        return;
    m_SubMeshes[submesh].localAABB = box;
    NotifyBoundsChanged();
}

// Builds normals from the triangles of the whole mesh at once, so a vertex shared by two submeshes
// is handled with the triangles of both. Submeshes of lines or points contribute none.
void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const uint32_t vertexCount = GetVertexCount();
    if (vertexCount > 0)
    {
        // CalculateNormals reads and writes plain three-float vectors, so both channels are
        // brought to that format first. Either call may rebuild the vertex buffer, which is why
        // the two channel pointers are taken after them.
        EnsureChannelFormat(kShaderChannelVertex, kFormatFloat32, 3);
        EnsureChannelFormat(kShaderChannelNormal, kFormatFloat32, 3);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        GetTriangles(triangles);
        VertexData& data = GetWritableVertexData();
        const uint8_t* positions = data.GetChannelDataPtr(kShaderChannelVertex);
        uint8_t* normals = data.GetChannelDataPtr(kShaderChannelNormal);
        if (positions != nullptr && normals != nullptr)
            CalculateNormals(StrideIterator<Vector3f>(positions, data.GetChannelStride(kShaderChannelVertex)), triangles.data(),
                             int(vertexCount), int(triangles.size() / 3), normals, data.GetChannelStride(kShaderChannelNormal));
    }
    m_VertexUploadPending = true;
    NotifyObjectUsers(kDidModifyMesh);
}

// Does no building itself: it marks the collision data as out of date, the same call
// SetIndicesComplex makes when its collision flag is set.
void Mesh::RebuildCollisionTriangles()
{
    m_CollisionData.VertexDataHasChanged();
}

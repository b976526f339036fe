// The mesh's stored record (version 8) and its nested records, one routine
// for every visitor; the conversions of older records for the type-tree
// reader; and the checks a reader makes once on what it read, so that
// drawing, skinning and bounds can trust the arrays.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The vertex data as a named field whose reader reports what it refused.
struct VertexDataField
{
    VertexData& data;
    // Where the reader leaves its message. It may be null when writing, as in
    // TransferCompressedGeometry.
    const char** fault;

    // The wrapper gives the name of the type it wraps, so the field is still described as
    // VertexData.
    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { data.Transfer(transfer, fault); }
};

// Older colour arrays: an element stored without "rgba" reads as opaque white.
struct LegacyColor : ColorRGBA32
{
    LegacyColor() : ColorRGBA32(255, 255, 255, 255) {}
};

// The largest of the indices, eight at a time (SSE2 has only a signed 16-bit
// maximum: the values are biased into its range).
uint32_t LargestIndex(const uint16_t* indices, size_t count)
{
    // Flipping the top bit keeps the order under a signed comparison: 0 becomes -32768 and 65535
    // becomes 32767. The same flip after the loop restores the values.
    const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
    // This is the biased form of 0, so with fewer than eight indices the lanes come out as 0 and
    // the tail loop alone decides. No indices at all give 0.
    __m128i best = bias;
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
        best = _mm_max_epi16(best, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), bias));
    uint16_t lanes[8];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(best, bias));
    uint32_t largest = *std::max_element(lanes, lanes + 8);
    // The remainder that fills no block of eight: of 11 indices, the last three.
    for (; i < count; ++i)
        largest = std::max<uint32_t>(largest, indices[i]);
    return largest;
}

} // namespace

// ---------------------------------------------------------------------------
// Nested records

template <class TransferFunction> void SubMesh::Transfer(TransferFunction& transfer)
{
    // The streamed visitors go by position, so the order of these calls is the layout of the
    // record. Moving or adding a field changes what stored data means and needs a new version.
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    int storedTopology = static_cast<int>(topology);
    transfer.Transfer(storedTopology, "topology");
    // The number is taken as stored, whatever it is; FindLoadFault rejects values outside the
    // enumeration before the mesh is used.
    topology = static_cast<GfxPrimitiveType>(storedTopology);
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Version 1 told only strips from lists, so the flag overrides the topology set above.
        if (transfer.IsOldVersion(1))
        {
            // Without the flag the submesh reads as triangles.
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        }
    }
}

template <class TransferFunction> void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex");
    transfer.Transfer(normal, "normal");
    transfer.Transfer(tangent, "tangent");
    transfer.Transfer(index, "index");
}

template <class TransferFunction> void BlendShape::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents");
    // Pads after the flags so that the next record begins aligned.
    transfer.Align();
}

template <class TransferFunction> void BlendShapeChannel::Transfer(TransferFunction& transfer)
{
    // The name travels through a temporary string and is assigned back only when reading, so a
    // writer leaves the member untouched.
    TempString text(name.c_str());
    transfer.Transfer(text, "name");
    if constexpr (TransferFunction::IsReading())
        name.assign(text.c_str(), kMemString);
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

// The arrays refer to each other by position: a channel names a run of shapes (its frames), a
// shape names a run of vertices, and fullWeights runs parallel to shapes. A channel with
// frameIndex 2 and frameCount 3 uses shapes 2 to 4 and full weights 2 to 4. FindLoadFault checks
// these ranges.
template <class TransferFunction> void BlendShapeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(shapes, "shapes");
    transfer.Transfer(channels, "channels");
    transfer.Transfer(fullWeights, "fullWeights");
}

// ---------------------------------------------------------------------------
// The mesh

template <class TransferFunction> void Mesh::TransferBlendShapes(TransferFunction& transfer)
{
    if constexpr (!TransferFunction::IsReading())
    {
        // Writers only read: the data a skinning job may hold too is read in place.
        BlendShapeData none;
        // A mesh without blend shapes writes an empty record, so the field is present either way
        // and the layout does not vary.
        transfer.Transfer(m_Shapes != nullptr ? m_Shapes->data : none, "m_Shapes");
    }
    else if (m_Shapes != nullptr)
        transfer.Transfer(GetWritableBlendShapeData(), "m_Shapes");
    else
    {
        // A mesh read without blend shapes keeps none.
        BlendShapeData read;
        transfer.Transfer(read, "m_Shapes");
        if (!read.vertices.empty() || !read.shapes.empty() || !read.channels.empty() || !read.fullWeights.empty())
        {
            // The writable data is asked for only once something was read; swapping hands the
            // arrays over without copying their elements.
            BlendShapeData& shapes = GetWritableBlendShapeData();
            shapes.vertices.swap(read.vertices);
            shapes.shapes.swap(read.shapes);
            shapes.channels.swap(read.channels);
            shapes.fullWeights.swap(read.fullWeights);
        }
    }
}

// The geometry stored as it is: the index buffer, the skin and the vertex
// data (an empty compressed form after them), each byte-swapped when the
// writer or the reader is of the other byte order.
template <class TransferFunction> void Mesh::TransferUncompressedGeometry(TransferFunction& transfer, const char*& fault)
{
    SharedMeshData& shared = *m_SharedMeshData;
    // A writer of the other byte order stores indices and vertex bytes
    // swapped (test fixtures); the data is swapped back after.
    constexpr bool kWriterSwaps = TransferWriterSwapsBytes<TransferFunction>();
    if constexpr (kWriterSwaps)
    {
        // This swaps the mesh's own arrays in place, which is why Transfer unshares the data
        // beforehand. Until the matching pair at the end of this method has run, the mesh's
        // indices and vertices are not usable, so no return may be placed between the two.
        ByteSwapIndices();
        shared.m_VertexData.SwapEndianess();
    }
    TransferAlignedByteArray(transfer, shared.m_IndexBuffer, "m_IndexBuffer");
    // The index buffer is read as plain bytes, so its 16-bit values still have the writer's byte
    // order: 0x0102 would read as 0x0201. The vertex bytes wait until the end, when it is known
    // whether they were read and accepted.
    const bool swapBytes = TransferReaderSwapsBytes(transfer);
    if (swapBytes)
        ByteSwapIndices();
    transfer.Transfer(shared.m_Skinning.m_Skin, "m_Skin");
    bool vertexDataRead = true;
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Records up to version 5 keep one array per attribute instead of a vertex block. These
        // are read as typed elements, so the raw byte swap below must not touch them.
        if (transfer.IsVersionSmallerOrEqual(5))
        {
            ReadLegacyVertexArrays(transfer);
            vertexDataRead = false;
        }
    }
    if (vertexDataRead)
    {
        VertexDataField field{shared.m_VertexData, &fault};
        transfer.Transfer(field, "m_VertexData");
        // The type-tree reader may not find the field. The vertex data is then what the mesh had
        // before, already in native order, and swapping it would spoil it.
        if constexpr (TransferFunction::IsSafeBinaryRead())
            vertexDataRead = transfer.DidReadLastProperty();
    }
    transfer.Align();
    CompressedMesh unused;
    // Passed over for the sake of the layout; anything read into it is dropped.
    transfer.Transfer(unused, "m_CompressedMesh");
    if (swapBytes && vertexDataRead && fault == nullptr)
        shared.m_VertexData.SwapEndianess();
    if constexpr (kWriterSwaps)
    {
        ByteSwapIndices();
        shared.m_VertexData.SwapEndianess();
    }
}

// The geometry in its compressed form: empty index, skin and vertex fields,
// then the compressed mesh, made when writing and decompressed when read.
template <class TransferFunction> void Mesh::TransferCompressedGeometry(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsWriting())
    {
        dynamic_array<uint8_t, 16> noIndices(kMemTempAlloc);
        dynamic_array<BoneInfluence, 16> noSkin(kMemTempAlloc);
        VertexData noVertices;
        TransferAlignedByteArray(transfer, noIndices, "m_IndexBuffer");
        transfer.Transfer(noSkin, "m_Skin");
        VertexDataField field{noVertices, nullptr};
        transfer.Transfer(field, "m_VertexData");
        transfer.Align();
        CompressedMesh compressed;
        compressed.Compress(*this, CompressedMesh::GetQuality(m_MeshCompression));
        transfer.Transfer(compressed, "m_CompressedMesh");
    }
    else
    {
        // Read into locals only to move past the fields; the mesh's geometry comes from the
        // compressed form. For the same reason a fault in this vertex field is ignored.
        dynamic_array<uint8_t, 16> storedIndices(kMemTempAlloc);
        dynamic_array<BoneInfluence, 16> storedSkin(kMemTempAlloc);
        VertexData storedVertices;
        const char* ignored = nullptr;
        TransferAlignedByteArray(transfer, storedIndices, "m_IndexBuffer");
        transfer.Transfer(storedSkin, "m_Skin");
        VertexDataField field{storedVertices, &ignored};
        transfer.Transfer(field, "m_VertexData");
        transfer.Align();
        CompressedMesh compressed;
        transfer.Transfer(compressed, "m_CompressedMesh");
        // If the field was not found, the mesh keeps the arrays it had, and FindLoadFault then
        // holds them against the submeshes just read.
        if (transfer.DidReadLastProperty())
            compressed.Decompress(*this);
    }
}

// One pass for reading, writing and the other visitors: the data is unshared and its colours put
// in stored order, the fields are visited in record order, and the colour order is restored. A
// reader then drops the caches and runs the load checks, and any fault turns the mesh into an
// empty one through LoadEmpty.
template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    // Every node of the record carries flag 1.
    transfer.AddMetaFlag(kHideInEditorMask);
    NamedObject::Transfer(transfer);
    transfer.SetVersion(8);
    constexpr bool kReading = TransferFunction::IsReading();

    // The transfer works on data of its own, with colours in stored order.
    bool wasSwizzled = false;
    if constexpr (!TransferFunction::IsProxyTransfer())
    {
        // Needed for writers too, because colours and, for the other byte order, indices and
        // vertices are changed in place while the record is written.
        UnshareMeshData();
        wasSwizzled = m_ColorsInDeviceOrder;
        UnswizzleVertexColors(true);
    }
    // Taken only after UnshareMeshData, which can put another object behind m_SharedMeshData; an
    // earlier reference could name data that others hold.
    SharedMeshData& shared = *m_SharedMeshData;

    transfer.Transfer(m_SubMeshes, "m_SubMeshes");
    TransferBlendShapes(transfer);
    m_BlendShapeVertexLimitValid = false;
    transfer.Transfer(shared.m_Skinning.m_BindPose, "m_BindPose");
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes");
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash");
    // This has to come before the geometry, since it decides which of the two forms is read or
    // written.
    transfer.Transfer(m_MeshCompression, "m_MeshCompression");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_KeepVertices, "m_KeepVertices");
    transfer.Transfer(m_KeepIndices, "m_KeepIndices");
    transfer.Align();
    if (kReading && m_MeshCompression > 3)
    {
        // The level indexes the four-row quality table when written again.
        ErrorOnMesh(Format("Mesh \"%s\" has compression level %u; using 3", GetName(), m_MeshCompression));
        m_MeshCompression = 3;
    }

    const char* fault = nullptr;
    // Level 0 means uncompressed, and copies made with kCopySerializedMode skip the trip through
    // the compressed form at any level. Reader and writer of one record must come to the same
    // answer: a reader that expects the compressed form drops the plain arrays.
    const bool uncompressed = m_MeshCompression == 0 || (transfer.GetFlags() & kCopySerializedMode) != 0 ||
                              TransferFunction::IsProxyTransfer() || TransferFunction::IsRemapPPtrTransfer();
    if (uncompressed)
        TransferUncompressedGeometry(transfer, fault);
    else
        TransferCompressedGeometry(transfer);

    if constexpr (!TransferFunction::IsProxyTransfer())
    {
        // Colours were in device order before: put the (new) bytes back in it.
        const ChannelInfo& color = shared.m_VertexData.GetChannel(kShaderChannelColor);
        // When reading, the bytes are new and in stored order; when writing, they are the mesh's
        // own, turned by UnswizzleVertexColors above. In both cases one swap brings back the order
        // the mesh had on entry, and the flag has to follow the bytes.
        if (wasSwizzled && !m_ColorsInDeviceOrder && color.IsValid() && color.format == kFormatColor8)
        {
            if (color.dimension >= 4 && shared.m_VertexData.GetDataPtr() != nullptr)
                SwapColorBytes();
            m_ColorsInDeviceOrder = true;
        }
    }

    transfer.Transfer(m_LocalAABB, "m_LocalAABB");
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");

    // The collision part: baked physics meshes, handed to the physics module
    // when there is one (the writer stores none).
    dynamic_array<uint8_t> bakedConvex(kMemTempAlloc);
    dynamic_array<uint8_t> bakedTriangles(kMemTempAlloc);
    TransferAlignedByteArray(transfer, bakedConvex, "m_BakedConvexCollisionMesh");
    TransferAlignedByteArray(transfer, bakedTriangles, "m_BakedTriangleCollisionMesh");
    if constexpr (kReading)
    {
        // Without a physics module the baked bytes have still been read, which keeps the following
        // data in place, and are then dropped.
        if (IPhysics* physics = GetIPhysics())
        {
            if (!bakedConvex.empty())
                m_CollisionData.SetConvexMesh(physics->CreateNxMeshFromNxStream(true, bakedConvex.data(), bakedConvex.size()));
            if (!bakedTriangles.empty())
                m_CollisionData.SetTriangleMesh(physics->CreateNxMeshFromNxStream(false, bakedTriangles.data(), bakedTriangles.size()));
        }

        // What was read replaces what the device and the caches hold.
        m_VertexUploadPending = true;
        m_IndexUploadPending = true;
        ClearSkinCache();
        m_BoneBoundsCache.clear_dealloc();
        m_CollisionData.VertexDataHasChanged();
        // A fault reported by the vertex reader takes precedence, and the wider checks run only
        // without one.
        if (fault == nullptr)
            fault = FindLoadFault();
        if (fault != nullptr)
            LoadEmpty(fault);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Mesh)

// The nested records for readers of their own (tools, tests).
#define ORVIK_MESH_RECORD_INSTANCES(VISITOR)                                                                                               \
    template void SubMesh::Transfer(VISITOR&);                                                                                             \
    template void BlendShapeData::Transfer(VISITOR&);
ORVIK_MESH_RECORD_INSTANCES(StreamedBinaryWrite<false>)
ORVIK_MESH_RECORD_INSTANCES(StreamedBinaryWrite<true>)
ORVIK_MESH_RECORD_INSTANCES(StreamedBinaryRead<false>)
ORVIK_MESH_RECORD_INSTANCES(StreamedBinaryRead<true>)
ORVIK_MESH_RECORD_INSTANCES(SafeBinaryRead)
ORVIK_MESH_RECORD_INSTANCES(ProxyTransfer)
ORVIK_MESH_RECORD_INSTANCES(RemapPPtrTransfer)
#undef ORVIK_MESH_RECORD_INSTANCES

// ---------------------------------------------------------------------------
// Older records

void Mesh::ReadLegacyVertexArrays(SafeBinaryRead& transfer)
{
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<Vector2f> uv0(kMemTempAlloc);
    dynamic_array<Vector2f> uv1(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    dynamic_array<LegacyColor> colors(kMemTempAlloc);
    transfer.Transfer(vertices, "m_Vertices");
    transfer.Transfer(uv0, "m_UV");
    transfer.Transfer(uv1, "m_UV1");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(colors, "m_Colors");

    const uint32_t n = static_cast<uint32_t>(vertices.size());
    // An attribute gets a channel only if its array has elements. Vertices and normals alone, for
    // instance, set just those two bits.
    uint32_t set = 0;
    if (n > 0)
        set |= 1u << kShaderChannelVertex;
    if (!normals.empty())
        set |= 1u << kShaderChannelNormal;
    if (!colors.empty())
        set |= 1u << kShaderChannelColor;
    if (!uv0.empty())
        set |= 1u << kShaderChannelTexCoord0;
    if (!uv1.empty())
        set |= 1u << kShaderChannelTexCoord1;
    if (!tangents.empty())
        set |= 1u << kShaderChannelTangent;
    // The vertex block is laid out anew only when the count or the set of channels differs; the
    // copies below need those channels to exist.
    if (GetVertexCount() != n || GetAvailableChannels() != set)
        ResizeVertices(n, set, 0, VertexLayouts::kVertexChannelsDefault, CalculateStreamsLayout());

    VertexData& data = m_SharedMeshData->m_VertexData;
    // Spreads a tightly packed array over a channel that may be interleaved with others, hence the
    // separate stride for the output. The bytes are copied unconverted, so a channel of another
    // format or with fewer components is left alone: a 12-byte normal would otherwise run into the
    // neighbouring attribute.
    auto copy = [&](ShaderChannel channel, const void* source, size_t length, uint8_t format, uint8_t dimension, size_t bytes)
    {
        const ChannelInfo& info = data.GetChannel(channel);
        uint8_t* out = data.GetChannelDataPtr(channel);
        if (out == nullptr || info.format != format || info.dimension < dimension)
            return;
        const uint32_t stride = data.GetChannelStride(channel);
        // The array lengths are independent in the record. Ten normals for eight vertices copy
        // eight, and a shorter array fills only the first vertices.
        const size_t count = std::min<size_t>({length, n, data.GetVertexCount()});
        const uint8_t* in = static_cast<const uint8_t*>(source);
        for (size_t i = 0; i < count; ++i)
            std::memcpy(out + i * stride, in + i * bytes, bytes);
    };
    copy(kShaderChannelVertex, vertices.data(), vertices.size(), kFormatFloat32, 3, 12);
    copy(kShaderChannelNormal, normals.data(), normals.size(), kFormatFloat32, 3, 12);
    copy(kShaderChannelTexCoord0, uv0.data(), uv0.size(), kFormatFloat32, 2, 8);
    copy(kShaderChannelTexCoord1, uv1.data(), uv1.size(), kFormatFloat32, 2, 8);
    copy(kShaderChannelTangent, tangents.data(), tangents.size(), kFormatFloat32, 4, 16);
    // LegacyColor adds no members to ColorRGBA32, so an element is four one-byte components.
    copy(kShaderChannelColor, colors.data(), colors.size(), kFormatColor8, 4, 4);
}

// ---------------------------------------------------------------------------
// Load checks

const char* Mesh::FindLoadFault() const
{
    // Returns the text for the first broken rule, or null. Bone indices are not among the rules;
    // they are compared with the bone count in VerifyBoneIndices and GetCachedBonesBounds.
    const SharedMeshData& shared = *m_SharedMeshData;
    const uint64_t vertexCount = shared.m_VertexData.GetVertexCount();
    const uint64_t indexBytes = shared.m_IndexBuffer.size();
    for (const SubMesh& submesh : m_SubMeshes)
    {
        // The cast makes a negative value huge, so one comparison covers both ends.
        if (static_cast<uint32_t>(submesh.topology) > kPrimitivePoints)
            return "a submesh has an unknown topology";
        // Indices are 16 bits wide, so a submesh has to start on an even byte.
        if ((submesh.firstByte & 1) != 0)
            return "a submesh starts at an odd byte";
        // The sum is taken in 64 bits: firstByte 4294967290 with 6 indices gives 4294967302, which
        // would wrap to 6 in 32 bits and pass.
        if (uint64_t(submesh.firstByte) + uint64_t(submesh.indexCount) * 2 > indexBytes)
            return "a submesh's indices lie past the index buffer";
        if (uint64_t(submesh.firstVertex) + submesh.vertexCount > vertexCount)
            return "a submesh's vertex range lies past the vertices";
    }
    // What ValidateVertexCount tells, at the speed of a load.
    const uint32_t indexCount = shared.GetIndexCount();
    // With no vertices any index fails, since even 0 is not below 0.
    if (indexCount != 0 && LargestIndex(shared.GetIndices(), indexCount) >= vertexCount)
        return "an index is not below the vertex count";
    const size_t skinCount = shared.m_Skinning.m_Skin.size();
    if (skinCount != 0 && skinCount != vertexCount)
        return "the skin does not have one entry per vertex";

    const BlendShapeData& shapes = GetBlendShapeData();
    for (const BlendShape& shape : shapes.shapes)
        if (uint64_t(shape.firstVertex) + shape.vertexCount > shapes.vertices.size())
            return "a blend-shape frame's entries lie past the blend-shape vertices";
    // These fields are signed, so negative values are refused before the sum is compared with the
    // number of frames.
    for (const BlendShapeChannel& channel : shapes.channels)
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(shapes.shapes.size()))
            return "a blend-shape channel's frames lie past the frames";
    if (shapes.fullWeights.size() != shapes.shapes.size())
        return "the blend-shape full weights do not match the frames";
    for (const BlendShapeVertex& vertex : shapes.vertices)
        if (vertex.index >= vertexCount)
            return "a blend-shape entry names a vertex past the vertex count";
    return nullptr;
}

// Leaves a mesh that can still be used, with no vertices, indices, skin or blend shapes. Bind
// poses, bone name hashes and the local bounds stay as they were read.
void Mesh::LoadEmpty(const char* check)
{
    ErrorOnMesh(Format("Mesh \"%s\" is corrupt and was loaded empty: %s", GetName(), check));
    UnshareMeshData();
    SharedMeshData& shared = *m_SharedMeshData;
    VertexData empty;
    // The refused vertex data moves into the local and is released when this method returns.
    shared.m_VertexData.Swap(empty);
    shared.m_IndexBuffer.clear_dealloc();
    shared.m_Skinning.m_Skin.clear_dealloc();
    shared.m_Skinning.ClearReducedInfluences();
    m_SubMeshes.clear_dealloc();
    // One default submesh remains, so submesh 0 still exists for callers.
    m_SubMeshes.push_back(SubMesh());
    ReleaseBlendShapes();
    // No colours are left, so the flag must not claim device order for data set later.
    m_ColorsInDeviceOrder = false;
    m_VertexUploadPending = true;
    m_IndexUploadPending = true;
    ClearSkinCache();
    m_BoneBoundsCache.clear_dealloc();
}

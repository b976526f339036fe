// A mesh's bounds and those of its submeshes, its channels copied out into
// plain arrays, a transformed copy of another mesh, and the per-owner
// instance of a shared mesh.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The stored box of a set of points; the zero box when there are none.
AABB BoxOrZero(const MinMaxAABB& box, bool any)
{
    // The caller passes the flag because a box that took in no point has no meaningful extents to
    // convert.
    return any ? AABB(box) : AABB(Vector3f::zero, Vector3f::zero);
}

// The smallest and largest of count (at least one) 16-bit indices, eight at
// a time where the instruction set has it: every batch of UI quads asks for
// the range of thousands of indices.
void IndexRange16(const uint16_t* indices, uint32_t count, uint16_t& lowest, uint16_t& highest)
{
    // Both loops share this counter: the vector loop leaves it at a multiple of eight and the
    // scalar loop goes on from there. With 19 indices, 16 go through the vectors and the last
    // three through the scalar loop.
    uint32_t i = 0;
    // The limits start inverted, so the first index read replaces both.
    uint16_t lo = 0xFFFF, hi = 0;
#if defined(__SSE2__)
    if (count >= 8)
    {
        // Signed comparisons after flipping the top bit order unsigned values.
        const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
        // These are the same inverted limits in flipped form: 0x7FFF flips back to 0xFFFF and
        // 0x8000 flips back to 0.
        __m128i vlo = _mm_set1_epi16(0x7FFF), vhi = _mm_set1_epi16(static_cast<short>(0x8000));
        for (; i + 8 <= count; i += 8)
        {
            // Flipping turns 0x0001 into -32767 and 0xFFFF into 32767, so the signed order matches
            // the unsigned one. The load is the unaligned kind because a submesh can start at any
            // 16-bit index.
            const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), flip);
            vlo = _mm_min_epi16(vlo, v);
            vhi = _mm_max_epi16(vhi, v);
        }
        alignas(16) uint16_t los[8], his[8];
        // The top bit is flipped back before storing, so the arrays hold ordinary index values.
        // This store needs a 16-byte aligned target, hence the alignas above.
        _mm_store_si128(reinterpret_cast<__m128i*>(los), _mm_xor_si128(vlo, flip));
        _mm_store_si128(reinterpret_cast<__m128i*>(his), _mm_xor_si128(vhi, flip));
        // Each lane has seen just every eighth index, so the eight partial results still have to
        // be reduced to one pair.
        for (int k = 0; k < 8; ++k)
        {
            lo = std::min(lo, los[k]);
            hi = std::max(hi, his[k]);
        }
    }
#endif
    // Handles the remainder after the vectors, or the whole range when there are fewer than eight
    // indices or no SSE2.
    for (; i < count; ++i)
    {
        lo = std::min(lo, indices[i]);
        hi = std::max(hi, indices[i]);
    }
    lowest = lo;
    highest = hi;
}

// Positions as Float32 x 3 or more; null otherwise (nothing is read).
const uint8_t* ReadablePositions(const VertexData& data, uint32_t& stride)
{
    const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
    // On this path stride is left as the caller set it, so callers test the pointer before using
    // the stride.
    if (position.format != kFormatFloat32 || position.dimension < 3)
        return nullptr;
    stride = data.GetChannelStride(kShaderChannelVertex);
    return data.GetChannelDataPtr(kShaderChannelVertex);
}

Vector3f PositionAt(const uint8_t* positions, uint32_t stride, uint32_t index)
{
    Vector3f p;
    // Copying the bytes makes no assumption about the alignment of a position inside an
    // interleaved vertex. Widening index to size_t first keeps the product with the stride from
    // wrapping at 32 bits.
    std::memcpy(&p, positions + size_t(index) * stride, sizeof(p));
    return p;
}

// A direction through the matrix, normalised; one not longer than 1e-5
// becomes zero.
Vector3f TransformDirection(const Matrix3x3f& matrix, const Vector3f& v)
{
    const Vector3f r = matrix.MultiplyVector3(v);
    const float length = Magnitude(r);
    // The threshold keeps a collapsed direction from being divided by a length near zero. A NaN
    // length fails the comparison too and also gives zero.
    return length > 1e-5f ? r / length : Vector3f::zero;
}
} // namespace

// ---------------------------------------------------------------------------
// Bounds

void Mesh::RecalculateBounds()
{
    // The boxes are finished before anyone is told, so a listener that reads them during the
    // notification gets the new values. The Internal variants send nothing, which lets one call
    // refresh every submesh with a single round of messages.
    RecalculateBoundsInternal();
    NotifyObjectUsers(kDidModifyBounds);
    m_IntermediateUsers.Notify(kIntermediateBoundsChanged);
}

// Refreshes one submesh's box only. The box of the whole mesh, m_LocalAABB, is not widened or
// shrunk to follow it.
void Mesh::RecalculateSubmeshBounds(int submesh)
{
    RecalculateSubmeshBoundsInternal(submesh);
    NotifyObjectUsers(kDidModifyBounds);
    m_IntermediateUsers.Notify(kIntermediateBoundsChanged);
}

// Works from the vertices and not from the indices, so a vertex that no submesh uses still widens
// the mesh's box. The submesh boxes come from their indices alone and take no blend shape offsets,
// so the mesh's box can be larger than all of them together.
void Mesh::RecalculateBoundsInternal()
{
    const VertexData& data = GetVertexData();
    const uint32_t vertexCount = data.GetVertexCount();
    MinMaxAABB box;
    bool any = false;
    uint32_t stride = 0;
    const uint8_t* positions = ReadablePositions(data, stride);
    if (positions != nullptr)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            box.Encapsulate(PositionAt(positions, stride, v));
        // Every shape frame's offset on its own.
        for (const BlendShapeVertex& shaped : GetBlendShapeData().vertices)
        {
            // An entry naming no vertex of the mesh is skipped.
            if (shaped.index >= vertexCount)
                continue;
            // The offset is relative to the unshaped position: a vertex at x = 1 with an offset of
            // 2 adds the point x = 3, next to the x = 1 already taken in above.
            box.Encapsulate(PositionAt(positions, stride, shaped.index) + shaped.vertex);
        }
        // Shape entries need no flag of their own, since an entry is used only if its vertex
        // exists.
        any = vertexCount > 0;
    }
    // A mesh whose positions are not read keeps the zero box.
    m_LocalAABB = BoxOrZero(box, any);
    for (uint32_t i = 0; i < GetSubMeshCount(); ++i)
        RecalculateSubmeshBoundsInternal(static_cast<int>(i));
}

void Mesh::RecalculateSubmeshBoundsInternal(int submesh)
{
    // The sign is tested before the cast, because a negative number would turn into a huge size_t.
    if (submesh < 0 || static_cast<size_t>(submesh) >= m_SubMeshes.size())
        return;
    SubMesh& sm = m_SubMeshes[submesh];
    const VertexData& data = GetVertexData();
    uint32_t stride = 0;
    const uint8_t* positions = ReadablePositions(data, stride);
    const uint16_t* indices = GetSubMeshIndicesChecked(submesh, "Recalculating bounds");
    MinMaxAABB box;
    bool any = false;
    if (indices != nullptr && positions != nullptr)
    {
        for (uint32_t i = 0; i < sm.indexCount; ++i)
        {
            // An index past the last vertex would read outside the vertex memory. Because the flag
            // is set only after this test, a submesh whose indices are all out of range gets the
            // zero box.
            if (indices[i] >= data.GetVertexCount())
                continue;
            box.Encapsulate(PositionAt(positions, stride, indices[i]));
            any = true;
        }
    }
    // Stored even when nothing could be read, so an old box does not outlive the data it came
    // from.
    sm.localAABB = BoxOrZero(box, any);
}

// Stores the span of vertices a submesh refers to, which GetSubMeshDrawBuffersRange later hands to
// drawing code.
void Mesh::UpdateSubMeshVertexRange(int submesh)
{
    if (submesh < 0 || static_cast<size_t>(submesh) >= m_SubMeshes.size())
        return;
    SubMesh& sm = m_SubMeshes[submesh];
    const uint16_t* indices = GetSubMeshIndicesChecked(submesh, "Updating the vertex range");
    if (indices == nullptr)
    {
        sm.firstVertex = 0;
        sm.vertexCount = 0;
        return;
    }
    uint16_t lowest = 0, highest = 0;
    IndexRange16(indices, sm.indexCount, lowest, highest);
    sm.firstVertex = lowest;
    // Both ends count: indices from 4 to 9 give a first vertex of 4 and a count of 6. The full
    // range 0 to 65535 gives 65536, which needs the 32-bit type. Vertices inside the span that no
    // index names are counted as well.
    sm.vertexCount = uint32_t(highest) - lowest + 1;
}

// ---------------------------------------------------------------------------
// Extraction

void Mesh::ExtractChannel(ShaderChannel channel, void* out, ChannelFormatDimension format) const
{
    const VertexData& data = GetVertexData();
    VertexDataInfo destination;
    // The caller's array is described as vertex data with a single channel, so the general channel
    // copy can write into it. The array must have room for one element of the given format per
    // vertex of the mesh.
    destination.SetAsSingleChannel(out, data.GetVertexCount(), channel, format);
    // The mask has just the requested channel's bit, so no other channel of the mesh is
    // considered.
    CopyVertexDataChannels(data.GetVertexCount(), 1u << channel, data, destination);
}

void Mesh::ExtractVertexArray(Vector3f* out) const
{
    ExtractChannel(kShaderChannelVertex, out, {kFormatFloat32, 3});
}

void Mesh::ExtractNormalArray(Vector3f* out) const
{
    ExtractChannel(kShaderChannelNormal, out, {kFormatFloat32, 3});
}

void Mesh::ExtractTangentArray(Vector4f* out) const
{
    ExtractChannel(kShaderChannelTangent, out, {kFormatFloat32, 4});
}

void Mesh::ExtractUvArray(int set, float* out, int dimension) const
{
    // Out-of-range arguments are pulled to the nearest valid value and not refused: set 7 reads
    // set 3, and dimension 0 writes one float per vertex. The caller has to size its array by the
    // clamped dimension.
    set = std::clamp(set, 0, 3);
    dimension = std::clamp(dimension, 1, 4);
    ExtractChannel(static_cast<ShaderChannel>(kShaderChannelTexCoord0 + set), out, {kFormatFloat32, static_cast<uint8_t>(dimension)});
}

namespace
{
// Each vertex's stored one-byte colour in red, green, blue, alpha order,
// handed to `write` (vertex, bytes).
template <class Write> void ForEachColor8(const VertexData& data, bool deviceOrder, Write write)
{
    // Four bytes are copied per vertex without a look at the format, so both callers first make
    // sure the channel is kFormatColor8 with four components.
    const uint8_t* in = data.GetChannelDataPtr(kShaderChannelColor);
    const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
    {
        // Without colour data each vertex is reported as four zero bytes, and the output is still
        // filled.
        uint8_t bytes[4] = {0, 0, 0, 0};
        if (in != nullptr)
            std::memcpy(bytes, in + size_t(v) * stride, 4);
        // In device order the first and third bytes have changed places, so swapping them once
        // more restores red, green, blue, alpha. The swap is done on the local copy and leaves the
        // mesh as it is.
        if (deviceOrder)
            std::swap(bytes[0], bytes[2]);
        write(v, bytes);
    }
}
} // namespace

void Mesh::ExtractColorArray(ColorRGBA32* out) const
{
    const VertexData& data = GetVertexData();
    const ChannelInfo& color = data.GetChannel(kShaderChannelColor);
    // Only byte colours can be in device order, so other formats take the general copy, which
    // knows nothing of m_ColorsInDeviceOrder.
    if (color.format != kFormatColor8)
    {
        ExtractChannel(kShaderChannelColor, out, {kFormatColor8, 4});
        return;
    }
    // With fewer than four components the caller's array is left untouched.
    if (color.dimension < 4)
        return;
    ForEachColor8(data, m_ColorsInDeviceOrder,
                  [out](uint32_t v, const uint8_t* bytes) { out[v] = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]); });
}

void Mesh::ExtractColorArray(ColorRGBAf* out) const
{
    const VertexData& data = GetVertexData();
    const ChannelInfo& color = data.GetChannel(kShaderChannelColor);
    if (color.format != kFormatColor8)
    {
        ExtractChannel(kShaderChannelColor, out, {kFormatFloat32, 4});
        return;
    }
    if (color.dimension < 4)
        return;
    // Dividing by 255 maps the byte range onto 0 to 1 with both ends exact: 0 gives 0, 51 gives
    // 0.2 and 255 gives 1.
    ForEachColor8(data, m_ColorsInDeviceOrder,
                  [out](uint32_t v, const uint8_t* bytes)
                  { out[v] = ColorRGBAf(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f); });
}

// ---------------------------------------------------------------------------
// Copies

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    // Unsharing comes first, so other users of the same data do not see the writes below. It also
    // has to precede the next line: when source is this mesh, from must refer to the data as it is
    // after the unshare.
    UnshareMeshData();
    const VertexData& from = source.GetVertexData();
    const uint32_t sourceChannels = from.GetChannelMask();
    const uint32_t vertexCount = from.GetVertexCount();
    VertexData& to = m_SharedMeshData->m_VertexData;
    // Both references name the same object when a mesh is transformed in place; the size and
    // layout are then right already and the resize is skipped. If the resize fails, the method
    // leaves before indices, submeshes or flags are changed.
    if (&to != &from &&
        !to.Resize(vertexCount, sourceChannels, to.GetChannelMask() & ~sourceChannels, from.GetStreamsLayout(), from.GetChannelsLayout()))
        return;

    auto isFloat = [](const ChannelInfo& c, int minDimension) { return c.format == kFormatFloat32 && c.dimension >= minDimension; };
    const uint8_t* inPositions = from.GetChannelDataPtr(kShaderChannelVertex);
    uint8_t* outPositions = to.GetChannelDataPtr(kShaderChannelVertex);
    if (inPositions != nullptr && outPositions != nullptr && isFloat(from.GetChannel(kShaderChannelVertex), 3))
        TransformPoints3x4(matrix, reinterpret_cast<const Vector3f*>(inPositions), from.GetChannelStride(kShaderChannelVertex),
                           reinterpret_cast<Vector3f*>(outPositions), to.GetChannelStride(kShaderChannelVertex), vertexCount);

    const uint8_t* inNormals = from.GetChannelDataPtr(kShaderChannelNormal);
    uint8_t* outNormals = to.GetChannelDataPtr(kShaderChannelNormal);
    if (inNormals != nullptr && outNormals != nullptr && isFloat(from.GetChannel(kShaderChannelNormal), 3) &&
        isFloat(to.GetChannel(kShaderChannelNormal), 3))
    {
        // Normals need the inverse transpose to stay perpendicular under uneven scale. Scaling x
        // by 2 turns the normal (1, 1, 0) into (0.5, 1, 0) before normalising, while the plain
        // matrix would tilt it the wrong way, to (2, 1, 0).
        Matrix3x3f normalMatrix(matrix);
        normalMatrix.InvertTranspose();
        const uint32_t inStride = from.GetChannelStride(kShaderChannelNormal), outStride = to.GetChannelStride(kShaderChannelNormal);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            Vector3f n;
            std::memcpy(&n, inNormals + size_t(v) * inStride, sizeof(n));
            n = TransformDirection(normalMatrix, n);
            std::memcpy(outNormals + size_t(v) * outStride, &n, sizeof(n));
        }
    }

    const uint8_t* inTangents = from.GetChannelDataPtr(kShaderChannelTangent);
    uint8_t* outTangents = to.GetChannelDataPtr(kShaderChannelTangent);
    const ChannelInfo& fromTangent = from.GetChannel(kShaderChannelTangent);
    const ChannelInfo& toTangent = to.GetChannel(kShaderChannelTangent);
    if (inTangents != nullptr && outTangents != nullptr && fromTangent.format == kFormatFloat32 && fromTangent.dimension == 4 &&
        toTangent.format == kFormatFloat32 && toTangent.dimension == 4)
    {
        // A tangent lies in the surface and moves with it, so it takes the matrix itself and not
        // the inverse transpose.
        const Matrix3x3f directionMatrix(matrix);
        const uint32_t inStride = from.GetChannelStride(kShaderChannelTangent), outStride = to.GetChannelStride(kShaderChannelTangent);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            float t[4];
            std::memcpy(t, inTangents + size_t(v) * inStride, sizeof(t));
            const Vector3f xyz = TransformDirection(directionMatrix, Vector3f(t[0], t[1], t[2]));
            // The fourth component is no part of the direction and is carried over as it was.
            const float out[4] = {xyz.x, xyz.y, xyz.z, t[3]};
            std::memcpy(outTangents + size_t(v) * outStride, out, sizeof(out));
        }
    }

    // In place, the indices, submeshes and remaining channels are there already, so copying is
    // needed only from another mesh.
    if (&source != this)
    {
        m_SharedMeshData->m_IndexBuffer.assign(source.m_SharedMeshData->m_IndexBuffer.begin(),
                                               source.m_SharedMeshData->m_IndexBuffer.end());
        m_SubMeshes.assign(source.m_SubMeshes.begin(), source.m_SubMeshes.end());
        if (m_SharedMeshData != source.m_SharedMeshData)
            m_SharedMeshData->m_Skinning.m_Skin.assign(source.m_SharedMeshData->m_Skinning.m_Skin.begin(),
                                                       source.m_SharedMeshData->m_Skinning.m_Skin.end());
        // Positions, normals and tangents are left out of the mask, since copying them here would
        // overwrite the transformed values with the source's.
        const uint32_t colorAndTexCoords = (1u << kShaderChannelColor) | kShaderChannelTexCoordsMask;
        CopyVertexDataChannels(vertexCount, colorAndTexCoords, from, to);
    }
    // The colour bytes were copied in the order the source stores them, so the flag describing
    // that order has to come along. Otherwise ExtractColorArray could return red and blue
    // exchanged.
    m_ColorsInDeviceOrder = source.m_ColorsInDeviceOrder;
    m_LocalAABB = source.m_LocalAABB;

    m_CollisionData.VertexDataHasChanged();
    // The upload itself is left to CreateMesh; these flags only make it happen.
    if (to.GetChannelMask() != 0)
        m_VertexUploadPending = true;
    m_IndexUploadPending = true;
    m_BoneBoundsCache.clear_dealloc();
    NotifyObjectUsers(kDidModifyMesh);
    ClearSkinCache();
}

Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    // A mesh already made for this owner is returned as it is, so repeated calls do not stack up
    // copies. The same mesh asked for by another owner goes on to the code below.
    if (mesh != nullptr && mesh->m_InstanceOwnerID == owner.GetInstanceID())
        return mesh;
    // Outside play mode this only logs an error; the instance is still made and returned.
    if (!IsWorldPlaying())
        DebugStringToFile("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. Please use "
                          "MeshFilter.sharedMesh instead.",
                          0, __FILE__, __LINE__, kError, owner.GetInstanceID());
    if (mesh != nullptr && mesh->GetVertexData().GetDataPtr() != nullptr)
    {
        Mesh* copy = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        CopySerialized(*mesh, *copy);
        // Name and owner are set after CopySerialized, so nothing it copies can replace them. A
        // mesh called "Rock" yields "Rock Instance".
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        copy->m_InstanceOwnerID = owner.GetInstanceID();
        return copy;
    }
    Mesh* instance = mesh != nullptr ? mesh : static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    instance->Reset();
    instance->SetName(owner.GetName());
    instance->m_InstanceOwnerID = owner.GetInstanceID();
    // Waking comes last, when the name and the owner are in place.
    instance->AwakeFromLoad(kAwakeCreatedFromCode);
    return instance;
}

int Mesh::GetPreferredTexCoordChannel(int channel) const
{
    if (channel < kShaderChannelTexCoord0)
        return -1;
    // Channels past the fourth set are treated as the fourth. The search then runs downwards:
    // asking for set 2 on a mesh that has only set 0 returns set 0's channel, and -1 means that
    // neither the requested set nor a lower one exists.
    channel = std::min<int>(channel, kShaderChannelTexCoord3);
    for (int c = channel; c >= kShaderChannelTexCoord0; --c)
        if (GetVertexData().HasChannel(static_cast<ShaderChannel>(c)))
            return c;
    return -1;
}

/*
 * Joins many small meshes, sprites or billboards into one chunk of the dynamic vertex buffer, so
 * that they go out in one draw. BeginDynamicBatching takes the chunk, each DynamicBatch call
 * transforms its vertices on the CPU and appends them with rebased indices, and EndDynamicBatching
 * releases the chunk, sets an identity world matrix and draws. All of them share one static batch,
 * so only one can be open at a time. When no chunk is held the calls in between do nothing. The
 * free functions do the vertex and index work and keep no state.
 */
#include "Runtime/GfxDevice/DynamicBatching.h"

#include <array>
#include <chrono>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// Adds what only this code needs to the state that GetDynamicBatchState exposes.
struct DynamicBatch : DynamicBatchState
{
    ChannelAssigns channels;
    VertexDeclaration* declaration = nullptr;
    // The sprite vertex loop of the batch's channels (SpriteChannelMix).
    unsigned spriteMix = 0;
};
// The single batch behind all the calls below; nothing here locks it.
DynamicBatch s_Batch;

// Which of the optional sprite channels a mask holds: bit 0 normal, 1
// colour, 2 UV, 3 tangent.
unsigned SpriteChannelMix(uint32_t channelMask)
{
    // The result is an index from 0 to 15 into the table of sprite loops: a mask with normal and
    // UV gives 1 | 4 = 5. Other channels in the mask are ignored.
    return ((channelMask >> kShaderChannelNormal) & 1u) | (((channelMask >> kShaderChannelColor) & 1u) << 1) |
           (((channelMask >> kShaderChannelTexCoord0) & 1u) << 2) | (((channelMask >> kShaderChannelTangent) & 1u) << 3);
}

int64_t NowTicks()
{
    // The clock is monotonic, so a difference of two readings is never negative; a single reading
    // means nothing alone.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// These channels do not depend on the matrix, so their bytes are copied unchanged.
const uint32_t kCopiedChannels = (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) |
                                 (1u << kShaderChannelTexCoord2) | (1u << kShaderChannelTexCoord3);

uint32_t ChannelBytes(const ChannelInfo& channel)
{
    // Two 32-bit floats give 4 * 2 = 8 bytes; an absent channel has dimension 0 and gives 0.
    return static_cast<uint32_t>(GetChannelFormatSize(channel.format)) * channel.dimension;
}

bool HasChannel(const VertexBufferData& data, int channel)
{
    return data.channels[channel].dimension != 0;
}

// The first byte of a channel's vertex `vertex`, or null when the channel's
// stream does not hold it whole.
const uint8_t* ChannelPointer(const VertexBufferData& data, int channel, uint32_t vertex, uint32_t bytes)
{
    const ChannelInfo& info = data.channels[channel];
    // The stream number indexes a fixed array, so it is checked before use.
    if (info.stream >= kMaxVertexStreams)
        return nullptr;
    const StreamInfo& stream = data.streams[info.stream];
    // Computed in 64 bits, so a large vertex number cannot wrap round and pass the size test
    // below.
    const uint64_t start = uint64_t(stream.start) + uint64_t(vertex) * stream.bytesPerVertex + info.offset;
    if (data.buffer == nullptr || start + bytes > data.bufferSize)
        return nullptr;
    return data.buffer + start;
}

// The requested colour and texture-coordinate channels as one block: its
// first channel, size, and whether they lie back to back in one stream.
bool FindCopyBlock(const VertexBufferData& data, uint32_t channelMask, int& first, uint32_t& bytes)
{
    // With no channel requested, first stays -1, bytes stays 0 and the search succeeds: there is
    // simply nothing to copy.
    first = -1;
    bytes = 0;
    int expectedOffset = 0;
    int stream = -1;
    for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord3; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        // A requested channel that the mesh lacks fails the whole block, as there would be no
        // bytes to put in its place.
        if (!HasChannel(data, c))
            return false;
        const ChannelInfo& info = data.channels[c];
        if (first == -1)
        {
            first = c;
            stream = info.stream;
            // The first channel may start anywhere in its stream; only those after it are tied to
            // a place.
            expectedOffset = info.offset;
        }
        // A 4-byte colour at offset 24 needs the next requested channel at offset 28 of the same
        // stream. A gap, or another order, means that one copy per vertex cannot fetch them all.
        if (info.stream != stream || info.offset != expectedOffset)
            return false;
        expectedOffset += static_cast<int>(ChannelBytes(info));
        bytes += ChannelBytes(info);
    }
    // The block has to be a whole number of 4-byte words.
    return (bytes & 3u) == 0;
}
} // namespace

const DynamicBatchState& GetDynamicBatchState()
{
    return s_Batch;
}

// Copies indices while moving them from the mesh's vertex numbering to the batch's, and returns
// how many were written. For a strip that can be up to three more than count, so dest needs that
// much room.
uint32_t TransformIndices(uint16_t* dest, const void* source, uint32_t sourceByteOffset, uint32_t count, uint32_t firstVertex,
                          uint32_t verticesInBatch, bool isStrip)
{
    const uint16_t* src = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(source) + sourceByteOffset);
    // With firstVertex 100 and 40 vertices already in the batch the offset is -60, and index 103
    // becomes 43. A negative offset is fine, because 16-bit addition wraps to the same result.
    const int offset = static_cast<int>(verticesInBatch) - static_cast<int>(firstVertex);
    uint16_t* out = dest;
    // The join reads the index just before dest, so dest must directly follow the previous strip's
    // output. The first strip of a batch has nothing before it and is not joined.
    if (isStrip && verticesInBatch != 0 && count != 0)
    {
        // Two degenerate triangles join the strips.
        out[0] = out[-1];
        // The join ends on the new strip's first index. A later strip of 4 thus takes 6 places:
        // the old last index, the new first one, then its own four.
        out[1] = static_cast<uint16_t>(src[0] + offset);
        out += 2;
    }
    uint32_t i = 0;
#if defined(__SSE2__)
    // Eight indices per step; 16-bit lanes wrap on their own.
    const __m128i offsetLanes = _mm_set1_epi16(static_cast<short>(offset));
    // The loads and stores are unaligned ones, since both arrays may start at any 16-bit index.
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), offsetLanes));
#endif
    // Two indices per step.
    const uint32_t offsetPair = (static_cast<uint32_t>(offset) & 0xFFFFu) | (static_cast<uint32_t>(offset) << 16);
    // Takes what the eight-wide loop left, or the whole array where SSE2 is not available.
    for (; i + 1 < count; i += 2)
    {
        uint32_t pair;
        std::memcpy(&pair, src + i, 4);
        // Each half wraps on its own: no carry crosses into the high index.
        const uint32_t lo = (pair + offsetPair) & 0xFFFFu;
        // The high half is added separately from shifted values. With offset -60 a low index of
        // 100 gives 100 + 65476 = 65576, which wraps to 40; its carry would otherwise raise the
        // high index by one.
        const uint32_t hi = ((pair >> 16) + (offsetPair >> 16)) & 0xFFFFu;
        const uint32_t result = lo | (hi << 16);
        std::memcpy(out + i, &result, 4);
    }
    // One index remains when count is odd.
    if (i < count)
        out[i] = static_cast<uint16_t>(src[i] + offset);
    out += count;
    // Each strip thus leaves an even total. A later strip of 5 writes 2 + 5 + 1 = 8 indices, so
    // the one after it again starts at an even place.
    if (isStrip && (count & 1u) != 0)
    {
        // An odd strip repeats its last index so the next keeps its winding.
        out[0] = out[-1];
        ++out;
    }
    return static_cast<uint32_t>(out - dest);
}

// Tells whether TransformVertices can handle this layout. A requested normal or tangent may be
// absent, but when present it must be floats in the position's stream, because it is reached by a
// byte offset from the position. Requested colour and UV channels must all be present and form one
// block.
bool CanTransformVertices(const VertexBufferData& data, uint32_t channelMask)
{
    const ChannelInfo& position = data.channels[kShaderChannelVertex];
    if (position.format != kFormatFloat32 || position.dimension < 3)
        return false;
    if ((channelMask & (1u << kShaderChannelNormal)) != 0 && HasChannel(data, kShaderChannelNormal))
    {
        const ChannelInfo& normal = data.channels[kShaderChannelNormal];
        if (normal.format != kFormatFloat32 || normal.dimension < 3 || normal.stream != position.stream)
            return false;
    }
    if ((channelMask & (1u << kShaderChannelTangent)) != 0 && HasChannel(data, kShaderChannelTangent))
    {
        const ChannelInfo& tangent = data.channels[kShaderChannelTangent];
        if (tangent.format != kFormatFloat32 || tangent.dimension < 4 || tangent.stream != position.stream)
            return false;
    }
    int first;
    uint32_t bytes;
    // Only the verdict matters here; TransformVertices looks the block up again for its place and
    // size.
    return FindCopyBlock(data, channelMask & kCopiedChannels, first, bytes);
}

// Writes all the requested vertices or none. Every check comes before the first write, so a return
// of 0 leaves dest untouched and the caller can compare the result with vertexCount.
uint32_t TransformVertices(uint8_t* dest, const Matrix4x4f& matrix, const VertexBufferData& data, uint32_t firstVertex,
                           uint32_t vertexCount, uint32_t channelMask, uint32_t flags)
{
    // A white colour written by the transform is not copied from the data.
    if ((flags & kGfxTransformVerticesAddWhiteColor) != 0)
        channelMask &= ~(1u << kShaderChannelColor);
    // The layout is tested with the reduced mask, so a mesh without colour still passes when white
    // is to be added. The range is summed in 64 bits to keep a large firstVertex from wrapping.
    if (vertexCount == 0 || uint64_t(firstVertex) + vertexCount > data.vertexCount || !CanTransformVertices(data, channelMask))
        return 0;
    const ChannelInfo& position = data.channels[kShaderChannelVertex];
    const uint32_t stride = data.streams[position.stream].bytesPerVertex;
    // Cannot underflow, as vertexCount is at least 1 by now. Vertices are evenly spaced, so when
    // the first and the last lie inside the buffer those between do too.
    const uint32_t last = firstVertex + vertexCount - 1;
    const uint8_t* source = ChannelPointer(data, kShaderChannelVertex, firstVertex, 12);
    if (source == nullptr || ChannelPointer(data, kShaderChannelVertex, last, 12) == nullptr)
        return 0;
    // -1 tells the transform that the channel is absent.
    int normalOffset = -1;
    if ((channelMask & (1u << kShaderChannelNormal)) != 0 && HasChannel(data, kShaderChannelNormal))
    {
        // The offset is relative to the position, which is the only pointer the transform steps
        // through this stream.
        normalOffset = data.channels[kShaderChannelNormal].offset - position.offset;
        if (ChannelPointer(data, kShaderChannelNormal, last, 12) == nullptr)
            return 0;
    }
    int tangentOffset = -1;
    if ((channelMask & (1u << kShaderChannelTangent)) != 0 && HasChannel(data, kShaderChannelTangent))
    {
        tangentOffset = data.channels[kShaderChannelTangent].offset - position.offset;
        if (ChannelPointer(data, kShaderChannelTangent, last, 16) == nullptr)
            return 0;
    }
    int first;
    uint32_t copyBytes;
    // The result needs no test, since CanTransformVertices already accepted the same mask.
    FindCopyBlock(data, channelMask & kCopiedChannels, first, copyBytes);
    const uint8_t* copySource = nullptr;
    uint32_t copyStride = 0;
    if (first != -1 && copyBytes != 0)
    {
        copySource = ChannelPointer(data, first, firstVertex, copyBytes);
        if (copySource == nullptr || ChannelPointer(data, first, last, copyBytes) == nullptr)
            return 0;
        // The copied block may live in another stream than the position, so it advances by its own
        // stride.
        copyStride = data.streams[data.channels[first].stream].bytesPerVertex;
    }
    TransformVerticesStrided(dest, matrix, vertexCount, source, normalOffset, tangentOffset, stride, copySource, copyStride,
                             static_cast<int>(copyBytes), flags);
    return vertexCount;
}

namespace
{
// Sprites drawn through a matrix: one loop per channel mix (bit 0 normal,
// 1 colour, 2 UV, 3 tangent), the matrix read once and each vertex written
// with no per-channel tests.
template <unsigned kChannels>
void TransformSpriteVertices(uint8_t* out, const Matrix4x4f& matrix, const SpriteVertex* vertices, uint32_t vertexCount, ColorRGBA32 color)
{
    // The matrix's columns: lane k of c0 * x + c1 * y + c2 * z + c3 is
    // coordinate k, summed in the order MultiplyPoint3 sums it.
    const float* m = matrix.GetPtr();
    // The matrix is stored column by column, so each load of four floats is one column and c3 is
    // the translation.
    const __m128 c0 = _mm_loadu_ps(m), c1 = _mm_loadu_ps(m + 4), c2 = _mm_loadu_ps(m + 8), c3 = _mm_loadu_ps(m + 12);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f& v = vertices[i].pos;
        const __m128 p = _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(v.x)), _mm_mul_ps(c1, _mm_set1_ps(v.y))), _mm_mul_ps(c2, _mm_set1_ps(v.z))),
            c3);
        // A 16-byte store is one instruction but spills 4 bytes past the position. The smallest
        // channel that can follow is the 4-byte colour, so the spill stays inside the vertex.
        if constexpr (kChannels != 0)
        {
            // Lane 3 lands on the first bytes of the next channel of this
            // vertex, which is written below.
            _mm_storeu_ps(reinterpret_cast<float*>(out), p);
        }
        else
        {
            // A vertex of position alone has no room for the spill, which at the last vertex would
            // reach past the output. So x and y are stored as 8 bytes and z as 4.
            _mm_storel_pi(reinterpret_cast<__m64*>(out), p);
            _mm_store_ss(reinterpret_cast<float*>(out + 8), _mm_movehl_ps(p, p));
        }
        out += 12;
        if constexpr ((kChannels & 1u) != 0)
        {
            // Sprites carry no normals of their own, so each vertex gets this constant, which is
            // not turned by the matrix.
            const float n[3] = {0.0f, 0.0f, -1.0f};
            std::memcpy(out, n, 12);
            out += 12;
        }
        if constexpr ((kChannels & 2u) != 0)
        {
            std::memcpy(out, &color, 4);
            out += 4;
        }
        if constexpr ((kChannels & 4u) != 0)
        {
            std::memcpy(out, &vertices[i].uv, 8);
            out += 8;
        }
        if constexpr ((kChannels & 8u) != 0)
        {
            // The tangent is constant as well: it runs along x, with -1 in the fourth component.
            const float t[4] = {1.0f, 0.0f, 0.0f, -1.0f};
            std::memcpy(out, t, 16);
            out += 16;
        }
    }
}

typedef void (*TransformSpriteVerticesFunction)(uint8_t*, const Matrix4x4f&, const SpriteVertex*, uint32_t, ColorRGBA32);
// Instantiates the loop for mixes 0 to 15 in order, so that the value of SpriteChannelMix is
// directly the index of its loop.
template <size_t... kMixes> constexpr std::array<TransformSpriteVerticesFunction, 16> SpriteVertexLoops(std::index_sequence<kMixes...>)
{
    return {&TransformSpriteVertices<unsigned(kMixes)>...};
}
constexpr std::array<TransformSpriteVerticesFunction, 16> kSpriteVertexLoops = SpriteVertexLoops(std::make_index_sequence<16>());

// dest[i] = indices[i] + base in 16 bits (wrapping as the cast does): eight,
// four, then two at a time (a quad's six are one four and one two).
inline void RebaseSpriteIndices(uint16_t* dest, const uint16_t* indices, uint32_t count, uint32_t base)
{
    uint32_t i = 0;
    const __m128i offset = _mm_set1_epi16(static_cast<short>(base & 0xFFFFu));
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i),
                         _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), offset));
    // At most seven indices remain here, so one step of four is enough. The half-width load and
    // store touch just 8 bytes and do not run past either array.
    if (i + 4 <= count)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dest + i),
                         _mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices + i)), offset));
        i += 4;
    }
    // For a quad, the four-wide step has set i to 4, and this one takes indices 4 and 5.
    if (i + 2 <= count)
    {
        uint32_t pair;
        std::memcpy(&pair, indices + i, 4);
        pair = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_add_epi16(_mm_cvtsi32_si128(static_cast<int>(pair)), offset)));
        std::memcpy(dest + i, &pair, 4);
        i += 2;
    }
    // One index is left when count is odd.
    if (i < count)
        dest[i] = static_cast<uint16_t>(indices[i] + base);
}
} // namespace

// Writes one sprite to memory the caller has sized; nothing is checked here. Vertices are packed
// with no padding: colour and UV make 12 + 4 + 8 = 24 bytes each. A null matrix means that the
// positions are used as they are.
void TransformSprite(uint8_t* destVertices, uint16_t* destIndices, uint32_t channelMask, const Matrix4x4f* matrix,
                     const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, ColorRGBA32 color,
                     uint32_t verticesInBatch)
{
    if (matrix != nullptr)
    {
        kSpriteVertexLoops[SpriteChannelMix(channelMask)](destVertices, *matrix, vertices, vertexCount, color);
        RebaseSpriteIndices(destIndices, indices, indexCount, verticesInBatch);
        return;
    }
    uint8_t* out = destVertices;
    // The order position, normal, colour, UV, tangent has to match TransformSpriteVertices, so
    // that both paths give the same layout.
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f p = matrix != nullptr ? matrix->MultiplyPoint3(vertices[i].pos) : vertices[i].pos;
        std::memcpy(out, &p, 12);
        out += 12;
        if ((channelMask & (1u << kShaderChannelNormal)) != 0)
        {
            const float n[3] = {0.0f, 0.0f, -1.0f};
            std::memcpy(out, n, 12);
            out += 12;
        }
        if ((channelMask & (1u << kShaderChannelColor)) != 0)
        {
            std::memcpy(out, &color, 4);
            out += 4;
        }
        if ((channelMask & (1u << kShaderChannelTexCoord0)) != 0)
        {
            std::memcpy(out, &vertices[i].uv, 8);
            out += 8;
        }
        if ((channelMask & (1u << kShaderChannelTangent)) != 0)
        {
            const float t[4] = {1.0f, 0.0f, 0.0f, -1.0f};
            std::memcpy(out, t, 16);
            out += 16;
        }
    }
    for (uint32_t i = 0; i < indexCount; ++i)
        destIndices[i] = static_cast<uint16_t>(indices[i] + verticesInBatch);
}

// ---------------------------------------------------------------------------
// The device's batching operations

void GfxDevice::BeginDynamicBatching(const ChannelAssigns& shaderChannels, uint32_t channelsInVBO, uint32_t stride,
                                     VertexDeclaration* vertexDecl, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology)
{
    DynamicBatch& b = s_Batch;
    // Clears all counters and pointers left by the previous batch.
    b = DynamicBatch();
    b.startTime = NowTicks();
    b.channels = shaderChannels;
    b.channelMask = channelsInVBO;
    b.spriteMix = SpriteChannelMix(channelsInVBO);
    b.stride = stride;
    b.declaration = vertexDecl;
    b.topology = topology;
    // A batch never outgrows 16-bit indices.
    b.maxVertices = static_cast<uint32_t>(std::min<size_t>(maxVertices, kDynamicBatchingMaxBatchVertices));
    // The cap keeps the quad expansion below within 32 bits.
    size_t indices = std::min<size_t>(maxIndices, 0xFFFFFFu);
    // The caller counts four indices per quad but six are written, so the limit grows to match:
    // 400 becomes 600.
    if (topology == kPrimitiveQuads)
        indices = indices / 4 * 6;
    b.maxIndices = static_cast<uint32_t>(indices);
    void* vertices = nullptr;
    void* outIndices = nullptr;
    // A zero stride or a refused chunk leaves chunkHeld false, and the rest of the batch is then
    // skipped. Quads ask for a triangle chunk because that is how their indices are written.
    b.chunkHeld =
        stride != 0 && GetDynamicVBO().GetChunk(stride, b.maxVertices, b.maxIndices,
                                                topology == kPrimitiveQuads ? kPrimitiveTriangles : topology, &vertices, &outIndices);
    b.vertexWrite = static_cast<uint8_t*>(vertices);
    b.indexWrite = static_cast<uint16_t*>(outIndices);
}

// Appends one mesh. Its indices count from the mesh's own vertex 0, and firstVertex is taken off
// when they are rebased.
void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                                 const uint16_t* indices, uint32_t indexCount, uint32_t transformFlags)
{
    DynamicBatch& b = s_Batch;
    if (!b.chunkHeld || indices == nullptr)
        return;
    const bool quads = b.topology == kPrimitiveQuads;
    const bool strip = b.topology == kPrimitiveTriangleStrip;
    // The most this mesh can add: 8 quad indices become 12, and a strip may need two indices for
    // the join and one to even out its length.
    const uint64_t newIndices = quads ? uint64_t(indexCount) / 4 * 6 : uint64_t(indexCount) + (strip ? 3 : 0);
    // A mesh that would not fit the chunk is left out whole.
    if (uint64_t(b.writtenVertices) + vertexCount > b.maxVertices || uint64_t(b.writtenIndices) + newIndices > b.maxIndices)
        return;
    uint8_t* vertexOut = b.vertexWrite + size_t(b.writtenVertices) * b.stride;
    // The counters have not moved yet, so a mesh that cannot be transformed leaves the batch as it
    // was, and the next one overwrites its place.
    if (TransformVertices(vertexOut, matrix, vertices, firstVertex, vertexCount, b.channelMask, transformFlags) != vertexCount)
        return;
    uint16_t* indexOut = b.indexWrite + b.writtenIndices;
    uint32_t written;
    if (quads)
    {
        // The quads are split in temporary memory first, so that TransformIndices can rebase them
        // like any triangle list.
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        triangles.resize_uninitialized(size_t(indexCount) / 4 * 6);
        // Corners 0, 1, 2, 3 become the triangles 0, 1, 2 and 0, 2, 3. One to three indices left
        // over at the end are dropped.
        for (uint32_t q = 0; q + 3 < indexCount; q += 4)
        {
            uint16_t* t = triangles.data() + size_t(q) / 4 * 6;
            t[0] = indices[q];
            t[1] = indices[q + 1];
            t[2] = indices[q + 2];
            t[3] = indices[q];
            t[4] = indices[q + 2];
            t[5] = indices[q + 3];
        }
        written =
            TransformIndices(indexOut, triangles.data(), 0, static_cast<uint32_t>(triangles.size()), firstVertex, b.writtenVertices, false);
    }
    else
        written = TransformIndices(indexOut, indices, 0, indexCount, firstVertex, b.writtenVertices, strip);
    // Moved only after the indices are written, because the old vertex count was their base. A
    // strip adds what it really used, which can be less than the room reserved.
    b.writtenVertices += vertexCount;
    b.writtenIndices += written;
    ++b.batchedObjects;
}

// Appends one sprite. Its indices are used as they come, with no strip joins or quad splitting, so
// they must already suit the batch's topology.
void GfxDevice::DynamicBatchSprite(const Matrix4x4f& matrix, const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                                   uint32_t indexCount, ColorRGBA32 color)
{
    DynamicBatch& b = s_Batch;
    if (!b.chunkHeld || vertices == nullptr || indices == nullptr)
        return;
    // A sprite that does not fit is left out whole, and the sums are taken in 64 bits so that they
    // cannot wrap.
    if (uint64_t(b.writtenVertices) + vertexCount > b.maxVertices || uint64_t(b.writtenIndices) + indexCount > b.maxIndices)
        return;
    // The loop packs its vertices by the channel mix while the start is found from the stride, so
    // the stride given to BeginDynamicBatching must equal the packed size. The mix was worked out
    // there once, which spares doing it for each sprite.
    kSpriteVertexLoops[b.spriteMix](b.vertexWrite + size_t(b.writtenVertices) * b.stride, matrix, vertices, vertexCount, color);
    RebaseSpriteIndices(b.indexWrite + b.writtenIndices, indices, indexCount, b.writtenVertices);
    b.writtenVertices += vertexCount;
    b.writtenIndices += indexCount;
    ++b.batchedObjects;
}

// Billboards are built by a function registered from elsewhere; until one is set,
// DynamicBatchBillboards does nothing.
TransformBillboardsFunc s_TransformBillboards = nullptr;

void SetTransformBillboardsHook(TransformBillboardsFunc hook)
{
    s_TransformBillboards = hook;
}

void GfxDevice::DynamicBatchBillboards(const void* const* billboards, uint32_t count, const float* instanceData, uint32_t floatCount)
{
    DynamicBatch& b = s_Batch;
    if (!b.chunkHeld || s_TransformBillboards == nullptr || billboards == nullptr || instanceData == nullptr || floatCount == 0)
        return;
    uint32_t vertices = 0;
    uint32_t indices = 0;
    // The hook gets the end of the written data and the current vertex count as the base for its
    // indices, and reports what it added through the last two arguments.
    s_TransformBillboards(b.vertexWrite + size_t(b.writtenVertices) * b.stride, b.indexWrite + b.writtenIndices, b.writtenVertices,
                          billboards, count, instanceData, floatCount, vertices, indices);
    b.writtenVertices += vertices;
    b.writtenIndices += indices;
    // Eight floats of instance data count as one object, so 24 floats add 3.
    b.batchedObjects += floatCount / 8;
}

void GfxDevice::EndDynamicBatching(TransformType transformType)
{
    DynamicBatch& b = s_Batch;
    // Nothing is drawn without a chunk, and a second End for the same batch stops here too.
    if (!b.chunkHeld)
        return;
    b.chunkHeld = false;
    DynamicVBO& vbo = GetDynamicVBO();
    // The chunk has to be closed with its final counts before it can be drawn.
    vbo.ReleaseChunk(b.writtenVertices, b.writtenIndices);
    // The vertices already went through their own matrices, so a world matrix other than identity
    // would move them twice. It is set before the draw that reads it.
    Matrix4x4f identity;
    identity.SetIdentity();
    SetWorldMatrixAndType(identity, transformType);
    vbo.DrawChunk(b.channels, b.declaration);
    int primitives;
    const int indices = static_cast<int>(b.writtenIndices);
    switch (b.topology)
    {
    case kPrimitiveTriangles:
        primitives = indices / 3;
        break;
    case kPrimitiveTriangleStrip:
        // Degenerate triangles between strips are counted too: two strips of 4 give 4 + 2 + 4 = 10
        // indices and 8 triangles. The lower bound keeps an empty batch from giving a negative
        // count.
        primitives = std::max(indices - 2, 0);
        break;
    case kPrimitiveQuads:
        primitives = indices / 4 * 2;
        break;
    case kPrimitiveLines:
        primitives = indices / 2;
        break;
    case kPrimitiveLineStrip:
        primitives = std::max(indices - 1, 0);
        break;
    case kPrimitivePoints:
        primitives = indices;
        break;
    default:
        primitives = 0;
        break;
    }
    GfxDeviceStats& stats = GetFrameStats();
    if (stats.IsGathering())
    {
        GfxDeviceStats::DrawStats& draw = stats.GetDrawStats();
        ++draw.dynamicBatches;
        draw.dynamicBatchedCalls += static_cast<int>(b.batchedObjects);
        draw.dynamicBatchedTris += primitives;
        draw.dynamicBatchedVerts += static_cast<int>(b.writtenVertices);
        // Covers the whole span since BeginDynamicBatching, the draw call included.
        draw.dynamicBatchingTime += NowTicks() - b.startTime;
    }
}

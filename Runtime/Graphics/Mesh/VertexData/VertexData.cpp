/*
 * Places vertex channels in up to four streams of one memory block and moves vertex data between
 * such layouts. UpdateStreams computes the records and the byte size but leaves the block alone;
 * the constructors and Resize then allocate and have CopyChannels move or convert the channels.
 * RemapVertexDataChannels fills a second object and swaps it in. The transform routines at the end
 * write vertices tightly packed to a destination, with an SSE2 path that follows the scalar
 * arithmetic.
 */
#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Indexed by ShaderChannel, so the order has to follow that enum.
const char* const kShaderChannelNames[kShaderChannelCount] = {"vertex",    "normal",    "color",     "texcoord",
                                                              "texcoord1", "texcoord2", "texcoord3", "tangent"};

namespace VertexLayouts
{
const VertexStreamsLayout kVertexStreamsDefault = {{kShaderChannelsAll, 0, 0, 0}};
// 0x83 puts position, normal and tangent (bits 0, 1 and 7) in stream 0; 0x7C puts colour and the
// four texture coordinate sets (bits 2 to 6) in stream 1. The two masks share no bit and together
// cover all eight channels.
const VertexStreamsLayout kVertexStreamsSkinnedHotColdSplit = {{0x83, 0x7C, 0, 0}};
// With all eight channels in one stream a vertex takes 12 + 12 + 4 + 4 * 8 + 16 = 76 bytes, well
// under the 255 that UpdateStreams accepts.
const VertexChannelsLayout kVertexChannelsDefault = {{
    {kFormatFloat32, 3}, // position
    {kFormatFloat32, 3}, // normal
    {kFormatColor8, 4},  // colour
    {kFormatFloat32, 2}, // texture coordinates 0
    {kFormatFloat32, 2}, // texture coordinates 1
    {kFormatFloat32, 2}, // texture coordinates 2
    {kFormatFloat32, 2}, // texture coordinates 3
    {kFormatFloat32, 4}, // tangent
}};
} // namespace VertexLayouts

namespace
{
const size_t kVertexBlockAlignment = 32;
// Extra bytes allocated after the vertex data and not counted in m_DataSize. UpdateStreams
// subtracts them from its limit, so that size plus padding still fits 32 bits.
const size_t kVertexBlockPadding = 16;

// Non-empty streams start at multiples of 16 bytes.
uint64_t AlignStreamStart(uint64_t offset)
{
    // Adding 15 and clearing the low four bits rounds up: 0 stays 0, 16 stays 16 and 17 becomes
    // 32.
    return (offset + 15) & ~uint64_t(15);
}

inline void CopyChannelBytes(uint8_t* dst, const uint8_t* src, uint32_t bytes)
{
    std::memcpy(dst, src, bytes);
}

// One component of a converted channel.
template <class Src> float ReadComponent(const uint8_t* p);
template <> float ReadComponent<uint16_t>(const uint8_t* p)
{
    uint16_t h;
    std::memcpy(&h, p, 2);
    return HalfToFloat(h);
}

float ConvertToFloat(uint8_t format, const uint8_t* p)
{
    switch (format)
    {
    case kFormatFloat16:
        return ReadComponent<uint16_t>(p);
    case kFormatColor8:
        return static_cast<float>(*p) / 255.0f;
    case kFormatSNorm8:
        // The factor is 1/127, so 127 reads as 1 and -127 as -1. The byte -128 comes out slightly
        // below -1, since nothing clamps it here.
        return static_cast<float>(static_cast<int8_t>(*p)) * 0.007874016f;
    default:
    {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    }
}

// A stored NaN converts to 0.
uint8_t FloatToColor8(float f)
{
    // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. The
    // self-comparison is false for NaN, whose cast to an integer would be undefined.
    return f == f ? static_cast<uint8_t>(clamp01(f) * 255.0f + 0.5f) : 0;
}

int8_t FloatToSNorm8(float f)
{
    // floor is needed because a cast rounds toward zero, which is wrong for negative values: -1
    // gives -126.5, which floor takes to -127 and a plain cast would take to -126. The clamp keeps
    // -128 from being produced.
    return f == f ? static_cast<int8_t>(std::floor(clamp(f, -1.0f, 1.0f) * 127.0f + 0.5f)) : 0;
}

bool IsSupportedConversion(uint8_t from, uint8_t to)
{
    // One side has to be Float32, and writing halves is not supported. Equal formats also give
    // false; CopyChannels deals with those before it asks.
    if (to == kFormatFloat32)
        return from == kFormatFloat16 || from == kFormatColor8 || from == kFormatSNorm8;
    return from == kFormatFloat32 && (to == kFormatColor8 || to == kFormatSNorm8);
}
} // namespace

// ---------------------------------------------------------------------------
// VertexDataInfo

VertexDataInfo::VertexDataInfo() : m_TotalStride(0), m_Block(nullptr), m_CurrentChannels(0), m_VertexCount(0), m_DataSize(0) {}

bool VertexDataInfo::UpdateStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const VertexStreamsLayout& streams,
                                   const VertexChannelsLayout& channels)
{
    // Adding wins over removing: a channel in both masks stays. From 0x0B, removing 0x08 and
    // adding 0x10 gives 0x13.
    const uint32_t newChannels = (addChannels | (m_CurrentChannels & ~removeChannels)) & kShaderChannelsAll;
    // The whole layout is worked out in local records and stored at the end, so a refused layout
    // leaves the object as it was. Resize relies on this to return false with its old data intact.
    ChannelInfo outChannels[kShaderChannelCount] = {};
    StreamInfo outStreams[kMaxVertexStreams] = {};
    uint32_t current = 0;
    uint64_t totalStride = 0;
    uint64_t running = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        // A wanted channel that no stream mask names is dropped here, and m_CurrentChannels will
        // not contain it.
        const uint32_t mask = newChannels & streams.channelMasks[s];
        if (mask == 0)
            continue;
        current |= mask;
        uint64_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!(mask & (1u << c)))
                continue;
            ChannelInfo& info = outChannels[c];
            info.stream = static_cast<uint8_t>(s);
            // The running stride is at most 255 at this point, because the check at the end of the
            // loop body breaks out as soon as it is larger.
            info.offset = static_cast<uint8_t>(stride);
            // An added channel takes its format from the caller, even if it was present before,
            // which is how a channel gets reformatted. A channel that is merely kept retains its
            // current format, whatever the passed layout says.
            if (addChannels & (1u << c))
            {
                info.format = channels.channels[c].format;
                info.dimension = channels.channels[c].dimension;
            }
            else
            {
                info.format = m_Channels[c].format;
                info.dimension = m_Channels[c].dimension;
            }
            stride += info.CalcSize();
            // Offsets and strides are bytes: the layout stops here.
            if (stride > 255)
                break;
        }
        if (stride > 255)
        {
            ErrorString(Format("Vertex layout refused: stream %d would take %llu bytes per vertex (at most 255)", s,
                               static_cast<unsigned long long>(stride)));
            return false;
        }
        // Streams lie one after another with a rounded start: 10 vertices of 28 bytes end at 280,
        // so the next stream starts at 288. A start therefore depends on the vertex count, not
        // just on the channels.
        running = AlignStreamStart(running);
        outStreams[s].channelBits = mask;
        outStreams[s].start = static_cast<uint32_t>(running);
        outStreams[s].bytesPerVertex = static_cast<uint8_t>(stride);
        totalStride += stride;
        // The product is taken in 64 bits, since 255 bytes times a 32-bit count would overflow 32.
        running += stride * vertexCount;
        // Data sizes are 32-bit; checked on every stream, so that the
        // rounding of the next start cannot pass the limit unnoticed.
        if (running > 0xFFFFFFFFull - kVertexBlockPadding)
        {
            ErrorString(Format("Vertex layout refused: %u vertices of %llu bytes do not fit 4 GB", vertexCount,
                               static_cast<unsigned long long>(totalStride)));
            return false;
        }
    }
    std::memcpy(m_Channels, outChannels, sizeof(m_Channels));
    std::memcpy(m_StreamRecords, outStreams, sizeof(m_StreamRecords));
    m_VertexCount = vertexCount;
    m_CurrentChannels = current;
    m_TotalStride = static_cast<size_t>(totalStride);
    // This size ends with the last stream's final vertex; neither a rounding after it nor the
    // block padding is included. m_Block still belongs to the earlier layout, and the caller has
    // to replace it.
    m_DataSize = static_cast<uint32_t>(running);
    return true;
}

VertexStreamsLayout VertexDataInfo::GetStreamsLayout() const
{
    VertexStreamsLayout layout;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.channelMasks[s] = m_StreamRecords[s].channelBits;
    return layout;
}

VertexChannelsLayout VertexDataInfo::GetChannelsLayout() const
{
    VertexChannelsLayout layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        layout.channels[c].format = m_Channels[c].format;
        layout.channels[c].dimension = m_Channels[c].dimension;
    }
    return layout;
}

int VertexDataInfo::GetActiveStreamCount() const
{
    // Counts the streams that hold channels. With a gap, such as streams 0 and 2 in use, the
    // result of 2 is not a bound for stream indices.
    int count = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        count += m_StreamRecords[s].channelBits != 0 ? 1 : 0;
    return count;
}

int VertexDataInfo::GetStreamIndex(ShaderChannel channel) const
{
    // kShaderChannelNone (-1) is caught here, before it could become a negative shift.
    if (channel < 0 || channel >= kShaderChannelCount)
        return -1;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_StreamRecords[s].channelBits & (1u << channel))
            return s;
    return -1;
}

void VertexDataInfo::SetAsSingleChannel(void* data, uint32_t vertexCount, ShaderChannel channel, ChannelFormatDimension formatDimension)
{
    std::fill(m_Channels, m_Channels + kShaderChannelCount, ChannelInfo());
    std::fill(m_StreamRecords, m_StreamRecords + kMaxVertexStreams, StreamInfo());
    const uint32_t stride = static_cast<uint32_t>(GetChannelFormatSize(formatDimension.format)) * formatDimension.dimension;
    // The pointer is stored without a copy, so the caller's memory has to outlive this description
    // of it. A block held before is not freed. Elements are taken as tightly packed: Float32 with
    // 3 components gives a stride of 12.
    m_Block = static_cast<uint8_t*>(data);
    m_VertexCount = vertexCount;
    m_TotalStride = stride;
    m_DataSize = static_cast<uint32_t>(uint64_t(vertexCount) * stride);
    m_CurrentChannels = 1u << channel;
    m_StreamRecords[0].channelBits = 1u << channel;
    m_StreamRecords[0].bytesPerVertex = static_cast<uint8_t>(stride);
    m_Channels[channel].stream = 0;
    m_Channels[channel].offset = 0;
    m_Channels[channel].format = formatDimension.format;
    m_Channels[channel].dimension = formatDimension.dimension;
}

// ---------------------------------------------------------------------------
// VertexData

VertexData::VertexData(const VertexDataInfo& source, uint32_t channels, const VertexStreamsLayout& streams,
                       const VertexChannelsLayout& layout)
{
    // A refused layout leaves the object empty, without channels or a block.
    if (!UpdateStreams(source.GetVertexCount(), channels, 0, streams, layout))
        return;
    // A source that describes a layout but holds no bytes gives the same here: count and records
    // are set, the block stays null.
    if (source.GetDataPtr() == nullptr)
        return;
    Allocate();
    if (m_Block == nullptr)
        return;
    // One block copy is possible when size, channel records and stream records all agree, because
    // every byte then has the same meaning on both sides. Otherwise the channels are moved one by
    // one and converted where formats differ.
    if (m_DataSize == source.GetDataSize() && std::memcmp(m_Channels, source.GetChannels(), sizeof(m_Channels)) == 0 &&
        std::memcmp(m_StreamRecords, source.GetStreams(), sizeof(m_StreamRecords)) == 0)
        std::memcpy(m_Block, source.GetDataPtr(), m_DataSize);
    else
        CopyChannels(m_VertexCount, m_CurrentChannels, source.GetStreams(), source.GetChannels(), source.GetDataPtr(), m_StreamRecords,
                     m_Channels, m_Block);
}

VertexData::VertexData(const VertexDataInfo& source, uint32_t channels)
{
    const VertexStreamsLayout streams = source.GetStreamsLayout();
    const VertexChannelsLayout layout = source.GetChannelsLayout();
    if (!UpdateStreams(source.GetVertexCount(), channels, 0, streams, layout))
        return;
    if (source.GetDataPtr() == nullptr)
        return;
    Allocate();
    if (m_Block == nullptr)
        return;
    if (m_DataSize == source.GetDataSize())
        std::memcpy(m_Block, source.GetDataPtr(), m_DataSize);
    else
        CopyChannels(m_VertexCount, m_CurrentChannels, source.GetStreams(), source.GetChannels(), source.GetDataPtr(), m_StreamRecords,
                     m_Channels, m_Block);
}

VertexData::~VertexData()
{
    Deallocate();
}

void VertexData::Allocate()
{
    // The bytes are not initialised, and a block already held is not freed; Resize keeps the old
    // pointer for that reason.
    m_Block = static_cast<uint8_t*>(ORVIK_MALLOC_ALIGNED(kMemVertexData, size_t(m_DataSize) + kVertexBlockPadding, kVertexBlockAlignment));
}

void VertexData::Deallocate()
{
    if (m_Block != nullptr)
        ORVIK_FREE(kMemVertexData, m_Block);
    // Nulling the pointer lets the destructor run after an explicit call without a second free.
    // Layout and vertex count are left as they were.
    m_Block = nullptr;
}

bool VertexData::Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const VertexStreamsLayout& streams,
                        const VertexChannelsLayout& channels)
{
    // UpdateStreams overwrites the records, and the old ones are still needed afterwards to find
    // the channels in the old block.
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_StreamRecords, sizeof(oldStreams));
    uint8_t* oldBlock = m_Block;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldMask = m_CurrentChannels;
    if (!UpdateStreams(vertexCount, addChannels, removeChannels, streams, channels))
        return false;

    // With no vertices the block is freed, but the new layout stays recorded, so a later Resize
    // can keep these channels.
    if (vertexCount == 0)
    {
        Deallocate();
        return true;
    }
    // Stream starts are part of the comparison, so with several streams a changed count usually
    // takes the copying path: two streams with 28 bytes in the first move the second from 288 to
    // 560 when 10 vertices become 20. A single stream starts at 0 and can be reallocated in place,
    // its added vertices uninitialised.
    if (oldBlock != nullptr && std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
        std::memcmp(oldStreams, m_StreamRecords, sizeof(oldStreams)) == 0)
    {
        m_Block = static_cast<uint8_t*>(
            ORVIK_REALLOC_ALIGNED(kMemVertexData, oldBlock, size_t(m_DataSize) + kVertexBlockPadding, kVertexBlockAlignment));
        return true;
    }
    Allocate();
    if (oldBlock != nullptr)
    {
        // Channels present before and after are copied (a reformatted one
        // converted); added channels are left for the caller to fill.
        const uint32_t kept = oldMask & m_CurrentChannels;
        // The smaller count limits the copy to vertices that exist on both sides: growing from 10
        // to 20 fills the first 10 and leaves the rest unset. The old block may be freed only
        // after this.
        CopyChannels(std::min(oldCount, vertexCount), kept, oldStreams, oldChannels, oldBlock, m_StreamRecords, m_Channels, m_Block);
        ORVIK_FREE(kMemVertexData, oldBlock);
    }
    return true;
}

void VertexData::Swap(VertexData& other)
{
    // Everything is exchanged, including the block and with it the duty to free it; no vertex
    // bytes move. The two objects have to swap all members together, since the records describe
    // their own block.
    std::swap_ranges(m_Channels, m_Channels + kShaderChannelCount, other.m_Channels);
    std::swap_ranges(m_StreamRecords, m_StreamRecords + kMaxVertexStreams, other.m_StreamRecords);
    std::swap(m_TotalStride, other.m_TotalStride);
    std::swap(m_Block, other.m_Block);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

void VertexData::SwapEndianess()
{
    if (m_Block == nullptr)
        return;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = m_StreamRecords[s];
        // Streams without bytes have nothing to reverse, so they are passed over.
        if (stream.bytesPerVertex == 0 || m_VertexCount == 0)
            continue;
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* vertex = m_Block + stream.start + size_t(v) * stream.bytesPerVertex;
            // The offset is rebuilt by adding up channel sizes in channel order, the same packing
            // UpdateStreams uses. Byte-sized formats are not reversed but still have to advance
            // it.
            uint32_t offset = 0;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                if (!(stream.channelBits & (1u << c)))
                    continue;
                const ChannelInfo& info = m_Channels[c];
                const int componentSize = GetChannelFormatSize(info.format);
                uint8_t* p = vertex + offset;
                if (info.format == kFormatFloat32 || info.format == kFormatFloat16)
                {
                    for (int d = 0; d < info.dimension; ++d, p += componentSize)
                        std::reverse(p, p + componentSize);
                }
                offset += info.CalcSize();
            }
        }
    }
}

void VertexData::ConvertLegacyShaderChannels(const ChannelInfo* legacy, int count)
{
    count = std::clamp(count, 0, kShaderChannelCount - 1);
    for (int c = 0; c < kShaderChannelCount; ++c)
        m_Channels[c] = c < count ? legacy[c] : ChannelInfo();
    // The tangent is the record after the first count ones, so the array has to hold count + 1
    // records. With a count of 5, records 0 to 4 keep their places, channels 5 and 6 become absent
    // and record 5 moves to channel 7.
    m_Channels[kShaderChannelTangent] = legacy[count];
    // A Color8 colour is given four components whatever number was stored, which makes CalcSize
    // return 4 bytes for it.
    if (m_Channels[kShaderChannelColor].format == kFormatColor8)
        m_Channels[kShaderChannelColor].dimension = 4;
}

// ---------------------------------------------------------------------------
// Free functions

void CopyChannels(uint32_t vertexCount, uint32_t channels, const StreamInfo* sourceStreams, const ChannelInfo* sourceChannels,
                  const uint8_t* sourceData, const StreamInfo* destStreams, const ChannelInfo* destChannels, uint8_t* destData)
{
    if (destData == nullptr)
        return;
    // Channels are handled one at a time down all vertices, with separate strides for the two
    // sides. That lets the layouts differ freely in streams, offsets and neighbouring channels.
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channels & (1u << c)))
            continue;
        // A source without bytes reads as an absent channel: zeros.
        const ChannelInfo src = sourceData != nullptr ? sourceChannels[c] : ChannelInfo();
        const ChannelInfo& dst = destChannels[c];
        const uint32_t dstBytes = dst.CalcSize();
        if (dstBytes == 0)
            continue;
        const uint32_t srcBytes = src.CalcSize();
        const size_t dstStride = destStreams[dst.stream].bytesPerVertex;
        uint8_t* out = destData + destStreams[dst.stream].start + dst.offset;
        // An absent source gets stride 0 and a null pointer; the code below then has zero bytes or
        // components to read and does not touch it.
        const size_t srcStride = srcBytes != 0 ? sourceStreams[src.stream].bytesPerVertex : 0;
        const uint8_t* in = srcBytes != 0 ? sourceData + sourceStreams[src.stream].start + src.offset : nullptr;

        if (src.format == dst.format)
        {
            const uint32_t copy = std::min(srcBytes, dstBytes);
            // A full copy of one to three words gets its own loop, which covers Color8 with 4
            // components and Float32 with 1 to 3. The copies go through memcpy, so neither side
            // has to be aligned.
            if (copy == dstBytes && (dstBytes == 4 || dstBytes == 8 || dstBytes == 12))
            {
                for (uint32_t v = 0; v < vertexCount; ++v, in += srcStride, out += dstStride)
                {
                    uint32_t words[3];
                    std::memcpy(words, in, dstBytes);
                    std::memcpy(out, words, dstBytes);
                }
                continue;
            }
            for (uint32_t v = 0; v < vertexCount; ++v, out += dstStride)
            {
                if (copy != 0)
                {
                    CopyChannelBytes(out, in, copy);
                    in += srcStride;
                }
                // Components the source lacks become zero: Float2 into Float3 copies 8 bytes and
                // clears 4. A larger source is cut to the destination's size, so no neighbouring
                // channel is overwritten.
                std::memset(out + copy, 0, dstBytes - copy);
            }
            continue;
        }

        if (!IsSupportedConversion(src.format, dst.format))
        {
            // The channel is skipped and its destination bytes stay as they were; the remaining
            // channels are still copied.
            ErrorString("Unsupported conversion of vertex formats");
            continue;
        }
        const int srcSize = GetChannelFormatSize(src.format);
        const int dstSize = GetChannelFormatSize(dst.format);
        // Just the components both sides have are converted. Each passes through a float, so
        // Color8 to Float32 turns 255 into 1.0.
        const int n = std::min<int>(src.dimension, dst.dimension);
        for (uint32_t v = 0; v < vertexCount; ++v, out += dstStride)
        {
            for (int d = 0; d < n; ++d)
            {
                const float value = ConvertToFloat(src.format, in + d * srcSize);
                uint8_t* o = out + d * dstSize;
                if (dst.format == kFormatFloat32)
                    std::memcpy(o, &value, 4);
                else if (dst.format == kFormatColor8)
                    *o = FloatToColor8(value);
                else
                    *o = static_cast<uint8_t>(FloatToSNorm8(value));
            }
            // Destination components past the shared ones are cleared: a Float3 converted to a
            // four-component Color8 gets 0 in its last byte.
            std::memset(out + n * dstSize, 0, (dst.dimension - n) * dstSize);
            if (in != nullptr)
                in += srcStride;
        }
    }
}

void CopyVertexDataChannels(uint32_t vertexCount, uint32_t channels, const VertexDataInfo& source, VertexDataInfo& dest)
{
    CopyChannels(vertexCount, channels, source.GetStreams(), source.GetChannels(), source.GetDataPtr(), dest.GetStreams(),
                 dest.GetChannels(), dest.GetDataPtr());
}

void ClearVertexDataChannels(uint32_t firstVertex, uint32_t vertexCount, uint32_t channels, VertexDataInfo& info)
{
    uint8_t* block = info.GetDataPtr();
    if (block == nullptr)
        return;
    // The range is kept inside the block.
    const uint32_t total = info.GetVertexCount();
    if (firstVertex >= total)
        return;
    // Subtracting from the total avoids the overflow that firstVertex + vertexCount could have.
    // With 100 vertices, a request for 20 from vertex 90 clears 10.
    vertexCount = std::min(vertexCount, total - firstVertex);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channels & (1u << c)) || !info.HasChannel(static_cast<ShaderChannel>(c)))
            continue;
        const ChannelInfo& channel = info.GetChannel(c);
        const uint32_t bytes = channel.CalcSize();
        const size_t stride = info.GetStream(channel.stream).bytesPerVertex;
        uint8_t* p = block + info.GetStream(channel.stream).start + channel.offset + size_t(firstVertex) * stride;
        // Colour bytes are set to 0xFF, which in Color8 is opaque white, and the other channels to
        // zero.
        const int fill = c == kShaderChannelColor ? 0xFF : 0x00;
        for (uint32_t v = 0; v < vertexCount; ++v, p += stride)
            std::memset(p, fill, bytes);
    }
}

void RemapVertexDataChannels(const uint32_t* vertexRemap, uint32_t vertexCount, VertexData& data)
{
    VertexData remapped;
    // The new vertices are built in a temporary with the same channels and formats, so a refused
    // layout leaves data untouched.
    if (!remapped.Resize(vertexCount, data.GetChannelMask(), 0, data.GetStreamsLayout(), data.GetChannelsLayout()))
        return;
    const uint32_t oldCount = data.GetVertexCount();
    const uint8_t* oldBlock = data.GetDataPtr();
    uint8_t* newBlock = remapped.GetDataPtr();
    if (newBlock != nullptr)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!data.HasChannel(static_cast<ShaderChannel>(c)))
                continue;
            const ChannelInfo& from = data.GetChannel(c);
            const ChannelInfo& to = remapped.GetChannel(c);
            // Both sides have the same format, so the size of one serves for both and raw bytes
            // can be copied.
            const uint32_t bytes = from.CalcSize();
            const StreamInfo& fromStream = data.GetStream(from.stream);
            const StreamInfo& toStream = remapped.GetStream(to.stream);
            for (uint32_t k = 0; k < vertexCount; ++k)
            {
                // The table is read by new index and gives the old one, so a vertex may be
                // repeated or left out: {2, 2, 0} makes three vertices from old 2, 2 and 0.
                const uint32_t old = vertexRemap[k];
                if (old >= oldCount || oldBlock == nullptr)
                {
                    ErrorString("Index out of range in RemapVertexDataChannels()");
                    continue;
                }
                std::memcpy(newBlock + toStream.start + to.offset + size_t(k) * toStream.bytesPerVertex,
                            oldBlock + fromStream.start + from.offset + size_t(old) * fromStream.bytesPerVertex, bytes);
            }
        }
    }
    // After the swap the temporary owns the old block and frees it on return.
    data.Swap(remapped);
}

uint32_t CalculateVertexSize(uint32_t channels, const VertexChannelsLayout& layout, uint32_t* offsets)
{
    uint32_t size = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channels & (1u << c)))
            continue;
        // Offsets are written for requested channels alone; other entries keep their contents. In
        // the default layout, position and texture coordinates 0 (mask 0x09) give offsets 0 and 12
        // and a size of 20.
        if (offsets != nullptr)
            offsets[c] = size;
        size += static_cast<uint32_t>(GetChannelFormatSize(layout.channels[c].format)) * layout.channels[c].dimension;
    }
    return size;
}

uint32_t BuildSingleStreamChannelInfo(uint32_t channels, const VertexChannelsLayout& layout, ChannelInfo* outChannels)
{
    // With an empty second mask the second layout is not read, so passing the first one again is
    // harmless.
    return BuildSingleStreamChannelInfo(channels, layout, 0, layout, outChannels);
}

uint32_t BuildSingleStreamChannelInfo(uint32_t channelsA, const VertexChannelsLayout& layoutA, uint32_t channelsB,
                                      const VertexChannelsLayout& layoutB, ChannelInfo* outChannels)
{
    uint32_t stride = 0;
    const uint32_t all = channelsA | channelsB;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(all & (1u << c)))
            continue;
        // The first layout wins for a channel in both masks. Records of channels in neither are
        // not written, so a caller that uses all eight has to clear them beforehand.
        const ChannelFormatDimension& fd = (channelsA & (1u << c)) ? layoutA.channels[c] : layoutB.channels[c];
        ChannelInfo& info = outChannels[c];
        info.stream = 0;
        info.offset = static_cast<uint8_t>(stride);
        info.format = fd.format;
        info.dimension = fd.dimension;
        stride += info.CalcSize();
    }
    return stride;
}

uint32_t ConvertLegacyShaderChannelMask(uint32_t mask)
{
    // The old mask has the tangent at bit 5, the new one at bit 7; bits 0 to 4 keep their places.
    // So 0x3F becomes 0x9F, and higher old bits fall outside the 0xFF mask.
    return (((mask >> 5) << 7) & 0xFF) | (mask & 0x1F);
}

// ---------------------------------------------------------------------------
// Transform routines

namespace
{
struct TransformMatrices
{
    float m[16];
    float n[9]; // normals
    float d[9]; // tangents: the plain upper 3x3
};

void PrepareMatrices(const Matrix4x4f& matrix, uint32_t flags, TransformMatrices& out)
{
    std::memcpy(out.m, matrix.GetPtr(), sizeof(out.m));
    // One matrix object serves both uses, so the tangent copy has to be taken before it is
    // inverted. Without the flag, normals and tangents use the same values.
    Matrix3x3f normalMatrix(matrix);
    for (int i = 0; i < 9; ++i)
        out.d[i] = normalMatrix[i];
    // Under uneven scale a normal stays perpendicular to its surface just with the inverse
    // transpose: a scale of (2, 1, 1) gives normal factors of (0.5, 1, 1). The result is not
    // brought back to unit length.
    if (flags & kGfxTransformVerticesInverseTransposeNormals)
        normalMatrix.InvertTranspose();
    for (int i = 0; i < 9; ++i)
        out.n[i] = normalMatrix[i];
}

inline void Load3(const uint8_t* p, float& x, float& y, float& z)
{
    float v[3];
    // memcpy lets the source be unaligned, which packed vertex strides can make it.
    std::memcpy(v, p, 12);
    x = v[0];
    y = v[1];
    z = v[2];
}

inline void Store(uint8_t*& dest, const float* v, size_t bytes)
{
    // The pointer is passed by reference and moves on, so the order of the Store calls is the
    // layout of the output vertex.
    std::memcpy(dest, v, bytes);
    dest += bytes;
}
} // namespace

void TransformVerticesStridedREF(uint8_t* dest, const Matrix4x4f& matrix, uint32_t vertexCount, const uint8_t* source, int normalOffset,
                                 int tangentOffset, uint32_t sourceStride, const uint8_t* copySource, uint32_t copyStride, int copySize,
                                 uint32_t flags)
{
    // The output order is position, normal, white colour, copied block, tangent, without gaps. A
    // negative offset means the source has no such channel and nothing is written for it. With all
    // parts and an 8-byte copy a vertex takes 12 + 12 + 4 + 8 + 16 = 52 bytes, and dest needs that
    // much per vertex.
    TransformMatrices t;
    PrepareMatrices(matrix, flags, t);
    const float* m = t.m;
    const float* n = t.n;
    const float* d = t.d;
    const uint32_t white = 0xFFFFFFFFu;
    // The copy is cut to whole 4-byte words: 10 becomes 8, and anything below 4, negative sizes
    // included, becomes 0.
    const size_t copyBytes = copySize >= 4 ? size_t(copySize / 4) * 4 : 0;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        float x, y, z;
        Load3(source, x, y, z);
        // The matrix is stored by columns, with the translation in elements 12 to 14. The bottom
        // row is not used, so there is no perspective division.
        const float p[3] = {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                            m[2] * x + m[6] * y + m[10] * z + m[14]};
        Store(dest, p, 12);
        if (normalOffset >= 0)
        {
            Load3(source + normalOffset, x, y, z);
            const float v[3] = {n[0] * x + n[3] * y + n[6] * z, n[1] * x + n[4] * y + n[7] * z, n[2] * x + n[5] * y + n[8] * z};
            Store(dest, v, 12);
        }
        if (flags & kGfxTransformVerticesAddWhiteColor)
        {
            std::memcpy(dest, &white, 4);
            dest += 4;
        }
        if (copySource != nullptr)
        {
            if (copyBytes != 0)
            {
                std::memcpy(dest, copySource, copyBytes);
                dest += copyBytes;
            }
            // The copy pointer has its own stride and moves on even when zero bytes are copied.
            copySource += copyStride;
        }
        if (tangentOffset >= 0)
        {
            float w;
            Load3(source + tangentOffset, x, y, z);
            std::memcpy(&w, source + tangentOffset + 12, 4);
            // The matrix acts on the first three components; the fourth passes through unchanged.
            const float v[4] = {d[0] * x + d[3] * y + d[6] * z, d[1] * x + d[4] * y + d[7] * z, d[2] * x + d[5] * y + d[8] * z, w};
            Store(dest, v, 16);
        }
        source += sourceStride;
    }
}

#if defined(__SSE2__)
namespace
{
inline __m128 BroadcastFloat(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return _mm_set1_ps(f);
}

// c0 * p[0] + c1 * p[1] + c2 * p[2] (+ c3), summed in the reference's order.
inline __m128 TransformColumns(const __m128& c0, const __m128& c1, const __m128& c2, const uint8_t* p)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, BroadcastFloat(p)), _mm_mul_ps(c1, BroadcastFloat(p + 4))),
                      _mm_mul_ps(c2, BroadcastFloat(p + 8)));
}

// The common batching layout: a position, maybe a normal, then a copied
// block of a fixed size (no white colour, no tangent), every vertex with the
// reference's arithmetic; the fixed sizes let the copy be plain moves
// instead of a library call per vertex.
template <bool kNormals, size_t kCopyBytes>
void TransformPositionsNormalsCopy(uint8_t*& dest, const __m128 (&m)[4], const __m128 (&n)[3], uint32_t count, const uint8_t*& source,
                                   int normalOffset, uint32_t sourceStride, const uint8_t*& copySource, uint32_t copyStride)
{
    // Stopping one vertex early means the 4 bytes a 16-byte store writes too many fall in output
    // that comes later and overwrites them. One vertex is written after the loop regardless, so
    // count has to be at least 1; the caller enters with more than one.
    for (uint32_t i = 0; i + 1 < count; ++i)
    {
        _mm_storeu_ps(reinterpret_cast<float*>(dest), _mm_add_ps(TransformColumns(m[0], m[1], m[2], source), m[3]));
        dest += 12;
        if constexpr (kNormals)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(dest), TransformColumns(n[0], n[1], n[2], source + normalOffset));
            dest += 12;
        }
        if constexpr (kCopyBytes != 0)
        {
            std::memcpy(dest, copySource, kCopyBytes);
            dest += kCopyBytes;
        }
        // Tested at run time because a copy source may be given together with a size that rounds
        // to zero bytes.
        if (copySource != nullptr)
            copySource += copyStride;
        source += sourceStride;
    }
    // The last vertex through a scratch block: its 16-byte stores must not
    // pass the end of the destination.
    float scratch[4];
    _mm_storeu_ps(scratch, _mm_add_ps(TransformColumns(m[0], m[1], m[2], source), m[3]));
    std::memcpy(dest, scratch, 12);
    dest += 12;
    if constexpr (kNormals)
    {
        _mm_storeu_ps(scratch, TransformColumns(n[0], n[1], n[2], source + normalOffset));
        std::memcpy(dest, scratch, 12);
        dest += 12;
    }
    if constexpr (kCopyBytes != 0)
    {
        std::memcpy(dest, copySource, kCopyBytes);
        dest += kCopyBytes;
    }
    if (copySource != nullptr)
        copySource += copyStride;
    source += sourceStride;
}

template <bool kNormals>
bool TransformFixedLayout(uint8_t*& dest, const __m128 (&m)[4], const __m128 (&n)[3], uint32_t count, const uint8_t*& source,
                          int normalOffset, uint32_t sourceStride, const uint8_t*& copySource, uint32_t copyStride, size_t copyBytes)
{
    // Turns the run-time size into a template argument, so the copy length is a constant inside
    // the loop. Other sizes, such as 20, return false before any pointer has moved, and the caller
    // can go on with its general loop.
    switch (copyBytes)
    {
    case 0:
        TransformPositionsNormalsCopy<kNormals, 0>(dest, m, n, count, source, normalOffset, sourceStride, copySource, copyStride);
        return true;
    case 4:
        TransformPositionsNormalsCopy<kNormals, 4>(dest, m, n, count, source, normalOffset, sourceStride, copySource, copyStride);
        return true;
    case 8:
        TransformPositionsNormalsCopy<kNormals, 8>(dest, m, n, count, source, normalOffset, sourceStride, copySource, copyStride);
        return true;
    case 12:
        TransformPositionsNormalsCopy<kNormals, 12>(dest, m, n, count, source, normalOffset, sourceStride, copySource, copyStride);
        return true;
    case 16:
        TransformPositionsNormalsCopy<kNormals, 16>(dest, m, n, count, source, normalOffset, sourceStride, copySource, copyStride);
        return true;
    default:
        return false;
    }
}
} // namespace
#endif

void TransformVerticesStrided(uint8_t* dest, const Matrix4x4f& matrix, uint32_t vertexCount, const uint8_t* source, int normalOffset,
                              int tangentOffset, uint32_t sourceStride, const uint8_t* copySource, uint32_t copyStride, int copySize,
                              uint32_t flags)
{
#if defined(__SSE2__)
    // The reference's products and sums in the same order, a column at a
    // time. Each value is stored with one 16-byte store whose last lane the
    // next value overwrites, so every vertex but the last is done here and
    // the last one by the reference (its stores must not pass the end).
    if (vertexCount > 1)
    {
        TransformMatrices t;
        PrepareMatrices(matrix, flags, t);
        const __m128 m0 = _mm_loadu_ps(t.m + 0), m1 = _mm_loadu_ps(t.m + 4), m2 = _mm_loadu_ps(t.m + 8), m3 = _mm_loadu_ps(t.m + 12);
        // Built from three values each, since a four-float load at the third column would read
        // past the nine elements. The fourth lane is zero.
        const __m128 n0 = _mm_setr_ps(t.n[0], t.n[1], t.n[2], 0.0f), n1 = _mm_setr_ps(t.n[3], t.n[4], t.n[5], 0.0f),
                     n2 = _mm_setr_ps(t.n[6], t.n[7], t.n[8], 0.0f);
        const __m128 d0 = _mm_setr_ps(t.d[0], t.d[1], t.d[2], 0.0f), d1 = _mm_setr_ps(t.d[3], t.d[4], t.d[5], 0.0f),
                     d2 = _mm_setr_ps(t.d[6], t.d[7], t.d[8], 0.0f);
        const uint32_t white = 0xFFFFFFFFu;
        const size_t copyBytes = copySize >= 4 ? size_t(copySize / 4) * 4 : 0;
        const bool addWhite = (flags & kGfxTransformVerticesAddWhiteColor) != 0;
        const __m128 m[4] = {m0, m1, m2, m3};
        const __m128 n[3] = {n0, n1, n2};
        // Without a copy source the size has to count as 0, or the fixed loop would copy from a
        // null pointer.
        const size_t fixedCopy = copySource != nullptr ? copyBytes : 0;
        // The call inside the condition does the work: when it returns true, all vertices
        // including the last are written and nothing remains. When it returns false, dest, source
        // and copySource are unchanged.
        if (!addWhite && tangentOffset < 0 &&
            (normalOffset >= 0 ? TransformFixedLayout<true>(dest, m, n, vertexCount, source, normalOffset, sourceStride, copySource,
                                                            copyStride, fixedCopy)
                               : TransformFixedLayout<false>(dest, m, n, vertexCount, source, normalOffset, sourceStride, copySource,
                                                             copyStride, fixedCopy)))
            return;
        for (uint32_t i = 0; i + 1 < vertexCount; ++i)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(dest), _mm_add_ps(TransformColumns(m0, m1, m2, source), m3));
            dest += 12;
            if (normalOffset >= 0)
            {
                _mm_storeu_ps(reinterpret_cast<float*>(dest), TransformColumns(n0, n1, n2, source + normalOffset));
                dest += 12;
            }
            if (addWhite)
            {
                std::memcpy(dest, &white, 4);
                dest += 4;
            }
            if (copySource != nullptr)
            {
                if (copyBytes != 0)
                {
                    std::memcpy(dest, copySource, copyBytes);
                    dest += copyBytes;
                }
                copySource += copyStride;
            }
            if (tangentOffset >= 0)
            {
                float w;
                std::memcpy(&w, source + tangentOffset + 12, 4);
                // This store also fills the fourth lane with a meaningless zero, so the saved w
                // has to be written after it.
                _mm_storeu_ps(reinterpret_cast<float*>(dest), TransformColumns(d0, d1, d2, source + tangentOffset));
                std::memcpy(dest + 12, &w, 4);
                dest += 16;
            }
            source += sourceStride;
        }
        // The pointers now stand at the last vertex, which the call below finishes. Counts of 0
        // and 1 come to that call directly.
        vertexCount = 1;
    }
#endif
    TransformVerticesStridedREF(dest, matrix, vertexCount, source, normalOffset, tangentOffset, sourceStride, copySource, copyStride,
                                copySize, flags);
}

void TransformVerticesStridedSeparatePointersREF(uint8_t* dest, const Matrix4x4f& matrix, uint32_t vertexCount,
                                                 StrideIterator<float> positions, StrideIterator<float> normals,
                                                 StrideIterator<uint32_t> colors, StrideIterator<float> uv0, StrideIterator<float> uv1,
                                                 StrideIterator<float> tangents)
{
    const float* m = matrix.GetPtr();
    Matrix3x3f direction(matrix);
    // The length of the first matrix column is taken as the scale and divided out, so directions
    // keep their length under uniform scale: with a scale of 2, the entries used for normals and
    // tangents are halved. Other columns are not measured.
    const float scale = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    // A scale near zero is left in place, since dividing by it would give huge or infinite values.
    if (scale > 1e-6f)
        direction *= 1.0f / scale;
    const float* d = direction.GetPtr();
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        // The iterator steps from vertex to vertex, while y and z are read as the floats right
        // after x.
        const float* p = &positions[i];
        const float pos[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                              m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
        Store(dest, pos, 12);
        // Optional channels are left out of the output when their iterator is null, with no gap.
        // With all of them a vertex takes 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes. Positions are read
        // without such a test and have to be present.
        if (!normals.IsNull())
        {
            const float* v = &normals[i];
            const float r[3] = {d[0] * v[0] + d[3] * v[1] + d[6] * v[2], d[1] * v[0] + d[4] * v[1] + d[7] * v[2],
                                d[2] * v[0] + d[5] * v[1] + d[8] * v[2]};
            Store(dest, r, 12);
        }
        if (!colors.IsNull())
        {
            std::memcpy(dest, &colors[i], 4);
            dest += 4;
        }
        if (!uv0.IsNull())
            Store(dest, &uv0[i], 8);
        if (!uv1.IsNull())
            Store(dest, &uv1[i], 8);
        if (!tangents.IsNull())
        {
            const float* v = &tangents[i];
            const float r[4] = {d[0] * v[0] + d[3] * v[1] + d[6] * v[2], d[1] * v[0] + d[4] * v[1] + d[7] * v[2],
                                d[2] * v[0] + d[5] * v[1] + d[8] * v[2], v[3]};
            Store(dest, r, 16);
        }
    }
}

// Vertex data in memory: up to eight channels interleaved in up to four
// streams inside one aligned block. The layout computation places channels
// into streams; resizing keeps the channels that stay; copies between two
// layouts convert formats; the transform routines serve dynamic batching.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/Mesh/VertexData/VertexChannelsInfo.h"

class Matrix4x4f;

// One stream of a layout (12 bytes; the reserved bytes stay zero, so
// layouts compare byte for byte).
struct StreamInfo
{
    uint32_t channelBits = 0;
    uint32_t start = 0;
    uint16_t reserved0 = 0;
    uint8_t bytesPerVertex = 0;
    uint8_t reserved1 = 0;

    bool operator==(const StreamInfo& o) const
    {
        return channelBits == o.channelBits && start == o.start && bytesPerVertex == o.bytesPerVertex && reserved0 == o.reserved0 &&
               reserved1 == o.reserved1;
    }
    bool operator!=(const StreamInfo& o) const { return !(*this == o); }
};
static_assert(sizeof(StreamInfo) == 12, "a stream record is 12 bytes");

// Which channels each stream may hold.
struct VertexStreamsLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};

// The format and component count wanted for one channel.
struct ChannelFormatDimension
{
    uint8_t format;
    uint8_t dimension;
};

struct VertexChannelsLayout
{
    ChannelFormatDimension channels[kShaderChannelCount];
};

namespace VertexLayouts
{
// Every channel in stream 0.
extern const VertexStreamsLayout kVertexStreamsDefault;
// Position, normal and tangent (what skinning rewrites) in stream 0; colour
// and the texture coordinates in stream 1.
extern const VertexStreamsLayout kVertexStreamsSkinnedHotColdSplit;
// Position, normal Float32 x 3; colour Color8 x 4; texture coordinates
// Float32 x 2; tangent Float32 x 4.
extern const VertexChannelsLayout kVertexChannelsDefault;
} // namespace VertexLayouts

// The main-memory view of a mesh's vertices handed to dynamic batching
// (the device reads them, on the render thread when there is one).
struct VertexBufferData
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    uint8_t* buffer = nullptr;
    uint32_t bufferSize = 0;
    uint32_t vertexCount = 0;
};

// Bits of the flags of TransformVerticesStridedREF.
enum GfxTransformVerticesFlags
{
    // Append an opaque white colour to every vertex.
    kGfxTransformVerticesAddWhiteColor = 1,
    // Transform normals by the inverse transpose of the upper 3x3.
    kGfxTransformVerticesInverseTransposeNormals = 2
};

// A pointer that walks an array with a byte stride.
template <class T> struct StrideIterator
{
    StrideIterator() : data(nullptr), stride(0) {}
    StrideIterator(const void* d, size_t s) : data(static_cast<const uint8_t*>(d)), stride(s) {}
    const T& operator[](size_t i) const { return *reinterpret_cast<const T*>(data + i * stride); }
    bool IsNull() const { return data == nullptr; }

    const uint8_t* data;
    size_t stride;
};

// The description of a layout (no ownership of the block).
class VertexDataInfo
{
public:
    VertexDataInfo();

    // Recomputes channels, streams, total stride and data size for a new
    // vertex count and channel set. Sizes are computed in 64 bits: a layout
    // whose stride passes 255 bytes or whose data passes 4 GB is refused
    // with an error before anything changes (false). The block is untouched.
    bool UpdateStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const VertexStreamsLayout& streams,
                       const VertexChannelsLayout& channels);

    VertexStreamsLayout GetStreamsLayout() const;
    VertexChannelsLayout GetChannelsLayout() const;
    int GetActiveStreamCount() const;
    // The first stream whose mask holds the channel, or -1.
    int GetStreamIndex(ShaderChannel channel) const;
    // Wraps an outside array that holds one channel tightly packed.
    void SetAsSingleChannel(void* data, uint32_t vertexCount, ShaderChannel channel, ChannelFormatDimension formatDimension);

    bool HasChannel(ShaderChannel channel) const { return m_Channels[channel].IsValid(); }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_StreamRecords[stream]; }
    const StreamInfo* GetStreams() const { return m_StreamRecords; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    size_t GetVertexSize() const { return m_TotalStride; }
    uint8_t* GetDataPtr() const { return m_Block; }
    // The first byte of the channel in vertex 0 (null without a block).
    uint8_t* GetChannelDataPtr(ShaderChannel channel) const
    {
        if (m_Block == nullptr || !m_Channels[channel].IsValid())
            return nullptr;
        return m_Block + m_StreamRecords[m_Channels[channel].stream].start + m_Channels[channel].offset;
    }
    uint32_t GetChannelStride(ShaderChannel channel) const { return m_StreamRecords[m_Channels[channel].stream].bytesPerVertex; }

protected:
    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_StreamRecords[kMaxVertexStreams];
    size_t m_TotalStride;
    uint8_t* m_Block;
    uint32_t m_CurrentChannels;
    uint32_t m_VertexCount;
    uint32_t m_DataSize;
};

// Vertex data that owns its block: label kMemVertexData, alignment 32, the
// data size plus 16 spare bytes (vector loads past the last vertex stay
// inside).
class VertexData : public VertexDataInfo
{
public:
    VertexData() {}
    // A copy of source restricted to channels, in a new layout.
    VertexData(const VertexDataInfo& source, uint32_t channels, const VertexStreamsLayout& streams, const VertexChannelsLayout& layout);
    // The same in the source's own layouts. A source without a block gives a
    // copy without one (the layout only).
    VertexData(const VertexDataInfo& source, uint32_t channels);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    // Relayouts for a new count and channel set, keeping the bytes of the
    // channels that stay. False (nothing changed) when UpdateStreams refuses.
    bool Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const VertexStreamsLayout& streams,
                const VertexChannelsLayout& channels);
    // Frees the block only; channels, streams and count stay.
    void Deallocate();
    void SwapEndianess();
    void Swap(VertexData& other);
    // The stored record: the channel mask, the vertex count, the eight
    // channel records and the bytes. Readers rebuild the layout from the
    // records (older lists of six or no records converted). A record a reader
    // cannot use (a format, dimension or stream no layout has, bytes fewer
    // than the layout needs) leaves the data empty and names the check in
    // loadFault when given. Defined in VertexDataTransfer.cpp for every
    // visitor.
    template <class TransferFunction> void Transfer(TransferFunction& transfer, const char** loadFault = nullptr);
    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool MightContainPPtr() { return false; }

    // Rebuilds the channel records from the old six-channel order (position,
    // normal, colour, texcoord 0, texcoord 1, tangent): legacy holds count + 1
    // records, the last of them the tangent.
    void ConvertLegacyShaderChannels(const ChannelInfo* legacy, int count);

private:
    void Allocate();
};

inline void swap(VertexData& a, VertexData& b)
{
    a.Swap(b);
}

void CopyChannels(uint32_t vertexCount, uint32_t channels, const StreamInfo* sourceStreams, const ChannelInfo* sourceChannels,
                  const uint8_t* sourceData, const StreamInfo* destStreams, const ChannelInfo* destChannels, uint8_t* destData);
void CopyVertexDataChannels(uint32_t vertexCount, uint32_t channels, const VertexDataInfo& source, VertexDataInfo& dest);
// Colour bytes become 0xFF (opaque white), every other channel 0.
void ClearVertexDataChannels(uint32_t firstVertex, uint32_t vertexCount, uint32_t channels, VertexDataInfo& info);
// Vertex k of the result is old vertex remap[k].
void RemapVertexDataChannels(const uint32_t* vertexRemap, uint32_t vertexCount, VertexData& data);
uint32_t CalculateVertexSize(uint32_t channels, const VertexChannelsLayout& layout, uint32_t* offsets = nullptr);
// Fills the records of the channels in the mask for one interleaved stream 0
// and returns the stride; other records are left as they are.
uint32_t BuildSingleStreamChannelInfo(uint32_t channels, const VertexChannelsLayout& layout, ChannelInfo* outChannels);
uint32_t BuildSingleStreamChannelInfo(uint32_t channelsA, const VertexChannelsLayout& layoutA, uint32_t channelsB,
                                      const VertexChannelsLayout& layoutB, ChannelInfo* outChannels);
uint32_t ConvertLegacyShaderChannelMask(uint32_t mask);

// Writes one tightly packed vertex per source vertex: the position as a
// point, the normal (normalOffset >= 0), white (flag), copySize / 4 words of
// the copy source, the tangent (tangentOffset >= 0; xyz by the upper 3x3, w
// copied).
void TransformVerticesStridedREF(uint8_t* dest, const Matrix4x4f& matrix, uint32_t vertexCount, const uint8_t* source, int normalOffset,
                                 int tangentOffset, uint32_t sourceStride, const uint8_t* copySource, uint32_t copyStride, int copySize,
                                 uint32_t flags);
// The same result, several vertices at once where the processor allows.
void TransformVerticesStrided(uint8_t* dest, const Matrix4x4f& matrix, uint32_t vertexCount, const uint8_t* source, int normalOffset,
                              int tangentOffset, uint32_t sourceStride, const uint8_t* copySource, uint32_t copyStride, int copySize,
                              uint32_t flags);
// Separate, strided inputs (null: absent); directions by the upper 3x3
// divided by the length of its first column.
void TransformVerticesStridedSeparatePointersREF(uint8_t* dest, const Matrix4x4f& matrix, uint32_t vertexCount,
                                                 StrideIterator<float> positions, StrideIterator<float> normals,
                                                 StrideIterator<uint32_t> colors, StrideIterator<float> uv0, StrideIterator<float> uv1,
                                                 StrideIterator<float> tangents);

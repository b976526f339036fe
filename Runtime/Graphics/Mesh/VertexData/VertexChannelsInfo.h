// The vertex channels and how one layout places them: for each of the eight
// shader channels, the stream it is read from, its byte offset in a vertex of
// that stream, its component format and its component count (0: the channel
// is absent). The device caches vertex declarations by this 32-byte record.
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/SerializationMetaFlags.h"

// A channel's bit in every channel mask is 1 << channel.
enum ShaderChannel : int
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal,
    kShaderChannelColor,
    kShaderChannelTexCoord0,
    kShaderChannelTexCoord1,
    kShaderChannelTexCoord2,
    kShaderChannelTexCoord3,
    kShaderChannelTangent,
    kShaderChannelCount
};

enum ShaderChannelMask : uint32_t
{
    kShaderChannelsNone = 0,
    kShaderChannelsAll = 0xFF,
    kShaderChannelTexCoordsMask = 0x78
};

enum
{
    kMaxVertexStreams = 4
};

// Lower-case channel names ("vertex", "normal", "color", "texcoord",
// "texcoord1" … "texcoord3", "tangent"), for messages and parsing.
extern const char* const kShaderChannelNames[kShaderChannelCount];

// The component format of a channel.
enum VertexChannelFormat : uint8_t
{
    kFormatFloat32 = 0,
    kFormatFloat16 = 1,
    // Unsigned byte, 0..255 meaning 0..1 (colours).
    kFormatColor8 = 2,
    // Signed byte, value / 127.
    kFormatSNorm8 = 3,
    kChannelFormatCount = 4
};

// Bytes of one component of each format.
inline constexpr uint8_t kVertexChannelFormatSizes[kChannelFormatCount] = {4, 2, 1, 1};

// The size of one component; 0 for a value that names no format (a record
// read from data may hold anything).
inline int GetChannelFormatSize(unsigned format)
{
    return format < kChannelFormatCount ? kVertexChannelFormatSizes[format] : 0;
}

struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    // Stored as "ChannelInfo": four "UInt8" fields.
    static const char* GetTypeString() { return "ChannelInfo"; }
    static constexpr bool AllowTransferOptimization() { return true; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream", kHideInEditorMask);
        transfer.Transfer(offset, "offset", kHideInEditorMask);
        transfer.Transfer(format, "format", kHideInEditorMask);
        transfer.Transfer(dimension, "dimension", kHideInEditorMask);
    }

    bool IsValid() const { return dimension != 0; }
    // Bytes of the channel in one vertex.
    uint32_t CalcSize() const { return static_cast<uint32_t>(GetChannelFormatSize(format)) * dimension; }
    bool operator==(const ChannelInfo& o) const
    {
        return stream == o.stream && offset == o.offset && format == o.format && dimension == o.dimension;
    }
    bool operator!=(const ChannelInfo& o) const { return !(*this == o); }
};
static_assert(sizeof(ChannelInfo) == 4, "a channel record is four bytes");

// The eight channel records of a layout as one key, ordered byte by byte.
class VertexChannelsInfo
{
public:
    enum
    {
        kChannelCount = kShaderChannelCount
    };

    VertexChannelsInfo() {}
    explicit VertexChannelsInfo(const ChannelInfo* channels) { std::memcpy(m_Channels, channels, sizeof(m_Channels)); }

    ChannelInfo& operator[](int channel) { return m_Channels[channel]; }
    const ChannelInfo& operator[](int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }

    bool operator<(const VertexChannelsInfo& o) const { return std::memcmp(m_Channels, o.m_Channels, sizeof(m_Channels)) < 0; }
    bool operator==(const VertexChannelsInfo& o) const { return std::memcmp(m_Channels, o.m_Channels, sizeof(m_Channels)) == 0; }

private:
    ChannelInfo m_Channels[kChannelCount];
};
static_assert(sizeof(VertexChannelsInfo) == 32, "the layout key is 32 bytes");

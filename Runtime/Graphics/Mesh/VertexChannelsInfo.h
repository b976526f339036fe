// A vertex layout: for each of the eight shader channels, the stream it is
// read from, its byte offset in a vertex, its component format and its
// component count (0: the channel is absent). The mesh subsystem is not built
// yet: only the layout record the device caches declarations by is here.
#pragma once

#include <cstdint>
#include <cstring>

enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
    kChannelFormatCount = 4
};

// Bytes of one component of a channel format (a colour is four bytes at once).
inline int GetChannelFormatSize(uint8_t format)
{
    static const int kSizes[kChannelFormatCount] = {4, 2, 4, 1};
    return format < kChannelFormatCount ? kSizes[format] : 0;
}

struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    bool IsValid() const { return dimension != 0; }
};

class VertexChannelsInfo
{
public:
    enum
    {
        kChannelCount = 8
    };

    ChannelInfo& operator[](int channel) { return m_Channels[channel]; }
    const ChannelInfo& operator[](int channel) const { return m_Channels[channel]; }

    bool operator<(const VertexChannelsInfo& o) const { return std::memcmp(m_Channels, o.m_Channels, sizeof(m_Channels)) < 0; }
    bool operator==(const VertexChannelsInfo& o) const { return std::memcmp(m_Channels, o.m_Channels, sizeof(m_Channels)) == 0; }

private:
    ChannelInfo m_Channels[kChannelCount];
};

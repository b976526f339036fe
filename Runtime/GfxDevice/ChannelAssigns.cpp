/*
 * Translates channel names to channel numbers and keeps the table of which mesh channel feeds
 * which vertex component. Bind, Unbind and MergeWith change the byte table and its two bit masks
 * together: the source map has a bit per bound component, the target map a bit per channel in use.
 * Equality compares all three.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <cstring>

namespace
{
const char* const kShaderChannelUpperNames[kShaderChannelCount] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                                                   "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
}

ShaderChannel GetShaderChannelFromName(const char* name)
{
    // The index of the matching name is the channel number, so the table must keep the enum's
    // order.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const char* expected = kShaderChannelUpperNames[channel];
        const char* given = name;
        for (;; ++expected, ++given)
        {
            char c = *given;
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            if (c != *expected)
                break;
            // Both strings end here, so "texcoord" matches "TEXCOORD" but not "TEXCOORD1".
            if (c == '\0')
                return static_cast<ShaderChannel>(channel);
        }
    }
    return kShaderChannelNone;
}

ChannelAssigns::ChannelAssigns() : m_SourceMap(0), m_TargetMap(0)
{
    // Filling by bytes works because each entry is one byte wide.
    std::memset(m_Channels, kUnbound, sizeof(m_Channels));
}

void ChannelAssigns::Bind(ShaderChannel channel, VertexComponent component)
{
    if (component != kVertexCompNone)
    {
        m_Channels[component] = static_cast<uint8_t>(channel);
        m_SourceMap |= 1u << component;
    }
    if (channel != kShaderChannelNone)
        m_TargetMap |= 1u << channel;
}

void ChannelAssigns::Unbind(VertexComponent component)
{
    if (component == kVertexCompNone)
        return;
    // The target map stays as it is, since another component may still read the same channel.
    m_SourceMap &= ~(1u << component);
    m_Channels[component] = kUnbound;
}

void ChannelAssigns::MergeWith(const ChannelAssigns& other)
{
    for (int component = 0; component < kVertexCompCount; ++component)
    {
        // Components that other leaves unbound keep their present channel.
        if (other.m_Channels[component] == kUnbound)
            continue;
        m_Channels[component] = other.m_Channels[component];
        m_SourceMap |= 1u << component;
        m_TargetMap |= 1u << other.m_Channels[component];
    }
}

bool ChannelAssigns::operator==(const ChannelAssigns& other) const
{
    return m_TargetMap == other.m_TargetMap && m_SourceMap == other.m_SourceMap &&
           std::memcmp(m_Channels, other.m_Channels, sizeof(m_Channels)) == 0;
}

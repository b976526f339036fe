// Which mesh data channel feeds which input of the active program or
// fixed-function pass; every draw passes one to DrawBuffers.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/Mesh/VertexData/VertexChannelsInfo.h"

// The inputs a program or pass can read; -1 is none.
enum VertexComponent : int
{
    kVertexCompNone = -1,
    kVertexCompVertex = 0,
    kVertexCompColor,
    kVertexCompNormal,
    kVertexCompTexCoord,
    kVertexCompTexCoord0,
    kVertexCompTexCoord1,
    kVertexCompTexCoord2,
    kVertexCompTexCoord3,
    kVertexCompTexCoord4,
    kVertexCompTexCoord5,
    kVertexCompTexCoord6,
    kVertexCompTexCoord7,
    kVertexCompAttrib0,
    kVertexCompAttrib1,
    kVertexCompAttrib2,
    kVertexCompAttrib3,
    kVertexCompAttrib4,
    kVertexCompAttrib5,
    kVertexCompAttrib6,
    kVertexCompAttrib7,
    kVertexCompAttrib8,
    kVertexCompAttrib9,
    kVertexCompAttrib10,
    kVertexCompAttrib11,
    kVertexCompAttrib12,
    kVertexCompAttrib13,
    kVertexCompAttrib14,
    kVertexCompAttrib15,
    kVertexCompCount
};
static_assert(kVertexCompCount == 28, "28 vertex components");

// The channel whose upper-case name ("VERTEX", "NORMAL", "COLOR", "TEXCOORD",
// "TEXCOORD1" … "TEXCOORD3", "TANGENT") equals name in any ASCII case; -1.
ShaderChannel GetShaderChannelFromName(const char* name);

class ChannelAssigns
{
public:
    enum
    {
        kUnbound = 255
    };

    ChannelAssigns();

    // Component (when not -1) is fed by channel; the channel is used either way.
    void Bind(ShaderChannel channel, VertexComponent component);
    void Unbind(VertexComponent component);
    // Takes every component other binds.
    void MergeWith(const ChannelAssigns& other);

    uint32_t GetSourceMap() const { return m_SourceMap; }
    uint32_t GetTargetMap() const { return m_TargetMap; }
    bool IsEmpty() const { return m_SourceMap == 0; }
    ShaderChannel GetSourceForTarget(VertexComponent component) const
    {
        return m_Channels[component] == kUnbound ? kShaderChannelNone : static_cast<ShaderChannel>(m_Channels[component]);
    }

    bool operator==(const ChannelAssigns& other) const;
    bool operator!=(const ChannelAssigns& other) const { return !(*this == other); }

private:
    uint32_t m_SourceMap;
    uint32_t m_TargetMap;
    uint8_t m_Channels[kVertexCompCount];
};

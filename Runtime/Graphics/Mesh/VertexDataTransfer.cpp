// The stored form of vertex data: the channel mask, the vertex count, the
// channel records (eight; older data six or none) and the vertex bytes as one
// typeless block in the file's byte order (the mesh swaps them afterwards).
#include <cstring>

#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The check a channel record fails, or null. Records of absent channels
// (dimension 0) carry nothing and are not checked.
const char* CheckChannelRecord(const ChannelInfo& info)
{
    if (info.dimension == 0)
        return nullptr;
    if (info.format >= kChannelFormatCount)
        return "a vertex channel has an unknown format";
    if (info.dimension > 4)
        return "a vertex channel has more than four components";
    if (info.stream >= kMaxVertexStreams)
        return "a vertex channel names a stream above 3";
    return nullptr;
}
} // namespace

template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer, const char** loadFault)
{
    // The block's size as allocated, before the layout below changes it.
    const uint32_t blockDataSize = m_DataSize;
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", kHideInEditorMask);
    transfer.Transfer(m_VertexCount, "m_VertexCount", kHideInEditorMask);

    dynamic_array<ChannelInfo, 4> channels(kMemTempAlloc);
    if constexpr (TransferFunction::IsWriting())
        channels.assign(m_Channels, m_Channels + kShaderChannelCount);
    transfer.Transfer(channels, "m_Channels", kHideInEditorMask);

    const char* fault = nullptr;
    if constexpr (TransferFunction::IsReading())
    {
        // A type-tree reader without the field reads as older data without records.
        const size_t count = transfer.DidReadLastProperty() ? channels.size() : 0;
        if (count == kShaderChannelCount)
            std::memcpy(m_Channels, channels.data(), sizeof(m_Channels));
        else if (count == kShaderChannelCount - 2)
            ConvertLegacyShaderChannels(channels.data(), kShaderChannelCount - 3);
        else if (count == 0)
        {
            m_CurrentChannels = ConvertLegacyShaderChannelMask(m_CurrentChannels);
            for (ChannelInfo& info : m_Channels)
                info = ChannelInfo();
        }
        else
        {
            ErrorString("Unknown shader channel count");
            m_CurrentChannels = 0;
        }

        uint32_t set = 0;
        VertexStreamsLayout streams = {};
        VertexChannelsLayout layout = {};
        for (int c = 0; c < kShaderChannelCount && fault == nullptr; ++c)
        {
            const ChannelInfo& info = m_Channels[c];
            fault = CheckChannelRecord(info);
            if (fault != nullptr || !info.IsValid())
                continue;
            set |= 1u << c;
            streams.channelMasks[info.stream] |= 1u << c;
            layout.channels[c].format = info.format;
            layout.channels[c].dimension = info.dimension;
        }
        if (fault == nullptr)
        {
            const bool laidOut = set != 0 ? UpdateStreams(m_VertexCount, set, ~set, streams, layout)
                                          : UpdateStreams(m_VertexCount, m_CurrentChannels, ~m_CurrentChannels,
                                                          VertexLayouts::kVertexStreamsDefault, VertexLayouts::kVertexChannelsDefault);
            if (!laidOut)
                fault = "the vertex layout does not fit";
        }
    }

    unsigned dataSize = m_DataSize;
    transfer.TransferTypeless(&dataSize, "m_DataSize", kHideInEditorMask);
    if constexpr (TransferFunction::IsWriting())
        transfer.TransferTypelessData(dataSize, m_Block);
    else if constexpr (TransferFunction::IsReading())
    {
        if constexpr (TransferFunction::IsSafeBinaryRead())
        {
            // Without the bytes the previous block stays; channels that
            // need bytes would then reach past it.
            if (!transfer.DidReadLastProperty() && (fault != nullptr || m_DataSize == 0))
            {
                m_DataSize = 0;
                if (fault != nullptr && loadFault != nullptr)
                    *loadFault = fault;
                return;
            }
            if (!transfer.DidReadLastProperty() && fault == nullptr)
                fault = "the vertex bytes are missing";
        }
        if (fault == nullptr && dataSize < m_DataSize)
            fault = "the vertex bytes are fewer than the channels need";
        if (fault == nullptr)
        {
            // A block of the same size (the same mesh read again) is reused.
            if (m_Block == nullptr || blockDataSize != dataSize)
            {
                Deallocate();
                m_DataSize = dataSize;
                Allocate();
            }
            m_DataSize = dataSize;
            transfer.TransferTypelessData(dataSize, m_Block);
        }
        else
        {
            Deallocate();
            transfer.TransferTypelessData(dataSize, nullptr);
            VertexData empty;
            Swap(empty);
            if (loadFault != nullptr)
                *loadFault = fault;
            else
                ErrorString(Format("Vertex data refused: %s", fault));
        }
    }
    else
        transfer.TransferTypelessData(0, nullptr);
}

template void VertexData::Transfer(StreamedBinaryWrite<false>&, const char**);
template void VertexData::Transfer(StreamedBinaryWrite<true>&, const char**);
template void VertexData::Transfer(StreamedBinaryRead<false>&, const char**);
template void VertexData::Transfer(StreamedBinaryRead<true>&, const char**);
template void VertexData::Transfer(SafeBinaryRead&, const char**);
template void VertexData::Transfer(ProxyTransfer&, const char**);
template void VertexData::Transfer(RemapPPtrTransfer&, const char**);

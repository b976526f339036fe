/*
 * Turns a requested set of shader channels into device vertex declarations and shares them between
 * meshes of equal layout. The manager maps a layout key to one format object; that object reduces
 * the request, searches its sorted cache and asks the device on a miss. The manager pointer is
 * file-wide state, so creation has to come before the lookups. The functions at the end translate
 * script layouts to native ones and back.
 */
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
MeshVertexFormatManager* s_MeshVertexFormatManager = nullptr;

RegisterRuntimeInitializeAndCleanup s_MeshVertexFormatManagerCallbacks(CreateMeshVertexFormatManager, DestroyMeshVertexFormatManager, 0);

const uint32_t kTexCoord0Bit = 1u << kShaderChannelTexCoord0;
const uint32_t kTexCoord1Bit = 1u << kShaderChannelTexCoord1;
const uint32_t kTexCoord2Bit = 1u << kShaderChannelTexCoord2;
const uint32_t kTexCoord3Bit = 1u << kShaderChannelTexCoord3;

bool IsTexCoordChannel(int channel)
{
    return channel >= kShaderChannelTexCoord0 && channel <= kShaderChannelTexCoord3;
}

// The highest stream any present record names.
int HighestStream(const VertexChannelsInfo& channels)
{
    // Minus 1 stands for no valid channel, so adding 1 gives 0 streams for an empty layout. Gaps
    // count: a layout using streams 0 and 2 gives 3.
    int highest = -1;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channels[c].IsValid())
            highest = std::max<int>(highest, channels[c].stream);
    return highest;
}
} // namespace

// ---------------------------------------------------------------------------
// MeshVertexFormat

MeshVertexFormat::MeshVertexFormat(uint32_t id, const VertexChannelsInfo& channels, bool useRealDevice)
    : m_FormatID(id), m_PresentChannels(0), m_Channels(channels), m_Declarations(kMemVertexData), m_OnRealDevice(useRealDevice)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channels[c].IsValid())
            m_PresentChannels |= 1u << c;
}

uint32_t MeshVertexFormat::RemoveUnusedChannels(uint32_t channels) const
{
    const uint32_t available = m_PresentChannels;
    const uint32_t normalAndTangent = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    // Normal and tangent bits go where the format lacks them: with neither present, 0x83 becomes
    // 0x01. Colour stays in the mask, since CreateVertexDeclaration may supply it from the
    // device's stream.
    channels &= ~(normalAndTangent & ~available);
    if (available & kTexCoord0Bit)
        return channels;
    // Missing sets above the lowest present one stay requested, because CreateVertexDeclaration
    // binds them to a lower set. Sets below it have nothing to fall back on: with set 2 alone
    // present, a request for all four (0x78) becomes sets 2 and 3 (0x60).
    if (available & kTexCoord1Bit)
        channels &= ~kTexCoord0Bit;
    else if (available & kTexCoord2Bit)
        channels &= ~(kTexCoord0Bit | kTexCoord1Bit);
    else
    {
        channels &= ~(kTexCoord0Bit | kTexCoord1Bit | kTexCoord2Bit);
        if (!(available & kTexCoord3Bit))
            channels &= ~kTexCoord3Bit;
    }
    return channels;
}

int MeshVertexFormat::GetUsedStreamCount() const
{
    return std::max(HighestStream(m_Channels) + 1, 1);
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(uint32_t wantedChannels, const MeshVertexFormat* secondFormat)
{
    const uint32_t mask = RemoveUnusedChannels(wantedChannels);
    // The second format's id fills the upper 32 bits, the reduced mask the lower. The manager
    // numbers formats from 1, so an upper half of 0 is left for requests without a second format.
    // Requests that differ just in dropped channels share one entry.
    const uint64_t key = secondFormat != nullptr ? (uint64_t(secondFormat->m_FormatID) << 32) | mask : mask;
    auto place = std::lower_bound(m_Declarations.begin(), m_Declarations.end(), key,
                                  [](const std::pair<uint64_t, VertexDeclaration*>& entry, uint64_t k) { return entry.first < k; });
    if (place != m_Declarations.end() && place->first == key)
        return place->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(mask, secondFormat);
    // Inserting at the lower bound keeps the array sorted, which the binary search depends on. The
    // position is still valid because creating a declaration does not touch the cache.
    m_Declarations.insert(place, std::make_pair(key, declaration));
    return declaration;
}

VertexDeclaration* MeshVertexFormat::CreateVertexDeclaration(uint32_t channels, const MeshVertexFormat* secondFormat) const
{
    // This format's streams come first, the second format's after them.
    const int ownStreams = HighestStream(m_Channels) + 1;
    VertexChannelsInfo second;
    int totalStreams = ownStreams;
    if (secondFormat != nullptr)
    {
        second = secondFormat->m_Channels;
        // The shift is made on a copy, so the second format stays as it is. With two own streams,
        // its stream 0 becomes stream 2.
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (second[c].IsValid())
                second[c].stream = static_cast<uint8_t>(second[c].stream + ownStreams);
        totalStreams += HighestStream(secondFormat->m_Channels) + 1;
    }

    VertexChannelsInfo result;
    ChannelInfo lastTexCoord;
    for (int c = 0; c < kShaderChannelCount && (1u << c) <= channels; ++c)
    {
        const ChannelInfo& candidate = second[c].IsValid() ? second[c] : m_Channels[c];
        // Remembered even when the set itself was not requested: a request for set 1 alone, on a
        // format that has just set 0, still binds set 1 to set 0's record.
        if (IsTexCoordChannel(c) && candidate.IsValid())
            lastTexCoord = candidate;
        if (!(channels & (1u << c)))
            continue;
        if (candidate.IsValid())
            result[c] = candidate;
        else if (IsTexCoordChannel(c))
            result[c] = lastTexCoord;
    }
    const uint32_t colorBit = 1u << kShaderChannelColor;
    // The substitute colour takes the stream after the real ones: two own streams and one of the
    // second format occupy 0 to 2, so the colour is read from stream 3.
    if ((channels & colorBit) && (gGraphicsCaps.requiredShaderChannels & colorBit) && !result[kShaderChannelColor].IsValid())
        result[kShaderChannelColor] = ChannelInfo{static_cast<uint8_t>(totalStreams), 0, kFormatColor8, 4};

    GfxDevice& device = m_OnRealDevice ? GetRealGfxDevice() : GetGfxDevice();
    return device.GetVertexDeclaration(result);
}

// ---------------------------------------------------------------------------
// MeshVertexFormatManager

MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(const VertexChannelsInfo& channels)
{
    FormatMap::iterator found = m_Formats.find(channels);
    if (found != m_Formats.end())
        return &found->second;
    // std::map does not move its nodes on insertion, so the returned pointer survives later
    // additions. The id is raised before use, so the first format gets 1.
    return &m_Formats.emplace(channels, MeshVertexFormat(++m_LastFormatID, channels, false)).first->second;
}

MeshVertexFormat* MeshVertexFormatManager::GetDefault(uint32_t channels)
{
    // Zeroed first because the builder writes just the requested channels, while the map compares
    // all 32 bytes of the key.
    ChannelInfo records[kShaderChannelCount] = {};
    BuildSingleStreamChannelInfo(channels, VertexLayouts::kVertexChannelsDefault, records);
    return GetMeshVertexFormat(VertexChannelsInfo(records));
}

void MeshVertexFormatManager::ReleaseAll()
{
    // The format objects stay in the map, so pointers to them remain valid; declarations are made
    // again on the next request.
    for (FormatMap::value_type& entry : m_Formats)
        entry.second.ClearDeclarations();
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    // Needs the manager to exist. Code that may run before creation or after destruction takes the
    // pointer form and tests it for null.
    return *s_MeshVertexFormatManager;
}

MeshVertexFormatManager* GetMeshVertexFormatManagerPtr()
{
    return s_MeshVertexFormatManager;
}

void CreateMeshVertexFormatManager()
{
    if (s_MeshVertexFormatManager == nullptr)
        s_MeshVertexFormatManager = ORVIK_NEW(MeshVertexFormatManager, kMemDefault)();
}

void DestroyMeshVertexFormatManager()
{
    if (s_MeshVertexFormatManager != nullptr)
        ORVIK_DELETE(s_MeshVertexFormatManager, kMemDefault);
    s_MeshVertexFormatManager = nullptr;
}

// ---------------------------------------------------------------------------
// Scripting layouts

ChannelFormatDimension ScriptingToNativeVertexDataType(int32_t type)
{
    switch (type)
    {
    case kScriptingVertexDataUnused:
        return {kFormatFloat32, 0};
    case kScriptingVertexDataFloat1:
    case kScriptingVertexDataFloat2:
    case kScriptingVertexDataFloat3:
    case kScriptingVertexDataFloat4:
        // The float types have the values 1 to 4, so the value itself is the component count.
        return {kFormatFloat32, static_cast<uint8_t>(type)};
    case kScriptingVertexDataHalf2:
        return {kFormatFloat16, 2};
    case kScriptingVertexDataHalf4:
        return {kFormatFloat16, 4};
    case kScriptingVertexDataColor:
        return {kFormatColor8, 4};
    default:
        ErrorString("Unknown VertexDataType");
        return {kFormatFloat32, 0};
    }
}

int32_t NativeToScriptingVertexDataType(ChannelFormatDimension formatDimension)
{
    if (formatDimension.format == kFormatColor8)
        return kScriptingVertexDataColor;
    if (formatDimension.format == kFormatFloat16 && formatDimension.dimension == 2)
        return kScriptingVertexDataHalf2;
    if (formatDimension.format == kFormatFloat16 && formatDimension.dimension == 4)
        return kScriptingVertexDataHalf4;
    // Dimension 0 passes this test and comes back as the unused type. Half formats with 1 or 3
    // components, and signed bytes, match no case and end in the error.
    if (formatDimension.format == kFormatFloat32 && formatDimension.dimension <= 4)
        return formatDimension.dimension;
    ErrorString("Format does not match a VertexDataType");
    return kScriptingVertexDataUnused;
}

bool ScriptingToNativeVertexLayout(const ScriptingVertexDataLayout* layouts, int streamCount, VertexStreamsLayout& outStreams,
                                   VertexChannelsLayout& outChannels)
{
    if (streamCount < 1 || streamCount > kMaxVertexStreams)
    {
        ErrorString("Invalid number of vertex streams");
        return false;
    }
    for (int s = 0; s < streamCount; ++s)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const int32_t type = layouts[s].channels[c];
            if (type == kScriptingVertexDataUnused)
                continue;
            // A nonzero dimension means an earlier stream claimed the channel, which is why the
            // outputs have to arrive zeroed. On failure they keep what was written so far.
            if (outChannels.channels[c].dimension != 0)
            {
                ErrorString(Format("Channel was already defined in another vertex stream: %s", kShaderChannelNames[c]));
                return false;
            }
            outStreams.channelMasks[s] |= 1u << c;
            outChannels.channels[c] = ScriptingToNativeVertexDataType(type);
        }
    }
    const ChannelFormatDimension& position = outChannels.channels[kShaderChannelVertex];
    // A layout without a position fails here too, since its zeroed record reads as Float32 with
    // dimension 0. Half4 positions are refused by their format.
    if (position.format != kFormatFloat32 || position.dimension <= 2)
    {
        ErrorString("Vertex layout requires Float3 or Float4 positions");
        return false;
    }
    return true;
}

void NativeToScriptingVertexLayout(const ChannelInfo* channels, ScriptingVertexDataLayout* outLayouts, int& outStreamCount)
{
    outStreamCount = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = channels[c];
        if (!info.IsValid())
            continue;
        // A record from data may name any stream; only the four exist.
        if (info.stream >= kMaxVertexStreams)
            continue;
        // Entries of absent channels are not written, so the caller supplies kMaxVertexStreams
        // elements already set to unused.
        outLayouts[info.stream].channels[c] = NativeToScriptingVertexDataType({info.format, info.dimension});
        outStreamCount = std::max(outStreamCount, info.stream + 1);
    }
}

// Shared vertex layouts. Meshes with one layout share one MeshVertexFormat,
// found in the process-wide manager by the layout's key; a format turns the
// channels a shader pass wants into a device vertex declaration (dropping what
// it cannot supply, binding missing texture coordinates to lower sets, adding
// the device's white colour stream) and caches the declaration per request.
// Also the conversions between the scripts' vertex layout description and the
// native layouts.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Utilities/dynamic_array.h"

class VertexDeclaration;

class MeshVertexFormat
{
public:
    MeshVertexFormat(uint32_t id, const VertexChannelsInfo& channels, bool useRealDevice);

    // The declaration for drawing the wanted channels with this format, with a
    // second format's streams after this one's when given. Cached.
    VertexDeclaration* GetVertexDeclaration(uint32_t wantedChannels, const MeshVertexFormat* secondFormat);
    // The same without the cache.
    VertexDeclaration* CreateVertexDeclaration(uint32_t channels, const MeshVertexFormat* secondFormat) const;
    // Drops what cannot be supplied: normals and tangents it lacks, texture
    // coordinate sets below the lowest one it has.
    uint32_t RemoveUnusedChannels(uint32_t channels) const;
    // The highest stream of its channels plus 1 (1 without channels).
    int GetUsedStreamCount() const;

    uint32_t GetFormatID() const { return m_FormatID; }
    uint32_t GetAvailableChannels() const { return m_PresentChannels; }
    const VertexChannelsInfo& GetChannels() const { return m_Channels; }
    size_t GetCachedDeclarationCount() const { return m_Declarations.size(); }
    // Forgets the cached declarations (the device owns them).
    void ClearDeclarations() { m_Declarations.clear_dealloc(); }

private:
    uint32_t m_FormatID;
    uint32_t m_PresentChannels;
    VertexChannelsInfo m_Channels;
    dynamic_array<std::pair<uint64_t, VertexDeclaration*>> m_Declarations;
    bool m_OnRealDevice;
};

class MeshVertexFormatManager
{
public:
    MeshVertexFormatManager() : m_LastFormatID(0) {}

    // Made on the first request; formats never move while the manager lives.
    MeshVertexFormat* GetMeshVertexFormat(const VertexChannelsInfo& channels);
    // The interleaved single-stream layout of the mask in the default formats.
    MeshVertexFormat* GetDefault(uint32_t channels);
    // Empties every format's declaration cache (the device dropped them).
    void ReleaseAll();
    size_t GetFormatCount() const { return m_Formats.size(); }

private:
    typedef std::map<VertexChannelsInfo, MeshVertexFormat, std::less<VertexChannelsInfo>,
                     stl_allocator<std::pair<const VertexChannelsInfo, MeshVertexFormat>, kMemDefaultId>>
        FormatMap;
    FormatMap m_Formats;
    uint32_t m_LastFormatID;
};

// Made and destroyed with the runtime (the start-up registry); null outside.
MeshVertexFormatManager& GetMeshVertexFormatManager();
MeshVertexFormatManager* GetMeshVertexFormatManagerPtr();
void CreateMeshVertexFormatManager();
void DestroyMeshVertexFormatManager();

// The vertex layout of one stream as scripts describe it.
enum ScriptingVertexDataType : int32_t
{
    kScriptingVertexDataUnused = 0,
    kScriptingVertexDataFloat1 = 1,
    kScriptingVertexDataFloat2 = 2,
    kScriptingVertexDataFloat3 = 3,
    kScriptingVertexDataFloat4 = 4,
    kScriptingVertexDataHalf2 = 5,
    kScriptingVertexDataHalf4 = 6,
    kScriptingVertexDataColor = 7
};

struct ScriptingVertexDataLayout
{
    ScriptingVertexDataLayout()
    {
        for (int32_t& type : channels)
            type = kScriptingVertexDataUnused;
    }
    int32_t channels[kShaderChannelCount];
};

ChannelFormatDimension ScriptingToNativeVertexDataType(int32_t type);
int32_t NativeToScriptingVertexDataType(ChannelFormatDimension formatDimension);
// The output layouts come zeroed; false (with the error) for a bad layout.
bool ScriptingToNativeVertexLayout(const ScriptingVertexDataLayout* layouts, int streamCount, VertexStreamsLayout& outStreams,
                                   VertexChannelsLayout& outChannels);
void NativeToScriptingVertexLayout(const ChannelInfo* channels, ScriptingVertexDataLayout* outLayouts, int& outStreamCount);

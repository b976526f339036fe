/*
 * Manages a mesh's lifetime, its shared data block, its vertex layout, the access to its indices
 * and the ownership of its blend shapes. Edits follow one path: unshare the block, change it, set
 * the upload flags, drop what was derived from the old geometry and notify the users. Vertex data,
 * indices and skin share one reference-counted block, while blend shapes have their own, so a
 * reader can hold either alone. The index readers check submesh ranges against the buffer before
 * they hand out a pointer.
 */
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Utilities/LogAssert.h"

UniqueIDGenerator& Mesh::GetMeshIDGenerator()
{
    static UniqueIDGenerator s_MeshIDGenerator(kMemDynamicArray);
    return s_MeshIDGenerator;
}

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SharedMeshData(nullptr), m_MeshCompression(0), m_IsReadable(true), m_KeepVertices(false),
      m_KeepIndices(false), m_MeshID(0), m_MeshUsageFlags(0), m_SubMeshes(kMemGeometry), m_Shapes(nullptr), m_BoneNameHashes(label),
      m_RootBoneNameHash(0), m_BoneBoundsCache(label), m_LargestBoneIndex(-1), m_LocalAABB(Vector3f::zero, Vector3f::zero),
      m_InstanceOwnerID(0), m_UploadedFormat(nullptr), m_VertexUploadPending(true), m_IndexUploadPending(true), m_UploadBufferMode(0),
      m_UploadBufferLabel(0), m_ColorsInDeviceOrder(false)
{
    m_SkinInfluenceBuffers[0] = m_SkinInfluenceBuffers[1] = m_SkinInfluenceBuffers[2] = nullptr;
    m_SharedMeshData = ORVIK_NEW_ALIGNED(SharedMeshData, kMemVertexData, 16)(label);
    // A new mesh has one empty submesh, the same state Clear returns to.
    m_SubMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    m_CollisionData.Cleanup();
    // MainThreadCleanup released these; a mesh destroyed without it must
    // not leave device buffers or its shared data behind.
    if (m_DeviceBuffers.deviceIndexBuffer != nullptr || m_DeviceBuffers.vertexStreams[0].buffer != nullptr)
        m_DeviceBuffers.Unload();
    DeleteSkinInfluenceBuffers();
    m_ObjectUsers.clear();
    m_IntermediateUsers.UnlinkAll();
    if (m_SharedMeshData != nullptr)
        m_SharedMeshData->Release(kMemVertexData);
    m_SharedMeshData = nullptr;
    // MainThreadCleanup does not release the blend shapes, so their reference is dropped here.
    ReleaseBlendShapes();
}

Object* Mesh::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Mesh, label)(label, mode);
}

void Mesh::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_Mesh, CLASS_NamedObject, "Mesh", sizeof(Mesh), PRODUCE, false, false);
}

void RegisterClass_Mesh()
{
    RegisterInitializeClassCallback(CLASS_Mesh, Mesh::RegisterClass, nullptr, nullptr, nullptr);
}

void Mesh::MainThreadCleanup()
{
    // Users hear of the deletion first, while the mesh data and device buffers still exist for
    // their handlers.
    NotifyObjectUsers(kDidDeleteMesh);
    m_ObjectUsers.clear();
    m_IntermediateUsers.Notify(kIntermediateAssetDeleted);
    m_IntermediateUsers.UnlinkAll();
    m_CollisionData.Cleanup();
    UnloadFromGfxDevice();
    if (m_SharedMeshData != nullptr)
        m_SharedMeshData->Release(kMemVertexData);
    // From here on accessors such as GetVertexCount would go through a null pointer, so after
    // cleanup the mesh may only be destroyed.
    m_SharedMeshData = nullptr;
    if (m_MeshID != 0)
        GetMeshIDGenerator().DestroyPureIndex(m_MeshID);
    m_MeshID = 0;
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    m_CollisionData.AwakeFromLoad(mode);
    UploadMeshData(!m_IsReadable);
    // 0 means no ID yet. A mesh that is loaded again keeps the one it has.
    if (m_MeshID == 0)
        m_MeshID = GetMeshIDGenerator().CreatePureIndex();
}

void Mesh::AwakeFromLoadThreaded()
{
    NamedObject::AwakeFromLoadThreaded();
    m_CollisionData.AwakeFromLoadThreaded(*this);
}

void Mesh::ErrorOnMesh(const std::string& message) const
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError, GetInstanceID());
}

// ---------------------------------------------------------------------------
// Shared data

SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    m_SharedMeshData->AddRef();
    return m_SharedMeshData;
}

// A count of 1 means the mesh is the sole holder and may write in place. Otherwise the block is
// replaced, so pointers into the vertex, index or skin data taken before this call still point at
// the old block and must be fetched again.
void Mesh::UnshareMeshData()
{
    if (m_SharedMeshData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = ORVIK_NEW_ALIGNED(SharedMeshData, kMemVertexData, 16)(*m_SharedMeshData);
    m_SharedMeshData->Release(kMemVertexData);
    m_SharedMeshData = copy;
}

// ---------------------------------------------------------------------------
// Vertex layout

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels)
{
    ResizeVertices(vertexCount, channels, 0, VertexLayouts::kVertexChannelsDefault);
}

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels, uint32_t reformatChannels, const VertexChannelsLayout& channelsLayout)
{
    ResizeVertices(vertexCount, channels, reformatChannels, channelsLayout, CalculateStreamsLayout());
}

// The channels argument is the full set wanted afterwards. Channels not yet present are added to
// the reformat set, and present ones left out of it are removed: with 0b0011 present and 0b0101
// asked for, 0b0100 is created and 0b0010 removed. A call that changes nothing returns before the
// unshare, so it costs no copy.
void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels, uint32_t reformatChannels, const VertexChannelsLayout& channelsLayout,
                          const VertexStreamsLayout& streamsLayout)
{
    const uint32_t current = GetAvailableChannels();
    reformatChannels |= channels & ~current;
    const uint32_t remove = current & ~channels;
    if (vertexCount == GetVertexCount() && reformatChannels == 0 && remove == 0)
        return;
    UnshareMeshData();
    const uint32_t colorBit = 1u << kShaderChannelColor;
    // Only colours that exist already and are headed for a format other than kFormatColor8 need
    // this. It must come before the resize, which converts the values as it finds them.
    if ((current & colorBit) && (reformatChannels & colorBit) && channelsLayout.channels[kShaderChannelColor].format != kFormatColor8)
        UnswizzleVertexColors(true);
    if (!m_SharedMeshData->m_VertexData.Resize(vertexCount, reformatChannels, remove, streamsLayout, channelsLayout))
        return;
    dynamic_array<BoneInfluence, 16>& skin = m_SharedMeshData->m_Skinning.m_Skin;
    // A skinned mesh keeps one influence per vertex: growing from 4 to 6 vertices adds two zeroed
    // influences, shrinking drops the tail. A mesh without weights stays without.
    if (!skin.empty())
    {
        BoneInfluence none;
        std::memset(&none, 0, sizeof(none));
        skin.resize_initialized(vertexCount, none);
    }
    m_VertexUploadPending = true;
}

VertexStreamsLayout Mesh::CalculateStreamsLayout() const
{
    if (HasBoneWeights() || GetBlendShapeChannelCount() != 0)
        return VertexLayouts::kVertexStreamsSkinnedHotColdSplit;
    VertexStreamsLayout layout = GetVertexData().GetStreamsLayout();
    // Stream 0 also takes channels the mesh does not have yet, so a channel added later has a
    // stream to go to.
    layout.channelMasks[0] = kShaderChannelsAll & ~(layout.channelMasks[1] | layout.channelMasks[2] | layout.channelMasks[3]);
    return layout;
}

// This and the three methods below write to the current block without unsharing it or marking an
// upload. The caller calls UnshareMeshData before and SetChannelsDirty after.
void Mesh::CreateDefaultFormatChannel(ShaderChannel channel)
{
    VertexData& data = m_SharedMeshData->m_VertexData;
    data.Resize(data.GetVertexCount(), 1u << channel, 0, CalculateStreamsLayout(), VertexLayouts::kVertexChannelsDefault);
}

void Mesh::CreateCustomFormatChannel(ShaderChannel channel, VertexChannelFormat format, uint8_t dimension)
{
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    layout.channels[channel].format = format;
    layout.channels[channel].dimension = dimension;
    VertexData& data = m_SharedMeshData->m_VertexData;
    data.Resize(data.GetVertexCount(), 1u << channel, 0, CalculateStreamsLayout(), layout);
}

void Mesh::RemoveChannel(ShaderChannel channel)
{
    VertexData& data = m_SharedMeshData->m_VertexData;
    data.Resize(data.GetVertexCount(), 0, 1u << channel, CalculateStreamsLayout(), VertexLayouts::kVertexChannelsDefault);
}

void Mesh::InitChannelsToDefaultValues(uint32_t firstVertex, uint32_t vertexCount, uint32_t channels)
{
    ClearVertexDataChannels(firstVertex, vertexCount, channels, m_SharedMeshData->m_VertexData);
}

void Mesh::SetChannelsDirty(uint32_t channels, bool indicesChanged)
{
    if (channels != 0)
        m_VertexUploadPending = true;
    if (indicesChanged)
        m_IndexUploadPending = true;
    // Collision data and bone boxes depend on positions and indices alone, so an edit of normals
    // or colours keeps them.
    if ((channels & (1u << kShaderChannelVertex)) || indicesChanged)
    {
        m_CollisionData.VertexDataHasChanged();
        m_BoneBoundsCache.clear_dealloc();
    }
    NotifyObjectUsers(kDidModifyMesh);
}

// ---------------------------------------------------------------------------
// Submeshes and indices

uint16_t* Mesh::GetSubMeshBuffer16(int submesh)
{
    // The pointer leads into the block as it stands, shared or not, so a writer unshares first.
    return const_cast<uint16_t*>(static_cast<const Mesh*>(this)->GetSubMeshBuffer16(submesh));
}

// Only the start of the range is checked. A reader that walks all of indexCount uses
// GetSubMeshIndicesChecked instead.
const uint16_t* Mesh::GetSubMeshBuffer16(int submesh) const
{
    const dynamic_array<uint8_t, 16>& indices = m_SharedMeshData->m_IndexBuffer;
    if (submesh < 0 || static_cast<size_t>(submesh) >= m_SubMeshes.size() || indices.empty())
        return nullptr;
    const uint32_t firstByte = m_SubMeshes[submesh].firstByte;
    // An odd first byte would read indices across their halves.
    if (firstByte >= indices.size() || (firstByte & 1) != 0)
        return nullptr;
    return reinterpret_cast<const uint16_t*>(indices.data() + firstByte);
}

bool Mesh::GetSubMeshIndexRange(const SubMesh& submesh, uint32_t index, const char* reader) const
{
    const uint64_t bytes = m_SharedMeshData->m_IndexBuffer.size();
    // The sum is taken in 64 bits because 32 would wrap: 3 indices from byte 4,294,967,294 would
    // end at 4 and seem to fit. In a 12-byte buffer, 3 indices from byte 6 end at exactly 12 and
    // pass.
    const uint64_t end = uint64_t(submesh.firstByte) + uint64_t(submesh.indexCount) * 2;
    if ((submesh.firstByte & 1) == 0 && end <= bytes)
        return true;
    ErrorOnMesh(Format("%s: submesh %u of mesh \"%s\" has %u indices from byte %u, past its %llu-byte index buffer", reader, index,
                       GetName(), submesh.indexCount, submesh.firstByte, static_cast<unsigned long long>(bytes)));
    return false;
}

const uint16_t* Mesh::GetSubMeshIndicesChecked(int submesh, const char* reader) const
{
    if (submesh < 0 || static_cast<size_t>(submesh) >= m_SubMeshes.size())
        return nullptr;
    const SubMesh& sm = m_SubMeshes[submesh];
    // An empty submesh gives null without an error; only a range outside the buffer is logged.
    if (sm.indexCount == 0 || !GetSubMeshIndexRange(sm, static_cast<uint32_t>(submesh), reader))
        return nullptr;
    return reinterpret_cast<const uint16_t*>(m_SharedMeshData->m_IndexBuffer.data() + sm.firstByte);
}

void Mesh::ByteSwapIndices()
{
    UnshareMeshData();
    // Fetched after the unshare, which may have moved the indices to a new block. Each index swaps
    // its two bytes, 0x1234 to 0x3412, so a second call restores them.
    uint16_t* indices = m_SharedMeshData->GetIndices();
    const uint32_t count = GetTotalIndexCount();
    for (uint32_t i = 0; i < count; ++i)
        indices[i] = static_cast<uint16_t>((indices[i] >> 8) | (indices[i] << 8));
}

bool Mesh::ValidateVertexCount(uint32_t vertexCount, const uint16_t* indices, size_t count) const
{
    // With null indices the count argument is ignored and the mesh's own total is used. No indices
    // at all counts as valid.
    if (indices == nullptr)
    {
        indices = m_SharedMeshData->GetIndices();
        count = GetTotalIndexCount();
    }
    for (size_t i = 0; i < count; ++i)
        if (indices[i] >= vertexCount)
            return false;
    return true;
}

uint32_t Mesh::GetTopologyMask() const
{
    uint32_t mask = 0;
    for (const SubMesh& submesh : m_SubMeshes)
        mask |= 1u << (static_cast<uint32_t>(submesh.topology) & 31);
    // Bit n stands for topology value n. The mask with 31 above keeps the shift defined for values
    // out of range, at the price that 35 would set bit 3.
    return mask;
}

bool Mesh::HasTopology(GfxPrimitiveType topology) const
{
    for (const SubMesh& submesh : m_SubMeshes)
        if (submesh.topology == topology)
            return true;
    return false;
}

bool Mesh::IsSuitableSizeForDynamicBatching() const
{
    for (const SubMesh& submesh : m_SubMeshes)
        if (submesh.vertexCount > 300)
            return false;
    return true;
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    m_SubMeshes.clear();
    m_SubMeshes.push_back(SubMesh());
    ReleaseBlendShapes();
    m_SharedMeshData->m_IndexBuffer.clear_dealloc();
    // Read before the vertex data is replaced below, since the channel mask may be empty
    // afterwards.
    const bool hadChannels = GetAvailableChannels() != 0;
    if (GetVertexCount() > 0)
    {
        // The weights are dropped only further down, so a skinned mesh still gets the hot/cold
        // stream split here. The blend shapes are gone already and no longer count.
        if (keepVertexLayout)
            ResizeVertices(0, GetAvailableChannels(), 0, VertexLayouts::kVertexChannelsDefault, CalculateStreamsLayout());
        else
        {
            VertexData empty;
            m_SharedMeshData->m_VertexData.Swap(empty);
            m_VertexUploadPending = true;
        }
    }
    m_SharedMeshData->m_Skinning.m_Skin.clear_dealloc();
    m_ColorsInDeviceOrder = false;
    ClearSkinCache();
    if (hadChannels)
        m_VertexUploadPending = true;
    m_IndexUploadPending = true;
    m_CollisionData.VertexDataHasChanged();
    m_BoneBoundsCache.clear_dealloc();
    NotifyObjectUsers(kDidModifyMesh);
}

// ---------------------------------------------------------------------------
// Users and blend shapes

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data;
    data.SetData(this, CLASS_Mesh);
    for (List<Object>::iterator it = m_ObjectUsers.begin(); it != m_ObjectUsers.end();)
    {
        // The next node is read first: a user may unlink its own.
        Object* user = it->GetData();
        // The iterator now stands on the next node, so a handler may unlink its own node but not
        // the one after it.
        ++it;
        if (user != nullptr)
            Orvik::SendMessageDirect(*user, message, data);
    }
}

// One constant empty set serves all meshes without blend shapes, so GetBlendShapeData can return a
// reference without allocating.
const BlendShapeData& Mesh::NoBlendShapes()
{
    static const BlendShapeData none;
    return none;
}

SharedBlendShapeData* Mesh::AcquireSharedBlendShapeData() const
{
    if (m_Shapes != nullptr)
        m_Shapes->AddRef();
    return m_Shapes;
}

BlendShapeData& Mesh::GetWritableBlendShapeData()
{
    // The cached limit is dropped when the reference is handed out, not when it is written
    // through. A caller that keeps the reference past a GetBlendShapeVertexLimit call and writes
    // again would leave a stale limit.
    m_BlendShapeVertexLimitValid = false;
    // After this call the mesh owns a block even if nothing is written to it.
    if (m_Shapes == nullptr)
        m_Shapes = ORVIK_NEW(SharedBlendShapeData, kMemGeometry)();
    else if (m_Shapes->GetRefCount() != 1)
    {
        // The copy is made before the reference goes: the last reader may
        // let go of the old data at any time after it.
        SharedBlendShapeData* copy = ORVIK_NEW(SharedBlendShapeData, kMemGeometry)(m_Shapes->data);
        m_Shapes->Release(kMemGeometry);
        m_Shapes = copy;
    }
    return m_Shapes->data;
}

void Mesh::ReleaseBlendShapes()
{
    m_BlendShapeVertexLimitValid = false;
    if (m_Shapes == nullptr)
        return;
    m_Shapes->Release(kMemGeometry);
    m_Shapes = nullptr;
}

void Mesh::SwapBlendShapeData(const BlendShapeData& data)
{
    UnshareMeshData();
    if (m_Shapes != nullptr && m_Shapes->GetRefCount() == 1)
        m_Shapes->data = data;
    else
    {
        // Shared data is replaced, not copied; data may be the old data itself.
        SharedBlendShapeData* replacement = ORVIK_NEW(SharedBlendShapeData, kMemGeometry)(data);
        ReleaseBlendShapes();
        m_Shapes = replacement;
    }
    // Needed for the in-place assignment, which does not pass through ReleaseBlendShapes.
    m_BlendShapeVertexLimitValid = false;
    NotifyObjectUsers(kDidModifyMesh);
}

// Checks the records first and scans the entries only if all of them fit. Entries naming vertices
// 4, 9 and 7 give 10, so a mesh with 10 vertices is large enough and one with 9 is not.
uint32_t Mesh::GetBlendShapeVertexLimit() const
{
    if (m_BlendShapeVertexLimitValid)
        return m_BlendShapeVertexLimit;
    uint32_t limit = 0;
    const BlendShapeData& shapes = GetBlendShapeData();
    for (const BlendShape& shape : shapes.shapes)
        if (uint64_t(shape.firstVertex) + shape.vertexCount > shapes.vertices.size())
            limit = UINT32_MAX;
    // A channel's frames index both the shapes and the full weights: frameIndex 2 with frameCount
    // 3 needs at least 5 of each. The 64-bit sum cannot overflow on large stored values.
    for (const BlendShapeChannel& channel : shapes.channels)
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(shapes.shapes.size()) ||
            int64_t(channel.frameIndex) + channel.frameCount > int64_t(shapes.fullWeights.size()))
            limit = UINT32_MAX;
    if (limit == 0)
        for (const BlendShapeVertex& vertex : shapes.vertices)
            limit = std::max<uint32_t>(limit, vertex.index == UINT32_MAX ? UINT32_MAX : vertex.index + 1);
    m_BlendShapeVertexLimit = limit;
    m_BlendShapeVertexLimitValid = true;
    return limit;
}

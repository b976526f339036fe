// A mesh's device buffers: the lazy upload (one vertex buffer per stream, one
// index buffer with triangle-list copies of strips and quads), the buffers
// handed to drawing code, the formats and colour order the device takes,
// device loss, and the device copies of the skin influences.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------
// UploadedData

void Mesh::UploadedData::Unload()
{
    UnloadIndexBuffer();
    for (int s = 0; s < kMaxVertexStreams; ++s)
        UnloadVertexStream(s);
}

void Mesh::UploadedData::UnloadIndexBuffer()
{
    // Without a device there is nothing to call for the deletion, so the pointer is merely
    // dropped. Clearing it in either case makes a second call harmless and lets CreateMesh see
    // that a new buffer is needed.
    if (deviceIndexBuffer != nullptr)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->DeleteIndexBuffer(deviceIndexBuffer);
    }
    deviceIndexBuffer = nullptr;
}

void Mesh::UploadedData::UnloadVertexStream(int stream)
{
    if (vertexStreams[stream].buffer != nullptr)
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->DeleteVertexBuffer(vertexStreams[stream].buffer);
    }
    vertexStreams[stream].buffer = nullptr;
    // The stride belongs to the deleted buffer and is cleared with it; CreateMesh sets both again.
    vertexStreams[stream].stride = 0;
}

// Counts the device buffers for indices and vertices only. The skin influence buffers and the
// mesh's data in main memory are not part of the sum.
size_t Mesh::UploadedData::GetRuntimeMemorySize() const
{
    size_t size = deviceIndexBuffer != nullptr ? deviceIndexBuffer->GetBufferSize() : 0;
    for (const Stream& stream : vertexStreams)
        size += stream.buffer != nullptr ? stream.buffer->GetBufferSize() : 0;
    return size;
}

// ---------------------------------------------------------------------------
// Strip and quad conversion

void ConvertSubMeshesToTriangles(SubMeshContainer& submeshes, dynamic_array<uint16_t>& indices, const char* meshName)
{
    // Only the indices there were before: the array grows while converting.
    const uint64_t sourceCount = indices.size();
    for (size_t index = 0; index < submeshes.size(); ++index)
    {
        SubMesh& submesh = submeshes[index];
        // Other topologies are drawn from their own indices, and their converted fields are left
        // alone; GetSubMeshDrawBuffersRange reads those fields only for strips and quads.
        if (submesh.topology != kPrimitiveTriangleStrip && submesh.topology != kPrimitiveQuads)
            continue;
        // Triangles are appended behind everything there so far: with 100 indices in the array,
        // the first converted submesh starts at byte 200. The count is zeroed before the checks,
        // so a refused submesh ends up with an empty range and not with one from an earlier
        // conversion.
        submesh.convertedFirstByte = static_cast<uint32_t>(indices.size() * 2);
        submesh.convertedIndexCount = 0;
        const uint64_t first = submesh.firstByte / 2;
        // An odd byte offset cannot be the start of a 16-bit index. The sum is done in 64 bits, so
        // a huge count cannot wrap around and pass the test.
        if ((submesh.firstByte & 1) != 0 || first + submesh.indexCount > sourceCount)
        {
            ErrorString(
                Format("Converting to triangles: submesh %u of mesh \"%s\" has %u indices from byte %u, past its %llu-byte index buffer",
                       static_cast<unsigned>(index), meshName, submesh.indexCount, submesh.firstByte,
                       static_cast<unsigned long long>(sourceCount * 2)));
            continue;
        }
        const size_t start = indices.size();
        if (submesh.topology == kPrimitiveTriangleStrip && submesh.indexCount >= 3)
        {
            for (uint32_t i = 0; i + 2 < submesh.indexCount; ++i)
            {
                uint16_t a = indices[first + i], b = indices[first + i + 1];
                const uint16_t c = indices[first + i + 2];
                // Triangles with a repeated index have no area and often serve to join strips.
                // Dropping them leaves i running, so the triangles after them keep the winding
                // that their place in the strip gives them.
                if (a == b || b == c || a == c)
                    continue;
                // Every second triangle of a strip runs the other way round. The strip 0, 1, 2, 3
                // becomes 0, 1, 2 and then 2, 1, 3, so both face the same side.
                if (i & 1)
                    std::swap(a, b);
                indices.push_back(a);
                indices.push_back(b);
                indices.push_back(c);
            }
        }
        else if (submesh.topology == kPrimitiveQuads && submesh.indexCount >= 4)
        {
            // Only whole groups of four are taken: 10 indices make two quads, or 12 triangle
            // indices, and the last two are ignored.
            for (uint32_t i = 0; i + 3 < submesh.indexCount; i += 4)
            {
                const uint16_t a = indices[first + i], b = indices[first + i + 1], c = indices[first + i + 2], d = indices[first + i + 3];
                // The quad is cut along the diagonal from a to c, and both halves keep its
                // winding: 0, 1, 2, 3 becomes 0, 1, 2 and 0, 2, 3.
                const uint16_t triangles[6] = {a, b, c, a, c, d};
                for (uint16_t t : triangles)
                    indices.push_back(t);
            }
        }
        // Taken from how far the array grew, since the number of dropped strip triangles is not
        // known beforehand.
        submesh.convertedIndexCount = static_cast<uint32_t>(indices.size() - start);
    }
}

// ---------------------------------------------------------------------------
// Upload

void Mesh::CreateMesh()
{
    // Callers may ask before each draw; when nothing has changed, this test is all it costs.
    if (!m_VertexUploadPending && !m_IndexUploadPending)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    // Leaving here keeps both pending flags set, so a later call with a device still does the
    // upload.
    if (device == nullptr || m_SharedMeshData == nullptr)
        return;
    // The device may read the memory passed below until it gives this back.
    SharedMeshData* shared = AcquireSharedMeshData();

    if (m_VertexUploadPending)
    {
        DeleteSkinInfluenceBuffers();
        const VertexData& data = shared->m_VertexData;
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = data.GetStream(s);
            UploadedData::Stream& uploaded = m_DeviceBuffers.vertexStreams[s];
            // A stream with no channels, or a mesh with no vertices, gives its buffer back, so
            // data of an earlier layout cannot be drawn.
            if (stream.channelBits != 0 && data.GetVertexCount() > 0)
            {
                if (uploaded.buffer == nullptr)
                    uploaded.buffer = device->CreateVertexBuffer();
                // With no vertex memory the pointer stays null; adding stream.start to it would
                // make an invalid address that no longer looks like null.
                const uint8_t* bytes = data.GetDataPtr() != nullptr ? data.GetDataPtr() + stream.start : nullptr;
                device->UpdateVertexBuffer(uploaded.buffer, static_cast<GfxBufferMode>(m_UploadBufferMode),
                                           static_cast<GfxBufferLabel>(m_UploadBufferLabel),
                                           size_t(stream.bytesPerVertex) * data.GetVertexCount(), bytes, 1);
                uploaded.stride = stream.bytesPerVertex;
            }
            else
                m_DeviceBuffers.UnloadVertexStream(s);
        }
        MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr();
        // Looked up from the channels just uploaded, so format and buffers agree. Without a
        // manager it is null, and GetMeshBuffers then hands out nothing.
        m_UploadedFormat = formats != nullptr ? formats->GetMeshVertexFormat(VertexChannelsInfo(data.GetChannels())) : nullptr;
    }

    if (m_IndexUploadPending)
    {
        const uint32_t indexCount = shared->GetIndexCount();
        if (indexCount > 0)
        {
            if (m_DeviceBuffers.deviceIndexBuffer == nullptr)
                m_DeviceBuffers.deviceIndexBuffer = device->CreateIndexBuffer();
            // One strip or quad submesh is enough to take this path. The original indices stay at
            // the front of the buffer, so every submesh's firstByte remains valid and the device
            // has both forms to draw from.
            if (HasTopology(kPrimitiveTriangleStrip) || HasTopology(kPrimitiveQuads))
            {
                // The conversion works on a temporary copy, so the mesh's own index array does not
                // grow with each upload. The copy is gone at the end of this block, unlike the
                // shared data, which is held until the release below.
                dynamic_array<uint16_t> converted(kMemTempAlloc);
                converted.assign(shared->GetIndices(), shared->GetIndices() + indexCount);
                ConvertSubMeshesToTriangles(m_SubMeshes, converted, GetName());
                device->UpdateIndexBuffer(m_DeviceBuffers.deviceIndexBuffer, static_cast<GfxBufferMode>(m_UploadBufferMode),
                                          static_cast<GfxBufferLabel>(m_UploadBufferLabel), converted.size() * 2, converted.data(), 0);
            }
            else
                device->UpdateIndexBuffer(m_DeviceBuffers.deviceIndexBuffer, static_cast<GfxBufferMode>(m_UploadBufferMode),
                                          static_cast<GfxBufferLabel>(m_UploadBufferLabel), size_t(indexCount) * 2, shared->GetIndices(),
                                          1);
        }
        else
            m_DeviceBuffers.UnloadIndexBuffer();
    }

    // Pairs with the acquire above; no path between the two returns early. The release goes
    // through the device because the device may still be reading the memory.
    GetGfxDevice().ReleaseSharedMeshData(shared);
    m_VertexUploadPending = false;
    m_IndexUploadPending = false;
    // Their contents follow the uploaded layout.
    DeleteSkinInfluenceBuffers();
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCache();
    // Has to run before CreateMesh: it may convert channels or reorder colour bytes, and both
    // change what is uploaded.
    UpdateVertexFormat();
    CreateMesh();
    // A skinned mesh keeps its data: skinning on the CPU reads it.
    if (!m_IsReadable && !HasBoneWeights())
    {
        // The data is unshared first, so that freeing it does not empty the arrays of another mesh
        // using the same block.
        UnshareMeshData();
        // Vertices and indices are kept or freed independently of each other.
        if (!m_KeepVertices)
            m_SharedMeshData->m_VertexData.Deallocate();
        if (!m_KeepIndices)
            m_SharedMeshData->m_IndexBuffer.clear_dealloc();
    }
}

MeshBuffers Mesh::GetMeshBuffers(uint32_t wantedChannels, Mesh* additionalMesh)
{
    MeshBuffers buffers;
    // A mesh whose data was freed after its upload is never uploaded here.
    if (m_IsReadable || m_KeepVertices)
        CreateMesh();
    // No format means that no vertex data has been uploaded; the caller gets the empty set.
    if (m_UploadedFormat == nullptr)
        return buffers;
    buffers.indexBufferHandle = m_DeviceBuffers.deviceIndexBuffer;
    // Takes the leading run of streams and stops at the first one without a buffer.
    for (int s = 0; s < kMaxVertexStreams && m_DeviceBuffers.vertexStreams[s].buffer != nullptr; ++s)
    {
        buffers.streams[buffers.streamCount].buffer = m_DeviceBuffers.vertexStreams[s].buffer;
        buffers.streams[buffers.streamCount].stride = m_DeviceBuffers.vertexStreams[s].stride;
        ++buffers.streamCount;
    }
    const MeshVertexFormat* secondFormat = nullptr;
    // The second mesh is used as it stands on the device. It is not uploaded here, so one that has
    // no uploaded format adds nothing.
    if (additionalMesh != nullptr && additionalMesh->m_UploadedFormat != nullptr)
    {
        const int before = buffers.streamCount;
        for (int s = 0; s < kMaxVertexStreams && buffers.streamCount < kMaxVertexStreams; ++s)
        {
            const UploadedData::Stream& stream = additionalMesh->m_DeviceBuffers.vertexStreams[s];
            if (stream.buffer == nullptr)
                break;
            buffers.streams[buffers.streamCount].buffer = stream.buffer;
            buffers.streams[buffers.streamCount].stride = stream.stride;
            ++buffers.streamCount;
        }
        // The second format counts only if at least one of its streams fitted in. Otherwise the
        // declaration would describe channels with no buffer behind them.
        if (buffers.streamCount > before)
            secondFormat = additionalMesh->m_UploadedFormat;
    }
    const uint32_t colorBit = 1u << kShaderChannelColor;
    const bool hasColor = (m_UploadedFormat->GetAvailableChannels() & colorBit) ||
                          (secondFormat != nullptr && (secondFormat->GetAvailableChannels() & colorBit));
    // Where the device insists on a colour channel and neither mesh has one, a white stream stands
    // in, provided a stream slot is free. White leaves the result unchanged in a shader that
    // multiplies by the vertex colour.
    if ((wantedChannels & colorBit) && (gGraphicsCaps.requiredShaderChannels & colorBit) && !hasColor &&
        buffers.streamCount < kMaxVertexStreams)
        buffers.streams[buffers.streamCount++] = GetGfxDevice().GetAllWhiteVertexStream(GetVertexCount());
    // Made last, when it is settled whether a second format takes part.
    buffers.declaration = m_UploadedFormat->GetVertexDeclaration(wantedChannels, secondFormat);
    return buffers;
}

DrawBuffersRange Mesh::GetSubMeshDrawBuffersRange(int submesh, bool tessellationActive) const
{
    DrawBuffersRange range;
    // An index out of range returns the range as it was constructed.
    if (submesh < 0 || static_cast<size_t>(submesh) >= m_SubMeshes.size())
        return range;
    const SubMesh& sm = m_SubMeshes[submesh];
    range.topology = sm.topology;
    range.firstIndexByte = sm.firstByte;
    range.indexCount = sm.indexCount;
    range.baseVertex = sm.vertexBias;
    range.firstVertex = sm.firstVertex;
    range.vertexCount = sm.vertexCount;
    // Quads are drawn as they are only with tessellation, strips only without it; the other two
    // cases use the converted triangles. A quad submesh of 8 indices is then drawn with 12. The
    // vertex range needs no change, since conversion repeats the same vertices and adds none.
    if ((!tessellationActive && sm.topology == kPrimitiveQuads) || (tessellationActive && sm.topology == kPrimitiveTriangleStrip))
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = sm.convertedFirstByte;
        range.indexCount = sm.convertedIndexCount;
    }
    return range;
}

void Mesh::GetVertexBufferData(VertexBufferData& out) const
{
    const VertexData& data = GetVertexData();
    std::memcpy(out.channels, data.GetChannels(), sizeof(out.channels));
    std::memcpy(out.streams, data.GetStreams(), sizeof(out.streams));
    // This is the mesh's own memory and not a copy, so the pointer holds only until the vertex
    // data is resized, freed or replaced.
    out.buffer = data.GetDataPtr();
    out.bufferSize = data.GetDataSize();
    out.vertexCount = data.GetVertexCount();
}

void Mesh::UnloadFromGfxDevice()
{
    m_DeviceBuffers.Unload();
    // Clearing the format makes GetMeshBuffers return an empty set until the next upload. With
    // both flags set below, that upload rebuilds every buffer from main memory.
    m_UploadedFormat = nullptr;
    DeleteSkinInfluenceBuffers();
    m_VertexUploadPending = true;
    m_IndexUploadPending = true;
}

void Mesh::ReloadToGfxDevice()
{
    m_VertexUploadPending = true;
    m_IndexUploadPending = true;
    // If the data is still in memory, the mesh only has to be woken again. Data freed after its
    // upload exists nowhere else, so it is read back from disk.
    if (m_IsReadable || GetVertexData().GetDataPtr() != nullptr)
        AwakeFromLoad(kDefaultAwakeFromLoad);
    else if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->ReloadFromDisk(this);
    // Brings byte colours into the order the device takes; it changes nothing if they are in that
    // order already.
    SwizzleVertexColorsIfNeeded(true);
}

// ---------------------------------------------------------------------------
// Formats and colour order

void Mesh::UpdateVertexFormat()
{
    const VertexData& data = GetVertexData();
    // A copy of the layout, edited channel by channel and applied in one resize at the end.
    VertexChannelsLayout layout = data.GetChannelsLayout();
    uint32_t converted = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!data.HasChannel(static_cast<ShaderChannel>(c)))
            continue;
        const uint8_t format = layout.channels[c].format;
        // Only channels whose format the device cannot read are widened to 32-bit floats, so on
        // hardware with both capabilities the loop changes nothing.
        const bool convert = (format == kFormatFloat16 && !gGraphicsCaps.hasHalfFloatVertex) ||
                             (format == kFormatSNorm8 && !gGraphicsCaps.hasSignedByteVertex);
        if (!convert)
            continue;
        layout.channels[c].format = kFormatFloat32;
        // A normal stored with a fourth component, such as one padded to four bytes, comes down to
        // three floats. Other channels keep their dimension.
        if (c == kShaderChannelNormal)
            layout.channels[c].dimension = 3;
        converted |= 1u << c;
    }
    if (converted != 0)
    {
        UnshareMeshData();
        m_SharedMeshData->m_VertexData.Resize(data.GetVertexCount(), converted, 0, CalculateStreamsLayout(), layout);
        // The buffers on the device still have the old layout, so the vertices must go up again.
        m_VertexUploadPending = true;
    }
    SwizzleVertexColorsIfNeeded(true);
}

// Exchanges the first and third byte of each colour, which is its own inverse: the same call goes
// to device order and back. The callers must have unshared the data and checked for byte colours
// beforehand, and they keep m_ColorsInDeviceOrder in step.
void Mesh::SwapColorBytes()
{
    VertexData& data = m_SharedMeshData->m_VertexData;
    uint8_t* color = data.GetChannelDataPtr(kShaderChannelColor);
    if (color == nullptr)
        return;
    const uint32_t stride = data.GetChannelStride(kShaderChannelColor);
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v, color += stride)
        std::swap(color[0], color[2]);
}

void Mesh::SwizzleVertexColorsIfNeeded(bool modifyData)
{
    const ChannelInfo& color = GetVertexData().GetChannel(kShaderChannelColor);
    // Without byte colours there is no order to track, and a flag left set would mislead a later
    // check.
    if (!color.IsValid() || color.format != kFormatColor8)
    {
        m_ColorsInDeviceOrder = false;
        return;
    }
    const bool wanted = gGraphicsCaps.needsVertexColorSwizzle;
    // This test prevents a second swap, which would undo the first one.
    if (m_ColorsInDeviceOrder == wanted)
        return;
    if (modifyData && color.dimension >= 4)
    {
        // The swap writes into the vertex memory, so another mesh sharing it must be split off
        // first. If it were not, that mesh's colours would change while its own flag stayed the
        // same.
        UnshareMeshData();
        SwapColorBytes();
        m_VertexUploadPending = true;
    }
    m_ColorsInDeviceOrder = wanted;
}

// Puts the bytes back into red, green, blue, alpha order whatever the device prefers, and clears
// the flag in every case. With modifyData false the bytes stay as they are and only the flag
// changes.
void Mesh::UnswizzleVertexColors(bool modifyData)
{
    const ChannelInfo& color = GetVertexData().GetChannel(kShaderChannelColor);
    if (m_ColorsInDeviceOrder && modifyData && color.format == kFormatColor8 && color.dimension >= 4)
    {
        UnshareMeshData();
        SwapColorBytes();
        m_VertexUploadPending = true;
    }
    m_ColorsInDeviceOrder = false;
}

// ---------------------------------------------------------------------------
// Skin influences on the device

void Mesh::DeleteSkinInfluenceBuffers()
{
    // The loop variable is a reference to the pointer, so setting it to null empties the slot in
    // the member array itself.
    for (VertexBuffer*& buffer : m_SkinInfluenceBuffers)
    {
        if (buffer != nullptr)
        {
            if (GfxDevice* device = GetUncheckedGfxDevice())
                device->DeleteVertexBuffer(buffer);
        }
        buffer = nullptr;
    }
}

void Mesh::InvalidateGpuSkinSourceBuffers()
{
    DeleteSkinInfluenceBuffers();
}

VertexBuffer* Mesh::QueryGpuSkinSourceBuffer(int bonesPerVertex)
{
    const void* influences = GetSkinInfluence(bonesPerVertex);
    if (influences == nullptr)
        return nullptr;
    // This call comes before the slot is looked at because it may run CreateMesh, which deletes
    // the influence buffers. A buffer fetched earlier could be gone by the time it is returned.
    if (GetMeshBuffers(GetAvailableChannels(), nullptr).indexBufferHandle == nullptr)
        return nullptr;
    // One slot for each supported layout: four bones use slot 0, two use slot 1 and one uses slot
    // 2, so the variants can exist side by side.
    const int slot = bonesPerVertex == 4 ? 0 : (bonesPerVertex == 2 ? 1 : 2);
    if (m_SkinInfluenceBuffers[slot] != nullptr)
        return m_SkinInfluenceBuffers[slot];
    // With a single bone, the entry is just a 32-bit integer, without the structure the other two
    // use.
    const size_t elementSize =
        bonesPerVertex == 4 ? sizeof(BoneInfluence) : (bonesPerVertex == 2 ? sizeof(TwoBoneInfluence) : sizeof(int32_t));
    // The influences hold one entry per vertex of the skin.
    const size_t count = std::min<size_t>(GetVertexCount(), m_SharedMeshData->m_Skinning.m_Skin.size());
    GfxDevice& device = GetGfxDevice();
    VertexBuffer* buffer = device.CreateVertexBuffer();
    // The smaller of the two counts keeps the read inside the influences: 100 vertices with 80
    // skin entries upload 80 elements.
    device.UpdateVertexBuffer(buffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault, elementSize * count, influences, 0);
    // Kept until the next vertex or index upload, a device unload or an explicit invalidation, so
    // later queries return the same buffer.
    m_SkinInfluenceBuffers[slot] = buffer;
    return buffer;
}

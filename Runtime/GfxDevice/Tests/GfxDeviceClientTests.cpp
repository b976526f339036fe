// The device client with and without a render thread, in front of a null
// device that records which thread each call arrives on: calls, data and
// frames reach the real device in order, the present handshake, CPU fences,
// the thread-ownership hand-over and unknown commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Runtime/Shaders/ShaderState/TextureBinding.h"
#include "Testing/FactoryClientScope.h"
#include "Testing/LogCapture.h"

namespace
{
// A null device that notes the thread and kind of the calls it gets.
class RecordingDevice : public GfxDeviceNull
{
public:
    // One noted call. The arguments are kept as text, so calls taken from two different devices
    // can be compared with plain string equality; `values` is empty for a call that was noted by
    // its name alone.
    struct Call
    {
        std::string name;
        std::thread::id thread;
        std::string values;
    };

    // The colour is stored outside the mutex that guards the call list, and with a render thread
    // it is written there. The tests therefore read `lastClearColor` only after `FinishRendering`.
    // The base class still gets the call.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        Note("Clear");
        lastClearColor = color;
        GfxDeviceNull::Clear(clearFlags, color, depth, stencil);
    }
    void SetWorldMatrix(const Matrix4x4f& matrix) override
    {
        Note("SetWorldMatrix");
        GfxDeviceNull::SetWorldMatrix(matrix);
    }
    void UpdateVertexBuffer(VertexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                            uint32_t flags) override
    {
        Note("UpdateVertexBuffer");
        // The bytes are copied because the comparison happens after this call has returned. Null
        // data with a non-zero size gives an empty vector: the end pointer is then the start plus
        // 0, and nothing is read through null.
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        lastVertexData.assign(bytes, bytes + (data != nullptr ? size : 0));
        GfxDeviceNull::UpdateVertexBuffer(buffer, mode, label, size, data, flags);
    }
    void DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                     const ChannelAssigns& channels) override
    {
        // A range is written as first vertex, plus sign, vertex count and a space, so a range of 3
        // vertices from vertex 5 gives "5+3 ". The ring-wrap test builds the same text from what
        // it sent, so this format and that test must change together.
        std::string ranges;
        for (int i = 0; i < drawRangeCount; ++i)
            ranges += std::to_string(drawRanges[i].firstVertex) + "+" + std::to_string(drawRanges[i].vertexCount) + " ";
        std::string strides;
        for (int i = 0; i < vertexStreamCount; ++i)
            strides += std::to_string(vertexStreams[i].stride) + " ";
        // Noted before the delay below, so a test polling the list sees a draw as soon as it
        // starts. The mutex is released again before the sleep, and the main thread can read the
        // list while a slow draw runs.
        Note("DrawBuffers", Values(strides, ranges, channels.GetSourceMap()));
        // Relaxed order is enough because the number stands alone: no other data is published
        // through it. A draw that reads 0 skips the sleep.
        if (const int delay = drawMicroseconds.load(std::memory_order_relaxed))
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
        // Several tests draw with a null stream pointer and a count of 0, so the first stream may
        // be read only when the count says there is one.
        drawnStreamBuffer = vertexStreamCount > 0 ? vertexStreams[0].buffer : nullptr;
        drawnRangeCount = drawRangeCount;
        GfxDeviceNull::DrawBuffers(indexBuf, vertexStreams, vertexStreamCount, drawRanges, drawRangeCount, vertexDecl, channels);
    }
    void PresentFrame() override { Note("PresentFrame"); }
    // The back-buffer surfaces are members, so the pointers handed to the base class stay valid as
    // long as the device does. `Surface()` later recognises them by address.
    RecordingDevice()
    {
        m_BackColor.backBuffer = m_BackDepth.backBuffer = true;
        m_BackDepth.colorSurface = false;
        SetBackBufferColorSurface(&m_BackColor);
        SetBackBufferDepthSurface(&m_BackDepth);
    }
    void* GetNativeTexturePointer(TextureID id) override
    {
        Note("GetNativeTexturePointer");
        return GfxDeviceNull::GetNativeTexturePointer(id);
    }
    // The calls the table below makes, each noted with the values it got.
    void SetTextureParams(TextureID texture, TextureDimension texDim, TextureFilterMode filter, TextureWrapMode wrap, int anisoLevel,
                          bool hasMipMap, TextureColorSpace colorSpace) override
    {
        Note("SetTextureParams", Values(texture.m_ID, texDim, filter, wrap, anisoLevel, hasMipMap, colorSpace));
    }
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                         TextureFormat format, int mipCount, uint32_t uploadFlags, TextureUsageMode usageMode,
                         TextureColorSpace colorSpace) override
    {
        Note("UploadTexture2D",
             Values(texture.m_ID, dimension, Bytes(srcData, srcSize), width, height, format, mipCount, uploadFlags, usageMode, colorSpace));
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                TextureFormat format, TextureColorSpace colorSpace) override
    {
        Note("UploadTextureSubData2D", Values(texture.m_ID, Bytes(srcData, srcSize), mipLevel, x, y, width, height, format, colorSpace));
    }
    void UploadTextureCube(TextureID texture, const uint8_t* srcData, int srcSize, int faceDataSize, int size, TextureFormat format,
                           int mipCount, uint32_t uploadFlags, TextureColorSpace colorSpace) override
    {
        Note("UploadTextureCube",
             Values(texture.m_ID, Bytes(srcData, srcSize), faceDataSize, size, format, mipCount, uploadFlags, colorSpace));
    }
    void UploadTexture3D(TextureID texture, const uint8_t* srcData, int srcSize, int width, int height, int depth, TextureFormat format,
                         int mipCount, uint32_t uploadFlags) override
    {
        Note("UploadTexture3D", Values(texture.m_ID, Bytes(srcData, srcSize), width, height, depth, format, mipCount, uploadFlags));
    }
    void CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount, TextureColorSpace colorSpace,
                             int* tileWidth, int* tileHeight) override
    {
        // The tile size is the caller's result and not part of the noted values. Width and height
        // differ, so an exchange of the two on the way back would show in the expected "tile
        // 32x16".
        Note("CreateSparseTexture", Values(texture.m_ID, width, height, format, mipCount, colorSpace));
        *tileWidth = 32;
        *tileHeight = 16;
    }
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* srcData, int srcSize,
                                 int srcPitch) override
    {
        Note("UploadSparseTextureTile", Values(texture.m_ID, tileX, tileY, mip, Bytes(srcData, srcSize), srcPitch));
    }
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTex) override
    {
        Note("RegisterNativeTexture", Values(texture.m_ID, static_cast<int64_t>(nativeTex)));
    }
    void UnregisterNativeTexture(TextureID texture) override { Note("UnregisterNativeTexture", Values(texture.m_ID)); }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t createFlags) override
    {
        // The surface is allocated here and lives until `DestroyRenderSurface` deletes it under
        // the same memory label. Just the size is filled in; the other fields keep their defaults.
        Note("CreateRenderColorSurface", Values(textureID.m_ID, width, height, samples, depth, dim, format, createFlags));
        RenderSurfaceBase* surface = ORVIK_NEW(RenderSurfaceBase, kMemGfxDevice)();
        surface->width = width;
        surface->height = height;
        return RenderSurfaceHandle(surface);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                 DepthBufferFormat depthFormat, uint32_t createFlags) override
    {
        Note("CreateRenderDepthSurface", Values(textureID.m_ID, width, height, samples, dim, depthFormat, createFlags));
        RenderSurfaceBase* surface = ORVIK_NEW(RenderSurfaceBase, kMemGfxDevice)();
        surface->colorSurface = false;
        surface->width = width;
        surface->height = height;
        return RenderSurfaceHandle(surface);
    }
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override
    {
        // The note comes first because the handle is reset below. Only surfaces made by the two
        // create calls may arrive here: the back-buffer surfaces are members of the device and
        // were never allocated with ORVIK_NEW.
        Note("DestroyRenderSurface", Surface(rs));
        RenderSurfaceBase* surface = static_cast<RenderSurfaceBase*>(rs.object);
        ORVIK_DELETE(surface, kMemGfxDevice);
        rs.Reset();
    }
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override
    {
        // Colour target 0 stands for the colour targets in the text; further ones would be visible
        // through `colorCount` alone. Surfaces go in by kind and not by address, which gives texts
        // such as "1|back colour|back depth|0|".
        Note("SetRenderTargets", Values(setup.colorCount, Surface(RenderSurfaceHandle(setup.color[0])),
                                        Surface(RenderSurfaceHandle(setup.depth)), setup.mipLevel));
        GfxDeviceNull::SetRenderTargets(setup);
    }
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override
    {
        Note("ResolveColorSurface", Values(Surface(source), Surface(destination)));
    }
    void DiscardContents(RenderSurfaceHandle& rs) override { Note("DiscardContents", Surface(rs)); }
    void ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle) override
    {
        Note("ResolveDepthIntoTexture", Values(Surface(colorHandle), Surface(depthHandle)));
    }
    void SetSurfaceFlags(RenderSurfaceHandle surf, uint32_t flags, uint32_t keepFlags) override
    {
        Note("SetSurfaceFlags", Values(Surface(surf), flags, keepFlags));
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override
    {
        Note("GrabIntoRenderTexture", Values(Surface(rs), Surface(rd), x, y, width, height));
    }
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY) override
    {
        // One marker byte is written to the image, so the caller can tell that the result reached
        // its own memory. The image must hold at least one byte.
        Note("ReadbackImage", Values(left, bottom, width, height, destX, destY));
        image.GetImageData()[0] = 77;
        return true;
    }
    void SetActiveContext(void* context) override { Note("SetActiveContext", Values(reinterpret_cast<intptr_t>(context))); }
    void SetMaterialProperties(const MaterialPropertyBlock& block) override
    {
        // The property count is the distance between the two ends of the property array. The
        // values are dumped as raw bytes, four for each float, so a block with 4 floats
        // contributes 16 numbers.
        Note("SetMaterialProperties", Values(block.GetPropertiesEnd() - block.GetPropertiesBegin(),
                                             Bytes(block.GetValuesBegin(), static_cast<int>(block.GetValueCount() * sizeof(float)))));
    }
    GpuProgram* CreateGpuProgram(const char* source, CreateGpuProgramOutput& output) override
    {
        // The source becomes a std::string, so it has to be a non-null, zero-terminated string.
        Note("CreateGpuProgram", source);
        return GfxDeviceNull::CreateGpuProgram(source, output);
    }
    void SetShadersThreadable(GpuProgram* programs[kShaderTypeCount], const GpuProgramParameters* params[kShaderTypeCount],
                              uint8_t const* const paramsBuffer[kShaderTypeCount]) override
    {
        // Pointers are noted only as null or not null. Their addresses would differ between the
        // run with a render thread and the one without, and the two lists could no longer be
        // equal.
        Note("SetShadersThreadable", Values(programs[0] != nullptr, params[0] != nullptr, paramsBuffer[0] != nullptr));
    }
    void SetConstantBufferInfo(int id, int size) override { Note("SetConstantBufferInfo", Values(id, size)); }
    void AddStaticBatchStats(int batchedTris, int batchedVerts, int batchedCalls) override
    {
        Note("AddStaticBatchStats", Values(batchedTris, batchedVerts, batchedCalls));
    }
    void BeginDynamicBatching(const ChannelAssigns& shaderChannels, uint32_t channelsInVBO, uint32_t stride, VertexDeclaration* vertexDecl,
                              size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override
    {
        Note("BeginDynamicBatching",
             Values(shaderChannels.GetTargetMap(), channelsInVBO, stride, vertexDecl != nullptr, maxVertices, maxIndices, topology));
    }
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount,
                          const uint16_t* indices, uint32_t indexCount, uint32_t transformFlags) override
    {
        // The mesh is dumped by content, so a wrong copy or a wrong pointer shows up. Indices are
        // 16 bits wide, hence the factor 2: three indices become 6 byte values. One matrix element
        // stands for the matrix.
        Note("DynamicBatchMesh",
             Values(matrix.Get(0, 3), vertices.vertexCount, Bytes(vertices.buffer, static_cast<int>(vertices.bufferSize)), firstVertex,
                    vertexCount, Bytes(indices, static_cast<int>(indexCount * 2)), transformFlags));
    }
    void EndDynamicBatching(TransformType transformType) override { Note("EndDynamicBatching", Values(static_cast<int>(transformType))); }
    void DynamicBatchBillboards(const void* const* billboards, uint32_t count, const float* instanceData, uint32_t floatCount) override
    {
        // The first and last pointers are noted as numbers and are not dereferenced; `count` must
        // be at least 1 for `count - 1` to be an index. For the pointers 0x100, null, null, 0x400
        // the text starts "256|1024|4|". Each instance float adds 4 bytes.
        Note("DynamicBatchBillboards", Values(reinterpret_cast<intptr_t>(billboards[0]), reinterpret_cast<intptr_t>(billboards[count - 1]),
                                              count, Bytes(instanceData, static_cast<int>(floatCount * 4))));
    }
    void DynamicBatchSprite(const Matrix4x4f& matrix, const SpriteVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                            uint32_t indexCount, ColorRGBA32 color) override
    {
        // Null vertices are noted as -1, and otherwise the first vertex's `uv.x` shows that the
        // array arrived. The green byte is cast to int because a stream prints an 8-bit integer as
        // a character.
        Note("DynamicBatchSprite", Values(matrix.Get(1, 3), vertices != nullptr ? vertices[0].uv.x : -1.0f, vertexCount,
                                          Bytes(indices, static_cast<int>(indexCount * 2)), static_cast<int>(color.g)));
    }
    void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls) override
    {
        Note("AddBatchingStats", Values(batchedTris, batchedVerts, batchedCalls));
    }
    void AddSetPassStat() override { Note("AddSetPassStat"); }
    void* CreateGPUSkinPoseBuffer() override
    {
        // The address of a member serves as the real pose buffer. The calls that take a pose
        // buffer compare against it and note 1 only if they were given exactly this pointer,
        // whatever the client handed to its caller.
        Note("CreateGPUSkinPoseBuffer");
        return &m_PoseBuffer;
    }
    void DeleteGPUSkinPoseBuffer(void* poseBuffer) override { Note("DeleteGPUSkinPoseBuffer", Values(poseBuffer == &m_PoseBuffer)); }
    void UpdateSkinPoseBuffer(void* poseBuffer, const Matrix4x4f* boneMatrices, uint32_t boneCount) override
    {
        // A bone matrix is 16 floats, 64 bytes, so the two bones of the encoded-calls test are
        // noted as 128 byte values.
        Note("UpdateSkinPoseBuffer", Values(poseBuffer == &m_PoseBuffer, Bytes(boneMatrices, static_cast<int>(boneCount * 64))));
    }
    void SkinOnGPU(const VertexStreamSource& source, VertexBuffer* destination, void* poseBuffer, VertexBuffer* secondSource,
                   uint32_t vertexCount, uint32_t boneCount, uint32_t channelMask, bool lastThisFrame) override
    {
        Note("SkinOnGPU", Values(Buffer(source.buffer), source.stride, Buffer(destination), poseBuffer == &m_PoseBuffer,
                                 Buffer(secondSource), vertexCount, boneCount, channelMask, lastThisFrame));
    }
    void ResetFrameStats() override { Note("ResetFrameStats"); }
    void SaveDrawStats() override { Note("SaveDrawStats"); }
    void RestoreDrawStats() override { Note("RestoreDrawStats"); }
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t codeSize) override
    {
        Note("CreateComputeProgram", Bytes(code, static_cast<int>(codeSize)));
        return ComputeProgramHandle(&m_ComputeProgram);
    }
    void DestroyComputeProgram(ComputeProgramHandle& cpHandle) override
    {
        Note("DestroyComputeProgram", Values(cpHandle.object == &m_ComputeProgram));
    }
    void SetComputeProgram(ComputeProgramHandle cpHandle) override
    {
        Note("SetComputeProgram", Values(cpHandle.object == &m_ComputeProgram));
    }
    void DispatchComputeProgram(ComputeProgramHandle cpHandle, unsigned threadsX, unsigned threadsY, unsigned threadsZ) override
    {
        Note("DispatchComputeProgram", Values(cpHandle.object == &m_ComputeProgram, threadsX, threadsY, threadsZ));
    }
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes, ConstantBufferHandle* outCBs) override
    {
        // Sizes are joined with commas inside one value, so 16 and 32 give "2|16,32,|". The modulo
        // keeps the index inside the 32-entry member table for a larger count; entry 32 would then
        // get the same address as entry 0.
        std::string sizeList;
        for (unsigned i = 0; i < count; ++i)
        {
            sizeList += std::to_string(sizes[i]) + ",";
            outCBs[i] = ConstantBufferHandle(&m_ConstantBuffers[i % 32]);
        }
        Note("CreateComputeConstantBuffers", Values(count, sizeList));
    }
    void DestroyComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs) override
    {
        // The first handle is read without a look at `count`, so there must be at least one. The
        // handles are left as they were, which means that the invalid handles the tests expect
        // afterwards are not this device's doing.
        Note("DestroyComputeConstantBuffers", Values(count, cbs[0].object == &m_ConstantBuffers[0]));
    }
    void UpdateComputeConstantBuffers(unsigned count, ConstantBufferHandle* cbs, uint32_t cbDirty, size_t dataSize, const uint8_t* data,
                                      const uint32_t* cbSizes, const uint32_t* cbOffsets, const int* bindPoints) override
    {
        // The last entry of each table is noted, which shows that the table arrived up to its end;
        // `count` must be at least 1. The encoded-calls test gives "2|1|3|1 1 2 3 5 8 13 21
        // |32|4|1|".
        Note("UpdateComputeConstantBuffers",
             Values(count, cbs[0].object == &m_ConstantBuffers[0], cbDirty, Bytes(data, static_cast<int>(dataSize)), cbSizes[count - 1],
                    cbOffsets[count - 1], bindPoints[count - 1]));
    }
    void UpdateComputeResources(unsigned texCount, const TextureID* textures, const int* texBindPoints, unsigned samplerCount,
                                const unsigned* samplers, unsigned inBufferCount, const ComputeBufferID* inBuffers,
                                const int* inBufferBindPoints, unsigned outBufferCount, const ComputeBufferID* outBuffers,
                                const TextureID* outTextures, const uint32_t* outBufferBindPoints) override
    {
        // Each table is represented by its last entry, so none of the four counts may be 0: the
        // unsigned `count - 1` would wrap round. `outBuffers`, `outTextures` and
        // `outBufferBindPoints` share one count.
        Note("UpdateComputeResources",
             Values(texCount, textures[texCount - 1].m_ID, texBindPoints[texCount - 1], samplerCount, samplers[samplerCount - 1],
                    inBufferCount, inBuffers[inBufferCount - 1], inBufferBindPoints[inBufferCount - 1], outBufferCount,
                    outBuffers[outBufferCount - 1], outTextures[outBufferCount - 1].m_ID, outBufferBindPoints[outBufferCount - 1]));
    }
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override
    {
        Note("CreateComputeBuffer", Values(id, count, stride, flags));
    }
    void DestroyComputeBuffer(ComputeBufferID handle) override { Note("DestroyComputeBuffer", Values(handle)); }
    void SetComputeBufferData(ComputeBufferID bufferHandle, const void* data, size_t size) override
    {
        Note("SetComputeBufferData", Values(bufferHandle, Bytes(data, static_cast<int>(size))));
    }
    void GetComputeBufferData(ComputeBufferID bufferHandle, void* dest, size_t destSize) override
    {
        // The whole destination is filled with 0x5A, which is 90 in decimal. The caller looks at
        // the last byte it asked for, so a result that came back short would be noticed.
        Note("GetComputeBufferData", Values(bufferHandle, destSize));
        std::memset(dest, 0x5A, destSize);
    }
    void CopyComputeBufferCount(ComputeBufferID srcBuffer, ComputeBufferID dstBuffer, uint32_t dstOffset) override
    {
        Note("CopyComputeBufferCount", Values(srcBuffer, dstBuffer, dstOffset));
    }
    void SetRandomWriteTargetTexture(int index, TextureID tid) override { Note("SetRandomWriteTargetTexture", Values(index, tid.m_ID)); }
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID bufferHandle) override
    {
        Note("SetRandomWriteTargetBuffer", Values(index, bufferHandle));
    }
    void ClearRandomWriteTargets() override { Note("ClearRandomWriteTargets"); }
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, uint32_t bufferOffset) override
    {
        Note("DrawNullGeometryIndirect", Values(topology, bufferHandle, bufferOffset));
    }
    TextureCombinersHandle CreateTextureCombiners(int count, const Kromel::TextureBinding* texEnvs, const Kromel::PropertySheet* props,
                                                  bool hasVertexColorOrLighting, bool usesAddSpecular) override
    {
        // The stages are read during the call, so the text shows what the array held when the
        // device got it. One stage with name index 7, 0x01020304, 0x05060708 and texGen 1 gives
        // "7|16909060|84281096|1|".
        std::string stages;
        for (int i = 0; i < count; ++i)
            stages += Values(texEnvs[i].texName.index, texEnvs[i].combColor, texEnvs[i].combAlpha, int(texEnvs[i].texGen));
        Note("CreateTextureCombiners", Values(count, stages, hasVertexColorOrLighting, usesAddSpecular));
        return GfxDeviceNull::CreateTextureCombiners(count, texEnvs, props, hasVertexColorOrLighting, usesAddSpecular);
    }
    void AcquireThreadOwnership() override { Note("AcquireThreadOwnership"); }
    void ReleaseThreadOwnership() override { Note("ReleaseThreadOwnership"); }

    // Returns a copy taken under the lock, so a test can walk through it while the render thread
    // is still adding calls.
    std::vector<Call> AllCalls()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Calls;
    }
    // Filters under the same lock and returns copies in order of arrival. An unknown name gives an
    // empty vector, so a misspelt name looks like a call that never came.
    std::vector<Call> Calls(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<Call> found;
        for (const Call& call : m_Calls)
            if (call.name == name)
                found.push_back(call);
        return found;
    }

    // These four fields are written by the thread that runs the device calls, without the mutex. A
    // test has to call `FinishRendering` before it reads them.
    ColorRGBAf lastClearColor;
    std::vector<uint8_t> lastVertexData;
    VertexBuffer* drawnStreamBuffer = nullptr;
    int drawnRangeCount = 0;
    // How long each draw takes on the render thread (0: no wait).
    std::atomic<int> drawMicroseconds{0};

    // Names a client surface's real surface by its order of creation.
    std::string Surface(RenderSurfaceHandle handle)
    {
        if (handle.object == nullptr)
            return "null";
        if (handle.object == GetBackBufferColorSurface())
            return "back colour";
        if (handle.object == GetBackBufferDepthSurface())
            return "back depth";
        // Any other surface gets the same text, "made 1", with no address in it, so the texts of
        // two different devices can be compared.
        return "made " + std::to_string(reinterpret_cast<uintptr_t>(handle.object) != 0);
    }
    // Null or not is all that is noted, since a buffer's address changes from one device to the
    // next.
    std::string Buffer(const void* buffer) { return buffer == nullptr ? "null" : "buffer"; }
    static std::string Bytes(const void* data, int size)
    {
        // Null is kept apart from an empty block: null gives "no data" whatever the size, and a
        // valid pointer with size 0 gives empty text. Bytes are written in decimal with a space
        // after each, so {9, 8} gives "9 8 ".
        if (data == nullptr)
            return "no data";
        std::string text;
        for (int i = 0; i < size; ++i)
            text += std::to_string(static_cast<const uint8_t*>(data)[i]) + " ";
        return text;
    }
    template <class... T> static std::string Values(const T&... values)
    {
        // Every value is followed by a bar, so `Values(1, true)` gives "1|1|". The closing bar
        // matters to tests that look for a count at the start: "16|" cannot match 160. Pass 8-bit
        // integers as int, or they are printed as characters.
        std::ostringstream text;
        ((text << values << "|"), ...);
        return text.str();
    }

private:
    // Runs on the thread that made the device call, which is how the thread id ends up in the
    // note. The lock is needed because the tests read the list from the main thread, sometimes
    // while draws are still arriving.
    void Note(const char* name, const std::string& values = std::string())
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Calls.push_back(Call{name, std::this_thread::get_id(), values});
    }
    // The device's own objects. Their addresses serve as back-buffer surfaces, pose buffer,
    // compute program and constant buffers, so they need no clean-up of their own.
    RenderSurfaceBase m_BackColor, m_BackDepth;
    int m_PoseBuffer = 0;
    int m_ComputeProgram = 0;
    int m_ConstantBuffers[32] = {};
    std::mutex m_Mutex;
    std::vector<Call> m_Calls;
};

// The factory takes a plain function that cannot carry a pointer back to the test, so the device
// it makes is left here. A test that does not use `ClientScope` has to set this to null itself
// when it is done.
RecordingDevice* s_Recording = nullptr;

GfxDevice* MakeRecordingDevice()
{
    s_Recording = ORVIK_NEW(RecordingDevice, kMemGfxDevice)();
    return s_Recording;
}

// A client over a recording device; destroys both at the end of the scope.
struct ClientScope
{
    // The factory member exists before this body runs. `real` can be taken over only after
    // `Create`, because that is what calls `MakeRecordingDevice` and sets the global. The creation
    // log is checked too, so each test also confirms which mode it got.
    explicit ClientScope(bool threaded)
    {
        client = static_cast<GfxDeviceClient*>(factory.Create(threaded));
        EXPECT_EQ(std::vector<std::string>{threaded ? "GfxDevice: creating device client; threaded=1\n"
                                                    : "GfxDevice: creating device client; threaded=0\n"},
                  factory.CreationLines());
        real = s_Recording;
    }
    // The destructor body runs before the members are destroyed, so the global is already null
    // when the factory scope takes down the client and the device.
    ~ClientScope() { s_Recording = nullptr; }
    FactoryClientScope factory{MakeRecordingDevice};
    GfxDeviceClient* client = nullptr;
    RecordingDevice* real = nullptr;
};

// How many draws the real device has seen once the first arrive (0 after ten seconds).
size_t WaitForFirstDraws(const ClientScope& scope)
{
    // Looks once per millisecond, up to 10000 times, and returns the count at the first look that
    // finds a draw. That can be more than one. It must not finish or flush the client, since its
    // callers test whether draws arrive without that.
    size_t arrived = 0;
    for (int wait = 0; wait < 10000 && arrived == 0; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        arrived = scope.real->Calls("DrawBuffers").size();
    }
    return arrived;
}

TEST(GfxDeviceClient, CallsReachTheRealDeviceOnTheRenderThreadOrDirectly)
{
    // A new client and a new device for each mode, so the call lists start fresh. The comparisons
    // of the form `!threaded == (thread == main)` cover both: without a render thread a call must
    // be on the main thread, with one it must not.
    for (bool threaded : {false, true})
    {
        ClientScope scope(threaded);
        GfxDeviceClient& client = *scope.client;
        EXPECT_EQ(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded, GetGfxThreadingMode());
        EXPECT_EQ(scope.real, &GetRealGfxDevice());
        EXPECT_EQ(threaded ? 1 : 0, static_cast<int>(client.GetPresentMode())) << threaded;

        Matrix4x4f world;
        world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        client.SetWorldMatrix(world);
        EXPECT_EQ(0, std::memcmp(&world, &client.GetWorldMatrix(), sizeof(world))) << "answered by the client";
        client.Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), 1.0f, 0);

        // 4 MiB plus one byte crosses the 8 MiB ring in chunks; a small
        // block is copied into the ring.
        for (size_t size : {size_t(100), size_t(4 * 1024 * 1024 + 1)})
        {
            std::vector<uint8_t> data(size);
            // The first term alone repeats every 256 bytes, which would make all 4 KiB pieces
            // equal. The second term adds 1 per 4096 bytes: byte 0 is 0 and byte 4096 is 28672 +
            // 1, whose low byte is 1. A piece that is lost, repeated or out of place therefore
            // shows.
            for (size_t i = 0; i < size; ++i)
                data[i] = static_cast<uint8_t>(i * 7 + i / 4096);
            VertexBuffer* buffer = client.CreateVertexBuffer();
            client.UpdateVertexBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, size, data.data(), 0);
            VertexStreamSource stream;
            stream.buffer = buffer;
            stream.stride = 4;
            DrawBuffersRange range;
            range.vertexCount = 3;
            ChannelAssigns channels;
            client.DrawBuffers(nullptr, &stream, 1, &range, 1, nullptr, channels);
            // Everything read from the device below is unguarded, so the queued upload and draw
            // must have run first.
            client.FinishRendering();
            EXPECT_TRUE(scope.real->lastVertexData == data) << size << " " << threaded;
            // The pointer the caller holds is the client's wrapper. The draw has to reach the real
            // device with the real buffer inside it, and this check would fail if the wrapper
            // itself had been passed on.
            EXPECT_EQ(static_cast<ThreadedVertexBuffer*>(buffer)->internalBuffer, scope.real->drawnStreamBuffer);
            EXPECT_EQ(1, scope.real->drawnRangeCount);
            client.DeleteVertexBuffer(buffer);
        }
        EXPECT_EQ(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), scope.real->lastClearColor);
        EXPECT_EQ(0, std::memcmp(&world, &scope.real->GetWorldMatrix(), sizeof(world)));

        const std::thread::id main = std::this_thread::get_id();
        for (const char* name : {"Clear", "SetWorldMatrix", "UpdateVertexBuffer", "DrawBuffers"})
        {
            const std::vector<RecordingDevice::Call> calls = scope.real->Calls(name);
            ASSERT_FALSE(calls.empty()) << name;
            for (const RecordingDevice::Call& call : calls)
                EXPECT_EQ(!threaded, call.thread == main) << name << " threaded=" << threaded;
        }
    }
}

TEST(GfxDeviceClient, ASmallRingWrapsAndStreamsALargeUpload)
{
    FactoryClientScope scope(MakeRecordingDevice);
    // The client is built by hand because the factory path does not take a ring size from the
    // test. The second argument is the ring's size in bytes.
    GfxDeviceClient* client = scope.Start(ORVIK_NEW(GfxDeviceClient, kMemGfxDevice)(true, 1024 * 1024));
    ASSERT_TRUE(scope.Started());
    RecordingDevice* real = s_Recording;
    // Enough matrices to go round the 1 MiB ring several times.
    Matrix4x4f world;
    world.SetIdentity();
    // A matrix is 64 bytes, so the payload alone is 3,200,000 bytes, just over three laps of a
    // 1,048,576-byte ring. The loop index goes into the matrix so that the last one can be told
    // apart at the end.
    for (int i = 0; i < 50000; ++i)
    {
        world.Get(0, 3) = static_cast<float>(i);
        client->SetWorldMatrix(world);
    }
    // 3 MiB is more than half the ring: it crosses in 4 KiB chunks (1/256
    // of the ring, the smallest chunk).
    std::vector<uint8_t> data(3 * 1024 * 1024);
    // Mixes the number of the 4 KiB chunk into the bytes: byte 0 is 0, while byte 4096 is 4096 ^
    // 1, whose low byte is 1. Neighbouring chunks therefore differ, and an exchange of two of them
    // would be caught.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i ^ (i >> 12));
    VertexBuffer* buffer = client->CreateVertexBuffer();
    client->UpdateVertexBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, data.size(), data.data(), 0);
    client->FinishRendering();
    // Checks the number of matrices as well as the last value: a lost or repeated command in the
    // middle would leave the final matrix right but change the count.
    EXPECT_EQ(50000u, real->Calls("SetWorldMatrix").size());
    EXPECT_EQ(49999.0f, real->GetWorldMatrix().Get(0, 3));
    EXPECT_TRUE(real->lastVertexData == data);
    // The buffer is deleted through the client while the client still exists. The global is
    // cleared by hand after that, because no `ClientScope` does it here.
    client->DeleteVertexBuffer(buffer);
    scope.Delete();
    s_Recording = nullptr;
}

TEST(GfxDeviceClient, DrawsOfEverySizeArriveWholeWhereTheRingWraps)
{
    // Draws of 0 to 3 streams and 1 to 4 ranges between matrices and a
    // 4-byte command, so that over many laps of a small ring every part of a
    // draw (its record, its streams, its ranges) meets the ring's end at
    // every 4-byte offset.
    FactoryClientScope scope(MakeRecordingDevice);
    GfxDeviceClient* client = scope.Start(ORVIK_NEW(GfxDeviceClient, kMemGfxDevice)(true, 16 * 1024));
    ASSERT_TRUE(scope.Started());
    RecordingDevice* real = s_Recording;
    VertexStreamSource streams[3];
    DrawBuffersRange ranges[4];
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    std::vector<std::string> expected;
    Matrix4x4f world;
    world.SetIdentity();
    for (int i = 0; i < 3000; ++i)
    {
        // The stream count goes through 0 to 3, and the range count moves on once per such round,
        // so 16 steps meet every combination. Step 5, for example, has 1 stream and 2 ranges, and
        // step 15 has 3 streams and 4 ranges.
        const int streamCount = i % 4;
        const int rangeCount = 1 + (i / 4) % 4;
        std::string strides, drawn;
        for (int s = 0; s < streamCount; ++s)
        {
            streams[s].buffer = nullptr;
            // Stride and first vertex depend on the step, so a draw that picks up its neighbour's
            // data does not match. Step 5 expects the strides "20 " and the ranges "5+3 5+4 ".
            streams[s].stride = static_cast<uint32_t>(4 * (i + s));
            strides += std::to_string(streams[s].stride) + " ";
        }
        for (int r = 0; r < rangeCount; ++r)
        {
            ranges[r].firstVertex = static_cast<uint32_t>(i);
            ranges[r].vertexCount = static_cast<uint32_t>(3 + r);
            drawn += std::to_string(i) + "+" + std::to_string(3 + r) + " ";
        }
        // The 4-byte command shifts what follows against the end of the ring. Every third step
        // shares no factor with the cycle of 16, so over 48 steps each draw shape occurs both with
        // it and without it.
        if (i % 3 == 0)
            client->SetLODFade(static_cast<float>(i));
        world.Get(0, 3) = static_cast<float>(i);
        client->SetWorldMatrix(world);
        client->DrawBuffers(nullptr, streams, streamCount, ranges, rangeCount, nullptr, channels);
        // Built with the device's own formatter, so expected and arrived texts cannot differ by
        // format. The whole list is compared after the finish, which checks order and count as
        // well as content.
        expected.push_back(RecordingDevice::Values(strides, drawn, channels.GetSourceMap()));
    }
    client->FinishRendering();
    std::vector<std::string> arrived;
    for (const RecordingDevice::Call& call : real->Calls("DrawBuffers"))
        arrived.push_back(call.values);
    EXPECT_EQ(expected, arrived);
    EXPECT_EQ(2999.0f, real->GetWorldMatrix().Get(0, 3));
    scope.Delete();
    s_Recording = nullptr;
}

TEST(GfxDeviceClient, StateObjectsAreMadeOnceAndReachTheRealDevice)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    // Two descriptions that differ in one field. Equal descriptions must give the same pointer, so
    // callers may compare states by address; a different one must give another object.
    GfxDepthState a, b;
    b.depthFunc = static_cast<uint8_t>(a.depthFunc + 1);
    const DeviceDepthState* first = client.CreateDepthState(a);
    EXPECT_EQ(first, client.CreateDepthState(a));
    EXPECT_NE(first, client.CreateDepthState(b)) << "either byte of the description makes another key";
    client.SetDepthState(first);
    client.FinishRendering();
    // The pointer the caller gets is really the client's own object, with the real device's state
    // inside. That state is looked at after the finish, once the queued commands have run on the
    // render thread.
    EXPECT_NE(nullptr, reinterpret_cast<const ClientDeviceDepthState*>(first)->internalState);
}

TEST(GfxDeviceClient, TwoPresentsAskForOneEventAndTheNextFrameWaitsOnce)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    client.PresentFrame();
    // The ID counts presents and not frames: both presents of the one frame are in it.
    EXPECT_EQ(2u, client.GetPresentFrameID());
    // Waits for exactly the one event the first present asked for; a second
    // wait would never return.
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    // The first wait uses up the pending present; the second finds none and has to return at once,
    // otherwise the test hangs here. The count below needs no finish, as the third present has run
    // by the time the wait is over.
    client.WaitForPendingPresent();
    client.WaitForPendingPresent();
    EXPECT_EQ(3u, scope.real->Calls("PresentFrame").size());
}

TEST(GfxDeviceClient, TheWaitForAPresentEndsOnlyOnceThePresentRan)
{
    // Slow draws keep the render thread a frame behind: the main thread
    // sleeps on the present, is woken as the render thread nears it, and
    // looks for it from then on, sleeping again when it takes long.
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    // With 200 draws of at least 100 microseconds each, a frame keeps the render thread busy for
    // 20 ms or more, far longer than the main thread needs to queue it.
    scope.real->drawMicroseconds.store(100);
    DrawBuffersRange range;
    range.vertexCount = 3;
    ChannelAssigns channels;
    const int kFrames = 3, kDraws = 200;
    // One round more than there are frames: the last `BeginFrame` is there just to wait for the
    // third present. When `BeginFrame` returns in round n, exactly n presents must have run, no
    // fewer and no more.
    for (int frame = 0; frame <= kFrames; ++frame)
    {
        client.BeginFrame();
        EXPECT_EQ(static_cast<size_t>(frame), scope.real->Calls("PresentFrame").size()) << "frame " << frame;
        if (frame == kFrames)
            break;
        for (int i = 0; i < kDraws; ++i)
            client.DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
        client.EndFrame();
        client.PresentFrame();
    }
    // The last frame has been checked, so the delay is switched off. `EndFrame` then closes the
    // frame that the extra `BeginFrame` opened.
    scope.real->drawMicroseconds.store(0);
    client.EndFrame();
    client.FinishRendering();
    EXPECT_EQ(static_cast<size_t>(kFrames * kDraws), scope.real->Calls("DrawBuffers").size());
}

TEST(GfxDeviceClient, AfterAWaitForThePresentTheFirstDrawsAreHandedOverSoon)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    DrawBuffersRange range;
    range.vertexCount = 3;
    ChannelAssigns channels;
    // A first, empty frame, so that the second `BeginFrame` has a present to wait for. That wait
    // is what brings about the early hand-over tested below.
    client.BeginFrame();
    client.EndFrame();
    client.PresentFrame();
    client.BeginFrame();
    // Far less than a whole batch, and nothing else hands them over: the
    // render thread, idle since the present, gets the first of them.
    const size_t kDraws = 40;
    for (size_t i = 0; i < kDraws; ++i)
        client.DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
    const size_t arrived = WaitForFirstDraws(scope);
    EXPECT_GT(arrived, 0u);
    // Works because the helper returns at the first look that finds a draw and nothing has flushed
    // the client yet. `FinishRendering` then brings over the remainder, and all 40 must be there.
    EXPECT_LT(arrived, kDraws) << "the rest waits for a later hand-over";
    client.EndFrame();
    client.FinishRendering();
    EXPECT_EQ(kDraws, scope.real->Calls("DrawBuffers").size());
}

TEST(GfxDeviceClient, ABatchOfDrawsWakesASleepingRenderThread)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    // Empties the ring, so that the render thread has nothing left to do and the sleep that
    // follows can send it to sleep.
    client.FinishRendering();
    // Long enough for the render thread to stop looking at the empty ring
    // and sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    DrawBuffersRange range;
    range.vertexCount = 3;
    ChannelAssigns channels;
    // Draws alone, more than a batch of them and nothing that hands the
    // commands over at once: the batch that fills is published, and its
    // publication wakes the render thread.
    const size_t kDraws = 1000;
    for (size_t i = 0; i < kDraws; ++i)
        client.DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr, channels);
    // This look has to come before `FinishRendering`, which would hand the commands over itself
    // and hide a missing wake-up.
    const size_t arrived = WaitForFirstDraws(scope);
    EXPECT_GT(arrived, 0u);
    client.FinishRendering();
    EXPECT_EQ(kDraws, scope.real->Calls("DrawBuffers").size());
}

TEST(GfxDeviceClient, TextureCombinersAreMadeFromTheStagesAsTheyWereWhenAsked)
{
    // A pass asks for its combiners and its shader is destroyed before the
    // render thread gets to the command (nothing hands it over until the
    // finish below): the device still gets the stages as they were.
    for (bool threaded : {false, true})
    {
        ClientScope scope(threaded);
        GfxDeviceClient& client = *scope.client;
        // Held on the heap so that the stages can really be freed while the command is still
        // queued. A vector on the stack would stay readable until the end of the loop and prove
        // less.
        auto* stages = new std::vector<Kromel::TextureBinding>(1);
        (*stages)[0].texName = Kromel::FastPropertyName::FromIndex(7);
        (*stages)[0].combColor = 0x01020304;
        (*stages)[0].combAlpha = 0x05060708;
        (*stages)[0].texGen = 1;
        // Right after this call the stage is overwritten and its memory freed. If the command kept
        // the caller's pointer, the device would read 0 or freed memory instead of 0x01020304.
        TextureCombinersHandle combiners = client.CreateTextureCombiners(1, stages->data(), nullptr, true, false);
        (*stages)[0].combColor = 0;
        delete stages;
        client.FinishRendering();
        EXPECT_TRUE(combiners.IsValid());
        const std::vector<RecordingDevice::Call> made = scope.real->Calls("CreateTextureCombiners");
        ASSERT_EQ(1u, made.size()) << "threaded=" << threaded;
        // The inner `Values` builds the text of the one stage, the outer one the whole call, just
        // as `RecordingDevice::CreateTextureCombiners` nests them.
        EXPECT_EQ(RecordingDevice::Values(1, RecordingDevice::Values(7, 0x01020304u, 0x05060708u, 1), true, false), made[0].values)
            << "threaded=" << threaded;
        // The combiners are deleted through the client, and the finish makes sure that this
        // command has run before the scope takes the device down.
        client.DeleteTextureCombiners(combiners);
        client.FinishRendering();
    }
}

TEST(GfxWorkerSemaphore, SignalTellsWhetherItWokeASleepingWaiter)
{
    GfxWorkerSemaphore semaphore;
    semaphore.Create();
    // Nobody waits: the signals are counted, and later waits take them
    // without sleeping (a lost signal would leave a wait here for ever).
    EXPECT_FALSE(semaphore.Signal());
    // Two signals with nobody waiting, then two waits: each wait takes one. A semaphore that
    // merely remembered "signalled" would leave the second wait hanging.
    EXPECT_FALSE(semaphore.Signal());
    semaphore.WaitForSignal(0);
    semaphore.WaitForSignal(0);
    // A waiter that does not spin sleeps at once; a signal given while it
    // sleeps says so (one given before is taken without a wake-up, and the
    // waiter comes back for the next).
    std::atomic<bool> stop{false};
    std::thread waiter(
        [&]
        {
            // The stop flag is looked at after a wait and not before it, so the thread needs one
            // more signal after `stop` is set in order to leave.
            do
                semaphore.WaitForSignal(0);
            while (!stop.load());
        });
    bool woke = false;
    // Up to 2000 tries, one per millisecond. A signal that arrives between two sleeps returns
    // false and is simply taken, so the loop goes on until one meets the waiter asleep.
    for (int attempt = 0; attempt < 2000 && !woke; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        woke = semaphore.Signal();
    }
    // The wait this signal ends began after the stop: the waiter leaves.
    stop.store(true);
    // Given after the store, so whether the waiter sleeps now or is just about to, it gets a
    // signal and then sees the flag. The join must come before `Destroy`, while the thread may
    // still use the semaphore.
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woke);
    semaphore.Destroy();
}

TEST(GfxWorkerSemaphore, ANudgeWakesTheSleeperWithoutASignal)
{
    GfxWorkerSemaphore semaphore;
    semaphore.Create();
    EXPECT_FALSE(semaphore.Nudge()) << "nobody sleeps";
    EXPECT_FALSE(semaphore.TryTake()) << "a nudge is no signal";
    std::atomic<int> wakes{0};
    std::atomic<bool> results[2] = {};
    std::thread waiter(
        [&]
        {
            for (std::atomic<bool>& result : results)
            {
                // The result is stored before the counter goes up. The main thread waits for the
                // counter and then reads the result, so the other order could show it an old
                // value.
                result.store(semaphore.SleepUntilSignalOrNudge());
                wakes.fetch_add(1);
            }
        });
    const auto waitFor = [](const auto& done)
    {
        // Looks once per millisecond for about five seconds at most. The condition is evaluated
        // again for the return value, so a success during the last sleep still counts.
        for (int attempt = 0; attempt < 5000 && !done(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    // A nudge is not stored: with nobody asleep it returns false and leaves nothing behind. The
    // test must therefore see the sleeper before it nudges.
    ASSERT_TRUE(waitFor([&] { return semaphore.HasSleeper(); }));
    EXPECT_TRUE(semaphore.Nudge());
    ASSERT_TRUE(waitFor([&] { return wakes.load() == 1; }));
    EXPECT_FALSE(results[0].load()) << "woken by the nudge, nothing taken";
    EXPECT_FALSE(semaphore.TryTake());
    // Waits for the second sleep to begin. A signal given earlier would still be taken later, but
    // `Signal` would return false because it woke nobody.
    ASSERT_TRUE(waitFor([&] { return semaphore.HasSleeper(); }));
    EXPECT_TRUE(semaphore.Signal());
    waiter.join();
    EXPECT_TRUE(results[1].load()) << "the signal, taken";
    EXPECT_FALSE(semaphore.TryTake()) << "and only once";
    // A signal given when nobody sleeps waits for the next look.
    EXPECT_FALSE(semaphore.Signal());
    EXPECT_FALSE(semaphore.Nudge());
    // The signal is still there although a nudge came after it, so a nudge neither takes a signal
    // nor adds one.
    EXPECT_TRUE(semaphore.TryTake());
    semaphore.Destroy();
}

TEST(GfxDeviceClient, CPUFencesWaitUntilTheRenderThreadPassedThem)
{
    {
        // The inner block takes down the threaded client before the one without a render thread is
        // made further down.
        ClientScope scope(true);
        GfxDeviceClient& client = *scope.client;
        EXPECT_EQ(1u, client.GetNextCPUFence());
        LogCapture log;
        // This fence has been numbered but not yet inserted, so the render thread would never pass
        // it. The client must report an error and return instead of waiting for ever.
        client.WaitOnCPUFence(client.GetNextCPUFence());
        EXPECT_EQ(std::vector<std::string>{"CPU fence is invalid or very old!"}, log.Lines(LogType_Error));
        client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
        const uint32_t fence = client.InsertCPUFence();
        EXPECT_EQ(1u, fence);
        // The fence lies behind the clear in the queue, so once the wait returns the clear has
        // run, without a `FinishRendering`. The second wait on the same fence, already passed, has
        // to return at once.
        client.WaitOnCPUFence(fence);
        EXPECT_GE(client.GetWorker()->GetExecutedCPUFence(), fence);
        EXPECT_EQ(1u, scope.real->Calls("Clear").size()) << "the work before the fence is done";
        client.WaitOnCPUFence(fence);
    }
    ClientScope direct(false);
    // Without a render thread the fences stay at 0, and a wait returns whatever number it is
    // given, because the calls have already run on this thread.
    EXPECT_EQ(0u, direct.client->InsertCPUFence());
    EXPECT_EQ(0u, direct.client->GetNextCPUFence());
    direct.client->WaitOnCPUFence(5);
}

TEST(GfxDeviceClient, OwnershipMovesTheRealDeviceToTheMainThreadAndBack)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    const std::thread::id main = std::this_thread::get_id();
    // Creating the client may already have moved the binding, so the hand-overs below are counted
    // from here and not from zero.
    const size_t acquiresBefore = scope.real->Calls("AcquireThreadOwnership").size();
    // Acquired twice on purpose. The pair nests: only the outer release gives the device back, so
    // it takes two releases before the client queues commands again.
    client.AcquireThreadOwnership();
    client.AcquireThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    EXPECT_FALSE(client.IsSerializing());
    // Made while the main thread owns the device, so it is called directly and noted on this
    // thread. The clear after the last release is queued and must be noted on the render thread.
    client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    client.ReleaseThreadOwnership();
    EXPECT_FALSE(client.IsSerializing()) << "the inner release keeps the device";
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    client.FinishRendering();

    const std::vector<RecordingDevice::Call> clears = scope.real->Calls("Clear");
    ASSERT_EQ(2u, clears.size());
    EXPECT_TRUE(clears[0].thread == main);
    EXPECT_FALSE(clears[1].thread == main);
    // One hand-over each way for the nested pair: the main thread took the
    // binding once, the render thread took it back once.
    const std::vector<RecordingDevice::Call> acquires = scope.real->Calls("AcquireThreadOwnership");
    ASSERT_EQ(acquiresBefore + 2, acquires.size());
    EXPECT_TRUE(acquires[acquiresBefore].thread == main);
    EXPECT_FALSE(acquires[acquiresBefore + 1].thread == main);
}

TEST(GfxDeviceClient, CallsWithoutACommandRunOnTheMainThreadAfterEverythingQueued)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    Matrix4x4f world;
    world.SetIdentity();
    client.SetWorldMatrix(world);
    // The client has no command for this call, so the main thread makes it on the real device. It
    // must first let the queue run empty, or the call would be noted ahead of the clear and the
    // matrix that were queued earlier.
    client.GetNativeTexturePointer(TextureID(5));
    EXPECT_TRUE(client.IsSerializing()) << "the borrowed binding went back to the render thread";
    client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    client.FinishRendering();
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::string> order;
    // Other calls, such as the ownership hand-overs, are left out; the order and the thread of
    // these three names are what counts.
    for (const RecordingDevice::Call& call : scope.real->AllCalls())
        if (call.name == "Clear" || call.name == "SetWorldMatrix" || call.name == "GetNativeTexturePointer")
            order.push_back(call.name + (call.thread == main ? " on main" : " on render"));
    EXPECT_EQ(
        (std::vector<std::string>{"Clear on render", "SetWorldMatrix on render", "GetNativeTexturePointer on main", "Clear on render"}),
        order);
}

TEST(GfxDeviceClient, CommandsWithoutAHandlerAreReportedAndSkipped)
{
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    const uint32_t unknown[] = {10002, 10008, 10103, 10120, 10125, 10128, 10136, 10156, 10157, 10000, 10160};
    ThreadedStreamBuffer& ring = client.GetCommandQueue();
    LogCapture log;
    client.Clear(kGfxClearColor, ColorRGBAf(), 1.0f, 0);
    // Bare ids with no data behind them, written straight into the ring. The reader has to take
    // just the id of a command it does not know. If it read further, it would swallow the next id
    // and the error list would come out shorter.
    for (uint32_t id : unknown)
        gfxstream::Write<uint32_t>(ring, id);
    client.FinishRendering();
    std::vector<std::string> expected;
    // The clear before them is the last command for the first report. After that an unhandled id
    // counts as the last command too, so the report for 10008 names 10002.
    uint32_t last = kGfxCmd_Clear;
    for (uint32_t id : unknown)
    {
        expected.push_back("Gfx command not handled: " + std::to_string(id) + " (Last command: " + std::to_string(last) + ")");
        last = id;
    }
    EXPECT_EQ(expected, log.Lines(LogType_Error));
    EXPECT_EQ(1u, scope.real->Calls("Clear").size()) << "the stream stays in step";
}
} // namespace

namespace
{
// Every call a device client encodes beyond the frame basics, made once;
// returns what the client handed back to the caller.
std::string RunEncodedCalls(GfxDeviceClient& client)
{
    // Collects what the client hands back, section by section. The text must not contain addresses
    // or anything else that depends on the mode, because the two runs are compared as strings.
    std::ostringstream results;
    const uint8_t texels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    client.SetTextureParams(TextureID(21), kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 4, true, kTexColorSpaceLinear);
    client.UploadTexture2D(TextureID(21), kTexDim2D, texels, 12, 3, 1, kTexFormatRGBA32, 1, 0, kTexUsageNone, kTexColorSpaceLinear);
    // The upload without data is a second case of the same call. `UploadTexture2D` thus arrives
    // twice and is absent from the list of calls expected once; the same goes for the two tile
    // uploads below.
    client.UploadTexture2D(TextureID(22), kTexDim2D, nullptr, 0, 4, 4, kTexFormatRGBA32, 1, 0, kTexUsageNone, kTexColorSpaceLinear);
    client.UploadTextureSubData2D(TextureID(21), texels, 4, 0, 1, 0, 1, 1, kTexFormatRGBA32, kTexColorSpaceLinear);
    client.UploadTextureCube(TextureID(23), texels, 12, 2, 1, kTexFormatRGBA32, 1, 0, kTexColorSpaceLinear);
    client.UploadTexture3D(TextureID(24), texels, 8, 1, 1, 2, kTexFormatRGBA32, 1, 0);
    // The device answers through pointers, so the client needs the real values before it can
    // return, even when a render thread makes the texture.
    int tileWidth = 0, tileHeight = 0;
    client.CreateSparseTexture(TextureID(25), 64, 64, kTexFormatRGBA32, 1, kTexColorSpaceLinear, &tileWidth, &tileHeight);
    results << "tile " << tileWidth << "x" << tileHeight << ";";
    client.UploadSparseTextureTile(TextureID(25), 1, 2, 0, texels, 12, 12);
    client.UploadSparseTextureTile(TextureID(25), 1, 2, 0, nullptr, 0, 0);
    client.RegisterNativeTexture(TextureID(26), 12345);
    client.UnregisterNativeTexture(TextureID(26));

    RenderSurfaceHandle color = client.CreateRenderColorSurface(TextureID(30), 16, 8, 1, 1, kTexDim2D, 0, 0);
    RenderSurfaceHandle depth = client.CreateRenderDepthSurface(TextureID(31), 16, 8, 1, kTexDim2D, kDepthFormat24, 0);
    GfxRenderTargetSetup setup;
    // The setup holds the client's surfaces; the real device must get its own ones in their place,
    // which the notes show as "made 1".
    setup.color[0] = static_cast<RenderSurfaceBase*>(color.object);
    setup.colorCount = 1;
    setup.depth = static_cast<RenderSurfaceBase*>(depth.object);
    setup.mipLevel = 2;
    client.SetRenderTargets(setup);
    // The client must report the surface the caller passed in, so the comparison is with the
    // client's object and not with the real one.
    results << "active " << (client.GetActiveRenderColorSurface(0).object == color.object) << ";";
    client.SetSurfaceFlags(color, 3, 1);
    client.DiscardContents(color);
    client.ResolveColorSurface(color, color);
    client.ResolveDepthIntoTexture(color, depth);
    client.GrabIntoRenderTexture(color, RenderSurfaceHandle(), 1, 2, 3, 4);
    // Starts at zero, so the 77 in the result can only come from the device's readback.
    uint8_t pixel[4] = {};
    ImageReference image(1, 1, 4, kTexFormatRGBA32, pixel);
    results << "readback " << client.ReadbackImage(image, 1, 2, 1, 1, 0, 0) << " " << int(pixel[0]) << ";";
    // The back buffer is made the target again before the two surfaces are destroyed, so no
    // destroyed surface is left bound.
    GfxRenderTargetSetup backBuffer;
    backBuffer.color[0] = client.GetBackBufferColorSurface();
    backBuffer.colorCount = 1;
    backBuffer.depth = client.GetBackBufferDepthSurface();
    client.SetRenderTargets(backBuffer);
    client.DestroyRenderSurface(color);
    client.DestroyRenderSurface(depth);
    // Destroying takes the handle by reference and must leave it invalid, hence the "destroyed 00"
    // that the caller expects.
    results << "destroyed " << color.IsValid() << depth.IsValid() << ";";
    client.SetActiveContext(reinterpret_cast<void*>(0x40));

    MaterialPropertyBlock::Property property{7, 1, 4, 0, 0, 1, 0};
    float values[4] = {0.5f, 1.5f, 2.5f, 3.5f};
    client.SetMaterialProperties(MaterialPropertyBlock(&property, 1, values, 4));
    CreateGpuProgramOutput output;
    client.CreateGpuProgram("void main() {}", output);
    // A table with no program for any stage. This reaches the real device as one
    // `SetShadersThreadable`, and the vertex stage must be reported as not active.
    Kromel::SubProgram* none[kShaderTypeCount] = {};
    Kromel::ShaderPassContext context;
    client.SetShadersMainThread(none, nullptr, context);
    results << "shader active " << client.IsShaderActive(kShaderVertex) << ";";
    client.SetConstantBufferInfo(3, 64);

    client.AddStaticBatchStats(1, 2, 3);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    client.BeginDynamicBatching(channels, 5, 24, nullptr, 100, 200, kPrimitiveTriangles);
    VertexBuffer* vertices = client.CreateVertexBuffer();
    VertexStreamSource stream;
    stream.buffer = vertices;
    stream.stride = 12;
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(4.0f, 5.0f, 6.0f));
    const uint16_t indices[3] = {0, 1, 2};
    // The render thread reads the caller's vertices and indices in place.
    uint8_t vertexBytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The buffer is described by pointer and size, and its bytes are read later on the render
    // thread. Both this array and `indices` are locals, which is allowed because `FinishRendering`
    // runs before the function returns.
    VertexBufferData data;
    data.buffer = vertexBytes;
    data.bufferSize = sizeof(vertexBytes);
    data.vertexCount = 4;
    client.DynamicBatchMesh(matrix, data, 1, 3, indices, 3, 2);
    const SpriteVertex sprite[1] = {{Vector3f(1, 2, 3), Vector2f(0.25f, 0.5f)}};
    client.DynamicBatchSprite(matrix, sprite, 1, indices, 3, ColorRGBA32(1, 2, 3, 4));
    // The billboard pointers cross as they are, the instance floats as a copy.
    const void* billboards[4] = {reinterpret_cast<void*>(0x100), nullptr, nullptr, reinterpret_cast<void*>(0x400)};
    const float instances[8] = {1, 2, 3, 0, 5, 6, 7, 8};
    client.DynamicBatchBillboards(billboards, 4, instances, 8);
    client.EndDynamicBatching(kTransformNonUniformScale);
    client.AddBatchingStats(4, 5, 6);
    client.AddSetPassStat();

    // The client may hand out a pointer of its own here. What counts is that the later calls reach
    // the device with the buffer it made itself, which its notes show as 1.
    void* pose = client.CreateGPUSkinPoseBuffer();
    Matrix4x4f bones[2];
    bones[0].SetIdentity();
    bones[1].SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    client.UpdateSkinPoseBuffer(pose, bones, 2);
    client.SkinOnGPU(stream, vertices, pose, nullptr, 3, 2, 0x11, true);
    client.DeleteGPUSkinPoseBuffer(pose);
    client.DeleteVertexBuffer(vertices);

    client.ResetFrameStats();
    client.SaveDrawStats();
    client.RestoreDrawStats();

    const uint8_t code[6] = {9, 8, 7, 6, 5, 4};
    ComputeProgramHandle program = client.CreateComputeProgram(code, sizeof(code));
    client.SetComputeProgram(program);
    client.DispatchComputeProgram(program, 1, 2, 3);
    const uint32_t sizes[2] = {16, 32};
    // The handles are filled in by the create call and passed on to the update and destroy calls;
    // after the destroy both must be invalid.
    ConstantBufferHandle buffers[2];
    client.CreateComputeConstantBuffers(2, sizes, buffers);
    const uint8_t constants[8] = {1, 1, 2, 3, 5, 8, 13, 21};
    const uint32_t offsets[2] = {0, 4};
    const int bindPoints[2] = {0, 1};
    client.UpdateComputeConstantBuffers(2, buffers, 3, sizeof(constants), constants, sizes, offsets, bindPoints);
    const TextureID textures[1] = {TextureID(40)};
    const int texBind[1] = {2};
    const unsigned samplers[1] = {7};
    const ComputeBufferID inBuffers[1] = {9};
    const int inBind[1] = {3};
    const ComputeBufferID outBuffers[1] = {10};
    const TextureID outTextures[1] = {TextureID(41)};
    const uint32_t outBind[1] = {4};
    client.UpdateComputeResources(1, textures, texBind, 1, samplers, 1, inBuffers, inBind, 1, outBuffers, outTextures, outBind);
    client.CreateComputeBuffer(9, 100, 16, 2);
    client.SetComputeBufferData(9, code, sizeof(code));
    // Zeroed first. The last of the 5 bytes is checked, so the whole range has to come back before
    // the call returns.
    uint8_t readBack[5] = {};
    client.GetComputeBufferData(9, readBack, sizeof(readBack));
    results << "compute data " << int(readBack[4]) << ";";
    client.CopyComputeBufferCount(9, 10, 8);
    client.SetRandomWriteTargetTexture(1, TextureID(42));
    client.SetRandomWriteTargetBuffer(2, 10);
    client.ClearRandomWriteTargets();
    client.DrawNullGeometryIndirect(kPrimitivePoints, 10, 16);
    client.DestroyComputeBuffer(9);
    // Id 0 must not get as far as the real device: the test expects `DestroyComputeBuffer` exactly
    // once, and that is the call for id 9.
    client.DestroyComputeBuffer(0);
    client.DestroyComputeConstantBuffers(2, buffers);
    results << "cb handles " << buffers[0].IsValid() << buffers[1].IsValid() << ";";
    client.DestroyComputeProgram(program);
    results << "program " << program.IsValid() << ";";
    // Everything queued has to run before the local arrays go out of scope and before the caller
    // copies the call list.
    client.FinishRendering();
    return results.str();
}

// The same calls through a client without and with a render thread reach
// the real device in the same order with the same values, on the main thread
// or on the render thread, and hand the caller the same results.
TEST(GfxDeviceClient, EncodedCallsReachTheRealDeviceAlikeInBothModes)
{
    // Indexed by the bool `threaded`: element 0 is the run without a render thread, element 1 the
    // run with one.
    std::vector<std::string> seen[2], errors[2];
    std::string results[2];
    for (bool threaded : {false, true})
    {
        ClientScope scope(threaded);
        // Calls made while the client was being created are skipped, since they need not be the
        // same in both modes.
        const size_t before = scope.real->AllCalls().size();
        LogCapture log;
        results[threaded] = RunEncodedCalls(*scope.client);
        errors[threaded] = log.Lines(LogType_Error);
        const std::thread::id main = std::this_thread::get_id();
        const std::vector<RecordingDevice::Call> calls = scope.real->AllCalls();
        for (size_t i = before; i < calls.size(); ++i)
        {
            if (calls[i].name == "FinishRendering")
                continue;
            seen[threaded].push_back(calls[i].name + "(" + calls[i].values + ")");
            EXPECT_EQ(!threaded, calls[i].thread == main) << calls[i].name << " threaded=" << threaded;
        }
    }
    // Order, names and values must all be equal, and the thread was checked call by call above.
    // Later checks look at the threaded run alone, which this comparison makes enough for both.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(errors[0], errors[1]) << "the null device's own complaints only";
    EXPECT_EQ("tile 32x16;active 1;readback 1 77;destroyed 00;shader active 0;compute data 90;cb handles 00;program 0;", results[1]);
    // Each encoded call arrives once.
    for (const char* name : {"SetTextureParams",
                             "UploadTextureSubData2D",
                             "UploadTextureCube",
                             "UploadTexture3D",
                             "CreateSparseTexture",
                             "RegisterNativeTexture",
                             "UnregisterNativeTexture",
                             "CreateRenderColorSurface",
                             "CreateRenderDepthSurface",
                             "SetSurfaceFlags",
                             "DiscardContents",
                             "ResolveColorSurface",
                             "ResolveDepthIntoTexture",
                             "GrabIntoRenderTexture",
                             "ReadbackImage",
                             "SetActiveContext",
                             "SetMaterialProperties",
                             "CreateGpuProgram",
                             "SetShadersThreadable",
                             "SetConstantBufferInfo",
                             "AddStaticBatchStats",
                             "BeginDynamicBatching",
                             "DynamicBatchMesh",
                             "DynamicBatchSprite",
                             "DynamicBatchBillboards",
                             "EndDynamicBatching",
                             "AddBatchingStats",
                             "AddSetPassStat",
                             "CreateGPUSkinPoseBuffer",
                             "UpdateSkinPoseBuffer",
                             "SkinOnGPU",
                             "DeleteGPUSkinPoseBuffer",
                             "ResetFrameStats",
                             "SaveDrawStats",
                             "RestoreDrawStats",
                             "CreateComputeProgram",
                             "SetComputeProgram",
                             "DispatchComputeProgram",
                             "CreateComputeConstantBuffers",
                             "UpdateComputeConstantBuffers",
                             "UpdateComputeResources",
                             "CreateComputeBuffer",
                             "SetComputeBufferData",
                             "GetComputeBufferData",
                             "CopyComputeBufferCount",
                             "SetRandomWriteTargetTexture",
                             "SetRandomWriteTargetBuffer",
                             "ClearRandomWriteTargets",
                             "DrawNullGeometryIndirect",
                             "DestroyComputeBuffer",
                             "DestroyComputeConstantBuffers",
                             "DestroyComputeProgram"})
        EXPECT_EQ(1, std::count_if(seen[1].begin(), seen[1].end(),
                                   [&](const std::string& call)
                                   { return call.compare(0, std::strlen(name) + 1, std::string(name) + "(") == 0; }))
            << name;
    // The render-target setups named the made surfaces, then the back buffer.
    std::vector<std::string> setups;
    // 17 is the length of "SetRenderTargets(" with its bracket. The call is made twice and is
    // therefore checked here, with its values, and not in the list of calls that arrive once.
    for (const std::string& call : seen[1])
        if (call.compare(0, 17, "SetRenderTargets(") == 0)
            setups.push_back(call);
    EXPECT_EQ((std::vector<std::string>{"SetRenderTargets(1|made 1|made 1|2|)", "SetRenderTargets(1|back colour|back depth|0|)"}), setups);
}

// Counts that size the 16-entry local tables are clamped with an error, on
// the client and in the stream (whose dropped entries are still read).
TEST(GfxDeviceClient, LocalTableCountsAreClampedWithAnError)
{
    for (bool threaded : {false, true})
    {
        ClientScope scope(threaded);
        GfxDeviceClient& client = *scope.client;
        LogCapture log;
        // Four entries more than the table holds. The vectors have all 20, so whatever the client
        // does with the extra ones stays inside the caller's memory.
        std::vector<uint32_t> sizes(20, 16);
        std::vector<ConstantBufferHandle> buffers(20);
        client.CreateComputeConstantBuffers(20, sizes.data(), buffers.data());
        client.DestroyComputeConstantBuffers(20, buffers.data());
        client.FinishRendering();
        EXPECT_EQ((std::vector<std::string>{"Too many constant buffers in one device call: 20 (at most 16)",
                                            "Too many constant buffers in one device call: 20 (at most 16)"}),
                  log.Lines(LogType_Error))
            << threaded;
        // Entry 15 is the last one inside the limit and entry 16 the first one beyond it; both
        // have to be invalid after the destroy.
        EXPECT_TRUE(buffers[15].IsValid() == false && buffers[16].IsValid() == false);
        const std::vector<RecordingDevice::Call> creates = scope.real->Calls("CreateComputeConstantBuffers");
        ASSERT_EQ(1u, creates.size());
        // The text starts with the count, so finding "16|" at position 0 shows that the device was
        // asked for 16 buffers and not for 20.
        EXPECT_EQ(0u, creates[0].values.find("16|")) << creates[0].values;
    }
    // A count in the stream beyond the table: the extra entries are read and
    // dropped, and the commands after it still run.
    ClientScope scope(true);
    GfxDeviceClient& client = *scope.client;
    LogCapture log;
    ThreadedStreamBuffer& ring = client.GetCommandQueue();
    // Writes the command by hand in the order the reader expects: id, count, then one pointer per
    // buffer. The client's own function would have cut the count to 16 and the reader's check
    // would never be reached.
    gfxstream::Write<uint32_t>(ring, kGfxCmd_DestroyComputeConstantBuffers);
    gfxstream::Write<uint32_t>(ring, 40);
    for (int i = 0; i < 40; ++i)
        gfxstream::Write<void*>(ring, nullptr);
    // Stands right behind the 40 pointers. If the reader stopped after 16, it would take the other
    // 24 for commands; the colour arriving intact shows that it read past them.
    client.Clear(kGfxClearColor, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 1.0f, 0);
    client.FinishRendering();
    // The text says "device command" where the client's own check says "device call", so it is
    // clear which of the two checks spoke.
    EXPECT_EQ(std::vector<std::string>{"Too many constant buffers in one device command: 40 (at most 16)"}, log.Lines(LogType_Error));
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), scope.real->lastClearColor);
    ASSERT_EQ(1u, scope.real->Calls("DestroyComputeConstantBuffers").size());
    EXPECT_EQ(0u, scope.real->Calls("DestroyComputeConstantBuffers")[0].values.find("16|"));
}
} // namespace

/*
 * Turns meshes, text, sprites and procedural geometry into device draws. The single-mesh helpers
 * fetch a mesh's buffers for the shader's channels, pick a submesh's range and issue it.
 * RenderMultipleMeshes walks an instance array once and, at each position, tries a static-batch
 * run, then a dynamic batch whose vertices are transformed one instance at a time, then a plain
 * draw. The state they share is that of the device: matrices, material properties and the shaders
 * in use, so it must be set up before these calls. Text on OpenGL and sprites instead fill a chunk
 * of the dynamic buffer, release it and then draw it.
 */
#include "Runtime/Graphics/DrawUtil.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// True when either tessellation stage is bound. The answer is passed on to
// GetSubMeshDrawBuffersRange, so it has to be asked while the shaders of the coming draw are set.
bool IsTessellationActive(GfxDevice& device)
{
    return device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
}

// Primitives of an index count drawn with a topology.
int PrimitiveCount(GfxPrimitiveType topology, int indices)
{
    // Used for statistics. 36 indices give 12 triangles as a list but 34 as a strip; a strip too
    // short for one primitive gives 0 rather than a negative count.
    switch (topology)
    {
    case kPrimitiveTriangles:
        return indices / 3;
    case kPrimitiveTriangleStrip:
        return std::max(indices - 2, 0);
    case kPrimitiveQuads:
        return indices / 4;
    case kPrimitiveLines:
        return indices / 2;
    case kPrimitiveLineStrip:
        return std::max(indices - 1, 0);
    case kPrimitivePoints:
        return indices;
    default:
        return 0;
    }
}

// Borrows the device's view and world matrices for the draw and puts them back, so a caller in the
// middle of rendering sees no change. The -1 case is handled here because DrawMeshRaw would clamp
// -1 to submesh 0.
void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int transformType, int subsetIndex)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // Under the view of the camera rendering now (a destroyed camera counts as none).
    IRenderManager* manager = GetIRenderManager();
    // Without a manager or a current camera, the view already on the device is used.
    if (Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr)
        device.SetViewMatrix(manager->GetWorldToCameraMatrix(*camera));
    SetupObjectMatrix(matrix, transformType);
    if (subsetIndex == -1)
    {
        for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawUtil::DrawMeshRaw(channels, mesh, static_cast<int>(i), 0);
    }
    else
        DrawUtil::DrawMeshRaw(channels, mesh, subsetIndex, 0);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// What RenderMultipleMeshes needs of one instance's renderer.
struct InstanceMesh
{
    Mesh* mesh = nullptr;
    Mesh* additionalStreams = nullptr;
    int staticBatchIndex = 0;
};

// Tells whether the instance can be drawn at all, and from which mesh. False for a null renderer,
// for any type other than the two below and for a renderer without a mesh; callers must not use
// out then.
bool GetInstanceMesh(const BatchInstanceData& instance, InstanceMesh& out)
{
    BaseRenderer* renderer = instance.renderer;
    if (renderer == nullptr)
        return false;
    const int type = renderer->GetRendererType();
    if (type == kRendererMesh)
    {
        // The type test above is what makes this downcast valid; it goes through Renderer, the
        // class between the two.
        const MeshRenderer* meshRenderer = static_cast<const MeshRenderer*>(static_cast<Renderer*>(renderer));
        out.mesh = meshRenderer->GetMeshUsedForRendering();
        // A reference to no object names no mesh: no lookup for it.
        out.additionalStreams =
            meshRenderer->GetAdditionalVertexStreamsInstanceID() != 0 ? meshRenderer->GetAdditionalVertexStreams() : nullptr;
        out.staticBatchIndex = meshRenderer->GetMeshStaticBatchIndex();
        return out.mesh != nullptr;
    }
    // A one-frame mesh draw: its own mesh, never statically batched.
    if (type == kRendererIntermediate)
    {
        out.mesh = static_cast<IntermediateRenderer*>(renderer)->GetMesh();
        out.additionalStreams = nullptr;
        out.staticBatchIndex = 0;
        return out.mesh != nullptr;
    }
    return false;
}

// With 3 submeshes, -1 becomes 0 and 7 becomes 2, so a stale index still draws something. Each
// path uses this same rule, which keeps batched and single draws on the same submesh.
int ClampSubset(const Mesh& mesh, int subset)
{
    const int count = static_cast<int>(mesh.GetSubMeshCount());
    // std::clamp needs its upper bound not to be below the lower one, and count - 1 would be -1
    // here.
    if (count == 0)
        return 0;
    return std::clamp(subset, 0, count - 1);
}

// Counts from the same range, with the same tessellation flag, that the static batch draw asks
// for, so the limit is tested against the kind of range really submitted.
uint32_t JoinedIndexCount(const Mesh& mesh, int subset, bool tessellation)
{
    const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(ClampSubset(mesh, subset), tessellation);
    return range.indexCount;
}

// Whether two sets of buffers can be bound as one. The stream counts are compared first, so the
// loop over a's streams stays within b's as well.
bool SameStreams(const MeshBuffers& a, const MeshBuffers& b)
{
    if (a.indexBufferHandle != b.indexBufferHandle || a.streamCount != b.streamCount || a.declaration != b.declaration)
        return false;
    for (int s = 0; s < a.streamCount; ++s)
        if (a.streams[s].buffer != b.streams[s].buffer || a.streams[s].stride != b.streams[s].stride)
            return false;
    return true;
}

// Submits the whole run in one DrawBuffers call with a range per instance. One world matrix, that
// of the first instance, serves them all, and so does the one set of buffers; the caller has ended
// the run where streams differ.
void RenderStaticBatchDrawRanges(Mesh& mesh, const MeshBuffers& buffers, const BatchInstanceData* instances, int count,
                                 const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(instances[0].xform, kTransformNoScale);
    const bool tessellation = IsTessellationActive(device);
    // Up to 82 ranges on the stack; longer runs from temporary memory.
    DrawBuffersRange stackRanges[82];
    // Declared outside the branch because ranges may point into it until DrawBuffers has been
    // called.
    dynamic_array<DrawBuffersRange> heapRanges(kMemTempAlloc);
    DrawBuffersRange* ranges = stackRanges;
    if (count > 82)
    {
        // The entries start out uninitialised; the loop below writes all count of them before the
        // device reads any.
        heapRanges.resize_uninitialized(static_cast<size_t>(count));
        ranges = heapRanges.data();
    }
    int primitives = 0;
    int vertices = 0;
    for (int i = 0; i < count; ++i)
    {
        ranges[i] = mesh.GetSubMeshDrawBuffersRange(ClampSubset(mesh, instances[i].subsetIndex), tessellation);
        primitives += PrimitiveCount(ranges[i].topology, static_cast<int>(ranges[i].indexCount));
        vertices += static_cast<int>(ranges[i].vertexCount);
    }
    device.DrawBuffers(buffers.indexBufferHandle, buffers.streams, buffers.streamCount, ranges, count, buffers.declaration, channels);
    device.AddStaticBatchStats(primitives, vertices, count);
}

// Draws one instance with its own property block and matrix. The renderer is not null here,
// because GetInstanceMesh has accepted the instance, and the caller has checked that the buffers
// have an index buffer.
void RenderSingle(const BatchInstanceData& instance, const InstanceMesh& im, const MeshBuffers& buffers, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    if (const MaterialPropertyBlock* block = instance.renderer->GetCustomProperties())
        device.SetMaterialProperties(*block);
    SetupObjectMatrix(instance.xform, instance.xformType);
    DrawUtil::DrawMeshBuffersRaw(buffers, *im.mesh, channels, instance.subsetIndex, 0);
}

// ---- dynamic batching

const uint32_t kColorBit = 1u << kShaderChannelColor;
// Channels a dynamic batch carries over in the format the meshes store them in, unlike position,
// normal and tangent, which are written as floats. The loops over this block count from colour to
// the fourth texture coordinate.
const uint32_t kCopiedChannelBits = (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) |
                                    (1u << kShaderChannelTexCoord2) | (1u << kShaderChannelTexCoord3);

// The shader's channels, with every channel between the lowest and highest
// used colour or texture coordinate added, so the copied block has no gap.
uint32_t RequestedChannels(const ChannelAssigns& channels)
{
    uint32_t requested = channels.GetTargetMap();
    const uint32_t middle = requested & kCopiedChannelBits;
    if (middle != 0)
    {
        // For a middle of binary 101000, lo is 3 and hi is 31 - 26 = 5, so bit 4 is added and the
        // block becomes 111000.
        const int lo = std::countr_zero(middle);
        const int hi = 31 - std::countl_zero(middle);
        for (int c = lo; c <= hi; ++c)
            requested |= 1u << c;
    }
    return requested;
}

// One instance as a dynamic batch sees it.
struct BatchCandidate
{
    Mesh* mesh = nullptr;
    // This and indices point into the mesh's own data, so a candidate is good only while the mesh
    // stays unchanged.
    const SubMesh* submesh = nullptr;
    const uint16_t* indices = nullptr;
    // The requested channels the mesh really has. All members of a batch must agree on it, since
    // they share one vertex layout.
    uint32_t offered = 0;
};

// The last mesh and submesh that passed GetBatchCandidate in one
// RenderMultipleMeshes call (whose requested channels stay the same), with
// whether its vertices can be transformed: the instances of a run mostly
// share one mesh, which nothing changes while the run is drawn.
struct BatchCandidateMemo
{
    const Mesh* mesh = nullptr;
    // The index as the instance gave it, before clamping. Two different indices that clamp to the
    // same submesh are simply checked again.
    int subsetIndex = 0;
    BatchCandidate candidate;
    // Kept apart from the candidate: a mesh can pass every other check and still be unfit for
    // transforming. After a true result from GetBatchCandidate or GetMeshBatchCandidate this
    // describes the mesh just accepted; after a false one it still describes an older mesh.
    bool transformable = false;
};

// The instance's mesh when the instance itself (its matrix and renderer) lets
// it join a dynamic batch; null otherwise.
Mesh* BatchableInstanceMesh(const BatchInstanceData& instance)
{
    // A mirroring matrix reverses the winding of triangles, and a batch is ended with one
    // transform type for all its instances, so a mirrored one could not be told apart.
    if ((instance.xformType & kTransformMirrored) != 0)
        return nullptr;
    InstanceMesh im;
    // Static instances have their own path, and additional streams would be lost, because a batch
    // reads only the mesh's own vertex data.
    if (!GetInstanceMesh(instance, im) || im.staticBatchIndex != 0 || im.additionalStreams != nullptr)
        return nullptr;
    return im.mesh;
}

// Whether the mesh of an instance that may join a dynamic batch
// (BatchableInstanceMesh) can join one at all; fills the candidate.
bool GetMeshBatchCandidate(const BatchInstanceData& instance, Mesh* instanceMesh, uint32_t requested, int requestedCount,
                           BatchCandidate& out, BatchCandidateMemo& memo)
{
    // instanceMesh is never null here, so an empty memo cannot match. The matrix and renderer are
    // not covered by the memo; BatchableInstanceMesh tests them for every instance.
    if (instanceMesh == memo.mesh && instance.subsetIndex == memo.subsetIndex)
    {
        out = memo.candidate;
        return true;
    }
    Mesh& mesh = *instanceMesh;
    // Batching reads vertices from memory, so a mesh without vertex data there can only be drawn
    // from its buffers.
    if (mesh.GetVertexData().GetDataPtr() == nullptr || mesh.GetSubMeshCount() == 0)
        return false;
    const int subset = ClampSubset(mesh, instance.subsetIndex);
    const SubMesh& sm = mesh.GetSubMesh(static_cast<uint32_t>(subset));
    // Transforming costs time per vertex and channel, so both are bounded: 100 vertices with 4
    // requested channels count as 400 against the product limit. Channels added to fill gaps count
    // too.
    if (sm.topology == kPrimitiveLineStrip || sm.vertexCount > kDynamicBatchingMaxVertices ||
        sm.vertexCount * static_cast<uint32_t>(requestedCount) > kDynamicBatchingMaxVertexChannelProduct)
        return false;
    // The largest list allowed has 31999 indices and the largest strip 32000. An empty submesh is
    // left out as it would add nothing.
    if (sm.indexCount > 31999u + (sm.topology == kPrimitiveTriangleStrip ? 1u : 0u) || sm.indexCount == 0)
        return false;
    // The submesh's indices must lie in the index buffer (their values were
    // checked when the mesh was loaded).
    const uint16_t* indices = mesh.GetSubMeshBuffer16(subset);
    // Summed in 64 bits so that large values cannot wrap past the test. A submesh at byte 600 with
    // 36 indices of two bytes ends at byte 672, which must not exceed the buffer's size.
    if (indices == nullptr || uint64_t(sm.firstByte) + uint64_t(sm.indexCount) * 2 > mesh.GetSharedMeshData().m_IndexBuffer.size())
        return false;
    // The same test makes RenderMultipleMeshes skip an instance, so a mesh that is not drawn alone
    // does not slip in through a batch.
    if (mesh.GetMeshBuffers(requested, nullptr).indexBufferHandle == nullptr)
        return false;
    out.mesh = &mesh;
    out.submesh = &sm;
    out.indices = indices;
    out.offered = requested & mesh.GetAvailableChannels();
    VertexBufferData data;
    mesh.GetVertexBufferData(data);
    // The memo is written only once every check has passed, and all fields together, so it never
    // mixes two meshes.
    memo.mesh = &mesh;
    memo.subsetIndex = instance.subsetIndex;
    memo.candidate = out;
    memo.transformable = CanTransformVertices(data, out.offered);
    return true;
}

// Whether the instance can join a dynamic batch at all; fills the candidate.
bool GetBatchCandidate(const BatchInstanceData& instance, uint32_t requested, int requestedCount, BatchCandidate& out,
                       BatchCandidateMemo& memo)
{
    Mesh* mesh = BatchableInstanceMesh(instance);
    return mesh != nullptr && GetMeshBatchCandidate(instance, mesh, requested, requestedCount, out, memo);
}

// The batch layout takes these formats from its first mesh, so a mesh storing, say, two half
// floats where the first has two floats must not join. Position, normal and tangent need no test,
// as they are converted to floats.
bool SameCopiedFormats(const Mesh& a, const Mesh& b, uint32_t requested)
{
    const ChannelInfo* ca = a.GetVertexData().GetChannels();
    const ChannelInfo* cb = b.GetVertexData().GetChannels();
    for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord3; ++c)
    {
        if ((requested & (1u << c)) == 0)
            continue;
        if (ca[c].format != cb[c].format || ca[c].dimension != cb[c].dimension)
            return false;
    }
    return true;
}

// Indices the instance takes up in a batch. Strips need extra indices to link them into one: a
// 20-index list costs 20, a 20-index strip costs 20 plus the join indices.
uint32_t JoinCost(const BatchCandidate& c)
{
    return c.submesh->indexCount + (c.submesh->topology == kPrimitiveTriangleStrip ? uint32_t(kDynamicBatchingStripJoinIndices) : 0u);
}

// Draws the run as one dynamic batch; false when it cannot be set up (the
// caller then draws the instances alone).
bool DrawDynamicBatch(const BatchInstanceData* instances, const BatchCandidate* candidates, int count, uint32_t requested,
                      const ChannelAssigns& channels, uint32_t totalVertices, uint32_t totalIndices)
{
    // The first candidate can stand for the run because the caller admits only members with the
    // same topology, offered channels and copied formats.
    const BatchCandidate& first = candidates[0];
    // White is filled in only if the shader reads colour, the meshes have none and the device
    // demands the channel; otherwise the channel stays out of the vertices.
    const bool addColor =
        (requested & kColorBit) != 0 && (first.offered & kColorBit) == 0 && (gGraphicsCaps.requiredShaderChannels & kColorBit) != 0;
    const uint32_t mask = first.offered | (addColor ? kColorBit : 0u);
    // The layout TransformVertices writes: float position and normal, the
    // colour (copied or white), texture coordinates as the meshes have them,
    // a float tangent.
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    const ChannelInfo* meshChannels = first.mesh->GetVertexData().GetChannels();
    layout.channels[kShaderChannelVertex] = {kFormatFloat32, 3};
    layout.channels[kShaderChannelNormal] = {kFormatFloat32, 3};
    layout.channels[kShaderChannelTangent] = {kFormatFloat32, 4};
    for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord3; ++c)
        if ((first.offered & (1u << c)) != 0)
            layout.channels[c] = {meshChannels[c].format, meshChannels[c].dimension};
    if (addColor)
        layout.channels[kShaderChannelColor] = {kFormatColor8, 4};
    ChannelInfo outChannels[kShaderChannelCount] = {};
    const uint32_t stride = BuildSingleStreamChannelInfo(mask, layout, outChannels);
    MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr();
    // Failures are found before BeginDynamicBatching. Once the batch is open there is no early
    // return, so a false result means that nothing was drawn and the caller may draw the instances
    // alone without doubling them.
    if (stride == 0 || formats == nullptr)
        return false;
    MeshVertexFormat* format = formats->GetMeshVertexFormat(VertexChannelsInfo(outChannels));
    if (format == nullptr)
        return false;
    VertexDeclaration* declaration = format->GetVertexDeclaration(mask, nullptr);

    GfxDevice& device = GetGfxDevice();
    const GfxPrimitiveType topology = first.submesh->topology;
    device.BeginDynamicBatching(channels, mask, stride, declaration, totalVertices, totalIndices, topology);
    const bool usesNormals = (requested & (1u << kShaderChannelNormal)) != 0;
    // A render thread reads the vertices and indices later: the shared data
    // stays alive until it has. Without one they are read already.
    const bool holdSharedData = device.HasRenderThread();
    // The instances of a batch mostly share a mesh: its buffer data is
    // looked up when the mesh changes.
    VertexBufferData data;
    const Mesh* dataMesh = nullptr;
    for (int i = 0; i < count; ++i)
    {
        const BatchCandidate& c = candidates[i];
        uint32_t flags = addColor ? uint32_t(kGfxTransformVerticesAddWhiteColor) : 0u;
        // Under a non-uniform scale, normals need the inverse transpose to stay perpendicular.
        // Scaling x by 2 turns the surface direction (1, -1, 0) into (2, -1, 0); the normal (1, 1,
        // 0) must become (0.5, 1, 0), not (2, 1, 0).
        if (usesNormals && (instances[i].xformType & kTransformNonUniformScale) != 0)
            flags |= kGfxTransformVerticesInverseTransposeNormals;
        if (c.mesh != dataMesh)
        {
            // Cleared before refilling, so that nothing of the previous mesh carries over.
            data = VertexBufferData();
            c.mesh->GetVertexBufferData(data);
            dataMesh = c.mesh;
        }
        device.DynamicBatchMesh(instances[i].xform, data, c.submesh->firstVertex, c.submesh->vertexCount, c.indices, c.submesh->indexCount,
                                flags);
        // A reference is acquired for each instance, not for each mesh, and handed to the device
        // to release, so the two stay balanced however many instances share a mesh.
        if (holdSharedData)
            device.ReleaseSharedMeshData(c.mesh->AcquireSharedMeshData());
    }
    // The instances' matrices are already applied to the vertices, so the batch as a whole counts
    // as unscaled.
    device.EndDynamicBatching(kTransformNoScale);
    return true;
}
} // namespace

namespace DrawUtil
{
// Expects buffers that have an index buffer; both callers in this file test for that first. The
// range depends on the shaders bound now, so the shader must be set before the call.
void DrawMeshBuffersRaw(const MeshBuffers& buffers, const Mesh& mesh, const ChannelAssigns& channels, int subsetIndex, int)
{
    GfxDevice& device = GetGfxDevice();
    const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(ClampSubset(mesh, subsetIndex), IsTessellationActive(device));
    device.DrawBuffers(buffers.indexBufferHandle, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration, channels);
}

void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subsetIndex, int instanceID, Mesh* additionalVertexStreams)
{
    // Asks only for the channels the shader reads, without the gap filling of RequestedChannels,
    // which serves dynamic batches.
    const MeshBuffers buffers = mesh.GetMeshBuffers(channels.GetTargetMap(), additionalVertexStreams);
    if (buffers.indexBufferHandle == nullptr)
        return;
    DrawMeshBuffersRaw(buffers, mesh, channels, subsetIndex, instanceID);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subsetIndex)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    // A matrix built from a position and a rotation alone cannot scale, hence the type.
    DrawMeshWithMatrix(channels, mesh, matrix, kTransformNoScale, subsetIndex);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex)
{
    DrawMeshWithMatrix(channels, mesh, matrix, kTransformUniformScale, subsetIndex);
}

void DrawTextMeshRaw(const ChannelAssigns& channels, Mesh& mesh, uint32_t channelMask)
{
    GfxDevice& device = GetGfxDevice();
    if (device.GetRenderer() != kGfxRendererOpenGL)
    {
        DrawMeshRaw(channels, mesh, 0, 0);
        return;
    }
    // One mask decides the stride, the format and the declaration, so the copied bytes are read
    // back with the layout they are measured by. At 24 bytes, 400 vertices need 9600 bytes of mesh
    // data.
    const uint32_t stride = CalculateVertexSize(channelMask, VertexLayouts::kVertexChannelsDefault);
    const uint32_t vertexCount = mesh.GetVertexCount();
    const uint32_t indexCount = mesh.GetTotalIndexCount();
    const VertexData& data = mesh.GetVertexData();
    const dynamic_array<uint8_t, 16>& indices = mesh.GetSharedMeshData().m_IndexBuffer;
    // The copy reads stride x count bytes: a mesh whose vertices are laid
    // out otherwise is not drawn this way.
    if (data.GetDataPtr() == nullptr || static_cast<uint64_t>(stride) * vertexCount > data.GetDataSize() ||
        static_cast<uint64_t>(indexCount) * 2 > indices.size())
        return;
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* outIndices = nullptr;
    if (!vbo.GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, &vertices, &outIndices))
        return;
    std::memcpy(vertices, data.GetDataPtr(), static_cast<size_t>(stride) * vertexCount);
    std::memcpy(outIndices, indices.data(), static_cast<size_t>(indexCount) * 2);
    // The chunk must be filled before it is released and released before it is drawn; the counts
    // say how much of it was used.
    vbo.ReleaseChunk(vertexCount, indexCount);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(channelMask);
    vbo.DrawChunk(channels, format->GetVertexDeclaration(channelMask, nullptr));
}

void DrawSpriteRaw(const ChannelAssigns& channels, Sprite& sprite, const ColorRGBAf& color)
{
    SpriteRenderData& rd = sprite.GetRenderData();
    if (rd.indices.empty() || rd.vertices.empty())
        return;
    // Done before the vertices are handed to TransformSprite below.
    rd.CalculateUVs(false);
    const uint32_t mask = CalculateSpriteChannelMask(channels.GetTargetMap());
    const uint32_t stride = CalculateVertexSize(mask, VertexLayouts::kVertexChannelsDefault);
    const uint32_t vertexCount = static_cast<uint32_t>(rd.vertices.size());
    const uint32_t indexCount = static_cast<uint32_t>(rd.indices.size());
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, &vertices, &indices))
        return;
    // Each channel clamped to 0..1 and rounded to a byte, in the order the device reads.
    // (NaN counts as 0.)
    auto toByte = [](float v) { return static_cast<uint8_t>((v > 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f + 0.5f); };
    // 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255. Clamping comes first, as a
    // float outside the byte's range has no defined conversion.
    const uint8_t r = toByte(color.r), g = toByte(color.g), b = toByte(color.b), a = toByte(color.a);
    // Some devices want red and blue exchanged: (255, 128, 0) is then stored as (0, 128, 255).
    const ColorRGBA32 deviceColor = gGraphicsCaps.needsVertexColorSwizzle ? ColorRGBA32(b, g, r, a) : ColorRGBA32(r, g, b, a);
    TransformSprite(static_cast<uint8_t*>(vertices), static_cast<uint16_t*>(indices), mask, nullptr, rd.vertices.data(), vertexCount,
                    rd.indices.data(), indexCount, deviceColor, 0);
    vbo.ReleaseChunk(vertexCount, indexCount);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(mask);
    vbo.DrawChunk(channels, format != nullptr ? format->GetVertexDeclaration(mask, nullptr) : nullptr);
}

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // A single instance needs no instancing support, so only larger counts are refused.
    if (instanceCount > 1 && !gGraphicsCaps.hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    GfxDeviceStats& stats = device.GetFrameStats();
    if (stats.IsGathering())
    {
        GfxDeviceStats::DrawStats& draw = stats.GetDrawStats();
        const int total = vertexCount * instanceCount;
        ++draw.batches;
        ++draw.calls;
        draw.tris += total;
        draw.trisSent += total;
        draw.verts += total;
    }
}

void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t bufferOffset)
{
    if (!gGraphicsCaps.hasInstancing || !gGraphicsCaps.hasComputeShaders)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (buffer == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawNullGeometryIndirect(topology, buffer, bufferOffset);
    GfxDeviceStats& stats = device.GetFrameStats();
    // The vertex and instance counts lie in the buffer and are not read here, so the statistics
    // grow by one per draw.
    if (stats.IsGathering())
    {
        GfxDeviceStats::DrawStats& draw = stats.GetDrawStats();
        ++draw.batches;
        ++draw.calls;
        ++draw.tris;
        ++draw.trisSent;
        ++draw.verts;
    }
}
} // namespace DrawUtil

// Each pass of the loop deals with the instances from i up to some end and moves i past them, so
// order is kept and none is drawn twice. Instances without a mesh or an index buffer are skipped.
void RenderMultipleMeshes(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    if (data.instances == nullptr || data.count <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // Only the first instance's block is applied here. RenderSingle applies that of the instance
    // it draws, while the batched paths set none themselves.
    if (data.instances[0].renderer != nullptr)
    {
        if (const MaterialPropertyBlock* block = data.instances[0].renderer->GetCustomProperties())
            device.SetMaterialProperties(*block);
    }
    const uint32_t requested = RequestedChannels(channels);
    const int requestedCount = std::popcount(requested);
    const bool tessellation = IsTessellationActive(device);
    const uint32_t maxStaticIndices = static_cast<uint32_t>(device.GetMaxStaticBatchIndices());
    dynamic_array<BatchCandidate> candidates(kMemTempAlloc);
    // A run can be no longer than the array, so this one reservation covers every run.
    candidates.reserve(static_cast<size_t>(data.count));
    BatchCandidateMemo memo;

    int i = 0;
    while (i < data.count)
    {
        const BatchInstanceData& first = data.instances[i];
        InstanceMesh im;
        if (!GetInstanceMesh(first, im))
        {
            ++i;
            continue;
        }
        const MeshBuffers buffers = im.mesh->GetMeshBuffers(requested, im.additionalStreams);
        if (buffers.indexBufferHandle == nullptr)
        {
            ++i;
            continue;
        }

        if (im.staticBatchIndex != 0)
        {
            // One draw for the following instances of the same combined mesh.
            const GfxPrimitiveType topology = im.mesh->GetSubMesh(ClampSubset(*im.mesh, first.subsetIndex)).topology;
            // The head's indices are not tested against the limit: a submesh larger than it is
            // still drawn, as a run of one. With a limit of 1000, counts of 600 and 300 join to
            // 900, and a following 200 starts the next run.
            uint32_t indices = JoinedIndexCount(*im.mesh, first.subsetIndex, tessellation);
            int end = i + 1;
            for (; end < data.count; ++end)
            {
                const BatchInstanceData& next = data.instances[end];
                InstanceMesh nm;
                if (!GetInstanceMesh(next, nm) || nm.staticBatchIndex != im.staticBatchIndex)
                    break;
                if (nm.mesh->GetSubMesh(ClampSubset(*nm.mesh, next.subsetIndex)).topology != topology)
                    break;
                if (!SameStreams(nm.mesh->GetMeshBuffers(requested, nm.additionalStreams), buffers))
                    break;
                uint32_t more = JoinedIndexCount(*nm.mesh, next.subsetIndex, tessellation);
                if (topology == kPrimitiveTriangleStrip)
                    more += uint32_t(kDynamicBatchingStripJoinIndices);
                if (indices + more > maxStaticIndices)
                    break;
                indices += more;
            }
            RenderStaticBatchDrawRanges(*im.mesh, buffers, data.instances + i, end - i, channels);
            i = end;
            continue;
        }

        BatchCandidate head;
        if (data.allowDynamicBatching && GetBatchCandidate(first, requested, requestedCount, head, memo))
        {
            // The memo describes the head at this point, because GetBatchCandidate has just
            // returned true for it.
            if (memo.transformable)
            {
                candidates.clear();
                candidates.push_back(head);
                uint32_t vertices = head.submesh->vertexCount;
                uint32_t indices = JoinCost(head);
                const uint32_t headJoinCost = indices;
                int end = i + 1;
                for (; end < data.count; ++end)
                {
                    const BatchInstanceData& instance = data.instances[end];
                    Mesh* mesh = BatchableInstanceMesh(instance);
                    if (mesh == nullptr)
                        break;
                    // An instance of the head's mesh and submesh joins as the head did.
                    if (mesh == head.mesh && instance.subsetIndex == first.subsetIndex)
                    {
                        // The limits are tested before adding, so the totals never pass them. Ten
                        // instances with 24 vertices and 36 list indices each come to 240 and 360.
                        if (vertices + head.submesh->vertexCount > kDynamicBatchingMaxBatchVertices ||
                            indices + headJoinCost > kDynamicBatchingMaxBatchIndices)
                            break;
                        vertices += head.submesh->vertexCount;
                        indices += headJoinCost;
                        candidates.push_back(head);
                        continue;
                    }
                    BatchCandidate next;
                    // From here on the memo may describe this instance's mesh instead of the
                    // head's. The shortcut above therefore compares with head, not with the memo.
                    if (!GetMeshBatchCandidate(instance, mesh, requested, requestedCount, next, memo))
                        break;
                    // Another submesh of the head's mesh skips the format comparison, since both
                    // read the same vertex data.
                    if (next.submesh->topology != head.submesh->topology || next.offered != head.offered ||
                        (next.mesh != head.mesh && !SameCopiedFormats(*head.mesh, *next.mesh, requested)))
                        break;
                    if (!memo.transformable)
                        break;
                    if (vertices + next.submesh->vertexCount > kDynamicBatchingMaxBatchVertices ||
                        indices + JoinCost(next) > kDynamicBatchingMaxBatchIndices)
                        break;
                    vertices += next.submesh->vertexCount;
                    indices += JoinCost(next);
                    candidates.push_back(next);
                }
                // A run of one gains nothing from batching. If the batch cannot be set up, only
                // the first instance is drawn below and the next pass tries again from the one
                // after it.
                if (end - i > 1 && vertices != 0 && indices != 0 &&
                    DrawDynamicBatch(data.instances + i, candidates.data(), end - i, requested, channels, vertices, indices))
                {
                    i = end;
                    continue;
                }
            }
        }

        RenderSingle(first, im, buffers, channels);
        ++i;
    }
}

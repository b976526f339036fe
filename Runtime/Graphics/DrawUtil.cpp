#include "Runtime/Graphics/DrawUtil.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool IsTessellationActive(GfxDevice& device)
{
    return device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
}

// Primitives of an index count drawn with a topology.
int PrimitiveCount(GfxPrimitiveType topology, int indices)
{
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

// The object matrix of a draw: the device's world matrix and its type.
void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix, static_cast<TransformType>(transformType));
}

// The camera rendering now, by instance ID (a destroyed camera counts as none).
Camera* FindCurrentCamera()
{
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (camera == nullptr)
        return nullptr;
    return dynamic_cast<Camera*>(Object::IDToPointer(camera->GetInstanceID()));
}

// The view matrix of a camera: its world-to-local matrix looking down -z.
Matrix4x4f CameraWorldToCameraMatrix(Camera& camera)
{
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Transform* transform = camera.QueryTransform();
    if (transform == nullptr)
        return flip;
    return flip * transform->GetWorldToLocalMatrix();
}

void DrawMeshWithMatrix(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int transformType, int subsetIndex)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    if (Camera* camera = FindCurrentCamera())
        device.SetViewMatrix(CameraWorldToCameraMatrix(*camera));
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

bool GetInstanceMesh(const BatchInstanceData& instance, InstanceMesh& out)
{
    BaseRenderer* renderer = instance.renderer;
    if (renderer == nullptr)
        return false;
    const int type = renderer->GetRendererType();
    if (type == kRendererMesh)
    {
        const MeshRenderer* meshRenderer = static_cast<const MeshRenderer*>(static_cast<Renderer*>(renderer));
        out.mesh = meshRenderer->GetMeshUsedForRendering();
        out.additionalStreams = meshRenderer->GetAdditionalVertexStreams();
        out.staticBatchIndex = meshRenderer->GetMeshStaticBatchIndex();
        return out.mesh != nullptr;
    }
    // Intermediate renderers carry no mesh this layer can reach yet.
    return false;
}

int ClampSubset(const Mesh& mesh, int subset)
{
    const int count = static_cast<int>(mesh.GetSubMeshCount());
    if (count == 0)
        return 0;
    return std::clamp(subset, 0, count - 1);
}

uint32_t JoinedIndexCount(const Mesh& mesh, int subset, bool tessellation)
{
    const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(ClampSubset(mesh, subset), tessellation);
    return range.indexCount;
}

bool SameStreams(const MeshBuffers& a, const MeshBuffers& b)
{
    if (a.indexBufferHandle != b.indexBufferHandle || a.streamCount != b.streamCount || a.declaration != b.declaration)
        return false;
    for (int s = 0; s < a.streamCount; ++s)
        if (a.streams[s].buffer != b.streams[s].buffer || a.streams[s].stride != b.streams[s].stride)
            return false;
    return true;
}

void RenderStaticBatchDrawRanges(Mesh& mesh, const MeshBuffers& buffers, const BatchInstanceData* instances, int count,
                                 const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(instances[0].xform, kTransformNoScale);
    const bool tessellation = IsTessellationActive(device);
    // Up to 82 ranges on the stack; longer runs from temporary memory.
    DrawBuffersRange stackRanges[82];
    dynamic_array<DrawBuffersRange> heapRanges(kMemTempAlloc);
    DrawBuffersRange* ranges = stackRanges;
    if (count > 82)
    {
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

void RenderSingle(const BatchInstanceData& instance, const InstanceMesh& im, const MeshBuffers& buffers, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    if (const MaterialPropertyBlock* block = instance.renderer->GetCustomProperties())
        device.SetMaterialProperties(*block);
    SetupObjectMatrix(instance.xform, instance.xformType);
    DrawUtil::DrawMeshBuffersRaw(buffers, *im.mesh, channels, instance.subsetIndex, 0);
}
} // namespace

namespace DrawUtil
{
void DrawMeshBuffersRaw(const MeshBuffers& buffers, const Mesh& mesh, const ChannelAssigns& channels, int subsetIndex, int)
{
    GfxDevice& device = GetGfxDevice();
    const DrawBuffersRange range = mesh.GetSubMeshDrawBuffersRange(ClampSubset(mesh, subsetIndex), IsTessellationActive(device));
    device.DrawBuffers(buffers.indexBufferHandle, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration, channels);
}

void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subsetIndex, int instanceID, Mesh* additionalVertexStreams)
{
    const MeshBuffers buffers = mesh.GetMeshBuffers(channels.GetTargetMap(), additionalVertexStreams);
    if (buffers.indexBufferHandle == nullptr)
        return;
    DrawMeshBuffersRaw(buffers, mesh, channels, subsetIndex, instanceID);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subsetIndex)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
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
    vbo.ReleaseChunk(vertexCount, indexCount);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(channelMask);
    vbo.DrawChunk(channels, format->GetVertexDeclaration(channelMask, nullptr));
}

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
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

void RenderMultipleMeshes(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    if (data.instances == nullptr || data.count <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    if (data.instances[0].renderer != nullptr)
    {
        if (const MaterialPropertyBlock* block = data.instances[0].renderer->GetCustomProperties())
            device.SetMaterialProperties(*block);
    }
    const uint32_t requested = channels.GetTargetMap();
    const bool tessellation = IsTessellationActive(device);
    const uint32_t maxStaticIndices = static_cast<uint32_t>(device.GetMaxStaticBatchIndices());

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
                    more += 3;
                if (indices + more > maxStaticIndices)
                    break;
                indices += more;
            }
            RenderStaticBatchDrawRanges(*im.mesh, buffers, data.instances + i, end - i, channels);
            i = end;
            continue;
        }

        RenderSingle(first, im, buffers, channels);
        ++i;
    }
}

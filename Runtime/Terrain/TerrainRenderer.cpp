/*
 * Keeps one terrain as a quadtree of patches and draws those whose height error stays small on
 * screen. RenderStep1, RenderStep2 and RenderStep3 run in that order: the first marks nodes
 * hidden, split or drawn, the second splits further where adjoining patches are more than one
 * level apart, and the third turns drawn nodes into patch renderers for the camera. Vertex and
 * index buffers are filled later, when a patch renderer draws its node. Those renderers point into
 * the node array, so they are tracked and detached before the array is resized or destroyed.
 */
#include "Runtime/Terrain/TerrainRenderer.h"

#include <cmath>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"

MemoryPool* QuadTreeNodeRenderer::s_PoolAllocator = nullptr;

namespace
{
RegisterRuntimeInitializeAndCleanup s_QuadTreeNodeRendererPool(QuadTreeNodeRenderer::StaticInitialize, QuadTreeNodeRenderer::StaticDestroy);
} // namespace

void QuadTreeNodeRenderer::StaticInitialize()
{
    if (s_PoolAllocator == nullptr)
        s_PoolAllocator = ORVIK_NEW(MemoryPool, kMemPoolAlloc)(true, "QuadTreeNodeRenderer", sizeof(QuadTreeNodeRenderer), kPoolBlockSize,
                                                               kMemTerrain, 16);
}

void QuadTreeNodeRenderer::StaticDestroy()
{
    ORVIK_DELETE(s_PoolAllocator, kMemPoolAlloc);
    s_PoolAllocator = nullptr;
}

void* QuadTreeNodeRenderer::operator new(size_t size)
{
    StaticInitialize();
    return s_PoolAllocator->Allocate(size);
}

void QuadTreeNodeRenderer::operator delete(void* block)
{
    if (block != nullptr && s_PoolAllocator != nullptr)
        s_PoolAllocator->Deallocate(block);
}

QuadTreeNodeRenderer::~QuadTreeNodeRenderer()
{
    // A renderer still attached takes itself off the terrain renderer's list. After Detach the
    // pointer is null, so a terrain renderer that has already gone is not touched.
    if (m_TerrainRenderer != nullptr)
        m_TerrainRenderer->ForgetHandedOut(*this);
}

void QuadTreeNodeRenderer::Setup(TerrainRenderer* renderer, QuadTreeNode* node, int reflectionProbeUsage, Transform* probeAnchor)
{
    m_TerrainRenderer = renderer;
    m_QuadTreeNode = node;
    SetReflectionProbeUsage(reflectionProbeUsage);
    SetProbeAnchor(PPtr<Transform>(probeAnchor));
}

// An index of 0xFFFF is passed on as -1 and other indices go through unchanged. Any type other
// than 1 selects the static lightmap.
void QuadTreeNodeRenderer::SetLightmapParams(int index, const Vector4f& scaleOffset, int lightmapType)
{
    const LightmapType type = lightmapType == 1 ? kDynamicLightmap : kStaticLightmap;
    SetLightmapIndexIntNoDirty(index == 0xFFFF ? -1 : index, type);
    SetLightmapSTNoDirty(scaleOffset, type);
}

void QuadTreeNodeRenderer::Detach()
{
    m_TerrainRenderer = nullptr;
    m_QuadTreeNode = nullptr;
}

void QuadTreeNodeRenderer::Render(int, const ChannelAssigns& channels)
{
    // Patch vertices have no colour channel, so a shader that reads colour gets a second stream of
    // white, long enough for one patch.
    if ((channels.GetTargetMap() & (1u << kShaderChannelColor)) != 0)
    {
        const VertexStreamSource white = GetGfxDevice().GetAllWhiteVertexStream(TerrainRenderer::kPatchVertexCount);
        RenderWithSecondaryStream(channels, &white);
        return;
    }
    RenderWithSecondaryStream(channels, nullptr);
}

// Brings the node's buffers up to date, then draws. Several renderers can share one node, one per
// splat material: the first to draw does the rebuild and clears the flags, and the rest use the
// same buffers.
void QuadTreeNodeRenderer::RenderWithSecondaryStream(const ChannelAssigns& channels, const VertexStreamSource* secondStream)
{
    if (m_TerrainRenderer == nullptr || m_QuadTreeNode == nullptr)
        return;
    TerrainRenderer& renderer = *m_TerrainRenderer;
    QuadTreeNode& node = *m_QuadTreeNode;
    GfxDevice& device = GetGfxDevice();
    if (MaterialPropertyBlock* properties = GetCustomProperties())
        device.SetMaterialProperties(*properties);
    if ((node.flags & QuadTreeNode::kRebuildVertices) != 0 || node.vertexBuffer == nullptr)
    {
        if (node.vertexBuffer != nullptr)
            renderer.ReclaimPatchVertexBuffer(node.vertexBuffer);
        int vertexCount = 0;
        node.vertexBuffer = renderer.GetPatchVertexStream(node.x, node.y, node.level, vertexCount, node.vertexStride);
        node.drawRange.firstVertex = 0;
        node.drawRange.vertexCount = uint32_t(vertexCount);
        node.flags &= ~QuadTreeNode::kRebuildVertices;
    }
    // Index buffers are shared by the nodes with the same edge mask, so the old one is simply
    // replaced and not released.
    if ((node.flags & QuadTreeNode::kChooseIndices) != 0 || node.indexBuffer == nullptr)
    {
        unsigned int indexCount = 0;
        node.indexBuffer = renderer.GetPatchIndexBuffer(node.edgeMask, indexCount);
        node.drawRange.topology = kPrimitiveTriangles;
        node.drawRange.firstIndexByte = 0;
        node.drawRange.indexCount = indexCount;
        node.flags &= ~QuadTreeNode::kChooseIndices;
    }
    if (node.vertexBuffer == nullptr || node.indexBuffer == nullptr)
        return;
    VertexStreamSource streams[2];
    streams[0].buffer = node.vertexBuffer;
    streams[0].stride = uint32_t(node.vertexStride);
    int streamCount = 1;
    if (secondStream != nullptr && secondStream->buffer != nullptr)
        streams[streamCount++] = *secondStream;
    MeshVertexFormat* format = renderer.GetPatchMeshVertexFormat();
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(channels.GetTargetMap(), nullptr) : nullptr;
    device.DrawBuffers(node.indexBuffer, streams, streamCount, &node.drawRange, 1, declaration, channels);
}

TerrainRenderer::TerrainRenderer(PPtr<TerrainData> terrainData)
    : m_TopNeighbor(nullptr), m_RightNeighbor(nullptr), m_BottomNeighbor(nullptr), m_LeftNeighbor(nullptr), m_Scale(1.0f, 1.0f, 1.0f),
      m_TerrainData(terrainData), m_Quadtree(kMemTerrain), m_FreeVertexBuffers(kMemTerrain), m_HandedOut(kMemTerrain)
{
    // Position, normal and texture coordinate 0 interleaved in one stream;
    // texture coordinate 1 reads texture coordinate 0.
    m_VertexChannels[kShaderChannelVertex] = ChannelInfo{0, 0, kFormatFloat32, 3};
    // Offsets follow from the sizes: three floats of position take bytes 0 to 11, three of normal
    // 12 to 23 and two of texture coordinate 24 to 31. GetPatchVertexStream fills the buffer at
    // the same offsets, so the two must change together.
    m_VertexChannels[kShaderChannelNormal] = ChannelInfo{0, 12, kFormatFloat32, 3};
    m_VertexChannels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, kFormatFloat32, 2};
    m_VertexChannels[kShaderChannelTexCoord1] = ChannelInfo{0, 24, kFormatFloat32, 2};
    if (TerrainData* data = GetTerrainData())
    {
        m_Scale = data->GetHeightmap().GetScale();
        m_Levels = data->GetHeightmap().GetLevels();
    }
    RebuildNodes();
}

TerrainRenderer::TerrainRenderer(int, PPtr<TerrainData> terrainData, const Vector3f& position) : TerrainRenderer(terrainData)
{
    m_Position = position;
    // The delegated constructor built the bounds before m_Position had this value, so they are
    // worked out again.
    ReloadBounds();
}

TerrainRenderer::~TerrainRenderer()
{
    // The order matters: patch renderers held elsewhere are detached first, then the nodes'
    // buffers go to the free list, and only then are the buffers on that list deleted.
    DetachHandedOut();
    for (QuadTreeNode& node : m_Quadtree)
        RemoveMesh(node);
    GfxDevice& device = GetGfxDevice();
    for (VertexBuffer* buffer : m_FreeVertexBuffers)
        device.DeleteVertexBuffer(buffer);
    m_FreeVertexBuffers.clear();
    for (CachedIndexBuffer& entry : m_IndexBuffers)
    {
        if (entry.buffer != nullptr)
            device.DeleteIndexBuffer(entry.buffer);
        entry = CachedIndexBuffer();
    }
}

void TerrainRenderer::DetachHandedOut()
{
    for (QuadTreeNodeRenderer* renderer : m_HandedOut)
        renderer->Detach();
    m_HandedOut.clear();
}

// Removes in constant time by moving the last entry into the gap. With five entries, removing
// index 1 puts entry 4 there, sets its stored index to 1 and drops the tail. The check first makes
// sure that the stored index still refers to this renderer.
void TerrainRenderer::ForgetHandedOut(QuadTreeNodeRenderer& renderer)
{
    const size_t index = renderer.m_HandedOutIndex;
    if (index >= m_HandedOut.size() || m_HandedOut[index] != &renderer)
        return;
    m_HandedOut[index] = m_HandedOut.back();
    m_HandedOut[index]->m_HandedOutIndex = index;
    m_HandedOut.pop_back();
}

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
{
    m_LeftNeighbor = left;
    m_TopNeighbor = top;
    m_RightNeighbor = right;
    m_BottomNeighbor = bottom;
}

TerrainData* TerrainRenderer::GetTerrainData() const
{
    return m_TerrainData;
}

// A level's patches are stored row by row from the level's offset. With m_Levels = 2 the offsets
// are 0, 16 and 20, so patch (1, 2) of level 0 is at 0 + 2 × 4 + 1 = 9 and the root, the last
// node, is at 20.
int TerrainRenderer::GetIndex(int x, int y, int level) const
{
    return m_LevelOffsets[level] + y * GetPatchCountX(level) + x;
}

void TerrainRenderer::RebuildNodes()
{
    TerrainData* data = GetTerrainData();
    // Level by level, the finest first: a level's patches start after those
    // of the finer levels.
    int count = 0;
    for (int l = 0; l <= m_Levels; ++l)
    {
        m_LevelOffsets[l] = count;
        count += 1 << (2 * (m_Levels - l));
    }
    // Nodes keep their drawing state; the patch fields are set again. The
    // array may move: patch renderers handed out before draw nothing.
    DetachHandedOut();
    m_Quadtree.resize_initialized(size_t(count), QuadTreeNode());
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int n = GetPatchCountX(level);
        for (int y = 0; y < n; ++y)
        {
            for (int x = 0; x < n; ++x)
            {
                QuadTreeNode& node = m_Quadtree[size_t(GetIndex(x, y, level))];
                node.x = x;
                node.y = y;
                node.level = level;
                if (data != nullptr)
                {
                    const Heightmap& heightmap = data->GetHeightmap();
                    node.maxHeightError = heightmap.GetMaximumHeightError(x, y, level);
                    const AABB box = heightmap.GetBounds(x, y, level);
                    // The heightmap's bounds are relative to the terrain; they are moved into the
                    // world because the level choice measures from the camera's world position.
                    node.worldBounds = AABB(box.GetCenter() + m_Position, box.GetExtent());
                }
            }
        }
    }
}

void TerrainRenderer::ReloadPrecomputedError()
{
    TerrainData* data = GetTerrainData();
    for (QuadTreeNode& node : m_Quadtree)
    {
        if (data != nullptr)
            node.maxHeightError = data->GetHeightmap().GetMaximumHeightError(node.x, node.y, node.level);
        // The node keeps its buffer until the next draw, which refills the vertices.
        node.flags |= QuadTreeNode::kRebuildVertices;
    }
}

void TerrainRenderer::ReloadBounds()
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return;
    for (QuadTreeNode& node : m_Quadtree)
    {
        const AABB box = data->GetHeightmap().GetBounds(node.x, node.y, node.level);
        node.worldBounds = AABB(box.GetCenter() + m_Position, box.GetExtent());
    }
}

void TerrainRenderer::CleanupMeshes()
{
    for (QuadTreeNode& node : m_Quadtree)
    {
        // Both states are tested because visibility may already have changed while the buffers
        // still belong to the patches drawn last time.
        if (node.visibility == QuadTreeNode::kDrawn || node.lastVisibility == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        node.visibility = node.lastVisibility = QuadTreeNode::kHidden;
    }
}

// Collects the nodes' vertex buffers into the free list first, so that the one loop over that list
// deletes them all. Visibility is left alone; the flags and null pointers make the next draw build
// everything again.
void TerrainRenderer::UnloadFromGfxDevice()
{
    for (QuadTreeNode& node : m_Quadtree)
    {
        if (node.vertexBuffer != nullptr)
            ReclaimPatchVertexBuffer(node.vertexBuffer);
        node.vertexBuffer = nullptr;
        node.indexBuffer = nullptr;
        node.vertexStride = 0;
        node.flags |= QuadTreeNode::kRebuildVertices | QuadTreeNode::kChooseIndices;
    }
    GfxDevice& device = GetGfxDevice();
    for (VertexBuffer* buffer : m_FreeVertexBuffers)
        device.DeleteVertexBuffer(buffer);
    m_FreeVertexBuffers.clear();
    for (CachedIndexBuffer& entry : m_IndexBuffers)
    {
        if (entry.buffer != nullptr)
            device.DeleteIndexBuffer(entry.buffer);
        entry = CachedIndexBuffer();
    }
    m_MeshVertexFormat = nullptr;
}

// Takes the oldest free buffer or creates one. The buffer then belongs to the node until it comes
// back through ReclaimPatchVertexBuffer. Without terrain data the vertices are uploaded as zeros.
VertexBuffer* TerrainRenderer::GetPatchVertexStream(int x, int y, int level, int& vertexCount, int& stride)
{
    GfxDevice& device = GetGfxDevice();
    VertexBuffer* buffer = nullptr;
    if (!m_FreeVertexBuffers.empty())
    {
        buffer = m_FreeVertexBuffers[0];
        m_FreeVertexBuffers.erase(m_FreeVertexBuffers.begin());
    }
    else
    {
        buffer = device.CreateVertexBuffer();
    }
    stride = kPatchStride;
    vertexCount = kPatchVertexCount;
    float vertices[kPatchVertexCount * kPatchStride / sizeof(float)] = {};
    if (TerrainData* data = GetTerrainData())
    {
        uint8_t* base = reinterpret_cast<uint8_t*>(vertices);
        data->GetHeightmap().FillPatchVertices(base, kPatchStride, base + 12, kPatchStride, base + 24, kPatchStride, x, y, level, this);
    }
    if (buffer != nullptr)
        device.UpdateVertexBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, sizeof(vertices), vertices, 0);
    return buffer;
}

void TerrainRenderer::ReclaimPatchVertexBuffer(VertexBuffer* buffer)
{
    if (buffer != nullptr)
        m_FreeVertexBuffers.push_back(buffer);
}

// Makes at most sixteen buffers, one per edge mask, each on first use. The cached strip is
// expanded into a triangle list because the patches are drawn with triangle topology.
// m_IndexBuffers keeps ownership; nodes only borrow the pointer.
IndexBuffer* TerrainRenderer::GetPatchIndexBuffer(int edgeMask, unsigned int& indexCount)
{
    CachedIndexBuffer& entry = m_IndexBuffers[edgeMask & 15];
    if (entry.buffer == nullptr)
    {
        unsigned int stripLength = 0;
        const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(edgeMask & 15, stripLength);
        std::vector<uint16_t> list;
        if (strip != nullptr)
            Destripify(strip, int(stripLength), list);
        GfxDevice& device = GetGfxDevice();
        entry.buffer = device.CreateIndexBuffer();
        entry.indexCount = uint32_t(list.size());
        if (entry.buffer != nullptr)
            device.UpdateIndexBuffer(entry.buffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault, list.size() * sizeof(uint16_t),
                                     list.data(), 0);
    }
    indexCount = entry.indexCount;
    return entry.buffer;
}

MeshVertexFormat* TerrainRenderer::GetPatchMeshVertexFormat()
{
    if (m_MeshVertexFormat == nullptr)
        if (MeshVertexFormatManager* manager = GetMeshVertexFormatManagerPtr())
            m_MeshVertexFormat = manager->GetMeshVertexFormat(m_VertexChannels);
    return m_MeshVertexFormat;
}

// Makes a standalone mesh of one patch. Mask 15 keeps all four edges at full resolution, so
// patches of the same level meet without stitching.
Mesh* TerrainRenderer::GetMeshForPatch(int x, int y, int level, const Heightmap& heightmap, const TerrainRenderer* renderer)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    mesh->AwakeFromLoad(kAwakeCreatedFromCode);
    mesh->SetHideFlags(61);
    std::vector<Vector3f> positions(kPatchVertexCount);
    std::vector<Vector3f> normals(kPatchVertexCount);
    std::vector<Vector2f> uvs(kPatchVertexCount);
    heightmap.FillPatchVertices(positions.data(), sizeof(Vector3f), normals.data(), sizeof(Vector3f), uvs.data(), sizeof(Vector2f), x, y,
                                level, renderer);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetUv(0, uvs.data(), uvs.size());
    unsigned int stripLength = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(15, stripLength);
    if (strip != nullptr)
        mesh->SetIndices(strip, stripLength, 0, kPrimitiveTriangleStrip);
    mesh->SetLocalAABB(heightmap.GetBounds(x, y, level));
    return mesh;
}

dynamic_array<Mesh*> TerrainRenderer::GetMeshPatches()
{
    dynamic_array<Mesh*> meshes(kMemTerrain);
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return meshes;
    // Level 0 is the finest, so the meshes carry the full detail whatever the camera has chosen.
    const int n = GetPatchCountX(0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            Mesh* mesh = GetMeshForPatch(x, y, 0, data->GetHeightmap(), this);
            mesh->SetName(Format("%s[%i][%i]", data->GetName(), x, y).c_str());
            meshes.push_back(mesh);
        }
    return meshes;
}

// Stores the draw settings for CreateQuadTreeNodeRenderer to read further down the walk. The splat
// material array stays the caller's and is read while the walk runs; a null array counts as no
// materials.
void TerrainRenderer::RenderStep3(Camera& camera, int layer, bool castShadows, int reflectionProbeUsage, Transform* probeAnchor,
                                  Material* const* splatMaterials, int splatMaterialCount, Material* basemapMaterial)
{
    m_Camera = &camera;
    m_Layer = layer;
    m_CastShadows = castShadows;
    m_ReflectionProbeUsage = reflectionProbeUsage;
    m_ProbeAnchor = probeAnchor;
    m_SplatMaterials = splatMaterials;
    m_SplatMaterialCount = splatMaterials != nullptr ? splatMaterialCount : 0;
    m_BasemapMaterial = basemapMaterial;
    if (GetTerrainData() == nullptr || m_Quadtree.empty())
        return;
    RecursiveRenderMeshes(GetRoot());
}

// Compares what each node is now with what it was after the previous walk, and takes back the
// buffers of patches no longer drawn. A node that goes from split to drawn clears its whole
// subtree; one that goes from drawn to split gives up its own buffer before its children are
// visited.
void TerrainRenderer::RecursiveRenderMeshes(QuadTreeNode& node)
{
    const int last = node.lastVisibility;
    switch (node.visibility)
    {
    case QuadTreeNode::kDrawn:
    {
        // Vertices are kept while a node stays drawn, except that a node with an infinite height
        // error is refilled on every walk.
        const bool rebuild = last != QuadTreeNode::kDrawn || node.maxHeightError >= INFINITY;
        BuildRenderer(node, rebuild, CalculateEdgeMask(node));
        RenderNode(node);
        if (last == QuadTreeNode::kSplit)
            for (int child = 0; child < 4; ++child)
                RecursiveRemoveMeshes(*FindChild(node, child));
        break;
    }
    case QuadTreeNode::kSplit:
        if (last == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        for (int child = 0; child < 4; ++child)
            RecursiveRenderMeshes(*FindChild(node, child));
        break;
    default:
        if (last == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        else if (last == QuadTreeNode::kSplit)
            for (int child = 0; child < 4; ++child)
                RecursiveRemoveMeshes(*FindChild(node, child));
        break;
    }
    node.lastVisibility = node.visibility;
}

// Follows lastVisibility and not visibility, because the buffers sit where the previous walk drew.
// Resetting the node to hidden makes a repeated call find nothing.
void TerrainRenderer::RecursiveRemoveMeshes(QuadTreeNode& node)
{
    if (node.lastVisibility == QuadTreeNode::kDrawn)
        RemoveMesh(node);
    else if (node.lastVisibility == QuadTreeNode::kSplit && node.level > 0)
        for (int child = 0; child < 4; ++child)
            RecursiveRemoveMeshes(*FindChild(node, child));
    node.lastVisibility = QuadTreeNode::kHidden;
}

void TerrainRenderer::RemoveMesh(QuadTreeNode& node)
{
    if (node.vertexBuffer != nullptr)
    {
        ReclaimPatchVertexBuffer(node.vertexBuffer);
        node.vertexStride = 0;
        node.vertexBuffer = nullptr;
        node.indexBuffer = nullptr;
    }
    // The flags can be cleared because a null buffer is enough to make RenderWithSecondaryStream
    // rebuild.
    node.flags &= ~(QuadTreeNode::kRebuildVertices | QuadTreeNode::kChooseIndices);
}

// Only sets flags and bounds; the buffers are made when the patch is drawn. A new edge mask swaps
// the index buffer and leaves the vertices alone. It has to run before RenderNode, which passes
// localBounds on.
void TerrainRenderer::BuildRenderer(QuadTreeNode& node, bool rebuild, int edgeMask)
{
    if (rebuild)
    {
        if (TerrainData* data = GetTerrainData())
            node.localBounds = data->GetHeightmap().GetBounds(node.x, node.y, node.level);
        node.flags |= QuadTreeNode::kRebuildVertices;
    }
    if (edgeMask != node.edgeMask)
    {
        node.edgeMask = edgeMask;
        node.flags |= QuadTreeNode::kChooseIndices;
    }
}

void TerrainRenderer::RenderNode(QuadTreeNode& node)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    // Near patches get one renderer per splat material, so the patch is drawn once for each; the
    // others get a single renderer with the basemap material.
    if ((node.flags & QuadTreeNode::kNear) != 0)
    {
        for (int i = 0; i < m_SplatMaterialCount; ++i)
            CreateQuadTreeNodeRenderer(node, matrix, m_SplatMaterials[i]);
    }
    else
    {
        CreateQuadTreeNodeRenderer(node, matrix, m_BasemapMaterial);
    }
}

void TerrainRenderer::CreateQuadTreeNodeRenderer(QuadTreeNode& node, const Matrix4x4f& matrix, Material* material)
{
    QuadTreeNodeRenderer* renderer = new QuadTreeNodeRenderer();
    if (renderer == nullptr)
        return;
    renderer->Initialize(matrix, node.localBounds, PPtr<Material>(material), m_Layer, m_CastShadows ? 2 : 0, true);
    renderer->Setup(this, &node, m_ReflectionProbeUsage, m_ProbeAnchor);
    renderer->SetLightmapParams(m_LightmapIndex[0], m_LightmapST[0], 0);
    renderer->SetLightmapParams(m_LightmapIndex[1], m_LightmapST[1], 1);
    // Taken before the push, so that it equals the renderer's place in the list, which
    // ForgetHandedOut relies on.
    renderer->m_HandedOutIndex = m_HandedOut.size();
    m_HandedOut.push_back(renderer);
    AddIntermediateRenderer(renderer, m_Camera);
}

void TerrainRenderer::ReloadAll()
{
    // Buffers are handed back before RebuildNodes resizes the array, since nodes cut off by a
    // smaller level count would take theirs with them.
    for (QuadTreeNode& node : m_Quadtree)
    {
        if (node.visibility == QuadTreeNode::kDrawn || node.lastVisibility == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        node.visibility = node.lastVisibility = QuadTreeNode::kHidden;
    }
    if (TerrainData* data = GetTerrainData())
    {
        m_Scale = data->GetHeightmap().GetScale();
        m_Levels = data->GetHeightmap().GetLevels();
    }
    RebuildNodes();
}

// Squared distance from the point to the nearest spot of the box, 0 inside it. For a box centred
// on the origin with extents of 8, the point (11, 4, 12) has excesses 3, -4 and 4; only the
// positive ones count, giving 9 + 16 = 25.
float TerrainRenderer::CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float excess = std::fabs(point[axis] - box.GetCenter()[axis]) - box.GetExtent()[axis];
        if (excess > 0.0f)
            sum += excess * excess;
    }
    return sum;
}

// Gives the distance, per unit of height error, at which that error covers pixelError pixels; the
// near clip cancels out. A field of view of 60 degrees makes theta 0.524 and 1 / tan(theta) 1.732.
// With a screen height of 1080 and a pixelError of 5 the divisor is 0.00926, so the factor is
// about 187.
float TerrainRenderer::CalculateLevelFactor(float fieldOfView, float nearClip, float screenHeight, float pixelError)
{
    const float theta = fieldOfView * 0.5f / 360.0f * 2.0f * float(M_PI);
    return (nearClip / std::fabs(nearClip * std::tan(theta))) / (2.0f * pixelError / screenHeight);
}

void TerrainRenderer::RenderStep1(const Camera& camera, int maximumLOD, float pixelError, float basemapDistance)
{
    const float factor = CalculateLevelFactor(camera.GetFov(), camera.GetNear(), camera.GetCameraRect(true).height, pixelError);
    ChooseLevels(camera.GetPosition(), maximumLOD, factor, basemapDistance);
}

void TerrainRenderer::ChooseLevels(const Vector3f& cameraPosition, int maximumLOD, float levelFactor, float basemapDistance)
{
    // Level 0 is the finest, so a maximumLOD of 1 keeps level 0 from being chosen. The clamp also
    // ensures that the walk down from the root meets this level, which it tests for equality.
    m_MaximumLOD = maximumLOD < 0 ? 0 : (maximumLOD > m_Levels ? m_Levels : maximumLOD);
    m_LevelFactor = levelFactor;
    m_CameraPosition = cameraPosition;
    m_SqrBasemapDistance = basemapDistance * basemapDistance;
    if (!m_Quadtree.empty())
        RecursiveCalculateLod(GetRoot());
}

bool TerrainRenderer::IsNear(const QuadTreeNode& node) const
{
    return m_SqrBasemapDistance > CalculateSqrDistance(m_CameraPosition, node.worldBounds);
}

// Draws a node whole when it is farther away than its error reaches, and otherwise splits it. With
// a factor of 187 and an error of 0.5 the reach is 93.5: at 100 units the node is drawn, at 90 it
// is split. Squares are compared to avoid a square root.
void TerrainRenderer::RecursiveCalculateLod(QuadTreeNode& node)
{
    const float sqrDistance = CalculateSqrDistance(m_CameraPosition, node.worldBounds);
    const float reach = m_LevelFactor * node.maxHeightError;
    QuadTreeNode* first = FirstChild(node);
    if (sqrDistance > reach * reach || node.level == m_MaximumLOD || first == nullptr)
    {
        node.visibility = QuadTreeNode::kDrawn;
        if (m_SqrBasemapDistance > sqrDistance)
            node.flags |= QuadTreeNode::kNear;
        else
            node.flags &= ~QuadTreeNode::kNear;
        // Descendants may still be drawn or split from an earlier pass; left so, they would
        // mislead the neighbour tests of the later steps.
        MarkChildVisibilityRecurse(node, QuadTreeNode::kHidden);
        return;
    }
    node.visibility = QuadTreeNode::kSplit;
    // The children in their order: the lower row, then the upper.
    const size_t row = size_t(GetPatchCountX(node.level - 1));
    RecursiveCalculateLod(first[0]);
    RecursiveCalculateLod(first[1]);
    RecursiveCalculateLod(first[row]);
    RecursiveCalculateLod(first[row + 1]);
}

void TerrainRenderer::MarkChildVisibilityRecurse(QuadTreeNode& node, int state)
{
    QuadTreeNode* first = FirstChild(node);
    if (first == nullptr)
        return;
    const size_t row = size_t(GetPatchCountX(node.level - 1));
    QuadTreeNode* const children[4] = {first, first + 1, first + row, first + row + 1};
    for (QuadTreeNode* child : children)
    {
        // A child already in the state is not searched further, which relies on nothing below a
        // hidden node being drawn or split.
        if (child->visibility != state)
        {
            child->visibility = state;
            MarkChildVisibilityRecurse(*child, state);
        }
    }
}

QuadTreeNode* TerrainRenderer::GetNode(int x, int y, int level)
{
    TerrainRenderer* owner = nullptr;
    return GetNodeAndRenderer(x, y, level, owner);
}

// Coordinates one step outside a side wrap onto the adjoining terrain: with n = 4, (-1, 2) becomes
// (3, 2) of the left neighbour. Corners such as (-1, -1) match no side and give null, and owner is
// null whenever the result is.
QuadTreeNode* TerrainRenderer::GetNodeAndRenderer(int x, int y, int level, TerrainRenderer*& owner)
{
    owner = nullptr;
    if (level < 0 || level > m_Levels || m_Quadtree.empty())
        return nullptr;
    const int n = GetPatchCountX(level);
    if (x >= 0 && x < n && y >= 0 && y < n)
    {
        owner = this;
        return &m_Quadtree[size_t(GetIndex(x, y, level))];
    }
    TerrainRenderer* next = nullptr;
    if (x == -1 && y >= 0 && y < n)
        next = m_LeftNeighbor, x = n - 1;
    else if (x == n && y >= 0 && y < n)
        next = m_RightNeighbor, x = 0;
    else if (y == n && x >= 0 && x < n)
        next = m_TopNeighbor, y = 0;
    else if (y == -1 && x >= 0 && x < n)
        next = m_BottomNeighbor, y = n - 1;
    // A neighbour of another level count would be indexed with this
    // terrain's patch counts: it counts as absent.
    if (next == nullptr || next->m_Levels != m_Levels || next->m_Quadtree.empty())
        return nullptr;
    owner = next;
    return &next->m_Quadtree[size_t(next->GetIndex(x, y, level))];
}

QuadTreeNode* TerrainRenderer::FindNeighborAndRenderer(const QuadTreeNode& node, int direction, TerrainRenderer*& owner)
{
    // The order left, right, top, bottom is that of edge mask bits 0 to 3, since CalculateEdgeMask
    // shifts by the same direction number.
    static const int kOffsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    const int x = node.x + kOffsets[direction][0];
    const int y = node.y + kOffsets[direction][1];
    // Inside this terrain without the checks of the neighbours' sides.
    if (node.level >= 0 && node.level <= m_Levels && !m_Quadtree.empty() && x >= 0 && y >= 0 && x < GetPatchCountX(node.level) &&
        y < GetPatchCountX(node.level))
    {
        owner = this;
        return &m_Quadtree[size_t(GetIndex(x, y, node.level))];
    }
    return GetNodeAndRenderer(x, y, node.level, owner);
}

// Bit 0 of child picks the column and bit 1 the row, so child 2 lies one row above the first. A
// level 0 node gives null.
QuadTreeNode* TerrainRenderer::FindChild(const QuadTreeNode& node, int child)
{
    QuadTreeNode* first = FirstChild(node);
    return first != nullptr ? first + (child & 1) + (child >> 1) * GetPatchCountX(node.level - 1) : nullptr;
}

QuadTreeNode* TerrainRenderer::FirstChild(const QuadTreeNode& node)
{
    // A node of this renderer always has its four children here.
    const int level = node.level - 1;
    if (level < 0 || level >= m_Levels || m_Quadtree.empty())
        return nullptr;
    const int n = GetPatchCountX(level);
    const int x = 2 * node.x;
    const int y = 2 * node.y;
    if (x < 0 || y < 0 || x + 1 >= n || y + 1 >= n)
        return nullptr;
    return &m_Quadtree[size_t(GetIndex(x, y, level))];
}

// Halving undoes the doubling in FirstChild: (4, 2) and (5, 3) both give (2, 1). The root's parent
// level is past m_Levels, so the result is null.
QuadTreeNode* TerrainRenderer::FindParent(const QuadTreeNode& node)
{
    return GetNode(node.x / 2, node.y / 2, node.level + 1);
}

void TerrainRenderer::RenderStep2()
{
    if (!m_Quadtree.empty())
        EnforceLodTransitions(GetRoot());
}

// Looks for drawn patches beside one more than a level coarser, because an edge mask can stitch
// across one level only. A hidden neighbour of the same level lies under a coarser patch; if its
// parent is hidden too, the gap is at least two levels and the neighbour's side is split.
void TerrainRenderer::EnforceLodTransitions(QuadTreeNode& node)
{
    if (node.visibility == QuadTreeNode::kSplit)
    {
        for (int child = 0; child < 4; ++child)
            EnforceLodTransitions(*FindChild(node, child));
        return;
    }
    if (node.visibility != QuadTreeNode::kDrawn)
        return;
    for (int direction = 0; direction < 4; ++direction)
    {
        TerrainRenderer* owner = nullptr;
        QuadTreeNode* neighbor = FindNeighborAndRenderer(node, direction, owner);
        if (neighbor == nullptr || neighbor->visibility != QuadTreeNode::kHidden || neighbor->level == owner->m_Levels)
            continue;
        QuadTreeNode* parent = owner->FindParent(*neighbor);
        if (parent != nullptr && parent->visibility == QuadTreeNode::kHidden)
            owner->ForceSplitParent(*parent);
    }
}

// Makes a hidden node drawn by splitting the patch that covers it. If the node's parent is hidden
// as well, the call climbs first, so splits run from coarse to fine: for a level 1 node under a
// drawn level 3 patch, level 3 splits into level 2, then level 2 into level 1.
void TerrainRenderer::ForceSplitParent(QuadTreeNode& node)
{
    QuadTreeNode* parent = FindParent(node);
    if (parent == nullptr)
        return;
    if (parent->visibility == QuadTreeNode::kHidden)
        ForceSplitParent(*parent);
    // A parent still hidden has no drawn patch above it, so there is nothing to split.
    if (parent->visibility != QuadTreeNode::kDrawn)
        return;
    for (int i = 0; i < 4; ++i)
    {
        QuadTreeNode& child = *FindChild(*parent, i);
        child.visibility = QuadTreeNode::kDrawn;
        if (IsNear(child))
            child.flags |= QuadTreeNode::kNear;
        else
            child.flags &= ~QuadTreeNode::kNear;
        MarkChildVisibilityRecurse(child, QuadTreeNode::kHidden);
    }
    // The new patches are finer than the one they replace, so their own neighbours may now be too
    // coarse and are checked in turn.
    for (int i = 0; i < 4; ++i)
        EnforceLodTransitions(*FindChild(*parent, i));
    parent->visibility = QuadTreeNode::kSplit;
}

// Sets the bit of each side whose neighbour is absent, drawn or split. A hidden neighbour is taken
// to lie under a coarser patch and leaves its bit clear: with only the right one hidden the mask
// is 15 - 2 = 13.
int TerrainRenderer::CalculateEdgeMask(QuadTreeNode& node)
{
    int mask = 0;
    for (int direction = 0; direction < 4; ++direction)
    {
        TerrainRenderer* owner = nullptr;
        const QuadTreeNode* neighbor = FindNeighborAndRenderer(node, direction, owner);
        if (neighbor == nullptr || neighbor->visibility != QuadTreeNode::kHidden)
            mask |= 1 << direction;
    }
    return mask;
}

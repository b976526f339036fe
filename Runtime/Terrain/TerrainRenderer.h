// The renderer that draws one terrain for one camera: a quadtree of nodes
// mirroring the heightmap's patch pyramid (the root last), its neighbours
// across the terrain's four edges (null when missing), its terrain data, its
// position and the lightmap placement the Terrain component hands it. Each
// frame step 1 chooses the drawn patches from the camera's distance and the
// patches' errors and step 2 keeps neighbouring patches within one level of
// each other, also across neighbouring terrains of the same level count.
// Step 3 hands every drawn patch to the camera as a patch renderer per
// material; patch vertex buffers are filled on demand and recycled oldest
// first, the 16 index buffers are made once per renderer.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/VertexData/VertexChannelsInfo.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class IndexBuffer;
class Material;
class Mesh;
class MeshVertexFormat;
class Heightmap;
class TerrainData;
class TerrainRenderer;
class Transform;
class VertexBuffer;

// One patch of the quadtree.
struct QuadTreeNode
{
    enum State
    {
        kHidden = 0,
        kSplit = 1,
        kDrawn = 2,
    };
    enum Flags
    {
        kNear = 1,
        kRebuildVertices = 2,
        kChooseIndices = 4,
    };

    IndexBuffer* indexBuffer = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    int vertexStride = 0;
    DrawBuffersRange drawRange;
    AABB localBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    int edgeMask = -1;
    float maxHeightError = 1.0f;
    int visibility = kHidden;
    int lastVisibility = kHidden;
    int x = 0;
    int y = 0;
    int level = 0;
    AABB worldBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    uint8_t flags = 0;
};

// Draws one patch with one material for one camera render. The terrain
// renderer that made it clears its two pointers when it is destroyed or
// rebuilds its nodes first; it then draws nothing.
class QuadTreeNodeRenderer : public IntermediateRenderer
{
public:
    QuadTreeNodeRenderer() = default;
    ~QuadTreeNodeRenderer() override;

    void Setup(TerrainRenderer* renderer, QuadTreeNode* node, int reflectionProbeUsage, Transform* probeAnchor);
    void SetLightmapParams(int index, const Vector4f& scaleOffset, int lightmapType);
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void RenderWithSecondaryStream(const ChannelAssigns& channels, const VertexStreamSource* secondStream);
    void OnAssetDeleted() override {}

    TerrainRenderer* GetTerrainRenderer() const { return m_TerrainRenderer; }
    QuadTreeNode* GetQuadTreeNode() const { return m_QuadTreeNode; }
    void Detach();

    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void StaticInitialize();
    static void StaticDestroy();
    static MemoryPool* s_PoolAllocator;
    static const int kPoolBlockSize = 6800;

private:
    friend class TerrainRenderer;
    TerrainRenderer* m_TerrainRenderer = nullptr;
    QuadTreeNode* m_QuadTreeNode = nullptr;
    size_t m_HandedOutIndex = 0;
};

class TerrainRenderer
{
public:
    enum
    {
        kPatchVertexCount = 17 * 17,
        kPatchStride = 32,
        kPatchChannelMask = 27,
    };

    enum Direction
    {
        kLeft = 0,
        kRight = 1,
        kTop = 2,
        kBottom = 3,
    };

    explicit TerrainRenderer(PPtr<TerrainData> terrainData);
    TerrainRenderer(int instanceID, PPtr<TerrainData> terrainData, const Vector3f& position);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    // In the order left, top, right, bottom.
    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    // The terrain data when it resolves, else null.
    TerrainData* GetTerrainData() const;

    // Level choice for a camera; `maximumLOD` is the finest level allowed.
    void RenderStep1(const Camera& camera, int maximumLOD, float pixelError, float basemapDistance);
    // The same with the camera's position and level factor given.
    void ChooseLevels(const Vector3f& cameraPosition, int maximumLOD, float levelFactor, float basemapDistance);
    // Level transitions; after step 1 of every neighbour.
    void RenderStep2();
    // Hands every drawn patch to the camera: one renderer per splat material
    // for near patches, one with the base-map material for far ones.
    void RenderStep3(Camera& camera, int layer, bool castShadows, int reflectionProbeUsage, Transform* probeAnchor,
                     Material* const* splatMaterials, int splatMaterialCount, Material* basemapMaterial);
    // h / (2 × pixel error × tan(fov / 2)) for a positive near plane: an error
    // e at distance d covers e × factor / d pixels.
    static float CalculateLevelFactor(float fieldOfView, float nearClip, float screenHeight, float pixelError);
    static float CalculateSqrDistance(const Vector3f& point, const AABB& box);

    // Node navigation; coordinates one outside this terrain step into the
    // neighbour on that side when it has the same level count.
    QuadTreeNode* GetNode(int x, int y, int level);
    QuadTreeNode* GetNodeAndRenderer(int x, int y, int level, TerrainRenderer*& owner);
    QuadTreeNode* FindNeighborAndRenderer(const QuadTreeNode& node, int direction, TerrainRenderer*& owner);
    QuadTreeNode* FindChild(const QuadTreeNode& node, int child);
    // Child 0 of a node of this renderer (null at level 0); children 1, 2
    // and 3 follow it at +1, +row and +row + 1, row being the child level's
    // patch count.
    QuadTreeNode* FirstChild(const QuadTreeNode& node);
    QuadTreeNode* FindParent(const QuadTreeNode& node);
    QuadTreeNode& GetRoot() { return m_Quadtree[m_Quadtree.size() - 1]; }
    const dynamic_array<QuadTreeNode>& GetNodes() const { return m_Quadtree; }
    int GetLevelCount() const { return m_Levels; }
    int GetIndex(int x, int y, int level) const;
    int GetPatchCountX(int level) const { return 1 << (m_Levels - level); }
    int CalculateEdgeMask(QuadTreeNode& node);

    void RebuildNodes();
    void ReloadPrecomputedError();
    void ReloadBounds();
    void ReloadAll();
    void CleanupMeshes();
    void UnloadFromGfxDevice();
    void ReloadToGfxDevice() {}

    // A buffer filled with the patch's vertices (the oldest free one first).
    VertexBuffer* GetPatchVertexStream(int x, int y, int level, int& vertexCount, int& stride);
    void ReclaimPatchVertexBuffer(VertexBuffer* buffer);
    // The triangle list of the edge mask, made once per renderer.
    IndexBuffer* GetPatchIndexBuffer(int edgeMask, unsigned int& indexCount);
    MeshVertexFormat* GetPatchMeshVertexFormat();
    const VertexChannelsInfo& GetPatchChannels() const { return m_VertexChannels; }
    size_t GetFreeVertexBufferCount() const { return m_FreeVertexBuffers.size(); }
    const dynamic_array<VertexBuffer*>& GetFreeVertexBuffers() const { return m_FreeVertexBuffers; }
    size_t GetHandedOutRendererCount() const { return m_HandedOut.size(); }
    const Vector3f& GetNodePosition(const QuadTreeNode&) const { return m_Position; }
    // One new hidden mesh per finest patch, row by row, named
    // "<data>[x][y]"; the caller owns them.
    dynamic_array<Mesh*> GetMeshPatches();
    static Mesh* GetMeshForPatch(int x, int y, int level, const Heightmap& heightmap, const TerrainRenderer* renderer);

    // Type 0 static, 1 dynamic.
    void SetLightmapIndex(int index, int type) { m_LightmapIndex[type & 1] = index; }
    void SetLightmapST(const Vector4f& scaleOffset, int type) { m_LightmapST[type & 1] = scaleOffset; }
    int GetLightmapIndex(int type) const { return m_LightmapIndex[type & 1]; }
    const Vector4f& GetLightmapST(int type) const { return m_LightmapST[type & 1]; }

    TerrainRenderer* m_TopNeighbor;
    TerrainRenderer* m_RightNeighbor;
    TerrainRenderer* m_BottomNeighbor;
    TerrainRenderer* m_LeftNeighbor;
    Vector3f m_Scale;
    PPtr<TerrainData> m_TerrainData;

private:
    void RecursiveCalculateLod(QuadTreeNode& node);
    void MarkChildVisibilityRecurse(QuadTreeNode& node, int state);
    void EnforceLodTransitions(QuadTreeNode& node);
    void ForceSplitParent(QuadTreeNode& node);
    bool IsNear(const QuadTreeNode& node) const;
    void RecursiveRenderMeshes(QuadTreeNode& node);
    void RecursiveRemoveMeshes(QuadTreeNode& node);
    void RemoveMesh(QuadTreeNode& node);
    void BuildRenderer(QuadTreeNode& node, bool rebuild, int edgeMask);
    void RenderNode(QuadTreeNode& node);
    void CreateQuadTreeNodeRenderer(QuadTreeNode& node, const Matrix4x4f& matrix, Material* material);
    void DetachHandedOut();
    void ForgetHandedOut(QuadTreeNodeRenderer& renderer);
    friend class QuadTreeNodeRenderer;

    dynamic_array<QuadTreeNode> m_Quadtree;
    int m_Levels = 0;
    // Where each level's patches start in m_Quadtree (levels are at most 11).
    int m_LevelOffsets[16] = {};
    Vector3f m_CameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    int m_MaximumLOD = 0;
    float m_LevelFactor = 0.0f;
    float m_SqrBasemapDistance = 0.0f;
    Vector3f m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    int m_LightmapIndex[2] = {0xFFFF, 0xFFFF};
    Vector4f m_LightmapST[2] = {Vector4f(1.0f, 1.0f, 0.0f, 0.0f), Vector4f(1.0f, 1.0f, 0.0f, 0.0f)};

    // Submission inputs of the current frame.
    bool m_CastShadows = false;
    int m_Layer = 0;
    Camera* m_Camera = nullptr;
    Material* m_BasemapMaterial = nullptr;
    Material* const* m_SplatMaterials = nullptr;
    int m_SplatMaterialCount = 0;
    int m_ReflectionProbeUsage = 0;
    Transform* m_ProbeAnchor = nullptr;

    dynamic_array<VertexBuffer*> m_FreeVertexBuffers;
    struct CachedIndexBuffer
    {
        uint32_t indexCount = 0;
        IndexBuffer* buffer = nullptr;
    };
    CachedIndexBuffer m_IndexBuffers[16];
    VertexChannelsInfo m_VertexChannels;
    MeshVertexFormat* m_MeshVertexFormat = nullptr;
    dynamic_array<QuadTreeNodeRenderer*> m_HandedOut;
};

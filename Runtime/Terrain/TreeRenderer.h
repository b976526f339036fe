// The tree renderer of one terrain for one camera. Mesh trees live in a
// spatial tree; each frame the ones near the camera get their per-instance
// renderer set up (fade, wind bend and sway, colour, scale) and enter the
// camera's culling through `CollectTreeRenderers`, and leaves beyond the
// billboard start are listed as billboard batches, single trees beyond it
// as single billboards. It owns a level-of-detail group manager (an ID of
// the pool) for level-of-detail trees.
#pragma once

#include <map>
#include <vector>

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Network/ForwardLinearAllocator.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class ImposterRenderTexture;
class Light;
class Material;
class Mesh;
class Plane;
class SpeedTreeWindAsset;
struct IndexList;
class LegacyTreeInstanceRenderer;
struct TreeBinaryTree;
class TreeDatabase;
class TreeIntermediateRenderer;
struct TreeInstance;

// A mesh renderer of a level-of-detail prefab: where it sits under the
// prefab's root and the levels that list it (bit g: level g).
struct RendererLODInfo
{
    Matrix4x4f offset = Matrix4x4f::identity;
    uint32_t lodMask = 0;
};

// What one prototype's instances share, index-aligned with the prototypes.
struct PrototypeInfo
{
    std::map<int, RendererLODInfo> rendererInfos;
    int windAssetID = 0;
    SpeedTreeWindAsset* windAsset = nullptr;
    bool initialized = false;
    Vector3f lossyScale = Vector3f(1.0f, 1.0f, 1.0f);
};

// The wind state of one level-of-detail instance whose prototype has a wind asset.
struct LODTreeInstanceData
{
    enum
    {
        kWindComputed = 1,
        kWindAvailable = 2
    };
    uint16_t flags = 0;
    uint16_t prototypeIndex = 0;
    AABB worldBounds = AABB(Vector3f::zero, Vector3f::zero);
    SpeedTreeWindAsset* windAsset = nullptr;
    LightweightSTWindInstance windInstance;
    MaterialPropertyBlock meshProperties;
    MaterialPropertyBlock billboardProperties;
    bool meshPrepared = false;
    bool billboardPrepared = false;
};

// A billboard asset used by level-of-detail trees: registered with the
// billboard batch manager while the renderers exist, the batch material and
// mesh last handed to its renderers, and their nodes (indices into the
// level-of-detail nodes).
struct BillboardRegistration
{
    int asset = 0;
    int batchMaterial = 0;
    int batchMesh = 0;
    std::vector<size_t> nodes;
};

class TreeRenderer
{
public:
    static const int kMaxTreesPerLeaf = 500;
    static const size_t kRendererBlockSize = 8192;

    TreeRenderer(TreeDatabase& database, const Vector3f& position);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    void ReloadTrees() { ReloadTrees(kMaxTreesPerLeaf); }
    // Rebuilds the spatial tree; the next Render makes every renderer anew.
    void ReloadTrees(int maxTreesPerLeaf);
    void TreeUpdated(int index);
    // For the instance the database has just appended.
    void InjectTree(const TreeInstance& instance);
    void RemoveTrees(const Vector3f& position, float radius, int prototypeIndex);
    // Appends this frame's mesh-tree nodes and their bounds.
    void CollectTreeRenderers(ITerrainManager::SceneNodeArray& sceneNodes, dynamic_array<AABB>& boundingBoxes);

    // The light-probe range of the trees; (-1, 0) without one.
    void UpdateProbeIndex(int offset, int count);
    // Chooses this camera's mesh trees and billboards.
    void Render(Camera& camera, const std::vector<Light*>& lights, float treeDistance, float billboardDistance, float crossFadeLength,
                int maximumFullLODCount, int layer);
    int GetProbeOffset() const { return m_LightProbeOffset; }
    int GetProbeCount() const { return m_LightProbeCount; }
    int GetRenderCount() const { return m_RenderCount; }

    void PopulateRenderers();
    void ClearRenderers();
    void CleanupBillboardMeshes();

    // The billboard shader's camera basis, pitch terms and distance.
    void UpdateShaderProps(const Camera& camera, float sqrTreeDistance);
    // One quad per listed tree (all four corners at the tree), with the
    // triangles in list order when `withIndices`.
    void GenerateBillboardMesh(Mesh& mesh, const dynamic_array<size_t>& trees, bool withIndices);
    // Makes the leaf's billboard mesh when it has none and lists the leaf.
    void RenderBatch(TreeBinaryTree& leaf, float);
    // Writes the leaf's triangles farthest first for its direction class.
    void SortBatchIndices(TreeBinaryTree& leaf);

    // After a camera's culling: the visible tree nodes among the terrain
    // category's (their flags in `done`, one per node) update their wind once
    // each.
    static void WillRenderTrees(const IndexList& visible, const SceneNode* nodes, dynamic_array<uint8_t>& done);

    // Level-of-detail trees: the prototypes' shared records, one group and
    // renderer set per instance, the per-frame step and the tree wind.
    void InitializePrototypeInfos();
    void CreateLODRenderersForTree(int instance);
    void RenderLODTrees(Camera& camera, int layer);
    void UpdateWindAssetPointers();
    // The instance data's mesh or billboard wind block (null without one);
    // `active` when the tree wind is on this frame, `phase` the wind phase a
    // billboard draws with. Computed once per frame per tree.
    MaterialPropertyBlock* ComputeWindProperties(int dataIndex, bool billboard, bool& active, float& phase);
    const std::vector<BillboardRegistration>& GetBillboardRegistrations() const { return m_BillboardRegistrations; }
    const std::vector<PrototypeInfo>& GetPrototypeInfos() const { return m_PrototypeInfos; }
    const std::vector<LODTreeInstanceData>& GetLODInstanceData() const { return m_LODInstanceData; }
    const dynamic_array<SceneNode>& GetLODNodes() const { return m_LODNodes; }
    const dynamic_array<AABB>& GetLODBounds() const { return m_LODBounds; }
    LODGroupManager& GetLODGroupManager() { return m_LODGroupManager; }

    // Null when no prototype was valid at construction.
    TreeDatabase* GetDatabasePtr() const { return m_Database; }
    TreeDatabase& GetDatabase() const { return *m_Database; }
    const Vector3f& GetPosition() const { return m_TerrainPosition; }
    int GetLayer() const { return m_Layer; }
    Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    const TreeBinaryTree* GetRoot() const { return m_Root; }
    // This frame's choice: instances drawn as meshes, single billboards
    // (farthest first) and the leaves drawn as billboard batches.
    const dynamic_array<size_t>& GetMeshTreeList() const { return m_MeshTreeList; }
    const dynamic_array<size_t>& GetSingleBillboards() const { return m_SingleBillboards; }
    const dynamic_array<TreeBinaryTree*>& GetBillboardBatches() const { return m_BillboardBatches; }
    // -1 for an instance without a renderer.
    int GetInstanceNodeIndex(size_t instance) const { return instance < m_InstanceNodeIndex.size() ? m_InstanceNodeIndex[instance] : -1; }
    const dynamic_array<SceneNode>& GetMeshTreeNodes() const { return m_MeshTreeNodes; }
    const dynamic_array<AABB>& GetMeshTreeBounds() const { return m_MeshTreeBounds; }
    size_t GetAllocatorBlockCount() const { return m_RendererAllocator.GetBlockCount(); }
    // Whether billboards are drawn (render textures were available).
    bool HasUsableImposter() const;
    ImposterRenderTexture* GetImposter() const { return m_Imposter; }
    const MaterialPropertyBlock& GetBillboardProperties() const { return m_BillboardProperties; }
    Mesh* GetCloseBillboardMesh() const { return m_CloseBillboardMesh; }

private:
    bool CreateMeshTreeRenderer(int instance);
    void TraverseTree(TreeBinaryTree& node, const Vector3f& cameraPosition, const Plane* planes, float sqrTreeDistance,
                      float sqrBillboardStart);
    void SetupMeshTree(size_t instance, const Vector3f& cameraForward, float billboardStart, float fade, float squash, float time);
    void SetLights(const std::vector<Light*>& lights);
    void RebuildTree(int maxTreesPerLeaf);
    void SetBillboardTexture();
    void ApplyProbeRule(BaseRenderer& renderer, int instance) const;
    void TreeUpdatedLOD(int index);
    void RegisterBillboards();
    void UnregisterBillboards();

    TreeDatabase* m_Database = nullptr;
    Material* m_BillboardMaterial = nullptr;
    MaterialPropertyBlock m_BillboardProperties;
    Vector3f m_TerrainSize = Vector3f::zero;
    int m_Layer = -1;
    Vector3f m_TerrainPosition = Vector3f::zero;
    TreeBinaryTree* m_Root = nullptr;
    dynamic_array<size_t> m_MeshTreeList;
    dynamic_array<TreeBinaryTree*> m_BillboardBatches;
    dynamic_array<size_t> m_SingleBillboards;
    Mesh* m_CloseBillboardMesh = nullptr;
    ImposterRenderTexture* m_Imposter = nullptr;
    ForwardLinearAllocator m_RendererAllocator;
    bool m_NeedsRepopulate = false;
    dynamic_array<int> m_InstanceNodeIndex;
    dynamic_array<SceneNode> m_MeshTreeNodes;
    dynamic_array<AABB> m_MeshTreeBounds;
    int m_LightProbeOffset = -1;
    int m_LightProbeCount = 0;
    int m_RenderCount = 0;
    LODGroupManager m_LODGroupManager;
    std::vector<LODTreeInstanceData> m_LODInstanceData;
    std::vector<PrototypeInfo> m_PrototypeInfos;
    dynamic_array<SceneNode> m_LODNodes;
    dynamic_array<AABB> m_LODBounds;
    std::vector<BillboardRegistration> m_BillboardRegistrations;
    // Instances past the 16-bit group index got no renderers this population.
    bool m_GroupOverflowReported = false;
};

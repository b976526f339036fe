// The per-instance renderers of terrain trees. They are placed in their tree
// renderer's linear allocator (named by `s_Allocator` while the owner makes or
// destroys them): destroying one releases nothing, the allocator drops every
// block at once.
#pragma once

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

class ForwardLinearAllocator;
class MeshRenderer;
class Material;
class Mesh;
class TreeRenderer;
struct TreeInstance;

class TreeIntermediateRenderer : public IntermediateRenderer
{
public:
    enum Type
    {
        kMeshTreeRenderer = 0,
        kLODMeshRenderer = 1,
        kBillboardRenderer = 2
    };

    TreeIntermediateRenderer(Type type, TreeRenderer& owner, int instanceIndex, Mesh* mesh);
    ~TreeIntermediateRenderer() override = default;

    bool AllowsBatching() const override { return m_Mesh != nullptr; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    // The owner's layer of its last render.
    int GetLayer() const override;
    Mesh* GetMesh() const override { return m_Mesh; }
    // The mesh is the prototype's: a destroyed one is forgotten, never drawn.
    void OnAssetDeleted() override { m_Mesh = nullptr; }

    const TreeInstance& GetTree() const;
    // Stores the matrix, its transform type and the local bounds; returns the world bounds.
    const AABB& UpdateTransform(const Matrix4x4f& matrix, const AABB& localBounds);

    Type GetTreeRendererType() const { return m_Type; }
    int GetInstanceIndex() const { return m_InstanceIndex; }
    TreeRenderer& GetOwner() const { return *m_Owner; }

    static void* operator new(size_t size);
    static void operator delete(void*) {}
    static ForwardLinearAllocator* s_Allocator;

protected:
    // Hands the custom block (when set) to the device and draws the sub-mesh.
    void DrawSubMesh(int subset, const ChannelAssigns& channels);

    Type m_Type;
    TreeRenderer* m_Owner;
    int m_InstanceIndex;
    Mesh* m_Mesh;
};

// A mesh tree: the prototype's mesh and material copies at the tree's
// position; the tree renderer fills its own property block every frame.
class LegacyTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    LegacyTreeInstanceRenderer(TreeRenderer& owner, int instance, Mesh* mesh, const dynamic_array<Material*>& materials,
                               const Matrix4x4f& matrix, const AABB& localBounds);

    void Render(int subset, const ChannelAssigns& channels) override { DrawSubMesh(subset, channels); }
    int GetMaterialCount() const override { return static_cast<int>(m_Materials->size()); }
    PPtr<Material> GetMaterial(int index) const override;
    int GetSubsetIndex(int index) const override { return index; }

    // Casting and receiving shadows both follow `shadows`.
    void Update(bool shadows);
    MaterialPropertyBlock& GetProperties() { return m_Properties; }
    // Uses its own block as the custom one.
    void UseOwnProperties() { SetCustomProperties(&m_Properties); }

private:
    const dynamic_array<Material*>* m_Materials;
};

// One mesh renderer of a level-of-detail tree's prefab, placed at the
// instance; the engine's level-of-detail selection chooses it through its
// scene node's mask. It draws with the tree's wind while that is on.
class LODTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    LODTreeInstanceRenderer(TreeRenderer& owner, int instance, MeshRenderer& source, const Matrix4x4f& matrix, int dataIndex);
    ~LODTreeInstanceRenderer() override = default;

    void Render(int subset, const ChannelAssigns& channels) override { DrawSubMesh(subset, channels); }
    bool AllowsBatching() const override { return !m_WindActive && m_Mesh != nullptr; }
    int GetMaterialCount() const override { return static_cast<int>(m_SourceMaterials.size()); }
    PPtr<Material> GetMaterial(int index) const override;
    int GetSubsetIndex(int index) const override { return index; }

    // The tree's wind properties of this frame (computed once per tree).
    void UpdateWind();
    int GetDataIndex() const { return m_DataIndex; }
    bool IsWindActive() const { return m_WindActive; }
    bool IsWindDisabled() const { return m_WindDisabled; }
    // Where the source sits under the prefab's root.
    const Matrix4x4f& GetOffset() const { return m_Offset; }
    void SetOffset(const Matrix4x4f& offset) { m_Offset = offset; }

private:
    // A copy of the source's list: the prefab may change while the tree lives.
    dynamic_array<PPtr<Material>> m_SourceMaterials;
    Matrix4x4f m_Offset = Matrix4x4f::identity;
    int m_DataIndex;
    bool m_WindActive = false;
    bool m_WindDisabled = true;
};

// The billboard level of a level-of-detail tree: the batch manager's mesh and
// intermediate material of the prototype's billboard asset, at the tree's
// position, with the tree's scales, turn and wind phase as instance values.
// Many are drawn as one billboard batch.
class BillboardTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    BillboardTreeInstanceRenderer(TreeRenderer& owner, int instance, int dataIndex, int billboardAsset, bool useLightProbes);

    void Render(int subset, const ChannelAssigns& channels) override;
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;

    // The batch's material and mesh for the asset (either may be null); the
    // tree wind is on only for a material with a non-zero "_WindQuality".
    void UpdateMaterialAndMesh(Material* material, Mesh* mesh);
    // The tree's billboard wind properties and phase of this frame.
    void UpdateWind();
    // Draws this one billboard through its mesh.
    void RenderInstance(const ChannelAssigns& channels) const;

    int GetBillboardAsset() const { return m_BillboardAsset; }
    int GetDataIndex() const { return m_DataIndex; }
    float GetWindPhase() const { return m_WindPhase; }
    bool IsWindDisabled() const { return m_WindDisabled; }

private:
    // The batch manager's camera properties, then this renderer's own block.
    void SetBaseAndOwnProperties() const;

    int m_BillboardAsset;
    int m_DataIndex;
    float m_WindPhase = 0.0f;
    bool m_WindDisabled = true;
};

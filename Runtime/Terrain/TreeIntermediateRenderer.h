// The per-instance renderers of terrain trees. They are placed in their tree
// renderer's linear allocator (named by `s_Allocator` while the owner makes or
// destroys them): destroying one releases nothing, the allocator drops every
// block at once.
#pragma once

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

class ForwardLinearAllocator;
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

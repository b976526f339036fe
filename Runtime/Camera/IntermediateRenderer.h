// Draw requests that live for one frame or one camera (intermediate
// renderers): draw this mesh with this material at this matrix. They enter
// culling and the render loops like renderer components, come from block
// pools of their own, and live until the list that holds them is cleared.
#pragma once

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/IntermediateUsers.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class Mesh;
class MemoryPool;
class Sprite;

class IntermediateRenderer : public BaseRenderer, public IntermediateUser
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    void Initialize(const Matrix4x4f& matrix, const AABB& localAABB, PPtr<Material> material, int layer, int shadowCastingMode,
                    bool receiveShadows);

    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int) const override { return m_Material; }
    // The matrix and bounds are fixed when the request is made.
    void UpdateTransformInfo() override {}

    uint32_t GetLayerMask() const { return 1u << (m_Layer & 31); }
    virtual Mesh* GetMesh() const { return nullptr; }
    void OnAssetDeleted() override = 0;
    void OnAssetBoundsChanged() override {}
    // Draws with a copy of the block (its hash computed).
    void SetPropertyBlock(const MaterialPropertyBlock& block);

protected:
    IntermediateUsers::Node m_Node;
    PPtr<Material> m_Material;
    MaterialPropertyBlock m_Properties;
    int m_Layer = 0;
};

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer() = default;
    ~MeshIntermediateRenderer() override = default;

    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localAABB, PPtr<Material> material, int layer, int shadowCastingMode,
                    bool receiveShadows, int subMeshIndex);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    bool AllowsBatching() const override { return m_Mesh != nullptr; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    int GetSubsetIndex(int) const override { return m_SubMeshIndex; }
    Mesh* GetMesh() const override { return m_Mesh; }
    void OnAssetDeleted() override { m_Mesh = nullptr; }
    void RenderSubMesh(int subMeshIndex, const ChannelAssigns& channels);
    int GetSubMeshIndex() const { return m_SubMeshIndex; }

    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void StaticInitialize();
    static void StaticDestroy();
    static MemoryPool* s_PoolAllocator;
    static const int s_PoolSize = 65536;

protected:
    void StoreMesh(Mesh* mesh, int subMeshIndex);

    Mesh* m_Mesh = nullptr;
    int m_SubMeshIndex = 0;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, uint16_t distanceSortPriority, const AABB& localAABB, PPtr<Material> material,
                    int layer, int shadowCastingMode, bool receiveShadows, int subMeshIndex);
    int GetDistanceSortPriority() const override { return m_DistanceSortPriority; }

    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void StaticInitialize();
    static void StaticDestroy();
    static MemoryPool* s_PoolAllocator;

private:
    uint16_t m_DistanceSortPriority = 0;
};

// A sprite drawn in a colour; it never casts or receives shadows.
class SpriteIntermediateRenderer : public IntermediateRenderer
{
public:
    SpriteIntermediateRenderer() = default;
    ~SpriteIntermediateRenderer() override = default;

    // Without a live material the default sprite material; the sprite's
    // texture goes into the renderer's own property block.
    void Initialize(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localAABB, PPtr<Material> material, int layer,
                    const ColorRGBA32& color);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void OnAssetDeleted() override { m_Sprite = nullptr; }
    Sprite* GetSprite() const { return m_Sprite; }
    const ColorRGBAf& GetColor() const { return m_Color; }

    static void* operator new(size_t size);
    static void operator delete(void* block);
    static void StaticInitialize();
    static void StaticDestroy();
    static MemoryPool* s_PoolAllocator;

private:
    Sprite* m_Sprite = nullptr;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
};

// Adds an initialised request to the camera's list, or to the scene-wide
// list when camera is null; the list owns it from then on.
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera);
// A request for the mesh (its own bounds unless given); null bounds for a null mesh.
IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Material> material, int layer,
                                                  int shadowCastingMode, bool receiveShadows, int subMeshIndex, Camera* camera);
IntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localAABB, PPtr<Material> material,
                                                  int layer, int shadowCastingMode, bool receiveShadows, int subMeshIndex, Camera* camera);
IntermediateRenderer* AddMeshIntermediateRendererWithDistanceSortOrder(const Matrix4x4f& matrix, Mesh* mesh, uint16_t distanceSortPriority,
                                                                       PPtr<Material> material, int layer, int shadowCastingMode,
                                                                       bool receiveShadows, int subMeshIndex, Camera* camera);

// A sprite request (the sprite's own bounds unless given; null bounds for a null sprite).
IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, PPtr<Material> material, int layer,
                                                    const ColorRGBA32& color, Camera* camera);
IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localAABB,
                                                    PPtr<Material> material, int layer, const ColorRGBA32& color, Camera* camera);

class IntermediateRenderers
{
public:
    IntermediateRenderers() : m_SceneNodes(kMemDynamicArray), m_BoundingBoxes(kMemDynamicArray) {}
    ~IntermediateRenderers() { Clear(0); }
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Appends a node (the renderer, its layer) and its world bounds.
    void Add(BaseRenderer* renderer)
    {
        SceneNode node;
        node.renderer = renderer;
        node.layer = static_cast<uint32_t>(renderer->GetLayer());
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        m_SceneNodes.push_back(node);
        m_BoundingBoxes.push_back(bounds);
    }
    // Destroys the renderers from keepCount on, in order; the arrays keep their capacity.
    void Clear(size_t keepCount)
    {
        for (size_t i = keepCount; i < m_SceneNodes.size(); ++i)
            delete m_SceneNodes[i].renderer;
        if (keepCount < m_SceneNodes.size())
        {
            m_SceneNodes.resize_uninitialized(keepCount);
            m_BoundingBoxes.resize_uninitialized(keepCount);
        }
    }
    size_t GetRendererCount() const { return m_SceneNodes.size(); }
    const SceneNode* GetSceneNodes() const { return m_SceneNodes.data(); }
    const AABB* GetBoundingBoxes() const { return m_BoundingBoxes.data(); }

private:
    dynamic_array<SceneNode> m_SceneNodes;
    dynamic_array<AABB> m_BoundingBoxes;
};

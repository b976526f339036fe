// The abstract base of every renderer component (class 25): a component of a
// game object joined with the part the camera culls and draws. It owns the
// material slots, the subset indices of a statically batched renderer, the
// static-batch root, the sorting layer and order, and the renderer's place in
// the render scene and in the per-frame update list.
//
// A renderer is in the scene while it is enabled, visible (has something to
// draw) and on an active game object. Entry is lazy: the renderer waits in
// gRenderersToUpdate until the next UpdateAllRenderersInternal; removal is
// immediate. Main thread only.
#pragma once

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class LODGroup;
class Material;
class Transform;

class Renderer : public Orvik::Component, public BaseRenderer
{
public:
    typedef dynamic_array<PPtr<Material>> MaterialArray;
    typedef dynamic_array<UInt32> IndexArray;

    Renderer(MemLabelId label, ObjectCreationMode mode, RendererType type = kRendererUnknown);
    ~Renderer() override;

    static int GetClassIDStatic() { return CLASS_Renderer; }
    int GetClassIDVirtualInternal() const override { return CLASS_Renderer; }
    static void RegisterClass();
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
    // The hidden transform that stands in for a missing static-batch root.
    static Transform* GetIdentityTransform();

    DECLARE_OBJECT_SERIALIZE()

    // ---- component life
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void CheckConsistency() override;
    void SmartReset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(Orvik::DeactivateOperation operation) override;

    // ---- what culling and the render loops ask
    // Draws nothing here; each renderer class draws its own geometry.
    void Render(int, const ChannelAssigns&) override {}
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    // The game object's layer (0 without one).
    int GetLayer() const override;
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    PPtr<Material> GetMaterial(int index) const override { return m_Materials[index]; }
    // Entry i of the subset list, or i while the list is empty.
    int GetSubsetIndex(int index) const override;
    void UpdateTransformInfo() override;

    // ---- operations renderer classes refine
    // The local box; a renderer with geometry of its own overrides it.
    virtual void UpdateLocalAABB() {}
    virtual void SetSubsetIndex(int index, int value);
    // Joins the scene when enabled, visible and active; otherwise leaves it.
    virtual void UpdateRenderer();
    // Without a handle: joins the scene (stays out while the scene refuses additions).
    virtual void AddToScene();
    // With a handle: leaves the scene, and a visible renderer becomes invisible.
    virtual void RemoveFromScene();

    // ---- scene and update state
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible);
    // Links the renderer into (or out of) the per-frame update list.
    void UpdateManagerState(bool needsUpdate);
    bool IsWaitingForUpdate() const { return m_RenderersListNode.IsInList(); }
    // Every renderer that asked for an update, front to back; once per frame.
    static void UpdateAllRenderersInternal();
    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    // The scene moved the renderer's node.
    void NotifySceneHandleChange(int handle) { m_SceneHandle = handle; }
    // Writes bounds, will-render flag, layer and LOD fields into the node.
    void UpdateSceneHandle();
    void UpdateLODGroup();
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void BoundsChanged();
    void TransformChanged(int changeMask);
    void LayerChanged();
    void LayerMaskChanged() { LayerChanged(); }

    // ---- transforms
    // The static-batch root of a statically batched renderer (the identity
    // transform when it has none), else the game object's transform.
    Transform& GetTransform() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    const PPtr<Transform>& GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(const PPtr<Transform>& root) { m_StaticBatchRoot = root; }
    Vector3f GetLightProbeInterpolationPosition();

    // ---- materials and subsets
    const MaterialArray& GetMaterialArray() const { return m_Materials; }
    const IndexArray& GetSubsetIndices() const { return m_SubsetIndices; }
    void SetMaterialCount(int count);
    // The index must be below the material count.
    void SetMaterial(PPtr<Material> material, int index) { m_Materials[index] = material; }
    void SetMaterialArray(const MaterialArray& materials, const IndexArray& subsetIndices);
    void ClearSubsetIndices();
    void HealSubsetIndices();
    bool IsPartOfStaticBatch() const { return !m_SubsetIndices.empty(); }
    // The renderer's own copy of slot i's material, put into slot i.
    Material* GetAndAssignInstantiatedMaterial(int index, bool dontWarn);

    // ---- property block
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    // The caller recomputes the hash after changing the block.
    MaterialPropertyBlock& GetPropertyBlockRememberToUpdateHash();
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    void ClearPropertyBlock();
    bool HasPropertyBlock() const { return m_CustomProperties != nullptr; }

    // ---- lightmaps
    void SetLightmapIndexInt(int index, LightmapType type) { SetLightmapIndexIntNoDirty(index, type); }
    void SetLightmapST(const Vector4f& scaleOffset, LightmapType type);

    // ---- sorting
    int GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingLayerID(int id);
    void SetSortingLayerName(const std::string& name);
    std::string GetSortingLayerName() const;
    SInt16 GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(SInt16 order);
    SInt16 GetSortingLayer() const { return m_SortingLayer; }
    void SetupSortingOverride() { UpdateSortingKey(); }

protected:
    void UpdateSortingKey() { SetSortingLayerAndOrder(m_SortingLayer, m_SortingOrder); }
    void CacheSortingLayerValue();
    void ResizeMaterials(int count);
    void FreeRendererData();
    // References read from data that name another class become null.
    void DropReferencesOfWrongClass();

    int m_SceneHandle;
    MaterialArray m_Materials;
    IndexArray m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup;
    ListNode<Renderer> m_RenderersListNode;
    bool m_Enabled;
    bool m_Visible;
    int m_SortingLayerID;
    SInt16 m_SortingOrder;
    SInt16 m_SortingLayer;
};

// The per-frame update list (front: the latest to ask).
List<Renderer>& GetRenderersToUpdate();

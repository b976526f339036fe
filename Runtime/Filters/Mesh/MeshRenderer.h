// The mesh renderer (class 23, sealed): draws the mesh its game object's
// filter hands it, one submesh per material slot, or several instances at
// once through the batched path. It keeps a resolved pointer to the mesh and
// sits in the mesh's user list, so mesh edits and deletion reach it as
// messages. Main thread only, but for Render and RenderMultiple, which the
// render loops call while nothing changes the renderer.
#pragma once

#include "Runtime/Graphics/Renderer.h"

class Mesh;

class MeshRenderer final : public Renderer
{
public:
    MeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~MeshRenderer() override;
    static int GetClassIDStatic() { return CLASS_MeshRenderer; }
    int GetClassIDVirtualInternal() const override { return CLASS_MeshRenderer; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Deactivate(Orvik::DeactivateOperation operation) override { Renderer::Deactivate(operation); }
    void UpdateLocalAABB() override;

    // ---- drawing
    bool AllowsBatching() const override { return !m_DisableBatching; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetStaticBatchIndex() const override { return GetMeshStaticBatchIndex(); }
    UInt32 GetMeshIDSmall() const override;

    // ---- the mesh
    PPtr<Mesh> GetSharedMesh() const { return m_SharedMesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetMeshUsedForRendering() const { return m_CachedMesh; }
    // The cached mesh's instance ID while statically batched, else 0.
    int GetMeshStaticBatchIndex() const;
    // Null when unset, unloadable or not a mesh.
    Mesh* GetAdditionalVertexStreams() const;
    void SetAdditionalVertexStreams(Mesh* mesh);
    int GetAdditionalVertexStreamsInstanceID() const { return m_AdditionalVertexStreams.GetInstanceID(); }
    void SetAdditionalVertexStreamsInstanceID(int instanceID) { m_AdditionalVertexStreams.SetInstanceID(instanceID); }
    void SetDisableBatching(bool disable) { m_DisableBatching = disable; }
    bool IsInMeshUsers() const { return m_MeshNode.IsInList(); }

    // Message handlers: edits mark the bounds dirty, deletion forgets the mesh.
    void DidModifyMeshBounds();
    void DidModifyMesh() { DidModifyMeshBounds(); }
    void DidDeleteMesh() { m_CachedMesh = nullptr; }

private:
    void UpdateCachedMesh();

    ListNode<Object> m_MeshNode;
    Mesh* m_CachedMesh;
    PPtr<Mesh> m_SharedMesh;
    PPtr<Mesh> m_AdditionalVertexStreams;
    bool m_DisableBatching;
};

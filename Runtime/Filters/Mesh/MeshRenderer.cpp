/*
 * Keeps a resolved mesh pointer beside the serialized reference and derives bounds, batching
 * identifiers and draw calls from it. UpdateCachedMesh is the one place that resolves the
 * reference; it runs after loading and whenever a mesh is set, and moves the renderer's node from
 * the old mesh's user list to the new one's. Through that list the mesh reports edits, which mark
 * bounds and transform dirty, and its deletion, which clears the pointer. Drawing and bounds code
 * therefore test the pointer for null instead of resolving again.
 */
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include <algorithm>
#include <limits>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"

namespace
{
MeshRenderer& ReceiverMeshRenderer(void* receiver)
{
    // The message system passes an untyped component pointer, so the cast goes through Component
    // first.
    return *static_cast<MeshRenderer*>(static_cast<Orvik::Component*>(receiver));
}

void OnDidModifyBoundsHandler(void* receiver, int, MessageData&)
{
    ReceiverMeshRenderer(receiver).DidModifyMeshBounds();
}

void OnDidModifyMeshHandler(void* receiver, int, MessageData&)
{
    ReceiverMeshRenderer(receiver).DidModifyMesh();
}

void OnDidDeleteMeshHandler(void* receiver, int, MessageData&)
{
    ReceiverMeshRenderer(receiver).DidDeleteMesh();
}
} // namespace

// The list node carries this renderer, so a mesh walking its users reaches it. The cached pointer
// starts null, which makes the first resolved mesh count as a change.
MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererMesh), m_MeshNode(this), m_CachedMesh(nullptr), m_DisableBatching(false)
{
}

MeshRenderer::~MeshRenderer() {}

void MeshRenderer::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Renderer) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClass(CLASS_MeshRenderer, CLASS_Renderer, "MeshRenderer", sizeof(MeshRenderer), PRODUCE, false, true);
}

void MeshRenderer::InitializeClass()
{
    // Without these three handlers the cached pointer and the bounds would go stale when the mesh
    // changes or dies.
    Orvik::GameObject::RegisterMessageHandler(CLASS_MeshRenderer, kDidModifyBounds, OnDidModifyBoundsHandler,
                                              kDidModifyBounds.parameterType);
    Orvik::GameObject::RegisterMessageHandler(CLASS_MeshRenderer, kDidModifyMesh, OnDidModifyMeshHandler, kDidModifyMesh.parameterType);
    Orvik::GameObject::RegisterMessageHandler(CLASS_MeshRenderer, kDidDeleteMesh, OnDidDeleteMeshHandler, kDidDeleteMesh.parameterType);
}

Object* MeshRenderer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(MeshRenderer, label)(label, mode);
}

void RegisterClass_MeshRenderer()
{
    RegisterInitializeClassCallback(CLASS_MeshRenderer, MeshRenderer::RegisterClass, MeshRenderer::InitializeClass, nullptr, nullptr);
}

template <class TransferFunction> void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", static_cast<TransferMetaFlags>(0x1));
}

IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

// ---------------------------------------------------------------------------
// Life

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    // The reference has its loaded value only now, so the pointer is resolved here and not in the
    // constructor.
    UpdateCachedMesh();
}

void MeshRenderer::MainThreadCleanup()
{
    // The node leaves the mesh's user list before the base class cleans up, so the mesh does not
    // keep a user that is going away.
    m_MeshNode.RemoveFromList();
    Renderer::MainThreadCleanup();
}

// ---------------------------------------------------------------------------
// The mesh

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_SharedMesh = mesh;
    // Runs even for an equal reference, because the object behind it may have been deleted or
    // become loadable since.
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    // A reference that names another class counts as no mesh.
    Mesh* mesh = dynamic_pptr_cast<Mesh*>(m_SharedMesh);
    // An unchanged mesh keeps its static batch, its bounds and its place in the user list. When
    // the pointer was null before, subset indices already set are kept too, so the first resolve
    // does not break up a batch.
    if (mesh == m_CachedMesh)
        return;
    // A renderer leaves its static batch when its mesh is replaced.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_CachedMesh = mesh;
    SetTransformDirty();
    BoundsChanged();
    // The node must leave the old mesh's list before it joins another; with no new mesh it stays
    // in none.
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

void MeshRenderer::DidModifyMeshBounds()
{
    // The mesh is the same object, so the pointer and the list stay as they are and only derived
    // data is marked for recomputing.
    SetTransformDirty();
    BoundsChanged();
}

int MeshRenderer::GetMeshStaticBatchIndex() const
{
    // Subset indices mark a renderer as statically batched. Renderers that share a combined mesh
    // return the same ID and can be grouped by it.
    if (m_CachedMesh == nullptr || m_SubsetIndices.empty())
        return 0;
    return m_CachedMesh->GetInstanceID();
}

UInt32 MeshRenderer::GetMeshIDSmall() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetMeshID() : 0;
}

Mesh* MeshRenderer::GetAdditionalVertexStreams() const
{
    // Resolved on each call, unlike the main mesh, since no pointer to it is cached.
    return dynamic_pptr_cast<Mesh*>(m_AdditionalVertexStreams);
}

void MeshRenderer::SetAdditionalVertexStreams(Mesh* mesh)
{
    m_AdditionalVertexStreams = PPtr<Mesh>(mesh);
}

// ---------------------------------------------------------------------------
// Bounds

void MeshRenderer::UpdateLocalAABB()
{
    AABB& local = GetWritableTransformInfo().localAABB;
    if (m_CachedMesh == nullptr)
    {
        // Without a mesh the box is a point at the origin, so no stale bounds remain.
        local = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    if (m_SubsetIndices.empty())
    {
        local = m_CachedMesh->GetLocalAABB();
        return;
    }
    // Statically batched: the boxes of the combined mesh's submeshes the
    // slots draw. Slot subsets past the mesh's submeshes add nothing.
    const SubMeshContainer& submeshes = m_CachedMesh->GetSubMeshes();
    const int count = GetMaterialCount();
    // One slot needs no merging, so its submesh box is copied unchanged.
    if (count == 1)
    {
        const size_t index = static_cast<size_t>(GetSubsetIndex(0));
        local = index < submeshes.size() ? submeshes[index].localAABB : AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    // The box starts inside out, so the first real box replaces both corners. On one axis, a box
    // with centre 0 and extent 1 and another with centre 4 and extent 2 give lo -1 and hi 6, hence
    // centre 2.5 and extent 3.5.
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f lo(inf, inf, inf);
    Vector3f hi(-inf, -inf, -inf);
    for (int i = 0; i < count; ++i)
    {
        const size_t index = static_cast<size_t>(GetSubsetIndex(i));
        if (index >= submeshes.size())
            continue;
        const AABB& box = submeshes[index].localAABB;
        lo = Min(lo, box.m_Center - box.m_Extent);
        hi = Max(hi, box.m_Center + box.m_Extent);
    }
    // The corners are still inside out only if no slot added a box. Averaging the two infinities
    // would give NaN, so a point box is stored instead.
    if (lo.x > hi.x)
    {
        local = AABB(Vector3f::zero, Vector3f::zero);
        return;
    }
    local = AABB((hi + lo) * 0.5f, (hi - lo) * 0.5f);
}

// ---------------------------------------------------------------------------
// Drawing

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    // The mesh can be gone by the time of the draw; the subset is then skipped.
    if (m_CachedMesh == nullptr)
        return;
    // The property block goes to the device before the draw call that is to use it.
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    DrawUtil::DrawMeshRaw(channels, *m_CachedMesh, subsetIndex, GetInstanceID(), GetAdditionalVertexStreams());
}

void MeshRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    RenderMultipleMeshes(data, channels);
}

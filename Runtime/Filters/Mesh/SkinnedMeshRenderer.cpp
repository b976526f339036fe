/*
 * Keeps a skinned renderer's state consistent between frames: the mesh it is bound to, its place
 * in the list of renderers to skin, and the device objects it owns. Static message handlers
 * forward to the instance, which re-evaluates its list membership or ends the geometry job in
 * flight. m_Mesh is the stored reference and m_ResolvedMesh the plain pointer that skinning reads;
 * AwakeFromLoad, SetMesh and Setup bring the two together through UpdateCachedMesh. A geometry job
 * writes into the output buffer, so it is synced before that buffer is deleted.
 */
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"

#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/BlendShapeAnimationBinding.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Linked through each renderer's own m_ActiveListNode, so a renderer can be in the list once at
// most.
List<SkinnedMeshRenderer> s_ActiveSkinnedMeshes;

// The pointer is read as an Orvik::Component first and cast down from there; going straight from
// void to the derived class would skip any address adjustment between the two.
SkinnedMeshRenderer& Receiver(void* receiver)
{
    return *static_cast<SkinnedMeshRenderer*>(static_cast<Orvik::Component*>(receiver));
}

void OnBecameVisible(void* receiver, int, MessageData&)
{
    Receiver(receiver).BecameVisible();
}

void OnBecameInvisible(void* receiver, int, MessageData&)
{
    Receiver(receiver).BecameInvisible();
}

void OnDidDeleteMesh(void* receiver, int, MessageData&)
{
    Receiver(receiver).DidDeleteMesh();
}

void OnDidModifyMesh(void* receiver, int, MessageData&)
{
    Receiver(receiver).DidModifyMesh();
}

// A component without a game object counts as inactive.
bool IsGameObjectActive(const Orvik::Component& component)
{
    const Orvik::GameObject* go = component.GetGameObjectPtr();
    return go != nullptr && go->IsActive();
}
} // namespace

List<SkinnedMeshRenderer>& SkinnedMeshRenderer::GetActiveSkinnedMeshes()
{
    return s_ActiveSkinnedMeshes;
}

// No device object is created here: the pose buffer comes with AwakeFromLoad and the output buffer
// with the first preparation that needs one. A job index of 0 stands for no pending job.
SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererSkinnedMesh), m_PendingGeometryJob{0, 0}, m_ResolvedMesh(nullptr), m_Bones(kMemDynamicArray),
      m_BoneSkeletonIndices(kMemDynamicArray), m_RootSkeletonIndex(0), m_BoundAnimator(nullptr), m_MeshShapeChannelCount(0),
      m_BlendShapeWeights(label), m_AABB(Vector3f::zero, Vector3f::zero), m_Quality(0), m_UpdateWhenOffscreen(false), m_DirtyAABB(true),
      m_CameraVisible(false), m_SkinAtRender(false), m_SkinOutputBuffer(nullptr), m_SkinOutputBufferMode(-1),
      m_CpuSkinBuffer(kMemDynamicArray), m_SourceChannels(0), m_AttachedCloth(nullptr), m_PoseBuffer(nullptr), m_MeshUserNode(this),
      m_ActiveListNode(this), m_ReportedDataFault(false)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The matrix job reads m_BoneSkeletonIndices through a raw pointer, so it has to finish before
    // the members are destroyed.
    CompleteMatrixJob();
}

void SkinnedMeshRenderer::CompleteMatrixJob()
{
    // A renderer driven by explicit bones schedules no matrix job, so its fence may never have
    // been used.
    if (m_MatrixJobFence.HasFenceBeenUsed())
        CompleteFenceInternal(m_MatrixJobFence);
}

void SkinnedMeshRenderer::RegisterClass()
{
    // The base class must be known before a class can be registered as derived from it.
    if (Object::ClassIDToRTTI(CLASS_Renderer) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClass(CLASS_SkinnedMeshRenderer, CLASS_Renderer, "SkinnedMeshRenderer", sizeof(SkinnedMeshRenderer), PRODUCE, false,
                          false);
}

void SkinnedMeshRenderer::InitializeClass()
{
    const int id = CLASS_SkinnedMeshRenderer;
    Orvik::GameObject::RegisterMessageHandler(id, kBecameVisible, OnBecameVisible, kBecameVisible.parameterType);
    Orvik::GameObject::RegisterMessageHandler(id, kBecameInvisible, OnBecameInvisible, kBecameInvisible.parameterType);
    Orvik::GameObject::RegisterMessageHandler(id, kDidDeleteMesh, OnDidDeleteMesh, kDidDeleteMesh.parameterType);
    Orvik::GameObject::RegisterMessageHandler(id, kDidModifyMesh, OnDidModifyMesh, kDidModifyMesh.parameterType);
    // Data stored under the first name is read into the field that Transfer names by the second.
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterAllowNameConversion("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    InitializeBlendShapeAnimationBindingInterface();
}

void SkinnedMeshRenderer::CleanupClass()
{
    CleanupBlendShapeAnimationBindingInterface();
}

Object* SkinnedMeshRenderer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(SkinnedMeshRenderer, label)(label, mode);
}

void RegisterClass_SkinnedMeshRenderer()
{
    RegisterInitializeClassCallback(CLASS_SkinnedMeshRenderer, SkinnedMeshRenderer::RegisterClass, SkinnedMeshRenderer::InitializeClass,
                                    nullptr, SkinnedMeshRenderer::CleanupClass);
}

// The order and names of these calls define the stored layout. Resolved pointers, the animator
// binding and device buffers are left out because AwakeFromLoad and later preparation rebuild
// them.
template <class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Renderer::Transfer(transfer);
    transfer.SetVersion(2);
    const TransferMetaFlags notAnimatable = static_cast<TransferMetaFlags>(0x800);
    const TransferMetaFlags hidden = static_cast<TransferMetaFlags>(0x1);
    transfer.Transfer(m_Quality, "m_Quality", notAnimatable);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", notAnimatable);
    // Pads after the one-byte flag so that the next field starts aligned.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", hidden);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", hidden);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

// ---------------------------------------------------------------------------
// Life

void SkinnedMeshRenderer::Reset()
{
    // Mesh, bones, root bone and blend-shape weights keep their values; the fields set below are
    // the ones this class resets.
    Renderer::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB(Vector3f::zero, Vector3f::zero);
}

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loading can run again on a live object, so an existing pose buffer is kept rather than
    // leaked.
    if (m_PoseBuffer == nullptr)
        m_PoseBuffer = GetGfxDevice().CreateGPUSkinPoseBuffer();
    Renderer::AwakeFromLoad(mode);
    // A reference read from data that names another class counts as none.
    if (m_RootBone.GetInstanceID() != 0 && dynamic_pptr_cast<Transform*>(m_RootBone) == nullptr)
        m_RootBone = PPtr<Transform>();
    UpdateCachedMesh();
    // m_CameraVisible starts false, so a newly created renderer is not listed here; a renderer
    // loaded again while visible is listed or unlisted to match its new state.
    UpdateVisibleSkinnedMeshQueue(IsGameObjectActive(*this));
    TransformChanged(0);
}

void SkinnedMeshRenderer::Deactivate(Orvik::DeactivateOperation operation)
{
    Renderer::Deactivate(operation);
    // Unlinks directly, whatever the game object still reports as its active state.
    // m_CameraVisible is kept, so a later queue update can list the renderer again.
    m_ActiveListNode.RemoveFromList();
    ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::MainThreadCleanup()
{
    m_MeshUserNode.RemoveFromList();
    m_ActiveListNode.RemoveFromList();
    ClearCachedAnimatorBinding();
    // The pending job writes into the output buffer deleted below, so it has to end first.
    if (m_PendingGeometryJob.index != 0)
        EndCurrentSkinningInstance();
    if (m_PoseBuffer != nullptr)
    {
        GetGfxDevice().DeleteGPUSkinPoseBuffer(m_PoseBuffer);
        m_PoseBuffer = nullptr;
    }
    if (m_SkinOutputBuffer != nullptr)
    {
        GetGfxDevice().DeleteVertexBuffer(m_SkinOutputBuffer);
        m_SkinOutputBuffer = nullptr;
        m_SkinOutputBufferMode = -1;
    }
    Renderer::MainThreadCleanup();
}

// ---------------------------------------------------------------------------
// Visibility

void SkinnedMeshRenderer::UpdateVisibleSkinnedMeshQueue(bool active)
{
    // All three conditions must hold. A visible, enabled renderer on an inactive game object gives
    // false and is unlinked if listed. Repeated calls with the same state change nothing, so a
    // listed renderer keeps its position.
    const bool wanted = m_CameraVisible && m_Enabled && active;
    if (wanted && !m_ActiveListNode.IsInList())
        s_ActiveSkinnedMeshes.push_back(m_ActiveListNode);
    else if (!wanted && m_ActiveListNode.IsInList())
        m_ActiveListNode.RemoveFromList();
}

void SkinnedMeshRenderer::BecameVisible()
{
    m_CameraVisible = true;
    // With either setting the bounds can follow other transforms, which may have moved while this
    // renderer was out of view.
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        SetTransformDirty();
    UpdateVisibleSkinnedMeshQueue(IsGameObjectActive(*this));
    // This frame's skinning pass may already have run without this renderer, so Render skins it on
    // the spot. PrepareSkinCommon clears the flag.
    m_SkinAtRender = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_CameraVisible = false;
    UpdateVisibleSkinnedMeshQueue(IsGameObjectActive(*this));
}

void SkinnedMeshRenderer::UpdateRenderer()
{
    const bool active = IsGameObjectActive(*this);
    // These bounds can change without the renderer's own transform moving, so a transform change
    // is raised on each such update.
    if (m_Enabled && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        UpdateManagerState(true);
        TransformChanged(0);
    }
    UpdateVisibleSkinnedMeshQueue(active);
    Renderer::UpdateRenderer();
}

// ---------------------------------------------------------------------------
// Mesh and bones

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return dynamic_pptr_cast<Mesh*>(m_Mesh);
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::Setup(Mesh* mesh, const dynamic_array<PPtr<Transform>>& bones)
{
    // The caller may pass the array returned by GetBones, which is m_Bones itself; assigning it
    // from its own range would read elements being replaced.
    if (&bones != &m_Bones)
        m_Bones.assign(bones.begin(), bones.end());
    m_Mesh = PPtr<Mesh>(mesh);
    // Comes after the bones are set, since a new mesh with a cloth attached is skinned at once
    // inside this call.
    UpdateCachedMesh();
}

// Links and bounds are redone when the resolved pointer changes; the channel count and the
// animator binding are refreshed on each call, because the same mesh may have new data.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh != m_ResolvedMesh)
    {
        m_ResolvedMesh = mesh;
        m_ReportedDataFault = false;
        BoundsChanged();
        SetTransformDirty();
        // The node can sit in one mesh's user list at a time, so it leaves the old list before
        // joining the new one.
        m_MeshUserNode.RemoveFromList();
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshUserNode);
        if (m_AttachedCloth != nullptr)
            UpdateClothData();
    }
    m_MeshShapeChannelCount = mesh != nullptr ? static_cast<uint32_t>(mesh->GetBlendShapeChannelCount()) : 0;
    ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::DidDeleteMesh()
{
    // The deformation in flight ends with the mesh (its job holds references
    // to the data it reads).
    EndCurrentSkinningInstance();
    // With no resolved mesh, preparation and Render return early, and a channel count of 0 makes
    // the weight accessors treat each index as out of range.
    m_ResolvedMesh = nullptr;
    m_MeshShapeChannelCount = 0;
}

void SkinnedMeshRenderer::SetBones(const dynamic_array<PPtr<Transform>>& bones)
{
    if (&bones != &m_Bones)
        m_Bones.assign(bones.begin(), bones.end());
    // Explicit bones take precedence over the animator binding when skinning, so a binding is
    // dropped once there are any. An empty array leaves it in place.
    if (!m_Bones.empty() && m_BoundAnimator != nullptr)
        ClearCachedAnimatorBinding();
}

Transform& SkinnedMeshRenderer::GetRootTransform() const
{
    // The id is looked up on each call and its class checked before the cast, so an unresolved
    // root bone falls back to the renderer's own transform.
    if (m_RootBone.GetInstanceID() != 0)
    {
        Object* object = Object::IDToPointer(m_RootBone.GetInstanceID());
        if (object != nullptr && object->IsDerivedFrom(CLASS_Transform))
            return *static_cast<Transform*>(object);
    }
    return Renderer::GetTransform();
}

Transform& SkinnedMeshRenderer::GetActualRootBone() const
{
    return GetRootTransform();
}

void SkinnedMeshRenderer::SetCloth(Orvik::Cloth* cloth)
{
    m_AttachedCloth = cloth;
    // Attaching skins the mesh immediately, which gives the cloth its first vertices; null just
    // detaches.
    if (cloth != nullptr)
        UpdateClothData();
}

// ---------------------------------------------------------------------------
// Quality, offscreen updates, bounds

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    UpdateManagerState(IsGameObjectActive(*this));
    BoundsChanged();
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& box)
{
    m_AABB = box;
    m_DirtyAABB = false;
}

void SkinnedMeshRenderer::GetSkinnedMeshLocalAABB(AABB& out)
{
    // The offscreen box comes from the cached transform info, which must be current before it is
    // read.
    RefreshTransformInfo();
    out = m_UpdateWhenOffscreen ? GetTransformInfo().localAABB : m_AABB;
}

// ---------------------------------------------------------------------------
// Blend-shape weights

float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    // The weights may be fewer than the channels when none were set, or more after a switch to a
    // mesh with fewer channels, so both limits apply.
    return index < m_MeshShapeChannelCount && index < m_BlendShapeWeights.size() ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float weight)
{
    if (index >= m_MeshShapeChannelCount)
    {
        ErrorString(
            Format("Array index (%d) is out of bounds (size=%d)", static_cast<int>(index), static_cast<int>(m_BlendShapeWeights.size())));
        return;
    }
    // Grows to the full channel count in one step. With 5 channels, 2 stored weights and index 3,
    // the array becomes 5 long, the first two keep their values and the rest start at 0.
    if (index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize_initialized(m_MeshShapeChannelCount, 0.0f);
    m_BlendShapeWeights[index] = weight;
}

// Zeros before the last counted weight are included, because preparation copies the weights as one
// leading block. For 4 channels and weights 0, 30, 0, 0.00005 the result is 2.
int SkinnedMeshRenderer::GetValidBlendShapeWeightCount() const
{
    const size_t n = std::min<size_t>(m_MeshShapeChannelCount, m_BlendShapeWeights.size());
    int count = 0;
    for (size_t i = 0; i < n; ++i)
        if (m_BlendShapeWeights[i] > 0.0001f)
            count = static_cast<int>(i) + 1;
    return count;
}

// ---------------------------------------------------------------------------
// Device

void SkinnedMeshRenderer::UnloadFromGfxDevice()
{
    GfxDevice& device = GetGfxDevice();
    // The job has to end while the device and the buffer it writes to still exist.
    if (m_PendingGeometryJob.index != 0)
    {
        device.SyncGeometryJob(m_PendingGeometryJob);
        m_PendingGeometryJob = UniqueSmallID{0, 0};
    }
    if (m_SkinOutputBuffer != nullptr)
    {
        device.DeleteVertexBuffer(m_SkinOutputBuffer);
        m_SkinOutputBuffer = nullptr;
        // Makes the next preparation specify storage for the new buffer.
        m_SkinOutputBufferMode = -1;
    }
    if (m_PoseBuffer != nullptr)
    {
        device.DeleteGPUSkinPoseBuffer(m_PoseBuffer);
        m_PoseBuffer = nullptr;
    }
}

void SkinnedMeshRenderer::ReloadToGfxDevice()
{
    // The output buffer is not restored here; PrepareSkinCommon creates it when the renderer is
    // next skinned.
    if (m_PoseBuffer == nullptr)
        m_PoseBuffer = GetGfxDevice().CreateGPUSkinPoseBuffer();
}

void SkinnedMeshRenderer::UnloadAllFromGfxDevice()
{
    std::vector<Object*> objects;
    // Searches by class rather than walking the active list, since renderers out of view own
    // device objects too.
    Object::FindObjectsOfType(CLASS_SkinnedMeshRenderer, &objects, false);
    for (Object* object : objects)
    {
        if (SkinnedMeshRenderer* renderer = dynamic_cast<SkinnedMeshRenderer*>(object))
            renderer->UnloadFromGfxDevice();
    }
}

void SkinnedMeshRenderer::ReloadAllToGfxDevice()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(CLASS_SkinnedMeshRenderer, &objects, false);
    for (Object* object : objects)
    {
        if (SkinnedMeshRenderer* renderer = dynamic_cast<SkinnedMeshRenderer*>(object))
            renderer->ReloadToGfxDevice();
    }
}

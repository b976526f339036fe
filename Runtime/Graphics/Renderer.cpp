/*
 * Keeps renderers in step with the scene and holds their materials, subset indices, property block
 * and sorting settings. Entering the scene is deferred: UpdateManagerState puts a renderer on a
 * shared queue, and UpdateAllRenderersInternal later empties it through UpdateRenderer, which adds
 * the renderer and copies bounds, layer and LOD data into its scene node. Leaving happens at once
 * through RemoveFromScene. m_SceneHandle ties a renderer to its node, with -1 meaning outside the
 * scene. A subset index array that is not empty must match the material count, so code that
 * resizes the materials calls HealSubsetIndices afterwards.
 */
#include "Runtime/Graphics/Renderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Renderers waiting for the next UpdateAllRenderersInternal. The links are the renderers' own
// m_RenderersListNode members, so a renderer can be queued only once.
List<Renderer> s_RenderersToUpdate;
// The hidden transform standing in for a missing static-batch root (its instance ID).
int s_IdentityTransformID = 0;

// Supported-message bit of a component that wants OnWillRenderObject.
const int kSupportsWillRenderObject = 1 << 4;

// The cast goes through Component first because Renderer also derives from BaseRenderer. Casting
// the void pointer straight to Renderer would skip any pointer adjustment between the bases.
Renderer& ReceiverRenderer(void* receiver)
{
    return *static_cast<Renderer*>(static_cast<Orvik::Component*>(receiver));
}

void OnTransformChangedHandler(void* receiver, int, MessageData& data)
{
    ReceiverRenderer(receiver).TransformChanged(data.GetData<int>());
}

void OnLayerChangedHandler(void* receiver, int, MessageData&)
{
    ReceiverRenderer(receiver).LayerChanged();
}

// The scene when the handle names one of its nodes; null outside it.
Orvik::Scene* SceneOfHandle(int handle)
{
    Orvik::Scene* scene = Orvik::GetScenePtr();
    // A handle of -1 fails the first test, so callers may pass m_SceneHandle without checking it.
    // With 10 nodes, handles 0 to 9 pass and 10 gives null.
    if (handle < 0 || scene == nullptr || handle >= scene->GetRendererNodeCount())
        return nullptr;
    return scene;
}

// Null when the context holds no tag manager; the sorting layer methods below each have a fallback
// for that.
TagManager* FindTagManager()
{
    return static_cast<TagManager*>(GetManagerPtrFromContext(ManagerContext::kTagManager));
}
} // namespace

List<Renderer>& GetRenderersToUpdate()
{
    return s_RenderersToUpdate;
}

// A new renderer is outside the scene, unqueued and without materials. The list node gets this
// pointer so that the queue walk can get back from node to renderer.
Renderer::Renderer(MemLabelId label, ObjectCreationMode mode, RendererType type)
    : Orvik::Component(label, mode), BaseRenderer(type), m_SceneHandle(-1), m_Materials(label), m_SubsetIndices(label), m_LODGroup(nullptr),
      m_RenderersListNode(this), m_Enabled(true), m_Visible(true), m_SortingLayerID(0), m_SortingOrder(0), m_SortingLayer(0)
{
    // Mode 1 is the light probe mode that Transfer stores as true.
    m_LightProbeUsage = 1;
    m_ReflectionProbeUsage = 1;
}

// Only owned memory is freed here. Leaving the scene, the queue and the LOD group is the work of
// MainThreadCleanup.
Renderer::~Renderer()
{
    FreeRendererData();
}

void Renderer::FreeRendererData()
{
    // The renderer owns its property block and allocates it under its own memory label, so it is
    // deleted with the same label. Setting the pointer to null makes a second call harmless.
    if (m_CustomProperties != nullptr)
    {
        ORVIK_DELETE(m_CustomProperties, GetMemoryLabel());
        m_CustomProperties = nullptr;
    }
    m_SubsetIndices.clear_dealloc();
    m_Materials.clear_dealloc();
}

// ---------------------------------------------------------------------------
// Class life

void Renderer::RegisterClass()
{
    // The base class has to be known before a class that names it as parent; the test keeps it
    // from being registered twice.
    if (Object::ClassIDToRTTI(CLASS_Component) == nullptr)
        Orvik::Component::RegisterClass();
    Object::RegisterClass(CLASS_Renderer, CLASS_Component, "Renderer", sizeof(Renderer), nullptr, true, false);
}

void Renderer::InitializeClass()
{
    // The declared parameter type has to agree with what the handler reads:
    // OnTransformChangedHandler takes an int out of the message data.
    Orvik::GameObject::RegisterMessageHandler(CLASS_Renderer, kTransformChanged, OnTransformChangedHandler, kMessageParamInt);
    Orvik::GameObject::RegisterMessageHandler(CLASS_Renderer, kLayerChanged, OnLayerChangedHandler, kMessageParamNone);
    InitializeRendererAnimationBindingInterface();
}

void Renderer::PostInitializeClass()
{
    // The identity transform is made on first use: most games never batch
    // without a root, and objects made here would outlive the scene they
    // are counted with.
}

void Renderer::CleanupClass()
{
    // Looking the transform up by ID, not by a kept pointer, means that one already destroyed
    // elsewhere is simply not found.
    if (Object* transform = Object::IDToPointer(s_IdentityTransformID))
    {
        // The component first, its game object after.
        Orvik::GameObject* go = static_cast<Transform*>(transform)->GetGameObjectPtr();
        // The game object was fetched beforehand because the transform cannot be asked for it once
        // destroyed.
        DestroySingleObject(transform);
        if (go != nullptr)
            DestroySingleObject(go);
    }
    s_IdentityTransformID = 0;
    CleanupRendererAnimationBindingInterface();
}

// Returns the shared transform, making it on the first call or again if the earlier one no longer
// exists. Null when either of the two objects cannot be produced.
Transform* Renderer::GetIdentityTransform()
{
    if (Object* existing = Object::IDToPointer(s_IdentityTransformID))
        return static_cast<Transform*>(existing);
    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    // Produced with instance IDs already: assigning others would leave each
    // object registered under two IDs, the first never released.
    if (go == nullptr || transform == nullptr)
    {
        // Whichever object was produced is destroyed again. The stored ID is not touched on this
        // path, so the next call makes a new attempt.
        for (Object* made : {static_cast<Object*>(go), static_cast<Object*>(transform)})
            if (made != nullptr)
                DestroySingleObject(made);
        return nullptr;
    }
    go->Reset();
    transform->Reset();
    go->AwakeFromLoad(kAwakeCreatedFromCode);
    transform->AwakeFromLoad(kAwakeCreatedFromCode);
    go->AddComponentInternal(transform);
    go->SetHideFlags(61);
    // Stored only after the pair is fully set up, so the ID never names a half-built transform.
    s_IdentityTransformID = transform->GetInstanceID();
    return transform;
}

void RegisterClass_Renderer()
{
    RegisterInitializeClassCallback(CLASS_Renderer, Renderer::RegisterClass, Renderer::InitializeClass, Renderer::PostInitializeClass,
                                    Renderer::CleanupClass);
}

// ---------------------------------------------------------------------------
// Stored form

template <class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    // The same function serves reading and writing, so the order of the calls, Align included, is
    // the stored layout. Moving or dropping one changes how existing data is read.
    Orvik::Component::Transfer(transfer);
    const TransferMetaFlags hidden = static_cast<TransferMetaFlags>(0x1);
    const TransferMetaFlags lightmapFlags = static_cast<TransferMetaFlags>(0x800001);
    transfer.Transfer(m_Enabled, "m_Enabled", hidden);
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Align();
    TransferLightmapIndices(transfer);
    transfer.Transfer(m_LightmapST[kStaticLightmap], "m_LightmapTilingOffset", lightmapFlags);
    transfer.Transfer(m_LightmapST[kDynamicLightmap], "m_LightmapTilingOffsetDynamic", lightmapFlags);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", hidden);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", hidden);
    // Stored as a bool: any mode other than 1 comes back as 0.
    bool useLightProbes = m_LightProbeUsage == 1;
    transfer.Transfer(useLightProbes, "m_UseLightProbes");
    // Copying the local back is what makes a read take effect: a stored true gives mode 1, a
    // stored false mode 0.
    m_LightProbeUsage = useLightProbes ? 1 : 0;
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", hidden);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", hidden);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Renderer)

// ---------------------------------------------------------------------------
// Component life

namespace
{
// A reference that names a loaded object of another class is dropped; one
// that cannot be resolved stays (it may load later and is checked again
// where it is used).
template <class T> void DropWrongClass(PPtr<T>& reference)
{
    if (reference.GetInstanceID() == 0)
        return;
    Object* object = InstanceIDToObject(reference.GetInstanceID());
    // Objects of a class derived from T pass the test. For example, a material slot whose ID
    // resolves to a texture is emptied, while one whose ID resolves to nothing keeps its ID.
    if (object != nullptr && !object->IsDerivedFrom(T::GetClassIDStatic()))
        reference = PPtr<T>();
}
} // namespace

// Slots are emptied in place, not removed, so the material count stays the same and the subset
// indices still line up with their slots.
void Renderer::DropReferencesOfWrongClass()
{
    // The render loops take the slots as materials: a slot naming anything
    // else counts as empty, so the default material draws it.
    for (PPtr<Material>& material : m_Materials)
        DropWrongClass(material);
    DropWrongClass(m_StaticBatchRoot);
    DropWrongClass(m_ProbeAnchor);
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Orvik::Component::AwakeFromLoad(mode);
    if ((mode & kAwakeLoadedFromDisk) != 0)
        DropReferencesOfWrongClass();
    // After a load from disk this is skipped and the queueing below brings the renderer in. In the
    // other modes an already running renderer may have to leave the scene at once.
    if ((mode & kAwakeLoadedFromDisk) == 0)
        SetVisible(m_Visible);
    // The layer value is derived from the layer ID and is not part of the stored form, so it is
    // looked up again here, before UpdateSortingKey below.
    if ((mode & (kAwakeLoadedFromDisk | kAwakeCreatedFromCode | kAwakeActivated)) != 0)
        CacheSortingLayerValue();
    UpdateManagerState(IsActive());
    UpdateSortingKey();
}

// Leaves the scene immediately instead of waiting for the queue, and drops any update still
// pending.
void Renderer::Deactivate(Orvik::DeactivateOperation operation)
{
    Orvik::Component::Deactivate(operation);
    RemoveFromScene();
    m_RenderersListNode.RemoveFromList();
}

void Renderer::MainThreadCleanup()
{
    // Leaving the scene first: a renderer never outlives its node.
    RemoveFromScene();
    m_RenderersListNode.RemoveFromList();
    // The group keeps this renderer in its cached list, so it has to be told before the object
    // goes away or it would hold a dangling pointer.
    if (m_LODGroup != nullptr)
    {
        m_LODGroup->RemoveFromCachedRenderers(this);
        m_LODGroup = nullptr;
    }
    // The base cleanup comes last because RemoveFromScene may still send the became-invisible
    // message through this component.
    Orvik::Component::MainThreadCleanup();
}

// Stored data can hold index and material arrays of different lengths; they are matched here
// before use.
void Renderer::CheckConsistency()
{
    Orvik::Component::CheckConsistency();
    HealSubsetIndices();
}

// Ends with exactly one material slot: from three slots the first is kept, from none an empty one
// is added.
void Renderer::SmartReset()
{
    Orvik::Component::SmartReset();
    if (GetMaterialCount() != 1)
    {
        ResizeMaterials(1);
        HealSubsetIndices();
        BoundsChanged();
    }
}

void Renderer::SupportedMessagesDidChange(int mask)
{
    // The node holds a copy of this flag. Outside the scene nothing is written, since
    // UpdateSceneHandle reads the message mask afresh when the renderer enters.
    if (Orvik::Scene* scene = SceneOfHandle(m_SceneHandle))
        scene->GetRendererNode(m_SceneHandle).needsCullCallback = (mask & kSupportsWillRenderObject) != 0;
}

// ---------------------------------------------------------------------------
// Visibility and the scene

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the current visibility back in only reruns the scene decision with the new enabled
    // state.
    SetVisible(m_Visible);
}

// Compares whether the renderer should be in the scene with whether it is. Entering is queued,
// leaving is done on the spot. A renderer hidden while still queued may stay queued, because
// UpdateRenderer checks the conditions again before adding it.
void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    Orvik::GameObject* go = GetGameObjectPtr();
    if (m_Enabled && visible && go != nullptr)
    {
        const bool active = go->IsActive();
        // Nothing to do when both agree. If the object is inactive but still in the scene, control
        // falls through to the removal below.
        if (active == IsInScene())
            return;
        if (active)
        {
            UpdateManagerState(true);
            return;
        }
    }
    else if (!IsInScene())
        return;

    RemoveFromScene();
    m_RenderersListNode.RemoveFromList();
    InvokeEvent(1);
}

// Joins or leaves the update queue; asking again for the state it already has does nothing.
void Renderer::UpdateManagerState(bool needsUpdate)
{
    if (needsUpdate == m_RenderersListNode.IsInList())
        return;
    if (needsUpdate)
    {
        // Always at the front: a renderer that asks again during the walk waits for the next frame.
        if (ListNode<Renderer>* front = s_RenderersToUpdate.front())
            m_RenderersListNode.InsertBefore(*front);
        else
            s_RenderersToUpdate.push_back(m_RenderersListNode);
    }
    else
        m_RenderersListNode.RemoveFromList();
}

// Each node is unlinked before its update, so the renderer can queue itself again. With A and B
// queued, A requeued during its own update lands in front of B; the walk goes on with B and ends,
// leaving A for the next call.
void Renderer::UpdateAllRenderersInternal()
{
    for (List<Renderer>::iterator it = s_RenderersToUpdate.begin(); it != s_RenderersToUpdate.end();)
    {
        ListNode<Renderer>& node = *it;
        // Has to move on before the removal, which would cut the link the iterator needs to
        // advance.
        ++it;
        node.RemoveFromList();
        node.GetData()->UpdateRenderer();
    }
}

// Decides from the current state, not from the state at queueing time, as the renderer may have
// been disabled or its object deactivated since.
void Renderer::UpdateRenderer()
{
    Orvik::GameObject* go = GetGameObjectPtr();
    if (m_Enabled && m_Visible && go != nullptr && go->IsActive())
    {
        AddToScene();
        UpdateSceneHandle();
    }
    else
        RemoveFromScene();
}

void Renderer::AddToScene()
{
    // Before the scene exists or after it is gone, the renderer stays out.
    Orvik::Scene* scene = Orvik::GetScenePtr();
    // The -1 test keeps a renderer from getting a second node, whose predecessor could then no
    // longer be removed.
    if (m_SceneHandle == -1 && scene != nullptr)
        m_SceneHandle = scene->AddRenderer(this);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    // Asked while the renderer still has its node, since the answer decides whether the
    // became-invisible notice is due.
    const bool wasVisible = IsVisibleInScene();
    if (Orvik::Scene* scene = Orvik::GetScenePtr())
        scene->RemoveRenderer(m_SceneHandle);
    // Cleared before the notice goes out, so a receiver that triggers another removal finds
    // nothing left to do. It is also cleared when the scene itself is already gone.
    m_SceneHandle = -1;
    if (wasVisible)
        RendererBecameInvisible();
}

// Refreshes everything the node copies from the renderer. This also picks up layer, message mask
// and LOD changes made while the renderer was outside the scene.
void Renderer::UpdateSceneHandle()
{
    Orvik::Scene* scenePtr = SceneOfHandle(m_SceneHandle);
    if (scenePtr == nullptr)
        return;
    Orvik::Scene& scene = *scenePtr;
    AABB bounds;
    GetWorldAABB(bounds);
    scene.SetRendererAABB(m_SceneHandle, bounds);
    SceneNode& node = scene.GetRendererNode(m_SceneHandle);
    // The bounds were written just above, so the node's request for a refresh is settled.
    node.dirtyAABB = false;
    Orvik::GameObject* go = GetGameObjectPtr();
    node.needsCullCallback = go != nullptr && (go->GetSupportedMessages() & kSupportsWillRenderObject) != 0;
    node.layer = static_cast<uint32_t>(GetLayer());
    UpdateLODGroup();
}

void Renderer::UpdateLODGroup()
{
    Orvik::Scene* scene = SceneOfHandle(m_SceneHandle);
    if (scene == nullptr)
        return;
    // Outside a LOD group all three fields are 0; a group's renderers name
    // the global manager (0), the group's entry and their LOD bits.
    SceneNode& node = scene->GetRendererNode(m_SceneHandle);
    UInt32 index = 0;
    UInt32 mask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, index, mask);
    node.lodDataIndex = 0;
    // The node keeps the group index in 16 bits, so it must stay below 65536.
    node.lodGroupIndex = static_cast<uint16_t>(index);
    node.lodIndexMask = mask;
}

// Marks both the renderer's own bounds and, if it has a node, the scene's copy. Outside the scene
// the first mark is enough, because UpdateSceneHandle writes the bounds on entry.
void Renderer::BoundsChanged()
{
    SetBoundsDirty();
    if (Orvik::Scene* scene = SceneOfHandle(m_SceneHandle))
        scene->SetDirtyAABB(m_SceneHandle);
}

// The kind of change is ignored: any move, turn or scale makes both the matrix and the world
// bounds stale.
void Renderer::TransformChanged(int)
{
    SetTransformDirty();
    BoundsChanged();
}

// Written straight into the node, without going through the update queue.
void Renderer::LayerChanged()
{
    if (Orvik::Scene* scene = SceneOfHandle(m_SceneHandle))
        scene->GetRendererNode(m_SceneHandle).layer = static_cast<uint32_t>(GetLayer());
}

// Event 0 stands for becoming visible and event 1 for becoming invisible. Here the event precedes
// the message; RendererBecameInvisible sends the message first.
void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    InvokeEvent(0);
    MessageData data;
    SendMessageAny(kBecameVisible, data);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    MessageData data;
    SendMessageAny(kBecameInvisible, data);
    InvokeEvent(1);
}

int Renderer::GetLayer() const
{
    const Orvik::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->GetLayer() : 0;
}

// ---------------------------------------------------------------------------
// Transforms and bounds

Transform& Renderer::GetTransform() const
{
    // Having subset indices switches the renderer from its own transform to that of the static
    // batch root, with the shared identity transform standing in when there is no usable root.
    if (!m_SubsetIndices.empty())
    {
        // A root that names no transform counts as none.
        if (Transform* root = dynamic_pptr_cast<Transform*>(m_StaticBatchRoot))
            return *root;
        return *GetIdentityTransform();
    }
    return Orvik::Component::GetTransform();
}

Matrix4x4f Renderer::GetWorldToLocalMatrix() const
{
    return GetTransform().GetWorldToLocalMatrix();
}

Matrix4x4f Renderer::GetLocalToWorldMatrix() const
{
    return GetTransform().GetLocalToWorldMatrix();
}

void Renderer::UpdateTransformInfo()
{
    Transform* transform = nullptr;
    // GetTransform returns a reference, so it is called only when there is a batch or a transform
    // of its own. With neither, the matrix already in the transform info is used.
    if (!m_SubsetIndices.empty() || QueryTransform() != nullptr)
        transform = &GetTransform();
    TransformInfo& info = GetWritableTransformInfo();
    if (m_TransformDirty && transform != nullptr)
        info.transformType = transform->CalculateTransformMatrix(info.worldMatrix);
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // Needs the matrix and the local bounds brought up to date above, so it has to stay last.
    TransformAABB(info.localAABB, info.worldMatrix, info.worldAABB);
}

// Prefers the anchor's position, then the centre of the world bounds, and falls back to zero when
// the bounds are unusable.
Vector3f Renderer::GetLightProbeInterpolationPosition()
{
    if (Transform* anchor = dynamic_pptr_cast<Transform*>(m_ProbeAnchor))
        return anchor->GetPosition();
    AABB bounds;
    GetWorldAABB(bounds);
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    // The extent is tested as well: a finite centre with an infinite or NaN extent still gives
    // zero.
    if (std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z))
        return c;
    return Vector3f::zero;
}

// ---------------------------------------------------------------------------
// Materials and subsets

void Renderer::ResizeMaterials(int count)
{
    // Added slots are empty references. The subset indices are left alone, so callers follow up
    // with HealSubsetIndices and BoundsChanged.
    m_Materials.resize_initialized(static_cast<size_t>(count), PPtr<Material>());
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    ResizeMaterials(count);
    HealSubsetIndices();
    BoundsChanged();
}

void Renderer::SetMaterialArray(const MaterialArray& materials, const IndexArray& subsetIndices)
{
    // A caller may hand in the renderer's own arrays; assigning a container from its own iterators
    // is not allowed, so those are left as they are.
    if (&materials != &m_Materials)
        m_Materials.assign(materials.begin(), materials.end());
    if (&subsetIndices != &m_SubsetIndices)
        m_SubsetIndices.assign(subsetIndices.begin(), subsetIndices.end());
}

int Renderer::GetSubsetIndex(int index) const
{
    // An empty array means that slot and subset are the same. With indices 4, 5, slot 1 gives
    // subset 5; with none it gives 1.
    if (m_SubsetIndices.empty())
        return index;
    return static_cast<int>(m_SubsetIndices[index]);
}

void Renderer::SetSubsetIndex(int index, int value)
{
    // The implied mapping is written out first so that the other slots keep theirs. With three
    // materials, setting slot 1 to 7 gives 0, 1, 2 and then 0, 7, 2. The filled array also makes
    // GetTransform use the batch root.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize_uninitialized(m_Materials.size());
        for (size_t j = 0; j < m_SubsetIndices.size(); ++j)
            m_SubsetIndices[j] = static_cast<UInt32>(j);
    }
    if (index >= 0 && static_cast<size_t>(index) < m_SubsetIndices.size())
        m_SubsetIndices[index] = static_cast<UInt32>(value);
    BoundsChanged();
}

// Returns to the one-to-one mapping and so, through GetTransform, to the renderer's own transform.
void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear_dealloc();
    BoundsChanged();
}

void Renderer::HealSubsetIndices()
{
    const size_t count = m_Materials.size();
    // An empty array stays empty whatever the count: filling it would turn the renderer into a
    // batched one.
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == count)
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize_uninitialized(count);
    // Gives the uninitialized new entries their own slot number: indices 4, 5 grown to four
    // materials become 4, 5, 2, 3. When shrinking, the loop does not run and the leading entries
    // are kept.
    for (size_t j = old; j < count; ++j)
        m_SubsetIndices[j] = static_cast<UInt32>(j);
    BoundsChanged();
}

// An index outside the slots, or an empty slot, passes a null material on to
// GetInstantiatedMaterial.
Material* Renderer::GetAndAssignInstantiatedMaterial(int index, bool dontWarn)
{
    Material* material = nullptr;
    if (index >= 0 && index < GetMaterialCount())
        material = dynamic_pptr_cast<Material*>(m_Materials[index]);
    Material* instance = Material::GetInstantiatedMaterial(material, *this, dontWarn);
    // Nothing to store when the material is already the instance, and nowhere to store it for a
    // negative index.
    if (instance == material || index < 0)
        return instance;
    // An index past the end adds slots, and max keeps the array from shrinking. With one material
    // and index 3 the count becomes 4, leaving slots 1 and 2 empty.
    const int count = std::max(GetMaterialCount(), index + 1);
    if (count != GetMaterialCount())
    {
        ResizeMaterials(count);
        HealSubsetIndices();
        BoundsChanged();
    }
    m_Materials[index] = PPtr<Material>(instance);
    return instance;
}

// ---------------------------------------------------------------------------
// Property block

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    if (m_CustomProperties == nullptr)
        m_CustomProperties = ORVIK_NEW(MaterialPropertyBlock, GetMemoryLabel())();
    // The values are copied, so the caller keeps its own block. When the argument is this
    // renderer's block, edited in place, only the hash below is refreshed.
    if (m_CustomProperties != &block)
        *m_CustomProperties = block;
    m_CustomProperties->ComputeHash();
}

// Gives direct access for editing, creating an empty block if needed. The hash does not follow
// such edits, so the caller has to recompute it. The reference is good until the block is deleted.
MaterialPropertyBlock& Renderer::GetPropertyBlockRememberToUpdateHash()
{
    if (m_CustomProperties == nullptr)
    {
        m_CustomProperties = ORVIK_NEW(MaterialPropertyBlock, GetMemoryLabel())();
        m_CustomProperties->Clear();
    }
    return *m_CustomProperties;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const
{
    // The output is overwritten either way, so values from an earlier use do not linger when the
    // renderer has no block.
    if (m_CustomProperties != nullptr)
        out = *m_CustomProperties;
    else
        out.Clear();
}

void Renderer::ClearPropertyBlock()
{
    if (m_CustomProperties == nullptr)
        return;
    ORVIK_DELETE(m_CustomProperties, GetMemoryLabel());
    m_CustomProperties = nullptr;
}

// ---------------------------------------------------------------------------
// Lightmaps and sorting

void Renderer::SetLightmapST(const Vector4f& scaleOffset, LightmapType type)
{
    const Vector4f& current = GetLightmapST(type);
    // An exact comparison: even the smallest difference counts as a change.
    if (current.x == scaleOffset.x && current.y == scaleOffset.y && current.z == scaleOffset.z && current.w == scaleOffset.w)
        return;
    SetLightmapSTNoDirty(scaleOffset, type);
}

// Turns the layer's ID into the 16-bit value held in m_SortingLayer, or 0 without a tag manager.
void Renderer::CacheSortingLayerValue()
{
    TagManager* tags = FindTagManager();
    m_SortingLayer = static_cast<SInt16>(tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(m_SortingLayerID) : 0);
}

void Renderer::SetSortingLayerID(int id)
{
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    // The order matters: the value is looked up from the new ID, and the key is rebuilt after
    // that.
    CacheSortingLayerValue();
    UpdateSortingKey();
}

void Renderer::SetSortingLayerName(const std::string& name)
{
    TagManager* tags = FindTagManager();
    // An empty name or a missing tag manager selects layer ID 0.
    SetSortingLayerID(tags != nullptr && !name.empty() ? tags->GetSortingLayerUniqueIDFromName(name) : 0);
}

std::string Renderer::GetSortingLayerName() const
{
    TagManager* tags = FindTagManager();
    // Without a tag manager only ID 0 can be named.
    if (tags == nullptr)
        return m_SortingLayerID == 0 ? "Default" : "<unknown layer>";
    return tags->GetSortingLayerNameFromUniqueID(m_SortingLayerID);
}

void Renderer::SetSortingOrder(SInt16 order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    // The order is used as it is, so unlike a layer change this needs no lookup before the key is
    // rebuilt.
    UpdateSortingKey();
}

/*
 * Ties a component's LOD list and its renderers to one entry in the LOD group manager. Create
 * claims the entry and then marks the renderers' scene nodes with its index; Unregister undoes
 * both. The setters for point, size and LODs change the field and then run both steps again
 * through SyncLODGroupManager, while transform messages update the entry in place. The state they
 * share is m_LODGroupManagerIndex, which tells whether there is anything to undo or update. The
 * free functions at the end compute the reference point and size from renderer bounds, or force a
 * level.
 */
#include "Runtime/Graphics/LOD/LODGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Graphics/GameObjectBounds.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The payload is read as an int change mask, so it has to match the kMessageParamInt given in
// InitializeClass.
void LODGroupOnTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<LODGroup*>(static_cast<Orvik::Component*>(receiver))->OnTransformChanged(data.GetData<int>());
}

// The renderer's scene node, or null while it is out of the scene.
SceneNode* LODNodeOf(const Renderer& renderer)
{
    Orvik::Scene* scene = Orvik::GetScenePtr();
    const int handle = renderer.GetSceneHandle();
    if (scene == nullptr || handle < 0 || handle >= scene->GetRendererNodeCount())
        return nullptr;
    return &scene->GetRendererNode(handle);
}

// A reference that names a loaded (or loadable) renderer; null otherwise.
Renderer* ResolveLODRenderer(const PPtr<Renderer>& reference)
{
    // An unset reference has ID 0 and is answered here, before any cast is tried.
    if (reference.GetInstanceID() == 0)
        return nullptr;
    return dynamic_pptr_cast<Renderer*>(reference);
}
} // namespace

LODGroup::LODGroup(MemLabelId label, ObjectCreationMode mode)
    : Orvik::Component(label, mode), m_LocalReferencePoint(Vector3f::zero), m_Size(1.0f), m_LODs(label), m_LODGroupManagerIndex(-1),
      m_Enabled(true), m_CachedRenderers(label)
{
}

// Drops no registration itself. Deactivate or MainThreadCleanup has to run first, or the manager
// entry and the renderers would keep pointers to a freed group.
LODGroup::~LODGroup() {}

void LODGroup::RegisterClass()
{
    // The base class has to be registered before a class that names it as its parent.
    if (Object::ClassIDToRTTI(CLASS_Component) == nullptr)
        Orvik::Component::RegisterClass();
    Object::RegisterClass(CLASS_LODGroup, CLASS_Component, "LODGroup", sizeof(LODGroup), PRODUCE, false, false);
}

void LODGroup::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(CLASS_LODGroup, kTransformChanged, LODGroupOnTransformChanged, kMessageParamInt);
}

Object* LODGroup::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(LODGroup, label)(label, mode);
}

void RegisterClass_LODGroup()
{
    RegisterInitializeClassCallback(CLASS_LODGroup, LODGroup::RegisterClass, LODGroup::InitializeClass, nullptr, nullptr);
}

// Only the authored parameters are stored. The manager index and the cached renderers are runtime
// state, rebuilt by Create after loading. Align follows the bool so that the next data starts on
// an aligned position.
template <class TransferFunction> void LODGroup::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

// ---------------------------------------------------------------------------
// Component life

void LODGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Orvik::Component::AwakeFromLoad(mode);
    // Unregister runs first inside this call, so loading over a live group drops the old entry and
    // claims before the new LOD list is registered.
    UpdateEnabledState(GetGameObjectPtr() != nullptr && GetGameObject().IsActive());
    SyncLODGroupManager();
}

// Transfer fills m_LODs directly and so bypasses the limit in SetLODArray; it is applied again
// here. The limit also keeps every LOD's bit within the 8-bit masks the manager writes.
void LODGroup::CheckConsistency()
{
    Orvik::Component::CheckConsistency();
    if (m_LODs.size() > static_cast<size_t>(kMaximumLODLevels))
        m_LODs.resize_initialized(kMaximumLODLevels);
}

void LODGroup::Reset()
{
    Orvik::Component::Reset();
    m_LocalReferencePoint = Vector3f::zero;
    m_Size = 1.0f;
    m_LODs.clear();
}

// Appends to the list, so the three defaults stand alone only if Reset has emptied it before.
void LODGroup::SmartReset()
{
    Orvik::Component::SmartReset();
    const float heights[3] = {0.6f, 0.3f, 0.1f};
    for (float height : heights)
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::Deactivate(Orvik::DeactivateOperation operation)
{
    Orvik::Component::Deactivate(operation);
    Unregister();
}

// Unregisters before the base cleanup, while the component is still whole. If Deactivate has
// already run, the index is -1 and Unregister returns at once.
void LODGroup::MainThreadCleanup()
{
    Unregister();
    Orvik::Component::MainThreadCleanup();
}

// ---------------------------------------------------------------------------
// Parameters

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    SyncLODGroupManager();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    SyncLODGroupManager();
}

void LODGroup::SetLODArray(const LODArray& lods)
{
    // Manager records hold eight LODs: more would be written past them.
    const size_t count = std::min(lods.size(), static_cast<size_t>(kMaximumLODLevels));
    m_LODs.assign(lods.begin(), lods.begin() + count);
    SyncLODGroupManager();
}

void LODGroup::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    // An inactive object only stores the flag; a later activation through AwakeFromLoad picks it
    // up.
    UpdateEnabledState(IsActive());
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    return GetTransform().TransformPoint(m_LocalReferencePoint);
}

// Taking the largest axis by absolute value keeps mirrored objects positive: a scale of (-3, 1, 2)
// gives 3, so a group of size 2 has a world size of 6.
float LODGroup::GetWorldSpaceScale() const
{
    // Detached (never registered): unit scale.
    const Transform* transform = QueryTransform();
    if (transform == nullptr)
        return 1.0f;
    const Vector3f scale = transform->GetWorldScaleLossy();
    return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
}

// ---------------------------------------------------------------------------
// Registration

void LODGroup::Create()
{
    int index = 0;
    if (m_Enabled)
    {
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            index = manager->AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSpaceSize());
    }
    m_LODGroupManagerIndex = index;
    // Has to follow the index assignment, because the index is copied into each renderer's scene
    // node.
    RegisterCachedRenderers();
}

// Walks the LODs in order and gives each renderer one bit per LOD that lists it. A renderer in LOD
// 0 and LOD 2 is claimed with mask 1 on the first visit and becomes 1 | 4 = 5 on the second. It
// enters the cache only on the first visit, so the cache holds no duplicates.
void LODGroup::RegisterCachedRenderers()
{
    for (size_t i = 0; i < m_LODs.size(); ++i)
    {
        const UInt32 bit = 1u << i;
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            Renderer* renderer = ResolveLODRenderer(entry.renderer);
            if (renderer == nullptr)
                continue;
            LODGroup* owner = renderer->GetLODGroup();
            if (owner == nullptr)
            {
                // The claim and the cache entry are made even without a scene node, so that
                // Unregister can release the renderer later.
                renderer->SetLODGroup(this);
                if (SceneNode* node = LODNodeOf(*renderer))
                {
                    node->lodDataIndex = 0;
                    node->lodGroupIndex = static_cast<uint16_t>(m_LODGroupManagerIndex);
                    node->lodIndexMask = bit;
                }
                m_CachedRenderers.push_back(renderer);
            }
            else if (owner == this)
            {
                if (SceneNode* node = LODNodeOf(*renderer))
                    node->lodIndexMask |= bit;
            }
            else
            {
                // The first owner keeps the renderer: neither its group pointer nor its node is
                // touched, and it stays out of this group's cache.
                DebugStringToFile(Format("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').", renderer->GetName(),
                                         GetName(), owner->GetName())
                                      .c_str(),
                                  0, __FILE__, __LINE__, kScriptingWarning, renderer->GetInstanceID());
            }
        }
    }
}

// Releases the renderers first and the manager entry second. Calling it again is harmless, as the
// index is then -1.
void LODGroup::Unregister()
{
    if (m_LODGroupManagerIndex == -1)
        return;
    for (Renderer* renderer : m_CachedRenderers)
    {
        // The cache holds raw pointers, so a renderer has to be taken out with
        // RemoveFromCachedRenderers before it is freed.
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = LODNodeOf(*renderer))
        {
            node->lodDataIndex = 0;
            node->lodGroupIndex = 0;
            node->lodIndexMask = 0;
        }
    }
    m_CachedRenderers.clear();
    // Index 0 means the group was disabled: it had renderers to release but owns no entry to
    // remove.
    if (m_LODGroupManagerIndex != 0)
    {
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            manager->RemoveLODGroup(m_LODGroupManagerIndex);
    }
    // Set after the removal on purpose. If this group owns the last entry, RemoveLODGroup calls
    // NotifyLODGroupManagerIndexChange on it and writes an index back, which this line then
    // clears.
    m_LODGroupManagerIndex = -1;
}

void LODGroup::UpdateEnabledState(bool active)
{
    Unregister();
    if (active)
        Create();
}

// Does nothing for an unregistered group, so setters on an inactive object change only its fields.
// Registering again gives a fresh entry, so a level forced by ForceLODLevel is lost.
void LODGroup::SyncLODGroupManager()
{
    if (m_LODGroupManagerIndex == -1)
        return;
    Unregister();
    Create();
}

// Updates the entry in place, without a new registration. Only a scale change alters the world
// size and so the LOD distances; after a move or rotation the new reference point is enough.
void LODGroup::OnTransformChanged(int changeMask)
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_LODGroupManagerIndex == -1 || manager == nullptr || static_cast<uint32_t>(m_LODGroupManagerIndex) >= manager->GetLODGroupCount())
        return;
    // A disabled group (index 0) writes the reserved entry, which is never read.
    if ((changeMask & kChangedScale) != 0)
        manager->UpdateLODGroupParameters(m_LODGroupManagerIndex, *this, GetWorldReferencePoint(), GetWorldSpaceSize());
    else
        manager->SetWorldReferencePoint(m_LODGroupManagerIndex, GetWorldReferencePoint());
}

// Rebuilds the mask from the LOD list rather than from the scene node, so it also works for a
// renderer without a node. An unregistered group returns index 0xFFFFFFFF, the unsigned form of
// -1.
void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, UInt32& index, UInt32& mask) const
{
    mask = 0;
    const int id = renderer.GetInstanceID();
    for (size_t i = 0; i < m_LODs.size(); ++i)
    {
        for (const LODRenderer& entry : m_LODs[i].renderers)
        {
            if (entry.renderer.GetInstanceID() == id)
            {
                mask |= 1u << i;
                // One match settles this LOD's bit; the search goes on with the next LOD.
                break;
            }
        }
    }
    index = static_cast<UInt32>(m_LODGroupManagerIndex);
}

// Fills the gap with the last element, so the order of the cache is not kept. Stopping at the
// first match is enough because a renderer is cached once. The renderer's group pointer and node
// are left alone.
void LODGroup::RemoveFromCachedRenderers(Renderer* renderer)
{
    for (size_t i = 0; i < m_CachedRenderers.size(); ++i)
    {
        if (m_CachedRenderers[i] == renderer)
        {
            m_CachedRenderers[i] = m_CachedRenderers.back();
            m_CachedRenderers.pop_back();
            return;
        }
    }
}

// The LOD masks in the nodes stay valid, as they depend on the LOD lists and not on the entry's
// place.
void LODGroup::NotifyLODGroupManagerIndexChange(int index)
{
    m_LODGroupManagerIndex = index;
    for (Renderer* renderer : m_CachedRenderers)
    {
        if (SceneNode* node = LODNodeOf(*renderer))
        {
            node->lodDataIndex = 0;
            node->lodGroupIndex = static_cast<uint16_t>(index);
        }
    }
}

// ---------------------------------------------------------------------------
// Bounds and forcing

bool GetLODGroupAABB(MinMaxAABB& box, LODGroup& group)
{
    box.Init();
    bool any = false;
    const Matrix4x4f worldToLocal = group.GetTransform().GetWorldToLocalMatrix();
    for (int i = 0; i < group.GetLODCount(); ++i)
    {
        for (const LODGroup::LODRenderer& entry : group.GetLOD(i).renderers)
        {
            Renderer* renderer = ResolveLODRenderer(entry.renderer);
            if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr)
                continue;
            AABB local;
            if (!CalculateLocalAABB(renderer->GetGameObject(), local))
                continue;
            // Renderer bounds go from the renderer's local space to world space and from there
            // into the group's. A renderer listed in several LODs is added more than once, which
            // does not change the box.
            const Matrix4x4f localToWorld = renderer->GetGameObject().GetTransform().GetLocalToWorldMatrix();
            Matrix4x4f toGroup;
            MultiplyMatrices4x4(&worldToLocal, &localToWorld, &toGroup);
            AABB inGroup;
            TransformAABBSlow(local, toGroup, inGroup);
            box.Encapsulate(inGroup.GetCenter() - inGroup.GetExtent());
            box.Encapsulate(inGroup.GetCenter() + inGroup.GetExtent());
            any = true;
        }
    }
    return any;
}

void CalculateLODGroupBoundingBox(LODGroup& group)
{
    MinMaxAABB box;
    GetLODGroupAABB(box, group);
    const Vector3f& lo = box.GetMin();
    const Vector3f& hi = box.GetMax();
    const float inf = std::numeric_limits<float>::infinity();
    // A box that took in nothing has no minimum below +infinity or no maximum above -infinity. The
    // comparisons are negated so that a box with NaN on all axes counts as empty too.
    const bool empty = !(lo.x < inf || lo.y < inf || lo.z < inf) || !(hi.x > -inf || hi.y > -inf || hi.z > -inf);
    if (!empty)
    {
        // For a box from (-1, 0, -2) to (3, 2, 2) the edges are 4, 2 and 4, so the reference point
        // becomes (1, 1, 0) and the size 4.
        const Vector3f edges = hi - lo;
        group.SetLocalReferencePoint(box.GetCenter());
        group.SetSize(std::max(edges.x, std::max(edges.y, edges.z)));
    }
    else
    {
        group.SetLocalReferencePoint(Vector3f::zero);
        group.SetSize(1.0f);
    }
}

void ForceLODLevel(LODGroup& group, int level)
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    // The level is checked against the group's own count, which also keeps the shift below in
    // range.
    if (level >= group.GetLODCount() || group.GetLODGroupManagerIndex() < 0 || manager == nullptr)
    {
        WarningString("SetLODs: Attempting to force a LOD outside the number available LODs");
        return;
    }
    // Level 2 gives mask 4. A negative level gives 0, which returns the entry to selection by
    // distance.
    manager->SetForceLODMask(group.GetLODGroupManagerIndex(), level < 0 ? 0u : 1u << level);
}

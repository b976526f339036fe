/*
 * Keeps the renderers that cameras cull in parallel arrays whose shared index is the scene handle,
 * so whatever moves a node must also tell its renderer the new handle. Between BeginCameraRender
 * and EndCameraRender, culling results set visibility bits and send the became-visible calls;
 * NotifyInvisible later ages those bits and sends the opposite calls. A static rebuild sorts the
 * nodes so that the first ones match the occlusion data's objects by index. While a block is held,
 * removals are only queued, since they would move nodes under a running walk.
 */
#include "Runtime/Camera/OrvikScene.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace Orvik
{
namespace
{
Scene* s_Scene = nullptr;

void InitializeSceneClass()
{
    Scene::InitializeClass();
}

void CleanupSceneClass()
{
    Scene::CleanupClass();
}

RegisterRuntimeInitializeAndCleanup s_SceneInitialization(InitializeSceneClass, CleanupSceneClass, 0);

// Every node reached by scene handle belongs to a renderer component.
Renderer* RendererOf(BaseRenderer* renderer)
{
    return static_cast<Renderer*>(renderer);
}
} // namespace

Scene::Scene()
    : m_PendingRemoval(kMemDynamicArray), m_RendererNodes(kMemDynamicArray), m_BoundingBoxes(kMemDynamicArray),
      m_VisibilityBits(kMemDynamicArray), m_DirtyAABBList(kMemDynamicArray), m_GateState(nullptr), m_UmbraTome(nullptr),
      m_PreventAddRemoveRenderer(0), m_RequestStaticPVSRebuild(false), m_StaticObjectCount(0)
{
    // The callback is a static function that finds its scene through the global pointer.
    GlobalCallbacks::Get().afterCullingOutputReady.Register(SceneAfterCullingOutputReady);
}

Scene::~Scene()
{
    // Renderers still registered are not told: the arrays go as they are.
    m_IntermediateRenderers.Clear(0);
    m_UmbraTome = nullptr;
    m_StaticObjectCount = 0;
    // The gate state is owned and freed here; the tome belongs to the scene settings' data, so
    // only the pointer is dropped.
    if (m_GateState != nullptr)
        ORVIK_FREE(kMemCulling, m_GateState);
    m_GateState = nullptr;
    GlobalCallbacks::Get().afterCullingOutputReady.Unregister(SceneAfterCullingOutputReady);
}

void Scene::InitializeClass()
{
    if (s_Scene == nullptr)
        s_Scene = ORVIK_NEW(Scene, kMemRenderer)();
}

void Scene::CleanupClass()
{
    ORVIK_DELETE(s_Scene, kMemRenderer);
}

Scene& GetScene()
{
    return *s_Scene;
}

Scene* GetScenePtr()
{
    return s_Scene;
}

int Scene::AddRenderer(Renderer* renderer)
{
    if (m_PreventAddRemoveRenderer != 0)
        return -1;
    // The box is taken once now; later movement must be reported through SetDirtyAABB.
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    return AddRendererInternal(renderer, renderer->GetLayer(), bounds);
}

int Scene::AddRendererInternal(Renderer* renderer, int layer, const AABB& bounds)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = static_cast<uint32_t>(layer);
    // The three arrays grow together or handles stop matching. Visibility starts at 0, so the
    // first camera to see the node triggers a became-visible call.
    m_RendererNodes.push_back(node);
    m_BoundingBoxes.push_back(bounds);
    m_VisibilityBits.push_back(0);
    return static_cast<int>(m_RendererNodes.size()) - 1;
}

void Scene::PopNode()
{
    m_RendererNodes.pop_back();
    m_BoundingBoxes.pop_back();
    m_VisibilityBits.pop_back();
}

BaseRenderer* Scene::RemoveRenderer(int handle)
{
    if (handle < 0 || handle >= GetRendererNodeCount())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_RendererNodes[handle];
    BaseRenderer* removed = node.renderer;
    if (m_PreventAddRemoveRenderer != 0)
    {
        // Nothing moves while blocked, so every handle stays valid. The disable flag keeps the
        // visibility walks from calling this renderer in the meantime.
        m_PendingRemoval.push_back(handle);
        node.disable = true;
        return removed;
    }
    if (handle < m_StaticObjectCount)
    {
        // The slot stays, so static indices keep matching the occlusion data.
        m_VisibilityBits[handle] = 0;
        node.renderer = nullptr;
        node.dirtyAABB = false;
        return removed;
    }
    const int last = GetRendererNodeCount() - 1;
    if (last != handle && m_RendererNodes[last].renderer != nullptr)
    {
        node = m_RendererNodes[last];
        m_BoundingBoxes[handle] = m_BoundingBoxes[last];
        m_VisibilityBits[handle] = m_VisibilityBits[last] != 0 ? kVisibleThisFrame : 0;
        // The dirty list stores handles, and the moved node's old entry names the slot about to be
        // popped. It is queued again under its new handle; the old entry fails the range check in
        // RecalculateDirtyBounds, or finds a clean node.
        if (node.dirtyAABB)
            m_DirtyAABBList.push_back(handle);
        RendererOf(node.renderer)->NotifySceneHandleChange(handle);
    }
    PopNode();
    return removed;
}

bool Scene::IsRendererPendingRemoval(const BaseRenderer* renderer) const
{
    for (int handle : m_PendingRemoval)
    {
        // The node is compared as it stands now, so a handle past the end of the array is simply
        // passed over.
        if (handle >= 0 && handle < GetRendererNodeCount() && m_RendererNodes[handle].renderer == renderer)
            return true;
    }
    return false;
}

void Scene::PerformPendingRemovals()
{
    if (m_PendingRemoval.empty())
        return;
    // Highest first: moving the last node in never disturbs a handle still waiting.
    std::sort(m_PendingRemoval.begin(), m_PendingRemoval.end());
    dynamic_array<int> pending(kMemDynamicArray);
    pending.swap(m_PendingRemoval);
    // With 8 dynamic nodes and handles 2 and 7 waiting, 7 is popped first and node 6 then moves
    // into slot 2. In rising order the waiting node 7 would move into slot 2, and handle 7 would
    // be out of range.
    for (size_t i = pending.size(); i-- > 0;)
    {
        // A renderer removed twice while blocked is removed once.
        if (i + 1 < pending.size() && pending[i] == pending[i + 1])
            continue;
        RemoveRenderer(pending[i]);
    }
    pending.clear_dealloc();
    m_PendingRemoval.clear_dealloc();
}

void Scene::RecalculateDirtyBounds()
{
    const int count = GetRendererNodeCount();
    for (int handle : m_DirtyAABBList)
    {
        // Removals may have shortened the array since this handle was queued.
        if (handle < 0 || handle >= count)
            continue;
        SceneNode& node = m_RendererNodes[handle];
        // A handle can be listed twice after a node moved into its slot; the first entry clears
        // the flag and the second stops here.
        if (!node.dirtyAABB)
            continue;
        if (node.renderer != nullptr)
            node.renderer->GetWorldAABB(m_BoundingBoxes[handle]);
        node.dirtyAABB = false;
    }
    m_DirtyAABBList.clear();
}

void Scene::SetDirtyAABB(int handle)
{
    if (handle < 0 || handle >= GetRendererNodeCount())
        return;
    SceneNode& node = m_RendererNodes[handle];
    // The flag keeps a renderer that reports many changes in one frame from filling the list.
    if (node.dirtyAABB)
        return;
    m_DirtyAABBList.push_back(handle);
    node.dirtyAABB = true;
}

void Scene::BeginCameraRender()
{
    if (!m_RequestStaticPVSRebuild)
        return;
    // The request is used up even if there turns out to be no occlusion data, so the attempt is
    // not repeated for every camera.
    m_RequestStaticPVSRebuild = false;
    InitializeUmbra();
}

void Scene::EndCameraRender()
{
    PerformPendingRemovals();
}

void Scene::SceneAfterCullingOutputReady(const IndexList* visibleLists, const RendererCullData*)
{
    Scene* scene = GetScenePtr();
    if (scene == nullptr)
        return;
    const int count = scene->GetRendererNodeCount();
    const int staticCount = scene->m_StaticObjectCount;
    uint8_t* states = scene->m_VisibilityBits.data();
    const IndexList& statics = visibleLists[kStaticRenderers];
    for (int k = 0; k < statics.size; ++k)
    {
        if (statics.indices[k] >= 0 && statics.indices[k] < staticCount)
            states[statics.indices[k]] |= kVisibleThisFrame;
    }
    const IndexList& dynamics = visibleLists[kDynamicRenderers];
    for (int k = 0; k < dynamics.size; ++k)
    {
        // Dynamic indices count from the end of the static part: with 3 static objects, dynamic
        // index 2 is handle 5.
        const int handle = dynamics.indices[k] + staticCount;
        if (dynamics.indices[k] >= 0 && handle < count)
            states[handle] |= kVisibleThisFrame;
    }

    // The calls below run renderer code. An addition could reallocate the arrays and a removal
    // could move nodes, so both are held off while the walk uses its node references and count.
    scene->SetPreventAddRemoveRenderer(true);
    for (int handle = 0; handle < count; ++handle)
    {
        const SceneNode& node = scene->m_RendererNodes[handle];
        // A node removed by an earlier call is not touched: its renderer may be gone.
        if (scene->m_VisibilityBits[handle] != kVisibleThisFrame || node.disable || node.renderer == nullptr)
            continue;
        scene->m_VisibilityBits[handle] |= kBecameVisibleSent;
        node.renderer->RendererBecameVisible();
    }
    // Queued removals are not carried out here; they wait for EndCameraRender or NotifyInvisible.
    scene->SetPreventAddRemoveRenderer(false);
}

void Scene::NotifyInvisible()
{
    // Removals asked for by the calls below wait until the walk is done.
    SetPreventAddRemoveRenderer(true);
    for (int handle = 0; handle < GetRendererNodeCount(); ++handle)
    {
        const SceneNode& node = m_RendererNodes[handle];
        uint8_t& state = m_VisibilityBits[handle];
        // Exactly 2 means seen in the previous frame and by no camera since; 3 means still in
        // view, so no call is made.
        if (state == kVisibleLastFrame && !node.disable && node.renderer != nullptr)
            node.renderer->RendererBecameInvisible();
        // Ages the state by one frame: 1, 3 and 5 become 2, while 2 becomes 0. The sent bit goes
        // too.
        state = (state & kVisibleThisFrame) != 0 ? kVisibleLastFrame : 0;
    }
    SetPreventAddRemoveRenderer(false);
    // Under an outer block the removals stay queued for whoever ends it.
    if (m_PreventAddRemoveRenderer == 0)
        PerformPendingRemovals();
}

// ---------------------------------------------------------------------------
// Occlusion

void Scene::CleanupUmbra()
{
    m_UmbraTome = nullptr;
    // Must be zero before the loop below, or RemoveRenderer would treat the first nodes as static
    // and keep their slots.
    m_StaticObjectCount = 0;
    if (m_GateState != nullptr)
        ORVIK_FREE(kMemCulling, m_GateState);
    m_GateState = nullptr;
    // -1 marks a node as taken by no object, which InitializeUmbra relies on when it hands out
    // nodes.
    for (SceneNode& node : m_RendererNodes)
        node.pvsHandle = -1;
    // With no tome every node is dynamic: removing one moves the last node in,
    // so the same index is examined again. While removals are blocked (the
    // data released from a script that runs inside a camera's results) the
    // empty nodes only join the deferred removals.
    for (int handle = 0; handle < GetRendererNodeCount();)
    {
        const SceneNode& node = m_RendererNodes[handle];
        if (node.renderer != nullptr || node.disable)
        {
            ++handle;
            continue;
        }
        const int count = GetRendererNodeCount();
        RemoveRenderer(handle);
        if (GetRendererNodeCount() == count)
            ++handle;
    }
}

void Scene::CleanupPVSAndRequestRebuild()
{
    // The old data is let go at once; the new static part is built at the next BeginCameraRender.
    CleanupUmbra();
    m_RequestStaticPVSRebuild = true;
}

void Scene::SwapNodes(int a, int b)
{
    // All three arrays are swapped, but the dirty list is not: queued handles would name the wrong
    // nodes afterwards.
    std::swap(m_RendererNodes[a], m_RendererNodes[b]);
    std::swap(m_BoundingBoxes[a], m_BoundingBoxes[b]);
    std::swap(m_VisibilityBits[a], m_VisibilityBits[b]);
    if (m_RendererNodes[a].renderer != nullptr)
        RendererOf(m_RendererNodes[a].renderer)->NotifySceneHandleChange(a);
    if (m_RendererNodes[b].renderer != nullptr)
        RendererOf(m_RendererNodes[b].renderer)->NotifySceneHandleChange(b);
}

void Scene::InitializeUmbra()
{
    // Empties the dirty list first, as the swaps below would leave its handles pointing at other
    // nodes.
    RecalculateDirtyBounds();
    CleanupUmbra();

    IUmbra* umbra = GetIUmbra();
    SceneSettings* settings = GetSceneSettingsPtr();
    // Without occlusion data every node stays dynamic, as CleanupUmbra left it.
    if (umbra == nullptr || settings == nullptr || settings->GetUmbraTome() == nullptr)
        return;
    const Umbra::Tome* tome = settings->GetUmbraTome();
    const int objectCount = std::max(umbra->GetUmbraObjectCount(tome), 0);
    const SceneSettings::PVSObjectsArray& renderers = settings->GetPVSObjectsArray();

    // Every object gets exactly one node: its renderer's when the user ID names
    // a renderer in the scene that no earlier object took, else an empty one.
    for (int object = 0; object < objectCount; ++object)
    {
        const int userID = umbra->GetObjectUserID(tome, object);
        int handle = -1;
        if (userID >= 0 && static_cast<size_t>(userID) < renderers.size())
        {
            Object* found = Object::IDToPointer(renderers[userID].GetInstanceID());
            Renderer* renderer = found != nullptr && found->IsDerivedFrom(CLASS_Renderer) ? dynamic_cast<Renderer*>(found) : nullptr;
            if (renderer != nullptr)
            {
                const int candidate = renderer->GetSceneHandle();
                // The handle is believed only if its node really points back to this renderer. A
                // node whose pvsHandle is already set belongs to an earlier object, so a renderer
                // listed twice gives the second object an empty node.
                if (candidate >= 0 && candidate < GetRendererNodeCount() && m_RendererNodes[candidate].renderer == renderer &&
                    m_RendererNodes[candidate].pvsHandle == -1)
                    handle = candidate;
            }
        }
        if (handle == -1)
            handle = AddRendererInternal(nullptr, 0, AABB::zero);
        m_RendererNodes[handle].pvsHandle = object;
    }

    // Node i takes object i; the other renderers follow.
    for (int i = 0; i < GetRendererNodeCount(); ++i)
    {
        // Each swap puts one node in its final slot, so the loop ends. Objects {2, 0, 1} become
        // {1, 0, 2} and then {0, 1, 2}, all at i = 0. A node without an object is left alone and
        // is swapped out when the owner of its slot is reached.
        while (m_RendererNodes[i].pvsHandle != -1 && m_RendererNodes[i].pvsHandle != i)
            SwapNodes(i, m_RendererNodes[i].pvsHandle);
    }
    m_UmbraTome = tome;
    m_StaticObjectCount = objectCount;
    // The scene takes over this state and frees it in CleanupUmbra or the destructor.
    m_GateState = umbra->SetupPortals();
}

void Scene::SetOcclusionPortalEnabled(unsigned portalIndex, bool open)
{
    // Tome and gate state are both null while no occlusion data is in use, and are passed on as
    // they are.
    if (IUmbra* umbra = GetIUmbra())
        umbra->SetOcclusionPortalEnabled(m_UmbraTome, m_GateState, portalIndex, open);
}
} // namespace Orvik

// The render scene: the one registry of everything cameras cull. Every active
// renderer component owns one node, named by its scene handle; nodes, world
// boxes and visibility states live in parallel arrays that culling jobs read
// directly. With occlusion data the renderers the data knows come first, in
// the order of its object table (the static part); all others follow (the
// dynamic part). Renderers cannot be added or removed while culling results
// are consumed: removals wait for the end of the camera render, additions are
// refused.
//
// Main thread only; culling jobs read the node and box arrays through
// pointers taken before they start.
#pragma once

#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
class Renderer;

namespace Orvik
{
class Scene
{
public:
    // Visibility state bits of a node.
    enum
    {
        kVisibleThisFrame = 1,
        kVisibleLastFrame = 2,
        kBecameVisibleSent = 4,
    };

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Creates and destroys the global scene (the run-time initialisers).
    static void InitializeClass();
    static void CleanupClass();

    // The new scene handle, or -1 (nothing added) while adding is blocked.
    int AddRenderer(Renderer* renderer);
    // Appends a node for the renderer (null: an empty node); returns its index.
    int AddRendererInternal(Renderer* renderer, int layer, const AABB& bounds);
    // The removed renderer, or null for a handle out of range ("Invalid
    // SceneHandle"). While blocked the node is only disabled until EndCameraRender.
    BaseRenderer* RemoveRenderer(int handle);
    // Recomputes the boxes of the nodes whose renderers reported a change.
    void RecalculateDirtyBounds();
    // Queues the node's box for recomputation before the next cull.
    void SetDirtyAABB(int handle);

    // Blocking nests: true adds one, false takes one away.
    void SetPreventAddRemoveRenderer(bool prevent) { m_PreventAddRemoveRenderer += prevent ? 1 : -1; }
    bool IsPreventAddRemoveRenderer() const { return m_PreventAddRemoveRenderer != 0; }
    bool HasPendingRemovals() const { return !m_PendingRemoval.empty(); }
    // The renderer's node waits for its deferred removal.
    bool IsRendererPendingRemoval(const BaseRenderer* renderer) const;

    // Around every camera render: a requested static rebuild first, the deferred removals after.
    void BeginCameraRender();
    void EndCameraRender();

    // Registered in the after-culling-output-ready callbacks: marks the nodes
    // of visible lists 0 and 1 seen and tells newly visible renderers.
    static void SceneAfterCullingOutputReady(const IndexList* visibleLists, const RendererCullData* cullData);
    // Once per rendered frame, near its start: renderers seen in the previous
    // frame and by no camera since become invisible.
    void NotifyInvisible();
    // Drops the renderers that were drawn for one frame only.
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    // Occlusion: the static part is rebuilt from the scene settings' data at
    // the next camera render once a rebuild is requested.
    void InitializeUmbra();
    void CleanupUmbra();
    void CleanupPVSAndRequestRebuild();
    bool IsStaticPVSRebuildRequested() const { return m_RequestStaticPVSRebuild; }
    const Umbra::Tome* GetUmbraTome() const { return m_UmbraTome; }
    void* GetUmbraGateState() const { return m_GateState; }
    void SetOcclusionPortalEnabled(unsigned portalIndex, bool open);

    int GetRendererNodeCount() const { return static_cast<int>(m_RendererNodes.size()); }
    int GetStaticObjectCount() const { return m_StaticObjectCount; }
    int GetDynamicObjectCount() const { return GetRendererNodeCount() - m_StaticObjectCount; }
    int GetIntermediateObjectCount() const { return static_cast<int>(m_IntermediateRenderers.GetRendererCount()); }
    const SceneNode* GetStaticSceneNodes() const { return m_RendererNodes.data(); }
    const AABB* GetStaticBoundingBoxes() const { return m_BoundingBoxes.data(); }
    const SceneNode* GetDynamicSceneNodes() const { return m_RendererNodes.data() + m_StaticObjectCount; }
    const AABB* GetDynamicBoundingBoxes() const { return m_BoundingBoxes.data() + m_StaticObjectCount; }
    // A node written by its renderer (layer, LOD fields, callback flag).
    SceneNode& GetRendererNode(int handle) { return m_RendererNodes[handle]; }
    const SceneNode& GetRendererNode(int handle) const { return m_RendererNodes[handle]; }
    const AABB& GetRendererAABB(int handle) const { return m_BoundingBoxes[handle]; }
    // The renderer's per-frame refresh writes its world box.
    void SetRendererAABB(int handle, const AABB& box) { m_BoundingBoxes[handle] = box; }
    uint8_t GetVisibilityState(int handle) const { return m_VisibilityBits[handle]; }

private:
    void PopNode();
    void SwapNodes(int a, int b);
    void PerformPendingRemovals();

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<int> m_PendingRemoval;
    dynamic_array<SceneNode> m_RendererNodes;
    dynamic_array<AABB> m_BoundingBoxes;
    dynamic_array<uint8_t> m_VisibilityBits;
    dynamic_array<int> m_DirtyAABBList;
    void* m_GateState;
    const Umbra::Tome* m_UmbraTome;
    int m_PreventAddRemoveRenderer;
    bool m_RequestStaticPVSRebuild;
    // The occlusion data's object count while a tome is in use, else 0.
    int m_StaticObjectCount;
};

// The global scene; it exists from run-time initialisation to run-time clean-up.
Scene& GetScene();
Scene* GetScenePtr();
} // namespace Orvik

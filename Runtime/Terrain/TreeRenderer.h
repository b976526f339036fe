// The tree renderer of one terrain for one camera: what the Terrain
// component and the manager call of it, and its own level-of-detail group
// manager (an ID of the pool, for the level-of-detail trees). Drawing trees is
// still to come; every other operation does nothing yet.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <vector>

class Camera;
class Light;
struct IndexList;
struct SceneNode;
class TreeDatabase;
struct TreeInstance;

class TreeRenderer
{
public:
    TreeRenderer(TreeDatabase& database, const Vector3f& position)
        : m_Database(database), m_Position(position), m_LODGroupManager(kMemTerrain)
    {
    }
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    void ReloadTrees() {}
    void TreeUpdated(int index) { (void)index; }
    void InjectTree(const TreeInstance& instance) { (void)instance; }
    void RemoveTrees(const Vector3f& position, float radius, int prototypeIndex) { (void)position, (void)radius, (void)prototypeIndex; }
    // Appends the trees' scene nodes and bounds (none yet).
    void CollectTreeRenderers(ITerrainManager::SceneNodeArray& sceneNodes, dynamic_array<AABB>& boundingBoxes)
    {
        (void)sceneNodes, (void)boundingBoxes;
    }

    // The light-probe range of the trees; (-1, 0) without one.
    void UpdateProbeIndex(int offset, int count) { m_ProbeOffset = offset, m_ProbeCount = count; }
    // Hands the visible trees to the camera (none yet); counts its calls.
    void Render(Camera& camera, const std::vector<Light*>& lights, float treeDistance, float billboardDistance, float crossFadeLength,
                int maximumFullLODCount, int layer)
    {
        (void)camera, (void)lights, (void)treeDistance, (void)billboardDistance, (void)crossFadeLength, (void)maximumFullLODCount,
            (void)layer;
        ++m_RenderCount;
    }
    int GetProbeOffset() const { return m_ProbeOffset; }
    int GetProbeCount() const { return m_ProbeCount; }
    int GetRenderCount() const { return m_RenderCount; }

    // After a camera's culling: the visible tree nodes among the terrain
    // category's (their flags in `done`, one per node) update their wind once
    // each. No tree renderers exist yet.
    static void WillRenderTrees(const IndexList& visible, const SceneNode* nodes, dynamic_array<uint8_t>& done)
    {
        (void)visible, (void)nodes, (void)done;
    }
    LODGroupManager& GetLODGroupManager() { return m_LODGroupManager; }

    TreeDatabase& GetDatabase() const { return m_Database; }
    const Vector3f& GetPosition() const { return m_Position; }

private:
    TreeDatabase& m_Database;
    Vector3f m_Position;
    int m_ProbeOffset = -1;
    int m_ProbeCount = 0;
    int m_RenderCount = 0;
    LODGroupManager m_LODGroupManager;
};

// The tree renderer of one terrain for one camera: what the Terrain
// component and the manager call of it. Drawing trees is still to come; every
// operation does nothing yet.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <vector>

class Camera;
class Light;
class TreeDatabase;
struct TreeInstance;

class TreeRenderer
{
public:
    TreeRenderer(TreeDatabase& database, const Vector3f& position) : m_Database(database), m_Position(position) {}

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

    TreeDatabase& GetDatabase() const { return m_Database; }
    const Vector3f& GetPosition() const { return m_Position; }

private:
    TreeDatabase& m_Database;
    Vector3f m_Position;
    int m_ProbeOffset = -1;
    int m_ProbeCount = 0;
    int m_RenderCount = 0;
};

// The tree renderer of one terrain for one camera: what the Terrain
// component and the manager call of it. Drawing trees is still to come; every
// operation does nothing yet.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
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

    TreeDatabase& GetDatabase() const { return m_Database; }
    const Vector3f& GetPosition() const { return m_Position; }

private:
    TreeDatabase& m_Database;
    Vector3f m_Position;
};

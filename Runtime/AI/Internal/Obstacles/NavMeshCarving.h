// The carving scheduler: the set of carving obstacles and the frame cycle
// that rebuilds the tiles they cut (prepare after the scripts' update, carve
// in jobs, apply at the start of the next update or before an unload). For
// now it keeps the obstacle slots and the layers loaded since the last
// preparation; the carving itself comes with the obstacles' own work. Main
// thread only.
#pragma once

#include <set>

#include "Runtime/Utilities/dynamic_array.h"

class NavMeshObstacle;

class NavMeshCarving
{
public:
    NavMeshCarving();
    ~NavMeshCarving();
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    // Takes the last free slot, else appends one; the handle is its index.
    void AddObstacle(NavMeshObstacle& obstacle, int& handle);
    // Frees the slot; the handle becomes -1.
    void RemoveObstacle(int& handle);
    // A layer whose tiles were added since the last preparation.
    void SetDirtyLayer(int layer);
    void PrepareCarving();
    void Carve();
    // Waits for the carve jobs and swaps their tiles in.
    void ApplyCarveResults();

    int GetObstacleCount() const { return static_cast<int>(m_Obstacles.size() - m_FreeSlots.size()); }
    bool IsLayerDirty(int layer) const { return m_DirtyLayers.count(layer) != 0; }

private:
    dynamic_array<NavMeshObstacle*> m_Obstacles;
    dynamic_array<int> m_FreeSlots;
    std::set<int> m_DirtyLayers;
};

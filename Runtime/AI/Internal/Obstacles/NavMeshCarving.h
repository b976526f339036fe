// The carving scheduler: the set of carving obstacles and the frame cycle
// that rebuilds the tiles they cut. After the scripts' update it works out
// which tiles an obstacle that appeared, changed or left (or a newly loaded
// layer) makes stale, and carves each of them from its source data in one
// job; the next update (or an unload) joins the jobs and swaps the results
// into the live nav mesh. Source tiles are never edited: a tile no obstacle
// touches any more gets its source bytes back. Main thread only, but for
// the jobs, which read their own entry and source blob and write their own
// result.
#pragma once

#include <set>

#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ObstacleCarveInfo
{
    NavMeshCarveData carveData;
    // The bounds of carveData as last collected.
    MinMaxAABB lastBounds;
    bool hasBounds;
    // Null when the slot is free.
    NavMeshObstacle* obstacle;
    // The obstacle's carve version when last collected; -1 never.
    int version;
};

// One tile to rebuild and copies of the shapes that overlap it.
struct CarveDataArrays
{
    CarveDataArrays();
    int layer;
    int tileX;
    int tileY;
    dynamic_array<NavMeshCarveData> carveData;
    // The source blob, looked up on the main thread when the jobs start.
    const unsigned char* source;
    int sourceSize;
};

struct CarveResult
{
    unsigned char* data;
    int size;
    // 0 replace (no data: drop), 1 restore the source, 2 drop.
    int status;
};

struct CarveJobInfo
{
    unsigned count;
    CarveDataArrays* tiles;
    CarveResult* results;
    float tileSize;
    float walkableHeight;
    float walkableRadius;
};

class NavMeshCarving
{
public:
    NavMeshCarving();
    // Waits for the carve jobs first.
    ~NavMeshCarving();
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    // Takes the last free slot, else appends one; the handle is its index.
    void AddObstacle(NavMeshObstacle& obstacle, int& handle);
    // Frees the slot (its last bounds become stale); the handle becomes -1.
    void RemoveObstacle(int& handle);
    // A layer whose tiles were added since the last preparation.
    void SetDirtyLayer(int layer);
    void PrepareCarving();
    void Carve();
    // Waits for the carve jobs and swaps their tiles in.
    void ApplyCarveResults();

    // For one tile: 0 nothing to do, 1 restore it, 2 carve the gathered
    // shapes.
    int CollectCarveDataAndOperation(CarveDataArrays& out, const MinMaxAABB& tileBounds,
                                     const dynamic_array<MinMaxAABB>& changedBounds) const;
    // The same over boxes in centre and extent form, made once per
    // preparation: the stale boxes, the changed ones and each slot's last
    // bounds (used only where the slot has bounds).
    int CollectCarveDataAndOperation(CarveDataArrays& out, const AABB& tileBox, const dynamic_array<AABB>& removedBoxes,
                                     const dynamic_array<AABB>& changedBoxes, const dynamic_array<AABB>& slotBoxes) const;
    // The order of shapes within a tile: by x, z, y of the position, then
    // the larger first.
    static bool CompareCarveData(const NavMeshCarveData& a, const NavMeshCarveData& b);
    static void CarveJobMultithreaded(CarveJobInfo* info, unsigned index);

    int GetObstacleCount() const { return static_cast<int>(m_Obstacles.size() - m_FreeSlots.size()); }
    bool IsLayerDirty(int layer) const { return m_DirtyLayers.count(layer) != 0; }
    // The tiles of the cycle now prepared or running.
    const dynamic_array<CarveDataArrays>& GetCarveDataArrays() const { return m_CarveDataArrays; }

private:
    void FreeResults();
    void SlotBoxes(dynamic_array<AABB>& boxes) const;

    JobFence m_CarveJobFence;
    dynamic_array<ObstacleCarveInfo> m_Obstacles;
    dynamic_array<int> m_FreeSlots;
    dynamic_array<MinMaxAABB> m_RemovedBounds;
    std::set<int> m_DirtyLayers;
    dynamic_array<CarveDataArrays> m_CarveDataArrays;
    dynamic_array<CarveResult> m_CarveResults;
};

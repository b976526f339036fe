/*
 * Turns changes of obstacles into rebuilt tiles in three steps that must run in order:
 * PrepareCarving lists the tiles touched, with copies of the shapes over each, Carve hands that
 * list to the jobs, and ApplyCarveResults waits for them and passes the results to the manager.
 * Entry i of m_CarveDataArrays and entry i of m_CarveResults stand for the same tile, and the jobs
 * hold raw pointers to both arrays, so neither may change size between Carve and the wait. Boxes
 * left behind gather in m_RemovedBounds until a preparation uses them up.
 */
#include "Runtime/AI/Internal/Obstacles/NavMeshCarving.h"

#include <algorithm>
#include <cmath>

#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshTileCarving.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
// The jobs keep this address after Carve has returned, so it cannot be a local there. There is one
// for the process, so it serves one running cycle at a time.
CarveJobInfo s_info;

// Boxes in centre and extent form, whose overlap test is strict: boxes that
// only touch do not overlap.
void ToBoxes(dynamic_array<AABB>& boxes, const dynamic_array<MinMaxAABB>& bounds)
{
    boxes.resize_uninitialized(bounds.size());
    for (size_t i = 0; i < bounds.size(); ++i)
        boxes[i] = AABB(bounds[i]);
}

// The axes are not looked at here; BuildObstacleHulls tests them as well and skips a shape whose
// axes are not finite.
bool IsFiniteShape(const NavMeshCarveData& data)
{
    return IsFinite(data.position) && IsFinite(data.extents) && IsFinite(data.bounds.m_Min) && IsFinite(data.bounds.m_Max);
}

void CarveJob(void* userData, unsigned index)
{
    NavMeshCarving::CarveJobMultithreaded(static_cast<CarveJobInfo*>(userData), index);
}
} // namespace

// The source stays null until Carve looks it up, and a job that finds it null reports status 2.
CarveDataArrays::CarveDataArrays() : layer(0), tileX(0), tileY(0), carveData(kMemAI), source(nullptr), sourceSize(0) {}

NavMeshCarving::NavMeshCarving()
    : m_Obstacles(kMemAI), m_FreeSlots(kMemAI), m_RemovedBounds(kMemAI), m_CarveDataArrays(kMemAI), m_CarveResults(kMemAI)
{
}

NavMeshCarving::~NavMeshCarving()
{
    // The jobs write into m_CarveResults and read m_CarveDataArrays, so they must end before
    // either is released.
    if (m_CarveJobFence.HasFenceBeenUsed())
        CompleteFenceInternal(m_CarveJobFence);
    FreeResults();
}

// Frees the tile data still held here. ApplyCarveResults nulls the pointer of data it has passed
// on, so what is left was not taken by the mesh.
void NavMeshCarving::FreeResults()
{
    for (CarveResult& result : m_CarveResults)
    {
        if (result.data != nullptr)
            dtFree(result.data);
        result.data = nullptr;
    }
    m_CarveResults.clear();
    m_CarveDataArrays.clear();
}

void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    if (!m_FreeSlots.empty())
    {
        handle = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    else
    {
        handle = static_cast<int>(m_Obstacles.size());
        ObstacleCarveInfo fresh = {};
        fresh.hasBounds = false;
        m_Obstacles.push_back(fresh);
    }
    // The slot's last bounds stay: what its last occupant left is stale
    // only once, when that occupant left.
    ObstacleCarveInfo& slot = m_Obstacles[handle];
    // The pointer is borrowed: PrepareCarving calls through it, so the obstacle must be removed
    // before it is destroyed.
    slot.obstacle = &obstacle;
    // Differs from a real carve version, so the next PrepareCarving collects the shape.
    slot.version = -1;
    slot.carveData = NavMeshCarveData();
    slot.hasBounds = false;
}

void NavMeshCarving::RemoveObstacle(int& handle)
{
    // A handle of -1, one out of range and a slot already free are all ignored. Freeing a slot
    // twice would put it on the free list twice and give it to two obstacles.
    if (handle >= 0 && static_cast<size_t>(handle) < m_Obstacles.size() && m_Obstacles[handle].obstacle != nullptr)
    {
        ObstacleCarveInfo& slot = m_Obstacles[handle];
        slot.obstacle = nullptr;
        // An obstacle not collected yet, or one whose shape was not finite, has cut nothing, so no
        // tile goes stale with it.
        if (slot.hasBounds)
            m_RemovedBounds.push_back(slot.lastBounds);
        slot.hasBounds = false;
        m_FreeSlots.push_back(handle);
    }
    handle = -1;
}

void NavMeshCarving::SetDirtyLayer(int layer)
{
    m_DirtyLayers.insert(layer);
}

// Needs finite values: a NaN would break the strict ordering std::sort relies on. At equal
// positions extents of (2,2,2), squared length 12, come before (1,1,1) with 3.
bool NavMeshCarving::CompareCarveData(const NavMeshCarveData& a, const NavMeshCarveData& b)
{
    if (a.position.x != b.position.x)
        return a.position.x < b.position.x;
    if (a.position.z != b.position.z)
        return a.position.z < b.position.z;
    if (a.position.y != b.position.y)
        return a.position.y < b.position.y;
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

int NavMeshCarving::CollectCarveDataAndOperation(CarveDataArrays& out, const MinMaxAABB& tileBounds,
                                                 const dynamic_array<MinMaxAABB>& changedBounds) const
{
    dynamic_array<AABB> removed(kMemTempAlloc), changed(kMemTempAlloc), slots(kMemTempAlloc);
    ToBoxes(removed, m_RemovedBounds);
    ToBoxes(changed, changedBounds);
    SlotBoxes(slots);
    return CollectCarveDataAndOperation(out, AABB(tileBounds), removed, changed, slots);
}

void NavMeshCarving::SlotBoxes(dynamic_array<AABB>& boxes) const
{
    boxes.resize_uninitialized(m_Obstacles.size());
    // A slot without bounds gets a placeholder so that box i still belongs to slot i; users test
    // hasBounds before they look at the box.
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        boxes[i] = m_Obstacles[i].hasBounds ? AABB(m_Obstacles[i].lastBounds) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// The stale boxes are searched first because they alone can lead to a restore. Once a tile is
// touched, every live shape over it is gathered, not just the changed ones, since the tile is cut
// afresh from its source. When an obstacle moves from tile A to tile B, its old box makes A return
// 1 if no other shape is there, and its new box makes B return 2.
int NavMeshCarving::CollectCarveDataAndOperation(CarveDataArrays& out, const AABB& tileBox, const dynamic_array<AABB>& removedBoxes,
                                                 const dynamic_array<AABB>& changedBoxes, const dynamic_array<AABB>& slotBoxes) const
{
    bool stale = false;
    bool touched = false;
    for (const AABB& box : removedBoxes)
    {
        if (IntersectAABBAABB(box, tileBox))
        {
            stale = true;
            touched = true;
            break;
        }
    }
    if (!touched)
    {
        for (const AABB& box : changedBoxes)
        {
            if (IntersectAABBAABB(box, tileBox))
            {
                touched = true;
                break;
            }
        }
    }
    if (!touched)
        return 0;
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
    {
        const ObstacleCarveInfo& slot = m_Obstacles[i];
        if (slot.obstacle != nullptr && slot.hasBounds && IntersectAABBAABB(slotBoxes[i], tileBox))
            out.carveData.push_back(slot.carveData);
    }
    if (!out.carveData.empty())
        return 2;
    return stale ? 1 : 0;
}

// Appends to m_CarveDataArrays, so the cycle before must have gone through ApplyCarveResults,
// which empties it.
void NavMeshCarving::PrepareCarving()
{
    bool anyObstacle = false;
    for (const ObstacleCarveInfo& slot : m_Obstacles)
        anyObstacle = anyObstacle || slot.obstacle != nullptr;
    // Dirty layers stay marked on this way out and are dealt with once there is an obstacle.
    if (!anyObstacle && m_RemovedBounds.empty())
        return;

    dynamic_array<MinMaxAABB> changed(kMemTempAlloc);
    for (ObstacleCarveInfo& slot : m_Obstacles)
    {
        if (slot.obstacle == nullptr || slot.obstacle->GetCarveVersion() == slot.version)
            continue;
        slot.version = slot.obstacle->GetCarveVersion();
        // Must come before the new bounds are stored: the tiles the obstacle has left need
        // rebuilding too.
        if (slot.hasBounds)
            m_RemovedBounds.push_back(slot.lastBounds);
        slot.obstacle->GetCarveData(slot.carveData);
        // A shape that is not finite (a NaN transform) is carved nowhere.
        slot.hasBounds = IsFiniteShape(slot.carveData);
        if (!slot.hasBounds)
            continue;
        slot.lastBounds = slot.carveData.bounds;
        changed.push_back(slot.lastBounds);
    }
    if (changed.empty() && m_RemovedBounds.empty() && m_DirtyLayers.empty())
        return;

    NavMeshManager* manager = GetNavMeshManagerPtr();
    if (manager != nullptr)
    {
        const float r = manager->GetNavMeshParams().walkableRadius;
        const float h = manager->GetNavMeshParams().walkableHeight;
        dynamic_array<TileLocation> tiles(kMemTempAlloc);
        manager->GetSourceTileDataBounds(tiles);
        // Every box in centre and extent form once, not once per tile.
        dynamic_array<AABB> removedBoxes(kMemTempAlloc), changedBoxes(kMemTempAlloc), slotBoxes(kMemTempAlloc);
        ToBoxes(removedBoxes, m_RemovedBounds);
        ToBoxes(changedBoxes, changed);
        SlotBoxes(slotBoxes);
        for (const TileLocation& tile : tiles)
        {
            // Obstacles cut beyond their own bounds, so the tile is grown instead of each shape.
            // Upwards it grows by the agent's height, because a hull reaches that far below its
            // obstacle: with a tile top at 3 and a height of 2, an obstacle starting at 4.5 still
            // counts, one starting at 5 does not.
            MinMaxAABB bounds = tile.bounds;
            bounds.m_Min.x -= kCarveReach * r;
            bounds.m_Min.z -= kCarveReach * r;
            bounds.m_Max.x += kCarveReach * r;
            bounds.m_Max.z += kCarveReach * r;
            bounds.m_Max.y += h;
            CarveDataArrays entry;
            entry.layer = tile.layer;
            entry.tileX = tile.x;
            entry.tileY = tile.y;
            const AABB tileBox(bounds);
            // Tiles of a newly added layer are uncarved, so whatever overlaps them counts, changed
            // or not, and one without shapes can stay as it is.
            if (m_DirtyLayers.count(tile.layer) != 0)
            {
                for (size_t i = 0; i < m_Obstacles.size(); ++i)
                {
                    const ObstacleCarveInfo& slot = m_Obstacles[i];
                    if (slot.obstacle != nullptr && slot.hasBounds && IntersectAABBAABB(slotBoxes[i], tileBox))
                        entry.carveData.push_back(slot.carveData);
                }
                if (!entry.carveData.empty())
                    m_CarveDataArrays.push_back(entry);
            }
            else if (CollectCarveDataAndOperation(entry, tileBox, removedBoxes, changedBoxes, slotBoxes) != 0)
                m_CarveDataArrays.push_back(entry);
        }
    }
    CarveResult zero = {nullptr, 0, 0};
    // One result per tile in the same order, which lets each job write by index without a lock.
    m_CarveResults.resize_initialized(m_CarveDataArrays.size(), zero);
    m_DirtyLayers.clear();
    m_RemovedBounds.clear();
}

void NavMeshCarving::Carve()
{
    const unsigned count = static_cast<unsigned>(m_CarveDataArrays.size());
    if (count == 0)
        return;
    const NavMeshManager* manager = GetNavMeshManagerPtr();
    // The jobs read only what is fixed here: the parameters and each tile's
    // source bytes, which stay until an unload, which joins the jobs first.
    for (CarveDataArrays& entry : m_CarveDataArrays)
    {
        // A missing or empty source is passed on as null, and the live tile is then dropped.
        const NavMeshTileData* source = manager != nullptr ? manager->GetSourceTileDataAt(entry.layer, entry.tileX, entry.tileY) : nullptr;
        entry.source = source != nullptr && !source->m_MeshData.empty() ? source->m_MeshData.data() : nullptr;
        entry.sourceSize = entry.source != nullptr ? static_cast<int>(source->m_MeshData.size()) : 0;
    }
    s_info.count = count;
    s_info.tiles = m_CarveDataArrays.data();
    s_info.results = m_CarveResults.data();
    s_info.tileSize = manager != nullptr ? manager->GetNavMeshParams().tileSize : 0.0f;
    s_info.walkableHeight = manager != nullptr ? manager->GetNavMeshParams().walkableHeight : 0.0f;
    s_info.walkableRadius = manager != nullptr ? manager->GetNavMeshParams().walkableRadius : 0.0f;
    // Without workers the tiles are carved here, one after the other.
    if (!HasJobSystem())
    {
        // The fence is not scheduled on this path, and the results are complete when Carve
        // returns.
        for (unsigned i = 0; i < count; ++i)
            CarveJobMultithreaded(&s_info, i);
        return;
    }
    ScheduleJobForEachInternal(m_CarveJobFence, CarveJob, &s_info, count, nullptr, kJobPriorityHigh);
}

void NavMeshCarving::CarveJobMultithreaded(CarveJobInfo* info, unsigned index)
{
    CarveResult& result = info->results[index];
    result.data = nullptr;
    result.size = 0;
    // Set before the source is tested, so a job that leaves early still reports a drop.
    result.status = 2;
    CarveDataArrays& entry = info->tiles[index];
    if (entry.source == nullptr)
        return;
    // Sorting the job's own copies makes the cutting order independent of which slots the
    // obstacles hold.
    std::sort(entry.carveData.begin(), entry.carveData.end(), CompareCarveData);
    result.status = CarveNavMeshTile(&result.data, &result.size, entry.source, entry.sourceSize, entry.carveData.size(),
                                     entry.carveData.data(), info->walkableHeight, info->walkableRadius, info->tileSize);
}

void NavMeshCarving::ApplyCarveResults()
{
    if (m_CarveJobFence.HasFenceBeenUsed())
        CompleteFenceInternal(m_CarveJobFence);
    NavMeshManager* manager = GetNavMeshManagerPtr();
    for (size_t i = 0; i < m_CarveDataArrays.size() && i < m_CarveResults.size(); ++i)
    {
        const CarveDataArrays& entry = m_CarveDataArrays[i];
        CarveResult& result = m_CarveResults[i];
        if (manager == nullptr)
            continue;
        if (result.status == 1)
            manager->RestoreTileAt(entry.layer, entry.tileX, entry.tileY);
        else
        {
            // The live tile goes first; with status 2, or without data, nothing takes its place.
            manager->RemoveTileAt(entry.layer, entry.tileX, entry.tileY);
            if (result.status == 0 && result.data != nullptr && result.size > 0)
            {
                manager->AddTile(result.data, result.size, entry.layer);
                // The bytes now belong to the mesh, and FreeResults below would free them if the
                // pointer stayed.
                result.data = nullptr;
            }
        }
    }
    FreeResults();
}

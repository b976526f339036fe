// The setting the navigation manager's benchmarks share: the manager, the job
// queue of the case's workers, a time manager at 30 frames a second and an
// asset of the fixture's parameters, filled with tiles before it is loaded.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

struct NavMeshManagerBench
{
    NavMeshManager* manager = nullptr;
    NavMeshData* asset = nullptr;
    NavMeshFixtureParams params = NavMeshFixtureParams();
    Object* previousTime = nullptr;
    TimeManager* time = nullptr;
    bool ownJobs = false;
};

// `workers`: 0 runs without a job queue, -1 on the one there is, more on a
// queue of that many made here. False (the benchmark skipped) when the
// manager was not made; the hooks are the caller's to install first.
inline bool BeginNavMeshManagerBench(benchmark::State& state, int workers, NavMeshManagerBench& bench)
{
    InitializeNavMeshManager();
    bench.manager = GetNavMeshManagerPtr();
    if (bench.manager == nullptr)
    {
        state.SkipWithError("the navigation manager was not made");
        return false;
    }
    bench.ownJobs = workers != 0 && !HasJobSystem();
    if (workers == 0 && HasJobSystem())
        DestroyJobSystem();
    if (bench.ownJobs)
        CreateJobSystem(workers);
    bench.previousTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
    bench.time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
    SetManagerPtrInContext(ManagerContext::kTimeManager, bench.time);
    bench.time->SetDeltaTimeHack(1.0f / 30.0f);

    const NavMeshFixtureParams& p = bench.params;
    bench.asset = static_cast<NavMeshData*>(Object::Produce(CLASS_NavMeshData, 0, kMemBaseObject, kCreateRegistered));
    NavMeshParams meshParams;
    meshParams.tileSize = p.tileSize;
    meshParams.walkableHeight = p.walkableHeight;
    meshParams.walkableRadius = p.walkableRadius;
    meshParams.walkableClimb = p.walkableClimb;
    meshParams.cellSize = p.cellSize;
    bench.asset->SetNavMeshParams(meshParams);
    return true;
}

inline void AddNavMeshManagerBenchTile(NavMeshManagerBench& bench, const NavMeshFixtureTile& tile)
{
    const std::vector<uint8_t> blob = WriteNavMeshTile(tile, bench.params);
    NavMeshTileData data;
    data.m_MeshData.assign(blob.begin(), blob.end());
    bench.asset->GetNavMeshTiles().push_back(data);
}

// After the caller unloaded what it loaded from the asset.
inline void EndNavMeshManagerBench(NavMeshManagerBench& bench)
{
    DestroySingleObject(bench.asset);
    SetManagerPtrInContext(ManagerContext::kTimeManager, bench.previousTime);
    DestroySingleObject(bench.time);
    if (bench.ownJobs)
        DestroyJobSystem();
}

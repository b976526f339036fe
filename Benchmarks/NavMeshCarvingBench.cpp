// Carving nav mesh tiles.
//
// ai/carve_64_tiles: 8 x 8 tiles of 4 x 4 quads with detail vertices, each
// cut by four always-carving boxes of its own (256 obstacles on game
// objects, registered with the navigation manager). Each iteration moves
// every box 0.2 back or forth (outside the timing, with the obstacles'
// update that bumps their versions), then times the scheduler's cycle:
// PrepareCarving (64 stale tiles), Carve and ApplyCarveResults. The engine
// carves on the job queue's workers, one job a tile; one_thread has no job
// queue, so Carve carves the same tiles one after the other on the main
// thread. The counter gives the polygons of the live tiles afterwards.
//
// ai/dynamic_mesh_clip_4k: 4,096 unit squares (64 x 64) clipped by 16 box
// hulls turned 30 degrees (ClipPolys). naive runs the same clipping (the
// engine's Intersection, Subtract and merging) but welds the pieces'
// vertices by a linear search over every vertex. Counters give the
// polygons and vertices both end with.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchNavMeshManager.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/Obstacles/DynamicMesh.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshCarving.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

namespace
{
// Both the set-up loops and LivePolygons walk this grid, so the tiles built and the tiles counted
// stay the same 64.
const int kCarveTileSide = 8;
// Used for x and z alike, giving four boxes a tile at 1.6 spacing. That is well beyond a box's
// size plus the 0.2 shift, so boxes in a tile stay apart.
const float kCarvedOffsets[2] = {1.2f, 2.8f};

// The allocator hooks go in while no navigation manager exists yet. Swapping them later could hand
// a block from one allocator to the other's free function.
void InstallCarvingHooks()
{
    StartEngineCoreForBenchmarks();

    if (GetNavMeshManagerPtr() == nullptr)
        dtAllocSetCustom(&OrvikDetourAlloc, &OrvikDetourFree, &OrvikDetourAllocTemp, &OrvikDetourFreeTemp, &OrvikDetourRealloc);
}

// Sums the polygon counts in the tile headers over the grid. A cell without a tile in this layer
// gives null and adds nothing.
int LivePolygons(const NavMeshManager& manager, int layer)
{
    int polygons = 0;
    for (int y = 0; y < kCarveTileSide; ++y)
    {
        for (int x = 0; x < kCarveTileSide; ++x)
        {
            if (const dtMeshTile* tile = manager.GetInternalNavMesh()->getTileAt(x, y, layer))
                polygons += tile->header->polygonCount;
        }
    }
    return polygons;
}

void RunCarve64Tiles(benchmark::State& state, int workers)
{
    InstallCarvingHooks();
    NavMeshManagerBench bench;
    // A failed start leaves before any tile or object is made, so the matching end call is not
    // needed on this path.
    if (!BeginNavMeshManagerBench(state, workers, bench))
        return;
    NavMeshManager* manager = bench.manager;
    const NavMeshFixtureParams& p = bench.params;
    for (int y = 0; y < kCarveTileSide; ++y)
    {
        for (int x = 0; x < kCarveTileSide; ++x)
        {
            NavMeshFixtureTile tile = MakeGridTile(x, y, 8, 4);
            tile.detailVertices = true;
            AddNavMeshManagerBenchTile(bench, tile);
        }
    }
    // Loading comes after every tile is in the asset. A layer below 1 counts as failure
    // throughout: no boxes are made, the polygon counter stays 0 and nothing is unloaded.
    const int layer = manager->LoadData(*bench.asset);
    std::vector<Orvik::GameObject*> objects;
    std::vector<NavMeshObstacle*> obstacles;
    std::vector<Vector3f> places;
    for (int y = 0; layer >= 1 && y < kCarveTileSide; ++y)
    {
        for (int x = 0; x < kCarveTileSide; ++x)
        {
            for (float dz : kCarvedOffsets)
            {
                for (float dx : kCarvedOffsets)
                {
                    Orvik::GameObject& go = CreateGameObject("Carving Box", "Transform", nullptr);
                    // Tile y runs along world z. In tile (2, 0) the boxes' x is 2 * tileSize + 1.2
                    // or + 2.8, and their z is 1.2 or 2.8.
                    const Vector3f place(p.tileSize * static_cast<float>(x) + dx, 0.0f, p.tileSize * static_cast<float>(y) + dz);
                    go.GetComponent<Transform>().SetPosition(place);
                    // The obstacle is built by hand: it gets its instance ID before the game
                    // object takes it as a component. The clean-up below destroys just the game
                    // objects.
                    NavMeshObstacle* obstacle = ORVIK_NEW(NavMeshObstacle, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
                    Object::AllocateAndAssignInstanceID(obstacle);
                    go.AddComponentInternal(obstacle);
                    if (!go.IsActive())
                        go.Activate();
                    obstacle->SetExtents(Vector3f(0.25f, 1.0f, 0.25f));
                    obstacle->SetCarving(true);
                    // The boxes move between iterations, so carving must not be held back for
                    // boxes at rest.
                    obstacle->SetCarveOnlyStationary(false);
                    // The three vectors run in parallel: index i is the same box in each, which
                    // the move loop relies on.
                    objects.push_back(&go);
                    obstacles.push_back(obstacle);
                    places.push_back(place);
                }
            }
        }
    }
    NavMeshCarving* carving = manager->GetCarvingSystem();
    int frame = 0;
    int queued = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // Even frames give 0 and odd frames 0.2. The shift is added to the stored place, not to
        // the current position, so rounding can't build up over many iterations.
        const float shift = (frame++ & 1) != 0 ? 0.2f : 0.0f;
        for (size_t i = 0; i < objects.size(); ++i)
        {
            objects[i]->GetComponent<Transform>().SetPosition(places[i] + Vector3f(shift, 0.0f, 0.0f));
            // What the transform's change message tells the obstacle (the
            // benchmarks' engine delivers no messages).
            obstacles[i]->OnTransformChanged(kChangedPosition);
        }
        // This has to follow the moves and come before PrepareCarving, which looks for tiles made
        // stale by the new obstacle versions.
        manager->UpdateNavMeshObstacles();
        state.ResumeTiming();
        carving->PrepareCarving();
        // Read between preparing and carving, while the arrays hold this cycle's tiles. The
        // counter reports the last iteration's value.
        queued = static_cast<int>(carving->GetCarveDataArrays().size());
        carving->Carve();
        carving->ApplyCarveResults();
    }
    state.counters["tiles"] = queued;
    state.counters["polygons"] = layer >= 1 ? LivePolygons(*manager, layer) : 0;
    // The boxes go first, then the manager runs its updates without them, and the layer is
    // unloaded last.
    for (Orvik::GameObject* go : objects)
        DestroyObjectHighLevel(go);
    manager->UpdatePostScript();
    manager->Update();
    if (layer >= 1)
        manager->UnloadData(layer);
    EndNavMeshManagerBench(bench);
}

void Carve64TilesEngine(benchmark::State& state)
{
    RunCarve64Tiles(state, -1);
}

void Carve64TilesOneThread(benchmark::State& state)
{
    RunCarve64Tiles(state, 0);
}

// The hull centres in ClipHulls are written for this size: 64 / 4 gives their spacing of 16. A
// change here needs new centres there.
const int kClipSide = 64;
const int kHullSide = 4;

dynamic_array<DynamicMesh::Hull> ClipHulls()
{
    dynamic_array<DynamicMesh::Hull> hulls(kMemTempAlloc);
    // 0.5235988 radians is 30 degrees, so c is about 0.866 and s is 0.5, and the normals below
    // have unit length.
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    for (int j = 0; j < kHullSide; ++j)
    {
        for (int i = 0; i < kHullSide; ++i)
        {
            // Centres fall at 8, 24, 40 and 56. A corner lies about 4.24 from its centre, so the
            // hulls neither touch each other nor leave the 64 x 64 field.
            const float cx = 8.0f + 16.0f * static_cast<float>(i), cz = 8.0f + 16.0f * static_cast<float>(j);
            DynamicMesh::Hull hull(kMemTempAlloc);
            // A 6 x 6 square turned 30 degrees: four planes out of it.
            const Vector3f normals[4] = {Vector3f(c, 0, s), Vector3f(-c, 0, -s), Vector3f(-s, 0, c), Vector3f(s, 0, -c)};
            // The centre gets signed distance -3 and points beyond a side get a positive one, so
            // the inside is negative for all four planes. For centre (8, 8) and normal (0.866, 0,
            // 0.5) the plane's distance is about -13.93, and 10.93 - 13.93 = -3.
            for (const Vector3f& n : normals)
                hull.push_back(Plane(n, -(n.x * cx + n.z * cz) - 3.0f));
            hulls.push_back(hull);
        }
    }
    return hulls;
}

// Corners follow the outline in one direction. Whole numbers this small are exact in a float, so
// neighbouring squares give identical shared corners that weld together.
DynamicMesh::Polygon Square(int x, int z)
{
    DynamicMesh::Polygon square(kMemTempAlloc);
    const float fx = static_cast<float>(x), fz = static_cast<float>(z);
    for (const Vector3f& v : {Vector3f(fx, 0, fz), Vector3f(fx, 0, fz + 1), Vector3f(fx + 1, 0, fz + 1), Vector3f(fx + 1, 0, fz)})
        square.push_back(v);
    return square;
}

void DynamicMeshClip4kEngine(benchmark::State& state)
{
    const dynamic_array<DynamicMesh::Hull> hulls = ClipHulls();
    int polygons = 0, vertices = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        DynamicMesh mesh(0.001f);
        // Room for the uncut grid: 65 x 65 = 4,225 shared corners and 4,096 squares.
        mesh.Reserve((kClipSide + 1) * (kClipSide + 1), kClipSide * kClipSide);
        for (int z = 0; z < kClipSide; ++z)
        {
            // Each square carries its own number as data, for example 3 + 64 * 2 = 131 for x = 3,
            // z = 2.
            for (int x = 0; x < kClipSide; ++x)
                mesh.AddPolygon(Square(x, z), x + kClipSide * z);
        }
        state.ResumeTiming();
        mesh.ClipPolys(hulls);
        polygons = mesh.PolyCount();
        vertices = mesh.VertCount();
    }
    state.counters["polygons"] = polygons;
    state.counters["vertices"] = vertices;
}

// The peer's mesh: polygons as vertex lists over one vertex array, welded by
// looking at every vertex.
struct NaiveMesh
{
    // Vertices are appended and never removed, so indices in the polygons stay valid. Corners that
    // no polygon uses any more still count in the total.
    std::vector<Vector3f> vertices;
    std::vector<std::vector<int>> polygons;
    std::vector<int> data;
    // Matches the 0.001 given to DynamicMesh in both benchmarks.
    float tolerance = 0.001f;

    // Returns the first vertex closer than the tolerance, not the nearest one, and appends v if
    // there is none. A new point is therefore compared with every vertex so far.
    int Weld(const Vector3f& v)
    {
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            if (SqrMagnitude(vertices[i] - v) < tolerance * tolerance)
                return static_cast<int>(i);
        }
        vertices.push_back(v);
        return static_cast<int>(vertices.size() - 1);
    }
    // Pushes to polygons and data together, so that data[i] belongs to polygons[i].
    void Add(const DynamicMesh::Polygon& polygon, int value)
    {
        std::vector<int> ids;
        for (const Vector3f& v : polygon)
            ids.push_back(Weld(v));
        polygons.push_back(ids);
        data.push_back(value);
    }
};

void DynamicMeshClip4kNaive(benchmark::State& state)
{
    const dynamic_array<DynamicMesh::Hull> hulls = ClipHulls();
    // Holds no polygons; it just lends its Intersection and Subtract to the naive mesh.
    const DynamicMesh clipper(0.001f);
    int polygons = 0, vertices = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        NaiveMesh mesh;
        for (int z = 0; z < kClipSide; ++z)
        {
            for (int x = 0; x < kClipSide; ++x)
                mesh.Add(Square(x, z), x + kClipSide * z);
        }
        state.ResumeTiming();
        DynamicMesh::Polygon inside(kMemTempAlloc), scratch(kMemTempAlloc), source(kMemTempAlloc);
        dynamic_array<int> labels(kMemTempAlloc);
        dynamic_array<DynamicMesh::Polygon> pieces(kMemTempAlloc);
        for (const DynamicMesh::Hull& hull : hulls)
        {
            // The count is taken before pieces are appended. Those pieces lie outside this hull,
            // so they needn't be tested against it again.
            const size_t count = mesh.polygons.size();
            std::vector<bool> cut(count, false);
            for (size_t i = 0; i < count; ++i)
            {
                inside.clear();
                for (int id : mesh.polygons[i])
                    inside.push_back(mesh.vertices[id]);
                // Intersection cuts its polygon in place, so the whole one is kept for Subtract.
                source = inside;
                clipper.Intersection(inside, hull, scratch, labels);
                // Nothing of the polygon lies in the hull, so it stays uncut and is kept below.
                if (inside.empty())
                    continue;
                pieces.clear();
                // Takes the labels that Intersection has just filled for this polygon and hull, so
                // no other clip may come between the two calls.
                clipper.Subtract(pieces, source, inside, scratch, labels, hull);
                DynamicMesh::MergePolygons(pieces);
                cut[i] = true;
                // Pieces inherit the number of the polygon they came from.
                for (const DynamicMesh::Polygon& piece : pieces)
                    mesh.Add(piece, mesh.data[i]);
            }
            std::vector<std::vector<int>> kept;
            std::vector<int> keptData;
            for (size_t i = 0; i < mesh.polygons.size(); ++i)
            {
                // Drops the cut originals. Pieces start at index count, and testing i < count
                // first also keeps the read of cut in range.
                if (i < count && cut[i])
                    continue;
                kept.push_back(mesh.polygons[i]);
                keptData.push_back(mesh.data[i]);
            }
            // The next hull sees earlier pieces as ordinary polygons and may cut them again.
            mesh.polygons.swap(kept);
            mesh.data.swap(keptData);
        }
        polygons = static_cast<int>(mesh.polygons.size());
        vertices = static_cast<int>(mesh.vertices.size());
    }
    state.counters["polygons"] = polygons;
    state.counters["vertices"] = vertices;
}
} // namespace

// Wall-clock time is used because carving can run on worker threads, which the main thread's CPU
// time would miss. The one-thread run uses it too, so the two compare; the clipping runs keep the
// default.
BENCHMARK(Carve64TilesEngine)->Name("ai/carve_64_tiles/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Carve64TilesOneThread)->Name("ai/carve_64_tiles/one_thread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DynamicMeshClip4kEngine)->Name("ai/dynamic_mesh_clip_4k/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(DynamicMeshClip4kNaive)->Name("ai/dynamic_mesh_clip_4k/naive")->Unit(benchmark::kMillisecond);

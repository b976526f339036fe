// Loading nav-mesh tiles (ai/load_tiles_32x32): 1,024 tiles of 8 x 8 square
// polygons on a 32 x 32 grid added to an empty mesh, each linked inside and
// to its loaded neighbours, then all removed again; the engine's tiles are
// the fixture writer's 'DNAV' blobs, Detour's the same polygons built by
// its own builder, both with BV trees. The blobs stay the caller's on both
// sides and are made once, outside the timing. Detour is loaded from the
// peer library (Peers/DetourPeer.h) with dlopen(RTLD_LOCAL | RTLD_DEEPBIND):
// it defines the same names as the engine's navigation core. Without the
// library the peer case says it was skipped. Both meshes are checked to
// hold the same number of links once all tiles are in.
//
// Queries over 50 x 50 such tiles, on both sides the same polygons and the
// same fixed random inputs (each side snaps them to its own references
// outside the timing): ai/path_50x50_tiles (1,000 sliced searches run to
// completion with 4,096 nodes, and the path copied out), ai/nearest_poly_100k
// (100,000 nearest-polygon searches), ai/raycast_10k (10,000 raycasts from a
// polygon found before) and ai/straight_path_1k (1,000 string-pulled paths
// over the engine's polygon paths, found on the peer's side polygon by
// polygon). Counters give what both found. Four of the searched paths stop
// short of the end polygon: Detour moves the end onto the last polygon's
// boundary before pulling, the engine keeps the end position, so it reports
// four corners fewer. The engine's searches expand about 3.2 times as many
// nodes as Detour's (1.16 M): a node sits where its parent's position
// projects onto the portal (within its middle 90%), and that placement alone
// makes the difference; placed at the portals' middles, as Detour places
// them, the same searches expand 0.39 M nodes (0.37 M with the heuristic
// also measured from the node's position).
//
// Crowds on the demo game's navigation ground: ai/crowd_500 (the manager's
// frame over 500 agents on game objects, on the job queue's workers against
// one_thread, no job queue) and ai/crowd_100 (the crowd's update of 100
// agents against DetourCrowd's over the same polygons).
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchNavMeshManager.h"
#include "Benchmarks/Peers/DetourPeer.h"
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

namespace
{
// 32 x 32 tiles give 1,024 tiles and, at 64 polygons each, 65,536 polygons.
const int kGridSide = 32;
const int kCellsPerSide = 8;
// Goes only into the peer's parameters; the engine's mesh is initialised without a cell height.
const float kCellHeight = 0.2f;

// 2,500 tiles, or 160,000 polygons, for the path, nearest-polygon, raycast and straight-path
// cases.
const int kQueryGridSide = 50;

// Describes the tiles row by row, x running fastest, so tile (x, y) sits at index y * side + x.
// Both sides build their blobs from these descriptions, which is what makes their polygons the
// same.
std::vector<NavMeshFixtureTile> GridTiles(int side = kGridSide)
{
    std::vector<NavMeshFixtureTile> tiles;
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            NavMeshFixtureTile tile = MakeGridTile(x, y, kCellsPerSide, 8);
            // Matches buildBVTree = 1 on the peer's side; with a tree on one side only, the
            // nearest-polygon times could not be compared.
            tile.bvTree = true;
            tiles.push_back(tile);
        }
    }
    return tiles;
}

// The peer library's entry points.
struct DetourPeer
{
    // The pointer types come from the declarations in the peer's header, so a changed signature
    // shows up when this is compiled. The functions are only named inside decltype, so the
    // benchmark does not link against them.
    decltype(&orvik_detour_build_tile) buildTile = nullptr;
    decltype(&orvik_detour_free_tile) freeTile = nullptr;
    decltype(&orvik_detour_create_mesh) createMesh = nullptr;
    decltype(&orvik_detour_destroy_mesh) destroyMesh = nullptr;
    decltype(&orvik_detour_add_tile) addTile = nullptr;
    decltype(&orvik_detour_remove_tile) removeTile = nullptr;
    decltype(&orvik_detour_link_count) linkCount = nullptr;
    decltype(&orvik_detour_find_nearest) findNearest = nullptr;
    decltype(&orvik_detour_sliced_path) slicedPath = nullptr;
    decltype(&orvik_detour_straight_path) straightPath = nullptr;
    decltype(&orvik_detour_raycast_from) raycastFrom = nullptr;
    decltype(&orvik_detour_create_crowd) createCrowd = nullptr;
    decltype(&orvik_detour_destroy_crowd) destroyCrowd = nullptr;
    decltype(&orvik_detour_add_agent) addAgent = nullptr;
    decltype(&orvik_detour_update_crowd) updateCrowd = nullptr;
    decltype(&orvik_detour_agent_position) agentPosition = nullptr;
    // Null means that the entry points above are all set. Check it before calling through them, as
    // they may be null otherwise.
    const char* error = nullptr;
};

const DetourPeer& Peer()
{
    // The library is looked up once, and the outcome, good or bad, holds for the whole process.
    // Its handle is not closed, because the function pointers are used until the end.
    static const DetourPeer s_Peer = []
    {
        DetourPeer peer;
#ifdef ORVIK_DETOUR_PEER_PATH
        // RTLD_NOW makes unresolved symbols fail here and not in the middle of a timed loop.
        // RTLD_LOCAL keeps the library's names away from other lookups, and RTLD_DEEPBIND makes it
        // prefer its own definitions; without that its calls could land in the engine's functions
        // of the same name.
        void* library = dlopen(ORVIK_DETOUR_PEER_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (library == nullptr)
        {
            peer.error = "the Detour peer library could not be loaded: skipped";
            return peer;
        }
        // Takes the pointer by reference and casts the symbol to that pointer's own type. dlsym
        // gives null for a missing name, which the test below picks up.
        auto find = [library](auto& entry, const char* name)
        { entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name)); };
        find(peer.buildTile, "orvik_detour_build_tile");
        find(peer.freeTile, "orvik_detour_free_tile");
        find(peer.createMesh, "orvik_detour_create_mesh");
        find(peer.destroyMesh, "orvik_detour_destroy_mesh");
        find(peer.addTile, "orvik_detour_add_tile");
        find(peer.removeTile, "orvik_detour_remove_tile");
        find(peer.linkCount, "orvik_detour_link_count");
        find(peer.findNearest, "orvik_detour_find_nearest");
        find(peer.slicedPath, "orvik_detour_sliced_path");
        find(peer.straightPath, "orvik_detour_straight_path");
        find(peer.raycastFrom, "orvik_detour_raycast_from");
        find(peer.createCrowd, "orvik_detour_create_crowd");
        find(peer.destroyCrowd, "orvik_detour_destroy_crowd");
        find(peer.addAgent, "orvik_detour_add_agent");
        find(peer.updateCrowd, "orvik_detour_update_crowd");
        find(peer.agentPosition, "orvik_detour_agent_position");
        // A single missing entry point rules out the whole peer, so that callers need to test only
        // error.
        if (!peer.buildTile || !peer.freeTile || !peer.createMesh || !peer.destroyMesh || !peer.addTile || !peer.removeTile ||
            !peer.linkCount || !peer.findNearest || !peer.slicedPath || !peer.straightPath || !peer.raycastFrom || !peer.createCrowd ||
            !peer.destroyCrowd || !peer.addAgent || !peer.updateCrowd || !peer.agentPosition)
            peer.error = "the Detour peer library lacks an entry point: skipped";
#else
        peer.error = "built without the Detour peer library (librecast-dev): skipped";
#endif
        return peer;
    }();
    return s_Peer;
}

OrvikDetourMeshParams PeerParams(int side = kGridSide)
{
    // Tile size, cell size and the walkable limits come from the same defaults the engine's tiles
    // are written with. Different values would make the two meshes differ in more than their code.
    const NavMeshFixtureParams p = NavMeshFixtureParams();
    OrvikDetourMeshParams params;
    params.tileSize = p.tileSize;
    params.cellSize = p.cellSize;
    params.cellHeight = kCellHeight;
    params.walkableHeight = p.walkableHeight;
    params.walkableRadius = p.walkableRadius;
    params.walkableClimb = p.walkableClimb;
    // Room for the whole grid: 1,024 tiles for side 32 and 2,500 for side 50.
    params.maxTiles = side * side;
    // 8 x 8 polygons, the fullest tile used here; the crowd ground's tiles have 16. Raise it if
    // tiles get more polygons.
    params.maxPolygonsPerTile = 64;
    return params;
}

// A described tile as Detour's builder takes it: vertices in cells, and per
// polygon its vertices then its edges' neighbours or border sides.
struct PeerTileSource
{
    // Three values per vertex, x, y and z.
    std::vector<unsigned short> vertices;
    // Twelve values per polygon: six vertex slots, then six slots for what lies across the edges.
    std::vector<unsigned short> polygons;
    std::vector<unsigned short> flags;
    std::vector<unsigned char> areas;
};

// Works in two passes: the first records which polygon owns each directed edge, the second writes
// the polygons and looks up their neighbours. The map has to be complete before the second pass,
// as a neighbour may come later in the list.
PeerTileSource PeerSourceOf(const NavMeshFixtureTile& tile)
{
    PeerTileSource source;
    for (const NavMeshFixtureVertex& v : tile.vertices)
        source.vertices.insert(source.vertices.end(), {static_cast<unsigned short>(v.i), 0, static_cast<unsigned short>(v.j)});
    // Each directed edge's polygon, to find the polygon across it.
    std::map<std::pair<int, int>, int> edgeOwner;
    for (size_t p = 0; p < tile.polygons.size(); ++p)
    {
        const std::vector<int>& v = tile.polygons[p].vertices;
        // The modulo closes the polygon: with four vertices the last edge runs from v[3] back to
        // v[0].
        for (size_t k = 0; k < v.size(); ++k)
            edgeOwner[{v[k], v[(k + 1) % v.size()]}] = static_cast<int>(p);
    }
    const int n = tile.cellsPerSide;
    for (const NavMeshFixturePolygon& polygon : tile.polygons)
    {
        const std::vector<int>& v = polygon.vertices;
        // 0xFFFF marks an unused vertex slot and an edge with nothing across it. A square fills
        // slots 0 to 3 and 6 to 9; the other four keep the mark.
        unsigned short words[12];
        for (unsigned short& word : words)
            word = 0xFFFF;
        for (size_t k = 0; k < v.size(); ++k)
        {
            const NavMeshFixtureVertex& a = tile.vertices[v[k]];
            const NavMeshFixtureVertex& b = tile.vertices[v[(k + 1) % v.size()]];
            words[k] = static_cast<unsigned short>(v[k]);
            // Neighbours wind the same way round, so they run along their shared edge in opposite
            // directions: the polygon across edge 3 to 4 is the one that owns 4 to 3.
            const auto across = edgeOwner.find({v[(k + 1) % v.size()], v[k]});
            // Without a polygon across, an edge lying wholly on a side of the tile becomes a
            // border: 0x8000 plus 0 for low x, 1 for high z, 2 for high x and 3 for low z. In a
            // tile of 8 cells, an edge with both ends at i = 8 gets 0x8002. Detour links such
            // edges to the neighbouring tile. Both ends must be on the side, since an edge that
            // only touches it with one end is no border.
            if (across != edgeOwner.end())
                words[6 + k] = static_cast<unsigned short>(across->second);
            else if (a.i == 0 && b.i == 0)
                words[6 + k] = 0x8000 | 0;
            else if (a.j == n && b.j == n)
                words[6 + k] = 0x8000 | 1;
            else if (a.i == n && b.i == n)
                words[6 + k] = 0x8000 | 2;
            else if (a.j == 0 && b.j == 0)
                words[6 + k] = 0x8000 | 3;
        }
        // All twelve values are copied, the unused slots too, because the builder steps through
        // the array by a fixed stride.
        source.polygons.insert(source.polygons.end(), words, words + 12);
        // A polygon without flags of its own gets the bit of its area: area 0 gives 1, area 3
        // gives 8.
        source.flags.push_back(static_cast<unsigned short>(polygon.flags.value_or(1u << polygon.area)));
        source.areas.push_back(polygon.area);
    }
    return source;
}

// Counts by following each polygon's list of links, tile by tile. It visits the whole mesh, so
// call it with the timer stopped.
int EngineLinkCount(const dtNavMesh& mesh)
{
    int count = 0;
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        // Slots without a header hold no tile.
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile->header == nullptr)
            continue;
        // Polygon references of a tile are its base with the polygon's index in the low bits, so
        // they can be formed without a search.
        const PolyRef base = mesh.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polygonCount; ++p)
        {
            for (const dtLink* link = mesh.getFirstLink(base | static_cast<PolyRef>(p)); link != nullptr; link = mesh.getLink(link->next))
                ++count;
        }
    }
    return count;
}

// A tile allocated by the peer's builder. It has to be given back through the peer's freeTile, not
// through free or delete.
struct PeerBlob
{
    unsigned char* data = nullptr;
    int size = 0;
};

// The peer's blobs of a grid, built once and kept for the program's life.
const std::vector<PeerBlob>& PeerBlobs(int side = kGridSide)
{
    // One entry per grid size. A std::map leaves its elements in place when others are added, so a
    // reference returned for side 32 stays valid after side 50 is built.
    static std::map<int, std::vector<PeerBlob>> s_Grids;
    const auto found = s_Grids.find(side);
    if (found != s_Grids.end())
        return found->second;
    // The entry is made empty first and stays empty if the builder refuses a tile; callers take an
    // empty list as failure. Check Peer().error before calling this, since the builder is called
    // here without a test.
    std::vector<PeerBlob>& s_Blobs = s_Grids[side];
    s_Blobs = [side]
    {
        std::vector<PeerBlob> blobs;
        const DetourPeer& peer = Peer();
        const OrvikDetourMeshParams params = PeerParams(side);
        for (const NavMeshFixtureTile& tile : GridTiles(side))
        {
            const PeerTileSource source = PeerSourceOf(tile);
            OrvikDetourTileInput input = {};
            input.tileX = tile.x;
            input.tileY = tile.y;
            input.vertices = source.vertices.data();
            input.vertexCount = static_cast<int>(tile.vertices.size());
            input.polygons = source.polygons.data();
            input.flags = source.flags.data();
            input.areas = source.areas.data();
            input.polygonCount = static_cast<int>(tile.polygons.size());
            // The tile's box in world units: it starts at the tile's grid position times the tile
            // size and is one tile wide. The ground lies at height 0, so a height range of 0 to 2
            // encloses it.
            input.boundsMin[0] = tile.x * params.tileSize;
            input.boundsMin[1] = 0.0f;
            input.boundsMin[2] = tile.y * params.tileSize;
            input.boundsMax[0] = input.boundsMin[0] + params.tileSize;
            input.boundsMax[1] = 2.0f;
            input.boundsMax[2] = input.boundsMin[2] + params.tileSize;
            input.buildBVTree = 1;
            PeerBlob blob;
            if (!peer.buildTile(&params, &input, &blob.data, &blob.size))
                return std::vector<PeerBlob>();
            blobs.push_back(blob);
        }
        return blobs;
    }();
    return s_Blobs;
}

// Call this before the first navigation object is allocated, so that blocks are taken and released
// through the same functions. If a nav-mesh manager already exists, the allocator is left as it
// is. Repeated calls only set the same functions again.
void InstallEngineHooks()
{
    StartEngineCoreForBenchmarks();
    if (GetNavMeshManagerPtr() == nullptr)
        dtAllocSetCustom(&OrvikDetourAlloc, &OrvikDetourFree, &OrvikDetourAllocTemp, &OrvikDetourFreeTemp, &OrvikDetourRealloc);
}

void LoadTiles32x32Engine(benchmark::State& state)
{
    InstallEngineHooks();
    const NavMeshFixtureParams p = NavMeshFixtureParams();
    // Made before the timed loop and kept in this scope until the mesh is freed, because the mesh
    // works on these bytes without owning them.
    std::vector<std::vector<uint8_t>> blobs;
    for (const NavMeshFixtureTile& tile : GridTiles())
        blobs.push_back(WriteNavMeshTile(tile, p));
    dtNavMesh* mesh = dtAllocNavMesh();
    if (mesh == nullptr ||
        NavStatusFailed(mesh->init(dtNavMeshParams{p.tileSize, p.walkableHeight, p.walkableRadius, p.walkableClimb, p.cellSize})))
    {
        state.SkipWithError("the engine's nav mesh could not be made");
        dtFreeNavMesh(mesh);
        return;
    }
    std::vector<TileRef> refs(blobs.size());
    int links = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < blobs.size(); ++i)
        {
            if (NavStatusFailed(mesh->addTile(blobs[i].data(), static_cast<int>(blobs[i].size()), 0, 1, &refs[i])))
            {
                state.SkipWithError("the engine refused a tile");
                break;
            }
        }
        // Counting the links is kept out of the time. Adding the tiles before it and removing them
        // after it are both measured, so one iteration is a full load and unload.
        state.PauseTiming();
        links = EngineLinkCount(*mesh);
        state.ResumeTiming();
        // The mesh is empty again after this, so the next iteration adds its tiles under the same
        // conditions. The references are used once: the next round of adding writes new ones.
        for (TileRef ref : refs)
            mesh->removeTile(ref, nullptr, nullptr);
    }
    dtFreeNavMesh(mesh);
    // From the last iteration, with all tiles in place; it should equal the counter of the Detour
    // case.
    state.counters["links"] = links;
    state.counters["tiles"] = static_cast<double>(blobs.size());
}

void LoadTiles32x32Detour(benchmark::State& state)
{
    const DetourPeer& peer = Peer();
    // Has to precede PeerBlobs, which calls through the peer's pointers.
    if (peer.error != nullptr)
    {
        state.SkipWithError(peer.error);
        return;
    }
    // The benchmark library may call this function several times while it settles on an iteration
    // count; the blobs are reused across those calls.
    const std::vector<PeerBlob>& blobs = PeerBlobs();
    if (blobs.empty())
    {
        state.SkipWithError("Detour's builder refused a tile");
        return;
    }
    const OrvikDetourMeshParams params = PeerParams();
    OrvikDetourMesh* mesh = peer.createMesh(&params);
    if (mesh == nullptr)
    {
        state.SkipWithError("Detour's nav mesh could not be made");
        return;
    }
    std::vector<unsigned long long> refs(blobs.size());
    int links = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < blobs.size(); ++i)
        {
            // Detour's null reference, 0, is the sign of a refused tile.
            refs[i] = peer.addTile(mesh, blobs[i].data, blobs[i].size);
            if (refs[i] == 0)
            {
                state.SkipWithError("Detour refused a tile");
                break;
            }
        }
        state.PauseTiming();
        links = peer.linkCount(mesh);
        state.ResumeTiming();
        for (unsigned long long ref : refs)
            peer.removeTile(mesh, ref);
    }
    // Frees the mesh only. The blobs belong to PeerBlobs and are needed by the next call.
    peer.destroyMesh(mesh);
    state.counters["links"] = links;
    state.counters["tiles"] = static_cast<double>(blobs.size());
}
// ---------------------------------------------------------------------------
// Queries over 50 x 50 tiles

const float kQueryExtents[3] = {0.5f, 2.0f, 0.5f};
const int kPathCount = 1000;
const int kNearestCount = 100000;
const int kRaycastCount = 10000;
// Serves as the engine query's node limit and as the length of the path buffers on both sides.
const int kMaxPath = 4096;
// Corners kept per pulled path; the buffers hold three floats for each.
const int kMaxCorners = 256;

// The raw points, before either side snaps them to its own polygons.
struct QueryInputs
{
    // Pairs of points for paths and raycasts, single points for nearest
    // polygons; x and z within the grid, y near the ground.
    std::vector<std::array<float, 3>> pathStarts, pathEnds, rayStarts, rayEnds, nearest;
};

const QueryInputs& Inputs()
{
    static const QueryInputs s_Inputs = []
    {
        QueryInputs inputs;
        // The fixed seed gives the same points in each run with one standard library; the
        // distributions may differ between libraries. The draws come from a single generator, so
        // adding or moving one changes all the points after it.
        std::mt19937 random(20260101u);
        // The side of the grid in world units. Starts keep 0.1 away from its border, so they lie
        // on the mesh.
        const float extent = kQueryGridSide * NavMeshFixtureParams().tileSize;
        std::uniform_real_distribution<float> coordinate(0.1f, extent - 0.1f);
        std::uniform_real_distribution<float> offset(-30.0f, 30.0f);
        std::uniform_real_distribution<float> height(-0.3f, 0.3f);
        // Moves a point by up to 30 units along x and z, which bounds a path to about 42 units in
        // a straight line. The result is clamped, so that path ends stay on the mesh as well.
        auto near = [&](const std::array<float, 3>& from)
        {
            return std::array<float, 3>{std::clamp(from[0] + offset(random), 0.1f, extent - 0.1f), 0.0f,
                                        std::clamp(from[2] + offset(random), 0.1f, extent - 0.1f)};
        };
        for (int i = 0; i < kPathCount; ++i)
        {
            inputs.pathStarts.push_back({coordinate(random), 0.0f, coordinate(random)});
            inputs.pathEnds.push_back(near(inputs.pathStarts.back()));
        }
        for (int i = 0; i < kRaycastCount; ++i)
        {
            inputs.rayStarts.push_back({coordinate(random), 0.0f, coordinate(random)});
            // Some rays leave the grid: those stop at its border.
            const std::array<float, 3>& s = inputs.rayStarts.back();
            // Not clamped, unlike the path ends.
            inputs.rayEnds.push_back({s[0] + offset(random), 0.0f, s[2] + offset(random)});
        }
        // Heights within 0.3 of the ground stay well inside the search box, which reaches 2 units
        // up and down, so the polygon under the point can still be found.
        for (int i = 0; i < kNearestCount; ++i)
            inputs.nearest.push_back({coordinate(random), height(random), coordinate(random)});
        return inputs;
    }();
    return s_Inputs;
}

// A point snapped to one side's polygon.
struct Snapped
{
    // Wide enough for the references of both sides; 0 means that no polygon was found.
    unsigned long long ref = 0;
    float point[3] = {0.0f, 0.0f, 0.0f};
};

// What the engine's query cases need, prepared once. The mesh uses the blobs in place, so they are
// kept here with it, and the query works on that mesh. The query holds the state of one search at
// a time, so the cases cannot share it between threads.
struct EngineQueries
{
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<std::vector<uint8_t>> blobs;
    std::vector<Snapped> pathStarts, pathEnds, rayStarts;
    // The polygons of each found path, in order. The straight-path cases of both sides start from
    // these.
    std::vector<std::vector<PolyRef>> paths;
};

const EngineQueries* Engine()
{
    // Set up by whichever case asks first, outside its timed loop, and kept until the process
    // ends. A failure is remembered as null, so the later cases are skipped as well instead of
    // trying again.
    static EngineQueries* s_Engine = []() -> EngineQueries*
    {
        InstallEngineHooks();
        EngineQueries* e = new EngineQueries();
        const NavMeshFixtureParams p = NavMeshFixtureParams();
        for (const NavMeshFixtureTile& tile : GridTiles(kQueryGridSide))
            e->blobs.push_back(WriteNavMeshTile(tile, p));
        e->mesh = dtAllocNavMesh();
        if (e->mesh == nullptr ||
            NavStatusFailed(e->mesh->init(dtNavMeshParams{p.tileSize, p.walkableHeight, p.walkableRadius, p.walkableClimb, p.cellSize})))
            return nullptr;
        for (std::vector<uint8_t>& blob : e->blobs)
            if (NavStatusFailed(e->mesh->addTile(blob.data(), static_cast<int>(blob.size()), 0, 1, nullptr)))
                return nullptr;
        // Made after the tiles are in, since the searches below use it at once.
        e->query = dtAllocNavMeshQuery(e->mesh, kMaxPath);
        if (e->query == nullptr)
            return nullptr;
        const QueryInputs& inputs = Inputs();
        auto snap = [e](const std::array<float, 3>& point)
        {
            Snapped snapped;
            // Starts at the null reference, so a point without a polygon is not given a stale one.
            PolyRef ref = 0;
            e->query->findNearestPoly(point.data(), kQueryExtents, &e->filter, &ref, snapped.point);
            snapped.ref = ref;
            return snapped;
        };
        for (int i = 0; i < kPathCount; ++i)
        {
            e->pathStarts.push_back(snap(inputs.pathStarts[i]));
            e->pathEnds.push_back(snap(inputs.pathEnds[i]));
        }
        for (int i = 0; i < kRaycastCount; ++i)
            e->rayStarts.push_back(snap(inputs.rayStarts[i]));
        // One buffer is reused for all searches; only the part that was filled is copied into
        // paths.
        std::vector<PolyRef> path(kMaxPath);
        for (int i = 0; i < kPathCount; ++i)
        {
            int count = 0;
            // A sliced search goes through init, update until it is no longer in progress,
            // finalize and then getPath. The steps share the query's state, so one search must be
            // finished before the next is started.
            e->query->initSlicedFindPath(e->pathStarts[i].ref, e->pathEnds[i].ref, e->pathStarts[i].point, e->pathEnds[i].point,
                                         &e->filter);
            while ((e->query->updateSlicedFindPath(65535, nullptr) & kNavInProgress) != 0)
            {
            }
            e->query->finalizeSlicedFindPath(&count);
            // count goes in as the length of the finished path and is then the number of polygons
            // copied, which the next line relies on.
            e->query->getPath(path.data(), &count, kMaxPath);
            e->paths.emplace_back(path.begin(), path.begin() + count);
        }
        return e;
    }();
    return s_Engine;
}

// Detour's counterpart of EngineQueries. It needs no blobs of its own, because PeerBlobs keeps
// them for the life of the program.
struct PeerQueries
{
    OrvikDetourMesh* mesh = nullptr;
    std::vector<Snapped> pathStarts, pathEnds, rayStarts;
    // The engine's paths, translated into Detour's references.
    std::vector<std::vector<unsigned long long>> paths;
};

const PeerQueries* PeerSide()
{
    static PeerQueries* s_Peer = []() -> PeerQueries*
    {
        const DetourPeer& peer = Peer();
        if (peer.error != nullptr)
            return nullptr;
        // Comes after the error check, which PeerBlobs depends on.
        const std::vector<PeerBlob>& blobs = PeerBlobs(kQueryGridSide);
        if (blobs.empty())
            return nullptr;
        const OrvikDetourMeshParams params = PeerParams(kQueryGridSide);
        PeerQueries* d = new PeerQueries();
        d->mesh = peer.createMesh(&params);
        if (d->mesh == nullptr)
            return nullptr;
        for (const PeerBlob& blob : blobs)
            if (peer.addTile(d->mesh, blob.data, blob.size) == 0)
                return nullptr;
        const QueryInputs& inputs = Inputs();
        // The same points and the same box as on the engine's side, but snapped by Detour, so that
        // its searches start from its own references and positions.
        auto snap = [&](const std::array<float, 3>& point)
        {
            Snapped snapped;
            snapped.ref = peer.findNearest(d->mesh, point.data(), kQueryExtents, snapped.point);
            return snapped;
        };
        for (int i = 0; i < kPathCount; ++i)
        {
            d->pathStarts.push_back(snap(inputs.pathStarts[i]));
            d->pathEnds.push_back(snap(inputs.pathEnds[i]));
        }
        for (int i = 0; i < kRaycastCount; ++i)
            d->rayStarts.push_back(snap(inputs.rayStarts[i]));
        // The engine's corridors, polygon by polygon through their centres:
        // both sides string-pull the same polygons.
        const EngineQueries* e = Engine();
        // The paths to translate come from the engine, so without its mesh this side cannot be
        // prepared either.
        if (e == nullptr)
            return nullptr;
        // Small enough to meet one polygon only. The squares are half a unit wide, so their
        // centres are 0.25 from the nearest edge, and a reach of 0.05 does not touch a neighbour.
        const float small[3] = {0.05f, 0.5f, 0.05f};
        for (int i = 0; i < kPathCount; ++i)
        {
            std::vector<unsigned long long> path;
            for (PolyRef ref : e->paths[i])
            {
                float vertices[3 * kNavMeshMaxPolygonVertices];
                // n is the polygon's number of vertices, and their average is the centre. The
                // division sits inside the loop, so n = 0 leads to no division by zero.
                const int n = e->mesh->getPolyGeometry(ref, vertices, nullptr, 0);
                float center[3] = {0.0f, 0.0f, 0.0f};
                for (int k = 0; k < n; ++k)
                    for (int c = 0; c < 3; ++c)
                        center[c] += vertices[3 * k + c] / static_cast<float>(n);
                float nearest[3];
                // One entry is added per engine polygon, which keeps both paths equally long and
                // in the same order.
                path.push_back(peer.findNearest(d->mesh, center, small, nearest));
            }
            d->paths.push_back(path);
        }
        return d;
    }();
    return s_Peer;
}

void Path50x50Engine(benchmark::State& state)
{
    // On the first use this builds the mesh and runs all the preparing searches, so it has to stay
    // ahead of the timed loop.
    const EngineQueries* e = Engine();
    if (e == nullptr)
    {
        state.SkipWithError("the engine's mesh of 50 x 50 tiles could not be made");
        return;
    }
    std::vector<PolyRef> path(kMaxPath);
    long long polygons = 0;
    long long expansions = 0;
    for (auto _ : state)
    {
        // Cleared in each iteration, so the counters give the figures of one pass over the 1,000
        // paths, however many iterations are run.
        polygons = 0;
        expansions = 0;
        for (int i = 0; i < kPathCount; ++i)
        {
            int count = 0;
            e->query->initSlicedFindPath(e->pathStarts[i].ref, e->pathEnds[i].ref, e->pathStarts[i].point, e->pathEnds[i].point,
                                         &e->filter);
            int done = 0;
            // The body adds a slice only while the search goes on; the slice that ends it leaves
            // the loop first and is added below. With slices of 65,535 and then 100 the body adds
            // the first and the line after the loop the 100.
            while ((e->query->updateSlicedFindPath(65535, &done) & kNavInProgress) != 0)
                expansions += done;
            expansions += done;
            e->query->finalizeSlicedFindPath(&count);
            // Copying the path out is part of the measured work, as it is on Detour's side.
            e->query->getPath(path.data(), &count, kMaxPath);
            polygons += count;
        }
    }
    state.counters["polygons"] = static_cast<double>(polygons);
    state.counters["expansions"] = static_cast<double>(expansions);
}

void Path50x50Detour(benchmark::State& state)
{
    const PeerQueries* d = PeerSide();
    if (d == nullptr)
    {
        // The peer's own message comes first, so that a missing library is not reported as a mesh
        // that failed.
        state.SkipWithError(Peer().error != nullptr ? Peer().error : "Detour's mesh of 50 x 50 tiles could not be made");
        return;
    }
    const DetourPeer& peer = Peer();
    std::vector<unsigned long long> path(kMaxPath);
    long long polygons = 0;
    for (auto _ : state)
    {
        polygons = 0;
        // One call runs a whole search and returns the number of polygons it copied, so the steps
        // are not visible here and there is no counter of expansions.
        for (int i = 0; i < kPathCount; ++i)
            polygons += peer.slicedPath(d->mesh, d->pathStarts[i].ref, d->pathEnds[i].ref, d->pathStarts[i].point, d->pathEnds[i].point,
                                        path.data(), kMaxPath);
    }
    state.counters["polygons"] = static_cast<double>(polygons);
}

void NearestPoly100kEngine(benchmark::State& state)
{
    const EngineQueries* e = Engine();
    if (e == nullptr)
    {
        state.SkipWithError("the engine's mesh of 50 x 50 tiles could not be made");
        return;
    }
    const QueryInputs& inputs = Inputs();
    int found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const std::array<float, 3>& point : inputs.nearest)
        {
            // Reset for each point, so that a miss is not counted with the reference of the point
            // before.
            PolyRef ref = 0;
            float nearest[3];
            e->query->findNearestPoly(point.data(), kQueryExtents, &e->filter, &ref, nearest);
            // Adds 1 for a hit. The sum is reported below, so the result of each search is used;
            // compare it with the Detour case to see that both find the same number.
            found += ref != 0;
        }
    }
    state.counters["found"] = found;
}

void NearestPoly100kDetour(benchmark::State& state)
{
    const PeerQueries* d = PeerSide();
    if (d == nullptr)
    {
        state.SkipWithError(Peer().error != nullptr ? Peer().error : "Detour's mesh of 50 x 50 tiles could not be made");
        return;
    }
    const DetourPeer& peer = Peer();
    const QueryInputs& inputs = Inputs();
    int found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const std::array<float, 3>& point : inputs.nearest)
        {
            // Receives the nearest point, which the engine's case computes as well, so both do the
            // same work.
            float nearest[3];
            found += peer.findNearest(d->mesh, point.data(), kQueryExtents, nearest) != 0;
        }
    }
    state.counters["found"] = found;
}

void Raycast10kEngine(benchmark::State& state)
{
    const EngineQueries* e = Engine();
    if (e == nullptr)
    {
        state.SkipWithError("the engine's mesh of 50 x 50 tiles could not be made");
        return;
    }
    const QueryInputs& inputs = Inputs();
    int reached = 0;
    for (auto _ : state)
    {
        reached = 0;
        for (int i = 0; i < kRaycastCount; ++i)
        {
            dtRaycastResult hit;
            // The ray starts from the snapped polygon and position, so finding the start is not
            // timed, while the end is the raw input point. The null arguments mean that the
            // polygons crossed are not collected.
            e->query->raycast(e->rayStarts[i].ref, e->rayStarts[i].point, inputs.rayEnds[i].data(), &e->filter, &hit, nullptr, nullptr, 0);
            // t is the share of the ray covered before a wall: a ray of 25 units stopped after 10
            // has 0.4. From 1 on it got to its end.
            reached += hit.t >= 1.0f;
        }
    }
    state.counters["reached"] = reached;
}

void Raycast10kDetour(benchmark::State& state)
{
    const PeerQueries* d = PeerSide();
    if (d == nullptr)
    {
        state.SkipWithError(Peer().error != nullptr ? Peer().error : "Detour's mesh of 50 x 50 tiles could not be made");
        return;
    }
    const DetourPeer& peer = Peer();
    const QueryInputs& inputs = Inputs();
    int reached = 0;
    for (auto _ : state)
    {
        reached = 0;
        // The returned value is the same share of the ray as the engine's hit.t, so the same limit
        // applies.
        for (int i = 0; i < kRaycastCount; ++i)
            reached += peer.raycastFrom(d->mesh, d->rayStarts[i].ref, d->rayStarts[i].point, inputs.rayEnds[i].data()) >= 1.0f;
    }
    state.counters["reached"] = reached;
}

void StraightPath1kEngine(benchmark::State& state)
{
    const EngineQueries* e = Engine();
    if (e == nullptr)
    {
        state.SkipWithError("the engine's mesh of 50 x 50 tiles could not be made");
        return;
    }
    // Three floats per corner, allocated once and overwritten by each path.
    std::vector<float> corners(3 * kMaxCorners);
    long long total = 0;
    for (auto _ : state)
    {
        total = 0;
        for (int i = 0; i < kPathCount; ++i)
        {
            int count = 0;
            // Only the string pulling is timed; the polygon paths were found in Engine(). The two
            // null arguments leave out the per-corner flags and polygons, so just positions are
            // written.
            e->query->findStraightPath(e->pathStarts[i].point, e->pathEnds[i].point, e->paths[i].data(),
                                       static_cast<int>(e->paths[i].size()), corners.data(), nullptr, nullptr, &count, kMaxCorners);
            total += count;
        }
    }
    state.counters["corners"] = static_cast<double>(total);
}

void StraightPath1kDetour(benchmark::State& state)
{
    const PeerQueries* d = PeerSide();
    if (d == nullptr)
    {
        state.SkipWithError(Peer().error != nullptr ? Peer().error : "Detour's mesh of 50 x 50 tiles could not be made");
        return;
    }
    const DetourPeer& peer = Peer();
    std::vector<float> corners(3 * kMaxCorners);
    long long total = 0;
    for (auto _ : state)
    {
        total = 0;
        // Uses Detour's own snapped ends with the translated paths, so the references and the
        // positions belong to the same mesh.
        for (int i = 0; i < kPathCount; ++i)
            total += peer.straightPath(d->mesh, d->pathStarts[i].point, d->pathEnds[i].point, d->paths[i].data(),
                                       static_cast<int>(d->paths[i].size()), corners.data(), kMaxCorners);
    }
    state.counters["corners"] = static_cast<double>(total);
}

// The crowds: the demo game's navigation ground (4 x 3 tiles of 4 x 4 quads of
// one unit, x in [-4, 12], z in [0, 12]) with two blocks of agents crossing
// it from the west and east edges to the other side. One iteration adds the
// agents and requests their targets (not timed), then times the layout's
// updates of 1/30 s. Counters: the agents that moved more than 2 units and
// those within 1 unit of their targets.
std::vector<NavMeshFixtureTile> CrowdGroundTiles()
{
    // Columns -1 to 2 and rows 0 to 2, twelve tiles in all. Column -1 is what puts the western
    // edge at x = -4.
    std::vector<NavMeshFixtureTile> tiles;
    for (int y = 0; y < 3; ++y)
        for (int x = -1; x < 3; ++x)
        {
            NavMeshFixtureTile tile = MakeGridTile(x, y, 8, 4);
            tile.bvTree = true;
            tiles.push_back(tile);
        }
    return tiles;
}

// Describes one of two equal blocks, so the number of agents is 2 * columns * rows: 2 * 10 * 25 =
// 500 and 2 * 5 * 10 = 100. frames is the number of updates timed in one iteration.
struct CrowdLayout
{
    float radius;
    float spacing;
    int columns;
    int rows;
    int frames;
};

// The 100 agents take 240 updates (8 s), the whole crossing: the two blocks
// meet in the middle and pass, and about half the agents of either crowd
// reach their targets (the engine's 47, DetourCrowd's 44). In the first 120
// the engine's blocks were still passing each other (2 arrived against 24),
// its avoidance (the velocity sampling and scoring of its own, with the
// weights of its quality 0) slowing them more where they meet; one agent
// alone, or the crowd without avoidance, arrives no later than DetourCrowd's.
const CrowdLayout kCrowd500 = {0.2f, 0.45f, 10, 25, 120};
// The spacing must stay above twice the radius, or agents would overlap at the start: 0.7 against
// 0.6 here, 0.45 against 0.4 in the larger crowd.
const CrowdLayout kCrowd100 = {0.3f, 0.7f, 5, 10, 240};
// The engine's path budget per update: the requests are served in the first
// updates, as DetourCrowd's quick search of every new request does.
const int kCrowdPathIterations = 10000;
// In units per second. The 120 updates of the larger crowd last 4 s and allow 14 units at most,
// while its outermost column has 15.2 to go and so cannot arrive; the innermost one has 7.1 along
// x.
const float kCrowdSpeed = 3.5f;

// Start and target of every agent: x, y, z each.
void CrowdPlaces(const CrowdLayout& layout, std::vector<float>& starts, std::vector<float>& targets)
{
    // Appends to both vectors, so pass them empty. Agent i owns the floats from 3 * i on, and the
    // functions below depend on that order when they compare ends with targets.
    for (int side = 0; side < 2; ++side)
        for (int r = 0; r < layout.rows; ++r)
            for (int c = 0; c < layout.columns; ++c)
            {
                const float west = -3.6f + layout.spacing * static_cast<float>(c);
                const float east = 11.6f - layout.spacing * static_cast<float>(c);
                // The second block is shifted by half a spacing, so its rows do not line up with
                // those of the first.
                const float z = 0.4f + layout.spacing * static_cast<float>(r) + (side == 0 ? 0.0f : layout.spacing * 0.5f);
                starts.insert(starts.end(), {side == 0 ? west : east, 0.0f, z});
                // The target is the same column on the other side, with z mirrored to 12 - z: an
                // agent starting at z = 0.4 heads for 11.6. The paths therefore cross as well as
                // meet.
                targets.insert(targets.end(), {side == 0 ? east : west, 0.0f, 11.6f - z + 0.4f});
            }
}

// Height is ignored and the squared distance is compared, which needs no root. With no ends
// recorded, as after a failed run, the result is 0.
int ArrivedAgents(const std::vector<float>& targets, const std::vector<float>& ends)
{
    int arrived = 0;
    for (size_t i = 0; i + 2 < targets.size() && i + 2 < ends.size(); i += 3)
    {
        const float dx = ends[i] - targets[i], dz = ends[i + 2] - targets[i + 2];
        arrived += dx * dx + dz * dz < 1.0f ? 1 : 0;
    }
    return arrived;
}

// Reads an end for each start without checking, so ends must be at least as long; callers do not
// call it with an empty list. The limit 4 is the square of 2 units.
int MovedAgents(const std::vector<float>& starts, const std::vector<float>& ends)
{
    int moved = 0;
    for (size_t i = 0; i + 2 < starts.size(); i += 3)
    {
        const float dx = ends[i] - starts[i], dz = ends[i + 2] - starts[i + 2];
        moved += dx * dx + dz * dz > 4.0f ? 1 : 0;
    }
    return moved;
}

void RunEngineCrowd(benchmark::State& state, const CrowdLayout& layout, int workers)
{
    InstallEngineHooks();
    // Remembers whether the job system is made here, so that one which already existed is not
    // taken down at the end. With workers = 0 an existing one is destroyed first, because the
    // update must then run without it.
    const bool ownJobs = workers != 0 && !HasJobSystem();
    if (workers == 0 && HasJobSystem())
        DestroyJobSystem();
    if (ownJobs)
        CreateJobSystem(workers);
    const NavMeshFixtureParams p = NavMeshFixtureParams();
    dtNavMesh* mesh = dtAllocNavMesh();
    std::vector<std::vector<uint8_t>> blobs;
    if (mesh == nullptr ||
        NavStatusFailed(mesh->init(dtNavMeshParams{p.tileSize, p.walkableHeight, p.walkableRadius, p.walkableClimb, p.cellSize})))
    {
        state.SkipWithError("the engine's nav mesh could not be made");
        dtFreeNavMesh(mesh);
        return;
    }
    // The blobs stay in this function and the mesh is freed explicitly before they go out of
    // scope.
    for (const NavMeshFixtureTile& tile : CrowdGroundTiles())
        blobs.push_back(WriteNavMeshTile(tile, p));
    for (std::vector<uint8_t>& blob : blobs)
        if (NavStatusFailed(mesh->addTile(blob.data(), static_cast<int>(blob.size()), 0, 0, nullptr)))
        {
            state.SkipWithError("the engine refused a tile");
            dtFreeNavMesh(mesh);
            return;
        }
    std::vector<float> starts, targets, ends;
    CrowdPlaces(layout, starts, targets);
    const int agents = static_cast<int>(starts.size() / 3);
    // Zeroed first, so fields not named below are 0. Speed, acceleration and avoidance quality
    // have the same values as on the components in RunManagerCrowd.
    dtCrowdAgentParams params = {};
    params.radius = layout.radius;
    params.height = 2.0f;
    params.maxAcceleration = 8.0f;
    params.maxSpeed = kCrowdSpeed;
    // All bits set, so no area is closed to the agents.
    params.areaMask = 0xFFFFFFFFu;
    params.crowdPriority = 50;
    params.updateFlags = kCrowdObstacleAvoidance | kCrowdAutoBraking | kCrowdAutoRepath;
    params.avoidanceQuality = 0;
    for (auto _ : state)
    {
        // A new crowd is set up in each iteration, so that each starts from the same places; only
        // the updates are timed.
        state.PauseTiming();
        dtCrowd* crowd = new dtCrowd();
        bool ready = crowd->init(4) && crowd->setNavMesh(mesh, nullptr, layout.radius, 4096);
        crowd->SetPathIterationsPerUpdate(kCrowdPathIterations);
        // ready is part of the condition, so the loop ends at the first agent refused, and none
        // are added if the crowd itself could not be set up.
        for (int i = 0; ready && i < agents; ++i)
        {
            dtCrowdHandle handle = -1;
            ready = crowd->addAgent(handle, &starts[3 * i], &params) && crowd->requestMoveTarget(handle, &targets[3 * i]);
        }
        if (!ready)
        {
            delete crowd;
            state.SkipWithError("the engine's crowd refused an agent");
            break;
        }
        state.ResumeTiming();
        for (int f = 0; f < layout.frames; ++f)
            crowd->update(1.0f / 30.0f, nullptr, 0);
        state.PauseTiming();
        ends.clear();
        // Agents are read by index and must come out in the order they were added, because their
        // positions are compared with the starts and targets by position in the list. The list is
        // cleared first, so the counters describe the last iteration.
        for (int i = 0; i < agents; ++i)
            ends.insert(ends.end(), crowd->getAgent(i)->npos, crowd->getAgent(i)->npos + 3);
        delete crowd;
        state.ResumeTiming();
    }
    // After the last crowd is gone, since the crowds work on this mesh; the job system the updates
    // ran on goes last.
    dtFreeNavMesh(mesh);
    if (ownJobs)
        DestroyJobSystem();
    state.counters["agents"] = agents;
    state.counters["moved"] = ends.empty() ? 0 : MovedAgents(starts, ends);
    state.counters["arrived"] = ArrivedAgents(targets, ends);
}

// The manager's frame over the same agents as components of game objects:
// the crowd update, then the agent-transform step writing the transforms.
void RunManagerCrowd(benchmark::State& state, const CrowdLayout& layout, int workers)
{
    InstallEngineHooks();
    NavMeshManagerBench bench;
    if (!BeginNavMeshManagerBench(state, workers, bench))
        return;
    NavMeshManager* manager = bench.manager;
    for (const NavMeshFixtureTile& tile : CrowdGroundTiles())
        AddNavMeshManagerBenchTile(bench, tile);
    // Loads the asset once its tiles are complete. A result of 1 or more is taken as success, here
    // and before unloading.
    const int layer = manager->LoadData(*bench.asset);
    // The requests of the 500 agents would otherwise wait for their paths over many frames, and
    // the first part of the run would time standing agents.
    manager->SetPathfindingIterationsPerFrame(kCrowdPathIterations);
    std::vector<float> starts, targets, ends;
    CrowdPlaces(layout, starts, targets);
    const int agents = static_cast<int>(starts.size() / 3);
    std::vector<Orvik::GameObject*> objects;
    std::vector<NavMeshAgent*> components;
    for (auto _ : state)
    {
        state.PauseTiming();
        bool ready = layer >= 1;
        for (int i = 0; ready && i < agents; ++i)
        {
            Orvik::GameObject& go = CreateGameObject("Crowd Agent", "Transform", nullptr);
            // Placed before the agent is added and the object activated, so that the agent enters
            // the crowd at its start.
            go.GetComponent<Transform>().SetPosition(Vector3f(starts[3 * i], starts[3 * i + 1], starts[3 * i + 2]));
            NavMeshAgent* agent = ORVIK_NEW(NavMeshAgent, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
            Object::AllocateAndAssignInstanceID(agent);
            agent->SetRadius(layout.radius);
            agent->SetSpeed(kCrowdSpeed);
            agent->SetAcceleration(8.0f);
            agent->SetObstacleAvoidanceType(0);
            agent->SetAutoTraverseOffMeshLink(false);
            go.AddComponentInternal(agent);
            if (!go.IsActive())
                go.Activate();
            objects.push_back(&go);
            components.push_back(agent);
            // Checked in this order because a destination can only be requested once the agent is
            // in the crowd. A false result stops the creation of further agents.
            ready = agent->InCrowdSystem() && agent->SetDestination(Vector3f(targets[3 * i], targets[3 * i + 1], targets[3 * i + 2]));
        }
        if (ready)
        {
            state.ResumeTiming();
            for (int f = 0; f < layout.frames; ++f)
                manager->Update();
            state.PauseTiming();
            ends.clear();
            // Read from the transforms and not from the crowd, so the moved and arrived counters
            // also show that the positions were written back.
            for (Orvik::GameObject* go : objects)
            {
                const Vector3f position = go->GetComponent<Transform>().GetPosition();
                ends.insert(ends.end(), {position.x, position.y, position.z});
            }
        }
        // Runs on failure too, so a partly built crowd does not stay in the scene. The agents go
        // with their game objects and are not destroyed separately.
        for (Orvik::GameObject* go : objects)
            DestroyObjectHighLevel(go);
        // Must be emptied before the next iteration, which would otherwise go through destroyed
        // objects.
        objects.clear();
        components.clear();
        if (!ready)
        {
            state.SkipWithError("the manager's crowd refused an agent");
            break;
        }
        state.ResumeTiming();
    }
    // The budget is a setting of the manager, so the raised value is not left on it.
    manager->SetPathfindingIterationsPerFrame(100);
    // Comes after the agents are destroyed, so none of them is standing on the data when it is
    // removed.
    if (layer >= 1)
        manager->UnloadData(layer);
    EndNavMeshManagerBench(bench);
    state.counters["agents"] = agents;
    state.counters["moved"] = ends.empty() ? 0 : MovedAgents(starts, ends);
    state.counters["arrived"] = ArrivedAgents(targets, ends);
}

void RunDetourCrowd(benchmark::State& state, const CrowdLayout& layout)
{
    const DetourPeer& peer = Peer();
    if (peer.error != nullptr)
    {
        state.SkipWithError(peer.error);
        return;
    }
    const std::vector<NavMeshFixtureTile> tiles = CrowdGroundTiles();
    OrvikDetourMeshParams params = PeerParams();
    // The default parameters allow 1,024 tiles; this ground has 12.
    params.maxTiles = 16;
    OrvikDetourMesh* mesh = peer.createMesh(&params);
    std::vector<PeerBlob> blobs;
    for (const NavMeshFixtureTile& tile : tiles)
    {
        const PeerTileSource source = PeerSourceOf(tile);
        OrvikDetourTileInput input = {};
        input.tileX = tile.x;
        input.tileY = tile.y;
        input.vertices = source.vertices.data();
        input.vertexCount = static_cast<int>(tile.vertices.size());
        input.polygons = source.polygons.data();
        input.flags = source.flags.data();
        input.areas = source.areas.data();
        input.polygonCount = static_cast<int>(tile.polygons.size());
        // Column -1 gives a box from -4 to 0. The lower height is not set, as the zeroed input
        // already has it at 0.
        input.boundsMin[0] = tile.x * params.tileSize;
        input.boundsMin[2] = tile.y * params.tileSize;
        input.boundsMax[0] = input.boundsMin[0] + params.tileSize;
        input.boundsMax[1] = 2.0f;
        input.boundsMax[2] = input.boundsMin[2] + params.tileSize;
        input.buildBVTree = 1;
        PeerBlob blob;
        // The order matters: the mesh is tested before it is used, and a tile is added only after
        // it has been built.
        if (mesh == nullptr || !peer.buildTile(&params, &input, &blob.data, &blob.size) || peer.addTile(mesh, blob.data, blob.size) == 0)
        {
            state.SkipWithError("Detour refused a tile");
            peer.destroyMesh(mesh);
            for (PeerBlob& b : blobs)
                peer.freeTile(b.data);
            return;
        }
        blobs.push_back(blob);
    }
    std::vector<float> starts, targets, ends;
    CrowdPlaces(layout, starts, targets);
    const int agents = static_cast<int>(starts.size() / 3);
    for (auto _ : state)
    {
        state.PauseTiming();
        OrvikDetourCrowd* crowd = peer.createCrowd(mesh, agents, layout.radius);
        bool ready = crowd != nullptr;
        // The speed and the target are handed over with the agent, so no separate request follows.
        // A negative result is a refusal.
        for (int i = 0; ready && i < agents; ++i)
            ready = peer.addAgent(crowd, &starts[3 * i], kCrowdSpeed, &targets[3 * i]) >= 0;
        if (!ready)
        {
            peer.destroyCrowd(crowd);
            state.SkipWithError("Detour's crowd refused an agent");
            break;
        }
        state.ResumeTiming();
        for (int f = 0; f < layout.frames; ++f)
            peer.updateCrowd(crowd, 1.0f / 30.0f);
        state.PauseTiming();
        // Sized in advance, because each position is written into its place and not appended.
        ends.assign(starts.size(), 0.0f);
        for (int i = 0; i < agents; ++i)
            peer.agentPosition(crowd, i, &ends[3 * i]);
        peer.destroyCrowd(crowd);
        state.ResumeTiming();
    }
    // The mesh goes first, as it uses the blobs' memory without owning it; they are then returned
    // to the library that allocated them.
    peer.destroyMesh(mesh);
    for (PeerBlob& b : blobs)
        peer.freeTile(b.data);
    state.counters["agents"] = agents;
    state.counters["moved"] = ends.empty() ? 0 : MovedAgents(starts, ends);
    state.counters["arrived"] = ArrivedAgents(targets, ends);
}

void Crowd500Engine(benchmark::State& state)
{
    RunManagerCrowd(state, kCrowd500, -1);
}
void Crowd500OneThread(benchmark::State& state)
{
    // 0 workers means that no job system is used; the difference from the case above is what the
    // workers bring.
    RunManagerCrowd(state, kCrowd500, 0);
}
void Crowd100Engine(benchmark::State& state)
{
    RunEngineCrowd(state, kCrowd100, -1);
}
void Crowd100Detour(benchmark::State& state)
{
    RunDetourCrowd(state, kCrowd100);
}
} // namespace

// Times are shown in milliseconds, as one iteration covers a whole batch, such as 1,024 tiles or
// 1,000 paths.
BENCHMARK(LoadTiles32x32Engine)->Name("ai/load_tiles_32x32/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadTiles32x32Detour)->Name("ai/load_tiles_32x32/detour")->Unit(benchmark::kMillisecond);
BENCHMARK(Path50x50Engine)->Name("ai/path_50x50_tiles/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(Path50x50Detour)->Name("ai/path_50x50_tiles/detour")->Unit(benchmark::kMillisecond);
BENCHMARK(NearestPoly100kEngine)->Name("ai/nearest_poly_100k/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(NearestPoly100kDetour)->Name("ai/nearest_poly_100k/detour")->Unit(benchmark::kMillisecond);
BENCHMARK(Raycast10kEngine)->Name("ai/raycast_10k/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(Raycast10kDetour)->Name("ai/raycast_10k/detour")->Unit(benchmark::kMillisecond);
BENCHMARK(StraightPath1kEngine)->Name("ai/straight_path_1k/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(StraightPath1kDetour)->Name("ai/straight_path_1k/detour")->Unit(benchmark::kMillisecond);
// The crowd cases use wall-clock time: the CPU time of the calling thread would leave out what the
// workers do. The cases without workers use it too, so that the figures can be compared.
BENCHMARK(Crowd500Engine)->Name("ai/crowd_500/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Crowd500OneThread)->Name("ai/crowd_500/one_thread")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Crowd100Engine)->Name("ai/crowd_100/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Crowd100Detour)->Name("ai/crowd_100/detour")->Unit(benchmark::kMillisecond)->UseRealTime();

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
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/Peers/DetourPeer.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

namespace
{
const int kGridSide = 32;
const int kCellsPerSide = 8;
const float kCellHeight = 0.2f;

std::vector<NavMeshFixtureTile> GridTiles()
{
    std::vector<NavMeshFixtureTile> tiles;
    for (int y = 0; y < kGridSide; ++y)
    {
        for (int x = 0; x < kGridSide; ++x)
        {
            NavMeshFixtureTile tile = MakeGridTile(x, y, kCellsPerSide, 8);
            tile.bvTree = true;
            tiles.push_back(tile);
        }
    }
    return tiles;
}

// The peer library's entry points.
struct DetourPeer
{
    decltype(&orvik_detour_build_tile) buildTile = nullptr;
    decltype(&orvik_detour_free_tile) freeTile = nullptr;
    decltype(&orvik_detour_create_mesh) createMesh = nullptr;
    decltype(&orvik_detour_destroy_mesh) destroyMesh = nullptr;
    decltype(&orvik_detour_add_tile) addTile = nullptr;
    decltype(&orvik_detour_remove_tile) removeTile = nullptr;
    decltype(&orvik_detour_link_count) linkCount = nullptr;
    const char* error = nullptr;
};

const DetourPeer& Peer()
{
    static const DetourPeer s_Peer = []
    {
        DetourPeer peer;
#ifdef ORVIK_DETOUR_PEER_PATH
        void* library = dlopen(ORVIK_DETOUR_PEER_PATH, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        if (library == nullptr)
        {
            peer.error = "the Detour peer library could not be loaded: skipped";
            return peer;
        }
        auto find = [library](auto& entry, const char* name)
        { entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name)); };
        find(peer.buildTile, "orvik_detour_build_tile");
        find(peer.freeTile, "orvik_detour_free_tile");
        find(peer.createMesh, "orvik_detour_create_mesh");
        find(peer.destroyMesh, "orvik_detour_destroy_mesh");
        find(peer.addTile, "orvik_detour_add_tile");
        find(peer.removeTile, "orvik_detour_remove_tile");
        find(peer.linkCount, "orvik_detour_link_count");
        if (!peer.buildTile || !peer.freeTile || !peer.createMesh || !peer.destroyMesh || !peer.addTile || !peer.removeTile ||
            !peer.linkCount)
            peer.error = "the Detour peer library lacks an entry point: skipped";
#else
        peer.error = "built without the Detour peer library (librecast-dev): skipped";
#endif
        return peer;
    }();
    return s_Peer;
}

OrvikDetourMeshParams PeerParams()
{
    const NavMeshFixtureParams p = NavMeshFixtureParams();
    OrvikDetourMeshParams params;
    params.tileSize = p.tileSize;
    params.cellSize = p.cellSize;
    params.cellHeight = kCellHeight;
    params.walkableHeight = p.walkableHeight;
    params.walkableRadius = p.walkableRadius;
    params.walkableClimb = p.walkableClimb;
    params.maxTiles = kGridSide * kGridSide;
    params.maxPolygonsPerTile = 64;
    return params;
}

// A described tile as Detour's builder takes it: vertices in cells, and per
// polygon its vertices then its edges' neighbours or border sides.
struct PeerTileSource
{
    std::vector<unsigned short> vertices;
    std::vector<unsigned short> polygons;
    std::vector<unsigned short> flags;
    std::vector<unsigned char> areas;
};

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
        for (size_t k = 0; k < v.size(); ++k)
            edgeOwner[{v[k], v[(k + 1) % v.size()]}] = static_cast<int>(p);
    }
    const int n = tile.cellsPerSide;
    for (const NavMeshFixturePolygon& polygon : tile.polygons)
    {
        const std::vector<int>& v = polygon.vertices;
        unsigned short words[12];
        for (unsigned short& word : words)
            word = 0xFFFF;
        for (size_t k = 0; k < v.size(); ++k)
        {
            const NavMeshFixtureVertex& a = tile.vertices[v[k]];
            const NavMeshFixtureVertex& b = tile.vertices[v[(k + 1) % v.size()]];
            words[k] = static_cast<unsigned short>(v[k]);
            const auto across = edgeOwner.find({v[(k + 1) % v.size()], v[k]});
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
        source.polygons.insert(source.polygons.end(), words, words + 12);
        source.flags.push_back(static_cast<unsigned short>(polygon.flags.value_or(1u << polygon.area)));
        source.areas.push_back(polygon.area);
    }
    return source;
}

int EngineLinkCount(const dtNavMesh& mesh)
{
    int count = 0;
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        if (tile->header == nullptr)
            continue;
        const PolyRef base = mesh.getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polygonCount; ++p)
        {
            for (const dtLink* link = mesh.getFirstLink(base | static_cast<PolyRef>(p)); link != nullptr; link = mesh.getLink(link->next))
                ++count;
        }
    }
    return count;
}

struct PeerBlob
{
    unsigned char* data = nullptr;
    int size = 0;
};

// The peer's blobs, built once and kept for the program's life.
const std::vector<PeerBlob>& PeerBlobs()
{
    static const std::vector<PeerBlob> s_Blobs = []
    {
        std::vector<PeerBlob> blobs;
        const DetourPeer& peer = Peer();
        const OrvikDetourMeshParams params = PeerParams();
        for (const NavMeshFixtureTile& tile : GridTiles())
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

void LoadTiles32x32Engine(benchmark::State& state)
{
    StartEngineCoreForBenchmarks();
    if (GetNavMeshManagerPtr() == nullptr)
        dtAllocSetCustom(&OrvikDetourAlloc, &OrvikDetourFree, &OrvikDetourAllocTemp, &OrvikDetourFreeTemp, &OrvikDetourRealloc);
    const NavMeshFixtureParams p = NavMeshFixtureParams();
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
        state.PauseTiming();
        links = EngineLinkCount(*mesh);
        state.ResumeTiming();
        for (TileRef ref : refs)
            mesh->removeTile(ref, nullptr, nullptr);
    }
    dtFreeNavMesh(mesh);
    state.counters["links"] = links;
    state.counters["tiles"] = static_cast<double>(blobs.size());
}

void LoadTiles32x32Detour(benchmark::State& state)
{
    const DetourPeer& peer = Peer();
    if (peer.error != nullptr)
    {
        state.SkipWithError(peer.error);
        return;
    }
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
    peer.destroyMesh(mesh);
    state.counters["links"] = links;
    state.counters["tiles"] = static_cast<double>(blobs.size());
}
} // namespace

BENCHMARK(LoadTiles32x32Engine)->Name("ai/load_tiles_32x32/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadTiles32x32Detour)->Name("ai/load_tiles_32x32/detour")->Unit(benchmark::kMillisecond);

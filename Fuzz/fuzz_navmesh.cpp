// Fuzzes navigation data. The first byte picks the input's kind:
//  - even: a 'DNAV' tile blob (the rest of the input) added to a nav mesh
//    that already holds a valid neighbour tile and an off-mesh connection
//    into the fuzzed tile's cell; when it is accepted, every polygon's links
//    are walked, its geometry read, the tile's bounds queried for polygons
//    and nearest polygons, a crowd of 4 agents stepped for 10 updates over
//    it, and the tile removed again;
//  - odd: a NavMeshData asset read by the reader the second byte picks
//    (streamed or by name, in either byte order) and loaded into the
//    navigation manager as a layer, then unloaded.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/AI/AIModule.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshQuery.h"
#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

namespace
{
// The fuzzed tile's cell is (0, 0); the neighbour sits east of it.
const NavMeshFixtureParams& Params()
{
    static const NavMeshFixtureParams s_Params;
    return s_Params;
}

std::vector<uint8_t>& NeighbourBlob()
{
    static std::vector<uint8_t> s_Blob = WriteNavMeshTile(MakeGridTile(1, 0, 8, 2), Params());
    return s_Blob;
}

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzRuntimeOnly))
        return;
    RegisterObjectModelClasses();
    RegisterClass_TimeManager();
    ClassRegistrationContext context;
    RegisterModuleClasses_AI(context);
    Object::InitializeAllClasses();
    // NavMeshSettings' class initialisation makes the navigation manager.
    Object::CallInitializeClass();
    InitializeStdConverters();
    InitializeModule_AI();
    FuzzTypeTreeOf(CLASS_NavMeshData);
}

class CountingCallback : public dtQueryCallback
{
public:
    void processPolygons(const dtMeshTile* tile, const PolyRef* refs, const dtPoly* const* polys, int count) override
    {
        for (int i = 0; i < count; ++i)
            sum = sum + static_cast<unsigned>(refs[i]) + polys[i]->vertexCount + static_cast<unsigned>(tile->layer);
    }
    volatile unsigned sum = 0;
};

// Points and budgets drawn from the input's own bytes: a fraction of a box
// per coordinate, or now and then the raw float (NaN, infinities).
class FuzzDraws
{
public:
    FuzzDraws(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    uint32_t Word()
    {
        if (m_Size < 4)
            return static_cast<uint32_t>(m_At++ * 2654435761u);
        uint32_t word;
        std::memcpy(&word, m_Data + (m_At * 7) % (m_Size - 3), 4);
        ++m_At;
        return word ^ static_cast<uint32_t>(m_At * 40503u);
    }
    float Raw()
    {
        const uint32_t word = Word();
        float value;
        std::memcpy(&value, &word, 4);
        return value;
    }
    void Point(const float* lo, const float* hi, float* out)
    {
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t word = Word();
            out[i] = (word & 0xF) == 0 ? Raw() : lo[i] + (hi[i] - lo[i]) * static_cast<float>(word >> 8) / 16777215.0f;
        }
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

void FuzzQueries(dtNavMesh& mesh, const dtMeshTile& tile, PolyRef connection, FuzzDraws& draws)
{
    const dtTileHeader& header = *tile.header;
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i)
    {
        lo[i] = header.boundsMin[i] - 1.0f;
        hi[i] = header.boundsMax[i] + 1.0f;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery(&mesh, 1 + static_cast<int>(draws.Word() % 128));
    if (query == nullptr)
        return;
    dtQueryFilter filter;
    filter.setIncludeFlags(draws.Word() | 1u);
    for (int area = 0; area < 4; ++area)
        filter.setAreaCost(area, 1.0f + static_cast<float>(draws.Word() % 8));
    const float extents[3] = {1.0f, 2.0f, 1.0f};
    volatile float sum = 0.0f;
    const PolyRef base = mesh.getPolyRefBase(&tile);
    for (int round = 0; round < 4; ++round)
    {
        float p[3], q[3], start[3], end[3];
        draws.Point(lo, hi, p);
        draws.Point(lo, hi, q);
        PolyRef startRef = 0, endRef = 0;
        query->findNearestPoly(p, extents, &filter, &startRef, start);
        query->findNearestPoly(q, extents, &filter, &endRef, end);
        PolyRef polys[32];
        int count = 0;
        query->queryPolygons(p, extents, &filter, polys, &count, 32);
        // A reference that may be stale or out of range, or a real one.
        const PolyRef any = (draws.Word() & 1) != 0 ? startRef : base | (draws.Word() % 70);
        float h = 0.0f, closest[3];
        query->getPolyHeight(any, p, &h);
        query->closestPointOnPoly(any, p, closest);
        query->closestPointOnPolyBoundary(any, q, closest);
        query->getPolyHeight(connection, p, &h);
        query->closestPointOnPoly(connection, p, closest);
        sum = sum + h;
        if (startRef != 0)
        {
            dtRaycastResult hit;
            PolyRef visited[16];
            int visitedCount = 0;
            query->raycast(startRef, start, q, &filter, &hit, visited, &visitedCount, static_cast<int>(draws.Word() % 17));
            float moved[3];
            query->moveAlongSurface(startRef, start, q, &filter, moved, visited, &visitedCount, 16);
            PolyRef parents[16];
            query->findLocalNeighbourhood(startRef, start, draws.Raw(), &filter, visited, parents, &visitedCount, 16);
            float segments[6 * 16];
            PolyRef segmentRefs[16];
            int segmentCount = 0;
            query->getPolyWallSegments(any, &filter, segments, (draws.Word() & 1) != 0 ? segmentRefs : nullptr, &segmentCount,
                                       static_cast<int>(draws.Word() % 17));
            float distance, wall[3], normal[3];
            uint32_t flags = 0;
            query->findDistanceToWall(startRef, start, &filter, &distance, wall, normal, &flags);
            sum = sum + hit.t + moved[0] + distance;
        }
        if (startRef != 0 && endRef != 0)
        {
            NavStatus status = query->initSlicedFindPath(startRef, endRef, start, end, &filter);
            for (int step = 0; step < 8 && (status & kNavInProgress) != 0; ++step)
            {
                int done = 0;
                status = query->updateSlicedFindPath(static_cast<int>(draws.Word() % 9) - 1, &done);
            }
            PolyRef path[32];
            int pathCount = 0;
            if ((draws.Word() & 3) == 0)
                query->finalizeSlicedFindPathPartial(&pathCount, polys, count);
            else
                query->finalizeSlicedFindPath(&pathCount);
            query->getPath(path, &pathCount, 1 + static_cast<int>(draws.Word() % 32));
            // Now and then a corridor of arbitrary references.
            if ((draws.Word() & 3) == 0 && pathCount > 1)
                path[draws.Word() % pathCount] = base | (draws.Word() % 70);
            float corners[3 * 16];
            unsigned char cornerFlags[16];
            PolyRef cornerRefs[16];
            int cornerCount = 0;
            query->findStraightPath(start, end, path, pathCount, corners, cornerFlags, cornerRefs, &cornerCount,
                                    1 + static_cast<int>(draws.Word() % 16));
            sum = sum + static_cast<float>(cornerCount);
        }
    }
    dtFreeNavMeshQuery(query);
}

// A crowd of 4 agents at points drawn from the input, walking to drawn
// destinations for 10 updates over the fuzzed tile and its neighbour.
void FuzzCrowd(dtNavMesh& mesh, const dtMeshTile& tile, FuzzDraws& draws)
{
    const dtTileHeader& header = *tile.header;
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i)
    {
        lo[i] = header.boundsMin[i] - 1.0f;
        hi[i] = header.boundsMax[i] + 1.0f;
    }
    dtCrowd crowd;
    if (!crowd.init(4) || !crowd.setNavMesh(&mesh, nullptr, 0.5f, 256))
        return;
    dtCrowdHandle handles[4];
    for (dtCrowdHandle& handle : handles)
    {
        dtCrowdAgentParams params = {};
        params.radius = 0.1f + static_cast<float>(draws.Word() % 64) / 32.0f;
        params.height = 2.0f;
        params.maxAcceleration = static_cast<float>(draws.Word() % 20);
        params.maxSpeed = (draws.Word() & 7) == 0 ? 1e15f : static_cast<float>(draws.Word() % 10);
        params.stoppingDistance = 0.0f;
        params.areaMask = (draws.Word() & 3) == 0 ? draws.Word() : 0xFFFFFFFFu;
        params.crowdPriority = static_cast<uint8_t>(draws.Word() % 100);
        params.updateFlags = static_cast<uint8_t>(draws.Word() & 15);
        params.avoidanceQuality = static_cast<uint8_t>(draws.Word());
        float pos[3], target[3];
        draws.Point(lo, hi, pos);
        draws.Point(lo, hi, target);
        if (crowd.addAgent(handle, pos, &params))
            crowd.requestMoveTarget(handle, target);
    }
    for (int frame = 0; frame < 10; ++frame)
        crowd.update(1.0f / 30.0f, nullptr, 0);
}

void FuzzTile(const uint8_t* data, size_t size)
{
    dtNavMesh* mesh = dtAllocNavMesh();
    const NavMeshFixtureParams& p = Params();
    mesh->init(dtNavMeshParams{p.tileSize, p.walkableHeight, p.walkableRadius, p.walkableClimb, p.cellSize});
    std::vector<uint8_t>& neighbour = NeighbourBlob();
    mesh->addTile(neighbour.data(), static_cast<int>(neighbour.size()), 0, 1, nullptr);
    dtOffMeshConnectionParams jump = {};
    const float start[3] = {4.5f, 0.0f, 2.0f}, end[3] = {3.0f, 0.0f, 2.0f};
    std::memcpy(jump.start, start, sizeof start);
    std::memcpy(jump.end, end, sizeof end);
    jump.radius = 0.5f;
    jump.flags = 1;
    const PolyRef connection = mesh->addOffMeshConnection(jump);

    // The blob in memory of its own size, aligned as the asset's tiles are.
    unsigned char* blob = static_cast<unsigned char*>(dtAlloc(size == 0 ? 1 : size));
    if (size != 0)
        std::memcpy(blob, data, size);
    TileRef ref = 0;
    if (NavStatusSucceeded(mesh->addTile(blob, static_cast<int>(size), kTileFreeData, 1, &ref)))
    {
        const dtMeshTile* tile = mesh->getTileByRef(ref);
        const dtTileHeader& header = *tile->header;
        const PolyRef base = mesh->getPolyRefBase(tile);
        volatile unsigned sum = 0;
        for (int i = 0; i < header.polygonCount; ++i)
        {
            const PolyRef poly = base | static_cast<PolyRef>(i);
            for (const dtLink* link = mesh->getFirstLink(poly); link != nullptr; link = mesh->getLink(link->next))
                sum = sum + static_cast<unsigned>(link->target) + link->rangeMin + link->rangeMax;
            float vertices[3 * kNavMeshMaxPolygonVertices];
            PolyRef neighbours[kNavMeshMaxPolygonVertices * 4];
            sum = sum + static_cast<unsigned>(mesh->getPolyGeometry(poly, vertices, neighbours, 4));
        }
        // The tile's bounds, when they are sane enough to make a box of.
        float center[3], extents[3];
        bool box = true;
        for (int i = 0; i < 3; ++i)
        {
            center[i] = 0.5f * (header.boundsMin[i] + header.boundsMax[i]);
            extents[i] = 0.5f * (header.boundsMax[i] - header.boundsMin[i]) + 0.5f;
            box = box && std::isfinite(center[i]) && std::isfinite(extents[i]) && extents[i] >= 0.0f;
        }
        if (box)
        {
            CountingCallback callback;
            mesh->queryPolygons(center, extents, callback);
            float nearest[3];
            sum = sum + static_cast<unsigned>(mesh->findNearestPoly(center, extents, nearest));
            const float small[3] = {0.25f, 0.25f, 0.25f};
            sum = sum + static_cast<unsigned>(mesh->findNearestPoly(header.boundsMin, small, nearest));
        }
        FuzzDraws draws(data, size);
        FuzzQueries(*mesh, *tile, connection, draws);
        FuzzCrowd(*mesh, *tile, draws);
        float a[3], b[3];
        mesh->getOffMeshConnectionEndPoints(0, connection, a, b);
        mesh->removeTile(ref, nullptr, nullptr);
    }
    else
    {
        dtFree(blob);
    }
    mesh->removeOffMeshConnection(connection);
    dtFreeNavMesh(mesh);
}

void FuzzAsset(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[0] % 4);
    NavMeshData* asset = static_cast<NavMeshData*>(Object::Produce(CLASS_NavMeshData, 0, kMemBaseObject, kCreateRegistered));
    ReadFuzzedRecord(reader, FuzzTypeTreeOf(CLASS_NavMeshData), data + 1, size - 1,
                     [&](auto& read) { asset->VirtualRedirectTransfer(read); });
    asset->AwakeFromLoad(kAwakeLoadedFromDisk);
    NavMeshManager& manager = GetNavMeshManager();
    const int layer = manager.LoadData(*asset);
    if (layer != 0)
    {
        // The height meshes that were kept, and the manager's queries, at
        // points around the asset's height data and raw ones.
        FuzzDraws draws(data, size);
        const float lo[3] = {-8.0f, -4.0f, -8.0f}, hi[3] = {24.0f, 8.0f, 24.0f};
        dtQueryFilter filter;
        volatile float sum = 0.0f;
        for (int round = 0; round < 6; ++round)
        {
            Vector3f p, q;
            draws.Point(lo, hi, &p.x);
            draws.Point(lo, hi, &q.x);
            for (const HeightMeshData& heights : asset->GetHeightMeshes())
            {
                if (!heights.m_Vertices.empty() && (draws.Word() & 1) != 0)
                    p = heights.m_Vertices[draws.Word() % heights.m_Vertices.size()] + Vector3f(0.0f, 0.1f, 0.0f);
            }
            Vector3f snapped = p;
            manager.GetHeightMeshQuery()->SetPositionHeight(snapped);
            NavMeshHit hit;
            manager.Raycast(hit, p, q, filter);
            manager.SamplePosition(hit, p, filter, draws.Raw());
            manager.DistanceToEdge(hit, q, filter);
            NavMeshPath path;
            manager.CalculatePolygonPath(path, p, q, filter);
            Vector3f corners[8];
            sum = sum + snapped.y + static_cast<float>(manager.CalculatePathCorners(corners, 8, path));
        }
        NavMeshManager::Triangulation triangulation;
        manager.Triangulate(triangulation);
        // A second load of the same asset: the same cells under a new layer.
        const int second = manager.LoadData(*asset);
        manager.UnloadData(layer);
        if (second != 0)
            manager.UnloadData(second);
    }
    // Destroying the asset takes whatever is left of it out of the manager.
    DestroySingleObject(asset);
    manager.Cleanup();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 1)
        return 0;
    if ((data[0] & 1) == 0)
        FuzzTile(data + 1, size - 1);
    else
        FuzzAsset(data + 1, size - 1);
    return 0;
}

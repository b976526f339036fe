// Fuzzes navigation data. The first byte picks the input's kind:
//  - even: a 'DNAV' tile blob (the rest of the input) added to a nav mesh
//    that already holds a valid neighbour tile and an off-mesh connection
//    into the fuzzed tile's cell; when it is accepted, every polygon's links
//    are walked, its geometry read, the tile's bounds queried for polygons
//    and nearest polygons, and the tile removed again;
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
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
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

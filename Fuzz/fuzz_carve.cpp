// Fuzzes tile carving. The first byte gives the number of shapes (0 to 7);
// each shape takes 41 bytes: its kind (even a box, odd a capsule), then ten
// floats: position, extents and a rotation (normalised here; a rotation
// without length is none), the shapes' world bounds worked out as the
// obstacle does. The rest of the input is a 'DNAV' tile; one that the tile
// check refuses is skipped. The tile is carved by the shapes, sorted as the
// scheduler sorts them, and a carved blob must pass the tile check again and
// be accepted by a nav mesh.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/AI/AIModule.h"
#include "Runtime/AI/Internal/Crowd/ObstacleShapes.h"
#include "Runtime/AI/Internal/NavMesh/NavMesh.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshMemory.h"
#include "Runtime/AI/Internal/NavMesh/NavMeshTileFormat.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshCarving.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshTileCarving.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Math/Quaternion.h"
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

namespace
{
const size_t kShapeBytes = 41;
const int kMaxShapes = 7;

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzRuntimeOnly))
        return;
    RegisterObjectModelClasses();
    RegisterClass_TimeManager();
    ClassRegistrationContext context;
    RegisterModuleClasses_AI(context);
    Object::InitializeAllClasses();
    // NavMeshSettings' class initialisation makes the navigation manager and
    // its allocation hooks.
    Object::CallInitializeClass();
}

float ReadFloat(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

NavMeshCarveData ReadShape(const uint8_t* p)
{
    NavMeshCarveData shape = {};
    shape.shape = (p[0] & 1) != 0 ? kObstacleShapeCapsule : kObstacleShapeBox;
    float f[10];
    for (int i = 0; i < 10; ++i)
        f[i] = ReadFloat(p + 1 + 4 * i);
    shape.position = Vector3f(f[0], f[1], f[2]);
    shape.extents = Vector3f(std::fabs(f[3]), std::fabs(f[4]), std::fabs(f[5]));
    Quaternionf rotation(f[6], f[7], f[8], f[9]);
    const float length = Magnitude(rotation);
    rotation = length > 1e-5f && std::isfinite(length) ? rotation / length : Quaternionf::identity();
    shape.xAxis = RotateVectorByQuat(rotation, Vector3f(1, 0, 0));
    shape.yAxis = RotateVectorByQuat(rotation, Vector3f(0, 1, 0));
    shape.zAxis = RotateVectorByQuat(rotation, Vector3f(0, 0, 1));
    float half[3];
    if (shape.shape == kObstacleShapeCapsule)
        CalcCapsuleWorldExtents(half, shape.extents.GetPtr(), shape.xAxis.GetPtr(), shape.yAxis.GetPtr(), shape.zAxis.GetPtr());
    else
        CalcBoxWorldExtents(half, shape.extents.GetPtr(), shape.xAxis.GetPtr(), shape.yAxis.GetPtr(), shape.zAxis.GetPtr());
    const Vector3f h(half);
    shape.bounds = MinMaxAABB(shape.position - h, shape.position + h);
    return shape;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 1)
        return 0;
    const int count = std::min<int>(data[0] % (kMaxShapes + 1), static_cast<int>((size - 1) / kShapeBytes));
    std::vector<NavMeshCarveData> shapes;
    for (int i = 0; i < count; ++i)
        shapes.push_back(ReadShape(data + 1 + kShapeBytes * i));
    std::sort(shapes.begin(), shapes.end(), NavMeshCarving::CompareCarveData);
    const size_t offset = 1 + kShapeBytes * count;
    // A copy, 16-byte aligned as the loaded tiles are.
    std::vector<uint64_t> words((size - offset + 7) / 8 + 1, 0);
    unsigned char* tile = reinterpret_cast<unsigned char*>(words.data());
    std::memcpy(tile, data + offset, size - offset);
    const int tileSize = static_cast<int>(size - offset);
    NavMeshTileSections sections;
    if (NavStatusFailed(CheckNavMeshTileData(tile, tileSize, sections)))
        return 0;
    const NavMeshFixtureParams params;
    unsigned char* carved = nullptr;
    int carvedSize = 0;
    const int status = CarveNavMeshTile(&carved, &carvedSize, tile, tileSize, shapes.size(), shapes.data(), params.walkableHeight,
                                        params.walkableRadius, params.tileSize);
    if (status != kCarveTileNew && carved != nullptr)
        __builtin_trap();
    if (carved == nullptr)
        return 0;
    NavMeshTileSections out;
    if (NavStatusFailed(CheckNavMeshTileData(carved, carvedSize, out)))
        __builtin_trap();
    // The nav mesh takes the blob (and frees it when it refuses it).
    dtNavMesh* mesh = dtAllocNavMesh();
    const dtNavMeshParams meshParams{params.tileSize, params.walkableHeight, params.walkableRadius, params.walkableClimb, params.cellSize};
    if (mesh == nullptr || NavStatusFailed(mesh->init(meshParams)))
        dtFree(carved);
    else if (NavStatusFailed(mesh->addTile(carved, carvedSize, kTileFreeData, 1, nullptr)))
        __builtin_trap();
    if (mesh != nullptr)
        dtFreeNavMesh(mesh);
    return 0;
}

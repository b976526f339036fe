// One nav mesh tile as one contiguous blob, in the machine's byte order:
// the 72-byte header, then vertices, polygons, detail meshes, detail
// vertices, detail triangles and BV nodes, without padding. The nav mesh
// points straight into the blob; the routines below convert a blob stored in
// the other byte order and check a blob before anything reads it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/AI/Internal/NavMesh/NavMeshTypes.h"

enum : int32_t
{
    // 'D' 'N' 'A' 'V' read as one number.
    kNavMeshTileMagic = 0x444E4156,
    kNavMeshTileVersion = 16,
    // The same two words read in the other byte order.
    kNavMeshTileMagicSwapped = 0x56414E44,
    kNavMeshTileVersionSwapped = 0x10000000,
};

enum : int
{
    kNavMeshMaxPolygonVertices = 6,
    // A neighbour word with this bit faces the neighbour cell on the side
    // held in its low 8 bits.
    kNavMeshExternalEdge = 0x8000,
    // The side of links inside a tile and of connection links.
    kNavMeshInternalSide = 255,
    // Cells of the tile grid lie within plus or minus this.
    kNavMeshMaxTileCell = 1 << 24,
};

// Directions of a neighbour cell; the opposite side is (side + 4) mod 8.
enum NavMeshTileSide
{
    kNavMeshSidePosX = 0,
    kNavMeshSidePosXPosZ = 1,
    kNavMeshSidePosZ = 2,
    kNavMeshSideNegXPosZ = 3,
    kNavMeshSideNegX = 4,
    kNavMeshSideNegXNegZ = 5,
    kNavMeshSideNegZ = 6,
    kNavMeshSidePosXNegZ = 7,
};

inline int OppositeTileSide(int side)
{
    return (side + 4) & 7;
}

struct dtTileHeader
{
    int32_t magic;
    int32_t version;
    int32_t cellX;
    // Along world z.
    int32_t cellY;
    // Not read by the nav mesh or its queries.
    int32_t reserved;
    int32_t polygonCount;
    int32_t vertexCount;
    // One per polygon.
    int32_t detailMeshCount;
    int32_t detailVertexCount;
    int32_t detailTriangleCount;
    // 0: no BV tree.
    int32_t bvNodeCount;
    float boundsMin[3];
    float boundsMax[3];
    float quantizationFactor;
};
static_assert(sizeof(dtTileHeader) == 72, "the tile header is eighteen words");

struct dtPoly
{
    // Edge i runs from vertex i to vertex (i + 1) mod vertexCount.
    uint16_t vertices[kNavMeshMaxPolygonVertices];
    // Per edge: 0 wall; polygon index + 1 of a neighbour in the same tile;
    // kNavMeshExternalEdge | side for a tile border edge.
    uint16_t neighbours[kNavMeshMaxPolygonVertices];
    uint32_t flags;
    uint8_t vertexCount;
    uint8_t area;
    // Not read by the nav mesh or its queries.
    uint8_t unused[2];
};
static_assert(sizeof(dtPoly) == 32, "a polygon record is 32 bytes");

struct dtDetailMesh
{
    uint32_t firstVertex;
    uint32_t firstTriangle;
    uint16_t vertexCount;
    uint16_t triangleCount;
};
static_assert(sizeof(dtDetailMesh) == 12, "a detail mesh record is 12 bytes");

// A detail triangle: three vertex indices and a word nothing reads. An index
// below the polygon's vertex count names that polygon vertex, any other i
// detail vertex (first detail vertex + i - polygon vertex count).
enum
{
    kDetailTriangleWords = 4
};

struct dtTileBVNode
{
    // (coordinate - bounds minimum) * quantization factor.
    uint16_t quantizedMin[3];
    uint16_t quantizedMax[3];
    // >= 0: a leaf, the polygon index; < 0: an internal node whose subtree
    // (itself included) holds -index nodes.
    int32_t index;
};
static_assert(sizeof(dtTileBVNode) == 16, "a BV node is 16 bytes");

// The blob size its counts describe, computed in 64 bits; -1 when a count is
// negative.
int64_t NavMeshTileDataSize(const dtTileHeader& header);

// Converts the header between the two byte orders: accepts a header whose
// magic and version read natively either as (kNavMeshTileMagic, 16) or as
// (kNavMeshTileMagicSwapped, kNavMeshTileVersionSwapped) and reverses all
// eighteen words. False, changing nothing, for any other header or a blob
// shorter than the header.
bool dtNavMeshHeaderSwapEndian(unsigned char* data, int dataSize);

// Converts the sections of a blob whose header is native (swapped first).
// False, changing nothing, when the header is not native, is shorter than 72
// bytes or its counts do not describe exactly `dataSize` bytes; so a blob
// whose counts are too large is never swapped past its end.
bool dtNavMeshDataSwapEndian(unsigned char* data, int dataSize);

// Pointers to the sections of a checked blob.
struct NavMeshTileSections
{
    dtTileHeader* header = nullptr;
    float* vertices = nullptr;
    dtPoly* polygons = nullptr;
    dtDetailMesh* detailMeshes = nullptr;
    float* detailVertices = nullptr;
    uint16_t* detailTriangles = nullptr;
    // Null without BV nodes.
    dtTileBVNode* bvNodes = nullptr;
};

// The header alone: shorter than the header or not 4-byte aligned (invalid
// parameter), the magic (wrong magic), the version (wrong version), a
// negative count (invalid parameter). Success when all hold.
NavStatus CheckNavMeshTileHeader(const unsigned char* data, int dataSize);

// Checks a blob as the nav mesh reads it before it is linked:
// - shorter than the header, or not 4-byte aligned: invalid parameter;
// - the magic (wrong magic), the version (wrong version);
// - a negative count (invalid parameter); counts describing another size
//   than `dataSize` (failure alone);
// - the contents (invalid parameter): detail mesh count equal to the polygon
//   count, at most 65536 polygons, vertex counts 3 to 6, areas below 32, the
//   used vertex indices and neighbour words, the detail ranges and triangle
//   indices, BV leaves and escape offsets, finite bounds, vertices and
//   quantization factor, quantized bounds within 16 bits, the cell within
//   plus or minus 2^24.
// Success fills the sections.
NavStatus CheckNavMeshTileData(unsigned char* data, int dataSize, NavMeshTileSections& sections);

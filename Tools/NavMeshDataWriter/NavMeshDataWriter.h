// Test data of the navigation module, written from the stored layouts alone
// (nothing here includes the navigation code): 'DNAV' tile blobs described
// as square tiles of convex polygons whose vertices lie on the cell grid,
// and NavMeshData objects (tiles, bake parameters, terrain references,
// height meshes, automatic off-mesh links) as raw object bytes with their
// type tree, in either byte order, for the serialized-file writer.
//
// Layout choices the format leaves open (the golden tiles of
// make_dnav_golden.py fix them): the reserved header word, a polygon's last
// two bytes and a detail triangle's fourth word are 0; the tile bounds are
// those of every tile and detail vertex; the quantization factor is
// 1 / cellSize; polygon flags are 1 << area unless given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"

class SerializedFileWriter;

// The bake settings of a fixture; the defaults are those every test, the demo
// and the benchmark use.
struct NavMeshFixtureParams
{
    float tileSize = 4.0f;
    float walkableHeight = 2.0f;
    float walkableRadius = 0.5f;
    float walkableClimb = 0.4f;
    float cellSize = 0.5f;
};

// A vertex at cell corner (i, j) of its tile: world x = tile x * tileSize +
// i * cellSize, z likewise with j.
struct NavMeshFixtureVertex
{
    int i;
    int j;
};

struct NavMeshFixturePolygon
{
    NavMeshFixturePolygon() = default;
    NavMeshFixturePolygon(std::vector<int> indices, uint8_t areaNumber = 0) : vertices(std::move(indices)), area(areaNumber) {}

    // 3 to 6 indices into the tile's vertices, clockwise seen from above.
    std::vector<int> vertices;
    uint8_t area = 0;
    // 1 << area when not given.
    std::optional<uint32_t> flags;
};

struct NavMeshFixtureTile
{
    // The tile's cell.
    int x = 0;
    int y = 0;
    // Cells along a side: border edges lie on i or j equal to 0 or this.
    int cellsPerSide = 8;
    std::vector<NavMeshFixtureVertex> vertices;
    // Edges two polygons share (in opposite directions) become internal
    // neighbours; edges on the tile's border get the border's side code; the
    // others are walls.
    std::vector<NavMeshFixturePolygon> polygons;
    // Heights: baseHeight + slopeX * world x + slopeZ * world z.
    float baseHeight = 0.0f;
    float slopeX = 0.0f;
    float slopeZ = 0.0f;
    // Detail vertices at each edge's middle and at the centroid, with a fan
    // of triangles around the centroid; without, a fan over the polygon.
    bool detailVertices = false;
    bool bvTree = false;
    // Written as given, in place of a described tile (malformed tiles).
    std::optional<std::vector<uint8_t>> rawBytes;
};

// A tile of quadsPerSide x quadsPerSide square polygons covering its
// cellsPerSide x cellsPerSide cells.
NavMeshFixtureTile MakeGridTile(int x, int y, int cellsPerSide, int quadsPerSide);

// The 'DNAV' blob of a described tile (or its raw bytes).
std::vector<uint8_t> WriteNavMeshTile(const NavMeshFixtureTile& tile, const NavMeshFixtureParams& params, bool bigEndian = false);

struct NavMeshFixtureHeightmap
{
    float position[3] = {0.0f, 0.0f, 0.0f};
    int32_t fileID = 0;
    int64_t pathID = 0;
};

struct NavMeshFixtureHeightMeshNode
{
    float min[3];
    float max[3];
    int32_t i;
    int32_t n;
};

struct NavMeshFixtureHeightMesh
{
    std::vector<float> vertices;
    std::vector<int32_t> indices;
    float boundsCenter[3] = {0.0f, 0.0f, 0.0f};
    float boundsExtent[3] = {0.0f, 0.0f, 0.0f};
    std::vector<NavMeshFixtureHeightMeshNode> nodes;
};

struct NavMeshFixtureLink
{
    float start[3];
    float end[3];
    float radius = 0.5f;
    uint16_t linkType = 0;
    uint8_t area = 2;
    // Bit 0: both ways.
    uint8_t direction = 1;
};

// One NavMeshData asset.
struct NavMeshFixture
{
    std::string name = "NavMesh";
    NavMeshFixtureParams params;
    std::vector<NavMeshFixtureTile> tiles;
    std::vector<NavMeshFixtureHeightmap> heightmaps;
    std::vector<NavMeshFixtureHeightMesh> heightMeshes;
    std::vector<NavMeshFixtureLink> links;
};

enum
{
    kNavMeshDataFixtureClassID = 238,
};

// The object's stored bytes (version 1) in either byte order; the tiles are
// written in that order too.
std::vector<uint8_t> WriteNavMeshDataObject(const NavMeshFixture& fixture, bool bigEndian = false);
// The stored layout of those bytes.
TypeTree MakeNavMeshDataTypeTree();
// Adds the object at the local ID in the writer's byte order, with the type
// tree when the writer writes trees.
void AddNavMeshData(SerializedFileWriter& writer, int64_t localID, const NavMeshFixture& fixture);

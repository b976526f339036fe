// Writes the seed corpus of fuzz_navmesh from the nav-mesh fixture writer:
// tiles (flat, sloped with detail vertices, with a BV tree, of triangles and
// hexagons) and navigation data assets (two tiles with an automatic link, a
// height mesh and a terrain reference) in each reader's form.
// Usage: make_seeds_navmesh <corpus folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Fuzz/FuzzSeedWriter.h"
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

namespace
{
bool Save(const std::string& path, const std::vector<uint8_t>& prefix, const std::vector<uint8_t>& record)
{
    std::vector<uint8_t> bytes = prefix;
    bytes.insert(bytes.end(), record.begin(), record.end());
    return WriteSeedFile(path, bytes);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_navmesh <corpus folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const NavMeshFixtureParams params;
    bool ok = true;

    // Tiles at cell (0, 0), beside the target's neighbour at (1, 0).
    NavMeshFixtureTile flat = MakeGridTile(0, 0, 8, 2);
    NavMeshFixtureTile sloped = MakeGridTile(0, 0, 8, 4);
    sloped.slopeX = 0.05f;
    sloped.detailVertices = true;
    sloped.bvTree = true;
    NavMeshFixtureTile shapes;
    // Two corner triangles cut off a hexagon.
    shapes.vertices = {{0, 0}, {3, 0}, {8, 0}, {8, 5}, {8, 8}, {5, 8}, {0, 8}, {0, 3}};
    shapes.polygons = {NavMeshFixturePolygon({0, 7, 1}, 1), NavMeshFixturePolygon({1, 7, 6, 5, 3, 2}, 0),
                       NavMeshFixturePolygon({5, 4, 3}, 2)};
    shapes.bvTree = true;
    const struct
    {
        const char* name;
        const NavMeshFixtureTile* tile;
    } tiles[] = {{"flat", &flat}, {"sloped", &sloped}, {"shapes", &shapes}};
    for (const auto& tile : tiles)
        ok &= Save(folder + "/tile_" + tile.name, {0}, WriteNavMeshTile(*tile.tile, params));

    NavMeshFixture asset;
    asset.name = "Seed NavMesh";
    asset.tiles = {sloped, MakeGridTile(1, 0, 8, 2)};
    NavMeshFixtureLink link;
    link.start[0] = 3.5f;
    link.start[1] = 0.2f;
    link.start[2] = 1.0f;
    link.end[0] = 5.0f;
    link.end[1] = 0.0f;
    link.end[2] = 1.0f;
    asset.links = {link};
    NavMeshFixtureHeightMesh heights;
    heights.vertices = {0, 0, 0, 4, 0, 0, 0, 0, 4};
    heights.indices = {0, 1, 2};
    heights.boundsCenter[0] = 2.0f;
    heights.boundsCenter[2] = 2.0f;
    heights.boundsExtent[0] = 2.0f;
    heights.boundsExtent[2] = 2.0f;
    heights.nodes = {{{0, 0, 0}, {4, 0, 4}, 0, 1}};
    asset.heightMeshes = {heights};
    NavMeshFixtureHeightmap terrain;
    terrain.fileID = 0;
    terrain.pathID = 7;
    asset.heightmaps = {terrain};
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    for (int reader = 0; reader < 4; ++reader)
    {
        const bool swap = reader == 1 || reader == 3;
        ok &= Save(folder + "/asset_" + kReaders[reader], {1, static_cast<uint8_t>(reader)}, WriteNavMeshDataObject(asset, swap));
    }
    return ok ? 0 : 1;
}

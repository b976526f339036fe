// Writes the seed corpus of fuzz_carve: the fixture writer's tiles (quads,
// quads with detail vertices and a triangle tree, a sloped tile) each with
// the shapes of the demo's door and wall pieces: an upright box across the
// tile, a box turned about y, a tilted capsule and a box over the tile's
// east border.
// Usage: make_seeds_carve <corpus folder>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Fuzz/FuzzSeedWriter.h"
#include "Tools/NavMeshDataWriter/NavMeshDataWriter.h"

namespace
{
struct SeedShape
{
    uint8_t kind;
    float values[10];
};

void Append(std::vector<uint8_t>& bytes, const SeedShape& shape)
{
    bytes.push_back(shape.kind);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(shape.values);
    bytes.insert(bytes.end(), p, p + sizeof(shape.values));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_carve <corpus folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const NavMeshFixtureParams params;
    NavMeshFixtureTile quads = MakeGridTile(0, 0, 8, 4);
    NavMeshFixtureTile detailed = MakeGridTile(0, 0, 8, 2);
    detailed.detailVertices = true;
    detailed.bvTree = true;
    NavMeshFixtureTile sloped = MakeGridTile(0, 0, 8, 4);
    sloped.slopeZ = 0.1f;
    sloped.detailVertices = true;
    // Position, extents, rotation (x, y, z, w).
    const std::vector<std::vector<SeedShape>> shapeSets = {
        {{0, {2.0f, 1.0f, 2.0f, 0.5f, 1.0f, 0.1f, 0.0f, 0.0f, 0.0f, 1.0f}}},
        {{0, {1.5f, 1.0f, 2.5f, 0.4f, 1.0f, 0.4f, 0.0f, 0.3826834f, 0.0f, 0.9238795f}},
         {1, {3.0f, 1.0f, 1.0f, 0.3f, 1.0f, 0.3f, 0.258819f, 0.0f, 0.0f, 0.9659258f}}},
        {{0, {4.0f, 1.0f, 2.0f, 0.2f, 1.0f, 1.5f, 0.0f, 0.0f, 0.0f, 1.0f}},
         {0, {0.5f, 1.0f, 0.5f, 0.25f, 1.0f, 0.25f, 0.0f, 0.0f, 0.0f, 1.0f}},
         {1, {2.0f, 0.5f, 3.5f, 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f}}},
    };
    const struct
    {
        const char* name;
        const NavMeshFixtureTile* tile;
    } tiles[] = {{"quads", &quads}, {"detailed", &detailed}, {"sloped", &sloped}};
    bool ok = true;
    for (const auto& tile : tiles)
    {
        const std::vector<uint8_t> blob = WriteNavMeshTile(*tile.tile, params);
        for (size_t k = 0; k < shapeSets.size(); ++k)
        {
            std::vector<uint8_t> bytes = {static_cast<uint8_t>(shapeSets[k].size())};
            for (const SeedShape& shape : shapeSets[k])
                Append(bytes, shape);
            bytes.insert(bytes.end(), blob.begin(), blob.end());
            ok &= WriteSeedFile(folder + "/" + tile.name + "_" + std::to_string(k), bytes);
        }
    }
    return ok ? 0 : 1;
}

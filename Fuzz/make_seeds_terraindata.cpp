// Writes the seed corpus of fuzz_terraindata: the demo's terrain heights with
// four layers, a tree prototype and trees, a grid of 4 × 4 detail patches with
// a layer of each render mode (and one past the prototypes), in each
// reader's form, and the
// golden asset of the terrain tests in both byte orders.
// Usage: make_seeds_terraindata <source tree> <corpus folder>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Fuzz/FuzzTerrainRecord.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Tools/DemoGame/DemoTerrain.h"

namespace
{
// Fills one terrain with heights, layers, trees and detail patches and writes it once for each of
// four readers, then wraps the two golden assets read from the source tree. Header makes the 44
// bytes that start every seed: the reader byte, three zeros, eight floats and four 16-bit values.
// Those numbers stay in host byte order for every reader; only the record behind them is swapped.
// A failed write or an absent golden asset makes the exit code 1 without stopping the rest.
std::vector<uint8_t> Header(uint8_t reader)
{
    std::vector<uint8_t> bytes{reader, 0, 0, 0};
    // Points inside, on the far edge and outside the terrain.
    const float points[8] = {0.25f, 0.75f, 1.0f, 1.0f, 0.5f, 0.01f, -0.5f, 2.0f};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(points);
    bytes.insert(bytes.end(), p, p + sizeof(points));
    const uint16_t edit[4] = {512 + 20, 512 + 30, 9, 5};
    const uint8_t* e = reinterpret_cast<const uint8_t*>(edit);
    bytes.insert(bytes.end(), e, e + sizeof(edit));
    return bytes;
}

// A file that can't be opened gives an empty vector, just as an empty file does, so the caller
// tests empty() to notice it.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: make_seeds_terraindata <source tree> <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzRuntimeOnly);
    RegisterAllClasses();
    ClassRegistrationContext context;
    // The terrain classes must join before InitializeAllClasses, and the Produce call below
    // depends on them. That is why registration is spelled out here.
    RegisterModuleClasses_Terrain(context);
    Object::InitializeAllClasses();
    const std::string source = argv[1];
    const std::string folder = argv[2];

    TerrainData* data = static_cast<TerrainData*>(Object::Produce(CLASS_TerrainData, 0, kMemBaseObject, kCreateRegistered));
    data->SetName(kDemoTerrainDataName);
    FillDemoTerrainHeights(*data, false);
    SplatDatabase& splats = data->GetSplatDatabase();
    splats.Init(128, 256);
    dynamic_array<SplatPrototype> layers(4, SplatPrototype(), kMemTempAlloc);
    // One layer has a tile width of zero; the other three keep their defaults.
    layers[1].tileSize = Vector2f(0.0f, 20.0f);
    const_cast<dynamic_array<SplatPrototype>&>(splats.GetSplatPrototypes()) = layers;
    TreeDatabase& trees = data->GetTreeDatabase();
    trees.GetTreePrototypes().push_back(TreePrototype());
    for (int i = 0; i < 20; ++i)
    {
        TreeInstance tree;
        // The trees run along a diagonal, from (0, 0.5, 1) for i = 0 to (0.95, 0.5, 0.05) for i =
        // 19.
        tree.position = Vector3f(0.05f * i, 0.5f, 1.0f - 0.05f * i);
        tree.widthScale = tree.heightScale = 1.0f;
        // Six of the twenty trees (i = 2, 5, 8, 11, 14, 17) name prototype 5, though only one
        // prototype is pushed above.
        tree.index = i % 3 == 2 ? 5 : 0;
        trees.GetInstances().push_back(tree);
    }

    DetailDatabase& details = data->GetDetailDatabase();
    // 32 samples a side in patches of 8 make the 4 x 4 grid, with 64 samples in each patch.
    details.SetDetailResolution(32, 8);
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        DetailPrototype prototype;
        prototype.renderMode = mode;
        details.m_DetailPrototypes.push_back(prototype);
    }
    std::vector<int> counts(32 * 32);
    for (int layer = 0; layer < kDetailRenderModeCount; ++layer)
    {
        // Counts stay within 0 to 4 and differ by layer: layer 0 begins 0, 3, 1, 4, 2 and layer 1
        // begins 0, 4, 3, 2, 1.
        for (size_t i = 0; i < counts.size(); ++i)
            counts[i] = int(i * (layer + 3) % 5);
        details.SetLayer(0, 0, 32, 32, layer, counts.data());
    }
    DetailPatch& corner = details.m_Patches[0];
    corner.layerIndices.push_back(5);
    // Each layer index of a patch goes with 64 counts, so the extra index needs its own block of 8
    // x 8, filled with 2.
    corner.numberOfObjects.resize_initialized(corner.numberOfObjects.size() + 64, 2);

    bool ok = true;
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    for (int reader = 0; reader < 4; ++reader)
    {
        const bool swap = reader == 1 || reader == 3;
        std::vector<uint8_t> bytes = Header(static_cast<uint8_t>(reader));
        const std::vector<uint8_t> record = swap ? WriteObjectRecord<true>(*data) : WriteObjectRecord<false>(*data);
        bytes.insert(bytes.end(), record.begin(), record.end());
        ok &= WriteSeedFile(folder + "/demo_" + kReaders[reader], bytes);
    }
    // The loop value doubles as the reader byte: the little-endian asset goes to reader 0, native,
    // and the big-endian one to reader 1, swapped. This pairing suits a little-endian host.
    for (int order = 0; order < 2; ++order)
    {
        const std::vector<uint8_t> golden =
            ReadFile(source + "/Runtime/Terrain/Tests/Data/golden_terrain_" + (order == 0 ? "le" : "be") + ".bin");
        if (golden.empty())
        {
            std::fprintf(stderr, "make_seeds_terraindata: the golden asset is missing under %s\n", source.c_str());
            ok = false;
            continue;
        }
        std::vector<uint8_t> bytes = Header(static_cast<uint8_t>(order));
        bytes.insert(bytes.end(), golden.begin(), golden.end());
        ok &= WriteSeedFile(folder + "/golden_" + (order == 0 ? "le" : "be"), bytes);
    }
    DestroySingleObject(data);
    return ok ? 0 : 1;
}

// Writes the seed corpus of fuzz_lightingdata: a light probes asset over a
// small grid (tetrahedralized by the light-probe fixture writer, with probe
// sets) and lightmap settings with two lightmaps and a GI scene mapping of a
// renderer and a chunked terrain, in each reader's form.
// Usage: make_seeds_lightingdata <corpus folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Fuzz/FuzzLightingRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Tools/LightProbeWriter/LightProbeWriter.h"

namespace
{
// Fills one LightProbes and one LightmapSettings object in memory, then serializes each in four
// reader forms, giving eight seed files. A file starts with four bytes: the reader index, the
// record kind (0 for probes, 1 for lightmap settings), 7 and 1; the record follows to the end. The
// engine has to be initialized before the objects are produced, and both objects are filled
// completely before the write loop, which only reads them. Results are and-ed together, so one
// failed write does not stop the others but still turns the exit code to 1.
bool Save(const std::string& path, uint8_t reader, uint8_t kind, const std::vector<uint8_t>& record)
{
    std::vector<uint8_t> bytes{reader, kind, 7, 1};
    bytes.insert(bytes.end(), record.begin(), record.end());
    return WriteSeedFile(path, bytes);
}

// Sets only the first 64-bit word. The numbers passed in (42, 100 to 101, 200 to 204, 300 to 304)
// do not overlap, so hashes of different things in the seed never coincide.
Hash128 H(uint64_t value)
{
    Hash128 hash;
    hash.hashData.u64[0] = value;
    return hash;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_lightingdata <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string folder = argv[1];

    // Probes: a 3 x 2 x 2 grid, each moved a little (a regular grid has
    // flat Delaunay cells).
    std::vector<Vector3f> positions;
    // The fixed start value makes the generator yield the same sequence of offsets on each run.
    unsigned state = 12345;
    auto jitter = [&state]
    {
        state = state * 1103515245u + 12345u;
        // Bits 16 to 30 give 0 to 32767, which maps to -0.2 to 0.2. With a grid step of 2,
        // neighbours along an axis stay at least 1.6 apart, so no two probes can merge.
        return (static_cast<float>((state >> 16) & 0x7FFF) / 32767.0f - 0.5f) * 0.4f;
    };
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z)
                positions.push_back(Vector3f(2.0f * x + jitter(), 2.0f * y + jitter(), 2.0f * z + jitter()));
    LightProbes::LightProbeData data;
    std::string error;
    if (!LightProbeWriter::Build(positions.data(), static_cast<int>(positions.size()), data, error))
    {
        std::fprintf(stderr, "make_seeds_lightingdata: %s\n", error.c_str());
        return 1;
    }
    ProbeSetIndex set;
    set.m_Hash = H(42);
    set.m_Offset = 0;
    set.m_Size = static_cast<int>(positions.size());
    data.m_ProbeSets.push_back(set);
    // The map's value is an index into m_ProbeSets: hash 42 leads to entry 0, the set just pushed.
    // Both places must use the same hash, and the set's offset and size must cover the twelve
    // positions.
    data.m_NonTetrahedralizedProbeSetIndexMap[H(42)] = 0;
    LightProbes* probes = static_cast<LightProbes*>(Object::Produce(CLASS_LightProbes, 0, kMemBaseObject, kCreateRegistered));
    probes->SetName("Probes");
    probes->SetLightProbeData(data);
    std::vector<SphericalHarmonicsL2> sh(positions.size());
    for (size_t i = 0; i < sh.size(); ++i)
    {
        sh[i].SetZero();
        // Probes 0 to 5 get their single 1 in coefficient 0 and probes 6 to 11 in coefficient 18,
        // so the baked data differs across the grid.
        sh[i].sh[i < 6 ? 0 : 18] = 1.0f;
    }
    probes->SetBakedCoefficients(sh.data(), static_cast<int>(sh.size()));

    LightmapSettings* settings =
        static_cast<LightmapSettings*>(Object::Produce(CLASS_LightmapSettings, 0, kMemBaseObject, kCreateRegistered));
    LightmapSettings::Lightmaps lightmaps(kMemTempAlloc);
    lightmaps.resize_initialized(2, LightmapData());
    // Only the first lightmap gets a texture reference; the second keeps its default, so the
    // record holds both cases.
    lightmaps[0].m_Lightmap.SetInstanceID(3);
    settings->SetLightmaps(lightmaps);
    EnlightenSceneMapping& mapping = settings->m_EnlightenSceneMapping;
    for (int r = 0; r < 2; ++r)
    {
        EnlightenRendererInformation record;
        record.renderer.SetInstanceID(10 + r);
        record.systemId = r;
        record.instanceHash = H(100 + r);
        record.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.5f, 0.0f, 0.5f * r);
        mapping.m_Renderers.push_back(record);
    }
    // System 0 belongs to renderer 0 and systems 1 to 4 to renderer 1. These four are the
    // terrain's chunks: firstSystemId 1 plus 2 x 2 chunks ends at system 4, the last one. Changing
    // the loop bound or the chunk counts alone would break that match.
    for (int s = 0; s < 5; ++s)
    {
        EnlightenSystemInformation system;
        system.rendererIndex = s == 0 ? 0 : 1;
        system.rendererSize = 1;
        system.inputSystemHash = H(200 + s);
        system.radiositySystemHash = H(300 + s);
        mapping.m_Systems.push_back(system);
    }
    mapping.m_SystemAtlases.resize(1);
    mapping.m_SystemAtlases[0].atlasSize = 256;
    EnlightenTerrainChunksInformation chunks;
    chunks.firstSystemId = 1;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 2;
    mapping.m_TerrainChunks.push_back(chunks);

    bool ok = true;
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    for (int reader = 0; reader < 4; ++reader)
    {
        // Readers 1 and 3 take byte-swapped records. Readers 0 and 2 get identical records, and so
        // do 1 and 3; only the leading reader byte tells them apart.
        const bool swap = reader == 1 || reader == 3;
        ok &= Save(folder + "/probes_" + kReaders[reader], static_cast<uint8_t>(reader), 0,
                   swap ? WriteObjectRecord<true>(*probes) : WriteObjectRecord<false>(*probes));
        ok &= Save(folder + "/lightmaps_" + kReaders[reader], static_cast<uint8_t>(reader), 1,
                   swap ? WriteObjectRecord<true>(*settings) : WriteObjectRecord<false>(*settings));
    }
    DestroySingleObject(probes);
    DestroySingleObject(settings);
    return ok ? 0 : 1;
}

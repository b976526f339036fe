// Writes the seed corpus of fuzz_gidata: every kind of baked GI data file
// from the GI data writer, valid, truncated, with a wrong magic and (the
// kit's kinds) another kind's version, each after the byte that picks its
// kind; and the runtime mode's seeds (after the byte 0xF0: the core's length,
// a system core, an input workspace) for the fuzzed system of the target's
// scene: fitting its atlas rectangle, one texel past the atlas's edge, and
// with a truncated core; and the probe-set mode's seeds (after the byte 0xE0:
// a probe set core) fitting the target's index map, one probe past it, and
// baked for another environment.   make_seeds_gidata <output folder>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Tools/GIDataWriter/GIDataWriter.h"

namespace
{
bool Write(const std::string& path, char kind, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const std::string seed = std::string(1, kind) + bytes;
    const bool written = std::fwrite(seed.data(), 1, seed.size(), file) == seed.size();
    return std::fclose(file) == 0 && written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 1;
    }
    const std::string out = argv[1];
    const struct
    {
        GIDataFault fault;
        const char* name;
    } faults[] = {{kGIDataValid, "valid"},
                  {kGIDataTruncated, "truncated"},
                  {kGIDataWrongMagic, "wrong_magic"},
                  {kGIDataWrongVersion, "wrong_version"}};
    GIDataDescription description;
    description.samplePoints = 2;
    bool ok = true;
    for (int kind = 0; kind < kGIDataKindCount; ++kind)
    {
        std::string extension = GetGIDataExtension(static_cast<GIDataKind>(kind));
        for (char& c : extension)
            if (c == '.')
                c = '_';
        for (const auto& fault : faults)
        {
            const bool framed = kind != kGIDataVisibility && kind != kGIDataChartMask && kind != kGIDataNormalTexture;
            if (fault.fault == kGIDataWrongVersion && !framed)
                continue;
            ok = Write(out + "/" + extension + "_" + fault.name, static_cast<char>(kind),
                       BuildGIDataFile(static_cast<GIDataKind>(kind), description, fault.fault)) &&
                 ok;
        }
    }
    // The runtime mode: the fuzzed system's GUID is the target's.
    const struct
    {
        const char* name;
        int width, height;
        bool truncated;
    } runtime[] = {{"runtime_fits", 8, 8, false}, {"runtime_past_edge", 17, 4, false}, {"runtime_truncated_core", 8, 8, true}};
    for (const auto& seed : runtime)
    {
        GIDataDescription system;
        for (int i = 0; i < 16; ++i)
            system.systemGuid[i] = static_cast<uint8_t>(0xA0 + i);
        system.environmentResolution = 8;
        system.outputWidth = seed.width;
        system.outputHeight = seed.height;
        system.samplePoints = 4;
        const std::string core = BuildGIDataFile(kGIDataSystemCore, system, seed.truncated ? kGIDataTruncated : kGIDataValid);
        const std::string workspace = BuildGIDataFile(kGIDataInputWorkspace, system);
        const uint32_t length = static_cast<uint32_t>(core.size());
        std::string bytes(4, '\0');
        std::memcpy(&bytes[0], &length, 4);
        ok = Write(out + "/" + seed.name, static_cast<char>(0xF0), bytes + core + workspace) && ok;
    }
    // The probe-set mode: the target places the set at probe 2 of 6.
    const struct
    {
        const char* name;
        int probes, environment;
    } probeSets[] = {{"probeset_fits", 4, 8}, {"probeset_one_past", 5, 8}, {"probeset_other_environment", 2, 4}};
    for (const auto& seed : probeSets)
    {
        GIDataDescription set;
        set.probeCount = seed.probes;
        set.environmentResolution = seed.environment;
        ok = Write(out + "/" + seed.name, static_cast<char>(0xE0), BuildGIDataFile(kGIDataProbeSetCore, set)) && ok;
    }
    return ok ? 0 : 1;
}

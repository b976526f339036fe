// Writes the seed corpus of fuzz_gidata: every kind of baked GI data file
// from the GI data writer, valid, truncated, with a wrong magic and (the
// kit's kinds) another kind's version, each after the byte that picks its
// kind.   make_seeds_gidata <output folder>
#include <cstdio>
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
    return ok ? 0 : 1;
}

// Writes the seed corpus of fuzz_archive: archives from the engine's writer
// (header last and first, chunk and stream blocks, a folder) and hand-built
// stream-layout files of each version and a block archive with a block that
// goes through the window cache.   make_seeds_archive <output folder>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystemCreator.h"
#include "Testing/ArchiveTestWriter.h"

using namespace archivetest;

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 1;
    }
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    const std::string out = argv[1];
    const std::string sources = out + "/.sources";
    mkdir(sources.c_str(), 0755);
    mkdir((sources + "/folder").c_str(), 0755);
    WriteFile(sources + "/a", Text("alpha"));
    WriteFile(sources + "/b", Text("a somewhat longer second file"));

    bool ok = true;
    for (int variant = 0; variant < 3; ++variant)
    {
        ArchiveFileSystemCreator creator;
        const std::string path = out + "/writer" + std::to_string(variant);
        ok &= creator.Initialize(path, variant != 1);
        ok &= variant == 2 ? creator.BeginStreamBlock(kCompressionNone) : creator.BeginBlock(kCompressionNone, 8);
        ok &= creator.AppendFile(sources + "/a", "CAB-seed/a");
        ok &= creator.AppendFile(sources + "/folder", "CAB-seed");
        ok &= creator.AppendFile(sources + "/b", "CAB-seed/b.resS");
        ok &= creator.AppendFile(sources + "/a", "CAB-seed/again");
        ok &= creator.Finalize();
    }
    std::remove((sources + "/a").c_str());
    std::remove((sources + "/b").c_str());
    rmdir((sources + "/folder").c_str());
    rmdir(sources.c_str());

    for (uint32_t version = 1; version <= 4; ++version)
    {
        StreamArchive raw;
        raw.version = version;
        raw.entries = {{"CAB-raw", Text("serialized"), -1}, {"CAB-raw.resS", Text("resource"), -1}};
        ok &= WriteFile(out + "/raw" + std::to_string(version), raw.Build());
    }

    BlockArchive cached;
    cached.data = Text("storedzipped");
    cached.rows = {{0, 0, 2, 0}, {6, 6, 2, 1}, {12, 12, 0, 0x80000000u}};
    cached.entries = {{0, 6, 0, "stored"}, {6, 6, 0, "zipped"}};
    ok &= WriteFile(out + "/kinds", cached.Build());
    return ok ? 0 : 1;
}

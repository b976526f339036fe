// Writes the seed corpora of fuzz_webstream and fuzz_bundle: containers of
// every version, compressed and stored, with one or several entries, and
// bundles (a hero asset bundle, a scene bundle) packed both ways.
//   make_seeds_webstream <webstream folder> <bundle folder>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Tools/BundleWriter/BundleWriter.h"

namespace
{
// Success needs both a full write and a clean close, since buffered bytes may reach the disk only
// in fclose. Calling fclose first in the test closes the file after a short write too.
bool Save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <webstream folder> <bundle folder>\n", argv[0]);
        return 1;
    }
    // The engine's initialisers and class registration run before the first object is produced
    // below.
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    RegisterAllClasses();
    Object::InitializeAllClasses();
    const std::string streams = argv[1];
    const std::string bundles = argv[2];
    bool ok = true;

    // Three entries of unlike shape: 300 equal bytes that compress well, five bytes, and a name
    // with folders in it.
    const std::vector<ContainerEntry> entries = {{"CAB-seed", std::vector<uint8_t>(300, 'a')},
                                                 {"CAB-seed.resS", std::vector<uint8_t>{1, 2, 3, 4, 5}},
                                                 {"sub/folder/file.bin", std::vector<uint8_t>(40, 7)}};
    // Four versions, each compressed and stored, give eight files from v1_web to v4_raw.
    for (uint32_t version = 1; version <= 4; ++version)
        for (bool compressed : {true, false})
        {
            ContainerOptions options;
            options.version = version;
            options.compressed = compressed;
            options.dictionarySize = 1 << 16;
            // 1 + 2 accounts for the three entries above.
            options.entriesPerLevel = {1, 2};
            // Save stands left of the && so that it runs even after an earlier failure, while ok
            // stays false once it has been false.
            ok = Save(streams + "/v" + std::to_string(version) + (compressed ? "_web" : "_raw"), WriteContainer(entries, options)) && ok;
        }

    BundleFileBuilder hero;
    PreloadData* first = static_cast<PreloadData*>(PreloadData::PRODUCE(kMemBaseObject, kCreateRegistered));
    Object::AllocateAndAssignInstanceID(first);
    BundleDescription description;
    description.assetBundleName = "seed";
    // Both pairs are the same, so the table holds a duplicate; their 2 is the id that AddObject
    // gives the object below.
    description.preloadTable = {{0, 2}, {0, 2}};
    description.container = {{"assets/seed.asset", 0, 2, 0, 2}};
    description.mainAsset = {"", 0, 1, 0, 2};
    hero.AddAssetBundle(description);
    hero.AddObject(2, *first);
    const std::vector<uint8_t> heroFile = hero.Write();
    for (bool compressed : {true, false})
    {
        ContainerOptions options;
        options.compressed = compressed;
        options.dictionarySize = 1 << 16;
        ok = Save(bundles + (compressed ? "/cab_web" : "/cab_raw"),
                  WriteBundleContainer("CAB-seed", heroFile, {{"CAB-seed.resS", {9, 9}}}, options)) &&
             ok;
    }
    // The ids swap places against the first bundle: here the object takes 1 and the asset bundle
    // 2.
    BundleFileBuilder shared;
    shared.AddObject(1, *first);
    description.isStreamedScene = true;
    shared.AddAssetBundle(description, 2);
    ok = Save(bundles + "/scene_web", WriteBundleContainer("BuildPlayer-Seed.sharedAssets", shared.Write())) && ok;
    // Both builders were given this one object, so it is destroyed only after both bundles are
    // written.
    DestroySingleObject(first);
    if (!ok)
        std::fprintf(stderr, "make_seeds_webstream: cannot write the seeds\n");
    return ok ? 0 : 1;
}

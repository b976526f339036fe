// Writes the seed corpus of fuzz_wind: the demo's tree wind asset with the
// demo's two zones (directional and spherical) and, alone, the golden asset
// of the wind tests (both byte orders), in each reader's form.
// Usage: make_seeds_wind <source tree> <corpus folder>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Fuzz/FuzzWindRecord.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Tools/DemoGame/DemoWind.h"

namespace
{
// Appends a four-byte length in the host's byte order and then the record, so a 300-byte record
// adds 304 bytes and an empty one adds four zero bytes. The length keeps the host's order even
// when the record itself is byte-swapped.
void AppendRecord(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& record)
{
    const uint32_t length = static_cast<uint32_t>(record.size());
    const uint8_t* l = reinterpret_cast<const uint8_t*>(&length);
    bytes.insert(bytes.end(), l, l + 4);
    bytes.insert(bytes.end(), record.begin(), record.end());
}

// Gives 68 bytes: four single bytes, the last of them zero, and then sixteen floats in the host's
// byte order whichever reader is named.
std::vector<uint8_t> Header(uint8_t reader, uint8_t zonesAndFlags, uint8_t steps)
{
    std::vector<uint8_t> bytes{reader, zonesAndFlags, steps, 0};
    // A tree near the spherical zone and one far away; four frame times.
    const float values[16] = {4.0f, 1.0f, 3.0f, 1.0f, 2.0f, 1.0f, 60.0f, 3.0f, -40.0f, 2.0f, 3.0f, 2.0f, 0.0f, 0.02f, 0.5f, 3.0f};
    const uint8_t* v = reinterpret_cast<const uint8_t*>(values);
    bytes.insert(bytes.end(), v, v + sizeof(values));
    return bytes;
}

bool Save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteSeedFile(path, bytes);
}

// A file that cannot be opened gives an empty vector, not an error, which is why main tests the
// golden data for emptiness.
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
        std::fprintf(stderr, "usage: make_seeds_wind <source tree> <corpus folder>\n");
        return 2;
    }
    // The engine and its classes must be up before Object::Produce can make the asset and the
    // zones.
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string source = argv[1];
    const std::string folder = argv[2];

    SpeedTreeWindAsset* asset =
        static_cast<SpeedTreeWindAsset*>(Object::Produce(CLASS_SpeedTreeWindAsset, 0, kMemBaseObject, kCreateRegistered));
    FillDemoTreeWind(*asset);
    WindZone* zones[2];
    for (int i = 0; i < 2; ++i)
        zones[i] = static_cast<WindZone*>(Object::Produce(CLASS_WindZone, 0, kMemBaseObject, kCreateRegistered));
    // Zone 0 keeps the mode it was produced with; only zone 1 is switched to spherical.
    zones[0]->SetWindMain(0.6f);
    zones[0]->SetWindPulseMagnitude(0.5f);
    zones[0]->SetWindPulseFrequency(0.25f);
    zones[1]->SetMode(WindZone::kSpherical);
    zones[1]->SetRadius(12.0f);

    bool ok = true;
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    for (int reader = 0; reader < 4; ++reader)
    {
        // Readers 1 and 3 get byte-swapped records, matching the names in kReaders.
        const bool swap = reader == 1 || reader == 3;
        // The low bits carry the zone count and the flags are added to it: 2 | 12 is 14. Four
        // readers with two flag sets make eight files.
        for (const uint8_t flags : {uint8_t(0), uint8_t(4 | 8)})
        {
            std::vector<uint8_t> bytes = Header(static_cast<uint8_t>(reader), static_cast<uint8_t>(2 | flags), 7);
            AppendRecord(bytes, swap ? WriteObjectRecord<true>(*asset) : WriteObjectRecord<false>(*asset));
            for (WindZone* zone : zones)
            {
                // Each zone record has its own reader byte before its length, whereas the asset's
                // reader stands in the header.
                bytes.push_back(static_cast<uint8_t>(reader));
                AppendRecord(bytes, swap ? WriteObjectRecord<true>(*zone) : WriteObjectRecord<false>(*zone));
            }
            ok &= Save(folder + "/demo_" + kReaders[reader] + (flags != 0 ? "_global_prepared" : ""), bytes);
        }
    }
    // The golden asset alone, with the demo's directional zone.
    for (int order = 0; order < 2; ++order)
    {
        const std::vector<uint8_t> golden =
            ReadFile(source + "/Runtime/Terrain/Wind/Tests/Data/golden_wind_asset_" + (order == 0 ? "le" : "be") + ".bin");
        // A missing golden file makes the exit code 1 but does not keep the other byte order from
        // being written.
        if (golden.empty())
        {
            std::fprintf(stderr, "make_seeds_wind: the golden asset is missing under %s\n", source.c_str());
            ok = false;
            continue;
        }
        // order doubles as the reader number: 0 (native) for the "le" file and 1 (swapped) for the
        // "be" file. One zone follows and no flags are set.
        std::vector<uint8_t> bytes = Header(static_cast<uint8_t>(order), 1, 5);
        AppendRecord(bytes, golden);
        // The zone is written unswapped for reader 0 in both files, so golden_be joins a swapped
        // asset with a native zone.
        bytes.push_back(0);
        AppendRecord(bytes, WriteObjectRecord<false>(*zones[0]));
        ok &= Save(folder + "/golden_" + (order == 0 ? "le" : "be"), bytes);
    }
    // The zones and the asset are serialised anew for each seed, so they must live until both
    // loops are done.
    for (WindZone* zone : zones)
        DestroySingleObject(zone);
    DestroySingleObject(asset);
    return ok ? 0 : 1;
}

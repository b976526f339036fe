// Writes the seed corpus of fuzz_animation_bindings: the bindings of the
// binding cache's tests, one file per group of records.
// Usage: make_seeds_animation_bindings <corpus folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Fuzz/FuzzAnimationBindingRecord.h"

namespace
{
FuzzAnimationBindingRecord Named(int target, int classID, int attribute, bool pptr, int customType = 0, int value = 100,
                                 uint32_t reference = 0)
{
    FuzzAnimationBindingRecord record = {};
    record.target = static_cast<uint8_t>(target);
    record.classID = static_cast<uint16_t>(classID);
    record.attributeMode = static_cast<uint8_t>(attribute);
    record.isPPtrCurve = pptr ? 1 : 0;
    record.customType = static_cast<uint8_t>(customType);
    record.value = static_cast<int16_t>(value);
    record.reference = reference;
    return record;
}

bool Save(const std::string& path, const std::vector<FuzzAnimationBindingRecord>& records)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(records[0])));
    return bool(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    // Active flags: the root's is refused, a child's toggles.
    ok &= Save(folder + "/active", {Named(0, 1, 0, false), Named(2, 1, 0, false, 0, 0), Named(2, 1, 0, false, 0, -1)});
    // The renderers' custom bindings: a blend-shape weight, a colour channel,
    // a material slot and a sprite swap.
    ok &= Save(folder + "/custom", {Named(1, 137, 3, false, 0, 4000), Named(2, 25, 4, false, 0, 25), Named(2, 23, 7, true, 0, 0, 1),
                                    Named(3, 212, 6, true, 0, 0, 3)});
    // Custom types on classes they were not registered for, and out of the
    // tables.
    ok &= Save(folder + "/foreign",
               {Named(1, 4, 2, false, 20), Named(1, 137, 6, true, 23), Named(3, 212, 7, true, 21, 0, 1), Named(2, 301, 4, false),
                Named(2, 65535, 4, false, 22), Named(1, 137, 2, false, 25), Named(1, 137, 2, false, 255)});
    // Muscle names and animator parameters, and a plain field.
    ok &= Save(folder + "/animator", {Named(0, 95, 10, false), Named(0, 95, 1, false), Named(2, 23, 11, false)});
    return ok ? 0 : 1;
}

// Writes the seed corpus of fuzz_mesh: the demo game's meshes in each
// reader's form, and the independent golden records of the mesh tests.
// Usage: make_seeds_mesh <source tree> <corpus folder>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Fuzz/FuzzMeshRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tools/DemoGame/DemoMeshes.h"

namespace
{
// Turns meshes into seed files made of one reader byte and one serialized record. main builds each
// demo mesh in a fresh object, writes it in three reader forms and destroys it before the next. It
// then wraps existing golden files from the source tree in the same way. A failed write or an
// unreadable golden file makes the exit code 1, but the remaining seeds are still written.
bool Save(const std::string& path, uint8_t reader, const std::vector<uint8_t>& record)
{
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(reader));
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    return bool(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: make_seeds_mesh <source tree> <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string folder = argv[2];
    bool ok = true;
    for (int i = 0; i < DemoMeshes::kCount; ++i)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        DemoMeshes::Build(i, *mesh);
        const std::string name = folder + "/demo_" + DemoMeshes::kNames[i];
        ok &= Save(name + "_native", kFuzzMeshNative, WriteObjectRecord<false>(*mesh));
        ok &= Save(name + "_swapped", kFuzzMeshSwapped, WriteObjectRecord<true>(*mesh));
        // The same bytes as the native seed; only the reader byte differs, so both readers can be
        // compared on one record.
        ok &= Save(name + "_tree", kFuzzMeshTypeTree, WriteObjectRecord<false>(*mesh));
        DestroySingleObject(mesh);
    }
    // The reader must fit the file's byte order: "le" goes to the native or type tree reader, "be"
    // to a swapped one. The plain "be" entry is the only seed here for the swapped type tree
    // reader, which the demo loop leaves out.
    const struct
    {
        const char* name;
        uint8_t reader;
    } goldens[] = {{"golden_mesh_plain_le.bin", kFuzzMeshNative},
                   {"golden_mesh_plain_be.bin", kFuzzMeshTypeTreeSwapped},
                   {"golden_mesh_compressed_le.bin", kFuzzMeshTypeTree},
                   {"golden_mesh_compressed_be.bin", kFuzzMeshSwapped},
                   {"golden_mesh_baked_le.bin", kFuzzMeshNative}};
    for (const auto& golden : goldens)
    {
        std::ifstream in(std::string(argv[1]) + "/Runtime/Graphics/Mesh/Tests/Data/" + golden.name, std::ios::binary);
        const std::vector<uint8_t> record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A missing file reads as an empty record, which is reported as a failure and gets no
        // seed.
        ok &= !record.empty() && Save(folder + "/" + golden.name, golden.reader, record);
    }
    return ok ? 0 : 1;
}

// Writes the seed corpus of fuzz_skinning beside the demo game's skinned
// sphere (copied from corpus/mesh): the skinned test tube with its blend
// shape in each reader's form, and the tube without bones.
// Usage: make_seeds_skinning <corpus folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Fuzz/FuzzMeshRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Testing/SkinningTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
bool SaveSeed(const std::string& path, uint8_t reader, const std::vector<uint8_t>& record)
{
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(reader));
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    return bool(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_skinning <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string folder = argv[1];
    bool ok = true;
    for (bool bones : {true, false})
    {
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        SkinningTest::FillTube(*mesh, true, bones);
        const std::string name = folder + (bones ? "/tube" : "/tube_nobones");
        ok &= SaveSeed(name + "_native", kFuzzMeshNative, WriteObjectRecord<false>(*mesh));
        ok &= SaveSeed(name + "_swapped", kFuzzMeshSwapped, WriteObjectRecord<true>(*mesh));
        ok &= SaveSeed(name + "_tree", kFuzzMeshTypeTree, WriteObjectRecord<false>(*mesh));
        DestroySingleObject(mesh);
    }
    return ok ? 0 : 1;
}

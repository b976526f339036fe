// Writes the seed corpus of fuzz_renderer: a filter over the fixture mesh
// with a plain renderer of two slots and a statically batched one, each in
// every reader's form.
// Usage: make_seeds_renderer <corpus folder>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Fuzz/FuzzRendererRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// Writes the reader byte, the filter's size in four bytes, the filter and then the renderer, which
// runs to the end of the file. A filter of 60 bytes puts the renderer at offset 65. If the path
// cannot be opened the writes do nothing and the result is false.
bool Save(const std::string& path, uint8_t reader, const std::vector<uint8_t>& filter, const std::vector<uint8_t>& renderer)
{
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(reader));
    const uint32_t size = static_cast<uint32_t>(filter.size());
    // The size goes out in host byte order, also in front of swapped records.
    char sizeBytes[4];
    std::memcpy(sizeBytes, &size, 4);
    out.write(sizeBytes, 4);
    out.write(reinterpret_cast<const char*>(filter.data()), static_cast<std::streamsize>(filter.size()));
    out.write(reinterpret_cast<const char*>(renderer.data()), static_cast<std::streamsize>(renderer.size()));
    return bool(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_renderer <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string folder = argv[1];
    MeshFilter* filter = static_cast<MeshFilter*>(Object::Produce(CLASS_MeshFilter, 0, kMemBaseObject, kCreateRegistered));
    // Both renderers are saved with this one filter, so it is set up before the loop and destroyed
    // after it.
    filter->SetSharedMesh(PPtr<Mesh>(kFuzzRendererFixtureMeshToken));
    bool ok = true;
    for (int batched = 0; batched < 2; ++batched)
    {
        MeshRenderer* renderer = static_cast<MeshRenderer*>(Object::Produce(CLASS_MeshRenderer, 0, kMemBaseObject, kCreateRegistered));
        // The two slots must exist before the batched case gives each of them a subset index.
        renderer->SetMaterialCount(2);
        renderer->SetSortingOrder(3);
        if (batched != 0)
        {
            // The indices are crossed, slot 0 to subset 1 and slot 1 to subset 0, so they differ
            // from the slots' own numbers.
            renderer->SetSubsetIndex(0, 1);
            renderer->SetSubsetIndex(1, 0);
        }
        const std::string name = folder + (batched != 0 ? "/static_batch" : "/plain");
        // The &= operator does not short-circuit, so the later forms are still written after a
        // failure. The tree form reuses the native records and differs only in the reader byte.
        ok &= Save(name + "_native", kFuzzRendererNative, WriteObjectRecord<false>(*filter), WriteObjectRecord<false>(*renderer));
        ok &= Save(name + "_swapped", kFuzzRendererSwapped, WriteObjectRecord<true>(*filter), WriteObjectRecord<true>(*renderer));
        ok &= Save(name + "_tree", kFuzzRendererTypeTree, WriteObjectRecord<false>(*filter), WriteObjectRecord<false>(*renderer));
        DestroySingleObject(renderer);
    }
    DestroySingleObject(filter);
    return ok ? 0 : 1;
}

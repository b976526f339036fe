// Writes the seed corpus of fuzz_billboard: a tree of four images over a quad
// and one of three images (one rotated) over a five-sided outline, in each
// reader's form, with and without edits before the second camera.
// Usage: make_seeds_billboard <corpus folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Fuzz/FuzzBillboardRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"

namespace
{
// Builds two billboard trees in memory, then serializes each once per reader and saves it behind a
// small header. Save writes four bytes (reader, a fixed 12, edits, 0) and three floats, so the
// record starts at byte 16. The trees are shared by all readers and are destroyed only after the
// last file.
bool Save(const std::string& path, uint8_t reader, uint8_t edits, const std::vector<uint8_t>& record)
{
    std::vector<uint8_t> bytes{reader, 12, edits, 0};
    const float values[3] = {1.0f, 1.5f, 0.75f};
    const uint8_t* v = reinterpret_cast<const uint8_t*>(values);
    bytes.insert(bytes.end(), v, v + sizeof(values));
    bytes.insert(bytes.end(), record.begin(), record.end());
    return WriteSeedFile(path, bytes);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_billboard <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string folder = argv[1];
    BillboardAsset* trees[2];
    for (int t = 0; t < 2; ++t)
    {
        trees[t] = static_cast<BillboardAsset*>(Object::Produce(CLASS_BillboardAsset, 0, kMemBaseObject, kCreateRegistered));
        trees[t]->SetName(t == 0 ? "Fir" : "House");
        Billboard& b = trees[t]->GetDataForEditing();
        b.width = 2.0f;
        b.bottom = 0.25f;
        b.height = 3.0f;
        const int images = t == 0 ? 4 : 3;
        for (int i = 0; i < images; ++i)
        {
            // Images lie side by side, each a quarter wide: image 2 starts at 0.5.
            b.imageTexCoords.push_back(Vector4f(0.25f * float(i), 0, 0.25f, 0.5f));
            // Grows in step with imageTexCoords, one flag per image; only image 1 of the second
            // tree is rotated.
            b.rotated.push_back(static_cast<UInt8>(t == 1 && i == 1));
        }
        if (t == 0)
        {
            b.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
            // Two triangles that share the diagonal from vertex 0 to vertex 2.
            b.indices = {0, 1, 2, 0, 2, 3};
        }
        else
        {
            b.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 0.6f), Vector2f(0.5f, 1), Vector2f(0, 0.6f)};
            // Five corners need three triangles: 0-1-2, 0-2-4 and 4-2-3, the last being the roof
            // tip. Each index must stay below the vertex count.
            b.indices = {0, 1, 2, 0, 2, 4, 4, 2, 3};
        }
        b.material = PPtr<Material>(kFuzzBillboardMaterialToken);
    }
    bool ok = true;
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    for (int reader = 0; reader < 4; ++reader)
    {
        const bool swap = reader == 1 || reader == 3;
        for (int t = 0; t < 2; ++t)
        {
            const std::string name = folder + (t == 0 ? "/quad_" : "/pentagon_") + kReaders[reader];
            const std::vector<uint8_t> record = swap ? WriteObjectRecord<true>(*trees[t]) : WriteObjectRecord<false>(*trees[t]);
            // The quad is saved with edits 0 and the pentagon with 3, which gives the seeds
            // without and with edits.
            ok &= Save(name, static_cast<uint8_t>(reader), static_cast<uint8_t>(t == 0 ? 0 : 3), record);
        }
    }
    for (BillboardAsset* tree : trees)
        DestroySingleObject(tree);
    return ok ? 0 : 1;
}

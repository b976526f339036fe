// Writes the seed corpus of fuzz_lod: a group of three LODs (the line in LOD
// 0, the trail in LODs 1 and 2, the second fading across), a five-point line
// and a trail, in each reader's form, for a near and a far camera.
// Usage: make_seeds_lod <corpus folder>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Fuzz/FuzzLODRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// Packs three serialized components and a camera into each seed file. The layout is a reader byte,
// a zero byte, the sizes of the group and line records, four camera floats, and then the group,
// line and trail records back to back. main configures the three objects once and writes them for
// four readers at two distances, eight files in all. The objects are destroyed only after the last
// write, since each pass serializes them again.
void Append(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

bool Save(const std::string& path, uint8_t reader, float distance, const std::vector<uint8_t>& group, const std::vector<uint8_t>& line,
          const std::vector<uint8_t>& trail)
{
    std::vector<uint8_t> bytes{reader, 0};
    // Only two sizes are stored, because the trail record is simply what remains after the other
    // two. The group therefore starts at byte 2 + 8 + 16 = 26, the line at 26 plus the first size.
    // Sizes and floats stay in the host's byte order even in the swapped seeds; only the records
    // are swapped.
    const uint32_t sizes[2] = {static_cast<uint32_t>(group.size()), static_cast<uint32_t>(line.size())};
    Append(bytes, sizes, 8);
    const float camera[4] = {distance, 60.0f, 5.0f, 1.0f};
    Append(bytes, camera, 16);
    Append(bytes, group.data(), group.size());
    Append(bytes, line.data(), line.size());
    Append(bytes, trail.data(), trail.size());
    return WriteSeedFile(path, bytes);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_lod <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string folder = argv[1];
    LODGroup* group = static_cast<LODGroup*>(Object::Produce(CLASS_LODGroup, 0, kMemBaseObject, kCreateRegistered));
    group->Reset();
    LODGroup::LODArray lods(kMemTempAlloc);
    lods.resize_initialized(3);
    // The heights fall from one LOD to the next, so each LOD takes over at a smaller size on
    // screen than the one before.
    const float heights[3] = {0.6f, 0.3f, 0.1f};
    for (int i = 0; i < 3; ++i)
        lods[i].screenRelativeHeight = heights[i];
    // The references hold fixed tokens, not the instance IDs of the line and trail produced below,
    // so the record does not depend on IDs handed out at run time.
    lods[0].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(kFuzzLODLineToken)});
    lods[1].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(kFuzzLODTrailToken)});
    lods[2].renderers.push_back(LODGroup::LODRenderer{PPtr<Renderer>(kFuzzLODTrailToken)});
    lods[1].fadeMode = LODGroup::kFadeCrossFade;
    lods[1].fadeTransitionWidth = 0.5f;
    lods[2].fadeMode = LODGroup::kFadePercentage;
    group->SetLODArray(lods);
    LineRenderer* line = static_cast<LineRenderer*>(Object::Produce(CLASS_LineRenderer, 0, kMemBaseObject, kCreateRegistered));
    line->Reset();
    // The count comes first because SetPosition addresses existing points. The loop then makes a
    // zigzag: (0,0), (1,1), (2,0), (3,1), (4,0).
    line->SetVertexCount(5);
    for (int i = 0; i < 5; ++i)
        line->SetPosition(i, Vector3f(float(i), float(i % 2), 0));
    line->SetWidth(0.5f, 0.1f);
    TrailRenderer* trail = static_cast<TrailRenderer*>(Object::Produce(CLASS_TrailRenderer, 0, kMemBaseObject, kCreateRegistered));
    trail->Reset();
    trail->SetAutodestruct(true);
    bool ok = true;
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    for (int reader = 0; reader < 4; ++reader)
    {
        const bool swap = reader == 1 || reader == 3;
        for (const float distance : {1.0f, 6.0f})
        {
            // The 2.0 only chooses the file name: distance 1 becomes "near_" and distance 6
            // "far_". A further distance would need its own prefix, or it would overwrite one of
            // these files.
            const std::string name = folder + (distance < 2.0f ? "/near_" : "/far_") + kReaders[reader];
            ok &= swap ? Save(name, static_cast<uint8_t>(reader), distance, WriteObjectRecord<true>(*group), WriteObjectRecord<true>(*line),
                              WriteObjectRecord<true>(*trail))
                       : Save(name, static_cast<uint8_t>(reader), distance, WriteObjectRecord<false>(*group),
                              WriteObjectRecord<false>(*line), WriteObjectRecord<false>(*trail));
        }
    }
    DestroySingleObject(group);
    DestroySingleObject(line);
    DestroySingleObject(trail);
    return ok ? 0 : 1;
}

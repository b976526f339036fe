// Writes the seed corpus of fuzz_gaitrix_blob: skeletons with their poses (a
// three-node chain with axes, two roots, an empty rig) in each reader's form.
// Usage: make_seeds_gaitrix_blob <corpus folder>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Fuzz/FuzzGaitrixRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"

namespace
{
using namespace gaitrix::skeleton;

// A rig of the given parents, one axes record per node but the last.
void MakeRig(FuzzGaitrixOwner& owner, const std::vector<SInt32>& parents)
{
    gaitrix::memory::Allocator& allocator = owner.m_Chain;
    // The rig, skeleton and pose all take their memory from m_Chain. Placement new only constructs
    // the rig there, so it must not be passed to delete.
    void* memory = allocator.Allocate(sizeof(FuzzGaitrixRig), 16);
    owner.m_Rig = new (memory) FuzzGaitrixRig();
    const UInt32 count = static_cast<UInt32>(parents.size());
    // count is unsigned, so without the test an empty rig would ask for 4294967295 axes instead of
    // 0.
    Skeleton* skeleton = CreateSkeleton(count, count > 0 ? count - 1 : 0, allocator);
    for (UInt32 i = 0; i < count; ++i)
    {
        skeleton->m_Node[i].m_ParentId = parents[i];
        // Node i uses axes record i and the last node has none: three nodes get 0, 1 and -1.
        skeleton->m_Node[i].m_AxesId = i + 1 < count ? static_cast<SInt32>(i) : -1;
        skeleton->m_ID[i] = 0x1000u + i;
    }
    // Written as i + 1 < count because count - 1 would wrap for an empty rig and the loop would
    // run past its arrays.
    for (UInt32 i = 0; i + 1 < count; ++i)
    {
        // Cycles through types 0 to 3; the five nodes of two_roots have four records and so reach
        // each type once.
        skeleton->m_AxesArray[i].m_Type = i % 4;
        skeleton->m_AxesArray[i].m_Limit.m_Min = math::float4(-1, -0.5f, -2, 0);
        skeleton->m_AxesArray[i].m_Limit.m_Max = math::float4(1, 1.5f, 0.5f, 0);
    }
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    for (UInt32 i = 0; i < count; ++i)
        pose->m_X[i].t = math::float4(0, 0.5f * static_cast<float>(i), 0, 0);
    owner.m_Rig->m_Skeleton = skeleton;
    owner.m_Rig->m_Pose = pose;
    owner.m_RigSize = 1024;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_gaitrix_blob <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzRuntimeOnly);
    const std::string folder = argv[1];
    struct Shape
    {
        const char* name;
        std::vector<SInt32> parents;
    };
    // Each entry is the parent's index, -1 for a root. In two_roots, nodes 0 and 2 are roots, 1
    // hangs from 0, 3 from 2 and 4 from 3.
    const Shape shapes[] = {{"chain", {-1, 0, 1}}, {"two_roots", {-1, 0, -1, 2, 3}}, {"empty", {}}};
    const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};
    bool ok = true;
    for (const Shape& shape : shapes)
    {
        FuzzGaitrixOwner owner;
        MakeRig(owner, shape.parents);
        for (int reader = 0; reader < 4; ++reader)
        {
            // Readers 1 and 3 take byte-swapped records. The tree readers get the same bytes as
            // their streamed counterparts, told apart by the reader number passed along.
            const bool swap = reader == 1 || reader == 3;
            const std::string path = folder + "/" + shape.name + "_" + kReaders[reader];
            ok &= WriteSeedFileWithReader(path, static_cast<uint8_t>(reader),
                                          swap ? WriteTransferRecord<true>(owner) : WriteTransferRecord<false>(owner));
        }
    }
    return ok ? 0 : 1;
}

// Fuzzes the animation core's blob readers: a stored skeleton with its pose
// read by the reader the first byte picks (streamed in either byte order, or
// by name against the record's type tree in either order) into the owner's
// chained allocator; a blob that was accepted and passes the loader's checks
// then goes through the whole-pose conversions.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzGaitrixRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"

namespace
{
const TypeTree& OwnerTree()
{
    static TypeTree* s_Tree = nullptr;
    if (s_Tree == nullptr)
    {
        s_Tree = new TypeTree();
        FuzzGaitrixOwner owner;
        ProxyTransfer proxy(*s_Tree, kNoTransferInstructionFlags, &owner, sizeof(owner));
        proxy.Transfer(owner, "Base");
    }
    return *s_Tree;
}

void ConvertPoses(const gaitrix::skeleton::Skeleton& skeleton, const gaitrix::skeleton::SkeletonPose& local)
{
    using namespace gaitrix::skeleton;
    gaitrix::memory::GaitrixAllocator allocator(kMemTempAlloc);
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* back = CreateSkeletonPose(skeleton, allocator);
    if (global != nullptr && back != nullptr)
    {
        SkeletonPoseComputeGlobal(skeleton, local, *global);
        SkeletonPoseComputeLocal(skeleton, *global, *back);
        SkeletonPoseComputeGlobalQ(skeleton, local, *global);
        SkeletonPoseComputeLocalQ(skeleton, *global, *back);
        SkeletonPoseComputeGlobal(skeleton, *back, *back);
    }
    DestroySkeletonPose(back, allocator);
    DestroySkeletonPose(global, allocator);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (InitializeFuzzEngine(kFuzzRuntimeOnly))
        OwnerTree();
    if (size < 1)
        return 0;
    FuzzGaitrixOwner owner;
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(data[0] % 4), OwnerTree(), data + 1, size - 1,
                     [&](auto& read) { read.Transfer(owner, "Base"); });
    if (!owner.m_Accepted || owner.m_Rig == nullptr || owner.m_Rig->m_Skeleton.IsNull() || owner.m_Rig->m_Pose.IsNull())
        return 0;
    const gaitrix::skeleton::Skeleton& skeleton = *owner.m_Rig->m_Skeleton;
    const gaitrix::skeleton::SkeletonPose& pose = *owner.m_Rig->m_Pose;
    if (gaitrix::skeleton::IsSkeletonValid(skeleton) && gaitrix::skeleton::IsSkeletonPoseValid(skeleton, pose))
        ConvertPoses(skeleton, pose);
    return 0;
}

// Fuzzes the muscle clip blob's readers: a stored muscle clip read by the
// reader the first byte picks (streamed in either byte order, or by name
// against the record's type tree in either order) into the owner's chained
// allocator, then the clip check; a blob that passes it is sampled and
// evaluated as a humanoid step at a few times.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzMuscleClipRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/gaitrix/animation/MotionOutput.h"
#include "Runtime/gaitrix/animation/MuscleClipEvaluate.h"

namespace
{
const TypeTree& OwnerTree()
{
    static TypeTree* s_Tree = nullptr;
    if (s_Tree == nullptr)
    {
        s_Tree = new TypeTree();
        FuzzMuscleClipOwner owner;
        ProxyTransfer proxy(*s_Tree, kNoTransferInstructionFlags, &owner, sizeof(owner));
        proxy.Transfer(owner, "Base");
    }
    return *s_Tree;
}

void Evaluate(const gaitrix::animation::ClipMuscleConstant& constant)
{
    using namespace gaitrix::animation;
    gaitrix::memory::GaitrixAllocator allocator(kMemTempAlloc);
    const Clip* clip = constant.m_Clip.Get();
    ClipMemory* memory = CreateClipMemory(clip, allocator);
    ClipOutput* output = CreateClipOutput(clip, allocator);
    if (memory != nullptr && output != nullptr)
    {
        const float times[] = {-1.0f, 0.0f, 0.3f, 0.3f, 0.1f, 2.5f, 1e9f};
        ClipInput input;
        ClipMuscleInput muscleInput;
        for (float time : times)
        {
            input.m_Time = time;
            EvaluateClip(clip, &input, memory, output);
            muscleInput.m_PreviousTime = muscleInput.m_Time;
            muscleInput.m_Time = time;
            MotionOutput motion;
            gaitrix::human::HumanPose pose;
            EvaluateClipMusclePrevTime(constant, muscleInput, motion, *memory);
            EvaluateClipMuscle(constant, muscleInput, output->m_Values, motion, pose, *memory);
        }
    }
    DestroyClipOutput(output, allocator);
    DestroyClipMemory(memory, allocator);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (InitializeFuzzEngine(kFuzzRuntimeOnly))
    {
        gaitrix::animation::InitializeMuscleClipTables();
        OwnerTree();
    }
    if (size < 1)
        return 0;
    FuzzMuscleClipOwner owner;
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(data[0] % 4), OwnerTree(), data + 1, size - 1,
                     [&](auto& read) { read.Transfer(owner, "Base"); });
    if (owner.m_Accepted && owner.m_MuscleClip != nullptr)
        Evaluate(*owner.m_MuscleClip);
    return 0;
}

// Fuzzes the avatar asset from data: the avatar is read by the reader its
// input picks (streamed in either byte order, or by name against its type
// tree in either order), which upgrades older data and runs the load check,
// then CheckConsistency; every query by human bone and the two setters run
// over the blob that was kept, and an accepted humanoid is posed through
// RetargetTo, FullBodySolve and TwistSolve on its human skeleton, so that an
// index the check let through shows as a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzAvatarRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/gaitrix/human/HumanIK.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/human/HumanRetarget.h"

namespace
{
volatile float g_Sink;

float Sum(const Quaternionf& q)
{
    return q.x + q.y + q.z + q.w;
}

void Pose(const gaitrix::human::Human& human)
{
    gaitrix::memory::ChainedAllocator allocator;
    const gaitrix::skeleton::Skeleton& skeleton = *human.m_Skeleton;
    gaitrix::skeleton::SkeletonPose* local = gaitrix::skeleton::CreateSkeletonPose(skeleton, allocator);
    gaitrix::skeleton::SkeletonPose* global = gaitrix::skeleton::CreateSkeletonPose(skeleton, allocator);
    gaitrix::skeleton::SkeletonPose* scratch = gaitrix::skeleton::CreateSkeletonPose(skeleton, allocator);
    gaitrix::skeleton::SkeletonPoseCopy(*human.m_SkeletonPose, *local);
    gaitrix::human::HumanPose source, output;
    for (int i = 0; i < gaitrix::human::kLastDoF; ++i)
        source.m_DoFArray[i] = 0.25f * float(i % 5) - 0.5f;
    source.m_GoalArray[gaitrix::human::kLeftHandGoal].m_WeightT = 1.0f;
    source.m_LookAtWeight = math::float4(1, 1, 1, 1);
    gaitrix::human::RetargetTo(&human, &source, nullptr, math::xform(), &output, local, global);
    local->m_X[0] = output.m_RootX;
    gaitrix::skeleton::SkeletonPoseComputeGlobal(skeleton, *local, *global);
    gaitrix::human::FullBodySolve(&human, &output, local, global, scratch);
    gaitrix::human::TwistSolve(&human, local, scratch);
    float sum = 0.0f;
    for (UInt32 i = 0; i < local->m_Count; ++i)
        sum += local->m_X[i].q.x;
    g_Sink = sum;
    allocator.Release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeFuzzAvatarEngine();
    if (size < 1)
        return 0;
    Avatar* avatar = static_cast<Avatar*>(Object::Produce(CLASS_Avatar, 0, kMemBaseObject, kCreateRegistered));
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(data[0] % 4), FuzzTypeTreeOf(CLASS_Avatar), data + 1, size - 1,
                     [&](auto& read) { avatar->VirtualRedirectTransfer(read); });
    avatar->CheckConsistency();
    avatar->AwakeFromLoad(kAwakeLoadedFromDisk);

    float sum = avatar->GetHumanScale() + avatar->GetLeftFeetBottomHeight() + avatar->GetRightFeetBottomHeight();
    sum += float(avatar->IsHuman()) + float(avatar->HasRootMotion());
    for (int bone = -1; bone <= HumanTrait::kBoneCount; ++bone)
    {
        sum += avatar->GetAxisLength(bone) + Sum(avatar->GetPreRotation(bone)) + Sum(avatar->GetPostRotation(bone));
        sum += avatar->GetLimitSign(bone).y + Sum(avatar->GetZYRoll(bone, Vector3f(0.25f, -0.5f, 0.75f)));
        sum += Sum(avatar->GetZYPostQ(bone, Quaternionf(0, 0.6f, 0, 0.8f), Quaternionf(0.28f, 0, 0, 0.96f)));
        sum += float(HumanTrait::GetBoneId(*avatar, bone) + HumanTrait::GetColliderId(*avatar, bone));
    }
    for (int muscle = 0; muscle < HumanTrait::kMuscleCount; muscle += 7)
        avatar->SetMuscleMinMax(muscle, -20.0f, 30.0f);
    for (int parameter = 0; parameter <= Avatar::kLastParameter; ++parameter)
        avatar->SetParameter(parameter, 0.25f);
    if (avatar->IsValid() && avatar->IsHuman())
        Pose(*avatar->GetAsset()->m_Human);
    g_Sink = sum;
    DestroySingleObject(avatar);
    return 0;
}

// Fuzzes the animation clip from data: the clip is read by the reader its
// input picks (streamed in either byte order, or by name against its type
// tree in either order, which upgrades older data), woken, asked for its
// range and statistics, its legacy curves are evaluated clamped, and the
// muscle clip every reader leaves is evaluated, so that a count or an index
// the readers let through shows as a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "Fuzz/FuzzAnimationClipRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"

namespace
{
volatile float g_Sink;

void EvaluateMuscleClip(const gaitrix::animation::ClipMuscleConstant& constant)
{
    if (constant.m_Clip.IsNull())
        return;
    gaitrix::memory::ChainedAllocator allocator;
    const gaitrix::animation::Clip* clip = constant.m_Clip.Get();
    gaitrix::animation::ClipMemory* memory = gaitrix::animation::CreateClipMemory(clip, allocator);
    gaitrix::animation::ClipOutput* output = gaitrix::animation::CreateClipOutput(clip, allocator);
    if (memory != nullptr && output != nullptr)
    {
        float sum = 0.0f;
        for (float t : {-1.0f, 0.0f, 0.4f, 1.0f, 3.0f, 0.2f})
        {
            gaitrix::animation::ClipInput input;
            input.m_Time = t;
            gaitrix::animation::EvaluateClip(clip, &input, memory, output);
            const UInt32 count = gaitrix::animation::GetClipCurveCount(constant);
            for (UInt32 i = 0; i < count && output->m_Values != nullptr; ++i)
                sum += output->m_Values[i];
        }
        g_Sink = sum;
    }
    allocator.Release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeFuzzAnimationClipEngine();
    if (size < 1)
        return 0;
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered));
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(data[0] % 4), FuzzTypeTreeOf(CLASS_AnimationClip), data + 1, size - 1,
                     [&](auto& read) { clip->VirtualRedirectTransfer(read); });
    clip->AwakeFromLoad(kAwakeLoadedFromDisk);
    const std::pair<float, float> range = clip->GetRange();
    AnimationClipStats stats;
    clip->GetStats(stats);
    float sum = range.first + range.second + float(stats.totalCurves);
    for (float t : {range.first, 0.5f * (range.first + range.second), range.second})
    {
        for (QuaternionCurve& c : clip->m_RotationCurves)
            sum += c.curve.EvaluateClamp(t).w;
        for (Vector3Curve& c : clip->m_PositionCurves)
            sum += c.curve.EvaluateClamp(t).x;
        for (Vector3Curve& c : clip->m_ScaleCurves)
            sum += c.curve.EvaluateClamp(t).y;
        for (FloatCurve& c : clip->m_FloatCurves)
            sum += c.curve.EvaluateClamp(t);
    }
    if (gaitrix::animation::ClipMuscleConstant* constant = clip->m_MuscleClip)
        EvaluateMuscleClip(*constant);
    g_Sink = sum;
    DestroySingleObject(clip);
    return 0;
}

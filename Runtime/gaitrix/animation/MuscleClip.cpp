/*
 * Connects the curves of a clip with the numbered humanoid channels, through a name table and
 * through each constant's m_IndexArray. InitializeMuscleClipTables writes the names, hashes them
 * and sorts the hashes, which FindMuscleIndex then searches. The reading functions look up a
 * channel's clip curve and take its value from a sampled array, from the stored deltas or from a
 * one-curve evaluation, with defaults for unmapped channels. A new constant has unfilled deltas,
 * so InitClipMuscleDeltaValues has to run before the start and stop getters are used.
 * InitClipMuscleDeltaPose needs the clip, the mapping and the time range, but not the deltas.
 */
#include "Runtime/gaitrix/animation/MuscleClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/gaitrix/generic/CRC32.h"

namespace gaitrix
{
namespace animation
{
using math::float4;
using math::xform;

// Static storage, zeroed at load: until InitializeMuscleClipTables runs, the names are empty and
// the pairs are {0, 0}, so lookups mean nothing yet.
char s_ClipMuscleNameArray[kMuscleCurveCount][kMuscleCurveNameLength] = {};
MuscleIndexId s_ClipMuscleIndexIDArray[kMuscleCurveCount] = {};

namespace
{
// Entry i is copied to slot i, so the order has to follow curves 0 to 13: translation before
// rotation, motion before root.
const char* const kTransformCurveNames[14] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w",
                                              "RootT.x",   "RootT.y",   "RootT.z",   "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w"};

// Writes the parts one after the other into a slot, never past its last
// character, which stays zero.
void WriteSlot(char* slot, std::initializer_list<const char*> parts)
{
    size_t used = 0;
    for (const char* part : parts)
    {
        // One character is held back for the terminator. After "LeftHand." (9 characters) the next
        // part has 128 - 1 - 9 = 118 left; once the room is 0, further parts copy nothing.
        const size_t room = size_t(kMuscleCurveNameLength) - 1 - used;
        const size_t length = std::min(std::strlen(part), room);
        std::memcpy(slot + used, part, length);
        used += length;
    }
    // `used` is at most 127 here, so the terminator falls inside the slot even when the text was
    // cut.
    slot[used] = '\0';
    slot[kMuscleCurveNameLength - 1] = '\0';
}

// A group of seven curves (t.x .. q.w from `start`) read through `value`:
// missing curves 0, rotation w 1, the rotation normalised, scale 1.
template <class Read> void ReadTransform(const ClipMuscleConstant& constant, int start, xform& x, bool setScale, Read&& value)
{
    float v[7];
    for (int i = 0; i < 7; ++i)
    {
        // An unmapped channel never reaches `value`, so the readers can index with the curve
        // without testing for -1.
        const SInt32 curve = constant.m_IndexArray[start + i];
        // Element 6 is q.w. With no rotation curve mapped the result is (0, 0, 0, 1), the
        // identity; with q.y alone mapped and reading 1, it is (0, 1, 0, 1), normalised below to
        // about (0, 0.71, 0, 0.71).
        v[i] = curve != -1 ? value(curve) : (i == 6 ? 1.0f : 0.0f);
    }
    x.t = float4(v[0], v[1], v[2], 0.0f);
    x.q = math::Normalize(float4(v[3], v[4], v[5], v[6]));
    // The goals of a pose pass false here and so keep the scale they already had.
    if (setScale)
        x.s = float4(1, 1, 1, 1);
}

template <class Read> xform ReadTransform(const ClipMuscleConstant& constant, int start, Read&& value)
{
    // Translation, rotation and scale are all assigned below, so nothing of the initial value
    // survives.
    xform x;
    ReadTransform(constant, start, x, true, value);
    return x;
}

// This overload and the next let GetHumanPoseFrom be written once for both sources. Either way the
// index is a clip curve, not a muscle curve.
float Value(const float* values, SInt32 curve)
{
    return values[curve];
}

// Takes the start value, so a pose read from deltas is the pose at the clip's start time.
float Value(const ValueDelta* deltas, SInt32 curve)
{
    return deltas[curve].m_Start;
}

// Fills the pose in place: root with unit scale, goals without touching their scale, then body and
// finger muscles. The source array must cover the highest clip curve that m_IndexArray names.
template <class T> void GetHumanPoseFrom(const ClipMuscleConstant& constant, const T* values, human::HumanPose& pose)
{
    auto read = [values](SInt32 curve) { return Value(values, curve); };
    ReadTransform(constant, kRootCurveStart, pose.m_RootX, true, read);
    for (int g = 0; g < human::kLastGoal; ++g)
        ReadTransform(constant, kGoalCurveStart + 7 * g, pose.m_GoalArray[g].m_X, false, read);
    // A muscle without a curve becomes 0 instead of keeping the pose's previous value.
    auto muscle = [&](int index)
    {
        const SInt32 curve = constant.m_IndexArray[index];
        return curve != -1 ? read(curve) : 0.0f;
    };
    for (int m = 0; m < human::kLastDoF; ++m)
        pose.m_DoFArray[m] = muscle(kBodyMuscleCurveStart + m);
    // j is the flat finger index 4 x finger + muscle, the layout used for the names. Finger 2,
    // muscle 1 gives j = 9, hence curve 103 on the left and 123 on the right.
    for (int j = 0; j < hand::s_DoFCount; ++j)
    {
        pose.m_LeftHandPose.m_DoFArray[j] = muscle(kLeftFingerCurveStart + j);
        pose.m_RightHandPose.m_DoFArray[j] = muscle(kRightFingerCurveStart + j);
    }
}

// Samples a single curve at a clip time in seconds. ReadTransform has already filtered out -1, so
// the cast to unsigned keeps the value.
float EvaluateCurve(const ClipMuscleConstant& constant, ClipMemory& memory, float time, SInt32 curve)
{
    ClipInput input;
    input.m_Time = time;
    return EvaluateClipAtIndex(constant.m_Clip.Get(), &input, &memory, UInt32(curve));
}
} // namespace

ClipMuscleConstant::ClipMuscleConstant()
    : m_AverageSpeed(0, 0, 0, 0), m_StartTime(0), m_StopTime(1), m_OrientationOffsetY(0), m_Level(0), m_CycleOffset(0),
      m_AverageAngularSpeed(0), m_ValueArrayCount(0), m_Mirror(false), m_LoopTime(false), m_LoopBlend(false), m_LoopBlendOrientation(false),
      m_LoopBlendPositionY(false), m_LoopBlendPositionXZ(false), m_KeepOriginalOrientation(false), m_KeepOriginalPositionY(true),
      m_KeepOriginalPositionXZ(false), m_HeightFromFeet(false)
{
    // -1 marks a channel as unmapped. Zero would not do, since it is a valid clip curve and would
    // tie all channels to the first one.
    for (SInt32& index : m_IndexArray)
        index = -1;
}

// Table and lookups -----------------------------------------------------------------------

void InitializeMuscleClipTables()
{
    for (int i = 0; i < 14; ++i)
        WriteSlot(s_ClipMuscleNameArray[i], {kTransformCurveNames[i]});
    static const char* const kAxes[4] = {".x", ".y", ".z", ".w"};
    for (int g = 0; g < human::kLastGoal; ++g)
    {
        // A goal's channels are named after the bone listed for it in s_HumanGoalInfo.
        const char* bone = human::BoneName(UInt32(human::s_HumanGoalInfo[g][human::kGoalBone]));
        // Seven slots per goal: three "T" and then four "Q", the order ReadTransform expects. Goal
        // 1's "Q.y" goes to 14 + 7 + 3 + 1 = 25.
        for (int a = 0; a < 3; ++a)
            WriteSlot(s_ClipMuscleNameArray[kGoalCurveStart + 7 * g + a], {bone, "T", kAxes[a]});
        for (int a = 0; a < 4; ++a)
            WriteSlot(s_ClipMuscleNameArray[kGoalCurveStart + 7 * g + 3 + a], {bone, "Q", kAxes[a]});
    }
    for (int m = 0; m < human::kLastDoF; ++m)
        WriteSlot(s_ClipMuscleNameArray[kBodyMuscleCurveStart + m], {human::MuscleName(UInt32(m))});
    // The factor 4 is the stride between fingers, so a finger's muscles have to fit in four slots
    // or they would run into the next finger's names.
    for (int f = 0; f < hand::kLastFinger; ++f)
        for (int d = 0; d < hand::kLastFingerDoF; ++d)
        {
            const char* finger = hand::FingerName(UInt32(f));
            const char* dof = hand::FingerDoFName(UInt32(d));
            WriteSlot(s_ClipMuscleNameArray[kLeftFingerCurveStart + 4 * f + d], {"LeftHand.", finger, ".", dof});
            WriteSlot(s_ClipMuscleNameArray[kRightFingerCurveStart + 4 * f + d], {"RightHand.", finger, ".", dof});
        }
    // Hashing has to wait until all the slots above are written, as the identifier is the CRC32 of
    // the finished name.
    for (int i = 0; i < kMuscleCurveCount; ++i)
        s_ClipMuscleIndexIDArray[i] = MuscleIndexId{i, processCRC32(s_ClipMuscleNameArray[i])};
    // FindMuscleIndex does a binary search and needs this order. Sorting separates a pair's
    // position from its curve number, which is why the pair carries the index.
    std::sort(s_ClipMuscleIndexIDArray, s_ClipMuscleIndexIDArray + kMuscleCurveCount, MuscleIndexIdSortFunction);
}

// The index is not checked and must lie in 0 to 133. The pointer leads into the static table, so
// the caller must not free it.
const char* GetMuscleCurveName(int index)
{
    return s_ClipMuscleNameArray[index];
}

SInt32 FindMuscleIndex(UInt32 id)
{
    // The comparison looks at the identifier alone, so the -1 is just a filler.
    const MuscleIndexId key{-1, id};
    const MuscleIndexId* begin = s_ClipMuscleIndexIDArray;
    const MuscleIndexId* end = begin + kMuscleCurveCount;
    const MuscleIndexId* found = std::lower_bound(begin, end, key, MuscleIndexIdSortFunction);
    // lower_bound gives the first identifier not below the key, which may be a different one or
    // the end. The end test comes first because the end must not be dereferenced.
    return found != end && found->id == id ? found->index : -1;
}

SInt32 GetMuscleCurveTQIndex(int index)
{
    // Motion, root and goal groups all start at multiples of 7, so the remainder is the component:
    // curve 25 gives 4, which is q.y.
    return index >= 0 && index < kBodyMuscleCurveStart ? index % 7 : -1;
}

// Components other than 0 to 2 give 0, so the w of the vector cannot be read this way.
float GetVectorCurveValue(const float4& v, int component)
{
    switch (component)
    {
    case 0:
        return v.x;
    case 1:
        return v.y;
    case 2:
        return v.z;
    default:
        return 0.0f;
    }
}

float GetXformCurveValue(const xform& x, int component)
{
    // Components follow the curve order, 0 to 2 for translation and 3 to 6 for rotation. Scale has
    // no curve and cannot be asked for.
    if (component >= 0 && component < 3)
        return GetVectorCurveValue(x.t, component);
    switch (component)
    {
    case 3:
        return x.q.x;
    case 4:
        return x.q.y;
    case 5:
        return x.q.z;
    case 6:
        return x.q.w;
    default:
        return 0.0f;
    }
}

// The reverse of reading a pose: finds the member that a muscle curve feeds. The tests go up
// through the group starts, each relying on the earlier ones having failed, so their order
// matters.
float GetMuscleCurveValue(const human::HumanPose& pose, const xform& motionX, int index)
{
    if (index < 0)
        return 0.0f;
    if (index < kRootCurveStart)
        return GetXformCurveValue(motionX, index);
    if (index < kGoalCurveStart)
        return GetXformCurveValue(pose.m_RootX, index - kRootCurveStart);
    // Curve 25 is 11 past the goal start: 11 / 7 = 1 picks the goal and 11 % 7 = 4 its q.y.
    if (index < kBodyMuscleCurveStart)
        return GetXformCurveValue(pose.m_GoalArray[(index - kGoalCurveStart) / 7].m_X, (index - kGoalCurveStart) % 7);
    if (index < kLeftFingerCurveStart)
        return pose.m_DoFArray[index - kBodyMuscleCurveStart];
    if (index < kRightFingerCurveStart)
        return pose.m_LeftHandPose.m_DoFArray[index - kLeftFingerCurveStart];
    if (index < kMuscleCurveCount)
        return pose.m_RightHandPose.m_DoFArray[index - kRightFingerCurveStart];
    return 0.0f;
}

bool GetMuscleCurveInMask(const bitset<59u>& mask, int index)
{
    // Motion curves have no mask bit and always count as included.
    if (index < kRootCurveStart)
        return true;
    if (index < kGoalCurveStart)
        return mask.test(human::kMaskRootIndex);
    // A goal's seven curves share one bit, so its translation and rotation pass or fail together.
    // Curves 21 to 27 all test the bit of goal 1.
    if (index < kBodyMuscleCurveStart)
        return mask.test(human::kMaskGoalStartIndex + UInt32(index - kGoalCurveStart) / 7u);
    if (index < kLeftFingerCurveStart)
        return mask.test(UInt32(index - kBodyMuscleCurveStart) + human::kMaskDoFStartIndex);
    // One bit covers all twenty curves of a hand, whereas each body muscle above has its own.
    if (index < kRightFingerCurveStart)
        return mask.test(human::kMaskLeftHand);
    if (index < kMuscleCurveCount)
        return mask.test(human::kMaskRightHand);
    return false;
}

bool MuscleIndexIdSortFunction(const MuscleIndexId& a, const MuscleIndexId& b)
{
    // Strictly less, as std::sort and std::lower_bound require. Pairs with equal identifiers would
    // have no defined order between them.
    return a.id < b.id;
}

// Constant and input ------------------------------------------------------------------------

ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, memory::Allocator& allocator)
{
    ClipMuscleConstant* constant = memory::Construct<ClipMuscleConstant>(allocator);
    if (constant == nullptr)
        return nullptr;
    // The clip is referenced, not owned, and has to outlive the constant. A null clip is accepted
    // and gives a constant without deltas.
    constant->m_Clip = clip;
    const UInt32 count = clip != nullptr ? GetClipCurveCount(*clip) : 0;
    if (count != 0)
    {
        // Raw storage: the values mean nothing until InitClipMuscleDeltaValues writes them.
        ValueDelta* deltas = static_cast<ValueDelta*>(allocator.Allocate(size_t(count) * sizeof(ValueDelta), alignof(ValueDelta)));
        if (deltas == nullptr)
        {
            // The constant already exists at this point, so it is destroyed to keep a failed
            // creation from leaking.
            memory::Destroy(constant, allocator);
            return nullptr;
        }
        constant->m_ValueArrayDelta = deltas;
        constant->m_ValueArrayCount = count;
    }
    return constant;
}

// Takes the allocator the constant was created with, because both blocks go back to it.
void DestroyClipMuscleConstant(ClipMuscleConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The deltas go first, since the pointer to them is stored inside the constant.
    if (!constant->m_ValueArrayDelta.IsNull())
        allocator.Deallocate(constant->m_ValueArrayDelta.Get());
    memory::Destroy(constant, allocator);
}

UInt32 GetClipCurveCount(const ClipMuscleConstant& constant)
{
    // Dereferences the clip, so the constant must have one.
    return GetClipCurveCount(*constant.m_Clip);
}

// A single mapped channel among curves 0 to 6 is enough. EvaluateClipMuscle uses the answer to
// choose between authored motion and motion derived from the root.
bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    for (int i = kMotionCurveStart; i < kRootCurveStart; ++i)
        if (constant.m_IndexArray[i] != -1)
            return true;
    return false;
}

bool HasRootCurves(const ClipMuscleConstant& constant)
{
    for (int i = kRootCurveStart; i < kGoalCurveStart; ++i)
        if (constant.m_IndexArray[i] != -1)
            return true;
    return false;
}

ClipMuscleInput* CreateClipMuscleInput(const ClipMuscleConstant*, memory::Allocator& allocator)
{
    return memory::Construct<ClipMuscleInput>(allocator);
}

void DestroyClipMuscleInput(ClipMuscleInput* input, memory::Allocator& allocator)
{
    memory::Destroy(input, allocator);
}

bool IsClipMuscleConstantValid(const ClipMuscleConstant& constant)
{
    // The clip is checked before its curve count is read below.
    if (constant.m_Clip.IsNull() || !IsClipValid(*constant.m_Clip))
        return false;
    const UInt32 count = GetClipCurveCount(*constant.m_Clip);
    for (SInt32 index : constant.m_IndexArray)
        if (index < -1 || (index >= 0 && UInt32(index) >= count))
            return false;
    // The start and stop getters index the deltas by clip curve, so the array must be exactly as
    // long as the clip's curve list.
    return constant.m_ValueArrayCount == count && (count == 0 || !constant.m_ValueArrayDelta.IsNull());
}

// Time and curve reading --------------------------------------------------------------------

float ComputeClipTime(float normalizedTimeIn, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                      float& normalizedTimeOut, float& normalizedTimeInt)
{
    // Splits the sum into whole loops and a fraction: 2.25 with an offset of 0.5 gives 2 and 0.75.
    // The loop count is written for clips that don't loop as well.
    const float fraction = std::modf(normalizedTimeIn + cycleOffset, &normalizedTimeInt);
    // At exactly 1 a looping clip is back at its start with fraction 0, while a clip that doesn't
    // loop holds its stop. The latter clamps the time without the cycle offset.
    float t = loop ? fraction : std::min(std::max(normalizedTimeIn, 0.0f), 1.0f);
    if (reverse)
        t = 1.0f - t;
    // Stored after the reversal, so it is the place inside the clip. With a range of 1 to 3
    // seconds, 0.75 gives 1 + 0.75 x 2 = 2.5 forwards; reversed it becomes 0.25 and 1.5 seconds.
    normalizedTimeOut = t;
    return startTime + t * (stopTime - startTime);
}

xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    // Each mapped channel is sampled on its own, at most seven evaluations, so no full output
    // array is needed.
    return ReadTransform(constant, kMotionCurveStart, [&](SInt32 curve) { return EvaluateCurve(constant, memory, time, curve); });
}

xform EvaluateRoot(const ClipMuscleConstant& constant, ClipMemory& memory, float time)
{
    return ReadTransform(constant, kRootCurveStart, [&](SInt32 curve) { return EvaluateCurve(constant, memory, time, curve); });
}

// The goal index must be 0 to 3; 0 and 1 are the left and right foot. The result is relative to
// the root, as the curves store it.
xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float time, int goalIndex)
{
    return ReadTransform(constant, kGoalCurveStart + 7 * goalIndex,
                         [&](SInt32 curve) { return EvaluateCurve(constant, memory, time, curve); });
}

xform GetMotionStartX(const ClipMuscleConstant& constant)
{
    // The deltas must be filled already. If no motion curve is mapped, the pointer is never
    // followed and the result is the identity.
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    return ReadTransform(constant, kMotionCurveStart, [deltas](SInt32 curve) { return deltas[curve].m_Start; });
}

xform GetMotionStopX(const ClipMuscleConstant& constant)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    return ReadTransform(constant, kMotionCurveStart, [deltas](SInt32 curve) { return deltas[curve].m_Stop; });
}

xform GetRootStartX(const ClipMuscleConstant& constant)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    return ReadTransform(constant, kRootCurveStart, [deltas](SInt32 curve) { return deltas[curve].m_Start; });
}

xform GetRootStopX(const ClipMuscleConstant& constant)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    return ReadTransform(constant, kRootCurveStart, [deltas](SInt32 curve) { return deltas[curve].m_Stop; });
}

// `values` is the full output of a clip evaluation, one value per clip curve.
void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose)
{
    GetHumanPoseFrom(constant, values, pose);
}

void GetHumanPose(const ClipMuscleConstant& constant, const ValueDelta* deltas, human::HumanPose& pose)
{
    GetHumanPoseFrom(constant, deltas, pose);
}

// Precomputation -----------------------------------------------------------------------------

void InitClipMuscleDeltaValues(ClipMuscleConstant& constant)
{
    memory::GaitrixAllocator allocator(kMemTempAlloc);
    const Clip* clip = constant.m_Clip.Get();
    ClipOutput* start = CreateClipOutput(clip, allocator);
    ClipOutput* stop = CreateClipOutput(clip, allocator);
    ClipMemory* memory = CreateClipMemory(clip, allocator);
    // If one of the three could not be created, the deltas keep their old content and the caller
    // gets no signal.
    if (start != nullptr && stop != nullptr && memory != nullptr)
    {
        ClipInput input;
        input.m_Time = constant.m_StartTime;
        EvaluateClip(clip, &input, memory, start);
        input.m_Time = constant.m_StopTime;
        EvaluateClip(clip, &input, memory, stop);
        ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
        // The count has to match the clip's curve count, since the same index reads both outputs.
        for (UInt32 i = 0; i < constant.m_ValueArrayCount; ++i)
            deltas[i] = ValueDelta{start->m_Values[i], stop->m_Values[i]};
    }
    // Reached after a failed creation too, in which case some of these pointers are null.
    DestroyClipMemory(memory, allocator);
    DestroyClipOutput(stop, allocator);
    DestroyClipOutput(start, allocator);
}

void InitClipMuscleDeltaPose(ClipMuscleConstant& constant)
{
    memory::GaitrixAllocator allocator(kMemTempAlloc);
    // The outputs are members of the constant that is also passed as input. This works because the
    // times go by value and the function reads just the clip and the index array from the
    // constant.
    ComputeClipMuscleDeltaPose(constant, constant.m_StartTime, constant.m_StopTime, constant.m_DeltaPose, constant.m_StartX,
                               constant.m_LeftFootStartX, constant.m_RightFootStartX, allocator);
}

void ComputeClipMuscleDeltaPose(const ClipMuscleConstant& constant, float startTime, float stopTime, human::HumanPose& deltaPose,
                                xform& startX, xform& leftFootStartX, xform& rightFootStartX, memory::Allocator& allocator)
{
    const Clip* clip = constant.m_Clip.Get();
    ClipOutput* startValues = CreateClipOutput(clip, allocator);
    ClipOutput* stopValues = CreateClipOutput(clip, allocator);
    ClipMemory* memory = CreateClipMemory(clip, allocator);
    if (startValues != nullptr && stopValues != nullptr && memory != nullptr)
    {
        // The same ClipMemory serves both evaluations, one after the other, with separate outputs
        // so that both poses exist at once.
        ClipInput input;
        input.m_Time = startTime;
        EvaluateClip(clip, &input, memory, startValues);
        input.m_Time = stopTime;
        EvaluateClip(clip, &input, memory, stopValues);
        human::HumanPose start;
        human::HumanPose stop;
        GetHumanPose(constant, startValues->m_Values, start);
        GetHumanPose(constant, stopValues->m_Values, stop);
        // Start minus stop: a muscle at 0.2 at the start and 0.5 at the stop gives -0.3. Added in
        // full to the stop pose this leads back to the start, which is what loop blending relies
        // on.
        human::HumanPoseSub(deltaPose, start, stop);
        // Copied from the start pose, so the feet stay relative to the root and are not world
        // positions.
        startX = start.m_RootX;
        leftFootStartX = start.m_GoalArray[human::kLeftFootGoal].m_X;
        rightFootStartX = start.m_GoalArray[human::kRightFootGoal].m_X;
    }
    DestroyClipMemory(memory, allocator);
    DestroyClipOutput(stopValues, allocator);
    DestroyClipOutput(startValues, allocator);
}
} // namespace animation
} // namespace gaitrix

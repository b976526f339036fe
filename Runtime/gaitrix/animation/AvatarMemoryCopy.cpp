// The avatar memory's single-block copy. Every structure is appended where
// the blob writer would put it: depth first in field order, an offset
// pointer's target right after the data written so far at the target's
// alignment, an array as one block before the data hanging off its
// elements. A first pass only measures; the second writes into the block.
#include <cstring>

#include "Runtime/gaitrix/animation/Controller.h"

namespace gaitrix
{
namespace
{
using animation::AvatarMemory;
using animation::BlendingState;
using animation::ControllerMemory;
using animation::MotionOutput;
using human::HumanGoal;
using human::HumanPose;
using statemachine::StateMachineMemory;

// CopyArray and Append step through the block by sizeof, so this size is part of every offset the
// copy produces. Link fills just the first 8 bytes of a pointer, and the other 8 keep the zeros
// CopyBlob put there.
static_assert(sizeof(OffsetPtr<float>) == 16, "an offset pointer is its offset and a debug word");

// A cursor that hands out consecutive pieces of one block. With a null base it counts bytes
// without touching memory. Both passes must make the same Append calls with the same counts in the
// same order, because Append does no bounds check and relies on the measured size being exact.
class LayoutWriter
{
public:
    explicit LayoutWriter(char* base) : m_Base(base), m_End(0) {}

    bool IsWriting() const { return m_Base != nullptr; }
    // Bytes used so far, including the gaps left for alignment. Nothing is added after the last
    // piece to round the total up.
    size_t GetSize() const { return m_End; }

    // A block at the end, aligned; null while measuring.
    template <class T> T* Append(size_t count, size_t& offset)
    {
        // Rounds the end up to the next multiple of the alignment, which works because alignments
        // are powers of two. With the end at 20 and an alignment of 16, (20 + 15) & ~15 gives 32,
        // and bytes 20 to 31 stay as a zeroed gap. The offset is aligned relative to the block
        // start, so the block itself must be aligned at least as strictly.
        m_End = (m_End + alignof(T) - 1) & ~(alignof(T) - 1);
        offset = m_End;
        m_End += sizeof(T) * count;
        return m_Base != nullptr ? reinterpret_cast<T*>(m_Base + offset) : nullptr;
    }
    // The pointer's offset to the block at `target`; the debug word stays 0.
    template <class T> void Link(OffsetPtr<T>* pointer, size_t target)
    {
        // While measuring there is no copy whose member could be addressed, so callers pass null
        // and there is nothing to link.
        if (pointer == nullptr)
            return;
        // The distance counts from the pointer's own position, not from the block start: a pointer
        // at byte 16 with its target at byte 64 stores 48. The block can therefore be moved as a
        // whole, but a pointer copied by itself to another place would lead to the wrong target.
        const SInt64 distance = static_cast<SInt64>(target) - static_cast<SInt64>(reinterpret_cast<char*>(pointer) - m_Base);
        memcpy(static_cast<void*>(pointer), &distance, sizeof(distance));
    }

private:
    // Null selects the measuring pass.
    char* m_Base;
    size_t m_End;
};

// Copies elements as raw bytes, so it suits only element types without offset pointers inside;
// their distances would be wrong at the new position. Arrays whose elements do hold pointers go
// through CopyBlendingStates or the loop in CopyController.
template <class E> void CopyArray(LayoutWriter& w, OffsetPtr<E>* pointer, const OffsetPtr<E>& source, UInt32 count)
{
    // Nothing is appended, and the destination pointer keeps its zero bytes, even when the source
    // pointer is set but the count is 0.
    if (source.IsNull() || count == 0)
        return;
    size_t at = 0;
    E* elements = w.Append<E>(count, at);
    w.Link(pointer, at);
    if (elements != nullptr)
        memcpy(static_cast<void*>(elements), source.Get(), sizeof(E) * count);
}

// A value array or mask: the six counted lists.
template <class T> void CopyLists(LayoutWriter& w, OffsetPtr<T>* pointer, const OffsetPtr<T>& sourcePointer)
{
    if (sourcePointer.IsNull())
        return;
    const T& source = *sourcePointer;
    size_t at = 0;
    T* copy = w.Append<T>(1, at);
    w.Link(pointer, at);
    if (copy != nullptr)
    {
        // The counts are taken over even where a list's pointer is null.
        copy->m_BoolCount = source.m_BoolCount;
        copy->m_IntCount = source.m_IntCount;
        copy->m_FloatCount = source.m_FloatCount;
        copy->m_PositionCount = source.m_PositionCount;
        copy->m_QuaternionCount = source.m_QuaternionCount;
        copy->m_ScaleCount = source.m_ScaleCount;
    }
    // The order of these six calls fixes where each list lands in the block. The counts are read
    // from the source because the copy does not exist while measuring.
    CopyArray(w, copy != nullptr ? &copy->m_BoolValues : nullptr, source.m_BoolValues, source.m_BoolCount);
    CopyArray(w, copy != nullptr ? &copy->m_IntValues : nullptr, source.m_IntValues, source.m_IntCount);
    CopyArray(w, copy != nullptr ? &copy->m_FloatValues : nullptr, source.m_FloatValues, source.m_FloatCount);
    CopyArray(w, copy != nullptr ? &copy->m_PositionValues : nullptr, source.m_PositionValues, source.m_PositionCount);
    CopyArray(w, copy != nullptr ? &copy->m_QuaternionValues : nullptr, source.m_QuaternionValues, source.m_QuaternionCount);
    CopyArray(w, copy != nullptr ? &copy->m_ScaleValues : nullptr, source.m_ScaleValues, source.m_ScaleCount);
}

void CopyMotion(LayoutWriter& w, OffsetPtr<MotionOutput>* pointer, const OffsetPtr<MotionOutput>& sourcePointer)
{
    if (sourcePointer.IsNull())
        return;
    size_t at = 0;
    MotionOutput* copy = w.Append<MotionOutput>(1, at);
    w.Link(pointer, at);
    // Leaves only after Append, so the measuring pass has already counted the structure. Returning
    // earlier would make the block too small.
    if (copy == nullptr)
        return;
    // Field by field: the block's padding stays 0.
    const MotionOutput& source = *sourcePointer;
    copy->m_DeltaTime = source.m_DeltaTime;
    copy->m_Velocity = source.m_Velocity;
    copy->m_AngularVelocity = source.m_AngularVelocity;
    copy->m_PrevMotionX = source.m_PrevMotionX;
    copy->m_MotionX = source.m_MotionX;
    copy->m_MotionStartX = source.m_MotionStartX;
    copy->m_MotionStopX = source.m_MotionStopX;
    copy->m_PrevRootX = source.m_PrevRootX;
    copy->m_PrevLeftFootX = source.m_PrevLeftFootX;
    copy->m_PrevRightFootX = source.m_PrevRightFootX;
    copy->m_TargetX = source.m_TargetX;
    copy->m_GravityWeight = source.m_GravityWeight;
    copy->m_PivotXZWeight = source.m_PivotXZWeight;
}

// Goals and hands are embedded in the pose, whose Append already covers them, so these helpers
// need no writer.
void CopyGoal(HumanGoal& copy, const HumanGoal& source)
{
    copy.m_X = source.m_X;
    copy.m_WeightT = source.m_WeightT;
    copy.m_WeightR = source.m_WeightR;
    copy.m_HintT = source.m_HintT;
    copy.m_HintWeightT = source.m_HintWeightT;
}

void CopyHand(hand::HandPose& copy, const hand::HandPose& source)
{
    copy.m_GrabX = source.m_GrabX;
    memcpy(copy.m_DoFArray, source.m_DoFArray, sizeof(copy.m_DoFArray));
    copy.m_Override = source.m_Override;
    copy.m_CloseOpen = source.m_CloseOpen;
    copy.m_InOut = source.m_InOut;
    copy.m_Grab = source.m_Grab;
}

void CopyPose(LayoutWriter& w, OffsetPtr<HumanPose>* pointer, const OffsetPtr<HumanPose>& sourcePointer)
{
    if (sourcePointer.IsNull())
        return;
    size_t at = 0;
    HumanPose* copy = w.Append<HumanPose>(1, at);
    w.Link(pointer, at);
    if (copy == nullptr)
        return;
    const HumanPose& source = *sourcePointer;
    copy->m_RootX = source.m_RootX;
    copy->m_LookAtPosition = source.m_LookAtPosition;
    copy->m_LookAtWeight = source.m_LookAtWeight;
    // kLastGoal is used as an exclusive bound, so it serves as the number of goals copied.
    for (int g = 0; g < human::kLastGoal; ++g)
        CopyGoal(copy->m_GoalArray[g], source.m_GoalArray[g]);
    CopyHand(copy->m_LeftHandPose, source.m_LeftHandPose);
    CopyHand(copy->m_RightHandPose, source.m_RightHandPose);
    memcpy(copy->m_DoFArray, source.m_DoFArray, sizeof(copy->m_DoFArray));
}

void CopyBlendingStates(LayoutWriter& w, OffsetPtr<BlendingState<false>>* pointer, const OffsetPtr<BlendingState<false>>& sourcePointer,
                        UInt32 count)
{
    if (sourcePointer.IsNull() || count == 0)
        return;
    size_t at = 0;
    BlendingState<false>* copies = w.Append<BlendingState<false>>(count, at);
    w.Link(pointer, at);
    // Runs in both passes, since the data behind each element has to be measured too. For two
    // states the block holds state 0, state 1, then everything hanging off state 0, then
    // everything hanging off state 1.
    for (UInt32 i = 0; i < count; ++i)
    {
        const BlendingState<false>& source = sourcePointer[i];
        BlendingState<false>* copy = copies != nullptr ? copies + i : nullptr;
        CopyLists(w, copy != nullptr ? &copy->m_DynamicValuesBlending : nullptr, source.m_DynamicValuesBlending);
        CopyLists(w, copy != nullptr ? &copy->m_DynamicValuesBlendingMask : nullptr, source.m_DynamicValuesBlendingMask);
        CopyMotion(w, copy != nullptr ? &copy->m_MotionBlending : nullptr, source.m_MotionBlending);
        CopyPose(w, copy != nullptr ? &copy->m_HumanPoseBlending : nullptr, source.m_HumanPoseBlending);
        if (copy != nullptr)
            copy->m_BlendFactor = source.m_BlendFactor;
    }
}

void CopyStateMachine(LayoutWriter& w, OffsetPtr<StateMachineMemory>* pointer, const OffsetPtr<StateMachineMemory>& sourcePointer)
{
    if (sourcePointer.IsNull())
        return;
    const StateMachineMemory& source = *sourcePointer;
    size_t at = 0;
    StateMachineMemory* copy = w.Append<StateMachineMemory>(1, at);
    w.Link(pointer, at);
    if (copy != nullptr)
        copy->m_MotionSetCount = source.m_MotionSetCount;
    // Must come before the early return below, or the weights would be missing from the measured
    // size.
    CopyArray(w, copy != nullptr ? &copy->m_MotionSetAutoWeightArray : nullptr, source.m_MotionSetAutoWeightArray, source.m_MotionSetCount);
    if (copy == nullptr)
        return;
    copy->m_CurrentStateIndex = source.m_CurrentStateIndex;
    copy->m_NextStateIndex = source.m_NextStateIndex;
    copy->m_ExitStateIndex = source.m_ExitStateIndex;
    copy->m_TransitionIndex = source.m_TransitionIndex;
    copy->m_TransitionSourceStateIndex = source.m_TransitionSourceStateIndex;
    copy->m_TransitionType = source.m_TransitionType;
    copy->m_CurrentStatePreviousTime = source.m_CurrentStatePreviousTime;
    copy->m_NextStatePreviousTime = source.m_NextStatePreviousTime;
    copy->m_CurrentStateDuration = source.m_CurrentStateDuration;
    copy->m_NextStateDuration = source.m_NextStateDuration;
    copy->m_ExitStateDuration = source.m_ExitStateDuration;
    copy->m_TransitionStartTime = source.m_TransitionStartTime;
    copy->m_TransitionTime = source.m_TransitionTime;
    copy->m_TransitionDuration = source.m_TransitionDuration;
    copy->m_TransitionOffset = source.m_TransitionOffset;
    copy->m_InInterruptedTransition = source.m_InInterruptedTransition;
    copy->m_InTransition = source.m_InTransition;
    copy->m_InDynamicTransition = source.m_InDynamicTransition;
    copy->m_ActiveGotoState = source.m_ActiveGotoState;
}

void CopyController(LayoutWriter& w, OffsetPtr<ControllerMemory>* pointer, const OffsetPtr<ControllerMemory>& sourcePointer)
{
    if (sourcePointer.IsNull())
        return;
    const ControllerMemory& source = *sourcePointer;
    size_t at = 0;
    ControllerMemory* copy = w.Append<ControllerMemory>(1, at);
    w.Link(pointer, at);
    if (copy != nullptr)
    {
        copy->m_StateMachineCount = source.m_StateMachineCount;
        copy->m_LayerCount = source.m_LayerCount;
        copy->m_FirstEval = source.m_FirstEval;
    }
    // Two levels: first the array of pointers as one block, then each machine followed by its own
    // weights.
    if (!source.m_StateMachineMemory.IsNull() && source.m_StateMachineCount != 0)
    {
        size_t machinesAt = 0;
        OffsetPtr<StateMachineMemory>* machines = w.Append<OffsetPtr<StateMachineMemory>>(source.m_StateMachineCount, machinesAt);
        w.Link(copy != nullptr ? &copy->m_StateMachineMemory : nullptr, machinesAt);
        // A null machine appends nothing and its entry stays zero, so the later machines keep
        // their indices.
        for (UInt32 i = 0; i < source.m_StateMachineCount; ++i)
            CopyStateMachine(w, machines != nullptr ? machines + i : nullptr, source.m_StateMachineMemory[i]);
    }
    // Both blending arrays have one element per layer and share m_LayerCount, as do the layer
    // weights.
    CopyBlendingStates(w, copy != nullptr ? &copy->m_InteruptedTransitionsBlendingStateArray : nullptr,
                       source.m_InteruptedTransitionsBlendingStateArray, source.m_LayerCount);
    CopyBlendingStates(w, copy != nullptr ? &copy->m_BlendingStateArray : nullptr, source.m_BlendingStateArray, source.m_LayerCount);
    CopyArray(w, copy != nullptr ? &copy->m_LayerWeights : nullptr, source.m_LayerWeights, source.m_LayerCount);
    CopyLists(w, copy != nullptr ? &copy->m_Values : nullptr, source.m_Values);
}

// The root is the first Append and so sits at offset 0, which lets CopyBlob return the block's
// start as the AvatarMemory.
void CopyAvatarMemory(LayoutWriter& w, const AvatarMemory& source)
{
    size_t at = 0;
    AvatarMemory* copy = w.Append<AvatarMemory>(1, at);
    CopyController(w, copy != nullptr ? &copy->m_ControllerMemory : nullptr, source.m_ControllerMemory);
    if (copy == nullptr)
        return;
    copy->m_AvatarX = source.m_AvatarX;
    copy->m_LeftFootX = source.m_LeftFootX;
    copy->m_RightFootX = source.m_RightFootX;
    copy->m_Pivot = source.m_Pivot;
    copy->m_PivotWeight = source.m_PivotWeight;
    copy->m_FirstEval = source.m_FirstEval;
    copy->m_SkeletonPoseOutputReady = source.m_SkeletonPoseOutputReady;
}
} // namespace

// Returns null if the allocation fails. Otherwise the result is one allocation holding the whole
// tree, with no nested part to free separately. The source must not change between the two passes,
// since a larger count in the second would write past the end.
template <>
animation::AvatarMemory* CopyBlob<animation::AvatarMemory>(animation::AvatarMemory& source, memory::Allocator& allocator, size_t& size)
{
    LayoutWriter measure(nullptr);
    CopyAvatarMemory(measure, source);
    // Set before the allocation, so the caller receives the needed size even when null is
    // returned.
    size = measure.GetSize();
    // Append aligns offsets only relative to the block start, so this 16 is what makes the
    // addresses themselves aligned, for types needing up to 16 bytes.
    char* block = static_cast<char*>(allocator.Allocate(size, 16));
    if (block == nullptr)
        return nullptr;
    // The copy functions rely on this: skipped pointers, debug words and alignment gaps are never
    // written afterwards, and would otherwise hold leftover bytes.
    memset(block, 0, size);
    LayoutWriter write(block);
    CopyAvatarMemory(write, source);
    return reinterpret_cast<animation::AvatarMemory*>(block);
}
} // namespace gaitrix

// Muscle clips: the humanoid form of a clip. A ClipMuscleConstant says which
// clip curve carries which of the 134 humanoid channels (motion, root, the
// four goals, 52 body muscles and 2 x 20 finger muscles), holds the clip's
// time range, loop, mirror and baking settings, and keeps values precomputed
// from the curves (start and stop of every curve, the delta pose between
// start and stop, root and feet at the start, the average speed).
#pragma once

#include <cstring>

#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/human/HumanPose.h"

namespace gaitrix
{
namespace animation
{
// The muscle curves: 0-6 motion, 7-13 root (each t.x, t.y, t.z, q.x, q.y,
// q.z, q.w), 14-41 the goals in goal order, 42-93 body muscles, 94-113 and
// 114-133 the left and right fingers (base + 4 x finger + muscle).
enum MuscleCurve
{
    kMotionCurveStart = 0,
    kRootCurveStart = 7,
    kGoalCurveStart = 14,
    kBodyMuscleCurveStart = 42,
    kLeftFingerCurveStart = 94,
    kRightFingerCurveStart = 114,
    kMuscleCurveCount = 134
};

const int kMuscleCurveNameLength = 128;

struct MuscleIndexId
{
    SInt32 index;
    UInt32 id;
};

// The name slots and the (index, identifier) pairs sorted by identifier;
// both written by InitializeMuscleClipTables.
extern char s_ClipMuscleNameArray[kMuscleCurveCount][kMuscleCurveNameLength];
extern MuscleIndexId s_ClipMuscleIndexIDArray[kMuscleCurveCount];

// One clip curve's value at the clip's start time and at its stop time.
struct ValueDelta
{
    float m_Start;
    float m_Stop;

    static const char* GetTypeString() { return "ValueDelta"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};

struct alignas(16) ClipMuscleConstant
{
    human::HumanPose m_DeltaPose; // start pose minus stop pose
    math::xform m_StartX;         // root at the start time
    math::xform m_LeftFootStartX; // goals at the start time, relative to the root
    math::xform m_RightFootStartX;
    math::float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime;
    float m_StopTime;
    float m_OrientationOffsetY; // degrees
    float m_Level;
    float m_CycleOffset;
    float m_AverageAngularSpeed;            // radians per second
    SInt32 m_IndexArray[kMuscleCurveCount]; // clip curve per muscle curve, or -1
    UInt32 m_ValueArrayCount;
    OffsetPtr<ValueDelta> m_ValueArrayDelta; // one per clip curve
    bool m_Mirror;
    bool m_LoopTime;
    bool m_LoopBlend;
    bool m_LoopBlendOrientation;
    bool m_LoopBlendPositionY;
    bool m_LoopBlendPositionXZ;
    bool m_KeepOriginalOrientation;
    bool m_KeepOriginalPositionY;
    bool m_KeepOriginalPositionXZ;
    bool m_HeightFromFeet;

    ClipMuscleConstant();

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_DeltaPose, "m_DeltaPose");
        transfer.Transfer(m_StartX, "m_StartX");
        transfer.Transfer(m_LeftFootStartX, "m_LeftFootStartX");
        transfer.Transfer(m_RightFootStartX, "m_RightFootStartX");
        transfer.Transfer(m_AverageSpeed, "m_AverageSpeed");
        transfer.Transfer(m_Clip, "m_Clip");
        transfer.Transfer(m_StartTime, "m_StartTime");
        transfer.Transfer(m_StopTime, "m_StopTime");
        transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
        transfer.Transfer(m_Level, "m_Level");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
        TransferBlobStaticArray(transfer, m_IndexArray, "m_IndexArray");
        TransferBlobCount(transfer, m_ValueArrayCount, "m_ValueArrayCount");
        TransferBlobArray(transfer, m_ValueArrayDelta, m_ValueArrayCount, "m_ValueArrayDelta");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Transfer(m_LoopTime, "m_LoopTime");
        transfer.Transfer(m_LoopBlend, "m_LoopBlend");
        // Data of version 1 had no loop-time flag of its own: the loop blend
        // stood for both.
        if (transfer.IsVersionSmallerOrEqual(1))
            m_LoopTime = m_LoopBlend;
        KeepLowestBit(m_LoopTime);
        transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
        transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
        transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
        transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
        transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
        transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
        transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
        transfer.Align();
    }

private:
    // A stored byte other than 0 or 1 keeps only bit 0 (read as a byte, so
    // that no bool holding another value is ever loaded).
    static void KeepLowestBit(bool& flag)
    {
        unsigned char byte;
        std::memcpy(&byte, &flag, 1);
        byte &= 1u;
        std::memcpy(&flag, &byte, 1);
    }
};

struct ClipMuscleInput
{
    float m_Time;         // normalised: 1 is one clip length
    float m_PreviousTime; // normalised, at the previous evaluation
    SInt32 m_TargetIndex; // 0 root, 1 body, 2 and 3 the feet, 4 and 5 the hands
    float m_TargetTime;   // normalised; 1 when no target is asked for
    float m_Speed;        // negative plays backwards
    bool m_Mirror;        // combined with the constant's by exclusive or
    float m_CycleOffset;  // added to the constant's

    ClipMuscleInput() : m_Time(0), m_PreviousTime(0), m_TargetIndex(0), m_TargetTime(1), m_Speed(1), m_Mirror(false), m_CycleOffset(0) {}
};

// Table and lookups -----------------------------------------------------------------------

// Builds both tables; runs once before anything reads them.
void InitializeMuscleClipTables();
const char* GetMuscleCurveName(int index);
// The muscle curve of an identifier, else -1.
SInt32 FindMuscleIndex(UInt32 id);
// The position inside a transform group for indices up to 41, else -1.
SInt32 GetMuscleCurveTQIndex(int index);
float GetVectorCurveValue(const math::float4& v, int component);
float GetXformCurveValue(const math::xform& x, int component);
// The value muscle curve `index` has in the pose (0 past the table).
float GetMuscleCurveValue(const human::HumanPose& pose, const math::xform& motionX, int index);
bool GetMuscleCurveInMask(const bitset<59u>& mask, int index);
bool MuscleIndexIdSortFunction(const MuscleIndexId& a, const MuscleIndexId& b);

// Constant and input ------------------------------------------------------------------------

// The creation values around `clip`, one unfilled delta per clip curve. Null,
// with nothing kept, when the allocator has no memory.
ClipMuscleConstant* CreateClipMuscleConstant(Clip* clip, memory::Allocator& allocator);
// Gives back the deltas and the constant, not the clip; null is ignored.
void DestroyClipMuscleConstant(ClipMuscleConstant* constant, memory::Allocator& allocator);
UInt32 GetClipCurveCount(const ClipMuscleConstant& constant);
bool HasMotionCurves(const ClipMuscleConstant& constant);
bool HasRootCurves(const ClipMuscleConstant& constant);
ClipMuscleInput* CreateClipMuscleInput(const ClipMuscleConstant* constant, memory::Allocator& allocator);
void DestroyClipMuscleInput(ClipMuscleInput* input, memory::Allocator& allocator);

// What a loader checks once: the clip set and valid, every mapped curve
// below its curve count and one delta per curve.
bool IsClipMuscleConstantValid(const ClipMuscleConstant& constant);

// Time and curve reading --------------------------------------------------------------------

// A normalised time (plus the cycle offset when looping) as clip time in
// seconds; the parts of the sum keep its sign.
float ComputeClipTime(float normalizedTimeIn, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                      float& normalizedTimeOut, float& normalizedTimeInt);
// A group's transform at a clip time: missing curves read 0 (rotation w 1),
// the rotation normalised, the scale 1.
math::xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float time);
math::xform EvaluateRoot(const ClipMuscleConstant& constant, ClipMemory& memory, float time);
math::xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float time, int goalIndex);
// The same at the start or stop, from the precomputed deltas.
math::xform GetMotionStartX(const ClipMuscleConstant& constant);
math::xform GetMotionStopX(const ClipMuscleConstant& constant);
math::xform GetRootStartX(const ClipMuscleConstant& constant);
math::xform GetRootStopX(const ClipMuscleConstant& constant);
// The root, the goals' transforms (their scales kept) and the muscles from
// clip-curve values, or from the deltas' start values; other pose members
// stay as they were.
void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose);
void GetHumanPose(const ClipMuscleConstant& constant, const ValueDelta* deltas, human::HumanPose& pose);

// Precomputation -----------------------------------------------------------------------------

void InitClipMuscleDeltaValues(ClipMuscleConstant& constant);
void InitClipMuscleDeltaPose(ClipMuscleConstant& constant);
void ComputeClipMuscleDeltaPose(const ClipMuscleConstant& constant, float startTime, float stopTime, human::HumanPose& deltaPose,
                                math::xform& startX, math::xform& leftFootStartX, math::xform& rightFootStartX,
                                memory::Allocator& allocator);
} // namespace animation
} // namespace gaitrix

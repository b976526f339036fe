// Writers of the animation core's clip parts from keyframed curves: the
// streamed part (cubic pieces of many curves sorted into frames of equal
// time) and the dense part (curves sampled at a fixed rate into a
// frame-major table). Results come from the caller's animation-core
// allocator; scratch memory is temporary.
#pragma once

#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/generic/Memory.h"

// One cubic piece of one curve: from `time` on the value is
// ((a u + b) u + c) u + d with u = t - time.
struct BuildCurveKey
{
    float time;
    int32_t curveIndex;
    float coefficients[4];
};

struct StreamedClipBuilder
{
    dynamic_array<BuildCurveKey> keys{kMemTempAlloc};
    uint32_t curveCount = 0;
};

StreamedClipBuilder* CreateStreamedClipBuilder(uint32_t curveCount, uint32_t keyReserve);
void DestroyStreamedClipBuilder(StreamedClipBuilder* builder);
// The pieces of every component of the curve (n >= 1 keys), component c as
// curve index first + c: a flat piece from the lowest float, one per
// segment, and a flat piece at the last key.
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int first, const AnimationCurveTpl<float>& curve);
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int first, const AnimationCurveTpl<Vector3f>& curve);
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int first, const AnimationCurveTpl<Quaternionf>& curve);
// A stepped curve of integers.
void AddIntegerCurveToStreamedClip(StreamedClipBuilder& builder, int curveIndex, const float* times, const int32_t* values, int count);
template <class T>
void ConvertCacheToBuildKeys(const typename AnimationCurveTpl<T>::Cache& cache, int curveIndex, StreamedClipBuilder& builder);
// Sorts the pieces by time then curve index and packs one frame per run of
// equal times, ending with the (+infinity, 0) frame.
void CreateStreamClipConstant(StreamedClipBuilder& builder, gaitrix::animation::StreamedClip& clip, gaitrix::memory::Allocator& allocator);

// Frames for (end - begin) * rate rounded up (at least 1); false (nothing
// allocated) when frames x curves does not fit the stored counts.
bool CreateDenseClip(gaitrix::animation::DenseClip& clip, uint32_t curveCount, float begin, float end, float sampleRate,
                     gaitrix::memory::Allocator& allocator);
// Each frame's clamped value of every component at first + c.
void AddCurveToDenseClip(gaitrix::animation::DenseClip& clip, int first, AnimationCurveTpl<float>& curve);
void AddCurveToDenseClip(gaitrix::animation::DenseClip& clip, int first, AnimationCurveTpl<Vector3f>& curve);
void AddCurveToDenseClip(gaitrix::animation::DenseClip& clip, int first, AnimationCurveTpl<Quaternionf>& curve);

namespace gaitrix
{
namespace animation
{
struct ClipMuscleConstant;
}
} // namespace gaitrix

// What a clip's muscle clip plays: its range, offsets and loop flags.
struct AnimationClipSettings
{
    float m_StartTime = 0.0f;
    float m_StopTime = 0.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = false;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;
    bool m_Mirror = false;
};

enum ClipOptType
{
    kInvalidCurve = -1,
    kStreamedClip = 0,
    kDenseClip = 1,
    kConstantClip = 2,
    kClipOptCount = 3,
};

// Classifies and collects a clip's curves (borrowed: the caller keeps them
// alive), prepares the counts and the muscle index table, and assembles the
// muscle clip with its bindings.
struct GaitrixClipBuilder
{
    struct Part
    {
        dynamic_array<const AnimationCurveTpl<Vector3f>*> positionCurves{kMemTempAlloc};
        dynamic_array<const AnimationCurveTpl<Quaternionf>*> rotationCurves{kMemTempAlloc};
        dynamic_array<const AnimationCurveTpl<Vector3f>*> scaleCurves{kMemTempAlloc};
        dynamic_array<const AnimationCurveTpl<float>*> genericCurves{kMemTempAlloc};
        dynamic_array<const dynamic_array<PPtrKeyframe>*> pptrCurves{kMemTempAlloc};
        uint32_t valueCount = 0;
        uint32_t keyCount = 0;
        dynamic_array<OrvikEngine::Animation::GenericBinding> bindings{kMemTempAlloc};
    };

    GaitrixClipBuilder();

    int32_t muscleIndexArray[134];
    Part parts[kClipOptCount];
    uint32_t totalBindingCount = 0;
    uint32_t totalValueCount = 0;
    bool hasAnyCurves = false;
    float startTime;
    float stopTime;
    float sampleRate = 30.0f;
};

template <class T> ClipOptType ClassifyCurve(const AnimationCurveTpl<T>& curve, float sampleRate, bool forceStreamed);

void AddPositionCurveToClipBuilder(const AnimationCurveTpl<Vector3f>& curve, const OrvikStr& path, GaitrixClipBuilder& builder,
                                   bool forceStreamed);
void AddRotationCurveToClipBuilder(const AnimationCurveTpl<Quaternionf>& curve, const OrvikStr& path, GaitrixClipBuilder& builder,
                                   bool forceStreamed);
void AddScaleCurveToClipBuilder(const AnimationCurveTpl<Vector3f>& curve, const OrvikStr& path, GaitrixClipBuilder& builder,
                                bool forceStreamed);
void AddGenericCurveToClipBuilder(const AnimationCurveTpl<float>& curve, const OrvikEngine::Animation::GenericBinding& binding,
                                  GaitrixClipBuilder& builder, bool forceStreamed);
void AddPPtrCurveToClipBuilder(const dynamic_array<PPtrKeyframe>& keys, const OrvikEngine::Animation::GenericBinding& binding,
                               GaitrixClipBuilder& builder);
// The dense part's time range (0, 0 without dense curves).
void ComputeDenseClipRange(GaitrixClipBuilder& builder);
// False when there is nothing to build.
bool PrepareClipBuilder(GaitrixClipBuilder& builder);
// Null when the allocator runs out or a part cannot be made.
gaitrix::animation::ClipMuscleConstant* BuildMuscleClip(const GaitrixClipBuilder& builder, const AnimationClipSettings& settings,
                                                        bool computeMotion, OrvikEngine::Animation::AnimationClipBindingConstant& bindings,
                                                        gaitrix::memory::Allocator& allocator);
void AddMappedPPtrCurveToStreamedClip(StreamedClipBuilder& writer, int curveIndex,
                                      OrvikEngine::Animation::AnimationClipBindingConstant& bindings,
                                      const dynamic_array<PPtrKeyframe>& keys);
void PatchMuscleClipWithInfo(const AnimationClipSettings& settings, bool computeMotion, gaitrix::animation::ClipMuscleConstant& constant);
void CstToAnimationClipSettings(const gaitrix::animation::ClipMuscleConstant& constant, AnimationClipSettings& settings);

// Writers of the animation core's clip parts from keyframed curves: the
// streamed part (cubic pieces of many curves sorted into frames of equal
// time) and the dense part (curves sampled at a fixed rate into a
// frame-major table). Results come from the caller's animation-core
// allocator; scratch memory is temporary.
#pragma once

#include <cstdint>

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

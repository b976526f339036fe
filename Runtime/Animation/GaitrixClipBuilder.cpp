/*
 * Sorts keyframed curves into a streamed, a dense and a constant part and packs these into one
 * muscle clip. The add functions classify a curve and store its address with its binding;
 * PrepareClipBuilder then counts values, finds the dense time range and fills the muscle table;
 * BuildMuscleClip writes the parts from those numbers, so the three steps must run in that order.
 * Values are laid out part by part, and inside a part as positions, rotations, scales, generic
 * curves, then PPtr curves. Bindings keep the order of the add calls, so curves must be added in
 * that same kind order for bindings and values to line up.
 */
#include "Runtime/Animation/GaitrixClipBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/animation/MotionOutput.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"

namespace
{
// The lowest finite float. A piece placed here sorts ahead of ordinary key times, so a curve
// already has a value before its first key.
const float kLowestTime = -std::numeric_limits<float>::max();

// The argument only selects the overload; its value is not read. With CurveComponent this lets the
// templates below handle floats, vectors and quaternions as runs of 1, 3 or 4 scalar curves.
int ComponentCount(float)
{
    return 1;
}
int ComponentCount(const Vector3f&)
{
    return 3;
}
int ComponentCount(const Quaternionf&)
{
    return 4;
}
float CurveComponent(float v, int)
{
    return v;
}
float CurveComponent(const Vector3f& v, int c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
float CurveComponent(const Quaternionf& q, int c)
{
    return c == 0 ? q.x : c == 1 ? q.y : c == 2 ? q.z : q.w;
}

// Coefficients go from the cubic term down to the constant, so a flat piece is 0, 0, 0, value.
void AddKey(StreamedClipBuilder& builder, float time, int curveIndex, float a, float b, float c, float d)
{
    BuildCurveKey key;
    key.time = time;
    key.curveIndex = curveIndex;
    key.coefficients[0] = a;
    key.coefficients[1] = b;
    key.coefficients[2] = c;
    key.coefficients[3] = d;
    builder.keys.push_back(key);
}

// Turns n keys into n + 1 pieces per component: the lead-in, n - 1 segments and the closing hold.
// Keys at 0 and 1 with values 2 and 5 give a flat 2 from the lowest time, a cubic from 0 to 1 and
// a flat 5 from 1 on. A single key skips the segment loop and gives two flat pieces.
template <class T> void AddCurve(StreamedClipBuilder& builder, int first, const AnimationCurveTpl<T>& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    const int components = ComponentCount(curve.GetKey(0).value);
    // A first key already at the lowest time needs no lead-in; adding one would put two pieces of
    // the same curve into the same frame.
    if (curve.GetKey(0).time != kLowestTime)
        for (int c = 0; c < components; ++c)
            AddKey(builder, kLowestTime, first + c, 0, 0, 0, CurveComponent(curve.GetKey(0).value, c));
    typename AnimationCurveTpl<T>::Cache cache;
    for (int i = 1; i < n; ++i)
    {
        // The coefficients are relative to the left key, which is why the piece is stored at the
        // time of key i - 1.
        curve.CalculateCacheData(cache, i - 1, i, 0.0f);
        for (int c = 0; c < components; ++c)
            AddKey(builder, curve.GetKey(i - 1).time, first + c, CurveComponent(cache.coeff[0], c), CurveComponent(cache.coeff[1], c),
                   CurveComponent(cache.coeff[2], c), CurveComponent(cache.coeff[3], c));
    }
    // Without this hold the last segment's cubic would go on past the final key.
    for (int c = 0; c < components; ++c)
        AddKey(builder, curve.GetKey(n - 1).time, first + c, 0, 0, 0, CurveComponent(curve.GetKey(n - 1).value, c));
}

// Samples the curve at the clip's own frame times, so CreateDenseClip must have set the counts,
// rate, begin time and array first. The curve is not const because evaluating it may update its
// cache.
template <class T> void AddDense(gaitrix::animation::DenseClip& clip, int first, AnimationCurveTpl<T>& curve)
{
    // A clip made for zero curves has a null array, and an empty curve has no key to read a
    // component count from; both leave the clip unchanged.
    if (clip.m_SampleArray.IsNull() || curve.GetKeyCount() == 0)
        return;
    float* samples = clip.m_SampleArray.Get();
    const int components = ComponentCount(curve.GetKey(0).value);
    // The sum is taken in 64 bits so that it cannot wrap. A curve whose components do not all fit
    // in a row is skipped whole, as a partial write would spill into the next frame.
    if (first < 0 || uint64_t(first) + components > clip.m_CurveCount)
        return;
    for (int k = 0; k < clip.m_FrameCount; ++k)
    {
        // Frame 15 at a rate of 30 with a begin time of 1 is sampled at 1.5.
        const float time = static_cast<float>(k) / clip.m_SampleRate + clip.m_BeginTime;
        // The clip's range can be wider than this curve's, so frames outside the curve's keys take
        // its clamped end value.
        const T value = curve.EvaluateClamp(time);
        for (int c = 0; c < components; ++c)
            samples[size_t(k) * clip.m_CurveCount + first + c] = CurveComponent(value, c);
    }
}
} // namespace

// The builder comes from the temporary allocator and must go back through
// DestroyStreamedClipBuilder, which frees it under the same label. The reserve is only a hint; the
// key array grows beyond it.
StreamedClipBuilder* CreateStreamedClipBuilder(uint32_t curveCount, uint32_t keyReserve)
{
    StreamedClipBuilder* builder = ORVIK_NEW(StreamedClipBuilder, kMemTempAlloc)();
    builder->curveCount = curveCount;
    builder->keys.reserve(keyReserve);
    return builder;
}

void DestroyStreamedClipBuilder(StreamedClipBuilder* builder)
{
    ORVIK_DELETE(builder, kMemTempAlloc);
}

void AddCurveToStreamedClip(StreamedClipBuilder& builder, int first, const AnimationCurveTpl<float>& curve)
{
    AddCurve(builder, first, curve);
}
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int first, const AnimationCurveTpl<Vector3f>& curve)
{
    AddCurve(builder, first, curve);
}
void AddCurveToStreamedClip(StreamedClipBuilder& builder, int first, const AnimationCurveTpl<Quaternionf>& curve)
{
    AddCurve(builder, first, curve);
}

// Flat pieces make the value step at each key. The first time is replaced by the lowest float, so
// times[0] is never read: times 0.5 and 1 with values 4 and 5 give 4 up to 1 and 5 from there.
// Values are stored as floats, which hold integers exactly up to 16777216.
void AddIntegerCurveToStreamedClip(StreamedClipBuilder& builder, int curveIndex, const float* times, const int32_t* values, int count)
{
    for (int j = 0; j < count; ++j)
        AddKey(builder, j == 0 ? kLowestTime : times[j], curveIndex, 0, 0, 0, static_cast<float>(values[j]));
}

template <class T>
void ConvertCacheToBuildKeys(const typename AnimationCurveTpl<T>::Cache& cache, int curveIndex, StreamedClipBuilder& builder)
{
    AddKey(builder, cache.startTime, curveIndex, cache.coeff[0], cache.coeff[1], cache.coeff[2], cache.coeff[3]);
}
// AddKey takes scalar coefficients, so the template only fits float curves, and this is the one
// instance other sources can link to.
template void ConvertCacheToBuildKeys<float>(const AnimationCurveTpl<float>::Cache&, int, StreamedClipBuilder&);

// Sorts the builder's keys in place, counts the frames to size the array exactly, then writes them
// in a second pass. If the allocation fails the clip is left with null data and a zero count.
void CreateStreamClipConstant(StreamedClipBuilder& builder, gaitrix::animation::StreamedClip& clip, gaitrix::memory::Allocator& allocator)
{
    dynamic_array<BuildCurveKey>& keys = builder.keys;
    std::sort(keys.begin(), keys.end(),
              [](const BuildCurveKey& a, const BuildCurveKey& b)
              { return a.time < b.time || (a.time == b.time && a.curveIndex < b.curveIndex); });
    // Starts at 1 for the closing frame, so a builder without keys still produces two words.
    size_t frames = 1;
    for (size_t i = 0; i < keys.size(); ++i)
        if (i == 0 || keys[i].time != keys[i - 1].time)
            ++frames;
    // A frame header takes two words (time, count) and a piece five (curve index, four
    // coefficients). Two curves with pieces at the same three times give 4 frames and 6 pieces: 4
    // * 2 + 6 * 5 = 38 words.
    const size_t words = frames * 2 + keys.size() * 5;
    uint32_t* data = gaitrix::memory::ConstructArray<uint32_t>(words, allocator);
    clip.curveCount = builder.curveCount;
    clip.dataCount = data != nullptr ? static_cast<uint32_t>(words) : 0;
    clip.data = data;
    if (data == nullptr)
        return;
    size_t at = 0;
    // Copies raw bits, so floats and integers share the word array without conversion or aliasing
    // trouble. Each call advances the position, so the calls must add up to the count computed
    // above.
    auto put = [&](const void* word) { std::memcpy(&data[at++], word, 4); };
    for (size_t i = 0; i < keys.size();)
    {
        // Finds the end of the run of equal times first, because the piece count is written ahead
        // of the pieces. The inner loop then moves i to the next run.
        size_t end = i;
        while (end < keys.size() && keys[end].time == keys[i].time)
            ++end;
        const int32_t count = static_cast<int32_t>(end - i);
        put(&keys[i].time);
        put(&count);
        for (; i < end; ++i)
        {
            put(&keys[i].curveIndex);
            for (float coefficient : keys[i].coefficients)
                put(&coefficient);
        }
    }
    // No finite time reaches this frame, so it marks the end of the data.
    const float infinity = std::numeric_limits<float>::infinity();
    const int32_t none = 0;
    put(&infinity);
    put(&none);
}

bool CreateDenseClip(gaitrix::animation::DenseClip& clip, uint32_t curveCount, float begin, float end, float sampleRate,
                     gaitrix::memory::Allocator& allocator)
{
    // The number added is the largest float below one. For a whole count of one or more the float
    // sum rounds up to the next integer, so 1 second at 30 gives 31 frames, the last one exactly
    // at the end. A length of 30.5 frames also gives 31, and an empty range gives 1.
    float f = (end - begin) * sampleRate;
    if (f >= 0.0f)
        f += 0.99999994f;
    // The upper bound keeps the cast defined. A NaN or a huge length falls back to 1 here and is
    // then refused by the test on f below.
    const uint64_t frames = f >= 1.0f && f < 4294967296.0f ? static_cast<uint64_t>(f) : 1;
    const uint64_t samples = frames * curveCount;
    // Counts are 32-bit; a range that is not a number or too long for them
    // is refused.
    if (!(f < 2147483648.0f) || samples > 0xFFFFFFFFu)
    {
        ErrorString(Format("A dense clip of %g frames and %u curves does not fit its stored counts", static_cast<double>(f), curveCount));
        return false;
    }
    clip.m_FrameCount = static_cast<int32_t>(frames);
    clip.m_CurveCount = curveCount;
    clip.m_SampleRate = sampleRate;
    clip.m_BeginTime = begin;
    clip.m_SampleArrayCount = static_cast<uint32_t>(samples);
    // With no curves the array stays null while the frame count is still at least 1; AddDense
    // checks for the null.
    clip.m_SampleArray = samples > 0 ? gaitrix::memory::ConstructArray<float>(samples, allocator) : nullptr;
    if (samples > 0 && clip.m_SampleArray.IsNull())
    {
        clip.m_SampleArrayCount = 0;
        return false;
    }
    return true;
}

void AddCurveToDenseClip(gaitrix::animation::DenseClip& clip, int first, AnimationCurveTpl<float>& curve)
{
    AddDense(clip, first, curve);
}
void AddCurveToDenseClip(gaitrix::animation::DenseClip& clip, int first, AnimationCurveTpl<Vector3f>& curve)
{
    AddDense(clip, first, curve);
}
void AddCurveToDenseClip(gaitrix::animation::DenseClip& clip, int first, AnimationCurveTpl<Quaternionf>& curve)
{
    AddDense(clip, first, curve);
}

// ---------------------------------------------------------------------------
// The clip builder

using OrvikEngine::Animation::AnimationClipBindingConstant;
using OrvikEngine::Animation::GenericBinding;

namespace
{
float SquaredDistance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}
float SquaredLength(const Vector3f& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
float SquaredDistance(const Quaternionf& a, const Quaternionf& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z, w = a.w - b.w;
    return x * x + y * y + z * z + w * w;
}
float SquaredLength(const Quaternionf& q)
{
    return q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
}

// The limit is on the squared distance, so 1e-12 means a distance of 1e-6, the same tolerance the
// float overload uses directly.
bool SameValue(const Vector3f& value, const Vector3f& first)
{
    return SquaredDistance(value, first) <= 1e-12f;
}
// A quaternion and its negation are the same rotation, so a key that only flips sign still counts
// as unchanged.
bool SameValue(const Quaternionf& value, const Quaternionf& first)
{
    const Quaternionf negated(-first.x, -first.y, -first.z, -first.w);
    return SquaredDistance(value, first) <= 1e-12f || SquaredDistance(value, negated) <= 1e-12f;
}
bool SameValue(float value, float first)
{
    return std::fabs(value - first) <= 1e-6f;
}
bool Flat(const Vector3f& slope)
{
    return SquaredLength(slope) <= 1e-12f;
}
bool Flat(const Quaternionf& slope)
{
    return SquaredLength(slope) <= 1e-12f;
}
bool Flat(float slope)
{
    return std::fabs(slope) <= 1e-6f;
}

template <class T> bool IsFinite(const T& value)
{
    for (int c = 0; c < ComponentCount(value); ++c)
        if (!std::isfinite(CurveComponent(value, c)))
            return false;
    return true;
}

template <class T> int KeyCount(const dynamic_array<const AnimationCurveTpl<T>*>& curves)
{
    int keys = 0;
    for (const AnimationCurveTpl<T>* curve : curves)
        keys += curve->GetKeyCount();
    return keys;
}

// Must be called together with the push of the curve itself, into the same part, so that each
// stored curve has one binding.
void AddTransformCurve(GaitrixClipBuilder& builder, ClipOptType type, const OrvikStr& path, int kind)
{
    GenericBinding binding;
    OrvikEngine::Animation::CreateTransformBinding(path, kind, binding);
    builder.parts[type].bindings.push_back(binding);
}

// Reading key 0 is valid because ClassifyCurve rejects empty curves before they reach a part.
template <class T> void WriteConstant(float* data, int at, const AnimationCurveTpl<T>& curve)
{
    const T& value = curve.GetKey(0).value;
    for (int c = 0; c < ComponentCount(value); ++c)
        data[at + c] = CurveComponent(value, c);
}
} // namespace

// Starts with an empty, inverted time range and with -1 in the muscle table, meaning that no curve
// drives the slot.
GaitrixClipBuilder::GaitrixClipBuilder()
    : startTime(std::numeric_limits<float>::infinity()), stopTime(-std::numeric_limits<float>::infinity())
{
    std::fill(muscleIndexArray, muscleIndexArray + 134, -1);
}

// Picks the cheapest part that can hold the curve. The constant test comes first, so even a curve
// forced to be streamed is stored as one value when it does not move. kInvalidCurve is -1, so
// callers must test for it before indexing parts.
template <class T> ClipOptType ClassifyCurve(const AnimationCurveTpl<T>& curve, float sampleRate, bool forceStreamed)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return kInvalidCurve;
    const T& first = curve.GetKey(0).value;
    bool constant = true;
    for (int i = 0; i < n && constant; ++i)
    {
        const KeyframeTpl<T>& key = curve.GetKey(i);
        // Equal values are not enough: two equal keys with sloped tangents still bulge between
        // them, so both slopes must be flat as well. Infinite slopes fail this test.
        constant = SameValue(key.value, first) && Flat(key.inSlope) && Flat(key.outSlope);
    }
    if (constant)
        return kConstantClip;
    if (forceStreamed)
        return kStreamedClip;
    // A non-finite slope marks a step, which sampling at a fixed rate would blur; a streamed piece
    // keeps its exact time.
    for (int i = 0; i < n; ++i)
        if (!IsFinite(curve.GetKey(i).inSlope) || !IsFinite(curve.GetKey(i).outSlope))
            return kStreamedClip;
    // Keys closer than one frame would be lost between samples. The 0.0005 slack absorbs rounding
    // in key times: at a rate of 30 a gap of 0.033 stays dense, while 0.0328 is streamed.
    for (int i = 1; i < n; ++i)
        if (std::fabs(curve.GetKey(i).time - curve.GetKey(i - 1).time) - 1.0f / sampleRate < -0.0005f)
            return kStreamedClip;
    return kDenseClip;
}
// The template body is only in this source, so these instances are what other callers link to.
template ClipOptType ClassifyCurve<float>(const AnimationCurveTpl<float>&, float, bool);
template ClipOptType ClassifyCurve<Vector3f>(const AnimationCurveTpl<Vector3f>&, float, bool);
template ClipOptType ClassifyCurve<Quaternionf>(const AnimationCurveTpl<Quaternionf>&, float, bool);

void AddPositionCurveToClipBuilder(const AnimationCurveTpl<Vector3f>& curve, const OrvikStr& path, GaitrixClipBuilder& builder,
                                   bool forceStreamed)
{
    const ClipOptType type = ClassifyCurve(curve, builder.sampleRate, forceStreamed);
    if (type == kInvalidCurve)
        return;
    // Only the address is kept, so the curve must stay alive and in place until BuildMuscleClip
    // has run.
    builder.parts[type].positionCurves.push_back(&curve);
    AddTransformCurve(builder, type, path, 1);
}

void AddRotationCurveToClipBuilder(const AnimationCurveTpl<Quaternionf>& curve, const OrvikStr& path, GaitrixClipBuilder& builder,
                                   bool forceStreamed)
{
    const ClipOptType type = ClassifyCurve(curve, builder.sampleRate, forceStreamed);
    if (type == kInvalidCurve)
        return;
    builder.parts[type].rotationCurves.push_back(&curve);
    AddTransformCurve(builder, type, path, 2);
}

void AddScaleCurveToClipBuilder(const AnimationCurveTpl<Vector3f>& curve, const OrvikStr& path, GaitrixClipBuilder& builder,
                                bool forceStreamed)
{
    const ClipOptType type = ClassifyCurve(curve, builder.sampleRate, forceStreamed);
    if (type == kInvalidCurve)
        return;
    builder.parts[type].scaleCurves.push_back(&curve);
    AddTransformCurve(builder, type, path, 3);
}

void AddGenericCurveToClipBuilder(const AnimationCurveTpl<float>& curve, const GenericBinding& binding, GaitrixClipBuilder& builder,
                                  bool forceStreamed)
{
    const ClipOptType type = ClassifyCurve(curve, builder.sampleRate, forceStreamed);
    // Tested before the empty-curve check, so an empty curve on a Transform also gives the
    // warning.
    if (binding.classID == CLASS_Transform)
    {
        WarningString("Cannot bind generic curve on Transform component, only position, rotation and scale curve are supported.");
        return;
    }
    if (type == kInvalidCurve)
        return;
    builder.parts[type].genericCurves.push_back(&curve);
    builder.parts[type].bindings.push_back(binding);
}

// Object references cannot be interpolated, so these curves go straight to the streamed part
// without classification. Empty key lists and Transform bindings are dropped silently.
void AddPPtrCurveToClipBuilder(const dynamic_array<PPtrKeyframe>& keys, const GenericBinding& binding, GaitrixClipBuilder& builder)
{
    if (keys.empty() || binding.classID == CLASS_Transform)
        return;
    builder.parts[kStreamedClip].pptrCurves.push_back(&keys);
    builder.parts[kStreamedClip].bindings.push_back(binding);
}

// Takes the union of the dense curves' ranges: 0 to 1 and 0.5 to 3 give 0 to 3. The other parts
// are left out because streamed pieces carry their own times and constants have none.
void ComputeDenseClipRange(GaitrixClipBuilder& builder)
{
    const GaitrixClipBuilder::Part& dense = builder.parts[kDenseClip];
    float start = std::numeric_limits<float>::infinity(), stop = -std::numeric_limits<float>::infinity();
    auto widen = [&](std::pair<float, float> range)
    {
        start = std::min(start, range.first);
        stop = std::max(stop, range.second);
    };
    for (auto* curve : dense.positionCurves)
        widen(curve->GetRange());
    for (auto* curve : dense.rotationCurves)
        widen(curve->GetRange());
    for (auto* curve : dense.scaleCurves)
        widen(curve->GetRange());
    for (auto* curve : dense.genericCurves)
        widen(curve->GetRange());
    builder.startTime = std::isfinite(start) ? start : 0.0f;
    builder.stopTime = std::isfinite(stop) ? stop : 0.0f;
}

// Call it after the last curve is added, since BuildMuscleClip sizes its arrays from these counts.
// The totals restart at zero on each call, but muscle slots filled earlier are not reset.
bool PrepareClipBuilder(GaitrixClipBuilder& builder)
{
    ComputeDenseClipRange(builder);
    builder.totalBindingCount = 0;
    builder.totalValueCount = 0;
    for (int t = 0; t < kClipOptCount; ++t)
    {
        GaitrixClipBuilder::Part& part = builder.parts[t];
        const uint32_t transformValues = 3 * part.positionCurves.size() + 4 * part.rotationCurves.size() + 3 * part.scaleCurves.size();
        part.valueCount = transformValues + part.genericCurves.size() + part.pptrCurves.size();
        uint32_t pptrKeys = 0;
        for (auto* keys : part.pptrCurves)
            pptrKeys += keys->size();
        part.keyCount = 3 * KeyCount(part.positionCurves) + 4 * KeyCount(part.rotationCurves) + 3 * KeyCount(part.scaleCurves) +
                        KeyCount(part.genericCurves) + pptrKeys;
        // Generic bindings are looked up behind the transform ones, which holds only if a part's
        // transform curves were added before its generic curves.
        const size_t firstGeneric = part.positionCurves.size() + part.rotationCurves.size() + part.scaleCurves.size();
        for (size_t j = 0; j < part.genericCurves.size(); ++j)
        {
            const GenericBinding& binding = part.bindings[firstGeneric + j];
            // The table has a slot per muscle-clip curve; an attribute beyond
            // it names no slot.
            if (OrvikEngine::Animation::IsMuscleBinding(binding) && binding.attribute < 134)
                builder.muscleIndexArray[binding.attribute] = static_cast<int32_t>(builder.totalValueCount + transformValues + j);
        }
        builder.totalBindingCount += part.bindings.size();
        builder.totalValueCount += part.valueCount;
    }
    return builder.totalValueCount != 0 || builder.hasAnyCurves;
}

// The curve's values are positions in the shared reference table, not the references themselves.
// If the table already has 3 entries, a curve with 2 keys appends two more and streams the values
// 3 and 4.
void AddMappedPPtrCurveToStreamedClip(StreamedClipBuilder& writer, int curveIndex, AnimationClipBindingConstant& bindings,
                                      const dynamic_array<PPtrKeyframe>& keys)
{
    const int32_t base = static_cast<int32_t>(bindings.pptrCurveMapping.size());
    dynamic_array<float> times(kMemTempAlloc);
    dynamic_array<int32_t> values(kMemTempAlloc);
    times.resize_uninitialized(keys.size());
    values.resize_uninitialized(keys.size());
    for (size_t j = 0; j < keys.size(); ++j)
    {
        bindings.pptrCurveMapping.push_back(keys[j].value);
        times[j] = keys[j].time;
        values[j] = base + static_cast<int32_t>(j);
    }
    AddIntegerCurveToStreamedClip(writer, curveIndex, times.data(), values.data(), static_cast<int>(keys.size()));
}

void PatchMuscleClipWithInfo(const AnimationClipSettings& settings, bool computeMotion, gaitrix::animation::ClipMuscleConstant& constant)
{
    constant.m_StartTime = settings.m_StartTime;
    constant.m_StopTime = settings.m_StopTime;
    constant.m_OrientationOffsetY = settings.m_OrientationOffsetY;
    constant.m_Level = settings.m_Level;
    constant.m_CycleOffset = settings.m_CycleOffset;
    constant.m_LoopTime = settings.m_LoopTime;
    constant.m_LoopBlend = settings.m_LoopBlend;
    constant.m_LoopBlendOrientation = settings.m_LoopBlendOrientation;
    constant.m_LoopBlendPositionY = settings.m_LoopBlendPositionY;
    constant.m_LoopBlendPositionXZ = settings.m_LoopBlendPositionXZ;
    constant.m_KeepOriginalOrientation = settings.m_KeepOriginalOrientation;
    constant.m_KeepOriginalPositionY = settings.m_KeepOriginalPositionY;
    constant.m_KeepOriginalPositionXZ = settings.m_KeepOriginalPositionXZ;
    constant.m_HeightFromFeet = settings.m_HeightFromFeet;
    constant.m_Mirror = settings.m_Mirror;
    // The init functions get the clip only through the constant, so the settings above must be
    // copied before they run. The delta values are computed even when motion is not.
    if (computeMotion)
    {
        gaitrix::animation::InitClipMuscleDeltaPose(constant);
        gaitrix::animation::InitClipMuscleAverageSpeed(constant, 20);
    }
    gaitrix::animation::InitClipMuscleDeltaValues(constant);
}

// Reverses the copy in PatchMuscleClipWithInfo. A setting added to one list must be added to the
// other, or it is lost on the way back.
void CstToAnimationClipSettings(const gaitrix::animation::ClipMuscleConstant& constant, AnimationClipSettings& settings)
{
    settings.m_StartTime = constant.m_StartTime;
    settings.m_StopTime = constant.m_StopTime;
    settings.m_OrientationOffsetY = constant.m_OrientationOffsetY;
    settings.m_Level = constant.m_Level;
    settings.m_CycleOffset = constant.m_CycleOffset;
    settings.m_LoopTime = constant.m_LoopTime;
    settings.m_LoopBlend = constant.m_LoopBlend;
    settings.m_LoopBlendOrientation = constant.m_LoopBlendOrientation;
    settings.m_LoopBlendPositionY = constant.m_LoopBlendPositionY;
    settings.m_LoopBlendPositionXZ = constant.m_LoopBlendPositionXZ;
    settings.m_KeepOriginalOrientation = constant.m_KeepOriginalOrientation;
    settings.m_KeepOriginalPositionY = constant.m_KeepOriginalPositionY;
    settings.m_KeepOriginalPositionXZ = constant.m_KeepOriginalPositionXZ;
    settings.m_HeightFromFeet = constant.m_HeightFromFeet;
    settings.m_Mirror = constant.m_Mirror;
}

// Relies on the counts, range and muscle table from PrepareClipBuilder. The bindings are rewritten
// before the first allocation, so they have changed even when null is returned.
gaitrix::animation::ClipMuscleConstant* BuildMuscleClip(const GaitrixClipBuilder& builder, const AnimationClipSettings& settings,
                                                        bool computeMotion, AnimationClipBindingConstant& bindings,
                                                        gaitrix::memory::Allocator& allocator)
{
    bindings.genericBindings.clear_dealloc();
    // Walks the parts in the same order in which PrepareClipBuilder numbered their values.
    for (int t = 0; t < kClipOptCount; ++t)
        for (const GenericBinding& binding : builder.parts[t].bindings)
            bindings.genericBindings.push_back(binding);
    bindings.pptrCurveMapping.clear_dealloc();

    const GaitrixClipBuilder::Part& streamedPart = builder.parts[kStreamedClip];
    const GaitrixClipBuilder::Part& densePart = builder.parts[kDenseClip];
    const GaitrixClipBuilder::Part& constantPart = builder.parts[kConstantClip];
    gaitrix::animation::Clip* clip = gaitrix::animation::CreateClipSimple(builder.totalValueCount, allocator);
    if (clip == nullptr)
        return nullptr;
    if (!gaitrix::animation::CreateConstantClip(clip->m_ConstantClip, constantPart.valueCount, allocator))
        return nullptr;
    if (!CreateDenseClip(clip->m_DenseClip, densePart.valueCount, builder.startTime, builder.stopTime, builder.sampleRate, allocator))
        return nullptr;

    // Constant part: the first key's value of each curve.
    float* constants = clip->m_ConstantClip.data.Get();
    int at = 0;
    if (constants != nullptr)
    {
        // The expression advances the offset and passes its old value, so curves are packed back
        // to back: two positions and a rotation start at 0, 3 and 6.
        for (auto* curve : constantPart.positionCurves)
            WriteConstant(constants, (at += 3) - 3, *curve);
        for (auto* curve : constantPart.rotationCurves)
            WriteConstant(constants, (at += 4) - 4, *curve);
        for (auto* curve : constantPart.scaleCurves)
            WriteConstant(constants, (at += 3) - 3, *curve);
        for (auto* curve : constantPart.genericCurves)
            WriteConstant(constants, (at += 1) - 1, *curve);
    }

    // Dense part: sampled (the evaluation caches are the builder's scratch).
    at = 0;
    // Offsets restart at zero because each part is addressed from its own first value; only the
    // muscle table uses clip-wide indices.
    for (auto* curve : densePart.positionCurves)
        AddCurveToDenseClip(clip->m_DenseClip, (at += 3) - 3, const_cast<AnimationCurveTpl<Vector3f>&>(*curve));
    for (auto* curve : densePart.rotationCurves)
        AddCurveToDenseClip(clip->m_DenseClip, (at += 4) - 4, const_cast<AnimationCurveTpl<Quaternionf>&>(*curve));
    for (auto* curve : densePart.scaleCurves)
        AddCurveToDenseClip(clip->m_DenseClip, (at += 3) - 3, const_cast<AnimationCurveTpl<Vector3f>&>(*curve));
    for (auto* curve : densePart.genericCurves)
        AddCurveToDenseClip(clip->m_DenseClip, (at += 1) - 1, const_cast<AnimationCurveTpl<float>&>(*curve));

    StreamedClipBuilder* writer = CreateStreamedClipBuilder(streamedPart.valueCount, streamedPart.keyCount);
    at = 0;
    for (auto* curve : streamedPart.positionCurves)
        AddCurveToStreamedClip(*writer, (at += 3) - 3, *curve);
    for (auto* curve : streamedPart.rotationCurves)
        AddCurveToStreamedClip(*writer, (at += 4) - 4, *curve);
    for (auto* curve : streamedPart.scaleCurves)
        AddCurveToStreamedClip(*writer, (at += 3) - 3, *curve);
    for (auto* curve : streamedPart.genericCurves)
        AddCurveToStreamedClip(*writer, (at += 1) - 1, *curve);
    // PPtr curves take the last indices of the part, after the generic ones, as counted in
    // PrepareClipBuilder. Their table was cleared above, so its positions start at 0.
    for (auto* keys : streamedPart.pptrCurves)
        AddMappedPPtrCurveToStreamedClip(*writer, (at += 1) - 1, bindings, *keys);
    // Packing copies the pieces into the caller's allocator, so the temporary writer can be
    // destroyed right after.
    CreateStreamClipConstant(*writer, clip->m_StreamedClip, allocator);
    DestroyStreamedClipBuilder(writer);

    gaitrix::animation::ClipMuscleConstant* constant = gaitrix::animation::CreateClipMuscleConstant(clip, allocator);
    if (constant == nullptr)
        return nullptr;
    // The table has to be in place before the patch call, whose init functions receive nothing but
    // the constant.
    std::copy(builder.muscleIndexArray, builder.muscleIndexArray + 134, constant->m_IndexArray);
    PatchMuscleClipWithInfo(settings, computeMotion, *constant);
    return constant;
}

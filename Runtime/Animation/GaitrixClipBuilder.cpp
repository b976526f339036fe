#include "Runtime/Animation/GaitrixClipBuilder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kLowestTime = -std::numeric_limits<float>::max();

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
float Component(float v, int)
{
    return v;
}
float Component(const Vector3f& v, int c)
{
    return c == 0 ? v.x : c == 1 ? v.y : v.z;
}
float Component(const Quaternionf& q, int c)
{
    return c == 0 ? q.x : c == 1 ? q.y : c == 2 ? q.z : q.w;
}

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

template <class T> void AddCurve(StreamedClipBuilder& builder, int first, const AnimationCurveTpl<T>& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    const int components = ComponentCount(curve.GetKey(0).value);
    if (curve.GetKey(0).time != kLowestTime)
        for (int c = 0; c < components; ++c)
            AddKey(builder, kLowestTime, first + c, 0, 0, 0, Component(curve.GetKey(0).value, c));
    typename AnimationCurveTpl<T>::Cache cache;
    for (int i = 1; i < n; ++i)
    {
        curve.CalculateCacheData(cache, i - 1, i, 0.0f);
        for (int c = 0; c < components; ++c)
            AddKey(builder, curve.GetKey(i - 1).time, first + c, Component(cache.coeff[0], c), Component(cache.coeff[1], c),
                   Component(cache.coeff[2], c), Component(cache.coeff[3], c));
    }
    for (int c = 0; c < components; ++c)
        AddKey(builder, curve.GetKey(n - 1).time, first + c, 0, 0, 0, Component(curve.GetKey(n - 1).value, c));
}

template <class T> void AddDense(gaitrix::animation::DenseClip& clip, int first, AnimationCurveTpl<T>& curve)
{
    if (clip.m_SampleArray.IsNull() || curve.GetKeyCount() == 0)
        return;
    float* samples = clip.m_SampleArray.Get();
    const int components = ComponentCount(curve.GetKey(0).value);
    if (first < 0 || uint64_t(first) + components > clip.m_CurveCount)
        return;
    for (int k = 0; k < clip.m_FrameCount; ++k)
    {
        const float time = static_cast<float>(k) / clip.m_SampleRate + clip.m_BeginTime;
        const T value = curve.EvaluateClamp(time);
        for (int c = 0; c < components; ++c)
            samples[size_t(k) * clip.m_CurveCount + first + c] = Component(value, c);
    }
}
} // namespace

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
template void ConvertCacheToBuildKeys<float>(const AnimationCurveTpl<float>::Cache&, int, StreamedClipBuilder&);

void CreateStreamClipConstant(StreamedClipBuilder& builder, gaitrix::animation::StreamedClip& clip, gaitrix::memory::Allocator& allocator)
{
    dynamic_array<BuildCurveKey>& keys = builder.keys;
    std::sort(keys.begin(), keys.end(),
              [](const BuildCurveKey& a, const BuildCurveKey& b)
              { return a.time < b.time || (a.time == b.time && a.curveIndex < b.curveIndex); });
    size_t frames = 1;
    for (size_t i = 0; i < keys.size(); ++i)
        if (i == 0 || keys[i].time != keys[i - 1].time)
            ++frames;
    const size_t words = frames * 2 + keys.size() * 5;
    uint32_t* data = gaitrix::memory::ConstructArray<uint32_t>(words, allocator);
    clip.curveCount = builder.curveCount;
    clip.dataCount = data != nullptr ? static_cast<uint32_t>(words) : 0;
    clip.data = data;
    if (data == nullptr)
        return;
    size_t at = 0;
    auto put = [&](const void* word) { std::memcpy(&data[at++], word, 4); };
    for (size_t i = 0; i < keys.size();)
    {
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
    const float infinity = std::numeric_limits<float>::infinity();
    const int32_t none = 0;
    put(&infinity);
    put(&none);
}

bool CreateDenseClip(gaitrix::animation::DenseClip& clip, uint32_t curveCount, float begin, float end, float sampleRate,
                     gaitrix::memory::Allocator& allocator)
{
    float f = (end - begin) * sampleRate;
    if (f >= 0.0f)
        f += 0.99999994f;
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

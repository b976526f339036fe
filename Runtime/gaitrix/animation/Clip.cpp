/*
 * Turns a clip and a time into one float per curve. EvaluateClip splits the output into streamed,
 * dense and constant ranges. For the streamed range it first scans the key stream up to the time,
 * which loads the current cubics into the ClipMemory, then evaluates them; the other two read the
 * clip directly. A seek changes the ClipMemory, which must have been created from the clip it is
 * used with. Sampling relies on well-formed data, so a clip from a loader has to pass IsClipValid
 * first.
 */
#include "Runtime/gaitrix/animation/Clip.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace gaitrix
{
namespace animation
{
namespace
{
const UInt32 kFrameHeaderWords = 2;
// Curve index and four coefficients. A frame of 3 keys thus takes 2 + 3 * 5 = 17 words.
const UInt32 kKeyWords = 5;

float WordAsFloat(UInt32 word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Keeps the sign visible to the validity check: a word of 0xFFFFFFFF becomes -1 and is refused as
// a count or an index.
SInt32 WordAsInt(UInt32 word)
{
    return static_cast<SInt32>(word);
}

float CubicAt(const CurveCache& cache, float time)
{
    const float u = time - cache.time;
    return ((cache.coeff[0] * u + cache.coeff[1]) * u + cache.coeff[2]) * u + cache.coeff[3];
}

void SampleDenseCurves(const DenseClip& clip, UInt32 count, float time, float* output);

// The first `count` curves of a seeked stream at the time.
void SampleCurveCaches(const CurveCache* caches, UInt32 count, float time, float* output)
{
    UInt32 i = 0;
    // Four curves a step, as lanes of one register.
    const __m128 t = _mm_set1_ps(time);
    // For 10 curves this handles 0 to 7 and leaves i at 8, where the scalar loop takes over.
    for (; i + 4 <= count; i += 4)
    {
        const CurveCache* c = caches + i;
        const __m128 u = _mm_sub_ps(t, _mm_setr_ps(c[0].time, c[1].time, c[2].time, c[3].time));
        const __m128 a = _mm_setr_ps(c[0].coeff[0], c[1].coeff[0], c[2].coeff[0], c[3].coeff[0]);
        const __m128 b = _mm_setr_ps(c[0].coeff[1], c[1].coeff[1], c[2].coeff[1], c[3].coeff[1]);
        const __m128 cc = _mm_setr_ps(c[0].coeff[2], c[1].coeff[2], c[2].coeff[2], c[3].coeff[2]);
        const __m128 d = _mm_setr_ps(c[0].coeff[3], c[1].coeff[3], c[2].coeff[3], c[3].coeff[3]);
        // Same Horner order as CubicAt; change both together, or a curve's value would depend on
        // its position in the clip.
        const __m128 value = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(a, u), b), u), cc), u), d);
        _mm_storeu_ps(output + i, value);
    }
    for (; i < count; ++i)
        output[i] = CubicAt(caches[i], time);
}
} // namespace

// Minus infinity lies before every finite time, so the first seek scans forward from offset 0
// without a rewind.
StreamedClipMemory::StreamedClipMemory()
    : m_CurveCaches(nullptr), m_CacheCount(0), m_Time(-std::numeric_limits<float>::infinity()), m_ReadOffset(0)
{
}

// Records -------------------------------------------------------------------------------

Clip* CreateClipSimple(UInt32, memory::Allocator& allocator)
{
    return memory::Construct<Clip>(allocator);
}

void DestroyClip(Clip* clip, memory::Allocator& allocator)
{
    if (clip == nullptr)
        return;
    DestroyStreamedClip(clip->m_StreamedClip, allocator);
    DestroyDenseClip(clip->m_DenseClip, allocator);
    DestroyConstantClip(clip->m_ConstantClip, allocator);
    memory::Destroy(clip, allocator);
}

ClipMemory* CreateClipMemory(const Clip* clip, memory::Allocator& allocator)
{
    return CreateClipMemory(clip, static_cast<int>(GetClipCurveCount(*clip)), allocator);
}

ClipMemory* CreateClipMemory(const Clip* clip, int totalCurveCount, memory::Allocator& allocator)
{
    ClipMemory* memory = memory::Construct<ClipMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    const SInt64 sampled = SInt64(clip->m_StreamedClip.curveCount) + clip->m_DenseClip.m_CurveCount;
    // With 4 streamed, 3 dense and 5 constant curves, a total of 9 gives 9 - 7 = 2 constants, a
    // total of 5 gives 0 and one of 20 gives 5. Signed 64-bit arithmetic lets the difference go
    // below zero rather than wrap.
    const SInt64 constants = std::min<SInt64>(std::max<SInt64>(SInt64(totalCurveCount) - sampled, 0), clip->m_ConstantClip.dataCount);
    memory->m_ConstantCount = static_cast<UInt32>(constants);
    if (!CreateStreamedClipMemory(clip->m_StreamedClip, memory->m_StreamedClipCache, allocator))
    {
        memory::Destroy(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    DestroyStreamedClipMemory(memory->m_StreamedClipCache, allocator);
    memory::Destroy(memory, allocator);
}

ClipOutput* CreateClipOutput(const Clip* clip, memory::Allocator& allocator)
{
    return CreateClipOutput(static_cast<int>(GetClipCurveCount(*clip)), allocator);
}

ClipOutput* CreateClipOutput(int count, memory::Allocator& allocator)
{
    ClipOutput* output = memory::Construct<ClipOutput>(allocator);
    // A count of zero or less still yields an output, with null values and count 0; null therefore
    // means that memory ran out.
    if (output == nullptr || count <= 0)
        return output;
    output->m_Values = static_cast<float*>(allocator.Allocate(size_t(count) * sizeof(float), alignof(float)));
    if (output->m_Values == nullptr)
    {
        memory::Destroy(output, allocator);
        return nullptr;
    }
    output->m_Count = UInt32(count);
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_Values);
    memory::Destroy(output, allocator);
}

UInt32 GetClipCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.dataCount;
}

// Loader checks ----------------------------------------------------------------------------

bool IsStreamedClipValid(const StreamedClip& clip)
{
    if (clip.dataCount == 0)
        return clip.curveCount == 0;
    if (clip.data.IsNull())
        return false;
    const UInt32* words = clip.data.Get();
    const UInt32 count = clip.dataCount;
    UInt32 at = 0;
    float previous = -std::numeric_limits<float>::infinity();
    for (;;)
    {
        // at never exceeds count here, so the unsigned subtraction cannot wrap.
        if (count - at < kFrameHeaderWords)
            return false;
        const float time = WordAsFloat(words[at]);
        const SInt32 keys = WordAsInt(words[at + 1]);
        // Written as a negation so that a time that is not a number fails too. Equal times pass.
        if (!(time >= previous) || keys < 0)
            return false;
        at += kFrameHeaderWords;
        // Widened because keys times 5 can exceed 32 bits. With 12 words left, 2 keys (10 words)
        // fit and 3 (15) do not.
        if (UInt64(keys) * kKeyWords > count - at)
            return false;
        for (SInt32 k = 0; k < keys; ++k, at += kKeyWords)
        {
            // SeekClip later indexes the cache array with this value directly.
            const SInt32 curve = WordAsInt(words[at]);
            if (curve < 0 || UInt32(curve) >= clip.curveCount)
                return false;
        }
        // The closing frame must use up the words exactly: a stream with a single key is 2 + 5 + 2
        // = 9 words.
        if (time == std::numeric_limits<float>::infinity())
            return keys == 0 && at == count;
        previous = time;
    }
}

bool IsDenseClipValid(const DenseClip& clip)
{
    if (clip.m_FrameCount < 0)
        return false;
    // DenseFrames clamps to m_FrameCount - 1, which would be -1 with no frames.
    if (clip.m_CurveCount != 0 && clip.m_FrameCount < 1)
        return false;
    // The sign was checked above, so the cast keeps the value, and 64 bits hold the largest
    // product. 30 frames of 4 curves need exactly 120 samples.
    if (UInt64(UInt32(clip.m_FrameCount)) * clip.m_CurveCount != clip.m_SampleArrayCount)
        return false;
    return clip.m_SampleArrayCount == 0 || !clip.m_SampleArray.IsNull();
}

bool IsClipValid(const Clip& clip)
{
    const bool constants = clip.m_ConstantClip.dataCount == 0 || !clip.m_ConstantClip.data.IsNull();
    const UInt64 total = UInt64(clip.m_StreamedClip.curveCount) + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.dataCount;
    // The total must fit an int, because the create and SampleClipAtIndex functions take counts
    // and indices as int.
    return constants && total <= UInt64(std::numeric_limits<SInt32>::max()) && IsStreamedClipValid(clip.m_StreamedClip) &&
           IsDenseClipValid(clip.m_DenseClip);
}

// Evaluation ------------------------------------------------------------------------------

void EvaluateClip(const Clip* clip, const ClipInput* input, ClipMemory* memory, ClipOutput* output)
{
    float* values = output->m_Values;
    const UInt32 capacity = output->m_Count;
    const UInt32 streamed = std::min(clip->m_StreamedClip.curveCount, capacity);
    // Each part gets what the earlier ones left, so no subtraction wraps. With room for 6 floats,
    // 4 streamed, 3 dense and 5 constant curves become 4, 2 and 0.
    const UInt32 dense = std::min(clip->m_DenseClip.m_CurveCount, capacity - streamed);
    const UInt32 constants = std::min(memory->m_ConstantCount, capacity - streamed - dense);
    // Empty parts are skipped, as their data pointers may be null.
    if (streamed > 0)
    {
        SeekClip(clip->m_StreamedClip, memory->m_StreamedClipCache, input->m_Time);
        SampleCurveCaches(memory->m_StreamedClipCache.m_CurveCaches, std::min(streamed, memory->m_StreamedClipCache.m_CacheCount),
                          input->m_Time, values);
    }
    if (dense > 0)
        SampleDenseCurves(clip->m_DenseClip, dense, input->m_Time, values + streamed);
    if (constants > 0)
        SampleClip(clip->m_ConstantClip, constants, values + streamed + dense);
}

float EvaluateClipAtIndex(const Clip* clip, const ClipInput* input, ClipMemory* memory, UInt32 index)
{
    const UInt32 streamed = clip->m_StreamedClip.curveCount;
    const UInt32 dense = clip->m_DenseClip.m_CurveCount;
    if (index < streamed)
        return SampleClipAtIndex(clip->m_StreamedClip, memory->m_StreamedClipCache, int(index), input->m_Time);
    // With 4 streamed and 3 dense curves, index 5 is dense curve 1 and index 8 is constant curve
    // 1. The caller keeps index below GetClipCurveCount.
    if (index - streamed < dense)
        return SampleClipAtIndex(clip->m_DenseClip, int(index - streamed), input->m_Time);
    return SampleClipAtIndex(clip->m_ConstantClip, int(index - streamed - dense));
}

// Streamed ------------------------------------------------------------------------------------

void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time)
{
    // Reading several curves one by one at the same time thus scans the stream once.
    if (time == memory.m_Time)
        return;
    // A step back rewinds, and so does any seek after a time that was not a
    // number, which no comparison would otherwise catch.
    if (!(memory.m_Time <= time))
    {
        memory.m_Time = -std::numeric_limits<float>::infinity();
        memory.m_ReadOffset = 0;
    }
    const UInt32* words = clip.data.Get();
    // The stream ends with a frame at +infinity, so the scan stops for any
    // finite time; the word count bounds it for a time of +infinity too.
    UInt32 at = memory.m_ReadOffset / sizeof(UInt32);
    // With frames at 0, 0.5 and 1, a seek to 0.6 applies the first two and stops at the third; a
    // later seek to 0.7 looks at that one header only. A time that is not a number fails the
    // comparison and applies nothing.
    while (at + kFrameHeaderWords <= clip.dataCount && WordAsFloat(words[at]) <= time)
    {
        const float frameTime = WordAsFloat(words[at]);
        const UInt32 keys = words[at + 1];
        const UInt32* key = words + at + kFrameHeaderWords;
        for (UInt32 k = 0; k < keys; ++k, key += kKeyWords)
        {
            // A later key replaces the curve's earlier segment; curves without a key in this frame
            // keep theirs.
            CurveCache& cache = memory.m_CurveCaches[key[0]];
            cache.time = frameTime;
            std::memcpy(cache.coeff, key + 1, sizeof(cache.coeff));
        }
        at += kFrameHeaderWords + kKeyWords * keys;
    }
    memory.m_Time = time;
    // Kept in bytes, hence the division on entry: word 17 is stored as 68.
    memory.m_ReadOffset = at * UInt32(sizeof(UInt32));
}

void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output)
{
    SeekClip(clip, memory, time);
    SampleCurveCaches(memory.m_CurveCaches, memory.m_CacheCount, time, output);
}

float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int index, float time)
{
    SeekClip(clip, memory, time);
    return CubicAt(memory.m_CurveCaches[index], time);
}

bool CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& allocator)
{
    // Overwrites the old pointer without freeing it, so memory must not own caches on entry. After
    // a failed allocation it stays in this empty state.
    memory = StreamedClipMemory();
    if (clip.curveCount != 0)
    {
        memory.m_CurveCaches =
            static_cast<CurveCache*>(allocator.Allocate(size_t(clip.curveCount) * sizeof(CurveCache), alignof(CurveCache)));
        if (memory.m_CurveCaches == nullptr)
            return false;
        // Zero coefficients make a curve read 0 until its first key is applied.
        std::memset(memory.m_CurveCaches, 0, size_t(clip.curveCount) * sizeof(CurveCache));
    }
    memory.m_CacheCount = clip.curveCount;
    return true;
}

void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator)
{
    allocator.Deallocate(memory.m_CurveCaches);
    memory = StreamedClipMemory();
}

void DestroyStreamedClip(StreamedClip& clip, memory::Allocator& allocator)
{
    allocator.Deallocate(clip.data.Get());
    // With the pointer and both counts cleared, the part passes IsStreamedClipValid as an empty
    // one.
    clip.data = nullptr;
    clip.dataCount = 0;
    clip.curveCount = 0;
}

// Dense -----------------------------------------------------------------------------------------

namespace
{
// The two frames about a time and the fraction between them; the fraction
// keeps the sign of the frame position (modf), the indices are clamped.
void DenseFrames(const DenseClip& clip, float time, SInt32& i0, SInt32& i1, float& fraction)
{
    const float x = clip.m_SampleRate * (time - clip.m_BeginTime);
    float whole;
    // At rate 10 from time 1, time 1.25 gives 2.5: frames 2 and 3, half way. Position -0.5 gives
    // frames 0 and 1 with fraction -0.5, which extends the first slope backwards; from -1 down
    // both frames are 0 and the value holds.
    fraction = std::modf(x, &whole);
    const SInt32 last = clip.m_FrameCount - 1;
    // Clamped as floats first: a far time must not overflow the conversion.
    const float k = std::isnan(whole) ? 0.0f : whole;
    i0 = k <= 0.0f ? 0 : (k >= float(last) ? last : SInt32(k));
    // Clamped apart from i0: past the end both are last, so the difference is zero and the last
    // frame's value holds.
    i1 = k + 1.0f <= 0.0f ? 0 : (k + 1.0f >= float(last) ? last : SInt32(k + 1.0f));
}

// The first `count` curves of the dense part at the time.
void SampleDenseCurves(const DenseClip& clip, UInt32 count, float time, float* output)
{
    SInt32 i0, i1;
    float f;
    DenseFrames(clip, time, i0, i1, f);
    const float* s0 = clip.m_SampleArray.Get() + size_t(i0) * clip.m_CurveCount;
    const float* s1 = clip.m_SampleArray.Get() + size_t(i1) * clip.m_CurveCount;
    for (UInt32 c = 0; c < count; ++c)
        output[c] = s0[c] + (s1[c] - s0[c]) * f;
}
} // namespace

void SampleClip(const DenseClip& clip, float time, float* output)
{
    SampleDenseCurves(clip, clip.m_CurveCount, time, output);
}

float SampleClipAtIndex(const DenseClip& clip, int index, float time)
{
    SInt32 i0, i1;
    float f;
    DenseFrames(clip, time, i0, i1, f);
    const float s0 = clip.m_SampleArray[size_t(i0) * clip.m_CurveCount + index];
    const float s1 = clip.m_SampleArray[size_t(i1) * clip.m_CurveCount + index];
    return s0 + (s1 - s0) * f;
}

void DestroyDenseClip(DenseClip& clip, memory::Allocator& allocator)
{
    allocator.Deallocate(clip.m_SampleArray.Get());
    clip.m_SampleArray = nullptr;
    clip.m_SampleArrayCount = 0;
    clip.m_FrameCount = 0;
    clip.m_CurveCount = 0;
}

// Constant ----------------------------------------------------------------------------------------

void SampleClip(const ConstantClip& clip, UInt32 count, float* output)
{
    // The caller keeps count within dataCount; for EvaluateClip that follows from the limit set in
    // CreateClipMemory.
    std::memcpy(output, clip.data.Get(), size_t(count) * sizeof(float));
}

float SampleClipAtIndex(const ConstantClip& clip, int index)
{
    return clip.data[size_t(index)];
}

bool CreateConstantClip(ConstantClip& clip, size_t count, memory::Allocator& allocator)
{
    // Drops an old pointer without freeing it, so clip must own nothing on entry; the failures
    // below return with it still empty.
    clip.data = nullptr;
    clip.dataCount = 0;
    if (count == 0)
        return true;
    if (count > std::numeric_limits<UInt32>::max())
        return false;
    float* values = static_cast<float*>(allocator.Allocate(count * sizeof(float), alignof(float)));
    if (values == nullptr)
        return false;
    clip.data = values;
    clip.dataCount = UInt32(count);
    return true;
}

void DestroyConstantClip(ConstantClip& clip, memory::Allocator& allocator)
{
    allocator.Deallocate(clip.data.Get());
    clip.data = nullptr;
    clip.dataCount = 0;
}
} // namespace animation
} // namespace gaitrix

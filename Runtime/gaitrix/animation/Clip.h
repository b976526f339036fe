// Clips: the sampled form of an animation's float curves. A clip holds up to
// three kinds of curves side by side, numbered in this order: streamed
// (piecewise cubic segments read forward from a key stream), dense (baked at
// a fixed rate, interpolated linearly) and constant (one value each).
// Sampling writes one float per curve. The clip is immutable and shared; each
// evaluation owns a ClipMemory (the stream's seek cache) and a ClipOutput.
#pragma once

#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ValueArray.h"

namespace gaitrix
{
namespace animation
{
// The key stream in `data`: frames in ascending time, each a float time, an
// int32 key count n and n keys of five words (int32 curve index, then the
// cubic's a, b, c, d as floats), sorted by curve index. A key starts a
// segment of its curve at the frame time t0: ((a u + b) u + c) u + d with
// u = t - t0. The stream ends with a frame at +infinity with no keys.
struct StreamedClip
{
    UInt32 dataCount; // 32-bit words in data
    OffsetPtr<UInt32> data;
    UInt32 curveCount;

    StreamedClip() : dataCount(0), curveCount(0) {}

    static const char* GetTypeString() { return "StreamedClip"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, dataCount, "dataCount");
        TransferBlobArray(transfer, data, dataCount, "data");
        transfer.Transfer(curveCount, "curveCount");
    }
};

// Frame-major samples: curve c of frame f at f * m_CurveCount + c.
struct DenseClip
{
    SInt32 m_FrameCount;
    UInt32 m_CurveCount;
    float m_SampleRate;
    float m_BeginTime;
    UInt32 m_SampleArrayCount;
    OffsetPtr<float> m_SampleArray;

    DenseClip() : m_FrameCount(0), m_CurveCount(0), m_SampleRate(0), m_BeginTime(0), m_SampleArrayCount(0) {}

    static const char* GetTypeString() { return "DenseClip"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FrameCount, "m_FrameCount");
        transfer.Transfer(m_CurveCount, "m_CurveCount");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_BeginTime, "m_BeginTime");
        TransferBlobCount(transfer, m_SampleArrayCount, "m_SampleArrayCount");
        TransferBlobArray(transfer, m_SampleArray, m_SampleArrayCount, "m_SampleArray");
    }
};

struct ConstantClip
{
    UInt32 dataCount;
    OffsetPtr<float> data;

    ConstantClip() : dataCount(0) {}

    static const char* GetTypeString() { return "ConstantClip"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobCount(transfer, dataCount, "dataCount");
        TransferBlobArray(transfer, data, dataCount, "data");
    }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding; // kept with the clip, not read by sampling

    static const char* GetTypeString() { return "Clip"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StreamedClip, "m_StreamedClip");
        transfer.Transfer(m_DenseClip, "m_DenseClip");
        transfer.Transfer(m_ConstantClip, "m_ConstantClip");
        transfer.Transfer(m_Binding, "m_Binding");
    }
};

// The active segment of one streamed curve: its start time, then a, b, c, d.
struct CurveCache
{
    float time;
    float coeff[4];
};

// Where a forward scan of one clip's stream stands.
struct StreamedClipMemory
{
    CurveCache* m_CurveCaches;
    UInt32 m_CacheCount;
    float m_Time;        // of the last seek, -infinity when rewound
    UInt32 m_ReadOffset; // byte offset of the first frame not yet read

    StreamedClipMemory();
};

struct ClipMemory
{
    StreamedClipMemory m_StreamedClipCache;
    UInt32 m_ConstantCount; // constant curves sampling copies
};

struct ClipInput
{
    float m_Time;

    ClipInput() : m_Time(0) {}
};

struct ClipOutput
{
    float* m_Values;
    UInt32 m_Count; // floats m_Values holds; evaluation writes no further

    ClipOutput() : m_Values(nullptr), m_Count(0) {}
};

// Records -------------------------------------------------------------------------------

// All three parts empty, no binding; the argument plays no part.
Clip* CreateClipSimple(UInt32 unused, memory::Allocator& allocator);
// Frees the stream words, the samples and the constants, then the clip; null
// is ignored.
void DestroyClip(Clip* clip, memory::Allocator& allocator);

// Memory for every curve of the clip, or for the first totalCurveCount ones
// (the constant curves past that total are not sampled; the count is kept
// within the clip's constants). Null when the allocator has no memory.
ClipMemory* CreateClipMemory(const Clip* clip, memory::Allocator& allocator);
ClipMemory* CreateClipMemory(const Clip* clip, int totalCurveCount, memory::Allocator& allocator);
void DestroyClipMemory(ClipMemory* memory, memory::Allocator& allocator);

// An output for every curve of the clip, or of `count` floats (null values
// for 0).
ClipOutput* CreateClipOutput(const Clip* clip, memory::Allocator& allocator);
ClipOutput* CreateClipOutput(int count, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);

// The clip's curve count: streamed, dense and constant.
UInt32 GetClipCurveCount(const Clip& clip);

// What a loader checks once before it samples a clip from data: the key
// stream well formed (each frame's keys inside the words that remain, curve
// indices below curveCount, times non-decreasing, ending with the +infinity
// frame of no keys; or empty with no curves), a dense part with a frame for
// its curves and frames x curves samples, constants present for their count.
bool IsStreamedClipValid(const StreamedClip& clip);
bool IsDenseClipValid(const DenseClip& clip);
bool IsClipValid(const Clip& clip);

// Evaluation ------------------------------------------------------------------------------

// Every curve into the output: streamed, dense, then the memory's constant
// count, as far as the output's count holds them.
void EvaluateClip(const Clip* clip, const ClipInput* input, ClipMemory* memory, ClipOutput* output);
// One curve of the clip's numbering.
float EvaluateClipAtIndex(const Clip* clip, const ClipInput* input, ClipMemory* memory, UInt32 index);

// Streamed part. A seek to the last time does nothing; a time before it
// rewinds to the start; frames at or before the time are applied.
void SeekClip(const StreamedClip& clip, StreamedClipMemory& memory, float time);
void SampleClip(const StreamedClip& clip, StreamedClipMemory& memory, float time, float* output);
float SampleClipAtIndex(const StreamedClip& clip, StreamedClipMemory& memory, int index, float time);
// Caches zeroed (a seek before the first frame reads zeros), rewound. False
// when the allocator has no memory.
bool CreateStreamedClipMemory(const StreamedClip& clip, StreamedClipMemory& memory, memory::Allocator& allocator);
void DestroyStreamedClipMemory(StreamedClipMemory& memory, memory::Allocator& allocator);
void DestroyStreamedClip(StreamedClip& clip, memory::Allocator& allocator);

// Dense part: linear between the two frames about the time, the frame
// indices clamped to the clip.
void SampleClip(const DenseClip& clip, float time, float* output);
float SampleClipAtIndex(const DenseClip& clip, int index, float time);
void DestroyDenseClip(DenseClip& clip, memory::Allocator& allocator);

// Constant part. CreateConstantClip leaves the values unset.
void SampleClip(const ConstantClip& clip, UInt32 count, float* output);
float SampleClipAtIndex(const ConstantClip& clip, int index);
bool CreateConstantClip(ConstantClip& clip, size_t count, memory::Allocator& allocator);
void DestroyConstantClip(ConstantClip& clip, memory::Allocator& allocator);
} // namespace animation
} // namespace gaitrix

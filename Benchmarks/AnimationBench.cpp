// Reading a muscle clip blob against copying its bytes: a clip of 1 MiB of
// streamed and dense data (half each) and its index array and deltas, read
// by the native streamed reader into a chained allocator reserved from the
// blob's size field, then released; the peer copies the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <limits>
#include <vector>

#include "Benchmarks/BenchMemcpyPeer.h"
#include "Runtime/Animation/MuscleClipTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace
{
using namespace gaitrix::animation;

struct BenchClipOwner
{
    // Points into memory taken from m_Chain, so the clip may be used only while its owner is
    // alive.
    ClipMuscleConstant* m_MuscleClip = nullptr;
    UInt32 m_MuscleClipSize = 0;
    gaitrix::memory::ChainedAllocator m_Chain;
    bool m_Accepted = false;

    static const char* GetTypeString() { return "BenchClipOwner"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The same call serves writing and reading. The result is kept because Transfer itself
        // returns nothing; the read benchmark checks it after each read.
        m_Accepted = TransferMuscleClip(m_MuscleClip, m_MuscleClipSize, m_Chain, transfer);
    }
};

// The bits of a float as a word, since the streamed data mixes floats and integers in one UInt32
// array; 1.0f becomes 0x3F800000. Copying with memcpy avoids reading a float through an integer
// pointer.
UInt32 FloatWord(float value)
{
    UInt32 word;
    std::memcpy(&word, &value, 4);
    return word;
}

// 64 streamed curves keyed every frame for 400 frames (about 0.5 MiB of
// words) and 64 dense curves of 2,048 frames (0.5 MiB of samples).
const dynamic_array<UInt8>& ClipBytes()
{
    static dynamic_array<UInt8> s_Bytes(kMemTempAlloc);
    // Non-empty bytes mark the blob as built, so the work below happens once, on the first call.
    if (!s_Bytes.empty())
        return s_Bytes;
    const UInt32 streamedCurves = 64, frames = 400, denseCurves = 64, denseFrames = 2048;
    BenchClipOwner owner;
    // The constant, the clip and all their arrays come from the owner's chain; nothing here is
    // freed piece by piece.
    gaitrix::memory::Allocator& allocator = owner.m_Chain;
    ClipMuscleConstant* constant = new (allocator.Allocate(sizeof(ClipMuscleConstant), 16)) ClipMuscleConstant();
    Clip* clip = new (allocator.Allocate(sizeof(Clip), 8)) Clip();
    std::vector<UInt32> words;
    for (UInt32 f = 0; f < frames; ++f)
    {
        // A frame is its time, its key count, then five words per key: the curve index and four
        // floats. That makes 2 + 64 * 5 = 322 words a frame and 128,800 for the 400 frames.
        words.push_back(FloatWord(0.01f * static_cast<float>(f)));
        words.push_back(streamedCurves);
        for (UInt32 c = 0; c < streamedCurves; ++c)
        {
            words.push_back(c);
            for (int k = 0; k < 4; ++k)
                words.push_back(FloatWord(0.001f * static_cast<float>(c + k)));
        }
    }
    // The stream closes with a frame at infinity that has no keys. With these two words it holds
    // 128,802 words, or 515,208 bytes.
    words.push_back(FloatWord(std::numeric_limits<float>::infinity()));
    words.push_back(0);
    UInt32* data = static_cast<UInt32*>(allocator.Allocate(words.size() * 4, 4));
    std::memcpy(data, words.data(), words.size() * 4);
    clip->m_StreamedClip.data = data;
    clip->m_StreamedClip.dataCount = static_cast<UInt32>(words.size());
    clip->m_StreamedClip.curveCount = streamedCurves;
    // 64 * 2,048 = 131,072 samples, 524,288 bytes, which is close to the streamed half.
    const UInt32 samples = denseCurves * denseFrames;
    float* dense = static_cast<float*>(allocator.Allocate(samples * 4, 4));
    for (UInt32 i = 0; i < samples; ++i)
        dense[i] = 0.5f * static_cast<float>(i % 97);
    clip->m_DenseClip.m_FrameCount = denseFrames;
    clip->m_DenseClip.m_CurveCount = denseCurves;
    clip->m_DenseClip.m_SampleRate = 60.0f;
    clip->m_DenseClip.m_SampleArray = dense;
    clip->m_DenseClip.m_SampleArrayCount = samples;
    const UInt32 curves = streamedCurves + denseCurves;
    // One delta for each of the 128 curves, streamed and dense together; m_ValueArrayCount below
    // has to be the same number.
    ValueDelta* deltas = static_cast<ValueDelta*>(allocator.Allocate(curves * sizeof(ValueDelta), 4));
    for (UInt32 i = 0; i < curves; ++i)
        deltas[i] = ValueDelta{0.0f, 1.0f};
    constant->m_ValueArrayDelta = deltas;
    constant->m_ValueArrayCount = curves;
    // The remainder keeps each index inside the 128 curves: entry 130, if there is one, refers to
    // curve 2.
    for (int i = 0; i < kMuscleCurveCount; ++i)
        constant->m_IndexArray[i] = static_cast<SInt32>(static_cast<UInt32>(i) % curves);
    constant->m_Clip = clip;
    owner.m_MuscleClip = constant;
    // What the blob takes in memory, as its writer stores it.
    owner.m_MuscleClipSize = static_cast<UInt32>(sizeof(ClipMuscleConstant) + sizeof(Clip) + sizeof(gaitrix::ValueArrayConstant) +
                                                 words.size() * 4 + samples * 4 + curves * sizeof(ValueDelta) + 64);
    // The owner has to be complete by now, because the writer follows its pointers and counts. The
    // bytes are used only after CompleteWriting has finished the output.
    MemoryCacheWriter memory(s_Bytes);
    StreamedBinaryWrite<false> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    write.Transfer(owner, "Base");
    write.GetCachedWriter().CompleteWriting();
    return s_Bytes;
}

void MuscleClipReadEngine(benchmark::State& state)
{
    // Fetched before the loop so that building the blob is not timed.
    const dynamic_array<UInt8>& bytes = ClipBytes();
    for (auto _ : state)
    {
        // A new owner in each iteration puts making the chain, filling it and releasing it inside
        // the measured time, and no read finds memory left by the one before.
        BenchClipOwner owner;
        MemoryCacheReader memory(bytes);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kNoTransferInstructionFlags);
        reader.InitRead(memory, 0, bytes.size());
        read.Transfer(owner, "Base");
        reader.End();
        // A read that gives up early would look fast, so a refused clip is reported as an error
        // rather than as a time.
        if (!owner.m_Accepted)
            state.SkipWithError("the clip was refused");
        benchmark::DoNotOptimize(owner.m_MuscleClip);
    }
    // Counts the blob's size for each iteration, which gives a throughput to set beside the copy
    // of the same bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void MuscleClipReadMemcpy(benchmark::State& state)
{
    const dynamic_array<UInt8>& bytes = ClipBytes();
    CopyBytesAsPeer(state, bytes.data(), bytes.size());
}
} // namespace

BENCHMARK(MuscleClipReadEngine)->Name("animation/muscle_clip_read/engine");
BENCHMARK(MuscleClipReadMemcpy)->Name("animation/muscle_clip_read/memcpy");

// Loading an animation clip against copying its bytes: a clip of 1,000 float
// curves of 60 keys each with the muscle clip the clip builder makes of them
// (dense samples at 30 per second), read by the native streamed reader; the
// peer copies the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/GaitrixClipBuilder.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"

namespace
{
// Makes an empty registered clip, which the caller must destroy with DestroySingleObject. The
// first call also starts the engine core and makes sure the clip class exists.
AnimationClip* NewClip()
{
    static bool s_Started = false;
    if (!s_Started)
    {
        s_Started = true;
        StartEngineCoreForBenchmarks();
        // The class may already be registered in this process; registering is done only when its
        // ID has no type yet, and InitializeAllClasses then has to run before Produce.
        if (Object::ClassIDToRTTI(CLASS_AnimationClip) == nullptr)
        {
            ClassRegistrationContext context;
            RegisterModuleClasses_Animation(context);
            Object::InitializeAllClasses();
        }
    }
    return static_cast<AnimationClip*>(Object::Produce(CLASS_AnimationClip, 0, kMemBaseObject, kCreateRegistered));
}

const dynamic_array<UInt8>& ClipBytes()
{
    static dynamic_array<UInt8> s_Bytes(kMemTempAlloc);
    if (!s_Bytes.empty())
        return s_Bytes;
    AnimationClip* clip = NewClip();
    for (int c = 0; c < 1000; ++c)
    {
        FloatCurve curve;
        curve.path = "body/part";
        curve.attribute = "m_Value";
        curve.classID = 108;
        // Keys lie 1/30 s apart from 0 to 59/30, about 1.967 s. Values cycle through 0 to 16,
        // shifted by the curve's number: curve 20, key 5 gives 25 % 17 = 8.
        for (int k = 0; k < 60; ++k)
            curve.curve.GetKeys().push_back(KeyframeTpl<float>(static_cast<float>(k) / 30.0f, static_cast<float>((c + k) % 17)));
        // The keys were changed directly through GetKeys, so whatever the curve has cached from
        // them must be dropped before it is copied and evaluated.
        curve.curve.InvalidateCache();
        clip->m_FloatCurves.push_back(curve);
    }
    GaitrixClipBuilder builder;
    for (FloatCurve& curve : clip->m_FloatCurves)
    {
        OrvikEngine::Animation::GenericBinding binding;
        binding.classID = 108;
        binding.attribute = 1;
        AddGenericCurveToClipBuilder(curve.curve, binding, builder, false);
    }
    // Comes after the last curve is added and before BuildMuscleClip uses the builder.
    PrepareClipBuilder(builder);
    AnimationClipSettings settings;
    // The time of the last key, so the clip covers the keys exactly.
    settings.m_StopTime = 59.0f / 30.0f;
    // The muscle clip is allocated from the clip's own allocator, so it must be written out before
    // the clip is destroyed.
    clip->m_MuscleClip = BuildMuscleClip(builder, settings, false, clip->m_ClipBindingConstant, clip->m_Allocator);
    // A round figure set by hand, not measured: 1,000 curves of 60 samples take about 240,000
    // bytes as floats, and the rest is room for the other parts.
    clip->m_MuscleClipSize = 300000;
    MemoryCacheWriter memory(s_Bytes);
    StreamedBinaryWrite<false> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    clip->VirtualRedirectTransfer(write);
    write.GetCachedWriter().CompleteWriting();
    // Only the serialized bytes are kept; the clip is no longer needed once CompleteWriting is
    // done.
    DestroySingleObject(clip);
    return s_Bytes;
}

void ClipLoadEngine(benchmark::State& state)
{
    // Building the bytes already calls NewClip, so the one-time engine start falls before the
    // loop.
    const dynamic_array<UInt8>& bytes = ClipBytes();
    for (auto _ : state)
    {
        // Creating and destroying the clip are timed along with the read, as each load needs a
        // fresh object.
        AnimationClip* clip = NewClip();
        MemoryCacheReader memory(bytes);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kNoTransferInstructionFlags);
        reader.InitRead(memory, 0, bytes.size());
        clip->VirtualRedirectTransfer(read);
        reader.End();
        benchmark::DoNotOptimize(clip->m_FloatCurves.data());
        DestroySingleObject(clip);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void ClipLoadMemcpy(benchmark::State& state)
{
    const dynamic_array<UInt8>& bytes = ClipBytes();
    // Allocated once outside the loop, so the peer measures a bare copy with no allocation.
    std::vector<UInt8> copy(bytes.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        // Together with ClobberMemory this makes the copied bytes count as used; otherwise the
        // compiler could drop the memcpy.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
} // namespace

BENCHMARK(ClipLoadEngine)->Name("animation/clip_load/engine");
BENCHMARK(ClipLoadMemcpy)->Name("animation/clip_load/memcpy");

// The streamed read of 1,000,000 small objects from memory against memcpy of
// the same bytes, and SafeBinaryRead against the streamed read of the same
// data (an array of those objects, read by name against its stored tree).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// Builds one shared set of byte streams on first use, then times several readers over it. Fixture
// writes the same objects twice, once singly and once as one array, and records the type tree of
// the array form. The benchmarks take their bytes from it and read into storage of their own, so
// no run changes what another one reads. The field lists in the Transfer templates drive the
// writing, the tree and both readers, which keeps stream and tree in step.
const size_t kObjectCount = 1000000;

// 24 bytes in the stream, with a run of small fields and padding.
struct SmallObject
{
    SInt32 m_ID = 0;
    float m_X = 0, m_Y = 0, m_Z = 0;
    UInt16 m_Flags = 0;
    bool m_Active = false;
    float m_Weight = 0;

    static const char* GetTypeString() { return "SmallObject"; }
    // The order of these calls is the stream layout, for writing and reading alike. The floats sit
    // at offsets 4, 8 and 12, m_Flags at 16 and m_Active at 18, which ends at 19; Align moves on
    // to 20 for m_Weight, and the object ends at 24.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_Y, "m_Y");
        transfer.Transfer(m_Z, "m_Z");
        transfer.Transfer(m_Flags, "m_Flags");
        transfer.Transfer(m_Active, "m_Active");
        transfer.Align();
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

struct Objects
{
    std::vector<SmallObject> m_Items;
    static const char* GetTypeString() { return "Objects"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Items, "m_Items"); }
};

struct Fixture
{
    std::vector<SmallObject> objects;
    dynamic_array<UInt8> stream;      // the objects one after another
    dynamic_array<UInt8> arrayStream; // the same as one array
    TypeTree arrayTree;

    Fixture()
    {
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        objects.resize(kObjectCount);
        for (size_t i = 0; i < kObjectCount; ++i)
        {
            SmallObject& o = objects[i];
            o.m_ID = static_cast<SInt32>(i);
            o.m_X = i * 0.5f;
            o.m_Y = -o.m_X;
            o.m_Z = 1.0f;
            // Keeps the low 16 bits: index 65536 wraps to 0, and the last index, 999999, gives
            // 16959.
            o.m_Flags = static_cast<UInt16>(i);
            o.m_Active = (i & 1) != 0;
            o.m_Weight = 0.25f;
        }
        {
            // The inner scope ends the writer and its memory target before anything reads the
            // stream. CompleteWriting has to come first, while both still exist.
            MemoryCacheWriter memory(stream);
            StreamedBinaryWrite<false> write;
            write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
            write.GetCachedWriter().InitWrite(memory);
            for (SmallObject& o : objects)
                write.Transfer(o, "data");
            write.GetCachedWriter().CompleteWriting();
        }
        Objects all;
        all.m_Items = objects;
        {
            MemoryCacheWriter memory(arrayStream);
            StreamedBinaryWrite<false> write;
            write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
            write.GetCachedWriter().InitWrite(memory);
            write.Transfer(all, "Base");
            write.GetCachedWriter().CompleteWriting();
        }
        // Walks the same object under the same root name as the array write, so the tree describes
        // the bytes in arrayStream. SafeBinaryRead is later given this tree's root.
        ProxyTransfer proxy(arrayTree, kNoTransferInstructionFlags, nullptr, 0);
        proxy.Transfer(all, "Base");
    }
};

// The static is built on the first call, and each benchmark calls this ahead of its timed loop, so
// making the million objects is not measured.
Fixture& GetFixture()
{
    static Fixture s_Fixture;
    return s_Fixture;
}

void BM_StreamedRead1MObjects(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<SmallObject> out(kObjectCount);
    for (auto _ : state)
    {
        // Every iteration sets up a fresh reader at offset 0, so the set-up is part of the
        // measured time, spread over a million objects.
        MemoryCacheReader memory(f.stream);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kNoTransferInstructionFlags);
        reader.InitRead(memory, 0, f.stream.size());
        for (SmallObject& o : out)
            read.Transfer(o, "data");
        reader.End();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // The last object shows whether the read stayed in step to the end: its ID must be 999999,
    // while an object that was not filled still holds 0.
    if (out.back().m_ID != static_cast<SInt32>(kObjectCount - 1))
        state.SkipWithError("objects read wrongly");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.stream.size());
}
BENCHMARK(BM_StreamedRead1MObjects)->Name("serialize/streamed_read_1m_objects/engine")->Unit(benchmark::kMillisecond);

void BM_Memcpy1MObjects(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // Allocated and zeroed before timing, so the loop measures the copy and not the first touch of
    // new pages.
    std::vector<UInt8> out(f.stream.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), f.stream.data(), f.stream.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.stream.size());
}
BENCHMARK(BM_Memcpy1MObjects)->Name("serialize/streamed_read_1m_objects/memcpy")->Unit(benchmark::kMillisecond);

void BM_SafeRead(benchmark::State& state)
{
    Fixture& f = GetFixture();
    Objects out;
    // Starts at full length, so the read does not have to grow the vector from empty inside the
    // timed loop.
    out.m_Items.resize(kObjectCount);
    for (auto _ : state)
    {
        MemoryCacheReader memory(f.arrayStream);
        SafeBinaryRead read;
        CachedReader& reader =
            read.Init(f.arrayTree.Root(), 0, static_cast<SInt64>(f.arrayStream.size()), kNoTransferInstructionFlags, kMemTempAlloc);
        reader.InitRead(memory, 0, f.arrayStream.size());
        read.Transfer(out, "Base");
        reader.End();
        benchmark::DoNotOptimize(out.m_Items.data());
        benchmark::ClobberMemory();
    }
    // m_Weight is the last field of the last object, so it is right only if the read reached the
    // end in step. 0.25 is exact in binary, which makes the direct comparison valid.
    if (out.m_Items.size() != kObjectCount || out.m_Items.back().m_Weight != 0.25f)
        state.SkipWithError("objects read wrongly");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.arrayStream.size());
}
BENCHMARK(BM_SafeRead)->Name("serialize/safe_read/engine")->Unit(benchmark::kMillisecond);

// Same bytes, same destination and same final check as BM_SafeRead, but without the tree, so the
// gap between the two is the cost of reading by name.
void BM_SafeReadPeerStreamed(benchmark::State& state)
{
    Fixture& f = GetFixture();
    Objects out;
    out.m_Items.resize(kObjectCount);
    for (auto _ : state)
    {
        MemoryCacheReader memory(f.arrayStream);
        StreamedBinaryRead<false> read;
        CachedReader& reader = read.Init(kNoTransferInstructionFlags);
        reader.InitRead(memory, 0, f.arrayStream.size());
        read.Transfer(out, "Base");
        reader.End();
        benchmark::DoNotOptimize(out.m_Items.data());
        benchmark::ClobberMemory();
    }
    if (out.m_Items.size() != kObjectCount || out.m_Items.back().m_Weight != 0.25f)
        state.SkipWithError("objects read wrongly");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * f.arrayStream.size());
}
BENCHMARK(BM_SafeReadPeerStreamed)->Name("serialize/safe_read/streamed")->Unit(benchmark::kMillisecond);
} // namespace

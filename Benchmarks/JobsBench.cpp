// The job system against oneTBB, and the stream buffer against memcpy.
// threads/stream_buffer_1mib reports how long each side slept a run
// (producerBlockedUs, consumerBlockedUs): time lost while the other side's
// thread had no core, which a single-threaded copy never waits for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#if ORVIK_HAVE_TBB
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>
#endif

namespace
{
void EnsureJobSystem()
{
    static bool created = []
    {
        CreateJobSystem();
        std::atexit(DestroyJobSystem);
        return true;
    }();
    (void)created;
}

#if ORVIK_HAVE_TBB
// The same number of threads as the engine: its workers plus the caller.
tbb::global_control& TbbThreads()
{
    static tbb::global_control control(tbb::global_control::max_allowed_parallelism,
                                       std::max(1, std::min(128, (int)std::thread::hardware_concurrency())));
    return control;
}
#endif

const int kEmptyJobs = 1000;

void EmptyJob(void*) {}

void EmptyJobsEngine(benchmark::State& state)
{
    EnsureJobSystem();
    std::vector<JobFence> fences(kEmptyJobs);
    for (auto _ : state)
    {
        for (JobFence& fence : fences)
            ScheduleJobInternal(fence, EmptyJob, nullptr);
        for (JobFence& fence : fences)
            CompleteFenceInternal(fence);
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}

// 16 million points moved by one step of their velocity.
const size_t kPoints = 16u << 20;

struct Points
{
    std::vector<float> position;
    std::vector<float> velocity;
    Points() : position(kPoints * 3, 1.0f), velocity(kPoints * 3, 0.5f) {}
    void Step(size_t begin, size_t end)
    {
        for (size_t i = begin * 3; i < end * 3; ++i)
            position[i] += velocity[i] * 0.016f;
    }
};

Points& SharedPoints()
{
    static Points points;
    return points;
}

// The engine side hands the points out in blocks of 64 Ki points (256 jobs),
// the size of most pieces TBB's partitioner runs here. On this machine the
// arrays do not stream at one speed: a stretch of them can take half as long
// again as the next, and a processor shared with another process is slower
// still. Split into a few equal pieces per thread, as
// ConfigureBlockRangesWithMinIndicesPerJob splits (8 on 4 processors), the
// thread that draws a slow piece is still running when the others have none
// left, and they wait for it (they were busy 86-95% of a run against TBB's
// 99.5%). The blocks, which the threads take from the stack in runs that
// shrink as they run out, keep every thread busy to the end.
const uint32_t kPointBlocks = kPoints / (64u << 10);

struct RangeJobData
{
    Points* points;
    BlockRange ranges[kPointBlocks];
};

void StepRange(void* userData, unsigned index)
{
    RangeJobData* data = static_cast<RangeJobData*>(userData);
    const BlockRange& range = data->ranges[index];
    data->points->Step(range.startIndex, range.startIndex + range.rangeSize);
}

void ParallelForEngine(benchmark::State& state)
{
    EnsureJobSystem();
    RangeJobData data;
    data.points = &SharedPoints();
    for (auto _ : state)
    {
        int jobs = ConfigureBlockRanges(data.ranges, kPoints, kPointBlocks);
        JobFence fence;
        ScheduleJobForEachInternal(fence, StepRange, &data, jobs, nullptr);
        CompleteFenceInternal(fence);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void Trivial(void* userData)
{
    static_cast<std::atomic<int>*>(userData)->fetch_add(1, std::memory_order_relaxed);
}

// Per-iteration times; the median and the 99th percentile become counters.
void ReportPercentiles(benchmark::State& state, std::vector<double>& nanoseconds)
{
    if (nanoseconds.empty())
        return;
    std::sort(nanoseconds.begin(), nanoseconds.end());
    state.counters["median_ns"] = nanoseconds[nanoseconds.size() / 2];
    state.counters["p99_ns"] = nanoseconds[std::min(nanoseconds.size() - 1, nanoseconds.size() * 99 / 100)];
}

void ForkJoinEngine(benchmark::State& state)
{
    EnsureJobSystem();
    std::atomic<int> counter{0};
    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        JobFence fences[8];
        for (JobFence& fence : fences)
            ScheduleJobInternal(fence, Trivial, &counter);
        for (JobFence& fence : fences)
            CompleteFenceInternal(fence);
        times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    ReportPercentiles(state, times);
}

#if ORVIK_HAVE_TBB
void EmptyJobsTbb(benchmark::State& state)
{
    TbbThreads();
    for (auto _ : state)
    {
        tbb::task_group group;
        for (int i = 0; i < kEmptyJobs; ++i)
            group.run([] {});
        group.wait();
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}

void ParallelForTbb(benchmark::State& state)
{
    TbbThreads();
    Points& points = SharedPoints();
    for (auto _ : state)
    {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, kPoints, 4096),
                          [&](const tbb::blocked_range<size_t>& range) { points.Step(range.begin(), range.end()); });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void ForkJoinTbb(benchmark::State& state)
{
    TbbThreads();
    std::atomic<int> counter{0};
    std::vector<double> times;
    times.reserve(1 << 20);
    tbb::task_group group;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 8; ++i)
            group.run([&counter] { Trivial(&counter); });
        group.wait();
        times.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    ReportPercentiles(state, times);
}
#endif

const uint32_t kSmallItems = 100000;

void StreamSmallItemsEngine(benchmark::State& state)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 1 << 20);
    for (auto _ : state)
    {
        std::thread consumer(
            [&]
            {
                uint64_t sum = 0;
                for (uint32_t i = 0; i < kSmallItems; ++i)
                {
                    const uint64_t* item = static_cast<const uint64_t*>(buffer.GetReadDataPointer(64, 8));
                    sum += item[0];
                    if ((i & 63) == 63)
                        buffer.ReadReleaseData();
                }
                buffer.ReadReleaseData();
                benchmark::DoNotOptimize(sum);
            });
        uint64_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        for (uint32_t i = 0; i < kSmallItems; ++i)
        {
            std::memcpy(buffer.GetWriteDataPointer(64, 8), payload, 64);
            if ((i & 63) == 63)
                buffer.WriteSubmitData();
        }
        buffer.WriteSubmitData();
        consumer.join();
    }
    state.SetBytesProcessed(state.iterations() * kSmallItems * 64);
}

void StreamSmallItemsMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> ring(1 << 20);
    uint64_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state)
    {
        size_t offset = 0;
        for (uint32_t i = 0; i < kSmallItems; ++i)
        {
            std::memcpy(ring.data() + offset, payload, 64);
            offset = (offset + 64) & (ring.size() - 1);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kSmallItems * 64);
}

const uint32_t kBlock = 1 << 20;
const int kBlocks = 16;

void StreamBlocksEngine(benchmark::State& state)
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 256 * 1024);
    std::vector<uint8_t> source(kBlock, 3);
    std::vector<uint8_t> target(kBlock);
    for (auto _ : state)
    {
        std::thread consumer(
            [&]
            {
                for (int i = 0; i < kBlocks; ++i)
                    buffer.ReadStreamingData(target.data(), kBlock, 16, 64 * 1024);
            });
        for (int i = 0; i < kBlocks; ++i)
            buffer.WriteStreamingData(source.data(), kBlock, 16, 64 * 1024);
        consumer.join();
    }
    state.counters["producerBlockedUs"] = buffer.GetProducerBlockedSeconds() * 1e6 / static_cast<double>(state.iterations());
    state.counters["consumerBlockedUs"] = buffer.GetConsumerBlockedSeconds() * 1e6 / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(kBlock) * kBlocks);
}

void StreamBlocksMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> source(kBlock, 3);
    std::vector<uint8_t> target(kBlock);
    for (auto _ : state)
    {
        for (int i = 0; i < kBlocks; ++i)
            std::memcpy(target.data(), source.data(), kBlock);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kBlock) * kBlocks);
}
} // namespace

BENCHMARK(EmptyJobsEngine)->Name("jobs/empty_jobs/engine")->UseRealTime();
BENCHMARK(ParallelForEngine)->Name("jobs/parallel_for_16m/engine")->UseRealTime();
BENCHMARK(ForkJoinEngine)->Name("jobs/fork_join_8/engine")->UseRealTime();
#if ORVIK_HAVE_TBB
BENCHMARK(EmptyJobsTbb)->Name("jobs/empty_jobs/tbb")->UseRealTime();
BENCHMARK(ParallelForTbb)->Name("jobs/parallel_for_16m/tbb")->UseRealTime();
BENCHMARK(ForkJoinTbb)->Name("jobs/fork_join_8/tbb")->UseRealTime();
#endif
BENCHMARK(StreamSmallItemsEngine)->Name("threads/stream_buffer_64b/engine")->UseRealTime();
BENCHMARK(StreamSmallItemsMemcpy)->Name("threads/stream_buffer_64b/memcpy")->UseRealTime();
BENCHMARK(StreamBlocksEngine)->Name("threads/stream_buffer_1mib/engine")->UseRealTime();
BENCHMARK(StreamBlocksMemcpy)->Name("threads/stream_buffer_1mib/memcpy")->UseRealTime();

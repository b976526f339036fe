// Geometry jobs fill mapped vertex memory from job-queue workers.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Testing/RecordingGfxDevice.h"

namespace
{
struct FillJob
{
    GeometryJobData data;
    uint32_t bytes;
    uint8_t value;
    std::atomic<bool>* release;
    std::thread::id ranOn;
};

std::atomic<int> s_JobsRun{0};

void FillVertices(void* jobData)
{
    FillJob* job = static_cast<FillJob*>(jobData);
    job->ranOn = std::this_thread::get_id();
    // Some jobs wait until the test lets them go, so ending the frame must wait.
    while (job->release != nullptr && !job->release->load())
        std::this_thread::yield();
    if (job->data.outputVertices != nullptr)
    {
        uint8_t* out = static_cast<uint8_t*>(job->data.outputVertices);
        for (uint32_t i = 0; i < job->bytes; ++i)
            out[i] = job->value;
    }
    s_JobsRun.fetch_add(1);
}

class GeometryJobsTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateJobSystem(2); }
    void TearDown() override { DestroyJobSystem(); }
};

TEST_F(GeometryJobsTest, WorkersFillTheirRangesAndSyncUnmapsOnce)
{
    RecordingGfxDevice device;
    VertexBuffer* buffer = device.CreateVertexBuffer();
    const int kJobs = 100;
    device.UpdateVertexBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, kJobs * 16, nullptr, 0);

    std::vector<FillJob> jobs(kJobs);
    std::vector<GeometryJobInstruction> instructions(kJobs);
    std::vector<UniqueSmallID> ids;
    for (int i = 0; i < kJobs; ++i)
    {
        ids.push_back(device.CreateGeometryJobID());
        jobs[i] = FillJob{{nullptr}, 16, static_cast<uint8_t>(i + 1), nullptr, {}};
        instructions[i] = GeometryJobInstruction{ids.back(), &jobs[i].data, buffer, static_cast<uint32_t>(i * 16), 16};
    }
    s_JobsRun = 0;
    device.ScheduleGeometryJobs(FillVertices, instructions.data(), kJobs);
    // The workers run every job on their own before anything waits for them.
    while (s_JobsRun.load() < kJobs)
        std::this_thread::yield();
    for (int i = 0; i < kJobs; ++i)
        device.SyncGeometryJob(ids[i]);
    EXPECT_EQ(kJobs, device.CountCalls("EndWriteVertices"));
    // Syncing again does nothing.
    device.SyncGeometryJob(ids[0]);
    EXPECT_EQ(kJobs, device.CountCalls("EndWriteVertices"));

    const uint8_t* memory = static_cast<const uint8_t*>(device.BeginWriteVertices(buffer, 0, kJobs * 16));
    int onWorkers = 0;
    for (int i = 0; i < kJobs; ++i)
    {
        for (int b = 0; b < 16; ++b)
            ASSERT_EQ(i + 1, memory[i * 16 + b]) << i;
        onWorkers += jobs[i].ranOn != std::this_thread::get_id() ? 1 : 0;
    }
    EXPECT_EQ(kJobs, onWorkers);
    device.DeleteVertexBuffer(buffer);
}

TEST_F(GeometryJobsTest, UnmappableBuffersGetNoAddressAndEndingTheFrameWaitsForRunningJobs)
{
    RecordingGfxDevice device;
    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, 64, nullptr, 0);
    std::atomic<bool> release{false};
    FillJob jobs[2] = {{{nullptr}, 64, 7, &release, {}}, {{reinterpret_cast<void*>(1)}, 64, 9, nullptr, {}}};
    const GeometryJobInstruction instructions[2] = {
        {device.CreateGeometryJobID(), &jobs[0].data, buffer, 0, 64},
        // Past the end of the buffer: mapping fails.
        {device.CreateGeometryJobID(), &jobs[1].data, buffer, 32, 64},
    };
    s_JobsRun = 0;
    device.ScheduleGeometryJobs(FillVertices, instructions, 2);
    EXPECT_EQ(nullptr, jobs[1].data.outputVertices);

    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
    device.EndGeometryJobFrame();
    releaser.join();
    // Both jobs are done once the frame has ended. (Reading the counter also
    // shows ThreadSanitizer the order: the job queue publishes completion
    // through a 128-bit compare-and-swap whose tag half the waiter reads, an
    // edge the sanitizer does not see.)
    EXPECT_EQ(2, s_JobsRun.load());
    // Only the mapped task was unmapped, after its job had written.
    EXPECT_EQ(1, device.CountCalls("EndWriteVertices"));
    const uint8_t* memory = static_cast<const uint8_t*>(device.BeginWriteVertices(buffer, 0, 64));
    EXPECT_EQ(7, memory[63]);
    // Every ID was released by the end of the frame.
    device.SyncGeometryJob(instructions[0].fence);
    EXPECT_EQ(1, device.CountCalls("EndWriteVertices"));
    device.DeleteVertexBuffer(buffer);
}
} // namespace

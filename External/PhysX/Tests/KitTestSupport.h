// What the kit's tests share: an allocator and an error callback that record
// what the kit asks of them, a dispatcher that runs tasks on threads of its
// own (or on the waiting thread), and a kit made for one test.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "External/PhysX/PhysXKit.h"

// Counts every block it hands out and takes back. In arena mode it serves
// from a fixed static block instead of the heap (and never reuses memory),
// so that a heap that grows meanwhile shows memory taken elsewhere.
class RecordingAllocator final : public physx::PxAllocatorCallback
{
public:
    explicit RecordingAllocator(bool arena = false) : m_Arena(arena) {}

    void* allocate(size_t size, const char*, const char*, int) override;
    void deallocate(void* ptr) override;

    int64_t OutstandingBlocks() const { return m_Blocks.load(); }
    int64_t OutstandingBytes() const { return m_Bytes.load(); }
    int64_t TotalBlocks() const { return m_TotalBlocks.load(); }
    // Blocks handed out that were not 16-byte aligned.
    int64_t Misaligned() const { return m_Misaligned.load(); }

private:
    bool m_Arena;
    std::atomic<int64_t> m_Blocks{0};
    std::atomic<int64_t> m_Bytes{0};
    std::atomic<int64_t> m_TotalBlocks{0};
    std::atomic<int64_t> m_Misaligned{0};
};

class RecordingErrors final : public physx::PxErrorCallback
{
public:
    struct Report
    {
        physx::PxErrorCode::Enum code;
        std::string message;
        std::string file;
        int line;
    };

    void reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Reports.push_back(Report{code, message, file != nullptr ? file : "", line});
    }
    std::vector<Report> Take()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<Report> reports;
        reports.swap(m_Reports);
        return reports;
    }
    // The number of reports of the code so far (they are kept).
    int Count(physx::PxErrorCode::Enum code)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        int count = 0;
        for (const Report& report : m_Reports)
            count += report.code == code;
        return count;
    }

private:
    std::mutex m_Mutex;
    std::vector<Report> m_Reports;
};

// Runs submitted tasks on its own workers, or (with none) on the thread that
// calls RunUntil. Records each task's submission, run and release in order.
class TestDispatcher final : public physx::PxCpuDispatcher
{
public:
    enum EventKind
    {
        kSubmitted,
        kRunEnded,
        kReleased
    };
    struct Event
    {
        EventKind kind;
        std::string task;
    };

    explicit TestDispatcher(int workers);
    ~TestDispatcher() override;

    void submitTask(physx::PxLightCpuTask& task) override;
    uint32_t getWorkerCount() const override { return static_cast<uint32_t>(m_Workers.size()); }

    // Runs queued tasks on this thread (with no workers) or waits for the
    // workers, until done() holds.
    void RunUntil(const std::function<bool()>& done);
    std::vector<Event> Events();

private:
    void RunOne(physx::PxLightCpuTask& task);
    void Record(EventKind kind, const char* task);
    void WorkerLoop();

    std::mutex m_Mutex;
    std::condition_variable m_Ready;
    std::deque<physx::PxLightCpuTask*> m_Queue;
    std::vector<Event> m_Events;
    std::vector<std::thread> m_Workers;
    bool m_Stopping = false;
};

// Keeps every submitted task for the test to run by hand.
class HoldingDispatcher final : public physx::PxCpuDispatcher
{
public:
    void submitTask(physx::PxLightCpuTask& task) override { held.push_back(&task); }
    uint32_t getWorkerCount() const override { return 0; }

    // Runs and releases the oldest held task; its name.
    std::string RunOldest();

    std::deque<physx::PxLightCpuTask*> held;
};

// A completion task that counts its runs.
class CountingTask final : public physx::PxLightCpuTask
{
public:
    void run() override { runs.fetch_add(1); }
    // The count goes up last: once a waiter sees it, the task's thread
    // touches the task no more and it may go.
    void release() override
    {
        PxLightCpuTask::release();
        releases.fetch_add(1);
    }
    const char* getName() const override { return "Counting"; }

    std::atomic<int> runs{0};
    std::atomic<int> releases{0};
};

// The filter shader tests hand scenes: every pair as it comes.
physx::PxFilterFlags PassEveryPair(physx::PxFilterObjectAttributes, physx::PxFilterData, physx::PxFilterObjectAttributes,
                                   physx::PxFilterData, physx::PxPairFlags&, const void*, uint32_t);

// A foundation and a physics object for one test, released at its end.
class KitScope
{
public:
    explicit KitScope(RecordingAllocator& allocator, RecordingErrors& errors);
    ~KitScope();
    KitScope(const KitScope&) = delete;
    KitScope& operator=(const KitScope&) = delete;

    // A scene of the default description over the dispatcher.
    physx::PxScene* MakeScene(physx::PxCpuDispatcher& dispatcher, physx::PxSceneFlags flags = 0);

    physx::PxFoundation* foundation = nullptr;
    physx::PxPhysics* physics = nullptr;
};

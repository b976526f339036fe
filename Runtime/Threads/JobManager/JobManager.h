// The bake job queue: at most 32 jobs in flight on "BakingJobs" workers, a
// per-type limit by concurrency profile, no duplicates, time-sliced
// integration on the owning thread, aborts, waits and progress.
//
// Everything but running the jobs happens on the thread that owns the
// manager. A worker writes only its slot's status, execute time and (through
// the job) progress, status last with release order; the owner reads the
// status with acquire order once the slot's group has completed, and touches a
// slot's job only while the slot is free or its group has completed.
//
// The manager's queue is a JobQueue of its own, so it lives in a process
// without the engine's job system (that queue's thread caches are made for
// one queue at a time).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/JobManager/IQueueJob.h"
#include "Runtime/Threads/JobManager/QueueJobTypes.h"

class JobQueue;

class JobManager
{
public:
    enum JobStatus
    {
        kJobQueued = 0,
        kJobExecuting = 1,
        kJobSucceeded = 2,
        kJobFailed = 3,
    };
    enum
    {
        kMaxJobsInFlight = 32
    };

    // The fields the owner writes on one cache line, the worker's on the
    // next, so that neither waits for a line the other is writing.
    struct alignas(64) JobAndStatus
    {
        JobGroupID group;
        IQueueJob* job = nullptr;
        // The manager's finished bits and this slot's bit among them.
        std::atomic<uint32_t>* finished = nullptr;
        uint32_t bit = 0;
        std::atomic<bool> abort{false};
        alignas(64) std::atomic<float> progress{0.0f};
        std::atomic<int> status{kJobQueued};
        std::atomic<uint64_t> executeTime{0};

        void Abort() { abort.store(true, std::memory_order_release); }
    };

    JobManager();
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // Takes the job; a refused one is destroyed (it must come from
    // ORVIK_NEW under kMemDefault).
    bool AddJob(IQueueJob* job);
    // The number of succeeded jobs integrated. Under the Min and Low profiles
    // it stops once 6 ms have passed.
    int IntegrateCompletedJobs();

    bool IsJobInFlight(QueueJobType type, const Hash128& hash, int key) const;
    bool IsJobInFlight(QueueJobType type, const Hash128& hash) const;
    bool IsJobInFlight(QueueJobType type, int key) const;
    bool IsJobInFlight(QueueJobType type) const;
    // Whether AddJob would admit a job of the type now, duplicates aside.
    bool HasAvailableJobSlot(QueueJobType type) const;
    // Waits for every job of the type; the next IntegrateCompletedJobs
    // integrates them.
    void WaitForJobType(QueueJobType type);
    float GetProgress(QueueJobType type, int& count) const;
    void AbortJobs();
    void AbortJobs(QueueJobType type);

    ConcurrentJobsType GetConcurrentJobsType() const { return m_ConcurrentJobsType; }
    void SetConcurrentJobsType(ConcurrentJobsType type) { m_ConcurrentJobsType = type; }

    static void SetWorkingDirectory(const std::string& path);
    static const std::string& GetWorkingDirectory() { return m_WorkingDirectory; }
    static bool CreateWorkingDirectory();

    // Runs one slot's job on a worker.
    static void UpdateFunction(void* slot);

private:
    static bool CreateDirectory(const std::string& path);

    // What the scans compare, kept apart from the slots so that they neither
    // make a virtual call, nor read a job (which its worker writes), nor read
    // a line a worker reads: the type, input hash and key of each occupied
    // slot's job.
    struct SlotKey
    {
        Hash128 hash;
        QueueJobType type = kJobInvalid;
        int key = 0;
    };

    // The occupied slots holding jobs of the type (and hash and key where
    // asked).
    uint32_t SlotsOfType(QueueJobType type) const;
    uint32_t MatchingSlots(QueueJobType type, const Hash128* hash, const int* key) const;
    void FreeSlot(int index);

    JobAndStatus m_Slots[kMaxJobsInFlight];
    SlotKey m_Keys[kMaxJobsInFlight];
    // Bit i is set while slot i holds a job, in the mask of all slots and in
    // that of the job's type. Only a type with a limit is admitted, so every
    // job in flight has a type within the limit tables. Owner only.
    uint32_t m_Occupied = 0;
    uint32_t m_SlotsByType[kConcurrentJobsTableSize] = {};
    // Bit i is set by slot i's worker once the job has run (after its
    // status), and cleared when the slot is integrated: a poll looks at the
    // groups of those slots only. On a line of its own.
    alignas(64) std::atomic<uint32_t> m_Finished{0};
    alignas(64) ConcurrentJobsType m_ConcurrentJobsType = kConcurrentJobsLow;
    JobQueue* m_JobQueue = nullptr;
    // The job pools the queue needs, when this manager had to make them.
    bool m_OwnsJobPools = false;

    static std::string m_WorkingDirectory;
};

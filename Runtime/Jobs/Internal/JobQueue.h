// The job queue: lock-free job groups, a high-priority stack of jobs, a queue
// of groups, worker threads parked on a semaphore, and waiting threads that
// run the awaited group's jobs themselves instead of sleeping.
//
// In front of the shared group queue each thread that schedules has a cache
// of its own (JobThreadCache): a ring of the groups it scheduled, which it and
// the other threads take from the front, so the groups of one thread are
// taken in the order they were scheduled. A thread takes from its own cache,
// then from the other threads' caches, then from the shared queue. When a
// ring is full, that thread's groups go to the shared queue, and they keep
// going there until every one of them has been taken out, so none of its
// later groups can overtake them. Each cache also keeps freed jobs and groups
// for its thread before they go back to the shared pools.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Thread.h"

typedef void (*JobCompletionFunc)(void* userData);

// A job sits in the lock-free lists as a node: the link, then the function,
// the user data and the group as the payload words. Jobs of for-each groups
// have bit 31 of the index set.
struct JobInfo : AtomicNode
{
    uint32_t index;
    // How many jobs of its group follow it in the chain the group was made
    // with: how long a run of them a thread may take from the stack at once.
    uint32_t following;
    // The node below the run a thread takes when this job is on top, set
    // with the chain (null for a run of this job alone). Nodes whose links
    // were changed since have it cleared.
    JobInfo* runEnd;

    void SetFunction(void* function) { data[0] = function; }
    void* GetFunction() const { return data[0]; }
    void SetUserData(void* userData) { data[1] = userData; }
    void* GetUserData() const { return data[1]; }
    void SetGroup(JobGroup* group) { data[2] = group; }
    JobGroup* GetGroup() const { return static_cast<JobGroup*>(data[2]); }
    JobInfo* NextJob() const { return static_cast<JobInfo*>(_next); }
};

enum : uint32_t
{
    kJobForEachIndexBit = 1u << 31,
    // Set in a group's count word while the group queue refers to the group.
    kJobGroupQueuedBit = 1u << 31,
};

struct JobThreadCache;

// A group takes two cache lines: the fields a new group sets, read by every
// thread that runs one of its jobs or waits for it, on the first; the count,
// written as its jobs finish, alone on the second, so that finishing jobs do
// not take the first line away from the threads reading it.
class alignas(64) JobGroup
{
public:
    // {first job not yet taken, tag}. With ID value i handed out for one use,
    // tag i - 2 means scheduled, i - 1 taken and running, i completed.
    AtomicList m_List;
    // The dependency's ID value; its group is m_DependencyGroup.
    uint32_t m_DependencyID = 0;
    JobInfo* m_LastJob = nullptr;
    JobCompletionFunc m_CompletionFunction = nullptr;
    void* m_CompletionUserData = nullptr;
    // A pool node whose first payload word points at this group.
    AtomicNode* m_Node = nullptr;
    JobGroup* m_DependencyGroup = nullptr;
    // Low 31 bits: jobs not finished; bit 31: referenced by the group queue.
    alignas(64) std::atomic<uint32_t> m_Count{0};

    JobInfo* FirstJob() const { return static_cast<JobInfo*>(m_List.Peek()); }
    JobInfo* LastJob() const { return m_LastJob; }
    void SetCompletionFunction(JobCompletionFunc function, void* userData)
    {
        m_CompletionFunction = function;
        m_CompletionUserData = userData;
    }
    void SetDependency(const JobGroupID& dependency)
    {
        m_DependencyGroup = dependency.group;
        m_DependencyID = dependency.id;
    }
    JobGroupID Dependency() const
    {
        JobGroupID id;
        id.group = m_DependencyGroup;
        id.id = m_DependencyID;
        return id;
    }
};

class JobQueue
{
public:
    // workerCount threads named threadName; when firstProcessor is negative
    // the workers get no processor, else worker i gets 2^(firstProcessor + i).
    JobQueue(int workerCount, int firstProcessor, const char* threadName);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // min(cores - 1, 128), none for a single core.
    static int WorkerCountForCores(int cores);

    JobGroup* CreateGroup(uint32_t jobCount, const JobGroupID& dependency);
    // A group of the given jobs, filled as its chain is made.
    JobGroup* CreateGroupOfJobs(const Job* jobs, uint32_t jobCount, const JobGroupID& dependency);
    static JobGroupID GetJobGroupID(JobGroup* group);
    JobGroup* CreateJob(JobFunc function, void* userData, const JobGroupID& dependency);
    JobGroup* CreateJobsForEach(JobForEachFunc function, void* userData, uint32_t count, JobCompletionFunc completion,
                                const JobGroupID& dependency);
    // Batch groups are made already marked as queued and linked after the
    // batch's previous group (may be null) through their queue nodes.
    JobGroup* CreateJobBatch(JobFunc function, void* userData, const JobGroupID& dependency, JobGroup* previous);
    JobGroup* CreateForEachJobBatch(JobForEachFunc function, void* userData, uint32_t count, JobCompletionFunc completion,
                                    const JobGroupID& dependency, JobGroup* previous);

    JobGroupID ScheduleJob(JobFunc function, void* userData, const JobGroupID& dependency, JobPriority priority);
    JobGroupID ScheduleJobsForEach(JobForEachFunc function, void* userData, uint32_t count, JobCompletionFunc completion,
                                   const JobGroupID& dependency, JobPriority priority);
    JobGroupID ScheduleGroup(JobGroup* group, JobPriority priority);
    void ScheduleGroups(JobGroup* first, JobGroup* last);
    void EnqueueAll(JobGroup* first, JobGroup* last);

    // Between these the calling thread runs queued jobs itself until what it
    // waits for is done, so a high-priority job it schedules onto an empty
    // stack wakes no worker: it is the next job the thread takes. The wakes
    // left out are made when the help ends, for whatever is still queued.
    static void BeginHelping();
    static void EndHelping();

    void WaitForJobGroup(const JobGroupID& id);
    static bool HasJobGroupCompleted(const JobGroupID& id);

    bool ExecuteOneJob();
    bool ExecuteJobFromHighPriorityStack();
    bool ExecuteJobFromQueue();

    void Wake(uint32_t count);
    static uint32_t CountGroup(JobGroup* group);
    uint32_t CountGroups(JobGroup* first, JobGroup* last);
    void SetThreadPriority(ThreadPriority priority);
    // Whether a worker that ran work looks for more for a while before it
    // sleeps (the default). A queue of long jobs has no short idle stretches
    // to bridge, and its workers looking would only hold processors that the
    // threads polling for the results need.
    void SetLookAfterWork(bool look) { m_LookAfterWork.store(look, std::memory_order_relaxed); }

    int GetThreadCount() const { return m_ThreadCount; }
    // Workers parked on the semaphore that no schedule has signalled yet.
    int GetSleepingWorkerCount() const { return m_Sleepers.load(std::memory_order_acquire); }
    const JobGroupID& GetRootGroupID() const { return m_RootID; }
    Thread* GetWorker(int index) const { return &m_Threads[index]; }

    static AtomicStack* g_GroupPool;
    static AtomicStack* g_JobPool;

    // At most this many threads get a cache; the others use the shared
    // structures directly.
    static constexpr uint32_t kMaxThreadCaches = 256;
    // A worker that has run work since it last woke looks for more at least
    // this long before it sleeps; one that has not, only for a short while.
    static constexpr int kSpinAfterWorkMicroseconds = 50;
    // The longest it looks: work that keeps coming back after short idle
    // stretches (serial steps between the batches of a frame) stretches the
    // look to cover them, up to this.
    static constexpr int kSpinAfterWorkMaxMicroseconds = 500;
    // How long a worker looks after its next work, once it was idle this long
    // between its last work and the schedule that woke it: a little longer
    // than that stretch when the longest look would have covered it, else
    // the shortest look.
    static int SpinAfterIdle(int64_t idleMicroseconds);

private:
    static void* WorkLoop(void* queue);
    // A run of the group's jobs from the high-priority stack (count of them),
    // or null; runs of other groups popped on the way are pushed back.
    JobInfo* Pop(const JobGroupID& id, uint32_t& count);
    bool Steal(JobGroup* group, JobInfo* first, uint64_t tag, bool fromQueue);
    bool Exec(JobInfo* job, uint32_t decrement);
    // Runs count jobs of one group, chained from first, and takes them off
    // the group's count together; the dependency is resolved once.
    bool ExecRun(JobInfo* first, uint32_t count);
    // Takes finished jobs off the group's count; the last ones complete it.
    bool FinishJobs(JobGroup* group, uint32_t decrement);
    // Pops a run of jobs of one group from the high-priority stack.
    JobInfo* PopRun(uint32_t& count);
    // Threads take about one in this many of a group's jobs left below the
    // top at once.
    uint32_t RunShare() const { return 2 * static_cast<uint32_t>(m_ThreadCount + 1); }
    JobGroup* MakeGroup(uint32_t jobCount, const JobGroupID& dependency, const Job* jobs);
    void ResolveDependency(JobGroup* group);
    void ReleaseQueueReference(JobGroup* group);
    void RecycleGroup(JobGroup* group);
    void Cleanup();
    bool HasWork() const;

    // The calling thread's cache, made on its first use; null when every
    // cache is taken.
    JobThreadCache* ThreadCache();
    JobThreadCache* RegisterThreadCache();
    void FreeThreadCache(JobThreadCache* cache);
    JobInfo* TakeJob();
    void RecycleJob(JobInfo* job);
    AtomicNode* TakeGroupNode();
    // Puts a scheduled group (queued bit set) where the workers find it.
    void PutGroup(JobGroup* group);
    // The oldest group of the calling thread's cache, else of another
    // thread's cache, else of the shared queue; null when there is none. The
    // caller holds the queue's reference to it.
    JobGroup* TakeGroup(JobThreadCache* own);
    // The same, but from another thread's ring it may take several groups at
    // once (up to `most`, fewer the shorter the ring), which the caller then
    // runs in order. Returns how many it took.
    uint32_t TakeGroups(JobThreadCache* own, JobGroup** taken, uint32_t most);
    void RunTakenGroup(JobGroup* group);
    // Takes the groups at the front of the calling thread's cache whose jobs
    // have all been taken (a waiter ran them), so the ring stays short.
    void DropTakenGroups(JobThreadCache* own);
    // Worker bookkeeping for waking: a worker that stops searching for work
    // wakes another one if work is left and nobody else is searching.
    void StopSearching(bool& searching);
    bool CancelSleep();
    // The looks of a worker before it sleeps, for spinMicroseconds when it
    // ran work (idleSince then becomes the time it began to look); true when
    // it saw work (or the queue is quitting).
    bool LookForWork(bool ranWork, int spinMicroseconds, std::chrono::steady_clock::time_point& idleSince) const;

    AtomicStack* m_Stack;
    AtomicQueue* m_GroupQueue;
    JobGroup* m_RootGroup;
    JobGroupID m_RootID;
    int m_ThreadCount;
    std::atomic<bool> m_LookAfterWork{true};
    Thread* m_Threads;
    uint64_t m_Generation;
    // Written by every wait and signal: kept off the lines read on each
    // scheduling.
    alignas(64) PlatformSemaphore m_Semaphore;
    std::atomic<bool> m_Quit{false};
    alignas(64) std::atomic<uint32_t> m_CacheCount{0};
    std::atomic<JobThreadCache*> m_Caches[kMaxThreadCaches];
    // Workers waiting on the semaphore that nobody has signalled yet, and
    // workers awake looking for work; each on a line of its own.
    alignas(64) std::atomic<int> m_Sleepers{0};
    alignas(64) std::atomic<int> m_Searching{0};
};

// Creation with the worker count of this machine (workerCount < 0) or a given
// one; the main thread is given processor 0.
void CreateJobQueue(int workerCount = -1);
void DestroyJobQueue();
JobQueue* GetJobQueuePointer();

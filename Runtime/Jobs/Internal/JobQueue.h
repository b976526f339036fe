// The job queue: lock-free job groups, a high-priority stack of jobs, a queue
// of groups, worker threads parked on a semaphore, and waiting threads that
// run the awaited group's jobs themselves instead of sleeping.
#pragma once

#include <atomic>
#include <cstdint>

#include "PlatformDependent/Linux/PlatformSemaphore.h"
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

class JobGroup
{
public:
    // {first job not yet taken, tag}. With ID value i handed out for one use,
    // tag i - 2 means scheduled, i - 1 taken and running, i completed.
    AtomicList m_List;
    // Low 31 bits: jobs not finished; bit 31: referenced by the group queue.
    std::atomic<uint32_t> m_Count{0};
    JobInfo* m_LastJob = nullptr;
    JobCompletionFunc m_CompletionFunction = nullptr;
    void* m_CompletionUserData = nullptr;
    // A pool node whose first payload word points at this group.
    AtomicNode* m_Node = nullptr;
    JobGroupID m_Dependency;

    JobInfo* FirstJob() const { return static_cast<JobInfo*>(m_List.Peek()); }
    JobInfo* LastJob() const { return m_LastJob; }
    void SetCompletionFunction(JobCompletionFunc function, void* userData)
    {
        m_CompletionFunction = function;
        m_CompletionUserData = userData;
    }
    void SetDependency(const JobGroupID& dependency) { m_Dependency = dependency; }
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

    void WaitForJobGroup(const JobGroupID& id);
    static bool HasJobGroupCompleted(const JobGroupID& id);

    bool ExecuteOneJob();
    bool ExecuteJobFromHighPriorityStack();
    bool ExecuteJobFromQueue();

    void Wake(uint32_t count);
    static uint32_t CountGroup(JobGroup* group);
    uint32_t CountGroups(JobGroup* first, JobGroup* last);
    void SetThreadPriority(ThreadPriority priority);

    int GetThreadCount() const { return m_ThreadCount; }
    const JobGroupID& GetRootGroupID() const { return m_RootID; }
    Thread* GetWorker(int index) const { return &m_Threads[index]; }

    static AtomicStack* g_GroupPool;
    static AtomicStack* g_JobPool;

private:
    static void* WorkLoop(void* queue);
    JobInfo* Pop(const JobGroupID& id);
    bool Steal(JobGroup* group, JobInfo* first, uint64_t tag, bool fromQueue);
    bool Exec(JobInfo* job, uint32_t decrement);
    void ResolveDependency(JobGroup* group);
    void ReleaseQueueReference(JobGroup* group);
    static void RecycleGroup(JobGroup* group);
    void Cleanup();
    bool HasWork() const { return !m_Stack->IsEmpty() || !m_GroupQueue->IsEmpty(); }

    AtomicStack* m_Stack;
    AtomicQueue* m_GroupQueue;
    JobGroup* m_RootGroup;
    JobGroupID m_RootID;
    int m_ThreadCount;
    Thread* m_Threads;
    PlatformSemaphore m_Semaphore;
    std::atomic<bool> m_Quit{false};
};

// Creation with the worker count of this machine (workerCount < 0) or a given
// one; the main thread is given processor 0.
void CreateJobQueue(int workerCount = -1);
void DestroyJobQueue();
JobQueue* GetJobQueuePointer();

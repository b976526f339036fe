#include "Runtime/Jobs/Internal/JobQueue.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"

AtomicStack* JobQueue::g_GroupPool = nullptr;
AtomicStack* JobQueue::g_JobPool = nullptr;

static JobQueue* g_Queue = nullptr;

namespace
{
template <class T> T* AllocateNode()
{
    return static_cast<T*>(ORVIK_MALLOC_ALIGNED(kMemThread, sizeof(T), 16));
}

// Slots of a thread's ring of scheduled groups.
const uint32_t kGroupCacheSlots = 1024;
// Freed nodes a thread keeps before handing them all back to a shared pool.
const uint32_t kNodeCacheLimit = 256;
// Groups a worker takes from another thread's ring at once, at most.
const uint32_t kWorkerBatch = 8;
// Empty looks a worker makes before it sleeps, and after running work how
// many it makes between reads of the clock.
const uint32_t kSearchChecks = 200;
const uint32_t kChecksPerClockRead = 16;

// Each queue gets a new generation, so a thread's cache pointer left from an
// earlier queue is not used.
std::atomic<uint64_t> g_JobQueueGenerations{0};
thread_local JobThreadCache* t_JobThreadCache = nullptr;
thread_local uint64_t t_JobThreadCacheGeneration = 0;

// Who holds each cache of the current queue: the queue's generation while a
// live thread owns it, 0 once that thread has ended (another thread may then
// take it over, with whatever groups it still holds), kCacheNeverOwned for an
// index not handed out yet. Static, so a thread that ends after the queue is
// gone touches no freed memory.
const uint64_t kCacheNeverOwned = ~uint64_t(0);
std::atomic<uint64_t> g_JobThreadCacheOwners[JobQueue::kMaxThreadCaches];

// Gives the thread's cache up when the thread ends.
struct JobThreadCacheRelease
{
    uint64_t generation = 0;
    uint32_t index = 0;

    ~JobThreadCacheRelease()
    {
        if (generation != 0)
            g_JobThreadCacheOwners[index].compare_exchange_strong(generation, 0, std::memory_order_acq_rel);
    }
};
thread_local JobThreadCacheRelease t_JobThreadCacheRelease;

// How deep the calling thread is in help scopes, and the wakes its
// schedules left out meanwhile.
thread_local uint32_t t_HelpDepth = 0;
thread_local uint32_t t_WakesLeftOut = 0;

// A scheduler publishes work and then reads whether workers sleep; a worker
// going to sleep counts itself and then looks for work. Each side needs a
// full barrier between its write and its read, or both can miss the other.
// Both pay an ordinary fence: a barrier that the sleeper alone pays for
// everyone (a process-wide one, interrupting every running thread of the
// process) costs far more each time the workers run out of work between
// close batches, above all on a loaded or virtual machine, than the
// schedulers' fences save.

// Freed nodes of one kind kept by one thread, in front of a shared pool: the
// nodes this thread freed (handed back all at once when there are many), and
// a chain taken whole from the pool when those ran out.
//
// A chain from the pool was last written by other threads, and walking it
// would wait for one node's line after the other. So each freed node also
// carries, in its second payload word, the node that comes kFreedLookahead
// places after it in the chain (and, for group nodes, in the third word that
// node's group), and taking a node asks for those lines in advance. They
// are only hints: a node the words name may have been taken meanwhile.
const uint32_t kFreedLookahead = 8;

struct JobNodeCache
{
    AtomicNode* freed = nullptr;
    AtomicNode* freedLast = nullptr;
    uint32_t freedCount = 0;
    AtomicNode* taken = nullptr;
    bool prefetchPayload = false;
    // The last nodes freed and what they carry, by their place in the freed
    // list modulo the lookahead (read from here, never from the nodes, which
    // may be in use elsewhere by then).
    AtomicNode* recent[kFreedLookahead] = {};
    void* recentPayload[kFreedLookahead] = {};

    AtomicNode* Pop(AtomicStack* pool)
    {
        AtomicNode* node = freed;
        if (node != nullptr)
        {
            freed = node->_next;
            --freedCount;
            recent[freedCount % kFreedLookahead] = nullptr;
            return node;
        }
        node = taken != nullptr ? taken : pool->PopAll();
        if (node == nullptr)
            return nullptr;
        taken = node->_next;
        if (taken != nullptr)
            __builtin_prefetch(taken, 1);
        if (node->data[1] != nullptr)
            __builtin_prefetch(node->data[1], 1);
        if (prefetchPayload && node->data[2] != nullptr)
            __builtin_prefetch(node->data[2], 1);
        return node;
    }
    void Push(AtomicNode* node, AtomicStack* pool)
    {
        node->_next = freed;
        if (freed == nullptr)
            freedLast = node;
        freed = node;
        // Taken last-in-first-out: the node freed kFreedLookahead frees ago
        // comes that many places after this one.
        uint32_t slot = freedCount % kFreedLookahead;
        AtomicNode* ahead = freedCount >= kFreedLookahead ? recent[slot] : nullptr;
        node->data[1] = ahead;
        if (prefetchPayload)
        {
            node->data[2] = ahead != nullptr ? recentPayload[slot] : nullptr;
            recentPayload[slot] = node->data[0];
        }
        recent[slot] = node;
        if (++freedCount >= kNodeCacheLimit)
        {
            pool->PushAll(freed, freedLast);
            freed = nullptr;
            freedLast = nullptr;
            freedCount = 0;
        }
    }
    template <class Free> void FreeAll(Free free)
    {
        for (AtomicNode* list : {freed, taken})
        {
            for (AtomicNode* node = list; node != nullptr;)
            {
                AtomicNode* next = node->_next;
                free(node);
                node = next;
            }
        }
    }
};
} // namespace

struct alignas(64) JobThreadCache
{
    // The front of the ring; any thread takes from it.
    std::atomic<uint64_t> head{0};
    // This thread's groups in the shared queue that nobody has taken out yet;
    // while there are any, its new groups go there too.
    alignas(64) std::atomic<uint32_t> spilled{0};
    // The back of the ring: written by the owning thread only.
    alignas(64) std::atomic<uint64_t> tail{0};
    // The owning thread's own fields: its copy of the back (the shared one
    // is only stored to, so polling workers never make it wait for the line)
    // and the front as it last read it.
    alignas(64) uint64_t ownTail = 0;
    uint64_t knownHead = 0;
    uint32_t nextVictim = 0;
    JobNodeCache jobs;
    JobNodeCache groups;
    alignas(64) std::atomic<JobGroup*> slots[kGroupCacheSlots];

    JobThreadCache() { groups.prefetchPayload = true; }

    bool IsEmpty() const { return head.load(std::memory_order_acquire) >= tail.load(std::memory_order_acquire); }

    // A thread other than the owner that loses the race for the front gives
    // up (retry false): another thread is taking from this ring, and racing it
    // only moves the line back and forth.
    JobGroup* Take(bool retry)
    {
        JobGroup* group = nullptr;
        return TakeSome(&group, 1, 1, retry) != 0 ? group : nullptr;
    }

    // Takes the groups at the front at once: one per `share` groups waiting,
    // at least one and at most `most`, so that a long ring is not taken one
    // swap of the front at a time by every thread, and a short one still
    // goes to as many threads as it has groups. Returns how many it took.
    uint32_t TakeSome(JobGroup** taken, uint32_t share, uint32_t most, bool retry)
    {
        uint64_t front = head.load(std::memory_order_acquire);
        for (;;)
        {
            uint64_t back = tail.load(std::memory_order_acquire);
            if (front >= back)
                return 0;
            uint32_t count = static_cast<uint32_t>(std::clamp<uint64_t>((back - front) / share, 1, most));
            // The owner reuses a slot only after the front has moved past it,
            // in which case the swap below fails and the values are dropped.
            for (uint32_t i = 0; i < count; ++i)
                taken[i] = slots[(front + i) % kGroupCacheSlots].load(std::memory_order_relaxed);
            if (head.compare_exchange_weak(front, front + count, std::memory_order_acq_rel, std::memory_order_acquire))
                return count;
            if (!retry)
                return 0;
        }
    }

    // Owner only: false when the ring is full.
    bool Put(JobGroup* group)
    {
        uint64_t back = ownTail;
        if (back - knownHead >= kGroupCacheSlots)
        {
            knownHead = head.load(std::memory_order_acquire);
            if (back - knownHead >= kGroupCacheSlots)
                return false;
        }
        slots[back % kGroupCacheSlots].store(group, std::memory_order_relaxed);
        tail.store(back + 1, std::memory_order_release);
        ownTail = back + 1;
        return true;
    }
};

int JobQueue::WorkerCountForCores(int cores)
{
    return std::clamp(cores - 1, 0, 128);
}

JobQueue::JobQueue(int workerCount, int firstProcessor, const char* threadName)
{
    m_Generation = g_JobQueueGenerations.fetch_add(1, std::memory_order_relaxed) + 1;
    for (std::atomic<uint64_t>& owner : g_JobThreadCacheOwners)
        owner.store(kCacheNeverOwned, std::memory_order_relaxed);
    for (std::atomic<JobThreadCache*>& cache : m_Caches)
        cache.store(nullptr, std::memory_order_relaxed);
    m_Semaphore.Create();
    m_Stack = CreateAtomicStack();
    m_GroupQueue = CreateAtomicQueue();
    m_RootGroup = CreateGroup(0, JobGroupID());
    m_RootID = GetJobGroupID(m_RootGroup);
    m_ThreadCount = std::max(workerCount, 0);
    m_Threads = m_ThreadCount > 0 ? new Thread[m_ThreadCount] : nullptr;
    for (int i = 0; i < m_ThreadCount; ++i)
    {
        int processor = firstProcessor < 0 ? -1 : static_cast<int>(1u << ((firstProcessor + i) % 32));
        m_Threads[i].SetName(threadName);
        m_Threads[i].Run(WorkLoop, this, 0, processor);
    }
}

JobQueue::~JobQueue()
{
    m_Quit.store(true, std::memory_order_seq_cst);
    for (int i = 0; i < m_ThreadCount; ++i)
        m_Semaphore.Signal();
    for (int i = 0; i < m_ThreadCount; ++i)
        m_Threads[i].WaitForExit(true);
    delete[] m_Threads;
    m_Threads = nullptr;
    RecycleGroup(m_RootGroup);

    // Work nobody waited for (possible only without workers) is dropped.
    while (AtomicNode* job = m_Stack->Pop())
        ORVIK_FREE(kMemThread, job);
    while (JobGroup* group = TakeGroup(nullptr))
    {
        for (JobInfo* job = group->FirstJob(); job != nullptr;)
        {
            JobInfo* next = job->NextJob();
            ORVIK_FREE(kMemThread, job);
            job = next;
        }
        AtomicNode* node = group->m_Node;
        ORVIK_DELETE(group, kMemThread);
        ORVIK_FREE(kMemThread, node);
    }
    uint32_t caches = std::min(m_CacheCount.load(std::memory_order_acquire), kMaxThreadCaches);
    for (uint32_t i = 0; i < caches; ++i)
        FreeThreadCache(m_Caches[i].load(std::memory_order_acquire));
    while (AtomicNode* node = g_GroupPool->Pop())
    {
        JobGroup* group = static_cast<JobGroup*>(node->data[0]);
        ORVIK_DELETE(group, kMemThread);
        ORVIK_FREE(kMemThread, node);
    }
    while (AtomicNode* job = g_JobPool->Pop())
        ORVIK_FREE(kMemThread, job);
    DestroyAtomicQueue(m_GroupQueue);
    DestroyAtomicStack(m_Stack);
    m_Semaphore.Destroy();
}

void JobQueue::FreeThreadCache(JobThreadCache* cache)
{
    if (cache == nullptr)
        return;
    cache->jobs.FreeAll([](AtomicNode* job) { ORVIK_FREE(kMemThread, job); });
    cache->groups.FreeAll(
        [](AtomicNode* node)
        {
            JobGroup* group = static_cast<JobGroup*>(node->data[0]);
            ORVIK_DELETE(group, kMemThread);
            ORVIK_FREE(kMemThread, node);
        });
    ORVIK_DELETE(cache, kMemThread);
}

JobThreadCache* JobQueue::ThreadCache()
{
    if (t_JobThreadCacheGeneration == m_Generation)
        return t_JobThreadCache;
    return RegisterThreadCache();
}

JobThreadCache* JobQueue::RegisterThreadCache()
{
    JobThreadCache* cache = nullptr;
    uint32_t index = 0;
    // The cache of a thread that has ended, if there is one.
    uint32_t count = std::min(m_CacheCount.load(std::memory_order_acquire), kMaxThreadCaches);
    for (; index < count && cache == nullptr; ++index)
    {
        uint64_t released = 0;
        if (g_JobThreadCacheOwners[index].compare_exchange_strong(released, m_Generation, std::memory_order_acq_rel))
            cache = m_Caches[index].load(std::memory_order_acquire);
    }
    if (cache != nullptr)
        --index;
    else
    {
        index = m_CacheCount.fetch_add(1, std::memory_order_acq_rel);
        if (index < kMaxThreadCaches)
        {
            cache = ORVIK_NEW(JobThreadCache, kMemThread)();
            cache->nextVictim = index + 1;
            g_JobThreadCacheOwners[index].store(m_Generation, std::memory_order_relaxed);
            m_Caches[index].store(cache, std::memory_order_release);
        }
    }
    t_JobThreadCache = cache;
    t_JobThreadCacheGeneration = m_Generation;
    if (cache != nullptr)
    {
        t_JobThreadCacheRelease.generation = m_Generation;
        t_JobThreadCacheRelease.index = index;
    }
    return cache;
}

JobInfo* JobQueue::TakeJob()
{
    JobThreadCache* cache = ThreadCache();
    AtomicNode* job = cache != nullptr ? cache->jobs.Pop(g_JobPool) : g_JobPool->Pop();
    return job != nullptr ? static_cast<JobInfo*>(job) : AllocateNode<JobInfo>();
}

void JobQueue::RecycleJob(JobInfo* job)
{
    if (JobThreadCache* cache = ThreadCache())
        cache->jobs.Push(job, g_JobPool);
    else
        g_JobPool->Push(job);
}

AtomicNode* JobQueue::TakeGroupNode()
{
    JobThreadCache* cache = ThreadCache();
    return cache != nullptr ? cache->groups.Pop(g_GroupPool) : g_GroupPool->Pop();
}

namespace
{
// Jobs of one group a thread takes from the stack at once, at most.
const uint32_t kStackRunMost = 16;

// A run takes about one job in `share` of those of the group still below the
// top, so a group's last jobs go one at a time to as many threads as are
// free, and a small group is never run by one thread alone.
uint32_t StackRunLength(uint32_t following, uint32_t share)
{
    return std::min(following / share + 1, kStackRunMost);
}
} // namespace

JobGroup* JobQueue::CreateGroup(uint32_t jobCount, const JobGroupID& dependency)
{
    return MakeGroup(jobCount, dependency, nullptr);
}

JobGroup* JobQueue::CreateGroupOfJobs(const Job* jobs, uint32_t jobCount, const JobGroupID& dependency)
{
    return MakeGroup(jobCount, dependency, jobs);
}

JobGroup* JobQueue::MakeGroup(uint32_t jobCount, const JobGroupID& dependency, const Job* jobs)
{
    AtomicNode* node = TakeGroupNode();
    JobGroup* group;
    if (node != nullptr)
        group = static_cast<JobGroup*>(node->data[0]);
    else
    {
        node = AllocateNode<AtomicNode>();
        group = ORVIK_NEW(JobGroup, kMemThread)();
        node->data[0] = group;
    }
    group->m_Node = node;
    node->_next = nullptr;
    group->SetCompletionFunction(nullptr, nullptr);
    group->SetDependency(dependency);
    // The tag stays: it only grows, at scheduling and completion.
    if (jobCount == 0)
    {
        group->m_LastJob = nullptr;
        group->m_Count.store(0, std::memory_order_relaxed);
        group->m_List.SetNode(nullptr);
        return group;
    }
    // Each job records where the run that starts at it ends, so a thread
    // taking a run from the stack reads the top alone, not the run's every
    // link (lines this thread has just written, which the others would wait
    // for one after the other). Run ends only move down the chain as it
    // goes on, so the jobs still waiting for theirs are the last few made.
    const uint32_t share = RunShare();
    const uint32_t kRecent = 2 * kStackRunMost;
    JobInfo* recent[kRecent];
    uint32_t waiting = 0;
    JobInfo* first = nullptr;
    JobInfo* last = nullptr;
    for (uint32_t i = 0; i < jobCount; ++i)
    {
        JobInfo* job = TakeJob();
        job->SetGroup(group);
        job->following = jobCount - 1 - i;
        job->runEnd = nullptr;
        if (jobs != nullptr)
        {
            job->SetFunction(reinterpret_cast<void*>(jobs[i].function));
            job->SetUserData(jobs[i].userData);
            job->index = 0;
        }
        for (; waiting < i; ++waiting)
        {
            const uint32_t end = waiting + StackRunLength(jobCount - 1 - waiting, share);
            if (end > i)
                break;
            if (end == i && end != waiting + 1)
                recent[waiting % kRecent]->runEnd = job;
        }
        recent[i % kRecent] = job;
        if (last != nullptr)
            last->_next = job;
        else
            first = job;
        last = job;
    }
    last->_next = nullptr;
    group->m_LastJob = last;
    group->m_Count.store(jobCount, std::memory_order_relaxed);
    group->m_List.SetNode(first);
    return group;
}

JobGroupID JobQueue::GetJobGroupID(JobGroup* group)
{
    JobGroupID id;
    id.group = group;
    id.id = static_cast<uint32_t>(group->m_List.Tag() + 2);
    return id;
}

JobGroup* JobQueue::CreateJob(JobFunc function, void* userData, const JobGroupID& dependency)
{
    JobGroup* group = CreateGroup(1, dependency);
    JobInfo* job = group->FirstJob();
    job->SetFunction(reinterpret_cast<void*>(function));
    job->SetUserData(userData);
    job->index = 0;
    return group;
}

JobGroup* JobQueue::CreateJobsForEach(JobForEachFunc function, void* userData, uint32_t count, JobCompletionFunc completion,
                                      const JobGroupID& dependency)
{
    JobGroup* group = CreateGroup(count, dependency);
    uint32_t index = 0;
    for (JobInfo* job = group->FirstJob(); job != nullptr && index < count; job = job->NextJob(), ++index)
    {
        job->SetFunction(reinterpret_cast<void*>(function));
        job->SetUserData(userData);
        job->index = index | kJobForEachIndexBit;
    }
    group->SetCompletionFunction(completion, userData);
    return group;
}

static void LinkIntoBatch(JobGroup* group, JobGroup* previous)
{
    group->m_Count.store(group->m_Count.load(std::memory_order_relaxed) | kJobGroupQueuedBit, std::memory_order_relaxed);
    group->m_Node->data[0] = group;
    if (previous != nullptr)
        previous->m_Node->_next = group->m_Node;
}

JobGroup* JobQueue::CreateJobBatch(JobFunc function, void* userData, const JobGroupID& dependency, JobGroup* previous)
{
    JobGroup* group = CreateJob(function, userData, dependency);
    LinkIntoBatch(group, previous);
    return group;
}

JobGroup* JobQueue::CreateForEachJobBatch(JobForEachFunc function, void* userData, uint32_t count, JobCompletionFunc completion,
                                          const JobGroupID& dependency, JobGroup* previous)
{
    JobGroup* group = CreateJobsForEach(function, userData, count, completion, dependency);
    LinkIntoBatch(group, previous);
    return group;
}

JobGroupID JobQueue::ScheduleJob(JobFunc function, void* userData, const JobGroupID& dependency, JobPriority priority)
{
    return ScheduleGroup(CreateJob(function, userData, dependency), priority);
}

JobGroupID JobQueue::ScheduleJobsForEach(JobForEachFunc function, void* userData, uint32_t count, JobCompletionFunc completion,
                                         const JobGroupID& dependency, JobPriority priority)
{
    return ScheduleGroup(CreateJobsForEach(function, userData, count, completion, dependency), priority);
}

JobGroupID JobQueue::ScheduleGroup(JobGroup* group, JobPriority priority)
{
    if (group == nullptr)
        return JobGroupID();
    uint32_t count = CountGroup(group);
    if (count == 0)
    {
        RecycleGroup(group);
        return JobGroupID();
    }
    // The ID is read before the group is published: it may complete and be
    // reused at once.
    JobGroupID id = GetJobGroupID(group);
    if (priority & kJobPriorityHigh)
    {
        // Nobody else sees the group yet: two plain reads, then the swap
        // marks its jobs taken.
        JobInfo* last = group->m_LastJob;
        uint64_t tag = group->m_List.Tag();
        AtomicNode* first = group->m_List.Peek();
        group->m_List.Clear(first, tag);
        // A helping thread takes the top of the stack next: when the stack
        // was empty, one of these jobs needs no worker.
        bool helperTakesOne = t_HelpDepth != 0 && m_Stack->IsEmpty();
        m_Stack->PushAll(first, last);
        if (helperTakesOne)
        {
            ++t_WakesLeftOut;
            Wake(count - 1);
            return id;
        }
    }
    else
    {
        // Nobody else sees the group yet: no read-modify-write needed.
        group->m_Count.store(count | kJobGroupQueuedBit, std::memory_order_relaxed);
        group->m_Node->data[0] = group;
        PutGroup(group);
    }
    Wake(count);
    return id;
}

void JobQueue::PutGroup(JobGroup* group)
{
    JobThreadCache* cache = ThreadCache();
    if (cache != nullptr)
    {
        if (cache->spilled.load(std::memory_order_acquire) == 0 && cache->Put(group))
            return;
        cache->spilled.fetch_add(1, std::memory_order_relaxed);
    }
    // The node's second payload word names the cache the group stands in
    // for (the queue carries all payload words to the node it hands out).
    group->m_Node->data[1] = cache;
    m_GroupQueue->Enqueue(group->m_Node);
}

void JobQueue::EnqueueAll(JobGroup* first, JobGroup* last)
{
    // Once put, a group may run and be recycled at once: its link and
    // whether it ends the chain are read before.
    AtomicNode* node = first->m_Node;
    for (;;)
    {
        JobGroup* group = static_cast<JobGroup*>(node->data[0]);
        AtomicNode* next = node->_next;
        bool isLast = group == last || next == nullptr;
        PutGroup(group);
        if (isLast)
            break;
        node = next;
    }
}

void JobQueue::ScheduleGroups(JobGroup* first, JobGroup* last)
{
    if (first == nullptr)
        return;
    uint32_t count = CountGroups(first, last);
    EnqueueAll(first, last);
    Wake(count);
}

uint32_t JobQueue::CountGroup(JobGroup* group)
{
    return group->m_Count.load(std::memory_order_relaxed) & ~kJobGroupQueuedBit;
}

uint32_t JobQueue::CountGroups(JobGroup* first, JobGroup* last)
{
    uint32_t total = 0;
    for (AtomicNode* node = first->m_Node; node != nullptr; node = node->_next)
    {
        JobGroup* group = static_cast<JobGroup*>(node->data[0]);
        total += CountGroup(group);
        if (group == last)
            break;
    }
    return total;
}

void JobQueue::Wake(uint32_t count)
{
    // Only sleeping workers are signalled, and not for work that the workers
    // already searching will pick up. Pairs with the barrier of a worker
    // going to sleep: either it sees the new work or this sees it sleeping.
    int wanted = static_cast<int>(std::min<uint32_t>(count, static_cast<uint32_t>(m_ThreadCount)));
    if (wanted == 0)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    int sleepers = m_Sleepers.load(std::memory_order_relaxed);
    if (sleepers <= 0)
        return;
    // Work is left to a searching worker only if that worker is sure to see
    // it: the last searcher to stop looks for work left behind after a full
    // barrier (StopSearching), as this side read the count after one.
    int searching = m_Searching.load(std::memory_order_relaxed);
    wanted -= searching;
    while (wanted > 0 && sleepers > 0)
    {
        int n = std::min(wanted, sleepers);
        if (m_Sleepers.compare_exchange_weak(sleepers, sleepers - n, std::memory_order_acq_rel, std::memory_order_relaxed))
        {
            for (int i = 0; i < n; ++i)
                m_Semaphore.Signal();
            return;
        }
    }
}

bool JobQueue::CancelSleep()
{
    int sleepers = m_Sleepers.load(std::memory_order_relaxed);
    while (sleepers > 0)
    {
        if (m_Sleepers.compare_exchange_weak(sleepers, sleepers - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            return true;
    }
    // A scheduler has already taken this worker off the count: its signal
    // is on the way.
    return false;
}

void JobQueue::StopSearching(bool& searching)
{
    if (!searching)
        return;
    searching = false;
    if (m_Searching.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    // The last searching worker found work: more may be waiting for a
    // sleeping one.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_Sleepers.load(std::memory_order_relaxed) > 0 && HasWork())
        Wake(1);
}

int JobQueue::SpinAfterIdle(int64_t idleMicroseconds)
{
    if (idleMicroseconds < 0 || idleMicroseconds > kSpinAfterWorkMaxMicroseconds)
        return kSpinAfterWorkMicroseconds;
    int64_t covering = idleMicroseconds + idleMicroseconds / 4;
    return static_cast<int>(std::clamp<int64_t>(covering, kSpinAfterWorkMicroseconds, kSpinAfterWorkMaxMicroseconds));
}

bool JobQueue::LookForWork(bool ranWork, int spinMicroseconds, std::chrono::steady_clock::time_point& idleSince) const
{
    for (uint32_t i = 0; i < kSearchChecks; ++i)
    {
        if (HasWork())
            return true;
        AtomicList::Relax();
    }
    if (!ranWork || !m_LookAfterWork.load(std::memory_order_relaxed))
        return false;
    // Work often comes in phases a short serial stretch apart. Sleeping and
    // being woken cost more than looking a little longer: a signal of
    // several microseconds paid by the scheduler, and on some systems tens
    // of microseconds before the woken thread runs (while the waiting thread
    // runs the new batch alone).
    idleSince = std::chrono::steady_clock::now();
    const auto until = idleSince + std::chrono::microseconds(spinMicroseconds);
    for (;;)
    {
        for (uint32_t i = 0; i < kChecksPerClockRead; ++i)
        {
            if (HasWork() || m_Quit.load(std::memory_order_relaxed))
                return true;
            AtomicList::Relax();
        }
        if (std::chrono::steady_clock::now() >= until)
            return false;
    }
}

bool JobQueue::HasWork() const
{
    if (!m_Stack->IsEmpty() || !m_GroupQueue->IsEmpty())
        return true;
    uint32_t caches = std::min(m_CacheCount.load(std::memory_order_acquire), kMaxThreadCaches);
    for (uint32_t i = 0; i < caches; ++i)
    {
        JobThreadCache* cache = m_Caches[i].load(std::memory_order_acquire);
        if (cache != nullptr && !cache->IsEmpty())
            return true;
    }
    return false;
}

void JobQueue::SetThreadPriority(ThreadPriority priority)
{
    for (int i = 0; i < m_ThreadCount; ++i)
        m_Threads[i].SetPriority(priority);
}

void JobQueue::RecycleGroup(JobGroup* group)
{
    AtomicNode* node = group->m_Node;
    node->data[0] = group;
    if (JobThreadCache* cache = ThreadCache())
        cache->groups.Push(node, g_GroupPool);
    else
        g_GroupPool->Push(node);
}

static void RunJobFunction(const JobInfo* job)
{
    void* function = job->GetFunction();
    void* userData = job->GetUserData();
    uint32_t index = job->index;
    if (index & kJobForEachIndexBit)
        reinterpret_cast<JobForEachFunc>(function)(userData, index & ~kJobForEachIndexBit);
    else
        reinterpret_cast<JobFunc>(function)(userData);
}

bool JobQueue::Exec(JobInfo* job, uint32_t decrement)
{
    JobGroup* group = job->GetGroup();
    if (group->m_DependencyGroup != nullptr && group->m_DependencyGroup != m_RootGroup)
        ResolveDependency(group);
    RunJobFunction(job);
    bool completed = FinishJobs(group, decrement);
    RecycleJob(job);
    return completed;
}

bool JobQueue::ExecRun(JobInfo* first, uint32_t count)
{
    if (count <= 1)
        return Exec(first, 1);
    // A dependency once completed stays completed: one check covers the run.
    JobGroup* group = first->GetGroup();
    if (group->m_DependencyGroup != nullptr && group->m_DependencyGroup != m_RootGroup)
        ResolveDependency(group);
    JobInfo* job = first;
    for (uint32_t i = 0; i < count; ++i)
    {
        JobInfo* next = job->NextJob();
        // Its line arrives while this job runs.
        if (i + 1 < count)
            __builtin_prefetch(next);
        RunJobFunction(job);
        RecycleJob(job);
        job = next;
    }
    // The run's jobs are counted as finished only now, all together: until
    // then the group cannot complete, whoever runs its other jobs.
    return FinishJobs(group, count);
}

bool JobQueue::FinishJobs(JobGroup* group, uint32_t decrement)
{
    uint32_t remaining = group->m_Count.fetch_sub(decrement, std::memory_order_acq_rel) - decrement;
    if ((remaining & ~kJobGroupQueuedBit) != 0)
        return false;
    // The last job: every job was taken (the tag is odd), so nobody else
    // changes the list now.
    if (group->m_CompletionFunction)
        group->m_CompletionFunction(group->m_CompletionUserData);
    group->m_List.Touch(group->m_List.Tag() + 1);
    if (remaining == 0)
        RecycleGroup(group);
    return true;
}

namespace
{
// The run recorded in the top job, read without synchronisation: the job
// may have been taken by another thread, and then the stack's swap fails.
struct RecordedStackRun
{
    uint32_t share;

    ORVIK_BENIGN_RACE AtomicNode* operator()(const AtomicNode* top, uint32_t& count) const
    {
        const JobInfo* job = static_cast<const JobInfo*>(top);
        JobInfo* end = job->runEnd;
        if (end == nullptr)
            return nullptr;
        count = StackRunLength(job->following, share);
        return end;
    }
};
} // namespace

JobInfo* JobQueue::PopRun(uint32_t& count)
{
    return static_cast<JobInfo*>(m_Stack->PopRecordedRun(RecordedStackRun{RunShare()}, count));
}

void JobQueue::ResolveDependency(JobGroup* group)
{
    WaitForJobGroup(group->Dependency());
}

void JobQueue::ReleaseQueueReference(JobGroup* group)
{
    uint32_t remaining = group->m_Count.fetch_and(~kJobGroupQueuedBit, std::memory_order_acq_rel) & ~kJobGroupQueuedBit;
    if (remaining != 0)
        return;
    // The last job may still be publishing the completion.
    while (group->m_List.Tag() & 1)
        AtomicList::Relax();
    RecycleGroup(group);
}

bool JobQueue::Steal(JobGroup* group, JobInfo* first, uint64_t tag, bool fromQueue)
{
    if (group->m_List.Clear(first, tag) != nullptr)
    {
        JobInfo* rest = first->NextJob();
        if (rest != nullptr)
        {
            // This worker stopped searching when it took the group, so the
            // others may all have gone to sleep before the rest of its jobs
            // are on the stack: they are woken for them here, or the jobs
            // would wait for a waiter or the next schedule.
            m_Stack->PushAll(rest, group->m_LastJob);
            Wake(CountGroup(group) - 1);
        }
        Exec(first, fromQueue ? 1 + kJobGroupQueuedBit : 1);
        return true;
    }
    if (fromQueue)
        ReleaseQueueReference(group);
    return false;
}

bool JobQueue::ExecuteJobFromHighPriorityStack()
{
    JobInfo* job = static_cast<JobInfo*>(m_Stack->Pop());
    if (job == nullptr)
        return false;
    Exec(job, 1);
    return true;
}

JobGroup* JobQueue::TakeGroup(JobThreadCache* own)
{
    JobGroup* group = nullptr;
    return TakeGroups(own, &group, 1) != 0 ? group : nullptr;
}

uint32_t JobQueue::TakeGroups(JobThreadCache* own, JobGroup** taken, uint32_t most)
{
    if (own != nullptr)
    {
        if ((taken[0] = own->Take(true)) != nullptr)
            return 1;
    }
    uint32_t caches = std::min(m_CacheCount.load(std::memory_order_acquire), kMaxThreadCaches);
    uint32_t start = own != nullptr ? own->nextVictim++ : 0;
    // Another thread's ring is shared with everyone who takes: a thread takes
    // its part of a long ring in one go.
    uint32_t share = 2 * static_cast<uint32_t>(m_ThreadCount + 1);
    for (uint32_t i = 0; i < caches; ++i)
    {
        JobThreadCache* cache = m_Caches[(start + i) % caches].load(std::memory_order_acquire);
        if (cache == nullptr || cache == own)
            continue;
        if (uint32_t count = cache->TakeSome(taken, share, most, own == nullptr))
            return count;
    }
    AtomicNode* node = m_GroupQueue->Dequeue();
    if (node == nullptr)
        return 0;
    JobGroup* group = static_cast<JobGroup*>(node->data[0]);
    group->m_Node = node;
    if (JobThreadCache* from = static_cast<JobThreadCache*>(node->data[1]))
        from->spilled.fetch_sub(1, std::memory_order_release);
    taken[0] = group;
    return 1;
}

void JobQueue::RunTakenGroup(JobGroup* group)
{
    // Two plain reads: Steal's swap checks both words again, and the queue's
    // reference keeps the group from being reused meanwhile.
    uint64_t tag = group->m_List.Tag();
    JobInfo* first = static_cast<JobInfo*>(group->m_List.Peek());
    if (first != nullptr)
        Steal(group, first, tag, true);
    else
        ReleaseQueueReference(group);
}

void JobQueue::DropTakenGroups(JobThreadCache* own)
{
    if (own == nullptr)
        return;
    uint64_t front = own->head.load(std::memory_order_acquire);
    while (front < own->ownTail)
    {
        // While the group is in the ring the ring's reference keeps it from
        // being recycled; if another thread took it meanwhile, the swap fails.
        JobGroup* group = own->slots[front % kGroupCacheSlots].load(std::memory_order_relaxed);
        if (group->m_List.Peek() != nullptr)
            return;
        if (own->head.compare_exchange_weak(front, front + 1, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            ReleaseQueueReference(group);
            ++front;
        }
    }
}

bool JobQueue::ExecuteJobFromQueue()
{
    JobGroup* group = TakeGroup(ThreadCache());
    if (group == nullptr)
        return false;
    RunTakenGroup(group);
    return true;
}

bool JobQueue::ExecuteOneJob()
{
    return ExecuteJobFromHighPriorityStack() || ExecuteJobFromQueue();
}

JobInfo* JobQueue::Pop(const JobGroupID& id, uint32_t& count)
{
    JobInfo* found = nullptr;
    JobInfo* asideFirst = nullptr;
    JobInfo* asideLast = nullptr;
    uint32_t aside = 0;
    while (JobInfo* run = PopRun(count))
    {
        if (run->GetGroup() == id.group)
        {
            found = run;
            break;
        }
        // Set aside whole, in the order it was on the stack. Its jobs get
        // new links, so the runs they recorded no longer hold: they go one
        // at a time from now on.
        JobInfo* runLast = run;
        for (uint32_t i = 0; i < count; ++i)
        {
            runLast->following = 0;
            runLast->runEnd = nullptr;
            if (i + 1 < count)
                runLast = runLast->NextJob();
        }
        runLast->_next = nullptr;
        if (asideLast != nullptr)
            asideLast->_next = run;
        else
            asideFirst = run;
        asideLast = runLast;
        aside += count;
    }
    if (asideFirst != nullptr)
    {
        m_Stack->PushAll(asideFirst, asideLast);
        Wake(aside);
    }
    if (found == nullptr)
        count = 0;
    return found;
}

// Completion is published with a two-word swap and found by reading the tag
// word alone. The thread sanitizer pairs accesses by address, so in its build
// the two-word read follows, to show it that what the jobs wrote is visible.
static void AcquireCompletion(JobGroup* group)
{
#if defined(ORVIK_THREAD_SANITIZER)
    uint64_t tag;
    (void)group->m_List.Load(tag);
#else
    (void)group;
#endif
}

bool JobQueue::HasJobGroupCompleted(const JobGroupID& id)
{
    if (id.group == nullptr)
        return true;
    uint32_t tag = static_cast<uint32_t>(id.group->m_List.Tag());
    if (tag == id.id - 2 || tag == id.id - 1)
        return false;
    AcquireCompletion(id.group);
    return true;
}

void JobQueue::BeginHelping()
{
    ++t_HelpDepth;
}

void JobQueue::EndHelping()
{
    if (t_HelpDepth == 0 || --t_HelpDepth != 0)
        return;
    uint32_t leftOut = t_WakesLeftOut;
    t_WakesLeftOut = 0;
    // The jobs this thread meant to take may still be queued (what it waited
    // for was done first): they get their workers now.
    if (leftOut != 0 && g_Queue != nullptr && g_Queue->HasWork())
        g_Queue->Wake(leftOut);
}

void JobQueue::WaitForJobGroup(const JobGroupID& id)
{
    if (JobGroup* group = id.group)
    {
        bool done = false;
        bool claimed = false;
        // The tag, then the first job: both words are checked again by the
        // claim's swap, so two plain reads do (a locked two-word read would
        // wait for this thread's pending stores).
        uint64_t tag = group->m_List.Tag();
        JobInfo* first = nullptr;
        if (static_cast<uint32_t>(tag) == id.id - 2)
            first = static_cast<JobInfo*>(group->m_List.Peek());
        if (first != nullptr && group->m_List.Clear(first, tag) != nullptr)
        {
            claimed = true;
            JobInfo* rest = first->NextJob();
            if (rest != nullptr)
            {
                m_Stack->PushAll(rest, group->m_LastJob);
                Wake(CountGroup(group) - 1);
            }
            done = Exec(first, 1);
        }
        while (!done && static_cast<uint32_t>(group->m_List.Tag()) == id.id - 1)
        {
            uint32_t runCount = 0;
            if (JobInfo* run = Pop(id, runCount))
                done = ExecRun(run, runCount);
            else
                AtomicList::Relax();
        }
        // A group this thread took the jobs of may be at the front of its own
        // ring; one another thread took from the ring is not there any more.
        if (claimed)
            DropTakenGroups(ThreadCache());
        AcquireCompletion(group);
    }
    if (m_ThreadCount == 0)
        Cleanup();
}

void JobQueue::Cleanup()
{
    JobGroup* group = TakeGroup(ThreadCache());
    if (group == nullptr)
        return;
    uint64_t tag;
    AtomicNode* first = group->m_List.Load(tag);
    if (first != nullptr && group->m_List.Clear(first, tag) != nullptr)
        m_Stack->PushAll(first, group->m_LastJob);
    ReleaseQueueReference(group);
}

void* JobQueue::WorkLoop(void* argument)
{
    JobQueue* queue = static_cast<JobQueue*>(argument);
    JobThreadCache* cache = queue->ThreadCache();
    bool searching = false;
    // Groups taken together from another thread's ring, run in their order
    // (their jobs stay free for a waiter to claim until then).
    JobGroup* batch[kWorkerBatch];
    uint32_t batchCount = 0;
    uint32_t batchNext = 0;
    // Whether this worker has run work since it last woke, how long it looks
    // for more after that, and since when it has found none.
    bool ranWork = false;
    int spinMicroseconds = kSpinAfterWorkMicroseconds;
    std::chrono::steady_clock::time_point idleSince{};
    // The look to make after the next work, from the idle stretch that just
    // ended with a schedule.
    auto adaptSpin = [&]
    {
        if (idleSince == std::chrono::steady_clock::time_point{})
            return;
        auto idle = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - idleSince);
        spinMicroseconds = SpinAfterIdle(idle.count());
        idleSince = {};
    };
    while (batchNext < batchCount || !queue->m_Quit.load(std::memory_order_acquire))
    {
        uint32_t runCount = 0;
        if (JobInfo* run = queue->PopRun(runCount))
        {
            queue->StopSearching(searching);
            queue->ExecRun(run, runCount);
            ranWork = true;
            continue;
        }
        if (batchNext < batchCount)
        {
            queue->RunTakenGroup(batch[batchNext++]);
            continue;
        }
        batchNext = 0;
        batchCount = queue->TakeGroups(cache, batch, kWorkerBatch);
        if (batchCount != 0)
        {
            queue->StopSearching(searching);
            queue->RunTakenGroup(batch[batchNext++]);
            ranWork = true;
            continue;
        }
        if (!searching)
        {
            searching = true;
            queue->m_Searching.fetch_add(1, std::memory_order_seq_cst);
        }
        if (queue->LookForWork(ranWork, spinMicroseconds, idleSince))
            continue;
        ranWork = false;
        // Going to sleep: counted as a sleeper first, then one more look, so
        // that a scheduler either sees this worker sleeping or this worker
        // sees its work.
        searching = false;
        queue->m_Searching.fetch_sub(1, std::memory_order_seq_cst);
        queue->m_Sleepers.fetch_add(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (queue->HasWork() && queue->CancelSleep())
        {
            // Searching again, not just awake: schedulers may have left this
            // work to the searchers (Wake), and the last of them to stop
            // looks for more (StopSearching). A worker that took the work
            // uncounted would end that chain, and a later group of the same
            // burst would wait for the next schedule.
            searching = true;
            queue->m_Searching.fetch_add(1, std::memory_order_seq_cst);
            adaptSpin();
            continue;
        }
        queue->m_Semaphore.WaitForSignal();
        adaptSpin();
        searching = true;
        queue->m_Searching.fetch_add(1, std::memory_order_seq_cst);
    }
    if (searching)
        queue->m_Searching.fetch_sub(1, std::memory_order_seq_cst);
    return nullptr;
}

void CreateJobQueue(int workerCount)
{
    JobQueue::g_GroupPool = CreateAtomicStack();
    JobQueue::g_JobPool = CreateAtomicStack();
    if (workerCount < 0)
        workerCount = JobQueue::WorkerCountForCores(systeminfo::GetNumberOfCores());
    Thread::SetCurrentThreadProcessor(0);
    g_Queue = new JobQueue(workerCount, 1, "OrvikWorker");
}

void DestroyJobQueue()
{
    if (g_Queue == nullptr)
        return;
    delete g_Queue;
    g_Queue = nullptr;
    DestroyAtomicStack(JobQueue::g_GroupPool);
    DestroyAtomicStack(JobQueue::g_JobPool);
}

JobQueue* GetJobQueuePointer()
{
    return g_Queue;
}

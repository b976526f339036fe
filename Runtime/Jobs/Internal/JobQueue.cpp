#include "Runtime/Jobs/Internal/JobQueue.h"

#include <algorithm>
#include <new>

#include "PlatformDependent/Linux/SystemInfo.h"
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

JobInfo* TakeJob()
{
    JobInfo* job = static_cast<JobInfo*>(JobQueue::g_JobPool->Pop());
    return job ? job : AllocateNode<JobInfo>();
}
} // namespace

int JobQueue::WorkerCountForCores(int cores)
{
    return std::clamp(cores - 1, 0, 128);
}

JobQueue::JobQueue(int workerCount, int firstProcessor, const char* threadName)
{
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
    while (AtomicNode* node = m_GroupQueue->Dequeue())
    {
        JobGroup* group = static_cast<JobGroup*>(node->data[0]);
        for (JobInfo* job = group->FirstJob(); job != nullptr;)
        {
            JobInfo* next = job->NextJob();
            ORVIK_FREE(kMemThread, job);
            job = next;
        }
        ORVIK_DELETE(group, kMemThread);
        ORVIK_FREE(kMemThread, node);
    }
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

JobGroup* JobQueue::CreateGroup(uint32_t jobCount, const JobGroupID& dependency)
{
    AtomicNode* node = g_GroupPool->Pop();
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
    uint64_t tag = group->m_List.Tag();
    if (jobCount == 0)
    {
        group->m_LastJob = nullptr;
        group->m_Count.store(0, std::memory_order_relaxed);
        group->m_List.Reset(nullptr, tag);
        return group;
    }
    JobInfo* first = TakeJob();
    JobInfo* last = first;
    first->SetGroup(group);
    for (uint32_t i = 1; i < jobCount; ++i)
    {
        JobInfo* job = TakeJob();
        job->SetGroup(group);
        last->_next = job;
        last = job;
    }
    last->_next = nullptr;
    group->m_LastJob = last;
    group->m_Count.store(jobCount, std::memory_order_relaxed);
    group->m_List.Reset(first, tag);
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
    group->m_Count.fetch_or(kJobGroupQueuedBit, std::memory_order_relaxed);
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
        JobInfo* last = group->m_LastJob;
        uint64_t tag;
        AtomicNode* first = group->m_List.Load(tag);
        group->m_List.Clear(first, tag);
        m_Stack->PushAll(first, last);
    }
    else
    {
        group->m_Count.fetch_or(kJobGroupQueuedBit, std::memory_order_relaxed);
        group->m_Node->data[0] = group;
        m_GroupQueue->Enqueue(group->m_Node);
    }
    Wake(count);
    return id;
}

void JobQueue::EnqueueAll(JobGroup* first, JobGroup* last)
{
    m_GroupQueue->EnqueueAll(first->m_Node, last->m_Node);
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
    uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(m_ThreadCount));
    for (uint32_t i = 0; i < n; ++i)
        m_Semaphore.Signal();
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
    g_GroupPool->Push(node);
}

bool JobQueue::Exec(JobInfo* job, uint32_t decrement)
{
    JobGroup* group = job->GetGroup();
    if (group->m_Dependency.group != nullptr && group->m_Dependency.group != m_RootGroup)
        ResolveDependency(group);

    void* function = job->GetFunction();
    void* userData = job->GetUserData();
    uint32_t index = job->index;
    if (index & kJobForEachIndexBit)
        reinterpret_cast<JobForEachFunc>(function)(userData, index & ~kJobForEachIndexBit);
    else
        reinterpret_cast<JobFunc>(function)(userData);

    bool completed = false;
    uint32_t remaining = group->m_Count.fetch_sub(decrement, std::memory_order_acq_rel) - decrement;
    if ((remaining & ~kJobGroupQueuedBit) == 0)
    {
        // The last job: every job was taken (the tag is odd), so nobody else
        // changes the list now.
        if (group->m_CompletionFunction)
            group->m_CompletionFunction(group->m_CompletionUserData);
        group->m_List.Touch(group->m_List.Tag() + 1);
        completed = true;
        if (remaining == 0)
            RecycleGroup(group);
    }
    g_JobPool->Push(job);
    return completed;
}

void JobQueue::ResolveDependency(JobGroup* group)
{
    WaitForJobGroup(group->m_Dependency);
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
            m_Stack->PushAll(rest, group->m_LastJob);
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

bool JobQueue::ExecuteJobFromQueue()
{
    AtomicNode* node = m_GroupQueue->Dequeue();
    if (node == nullptr)
        return false;
    JobGroup* group = static_cast<JobGroup*>(node->data[0]);
    group->m_Node = node;
    uint64_t tag;
    JobInfo* first = static_cast<JobInfo*>(group->m_List.Load(tag));
    if (first != nullptr)
        Steal(group, first, tag, true);
    else
        ReleaseQueueReference(group);
    return true;
}

bool JobQueue::ExecuteOneJob()
{
    return ExecuteJobFromHighPriorityStack() || ExecuteJobFromQueue();
}

JobInfo* JobQueue::Pop(const JobGroupID& id)
{
    JobInfo* found = nullptr;
    JobInfo* asideFirst = nullptr;
    JobInfo* asideLast = nullptr;
    uint32_t aside = 0;
    while (JobInfo* job = static_cast<JobInfo*>(m_Stack->Pop()))
    {
        if (job->GetGroup() == id.group)
        {
            found = job;
            break;
        }
        job->_next = nullptr;
        if (asideLast != nullptr)
            asideLast->_next = job;
        else
            asideFirst = job;
        asideLast = job;
        ++aside;
    }
    if (asideFirst != nullptr)
    {
        m_Stack->PushAll(asideFirst, asideLast);
        Wake(aside);
    }
    return found;
}

bool JobQueue::HasJobGroupCompleted(const JobGroupID& id)
{
    if (id.group == nullptr)
        return true;
    uint32_t tag = static_cast<uint32_t>(id.group->m_List.Tag());
    return tag != id.id - 2 && tag != id.id - 1;
}

void JobQueue::WaitForJobGroup(const JobGroupID& id)
{
    if (JobGroup* group = id.group)
    {
        bool done = false;
        uint64_t tag;
        JobInfo* first = static_cast<JobInfo*>(group->m_List.Load(tag));
        if (first != nullptr && static_cast<uint32_t>(tag) == id.id - 2 && group->m_List.Clear(first, tag) != nullptr)
        {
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
            if (JobInfo* job = Pop(id))
                done = Exec(job, 1);
            else
                AtomicList::Relax();
        }
    }
    if (m_ThreadCount == 0)
        Cleanup();
}

void JobQueue::Cleanup()
{
    AtomicNode* node = m_GroupQueue->Dequeue();
    if (node == nullptr)
        return;
    JobGroup* group = static_cast<JobGroup*>(node->data[0]);
    group->m_Node = node;
    uint64_t tag;
    AtomicNode* first = group->m_List.Load(tag);
    if (first != nullptr && group->m_List.Clear(first, tag) != nullptr)
        m_Stack->PushAll(first, group->m_LastJob);
    ReleaseQueueReference(group);
}

void* JobQueue::WorkLoop(void* argument)
{
    JobQueue* queue = static_cast<JobQueue*>(argument);
    while (!queue->m_Quit.load(std::memory_order_acquire))
    {
        if (queue->ExecuteJobFromHighPriorityStack())
            continue;
        if (queue->ExecuteJobFromQueue())
            continue;
        bool found = false;
        for (int i = 0; i < 200 && !found; ++i)
        {
            found = queue->HasWork();
            AtomicList::Relax();
        }
        if (!found)
            queue->m_Semaphore.WaitForSignal();
    }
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

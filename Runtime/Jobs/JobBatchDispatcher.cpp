/*
 * Strings job groups together, each created with the previous one as its predecessor, and hands
 * the whole run to the queue in a single call. Both schedule methods complete the given fence,
 * create a group and pass it to HandleJobKickInternal, which extends the run, fills the fence and
 * counts jobs until KickJobs releases them. The destructor kicks whatever is left.
 */
#include "Runtime/Jobs/JobBatchDispatcher.h"

#include <algorithm>

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"

JobBatchDispatcher::JobBatchDispatcher(JobPriority priority, int kickCount)
    : m_FirstGroup(nullptr), m_LastGroup(nullptr), m_KickCount(kickCount), m_PendingJobs(0)
{
    // With kJobPriorityNoDependency the default stays empty, so a group gets a dependency only
    // when the caller names one.
    if (!(priority & kJobPriorityNoDependency))
    {
        const JobGroupID& root = GetJobQueue().GetRootGroupID();
        m_DefaultDependency.group = root.group;
        m_DefaultDependency.id = root.id;
    }
    // The threshold is at least 1, even without workers; with three workers, every third single
    // job causes a kick.
    if (m_KickCount == kKickWorkerCount)
        m_KickCount = std::max(1, GetJobQueueThreadCount());
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    KickJobs();
}

JobGroupID JobBatchDispatcher::DependencyFor(const JobFence& dependsOn) const
{
    return dependsOn.IsEmpty() ? static_cast<const JobGroupID&>(m_DefaultDependency) : static_cast<const JobGroupID&>(dependsOn);
}

void JobBatchDispatcher::ScheduleJobDependsInternal(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn)
{
    CompleteFenceInternal(fence);
    JobQueue& queue = GetJobQueue();
    JobGroup* group = queue.CreateJobBatch(function, userData, DependencyFor(dependsOn), m_LastGroup);
    HandleJobKickInternal(queue, fence, group, 1);
}

void JobBatchDispatcher::ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                                                    JobCompletionFunc completion, const JobFence& dependsOn)
{
    CompleteFenceInternal(fence);
    if (count == 0)
    {
        // Nothing to run: the completion runs now, as for a fence.
        ::ScheduleJobForEachDependsInternal(fence, function, userData, 0, dependsOn, completion);
        return;
    }
    JobQueue& queue = GetJobQueue();
    JobGroup* group = queue.CreateForEachJobBatch(function, userData, count, completion, DependencyFor(dependsOn), m_LastGroup);
    HandleJobKickInternal(queue, fence, group, count);
}

void JobBatchDispatcher::HandleJobKickInternal(JobQueue& queue, JobFence& fence, JobGroup* group, uint32_t count)
{
    if (m_FirstGroup == nullptr)
        m_FirstGroup = group;
    m_LastGroup = group;
    JobGroupID id = queue.GetJobGroupID(group);
    fence.group = id.group;
    fence.id = id.id;
    // Jobs are counted, not groups: with a kick count of 4, three single jobs are held back, while
    // one for-each of 10 kicks at once.
    m_PendingJobs += static_cast<int>(count);
    if (m_KickCount != kKickNever && m_PendingJobs >= m_KickCount)
        KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    if (m_FirstGroup == nullptr)
        return;
    GetJobQueue().ScheduleGroups(m_FirstGroup, m_LastGroup);
    // The next group then starts a new run, with a null predecessor.
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
    m_PendingJobs = 0;
}

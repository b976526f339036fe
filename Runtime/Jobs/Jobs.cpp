/*
 * Turns scheduling calls into queue groups and keeps track of them through fences. The variants
 * without a dependency pass an empty fence to the ones with it, which complete the old contents of
 * the fence, pick the dependency with JobDependencyFor and store the identifier the queue returns.
 * CompleteFenceInternal later waits on that identifier and empties the fence for reuse.
 */
#include "Runtime/Jobs/Jobs.h"

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSet.h"
#include "Runtime/Jobs/JobSystem.h"

// A named dependency counts even with kJobPriorityNoDependency; the flag only drops the implicit
// one on the root group. High priority plus that flag (1 | 2 = 3) with an empty fence gives an
// empty identifier.
JobGroupID JobDependencyFor(const JobFence& dependsOn, JobPriority priority)
{
    if (!dependsOn.IsEmpty())
        return dependsOn;
    if (priority & kJobPriorityNoDependency)
        return JobGroupID();
    return GetJobQueue().GetRootGroupID();
}

// The set is tested as well, because a fence between BeginJobSet and EndJobSet has a null group.
static void CompleteIfUsed(JobFence& fence)
{
    if (fence.HasFenceBeenUsed() || fence.jobSet != nullptr)
        CompleteFenceInternal(fence);
}

static void StoreID(JobFence& fence, const JobGroupID& id)
{
    fence.group = id.group;
    fence.id = id.id;
}

void ScheduleJobInternal(JobFence& fence, JobFunc function, void* userData, JobPriority priority)
{
    ScheduleJobDependsInternal(fence, function, userData, JobFence(), priority);
}

void ScheduleJobDependsInternal(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn, JobPriority priority)
{
    // This comes before dependsOn is read: if both are the same fence, it is empty by then and
    // counts as no named dependency.
    CompleteIfUsed(fence);
    JobQueue& queue = GetJobQueue();
    StoreID(fence, queue.ScheduleJob(function, userData, JobDependencyFor(dependsOn, priority), priority));
}

void ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobCompletionFunc completion,
                                JobPriority priority)
{
    ScheduleJobForEachDependsInternal(fence, function, userData, count, JobFence(), completion, priority);
}

void ScheduleJobForEachDependsInternal(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, const JobFence& dependsOn,
                                       JobCompletionFunc completion, JobPriority priority)
{
    CompleteIfUsed(fence);
    if (count == 0)
    {
        // No job would ever run the completion; the caller may rely on it
        // (to free the data, say), so it runs now.
        if (completion)
        {
            // Keeps the completion behind a named dependency, at the price of blocking the caller;
            // the root group is not waited for here.
            if (!dependsOn.IsEmpty())
                GetJobQueue().WaitForJobGroup(dependsOn);
            completion(userData);
        }
        return;
    }
    JobQueue& queue = GetJobQueue();
    StoreID(fence, queue.ScheduleJobsForEach(function, userData, count, completion, JobDependencyFor(dependsOn, priority), priority));
}

void ScheduleDifferentJobsConcurrent(JobFence& fence, const Job* jobs, uint32_t count, JobPriority priority)
{
    ScheduleDifferentJobsConcurrentDepends(fence, jobs, count, JobFence(), priority);
}

void ScheduleDifferentJobsConcurrentDepends(JobFence& fence, const Job* jobs, uint32_t count, const JobFence& dependsOn,
                                            JobPriority priority)
{
    if (count == 0)
        return;
    CompleteIfUsed(fence);
    JobQueue& queue = GetJobQueue();
    JobGroup* group = queue.CreateGroupOfJobs(jobs, count, JobDependencyFor(dependsOn, priority));
    StoreID(fence, queue.ScheduleGroup(group, priority));
}

void CompleteFenceInternal(JobFence& fence)
{
    // Ending the set puts its waiting job into fence.group, which the next step waits for. In the
    // other order that job would be scheduled and then forgotten.
    if (fence.jobSet != nullptr)
        EndJobSet(fence, kJobPriorityNormal);
    if (fence.group != nullptr)
        GetJobQueue().WaitForJobGroup(fence);
    ClearFenceWithoutSync(fence);
}

bool IsFenceDone(const JobFence& fence)
{
    // An open set has a null group, which would otherwise read as completed.
    if (fence.jobSet != nullptr)
        return false;
    return JobQueue::HasJobGroupCompleted(fence);
}

// Forgets the group without waiting, so its jobs may still be running and using their data. An
// open set stays attached.
void ClearFenceWithoutSync(JobFence& fence)
{
    fence.group = nullptr;
    fence.id = 0;
}

/*
 * Gathers the identifiers of many groups in one allocated block and turns it into a single job
 * that waits for them all. BeginJobSet hangs the block on the fence, scheduling appends to it, and
 * EndJobSet hands it to WaitForJobSet, which frees it after the last wait.
 */
#include "Runtime/Jobs/JobSet.h"

#include <cstddef>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"

void BeginJobSet(JobFence& fence, uint32_t capacity)
{
    CompleteFenceInternal(fence);
    // The identifiers trail the header, so the size is worked out by hand: capacity 2 gets room
    // for three, of which two are used.
    size_t size = offsetof(JobSetData, ids) + (static_cast<size_t>(capacity) + 1) * sizeof(JobGroupID);
    JobSetData* set = static_cast<JobSetData*>(ORVIK_MALLOC_ALIGNED(kMemTempJobAlloc, size, 16));
    set->capacity = capacity;
    set->count = 0;
    set->ended = 0;
    fence.jobSet = set;
}

void ScheduleJobForEachJobSetInternal(JobFence& setFence, JobForEachFunc function, void* userData, uint32_t count,
                                      const JobFence& dependsOn, JobCompletionFunc completion, JobPriority priority)
{
    JobSetData* set = setFence.jobSet;
    if (set == nullptr || set->count >= set->capacity)
    {
        if (!dependsOn.IsEmpty())
            GetJobQueue().WaitForJobGroup(dependsOn);
        for (uint32_t i = 0; i < count; ++i)
            function(userData, i);
        if (completion)
            completion(userData);
        return;
    }
    JobFence local;
    ScheduleJobForEachDependsInternal(local, function, userData, count, dependsOn, completion, priority);
    // A group of zero jobs leaves local empty and takes no slot; its completion has already run.
    if (!local.IsEmpty())
        set->ids[set->count++] = local;
    ClearFenceWithoutSync(local);
}

static void WaitForJobSet(void* userData)
{
    JobSetData* set = static_cast<JobSetData*>(userData);
    JobQueue& queue = GetJobQueue();
    for (uint32_t i = 0; i < set->count; ++i)
        queue.WaitForJobGroup(set->ids[i]);
    ORVIK_FREE(kMemTempJobAlloc, set);
}

void EndJobSet(JobFence& fence, JobPriority priority)
{
    JobSetData* set = fence.jobSet;
    if (set == nullptr)
        return;
    // Detached first: scheduling completes the fence it is given, and a set still attached would
    // lead back into EndJobSet.
    fence.jobSet = nullptr;
    set->ended = 1;
    ScheduleJobInternal(fence, WaitForJobSet, set, priority);
}

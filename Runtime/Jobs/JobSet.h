// Job sets: one fence standing for many groups. Begin, record groups, end;
// completing the fence then completes every recorded group.
#pragma once

#include <cstdint>

#include "Runtime/Jobs/Jobs.h"

struct JobSetData
{
    uint32_t capacity;
    uint32_t count;
    uint32_t ended;
    JobGroupID ids[1];
};

void BeginJobSet(JobFence& fence, uint32_t capacity);
// Records one for-each group in the set. A set that is full (or a fence with
// no set begun) runs the group's work on the calling thread at once,
// dependency and completion included.
void ScheduleJobForEachJobSetInternal(JobFence& setFence, JobForEachFunc function, void* userData, uint32_t count,
                                      const JobFence& dependsOn, JobCompletionFunc completion, JobPriority priority = kJobPriorityNormal);
void EndJobSet(JobFence& fence, JobPriority priority = kJobPriorityNormal);

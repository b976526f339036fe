// Scheduling jobs into fences and waiting on them. Each function first
// completes the fence it is given, so a fence holds at most one group.
#pragma once

#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"

typedef void (*JobCompletionFunc)(void* userData);

void ScheduleJobInternal(JobFence& fence, JobFunc function, void* userData, JobPriority priority = kJobPriorityNormal);
void ScheduleJobDependsInternal(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn,
                                JobPriority priority = kJobPriorityNormal);
// count jobs with indices 0 ... count - 1, then completion(userData) once.
void ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobCompletionFunc completion,
                                JobPriority priority = kJobPriorityNormal);
void ScheduleJobForEachDependsInternal(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, const JobFence& dependsOn,
                                       JobCompletionFunc completion, JobPriority priority = kJobPriorityNormal);
void ScheduleDifferentJobsConcurrent(JobFence& fence, const Job* jobs, uint32_t count, JobPriority priority = kJobPriorityNormal);
void ScheduleDifferentJobsConcurrentDepends(JobFence& fence, const Job* jobs, uint32_t count, const JobFence& dependsOn,
                                            JobPriority priority = kJobPriorityNormal);

void CompleteFenceInternal(JobFence& fence);
bool IsFenceDone(const JobFence& fence);
void ClearFenceWithoutSync(JobFence& fence);

// The dependency of a job scheduled after dependsOn with this priority.
JobGroupID JobDependencyFor(const JobFence& dependsOn, JobPriority priority);

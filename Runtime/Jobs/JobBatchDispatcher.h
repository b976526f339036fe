// Collects many job groups and releases them with one enqueue and one round
// of wake-ups, automatically once kick count jobs are pending.
#pragma once

#include <cstdint>

#include "Runtime/Jobs/Jobs.h"

class JobQueue;

class JobBatchDispatcher
{
public:
    enum
    {
        kKickNever = -1,
        // One kick per worker thread's worth of jobs.
        kKickWorkerCount = -2,
    };

    explicit JobBatchDispatcher(JobPriority priority = kJobPriorityNormal, int kickCount = kKickNever);
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    void ScheduleJobDependsInternal(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn);
    void ScheduleJobForEachInternal(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobCompletionFunc completion,
                                    const JobFence& dependsOn);
    // Bookkeeping for a batch group made elsewhere (CreateJobBatch,
    // CreateForEachJobBatch with this batch's last group as previous).
    void HandleJobKickInternal(JobQueue& queue, JobFence& fence, JobGroup* group, uint32_t count);
    void KickJobs();

    JobGroup* GetLastGroup() const { return m_LastGroup; }
    int GetPendingJobCount() const { return m_PendingJobs; }

private:
    JobGroupID DependencyFor(const JobFence& dependsOn) const;

    JobGroup* m_FirstGroup;
    JobGroup* m_LastGroup;
    JobFence m_DefaultDependency;
    int m_KickCount;
    int m_PendingJobs;
};

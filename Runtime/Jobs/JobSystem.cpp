/*
 * Forwards creation, access and helping to the job queue behind GetJobQueuePointer.
 */
#include "Runtime/Jobs/JobSystem.h"

#include "Runtime/Jobs/Internal/JobQueue.h"

void CreateJobSystem(int workerCount)
{
    CreateJobQueue(workerCount);
}

void DestroyJobSystem()
{
    DestroyJobQueue();
}

// The job system must exist when this is called; HasJobSystem tells.
JobQueue& GetJobQueue()
{
    return *GetJobQueuePointer();
}

bool HasJobSystem()
{
    return GetJobQueuePointer() != nullptr;
}

// Zero means either no job system or one without workers.
int GetJobQueueThreadCount()
{
    JobQueue* queue = GetJobQueuePointer();
    return queue ? queue->GetThreadCount() : 0;
}

bool ExecuteOneJobQueueJob()
{
    return GetJobQueue().ExecuteOneJob();
}

JobHelperScope::JobHelperScope()
{
    JobQueue::BeginHelping();
}

JobHelperScope::~JobHelperScope()
{
    JobQueue::EndHelping();
}

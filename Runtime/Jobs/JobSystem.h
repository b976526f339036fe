// Creation of the job system and access to its queue.
#pragma once

class JobQueue;

// workerCount < 0: one worker per processor of the process beyond the first,
// at most 128.
void CreateJobSystem(int workerCount = -1);
void DestroyJobSystem();
JobQueue& GetJobQueue();
bool HasJobSystem();
int GetJobQueueThreadCount();
// Runs one pending job on the calling thread; false when none was found.
bool ExecuteOneJobQueueJob();

// While it lives, the calling thread runs queued jobs itself
// (ExecuteOneJobQueueJob) until what it waits for is done. A high-priority job
// it schedules onto an empty high-priority stack then wakes no worker, since
// the thread takes it next; jobs still queued when the scope ends get the
// wakes left out.
class JobHelperScope
{
public:
    JobHelperScope();
    ~JobHelperScope();
    JobHelperScope(const JobHelperScope&) = delete;
    JobHelperScope& operator=(const JobHelperScope&) = delete;
};

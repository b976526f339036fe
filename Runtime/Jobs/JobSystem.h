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

// The small types shared by the job system's callers: functions, priorities,
// group identifiers and fences.
#pragma once

#include <cstdint>

typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, unsigned index);

class JobGroup;
struct JobSetData;

// Bit set.
enum JobPriority
{
    kJobPriorityNormal = 0,
    // The jobs go straight onto the high-priority stack.
    kJobPriorityHigh = 1,
    // No implicit dependency on the queue's root group.
    kJobPriorityNoDependency = 2,
};

// A group and the ID value handed out for one use of it (its tag + 2 when
// scheduled). A null group is empty and counts as completed.
struct JobGroupID
{
    JobGroup* group = nullptr;
    uint32_t id = 0;

    bool IsEmpty() const { return group == nullptr; }
};

// The handle a caller waits on. Holds at most one outstanding group; between
// BeginJobSet and EndJobSet it holds the set instead.
struct JobFence : JobGroupID
{
    JobSetData* jobSet = nullptr;

    bool HasFenceBeenUsed() const { return group != nullptr; }
};

struct Job
{
    JobFunc function;
    void* userData;
};

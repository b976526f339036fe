// How the kit's update manager runs a stage on the host's threads: the kit
// worker hands out the stage's tasks, each to exactly one caller; a task
// processor names the worker, an optional stop query and a thread index; the
// host's thread group runs one processor per thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace Enlighten
{
// Asked after every task; true stops the caller's draining.
class IStopQuery
{
public:
    virtual ~IStopQuery() {}
    virtual bool ShouldStop() = 0;
};

// The tasks of the current stage. A stage is begun on the command thread
// while no thread drains; every caller of DoNextTask then takes the next
// task not yet taken.
class MultithreadCpuWorkerCommon
{
public:
    virtual ~MultithreadCpuWorkerCommon() {}
    void BeginStage(int32_t taskCount);
    // Runs one task of the stage on the calling thread; false when none was left.
    bool DoNextTask(int32_t threadIndex);
    int32_t GetStageTaskCount() const { return m_TaskCount; }

protected:
    // The body of task `task` of the current stage.
    virtual void RunTask(int32_t task, int32_t threadIndex) = 0;

private:
    int32_t m_TaskCount = 0;
    std::atomic<int32_t> m_NextTask{0};
};

struct TaskProcessor
{
    MultithreadCpuWorkerCommon* worker = nullptr;
    IStopQuery* stopQuery = nullptr;
    int32_t threadIndex = 0;
};

// The host's worker threads. The kit's command thread calls Init when it
// starts and Shutdown when it ends; Run gives processor i to thread i and
// returns when every thread drained its processor; Release destroys the group.
class IThreadGroup
{
public:
    virtual void Release() = 0;
    virtual ~IThreadGroup() {}
    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual int32_t GetNumThreads() const = 0;
    virtual void Run(TaskProcessor* processors, const wchar_t* stageLabel) = 0;
};
} // namespace Enlighten

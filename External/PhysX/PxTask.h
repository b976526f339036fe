// The kit's work units. A scene's step is a graph of light tasks: a task runs
// once its references are gone, and releasing a task that has run drops its
// reference on the task that continues after it. Ready tasks go to the
// scene's CPU dispatcher, which runs each later on some thread: run(), then
// release(), on that same thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace physx
{
class PxLightCpuTask;

// Runs the kit's ready tasks. submitTask must never run the task itself (the
// submitting thread may hold kit state the task needs).
class PxCpuDispatcher
{
public:
    virtual void submitTask(PxLightCpuTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
    virtual ~PxCpuDispatcher() {}
};

// Hands a scene's ready tasks to its dispatcher.
class PxTaskManager
{
public:
    explicit PxTaskManager(PxCpuDispatcher& dispatcher) : m_Dispatcher(&dispatcher) {}
    PxTaskManager(const PxTaskManager&) = delete;
    PxTaskManager& operator=(const PxTaskManager&) = delete;

    void submitTask(PxLightCpuTask& task) { m_Dispatcher->submitTask(task); }
    PxCpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }

private:
    PxCpuDispatcher* m_Dispatcher;
};

class PxLightCpuTask
{
public:
    PxLightCpuTask() : m_TaskManager(nullptr), m_Continuation(nullptr), m_ReferenceCount(0) {}
    virtual ~PxLightCpuTask() {}
    PxLightCpuTask(const PxLightCpuTask&) = delete;
    PxLightCpuTask& operator=(const PxLightCpuTask&) = delete;

    virtual void run() = 0;
    virtual const char* getName() const = 0;

    virtual void addReference() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference gone: the task goes to its manager's dispatcher.
    virtual void removeReference();
    virtual int32_t getReference() const { return m_ReferenceCount.load(std::memory_order_acquire); }
    // After run: drops the reference this task holds on its continuation.
    virtual void release();

    // Readies the task for one use: its manager, the task that continues
    // after it (which then waits for this one; null for none) and one
    // reference, held by the caller until it removes it.
    void setup(PxTaskManager& manager, PxLightCpuTask* continuation);
    PxTaskManager* getTaskManager() const { return m_TaskManager.load(std::memory_order_acquire); }
    PxLightCpuTask* getContinuation() const { return m_Continuation.load(std::memory_order_acquire); }

protected:
    // Atomic: a task's thread may still be inside release (after run) when
    // the thread that waited for its run sets it up again.
    std::atomic<PxTaskManager*> m_TaskManager;
    std::atomic<PxLightCpuTask*> m_Continuation;
    std::atomic<int32_t> m_ReferenceCount;
};
} // namespace physx

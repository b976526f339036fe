/*
 * Connects the physics kit to the engine's memory, log and job system, and holds the kit's global
 * objects. During a step the kit submits tasks to the dispatcher, which turns each into an engine
 * job. The stepping thread helps to run queued jobs until the completion task sets its flag.
 */
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"

#include "External/PhysX/PxScene.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Utilities/LogAssert.h"

physx::PxFoundation* gFoundation = nullptr;
physx::PxPhysics* gPhysicsSDK = nullptr;
physx::PxCooking* gCooking = nullptr;
physx::PxScene* gPhysicsScene = nullptr;
physx::PxScene* gClothingScene = nullptr;
NovodexAllocator gAllocator;
ErrorStream gErrorStream;
PhysxJobDispatcher gCpuDispatcher;
CompletionTask s_SceneCompletionTask;
CompletionTask s_ClothCompletionTask;

namespace
{
// Relaxed order is enough for both counters, since no other data is published through them.
std::atomic<size_t> s_OutstandingBlocks(0);
// A running sum that never falls, because deallocate is not told a size: a block of 64 bytes taken
// and freed still counts 64.
std::atomic<size_t> s_TotalAllocatedBytes(0);

// A spin-wait hint: the waiting main thread keeps its core.
inline void PauseWhileSpinning()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
} // namespace

void* NovodexAllocator::allocate(size_t size, const char*, const char*, int)
{
    // The kit requires 16-byte alignment from its allocator.
    void* block = ORVIK_MALLOC_ALIGNED(kMemPhysics, size, 16);
    if (block != nullptr)
    {
        s_OutstandingBlocks.fetch_add(1, std::memory_order_relaxed);
        s_TotalAllocatedBytes.fetch_add(size, std::memory_order_relaxed);
    }
    return block;
}

void NovodexAllocator::deallocate(void* ptr)
{
    // Returns before the counter, which would otherwise drop for a block that was never counted.
    if (ptr == nullptr)
        return;
    s_OutstandingBlocks.fetch_sub(1, std::memory_order_relaxed);
    ORVIK_FREE(kMemPhysics, ptr);
}

size_t NovodexAllocator::GetOutstandingBlockCount()
{
    return s_OutstandingBlocks.load(std::memory_order_relaxed);
}

size_t NovodexAllocator::GetTotalAllocatedBytes()
{
    return s_TotalAllocatedBytes.load(std::memory_order_relaxed);
}

void ErrorStream::reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    switch (code)
    {
    case physx::PxErrorCode::eDEBUG_WARNING:
    case physx::PxErrorCode::ePERFORMANCE_WARNING:
        return;
    case physx::PxErrorCode::eDEBUG_INFORMATION:
        DebugStringToFile(message, 0, "", 0, kLog);
        return;
    default:
        DebugStringToFile(message, 0, file, line, kError);
        return;
    }
}

void PhysxJobDispatcher::submitTask(physx::PxLightCpuTask& task)
{
    JobFence fence;
    // The job gets only the task's address, so the task must stay alive until PhysxJobFunc
    // releases it.
    ScheduleJobInternal(fence, PhysxJobFunc, &task, kJobPriorityHigh);
    // Nobody waits on this fence; the kit learns of completion through the task's release.
    ClearFenceWithoutSync(fence);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    return static_cast<uint32_t>(GetJobQueueThreadCount());
}

void PhysxJobFunc(void* data)
{
    physx::PxLightCpuTask* task = static_cast<physx::PxLightCpuTask*>(data);
    task->run();
    // Must come last: releasing may let dependent tasks start and the kit reuse the task, so it is
    // not touched afterwards.
    task->release();
}

void CompletionTask::Setup(physx::PxScene& scene)
{
    setup(*scene.getTaskManager(), nullptr);
    // Cleared before simulate starts; a true left from the previous step would end the wait at
    // once.
    m_Finished.store(false, std::memory_order_relaxed);
    m_Scene = &scene;
}

bool WaitForSimulation(physx::PxScene& scene, CompletionTask& completion, float timeStep)
{
    if (!HasJobSystem())
    {
        PhysicsErrorString("The physics scene cannot be simulated before the job system exists.");
        return false;
    }
    // This thread runs the step's jobs itself while it waits, so the jobs it
    // schedules need no worker woken for them.
    JobHelperScope helping;
    completion.Setup(scene);
    scene.simulate(timeStep, &completion);
    // Gives up the reference from Setup, leaving the one simulate holds until the step ends: 1,
    // then 2, now 1, and 0 when the task is due. Without this the task would never run and the
    // loop below never end.
    completion.removeReference();
    while (!completion.IsFinished())
    {
        // After each job the flag is tested again, so no further job is started once the step is
        // done.
        if (ExecuteOneJobQueueJob())
            continue;
        // With no job to take, spins for at most 64 pauses before looking at the queue again, as
        // running tasks may have submitted new ones.
        for (int i = 0; i < 64 && !completion.IsFinished(); ++i)
            PauseWhileSpinning();
    }
    return true;
}

physx::PxPhysics* GetDynamicsSDK()
{
    return gPhysicsSDK;
}

physx::PxCooking* GetCooking()
{
    return gCooking;
}

physx::PxScene* GetDynamicsScene()
{
    return gPhysicsScene;
}

PhysicsManager& GetPhysicsManager()
{
    // The cast is unchecked and relies on this slot holding a PhysicsManager.
    return static_cast<PhysicsManager&>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}

PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}

void PhysicsErrorString(const char* message, int contextInstanceID)
{
    DebugStringToFile(message, 0, "", 0, kError, contextInstanceID);
}

// How the engine and the physics kit are joined: the allocator, the error
// callback and the CPU dispatcher the engine hands to the kit, the task that
// tells the main thread a simulation has finished, the kit's process-wide
// objects and their accessors.
#pragma once

#include <atomic>
#include <cstddef>

#include "External/PhysX/PxFoundation.h"
#include "External/PhysX/PxTask.h"

namespace physx
{
class PxCooking;
class PxPhysics;
class PxScene;
} // namespace physx
class PhysicsManager;

// The kit's memory: 16-byte aligned blocks under kMemPhysics, from any thread.
class NovodexAllocator : public physx::PxAllocatorCallback
{
public:
    ~NovodexAllocator() override {}
    void* allocate(size_t size, const char* typeName, const char* filename, int line) override;
    void deallocate(void* ptr) override;

    // What the kit has taken and not given back: blocks, and bytes in all.
    static size_t GetOutstandingBlockCount();
    static size_t GetTotalAllocatedBytes();
};

// The kit's errors into the log (any thread): debug and performance warnings
// leave no trace, debug information is a plain entry without a file, every
// other code an error with the kit's file and line.
class ErrorStream : public physx::PxErrorCallback
{
public:
    ~ErrorStream() override {}
    void reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

// Runs kit tasks as high-priority engine jobs, on the job queue's workers or
// on the main thread while it waits; never inside submitTask.
class PhysxJobDispatcher : public physx::PxCpuDispatcher
{
public:
    void submitTask(physx::PxLightCpuTask& task) override;
    uint32_t getWorkerCount() const override;
    ~PhysxJobDispatcher() override {}
};

// The job that carries one kit task: runs it, then releases it, which hands
// its completion to the kit's task manager.
void PhysxJobFunc(void* task);

// The task a simulation ends with: it runs once the kit's last task of the
// step has been released, and sets its finished flag.
class CompletionTask : public physx::PxLightCpuTask
{
public:
    CompletionTask() : m_Finished(false), m_Scene(nullptr) {}
    ~CompletionTask() override {}

    void run() override { m_Finished.store(true, std::memory_order_release); }
    const char* getName() const override { return "Completion Task"; }

    // The scene's task manager, no continuation, one reference, not finished.
    void Setup(physx::PxScene& scene);
    bool IsFinished() const { return m_Finished.load(std::memory_order_acquire); }
    physx::PxScene* GetScene() const { return m_Scene; }

private:
    // Written once by the thread that runs the task, polled by the main thread.
    std::atomic<bool> m_Finished;
    physx::PxScene* m_Scene;
};
static_assert(sizeof(std::atomic<bool>) == 1, "the finished flag is one byte");

// One step of the scene, waited for: the completion task is set up and given
// to simulate, its reference removed, and the main thread runs queued jobs
// until it has run (it never sleeps). False (nothing simulated) without the
// job system. The caller fetches the results.
bool WaitForSimulation(physx::PxScene& scene, CompletionTask& completion, float timeStep);

// The kit's process-wide objects: made by the physics manager's class
// initialisation, released by its clean-up. gPhysicsSDK (and gPhysicsScene)
// stay null when the kit could not start; every operation tests them first.
extern physx::PxFoundation* gFoundation;
extern physx::PxPhysics* gPhysicsSDK;
extern physx::PxCooking* gCooking;
extern physx::PxScene* gPhysicsScene;
// The cloth's scene, null after every scene creation.
extern physx::PxScene* gClothingScene;
extern NovodexAllocator gAllocator;
extern ErrorStream gErrorStream;
extern PhysxJobDispatcher gCpuDispatcher;
extern CompletionTask s_SceneCompletionTask;
extern CompletionTask s_ClothCompletionTask;

physx::PxPhysics* GetDynamicsSDK();
physx::PxCooking* GetCooking();
physx::PxScene* GetDynamicsScene();
// The physics manager of manager-context slot 9; the reference form needs one
// loaded, the pointer form is null without.
PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerPtr();

// The messages 3D physics logs itself: errors without a source file, with an
// optional context object's instance ID.
void PhysicsErrorString(const char* message, int contextInstanceID = 0);

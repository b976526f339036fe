// The loading queue and its thread, "OrvikPreload". Operations are queued from
// the main thread, performed one at a time on the loading thread (highest
// priority first, earliest first among equals) and integrated on the main
// thread, the head of the integration queue a time slice per frame.
#pragma once

#include <atomic>

#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

// The base of every operation performed on the loading thread.
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum Status
    {
        kStatusPending = 0,
        kStatusPerformed = 1,
        kStatusDone = 2,
    };

    PreloadManagerOperation();
    ~PreloadManagerOperation() override;

    bool IsDone() override { return GetStatus() == kStatusDone; }
    float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
    int GetPriority() override { return m_Priority.load(std::memory_order_acquire); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_release); }

    // Loading thread.
    virtual void Perform() = 0;
    // Main thread, each frame while the operation heads the integration
    // queue (already while it is performed); true when nothing is left.
    virtual bool IntegrateTimeSliced(int milliseconds);
    // Main thread: the final step.
    virtual void IntegrateMainThread();
    // True makes the next frame finish every queued operation.
    virtual bool MustCompleteNextFrame();
    // False holds the loading thread after Perform until this operation has
    // been integrated.
    virtual bool GetAllowParallelExecution() const;
    // True when a quit abandons the operation instead of integrating it
    // (what it read is only ever read, so nothing is lost): StopForQuit lets
    // it finish Perform and then calls Abandon in place of the integration.
    virtual bool GetAbandonOnQuit() const;
    // Main thread, after Perform, for an operation never integrated: lets go
    // of what Perform read.
    virtual void Abandon();

    // Everything written before the change is visible to whoever sees the new status.
    void SetStatus(Status status) { m_Status.store(status, std::memory_order_seq_cst); }
    Status GetStatus() const { return static_cast<Status>(m_Status.load(std::memory_order_seq_cst)); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }

private:
    std::atomic<int> m_Status;
    std::atomic<int> m_Priority;
    // Written by the loading thread while the main thread reads it: for
    // every object a load reads, so it keeps off the line of the status,
    // which the main thread looks at every frame.
    alignas(64) std::atomic<float> m_Progress;
};

class PreloadManager
{
public:
    PreloadManager();
    // Stops first.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Any thread: takes a reference for the queue.
    void AddToQueue(PreloadManagerOperation* operation);

    // Main thread, once per frame. An operation that must complete in the
    // next frame completes all of them, unless a quit request ends the wait.
    void UpdatePreloading();
    void UpdatePreloadingSingleStep(bool stopping);
    // Runs every queued and taken operation to completion, integrating an
    // operation that waits for scene activation regardless (the loop could
    // never end otherwise).
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();

    void SetThreadPriority(ThreadPriority priority);
    ThreadPriority GetThreadPriority() const { return m_Thread.GetPriority(); }
    // The integration slice of the current priority, in milliseconds.
    int GetTimeSliceTimeout() const;
    static int GetTimeSliceForPriority(int priority);
    void LaunchLoadingThreadIfNeeded(bool stopping);
    bool IsLoadingThreadRunning() const { return m_Thread.IsRunning(); }

    PreloadManagerOperation* PeekIntegrateQueue();
    void PushIntegrateQueue(PreloadManagerOperation* operation);
    void PopIntegrateQueue();
    // Takes the next operation and performs it on the calling thread.
    void ProcessSingleOperation();

    // Ends the thread after integrating every taken operation; operations
    // still waiting are dropped (cleanup called, never done). The manager
    // stays usable.
    void Stop();
    // Stop for a quit: a taken operation that is abandoned on a quit is not
    // integrated but abandoned once performed (cleanup called, never done);
    // the others are integrated as Stop does. What the abandoned ones read
    // and left in the persistent manager's activation queue is deleted.
    void StopForQuit();

private:
    static void* Run(void* userData);
    void StopThread(bool quitting);
    PreloadManagerOperation* PrepareProcessingPreloadOperation();
    void UpdatePreloadingSingleStep(bool stopping, bool ignoreSceneActivation);
    // WaitForAllAsyncOperationsToComplete's loop; with endOnQuitRequest, a
    // quit request (the frame's wake-up) ends it early, the rest of the work
    // left to later frames.
    void CompleteAllOperations(bool endOnQuitRequest);

    Thread m_Thread;
    PlatformSemaphore m_RunSemaphore;
    PlatformSemaphore m_IntegrateSemaphore;
    Mutex m_Mutex;
    dynamic_array<PreloadManagerOperation*> m_Queue;
    dynamic_array<PreloadManagerOperation*> m_IntegrateQueue;
    MonoDomain* m_ScriptingDomain;
};

// Created on first use; the thread starts when work is queued.
PreloadManager& GetPreloadManager();
// Null while none exists.
PreloadManager* GetPreloadManagerPtr();
void ReleasePreloadManager();
void StopPreloadManager();
// For a quit: stops bulk loads from reading further objects (the persistent
// manager's cancel flag), then stops the loading thread (StopForQuit).
void CancelAndStopPreloadManager();

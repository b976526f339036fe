#include "Runtime/Misc/PreloadManager.h"

#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
// The loading thread's stack; sanitizer builds need room for their larger frames.
#if defined(ORVIK_ALLOCATOR_PASSTHROUGH)
const uint32_t kLoadingThreadStackSize = 0x20000 * 4;
#else
const uint32_t kLoadingThreadStackSize = 0x20000;
#endif
const int kLoadingThreadProcessor = 1;
const size_t kLoadingThreadTempAllocatorSize = 0x40000;
const double kWaitStepSeconds = 0.01;
} // namespace

PreloadManager* gPreloadManager = nullptr;

// ---------------------------------------------------------------------------
// PreloadManagerOperation

PreloadManagerOperation::PreloadManagerOperation() : m_Status(kStatusPending), m_Priority(0), m_Progress(0.0f) {}

PreloadManagerOperation::~PreloadManagerOperation() {}

bool PreloadManagerOperation::IntegrateTimeSliced(int)
{
    return true;
}

void PreloadManagerOperation::IntegrateMainThread() {}

bool PreloadManagerOperation::MustCompleteNextFrame()
{
    return false;
}

bool PreloadManagerOperation::GetAllowParallelExecution() const
{
    return true;
}

bool PreloadManagerOperation::GetAbandonOnQuit() const
{
    return false;
}

void PreloadManagerOperation::Abandon() {}

// ---------------------------------------------------------------------------
// PreloadManager

PreloadManager::PreloadManager() : m_Queue(kMemManager), m_IntegrateQueue(kMemManager), m_ScriptingDomain(nullptr)
{
    m_Thread.SetName("OrvikPreload");
    m_Thread.SetPriority(kBelowNormalPriority);
    m_RunSemaphore.Create();
    m_IntegrateSemaphore.Create();
}

PreloadManager::~PreloadManager()
{
    Stop();
    m_Queue.clear_dealloc();
    m_IntegrateQueue.clear_dealloc();
    m_RunSemaphore.Destroy();
    m_IntegrateSemaphore.Destroy();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    if (operation == nullptr)
        return;
    {
        Mutex::AutoLock lock(m_Mutex);
        operation->Retain();
        m_Queue.push_back(operation);
    }
    m_RunSemaphore.Signal();
}

bool PreloadManager::IsLoadingOrQueued()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Queue.empty() || !m_IntegrateQueue.empty();
}

int PreloadManager::GetTimeSliceForPriority(int priority)
{
    switch (priority)
    {
    case 0:
        return 2;
    case 1:
        return 4;
    case 2:
        return 10;
    case 4:
        return 50;
    default:
        return 4;
    }
}

int PreloadManager::GetTimeSliceTimeout() const
{
    return GetTimeSliceForPriority(static_cast<int>(GetThreadPriority()));
}

void PreloadManager::SetThreadPriority(ThreadPriority priority)
{
    m_Thread.SetPriority(priority);
}

PreloadManagerOperation* PreloadManager::PeekIntegrateQueue()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_IntegrateQueue.empty() ? nullptr : m_IntegrateQueue[0];
}

void PreloadManager::PushIntegrateQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_Mutex);
    m_IntegrateQueue.push_back(operation);
}

void PreloadManager::PopIntegrateQueue()
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_IntegrateQueue.empty())
        m_IntegrateQueue.erase(m_IntegrateQueue.begin());
}

PreloadManagerOperation* PreloadManager::PrepareProcessingPreloadOperation()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Queue.empty())
        return nullptr;
    // Only a strictly larger priority replaces the choice: among equals the
    // earliest queued runs first.
    size_t chosen = 0;
    int chosenPriority = m_Queue[0]->GetPriority();
    for (size_t i = 1; i < m_Queue.size(); ++i)
    {
        const int priority = m_Queue[i]->GetPriority();
        if (priority > chosenPriority)
        {
            chosen = i;
            chosenPriority = priority;
        }
    }
    PreloadManagerOperation* operation = m_Queue[chosen];
    m_Queue.erase(m_Queue.begin() + chosen);
    m_IntegrateQueue.push_back(operation);
    return operation;
}

void PreloadManager::ProcessSingleOperation()
{
    PreloadManagerOperation* operation = PrepareProcessingPreloadOperation();
    if (operation == nullptr)
        return;
    operation->Perform();
    // Read before the status changes: from then on the main thread may
    // integrate and release the operation.
    const bool parallel = operation->GetAllowParallelExecution();
    operation->SetStatus(PreloadManagerOperation::kStatusPerformed);
    if (!parallel)
        m_IntegrateSemaphore.WaitForSignal();
}

void* PreloadManager::Run(void* userData)
{
    PreloadManager& manager = *static_cast<PreloadManager*>(userData);
    GetMemoryManager().SetTempAllocatorSize(kLoadingThreadTempAllocatorSize);

    // Written by the main thread before the launch, and again only after this thread ended.
    MonoThread* scriptingThread = nullptr;
    if (manager.m_ScriptingDomain != nullptr)
        scriptingThread = scripting_thread_attach(manager.m_ScriptingDomain);
    manager.m_ScriptingDomain = nullptr;

    for (;;)
    {
        manager.m_RunSemaphore.WaitForSignal();
        if (manager.m_Thread.IsQuitSignaled())
            break;
        manager.ProcessSingleOperation();
        GetMemoryManager().ThreadTempAllocFrameMaintenance();
    }

    if (scriptingThread != nullptr)
        scripting_thread_detach(scriptingThread);
    return nullptr;
}

void PreloadManager::LaunchLoadingThreadIfNeeded(bool stopping)
{
    if (stopping || m_Thread.IsRunning())
        return;
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_Queue.empty())
            return;
    }
    m_ScriptingDomain = scripting_domain_get();
    m_Thread.Run(&PreloadManager::Run, this, kLoadingThreadStackSize, kLoadingThreadProcessor);
}

void PreloadManager::UpdatePreloadingSingleStep(bool stopping)
{
    UpdatePreloadingSingleStep(stopping, false);
}

void PreloadManager::UpdatePreloadingSingleStep(bool stopping, bool ignoreSceneActivation)
{
    LaunchLoadingThreadIfNeeded(stopping);

    // Only this thread removes the head, and the queue holds a reference, so
    // the operation stays valid outside the lock.
    PreloadManagerOperation* operation = PeekIntegrateQueue();
    if (operation == nullptr)
        return;

    // Read before integrating: a finished slice together with an earlier
    // "performed" proves nothing more was produced after the slice began.
    const PreloadManagerOperation::Status earlier = operation->GetStatus();
    if (SubstanceSystem* substances = GetSubstanceSystemPtr(); substances != nullptr && !substances->AreIntegratingQueuesEmpty())
        substances->Update(stopping);
    if (!operation->IntegrateTimeSliced(GetTimeSliceTimeout()))
        return;
    const bool allowActivation = operation->GetAllowSceneActivation();
    if (earlier != PreloadManagerOperation::kStatusPerformed)
        return;
    // A held scene load blocks every operation behind it.
    if (!allowActivation && !stopping && !ignoreSceneActivation)
        return;

    PopIntegrateQueue();
    operation->IntegrateMainThread();
    if (!operation->GetAllowParallelExecution())
        m_IntegrateSemaphore.Signal();
    operation->SetStatus(PreloadManagerOperation::kStatusDone);
    operation->InvokeCoroutine();
    operation->Release();
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_Mutex);
        for (size_t i = 0; i < m_Queue.size() && !mustComplete; ++i)
            mustComplete = m_Queue[i]->MustCompleteNextFrame();
        for (size_t i = 0; i < m_IntegrateQueue.size() && !mustComplete; ++i)
            mustComplete = m_IntegrateQueue[i]->MustCompleteNextFrame();
    }
    if (mustComplete)
        CompleteAllOperations(true);
    else
        UpdatePreloadingSingleStep(false, false);
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    CompleteAllOperations(false);
}

void PreloadManager::CompleteAllOperations(bool endOnQuitRequest)
{
    const ThreadPriority previous = GetThreadPriority();
    SetThreadPriority(kHighPriority);
    while (IsLoadingOrQueued())
    {
        // A held scene load could never finish this loop: it is integrated
        // regardless, as Stop does.
        UpdatePreloadingSingleStep(false, true);
        // The wake-up stays for the frame's own waits (taken by its pacing).
        if (endOnQuitRequest && TimeManager::IsFrameWaitWakeUpPending())
            break;
        if (IsLoadingOrQueued())
            Thread::Sleep(kWaitStepSeconds);
    }
    SetThreadPriority(previous);
}

void PreloadManager::Stop()
{
    StopThread(false);
}

void PreloadManager::StopForQuit()
{
    StopThread(true);
}

void PreloadManager::StopThread(bool quitting)
{
    m_Thread.SignalQuit();
    m_RunSemaphore.Signal();
    bool abandoned = false;
    while (m_Thread.IsRunning() || PeekIntegrateQueue() != nullptr)
    {
        PreloadManagerOperation* operation = quitting ? PeekIntegrateQueue() : nullptr;
        if (operation == nullptr || !operation->GetAbandonOnQuit())
            UpdatePreloadingSingleStep(true, true);
        else if (operation->GetStatus() == PreloadManagerOperation::kStatusPerformed)
        {
            // Not a slice of it is integrated: the operation lets go of what
            // it read, and a thread it holds goes on (to its end).
            PopIntegrateQueue();
            operation->Abandon();
            if (!operation->GetAllowParallelExecution())
                m_IntegrateSemaphore.Signal();
            operation->CleanupCoroutine();
            operation->Release();
            abandoned = true;
            continue;
        }
        Thread::Sleep(kWaitStepSeconds);
    }
    m_Thread.WaitForExit();
    // Signals of dropped operations (and the stop signal itself when the
    // thread had already gone) must not wake the next thread.
    m_RunSemaphore.Create();
    // What the abandoned operations read and no one integrated: every other
    // taken operation has been integrated, so all of it is theirs.
    if (abandoned)
    {
        if (PersistentManager* manager = GetPersistentManagerPtr())
            manager->DeleteThreadedObjectsNeverIntegrated();
    }

    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_Queue.size(); ++i)
    {
        m_Queue[i]->CleanupCoroutine();
        m_Queue[i]->Release();
    }
    m_Queue.clear_dealloc();
    m_ScriptingDomain = nullptr;
}

// ---------------------------------------------------------------------------
// The one manager

PreloadManager& GetPreloadManager()
{
    if (gPreloadManager == nullptr)
        gPreloadManager = ORVIK_NEW(PreloadManager, kMemManager)();
    return *gPreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return gPreloadManager;
}

void ReleasePreloadManager()
{
    if (gPreloadManager == nullptr)
        return;
    ORVIK_DELETE(gPreloadManager, kMemManager);
}

void StopPreloadManager()
{
    if (gPreloadManager != nullptr)
        gPreloadManager->Stop();
}

void CancelAndStopPreloadManager()
{
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->CancelLoading();
    if (gPreloadManager != nullptr)
        gPreloadManager->StopForQuit();
}

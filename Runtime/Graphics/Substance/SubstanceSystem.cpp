/*
 * Runs texture generation on a worker thread and hands the results to the main thread for upload.
 * A material goes from the loading queue, where Integrate packs it, to the processing queue, where
 * UpdateThreaded generates its outputs, and on to the integration queue, which Update drains.
 * Changed inputs travel in a queued task or wait among the pending inputs. Each queue has its own
 * mutex, m_IntegrateMutex covers packing, and m_Processing names the worker's current task. The
 * Notify functions for destruction take materials out of the three stages and wait for the worker.
 */
#include "Runtime/Graphics/Substance/SubstanceSystem.h"

#include <algorithm>
#include <cstring>

#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

// Limits both sides: with 40, the worker takes up to 40 steps per wake-up, and Update uploads up
// to 41 tasks, as its loop includes the bound.
int SubstanceSystem::s_maximumSubstancePerFrame = 40;

namespace
{
// Zero or less means that ApplyMemoryBudget asks the system for the processor count.
std::atomic<int> s_ProcessorCountOverride{0};
// While set, OnMalloc behaves as if memory had run out.
std::atomic<bool> s_FailMalloc{false};

void LogMaterialError(const char* message, const ProceduralMaterial* material)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kError, material != nullptr ? material->GetInstanceID() : 0);
}

// Deletes the tasks that pred selects and unlinks them in one pass. The caller must hold the mutex
// of the queue. The iterator advances by hand only when a task stays, since erase already returns
// the next one.
template <class Container, class Pred>
void DeleteTasksIf(Container& tasks, Pred pred, bool freeOutputs, void (*deleter)(SubstanceTask*, bool))
{
    for (auto it = tasks.begin(); it != tasks.end();)
    {
        if (pred(*it))
        {
            deleter(*it, freeOutputs);
            it = tasks.erase(it);
        }
        else
            ++it;
    }
}
} // namespace

// Null before PostInitializeClass has run and again from CleanupClass on, so callers have to test
// the result.
SubstanceSystem* GetSubstanceSystem()
{
    return SubstanceArchive::g_SubstanceSystem;
}

SubstanceSystem* GetSubstanceSystemPtr()
{
    return SubstanceArchive::g_SubstanceSystem;
}

SubstanceSystem::SubstanceSystem(bool startWorker)
{
    m_Semaphore.Create();
    // If this fails the system still comes up, but with a null context: no callbacks are installed
    // and the destructor skips the release.
    if (substanceContextInitImpl(&m_Context, this, 0x10004, 0) != 0)
    {
        ErrorString("Failed to initialize the procedural-texture kit");
        m_Context = nullptr;
    }
    if (m_Context != nullptr)
    {
        substanceContextSetCallback(m_Context, kSubstanceCallbackMalloc, reinterpret_cast<void*>(&OnMalloc));
        substanceContextSetCallback(m_Context, kSubstanceCallbackFree, reinterpret_cast<void*>(&OnFree));
        substanceContextSetCallback(m_Context, kSubstanceCallbackInputImageLock, reinterpret_cast<void*>(&OnInputImageLock));
        substanceContextSetCallback(m_Context, kSubstanceCallbackInputImageUnlock, reinterpret_cast<void*>(&OnInputImageUnlock));
        substanceContextSetCallback(m_Context, kSubstanceCallbackOutOfMemory, reinterpret_cast<void*>(&OnOutOfMemory));
        substanceContextSetCallback(m_Context, kSubstanceCallbackOutputCompleted, reinterpret_cast<void*>(&OnOutputCompleted));
    }
    m_OutputCallback = &OnOutputCompleted;
    m_Thread.SetName("OrvikSubstanceThread");
    if (startWorker)
    {
        // Started only after the context and its callbacks are in place, because the worker may
        // need them at once.
        m_Thread.Run(&ThreadMain, this, 0, -1);
        // Lets the destructor join only a thread that was started. Without a worker, the queues
        // move only when UpdateThreaded is called directly.
        m_WorkerStarted = true;
    }
    m_ProcessorUsage = 1;
    m_Thread.SetPriority(kLowPriority);
}

SubstanceSystem::~SubstanceSystem()
{
    if (m_WorkerStarted)
    {
        // Quit is set before the semaphore is signalled, so the woken worker sees it and leaves
        // without starting another batch.
        m_Thread.SignalQuit();
        m_Semaphore.Signal();
        // The worker must have ended before the context it works with is released. After this the
        // queues can be emptied without locks.
        m_Thread.WaitForExit();
    }
    if (m_Context != nullptr)
        substanceContextRelease(m_Context);
    m_Context = nullptr;
    for (SubstanceTask* task : m_PendingInputs)
        DeleteTask(task, false);
    for (SubstanceTask* task : m_ProcessingQueue)
        DeleteTask(task, false);
    // Only tasks in this queue have been generated and own output buffers; the tasks in the other
    // two queues carry inputs only.
    for (SubstanceTask* task : m_IntegrationQueue)
        DeleteTask(task, true);
    m_Semaphore.Destroy();
}

void SubstanceSystem::DeleteTask(SubstanceTask* task, bool freeOutputs)
{
    if (task == nullptr)
        return;
    // The label matches the one OnMalloc allocates with. Pass false for tasks that have not been
    // generated yet.
    if (freeOutputs)
        for (auto& [texture, result] : task->outputs)
            if (result.buffer != nullptr)
                ORVIK_FREE(kMemSubstance, result.buffer);
    ORVIK_DELETE(task, kMemSubstance);
}

void* SubstanceSystem::ThreadMain(void* userData)
{
    SubstanceSystem& system = *static_cast<SubstanceSystem*>(userData);
    while (!system.m_Thread.IsQuitSignaled())
    {
        system.m_Semaphore.WaitForSignal();
        if (system.m_Thread.IsQuitSignaled())
            break;
        // A step that finds no work returns quickly. Work beyond the limit stays queued until the
        // next wake-up.
        for (int i = 0; i < s_maximumSubstancePerFrame; ++i)
            system.UpdateThreaded();
        // Going back to 0 lets WakeWorker signal again. The weak exchange may fail for no reason
        // and then reloads value, hence the loop.
        int32_t value = system.m_ThreadSignalled.load();
        while (!system.m_ThreadSignalled.compare_exchange_weak(value, 0))
        {
        }
    }
    return nullptr;
}

ProceduralMaterial* SubstanceSystem::GetProcessingMaterial()
{
    // The lock covers reading both the task and its material, so the worker cannot switch tasks in
    // between. Null means that the worker is idle.
    Mutex::AutoLock lock(m_ProcessingMutex);
    return m_Processing != nullptr ? m_Processing->material : nullptr;
}

// ---------------------------------------------------------------------------
// Queues

void SubstanceSystem::QueueLoading(ProceduralMaterial* material)
{
    // Broken materials cannot be packed, and those with a handle are packed already.
    if (material == nullptr || material->HasFlag(kProceduralBroken) || material->GetSubstanceHandle() != nullptr)
        return;
    {
        Mutex::AutoLock lock(m_PendingInputsMutex);
        for (auto it = m_PendingInputs.begin(); it != m_PendingInputs.end(); ++it)
        {
            if ((*it)->material != material)
                continue;
            // Inputs parked for this material go straight into it, so that packing sees them and
            // no pending task is left behind.
            SubstanceTask* task = *it;
            m_PendingInputs.erase(it);
            for (auto& [name, value] : task->inputs)
                material->Callback_SetSubstanceInput(name, value);
            DeleteTask(task, false);
            break;
        }
    }
    Mutex::AutoLock lock(m_LoadingQueueMutex);
    // The search keeps a material from being queued, and so packed, twice.
    if (std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material) == m_LoadingQueue.end())
        m_LoadingQueue.push_back(material);
    // Set under the same lock as the push, so that the mark and the queue agree for anyone holding
    // it.
    material->SetInLoadingQueue(true);
}

void SubstanceSystem::QueueSubstance(ProceduralMaterial* material)
{
    if (material == nullptr || material->HasFlag(kProceduralBroken))
        return;
    if (material->GetSubstanceHandle() == nullptr)
    {
        // During play, Integrate packs materials with these two behaviors but does not generate
        // them. The flag records that generation was asked for, so Integrate queues them after
        // all.
        const int behavior = material->GetLoadingBehavior();
        if (IsWorldPlaying() && (behavior == kProceduralLoadNotQueued || behavior == kProceduralLoadNotQueuedCached))
            material->SetFlag(kProceduralGenerationRequested);
        QueueLoading(material);
        return;
    }
    {
        Mutex::AutoLock lock(m_ProcessingQueueMutex);
        // One waiting task per material is enough, since later inputs are added to it and it has
        // not started yet.
        for (SubstanceTask* task : m_ProcessingQueue)
            if (task->material == material)
                return;
    }
    {
        // Moves a parked task with its inputs to the processing queue. The pending lock is taken
        // before the processing lock; code that needs both has to keep this order.
        Mutex::AutoLock pendingLock(m_PendingInputsMutex);
        for (auto it = m_PendingInputs.begin(); it != m_PendingInputs.end(); ++it)
        {
            if ((*it)->material != material)
                continue;
            SubstanceTask* task = *it;
            m_PendingInputs.erase(it);
            Mutex::AutoLock lock(m_ProcessingQueueMutex);
            m_ProcessingQueue.push_back(task);
            return;
        }
    }
    SubstanceTask* task = ORVIK_NEW(SubstanceTask, kMemSubstance)();
    task->material = material;
    Mutex::AutoLock lock(m_ProcessingQueueMutex);
    m_ProcessingQueue.push_back(task);
}

void SubstanceSystem::QueueInput(ProceduralMaterial* material, std::string inputName, SubstanceValue& value)
{
    // Null stands for an input that has not been looked up, so an immediate change goes by name.
    RouteInput(material, nullptr, inputName, value);
}

// Finds a place for the value that does not collide with the worker: the material itself while it
// is not linked, its waiting task, its parked task, or a new parked task. A second value for the
// same name replaces the first.
void SubstanceSystem::RouteInput(ProceduralMaterial* material, SubstanceInput* found, std::string_view inputName, SubstanceValue& value)
{
    if (material == nullptr)
        return;
    // Read before the handle: once the worker has packed the material and
    // taken it off the loading queue, its handle (or broken mark) shows.
    const bool mayBePacking = material->MayBeInLoadingQueue();
    if (material->HasFlag(kProceduralBroken))
        return;
    auto applyNow = [&]()
    {
        if (found != nullptr)
            material->ApplySubstanceInputLocked(*found, inputName, value);
        else
            material->Callback_SetSubstanceInput(std::string(inputName), value);
    };
    // Neither linked nor waiting to be packed: no worker touches the
    // material, so the value goes in without the integration mutex.
    if (!mayBePacking && material->GetSubstanceHandle() == nullptr)
    {
        applyNow();
        return;
    }
    {
        // A value applied at once must not meet the worker packing the
        // material: packing runs under the integration mutex.
        Mutex::AutoLock integrate(m_IntegrateMutex);
        // Tested again under the mutex, because Integrate may have linked the material since the
        // first test.
        if (material->GetSubstanceHandle() == nullptr)
        {
            applyNow();
            return;
        }
    }
    {
        Mutex::AutoLock lock(m_ProcessingQueueMutex);
        // The material is linked, so the worker may be using it. The value travels with the task,
        // and UpdateThreaded applies it just before generating.
        for (SubstanceTask* task : m_ProcessingQueue)
            if (task->material == material)
            {
                task->inputs[std::string(inputName)] = value;
                return;
            }
    }
    {
        Mutex::AutoLock lock(m_PendingInputsMutex);
        for (SubstanceTask* task : m_PendingInputs)
            if (task->material == material)
            {
                task->inputs[std::string(inputName)] = value;
                return;
            }
    }
    {
        // Packing mutex first, then the loading queue: Integrate and the destruction handlers nest
        // them the same way, which prevents a deadlock.
        Mutex::AutoLock integrate(m_IntegrateMutex);
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        if (std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material) != m_LoadingQueue.end())
        {
            applyNow();
            return;
        }
    }
    // No task exists for this material, so the value is parked until QueueSubstance picks it up.
    SubstanceTask* task = ORVIK_NEW(SubstanceTask, kMemSubstance)();
    task->material = material;
    task->inputs[std::string(inputName)] = value;
    Mutex::AutoLock lock(m_PendingInputsMutex);
    m_PendingInputs.push_back(task);
}

void SubstanceSystem::QueryClearCache(ProceduralMaterial* material)
{
    if (material == nullptr)
        return;
    // Set before queuing, so that the worker sees it when it finishes this task, lowers the memory
    // budget and releases the image inputs.
    material->SetFlag(kProceduralReleaseAfterGeneration);
    QueueSubstance(material);
}

// ---------------------------------------------------------------------------
// Steps

void SubstanceSystem::UpdateThreaded()
{
    // Packing comes first, so a material linked in this step can also be generated in it.
    Integrate();
    SubstanceTask* task = nullptr;
    {
        Mutex::AutoLock lock(m_ProcessingQueueMutex);
        if (m_ProcessingQueue.empty())
            return;
        // m_Processing is set before the task leaves the queue, so a check that looks at the queue
        // first and at m_Processing second cannot miss it.
        task = m_ProcessingQueue.front();
        {
            Mutex::AutoLock processing(m_ProcessingMutex);
            m_Processing = task;
        }
        m_ProcessingQueue.pop_front();
    }
    ProceduralMaterial* material = task->material;
    // Queued inputs are applied here on the worker, between two generations, so none changes while
    // the kit is computing.
    for (auto& [name, value] : task->inputs)
        material->Callback_SetSubstanceInput(name, value);
    // OnOutputCompleted finds textures through this map, so entries of the previous material must
    // not survive.
    m_OutputTextures.clear();
    const bool upload = material->ProcessTexturesThreaded(task->outputs);
    // Back to the sleep budget, then the image inputs of the handle are released. Clearing the
    // flag makes this happen once per request.
    if (material->HasFlag(kProceduralReleaseAfterGeneration))
    {
        ApplyMemoryBudget(material, false, false);
        ReleaseImageInputs(material->GetSubstanceHandle());
        material->ClearFlag(kProceduralReleaseAfterGeneration);
    }
    if (upload)
    {
        Mutex::AutoLock lock(m_IntegrationQueueMutex);
        m_IntegrationQueue.push_back(task);
    }
    else
        DeleteTask(task, true);
    Mutex::AutoLock processing(m_ProcessingMutex);
    m_Processing = nullptr;
}

void SubstanceSystem::Integrate()
{
    {
        // A short look under the queue lock, so that an idle step does not take the packing mutex
        // that RouteInput may want.
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        if (m_LoadingQueue.empty())
            return;
    }
    // Held for the whole batch: RouteInput cannot change a material that is being packed, and a
    // destruction handler has to wait until the batch is done.
    Mutex::AutoLock integrate(m_IntegrateMutex);
    std::vector<ProceduralMaterial*> batch;
    {
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        // Packs a copy, so the queue stays unlocked and other threads can add materials meanwhile.
        // The originals remain queued, so waiting code still sees them.
        batch = m_LoadingQueue;
    }
    ProceduralMaterial::PackSubstances(batch);
    for (ProceduralMaterial* material : batch)
    {
        const int behavior = material->GetLoadingBehavior();
        // Outside play mode every material that is not broken is generated. During play the two
        // not-queued behaviors need an explicit request.
        if (!material->HasFlag(kProceduralBroken) && (material->HasFlag(kProceduralGenerationRequested) || !IsWorldPlaying() ||
                                                      (behavior != kProceduralLoadNotQueued && behavior != kProceduralLoadNotQueuedCached)))
            QueueSubstance(material);
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        // Removed only after QueueSubstance, so a material that goes on to generation is not
        // missing from both queues at any moment.
        m_LoadingQueue.erase(std::remove(m_LoadingQueue.begin(), m_LoadingQueue.end(), material), m_LoadingQueue.end());
        material->SetInLoadingQueue(false);
    }
    // Takes effect when the last material of the batch is next generated: UpdateThreaded then
    // lowers its budget and releases the image inputs of its handle.
    if (!batch.empty())
        batch.back()->SetFlag(kProceduralReleaseAfterGeneration);
}

void SubstanceSystem::WakeWorker()
{
    // Looks at one stage at a time and stops at the first with work, so no two of these locks are
    // held together.
    bool work = false;
    {
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        work = !m_LoadingQueue.empty();
    }
    if (!work)
    {
        Mutex::AutoLock lock(m_PendingInputsMutex);
        work = !m_PendingInputs.empty();
    }
    if (!work)
    {
        Mutex::AutoLock lock(m_ProcessingQueueMutex);
        work = !m_ProcessingQueue.empty();
    }
    if (!work)
    {
        Mutex::AutoLock lock(m_IntegrationQueueMutex);
        work = !m_IntegrationQueue.empty();
    }
    if (!work)
    {
        Mutex::AutoLock lock(m_ProcessingMutex);
        work = m_Processing != nullptr;
    }
    // Only the change from 0 to 1 signals. If three updates find work during one worker run, the
    // semaphore is signalled once and not three times.
    int32_t expected = 0;
    if (work && m_ThreadSignalled.compare_exchange_strong(expected, 1))
        m_Semaphore.Signal();
}

void SubstanceSystem::Update(bool stopping)
{
    // Comes before the pending inputs are dropped below, as they count as work too.
    WakeWorker();
    {
        Mutex::AutoLock lock(m_PendingInputsMutex);
        // Tasks that QueueSubstance has not claimed by now are dropped, so an input parked for a
        // linked material needs that call before the next update.
        for (SubstanceTask* task : m_PendingInputs)
            DeleteTask(task, false);
        m_PendingInputs.clear();
    }
    // Animation pauses while WaitFinished with progress pumps this function, and during a stop.
    if (!m_IsWaiting && !stopping)
    {
        Mutex::AutoLock lock(m_AnimatedMaterialsMutex);
        if (!m_AnimatedMaterials.empty())
        {
            const float time = static_cast<float>(GetTimeManager().GetCurTime());
            for (ProceduralMaterial* material : m_AnimatedMaterials)
                material->UpdateAnimation(time);
        }
    }
    for (int integrated = 0; integrated <= s_maximumSubstancePerFrame; ++integrated)
    {
        SubstanceTask* task = nullptr;
        {
            // Locked only to take one task out; the uploads run without the lock, so the worker
            // can go on adding results.
            Mutex::AutoLock lock(m_IntegrationQueueMutex);
            if (m_IntegrationQueue.empty())
                break;
            task = m_IntegrationQueue.front();
            m_IntegrationQueue.pop_front();
        }
        std::vector<ProceduralTexture*> order;
        // The material decides the order of its uploads. A task without one uses the order of its
        // output map.
        if (task->material != nullptr)
            order = task->material->InTextureOrder(task->outputs);
        else
            for (const auto& entry : task->outputs)
                order.push_back(entry.first);
        for (ProceduralTexture* texture : order)
        {
            // Relies on each texture in the list being a key of the outputs, as the result of find
            // is used directly.
            SubstanceTexture_& result = task->outputs.find(texture)->second;
            if (result.buffer != nullptr)
                texture->UploadSubstanceTexture(result);
        }
        // UploadSubstanceTexture has copied what it needs, so the generated buffers can go with
        // the task.
        DeleteTask(task, true);
    }
    if (stopping)
    {
        // Generations that have not started are abandoned; the task the worker already holds is
        // not touched.
        Mutex::AutoLock lock(m_ProcessingQueueMutex);
        for (SubstanceTask* task : m_ProcessingQueue)
            DeleteTask(task, false);
        m_ProcessingQueue.clear();
    }
}

// ---------------------------------------------------------------------------
// Waiting

bool SubstanceSystem::AreQueuesEmpty()
{
    {
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        if (!m_LoadingQueue.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_PendingInputsMutex);
        if (!m_PendingInputs.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_ProcessingQueueMutex);
        if (!m_ProcessingQueue.empty())
            return false;
    }
    {
        Mutex::AutoLock lock(m_IntegrationQueueMutex);
        if (!m_IntegrationQueue.empty())
            return false;
    }
    Mutex::AutoLock lock(m_ProcessingMutex);
    return m_Processing == nullptr;
}

bool SubstanceSystem::AreIntegratingQueuesEmpty()
{
    // Only materials stamped with the current load operation count, so waiting for a load is not
    // held up by unrelated work.
    const int stamp = m_LoadOperationCounter.load();
    {
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        for (ProceduralMaterial* material : m_LoadingQueue)
            if (material->GetLoadOperationStamp() == stamp)
                return false;
    }
    auto anyStamped = [stamp](const std::list<SubstanceTask*>& tasks)
    {
        for (const SubstanceTask* task : tasks)
            if (task->material->GetLoadOperationStamp() == stamp)
                return true;
        return false;
    };
    {
        Mutex::AutoLock lock(m_PendingInputsMutex);
        if (anyStamped(m_PendingInputs))
            return false;
    }
    {
        Mutex::AutoLock lock(m_ProcessingQueueMutex);
        if (anyStamped(m_ProcessingQueue))
            return false;
    }
    {
        Mutex::AutoLock lock(m_ProcessingMutex);
        if (m_Processing != nullptr && m_Processing->material->GetLoadOperationStamp() == stamp)
            return false;
    }
    Mutex::AutoLock lock(m_IntegrationQueueMutex);
    return !anyStamped(m_IntegrationQueue);
}

bool SubstanceSystem::IsSubstanceProcessing(const ProceduralMaterial* material)
{
    {
        // The stages are checked in the order a material passes through them, so one that moves on
        // during the check is met at a later stage. Pending inputs are left out, since they lead
        // to no generation by themselves.
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        if (std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material) != m_LoadingQueue.end())
            return true;
    }
    auto holds = [material](const std::list<SubstanceTask*>& tasks)
    {
        for (const SubstanceTask* task : tasks)
            if (task->material == material)
                return true;
        return false;
    };
    {
        Mutex::AutoLock lock(m_ProcessingQueueMutex);
        if (holds(m_ProcessingQueue))
            return true;
    }
    {
        Mutex::AutoLock lock(m_ProcessingMutex);
        if (m_Processing != nullptr && m_Processing->material == material)
            return true;
    }
    Mutex::AutoLock lock(m_IntegrationQueueMutex);
    return holds(m_IntegrationQueue);
}

void SubstanceSystem::WaitFinished(LoadProgress* progress)
{
    // Makes the updates pumped below skip animation.
    m_IsWaiting = true;
    size_t n = 0;
    {
        Mutex::AutoLock lock(m_LoadingQueueMutex);
        // n is the queue length at the last look; every drop counts as finished items.
        n = m_LoadingQueue.size();
    }
    if (progress != nullptr)
        progress->totalItems += static_cast<float>(n);
    while (!AreIntegratingQueuesEmpty())
    {
        // On the main thread this wait has to pump the updates itself, because they wake the
        // worker and drain the results. On another thread it depends on the main thread doing so.
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        if (progress != nullptr)
        {
            size_t current = 0;
            {
                Mutex::AutoLock lock(m_LoadingQueueMutex);
                current = m_LoadingQueue.size();
            }
            // A queue that shrinks from 5 to 3 adds 2, capped at the total. If it has grown
            // instead, nothing is subtracted.
            if (current < n)
                progress->currentItem = std::min(progress->currentItem + static_cast<float>(n - current), progress->totalItems);
            // An empty total reports 1 and avoids a division by zero. With 2 of 5 items and a
            // scale of 1 the value is 0.4.
            if (progress->progress != nullptr)
                *progress->progress = progress->totalItems == 0.0f ? 1.0f : progress->currentItem * progress->scale / progress->totalItems;
            n = current;
        }
        Thread::Sleep(0.001);
    }
    m_IsWaiting = false;
}

void SubstanceSystem::WaitFinished(const ProceduralMaterial* material)
{
    // Returns at once if the material is in none of the stages. Unlike the other overload this one
    // does not pause animation.
    while (IsSubstanceProcessing(material))
    {
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        Thread::Sleep(0.001);
    }
}

void SubstanceSystem::ClearProcessingQueue()
{
    Mutex::AutoLock lock(m_ProcessingQueueMutex);
    // Inputs stored in these tasks are lost with them. Materials still loading, or already with
    // the worker, carry on.
    for (SubstanceTask* task : m_ProcessingQueue)
        DeleteTask(task, false);
    m_ProcessingQueue.clear();
}

// ---------------------------------------------------------------------------
// Budget and processors

uint64_t GetProceduralMemoryBudget(ProceduralCacheSize size)
{
    // The first three are 128, 256 and 512 MiB. The 1 returned for other values is a marker, which
    // ApplyMemoryBudget replaces by 128 MiB for the work budget.
    switch (size)
    {
    case 0:
        return 134217728ull;
    case 1:
        return 268435456ull;
    case 2:
        return 536870912ull;
    case 3:
        return 0;
    default:
        return 1;
    }
}

void SubstanceSystem::SetProcessorCountForTesting(int count)
{
    s_ProcessorCountOverride = count;
}

void SubstanceSystem::SetMallocFailureForTesting(bool fail)
{
    s_FailMalloc = fail;
}

void SubstanceSystem::SetProcessorUsage(ProceduralProcessorUsage usage)
{
    // Only the thread priority changes at once; a handle gets the new usage at its next
    // ApplyMemoryBudget.
    m_ProcessorUsage = usage;
    m_Thread.SetPriority(usage == 2 || usage == 3 ? kNormalPriority : kLowPriority);
}

// Sets the processors and the memory limit of the material's handle. UpdateMemoryBudget calls it
// with the work budget for the current material and with the sleep budget for the previous one;
// OnOutOfMemory asks for a raised work budget.
void SubstanceSystem::ApplyMemoryBudget(ProceduralMaterial* material, bool useWorkBudget, bool raiseWorkBudget)
{
    if (material == nullptr)
        return;
    SubstanceHandle_* handle = material->GetSubstanceHandle();
    if (handle == nullptr)
        return;
    SubstanceHardResources record;
    // Fields that are not filled in below reach the kit as zero.
    std::memset(&record, 0, sizeof(record));
    const int processors = s_ProcessorCountOverride.load() > 0 ? s_ProcessorCountOverride.load() : systeminfo::GetWorkerProcessorCount();
    // Half the processors, at least one and no more than the record holds.
    const int n = std::min(std::max(processors / 2, 1), static_cast<int>(sizeof(record.processorsCpu)));
    const int usage = m_ProcessorUsage.load();
    for (int i = 0; i < static_cast<int>(sizeof(record.processorsCpu)); ++i)
    {
        // With 8 processors n is 4, so usage 2 gives the first four entries 9 and the rest 1.
        // Usage 1 gives 9 to the first entry alone, and other values give it to all.
        if (usage == 2)
            record.processorsCpu[i] = i < n ? 9 : 1;
        else if (usage == 1)
            record.processorsCpu[i] = i == 0 ? 9 : 1;
        else
            record.processorsCpu[i] = 9;
    }
    if (raiseWorkBudget)
        material->SetProceduralMemoryWorkBudget(material->GetProceduralMemoryWorkBudget() + 1);
    uint64_t work = GetProceduralMemoryBudget(material->GetProceduralMemoryWorkBudget());
    if (work == 1)
        work = 134217728ull;
    const uint64_t sleep = GetProceduralMemoryBudget(material->GetProceduralMemorySleepBudget());
    // The marker value is replaced only for the work budget; the sleep budget is passed on as it
    // is.
    record.systemMemoryBudget = useWorkBudget ? work : sleep;
    if (substanceHandleSwitchHard(handle, 0, &record, nullptr, nullptr) != 0)
        LogMaterialError("Failed to set substance memory budget", material);
    // A raise comes from the out-of-memory callback, while the handle is already computing, so it
    // is not started again.
    if (!raiseWorkBudget && substanceHandleStart(handle, 0) != 0)
        LogMaterialError("Failed to update substance memory budget", material);
}

void SubstanceSystem::UpdateMemoryBudget()
{
    ProceduralMaterial* current = GetProcessingMaterial();
    if (current == nullptr)
        return;
    // Guards m_MemoryWorkMaterial, which the destruction handlers clear under the same mutex.
    Mutex::AutoLock lock(m_MemoryBudgetMutex);
    // Materials can share a handle. The previous one is lowered to its sleep budget only if the
    // current material uses another handle, or the budget set next would apply to the same handle.
    if (m_MemoryWorkMaterial != nullptr && m_MemoryWorkMaterial->GetSubstanceHandle() != current->GetSubstanceHandle())
        ApplyMemoryBudget(m_MemoryWorkMaterial, false, false);
    m_MemoryWorkMaterial = current;
    ApplyMemoryBudget(current, true, false);
}

// ---------------------------------------------------------------------------
// Kit callbacks

void SubstanceSystem::OnOutputCompleted(SubstanceHandle_* handle, uint32_t outputIndex, size_t)
{
    // The callback receives no system pointer, so the system comes from the global, which is null
    // during cleanup.
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    SubstanceOutputDesc_ desc;
    if (substanceHandleGetOutputDesc(handle, outputIndex, &desc) != 0)
        return;
    auto found = system->m_OutputTextures.find(desc.outputId);
    if (found == system->m_OutputTextures.end())
        return;
    ProceduralTexture* texture = found->second;
    // The map was filled earlier, and the texture's ID can be changed by its setters, so the two
    // are compared again.
    if (texture->GetSubstanceShuffledUID() != desc.outputId)
    {
        WarningString(Format("Received Substance output %08x with no associated texture", desc.outputId));
        return;
    }
    SubstanceTask* task = nullptr;
    {
        Mutex::AutoLock lock(system->m_ProcessingMutex);
        task = system->m_Processing;
    }
    if (task == nullptr)
        return;
    // An output can complete twice in one task. emplace then returns the existing entry, whose old
    // buffer must be freed before it is overwritten.
    SubstanceTexture_& entry = task->outputs.emplace(texture, SubstanceTexture_{}).first->second;
    if (entry.buffer != nullptr)
        ORVIK_FREE(kMemSubstance, entry.buffer);
    entry = SubstanceTexture_{};
    // On success the buffer belongs to the task, and DeleteTask frees it.
    if (substanceHandleGetOutputs(task->material->GetSubstanceHandle(), kSubstanceGetOutputsTake, outputIndex, 1, &entry) != 0)
    {
        // A failed call may have written some fields. With a null buffer, Update skips the upload
        // and DeleteTask has nothing to free.
        entry = SubstanceTexture_{};
        LogMaterialError("Failed to retrieve substance texture data", task->material);
    }
}

void SubstanceSystem::OnInputImageLock(SubstanceHandle_*, size_t, uint32_t inputIndex, SubstanceTextureInput_**,
                                       const SubstanceTextureInput_* preferredInput)
{
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr || preferredInput == nullptr)
        return;
    // Image inputs are handed over when the kit asks for them, and to the material the worker is
    // processing now.
    if (ProceduralMaterial* material = system->GetProcessingMaterial())
        material->ApplyTextureInput(static_cast<int>(inputIndex), *preferredInput);
}

// Nothing is given back here; ReleaseImageInputs does that for all materials of a handle.
void SubstanceSystem::OnInputImageUnlock(SubstanceHandle_*, size_t, uint32_t, SubstanceTextureInput_*) {}

void* SubstanceSystem::OnMalloc(size_t bytesCount, size_t alignment)
{
    void* p = nullptr;
    // Alignment is raised to at least 16: a request for 4 gets 16, one for 64 keeps 64. Failure
    // reaches the kit as null and is logged below.
    if (!s_FailMalloc.load())
        p = malloc_internal(bytesCount, static_cast<int>(std::max<size_t>(alignment, 16)), kMemSubstance,
                            kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (p == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return p;
}

void SubstanceSystem::OnFree(void* buffer)
{
    if (buffer != nullptr)
        ORVIK_FREE(kMemSubstance, buffer);
}

void SubstanceSystem::OnOutOfMemory(SubstanceHandle_*, int)
{
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    ProceduralMaterial* material = system->GetProcessingMaterial();
    // Level 3 is not raised further, so a material starting at level 0 gets at most three raises.
    if (material != nullptr && material->GetProceduralMemoryWorkBudget() != 3)
        system->ApplyMemoryBudget(material, true, true);
}

// ---------------------------------------------------------------------------
// Image inputs

void SubstanceSystem::AddMaterialWithImageInput(SubstanceHandle_* handle, ProceduralMaterial* material)
{
    // The first material for a handle creates its entry.
    m_ImageInputMaterials[handle].insert(material);
}

void SubstanceSystem::ReleaseImageInputs(SubstanceHandle_* handle)
{
    auto found = m_ImageInputMaterials.find(handle);
    if (found == m_ImageInputMaterials.end())
        return;
    for (ProceduralMaterial* material : found->second)
    {
        LockObjectCreation();
        const bool alive = Object::IDToPointer(material->GetInstanceID()) == material;
        UnlockObjectCreation();
        if (alive)
            material->ReleaseTextureInputs();
    }
    // Only the set is emptied; the entry for the handle stays for the next generation.
    found->second.clear();
}

bool SubstanceSystem::ForceSubstanceResults(const SubstanceOutputs& results)
{
    Mutex::AutoLock lock(m_ProcessingMutex);
    // With false the results were not taken over, so their buffers stay with the caller.
    if (m_Processing == nullptr)
        return false;
    // The task owns its buffers: those the new results do not carry go.
    for (auto& [texture, result] : m_Processing->outputs)
    {
        auto kept = results.find(texture);
        if (result.buffer != nullptr && (kept == results.end() || kept->second.buffer != result.buffer))
            ORVIK_FREE(kMemSubstance, result.buffer);
    }
    // From here the task owns the buffers in results and frees them when it is deleted.
    m_Processing->outputs = results;
    return true;
}

void SubstanceSystem::SetOutputCallback(SubstanceOutputCompletedCallback callback)
{
    // Null restores the built-in handler. The choice is remembered even when there is no context
    // to install it in.
    m_OutputCallback = callback != nullptr ? callback : &OnOutputCompleted;
    if (m_Context != nullptr)
        substanceContextSetCallback(m_Context, kSubstanceCallbackOutputCompleted, reinterpret_cast<void*>(m_OutputCallback));
}

// ---------------------------------------------------------------------------
// Life of materials, textures and packages

void SubstanceSystem::NotifySubstanceCreation(ProceduralMaterial* material)
{
    if (material == nullptr || !material->HasFlag(kProceduralAnimated))
        return;
    Mutex::AutoLock lock(m_AnimatedMaterialsMutex);
    // A second entry would animate the material twice per update.
    if (std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), material) == m_AnimatedMaterials.end())
        m_AnimatedMaterials.push_back(material);
}

void SubstanceSystem::NotifySubstanceDestruction(ProceduralMaterial* material)
{
    if (material == nullptr)
        return;
    {
        // Whatever its flags say now (they may have changed since it joined,
        // or come from data): a destroyed material never stays in the list.
        Mutex::AutoLock lock(m_AnimatedMaterialsMutex);
        m_AnimatedMaterials.erase(std::remove(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), material), m_AnimatedMaterials.end());
    }
    // Each dying texture also sends this notice for its owner, so the queues are cleaned only the
    // first time.
    if (material->HasFlag(kProceduralDestructionNotified))
        return;
    {
        Mutex::AutoLock animated(m_AnimatedMaterialsMutex);
        // Waits for a running Integrate, whose batch copy may still hold this material after it
        // has left the queue.
        Mutex::AutoLock integrate(m_IntegrateMutex);
        Mutex::AutoLock loading(m_LoadingQueueMutex);
        m_LoadingQueue.erase(std::remove(m_LoadingQueue.begin(), m_LoadingQueue.end(), material), m_LoadingQueue.end());
    }
    {
        // Done before the wait below, so that the worker cannot pick up another task of this
        // material afterwards.
        Mutex::AutoLock lock(m_ProcessingQueueMutex);
        DeleteTasksIf(
            m_ProcessingQueue, [material](SubstanceTask* t) { return t->material == material; }, false, &DeleteTask);
    }
    SubstanceData* data = material->GetSubstanceData();
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_ProcessingMutex);
            // Also waits while the worker handles a different material that shares this one's
            // data, since that data may be about to go.
            if (m_Processing == nullptr ||
                (m_Processing->material != material && (data == nullptr || m_Processing->material->GetSubstanceData() != data)))
                break;
        }
        Thread::Sleep(0.001);
    }
    {
        // Comes after the wait, because the worker may have just added a finished result; its
        // buffers are freed too.
        Mutex::AutoLock lock(m_IntegrationQueueMutex);
        DeleteTasksIf(
            m_IntegrationQueue, [material](SubstanceTask* t) { return t->material == material; }, true, &DeleteTask);
    }
    {
        Mutex::AutoLock lock(m_MemoryBudgetMutex);
        // Otherwise UpdateMemoryBudget would later lower the budget of a destroyed material.
        if (m_MemoryWorkMaterial == material)
            m_MemoryWorkMaterial = nullptr;
    }
    material->SetFlag(kProceduralDestructionNotified);
}

void SubstanceSystem::NotifyTextureDestruction(ProceduralTexture* texture)
{
    if (texture != nullptr && texture->GetOwner() != nullptr)
        NotifySubstanceDestruction(texture->GetOwner());
}

void SubstanceSystem::NotifyPackageDestruction(SubstanceArchive* package)
{
    if (package == nullptr)
        return;
    // The null test is needed for m_MemoryWorkMaterial, which may be unset when it is tested at
    // the end.
    auto ofPackage = [package](const ProceduralMaterial* m) { return m != nullptr && m->GetSubstancePackage() == package; };
    {
        Mutex::AutoLock lock(m_AnimatedMaterialsMutex);
        m_AnimatedMaterials.erase(std::remove_if(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), ofPackage),
                                  m_AnimatedMaterials.end());
    }
    {
        // Takes the three locks in the same order as NotifySubstanceDestruction, and likewise
        // waits for a running Integrate.
        Mutex::AutoLock animated(m_AnimatedMaterialsMutex);
        Mutex::AutoLock integrate(m_IntegrateMutex);
        Mutex::AutoLock loading(m_LoadingQueueMutex);
        m_LoadingQueue.erase(std::remove_if(m_LoadingQueue.begin(), m_LoadingQueue.end(), ofPackage), m_LoadingQueue.end());
    }
    {
        Mutex::AutoLock lock(m_ProcessingQueueMutex);
        DeleteTasksIf(
            m_ProcessingQueue, [&](SubstanceTask* t) { return ofPackage(t->material); }, false, &DeleteTask);
    }
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_ProcessingMutex);
            // Waits only while the worker's material belongs to this package. The processing queue
            // was cleaned first, so no further task of the package can follow.
            if (m_Processing == nullptr || !ofPackage(m_Processing->material))
                break;
        }
        Thread::Sleep(0.001);
    }
    {
        // Results finished during the wait land here and are freed along with their buffers.
        Mutex::AutoLock lock(m_IntegrationQueueMutex);
        DeleteTasksIf(
            m_IntegrationQueue, [&](SubstanceTask* t) { return ofPackage(t->material); }, true, &DeleteTask);
    }
    Mutex::AutoLock lock(m_MemoryBudgetMutex);
    if (ofPackage(m_MemoryWorkMaterial))
        m_MemoryWorkMaterial = nullptr;
}

// ---------------------------------------------------------------------------
// Test hooks

void SubstanceSystem::PushIntegrationTaskForTesting(SubstanceTask* task)
{
    Mutex::AutoLock lock(m_IntegrationQueueMutex);
    // The system takes over the task and frees it, with its outputs, after the upload or in the
    // destructor.
    m_IntegrationQueue.push_back(task);
}

size_t SubstanceSystem::GetIntegrationQueueSizeForTesting()
{
    Mutex::AutoLock lock(m_IntegrationQueueMutex);
    return m_IntegrationQueue.size();
}

size_t SubstanceSystem::GetProcessingQueueSizeForTesting()
{
    Mutex::AutoLock lock(m_ProcessingQueueMutex);
    return m_ProcessingQueue.size();
}

size_t SubstanceSystem::GetPendingInputsSizeForTesting()
{
    Mutex::AutoLock lock(m_PendingInputsMutex);
    return m_PendingInputs.size();
}

bool SubstanceSystem::IsAnimatedForTesting(const ProceduralMaterial* material)
{
    Mutex::AutoLock lock(m_AnimatedMaterialsMutex);
    return std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), material) != m_AnimatedMaterials.end();
}

size_t SubstanceSystem::GetLoadingQueueSizeForTesting()
{
    Mutex::AutoLock lock(m_LoadingQueueMutex);
    return m_LoadingQueue.size();
}

std::map<std::string, SubstanceValue> SubstanceSystem::GetQueuedInputsForTesting(const ProceduralMaterial* material, bool pending)
{
    // The same flag picks the mutex and the list, so the list being walked is the one that is
    // locked.
    Mutex& mutex = pending ? m_PendingInputsMutex : m_ProcessingQueueMutex;
    Mutex::AutoLock lock(mutex);
    for (const SubstanceTask* task : pending ? m_PendingInputs : m_ProcessingQueue)
        if (task->material == material)
            return task->inputs;
    return {};
}

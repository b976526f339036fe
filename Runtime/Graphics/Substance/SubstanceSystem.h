// The procedural texture system: the one global object that drives the
// procedural-texture kit. It owns the kit context and the worker thread
// "OrvikSubstanceThread", and carries every procedural material from having
// no kit handle through packing (the loading queue), generation on the worker
// (the processing queue) and upload of the generated pixels on the main
// thread (the integration queue). It keeps the animated materials, applies the
// kit's memory budget and processor usage, and lets loading, scripts and
// object destruction wait for or cancel pending work.
//
// Threads: the main thread calls Update, WaitFinished, the destruction
// notifications and most queue operations; the worker runs UpdateThreaded,
// Integrate, UpdateMemoryBudget and the image-input bookkeeping; the kit's
// callbacks arrive on the worker inside its computation. Each queue has its
// own mutex; nesting is allowed only as m_AnimatedMaterialsMutex, then
// m_IntegrateMutex, then m_LoadingQueueMutex; m_PendingInputsMutex, then
// m_ProcessingQueueMutex; m_ProcessingQueueMutex, then m_ProcessingMutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "External/Substance/SubstanceKit.h"
#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

class ProceduralTexture;
class SubstanceArchive;
struct LoadProgress;

typedef std::map<ProceduralTexture*, SubstanceTexture_> SubstanceOutputs;

// One request of a material: input values to apply before generation (by
// name, applied in name order) and the generated pixels per texture (each
// buffer allocated under kMemSubstance and owned by the task).
struct SubstanceTask
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceValue> inputs;
    SubstanceOutputs outputs;
};

class SubstanceSystem
{
public:
    // Without `startWorker` no thread runs: the tests step the worker's side
    // themselves through UpdateThreaded.
    explicit SubstanceSystem(bool startWorker = true);
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    static int s_maximumSubstancePerFrame;

    // ---- queues
    void QueueLoading(ProceduralMaterial* material);
    void QueueSubstance(ProceduralMaterial* material);
    void QueueInput(ProceduralMaterial* material, std::string inputName, SubstanceValue& value);
    // QueueInput for a setter that holds ProceduralMaterial::m_InputMutex and
    // has found the input: a value applied at once goes to that input without
    // a second lock or lookup. A material that is neither linked nor waiting
    // to be packed (no worker touches it) takes it here, without a call.
    void QueueFoundInput(ProceduralMaterial* material, SubstanceInput& input, std::string_view inputName, SubstanceValue& value)
    {
        // The loading mark is read before the handle (see RouteInput).
        if (material != nullptr && !material->MayBeInLoadingQueue() && !material->HasFlag(kProceduralBroken) &&
            material->GetSubstanceHandle() == nullptr)
            material->ApplySubstanceInputLocked(input, inputName, value);
        else
            RouteInput(material, &input, inputName, value);
    }
    void QueryClearCache(ProceduralMaterial* material);

    // ---- steps
    void Update(bool stopping);
    void UpdateThreaded();
    void Integrate();

    // ---- waiting
    void WaitFinished(LoadProgress* progress);
    void WaitFinished(const ProceduralMaterial* material);
    bool AreQueuesEmpty();
    bool AreIntegratingQueuesEmpty();
    bool IsSubstanceProcessing(const ProceduralMaterial* material);
    void ClearProcessingQueue();

    // ---- budget and processors
    void SetProcessorUsage(ProceduralProcessorUsage usage);
    ProceduralProcessorUsage GetProcessorUsage() const { return m_ProcessorUsage.load(); }
    void ApplyMemoryBudget(ProceduralMaterial* material, bool useWorkBudget, bool raiseWorkBudget);
    void UpdateMemoryBudget();

    // ---- life of materials, textures and packages
    void NotifySubstanceCreation(ProceduralMaterial* material);
    void NotifySubstanceDestruction(ProceduralMaterial* material);
    void NotifyTextureDestruction(ProceduralTexture* texture);
    void NotifyPackageDestruction(SubstanceArchive* package);

    // ---- image inputs (worker)
    void AddMaterialWithImageInput(SubstanceHandle_* handle, ProceduralMaterial* material);
    void ReleaseImageInputs(SubstanceHandle_* handle);

    // The results (their buffers handed over) replace the outputs of the task
    // being generated; false, with nothing taken, when none is.
    bool ForceSubstanceResults(const SubstanceOutputs& results);
    void SetOutputCallback(SubstanceOutputCompletedCallback callback);

    // ---- what the materials reach
    SubstanceContext_* GetContext() const { return m_Context; }
    std::map<uint32_t, ProceduralTexture*>& GetOutputTextures() { return m_OutputTextures; }
    // The loading thread's count of started load operations.
    void IncrementLoadOperationCounter() { m_LoadOperationCounter.fetch_add(1); }
    int GetLoadOperationCounter() const { return m_LoadOperationCounter.load(); }
    // The material of the task being generated (null when idle).
    ProceduralMaterial* GetProcessingMaterial();

    // ---- kit callbacks
    static void OnOutputCompleted(SubstanceHandle_* handle, uint32_t outputIndex, size_t jobUserData);
    static void OnInputImageLock(SubstanceHandle_* handle, size_t jobUserData, uint32_t inputIndex, SubstanceTextureInput_** currentInput,
                                 const SubstanceTextureInput_* preferredInput);
    static void OnInputImageUnlock(SubstanceHandle_* handle, size_t jobUserData, uint32_t inputIndex, SubstanceTextureInput_* currentInput);
    static void* OnMalloc(size_t bytesCount, size_t alignment);
    static void OnFree(void* buffer);
    static void OnOutOfMemory(SubstanceHandle_* handle, int type);

    // ---- test hooks
    // The processor count the budget's per-processor bytes use (0: the machine's).
    static void SetProcessorCountForTesting(int count);
    // A failing allocation in OnMalloc.
    static void SetMallocFailureForTesting(bool fail);
    void PushIntegrationTaskForTesting(SubstanceTask* task);
    size_t GetIntegrationQueueSizeForTesting();
    size_t GetProcessingQueueSizeForTesting();
    size_t GetPendingInputsSizeForTesting();
    size_t GetLoadingQueueSizeForTesting();
    bool IsAnimatedForTesting(const ProceduralMaterial* material);
    // The queued inputs of the material's task in the processing queue, or of its pending task.
    std::map<std::string, SubstanceValue> GetQueuedInputsForTesting(const ProceduralMaterial* material, bool pending);
    Thread& GetThreadForTesting() { return m_Thread; }

private:
    // found: the input already found under the caller's input lock, or null.
    void RouteInput(ProceduralMaterial* material, SubstanceInput* found, std::string_view inputName, SubstanceValue& value);
    static void* ThreadMain(void* system);
    void WakeWorker();
    static void DeleteTask(SubstanceTask* task, bool freeOutputs);
    bool IsOutstanding(const ProceduralMaterial* material, int stamp) const;

    SubstanceContext_* m_Context = nullptr;
    std::map<uint32_t, ProceduralTexture*> m_OutputTextures;
    std::atomic<int> m_LoadOperationCounter{0};
    std::list<SubstanceTask*> m_PendingInputs;
    std::list<SubstanceTask*> m_ProcessingQueue;
    std::list<SubstanceTask*> m_IntegrationQueue;
    std::vector<ProceduralMaterial*> m_LoadingQueue;
    Thread m_Thread;
    Mutex m_ProcessingQueueMutex;
    Mutex m_IntegrationQueueMutex;
    Mutex m_ProcessingMutex;
    Mutex m_LoadingQueueMutex;
    Mutex m_PendingInputsMutex;
    SubstanceTask* m_Processing = nullptr;
    SubstanceOutputCompletedCallback m_OutputCallback = nullptr;
    ProceduralMaterial* m_MemoryWorkMaterial = nullptr;
    Mutex m_MemoryBudgetMutex;
    std::vector<ProceduralMaterial*> m_AnimatedMaterials;
    std::atomic<ProceduralProcessorUsage> m_ProcessorUsage{1};
    Mutex m_IntegrateMutex;
    Mutex m_AnimatedMaterialsMutex;
    std::atomic<bool> m_IsWaiting{false};
    PlatformSemaphore m_Semaphore;
    std::atomic<int32_t> m_ThreadSignalled{0};
    std::map<SubstanceHandle_*, std::set<ProceduralMaterial*>> m_ImageInputMaterials;
    bool m_WorkerStarted = false;
};

SubstanceSystem* GetSubstanceSystem();
SubstanceSystem* GetSubstanceSystemPtr();

/*
 * Runs the kit's task processors on a fixed set of worker threads, with one record per thread.
 * Init creates threads and records, Run hands processor i to record i and signals its start
 * semaphore, and TUpdateFunction drains the processor and signals done. Run needs Init first and
 * returns at once when there are no records. Shutdown stops the threads through ExitThreads before
 * it frees what they use.
 */
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const ThreadPriority kWorkerPriority = kBelowNormalPriority;
} // namespace

void* TUpdateFunction(void* argument)
{
    HLRTThreadData& data = *static_cast<HLRTThreadData*>(argument);
    Thread& thread = *data.thread;
    thread.SetPriority(kWorkerPriority);
    printf_console("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(Thread::GetCurrentThreadID()),
                   static_cast<int>(kWorkerPriority));
    // Quit is tested here as well as after the wait: if the Reset below swallows the signal sent
    // by ExitThreads, the quit flag raised before that signal still ends the loop.
    while (!thread.IsQuitSignaled())
    {
        data.startSemaphore.WaitForSignal();
        if (thread.IsQuitSignaled())
            break;
        if (Enlighten::TaskProcessor* processor = data.taskProcessor)
        {
            // The stop query is asked only after a task has run; stopping early still reports done
            // below.
            while (processor->worker != nullptr && processor->worker->DoNextTask(processor->threadIndex))
                if (processor->stopQuery != nullptr && processor->stopQuery->ShouldStop())
                    break;
        }
        // Done comes last: once it is signalled, a new Run may fill the record and signal start,
        // and a later clear or Reset would lose that work.
        data.taskProcessor = nullptr;
        data.startSemaphore.Reset();
        data.doneSemaphore.Signal();
    }
    return nullptr;
}

HLRTThreadGroup* HLRTThreadGroup::Create(int numThreads)
{
    HLRTThreadGroup* group = ORVIK_NEW_ALIGNED(HLRTThreadGroup, kMemGI, 16)();
    if (group != nullptr)
        group->m_NumThreads = numThreads;
    return group;
}

HLRTThreadGroup::HLRTThreadGroup() : m_NumThreads(1), m_Threads(kMemDynamicArray), m_WorkerData(kMemDynamicArray) {}

HLRTThreadGroup::~HLRTThreadGroup()
{
    HLRTThreadGroup::Shutdown();
}

void HLRTThreadGroup::Release()
{
    HLRTThreadGroup* self = this;
    ORVIK_DELETE(self, kMemGI);
}

void HLRTThreadGroup::Init()
{
    HLRTThreadGroup::Shutdown();
    const size_t count = m_NumThreads > 0 ? static_cast<size_t>(m_NumThreads) : 0;
    m_Threads.resize_initialized(count, nullptr);
    m_WorkerData.resize_initialized(count, nullptr);
    for (size_t i = 0; i < count; ++i)
    {
        m_Threads[i] = ORVIK_NEW_ALIGNED(Thread, kMemGI, 16)();
        HLRTThreadData* data = ORVIK_NEW_ALIGNED(HLRTThreadData, kMemGI, 16)();
        data->startSemaphore.Create();
        data->doneSemaphore.Create();
        m_WorkerData[i] = data;
    }
    printf_console("Setting up %d worker threads for Enlighten.\n", m_NumThreads);
    for (size_t i = 0; i < count; ++i)
    {
        HLRTThreadData* data = m_WorkerData[i];
        data->taskProcessor = nullptr;
        data->thread = m_Threads[i];
        data->startSemaphore.Reset();
        m_Threads[i]->SetName("EnlightenWorker");
        // Set before the start too: the thread layer applies a change made
        // from inside a thread that is still being created racily.
        m_Threads[i]->SetPriority(kWorkerPriority);
        m_Threads[i]->Run(&TUpdateFunction, data, 0, -1);
    }
}

void HLRTThreadGroup::ExitThreads()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        Thread* thread = m_Threads[i];
        HLRTThreadData* data = i < m_WorkerData.size() ? m_WorkerData[i] : nullptr;
        if (thread == nullptr || data == nullptr)
            continue;
        // The quit flag goes up before the wake-up, so a worker woken by this signal already sees
        // it and leaves.
        thread->SignalQuit();
        data->startSemaphore.Signal();
        thread->WaitForExit();
    }
}

void HLRTThreadGroup::Shutdown()
{
    ExitThreads();
    for (size_t i = 0; i < m_Threads.size(); ++i)
        ORVIK_DELETE(m_Threads[i], kMemGI);
    for (size_t i = 0; i < m_WorkerData.size(); ++i)
    {
        if (HLRTThreadData* data = m_WorkerData[i])
        {
            data->startSemaphore.Destroy();
            data->doneSemaphore.Destroy();
            ORVIK_DELETE(m_WorkerData[i], kMemGI);
        }
    }
}

void HLRTThreadGroup::Run(Enlighten::TaskProcessor* processors, const wchar_t*)
{
    const int32_t n = GetNumThreads();
    if (n <= 0 || processors == nullptr || static_cast<size_t>(n) > m_WorkerData.size())
        return;
    // All records are checked before the first worker is started; returning halfway would leave
    // workers using processors the caller takes back.
    for (int32_t i = 0; i < n; ++i)
    {
        HLRTThreadData* data = m_WorkerData[i];
        if (data == nullptr)
            return;
    }
    for (int32_t i = 0; i < n; ++i)
    {
        HLRTThreadData* data = m_WorkerData[i];
        data->taskProcessor = &processors[i];
        // The reset must precede the start signal, or a fast worker's done signal could be wiped
        // and the wait below would never end.
        data->doneSemaphore.Reset();
        data->startSemaphore.Signal();
    }
    for (int32_t i = 0; i < n; ++i)
        m_WorkerData[i]->doneSemaphore.WaitForSignal();
}

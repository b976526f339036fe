// The GI kit's worker threads: a fixed number of "EnlightenWorker" threads
// that drain the kit's task processors when its command thread runs a stage.
// Each worker blocks on its start semaphore between stages and reports on
// its done semaphore; the two semaphores order every hand-off, no lock is used.
#pragma once

#include "External/Enlighten/EnlightenThreads.h"
#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

class Thread;

// The hand-off record of one worker.
struct HLRTThreadData
{
    Thread* thread = nullptr;
    Enlighten::TaskProcessor* taskProcessor = nullptr;
    PlatformSemaphore startSemaphore;
    PlatformSemaphore doneSemaphore;
};

// The body of each worker; the argument is its record.
void* TUpdateFunction(void* record);

class HLRTThreadGroup : public Enlighten::IThreadGroup
{
public:
    // A group of `numThreads` threads, none started yet; null without memory.
    static HLRTThreadGroup* Create(int numThreads);

    HLRTThreadGroup();
    void Release() override;
    ~HLRTThreadGroup() override;
    // Stops any running threads, then creates and starts them all.
    void Init() override;
    // Stops and frees the threads and records; the arrays keep their sizes.
    void Shutdown() override;
    int32_t GetNumThreads() const override { return m_NumThreads; }
    // Gives processor i to worker i and returns when every worker is done.
    // The label is not used.
    void Run(Enlighten::TaskProcessor* processors, const wchar_t* stageLabel) override;
    // Asks every thread to quit and waits for it; frees nothing.
    void ExitThreads();

    int32_t m_NumThreads;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<HLRTThreadData*> m_WorkerData;
};

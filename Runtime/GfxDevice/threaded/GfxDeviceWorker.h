// The render-thread half of the threaded device: it owns the real device,
// reads the client's commands in order and performs each on the real device.
// Without a render thread it only makes the real device.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

class DisplayListCallStack;
class GfxDevice;
struct DisplayListOp;
class ThreadedDisplayList;
class ThreadedStreamBuffer;
struct GfxRenderTargetSetup;

// A semaphore whose signal often comes just after the wait begins (the
// render thread finishing the last few commands the main thread handed
// over): the waiter looks a few more times before it sleeps, and a signal
// nobody sleeps on costs no system call. The spin is short: on a busy
// machine a longer one only takes processor time from the render thread.
class GfxWorkerSemaphore
{
public:
    enum
    {
        // Some microseconds.
        kDefaultSpinCount = 400
    };
    void Create() { m_Semaphore.Create(); }
    // Only while no thread waits.
    void Destroy() { m_Semaphore.Destroy(); }
    // True when it woke a sleeping waiter.
    bool Signal();
    void WaitForSignal(int spinCount = kDefaultSpinCount);
    // Takes a signal when one is there, without waiting.
    bool TryTake()
    {
        int count = m_Count.load(std::memory_order_relaxed);
        return count > 0 && m_Count.compare_exchange_weak(count, count - 1, std::memory_order_acquire, std::memory_order_relaxed);
    }
    // Sleeps until a signal, taken (true), or until Nudge (false: none taken).
    // For a semaphore one thread waits on.
    bool SleepUntilSignalOrNudge();
    // Wakes the sleeping waiter without a signal; true when one slept.
    bool Nudge();
    bool HasSleeper() const { return m_Count.load(std::memory_order_relaxed) < 0; }

private:
    // Signals not yet taken, or minus the number of sleeping waiters.
    std::atomic<int> m_Count{0};
    // Set by Nudge for the wake-up it gives.
    std::atomic<bool> m_Nudged{false};
    PlatformSemaphore m_Semaphore;
};

class GfxDeviceWorker
{
public:
    GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* commandQueue);
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Makes the real device and, when threaded, the render thread, which
    // takes the device's thread binding. Null when no device could be made.
    GfxDevice* Startup(GfxDeviceRenderer renderer, bool threaded, bool realDeviceFlag);

    // Called for an id without a handler; logs it.
    virtual void RunCommandExt(int lastCommand, int command, ThreadedStreamBuffer& stream);
    virtual int GetDeviceWorkerProcessor() const { return -1; }
    virtual ThreadPriority GetDeviceWorkerPriority() const { return kNormalPriority; }
    // Runs commands until the quit command.
    virtual void Run();

    // Reads one command and performs it.
    void RunCommand(ThreadedStreamBuffer& stream);
    // Replays a list (over its view) until its return brings the call depth
    // back to depth: the first time as a stream, the second time as a stream
    // while noting each command's id and bytes, and from then on through
    // the noted commands (ThreadedDisplayList::ReplayForm). A noted command
    // of the frequent kinds (the encoded calls, fixed-function lighting,
    // texture combiners, shaders, the return) runs through a handler of its
    // own that reads its values in place, without the stream's per-command
    // decoding and checks; any other runs through the view from where it
    // starts, as before. Each handler's reading was checked against the
    // bytes the stream replay read, so both make the same device calls with
    // the same values (read from the list's data at each replay, patches
    // included).
    void RunList(ThreadedStreamBuffer& view, int depth, ThreadedDisplayList& list);
    // Runs a list's commands from its view as a stream (the command loop
    // inlined, as in the render thread's own loop).
    void RunListCommands(ThreadedStreamBuffer& view, int depth);

    void WaitForSignal() { m_SignalSemaphore.WaitForSignal(); }
    // Drops the references the replays hold first (see
    // DisplayListCallStack::ReleaseHeld).
    void Signal();
    // Waits for the present event (see NudgePresentWaiter).
    void WaitForEvent();
    // Returns once the worker has executed the given CPU fence.
    void WaitOnCPUFence(uint32_t fence);
    uint32_t GetExecutedCPUFence() const { return m_FenceCounter.load(std::memory_order_acquire); }
    bool IsRunningThread() const { return m_Thread != nullptr; }
    int GetMaxCallDepth() const { return m_MaxCallDepth; }

    // Replays a display list whose values are already patched on the calling
    // thread, which owns the real device.
    void CallImmediate(ThreadedDisplayList* list);
    // Display lists being replayed now.
    int GetCallDepth() const;

    // A block of data written by the client's WriteBufferData: by address,
    // in place, or read in chunks into the scratch buffer.
    const void* ReadBufferData(ThreadedStreamBuffer& stream, uint32_t size, bool byPointer);
    void ReadBufferDataComplete();
    // A block the writer always streams through a threaded ring (in place
    // in any other stream).
    const void* ReadStreamedBlock(ThreadedStreamBuffer& stream, uint64_t size);
    // A streamed block read into the scratch buffer; null (the block read
    // and dropped) when the scratch cannot grow to its size.
    const void* ReadIntoScratch(ThreadedStreamBuffer& stream, uint32_t size);

    // The real device's statistics as of the last synchronisation.
    void GetLastFrameStats(GfxDeviceStats& stats);

    // The setup with each client surface replaced by its real surface; a
    // missing surface, or one not made on the device, is the back buffer.
    static GfxRenderTargetSetup RealRenderTargets(const GfxRenderTargetSetup& setup, GfxDevice& device);

private:
    static void* RunGfxDeviceWorker(void* worker);
    // The second replay of a list: as a stream, noting its commands, whose
    // handlers are then chosen (see RunList).
    void RunListCommandsNoting(ThreadedStreamBuffer& view, int depth, ThreadedDisplayList& list);
    // Replays a list through its noted commands.
    // viewed: the list's view is made and the read space given back as the
    // stream replay gives it.
    void RunListOps(ThreadedStreamBuffer& view, bool viewed, int depth, const uint8_t* data, const DisplayListOp* op);
    // RunCommand, inlined into the render thread's loop.
    void RunCommandInline(ThreadedStreamBuffer& stream);
    // Gives read space back in batches, and then looks whether a main
    // thread asleep on the present should wake (inline, in the .cpp).
    void ReleaseReadBatched(ThreadedStreamBuffer& stream);
    // A main thread that sleeps on the present is woken, without the signal,
    // once little is left to read before the present (once per present): its
    // wake-up then overlaps the last commands instead of following the
    // present, and it looks for the signal until the present is done.
#if defined(__GNUC__)
    __attribute__((noinline))
#endif
    void
    NudgePresentWaiter();
    bool IsNearPresent() const;
    // A draw whose whole command has been handed over, read in place; false
    // (nothing read) otherwise.
    bool RunDrawBuffersInPlace(GfxDevice& device, ThreadedStreamBuffer& stream);
    // The commands written and read by hand (not from the device-call list).
#if defined(__GNUC__)
    __attribute__((noinline))
#endif
    void
    RunHandWrittenCommand(int command, ThreadedStreamBuffer& stream);
    // Its families, each one switch over its own commands: state objects,
    // the frame and the stream, buffers and their draws, shader state,
    // geometry jobs and skinning, textures and render surfaces, compute.
    void RunStateCommand(int command, ThreadedStreamBuffer& stream);
    void RunFrameCommand(int command, ThreadedStreamBuffer& stream);
    void RunBufferCommand(int command, ThreadedStreamBuffer& stream);
    void RunShaderCommand(int command, ThreadedStreamBuffer& stream);
    void RunGeometryCommand(int command, ThreadedStreamBuffer& stream);
    void RunTextureCommand(int command, ThreadedStreamBuffer& stream);
    void RunComputeCommand(int command, ThreadedStreamBuffer& stream);
    void RunUpdateComputeResources(ThreadedStreamBuffer& stream);

    dynamic_array<uint8_t, 16> m_Scratch;
    GfxWorkerSemaphore m_PresentEvent;
    Mutex m_StatsMutex;
    GfxDeviceStats m_LastFrameStats;
    GfxWorkerSemaphore m_SignalSemaphore;
    GfxDevice* m_Device = nullptr;
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_CommandQueue;
    int m_MaxCallDepth;
    DisplayListCallStack* m_CallStack;
    std::atomic<uint32_t> m_FenceCounter{0};
    bool m_Quit = false;
    // The main thread was woken ahead of the present being run (render
    // thread only).
    bool m_PresentNudged = false;
    double m_ConsumerBlockedAtFrameStart = 0.0;
    // Vertex streams one draw may name on the render thread.
    enum
    {
        kMaxWorkerVertexStreams = 8
    };
    // The wait for a present (WaitForEvent) first looks briefly, then goes
    // on looking only while the render thread is near: fewer bytes than
    // about a wake-up's worth of draws left to read, or, at the pace it
    // reads them, less than a wake-up's time; else it sleeps. A main thread
    // that looks while the render thread is a frame behind would only take
    // its processor on a busy machine.
    enum
    {
        kPresentSpinCount = 50,
        kPresentNearBytes = 16384,
        // The longest look, some hundred microseconds.
        kPresentNearSpinCount = 20000
    };
    static constexpr double kPresentNearSeconds = 100e-6;
    bool KeepLookingForPresent(int spin, uint32_t startPending, std::chrono::steady_clock::time_point start) const;
    VertexStreamSource m_DrawStreams[kMaxWorkerVertexStreams];
    // The command executed last, by whichever thread runs commands (a
    // command that hands the device over may still store it while the other
    // thread starts); only for the message about a command without a
    // handler.
    std::atomic<int> m_LastCommand{0};
};

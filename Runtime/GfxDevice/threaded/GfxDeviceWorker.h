// The render-thread half of the threaded device: it owns the real device,
// reads the client's commands in order and performs each on the real device.
// Without a render thread it only makes the real device.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "PlatformDependent/Linux/PlatformSemaphore.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

class GfxDevice;
class ThreadedStreamBuffer;
struct GfxRenderTargetSetup;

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

    void WaitForSignal() { m_SignalSemaphore.WaitForSignal(); }
    void Signal() { m_SignalSemaphore.Signal(); }
    // Waits for the present event.
    void WaitForEvent() { m_PresentEvent.WaitForSignal(); }
    // Returns once the worker has executed the given CPU fence.
    void WaitOnCPUFence(uint32_t fence);
    uint32_t GetExecutedCPUFence() const { return m_FenceCounter.load(std::memory_order_acquire); }
    bool IsRunningThread() const { return m_Thread != nullptr; }
    int GetMaxCallDepth() const { return m_MaxCallDepth; }

    // A block of data written by the client's WriteBufferData: by address,
    // in place, or read in chunks into the scratch buffer.
    const void* ReadBufferData(ThreadedStreamBuffer& stream, uint32_t size, bool byPointer);
    void ReadBufferDataComplete();
    // A block the writer always streams through a threaded ring (in place
    // in any other stream).
    const void* ReadStreamedBlock(ThreadedStreamBuffer& stream, uint64_t size);

    // The real device's statistics as of the last synchronisation.
    void GetLastFrameStats(GfxDeviceStats& stats);

    // The setup with each client surface replaced by its real surface; a
    // missing surface, or one not made on the device, is the back buffer.
    static GfxRenderTargetSetup RealRenderTargets(const GfxRenderTargetSetup& setup, GfxDevice& device);

private:
    static void* RunGfxDeviceWorker(void* worker);

    std::vector<uint8_t, stl_allocator<uint8_t, kMemDynamicArrayId, 16>> m_Scratch;
    PlatformSemaphore m_PresentEvent;
    Mutex m_StatsMutex;
    GfxDeviceStats m_LastFrameStats;
    PlatformSemaphore m_SignalSemaphore;
    GfxDevice* m_Device = nullptr;
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_CommandQueue;
    int m_MaxCallDepth;
    std::atomic<uint32_t> m_FenceCounter{0};
    bool m_Quit = false;
    double m_ConsumerBlockedAtFrameStart = 0.0;
    // Vertex streams one draw may name on the render thread.
    enum
    {
        kMaxWorkerVertexStreams = 8
    };
    VertexStreamSource m_DrawStreams[kMaxWorkerVertexStreams];
};

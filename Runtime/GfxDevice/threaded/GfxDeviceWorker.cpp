/*
 * Takes the commands the client wrote to a stream and runs them on the real device, on a thread of
 * its own when Startup is asked for one. Run reads the live queue until the quit command; for each
 * id a generated case or a hand-written one reads the values in the order they were written,
 * replaces client objects by the device's own, makes the call and gives the read space back.
 * Display lists run through the same commands from a read-only view: the first replay reads the
 * stream, the second also notes each command, and later ones use those notes where they can.
 * Waiting clients are released through m_SignalSemaphore, m_PresentEvent and m_FenceCounter.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <atomic>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"
#include "Runtime/Graphics/Image/SharedTextureData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
using gfxstream::Read;

// The return type is taken from the record's own internalBuffer member, so one template serves
// index and vertex buffers. The caller must name the type the pointer really has, as nothing can
// check a void pointer; a null record gives a null buffer.
template <class Buffer> auto RealBuffer(const void* record) -> decltype(static_cast<const Buffer*>(record)->internalBuffer)
{
    return record != nullptr ? static_cast<const Buffer*>(record)->internalBuffer : nullptr;
}

// A null client surface stays null, which RealRenderTargets then takes as the request for the back
// buffer.
RenderSurfaceBase* RealSurface(const ClientDeviceRenderSurface* surface)
{
    return surface != nullptr ? surface->internalHandle : nullptr;
}

// A count read from the stream that sizes a local table: the entries past
// the table are read and dropped, so the stream stays in step.
uint32_t ClampStreamCount(uint32_t count, const char* what)
{
    if (count <= kGfxMaxLocalTableEntries)
        return count;
    ErrorString(Format("Too many %s in one device command: %u (at most %u)", what, count, kGfxMaxLocalTableEntries));
    return kGfxMaxLocalTableEntries;
}
} // namespace

// Adds one to the count and posts the semaphore only if the old count was negative, that is, if a
// waiter sleeps. From 0 the count becomes 1, nothing is posted, and the next waiter takes the
// signal without sleeping; from -1 it becomes 0 and the sleeper is woken. The result tells whether
// a sleeper was woken, which the present uses to decide about yielding.
bool GfxWorkerSemaphore::Signal()
{
    if (m_Count.fetch_add(1, std::memory_order_release) >= 0)
        return false;
    m_Semaphore.Signal();
    return true;
}

// Looks spinCount times before it sleeps, so a signal that is about to come costs no sleep and
// wake-up; a count of 0 sleeps at once if no signal is there.
void GfxWorkerSemaphore::WaitForSignal(int spinCount)
{
    for (int spin = 0; spin < spinCount; ++spin)
    {
        if (TryTake())
            return;
        AtomicList::Relax();
    }
    // A nudge wakes the sleeper without a signal, so this wait goes back to sleep until a real one
    // comes.
    while (!SleepUntilSignalOrNudge())
    {
    }
}

bool GfxWorkerSemaphore::SleepUntilSignalOrNudge()
{
    // An old count above 0 means that a signal was already there, and the subtraction has taken
    // it. Otherwise the count is now negative, as in 0 to -1, and that is how Signal and Nudge see
    // that somebody sleeps.
    if (m_Count.fetch_sub(1, std::memory_order_acquire) > 0)
        return true;
    m_Semaphore.WaitForSignal();
    // Each wake-up is one post, by Signal or by Nudge, and Nudge marks its
    // own before it posts.
    return !m_Nudged.exchange(false, std::memory_order_acquire);
}

bool GfxWorkerSemaphore::Nudge()
{
    // The sleeper leaves the count as if it had never slept: a signal given
    // from now on is counted and taken by the waiter's next look.
    int count = m_Count.load(std::memory_order_relaxed);
    // A failed exchange loads the new count, so the test for a sleeper is made again before each
    // try. With a sleeper at -1 the count goes to 0; a Signal that follows finds 0, raises it to 1
    // without a post, and the woken waiter takes it with TryTake.
    do
    {
        if (count >= 0)
            return false;
    } while (!m_Count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_relaxed));
    // Were the post to come first, the sleeper could wake, find no mark and take the nudge for the
    // signal.
    m_Nudged.store(true, std::memory_order_release);
    m_Semaphore.Signal();
    return true;
}

// The queue is held by pointer and is not deleted by the worker. There is no device and no thread
// until Startup.
GfxDeviceWorker::GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* commandQueue)
    : m_CommandQueue(commandQueue), m_MaxCallDepth(maxCallDepth), m_CallStack(ORVIK_NEW(DisplayListCallStack, kMemGfxThread)(maxCallDepth))
{
    m_PresentEvent.Create();
    m_SignalSemaphore.Create();
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    const bool hadThread = m_Thread != nullptr;
    if (hadThread)
    {
        // The thread ends when Run sees m_Quit, so the quit command has to be in the queue before
        // the worker is destroyed; without it this wait would not end.
        m_Thread->WaitForExit(true);
        ORVIK_DELETE(m_Thread, kMemGfxThread);
        m_Thread = nullptr;
    }
    if (m_Device != nullptr)
    {
        // The device is destroyed by the calling thread, which therefore has to count as the
        // device's thread first.
        SetRealGfxDeviceThreadOwnership();
        // The render thread gave the binding up as it ended; without one the
        // calling thread holds it already.
        if (hadThread)
            m_Device->AcquireThreadOwnership();
        DestroyRealGfxDevice();
        m_Device = nullptr;
    }
    ORVIK_DELETE(m_CallStack, kMemGfxThread);
    m_SignalSemaphore.Destroy();
    m_PresentEvent.Destroy();
}

// Runs a list through the same call stack as the lists called from a stream, so call depth and
// held references are counted in one place.
void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* list)
{
    m_CallStack->CallImmediate(*this, list);
}

// Drops the references held by replays before it lets the client go, so that a client returning
// from its wait finds them released.
void GfxDeviceWorker::Signal()
{
    m_CallStack->ReleaseHeld();
    m_SignalSemaphore.Signal();
}

int GfxDeviceWorker::GetCallDepth() const
{
    return m_CallStack->GetDepth();
}

// Creates the real device and, if threaded, the thread that will run it; returns null and starts
// nothing when the device cannot be created. m_Device has to be set before the thread runs, as the
// thread's first step uses it.
GfxDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool threaded, bool realDeviceFlag)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, realDeviceFlag ? 1u : 0u);
    if (device == nullptr)
        return nullptr;
    m_Device = device;
    SetRealGfxDevice(device);
    if (threaded)
    {
        m_Thread = ORVIK_NEW(Thread, kMemGfxThread)();
        m_Thread->SetName("OrvikGfxDeviceWorker");
        // Given up here because the new thread acquires the binding as it starts; two threads must
        // not hold it at once.
        device->ReleaseThreadOwnership();
        m_Thread->Run(RunGfxDeviceWorker, this, 0, GetDeviceWorkerProcessor());
        m_Thread->SetPriority(GetDeviceWorkerPriority());
    }
    return device;
}

// The body of the render thread, with the worker as its data. It holds the device's thread binding
// for the whole of Run and gives it up at the end, so that the destructor can take it on its own
// thread.
void* GfxDeviceWorker::RunGfxDeviceWorker(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    worker->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    // The cast holds only for devices that say they are threadable; others are not told of the
    // thread.
    if (worker->m_Device->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker->m_Device)->OnDeviceCreated(true);
    worker->Run();
    worker->m_Device->ReleaseThreadOwnership();
    return nullptr;
}

// The client's wait for a present. Each round spins for a while and then sleeps; a nudge from the
// render thread ends the sleep and starts a new round, with a new start time and byte count, so
// the estimate rests on the current speed alone.
void GfxDeviceWorker::WaitForEvent()
{
    for (;;)
    {
        const uint32_t startPending = m_CommandQueue->GetPendingBytes();
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        for (int spin = 0;; ++spin)
        {
            if (m_PresentEvent.TryTake())
                return;
            // The first kPresentSpinCount looks are free of any estimate; after them each further
            // look has to be justified by how near the present seems.
            if (spin >= kPresentSpinCount && !KeepLookingForPresent(spin, startPending, start))
                break;
            AtomicList::Relax();
        }
        // Until the signal, or until the render thread, near the present,
        // wakes this thread to look again.
        if (m_PresentEvent.SleepUntilSignalOrNudge())
            return;
    }
}

bool GfxDeviceWorker::KeepLookingForPresent(int spin, uint32_t startPending, std::chrono::steady_clock::time_point start) const
{
    // The upper limit of the spinning, which holds even while the estimate still says that the
    // present is near.
    if (spin >= kPresentNearSpinCount)
        return false;
    const uint32_t pending = m_CommandQueue->GetPendingBytes();
    if (pending <= kPresentNearBytes)
        return true;
    // Nothing given back yet: too slow to tell, or a frame behind.
    const int64_t read = static_cast<int64_t>(startPending) - static_cast<int64_t>(pending);
    // The difference is signed because the writer may have added more than was read: 1000 bytes at
    // the start and 1500 now give -500, and no speed can be worked out from that.
    if (read <= 0)
        return false;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The time left is elapsed / read * pending, written without the division. If 3000 bytes were
    // read in 0.3 ms and 1000 are left, about 0.1 ms remains, and the spinning goes on if
    // kPresentNearSeconds is at least that.
    return elapsed * static_cast<double>(pending) <= kPresentNearSeconds * static_cast<double>(read);
}

// Uses the same limit as KeepLookingForPresent, so a waiter nudged at this point finds the pending
// bytes low enough to keep spinning instead of going back to sleep.
bool GfxDeviceWorker::IsNearPresent() const
{
    return m_CommandQueue->GetPendingBytes() <= kPresentNearBytes;
}

// The flag is set only when a sleeper was really woken, so a try that finds nobody asleep is made
// again later. Once set it stops further nudges until a present that the client waits for clears
// it.
void GfxDeviceWorker::NudgePresentWaiter()
{
    if (!m_PresentNudged && IsNearPresent())
        m_PresentNudged = m_PresentEvent.Nudge();
}

void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    // A fence the render thread is about to reach is waited for by spinning;
    // an older wait sleeps between looks.
    for (int spin = 0; spin < GfxWorkerSemaphore::kDefaultSpinCount; ++spin)
    {
        // The signed difference keeps the order right when the counter wraps: fence 2 against
        // counter 0xFFFFFFFF gives 3, still to come, while fence 5 against counter 7 gives -2,
        // already passed. The two have to be less than 2^31 apart.
        if (static_cast<int32_t>(fence - m_FenceCounter.load(std::memory_order_acquire)) <= 0)
            return;
        AtomicList::Relax();
    }
    while (static_cast<int32_t>(fence - m_FenceCounter.load(std::memory_order_acquire)) > 0)
        Thread::Sleep(0.001);
}

// The end of the line for ids that no command switch handles. The previous command is named too,
// because a stream that is out of step usually went wrong there.
void GfxDeviceWorker::RunCommandExt(int lastCommand, int command, ThreadedStreamBuffer& stream)
{
    (void)stream;
    ErrorString(Format("Gfx command not handled: %d (Last command: %d)", command, lastCommand));
}

// Gets a data block in one of three ways, which have to match how the client wrote it: as a
// pointer to memory outside the stream, as bytes read in place, or as chunks gathered in the
// scratch. The result can be null when the scratch has no room.
const void* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, uint32_t size, bool byPointer)
{
    if (byPointer)
    {
        // The bytes are not in the stream, so its space can go back before they are used; they
        // themselves must last until the device call is done.
        const void* data = Read<const void*>(stream);
        stream.ReadReleaseData();
        return data;
    }
    // Only a threaded ring limits how large a block can lie in one piece. Other streams hold the
    // block whole, whatever its size.
    if (size <= stream.GetMaxNonStreamSize() || stream.GetMode() != ThreadedStreamBuffer::kModeThreaded)
    {
        // Releasing here frees the space of the values already read, which the writer may need to
        // fit the block in. The block itself is read after the release, so its bytes stay in place
        // until a later one.
        stream.ReadReleaseData();
        return stream.GetReadDataPointer(size, 4);
    }
    return ReadIntoScratch(stream, size);
}

// Gathers a block that arrives in chunks into one piece of memory. The pointer holds until the
// next block is read this way or ReadBufferDataComplete frees the scratch.
const void* GfxDeviceWorker::ReadIntoScratch(ThreadedStreamBuffer& stream, uint32_t size)
{
    // Every byte is overwritten by the read: the scratch grows without
    // clearing, and keeps its capacity for the next block.
    m_Scratch.resize_uninitialized(size);
    uint8_t* target = m_Scratch.size() == size ? m_Scratch.data() : nullptr;
    // Without room the block is still read (and dropped), so that the stream
    // stays in step.
    stream.ReadStreamingData(target, size, 4, gfxstream::StreamedChunkSize(stream));
    return target;
}

// Unlike ReadBufferData, this takes even a small block through the scratch in threaded mode, so it
// fits only commands whose data is always written in chunks. A size of 0 has no block in the
// stream and reads nothing.
const void* GfxDeviceWorker::ReadStreamedBlock(ThreadedStreamBuffer& stream, uint64_t size)
{
    if (size == 0)
        return nullptr;
    if (stream.GetMode() != ThreadedStreamBuffer::kModeThreaded)
        return stream.GetReadDataPointer(static_cast<uint32_t>(size), 4);
    return ReadIntoScratch(stream, static_cast<uint32_t>(size));
}

// The copy is made under the lock that SynchronizeStats holds while it writes, so the caller does
// not get half of one frame and half of the next.
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& stats)
{
    m_StatsMutex.Lock();
    stats = m_LastFrameStats;
    m_StatsMutex.Unlock();
}

GfxRenderTargetSetup GfxDeviceWorker::RealRenderTargets(const GfxRenderTargetSetup& setup, GfxDevice& device)
{
    GfxRenderTargetSetup real = setup;
    // The count is brought into range before it bounds the loop over the color table: -1 becomes
    // 0, and a count past the table becomes kMaxColorSurfaces.
    if (real.colorCount < 0 || real.colorCount > GfxRenderTargetSetup::kMaxColorSurfaces)
        real.colorCount = real.colorCount < 0 ? 0 : GfxRenderTargetSetup::kMaxColorSurfaces;
    for (int i = 0; i < real.colorCount; ++i)
    {
        // A target with no client surface, or whose real surface was not created, falls back to
        // the back buffer's colour surface; the depth target below does the same.
        RenderSurfaceBase* surface = RealSurface(static_cast<ClientDeviceRenderSurface*>(setup.color[i]));
        real.color[i] = surface != nullptr ? surface : device.GetBackBufferColorSurface();
    }
    RenderSurfaceBase* depth = RealSurface(static_cast<ClientDeviceRenderSurface*>(setup.depth));
    real.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
    return real;
}

// Frees the scratch after a texture upload, whose data can be large. Compute and buffer data leave
// it at its size for the next block.
void GfxDeviceWorker::ReadBufferDataComplete()
{
    m_Scratch.clear_dealloc();
}

// The check for a nearby present is made only when a batch of read space was really given back and
// the client sleeps in its present wait, so the usual command pays for little more than a test.
GFXSTREAM_INLINE void GfxDeviceWorker::ReleaseReadBatched(ThreadedStreamBuffer& stream)
{
    if (gfxstream::ReleaseReadBatched(stream) && m_PresentEvent.HasSleeper())
        NudgePresentWaiter();
}

// The fast way for a draw whose bytes lie in the ring in one piece. It returns false before the
// read position has moved, so the caller can read the same command again from its start, item by
// item.
bool GfxDeviceWorker::RunDrawBuffersInPlace(GfxDevice& device, ThreadedStreamBuffer& stream)
{
    // The 64-byte record (8-aligned), then the streams and the ranges: all
    // read in place once the record's counts tell how far the command goes.
    const uint32_t kRecordBytes = 4 + static_cast<uint32_t>(sizeof(gfxcmd::DrawBuffers));
    uint32_t position;
    // The extra 4 in the size allows for the padding before an 8-aligned record: from position 20
    // it begins at 24. The total further down includes it as well, so it is an upper limit and not
    // the exact length.
    const uint8_t* buffer = stream.TryReadContiguous(kRecordBytes, position);
    if (buffer == nullptr)
        return false;
    gfxstream::ContiguousReader in{buffer, position};
    const gfxcmd::DrawBuffers& record = in.Get<gfxcmd::DrawBuffers>(8);
    const int streamCount = record.streamCount;
    const int rangeCount = record.rangeCount;
    // Draws with odd counts are left to the item-by-item reader, which reports too many streams.
    // The limit on the ranges also keeps the byte total below from overflowing.
    if (streamCount < 0 || streamCount > kMaxWorkerVertexStreams || rangeCount < 0 || rangeCount > 0xFFFF)
        return false;
    const uint32_t total = kRecordBytes + streamCount * static_cast<uint32_t>(sizeof(VertexStreamSource)) +
                           rangeCount * static_cast<uint32_t>(sizeof(DrawBuffersRange));
    if (total > kRecordBytes && stream.TryReadContiguous(total, position) == nullptr)
        return false;
    VertexStreamSource* streams = m_DrawStreams;
    for (int i = 0; i < streamCount; ++i)
    {
        const VertexStreamSource& source = in.Get<VertexStreamSource>(8);
        // The real buffers go into the worker's own table, as the entries in the stream are
        // read-only and name the client's objects.
        streams[i].buffer = RealBuffer<ThreadedVertexBuffer>(source.buffer);
        streams[i].stride = source.stride;
    }
    const DrawBuffersRange* ranges = rangeCount > 0 ? reinterpret_cast<const DrawBuffersRange*>(buffer + in.position) : nullptr;
    // Moves only the read position. The record and the ranges are still used in place by the draw,
    // so their space may not go back to the writer until ReleaseReadBatched after it.
    stream.CommitRead(in.position + rangeCount * static_cast<uint32_t>(sizeof(DrawBuffersRange)));
    device.DrawBuffers(RealBuffer<ThreadedIndexBuffer>(record.indexBuffer), streams, streamCount, ranges, rangeCount,
                       record.declaration != nullptr ? record.declaration->internalDecl : nullptr, record.channels);
    ReleaseReadBatched(stream);
    return true;
}

// The cases of the commands encoded from the list (GfxDeviceCalls.h): each
// parameter is read as the client wrote it and handed to the real device;
// then the read space goes back to the writer as the client hands the
// command over: with a later command (or before the worker waits for data),
// in batches, or at once, with a signal for the commands the client waits
// for.
#define GFX_WORKER_CASE_NONE(...)
// Empty, because a hand-written command gets its case label from the GFX_WORKER_HAND_LABEL macros;
// expanding it here as well would give the same id twice.
#define GFX_WORKER_CASE_HAND(...)
#define GFX_WORKER_CASE_REC(...) GFX_WORKER_CASE(, __VA_ARGS__)
#define GFX_WORKER_CASE_REC_BATCH(...) GFX_WORKER_CASE(ReleaseReadBatched(stream), __VA_ARGS__)
#define GFX_WORKER_CASE_REC_NOW(...) GFX_WORKER_CASE(stream.ReadReleaseData(), __VA_ARGS__)
// The space goes back before the signal, so the client has it available as soon as its wait ends.
#define GFX_WORKER_CASE_REC_WAIT(...) GFX_WORKER_CASE(stream.ReadReleaseData(); Signal(), __VA_ARGS__)
#define GFX_WORKER_CASE_RT(...) GFX_WORKER_CASE(, __VA_ARGS__)
#define GFX_WORKER_CASE_RT_BATCH(...) GFX_WORKER_CASE(ReleaseReadBatched(stream), __VA_ARGS__)
#define GFX_WORKER_CASE_RT_NOW(...) GFX_WORKER_CASE(stream.ReadReleaseData(), __VA_ARGS__)
// The values are read in place in one go when the whole command is there
// (the usual case), else value by value.
#define GFX_WORKER_READ_ARG(p) GFX_WORKER_READ_ARG_ p
// Each value is read in a declaration of its own, which fixes the order to that of the list; reads
// placed in the call's argument list could run in any order and take each other's bytes. With
// decltype(auto), a Read that returns a reference gives a reference and makes no copy.
#define GFX_WORKER_READ_ARG_(type, name, ...) decltype(auto) arg_##name = gfxcall::Arg<type __VA_OPT__(, gfxcall::__VA_ARGS__)>::Read(in);
#define GFX_WORKER_PASS_ARG(p) GFX_WORKER_PASS_ARG_ p
#define GFX_WORKER_PASS_ARG_(type, name, ...) arg_##name
// Each parameter adds a term with its own plus sign, so the sum begins at 0u and a call without
// parameters still has a valid size.
#define GFX_WORKER_MAX_BYTES(p) +GFXCALL_ARG(p)::kMaxBytes
// The release stands after the device call because the arguments may still refer to bytes in the
// stream; once the space is given back the writer may overwrite them.
#define GFX_WORKER_CASE(release, name, ...)                                                                                                \
    case kGfxCmd_##name:                                                                                                                   \
    {                                                                                                                                      \
        gfxstream::ReadCommand(stream, 0u GFXCALL_EACH(GFX_WORKER_MAX_BYTES, __VA_ARGS__),                                                 \
                               [&]([[maybe_unused]] auto& in)                                                                              \
                               {                                                                                                           \
                                   GFXCALL_EACH(GFX_WORKER_READ_ARG, __VA_ARGS__)                                                          \
                                   device.name(GFXCALL_LIST(GFX_WORKER_PASS_ARG, __VA_ARGS__));                                            \
                               });                                                                                                         \
        release;                                                                                                                           \
        break;                                                                                                                             \
    }

// The ids of the commands written and read by hand, as case labels.
#define GFX_WORKER_HAND_LABEL_NONE(name)
// Of these macros only this one yields a label. The second pass over the call list thus picks out
// just the calls that the first pass left without a case.
#define GFX_WORKER_HAND_LABEL_HAND(name) case kGfxCmd_##name:
#define GFX_WORKER_HAND_LABEL_REC(name)
#define GFX_WORKER_HAND_LABEL_REC_BATCH(name)
#define GFX_WORKER_HAND_LABEL_REC_NOW(name)
#define GFX_WORKER_HAND_LABEL_REC_WAIT(name)
#define GFX_WORKER_HAND_LABEL_RT(name)
#define GFX_WORKER_HAND_LABEL_RT_BATCH(name)
#define GFX_WORKER_HAND_LABEL_RT_NOW(name)

// A copy of the command switch that is called and not inlined, for the replays that need it only
// now and then or note each command.
void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    RunCommandInline(stream);
}

GFXSTREAM_INLINE void GfxDeviceWorker::RunCommandInline(ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_Device;
    // The id is a 4-byte value in front of the command's own values, so by now the stream stands
    // at the first of those.
    const int command = static_cast<int>(Read<uint32_t>(stream));
    // One switch over every id, so that an id given twice does not compile.
    // The commands read by hand run in a function of their own: their large
    // locals would otherwise make every command pay for setting up a large
    // frame.
    switch (command)
    {
#define GFX_CALL(base, client, send, id, ret, name, qual, ...) GFX_WORKER_CASE_##send(name, __VA_ARGS__)
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
#define GFX_CALL(base, client, send, id, ret, name, qual, ...) GFX_WORKER_HAND_LABEL_##send(name)
#define GFX_STREAM_COMMAND(id, name) case kGfxCmd_##name:
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
        // The small commands every replayed pass runs (the list's call and
        // return, the lighting switch) skip the hand-written commands' large
        // frame.
        if (command == kGfxCmd_EndDisplayList)
        {
            m_CallStack->Return();
            break;
        }
        if (command == kGfxCmd_CallDisplayList)
        {
            m_CallStack->Call(*this, stream);
            break;
        }
        if (command == kGfxCmd_SetFFLighting)
        {
            // Two booleans share one word, the first in the low byte and the second in the next:
            // 0x0101 turns both on, 0x0100 only the second. The replay from notes unpacks the same
            // word and has to change along with this.
            const uint32_t flags = Read<uint32_t>(stream);
            const int colorMaterial = Read<int>(stream);
            device.SetFFLighting((flags & 0xFF) != 0, ((flags >> 8) & 0xFF) != 0, static_cast<ColorMaterialMode>(colorMaterial));
            break;
        }
        // When the draw cannot be read in place, nothing has been consumed and the hand-written
        // case below reads it from the same position.
        if (command == kGfxCmd_DrawBuffers && RunDrawBuffersInPlace(device, stream))
            break;
        RunHandWrittenCommand(command, stream);
        break;
    default:
        RunCommandExt(m_LastCommand.load(std::memory_order_relaxed), command, stream);
        break;
    }
    // Stored after the command has run, so while a command runs this still names the one before
    // it, as the error report needs. Nested commands store theirs first and the outer one last.
    m_LastCommand.store(command, std::memory_order_relaxed);
}

namespace
{
// A list that ends before its return command: said, and its call returned,
// so that the caller goes on.
void EndWithoutReturn(DisplayListCallStack& calls)
{
    ErrorString("Display list ended without its return command");
    calls.Return();
}

// Whether a list's view is read to its end (which EndWithoutReturn then
// reports).
inline bool EndedWithoutReturn(ThreadedStreamBuffer& view, DisplayListCallStack& calls)
{
    if (view.HasDataToRead())
        return false;
    EndWithoutReturn(calls);
    return true;
}
} // namespace

// Run and RunListCommands are defined after the command body they inline.
void GfxDeviceWorker::Run()
{
    ThreadedStreamBuffer& stream = *m_CommandQueue;
    // The flag is looked at between commands, and the quit command sets it on this same thread, so
    // the commands before it in the queue have been run by then.
    while (!m_Quit)
        RunCommandInline(stream);
}

// Runs commands until the depth is back at the caller's. Called with depth 0, the list itself runs
// at 1; a list it calls goes to 2 and comes back to 1, which does not end this loop, while the
// list's own return to 0 does.
void GfxDeviceWorker::RunListCommands(ThreadedStreamBuffer& view, int depth)
{
    DisplayListCallStack& calls = *m_CallStack;
    while (calls.GetDepth() > depth)
    {
        if (EndedWithoutReturn(view, calls))
            break;
        RunCommandInline(view);
    }
}

namespace
{
// Takes values by the rules of Write from a position, as ContiguousReader
// does, but only within the first size bytes: past them it notes the failure
// and yields a zero value.
struct BoundedReader
{
    const uint8_t* buffer;
    uint32_t position;
    uint32_t size;
    // Once set it stays set, so a caller can take a whole row of values and test for failure once
    // at the end.
    bool failed = false;
    template <class T> const T& Get(uint32_t alignment)
    {
        const uint32_t start = AlignedStart(alignment);
        const uint32_t bytes = Rounded(static_cast<uint32_t>(sizeof(T)), alignment);
        // The room is compared by subtraction, which cannot wrap once start is known to be within
        // size; start < position catches an alignment that wrapped. Example: position 20 aligned
        // to 8 starts at 24, and an 8-byte value fails if size is 28, as only 4 bytes are left.
        if (failed || start < position || start > size || bytes > size - start)
        {
            failed = true;
            // Static, because the result is returned by reference and has to outlive this call.
            static const T zero{};
            return zero;
        }
        position = start + bytes;
        return *reinterpret_cast<const T*>(buffer + start);
    }
    // Steps over a block as GetReadDataPointer(bytes, alignment) would.
    void Skip(uint32_t bytes, uint32_t alignment)
    {
        const uint32_t start = AlignedStart(alignment);
        // The plain and the rounded length are both tested, since rounding can wrap: 0xFFFFFFFE
        // rounded up to 4 becomes 0 and would pass on its own.
        if (failed || start < position || start > size || bytes > size - start || Rounded(bytes, alignment) > size - start)
        {
            failed = true;
            return;
        }
        position = start + Rounded(bytes, alignment);
    }
    uint32_t AlignedStart(uint32_t alignment) const { return Rounded(position, alignment); }
    // Rounds up by mask, which needs an alignment that is a power of two: 13 with 4 gives (13 + 3)
    // & ~3 = 16.
    static uint32_t Rounded(uint32_t value, uint32_t alignment)
    {
        const uint32_t align = gfxstream::AlignFor(alignment);
        return (value + align - 1) & ~(align - 1);
    }
};

// A read-only view's read position.
uint32_t ReadPosition(ThreadedStreamBuffer& view)
{
    // Asking for 0 bytes reports the position and reads nothing.
    uint32_t position = 0;
    view.TryReadContiguous(0, position);
    return position;
}
} // namespace

// Whether the replay of noted commands runs a command itself: it reads the
// values in place where the stream replay read them (checked against the
// bytes that replay took).
struct DisplayListOpCheck
{
// Measures a parameter with the same Read that the replay uses and throws the value away; what
// counts is how far the reader has moved.
#define GFX_LIST_MEASURE_ARG(p) GFX_LIST_MEASURE_ARG_ p
#define GFX_LIST_MEASURE_ARG_(type, name, ...) (void)gfxcall::Arg<type __VA_OPT__(, gfxcall::__VA_ARGS__)>::Read(in);
// Makes one Fits function for each encoded call. Commands written by hand get none here and are
// either measured in Fits below or left to the stream.
#define GFX_CALL(base, client, send, id, ret, name, qual, ...)                                                                             \
    GFXCALL_IF_ENCODED(                                                                                                                    \
        send, static bool Fits##name([[maybe_unused]] BoundedReader& in) {                                                                 \
            GFXCALL_EACH(GFX_LIST_MEASURE_ARG, __VA_ARGS__)                                                                                \
            return true;                                                                                                                   \
        })
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
#undef GFX_LIST_MEASURE_ARG
#undef GFX_LIST_MEASURE_ARG_

    // A command whose read space the stream replay gives back at once.
    static bool ReleasesAtOnce(uint32_t command)
    {
        // The passes that expand to labels are those whose worker case calls ReadReleaseData. The
        // hand-written commands count as false: those the replay runs itself do not release at
        // once, and the rest need the view anyway.
        switch (command)
        {
#define GFX_LIST_AT_ONCE_REC_NOW(name) case kGfxCmd_##name:
#define GFX_LIST_AT_ONCE_REC_WAIT(name) case kGfxCmd_##name:
#define GFX_LIST_AT_ONCE_RT_NOW(name) case kGfxCmd_##name:
#define GFX_LIST_AT_ONCE_NONE(name)
#define GFX_LIST_AT_ONCE_HAND(name)
#define GFX_LIST_AT_ONCE_REC(name)
#define GFX_LIST_AT_ONCE_REC_BATCH(name)
#define GFX_LIST_AT_ONCE_RT(name)
#define GFX_LIST_AT_ONCE_RT_BATCH(name)
#define GFX_CALL(base, client, send, id, ret, name, qual, ...) GFX_LIST_AT_ONCE_##send(name)
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
#undef GFX_LIST_AT_ONCE_REC_NOW
#undef GFX_LIST_AT_ONCE_REC_WAIT
#undef GFX_LIST_AT_ONCE_RT_NOW
#undef GFX_LIST_AT_ONCE_NONE
#undef GFX_LIST_AT_ONCE_HAND
#undef GFX_LIST_AT_ONCE_REC
#undef GFX_LIST_AT_ONCE_REC_BATCH
#undef GFX_LIST_AT_ONCE_RT
#undef GFX_LIST_AT_ONCE_RT_BATCH
            return true;
        default:
            return false;
        }
    }

    static bool Fits(const uint8_t* data, uint32_t size, const DisplayListOp& op)
    {
        // The reader starts behind the 4-byte id. It reads nothing before the test below has shown
        // that the id itself lies within the data.
        BoundedReader in{data, op.position + 4, size};
        if (op.position > size || size - op.position < 4)
            return false;
        switch (op.command)
        {
#define GFX_CALL(base, client, send, id, ret, name, qual, ...) GFXCALL_IF_ENCODED(send, case kGfxCmd_##name : Fits##name(in); break;)
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
        case kGfxCmd_SetFFLighting:
            in.Get<uint32_t>(4);
            in.Get<int>(4);
            break;
        case kGfxCmd_SetTextureCombiners:
        {
            // The combiners' prepared entries follow the client object.
            const ClientDeviceTextureCombiners* combiners = in.Get<const ClientDeviceTextureCombiners*>(8);
            // The count comes from the client's object and not from the stream, so it is limited
            // before it is multiplied: 0xFFFF * 48 is 3145680 and fits in 32 bits.
            if (in.failed || combiners == nullptr || combiners->count < 0 || combiners->count > 0xFFFF)
                return false;
            // Each stage takes 48 bytes, three tables of 16, so two stages make a block of 96
            // bytes.
            if (combiners->count > 0)
                in.Skip(static_cast<uint32_t>(combiners->count) * 48, 16);
            break;
        }
        case kGfxCmd_SetShadersMainThread:
        {
            // The record, then the value block of each stage that has one.
            const gfxcmd::SetShaders& p = in.Get<gfxcmd::SetShaders>(8);
            // A stage with size 0 has no block in the stream, so nothing may be skipped for it.
            for (int i = 0; i < kShaderTypeCount; ++i)
                if (p.sizes[i] > 0)
                    in.Skip(static_cast<uint32_t>(p.sizes[i]), 4);
            break;
        }
        case kGfxCmd_EndDisplayList:
            break;
        // Any other command is left to the stream reader, which runs it from the view at its noted
        // start.
        default:
            return false;
        }
        // The reader has to stop exactly where the stream replay stopped. Staying within the data
        // is not enough: a different end means that the values would be read from other places
        // than the replay took them.
        return !in.failed && in.position == op.end;
    }
};

// Picks the way a list is replayed from its form. The form moves from first to noting, and from
// there to one of the two forms with notes or to plain streaming, where it stays. EndRecording's
// own run can be the first, so a list that is not called again costs no notes.
void GfxDeviceWorker::RunList(ThreadedStreamBuffer& view, int depth, ThreadedDisplayList& list)
{
    const ThreadedDisplayList::ReplayForm form = list.GetReplayForm();
    if (form == ThreadedDisplayList::kReplayOpsInPlace || form == ThreadedDisplayList::kReplayOps)
    {
        const bool viewed = form == ThreadedDisplayList::kReplayOps;
        // In the in-place form the view is not set up at all, since no command of such a list
        // reads from it or gives space back through it.
        if (viewed)
            view.CreateReadOnly(list.GetData(), list.GetSize());
        RunListOps(view, viewed, depth, list.GetData(), list.GetReplayOps().begin());
        return;
    }
    view.CreateReadOnly(list.GetData(), list.GetSize());
    switch (form)
    {
    case ThreadedDisplayList::kReplayNoting:
        RunListCommandsNoting(view, depth, list);
        return;
    case ThreadedDisplayList::kReplayFirst:
        // Set before the replay, after which the list is not touched.
        list.SetReplayForm(ThreadedDisplayList::kReplayNoting);
        break;
    default:
        break;
    }
    // Reached on a first replay and by lists whose notes turned out to be of no use.
    RunListCommands(view, depth);
}

// The cases of the encoded calls, as GFX_WORKER_CASE, with the values read
// in place at the noted position; the read space is given back as the
// stream replay gives it (the view moved to the command's end first). A
// list replayed without its view is shorter than a batch and has no command
// that gives its space back at once: a batched release could not happen in
// it.
#define GFX_LIST_RELEASE_BATCHED                                                                                                           \
    if (viewed)                                                                                                                            \
    {                                                                                                                                      \
        view.CommitRead(op->end);                                                                                                          \
        ReleaseReadBatched(view);                                                                                                          \
    }
#define GFX_LIST_CASE_NONE(...)
#define GFX_LIST_CASE_HAND(...)
#define GFX_LIST_CASE_REC(...) GFX_LIST_CASE(, __VA_ARGS__)
#define GFX_LIST_CASE_REC_BATCH(...) GFX_LIST_CASE(GFX_LIST_RELEASE_BATCHED, __VA_ARGS__)
// The values were read from the data by position and the view did not move with them, so its
// position has to be set before it can give back the right space.
#define GFX_LIST_CASE_REC_NOW(...) GFX_LIST_CASE(view.CommitRead(op->end); view.ReadReleaseData(), __VA_ARGS__)
#define GFX_LIST_CASE_REC_WAIT(...) GFX_LIST_CASE(view.CommitRead(op->end); view.ReadReleaseData(); Signal(), __VA_ARGS__)
#define GFX_LIST_CASE_RT(...) GFX_LIST_CASE(, __VA_ARGS__)
#define GFX_LIST_CASE_RT_BATCH(...) GFX_LIST_CASE(GFX_LIST_RELEASE_BATCHED, __VA_ARGS__)
#define GFX_LIST_CASE_RT_NOW(...) GFX_LIST_CASE(view.CommitRead(op->end); view.ReadReleaseData(), __VA_ARGS__)
// Shares the argument macros of the stream cases, so the two ways of reading cannot drift apart.
// It relies on the names in, op, device, view and viewed where it is expanded.
#define GFX_LIST_CASE(release, name, ...)                                                                                                  \
    case kGfxCmd_##name:                                                                                                                   \
    {                                                                                                                                      \
        GFXCALL_EACH(GFX_WORKER_READ_ARG, __VA_ARGS__)                                                                                     \
        device.name(GFXCALL_LIST(GFX_WORKER_PASS_ARG, __VA_ARGS__));                                                                       \
        release;                                                                                                                           \
        break;                                                                                                                             \
    }

// Runs a list from its notes, taking values straight from the data for commands marked as own and
// going through the view for the others. There is no count of commands: the caller passes notes
// that end with the return or with the mark of id 0.
void GfxDeviceWorker::RunListOps(ThreadedStreamBuffer& view, bool viewed, int depth, const uint8_t* data, const DisplayListOp* op)
{
    // The commands end with the list's return (or the mark that the data
    // ended first); the return may drop the list (and its commands) as it
    // runs, and nothing of the list is read after it.
    DisplayListCallStack& calls = *m_CallStack;
    GfxDevice& device = *m_Device;
    // A command the replay does not run itself: read from the view where it
    // starts; true once the list has returned.
    auto runFromView = [&]()
    {
        // The view is set to the command's id, not to its values, because RunCommand reads the id
        // itself.
        view.CommitRead(op->position);
        RunCommand(view);
        // The command just run may have been the list's return, after which neither op nor data
        // may be touched.
        return calls.GetDepth() <= depth;
    };
    for (;; ++op)
    {
        const uint32_t command = op->command;
        if (op->own == 0)
        {
            // An own of 0 with id 0 is the closing mark, so the data ended without a return and
            // the call is returned here.
            if (command == 0)
            {
                EndWithoutReturn(calls);
                return;
            }
            if (runFromView())
                return;
            // Goes on without storing m_LastCommand, as RunCommand has already done so.
            continue;
        }
        [[maybe_unused]] gfxstream::ContiguousReader in{data, op->position + 4};
        switch (command)
        {
#define GFX_CALL(base, client, send, id, ret, name, qual, ...) GFX_LIST_CASE_##send(name, __VA_ARGS__)
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
        case kGfxCmd_SetFFLighting:
        {
            const uint32_t flags = in.Get<uint32_t>(4);
            const int colorMaterial = in.Get<int>(4);
            device.SetFFLighting((flags & 0xFF) != 0, ((flags >> 8) & 0xFF) != 0, static_cast<ColorMaterialMode>(colorMaterial));
            break;
        }
        case kGfxCmd_SetTextureCombiners:
        {
            const ClientDeviceTextureCombiners* combiners = in.Get<const ClientDeviceTextureCombiners*>(8);
            const uint32_t n = static_cast<uint32_t>(combiners->count);
            const uint32_t blockStart = BoundedReader::Rounded(in.position, 16);
            // The count is read again from the client's object, so it is checked against the bytes
            // that were noted. With 96 bytes after blockStart, a count of 2 fits, while a count of
            // 3 leaves the block null and the call is not made.
            const uint8_t* block = n > 0 && op->end >= blockStart && n <= (op->end - blockStart) / 48 ? data + blockStart : nullptr;
            if (combiners->internalHandle.IsValid() && (n == 0 || block != nullptr))
                static_cast<GfxThreadableDevice&>(device).SetTextureCombinersThreadable(
                    combiners->internalHandle, reinterpret_cast<const TexEnvData*>(block),
                    reinterpret_cast<const Vector4f*>(block + n * 16), reinterpret_cast<const ColorRGBAf*>(block + n * 32));
            GFX_LIST_RELEASE_BATCHED
            break;
        }
        case kGfxCmd_SetShadersMainThread:
        {
            // The tables copied out: the device takes them as its own.
            const gfxcmd::SetShaders& record = in.Get<gfxcmd::SetShaders>(8);
            GpuProgram* programs[kShaderTypeCount];
            const GpuProgramParameters* params[kShaderTypeCount];
            std::memcpy(programs, record.programs, sizeof(programs));
            std::memcpy(params, record.params, sizeof(params));
            const uint8_t* blocks[kShaderTypeCount] = {};
            // The blocks follow the record without gaps except for rounding to 4 bytes: a block of
            // 10 bytes moves the position by 12. Fits has already checked that they end at the
            // command's noted end.
            uint32_t at = in.position;
            for (int i = 0; i < kShaderTypeCount; ++i)
            {
                const int size = record.sizes[i];
                if (size > 0)
                {
                    blocks[i] = data + at;
                    at += (static_cast<uint32_t>(size) + 3) & ~3u;
                }
            }
            static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, params, blocks);
            break;
        }
        case kGfxCmd_EndDisplayList:
            calls.Return();
            // The id is the local copy made at the top of the loop, because the return may have
            // freed the notes that op points into.
            m_LastCommand.store(static_cast<int>(command), std::memory_order_relaxed);
            return;
        default:
            // Fits marks a command as own only if it has a case above, so this is a fallback: an
            // id without one still runs correctly from the view.
            if (runFromView())
                return;
            continue;
        }
        m_LastCommand.store(static_cast<int>(command), std::memory_order_relaxed);
    }
}
#undef GFX_LIST_RELEASE_BATCHED
#undef GFX_LIST_CASE_NONE
#undef GFX_LIST_CASE_HAND
#undef GFX_LIST_CASE_REC
#undef GFX_LIST_CASE_REC_BATCH
#undef GFX_LIST_CASE_REC_NOW
#undef GFX_LIST_CASE_REC_WAIT
#undef GFX_LIST_CASE_RT
#undef GFX_LIST_CASE_RT_BATCH
#undef GFX_LIST_CASE_RT_NOW
#undef GFX_LIST_CASE

// Replays the list from the stream once more and notes for each command its id, start and end.
// Afterwards it finds out which commands can be run from the notes and sets the list's form. A
// called list is noted here as a single command.
void GfxDeviceWorker::RunListCommandsNoting(ThreadedStreamBuffer& view, int depth, ThreadedDisplayList& list)
{
    // A reference of this replay's own keeps the list while its commands
    // are noted after the return.
    list.AddRef();
    dynamic_array<DisplayListOp>& ops = list.GetReplayOps();
    ops.clear();
    const uint8_t* data = list.GetData();
    const uint32_t size = list.GetSize();
    DisplayListCallStack& calls = *m_CallStack;
    while (calls.GetDepth() > depth)
    {
        if (EndedWithoutReturn(view, calls))
            break;
        const uint32_t start = ReadPosition(view);
        uint32_t command = 0;
        // With fewer than 4 bytes left there is no id to copy, and the 0 that stays makes the list
        // go on as a stream.
        if (start <= size && size - start >= 4)
            std::memcpy(&command, data + start, 4);
        RunCommand(view);
        // The end is taken after the command has run, so it is the position the stream reader
        // really reached. Whether the replay can run the command itself is filled in below.
        ops.push_back(DisplayListOp{command, start, ReadPosition(view), 0});
    }
    // The mark that ends the commands: reached only when the data ends
    // before the return.
    ops.push_back(DisplayListOp{0, size, size, 0});
    // The view is needed for a command read from it, for one whose space
    // goes back at once, and where a batched release could happen.
    // A command of id 0 (no command) would read as that mark: such a list
    // goes on as a stream.
    bool anyOwn = false;
    bool needsView = size >= gfxstream::kReleaseBatchBytes;
    // The closing mark is left out. Writing i + 1 < size instead of size - 1 keeps the bound right
    // even for an empty array.
    for (size_t i = 0; i + 1 < ops.size(); ++i)
    {
        DisplayListOp& op = ops[i];
        if (op.command == 0)
        {
            anyOwn = false;
            break;
        }
        op.own = DisplayListOpCheck::Fits(data, size, op) ? 1 : 0;
        anyOwn |= op.own != 0;
        // One command that has to be read from the view, or that gives its space back at once, is
        // enough to need the view for the whole list.
        needsView |= op.own == 0 || DisplayListOpCheck::ReleasesAtOnce(op.command);
    }
    if (anyOwn)
        list.SetReplayForm(needsView ? ThreadedDisplayList::kReplayOps : ThreadedDisplayList::kReplayOpsInPlace);
    else
    {
        // No command can be run from notes, so they are freed and the list is not noted again.
        ops.clear_dealloc();
        list.SetReplayForm(ThreadedDisplayList::kReplayStream);
    }
    // The list may have been dropped by its other owners during the replay, so this can destroy it
    // and nothing of it may be used afterwards.
    list.Release();
}

// Device state objects.
GFXSTREAM_INLINE void GfxDeviceWorker::RunStateCommand(int command, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_Device;
    // In the create cases the stream carries a pointer to the client's object, which exists before
    // its real state does. Commands that use the state come later in the same stream, so they find
    // internalState filled in.
    switch (command)
    {
    case kGfxCmd_CreateBlendState:
    {
        ClientDeviceBlendState* state = Read<ClientDeviceBlendState*>(stream);
        state->internalState = device.CreateBlendState(state->description);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateDepthState:
    {
        ClientDeviceDepthState* state = Read<ClientDeviceDepthState*>(stream);
        state->internalState = device.CreateDepthState(state->description);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateStencilState:
    {
        ClientDeviceStencilState* state = Read<ClientDeviceStencilState*>(stream);
        state->internalState = device.CreateStencilState(state->description);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateRasterState:
    {
        ClientDeviceRasterState* state = Read<ClientDeviceRasterState*>(stream);
        state->internalState = device.CreateRasterState(state->description);
        stream.ReadReleaseData();
        break;
    }
    default:
        RunCommandExt(m_LastCommand.load(std::memory_order_relaxed), command, stream);
        break;
    }
}

// Presents, CPU fences, screenshots, the quit, dynamic geometry chunks,
// display lists, the device's thread binding and the frame statistics.
GFXSTREAM_INLINE void GfxDeviceWorker::RunFrameCommand(int command, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_PresentFrame:
    {
        // The low byte tells whether the client waits for this present, the next one whether
        // channel assignments follow: 0x0100 has channels and no waiter. The channels may be read
        // only with their flag set, or the stream falls out of step.
        const uint32_t flags = Read<uint32_t>(stream);
        Read<uint32_t>(stream); // the client's frame number
        if (((flags >> 8) & 0xFF) != 0)
        {
            const ChannelAssigns channels = Read<ChannelAssigns>(stream, 4);
            device.PresentFrame(&channels);
        }
        else
            device.PresentFrame();
        // The references the frame's replays held go with its present.
        m_CallStack->ReleaseHeld();
        // A main thread woken from its wait for this present runs at once:
        // on a shared processor it would otherwise wait while this thread
        // spins for the next frame's first commands, which only it can write.
        if ((flags & 0xFF) != 0)
        {
            // Cleared before the signal, so that the wait for the next present can be nudged
            // again.
            m_PresentNudged = false;
            if (m_PresentEvent.Signal())
                Thread::YieldProcessor();
        }
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_InsertCPUFence:
        // The space is released before the counter moves, so a client that was waiting for the
        // fence finds it already available.
        stream.ReadReleaseData();
        m_FenceCounter.fetch_add(1, std::memory_order_acq_rel);
        break;
    case kGfxCmd_CaptureScreenshot:
    {
        const int left = Read<int>(stream, 8);
        const int bottom = Read<int>(stream);
        const int width = Read<int>(stream);
        const int height = Read<int>(stream);
        // Destination and result point into the waiting client's memory. They stay valid until
        // Signal, and the result must therefore be written before it.
        uint8_t* destination = Read<uint8_t*>(stream);
        bool* result = Read<bool*>(stream);
        *result = device.CaptureScreenshot(left, bottom, width, height, destination);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_Quit:
        // Ends Run after this command. The signal lets the client that sent it go on.
        m_Quit = true;
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_DynamicVBOReleaseChunk:
        ThreadedDynamicVBO::RunChunkCommand(device, stream);
        break;
    case kGfxCmd_DynamicVBODrawChunk:
        ThreadedDynamicVBO::RunDrawChunkCommand(device, stream);
        break;
    // The command is named from the client's side: what the client releases, the render thread
    // acquires here, and the other way round below. The signal tells the client that the change is
    // complete.
    case kGfxCmd_ReleaseThreadOwnership:
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_AcquireThreadOwnership:
        device.ReleaseThreadOwnership();
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_BeginFrameStats:
        m_ConsumerBlockedAtFrameStart = stream.GetConsumerBlockedSeconds();
        device.GetFrameStats().BeginFrameStats();
        break;
    case kGfxCmd_EndFrameStats:
        device.GetFrameStats().EndRenderFrameStats();
        // Takes the time spent waiting for commands out of the render time, so that only work is
        // counted. If the blocked total went from 2.000 s to 2.004 s during a frame of 10 ms, 6 ms
        // remain.
        device.GetFrameStats().SubtractRenderFrameTime(
            static_cast<float>(stream.GetConsumerBlockedSeconds() - m_ConsumerBlockedAtFrameStart));
        break;
    case kGfxCmd_SynchronizeStats:
        // The lock covers the copy into m_LastFrameStats, which GetLastFrameStats reads from
        // another thread.
        m_StatsMutex.Lock();
        device.GetFrameStats().AccumulateUsedTextureUsage();
        m_LastFrameStats = device.GetFrameStats();
        m_StatsMutex.Unlock();
        break;
    default:
        RunCommandExt(m_LastCommand.load(std::memory_order_relaxed), command, stream);
        break;
    }
}

// Vertex and index buffers, vertex declarations and the draw read item by
// item.
GFXSTREAM_INLINE void GfxDeviceWorker::RunBufferCommand(int command, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_CreateIndexBuffer:
    {
        ThreadedIndexBuffer* buffer = Read<ThreadedIndexBuffer*>(stream);
        buffer->internalBuffer = device.CreateIndexBuffer();
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateVertexBuffer:
    {
        ThreadedVertexBuffer* buffer = Read<ThreadedVertexBuffer*>(stream);
        buffer->internalBuffer = device.CreateVertexBuffer();
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UpdateIndexBuffer:
    case kGfxCmd_UpdateVertexBuffer:
    {
        void* record = Read<void*>(stream);
        const GfxBufferMode mode = static_cast<GfxBufferMode>(Read<int>(stream));
        const GfxBufferLabel label = static_cast<GfxBufferLabel>(Read<int>(stream));
        const uint64_t size = Read<uint64_t>(stream);
        const uint32_t flags = Read<uint32_t>(stream);
        const bool hasData = Read<uint32_t>(stream) != 0;
        // Bit 0 of the flags says that the stream holds a pointer and not the bytes. Without data
        // the device still gets the size. A block read in place goes back to the writer with a
        // later command, so it stays intact during the call below.
        const void* data = hasData ? ReadBufferData(stream, static_cast<uint32_t>(size), (flags & 1) != 0) : nullptr;
        if (command == kGfxCmd_UpdateIndexBuffer)
            device.UpdateIndexBuffer(RealBuffer<ThreadedIndexBuffer>(record), mode, label, size, data, flags);
        else
            device.UpdateVertexBuffer(RealBuffer<ThreadedVertexBuffer>(record), mode, label, size, data, flags);
        break;
    }
    case kGfxCmd_EndWriteIndices:
    case kGfxCmd_EndWriteVertices:
    {
        void* record = Read<void*>(stream);
        const uint64_t offset = Read<uint64_t>(stream);
        const uint64_t size = Read<uint64_t>(stream);
        // The data is read before the range is checked, so that a refused write still leaves the
        // stream at the next command.
        const void* data = ReadBufferData(stream, static_cast<uint32_t>(size), false);
        const bool indices = command == kGfxCmd_EndWriteIndices;
        GfxBuffer* real = indices ? static_cast<GfxBuffer*>(RealBuffer<ThreadedIndexBuffer>(record))
                                  : static_cast<GfxBuffer*>(RealBuffer<ThreadedVertexBuffer>(record));
        const uint64_t bufferSize = real != nullptr ? real->GetBufferSize() : 0;
        // Offset and size are each tested alone before their sum, so a value near 2^64 cannot slip
        // through by wrapping. In a buffer of 100 bytes, offset 80 with size 30 fails at the sum.
        // A missing real buffer counts as size 0.
        if (offset > bufferSize || size > bufferSize || offset + size > bufferSize)
        {
            ErrorString(indices ? "Illegal offset/size in BeginWriteIndices()" : "Illegal offset/size in BeginWriteVertices()");
            break;
        }
        void* target = indices ? device.BeginWriteIndices(static_cast<IndexBuffer*>(real), offset, size)
                               : device.BeginWriteVertices(static_cast<VertexBuffer*>(real), offset, size);
        if (target == nullptr)
            break;
        // Data is null if the scratch had no room. The copy is then left out, but the write that
        // was begun is still ended.
        if (data != nullptr)
            std::memcpy(target, data, size);
        if (indices)
            device.EndWriteIndices(static_cast<IndexBuffer*>(real), size);
        else
            device.EndWriteVertices(static_cast<VertexBuffer*>(real), size);
        break;
    }
    case kGfxCmd_DeleteIndexBuffer:
    {
        // The client's object is deleted here and not by the client, because commands ahead of
        // this one in the stream still point to it.
        ThreadedIndexBuffer* buffer = Read<ThreadedIndexBuffer*>(stream);
        if (buffer->internalBuffer != nullptr)
            device.DeleteIndexBuffer(buffer->internalBuffer);
        ORVIK_DELETE(buffer, kMemGfxThread);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DeleteVertexBuffer:
    {
        ThreadedVertexBuffer* buffer = Read<ThreadedVertexBuffer*>(stream);
        if (buffer->internalBuffer != nullptr)
            device.DeleteVertexBuffer(buffer->internalBuffer);
        ORVIK_DELETE(buffer, kMemGfxThread);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_GetVertexDeclaration:
    {
        ThreadedVertexDeclaration* decl = Read<ThreadedVertexDeclaration*>(stream);
        const VertexChannelsInfo info = Read<VertexChannelsInfo>(stream, 4);
        decl->internalDecl = device.GetVertexDeclaration(info);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DrawBuffers:
    {
        // Read item by item: the whole command was not there yet. The record
        // is one item, as it was written.
        const gfxcmd::DrawBuffers* record = gfxstream::ReadInPlace<gfxcmd::DrawBuffers>(stream, 8);
        // Without the record the counts are unknown, so nothing more can be read for this draw.
        if (record == nullptr)
            break;
        const ThreadedIndexBuffer* indexBuffer = record->indexBuffer;
        int streamCount = record->streamCount;
        int rangeCount = record->rangeCount;
        const ThreadedVertexDeclaration* decl = record->declaration;
        const ChannelAssigns* channels = &record->channels;
        // A table kept by the worker: a fresh one per draw would be cleared
        // every time.
        VertexStreamSource* streams = m_DrawStreams;
        if (streamCount < 0)
            streamCount = 0;
        // Runs over the count in the stream and not over the table's size. Entries past the table
        // are taken off the stream and dropped, and the count is cut only afterwards.
        for (int i = 0; i < streamCount; ++i)
        {
            const VertexStreamSource source = Read<VertexStreamSource>(stream);
            if (i < kMaxWorkerVertexStreams)
            {
                streams[i].buffer = RealBuffer<ThreadedVertexBuffer>(source.buffer);
                streams[i].stride = source.stride;
            }
        }
        if (streamCount > kMaxWorkerVertexStreams)
        {
            ErrorString(Format("Too many vertex streams in a draw: %d (at most %d)", streamCount, kMaxWorkerVertexStreams));
            streamCount = kMaxWorkerVertexStreams;
        }
        const DrawBuffersRange* ranges = nullptr;
        if (rangeCount > 0)
            ranges = static_cast<const DrawBuffersRange*>(stream.GetReadDataPointer(sizeof(DrawBuffersRange) * rangeCount, 4));
        // Keeps count and pointer in agreement, so the device is not told of ranges that are not
        // there.
        if (ranges == nullptr)
            rangeCount = 0;
        if (channels != nullptr)
            device.DrawBuffers(RealBuffer<ThreadedIndexBuffer>(indexBuffer), streams, streamCount, ranges, rangeCount,
                               decl != nullptr ? decl->internalDecl : nullptr, *channels);
        ReleaseReadBatched(stream);
        break;
    }
    default:
        RunCommandExt(m_LastCommand.load(std::memory_order_relaxed), command, stream);
        break;
    }
}

// Texture combiners, material properties and GPU programs.
GFXSTREAM_INLINE void GfxDeviceWorker::RunShaderCommand(int command, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_CreateTextureCombiners:
    {
        ClientDeviceTextureCombiners* combiners = Read<ClientDeviceTextureCombiners*>(stream);
        const int count = Read<int>(stream);
        const uint32_t flags = Read<uint32_t>(stream);
        // The bindings are read from the client's object, which therefore has to keep them until
        // this has run. The two flag bytes are booleans packed as in the lighting command.
        combiners->internalHandle =
            device.CreateTextureCombiners(count, combiners->bindings, nullptr, (flags & 0xFF) != 0, ((flags >> 8) & 0xFF) != 0);
        break;
    }
    case kGfxCmd_DeleteTextureCombiners:
    {
        ClientDeviceTextureCombiners* combiners = Read<ClientDeviceTextureCombiners*>(stream);
        if (combiners->internalHandle.IsValid())
            device.DeleteTextureCombiners(combiners->internalHandle);
        ORVIK_DELETE(combiners, kMemGfxThread);
        break;
    }
    case kGfxCmd_SetTextureCombiners:
    {
        const ClientDeviceTextureCombiners* combiners = Read<const ClientDeviceTextureCombiners*>(stream);
        const uint32_t n = static_cast<uint32_t>(combiners->count);
        // The block holds three tables one after the other, 16 bytes a stage in each: with n = 2
        // they start at 0, 32 and 64. The check and the replay of noted lists count on the same
        // layout.
        const uint8_t* block = n > 0 ? static_cast<const uint8_t*>(stream.GetReadDataPointer(n * 48, 16)) : nullptr;
        // Combiners of no stage still turn off the units earlier passes used.
        if (combiners->internalHandle.IsValid() && (n == 0 || block != nullptr))
            static_cast<GfxThreadableDevice&>(device).SetTextureCombinersThreadable(
                combiners->internalHandle, reinterpret_cast<const TexEnvData*>(block), reinterpret_cast<const Vector4f*>(block + n * 16),
                reinterpret_cast<const ColorRGBAf*>(block + n * 32));
        ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_SetMaterialProperties:
    {
        const int propertyCount = Read<int>(stream);
        const int floatCount = Read<int>(stream);
        auto* properties = static_cast<MaterialPropertyBlock::Property*>(
            propertyCount > 0 ? const_cast<void*>(stream.GetReadDataPointer(propertyCount * sizeof(MaterialPropertyBlock::Property), 4))
                              : nullptr);
        float* values =
            static_cast<float*>(floatCount > 0 ? const_cast<void*>(stream.GetReadDataPointer(floatCount * sizeof(float), 4)) : nullptr);
        // Wraps the bytes in the stream without copying them out first, so the block is good only
        // for the call below. A table that could not be read is passed with a count of 0.
        MaterialPropertyBlock block(properties, properties != nullptr ? propertyCount : 0, values, values != nullptr ? floatCount : 0);
        device.SetMaterialProperties(block);
        break;
    }
    case kGfxCmd_CreateGpuProgram:
    {
        const gfxcmd::CreateGpuProgram p = Read<gfxcmd::CreateGpuProgram>(stream, 8);
        GpuProgram* program = device.CreateGpuProgram(p.source, *p.output);
        *p.result = program;
        // Orders the store of the program before the signal that follows, so the waiting client
        // reads the finished pointer.
        std::atomic_thread_fence(std::memory_order_release);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_SetShadersMainThread:
    {
        // Copied out without clearing it first (a waiting read of a block
        // below may give the record's space back to the writer).
        gfxcmd::SetShaders p;
        // If the record cannot be read, the zeroed one has only sizes of 0, so no block is read
        // for it and the call gets empty tables.
        if (const void* record = stream.GetReadDataPointer(sizeof(p), gfxstream::AlignFor(8)))
            std::memcpy(&p, record, sizeof(p));
        else
            p = gfxcmd::SetShaders{};
        const uint8_t* blocks[kShaderTypeCount] = {};
        // Stages without values have no block and keep the null pointer set above. The blocks lie
        // in stage order, so reading has to follow that order too.
        for (int i = 0; i < kShaderTypeCount; ++i)
            if (p.sizes[i] > 0)
                blocks[i] = static_cast<const uint8_t*>(stream.GetReadDataPointer(p.sizes[i], 4));
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(p.programs, p.params, blocks);
        break;
    }
    default:
        RunCommandExt(m_LastCommand.load(std::memory_order_relaxed), command, stream);
        break;
    }
}

// Geometry jobs, GPU skinning and billboard batches.
GFXSTREAM_INLINE void GfxDeviceWorker::RunGeometryCommand(int command, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_EndGeometryJobFrame:
        device.GetGeometryJobTasks().EndGeometryJobFrame(device);
        stream.ReadReleaseData();
        break;
    case kGfxCmd_SyncGeometryJob:
        device.GetGeometryJobTasks().SyncGeometryJob(device, Read<uint32_t>(stream));
        break;
    case kGfxCmd_ScheduleGeometryJobsInternal:
    {
        const gfxcmd::ScheduleGeometryJobs p = Read<gfxcmd::ScheduleGeometryJobs>(stream, 8);
        const GeometryJobInstruction* instructions =
            p.count > 0 ? static_cast<const GeometryJobInstruction*>(stream.GetReadDataPointer(p.count * sizeof(GeometryJobInstruction), 8))
                        : nullptr;
        if (instructions != nullptr)
        {
            // The client's buffers stand for the device's own.
            dynamic_array<GeometryJobInstruction> real(kMemTempAlloc);
            real.assign(instructions, instructions + p.count);
            for (GeometryJobInstruction& instruction : real)
                if (instruction.vertexBuffer != nullptr)
                    instruction.vertexBuffer = static_cast<ThreadedVertexBuffer*>(instruction.vertexBuffer)->internalBuffer;
            device.GetGeometryJobTasks().ScheduleGeometryJobs(device, reinterpret_cast<GeometryJobFunc*>(p.jobFunction), real.data(),
                                                              p.count);
        }
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateGPUSkinPoseBuffer:
        // The result is stored in the client's object, which commands later in the stream use to
        // reach the real buffer.
        Read<ThreadedGPUSkinPoseBuffer*>(stream)->internalBuffer = device.CreateGPUSkinPoseBuffer();
        break;
    case kGfxCmd_DeleteGPUSkinPoseBuffer:
    {
        ThreadedGPUSkinPoseBuffer* buffer = Read<ThreadedGPUSkinPoseBuffer*>(stream);
        if (buffer->internalBuffer != nullptr)
            device.DeleteGPUSkinPoseBuffer(buffer->internalBuffer);
        ORVIK_DELETE(buffer, kMemGfxThread);
        break;
    }
    case kGfxCmd_DynamicBatchBillboards:
    {
        // The batcher hands at most a batch's four slots; more are read and
        // dropped so that the stream stays in step.
        const void* billboards[4] = {};
        const uint32_t count = Read<uint32_t>(stream);
        for (uint32_t i = 0; i < count; ++i)
        {
            const void* billboard = Read<const void*>(stream, 8);
            if (i < 4)
                billboards[i] = billboard;
        }
        const uint32_t floatCount = Read<uint32_t>(stream);
        const void* data = ReadBufferData(stream, floatCount * static_cast<uint32_t>(sizeof(float)), false);
        // The call gets at most four billboards even if more were counted, and it is left out when
        // the data could not be gathered.
        if (data != nullptr)
            device.DynamicBatchBillboards(billboards, count < 4 ? count : 4, static_cast<const float*>(data), floatCount);
        break;
    }
    case kGfxCmd_UpdateSkinPoseBuffer:
    {
        const ThreadedGPUSkinPoseBuffer* buffer = Read<const ThreadedGPUSkinPoseBuffer*>(stream);
        const uint32_t boneCount = Read<uint32_t>(stream);
        const void* matrices = ReadBufferData(stream, boneCount * static_cast<uint32_t>(sizeof(Matrix4x4f)), false);
        device.UpdateSkinPoseBuffer(buffer->internalBuffer, static_cast<const Matrix4x4f*>(matrices), boneCount);
        break;
    }
    default:
        RunCommandExt(m_LastCommand.load(std::memory_order_relaxed), command, stream);
        break;
    }
}

// Render surfaces and targets, texture uploads and image readback.
GFXSTREAM_INLINE void GfxDeviceWorker::RunTextureCommand(int command, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_CreateRenderColorSurface:
    {
        const gfxcmd::CreateRenderColorSurface p = Read<gfxcmd::CreateRenderColorSurface>(stream, 8);
        // The handle's object is kept as a plain surface pointer, the form in which RealSurface
        // hands it to later render target commands.
        p.surface->internalHandle = static_cast<RenderSurfaceBase*>(
            device
                .CreateRenderColorSurface(p.texture, p.width, p.height, p.samples, p.depth, static_cast<TextureDimension>(p.dimension),
                                          p.format, p.createFlags)
                .object);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateRenderDepthSurface:
    {
        const gfxcmd::CreateRenderDepthSurface p = Read<gfxcmd::CreateRenderDepthSurface>(stream, 8);
        p.surface->internalHandle = static_cast<RenderSurfaceBase*>(
            device
                .CreateRenderDepthSurface(p.texture, p.width, p.height, p.samples, static_cast<TextureDimension>(p.dimension),
                                          static_cast<DepthBufferFormat>(p.depthFormat), p.createFlags)
                .object);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DestroyRenderSurface:
    {
        ClientDeviceRenderSurface* surface = Read<ClientDeviceRenderSurface*>(stream);
        // A surface without a real one has nothing to destroy on the device, but its client object
        // is deleted all the same.
        if (surface->internalHandle != nullptr)
        {
            RenderSurfaceHandle real(surface->internalHandle);
            device.DestroyRenderSurface(real);
        }
        ORVIK_DELETE(surface, kMemGfxThread);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_SetRenderTargets:
    {
        const GfxRenderTargetSetup setup = Read<GfxRenderTargetSetup>(stream, 8);
        // The client's surfaces are exchanged for the real ones only now, because the real ones
        // may have been created by commands just ahead of this one.
        device.SetRenderTargets(RealRenderTargets(setup, device));
        ReleaseReadBatched(stream);
        break;
    }
    case kGfxCmd_UploadTexture2D:
    {
        const gfxcmd::UploadTexture2D p = Read<gfxcmd::UploadTexture2D>(stream, 8);
        // Bit 0 of the upload flags has the meaning it has for buffers: the data is passed by
        // pointer. Without data the device gets null along with the size and format.
        const void* data = p.hasData != 0 ? ReadBufferData(stream, p.dataSize, (p.uploadFlags & 1) != 0) : nullptr;
        device.UploadTexture2D(p.texture, static_cast<TextureDimension>(p.dimension), static_cast<const uint8_t*>(data), p.dataSize,
                               p.width, p.height, static_cast<TextureFormat>(p.format), p.mipCount, p.uploadFlags,
                               static_cast<TextureUsageMode>(p.usageMode), static_cast<TextureColorSpace>(p.colorSpace));
        // The release waits until the device has been given the data, which may lie in the stream;
        // only then is the scratch freed, in case the data was there.
        stream.ReadReleaseData();
        ReadBufferDataComplete();
        break;
    }
    case kGfxCmd_UploadTextureSubData2D:
    {
        const gfxcmd::UploadTextureSubData2D p = Read<gfxcmd::UploadTextureSubData2D>(stream, 8);
        // Partial updates do not come by pointer, so their bytes are in the stream whatever their
        // size.
        const void* data = p.hasData != 0 ? ReadBufferData(stream, p.dataSize, false) : nullptr;
        device.UploadTextureSubData2D(p.texture, static_cast<const uint8_t*>(data), p.dataSize, p.mipLevel, p.x, p.y, p.width, p.height,
                                      static_cast<TextureFormat>(p.format), static_cast<TextureColorSpace>(p.colorSpace));
        stream.ReadReleaseData();
        ReadBufferDataComplete();
        break;
    }
    case kGfxCmd_UploadTextureCube:
    {
        const gfxcmd::UploadTextureCube p = Read<gfxcmd::UploadTextureCube>(stream, 8);
        const void* data = p.hasData != 0 ? ReadBufferData(stream, p.dataSize, (p.uploadFlags & 1) != 0) : nullptr;
        device.UploadTextureCube(p.texture, static_cast<const uint8_t*>(data), p.dataSize, p.faceDataSize, p.size,
                                 static_cast<TextureFormat>(p.format), p.mipCount, p.uploadFlags,
                                 static_cast<TextureColorSpace>(p.colorSpace));
        stream.ReadReleaseData();
        ReadBufferDataComplete();
        break;
    }
    case kGfxCmd_UploadTexture3D:
    {
        const gfxcmd::UploadTexture3D p = Read<gfxcmd::UploadTexture3D>(stream, 8);
        const void* data = p.hasData != 0 ? ReadBufferData(stream, p.dataSize, (p.uploadFlags & 1) != 0) : nullptr;
        device.UploadTexture3D(p.texture, static_cast<const uint8_t*>(data), p.dataSize, p.width, p.height, p.depth,
                               static_cast<TextureFormat>(p.format), p.mipCount, p.uploadFlags);
        stream.ReadReleaseData();
        ReadBufferDataComplete();
        break;
    }
    case kGfxCmd_CreateSparseTexture:
    {
        const gfxcmd::CreateSparseTexture p = Read<gfxcmd::CreateSparseTexture>(stream, 8);
        device.CreateSparseTexture(p.texture, p.width, p.height, static_cast<TextureFormat>(p.format), p.mipCount,
                                   static_cast<TextureColorSpace>(p.colorSpace), p.tileWidth, p.tileHeight);
        stream.ReadReleaseData();
        // The client waits for this creation, so it goes on only after the device call has
        // returned.
        Signal();
        break;
    }
    case kGfxCmd_UploadSparseTextureTile:
    {
        const gfxcmd::UploadSparseTextureTile p = Read<gfxcmd::UploadSparseTextureTile>(stream, 8);
        const void* data = p.hasData != 0 ? ReadBufferData(stream, p.dataSize, false) : nullptr;
        device.UploadSparseTextureTile(p.texture, p.tileX, p.tileY, p.mip, static_cast<const uint8_t*>(data), p.dataSize, p.pitch);
        stream.ReadReleaseData();
        ReadBufferDataComplete();
        break;
    }
    case kGfxCmd_ReadbackImage:
    {
        const gfxcmd::ReadbackImage p = Read<gfxcmd::ReadbackImage>(stream, 8);
        *p.result = device.ReadbackImage(*p.image, p.left, p.bottom, p.width, p.height, p.destX, p.destY);
        // The image and the result belong to the waiting client and have been written by now;
        // after the signal they may no longer be touched.
        stream.ReadReleaseData();
        Signal();
        break;
    }
    default:
        RunCommandExt(m_LastCommand.load(std::memory_order_relaxed), command, stream);
        break;
    }
}

// Compute buffers, programs, constant buffers and resource bindings.
GFXSTREAM_INLINE void GfxDeviceWorker::RunComputeCommand(int command, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmd_SetComputeBufferData:
    {
        const ComputeBufferID id = static_cast<ComputeBufferID>(Read<uint64_t>(stream));
        const uint64_t size = Read<uint64_t>(stream);
        const void* data = ReadStreamedBlock(stream, size);
        // A size of 0 goes with missing data, so the device does not read from a null pointer.
        device.SetComputeBufferData(id, data, data != nullptr ? size : 0);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_CreateComputeProgram:
    {
        ClientDeviceComputeProgram* program = Read<ClientDeviceComputeProgram*>(stream);
        const uint64_t size = Read<uint64_t>(stream);
        const void* code = ReadStreamedBlock(stream, size);
        // The size drops to 0 here too when there is no code, and whatever handle the device
        // returns is stored.
        program->internalHandle = device.CreateComputeProgram(static_cast<const uint8_t*>(code), code != nullptr ? size : 0);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DestroyComputeProgram:
    {
        ClientDeviceComputeProgram* program = Read<ClientDeviceComputeProgram*>(stream);
        if (program->internalHandle.IsValid())
            device.DestroyComputeProgram(program->internalHandle);
        ORVIK_DELETE(program, kMemGfxThread);
        break;
    }
    case kGfxCmd_CreateComputeConstantBuffers:
    {
        const uint32_t count = Read<uint32_t>(stream);
        ClientDeviceConstantBuffer* buffers[kGfxMaxLocalTableEntries] = {};
        uint32_t sizes[kGfxMaxLocalTableEntries] = {};
        const uint32_t used = ClampStreamCount(count, "constant buffers");
        for (uint32_t i = 0; i < count; ++i)
        {
            ClientDeviceConstantBuffer* buffer = Read<ClientDeviceConstantBuffer*>(stream);
            if (i < used)
            {
                buffers[i] = buffer;
                // A null entry keeps its slot with size 0, so that the handles returned by index
                // still match their buffers.
                sizes[i] = buffer != nullptr ? buffer->size : 0;
            }
        }
        ConstantBufferHandle handles[kGfxMaxLocalTableEntries];
        device.CreateComputeConstantBuffers(used, sizes, handles);
        for (uint32_t i = 0; i < used; ++i)
            if (buffers[i] != nullptr)
                buffers[i]->internalHandle = handles[i];
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_DestroyComputeConstantBuffers:
    {
        const uint32_t count = Read<uint32_t>(stream);
        const uint32_t used = ClampStreamCount(count, "constant buffers");
        ConstantBufferHandle handles[kGfxMaxLocalTableEntries];
        for (uint32_t i = 0; i < count; ++i)
        {
            ClientDeviceConstantBuffer* buffer = Read<ClientDeviceConstantBuffer*>(stream);
            // The handle is copied out before its client object is deleted, because the device
            // destroys the handles together after the loop.
            if (i < used && buffer != nullptr)
                handles[i] = buffer->internalHandle;
            ORVIK_DELETE(buffer, kMemGfxThread);
        }
        device.DestroyComputeConstantBuffers(used, handles);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UpdateComputeConstantBuffers:
    {
        const uint32_t count = Read<uint32_t>(stream);
        const uint32_t dirty = Read<uint32_t>(stream);
        const uint32_t used = ClampStreamCount(count, "constant buffers");
        ConstantBufferHandle handles[kGfxMaxLocalTableEntries];
        uint32_t sizes[kGfxMaxLocalTableEntries] = {}, offsets[kGfxMaxLocalTableEntries] = {};
        int bindPoints[kGfxMaxLocalTableEntries] = {};
        for (uint32_t i = 0; i < count; ++i)
        {
            const gfxcmd::ConstantBufferEntry entry = Read<gfxcmd::ConstantBufferEntry>(stream, 8);
            // The entry has been taken off the stream by now, so skipping it loses only the values
            // that have no room in the tables.
            if (i >= used)
                continue;
            if (entry.buffer != nullptr)
                handles[i] = entry.buffer->internalHandle;
            sizes[i] = entry.size;
            offsets[i] = entry.offset;
            bindPoints[i] = entry.bindPoint;
        }
        const uint64_t size = Read<uint64_t>(stream);
        // Read after the entries, as it was written. The sizes and offsets in the tables go to the
        // device along with this one block for the buffers.
        const void* data = ReadStreamedBlock(stream, size);
        device.UpdateComputeConstantBuffers(used, handles, dirty, data != nullptr ? size : 0, static_cast<const uint8_t*>(data), sizes,
                                            offsets, bindPoints);
        stream.ReadReleaseData();
        break;
    }
    case kGfxCmd_UpdateComputeResources:
        RunUpdateComputeResources(stream);
        break;
    default:
        RunCommandExt(m_LastCommand.load(std::memory_order_relaxed), command, stream);
        break;
    }
}

// Sorts a hand-written command into its family. A new command needs its label both here and in the
// family's function; if one of them is missing, that switch's default reports the command as not
// handled.
void GfxDeviceWorker::RunHandWrittenCommand(int command, ThreadedStreamBuffer& stream)
{
    // Each family of commands is a function of its own, inlined here (one
    // frame, as for a single switch).
    switch (command)
    {
    case kGfxCmd_CreateBlendState:
    case kGfxCmd_CreateDepthState:
    case kGfxCmd_CreateStencilState:
    case kGfxCmd_CreateRasterState:
        RunStateCommand(command, stream);
        break;
    case kGfxCmd_PresentFrame:
    case kGfxCmd_InsertCPUFence:
    case kGfxCmd_CaptureScreenshot:
    case kGfxCmd_Quit:
    case kGfxCmd_DynamicVBOReleaseChunk:
    case kGfxCmd_DynamicVBODrawChunk:
    case kGfxCmd_ReleaseThreadOwnership:
    case kGfxCmd_AcquireThreadOwnership:
    case kGfxCmd_BeginFrameStats:
    case kGfxCmd_EndFrameStats:
    case kGfxCmd_SynchronizeStats:
        RunFrameCommand(command, stream);
        break;
    case kGfxCmd_CreateIndexBuffer:
    case kGfxCmd_CreateVertexBuffer:
    case kGfxCmd_UpdateIndexBuffer:
    case kGfxCmd_UpdateVertexBuffer:
    case kGfxCmd_EndWriteIndices:
    case kGfxCmd_EndWriteVertices:
    case kGfxCmd_DeleteIndexBuffer:
    case kGfxCmd_DeleteVertexBuffer:
    case kGfxCmd_GetVertexDeclaration:
    case kGfxCmd_DrawBuffers:
        RunBufferCommand(command, stream);
        break;
    case kGfxCmd_CreateTextureCombiners:
    case kGfxCmd_DeleteTextureCombiners:
    case kGfxCmd_SetTextureCombiners:
    case kGfxCmd_SetMaterialProperties:
    case kGfxCmd_CreateGpuProgram:
    case kGfxCmd_SetShadersMainThread:
        RunShaderCommand(command, stream);
        break;
    case kGfxCmd_EndGeometryJobFrame:
    case kGfxCmd_SyncGeometryJob:
    case kGfxCmd_ScheduleGeometryJobsInternal:
    case kGfxCmd_CreateGPUSkinPoseBuffer:
    case kGfxCmd_DeleteGPUSkinPoseBuffer:
    case kGfxCmd_DynamicBatchBillboards:
    case kGfxCmd_UpdateSkinPoseBuffer:
        RunGeometryCommand(command, stream);
        break;
    case kGfxCmd_CreateRenderColorSurface:
    case kGfxCmd_CreateRenderDepthSurface:
    case kGfxCmd_DestroyRenderSurface:
    case kGfxCmd_SetRenderTargets:
    case kGfxCmd_UploadTexture2D:
    case kGfxCmd_UploadTextureSubData2D:
    case kGfxCmd_UploadTextureCube:
    case kGfxCmd_UploadTexture3D:
    case kGfxCmd_CreateSparseTexture:
    case kGfxCmd_UploadSparseTextureTile:
    case kGfxCmd_ReadbackImage:
        RunTextureCommand(command, stream);
        break;
    case kGfxCmd_SetComputeBufferData:
    case kGfxCmd_CreateComputeProgram:
    case kGfxCmd_DestroyComputeProgram:
    case kGfxCmd_CreateComputeConstantBuffers:
    case kGfxCmd_DestroyComputeConstantBuffers:
    case kGfxCmd_UpdateComputeConstantBuffers:
    case kGfxCmd_UpdateComputeResources:
        RunComputeCommand(command, stream);
        break;
    default:
        RunCommandExt(m_LastCommand.load(std::memory_order_relaxed), command, stream);
        break;
    }
}

// The texture, sampler, buffer and random-write binding tables of a compute
// dispatch, each cut to the local tables' size.
void GfxDeviceWorker::RunUpdateComputeResources(ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_Device;
    TextureID textures[kGfxMaxLocalTableEntries], outTextures[kGfxMaxLocalTableEntries];
    int texBindPoints[kGfxMaxLocalTableEntries] = {}, inBindPoints[kGfxMaxLocalTableEntries] = {};
    unsigned samplers[kGfxMaxLocalTableEntries] = {};
    ComputeBufferID inBuffers[kGfxMaxLocalTableEntries] = {}, outBuffers[kGfxMaxLocalTableEntries] = {};
    uint32_t outBindPoints[kGfxMaxLocalTableEntries] = {};
    const uint32_t texCount = Read<uint32_t>(stream);
    const uint32_t texUsed = ClampStreamCount(texCount, "textures");
    // Each of the four loops runs to the count in the stream, while only the entries below the
    // clamped count are kept. If they stopped early, the next table's count would be read from the
    // middle of this one.
    for (uint32_t i = 0; i < texCount; ++i)
    {
        const TextureID texture = Read<TextureID>(stream, 8);
        const int bindPoint = Read<int>(stream);
        if (i < texUsed)
        {
            textures[i] = texture;
            texBindPoints[i] = bindPoint;
        }
    }
    const uint32_t samplerCount = Read<uint32_t>(stream);
    const uint32_t samplerUsed = ClampStreamCount(samplerCount, "samplers");
    for (uint32_t i = 0; i < samplerCount; ++i)
    {
        const uint32_t sampler = Read<uint32_t>(stream);
        if (i < samplerUsed)
            samplers[i] = sampler;
    }
    const uint32_t inCount = Read<uint32_t>(stream);
    const uint32_t inUsed = ClampStreamCount(inCount, "compute buffers");
    for (uint32_t i = 0; i < inCount; ++i)
    {
        const ComputeBufferID buffer = static_cast<ComputeBufferID>(Read<uint64_t>(stream));
        const int bindPoint = Read<int>(stream);
        if (i < inUsed)
        {
            inBuffers[i] = buffer;
            inBindPoints[i] = bindPoint;
        }
    }
    const uint32_t outCount = Read<uint32_t>(stream);
    const uint32_t outUsed = ClampStreamCount(outCount, "random-write targets");
    for (uint32_t i = 0; i < outCount; ++i)
    {
        // Each random-write entry carries a buffer and a texture, and both are read and passed on
        // under the same index with one bind point.
        const ComputeBufferID buffer = static_cast<ComputeBufferID>(Read<uint64_t>(stream));
        const TextureID texture = Read<TextureID>(stream, 8);
        const uint32_t bindPoint = Read<uint32_t>(stream);
        if (i < outUsed)
        {
            outBuffers[i] = buffer;
            outTextures[i] = texture;
            outBindPoints[i] = bindPoint;
        }
    }
    // The device gets the clamped counts, which are the ones that match the filled part of the
    // tables.
    device.UpdateComputeResources(texUsed, textures, texBindPoints, samplerUsed, samplers, inUsed, inBuffers, inBindPoints, outUsed,
                                  outBuffers, outTextures, outBindPoints);
    stream.ReadReleaseData();
}

#undef GFX_WORKER_HAND_LABEL_NONE
#undef GFX_WORKER_HAND_LABEL_HAND
#undef GFX_WORKER_HAND_LABEL_REC
#undef GFX_WORKER_HAND_LABEL_REC_BATCH
#undef GFX_WORKER_HAND_LABEL_REC_NOW
#undef GFX_WORKER_HAND_LABEL_REC_WAIT
#undef GFX_WORKER_HAND_LABEL_RT
#undef GFX_WORKER_HAND_LABEL_RT_BATCH
#undef GFX_WORKER_HAND_LABEL_RT_NOW
#undef GFX_WORKER_CASE_NONE
#undef GFX_WORKER_CASE_HAND
#undef GFX_WORKER_CASE_REC
#undef GFX_WORKER_CASE_REC_BATCH
#undef GFX_WORKER_CASE_REC_NOW
#undef GFX_WORKER_CASE_REC_WAIT
#undef GFX_WORKER_CASE_RT
#undef GFX_WORKER_CASE_RT_BATCH
#undef GFX_WORKER_CASE_RT_NOW
#undef GFX_WORKER_READ_ARG
#undef GFX_WORKER_READ_ARG_
#undef GFX_WORKER_PASS_ARG
#undef GFX_WORKER_PASS_ARG_
#undef GFX_WORKER_MAX_BYTES
#undef GFX_WORKER_CASE

#include "Runtime/File/AsyncReadManager.h"

#include <mutex>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// About 20 microseconds of polling before a waiter sleeps.
const int kWaitSpinRounds = 200;
// The reading thread's look at its queue before it sleeps: a tenth of that.
const int kPollSpinRounds = 20;

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

std::atomic<AsyncReadManagerThreaded*> s_Manager{nullptr};
std::mutex s_ManagerMutex;
} // namespace

OpenFileCache::OpenFileCache() : m_UseStamps(), m_UseCounter(0) {}

File* OpenFileCache::OpenCached(const std::string& path)
{
    ++m_UseCounter;
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_UseStamps[i] != 0 && m_Paths[i] == path)
        {
            m_UseStamps[i] = m_UseCounter;
            return &m_Files[i];
        }
    }
    int slot = 0;
    for (int i = 1; i < kCacheSize; ++i)
    {
        if (m_UseStamps[i] < m_UseStamps[slot])
            slot = i;
    }
    if (m_Files[slot].IsValid())
        m_Files[slot].Close();
    if (m_Files[slot].Open(path, File::kReadPermission, File::kNormalBehavior))
    {
        m_UseStamps[slot] = m_UseCounter;
        m_Paths[slot] = path;
        return &m_Files[slot];
    }
    ErrorString(Format("Could not open file %s for read", path.c_str()));
    m_UseStamps[slot] = 0;
    m_Paths[slot].clear();
    return nullptr;
}

void OpenFileCache::ForceClose(const std::string& path)
{
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_UseStamps[i] != 0 && m_Paths[i] == path)
        {
            m_Files[i].Close();
            m_Paths[i].clear();
            m_UseStamps[i] = 0;
        }
    }
}

void OpenFileCache::ForceCloseAll()
{
    for (int i = 0; i < kCacheSize; ++i)
    {
        if (m_Files[i].IsValid())
            m_Files[i].Close();
        m_Paths[i].clear();
        m_UseStamps[i] = 0;
    }
}

AsyncReadManagerThreaded::AsyncReadManagerThreaded() : m_Queue(kMemDynamicArray)
{
    m_Queue.reserve(16);
    m_WakeUp.Create();
    m_Thread.SetName("AsyncReadManager");
    m_Thread.Run(&AsyncReadManagerThreaded::ThreadEntry, this, 0, -1);
}

AsyncReadManagerThreaded::~AsyncReadManagerThreaded()
{
    m_Thread.SignalQuit();
    m_WakeUp.Signal();
    m_Thread.WaitForExit(false);
    m_WakeUp.Destroy();
}

void AsyncReadManagerThreaded::Request(AsyncReadCommand* command)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        command->status = AsyncReadCommand::kReadInProgress;
        m_Queue.push_back(command);
        m_Queued.store(m_Queue.size(), std::memory_order_release);
    }
    m_WakeUp.Signal();
}

void AsyncReadManagerThreaded::WaitDone(AsyncReadCommand* command)
{
    // Reads of a block take microseconds: waiting a little before going to
    // sleep spares both threads a round trip through the scheduler.
    for (int spin = 0; spin < kWaitSpinRounds; ++spin)
    {
        if (command->status.load(std::memory_order_acquire) != AsyncReadCommand::kReadInProgress)
            return;
        for (int pause = 0; pause < 32; ++pause)
            CpuRelax();
    }
    m_Mutex.Lock();
    if (command->status != AsyncReadCommand::kReadInProgress)
    {
        m_Mutex.Unlock();
        return;
    }
    command->waiting = true;
    m_Mutex.Unlock();
    // The reading thread clears the flag when it signals.
    command->doneSignal.WaitForSignal();
}

void AsyncReadManagerThreaded::SetStatusInternal(AsyncReadCommand* command, int status)
{
    Mutex::AutoLock lock(m_Mutex);
    // Read before the status is written: once the requester can see the
    // final status it may destroy the command.
    const bool waiting = command->waiting;
    command->waiting = false;
    command->status = status;
    if (waiting)
        command->doneSignal.Signal();
}

void AsyncReadManagerThreaded::RequestAndWait(AsyncReadCommand& command)
{
    Request(&command);
    WaitDone(&command);
}

void AsyncReadManagerThreaded::ForceCloseFile(const std::string& path)
{
    AsyncReadCommand command;
    command.requestKind = AsyncReadCommand::kRequestCloseFile;
    command.fileName = path;
    RequestAndWait(command);
}

void AsyncReadManagerThreaded::ForceCloseAllFiles()
{
    AsyncReadCommand command;
    command.requestKind = AsyncReadCommand::kRequestCloseAllFiles;
    RequestAndWait(command);
}

void* AsyncReadManagerThreaded::ThreadEntry(void* self)
{
    static_cast<AsyncReadManagerThreaded*>(self)->ThreadBody();
    return nullptr;
}

void AsyncReadManagerThreaded::ThreadBody()
{
    dynamic_array<AsyncReadCommand*> work(kMemFile);
    work.reserve(16);
    for (;;)
    {
        // Work found while polling leaves its wake-up signal behind; the pass
        // it later causes finds an empty queue and does nothing.
        if (!PollForWork())
            m_WakeUp.WaitForSignal();
        // Read before taking the queue: everything requested before the quit
        // is served on this pass.
        const bool quit = m_Thread.IsQuitSignaled();
        {
            Mutex::AutoLock lock(m_Mutex);
            work.assign(m_Queue.begin(), m_Queue.end());
            m_Queue.clear();
            m_Queued.store(0, std::memory_order_relaxed);
        }
        for (AsyncReadCommand* command : work)
            Serve(command);
        work.clear();
        if (quit)
            break;
    }
}

// A reader that waits for each block asks for the next one right after: a
// short look at the queue before sleeping saves it a wake-up per block. Only
// a short one: a reader that reads ahead parses its block meanwhile, and a
// longer look finds nothing while it takes a core from the reader on a
// machine with few of them.
bool AsyncReadManagerThreaded::PollForWork() const
{
    for (int spin = 0; spin < kPollSpinRounds; ++spin)
    {
        if (m_Queued.load(std::memory_order_acquire) != 0)
            return true;
        for (int pause = 0; pause < 32; ++pause)
            CpuRelax();
    }
    return false;
}

void AsyncReadManagerThreaded::Serve(AsyncReadCommand* command)
{
    int status = AsyncReadCommand::kReadFailed;
    switch (command->requestKind)
    {
    case AsyncReadCommand::kRequestCloseAllFiles:
        m_Cache.ForceCloseAll();
        status = AsyncReadCommand::kReadCompleted;
        break;
    case AsyncReadCommand::kRequestCloseFile:
        m_Cache.ForceClose(command->fileName);
        status = AsyncReadCommand::kReadCompleted;
        break;
    case AsyncReadCommand::kRequestRead:
        if (File* file = m_Cache.OpenCached(command->fileName))
        {
            if (command->offset <= static_cast<uint64_t>(INT64_MAX) && command->size <= static_cast<uint64_t>(INT64_MAX))
            {
                const int64_t size = static_cast<int64_t>(command->size);
                const int64_t got = size == 0 ? 0 : file->Read(static_cast<int64_t>(command->offset), command->buffer, size);
                if (got == size)
                    status = AsyncReadCommand::kReadCompleted;
            }
        }
        break;
    default:
        break;
    }
    SetStatusInternal(command, status);
}

void InitializeAsyncReadManager()
{
    GetAsyncReadManager();
}

void CleanupAsyncReadManager()
{
    std::lock_guard<std::mutex> lock(s_ManagerMutex);
    AsyncReadManagerThreaded* manager = s_Manager.exchange(nullptr, std::memory_order_acq_rel);
    if (manager != nullptr)
        ORVIK_DELETE(manager, kMemFile);
}

AsyncReadManagerThreaded& GetAsyncReadManager()
{
    AsyncReadManagerThreaded* manager = s_Manager.load(std::memory_order_acquire);
    if (manager == nullptr)
    {
        std::lock_guard<std::mutex> lock(s_ManagerMutex);
        manager = s_Manager.load(std::memory_order_acquire);
        if (manager == nullptr)
        {
            manager = ORVIK_NEW(AsyncReadManagerThreaded, kMemFile)();
            s_Manager.store(manager, std::memory_order_release);
        }
    }
    return *manager;
}

void AsyncReadRequest(AsyncReadCommand* command)
{
    GetAsyncReadManager().Request(command);
}

void AsyncReadWaitDone(AsyncReadCommand* command)
{
    // Nothing to wait for when never requested; no manager is created for it.
    if (command->status != AsyncReadCommand::kReadInProgress)
        return;
    GetAsyncReadManager().WaitDone(command);
}

void AsyncReadForceCloseFile(const std::string& path)
{
    GetAsyncReadManager().ForceCloseFile(path);
}

void AsyncReadForceCloseAllFiles()
{
    GetAsyncReadManager().ForceCloseAllFiles();
}

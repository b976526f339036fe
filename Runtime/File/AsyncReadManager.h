// Asynchronous reads of byte ranges of files, served first in first out by
// one thread, "AsyncReadManager", which keeps up to five files open. The
// requester owns each command and keeps it alive until it is no longer in
// progress. Offsets and sizes are 64-bit.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "PlatformDependent/Linux/Foundation/PlatformSemaphore.h"
#include "Runtime/File/File.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

struct AsyncReadCommand
{
    enum Status
    {
        kReadCompleted = 0,
        kReadInProgress = 1,
        kReadFailed = 2,
        kReadNotRequested = 3, // and above: not yet requested
    };
    enum RequestKind
    {
        kRequestRead = 0,
        kRequestCloseFile = 1,
        kRequestCloseAllFiles = 2,
    };

    AsyncReadCommand() { doneSignal.Create(); }
    ~AsyncReadCommand() { doneSignal.Destroy(); }
    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    std::string fileName;
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    // Written by the reading thread, read by the requester without a lock.
    std::atomic<int> status{kReadNotRequested};
    int requestKind = kRequestRead;
    // Set (under the manager's mutex) by a thread blocked in a wait.
    bool waiting = false;
    PlatformSemaphore doneSignal;
};

// Up to five files kept open for reading, the least recently used replaced.
class OpenFileCache
{
public:
    enum
    {
        kCacheSize = 5
    };

    OpenFileCache();
    ~OpenFileCache() { ForceCloseAll(); }
    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;

    // The open file for the path, opening it when needed; null (with an
    // error) when it cannot be opened.
    File* OpenCached(const std::string& path);
    void ForceClose(const std::string& path);
    void ForceCloseAll();

private:
    File m_Files[kCacheSize];
    std::string m_Paths[kCacheSize];
    uint64_t m_UseStamps[kCacheSize]; // 0 for a free slot
    uint64_t m_UseCounter;
};

class AsyncReadManagerThreaded
{
public:
    // Starts the reading thread.
    AsyncReadManagerThreaded();
    // Serves what is queued at this moment, then ends the thread.
    ~AsyncReadManagerThreaded();
    AsyncReadManagerThreaded(const AsyncReadManagerThreaded&) = delete;
    AsyncReadManagerThreaded& operator=(const AsyncReadManagerThreaded&) = delete;

    void Request(AsyncReadCommand* command);
    void WaitDone(AsyncReadCommand* command);
    // Return once the reading thread has done the closing.
    void ForceCloseFile(const std::string& path);
    void ForceCloseAllFiles();
    void SetStatusInternal(AsyncReadCommand* command, int status);

private:
    static void* ThreadEntry(void* self);
    void ThreadBody();
    void Serve(AsyncReadCommand* command);
    bool PollForWork() const;
    void RequestAndWait(AsyncReadCommand& command);

    dynamic_array<AsyncReadCommand*> m_Queue;
    // The queue's size, for the reading thread to look at without the mutex.
    std::atomic<size_t> m_Queued{0};
    Mutex m_Mutex;
    Thread m_Thread;
    PlatformSemaphore m_WakeUp;
    OpenFileCache m_Cache;
};

void InitializeAsyncReadManager();
void CleanupAsyncReadManager();
// The manager, created on first use.
AsyncReadManagerThreaded& GetAsyncReadManager();

// Queues the command (status becomes in progress) and returns at once.
void AsyncReadRequest(AsyncReadCommand* command);
// Returns once the command is no longer in progress.
void AsyncReadWaitDone(AsyncReadCommand* command);
// Closes any handle the read service keeps open for the file.
void AsyncReadForceCloseFile(const std::string& path);
void AsyncReadForceCloseAllFiles();

// A memory file system that records which files are opened and read, and on
// which thread, and can hold opens back until released.
#pragma once

#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <string>
#include <vector>

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

// Each open is logged, counts itself as held, and waits on the shared condition variable until the
// gate is open; only then does it reach the memory file system. Reads are logged with the name of
// the calling thread and never wait at the gate. One mutex guards the gate, the held count and the
// three logs. The usual order is CloseGate, start the work on another thread, WaitForHeldOpen,
// then OpenGate.
class RecordingFileSystem : public MemoryFileSystem
{
public:
    explicit RecordingFileSystem(const char* root) : MemoryFileSystem(root) { GetFileSystem().MountHandler(this); }
    ~RecordingFileSystem() override { GetFileSystem().UnmountHandler(this); }

    void AddFile(const std::string& path, const std::string& contents)
    {
        FileAccessor file;
        uint64_t written = 0;
        file.Open(FileSystemEntry(path.c_str(), this), kWritePermission);
        file.Write(contents.size(), contents.data(), written);
    }

    void CloseGate()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open = false;
    }
    void OpenGate()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open = true;
        m_Changed.notify_all();
    }
    // Waits until an open is held at the gate.
    void WaitForHeldOpen()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // With the gate open, Open raises and lowers m_Held without letting go of the mutex, so
        // this wait sees only opens that are really blocked.
        m_Changed.wait(lock, [this] { return m_Held > 0; });
    }

    std::vector<std::string> Opens()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Opens;
    }
    std::vector<std::string> Reads()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Reads;
    }
    std::vector<std::string> ReadThreads()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_ReadThreads;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Opens.clear();
        m_Reads.clear();
        m_ReadThreads.clear();
    }

    bool Open(FileEntryData& entry, FilePermission permission, FileAutoBehavior behavior) override
    {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Opens.push_back(entry.m_Path);
            ++m_Held;
            m_Changed.notify_all();
            m_Changed.wait(lock, [this] { return m_Open; });
            --m_Held;
        }
        // The lock is already dropped here, so a slow open does not keep other threads from
        // logging.
        return MemoryFileSystem::Open(entry, permission, behavior);
    }

    bool Read(FileEntryData& entry, uint64_t position, uint64_t size, void* buffer, uint64_t& actual) override
    {
        // Zero-filled, so a lookup that writes nothing leaves an empty name.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Path and thread name are pushed under one lock, so entry i of m_Reads and entry i of
            // m_ReadThreads describe the same read.
            m_Reads.push_back(entry.m_Path);
            m_ReadThreads.push_back(name);
        }
        return MemoryFileSystem::Read(entry, position, size, buffer, actual);
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_Open = true;
    int m_Held = 0;
    std::vector<std::string> m_Opens;
    std::vector<std::string> m_Reads;
    std::vector<std::string> m_ReadThreads;
};

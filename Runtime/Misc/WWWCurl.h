// The download over libcurl: one worker thread per transfer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Misc/WWW.h"

class WWWCurl : public WWW
{
public:
    WWWCurl(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, const Hash128& cacheVersion,
            uint32_t crc);
    ~WWWCurl() override;

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() const override { return m_PartialData; }
    size_t GetSize() override;
    size_t GetPartialSize() const override { return m_PartialSize.load(std::memory_order_acquire); }
    double GetETA() const override;
    void LockPartialData() override { m_Mutex.Lock(); }
    void UnlockPartialData() override { m_Mutex.Unlock(); }
    void Cancel() override;
    float GetProgress() const override { return m_Progress.load(std::memory_order_relaxed); }
    float GetUploadProgress() const override { return m_UploadProgress.load(std::memory_order_relaxed); }
    std::string GetError() override;
    const char* GetUrl() const override { return m_Url.c_str(); }
    std::string GetResponseHeaders() override;
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    int GetType() const override { return kWWWTypeCurl; }
    void SetThreadPriority(ThreadPriority priority) override;
    bool IsDownloadingDone() const override { return !m_Thread.IsRunning(); }

    // Stops the transfer at once: a transfer waiting for the network wakes
    // and ends, whatever the server does.
    void AbortTransfer();

    // The number of times the body buffer was allocated or moved.
    int GetBufferAllocationCount() const { return m_BufferAllocations.load(); }
    // The body buffer's allocated size.
    uint64_t GetCapacity() const { return m_Capacity; }
    // How far into the body buffer the prefault thread has made the pages
    // present (0 when it has not run for this buffer).
    uint64_t GetPrefaultedSize() const { return m_PrefaultedSize.load(); }
    // The prefault thread has gone as far ahead as it may and waits for bytes.
    bool IsPrefaultWaiting() const { return m_PrefaultWakeAt.load() != UINT64_MAX; }

    static size_t WriteCallback(char* data, size_t size, size_t count, void* download);
    static size_t HeaderCallback(char* data, size_t size, size_t count, void* download);
    static size_t ReadCallback(char* buffer, size_t size, size_t count, void* download);
    static int ProgressCallback(void* download, int64_t totalDown, int64_t nowDown, int64_t totalUp, int64_t nowUp);
    static void* WWW_ThreadEntryPoint(void* download);

    // Redirects followed before a transfer fails.
    enum
    {
        kMaxRedirects = 20
    };

private:
    friend void AbortAllDownloads();
    void RunTransfer();
    int GetURL(const char* url);
    // Runs the transfer of the easy handle until it ends or is aborted.
    int PerformTransfer(void* curl);
    // Waits for the worker to end; a quit request cancels the transfer
    // first, so that the wait ends promptly.
    void WaitForWorker();
    size_t AppendBytes(const char* data, size_t length);
    // Moves the body buffer to the new capacity (under m_Mutex); false, with
    // the buffer unchanged, when the memory is not there or the size is over
    // the limit.
    bool ResizeBufferLocked(uint64_t capacity);
    // A large body buffer's pages are made present by a thread of its own
    // ("WWWPrefault") a bounded distance ahead of the received bytes, so that
    // clearing fresh memory overlaps the transfer. Started and stopped by the
    // worker only; stopped before the buffer moves and when the transfer ends.
    void StartPrefault();
    void StopPrefault();
    static void* PrefaultThreadEntry(void* download);
    void RunPrefault();
    // After the received size grew to `size`: wakes the prefault thread when
    // it waits for that much.
    void WakePrefault(uint64_t size)
    {
        if (size >= m_PrefaultWakeAt.load())
            WakePrefaultSlow();
    }
    void WakePrefaultSlow();

    uint64_t m_Capacity = 0;
    struct curl_slist* m_HeaderList = nullptr;
    Mutex m_Mutex;
    std::atomic<uint64_t> m_PartialSize{0};
    uint8_t* m_PartialData = nullptr;
    std::atomic<bool> m_Abort{false};
    std::atomic<float> m_Progress{0.0f};
    std::atomic<float> m_UploadProgress{0.0f};
    std::atomic<double> m_ETA;
    double m_StartTime;
    char* m_PostData = nullptr;
    int m_PostLength = -1;
    int m_PostOffset = 0;
    WWWHeaders m_Headers;
    Thread m_Thread;
    std::string m_Url;
    char m_ErrorBuffer[256];
    // libcurl's error text, copied from m_ErrorBuffer once the transfer ended.
    std::string m_TransferError;
    std::atomic<bool> m_TransferFailed{false};
    // Credentials of the proxy setting in use, masked in every error text.
    std::vector<std::string> m_ProxySecrets;
    std::atomic<int> m_BufferAllocations{0};
    // The prefault thread and the buffer it works on (fixed while it runs).
    Thread m_PrefaultThread;
    bool m_PrefaultStarted = false;
    uint8_t* m_PrefaultData = nullptr;
    uint64_t m_PrefaultCapacity = 0;
    std::atomic<uint64_t> m_PrefaultedSize{0};
    // The received size the waiting prefault thread wants to be woken at.
    std::atomic<uint64_t> m_PrefaultWakeAt{UINT64_MAX};
    std::atomic<bool> m_PrefaultStop{false};
    std::mutex m_PrefaultMutex;
    std::condition_variable m_PrefaultWake;
    // The transfer's multi handle while it runs (for the wake-up of an abort).
    std::mutex m_TransferMutex;
    void* m_Multi = nullptr;
    // Set and signalled when the worker's entry returns.
    std::mutex m_WorkerMutex;
    std::condition_variable m_WorkerEnded;
    bool m_WorkerDone = false;
};

// Aborts every running transfer and waits for its worker (engine shutdown:
// no worker thread outlives the engine, whoever still holds its download).
void AbortAllDownloads();

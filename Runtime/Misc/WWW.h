// Downloads: one HTTP(S) request or "file://" read whose response body
// collects in memory while a worker thread runs the transfer. When the first
// bytes carry a web-stream header the body also feeds an OrvikWebStream as it
// arrives. Downloads are reference counted; the last Release aborts an
// unfinished transfer and waits for its worker.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Hash128.h"

class Object;
class OrvikWebStream;

class WWW
{
public:
    typedef std::map<std::string, std::string> WWWHeaders;
    typedef void RequestCallback(Object* object, void* userData);
    typedef void CleanupCallback(void* userData);

    enum Type
    {
        kWWWTypeCurl = 0,
        kWWWTypeCached = 2
    };

    // A new download holding one reference; its transfer starts before this
    // returns. postLength -1: no body (a GET).
    static WWW* Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached = false,
                       const Hash128& cacheVersion = Hash128(), uint32_t crc = 0);

    void Retain();
    void Release();

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() const = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() const = 0;
    virtual double GetETA() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    virtual float GetProgress() const = 0;
    virtual float GetUploadProgress() const = 0;
    // Empty when there is none.
    virtual std::string GetError() = 0;
    virtual void SetError(const std::string& error);
    virtual const char* GetUrl() const = 0;
    virtual std::string GetResponseHeaders() = 0;
    virtual bool HasDownloadedOrMayBlock() = 0;
    virtual void BlockUntilDone() = 0;
    virtual int GetSecurityPolicy() const { return 1; }
    virtual int GetType() const = 0;
    virtual OrvikWebStream* GetOrvikWebStream() const;
    virtual bool IsCached() const;
    virtual void SetThreadPriority(ThreadPriority priority) = 0;
    virtual ~WWW();
    virtual bool IsDownloadingDone() const = 0;

    bool IsDone() const;
    // The priority new worker and web-stream threads start with.
    ThreadPriority GetThreadPriority() const { return m_ThreadPriority.load(); }
    void FeedOrvikWebStream(bool last);
    uint64_t GetEstimatedDownloadSize() const;
    std::string GetCachedErrorString() { return GetError(); }

    // Calls the function on the main thread once the download is done (a
    // delayed call on the object, checked every frame).
    void CallWhenDone(RequestCallback* callback, Object* object, void* userData, CleanupCallback* cleanup);

    // Reads the last status line of the response headers; 400 or more sets
    // the error to the line's text after its first blank.
    bool SetErrorFromResponseHeaders();

    // The largest body a download accepts (a server's Content-Length included);
    // larger ones fail with "WWW: out of memory". 2 GiB by default.
    static void SetMaxBodySize(uint64_t bytes);
    static uint64_t GetMaxBodySize();

protected:
    WWW(bool cached, const Hash128& cacheVersion, uint32_t crc);
    // The error set by SetError (under its lock).
    std::string GetSetError() const;

    OrvikWebStream* m_WebStream = nullptr;
    bool m_WebStreamHeaderChecked = false;
    uint64_t m_BytesFedToWebStream = 0;
    bool m_Cached;
    Hash128 m_CacheVersion;
    uint32_t m_RequestedCRC;
    // Set on the main thread, read by the worker when it makes the web stream.
    std::atomic<ThreadPriority> m_ThreadPriority{kNormalPriority};
    // Every response header line received, each followed by "\r\n".
    std::string m_ResponseHeaders;
    // Where the last status line starts in m_ResponseHeaders.
    size_t m_LastStatusLine = 0;
    // The expected body size from the response (0 when unknown).
    std::atomic<uint64_t> m_ContentLength{0};

private:
    mutable Mutex m_ErrorMutex;
    std::string m_Error;
    std::atomic<int> m_RefCount{1};
};

// The delayed call of CallWhenDone (also the coroutine hook's wait call,
// installed at runtime initialization: a coroutine that yields a download
// resumes once it is done) (its user data is a WWWDelayCall).
struct WWWDelayCall
{
    WWW* download;
    WWW::RequestCallback* callback;
    Object* object;
    void* userData;
    WWW::CleanupCallback* cleanup;

    static void Callback(Object* object, void* userData);
    static void Cleanup(void* userData);
    static bool MatchForCancel(void* recordUserData, void* userData);
};

// The User-Agent every request sends.
extern const char* const kWWWUserAgent;
extern const char* const kWWWOrvikVersion;

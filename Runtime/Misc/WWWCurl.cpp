#include "Runtime/Misc/WWWCurl.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <vector>

#include <curl/curl.h>
#include <sys/mman.h>

#include "PlatformDependent/Linux/Foundation/ProxySettings.h"
#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
std::once_flag s_CurlGlobalInit;

// The proxy text as printed: a "user:password@" part is masked.
std::string MaskProxyCredentials(const std::string& proxy)
{
    size_t at = proxy.rfind('@');
    if (at == std::string::npos)
        return proxy;
    size_t scheme = proxy.find("://");
    size_t start = scheme != std::string::npos && scheme < at ? scheme + 3 : 0;
    return proxy.substr(0, start) + "***@" + proxy.substr(at + 1);
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// Replaces every occurrence of `secret` in `text` by "***".
void MaskText(std::string& text, const std::string& secret)
{
    if (secret.empty())
        return;
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3))
        text.replace(at, secret.size(), "***");
}

// The credentials a proxy setting carries: the whole "user:password" part
// before its last '@', and the password alone.
void AddProxySecrets(const std::string& proxy, std::vector<std::string>& secrets)
{
    const size_t at = proxy.rfind('@');
    if (at == std::string::npos)
        return;
    const size_t scheme = proxy.find("://");
    const size_t start = scheme != std::string::npos && scheme < at ? scheme + 3 : 0;
    const std::string credentials = proxy.substr(start, at - start);
    secrets.push_back(credentials);
    const size_t colon = credentials.find(':');
    if (colon != std::string::npos && colon + 1 < credentials.size())
        secrets.push_back(credentials.substr(colon + 1));
}

// The scheme of a URL ("http" for "HTTP://host/"), lower case; empty when the
// URL names none.
std::string UrlScheme(const std::string& url)
{
    const size_t end = url.find("://");
    if (end == std::string::npos || end == 0)
        return std::string();
    std::string scheme;
    for (size_t i = 0; i < end; ++i)
    {
        const char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::string();
        scheme += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

// Bodies this large sit on huge-page boundaries and ask for huge pages: the
// first write to fresh memory then faults once per huge page instead of once
// per small page.
const uint64_t kHugePageSize = uint64_t(2) << 20;
const uint64_t kHugeBodySize = 2 * kHugePageSize;
// Bodies this large get a prefault thread; it runs at most kPrefaultAhead
// past the received bytes (a Content-Length the server does not honour
// commits no more than that), a piece of kPrefaultPiece at a time.
const uint64_t kPrefaultBodySize = uint64_t(32) << 20;
const uint64_t kPrefaultAhead = uint64_t(64) << 20;
const uint64_t kPrefaultPiece = uint64_t(4) << 20;
const uint64_t kSmallPageSize = 4096;
// libcurl's receive buffer (its default is 16 KiB).
const long kReceiveBufferSize = 128 * 1024;

// Asks for huge pages over the whole huge pages of [data, data + size).
void AdviseHugePages(uint8_t* data, uint64_t size)
{
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + kHugePageSize - 1) & ~uintptr_t(kHugePageSize - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~uintptr_t(kHugePageSize - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// The longest a transfer sleeps between looks at its abort flag when nothing
// wakes it (an abort does).
const int kTransferPollMilliseconds = 1000;
// The longest slice of a wait for a worker between looks for a quit request.
const std::chrono::milliseconds kQuitCheckSlice(50);

// Every download whose worker was started, until it is destroyed.
Mutex s_LiveDownloadsMutex;
std::vector<WWWCurl*> s_LiveDownloads;

RegisterRuntimeInitializeAndCleanup s_LiveDownloadsCleanup(nullptr, AbortAllDownloads);
} // namespace

void AbortAllDownloads()
{
    Mutex::AutoLock lock(s_LiveDownloadsMutex);
    for (WWWCurl* download : s_LiveDownloads)
        download->AbortTransfer();
    for (WWWCurl* download : s_LiveDownloads)
        download->m_Thread.WaitForExit();
}

WWWCurl::WWWCurl(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, const Hash128& cacheVersion,
                 uint32_t crc)
    : WWW(cached, cacheVersion, crc), m_ETA(std::numeric_limits<double>::infinity()), m_StartTime(GetTimeSinceStartup()),
      m_Url(url != nullptr ? url : "")
{
    m_ErrorBuffer[0] = '\0';
    std::call_once(s_CurlGlobalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (postData == nullptr && postLength > 0)
    {
        SetError("Internal error when creating request. Post data is NULL but length is larger than 0");
        m_Progress = 1.0f;
        return;
    }
    if (postData != nullptr && postLength == 0)
    {
        SetError("Error when creating request. POST request with a zero-sized post buffer is not supported.");
        m_Progress = 1.0f;
        return;
    }
    // Downloads speak HTTP and HTTPS; a local "file://" read is allowed as
    // the first request only (never as a redirect's target).
    const std::string scheme = UrlScheme(m_Url);
    if (!scheme.empty() && scheme != "http" && scheme != "https" && scheme != "file")
    {
        SetError("Unsupported URL scheme \"" + scheme + "\": downloads use http, https or file (a redirect http or https only)");
        m_Progress = 1.0f;
        return;
    }
    m_Headers = headers;
    if (postData != nullptr && postLength > 0)
    {
        m_PostData = static_cast<char*>(ORVIK_MALLOC(kMemNetwork, size_t(postLength)));
        std::memcpy(m_PostData, postData, size_t(postLength));
        m_PostLength = postLength;
    }
    {
        Mutex::AutoLock lock(s_LiveDownloadsMutex);
        s_LiveDownloads.push_back(this);
    }
    m_Thread.SetName("WWW");
    m_Thread.Run(WWW_ThreadEntryPoint, this, 0, -1);
}

WWWCurl::~WWWCurl()
{
    {
        Mutex::AutoLock lock(s_LiveDownloadsMutex);
        s_LiveDownloads.erase(std::remove(s_LiveDownloads.begin(), s_LiveDownloads.end(), this), s_LiveDownloads.end());
    }
    AbortTransfer();
    m_Thread.WaitForExit();
    OrvikWebStream* stream = GetOrvikWebStream();
    if (stream != nullptr)
        stream->AbortThreadDecompression();
    if (m_PartialData != nullptr)
        ORVIK_FREE(kMemNetwork, m_PartialData);
    if (m_PostData != nullptr)
        ORVIK_FREE(kMemNetwork, m_PostData);
    if (m_HeaderList != nullptr)
        curl_slist_free_all(m_HeaderList);
}

void* WWWCurl::WWW_ThreadEntryPoint(void* userData)
{
    WWWCurl& download = *static_cast<WWWCurl*>(userData);
    download.RunTransfer();
    // Waiters look at this; the object stays until they have joined the thread.
    std::lock_guard<std::mutex> lock(download.m_WorkerMutex);
    download.m_WorkerDone = true;
    download.m_WorkerEnded.notify_all();
    return nullptr;
}

void WWWCurl::RunTransfer()
{
    WWWCurl& download = *this;
    int result = download.GetURL(download.m_Url.c_str());
    download.StopPrefault();
    if (result != CURLE_OK || !download.GetSetError().empty())
    {
        {
            Mutex::AutoLock lock(download.m_Mutex);
            download.m_TransferError = download.m_ErrorBuffer;
            if (download.m_TransferError.empty() && result != CURLE_OK)
                download.m_TransferError = curl_easy_strerror(CURLcode(result));
            // libcurl quotes a proxy setting it cannot parse whole.
            for (const std::string& secret : download.m_ProxySecrets)
                MaskText(download.m_TransferError, secret);
        }
        download.m_TransferFailed.store(true);
        // A web stream that got part of the data ends too: it fails on the
        // missing bytes, so that the download counts as done.
        OrvikWebStream* stream = download.GetOrvikWebStream();
        if (stream != nullptr)
            stream->FeedDownloadData(nullptr, 0, true);
        return;
    }
    if (!download.m_Abort.load())
        download.FeedOrvikWebStream(true);
}

void WWWCurl::AbortTransfer()
{
    m_Abort.store(true);
    std::lock_guard<std::mutex> lock(m_TransferMutex);
    if (m_Multi != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(m_Multi));
}

int WWWCurl::PerformTransfer(void* easy)
{
    CURL* curl = static_cast<CURL*>(easy);
    CURLM* multi = curl_multi_init();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
    {
        curl_multi_cleanup(multi);
        return CURLE_FAILED_INIT;
    }
    {
        std::lock_guard<std::mutex> lock(m_TransferMutex);
        m_Multi = multi;
    }
    // libcurl's callbacks look at the abort flag while data moves; this loop
    // looks at it whenever the transfer waits, and an abort wakes the wait.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;)
    {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
        {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0)
        {
            int queued = 0;
            result = CURLE_FAILED_INIT;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued))
            {
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            }
            break;
        }
        if (m_Abort.load())
            break;
        if (curl_multi_poll(multi, nullptr, 0, kTransferPollMilliseconds, nullptr) != CURLM_OK)
        {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_TransferMutex);
        m_Multi = nullptr;
    }
    curl_multi_remove_handle(multi, curl);
    curl_multi_cleanup(multi);
    return result;
}

int WWWCurl::GetURL(const char* url)
{
    CURL* curl = curl_easy_init();
    CURLcode result = CURLE_FAILED_INIT;
    if (curl != nullptr)
    {
        curl_easy_setopt(curl, CURLOPT_URL, url);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteCallback);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Larger reads than libcurl's default: fewer system calls and
        // callbacks per body.
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "identity");
        if (m_PostData != nullptr)
        {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(m_PostLength));
            curl_easy_setopt(curl, CURLOPT_READDATA, this);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadCallback);
            m_PostOffset = 0;
            char length[16];
            std::snprintf(length, sizeof(length), "%d", m_PostLength);
            m_Headers["Content-Length"] = length;
        }
        if (!m_Headers.empty())
        {
            if (m_HeaderList != nullptr)
                curl_slist_free_all(m_HeaderList);
            m_HeaderList = nullptr;
            // std::map keeps the names in ascending byte order.
            for (const auto& header : m_Headers)
                m_HeaderList = curl_slist_append(m_HeaderList, (header.first + ": " + header.second).c_str());
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_HeaderList);
        }
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(kMaxRedirects));
        // HTTP and HTTPS only, for the first request and every redirect; the
        // first may be a local file, a redirect never.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, UrlScheme(m_Url) == "file" ? "http,https,file" : "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_DEFAULT_PROTOCOL, "http");
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_ErrorBuffer);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, kWWWUserAgent);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, HeaderCallback);

        const char* proxyServer = std::getenv("ORVIK_PROXYSERVER");
        if (proxyServer != nullptr)
        {
            printf_console("Setting up proxyserver from ORVIK_PROXYSERVER environment variable. Setting to: %s\n",
                           MaskProxyCredentials(proxyServer).c_str());
            curl_easy_setopt(curl, CURLOPT_PROXY, proxyServer);
            AddProxySecrets(proxyServer, m_ProxySecrets);
        }
        else
        {
            std::string proxy, credentials;
            if (GetProxyForURL(m_Url, proxy, credentials))
            {
                curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
                AddProxySecrets(proxy, m_ProxySecrets);
                if (!credentials.empty())
                {
                    curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, credentials.c_str());
                    AddProxySecrets(credentials + "@", m_ProxySecrets);
                }
            }
            else
            {
                // No proxy (an empty text also keeps libcurl from reading
                // the environment again).
                curl_easy_setopt(curl, CURLOPT_PROXY, "");
            }
        }
        result = CURLcode(PerformTransfer(curl));
        curl_easy_cleanup(curl);
    }
    m_Progress.store(1.0f);
    m_UploadProgress.store(1.0f);
    m_ETA.store(0.0);
    return result;
}

bool WWWCurl::ResizeBufferLocked(uint64_t capacity)
{
    if (capacity > GetMaxBodySize())
    {
        ErrorString("WWW: out of memory");
        return false;
    }
    StopPrefault();
    const bool huge = capacity >= kHugeBodySize;
    void* moved = realloc_internal(m_PartialData, size_t(capacity), huge ? int(kHugePageSize) : 16, kMemNetwork,
                                   kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (moved == nullptr)
    {
        ErrorString("WWW: out of memory");
        return false;
    }
    m_PartialData = static_cast<uint8_t*>(moved);
    m_Capacity = capacity;
    if (huge)
        AdviseHugePages(m_PartialData, capacity);
    m_BufferAllocations.fetch_add(1);
    if (capacity >= kPrefaultBodySize)
        StartPrefault();
    return true;
}

void WWWCurl::StartPrefault()
{
    m_PrefaultData = m_PartialData;
    m_PrefaultCapacity = m_Capacity;
    m_PrefaultedSize.store(0);
    m_PrefaultStop.store(false);
    m_PrefaultThread.SetName("WWWPrefault");
    m_PrefaultThread.SetPriority(m_ThreadPriority.load());
    m_PrefaultThread.Run(PrefaultThreadEntry, this, 0, -1);
    m_PrefaultStarted = true;
}

void WWWCurl::StopPrefault()
{
    if (!m_PrefaultStarted)
        return;
    m_PrefaultStarted = false;
    {
        std::lock_guard<std::mutex> lock(m_PrefaultMutex);
        m_PrefaultStop.store(true);
    }
    m_PrefaultWake.notify_one();
    m_PrefaultThread.WaitForExit();
}

void WWWCurl::WakePrefaultSlow()
{
    {
        std::lock_guard<std::mutex> lock(m_PrefaultMutex);
        m_PrefaultWakeAt.store(UINT64_MAX);
    }
    m_PrefaultWake.notify_one();
}

void* WWWCurl::PrefaultThreadEntry(void* download)
{
    static_cast<WWWCurl*>(download)->RunPrefault();
    return nullptr;
}

void WWWCurl::RunPrefault()
{
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_PrefaultData);
    // A last page the buffer only partly covers is left to the writer.
    const uintptr_t bufferEnd = (base + m_PrefaultCapacity) & ~uintptr_t(kSmallPageSize - 1);
    uint64_t done = 0;
    while (!m_PrefaultStop.load())
    {
        const ThreadPriority priority = m_ThreadPriority.load();
        if (priority != m_PrefaultThread.GetPriority())
            m_PrefaultThread.SetPriority(priority);
        // Pages below the received size are written already.
        const uint64_t received = m_PartialSize.load();
        const uint64_t from = std::max(done, received);
        const uintptr_t start = (base + from + kSmallPageSize - 1) & ~uintptr_t(kSmallPageSize - 1);
        if (start >= bufferEnd)
            break;
        const uintptr_t windowEnd = (base + received + kPrefaultAhead) & ~uintptr_t(kSmallPageSize - 1);
        const uintptr_t end = std::min({start + kPrefaultPiece, windowEnd, bufferEnd});
        if (end > start)
        {
            // Pages already present stay as they are, with the writer's bytes.
            if (madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE) != 0 && errno != EINTR)
                break; // not supported here, or no memory: the writer faults the pages in itself
            done = end - base;
            m_PrefaultedSize.store(done);
            continue;
        }
        // The window is used up: wait until the bytes received allow a piece more.
        const uint64_t wakeAt = from + kPrefaultPiece - kPrefaultAhead;
        std::unique_lock<std::mutex> lock(m_PrefaultMutex);
        m_PrefaultWakeAt.store(wakeAt);
        // Sequentially consistent with the writer, which stores the size and
        // then reads the mark: one of the two sees the other's value.
        m_PrefaultWake.wait(lock, [&] { return m_PrefaultStop.load() || m_PartialSize.load() >= wakeAt; });
        m_PrefaultWakeAt.store(UINT64_MAX);
    }
}

size_t WWWCurl::AppendBytes(const char* data, size_t length)
{
    const uint64_t size = m_PartialSize.load(std::memory_order_relaxed);
    if (size + length > m_Capacity)
    {
        Mutex::AutoLock lock(m_Mutex);
        uint64_t expected = GetEstimatedDownloadSize();
        uint64_t capacity = m_Capacity + length > expected ? uint64_t(double(m_Capacity) * 1.5 + double(length)) : expected;
        // Growth is capped at the limit: a body that still fits is taken.
        if (capacity > GetMaxBodySize() && size + length <= GetMaxBodySize())
            capacity = GetMaxBodySize();
        if (!ResizeBufferLocked(capacity))
            return 0;
    }
    if (data == nullptr || length == 0)
        return 0;
    std::memcpy(m_PartialData + size, data, length);
    // Sequentially consistent: the prefault thread stores the size it waits
    // for, then reads this.
    m_PartialSize.store(size + length);
    WakePrefault(size + length);
    return length;
}

size_t WWWCurl::WriteCallback(char* data, size_t size, size_t count, void* userData)
{
    WWWCurl& download = *static_cast<WWWCurl*>(userData);
    const size_t bytes = size * count;
    if (download.m_Abort.load(std::memory_order_relaxed))
        return bytes + 1;
    size_t taken = download.AppendBytes(data, bytes);
    download.FeedOrvikWebStream(false);
    return taken;
}

size_t WWWCurl::HeaderCallback(char* data, size_t size, size_t count, void* userData)
{
    WWWCurl& download = *static_cast<WWWCurl*>(userData);
    const size_t bytes = size * count;
    if (download.m_Abort.load(std::memory_order_relaxed))
        return bytes + 1;
    std::string line(data, bytes);
    unsigned long long length = 0;
    if (std::sscanf(line.c_str(), "Content-Length:%llu", &length) == 1 && length > download.m_Capacity)
    {
        Mutex::AutoLock lock(download.m_Mutex);
        if (!download.ResizeBufferLocked(length))
            return 0;
        download.m_ContentLength.store(length);
    }
    {
        Mutex::AutoLock lock(download.m_Mutex);
        if (line.compare(0, 4, "HTTP") == 0)
            download.m_LastStatusLine = download.m_ResponseHeaders.size();
        download.m_ResponseHeaders += line;
        download.m_ResponseHeaders += "\r\n";
    }
    download.SetErrorFromResponseHeaders();
    return bytes;
}

size_t WWWCurl::ReadCallback(char* buffer, size_t size, size_t count, void* userData)
{
    WWWCurl& download = *static_cast<WWWCurl*>(userData);
    if (download.m_Abort.load(std::memory_order_relaxed))
        return CURL_READFUNC_ABORT;
    size_t piece = std::min<size_t>(size_t(download.m_PostLength - download.m_PostOffset), size * count);
    std::memcpy(buffer, download.m_PostData + download.m_PostOffset, piece);
    download.m_PostOffset += int(piece);
    return piece;
}

int WWWCurl::ProgressCallback(void* userData, int64_t totalDown, int64_t nowDown, int64_t totalUp, int64_t nowUp)
{
    WWWCurl& download = *static_cast<WWWCurl*>(userData);
    if (download.m_Abort.load(std::memory_order_relaxed))
        return 1;
    if (totalDown > 0)
    {
        download.m_ContentLength.store(uint64_t(totalDown));
        download.m_Progress.store(float(double(nowDown) / double(totalDown)));
        const double received = std::floor(double(nowDown) + 0.5);
        const double total = std::floor(double(totalDown) + 0.5);
        const double remaining = std::max(0.0, total - received);
        const double rate = received / std::max(0.1, GetTimeSinceStartup() - download.m_StartTime);
        download.m_ETA.store(rate == 0.0 ? std::numeric_limits<double>::infinity() : remaining / rate);
        download.m_UploadProgress.store(1.0f);
    }
    else if (totalUp > 0)
        download.m_UploadProgress.store(float(double(nowUp) / double(totalUp)));
    return 0;
}

const uint8_t* WWWCurl::GetData()
{
    BlockUntilDone();
    return m_PartialData;
}

size_t WWWCurl::GetSize()
{
    BlockUntilDone();
    return GetPartialSize();
}

double WWWCurl::GetETA() const
{
    if (IsDone())
        return 0.0;
    return m_ETA.load();
}

void WWWCurl::Cancel()
{
    SetError("WWW request was cancelled");
    if (m_Thread.IsRunning())
        AbortTransfer();
}

std::string WWWCurl::GetError()
{
    std::string error = GetSetError();
    if (!error.empty())
        return error;
    OrvikWebStream* stream = GetOrvikWebStream();
    if (stream != nullptr && stream->IsFailed())
    {
        error = stream->GetError() + " URL: " + m_Url;
        SetError(error);
        return error;
    }
    if (m_TransferFailed.load())
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_TransferError;
    }
    return std::string();
}

std::string WWWCurl::GetResponseHeaders()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ResponseHeaders;
}

bool WWWCurl::HasDownloadedOrMayBlock()
{
    std::string error = GetError();
    if (!error.empty())
    {
        ErrorStringMsg("You are trying to load data from a www stream which had the following error when downloading.\n%s", error.c_str());
        return false;
    }
    if (IsDone())
        return true;
    if (StartsWithNoCase(m_Url.c_str(), "file://"))
        return true;
    ErrorString("You are trying to load data from a www stream which has not completed the download yet.\nYou need to yield the download "
                "or wait until isDone returns true.");
    return false;
}

void WWWCurl::WaitForWorker()
{
    {
        std::unique_lock<std::mutex> lock(m_WorkerMutex);
        bool cancelled = false;
        while (!m_WorkerDone && m_Thread.IsRunning())
        {
            // A stalled server would hold the wait, and the player, forever.
            if (!cancelled && IsQuitRequestPending())
            {
                lock.unlock();
                Cancel();
                cancelled = true;
                lock.lock();
                continue;
            }
            m_WorkerEnded.wait_for(lock, kQuitCheckSlice);
        }
    }
    m_Thread.WaitForExit();
}

void WWWCurl::BlockUntilDone()
{
    WaitForWorker();
    OrvikWebStream* stream = GetOrvikWebStream();
    if (stream != nullptr)
        stream->WaitForThreadDecompression();
}

void WWWCurl::SetThreadPriority(ThreadPriority priority)
{
    m_ThreadPriority.store(priority);
    OrvikWebStream* stream = GetOrvikWebStream();
    if (stream != nullptr)
        stream->GetDecompressionThread().SetPriority(priority);
    m_Thread.SetPriority(priority);
}

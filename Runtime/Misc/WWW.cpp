#include "Runtime/Misc/WWW.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/WWWCurl.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

const char* const kWWWOrvikVersion = "5.0.0f2";
const char* const kWWWUserAgent = "OrvikPlayer/5.0.0f2 (https://orvik3d.example)";

namespace
{
// The delayed-call mode of the per-frame check.
const int kWWWDelayCallMode = 10;
std::atomic<uint64_t> s_MaxBodySize{uint64_t(2) << 30};
} // namespace

WWW* WWW::Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, const Hash128& cacheVersion,
                 uint32_t crc)
{
    if (url == nullptr)
        url = "";
    if (std::strlen(url) > 3 && std::strncmp(url, "http", 4) == 0)
    {
        WWWHeaders withVersion(headers);
        withVersion["X-Orvik-Version"] = kWWWOrvikVersion;
        return ORVIK_NEW(WWWCurl, kMemNetwork)(url, postData, postLength, withVersion, cached, cacheVersion, crc);
    }
    return ORVIK_NEW(WWWCurl, kMemNetwork)(url, postData, postLength, headers, cached, cacheVersion, crc);
}

WWW::WWW(bool cached, const Hash128& cacheVersion, uint32_t crc) : m_Cached(cached), m_CacheVersion(cacheVersion), m_RequestedCRC(crc) {}

WWW::~WWW()
{
    if (m_WebStream != nullptr)
        m_WebStream->Release();
}

void WWW::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void WWW::Release()
{
    if (m_RefCount.fetch_add(-1, std::memory_order_seq_cst) == 1)
    {
        WWW* self = this;
        ORVIK_DELETE(self, kMemNetwork);
    }
}

void WWW::SetError(const std::string& error)
{
    Mutex::AutoLock lock(m_ErrorMutex);
    m_Error = error;
}

std::string WWW::GetSetError() const
{
    Mutex::AutoLock lock(m_ErrorMutex);
    return m_Error;
}

bool WWW::IsCached() const
{
    OrvikWebStream* stream = GetOrvikWebStream();
    if (stream != nullptr)
        return stream->IsCaching();
    return m_Cached;
}

OrvikWebStream* WWW::GetOrvikWebStream() const
{
    return __atomic_load_n(&m_WebStream, __ATOMIC_ACQUIRE);
}

bool WWW::IsDone() const
{
    OrvikWebStream* stream = GetOrvikWebStream();
    if (stream != nullptr)
        return stream->IsFinished();
    return IsDownloadingDone();
}

uint64_t WWW::GetEstimatedDownloadSize() const
{
    uint64_t length = m_ContentLength.load(std::memory_order_relaxed);
    if (length != 0)
        return length;
    OrvikWebStream* stream = GetOrvikWebStream();
    if (stream != nullptr && stream->IsHeaderParsed())
        return stream->GetHeader().fileSize;
    return 0;
}

void WWW::SetMaxBodySize(uint64_t bytes)
{
    s_MaxBodySize.store(bytes);
}

uint64_t WWW::GetMaxBodySize()
{
    return s_MaxBodySize.load();
}

void WWW::FeedOrvikWebStream(bool last)
{
    // Nothing received yet: nothing to classify or feed.
    if (!m_WebStreamHeaderChecked && GetPartialSize() == 0)
        return;
    if (!m_WebStreamHeaderChecked)
    {
        LockPartialData();
        const uint8_t* data = GetPartialData();
        size_t size = GetPartialSize();
        OrvikWebStreamHeader header;
        int result = OrvikWebStream::ParseStreamHeader(header, data, data + size);
        UnlockPartialData();
        if (result == OrvikWebStream::kHeaderInvalid)
            m_WebStreamHeaderChecked = true;
        else if (result == OrvikWebStream::kHeaderParsed)
        {
            OrvikWebStream* stream = m_Cached ? ORVIK_NEW(OrvikWebStream, kMemFile)(GetUrl(), m_CacheVersion, m_RequestedCRC)
                                              : ORVIK_NEW(OrvikWebStream, kMemFile)(nullptr, Hash128(), m_RequestedCRC);
            stream->GetDecompressionThread().SetPriority(m_ThreadPriority.load());
            // Published for the main thread only once complete.
            __atomic_store_n(&m_WebStream, stream, __ATOMIC_RELEASE);
            m_WebStreamHeaderChecked = true;
        }
    }
    OrvikWebStream* stream = __atomic_load_n(&m_WebStream, __ATOMIC_ACQUIRE);
    if (stream == nullptr)
        return;
    LockPartialData();
    size_t size = GetPartialSize();
    const uint8_t* data = GetPartialData();
    uint64_t from = m_BytesFedToWebStream;
    UnlockPartialData();
    // Bytes up to the size never move while only this thread appends; the
    // feed copies them into the stream's own buffers and may wait for room.
    stream->FeedDownloadData(data + from, size - from, last);
    m_BytesFedToWebStream = size;
}

bool WWW::SetErrorFromResponseHeaders()
{
    std::string headers = GetResponseHeaders();
    if (m_LastStatusLine >= headers.size())
        return false;
    std::string line = headers.substr(m_LastStatusLine);
    if (line.compare(0, 4, "HTTP") != 0)
        return false;
    size_t end = line.find('\n');
    if (end != std::string::npos)
        line.resize(end);
    size_t blank = line.find(' ');
    if (blank == std::string::npos)
        return false;
    std::string rest = line.substr(blank + 1);
    int status = 0;
    if (std::sscanf(rest.c_str(), "%d", &status) != 1 || status < 400)
        return false;
    SetError(rest);
    return true;
}

void WWW::CallWhenDone(RequestCallback* callback, Object* object, void* userData, CleanupCallback* cleanup)
{
    WWWDelayCall* record = ORVIK_NEW(WWWDelayCall, kMemNetwork)();
    Retain();
    record->download = this;
    record->callback = callback;
    record->object = object;
    record->userData = userData;
    record->cleanup = cleanup;
    GetDelayedCallManager().CallDelayed(WWWDelayCall::Callback, PPtr<Object>(object), 0.0f, record, -1.0f, WWWDelayCall::Cleanup,
                                        kWWWDelayCallMode);
}

void WWWDelayCall::Callback(Object* object, void* userData)
{
    WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
    if (!record->download->IsDone())
        return;
    record->callback(object, record->userData);
    GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(object), WWWDelayCall::Callback, WWWDelayCall::MatchForCancel, record);
}

void WWWDelayCall::Cleanup(void* userData)
{
    WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
    record->download->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    ORVIK_DELETE(record, kMemNetwork);
}

bool WWWDelayCall::MatchForCancel(void* recordUserData, void* userData)
{
    return recordUserData == userData;
}

namespace
{
void CallWhenDownloadDone(void* download, ScriptingContinueCall* callback, Object& owner, void* userData, ScriptingContinueCleanup* cleanup)
{
    static_cast<WWW*>(download)->CallWhenDone(callback, &owner, userData, cleanup);
}

const ScriptingDownloadServices s_DownloadServices = {CallWhenDownloadDone, WWWDelayCall::Callback};

void InstallDownloadScriptingServices()
{
    SetScriptingDownloadServices(&s_DownloadServices);
}

void RemoveDownloadScriptingServices()
{
    SetScriptingDownloadServices(nullptr);
}

RegisterRuntimeInitializeAndCleanup s_DownloadScriptingServicesEntry(InstallDownloadScriptingServices, RemoveDownloadScriptingServices);
} // namespace

/*
 * Test requests are set as flags on a system under that system's own lock, or handed on to the
 * kit. Logged calls become records in a map keyed by object address. A record is filled in first;
 * then one lock covers both numbering and appending it, and readers copy an object's list under
 * the same lock. Switching logging off stops new records but leaves the earlier ones readable.
 */
#include "External/FMOD/FMODKitTestHooks.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

#include "External/FMOD/FMODKitInternal.h"

namespace
{
std::atomic<bool> s_Logging{false};
std::mutex s_LogLock;
uint64_t s_Sequence = 0; // under s_LogLock

// Built on first use; callers hold s_LogLock for as long as they use the reference.
std::map<const void*, std::vector<FMODKitTest::CallRecord>>& Logs()
{
    static std::map<const void*, std::vector<FMODKitTest::CallRecord>> logs;
    return logs;
}
} // namespace

void FMODKitTest::RaiseDeviceListChange(FMOD::System* system, bool failNextDriverChoice)
{
    FMODKit::SystemImpl* impl = FMODKit::Impl(system);
    Mutex::AutoLock lock(impl->m_Lock);
    impl->m_DeviceChangeRaised = true;
    impl->m_FailNextDriverChoice = failNextDriverChoice;
}

void FMODKitTest::FailNextBackgroundOpen()
{
    FMODKit::FailNextBackgroundOpen();
}

void FMODKitTest::HoldStreamSeeks(int calls)
{
    FMODKit::HoldStreamSeeks(calls);
}

void FMODKitTest::SetCallLogging(bool enabled)
{
    s_Logging.store(enabled);
}

std::vector<FMODKitTest::CallRecord> FMODKitTest::GetCallLog(const void* object)
{
    std::lock_guard<std::mutex> lock(s_LogLock);
    auto found = Logs().find(object);
    return found == Logs().end() ? std::vector<CallRecord>() : found->second;
}

void FMODKitTest::ClearCallLogs()
{
    std::lock_guard<std::mutex> lock(s_LogLock);
    // The sequence counter is not reset, so numbers keep growing across a clear.
    Logs().clear();
}

bool FMODKit::CallLogging()
{
    return s_Logging.load(std::memory_order_relaxed);
}

void FMODKit::LogCall(const void* object, const char* call, const char* format, ...)
{
    if (!CallLogging())
        return;
    // Longer text is cut to 255 characters and a terminator.
    char arguments[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(arguments, sizeof(arguments), format, args);
    va_end(args);
    FMODKitTest::CallRecord record;
    record.call = call;
    record.arguments = arguments;
    std::lock_guard<std::mutex> lock(s_LogLock);
    // Numbered under the lock that guards the append, so each object's list stays in ascending
    // order.
    record.sequence = ++s_Sequence;
    Logs()[object].push_back(record);
}

void FMODKit::LogCreateSound(const void* system, const char* name, FMOD_MODE mode, const FMOD_CREATESOUNDEXINFO* exinfo)
{
    if (!CallLogging())
        return;
    FMODKitTest::CallRecord record;
    record.call = "createSound";
    record.arguments = name ? name : "";
    record.mode = mode;
    if (exinfo)
    {
        record.hasExinfo = true;
        record.exinfo = *exinfo;
    }
    std::lock_guard<std::mutex> lock(s_LogLock);
    record.sequence = ++s_Sequence;
    Logs()[system].push_back(record);
}

void FMODKit::ClearCallLog(const void* object)
{
    std::lock_guard<std::mutex> lock(s_LogLock);
    Logs().erase(object);
}

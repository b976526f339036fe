/*
 * Wraps the platform calls for sleeping, thread names, processor hints and CPU time. Names all
 * pass through SetThreadNameInternal, while the processor hint is a thread-local tag that a thread
 * sets and reads for itself. Failures are not reported: a name is dropped, and an unreadable CPU
 * time is 0.
 */
#include "Runtime/Threads/ThreadHelper.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <time.h>

#include "Runtime/Threads/Thread.h"

namespace
{
typedef int (*SetNameFunc)(pthread_t, const char*);

SetNameFunc LookUpSetName()
{
    // Looked up at run time so that a C library without it still works.
    static SetNameFunc func = reinterpret_cast<SetNameFunc>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    return func;
}

// 0 means no hint, so processor 0 is stored as 1.
thread_local int t_AffinityTag = 0;
} // namespace

void ThreadHelper::Sleep(double seconds)
{
    // Written as a negation so that NaN returns here too.
    if (!(seconds > 0.0))
        return;
    double whole = std::floor(seconds);
    timespec request;
    request.tv_sec = static_cast<time_t>(whole);
    // For 2.25 seconds this gives 250000, next to 2 whole seconds.
    long micros = static_cast<long>((seconds - whole) * 1000000.0);
    request.tv_nsec = micros * 1000;
    timespec remaining;
    // A signal can end the sleep early; it then goes on with the time left.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}

void ThreadHelper::SetCurrentThreadName(const char* name)
{
    SetThreadNameInternal(pthread_self(), name);
}

void ThreadHelper::SetThreadNameInternal(pthread_t thread, const char* name)
{
    if (name == nullptr)
        return;
    SetNameFunc func = LookUpSetName();
    if (func == nullptr)
        return;
    char shortName[16];
    std::strncpy(shortName, name, sizeof(shortName) - 1);
    // strncpy adds no terminator when the name fills all 15 places.
    shortName[sizeof(shortName) - 1] = '\0';
    func(thread, shortName);
}

void ThreadHelper::SetThreadName(const Thread* thread)
{
    if (thread)
        SetCurrentThreadName(thread->GetName());
}

void ThreadHelper::SetThreadProcessor(const Thread* thread, int processor)
{
    if (processor == -1)
        return;
    // A null thread means the caller.
    if (thread && thread->GetPlatformThread().HasHandle() && !pthread_equal(thread->GetPlatformThread().GetHandle(), pthread_self()))
        return;
    t_AffinityTag = processor + 1;
}

int ThreadHelper::GetCurrentThreadAffinityTag()
{
    return t_AffinityTag;
}

double ThreadHelper::GetThreadRunningTime(pthread_t thread)
{
    clockid_t clock;
    if (pthread_getcpuclockid(thread, &clock) != 0)
        return 0.0;
    timespec ts;
    if (clock_gettime(clock, &ts) != 0)
        return 0.0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec / 1000) / 1000000.0;
}

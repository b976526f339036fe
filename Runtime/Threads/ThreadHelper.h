// Platform helpers for threads: sleeping, names, processor hints, CPU time.
#pragma once

#include <pthread.h>

class Thread;

class ThreadHelper
{
public:
    // Whole seconds (rounded down) and the fraction in whole microseconds.
    static void Sleep(double seconds);

    // Thread names are cut to the 15 characters the system keeps.
    static void SetCurrentThreadName(const char* name);
    static void SetThreadNameInternal(pthread_t thread, const char* name);
    static void SetThreadName(const Thread* thread);

    // Processor hints are kept per thread as the affinity tag processor + 1;
    // this platform does not apply them. Another thread than the caller is ignored.
    static void SetThreadProcessor(const Thread* thread, int processor);
    static int GetCurrentThreadAffinityTag();

    // User plus system CPU time of a thread in seconds; 0 when unknown.
    static double GetThreadRunningTime(pthread_t thread);
};

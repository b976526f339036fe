// Threads. Least body for now: the main thread's identity.
#pragma once

#include <pthread.h>

typedef pthread_t ThreadId;

class Thread
{
public:
    static ThreadId mainThreadId;

    static ThreadId GetCurrentThreadID() { return pthread_self(); }
    static bool EqualsCurrentThreadID(ThreadId id) { return pthread_equal(id, pthread_self()) != 0; }
    static bool CurrentThreadIsMainThread() { return EqualsCurrentThreadID(mainThreadId); }
};

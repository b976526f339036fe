#include "Runtime/Threads/Thread.h"

#include <sched.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/BlockingWait.h"
#include "Runtime/Threads/ThreadHelper.h"
#include "Runtime/Utilities/LogAssert.h"

// The thread that loads the program is the main thread until start-up says otherwise.
ThreadId Thread::mainThreadId = pthread_self();

Thread::~Thread()
{
    if (!m_Thread.HasHandle())
        return;
    if (pthread_equal(m_Thread.GetHandle(), pthread_self()))
    {
        ErrorString(Format("***Thread '%s' destroyed its own Thread object while running***", m_Name ? m_Name : ""));
        pthread_detach(m_Thread.GetHandle());
        return;
    }
    // The thread's function may still be running and reading this object.
    WaitForExit(true);
}

void Thread::Run(EntryPoint entry, void* userData, uint32_t stackSize, int processor)
{
    if (IsRunning())
    {
        ErrorString(Format("Thread '%s' is already running", m_Name ? m_Name : ""));
        return;
    }
    // A thread that ended but was never joined is joined before its object is reused.
    if (m_Thread.HasHandle())
        m_Thread.Join(this);

    m_ShouldQuit.store(false, std::memory_order_seq_cst);
    m_EntryPoint = entry;
    m_UserData = userData;
    m_Running.store(true, std::memory_order_seq_cst);
    if (!m_Thread.Create(this, stackSize, processor))
        m_Running.store(false, std::memory_order_seq_cst);
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    RunBlockingWait([](void* thread) { static_cast<Thread*>(thread)->m_Thread.Join(static_cast<Thread*>(thread)); }, this);
    m_Running.store(false, std::memory_order_seq_cst);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (m_Priority == priority)
        return;
    m_Priority = priority;
    if (IsRunning())
        m_Thread.UpdatePriority(this);
}

void Thread::Sleep(double seconds)
{
    if (seconds > 0.0)
        RunBlockingWait([](void* duration) { ThreadHelper::Sleep(*static_cast<double*>(duration)); }, &seconds);
}

void Thread::YieldProcessor()
{
    sched_yield();
}

void Thread::SetCurrentThreadProcessor(int processor)
{
    ThreadHelper::SetThreadProcessor(nullptr, processor);
}

double Thread::GetThreadRunningTime(ThreadId thread)
{
    return ThreadHelper::GetThreadRunningTime(thread);
}

namespace
{
thread_local bool t_EngineThread = false;
}

bool Thread::CurrentThreadIsEngineThread()
{
    return t_EngineThread;
}

void* Thread::RunThreadWrapper(void* argument)
{
    t_EngineThread = true;
    Thread* thread = static_cast<Thread*>(argument);
    GetMemoryManager().ThreadInitialize(0);
    thread->m_Thread.Enter(thread);
    ThreadHelper::SetThreadName(thread);

    void* result = thread->m_EntryPoint(thread->m_UserData);

    // The owner may reuse or destroy the object from here on (its destructor
    // joins this thread first); nothing below reads it.
    thread->m_Running.store(false, std::memory_order_seq_cst);
    GetMemoryManager().ThreadCleanup();
    return result;
}

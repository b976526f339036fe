/*
 * Starts, describes and joins a pthread on behalf of a Thread. Create launches the thread and
 * publishes its handle, then records the scheduling value the system gave it as the default from
 * which priorities are computed. Enter runs on the new thread and uses the processor that Create
 * stored. Join waits for the end and withdraws the handle, after which UpdatePriority and a
 * further Join return at once.
 */
#include "Runtime/Threads/Posix/PlatformThread.h"

#include <sched.h>

#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadHelper.h"
#include "Runtime/Utilities/LogAssert.h"

// Normal keeps the thread's own default, and below normal lies halfway from the minimum to it:
// with a range of 1 to 99 and a default of 51 it gives 1 + 50 / 2 = 26. Low priority and unlisted
// values get the minimum.
int ComputeThreadPriority(ThreadPriority priority, int minValue, int maxValue, int defaultValue)
{
    switch (priority)
    {
    case kNormalPriority:
        return defaultValue;
    case kHighPriority:
        return maxValue;
    case kBelowNormalPriority:
        return minValue + (defaultValue - minValue) / 2;
    default:
        return minValue;
    }
}

namespace
{
bool GetSchedulingRange(pthread_t thread, int& current, int& minValue, int& maxValue)
{
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(thread, &policy, &param) != 0)
        return false;
    current = param.sched_priority;
    minValue = sched_get_priority_min(policy);
    maxValue = sched_get_priority_max(policy);
    return minValue != -1 && maxValue != -1;
}
} // namespace

bool PlatformThread::Create(Thread* thread, uint32_t stackSize, int processor)
{
    // Set before pthread_create, because Enter reads it on the new thread.
    m_Processor = processor;
    m_DefaultPriority = 0;

    pthread_attr_t attr;
    pthread_attr_t* attrPtr = nullptr;
    if (stackSize != 0)
    {
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, stackSize);
        attrPtr = &attr;
    }
    // The handle is known only once the thread runs; it is published through atomics.
    pthread_t handle;
    int result = pthread_create(&handle, attrPtr, &Thread::RunThreadWrapper, thread);
    if (attrPtr)
        pthread_attr_destroy(attrPtr);
    if (result != 0)
    {
        ErrorStringMsg("Failed to create thread '%s': %d", thread->GetName() ? thread->GetName() : "", result);
        return false;
    }
    m_Thread.store(handle, std::memory_order_release);
    // The flag follows the handle, so a thread that sees it set also sees the handle.
    m_HasHandle.store(true, std::memory_order_release);

    int current = 0, minValue = 0, maxValue = 0;
    if (GetSchedulingRange(handle, current, minValue, maxValue))
        m_DefaultPriority = current;
    m_CurrentPriority = m_DefaultPriority;
    // Normal maps to the default just recorded, so only other priorities need computing.
    if (thread->GetPriority() != kNormalPriority)
        UpdatePriority(thread);
    return true;
}

void PlatformThread::UpdatePriority(const Thread* thread)
{
    if (!HasHandle())
        return;
    int current = 0, minValue = 0, maxValue = 0;
    if (!GetSchedulingRange(GetHandle(), current, minValue, maxValue))
        return;
    int target = ComputeThreadPriority(thread->GetPriority(), minValue, maxValue, m_DefaultPriority);
    if (target != m_CurrentPriority)
        m_CurrentPriority = target;
}

void PlatformThread::Enter(const Thread*)
{
    ThreadHelper::SetThreadProcessor(nullptr, m_Processor);
}

void PlatformThread::Exit(const Thread*, void*) {}

void PlatformThread::Join(const Thread* thread)
{
    if (!HasHandle())
        return;
    pthread_t handle = GetHandle();
    const char* name = thread && thread->GetName() ? thread->GetName() : "";
    bool self = pthread_equal(handle, pthread_self()) != 0;
    if (self)
        ErrorString(Format("***Thread '%s' tried to join itself!***", name));
    // For a thread joining itself this is expected to return an error rather than wait, which
    // leads to the detach below.
    int result = pthread_join(handle, nullptr);
    if (result != 0)
    {
        ErrorString(Format("Error joining threads: %d", result));
        // A thread that cannot be joined (itself) releases its own resources when it ends.
        if (self)
            pthread_detach(handle);
    }
    m_HasHandle.store(false, std::memory_order_release);
    m_Thread.store(0, std::memory_order_release);
}

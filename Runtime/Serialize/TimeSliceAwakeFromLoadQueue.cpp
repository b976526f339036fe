#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/RingbufferTemplates.h"

namespace
{
TimeSliceAwakeFromLoadQueue::ClockFunction* gTimeSliceClock = nullptr;

double TimeSliceSeconds()
{
    if (gTimeSliceClock != nullptr)
        return gTimeSliceClock();
    return static_cast<double>(GetProfileTime(GetAbsoluteTime())) / 1e9;
}
} // namespace

void TimeSliceAwakeFromLoadQueue::SetClockForTesting(ClockFunction* clock)
{
    gTimeSliceClock = clock;
}

TimeSliceAwakeFromLoadQueue::TimeSliceAwakeFromLoadQueue()
{
    m_Queue.emplace(kMemSerialization, 4096);
}

void TimeSliceAwakeFromLoadQueue::Add(int instanceID)
{
    if (!m_Queue.has_value())
        m_Queue.emplace(kMemSerialization, 4096);
    RingbufferTemplates::WriteToRingBuffer(*m_Queue, instanceID);
}

bool TimeSliceAwakeFromLoadQueue::IntegrateTimeSliced(int milliseconds)
{
    if (IsEmpty())
        return true;
    // Without a persistent manager there is nothing left to integrate into.
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager == nullptr)
        return true;
    PersistentManager& manager = *persistentManager;
    Mutex& integrationMutex = manager.GetIntegrationMutex();
    if (!integrationMutex.TryLock())
        return false;
    // Room in the instance-ID map for what is queued now, so that registering
    // the objects one by one does not grow it step by step.
    Object::ReserveInstanceIDs(m_Queue->GetSize() / sizeof(int));

    const double start = TimeSliceSeconds();
    for (;;)
    {
        const double elapsed = TimeSliceSeconds() - start;
        const uint64_t elapsedMs = elapsed > 0.0 ? static_cast<uint64_t>(elapsed * 1000.0) : 0;
        int instanceID = 0;
        if (elapsedMs >= static_cast<uint64_t>(milliseconds < 0 ? 0 : milliseconds) ||
            !RingbufferTemplates::ReadFromRingBuffer(*m_Queue, instanceID))
        {
            integrationMutex.Unlock();
            return false;
        }
        manager.IntegrateObjectAndUnlockIntegrationMutexInternal(instanceID);
        if (!integrationMutex.TryLock())
            return false;
    }
}

#include "Runtime/Misc/LoadOperation.h"

#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/RingbufferTemplates.h"

TimeSliceAwakeFromLoadQueue::TimeSliceAwakeFromLoadQueue() : m_Queue(kMemSerialization, 4096) {}

void TimeSliceAwakeFromLoadQueue::Add(int instanceID)
{
    RingbufferTemplates::WriteToRingBuffer(m_Queue, instanceID);
}

bool TimeSliceAwakeFromLoadQueue::IntegrateTimeSliced(int milliseconds)
{
    if (m_Queue.IsEmpty())
        return true;
    PersistentManager& manager = GetPersistentManager();
    Mutex& integrationMutex = manager.GetIntegrationMutex();
    if (!integrationMutex.TryLock())
        return false;

    const ABSOLUTE_TIME start = GetAbsoluteTime();
    for (;;)
    {
        const uint64_t elapsedMs = GetProfileTime(SubtractAbsoluteTimeClamp(GetAbsoluteTime(), start)) / 1000000;
        int instanceID = 0;
        if (elapsedMs >= static_cast<uint64_t>(milliseconds < 0 ? 0 : milliseconds) ||
            !RingbufferTemplates::ReadFromRingBuffer(m_Queue, instanceID))
        {
            integrationMutex.Unlock();
            return false;
        }
        manager.IntegrateObjectAndUnlockIntegrationMutexInternal(instanceID);
        if (!integrationMutex.TryLock())
            return false;
    }
}

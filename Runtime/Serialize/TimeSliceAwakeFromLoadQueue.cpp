#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"

#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/RingbufferTemplates.h"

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

    const ABSOLUTE_TIME start = GetAbsoluteTime();
    for (;;)
    {
        const uint64_t elapsedMs = GetProfileTime(SubtractAbsoluteTimeClamp(GetAbsoluteTime(), start)) / 1000000;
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

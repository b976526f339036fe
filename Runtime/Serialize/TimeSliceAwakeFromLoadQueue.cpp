/*
 * Passes instance IDs from a loading thread to the main thread through a growing ring buffer and
 * integrates them there within a time limit. The reader moves IDs from the ring into a small
 * member array in runs, then hands them out singly. Each object is integrated under the persistent
 * manager's integration mutex, which is only ever tried, so the main thread does not wait here for
 * the loading side.
 */
#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/RingbufferTemplates.h"

#include <cstring>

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
    // The ring is absent after FreeBuffers, so the writer creates it again on demand.
    if (!m_Queue.has_value())
        m_Queue.emplace(kMemSerialization, 4096);
    RingbufferTemplates::WriteToRingBuffer(*m_Queue, instanceID);
}

void TimeSliceAwakeFromLoadQueue::AddRange(const int* instanceIDs, size_t count)
{
    if (!m_Queue.has_value())
        m_Queue.emplace(kMemSerialization, 4096);
    while (count > 0)
    {
        // The cap of 2^28 IDs keeps the byte count at 2^30, within 32 bits.
        const size_t wanted = count < (size_t(1) << 28) ? count : (size_t(1) << 28);
        uint32_t bytes = static_cast<uint32_t>(wanted * sizeof(int));
        void* target = m_Queue->WritePtr(&bytes);
        const size_t fitting = bytes / sizeof(int);
        // No room at all (the ring could not grow): the rest is dropped, as
        // a single Add drops its ID.
        if (fitting == 0)
            return;
        std::memcpy(target, instanceIDs, fitting * sizeof(int));
        // Publishes whole IDs only: with 10 bytes of room, 2 IDs or 8 bytes are written and the
        // loop continues with the third.
        m_Queue->WritePtrUpdate(target, static_cast<uint32_t>(fitting * sizeof(int)));
        instanceIDs += fitting;
        count -= fitting;
    }
}

bool TimeSliceAwakeFromLoadQueue::TakeNext(int& instanceID)
{
    if (m_TakenBegin == m_TakenEnd)
    {
        if (!m_Queue.has_value())
            return false;
        // Asks for up to 256 bytes; ReadPtr lowers this to what it can offer in one piece.
        uint32_t bytes = kTakenCapacity * sizeof(int);
        const void* source = m_Queue->ReadPtr(&bytes);
        const uint32_t count = bytes / sizeof(int);
        if (count == 0)
            return false;
        // The copy must come before ReadPtrUpdate, which gives the space back to the writer.
        std::memcpy(m_Taken, source, count * sizeof(int));
        m_Queue->ReadPtrUpdate(source, count * sizeof(int));
        m_TakenBegin = 0;
        m_TakenEnd = count;
    }
    instanceID = m_Taken[m_TakenBegin++];
    return true;
}

bool TimeSliceAwakeFromLoadQueue::IntegrateTimeSliced(int milliseconds)
{
    if (IsEmpty())
        return true;
    // Without a persistent manager there is nothing left to integrate into.
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    // The IDs stay queued, yet the caller is told true, as for an empty queue.
    if (persistentManager == nullptr)
        return true;
    PersistentManager& manager = *persistentManager;
    Mutex& integrationMutex = manager.GetIntegrationMutex();
    if (!integrationMutex.TryLock())
        return false;
    // Room in the instance-ID map for what is queued now, so that registering
    // the objects one by one does not grow it step by step.
    Object::ReserveInstanceIDs(m_Queue->GetSize() / sizeof(int) + (m_TakenEnd - m_TakenBegin));

    const double start = TimeSliceSeconds();
    for (;;)
    {
        const double elapsed = TimeSliceSeconds() - start;
        // Fractions are dropped, so with a limit of 2 an elapsed 1.9 ms counts as 1 and another
        // object is started. The guard keeps a negative difference out of the unsigned conversion.
        const uint64_t elapsedMs = elapsed > 0.0 ? static_cast<uint64_t>(elapsed * 1000.0) : 0;
        int instanceID = 0;
        // Time is tested first, so no ID is taken and then lost when the slice is over. A limit of
        // zero or less integrates nothing.
        if (elapsedMs >= static_cast<uint64_t>(milliseconds < 0 ? 0 : milliseconds) || !TakeNext(instanceID))
        {
            integrationMutex.Unlock();
            return false;
        }
        manager.IntegrateObjectAndUnlockIntegrationMutexInternal(instanceID);
        // The call above released the mutex, so it must be won again for each object.
        if (!integrationMutex.TryLock())
            return false;
    }
}

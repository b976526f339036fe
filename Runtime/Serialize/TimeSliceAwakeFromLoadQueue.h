// Objects the loading thread has read, integrated (woken) on the main thread a
// few per frame, starting while the thread is still reading. The loading side
// writes instance IDs; the main thread integrates them within its time slice.
#pragma once

#include <cstddef>
#include <optional>

#include "Runtime/Utilities/GrowingRingbuffer.h"

class TimeSliceAwakeFromLoadQueue
{
public:
    TimeSliceAwakeFromLoadQueue();

    // Writer side (one thread). AddRange writes the IDs in order, as many
    // Adds would, with one copy per run of room in the ring.
    void Add(int instanceID);
    void AddRange(const int* instanceIDs, size_t count);
    // Reader side: nothing queued, in the ring or taken from it.
    bool IsEmpty() const { return m_TakenBegin == m_TakenEnd && (!m_Queue.has_value() || m_Queue->IsEmpty()); }

    // Main thread: integrates queued objects while fewer than `milliseconds`
    // whole milliseconds have passed. True only when the queue was empty on
    // entry; false when time ran out, the queue drained during the call, or
    // the loading side holds the integration mutex.
    bool IntegrateTimeSliced(int milliseconds);

    // Frees the blocks; only once the writer is done. A later Add starts afresh.
    void FreeBuffers()
    {
        m_Queue.reset();
        m_TakenBegin = m_TakenEnd = 0;
    }

    // The clock the slice is measured on, in seconds (null: the profiler's
    // absolute time). Tests install a manual clock.
    typedef double ClockFunction();
    static void SetClockForTesting(ClockFunction* clock);

private:
    // Reader: the next ID, taken from the ring a run at a time; false when
    // none is queued.
    bool TakeNext(int& instanceID);

    std::optional<GrowingRingbuffer> m_Queue;
    // Reader only: IDs already taken out of the ring and not yet integrated,
    // in order. Kept here rather than on the stack so that an integration
    // that integrates again (a load waited for inside an awake) goes on
    // where this one stands.
    static const uint32_t kTakenCapacity = 64;
    uint32_t m_TakenBegin = 0;
    uint32_t m_TakenEnd = 0;
    int m_Taken[kTakenCapacity];
};

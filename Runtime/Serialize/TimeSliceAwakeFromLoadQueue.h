// Objects the loading thread has read, integrated (woken) on the main thread a
// few per frame, starting while the thread is still reading. The loading side
// writes instance IDs; the main thread integrates them within its time slice.
#pragma once

#include <optional>

#include "Runtime/Utilities/GrowingRingbuffer.h"

class TimeSliceAwakeFromLoadQueue
{
public:
    TimeSliceAwakeFromLoadQueue();

    // Writer side (one thread).
    void Add(int instanceID);
    bool IsEmpty() const { return !m_Queue.has_value() || m_Queue->IsEmpty(); }

    // Main thread: integrates queued objects while fewer than `milliseconds`
    // whole milliseconds have passed. True only when the queue was empty on
    // entry; false when time ran out, the queue drained during the call, or
    // the loading side holds the integration mutex.
    bool IntegrateTimeSliced(int milliseconds);

    // Frees the blocks; only once the writer is done. A later Add starts afresh.
    void FreeBuffers() { m_Queue.reset(); }

    // The clock the slice is measured on, in seconds (null: the profiler's
    // absolute time). Tests install a manual clock.
    typedef double ClockFunction();
    static void SetClockForTesting(ClockFunction* clock);

private:
    std::optional<GrowingRingbuffer> m_Queue;
};

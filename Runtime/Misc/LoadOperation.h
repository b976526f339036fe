// Time-sliced integration of objects the loading thread has read: the loading
// side writes instance IDs, the main thread integrates them a few at a time
// each frame. (The loading operations that own such a queue come later.)
#pragma once

#include "Runtime/Utilities/GrowingRingbuffer.h"

class TimeSliceAwakeFromLoadQueue
{
public:
    TimeSliceAwakeFromLoadQueue();

    // Writer side (one thread).
    void Add(int instanceID);
    bool IsEmpty() const { return m_Queue.IsEmpty(); }

    // Main thread: integrates queued objects while fewer than `milliseconds`
    // whole milliseconds have passed. True only when the queue was empty on
    // entry; false when time ran out, the queue drained during the call, or
    // the loading side holds the integration mutex.
    bool IntegrateTimeSliced(int milliseconds);

private:
    GrowingRingbuffer m_Queue;
};

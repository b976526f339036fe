// The queue of the frame's input events for the immediate-mode GUI: the
// platform appends, the GUI manager sends them to the scripts and removes the
// used ones, scripts may pop what is left, and the frame loop empties it at
// the end of every frame. First in, first out, no coalescing, no length
// limit. Main thread only.
#pragma once

#include <deque>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Input/InputEvent.h"

class GUIEventManager
{
public:
    // Appends a copy, except for ignored events and the type 16, which are
    // dropped without a word.
    void QueueEvent(const InputEvent& event);
    // The oldest event into out; false (out untouched) when the queue is empty.
    bool PopEvent(InputEvent& out);
    int GetEventCount() const { return static_cast<int>(m_Events.size()); }
    // 0 is the oldest; the caller keeps index within the count.
    const InputEvent& GetEventAtIndex(int index) const { return m_Events[index]; }
    // The later events move one place forward; an index outside the queue
    // removes nothing.
    void RemoveEventAtIndex(int index);
    void ClearEvents() { m_Events.clear(); }

private:
    std::deque<InputEvent, stl_allocator<InputEvent, kMemInputId>> m_Events;
};

// The queue lives from the runtime's start-up to its shutdown.
void InitGUIEventManager();
void CleanupGUIEventManager();
// The single queue; made on first use by code that runs before the runtime's
// start-up (a frame loop driven by a test).
GUIEventManager& GetGUIEventManager();

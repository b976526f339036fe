// The queue of input events for the immediate-mode GUI. The platform layer
// queues nothing yet, so the queue stays empty.
#pragma once

class GUIEventManager
{
public:
    // Drops the events of the frame that ends.
    void ClearEvents() { m_Count = 0; }
    int GetEventCount() const { return m_Count; }

private:
    int m_Count = 0;
};

inline GUIEventManager& GetGUIEventManager()
{
    static GUIEventManager s_Manager;
    return s_Manager;
}

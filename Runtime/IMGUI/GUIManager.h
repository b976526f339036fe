// The immediate-mode GUI: the manager that hands queued input events to the
// scripts' GUI handlers and repaints them. No scripts run yet, so events find
// no handler and no event is ever used.
#pragma once

#include "Runtime/Allocator/MemoryManager.h"

class GUIManager
{
public:
    // Sends the queued input events to the GUI handlers, front first.
    void SendQueuedEvents() { m_MouseUsed = false; }
    // Sends the repaint event to the GUI handlers.
    void Repaint() {}
    // Whether a GUI handler used the last mouse event.
    bool GetMouseUsed() const { return m_MouseUsed; }

private:
    bool m_MouseUsed = false;
};

inline GUIManager*& GUIManagerInstance()
{
    static GUIManager* s_Instance = nullptr;
    return s_Instance;
}

inline void InitGUIManager()
{
    if (GUIManagerInstance() == nullptr)
        GUIManagerInstance() = ORVIK_NEW(GUIManager, kMemManager)();
}

inline void CleanupGUIManager()
{
    ORVIK_DELETE(GUIManagerInstance(), kMemManager);
}

inline GUIManager* GetGUIManagerPtr()
{
    return GUIManagerInstance();
}

// One must exist (between InitGUIManager and CleanupGUIManager).
inline GUIManager& GetGUIManager()
{
    return *GUIManagerInstance();
}

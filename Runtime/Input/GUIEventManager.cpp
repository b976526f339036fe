/*
 * Holds the process's one GUI event queue and the rules for what enters and leaves it. The
 * registered callbacks tie its creation and destruction to the runtime, and GetGUIEventManager
 * creates it earlier if asked.
 */
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
GUIEventManager* s_GUIEventManager = nullptr;

RegisterRuntimeInitializeAndCleanup s_GUIEventManagerCallbacks(InitGUIEventManager, CleanupGUIEventManager);
} // namespace

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore || event.type == InputEvent::kUnnamedMouseType)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

void GUIEventManager::RemoveEventAtIndex(int index)
{
    if (index < 0 || index >= GetEventCount())
        return;
    // Removing index 1 of three events puts the former index 2 at 1, so a forward loop must not
    // advance after a removal.
    m_Events.erase(m_Events.begin() + index);
}

void InitGUIEventManager()
{
    if (s_GUIEventManager == nullptr)
        s_GUIEventManager = ORVIK_NEW(GUIEventManager, kMemInput)();
}

void CleanupGUIEventManager()
{
    ORVIK_DELETE(s_GUIEventManager, kMemInput);
}

GUIEventManager& GetGUIEventManager()
{
    if (s_GUIEventManager == nullptr)
        InitGUIEventManager();
    return *s_GUIEventManager;
}

#include "Runtime/BaseClasses/EventManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

static_assert(sizeof(EventEntry) == 24, "event nodes are pool blocks of 24 bytes");

namespace
{
EventManager* s_EventManager = nullptr;
MemoryPool* s_EventPool = nullptr;

RegisterRuntimeInitializeAndCleanup s_EventManagerCallbacks(EventManager::StaticInitialize, EventManager::StaticDestroy, 0);
} // namespace

void EventManager::StaticInitialize()
{
    if (s_EventManager != nullptr)
        return;
    s_EventPool = ORVIK_NEW(MemoryPool, kMemManager)(true, "EventManager", sizeof(EventEntry), 4096, kMemPoolAlloc);
    s_EventManager = ORVIK_NEW(EventManager, kMemManager)(s_EventPool);
}

void EventManager::StaticDestroy()
{
    ORVIK_DELETE(s_EventManager, kMemManager);
    ORVIK_DELETE(s_EventPool, kMemManager);
}

EventManager* GetEventManagerPtr()
{
    return s_EventManager;
}

EventEntry* EventManager::AddEvent(Object::EventCallback* callback, void* userData, EventEntry* head)
{
    EventEntry* entry = static_cast<EventEntry*>(m_Pool->Allocate());
    if (entry == nullptr)
        return head;
    entry->userData = userData;
    entry->next = head;
    entry->callback = callback;
    return entry;
}

EventEntry* EventManager::RemoveEvent(EventEntry* head, Object::EventCallback* callback, void* userData)
{
    EventEntry** link = &head;
    for (EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            m_Pool->Deallocate(entry);
            break;
        }
        link = &entry->next;
    }
    return head;
}

bool EventManager::HasEvent(const EventEntry* head, Object::EventCallback* callback, void* userData)
{
    for (const EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void EventManager::InvokeEvent(EventEntry* head, Object* sender, int eventCode)
{
    EventEntry* entry = head;
    while (entry != nullptr)
    {
        EventEntry* next = entry->next;
        entry->callback(entry->userData, sender, eventCode);
        entry = next;
    }
}

void EventManager::RemoveAllEvents(EventEntry* head)
{
    while (head != nullptr)
    {
        EventEntry* next = head->next;
        m_Pool->Deallocate(head);
        head = next;
    }
}

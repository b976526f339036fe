// Per-object event lists. Nodes come from one pool of 24-byte blocks.
// Main-thread state: no lock.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

class MemoryPool;

struct EventEntry
{
    void* userData;
    EventEntry* next;
    Object::EventCallback* callback;
};

class EventManager
{
public:
    // Pushes a new node in front of head and returns it (the new head), or
    // returns head unchanged when no node could be had.
    EventEntry* AddEvent(Object::EventCallback* callback, void* userData, EventEntry* head);
    // Removes the first node that matches both; returns the new head.
    EventEntry* RemoveEvent(EventEntry* head, Object::EventCallback* callback, void* userData);
    static bool HasEvent(const EventEntry* head, Object::EventCallback* callback, void* userData);
    // Calls every node from the head on; the next pointer is read before each
    // call, so a callback may remove its own node.
    static void InvokeEvent(EventEntry* head, Object* sender, int eventCode);
    // Returns every node of the list to the pool.
    void RemoveAllEvents(EventEntry* head);

    static void StaticInitialize();
    static void StaticDestroy();

private:
    explicit EventManager(MemoryPool* pool) : m_Pool(pool) {}
    MemoryPool* m_Pool;
};

// Null outside the runtime's initialisation and cleanup.
EventManager* GetEventManagerPtr();

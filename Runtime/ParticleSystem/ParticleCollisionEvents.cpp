#include "Runtime/ParticleSystem/ParticleCollisionEvents.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"

namespace
{
// The game object of a loaded object (a game object is its own); null when
// the ID does not resolve or the object has none. Never loads.
Orvik::GameObject* FindGameObject(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return nullptr;
    if (object->IsDerivedFrom(CLASS_GameObject))
        return static_cast<Orvik::GameObject*>(object);
    if (object->IsDerivedFrom(CLASS_Component))
        return static_cast<Orvik::Component*>(object)->GetGameObjectPtr();
    return nullptr;
}

void SendCollisionMessage(Orvik::GameObject& receiver, Orvik::GameObject& parameter)
{
    MessageData data;
    data.SetData(&parameter, CLASS_GameObject);
    receiver.SendMessageAny(kParticleCollisionEvent, data);
}
} // namespace

bool SortCollisionEventsByGameObject(const ParticleCollisionEvent& a, const ParticleCollisionEvent& b)
{
    return a.otherInstanceID < b.otherInstanceID;
}

void CollisionEvents::Clear()
{
    m_Arrays[0].clear_dealloc();
    m_Arrays[1].clear_dealloc();
}

bool CollisionEvents::AddEvent(const ParticleCollisionEvent& event)
{
    GetCollisionEventThreadArray().push_back(event);
    return true;
}

void CollisionEvents::SwapCollisionEventArrays()
{
    m_CurrentThreadArray = (m_CurrentThreadArray + 1) % 2;
    m_Arrays[m_CurrentThreadArray].clear_dealloc();
}

void CollisionEvents::SortCollisionEventThreadArray()
{
    EventArray& events = GetCollisionEventThreadArray();
    std::sort(events.begin(), events.end(), SortCollisionEventsByGameObject);
}

void CollisionEvents::SendCollisionEvents(Orvik::Component& system) const
{
    const int systemID = system.GetInstanceID();
    // Whether the system survived the receivers so far: when it did not, this
    // object (inside its particles) is gone too and is not touched again.
    auto systemAlive = [systemID]() { return Object::IDToPointer(systemID) != nullptr; };

    bool delivered = false;
    int lastKey = 0;
    for (size_t i = 0;; ++i)
    {
        const EventArray& events = GetCollisionEventScriptArray();
        if (i >= events.size())
            return;
        const int key = events[i].otherInstanceID;
        if (delivered && key == lastKey)
            continue;
        Orvik::GameObject* other = FindGameObject(key);
        Orvik::GameObject* own = system.GetGameObjectPtr();
        if (other == nullptr || own == nullptr)
            continue;
        const int otherID = other->GetInstanceID();
        SendCollisionMessage(*own, *other);
        if (!systemAlive())
            return;
        // The first receivers may have destroyed either game object.
        own = system.GetGameObjectPtr();
        other = static_cast<Orvik::GameObject*>(Object::IDToPointer(otherID));
        if (own != nullptr && other != nullptr)
        {
            SendCollisionMessage(*other, *own);
            if (!systemAlive())
                return;
        }
        lastKey = key;
        delivered = true;
    }
}

int CollisionEvents::GetCollisionEvents(int gameObjectInstanceID, MonoParticleCollisionEvent* out, int max) const
{
    const EventArray& events = GetCollisionEventScriptArray();
    int copied = 0;
    bool inRun = false;
    for (const ParticleCollisionEvent& event : events)
    {
        if (copied >= max)
            break;
        const Orvik::GameObject* go = FindGameObject(event.otherInstanceID);
        const int goID = go != nullptr ? go->GetInstanceID() : 0;
        if (goID != gameObjectInstanceID)
        {
            if (inRun)
                break;
            continue;
        }
        inRun = true;
        MonoParticleCollisionEvent& record = out[copied++];
        record.intersection = event.intersection;
        record.normal = event.normal;
        record.velocity = event.velocity;
        record.colliderInstanceID = event.colliderInstanceID;
    }
    return copied;
}

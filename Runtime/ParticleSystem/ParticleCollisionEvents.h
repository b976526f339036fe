// The collisions of one particle buffer, double-buffered: the update job
// appends to the thread array; end-update on the main thread swaps the arrays,
// so that the events just written become the script array, sends one
// "OnParticleCollision" pair per other object from it, and scripts read it
// until the next swap.
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Orvik
{
class Component;
}

struct ParticleCollisionEvent
{
    ParticleCollisionEvent() : colliderInstanceID(0), otherInstanceID(0) {}
    ParticleCollisionEvent(const Vector3f& inIntersection, const Vector3f& inNormal, const Vector3f& inVelocity, int inColliderInstanceID,
                           int inOtherInstanceID)
        : intersection(inIntersection), normal(inNormal), velocity(inVelocity), colliderInstanceID(inColliderInstanceID),
          otherInstanceID(inOtherInstanceID)
    {
    }

    Vector3f intersection; // world point of the collision
    Vector3f normal;       // surface normal there
    Vector3f velocity;     // the particle's velocity at the collision
    int colliderInstanceID;
    int otherInstanceID; // the object whose game object hears of it; the sort key
};

// The record scripts receive, in the scripting side's layout.
struct MonoParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int colliderInstanceID;
};

static_assert(sizeof(MonoParticleCollisionEvent) == 40, "scripts read collision events as 40-byte records");

// a before b when a's receiving object has the lower instance ID.
bool SortCollisionEventsByGameObject(const ParticleCollisionEvent& a, const ParticleCollisionEvent& b);

class CollisionEvents
{
public:
    typedef dynamic_array<ParticleCollisionEvent> EventArray;

    CollisionEvents() : m_CurrentThreadArray(0) {}

    // Frees both arrays.
    void Clear();
    bool AddEvent(const ParticleCollisionEvent& event);
    EventArray& GetCollisionEventThreadArray() { return m_Arrays[m_CurrentThreadArray]; }
    const EventArray& GetCollisionEventThreadArray() const { return m_Arrays[m_CurrentThreadArray]; }
    const EventArray& GetCollisionEventScriptArray() const { return m_Arrays[(m_CurrentThreadArray + 1) % 2]; }
    size_t GetCollisionEventCount() const { return GetCollisionEventScriptArray().size(); }
    // The events just written become the script array; the new thread array
    // starts empty (its memory freed).
    void SwapCollisionEventArrays();
    // By receiving object, ascending; equal keys in no fixed order.
    void SortCollisionEventThreadArray();

    // One "OnParticleCollision" pair per other object of the script array:
    // first to the system's game object with the other game object as the
    // parameter, then to the other game object with the system's. Objects are
    // looked up without loading; those that no longer resolve are skipped.
    // Receivers run inside: sending stops as soon as the system no longer
    // exists (its events, which live in its particles, are gone with it).
    void SendCollisionEvents(Orvik::Component& system) const;
    // Copies the events of the first run of the script array whose object's
    // game object has that instance ID, at most max; the number copied.
    int GetCollisionEvents(int gameObjectInstanceID, MonoParticleCollisionEvent* out, int max) const;

private:
    EventArray m_Arrays[2];
    int m_CurrentThreadArray; // the array being written, 0 or 1
};

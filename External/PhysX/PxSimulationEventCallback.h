// What a scene reports of its step. The reports are collected while the scene
// steps and handed to the callback, on the thread that fetches the results.
#pragma once

#include <cstdint>

#include "External/PhysX/PxFiltering.h"
#include "External/PhysX/PxMathTypes.h"

namespace physx
{
class PxActor;
class PxRigidActor;
class PxShape;
struct PxConstraintInfo;

// One contact point of a reported pair. The normal points from the second
// shape towards the first; the separation is negative while they overlap.
struct PxContactPairPoint
{
    PxVec3 position;
    float separation = 0.0f;
    PxVec3 normal;
};

struct PxContactPairFlag
{
    enum Enum
    {
        // The shape was released or left the scene since the last step.
        eSHAPE_0_REMOVED = 1 << 0,
        eSHAPE_1_REMOVED = 1 << 1
    };
};

// One pair of touching shapes of a report. Its points stay readable until
// the callback returns.
struct PxContactPair
{
    PxShape* shapes[2] = {nullptr, nullptr};
    // PxPairFlag bits: touch found, persists or lost.
    PxPairFlags events = 0;
    // PxContactPairFlag bits.
    uint32_t flags = 0;
    uint32_t contactCount = 0;
    const PxContactPairPoint* contacts = nullptr;

    // Copies up to capacity points in the kit's order; returns how many.
    uint32_t extractContacts(PxContactPairPoint* buffer, uint32_t capacity) const;
};

struct PxContactPairHeaderFlag
{
    enum Enum
    {
        // The actor was released or left the scene since the last step.
        eACTOR_0_DELETED = 1 << 0,
        eACTOR_1_DELETED = 1 << 1
    };
};

// The two actors whose shape pairs a contact report holds.
struct PxContactPairHeader
{
    PxRigidActor* actors[2] = {nullptr, nullptr};
    uint32_t flags = 0;
};

struct PxTriggerPairFlag
{
    enum Enum
    {
        eTRIGGER_SHAPE_REMOVED = 1 << 0,
        eOTHER_SHAPE_REMOVED = 1 << 1
    };
};

// A shape entering (eTOUCH_FOUND) or leaving (eTOUCH_LOST) a trigger.
struct PxTriggerPair
{
    PxShape* triggerShape = nullptr;
    PxRigidActor* triggerActor = nullptr;
    PxShape* otherShape = nullptr;
    PxRigidActor* otherActor = nullptr;
    PxPairFlags status = 0;
    uint32_t flags = 0;
};

class PxSimulationEventCallback
{
public:
    virtual void onConstraintBreak(PxConstraintInfo* constraints, uint32_t count) = 0;
    virtual void onWake(PxActor** actors, uint32_t count) = 0;
    virtual void onSleep(PxActor** actors, uint32_t count) = 0;
    virtual void onContact(const PxContactPairHeader& pairHeader, const PxContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, uint32_t count) = 0;

protected:
    virtual ~PxSimulationEventCallback() {}
};
} // namespace physx

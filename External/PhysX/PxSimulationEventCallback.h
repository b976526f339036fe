// What a scene reports of its step. The reports are collected while the scene
// steps and handed to the callback, on the thread that fetches the results.
#pragma once

#include <cstdint>

namespace physx
{
class PxActor;
struct PxConstraintInfo;
struct PxContactPairHeader;
struct PxContactPair;
struct PxTriggerPair;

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

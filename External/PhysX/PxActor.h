// The kit's actors: what a scene simulates. A rigid static actor never moves.
#pragma once

#include <cstdint>

#include "External/PhysX/PxMathTypes.h"

namespace physx
{
class PxScene;

// The kinds of actor, as bits so that a scene can count several at once.
struct PxActorTypeFlag
{
    enum Enum
    {
        eSTATIC_ACTOR = 1 << 0,
        eDYNAMIC_ACTOR = 1 << 1,
        eCLOTH = 1 << 2
    };
};
typedef uint32_t PxActorTypeFlags;

class PxActor
{
public:
    // Removes the actor from its scene, if any, and frees it.
    virtual void release() = 0;
    virtual PxActorTypeFlag::Enum getType() const = 0;
    // The scene the actor was added to, or null.
    virtual PxScene* getScene() const = 0;

    void* userData = nullptr;

protected:
    virtual ~PxActor() {}
};

class PxRigidActor : public PxActor
{
public:
    virtual PxTransform getGlobalPose() const = 0;

protected:
    ~PxRigidActor() override {}
};

class PxRigidStatic : public PxRigidActor
{
protected:
    ~PxRigidStatic() override {}
};
} // namespace physx

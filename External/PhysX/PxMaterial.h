// The kit's surface materials: friction, restitution and the rules that
// combine the values of two touching surfaces.
#pragma once

#include <cstdint>

namespace physx
{
// Of a fixed width, so that an unknown code reaching a setter is a value the
// setter can refuse.
struct PxCombineMode
{
    enum Enum : int32_t
    {
        eAVERAGE = 0,
        eMIN = 1,
        eMULTIPLY = 2,
        eMAX = 3,
        eN_VALUES = 4
    };
};

// Made by the physics object (PxPhysics::createMaterial). The setters refuse
// a value that is not finite, a negative friction, a restitution outside 0
// to 1 and an unknown combine mode with an invalid-parameter error, leaving
// the material as it was.
class PxMaterial
{
public:
    virtual void release() = 0;

    virtual void setDynamicFriction(float value) = 0;
    virtual float getDynamicFriction() const = 0;
    virtual void setStaticFriction(float value) = 0;
    virtual float getStaticFriction() const = 0;
    virtual void setRestitution(float value) = 0;
    virtual float getRestitution() const = 0;
    virtual void setFrictionCombineMode(PxCombineMode::Enum mode) = 0;
    virtual PxCombineMode::Enum getFrictionCombineMode() const = 0;
    virtual void setRestitutionCombineMode(PxCombineMode::Enum mode) = 0;
    virtual PxCombineMode::Enum getRestitutionCombineMode() const = 0;

    void* userData = nullptr;

protected:
    virtual ~PxMaterial() {}
};
} // namespace physx

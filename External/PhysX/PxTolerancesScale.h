// The sizes the kit's tolerances are measured against.
#pragma once

#include <cmath>

namespace physx
{
class PxTolerancesScale
{
public:
    // The length of a typical object, its mass, and the speed of one falling a second.
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;

    bool isValid() const
    {
        return std::isfinite(length) && std::isfinite(mass) && std::isfinite(speed) && length > 0.0f && mass > 0.0f && speed > 0.0f;
    }
};
} // namespace physx

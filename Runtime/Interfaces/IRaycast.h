// The interface through which core code casts segments against the 3D
// physics world; published by the 3D physics module. Null while the module is
// absent: callers check first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Utilities/dynamic_array.h"

// One segment of a batch of casts.
namespace Orvik
{
class GameObject;
}

// What a pick hit: the collider's instance ID, the point, the normal and the
// distance along the ray.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    float distance;
    int colliderInstanceID;
};

struct BatchedRaycast
{
    int32_t index;
    Vector3f start;
    Vector3f end;
};

class IRaycast
{
public:
    virtual ~IRaycast() {}

    // The nearest hit along the ray within the distance, on the layers of the
    // mask; false when nothing is hit.
    virtual bool Raycast(const Ray& ray, float distance, int mask, RaycastHit& hit)
    {
        (void)ray;
        (void)distance;
        (void)mask;
        (void)hit;
        return false;
    }
    // The game object of a hit's collider, or null.
    virtual Orvik::GameObject* GetGameObjectForRaycastHit(const RaycastHit& hit)
    {
        (void)hit;
        return nullptr;
    }

    // Whether the box around the segment from the ray's origin to origin +
    // direction * length overlaps any of the boxes (touching counts).
    bool IntersectAny(const Ray& ray, float length, const AABB* boxes, size_t count) const;
    // The same for the segment from the cast's start to its end.
    bool IntersectAny(const BatchedRaycast& cast, const AABB* boxes, size_t count) const;
    // The smallest box holding every start and end point; the empty
    // (inverted) box for an empty batch.
    MinMaxAABB ComputeBatchAABB(const dynamic_array<BatchedRaycast>& casts) const;
};

IRaycast* GetRaycastInterface();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetRaycastInterface(IRaycast* value);

// The interface through which core code casts segments against the 3D
// physics world; published by the 3D physics module. Null while the module is
// absent: callers check first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Orvik
{
class GameObject;
}

// One segment of a batch of casts.
struct BatchedRaycast
{
    int32_t index;
    Vector3f start;
    Vector3f end;
};

// What a cast reports of the nearest hit.
struct RaycastHit
{
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    float distance = 0.0f;
    // The hit collider's instance ID, 0 when none.
    int32_t colliderInstanceID = 0;
};

class IRaycast
{
public:
    virtual ~IRaycast() {}

    // Whether anything on the mask's layers lies on the ray within the
    // distance (the ray's direction is a unit vector); the nearest hit fills
    // the record. The physics module overrides this; the base has no world to
    // cast into and never hits.
    virtual bool Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastHit& hit) const;
    // The game object of a hit's collider; null in the base, which never hits.
    virtual Orvik::GameObject* GetGameObjectForRaycastHit(const RaycastHit& hit) const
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

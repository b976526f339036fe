// The interface through which core code casts segments against the 3D
// physics world; published by the 3D physics module. Null while the module is
// absent: callers check first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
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

// The nearest hit of one segment of a batch; ray index names the segment
// within the batch.
struct BatchedRaycastResult
{
    int32_t index;
    Vector3f point;
    Vector3f normal; // unit length
    int32_t colliderInstanceID;
    int32_t rigidBodyOrColliderInstanceID; // the collider's rigid body, or the collider without one
};

class Collider;

// A 3D hit, in the layout the scripting side shares (48 bytes).
struct RaycastHit
{
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    // The hit triangle of a mesh collider's mesh, else 0xFFFFFFFF.
    uint32_t triangleIndex = 0xFFFFFFFFu;
    float distance = 0.0f;
    // Where on the triangle: (1 - u - v) A + u B + v C; (0, 0) for sweeps.
    Vector2f barycentric = Vector2f(0.0f, 0.0f);
    // The hit shape's collider; the scripting side puts its script object here.
    Collider* collider = nullptr;
};
static_assert(sizeof(void*) != 8 || sizeof(RaycastHit) == 48, "the scripting side shares this layout");

class IRaycast
{
public:
    virtual ~IRaycast() {}

    // Whether anything on the mask's layers lies on the ray within the
    // distance (the ray's direction is a unit vector); the nearest hit fills
    // the record. The physics module overrides this; the base has no world to
    // cast into and never hits.
    virtual bool Raycast(const Ray& ray, float distance, uint32_t layerMask, RaycastHit& hit) const;
    // Appends every hit on the ray within the distance to the array (which
    // is not emptied first); answers how many it appended. None in the base.
    virtual int RaycastAll(const Ray& ray, float distance, uint32_t layerMask, dynamic_array<RaycastHit>& hits) const
    {
        (void)ray, (void)distance, (void)layerMask, (void)hits;
        return 0;
    }
    // The game object of a hit's collider; null in the base, which never hits.
    virtual Orvik::GameObject* GetGameObjectForRaycastHit(const RaycastHit& hit) const
    {
        (void)hit;
        return nullptr;
    }

    // At most this many colliders take part in one batch; a segment of at
    // most kMinBatchRayLength never hits.
    static const int kMaxBatchColliders = 256;
    static constexpr float kMinBatchRayLength = 1e-6f;
    // Casts every segment against the colliders on the mask's layers (only
    // static ones with staticOnly) and writes the nearest hit of each segment
    // that hits as the next result, in segment order; results holds at least
    // one entry per segment. Answers the number of results. Called from
    // several worker threads at once. The base has no world and never hits.
    virtual int BatchIntersect(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results, uint32_t layerMask,
                               bool staticOnly) const;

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

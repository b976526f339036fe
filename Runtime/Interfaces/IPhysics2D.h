// The interface through which core code reaches an optional module; published
// by the 2D physics module. Null while the module is absent: callers check first.
#pragma once

#include <cstdint>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

namespace Orvik
{
class GameObject;
}

class Collider2D;
struct Collision2D;

// One hit of a 2D query (40 bytes; scripts receive it field by field with the
// collider as its script object).
struct RaycastHit2D
{
    // Ray queries: the hit point; shape casts: where the cast shape's centre
    // is when it touches.
    Vector2f centroid;
    Vector2f point;
    // Points back towards the caster.
    Vector2f normal;
    // From the query's start to the point; 0 when the fraction is 0.
    float distance;
    // Along the query's segment, 0 … 1 (scaled to the distance for an
    // infinite one).
    float fraction;
    Collider2D* collider;
};
static_assert(sizeof(RaycastHit2D) == 40, "scripts receive the record in this layout");

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    // One fixed step of the 2D world.
    virtual void FixedUpdate() {}
    // The per-frame interpolation and extrapolation of body transforms.
    virtual void DynamicUpdate() {}
    // A 2D collision record sent with a contact message, as the managed object scripts receive.
    virtual MonoObject* ConvertCollision2DToScripting(Collision2D* collision)
    {
        (void)collision;
        return nullptr;
    }
    // The nearest 2D hit along the ray within the distance, on the layers of
    // the mask; false when nothing is hit.
    virtual bool Raycast(const Ray& ray, float distance, uint32_t mask, RaycastHit2D& hit) const
    {
        (void)ray;
        (void)distance;
        (void)mask;
        (void)hit;
        return false;
    }
    // The game object of a 2D hit's collider, or null.
    virtual Orvik::GameObject* GetGameObjectForRaycastHit(const RaycastHit2D& hit) const
    {
        (void)hit;
        return nullptr;
    }
};

IPhysics2D* GetIPhysics2D();
// Stores the interface (null on cleanup); the module keeps ownership.
void SetIPhysics2D(IPhysics2D* value);

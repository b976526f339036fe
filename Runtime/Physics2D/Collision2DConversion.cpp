// A 2D collision record as the receiving script sees it. Read from A's side
// (flipped), it shows B: B's body and collider (also the contacts' collider,
// with A as their other collider), the normal turned to point towards A and
// A's velocity relative to B; read from B's side, the same of A as stored.
#include <cstddef>
#include <cstring>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
// The managed ContactPoint2D, 32 bytes: the two colliders are script objects
// stored through the write barrier.
struct ManagedContactPoint2D
{
    Vector2f point;
    Vector2f normal;
    MonoObject* collider;
    MonoObject* otherCollider;
};
static_assert(sizeof(ManagedContactPoint2D) == 32, "the scripting side shares this layout");

MonoObject* WrapperOrNull(Object* object)
{
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}
} // namespace

MonoObject* ConvertCollision2DToScripting(Collision2D* collision)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (collision == nullptr || classes.collision2D == nullptr || classes.contactPoint2D == nullptr)
        return nullptr;
    const bool flipped = collision->flipped;
    Rigidbody2D* rigidbody = flipped ? collision->rigidbodyB : collision->rigidbodyA;
    Collider2D* collider = flipped ? collision->colliderB : collision->colliderA;
    Collider2D* other = flipped ? collision->colliderA : collision->colliderB;
    const float sign = flipped ? -1.0f : 1.0f;
    const Vector2f normal(collision->manifold.normal.x * sign, collision->manifold.normal.y * sign);
    const Vector2f velocity = collision->relativeVelocity * sign;

    const int count =
        collision->pointCount < 0 ? 0 : (collision->pointCount > b2_maxManifoldPoints ? b2_maxManifoldPoints : collision->pointCount);
    MonoArray* contacts = scripting_array_new(classes.contactPoint2D, sizeof(ManagedContactPoint2D), static_cast<uintptr_t>(count));
    if (contacts == nullptr)
        return nullptr;
    MonoObject* colliderWrapper = WrapperOrNull(collider);
    MonoObject* otherWrapper = WrapperOrNull(other);
    for (int i = 0; i < count; ++i)
    {
        char* element = static_cast<char*>(scripting_array_element_ptr(contacts, i, sizeof(ManagedContactPoint2D)));
        const Vector2f point(collision->manifold.points[i].x, collision->manifold.points[i].y);
        std::memcpy(element + offsetof(ManagedContactPoint2D, point), &point, sizeof(point));
        std::memcpy(element + offsetof(ManagedContactPoint2D, normal), &normal, sizeof(normal));
        scripting_gc_wbarrier_set_field(reinterpret_cast<MonoObject*>(contacts), element + offsetof(ManagedContactPoint2D, collider),
                                        colliderWrapper);
        scripting_gc_wbarrier_set_field(reinterpret_cast<MonoObject*>(contacts), element + offsetof(ManagedContactPoint2D, otherCollider),
                                        otherWrapper);
    }

    MonoObject* result = scripting_object_new(classes.collision2D);
    if (result == nullptr)
        return nullptr;
    // The instance fields in their declared order: body, collider, contacts,
    // relative velocity, enabled.
    dynamic_array<MonoClassField*> fields(kMemTempAlloc);
    scripting_class_get_fields(classes.collision2D, fields);
    if (fields.size() < 5)
        return result;
    char* base = reinterpret_cast<char*>(result);
    scripting_gc_wbarrier_set_field(result, base + scripting_field_get_offset(fields[0]), WrapperOrNull(rigidbody));
    scripting_gc_wbarrier_set_field(result, base + scripting_field_get_offset(fields[1]), colliderWrapper);
    scripting_gc_wbarrier_set_field(result, base + scripting_field_get_offset(fields[2]), reinterpret_cast<MonoObject*>(contacts));
    std::memcpy(base + scripting_field_get_offset(fields[3]), &velocity, sizeof(velocity));
    const bool enabled = collision->enabled;
    std::memcpy(base + scripting_field_get_offset(fields[4]), &enabled, sizeof(enabled));
    return result;
}

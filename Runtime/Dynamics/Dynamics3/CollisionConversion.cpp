// A collision record as the receiving script sees it: the other side's body
// and collider, the velocity relative to the receiver, and the contacts with
// their normals pointing at the receiver.
#include <cstring>

#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
// The managed ContactPoint, 32 bytes.
struct ManagedContactPoint
{
    Vector3f point;
    Vector3f normal;
    int thisColliderInstanceID;
    int otherColliderInstanceID;
};
static_assert(sizeof(ManagedContactPoint) == 32, "the scripting side shares this layout");

int InstanceIDOf(const Collider* collider)
{
    return collider != nullptr ? collider->GetInstanceID() : 0;
}
} // namespace

MonoObject* ConvertCollisionToManaged(const Collision& collision)
{
    const CommonScriptingClasses& classes = GetCommonScriptingClasses();
    if (classes.collision == nullptr || classes.contactPoint == nullptr)
        return nullptr;
    // Flipped: the second side receives and the first is the other one.
    const int other = collision.flipped ? 0 : 1;
    const int self = 1 - other;
    const Vector3f velocity = collision.flipped ? collision.relativeVelocity : -collision.relativeVelocity;

    const int count = static_cast<int>(collision.contacts.size());
    MonoArray* contacts = scripting_array_new(classes.contactPoint, sizeof(ManagedContactPoint), static_cast<uintptr_t>(count));
    if (contacts == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        const ContactPoint& contact = collision.contacts[i];
        ManagedContactPoint managed;
        managed.point = contact.point;
        managed.normal = collision.flipped ? -contact.normal : contact.normal;
        managed.thisColliderInstanceID = InstanceIDOf(contact.colliders[self]);
        managed.otherColliderInstanceID = InstanceIDOf(contact.colliders[other]);
        std::memcpy(scripting_array_element_ptr(contacts, i, sizeof(ManagedContactPoint)), &managed, sizeof(managed));
    }

    MonoObject* result = scripting_object_new(classes.collision);
    if (result == nullptr)
        return nullptr;
    // The instance fields in their declared order: relative velocity, body,
    // collider, contacts.
    dynamic_array<MonoClassField*> fields(kMemTempAlloc);
    scripting_class_get_fields(classes.collision, fields);
    if (fields.size() < 4)
        return result;
    char* base = reinterpret_cast<char*>(result);
    std::memcpy(base + scripting_field_get_offset(fields[0]), &velocity, sizeof(velocity));
    scripting_gc_wbarrier_set_field(result, base + scripting_field_get_offset(fields[1]),
                                    Scripting::ScriptingWrapperFor(collision.rigidbodies[other]));
    scripting_gc_wbarrier_set_field(result, base + scripting_field_get_offset(fields[2]),
                                    Scripting::ScriptingWrapperFor(collision.colliders[other]));
    scripting_gc_wbarrier_set_field(result, base + scripting_field_get_offset(fields[3]), reinterpret_cast<MonoObject*>(contacts));
    return result;
}

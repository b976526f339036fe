// The script calls of the constant forces ("OrvikEngine.ConstantForce"), one
// table that ExportNewDynamics registers fourth (PhysicsBindings.cpp).
#include <iterator>

#include "Runtime/Export/PhysicsScriptCalls.h"

namespace PhysicsScriptCalls
{
// ---- the plain properties

void ConstantForce_CUSTOM_INTERNAL_get_force(MonoObject* self, Vector3f* value)
{
    // The native component is looked up again on each call and nothing is kept between calls. The
    // result goes out through the value pointer, because the script side passes the address of its
    // own vector instead of taking a struct as return value.
    ConstantForce& o = *ReadOnlyScriptingObjectOfType<ConstantForce>(self);
    *value = o.GetForce();
}

// Setters take the vector by reference, so the script side passes an address here just as it does
// for the getters.
void ConstantForce_CUSTOM_INTERNAL_set_force(MonoObject* self, const Vector3f& value)
{
    ConstantForce& o = *ReadOnlyScriptingObjectOfType<ConstantForce>(self);
    o.SetForce(value);
}

void ConstantForce_CUSTOM_INTERNAL_get_relativeForce(MonoObject* self, Vector3f* value)
{
    ConstantForce& o = *ReadOnlyScriptingObjectOfType<ConstantForce>(self);
    *value = o.GetRelativeForce();
}

// The four get/set pairs differ only in the accessor they call. A mix-up between the relative and
// the plain one would still compile, since all of them handle a Vector3f.
void ConstantForce_CUSTOM_INTERNAL_set_relativeForce(MonoObject* self, const Vector3f& value)
{
    ConstantForce& o = *ReadOnlyScriptingObjectOfType<ConstantForce>(self);
    o.SetRelativeForce(value);
}

void ConstantForce_CUSTOM_INTERNAL_get_torque(MonoObject* self, Vector3f* value)
{
    ConstantForce& o = *ReadOnlyScriptingObjectOfType<ConstantForce>(self);
    *value = o.GetTorque();
}

void ConstantForce_CUSTOM_INTERNAL_set_torque(MonoObject* self, const Vector3f& value)
{
    ConstantForce& o = *ReadOnlyScriptingObjectOfType<ConstantForce>(self);
    o.SetTorque(value);
}

void ConstantForce_CUSTOM_INTERNAL_get_relativeTorque(MonoObject* self, Vector3f* value)
{
    ConstantForce& o = *ReadOnlyScriptingObjectOfType<ConstantForce>(self);
    *value = o.GetRelativeTorque();
}

void ConstantForce_CUSTOM_INTERNAL_set_relativeTorque(MonoObject* self, const Vector3f& value)
{
    ConstantForce& o = *ReadOnlyScriptingObjectOfType<ConstantForce>(self);
    o.SetRelativeTorque(value);
}

#define ICALL(name) reinterpret_cast<const void*>(&name)
// Each row ties a script-side name to a function address. The cast drops the function's type, so
// the compiler can't notice a row that pairs a name with the wrong function.
const Scripting::InternalCall s_ConstantForce_InternalCalls[] = {
    {"OrvikEngine.ConstantForce::INTERNAL_get_force", ICALL(ConstantForce_CUSTOM_INTERNAL_get_force)},
    {"OrvikEngine.ConstantForce::INTERNAL_set_force", ICALL(ConstantForce_CUSTOM_INTERNAL_set_force)},
    {"OrvikEngine.ConstantForce::INTERNAL_get_relativeForce", ICALL(ConstantForce_CUSTOM_INTERNAL_get_relativeForce)},
    {"OrvikEngine.ConstantForce::INTERNAL_set_relativeForce", ICALL(ConstantForce_CUSTOM_INTERNAL_set_relativeForce)},
    {"OrvikEngine.ConstantForce::INTERNAL_get_torque", ICALL(ConstantForce_CUSTOM_INTERNAL_get_torque)},
    {"OrvikEngine.ConstantForce::INTERNAL_set_torque", ICALL(ConstantForce_CUSTOM_INTERNAL_set_torque)},
    {"OrvikEngine.ConstantForce::INTERNAL_get_relativeTorque", ICALL(ConstantForce_CUSTOM_INTERNAL_get_relativeTorque)},
    {"OrvikEngine.ConstantForce::INTERNAL_set_relativeTorque", ICALL(ConstantForce_CUSTOM_INTERNAL_set_relativeTorque)},
};
#undef ICALL
// Four properties with a getter and a setter each make 8 rows. A row dropped or added by accident
// stops the build here, but a misspelt name doesn't.
static_assert(std::size(s_ConstantForce_InternalCalls) == 8, "the 8 calls of the table");

void ExportConstantForceBindings()
{
    Scripting::RegisterInternalCalls(s_ConstantForce_InternalCalls);
}
} // namespace PhysicsScriptCalls

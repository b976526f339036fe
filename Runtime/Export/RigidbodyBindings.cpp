// The script calls of the rigid bodies ("OrvikEngine.Rigidbody"): forces,
// motion, sweeps and the plain properties, one table that ExportNewDynamics
// registers second (PhysicsBindings.cpp).
#include <iterator>

#include "Runtime/Export/PhysicsScriptCalls.h"

namespace PhysicsScriptCalls
{
// ---- Rigidbody: forces, motion and sweeps

void Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity(MonoObject* self, float density)
{
    // BodyArg turns the script object into the native body. The force, motion and sweep calls rely
    // on it and make no test of their own on self.
    BodyArg(self)->SetDensity(density);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(MonoObject* self, const Vector3f& force, int mode)
{
    // The mode travels as a plain integer and is not checked or translated here; its meaning is
    // settled by the native body.
    BodyArg(self)->AddForce(force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(MonoObject* self, const Vector3f& force, int mode)
{
    // The vector is not rotated here. It must reach the body in the body's own axes, which is the
    // only difference from AddForce.
    BodyArg(self)->AddRelativeForce(force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(MonoObject* self, const Vector3f& torque, int mode)
{
    // The vector is passed on as given; AddRelativeTorque is the counterpart for a torque in the
    // body's own axes.
    BodyArg(self)->AddTorque(torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque(MonoObject* self, const Vector3f& torque, int mode)
{
    // As with the relative force, turning the vector into world axes is left to the native method.
    BodyArg(self)->AddRelativeTorque(torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition(MonoObject* self, const Vector3f& force, const Vector3f& position, int mode)
{
    // Both vectors have the same type, so a swap would still compile: the force comes first, then
    // the point it acts on.
    BodyArg(self)->AddForceAtPosition(force, position, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce(MonoObject* self, float explosionForce, const Vector3f& explosionPosition,
                                                      float explosionRadius, float upwardsModifier, int mode)
{
    // The three floats are told apart by position alone: strength before the centre, then radius,
    // then the upwards modifier. The order must stay the same in the managed declaration.
    BodyArg(self)->AddExplosionForce(explosionForce, explosionPosition, explosionRadius, upwardsModifier, mode);
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, const Vector3f& position)
{
    Rigidbody& body = *BodyArg(self);
    // The native call answers through two output arguments: this point and the squared distance.
    Vector3f closest;
    // The script call returns only the point. The distance is taken because the native method
    // demands somewhere to write it, and is then dropped.
    float squaredDistance = 0.0f;
    body.ClosestPointOnBounds(position, closest, squaredDistance);
    return closest;
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity(MonoObject* self, const Vector3f& relativePoint)
{
    // The point is relative to the body and goes on unconverted; a world position passed here
    // would be read as an offset.
    return BodyArg(self)->GetRelativePointVelocity(relativePoint);
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity(MonoObject* self, const Vector3f& worldPoint)
{
    // This is the counterpart for a point already in world space. The two calls take the same
    // types, so only the choice of method tells them apart.
    return BodyArg(self)->GetPointVelocity(worldPoint);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(MonoObject* self, const Vector3f& position)
{
    // Kept apart from the position property, which goes to SetPosition: the two reach different
    // native methods and are not interchangeable.
    BodyArg(self)->MovePosition(position);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(MonoObject* self, const Quaternionf& rotation)
{
    // The rotation is passed on without being normalised here. As with MovePosition, the plain
    // property uses another native method.
    BodyArg(self)->MoveRotation(rotation);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(MonoObject* self)
{
    BodyArg(self)->Sleep();
}

unsigned char Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(MonoObject* self)
{
    // The answer crosses to managed code as one byte, so it is made exactly 1 or 0; the boolean
    // properties below do the same.
    return BodyArg(self)->IsSleeping() ? 1 : 0;
}

void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(MonoObject* self)
{
    BodyArg(self)->WakeUp();
}

// The direction rule comes before the body is looked at.
unsigned char Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest(MonoObject* self, const Vector3f& direction, RaycastHit* hitInfo, float distance)
{
    // Clearing comes first so that both ways of returning 0 leave no collider from an earlier
    // sweep in the caller's structure.
    ClearHitCollider(hitInfo);
    Vector3f unit;
    // A direction that has no unit vector, such as (0, 0, 0), counts as a miss and the body is not
    // even resolved.
    if (!UnitDirection(direction, unit))
        return 0;
    Rigidbody& body = *BodyArg(self);
    // The sweep writes to a local hit, so the caller's structure receives native results only
    // after a confirmed hit.
    RaycastHit hit;
    // The unit vector makes the distance a true length: direction (0, 0, 5) with distance 2 sweeps
    // 2 units, not 10.
    if (!body.SweepTest(unit, distance, hit))
        return 0;
    CopyHitOut(hit, W(hit.collider), hitInfo);
    return 1;
}

MonoArray* Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll(MonoObject* self, const Vector3f& direction, float distance)
{
    Vector3f unit;
    // The same direction rule as in SweepTest, but a miss is reported as a list without hits, so
    // the script has no null to handle.
    if (!UnitDirection(direction, unit))
        return EmptyHits();
    Rigidbody& body = *BodyArg(self);
    // The native list is converted in the same expression that produces it, so no name here holds
    // on to it afterwards.
    return ConvertNativeRaycastHitsToManaged(body.SweepTestAll(unit, distance));
}

// ---- the plain properties

void Rigidbody_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    // Vector and quaternion properties are written through a pointer supplied by the managed side,
    // while the numbers and flags below are returned directly. Each style must match its managed
    // declaration.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const Vector3f& value)
{
    // The setter takes the vector by reference, as the managed side passes an address; only
    // SetVelocity decides what becomes of the value.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetVelocity(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_angularVelocity(MonoObject* self, Vector3f* value)
{
    // The same shape as the velocity getter: the reference is bound first, then the result is
    // written to the caller's storage.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetAngularVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_angularVelocity(MonoObject* self, const Vector3f& value)
{
    // No limit is applied here. The maximum angular velocity is a property of its own, and any use
    // of it belongs to the body.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetAngularVelocity(value);
}

float Rigidbody_Get_Custom_PropDrag(MonoObject* self)
{
    // A single float fits in the return value, so no output pointer is needed.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return o.GetDrag();
}

void Rigidbody_Set_Custom_PropDrag(MonoObject* self, float value)
{
    // The value is handed on as it came. This and the other float setters make no range check, so
    // negative numbers and NaN also reach the native setter.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetDrag(value);
}

float Rigidbody_Get_Custom_PropAngularDrag(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return o.GetAngularDrag();
}

void Rigidbody_Set_Custom_PropAngularDrag(MonoObject* self, float value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetAngularDrag(value);
}

float Rigidbody_Get_Custom_PropMass(MonoObject* self)
{
    // This asks the body for its present mass, so nothing is cached here that SetDensity or the
    // setter below would have to refresh.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return o.GetMass();
}

void Rigidbody_Set_Custom_PropMass(MonoObject* self, float value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetMass(value);
}

unsigned char Rigidbody_Get_Custom_PropUseGravity(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // Normalised to 1 or 0, because the managed side reads a single byte as its boolean.
    return (o.GetUseGravity()) ? 1 : 0;
}

void Rigidbody_Set_Custom_PropUseGravity(MonoObject* self, unsigned char value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // Any non-zero byte counts as true: a 2 switches gravity on just as a 1 does.
    o.SetUseGravity(value != 0);
}

float Rigidbody_Get_Custom_PropMaxDepenetrationVelocity(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // Read straight from the body, with no conversion between the stored limit and what the script
    // sees.
    return o.GetMaxDepenetrationVelocity();
}

void Rigidbody_Set_Custom_PropMaxDepenetrationVelocity(MonoObject* self, float value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetMaxDepenetrationVelocity(value);
}

unsigned char Rigidbody_Get_Custom_PropIsKinematic(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return (o.GetIsKinematic()) ? 1 : 0;
}

void Rigidbody_Set_Custom_PropIsKinematic(MonoObject* self, unsigned char value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // The byte is reduced to a bool before the call; what the switch does to the motion of the
    // body is left to SetIsKinematic.
    o.SetIsKinematic(value != 0);
}

unsigned char Rigidbody_Get_Custom_PropFreezeRotation(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // The flag has its own native getter and is not worked out here from the constraints value, so
    // any link between the two must be kept by the body.
    return (o.GetFreezeRotation()) ? 1 : 0;
}

void Rigidbody_Set_Custom_PropFreezeRotation(MonoObject* self, unsigned char value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetFreezeRotation(value != 0);
}

int Rigidbody_Get_Custom_PropConstraints(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // The cast gives the managed side a plain integer whatever type the native getter uses, so the
    // managed enumeration must use the same numbers.
    return static_cast<int>(o.GetConstraints());
}

void Rigidbody_Set_Custom_PropConstraints(MonoObject* self, int value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // The whole value is passed on in one call. A script that wants to change one part of it has
    // to read the current value first and write back the combined result.
    o.SetConstraints(value);
}

int Rigidbody_Get_Custom_PropCollisionDetectionMode(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // The numbers of the modes are shared with managed code by value only; renumbering one side
    // would silently change the meaning of the other.
    return static_cast<int>(o.GetCollisionDetectionMode());
}

void Rigidbody_Set_Custom_PropCollisionDetectionMode(MonoObject* self, int value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // The integer goes on as given, without a test that it names a known mode.
    o.SetCollisionDetectionMode(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(MonoObject* self, Vector3f* value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(MonoObject* self, const Vector3f& value)
{
    // This is the writable centre of mass. The world-space one below is a separate property that
    // scripts can only read.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetCenterOfMass(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass(MonoObject* self, Vector3f* value)
{
    // There is a getter but no setter for this value: a script that wants to move the point has to
    // set centerOfMass instead.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetWorldCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation(MonoObject* self, Quaternionf* value)
{
    // Four floats are written, so the storage behind the pointer must be a quaternion; the vector
    // getters write three.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetInertiaTensorRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation(MonoObject* self, const Quaternionf& value)
{
    // The rotation is not normalised here. It belongs with the inertia tensor below: one gives the
    // directions of the axes, the other the moments about them.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetInertiaTensorRotation(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor(MonoObject* self, Vector3f* value)
{
    // Three numbers are enough because they are the moments about the principal axes; the
    // orientation of those axes is read through inertiaTensorRotation.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetInertiaTensor();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(MonoObject* self, const Vector3f& value)
{
    // Only the moments change here. A script that wants another orientation as well has to set
    // inertiaTensorRotation in a separate call.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetInertiaTensor(value);
}

unsigned char Rigidbody_Get_Custom_PropDetectCollisions(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return (o.GetDetectCollisions()) ? 1 : 0;
}

void Rigidbody_Set_Custom_PropDetectCollisions(MonoObject* self, unsigned char value)
{
    // As with the other flags, the test against zero accepts any non-zero byte as true.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetDetectCollisions(value != 0);
}

unsigned char Rigidbody_Get_Custom_PropUseConeFriction(MonoObject* self)
{
    // The flag is queried on each call, so it reflects what the body holds now and not the last
    // value a script wrote.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return (o.GetUseConeFriction()) ? 1 : 0;
}

void Rigidbody_Set_Custom_PropUseConeFriction(MonoObject* self, unsigned char value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetUseConeFriction(value != 0);
}

void Rigidbody_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    // The position comes from the body itself; this code does not consult a transform.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetPosition();
}

void Rigidbody_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f& value)
{
    // Goes to SetPosition and not to MovePosition, so exchanging one for the other would change
    // which native path a script triggers.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetPosition(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    // Another four-float result written through the pointer, like the inertia rotation.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf& value)
{
    // The counterpart of MoveRotation for the plain property; the quaternion is passed on
    // unchanged.
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetRotation(value);
}

int Rigidbody_Get_Custom_PropInterpolation(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // Cast to an integer for the managed side; the setter below makes the reverse conversion.
    return static_cast<int>(o.GetInterpolation());
}

void Rigidbody_Set_Custom_PropInterpolation(MonoObject* self, int value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // The native setter wants the enumeration type, hence the cast. It does not check the number,
    // so a value outside the known ones would pass through unchanged.
    o.SetInterpolation(static_cast<RigidbodyInterpolation>(value));
}

int Rigidbody_Get_Custom_PropSolverIterationCount(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return o.GetSolverIterationCount();
}

void Rigidbody_Set_Custom_PropSolverIterationCount(MonoObject* self, int value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // A zero or negative count is not stopped here; accepting or limiting it is up to the native
    // setter.
    o.SetSolverIterationCount(value);
}

float Rigidbody_Get_Custom_PropSleepVelocity(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // This and the angular value below are separate from the sleep threshold: each has its own
    // native getter, and none is derived from another here.
    return o.GetSleepVelocity();
}

void Rigidbody_Set_Custom_PropSleepVelocity(MonoObject* self, float value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetSleepVelocity(value);
}

float Rigidbody_Get_Custom_PropSleepAngularVelocity(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return o.GetSleepAngularVelocity();
}

void Rigidbody_Set_Custom_PropSleepAngularVelocity(MonoObject* self, float value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // Setting this leaves the linear sleep velocity alone; a script that wants both changed makes
    // two calls.
    o.SetSleepAngularVelocity(value);
}

float Rigidbody_Get_Custom_PropSleepThreshold(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return o.GetSleepThreshold();
}

void Rigidbody_Set_Custom_PropSleepThreshold(MonoObject* self, float value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // Only the threshold is passed on. No sleep or wake call is made here to go with the change.
    o.SetSleepThreshold(value);
}

float Rigidbody_Get_Custom_PropMaxAngularVelocity(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return o.GetMaxAngularVelocity();
}

void Rigidbody_Set_Custom_PropMaxAngularVelocity(MonoObject* self, float value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    // No call here adjusts the current angular velocity to the new maximum; if that is to happen,
    // it happens in the native setter.
    o.SetMaxAngularVelocity(value);
}

// The macro is defined again for this table alone and removed right after it, so the short name
// does not leak into other code.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Names follow the way values travel: plain get_ and set_ for numbers and flags, INTERNAL_get_ and
// INTERNAL_set_ for vectors and quaternions passed by address, INTERNAL_CALL_ for methods. A row
// that pairs a name with the wrong function still compiles, because the casts hide the types.
const Scripting::InternalCall s_Rigidbody_InternalCalls[] = {
    {"OrvikEngine.Rigidbody::INTERNAL_get_velocity", ICALL(Rigidbody_CUSTOM_INTERNAL_get_velocity)},
    {"OrvikEngine.Rigidbody::INTERNAL_set_velocity", ICALL(Rigidbody_CUSTOM_INTERNAL_set_velocity)},
    {"OrvikEngine.Rigidbody::INTERNAL_get_angularVelocity", ICALL(Rigidbody_CUSTOM_INTERNAL_get_angularVelocity)},
    {"OrvikEngine.Rigidbody::INTERNAL_set_angularVelocity", ICALL(Rigidbody_CUSTOM_INTERNAL_set_angularVelocity)},
    {"OrvikEngine.Rigidbody::get_drag", ICALL(Rigidbody_Get_Custom_PropDrag)},
    {"OrvikEngine.Rigidbody::set_drag", ICALL(Rigidbody_Set_Custom_PropDrag)},
    {"OrvikEngine.Rigidbody::get_angularDrag", ICALL(Rigidbody_Get_Custom_PropAngularDrag)},
    {"OrvikEngine.Rigidbody::set_angularDrag", ICALL(Rigidbody_Set_Custom_PropAngularDrag)},
    {"OrvikEngine.Rigidbody::get_mass", ICALL(Rigidbody_Get_Custom_PropMass)},
    {"OrvikEngine.Rigidbody::set_mass", ICALL(Rigidbody_Set_Custom_PropMass)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_SetDensity", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity)},
    {"OrvikEngine.Rigidbody::get_useGravity", ICALL(Rigidbody_Get_Custom_PropUseGravity)},
    {"OrvikEngine.Rigidbody::set_useGravity", ICALL(Rigidbody_Set_Custom_PropUseGravity)},
    {"OrvikEngine.Rigidbody::get_maxDepenetrationVelocity", ICALL(Rigidbody_Get_Custom_PropMaxDepenetrationVelocity)},
    {"OrvikEngine.Rigidbody::set_maxDepenetrationVelocity", ICALL(Rigidbody_Set_Custom_PropMaxDepenetrationVelocity)},
    {"OrvikEngine.Rigidbody::get_isKinematic", ICALL(Rigidbody_Get_Custom_PropIsKinematic)},
    {"OrvikEngine.Rigidbody::set_isKinematic", ICALL(Rigidbody_Set_Custom_PropIsKinematic)},
    {"OrvikEngine.Rigidbody::get_freezeRotation", ICALL(Rigidbody_Get_Custom_PropFreezeRotation)},
    {"OrvikEngine.Rigidbody::set_freezeRotation", ICALL(Rigidbody_Set_Custom_PropFreezeRotation)},
    {"OrvikEngine.Rigidbody::get_constraints", ICALL(Rigidbody_Get_Custom_PropConstraints)},
    {"OrvikEngine.Rigidbody::set_constraints", ICALL(Rigidbody_Set_Custom_PropConstraints)},
    {"OrvikEngine.Rigidbody::get_collisionDetectionMode", ICALL(Rigidbody_Get_Custom_PropCollisionDetectionMode)},
    {"OrvikEngine.Rigidbody::set_collisionDetectionMode", ICALL(Rigidbody_Set_Custom_PropCollisionDetectionMode)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_AddForce", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_AddForce)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_AddTorque", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_ClosestPointOnBounds", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_GetRelativePointVelocity", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_GetPointVelocity", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity)},
    {"OrvikEngine.Rigidbody::INTERNAL_get_centerOfMass", ICALL(Rigidbody_CUSTOM_INTERNAL_get_centerOfMass)},
    {"OrvikEngine.Rigidbody::INTERNAL_set_centerOfMass", ICALL(Rigidbody_CUSTOM_INTERNAL_set_centerOfMass)},
    {"OrvikEngine.Rigidbody::INTERNAL_get_worldCenterOfMass", ICALL(Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass)},
    {"OrvikEngine.Rigidbody::INTERNAL_get_inertiaTensorRotation", ICALL(Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation)},
    {"OrvikEngine.Rigidbody::INTERNAL_set_inertiaTensorRotation", ICALL(Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation)},
    {"OrvikEngine.Rigidbody::INTERNAL_get_inertiaTensor", ICALL(Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor)},
    {"OrvikEngine.Rigidbody::INTERNAL_set_inertiaTensor", ICALL(Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor)},
    {"OrvikEngine.Rigidbody::get_detectCollisions", ICALL(Rigidbody_Get_Custom_PropDetectCollisions)},
    {"OrvikEngine.Rigidbody::set_detectCollisions", ICALL(Rigidbody_Set_Custom_PropDetectCollisions)},
    {"OrvikEngine.Rigidbody::get_useConeFriction", ICALL(Rigidbody_Get_Custom_PropUseConeFriction)},
    {"OrvikEngine.Rigidbody::set_useConeFriction", ICALL(Rigidbody_Set_Custom_PropUseConeFriction)},
    {"OrvikEngine.Rigidbody::INTERNAL_get_position", ICALL(Rigidbody_CUSTOM_INTERNAL_get_position)},
    {"OrvikEngine.Rigidbody::INTERNAL_set_position", ICALL(Rigidbody_CUSTOM_INTERNAL_set_position)},
    {"OrvikEngine.Rigidbody::INTERNAL_get_rotation", ICALL(Rigidbody_CUSTOM_INTERNAL_get_rotation)},
    {"OrvikEngine.Rigidbody::INTERNAL_set_rotation", ICALL(Rigidbody_CUSTOM_INTERNAL_set_rotation)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_MovePosition", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_MoveRotation", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation)},
    {"OrvikEngine.Rigidbody::get_interpolation", ICALL(Rigidbody_Get_Custom_PropInterpolation)},
    {"OrvikEngine.Rigidbody::set_interpolation", ICALL(Rigidbody_Set_Custom_PropInterpolation)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_Sleep", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_Sleep)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_IsSleeping", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_WakeUp", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp)},
    {"OrvikEngine.Rigidbody::get_solverIterationCount", ICALL(Rigidbody_Get_Custom_PropSolverIterationCount)},
    {"OrvikEngine.Rigidbody::set_solverIterationCount", ICALL(Rigidbody_Set_Custom_PropSolverIterationCount)},
    {"OrvikEngine.Rigidbody::get_sleepVelocity", ICALL(Rigidbody_Get_Custom_PropSleepVelocity)},
    {"OrvikEngine.Rigidbody::set_sleepVelocity", ICALL(Rigidbody_Set_Custom_PropSleepVelocity)},
    {"OrvikEngine.Rigidbody::get_sleepAngularVelocity", ICALL(Rigidbody_Get_Custom_PropSleepAngularVelocity)},
    {"OrvikEngine.Rigidbody::set_sleepAngularVelocity", ICALL(Rigidbody_Set_Custom_PropSleepAngularVelocity)},
    {"OrvikEngine.Rigidbody::get_sleepThreshold", ICALL(Rigidbody_Get_Custom_PropSleepThreshold)},
    {"OrvikEngine.Rigidbody::set_sleepThreshold", ICALL(Rigidbody_Set_Custom_PropSleepThreshold)},
    {"OrvikEngine.Rigidbody::get_maxAngularVelocity", ICALL(Rigidbody_Get_Custom_PropMaxAngularVelocity)},
    {"OrvikEngine.Rigidbody::set_maxAngularVelocity", ICALL(Rigidbody_Set_Custom_PropMaxAngularVelocity)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_SweepTest", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest)},
    {"OrvikEngine.Rigidbody::INTERNAL_CALL_SweepTestAll", ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll)},
};
#undef ICALL
// Adding or losing a row stops the build until the number is changed too. Only the count is
// checked, not the names or the functions they point to.
static_assert(std::size(s_Rigidbody_InternalCalls) == 66, "the 66 calls of the table");

void ExportRigidbodyBindings()
{
    // The whole table is handed over in one call, so a new script call needs a function, a row and
    // a new count above, but no change here.
    Scripting::RegisterInternalCalls(s_Rigidbody_InternalCalls);
}
} // namespace PhysicsScriptCalls

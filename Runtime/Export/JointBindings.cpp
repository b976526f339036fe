// The script calls of the joints ("OrvikEngine.Joint", "HingeJoint",
// "SpringJoint", "CharacterJoint", "ConfigurableJoint"), one table that
// ExportNewDynamics registers third (PhysicsBindings.cpp).
#include <iterator>

#include "Runtime/Export/PhysicsScriptCalls.h"

namespace PhysicsScriptCalls
{
// ---- HingeJoint: the motor's 16-bit free-spin flag

void HingeJoint_CUSTOM_INTERNAL_get_motor(MonoObject* self, MonoJointMotor* value)
{
    // Bound by const reference, so the motor stays valid for the three reads below whether
    // GetMotor returns a reference or a temporary.
    const JointMotor& motor = HingeArg(self)->GetMotor();
    // Copied field by field because scripts use a record type of their own, MonoJointMotor, for
    // the motor. Limits and springs share one type on both sides and are assigned whole.
    value->targetVelocity = motor.targetVelocity;
    value->force = motor.force;
    // The cast makes the narrowing to the record's 16-bit flag explicit.
    value->freeSpin = static_cast<int16_t>(motor.freeSpin);
}

// Translates the script's record into a native motor and hands it over in one call, the reverse of
// the getter above.
void HingeJoint_CUSTOM_INTERNAL_set_motor(MonoObject* self, const MonoJointMotor& value)
{
    HingeJoint& hinge = *HingeArg(self);
    // Filled completely before the hinge sees it, so the joint never holds a mix of old and new
    // values. A field added to the motor has to be copied here and in the getter.
    JointMotor motor;
    motor.targetVelocity = value.targetVelocity;
    motor.force = value.force;
    motor.freeSpin = value.freeSpin;
    hinge.SetMotor(motor);
}

// ---- the plain properties

MonoObject* Joint_Get_Custom_PropConnectedBody(MonoObject* self)
{
    // Finds the native joint behind the managed object and dereferences it at once; there is no
    // branch of its own here for an absent joint. Most calls below start with the same step for
    // their own class.
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    return W(o.GetConnectedBody());
}

// Connects the joint to another body, given as a managed object.
void Joint_Set_Custom_PropConnectedBody(MonoObject* self, MonoObject* value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    // The joint receives a PPtr<Rigidbody>, the engine's object handle, and not a raw pointer to
    // the body.
    o.SetConnectedBody(PPtr<Rigidbody>(ID(value)));
}

// Vectors are written through a pointer to the caller's storage and not returned. The INTERNAL_
// prefix in the table marks the calls that pass their value by address in this way.
void Joint_CUSTOM_INTERNAL_get_axis(MonoObject* self, Vector3f* value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    *value = o.GetAxis();
}

// The vector arrives by reference and goes on as the script gave it. It is not normalised here, so
// an axis of (0, 2, 0) reaches SetAxis with length 2.
void Joint_CUSTOM_INTERNAL_set_axis(MonoObject* self, const Vector3f& value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetAxis(value);
}

// Uses the same out-pointer form as the axis; the whole vector is overwritten, so the caller's
// storage needs no initial value.
void Joint_CUSTOM_INTERNAL_get_anchor(MonoObject* self, Vector3f* value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    *value = o.GetAnchor();
}

// Sets this joint's own anchor only. The anchor on the connected side has a separate call, and
// this function does not touch it.
void Joint_CUSTOM_INTERNAL_set_anchor(MonoObject* self, const Vector3f& value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetAnchor(value);
}

// Reports what the joint holds as its connected anchor; nothing is computed here from the two
// bodies.
void Joint_CUSTOM_INTERNAL_get_connectedAnchor(MonoObject* self, Vector3f* value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    *value = o.GetConnectedAnchor();
}

// Passes the anchor on without looking at autoConfigureConnectedAnchor. How the two settings
// affect each other is up to the joint class.
void Joint_CUSTOM_INTERNAL_set_connectedAnchor(MonoObject* self, const Vector3f& value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetConnectedAnchor(value);
}

// Booleans cross to managed code as one byte in these bindings, so the result is spelled out as 1
// or 0 and no other byte value can reach the script.
unsigned char Joint_Get_Custom_PropAutoConfigureConnectedAnchor(MonoObject* self)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    return (o.GetAutoConfigureConnectedAnchor()) ? 1 : 0;
}

// Takes the flag as a byte and turns it into a bool.
void Joint_Set_Custom_PropAutoConfigureConnectedAnchor(MonoObject* self, unsigned char value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    // Any byte other than 0 counts as true: 1 and 255 both switch the setting on.
    o.SetAutoConfigureConnectedAnchor(value != 0);
}

// A float fits in the return value, so this property needs no out pointer and its table name has
// no INTERNAL_ prefix.
float Joint_Get_Custom_PropBreakForce(MonoObject* self)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    return o.GetBreakForce();
}

// The limit is not tested here, so a negative or infinite value reaches SetBreakForce as it is.
void Joint_Set_Custom_PropBreakForce(MonoObject* self, float value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetBreakForce(value);
}

// Kept apart from the breaking force: the two limits have their own getters and setters, and
// reading one says nothing about the other.
float Joint_Get_Custom_PropBreakTorque(MonoObject* self)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    return o.GetBreakTorque();
}

// Changes the torque limit alone; a script that wants both limits changed makes two calls.
void Joint_Set_Custom_PropBreakTorque(MonoObject* self, float value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetBreakTorque(value);
}

// Follows the byte convention of autoConfigureConnectedAnchor, as do the other flags of the joints
// below.
unsigned char Joint_Get_Custom_PropEnableCollision(MonoObject* self)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    return (o.GetEnableCollision()) ? 1 : 0;
}

// Acts on the joint's own setting; the colliders of the two bodies are not touched in this
// function.
void Joint_Set_Custom_PropEnableCollision(MonoObject* self, unsigned char value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetEnableCollision(value != 0);
}

// Asks for Orvik::Joint, as the calls above do, so the property belongs to the common joint class
// and is not repeated for each kind of joint.
unsigned char Joint_Get_Custom_PropEnablePreprocessing(MonoObject* self)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    return (o.GetEnablePreprocessing()) ? 1 : 0;
}

// The last of the calls for the common class. What follows asks for a concrete joint type, so a
// property shared by all joints belongs above this point.
void Joint_Set_Custom_PropEnablePreprocessing(MonoObject* self, unsigned char value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetEnablePreprocessing(value != 0);
}

// JointLimits is used on both sides of the call, so one assignment copies it whole. A change to
// that struct's layout has to be made in the managed struct as well.
void HingeJoint_CUSTOM_INTERNAL_get_limits(MonoObject* self, JointLimits* value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    *value = o.GetLimits();
}

// Replaces all the limits at once. A script that wants to change one of them reads the struct,
// edits it and writes it back.
void HingeJoint_CUSTOM_INTERNAL_set_limits(MonoObject* self, const JointLimits& value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    // Does not switch the limits on; that is the separate useLimits flag.
    o.SetLimits(value);
}

// Here the spring is a whole JointSpring struct, passed by address. The property of the same name
// on SpringJoint is a single float and has another call shape.
void HingeJoint_CUSTOM_INTERNAL_get_spring(MonoObject* self, JointSpring* value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    *value = o.GetSpring();
}

// Hands over the complete struct. As with the limits, its use is governed by a flag with its own
// call, useSpring.
void HingeJoint_CUSTOM_INTERNAL_set_spring(MonoObject* self, const JointSpring& value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    o.SetSpring(value);
}

// Reads the flag only; the motor's values come from the motor getter at the top.
unsigned char HingeJoint_Get_Custom_PropUseMotor(MonoObject* self)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    return (o.GetUseMotor()) ? 1 : 0;
}

// Leaves the motor's values alone, so this function neither needs a motor to be set beforehand nor
// clears one when the flag goes to 0.
void HingeJoint_Set_Custom_PropUseMotor(MonoObject* self, unsigned char value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    o.SetUseMotor(value != 0);
}

// Independent of the limits struct: a script can read limits through the other call while this
// returns 0.
unsigned char HingeJoint_Get_Custom_PropUseLimits(MonoObject* self)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    return (o.GetUseLimits()) ? 1 : 0;
}

// Touches nothing but the flag. If new limits are to apply from the moment they are switched on,
// the script sets the struct first and this flag second.
void HingeJoint_Set_Custom_PropUseLimits(MonoObject* self, unsigned char value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    o.SetUseLimits(value != 0);
}

// The third of the hinge's switches. Motor, limits and spring each have one, and no call here
// compares them with each other.
unsigned char HingeJoint_Get_Custom_PropUseSpring(MonoObject* self)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    return (o.GetUseSpring()) ? 1 : 0;
}

// Switching the spring on does not switch the motor off in this function; any rule between the two
// would have to lie in the hinge class.
void HingeJoint_Set_Custom_PropUseSpring(MonoObject* self, unsigned char value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    o.SetUseSpring(value != 0);
}

// Read-only for scripts: the table has no set_velocity row. A wanted speed is given through the
// motor's targetVelocity.
float HingeJoint_Get_Custom_PropVelocity(MonoObject* self)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    return o.GetVelocity();
}

// Also without a setter. The number is returned in the unit GetAngle uses, with no conversion on
// the way.
float HingeJoint_Get_Custom_PropAngle(MonoObject* self)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    return o.GetAngle();
}

// A plain float, returned directly. The table can hold both this and the hinge's spring because
// each row's name includes the class.
float SpringJoint_Get_Custom_PropSpring(MonoObject* self)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    return o.GetSpring();
}

// Overload resolution is not involved here: o is a SpringJoint, whose SetSpring is given a float,
// while the hinge's takes a struct.
void SpringJoint_Set_Custom_PropSpring(MonoObject* self, float value)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    o.SetSpring(value);
}

// Spring and damper are two separate numbers on this joint, so reading both takes two calls.
float SpringJoint_Get_Custom_PropDamper(MonoObject* self)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    return o.GetDamper();
}

// Passed on without a sign test, like the spring value.
void SpringJoint_Set_Custom_PropDamper(MonoObject* self, float value)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    o.SetDamper(value);
}

// Returns the lower distance alone; it is not compared with the upper one.
float SpringJoint_Get_Custom_PropMinDistance(MonoObject* self)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    return o.GetMinDistance();
}

// The two distances are set by separate calls, so the order can matter to a script. Going from 2
// and 5 to 6 and 8 with the minimum first asks for 6 and 5 in between; setting the maximum first
// avoids that.
void SpringJoint_Set_Custom_PropMinDistance(MonoObject* self, float value)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    o.SetMinDistance(value);
}

// The other half of the pair, with no check against the minimum here either.
float SpringJoint_Get_Custom_PropMaxDistance(MonoObject* self)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    return o.GetMaxDistance();
}

// When a range moves upwards, this is the call to make first; when it moves downwards, the minimum
// goes first.
void SpringJoint_Set_Custom_PropMaxDistance(MonoObject* self, float value)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    o.SetMaxDistance(value);
}

// The swing axis is an addition of CharacterJoint. The axis that the common joint calls return is
// a different property, and both are needed to describe the joint's directions.
void CharacterJoint_CUSTOM_INTERNAL_get_swingAxis(MonoObject* self, Vector3f* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetSwingAxis();
}

// Does not test the vector against the joint's main axis, so two parallel axes are passed on as
// given.
void CharacterJoint_CUSTOM_INTERNAL_set_swingAxis(MonoObject* self, const Vector3f& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetSwingAxis(value);
}

// One spring serves the twist limits, while the limits themselves come as two structs, low and
// high. Springs and limits have different types, SoftJointLimitSpring and SoftJointLimit.
void CharacterJoint_CUSTOM_INTERNAL_get_twistLimitSpring(MonoObject* self, SoftJointLimitSpring* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetTwistLimitSpring();
}

// Replaces the spring alone; the low and high twist limits keep their values in this call.
void CharacterJoint_CUSTOM_INTERNAL_set_twistLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetTwistLimitSpring(value);
}

// Likewise a single spring for swinging, next to the two limits swing1 and swing2.
void CharacterJoint_CUSTOM_INTERNAL_get_swingLimitSpring(MonoObject* self, SoftJointLimitSpring* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetSwingLimitSpring();
}

// Takes the swing spring; mixing it up with the twist spring would compile, since both have the
// same type, so the names have to be matched with care.
void CharacterJoint_CUSTOM_INTERNAL_set_swingLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetSwingLimitSpring(value);
}

// The lower end of the twist range as a struct of its own, unlike the hinge, whose limits come in
// one struct.
void CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit(MonoObject* self, SoftJointLimit* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetLowTwistLimit();
}

// Setting the low end does not look at the high end. The reasoning for the two spring distances
// applies: while a range moves, the order of the two calls decides which pair exists in between.
void CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit(MonoObject* self, const SoftJointLimit& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetLowTwistLimit(value);
}

// Same type and call shape as the low end, so only the method name tells the two ends apart.
void CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit(MonoObject* self, SoftJointLimit* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetHighTwistLimit();
}

// To move a twist range from -20 and 10 up to 30 and 50, calling this before the low end keeps the
// low value below the high one throughout.
void CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit(MonoObject* self, const SoftJointLimit& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetHighTwistLimit(value);
}

// Swing is described by two separate limits, one struct each, and not by a low and a high end as
// twist is.
void CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit(MonoObject* self, SoftJointLimit* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetSwing1Limit();
}

// Independent of swing2, so there is no order to keep between the two calls here.
void CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit(MonoObject* self, const SoftJointLimit& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetSwing1Limit(value);
}

// Copies the second swing limit out whole, including any member the script does not use.
void CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit(MonoObject* self, SoftJointLimit* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetSwing2Limit();
}

// Overwrites the whole struct. A script that builds a fresh SoftJointLimit also replaces the
// members it did not mean to change, so it should start from the value it has read.
void CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit(MonoObject* self, const SoftJointLimit& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetSwing2Limit(value);
}

// Projection is a simple on or off flag for this joint; ConfigurableJoint has an int mode in its
// place.
unsigned char CharacterJoint_Get_Custom_PropEnableProjection(MonoObject* self)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    return (o.GetEnableProjection()) ? 1 : 0;
}

// The flag alone; distance and angle keep their values and can be set before or after it.
void CharacterJoint_Set_Custom_PropEnableProjection(MonoObject* self, unsigned char value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetEnableProjection(value != 0);
}

// The class prefix in the function name is needed: ConfigurableJoint has a property of the same
// name, and both functions live in one namespace with the same parameters.
float CharacterJoint_Get_Custom_PropProjectionDistance(MonoObject* self)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    return o.GetProjectionDistance();
}

// Given to the joint whether or not projection is enabled; the flag is not consulted.
void CharacterJoint_Set_Custom_PropProjectionDistance(MonoObject* self, float value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetProjectionDistance(value);
}

// Returned as GetProjectionAngle gives it, with no change of unit.
float CharacterJoint_Get_Custom_PropProjectionAngle(MonoObject* self)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    return o.GetProjectionAngle();
}

// No conversion here either, so the setter and the getter agree on the unit as long as both stay
// plain pass-throughs.
void CharacterJoint_Set_Custom_PropProjectionAngle(MonoObject* self, float value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetProjectionAngle(value);
}

// From here on the calls are for ConfigurableJoint. The secondary axis adds to the common joint's
// axis, as the swing axis does for CharacterJoint.
void ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis(MonoObject* self, Vector3f* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetSecondaryAxis();
}

// Neither normalised nor compared with the main axis before it goes to the joint.
void ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis(MonoObject* self, const Vector3f& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetSecondaryAxis(value);
}

// The mode goes to the script as an int. The cast keeps that return type whatever integer or enum
// type the joint stores.
int ConfigurableJoint_Get_Custom_PropXMotion(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetXMotion());
}

// The int is handed over without a cast or a range test, so SetXMotion decides what a number
// outside the known modes means.
void ConfigurableJoint_Set_Custom_PropXMotion(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetXMotion(value);
}

// Each direction has its own mode, so a joint can be free along one axis and limited along
// another.
int ConfigurableJoint_Get_Custom_PropYMotion(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetYMotion());
}

// Differs from the x version only in the method called. The three linear and three angular modes
// share one signature, so the compiler would not notice a swapped axis in a copied line.
void ConfigurableJoint_Set_Custom_PropYMotion(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetYMotion(value);
}

// Completes the linear modes. There are three of them but a single linearLimit further down, so
// that limit is not tied to one axis.
int ConfigurableJoint_Get_Custom_PropZMotion(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetZMotion());
}

// Changes the mode alone; the limit that may go with it is set by its own call.
void ConfigurableJoint_Set_Custom_PropZMotion(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetZMotion(value);
}

// The angular modes follow the same int convention as the linear ones.
int ConfigurableJoint_Get_Custom_PropAngularXMotion(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetAngularXMotion());
}

// The x rotation differs from y and z in its limits: it has a low and a high one, while the other
// two have one each.
void ConfigurableJoint_Set_Custom_PropAngularXMotion(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularXMotion(value);
}

// Paired with the single angularYLimit, which is a separate property.
int ConfigurableJoint_Get_Custom_PropAngularYMotion(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetAngularYMotion());
}

// Setting the y rotation does not change z, although the two share a limit spring and a drive.
void ConfigurableJoint_Set_Custom_PropAngularYMotion(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularYMotion(value);
}

// Paired with angularZLimit in the same way.
int ConfigurableJoint_Get_Custom_PropAngularZMotion(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetAngularZMotion());
}

// The last of the six modes. To lock a joint fully, a script makes six calls, as no call here sets
// them together.
void ConfigurableJoint_Set_Custom_PropAngularZMotion(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularZMotion(value);
}

// One spring for the linear limit, whatever axes are limited.
void ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimitSpring(MonoObject* self, SoftJointLimitSpring* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetLinearLimitSpring();
}

// Separate from the linear limit itself, so a script that changes the stiffness does not have to
// repeat the limit.
void ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetLinearLimitSpring(value);
}

// This spring covers both the low and the high limit of the x rotation.
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularXLimitSpring(MonoObject* self, SoftJointLimitSpring* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetAngularXLimitSpring();
}

// Goes with two limits, so changing it can affect both ends of the x range.
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularXLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularXLimitSpring(value);
}

// Shared by the y and z rotation: there is no way through these calls to give the two different
// limit springs.
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZLimitSpring(MonoObject* self, SoftJointLimitSpring* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetAngularYZLimitSpring();
}

// A script that wants to alter only the y rotation changes z as well with this call; the limits
// below are separate, the spring is not.
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularYZLimitSpring(value);
}

// The struct is shared with CharacterJoint's limits, although here it describes a distance and not
// an angle.
void ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit(MonoObject* self, SoftJointLimit* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetLinearLimit();
}

// Applies to the joint as a whole; there are no separate linear limits for x, y and z.
void ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit(MonoObject* self, const SoftJointLimit& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetLinearLimit(value);
}

// With the high limit it forms the only asymmetric range of this joint: x may run from -10 to 40,
// for example, while y and z have one limit each.
void ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit(MonoObject* self, SoftJointLimit* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetLowAngularXLimit();
}

// Does not check the high limit, so when the range moves down, this end is the one to set first.
void ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit(MonoObject* self, const SoftJointLimit& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetLowAngularXLimit(value);
}

// Read on its own; a script that wants the whole x range makes two calls.
void ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit(MonoObject* self, SoftJointLimit* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetHighAngularXLimit();
}

// When the range moves up, this end goes first, so that the low limit does not pass the high one
// between the two calls.
void ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit(MonoObject* self, const SoftJointLimit& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetHighAngularXLimit(value);
}

// A single struct for the y rotation, with no low and high pair.
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit(MonoObject* self, SoftJointLimit* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetAngularYLimit();
}

// Leaves z alone, in contrast to the shared spring for the two.
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit(MonoObject* self, const SoftJointLimit& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularYLimit(value);
}

// Has the same type as the y limit, so again only the method name keeps the two apart.
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit(MonoObject* self, SoftJointLimit* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetAngularZLimit();
}

// The last of the limits. None of the limit setters touches the motion modes above.
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit(MonoObject* self, const SoftJointLimit& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularZLimit(value);
}

// The target is read back from the joint's settings; it is not the position the body has reached.
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition(MonoObject* self, Vector3f* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetTargetPosition();
}

// Sets the target only. The strength with which it is pursued belongs to the drives below, which
// this call leaves as they are.
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition(MonoObject* self, const Vector3f& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetTargetPosition(value);
}

// A vector for all three linear axes at once, whereas the drives are set one axis at a time.
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity(MonoObject* self, Vector3f* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetTargetVelocity();
}

// Unlike the hinge, where targetVelocity is a float inside the motor struct, this is a property of
// its own with three components.
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity(MonoObject* self, const Vector3f& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetTargetVelocity(value);
}

// A JointDrive is copied whole, as the limits are. The same type is used for the linear drives and
// for the rotation drives further down.
void ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive(MonoObject* self, JointDrive* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetXDrive();
}

// Replaces every member of the x drive. To change a single member, a script reads the struct,
// edits it and passes it back.
void ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetXDrive(value);
}

// The y drive is held separately, so the three axes can be driven with different strengths.
void ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive(MonoObject* self, JointDrive* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetYDrive();
}

// No drive setter compares the axes, so equal drives on all three take three calls with the same
// struct.
void ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetYDrive(value);
}

// Completes the linear drives, which share targetPosition and targetVelocity.
void ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive(MonoObject* self, JointDrive* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetZDrive();
}

// Acts on the z axis alone, even when the same struct was used for the others: the joint gets a
// value here, not a link to the script's copy.
void ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetZDrive(value);
}

// Four floats, too large for the plain return used by the scalar properties, so it goes through
// the caller's storage like the vectors.
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation(MonoObject* self, Quaternionf* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetTargetRotation();
}

// The quaternion is not normalised here. A script that builds one by hand passes on whatever
// length it has.
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation(MonoObject* self, const Quaternionf& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetTargetRotation(value);
}

// The rotation's counterpart to targetVelocity, a vector and not a quaternion.
void ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(MonoObject* self, Vector3f* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetTargetAngularVelocity();
}

// Passed on in the script's unit, without conversion.
void ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(MonoObject* self, const Vector3f& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetTargetAngularVelocity(value);
}

// An int like the motion modes. The rotation drives below come in two forms, an x and yz pair and
// a slerp drive, and each form has its own calls.
int ConfigurableJoint_Get_Custom_PropRotationDriveMode(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetRotationDriveMode());
}

// Changes the mode and nothing else; the drives of both forms keep their values here, so they can
// be prepared before the mode is switched.
void ConfigurableJoint_Set_Custom_PropRotationDriveMode(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetRotationDriveMode(value);
}

// Covers the x rotation alone, the same division as in the limits, where x also stands apart from
// y and z.
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive(MonoObject* self, JointDrive* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetAngularXDrive();
}

// Does not look at rotationDriveMode, so the drive can be set under any mode.
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularXDrive(value);
}

// One drive for y and z together, matching their shared limit spring.
void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive(MonoObject* self, JointDrive* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetAngularYZDrive();
}

// Sets y and z alike; separate strengths for the two cannot be given through these calls.
void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularYZDrive(value);
}

// One drive for the rotation as a whole, beside the pair above. Reading it does not tell whether
// it is in use; that is what the mode is for.
void ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive(MonoObject* self, JointDrive* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetSlerpDrive();
}

// Stored next to the other rotation drives and not in place of them: this function does not reset
// the x or yz drive.
void ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetSlerpDrive(value);
}

// An int and not a flag, so code written for CharacterJoint's enableProjection cannot be carried
// over by name alone.
int ConfigurableJoint_Get_Custom_PropProjectionMode(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetProjectionMode());
}

// The number goes to the joint untested, as with the motion modes.
void ConfigurableJoint_Set_Custom_PropProjectionMode(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetProjectionMode(value);
}

// The same property as on CharacterJoint, bound a second time because the lookup asks for the
// concrete class.
float ConfigurableJoint_Get_Custom_PropProjectionDistance(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return o.GetProjectionDistance();
}

// Independent of the mode, which is not read here.
void ConfigurableJoint_Set_Custom_PropProjectionDistance(MonoObject* self, float value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetProjectionDistance(value);
}

// A separate tolerance from the distance above, with its own pair of calls.
float ConfigurableJoint_Get_Custom_PropProjectionAngle(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return o.GetProjectionAngle();
}

// A change to the unit here would have to be made in the getter too, or a value written and read
// back would differ.
void ConfigurableJoint_Set_Custom_PropProjectionAngle(MonoObject* self, float value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetProjectionAngle(value);
}

// Follows the byte convention again. The flag is only reported; the axes and anchors returned by
// the other calls are not converted by this file according to it.
unsigned char ConfigurableJoint_Get_Custom_PropConfiguredInWorldSpace(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return (o.GetConfiguredInWorldSpace()) ? 1 : 0;
}

// Does not convert the axes already set. A script that changes this flag should check that its
// vectors are meant for the new setting.
void ConfigurableJoint_Set_Custom_PropConfiguredInWorldSpace(MonoObject* self, unsigned char value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetConfiguredInWorldSpace(value != 0);
}

// Tells which way round the joint treats its bodies; connectedBody is still read and written
// through the common joint call.
unsigned char ConfigurableJoint_Get_Custom_PropSwapBodies(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return (o.GetSwapBodies()) ? 1 : 0;
}

// Only the flag is passed on; the connected body and the two anchors are not exchanged here.
void ConfigurableJoint_Set_Custom_PropSwapBodies(MonoObject* self, unsigned char value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetSwapBodies(value != 0);
}

// The table stores untyped addresses, so a wrong parameter list above shows up only when a script
// makes the call. The macro is undefined after the table so that the name stays free.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Pairs each managed name with its function. The rows are matched by text, so a misspelt name
// would still compile. Being const at namespace scope, the table is private to this source file,
// while the functions above are not, which is why their names carry the class.
const Scripting::InternalCall s_Joint_InternalCalls[] = {
    {"OrvikEngine.Joint::get_connectedBody", ICALL(Joint_Get_Custom_PropConnectedBody)},
    {"OrvikEngine.Joint::set_connectedBody", ICALL(Joint_Set_Custom_PropConnectedBody)},
    {"OrvikEngine.Joint::INTERNAL_get_axis", ICALL(Joint_CUSTOM_INTERNAL_get_axis)},
    {"OrvikEngine.Joint::INTERNAL_set_axis", ICALL(Joint_CUSTOM_INTERNAL_set_axis)},
    {"OrvikEngine.Joint::INTERNAL_get_anchor", ICALL(Joint_CUSTOM_INTERNAL_get_anchor)},
    {"OrvikEngine.Joint::INTERNAL_set_anchor", ICALL(Joint_CUSTOM_INTERNAL_set_anchor)},
    {"OrvikEngine.Joint::INTERNAL_get_connectedAnchor", ICALL(Joint_CUSTOM_INTERNAL_get_connectedAnchor)},
    {"OrvikEngine.Joint::INTERNAL_set_connectedAnchor", ICALL(Joint_CUSTOM_INTERNAL_set_connectedAnchor)},
    {"OrvikEngine.Joint::get_autoConfigureConnectedAnchor", ICALL(Joint_Get_Custom_PropAutoConfigureConnectedAnchor)},
    {"OrvikEngine.Joint::set_autoConfigureConnectedAnchor", ICALL(Joint_Set_Custom_PropAutoConfigureConnectedAnchor)},
    {"OrvikEngine.Joint::get_breakForce", ICALL(Joint_Get_Custom_PropBreakForce)},
    {"OrvikEngine.Joint::set_breakForce", ICALL(Joint_Set_Custom_PropBreakForce)},
    {"OrvikEngine.Joint::get_breakTorque", ICALL(Joint_Get_Custom_PropBreakTorque)},
    {"OrvikEngine.Joint::set_breakTorque", ICALL(Joint_Set_Custom_PropBreakTorque)},
    {"OrvikEngine.Joint::get_enableCollision", ICALL(Joint_Get_Custom_PropEnableCollision)},
    {"OrvikEngine.Joint::set_enableCollision", ICALL(Joint_Set_Custom_PropEnableCollision)},
    {"OrvikEngine.Joint::get_enablePreprocessing", ICALL(Joint_Get_Custom_PropEnablePreprocessing)},
    {"OrvikEngine.Joint::set_enablePreprocessing", ICALL(Joint_Set_Custom_PropEnablePreprocessing)},
    {"OrvikEngine.HingeJoint::INTERNAL_get_motor", ICALL(HingeJoint_CUSTOM_INTERNAL_get_motor)},
    {"OrvikEngine.HingeJoint::INTERNAL_set_motor", ICALL(HingeJoint_CUSTOM_INTERNAL_set_motor)},
    {"OrvikEngine.HingeJoint::INTERNAL_get_limits", ICALL(HingeJoint_CUSTOM_INTERNAL_get_limits)},
    {"OrvikEngine.HingeJoint::INTERNAL_set_limits", ICALL(HingeJoint_CUSTOM_INTERNAL_set_limits)},
    {"OrvikEngine.HingeJoint::INTERNAL_get_spring", ICALL(HingeJoint_CUSTOM_INTERNAL_get_spring)},
    {"OrvikEngine.HingeJoint::INTERNAL_set_spring", ICALL(HingeJoint_CUSTOM_INTERNAL_set_spring)},
    {"OrvikEngine.HingeJoint::get_useMotor", ICALL(HingeJoint_Get_Custom_PropUseMotor)},
    {"OrvikEngine.HingeJoint::set_useMotor", ICALL(HingeJoint_Set_Custom_PropUseMotor)},
    {"OrvikEngine.HingeJoint::get_useLimits", ICALL(HingeJoint_Get_Custom_PropUseLimits)},
    {"OrvikEngine.HingeJoint::set_useLimits", ICALL(HingeJoint_Set_Custom_PropUseLimits)},
    {"OrvikEngine.HingeJoint::get_useSpring", ICALL(HingeJoint_Get_Custom_PropUseSpring)},
    {"OrvikEngine.HingeJoint::set_useSpring", ICALL(HingeJoint_Set_Custom_PropUseSpring)},
    {"OrvikEngine.HingeJoint::get_velocity", ICALL(HingeJoint_Get_Custom_PropVelocity)},
    {"OrvikEngine.HingeJoint::get_angle", ICALL(HingeJoint_Get_Custom_PropAngle)},
    {"OrvikEngine.SpringJoint::get_spring", ICALL(SpringJoint_Get_Custom_PropSpring)},
    {"OrvikEngine.SpringJoint::set_spring", ICALL(SpringJoint_Set_Custom_PropSpring)},
    {"OrvikEngine.SpringJoint::get_damper", ICALL(SpringJoint_Get_Custom_PropDamper)},
    {"OrvikEngine.SpringJoint::set_damper", ICALL(SpringJoint_Set_Custom_PropDamper)},
    {"OrvikEngine.SpringJoint::get_minDistance", ICALL(SpringJoint_Get_Custom_PropMinDistance)},
    {"OrvikEngine.SpringJoint::set_minDistance", ICALL(SpringJoint_Set_Custom_PropMinDistance)},
    {"OrvikEngine.SpringJoint::get_maxDistance", ICALL(SpringJoint_Get_Custom_PropMaxDistance)},
    {"OrvikEngine.SpringJoint::set_maxDistance", ICALL(SpringJoint_Set_Custom_PropMaxDistance)},
    {"OrvikEngine.CharacterJoint::INTERNAL_get_swingAxis", ICALL(CharacterJoint_CUSTOM_INTERNAL_get_swingAxis)},
    {"OrvikEngine.CharacterJoint::INTERNAL_set_swingAxis", ICALL(CharacterJoint_CUSTOM_INTERNAL_set_swingAxis)},
    {"OrvikEngine.CharacterJoint::INTERNAL_get_twistLimitSpring", ICALL(CharacterJoint_CUSTOM_INTERNAL_get_twistLimitSpring)},
    {"OrvikEngine.CharacterJoint::INTERNAL_set_twistLimitSpring", ICALL(CharacterJoint_CUSTOM_INTERNAL_set_twistLimitSpring)},
    {"OrvikEngine.CharacterJoint::INTERNAL_get_swingLimitSpring", ICALL(CharacterJoint_CUSTOM_INTERNAL_get_swingLimitSpring)},
    {"OrvikEngine.CharacterJoint::INTERNAL_set_swingLimitSpring", ICALL(CharacterJoint_CUSTOM_INTERNAL_set_swingLimitSpring)},
    {"OrvikEngine.CharacterJoint::INTERNAL_get_lowTwistLimit", ICALL(CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit)},
    {"OrvikEngine.CharacterJoint::INTERNAL_set_lowTwistLimit", ICALL(CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit)},
    {"OrvikEngine.CharacterJoint::INTERNAL_get_highTwistLimit", ICALL(CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit)},
    {"OrvikEngine.CharacterJoint::INTERNAL_set_highTwistLimit", ICALL(CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit)},
    {"OrvikEngine.CharacterJoint::INTERNAL_get_swing1Limit", ICALL(CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit)},
    {"OrvikEngine.CharacterJoint::INTERNAL_set_swing1Limit", ICALL(CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit)},
    {"OrvikEngine.CharacterJoint::INTERNAL_get_swing2Limit", ICALL(CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit)},
    {"OrvikEngine.CharacterJoint::INTERNAL_set_swing2Limit", ICALL(CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit)},
    {"OrvikEngine.CharacterJoint::get_enableProjection", ICALL(CharacterJoint_Get_Custom_PropEnableProjection)},
    {"OrvikEngine.CharacterJoint::set_enableProjection", ICALL(CharacterJoint_Set_Custom_PropEnableProjection)},
    {"OrvikEngine.CharacterJoint::get_projectionDistance", ICALL(CharacterJoint_Get_Custom_PropProjectionDistance)},
    {"OrvikEngine.CharacterJoint::set_projectionDistance", ICALL(CharacterJoint_Set_Custom_PropProjectionDistance)},
    {"OrvikEngine.CharacterJoint::get_projectionAngle", ICALL(CharacterJoint_Get_Custom_PropProjectionAngle)},
    {"OrvikEngine.CharacterJoint::set_projectionAngle", ICALL(CharacterJoint_Set_Custom_PropProjectionAngle)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_secondaryAxis", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_secondaryAxis", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis)},
    {"OrvikEngine.ConfigurableJoint::get_xMotion", ICALL(ConfigurableJoint_Get_Custom_PropXMotion)},
    {"OrvikEngine.ConfigurableJoint::set_xMotion", ICALL(ConfigurableJoint_Set_Custom_PropXMotion)},
    {"OrvikEngine.ConfigurableJoint::get_yMotion", ICALL(ConfigurableJoint_Get_Custom_PropYMotion)},
    {"OrvikEngine.ConfigurableJoint::set_yMotion", ICALL(ConfigurableJoint_Set_Custom_PropYMotion)},
    {"OrvikEngine.ConfigurableJoint::get_zMotion", ICALL(ConfigurableJoint_Get_Custom_PropZMotion)},
    {"OrvikEngine.ConfigurableJoint::set_zMotion", ICALL(ConfigurableJoint_Set_Custom_PropZMotion)},
    {"OrvikEngine.ConfigurableJoint::get_angularXMotion", ICALL(ConfigurableJoint_Get_Custom_PropAngularXMotion)},
    {"OrvikEngine.ConfigurableJoint::set_angularXMotion", ICALL(ConfigurableJoint_Set_Custom_PropAngularXMotion)},
    {"OrvikEngine.ConfigurableJoint::get_angularYMotion", ICALL(ConfigurableJoint_Get_Custom_PropAngularYMotion)},
    {"OrvikEngine.ConfigurableJoint::set_angularYMotion", ICALL(ConfigurableJoint_Set_Custom_PropAngularYMotion)},
    {"OrvikEngine.ConfigurableJoint::get_angularZMotion", ICALL(ConfigurableJoint_Get_Custom_PropAngularZMotion)},
    {"OrvikEngine.ConfigurableJoint::set_angularZMotion", ICALL(ConfigurableJoint_Set_Custom_PropAngularZMotion)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_linearLimitSpring", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimitSpring)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_linearLimitSpring", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimitSpring)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_angularXLimitSpring", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_angularXLimitSpring)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_angularXLimitSpring", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_angularXLimitSpring)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_angularYZLimitSpring", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZLimitSpring)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_angularYZLimitSpring", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZLimitSpring)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_linearLimit", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_linearLimit", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_lowAngularXLimit", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_lowAngularXLimit", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_highAngularXLimit", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_highAngularXLimit", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_angularYLimit", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_angularYLimit", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_angularZLimit", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_angularZLimit", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_targetPosition", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_targetPosition", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_targetVelocity", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_targetVelocity", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_xDrive", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_xDrive", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_yDrive", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_yDrive", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_zDrive", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_zDrive", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_targetRotation", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_targetRotation", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_targetAngularVelocity",
     ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_targetAngularVelocity",
     ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity)},
    {"OrvikEngine.ConfigurableJoint::get_rotationDriveMode", ICALL(ConfigurableJoint_Get_Custom_PropRotationDriveMode)},
    {"OrvikEngine.ConfigurableJoint::set_rotationDriveMode", ICALL(ConfigurableJoint_Set_Custom_PropRotationDriveMode)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_angularXDrive", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_angularXDrive", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_angularYZDrive", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_angularYZDrive", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_get_slerpDrive", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive)},
    {"OrvikEngine.ConfigurableJoint::INTERNAL_set_slerpDrive", ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive)},
    {"OrvikEngine.ConfigurableJoint::get_projectionMode", ICALL(ConfigurableJoint_Get_Custom_PropProjectionMode)},
    {"OrvikEngine.ConfigurableJoint::set_projectionMode", ICALL(ConfigurableJoint_Set_Custom_PropProjectionMode)},
    {"OrvikEngine.ConfigurableJoint::get_projectionDistance", ICALL(ConfigurableJoint_Get_Custom_PropProjectionDistance)},
    {"OrvikEngine.ConfigurableJoint::set_projectionDistance", ICALL(ConfigurableJoint_Set_Custom_PropProjectionDistance)},
    {"OrvikEngine.ConfigurableJoint::get_projectionAngle", ICALL(ConfigurableJoint_Get_Custom_PropProjectionAngle)},
    {"OrvikEngine.ConfigurableJoint::set_projectionAngle", ICALL(ConfigurableJoint_Set_Custom_PropProjectionAngle)},
    {"OrvikEngine.ConfigurableJoint::get_configuredInWorldSpace", ICALL(ConfigurableJoint_Get_Custom_PropConfiguredInWorldSpace)},
    {"OrvikEngine.ConfigurableJoint::set_configuredInWorldSpace", ICALL(ConfigurableJoint_Set_Custom_PropConfiguredInWorldSpace)},
    {"OrvikEngine.ConfigurableJoint::get_swapBodies", ICALL(ConfigurableJoint_Get_Custom_PropSwapBodies)},
    {"OrvikEngine.ConfigurableJoint::set_swapBodies", ICALL(ConfigurableJoint_Set_Custom_PropSwapBodies)},
};
#undef ICALL
// A new property needs its functions, its rows and a new number here. The present sum is 18 rows
// for Joint, 14 for HingeJoint, 8 for SpringJoint, 20 for CharacterJoint and 62 for
// ConfigurableJoint.
static_assert(std::size(s_Joint_InternalCalls) == 122, "the 122 calls of the table");

// Makes the whole table known to the scripting runtime in one step; until it has run, none of the
// joint calls above is registered.
void ExportJointBindings()
{
    Scripting::RegisterInternalCalls(s_Joint_InternalCalls);
}
} // namespace PhysicsScriptCalls

// The script calls of the character controllers
// ("OrvikEngine.CharacterController"), one table that ExportNewDynamics
// registers sixth (PhysicsBindings.cpp).
#include <iterator>

#include "Runtime/Export/PhysicsScriptCalls.h"

namespace PhysicsScriptCalls
{
// ---- CharacterController

unsigned char CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove(MonoObject* self, const Vector3f& speed)
{
    return ControllerArg(self)->SimpleMove(speed) ? 1 : 0;
}

int CharacterController_CUSTOM_INTERNAL_CALL_Move(MonoObject* self, const Vector3f& motion)
{
    return ControllerArg(self)->Move(motion);
}

// ---- the plain properties

unsigned char CharacterController_Get_Custom_PropIsGrounded(MonoObject* self)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    return (o.IsGrounded()) ? 1 : 0;
}

void CharacterController_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    *value = o.GetVelocity();
}

int CharacterController_Get_Custom_PropCollisionFlags(MonoObject* self)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    return static_cast<int>(o.GetCollisionFlags());
}

float CharacterController_Get_Custom_PropRadius(MonoObject* self)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    return o.GetRadius();
}

void CharacterController_Set_Custom_PropRadius(MonoObject* self, float value)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    o.SetRadius(value);
}

float CharacterController_Get_Custom_PropHeight(MonoObject* self)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    return o.GetHeight();
}

void CharacterController_Set_Custom_PropHeight(MonoObject* self, float value)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    o.SetHeight(value);
}

void CharacterController_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    *value = o.GetCenter();
}

void CharacterController_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    o.SetCenter(value);
}

float CharacterController_Get_Custom_PropSlopeLimit(MonoObject* self)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    return o.GetSlopeLimit();
}

void CharacterController_Set_Custom_PropSlopeLimit(MonoObject* self, float value)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    o.SetSlopeLimit(value);
}

float CharacterController_Get_Custom_PropStepOffset(MonoObject* self)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    return o.GetStepOffset();
}

void CharacterController_Set_Custom_PropStepOffset(MonoObject* self, float value)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    o.SetStepOffset(value);
}

unsigned char CharacterController_Get_Custom_PropDetectCollisions(MonoObject* self)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    return (o.GetDetectCollisions()) ? 1 : 0;
}

void CharacterController_Set_Custom_PropDetectCollisions(MonoObject* self, unsigned char value)
{
    CharacterController& o = *ReadOnlyScriptingObjectOfType<CharacterController>(self);
    o.SetDetectCollisions(value != 0);
}

#define ICALL(name) reinterpret_cast<const void*>(&name)
const Scripting::InternalCall s_CharacterController_InternalCalls[] = {
    {"OrvikEngine.CharacterController::INTERNAL_CALL_SimpleMove", ICALL(CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove)},
    {"OrvikEngine.CharacterController::INTERNAL_CALL_Move", ICALL(CharacterController_CUSTOM_INTERNAL_CALL_Move)},
    {"OrvikEngine.CharacterController::get_isGrounded", ICALL(CharacterController_Get_Custom_PropIsGrounded)},
    {"OrvikEngine.CharacterController::INTERNAL_get_velocity", ICALL(CharacterController_CUSTOM_INTERNAL_get_velocity)},
    {"OrvikEngine.CharacterController::get_collisionFlags", ICALL(CharacterController_Get_Custom_PropCollisionFlags)},
    {"OrvikEngine.CharacterController::get_radius", ICALL(CharacterController_Get_Custom_PropRadius)},
    {"OrvikEngine.CharacterController::set_radius", ICALL(CharacterController_Set_Custom_PropRadius)},
    {"OrvikEngine.CharacterController::get_height", ICALL(CharacterController_Get_Custom_PropHeight)},
    {"OrvikEngine.CharacterController::set_height", ICALL(CharacterController_Set_Custom_PropHeight)},
    {"OrvikEngine.CharacterController::INTERNAL_get_center", ICALL(CharacterController_CUSTOM_INTERNAL_get_center)},
    {"OrvikEngine.CharacterController::INTERNAL_set_center", ICALL(CharacterController_CUSTOM_INTERNAL_set_center)},
    {"OrvikEngine.CharacterController::get_slopeLimit", ICALL(CharacterController_Get_Custom_PropSlopeLimit)},
    {"OrvikEngine.CharacterController::set_slopeLimit", ICALL(CharacterController_Set_Custom_PropSlopeLimit)},
    {"OrvikEngine.CharacterController::get_stepOffset", ICALL(CharacterController_Get_Custom_PropStepOffset)},
    {"OrvikEngine.CharacterController::set_stepOffset", ICALL(CharacterController_Set_Custom_PropStepOffset)},
    {"OrvikEngine.CharacterController::get_detectCollisions", ICALL(CharacterController_Get_Custom_PropDetectCollisions)},
    {"OrvikEngine.CharacterController::set_detectCollisions", ICALL(CharacterController_Set_Custom_PropDetectCollisions)},
};
#undef ICALL
static_assert(std::size(s_CharacterController_InternalCalls) == 17, "the 17 calls of the table");

void ExportCharacterControllerBindings()
{
    Scripting::RegisterInternalCalls(s_CharacterController_InternalCalls);
}
} // namespace PhysicsScriptCalls

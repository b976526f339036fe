// The managed records of 3D physics whose layout differs from the native
// one, as the script calls read and write them.
#pragma once

#include <cstddef>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include <cstdint>

// JointMotor: the free-spin flag is 16 bits on the managed side. 12 bytes.
struct MonoJointMotor
{
    float targetVelocity;
    float force;
    int16_t freeSpin;
};
static_assert(sizeof(MonoJointMotor) == 12, "the managed JointMotor's size");

// WheelHit: every field of the native record, the collider as its script
// object. 72 bytes on a 64-bit runtime.
struct MonoWheelHit
{
    Vector3f point;
    Vector3f normal;
    Vector3f forwardDir;
    Vector3f sidewaysDir;
    float force;
    float forwardSlip;
    float sidewaysSlip;
    MonoObject* collider;
};
static_assert(sizeof(void*) != 8 || sizeof(MonoWheelHit) == 72, "the managed WheelHit's size");

// ClothSphereColliderPair: two sphere colliders' script objects.
struct MonoClothSphereColliderPair
{
    MonoObject* first;
    MonoObject* second;
};

// Registers the 369 calls of 3D physics: the seven tables by class group in
// their order (PhysicsScriptCalls.h).
void ExportNewDynamics();

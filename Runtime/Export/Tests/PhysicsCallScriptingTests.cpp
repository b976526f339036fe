// The script calls of 3D physics driven from the C# probes of
// PhysicsCallProbes.cs in the real runtime, with the kit started and a physics
// manager in its slot: the registration table, the receiver and direction
// rules, the queries' records, materials, cloth arrays, wheels, joint records
// and the records' layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/Misc/GOCreation.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/Dynamics3/Cloth.h"
#include "Runtime/Dynamics/Dynamics3/HingeJoint.h"
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"
#include "Runtime/Export/PhysicsBindings.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Testing/LogCapture.h"

namespace
{
// The calls in their registration order.
const char* const kPhysicsInternalCalls[] = {
    "OrvikEngine.Physics::INTERNAL_get_gravity",
    "OrvikEngine.Physics::INTERNAL_set_gravity",
    "OrvikEngine.Physics::get_minPenetrationForPenalty",
    "OrvikEngine.Physics::set_minPenetrationForPenalty",
    "OrvikEngine.Physics::get_defaultContactOffset",
    "OrvikEngine.Physics::set_defaultContactOffset",
    "OrvikEngine.Physics::get_bounceThreshold",
    "OrvikEngine.Physics::set_bounceThreshold",
    "OrvikEngine.Physics::get_sleepVelocity",
    "OrvikEngine.Physics::set_sleepVelocity",
    "OrvikEngine.Physics::get_sleepAngularVelocity",
    "OrvikEngine.Physics::set_sleepAngularVelocity",
    "OrvikEngine.Physics::get_maxAngularVelocity",
    "OrvikEngine.Physics::set_maxAngularVelocity",
    "OrvikEngine.Physics::get_solverIterationCount",
    "OrvikEngine.Physics::set_solverIterationCount",
    "OrvikEngine.Physics::get_sleepThreshold",
    "OrvikEngine.Physics::set_sleepThreshold",
    "OrvikEngine.Physics::INTERNAL_CALL_Internal_Raycast",
    "OrvikEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast",
    "OrvikEngine.Physics::INTERNAL_CALL_Internal_RaycastTest",
    "OrvikEngine.Physics::INTERNAL_CALL_RaycastAll",
    "OrvikEngine.Physics::INTERNAL_CALL_OverlapSphere",
    "OrvikEngine.Physics::INTERNAL_CALL_CapsuleCastAll",
    "OrvikEngine.Physics::INTERNAL_CALL_CheckSphere",
    "OrvikEngine.Physics::INTERNAL_CALL_CheckCapsule",
    "OrvikEngine.Physics::get_penetrationPenaltyForce",
    "OrvikEngine.Physics::set_penetrationPenaltyForce",
    "OrvikEngine.Physics::IgnoreCollision",
    "OrvikEngine.Physics::IgnoreLayerCollision",
    "OrvikEngine.Physics::GetIgnoreLayerCollision",
    "OrvikEngine.Rigidbody::INTERNAL_get_velocity",
    "OrvikEngine.Rigidbody::INTERNAL_set_velocity",
    "OrvikEngine.Rigidbody::INTERNAL_get_angularVelocity",
    "OrvikEngine.Rigidbody::INTERNAL_set_angularVelocity",
    "OrvikEngine.Rigidbody::get_drag",
    "OrvikEngine.Rigidbody::set_drag",
    "OrvikEngine.Rigidbody::get_angularDrag",
    "OrvikEngine.Rigidbody::set_angularDrag",
    "OrvikEngine.Rigidbody::get_mass",
    "OrvikEngine.Rigidbody::set_mass",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_SetDensity",
    "OrvikEngine.Rigidbody::get_useGravity",
    "OrvikEngine.Rigidbody::set_useGravity",
    "OrvikEngine.Rigidbody::get_maxDepenetrationVelocity",
    "OrvikEngine.Rigidbody::set_maxDepenetrationVelocity",
    "OrvikEngine.Rigidbody::get_isKinematic",
    "OrvikEngine.Rigidbody::set_isKinematic",
    "OrvikEngine.Rigidbody::get_freezeRotation",
    "OrvikEngine.Rigidbody::set_freezeRotation",
    "OrvikEngine.Rigidbody::get_constraints",
    "OrvikEngine.Rigidbody::set_constraints",
    "OrvikEngine.Rigidbody::get_collisionDetectionMode",
    "OrvikEngine.Rigidbody::set_collisionDetectionMode",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_AddForce",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_AddRelativeForce",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_AddTorque",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_AddRelativeTorque",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_AddForceAtPosition",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_AddExplosionForce",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_ClosestPointOnBounds",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_GetRelativePointVelocity",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_GetPointVelocity",
    "OrvikEngine.Rigidbody::INTERNAL_get_centerOfMass",
    "OrvikEngine.Rigidbody::INTERNAL_set_centerOfMass",
    "OrvikEngine.Rigidbody::INTERNAL_get_worldCenterOfMass",
    "OrvikEngine.Rigidbody::INTERNAL_get_inertiaTensorRotation",
    "OrvikEngine.Rigidbody::INTERNAL_set_inertiaTensorRotation",
    "OrvikEngine.Rigidbody::INTERNAL_get_inertiaTensor",
    "OrvikEngine.Rigidbody::INTERNAL_set_inertiaTensor",
    "OrvikEngine.Rigidbody::get_detectCollisions",
    "OrvikEngine.Rigidbody::set_detectCollisions",
    "OrvikEngine.Rigidbody::get_useConeFriction",
    "OrvikEngine.Rigidbody::set_useConeFriction",
    "OrvikEngine.Rigidbody::INTERNAL_get_position",
    "OrvikEngine.Rigidbody::INTERNAL_set_position",
    "OrvikEngine.Rigidbody::INTERNAL_get_rotation",
    "OrvikEngine.Rigidbody::INTERNAL_set_rotation",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_MovePosition",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_MoveRotation",
    "OrvikEngine.Rigidbody::get_interpolation",
    "OrvikEngine.Rigidbody::set_interpolation",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_Sleep",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_IsSleeping",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_WakeUp",
    "OrvikEngine.Rigidbody::get_solverIterationCount",
    "OrvikEngine.Rigidbody::set_solverIterationCount",
    "OrvikEngine.Rigidbody::get_sleepVelocity",
    "OrvikEngine.Rigidbody::set_sleepVelocity",
    "OrvikEngine.Rigidbody::get_sleepAngularVelocity",
    "OrvikEngine.Rigidbody::set_sleepAngularVelocity",
    "OrvikEngine.Rigidbody::get_sleepThreshold",
    "OrvikEngine.Rigidbody::set_sleepThreshold",
    "OrvikEngine.Rigidbody::get_maxAngularVelocity",
    "OrvikEngine.Rigidbody::set_maxAngularVelocity",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_SweepTest",
    "OrvikEngine.Rigidbody::INTERNAL_CALL_SweepTestAll",
    "OrvikEngine.Joint::get_connectedBody",
    "OrvikEngine.Joint::set_connectedBody",
    "OrvikEngine.Joint::INTERNAL_get_axis",
    "OrvikEngine.Joint::INTERNAL_set_axis",
    "OrvikEngine.Joint::INTERNAL_get_anchor",
    "OrvikEngine.Joint::INTERNAL_set_anchor",
    "OrvikEngine.Joint::INTERNAL_get_connectedAnchor",
    "OrvikEngine.Joint::INTERNAL_set_connectedAnchor",
    "OrvikEngine.Joint::get_autoConfigureConnectedAnchor",
    "OrvikEngine.Joint::set_autoConfigureConnectedAnchor",
    "OrvikEngine.Joint::get_breakForce",
    "OrvikEngine.Joint::set_breakForce",
    "OrvikEngine.Joint::get_breakTorque",
    "OrvikEngine.Joint::set_breakTorque",
    "OrvikEngine.Joint::get_enableCollision",
    "OrvikEngine.Joint::set_enableCollision",
    "OrvikEngine.Joint::get_enablePreprocessing",
    "OrvikEngine.Joint::set_enablePreprocessing",
    "OrvikEngine.HingeJoint::INTERNAL_get_motor",
    "OrvikEngine.HingeJoint::INTERNAL_set_motor",
    "OrvikEngine.HingeJoint::INTERNAL_get_limits",
    "OrvikEngine.HingeJoint::INTERNAL_set_limits",
    "OrvikEngine.HingeJoint::INTERNAL_get_spring",
    "OrvikEngine.HingeJoint::INTERNAL_set_spring",
    "OrvikEngine.HingeJoint::get_useMotor",
    "OrvikEngine.HingeJoint::set_useMotor",
    "OrvikEngine.HingeJoint::get_useLimits",
    "OrvikEngine.HingeJoint::set_useLimits",
    "OrvikEngine.HingeJoint::get_useSpring",
    "OrvikEngine.HingeJoint::set_useSpring",
    "OrvikEngine.HingeJoint::get_velocity",
    "OrvikEngine.HingeJoint::get_angle",
    "OrvikEngine.SpringJoint::get_spring",
    "OrvikEngine.SpringJoint::set_spring",
    "OrvikEngine.SpringJoint::get_damper",
    "OrvikEngine.SpringJoint::set_damper",
    "OrvikEngine.SpringJoint::get_minDistance",
    "OrvikEngine.SpringJoint::set_minDistance",
    "OrvikEngine.SpringJoint::get_maxDistance",
    "OrvikEngine.SpringJoint::set_maxDistance",
    "OrvikEngine.CharacterJoint::INTERNAL_get_swingAxis",
    "OrvikEngine.CharacterJoint::INTERNAL_set_swingAxis",
    "OrvikEngine.CharacterJoint::INTERNAL_get_twistLimitSpring",
    "OrvikEngine.CharacterJoint::INTERNAL_set_twistLimitSpring",
    "OrvikEngine.CharacterJoint::INTERNAL_get_swingLimitSpring",
    "OrvikEngine.CharacterJoint::INTERNAL_set_swingLimitSpring",
    "OrvikEngine.CharacterJoint::INTERNAL_get_lowTwistLimit",
    "OrvikEngine.CharacterJoint::INTERNAL_set_lowTwistLimit",
    "OrvikEngine.CharacterJoint::INTERNAL_get_highTwistLimit",
    "OrvikEngine.CharacterJoint::INTERNAL_set_highTwistLimit",
    "OrvikEngine.CharacterJoint::INTERNAL_get_swing1Limit",
    "OrvikEngine.CharacterJoint::INTERNAL_set_swing1Limit",
    "OrvikEngine.CharacterJoint::INTERNAL_get_swing2Limit",
    "OrvikEngine.CharacterJoint::INTERNAL_set_swing2Limit",
    "OrvikEngine.CharacterJoint::get_enableProjection",
    "OrvikEngine.CharacterJoint::set_enableProjection",
    "OrvikEngine.CharacterJoint::get_projectionDistance",
    "OrvikEngine.CharacterJoint::set_projectionDistance",
    "OrvikEngine.CharacterJoint::get_projectionAngle",
    "OrvikEngine.CharacterJoint::set_projectionAngle",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_secondaryAxis",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_secondaryAxis",
    "OrvikEngine.ConfigurableJoint::get_xMotion",
    "OrvikEngine.ConfigurableJoint::set_xMotion",
    "OrvikEngine.ConfigurableJoint::get_yMotion",
    "OrvikEngine.ConfigurableJoint::set_yMotion",
    "OrvikEngine.ConfigurableJoint::get_zMotion",
    "OrvikEngine.ConfigurableJoint::set_zMotion",
    "OrvikEngine.ConfigurableJoint::get_angularXMotion",
    "OrvikEngine.ConfigurableJoint::set_angularXMotion",
    "OrvikEngine.ConfigurableJoint::get_angularYMotion",
    "OrvikEngine.ConfigurableJoint::set_angularYMotion",
    "OrvikEngine.ConfigurableJoint::get_angularZMotion",
    "OrvikEngine.ConfigurableJoint::set_angularZMotion",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_linearLimitSpring",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_linearLimitSpring",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_angularXLimitSpring",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_angularXLimitSpring",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_angularYZLimitSpring",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_angularYZLimitSpring",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_linearLimit",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_linearLimit",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_lowAngularXLimit",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_lowAngularXLimit",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_highAngularXLimit",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_highAngularXLimit",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_angularYLimit",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_angularYLimit",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_angularZLimit",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_angularZLimit",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_targetPosition",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_targetPosition",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_targetVelocity",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_targetVelocity",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_xDrive",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_xDrive",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_yDrive",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_yDrive",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_zDrive",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_zDrive",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_targetRotation",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_targetRotation",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_targetAngularVelocity",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_targetAngularVelocity",
    "OrvikEngine.ConfigurableJoint::get_rotationDriveMode",
    "OrvikEngine.ConfigurableJoint::set_rotationDriveMode",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_angularXDrive",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_angularXDrive",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_angularYZDrive",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_angularYZDrive",
    "OrvikEngine.ConfigurableJoint::INTERNAL_get_slerpDrive",
    "OrvikEngine.ConfigurableJoint::INTERNAL_set_slerpDrive",
    "OrvikEngine.ConfigurableJoint::get_projectionMode",
    "OrvikEngine.ConfigurableJoint::set_projectionMode",
    "OrvikEngine.ConfigurableJoint::get_projectionDistance",
    "OrvikEngine.ConfigurableJoint::set_projectionDistance",
    "OrvikEngine.ConfigurableJoint::get_projectionAngle",
    "OrvikEngine.ConfigurableJoint::set_projectionAngle",
    "OrvikEngine.ConfigurableJoint::get_configuredInWorldSpace",
    "OrvikEngine.ConfigurableJoint::set_configuredInWorldSpace",
    "OrvikEngine.ConfigurableJoint::get_swapBodies",
    "OrvikEngine.ConfigurableJoint::set_swapBodies",
    "OrvikEngine.ConstantForce::INTERNAL_get_force",
    "OrvikEngine.ConstantForce::INTERNAL_set_force",
    "OrvikEngine.ConstantForce::INTERNAL_get_relativeForce",
    "OrvikEngine.ConstantForce::INTERNAL_set_relativeForce",
    "OrvikEngine.ConstantForce::INTERNAL_get_torque",
    "OrvikEngine.ConstantForce::INTERNAL_set_torque",
    "OrvikEngine.ConstantForce::INTERNAL_get_relativeTorque",
    "OrvikEngine.ConstantForce::INTERNAL_set_relativeTorque",
    "OrvikEngine.Collider::get_enabled",
    "OrvikEngine.Collider::set_enabled",
    "OrvikEngine.Collider::get_attachedRigidbody",
    "OrvikEngine.Collider::get_isTrigger",
    "OrvikEngine.Collider::set_isTrigger",
    "OrvikEngine.Collider::get_contactOffset",
    "OrvikEngine.Collider::set_contactOffset",
    "OrvikEngine.Collider::get_material",
    "OrvikEngine.Collider::set_material",
    "OrvikEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds",
    "OrvikEngine.Collider::get_sharedMaterial",
    "OrvikEngine.Collider::set_sharedMaterial",
    "OrvikEngine.Collider::INTERNAL_get_bounds",
    "OrvikEngine.Collider::INTERNAL_CALL_Internal_Raycast",
    "OrvikEngine.BoxCollider::INTERNAL_get_center",
    "OrvikEngine.BoxCollider::INTERNAL_set_center",
    "OrvikEngine.BoxCollider::INTERNAL_get_size",
    "OrvikEngine.BoxCollider::INTERNAL_set_size",
    "OrvikEngine.SphereCollider::INTERNAL_get_center",
    "OrvikEngine.SphereCollider::INTERNAL_set_center",
    "OrvikEngine.SphereCollider::get_radius",
    "OrvikEngine.SphereCollider::set_radius",
    "OrvikEngine.MeshCollider::get_sharedMesh",
    "OrvikEngine.MeshCollider::set_sharedMesh",
    "OrvikEngine.MeshCollider::get_convex",
    "OrvikEngine.MeshCollider::set_convex",
    "OrvikEngine.CapsuleCollider::INTERNAL_get_center",
    "OrvikEngine.CapsuleCollider::INTERNAL_set_center",
    "OrvikEngine.CapsuleCollider::get_radius",
    "OrvikEngine.CapsuleCollider::set_radius",
    "OrvikEngine.CapsuleCollider::get_height",
    "OrvikEngine.CapsuleCollider::set_height",
    "OrvikEngine.CapsuleCollider::get_direction",
    "OrvikEngine.CapsuleCollider::set_direction",
    "OrvikEngine.WheelCollider::INTERNAL_get_center",
    "OrvikEngine.WheelCollider::INTERNAL_set_center",
    "OrvikEngine.WheelCollider::get_radius",
    "OrvikEngine.WheelCollider::set_radius",
    "OrvikEngine.WheelCollider::get_suspensionDistance",
    "OrvikEngine.WheelCollider::set_suspensionDistance",
    "OrvikEngine.WheelCollider::INTERNAL_get_suspensionSpring",
    "OrvikEngine.WheelCollider::INTERNAL_set_suspensionSpring",
    "OrvikEngine.WheelCollider::get_forceAppPointDistance",
    "OrvikEngine.WheelCollider::set_forceAppPointDistance",
    "OrvikEngine.WheelCollider::get_mass",
    "OrvikEngine.WheelCollider::set_mass",
    "OrvikEngine.WheelCollider::get_wheelDampingRate",
    "OrvikEngine.WheelCollider::set_wheelDampingRate",
    "OrvikEngine.WheelCollider::INTERNAL_get_forwardFriction",
    "OrvikEngine.WheelCollider::INTERNAL_set_forwardFriction",
    "OrvikEngine.WheelCollider::INTERNAL_get_sidewaysFriction",
    "OrvikEngine.WheelCollider::INTERNAL_set_sidewaysFriction",
    "OrvikEngine.WheelCollider::get_motorTorque",
    "OrvikEngine.WheelCollider::set_motorTorque",
    "OrvikEngine.WheelCollider::get_brakeTorque",
    "OrvikEngine.WheelCollider::set_brakeTorque",
    "OrvikEngine.WheelCollider::get_steerAngle",
    "OrvikEngine.WheelCollider::set_steerAngle",
    "OrvikEngine.WheelCollider::get_isGrounded",
    "OrvikEngine.WheelCollider::ConfigureVehicleSubsteps",
    "OrvikEngine.WheelCollider::get_sprungMass",
    "OrvikEngine.WheelCollider::GetGroundHit",
    "OrvikEngine.WheelCollider::GetWorldPose",
    "OrvikEngine.WheelCollider::get_rpm",
    "OrvikEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord",
    "OrvikEngine.PhysicMaterial::Internal_CreateDynamicsMaterial",
    "OrvikEngine.PhysicMaterial::get_dynamicFriction",
    "OrvikEngine.PhysicMaterial::set_dynamicFriction",
    "OrvikEngine.PhysicMaterial::get_staticFriction",
    "OrvikEngine.PhysicMaterial::set_staticFriction",
    "OrvikEngine.PhysicMaterial::get_bounciness",
    "OrvikEngine.PhysicMaterial::set_bounciness",
    "OrvikEngine.PhysicMaterial::INTERNAL_get_frictionDirection2",
    "OrvikEngine.PhysicMaterial::INTERNAL_set_frictionDirection2",
    "OrvikEngine.PhysicMaterial::get_dynamicFriction2",
    "OrvikEngine.PhysicMaterial::set_dynamicFriction2",
    "OrvikEngine.PhysicMaterial::get_staticFriction2",
    "OrvikEngine.PhysicMaterial::set_staticFriction2",
    "OrvikEngine.PhysicMaterial::get_frictionCombine",
    "OrvikEngine.PhysicMaterial::set_frictionCombine",
    "OrvikEngine.PhysicMaterial::get_bounceCombine",
    "OrvikEngine.PhysicMaterial::set_bounceCombine",
    "OrvikEngine.ContactPoint::ColliderFromInstanceId",
    "OrvikEngine.CharacterController::INTERNAL_CALL_SimpleMove",
    "OrvikEngine.CharacterController::INTERNAL_CALL_Move",
    "OrvikEngine.CharacterController::get_isGrounded",
    "OrvikEngine.CharacterController::INTERNAL_get_velocity",
    "OrvikEngine.CharacterController::get_collisionFlags",
    "OrvikEngine.CharacterController::get_radius",
    "OrvikEngine.CharacterController::set_radius",
    "OrvikEngine.CharacterController::get_height",
    "OrvikEngine.CharacterController::set_height",
    "OrvikEngine.CharacterController::INTERNAL_get_center",
    "OrvikEngine.CharacterController::INTERNAL_set_center",
    "OrvikEngine.CharacterController::get_slopeLimit",
    "OrvikEngine.CharacterController::set_slopeLimit",
    "OrvikEngine.CharacterController::get_stepOffset",
    "OrvikEngine.CharacterController::set_stepOffset",
    "OrvikEngine.CharacterController::get_detectCollisions",
    "OrvikEngine.CharacterController::set_detectCollisions",
    "OrvikEngine.Cloth::get_sleepThreshold",
    "OrvikEngine.Cloth::set_sleepThreshold",
    "OrvikEngine.Cloth::get_bendingStiffness",
    "OrvikEngine.Cloth::set_bendingStiffness",
    "OrvikEngine.Cloth::get_stretchingStiffness",
    "OrvikEngine.Cloth::set_stretchingStiffness",
    "OrvikEngine.Cloth::get_damping",
    "OrvikEngine.Cloth::set_damping",
    "OrvikEngine.Cloth::INTERNAL_get_externalAcceleration",
    "OrvikEngine.Cloth::INTERNAL_set_externalAcceleration",
    "OrvikEngine.Cloth::INTERNAL_get_randomAcceleration",
    "OrvikEngine.Cloth::INTERNAL_set_randomAcceleration",
    "OrvikEngine.Cloth::get_useGravity",
    "OrvikEngine.Cloth::set_useGravity",
    "OrvikEngine.Cloth::get_selfCollision",
    "OrvikEngine.Cloth::set_selfCollision",
    "OrvikEngine.Cloth::get_enabled",
    "OrvikEngine.Cloth::set_enabled",
    "OrvikEngine.Cloth::get_vertices",
    "OrvikEngine.Cloth::get_normals",
    "OrvikEngine.Cloth::get_friction",
    "OrvikEngine.Cloth::set_friction",
    "OrvikEngine.Cloth::get_collisionMassScale",
    "OrvikEngine.Cloth::set_collisionMassScale",
    "OrvikEngine.Cloth::get_useContinuousCollision",
    "OrvikEngine.Cloth::set_useContinuousCollision",
    "OrvikEngine.Cloth::get_useVirtualParticles",
    "OrvikEngine.Cloth::set_useVirtualParticles",
    "OrvikEngine.Cloth::INTERNAL_CALL_ClearTransformMotion",
    "OrvikEngine.Cloth::get_coefficients",
    "OrvikEngine.Cloth::set_coefficients",
    "OrvikEngine.Cloth::get_worldVelocityScale",
    "OrvikEngine.Cloth::set_worldVelocityScale",
    "OrvikEngine.Cloth::get_worldAccelerationScale",
    "OrvikEngine.Cloth::set_worldAccelerationScale",
    "OrvikEngine.Cloth::SetEnabledFading",
    "OrvikEngine.Cloth::get_solverFrequency",
    "OrvikEngine.Cloth::set_solverFrequency",
    "OrvikEngine.Cloth::get_capsuleColliders",
    "OrvikEngine.Cloth::set_capsuleColliders",
    "OrvikEngine.Cloth::get_sphereColliders",
    "OrvikEngine.Cloth::set_sphereColliders",
};

MonoObject* Call(const char* method, std::vector<MonoObject*> objects = {}, std::vector<float> floats = {}, std::vector<int> ints = {})
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "PhysicsCallProbes", method);
    for (MonoObject* object : objects)
        invocation.Arguments().AddObject(object);
    for (float value : floats)
        invocation.Arguments().AddFloat(value);
    for (int value : ints)
        invocation.Arguments().AddInt(value);
    return invocation.InvokeChecked();
}

std::string Text(const char* method, std::vector<MonoObject*> objects = {}, std::vector<float> floats = {}, std::vector<int> ints = {})
{
    return MonoStringToCppChecked(Call(method, std::move(objects), std::move(floats), std::move(ints)));
}

template <class T> T* Native(MonoObject* wrapper)
{
    return ReadOnlyScriptingObjectOfType<T>(wrapper).GetPtr();
}

// On the shared GL device: a cloth needs its skinned renderer, and that a device.
class PhysicsCalls : public ScriptingGLTest
{
public:
    // The kit and the module as the player's start leaves them, when the
    // runtime's own start did not.
    static void SetUpTestSuite()
    {
        if (GetIPhysics() == nullptr)
        {
            InitializeModule_Physics();
            s_Module = true;
        }
        if (GetDynamicsScene() == nullptr)
        {
            PhysicsManager::InitializeClass();
            s_Kit = true;
        }
        if (GetPhysicsManagerPtr() == nullptr)
        {
            s_Manager = static_cast<PhysicsManager*>(Object::Produce(CLASS_PhysicsManager, 0, kMemBaseObject, kCreateRegistered));
            s_Manager->Reset();
            s_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
            SetManagerPtrInContext(ManagerContext::kPhysicsManager, s_Manager);
        }
    }
    static void TearDownTestSuite()
    {
        if (s_Manager != nullptr)
        {
            SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
            DestroySingleObject(s_Manager);
        }
        if (s_Kit)
            PhysicsManager::CleanupClass();
        if (s_Module)
            CleanupModule_Physics();
        s_Manager = nullptr;
        s_Kit = s_Module = false;
    }

protected:
    void TearDown() override
    {
        if (!IsSkipped())
            Call("Clear");
    }

    static inline bool s_Module = false;
    static inline bool s_Kit = false;
    static inline PhysicsManager* s_Manager = nullptr;
};
} // namespace

TEST_F(PhysicsCalls, AreRegisteredOnceEachInTheirTableOrder)
{
    static_assert(std::size(kPhysicsInternalCalls) == 369);
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    const auto first = std::find(names.begin(), names.end(), kPhysicsInternalCalls[0]);
    ASSERT_NE(names.end(), first);
    ASSERT_GE(names.end() - first, 369);
    for (size_t i = 0; i < std::size(kPhysicsInternalCalls); ++i)
        EXPECT_EQ(kPhysicsInternalCalls[i], first[static_cast<long>(i)]) << i;
    for (const char* name : kPhysicsInternalCalls)
        EXPECT_EQ(1, std::count(names.begin(), names.end(), name)) << name;
}

TEST_F(PhysicsCalls, EverySetterOfADestroyedComponentRaisesWithAnEmptyMessage)
{
    EXPECT_EQ("29 NullReferenceException[]", Text("SettersOnDestroyed"));
}

TEST_F(PhysicsCalls, RaysShorterThanTheEpsilonHitNothingAndClearTheHitsCollider)
{
    MonoObject* target = Call("Target");
    struct Case
    {
        float x, y, z;
        const char* seen;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, "False null 0 False"},
        {0.0f, 0.0f, 0.00001f, "False null 0 False"},
        {0.000005f, 0.000005f, 0.0f, "False null 0 False"},
        // Cast along the unit direction: the distance is in world units.
        {0.0f, 0.0f, 2.0f, "True target 4.5 True"},
        {0.0f, 0.0f, 0.00002f, "True target 4.5 True"},
        {0.0f, 1.0f, 0.0f, "False null 0 False"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.seen, Text("RaycastAlong", {target}, {c.x, c.y, c.z})) << c.x << " " << c.y << " " << c.z;
}

TEST_F(PhysicsCalls, AllHitCastsAndSweepsAlongAZeroDirectionAreEmptyEvenOnADestroyedBody)
{
    Call("Target");
    EXPECT_EQ("0;0;0;1;dead 0;ok;dead False;ok;NullReferenceException[]", Text("ZeroDirectionLists"));
}

TEST_F(PhysicsCalls, QueriesNameTheScriptObjectsOfTheColliderTheyHit)
{
    MonoObject* target = Call("Target");
    EXPECT_EQ("True True 4.5 miss False True all 1 True near 1 True True False", Text("ColliderRaycast", {target}));
}

TEST_F(PhysicsCalls, KeptHitsNameTheirColliderThroughCollections)
{
    // Under the collector's checks (the gc-check run) a hit's collider
    // written past the barrier, or a native pointer left in its slot, fails.
    MonoObject* target = Call("Target");
    EXPECT_EQ("300/300", Text("HitsSurviveCollections", {target}, {}, {300}));
}

TEST_F(PhysicsCalls, ReadingMaterialSwitchesTheColliderToItsOwnCopyOnce)
{
    EXPECT_EQ("True True ice (Instance) 0.05 True True True | True Default (Instance) True", Text("Materials"));
}

TEST_F(PhysicsCalls, TheInertSettingsReadZeroAndTheOthersReachTheManager)
{
    EXPECT_EQ("0 0 0 -3 True False", Text("Settings"));
}

TEST_F(PhysicsCalls, IgnoringAPairWithAMissingColliderRaises)
{
    EXPECT_EQ("ok;NullReferenceException[];NullReferenceException[];NullReferenceException[]", Text("IgnorePairs"));
}

TEST_F(PhysicsCalls, ClothFlagsAreFloatsAndSelfCollisionIsInert)
{
    EXPECT_EQ("1 0 1 False 0 0", Text("ClothFlags", {Call("NewCloth")}));
}

TEST_F(PhysicsCalls, ClothCoefficientsOfTheWrongCountAreRefusedWithAnError)
{
    MonoObject* managed = Call("NewCloth");
    Orvik::Cloth* cloth = Native<Orvik::Cloth>(managed);
    ASSERT_NE(nullptr, cloth);
    cloth->GetWritableCoefficients().resize_initialized(3, Orvik::Cloth::ClothConstrainCoefficients{2.5f, 0.25f});
    LogCapture log;
    EXPECT_EQ("3 2.5 0.25 3 2.5", Text("ClothCoefficients", {managed}));
    EXPECT_EQ(std::vector<std::string>{"Number of coefficients must match number of vertices!"}, log.Lines(LogType_Error));
}

TEST_F(PhysicsCalls, ClothColliderListsStoreZeroForNullAndDestroyedElements)
{
    MonoObject* managed = Call("NewCloth");
    Orvik::Cloth* cloth = Native<Orvik::Cloth>(managed);
    ASSERT_NE(nullptr, cloth);
    EXPECT_EQ("3 True True True 1 True True NullReferenceException[capsuleColliders array is null] "
              "NullReferenceException[sphereColliders array is null]",
              Text("ClothColliders", {managed}));
    ASSERT_EQ(3u, cloth->GetCapsuleColliders().size());
    EXPECT_NE(0, cloth->GetCapsuleColliders()[0].GetInstanceID());
    EXPECT_EQ(0, cloth->GetCapsuleColliders()[1].GetInstanceID());
    EXPECT_EQ(0, cloth->GetCapsuleColliders()[2].GetInstanceID());
    ASSERT_EQ(1u, cloth->GetSphereColliders().size());
    EXPECT_EQ(0, cloth->GetSphereColliders()[0].second.GetInstanceID());
}

TEST_F(PhysicsCalls, ADestroyedClothRaisesTheNullArrayMessagesFirstAndAnswersSelfCollision)
{
    EXPECT_EQ("NullReferenceException[capsuleColliders array is null];NullReferenceException[sphereColliders array is null];"
              "NullReferenceException[];ok False;ok",
              Text("DestroyedCloth"));
}

TEST_F(PhysicsCalls, AWheelInTheAirHasNoGroundHitAndLeavesTheRecord)
{
    // Its pose hangs half its suspension travel (0.3 at a target of 0.5) below the body.
    EXPECT_EQ("False 7 3 True False 499.85", Text("WheelInTheAir"));
}

TEST_F(PhysicsCalls, AGroundedWheelsHitNamesTheGroundThroughCollections)
{
    MonoObject* wheel = Call("GroundedCar");
    for (int step = 0; step < 60; ++step)
        GetPhysicsManager().FixedUpdate();
    EXPECT_EQ("200 200 1 True True", Text("GroundHits", {wheel}, {}, {200}));
}

TEST_F(PhysicsCalls, TheMotorsFreeSpinTravelsAs16BitsAndTheLimitsKeepTheirReservedFloats)
{
    Orvik::GameObject& go = CreateGameObject("hinge", "Transform", "Rigidbody", "HingeJoint", nullptr);
    HingeJoint& hinge = *go.QueryComponent<HingeJoint>();
    JointMotor motor;
    motor.targetVelocity = 3.0f;
    motor.force = 4.0f;
    motor.freeSpin = 0x18001; // the low 16 bits are negative
    hinge.SetMotor(motor);
    JointLimits limits;
    limits.min = -10.0f;
    limits.max = 20.0f;
    limits.reservedMin = 1.5f;
    limits.reservedMax = 2.5f;
    hinge.SetLimits(limits);
    const JointLimits before = hinge.GetLimits();
    MonoObject* wrapper = Scripting::ScriptingWrapperFor(&hinge);
    EXPECT_EQ("3 4 True", Text("Motor", {wrapper}));
    Call("RoundTripHinge", {wrapper});
    EXPECT_EQ(static_cast<int16_t>(0x8001), hinge.GetMotor().freeSpin);
    EXPECT_EQ(before.reservedMin, hinge.GetLimits().reservedMin);
    EXPECT_EQ(before.reservedMax, hinge.GetLimits().reservedMax);
    EXPECT_EQ(before.min, hinge.GetLimits().min);
    EXPECT_EQ(before.max, hinge.GetLimits().max);
    DestroyObjectHighLevel(&go, true);
}

TEST_F(PhysicsCalls, AContactsInstanceIDGivesAColliderAndNothingElse)
{
    Orvik::GameObject& go = CreateGameObject("contact", "Transform", "BoxCollider", nullptr);
    Collider* collider = go.QueryComponent<Collider>();
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(CLASS_PhysicMaterial, 0, kMemBaseObject, kCreateRegistered));
    ScriptingInvocation probe("Assembly-CSharp.dll", "", "PhysicsCallProbes", "ColliderFromInstanceId");
    struct Case
    {
        int instanceID;
        MonoObject* expected;
    };
    const Case cases[] = {
        {collider->GetInstanceID(), Scripting::ScriptingWrapperFor(collider)},
        {material->GetInstanceID(), nullptr},
        {go.GetInstanceID(), nullptr},
        {go.GetComponentAtIndex(0).GetInstanceID(), nullptr}, // the transform
        {0, nullptr},
        {987654321, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Call("ColliderFromInstanceId", {}, {}, {c.instanceID})) << c.instanceID;
    DestroySingleObject(material);
    DestroyObjectHighLevel(&go, true);
}

TEST_F(PhysicsCalls, RecordsHaveTheEnginesLayouts)
{
    // The blittable records, as the runtime marshals them, against the engine's.
    EXPECT_EQ("JointMotor 12 0,4,8;JointSpring 12 0,4,8;JointLimits 28 0,4,8,12,16,20,24;SoftJointLimit 12 0,4,8;"
              "SoftJointLimitSpring 8 0,4;JointDrive 16 0,4,8,12;WheelFrictionCurve 20 0,4,8,12,16;ClothSkinningCoefficient 8 0,4",
              Text("Layouts"));
    EXPECT_EQ(offsetof(MonoJointMotor, freeSpin), 8u);
    EXPECT_EQ(sizeof(JointLimits), 28u);
    EXPECT_EQ(offsetof(JointLimits, reservedMin), 8u);
    EXPECT_EQ(offsetof(JointLimits, contactDistance), 24u);
    EXPECT_EQ(sizeof(JointDrive), 16u);
    EXPECT_EQ(sizeof(WheelFrictionCurve), 20u);
    EXPECT_EQ(sizeof(Orvik::Cloth::ClothConstrainCoefficients), 8u);
    EXPECT_EQ(sizeof(SoftJointLimit), 12u);
    EXPECT_EQ(sizeof(SoftJointLimitSpring), 8u);
    EXPECT_EQ(sizeof(JointSpring), 12u);

    // The records with references, from the runtime's own layout.
    struct Field
    {
        const char* klass;
        const char* field;
        size_t offset;
    };
    const Field fields[] = {
        {"WheelHit", "m_Point", offsetof(MonoWheelHit, point)},
        {"WheelHit", "m_SidewaysDir", offsetof(MonoWheelHit, sidewaysDir)},
        {"WheelHit", "m_SidewaysSlip", offsetof(MonoWheelHit, sidewaysSlip)},
        {"WheelHit", "m_Collider", offsetof(MonoWheelHit, collider)},
        {"ClothSphereColliderPair", "m_First", offsetof(MonoClothSphereColliderPair, first)},
        {"ClothSphereColliderPair", "m_Second", offsetof(MonoClothSphereColliderPair, second)},
        {"RaycastHit", "m_Collider", offsetof(RaycastHit, collider)},
    };
    for (const Field& f : fields)
    {
        MonoClass* klass = scripting_class_from_fullname("OrvikEngine.dll", "OrvikEngine", f.klass);
        ASSERT_NE(nullptr, klass) << f.klass;
        MonoClassField* field = scripting_class_get_field_from_name(klass, f.field);
        ASSERT_NE(nullptr, field) << f.field;
        EXPECT_EQ(f.offset, static_cast<size_t>(scripting_field_get_offset(field)) - Scripting::kObjectHeaderSize)
            << f.klass << "." << f.field;
    }
    struct Size
    {
        const char* klass;
        size_t size;
    };
    for (const Size& s : {Size{"WheelHit", sizeof(MonoWheelHit)}, Size{"ClothSphereColliderPair", sizeof(MonoClothSphereColliderPair)},
                          Size{"RaycastHit", sizeof(RaycastHit)}})
        EXPECT_EQ(s.size, static_cast<size_t>(
                              scripting_class_instance_size(scripting_class_from_fullname("OrvikEngine.dll", "OrvikEngine", s.klass))) -
                              Scripting::kObjectHeaderSize)
            << s.klass;
}

TEST_F(PhysicsCalls, ABodyIsDrivenFromAScript)
{
    EXPECT_EQ("2 False 4 1 Interpolate FreezeRotationX False", Text("Body"));
}

TEST_F(PhysicsCalls, EachClassesPropertiesReadBackWhatTheirSettersWrote)
{
    // The kinematic switch set and cleared; the hinge's spring setter switches
    // its spring on; the inert body members read 0 and false; the
    // configurable joint's untouched motions stay free.
    EXPECT_EQ("body 0.25 0.5 3 False Continuous 9 0.125 11 False 0.5 0 False | box 3 1 True 0.05 True True | "
              "hinge True 1 1 100 True True 5 True | force 1 3 0 | sphere 0.75 2 spring 40 2 0.5 1.5 | "
              "capsule 0.3 3 2 character -20 1 0.2 configurable Limited Free Free 2 Slerp 1 True 7 9 | "
              "controller 0.4 2.5 30 0.2 1 False None | material live 0.3 0.4 0.5 Maximum Multiply 1",
              Text("LiveRoundTrips"));
}

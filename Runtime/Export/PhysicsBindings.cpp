// The script calls of 3D physics: "OrvikEngine.Physics", the bodies, joints,
// colliders, materials, controllers, wheels and cloth, one table of 369 names
// and functions registered in order by `ExportNewDynamics`.
//
// Every instance call resolves its receiver first and raises the
// null-reference exception (empty message) when it is null or destroyed,
// then makes one native call. Booleans arrive as one byte and leave as 0 or
// 1, enumerations as plain integers; values are handed on unchecked (the
// components' setters log and clamp). Query records are filled natively and
// copied out, their collider slot written as a script object through the
// write barrier: a native pointer never sits where the collector looks for a
// reference.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "Runtime/Dynamics/Dynamics3/CharacterController.h"
#include "Runtime/Dynamics/Dynamics3/CharacterJoint.h"
#include "Runtime/Dynamics/Dynamics3/Cloth.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/ConfigurableJoint.h"
#include "Runtime/Dynamics/Dynamics3/ConstantForce.h"
#include "Runtime/Dynamics/Dynamics3/HingeJoint.h"
#include "Runtime/Dynamics/Dynamics3/Joint.h"
#include "Runtime/Dynamics/Dynamics3/MeshCollider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Dynamics/Dynamics3/SpringJoint.h"
#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/PhysicsBindings.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

static_assert(offsetof(WheelHit, collider) == offsetof(MonoWheelHit, collider), "the wheel hit is copied up to its collider");
static_assert(sizeof(RaycastHit) == 48, "scripts share the query record's layout");

using Orvik::Cloth;

// Named, so that the helpers never meet another bindings file's in one unit.
namespace PhysicsScriptCalls
{
PhysicsManager& Manager()
{
    return GetPhysicsManager();
}

int ID(MonoObject* wrapper)
{
    return wrapper != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(wrapper) : 0;
}

// A stored reference resolved (loaded when needed; 0 is null) and wrapped.
template <class T> MonoObject* W(const PPtr<T>& reference)
{
    return reference.GetInstanceID() != 0 ? Scripting::ScriptingWrapperFor(static_cast<T*>(reference)) : nullptr;
}

MonoObject* W(Object* object)
{
    return Scripting::ScriptingWrapperFor(object);
}

// A reference stored into managed memory through the collector's barrier.
void StoreReference(void* slot, MonoObject* value)
{
    scripting_gc_wbarrier_set_field(nullptr, slot, value);
}

// The query record as scripts see it: the fields copied, the collider as its
// script object. `managed` is the script's out record.
void CopyHitOut(const RaycastHit& hit, MonoObject* collider, RaycastHit* managed)
{
    std::memcpy(static_cast<void*>(managed), &hit, offsetof(RaycastHit, collider));
    StoreReference(&managed->collider, collider);
}

void ClearHitCollider(RaycastHit* managed)
{
    StoreReference(&managed->collider, nullptr);
}

// The direction rule of the queries: false when too short to normalise.
bool UnitDirection(const Vector3f& direction, Vector3f& unit)
{
    const float length = Magnitude(direction);
    if (!(length > Vector3f::epsilon))
        return false;
    unit = direction / length;
    return true;
}

MonoArray* EmptyHits()
{
    return ConvertNativeRaycastHitsToManaged(dynamic_array<RaycastHit>(kMemTempAlloc));
}

MonoArray* NewReferenceArray(int classID, size_t count)
{
    MonoClass* klass = GetScriptingManager().ClassIDToScriptingClass(classID);
    return klass != nullptr ? scripting_array_new(klass, sizeof(void*), count) : nullptr;
}

typedef ReadOnlyScriptingObjectOfType<Rigidbody> BodyArg;
typedef ReadOnlyScriptingObjectOfType<Collider> ColliderArg;
typedef ReadOnlyScriptingObjectOfType<HingeJoint> HingeArg;
typedef ReadOnlyScriptingObjectOfType<WheelCollider> WheelArg;
typedef ReadOnlyScriptingObjectOfType<CharacterController> ControllerArg;
typedef ReadOnlyScriptingObjectOfType<Cloth> ClothArg;

// ---- Physics: queries and ignores

unsigned char Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f& origin, const Vector3f& direction, RaycastHit* hitInfo,
                                                            float distance, int layerMask)
{
    ClearHitCollider(hitInfo);
    Vector3f unit;
    if (!UnitDirection(direction, unit))
        return 0;
    RaycastHit hit;
    if (!Manager().Raycast(Ray(origin, unit), distance, hit, static_cast<UInt32>(layerMask)))
        return 0;
    CopyHitOut(hit, W(hit.collider), hitInfo);
    return 1;
}

unsigned char Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius,
                                                                const Vector3f& direction, RaycastHit* hitInfo, float distance,
                                                                int layerMask)
{
    ClearHitCollider(hitInfo);
    Vector3f unit;
    if (!UnitDirection(direction, unit))
        return 0;
    RaycastHit hit;
    if (!Manager().CapsuleCast(point1, point2, radius, unit, distance, hit, static_cast<UInt32>(layerMask)))
        return 0;
    CopyHitOut(hit, W(hit.collider), hitInfo);
    return 1;
}

unsigned char Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(const Vector3f& origin, const Vector3f& direction, float distance,
                                                                int layerMask)
{
    Vector3f unit;
    if (!UnitDirection(direction, unit))
        return 0;
    return Manager().RaycastTest(Ray(origin, unit), distance, static_cast<UInt32>(layerMask)) ? 1 : 0;
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask)
{
    Vector3f unit;
    if (!UnitDirection(direction, unit))
        return EmptyHits();
    return ConvertNativeRaycastHitsToManaged(Manager().RaycastAll(Ray(origin, unit), distance, static_cast<UInt32>(layerMask)));
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f& position, float radius, int layerMask)
{
    const dynamic_array<Collider*>& colliders = Manager().OverlapSphere(position, radius, static_cast<UInt32>(layerMask));
    MonoArray* array = NewReferenceArray(Collider::GetClassIDStatic(), colliders.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < colliders.size(); ++i)
        scripting_array_set_reference(array, static_cast<int>(i), W(colliders[i]));
    return array;
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                                       const Vector3f& direction, float distance, int layerMask)
{
    Vector3f unit;
    if (!UnitDirection(direction, unit))
        return EmptyHits();
    return ConvertNativeRaycastHitsToManaged(
        Manager().CapsuleCastAll(point1, point2, radius, unit, distance, static_cast<UInt32>(layerMask)));
}

unsigned char Physics_CUSTOM_INTERNAL_CALL_CheckSphere(const Vector3f& position, float radius, int layerMask)
{
    return Manager().SphereTest(position, radius, static_cast<UInt32>(layerMask)) ? 1 : 0;
}

unsigned char Physics_CUSTOM_INTERNAL_CALL_CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, int layerMask)
{
    return Manager().CapsuleTest(start, end, radius, static_cast<UInt32>(layerMask)) ? 1 : 0;
}

void Physics_CUSTOM_IgnoreCollision(MonoObject* collider1, MonoObject* collider2, unsigned char ignore)
{
    Collider& first = *ColliderArg(collider1);
    Collider& second = *ColliderArg(collider2);
    Manager().IgnoreCollision(first, second, ignore != 0);
}

void Physics_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, unsigned char ignore)
{
    Manager().IgnoreCollision(layer1, layer2, ignore != 0);
}

unsigned char Physics_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    return Manager().GetIgnoreCollision(layer1, layer2) ? 1 : 0;
}

// ---- Rigidbody: forces, motion and sweeps

void Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity(MonoObject* self, float density)
{
    BodyArg(self)->SetDensity(density);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(MonoObject* self, const Vector3f& force, int mode)
{
    BodyArg(self)->AddForce(force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(MonoObject* self, const Vector3f& force, int mode)
{
    BodyArg(self)->AddRelativeForce(force, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(MonoObject* self, const Vector3f& torque, int mode)
{
    BodyArg(self)->AddTorque(torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque(MonoObject* self, const Vector3f& torque, int mode)
{
    BodyArg(self)->AddRelativeTorque(torque, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition(MonoObject* self, const Vector3f& force, const Vector3f& position, int mode)
{
    BodyArg(self)->AddForceAtPosition(force, position, mode);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce(MonoObject* self, float explosionForce, const Vector3f& explosionPosition,
                                                      float explosionRadius, float upwardsModifier, int mode)
{
    BodyArg(self)->AddExplosionForce(explosionForce, explosionPosition, explosionRadius, upwardsModifier, mode);
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, const Vector3f& position)
{
    Rigidbody& body = *BodyArg(self);
    Vector3f closest;
    float squaredDistance = 0.0f;
    body.ClosestPointOnBounds(position, closest, squaredDistance);
    return closest;
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity(MonoObject* self, const Vector3f& relativePoint)
{
    return BodyArg(self)->GetRelativePointVelocity(relativePoint);
}

Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity(MonoObject* self, const Vector3f& worldPoint)
{
    return BodyArg(self)->GetPointVelocity(worldPoint);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(MonoObject* self, const Vector3f& position)
{
    BodyArg(self)->MovePosition(position);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(MonoObject* self, const Quaternionf& rotation)
{
    BodyArg(self)->MoveRotation(rotation);
}

void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(MonoObject* self)
{
    BodyArg(self)->Sleep();
}

unsigned char Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(MonoObject* self)
{
    return BodyArg(self)->IsSleeping() ? 1 : 0;
}

void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(MonoObject* self)
{
    BodyArg(self)->WakeUp();
}

// The direction rule comes before the body is looked at.
unsigned char Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest(MonoObject* self, const Vector3f& direction, RaycastHit* hitInfo, float distance)
{
    ClearHitCollider(hitInfo);
    Vector3f unit;
    if (!UnitDirection(direction, unit))
        return 0;
    Rigidbody& body = *BodyArg(self);
    RaycastHit hit;
    if (!body.SweepTest(unit, distance, hit))
        return 0;
    CopyHitOut(hit, W(hit.collider), hitInfo);
    return 1;
}

MonoArray* Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll(MonoObject* self, const Vector3f& direction, float distance)
{
    Vector3f unit;
    if (!UnitDirection(direction, unit))
        return EmptyHits();
    Rigidbody& body = *BodyArg(self);
    return ConvertNativeRaycastHitsToManaged(body.SweepTestAll(unit, distance));
}

// ---- HingeJoint: the motor's 16-bit free-spin flag

void HingeJoint_CUSTOM_INTERNAL_get_motor(MonoObject* self, MonoJointMotor* value)
{
    const JointMotor& motor = HingeArg(self)->GetMotor();
    value->targetVelocity = motor.targetVelocity;
    value->force = motor.force;
    value->freeSpin = static_cast<int16_t>(motor.freeSpin);
}

void HingeJoint_CUSTOM_INTERNAL_set_motor(MonoObject* self, const MonoJointMotor& value)
{
    HingeJoint& hinge = *HingeArg(self);
    JointMotor motor;
    motor.targetVelocity = value.targetVelocity;
    motor.force = value.force;
    motor.freeSpin = value.freeSpin;
    hinge.SetMotor(motor);
}

// ---- Collider

// The collider's own copy of its material, switched to when it differs.
MonoObject* Collider_Get_Custom_PropMaterial(MonoObject* self)
{
    Collider& collider = *ColliderArg(self);
    PhysicMaterial* shared = collider.GetMaterial();
    PhysicMaterial* own = PhysicMaterial::GetInstantiatedMaterial(shared, collider);
    if (own != shared)
        collider.SetMaterial(PPtr<PhysicMaterial>(own));
    return W(own);
}

Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, const Vector3f& position)
{
    Collider& collider = *ColliderArg(self);
    Vector3f closest;
    float squaredDistance = 0.0f;
    collider.ClosestPointOnBounds(position, closest, squaredDistance);
    return closest;
}

// The ray as given; a hit names the very script object queried.
unsigned char Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(MonoObject* self, const Ray& ray, RaycastHit* hitInfo, float distance)
{
    ClearHitCollider(hitInfo);
    Collider& collider = *ColliderArg(self);
    RaycastHit hit;
    if (!collider.Raycast(ray, distance, hit))
        return 0;
    CopyHitOut(hit, self, hitInfo);
    return 1;
}

// ---- WheelCollider

void WheelCollider_CUSTOM_ConfigureVehicleSubsteps(MonoObject* self, float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold)
{
    WheelArg(self)->ConfigureVehicleSubsteps(speedThreshold, stepsBelowThreshold, stepsAboveThreshold);
}

unsigned char WheelCollider_CUSTOM_GetGroundHit(MonoObject* self, MonoWheelHit* managed)
{
    WheelCollider& wheel = *WheelArg(self);
    WheelHit hit;
    if (!wheel.GetGroundHit(hit))
        return 0;
    MonoObject* collider = W(hit.collider);
    std::memcpy(static_cast<void*>(managed), &hit, offsetof(MonoWheelHit, collider));
    StoreReference(&managed->collider, collider);
    return 1;
}

void WheelCollider_CUSTOM_GetWorldPose(MonoObject* self, Vector3f* position, Quaternionf* rotation)
{
    WheelArg(self)->GetWorldPose(position, rotation);
}

// ---- RaycastHit: no receiver; a null or destroyed collider passes null

void RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(Vector2fIcall* output, MonoObject* collider, const Vector2fIcall& uv,
                                                              const Vector3f& point, int face, int channel)
{
    const Vector2f result = CalculateRaycastTexcoord(ReadOnlyScriptingObjectOfType<Collider>(collider).GetPtr(), uv.ToVector2f(), point,
                                                     static_cast<uint32_t>(face), channel);
    output->Set(result);
}

// ---- PhysicMaterial

void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(MonoObject* self, MonoString* name)
{
    PhysicMaterial* material = ORVIK_NEW(PhysicMaterial, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(material);
    SmartResetObject(*material);
    material->SetName(ICallString(name).AsUTF8().c_str());
    Scripting::ConnectScriptingWrapperToObject(ScriptingObjectOfType<PhysicMaterial>(self).GetScriptingObject(), material);
}

// ---- ContactPoint: only a collider is ever handed back as one

MonoObject* ContactPoint_CUSTOM_ColliderFromInstanceId(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = InstanceIDToObject(instanceID);
    if (object == nullptr || !object->IsDerivedFrom<Collider>())
        return nullptr;
    return W(object);
}

// ---- CharacterController

unsigned char CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove(MonoObject* self, const Vector3f& speed)
{
    return ControllerArg(self)->SimpleMove(speed) ? 1 : 0;
}

int CharacterController_CUSTOM_INTERNAL_CALL_Move(MonoObject* self, const Vector3f& motion)
{
    return ControllerArg(self)->Move(motion);
}

// ---- Cloth

// Inert: no receiver check.
unsigned char Cloth_Get_Custom_PropSelfCollision(MonoObject*)
{
    return 0;
}

void Cloth_Set_Custom_PropSelfCollision(MonoObject*, unsigned char) {}

MonoArray* Vector3Array(const dynamic_array<Vector3f>& values)
{
    MonoClass* klass = GetCommonScriptingClasses().vector3;
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(klass, sizeof(Vector3f), values.size());
    if (array != nullptr && !values.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Vector3f)), values.data(), values.size() * sizeof(Vector3f));
    return array;
}

MonoArray* Cloth_Get_Custom_PropVertices(MonoObject* self)
{
    return Vector3Array(ClothArg(self)->GetVertices());
}

MonoArray* Cloth_Get_Custom_PropNormals(MonoObject* self)
{
    return Vector3Array(ClothArg(self)->GetNormals());
}

void Cloth_CUSTOM_INTERNAL_CALL_ClearTransformMotion(MonoObject* self)
{
    ClothArg(self)->ClearTransformMotion();
}

MonoArray* Cloth_Get_Custom_PropCoefficients(MonoObject* self)
{
    const dynamic_array<Cloth::ClothConstrainCoefficients>& coefficients = ClothArg(self)->GetCoefficients();
    MonoClass* klass = scripting_class_from_fullname("OrvikEngine.dll", "OrvikEngine", "ClothSkinningCoefficient");
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(klass, sizeof(Cloth::ClothConstrainCoefficients), coefficients.size());
    if (array != nullptr && !coefficients.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Cloth::ClothConstrainCoefficients)), coefficients.data(),
                    coefficients.size() * sizeof(Cloth::ClothConstrainCoefficients));
    return array;
}

void Cloth_Set_Custom_PropCoefficients(MonoObject* self, MonoArray* value)
{
    Cloth& cloth = *ClothArg(self);
    const int count = scripting_array_length_safe(value);
    if (value == nullptr || static_cast<size_t>(count) != cloth.GetCoefficients().size())
    {
        ErrorString("Number of coefficients must match number of vertices!");
        return;
    }
    if (count == 0)
        return;
    cloth.SetCoefficients(static_cast<const Cloth::ClothConstrainCoefficients*>(
        scripting_array_element_ptr(value, 0, sizeof(Cloth::ClothConstrainCoefficients))));
}

MonoArray* Cloth_Get_Custom_PropCapsuleColliders(MonoObject* self)
{
    dynamic_array<PPtr<CapsuleCollider>>& capsules = ClothArg(self)->GetCapsuleColliders();
    MonoArray* array = NewReferenceArray(CapsuleCollider::GetClassIDStatic(), capsules.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < capsules.size(); ++i)
        scripting_array_set_reference(array, static_cast<int>(i), W(capsules[i]));
    return array;
}

// The live native object's instance ID, 0 for null or destroyed.
int LiveID(MonoObject* wrapper)
{
    return ReadOnlyScriptingObjectOfType<Object>(wrapper).GetPtr() != nullptr ? ID(wrapper) : 0;
}

void Cloth_Set_Custom_PropCapsuleColliders(MonoObject* self, MonoArray* value)
{
    if (value == nullptr)
        Scripting::RaiseNullException("capsuleColliders array is null");
    Cloth& cloth = *ClothArg(self);
    const int count = scripting_array_length_safe(value);
    dynamic_array<PPtr<CapsuleCollider>>& capsules = cloth.GetCapsuleColliders();
    capsules.resize_initialized(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        capsules[static_cast<size_t>(i)] =
            PPtr<CapsuleCollider>(LiveID(*static_cast<MonoObject**>(scripting_array_element_ptr(value, i, sizeof(MonoObject*)))));
    cloth.SetupColliders();
}

MonoArray* Cloth_Get_Custom_PropSphereColliders(MonoObject* self)
{
    dynamic_array<Cloth::SphereColliderPair>& pairs = ClothArg(self)->GetSphereColliders();
    MonoClass* klass = scripting_class_from_fullname("OrvikEngine.dll", "OrvikEngine", "ClothSphereColliderPair");
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(klass, sizeof(MonoClothSphereColliderPair), pairs.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        MonoClothSphereColliderPair* element = static_cast<MonoClothSphereColliderPair*>(
            scripting_array_element_ptr(array, static_cast<int>(i), sizeof(MonoClothSphereColliderPair)));
        MonoObject* first = W(pairs[i].first);
        scripting_gc_wbarrier_set_field(reinterpret_cast<MonoObject*>(array), &element->first, first);
        MonoObject* second = W(pairs[i].second);
        scripting_gc_wbarrier_set_field(reinterpret_cast<MonoObject*>(array), &element->second, second);
    }
    return array;
}

void Cloth_Set_Custom_PropSphereColliders(MonoObject* self, MonoArray* value)
{
    if (value == nullptr)
        Scripting::RaiseNullException("sphereColliders array is null");
    Cloth& cloth = *ClothArg(self);
    const int count = scripting_array_length_safe(value);
    dynamic_array<Cloth::SphereColliderPair>& pairs = cloth.GetSphereColliders();
    pairs.resize_initialized(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const MonoClothSphereColliderPair& element =
            *static_cast<const MonoClothSphereColliderPair*>(scripting_array_element_ptr(value, i, sizeof(MonoClothSphereColliderPair)));
        pairs[static_cast<size_t>(i)].first = PPtr<SphereCollider>(LiveID(element.first));
        pairs[static_cast<size_t>(i)].second = PPtr<SphereCollider>(LiveID(element.second));
    }
    cloth.SetupColliders();
}

void Cloth_CUSTOM_SetEnabledFading(MonoObject* self, unsigned char enabled, float interpolationTime)
{
    ClothArg(self)->SetEnabledFading(enabled != 0, interpolationTime);
}

// ---- the plain properties

void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value)
{
    *value = Manager().GetGravity();
}

void Physics_CUSTOM_INTERNAL_set_gravity(const Vector3f& value)
{
    Manager().SetGravity(value);
}

float Physics_Get_Custom_PropMinPenetrationForPenalty()
{
    return 0.0f;
}

void Physics_Set_Custom_PropMinPenetrationForPenalty(float value)
{
    (void)value;
}

float Physics_Get_Custom_PropDefaultContactOffset()
{
    return Manager().GetDefaultContactOffset();
}

void Physics_Set_Custom_PropDefaultContactOffset(float value)
{
    Manager().SetDefaultContactOffset(value);
}

float Physics_Get_Custom_PropBounceThreshold()
{
    return Manager().GetBounceThreshold();
}

void Physics_Set_Custom_PropBounceThreshold(float value)
{
    Manager().SetBounceThreshold(value);
}

float Physics_Get_Custom_PropSleepVelocity()
{
    return Manager().GetSleepVelocity();
}

void Physics_Set_Custom_PropSleepVelocity(float value)
{
    Manager().SetSleepVelocity(value);
}

float Physics_Get_Custom_PropSleepAngularVelocity()
{
    return Manager().GetSleepAngularVelocity();
}

void Physics_Set_Custom_PropSleepAngularVelocity(float value)
{
    Manager().SetSleepAngularVelocity(value);
}

float Physics_Get_Custom_PropMaxAngularVelocity()
{
    return 0.0f;
}

void Physics_Set_Custom_PropMaxAngularVelocity(float value)
{
    (void)value;
}

int Physics_Get_Custom_PropSolverIterationCount()
{
    return Manager().GetSolverIterationCount();
}

void Physics_Set_Custom_PropSolverIterationCount(int value)
{
    Manager().SetSolverIterationCount(value);
}

float Physics_Get_Custom_PropSleepThreshold()
{
    return Manager().GetSleepThreshold();
}

void Physics_Set_Custom_PropSleepThreshold(float value)
{
    Manager().SetSleepThreshold(value);
}

float Physics_Get_Custom_PropPenetrationPenaltyForce()
{
    return 0.0f;
}

void Physics_Set_Custom_PropPenetrationPenaltyForce(float value)
{
    (void)value;
}

void Rigidbody_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const Vector3f& value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetVelocity(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_angularVelocity(MonoObject* self, Vector3f* value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetAngularVelocity();
}

void Rigidbody_CUSTOM_INTERNAL_set_angularVelocity(MonoObject* self, const Vector3f& value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetAngularVelocity(value);
}

float Rigidbody_Get_Custom_PropDrag(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return o.GetDrag();
}

void Rigidbody_Set_Custom_PropDrag(MonoObject* self, float value)
{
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
    return (o.GetUseGravity()) ? 1 : 0;
}

void Rigidbody_Set_Custom_PropUseGravity(MonoObject* self, unsigned char value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetUseGravity(value != 0);
}

float Rigidbody_Get_Custom_PropMaxDepenetrationVelocity(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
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
    o.SetIsKinematic(value != 0);
}

unsigned char Rigidbody_Get_Custom_PropFreezeRotation(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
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
    return static_cast<int>(o.GetConstraints());
}

void Rigidbody_Set_Custom_PropConstraints(MonoObject* self, int value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetConstraints(value);
}

int Rigidbody_Get_Custom_PropCollisionDetectionMode(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return static_cast<int>(o.GetCollisionDetectionMode());
}

void Rigidbody_Set_Custom_PropCollisionDetectionMode(MonoObject* self, int value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetCollisionDetectionMode(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(MonoObject* self, Vector3f* value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(MonoObject* self, const Vector3f& value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetCenterOfMass(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass(MonoObject* self, Vector3f* value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetWorldCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation(MonoObject* self, Quaternionf* value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetInertiaTensorRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation(MonoObject* self, const Quaternionf& value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetInertiaTensorRotation(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor(MonoObject* self, Vector3f* value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetInertiaTensor();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(MonoObject* self, const Vector3f& value)
{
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
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetDetectCollisions(value != 0);
}

unsigned char Rigidbody_Get_Custom_PropUseConeFriction(MonoObject* self)
{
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
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetPosition();
}

void Rigidbody_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f& value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetPosition(value);
}

void Rigidbody_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    *value = o.GetRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf& value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    o.SetRotation(value);
}

int Rigidbody_Get_Custom_PropInterpolation(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
    return static_cast<int>(o.GetInterpolation());
}

void Rigidbody_Set_Custom_PropInterpolation(MonoObject* self, int value)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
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
    o.SetSolverIterationCount(value);
}

float Rigidbody_Get_Custom_PropSleepVelocity(MonoObject* self)
{
    Rigidbody& o = *ReadOnlyScriptingObjectOfType<Rigidbody>(self);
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
    o.SetMaxAngularVelocity(value);
}

MonoObject* Joint_Get_Custom_PropConnectedBody(MonoObject* self)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    return W(o.GetConnectedBody());
}

void Joint_Set_Custom_PropConnectedBody(MonoObject* self, MonoObject* value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetConnectedBody(PPtr<Rigidbody>(ID(value)));
}

void Joint_CUSTOM_INTERNAL_get_axis(MonoObject* self, Vector3f* value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    *value = o.GetAxis();
}

void Joint_CUSTOM_INTERNAL_set_axis(MonoObject* self, const Vector3f& value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetAxis(value);
}

void Joint_CUSTOM_INTERNAL_get_anchor(MonoObject* self, Vector3f* value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    *value = o.GetAnchor();
}

void Joint_CUSTOM_INTERNAL_set_anchor(MonoObject* self, const Vector3f& value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetAnchor(value);
}

void Joint_CUSTOM_INTERNAL_get_connectedAnchor(MonoObject* self, Vector3f* value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    *value = o.GetConnectedAnchor();
}

void Joint_CUSTOM_INTERNAL_set_connectedAnchor(MonoObject* self, const Vector3f& value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetConnectedAnchor(value);
}

unsigned char Joint_Get_Custom_PropAutoConfigureConnectedAnchor(MonoObject* self)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    return (o.GetAutoConfigureConnectedAnchor()) ? 1 : 0;
}

void Joint_Set_Custom_PropAutoConfigureConnectedAnchor(MonoObject* self, unsigned char value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetAutoConfigureConnectedAnchor(value != 0);
}

float Joint_Get_Custom_PropBreakForce(MonoObject* self)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    return o.GetBreakForce();
}

void Joint_Set_Custom_PropBreakForce(MonoObject* self, float value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetBreakForce(value);
}

float Joint_Get_Custom_PropBreakTorque(MonoObject* self)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    return o.GetBreakTorque();
}

void Joint_Set_Custom_PropBreakTorque(MonoObject* self, float value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetBreakTorque(value);
}

unsigned char Joint_Get_Custom_PropEnableCollision(MonoObject* self)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    return (o.GetEnableCollision()) ? 1 : 0;
}

void Joint_Set_Custom_PropEnableCollision(MonoObject* self, unsigned char value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetEnableCollision(value != 0);
}

unsigned char Joint_Get_Custom_PropEnablePreprocessing(MonoObject* self)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    return (o.GetEnablePreprocessing()) ? 1 : 0;
}

void Joint_Set_Custom_PropEnablePreprocessing(MonoObject* self, unsigned char value)
{
    Orvik::Joint& o = *ReadOnlyScriptingObjectOfType<Orvik::Joint>(self);
    o.SetEnablePreprocessing(value != 0);
}

void HingeJoint_CUSTOM_INTERNAL_get_limits(MonoObject* self, JointLimits* value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    *value = o.GetLimits();
}

void HingeJoint_CUSTOM_INTERNAL_set_limits(MonoObject* self, const JointLimits& value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    o.SetLimits(value);
}

void HingeJoint_CUSTOM_INTERNAL_get_spring(MonoObject* self, JointSpring* value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    *value = o.GetSpring();
}

void HingeJoint_CUSTOM_INTERNAL_set_spring(MonoObject* self, const JointSpring& value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    o.SetSpring(value);
}

unsigned char HingeJoint_Get_Custom_PropUseMotor(MonoObject* self)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    return (o.GetUseMotor()) ? 1 : 0;
}

void HingeJoint_Set_Custom_PropUseMotor(MonoObject* self, unsigned char value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    o.SetUseMotor(value != 0);
}

unsigned char HingeJoint_Get_Custom_PropUseLimits(MonoObject* self)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    return (o.GetUseLimits()) ? 1 : 0;
}

void HingeJoint_Set_Custom_PropUseLimits(MonoObject* self, unsigned char value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    o.SetUseLimits(value != 0);
}

unsigned char HingeJoint_Get_Custom_PropUseSpring(MonoObject* self)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    return (o.GetUseSpring()) ? 1 : 0;
}

void HingeJoint_Set_Custom_PropUseSpring(MonoObject* self, unsigned char value)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    o.SetUseSpring(value != 0);
}

float HingeJoint_Get_Custom_PropVelocity(MonoObject* self)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    return o.GetVelocity();
}

float HingeJoint_Get_Custom_PropAngle(MonoObject* self)
{
    HingeJoint& o = *ReadOnlyScriptingObjectOfType<HingeJoint>(self);
    return o.GetAngle();
}

float SpringJoint_Get_Custom_PropSpring(MonoObject* self)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    return o.GetSpring();
}

void SpringJoint_Set_Custom_PropSpring(MonoObject* self, float value)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    o.SetSpring(value);
}

float SpringJoint_Get_Custom_PropDamper(MonoObject* self)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    return o.GetDamper();
}

void SpringJoint_Set_Custom_PropDamper(MonoObject* self, float value)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    o.SetDamper(value);
}

float SpringJoint_Get_Custom_PropMinDistance(MonoObject* self)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    return o.GetMinDistance();
}

void SpringJoint_Set_Custom_PropMinDistance(MonoObject* self, float value)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    o.SetMinDistance(value);
}

float SpringJoint_Get_Custom_PropMaxDistance(MonoObject* self)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    return o.GetMaxDistance();
}

void SpringJoint_Set_Custom_PropMaxDistance(MonoObject* self, float value)
{
    SpringJoint& o = *ReadOnlyScriptingObjectOfType<SpringJoint>(self);
    o.SetMaxDistance(value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_swingAxis(MonoObject* self, Vector3f* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetSwingAxis();
}

void CharacterJoint_CUSTOM_INTERNAL_set_swingAxis(MonoObject* self, const Vector3f& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetSwingAxis(value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_twistLimitSpring(MonoObject* self, SoftJointLimitSpring* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetTwistLimitSpring();
}

void CharacterJoint_CUSTOM_INTERNAL_set_twistLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetTwistLimitSpring(value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_swingLimitSpring(MonoObject* self, SoftJointLimitSpring* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetSwingLimitSpring();
}

void CharacterJoint_CUSTOM_INTERNAL_set_swingLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetSwingLimitSpring(value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit(MonoObject* self, SoftJointLimit* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetLowTwistLimit();
}

void CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit(MonoObject* self, const SoftJointLimit& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetLowTwistLimit(value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit(MonoObject* self, SoftJointLimit* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetHighTwistLimit();
}

void CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit(MonoObject* self, const SoftJointLimit& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetHighTwistLimit(value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit(MonoObject* self, SoftJointLimit* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetSwing1Limit();
}

void CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit(MonoObject* self, const SoftJointLimit& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetSwing1Limit(value);
}

void CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit(MonoObject* self, SoftJointLimit* value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    *value = o.GetSwing2Limit();
}

void CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit(MonoObject* self, const SoftJointLimit& value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetSwing2Limit(value);
}

unsigned char CharacterJoint_Get_Custom_PropEnableProjection(MonoObject* self)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    return (o.GetEnableProjection()) ? 1 : 0;
}

void CharacterJoint_Set_Custom_PropEnableProjection(MonoObject* self, unsigned char value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetEnableProjection(value != 0);
}

float CharacterJoint_Get_Custom_PropProjectionDistance(MonoObject* self)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    return o.GetProjectionDistance();
}

void CharacterJoint_Set_Custom_PropProjectionDistance(MonoObject* self, float value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetProjectionDistance(value);
}

float CharacterJoint_Get_Custom_PropProjectionAngle(MonoObject* self)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    return o.GetProjectionAngle();
}

void CharacterJoint_Set_Custom_PropProjectionAngle(MonoObject* self, float value)
{
    CharacterJoint& o = *ReadOnlyScriptingObjectOfType<CharacterJoint>(self);
    o.SetProjectionAngle(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis(MonoObject* self, Vector3f* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetSecondaryAxis();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis(MonoObject* self, const Vector3f& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetSecondaryAxis(value);
}

int ConfigurableJoint_Get_Custom_PropXMotion(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetXMotion());
}

void ConfigurableJoint_Set_Custom_PropXMotion(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetXMotion(value);
}

int ConfigurableJoint_Get_Custom_PropYMotion(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetYMotion());
}

void ConfigurableJoint_Set_Custom_PropYMotion(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetYMotion(value);
}

int ConfigurableJoint_Get_Custom_PropZMotion(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetZMotion());
}

void ConfigurableJoint_Set_Custom_PropZMotion(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetZMotion(value);
}

int ConfigurableJoint_Get_Custom_PropAngularXMotion(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetAngularXMotion());
}

void ConfigurableJoint_Set_Custom_PropAngularXMotion(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularXMotion(value);
}

int ConfigurableJoint_Get_Custom_PropAngularYMotion(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetAngularYMotion());
}

void ConfigurableJoint_Set_Custom_PropAngularYMotion(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularYMotion(value);
}

int ConfigurableJoint_Get_Custom_PropAngularZMotion(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetAngularZMotion());
}

void ConfigurableJoint_Set_Custom_PropAngularZMotion(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularZMotion(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimitSpring(MonoObject* self, SoftJointLimitSpring* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetLinearLimitSpring();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetLinearLimitSpring(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularXLimitSpring(MonoObject* self, SoftJointLimitSpring* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetAngularXLimitSpring();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularXLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularXLimitSpring(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZLimitSpring(MonoObject* self, SoftJointLimitSpring* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetAngularYZLimitSpring();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZLimitSpring(MonoObject* self, const SoftJointLimitSpring& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularYZLimitSpring(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit(MonoObject* self, SoftJointLimit* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetLinearLimit();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit(MonoObject* self, const SoftJointLimit& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetLinearLimit(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit(MonoObject* self, SoftJointLimit* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetLowAngularXLimit();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit(MonoObject* self, const SoftJointLimit& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetLowAngularXLimit(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit(MonoObject* self, SoftJointLimit* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetHighAngularXLimit();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit(MonoObject* self, const SoftJointLimit& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetHighAngularXLimit(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit(MonoObject* self, SoftJointLimit* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetAngularYLimit();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit(MonoObject* self, const SoftJointLimit& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularYLimit(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit(MonoObject* self, SoftJointLimit* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetAngularZLimit();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit(MonoObject* self, const SoftJointLimit& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularZLimit(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition(MonoObject* self, Vector3f* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetTargetPosition();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition(MonoObject* self, const Vector3f& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetTargetPosition(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity(MonoObject* self, Vector3f* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetTargetVelocity();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity(MonoObject* self, const Vector3f& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetTargetVelocity(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive(MonoObject* self, JointDrive* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetXDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetXDrive(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive(MonoObject* self, JointDrive* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetYDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetYDrive(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive(MonoObject* self, JointDrive* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetZDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetZDrive(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation(MonoObject* self, Quaternionf* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetTargetRotation();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation(MonoObject* self, const Quaternionf& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetTargetRotation(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity(MonoObject* self, Vector3f* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetTargetAngularVelocity();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity(MonoObject* self, const Vector3f& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetTargetAngularVelocity(value);
}

int ConfigurableJoint_Get_Custom_PropRotationDriveMode(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetRotationDriveMode());
}

void ConfigurableJoint_Set_Custom_PropRotationDriveMode(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetRotationDriveMode(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive(MonoObject* self, JointDrive* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetAngularXDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularXDrive(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive(MonoObject* self, JointDrive* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetAngularYZDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetAngularYZDrive(value);
}

void ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive(MonoObject* self, JointDrive* value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    *value = o.GetSlerpDrive();
}

void ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive(MonoObject* self, const JointDrive& value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetSlerpDrive(value);
}

int ConfigurableJoint_Get_Custom_PropProjectionMode(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return static_cast<int>(o.GetProjectionMode());
}

void ConfigurableJoint_Set_Custom_PropProjectionMode(MonoObject* self, int value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetProjectionMode(value);
}

float ConfigurableJoint_Get_Custom_PropProjectionDistance(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return o.GetProjectionDistance();
}

void ConfigurableJoint_Set_Custom_PropProjectionDistance(MonoObject* self, float value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetProjectionDistance(value);
}

float ConfigurableJoint_Get_Custom_PropProjectionAngle(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return o.GetProjectionAngle();
}

void ConfigurableJoint_Set_Custom_PropProjectionAngle(MonoObject* self, float value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetProjectionAngle(value);
}

unsigned char ConfigurableJoint_Get_Custom_PropConfiguredInWorldSpace(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return (o.GetConfiguredInWorldSpace()) ? 1 : 0;
}

void ConfigurableJoint_Set_Custom_PropConfiguredInWorldSpace(MonoObject* self, unsigned char value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetConfiguredInWorldSpace(value != 0);
}

unsigned char ConfigurableJoint_Get_Custom_PropSwapBodies(MonoObject* self)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    return (o.GetSwapBodies()) ? 1 : 0;
}

void ConfigurableJoint_Set_Custom_PropSwapBodies(MonoObject* self, unsigned char value)
{
    ConfigurableJoint& o = *ReadOnlyScriptingObjectOfType<ConfigurableJoint>(self);
    o.SetSwapBodies(value != 0);
}

void ConstantForce_CUSTOM_INTERNAL_get_force(MonoObject* self, Vector3f* value)
{
    ConstantForce& o = *ReadOnlyScriptingObjectOfType<ConstantForce>(self);
    *value = o.GetForce();
}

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

unsigned char Collider_Get_Custom_PropEnabled(MonoObject* self)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    return (o.GetEnabled()) ? 1 : 0;
}

void Collider_Set_Custom_PropEnabled(MonoObject* self, unsigned char value)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    o.SetEnabled(value != 0);
}

MonoObject* Collider_Get_Custom_PropAttachedRigidbody(MonoObject* self)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    return W(o.GetRigidbody());
}

unsigned char Collider_Get_Custom_PropIsTrigger(MonoObject* self)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    return (o.GetIsTrigger()) ? 1 : 0;
}

void Collider_Set_Custom_PropIsTrigger(MonoObject* self, unsigned char value)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    o.SetIsTrigger(value != 0);
}

float Collider_Get_Custom_PropContactOffset(MonoObject* self)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    return o.GetContactOffset();
}

void Collider_Set_Custom_PropContactOffset(MonoObject* self, float value)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    o.SetContactOffset(value);
}

void Collider_Set_Custom_PropMaterial(MonoObject* self, MonoObject* value)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    o.SetMaterial(PPtr<PhysicMaterial>(ID(value)));
}

MonoObject* Collider_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    return W(o.GetMaterial());
}

void Collider_Set_Custom_PropSharedMaterial(MonoObject* self, MonoObject* value)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    o.SetMaterial(PPtr<PhysicMaterial>(ID(value)));
}

void Collider_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    *value = o.GetBounds();
}

void BoxCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    BoxCollider& o = *ReadOnlyScriptingObjectOfType<BoxCollider>(self);
    *value = o.GetCenter();
}

void BoxCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    BoxCollider& o = *ReadOnlyScriptingObjectOfType<BoxCollider>(self);
    o.SetCenter(value);
}

void BoxCollider_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f* value)
{
    BoxCollider& o = *ReadOnlyScriptingObjectOfType<BoxCollider>(self);
    *value = o.GetSize();
}

void BoxCollider_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f& value)
{
    BoxCollider& o = *ReadOnlyScriptingObjectOfType<BoxCollider>(self);
    o.SetSize(value);
}

void SphereCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    SphereCollider& o = *ReadOnlyScriptingObjectOfType<SphereCollider>(self);
    *value = o.GetCenter();
}

void SphereCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    SphereCollider& o = *ReadOnlyScriptingObjectOfType<SphereCollider>(self);
    o.SetCenter(value);
}

float SphereCollider_Get_Custom_PropRadius(MonoObject* self)
{
    SphereCollider& o = *ReadOnlyScriptingObjectOfType<SphereCollider>(self);
    return o.GetRadius();
}

void SphereCollider_Set_Custom_PropRadius(MonoObject* self, float value)
{
    SphereCollider& o = *ReadOnlyScriptingObjectOfType<SphereCollider>(self);
    o.SetRadius(value);
}

MonoObject* MeshCollider_Get_Custom_PropSharedMesh(MonoObject* self)
{
    MeshCollider& o = *ReadOnlyScriptingObjectOfType<MeshCollider>(self);
    return W(o.GetSharedMesh());
}

void MeshCollider_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* value)
{
    MeshCollider& o = *ReadOnlyScriptingObjectOfType<MeshCollider>(self);
    o.SetSharedMesh(PPtr<Mesh>(ID(value)));
}

unsigned char MeshCollider_Get_Custom_PropConvex(MonoObject* self)
{
    MeshCollider& o = *ReadOnlyScriptingObjectOfType<MeshCollider>(self);
    return (o.GetConvex()) ? 1 : 0;
}

void MeshCollider_Set_Custom_PropConvex(MonoObject* self, unsigned char value)
{
    MeshCollider& o = *ReadOnlyScriptingObjectOfType<MeshCollider>(self);
    o.SetConvex(value != 0);
}

void CapsuleCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    CapsuleCollider& o = *ReadOnlyScriptingObjectOfType<CapsuleCollider>(self);
    *value = o.GetCenter();
}

void CapsuleCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    CapsuleCollider& o = *ReadOnlyScriptingObjectOfType<CapsuleCollider>(self);
    o.SetCenter(value);
}

float CapsuleCollider_Get_Custom_PropRadius(MonoObject* self)
{
    CapsuleCollider& o = *ReadOnlyScriptingObjectOfType<CapsuleCollider>(self);
    return o.GetRadius();
}

void CapsuleCollider_Set_Custom_PropRadius(MonoObject* self, float value)
{
    CapsuleCollider& o = *ReadOnlyScriptingObjectOfType<CapsuleCollider>(self);
    o.SetRadius(value);
}

float CapsuleCollider_Get_Custom_PropHeight(MonoObject* self)
{
    CapsuleCollider& o = *ReadOnlyScriptingObjectOfType<CapsuleCollider>(self);
    return o.GetHeight();
}

void CapsuleCollider_Set_Custom_PropHeight(MonoObject* self, float value)
{
    CapsuleCollider& o = *ReadOnlyScriptingObjectOfType<CapsuleCollider>(self);
    o.SetHeight(value);
}

int CapsuleCollider_Get_Custom_PropDirection(MonoObject* self)
{
    CapsuleCollider& o = *ReadOnlyScriptingObjectOfType<CapsuleCollider>(self);
    return o.GetDirection();
}

void CapsuleCollider_Set_Custom_PropDirection(MonoObject* self, int value)
{
    CapsuleCollider& o = *ReadOnlyScriptingObjectOfType<CapsuleCollider>(self);
    o.SetDirection(value);
}

void WheelCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    *value = o.GetCenter();
}

void WheelCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetCenter(value);
}

float WheelCollider_Get_Custom_PropRadius(MonoObject* self)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    return o.GetRadius();
}

void WheelCollider_Set_Custom_PropRadius(MonoObject* self, float value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetRadius(value);
}

float WheelCollider_Get_Custom_PropSuspensionDistance(MonoObject* self)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    return o.GetSuspensionDistance();
}

void WheelCollider_Set_Custom_PropSuspensionDistance(MonoObject* self, float value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetSuspensionDistance(value);
}

void WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring(MonoObject* self, JointSpring* value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    *value = o.GetSuspensionSpring();
}

void WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring(MonoObject* self, const JointSpring& value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetSuspensionSpring(value);
}

float WheelCollider_Get_Custom_PropForceAppPointDistance(MonoObject* self)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    return o.GetForceAppPointDistance();
}

void WheelCollider_Set_Custom_PropForceAppPointDistance(MonoObject* self, float value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetForceAppPointDistance(value);
}

float WheelCollider_Get_Custom_PropMass(MonoObject* self)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    return o.GetMass();
}

void WheelCollider_Set_Custom_PropMass(MonoObject* self, float value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetMass(value);
}

float WheelCollider_Get_Custom_PropWheelDampingRate(MonoObject* self)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    return o.GetWheelDampingRate();
}

void WheelCollider_Set_Custom_PropWheelDampingRate(MonoObject* self, float value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetWheelDampingRate(value);
}

void WheelCollider_CUSTOM_INTERNAL_get_forwardFriction(MonoObject* self, WheelFrictionCurve* value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    *value = o.GetForwardFriction();
}

void WheelCollider_CUSTOM_INTERNAL_set_forwardFriction(MonoObject* self, const WheelFrictionCurve& value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetForwardFriction(value);
}

void WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction(MonoObject* self, WheelFrictionCurve* value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    *value = o.GetSidewaysFriction();
}

void WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction(MonoObject* self, const WheelFrictionCurve& value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetSidewaysFriction(value);
}

float WheelCollider_Get_Custom_PropMotorTorque(MonoObject* self)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    return o.GetMotorTorque();
}

void WheelCollider_Set_Custom_PropMotorTorque(MonoObject* self, float value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetMotorTorque(value);
}

float WheelCollider_Get_Custom_PropBrakeTorque(MonoObject* self)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    return o.GetBrakeTorque();
}

void WheelCollider_Set_Custom_PropBrakeTorque(MonoObject* self, float value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetBrakeTorque(value);
}

float WheelCollider_Get_Custom_PropSteerAngle(MonoObject* self)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    return o.GetSteerAngle();
}

void WheelCollider_Set_Custom_PropSteerAngle(MonoObject* self, float value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetSteerAngle(value);
}

unsigned char WheelCollider_Get_Custom_PropIsGrounded(MonoObject* self)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    return (o.IsGrounded()) ? 1 : 0;
}

float WheelCollider_Get_Custom_PropSprungMass(MonoObject* self)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    return o.GetSprungMass();
}

float WheelCollider_Get_Custom_PropRpm(MonoObject* self)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    return o.GetRpm();
}

float PhysicMaterial_Get_Custom_PropDynamicFriction(MonoObject* self)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    return o.GetDynamicFriction();
}

void PhysicMaterial_Set_Custom_PropDynamicFriction(MonoObject* self, float value)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    o.SetDynamicFriction(value);
}

float PhysicMaterial_Get_Custom_PropStaticFriction(MonoObject* self)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    return o.GetStaticFriction();
}

void PhysicMaterial_Set_Custom_PropStaticFriction(MonoObject* self, float value)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    o.SetStaticFriction(value);
}

float PhysicMaterial_Get_Custom_PropBounciness(MonoObject* self)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    return o.GetBounciness();
}

void PhysicMaterial_Set_Custom_PropBounciness(MonoObject* self, float value)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    o.SetBounciness(value);
}

void PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2(MonoObject* self, Vector3f* value)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    *value = o.GetFrictionDirection2();
}

void PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2(MonoObject* self, const Vector3f& value)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    o.SetFrictionDirection2(value);
}

float PhysicMaterial_Get_Custom_PropDynamicFriction2(MonoObject* self)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    return o.GetDynamicFriction2();
}

void PhysicMaterial_Set_Custom_PropDynamicFriction2(MonoObject* self, float value)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    o.SetDynamicFriction2(value);
}

float PhysicMaterial_Get_Custom_PropStaticFriction2(MonoObject* self)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    return o.GetStaticFriction2();
}

void PhysicMaterial_Set_Custom_PropStaticFriction2(MonoObject* self, float value)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    o.SetStaticFriction2(value);
}

int PhysicMaterial_Get_Custom_PropFrictionCombine(MonoObject* self)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    return static_cast<int>(o.GetFrictionCombine());
}

void PhysicMaterial_Set_Custom_PropFrictionCombine(MonoObject* self, int value)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    o.SetFrictionCombine(value);
}

int PhysicMaterial_Get_Custom_PropBounceCombine(MonoObject* self)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    return static_cast<int>(o.GetBounceCombine());
}

void PhysicMaterial_Set_Custom_PropBounceCombine(MonoObject* self, int value)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    o.SetBounceCombine(value);
}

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

float Cloth_Get_Custom_PropSleepThreshold(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return o.GetSleepThreshold();
}

void Cloth_Set_Custom_PropSleepThreshold(MonoObject* self, float value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetSleepThreshold(value);
}

float Cloth_Get_Custom_PropBendingStiffness(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return o.GetBendingStiffness();
}

void Cloth_Set_Custom_PropBendingStiffness(MonoObject* self, float value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetBendingStiffness(value);
}

float Cloth_Get_Custom_PropStretchingStiffness(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return o.GetStretchingStiffness();
}

void Cloth_Set_Custom_PropStretchingStiffness(MonoObject* self, float value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetStretchingStiffness(value);
}

float Cloth_Get_Custom_PropDamping(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return o.GetDamping();
}

void Cloth_Set_Custom_PropDamping(MonoObject* self, float value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetDamping(value);
}

void Cloth_CUSTOM_INTERNAL_get_externalAcceleration(MonoObject* self, Vector3f* value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    *value = o.GetExternalAcceleration();
}

void Cloth_CUSTOM_INTERNAL_set_externalAcceleration(MonoObject* self, const Vector3f& value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetExternalAcceleration(value);
}

void Cloth_CUSTOM_INTERNAL_get_randomAcceleration(MonoObject* self, Vector3f* value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    *value = o.GetRandomAcceleration();
}

void Cloth_CUSTOM_INTERNAL_set_randomAcceleration(MonoObject* self, const Vector3f& value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetRandomAcceleration(value);
}

unsigned char Cloth_Get_Custom_PropUseGravity(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return (o.GetUseGravity()) ? 1 : 0;
}

void Cloth_Set_Custom_PropUseGravity(MonoObject* self, unsigned char value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetUseGravity(value != 0);
}

unsigned char Cloth_Get_Custom_PropEnabled(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return (o.GetEnabled()) ? 1 : 0;
}

void Cloth_Set_Custom_PropEnabled(MonoObject* self, unsigned char value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetEnabled(value != 0);
}

float Cloth_Get_Custom_PropFriction(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return o.GetFriction();
}

void Cloth_Set_Custom_PropFriction(MonoObject* self, float value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetFriction(value);
}

float Cloth_Get_Custom_PropCollisionMassScale(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return o.GetCollisionMassScale();
}

void Cloth_Set_Custom_PropCollisionMassScale(MonoObject* self, float value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetCollisionMassScale(value);
}

float Cloth_Get_Custom_PropUseContinuousCollision(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return o.GetUseContinuousCollision() ? 1.0f : 0.0f;
}

void Cloth_Set_Custom_PropUseContinuousCollision(MonoObject* self, float value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetUseContinuousCollision(value != 0.0f);
}

float Cloth_Get_Custom_PropUseVirtualParticles(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return o.GetUseVirtualParticles() ? 1.0f : 0.0f;
}

void Cloth_Set_Custom_PropUseVirtualParticles(MonoObject* self, float value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetUseVirtualParticles(value != 0.0f);
}

float Cloth_Get_Custom_PropWorldVelocityScale(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return o.GetWorldVelocityScale();
}

void Cloth_Set_Custom_PropWorldVelocityScale(MonoObject* self, float value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetWorldVelocityScale(value);
}

float Cloth_Get_Custom_PropWorldAccelerationScale(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return o.GetWorldAccelerationScale();
}

void Cloth_Set_Custom_PropWorldAccelerationScale(MonoObject* self, float value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetWorldAccelerationScale(value);
}

unsigned char Cloth_Get_Custom_PropSolverFrequency(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return static_cast<unsigned char>(o.GetSolverFrequency());
}

void Cloth_Set_Custom_PropSolverFrequency(MonoObject* self, unsigned char value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    o.SetSolverFrequency(static_cast<unsigned int>(value));
}

#define ICALL(name) reinterpret_cast<const void*>(&name)
const char* const s_NewDynamics_IcallNames[] = {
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

const void* const s_NewDynamics_IcallFuncs[] = {
    ICALL(Physics_CUSTOM_INTERNAL_get_gravity),
    ICALL(Physics_CUSTOM_INTERNAL_set_gravity),
    ICALL(Physics_Get_Custom_PropMinPenetrationForPenalty),
    ICALL(Physics_Set_Custom_PropMinPenetrationForPenalty),
    ICALL(Physics_Get_Custom_PropDefaultContactOffset),
    ICALL(Physics_Set_Custom_PropDefaultContactOffset),
    ICALL(Physics_Get_Custom_PropBounceThreshold),
    ICALL(Physics_Set_Custom_PropBounceThreshold),
    ICALL(Physics_Get_Custom_PropSleepVelocity),
    ICALL(Physics_Set_Custom_PropSleepVelocity),
    ICALL(Physics_Get_Custom_PropSleepAngularVelocity),
    ICALL(Physics_Set_Custom_PropSleepAngularVelocity),
    ICALL(Physics_Get_Custom_PropMaxAngularVelocity),
    ICALL(Physics_Set_Custom_PropMaxAngularVelocity),
    ICALL(Physics_Get_Custom_PropSolverIterationCount),
    ICALL(Physics_Set_Custom_PropSolverIterationCount),
    ICALL(Physics_Get_Custom_PropSleepThreshold),
    ICALL(Physics_Set_Custom_PropSleepThreshold),
    ICALL(Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast),
    ICALL(Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast),
    ICALL(Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest),
    ICALL(Physics_CUSTOM_INTERNAL_CALL_RaycastAll),
    ICALL(Physics_CUSTOM_INTERNAL_CALL_OverlapSphere),
    ICALL(Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll),
    ICALL(Physics_CUSTOM_INTERNAL_CALL_CheckSphere),
    ICALL(Physics_CUSTOM_INTERNAL_CALL_CheckCapsule),
    ICALL(Physics_Get_Custom_PropPenetrationPenaltyForce),
    ICALL(Physics_Set_Custom_PropPenetrationPenaltyForce),
    ICALL(Physics_CUSTOM_IgnoreCollision),
    ICALL(Physics_CUSTOM_IgnoreLayerCollision),
    ICALL(Physics_CUSTOM_GetIgnoreLayerCollision),
    ICALL(Rigidbody_CUSTOM_INTERNAL_get_velocity),
    ICALL(Rigidbody_CUSTOM_INTERNAL_set_velocity),
    ICALL(Rigidbody_CUSTOM_INTERNAL_get_angularVelocity),
    ICALL(Rigidbody_CUSTOM_INTERNAL_set_angularVelocity),
    ICALL(Rigidbody_Get_Custom_PropDrag),
    ICALL(Rigidbody_Set_Custom_PropDrag),
    ICALL(Rigidbody_Get_Custom_PropAngularDrag),
    ICALL(Rigidbody_Set_Custom_PropAngularDrag),
    ICALL(Rigidbody_Get_Custom_PropMass),
    ICALL(Rigidbody_Set_Custom_PropMass),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity),
    ICALL(Rigidbody_Get_Custom_PropUseGravity),
    ICALL(Rigidbody_Set_Custom_PropUseGravity),
    ICALL(Rigidbody_Get_Custom_PropMaxDepenetrationVelocity),
    ICALL(Rigidbody_Set_Custom_PropMaxDepenetrationVelocity),
    ICALL(Rigidbody_Get_Custom_PropIsKinematic),
    ICALL(Rigidbody_Set_Custom_PropIsKinematic),
    ICALL(Rigidbody_Get_Custom_PropFreezeRotation),
    ICALL(Rigidbody_Set_Custom_PropFreezeRotation),
    ICALL(Rigidbody_Get_Custom_PropConstraints),
    ICALL(Rigidbody_Set_Custom_PropConstraints),
    ICALL(Rigidbody_Get_Custom_PropCollisionDetectionMode),
    ICALL(Rigidbody_Set_Custom_PropCollisionDetectionMode),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_AddForce),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity),
    ICALL(Rigidbody_CUSTOM_INTERNAL_get_centerOfMass),
    ICALL(Rigidbody_CUSTOM_INTERNAL_set_centerOfMass),
    ICALL(Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass),
    ICALL(Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation),
    ICALL(Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation),
    ICALL(Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor),
    ICALL(Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor),
    ICALL(Rigidbody_Get_Custom_PropDetectCollisions),
    ICALL(Rigidbody_Set_Custom_PropDetectCollisions),
    ICALL(Rigidbody_Get_Custom_PropUseConeFriction),
    ICALL(Rigidbody_Set_Custom_PropUseConeFriction),
    ICALL(Rigidbody_CUSTOM_INTERNAL_get_position),
    ICALL(Rigidbody_CUSTOM_INTERNAL_set_position),
    ICALL(Rigidbody_CUSTOM_INTERNAL_get_rotation),
    ICALL(Rigidbody_CUSTOM_INTERNAL_set_rotation),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation),
    ICALL(Rigidbody_Get_Custom_PropInterpolation),
    ICALL(Rigidbody_Set_Custom_PropInterpolation),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_Sleep),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp),
    ICALL(Rigidbody_Get_Custom_PropSolverIterationCount),
    ICALL(Rigidbody_Set_Custom_PropSolverIterationCount),
    ICALL(Rigidbody_Get_Custom_PropSleepVelocity),
    ICALL(Rigidbody_Set_Custom_PropSleepVelocity),
    ICALL(Rigidbody_Get_Custom_PropSleepAngularVelocity),
    ICALL(Rigidbody_Set_Custom_PropSleepAngularVelocity),
    ICALL(Rigidbody_Get_Custom_PropSleepThreshold),
    ICALL(Rigidbody_Set_Custom_PropSleepThreshold),
    ICALL(Rigidbody_Get_Custom_PropMaxAngularVelocity),
    ICALL(Rigidbody_Set_Custom_PropMaxAngularVelocity),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest),
    ICALL(Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll),
    ICALL(Joint_Get_Custom_PropConnectedBody),
    ICALL(Joint_Set_Custom_PropConnectedBody),
    ICALL(Joint_CUSTOM_INTERNAL_get_axis),
    ICALL(Joint_CUSTOM_INTERNAL_set_axis),
    ICALL(Joint_CUSTOM_INTERNAL_get_anchor),
    ICALL(Joint_CUSTOM_INTERNAL_set_anchor),
    ICALL(Joint_CUSTOM_INTERNAL_get_connectedAnchor),
    ICALL(Joint_CUSTOM_INTERNAL_set_connectedAnchor),
    ICALL(Joint_Get_Custom_PropAutoConfigureConnectedAnchor),
    ICALL(Joint_Set_Custom_PropAutoConfigureConnectedAnchor),
    ICALL(Joint_Get_Custom_PropBreakForce),
    ICALL(Joint_Set_Custom_PropBreakForce),
    ICALL(Joint_Get_Custom_PropBreakTorque),
    ICALL(Joint_Set_Custom_PropBreakTorque),
    ICALL(Joint_Get_Custom_PropEnableCollision),
    ICALL(Joint_Set_Custom_PropEnableCollision),
    ICALL(Joint_Get_Custom_PropEnablePreprocessing),
    ICALL(Joint_Set_Custom_PropEnablePreprocessing),
    ICALL(HingeJoint_CUSTOM_INTERNAL_get_motor),
    ICALL(HingeJoint_CUSTOM_INTERNAL_set_motor),
    ICALL(HingeJoint_CUSTOM_INTERNAL_get_limits),
    ICALL(HingeJoint_CUSTOM_INTERNAL_set_limits),
    ICALL(HingeJoint_CUSTOM_INTERNAL_get_spring),
    ICALL(HingeJoint_CUSTOM_INTERNAL_set_spring),
    ICALL(HingeJoint_Get_Custom_PropUseMotor),
    ICALL(HingeJoint_Set_Custom_PropUseMotor),
    ICALL(HingeJoint_Get_Custom_PropUseLimits),
    ICALL(HingeJoint_Set_Custom_PropUseLimits),
    ICALL(HingeJoint_Get_Custom_PropUseSpring),
    ICALL(HingeJoint_Set_Custom_PropUseSpring),
    ICALL(HingeJoint_Get_Custom_PropVelocity),
    ICALL(HingeJoint_Get_Custom_PropAngle),
    ICALL(SpringJoint_Get_Custom_PropSpring),
    ICALL(SpringJoint_Set_Custom_PropSpring),
    ICALL(SpringJoint_Get_Custom_PropDamper),
    ICALL(SpringJoint_Set_Custom_PropDamper),
    ICALL(SpringJoint_Get_Custom_PropMinDistance),
    ICALL(SpringJoint_Set_Custom_PropMinDistance),
    ICALL(SpringJoint_Get_Custom_PropMaxDistance),
    ICALL(SpringJoint_Set_Custom_PropMaxDistance),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_get_swingAxis),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_set_swingAxis),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_get_twistLimitSpring),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_set_twistLimitSpring),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_get_swingLimitSpring),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_set_swingLimitSpring),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_get_lowTwistLimit),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_set_lowTwistLimit),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_get_highTwistLimit),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_set_highTwistLimit),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_get_swing1Limit),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_set_swing1Limit),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_get_swing2Limit),
    ICALL(CharacterJoint_CUSTOM_INTERNAL_set_swing2Limit),
    ICALL(CharacterJoint_Get_Custom_PropEnableProjection),
    ICALL(CharacterJoint_Set_Custom_PropEnableProjection),
    ICALL(CharacterJoint_Get_Custom_PropProjectionDistance),
    ICALL(CharacterJoint_Set_Custom_PropProjectionDistance),
    ICALL(CharacterJoint_Get_Custom_PropProjectionAngle),
    ICALL(CharacterJoint_Set_Custom_PropProjectionAngle),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_secondaryAxis),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_secondaryAxis),
    ICALL(ConfigurableJoint_Get_Custom_PropXMotion),
    ICALL(ConfigurableJoint_Set_Custom_PropXMotion),
    ICALL(ConfigurableJoint_Get_Custom_PropYMotion),
    ICALL(ConfigurableJoint_Set_Custom_PropYMotion),
    ICALL(ConfigurableJoint_Get_Custom_PropZMotion),
    ICALL(ConfigurableJoint_Set_Custom_PropZMotion),
    ICALL(ConfigurableJoint_Get_Custom_PropAngularXMotion),
    ICALL(ConfigurableJoint_Set_Custom_PropAngularXMotion),
    ICALL(ConfigurableJoint_Get_Custom_PropAngularYMotion),
    ICALL(ConfigurableJoint_Set_Custom_PropAngularYMotion),
    ICALL(ConfigurableJoint_Get_Custom_PropAngularZMotion),
    ICALL(ConfigurableJoint_Set_Custom_PropAngularZMotion),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimitSpring),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimitSpring),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_angularXLimitSpring),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_angularXLimitSpring),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZLimitSpring),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZLimitSpring),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_linearLimit),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_linearLimit),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_lowAngularXLimit),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_lowAngularXLimit),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_highAngularXLimit),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_highAngularXLimit),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_angularYLimit),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_angularYLimit),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_angularZLimit),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_angularZLimit),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_targetPosition),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_targetPosition),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_targetVelocity),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_targetVelocity),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_xDrive),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_xDrive),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_yDrive),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_yDrive),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_zDrive),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_zDrive),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_targetRotation),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_targetRotation),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_targetAngularVelocity),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_targetAngularVelocity),
    ICALL(ConfigurableJoint_Get_Custom_PropRotationDriveMode),
    ICALL(ConfigurableJoint_Set_Custom_PropRotationDriveMode),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_angularXDrive),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_angularXDrive),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_angularYZDrive),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_angularYZDrive),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_get_slerpDrive),
    ICALL(ConfigurableJoint_CUSTOM_INTERNAL_set_slerpDrive),
    ICALL(ConfigurableJoint_Get_Custom_PropProjectionMode),
    ICALL(ConfigurableJoint_Set_Custom_PropProjectionMode),
    ICALL(ConfigurableJoint_Get_Custom_PropProjectionDistance),
    ICALL(ConfigurableJoint_Set_Custom_PropProjectionDistance),
    ICALL(ConfigurableJoint_Get_Custom_PropProjectionAngle),
    ICALL(ConfigurableJoint_Set_Custom_PropProjectionAngle),
    ICALL(ConfigurableJoint_Get_Custom_PropConfiguredInWorldSpace),
    ICALL(ConfigurableJoint_Set_Custom_PropConfiguredInWorldSpace),
    ICALL(ConfigurableJoint_Get_Custom_PropSwapBodies),
    ICALL(ConfigurableJoint_Set_Custom_PropSwapBodies),
    ICALL(ConstantForce_CUSTOM_INTERNAL_get_force),
    ICALL(ConstantForce_CUSTOM_INTERNAL_set_force),
    ICALL(ConstantForce_CUSTOM_INTERNAL_get_relativeForce),
    ICALL(ConstantForce_CUSTOM_INTERNAL_set_relativeForce),
    ICALL(ConstantForce_CUSTOM_INTERNAL_get_torque),
    ICALL(ConstantForce_CUSTOM_INTERNAL_set_torque),
    ICALL(ConstantForce_CUSTOM_INTERNAL_get_relativeTorque),
    ICALL(ConstantForce_CUSTOM_INTERNAL_set_relativeTorque),
    ICALL(Collider_Get_Custom_PropEnabled),
    ICALL(Collider_Set_Custom_PropEnabled),
    ICALL(Collider_Get_Custom_PropAttachedRigidbody),
    ICALL(Collider_Get_Custom_PropIsTrigger),
    ICALL(Collider_Set_Custom_PropIsTrigger),
    ICALL(Collider_Get_Custom_PropContactOffset),
    ICALL(Collider_Set_Custom_PropContactOffset),
    ICALL(Collider_Get_Custom_PropMaterial),
    ICALL(Collider_Set_Custom_PropMaterial),
    ICALL(Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds),
    ICALL(Collider_Get_Custom_PropSharedMaterial),
    ICALL(Collider_Set_Custom_PropSharedMaterial),
    ICALL(Collider_CUSTOM_INTERNAL_get_bounds),
    ICALL(Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast),
    ICALL(BoxCollider_CUSTOM_INTERNAL_get_center),
    ICALL(BoxCollider_CUSTOM_INTERNAL_set_center),
    ICALL(BoxCollider_CUSTOM_INTERNAL_get_size),
    ICALL(BoxCollider_CUSTOM_INTERNAL_set_size),
    ICALL(SphereCollider_CUSTOM_INTERNAL_get_center),
    ICALL(SphereCollider_CUSTOM_INTERNAL_set_center),
    ICALL(SphereCollider_Get_Custom_PropRadius),
    ICALL(SphereCollider_Set_Custom_PropRadius),
    ICALL(MeshCollider_Get_Custom_PropSharedMesh),
    ICALL(MeshCollider_Set_Custom_PropSharedMesh),
    ICALL(MeshCollider_Get_Custom_PropConvex),
    ICALL(MeshCollider_Set_Custom_PropConvex),
    ICALL(CapsuleCollider_CUSTOM_INTERNAL_get_center),
    ICALL(CapsuleCollider_CUSTOM_INTERNAL_set_center),
    ICALL(CapsuleCollider_Get_Custom_PropRadius),
    ICALL(CapsuleCollider_Set_Custom_PropRadius),
    ICALL(CapsuleCollider_Get_Custom_PropHeight),
    ICALL(CapsuleCollider_Set_Custom_PropHeight),
    ICALL(CapsuleCollider_Get_Custom_PropDirection),
    ICALL(CapsuleCollider_Set_Custom_PropDirection),
    ICALL(WheelCollider_CUSTOM_INTERNAL_get_center),
    ICALL(WheelCollider_CUSTOM_INTERNAL_set_center),
    ICALL(WheelCollider_Get_Custom_PropRadius),
    ICALL(WheelCollider_Set_Custom_PropRadius),
    ICALL(WheelCollider_Get_Custom_PropSuspensionDistance),
    ICALL(WheelCollider_Set_Custom_PropSuspensionDistance),
    ICALL(WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring),
    ICALL(WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring),
    ICALL(WheelCollider_Get_Custom_PropForceAppPointDistance),
    ICALL(WheelCollider_Set_Custom_PropForceAppPointDistance),
    ICALL(WheelCollider_Get_Custom_PropMass),
    ICALL(WheelCollider_Set_Custom_PropMass),
    ICALL(WheelCollider_Get_Custom_PropWheelDampingRate),
    ICALL(WheelCollider_Set_Custom_PropWheelDampingRate),
    ICALL(WheelCollider_CUSTOM_INTERNAL_get_forwardFriction),
    ICALL(WheelCollider_CUSTOM_INTERNAL_set_forwardFriction),
    ICALL(WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction),
    ICALL(WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction),
    ICALL(WheelCollider_Get_Custom_PropMotorTorque),
    ICALL(WheelCollider_Set_Custom_PropMotorTorque),
    ICALL(WheelCollider_Get_Custom_PropBrakeTorque),
    ICALL(WheelCollider_Set_Custom_PropBrakeTorque),
    ICALL(WheelCollider_Get_Custom_PropSteerAngle),
    ICALL(WheelCollider_Set_Custom_PropSteerAngle),
    ICALL(WheelCollider_Get_Custom_PropIsGrounded),
    ICALL(WheelCollider_CUSTOM_ConfigureVehicleSubsteps),
    ICALL(WheelCollider_Get_Custom_PropSprungMass),
    ICALL(WheelCollider_CUSTOM_GetGroundHit),
    ICALL(WheelCollider_CUSTOM_GetWorldPose),
    ICALL(WheelCollider_Get_Custom_PropRpm),
    ICALL(RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord),
    ICALL(PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial),
    ICALL(PhysicMaterial_Get_Custom_PropDynamicFriction),
    ICALL(PhysicMaterial_Set_Custom_PropDynamicFriction),
    ICALL(PhysicMaterial_Get_Custom_PropStaticFriction),
    ICALL(PhysicMaterial_Set_Custom_PropStaticFriction),
    ICALL(PhysicMaterial_Get_Custom_PropBounciness),
    ICALL(PhysicMaterial_Set_Custom_PropBounciness),
    ICALL(PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2),
    ICALL(PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2),
    ICALL(PhysicMaterial_Get_Custom_PropDynamicFriction2),
    ICALL(PhysicMaterial_Set_Custom_PropDynamicFriction2),
    ICALL(PhysicMaterial_Get_Custom_PropStaticFriction2),
    ICALL(PhysicMaterial_Set_Custom_PropStaticFriction2),
    ICALL(PhysicMaterial_Get_Custom_PropFrictionCombine),
    ICALL(PhysicMaterial_Set_Custom_PropFrictionCombine),
    ICALL(PhysicMaterial_Get_Custom_PropBounceCombine),
    ICALL(PhysicMaterial_Set_Custom_PropBounceCombine),
    ICALL(ContactPoint_CUSTOM_ColliderFromInstanceId),
    ICALL(CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove),
    ICALL(CharacterController_CUSTOM_INTERNAL_CALL_Move),
    ICALL(CharacterController_Get_Custom_PropIsGrounded),
    ICALL(CharacterController_CUSTOM_INTERNAL_get_velocity),
    ICALL(CharacterController_Get_Custom_PropCollisionFlags),
    ICALL(CharacterController_Get_Custom_PropRadius),
    ICALL(CharacterController_Set_Custom_PropRadius),
    ICALL(CharacterController_Get_Custom_PropHeight),
    ICALL(CharacterController_Set_Custom_PropHeight),
    ICALL(CharacterController_CUSTOM_INTERNAL_get_center),
    ICALL(CharacterController_CUSTOM_INTERNAL_set_center),
    ICALL(CharacterController_Get_Custom_PropSlopeLimit),
    ICALL(CharacterController_Set_Custom_PropSlopeLimit),
    ICALL(CharacterController_Get_Custom_PropStepOffset),
    ICALL(CharacterController_Set_Custom_PropStepOffset),
    ICALL(CharacterController_Get_Custom_PropDetectCollisions),
    ICALL(CharacterController_Set_Custom_PropDetectCollisions),
    ICALL(Cloth_Get_Custom_PropSleepThreshold),
    ICALL(Cloth_Set_Custom_PropSleepThreshold),
    ICALL(Cloth_Get_Custom_PropBendingStiffness),
    ICALL(Cloth_Set_Custom_PropBendingStiffness),
    ICALL(Cloth_Get_Custom_PropStretchingStiffness),
    ICALL(Cloth_Set_Custom_PropStretchingStiffness),
    ICALL(Cloth_Get_Custom_PropDamping),
    ICALL(Cloth_Set_Custom_PropDamping),
    ICALL(Cloth_CUSTOM_INTERNAL_get_externalAcceleration),
    ICALL(Cloth_CUSTOM_INTERNAL_set_externalAcceleration),
    ICALL(Cloth_CUSTOM_INTERNAL_get_randomAcceleration),
    ICALL(Cloth_CUSTOM_INTERNAL_set_randomAcceleration),
    ICALL(Cloth_Get_Custom_PropUseGravity),
    ICALL(Cloth_Set_Custom_PropUseGravity),
    ICALL(Cloth_Get_Custom_PropSelfCollision),
    ICALL(Cloth_Set_Custom_PropSelfCollision),
    ICALL(Cloth_Get_Custom_PropEnabled),
    ICALL(Cloth_Set_Custom_PropEnabled),
    ICALL(Cloth_Get_Custom_PropVertices),
    ICALL(Cloth_Get_Custom_PropNormals),
    ICALL(Cloth_Get_Custom_PropFriction),
    ICALL(Cloth_Set_Custom_PropFriction),
    ICALL(Cloth_Get_Custom_PropCollisionMassScale),
    ICALL(Cloth_Set_Custom_PropCollisionMassScale),
    ICALL(Cloth_Get_Custom_PropUseContinuousCollision),
    ICALL(Cloth_Set_Custom_PropUseContinuousCollision),
    ICALL(Cloth_Get_Custom_PropUseVirtualParticles),
    ICALL(Cloth_Set_Custom_PropUseVirtualParticles),
    ICALL(Cloth_CUSTOM_INTERNAL_CALL_ClearTransformMotion),
    ICALL(Cloth_Get_Custom_PropCoefficients),
    ICALL(Cloth_Set_Custom_PropCoefficients),
    ICALL(Cloth_Get_Custom_PropWorldVelocityScale),
    ICALL(Cloth_Set_Custom_PropWorldVelocityScale),
    ICALL(Cloth_Get_Custom_PropWorldAccelerationScale),
    ICALL(Cloth_Set_Custom_PropWorldAccelerationScale),
    ICALL(Cloth_CUSTOM_SetEnabledFading),
    ICALL(Cloth_Get_Custom_PropSolverFrequency),
    ICALL(Cloth_Set_Custom_PropSolverFrequency),
    ICALL(Cloth_Get_Custom_PropCapsuleColliders),
    ICALL(Cloth_Set_Custom_PropCapsuleColliders),
    ICALL(Cloth_Get_Custom_PropSphereColliders),
    ICALL(Cloth_Set_Custom_PropSphereColliders),
};
#undef ICALL

static_assert(std::size(s_NewDynamics_IcallNames) == 369 && std::size(s_NewDynamics_IcallFuncs) == 369, "one function per name");
} // namespace PhysicsScriptCalls

void ExportNewDynamics()
{
    using namespace PhysicsScriptCalls;
    for (size_t i = 0; i < std::size(s_NewDynamics_IcallNames); ++i)
        Scripting::RegisterInternalCall(s_NewDynamics_IcallNames[i], s_NewDynamics_IcallFuncs[i]);
}

void RegisterModuleICalls_Physics()
{
    ExportNewDynamics();
}

// The script calls of the colliders ("OrvikEngine.Collider", the box, sphere,
// mesh, capsule and wheel colliders), of the materials and of the records
// that name a collider ("RaycastHit", "ContactPoint"), one table that
// ExportNewDynamics registers fifth (PhysicsBindings.cpp).
#include <iterator>

#include "Runtime/Export/PhysicsScriptCalls.h"

namespace PhysicsScriptCalls
{
// ---- Collider

// The collider's own copy of its material, switched to when it differs.
MonoObject* Collider_Get_Custom_PropMaterial(MonoObject* self)
{
    // Reading this property can change the collider, which the sharedMaterial getter further down
    // does not do. After the first read the collider may hold a material of its own, and edits to
    // it no longer reach others that use the shared one.
    Collider& collider = *ColliderArg(self);
    PhysicMaterial* shared = collider.GetMaterial();
    // The collider is passed along so that the result can be tied to it. When the current material
    // already is the collider's own, the same pointer comes back.
    PhysicMaterial* own = PhysicMaterial::GetInstantiatedMaterial(shared, collider);
    // Skipping the call for an unchanged material means that repeated reads neither reassign the
    // material nor make the collider handle a change that did not happen.
    if (own != shared)
        collider.SetMaterial(PPtr<PhysicMaterial>(own));
    return W(own);
}

// The point is returned by value, and there is no failure result to test for.
Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, const Vector3f& position)
{
    Collider& collider = *ColliderArg(self);
    Vector3f closest;
    // The native call insists on a place for the squared distance. The script call has no use for
    // it, so the value is dropped here.
    float squaredDistance = 0.0f;
    collider.ClosestPointOnBounds(position, closest, squaredDistance);
    return closest;
}

// The ray as given; a hit names the very script object queried.
unsigned char Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(MonoObject* self, const Ray& ray, RaycastHit* hitInfo, float distance)
{
    // Done before the receiver is resolved and before the cast, so neither a miss nor a failing
    // receiver leaves a collider from an earlier query in the caller's record.
    ClearHitCollider(hitInfo);
    Collider& collider = *ColliderArg(self);
    // The cast writes to a local record, and the caller's one is filled only after a hit is
    // certain.
    RaycastHit hit;
    // On a miss the caller gets 0 and, apart from the collider cleared above, its record is left
    // alone. Scripts have to test the result before they read the other fields.
    if (!collider.Raycast(ray, distance, hit))
        return 0;
    // Passing self saves a wrapper lookup and makes the collider in the record the same reference
    // the script called on.
    CopyHitOut(hit, self, hitInfo);
    return 1;
}

// ---- WheelCollider

void WheelCollider_CUSTOM_ConfigureVehicleSubsteps(MonoObject* self, float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold)
{
    // The three numbers go on in the order given and unchecked. The two step counts are both int,
    // so swapping them would compile without a warning.
    WheelArg(self)->ConfigureVehicleSubsteps(speedThreshold, stepsBelowThreshold, stepsAboveThreshold);
}

unsigned char WheelCollider_CUSTOM_GetGroundHit(MonoObject* self, MonoWheelHit* managed)
{
    WheelCollider& wheel = *WheelArg(self);
    // Filled by the wheel in native form, where the collider is a native object. It therefore
    // cannot be handed to the script as one block.
    WheelHit hit;
    // Without ground contact the caller's record is not touched at all, so it may still hold an
    // older hit. The returned 0 is the only sign.
    if (!wheel.GetGroundHit(hit))
        return 0;
    // The wrapper is fetched before the caller's record is written, so both writes below follow
    // each other with nothing in between.
    MonoObject* collider = W(hit.collider);
    // Copies everything in front of the collider field in one block. WheelHit and MonoWheelHit
    // must therefore have the same layout up to that field, and a new plain field has to be added
    // to both, ahead of the collider.
    std::memcpy(static_cast<void*>(managed), &hit, offsetof(MonoWheelHit, collider));
    // The collider is stored apart from the block because the script record needs a script
    // reference here, not the native value.
    StoreReference(&managed->collider, collider);
    return 1;
}

void WheelCollider_CUSTOM_GetWorldPose(MonoObject* self, Vector3f* position, Quaternionf* rotation)
{
    // The script's two pointers go straight to the native wheel, which writes the position and the
    // rotation itself.
    WheelArg(self)->GetWorldPose(position, rotation);
}

// ---- RaycastHit: no receiver; a null or destroyed collider passes null

void RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(Vector2fIcall* output, MonoObject* collider, const Vector2fIcall& uv,
                                                              const Vector3f& point, int face, int channel)
{
    // GetPtr hands over the bare pointer, where the other calls dereference the receiver, and that
    // is what lets null pass. The face index changes from signed to unsigned on the way, so a face
    // of -1 would arrive as 4294967295.
    const Vector2f result = CalculateRaycastTexcoord(ReadOnlyScriptingObjectOfType<Collider>(collider).GetPtr(), uv.ToVector2f(), point,
                                                     static_cast<uint32_t>(face), channel);
    // The result is worked out in the native vector type and converted back here, just as uv was
    // converted on the way in.
    output->Set(result);
}

// ---- PhysicMaterial

void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(MonoObject* self, MonoString* name)
{
    // Runs when a script creates a material: the script object exists already and the native one
    // is built for it. The order below is allocate, give an ID, reset, name, connect.
    PhysicMaterial* material = ORVIK_NEW(PhysicMaterial, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    // The setters in this file hand materials over by instance ID, so the new material needs one
    // before a script can assign it to a collider.
    Object::AllocateAndAssignInstanceID(material);
    // Puts the fields into their default state. The name is set afterwards, so the reset has no
    // chance to overwrite it.
    SmartResetObject(*material);
    // The UTF-8 text is a temporary that lives until the end of this statement, long enough for
    // SetName to read it. Its pointer must not be kept in a variable for later use.
    material->SetName(ICallString(name).AsUTF8().c_str());
    // The script object has no native partner yet, so only its script reference is taken and
    // nothing is dereferenced. Connecting comes last, which means that the wrapper is never tied
    // to a half-prepared material.
    Scripting::ConnectScriptingWrapperToObject(ScriptingObjectOfType<PhysicMaterial>(self).GetScriptingObject(), material);
}

// ---- ContactPoint: only a collider is ever handed back as one

MonoObject* ContactPoint_CUSTOM_ColliderFromInstanceId(int instanceID)
{
    // ID 0 stands for no object, so it is answered without a lookup.
    if (instanceID == 0)
        return nullptr;
    Object* object = InstanceIDToObject(instanceID);
    // An ID may belong to nothing any more or to an object of another kind, such as a rigid body.
    // Both give null, and the null test must come first because the type test calls into the
    // object.
    if (object == nullptr || !object->IsDerivedFrom<Collider>())
        return nullptr;
    return W(object);
}

// ---- the plain properties

unsigned char Collider_Get_Custom_PropEnabled(MonoObject* self)
{
    // The plain properties from here on resolve the wrapper to its native type on every call and
    // then use one accessor. The type in the angle brackets has to match the class named in the
    // table row.
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    return (o.GetEnabled()) ? 1 : 0;
}

void Collider_Set_Custom_PropEnabled(MonoObject* self, unsigned char value)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    // The byte is compared with 0, so any other value enables the collider, not just 1.
    o.SetEnabled(value != 0);
}

MonoObject* Collider_Get_Custom_PropAttachedRigidbody(MonoObject* self)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    // The native body is turned into its script wrapper before it goes back. The table has no
    // setter for it, so scripts can only read which body the collider belongs to.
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
    // Takes effect through the native setter alone; this call does not look at the old value or
    // skip an unchanged one.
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
    // The offset is passed on as given, without a check for zero or negative values.
    o.SetContactOffset(value);
}

void Collider_Set_Custom_PropMaterial(MonoObject* self, MonoObject* value)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    // Assigns the given material itself and makes no copy, exactly like the sharedMaterial setter.
    // The two properties differ only when read: a later read of material may switch the collider
    // to its own copy, while sharedMaterial leaves it as it is.
    o.SetMaterial(PPtr<PhysicMaterial>(ID(value)));
}

MonoObject* Collider_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    // Returns the material the collider holds now, without creating one. Use it when a read must
    // not change the collider.
    return W(o.GetMaterial());
}

void Collider_Set_Custom_PropSharedMaterial(MonoObject* self, MonoObject* value)
{
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    // The material travels as an instance ID, not as a pointer, so the collider holds a reference
    // that is resolved by ID.
    o.SetMaterial(PPtr<PhysicMaterial>(ID(value)));
}

void Collider_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB* value)
{
    // The box is computed or fetched natively and copied out whole, so a script gets a snapshot
    // that does not follow the collider when it moves. There is no setter in the table.
    Collider& o = *ReadOnlyScriptingObjectOfType<Collider>(self);
    *value = o.GetBounds();
}

void BoxCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    // Vectors leave through a pointer and come in by const reference, a form that repeats for the
    // center of each collider shape below. Resolving the receiver stands first, before value is
    // written.
    BoxCollider& o = *ReadOnlyScriptingObjectOfType<BoxCollider>(self);
    *value = o.GetCenter();
}

void BoxCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    BoxCollider& o = *ReadOnlyScriptingObjectOfType<BoxCollider>(self);
    // All three components are replaced at once; a script that wants to shift one axis reads the
    // center, edits its copy and writes it back.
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
    // Negative or zero sizes are not filtered here.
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
    // Sphere, capsule, box and wheel each have their own center call, because each resolves the
    // wrapper to its own native type.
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
    // The radius goes on unchanged, so a limit on it can only come from the native sphere.
    o.SetRadius(value);
}

MonoObject* MeshCollider_Get_Custom_PropSharedMesh(MonoObject* self)
{
    MeshCollider& o = *ReadOnlyScriptingObjectOfType<MeshCollider>(self);
    // Gives the mesh the collider refers to, as its script wrapper and not as a copy, so edits to
    // it reach other users of the same mesh.
    return W(o.GetSharedMesh());
}

void MeshCollider_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* value)
{
    MeshCollider& o = *ReadOnlyScriptingObjectOfType<MeshCollider>(self);
    // The mesh is handed over by instance ID, in the same way as a material. Only the reference
    // changes; no mesh data is copied in this call.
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
    // Converts the script's byte to a native bool; whatever the switch means for the collision
    // shape is handled by the native collider.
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
    // Radius and height are set by separate calls and not compared here, so while a script changes
    // both, the capsule passes through a state with one new and one old value.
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
    // Plain int in both directions, with no enum in between, so a script reads back the number the
    // native capsule holds.
    return o.GetDirection();
}

void CapsuleCollider_Set_Custom_PropDirection(MonoObject* self, int value)
{
    CapsuleCollider& o = *ReadOnlyScriptingObjectOfType<CapsuleCollider>(self);
    // The number is not tested for being a known direction before it is passed on.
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
    // The wheel values below are simple floats that follow the same path, and each is stored by
    // its own call, so setting several takes several calls.
    return o.GetSuspensionDistance();
}

void WheelCollider_Set_Custom_PropSuspensionDistance(MonoObject* self, float value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    o.SetSuspensionDistance(value);
}

// The spring is a struct written directly through the script's pointer. The script struct must
// have the same fields in the same order as JointSpring, or the values land in the wrong places.
void WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring(MonoObject* self, JointSpring* value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    *value = o.GetSuspensionSpring();
}

void WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring(MonoObject* self, const JointSpring& value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    // Replaces the whole spring. A script that fills in only one field of a new struct also
    // overwrites the others with whatever that struct holds.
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
    // Passed on without comparing it with the suspension distance or the radius.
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
    // Zero and negative masses are not refused at this level.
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

// Like the spring, the curve crosses as one raw struct, so WheelFrictionCurve and its script
// counterpart have to change together.
void WheelCollider_CUSTOM_INTERNAL_get_forwardFriction(MonoObject* self, WheelFrictionCurve* value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    *value = o.GetForwardFriction();
}

void WheelCollider_CUSTOM_INTERNAL_set_forwardFriction(MonoObject* self, const WheelFrictionCurve& value)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    // The curve is set as a unit; changing one of its values means reading it first and writing
    // the full curve back.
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
    // Forward and sideways curves are stored by separate calls, so setting one leaves the other to
    // the native wheel as it was.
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
    // Motor torque, brake torque and steer angle are independent inputs: this call does not clear
    // the brake, and the brake call does not clear the motor.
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
    // The angle is neither wrapped nor limited here, so 370 is passed on as 370.
    o.SetSteerAngle(value);
}

unsigned char WheelCollider_Get_Custom_PropIsGrounded(MonoObject* self)
{
    WheelCollider& o = *ReadOnlyScriptingObjectOfType<WheelCollider>(self);
    // A state for reading only, as are the sprung mass and the rpm below: the table lists no
    // setter for the three. For details of the contact, scripts use GetGroundHit, which has its
    // own yes/no answer.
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

// The material calls work on the material object itself, not on a collider. A change made through
// a shared material therefore shows on every collider that refers to it, while the one from
// Collider.material is the collider's own.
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
    // Static and dynamic friction are not compared with each other, so a static value below the
    // dynamic one passes through.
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
    // No limit to the range 0 to 1 is applied here.
    o.SetBounciness(value);
}

// The direction and the two friction values with a 2 in their names are stored by separate calls,
// so a script that wants all three has to make three.
void PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2(MonoObject* self, Vector3f* value)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    *value = o.GetFrictionDirection2();
}

void PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2(MonoObject* self, const Vector3f& value)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    // The vector is passed as it is, without being normalised here.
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
    // The native mode is cast to int for the script, so the numbers on both sides have to agree;
    // renumbering the modes on one side would silently change their meaning.
    return static_cast<int>(o.GetFrictionCombine());
}

void PhysicMaterial_Set_Custom_PropFrictionCombine(MonoObject* self, int value)
{
    PhysicMaterial& o = *ReadOnlyScriptingObjectOfType<PhysicMaterial>(self);
    // The number goes to the native setter uncast and untested, which leaves an unknown mode for
    // that setter to deal with.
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
    // Bounce and friction each have their own combine mode, and setting one does not touch the
    // other here.
    o.SetBounceCombine(value);
}

// The same macro as in the cloth bindings, defined again because each table removes it right after
// use. It hides the function's type, so a wrong signature shows up only when a script makes the
// call.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// One table serves several script classes, so every row carries the full class name. Functions
// with similar names, such as the four get_center ones, are easy to mix up, and a wrong pairing
// would still compile.
const Scripting::InternalCall s_Collider_InternalCalls[] = {
    {"OrvikEngine.Collider::get_enabled", ICALL(Collider_Get_Custom_PropEnabled)},
    {"OrvikEngine.Collider::set_enabled", ICALL(Collider_Set_Custom_PropEnabled)},
    {"OrvikEngine.Collider::get_attachedRigidbody", ICALL(Collider_Get_Custom_PropAttachedRigidbody)},
    {"OrvikEngine.Collider::get_isTrigger", ICALL(Collider_Get_Custom_PropIsTrigger)},
    {"OrvikEngine.Collider::set_isTrigger", ICALL(Collider_Set_Custom_PropIsTrigger)},
    {"OrvikEngine.Collider::get_contactOffset", ICALL(Collider_Get_Custom_PropContactOffset)},
    {"OrvikEngine.Collider::set_contactOffset", ICALL(Collider_Set_Custom_PropContactOffset)},
    {"OrvikEngine.Collider::get_material", ICALL(Collider_Get_Custom_PropMaterial)},
    {"OrvikEngine.Collider::set_material", ICALL(Collider_Set_Custom_PropMaterial)},
    {"OrvikEngine.Collider::INTERNAL_CALL_ClosestPointOnBounds", ICALL(Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds)},
    {"OrvikEngine.Collider::get_sharedMaterial", ICALL(Collider_Get_Custom_PropSharedMaterial)},
    {"OrvikEngine.Collider::set_sharedMaterial", ICALL(Collider_Set_Custom_PropSharedMaterial)},
    {"OrvikEngine.Collider::INTERNAL_get_bounds", ICALL(Collider_CUSTOM_INTERNAL_get_bounds)},
    {"OrvikEngine.Collider::INTERNAL_CALL_Internal_Raycast", ICALL(Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast)},
    {"OrvikEngine.BoxCollider::INTERNAL_get_center", ICALL(BoxCollider_CUSTOM_INTERNAL_get_center)},
    {"OrvikEngine.BoxCollider::INTERNAL_set_center", ICALL(BoxCollider_CUSTOM_INTERNAL_set_center)},
    {"OrvikEngine.BoxCollider::INTERNAL_get_size", ICALL(BoxCollider_CUSTOM_INTERNAL_get_size)},
    {"OrvikEngine.BoxCollider::INTERNAL_set_size", ICALL(BoxCollider_CUSTOM_INTERNAL_set_size)},
    {"OrvikEngine.SphereCollider::INTERNAL_get_center", ICALL(SphereCollider_CUSTOM_INTERNAL_get_center)},
    {"OrvikEngine.SphereCollider::INTERNAL_set_center", ICALL(SphereCollider_CUSTOM_INTERNAL_set_center)},
    {"OrvikEngine.SphereCollider::get_radius", ICALL(SphereCollider_Get_Custom_PropRadius)},
    {"OrvikEngine.SphereCollider::set_radius", ICALL(SphereCollider_Set_Custom_PropRadius)},
    {"OrvikEngine.MeshCollider::get_sharedMesh", ICALL(MeshCollider_Get_Custom_PropSharedMesh)},
    {"OrvikEngine.MeshCollider::set_sharedMesh", ICALL(MeshCollider_Set_Custom_PropSharedMesh)},
    {"OrvikEngine.MeshCollider::get_convex", ICALL(MeshCollider_Get_Custom_PropConvex)},
    {"OrvikEngine.MeshCollider::set_convex", ICALL(MeshCollider_Set_Custom_PropConvex)},
    {"OrvikEngine.CapsuleCollider::INTERNAL_get_center", ICALL(CapsuleCollider_CUSTOM_INTERNAL_get_center)},
    {"OrvikEngine.CapsuleCollider::INTERNAL_set_center", ICALL(CapsuleCollider_CUSTOM_INTERNAL_set_center)},
    {"OrvikEngine.CapsuleCollider::get_radius", ICALL(CapsuleCollider_Get_Custom_PropRadius)},
    {"OrvikEngine.CapsuleCollider::set_radius", ICALL(CapsuleCollider_Set_Custom_PropRadius)},
    {"OrvikEngine.CapsuleCollider::get_height", ICALL(CapsuleCollider_Get_Custom_PropHeight)},
    {"OrvikEngine.CapsuleCollider::set_height", ICALL(CapsuleCollider_Set_Custom_PropHeight)},
    {"OrvikEngine.CapsuleCollider::get_direction", ICALL(CapsuleCollider_Get_Custom_PropDirection)},
    {"OrvikEngine.CapsuleCollider::set_direction", ICALL(CapsuleCollider_Set_Custom_PropDirection)},
    {"OrvikEngine.WheelCollider::INTERNAL_get_center", ICALL(WheelCollider_CUSTOM_INTERNAL_get_center)},
    {"OrvikEngine.WheelCollider::INTERNAL_set_center", ICALL(WheelCollider_CUSTOM_INTERNAL_set_center)},
    {"OrvikEngine.WheelCollider::get_radius", ICALL(WheelCollider_Get_Custom_PropRadius)},
    {"OrvikEngine.WheelCollider::set_radius", ICALL(WheelCollider_Set_Custom_PropRadius)},
    {"OrvikEngine.WheelCollider::get_suspensionDistance", ICALL(WheelCollider_Get_Custom_PropSuspensionDistance)},
    {"OrvikEngine.WheelCollider::set_suspensionDistance", ICALL(WheelCollider_Set_Custom_PropSuspensionDistance)},
    {"OrvikEngine.WheelCollider::INTERNAL_get_suspensionSpring", ICALL(WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring)},
    {"OrvikEngine.WheelCollider::INTERNAL_set_suspensionSpring", ICALL(WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring)},
    {"OrvikEngine.WheelCollider::get_forceAppPointDistance", ICALL(WheelCollider_Get_Custom_PropForceAppPointDistance)},
    {"OrvikEngine.WheelCollider::set_forceAppPointDistance", ICALL(WheelCollider_Set_Custom_PropForceAppPointDistance)},
    {"OrvikEngine.WheelCollider::get_mass", ICALL(WheelCollider_Get_Custom_PropMass)},
    {"OrvikEngine.WheelCollider::set_mass", ICALL(WheelCollider_Set_Custom_PropMass)},
    {"OrvikEngine.WheelCollider::get_wheelDampingRate", ICALL(WheelCollider_Get_Custom_PropWheelDampingRate)},
    {"OrvikEngine.WheelCollider::set_wheelDampingRate", ICALL(WheelCollider_Set_Custom_PropWheelDampingRate)},
    {"OrvikEngine.WheelCollider::INTERNAL_get_forwardFriction", ICALL(WheelCollider_CUSTOM_INTERNAL_get_forwardFriction)},
    {"OrvikEngine.WheelCollider::INTERNAL_set_forwardFriction", ICALL(WheelCollider_CUSTOM_INTERNAL_set_forwardFriction)},
    {"OrvikEngine.WheelCollider::INTERNAL_get_sidewaysFriction", ICALL(WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction)},
    {"OrvikEngine.WheelCollider::INTERNAL_set_sidewaysFriction", ICALL(WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction)},
    {"OrvikEngine.WheelCollider::get_motorTorque", ICALL(WheelCollider_Get_Custom_PropMotorTorque)},
    {"OrvikEngine.WheelCollider::set_motorTorque", ICALL(WheelCollider_Set_Custom_PropMotorTorque)},
    {"OrvikEngine.WheelCollider::get_brakeTorque", ICALL(WheelCollider_Get_Custom_PropBrakeTorque)},
    {"OrvikEngine.WheelCollider::set_brakeTorque", ICALL(WheelCollider_Set_Custom_PropBrakeTorque)},
    {"OrvikEngine.WheelCollider::get_steerAngle", ICALL(WheelCollider_Get_Custom_PropSteerAngle)},
    {"OrvikEngine.WheelCollider::set_steerAngle", ICALL(WheelCollider_Set_Custom_PropSteerAngle)},
    {"OrvikEngine.WheelCollider::get_isGrounded", ICALL(WheelCollider_Get_Custom_PropIsGrounded)},
    {"OrvikEngine.WheelCollider::ConfigureVehicleSubsteps", ICALL(WheelCollider_CUSTOM_ConfigureVehicleSubsteps)},
    {"OrvikEngine.WheelCollider::get_sprungMass", ICALL(WheelCollider_Get_Custom_PropSprungMass)},
    {"OrvikEngine.WheelCollider::GetGroundHit", ICALL(WheelCollider_CUSTOM_GetGroundHit)},
    {"OrvikEngine.WheelCollider::GetWorldPose", ICALL(WheelCollider_CUSTOM_GetWorldPose)},
    {"OrvikEngine.WheelCollider::get_rpm", ICALL(WheelCollider_Get_Custom_PropRpm)},
    {"OrvikEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord", ICALL(RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord)},
    {"OrvikEngine.PhysicMaterial::Internal_CreateDynamicsMaterial", ICALL(PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial)},
    {"OrvikEngine.PhysicMaterial::get_dynamicFriction", ICALL(PhysicMaterial_Get_Custom_PropDynamicFriction)},
    {"OrvikEngine.PhysicMaterial::set_dynamicFriction", ICALL(PhysicMaterial_Set_Custom_PropDynamicFriction)},
    {"OrvikEngine.PhysicMaterial::get_staticFriction", ICALL(PhysicMaterial_Get_Custom_PropStaticFriction)},
    {"OrvikEngine.PhysicMaterial::set_staticFriction", ICALL(PhysicMaterial_Set_Custom_PropStaticFriction)},
    {"OrvikEngine.PhysicMaterial::get_bounciness", ICALL(PhysicMaterial_Get_Custom_PropBounciness)},
    {"OrvikEngine.PhysicMaterial::set_bounciness", ICALL(PhysicMaterial_Set_Custom_PropBounciness)},
    {"OrvikEngine.PhysicMaterial::INTERNAL_get_frictionDirection2", ICALL(PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2)},
    {"OrvikEngine.PhysicMaterial::INTERNAL_set_frictionDirection2", ICALL(PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2)},
    {"OrvikEngine.PhysicMaterial::get_dynamicFriction2", ICALL(PhysicMaterial_Get_Custom_PropDynamicFriction2)},
    {"OrvikEngine.PhysicMaterial::set_dynamicFriction2", ICALL(PhysicMaterial_Set_Custom_PropDynamicFriction2)},
    {"OrvikEngine.PhysicMaterial::get_staticFriction2", ICALL(PhysicMaterial_Get_Custom_PropStaticFriction2)},
    {"OrvikEngine.PhysicMaterial::set_staticFriction2", ICALL(PhysicMaterial_Set_Custom_PropStaticFriction2)},
    {"OrvikEngine.PhysicMaterial::get_frictionCombine", ICALL(PhysicMaterial_Get_Custom_PropFrictionCombine)},
    {"OrvikEngine.PhysicMaterial::set_frictionCombine", ICALL(PhysicMaterial_Set_Custom_PropFrictionCombine)},
    {"OrvikEngine.PhysicMaterial::get_bounceCombine", ICALL(PhysicMaterial_Get_Custom_PropBounceCombine)},
    {"OrvikEngine.PhysicMaterial::set_bounceCombine", ICALL(PhysicMaterial_Set_Custom_PropBounceCombine)},
    {"OrvikEngine.ContactPoint::ColliderFromInstanceId", ICALL(ContactPoint_CUSTOM_ColliderFromInstanceId)},
};
#undef ICALL
// The rows add up as 14 for Collider, 4 each for box, sphere and mesh, 8 for the capsule, 30 for
// the wheel, 17 for the material, and 1 each for RaycastHit and ContactPoint, which makes 83. A
// new row needs a new number here.
static_assert(std::size(s_Collider_InternalCalls) == 83, "the 83 calls of the table");

void ExportColliderBindings()
{
    // Registers all the classes of the table in one step, so the row count checked above is also
    // the number of calls handed over.
    Scripting::RegisterInternalCalls(s_Collider_InternalCalls);
}
} // namespace PhysicsScriptCalls

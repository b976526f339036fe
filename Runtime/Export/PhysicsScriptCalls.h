// What the 3D physics bindings files share: the helpers of their script
// calls, the receivers' argument types and each file's registration.
//
// Every instance call resolves its receiver first and raises the
// null-reference exception (empty message) when it is null or destroyed,
// then makes one native call. Booleans arrive as one byte and leave as 0 or
// 1, enumerations as plain integers; values are handed on unchecked (the
// components' setters log and clamp). Query records are filled natively and
// copied out, their collider slot written as a script object through the
// write barrier: a native pointer never sits where the collector looks for a
// reference.
#pragma once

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

using Orvik::Cloth;

// Named, so that the helpers never meet another bindings file's in one unit.
namespace PhysicsScriptCalls
{
inline PhysicsManager& Manager()
{
    return GetPhysicsManager();
}

inline int ID(MonoObject* wrapper)
{
    return wrapper != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(wrapper) : 0;
}

// A stored reference resolved (loaded when needed; 0 is null) and wrapped.
template <class T> MonoObject* W(const PPtr<T>& reference)
{
    return reference.GetInstanceID() != 0 ? Scripting::ScriptingWrapperFor(static_cast<T*>(reference)) : nullptr;
}

inline MonoObject* W(Object* object)
{
    return Scripting::ScriptingWrapperFor(object);
}

// A reference stored into managed memory through the collector's barrier.
inline void StoreReference(void* slot, MonoObject* value)
{
    scripting_gc_wbarrier_set_field(nullptr, slot, value);
}

// The query record as scripts see it: the fields copied, the collider as its
// script object. `managed` is the script's out record.
inline void CopyHitOut(const RaycastHit& hit, MonoObject* collider, RaycastHit* managed)
{
    std::memcpy(static_cast<void*>(managed), &hit, offsetof(RaycastHit, collider));
    StoreReference(&managed->collider, collider);
}

inline void ClearHitCollider(RaycastHit* managed)
{
    StoreReference(&managed->collider, nullptr);
}

// The direction rule of the queries: false when too short to normalise.
inline bool UnitDirection(const Vector3f& direction, Vector3f& unit)
{
    const float length = Magnitude(direction);
    if (!(length > Vector3f::epsilon))
        return false;
    unit = direction / length;
    return true;
}

inline MonoArray* EmptyHits()
{
    return ConvertNativeRaycastHitsToManaged(dynamic_array<RaycastHit>(kMemTempAlloc));
}

inline MonoArray* NewReferenceArray(int classID, size_t count)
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

// Each file's table, registered in this order by ExportNewDynamics:
// PhysicsBindings, RigidbodyBindings, JointBindings, ConstantForceBindings,
// ColliderBindings, CharacterControllerBindings, ClothBindings.
void ExportPhysicsBindings();
void ExportRigidbodyBindings();
void ExportJointBindings();
void ExportConstantForceBindings();
void ExportColliderBindings();
void ExportCharacterControllerBindings();
void ExportClothBindings();
} // namespace PhysicsScriptCalls

// The script calls of the cloth ("OrvikEngine.Cloth"), one table that
// ExportNewDynamics registers last (PhysicsBindings.cpp).
#include <iterator>

#include "Runtime/Export/PhysicsScriptCalls.h"

namespace PhysicsScriptCalls
{
// ---- Cloth

// Inert: no receiver check.
unsigned char Cloth_Get_Custom_PropSelfCollision(MonoObject*)
{
    // The answer is the same for every wrapper, even a null or destroyed one, because self is
    // never looked at.
    return 0;
}

// The value is dropped, so the getter above keeps answering 0 whatever a script has written.
void Cloth_Set_Custom_PropSelfCollision(MonoObject*, unsigned char) {}

// Copies a native vector list into a new script array, so a script that edits the result does not
// move the cloth. Null comes back when the class is not known or the array could not be made; an
// empty list gives an array of length 0, not null.
MonoArray* Vector3Array(const dynamic_array<Vector3f>& values)
{
    MonoClass* klass = GetCommonScriptingClasses().vector3;
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(klass, sizeof(Vector3f), values.size());
    // An empty array has no element 0 whose address could be taken, hence the second test. The
    // elements are plain floats without references, so a raw copy needs no write barrier: 3
    // vectors copy 3 * sizeof(Vector3f) bytes in one go.
    if (array != nullptr && !values.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Vector3f)), values.data(), values.size() * sizeof(Vector3f));
    return array;
}

MonoArray* Cloth_Get_Custom_PropVertices(MonoObject* self)
{
    // Each read builds a fresh array of the full vertex count, so a script loop should fetch it
    // once and keep it.
    return Vector3Array(ClothArg(self)->GetVertices());
}

MonoArray* Cloth_Get_Custom_PropNormals(MonoObject* self)
{
    return Vector3Array(ClothArg(self)->GetNormals());
}

void Cloth_CUSTOM_INTERNAL_CALL_ClearTransformMotion(MonoObject* self)
{
    // The result of ClothArg is used without a test, so dealing with a bad receiver is left to
    // that helper, as in the other calls here that use it.
    ClothArg(self)->ClearTransformMotion();
}

MonoArray* Cloth_Get_Custom_PropCoefficients(MonoObject* self)
{
    // This is a reference to the cloth's own list; nothing is copied until the memcpy below.
    const dynamic_array<Cloth::ClothConstrainCoefficients>& coefficients = ClothArg(self)->GetCoefficients();
    // The class is looked up by its full name on each call. When it is not found the script gets
    // null, and no array is made.
    MonoClass* klass = scripting_class_from_fullname("OrvikEngine.dll", "OrvikEngine", "ClothSkinningCoefficient");
    if (klass == nullptr)
        return nullptr;
    // The native struct's size is used as the script element size. The two structs must therefore
    // agree field by field, since the bytes are copied across without any conversion; a field
    // added on one side alone would shift all that follows it.
    MonoArray* array = scripting_array_new(klass, sizeof(Cloth::ClothConstrainCoefficients), coefficients.size());
    if (array != nullptr && !coefficients.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Cloth::ClothConstrainCoefficients)), coefficients.data(),
                    coefficients.size() * sizeof(Cloth::ClothConstrainCoefficients));
    return array;
}

// Replaces the whole coefficient set or nothing. The array must hold exactly as many entries as
// the cloth has now: a cloth with 100 coefficients refuses an array of 99 or 101 and keeps its old
// values.
void Cloth_Set_Custom_PropCoefficients(MonoObject* self, MonoArray* value)
{
    Cloth& cloth = *ClothArg(self);
    const int count = scripting_array_length_safe(value);
    // Null is refused by its own test, so it is an error even for a cloth that has no
    // coefficients. The test also comes first, which keeps the comparison for real arrays.
    if (value == nullptr || static_cast<size_t>(count) != cloth.GetCoefficients().size())
    {
        // A mismatch is reported as an error message and the call returns normally, unlike the
        // collider setters below, which raise an exception for a null array.
        ErrorString("Number of coefficients must match number of vertices!");
        return;
    }
    // Reached with 0 only when the cloth has no coefficients either. There is then nothing to set
    // and no element 0 to point at.
    if (count == 0)
        return;
    // Only a pointer is passed, with no count, so the length check above is what guarantees that
    // the array covers all the coefficients of the cloth. It must stay in front of this call.
    cloth.SetCoefficients(static_cast<const Cloth::ClothConstrainCoefficients*>(
        scripting_array_element_ptr(value, 0, sizeof(Cloth::ClothConstrainCoefficients))));
}

MonoArray* Cloth_Get_Custom_PropCapsuleColliders(MonoObject* self)
{
    dynamic_array<PPtr<CapsuleCollider>>& capsules = ClothArg(self)->GetCapsuleColliders();
    // The array has one slot per entry of the native list, and slot i always belongs to entry i,
    // so positions match what the setter stored.
    MonoArray* array = NewReferenceArray(CapsuleCollider::GetClassIDStatic(), capsules.size());
    if (array == nullptr)
        return nullptr;
    // The elements are references to script objects, so they are stored one by one through the
    // scripting call. A memcpy of the native list would not work, because a PPtr is not a script
    // reference.
    for (size_t i = 0; i < capsules.size(); ++i)
        scripting_array_set_reference(array, static_cast<int>(i), W(capsules[i]));
    return array;
}

// The live native object's instance ID, 0 for null or destroyed.
int LiveID(MonoObject* wrapper)
{
    // The lookup comes first, so ID is asked only for a wrapper whose native object still exists.
    // The two collider setters below rely on this to keep stale IDs out of the cloth's lists.
    return ReadOnlyScriptingObjectOfType<Object>(wrapper).GetPtr() != nullptr ? ID(wrapper) : 0;
}

void Cloth_Set_Custom_PropCapsuleColliders(MonoObject* self, MonoArray* value)
{
    // Null is refused, but an empty array is accepted and clears the list. The test stands before
    // the receiver is resolved, so a null array is reported ahead of a bad cloth.
    if (value == nullptr)
        Scripting::RaiseNullException("capsuleColliders array is null");
    Cloth& cloth = *ClothArg(self);
    const int count = scripting_array_length_safe(value);
    dynamic_array<PPtr<CapsuleCollider>>& capsules = cloth.GetCapsuleColliders();
    // The list is the cloth's own, taken by reference, so this resize already changes the cloth.
    // Old entries beyond the new count are gone from here on.
    capsules.resize_initialized(static_cast<size_t>(count));
    // A null or destroyed element keeps its slot with ID 0 and is not skipped. An array of A,
    // null, B is stored as the IDs of A, 0 and B, and the count stays 3.
    for (int i = 0; i < count; ++i)
        capsules[static_cast<size_t>(i)] =
            PPtr<CapsuleCollider>(LiveID(*static_cast<MonoObject**>(scripting_array_element_ptr(value, i, sizeof(MonoObject*)))));
    // The list was edited through a reference, which gives the cloth no notice by itself. This
    // call has to come after the loop, so that the cloth sees the finished list and not a
    // half-filled one.
    cloth.SetupColliders();
}

MonoArray* Cloth_Get_Custom_PropSphereColliders(MonoObject* self)
{
    dynamic_array<Cloth::SphereColliderPair>& pairs = ClothArg(self)->GetSphereColliders();
    // The pair is a script struct of its own, so it needs its own class; the plain reference array
    // used for the capsules does not fit.
    MonoClass* klass = scripting_class_from_fullname("OrvikEngine.dll", "OrvikEngine", "ClothSphereColliderPair");
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(klass, sizeof(MonoClothSphereColliderPair), pairs.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        // The element is a struct stored inside the array, so this address points straight into
        // the array's memory and both fields are filled in place.
        MonoClothSphereColliderPair* element = static_cast<MonoClothSphereColliderPair*>(
            scripting_array_element_ptr(array, static_cast<int>(i), sizeof(MonoClothSphereColliderPair)));
        // The wrapper is fetched into a local first, so the store that follows is a single step
        // with a finished reference.
        MonoObject* first = W(pairs[i].first);
        // The field lies in memory owned by the garbage collector, so the store goes through the
        // write barrier, with the array named as the owning object. A plain assignment could leave
        // the collector unaware of the reference.
        scripting_gc_wbarrier_set_field(reinterpret_cast<MonoObject*>(array), &element->first, first);
        MonoObject* second = W(pairs[i].second);
        scripting_gc_wbarrier_set_field(reinterpret_cast<MonoObject*>(array), &element->second, second);
    }
    return array;
}

void Cloth_Set_Custom_PropSphereColliders(MonoObject* self, MonoArray* value)
{
    // As with the capsules, null raises an exception and an empty array clears the list.
    if (value == nullptr)
        Scripting::RaiseNullException("sphereColliders array is null");
    Cloth& cloth = *ClothArg(self);
    const int count = scripting_array_length_safe(value);
    dynamic_array<Cloth::SphereColliderPair>& pairs = cloth.GetSphereColliders();
    pairs.resize_initialized(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        // The struct is read in place; its two fields are script references that still have to be
        // turned into instance IDs.
        const MonoClothSphereColliderPair& element =
            *static_cast<const MonoClothSphereColliderPair*>(scripting_array_element_ptr(value, i, sizeof(MonoClothSphereColliderPair)));
        // The two halves are converted independently. A pair with only one live sphere keeps that
        // sphere and gets ID 0 for the other, so a half-empty pair is stored as it is.
        pairs[static_cast<size_t>(i)].first = PPtr<SphereCollider>(LiveID(element.first));
        pairs[static_cast<size_t>(i)].second = PPtr<SphereCollider>(LiveID(element.second));
    }
    // Needed once the pairs are complete, for the same reason as in the capsule setter.
    cloth.SetupColliders();
}

void Cloth_CUSTOM_SetEnabledFading(MonoObject* self, unsigned char enabled, float interpolationTime)
{
    // Script booleans arrive as one byte, and any value but 0 counts as true. The time is handed
    // on without a range check.
    ClothArg(self)->SetEnabledFading(enabled != 0, interpolationTime);
}

// ---- the plain properties

float Cloth_Get_Custom_PropSleepThreshold(MonoObject* self)
{
    // The plain properties share this shape: the wrapper is resolved to its native cloth afresh on
    // every call, then one accessor runs. Nothing is cached between calls, so a getter sees what
    // the cloth holds at that moment.
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    return o.GetSleepThreshold();
}

void Cloth_Set_Custom_PropSleepThreshold(MonoObject* self, float value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    // No limit is applied here or in the other plain setters, so any clamping is up to the native
    // cloth.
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

// A vector goes back through a pointer that the script side supplies. The receiver is resolved
// first, and value is written only after that.
void Cloth_CUSTOM_INTERNAL_get_externalAcceleration(MonoObject* self, Vector3f* value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    *value = o.GetExternalAcceleration();
}

void Cloth_CUSTOM_INTERNAL_set_externalAcceleration(MonoObject* self, const Vector3f& value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    // The whole vector is replaced. To change one component, a script has to read the vector, edit
    // its copy and write it back.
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
    // The result is forced to exactly 0 or 1, one byte wide, to match the unsigned char that the
    // setter takes.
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
    // An on/off state carried as a float, so only 1.0 and 0.0 ever come back. A script that writes
    // 0.25 reads 1.0 afterwards.
    return o.GetUseContinuousCollision() ? 1.0f : 0.0f;
}

void Cloth_Set_Custom_PropUseContinuousCollision(MonoObject* self, float value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    // Any value other than zero switches it on, negative numbers and NaN included; both 0.0 and
    // -0.0 switch it off.
    o.SetUseContinuousCollision(value != 0.0f);
}

float Cloth_Get_Custom_PropUseVirtualParticles(MonoObject* self)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    // The same float-for-flag form as continuous collision, with the same two possible results.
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
    // One byte wide, like the setter's parameter, so each value a script can write, 0 to 255, fits
    // on the way back.
    return static_cast<unsigned char>(o.GetSolverFrequency());
}

void Cloth_Set_Custom_PropSolverFrequency(MonoObject* self, unsigned char value)
{
    Orvik::Cloth& o = *ReadOnlyScriptingObjectOfType<Orvik::Cloth>(self);
    // The widening keeps the value unchanged: 120 arrives as 120. Because of the byte parameter,
    // 255 is the highest frequency that can be set from here.
    o.SetSolverFrequency(static_cast<unsigned int>(value));
}

// The cast drops the function's type, so the compiler cannot compare a signature with its script
// declaration. Whoever changes a parameter or return type above must change the script side too.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Each row ties a script method's full name to the function that serves it. The names are plain
// strings, so a misspelt one still compiles; the order in which get and set stand does not tie
// them together.
const Scripting::InternalCall s_Cloth_InternalCalls[] = {
    {"OrvikEngine.Cloth::get_sleepThreshold", ICALL(Cloth_Get_Custom_PropSleepThreshold)},
    {"OrvikEngine.Cloth::set_sleepThreshold", ICALL(Cloth_Set_Custom_PropSleepThreshold)},
    {"OrvikEngine.Cloth::get_bendingStiffness", ICALL(Cloth_Get_Custom_PropBendingStiffness)},
    {"OrvikEngine.Cloth::set_bendingStiffness", ICALL(Cloth_Set_Custom_PropBendingStiffness)},
    {"OrvikEngine.Cloth::get_stretchingStiffness", ICALL(Cloth_Get_Custom_PropStretchingStiffness)},
    {"OrvikEngine.Cloth::set_stretchingStiffness", ICALL(Cloth_Set_Custom_PropStretchingStiffness)},
    {"OrvikEngine.Cloth::get_damping", ICALL(Cloth_Get_Custom_PropDamping)},
    {"OrvikEngine.Cloth::set_damping", ICALL(Cloth_Set_Custom_PropDamping)},
    {"OrvikEngine.Cloth::INTERNAL_get_externalAcceleration", ICALL(Cloth_CUSTOM_INTERNAL_get_externalAcceleration)},
    {"OrvikEngine.Cloth::INTERNAL_set_externalAcceleration", ICALL(Cloth_CUSTOM_INTERNAL_set_externalAcceleration)},
    {"OrvikEngine.Cloth::INTERNAL_get_randomAcceleration", ICALL(Cloth_CUSTOM_INTERNAL_get_randomAcceleration)},
    {"OrvikEngine.Cloth::INTERNAL_set_randomAcceleration", ICALL(Cloth_CUSTOM_INTERNAL_set_randomAcceleration)},
    {"OrvikEngine.Cloth::get_useGravity", ICALL(Cloth_Get_Custom_PropUseGravity)},
    {"OrvikEngine.Cloth::set_useGravity", ICALL(Cloth_Set_Custom_PropUseGravity)},
    {"OrvikEngine.Cloth::get_selfCollision", ICALL(Cloth_Get_Custom_PropSelfCollision)},
    {"OrvikEngine.Cloth::set_selfCollision", ICALL(Cloth_Set_Custom_PropSelfCollision)},
    {"OrvikEngine.Cloth::get_enabled", ICALL(Cloth_Get_Custom_PropEnabled)},
    {"OrvikEngine.Cloth::set_enabled", ICALL(Cloth_Set_Custom_PropEnabled)},
    {"OrvikEngine.Cloth::get_vertices", ICALL(Cloth_Get_Custom_PropVertices)},
    {"OrvikEngine.Cloth::get_normals", ICALL(Cloth_Get_Custom_PropNormals)},
    {"OrvikEngine.Cloth::get_friction", ICALL(Cloth_Get_Custom_PropFriction)},
    {"OrvikEngine.Cloth::set_friction", ICALL(Cloth_Set_Custom_PropFriction)},
    {"OrvikEngine.Cloth::get_collisionMassScale", ICALL(Cloth_Get_Custom_PropCollisionMassScale)},
    {"OrvikEngine.Cloth::set_collisionMassScale", ICALL(Cloth_Set_Custom_PropCollisionMassScale)},
    {"OrvikEngine.Cloth::get_useContinuousCollision", ICALL(Cloth_Get_Custom_PropUseContinuousCollision)},
    {"OrvikEngine.Cloth::set_useContinuousCollision", ICALL(Cloth_Set_Custom_PropUseContinuousCollision)},
    {"OrvikEngine.Cloth::get_useVirtualParticles", ICALL(Cloth_Get_Custom_PropUseVirtualParticles)},
    {"OrvikEngine.Cloth::set_useVirtualParticles", ICALL(Cloth_Set_Custom_PropUseVirtualParticles)},
    {"OrvikEngine.Cloth::INTERNAL_CALL_ClearTransformMotion", ICALL(Cloth_CUSTOM_INTERNAL_CALL_ClearTransformMotion)},
    {"OrvikEngine.Cloth::get_coefficients", ICALL(Cloth_Get_Custom_PropCoefficients)},
    {"OrvikEngine.Cloth::set_coefficients", ICALL(Cloth_Set_Custom_PropCoefficients)},
    {"OrvikEngine.Cloth::get_worldVelocityScale", ICALL(Cloth_Get_Custom_PropWorldVelocityScale)},
    {"OrvikEngine.Cloth::set_worldVelocityScale", ICALL(Cloth_Set_Custom_PropWorldVelocityScale)},
    {"OrvikEngine.Cloth::get_worldAccelerationScale", ICALL(Cloth_Get_Custom_PropWorldAccelerationScale)},
    {"OrvikEngine.Cloth::set_worldAccelerationScale", ICALL(Cloth_Set_Custom_PropWorldAccelerationScale)},
    {"OrvikEngine.Cloth::SetEnabledFading", ICALL(Cloth_CUSTOM_SetEnabledFading)},
    {"OrvikEngine.Cloth::get_solverFrequency", ICALL(Cloth_Get_Custom_PropSolverFrequency)},
    {"OrvikEngine.Cloth::set_solverFrequency", ICALL(Cloth_Set_Custom_PropSolverFrequency)},
    {"OrvikEngine.Cloth::get_capsuleColliders", ICALL(Cloth_Get_Custom_PropCapsuleColliders)},
    {"OrvikEngine.Cloth::set_capsuleColliders", ICALL(Cloth_Set_Custom_PropCapsuleColliders)},
    {"OrvikEngine.Cloth::get_sphereColliders", ICALL(Cloth_Get_Custom_PropSphereColliders)},
    {"OrvikEngine.Cloth::set_sphereColliders", ICALL(Cloth_Set_Custom_PropSphereColliders)},
};
#undef ICALL
// Stops the build when a row is added or lost without this number being changed. It checks the
// count only, not that a name and its function belong together.
static_assert(std::size(s_Cloth_InternalCalls) == 42, "the 42 calls of the table");

void ExportClothBindings()
{
    // Only the array is passed and it has no end marker, so its length comes from its type. The
    // table has static storage, which keeps the rows in place after this function returns.
    Scripting::RegisterInternalCalls(s_Cloth_InternalCalls);
}
} // namespace PhysicsScriptCalls

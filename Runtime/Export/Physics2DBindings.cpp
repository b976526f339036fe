// The script calls of 2D physics: "OrvikEngine.Physics2D" (settings, layer
// and pair calls, queries), the 2D bodies, colliders, joints, material,
// constant force and effectors. One table of 264 names and functions,
// registered in one loop by the 2D physics module's internal-call entry.
//
// Component and material calls resolve their receiver first (a null or
// destroyed one raises the null-reference exception with an empty message);
// the Physics2D calls pass null or destroyed colliders on as null. Query hits
// are written by the native query into native scratch records and copied
// into managed memory, the collider stored as its wrapper through the write
// barrier: a managed reference slot never holds a native pointer.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Sprites/Polygon2D.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Colliders2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Effectors2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
// The managed RaycastHit2D: the native record's leading 32 bytes, then the
// collider's wrapper.
struct ManagedRaycastHit2D
{
    // The fields follow the native record byte for byte: centroid at 0, point at 8, normal at 16,
    // distance at 24, fraction at 28. Reordering them, or adding one before collider, would put
    // values under the wrong names on the scripting side without any error at run time.
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    // Two lone floats fill bytes 24 to 31, which brings the collider to offset 32, a multiple of
    // 8, so the pointer needs no padding before it.
    float distance;
    float fraction;
    // This slot is what sets the managed record apart from the native one: at the same offset the
    // native record holds a Collider2D pointer. A raw block copy of a whole native hit would
    // therefore place a native address in a slot the garbage collector follows, which is why
    // StoreHit fills it separately.
    MonoObject* collider;
};
// Three vectors of 8 bytes, two floats of 4 and one pointer of 8 make 40. The sum holds only with
// 8-byte pointers; with 4-byte pointers the struct would be 36 bytes and the build would stop
// here. The same size is used as the element stride of the result arrays, so a wrong value would
// misplace each element after the first.
static_assert(sizeof(ManagedRaycastHit2D) == 40, "the scripting side shares this layout");
// Only the position of the collider slot is compared. Two fields of equal size swapped in one of
// the records, such as distance and fraction, would still pass, so a change to the native record
// has to be checked against the managed one by hand.
static_assert(offsetof(ManagedRaycastHit2D, collider) == offsetof(RaycastHit2D, collider), "records share their leading 32 bytes");
// The motor and both limit types are two floats each, the suspension three, hence 8 and 12. The
// struct property macro copies these records with memcpy by their native size, so an extra member
// or padding would make the copy read or write past the scripting side's record.
static_assert(sizeof(JointMotor2D) == 8 && sizeof(JointAngleLimits2D) == 8 && sizeof(JointTranslationLimits2D) == 8 &&
                  sizeof(JointSuspension2D) == 12,
              "joint records cross as blocks of floats");

// The most records one "NonAlloc" cast keeps on the stack before it takes
// temporary memory.
constexpr int kStackHits = 16;

// Turns a wrapper into a native pointer without raising: GetPtr hands back the pointer for the
// caller to test, whereas the property bodies below use the arrow or star on the same helper and
// get the exception. Use this form only where a missing object is an accepted argument, as with
// the second collider of a touch test.
template <class T> T* Resolve(MonoObject* object)
{
    return ReadOnlyScriptingObjectOfType<T>(object).GetPtr();
}

// The return path for native objects handed to scripts. The null test stays here so that callers
// can pass on a query miss or an unattached body directly, and the script then sees a plain null
// reference.
MonoObject* WrapperOrNull(Object* object)
{
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

// Copies one native hit into a managed record: the 32 bytes, then the
// collider's wrapper through the barrier (owner: the array, or null for a
// caller's struct).
void StoreHit(MonoObject* owner, ManagedRaycastHit2D& out, const RaycastHit2D& hit)
{
    // The plain values are copied member by member and need no barrier, since none of them is a
    // managed reference. Only the last member goes through the garbage collector's call.
    out.centroid = hit.centroid;
    out.point = hit.point;
    out.normal = hit.normal;
    out.distance = hit.distance;
    out.fraction = hit.fraction;
    // The barrier receives the address of the slot as well as the owner, and does the store
    // itself; a plain assignment would hide the new reference from a collector that depends on
    // barriers. A hit with no collider stores null, which also overwrites a reference left in a
    // reused array element.
    scripting_gc_wbarrier_set_field(owner, &out.collider, WrapperOrNull(hit.collider));
}

// Supplies the element class for new hit arrays from the cached common classes, so a query needs
// no class lookup by name.
MonoClass* RaycastHit2DClass()
{
    return GetCommonScriptingClasses().raycastHit2D;
}

// Builds the result of the "All" casts: one managed element per native hit, in the order the query
// delivered them. No hits give an array of length 0, not null; null comes back only when the array
// could not be allocated.
MonoArray* HitsToArray(const dynamic_array<RaycastHit2D>& hits)
{
    // The element type is a struct, so the records lie inline in the array, 40 bytes each. Three
    // hits take 120 bytes of element data, and element 2 starts 80 bytes in. The size given here
    // must be the same one used for the element address in the loop.
    MonoArray* array = scripting_array_new(RaycastHit2DClass(), sizeof(ManagedRaycastHit2D), hits.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < hits.size(); ++i)
    {
        // The address points into the array's own storage, so StoreHit writes straight into the
        // element and no boxed record is made per hit.
        auto* element = static_cast<ManagedRaycastHit2D*>(scripting_array_element_ptr(array, int(i), sizeof(ManagedRaycastHit2D)));
        // The array, not the element, is passed as owner, because the reference slot lives inside
        // the array object and that is the object the collector has to know about.
        StoreHit(reinterpret_cast<MonoObject*>(array), *element, hits[i]);
    }
    return array;
}

// Runs a cast with a capacity into native records and copies the first N
// into the caller's array (null: capacity 0).
template <class Cast> int CastIntoArray(MonoArray* results, Cast cast)
{
    // The array's length is the capacity, so the script decides how many hits it can receive by
    // the size of the buffer it passes.
    const int capacity = mono_array_length_safe_wrapper(results);
    // With no room for a result the cast is skipped altogether. A return of 0 therefore means
    // either no hits or an empty or null array, and a caller cannot tell them apart by the number
    // alone.
    if (capacity <= 0)
        return 0;
    // Small buffers are served from the stack. A capacity of 16 still fits here, while 17 is the
    // first that takes the temporary allocation below.
    RaycastHit2D stackHits[kStackHits];
    dynamic_array<RaycastHit2D> heapHits(kMemTempAlloc);
    // Both cases go through this one pointer, so the cast and the copy loop need not know which
    // storage was chosen. It must not be used after the function returns, since both stores end
    // with it.
    RaycastHit2D* hits = stackHits;
    if (capacity > kStackHits)
    {
        // The elements are left unset, which is sound only because the loop further down reads no
        // more records than the cast reports as written. The array was declared outside this block
        // so that its memory stays alive through the cast and the copy.
        heapHits.resize_uninitialized(size_t(capacity));
        hits = heapHits.data();
    }
    // The native query sees only native memory. The managed array is touched after it has
    // finished, one record at a time through StoreHit.
    const int count = cast(hits, capacity);
    // Both limits are needed: the first stops at the records that were filled, the second keeps
    // the loop inside the two buffers should the cast report more hits than it had room for.
    // Elements past the last hit keep their old contents, so scripts must go by the returned
    // count.
    for (int i = 0; i < count && i < capacity; ++i)
    {
        auto* element = static_cast<ManagedRaycastHit2D*>(scripting_array_element_ptr(results, i, sizeof(ManagedRaycastHit2D)));
        StoreHit(reinterpret_cast<MonoObject*>(results), *element, hits[i]);
    }
    // The number returned is the number of elements written. With a capacity of 10, a cast that
    // reports 4 gives 4, and one that reports 25 gives 10.
    return count < capacity ? count : capacity;
}

// The single-hit form: capacity 1 into a native record; a miss leaves the
// caller's struct as it was.
template <class Cast> int CastIntoStruct(ManagedRaycastHit2D& out, Cast cast)
{
    // The record is cleared before the query, so no member holds a random stack value if the query
    // leaves one unset.
    RaycastHit2D hit = {};
    // With a capacity of 1 the query can deliver a single record, and which of several hits that
    // is depends on the native query, not on this function.
    const int count = cast(&hit, 1);
    if (count >= 1)
    {
        // The destination is a struct owned by the caller and not a member of a known heap object,
        // so there is no owner to name. The barrier call is still used to store the reference.
        StoreHit(nullptr, out, hit);
        return 1;
    }
    // The caller must look at this result before the struct: after a miss the struct may still
    // describe a hit from an earlier call.
    return 0;
}

// The collider counterpart of HitsToArray, used by the overlap queries that return a new array. No
// colliders give an empty array; null is left for a failed allocation.
MonoArray* CollidersToArray(const dynamic_array<Collider2D*>& colliders)
{
    // The array is typed by the common collider class, since one overlap can find circles, boxes
    // and polygons together and all of them must fit the same element type.
    MonoClass* klass = GetMonoManager().ClassIDToScriptingClass(Collider2D::GetClassIDStatic());
    // Here the elements are references, not structs, so the stride is the size of a pointer. That
    // is why the reference setter is used below in place of an element address and a field store.
    MonoArray* array = scripting_array_new(klass, sizeof(MonoObject*), colliders.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < colliders.size(); ++i)
        scripting_array_set_reference(array, int(i), WrapperOrNull(colliders[i]));
    return array;
}

// Fills a caller's array with as many colliders as fit and reports how many that was. Unlike
// CastIntoArray, it receives the complete list and cuts it down, so the limit has no influence on
// the query itself.
int CollidersIntoArray(MonoArray* results, const dynamic_array<Collider2D*>& colliders)
{
    const int capacity = mono_array_length_safe_wrapper(results);
    // The smaller of the two numbers: 5 colliders for an array of 3 store the first 3 and return
    // 3, while 2 colliders for the same array return 2 and leave element 2 as it was. A null array
    // has length 0, so nothing is written.
    const int count = int(colliders.size()) < capacity ? int(colliders.size()) : capacity;
    for (int i = 0; i < count; ++i)
        scripting_array_set_reference(results, i, WrapperOrNull(colliders[size_t(i)]));
    return count;
}

// Gives scripts their own copy of native points. Editing the returned array does not change the
// collider; the script has to assign it back through the matching setter or SetPath.
MonoArray* PointsToArray(const Vector2f* points, size_t count)
{
    // Vector2f and the scripting vector share one layout of two floats, so the points can be moved
    // as a single block of count times 8 bytes; 5 points are 40 bytes.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().vector2, sizeof(Vector2f), count);
    // The zero test matters because a polygon without paths passes a null pointer with a count of
    // 0, and because an empty array has no element 0 whose address could be taken.
    if (array != nullptr && count != 0)
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Vector2f)), static_cast<const void*>(points), count * sizeof(Vector2f));
    return array;
}

// Gives the elements without their number. Callers always pair it with
// mono_array_length_safe_wrapper on the same array, and the two must not be taken from different
// arrays.
const Vector2f* ArrayPoints(MonoArray* array)
{
    return scripting_array_elements_safe<Vector2f>(array);
}

// An error in the log with no source file.
void LogBindingError(const char* message)
{
    // Nothing is raised, so the script continues after the call as if it had succeeded. The
    // collider setters and CreatePrimitive use this for refused input, while a bad path index
    // raises an argument exception instead.
    DebugStringToFile(message, 0, "", 0, kError);
}

// An object behind a persistent reference: in memory, or loaded.
MonoObject* WrapperForInstanceID(int instanceID)
{
    // An ID of 0 marks an empty reference, so the lookup and the load are skipped and the script
    // gets null.
    if (instanceID == 0)
        return nullptr;
    // The lookup in memory comes first because it is cheap; the load from persistent data is the
    // fallback. A property read through this function can therefore cause loading, which plain
    // value getters here do not. If neither finds the object the result is null.
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(instanceID);
    return WrapperOrNull(object);
}

// The reverse of WrapperForInstanceID: a null wrapper becomes 0, the empty reference, so assigning
// null to a shared material or a connected body clears it. The native object is not looked up
// here, only its ID is taken.
int InstanceIDOf(MonoObject* wrapper)
{
    return wrapper != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(wrapper) : 0;
}

// May return null when no 2D physics manager is present, and callers test for that. Queries then
// report no hits and touch tests report false instead of failing. The settings calls do not come
// through here and work without a manager.
Physics2DManager* Manager()
{
    return GetPhysicsManager2D();
}
} // namespace

// Shorthands for the bodies below: a property read from a getter and written
// through "Set" + the property name, scalar or struct.
#define ORVIK_P2D_PROP(Class, Prop, Type)                                                                                                  \
    Type Class##_Get_Custom_Prop##Prop(MonoObject* self)                                                                                   \
    {                                                                                                                                      \
        return static_cast<Type>(ReadOnlyScriptingObjectOfType<Class>(self)->Get##Prop());                                                 \
    }                                                                                                                                      \
    void Class##_Set_Custom_Prop##Prop(MonoObject* self, Type value)                                                                       \
    {                                                                                                                                      \
        ReadOnlyScriptingObjectOfType<Class>(self)->Set##Prop(value);                                                                      \
    }
// The setter takes the script's bool as one byte and compares it with 0, so any nonzero byte, such
// as 2, becomes true. Declaring the parameter as a C++ bool would be undefined behaviour for bytes
// other than 0 and 1.
#define ORVIK_P2D_BOOL_PROP(Class, Prop)                                                                                                   \
    bool Class##_Get_Custom_Prop##Prop(MonoObject* self)                                                                                   \
    {                                                                                                                                      \
        return ReadOnlyScriptingObjectOfType<Class>(self)->Get##Prop();                                                                    \
    }                                                                                                                                      \
    void Class##_Set_Custom_Prop##Prop(MonoObject* self, unsigned char value)                                                              \
    {                                                                                                                                      \
        ReadOnlyScriptingObjectOfType<Class>(self)->Set##Prop(value != 0);                                                                 \
    }
// For read-only properties. The native method is a separate argument because its name need not be
// "Get" plus the property: the effector flags, for instance, call RequiresCollider itself. The
// cast converts the native result to the type the script reads.
#define ORVIK_P2D_GETTER(Class, Prop, Type, Operation)                                                                                     \
    Type Class##_Get_Custom_Prop##Prop(MonoObject* self)                                                                                   \
    {                                                                                                                                      \
        return static_cast<Type>(ReadOnlyScriptingObjectOfType<Class>(self)->Operation());                                                 \
    }
// Structs travel by reference, not as return values, and are moved as bytes between the script's
// type and the native one, so the two types need the same layout but no conversion. The getter's
// result is held in a local first, which works whether the native getter returns a value or a
// reference. The lower-case prop becomes part of the function name and must match the table entry.
#define ORVIK_P2D_STRUCT_PROP(Class, prop, Type, Native, Getter, Setter)                                                                   \
    void Class##_CUSTOM_INTERNAL_get_##prop(MonoObject* self, Type& out)                                                                   \
    {                                                                                                                                      \
        const Native value = ReadOnlyScriptingObjectOfType<Class>(self)->Getter();                                                         \
        std::memcpy(static_cast<void*>(&out), static_cast<const void*>(&value), sizeof(Native));                                           \
    }                                                                                                                                      \
    void Class##_CUSTOM_INTERNAL_set_##prop(MonoObject* self, const Type& in)                                                              \
    {                                                                                                                                      \
        Native value;                                                                                                                      \
        std::memcpy(static_cast<void*>(&value), static_cast<const void*>(&in), sizeof(Native));                                            \
        ReadOnlyScriptingObjectOfType<Class>(self)->Setter(value);                                                                         \
    }
// The common case of the struct macro: Vector2fIcall on the script's side, Vector2f on the native
// side, two floats copied in each direction.
#define ORVIK_P2D_VECTOR_PROP(Class, prop, Getter, Setter) ORVIK_P2D_STRUCT_PROP(Class, prop, Vector2fIcall, Vector2f, Getter, Setter)
// Settings are static in script, so these functions have no receiver and no null check for one.
// The name is pasted into both the function names and the Get and Set calls, so it must be spelled
// as the settings class spells it.
#define ORVIK_P2D_SETTING(Prop, Type)                                                                                                      \
    Type Physics2D_Get_Custom_Prop##Prop()                                                                                                 \
    {                                                                                                                                      \
        return GetPhysics2DSettings().Get##Prop();                                                                                         \
    }                                                                                                                                      \
    void Physics2D_Set_Custom_Prop##Prop(Type value)                                                                                       \
    {                                                                                                                                      \
        GetPhysics2DSettings().Set##Prop(value);                                                                                           \
    }
// Takes the script's name and the native name separately, so that one stored flag can be offered
// under another property name. The byte is compared with 0 for the same reason as in
// ORVIK_P2D_BOOL_PROP.
#define ORVIK_P2D_BOOL_SETTING(Prop, Native)                                                                                               \
    bool Physics2D_Get_Custom_Prop##Prop()                                                                                                 \
    {                                                                                                                                      \
        return GetPhysics2DSettings().Get##Native();                                                                                       \
    }                                                                                                                                      \
    void Physics2D_Set_Custom_Prop##Prop(unsigned char value)                                                                              \
    {                                                                                                                                      \
        GetPhysics2DSettings().Set##Native(value != 0);                                                                                    \
    }

namespace
{
// ---- Physics2D: settings
ORVIK_P2D_SETTING(VelocityIterations, int)
ORVIK_P2D_SETTING(PositionIterations, int)
void Physics2D_CUSTOM_INTERNAL_get_gravity(Vector2fIcall& out)
{
    // Gravity is written out by hand instead of through the setting macro, because the macro
    // passes values directly and a vector crosses by reference in its own call type.
    out.Set(GetPhysics2DSettings().GetGravity());
}
void Physics2D_CUSTOM_INTERNAL_set_gravity(const Vector2fIcall& value)
{
    // Converted to a native vector first, so the settings object receives an ordinary Vector2f and
    // never sees the call type used at the script boundary.
    const Vector2f gravity = value.ToVector2f();
    GetPhysics2DSettings().SetGravity(gravity);
}
// For these two flags the script name and the native name are the same, so the macro gets the same
// word twice. Only the callback setting below uses two different ones.
ORVIK_P2D_BOOL_SETTING(RaycastsHitTriggers, RaycastsHitTriggers)
ORVIK_P2D_BOOL_SETTING(RaycastsStartInColliders, RaycastsStartInColliders)
// One setting under two names.
ORVIK_P2D_BOOL_SETTING(DeleteStopsCallbacks, ChangeStopsCallbacks)
ORVIK_P2D_BOOL_SETTING(ChangeStopsCallbacks, ChangeStopsCallbacks)
ORVIK_P2D_SETTING(VelocityThreshold, float)
ORVIK_P2D_SETTING(MaxLinearCorrection, float)
ORVIK_P2D_SETTING(MaxAngularCorrection, float)
ORVIK_P2D_SETTING(MaxTranslationSpeed, float)
ORVIK_P2D_SETTING(MaxRotationSpeed, float)
ORVIK_P2D_SETTING(MinPenetrationForPenalty, float)
ORVIK_P2D_SETTING(BaumgarteScale, float)
ORVIK_P2D_SETTING(BaumgarteTOIScale, float)
ORVIK_P2D_SETTING(TimeToSleep, float)
ORVIK_P2D_SETTING(LinearSleepTolerance, float)
ORVIK_P2D_SETTING(AngularSleepTolerance, float)

// ---- Physics2D: layers and collider pairs (null colliders passed on)
void Physics2D_CUSTOM_IgnoreCollision(MonoObject* collider1, MonoObject* collider2, unsigned char ignore)
{
    // Pair rules belong to the manager, so without one the request is dropped silently and is not
    // remembered for later. The colliders are resolved without raising, and a missing one reaches
    // the manager as null.
    if (Physics2DManager* manager = Manager())
        manager->IgnoreCollision(Resolve<Collider2D>(collider1), Resolve<Collider2D>(collider2), ignore != 0);
}
bool Physics2D_CUSTOM_GetIgnoreCollision(MonoObject* collider1, MonoObject* collider2)
{
    Physics2DManager* manager = Manager();
    // The manager test comes first and short-circuits, so neither collider is resolved when there
    // is no manager, and the answer is then false, meaning not ignored.
    return manager != nullptr && manager->GetIgnoreCollision(Resolve<Collider2D>(collider1), Resolve<Collider2D>(collider2));
}
void Physics2D_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, unsigned char ignore)
{
    // Layer rules live in the settings, unlike the collider pairs above, so this call takes effect
    // even when no manager exists. The layer numbers are handed on as they came from the script.
    GetPhysics2DSettings().IgnoreLayerCollision(layer1, layer2, ignore != 0);
}
bool Physics2D_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    return GetPhysics2DSettings().GetIgnoreLayerCollision(layer1, layer2);
}
// A missing collider touches nothing.
bool Physics2D_CUSTOM_IsTouching(MonoObject* collider1, MonoObject* collider2)
{
    Physics2DManager* manager = Manager();
    Collider2D* a = Resolve<Collider2D>(collider1);
    Collider2D* b = Resolve<Collider2D>(collider2);
    // All three pointers are tested before the manager is asked, so the order of the conditions
    // must stay. Destroyed colliders resolve to null as well, which makes a touch test on them
    // false rather than an exception.
    return manager != nullptr && a != nullptr && b != nullptr && manager->IsTouching(a, b);
}
// Asks about one collider against a set of layers. As with the pair test, a missing manager or
// collider gives false, while the same question asked through the Collider2D method below raises
// for a missing receiver.
bool Physics2D_CUSTOM_IsTouchingLayers(MonoObject* collider, int layerMask)
{
    Physics2DManager* manager = Manager();
    Collider2D* a = Resolve<Collider2D>(collider);
    return manager != nullptr && a != nullptr && manager->IsTouchingLayers(a, layerMask);
}

// ---- Physics2D: queries
#define ORVIK_P2D_CAST_FORMS(Shape, Params, Args, AllCall, CapacityCall)                                                                   \
    int Physics2D_CUSTOM_INTERNAL_CALL_Internal_##Shape(ORVIK_P2D_UNPACK Params, ManagedRaycastHit2D& out)                                 \
    {                                                                                                                                      \
        Physics2DManager* manager = Manager();                                                                                             \
        if (manager == nullptr)                                                                                                            \
            return 0;                                                                                                                      \
        return CastIntoStruct(out, [&](RaycastHit2D* hits, int capacity) { return manager->CapacityCall; });                               \
    }                                                                                                                                      \
    MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_##Shape##All(ORVIK_P2D_UNPACK Params)                                                        \
    {                                                                                                                                      \
        dynamic_array<RaycastHit2D> hits(kMemTempAlloc);                                                                                   \
        if (Physics2DManager* manager = Manager())                                                                                         \
            manager->AllCall;                                                                                                              \
        return HitsToArray(hits);                                                                                                          \
    }
// Strips the parentheses from a parameter list. The lists are passed to the macros in parentheses
// so that their commas do not split them into separate macro arguments: ORVIK_P2D_UNPACK (int a,
// int b) becomes int a, int b. It may be defined after the macro that mentions it, since expansion
// happens only where that macro is used.
#define ORVIK_P2D_UNPACK(...) __VA_ARGS__

// One use produces the single-hit function and the "All" function. The call texts refer to names
// inside the macro body: in the first text hits is the growing array passed by address, in the
// second it is the lambda's raw pointer with its capacity. Renaming those locals in the macro
// would break each use. Without a manager the single form returns 0 and the "All" form an empty
// array.
ORVIK_P2D_CAST_FORMS(Linecast, (const Vector2fIcall& start, const Vector2fIcall& end, int layerMask, float minDepth, float maxDepth), (),
                     LinecastAll(start.ToVector2f(), end.ToVector2f(), layerMask, minDepth, maxDepth, &hits),
                     Linecast(start.ToVector2f(), end.ToVector2f(), layerMask, minDepth, maxDepth, hits, capacity))
int Physics2D_CUSTOM_INTERNAL_CALL_LinecastNonAlloc(const Vector2fIcall& start, const Vector2fIcall& end, MonoArray* results, int layerMask,
                                                    float minDepth, float maxDepth)
{
    // The end points are converted before the lambda is made. It captures them by reference, which
    // holds because CastIntoArray runs it at once and does not keep it.
    const Vector2f a = start.ToVector2f(), b = end.ToVector2f();
    Physics2DManager* manager = Manager();
    // Returning here leaves the caller's array untouched, so earlier results stay in it and only
    // the count of 0 says that they are out of date.
    if (manager == nullptr)
        return 0;
    // Written as its own function, not generated, because the results array sits in the middle of
    // the parameter list, between the end point and the layer mask. The order must stay as the
    // script declares it, as the table stores functions without their signatures.
    return CastIntoArray(results, [&](RaycastHit2D* hits, int capacity)
                         { return manager->Linecast(a, b, layerMask, minDepth, maxDepth, hits, capacity); });
}

// The direction goes to the manager as the script gave it; nothing here normalizes it or checks
// the distance. Both call texts pass the same values in the same order and differ only in where
// the hits go.
ORVIK_P2D_CAST_FORMS(Raycast,
                     (const Vector2fIcall& origin, const Vector2fIcall& direction, float distance, int layerMask, float minDepth,
                      float maxDepth),
                     (), RaycastAll(origin.ToVector2f(), direction.ToVector2f(), distance, layerMask, minDepth, maxDepth, &hits),
                     Raycast(origin.ToVector2f(), direction.ToVector2f(), distance, layerMask, minDepth, maxDepth, hits, capacity))
int Physics2D_CUSTOM_INTERNAL_CALL_RaycastNonAlloc(const Vector2fIcall& origin, const Vector2fIcall& direction, MonoArray* results,
                                                   float distance, int layerMask, float minDepth, float maxDepth)
{
    // Plain native copies again, one conversion for the whole call however many hits are
    // collected.
    const Vector2f from = origin.ToVector2f(), towards = direction.ToVector2f();
    Physics2DManager* manager = Manager();
    if (manager == nullptr)
        return 0;
    // The whole array length is offered to the cast as capacity, so a longer array can bring more
    // hits from the same ray. The copy into managed records is left to CastIntoArray.
    return CastIntoArray(results, [&](RaycastHit2D* hits, int capacity)
                         { return manager->Raycast(from, towards, distance, layerMask, minDepth, maxDepth, hits, capacity); });
}

// The radius stands between origin and direction in the parameter list and in both native calls.
// Since radius and distance are both floats, swapping them would compile without complaint.
ORVIK_P2D_CAST_FORMS(CircleCast,
                     (const Vector2fIcall& origin, float radius, const Vector2fIcall& direction, float distance, int layerMask,
                      float minDepth, float maxDepth),
                     (), CircleCastAll(origin.ToVector2f(), radius, direction.ToVector2f(), distance, layerMask, minDepth, maxDepth, &hits),
                     CircleCast(origin.ToVector2f(), radius, direction.ToVector2f(), distance, layerMask, minDepth, maxDepth, hits,
                                capacity))
int Physics2D_CUSTOM_INTERNAL_CALL_CircleCastNonAlloc(const Vector2fIcall& origin, float radius, const Vector2fIcall& direction,
                                                      MonoArray* results, float distance, int layerMask, float minDepth, float maxDepth)
{
    const Vector2f from = origin.ToVector2f(), towards = direction.ToVector2f();
    Physics2DManager* manager = Manager();
    if (manager == nullptr)
        return 0;
    // Here the results array follows the direction and precedes the distance, as in the ray form.
    // The radius, distance and mask are captured by reference from the parameters and are read
    // during this call only.
    return CastIntoArray(results, [&](RaycastHit2D* hits, int capacity)
                         { return manager->CircleCast(from, radius, towards, distance, layerMask, minDepth, maxDepth, hits, capacity); });
}

// The longest list of the cast forms: three vectors and, between size and direction, the angle.
// Origin, size and direction have the same type, so the compiler cannot notice an exchange and the
// order has to be kept by hand.
ORVIK_P2D_CAST_FORMS(
    BoxCast,
    (const Vector2fIcall& origin, const Vector2fIcall& size, float angle, const Vector2fIcall& direction, float distance, int layerMask,
     float minDepth, float maxDepth),
    (), BoxCastAll(origin.ToVector2f(), size.ToVector2f(), angle, direction.ToVector2f(), distance, layerMask, minDepth, maxDepth, &hits),
    BoxCast(origin.ToVector2f(), size.ToVector2f(), angle, direction.ToVector2f(), distance, layerMask, minDepth, maxDepth, hits, capacity))
int Physics2D_CUSTOM_INTERNAL_CALL_BoxCastNonAlloc(const Vector2fIcall& origin, const Vector2fIcall& size, float angle,
                                                   const Vector2fIcall& direction, MonoArray* results, float distance, int layerMask,
                                                   float minDepth, float maxDepth)
{
    // The size is passed on unchanged under the local name extent; it is not halved here.
    const Vector2f from = origin.ToVector2f(), extent = size.ToVector2f(), towards = direction.ToVector2f();
    Physics2DManager* manager = Manager();
    if (manager == nullptr)
        return 0;
    return CastIntoArray(results,
                         [&](RaycastHit2D* hits, int capacity) {
                             // Angle and distance are both floats on either side of the direction,
                             // so their positions must follow the native signature exactly.
                             return manager->BoxCast(from, extent, angle, towards, distance, layerMask, minDepth, maxDepth, hits, capacity);
                         });
}

// Takes a full Ray, not two flat vectors, and has no depth range. The ray struct crosses directly
// by reference, without a special call type, so its layout has to agree with the script's ray.
ORVIK_P2D_CAST_FORMS(GetRayIntersection, (const Ray& ray, float distance, int layerMask), (),
                     GetRayIntersectionAll(ray.m_Origin, ray.m_Direction, distance, layerMask, &hits),
                     GetRayIntersection(ray.m_Origin, ray.m_Direction, distance, layerMask, hits, capacity))
int Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(const Ray& ray, MonoArray* results, float distance, int layerMask)
{
    // The ray is copied to the native stack, so the cast reads this copy and not the caller's
    // struct. The lambda refers to the copy, which lives until the function returns.
    const Ray local = ray;
    Physics2DManager* manager = Manager();
    if (manager == nullptr)
        return 0;
    return CastIntoArray(results, [&](RaycastHit2D* hits, int capacity)
                         { return manager->GetRayIntersection(local.m_Origin, local.m_Direction, distance, layerMask, hits, capacity); });
}
#undef ORVIK_P2D_CAST_FORMS

// Makes three functions from one shape. The single form asks its own native query and wraps the
// one collider it returns, or null. The other two share the "All" query: one returns a fresh
// array, the other cuts the full list to the caller's array. The "NonAlloc" form thus still
// gathers each match in temporary memory first; only managed allocation is avoided. For a null or
// empty array it returns 0 before any query runs.
#define ORVIK_P2D_OVERLAP_FORMS(Shape, Params, NonAllocParams, SingleCall, AllCall)                                                        \
    MonoObject* Physics2D_CUSTOM_INTERNAL_CALL_##Shape(ORVIK_P2D_UNPACK Params)                                                            \
    {                                                                                                                                      \
        Physics2DManager* manager = Manager();                                                                                             \
        return manager != nullptr ? WrapperOrNull(manager->SingleCall) : nullptr;                                                          \
    }                                                                                                                                      \
    MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_##Shape##All(ORVIK_P2D_UNPACK Params)                                                        \
    {                                                                                                                                      \
        dynamic_array<Collider2D*> found(kMemTempAlloc);                                                                                   \
        if (Physics2DManager* manager = Manager())                                                                                         \
            manager->AllCall;                                                                                                              \
        return CollidersToArray(found);                                                                                                    \
    }                                                                                                                                      \
    int Physics2D_CUSTOM_INTERNAL_CALL_##Shape##NonAlloc(ORVIK_P2D_UNPACK NonAllocParams)                                                  \
    {                                                                                                                                      \
        dynamic_array<Collider2D*> found(kMemTempAlloc);                                                                                   \
        if (mono_array_length_safe_wrapper(results) == 0)                                                                                  \
            return 0;                                                                                                                      \
        if (Physics2DManager* manager = Manager())                                                                                         \
            manager->AllCall;                                                                                                              \
        return CollidersIntoArray(results, found);                                                                                         \
    }

// Two parameter lists are needed because the array form has results in the middle, before the
// layer mask. That list must call the array results, and the last call text must name &found,
// since the macro body uses both names.
ORVIK_P2D_OVERLAP_FORMS(OverlapPoint, (const Vector2fIcall& point, int layerMask, float minDepth, float maxDepth),
                        (const Vector2fIcall& point, MonoArray* results, int layerMask, float minDepth, float maxDepth),
                        OverlapPoint(point.ToVector2f(), layerMask, minDepth, maxDepth),
                        OverlapPointAll(point.ToVector2f(), layerMask, minDepth, maxDepth, &found))
ORVIK_P2D_OVERLAP_FORMS(OverlapCircle, (const Vector2fIcall& point, float radius, int layerMask, float minDepth, float maxDepth),
                        (const Vector2fIcall& point, float radius, MonoArray* results, int layerMask, float minDepth, float maxDepth),
                        OverlapCircle(point.ToVector2f(), radius, layerMask, minDepth, maxDepth),
                        OverlapCircleAll(point.ToVector2f(), radius, layerMask, minDepth, maxDepth, &found))
ORVIK_P2D_OVERLAP_FORMS(OverlapArea,
                        (const Vector2fIcall& pointA, const Vector2fIcall& pointB, int layerMask, float minDepth, float maxDepth),
                        (const Vector2fIcall& pointA, const Vector2fIcall& pointB, MonoArray* results, int layerMask, float minDepth,
                         float maxDepth),
                        OverlapArea(pointA.ToVector2f(), pointB.ToVector2f(), layerMask, minDepth, maxDepth),
                        OverlapAreaAll(pointA.ToVector2f(), pointB.ToVector2f(), layerMask, minDepth, maxDepth, &found))
#undef ORVIK_P2D_OVERLAP_FORMS
#undef ORVIK_P2D_UNPACK

// ---- Rigidbody2D
ORVIK_P2D_VECTOR_PROP(Rigidbody2D, position, GetPosition, SetPosition)
ORVIK_P2D_PROP(Rigidbody2D, Rotation, float)
void Rigidbody2D_CUSTOM_INTERNAL_CALL_MovePosition(MonoObject* self, const Vector2fIcall& position)
{
    // Taken into a native vector before the receiver is resolved, so the body only gets the
    // finished value. The move itself, and when it takes effect, is up to the body.
    const Vector2f target = position.ToVector2f();
    ReadOnlyScriptingObjectOfType<Rigidbody2D>(self)->MovePosition(target);
}
// A single float crosses by value, so unlike MovePosition there is nothing to convert. The angle
// is handed on in the unit the script used.
void Rigidbody2D_CUSTOM_INTERNAL_CALL_MoveRotation(MonoObject* self, float angle)
{
    ReadOnlyScriptingObjectOfType<Rigidbody2D>(self)->MoveRotation(angle);
}
// Linear velocity is a vector and uses the block copy macro, angular velocity a single float
// passed by value. This is why one is registered with the INTERNAL_ prefix and an out parameter
// and the other is not.
ORVIK_P2D_VECTOR_PROP(Rigidbody2D, velocity, GetVelocity, SetVelocity)
ORVIK_P2D_PROP(Rigidbody2D, AngularVelocity, float)
ORVIK_P2D_PROP(Rigidbody2D, Mass, float)
ORVIK_P2D_VECTOR_PROP(Rigidbody2D, centerOfMass, GetCenterOfMass, SetCenterOfMass)
void Rigidbody2D_CUSTOM_INTERNAL_get_worldCenterOfMass(MonoObject* self, Vector2fIcall& out)
{
    // There is only a getter for the world position of the centre of mass; scripts change it
    // through centerOfMass or by moving the body.
    out.Set(ReadOnlyScriptingObjectOfType<Rigidbody2D>(self)->GetWorldCenterOfMass());
}
// These float properties are passed straight through in both directions. No clamping or sign check
// happens at this level, so the limits on mass, inertia or drag are those of the native setters.
ORVIK_P2D_PROP(Rigidbody2D, Inertia, float)
ORVIK_P2D_PROP(Rigidbody2D, Drag, float)
ORVIK_P2D_PROP(Rigidbody2D, AngularDrag, float)
ORVIK_P2D_PROP(Rigidbody2D, GravityScale, float)
ORVIK_P2D_BOOL_PROP(Rigidbody2D, IsKinematic)
ORVIK_P2D_BOOL_PROP(Rigidbody2D, FixedAngle)
bool Rigidbody2D_CUSTOM_IsSleeping(MonoObject* self)
{
    return ReadOnlyScriptingObjectOfType<Rigidbody2D>(self)->IsSleeping();
}
bool Rigidbody2D_CUSTOM_IsAwake(MonoObject* self)
{
    // Derived from the same native question as IsSleeping, so the two script calls cannot
    // contradict each other for one state of the body.
    return !ReadOnlyScriptingObjectOfType<Rigidbody2D>(self)->IsSleeping();
}
void Rigidbody2D_CUSTOM_Sleep(MonoObject* self)
{
    // Sleep and WakeUp share one native setter and differ only in the flag, so a change to the
    // sleeping logic belongs in SetSleeping and reaches both.
    ReadOnlyScriptingObjectOfType<Rigidbody2D>(self)->SetSleeping(true);
}
void Rigidbody2D_CUSTOM_WakeUp(MonoObject* self)
{
    ReadOnlyScriptingObjectOfType<Rigidbody2D>(self)->SetSleeping(false);
}
// Simulated is a flag and goes through the bool macro. The three modes after it are enums in
// script and cross as plain ints: the getter casts the native value to int and the setter passes
// the number on as received.
ORVIK_P2D_BOOL_PROP(Rigidbody2D, Simulated)
ORVIK_P2D_PROP(Rigidbody2D, Interpolation, int)
ORVIK_P2D_PROP(Rigidbody2D, SleepMode, int)
ORVIK_P2D_PROP(Rigidbody2D, CollisionDetectionMode, int)
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce(MonoObject* self, const Vector2fIcall& force, int mode)
{
    // Force and mode go to the body together, and the mode is passed as the bare number from the
    // script. How the force is applied is decided by the body, not here.
    const Vector2f value = force.ToVector2f();
    ReadOnlyScriptingObjectOfType<Rigidbody2D>(self)->AddForce(value, mode);
}
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddRelativeForce(MonoObject* self, const Vector2fIcall& relativeForce, int mode)
{
    // Differs from AddForce only in the native method called. The vector is not rotated here; the
    // body is given it as a relative force and does the conversion.
    const Vector2f value = relativeForce.ToVector2f();
    ReadOnlyScriptingObjectOfType<Rigidbody2D>(self)->AddRelativeForce(value, mode);
}
void Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition(MonoObject* self, const Vector2fIcall& force, const Vector2fIcall& position,
                                                         int mode)
{
    // Both vectors are converted in one line, force first. The native call expects force, position
    // and mode in that order, and as the first two have the same type an exchange would still
    // compile.
    const Vector2f value = force.ToVector2f(), at = position.ToVector2f();
    ReadOnlyScriptingObjectOfType<Rigidbody2D>(self)->AddForceAtPosition(value, at, mode);
}
void Rigidbody2D_CUSTOM_AddTorque(MonoObject* self, float torque, int mode)
{
    ReadOnlyScriptingObjectOfType<Rigidbody2D>(self)->AddTorque(torque, mode);
}
// The name given is used twice, as the native method and as the tail of the function name, so a
// new conversion needs the native method, one use of this macro and one table entry. The input is
// copied before the output is written, so the two references may name the same vector.
#define ORVIK_P2D_BODY_CONVERSION(Name)                                                                                                    \
    void Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_##Name(MonoObject* self, const Vector2fIcall& in,                    \
                                                                             Vector2fIcall& out)                                           \
    {                                                                                                                                      \
        const Vector2f value = in.ToVector2f();                                                                                            \
        out.Set(ReadOnlyScriptingObjectOfType<Rigidbody2D>(self)->Name(value));                                                            \
    }
// All six take one vector and return one, so they differ only in the method they call. Which ones
// expect a world or a local vector must be kept straight by the script, because the type is the
// same for all.
ORVIK_P2D_BODY_CONVERSION(GetPoint)
ORVIK_P2D_BODY_CONVERSION(GetRelativePoint)
ORVIK_P2D_BODY_CONVERSION(GetVector)
ORVIK_P2D_BODY_CONVERSION(GetRelativeVector)
ORVIK_P2D_BODY_CONVERSION(GetPointVelocity)
ORVIK_P2D_BODY_CONVERSION(GetRelativePointVelocity)
#undef ORVIK_P2D_BODY_CONVERSION

// ---- Collider2D (its receiver and the other collider are plain objects)
ORVIK_P2D_BOOL_PROP(Collider2D, IsTrigger)
ORVIK_P2D_BOOL_PROP(Collider2D, UsedByEffector)
ORVIK_P2D_VECTOR_PROP(Collider2D, offset, GetOffset, SetOffset)
MonoObject* Collider2D_Get_Custom_PropAttachedRigidbody(MonoObject* self)
{
    // A collider without a body gives a null reference to the script and no exception. The body
    // comes as a direct pointer from the collider, so no persistent reference has to be looked up.
    return WrapperOrNull(ReadOnlyScriptingObjectOfType<Collider2D>(self)->GetRigidbody());
}
ORVIK_P2D_GETTER(Collider2D, ShapeCount, int, GetShapeCount)
void Collider2D_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB& out)
{
    // The bounds are assigned as a whole AABB to the script's struct, so the native type itself is
    // the shared layout here and a change to its members would also have to be made on the
    // scripting side.
    out = ReadOnlyScriptingObjectOfType<Collider2D>(self)->GetBounds();
}
// The native state is cast to int for the script's enum, so the numeric values on both sides have
// to agree.
ORVIK_P2D_GETTER(Collider2D, ErrorState, int, GetErrorState)
bool Collider2D_CUSTOM_INTERNAL_CALL_OverlapPoint(MonoObject* self, const Vector2fIcall& point)
{
    // Tests one point against this collider alone and answers with a bool. The OverlapPoint query
    // of Physics2D, by contrast, goes through the manager and returns a collider.
    const Vector2f at = point.ToVector2f();
    return ReadOnlyScriptingObjectOfType<Collider2D>(self)->OverlapPoint(at);
}
MonoObject* Collider2D_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    // The collider holds its material as a persistent reference, so the getter goes by ID and may
    // load the material. A collider with no material of its own gives ID 0 and thus null.
    return WrapperForInstanceID(ReadOnlyScriptingObjectOfType<Collider2D>(self)->GetMaterial().GetInstanceID());
}
void Collider2D_Set_Custom_PropSharedMaterial(MonoObject* self, MonoObject* value)
{
    // Stores a reference made from the ID, which means a null argument removes the material. The
    // material object itself need not be resolved for the assignment.
    ReadOnlyScriptingObjectOfType<Collider2D>(self)->SetMaterial(PPtr<PhysicsMaterial2D>(InstanceIDOf(value)));
}
bool Collider2D_CUSTOM_IsTouching(MonoObject* self, MonoObject* collider)
{
    // The receiver is resolved by dereferencing before the argument is looked at, so a destroyed
    // receiver raises even if the other collider is missing too. The argument gets the lenient
    // treatment: null or destroyed simply means not touching.
    Collider2D& receiver = *ReadOnlyScriptingObjectOfType<Collider2D>(self);
    Collider2D* other = Resolve<Collider2D>(collider);
    return other != nullptr && receiver.IsTouching(other);
}
bool Collider2D_CUSTOM_IsTouchingLayers(MonoObject* self, int layerMask)
{
    // The receiver answers directly, so no manager test is needed here, unlike in the static form
    // that takes the collider as an argument.
    return ReadOnlyScriptingObjectOfType<Collider2D>(self)->IsTouchingLayers(layerMask);
}

// ---- Circle, box, edge and polygon colliders
ORVIK_P2D_PROP(CircleCollider2D, Radius, float)
ORVIK_P2D_VECTOR_PROP(BoxCollider2D, size, GetSize, SetSize)

void EdgeCollider2D_CUSTOM_Reset(MonoObject* self)
{
    // Only the edge collider offers Reset as a script call here. It is passed on to the native
    // object without any arguments or follow-up step.
    ReadOnlyScriptingObjectOfType<EdgeCollider2D>(self)->Reset();
}
// Two counts are offered, for edges and for points. Both are read from the collider at the time of
// the call and neither has a setter; they change when points are assigned or the collider is
// reset.
ORVIK_P2D_GETTER(EdgeCollider2D, EdgeCount, int, GetEdgeCount)
ORVIK_P2D_GETTER(EdgeCollider2D, PointCount, int, GetPointCount)
MonoArray* EdgeCollider2D_Get_Custom_PropPoints(MonoObject* self)
{
    // A reference to the collider's own list is enough because PointsToArray copies it at once,
    // before anything else can change the list.
    const dynamic_array<Vector2f>& points = ReadOnlyScriptingObjectOfType<EdgeCollider2D>(self)->GetPoints();
    return PointsToArray(points.data(), points.size());
}
void EdgeCollider2D_Set_Custom_PropPoints(MonoObject* self, MonoArray* value)
{
    // The receiver is resolved before the array is read, so a destroyed collider raises first and
    // no points error is logged for it.
    EdgeCollider2D& collider = *ReadOnlyScriptingObjectOfType<EdgeCollider2D>(self);
    if (!collider.SetPoints(ArrayPoints(value), mono_array_length_safe_wrapper(value)))
        LogBindingError("Invalid points assigned to 2D edge collider.");
}

// Returns path 0 only. A polygon with further paths, such as holes, needs GetPath for them, while
// GetTotalPointCount counts the points of each one.
MonoArray* PolygonCollider2D_Get_Custom_PropPoints(MonoObject* self)
{
    Polygon2D& poly = ReadOnlyScriptingObjectOfType<PolygonCollider2D>(self)->GetPoly();
    // A polygon may have no paths at all, and then path 0 does not exist. The script gets an empty
    // array instead of null, so it can loop over the result without a test.
    if (poly.GetPathCount() == 0)
        return PointsToArray(nullptr, 0);
    return PointsToArray(poly.GetPath(0).data(), poly.GetPath(0).size());
}
void PolygonCollider2D_Set_Custom_PropPoints(MonoObject* self, MonoArray* value)
{
    PolygonCollider2D& collider = *ReadOnlyScriptingObjectOfType<PolygonCollider2D>(self);
    // The points are changed in the polygon data behind the collider's back: GetPoly returns a
    // reference and the collider is not told of edits made through it.
    collider.GetPoly().SetPoints(ArrayPoints(value), mono_array_length_safe_wrapper(value));
    // Has to follow the edit, since this is what makes the collider take up the new polygon. The
    // same pairing is used for SetPath and the path count, and any new call that edits GetPoly()
    // needs it as well.
    collider.RefreshPoly();
}
MonoArray* PolygonCollider2D_CUSTOM_GetPath(MonoObject* self, int index)
{
    Polygon2D& poly = ReadOnlyScriptingObjectOfType<PolygonCollider2D>(self)->GetPoly();
    // Negative indexes get a message of their own. No return follows either raise, so the code
    // relies on the raise leaving the function before the path is read.
    if (index < 0)
        Scripting::RaiseArgumentException("Path %d does not exist; negative path index is invalid.", index);
    // Valid indexes run from 0 to the count minus 1: with 2 paths, 0 and 1 are accepted and 2
    // raises. A polygon without paths refuses every index, whereas the points getter returns an
    // empty array for it.
    if (index >= poly.GetPathCount())
        Scripting::RaiseArgumentException("Path %d does not exist.", index);
    const Polygon2D::TPath& path = poly.GetPath(index);
    return PointsToArray(path.data(), path.size());
}
void PolygonCollider2D_CUSTOM_SetPath(MonoObject* self, int index, MonoArray* points)
{
    // Only a negative index is refused here, and this happens before the collider is resolved, so
    // a bad index raises its own exception even on a destroyed collider. An index at or beyond the
    // current count is handed to the polygon's SetPath to deal with.
    if (index < 0)
        Scripting::RaiseArgumentException("Path %d does not exist; negative path index is invalid.", index);
    PolygonCollider2D& collider = *ReadOnlyScriptingObjectOfType<PolygonCollider2D>(self);
    {
        // A null array counts as 0 points, so the path is then set to an empty one and not left as
        // it was.
        const int count = mono_array_length_safe_wrapper(points);
        // The points go into a temporary path first because the polygon takes its own path type,
        // not a pointer and a count. The surrounding block ends its life, and so frees the
        // temporary memory, before the collider is rebuilt.
        Polygon2D::TPath path(kMemTempAlloc);
        if (count > 0)
            path.assign(ArrayPoints(points), ArrayPoints(points) + count);
        // Changes this one path. The refresh after the block is still needed, for the reason given
        // at the points setter.
        collider.GetPoly().SetPath(index, path);
    }
    collider.RefreshPoly();
}
int PolygonCollider2D_Get_Custom_PropPathCount(MonoObject* self)
{
    return ReadOnlyScriptingObjectOfType<PolygonCollider2D>(self)->GetPoly().GetPathCount();
}
// A negative count is refused: the paths stay as they are.
void PolygonCollider2D_Set_Custom_PropPathCount(MonoObject* self, int count)
{
    // The receiver is resolved before the count is checked, so a destroyed collider raises and a
    // living one with a bad count only logs.
    PolygonCollider2D& collider = *ReadOnlyScriptingObjectOfType<PolygonCollider2D>(self);
    if (count < 0)
    {
        // Here a negative number is logged, not raised as in GetPath and SetPath, so a script that
        // catches exceptions will not notice the refusal.
        LogBindingError("A 2D polygon collider cannot have a negative path count.");
        return;
    }
    // A count of 0 is allowed and leaves a polygon without paths, the case the points getter
    // handles specially.
    collider.GetPoly().SetPathCount(count);
    collider.RefreshPoly();
}
int PolygonCollider2D_CUSTOM_GetTotalPointCount(MonoObject* self)
{
    const Polygon2D& poly = ReadOnlyScriptingObjectOfType<PolygonCollider2D>(self)->GetPoly();
    // Summed as size_t over all paths and narrowed once at the end: paths of 4 and 3 points give
    // 7, and a polygon without paths gives 0.
    size_t total = 0;
    for (const Polygon2D::TPath& path : poly.GetPaths())
        total += path.size();
    return int(total);
}
void PolygonCollider2D_CUSTOM_INTERNAL_CALL_CreatePrimitive(MonoObject* self, int sides, const Vector2fIcall& scale,
                                                            const Vector2fIcall& offset)
{
    // Three is the smallest number of sides accepted, the least that encloses an area. The check
    // runs before the receiver is resolved, so a refused call logs its message and returns even
    // for a destroyed collider.
    if (sides <= 2)
    {
        LogBindingError("Cannot create a 2D polygon primitive collider with less than two sides.");
        return;
    }
    // Either axis alone is enough to refuse: a scale of (1, 0) or (1, -2) is rejected, (0.5, 3) is
    // accepted. The test reads the call type's members directly, before any conversion.
    if (scale.x <= 0.0f || scale.y <= 0.0f)
    {
        LogBindingError("Cannot create a 2D polygon primitive collider with an axis scale less than or equal to zero.");
        return;
    }
    const Vector2f size = scale.ToVector2f(), shift = offset.ToVector2f();
    // Only here, after both checks, is the receiver resolved. The collider's own method is called,
    // not one on its polygon, so unlike the path setters this function makes no separate
    // RefreshPoly call.
    ReadOnlyScriptingObjectOfType<PolygonCollider2D>(self)->CreatePrimitive(sides, size, shift, true);
}

// ---- Joints
MonoObject* Joint2D_Get_Custom_PropConnectedBody(MonoObject* self)
{
    // The connected body is kept as a persistent reference like the shared material, so the lookup
    // is by ID and can load. A joint with no connected body gives null.
    return WrapperForInstanceID(ReadOnlyScriptingObjectOfType<Joint2D>(self)->GetConnectedBody().GetInstanceID());
}
void Joint2D_Set_Custom_PropConnectedBody(MonoObject* self, MonoObject* value)
{
    // Passing null stores the empty reference and so disconnects the joint from its other body.
    // The joint receives only a reference and works out the body itself.
    ReadOnlyScriptingObjectOfType<Joint2D>(self)->SetConnectedBody(PPtr<Rigidbody2D>(InstanceIDOf(value)));
}
// Registered once on Joint2D, next to the connected body, and not repeated for the spring,
// distance, hinge, slider or wheel joints below.
ORVIK_P2D_BOOL_PROP(Joint2D, CollideConnected)
ORVIK_P2D_VECTOR_PROP(AnchoredJoint2D, anchor, GetAnchor, SetAnchor)
ORVIK_P2D_VECTOR_PROP(AnchoredJoint2D, connectedAnchor, GetConnectedAnchor, SetConnectedAnchor)

#define ORVIK_P2D_REACTION(Class)                                                                                                          \
    void Class##_CUSTOM_##Class##_CUSTOM_INTERNAL_GetReactionForce(MonoObject* self, float timeStep, Vector2fIcall& out)                   \
    {                                                                                                                                      \
        out.Set(ReadOnlyScriptingObjectOfType<Class>(self)->GetReactionForce(timeStep));                                                   \
    }                                                                                                                                      \
    float Class##_CUSTOM_INTERNAL_CALL_GetReactionTorque(MonoObject* self, float timeStep)                                                 \
    {                                                                                                                                      \
        return ReadOnlyScriptingObjectOfType<Class>(self)->GetReactionTorque(timeStep);                                                    \
    }
ORVIK_P2D_PROP(SpringJoint2D, Distance, float)
ORVIK_P2D_PROP(SpringJoint2D, DampingRatio, float)
ORVIK_P2D_PROP(SpringJoint2D, Frequency, float)
ORVIK_P2D_REACTION(SpringJoint2D)
ORVIK_P2D_PROP(DistanceJoint2D, Distance, float)
ORVIK_P2D_BOOL_PROP(DistanceJoint2D, MaxDistanceOnly)
ORVIK_P2D_REACTION(DistanceJoint2D)

ORVIK_P2D_BOOL_PROP(HingeJoint2D, UseMotor)
ORVIK_P2D_BOOL_PROP(HingeJoint2D, UseLimits)
ORVIK_P2D_STRUCT_PROP(HingeJoint2D, motor, JointMotor2D, JointMotor2D, GetMotor, SetMotor)
ORVIK_P2D_STRUCT_PROP(HingeJoint2D, limits, JointAngleLimits2D, JointAngleLimits2D, GetLimits, SetLimits)
ORVIK_P2D_GETTER(HingeJoint2D, LimitState, int, GetLimitState)
ORVIK_P2D_GETTER(HingeJoint2D, ReferenceAngle, float, GetReferenceAngle)
ORVIK_P2D_GETTER(HingeJoint2D, JointAngle, float, GetJointAngle)
ORVIK_P2D_GETTER(HingeJoint2D, JointSpeed, float, GetJointSpeed)
ORVIK_P2D_REACTION(HingeJoint2D)
float HingeJoint2D_CUSTOM_INTERNAL_CALL_GetMotorTorque(MonoObject* self, float timeStep)
{
    // The time step is an argument because the script chooses it, and it is passed on unchanged.
    // The hinge and wheel report a motor torque, the slider a motor force.
    return ReadOnlyScriptingObjectOfType<HingeJoint2D>(self)->GetMotorTorque(timeStep);
}
#undef ORVIK_P2D_REACTION

// Much like the hinge, but the limits are of the translation type. It has the same 8 bytes as the
// angle type, so the size check near the top would not reveal a mix-up; only the native setter's
// parameter type does. No reaction calls are made for the slider or the wheel.
ORVIK_P2D_PROP(SliderJoint2D, Angle, float)
ORVIK_P2D_BOOL_PROP(SliderJoint2D, UseMotor)
ORVIK_P2D_BOOL_PROP(SliderJoint2D, UseLimits)
ORVIK_P2D_STRUCT_PROP(SliderJoint2D, motor, JointMotor2D, JointMotor2D, GetMotor, SetMotor)
ORVIK_P2D_STRUCT_PROP(SliderJoint2D, limits, JointTranslationLimits2D, JointTranslationLimits2D, GetLimits, SetLimits)
ORVIK_P2D_GETTER(SliderJoint2D, LimitState, int, GetLimitState)
ORVIK_P2D_GETTER(SliderJoint2D, ReferenceAngle, float, GetReferenceAngle)
ORVIK_P2D_GETTER(SliderJoint2D, JointTranslation, float, GetJointTranslation)
ORVIK_P2D_GETTER(SliderJoint2D, JointSpeed, float, GetJointSpeed)
float SliderJoint2D_CUSTOM_INTERNAL_CALL_GetMotorForce(MonoObject* self, float timeStep)
{
    return ReadOnlyScriptingObjectOfType<SliderJoint2D>(self)->GetMotorForce(timeStep);
}

// The one joint record of three floats, so 12 bytes are copied where motors and limits copy 8. The
// wheel has a motor but no limits, hence no limit properties or limit state here.
ORVIK_P2D_STRUCT_PROP(WheelJoint2D, suspension, JointSuspension2D, JointSuspension2D, GetSuspension, SetSuspension)
ORVIK_P2D_BOOL_PROP(WheelJoint2D, UseMotor)
ORVIK_P2D_STRUCT_PROP(WheelJoint2D, motor, JointMotor2D, JointMotor2D, GetMotor, SetMotor)
ORVIK_P2D_GETTER(WheelJoint2D, JointTranslation, float, GetJointTranslation)
ORVIK_P2D_GETTER(WheelJoint2D, JointSpeed, float, GetJointSpeed)
float WheelJoint2D_CUSTOM_INTERNAL_CALL_GetMotorTorque(MonoObject* self, float timeStep)
{
    return ReadOnlyScriptingObjectOfType<WheelJoint2D>(self)->GetMotorTorque(timeStep);
}

// ---- PhysicsMaterial2D
void PhysicsMaterial2D_CUSTOM_Internal_Create(MonoObject* self, MonoString* name)
{
    // Called for a wrapper that already exists in script and still lacks its native half. The
    // object is created, given its ID, reset and named, and only then joined to the wrapper, so
    // the script cannot reach a half-built material. No pointer is returned; the wrapper is the
    // script's way to it.
    PhysicsMaterial2D* material = ORVIK_NEW(PhysicsMaterial2D, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    // The ID has to be assigned before the wrapper is connected, since colliders refer to a
    // material by the ID taken from its wrapper and 0 would read as no material.
    Object::AllocateAndAssignInstanceID(material);
    // Puts the members into their default state. It comes before the name so that a reset cannot
    // undo what the script asked for.
    SmartResetObject(*material);
    // The UTF-8 text is a temporary that lives only until the end of this statement, so the
    // pointer must not be stored in a variable and used later.
    material->SetName(ICallString(name).AsUTF8().c_str());
    // The last step ties the two halves together. From here on the bounciness and friction calls
    // can resolve this wrapper to the new object.
    Scripting::ConnectScriptingWrapperToObject(self, material);
}
// Ordinary pass-through properties. They act on the shared material object, so a change is not
// limited to one collider that refers to it.
ORVIK_P2D_PROP(PhysicsMaterial2D, Bounciness, float)
ORVIK_P2D_PROP(PhysicsMaterial2D, Friction, float)

// ---- ConstantForce2D
ORVIK_P2D_VECTOR_PROP(ConstantForce2D, force, GetForce, SetForce)
ORVIK_P2D_VECTOR_PROP(ConstantForce2D, relativeForce, GetRelativeForce, SetRelativeForce)
ORVIK_P2D_PROP(ConstantForce2D, Torque, float)

// ---- Effectors
ORVIK_P2D_PROP(Effector2D, ColliderMask, int)
ORVIK_P2D_GETTER(Effector2D, RequiresCollider, bool, RequiresCollider)
ORVIK_P2D_GETTER(Effector2D, DesignedForTrigger, bool, DesignedForTrigger)
ORVIK_P2D_GETTER(Effector2D, DesignedForNonTrigger, bool, DesignedForNonTrigger)
ORVIK_P2D_PROP(AreaEffector2D, ForceDirection, float)
ORVIK_P2D_PROP(AreaEffector2D, ForceMagnitude, float)
ORVIK_P2D_PROP(AreaEffector2D, ForceVariation, float)
ORVIK_P2D_PROP(AreaEffector2D, Drag, float)
ORVIK_P2D_PROP(AreaEffector2D, AngularDrag, float)
ORVIK_P2D_PROP(AreaEffector2D, ForceTarget, int)
ORVIK_P2D_PROP(PointEffector2D, ForceMagnitude, float)
ORVIK_P2D_PROP(PointEffector2D, ForceVariation, float)
ORVIK_P2D_PROP(PointEffector2D, DistanceScale, float)
ORVIK_P2D_PROP(PointEffector2D, Drag, float)
ORVIK_P2D_PROP(PointEffector2D, AngularDrag, float)
ORVIK_P2D_PROP(PointEffector2D, ForceSource, int)
ORVIK_P2D_PROP(PointEffector2D, ForceTarget, int)
ORVIK_P2D_PROP(PointEffector2D, ForceMode, int)
ORVIK_P2D_BOOL_PROP(PlatformEffector2D, OneWay)
ORVIK_P2D_BOOL_PROP(PlatformEffector2D, SideFriction)
ORVIK_P2D_BOOL_PROP(PlatformEffector2D, SideBounce)
ORVIK_P2D_PROP(PlatformEffector2D, SideAngleVariance, float)
ORVIK_P2D_PROP(SurfaceEffector2D, Speed, float)
ORVIK_P2D_PROP(SurfaceEffector2D, SpeedVariation, float)
} // namespace

#undef ORVIK_P2D_PROP
#undef ORVIK_P2D_BOOL_PROP
#undef ORVIK_P2D_GETTER
#undef ORVIK_P2D_STRUCT_PROP
#undef ORVIK_P2D_VECTOR_PROP
#undef ORVIK_P2D_SETTING
#undef ORVIK_P2D_BOOL_SETTING

// Drops the function's type, so the compiler cannot compare it with the script's declaration:
// parameters, their order and the return type have to be matched by hand. What it does catch is a
// function that does not exist, which guards against a property missing from the macro uses above.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// The 2D physics script calls in their registration order, class by class.
const Scripting::InternalCall s_Physics2DBindings_InternalCalls[] = {
    {"OrvikEngine.Physics2D::get_velocityIterations", ICALL(Physics2D_Get_Custom_PropVelocityIterations)},
    {"OrvikEngine.Physics2D::set_velocityIterations", ICALL(Physics2D_Set_Custom_PropVelocityIterations)},
    {"OrvikEngine.Physics2D::get_positionIterations", ICALL(Physics2D_Get_Custom_PropPositionIterations)},
    {"OrvikEngine.Physics2D::set_positionIterations", ICALL(Physics2D_Set_Custom_PropPositionIterations)},
    {"OrvikEngine.Physics2D::INTERNAL_get_gravity", ICALL(Physics2D_CUSTOM_INTERNAL_get_gravity)},
    {"OrvikEngine.Physics2D::INTERNAL_set_gravity", ICALL(Physics2D_CUSTOM_INTERNAL_set_gravity)},
    {"OrvikEngine.Physics2D::get_raycastsHitTriggers", ICALL(Physics2D_Get_Custom_PropRaycastsHitTriggers)},
    {"OrvikEngine.Physics2D::set_raycastsHitTriggers", ICALL(Physics2D_Set_Custom_PropRaycastsHitTriggers)},
    {"OrvikEngine.Physics2D::get_raycastsStartInColliders", ICALL(Physics2D_Get_Custom_PropRaycastsStartInColliders)},
    {"OrvikEngine.Physics2D::set_raycastsStartInColliders", ICALL(Physics2D_Set_Custom_PropRaycastsStartInColliders)},
    {"OrvikEngine.Physics2D::get_deleteStopsCallbacks", ICALL(Physics2D_Get_Custom_PropDeleteStopsCallbacks)},
    {"OrvikEngine.Physics2D::set_deleteStopsCallbacks", ICALL(Physics2D_Set_Custom_PropDeleteStopsCallbacks)},
    {"OrvikEngine.Physics2D::get_changeStopsCallbacks", ICALL(Physics2D_Get_Custom_PropChangeStopsCallbacks)},
    {"OrvikEngine.Physics2D::set_changeStopsCallbacks", ICALL(Physics2D_Set_Custom_PropChangeStopsCallbacks)},
    {"OrvikEngine.Physics2D::get_velocityThreshold", ICALL(Physics2D_Get_Custom_PropVelocityThreshold)},
    {"OrvikEngine.Physics2D::set_velocityThreshold", ICALL(Physics2D_Set_Custom_PropVelocityThreshold)},
    {"OrvikEngine.Physics2D::get_maxLinearCorrection", ICALL(Physics2D_Get_Custom_PropMaxLinearCorrection)},
    {"OrvikEngine.Physics2D::set_maxLinearCorrection", ICALL(Physics2D_Set_Custom_PropMaxLinearCorrection)},
    {"OrvikEngine.Physics2D::get_maxAngularCorrection", ICALL(Physics2D_Get_Custom_PropMaxAngularCorrection)},
    {"OrvikEngine.Physics2D::set_maxAngularCorrection", ICALL(Physics2D_Set_Custom_PropMaxAngularCorrection)},
    {"OrvikEngine.Physics2D::get_maxTranslationSpeed", ICALL(Physics2D_Get_Custom_PropMaxTranslationSpeed)},
    {"OrvikEngine.Physics2D::set_maxTranslationSpeed", ICALL(Physics2D_Set_Custom_PropMaxTranslationSpeed)},
    {"OrvikEngine.Physics2D::get_maxRotationSpeed", ICALL(Physics2D_Get_Custom_PropMaxRotationSpeed)},
    {"OrvikEngine.Physics2D::set_maxRotationSpeed", ICALL(Physics2D_Set_Custom_PropMaxRotationSpeed)},
    {"OrvikEngine.Physics2D::get_minPenetrationForPenalty", ICALL(Physics2D_Get_Custom_PropMinPenetrationForPenalty)},
    {"OrvikEngine.Physics2D::set_minPenetrationForPenalty", ICALL(Physics2D_Set_Custom_PropMinPenetrationForPenalty)},
    {"OrvikEngine.Physics2D::get_baumgarteScale", ICALL(Physics2D_Get_Custom_PropBaumgarteScale)},
    {"OrvikEngine.Physics2D::set_baumgarteScale", ICALL(Physics2D_Set_Custom_PropBaumgarteScale)},
    {"OrvikEngine.Physics2D::get_baumgarteTOIScale", ICALL(Physics2D_Get_Custom_PropBaumgarteTOIScale)},
    {"OrvikEngine.Physics2D::set_baumgarteTOIScale", ICALL(Physics2D_Set_Custom_PropBaumgarteTOIScale)},
    {"OrvikEngine.Physics2D::get_timeToSleep", ICALL(Physics2D_Get_Custom_PropTimeToSleep)},
    {"OrvikEngine.Physics2D::set_timeToSleep", ICALL(Physics2D_Set_Custom_PropTimeToSleep)},
    {"OrvikEngine.Physics2D::get_linearSleepTolerance", ICALL(Physics2D_Get_Custom_PropLinearSleepTolerance)},
    {"OrvikEngine.Physics2D::set_linearSleepTolerance", ICALL(Physics2D_Set_Custom_PropLinearSleepTolerance)},
    {"OrvikEngine.Physics2D::get_angularSleepTolerance", ICALL(Physics2D_Get_Custom_PropAngularSleepTolerance)},
    {"OrvikEngine.Physics2D::set_angularSleepTolerance", ICALL(Physics2D_Set_Custom_PropAngularSleepTolerance)},
    {"OrvikEngine.Physics2D::IgnoreCollision", ICALL(Physics2D_CUSTOM_IgnoreCollision)},
    {"OrvikEngine.Physics2D::GetIgnoreCollision", ICALL(Physics2D_CUSTOM_GetIgnoreCollision)},
    {"OrvikEngine.Physics2D::IgnoreLayerCollision", ICALL(Physics2D_CUSTOM_IgnoreLayerCollision)},
    {"OrvikEngine.Physics2D::GetIgnoreLayerCollision", ICALL(Physics2D_CUSTOM_GetIgnoreLayerCollision)},
    {"OrvikEngine.Physics2D::IsTouching", ICALL(Physics2D_CUSTOM_IsTouching)},
    {"OrvikEngine.Physics2D::IsTouchingLayers", ICALL(Physics2D_CUSTOM_IsTouchingLayers)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_Internal_Linecast", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_Internal_Linecast)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_LinecastAll", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_LinecastAll)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_LinecastNonAlloc", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_LinecastNonAlloc)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_Internal_Raycast", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_RaycastAll", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_RaycastNonAlloc", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_RaycastNonAlloc)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_Internal_CircleCast", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_Internal_CircleCast)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_CircleCastAll", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_CircleCastAll)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_CircleCastNonAlloc", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_CircleCastNonAlloc)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_Internal_BoxCast", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_Internal_BoxCast)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_BoxCastAll", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_BoxCastAll)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_BoxCastNonAlloc", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_BoxCastNonAlloc)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_Internal_GetRayIntersection", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_Internal_GetRayIntersection)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionAll)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionNonAlloc", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_OverlapPoint", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_OverlapPoint)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_OverlapPointAll", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointAll)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_OverlapPointNonAlloc", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointNonAlloc)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_OverlapCircle", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircle)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_OverlapCircleAll", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleAll)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_OverlapCircleNonAlloc", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleNonAlloc)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_OverlapArea", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_OverlapArea)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_OverlapAreaAll", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaAll)},
    {"OrvikEngine.Physics2D::INTERNAL_CALL_OverlapAreaNonAlloc", ICALL(Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaNonAlloc)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_get_position", ICALL(Rigidbody2D_CUSTOM_INTERNAL_get_position)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_set_position", ICALL(Rigidbody2D_CUSTOM_INTERNAL_set_position)},
    {"OrvikEngine.Rigidbody2D::get_rotation", ICALL(Rigidbody2D_Get_Custom_PropRotation)},
    {"OrvikEngine.Rigidbody2D::set_rotation", ICALL(Rigidbody2D_Set_Custom_PropRotation)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_CALL_MovePosition", ICALL(Rigidbody2D_CUSTOM_INTERNAL_CALL_MovePosition)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_CALL_MoveRotation", ICALL(Rigidbody2D_CUSTOM_INTERNAL_CALL_MoveRotation)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_get_velocity", ICALL(Rigidbody2D_CUSTOM_INTERNAL_get_velocity)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_set_velocity", ICALL(Rigidbody2D_CUSTOM_INTERNAL_set_velocity)},
    {"OrvikEngine.Rigidbody2D::get_angularVelocity", ICALL(Rigidbody2D_Get_Custom_PropAngularVelocity)},
    {"OrvikEngine.Rigidbody2D::set_angularVelocity", ICALL(Rigidbody2D_Set_Custom_PropAngularVelocity)},
    {"OrvikEngine.Rigidbody2D::get_mass", ICALL(Rigidbody2D_Get_Custom_PropMass)},
    {"OrvikEngine.Rigidbody2D::set_mass", ICALL(Rigidbody2D_Set_Custom_PropMass)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_get_centerOfMass", ICALL(Rigidbody2D_CUSTOM_INTERNAL_get_centerOfMass)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_set_centerOfMass", ICALL(Rigidbody2D_CUSTOM_INTERNAL_set_centerOfMass)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_get_worldCenterOfMass", ICALL(Rigidbody2D_CUSTOM_INTERNAL_get_worldCenterOfMass)},
    {"OrvikEngine.Rigidbody2D::get_inertia", ICALL(Rigidbody2D_Get_Custom_PropInertia)},
    {"OrvikEngine.Rigidbody2D::set_inertia", ICALL(Rigidbody2D_Set_Custom_PropInertia)},
    {"OrvikEngine.Rigidbody2D::get_drag", ICALL(Rigidbody2D_Get_Custom_PropDrag)},
    {"OrvikEngine.Rigidbody2D::set_drag", ICALL(Rigidbody2D_Set_Custom_PropDrag)},
    {"OrvikEngine.Rigidbody2D::get_angularDrag", ICALL(Rigidbody2D_Get_Custom_PropAngularDrag)},
    {"OrvikEngine.Rigidbody2D::set_angularDrag", ICALL(Rigidbody2D_Set_Custom_PropAngularDrag)},
    {"OrvikEngine.Rigidbody2D::get_gravityScale", ICALL(Rigidbody2D_Get_Custom_PropGravityScale)},
    {"OrvikEngine.Rigidbody2D::set_gravityScale", ICALL(Rigidbody2D_Set_Custom_PropGravityScale)},
    {"OrvikEngine.Rigidbody2D::get_isKinematic", ICALL(Rigidbody2D_Get_Custom_PropIsKinematic)},
    {"OrvikEngine.Rigidbody2D::set_isKinematic", ICALL(Rigidbody2D_Set_Custom_PropIsKinematic)},
    {"OrvikEngine.Rigidbody2D::get_fixedAngle", ICALL(Rigidbody2D_Get_Custom_PropFixedAngle)},
    {"OrvikEngine.Rigidbody2D::set_fixedAngle", ICALL(Rigidbody2D_Set_Custom_PropFixedAngle)},
    {"OrvikEngine.Rigidbody2D::IsSleeping", ICALL(Rigidbody2D_CUSTOM_IsSleeping)},
    {"OrvikEngine.Rigidbody2D::IsAwake", ICALL(Rigidbody2D_CUSTOM_IsAwake)},
    {"OrvikEngine.Rigidbody2D::Sleep", ICALL(Rigidbody2D_CUSTOM_Sleep)},
    {"OrvikEngine.Rigidbody2D::WakeUp", ICALL(Rigidbody2D_CUSTOM_WakeUp)},
    {"OrvikEngine.Rigidbody2D::get_simulated", ICALL(Rigidbody2D_Get_Custom_PropSimulated)},
    {"OrvikEngine.Rigidbody2D::set_simulated", ICALL(Rigidbody2D_Set_Custom_PropSimulated)},
    {"OrvikEngine.Rigidbody2D::get_interpolation", ICALL(Rigidbody2D_Get_Custom_PropInterpolation)},
    {"OrvikEngine.Rigidbody2D::set_interpolation", ICALL(Rigidbody2D_Set_Custom_PropInterpolation)},
    {"OrvikEngine.Rigidbody2D::get_sleepMode", ICALL(Rigidbody2D_Get_Custom_PropSleepMode)},
    {"OrvikEngine.Rigidbody2D::set_sleepMode", ICALL(Rigidbody2D_Set_Custom_PropSleepMode)},
    {"OrvikEngine.Rigidbody2D::get_collisionDetectionMode", ICALL(Rigidbody2D_Get_Custom_PropCollisionDetectionMode)},
    {"OrvikEngine.Rigidbody2D::set_collisionDetectionMode", ICALL(Rigidbody2D_Set_Custom_PropCollisionDetectionMode)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_CALL_AddForce", ICALL(Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForce)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_CALL_AddRelativeForce", ICALL(Rigidbody2D_CUSTOM_INTERNAL_CALL_AddRelativeForce)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_CALL_AddForceAtPosition", ICALL(Rigidbody2D_CUSTOM_INTERNAL_CALL_AddForceAtPosition)},
    {"OrvikEngine.Rigidbody2D::AddTorque", ICALL(Rigidbody2D_CUSTOM_AddTorque)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint",
     ICALL(Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPoint)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint",
     ICALL(Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePoint)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector",
     ICALL(Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetVector)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector",
     ICALL(Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativeVector)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity",
     ICALL(Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetPointVelocity)},
    {"OrvikEngine.Rigidbody2D::INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity",
     ICALL(Rigidbody2D_CUSTOM_INTERNAL_CALL_Rigidbody2D_CUSTOM_INTERNAL_GetRelativePointVelocity)},
    {"OrvikEngine.Collider2D::get_isTrigger", ICALL(Collider2D_Get_Custom_PropIsTrigger)},
    {"OrvikEngine.Collider2D::set_isTrigger", ICALL(Collider2D_Set_Custom_PropIsTrigger)},
    {"OrvikEngine.Collider2D::get_usedByEffector", ICALL(Collider2D_Get_Custom_PropUsedByEffector)},
    {"OrvikEngine.Collider2D::set_usedByEffector", ICALL(Collider2D_Set_Custom_PropUsedByEffector)},
    {"OrvikEngine.Collider2D::INTERNAL_get_offset", ICALL(Collider2D_CUSTOM_INTERNAL_get_offset)},
    {"OrvikEngine.Collider2D::INTERNAL_set_offset", ICALL(Collider2D_CUSTOM_INTERNAL_set_offset)},
    {"OrvikEngine.Collider2D::get_attachedRigidbody", ICALL(Collider2D_Get_Custom_PropAttachedRigidbody)},
    {"OrvikEngine.Collider2D::get_shapeCount", ICALL(Collider2D_Get_Custom_PropShapeCount)},
    {"OrvikEngine.Collider2D::INTERNAL_get_bounds", ICALL(Collider2D_CUSTOM_INTERNAL_get_bounds)},
    {"OrvikEngine.Collider2D::get_errorState", ICALL(Collider2D_Get_Custom_PropErrorState)},
    {"OrvikEngine.Collider2D::INTERNAL_CALL_OverlapPoint", ICALL(Collider2D_CUSTOM_INTERNAL_CALL_OverlapPoint)},
    {"OrvikEngine.Collider2D::get_sharedMaterial", ICALL(Collider2D_Get_Custom_PropSharedMaterial)},
    {"OrvikEngine.Collider2D::set_sharedMaterial", ICALL(Collider2D_Set_Custom_PropSharedMaterial)},
    {"OrvikEngine.Collider2D::IsTouching", ICALL(Collider2D_CUSTOM_IsTouching)},
    {"OrvikEngine.Collider2D::IsTouchingLayers", ICALL(Collider2D_CUSTOM_IsTouchingLayers)},
    {"OrvikEngine.CircleCollider2D::get_radius", ICALL(CircleCollider2D_Get_Custom_PropRadius)},
    {"OrvikEngine.CircleCollider2D::set_radius", ICALL(CircleCollider2D_Set_Custom_PropRadius)},
    {"OrvikEngine.BoxCollider2D::INTERNAL_get_size", ICALL(BoxCollider2D_CUSTOM_INTERNAL_get_size)},
    {"OrvikEngine.BoxCollider2D::INTERNAL_set_size", ICALL(BoxCollider2D_CUSTOM_INTERNAL_set_size)},
    {"OrvikEngine.EdgeCollider2D::Reset", ICALL(EdgeCollider2D_CUSTOM_Reset)},
    {"OrvikEngine.EdgeCollider2D::get_edgeCount", ICALL(EdgeCollider2D_Get_Custom_PropEdgeCount)},
    {"OrvikEngine.EdgeCollider2D::get_pointCount", ICALL(EdgeCollider2D_Get_Custom_PropPointCount)},
    {"OrvikEngine.EdgeCollider2D::get_points", ICALL(EdgeCollider2D_Get_Custom_PropPoints)},
    {"OrvikEngine.EdgeCollider2D::set_points", ICALL(EdgeCollider2D_Set_Custom_PropPoints)},
    {"OrvikEngine.PolygonCollider2D::get_points", ICALL(PolygonCollider2D_Get_Custom_PropPoints)},
    {"OrvikEngine.PolygonCollider2D::set_points", ICALL(PolygonCollider2D_Set_Custom_PropPoints)},
    {"OrvikEngine.PolygonCollider2D::GetPath", ICALL(PolygonCollider2D_CUSTOM_GetPath)},
    {"OrvikEngine.PolygonCollider2D::SetPath", ICALL(PolygonCollider2D_CUSTOM_SetPath)},
    {"OrvikEngine.PolygonCollider2D::get_pathCount", ICALL(PolygonCollider2D_Get_Custom_PropPathCount)},
    {"OrvikEngine.PolygonCollider2D::set_pathCount", ICALL(PolygonCollider2D_Set_Custom_PropPathCount)},
    {"OrvikEngine.PolygonCollider2D::GetTotalPointCount", ICALL(PolygonCollider2D_CUSTOM_GetTotalPointCount)},
    {"OrvikEngine.PolygonCollider2D::INTERNAL_CALL_CreatePrimitive", ICALL(PolygonCollider2D_CUSTOM_INTERNAL_CALL_CreatePrimitive)},
    {"OrvikEngine.Joint2D::get_connectedBody", ICALL(Joint2D_Get_Custom_PropConnectedBody)},
    {"OrvikEngine.Joint2D::set_connectedBody", ICALL(Joint2D_Set_Custom_PropConnectedBody)},
    {"OrvikEngine.Joint2D::get_collideConnected", ICALL(Joint2D_Get_Custom_PropCollideConnected)},
    {"OrvikEngine.Joint2D::set_collideConnected", ICALL(Joint2D_Set_Custom_PropCollideConnected)},
    {"OrvikEngine.AnchoredJoint2D::INTERNAL_get_anchor", ICALL(AnchoredJoint2D_CUSTOM_INTERNAL_get_anchor)},
    {"OrvikEngine.AnchoredJoint2D::INTERNAL_set_anchor", ICALL(AnchoredJoint2D_CUSTOM_INTERNAL_set_anchor)},
    {"OrvikEngine.AnchoredJoint2D::INTERNAL_get_connectedAnchor", ICALL(AnchoredJoint2D_CUSTOM_INTERNAL_get_connectedAnchor)},
    {"OrvikEngine.AnchoredJoint2D::INTERNAL_set_connectedAnchor", ICALL(AnchoredJoint2D_CUSTOM_INTERNAL_set_connectedAnchor)},
    {"OrvikEngine.SpringJoint2D::get_distance", ICALL(SpringJoint2D_Get_Custom_PropDistance)},
    {"OrvikEngine.SpringJoint2D::set_distance", ICALL(SpringJoint2D_Set_Custom_PropDistance)},
    {"OrvikEngine.SpringJoint2D::get_dampingRatio", ICALL(SpringJoint2D_Get_Custom_PropDampingRatio)},
    {"OrvikEngine.SpringJoint2D::set_dampingRatio", ICALL(SpringJoint2D_Set_Custom_PropDampingRatio)},
    {"OrvikEngine.SpringJoint2D::get_frequency", ICALL(SpringJoint2D_Get_Custom_PropFrequency)},
    {"OrvikEngine.SpringJoint2D::set_frequency", ICALL(SpringJoint2D_Set_Custom_PropFrequency)},
    {"OrvikEngine.SpringJoint2D::SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce",
     ICALL(SpringJoint2D_CUSTOM_SpringJoint2D_CUSTOM_INTERNAL_GetReactionForce)},
    {"OrvikEngine.SpringJoint2D::INTERNAL_CALL_GetReactionTorque", ICALL(SpringJoint2D_CUSTOM_INTERNAL_CALL_GetReactionTorque)},
    {"OrvikEngine.DistanceJoint2D::get_distance", ICALL(DistanceJoint2D_Get_Custom_PropDistance)},
    {"OrvikEngine.DistanceJoint2D::set_distance", ICALL(DistanceJoint2D_Set_Custom_PropDistance)},
    {"OrvikEngine.DistanceJoint2D::get_maxDistanceOnly", ICALL(DistanceJoint2D_Get_Custom_PropMaxDistanceOnly)},
    {"OrvikEngine.DistanceJoint2D::set_maxDistanceOnly", ICALL(DistanceJoint2D_Set_Custom_PropMaxDistanceOnly)},
    {"OrvikEngine.DistanceJoint2D::DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce",
     ICALL(DistanceJoint2D_CUSTOM_DistanceJoint2D_CUSTOM_INTERNAL_GetReactionForce)},
    {"OrvikEngine.DistanceJoint2D::INTERNAL_CALL_GetReactionTorque", ICALL(DistanceJoint2D_CUSTOM_INTERNAL_CALL_GetReactionTorque)},
    {"OrvikEngine.HingeJoint2D::get_useMotor", ICALL(HingeJoint2D_Get_Custom_PropUseMotor)},
    {"OrvikEngine.HingeJoint2D::set_useMotor", ICALL(HingeJoint2D_Set_Custom_PropUseMotor)},
    {"OrvikEngine.HingeJoint2D::get_useLimits", ICALL(HingeJoint2D_Get_Custom_PropUseLimits)},
    {"OrvikEngine.HingeJoint2D::set_useLimits", ICALL(HingeJoint2D_Set_Custom_PropUseLimits)},
    {"OrvikEngine.HingeJoint2D::INTERNAL_get_motor", ICALL(HingeJoint2D_CUSTOM_INTERNAL_get_motor)},
    {"OrvikEngine.HingeJoint2D::INTERNAL_set_motor", ICALL(HingeJoint2D_CUSTOM_INTERNAL_set_motor)},
    {"OrvikEngine.HingeJoint2D::INTERNAL_get_limits", ICALL(HingeJoint2D_CUSTOM_INTERNAL_get_limits)},
    {"OrvikEngine.HingeJoint2D::INTERNAL_set_limits", ICALL(HingeJoint2D_CUSTOM_INTERNAL_set_limits)},
    {"OrvikEngine.HingeJoint2D::get_limitState", ICALL(HingeJoint2D_Get_Custom_PropLimitState)},
    {"OrvikEngine.HingeJoint2D::get_referenceAngle", ICALL(HingeJoint2D_Get_Custom_PropReferenceAngle)},
    {"OrvikEngine.HingeJoint2D::get_jointAngle", ICALL(HingeJoint2D_Get_Custom_PropJointAngle)},
    {"OrvikEngine.HingeJoint2D::get_jointSpeed", ICALL(HingeJoint2D_Get_Custom_PropJointSpeed)},
    {"OrvikEngine.HingeJoint2D::HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce",
     ICALL(HingeJoint2D_CUSTOM_HingeJoint2D_CUSTOM_INTERNAL_GetReactionForce)},
    {"OrvikEngine.HingeJoint2D::INTERNAL_CALL_GetReactionTorque", ICALL(HingeJoint2D_CUSTOM_INTERNAL_CALL_GetReactionTorque)},
    {"OrvikEngine.HingeJoint2D::INTERNAL_CALL_GetMotorTorque", ICALL(HingeJoint2D_CUSTOM_INTERNAL_CALL_GetMotorTorque)},
    {"OrvikEngine.SliderJoint2D::get_angle", ICALL(SliderJoint2D_Get_Custom_PropAngle)},
    {"OrvikEngine.SliderJoint2D::set_angle", ICALL(SliderJoint2D_Set_Custom_PropAngle)},
    {"OrvikEngine.SliderJoint2D::get_useMotor", ICALL(SliderJoint2D_Get_Custom_PropUseMotor)},
    {"OrvikEngine.SliderJoint2D::set_useMotor", ICALL(SliderJoint2D_Set_Custom_PropUseMotor)},
    {"OrvikEngine.SliderJoint2D::get_useLimits", ICALL(SliderJoint2D_Get_Custom_PropUseLimits)},
    {"OrvikEngine.SliderJoint2D::set_useLimits", ICALL(SliderJoint2D_Set_Custom_PropUseLimits)},
    {"OrvikEngine.SliderJoint2D::INTERNAL_get_motor", ICALL(SliderJoint2D_CUSTOM_INTERNAL_get_motor)},
    {"OrvikEngine.SliderJoint2D::INTERNAL_set_motor", ICALL(SliderJoint2D_CUSTOM_INTERNAL_set_motor)},
    {"OrvikEngine.SliderJoint2D::INTERNAL_get_limits", ICALL(SliderJoint2D_CUSTOM_INTERNAL_get_limits)},
    {"OrvikEngine.SliderJoint2D::INTERNAL_set_limits", ICALL(SliderJoint2D_CUSTOM_INTERNAL_set_limits)},
    {"OrvikEngine.SliderJoint2D::get_limitState", ICALL(SliderJoint2D_Get_Custom_PropLimitState)},
    {"OrvikEngine.SliderJoint2D::get_referenceAngle", ICALL(SliderJoint2D_Get_Custom_PropReferenceAngle)},
    {"OrvikEngine.SliderJoint2D::get_jointTranslation", ICALL(SliderJoint2D_Get_Custom_PropJointTranslation)},
    {"OrvikEngine.SliderJoint2D::get_jointSpeed", ICALL(SliderJoint2D_Get_Custom_PropJointSpeed)},
    {"OrvikEngine.SliderJoint2D::INTERNAL_CALL_GetMotorForce", ICALL(SliderJoint2D_CUSTOM_INTERNAL_CALL_GetMotorForce)},
    {"OrvikEngine.WheelJoint2D::INTERNAL_get_suspension", ICALL(WheelJoint2D_CUSTOM_INTERNAL_get_suspension)},
    {"OrvikEngine.WheelJoint2D::INTERNAL_set_suspension", ICALL(WheelJoint2D_CUSTOM_INTERNAL_set_suspension)},
    {"OrvikEngine.WheelJoint2D::get_useMotor", ICALL(WheelJoint2D_Get_Custom_PropUseMotor)},
    {"OrvikEngine.WheelJoint2D::set_useMotor", ICALL(WheelJoint2D_Set_Custom_PropUseMotor)},
    {"OrvikEngine.WheelJoint2D::INTERNAL_get_motor", ICALL(WheelJoint2D_CUSTOM_INTERNAL_get_motor)},
    {"OrvikEngine.WheelJoint2D::INTERNAL_set_motor", ICALL(WheelJoint2D_CUSTOM_INTERNAL_set_motor)},
    {"OrvikEngine.WheelJoint2D::get_jointTranslation", ICALL(WheelJoint2D_Get_Custom_PropJointTranslation)},
    {"OrvikEngine.WheelJoint2D::get_jointSpeed", ICALL(WheelJoint2D_Get_Custom_PropJointSpeed)},
    {"OrvikEngine.WheelJoint2D::INTERNAL_CALL_GetMotorTorque", ICALL(WheelJoint2D_CUSTOM_INTERNAL_CALL_GetMotorTorque)},
    {"OrvikEngine.PhysicsMaterial2D::Internal_Create", ICALL(PhysicsMaterial2D_CUSTOM_Internal_Create)},
    {"OrvikEngine.PhysicsMaterial2D::get_bounciness", ICALL(PhysicsMaterial2D_Get_Custom_PropBounciness)},
    {"OrvikEngine.PhysicsMaterial2D::set_bounciness", ICALL(PhysicsMaterial2D_Set_Custom_PropBounciness)},
    {"OrvikEngine.PhysicsMaterial2D::get_friction", ICALL(PhysicsMaterial2D_Get_Custom_PropFriction)},
    {"OrvikEngine.PhysicsMaterial2D::set_friction", ICALL(PhysicsMaterial2D_Set_Custom_PropFriction)},
    {"OrvikEngine.ConstantForce2D::INTERNAL_get_force", ICALL(ConstantForce2D_CUSTOM_INTERNAL_get_force)},
    {"OrvikEngine.ConstantForce2D::INTERNAL_set_force", ICALL(ConstantForce2D_CUSTOM_INTERNAL_set_force)},
    {"OrvikEngine.ConstantForce2D::INTERNAL_get_relativeForce", ICALL(ConstantForce2D_CUSTOM_INTERNAL_get_relativeForce)},
    {"OrvikEngine.ConstantForce2D::INTERNAL_set_relativeForce", ICALL(ConstantForce2D_CUSTOM_INTERNAL_set_relativeForce)},
    {"OrvikEngine.ConstantForce2D::get_torque", ICALL(ConstantForce2D_Get_Custom_PropTorque)},
    {"OrvikEngine.ConstantForce2D::set_torque", ICALL(ConstantForce2D_Set_Custom_PropTorque)},
    {"OrvikEngine.Effector2D::get_colliderMask", ICALL(Effector2D_Get_Custom_PropColliderMask)},
    {"OrvikEngine.Effector2D::set_colliderMask", ICALL(Effector2D_Set_Custom_PropColliderMask)},
    {"OrvikEngine.Effector2D::get_requiresCollider", ICALL(Effector2D_Get_Custom_PropRequiresCollider)},
    {"OrvikEngine.Effector2D::get_designedForTrigger", ICALL(Effector2D_Get_Custom_PropDesignedForTrigger)},
    {"OrvikEngine.Effector2D::get_designedForNonTrigger", ICALL(Effector2D_Get_Custom_PropDesignedForNonTrigger)},
    {"OrvikEngine.AreaEffector2D::get_forceDirection", ICALL(AreaEffector2D_Get_Custom_PropForceDirection)},
    {"OrvikEngine.AreaEffector2D::set_forceDirection", ICALL(AreaEffector2D_Set_Custom_PropForceDirection)},
    {"OrvikEngine.AreaEffector2D::get_forceMagnitude", ICALL(AreaEffector2D_Get_Custom_PropForceMagnitude)},
    {"OrvikEngine.AreaEffector2D::set_forceMagnitude", ICALL(AreaEffector2D_Set_Custom_PropForceMagnitude)},
    {"OrvikEngine.AreaEffector2D::get_forceVariation", ICALL(AreaEffector2D_Get_Custom_PropForceVariation)},
    {"OrvikEngine.AreaEffector2D::set_forceVariation", ICALL(AreaEffector2D_Set_Custom_PropForceVariation)},
    {"OrvikEngine.AreaEffector2D::get_drag", ICALL(AreaEffector2D_Get_Custom_PropDrag)},
    {"OrvikEngine.AreaEffector2D::set_drag", ICALL(AreaEffector2D_Set_Custom_PropDrag)},
    {"OrvikEngine.AreaEffector2D::get_angularDrag", ICALL(AreaEffector2D_Get_Custom_PropAngularDrag)},
    {"OrvikEngine.AreaEffector2D::set_angularDrag", ICALL(AreaEffector2D_Set_Custom_PropAngularDrag)},
    {"OrvikEngine.AreaEffector2D::get_forceTarget", ICALL(AreaEffector2D_Get_Custom_PropForceTarget)},
    {"OrvikEngine.AreaEffector2D::set_forceTarget", ICALL(AreaEffector2D_Set_Custom_PropForceTarget)},
    {"OrvikEngine.PointEffector2D::get_forceMagnitude", ICALL(PointEffector2D_Get_Custom_PropForceMagnitude)},
    {"OrvikEngine.PointEffector2D::set_forceMagnitude", ICALL(PointEffector2D_Set_Custom_PropForceMagnitude)},
    {"OrvikEngine.PointEffector2D::get_forceVariation", ICALL(PointEffector2D_Get_Custom_PropForceVariation)},
    {"OrvikEngine.PointEffector2D::set_forceVariation", ICALL(PointEffector2D_Set_Custom_PropForceVariation)},
    {"OrvikEngine.PointEffector2D::get_distanceScale", ICALL(PointEffector2D_Get_Custom_PropDistanceScale)},
    {"OrvikEngine.PointEffector2D::set_distanceScale", ICALL(PointEffector2D_Set_Custom_PropDistanceScale)},
    {"OrvikEngine.PointEffector2D::get_drag", ICALL(PointEffector2D_Get_Custom_PropDrag)},
    {"OrvikEngine.PointEffector2D::set_drag", ICALL(PointEffector2D_Set_Custom_PropDrag)},
    {"OrvikEngine.PointEffector2D::get_angularDrag", ICALL(PointEffector2D_Get_Custom_PropAngularDrag)},
    {"OrvikEngine.PointEffector2D::set_angularDrag", ICALL(PointEffector2D_Set_Custom_PropAngularDrag)},
    {"OrvikEngine.PointEffector2D::get_forceSource", ICALL(PointEffector2D_Get_Custom_PropForceSource)},
    {"OrvikEngine.PointEffector2D::set_forceSource", ICALL(PointEffector2D_Set_Custom_PropForceSource)},
    {"OrvikEngine.PointEffector2D::get_forceTarget", ICALL(PointEffector2D_Get_Custom_PropForceTarget)},
    {"OrvikEngine.PointEffector2D::set_forceTarget", ICALL(PointEffector2D_Set_Custom_PropForceTarget)},
    {"OrvikEngine.PointEffector2D::get_forceMode", ICALL(PointEffector2D_Get_Custom_PropForceMode)},
    {"OrvikEngine.PointEffector2D::set_forceMode", ICALL(PointEffector2D_Set_Custom_PropForceMode)},
    {"OrvikEngine.PlatformEffector2D::get_oneWay", ICALL(PlatformEffector2D_Get_Custom_PropOneWay)},
    {"OrvikEngine.PlatformEffector2D::set_oneWay", ICALL(PlatformEffector2D_Set_Custom_PropOneWay)},
    {"OrvikEngine.PlatformEffector2D::get_sideFriction", ICALL(PlatformEffector2D_Get_Custom_PropSideFriction)},
    {"OrvikEngine.PlatformEffector2D::set_sideFriction", ICALL(PlatformEffector2D_Set_Custom_PropSideFriction)},
    {"OrvikEngine.PlatformEffector2D::get_sideBounce", ICALL(PlatformEffector2D_Get_Custom_PropSideBounce)},
    {"OrvikEngine.PlatformEffector2D::set_sideBounce", ICALL(PlatformEffector2D_Set_Custom_PropSideBounce)},
    {"OrvikEngine.PlatformEffector2D::get_sideAngleVariance", ICALL(PlatformEffector2D_Get_Custom_PropSideAngleVariance)},
    {"OrvikEngine.PlatformEffector2D::set_sideAngleVariance", ICALL(PlatformEffector2D_Set_Custom_PropSideAngleVariance)},
    {"OrvikEngine.SurfaceEffector2D::get_speed", ICALL(SurfaceEffector2D_Get_Custom_PropSpeed)},
    {"OrvikEngine.SurfaceEffector2D::set_speed", ICALL(SurfaceEffector2D_Set_Custom_PropSpeed)},
    {"OrvikEngine.SurfaceEffector2D::get_speedVariation", ICALL(SurfaceEffector2D_Get_Custom_PropSpeedVariation)},
    {"OrvikEngine.SurfaceEffector2D::set_speedVariation", ICALL(SurfaceEffector2D_Set_Custom_PropSpeedVariation)},
};
#undef ICALL
// Stops the build when an entry is added or lost without changing the number. It counts entries
// only: a misspelled script name or a getter paired with a setter's name would pass and show up
// when the script makes the call.
static_assert(std::size(s_Physics2DBindings_InternalCalls) == 264, "the 2D physics table has its fixed count");

// Hands the table over as a whole array, with no separate count that could fall out of step. A new
// script call therefore needs only its function, its table entry and the new total in the check
// above.
void ExportPhysics2DBindings()
{
    Scripting::RegisterInternalCalls(s_Physics2DBindings_InternalCalls);
}

// The outward entry for the module, kept to a single forward so that all registration stays in one
// place. It has to run before scripts make their first 2D physics call, since until then the names
// have no functions behind them.
void RegisterModuleICalls_Physics2D()
{
    ExportPhysics2DBindings();
}

// The script calls of 3D physics, 369 in seven tables by class group, and
// the calls of "OrvikEngine.Physics" (settings and queries), the first of
// them. `ExportNewDynamics` registers the tables in their fixed order: this
// file's, then RigidbodyBindings', JointBindings', ConstantForceBindings',
// ColliderBindings', CharacterControllerBindings' and ClothBindings'. The
// helpers they share are in PhysicsScriptCalls.h.
#include <iterator>

#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/PhysicsScriptCalls.h"

// Equal offsets mean the bytes in front of collider take up the same room in both structs, so a
// block copy that stops there stays inside both. The check covers only where collider starts: the
// fields before it must be kept in the same order and types by hand.
static_assert(offsetof(WheelHit, collider) == offsetof(MonoWheelHit, collider), "the wheel hit is copied up to its collider");
// Only the total size is checked. Swapping two fields of equal size would still give 48 and
// compile, so a change to RaycastHit's field order has to be made on the script side as well.
static_assert(sizeof(RaycastHit) == 48, "scripts share the query record's layout");

namespace PhysicsScriptCalls
{
// ---- Physics: queries and ignores

unsigned char Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f& origin, const Vector3f& direction, RaycastHit* hitInfo,
                                                            float distance, int layerMask)
{
    // Clearing comes before the direction check so that both early returns below leave the
    // caller's record already cleared. Moved further down, a refused direction would skip it and
    // the script could read the collider of an earlier query.
    ClearHitCollider(hitInfo);
    Vector3f unit;
    // A direction that UnitDirection refuses counts as a miss, and the manager is not asked at
    // all.
    if (!UnitDirection(direction, unit))
        return 0;
    RaycastHit hit;
    // The cast keeps the bits of the script's signed mask, so -1 becomes 0xFFFFFFFF, with every
    // bit set. The distance goes on as given, not scaled by the length of the original direction.
    if (!Manager().Raycast(Ray(origin, unit), distance, hit, static_cast<UInt32>(layerMask)))
        return 0;
    // The query fills a local record whose collider is still the native reference. W turns that
    // into the script's form, and only then is the caller's record written, so it gets hit data
    // only when there was a hit.
    CopyHitOut(hit, W(hit.collider), hitInfo);
    return 1;
}

unsigned char Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius,
                                                                const Vector3f& direction, RaycastHit* hitInfo, float distance,
                                                                int layerMask)
{
    // The order is that of the raycast above: clear, check the direction, query, copy. The two
    // capsule points and the radius reach the manager unchanged, only the direction being replaced
    // by its unit form.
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
    // This variant has no hit record to clear or fill, so a refused direction and a real miss look
    // the same to the script: both give 0.
    return Manager().RaycastTest(Ray(origin, unit), distance, static_cast<UInt32>(layerMask)) ? 1 : 0;
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask)
{
    Vector3f unit;
    // The array queries answer a refused direction with EmptyHits() and not with a null, unlike
    // the single queries, which return 0.
    if (!UnitDirection(direction, unit))
        return EmptyHits();
    return ConvertNativeRaycastHitsToManaged(Manager().RaycastAll(Ray(origin, unit), distance, static_cast<UInt32>(layerMask)));
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f& position, float radius, int layerMask)
{
    // The result is bound by reference and not copied here. It is read until the loop ends, so no
    // other query should be put in between.
    const dynamic_array<Collider*>& colliders = Manager().OverlapSphere(position, radius, static_cast<UInt32>(layerMask));
    MonoArray* array = NewReferenceArray(Collider::GetClassIDStatic(), colliders.size());
    // When no array could be made, the script gets null, and the return must come before the loop
    // writes to any slot.
    if (array == nullptr)
        return nullptr;
    // The array was made with colliders.size() slots, so three colliders fill 0 to 2 and none
    // leaves the loop without a pass. Slot order is the order of the query's result.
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

// A sphere or capsule test at rest has no direction, so there is no unit vector to derive and
// nothing is refused before the manager is asked.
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
    // Both results are dereferenced at once, so this call depends on ColliderArg giving back a
    // real collider or not returning.
    Collider& first = *ColliderArg(collider1);
    Collider& second = *ColliderArg(collider2);
    Manager().IgnoreCollision(first, second, ignore != 0);
}

void Physics_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, unsigned char ignore)
{
    // The two int arguments pick the manager's layer overload; the call above picks the collider
    // one by passing references. Any non-zero byte in ignore counts as true, so 2 acts like 1.
    Manager().IgnoreCollision(layer1, layer2, ignore != 0);
}

unsigned char Physics_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    return Manager().GetIgnoreCollision(layer1, layer2) ? 1 : 0;
}

// The vector goes back through the pointer, which is written without a check, so the caller must
// supply the storage.
void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f* value)
{
    *value = Manager().GetGravity();
}

// ---- the plain properties

void Physics_CUSTOM_INTERNAL_set_gravity(const Vector3f& value)
{
    Manager().SetGravity(value);
}

// This getter answers a constant and its setter drops the value: after setting 0.05 a script still
// reads 0. Both stay in the table, so the script names still resolve.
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
    // Nothing is cached on this side. The pairs that reach the manager read back whatever it
    // holds, including any change it makes to a value on setting.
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
    // Again a constant, paired with a setter that stores nothing; the penetration penalty force
    // below works the same way.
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

// The cast to a plain pointer drops the signature, so the compiler cannot compare a function with
// its script declaration. A changed parameter or return type must be changed on both sides.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// Each row ties a script name to its function, and the text must match the script's declaration
// exactly. The names starting with INTERNAL_ are the calls that pass vectors, by reference or
// pointer; the others take or return plain values and objects.
const Scripting::InternalCall s_Physics_InternalCalls[] = {
    {"OrvikEngine.Physics::INTERNAL_get_gravity", ICALL(Physics_CUSTOM_INTERNAL_get_gravity)},
    {"OrvikEngine.Physics::INTERNAL_set_gravity", ICALL(Physics_CUSTOM_INTERNAL_set_gravity)},
    {"OrvikEngine.Physics::get_minPenetrationForPenalty", ICALL(Physics_Get_Custom_PropMinPenetrationForPenalty)},
    {"OrvikEngine.Physics::set_minPenetrationForPenalty", ICALL(Physics_Set_Custom_PropMinPenetrationForPenalty)},
    {"OrvikEngine.Physics::get_defaultContactOffset", ICALL(Physics_Get_Custom_PropDefaultContactOffset)},
    {"OrvikEngine.Physics::set_defaultContactOffset", ICALL(Physics_Set_Custom_PropDefaultContactOffset)},
    {"OrvikEngine.Physics::get_bounceThreshold", ICALL(Physics_Get_Custom_PropBounceThreshold)},
    {"OrvikEngine.Physics::set_bounceThreshold", ICALL(Physics_Set_Custom_PropBounceThreshold)},
    {"OrvikEngine.Physics::get_sleepVelocity", ICALL(Physics_Get_Custom_PropSleepVelocity)},
    {"OrvikEngine.Physics::set_sleepVelocity", ICALL(Physics_Set_Custom_PropSleepVelocity)},
    {"OrvikEngine.Physics::get_sleepAngularVelocity", ICALL(Physics_Get_Custom_PropSleepAngularVelocity)},
    {"OrvikEngine.Physics::set_sleepAngularVelocity", ICALL(Physics_Set_Custom_PropSleepAngularVelocity)},
    {"OrvikEngine.Physics::get_maxAngularVelocity", ICALL(Physics_Get_Custom_PropMaxAngularVelocity)},
    {"OrvikEngine.Physics::set_maxAngularVelocity", ICALL(Physics_Set_Custom_PropMaxAngularVelocity)},
    {"OrvikEngine.Physics::get_solverIterationCount", ICALL(Physics_Get_Custom_PropSolverIterationCount)},
    {"OrvikEngine.Physics::set_solverIterationCount", ICALL(Physics_Set_Custom_PropSolverIterationCount)},
    {"OrvikEngine.Physics::get_sleepThreshold", ICALL(Physics_Get_Custom_PropSleepThreshold)},
    {"OrvikEngine.Physics::set_sleepThreshold", ICALL(Physics_Set_Custom_PropSleepThreshold)},
    {"OrvikEngine.Physics::INTERNAL_CALL_Internal_Raycast", ICALL(Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast)},
    {"OrvikEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast", ICALL(Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast)},
    {"OrvikEngine.Physics::INTERNAL_CALL_Internal_RaycastTest", ICALL(Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest)},
    {"OrvikEngine.Physics::INTERNAL_CALL_RaycastAll", ICALL(Physics_CUSTOM_INTERNAL_CALL_RaycastAll)},
    {"OrvikEngine.Physics::INTERNAL_CALL_OverlapSphere", ICALL(Physics_CUSTOM_INTERNAL_CALL_OverlapSphere)},
    {"OrvikEngine.Physics::INTERNAL_CALL_CapsuleCastAll", ICALL(Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll)},
    {"OrvikEngine.Physics::INTERNAL_CALL_CheckSphere", ICALL(Physics_CUSTOM_INTERNAL_CALL_CheckSphere)},
    {"OrvikEngine.Physics::INTERNAL_CALL_CheckCapsule", ICALL(Physics_CUSTOM_INTERNAL_CALL_CheckCapsule)},
    {"OrvikEngine.Physics::get_penetrationPenaltyForce", ICALL(Physics_Get_Custom_PropPenetrationPenaltyForce)},
    {"OrvikEngine.Physics::set_penetrationPenaltyForce", ICALL(Physics_Set_Custom_PropPenetrationPenaltyForce)},
    {"OrvikEngine.Physics::IgnoreCollision", ICALL(Physics_CUSTOM_IgnoreCollision)},
    {"OrvikEngine.Physics::IgnoreLayerCollision", ICALL(Physics_CUSTOM_IgnoreLayerCollision)},
    {"OrvikEngine.Physics::GetIgnoreLayerCollision", ICALL(Physics_CUSTOM_GetIgnoreLayerCollision)},
};
#undef ICALL
// The count is ten get and set pairs, eight queries and three ignore calls. Adding or dropping a
// row stops the build until this number is changed too.
static_assert(std::size(s_Physics_InternalCalls) == 31, "the 31 calls of the table");

void ExportPhysicsBindings()
{
    // The table has static storage, so its names and pointers stay valid after this call returns.
    Scripting::RegisterInternalCalls(s_Physics_InternalCalls);
}
} // namespace PhysicsScriptCalls

// This sits outside the namespace, hence the using directive for the seven exporters. Nothing
// guards against a second run, which would hand over all the tables again.
void ExportNewDynamics()
{
    using namespace PhysicsScriptCalls;
    ExportPhysicsBindings();
    ExportRigidbodyBindings();
    ExportJointBindings();
    ExportConstantForceBindings();
    ExportColliderBindings();
    ExportCharacterControllerBindings();
    ExportClothBindings();
}

// A global entry point that only forwards, so a new table belongs in ExportNewDynamics, where both
// ways in will reach it.
void RegisterModuleICalls_Physics()
{
    ExportNewDynamics();
}

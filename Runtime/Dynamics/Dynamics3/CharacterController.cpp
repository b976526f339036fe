/*
 * Wraps a PhysX capsule controller as a collider component that scripts and animators can move.
 * Create builds the kit controller from the component's fields; Move sweeps it, gathers hits
 * through a shared report object, hands them to the receivers and then writes the capsule's
 * position to the transform. SimpleMove and the root-motion handler add gravity and end in Move.
 * Outside changes to the transform go the other way, through TransformChanged. The controller
 * manager must exist before Create can build anything, and its release runs through the
 * components' Cleanup so that no dead pointer stays behind.
 */
#include "Runtime/Dynamics/Dynamics3/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxShape.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Graphics/GameObjectBounds.h"
#include "Runtime/Transform/Transform.h"

// Null until CreateControllerManager finds a scene; while it is null, Create leaves the component
// without a controller.
physx::PxControllerManager* gControllerManager = nullptr;
// Shared by all controllers, so Move has to swap its own hits out of the list before delivering
// them.
ControllerHitReport gControllerHitReport;
ControllerFilterCallback gControllerFilterCallback;

namespace
{
// Lower bound for capsule radius and height, which keeps zero or tiny scales from giving a size of
// 0.
const float kMinSize = 0.00001f;
const double kDoublePi = 3.14159265358979323846;
// The managed hit record in its fields' declared order, sent to the game
// object's receivers.
void SendManagedHit(CharacterController& controller, const ControllerHitReport::RecordedControllerColliderHit& hit)
{
    MonoClass* klass = GetCommonScriptingClasses().controllerColliderHit;
    if (klass == nullptr)
        return;
    MonoObject* record = scripting_object_new(klass);
    if (record == nullptr)
        return;
    dynamic_array<MonoClassField*> fields(kMemTempAlloc);
    scripting_class_get_fields(klass, fields);
    // Fields are reached by position, not by name, so the managed class must keep its first seven
    // in this order. With fewer than seven nothing is sent.
    if (fields.size() < 7)
        return;
    char* base = reinterpret_cast<char*>(record);
    // Object references go through the collector's write barrier; the plain vectors and numbers
    // below hold no references and are copied as raw bytes.
    scripting_gc_wbarrier_set_field(record, base + scripting_field_get_offset(fields[0]), Scripting::ScriptingWrapperFor(&controller));
    scripting_gc_wbarrier_set_field(record, base + scripting_field_get_offset(fields[1]), Scripting::ScriptingWrapperFor(hit.collider));
    std::memcpy(base + scripting_field_get_offset(fields[2]), &hit.point, sizeof(Vector3f));
    std::memcpy(base + scripting_field_get_offset(fields[3]), &hit.normal, sizeof(Vector3f));
    std::memcpy(base + scripting_field_get_offset(fields[4]), &hit.motionDirection, sizeof(Vector3f));
    std::memcpy(base + scripting_field_get_offset(fields[5]), &hit.motionLength, sizeof(float));
    const SInt32 zero = 0;
    std::memcpy(base + scripting_field_get_offset(fields[6]), &zero, sizeof(zero));
    MessageData data;
    data.type = kMessageParamMonoObject;
    data.scriptParameter = record;
    controller.SendMessageAny(kControllerColliderHit, data);
}

// Move calls through this pointer, so the delivery can be swapped without touching the move
// itself.
CharacterController::HitDelivery* gHitDelivery = SendManagedHit;

// Controller positions have extended precision in PhysX; this narrows them to the engine's floats.
Vector3f ToVector(const physx::PxExtendedVec3& p)
{
    return Vector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

bool IsFiniteMotion(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void OnAnimatorMoveBuiltin(void* receiver, int, MessageData& data)
{
    static_cast<CharacterController*>(receiver)->ApplyRootMotionBuiltin(data.GetData<RootMotionData*>());
}

// Relies on Create storing the component in the descriptor's userData. The result is null for a
// controller that has none.
CharacterController* ControllerComponent(const physx::PxController& controller)
{
    return static_cast<CharacterController*>(controller.userData);
}

// Asks the actor for at most one shape, and returns null when there is no actor or the actor has
// no shape.
physx::PxShape* FirstShape(const physx::PxController& controller)
{
    physx::PxShape* shape = nullptr;
    if (controller.getActor() != nullptr)
        controller.getActor()->getShapes(&shape, 1);
    return shape;
}

// True when either check says to ignore the pair: the one on the two word0 values, which go to the
// overload that takes layers elsewhere here, or the one on the complete filter data.
bool IgnoredPair(const physx::PxFilterData& a, const physx::PxFilterData& b)
{
    const PhysicsManager& manager = GetPhysicsManager();
    return manager.GetIgnoreCollision(static_cast<int>(a.word0), static_cast<int>(b.word0)) || manager.GetIgnoreCollision(a, b);
}

void Record(CharacterController* controller, Collider* collider, const physx::PxControllerHit& hit)
{
    // Hits are dropped at once when no one on the game object handles the message, so unheard
    // contacts cost neither a record nor a managed object.
    if (controller == nullptr || controller->GetGameObjectPtr() == nullptr ||
        !controller->GetGameObject().WillHandleMessage(kControllerColliderHit))
        return;
    ControllerHitReport::RecordedControllerColliderHit record;
    record.collider = collider;
    record.point = ToVector(hit.worldPos);
    record.normal = Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z);
    record.motionDirection = Vector3f(hit.dir.x, hit.dir.y, hit.dir.z);
    record.motionLength = hit.length;
    gControllerHitReport.hits.push_back(record);
}
} // namespace

// ---- callbacks

physx::PxQueryHitType::Enum ControllerContactFilter::preFilter(const physx::PxFilterData& filterData, const physx::PxShape* shape,
                                                               const physx::PxRigidActor*, physx::PxHitFlags&)
{
    // The capsule's own shape lies inside its sweep and would block every move, so it is skipped
    // first. eNONE leaves a shape out of the query, eBLOCK makes it an obstacle.
    if (shape == m_Shape || shape == nullptr)
        return physx::PxQueryHitType::eNONE;
    const physx::PxFilterData other = shape->getQueryFilterData();
    if (IgnoredPair(filterData, other))
        return physx::PxQueryHitType::eNONE;
    // The collider's address is split over word1 and word3 of the filter data, so both words must
    // hold it whenever a shape's filter data is written.
    Collider* self = Collider::WordsToPointer(filterData.word1, filterData.word3);
    Collider* candidate = Collider::WordsToPointer(other.word1, other.word3);
    if (self != nullptr && candidate != nullptr)
    {
        Transform* own = self->QueryTransform();
        Transform* theirs = candidate->QueryTransform();
        // Colliders on the same transform or in its child hierarchy don't block, so a character
        // isn't stopped by parts attached to itself.
        if (own != nullptr && theirs != nullptr && IsChildOrSameTransform(*theirs, *own))
            return physx::PxQueryHitType::eNONE;
    }
    return physx::PxQueryHitType::eBLOCK;
}

void ControllerHitReport::onShapeHit(const physx::PxControllerShapeHit& hit)
{
    // The collider is null when the hit names no shape, and the record is still made, so a
    // delivery function must accept a null collider.
    Record(ControllerComponent(*hit.controller), hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr, hit);
}

void ControllerHitReport::onControllerHit(const physx::PxControllersHit& hit)
{
    // The other controller's component is itself a Collider, so both kinds of hit share one record
    // type and one list.
    Record(ControllerComponent(*hit.controller), hit.other != nullptr ? ControllerComponent(*hit.other) : nullptr, hit);
}

bool ControllerFilterCallback::filter(const physx::PxController& a, const physx::PxController& b)
{
    CharacterController* first = ControllerComponent(a);
    CharacterController* second = ControllerComponent(b);
    // True lets the two controllers collide. That is also the answer when a component or game
    // object is missing, since no layer can be looked up then.
    if (first == nullptr || second == nullptr || first->GetGameObjectPtr() == nullptr || second->GetGameObjectPtr() == nullptr)
        return true;
    if (GetPhysicsManager().GetIgnoreCollision(first->GetGameObject().GetLayer(), second->GetGameObject().GetLayer()))
        return false;
    physx::PxShape* s1 = FirstShape(a);
    physx::PxShape* s2 = FirstShape(b);
    if (s1 != nullptr && s2 != nullptr && IgnoredPair(s1->getQueryFilterData(), s2->getQueryFilterData()))
        return false;
    return true;
}

// ---- component

CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode)
    : Collider(label, mode), m_Controller(nullptr), m_MinMoveDistance(0.001f), m_SkinWidth(0.08f), m_SlopeLimit(45.0f), m_StepOffset(0.3f),
      m_Height(2.0f), m_Radius(0.3f), m_Center(0.0f, 0.0f, 0.0f), m_DetectCollisions(true), m_VerticalSpeed(0.0f),
      m_Velocity(0.0f, 0.0f, 0.0f), m_LastSimpleVelocity(0.0f, 0.0f, 0.0f), m_CollisionFlags(0), m_LastMoveTime(0.0),
      m_MovingTransform(false)
{
}

CharacterController::~CharacterController() {}

// The base fields come first and the order of the calls is the stored order, so a new field also
// needs thought about existing data. Version 1 data has its slope limit capped at 45 degrees: 60
// becomes 45, 30 stays.
template <class TransferFunction> void CharacterController::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    const TransferMetaFlags flag = static_cast<TransferMetaFlags>(0x800);
    transfer.Transfer(m_Height, "m_Height", flag);
    transfer.Transfer(m_Radius, "m_Radius", flag);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", flag);
    transfer.Transfer(m_StepOffset, "m_StepOffset", flag);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", flag);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center", static_cast<TransferMetaFlags>(0x200000));
    if (transfer.IsOldVersion(1))
        m_SlopeLimit = std::min(m_SlopeLimit, 45.0f);
}

IMPLEMENT_OBJECT_SERIALIZE(CharacterController)

Object* CharacterController::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(CharacterController, label)(label, mode);
}

void CharacterController::RegisterClass()
{
    // Class 143 names 56 as its base, so the base is registered first if it isn't known yet.
    if (Object::ClassIDToRTTI(56) == nullptr)
        Collider::RegisterClass();
    Object::RegisterClass(143, 56, "CharacterController", sizeof(CharacterController), CharacterController::PRODUCE, false, true);
}

void CharacterController::InitializeClass()
{
    // Routes the animator's root-motion message to ApplyRootMotionBuiltin through the small
    // function above.
    Orvik::GameObject::RegisterMessageHandler(143, kAnimatorMoveBuiltin, OnAnimatorMoveBuiltin, kMessageParamRootMotion);
}

void RegisterClass_CharacterController()
{
    RegisterInitializeClassCallback(143, CharacterController::RegisterClass, CharacterController::InitializeClass, nullptr, nullptr);
}

void CharacterController::SetHitDelivery(HitDelivery* delivery)
{
    // Null brings back the managed delivery, so the pointer is not left empty.
    gHitDelivery = delivery != nullptr ? delivery : SendManagedHit;
}

// Repeats the constructor's defaults for the serialized settings; a changed default has to be
// changed in both places.
void CharacterController::Reset()
{
    Collider::Reset();
    m_MinMoveDistance = 0.001f;
    m_SkinWidth = 0.08f;
    m_SlopeLimit = 45.0f;
    m_StepOffset = 0.3f;
    m_Height = 2.0f;
    m_Radius = 0.3f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

void CharacterController::SmartReset()
{
    Collider::SmartReset();
    AABB box;
    if (GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), box))
    {
        // Sizes are measured from the local origin to the far side of the box, not from the box's
        // centre. A box with centre y 0.5 and extent y 1 gives a height of 2 * 1.5 = 3.
        const Vector3f& c = box.GetCenter();
        const Vector3f& e = box.GetExtent();
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
    }
}

Vector2f CharacterController::GetGlobalExtents() const
{
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (const Transform* transform = QueryTransform())
        scale = transform->GetWorldScaleLossy();
    const float r = std::max(std::fabs(scale.x), std::fabs(scale.z)) * m_Radius;
    const float h = std::max(kMinSize, std::max(kMinSize, std::fabs(scale.y * m_Height)) - 2.0f * r);
    return Vector2f(std::max(kMinSize, r), h);
}

Vector3f CharacterController::GetWorldCenterPosition() const
{
    const Transform* transform = QueryTransform();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

AABB CharacterController::GetBounds()
{
    if (m_Shape == nullptr)
        return Collider::GetBounds();
    const Vector2f extents = GetGlobalExtents();
    // Adds one cap radius to half the straight part: 0.7 + 0.3 = 1 for the defaults. Rotation
    // plays no part because the capsule always stands along world Y.
    return AABB(GetWorldCenterPosition(), Vector3f(extents.x, extents.y * 0.5f + extents.x, extents.x));
}

void CharacterController::SetIsTrigger(bool trigger)
{
    if (trigger)
        PhysicsErrorString("A Character Controller cannot be a trigger.", GetInstanceID());
    // Passes false whatever was asked, so a request for a trigger is only logged.
    Collider::SetIsTrigger(false);
}

// Also serves as the rebuild: the setters for slope limit and centre call it on a live controller.
// The rigidbody argument is not used.
void CharacterController::Create(const Rigidbody*)
{
    const Vector2f extents = GetGlobalExtents();
    const Vector3f centre = GetWorldCenterPosition();
    physx::PxCapsuleControllerDesc desc;
    desc.position = physx::PxExtendedVec3(centre.x, centre.y, centre.z);
    desc.upDirection = physx::PxVec3(0.0f, 1.0f, 0.0f);
    // PhysX wants the limit as a cosine. 45 degrees gives about 0.707, and limits above 90
    // degrees, whose cosine is negative, become 0.
    desc.slopeLimit = std::max(0.0f, static_cast<float>(std::cos(m_SlopeLimit * 2.0 * kDoublePi / 360.0)));
    desc.invisibleWallHeight = 0.0f;
    desc.maxJumpHeight = 0.0f;
    desc.contactOffset = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.density = 10.0f;
    desc.scaleCoeff = 0.8f;
    desc.volumeGrowth = 1.5f;
    desc.reportCallback = &gControllerHitReport;
    desc.behaviorCallback = nullptr;
    desc.nonWalkableMode = physx::PxControllerNonWalkableMode::ePREVENT_CLIMBING;
    desc.material = PhysicsManager::GetDefaultPxMaterial();
    desc.userData = this;
    desc.radius = extents.x;
    desc.height = extents.y;
    desc.climbingMode = physx::PxCapsuleClimbingMode::eCONSTRAINED;

    // The old controller goes before the new settings are checked, so invalid settings leave the
    // component with none and Move then returns 0.
    Cleanup();
    if (!desc.isValid())
    {
        PhysicsErrorString("CharacterController settings are invalid.", GetInstanceID());
        return;
    }
    if (gControllerManager == nullptr)
        return;
    m_Controller = static_cast<physx::PxCapsuleController*>(gControllerManager->createController(desc));
    if (m_Controller == nullptr)
        return;
    m_Shape = FirstShape(*m_Controller);
    if (m_Shape == nullptr)
        return;
    // onShapeHit reads this back to learn which collider was touched.
    m_Shape->userData = this;
    SetupLayer();
    // The setting lives in the component and is applied again to each new shape, so it survives a
    // rebuild.
    if (!m_DetectCollisions)
        SetDisableCollision(true);
    // Needed after each rebuild, or the filter would no longer recognise the capsule's own shape.
    m_ContactFilter.setCharacterControllerShape(m_Shape);
}

void CharacterController::Cleanup()
{
    // Does nothing to the kit when there is no controller, so repeated calls are fine. Clearing
    // the pointers is what makes the other methods return early afterwards.
    if (m_Controller != nullptr)
        m_Controller->release();
    m_Controller = nullptr;
    m_Shape = nullptr;
    m_ContactFilter.setCharacterControllerShape(nullptr);
}

// Resizes the live capsule in place, without a rebuild. It takes both sizes afresh because the
// straight height depends on the radius too.
void CharacterController::ScaleChanged()
{
    if (m_Controller == nullptr)
        return;
    const Vector2f extents = GetGlobalExtents();
    m_Controller->setRadius(extents.x);
    m_Controller->setHeight(extents.y);
}

void CharacterController::TransformChanged(int mask)
{
    // Move sets the flag while it writes the transform; without the check its own result would
    // come back here as an outside change.
    if (m_Controller == nullptr || m_MovingTransform)
        return;
    if (mask & kChangedScale)
        ScaleChanged();
    if (mask & kChangedPosition)
    {
        const Vector3f centre = GetWorldCenterPosition();
        m_Controller->setPosition(physx::PxExtendedVec3(centre.x, centre.y, centre.z));
        // A position set from outside counts as a fresh start, so fall speed built up before it is
        // dropped.
        m_VerticalSpeed = 0.0f;
    }
}

void CharacterController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Runs before the base class so that the shape already exists when the base's own step begins.
    // An inactive object gets no controller here.
    if (GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        Create(nullptr);
    Collider::AwakeFromLoad(mode);
}

// Returns the PhysX collision flags, or 0 when nothing was moved. Receivers run in the middle of
// the call, so they may move this controller again or destroy it.
int CharacterController::Move(const Vector3f& motion)
{
    if (m_Controller == nullptr)
        return 0;
    // A motion that is not finite would place the capsule, then the transform, nowhere.
    if (!IsFiniteMotion(motion))
    {
        PhysicsErrorString("CharacterController.Move: the motion is not finite.", GetInstanceID());
        return 0;
    }
    const Vector3f before = ToVector(m_Controller->getPosition());
    // PhysX keeps nearby geometry from the last move; dropping it lets this move see shapes that
    // have changed since.
    m_Controller->invalidateCache();

    const physx::PxFilterData filterData = m_Shape != nullptr ? m_Shape->getQueryFilterData() : physx::PxFilterData();
    physx::PxControllerFilters filters(&filterData, &m_ContactFilter, &gControllerFilterCallback);
    // Without the prefilter flag PhysX would not call preFilter, and the capsule would meet
    // ignored layers and its own hierarchy.
    filters.mFilterFlags = physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::eDYNAMIC | physx::PxQueryFlag::ePREFILTER;

    const double now = GetPhysicsManager().GetSimulationTime();
    // A stored time of 0 means no earlier move, so the first one reports 0 elapsed seconds rather
    // than the whole simulation time.
    const float elapsed = m_LastMoveTime > 0.0 ? static_cast<float>(now - m_LastMoveTime) : 0.0f;
    m_LastMoveTime = now;

    // A move from inside a hit receiver starts with an empty list.
    dynamic_array<Hit> earlier(kMemTempAlloc);
    earlier.swap(gControllerHitReport.hits);
    const int flags =
        static_cast<int>(m_Controller->move(physx::PxVec3(motion.x, motion.y, motion.z), m_MinMoveDistance, elapsed, filters, nullptr));
    dynamic_array<Hit> hits(kMemTempAlloc);
    // This move's hits go into a local list and the earlier ones return to the shared one before
    // any receiver runs. A nested Move therefore cannot change the list being walked.
    hits.swap(gControllerHitReport.hits);
    gControllerHitReport.hits.swap(earlier);

    if (!hits.empty())
    {
        // The previous value is put back on both ways out, so a nested Move doesn't switch the
        // setting off while the outer one is still delivering.
        const bool wasDisabled = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        for (const Hit& hit : hits)
        {
            if (gHitDelivery != nullptr)
                gHitDelivery(*this, hit);
            // A receiver can cause Cleanup, which releases the controller. The rest of the method
            // reads its position, so it stops here and leaves transform, velocity and stored flags
            // as they are.
            if (m_Controller == nullptr)
            {
                SetDisableImmediateDestruction(wasDisabled);
                return flags;
            }
        }
        SetDisableImmediateDestruction(wasDisabled);
    }

    // Stored after delivery, so receivers still see the previous flags and a nested move's flags
    // are replaced by this move's.
    m_CollisionFlags = flags;
    // Touching ground ends a fall; an upward speed is kept.
    if ((flags & physx::PxControllerCollisionFlag::eCOLLISION_DOWN) && m_VerticalSpeed < 0.0f)
        m_VerticalSpeed = 0.0f;
    const Vector3f after = ToVector(m_Controller->getPosition());
    // Uses the distance really covered, not the one asked for: 0.1 units in a 0.02 second frame
    // gives 5 per second, and a blocked move gives 0.
    m_Velocity = (after - before) * GetTimeManager().GetInvDeltaTime();
    if (Transform* transform = QueryTransform())
    {
        m_MovingTransform = true;
        // The capsule's position is its centre, so the offset must be taken off again. With centre
        // (0, 1, 0), no rotation and scale 1, a capsule at y 5 puts the transform at y 4.
        transform->SetPositionWithLocalOffset(after, m_Center);
        m_MovingTransform = false;
    }
    return flags;
}

bool CharacterController::SimpleMove(const Vector3f& speed)
{
    const float dt = GetTimeManager().GetDeltaTime();
    // Gravity builds up from call to call until Move sees ground. With gravity -9.81 and a 0.02
    // second frame, each call adds about -0.196 to the speed.
    m_VerticalSpeed += GetPhysicsManager().GetGravity().y * dt;
    Vector3f velocity;
    // This asks about the state before the move. On the ground the caller's x and z are used and
    // remembered; in the air the remembered ones carry on, so there is no steering. The caller's y
    // is ignored in both cases.
    if (IsGrounded())
    {
        velocity = Vector3f(speed.x, m_VerticalSpeed, speed.z);
        m_LastSimpleVelocity = velocity;
    }
    else
        velocity = Vector3f(m_LastSimpleVelocity.x, m_VerticalSpeed, m_LastSimpleVelocity.z);
    Move(velocity * dt);
    return IsGrounded();
}

void CharacterController::ApplyRootMotionBuiltin(RootMotionData* rootMotion)
{
    if (rootMotion == nullptr || !GetEnabled())
        return;
    const float dt = GetTimeManager().GetDeltaTime();
    m_VerticalSpeed += GetPhysicsManager().GetGravity().y * dt;
    const float w = std::clamp(rootMotion->gravityWeight, 0.0f, 1.0f);
    Vector3f motion = rootMotion->deltaPosition;
    // Blends the animation's vertical step with the fall. With weight 0.25, a step of 0.4 and a
    // fall of -0.2 this frame, the result is 0.3 - 0.05 = 0.25.
    motion.y = motion.y * (1.0f - w) + m_VerticalSpeed * dt * w;
    Move(motion);
    if (Transform* transform = QueryTransform())
        transform->SetRotation(rootMotion->targetRotation);
    // Tells the sender that the motion was taken. It stays untouched when the component is
    // disabled.
    rootMotion->didApply = true;
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    ScaleChanged();
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    ScaleChanged();
}

void CharacterController::SetSlopeLimit(float limit)
{
    // The limit is handed over as part of the descriptor, so a live controller is rebuilt. Without
    // one the value just waits for the next Create.
    m_SlopeLimit = limit;
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetCenter(const Vector3f& centre)
{
    m_Center = centre;
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetStepOffset(float offset)
{
    // Keeps the offset between 0 and the unscaled height, logging each correction. With a height
    // of 2, an offset of 3 is stored as 2 and -0.5 as 0.
    if (offset < 0.0f)
    {
        PhysicsErrorString("Step offset can't be negative", GetInstanceID());
        offset = 0.0f;
    }
    if (offset > m_Height)
    {
        PhysicsErrorString("Step offset can't be greater than the height of the character controller", GetInstanceID());
        offset = m_Height;
    }
    m_StepOffset = offset;
    if (m_Controller != nullptr)
        m_Controller->setStepOffset(offset);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    // Remembered even when there is no shape, since Create applies it later.
    m_DetectCollisions = detect;
    if (m_Controller != nullptr && m_Shape != nullptr)
        SetDisableCollision(!detect);
}

// ---- the manager

void CharacterController::CreateControllerManager()
{
    // Calling this again keeps the existing manager, and without a physics scene nothing is
    // created.
    if (gControllerManager == nullptr && GetDynamicsScene() != nullptr)
        gControllerManager = physx::PxCreateControllerManager(*GetDynamicsScene());
}

namespace
{
// Every controller goes through its component's clean-up, so none keeps a
// kit controller the manager takes with it.
void ReleaseControllerManager()
{
    // Index 0 is read each time because every pass releases a controller and so shortens the
    // manager's list; both branches must release it or the loop would not end.
    while (gControllerManager->getNbControllers() > 0)
    {
        physx::PxController* controller = gControllerManager->getController(0);
        if (CharacterController* component = ControllerComponent(*controller))
            component->Cleanup();
        else
            controller->release();
    }
    gControllerManager->release();
}
} // namespace

void CharacterController::UpdateControllerManager()
{
    if (gControllerManager == nullptr)
        return;
    // The old manager belongs to the scene it was made with, so it is replaced by one for the
    // current scene. Components lose their controllers here and get new ones only when Create runs
    // again.
    ReleaseControllerManager();
    gControllerManager = GetDynamicsScene() != nullptr ? physx::PxCreateControllerManager(*GetDynamicsScene()) : nullptr;
}

void CharacterController::CleanupControllerManager()
{
    if (gControllerManager != nullptr)
        ReleaseControllerManager();
    // Leaves null behind, so a second call does nothing and CreateControllerManager can start
    // afresh.
    gControllerManager = nullptr;
}

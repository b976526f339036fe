/*
 * Wraps one PhysX dynamic actor and keeps it matched to the body's settings, its Transform and the
 * scene. Fields such as mass and drag are the lasting copy; their setters write them and pass the
 * value on when m_Actor exists. Create makes the actor or, when the body enters or leaves the
 * scene, builds a new one and carries the motion over; CleanupInternal releases it. AwakeFromLoad
 * calls Create first, because the pose, the interpolation record and the sorted body list all need
 * the actor. Changes to mass, kinematic state or constraints meet in UpdateMassDistribution, which
 * can call ApplyConstraints to freeze axes again.
 */
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxExtensions.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxShape.h"
#include "External/PhysX/PxVehicle.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Shape lists up to this size stay on the stack.
const int kStackShapeCount = 248;
// Inertia components must exceed this.
const float kMinInertia = 1.1920929e-7f;
const char* const kInertiaTensorError = "Inertia tensor must be larger then zero in all coordinates.";

void OnTransformChangedHandler(void* receiver, int, MessageData& data)
{
    // The receiver is taken as a Component pointer without its type, so it is cast back to
    // Component before going down to Rigidbody.
    static_cast<Rigidbody*>(static_cast<Orvik::Component*>(receiver))->TransformChanged(data.GetData<int>());
}

void OnAnimatorMoveBuiltinHandler(void* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(static_cast<Orvik::Component*>(receiver))->ApplyRootMotionBuiltin(data.GetData<RootMotionData*>());
}

// The shapes of the actor, into the stack buffer when they fit.
class ShapeList
{
public:
    // m_Shapes may point into m_Stack of the same object, so a list must stay where it was built.
    // It holds plain pointers and must not be read after the shapes are released.
    explicit ShapeList(physx::PxRigidActor& actor) : m_Heap(kMemTempAlloc)
    {
        m_Count = static_cast<int>(actor.getNbShapes());
        m_Shapes = m_Stack;
        if (m_Count > kStackShapeCount)
        {
            m_Heap.resize_uninitialized(m_Count);
            m_Shapes = m_Heap.data();
        }
        // The count becomes the number really written, so indexing stays within filled entries.
        m_Count = static_cast<int>(actor.getShapes(m_Shapes, static_cast<uint32_t>(m_Count), 0));
    }
    int size() const { return m_Count; }
    physx::PxShape* operator[](int i) const { return m_Shapes[i]; }

private:
    physx::PxShape* m_Stack[kStackShapeCount];
    dynamic_array<physx::PxShape*> m_Heap;
    physx::PxShape** m_Shapes;
    int m_Count;
};
} // namespace

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Vehicle(nullptr), m_WheelQueryResults(nullptr), m_VehicleIndex(-1), m_BodyNode(this), m_Actor(nullptr),
      m_Interpolation(nullptr), m_Mass(1.0f), m_Drag(0.0f), m_AngularDrag(0.05f), m_Constraints(0), m_CollisionDetection(0),
      m_AppliedCollisionDetection(0), m_InScene(false), m_AutomaticMassDistribution(true), m_UseGravity(true), m_IsKinematic(false),
      m_DetectCollisions(true), m_AppliedDetectCollisions(true), m_Interpolate(kNoInterpolation), m_Flags(0)
{
}

Rigidbody::~Rigidbody()
{
    // The wheels' reports outlive the vehicle; they go with the body.
    if (m_WheelQueryResults != nullptr)
        ORVIK_FREE(kMemPhysics, m_WheelQueryResults);
}

template <class TransferFunction> void Rigidbody::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass", kMetaReferenceDisplay);
    transfer.Transfer(m_Drag, "m_Drag", kMetaReferenceDisplay);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kMetaReferenceDisplay);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kMetaReferenceDisplay);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    transfer.Align();
    // Version 1 had one switch for rotation as a whole; true becomes kFreezeRotation and false no
    // constraints at all.
    if (transfer.IsOldVersion(1))
    {
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        m_Constraints = freezeRotation ? kFreezeRotation : 0;
    }
    else
        transfer.Transfer(m_Constraints, "m_Constraints", static_cast<TransferMetaFlags>(0x400001));
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    if constexpr (TransferFunction::IsReading())
    {
        // Caught while reading, because a later std::max would let NaN through.
        if (std::isnan(m_Mass))
            m_Mass = 1.0f;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

Object* Rigidbody::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Rigidbody, label)(label, mode);
}

void Rigidbody::RegisterClass()
{
    if (Object::ClassIDToRTTI(2) == nullptr)
        Component::RegisterClass();
    Object::RegisterClass(54, 2, "Rigidbody", sizeof(Rigidbody), PRODUCE, false, true);
}

void Rigidbody::InitializeClass()
{
    // Transform changes and built-in root motion reach the body as messages. The parameter type
    // registered here has to agree with the one the handler takes out of the data.
    Orvik::GameObject::RegisterMessageHandler(54, kTransformChanged, OnTransformChangedHandler, kMessageParamInt);
    Orvik::GameObject::RegisterMessageHandler(54, kAnimatorMoveBuiltin, OnAnimatorMoveBuiltinHandler, kMessageParamRootMotion);
}

void RegisterClass_Rigidbody()
{
    RegisterInitializeClassCallback(54, Rigidbody::RegisterClass, Rigidbody::InitializeClass, nullptr, Rigidbody::CleanupClass);
}

// ---- the actor

float Rigidbody::ClampedMass(float mass) const
{
    // A mass that is not a number is the default; infinities clamp.
    if (std::isnan(mass))
        return 1.0f;
    // The NaN test has to come first: comparisons with NaN are false, so it would pass through
    // both calls unchanged.
    return std::min(std::max(mass, kMinMass), kMaxMass);
}

template <class Visit> void Rigidbody::ForEachShapeCollider(Visit visit)
{
    if (m_Actor == nullptr)
        return;
    // All colliders are gathered before the first visit, because a visitor such as ReCreate
    // changes the actor's shapes and would upset a walk over the live list.
    ShapeList shapes(*m_Actor);
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    colliders.reserve(shapes.size());
    for (int i = 0; i < shapes.size(); ++i)
    {
        // A shape with no collider behind it is left out.
        if (Collider* collider = static_cast<Collider*>(shapes[i]->userData))
            colliders.push_back(collider);
    }
    for (Collider* collider : colliders)
        visit(*collider);
}

// Returns true only when an existing actor was replaced. False covers a first actor, nothing to do
// and failure alike, so AwakeFromLoad checks m_Actor to learn whether there is one. An actor
// already on the wanted side, in or out of the scene, is kept.
bool Rigidbody::Create(bool addToScene)
{
    if (m_Actor != nullptr && m_InScene == addToScene)
        return false;
    physx::PxPhysics* physics = GetDynamicsSDK();
    if (physics == nullptr)
        return false;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const int iterations = manager != nullptr ? manager->GetSolverIterationCount() : 6;
    const float sleepThreshold = manager != nullptr ? manager->GetSleepThreshold() : 0.005f;
    physx::PxRigidDynamic* actor = physics->createRigidDynamic(physx::PxTransform());
    // The new actor is made before the old one is touched, so a failure here leaves the body as it
    // was.
    if (actor == nullptr)
        return false;
    // PhysX takes 1 to 255 iterations: 0 becomes 1 and 300 becomes 255.
    actor->setSolverIterationCounts(static_cast<uint32_t>(std::min(std::max(iterations, 1), 255)), 1);
    actor->setSleepThreshold(sleepThreshold);
    actor->userData = this;

    const bool replaced = m_Actor != nullptr;
    if (replaced)
    {
        // What only the old actor knows is copied out now, because CleanupInternal releases it.
        const physx::PxTransform massFrame = m_Actor->getCMassLocalPose();
        const physx::PxVec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        const physx::PxVec3 velocity = m_Actor->getLinearVelocity();
        const physx::PxVec3 angularVelocity = m_Actor->getAngularVelocity();
        uint32_t positionIterations = 0, velocityIterations = 0;
        m_Actor->getSolverIterationCounts(positionIterations, velocityIterations);
        const float oldSleepThreshold = m_Actor->getSleepThreshold();

        // m_InScene must still describe the old actor during this call, which uses it to decide on
        // removal from the scene; it changes only afterwards.
        CleanupInternal(true);
        m_InScene = addToScene;
        m_Actor = actor;
        // A mass frame and inertia set by hand live on the actor alone, so they are carried over.
        // An automatic distribution is left to ApplyStoredValues.
        if (!m_AutomaticMassDistribution)
        {
            SetMassFrame(physx::PxTransform(massFrame.p, actor->getCMassLocalPose().q));
            SetMassFrame(physx::PxTransform(actor->getCMassLocalPose().p, massFrame.q));
            SetInertiaTensorOnActor(FromPx(inertia));
        }
        actor->setLinearVelocity(velocity);
        actor->setAngularVelocity(angularVelocity);
        actor->setSolverIterationCounts(positionIterations, 1);
        actor->setSleepThreshold(oldSleepThreshold);
        ApplyStoredValues();
    }
    else
    {
        m_InScene = addToScene;
        m_Actor = actor;
        // Unit inertia serves until UpdateMassDistribution computes one from solid shapes.
        actor->setMassSpaceInertiaTensor(physx::PxVec3(1.0f, 1.0f, 1.0f));
        actor->setMass(ClampedMass(m_Mass));
        actor->setLinearDamping(m_Drag);
        actor->setAngularDamping(m_AngularDrag);
        actor->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
        actor->setRigidDynamicFlag(physx::PxRigidDynamicFlag::eKINEMATIC, m_IsKinematic);
    }
    if (addToScene)
    {
        if (physx::PxScene* scene = GetDynamicsScene())
            scene->addActor(*actor);
        // The contact report bits sit in the filter data of the shapes, so they are written again
        // for the shapes of this actor.
        if (Orvik::GameObject* go = GetGameObjectPtr())
            SupportedMessagesDidChange(go->GetSupportedMessages());
    }
    // Comes after m_InScene and m_Actor are set, since both decide whether a record is kept.
    UpdateInterpolationNode();
    return replaced;
}

void Rigidbody::UpdateVehicle()
{
    // The wheel springs depend on the body's mass and centre of mass, so the callers run this
    // after changing either.
    if (m_Vehicle != nullptr)
        WheelCollider::UpdateVehicleSpringCMOffsetsAndMasses(this, static_cast<physx::PxVehicleNoDrive*>(m_Vehicle), m_Mass);
}

void Rigidbody::ApplyStoredValues()
{
    // An actor must exist; the lines below use it unchecked. The kinematic state goes first
    // because it decides whether ApplyMass computes inertia. The last two setters compare with the
    // applied copies and do nothing when those already match.
    SetIsKinematic(m_IsKinematic);
    ApplyMass();
    m_Actor->setLinearDamping(m_Drag);
    m_Actor->setAngularDamping(m_AngularDrag);
    ApplyUseGravity();
    SetCollisionDetectionMode(m_CollisionDetection);
    SetDetectCollisions(m_DetectCollisions);
}

void Rigidbody::CleanupInternal(bool recreateColliders)
{
    if (m_Actor != nullptr)
    {
        // The owners of shapes and wheels are noted before anything is cleaned up, since the actor
        // and the vehicle are the only way to find them here.
        dynamic_array<Collider*> colliders(kMemTempAlloc);
        ForEachShapeCollider([&colliders](Collider& collider) { colliders.push_back(&collider); });
        // The wheels have no shapes: the vehicle's slots name them.
        dynamic_array<WheelCollider*> wheels(kMemTempAlloc);
        if (physx::PxVehicleNoDrive* vehicle = static_cast<physx::PxVehicleNoDrive*>(m_Vehicle))
        {
            for (uint32_t i = 0; i < vehicle->getNbWheels(); ++i)
            {
                if (void* wheel = vehicle->mWheelsDynData.getUserData(i))
                    wheels.push_back(static_cast<WheelCollider*>(wheel));
            }
        }
        // Wheels and colliders let go while the actor still exists; only then does it leave the
        // scene and get released.
        for (WheelCollider* wheel : wheels)
            wheel->Cleanup();
        for (Collider* collider : colliders)
            collider->Cleanup();
        physx::PxRigidDynamic* actor = m_Actor;
        if (m_InScene && actor->getScene() != nullptr)
            actor->getScene()->removeActor(*actor);
        actor->release();
        // Cleared before the colliders are recreated, so that none can reach the released actor
        // through this body.
        m_Actor = nullptr;
        if (recreateColliders)
        {
            for (Collider* collider : colliders)
                collider->RecreateCollider(this);
            for (WheelCollider* wheel : wheels)
                wheel->RecreateCollider(this);
        }
        FreeInterpolation();
        // The applied copies are brought level with the stored settings; otherwise the next call
        // of either setter could rebuild colliders without a real change.
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
    }
    m_BodyNode.RemoveFromList();
}

void Rigidbody::MainThreadCleanup()
{
    CleanupInternal(false);
    Component::MainThreadCleanup();
}

void Rigidbody::Deactivate(Orvik::DeactivateOperation operation)
{
    // A body that is merely switched off keeps an actor outside the scene, so its velocities
    // survive until it is activated again. When the whole hierarchy is destroyed that rebuild is
    // skipped, and MainThreadCleanup releases the actor.
    if (operation != Orvik::kDeactivateDestroyHierarchy)
        Create(false);
    m_BodyNode.RemoveFromList();
    Component::Deactivate(operation);
}

void Rigidbody::CheckConsistency()
{
    Component::CheckConsistency();
    // NaN is handled first, as std::max(NaN, kMinMass) returns NaN. The upper limit is left to
    // ClampedMass when the mass is applied.
    if (std::isnan(m_Mass))
        m_Mass = 1.0f;
    m_Mass = std::max(m_Mass, kMinMass);
}

void Rigidbody::Reset()
{
    Component::Reset();
    m_Mass = 1.0f;
    if (m_Actor != nullptr)
    {
        if (m_AutomaticMassDistribution)
            UpdateMassDistribution();
        else
            m_Actor->setMass(1.0f);
        UpdateVehicle();
        m_AngularDrag = 0.05f;
        m_Actor->setAngularDamping(0.05f);
        m_Drag = 0.0f;
        m_Actor->setLinearDamping(0.0f);
        // The body is woken so that it can move along the freed axes. With automatic distribution,
        // the mass update after clearing gives back the inertia that freezing had set to zero.
        if (m_Constraints != 0)
        {
            WakeUp();
            m_Constraints = 0;
            UpdateMassDistribution();
        }
        // Goes through the setter because leaving the kinematic state also involves the colliders
        // and the inertia.
        SetIsKinematic(false);
        WakeUp();
        m_Actor->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, false);
        m_UseGravity = true;
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_AngularDrag = 0.05f;
        m_Drag = 0.0f;
        m_Constraints = 0;
        m_IsKinematic = false;
        m_UseGravity = true;
        m_CollisionDetection = m_AppliedCollisionDetection = 0;
        m_DetectCollisions = m_AppliedDetectCollisions = true;
    }
    m_Interpolate = kNoInterpolation;
}

void Rigidbody::UpdateSortedBody()
{
    // Unlinked first, so a body that has left the scene or lost its actor does not stay listed,
    // and one that moved in the hierarchy is filed under its new depth.
    m_BodyNode.RemoveFromList();
    Transform* transform = QueryTransform();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_InScene && m_Actor != nullptr && transform != nullptr && manager != nullptr)
        manager->AddBody(GetTransformDepth(*transform), m_BodyNode);
}

void Rigidbody::FreeInterpolation()
{
    if (m_Interpolation == nullptr)
        return;
    // The record leaves the manager's list before it is freed, or the list would keep a link into
    // freed memory.
    m_Interpolation->node.RemoveFromList();
    ORVIK_DELETE(m_Interpolation, kMemPhysics);
    m_Interpolation = nullptr;
}

void Rigidbody::UpdateInterpolationNode()
{
    // A record exists only for a body in the scene with interpolation on. One already there is
    // kept, so repeated calls do not add a second.
    if (m_Interpolate == kNoInterpolation || !m_InScene || m_Actor == nullptr)
    {
        FreeInterpolation();
        return;
    }
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (m_Interpolation != nullptr || manager == nullptr)
        return;
    m_Interpolation = ORVIK_NEW(InterpolationInfo, kMemPhysics)();
    m_Interpolation->body = this;
    // Starts out disabled, the same mark TransformChanged sets after writing a new pose.
    m_Interpolation->disabled = 1;
    manager->GetInterpolatedBodies().push_back(m_Interpolation->node);
}

void Rigidbody::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Component::AwakeFromLoad(mode);
    Orvik::GameObject* go = GetGameObjectPtr();
    const bool active = go != nullptr && go->IsActive();
    // A replaced actor has the stored values already; applying them again
    // changes nothing unless constraints pull the pose back once more.
    const bool applied = Create(active) && m_Constraints == 0;
    // Create can fail, for instance without a running kit; the fields then keep their values for a
    // later attempt.
    if (m_Actor == nullptr)
        return;
    // After a load from disk, Create has already given a first actor its mass, damping, gravity
    // and kinematic flag. On other awakes the fields may have changed under a live actor that
    // Create left alone, so they are applied here.
    if ((mode & kAwakeLoadedFromDisk) == 0 && !applied)
        ApplyStoredValues();
    UpdateInterpolationNode();
    // An inactive body does not take its pose here; it is fetched when the body wakes as active.
    if (active)
        FetchPoseFromTransform();
    if (!m_IsKinematic)
        m_Flags &= ~kPoseFromTransform;
    // The colliders are told to rebuild only now, when the actor they may join is in place and has
    // its pose.
    if ((mode & kAwakeActivated) != 0)
        BroadcastForceRecreateCollider();
    UpdateSortedBody();
}

void Rigidbody::BroadcastForceRecreateCollider()
{
    Transform* transform = QueryTransform();
    if (transform == nullptr)
        return;
    MessageData data;
    transform->BroadcastMessageAny(kForceRecreateCollider, data);
}

void Rigidbody::FetchPoseFromTransform()
{
    Transform* transform = QueryTransform();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const physx::PxTransform pose = ToPxPose(position, rotation);
    // In a scene, a kinematic actor gets the pose as its target too, so that an older target does
    // not pull it away at the next step. PhysX accepts a target only for an actor in a scene.
    if (m_IsKinematic)
    {
        if (m_InScene && m_Actor->getScene() != nullptr)
            m_Actor->setKinematicTarget(pose);
        m_Flags |= kPoseFromTransform;
    }
    m_Actor->setGlobalPose(pose, true);
}

void Rigidbody::TransformChanged(int mask)
{
    if (m_Actor == nullptr)
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool kinematic = m_IsKinematic;
    // While the manager has transform messages off, an awake dynamic body ignores the change;
    // sleeping and kinematic bodies still follow it.
    if (!kinematic && manager != nullptr && !manager->GetTransformMessageEnabled() && !m_Actor->isSleeping())
        return;
    Transform* transform = QueryTransform();
    if (transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    // Position and rotation together, or a change of scale, take over the whole pose. With one bit
    // alone only that half is replaced: kChangedPosition moves the actor and keeps the rotation
    // the simulation has reached.
    const bool whole = ((mask & kChangedPosition) && (mask & kChangedRotation)) || (mask & kChangedScale);
    physx::PxTransform pose = m_Actor->getGlobalPose();
    if (whole)
        pose = ToPxPose(position, rotation);
    else if (mask & kChangedRotation)
        pose.q = ToPx(rotation);
    else if (mask & kChangedPosition)
        pose.p = ToPx(position);
    else
        return;
    if (kinematic)
    {
        m_Actor->setGlobalPose(pose, true);
        if (m_InScene && m_Actor->getScene() != nullptr)
        {
            physx::PxTransform target = pose;
            // Changing one half must not wipe out the other half of a pending target: a move in
            // position keeps the target rotation asked for earlier. If no target is pending, the
            // pose just set serves as the base.
            if (!whole)
            {
                if (!m_Actor->getKinematicTarget(target))
                    target = m_Actor->getGlobalPose();
                if (mask & kChangedRotation)
                    target.q = pose.q;
                else
                    target.p = pose.p;
            }
            m_Actor->setKinematicTarget(target);
        }
        m_Flags |= kPoseFromTransform;
        return;
    }
    m_Actor->setGlobalPose(pose, true);
    if (m_Interpolation != nullptr)
        m_Interpolation->disabled = 1;
}

void Rigidbody::SupportedMessagesDidChange(int mask)
{
    if (m_Actor == nullptr)
        return;
    const UInt32 value = ContactReportBits(mask);
    physx::PxShape* shapes[8];
    // Shapes are read in pages of 8 until one comes back short. 20 shapes take three queries
    // returning 8, 8 and 4; 16 shapes also take three, the last returning 0.
    for (uint32_t start = 0;; start += 8)
    {
        const uint32_t count = m_Actor->getShapes(shapes, 8, start);
        for (uint32_t i = 0; i < count; ++i)
        {
            physx::PxFilterData data = shapes[i]->getSimulationFilterData();
            // The low byte of word0 is kept and the rest replaced: 0x1205 becomes 0x05 combined
            // with value.
            data.word0 = (data.word0 & 0xFF) | value;
            shapes[i]->setSimulationFilterData(data);
        }
        if (count < 8)
            break;
    }
}

// ---- properties

void Rigidbody::WakeUp()
{
    // PhysX allows waking only for a non-kinematic actor that is in a scene.
    if (m_Actor != nullptr && m_Actor->getScene() != nullptr && !m_IsKinematic)
        m_Actor->wakeUp();
}

void Rigidbody::Sleep()
{
    if (m_Actor != nullptr && m_Actor->getScene() != nullptr)
        m_Actor->putToSleep();
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->isSleeping();
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->setLinearDamping(drag);
}

float Rigidbody::GetDrag() const
{
    // The actor's value is what the simulation uses, so it comes before the field whenever there
    // is an actor.
    return m_Actor != nullptr ? m_Actor->getLinearDamping() : m_Drag;
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->setAngularDamping(drag);
}

float Rigidbody::GetAngularDrag() const
{
    return m_Actor != nullptr ? m_Actor->getAngularDamping() : m_AngularDrag;
}

void Rigidbody::ApplyUseGravity()
{
    // Gravity turned on must wake the body, or a sleeping one would hang in place until something
    // disturbed it. The kit's flag has the opposite sense of the field.
    if (m_UseGravity)
        WakeUp();
    m_Actor->setActorFlag(physx::PxActorFlag::eDISABLE_GRAVITY, !m_UseGravity);
}

void Rigidbody::SetUseGravity(bool use)
{
    m_UseGravity = use;
    if (m_Actor != nullptr)
        ApplyUseGravity();
}

bool Rigidbody::GetUseGravity() const
{
    if (m_Actor == nullptr)
        return m_UseGravity;
    return (m_Actor->getActorFlags() & physx::PxActorFlag::eDISABLE_GRAVITY) == 0;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    m_IsKinematic = kinematic;
    if (m_Actor == nullptr)
        return;
    // Compared with the actor's flag and not the field, since a load writes the field directly and
    // the difference would go unnoticed.
    const bool current = (m_Actor->getRigidDynamicFlags() & physx::PxRigidDynamicFlag::eKINEMATIC) != 0;
    if (current == kinematic)
        return;
    const bool inScene = m_InScene && m_Actor->getScene() != nullptr;
    // In both directions the colliders are rebuilt while the actor is kinematic. PhysX supports
    // triangle-mesh simulation shapes on a dynamic actor only in that state, so the flag goes on
    // before the rebuild and comes off after it.
    if (kinematic)
    {
        m_Actor->setRigidDynamicFlag(physx::PxRigidDynamicFlag::eKINEMATIC, true);
        if (inScene)
            BroadcastForceRecreateCollider();
    }
    else
    {
        if (inScene)
            BroadcastForceRecreateCollider();
        m_Actor->setRigidDynamicFlag(physx::PxRigidDynamicFlag::eKINEMATIC, false);
    }
    UpdateInterpolationNode();
    // Inertia is not computed for a kinematic body, so this has to run again once the body becomes
    // dynamic.
    UpdateMassDistribution();
    // The field takes what the actor reports, in case the kit did not accept the change.
    m_IsKinematic = (m_Actor->getRigidDynamicFlags() & physx::PxRigidDynamicFlag::eKINEMATIC) != 0;
    m_Flags &= ~kPoseFromTransform;
    if (!m_IsKinematic && m_Actor->getScene() != nullptr)
        m_Actor->wakeUp();
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // The applied copy is compared because a load changes m_CollisionDetection itself. The mode
    // takes effect through the shapes, so the colliders are made anew.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    ForEachShapeCollider([](Collider& collider) { collider.ReCreate(); });
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    // Works like the collision mode: compare with the applied copy, then rebuild the colliders.
    if (detect == m_AppliedDetectCollisions)
        return;
    m_DetectCollisions = m_AppliedDetectCollisions = detect;
    ForEachShapeCollider([](Collider& collider) { collider.ReCreate(); });
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation interpolation)
{
    m_Interpolate = static_cast<UInt8>(interpolation);
    UpdateInterpolationNode();
}

void Rigidbody::SetSolverIterationCount(int count)
{
    // The count lives on the actor alone, so without one this call has no effect. The limits are
    // those used in Create.
    if (m_Actor != nullptr)
        m_Actor->setSolverIterationCounts(static_cast<uint32_t>(std::min(std::max(count, 1), 255)), 1);
}

int Rigidbody::GetSolverIterationCount() const
{
    uint32_t position = 0, velocity = 0;
    if (m_Actor != nullptr)
        m_Actor->getSolverIterationCounts(position, velocity);
    return static_cast<int>(position);
}

void Rigidbody::SetSleepThreshold(float threshold)
{
    if (m_Actor != nullptr)
        m_Actor->setSleepThreshold(threshold);
}

float Rigidbody::GetSleepThreshold() const
{
    return m_Actor != nullptr ? m_Actor->getSleepThreshold() : 0.0f;
}

void Rigidbody::SetMaxAngularVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setMaxAngularVelocity(velocity);
}

float Rigidbody::GetMaxAngularVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxAngularVelocity() : 0.0f;
}

void Rigidbody::SetMaxDepenetrationVelocity(float velocity)
{
    if (m_Actor != nullptr)
        m_Actor->setMaxDepenetrationVelocity(velocity);
}

float Rigidbody::GetMaxDepenetrationVelocity() const
{
    return m_Actor != nullptr ? m_Actor->getMaxDepenetrationVelocity() : 0.0f;
}

// ---- mass distribution and constraints

void Rigidbody::ApplyMass()
{
    // An actor must exist. Automatic distribution derives the inertia from the mass, so everything
    // is redone; a tensor set by hand is kept and only the mass changes.
    m_Mass = ClampedMass(m_Mass);
    if (m_AutomaticMassDistribution)
        UpdateMassDistribution();
    else
        m_Actor->setMass(m_Mass);
    UpdateVehicle();
}

void Rigidbody::SetMass(float mass)
{
    m_Mass = ClampedMass(mass);
    if (m_Actor != nullptr)
        ApplyMass();
}

float Rigidbody::GetMass() const
{
    return m_Actor != nullptr ? m_Actor->getMass() : m_Mass;
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    // Forces do not move a kinematic body, so its inertia is left alone.
    if (m_IsKinematic)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    // The mass frame or tensor was set by hand and must not be overwritten by one computed from
    // the shapes.
    if (!m_AutomaticMassDistribution)
    {
        UpdateVehicle();
        return;
    }
    // Triggers carry no mass, so the search is for one shape that is not a trigger and stops
    // there.
    bool anySolid = false;
    {
        ShapeList shapes(*m_Actor);
        for (int i = 0; i < shapes.size() && !anySolid; ++i)
            anySolid = (shapes[i]->getFlags() & physx::PxShapeFlag::eTRIGGER_SHAPE) == 0;
    }
    if (anySolid)
    {
        // The final false keeps shapes that take no part in simulation out of the sum. The new
        // tensor gives frozen axes inertia again, which is why the constraints are applied after
        // it.
        physx::PxRigidBodyExt::setMassAndUpdateInertia(*m_Actor, m_Mass, nullptr, false);
        UpdateVehicle();
        if (m_Constraints != 0)
            ApplyConstraints();
        return;
    }
    // With no solid shape to compute from, the centre of mass goes to the body's origin with unit
    // inertia; the rotation of the mass frame is kept.
    m_Actor->setMass(m_Mass);
    m_Actor->setCMassLocalPose(physx::PxTransform(physx::PxVec3(), m_Actor->getCMassLocalPose().q));
    m_Actor->setMassSpaceInertiaTensor(physx::PxVec3(1.0f, 1.0f, 1.0f));
    if (m_Constraints != 0)
        ApplyConstraints();
    UpdateVehicle();
}

void Rigidbody::ApplyConstraints()
{
    Transform* transform = QueryTransform();
    if (m_Actor == nullptr || transform == nullptr)
        return;
    const int c = m_Constraints;
    const physx::PxTransform massFrame = m_Actor->getCMassLocalPose();
    const physx::PxTransform global = m_Actor->getGlobalPose();
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const physx::PxTransform fromTransform = ToPxPose(position, rotation);
    // Positions are compared at the centre of mass: where the simulation has it, and where it
    // would be if the body stood at its Transform.
    const physx::PxVec3 simulated = global.transform(massFrame.p);
    const physx::PxVec3 held = fromTransform.transform(massFrame.p);
    physx::PxVec3 velocity = m_Actor->getLinearVelocity();
    physx::PxVec3 target = simulated;
    const int positionBits[3] = {kFreezePositionX, kFreezePositionY, kFreezePositionZ};
    for (int axis = 0; axis < 3; ++axis)
    {
        // A frozen axis takes the Transform's coordinate and loses its velocity; a free axis keeps
        // both as simulated.
        if (c & positionBits[axis])
        {
            target[axis] = held[axis];
            velocity[axis] = 0.0f;
        }
    }
    if (!m_IsKinematic)
        m_Actor->setLinearVelocity(velocity, false);
    if (c & kFreezeRotation)
    {
        physx::PxVec3 inertia = m_Actor->getMassSpaceInertiaTensor();
        // The inertia is given along the axes of the mass frame, so the angular velocity is turned
        // into that frame, cleared axis by axis and turned back. The rotation bits therefore
        // freeze axes of the mass frame, not of the world.
        const physx::PxQuat frame = global.q * massFrame.q;
        physx::PxVec3 spin = frame.rotateInv(m_Actor->getAngularVelocity());
        const int rotationBits[3] = {kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ};
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            // PhysX takes zero inertia as infinite resistance about that axis: freezing X turns
            // (2, 3, 4) into (0, 3, 4). An axis already at zero is passed over, so a repeated call
            // writes nothing here.
            if ((c & rotationBits[axis]) && inertia[axis] > 0.0f)
            {
                inertia[axis] = 0.0f;
                spin[axis] = 0.0f;
                changed = true;
            }
        }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(inertia);
            if (!m_IsKinematic)
                m_Actor->setAngularVelocity(frame.rotate(spin), true);
        }
    }
    // Goes back from the centre of mass to the actor's origin. Take a centre of (0, 1, 0), no
    // rotation, Y frozen, the actor at (3, 5, 0) and the Transform at (0, 2, 0): simulated is (3,
    // 6, 0), held is (0, 3, 0), target is (3, 3, 0) and the origin becomes (3, 2, 0).
    m_Actor->setGlobalPose(physx::PxTransform(target - global.q.rotate(massFrame.p), global.q), false);
}

void Rigidbody::SetConstraints(int constraints)
{
    if (constraints == m_Constraints)
        return;
    // True when a bit that was set is now missing: old 6 and new 2 give 6 & ~2 = 4, so the body
    // wakes to use its new freedom. Adding bits does not wake it here.
    if (m_Constraints & ~constraints)
        WakeUp();
    m_Constraints = constraints;
    UpdateMassDistribution();
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    // Only the rotation bits change; frozen position axes stay frozen.
    SetConstraints(freeze ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~kFreezeRotation));
}

void Rigidbody::SetMassFrame(const physx::PxTransform& frame)
{
    m_Actor->setCMassLocalPose(frame);
}

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    // From here on UpdateMassDistribution no longer replaces the mass frame or inertia with
    // computed ones.
    m_AutomaticMassDistribution = false;
    if (m_Actor == nullptr)
        return;
    physx::PxTransform frame = m_Actor->getCMassLocalPose();
    frame.p = ToPx(centre);
    SetMassFrame(frame);
    UpdateVehicle();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getCMassLocalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_AutomaticMassDistribution = false;
    if (m_Actor == nullptr)
        return;
    physx::PxTransform frame = m_Actor->getCMassLocalPose();
    // Only the rotation of the frame changes; a centre of mass set earlier stays.
    frame.q = ToPx(rotation);
    SetMassFrame(frame);
    UpdateVehicle();
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getCMassLocalPose().q) : Quaternionf();
}

void Rigidbody::SetInertiaTensorOnActor(const Vector3f& tensor)
{
    // Written as a negated test so that NaN, which fails the comparisons, is refused too. One
    // unusable axis refuses the whole tensor: (0, 1, 1) reports the error and the actor keeps its
    // old values.
    if (!(tensor.x > kMinInertia && tensor.y > kMinInertia && tensor.z > kMinInertia))
    {
        PhysicsErrorString(kInertiaTensorError, GetInstanceID());
        return;
    }
    m_Actor->setMassSpaceInertiaTensor(ToPx(tensor));
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_AutomaticMassDistribution = false;
    if (m_Actor != nullptr)
        SetInertiaTensorOnActor(tensor);
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? FromPx(m_Actor->getMassSpaceInertiaTensor()) : Vector3f(1.0f, 1.0f, 1.0f);
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    if (m_Actor == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    // The centre is stored in the actor's space, and the actor's own pose, not the Transform's,
    // takes it to the world.
    return FromPx(m_Actor->getGlobalPose().transform(m_Actor->getCMassLocalPose().p));
}

void Rigidbody::SetDensity(float density)
{
    // The mass becomes density times the volume of the simulated shapes: a cube of side 2 at
    // density 3 gives 8 * 3 = 24. Triggers do not count.
    if (m_Actor != nullptr)
        physx::PxRigidBodyExt::updateMassAndInertia(*m_Actor, density, nullptr, false);
}

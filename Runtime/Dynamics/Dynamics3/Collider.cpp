/*
 * Keeps a collider's kit shape in step with its game object, on the actor of the nearest active
 * rigidbody or, where there is none, on a static actor made just for that shape. FinalizeCreate
 * picks the actor and places the shape, CreateShapeInternal fills in material, filter words and
 * flags, and Cleanup undoes both; a null m_Shape means nothing is built. Messages and setters then
 * edit the live shape or rebuild it. The shape's userData names the collider and a dynamic actor's
 * userData its rigidbody, which is how kit results lead back to engine objects.
 */
#include "Runtime/Dynamics/Dynamics3/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxExtensions.h"
#include "External/PhysX/PxFoundation.h"
#include "External/PhysX/PxMaterial.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxShape.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kCouldNotCreateActor = "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
const char* const kBadMatrix = "Infinity or nan floating point numbers appear when calculating matrices for collider.";
// Filter word 2: the body's collision detection and actor kind.
const UInt32 kStaticActorBit = 1;
const UInt32 kBodyActorBit = 2;
const UInt32 kContinuousBit = 4;
// Contains kContinuousBit (12 is 8 + 4), so a test for that bit matches both continuous modes.
const UInt32 kContinuousDynamicBits = 12;
const UInt32 kCollisionsDisabledBit = 16;
// What a shape is born with; ShapeFlagsFor narrows it once the shape and its actor can be looked
// at.
const UInt32 kAllShapeFlags =
    physx::PxShapeFlag::eSIMULATION_SHAPE | physx::PxShapeFlag::eSCENE_QUERY_SHAPE | physx::PxShapeFlag::eVISUALIZATION;

Collider* Receiver(void* receiver)
{
    // The pointer is read as a Component first, because a cast straight from void* to Collider
    // would skip any address adjustment between the two classes.
    return static_cast<Collider*>(static_cast<Orvik::Component*>(receiver));
}

void OnLayerChanged(void* receiver, int, MessageData&)
{
    Receiver(receiver)->SetupLayer();
}

void OnForceRecreate(void* receiver, int, MessageData&)
{
    Collider* collider = Receiver(receiver);
    if (collider->IsActive() && collider->GetEnabled())
        collider->Create(nullptr);
}

void OnTransformChanged(void* receiver, int, MessageData& data)
{
    Receiver(receiver)->TransformChanged(data.GetData<int>());
}

// Null means a static actor or none. Cleanup relies on this to tell a borrowed actor from one the
// collider made itself.
Rigidbody* BodyOfActor(const physx::PxRigidActor* actor)
{
    if (actor == nullptr || actor->getType() != physx::PxActorTypeFlag::eDYNAMIC_ACTOR)
        return nullptr;
    return static_cast<Rigidbody*>(actor->userData);
}

Rigidbody* ExactActiveBody(const Orvik::GameObject& go, const Rigidbody* ignore)
{
    // The lookup is by exact type, and a body on an inactive object counts as absent, so the
    // search goes on to the ancestors.
    Rigidbody* body = static_cast<Rigidbody*>(go.QueryComponentExactTypeImplementation(Rigidbody::GetClassIDStatic()));
    if (body == nullptr || body == ignore || !go.IsActive())
        return nullptr;
    return body;
}

bool IsFiniteMatrix(const Matrix4x4f& m)
{
    // Covers the three rows that hold rotation and position, plus the last diagonal element; the
    // rest of the bottom row is not looked at.
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            if (!std::isfinite(m.Get(row, column)))
                return false;
        }
    }
    return std::isfinite(m.Get(3, 3));
}
} // namespace

physx::PxTransform MatrixToPxPose(const Matrix4x4f& matrix)
{
    Quaternionf rotation;
    MatrixToQuaternion(matrix, rotation);
    // The kit accepts only unit quaternions in a pose, so the rotation is normalized after the
    // conversion. The position is the matrix's fourth column.
    return physx::PxTransform(physx::PxVec3(matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3)), ToPx(NormalizeSafe(rotation)));
}

UInt32 ContactReportBits(int supportedMessages)
{
    // The first bit wins when both are set: a mask of 3 gives 0x21C00. Both results leave the low
    // eight bits clear, because the layer shares this word.
    if (supportedMessages & 1)
        return 0x21C00;
    if (supportedMessages & 2)
        return 0x21400;
    return 0;
}

void SetShapeLocalPoseAndWakeUpActor(physx::PxShape& shape, physx::PxRigidActor& actor, const Matrix4x4f& matrix)
{
    shape.setLocalPose(MatrixToPxPose(matrix));
    // Moving a shape does not wake its actor, so a sleeping body would not react to the change.
    // The kit allows wakeUp only on a non-kinematic actor that is in a scene, hence the two tests.
    if (actor.getType() != physx::PxActorTypeFlag::eDYNAMIC_ACTOR || actor.getScene() == nullptr)
        return;
    physx::PxRigidDynamic& dynamic = static_cast<physx::PxRigidDynamic&>(actor);
    if ((dynamic.getRigidDynamicFlags() & physx::PxRigidDynamicFlag::eKINEMATIC) == 0)
        dynamic.wakeUp();
}

AABB getShapeWorldBounds(const physx::PxShape& shape)
{
    const physx::PxTransform pose = shape.getActor()->getGlobalPose() * shape.getLocalPose();
    // The inflation of 1.0 keeps the bounds exact, where the kit's default enlarges them slightly.
    // Extents are half sizes: a box from 0 to 4 has centre 2 and extent 2.
    const physx::PxBounds3 bounds = physx::PxGeometryQuery::getWorldBounds(shape.getGeometry().any(), pose, 1.0f);
    return AABB(FromPx(bounds.getCenter()), FromPx(bounds.getExtents()));
}

Collider::Collider(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Shape(nullptr), m_IgnoredColliders(kMemPhysics), m_ContactOffset(0.0f), m_IsTrigger(false), m_Enabled(true)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        m_ContactOffset = manager->GetDefaultContactOffset();
}

Collider::~Collider() {}

template <class TransferFunction> void Collider::Transfer(TransferFunction& transfer)
{
    // The order here is the layout of the data. Material and trigger are present only for the
    // types that support them, so changing either answer for a type changes what its stored data
    // must look like.
    Component::Transfer(transfer);
    if (SupportsMaterial())
        transfer.Transfer(m_Material, "m_Material", kMetaReferenceDisplay);
    if (SupportsTrigger())
        transfer.Transfer(m_IsTrigger, "m_IsTrigger", kMetaReferenceDisplay);
    transfer.Transfer(m_Enabled, "m_Enabled", static_cast<TransferMetaFlags>(0x101));
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Collider)

void Collider::RegisterClass()
{
    if (Object::ClassIDToRTTI(2) == nullptr)
        Component::RegisterClass();
    Object::RegisterClass(56, 2, "Collider", sizeof(Collider), nullptr, true, false);
}

void Collider::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(56, kLayerChanged, OnLayerChanged, kMessageParamNone);
    Orvik::GameObject::RegisterMessageHandler(56, kForceRecreateCollider, OnForceRecreate, kMessageParamNone);
    Orvik::GameObject::RegisterMessageHandler(56, kTransformChanged, OnTransformChanged, kMessageParamInt);
}

void RegisterClass_Collider()
{
    RegisterInitializeClassCallback(56, Collider::RegisterClass, Collider::InitializeClass, nullptr, Collider::CleanupClass);
}

// ---- finding the body and building the shape

Rigidbody* Collider::FindNewAttachedRigidbody(const Rigidbody* ignore) const
{
    // The collider's own object comes first, then each ancestor upwards, so the nearest body wins:
    // with bodies on both parent and grandparent, the parent's is taken. Null leads to a static
    // actor.
    Orvik::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return nullptr;
    if (Rigidbody* body = ExactActiveBody(*go, ignore))
        return body;
    Transform* transform = QueryTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr; parent = parent->GetParent())
    {
        if (Orvik::GameObject* parentObject = parent->GetGameObjectPtr())
        {
            if (Rigidbody* body = ExactActiveBody(*parentObject, ignore))
                return body;
        }
    }
    return nullptr;
}

Rigidbody* Collider::GetRigidbody() const
{
    // Answers from the actor the shape is attached to now, not from the hierarchy;
    // TransformChanged compares the two to notice a change of body.
    return m_Shape != nullptr ? BodyOfActor(m_Shape->getActor()) : nullptr;
}

bool Collider::HasActorRigidbody() const
{
    return GetRigidbody() != nullptr;
}

void Collider::FinalizeCreate(const physx::PxGeometry& geometry, const Rigidbody* ignore)
{
    // Without the kit (it did not start) there is nothing to attach to.
    if (GetDynamicsSDK() == nullptr)
        return;
    Rigidbody* body = FindNewAttachedRigidbody(ignore);
    if (body != nullptr)
    {
        // The body gets its turn to create first, since the shape can only be attached to an actor
        // that exists.
        body->Create(true);
        physx::PxRigidDynamic* actor = body->GetActor();
        if (actor == nullptr)
        {
            PhysicsErrorString(kCouldNotCreateActor, GetInstanceID());
            return;
        }
        const int mode = body->GetCollisionDetectionMode();
        actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eENABLE_CCD, mode == 1 || mode == 2);
        CreateShapeInternal(geometry, *actor, mode, !body->GetDetectCollisions());
        if (m_Shape == nullptr)
            return;
        Matrix4x4f relative;
        // The shape's pose is relative to the body's actor. If no finite one can be worked out,
        // the shape stays where createShape put it.
        if (GetRelativePositionAndRotation(body->GetTransform(), relative))
            m_Shape->setLocalPose(MatrixToPxPose(relative));
        // Triggers and kinematic bodies skip this. The null lets the kit derive the centre of mass
        // from the shapes, and the false leaves out shapes that do not simulate.
        if (body->GetAutomaticMassDistribution() && (m_Shape->getFlags() & physx::PxShapeFlag::eSIMULATION_SHAPE) &&
            !body->GetIsKinematic())
            physx::PxRigidBodyExt::setMassAndUpdateInertia(*actor, body->GetMass(), nullptr, false);
        return;
    }
    physx::PxPhysics* physics = GetDynamicsSDK();
    physx::PxRigidStatic* actor = physics != nullptr ? physics->createRigidStatic(physx::PxTransform()) : nullptr;
    if (actor == nullptr)
    {
        PhysicsErrorString(kCouldNotCreateActor, GetInstanceID());
        return;
    }
    actor->userData = nullptr;
    CreateShapeInternal(geometry, *actor, 0, false);
    if (m_Shape == nullptr)
    {
        // The kit refused the geometry: the actor made for it goes too.
        actor->release();
        return;
    }
    // The pose is set before the actor enters the scene; the other way round it would first appear
    // at the origin and then jump.
    FetchPoseFromTransform();
    if (physx::PxScene* scene = GetDynamicsScene())
        scene->addActor(*actor);
    if (Orvik::GameObject* go = GetGameObjectPtr())
        SupportedMessagesDidChange(go->GetSupportedMessages());
}

physx::PxMaterial* Collider::GetPxMaterial() const
{
    // Null when no material is assigned; both callers then fall back to the kit's first material.
    PhysicMaterial* material = dynamic_pptr_cast<PhysicMaterial*>(m_Material);
    return material != nullptr ? material->GetPxMaterial() : nullptr;
}

UInt32 Collider::ShapeFlagsFor(UInt32 flags, bool trigger) const
{
    using physx::PxShapeFlag;
    // The kit does not allow a shape to be simulated and a trigger at once, so one flag goes as
    // the other comes. Queries still find triggers.
    if (trigger)
        return (flags & ~PxShapeFlag::eSIMULATION_SHAPE) | PxShapeFlag::eSCENE_QUERY_SHAPE | PxShapeFlag::eTRIGGER_SHAPE;
    bool simulate = true;
    if (m_Shape != nullptr)
    {
        const physx::PxRigidActor* actor = m_Shape->getActor();
        const physx::PxGeometryType::Enum type = m_Shape->getGeometryType();
        // The kit cannot simulate triangle meshes or height fields on a moving, non-kinematic
        // body, so there they serve queries only. The kinematic flag is read at the time of the
        // call, so the flags must be worked out again when it changes.
        if (actor->getType() == physx::PxActorTypeFlag::eDYNAMIC_ACTOR &&
            (static_cast<const physx::PxRigidDynamic*>(actor)->getRigidDynamicFlags() & physx::PxRigidDynamicFlag::eKINEMATIC) == 0 &&
            (type == physx::PxGeometryType::eTRIANGLEMESH || type == physx::PxGeometryType::eHEIGHTFIELD))
            simulate = false;
    }
    flags = simulate ? (flags | PxShapeFlag::eSIMULATION_SHAPE) : (flags & ~PxShapeFlag::eSIMULATION_SHAPE);
    return (flags & ~PxShapeFlag::eTRIGGER_SHAPE) | PxShapeFlag::eSCENE_QUERY_SHAPE;
}

void Collider::CreateShapeInternal(const physx::PxGeometry& geometry, physx::PxRigidActor& actor, int mode, bool disableCollisions)
{
    physx::PxPhysics* physics = GetDynamicsSDK();
    if (physics == nullptr)
        return;
    physx::PxMaterial* material = GetPxMaterial();
    if (material == nullptr)
        physics->getMaterials(&material, 1, 0);
    // Lets every kind of kit error through, so that a refused geometry is reported.
    physics->getFoundation().setErrorLevel(~0u);
    m_Shape = actor.createShape(geometry, &material, 1, kAllShapeFlags);
    if (m_Shape == nullptr)
        return;
    m_Shape->userData = this;
    // Has to follow the assignment of m_Shape, because ShapeFlagsFor reads the shape's type and
    // actor through it.
    const UInt32 flags = ShapeFlagsFor(m_Shape->getFlags(), m_IsTrigger);

    UInt32 low = 0, high = 0;
    SelfPointerToWords(low, high);
    Orvik::GameObject* go = GetGameObjectPtr();
    int supported = go != nullptr ? go->GetSupportedMessages() : 0;
    const bool onBody = actor.getType() == physx::PxActorTypeFlag::eDYNAMIC_ACTOR;
    // The body's object adds its messages to the collider's own, so contacts are reported if
    // either of them listens.
    if (Rigidbody* body = BodyOfActor(&actor))
    {
        if (Orvik::GameObject* bodyObject = body->GetGameObjectPtr())
            supported |= bodyObject->GetSupportedMessages();
    }
    // Layer in the low eight bits, report bits above: layer 8 with message bit 1 gives 0x21C08.
    const UInt32 word0 = (go != nullptr ? static_cast<UInt32>(go->GetLayer()) & 0xFF : 0) | ContactReportBits(supported);
    // Example: mode 2 on a body with collisions disabled gives 12 + 2 + 16 = 30.
    UInt32 word2 = mode == 1 ? kContinuousBit : (mode == 2 ? kContinuousDynamicBits : 0);
    word2 |= onBody ? kBodyActorBit : kStaticActorBit;
    if (disableCollisions)
        word2 |= kCollisionsDisabledBit;
    m_Shape->setSimulationFilterData(physx::PxFilterData(word0, low, word2, high));
    // On a vehicle's body the shape carries the vehicle's index, so that its
    // wheels' rays pass through it from the start.
    UInt32 queryWord2 = 0;
    // The index is stored plus one in the upper half, so that 0 can mean no vehicle: index 0
    // becomes 0x10000, index 2 becomes 0x30000.
    if (Rigidbody* body = BodyOfActor(&actor))
        queryWord2 = body->m_VehicleIndex >= 0 ? static_cast<UInt32>(body->m_VehicleIndex + 1) << 16 : 0;
    m_Shape->setQueryFilterData(physx::PxFilterData(word0, low, queryWord2, high));
    m_Shape->setFlags(flags);
    m_Shape->setRestOffset(0.0f);
    // Without a physics manager there is no default to give: the kit's stays.
    if (m_ContactOffset > 0.0f)
        m_Shape->setContactOffset(m_ContactOffset);
    SetDisableCollision(disableCollisions);
}

void Collider::SetDisableCollision(bool disable)
{
    if (m_Shape == nullptr)
        return;
    physx::PxFilterData data = m_Shape->getSimulationFilterData();
    data.word2 = disable ? (data.word2 | kCollisionsDisabledBit) : (data.word2 & ~kCollisionsDisabledBit);
    m_Shape->setSimulationFilterData(data);
}

void Collider::Cleanup()
{
    if (m_Shape == nullptr)
        return;
    physx::PxShape* shape = m_Shape;
    // Cleared before the kit lets go, so that code reached during the release already finds no
    // shape.
    m_Shape = nullptr;
    physx::PxRigidActor* actor = shape->getActor();
    // A body's actor belongs to the Rigidbody and may carry other shapes, so only this shape
    // leaves it, waking whatever it touched. A static actor was made for this shape alone and is
    // released along with it.
    if (BodyOfActor(actor) != nullptr)
        actor->detachShape(*shape, true);
    else
        actor->release();
}

void Collider::ReCreate()
{
    // A collider without a shape may be inactive or disabled, so a rebuild must not give it one.
    if (m_Shape == nullptr)
        return;
    Cleanup();
    Create(nullptr);
}

void Collider::CreatePhysXObjIfNeeded()
{
    // Does nothing when a shape exists, so it can be called repeatedly.
    if (m_Shape == nullptr && IsActive() && m_Enabled)
        Create(nullptr);
}

void Collider::RecreateCollider(const Rigidbody* ignore)
{
    // Unlike CreatePhysXObjIfNeeded, this calls Create even when a shape is there, and names a
    // body to pass over.
    if (IsActive() && m_Enabled)
        Create(ignore);
}

void Collider::CreateWithoutIgnoreAttach()
{
    if (IsActive() && m_Enabled)
        Create(nullptr);
}

void Collider::RigidbodyMassDistributionChanged()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

// ---- lifecycle

void Collider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Component::AwakeFromLoad(mode);
    Orvik::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || !m_Enabled)
    {
        Cleanup();
        return;
    }
    // The trigger setter brings the body's mass up to date; a second update
    // straight after changes nothing unless constraints pull the pose back.
    bool massUpToDate = false;
    if (m_Shape != nullptr)
    {
        // Loading writes the fields directly, so the stored values go through the setters again to
        // reach the live shape. The test keeps SetMaterial from logging an error for types without
        // a material.
        if (SupportsMaterial())
            SetMaterial(m_Material);
        SetIsTrigger(m_IsTrigger);
        massUpToDate = m_Shape != nullptr;
    }
    CreatePhysXObjIfNeeded();
    if (Rigidbody* body = GetRigidbody())
    {
        // A shape built just now did not pass through the trigger setter, so its body is updated
        // here.
        if (!massUpToDate || body->GetConstraints() != 0)
            body->UpdateMassDistribution();
    }
}

void Collider::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    // Stored before the rebuild because CreatePhysXObjIfNeeded reads it; when disabling, only the
    // cleanup has an effect.
    m_Enabled = enabled;
    Cleanup();
    CreatePhysXObjIfNeeded();
}

void Collider::DropIgnorePairs()
{
    // Removes this collider from the others' lists, where its pointer would otherwise dangle after
    // destruction. Only colliders in this list are reached, so a pair must be entered on both
    // sides. The list does not change during the walk, because a collider never holds itself.
    for (Collider* other : m_IgnoredColliders)
        other->IgnoreCollision(*this, false);
    m_IgnoredColliders.clear();
}

void Collider::Deactivate(Orvik::DeactivateOperation operation)
{
    // The ignore pairs go as well, so they have to be set again after the object is reactivated.
    Cleanup();
    DropIgnorePairs();
    Component::Deactivate(operation);
}

void Collider::MainThreadCleanup()
{
    Cleanup();
    DropIgnorePairs();
    Component::MainThreadCleanup();
}

void Collider::IgnoreCollision(Collider& other, bool ignore)
{
    if (&other == this)
        return;
    Collider* target = &other;
    // The list is kept sorted by address and free of duplicates, which ShouldIgnoreCollision's
    // binary search depends on. Adding a present entry or removing an absent one does nothing.
    // Only this collider's list is edited.
    auto at = std::lower_bound(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), target);
    const bool present = at != m_IgnoredColliders.end() && *at == target;
    if (ignore && !present)
        m_IgnoredColliders.insert(at, target);
    else if (!ignore && present)
        m_IgnoredColliders.erase(at);
}

bool Collider::ShouldIgnoreCollision(const Collider& other) const
{
    Collider* target = const_cast<Collider*>(&other);
    return std::binary_search(m_IgnoredColliders.begin(), m_IgnoredColliders.end(), target);
}

void Collider::SetMaterial(const PPtr<PhysicMaterial>& material)
{
    if (!SupportsMaterial())
    {
        PhysicsErrorString(
            (std::string("Setting the Material property is not supported for Colliders of type ") + GetClassName() + ".").c_str(),
            GetInstanceID());
        return;
    }
    // Kept even without a shape; CreateShapeInternal picks it up when one is built.
    m_Material = material;
    if (m_Shape == nullptr)
        return;
    physx::PxMaterial* kitMaterial = GetPxMaterial();
    if (kitMaterial == nullptr)
    {
        if (physx::PxPhysics* physics = GetDynamicsSDK())
            physics->getMaterials(&kitMaterial, 1, 0);
    }
    if (kitMaterial != nullptr)
        m_Shape->setMaterials(&kitMaterial, 1);
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    if (m_Shape == nullptr)
        return;
    m_Shape->setFlags(ShapeFlagsFor(m_Shape->getFlags(), trigger));
    // Switching the trigger changes whether the shape simulates, and with it which shapes count
    // towards the body's mass.
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

void Collider::SetContactOffset(float offset)
{
    if (m_Shape == nullptr)
        return;
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(offset > 0.0f))
    {
        PhysicsErrorString("Contact offset must be greater than zero", GetInstanceID());
        return;
    }
    m_ContactOffset = offset;
    m_Shape->setContactOffset(offset);
}

void Collider::SetupLayer()
{
    if (m_Shape == nullptr)
        return;
    Orvik::GameObject* go = GetGameObjectPtr();
    const UInt32 layer = go != nullptr ? static_cast<UInt32>(go->GetLayer()) & 0xFF : 0;
    physx::PxFilterData simulation = m_Shape->getSimulationFilterData();
    physx::PxFilterData query = m_Shape->getQueryFilterData();
    // Only the layer byte is replaced: 0x21C08 moved to layer 10 becomes 0x21C0A. Each word 2 is
    // carried over separately, since the simulation data keeps collision modes there and the query
    // data the vehicle index.
    const UInt32 word0 = (simulation.word0 & ~0xFFu) | layer;
    UInt32 low = 0, high = 0;
    SelfPointerToWords(low, high);
    m_Shape->setSimulationFilterData(physx::PxFilterData(word0, low, simulation.word2, high));
    m_Shape->setQueryFilterData(physx::PxFilterData(word0, low, query.word2, high));
}

void Collider::SupportedMessagesDidChange(int mask)
{
    // On a body the report bits combine two objects' messages, and a mask from one of them would
    // overwrite the other's share, so only static colliders are handled.
    if (m_Shape == nullptr || BodyOfActor(m_Shape->getActor()) != nullptr)
        return;
    physx::PxFilterData data = m_Shape->getSimulationFilterData();
    data.word0 = (data.word0 & 0xFF) | ContactReportBits(mask);
    m_Shape->setSimulationFilterData(data);
}

// ---- following the transform

void Collider::GetPositionAndRotation(const Transform& transform, Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    // Scale is left out, because a kit pose consists of position and rotation only.
    matrix.SetTR(position, rotation);
}

void Collider::TransformChanged(int mask)
{
    if ((mask & kChangedParent) == 0 || m_Shape == nullptr)
        return;
    // Only a new parent can change which body is nearest, and a move that ends under the same body
    // keeps the existing shape.
    if (FindNewAttachedRigidbody(nullptr) != GetRigidbody())
        ReCreate();
}

void Collider::FetchPoseFromTransform()
{
    // Moves the whole actor, which suits a collider with its own static actor; on a body it would
    // move the body and every other shape on it.
    Transform* transform = QueryTransform();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const physx::PxTransform pose = ToPxPose(position, rotation);
    // Infinite or NaN values and rotations that are not of unit length end here, and the actor
    // keeps its previous pose.
    if (!pose.isValid())
    {
        PhysicsErrorString(kBadMatrix, GetInstanceID());
        return;
    }
    m_Shape->getActor()->setGlobalPose(pose, true);
}

bool Collider::GetRelativePositionAndRotation(const Transform& bodyTransform, Matrix4x4f& matrix) const
{
    Transform* own = QueryTransform();
    if (own == nullptr)
        return false;
    Matrix4x4f world;
    GetPositionAndRotation(*own, world);
    // Actors have no scale, so the offset must stay in world units: a collider 3 units from a body
    // scaled by 2 is placed at 3, where the scaled inverse would give 1.5.
    const Matrix4x4f toBody = bodyTransform.GetWorldToLocalMatrixNoScale();
    MultiplyMatrices4x4REF(&toBody, &world, &matrix);
    // The output already holds the bad values at this point, so a caller must not use the matrix
    // after a false result.
    if (!IsFiniteMatrix(matrix))
    {
        PhysicsErrorString(kBadMatrix, GetInstanceID());
        return false;
    }
    return true;
}

void Collider::GetPositionAndRotationUtility(const Transform& transform, const Vector3f& centre, Matrix4x4f& matrix) const
{
    // The centre is a local point and is affected by the scale: (1, 0, 0) on an unrotated
    // transform at the origin with scale 2 ends at (2, 0, 0).
    matrix.SetTR(transform.TransformPoint(centre), transform.GetRotation());
}

void Collider::FetchPoseFromTransformUtility(const Vector3f& centre)
{
    Transform* transform = QueryTransform();
    if (m_Shape == nullptr || transform == nullptr)
        return;
    // The centre goes into the actor's pose and not the shape's local one, so this too is meant
    // for a collider with its own actor.
    const physx::PxTransform pose = ToPxPose(transform->TransformPoint(centre), transform->GetRotation());
    if (!pose.isValid())
    {
        PhysicsErrorString(kBadMatrix, GetInstanceID());
        return;
    }
    m_Shape->getActor()->setGlobalPose(pose, true);
}

// ---- queries

AABB Collider::GetBounds()
{
    // Without a shape the result is a box of zero size at the transform's position, or at the
    // origin if there is no transform.
    if (m_Shape != nullptr)
        return getShapeWorldBounds(*m_Shape);
    Transform* transform = QueryTransform();
    return AABB(transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

void Collider::ClosestPointOnBounds(const Vector3f& point, Vector3f& closest, float& sqrDistance)
{
    sqrDistance = std::numeric_limits<float>::infinity();
    if (m_Shape != nullptr)
    {
        // Measures to the axis-aligned box, not to the surface, so the point found can lie off a
        // rotated or round shape.
        CalculateClosestPoint(point, getShapeWorldBounds(*m_Shape), closest, sqrDistance);
        return;
    }
    Transform* transform = QueryTransform();
    closest = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    sqrDistance = SqrMagnitude(point - closest);
}

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit)
{
    if (m_Shape == nullptr)
        return false;
    // An infinite reach becomes the largest finite float, so the kit calculates with an ordinary
    // number.
    if (maxDistance == std::numeric_limits<float>::infinity())
        maxDistance = 3.4028235e38f;
    const physx::PxTransform pose = m_Shape->getActor()->getGlobalPose() * m_Shape->getLocalPose();
    physx::PxRaycastHit kitHit;
    // Preset to an index no mesh reaches, so that PxToRaycastHit reports no triangle unless the
    // kit fills one in.
    kitHit.faceIndex = 0xFFFFFFFFu;
    kitHit.distance = 3.4028235e38f;
    const uint32_t count = physx::PxGeometryQuery::raycast(ToPx(ray.GetOrigin()), ToPx(ray.GetDirection()), m_Shape->getGeometry().any(),
                                                           pose, maxDistance, 15, 1, &kitHit);
    // A ray that starts inside a solid shape is reported at distance 0, which counts as a miss
    // here.
    if (count == 0 || !(kitHit.distance > 0.0f))
        return false;
    // The geometry query knows nothing of shapes or actors, so both are filled in by hand; the
    // conversion needs the shape to find the collider and the triangle.
    kitHit.shape = m_Shape;
    kitHit.actor = m_Shape->getActor();
    PxToRaycastHit(kitHit, hit);
    return true;
}

void Collider::SelfPointerToWords(UInt32& low, UInt32& high) const
{
    // Example: address 0x7F0012345678 gives low 0x12345678 and high 0x7F00. Filter words 1 and 3
    // carry these halves.
    const uint64_t address = reinterpret_cast<uintptr_t>(this);
    low = static_cast<UInt32>(address & 0xFFFFFFFFu);
    high = static_cast<UInt32>(address >> 32);
}

Collider* Collider::WordsToPointer(UInt32 low, UInt32 high)
{
    // Exact reverse of SelfPointerToWords. The result is usable only while that collider still
    // exists.
    return reinterpret_cast<Collider*>(static_cast<uintptr_t>((static_cast<uint64_t>(high) << 32) | low));
}

void PxToRaycastHit(const physx::PxRaycastHit& kitHit, RaycastHit& hit)
{
    // CreateShapeInternal stored the pointer as a Collider, so it must be read back as exactly
    // that type.
    hit.collider = kitHit.shape != nullptr ? static_cast<Collider*>(kitHit.shape->userData) : nullptr;
    hit.point = FromPx(kitHit.position);
    hit.normal = FromPx(kitHit.normal);
    hit.distance = kitHit.distance;
    // The kit's triangle is named by the mesh's own triangle it was cooked from.
    hit.triangleIndex = 0xFFFFFFFFu;
    physx::PxTriangleMeshGeometry mesh;
    // Cooking may reorder triangles, so the index goes through the remap table: if entry 0 holds
    // 5, face 0 is reported as 5. Shapes that are not triangle meshes, and the preset index, fail
    // these tests and keep 0xFFFFFFFF.
    if (kitHit.shape != nullptr && kitHit.shape->getTriangleMeshGeometry(mesh) && mesh.triangleMesh != nullptr &&
        kitHit.faceIndex < mesh.triangleMesh->getNbTriangles())
        hit.triangleIndex = mesh.triangleMesh->getTrianglesRemap()[kitHit.faceIndex];
    hit.barycentric = Vector2f(kitHit.u, kitHit.v);
}

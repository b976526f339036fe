/*
 * Implements shapes and rigid actors of a physics interface on top of Bullet. An actor's
 * KitRigidCore holds its pose, mass, flags and a circular list of shapes; setters check their
 * input, store it and pass on what Bullet needs. Changes to shapes or to the mass frame go through
 * SyncLibrary, which rebuilds a dynamic actor's compound from its simulation shapes and gives the
 * other shapes collision objects of their own. Entering the world takes two steps: AddToWorld
 * queues the actor with its scene, and EnterWorld adds its objects to Bullet's world.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btAlignedAllocator.h>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitLibrary.h"
#include "External/PhysX/KitObjects.h"

namespace physx
{
namespace
{
// Exact comparison, without a tolerance. A NaN is unequal even to itself, so a pose holding one
// does not pass as unchanged and goes on to the setter's validity check. The quaternions q and -q
// count as different, which costs a repeated update and nothing else.
bool SamePose(const PxTransform& a, const PxTransform& b)
{
    return a.p == b.p && a.q.x == b.q.x && a.q.y == b.q.y && a.q.z == b.q.z && a.q.w == b.q.w;
}

// Compares meshes and height fields by pointer, not by content. A kind not listed counts as
// different, so setGeometry then does the full update.
bool SameGeometry(const PxGeometryHolder& a, const PxGeometryHolder& b)
{
    if (a.getType() != b.getType())
        return false;
    switch (a.getType())
    {
    case PxGeometryType::eBOX:
        return a.box().halfExtents == b.box().halfExtents;
    case PxGeometryType::eSPHERE:
        return a.sphere().radius == b.sphere().radius;
    case PxGeometryType::eCAPSULE:
        return a.capsule().radius == b.capsule().radius && a.capsule().halfHeight == b.capsule().halfHeight;
    case PxGeometryType::eHEIGHTFIELD:
        return a.heightField().heightField == b.heightField().heightField && a.heightField().heightScale == b.heightField().heightScale &&
               a.heightField().rowScale == b.heightField().rowScale && a.heightField().columnScale == b.heightField().columnScale &&
               a.heightField().heightFieldFlags == b.heightField().heightFieldFlags;
    case PxGeometryType::eCONVEXMESH:
        return a.convexMesh().convexMesh == b.convexMesh().convexMesh && a.convexMesh().scale.scale == b.convexMesh().scale.scale;
    case PxGeometryType::eTRIANGLEMESH:
        return a.triangleMesh().triangleMesh == b.triangleMesh().triangleMesh &&
               a.triangleMesh().scale.scale == b.triangleMesh().scale.scale && a.triangleMesh().meshFlags == b.triangleMesh().meshFlags;
    default:
        return false;
    }
}

// A body's maximum angular velocity and maximum depenetration velocity until
// they are set.
const float kDefaultMaxAngularVelocity = 7.0f;
// The largest float stands for no limit.
const float kDefaultMaxDepenetrationVelocity = std::numeric_limits<float>::max();
// Bullet keeps a margin inside a box's faces; it never exceeds half the
// smallest half extent.
const float kBoxMargin = 0.04f;

// Totals of what was created, not of what exists: destruction does not lower them. A shape counts
// once it is built and linked, an actor as soon as its core is constructed.
std::atomic<unsigned long long> s_ShapesCreated(0);
std::atomic<unsigned long long> s_ActorsCreated(0);

// Zero passes; NaN, infinities and values below zero do not.
bool IsNonNegativeFinite(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}
} // namespace

unsigned long long GetKitShapesCreated()
{
    return s_ShapesCreated.load();
}

unsigned long long GetKitActorsCreated()
{
    return s_ActorsCreated.load();
}

// ---- shapes

KitShape::KitShape(KitRigidCore& actor, const PxGeometryHolder& geometry, PxMaterial* material, PxShapeFlags flags)
    : m_Actor(actor), m_ActorLink(this), m_Geometry(geometry), m_Flags(flags), m_Material(material)
{
    // Paired with the removal in the destructor, so a shape whose library shape cannot be built
    // still gives its geometry back when it is deleted.
    KitAddGeometryUser(m_Geometry);
}

KitShape::~KitShape()
{
    // The scene is told to forget the shape while its library objects still exist. The collision
    // object is deleted before the collision shape it points to.
    KitRemoveGeometryUser(m_Geometry);
    if (m_Actor.m_Scene != nullptr)
        m_Actor.m_Scene->ForgetShape(*this);
    LibraryDelete(m_Object);
    LibraryDelete(m_LibraryShape);
}

PxRigidActor* KitShape::getActor() const
{
    return &m_Actor.m_Self;
}

// As in the four getters below, a shape of another kind returns false and leaves the caller's
// geometry as it was.
bool KitShape::getBoxGeometry(PxBoxGeometry& geometry) const
{
    if (m_Geometry.getType() != PxGeometryType::eBOX)
        return false;
    geometry = m_Geometry.box();
    return true;
}

bool KitShape::getSphereGeometry(PxSphereGeometry& geometry) const
{
    if (m_Geometry.getType() != PxGeometryType::eSPHERE)
        return false;
    geometry = m_Geometry.sphere();
    return true;
}

bool KitShape::getCapsuleGeometry(PxCapsuleGeometry& geometry) const
{
    if (m_Geometry.getType() != PxGeometryType::eCAPSULE)
        return false;
    geometry = m_Geometry.capsule();
    return true;
}

bool KitShape::getConvexMeshGeometry(PxConvexMeshGeometry& geometry) const
{
    if (m_Geometry.getType() != PxGeometryType::eCONVEXMESH)
        return false;
    geometry = m_Geometry.convexMesh();
    return true;
}

bool KitShape::getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const
{
    if (m_Geometry.getType() != PxGeometryType::eTRIANGLEMESH)
        return false;
    geometry = m_Geometry.triangleMesh();
    return true;
}

// Builds the Bullet shape from m_Geometry and replaces the old one only after the new one exists,
// so a failure leaves the shape as it was. A separate collision object is pointed at the new shape
// here; a compound still refers to the old one until SyncLibrary rebuilds it, so a caller changing
// a live shape has to call that next.
bool KitShape::BuildLibraryShape()
{
    btCollisionShape* built = nullptr;
    switch (m_Geometry.getType())
    {
    case PxGeometryType::eBOX:
    {
        const PxVec3& h = m_Geometry.box().halfExtents;
        btBoxShape* box = LibraryNew<btBoxShape>(btVector3(h.x, h.y, h.z));
        // The margin shrinks with thin boxes: half extents of 0.05, 1 and 1 give 0.025 in place of
        // 0.04.
        if (box != nullptr)
            box->setMargin(std::min(kBoxMargin, 0.5f * std::min(h.x, std::min(h.y, h.z))));
        built = box;
        break;
    }
    case PxGeometryType::eSPHERE:
        built = LibraryNew<btSphereShape>(m_Geometry.sphere().radius);
        break;
    case PxGeometryType::eCAPSULE:
        // Bullet's capsule along X takes the full length between the centres of its two end
        // spheres, hence twice the half height. Radius 0.5 and half height 1 give 2 here and 3
        // from tip to tip.
        built = LibraryNew<btCapsuleShapeX>(m_Geometry.capsule().radius, 2.0f * m_Geometry.capsule().halfHeight);
        break;
    case PxGeometryType::eHEIGHTFIELD:
        built = KitBuildHeightFieldShape(m_Geometry.heightField());
        break;
    case PxGeometryType::eCONVEXMESH:
        built = KitBuildConvexMeshShape(m_Geometry.convexMesh());
        break;
    case PxGeometryType::eTRIANGLEMESH:
        built = KitBuildTriangleMeshShape(m_Geometry.triangleMesh());
        break;
    default:
        break;
    }
    if (built == nullptr)
        return false;
    LibraryDelete(m_LibraryShape);
    m_LibraryShape = built;
    // The step from the shape's frame to the frame of the Bullet shape, which differs for height
    // fields alone. PlaceShapeObjects multiplies it in.
    m_LibraryOffset =
        m_Geometry.getType() == PxGeometryType::eHEIGHTFIELD ? PxTransform(KitHeightFieldCentre(m_Geometry.heightField())) : PxTransform();
    if (m_Object != nullptr)
        m_Object->setCollisionShape(built);
    return true;
}

bool KitShape::IsCompoundChild() const
{
    // A triangle mesh takes part in a dynamic actor's simulation only while
    // the actor is kinematic; on a moving body it answers queries alone.
    if (m_Geometry.getType() == PxGeometryType::eTRIANGLEMESH && m_Actor.m_Dynamic && !m_Actor.IsKinematic())
        return false;
    return m_Actor.m_Dynamic && (m_Flags & PxShapeFlag::eSIMULATION_SHAPE) != 0;
}

// Replaces the geometry by another of the same kind. BuildLibraryShape reads m_Geometry, so the
// new value is stored first and the old one put back if the build fails.
void KitShape::setGeometry(const PxGeometry& geometry)
{
    PxGeometryHolder holder;
    if (geometry.getType() != m_Geometry.getType() || !holder.storeAny(geometry) || !holder.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setGeometry: the geometry is not valid or not of the shape's kind.");
        return;
    }
    // The same geometry again changes nothing in the simulation library.
    if (SameGeometry(holder, m_Geometry))
        return;
    PxGeometryHolder old = m_Geometry;
    m_Geometry = holder;
    if (!BuildLibraryShape())
    {
        m_Geometry = old;
        return;
    }
    // The new user is added before the old one is removed. When both name the same mesh, for
    // example at another scale, the mesh keeps a user throughout.
    KitAddGeometryUser(holder);
    KitRemoveGeometryUser(old);
    m_Actor.SyncLibrary();
}

void KitShape::setLocalPose(const PxTransform& pose)
{
    // The pose held is valid: the same one again changes nothing.
    if (SamePose(pose, m_LocalPose))
        return;
    if (!pose.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setLocalPose: the pose is not valid.");
        return;
    }
    m_LocalPose = pose;
    m_Actor.SyncLibrary();
}

void KitShape::setFlags(PxShapeFlags flags)
{
    // Checked against the whole new set of flags, which gives setFlag an order to follow. To turn
    // a simulation shape into a trigger, clear eSIMULATION_SHAPE first and then set
    // eTRIGGER_SHAPE; the other way round the first call is refused.
    if ((flags & PxShapeFlag::eSIMULATION_SHAPE) && (flags & PxShapeFlag::eTRIGGER_SHAPE))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setFlags: a shape cannot be a simulation shape and a trigger at once.");
        return;
    }
    if (m_Geometry.getType() == PxGeometryType::eHEIGHTFIELD && m_Actor.m_Dynamic && (flags & PxShapeFlag::eSIMULATION_SHAPE))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setFlags: a height field takes part in the simulation on static actors only.");
        return;
    }
    if (flags == m_Flags)
        return;
    m_Flags = flags;
    // Counted up on a real change only, after the early return above.
    ++m_FilterRevision;
    m_Actor.SyncLibrary();
}

void KitShape::setFlag(PxShapeFlag::Enum flag, bool value)
{
    setFlags(value ? (m_Flags | flag) : (m_Flags & ~static_cast<PxShapeFlags>(flag)));
}

// A shape has one material: the first of the array is used and the others are ignored.
void KitShape::setMaterials(PxMaterial* const* materials, uint16_t count)
{
    if (materials == nullptr || count == 0 || materials[0] == nullptr)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setMaterials: a shape needs a material.");
        return;
    }
    if (materials[0] == m_Material)
        return;
    m_Material = materials[0];
    m_Actor.SyncLibrary();
}

uint32_t KitShape::getMaterials(PxMaterial** buffer, uint32_t size) const
{
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = m_Material;
    return 1;
}

// The contact offset has to stay above the rest offset at every step, so the order of calls
// matters when both change. From 0.02 and 0 to 0.1 and 0.05, the contact offset goes first,
// because a rest offset of 0.05 is refused while the contact offset is 0.02. When both go down,
// the rest offset goes first.
void KitShape::setContactOffset(float offset)
{
    if (!std::isfinite(offset) || offset <= m_RestOffset)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setContactOffset: %f is not finite and above the rest offset.", offset);
        return;
    }
    m_ContactOffset = offset;
}

void KitShape::setRestOffset(float offset)
{
    if (!std::isfinite(offset) || offset >= m_ContactOffset)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setRestOffset: %f is not finite and below the contact offset.", offset);
        return;
    }
    m_RestOffset = offset;
}

// ---- what both kinds of actor share

KitRigidCore::KitRigidCore(KitPhysics& physics, PxRigidActor& self, bool dynamic, const PxTransform& pose)
    : m_Physics(physics), m_Self(self), m_Dynamic(dynamic), m_PhysicsLink(this), m_SceneLink(this), m_EnteringLink(this), m_Pose(pose),
      m_MaxAngularVelocity(kDefaultMaxAngularVelocity), m_MaxDepenetrationVelocity(kDefaultMaxDepenetrationVelocity)
{
    // Static actors stop after this line: they have no body or compound, and their shapes stand in
    // the world as separate collision objects.
    s_ActorsCreated.fetch_add(1);
    if (!dynamic)
        return;
    // The first argument leaves out Bullet's bounding tree over the children; the second reserves
    // no room for them.
    m_Compound = LibraryNew<btCompoundShape>(false, 0);
    if (m_Compound == nullptr)
        return;
    // An empty compound is a point to Bullet's broad phase: a body keeps its
    // one compound from the first shape to the last.
    btRigidBody::btRigidBodyConstructionInfo info(m_Mass, nullptr, m_Compound, ToLibrary(m_Inertia));
    // Placed at its mass frame from the start.
    info.m_startWorldTransform = ToLibrary(m_Pose * m_MassFrame);
    // The kit's scene applies the damping itself (a rate, not the library's
    // fraction kept per second).
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    info.m_friction = 0.5f;
    m_Body = LibraryNew<btRigidBody>(info);
    if (m_Body == nullptr)
        return;
    // The body's user pointer is the PxRigidActor, while a separate shape object's is its
    // KitShape. Code that reads one back has to know which of the two it holds.
    m_Body->setUserPointer(&self);
    // The threshold is an energy per unit of mass, v * v / 2, and Bullet wants a speed: 0.02
    // becomes 0.2. The same number serves for linear and angular speed.
    const float speed = std::sqrt(2.0f * m_SleepThreshold);
    m_Body->setSleepingThresholds(speed, speed);
}

KitRigidCore::~KitRigidCore()
{
    // Shapes go first, because their destructor still reads the actor's scene. Unlinking before
    // the delete shortens the list, which ends the loop. The body goes before the compound it
    // uses.
    while (m_Shapes.IsLinked())
    {
        KitShape* shape = m_Shapes.next->Owner<KitShape>();
        shape->m_ActorLink.Unlink();
        KitDelete(shape);
    }
    LibraryDelete(m_Body);
    LibraryDelete(m_Compound);
}

// Takes the actor out of the scene, then out of its joints and the physics object's records, and
// deletes it last. The core is a member of the object deleted, so nothing here may touch it
// afterwards.
void KitRigidCore::Release()
{
    if (m_Scene != nullptr)
        m_Scene->removeActor(m_Self);
    KitForgetJointActor(*this);
    m_Physics.ForgetActor(*this);
    if (m_Dynamic)
        KitDelete(static_cast<KitRigidDynamic*>(&m_Self));
    else
        KitDelete(static_cast<KitRigidStatic*>(&m_Self));
}

// Checks everything before it allocates, so a refused call changes nothing. The shape joins the
// list after its library shape is built and before SyncLibrary, which reaches shapes through that
// list.
PxShape* KitRigidCore::CreateShape(const PxGeometry& geometry, PxMaterial* const* materials, uint16_t count, PxShapeFlags flags)
{
    PxGeometryHolder holder;
    if (!holder.storeAny(geometry) || !holder.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createShape: the geometry is not valid.");
        return nullptr;
    }
    if (materials == nullptr || count == 0 || materials[0] == nullptr)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createShape: a shape needs a material.");
        return nullptr;
    }
    if ((flags & PxShapeFlag::eSIMULATION_SHAPE) && (flags & PxShapeFlag::eTRIGGER_SHAPE))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createShape: a shape cannot be a simulation shape and a trigger at once.");
        return nullptr;
    }
    if (holder.getType() == PxGeometryType::eHEIGHTFIELD && m_Dynamic && (flags & PxShapeFlag::eSIMULATION_SHAPE))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createShape: a height field takes part in the simulation on static actors only.");
        return nullptr;
    }
    KitShape* shape = KIT_NEW(KitShape, *this, holder, materials[0], flags);
    if (shape == nullptr)
        return nullptr;
    if (!shape->BuildLibraryShape())
    {
        KitDelete(shape);
        return nullptr;
    }
    // Inserting before the list head appends at the end, so shapes keep their order of creation.
    // GetShapes and the choice of the body's material depend on that order.
    shape->m_ActorLink.InsertBefore(m_Shapes);
    ++m_ShapeCount;
    s_ShapesCreated.fetch_add(1);
    SyncLibrary();
    return shape;
}

void KitRigidCore::DetachShape(PxShape& shape)
{
    KitShape& kitShape = static_cast<KitShape&>(shape);
    if (&kitShape.m_Actor != this)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "detachShape: the shape is not the actor's.");
        return;
    }
    // The collision object has to leave Bullet's world before KitDelete destroys it with the
    // shape. A shape inside the compound may have no object of its own; SyncLibrary at the end
    // rebuilds the compound without it.
    if (m_InWorld && kitShape.m_Object != nullptr && kitShape.m_Object->getBroadphaseHandle() != nullptr)
        m_Scene->World()->removeCollisionObject(kitShape.m_Object);
    kitShape.m_ActorLink.Unlink();
    --m_ShapeCount;
    KitDelete(&kitShape);
    SyncLibrary();
}

// Skips the first start shapes and writes at most size pointers. With three shapes, size 2 and
// start 1 it writes the second and third and returns 2; a start past the end returns 0.
uint32_t KitRigidCore::GetShapes(PxShape** buffer, uint32_t size, uint32_t start) const
{
    uint32_t index = 0, written = 0;
    for (KitLink* link = m_Shapes.next; link != &m_Shapes && written < size; link = link->next, ++index)
    {
        if (index >= start)
            buffer[written++] = link->Owner<KitShape>();
    }
    return written;
}

// Moves the actor at once, body and separate shape objects alike. A kinematic actor, or one in no
// scene, is moved without being activated.
void KitRigidCore::SetGlobalPose(const PxTransform& pose, bool autowake)
{
    if (!pose.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setGlobalPose: the pose is not valid.");
        return;
    }
    m_Pose = pose;
    if (m_Dynamic)
    {
        PlaceBody();
        if (autowake && m_Scene != nullptr && !IsKinematic())
            m_Body->activate(true);
    }
    PlaceShapeObjects();
}

void KitRigidCore::SetActorFlag(PxActorFlag::Enum flag, bool value)
{
    if (value)
        m_ActorFlags |= flag;
    else
        m_ActorFlags &= ~static_cast<PxActorFlags>(flag);
    // The other flags are only stored here; gravity is the one that Bullet has to hear about.
    if (m_Dynamic && flag == PxActorFlag::eDISABLE_GRAVITY)
        ApplyGravity();
}

// Bullet puts a body's origin at its centre of mass, so the body stands at the actor's pose times
// the mass frame. The frame used is remembered, which lets SyncLibrary see whether the body has to
// be placed again.
void KitRigidCore::PlaceBody()
{
    m_PlacedMassFrame = m_MassFrame;
    m_Body->setWorldTransform(ToLibrary(m_Pose * m_MassFrame));
    // Bullet derives a kinematic body's velocity from the distance between this transform and the
    // current one. Setting both keeps a jump to a new pose from being read as motion.
    m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
}

void KitRigidCore::PlaceShapeObjects()
{
    for (KitLink* link = m_Shapes.next; link != &m_Shapes; link = link->next)
    {
        KitShape* shape = link->Owner<KitShape>();
        if (shape->m_Object != nullptr)
            shape->m_Object->setWorldTransform(ToLibrary(m_Pose * shape->m_LocalPose * shape->m_LibraryOffset));
    }
    if (m_InWorld && m_Scene != nullptr)
    {
        // Bullet finds objects by their bounds in the broad phase. Refreshing them now lets a
        // query made before the next step find the objects in their new place.
        btDiscreteDynamicsWorld* world = m_Scene->World();
        for (KitLink* link = m_Shapes.next; link != &m_Shapes; link = link->next)
        {
            KitShape* shape = link->Owner<KitShape>();
            if (shape->m_Object != nullptr)
                world->updateSingleAabb(shape->m_Object);
        }
        if (m_Dynamic)
            world->updateSingleAabb(m_Body);
    }
}

// Hands mass, inertia and the kinematic state to the body. It has to run again after any change of
// these three.
void KitRigidCore::ApplyMassToLibrary()
{
    if (!m_Dynamic)
        return;
    const bool kinematic = IsKinematic();
    // Bullet turns a mass of 0 into an inverse mass of 0 and marks the body static, which is why
    // the flags are set again after this call and not before it.
    m_Body->setMassProps(kinematic ? 0.0f : m_Mass, kinematic ? btVector3(0, 0, 0) : ToLibrary(m_Inertia));
    // A zero mass is infinite mass to the kit, not a static object.
    int flags = m_Body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    m_Body->setCollisionFlags(flags);
    // The world-space inertia is derived from the values just set and would otherwise stay at the
    // old ones. Gravity follows because Bullet stores it as a force, scaled by the mass.
    m_Body->updateInertiaTensor();
    ApplyGravity();
}

// Needs a body, so callers make sure that the actor is dynamic. The flag keeps Bullet's world from
// giving the body its own gravity; the zero vector clears what the body already holds. Outside a
// scene gravity is zero until the actor enters one.
void KitRigidCore::ApplyGravity()
{
    const bool disabled = (m_ActorFlags & PxActorFlag::eDISABLE_GRAVITY) != 0 || IsKinematic();
    m_Body->setFlags(disabled ? (m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY) : (m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY));
    if (disabled || m_Scene == nullptr)
        m_Body->setGravity(btVector3(0, 0, 0));
    else
        m_Body->setGravity(ToLibrary(m_Scene->getGravity()));
}

// True once Bullet has put the body to sleep. A body that merely wants to sleep is in another
// state and does not count.
bool KitRigidCore::IsSleepingInLibrary() const
{
    return m_Body->getActivationState() == ISLAND_SLEEPING;
}

// Brings Bullet's objects in line with the actor after a change of shapes, flags, material or mass
// frame. The compound is emptied and refilled, each shape goes either into it or into a collision
// object of its own, and then mass, world membership and positions are updated. It works for
// actors outside the world too, where world is null and the world calls are skipped.
void KitRigidCore::SyncLibrary()
{
    ++m_ShapeRevision;
    // Changes are made in place in the world where they can be: removing a
    // body from Bullet's world is a search through all of its bodies.
    btDiscreteDynamicsWorld* world = m_InWorld ? m_Scene->World() : nullptr;
    PxMaterial* bodyMaterial = nullptr;
    if (m_Dynamic)
    {
        while (m_Compound->getNumChildShapes() > 0)
            m_Compound->removeChildShapeByIndex(m_Compound->getNumChildShapes() - 1);
    }
    // Children are placed relative to the body, which stands at the mass frame. With the mass
    // frame at (0, 1, 0), a shape at the actor's origin becomes a child at (0, -1, 0), and the
    // body's transform brings it back to the actor's origin.
    const PxTransform toMassFrame = m_MassFrame.getInverse();
    for (KitLink* link = m_Shapes.next; link != &m_Shapes; link = link->next)
    {
        KitShape* shape = link->Owner<KitShape>();
        if (shape->IsCompoundChild())
        {
            // A shape that becomes part of the compound gives up its separate object, or it would
            // be in the world twice. The object leaves the world before it is deleted.
            if (shape->m_Object != nullptr && world != nullptr && shape->m_Object->getBroadphaseHandle() != nullptr)
                world->removeCollisionObject(shape->m_Object);
            LibraryDelete(shape->m_Object);
            // The library offset is not needed here: it differs from identity for height fields
            // alone, and those are refused as simulation shapes on dynamic actors.
            m_Compound->addChildShape(ToLibrary(toMassFrame * shape->m_LocalPose), shape->m_LibraryShape);
            // The body has one friction and one restitution, taken from the first compound child
            // in list order. Without such a child it keeps the values it had.
            if (bodyMaterial == nullptr)
                bodyMaterial = shape->GetMaterial();
            continue;
        }
        if (shape->m_Object == nullptr)
        {
            shape->m_Object = LibraryNew<btCollisionObject>();
            if (shape->m_Object == nullptr)
                continue;
            shape->m_Object->setCollisionShape(shape->m_LibraryShape);
            shape->m_Object->setUserPointer(shape);
        }
        btCollisionObject* object = shape->m_Object;
        // On a dynamic actor a separate object is there for queries and triggers, so it gets no
        // contact response; contacts belong to the body. On a static actor the simulation flag
        // decides.
        const bool solid = !m_Dynamic && (shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE) != 0;
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (solid ? 0 : btCollisionObject::CF_NO_CONTACT_RESPONSE));
        object->setFriction(shape->GetMaterial()->getDynamicFriction());
        object->setRestitution(shape->GetMaterial()->getRestitution());
        if (world != nullptr && object->getBroadphaseHandle() == nullptr)
            world->addCollisionObject(object);
    }
    if (m_Dynamic)
    {
        // Bullet files kinematic and moving bodies in different groups: a
        // change takes the body out of the world and back.
        const bool regroup = world != nullptr && m_Body->getBroadphaseHandle() != nullptr && m_BodyFiledKinematic != IsKinematic();
        // Read before the body is taken out and put back, so that AddBodyToWorld can restore it
        // and a sleeping body does not wake through the change.
        const int state = m_Body->getActivationState();
        if (regroup)
            world->removeRigidBody(m_Body);
        if (bodyMaterial != nullptr)
        {
            m_Body->setFriction(bodyMaterial->getDynamicFriction());
            m_Body->setRestitution(bodyMaterial->getRestitution());
        }
        // The body stays where it is unless its mass frame moved.
        if (!SamePose(m_PlacedMassFrame, m_MassFrame))
            PlaceBody();
        ApplyMassToLibrary();
        if (regroup)
            AddBodyToWorld(*world, state);
        else if (world != nullptr && m_Body->getBroadphaseHandle() != nullptr)
            world->updateSingleAabb(m_Body);
    }
    // Last, because it places and refreshes the objects that the loop above may have just created.
    PlaceShapeObjects();
}

// Adds the body and records the group it was filed in, which SyncLibrary compares with the
// kinematic state later.
void KitRigidCore::AddBodyToWorld(btDiscreteDynamicsWorld& world, int activationState)
{
    world.addRigidBody(m_Body);
    m_BodyFiledKinematic = IsKinematic();
    // A kinematic body must not fall asleep. Bullet's plain setter cannot leave
    // DISABLE_DEACTIVATION, so the way back to a moving body uses the forcing call, and that state
    // is replaced by ACTIVE_TAG; other states, sleep included, are kept.
    if (m_BodyFiledKinematic)
        m_Body->setActivationState(DISABLE_DEACTIVATION);
    else
        m_Body->forceActivationState(activationState == DISABLE_DEACTIVATION ? ACTIVE_TAG : activationState);
    // Bullet's addRigidBody may assign the world's gravity to the body, so the actor's own setting
    // is applied again.
    ApplyGravity();
}

// Only queues the actor; EnterWorld does the adding. An actor already in the world or in the queue
// is left alone, so a repeated call is harmless.
void KitRigidCore::AddToWorld()
{
    if (m_Scene == nullptr || m_InWorld || m_EnteringLink.IsLinked())
        return;
    m_EnteringLink.InsertBefore(m_Scene->m_EnteringActors);
    // The flag is raised after the actor is linked, and the release order makes the link visible
    // to a thread that reads the flag with acquire order.
    m_Scene->m_ActorsWaiting.store(true, std::memory_order_release);
}

// Leaves the queue first, so an actor that turns out to have no scene, or to be in the world
// already, does not remain queued.
void KitRigidCore::EnterWorld()
{
    m_EnteringLink.Unlink();
    if (m_Scene == nullptr || m_InWorld)
        return;
    btDiscreteDynamicsWorld* world = m_Scene->World();
    if (m_Dynamic)
        AddBodyToWorld(*world, m_Body->getActivationState());
    for (KitLink* link = m_Shapes.next; link != &m_Shapes; link = link->next)
    {
        KitShape* shape = link->Owner<KitShape>();
        // An object with a broad-phase handle is in the world already and must not be added again.
        if (shape->m_Object != nullptr && shape->m_Object->getBroadphaseHandle() == nullptr)
            world->addCollisionObject(shape->m_Object);
    }
    m_InWorld = true;
}

// Also covers an actor still waiting in the queue: unlinking is then all there is to do.
void KitRigidCore::RemoveFromWorld()
{
    m_EnteringLink.Unlink();
    if (!m_InWorld)
        return;
    // Joint constraints refer to the body, so they go before it does.
    KitDropJointConstraints(*this);
    btDiscreteDynamicsWorld* world = m_Scene->World();
    if (m_Dynamic && m_Body->getBroadphaseHandle() != nullptr)
        world->removeRigidBody(m_Body);
    for (KitLink* link = m_Shapes.next; link != &m_Shapes; link = link->next)
    {
        KitShape* shape = link->Owner<KitShape>();
        if (shape->m_Object != nullptr && shape->m_Object->getBroadphaseHandle() != nullptr)
            world->removeCollisionObject(shape->m_Object);
    }
    m_InWorld = false;
}

PxScene* KitRigidStatic::getScene() const
{
    return m_Core.m_Scene;
}

// ---- dynamic actors

PxScene* KitRigidDynamic::getScene() const
{
    return m_Core.m_Scene;
}

// A new mass frame moves the body's origin and with it the children's places in the compound, so
// the full SyncLibrary is needed; setMass and the inertia setter get by with ApplyMassToLibrary.
// The actor's own pose does not change.
void KitRigidDynamic::setCMassLocalPose(const PxTransform& pose)
{
    // The frame held is valid: the same one again changes nothing.
    if (SamePose(pose, m_Core.m_MassFrame))
        return;
    if (!pose.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setCMassLocalPose: the pose is not valid.");
        return;
    }
    m_Core.m_MassFrame = pose;
    ++m_Core.m_MassRevision;
    m_Core.SyncLibrary();
}

// Zero is accepted and means infinite mass: the body stays a moving one but forces do not
// accelerate it.
void KitRigidDynamic::setMass(float mass)
{
    if (!IsNonNegativeFinite(mass))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setMass: %f is not a finite value of at least 0.", mass);
        return;
    }
    if (mass == m_Core.m_Mass)
        return;
    m_Core.m_Mass = mass;
    ++m_Core.m_MassRevision;
    m_Core.ApplyMassToLibrary();
}

void KitRigidDynamic::setMassSpaceInertiaTensor(const PxVec3& tensor)
{
    if (!tensor.isFinite() || tensor.x < 0.0f || tensor.y < 0.0f || tensor.z < 0.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setMassSpaceInertiaTensor: the tensor must be finite and not negative.");
        return;
    }
    if (tensor == m_Core.m_Inertia)
        return;
    m_Core.m_Inertia = tensor;
    ++m_Core.m_MassRevision;
    m_Core.ApplyMassToLibrary();
}

// Stored and not passed to Bullet, whose own damping was set to 0 in the constructor.
void KitRigidDynamic::setLinearDamping(float damping)
{
    if (!IsNonNegativeFinite(damping))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setLinearDamping: %f is not a finite value of at least 0.", damping);
        return;
    }
    m_Core.m_LinearDamping = damping;
}

void KitRigidDynamic::setAngularDamping(float damping)
{
    if (!IsNonNegativeFinite(damping))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setAngularDamping: %f is not a finite value of at least 0.", damping);
        return;
    }
    m_Core.m_AngularDamping = damping;
}

PxVec3 KitRigidDynamic::getLinearVelocity() const
{
    return FromLibrary(m_Core.m_Body->getLinearVelocity());
}

// The velocity reaches the body in any case. Waking is a separate matter: it takes a scene, a body
// that is not kinematic and a velocity other than zero, so stopping a sleeping body does not wake
// it.
void KitRigidDynamic::setLinearVelocity(const PxVec3& velocity, bool autowake)
{
    if (!velocity.isFinite())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setLinearVelocity: the velocity is not finite.");
        return;
    }
    m_Core.m_Body->setLinearVelocity(ToLibrary(velocity));
    if (autowake && m_Core.m_Scene != nullptr && !m_Core.IsKinematic() && velocity != PxVec3())
        m_Core.m_Body->activate(true);
}

PxVec3 KitRigidDynamic::getAngularVelocity() const
{
    return FromLibrary(m_Core.m_Body->getAngularVelocity());
}

void KitRigidDynamic::setAngularVelocity(const PxVec3& velocity, bool autowake)
{
    if (!velocity.isFinite())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setAngularVelocity: the velocity is not finite.");
        return;
    }
    m_Core.m_Body->setAngularVelocity(ToLibrary(velocity));
    if (autowake && m_Core.m_Scene != nullptr && !m_Core.IsKinematic() && velocity != PxVec3())
        m_Core.m_Body->activate(true);
}

void KitRigidDynamic::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value)
{
    if (value)
        m_Core.m_BodyFlags |= flag;
    else
        m_Core.m_BodyFlags &= ~static_cast<PxRigidBodyFlags>(flag);
    // The flags are stored above; of these, continuous collision is the one with settings to
    // change in Bullet here.
    if (flag != PxRigidBodyFlag::eENABLE_CCD)
        return;
    if (!value)
    {
        // A motion threshold of 0 switches Bullet's continuous collision off for the body.
        m_Core.m_Body->setCcdMotionThreshold(0.0f);
        m_Core.m_Body->setCcdSweptSphereRadius(0.0f);
        return;
    }
    // Swept against a sphere a little inside the body's bounds once it moves
    // more than that in a step.
    btVector3 minimum, maximum;
    // With the identity transform the bounds lie along the body's own axes, whatever its current
    // rotation. They are measured once, at this call.
    m_Core.m_Body->getCollisionShape()->getAabb(btTransform::getIdentity(), minimum, maximum);
    const btVector3 size = maximum - minimum;
    // A quarter of the shortest side: bounds of 1 by 2 by 4 give 0.25. A result that is negative
    // or not finite becomes 0, which leaves the sweep off.
    float radius = 0.25f * size[size.minAxis()];
    if (!std::isfinite(radius) || radius < 0.0f)
        radius = 0.0f;
    m_Core.m_Body->setCcdMotionThreshold(radius);
    m_Core.m_Body->setCcdSweptSphereRadius(radius);
}

// Records the target without moving the body. A second call replaces the first target.
void KitRigidDynamic::setKinematicTarget(const PxTransform& target)
{
    if (!target.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setKinematicTarget: the pose is not valid.");
        return;
    }
    if (!m_Core.IsKinematic() || m_Core.m_Scene == nullptr)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "setKinematicTarget: only a kinematic actor in a scene takes a target.");
        return;
    }
    m_Core.m_Target = target;
    m_Core.m_HasTarget = true;
}

// Returns false and leaves the caller's pose untouched when no target is held.
bool KitRigidDynamic::getKinematicTarget(PxTransform& target) const
{
    if (!m_Core.m_HasTarget)
        return false;
    target = m_Core.m_Target;
    return true;
}

void KitRigidDynamic::setRigidDynamicFlag(PxRigidDynamicFlag::Enum flag, bool value)
{
    // Setting a flag to the value it has returns early, which spares the rebuild and does not wake
    // the body.
    const PxRigidDynamicFlags old = m_RigidDynamicFlags;
    if (value)
        m_RigidDynamicFlags |= flag;
    else
        m_RigidDynamicFlags &= ~static_cast<PxRigidDynamicFlags>(flag);
    if (old == m_RigidDynamicFlags)
        return;
    // A target has no meaning for a moving body, so it is dropped as soon as the actor is not
    // kinematic.
    if (!m_Core.IsKinematic())
        m_Core.m_HasTarget = false;
    // The kinematic state decides the body's mass and collision group and whether triangle meshes
    // belong to the compound, so everything is rebuilt. The body is then forced awake: the
    // ordinary setter would not take it out of DISABLE_DEACTIVATION.
    m_Core.SyncLibrary();
    if (!m_Core.IsKinematic() && m_Core.m_Scene != nullptr)
        m_Core.m_Body->forceActivationState(ACTIVE_TAG);
}

void KitRigidDynamic::wakeUp()
{
    if (m_Core.m_Scene == nullptr)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "wakeUp: the actor is in no scene.");
        return;
    }
    // On a kinematic actor the call does nothing and reports no error.
    if (!m_Core.IsKinematic())
        m_Core.m_Body->activate(true);
}

void KitRigidDynamic::putToSleep()
{
    if (m_Core.m_Scene == nullptr)
    {
        KIT_ERROR(PxErrorCode::eINVALID_OPERATION, "putToSleep: the actor is in no scene.");
        return;
    }
    if (m_Core.IsKinematic())
        return;
    // Cleared so that the body does not go on with its old motion when something wakes it.
    m_Core.m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Core.m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Core.m_Body->forceActivationState(ISLAND_SLEEPING);
}

// Kinematic actors and actors in no scene report that they are awake.
bool KitRigidDynamic::isSleeping() const
{
    return m_Core.m_Scene != nullptr && !m_Core.IsKinematic() && m_Core.IsSleepingInLibrary();
}

void KitRigidDynamic::setSleepThreshold(float threshold)
{
    if (!IsNonNegativeFinite(threshold))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setSleepThreshold: %f is not a finite value of at least 0.", threshold);
        return;
    }
    m_Core.m_SleepThreshold = threshold;
    // The same conversion from energy to speed as in the constructor; the two have to stay alike.
    const float speed = std::sqrt(2.0f * threshold);
    m_Core.m_Body->setSleepingThresholds(speed, speed);
}

void KitRigidDynamic::setSolverIterationCounts(uint32_t positionIters, uint32_t velocityIters)
{
    // Both counts are checked before either is stored, so a bad one leaves the pair as it was.
    if (positionIters < 1 || positionIters > 255 || velocityIters < 1 || velocityIters > 255)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setSolverIterationCounts: the counts must lie within 1 to 255.");
        return;
    }
    m_Core.m_PositionIterations = positionIters;
    m_Core.m_VelocityIterations = velocityIters;
}

void KitRigidDynamic::getSolverIterationCounts(uint32_t& positionIters, uint32_t& velocityIters) const
{
    positionIters = m_Core.m_PositionIterations;
    velocityIters = m_Core.m_VelocityIterations;
}

void KitRigidDynamic::setMaxAngularVelocity(float velocity)
{
    if (!IsNonNegativeFinite(velocity))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setMaxAngularVelocity: %f is not a finite value of at least 0.", velocity);
        return;
    }
    m_Core.m_MaxAngularVelocity = velocity;
}

void KitRigidDynamic::setMaxDepenetrationVelocity(float velocity)
{
    // Unlike the other limits, 0 is refused here.
    if (!std::isfinite(velocity) || velocity <= 0.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setMaxDepenetrationVelocity: %f is not a finite value above 0.", velocity);
        return;
    }
    m_Core.m_MaxDepenetrationVelocity = velocity;
}
} // namespace physx

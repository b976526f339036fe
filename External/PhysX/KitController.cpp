// The capsule controllers: a kinematic actor each, moved by sweeps of the
// scene in three passes (up by the step offset, sideways with sliding, down
// again), all on the caller's thread.
#include <cmath>
#include <cstring>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxController.h"
#include "External/PhysX/PxGeometry.h"
#include "External/PhysX/PxMaterial.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxShape.h"

namespace physx
{
namespace
{
// Turns the shape's X-axis capsule onto Y.
const PxQuat kUpright(0.0f, 0.0f, 0.70710678f, 0.70710678f);
// Sideways passes before a move gives up on sliding.
const int kMaxSlideIterations = 4;

class KitControllerManager;

// Keeps the position of the capsule's centre as its own state and copies it to the kinematic actor
// after a change. The height is the distance between the centres of the two round caps, so the
// whole capsule measures height plus twice the radius: 1 and 0.5 give 2. The object is destroyed
// through release, which also releases the actor.
class KitCapsuleController final : public PxCapsuleController
{
public:
    KitCapsuleController(KitControllerManager& manager, const PxCapsuleControllerDesc& desc, PxRigidDynamic& actor, PxShape& shape)
        : m_Manager(manager), m_Actor(actor), m_Shape(shape), m_Position(desc.position), m_Radius(desc.radius), m_Height(desc.height),
          m_StepOffset(desc.stepOffset), m_ContactOffset(desc.contactOffset), m_SlopeLimit(desc.slopeLimit), m_Report(desc.reportCallback),
          m_NonWalkable(desc.nonWalkableMode), m_Climbing(desc.climbingMode)
    {
        userData = desc.userData;
    }

    PxControllerCollisionFlags move(const PxVec3& disp, float minDist, float elapsedTime, const PxControllerFilters& filters,
                                    const PxObstacleContext* obstacles) override;
    bool setPosition(const PxExtendedVec3& position) override
    {
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setPosition: the position is not finite.");
            return false;
        }
        // Places the capsule directly, without a sweep, so it may end up inside other shapes.
        m_Position = position;
        PlaceActor();
        return true;
    }
    const PxExtendedVec3& getPosition() const override { return m_Position; }
    void setStepOffset(float offset) override
    {
        if (!IsFiniteValue(offset) || offset < 0.0f)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setStepOffset: %f is not a finite value of at least 0.", offset);
            return;
        }
        m_StepOffset = offset;
    }
    float getStepOffset() const override { return m_StepOffset; }
    float getContactOffset() const override { return m_ContactOffset; }
    float getSlopeLimit() const override { return m_SlopeLimit; }
    // Nothing is remembered between moves; each sweep asks the scene afresh.
    void invalidateCache() override {}
    PxRigidDynamic* getActor() const override { return &m_Actor; }
    float getLastElapsedTime() const override { return m_LastElapsedTime; }
    void release() override;
    bool setRadius(float radius) override
    {
        if (!IsFiniteValue(radius) || radius <= 0.0f)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setRadius: %f is not a finite value above 0.", radius);
            return false;
        }
        // The centre stays where it is, so the foot moves: shrinking the radius from 0.5 to 0.3
        // lifts it by 0.2. A caller that wants the foot to stay in place has to change the
        // position as well.
        m_Radius = radius;
        m_Shape.setGeometry(PxCapsuleGeometry(m_Radius, m_Height * 0.5f));
        return true;
    }
    float getRadius() const override { return m_Radius; }
    bool setHeight(float height) override
    {
        if (!IsFiniteValue(height) || height <= 0.0f)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setHeight: %f is not a finite value above 0.", height);
            return false;
        }
        // As with the radius, the centre stays. Going from height 2 to 1 lifts the foot by 0.5.
        m_Height = height;
        m_Shape.setGeometry(PxCapsuleGeometry(m_Radius, m_Height * 0.5f));
        return true;
    }
    float getHeight() const override { return m_Height; }

    PxShape& Shape() const { return m_Shape; }
    void Destroy();

private:
    friend class MoveFilter;

    struct Contact
    {
        // The sweep data means something only while this is true; a sweep that meets nothing
        // leaves the previous data in place.
        bool hit = false;
        PxSweepHit sweep;
    };

    PxVec3 Centre() const
    {
        return PxVec3(static_cast<float>(m_Position.x), static_cast<float>(m_Position.y), static_cast<float>(m_Position.z));
    }
    // Sets the pose at once and does not wake the actor. The position is narrowed to float here,
    // as the scene works with floats.
    void PlaceActor() { m_Actor.setGlobalPose(PxTransform(Centre(), kUpright), false); }
    // Sweeps from centre along dir up to distance; the distance free of
    // contact (less the skin) and what stopped it.
    float Sweep(const PxVec3& centre, const PxVec3& dir, float distance, const PxControllerFilters& filters, Contact& contact) const;
    // The surface under a sideways contact: its normal and height.
    bool SurfaceAt(const PxVec3& point, const PxVec3& dir, const PxVec3& centre, const PxControllerFilters& filters, PxVec3& normal,
                   float& height) const;
    void Report(const Contact& contact, const PxVec3& dir, float length);

    KitControllerManager& m_Manager;
    PxRigidDynamic& m_Actor;
    PxShape& m_Shape;
    PxExtendedVec3 m_Position;
    float m_Radius;
    float m_Height;
    float m_StepOffset;
    float m_ContactOffset;
    float m_SlopeLimit;
    float m_LastElapsedTime = 0.0f;
    PxUserControllerHitReport* m_Report;
    PxControllerNonWalkableMode::Enum m_NonWalkable;
    PxCapsuleClimbingMode::Enum m_Climbing;
};

class KitControllerManager final : public PxControllerManager
{
public:
    explicit KitControllerManager(PxScene& scene) : m_Scene(scene) {}
    // Frees only the array. The controllers must already be gone, which release takes care of.
    ~KitControllerManager() { KitFree(m_Controllers); }

    PxController* createController(const PxCapsuleControllerDesc& desc) override;
    uint32_t getNbControllers() const override { return m_Count; }
    PxController* getController(uint32_t index) override { return index < m_Count ? m_Controllers[index] : nullptr; }
    PxScene& getScene() const override { return m_Scene; }
    void release() override
    {
        // Each controller's release calls Remove, which lowers m_Count and so ends the loop.
        // Taking the last one first means no entry has to be moved.
        while (m_Count > 0)
            m_Controllers[m_Count - 1]->release();
        KitDelete(this);
    }

    // The controller whose actor this is, if any.
    KitCapsuleController* ControllerOf(const PxRigidActor* actor) const
    {
        // Controllers' actors are dynamic (kinematic): the ground and other
        // static actors are told apart without the search.
        if (actor == nullptr || actor->getType() != PxActorTypeFlag::eDYNAMIC_ACTOR)
            return nullptr;
        for (uint32_t i = 0; i < m_Count; ++i)
            if (m_Controllers[i]->getActor() == actor)
                return m_Controllers[i];
        return nullptr;
    }
    void Remove(KitCapsuleController* controller)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
            if (m_Controllers[i] == controller)
            {
                // Fills the gap with the last entry, so indexes passed to getController do not
                // stay valid: removing A from A, B, C leaves C, B.
                m_Controllers[i] = m_Controllers[--m_Count];
                return;
            }
    }

private:
    PxScene& m_Scene;
    KitCapsuleController** m_Controllers = nullptr;
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
};

// The caller's filter, after the moving controller's own actor and the
// controllers the controller filter lets through.
class MoveFilter final : public PxQueryFilterCallback
{
public:
    MoveFilter(const KitCapsuleController& self, KitControllerManager& manager, const PxControllerFilters& filters)
        : m_Self(self), m_Manager(manager), m_Filters(filters)
    {
    }
    PxQueryHitType::Enum preFilter(const PxFilterData& data, const PxShape* shape, const PxRigidActor* actor, PxHitFlags& flags) override
    {
        // The actor still stands at the start position while the move is worked out, so without
        // this test the capsule would hit itself at once.
        if (actor == m_Self.getActor())
            return PxQueryHitType::eNONE;
        // Without a controller filter, other controllers are obstacles like any other shape, and
        // they still go through the caller's own filter below.
        if (const KitCapsuleController* other = m_Manager.ControllerOf(actor))
            if (m_Filters.mCCTFilterCallback != nullptr && !m_Filters.mCCTFilterCallback->filter(m_Self, *other))
                return PxQueryHitType::eNONE;
        if ((m_Filters.mFilterFlags & PxQueryFlag::ePREFILTER) && m_Filters.mFilterCallback != nullptr)
        {
            const PxQueryHitType::Enum type = m_Filters.mFilterCallback->preFilter(data, shape, actor, flags);
            // A touch from the caller's filter becomes a block, because the sweeps and rays here
            // look only at the blocking hit.
            return type == PxQueryHitType::eNONE ? type : PxQueryHitType::eBLOCK;
        }
        return PxQueryHitType::eBLOCK;
    }
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit&) override { return PxQueryHitType::eBLOCK; }

private:
    const KitCapsuleController& m_Self;
    KitControllerManager& m_Manager;
    const PxControllerFilters& m_Filters;
};

PxQueryFilterData QueryData(const PxControllerFilters& filters)
{
    // Of the caller's flags only the choice of static and dynamic shapes is passed on. ePREFILTER
    // is added in any case, so that MoveFilter is asked even when the caller has no filter; its
    // preFilter then checks the caller's original flags.
    PxQueryFilterData data((filters.mFilterFlags & (PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC)) | PxQueryFlag::ePREFILTER);
    if (filters.mFilterData != nullptr)
        data.data = *filters.mFilterData;
    return data;
}

PxVec3 Normalised(const PxVec3& v)
{
    const float length = v.magnitude();
    // A zero vector stays zero instead of being divided by its length. The division would give
    // values that are not numbers and spread them into the position.
    return length > 0.0f ? v * (1.0f / length) : PxVec3(0.0f, 0.0f, 0.0f);
}

float KitCapsuleController::Sweep(const PxVec3& centre, const PxVec3& dir, float distance, const PxControllerFilters& filters,
                                  Contact& contact) const
{
    contact.hit = false;
    // Covers the passes of a move that have nothing to do, such as the upward one when the capsule
    // neither rises nor walks. The contact then says no hit.
    if (distance <= 0.0f)
        return 0.0f;
    MoveFilter filter(*this, m_Manager, filters);
    PxSweepBuffer buffer;
    // The free distance keeps the skin clear along the motion.
    const PxCapsuleGeometry capsule(m_Radius, m_Height * 0.5f);
    // Swept a skin further, so that what lies just beyond the motion keeps it clear.
    if (!m_Manager.getScene().sweep(capsule, PxTransform(centre, kUpright), dir, distance + m_ContactOffset, buffer, 0, QueryData(filters),
                                    &filter) ||
        !buffer.hasBlock)
        return distance;
    contact.hit = true;
    contact.sweep = buffer.block;
    // A hit may come without a usable normal, for instance when the shapes overlap at the start.
    // The direction against the motion stands in for it, so sliding has something to work with.
    // Written as a negated test, it also catches a length that is not a number.
    if (!(contact.sweep.normal.magnitude() > 0.0f))
        contact.sweep.normal = -dir;
    // For a request of 0.25 with a skin of 0.1 the sweep covers 0.35. A hit at 0.3 leaves 0.2
    // free, and a hit at 0.05 leaves 0, as the result is never negative: the capsule is not pushed
    // back out.
    const float free = contact.sweep.distance - m_ContactOffset;
    return free > 0.0f ? (free < distance ? free : distance) : 0.0f;
}

bool KitCapsuleController::SurfaceAt(const PxVec3& point, const PxVec3& dir, const PxVec3& centre, const PxControllerFilters& filters,
                                     PxVec3& normal, float& height) const
{
    MoveFilter filter(*this, m_Manager, filters);
    PxRaycastBuffer buffer;
    // Just past the contact along the motion, straight down from the
    // capsule's top: the face the foot would stand on.
    const PxVec3 horizontal = Normalised(PxVec3(dir.x, 0.0f, dir.z));
    const float top = centre.y + m_Height * 0.5f + m_Radius;
    const PxVec3 origin(point.x + horizontal.x * 0.01f, top, point.z + horizontal.z * 0.01f);
    // The ray ends 0.02 below the contact. With the top at 2 and a contact at height 0.2 it is
    // 1.82 long and reaches 0.18, so ground far below the contact is not taken for its surface. On
    // false, the normal and the height are left unset.
    if (!m_Manager.getScene().raycast(origin, PxVec3(0.0f, -1.0f, 0.0f), top - point.y + 0.02f, buffer, 0, QueryData(filters), &filter) ||
        !buffer.hasBlock)
        return false;
    normal = buffer.block.normal;
    height = buffer.block.position.y;
    return true;
}

// Direction and length describe the whole requested move, not the single sweep that hit. The
// callback runs in the middle of move, when getPosition still gives the start, and a position set
// from within it is overwritten at the end of the move.
void KitCapsuleController::Report(const Contact& contact, const PxVec3& dir, float length)
{
    if (!contact.hit || m_Report == nullptr)
        return;
    const PxVec3& p = contact.sweep.position;
    if (KitCapsuleController* other = m_Manager.ControllerOf(contact.sweep.actor))
    {
        PxControllersHit hit;
        hit.controller = this;
        hit.worldPos = PxExtendedVec3(p.x, p.y, p.z);
        hit.worldNormal = contact.sweep.normal;
        hit.dir = dir;
        hit.length = length;
        hit.other = other;
        m_Report->onControllerHit(hit);
        return;
    }
    PxControllerShapeHit hit;
    hit.controller = this;
    hit.worldPos = PxExtendedVec3(p.x, p.y, p.z);
    hit.worldNormal = contact.sweep.normal;
    hit.dir = dir;
    hit.length = length;
    hit.shape = contact.sweep.shape;
    hit.actor = contact.sweep.actor;
    hit.triangleIndex = contact.sweep.faceIndex;
    m_Report->onShapeHit(hit);
}

// Works on a local centre through the three passes and writes the position and the actor's pose
// once at the end. The result holds the sides that were hit. A motion that is not finite changes
// nothing and returns 0. minDist limits the sideways part only; the falling and rising parts are
// applied however small they are.
PxControllerCollisionFlags KitCapsuleController::move(const PxVec3& disp, float minDist, float elapsedTime,
                                                      const PxControllerFilters& filters, const PxObstacleContext*)
{
    if (!disp.isFinite() || !IsFiniteValue(minDist) || !IsFiniteValue(elapsedTime))
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "move: the motion is not finite.");
        return 0;
    }
    m_LastElapsedTime = elapsedTime;
    const PxVec3 up(0.0f, 1.0f, 0.0f);
    const float length = disp.magnitude();
    const PxVec3 dir = Normalised(disp);
    const PxVec3 start = Centre();
    // Measured before any lift, so that edges are later compared with where the capsule stood.
    const float footHeight = start.y - m_Height * 0.5f - m_Radius;
    const PxVec3 side(disp.x, 0.0f, disp.z);
    const bool walking = side.magnitude() > minDist;
    PxControllerCollisionFlags flags = 0;
    Contact contact;

    // Up: the rising part of the motion, and the step offset when walking.
    // The foot rests a skin above the ground, so the lift is that much less.
    const float lift = walking && m_StepOffset > m_ContactOffset ? m_StepOffset - m_ContactOffset : 0.0f;
    // With a step offset of 0.3 and a skin of 0.05 the lift is 0.25, which brings a foot resting
    // 0.05 above the ground to 0.3.
    const float rise = (disp.y > 0.0f ? disp.y : 0.0f) + lift;
    PxVec3 centre = start;
    const float risen = Sweep(centre, up, rise, filters, contact);
    centre = centre + up * risen;
    // A ceiling met only because of the step lift is not a collision the caller asked about, so it
    // is neither flagged nor reported.
    if (contact.hit && disp.y > 0.0f)
    {
        flags |= PxControllerCollisionFlag::eCOLLISION_UP;
        Report(contact, dir, length);
    }
    // The lift that was really gained and has to be taken back. Under a low ceiling that stops the
    // capsule after 0.1 of a 0.25 lift, only 0.1 is added to the fall.
    const float liftUsed = risen < lift ? risen : lift;

    // Sideways: slide along what is met; steep faces and, for the
    // constrained capsule, edges higher than the step offset count as walls.
    PxVec3 remaining = side;
    // In a corner each slide may meet the next wall, so the number of passes is limited and what
    // is left of the motion is given up.
    for (int i = 0; i < kMaxSlideIterations && remaining.magnitude() > minDist; ++i)
    {
        const float distance = remaining.magnitude();
        const PxVec3 along = remaining * (1.0f / distance);
        const float free = Sweep(centre, along, distance, filters, contact);
        centre = centre + along * free;
        if (!contact.hit)
            break;
        Report(contact, dir, length);
        PxVec3 normal = contact.sweep.normal;
        PxVec3 surface;
        float surfaceHeight = 0.0f;
        // The slope limit is compared with the upward part of a unit normal, so it acts as the
        // cosine of the steepest walkable angle. With a limit of 0.7, a face with 0.5 is a wall.
        bool wall = normal.y < m_SlopeLimit;
        // At the edge of a step the round end of the capsule gives a slanted normal that belongs
        // to neither face, so the surface on top is looked up as well.
        if (!wall && SurfaceAt(contact.sweep.position, along, centre, filters, surface, surfaceHeight))
        {
            // The two normals differ by more than about 2.5 degrees, so the contact is on an edge
            // and not on an even slope. Such an edge is a wall for the constrained capsule if it
            // is too high: with the foot at 0.05, a step offset of 0.3 and a skin of 0.05, an edge
            // at 0.45 lies 0.4 above the foot, more than 0.35.
            const bool edge = std::fabs(surface.dot(normal)) < 0.999f;
            if (surface.y < m_SlopeLimit)
                wall = true;
            else if (edge && m_Climbing == PxCapsuleClimbingMode::eCONSTRAINED &&
                     surfaceHeight - footHeight > m_StepOffset + m_ContactOffset)
                wall = true;
        }
        if (wall)
        {
            flags |= PxControllerCollisionFlag::eCOLLISION_SIDES;
            // Flattened so that a leaning wall cannot turn sideways motion into climbing or
            // sinking.
            normal = Normalised(PxVec3(normal.x, 0.0f, normal.z));
        }
        PxVec3 rest = along * (distance - free);
        // Takes away the part that goes into the surface. A remaining motion of (1, 0, 0) against
        // a walkable normal of (-0.8, 0.6, 0) becomes (0.36, 0.48, 0): the capsule climbs up to
        // 0.48 and then goes on sideways by 0.36.
        rest = rest - normal * rest.dot(normal);
        if (wall)
            rest.y = 0.0f;
        remaining = rest;
        if (!wall && rest.y > 0.0f)
        {
            // Up a walkable slope: climb what the slide asks, then go on.
            const float climbed = Sweep(centre, up, rest.y, filters, contact);
            centre = centre + up * climbed;
            remaining = PxVec3(rest.x, 0.0f, rest.z);
        }
    }

    // Down: the falling part of the motion, and the lift taken back.
    const float fall = (disp.y < 0.0f ? -disp.y : 0.0f) + liftUsed;
    const float fallen = Sweep(centre, -up, fall, filters, contact);
    centre = centre - up * fallen;
    if (contact.hit)
    {
        const bool walkable = contact.sweep.normal.y >= m_SlopeLimit;
        // The small margin keeps rounding errors from being taken for a climb.
        if (!walkable && m_NonWalkable == PxControllerNonWalkableMode::ePREVENT_CLIMBING && centre.y > start.y + 1e-4f)
        {
            // Standing on a steep face the move climbed: the move does not climb.
            centre = start;
            // Gives up the sideways motion too and keeps only the requested fall. The contact is
            // overwritten: without a fall it says no hit, and nothing is reported below.
            const float down = Sweep(centre, -up, disp.y < 0.0f ? -disp.y : 0.0f, filters, contact);
            centre = centre - up * down;
            flags |= PxControllerCollisionFlag::eCOLLISION_SIDES;
        }
        else if (walkable)
            flags |= PxControllerCollisionFlag::eCOLLISION_DOWN;
        else
            flags |= PxControllerCollisionFlag::eCOLLISION_SIDES;
        if (contact.hit)
            Report(contact, dir, length);
    }

    m_Position = PxExtendedVec3(centre.x, centre.y, centre.z);
    PlaceActor();
    return flags;
}

void KitCapsuleController::release()
{
    // Must come before Destroy, or the manager would keep a pointer to a deleted controller.
    m_Manager.Remove(this);
    Destroy();
}

void KitCapsuleController::Destroy()
{
    // The reference is copied because m_Actor is a member and cannot be read once the controller
    // is deleted.
    PxRigidDynamic& actor = m_Actor;
    KitDelete(this);
    actor.release();
}

PxController* KitControllerManager::createController(const PxCapsuleControllerDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "createController: the description is not valid.");
        return nullptr;
    }
    // Room is made before the actor exists, so a failed allocation has nothing to undo and the
    // later store cannot fail. The capacity goes 8, 16, 32.
    if (m_Count == m_Capacity)
    {
        const uint32_t capacity = m_Capacity == 0 ? 8 : m_Capacity * 2;
        void* memory = KitAllocate(sizeof(KitCapsuleController*) * capacity, "controllers", __FILE_NAME__, __LINE__);
        if (memory == nullptr)
            return nullptr;
        if (m_Count > 0)
            std::memcpy(memory, m_Controllers, sizeof(KitCapsuleController*) * m_Count);
        KitFree(m_Controllers);
        m_Controllers = static_cast<KitCapsuleController**>(memory);
        m_Capacity = capacity;
    }
    const PxVec3 centre(static_cast<float>(desc.position.x), static_cast<float>(desc.position.y), static_cast<float>(desc.position.z));
    PxRigidDynamic* actor = m_Scene.getPhysics().createRigidDynamic(PxTransform(centre, kUpright));
    if (actor == nullptr)
        return nullptr;
    // Made kinematic before it joins the scene, so that gravity and contacts do not move it.
    actor->setRigidDynamicFlag(PxRigidDynamicFlag::eKINEMATIC, true);
    PxMaterial* material = desc.material;
    PxShape* shape = actor->createShape(PxCapsuleGeometry(desc.radius, desc.height * 0.5f), &material, 1);
    if (shape == nullptr)
    {
        actor->release();
        return nullptr;
    }
    shape->setContactOffset(desc.contactOffset);
    KitCapsuleController* controller = KitNew<KitCapsuleController>(__FILE_NAME__, __LINE__, *this, desc, *actor, *shape);
    if (controller == nullptr)
    {
        actor->release();
        return nullptr;
    }
    // The actor enters the scene only after the steps that can fail; until then, releasing it is
    // enough to undo the work.
    m_Scene.addActor(*actor);
    m_Controllers[m_Count++] = controller;
    return controller;
}
} // namespace

bool PxCapsuleControllerDesc::isValid() const
{
    // Checked apart from the ranges below, because an infinite value would pass a test such as
    // above 0.
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) && upDirection.isFinite() &&
                        IsFiniteValue(slopeLimit) && IsFiniteValue(contactOffset) && IsFiniteValue(stepOffset) && IsFiniteValue(density) &&
                        IsFiniteValue(scaleCoeff) && IsFiniteValue(volumeGrowth) && IsFiniteValue(radius) && IsFiniteValue(height);
    // The step offset may not exceed the whole capsule: with radius 0.5 and height 1 the limit is
    // 2.
    return finite && contactOffset > 0.0f && stepOffset >= 0.0f && density >= 0.0f && slopeLimit >= 0.0f && scaleCoeff >= 0.0f &&
           volumeGrowth >= 1.0f && material != nullptr && radius > 0.0f && height > 0.0f && stepOffset <= 2.0f * radius + height;
}

PxControllerManager* PxCreateControllerManager(PxScene& scene)
{
    // The manager keeps a reference to the scene, so it has to be released before the scene goes.
    return KitNew<KitControllerManager>(__FILE_NAME__, __LINE__, scene);
}
} // namespace physx

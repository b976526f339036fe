// The joints over the simulation library's constraints. A joint keeps its
// actors and frames; the library's constraint is made at the start of a step
// when its actors are in the scene's world, and dropped whenever an actor
// leaves that world or the joint changes, so that it never outlives a body.
#include <algorithm>
#include <cmath>

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "External/PhysX/KitLibrary.h"
#include "External/PhysX/KitObjects.h"

namespace physx
{
namespace
{
// The largest float, used as a force limit that means no limit while the arithmetic stays finite.
const float kLargestFinite = 3.40282347e+38f;
// The share of a position error that one step tries to remove: at 0.8, an error of 0.1 is aimed
// down to about 0.02.
const float kStopErrorReduction = 0.8f;

// Finds the part that static and dynamic actors share. Null stands for the world and gives null.
// Any type but dynamic is cast to the static class, so no third kind of actor may reach this.
KitRigidCore* CoreOf(PxRigidActor* actor)
{
    if (actor == nullptr)
        return nullptr;
    if (actor->getType() == PxActorTypeFlag::eDYNAMIC_ACTOR)
        return &static_cast<KitRigidDynamic*>(actor)->m_Core;
    return &static_cast<KitRigidStatic*>(actor)->m_Core;
}

// What every kind of joint shares; the kind makes the library's constraint.
class KitJointCore
{
public:
    // Only records the actors and frames and appends the joint to the physics object's list. No
    // library constraint exists until Build runs at the start of a step.
    KitJointCore(KitPhysics& physics, PxRigidActor* actor0, const PxTransform& frame0, PxRigidActor* actor1, const PxTransform& frame1)
        : m_PhysicsLink(this)
    {
        m_Actors[0] = actor0;
        m_Actors[1] = actor1;
        m_Frames[0] = frame0;
        m_Frames[1] = frame1;
        m_PhysicsLink.InsertBefore(physics.m_Joints);
    }

    virtual ~KitJointCore() {}
    virtual PxJoint* Interface() = 0;
    virtual PxConstraint* Constraint() = 0;
    // Each kind frees itself because KitDelete passes the pointer's address to KitFree. The core
    // is not the first base of a joint, so deleting through a KitJointCore pointer would hand back
    // an address inside the block.
    virtual void Free() = 0;
    // The kind's library constraint between the two bodies at their frames.
    virtual btTypedConstraint* MakeConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0,
                                              const btTransform& frame1) = 0;
    // The kind's settings that depend on the step's length.
    virtual void PrepareStep(btTypedConstraint&, float) {}
    // The kind's work on the library's bodies after the step.
    virtual void FinishStep(btTypedConstraint&) {}

    // The order matters: waking reads the actors, the constraint has to leave the world before the
    // joint's memory goes, and Free destroys this object, so nothing may follow it.
    void release()
    {
        WakeActors();
        DropConstraint();
        m_PhysicsLink.Unlink();
        Free();
    }
    // The new pair is checked before anything changes, so a refused call leaves the joint working
    // as it was. Both the old and the new actors are woken, since a sleeping body would not react
    // to losing or gaining the joint.
    void setActors(PxRigidActor* actor0, PxRigidActor* actor1)
    {
        if (!CheckActors(actor0, actor1, "setActors"))
            return;
        DropConstraint();
        WakeActors();
        m_Actors[0] = actor0;
        m_Actors[1] = actor1;
        WakeActors();
    }
    void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const
    {
        actor0 = m_Actors[0];
        actor1 = m_Actors[1];
    }
    void setLocalPose(PxJointActorIndex::Enum actor, const PxTransform& pose)
    {
        // The actor value is used as an array index below, so anything but the two known values is
        // refused together with bad poses.
        if (!pose.isValid() || (actor != PxJointActorIndex::eACTOR0 && actor != PxJointActorIndex::eACTOR1))
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setLocalPose: the pose is not valid.");
            return;
        }
        m_Frames[actor] = pose;
        // The frames are fixed in the library's constraint when it is made, so a changed one takes
        // effect through a rebuild at the next step.
        DropConstraint();
    }
    PxTransform getLocalPose(PxJointActorIndex::Enum actor) const { return m_Frames[actor == PxJointActorIndex::eACTOR1 ? 1 : 0]; }
    void setBreakForce(float force, float torque)
    {
        // Written as a negated comparison so that NaN is refused too. Infinity is accepted and
        // gives a joint that no finite load breaks.
        if (!(force >= 0.0f) || !(torque >= 0.0f))
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setBreakForce: the limits %f and %f are not both at least 0.", force, torque);
            return;
        }
        m_BreakForce = force;
        m_BreakTorque = torque;
    }
    void getBreakForce(float& force, float& torque) const
    {
        force = m_BreakForce;
        torque = m_BreakTorque;
    }
    void setConstraintFlag(PxConstraintFlag::Enum flag, bool value)
    {
        // The exclusive or with the flags before leaves only the bits that changed, so setting a
        // flag to the value it already has does not cost a rebuild.
        const PxConstraintFlags before = m_Flags;
        m_Flags = value ? (m_Flags | flag) : (m_Flags & ~static_cast<PxConstraintFlags>(flag));
        // Whether the bodies collide is fixed when the constraint enters the world.
        if ((before ^ m_Flags) & PxConstraintFlag::eCOLLISION_ENABLED)
            DropConstraint();
    }
    PxConstraintFlags getConstraintFlags() const { return m_Flags; }
    void setMinResponseThreshold(float threshold)
    {
        if (!IsFiniteValue(threshold) || threshold < 0.0f)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setMinResponseThreshold: %f is not a finite value of at least 0.", threshold);
            return;
        }
        m_MinResponse = threshold;
    }
    float getMinResponseThreshold() const { return m_MinResponse; }
    PxConstraintFlags getFlags() const { return m_Flags; }

    // The step's side.
    void Build(KitScene& scene, float stepLength)
    {
        // A constraint already alive in this scene only gets its settings for the step refreshed.
        // One that belongs to another scene is left alone.
        if (m_Constraint != nullptr && m_Scene == &scene)
            PrepareStep(*m_Constraint, stepLength);
        // A broken joint stays without a constraint for as long as eBROKEN is set, and no code in
        // the build or break path clears that flag.
        if (m_Constraint != nullptr || (m_Flags & PxConstraintFlag::eBROKEN))
            return;
        KitRigidCore* cores[2] = {CoreOf(m_Actors[0]), CoreOf(m_Actors[1])};
        btRigidBody* bodies[2] = {nullptr, nullptr};
        btTransform frames[2];
        bool anyBody = false;
        for (int i = 0; i < 2; ++i)
        {
            KitRigidCore* core = cores[i];
            // An actor outside this scene ends the attempt without an error. The joint stays in
            // the list, so the next step tries again.
            if (core != nullptr && core->m_Scene != &scene)
                return;
            if (core != nullptr && core->m_Dynamic)
            {
                if (!core->m_InWorld || core->m_Body == nullptr)
                    return;
                // The joint frame is given against the actor but the library wants it against the
                // body. With the mass frame at (0, 1, 0) and the joint frame at (0, 3, 0), neither
                // turned, the body's frame is at (0, 2, 0).
                bodies[i] = core->m_Body;
                // The library's body sits at the actor's mass frame.
                frames[i] = ToLibrary(core->m_MassFrame.getInverse() * m_Frames[i]);
                anyBody = true;
            }
            else
            {
                // The world, or a static actor: a frame in world space, on a
                // body of the joint's own that never moves.
                if (m_WorldBody == nullptr)
                    m_WorldBody = LibraryNew<btRigidBody>(0.0f, nullptr, nullptr);
                // A body made with mass 0 and no motion state rests at the identity, so a frame in
                // world space is also its local frame. The body is kept in m_WorldBody and goes
                // when the constraint is dropped.
                if (m_WorldBody == nullptr)
                    return;
                bodies[i] = m_WorldBody;
                // A static actor's pose is folded in once, at the build. The constraint does not
                // follow a later change of that pose until it is dropped and built again.
                frames[i] = ToLibrary(core != nullptr ? core->m_Pose * m_Frames[i] : m_Frames[i]);
            }
        }
        // With no dynamic body on either side there is nothing for the solver to move.
        if (!anyBody)
            return;
        m_Constraint = MakeConstraint(*bodies[0], *bodies[1], frames[0], frames[1]);
        if (m_Constraint == nullptr)
            return;
        // The settings are applied before the constraint enters the world, so its first step
        // already runs with the right limits and drives.
        PrepareStep(*m_Constraint, stepLength);
        // The library writes the loads through this pointer during the step, so the feedback is a
        // member that lives longer than the constraint. It starts from zero so that old loads
        // can't break a new constraint.
        m_Feedback = btJointFeedback();
        m_Constraint->setJointFeedback(&m_Feedback);
        m_Constraint->enableFeedback(true);
        // The world and scene are remembered because DropConstraint must remove the constraint
        // from the same world, even when the actor has since moved on.
        m_World = scene.World();
        m_Scene = &scene;
        // The second argument turns collisions between the two bodies off, hence the test for the
        // flag being absent.
        m_World->addConstraint(m_Constraint, (m_Flags & PxConstraintFlag::eCOLLISION_ENABLED) == 0);
    }

    // Runs after the step, when the feedback holds the loads. A joint within its limits gets its
    // work after the step, such as projection; one over either limit loses its constraint and is
    // queued as broken.
    void CheckBreak(KitScene& scene)
    {
        if (m_Constraint == nullptr || m_Scene != &scene)
            return;
        // The feedback adds up over the solver's passes of one step.
        const float force = std::max(m_Feedback.m_appliedForceBodyA.length(), m_Feedback.m_appliedForceBodyB.length());
        const float torque = std::max(m_Feedback.m_appliedTorqueBodyA.length(), m_Feedback.m_appliedTorqueBodyB.length());
        // Cleared after reading so that the next step's loads don't add to these.
        m_Feedback = btJointFeedback();
        // A load equal to the limit still holds: with a break force of 100, exactly 100 holds and
        // 100.5 breaks.
        if (force <= m_BreakForce && torque <= m_BreakTorque)
        {
            FinishStep(*m_Constraint);
            return;
        }
        DropConstraint();
        m_Flags |= PxConstraintFlag::eBROKEN;
        PxConstraintInfo info;
        info.constraint = Constraint();
        info.externalReference = Interface();
        // The break is queued on the scene rather than reported from here, because this runs in
        // the middle of KitCheckJointBreaks' walk over the joint list.
        scene.m_PendingBreaks.push_back(info);
    }

    // Takes the constraint out of the world and frees it; the next Build makes a new one from the
    // current actors, frames and flags. It may be called when there is no constraint, so callers
    // needn't check.
    void DropConstraint()
    {
        // The world side's body may be made before a build that stops short.
        if (m_Constraint == nullptr)
        {
            LibraryDelete(m_WorldBody);
            return;
        }
        // Removal comes first because the world and both bodies refer to the constraint, so the
        // bodies must still exist at this point. The joint's own body goes last, as the constraint
        // refers to it.
        m_World->removeConstraint(m_Constraint);
        LibraryDelete(m_Constraint);
        LibraryDelete(m_WorldBody);
        m_World = nullptr;
        m_Scene = nullptr;
    }

    // An empty side gives a null core, which can't equal the address of a real one, so joints to
    // the world need no special case.
    bool Uses(const KitRigidCore& core) const { return CoreOf(m_Actors[0]) == &core || CoreOf(m_Actors[1]) == &core; }

    void Forget(const KitRigidCore& core)
    {
        // The constraint goes while the actor's body still exists; only then is the pointer
        // cleared.
        DropConstraint();
        for (PxRigidActor*& actor : m_Actors)
            if (CoreOf(actor) == &core)
                actor = nullptr;
    }

protected:
    // Wakes only dynamic actors that are in a scene and not kinematic. Static actors have nothing
    // to wake, and null sides are skipped.
    void WakeActors()
    {
        for (PxRigidActor* actor : m_Actors)
            if (actor != nullptr && actor->getType() == PxActorTypeFlag::eDYNAMIC_ACTOR && actor->getScene() != nullptr &&
                !static_cast<KitRigidDynamic*>(actor)->m_Core.IsKinematic())
                static_cast<KitRigidDynamic*>(actor)->wakeUp();
    }

    // Its owner is stored as a KitJointCore pointer, and JointOf casts it back to that same type.
    // Any other type would be wrong here, since the core lies at an offset inside the whole joint.
    KitLink m_PhysicsLink;
    PxRigidActor* m_Actors[2];
    // For a null actor the frame is in world space; otherwise it is relative to the actor, not to
    // its centre of mass.
    PxTransform m_Frames[2];
    float m_BreakForce = kLargestFinite;
    float m_BreakTorque = kLargestFinite;
    PxConstraintFlags m_Flags = 0;
    float m_MinResponse = 0.0f;
    // Null between builds. Whenever it is set, m_World and m_Scene are set as well, and
    // DropConstraint clears the two together with it.
    btTypedConstraint* m_Constraint = nullptr;
    // Stands in for the world or a static actor. It can exist without a constraint when Build
    // stops at the second actor, so it is freed separately.
    btRigidBody* m_WorldBody = nullptr;
    btDiscreteDynamicsWorld* m_World = nullptr;
    KitScene* m_Scene = nullptr;
    btJointFeedback m_Feedback;

public:
    // Accepts two dynamic actors, or one dynamic actor with a static one or the world. Null with
    // null and static with null fail, as nothing could move. It is static so that creation can use
    // it before a joint exists.
    static bool CheckActors(PxRigidActor* actor0, PxRigidActor* actor1, const char* operation)
    {
        const bool dynamic0 = actor0 != nullptr && actor0->getType() == PxActorTypeFlag::eDYNAMIC_ACTOR;
        const bool dynamic1 = actor1 != nullptr && actor1->getType() == PxActorTypeFlag::eDYNAMIC_ACTOR;
        if ((!dynamic0 && !dynamic1) || actor0 == actor1)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: a joint needs two different actors, one of them dynamic.", operation);
            return false;
        }
        return true;
    }
};

// The kit's interface of a kind over the shared part.
template <class Interface_> class KitJointOf : public Interface_, public PxConstraint, public KitJointCore
{
public:
    using KitJointCore::KitJointCore;

    // Interface and Constraint return the same object seen through two of its bases, so a joint
    // and its PxConstraint have one lifetime and the constraint must not be used after release.
    PxJoint* Interface() override { return this; }
    PxConstraint* Constraint() override { return this; }

    // The overrides below forward to the core with the class named. An unqualified call would find
    // the override itself and never end.
    void release() override { KitJointCore::release(); }
    void setActors(PxRigidActor* actor0, PxRigidActor* actor1) override { KitJointCore::setActors(actor0, actor1); }
    void getActors(PxRigidActor*& actor0, PxRigidActor*& actor1) const override { KitJointCore::getActors(actor0, actor1); }
    void setLocalPose(PxJointActorIndex::Enum actor, const PxTransform& pose) override { KitJointCore::setLocalPose(actor, pose); }
    PxTransform getLocalPose(PxJointActorIndex::Enum actor) const override { return KitJointCore::getLocalPose(actor); }
    void setBreakForce(float force, float torque) override { KitJointCore::setBreakForce(force, torque); }
    // The joint's and the constraint's at once.
    void getBreakForce(float& force, float& torque) const override { KitJointCore::getBreakForce(force, torque); }
    void setConstraintFlag(PxConstraintFlag::Enum flag, bool value) override { KitJointCore::setConstraintFlag(flag, value); }
    PxConstraintFlags getConstraintFlags() const override { return KitJointCore::getConstraintFlags(); }
    // The interface hands out a changeable constraint from a const method, and the constraint is
    // this very object, so the const has to be cast away.
    PxConstraint* getConstraint() const override { return const_cast<KitJointOf*>(this); }
    void setMinResponseThreshold(float threshold) override { KitJointCore::setMinResponseThreshold(threshold); }
    float getMinResponseThreshold() const override { return KitJointCore::getMinResponseThreshold(); }
    PxConstraintFlags getFlags() const override { return KitJointCore::getFlags(); }
};

// Holds all six axes through the library's fixed constraint. It has no settings of its own, so the
// empty PrepareStep and FinishStep of the core are enough.
class KitFixedJoint final : public KitJointOf<PxFixedJoint>
{
public:
    using KitJointOf<PxFixedJoint>::KitJointOf;
    void Free() override { KitDelete(this); }
    btTypedConstraint* MakeConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0, const btTransform& frame1) override
    {
        btFixedConstraint* fixed = LibraryNew<btFixedConstraint>(body0, body1, frame0, frame1);
        if (fixed == nullptr)
            return nullptr;
        // Errors are worked off quickly, so a loaded joint does not sag.
        for (int axis = 0; axis < 6; ++axis)
            fixed->setParam(BT_CONSTRAINT_STOP_ERP, kStopErrorReduction, axis);
        return fixed;
    }
    ~KitFixedJoint() override {}
};

// The library's hinge turns about its frames' z axis: the frames are turned
// so that it is the kit's x axis.
const btTransform kXToZ(btQuaternion(btVector3(0.0f, 1.0f, 0.0f), -SIMD_HALF_PI));

// Keeps limits and drive as plain values and copies them to the library's hinge before each step.
// The setters therefore need not drop the constraint, and a change made between steps applies from
// the next one.
class KitRevoluteJoint final : public KitJointOf<PxRevoluteJoint>
{
public:
    using KitJointOf<PxRevoluteJoint>::KitJointOf;
    void Free() override { KitDelete(this); }

    void setRevoluteJointFlag(PxRevoluteJointFlag::Enum flag, bool value) override
    {
        m_RevoluteFlags = value ? (m_RevoluteFlags | flag) : (m_RevoluteFlags & ~static_cast<PxRevoluteJointFlags>(flag));
    }
    PxRevoluteJointFlags getRevoluteJointFlags() const override { return m_RevoluteFlags; }
    void setLimit(const PxJointLimitPair& limit) override
    {
        // Equal ends are allowed and hold the angle at that value; only reversed or non-finite
        // ends and a bad contact distance are refused.
        if (!IsFiniteValue(limit.lower) || !IsFiniteValue(limit.upper) || limit.lower > limit.upper ||
            !IsFiniteValue(limit.contactDistance) || limit.contactDistance < 0.0f)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setLimit: the limit pair is not valid.");
            return;
        }
        m_Limit = limit;
    }
    PxJointLimitPair getLimit() const override { return m_Limit; }
    void setDriveVelocity(float velocity) override
    {
        if (!IsFiniteValue(velocity))
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setDriveVelocity: %f is not finite.", velocity);
            return;
        }
        m_DriveVelocity = velocity;
    }
    float getDriveVelocity() const override { return m_DriveVelocity; }
    void setDriveForceLimit(float limit) override
    {
        // NaN fails this test and is refused, while infinity passes and is brought down to a
        // finite impulse in PrepareStep.
        if (!(limit >= 0.0f))
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setDriveForceLimit: %f is not at least 0.", limit);
            return;
        }
        m_DriveForceLimit = limit;
    }
    float getDriveForceLimit() const override { return m_DriveForceLimit; }

    btTypedConstraint* MakeConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0, const btTransform& frame1) override
    {
        // Turning both frames by -90 degrees about y lays their z axis along the kit's negative x.
        // Both need the same turn, or the hinge's zero angle would move.
        return LibraryNew<btHingeConstraint>(body0, body1, frame0 * kXToZ, frame1 * kXToZ);
    }

    // Limits and the drive are set before every step: the drive's force
    // limit becomes an impulse limit of force x step.
    void PrepareStep(btTypedConstraint& constraint, float stepLength) override
    {
        // The cast relies on MakeConstraint of this same class having made the constraint.
        btHingeConstraint& hinge = static_cast<btHingeConstraint&>(constraint);
        if (m_RevoluteFlags & PxRevoluteJointFlag::eLIMIT_ENABLED)
        {
            // A lower end above the upper one is how the library marks a free hinge, so the other
            // branch passes 1 and -1 to remove a limit set earlier.
            hinge.setLimit(m_Limit.lower, m_Limit.upper, 0.9f, 0.3f, 1.0f);
        }
        else
            hinge.setLimit(1.0f, -1.0f);
        bool drive = (m_RevoluteFlags & PxRevoluteJointFlag::eDRIVE_ENABLED) != 0;
        // A force limit of 100 with a step of 0.02 allows an impulse of 2. The minimum keeps an
        // infinite limit finite for the solver.
        const float impulse = std::min(m_DriveForceLimit * stepLength, kLargestFinite);
        if (drive && (m_RevoluteFlags & PxRevoluteJointFlag::eDRIVE_FREESPIN))
        {
            // Free spin: the drive lets go once the joint turns at least as
            // fast. The library's axis is the kit's x turned onto its z, the
            // other way round: the second frame's turn about the kit's x is
            // the first's about the library's axis.
            const btVector3 axis = hinge.getRigidBodyA().getWorldTransform().getBasis() * hinge.getAFrame().getBasis().getColumn(2);
            // Takes the first body's spin minus the second's because the axis points the other
            // way. If the second body turns at 3 about the kit's x and the first is still, the
            // speed comes out as +3.
            const float speed = (hinge.getRigidBodyA().getAngularVelocity() - hinge.getRigidBodyB().getAngularVelocity()).dot(axis);
            // With a drive velocity of 2 and a speed of 3 the motor is switched off, so the joint
            // may run on freely. For a negative target the comparison turns round.
            drive = m_DriveVelocity >= 0.0f ? speed < m_DriveVelocity : speed > m_DriveVelocity;
        }
        hinge.enableAngularMotor(drive, m_DriveVelocity, impulse);
    }
    ~KitRevoluteJoint() override {}

private:
    PxRevoluteJointFlags m_RevoluteFlags = 0;
    // A quarter turn each way, which has no effect until eLIMIT_ENABLED is set.
    PxJointLimitPair m_Limit{-SIMD_HALF_PI, SIMD_HALF_PI, 0.0f};
    float m_DriveVelocity = 0.0f;
    float m_DriveForceLimit = kLargestFinite;
};

// The distance joint's one row along the line between the anchors: only
// while the distance is outside the enabled ends of the range, pulling or
// pushing it back (hard, or softly as a spring).
class KitDistanceConstraint final : public btTypedConstraint
{
public:
    // The anchors are points in each body's own frame, so they follow the bodies and are turned
    // into the world at each measurement.
    KitDistanceConstraint(btRigidBody& body0, btRigidBody& body1, const btVector3& anchor0, const btVector3& anchor1)
        : btTypedConstraint(POINT2POINT_CONSTRAINT_TYPE, body0, body1), m_Anchor0(anchor0), m_Anchor1(anchor1)
    {
    }

    // The solver asks here how many rows to set aside and fills them later through getInfo2.
    // Within the range the joint needs no row and so has no influence on the bodies.
    void getInfo1(btConstraintInfo1* info) override
    {
        Measure();
        info->m_numConstraintRows = m_Error != 0.0f ? 1 : 0;
        info->nub = info->m_numConstraintRows == 1 ? 5 : 6;
    }
    void getInfo2(btConstraintInfo2* info) override
    {
        // Measured again with the same inputs, so that the answer agrees with the row count given
        // in getInfo1.
        Measure();
        if (m_Error == 0.0f)
            return;
        const btVector3 r0 = m_rbA.getWorldTransform().getBasis() * m_Anchor0;
        const btVector3 r1 = m_rbB.getWorldTransform().getBasis() * m_Anchor1;
        // The row's velocity is the rate at which the distance shrinks.
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1linearAxis[i] = m_Normal[i];
            info->m_J2linearAxis[i] = -m_Normal[i];
        }
        // The speed of an anchor along the line is n . (w x r), which equals w . (r x n), so these
        // cross products are the angular parts of the row. The second body's parts are negated, as
        // its motion along the line lengthens the distance.
        const btVector3 a0 = r0.cross(m_Normal);
        const btVector3 a1 = r1.cross(m_Normal);
        for (int i = 0; i < 3; ++i)
        {
            info->m_J1angularAxis[i] = a0[i];
            info->m_J2angularAxis[i] = -a1[i];
        }
        float erp = info->erp;
        // With the spring flag set but stiffness and damping both 0, the row stays hard and uses
        // the solver's own error reduction.
        if (spring && (stiffness > 0.0f || damping > 0.0f))
        {
            // A spring as a soft row: the error reduction and mixing its
            // stiffness and damping give over the step.
            const float h = 1.0f / info->fps;
            // With stiffness 100, damping 10 and 50 steps a second, h is 0.02 and the denominator
            // 2 + 10 = 12, which gives an error reduction of about 0.167 and a mixing of about
            // 0.083.
            const float denominator = h * stiffness + damping;
            erp = denominator > 0.0f ? h * stiffness / denominator : 0.0f;
            info->cfm[0] = denominator > 0.0f ? 1.0f / denominator : 0.0f;
        }
        info->m_constraintError[0] = info->fps * erp * m_Error;
        // The impulse may act only towards the range. At a distance of 5.3 with a maximum of 5 the
        // error is +0.3 and the row can only pull the anchors together; below the minimum it can
        // only push them apart.
        if (m_Error > 0.0f)
        {
            info->m_lowerLimit[0] = 0.0f;
            info->m_upperLimit[0] = SIMD_INFINITY;
        }
        else
        {
            info->m_lowerLimit[0] = -SIMD_INFINITY;
            info->m_upperLimit[0] = 0.0f;
        }
    }
    // The base class requires these two. The settings come through the public members below
    // instead, so nothing is stored or reported here.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

    // Filled by KitDistanceJoint::PrepareStep before the constraint enters the world and again at
    // each later step. With both ends switched off, as here, the constraint makes no row.
    float minDistance = 0.0f, maxDistance = 0.0f, stiffness = 0.0f, damping = 0.0f;
    bool useMin = false, useMax = false, spring = false;

private:
    // How far the distance lies past the range (positive: too long), and
    // the unit line from the first anchor to the second.
    void Measure()
    {
        const btVector3 p0 = m_rbA.getWorldTransform() * m_Anchor0;
        const btVector3 p1 = m_rbB.getWorldTransform() * m_Anchor1;
        const btVector3 line = p1 - p0;
        const float distance = line.length();
        // When the anchors coincide the line has no direction, and dividing by its length would
        // spoil the row, so a fixed unit axis is used.
        m_Normal = distance > SIMD_EPSILON ? line / distance : btVector3(1.0f, 0.0f, 0.0f);
        m_Error = 0.0f;
        // The maximum is tested first, so it decides if the minimum is set above it. A distance
        // exactly at either end counts as inside the range.
        if (useMax && distance > maxDistance)
            m_Error = distance - maxDistance;
        else if (useMin && distance < minDistance)
            m_Error = distance - minDistance;
    }

    btVector3 m_Anchor0, m_Anchor1;
    btVector3 m_Normal{1.0f, 0.0f, 0.0f};
    float m_Error = 0.0f;
};

// Holds the range and spring settings and copies them into its own constraint before each step, so
// its setters take effect without a rebuild.
class KitDistanceJoint final : public KitJointOf<PxDistanceJoint>
{
public:
    using KitJointOf<PxDistanceJoint>::KitJointOf;
    void Free() override { KitDelete(this); }

    void setMinDistance(float distance) override { SetValue(m_Min, distance, "setMinDistance"); }
    float getMinDistance() const override { return m_Min; }
    void setMaxDistance(float distance) override { SetValue(m_Max, distance, "setMaxDistance"); }
    float getMaxDistance() const override { return m_Max; }
    void setStiffness(float stiffness) override { SetValue(m_Stiffness, stiffness, "setStiffness"); }
    float getStiffness() const override { return m_Stiffness; }
    void setDamping(float damping) override { SetValue(m_Damping, damping, "setDamping"); }
    float getDamping() const override { return m_Damping; }
    void setDistanceJointFlags(PxDistanceJointFlags flags) override { m_DistanceFlags = flags; }
    PxDistanceJointFlags getDistanceJointFlags() const override { return m_DistanceFlags; }

    btTypedConstraint* MakeConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0, const btTransform& frame1) override
    {
        // Only the origins of the frames matter to a distance; their rotations are not used.
        return LibraryNew<KitDistanceConstraint>(body0, body1, frame0.getOrigin(), frame1.getOrigin());
    }
    void PrepareStep(btTypedConstraint& constraint, float) override
    {
        KitDistanceConstraint& distance = static_cast<KitDistanceConstraint&>(constraint);
        distance.minDistance = m_Min;
        distance.maxDistance = m_Max;
        distance.stiffness = m_Stiffness;
        distance.damping = m_Damping;
        distance.useMin = (m_DistanceFlags & PxDistanceJointFlag::eMIN_DISTANCE_ENABLED) != 0;
        distance.useMax = (m_DistanceFlags & PxDistanceJointFlag::eMAX_DISTANCE_ENABLED) != 0;
        distance.spring = (m_DistanceFlags & PxDistanceJointFlag::eSPRING_ENABLED) != 0;
    }
    ~KitDistanceJoint() override {}

private:
    // The shared check of the four setters. A refused value is reported under the setter's name
    // and leaves the old one in place. The minimum and maximum are not compared with each other.
    static void SetValue(float& field, float value, const char* operation)
    {
        if (!IsFiniteValue(value) || value < 0.0f)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: %f is not a finite value of at least 0.", operation, value);
            return;
        }
        field = value;
    }

    float m_Min = 0.0f;
    float m_Max = 0.0f;
    float m_Stiffness = 0.0f;
    float m_Damping = 0.0f;
    // With this flag and a maximum of 0, a new joint draws its two anchors together until a larger
    // maximum is set.
    PxDistanceJointFlags m_DistanceFlags = PxDistanceJointFlag::eMAX_DISTANCE_ENABLED;
};

// The six-axis joint over the library's six-axis spring constraint, whose
// angles are x, y, z Euler angles of the second frame in the first: y, the
// middle one, stays within a quarter turn.
const float kMiddleAxisLimit = SIMD_HALF_PI - 0.01f;
// The first angular axis, and so also the number of linear ones. The code uses one index for the
// kit's motions and the library's axes, so the two orders must stay the same.
const int kAngular = 3;

// The setters only store values and raise m_Dirty; PrepareStep passes the whole set to the
// library's constraint before the next step. A new setter has to raise m_Dirty as well, or its
// value may never arrive.
class KitD6Joint final : public KitJointOf<PxD6Joint>
{
public:
    KitD6Joint(KitPhysics& physics, PxRigidActor* actor0, const PxTransform& frame0, PxRigidActor* actor1, const PxTransform& frame1)
        : KitJointOf<PxD6Joint>(physics, actor0, frame0, actor1, frame1)
    {
        // A new joint holds all six axes, like a fixed joint, until motions are freed. The array
        // has no initial values of its own, so it is filled here.
        for (PxD6Motion::Enum& motion : m_Motions)
            motion = PxD6Motion::eLOCKED;
    }
    void Free() override { KitDelete(this); }

    void setMotion(PxD6Axis::Enum axis, PxD6Motion::Enum motion) override
    {
        // Both values come from the caller, and the axis indexes m_Motions, so the range is tested
        // before the write.
        if (axis < 0 || axis >= PxD6Axis::eCOUNT || motion < PxD6Motion::eLOCKED || motion > PxD6Motion::eFREE)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setMotion: axis %d or motion %d is not valid.", static_cast<int>(axis),
                      static_cast<int>(motion));
            return;
        }
        m_Motions[axis] = motion;
        m_Dirty = true;
    }
    PxD6Motion::Enum getMotion(PxD6Axis::Enum axis) const override
    {
        return axis >= 0 && axis < PxD6Axis::eCOUNT ? m_Motions[axis] : PxD6Motion::eLOCKED;
    }
    void setLinearLimit(const PxJointLinearLimit& limit) override
    {
        if (!IsFiniteValue(limit.value) || limit.value < 0.0f || !ValidParameters(limit))
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setLinearLimit: the limit is not valid.");
            return;
        }
        m_LinearLimit = limit;
        m_Dirty = true;
    }
    PxJointLinearLimit getLinearLimit() const override { return m_LinearLimit; }
    void setTwistLimit(const PxJointAngularLimitPair& limit) override
    {
        // The twist may reach a full turn either way, and equal ends are allowed.
        if (!IsFiniteValue(limit.lower) || !IsFiniteValue(limit.upper) || limit.lower > limit.upper || limit.lower < -SIMD_2_PI ||
            limit.upper > SIMD_2_PI || !ValidParameters(limit))
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setTwistLimit: the limit pair is not valid.");
            return;
        }
        m_TwistLimit = limit;
        m_Dirty = true;
    }
    PxJointAngularLimitPair getTwistLimit() const override { return m_TwistLimit; }
    void setSwingLimit(const PxJointLimitCone& limit) override
    {
        // Both angles must lie strictly between 0 and pi. The negated form also refuses NaN. An
        // angle of y beyond a quarter turn is stored as given and only narrowed in PrepareStep.
        if (!(limit.yAngle > 0.0f && limit.yAngle < SIMD_PI) || !(limit.zAngle > 0.0f && limit.zAngle < SIMD_PI) || !ValidParameters(limit))
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setSwingLimit: the cone is not valid.");
            return;
        }
        m_SwingLimit = limit;
        m_Dirty = true;
    }
    PxJointLimitCone getSwingLimit() const override { return m_SwingLimit; }
    void setDrive(PxD6Drive::Enum index, const PxD6JointDrive& drive) override
    {
        // Stiffness and damping must be finite because they enter divisions and products later,
        // while the force limit may be infinite, as it is only used in a minimum.
        if (index < 0 || index >= PxD6Drive::eCOUNT || !(drive.stiffness >= 0.0f) || !IsFiniteValue(drive.stiffness) ||
            !(drive.damping >= 0.0f) || !IsFiniteValue(drive.damping) || !(drive.forceLimit >= 0.0f))
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setDrive: drive %d is not valid.", static_cast<int>(index));
            return;
        }
        m_Drives[index] = drive;
        m_Dirty = true;
    }
    PxD6JointDrive getDrive(PxD6Drive::Enum index) const override
    {
        return index >= 0 && index < PxD6Drive::eCOUNT ? m_Drives[index] : PxD6JointDrive();
    }
    void setDrivePosition(const PxTransform& pose) override
    {
        if (!pose.isValid())
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setDrivePosition: the pose is not valid.");
            return;
        }
        m_DrivePose = pose;
        m_Dirty = true;
    }
    PxTransform getDrivePosition() const override { return m_DrivePose; }
    void setDriveVelocity(const PxVec3& linear, const PxVec3& angular) override
    {
        if (!linear.isFinite() || !angular.isFinite())
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setDriveVelocity: the velocities are not finite.");
            return;
        }
        m_DriveLinear = linear;
        m_DriveAngular = angular;
        m_Dirty = true;
    }
    void getDriveVelocity(PxVec3& linear, PxVec3& angular) const override
    {
        linear = m_DriveLinear;
        angular = m_DriveAngular;
    }
    void setProjectionLinearTolerance(float tolerance) override
    {
        SetTolerance(m_LinearTolerance, tolerance, "setProjectionLinearTolerance");
    }
    float getProjectionLinearTolerance() const override { return m_LinearTolerance; }
    void setProjectionAngularTolerance(float tolerance) override
    {
        // The shortest angle between two frames is at most pi, so a larger tolerance would mean
        // nothing. NaN passes this comparison and is caught in SetTolerance.
        if (tolerance > SIMD_PI)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "setProjectionAngularTolerance: %f is above pi.", tolerance);
            return;
        }
        SetTolerance(m_AngularTolerance, tolerance, "setProjectionAngularTolerance");
    }
    float getProjectionAngularTolerance() const override { return m_AngularTolerance; }

    btTypedConstraint* MakeConstraint(btRigidBody& body0, btRigidBody& body1, const btTransform& frame0, const btTransform& frame1) override
    {
        // A fresh constraint knows none of the settings. Without this, a rebuild with the same
        // step length would return early from PrepareStep and leave the library's defaults in
        // force.
        m_Dirty = true;
        return LibraryNew<btGeneric6DofSpring2Constraint>(body0, body1, frame0, frame1, RO_XYZ);
    }

    // Motions, limits and drives are set before a step when they or the
    // step's length changed, and before every step while a drive of damping
    // alone follows the joint's velocity.
    void PrepareStep(btTypedConstraint& constraint, float stepLength) override
    {
        // A drive of damping alone has a force bound computed from the current velocity in
        // SetDrive, so it goes stale after one step even when no setting has changed.
        bool followsVelocity = false;
        for (const PxD6JointDrive& drive : m_Drives)
            followsVelocity = followsVelocity || (drive.stiffness == 0.0f && drive.damping > 0.0f);
        if (!m_Dirty && stepLength == m_PreparedStep && !followsVelocity)
            return;
        m_Dirty = false;
        // The softness of limits is computed from the step's length, so a step of a different
        // length has to go through all of this again.
        m_PreparedStep = stepLength;
        btGeneric6DofSpring2Constraint& d6 = static_cast<btGeneric6DofSpring2Constraint&>(constraint);
        // One linear limit serves the three axes separately, so the free region is a cube around
        // the first frame's origin and not a sphere.
        const float linear[3] = {m_LinearLimit.value, m_LinearLimit.value, m_LinearLimit.value};
        for (int axis = 0; axis < kAngular; ++axis)
            SetAxis(d6, axis, -linear[axis], linear[axis], m_LinearLimit.stiffness, m_LinearLimit.damping, m_LinearLimit.restitution,
                    stepLength);
        SetAxis(d6, PxD6Axis::eTWIST, m_TwistLimit.lower, m_TwistLimit.upper, m_TwistLimit.stiffness, m_TwistLimit.damping,
                m_TwistLimit.restitution, stepLength);
        // A swing of 2.0 about y is narrowed to about 1.561, just short of the quarter turn at
        // which the Euler angles stop being unique.
        const float y = std::min(m_SwingLimit.yAngle, kMiddleAxisLimit);
        SetAxis(d6, PxD6Axis::eSWING1, -y, y, m_SwingLimit.stiffness, m_SwingLimit.damping, m_SwingLimit.restitution, stepLength);
        SetAxis(d6, PxD6Axis::eSWING2, -m_SwingLimit.zAngle, m_SwingLimit.zAngle, m_SwingLimit.stiffness, m_SwingLimit.damping,
                m_SwingLimit.restitution, stepLength);

        // The drive targets as the constraint measures them: its Euler
        // angles and offset of the drive pose.
        btVector3 angles;
        btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(ToLibrary(m_DrivePose.q)), angles);
        // Brings the constraint's frames and axes up to date with the bodies; basisA and getAxis
        // below would otherwise be those of an earlier state.
        d6.calculateTransforms();
        const btVector3 velocityA = d6.getRigidBodyA().getLinearVelocity();
        const btVector3 velocityB = d6.getRigidBodyB().getLinearVelocity();
        const btVector3 spin = d6.getRigidBodyB().getAngularVelocity() - d6.getRigidBodyA().getAngularVelocity();
        const btMatrix3x3& basisA = d6.getCalculatedTransformA().getBasis();
        // As soon as the slerp drive has stiffness or damping it takes over all three angular
        // axes, and the twist and swing drives are ignored.
        const float slerpWeight = m_Drives[PxD6Drive::eSLERP].stiffness + m_Drives[PxD6Drive::eSLERP].damping;
        for (int axis = 0; axis < 6; ++axis)
        {
            const PxD6JointDrive* drive;
            float target, targetVelocity, velocity;
            if (axis < kAngular)
            {
                drive = &m_Drives[axis];
                // Reads x, y and z as three floats in a row, which relies on the vector having
                // them side by side in that order.
                target = (&m_DrivePose.p.x)[axis];
                targetVelocity = (&m_DriveLinear.x)[axis];
                velocity = (velocityB - velocityA).dot(basisA.getColumn(axis));
            }
            else
            {
                const int angle = axis - kAngular;
                // The first angular axis is the twist and has its own drive; the other two share
                // the swing drive.
                drive = slerpWeight > 0.0f ? &m_Drives[PxD6Drive::eSLERP] : &m_Drives[angle == 0 ? PxD6Drive::eTWIST : PxD6Drive::eSWING];
                target = angles[angle];
                targetVelocity = (&m_DriveAngular.x)[angle];
                velocity = spin.dot(d6.getAxis(angle));
            }
            SetDrive(d6, axis, *drive, target, targetVelocity, velocity);
        }
    }

    // Projection: the second body moved back within the tolerances.
    void FinishStep(btTypedConstraint& constraint) override
    {
        if ((m_Flags & PxConstraintFlag::ePROJECTION) == 0)
            return;
        btGeneric6DofSpring2Constraint& d6 = static_cast<btGeneric6DofSpring2Constraint&>(constraint);
        btRigidBody& body = d6.getRigidBodyB();
        // Only the second body is ever moved. If it has no finite mass the joint is left as the
        // solver placed it, even when the first body could move.
        if (body.getInvMass() == 0.0f)
            return;
        d6.calculateTransforms();
        const btTransform& frameA = d6.getCalculatedTransformA();
        const btTransform& frameB = d6.getCalculatedTransformB();
        // Both corrections below work on this copy, and the body is written once at the end if
        // either of them applied.
        btTransform moved = body.getWorldTransform();
        bool changed = false;
        // The angle between the frames, with every angular axis locked.
        if (m_Motions[PxD6Axis::eTWIST] == PxD6Motion::eLOCKED && m_Motions[PxD6Axis::eSWING1] == PxD6Motion::eLOCKED &&
            m_Motions[PxD6Axis::eSWING2] == PxD6Motion::eLOCKED)
        {
            const btQuaternion relative = frameA.getRotation().inverse() * frameB.getRotation();
            const float angle = relative.getAngleShortestPath();
            // The angle is above a tolerance of at least 0 here, so it can't be 0 in the division
            // below.
            if (angle > m_AngularTolerance)
            {
                // Keeps only the allowed part of the turn: with an angle of 0.3 and a tolerance of
                // 0.1 the slerp stops a third of the way, and the world rotation that results
                // takes the second frame there.
                const btQuaternion back = frameA.getRotation() * btQuaternion::getIdentity().slerp(relative, m_AngularTolerance / angle) *
                                          frameB.getRotation().inverse();
                // Turning about the second frame's origin leaves that point where it was, so the
                // linear offset measured below from the old frames still holds after the turn.
                const btVector3 pivot = frameB.getOrigin();
                moved.setBasis(btMatrix3x3(back) * moved.getBasis());
                moved.setOrigin(pivot + btMatrix3x3(back) * (moved.getOrigin() - pivot));
                changed = true;
            }
        }
        // The offset along the locked linear axes.
        btVector3 offset(0.0f, 0.0f, 0.0f);
        // The gap is expressed along the first frame's axes, since those are the axes that are
        // locked; free and limited ones stay out of the offset.
        const btVector3 apart = frameA.getBasis().transpose() * (frameB.getOrigin() - frameA.getOrigin());
        for (int axis = 0; axis < kAngular; ++axis)
            if (m_Motions[axis] == PxD6Motion::eLOCKED)
                offset[axis] = apart[axis];
        const float distance = offset.length();
        if (distance > m_LinearTolerance)
        {
            // With an offset of 0.5 and a tolerance of 0.1 the body moves by 0.4 / 0.5 = 0.8 of
            // the offset, which leaves 0.1.
            moved.setOrigin(moved.getOrigin() - frameA.getBasis() * offset * ((distance - m_LinearTolerance) / distance));
            changed = true;
        }
        if (changed)
        {
            // The library keeps the pose in several places, and the interpolated one feeds the
            // motion state later. Changing only the first would let the old pose come back. The
            // velocities are left as they are.
            body.setWorldTransform(moved);
            body.setInterpolationWorldTransform(moved);
            if (body.getMotionState() != nullptr)
                body.getMotionState()->setWorldTransform(moved);
        }
    }
    ~KitD6Joint() override {}

private:
    // A template because the linear, twist and swing limits are separate types that share these
    // five members. Each must be finite and at least 0, and a restitution above 1 would add energy
    // at a bounce.
    template <class Limit> static bool ValidParameters(const Limit& limit)
    {
        const float values[] = {limit.contactDistance, limit.restitution, limit.bounceThreshold, limit.stiffness, limit.damping};
        for (float value : values)
            if (!IsFiniteValue(value) || value < 0.0f)
                return false;
        return limit.restitution <= 1.0f;
    }
    static void SetTolerance(float& field, float value, const char* operation)
    {
        if (!IsFiniteValue(value) || value < 0.0f)
        {
            KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: %f is not a finite value of at least 0.", operation, value);
            return;
        }
        field = value;
    }

    // One axis's motion: locked, limited to lo .. hi, or free; a soft limit
    // is a soft stop, its error reduction and mixing from its stiffness and
    // damping over the step.
    void SetAxis(btGeneric6DofSpring2Constraint& d6, int axis, float lo, float hi, float stiffness, float damping, float restitution,
                 float stepLength) const
    {
        switch (m_Motions[axis])
        {
        case PxD6Motion::eLOCKED:
            // Equal ends lock the axis, and the default case frees it by passing a lower end above
            // the upper one.
            d6.setLimit(axis, 0.0f, 0.0f);
            break;
        // The constraint's limits on angles are those of the first frame
        // against the second.
        case PxD6Motion::eLIMITED:
            // The reversed call negates and swaps the ends, so a twist of -0.2 to 0.5 is stored as
            // -0.5 to 0.2. Symmetric swings come out unchanged.
            if (axis >= kAngular)
                d6.setLimitReversed(axis, lo, hi);
            else
                d6.setLimit(axis, lo, hi);
            break;
        default:
            d6.setLimit(axis, 1.0f, -1.0f);
            break;
        }
        // These hard-stop values are written for every motion, so an axis that had a soft limit
        // before gets its stiffness back.
        float erp = kStopErrorReduction, cfm = 0.0f;
        if (m_Motions[axis] == PxD6Motion::eLIMITED && (stiffness > 0.0f || damping > 0.0f))
        {
            // With stiffness 200, damping 4 and a step of 0.01 the denominator is 2 + 4 = 6, which
            // gives an error reduction of 0.33 and a mixing of 0.17. The test above keeps it from
            // being 0.
            const float denominator = stepLength * stiffness + damping;
            erp = stepLength * stiffness / denominator;
            cfm = 1.0f / denominator;
        }
        d6.setParam(BT_CONSTRAINT_STOP_ERP, erp, axis);
        d6.setParam(BT_CONSTRAINT_STOP_CFM, cfm, axis);
        d6.setBounce(axis, m_Motions[axis] == PxD6Motion::eLIMITED ? restitution : 0.0f);
    }

    // A drive with stiffness is the constraint's spring toward the target
    // (moved on by damping x target velocity / stiffness); one with damping
    // alone a motor toward the target velocity, pulling at most damping x
    // the velocity error, and at most the force limit.
    static void SetDrive(btGeneric6DofSpring2Constraint& d6, int axis, const PxD6JointDrive& drive, float target, float targetVelocity,
                         float velocity)
    {
        if (drive.stiffness > 0.0f)
        {
            // Each branch also switches off the other mechanism, since the same axis may have had
            // a different kind of drive at the last call.
            d6.enableMotor(axis, false);
            d6.enableSpring(axis, true);
            d6.setStiffness(axis, drive.stiffness);
            d6.setDamping(axis, drive.damping);
            // Moving the rest point on adds the pull that damping against a moving target would
            // give. With stiffness 100, damping 10, target 1 and target velocity 2 it is 1 + 20 /
            // 100 = 1.2.
            d6.setEquilibriumPoint(axis, target + drive.damping * targetVelocity / drive.stiffness);
        }
        else if (drive.damping > 0.0f)
        {
            d6.enableSpring(axis, false);
            d6.enableMotor(axis, true);
            d6.setTargetVelocity(axis, targetVelocity);
            // With damping 10, a target velocity of 2 and a velocity of 0.5 the bound is 15, or 12
            // under a force limit of 12. It shrinks to 0 as the velocity reaches its target.
            d6.setMaxMotorForce(axis, std::min(drive.forceLimit, drive.damping * std::fabs(targetVelocity - velocity)));
        }
        else
        {
            d6.enableSpring(axis, false);
            d6.enableMotor(axis, false);
        }
    }

    PxD6Motion::Enum m_Motions[PxD6Axis::eCOUNT];
    PxJointLinearLimit m_LinearLimit{kLargestFinite, 0.0f};
    PxJointAngularLimitPair m_TwistLimit{-SIMD_HALF_PI, SIMD_HALF_PI, 0.0f};
    PxJointLimitCone m_SwingLimit{SIMD_HALF_PI, SIMD_HALF_PI, 0.0f};
    PxD6JointDrive m_Drives[PxD6Drive::eCOUNT];
    PxTransform m_DrivePose;
    PxVec3 m_DriveLinear{0.0f, 0.0f, 0.0f};
    PxVec3 m_DriveAngular{0.0f, 0.0f, 0.0f};
    // Raised by the setters and by MakeConstraint, and lowered only in PrepareStep once the
    // settings are on their way to the library.
    bool m_Dirty = true;
    // Negative, so that it matches no real step length before the first preparation.
    float m_PreparedStep = -1.0f;
    // So large that projection of the offset does nothing until a tolerance is set; pi does the
    // same for the angle.
    float m_LinearTolerance = 1e10f;
    float m_AngularTolerance = SIMD_PI;
};

KitJointCore* JointOf(KitLink* link)
{
    return link->Owner<KitJointCore>();
}

// Done before any memory is taken, so a refused joint leaves no trace in the physics object's
// list. The name of the calling function goes into the message.
bool CheckCreation(PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1, const PxTransform& localFrame1,
                   const char* operation)
{
    if (!KitJointCore::CheckActors(actor0, actor1, operation))
        return false;
    if (!localFrame0.isValid() || !localFrame1.isValid())
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "%s: a local frame is not valid.", operation);
        return false;
    }
    return true;
}
} // namespace

// The four creation functions follow one pattern: check, then allocate. They return null on bad
// arguments or without memory. The joint links itself into the physics object's list, which must
// be the kit's own, and lives until release or KitReleaseAllJoints.
PxFixedJoint* PxFixedJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                                 const PxTransform& localFrame1)
{
    if (!CheckCreation(actor0, localFrame0, actor1, localFrame1, "PxFixedJointCreate"))
        return nullptr;
    return KIT_NEW(KitFixedJoint, static_cast<KitPhysics&>(physics), actor0, localFrame0, actor1, localFrame1);
}

PxDistanceJoint* PxDistanceJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                                       const PxTransform& localFrame1)
{
    if (!CheckCreation(actor0, localFrame0, actor1, localFrame1, "PxDistanceJointCreate"))
        return nullptr;
    return KIT_NEW(KitDistanceJoint, static_cast<KitPhysics&>(physics), actor0, localFrame0, actor1, localFrame1);
}

PxRevoluteJoint* PxRevoluteJointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                                       const PxTransform& localFrame1)
{
    if (!CheckCreation(actor0, localFrame0, actor1, localFrame1, "PxRevoluteJointCreate"))
        return nullptr;
    return KIT_NEW(KitRevoluteJoint, static_cast<KitPhysics&>(physics), actor0, localFrame0, actor1, localFrame1);
}

PxD6Joint* PxD6JointCreate(PxPhysics& physics, PxRigidActor* actor0, const PxTransform& localFrame0, PxRigidActor* actor1,
                           const PxTransform& localFrame1)
{
    if (!CheckCreation(actor0, localFrame0, actor1, localFrame1, "PxD6JointCreate"))
        return nullptr;
    return KIT_NEW(KitD6Joint, static_cast<KitPhysics&>(physics), actor0, localFrame0, actor1, localFrame1);
}

// Has to run before the world is stepped, with the length of that step, because impulse limits and
// soft limits are computed from it.
void KitBuildJointConstraints(KitScene& scene, KitLink& joints, float stepLength)
{
    for (KitLink* link = joints.next; link != &joints; link = link->next)
        JointOf(link)->Build(scene, stepLength);
}

// Has to run after the world is stepped. Broken joints lose their constraint but stay in the list
// until they are released, so the walk is not disturbed.
void KitCheckJointBreaks(KitScene& scene, KitLink& joints)
{
    for (KitLink* link = joints.next; link != &joints; link = link->next)
        JointOf(link)->CheckBreak(scene);
}

// Has to run while the actor's body still exists and before it leaves the world. The joints keep
// their actors, so they are built again once the actor is back.
void KitDropJointConstraints(KitRigidCore& actor)
{
    KitLink& joints = actor.m_Physics.m_Joints;
    for (KitLink* link = joints.next; link != &joints; link = link->next)
        if (JointOf(link)->Uses(actor))
            JointOf(link)->DropConstraint();
}

void KitReleaseAllJoints(KitLink& joints)
{
    // Each release unlinks the first joint and frees it, so the loop takes the new first one every
    // time. Walking on through next would read a link that is already gone.
    while (joints.IsLinked())
        JointOf(joints.next)->release();
}

// Has to run before the actor's memory goes, because Uses and Forget look into the actor to find
// its core. Afterwards no joint of this physics object points at it.
void KitForgetJointActor(KitRigidCore& actor)
{
    KitLink& joints = actor.m_Physics.m_Joints;
    for (KitLink* link = joints.next; link != &joints; link = link->next)
        if (JointOf(link)->Uses(actor))
            JointOf(link)->Forget(actor);
}
} // namespace physx

// Joints in the kit scene: the frames the joint computes from its anchor and
// axis, the connected anchor's auto-configuration, the connected body's
// setter, activation, the break limits and the break message, and the fixed
// joint holding its bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxJoint.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Dynamics3/Joint.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsConversions.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"

namespace
{
// Must be an ID that no registered class holds: the suite's set-up skips registration when the ID
// is already taken.
const int kBreakListenerClassID = 298;
const float kInfinity = std::numeric_limits<float>::infinity();

struct HeardBreak
{
    std::string receiver;
    float force;
};
// Filled by OnBreak and shared by the whole file. It outlives each test, so SetUp empties it, and
// the break test empties it again for each of its rounds.
std::vector<HeardBreak> s_Breaks;

class BreakListener : public Orvik::Component
{
public:
    BreakListener(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    // Must return the ID that the class is registered under, the same one used for its message
    // handler and for adding it to an object.
    int GetClassIDVirtualInternal() const override { return kBreakListenerClassID; }
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(BreakListener, label)(label, mode); }
};

void OnBreak(void* receiver, int, MessageData& data)
{
    // A void pointer carries no type, so it goes back to the component base first and only then
    // down to the listener, which lets the compiler adjust the address if the two differ.
    BreakListener* listener = static_cast<BreakListener*>(static_cast<Orvik::Component*>(receiver));
    // The name is copied, so the record stays readable after the object is destroyed. The data is
    // read as a float to match the kMessageParamFloat given at registration.
    s_Breaks.push_back(HeardBreak{listener->GetGameObject().GetName(), data.GetData<float>()});
}

class JointTest : public SceneStepTest
{
public:
    // Hides the base suite's static set-up, which the test framework then does not call by itself;
    // hence the explicit call first.
    static void SetUpTestSuite()
    {
        SceneStepTest::SetUpTestSuite();
        // A registration lasts for the whole program, so a suite that runs a second time must not
        // repeat it.
        if (Object::ClassIDToRTTI(kBreakListenerClassID) == nullptr)
        {
            Object::RegisterClass(kBreakListenerClassID, CLASS_Component, "BreakListener", sizeof(BreakListener), BreakListener::PRODUCE,
                                  false, false);
            Object::InitializeAllClasses();
            GameObject::RegisterMessageHandler(kBreakListenerClassID, kJointBreak, OnBreak, kMessageParamFloat);
            Rigidbody::InitializeClass();
            Collider::InitializeClass();
            MeshCollider::InitializeClass();
            // Comes last, after the listener's handler and the module classes' own set-up, so that
            // the message tables are built from everything registered above.
            GameObject::InitializeMessageHandlers();
        }
    }

protected:
    void SetUp() override
    {
        SceneStepTest::SetUp();
        s_Breaks.clear();
    }
    // Each FixedUpdate is one physics step. Break messages are sent within it, so a test sees them
    // as soon as Steps returns.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            manager->FixedUpdate();
    }
    // A body with a box at the position, without gravity unless asked.
    GameObject& BodyObject(const char* name, const Vector3f& position, bool gravity = false, float mass = 1.0f)
    {
        GameObject& go = Make(name);
        go.GetTransform().SetPosition(position);
        Rigidbody& body = Add<Rigidbody>(go);
        body.SetUseGravity(gravity);
        body.SetMass(mass);
        Add<BoxCollider>(go);
        return go;
    }
    // Slot eACTOR0 is the joint's own body and eACTOR1 the connected body, or the world when there
    // is none. The kit joint must exist, as its pointer is not checked.
    static physx::PxTransform Pose(FixedJoint& joint, physx::PxJointActorIndex::Enum slot)
    {
        return joint.GetKitJoint()->getLocalPose(slot);
    }
};

void ExpectPose(const physx::PxTransform& pose, const Vector3f& position, const Quaternionf& rotation, float tolerance = 1e-4f)
{
    // The tolerance applies to the position alone; the rotation is compared by the helper's own
    // measure.
    ExpectNear(Vector3f(pose.p.x, pose.p.y, pose.p.z), position, tolerance);
    ExpectSameRotation(Quaternionf(pose.q.x, pose.q.y, pose.q.z, pose.q.w), rotation);
}
} // namespace

TEST_F(JointTest, TheAxisOfAnyLengthGivesTheFramesOfItsUnitVectorAndZeroActsAsX)
{
    // Anchor at the origin, axis x: the own frame is the body's origin and axes.
    struct Case
    {
        Vector3f axis;
        Quaternionf rotation;
    };
    // Sine and cosine of 45 degrees, half of the quarter turn that the last case expects.
    const float h = std::sqrt(0.5f);
    for (const Case& c :
         {Case{Vector3f(0.0f, 0.0f, 0.0f), Quaternionf::identity()}, Case{Vector3f(1.0f, 0.0f, 0.0f), Quaternionf::identity()},
          Case{Vector3f(5.0f, 0.0f, 0.0f), Quaternionf::identity()},
          // x onto y: a quarter turn about z.
          Case{Vector3f(0.0f, 3.0f, 0.0f), Quaternionf(0.0f, 0.0f, h, h)}})
    {
        // Tells the cases apart in a failure trace: 0, 10, 50 and 3.
        SCOPED_TRACE(c.axis.y + 10.0f * c.axis.x);
        GameObject& go = BodyObject("body", Vector3f(1.0f, 2.0f, 3.0f));
        FixedJoint& joint = Add<FixedJoint>(go);
        // The axis is set after the joint was made, so the frames must be computed again for the
        // kit to show it.
        joint.SetAxis(c.axis);
        ASSERT_NE(joint.GetKitJoint(), nullptr);
        ExpectPose(Pose(joint, physx::PxJointActorIndex::eACTOR0), Vector3f(0.0f, 0.0f, 0.0f), c.rotation);
        // Without a connected body the world side is the same frame in the world.
        ExpectPose(Pose(joint, physx::PxJointActorIndex::eACTOR1), Vector3f(1.0f, 2.0f, 3.0f), c.rotation);
        // The next case places its body at the same point, so this one has to be gone first.
        DestroyObjectHighLevel(&go);
    }
}

TEST_F(JointTest, TheConnectedAnchorFollowsTheAnchorUnlessAutoConfigurationIsOff)
{
    GameObject& a = BodyObject("a", Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& b = BodyObject("b", Vector3f(3.0f, 0.0f, 0.0f));
    // The quarter turn makes the conversion to local space visible. The world point (1, 0, 0) is
    // (-2, 0, 0) from b, which in b's turned axes is (0, 0, -2); a shift without the rotation
    // would fail.
    b.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.5f * 3.14159265f));
    FixedJoint& joint = Add<FixedJoint>(a);
    joint.SetAnchor(Vector3f(1.0f, 0.0f, 0.0f));
    // Without a connected body: the anchor's world point.
    ExpectNear(joint.GetConnectedAnchor(), Vector3f(1.0f, 0.0f, 0.0f));
    joint.SetConnectedBody(&b.GetComponent<Rigidbody>());
    // With one: that point in the connected body's local space.
    ExpectNear(joint.GetConnectedAnchor(), b.GetTransform().InverseTransformPoint(Vector3f(1.0f, 0.0f, 0.0f)));
    ExpectNear(b.GetTransform().TransformPoint(joint.GetConnectedAnchor()), Vector3f(1.0f, 0.0f, 0.0f));

    // Off, with no connected body: the world side sits at the world origin.
    joint.SetConnectedBody(PPtr<Rigidbody>());
    // Must come before the anchor is set: while auto-configuration is on, the connected anchor is
    // computed from the anchor instead of being taken as given.
    joint.SetAutoConfigureConnectedAnchor(false);
    joint.SetConnectedAnchor(Vector3f(0.0f, 0.0f, 0.0f));
    ExpectNear(FromPx(Pose(joint, physx::PxJointActorIndex::eACTOR1).p), Vector3f(0.0f, 0.0f, 0.0f));
    // The own frame keeps its anchor, so the two ends now lie one unit apart. No step is taken, so
    // the joint does not pull them together.
    ExpectNear(FromPx(Pose(joint, physx::PxJointActorIndex::eACTOR0).p), Vector3f(1.0f, 0.0f, 0.0f));
}

TEST_F(JointTest, SettingTheConnectedBodyRecreatesTheJointAndRefusesTheOwnBody)
{
    GameObject& a = BodyObject("a", Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& b = BodyObject("b", Vector3f(2.0f, 0.0f, 0.0f));
    FixedJoint& joint = Add<FixedJoint>(a);
    Rigidbody& other = b.GetComponent<Rigidbody>();
    joint.SetConnectedBody(&other);
    physx::PxRigidActor* actors[2] = {nullptr, nullptr};
    joint.GetKitJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], a.GetComponent<Rigidbody>().GetActor());
    EXPECT_EQ(actors[1], other.GetActor());

    // The same body again: the actors stay, so the frames are not computed again.
    const physx::PxTransform marked(physx::PxVec3(9.0f, 9.0f, 9.0f));
    joint.GetKitJoint()->setLocalPose(physx::PxJointActorIndex::eACTOR1, marked);
    joint.SetConnectedBody(&other);
    EXPECT_EQ(Pose(joint, physx::PxJointActorIndex::eACTOR1).p.x, 9.0f);

    // The own body: the message, the old value kept, and the joint made again.
    joint.SetConnectedBody(&a.GetComponent<Rigidbody>());
    EXPECT_EQ(log.Count("It is illegal for a joint to connect a rigid body to itself."), 1);
    // The refused call leaves the earlier connected body in place, and the joint still exists
    // afterwards.
    EXPECT_EQ(joint.GetConnectedBody(), PPtr<Rigidbody>(&other));
    EXPECT_NE(joint.GetKitJoint(), nullptr);
}

TEST_F(JointTest, ReactivationMakesANewKitJointWithFreshFrames)
{
    GameObject& a = BodyObject("a", Vector3f(0.0f, 0.0f, 0.0f));
    FixedJoint& joint = Add<FixedJoint>(a);
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    a.Deactivate(Orvik::kDeactivateNormal);
    EXPECT_EQ(joint.GetKitJoint(), nullptr);
    // Moved while inactive: the new joint holds the body where it is now.
    a.GetTransform().SetPosition(Vector3f(0.0f, 4.0f, 0.0f));
    a.Activate();
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    // Frames kept from before the deactivation would give (0, 0, 0) here and pull the body back to
    // its old place.
    ExpectNear(joint.GetConnectedAnchor(), Vector3f(0.0f, 4.0f, 0.0f));
    ExpectNear(FromPx(Pose(joint, physx::PxJointActorIndex::eACTOR1).p), Vector3f(0.0f, 4.0f, 0.0f));
}

TEST_F(JointTest, BreakLimitsReachTheKitWithInfinityAsTheLargestFloat)
{
    EXPECT_EQ(ToNovodexInfinity(kInfinity), 3.40282347e+38f);
    // Only positive infinity is replaced; negative infinity and NaN pass through unchanged.
    EXPECT_EQ(ToNovodexInfinity(-kInfinity), -kInfinity);
    EXPECT_TRUE(std::isnan(ToNovodexInfinity(std::numeric_limits<float>::quiet_NaN())));
    GameObject& a = BodyObject("a", Vector3f(0.0f, 0.0f, 0.0f));
    FixedJoint& joint = Add<FixedJoint>(a);
    float force = 0.0f, torque = 0.0f;
    joint.GetKitJoint()->getBreakForce(force, torque);
    EXPECT_EQ(force, 3.40282347e+38f);
    EXPECT_EQ(torque, 3.40282347e+38f);
    // The conversion happens only on the way to the kit: the component still reports infinity
    // while the kit holds the largest float.
    EXPECT_EQ(joint.GetBreakForce(), kInfinity);
    joint.SetBreakTorque(50.0f);
    joint.GetKitJoint()->getBreakForce(force, torque);
    // The kit reads force and torque as a pair, so setting one must leave the other as it was.
    EXPECT_EQ(force, 3.40282347e+38f);
    EXPECT_EQ(torque, 50.0f);
    // The switches reach the kit's flags.
    joint.SetEnableCollision(true);
    // The sense is reversed on the way: enabling set to false is what turns the kit's disable flag
    // on.
    joint.SetEnablePreprocessing(false);
    const physx::PxConstraintFlags flags = joint.GetKitJoint()->getConstraintFlags();
    EXPECT_NE(flags & physx::PxConstraintFlag::eCOLLISION_ENABLED, 0u);
    EXPECT_NE(flags & physx::PxConstraintFlag::eDISABLE_PREPROCESSING, 0u);
    EXPECT_EQ(joint.GetKitJoint()->getConstraint()->getMinResponseThreshold(), 1e-8f);
    // The pointer is cast to the Joint base before it becomes void, because whoever reads it back
    // must cast to exactly that type to get a valid address.
    EXPECT_EQ(joint.GetKitJoint()->userData, static_cast<void*>(static_cast<Orvik::Joint*>(&joint)));
}

TEST_F(JointTest, AJointWithoutABodyOnlyStores)
{
    GameObject& go = Make("plain");
    // Added through the unchecked call so that the object has no body, which the next line
    // confirms. Without one there is no kit joint, and the setters have only the component's
    // fields to write.
    FixedJoint& joint = *static_cast<FixedJoint*>(AddComponentUnchecked(go, FixedJoint::GetClassIDStatic(), nullptr, nullptr, nullptr));
    ASSERT_EQ(go.QueryComponent<Rigidbody>(), nullptr);
    joint.SetAnchor(Vector3f(1.0f, 2.0f, 3.0f));
    joint.SetBreakForce(5.0f);
    EXPECT_EQ(joint.GetKitJoint(), nullptr);
    ExpectNear(joint.GetAnchor(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(joint.GetBreakForce(), 5.0f);
    EXPECT_TRUE(log.Errors().empty());
    // Reset without a renderer: the anchor at the origin, the break limit kept.
    joint.Reset();
    ExpectNear(joint.GetAnchor(), Vector3f(0.0f, 0.0f, 0.0f));
    // Reset clears the anchor but not this limit, so code that resets a joint cannot count on the
    // break force going back to infinity.
    EXPECT_EQ(joint.GetBreakForce(), 5.0f);
}

TEST_F(JointTest, AConnectedBodyOnAnInactiveObjectLeavesTheBodyHeldWhereItStands)
{
    GameObject& a = BodyObject("a", Vector3f(0.0f, 3.0f, 0.0f), true);
    GameObject& b = BodyObject("b", Vector3f(5.0f, 0.0f, 0.0f));
    FixedJoint& joint = Add<FixedJoint>(a);
    joint.SetConnectedBody(&b.GetComponent<Rigidbody>());
    b.Deactivate(Orvik::kDeactivateNormal);
    // Re-created: the world side has no actor and a world frame at the anchor.
    joint.SetConnectedBody(&b.GetComponent<Rigidbody>());
    physx::PxRigidActor* actors[2] = {nullptr, nullptr};
    joint.GetKitJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[1], nullptr);
    ExpectNear(FromPx(Pose(joint, physx::PxJointActorIndex::eACTOR1).p), Vector3f(0.0f, 3.0f, 0.0f));
    // Gravity is on for this body, so 20 steps without a drop show that the world frame really
    // holds it.
    Steps(20);
    ExpectNear(a.GetTransform().GetPosition(), Vector3f(0.0f, 3.0f, 0.0f), 1e-3f);
}

TEST_F(JointTest, AFixedJointUnderLoadHoldsTheRelativePose)
{
    GameObject& a = BodyObject("a", Vector3f(0.0f, 3.0f, 0.0f), true, 20.0f);
    GameObject& b = BodyObject("b", Vector3f(1.0f, 3.0f, 0.0f), true, 5.0f);
    a.GetComponent<Rigidbody>().SetAngularVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    FixedJoint& top = Add<FixedJoint>(a);
    FixedJoint& link = Add<FixedJoint>(b);
    // The bodies form a chain: top holds a to the world and link holds b to a, so top bears the
    // weight of both, 25 kg, and link the 5 kg of b.
    link.SetConnectedBody(&a.GetComponent<Rigidbody>());
    ASSERT_NE(top.GetKitJoint(), nullptr);
    Steps(100);
    // Measured in a's local space, so a turn of the pair as a whole would not count as an error in
    // the link.
    const Vector3f relative = a.GetTransform().InverseTransformPoint(b.GetTransform().GetPosition());
    ExpectNear(relative, Vector3f(1.0f, 0.0f, 0.0f), 1e-3f);
    ExpectNear(a.GetTransform().GetPosition(), Vector3f(0.0f, 3.0f, 0.0f), 1e-3f);
}

TEST_F(JointTest, AJointBreaksAboveItsLimitWithTheMessageAndGoes)
{
    // 20 kg under gravity pulls with about 196 N.
    for (const float breakForce : {100.0f, 1000.0f})
    {
        SCOPED_TRACE(breakForce);
        s_Breaks.clear();
        GameObject& go = BodyObject("hung", Vector3f(0.0f, 3.0f, 0.0f), true, 20.0f);
        AddComponentUnchecked(go, kBreakListenerClassID, nullptr, nullptr, nullptr);
        FixedJoint& joint = Add<FixedJoint>(go);
        joint.SetBreakForce(breakForce);
        // The ID is taken before the step because a break destroys the joint and leaves the
        // reference dangling. Looking the ID up afterwards gives null once the object is gone.
        const int jointID = joint.GetInstanceID();
        Steps(1);
        const bool breaks = breakForce < 196.0f;
        EXPECT_EQ(Object::IDToPointer(jointID) == nullptr, breaks);
        // An assertion and not an expectation, as the first element is read below and would not
        // exist in an empty list.
        ASSERT_EQ(s_Breaks.size(), breaks ? 1u : 0u);
        if (breaks)
        {
            EXPECT_EQ(s_Breaks[0].receiver, "hung");
            // The message carries the joint's limit, 100, and not the load of about 196 that broke
            // it.
            EXPECT_EQ(s_Breaks[0].force, 100.0f);
            // Only the joint goes; the object and its body stay.
            EXPECT_NE(go.QueryComponent<Rigidbody>(), nullptr);
        }
        DestroyObjectHighLevel(&go);
    }
}

TEST_F(JointTest, AJointBrokenOnAnInactiveObjectGoesWithoutTheMessage)
{
    GameObject& go = BodyObject("hung", Vector3f(0.0f, 3.0f, 0.0f), true, 20.0f);
    AddComponentUnchecked(go, kBreakListenerClassID, nullptr, nullptr, nullptr);
    FixedJoint& joint = Add<FixedJoint>(go);
    const int jointID = joint.GetInstanceID();
    // The kit's report of the step, and the object deactivated before the messages.
    physx::PxConstraintInfo info;
    info.constraint = joint.GetKitJoint()->getConstraint();
    info.externalReference = joint.GetKitJoint();
    // Reports the break by hand. The joint's limits are still infinite, so no load could break it,
    // and the object can be deactivated between the report and the step that handles it.
    manager->onConstraintBreak(&info, 1);
    go.Deactivate(Orvik::kDeactivateNormal);
    Steps(1);
    // The break is still carried out on an inactive object: the joint is destroyed, and only the
    // message is left out.
    EXPECT_EQ(Object::IDToPointer(jointID), nullptr);
    EXPECT_TRUE(s_Breaks.empty());
}

#include "Runtime/Dynamics/Dynamics3/HingeJoint.h"
#include "Runtime/Dynamics/Dynamics3/SpringJoint.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The positions of the names in the object's stored tree, in order; -1 for a
// name that is missing.
std::vector<long> FieldPositions(Object& object, const std::vector<std::string>& names)
{
    TypeTree tree;
    GenerateObjectTree(object, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    std::vector<long> positions;
    for (const std::string& name : names)
    {
        // The tab before and the type label after make the match a whole name; without them "min"
        // would also be found inside "minBounce". A name used more than once gives its first
        // place.
        const size_t at = text.find("\t" + name + " Type:");
        positions.push_back(at == std::string::npos ? -1 : static_cast<long>(at));
    }
    return positions;
}
} // namespace

TEST_F(JointTest, EachJointStoresItsFieldsInTheirOrderAndTheLimitsReservedWordsStayBehind)
{
    struct Case
    {
        int classID;
        std::vector<std::string> names;
        std::vector<std::string> absent;
    };
    const std::vector<std::string> post = {"m_BreakForce", "m_BreakTorque", "m_EnableCollision", "m_EnablePreprocessing"};
    // Takes the list by value and appends the four fields that close every joint's data, so each
    // case lists only what comes before them.
    auto with = [&](std::vector<std::string> names)
    {
        names.insert(names.end(), post.begin(), post.end());
        return names;
    };
    const Case cases[] = {
        {FixedJoint::GetClassIDStatic(), with({"m_ConnectedBody"}), {"m_Anchor", "m_Axis", "m_ConnectedAnchor"}},
        {HingeJoint::GetClassIDStatic(),
         with({"m_ConnectedBody", "m_Anchor", "m_Axis", "m_AutoConfigureConnectedAnchor", "m_ConnectedAnchor", "m_UseSpring", "m_Spring",
               "targetPosition", "m_UseMotor", "m_Motor", "freeSpin", "m_UseLimits", "m_Limits", "min", "max", "minBounce", "maxBounce",
               "contactDistance"}),
         {"reservedMin", "reservedMax"}},
        {SpringJoint::GetClassIDStatic(),
         with({"m_ConnectedBody", "m_Anchor", "m_AutoConfigureConnectedAnchor", "m_ConnectedAnchor", "m_Spring", "m_Damper",
               "m_MinDistance", "m_MaxDistance"}),
         {"m_Axis"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        Object* object = Object::Produce(c.classID, 0, kMemBaseObject, kCreateRegistered);
        ASSERT_NE(object, nullptr);
        const std::vector<long> positions = FieldPositions(*object, c.names);
        for (size_t i = 0; i < positions.size(); ++i)
        {
            EXPECT_GE(positions[i], 0) << c.names[i];
            if (i > 0)
            {
                // Strictly greater, so the order is checked as well as the presence. Nested fields
                // count too: targetPosition must come after the m_Spring that contains it.
                EXPECT_GT(positions[i], positions[i - 1]) << c.names[i];
            }
        }
        // These names must be missing from the tree, for which FieldPositions gives -1.
        for (long position : FieldPositions(*object, c.absent))
            EXPECT_EQ(position, -1);
        DestroySingleObject(object);
    }
}

namespace
{
// A drive as version 1 stored it.
struct StoredDriveV1
{
    int mode = 0;
    float positionSpring = 3.0f, positionDamper = 1.0f, maximumForce = 7.0f;
    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Puts version 1 into the generated tree, which is how the reader learns that the data is
        // old and has to be converted.
        transfer.SetVersion(1);
        transfer.Transfer(mode, "mode");
        transfer.Transfer(positionSpring, "positionSpring");
        transfer.Transfer(positionDamper, "positionDamper");
        transfer.Transfer(maximumForce, "maximumForce");
    }
};
} // namespace

TEST_F(JointTest, AVersionOnePositionDriveGetsTheLargestForce)
{
    struct Case
    {
        int mode;
        float maximumForce;
    };
    // Each case stores a maximum force of 7. Only mode 1 has it replaced by the largest float;
    // modes 2 and 3 read back the 7.
    for (const Case& c : {Case{1, 3.40282347e+38f}, Case{2, 7.0f}, Case{3, 7.0f}})
    {
        SCOPED_TRACE(c.mode);
        StoredDriveV1 stored;
        stored.mode = c.mode;
        TypeTree tree;
        GenerateTree(stored, tree);
        JointDrive drive;
        SafeReadFromBytes(drive, tree, WriteToBytes(stored));
        EXPECT_EQ(drive.mode, c.mode);
        EXPECT_EQ(drive.positionSpring, 3.0f);
        EXPECT_EQ(drive.maximumForce, c.maximumForce);
    }
    // Version 2 keeps what it stored.
    JointDrive current;
    // The mode that triggers the replacement in old data, so a 7 that survives here shows that the
    // version decides and not the mode alone.
    current.mode = 1;
    current.maximumForce = 7.0f;
    JointDrive read;
    ReadFromBytes(read, WriteToBytes(current));
    EXPECT_EQ(read.maximumForce, 7.0f);
}

TEST_F(JointTest, AConnectedBodyNamingAnObjectThatIsNoBodyActsAsNoneAndIsDropped)
{
    // Stored data may name any object in the connected body's place.
    GameObject& a = BodyObject("a", Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& b = BodyObject("b", Vector3f(2.0f, 0.0f, 0.0f));
    FixedJoint& joint = Add<FixedJoint>(a);
    // The reference is built from a bare ID, so nothing stops it from naming a collider where a
    // body is expected.
    joint.SetConnectedBody(PPtr<Rigidbody>(b.GetComponent<BoxCollider>().GetInstanceID()));
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    physx::PxRigidActor* actors[2] = {nullptr, nullptr};
    joint.GetKitJoint()->getActors(actors[0], actors[1]);
    EXPECT_EQ(actors[0], a.GetComponent<Rigidbody>().GetActor());
    // The joint is made all the same, with the world on its other side, as if no connected body
    // had been set.
    EXPECT_EQ(actors[1], nullptr);
    joint.CheckConsistency();
    // An ID of 0 is the empty reference: the consistency check removes the wrong one from the
    // field itself.
    EXPECT_EQ(joint.GetConnectedBody().GetInstanceID(), 0);
}

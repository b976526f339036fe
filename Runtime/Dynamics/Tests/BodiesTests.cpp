// Bodies and colliders in the kit scene: the body's actor and its
// replacement, the kinematic switch, interpolation entries and following the
// transform; colliders finding their body, their filter words, offsets, ray
// casts and ignore pairs; mass, inertia and constraints; the primitives'
// sizes; and values that are not finite kept away from the kit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/Dynamics/Dynamics3/MeshCollider.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Dynamics/Tests/DynamicsTestSupport.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Drives rigid bodies and colliders through their public setters, then reads the result back from
// the PhysX-style actor and shape beneath them, and in one test from the Bullet world that holds
// the scene's objects. The fixture starts a job system, hands out game objects through Make and
// Add, and destroys them by instance ID after the test. Counters of created shapes and actors show
// whether a change rebuilt something or left it alone, and the recorded log shows which warnings
// were raised. Two small structs stand in for data saved in an older layout and are read back into
// the real classes.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const char* const kBadMatrix = "Infinity or nan floating point numbers appear when calculating matrices for collider.";

// A body as version 1 stored it: "m_FreezeRotation" in place of the constraints.
struct StoredBodyV1
{
    // The defaults are the test data. The mass of 2 differs from the 1 that a fresh body has, so
    // finding it after loading proves that the stored bytes were read.
    PPtr<Object> gameObject;
    float mass = 2.0f, drag = 0.0f, angularDrag = 0.05f;
    bool useGravity = true, isKinematic = false;
    UInt8 interpolate = 0;
    bool freezeRotation = true;
    int collisionDetection = 0;
    static const char* GetTypeString() { return "Rigidbody"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version number marks the layout as old. Without it the reader would have no sign
        // that m_FreezeRotation needs converting.
        transfer.SetVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(useGravity, "m_UseGravity");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        // Three one-byte values come before this, so the stream is padded here, before the next
        // field. The calls and their order define the stored layout and must not be rearranged.
        transfer.Align();
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        transfer.Align();
        transfer.Transfer(collisionDetection, "m_CollisionDetection");
    }
};

// A box as version 1 stored it: half its size.
struct StoredBoxV1
{
    PPtr<Object> gameObject;
    PPtr<Object> material;
    bool isTrigger = false, enabled = true;
    // Each axis has its own value, so a load that swapped axes or doubled only one of them would
    // show.
    Vector3f extents = Vector3f(0.5f, 1.0f, 2.0f);
    Vector3f center = Vector3f(0.0f, 0.0f, 0.0f);
    static const char* GetTypeString() { return "BoxCollider"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        // Stored under m_Extents as half sizes: 0.5, 1 and 2 here stand for a box of 1 by 2 by 4.
        transfer.Transfer(extents, "m_Extents");
        transfer.Transfer(center, "m_Center");
    }
};

// Fixture for all the tests below. The manager and the log are members, so they exist before SetUp
// and outlive TearDown, which means the objects are destroyed while the manager is still there.
class BodiesTest : public PhysicsStartedTest
{
public:
    static void SetUpTestSuite()
    {
        PhysicsStartedTest::SetUpTestSuite();
        // The base set-up runs each time, but class registration happens once per process, even if
        // the suite is set up again, for instance when the tests are repeated.
        static bool s_Handlers = false;
        if (!s_Handlers)
        {
            // Message identifiers come first, then the classes register themselves, and the
            // handler table is initialised last, once the three classes have been through
            // InitializeClass.
            if (GameObject::GetMessageHandlerPtr() == nullptr)
                GameObject::InitializeMessageIdentifiers();
            Rigidbody::InitializeClass();
            Collider::InitializeClass();
            MeshCollider::InitializeClass();
            GameObject::InitializeMessageHandlers();
            s_Handlers = true;
        }
    }

protected:
    void SetUp() override
    {
        // The job system is created before a test makes any object and is destroyed only after the
        // last object is gone.
        CreateJobSystem(0);
        ASSERT_NE(gPhysicsScene, nullptr);
    }
    void TearDown() override
    {
        // Newest first, so a child made after its parent goes before it. The list holds instance
        // IDs and not pointers, because an object may already be gone by now; its ID then resolves
        // to null and is skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            if (Object::IDToPointer(*it) != nullptr)
                DestroyObjectHighLevel(Object::IDToPointer(*it));
        }
        DestroyJobSystem();
    }

    // Creates a game object with only a Transform and records it for TearDown. With a parent, the
    // local values are kept, so a new child sits exactly on its parent until it is moved.
    GameObject& Make(const char* name, Transform* parent = nullptr)
    {
        GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        if (parent != nullptr)
            go.GetTransform().SetParent(parent, kKeepLocalValues);
        return go;
    }
    template <class T> T& Add(GameObject& go)
    {
        Component* component = AddComponent(go, T::GetClassIDStatic(), nullptr, nullptr);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_NE(component, nullptr);
        return *static_cast<T*>(component);
    }
    // Runs one step of 0.02 s and waits for its results. A failed assertion in here leaves only
    // this function, so the calling test carries on with its next line.
    void Step()
    {
        ASSERT_TRUE(WaitForSimulation(*gPhysicsScene, s_SceneCompletionTask, 0.02f));
        ASSERT_TRUE(gPhysicsScene->fetchResults(true));
    }
    // Returns a copy of the collider's box geometry and fails the test if the shape is not a box.
    // The collider must have a shape, since the pointer is used unchecked.
    static physx::PxBoxGeometry Box(const Collider& collider)
    {
        physx::PxBoxGeometry box;
        EXPECT_TRUE(collider.GetShape()->getBoxGeometry(box));
        return box;
    }
    // Nothing in the simulation library is not finite.
    static void ExpectLibraryFinite()
    {
        btDiscreteDynamicsWorld* world = physx::GetKitSceneWorld(*gPhysicsScene);
        for (int i = 0; i < world->getNumCollisionObjects(); ++i)
        {
            // The squared length is a sum over all components, so one NaN or infinity makes the
            // sum non-finite: an origin of (NaN, 0, 0) gives NaN. One check per vector is
            // therefore enough.
            const btTransform& t = world->getCollisionObjectArray()[i]->getWorldTransform();
            EXPECT_TRUE(std::isfinite(t.getOrigin().length2()));
            EXPECT_TRUE(std::isfinite(t.getRotation().length2()));
        }
    }

    ScopedPhysicsManager manager;
    LogRecorder log;
    std::vector<int> m_Objects;
};
} // namespace

// ---- bodies

TEST_F(BodiesTest, ChangingTheCollisionModeRebuildsEachColliderOnceAndTheSameModeNothing)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    BoxCollider& box = Add<BoxCollider>(go);
    GameObject& child = Make("child", &go.GetTransform());
    SphereCollider& sphere = Add<SphereCollider>(child);
    ASSERT_EQ(box.GetRigidbody(), &body);
    ASSERT_EQ(sphere.GetRigidbody(), &body);
    // Counts shapes made so far, so the checks below look at differences and do not depend on what
    // earlier tests created.
    const unsigned long long made = physx::GetKitShapesCreated();
    // A new body is already in mode 0, so setting it again must not rebuild anything.
    body.SetCollisionDetectionMode(0);
    EXPECT_EQ(physx::GetKitShapesCreated(), made);

    body.SetCollisionDetectionMode(2);
    // One new shape for the box on the body's own object and one for the sphere on the child. A
    // higher count would mean that a collider was rebuilt twice.
    EXPECT_EQ(physx::GetKitShapesCreated(), made + 2);
    EXPECT_EQ(body.GetActor()->getNbShapes(), 2u);
    // Continuous against every body: word2 is 12 | 2, and the kit sweeps.
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2, 14u);
    EXPECT_TRUE(body.GetActor()->getRigidBodyFlags() & physx::PxRigidBodyFlag::eENABLE_CCD);
}

TEST_F(BodiesTest, KinematicRebuildsTheCollidersOfTheObjectAndItsDescendants)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    GameObject& child = Make("child", &go.GetTransform());
    // The only collider is on the child, so the count below rises only if the switch reaches
    // descendants.
    BoxCollider& box = Add<BoxCollider>(child);
    // Both directions are run on the same body, and each switch must rebuild the one collider
    // exactly once.
    for (bool kinematic : {true, false})
    {
        SCOPED_TRACE(kinematic);
        const unsigned long long made = physx::GetKitShapesCreated();
        body.SetIsKinematic(kinematic);
        EXPECT_EQ((body.GetActor()->getRigidDynamicFlags() & physx::PxRigidDynamicFlag::eKINEMATIC) != 0, kinematic);
        EXPECT_EQ(body.GetIsKinematic(), kinematic);
        EXPECT_EQ(physx::GetKitShapesCreated(), made + 1);
        EXPECT_EQ(box.GetRigidbody(), &body);
    }
    // The last pass made the body dynamic again, and it must come out of that awake.
    EXPECT_FALSE(body.IsSleeping());
}

TEST_F(BodiesTest, DeactivationReplacesTheActorKeepingVelocitiesButNotTheAngularLimit)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    BoxCollider& box = Add<BoxCollider>(go);
    // 50 is far from the default of 7, so the check after reactivation can tell a kept limit from
    // a reset one.
    body.SetMaxAngularVelocity(50.0f);
    body.GetActor()->setLinearVelocity(physx::PxVec3(1.0f, 2.0f, 3.0f));
    const unsigned long long actors = physx::GetKitActorsCreated();

    go.SetSelfActive(false);
    EXPECT_FALSE(body.IsInScene());
    // While its object is inactive the collider has no shape at all, and the body has left the
    // manager's list.
    EXPECT_EQ(box.GetShape(), nullptr);
    EXPECT_FALSE(body.GetBodyNode().IsInList());
    go.SetSelfActive(true);
    ASSERT_TRUE(body.IsInScene());
    // Turning the object off and on accounts for at least two new actors. Any actor pointer held
    // across a change of activation is therefore stale and must be fetched again.
    EXPECT_GE(physx::GetKitActorsCreated(), actors + 2);
    EXPECT_FLOAT_EQ(body.GetActor()->getLinearVelocity().z, 3.0f);
    // The linear velocity is carried over to the new actor, but the limit of 50 is not and falls
    // back to 7.
    EXPECT_FLOAT_EQ(body.GetMaxAngularVelocity(), 7.0f);
    EXPECT_EQ(box.GetRigidbody(), &body);
    EXPECT_TRUE(body.GetBodyNode().IsInList());
}

TEST_F(BodiesTest, AddingABodyMovesTheBoxFromItsStaticActorOntoTheBody)
{
    GameObject& go = Make("crate");
    BoxCollider& box = Add<BoxCollider>(go);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetShape()->getActor()->getType(), physx::PxActorTypeFlag::eSTATIC_ACTOR);
    // In word2 a shape on a static actor carries 1 and a shape on a body carries 2; the mode bits
    // are added on top of that.
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2, 1u);
    const uint32_t statics = gPhysicsScene->getNbActors(physx::PxActorTypeFlag::eSTATIC_ACTOR);

    Rigidbody& body = Add<Rigidbody>(go);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetShape()->getActor(), body.GetActor());
    // The static actor that held the box must go when the body takes over, or an invisible
    // duplicate would stay in the scene.
    EXPECT_EQ(gPhysicsScene->getNbActors(physx::PxActorTypeFlag::eSTATIC_ACTOR), statics - 1);
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2, 2u);
}

TEST_F(BodiesTest, VersionOneFreezeRotationLoadsAsAllRotationConstraints)
{
    for (bool freeze : {true, false})
    {
        StoredBodyV1 stored;
        stored.freezeRotation = freeze;
        TypeTree tree;
        GenerateTree(stored, tree);
        Rigidbody* body = ProduceObject<Rigidbody>();
        SafeReadObjectFromBytes(*body, tree, WriteToBytes(stored));
        // 112 is 16 + 32 + 64, one bit for each rotation axis. The old flag knew only all or
        // nothing, so false gives 0.
        EXPECT_EQ(body->GetConstraints(), freeze ? 112 : 0);
        EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
        DestroySingleObject(body);
    }
}

TEST_F(BodiesTest, GravityOnWakesASleepingBodyEvenWhenItWasOn)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    body.Sleep();
    ASSERT_TRUE(body.IsSleeping());
    // Gravity is on by default, so this call changes no setting, yet it must still wake the body.
    // An early return for an equal value would break that.
    body.SetUseGravity(true);
    EXPECT_FALSE(body.IsSleeping());
    body.SetUseGravity(false);
    EXPECT_FALSE(body.GetUseGravity());
    EXPECT_TRUE(body.GetActor()->getActorFlags() & physx::PxActorFlag::eDISABLE_GRAVITY);
}

TEST_F(BodiesTest, AnInterpolationEntryExistsOnlyWhileTheBodyIsInTheScene)
{
    GameObject& go = Make("body");
    // Deactivated before the body is added, so the body gets an actor but is not in the scene.
    go.SetSelfActive(false);
    Rigidbody& body = Add<Rigidbody>(go);
    ASSERT_NE(body.GetActor(), nullptr);
    body.SetInterpolation(kInterpolate);
    // The chosen mode is remembered without an entry, and the entry appears once the object is
    // activated.
    EXPECT_EQ(body.GetInterpolationInfo(), nullptr);
    EXPECT_TRUE(manager->GetInterpolatedBodies().empty());
    go.SetSelfActive(true);
    ASSERT_NE(body.GetInterpolationInfo(), nullptr);
    // A fresh entry starts out disabled.
    EXPECT_EQ(body.GetInterpolationInfo()->disabled, 1);
    EXPECT_EQ(body.GetInterpolationInfo()->body, &body);
    // The manager's list links the node inside the entry itself, so the entry must leave the list
    // whenever it is dropped.
    EXPECT_EQ(manager->GetInterpolatedBodies().front(), &body.GetInterpolationInfo()->node);
    body.SetInterpolation(kNoInterpolation);
    EXPECT_TRUE(manager->GetInterpolatedBodies().empty());
}

TEST_F(BodiesTest, WithTransformMessagesOffOnlyASleepingBodyFollowsItsTransform)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    manager->SetTransformMessageEnabled(false);
    go.GetTransform().SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    // The body is awake, so the actor stays at 0 although the transform went to 5.
    EXPECT_FLOAT_EQ(body.GetActor()->getGlobalPose().p.x, 0.0f);
    body.Sleep();
    go.GetTransform().SetPosition(Vector3f(7.0f, 0.0f, 0.0f));
    // Asleep, the body takes the new position of 7.
    EXPECT_FLOAT_EQ(body.GetActor()->getGlobalPose().p.x, 7.0f);
    manager->SetTransformMessageEnabled(true);
}

TEST_F(BodiesTest, BodiesJoinTheListOfTheirDepthAndVeryDeepOnesShareTheLast)
{
    GameObject& top = Make("top");
    Rigidbody& shallow = Add<Rigidbody>(top);
    EXPECT_EQ(manager->GetDepthList(0).front(), &shallow.GetBodyNode());
    // A second node for the same body, linked by hand, so depths can be tried without building a
    // hierarchy of 70 objects.
    ListNode<Rigidbody> deep(&shallow);
    // 62 is the last depth with a list of its own and gives no warning. 63 goes into the last list
    // and warns, and 70 is clamped to that same list and warns too.
    for (int depth : {62, 63, 70})
    {
        log.Clear();
        manager->AddBody(depth, deep);
        EXPECT_EQ(manager->GetDepthList(depth > 63 ? 63 : depth).back(), &deep) << depth;
        EXPECT_EQ(log.Count("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"),
                  depth >= 63 ? 1 : 0);
    }
    // The node is a local variable, so it is unlinked here, before it goes out of scope.
    deep.RemoveFromList();
}

// ---- colliders

TEST_F(BodiesTest, AChildColliderSitsOnTheBodyAtItsPoseRelativeToTheBodyWithoutScale)
{
    GameObject& go = Make("body");
    go.GetTransform().SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    go.GetTransform().SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(go);
    GameObject& child = Make("child", &go.GetTransform());
    child.GetTransform().SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    BoxCollider& box = Add<BoxCollider>(child);
    ASSERT_EQ(box.GetShape()->getActor(), body.GetActor());
    const physx::PxTransform local = box.GetShape()->getLocalPose();
    // The local height of 1 is doubled by the parent's scale of 2. The body's own position of x =
    // 1 does not appear, because the pose is relative to the body.
    EXPECT_NEAR(local.p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(local.p.x, 0.0f, 1e-5f);
    // The scale is in the geometry, not the pose.
    EXPECT_NEAR(Box(box).halfExtents.x, 1.0f, 1e-6f);
}

TEST_F(BodiesTest, UnderAnInactiveBodyAColliderIsStaticUntilTheBodyWakes)
{
    GameObject& parent = Make("body");
    GameObject& child = Make("child", &parent.GetTransform());
    BoxCollider& box = Add<BoxCollider>(child);
    // The body is added after the collider, so the collider has to be picked up by a body that
    // arrives later.
    Rigidbody& body = Add<Rigidbody>(parent);
    ASSERT_EQ(box.GetRigidbody(), &body);
    body.GetGameObject().SetSelfActive(false);
    // Sets the child's own flag while its parent is still inactive, so it stays out of the scene
    // until the next line activates the parent.
    child.SetSelfActive(true);
    parent.SetSelfActive(true);
    EXPECT_EQ(box.GetRigidbody(), &body);

    // Within one body a new parent only moves the local pose.
    GameObject& other = Make("other", &parent.GetTransform());
    const unsigned long long made = physx::GetKitShapesCreated();
    child.GetTransform().SetParent(&other.GetTransform(), kKeepLocalValues);
    EXPECT_EQ(physx::GetKitShapesCreated(), made);
    // Out from under the body it is rebuilt on a static actor of its own.
    child.GetTransform().SetParent(nullptr, kKeepWorldPose);
    EXPECT_EQ(box.GetRigidbody(), nullptr);
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetShape()->getActor()->getType(), physx::PxActorTypeFlag::eSTATIC_ACTOR);
    child.GetTransform().SetParent(&parent.GetTransform(), kKeepWorldPose);
    EXPECT_EQ(box.GetRigidbody(), &body);
}

TEST_F(BodiesTest, AContactOffsetWithoutAShapeIsForgotten)
{
    GameObject& go = Make("box");
    go.SetSelfActive(false);
    BoxCollider& box = Add<BoxCollider>(go);
    // There is no shape yet to take the value and the collider does not keep it, so the shape made
    // on activation has the manager's default. The offset must be set again after each activation.
    box.SetContactOffset(0.02f);
    go.SetSelfActive(true);
    EXPECT_FLOAT_EQ(box.GetShape()->getContactOffset(), manager->GetDefaultContactOffset());
    // Zero is refused with an error; the valid value that follows is accepted as usual.
    box.SetContactOffset(0.0f);
    EXPECT_EQ(log.Count("Contact offset must be greater than zero"), 1);
    box.SetContactOffset(0.05f);
    EXPECT_FLOAT_EQ(box.GetShape()->getContactOffset(), 0.05f);
    EXPECT_FLOAT_EQ(box.GetShape()->getRestOffset(), 0.0f);
}

TEST_F(BodiesTest, ARayFromInsideMissesAndOneFromOutsideHits)
{
    GameObject& go = Make("box");
    go.GetTransform().SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    BoxCollider& box = Add<BoxCollider>(go);
    RaycastHit hit;
    // The ray starts at the box's centre, and a surface is not hit from the inside.
    EXPECT_FALSE(box.Raycast(Ray(Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), 100.0f, hit));
    ASSERT_TRUE(box.Raycast(Ray(Vector3f(0.0f, 10.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)), std::numeric_limits<float>::infinity(), hit));
    // The unit box at height 2 has its top at 2.5, so a ray from 10 straight down travels 7.5.
    EXPECT_NEAR(hit.distance, 7.5f, 1e-5f);
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(hit.collider, &box);
    // All bits set means no triangle, since a box has none.
    EXPECT_EQ(hit.triangleIndex, 0xFFFFFFFFu);
    // The same ray stopped at 5 falls short of the 7.5 it needs.
    EXPECT_FALSE(box.Raycast(Ray(Vector3f(0.0f, 10.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f)), 5.0f, hit));
}

TEST_F(BodiesTest, DeactivatingOneColliderOfAnIgnoredPairDropsItOnBothSides)
{
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    BoxCollider& first = Add<BoxCollider>(a);
    SphereCollider& second = Add<SphereCollider>(b);
    // The pair is asked for three times, from both sides, and must still be stored once on each
    // collider.
    first.IgnoreCollision(second, true);
    second.IgnoreCollision(first, true);
    first.IgnoreCollision(second, true);
    EXPECT_EQ(first.GetIgnoredColliders().size(), 1u);
    EXPECT_TRUE(second.ShouldIgnoreCollision(first));
    // Only one of the two goes inactive, yet the other must forget the pair too, or it would keep
    // a reference to a collider that is out of play.
    a.SetSelfActive(false);
    EXPECT_FALSE(first.ShouldIgnoreCollision(second));
    EXPECT_FALSE(second.ShouldIgnoreCollision(first));
}

TEST_F(BodiesTest, FilterWordsCarryTheLayerTheReportRequestAndTheActorKind)
{
    GameObject& go = Make("box");
    go.SetLayer(5);
    BoxCollider& box = Add<BoxCollider>(go);
    struct Case
    {
        int mask;
        // The low bits hold layer 5. Masks 1 and 3 give the same word, mask 2 gives it without
        // 0x800, and mask 0 leaves nothing but the layer.
        UInt32 word0;
    } cases[] = {{1, 0x21C05}, {3, 0x21C05}, {2, 0x21405}, {0, 5}};
    for (const Case& test : cases)
    {
        box.SupportedMessagesDidChange(test.mask);
        EXPECT_EQ(box.GetShape()->getSimulationFilterData().word0, test.word0) << test.mask;
    }
    UInt32 low = 0, high = 0;
    box.SelfPointerToWords(low, high);
    // The collider's own address is split over two filter words, the low half in the simulation
    // data and the high half in the query data. WordsToPointer joins them again, so both halves
    // must be written whenever a shape is made.
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word1, low);
    EXPECT_EQ(box.GetShape()->getQueryFilterData().word3, high);
    EXPECT_EQ(Collider::WordsToPointer(low, high), &box);
    EXPECT_EQ(box.GetShape()->getQueryFilterData().word2, 0u);

    Rigidbody& body = Add<Rigidbody>(go);
    // Each row is mode, detect collisions, expected word2. On top of the 2 for a body, mode 1 adds
    // 4, mode 2 adds 12 and switched-off detection adds 16: 4 | 2 = 6, 12 | 2 = 14, 16 | 2 = 18.
    const UInt32 modes[][3] = {{1, 1, 6}, {2, 1, 14}, {0, 0, 18}};
    for (const auto& mode : modes)
    {
        body.SetCollisionDetectionMode(static_cast<int>(mode[0]));
        body.SetDetectCollisions(mode[1] != 0);
        EXPECT_EQ(box.GetShape()->getSimulationFilterData().word2, mode[2]) << mode[0];
    }
    // Messages changing on the body must reach its colliders' filter words as well; the result
    // equals the one for mask 2 above.
    body.SupportedMessagesDidChange(2);
    EXPECT_EQ(box.GetShape()->getSimulationFilterData().word0, 0x21405u);
}

// ---- mass

TEST_F(BodiesTest, MassIsClampedAndANaNMassIsTheDefault)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    Add<BoxCollider>(go);
    // Each row is the mass set and the mass the actor gets. Zero is raised to 1e-7, 5e9 is cut to
    // 1e9, NaN becomes 1, and 3 passes unchanged.
    const float cases[][2] = {{0.0f, 1e-7f}, {5e9f, 1e9f}, {kNaN, 1.0f}, {3.0f, 3.0f}};
    for (const auto& c : cases)
    {
        body.SetMass(c[0]);
        EXPECT_FLOAT_EQ(body.GetActor()->getMass(), c[1]) << c[0];
    }
    // This body was never added to a game object, so the check is on the stored value alone, both
    // after the setter and after CheckConsistency.
    Rigidbody* loose = ProduceObject<Rigidbody>();
    loose->SetMass(kNaN);
    EXPECT_FLOAT_EQ(loose->GetMass(), 1.0f);
    loose->CheckConsistency();
    EXPECT_FLOAT_EQ(loose->GetMass(), 1.0f);
    DestroySingleObject(loose);
}

TEST_F(BodiesTest, TriggersDoNotCountForMass)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetMass(4.0f);
    SphereCollider& trigger = Add<SphereCollider>(go);
    // Moved well off centre, so the centre of mass would shift along x if the trigger were
    // counted.
    trigger.SetCenter(Vector3f(3.0f, 0.0f, 0.0f));
    trigger.SetIsTrigger(true);
    EXPECT_FLOAT_EQ(body.GetActor()->getMass(), 4.0f);
    EXPECT_FLOAT_EQ(body.GetCenterOfMass().x, 0.0f);
    // With no solid collider the tensor falls back to 1 on each axis.
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(1.0f, 1.0f, 1.0f));

    GameObject& child = Make("child", &go.GetTransform());
    child.GetTransform().SetLocalPosition(Vector3f(0.0f, 2.0f, 0.0f));
    Add<BoxCollider>(child);
    EXPECT_NEAR(body.GetCenterOfMass().y, 2.0f, 1e-5f);
    EXPECT_NEAR(body.GetCenterOfMass().x, 0.0f, 1e-5f);
    // A unit box of 4 kg: 4 (1 + 1) / 12 about each axis.
    EXPECT_NEAR(body.GetInertiaTensor().x, 4.0f * 2.0f / 12.0f, 1e-5f);

    body.SetDensity(2.0f);
    // A density of 2 times the unit box's volume of 1 gives 2 kg on the actor, while the mass the
    // user stored stays at 4. The trigger's volume is left out here too.
    EXPECT_NEAR(body.GetActor()->getMass(), 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(body.GetStoredMass(), 4.0f);
}

TEST_F(BodiesTest, AnInvalidInertiaTensorIsRefusedAndTheUsersValuesWinFromThenOn)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    Add<BoxCollider>(go);
    const Vector3f before = body.GetInertiaTensor();
    body.SetInertiaTensor(Vector3f(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(log.Count("Inertia tensor must be larger then zero in all coordinates."), 1);
    EXPECT_EQ(body.GetInertiaTensor(), before);
    // The refused call still turns automatic distribution off, although it changes no value.
    EXPECT_FALSE(body.GetAutomaticMassDistribution());
    GameObject& child = Make("child", &go.GetTransform());
    child.GetTransform().SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    Add<BoxCollider>(child);
    // Two equal boxes at heights 0 and 5 would put an automatic centre at 2.5. It stays at 0
    // because the mass values are no longer derived from the colliders.
    EXPECT_FLOAT_EQ(body.GetCenterOfMass().y, 0.0f);
}

TEST_F(BodiesTest, FreezingRotationLocksTheMassFrameAxes)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    Add<BoxCollider>(go);
    // A quarter turn about Y. It makes the mass frame differ from the body's axes, so the test can
    // tell which of the two the constraint locks.
    body.SetInertiaTensorRotation(Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    // Three different values show which axis was zeroed: freezing X must turn (2, 3, 4) into (0,
    // 3, 4).
    body.SetInertiaTensor(Vector3f(2.0f, 3.0f, 4.0f));
    body.GetActor()->setAngularVelocity(physx::PxVec3(1.0f, 1.0f, 1.0f));
    body.SetConstraints(Rigidbody::kFreezeRotationX);
    // The user's values are the step's to hold.
    body.ApplyConstraints();
    // The mass frame's X axis points along world -Z: no spin about it is left.
    EXPECT_EQ(body.GetInertiaTensor(), Vector3f(0.0f, 3.0f, 4.0f));
    const physx::PxVec3 spin = body.GetActor()->getAngularVelocity();
    EXPECT_NEAR(spin.z, 0.0f, 1e-5f);
    EXPECT_NEAR(spin.x, 1.0f, 1e-5f);
    // User-set: clearing the constraint leaves the zero.
    body.SetConstraints(0);
    EXPECT_FLOAT_EQ(body.GetInertiaTensor().x, 0.0f);

    GameObject& other = Make("automatic");
    Rigidbody& automatic = Add<Rigidbody>(other);
    Add<BoxCollider>(other);
    automatic.SetFreezeRotation(true);
    EXPECT_EQ(automatic.GetInertiaTensor(), Vector3f(0.0f, 0.0f, 0.0f));
    automatic.SetFreezeRotation(false);
    // An automatic tensor is worked out again after unfreezing: a unit box of 1 kg has 1 * (1 + 1)
    // / 12 about each axis. This is the contrast to the user-set tensor above, which keeps its
    // zero.
    EXPECT_NEAR(automatic.GetInertiaTensor().x, 2.0f / 12.0f, 1e-5f);
}

TEST_F(BodiesTest, AFrozenHeightHoldsTheFallingBodyAtItsTransform)
{
    GameObject& go = Make("body");
    go.GetTransform().SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(go);
    Add<BoxCollider>(go);
    body.SetConstraints(Rigidbody::kFreezePositionY);
    body.GetActor()->setLinearVelocity(physx::PxVec3(1.0f, 0.0f, 0.0f));
    for (int step = 0; step < 5; ++step)
    {
        Step();
        // Constraints are applied after each step, because the step itself lets gravity pull the
        // body. Without this call the height would drift from 10.
        body.ApplyConstraints();
    }
    EXPECT_NEAR(body.GetWorldCenterOfMass().y, 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(body.GetActor()->getLinearVelocity().y, 0.0f);
    // Five steps of 0.02 s at 1 unit per second cover about 0.1, so the free axis must still move;
    // 0.05 leaves room for losses.
    EXPECT_GT(body.GetWorldCenterOfMass().x, 0.05f);
}

// ---- primitives

TEST_F(BodiesTest, PrimitiveSizesFollowTheWorldScale)
{
    struct BoxCase
    {
        // Half sizes are size times the absolute scale, halved: 2 * -1 gives 1 and 3 * 0.5 gives
        // 0.75. A size of 0 becomes a tiny positive half size, so the box is never flat.
        Vector3f size, scale, half;
    } boxes[] = {{Vector3f(1, 2, 3), Vector3f(2, -1, 0.5f), Vector3f(1, 1, 0.75f)},
                 {Vector3f(0, 1, 1), Vector3f(1, 1, 1), Vector3f(1.1920929e-7f, 0.5f, 0.5f)}};
    for (const BoxCase& test : boxes)
    {
        GameObject& go = Make("box");
        go.GetTransform().SetLocalScale(test.scale);
        BoxCollider& box = Add<BoxCollider>(go);
        box.SetSize(test.size);
        const physx::PxVec3 half = Box(box).halfExtents;
        EXPECT_NEAR(half.x, test.half.x, 1e-6f);
        EXPECT_NEAR(half.y, test.half.y, 1e-6f);
        EXPECT_NEAR(half.z, test.half.z, 1e-6f);
    }

    GameObject& round = Make("sphere");
    round.GetTransform().SetLocalScale(Vector3f(1, 3, 2));
    SphereCollider& sphere = Add<SphereCollider>(round);
    physx::PxSphereGeometry ball;
    ASSERT_TRUE(sphere.GetShape()->getSphereGeometry(ball));
    // A sphere cannot be stretched, so the largest scale counts: 0.5 * 3 = 1.5.
    EXPECT_FLOAT_EQ(ball.radius, 1.5f);

    struct CapsuleCase
    {
        // Half height is half the scaled height less the scaled radius. Height 3 gives 1.5 - 0.5 =
        // 1. In the last row direction 2 runs along z: the radius takes the larger of the other
        // scales, 0.5 * 3 = 1.5, and the length is 10 * 1, so 5 - 1.5 = 3.5. In the first row
        // nothing is left, and a small positive value takes the place of zero.
        float radius, height;
        int direction;
        Vector3f scale;
        float kitRadius, halfHeight;
    } capsules[] = {{0.5f, 1.0f, 1, Vector3f(1, 1, 1), 0.5f, 0.5e-5f},
                    {0.5f, 3.0f, 1, Vector3f(1, 1, 1), 0.5f, 1.0f},
                    {0.5f, 10.0f, 2, Vector3f(2, 3, 1), 1.5f, 3.5f}};
    for (const CapsuleCase& test : capsules)
    {
        GameObject& go = Make("capsule");
        go.GetTransform().SetLocalScale(test.scale);
        CapsuleCollider& capsule = Add<CapsuleCollider>(go);
        capsule.SetDirection(test.direction);
        capsule.SetRadius(test.radius);
        capsule.SetHeight(test.height);
        physx::PxCapsuleGeometry geometry;
        ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(geometry));
        EXPECT_NEAR(geometry.radius, test.kitRadius, 1e-6f);
        EXPECT_NEAR(geometry.halfHeight, test.halfHeight, 1e-6f);
    }
}

TEST_F(BodiesTest, ACapsuleRadiusChangeKeepsItsHalfHeightAndTurnedBoundsStayPositive)
{
    GameObject& go = Make("capsule");
    CapsuleCollider& capsule = Add<CapsuleCollider>(go);
    capsule.SetHeight(3.0f);
    // Set after the height on purpose. Working from height 3 again would give 1.5 - 0.25 = 1.25,
    // but a radius change alone leaves the half height at the 1 it had.
    capsule.SetRadius(0.25f);
    physx::PxCapsuleGeometry geometry;
    ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(geometry));
    EXPECT_FLOAT_EQ(geometry.radius, 0.25f);
    EXPECT_FLOAT_EQ(geometry.halfHeight, 1.0f);
    go.GetTransform().SetRotation(EulerToQuaternion(Vector3f(2.5f, 0.7f, 2.9f)));
    const AABB bounds = capsule.GetBounds();
    // However the capsule is turned, it reaches at least its radius along each axis. Signed
    // rotation terms added up without taking absolute values could fall below that or go negative.
    EXPECT_GE(bounds.GetExtent().x, 0.25f);
    EXPECT_GE(bounds.GetExtent().y, 0.25f);
    EXPECT_GE(bounds.GetExtent().z, 0.25f);
    // The kit's own bounds of the turned shape are positive too.
    const AABB kit = getShapeWorldBounds(*capsule.GetShape());
    EXPECT_GT(kit.GetExtent().x, 0.0f);
    EXPECT_GT(kit.GetExtent().y, 0.0f);
    EXPECT_GT(kit.GetExtent().z, 0.0f);
}

TEST_F(BodiesTest, MovingABoxCentreOnABodyMovesTheShapeAndTheMass)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    BoxCollider& box = Add<BoxCollider>(go);
    // Put to sleep first, so the check below proves that moving the centre wakes the body.
    body.Sleep();
    box.SetCenter(Vector3f(0.0f, 0.0f, 2.0f));
    EXPECT_FLOAT_EQ(box.GetShape()->getLocalPose().p.z, 2.0f);
    EXPECT_FALSE(body.IsSleeping());
    // The box is the body's only collider, so the centre of mass follows it all the way to 2.
    EXPECT_NEAR(body.GetCenterOfMass().z, 2.0f, 1e-5f);
}

TEST_F(BodiesTest, VersionOneExtentsLoadAsTwiceTheSize)
{
    StoredBoxV1 stored;
    TypeTree tree;
    GenerateTree(stored, tree);
    BoxCollider* box = ProduceObject<BoxCollider>();
    SafeReadObjectFromBytes(*box, tree, WriteToBytes(stored));
    // Extents of (0.5, 1, 2) are half sizes, so the loaded size is (1, 2, 4).
    EXPECT_EQ(box->GetSize(), Vector3f(1.0f, 2.0f, 4.0f));
    DestroySingleObject(box);
}

// ---- values that are not finite

TEST_F(BodiesTest, NonFiniteSizesScalesAndPosesNeverReachTheKit)
{
    struct Case
    {
        // A null prepare means the size itself is made NaN. A null message means no particular
        // text is expected, only some error and no shape.
        const char* name;
        bool onBody;
        void (*prepare)(GameObject&);
        const char* message;
    } cases[] = {
        {"size, static", false, nullptr, nullptr},
        {"size, body", true, nullptr, nullptr},
        {"scale, static", false, [](GameObject& go) { go.GetTransform().SetLocalScale(Vector3f(kNaN, 1, 1)); }, nullptr},
        {"scale, body", true, [](GameObject& go) { go.GetTransform().SetLocalScale(Vector3f(1, kNaN, 1)); }, nullptr},
        {"pose, static", false, [](GameObject& go) { go.GetTransform().SetLocalPosition(Vector3f(kNaN, 0, 0)); }, kBadMatrix},
        {"pose, body", true, [](GameObject& go) { go.GetTransform().SetLocalPosition(Vector3f(0, kNaN, 0)); }, kBadMatrix},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        GameObject& holder = Make("holder");
        if (test.onBody)
            Add<Rigidbody>(holder);
        GameObject& go = Make("collider", &holder.GetTransform());
        // Inactive while the bad value is set, so the shape is first built with it on activation,
        // after the log has been cleared.
        go.SetSelfActive(false);
        BoxCollider& box = Add<BoxCollider>(go);
        if (test.prepare != nullptr)
            test.prepare(go);
        else
            box.SetSize(Vector3f(1, kNaN, 1));
        log.Clear();
        const uint32_t statics = gPhysicsScene->getNbActors(physx::PxActorTypeFlag::eSTATIC_ACTOR);
        go.SetSelfActive(true);
        const std::vector<std::string> errors = log.Errors();
        ASSERT_FALSE(errors.empty());
        if (test.message != nullptr)
            EXPECT_EQ(log.Count(test.message), 1);
        else
            EXPECT_EQ(box.GetShape(), nullptr);
        // A bad pose may or may not leave a shape behind. If there is none, no static actor may
        // remain that was made for it.
        if (box.GetShape() == nullptr)
        {
            EXPECT_EQ(gPhysicsScene->getNbActors(physx::PxActorTypeFlag::eSTATIC_ACTOR), statics);
        }
        // Stepping gives a bad value the chance to spread, and the check then covers every object
        // in the world, including those left from earlier cases.
        Step();
        ExpectLibraryFinite();
    }
}

TEST_F(BodiesTest, ADestroyedColliderTakesItsShapeAndItsIgnorePairsWithIt)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    BoxCollider& box = Add<BoxCollider>(go);
    SphereCollider& sphere = Add<SphereCollider>(go);
    sphere.IgnoreCollision(box, true);
    box.IgnoreCollision(sphere, true);
    ASSERT_EQ(body.GetActor()->getNbShapes(), 2u);
    // Taken off its game object and destroyed at once, without deactivation.
    GameObject::RemoveComponentFromGameObjectInternal(box);
    DestroySingleObject(&box);
    EXPECT_EQ(body.GetActor()->getNbShapes(), 1u);
    EXPECT_TRUE(sphere.GetIgnoredColliders().empty());
    // The body's own clean-up finds only live colliders.
    body.SetCollisionDetectionMode(1);
    EXPECT_EQ(body.GetActor()->getNbShapes(), 1u);
}

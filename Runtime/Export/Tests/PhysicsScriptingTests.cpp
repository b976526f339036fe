// Collision messages as C# handlers receive them in the real runtime: the
// other side's body and collider, the relative velocity and the contacts
// turned towards the receiver, for both sides of one record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// No simulation runs here. The tests fill Collision and RaycastHit records by hand and pass them
// to the message sending and to the array conversion, then compare what the C# side wrote down
// about them.
class PhysicsScripting : public ::testing::Test
{
public:
    // The module's interface, published for the suite when the runtime's
    // start did not (the kit itself is not needed).
    static void SetUpTestSuite()
    {
        // Publishes the interface when there is none and remembers it, so that the teardown
        // withdraws only what this suite put there.
        if (GetIPhysics() == nullptr)
        {
            InitializeModule_Physics();
            s_Published = true;
        }
    }
    static void TearDownTestSuite()
    {
        if (s_Published)
            CleanupModule_Physics();
        s_Published = false;
    }

protected:
    static inline bool s_Published = false;

    void SetUp() override
    {
        // The class stands for the whole managed runtime: without it no probe can be called. The
        // skip leaves SetUp at once, so Take below is not reached, and TearDown then finds an
        // empty list.
        if (GetCommonScriptingClasses().collision == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
        ASSERT_NE(GetIPhysics(), nullptr);
        // What the listeners heard is kept on the C# side and outlives a test, so leftovers of an
        // earlier one are thrown away first.
        Take();
    }
    void TearDown() override
    {
        // The latest object goes first, in the reverse of the order in which Make created them.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectHighLevel(*it, true);
    }
    Orvik::GameObject& Make(const char* name)
    {
        Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        // Whatever is made here is destroyed by TearDown, so a test must not destroy it itself.
        m_Objects.push_back(&go);
        return go;
    }
    // An object whose script writes down the collision messages it receives.
    Orvik::GameObject& Listening(const char* name)
    {
        Orvik::GameObject& go = Make(name);
        MonoClass* klass = GetMonoManager().GetMonoClassWithAssemblyName("CollisionListener", "", "Assembly-CSharp.dll");
        // EXPECT and not ASSERT, because ASSERT can only stand in a function that returns void and
        // this one returns a reference.
        EXPECT_NE(klass, nullptr);
        std::string error;
        EXPECT_NE(AddComponent(go, CLASS_ZeruVizorozud, klass, &error), nullptr) << error;
        return go;
    }
    // Returns what was heard since the last call and empties it, which is why each check in a test
    // sees only its own message. Every message ends with a bar, so two deliveries of one message
    // would show.
    static std::string Take()
    {
        ScriptingInvocation call("Assembly-CSharp.dll", "", "PhysicsProbes", "TakeHeard");
        return MonoStringToCppChecked(call.InvokeChecked());
    }
    std::vector<Orvik::GameObject*> m_Objects;
};
} // namespace

TEST_F(PhysicsScripting, EachSideHearsTheOtherSideWithTheVelocityAndNormalsTurnedTowardsItself)
{
    Orvik::GameObject& first = Listening("first");
    Rigidbody& body = *static_cast<Rigidbody*>(AddComponent(first, "Rigidbody", nullptr));
    BoxCollider& box = *static_cast<BoxCollider*>(AddComponent(first, "BoxCollider", nullptr));
    Orvik::GameObject& second = Listening("second");
    SphereCollider& sphere = *static_cast<SphereCollider*>(AddComponent(second, "SphereCollider", nullptr));

    Collision collision;
    collision.status = 4;
    // Only side 0 gets a body. Side 1 has none, and that is the "body null" the first listener
    // reports.
    collision.rigidbodies[0] = &body;
    collision.colliders[0] = &box;
    collision.colliders[1] = &sphere;
    // All three components differ in size and their signs are mixed, so a component that was
    // swapped or not negated cannot go unnoticed.
    collision.relativeVelocity = Vector3f(1.0f, -2.0f, 3.0f);
    ContactPoint contact;
    contact.colliders[0] = &box;
    contact.colliders[1] = &sphere;
    contact.point = Vector3f(0.5f, 0.0f, 0.0f);
    contact.normal = Vector3f(0.0f, 1.0f, 0.0f);
    collision.contacts.push_back(contact);

    // Instance IDs are given out at run time, so the end of the expected text is put together from
    // them. The receiver's own collider comes first and the other one second.
    const std::string boxID = std::to_string(box.GetInstanceID());
    const std::string sphereID = std::to_string(sphere.GetInstanceID());
    MessageData data;
    // The message carries a pointer to the local record and no copy. The changes to flipped and to
    // the contacts further down therefore reach the later messages without setting the data again,
    // and the record has to live until the last one is sent.
    data.SetData(static_cast<void*>(&collision), kMessageParamCollision);
    collision.flipped = false;
    first.SendMessageAny(kEnterContact, data);
    // The first side hears the second: no body, the sphere, the velocity negated.
    EXPECT_EQ(Take(), "enter v(-1,2,-3) body null collider second object second p(0.5,0,0) n(0,1,0) " + boxID + "/" + sphereID + "|");
    // From here the receiver is side 1. It gets the velocity as stored, (1,-2,3), and the normal
    // negated, while side 0 got the negated velocity and the normal as stored. The two signs thus
    // turn in opposite cases.
    collision.flipped = true;
    second.SendMessageAny(kEnterContact, data);
    EXPECT_EQ(Take(), "enter v(1,-2,3) body first collider first object first p(0.5,0,0) n(0,-1,0) " + sphereID + "/" + boxID + "|");

    // Without contacts the array is empty, not missing.
    collision.contacts.clear();
    collision.flipped = false;
    first.SendMessageAny(kExitContact, data);
    EXPECT_EQ(Take(), "exit v(-1,2,-3) body null collider second object second|");
}

TEST_F(PhysicsScripting, HitListsBecomeScriptArraysWithTheCollidersAsTheirScriptObjects)
{
    // Colliders named 0 and 1; hits whose distance modulo 3 is 2 have none.
    Orvik::GameObject& zero = Make("0");
    Orvik::GameObject& one = Make("1");
    Collider* colliders[2] = {static_cast<Collider*>(AddComponent(zero, "BoxCollider", nullptr)),
                              static_cast<Collider*>(AddComponent(one, "SphereCollider", nullptr))};
    dynamic_array<RaycastHit> hits(kMemTempAlloc);
    for (int i = 0; i < 1000; ++i)
    {
        RaycastHit hit;
        hit.point = Vector3f(1.0f, 2.0f, 3.0f);
        hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
        hit.distance = static_cast<float>(i);
        hit.triangleIndex = 7;
        hit.barycentric = Vector2f(0.25f, 0.5f);
        // The distance tells the C# side which collider to expect: 0, 3, 6 have the box on "0", 1,
        // 4, 7 the sphere on "1", and 2, 5, 8 none. A shifted or mixed up element is found that
        // way. Of the 1000 hits 333 have no collider.
        hit.collider = i % 3 == 2 ? nullptr : colliders[i % 3];
        hits.push_back(hit);
    }
    // Under the collector's checks (the gc-check run) every store is seen.
    MonoArray* managed = ConvertNativeRaycastHitsToManaged(hits);
    ASSERT_NE(managed, nullptr);
    ScriptingInvocation call("Assembly-CSharp.dll", "", "PhysicsProbes", "DescribeHits");
    call.Arguments().AddArray(managed);
    // The record stores two barycentric values, 0.25 and 0.5. The script shows three, the first
    // worked out as 1 - 0.25 - 0.5 = 0.25.
    EXPECT_EQ(MonoStringToCppChecked(call.InvokeChecked()), "1000 1000 p(1,2,3) n(0,1,0) t7 b(0.25,0.25,0.5)");

    // A fresh invocation, since the first one already holds its argument. The empty list has to
    // arrive as an array of length 0 that the probe can still count.
    ScriptingInvocation empty("Assembly-CSharp.dll", "", "PhysicsProbes", "DescribeHits");
    empty.Arguments().AddArray(ConvertNativeRaycastHitsToManaged(dynamic_array<RaycastHit>(kMemTempAlloc)));
    EXPECT_EQ(MonoStringToCppChecked(empty.InvokeChecked()), "0 0");
}

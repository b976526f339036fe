// Which colliders touch and what their objects hear: the filter shader's
// decisions, layer and pair ignores with their re-filtering, the trigger and
// collision messages after a step (who receives them, in which order, with
// which side), and colliders that go away while touching.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Tests/StepTestSupport.h"

namespace
{
// The suite registers the listener under this number only if no class holds it yet, and each
// listener reports the same number as its class ID.
const int kListenerClassID = 297;
const char* const kLayerRange = "layer numbers must be between 0 and 31";

// Every physics message a listener's object received: object, message, the
// other object's name, and for collisions the side and the point count.
struct Heard
{
    // The names are held as strings of their own, so a record stays readable after the objects it
    // speaks of are destroyed.
    std::string receiver, message, other;
    bool flipped = false;
    size_t points = 0;
};
// The message handler is a free function without access to the fixture, so it collects here.
// Entries stand in the order of delivery, and tests clear the list between phases to count only
// what follows.
std::vector<Heard> s_Heard;

class ContactListener : public Orvik::Component
{
public:
    ContactListener(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kListenerClassID; }
    // Collision stay, enter and exit are handled: the colliders ask for every report.
    int CalculateSupportedMessages() override { return 3; }
    // This is the factory handed to RegisterClass, through which the class is created by its
    // number.
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode) { return ORVIK_NEW(ContactListener, label)(label, mode); }
};

// One handler serves all six messages and tells them apart by messageID. It copies what the tests
// need out of the message while the data is at hand, since it keeps no pointer to the collision or
// collider.
void OnPhysicsMessage(void* receiver, int messageID, MessageData& data)
{
    Heard heard;
    // The untyped pointer is first taken back as the component base and only then narrowed to the
    // listener. Casting it straight to the derived class would skip any pointer adjustment between
    // the two.
    heard.receiver = static_cast<ContactListener*>(static_cast<Orvik::Component*>(receiver))->GetGameObject().GetName();
    heard.message = GameObject::GetMessageHandler().MessageIDToName(messageID);
    // The type decides how the payload may be read: a collision message carries a Collision
    // pointer, a trigger message the other collider.
    if (data.type == kMessageParamCollision)
    {
        const Collision& collision = *data.GetData<Collision*>();
        heard.flipped = collision.flipped;
        heard.points = collision.contacts.size();
        // Index 0 is the first side of the pair. An unflipped receiver is that side and finds the
        // other at 1; a flipped receiver is the second side and finds it at 0.
        const Collider* other = collision.colliders[collision.flipped ? 0 : 1];
        heard.other = other != nullptr ? other->GetGameObject().GetName() : "";
    }
    else if (data.type == CLASS_Collider)
        heard.other = static_cast<Collider*>(data.GetData<Object*>())->GetGameObject().GetName();
    s_Heard.push_back(heard);
}

class ContactReportTest : public SceneStepTest
{
public:
    static void SetUpTestSuite()
    {
        SceneStepTest::SetUpTestSuite();
        // The registered class outlives the suite, so a repeated run must skip the whole block.
        if (Object::ClassIDToRTTI(kListenerClassID) == nullptr)
        {
            Object::RegisterClass(kListenerClassID, CLASS_Component, "ContactListener", sizeof(ContactListener), ContactListener::PRODUCE,
                                  false, false);
            // The derived-class table learns the new class.
            Object::InitializeAllClasses();
            // These registrations have to be in place before the handler table is built at the end
            // of the block, or the listener would be absent from it.
            for (const MessageIdentifier* message :
                 {&kEnterTrigger, &kStayTrigger, &kExitTrigger, &kEnterContact, &kStayContact, &kExitContact})
                GameObject::RegisterMessageHandler(kListenerClassID, *message, OnPhysicsMessage, message->parameterType);
            // The handler table is built from every registration at once.
            Rigidbody::InitializeClass();
            Collider::InitializeClass();
            MeshCollider::InitializeClass();
            GameObject::InitializeMessageHandlers();
        }
    }

protected:
    void SetUp() override
    {
        SceneStepTest::SetUp();
        // The list is a global and still holds whatever the previous test heard.
        s_Heard.clear();
    }
    GameObject& Listening(const char* name, Transform* parent = nullptr)
    {
        GameObject& go = Make(name, parent);
        // EXPECT is used because the function returns a value, and the ASSERT macros work only in
        // functions returning void.
        EXPECT_NE(AddComponentUnchecked(go, kListenerClassID, nullptr, nullptr, nullptr), nullptr);
        return go;
    }
    // A static ground box, 10 x 1 x 10, its top at y = 0.
    BoxCollider& Ground(const char* name = "ground")
    {
        GameObject& go = Listening(name);
        // The centre at -0.5 plus half the height of 1 puts the top at 0. With no Rigidbody added,
        // the collider stays static.
        go.GetTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        BoxCollider& box = Add<BoxCollider>(go);
        box.SetSize(Vector3f(10.0f, 1.0f, 10.0f));
        return box;
    }
    // Only physics is stepped here; the behaviours are not updated.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            manager->FixedUpdate();
    }
    // Gives one receiver's messages in order of arrival, so a comparison with a whole list checks
    // both the order and that nothing else came.
    static std::vector<std::string> Messages(const std::string& receiver)
    {
        std::vector<std::string> messages;
        for (const Heard& heard : s_Heard)
        {
            if (heard.receiver == receiver)
                messages.push_back(heard.message);
        }
        return messages;
    }
    static int Count(const std::string& receiver, const std::string& message)
    {
        int count = 0;
        for (const Heard& heard : s_Heard)
            count += heard.receiver == receiver && heard.message == message;
        return count;
    }
};

// Builds filter words the way the shader tests need them: the collider's address is split into its
// low half in word 1 and its high half in word 3. An address of 0x112345678 gives 0x12345678 and
// 0x1; the default null gives two zeros.
physx::PxFilterData Words(UInt32 word0, UInt32 word2, const void* collider = nullptr)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(collider);
    // The address is widened to 64 bits before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    return physx::PxFilterData(word0, static_cast<UInt32>(address), word2, static_cast<UInt32>(static_cast<uint64_t>(address) >> 32));
}
} // namespace

TEST_F(ContactReportTest, TheFilterShaderCombinesLayersReportsTriggersAndContinuousDetection)
{
    manager->IgnoreCollision(3, 4, true);
    struct Case
    {
        const char* what;
        // As the cases show, word 0 holds the layer in its low bits and the requested reports from
        // bit 8 up: 0x21C00 adds 0x21C to the pair flags. In word 2 the cases use 1 for static, 2
        // for dynamic, 4 for continuous, 8 for continuous dynamic and 16 for collisions disabled.
        // A body with 4 alone gets the additional flags against a static collider but not against
        // a dynamic one.
        UInt32 word0a, word2a, word0b, word2b;
        physx::PxFilterObjectAttributes attributes;
        physx::PxFilterFlags result;
        physx::PxPairFlags flags;
    };
    const physx::PxFilterObjectAttributes trigger = physx::PxFilterObjectAttribute::eTRIGGER_SHAPE;
    const Case cases[] = {
        {"plain contact", 0, 2, 0, 1, 0, physx::PxFilterFlag::eDEFAULT, 0x401},
        {"stay requested", 0x21C00, 2, 0, 1, 0, physx::PxFilterFlag::eDEFAULT, 0x21C | 0x401},
        {"enter requested, trigger", 0x21400, 2, 0, 1, trigger, physx::PxFilterFlag::eDEFAULT, 0x214 | 0x14},
        {"continuous against static", 0, 2 | 4, 0, 1, 0, physx::PxFilterFlag::eDEFAULT, 0x401 | 0x801},
        {"continuous dynamic against dynamic", 0, 2 | 4 | 8, 0, 2, 0, physx::PxFilterFlag::eDEFAULT, 0x401 | 0x801},
        {"continuous against dynamic", 0, 2 | 4, 0, 2, 0, physx::PxFilterFlag::eDEFAULT, 0x401},
        {"ignored layers", 3, 2 | 4, 4, 1, 0, physx::PxFilterFlag::eSUPPRESS, 0},
        {"collisions disabled", 0, 2 | 16, 0, 1, 0, physx::PxFilterFlag::eSUPPRESS, 0},
    };
    for (const Case& c : cases)
    {
        // The start value is one no case expects, so a shader that leaves the flags unwritten
        // fails, also for suppressed pairs, where 0 has to be stored.
        physx::PxPairFlags flags = 0xDEAD;
        EXPECT_EQ(_SimulationFilterShader(c.attributes, Words(c.word0a, c.word2a), 0, Words(c.word0b, c.word2b), flags, nullptr, 0),
                  c.result)
            << c.what;
        EXPECT_EQ(flags, c.flags) << c.what;
    }
    // This check has to come before the layer 40 call below, which logs an error on purpose.
    EXPECT_TRUE(log.Errors().empty());

    // A layer past 31 collides, with the message.
    physx::PxPairFlags flags = 0;
    EXPECT_EQ(_SimulationFilterShader(0, Words(40, 2), 0, Words(0, 1), flags, nullptr, 0), physx::PxFilterFlag::eDEFAULT);
    EXPECT_EQ(log.Count(kLayerRange), 1);
    // Takes back the ignore set at the start, so layers 3 and 4 collide again.
    manager->IgnoreCollision(3, 4, false);
}

TEST_F(ContactReportTest, IgnoredPairsOfCollidersAreSuppressedAndTheirQueryAnswersThem)
{
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    BoxCollider& first = Add<BoxCollider>(a);
    BoxCollider& second = Add<BoxCollider>(b);
    physx::PxPairFlags flags = 0;
    // The words are read once and reused throughout. The same words get different answers before
    // and after IgnoreCollision, so the ignored pair is kept outside them.
    const physx::PxFilterData wordsA = first.GetShape()->getSimulationFilterData();
    const physx::PxFilterData wordsB = second.GetShape()->getSimulationFilterData();
    EXPECT_FALSE(manager->GetIgnoreCollision(wordsA, wordsB));
    manager->IgnoreCollision(first, second, true);
    EXPECT_TRUE(manager->GetIgnoreCollision(wordsA, wordsB));
    // The answer must not depend on the order, since either collider may come first in a pair.
    EXPECT_TRUE(manager->GetIgnoreCollision(wordsB, wordsA));
    EXPECT_EQ(_SimulationFilterShader(0, wordsA, 0, wordsB, flags, nullptr, 0), physx::PxFilterFlag::eSUPPRESS);
    manager->IgnoreCollision(first, second, false);
    EXPECT_EQ(_SimulationFilterShader(0, wordsA, 0, wordsB, flags, nullptr, 0), physx::PxFilterFlag::eDEFAULT);

    // A disabled collider has no shape: nothing changes, with the message.
    second.SetEnabled(false);
    manager->IgnoreCollision(first, second, true);
    EXPECT_EQ(log.Count("Ignore collision failed. Both colliders need to be activated when calling IgnoreCollision"), 1);
    // Both sides are asked, so a refused call that still marked one of the two colliders would be
    // noticed.
    EXPECT_FALSE(first.ShouldIgnoreCollision(second));
    EXPECT_FALSE(second.ShouldIgnoreCollision(first));
}

TEST_F(ContactReportTest, LayerNumbersOutsideTheMatrixAreRefusedWithTheMessage)
{
    // Held by value as a snapshot. A reference to the live matrix would compare it with itself
    // below.
    const dynamic_array<UInt32> before = manager->GetLayerCollisionMatrix();
    // 32 is the first number above the range and -1 the first below it. The setter and the getter
    // log once each, which makes the two messages counted below.
    manager->IgnoreCollision(32, 0, true);
    EXPECT_FALSE(manager->GetIgnoreCollision(-1, 0));
    EXPECT_EQ(log.Count(kLayerRange), 2);
    const dynamic_array<UInt32>& after = manager->GetLayerCollisionMatrix();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    manager->IgnoreCollision(5, 9, true);
    // The pair is set as 5 and 9 but asked as 9 and 5, and later cleared the other way round, so
    // both orders must reach the same entry.
    EXPECT_TRUE(manager->GetIgnoreCollision(9, 5));
    // A set bit means the two layers collide, so ignoring 9 clears bit 9 in row 5.
    EXPECT_EQ(manager->GetLayerCollisionMatrix()[5] & (1u << 9), 0u);
    manager->IgnoreCollision(9, 5, false);
    EXPECT_FALSE(manager->GetIgnoreCollision(5, 9));
}

TEST_F(ContactReportTest, IgnoredLayersNeverTouchEvenSweptAndTouchAtTheNextStepOnceAllowed)
{
    BoxCollider& ground = Ground();
    ground.GetGameObject().SetLayer(8);
    // A fast continuous body falls through the ground.
    GameObject& fast = Listening("fast");
    fast.SetLayer(9);
    fast.GetTransform().SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(fast);
    Add<SphereCollider>(fast);
    body.SetCollisionDetectionMode(2);
    // At 200 m/s a step of 0.02 s covers 4 m, from y = 2 to about -2, which jumps right over the 1
    // m thick ground. Only a sweep could notice the ground, so this body tests that swept pairs
    // obey the layers too. Five steps take it to about -18, well below the limit checked.
    body.SetVelocity(Vector3f(0.0f, -200.0f, 0.0f));
    // A weightless box rests on the ground.
    GameObject& resting = Listening("resting");
    resting.SetLayer(9);
    // At x = 3 the box is over the ground but out of the path of the falling body at x = 0.
    resting.GetTransform().SetPosition(Vector3f(3.0f, 0.5f, 0.0f));
    Rigidbody& rest = Add<Rigidbody>(resting);
    // Without gravity the box stays in place while the layers are ignored. It would otherwise sink
    // into the ground during the five steps before the pair is allowed again.
    rest.SetUseGravity(false);
    Add<BoxCollider>(resting);
    manager->IgnoreCollision(8, 9, true);
    Steps(5);
    EXPECT_LT(fast.GetTransform().GetPosition().y, -5.0f);
    // No message at all is expected while the layers are ignored, so whatever was heard is
    // reported as a failure with its details.
    for (const Heard& heard : s_Heard)
        ADD_FAILURE() << heard.receiver << " heard " << heard.message << " from " << heard.other;

    // Neither object is moved here, so the enter one step later shows that a pair already
    // overlapping is filtered again when the matrix changes.
    manager->IgnoreCollision(8, 9, false);
    Steps(1);
    EXPECT_EQ(Count("resting", "OnCollisionEnter"), 1);
    EXPECT_EQ(Count("ground", "OnCollisionEnter"), 1);
}

TEST_F(ContactReportTest, ATriggerHearsEnterAndStayInOneStepThenAStayPerStepThenOneExit)
{
    GameObject& zone = Listening("zone");
    BoxCollider& trigger = Add<BoxCollider>(zone);
    trigger.SetIsTrigger(true);
    GameObject& ball = Listening("ball");
    ball.GetTransform().SetPosition(Vector3f(-2.0f, 0.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(ball);
    body.SetUseGravity(false);
    Add<SphereCollider>(ball);
    // 5 m/s: one step covers 0.1 m; inside from about x = -1.1 to 1.1.
    body.SetVelocity(Vector3f(5.0f, 0.0f, 0.0f));
    int step = 0;
    // The ball reaches the zone after about ten steps; the limit of 40 only ends the loop if no
    // enter comes.
    while (Count("zone", "OnTriggerEnter") == 0 && step < 40)
    {
        Steps(1);
        ++step;
    }
    // The loop stops after the step that brought the enter, so finding a stay beside it shows that
    // both came in that one step.
    ASSERT_EQ(Messages("zone"), (std::vector<std::string>{"OnTriggerEnter", "OnTriggerStay"}));
    ASSERT_EQ(Messages("ball"), (std::vector<std::string>{"OnTriggerEnter", "OnTriggerStay"}));
    // The first record of all names the ball as the other side, so the zone is told before the
    // ball.
    EXPECT_EQ(s_Heard[0].other, "ball");
    s_Heard.clear();
    // Three steps move the ball 0.3 m, which leaves it well inside the zone.
    Steps(3);
    EXPECT_EQ(Messages("zone"), (std::vector<std::string>{"OnTriggerStay", "OnTriggerStay", "OnTriggerStay"}));
    s_Heard.clear();
    // The step count runs on from the first loop, so 80 limits the whole crossing, which needs a
    // little over 30 steps.
    while (Count("zone", "OnTriggerExit") == 0 && step < 80)
    {
        Steps(1);
        ++step;
    }
    EXPECT_EQ(Messages("zone").back(), "OnTriggerExit");
    EXPECT_EQ(Count("ball", "OnTriggerExit"), 1);
    s_Heard.clear();
    // The pair must be forgotten after the exit: further steps bring neither a late stay nor a
    // second exit.
    Steps(3);
    EXPECT_TRUE(s_Heard.empty());
}

TEST_F(ContactReportTest, ABodysMessagesReachItsObjectNotItsChildsAndAStaticsReachItsOwn)
{
    Ground();
    GameObject& top = Listening("body");
    top.GetTransform().SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    Rigidbody& body = Add<Rigidbody>(top);
    GameObject& child = Listening("child", &top.GetTransform());
    BoxCollider& childBox = Add<BoxCollider>(child);
    // The rest of the test depends on the child's collider belonging to the parent's body, so it
    // stops here if that is not so.
    ASSERT_EQ(childBox.GetRigidbody(), &body);
    int steps = 0;
    // The box falls 0.5 m, which takes about 0.32 s or 16 steps; 60 is only the upper limit.
    while (Count("body", "OnCollisionEnter") == 0 && steps++ < 60)
        Steps(1);
    EXPECT_EQ(Count("body", "OnCollisionEnter"), 1);
    EXPECT_EQ(Count("ground", "OnCollisionEnter"), 1);
    // The child has a listener as well, so its silence means that messages go to the body's object
    // alone.
    EXPECT_TRUE(Messages("child").empty());
    // The first side hears the pair unflipped and the second flipped; each
    // hears the other's collider.
    bool sawFlipped = false, sawStraight = false;
    for (const Heard& heard : s_Heard)
    {
        if (heard.message != "OnCollisionEnter")
            continue;
        (heard.flipped ? sawFlipped : sawStraight) = true;
        // The ground hears the name "child", not "body": the receiver is chosen by the body, but
        // the other side is named by the collider that touched.
        EXPECT_EQ(heard.other, heard.receiver == "ground" ? "child" : "ground");
        EXPECT_GT(heard.points, 0u);
        EXPECT_LE(heard.points, 4u);
    }
    // Which object is the first side is left open; it only matters that one enter came each way.
    EXPECT_TRUE(sawFlipped && sawStraight);
    Steps(2);
    EXPECT_GE(Count("body", "OnCollisionStay"), 1);
}

TEST_F(ContactReportTest, CollidersDestroyedOrDisabledWhileTouchingSendNoExit)
{
    Ground();
    GameObject& zone = Listening("zone");
    // The trigger pair floats at y = 3, away from the ground and the resting box, so the two
    // touches are separate.
    zone.GetTransform().SetPosition(Vector3f(5.0f, 3.0f, 0.0f));
    BoxCollider& trigger = Add<BoxCollider>(zone);
    trigger.SetIsTrigger(true);
    GameObject& inside = Listening("inside");
    inside.GetTransform().SetPosition(Vector3f(5.0f, 3.0f, 0.0f));
    Rigidbody& floating = Add<Rigidbody>(inside);
    floating.SetUseGravity(false);
    SphereCollider& sphere = Add<SphereCollider>(inside);
    GameObject& box = Listening("box");
    box.GetTransform().SetPosition(Vector3f(0.0f, 0.5f, 0.0f));
    Add<Rigidbody>(box);
    BoxCollider& resting = Add<BoxCollider>(box);
    Steps(3);
    // Both touches must exist before the colliders go, or the silence checked afterwards would
    // prove nothing.
    ASSERT_GE(Count("zone", "OnTriggerStay"), 1);
    ASSERT_GE(Count("box", "OnCollisionEnter"), 1);

    s_Heard.clear();
    // The two pairs end in different ways: the trigger pair loses a disabled collider, the contact
    // pair a destroyed one.
    sphere.SetEnabled(false);
    DestroyObjectHighLevel(&resting);
    Steps(3);
    for (const Heard& heard : s_Heard)
        ADD_FAILURE() << heard.receiver << " heard " << heard.message;
    // An entry left here would still stand for the pair with the disabled sphere.
    EXPECT_TRUE(manager->m_TriggerStayStates.empty());
}

// No step is run: a contact report is built by hand and passed to onContact, because the point
// count and the removal flags can then be set at will.
TEST_F(ContactReportTest, AReportedPairKeepsAtMostSixteenPointsAndTheRelativeVelocity)
{
    GameObject& go = Make("body");
    Rigidbody& body = Add<Rigidbody>(go);
    BoxCollider& box = Add<BoxCollider>(go);
    GameObject& other = Make("static");
    BoxCollider& ground = Add<BoxCollider>(other);
    body.SetVelocity(Vector3f(1.0f, 2.0f, 3.0f));

    physx::PxContactPairPoint points[20];
    for (int i = 0; i < 20; ++i)
    {
        // Each point's x is its index, so the points that were kept can be told apart. With 20
        // given and 16 kept, finding 15 in the last place shows that the first sixteen stay, in
        // order.
        points[i].position = physx::PxVec3(static_cast<float>(i), 0.0f, 0.0f);
        points[i].normal = physx::PxVec3(0.0f, 1.0f, 0.0f);
    }
    physx::PxContactPairHeader header;
    header.actors[0] = body.GetActor();
    header.actors[1] = ground.GetShape()->getActor();
    physx::PxContactPair pair;
    pair.shapes[0] = box.GetShape();
    pair.shapes[1] = ground.GetShape();
    pair.events = physx::PxPairFlag::eTOUCH_FOUND;
    pair.contactCount = 20;
    pair.contacts = points;
    manager->onContact(header, &pair, 1);
    ASSERT_EQ(manager->m_RecordedCollisions.size(), 1u);
    const Collision& collision = manager->m_RecordedCollisions[0];
    ASSERT_EQ(collision.contacts.size(), 16u);
    EXPECT_EQ(collision.contacts[15].point.x, 15.0f);
    EXPECT_EQ(collision.contacts[0].colliders[0], &box);
    EXPECT_EQ(collision.rigidbodies[0], &body);
    // A static collider has no body, so its side is null, and it counts as at rest: the relative
    // velocity is just the body's own.
    EXPECT_EQ(collision.rigidbodies[1], nullptr);
    ExpectNear(collision.relativeVelocity, Vector3f(1.0f, 2.0f, 3.0f));

    // A removed shape or a deleted actor records nothing.
    pair.flags = physx::PxContactPairFlag::eSHAPE_1_REMOVED;
    manager->onContact(header, &pair, 1);
    // The pair flag is cleared first, so that the next report is refused for the deleted actor
    // alone.
    pair.flags = 0;
    header.flags = physx::PxContactPairHeaderFlag::eACTOR_0_DELETED;
    manager->onContact(header, &pair, 1);
    EXPECT_EQ(manager->m_RecordedCollisions.size(), 1u);
    // The record came from a direct call and no step follows to use it up, so it is removed before
    // its colliders go away.
    manager->m_RecordedCollisions.clear();
}

TEST_F(ContactReportTest, EachChildOfACompoundBodyIsItsOwnPairOfAtMostFourPoints)
{
    Ground();
    GameObject& top = Listening("body");
    top.GetTransform().SetPosition(Vector3f(0.0f, 0.5f, 0.0f));
    Add<Rigidbody>(top);
    for (int i = 0; i < 5; ++i)
    {
        // The parts carry no listener; only the body's object is counted below.
        GameObject& child = Make("part", &top.GetTransform());
        // The five centres lie at x = -2.2, -1.1, 0, 1.1 and 2.2, all above the ground, which
        // reaches 5 to each side.
        child.GetTransform().SetLocalPosition(Vector3f(1.1f * (i - 2), 0.0f, 0.0f));
        Add<BoxCollider>(child);
    }
    Steps(10);
    int enters = 0;
    size_t points = 0;
    for (const Heard& heard : s_Heard)
    {
        // The ground hears an enter for the same pairs, so counting its records as well would
        // double the result.
        if (heard.receiver != "body" || heard.message != "OnCollisionEnter")
            continue;
        ++enters;
        EXPECT_LE(heard.points, 4u);
        points += heard.points;
    }
    EXPECT_EQ(enters, 5);
    // Five pairs of at most four points can reach 20 only if each has exactly four, so no pair
    // lost points to another.
    EXPECT_EQ(points, 20u);
}

// 2D collision and trigger messages as C# handlers receive them in the real
// runtime: the record from each side, and the messages of real contacts of
// the 2D world through its fixed steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Runtime/Graphics/Sprites/Polygon2D.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Physics2D/Colliders2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Each test builds objects through the helpers, advances the world and compares the messages its
// C# listeners wrote down. The text heard and the arranged action live on the C# side and outlast
// a test, while the settings object and the list of created objects belong to one test.
class Physics2DScripting : public ::testing::Test
{
public:
    // The module's manager, published and recorded by the world for the
    // suite when the runtime's start did not.
    static void SetUpTestSuite()
    {
        if (GetIPhysics2D() == nullptr)
        {
            InitializeModule_Physics2D();
            s_Published = true;
        }
        InitializePhysicsManager2D();
    }
    static void TearDownTestSuite()
    {
        // Only a module that this suite published is taken down. The manager is then initialised
        // again, as it was after the publishing.
        if (s_Published)
        {
            CleanupModule_Physics2D();
            InitializePhysicsManager2D();
        }
        s_Published = false;
    }

protected:
    static inline bool s_Published = false;

    void SetUp() override
    {
        // Both this skip and the failure below leave SetUp before settings is assigned, and
        // TearDown uses that null to do nothing.
        if (GetCommonScriptingClasses().collision2D == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
        ASSERT_NE(GetPhysicsManager2D(), nullptr);
        m_PreviousSettings = GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings);
        settings = static_cast<Physics2DSettings*>(Object::Produce(19, 0, kMemBaseObject, kCreateRegistered));
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        // An earlier test may have left a handler action or the detailed form switched on, and
        // messages may still be waiting. Both are cleared so that the first Take of a test returns
        // only its own messages.
        Arrange(0, false);
        Take();
    }
    void TearDown() override
    {
        if (settings == nullptr)
            return;
        // Newest first, so a child goes before its parent: Make needs the parent's transform and
        // the child is therefore always later in the list.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        {
            // The list holds instance IDs because a handler may already have destroyed an object.
            // Its ID then resolves to null, where a stored pointer would dangle.
            if (Object::IDToPointer(*it) != nullptr)
                DestroyObjectHighLevel(Object::IDToPointer(*it), true);
        }
        // Destruction asked for by a handler waits in the delayed calls. Running them here
        // finishes it while the test's settings are still in place.
        GetDelayedCallManager().Update(0xff);
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, m_PreviousSettings);
        DestroySingleObject(settings);
    }
    Orvik::GameObject& Make(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f), Transform* parent = nullptr)
    {
        Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(go.GetInstanceID());
        if (parent != nullptr)
            go.GetTransform().SetParent(parent, kKeepLocalValues);
        // This is a world position, set after the parent. A child at y 0.99 below a parent at y
        // 0.99 ends up at 0.99 and not at 1.98.
        go.GetTransform().SetPosition(position);
        return go;
    }
    // The object's script writes down the 2D messages it receives.
    static void Listen(Orvik::GameObject& go)
    {
        // The listener is a C# class, so its class pointer goes along with the component's class
        // ID. A failed lookup leaves only this helper, and the test itself runs on.
        MonoClass* klass = GetMonoManager().GetMonoClassWithAssemblyName("Contact2DListener", "", "Assembly-CSharp.dll");
        ASSERT_NE(klass, nullptr);
        std::string error;
        EXPECT_NE(AddComponent(go, CLASS_ZeruVizorozud, klass, &error), nullptr) << error;
    }
    static Rigidbody2D& AddBody(Orvik::GameObject& go, bool kinematic = false)
    {
        Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(go, 50, nullptr, nullptr));
        // Without gravity a body stays where the test puts it, and the small overlaps the tests
        // rely on do not depend on falling.
        body.SetGravityScale(0.0f);
        body.SetIsKinematic(kinematic);
        return body;
    }
    static BoxCollider2D& AddBox(Orvik::GameObject& go, bool trigger = false)
    {
        BoxCollider2D& box = *static_cast<BoxCollider2D*>(AddComponent(go, 61, nullptr, nullptr));
        box.SetIsTrigger(trigger);
        return box;
    }
    // A listening object at the position with a unit box, on a body of its own
    // unless it stands still.
    BoxCollider2D& Box(const char* name, const Vector3f& position, bool withBody, bool kinematic = false, bool trigger = false)
    {
        Orvik::GameObject& go = Make(name, position);
        Listen(go);
        // The body goes on before the collider, so it is already there when the collider is added.
        if (withBody)
            AddBody(go, kinematic);
        return AddBox(go, trigger);
    }
    // A listening object with a polygon collider of unit squares at the centres.
    PolygonCollider2D& Squares(const char* name, const Vector3f& position, const std::vector<Vector2f>& centres, bool body, bool trigger)
    {
        Orvik::GameObject& go = Make(name, position);
        Listen(go);
        // The body made here is kinematic, so the tests move it by setting its transform.
        if (body)
            AddBody(go, true);
        PolygonCollider2D& polygon = *static_cast<PolygonCollider2D*>(AddComponent(go, 60, nullptr, nullptr));
        polygon.SetIsTrigger(trigger);
        // The count is set first because SetPath below writes to a path by its index.
        polygon.GetPoly().SetPathCount(static_cast<int>(centres.size()));
        for (size_t i = 0; i < centres.size(); ++i)
        {
            const Vector2f c = centres[i];
            Polygon2D::TPath path(kMemPhysics2D);
            // The corners run counter-clockwise from the lower left. Centre (2, -0.2) gives (1.5,
            // -0.7), (2.5, -0.7), (2.5, 0.3) and (1.5, 0.3).
            path.assign({{c.x - 0.5f, c.y - 0.5f}, {c.x + 0.5f, c.y - 0.5f}, {c.x + 0.5f, c.y + 0.5f}, {c.x - 0.5f, c.y + 0.5f}});
            polygon.GetPoly().SetPath(static_cast<int>(i), path);
        }
        // The loop edits the polygon data directly, so the collider is refreshed once, after the
        // last path.
        polygon.RefreshPoly();
        return polygon;
    }
    static void Arrange(int action, bool detailed)
    {
        // Action 0 only records, 1 disables the other collider and 2 destroys the other's object.
        // The detailed form adds bodies, velocity, points and normals to each message. Both stay
        // in force until the next call.
        ScriptingInvocation call("Assembly-CSharp.dll", "", "Physics2DProbes", "Arrange");
        call.Arguments().AddInt(action);
        call.Arguments().AddBoolean(detailed);
        call.InvokeChecked();
    }
    // What was heard since the last call, one message a line, in the order sent.
    static std::string Take()
    {
        ScriptingInvocation call("Assembly-CSharp.dll", "", "Physics2DProbes", "TakeHeard");
        return MonoStringToCppChecked(call.InvokeChecked());
    }
    // The same, sorted: the order within one report is the map's.
    static std::string TakeSorted()
    {
        std::vector<std::string> lines;
        // Each message ends with '|', so splitting there leaves no empty piece at the end: "b|a|"
        // gives b and a and comes back as "a|b|". Silence stays an empty string.
        std::stringstream in(Take());
        for (std::string line; std::getline(in, line, '|');)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        std::string out;
        for (const std::string& line : lines)
            out += line + "|";
        return out;
    }
    static void Step() { GetPhysicsManager2D()->FixedUpdate(); }
    // A world step with no report: contacts begin and end, nothing is sent.
    static void StepWorldOnly() { GetPhysicsWorld2D()->Step(0.02f, 8, 3); }
    // Sends what the listener has gathered, without a world step. Step does both in one go, so a
    // test that needs contacts to change between two reports calls StepWorldOnly and then this.
    static void Report() { g_Physics2DState.listener.ReportCollisions(); }

    Physics2DSettings* settings = nullptr;
    // Instance IDs in the order of creation, which TearDown walks backwards.
    std::vector<int> m_Objects;
    Object* m_PreviousSettings = nullptr;
};
} // namespace

TEST_F(Physics2DScripting, EachSideReadsTheOtherSideWithTheNormalAndVelocityTurnedTowardsItself)
{
    Orvik::GameObject& first = Make("first");
    Listen(first);
    Rigidbody2D& body = AddBody(first);
    BoxCollider2D& box = AddBox(first);
    Orvik::GameObject& second = Make("second", Vector3f(5.0f, 0.0f, 0.0f));
    Listen(second);
    BoxCollider2D& other = AddBox(second);

    // The record is filled in by hand and sent directly, so the two boxes, 5 apart, never have to
    // touch.
    Collision2D record;
    record.rigidbodyA = &body;
    record.colliderA = &box;
    record.colliderB = &other;
    record.pointCount = 1;
    record.manifold.normal.Set(0.0f, 1.0f);
    record.manifold.points[0].Set(0.5f, 0.25f);
    record.relativeVelocity = Vector2f(1.0f, -2.0f);
    record.enabled = true;
    Arrange(0, true);
    MessageData data;
    // The message carries the record's address. Later changes to the record are therefore seen by
    // the next send without setting the data again.
    data.SetData(&record, kMessageParamCollision2D);

    // A's side reads B: no body, B's collider on both sides of the contact's
    // colliders, the normal towards A and A's velocity relative to B.
    record.flipped = true;
    first.SendMessageAny(kCollisionEnter2D, data);
    EXPECT_EQ(Take(), "first enter null/second v(-1,2) on p(0.5,0.25) n(0,-1) second/first|");
    // Unflipped, the values arrive as stored: normal (0,1) and velocity (1,-2). The flipped read
    // above negated both and swapped the colliders, while the contact point stayed the same.
    record.flipped = false;
    second.SendMessageAny(kCollisionEnter2D, data);
    EXPECT_EQ(Take(), "second enter first/first v(1,-2) on p(0.5,0.25) n(0,1) first/second|");

    // A disabled contact without points: an empty array, not a missing one.
    record.pointCount = 0;
    record.enabled = false;
    // The flag is still false from the send before, so this receiver reads A, its own side. It is
    // the flag that picks the side, not the object the message is sent to.
    first.SendMessageAny(kCollisionExit2D, data);
    EXPECT_EQ(Take(), "first exit first/first v(1,-2) off|");
}

TEST_F(Physics2DScripting, RealContactIsEnteredOnceThenStaysAndEachSideReadsItsOwnNormal)
{
    // Unit boxes at y 0.99 and 0 overlap by 0.01, enough to touch from the first step. Most tests
    // below use the same spacing.
    BoxCollider2D& upper = Box("upper", Vector3f(0.0f, 0.99f, 0.0f), true);
    Box("ground", Vector3f(0.0f, 0.0f, 0.0f), false);
    Arrange(0, true);
    Step();
    // The text is searched in parts, because the order of the two messages and the exact contact
    // points are not fixed. The ground has no body, so the upper box reads null for it.
    const std::string heard = Take();
    // The normal points towards the receiver's own collider.
    EXPECT_NE(heard.find("upper enter null/ground"), std::string::npos) << heard;
    EXPECT_NE(heard.find("n(0,1) ground/upper"), std::string::npos) << heard;
    EXPECT_NE(heard.find("ground enter upper/upper"), std::string::npos) << heard;
    EXPECT_NE(heard.find("n(0,-1) upper/ground"), std::string::npos) << heard;
    Arrange(0, false);
    Step();
    EXPECT_EQ(TakeSorted(), "ground stay upper|upper stay ground|");

    // Disabling a touching collider ends the pair without an exit.
    upper.SetEnabled(false);
    // Two steps, so that an exit arriving one report late would be caught as well.
    Step();
    Step();
    EXPECT_EQ(Take(), "");
}

TEST_F(Physics2DScripting, ReceiversAreTheBodyAndAColliderOnAnotherObject)
{
    // The parent's body carries its child's collider: both objects hear it.
    Orvik::GameObject& parent = Make("parent", Vector3f(0.0f, 0.99f, 0.0f));
    Listen(parent);
    // The parent has its body before the child's box is added, so the box belongs to that body
    // from the start.
    AddBody(parent);
    Orvik::GameObject& child = Make("child", Vector3f(0.0f, 0.99f, 0.0f), &parent.GetTransform());
    Listen(child);
    AddBox(child);
    Box("ground", Vector3f(0.0f, 0.0f, 0.0f), false);
    Step();
    // The ground hears the contact once, under the name of the object that holds the collider and
    // not that of the body.
    EXPECT_EQ(TakeSorted(), "child enter ground|ground enter child|parent enter ground|");
}

TEST_F(Physics2DScripting, PairsOfSeveralFixturesEnterOnceAndExitWithTheirLastPair)
{
    // Three squares each; the left pair overlaps by 0.1, the middle one by 0.3.
    Squares("fixed", Vector3f(0.0f, 0.0f, 0.0f), {{0.0f, 0.0f}, {2.0f, 0.0f}, {10.0f, 0.0f}}, false, false);
    // At y 0.9 the left square reaches down to 0.4 and the middle one, centred at 0.7, to 0.2,
    // against a top edge at 0.5. The third squares, at x 10 and 20, never meet. Two touching pairs
    // still give one enter to each side.
    Orvik::GameObject& moving =
        Squares("moving", Vector3f(0.0f, 0.9f, 0.0f), {{0.0f, 0.0f}, {2.0f, -0.2f}, {20.0f, 0.0f}}, true, true).GetGameObject();
    Step();
    EXPECT_EQ(TakeSorted(), "fixed tenter moving|moving tenter fixed|");
    // The left pair separates; the middle one still touches.
    moving.GetTransform().SetPosition(Vector3f(0.0f, 1.1f, 0.0f));
    Step();
    EXPECT_EQ(TakeSorted(), "fixed tstay moving|moving tstay fixed|");
    moving.GetTransform().SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
    Step();
    EXPECT_EQ(TakeSorted(), "fixed texit moving|moving texit fixed|");
}

TEST_F(Physics2DScripting, ContactsThatEndOrBeginAgainBetweenReports)
{
    // A kinematic trigger moves only when its transform is set, so each world step sees exactly
    // the position chosen before it.
    BoxCollider2D& mover = Box("mover", Vector3f(0.0f, 5.0f, 0.0f), true, true, true);
    Box("still", Vector3f(0.0f, 0.0f, 0.0f), false);
    Transform& transform = mover.GetGameObject().GetTransform();

    // Begun and ended before any report: nothing at all.
    transform.SetPosition(Vector3f(0.0f, 0.5f, 0.0f));
    StepWorldOnly();
    transform.SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    StepWorldOnly();
    Report();
    EXPECT_EQ(Take(), "");

    // Reported, then ended and begun again before the next report: a second
    // enter and no exit.
    transform.SetPosition(Vector3f(0.0f, 0.5f, 0.0f));
    Step();
    EXPECT_EQ(TakeSorted(), "mover tenter still|still tenter mover|");
    transform.SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    StepWorldOnly();
    transform.SetPosition(Vector3f(0.0f, 0.5f, 0.0f));
    StepWorldOnly();
    // Both world steps fall between two reports, so the end is never sent. A handler that counts
    // enters against exits cannot rely on them matching.
    Report();
    EXPECT_EQ(TakeSorted(), "mover tenter still|still tenter mover|");
}

TEST_F(Physics2DScripting, ReCreatedColliderKeepsItsStayOrExitsAtTheNextReport)
{
    BoxCollider2D& upper = Box("upper", Vector3f(0.0f, 0.99f, 0.0f), true);
    Box("ground", Vector3f(0.0f, 0.0f, 0.0f), false);
    Step();
    // Drops the enter messages, so that only what follows the offset change is compared.
    Take();
    // The shape moves by 0.1 and still covers the ground over a width of 0.9, so the pair carries
    // on and no second enter is sent.
    upper.SetOffset(Vector2f(0.1f, 0.0f));
    Step();
    EXPECT_EQ(TakeSorted(), "ground stay upper|upper stay ground|");
    // The box now spans x 9.5 to 10.5, far from the ground at -0.5 to 0.5, so the pair is gone at
    // the next report.
    upper.SetOffset(Vector2f(10.0f, 0.0f));
    Step();
    EXPECT_EQ(TakeSorted(), "ground exit upper|upper exit ground|");
}

TEST_F(Physics2DScripting, SleepingPairsStayQuietButASleeperOnAStillColliderStays)
{
    BoxCollider2D& left = Box("left", Vector3f(0.0f, 0.0f, 0.0f), true);
    BoxCollider2D& right = Box("right", Vector3f(0.99f, 0.0f, 0.0f), true);
    Step();
    Take();
    // Both bodies must sleep for the pair to fall silent.
    left.GetRigidbody()->SetSleeping(true);
    right.GetRigidbody()->SetSleeping(true);
    Step();
    EXPECT_EQ(Take(), "");

    // Placed at x 10, away from the first pair. That pair is still asleep and adds nothing to the
    // text compared below.
    BoxCollider2D& sleeper = Box("sleeper", Vector3f(10.0f, 0.99f, 0.0f), true);
    Box("floor", Vector3f(10.0f, 0.0f, 0.0f), false);
    Step();
    Take();
    sleeper.GetRigidbody()->SetSleeping(true);
    Step();
    // The floor has no body that could sleep, and such a pair keeps sending stay even though its
    // only body sleeps.
    EXPECT_EQ(TakeSorted(), "floor stay sleeper|sleeper stay floor|");
}

TEST_F(Physics2DScripting, IgnoringATouchingPairExitsAtTheNextReport)
{
    BoxCollider2D& upper = Box("upper", Vector3f(0.0f, 0.99f, 0.0f), true);
    BoxCollider2D& ground = Box("ground", Vector3f(0.0f, 0.0f, 0.0f), false);
    Step();
    Take();
    // Nothing is sent by the call itself: the exit comes with the next step. The step after that
    // shows that it is sent only once.
    GetPhysicsManager2D()->IgnoreCollision(&upper, &ground, true);
    Step();
    EXPECT_EQ(TakeSorted(), "ground exit upper|upper exit ground|");
    Step();
    EXPECT_EQ(Take(), "");
}

TEST_F(Physics2DScripting, KinematicPairsTouchOnlyThroughATrigger)
{
    Box("a", Vector3f(0.0f, 0.0f, 0.0f), true, true);
    // The boxes overlap by half their width, so it is the kinematic bodies and not the distance
    // that keep the first step silent.
    BoxCollider2D& b = Box("b", Vector3f(0.5f, 0.0f, 0.0f), true, true);
    Step();
    EXPECT_EQ(Take(), "");
    // A trigger on one side is enough, and both objects then receive the trigger message.
    b.SetIsTrigger(true);
    Step();
    EXPECT_EQ(TakeSorted(), "a tenter b|b tenter a|");
}

TEST_F(Physics2DScripting, AHandlerThatDisablesTheOtherColliderStopsTheCopyOnlyWhenChangesStopCallbacks)
{
    struct Case
    {
        bool changeStops;
        size_t heard;
    };
    // When changes stop callbacks, the first handler's change cancels the message to the other
    // side and 1 is heard. Otherwise both are heard.
    for (const Case c : {Case{true, 1}, Case{false, 2}})
    {
        SCOPED_TRACE(c.changeStops);
        settings->SetChangeStopsCallbacks(c.changeStops);
        // The second round is set up 10 units away, because the objects of the first one live on
        // until TearDown.
        BoxCollider2D& a = Box("a", Vector3f(c.changeStops ? 0.0f : 10.0f, 0.0f, 0.0f), true);
        BoxCollider2D& b = Box("b", Vector3f(c.changeStops ? 0.99f : 10.99f, 0.0f, 0.0f), true);
        // The first receiver is A's body: it disables B, the other one.
        Arrange(1, false);
        Step();
        const std::string heard = Take();
        // Each message ends with one '|', so counting them counts the messages.
        EXPECT_EQ(static_cast<size_t>(std::count(heard.begin(), heard.end(), '|')), c.heard) << heard;
        // Exactly one collider may be disabled. In the round where both sides hear the contact, a
        // second handler that also disabled its counterpart would leave the two equal.
        EXPECT_NE(a.GetEnabled(), b.GetEnabled());
        // Deactivating both objects keeps this pair out of the next round's step and its count.
        a.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
        b.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    }
}

TEST_F(Physics2DScripting, AnObjectDestroyedByAHandlerGoesOnlyAfterTheReport)
{
    // With this setting off, the other side is told even after the first handler has acted.
    settings->SetChangeStopsCallbacks(false);
    Box("a", Vector3f(0.0f, 0.0f, 0.0f), true);
    Box("b", Vector3f(0.99f, 0.0f, 0.0f), true);
    Arrange(2, false);
    Step();
    // The first receiver destroyed the other's object; both sides still heard.
    EXPECT_EQ(TakeSorted(), "a enter b|b enter a|");
    int alive = 0;
    for (int id : m_Objects)
        alive += Object::IDToPointer(id) != nullptr;
    // The report is over, yet both IDs still resolve, so the destruction was only queued. The
    // second side therefore had a live object to receive its message.
    EXPECT_EQ(alive, 2);
    // Running the delayed calls carries the destruction out and leaves one of the two alive. The
    // step below shows that the survivor gets no exit for it.
    GetDelayedCallManager().Update(0xff);
    alive = 0;
    for (int id : m_Objects)
        alive += Object::IDToPointer(id) != nullptr;
    EXPECT_EQ(alive, 1);
    Step();
    EXPECT_EQ(Take(), "");
}

TEST_F(Physics2DScripting, IgnoredLayersEndATouchingPairOnlyOnceItIsFilteredAgain)
{
    BoxCollider2D& upper = Box("upper", Vector3f(0.0f, 0.99f, 0.0f), true);
    BoxCollider2D& ground = Box("ground", Vector3f(0.0f, 0.0f, 0.0f), false);
    // The layers are set before the first step, so the pair is filtered under them from the
    // beginning.
    upper.GetGameObject().SetLayer(3);
    ground.GetGameObject().SetLayer(5);
    Step();
    EXPECT_EQ(TakeSorted(), "ground enter upper|upper enter ground|");
    // The existing contact is not asked again: it stays.
    settings->IgnoreLayerCollision(3, 5, true);
    Step();
    EXPECT_EQ(TakeSorted(), "ground stay upper|upper stay ground|");
    // A layer change has the pair filtered again: it ends.
    upper.GetGameObject().SetLayer(5);
    // The layer ends where it started, so the pair is 3 and 5 again and still ignored. What counts
    // is that the layer changed, which has the contact filtered anew.
    upper.GetGameObject().SetLayer(3);
    Step();
    EXPECT_EQ(TakeSorted(), "ground exit upper|upper exit ground|");
    Step();
    EXPECT_EQ(Take(), "");
    settings->IgnoreLayerCollision(3, 5, false);
}

TEST_F(Physics2DScripting, TheCamerasPickFindsTheBodyOfTheColliderItsRayMeets)
{
    // The body and the collider sit on different objects, so the name returned tells which of the
    // two was picked.
    Orvik::GameObject& body = Make("picked body");
    AddBody(body, true);
    Orvik::GameObject& part = Make("picked part", Vector3f(0.0f, 0.0f, 0.0f), &body.GetTransform());
    AddBox(part);
    ScriptingInvocation make("Assembly-CSharp.dll", "", "CameraProbes", "LiveCamera");
    MonoObject* camera = make.InvokeChecked();
    ASSERT_NE(camera, nullptr);
    // The box spans x -0.5 to 0.5. At 0.1 the ray meets it and the parent with the body is named,
    // not the part. At 5 it meets nothing and the probe answers "none".
    for (const auto& [x, expected] : {std::make_pair(0.1f, "picked body"), std::make_pair(5.0f, "none")})
    {
        ScriptingInvocation pick("Assembly-CSharp.dll", "", "Physics2DProbes", "Pick2D");
        pick.Arguments().AddObject(camera);
        pick.Arguments().AddFloat(x);
        pick.Arguments().AddFloat(0.0f);
        EXPECT_EQ(MonoStringToCppChecked(pick.InvokeChecked()), expected) << x;
    }
    // The camera was made by the C# probe and is not in m_Objects, so TearDown would not destroy
    // it.
    ScriptingInvocation destroy("Assembly-CSharp.dll", "", "CameraProbes", "DestroyWithObject");
    destroy.Arguments().AddObject(camera);
    destroy.InvokeChecked();
}

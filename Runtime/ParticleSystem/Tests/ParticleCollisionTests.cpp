/*
 * Checks the buffer that carries a particle system's collision events from the update to the end
 * of the frame. Events enter a thread array, may be sorted there by the other object's instance
 * ID, and reach readers only once a swap has moved them into the script array; sending messages
 * and copying events out for a script both work on that second array. Events name a component by
 * its instance ID, while messages and script queries name game objects, so both readers have to
 * resolve the one to the other.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ParticleSystem/ParticleCollisionEvents.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace
{
// An event against the object with that instance ID, told apart by x.
ParticleCollisionEvent EventAgainst(int otherInstanceID, float x, int collider = 0)
{
    // The x is stored twice, as intersection.x and as velocity.z, so that a record copied out for
    // a script can be checked field by field: x = 3 must come back as intersection (3, 0, 0) and
    // velocity (0, 0, 3).
    return ParticleCollisionEvent(Vector3f(x, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, x), collider, otherInstanceID);
}

// Events as the update job leaves them for the frame's end: sorted, then
// swapped into the script array.
void Publish(CollisionEvents& events, const std::vector<ParticleCollisionEvent>& written)
{
    for (const ParticleCollisionEvent& e : written)
        events.AddEvent(e);
    // The sort works on the thread array, so it has to come before the swap. Without it the events
    // of one object could lie in several runs, and a reader would stop after the first.
    events.SortCollisionEventThreadArray();
    events.SwapCollisionEventArrays();
}

// Members are initialised in the order they are declared: objects has to stay first, and each game
// object has to stand before the components added to it. The senders' instance IDs go into the
// events; the game objects' IDs are what messages and queries use.
struct CollisionScene
{
    ParticleTestObjects objects;
    Orvik::GameObject& systemGO = objects.MakeGameObject("system");
    ParticleTestSender& system = objects.AddComponent<ParticleTestSender>(systemGO, kParticleTestSenderClassID);
    ParticleTestListener& systemListener = objects.AddComponent<ParticleTestListener>(systemGO, kParticleTestListenerClassID);
    Orvik::GameObject& wallGO = objects.MakeGameObject("wall");
    ParticleTestSender& wall = objects.AddComponent<ParticleTestSender>(wallGO, kParticleTestSenderClassID);
    ParticleTestListener& wallListener = objects.AddComponent<ParticleTestListener>(wallGO, kParticleTestListenerClassID);
    Orvik::GameObject& floorGO = objects.MakeGameObject("floor");
    ParticleTestSender& floor = objects.AddComponent<ParticleTestSender>(floorGO, kParticleTestSenderClassID);
    ParticleTestListener& floorListener = objects.AddComponent<ParticleTestListener>(floorGO, kParticleTestListenerClassID);
};
} // namespace

TEST(ParticleCollisionEvents, TheScriptArrayIsTheOneWrittenBeforeTheSwap)
{
    CollisionEvents events;
    events.AddEvent(EventAgainst(5, 1));
    events.AddEvent(EventAgainst(3, 2));
    EXPECT_EQ(0u, events.GetCollisionEventCount());
    events.SwapCollisionEventArrays();
    EXPECT_EQ(2u, events.GetCollisionEventCount());
    EXPECT_TRUE(events.GetCollisionEventThreadArray().empty());
    // The swap leaves the thread array without storage, not merely empty.
    EXPECT_EQ(0u, events.GetCollisionEventThreadArray().capacity());
    // The next frame's swap drops them.
    events.AddEvent(EventAgainst(9, 3));
    // One event is left, not three: a swap replaces the script array and does not append to it.
    events.SwapCollisionEventArrays();
    ASSERT_EQ(1u, events.GetCollisionEventCount());
    EXPECT_EQ(9, events.GetCollisionEventScriptArray()[0].otherInstanceID);
    events.Clear();
    EXPECT_EQ(0u, events.GetCollisionEventCount());
    EXPECT_EQ(0u, events.GetCollisionEventThreadArray().capacity());
}

TEST(ParticleCollisionEvents, SortingOrdersTheThreadArrayByReceivingObject)
{
    CollisionEvents events;
    for (int id : {7, 2, 9, 2, 4})
        events.AddEvent(EventAgainst(id, float(id)));
    events.SortCollisionEventThreadArray();
    std::vector<int> keys;
    for (const ParticleCollisionEvent& e : events.GetCollisionEventThreadArray())
        keys.push_back(e.otherInstanceID);
    EXPECT_EQ((std::vector<int>{2, 2, 4, 7, 9}), keys);
    EXPECT_TRUE(SortCollisionEventsByGameObject(EventAgainst(1, 0), EventAgainst(2, 0)));
    // Equal keys must compare false in both directions, since std::sort requires a strict weak
    // ordering and the event lists here do hold duplicates.
    EXPECT_FALSE(SortCollisionEventsByGameObject(EventAgainst(2, 0), EventAgainst(2, 0)));
}

TEST(ParticleCollisionEvents, EachOtherObjectGetsOneMessagePairPerFrame)
{
    CollisionScene scene;
    CollisionEvents events;
    // Two collisions with the wall, one with the floor.
    Publish(events, {EventAgainst(scene.wall.GetInstanceID(), 1), EventAgainst(scene.floor.GetInstanceID(), 2),
                     EventAgainst(scene.wall.GetInstanceID(), 3)});
    events.SendCollisionEvents(scene.system);
    const int system = scene.systemGO.GetInstanceID();
    const int wall = scene.wallGO.GetInstanceID();
    const int floor = scene.floorGO.GetInstanceID();
    // Messages follow the sorted instance IDs, and which of the two components has the lower one
    // is not fixed here. The floor's pair is therefore expected after the wall's or before it,
    // depending on the IDs.
    const bool wallFirst = scene.wall.GetInstanceID() < scene.floor.GetInstanceID();
    // Within a pair the system's object hears of the other first, then the other hears of the
    // system. The wall's second event adds no further pair.
    std::vector<HeardCollision> expected = {{system, wall}, {wall, system}};
    const std::vector<HeardCollision> floorPair = {{system, floor}, {floor, system}};
    expected.insert(wallFirst ? expected.end() : expected.begin(), floorPair.begin(), floorPair.end());
    EXPECT_EQ(expected, HeardCollisions());
}

TEST(ParticleCollisionEvents, ObjectsThatNoLongerResolveAreSkippedWhenSendingAndReading)
{
    CollisionScene scene;
    // The ID has to be read before the component is destroyed, as the reference is dead
    // afterwards.
    const int goneID = scene.floor.GetInstanceID();
    ParticleTestObjects::DestroyComponent(scene.floor);
    CollisionEvents events;
    Publish(events, {EventAgainst(goneID, 1), EventAgainst(scene.wall.GetInstanceID(), 2), EventAgainst(goneID, 3)});
    events.SendCollisionEvents(scene.system);
    const std::vector<HeardCollision> expected = {{scene.systemGO.GetInstanceID(), scene.wallGO.GetInstanceID()},
                                                  {scene.wallGO.GetInstanceID(), scene.systemGO.GetInstanceID()}};
    EXPECT_EQ(expected, HeardCollisions());
    // Read back, the missing object counts as game object 0.
    MonoParticleCollisionEvent out[3];
    EXPECT_EQ(1, events.GetCollisionEvents(scene.wallGO.GetInstanceID(), out, 3));
    // Sorting brought the two events with the lost ID together, so they form one run of two under
    // game object 0.
    EXPECT_EQ(2, events.GetCollisionEvents(0, out, 3));
}

TEST(ParticleCollisionEvents, ASystemDestroyedByAReceiverSendsNothingMore)
{
    CollisionScene scene;
    // Events live in the system's particles: the buffer goes with it.
    CollisionEvents* events = new CollisionEvents();
    Publish(*events, {EventAgainst(scene.wall.GetInstanceID(), 1), EventAgainst(scene.floor.GetInstanceID(), 2)});
    // The system's object receives the first message of the first pair, so this handler runs while
    // SendCollisionEvents is still on the stack and deletes the very buffer being sent.
    scene.systemListener.onCollision = [&](ParticleTestListener&)
    {
        delete events;
        events = nullptr;
        ParticleTestObjects::DestroyComponent(scene.system);
    };
    Orvik::Component& system = scene.system;
    CollisionEvents* sending = events;
    sending->SendCollisionEvents(system);
    // One message instead of four: after each message the send has to notice that the system is
    // gone before it touches its own events again.
    ASSERT_EQ(1u, HeardCollisions().size());
    EXPECT_EQ(scene.systemGO.GetInstanceID(), HeardCollisions()[0].receiverGameObject);
    EXPECT_EQ(nullptr, events);
}

TEST(ParticleCollisionEvents, AScriptGetsOnlyTheFirstRunOfItsObjectUpToItsMaximum)
{
    CollisionScene scene;
    CollisionEvents events;
    const int wall = scene.wall.GetInstanceID();
    // Each wall event has a collider of ten times its x, so the collider read back can be derived
    // from the x read back.
    Publish(events, {EventAgainst(wall, 3, 30), EventAgainst(scene.floor.GetInstanceID(), 9), EventAgainst(wall, 1, 10),
                     EventAgainst(wall, 2, 20)});
    EXPECT_EQ(4u, events.GetCollisionEventCount());

    MonoParticleCollisionEvent out[4];
    const int allWall = events.GetCollisionEvents(scene.wallGO.GetInstanceID(), out, 4);
    ASSERT_EQ(3, allWall);
    // The sort compares IDs only, so which wall event comes first is not assumed but looked up:
    // index 0 if the wall sorts first, otherwise 1, behind the floor's single event.
    const float firstX = events.GetCollisionEventScriptArray()[wall < scene.floor.GetInstanceID() ? 0 : 1].intersection.x;

    MonoParticleCollisionEvent one[1];
    ASSERT_EQ(1, events.GetCollisionEvents(scene.wallGO.GetInstanceID(), one, 1));
    EXPECT_EQ(firstX, one[0].intersection.x);
    EXPECT_EQ(Vector3f(0, 1, 0), one[0].normal);
    EXPECT_EQ(Vector3f(0, 0, firstX), one[0].velocity);
    EXPECT_EQ(static_cast<int>(firstX * 10), one[0].colliderInstanceID);

    // A game object without events: 0, its array untouched.
    MonoParticleCollisionEvent untouched[2];
    untouched[0].colliderInstanceID = -77;
    EXPECT_EQ(0, events.GetCollisionEvents(scene.systemGO.GetInstanceID(), untouched, 2));
    EXPECT_EQ(-77, untouched[0].colliderInstanceID);
    // A maximum of 0 gives 0 even for an object that has three events.
    EXPECT_EQ(0, events.GetCollisionEvents(scene.wallGO.GetInstanceID(), out, 0));
}

TEST(ParticleCollisionEvents, ARunThatIsNotContiguousEndsAtTheFirstOtherObject)
{
    CollisionScene scene;
    CollisionEvents events;
    // Unsorted on purpose: the wall's events in two runs.
    events.AddEvent(EventAgainst(scene.wall.GetInstanceID(), 1));
    events.AddEvent(EventAgainst(scene.floor.GetInstanceID(), 2));
    events.AddEvent(EventAgainst(scene.wall.GetInstanceID(), 3));
    events.SwapCollisionEventArrays();
    MonoParticleCollisionEvent out[3];
    // Reading stops at the floor's event, so the wall's second event (x = 3) is not found. This is
    // why events are sorted before they are published.
    ASSERT_EQ(1, events.GetCollisionEvents(scene.wallGO.GetInstanceID(), out, 3));
    EXPECT_EQ(1.0f, out[0].intersection.x);
}

// The navigation obstacle: its defaults and setters' floors, its stored form
// (and the two older forms it upgrades, and data that is not finite), its
// fitted extents, the moving and stationary state with its carve versions,
// the messages it answers, and whether the manager puts it in the carving
// set or in the crowd.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/AI/Internal/Crowd/Crowd.h"
#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/AI/Internal/Obstacles/NavMeshCarving.h"
#include "Runtime/AI/Tests/NavigationTestSupport.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// Owns one game object with an obstacle on it for the length of a scope. The destructor destroys
// whatever go names at that moment, so a test that destroys the object early must put a live one
// in go first. It must not be copied, since both copies would destroy the same object.
struct ObstacleObject
{
    explicit ObstacleObject(const Vector3f& position = Vector3f(0, 0, 0))
    {
        go = &MakeNavigationGameObject();
        // The obstacle is added only after this, so the move to the starting place cannot reach it
        // as a position change.
        transform().SetPosition(position);
        obstacle = &AddNavigationComponent<NavMeshObstacle>(*go);
    }
    ~ObstacleObject() { DestroyObjectHighLevel(go); }
    Transform& transform() { return go->GetComponent<Transform>(); }

    Orvik::GameObject* go;
    // Belongs to go and dies with it; the destructor does not destroy it separately.
    NavMeshObstacle* obstacle;
};

// An older stored form of the obstacle (versions 1 and 2).
struct OldObstacleRecord
{
    // Picks the layout Transfer describes, so it has to be set before the type tree is generated
    // and before the bytes are written. Otherwise the two would disagree about the fields.
    int version = 1;
    // Version 1 only. The upgrade uses it as the x and z extents as it stands, while the height is
    // halved for y.
    float radius = 0.4f;
    float height = 2.0f;
    // Version 2 only: a full size, where the current form holds extents. How much of it is halved
    // depends on the shape.
    Vector3f size = Vector3f(1, 2, 3);
    int shape = 1;
    float moveThreshold = 0.1f;
    bool carve = true;
    // Stored as true on purpose: the upgrade is expected to give false, which would prove nothing
    // if false were stored.
    bool carveOnlyStationary = true;

    static const char* GetTypeString() { return "NavMeshObstacle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        // Version 1 has no shape field, so whatever shape holds is not written and the reader has
        // to supply the capsule itself.
        if (version == 1)
        {
            transfer.Transfer(radius, "m_Radius");
            transfer.Transfer(height, "m_Height");
        }
        else
        {
            transfer.Transfer(shape, "m_Shape");
            transfer.Transfer(size, "m_Size");
        }
        transfer.Transfer(moveThreshold, "m_MoveThreshold");
        transfer.Transfer(carve, "m_Carve");
        transfer.Transfer(carveOnlyStationary, "m_CarveOnlyStationary");
        transfer.Align();
    }
};

// The current stored form's fields, read by name (the behaviour's fields
// keep their values).
struct StoredObstacleRecord
{
    int shape = 0;
    Vector3f extents = Vector3f(0.5f, 1.0f, 0.5f);
    float moveThreshold = 0.1f;
    bool carve = false;
    bool carveOnlyStationary = true;
    Vector3f center = Vector3f(0, 0, 0);
    float timeToStationary = 0.5f;

    static const char* GetTypeString() { return "NavMeshObstacle"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Has to match the version of the current form, so that the data is read as extents and a
        // centre, with none of the older forms' conversions.
        transfer.SetVersion(3);
        transfer.Transfer(shape, "m_Shape");
        transfer.Transfer(extents, "m_Extents");
        transfer.Transfer(moveThreshold, "m_MoveThreshold");
        transfer.Transfer(carve, "m_Carve");
        transfer.Transfer(carveOnlyStationary, "m_CarveOnlyStationary");
        // The padding after the two flags is part of the layout here, because the centre and the
        // time follow it.
        transfer.Align();
        transfer.Transfer(center, "m_Center");
        transfer.Transfer(timeToStationary, "m_TimeToStationary");
    }
};

// Compares each axis with the few-ulp tolerance of EXPECT_FLOAT_EQ, since fitted and upgraded
// values come from arithmetic. A NaN component fails, as NaN equals nothing. The text in what
// tells which case of a loop failed.
void ExpectVector(const Vector3f& actual, const Vector3f& expected, const std::string& what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
}

// A ground of 2 x 2 one-quad tiles: x and z in [0, 8].
NavMeshData* LoadObstacleGround()
{
    // Four tiles cover 8 units each way, so each is 4 wide: a point at (2, 0, 2) lies in tile (0,
    // 0) and one at (6, 0, 6) in tile (1, 1).
    NavMeshFixture fixture;
    fixture.tiles = {OneQuadTile(0, 0), OneQuadTile(1, 0), OneQuadTile(0, 1), OneQuadTile(1, 1)};
    NavMeshData* asset = MakeNavMeshData(fixture);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns a pointer. The caller gets the asset even after a failure and has to destroy
    // it.
    EXPECT_GE(GetNavMeshManager().LoadData(*asset), 1);
    return asset;
}
} // namespace

TEST(NavMeshObstacle, DefaultsAndTheSettersFloors)
{
    SetUpNavigationTests();
    NavMeshObstacle* obstacle = ProduceObject<NavMeshObstacle>();
    EXPECT_EQ(obstacle->GetShape(), kObstacleShapeBox);
    ExpectVector(obstacle->GetExtents(), Vector3f(0.5f, 1.0f, 0.5f), "extents");
    EXPECT_FALSE(obstacle->GetCarving());
    EXPECT_TRUE(obstacle->GetCarveOnlyStationary());
    EXPECT_EQ(obstacle->GetMoveThreshold(), 0.1f);
    EXPECT_EQ(obstacle->GetTimeToStationary(), 0.5f);
    // A new obstacle carries this one flag and no transform flags, so its parameters count as
    // changed before any setter has run.
    EXPECT_EQ(obstacle->GetStatus(), static_cast<uint32_t>(NavMeshObstacle::kObstacleParamsChanged));
    EXPECT_EQ(obstacle->CalculateSupportedMessages(), 32);

    obstacle->SetHeight(0.0f);
    // The extents hold half the height, so the floor of 1e-5 on the height shows as 5e-6 here;
    // below, a height of 3 shows as 1.5.
    EXPECT_EQ(obstacle->GetExtents().y, 5e-6f);
    obstacle->SetHeight(3.0f);
    EXPECT_EQ(obstacle->GetExtents().y, 1.5f);
    obstacle->SetRadius(-1.0f);
    // The radius is stored whole, in x and z alike, so its floor appears as 1e-5 and not as half
    // of that. A negative value meets the same floor as one that is too small.
    EXPECT_EQ(obstacle->GetExtents().x, 1e-5f);
    EXPECT_EQ(obstacle->GetExtents().z, 1e-5f);
    DestroySingleObject(obstacle);
}

// A script's value that is not finite leaves every navigation setting as it
// was: the obstacle's shape and thresholds, the agent's fields, a link's
// cost and the manager's avoidance time.
TEST(NavMeshObstacle, SettersRefuseValuesThatAreNotFinite)
{
    SetUpNavigationTests();
    NavMeshObstacle* obstacle = ProduceObject<NavMeshObstacle>();
    NavMeshAgent* agent = ProduceObject<NavMeshAgent>();
    OffMeshLink* link = ProduceObject<OffMeshLink>();
    NavMeshManager& manager = GetNavMeshManager();
    // The manager is shared and outlives this test, so its avoidance time is kept here and put
    // back at the end. The other settings belong to objects the test destroys.
    const float previousTime = manager.GetAvoidancePredictionTime();
    // One setting as a setter and getter pair, with a valid value to hold before the bad one
    // arrives. The getter must return the same unit the setter takes, or the comparison fails for
    // a correct setter.
    struct Case
    {
        const char* name;
        std::function<void(float)> set;
        std::function<float()> get;
        float before;
    };
    // The height row doubles y because the obstacle stores half the height. The extents row passes
    // a bad y between two valid components, and the centre row a bad x. The lambdas capture the
    // local pointers by reference, so the table must not outlive this scope.
    const Case cases[] = {
        {"obstacle radius", [&](float v) { obstacle->SetRadius(v); }, [&] { return obstacle->GetExtents().x; }, 0.75f},
        {"obstacle height", [&](float v) { obstacle->SetHeight(v); }, [&] { return obstacle->GetExtents().y * 2.0f; }, 1.5f},
        {"obstacle extents", [&](float v) { obstacle->SetExtents(Vector3f(1.0f, v, 1.0f)); }, [&] { return obstacle->GetExtents().y; },
         2.5f},
        {"obstacle centre", [&](float v) { obstacle->SetCenter(Vector3f(v, 0.0f, 0.0f)); }, [&] { return obstacle->GetCenter().x; }, 0.25f},
        {"move threshold", [&](float v) { obstacle->SetMoveThreshold(v); }, [&] { return obstacle->GetMoveThreshold(); }, 0.3f},
        {"time to stationary", [&](float v) { obstacle->SetTimeToStationary(v); }, [&] { return obstacle->GetTimeToStationary(); }, 2.0f},
        {"agent radius", [&](float v) { agent->SetRadius(v); }, [&] { return agent->GetRadius(); }, 0.6f},
        {"agent height", [&](float v) { agent->SetHeight(v); }, [&] { return agent->GetHeight(); }, 1.8f},
        {"agent speed", [&](float v) { agent->SetSpeed(v); }, [&] { return agent->GetSpeed(); }, 4.0f},
        {"agent angular speed", [&](float v) { agent->SetAngularSpeed(v); }, [&] { return agent->GetAngularSpeed(); }, 90.0f},
        {"agent acceleration", [&](float v) { agent->SetAcceleration(v); }, [&] { return agent->GetAcceleration(); }, 6.0f},
        {"agent stopping distance", [&](float v) { agent->SetStoppingDistance(v); }, [&] { return agent->GetStoppingDistance(); }, 0.5f},
        {"agent base offset", [&](float v) { agent->SetBaseOffset(v); }, [&] { return agent->GetBaseOffset(); }, 0.1f},
        {"link cost", [&](float v) { link->SetCostOverride(v); }, [&] { return link->GetCostOverride(); }, 3.0f},
        {"avoidance time", [&](float v) { manager.SetAvoidancePredictionTime(v); }, [&] { return manager.GetAvoidancePredictionTime(); },
         1.5f},
    };
    for (const Case& c : cases)
        for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
        {
            // Set again before each bad value, so a value that slipped through in one round cannot
            // affect the next. It also makes rows independent where they share a field, as the
            // radius, height and extents rows do.
            c.set(c.before);
            c.set(bad);
            // A stored NaN is caught as well, since it compares unequal to the value before.
            EXPECT_EQ(c.before, c.get()) << c.name << " set to " << bad;
        }
    manager.SetAvoidancePredictionTime(previousTime);
    DestroySingleObject(link);
    DestroySingleObject(agent);
    DestroySingleObject(obstacle);
}

TEST(NavMeshObstacle, TheStoredFormReadsBackAndOlderFormsUpgrade)
{
    SetUpNavigationTests();
    NavMeshObstacle* source = ProduceObject<NavMeshObstacle>();
    // The shape goes first because setting it can refit the extents and centre; those set below
    // must be the last word. Each value chosen here differs from the obstacle's default where the
    // defaults are known, so a field lost on the way would show in the copy.
    source->SetShape(kObstacleShapeCapsule);
    source->SetExtents(Vector3f(0.25f, 3.0f, 0.25f));
    source->SetCenter(Vector3f(1, 2, 3));
    source->SetCarving(true);
    source->SetCarveOnlyStationary(false);
    source->SetMoveThreshold(0.3f);
    source->SetTimeToStationary(2.0f);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*source);
    NavMeshObstacle* copy = ProduceObject<NavMeshObstacle>();
    // The count of bytes read must equal the count written; a field read but not written, or the
    // reverse, would shift everything after it.
    EXPECT_EQ(ReadObjectFromBytes(*copy, bytes), bytes.size());
    EXPECT_EQ(copy->GetShape(), kObstacleShapeCapsule);
    ExpectVector(copy->GetExtents(), Vector3f(0.25f, 3.0f, 0.25f), "extents");
    ExpectVector(copy->GetCenter(), Vector3f(1, 2, 3), "centre");
    EXPECT_TRUE(copy->GetCarving());
    EXPECT_FALSE(copy->GetCarveOnlyStationary());
    EXPECT_EQ(copy->GetMoveThreshold(), 0.3f);
    EXPECT_EQ(copy->GetTimeToStationary(), 2.0f);
    DestroySingleObject(copy);
    DestroySingleObject(source);

    struct Case
    {
        int version;
        int shape;
        Vector3f extents;
        float centerY;
    };
    // Version 1 turns radius 0.4 and height 2 into (0.4, 1, 0.4), and its centre rises by the half
    // height, 1. In version 2, shape 1 is the box: (1, 2, 3) halves to (0.5, 1, 1.5) about a zero
    // centre. Shape 0 is the capsule: only y is halved, giving (1, 1, 3), and the centre rises by
    // 1.
    const Case cases[] = {
        // Radius 0.4 and height 2: a capsule.
        {1, 1, Vector3f(0.4f, 1.0f, 0.4f), 1.0f},
        // A box of size (1, 2, 3); a capsule keeps x and z and halves y.
        {2, 1, Vector3f(0.5f, 1.0f, 1.5f), 0.0f},
        {2, 0, Vector3f(1.0f, 1.0f, 3.0f), 1.0f},
    };
    for (const Case& c : cases)
    {
        OldObstacleRecord old;
        old.version = c.version;
        old.shape = c.shape;
        TypeTree tree;
        // The tree is generated from this very record after its version is set, so it lists the
        // fields the bytes hold. The reader matches them by name against the current form.
        GenerateTree(old, tree);
        const dynamic_array<UInt8> oldBytes = WriteToBytes(old);
        NavMeshObstacle* obstacle = ProduceObject<NavMeshObstacle>();
        SafeReadObjectFromBytes(*obstacle, tree, oldBytes);
        const std::string what = "version " + std::to_string(c.version) + " shape " + std::to_string(c.shape);
        // A version 1 record is a capsule whatever c.shape says, while version 2 keeps its stored
        // number.
        EXPECT_EQ(obstacle->GetShape(), c.version == 1 ? kObstacleShapeCapsule : c.shape) << what;
        ExpectVector(obstacle->GetExtents(), c.extents, what);
        EXPECT_FLOAT_EQ(obstacle->GetCenter().y, c.centerY) << what;
        // The record stores true, so false can only come from the upgrade. Carving, also stored as
        // true, is kept.
        EXPECT_FALSE(obstacle->GetCarveOnlyStationary()) << what;
        EXPECT_TRUE(obstacle->GetCarving()) << what;
        DestroySingleObject(obstacle);
    }
}

TEST(NavMeshObstacle, DataThatIsNotFiniteTakesTheFloors)
{
    SetUpNavigationTests();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Written through a plain record because the obstacle's setters refuse such values and could
    // not put them in the data.
    StoredObstacleRecord stored;
    stored.extents = Vector3f(nan, -inf, 2.0f);
    stored.center = Vector3f(inf, nan, 1.0f);
    stored.moveThreshold = nan;
    stored.timeToStationary = inf;
    TypeTree tree;
    GenerateTree(stored, tree);
    NavMeshObstacle* obstacle = ProduceObject<NavMeshObstacle>();
    SafeReadObjectFromBytes(*obstacle, tree, WriteToBytes(stored));
    // The expectations below hold once this has run; nothing is checked about the obstacle between
    // the read and this call.
    obstacle->CheckConsistency();
    // Each axis is mended on its own: NaN and minus infinity become the floor, and the valid 2
    // stays.
    ExpectVector(obstacle->GetExtents(), Vector3f(1e-5f, 1e-5f, 2.0f), "extents");
    ExpectVector(obstacle->GetCenter(), Vector3f(0.0f, 0.0f, 1.0f), "centre");
    EXPECT_EQ(obstacle->GetMoveThreshold(), 0.0f);
    // An infinite time becomes 0, not some large limit, so it ends up the same as a NaN threshold
    // does.
    EXPECT_EQ(obstacle->GetTimeToStationary(), 0.0f);
    DestroySingleObject(obstacle);
}

TEST(NavMeshObstacle, FitExtentsSnapsTheRendererBoundsToMillimetres)
{
    SetUpNavigationTests();
    ObstacleObject object;
    NavMeshObstacle& obstacle = *object.obstacle;
    // Added after the obstacle, so the bounds first count when SetShape below fits the extents to
    // them.
    BoxBoundsRenderer& renderer = AddNavigationComponent<BoxBoundsRenderer>(*object.go);
    renderer.SetBox(AABB(Vector3f(0.10004f, 1.0f, 0.0f), Vector3f(0.30004f, 1.0f, 0.2f)));
    obstacle.SetShape(kObstacleShapeCapsule);
    // The half size 0.30004 snaps to 0.3 and the centre 0.10004 to 0.1. A capsule has one radius
    // for both x and z, so z reads 0.3 although the box is only 0.2 deep there.
    ExpectVector(obstacle.GetExtents(), Vector3f(0.3f, 1.0f, 0.3f), "capsule");
    ExpectVector(obstacle.GetCenter(), Vector3f(0.1f, 1.0f, 0.0f), "capsule centre");
    obstacle.SetShape(kObstacleShapeBox);
    // The same bounds fitted again for a box: each axis keeps its own half size, so z drops back
    // to 0.2.
    ExpectVector(obstacle.GetExtents(), Vector3f(0.3f, 1.0f, 0.2f), "box");
    // Without bounds: the shape's fallback and a zero centre.
    renderer.SetBox(AABB(Vector3f(1, 1, 1), Vector3f(0, 0, 0)));
    // Called directly, as the shape is already a box and only the renderer has changed. A box of
    // zero size counts as no bounds, and its centre (1, 1, 1) is not used either.
    obstacle.FitExtents();
    ExpectVector(obstacle.GetExtents(), NavMeshObstacle::s_DefaultBoxExtents, "no bounds");
    ExpectVector(obstacle.GetCenter(), Vector3f(0, 0, 0), "no bounds centre");
}

TEST(NavMeshObstacle, MessagesMarkTheTransformAndStoreTheVelocity)
{
    SetUpNavigationTests();
    ObstacleObject object;
    NavMeshObstacle& obstacle = *object.obstacle;
    // Clears the flags a new obstacle starts with, so that those seen below come from the moves
    // alone.
    obstacle.SnapshotTransform();
    EXPECT_EQ(obstacle.GetStatus(), 0u);
    object.transform().SetPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(obstacle.GetStatus(), static_cast<uint32_t>(NavMeshObstacle::kObstaclePositionChanged));
    object.transform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
    object.transform().SetLocalScale(Vector3f(2, 2, 2));
    // Flags gather until the next snapshot: the position flag from the earlier move is still set
    // beside the two new ones.
    EXPECT_EQ(obstacle.GetStatus(),
              static_cast<uint32_t>(NavMeshObstacle::kObstaclePositionChanged | NavMeshObstacle::kObstacleRotationChanged |
                                    NavMeshObstacle::kObstacleScaleChanged));
    Vector3f velocity(1, 2, 3);
    MessageData data;
    data.SetData(&velocity, kMessageParamVector3);
    // Sent to the game object and not to the obstacle, so this also covers the message reaching
    // the component.
    object.go->SendMessageAny(kDidVelocityChange, data);
    ExpectVector(obstacle.GetVelocity(), velocity, "velocity");
}

TEST(NavMeshObstacle, StationaryDetectionAndCarveVersions)
{
    SetUpNavigationTests();
    ScopedTimeManager time;
    // A fixed frame length makes the count of frames to rest predictable; real frame times would
    // not.
    time->SetDeltaTimeHack(0.1f);
    ObstacleObject object;
    NavMeshObstacle& obstacle = *object.obstacle;
    obstacle.SetCarving(true);
    // The first update takes in the starting state. The version is read after it and later
    // compared by difference, so the test does not depend on the starting number.
    obstacle.UpdateState();
    const int first = obstacle.GetCarveVersion();
    EXPECT_FALSE(obstacle.IsMoving());

    // Within the threshold: still at rest, same version.
    object.transform().SetPosition(Vector3f(0.05f, 0, 0));
    obstacle.UpdateState();
    EXPECT_FALSE(obstacle.IsMoving());
    EXPECT_EQ(obstacle.GetCarveVersion(), first);
    // Beyond it: moving, one bump.
    object.transform().SetPosition(Vector3f(0.2f, 0, 0));
    obstacle.UpdateState();
    EXPECT_TRUE(obstacle.IsMoving());
    EXPECT_EQ(obstacle.GetCarveVersion(), first + 1);
    // At rest until more than 0.5 s have gathered: the sixth frame of 0.1 s.
    int frames = 0;
    // The cap of 20 ends the loop if the obstacle never comes to rest; the check on frames then
    // fails instead of the test hanging.
    while (obstacle.IsMoving() && frames < 20)
    {
        obstacle.UpdateState();
        ++frames;
    }
    EXPECT_EQ(frames, 6);
    // Coming to rest is a change for the carving too: one bump on starting to move and one on
    // stopping, none for the frames between.
    EXPECT_EQ(obstacle.GetCarveVersion(), first + 2);

    // Always carving: a bump every second step of 0.06.
    obstacle.SetCarveOnlyStationary(false);
    // Lets the change of mode settle first, so a bump it may cause is not counted in the loop
    // below.
    obstacle.UpdateState();
    const int always = obstacle.GetCarveVersion();
    std::string bumps;
    // Distance is measured from the place of the last bump. Step 1 is 0.06 from 0.2, under the
    // threshold of 0.1; step 2 is 0.12 away, so it bumps and 0.32 becomes the new base. The
    // pattern then repeats, with bumps on steps 2, 4 and 6.
    for (int i = 1; i <= 6; ++i)
    {
        const int before = obstacle.GetCarveVersion();
        object.transform().SetPosition(Vector3f(0.2f + 0.06f * i, 0, 0));
        obstacle.UpdateState();
        bumps += obstacle.GetCarveVersion() != before ? '1' : '0';
        // With stationary-only carving off, the obstacle never counts as moving here, though it
        // changes place in each step.
        EXPECT_FALSE(obstacle.IsMoving());
    }
    EXPECT_EQ(bumps, "010101");
    EXPECT_EQ(obstacle.GetCarveVersion(), always + 3);
}

TEST(NavMeshObstacle, TheManagerCarvesRestingObstaclesAndAvoidsMovingOnes)
{
    SetUpNavigationTests();
    ScopedTimeManager time;
    time->SetDeltaTimeHack(0.1f);
    // Loaded before the systems are asked for, since the carving set and the crowd are checked
    // against this ground.
    NavMeshData* asset = LoadObstacleGround();
    NavMeshManager& manager = GetNavMeshManager();
    ASSERT_NE(manager.GetCarvingSystem(), nullptr);
    ASSERT_NE(manager.GetCrowdSystem(), nullptr);
    ObstacleObject carving(Vector3f(2, 0, 2));
    carving.obstacle->SetCarving(true);
    ObstacleObject plain(Vector3f(6, 0, 6));
    plain.obstacle->SetShape(kObstacleShapeCapsule);
    const dtCrowd& crowd = *manager.GetCrowdSystem();
    // A baseline, so the checks below count only what the updates add.
    const int obstaclesBefore = crowd.GetActiveObstacleCount();

    manager.UpdatePostScript();
    manager.Update();
    EXPECT_EQ(manager.GetCarvingSystem()->GetObstacleCount(), 1);
    // The extra crowd obstacle is the plain one: it does not carve, so it is avoided even while at
    // rest.
    EXPECT_EQ(crowd.GetActiveObstacleCount(), obstaclesBefore + 1);

    // Moving: out of the carving set, into the crowd.
    carving.transform().SetPosition(Vector3f(3, 0, 2));
    manager.UpdatePostScript();
    manager.Update();
    // The move of 1 unit is well beyond the default threshold of 0.1, so one frame is enough to
    // change sides.
    EXPECT_TRUE(carving.obstacle->IsMoving());
    EXPECT_EQ(manager.GetCarvingSystem()->GetObstacleCount(), 0);
    EXPECT_EQ(crowd.GetActiveObstacleCount(), obstaclesBefore + 2);

    // Removed: out of both.
    DestroyObjectHighLevel(carving.go);
    // A fresh object for the destructor of carving, which would otherwise destroy the old one
    // twice. From here on carving.obstacle names a destroyed component and must not be used.
    carving.go = &MakeNavigationGameObject();
    // Checked before any update: destroying the object takes it out of the crowd at once.
    EXPECT_EQ(crowd.GetActiveObstacleCount(), obstaclesBefore + 1);
    manager.UpdatePostScript();
    // One more frame runs without the removed obstacle, with the plain one still in the crowd.
    manager.Update();
    DestroySingleObject(asset);
}

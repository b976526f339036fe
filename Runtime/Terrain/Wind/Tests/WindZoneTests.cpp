/*
 * Checks the wind of single zones, the manager's sum over its list, the order and lifetime of that
 * list, and the stored form of a zone. Zones come from WindTestObjects, whose scope destroys them,
 * so each test finds the manager's list empty. Tests that go through the manager's force need a
 * ScopedTimeManager, because the manager takes its time from there; tests that call a zone
 * directly pass the time themselves. Most expected forces are set up at pulse phase 0, where the
 * pulse is a known constant.
 */
#include "Runtime/Terrain/Wind/WindZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/Wind/Tests/WindTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/SettingsTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The factor on a zone's force when the phase is 0 and the pulse magnitude has its default of 0.5.
// Tests that use it must leave the magnitude alone.
const float kPulseAtPhaseZero = 1.4995f;

// The zones in list order, which is what the order tests compare. Taken as a copy, so later
// changes to the list do not alter a result.
std::vector<WindZone*> ListedZones()
{
    std::vector<WindZone*> zones;
    WindManager::WindZoneList& list = WindManager::GetInstance().GetList();
    for (WindManager::WindZoneList::iterator it = list.begin(); it != list.end(); ++it)
        zones.push_back(it->GetData());
    return zones;
}

// A tolerance of 0 asks for equal values.
void ExpectVector4(const Vector4f& expected, const Vector4f& actual, float tolerance = 1e-6f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}
} // namespace

TEST(WindZone, NoZonesGiveNoForce)
{
    ScopedTimeManager time;
    const Vector4f force = WindManager::GetInstance().ComputeWindForce(AABB(Vector3f(3, 4, 5), Vector3f(1, 1, 1)));
    EXPECT_EQ(0.0f, force.x);
    EXPECT_EQ(0.0f, force.y);
    EXPECT_EQ(0.0f, force.z);
    EXPECT_EQ(0.0f, force.w);
}

TEST(WindZone, DefaultDirectionalZoneBlowsAlongForwardWithThePulseAtPhaseZero)
{
    ScopedTimeManager time;
    // The phase depends on the time and on the box centre's x + z; both are 0 here.
    time->SetCurTime(0.0);
    WindTestObjects objects;
    WindZone& zone = objects.MakeZone(WindZone::kDirectional);
    EXPECT_EQ(1.0f, zone.GetWindMain());
    EXPECT_EQ(0.5f, zone.GetWindPulseMagnitude());
    const Vector4f force = WindManager::GetInstance().ComputeWindForce(AABB(Vector3f::zero, Vector3f(1, 1, 1)));
    EXPECT_EQ(0.0f, force.x);
    EXPECT_EQ(0.0f, force.y);
    // Main 1 × 1.4995 along the default forward, +z. The w component carries the turbulence times
    // the same pulse.
    EXPECT_EQ(kPulseAtPhaseZero, force.z);
    EXPECT_EQ(kPulseAtPhaseZero, force.w);

    // Turned a quarter about y, it blows along +x.
    zone.GetGameObject().GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    Vector4f v;
    // A directional zone reaches a box at any distance, here a single point 100 units away.
    ASSERT_TRUE(zone.ComputeWindVector(AABB(Vector3f(100, 0, 0), Vector3f::zero), v));
    ExpectVector4(Vector4f(1, 0, 0, 1), v);
}

// The manager's time is the frame time since the last scene finished loading.
TEST(WindZone, ManagerForceTakesTheTimeSinceTheSceneLoaded)
{
    ScopedTimeManager time;
    WindTestObjects objects;
    WindZone& zone = objects.MakeZone(WindZone::kDirectional);
    // A pulse that moves with time, so that a wrong time shows in the force.
    zone.SetWindPulseFrequency(0.25f);
    time->SetFrameTime(10.0);
    // Marks the load at frame time 10. The clock then moves on to 12.5, so the time since the load
    // and the clock's own time differ.
    time->DidFinishLoadingLevel();
    time->SetCurTime(12.5);
    const float sinceLoad = static_cast<float>(time->GetTimeSinceLevelLoad());
    // Without this difference the last check could not tell the two times apart.
    ASSERT_NE(12.5f, sinceLoad);
    const AABB box(Vector3f(2, 0, 3), Vector3f(1, 1, 1));
    // With one zone in the list, the manager's sum must be exactly that zone's force.
    ExpectVector4(zone.ComputeWindForce(box, sinceLoad), WindManager::GetInstance().ComputeWindForce(box), 0.0f);
    EXPECT_NE(zone.ComputeWindForce(box, 12.5f).z, WindManager::GetInstance().ComputeWindForce(box).z);
}

TEST(WindZone, PulseShiftsWithCentreXAndZButNotY)
{
    WindTestObjects objects;
    WindZone& zone = objects.MakeZone(WindZone::kDirectional);
    const Vector3f extent(1, 1, 1);
    // Here x + z is 3, a shift of 0.3. The boxes at (6, 0, 2) and (1, 0, 7) both have a sum of 8
    // and a shift of 0.8.
    const float base = zone.ComputeWindForce(AABB(Vector3f(1, 0, 2), extent), 3.0f).z;
    EXPECT_EQ(base, zone.ComputeWindForce(AABB(Vector3f(1, 10, 2), extent), 3.0f).z);
    EXPECT_NE(base, zone.ComputeWindForce(AABB(Vector3f(6, 0, 2), extent), 3.0f).z);
    EXPECT_NE(base, zone.ComputeWindForce(AABB(Vector3f(1, 0, 7), extent), 3.0f).z);
    // A shift of 0.1 × (x + z) in the phase: moving 5 along x and 5 back
    // along z gives the same pulse.
    EXPECT_NEAR(base, zone.ComputeWindForce(AABB(Vector3f(6, 0, -3), extent), 3.0f).z, 1e-5f);
}

// One box against one zone, with the outcome expected of both the vector and the force.
struct SphericalCase
{
    const char* name;
    int mode;
    float radius;
    AABB box;
    bool reaches;
    float falloff; // a of the force, when it reaches
};

// The zone sits at the origin; main 0.7, turbulence 2. Every box has
// centre.x + centre.z = 0, so the pulse has phase 0 at time 0.
TEST(WindZone, SphericalZonesReachAndFade)
{
    // The falloff is 1 − d² / r², with d the distance from the zone to the nearest point of the
    // box. For the point (2, 0, −2) and radius 4 that is 1 − 8 / 16 = 0.5; for (1.5, 0, −1.5) it
    // is 1 − 4.5 / 16 = 0.71875. At d = r the box no longer counts as reached.
    const SphericalCase cases[] = {
        {"radius 0 reaches nothing, not even a box around it", WindZone::kSpherical, 0.0f, AABB(Vector3f::zero, Vector3f(1, 1, 1)), false,
         0},
        {"a box containing the position gets full strength", WindZone::kSpherical, 5.0f, AABB(Vector3f(0, 0.5f, 0), Vector3f(1, 1, 1)),
         true, 1.0f},
        {"nearest point exactly at the radius gets nothing", WindZone::kSpherical, 5.0f, AABB(Vector3f(7, 0, 0), Vector3f(2, 2, 2)), false,
         0},
        {"half way in squared distance", WindZone::kSpherical, 4.0f, AABB(Vector3f(2, 0, -2), Vector3f::zero), true, 0.5f},
        {"mode 2 acts spherical", 2, 4.0f, AABB(Vector3f(10, 0, 0), Vector3f::zero), false, 0},
        {"mode -1 acts spherical", -1, 4.0f, AABB(Vector3f(1.5f, 0, -1.5f), Vector3f::zero), true, 0.71875f},
    };
    for (const SphericalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case's zone is gone before the next one is made.
        WindTestObjects objects;
        WindZone& zone = objects.MakeZone(c.mode);
        zone.SetRadius(c.radius);
        zone.SetWindMain(0.7f);
        zone.SetWindTurbulence(2.0f);
        // Values no result would have, so a write to the vector in the cases that return false is
        // noticed.
        Vector4f v(9, 9, 9, 9);
        EXPECT_EQ(c.reaches, zone.ComputeWindVector(c.box, v));
        const Vector4f force = zone.ComputeWindForce(c.box, 0.0f);
        if (!c.reaches)
        {
            EXPECT_EQ(9.0f, v.w) << "untouched";
            ExpectVector4(Vector4f(0, 0, 0, 0), force, 0.0f);
            continue;
        }
        // The vector carries no falloff.
        EXPECT_EQ(0.7f, v.w);
        // The direction has unit length whatever the distance; nearness shows in the force and not
        // here.
        EXPECT_NEAR(1.0f, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1e-6f);
        // With a falloff of 0.5, s is about 0.75: the directed part of the force has the length
        // 0.7 × 0.75, about 0.525, and w is 2 × 0.75, about 1.5. So w of the vector is the main
        // strength, but w of the force is the turbulence.
        const float s = kPulseAtPhaseZero * c.falloff;
        ExpectVector4(Vector4f(v.x * 0.7f * s, v.y * 0.7f * s, v.z * 0.7f * s, 2.0f * s), force, 1e-5f);
    }
}

// Aimed at a box's centre raised by a quarter of its height.
TEST(WindZone, SphericalZoneAimsAboveTheBoxCentre)
{
    WindTestObjects objects;
    WindZone& zone = objects.MakeZone(WindZone::kSpherical, Vector3f(0, 1, 0));
    Vector4f v;
    // The box reaches 2 up and 2 down from its centre, so its height is 4 and the target lies 1
    // above the centre.
    ASSERT_TRUE(zone.ComputeWindVector(AABB(Vector3f(3, 0, 0), Vector3f(1, 2, 1)), v));
    // Target (3, 1, 0): straight along +x from (0, 1, 0).
    ExpectVector4(Vector4f(1, 0, 0, 1), v);
}

// A box whose target point is the zone's own position: no direction, and no
// NaN for the materials.
TEST(WindZone, SphericalZoneAtItsTargetPointBlowsNowhere)
{
    WindTestObjects objects;
    WindZone& zone = objects.MakeZone(WindZone::kSpherical, Vector3f(2, 3, -2));
    // A box without height is not raised, so its target is its centre, the zone's position. Its x
    // + z is 0, which keeps the pulse at phase 0.
    const AABB flat(Vector3f(2, 3, -2), Vector3f(1, 0, 1));
    Vector4f v;
    ASSERT_TRUE(zone.ComputeWindVector(flat, v));
    ExpectVector4(Vector4f(0, 0, 0, 1), v, 0.0f);
    const Vector4f force = zone.ComputeWindForce(flat, 0.0f);
    // The directed part vanishes with the direction, but the turbulence in w remains.
    ExpectVector4(Vector4f(0, 0, 0, kPulseAtPhaseZero), force, 1e-6f);
}

TEST(WindZone, ListKeepsTheOrderOfLastEnabling)
{
    WindTestObjects objects;
    WindZone& a = objects.MakeZone(WindZone::kDirectional);
    WindZone& b = objects.MakeZone(WindZone::kSpherical);
    WindZone& c = objects.MakeZone(WindZone::kDirectional);
    EXPECT_EQ((std::vector<WindZone*>{&a, &b, &c}), ListedZones());
    // Enabling appends, so a zone that goes off and on moves to the end.
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_EQ((std::vector<WindZone*>{&b, &c, &a}), ListedZones());
    // Leaving the list twice, or once more by hand, must do no harm: the second and third call
    // find the zone already out.
    b.SetEnabled(false);
    b.SetEnabled(false);
    b.RemoveFromManager();
    EXPECT_EQ((std::vector<WindZone*>{&c, &a}), ListedZones());
    // Deactivating the game object takes the zone out too.
    c.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
    EXPECT_EQ((std::vector<WindZone*>{&a}), ListedZones());
    objects.Destroy(a);
    EXPECT_TRUE(ListedZones().empty());
}

TEST(WindZone, AfterTheManagerIsDestroyedASurvivingZoneLeavesQuietly)
{
    WindTestObjects objects;
    WindZone& a = objects.MakeZone(WindZone::kDirectional);
    WindZone& b = objects.MakeZone(WindZone::kDirectional);
    // Destroying the manager has to unlink the nodes of zones that live on, or they would point
    // into a list that is gone.
    WindManager::StaticDestroy();
    EXPECT_EQ(nullptr, WindManager::s_WindManager);
    EXPECT_FALSE(a.GetNode().IsInList());
    EXPECT_FALSE(b.GetNode().IsInList());
    // The zone still counts as enabled, so this runs the leaving code with no manager to ask.
    a.SetEnabled(false);
    // Nor does enabling one while there is no list.
    b.SetEnabled(false);
    b.SetEnabled(true);
    EXPECT_FALSE(b.GetNode().IsInList());
    // Also needed by the tests that follow, which expect a manager. The new list starts empty:
    // zones enabled earlier are not gathered up again.
    WindManager::StaticInitialize();
    EXPECT_TRUE(ListedZones().empty());
    // b was enabled while there was no list, so it goes off and on again to enter the new one.
    b.SetEnabled(false);
    b.SetEnabled(true);
    EXPECT_EQ((std::vector<WindZone*>{&b}), ListedZones());
}

TEST(WindZone, StoredFormHoldsTheSixFieldsAfterTheBehaviourInEveryReader)
{
    WindTestObjects objects;
    WindZone& zone = objects.MakeZone(WindZone::kSpherical);
    // No named mode has to match: the number is stored and read back as it is, without being
    // forced into range.
    zone.SetMode(7);
    zone.SetRadius(12.5f);
    zone.SetWindMain(0.25f);
    zone.SetWindTurbulence(-3.0f);
    zone.SetWindPulseMagnitude(0.125f);
    zone.SetWindPulseFrequency(2.0f);

    const dynamic_array<UInt8> bytes = WriteObjectToBytes(zone);
    dynamic_array<UInt8> tail(kMemTempAlloc);
    for (float f : {12.5f, 0.25f, -3.0f, 0.125f, 2.0f})
        AppendRaw(tail, f);
    // The six fields take 4 + 5 × 4 = 24 bytes at the end, after the data of the base classes. The
    // check keeps the pointers below inside the buffer.
    ASSERT_GE(bytes.size(), 24u);
    int mode;
    // Copied out, as the position in the buffer need not be aligned for an int.
    std::memcpy(&mode, bytes.end() - 24, 4);
    EXPECT_EQ(7, mode);
    EXPECT_EQ(0, std::memcmp(bytes.end() - 20, tail.begin(), 20));

    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(zone);
    int swappedMode;
    std::memcpy(&swappedMode, swapped.end() - 24, 4);
    // 7 written in the opposite byte order and read in the native one.
    EXPECT_EQ(0x07000000, swappedMode);

    TypeTree tree;
    GenerateObjectTree(zone, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    for (const char* field : {"m_Mode", "m_Radius", "m_WindMain", "m_WindTurbulence", "m_WindPulseMagnitude", "m_WindPulseFrequency"})
        EXPECT_NE(std::string::npos, text.find(field)) << field;

    // 0 reads the native bytes, 1 the swapped ones, and 2 goes by the type tree that describes the
    // data. All three have to arrive at the same zone.
    for (int reader = 0; reader < 3; ++reader)
    {
        SCOPED_TRACE(reader);
        WindZone* copy = ProduceObject<WindZone>();
        if (reader == 0)
            EXPECT_EQ(bytes.size(), ReadObjectFromBytes(*copy, bytes));
        else if (reader == 1)
            EXPECT_EQ(swapped.size(), ReadObjectFromBytes<true>(*copy, swapped));
        else
            SafeReadObjectFromBytes(*copy, tree, bytes);
        EXPECT_EQ(7, copy->GetMode());
        EXPECT_EQ(12.5f, copy->GetRadius());
        EXPECT_EQ(0.25f, copy->GetWindMain());
        EXPECT_EQ(-3.0f, copy->GetWindTurbulence());
        EXPECT_EQ(0.125f, copy->GetWindPulseMagnitude());
        EXPECT_EQ(2.0f, copy->GetWindPulseFrequency());
        // The copy has no game object and is unknown to the test objects, so it is destroyed here
        // on each round.
        DestroySingleObject(copy);
    }
}

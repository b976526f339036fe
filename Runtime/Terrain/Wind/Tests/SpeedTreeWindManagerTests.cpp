/*
 * Drives the manager over real wind zones, playing the player loop by hand: a lookup marks a
 * record and Update(t) then advances or frees it. Because Update works with the global wind
 * already summed for the previous time, several tests see a zone's change one step late. The other
 * tests check the positions of values in the blocks, the once-per-step phases and the conditions
 * under which a local record gives way to the global one.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/Tests/WindTestSupport.h"
#include "Runtime/Utilities/CRC.h"
#include "Testing/SettingsTestSupport.h"
#include "Testing/TransferTestSupport.h"

namespace
{
typedef SpeedTreeWindManager::WindData WindData;

// A fresh manager for each test, over real zones, with assets whose
// oscillators and curves run (point k of each is 1 + k).
class WindManagerTest : public ::testing::Test
{
protected:
    // A manager may be running already, and initialising over it would lose its pointers;
    // destroying does nothing when there is none.
    void SetUp() override
    {
        DestroySpeedTreeWindManager();
        InitializeSpeedTreeWindManager();
        m_Asset = &MakeAsset("Oak");
    }
    void TearDown() override
    {
        for (SpeedTreeWindAsset* asset : m_Assets)
            DestroySingleObject(asset);
        // Replaced by a new manager rather than just removed, since GetInstance dereferences the
        // pointer for whatever runs next.
        DestroySpeedTreeWindManager();
        InitializeSpeedTreeWindManager();
    }

    // Each asset gets the same settings, so two of them share a hash, and hence records, until a
    // test changes one.
    SpeedTreeWindAsset& MakeAsset(const char* name)
    {
        SpeedTreeWindAsset* asset = ProduceObject<SpeedTreeWindAsset>();
        asset->SetName(name);
        SpeedTreeWind::SParams& p = asset->m_Wind.GetParamsMutable();
        for (int k = 0; k < SpeedTreeWind::kCurvePoints; ++k)
        {
            for (auto& curve : p.m_afOscillation)
                curve[k] = 1.0f + k;
            p.m_afGlobalDistance[k] = 1.0f + k;
            p.m_afGlobalDirectionAdherence[k] = 1.0f + k;
        }
        m_Assets.push_back(asset);
        return *asset;
    }

    SpeedTreeWindManager& Manager() { return SpeedTreeWindManager::GetInstance(); }
    size_t GlobalCount() { return Manager().GetGlobalWindData().size(); }
    size_t LocalCount() { return Manager().GetLocalWindData().size(); }

    SpeedTreeWindAsset* m_Asset = nullptr;
    // Owns the assets, including the one m_Asset points to, so TearDown destroys that one through
    // this list.
    std::vector<SpeedTreeWindAsset*> m_Assets;
    // Destroyed with the fixture, after TearDown, so the zones outlive the manager a test used.
    WindTestObjects m_Objects;
};

const AABB kTreeA(Vector3f(0, 1, 0), Vector3f(1, 1, 1));
// 40 units along x, far outside the radius of 6 that some tests give a sphere near kTreeA.
const AABB kTreeB(Vector3f(40, 1, 0), Vector3f(1, 1, 1));

std::vector<float> Values(const MaterialPropertyBlock& block)
{
    return std::vector<float>(block.GetValuesBegin(), block.GetValuesBegin() + block.GetValueCount());
}
} // namespace

TEST_F(WindManagerTest, WithoutZonesThereIsNoRecordAndABlockIsAllZero)
{
    EXPECT_EQ(nullptr, Manager().GetWindData(kTreeA, *m_Asset));
    EXPECT_EQ(0u, GlobalCount());
    EXPECT_EQ(0u, LocalCount());
    LightweightSTWindInstance instance;
    for (const bool globalOnly : {false, true})
    {
        MaterialPropertyBlock block;
        SpeedTreeWindManager::FillWindProperties(block, false, globalOnly, nullptr, instance);
        EXPECT_EQ(std::vector<float>(globalOnly ? 13 : 61, 0.0f), Values(block));
        ASSERT_NE(nullptr, block.FindFloat(Kromel::FastPropertyName("_WindEnabled")));
        EXPECT_EQ(0.0f, *block.FindFloat(Kromel::FastPropertyName("_WindEnabled")));
        // One float plus fifteen vectors, or one float plus three.
        EXPECT_EQ(globalOnly ? 4u : 16u, block.GetPropertyCount());
    }
}

TEST_F(WindManagerTest, DirectionalZoneSharesOneGlobalRecordPerAssetSettings)
{
    m_Objects.MakeZone(WindZone::kDirectional);
    // Differs from m_Asset in name only, so it must land on the same record; the pine's changed
    // height gives it another hash.
    SpeedTreeWindAsset& twin = MakeAsset("Birch");
    SpeedTreeWindAsset& other = MakeAsset("Pine");
    other.m_Wind.GetParamsMutable().m_fGlobalHeight = 20.0f;

    WindData* a = Manager().GetWindData(kTreeA, *m_Asset);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(AABB::zero, a->m_Box);
    EXPECT_EQ(a, Manager().GetWindData(kTreeB, *m_Asset));
    EXPECT_EQ(a, Manager().GetWindData(kTreeB, twin));
    WindData* b = Manager().GetWindData(kTreeA, other);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(2u, GlobalCount());
    EXPECT_EQ(0u, LocalCount());
    // A zone as the helper makes it blows along z with strength 1; other expectations here build
    // on that.
    EXPECT_EQ(Vector3f(0, 0, 1), Manager().GetCachedGlobalWindVector());
}

TEST_F(WindManagerTest, SphericalZoneMakesALocalRecordKeyedByTheExactBox)
{
    m_Objects.MakeZone(WindZone::kDirectional);
    m_Objects.MakeZone(WindZone::kSpherical, Vector3f(3, 1.5f, 0)).SetRadius(6.0f);
    WindData* global = Manager().GetWindData(kTreeB, *m_Asset);
    WindData* local = Manager().GetWindData(kTreeA, *m_Asset);
    ASSERT_NE(nullptr, local);
    EXPECT_NE(global, local);
    EXPECT_EQ(kTreeA, local->m_Box);
    // The lookup for kTreeB added no local record, since no sphere reaches that box.
    ASSERT_EQ(1u, LocalCount());
    // The key: CRC-32 of the box's 24 bytes followed by the settings hash.
    unsigned char bytes[28];
    std::memcpy(bytes, &kTreeA.m_Center, 12);
    std::memcpy(bytes + 12, &kTreeA.m_Extent, 12);
    const uint32_t hash = m_Asset->ComputeHash();
    std::memcpy(bytes + 24, &hash, 4);
    EXPECT_EQ(CRCDone(CRCFeed(CRCBegin(), bytes, sizeof(bytes))), Manager().GetLocalWindData().begin()->first);
    // The local wind is the sum of both zones': (−1, 0, 0) from the sphere
    // towards the box and (0, 0, 1) from the directional zone.
    const Vector3f target = local->m_Model.GetTargetDirection();
    // (-1, 0, 0) + (0, 0, 1) has length √2, so the unit direction has components of about -0.707
    // and 0.707.
    EXPECT_NEAR(-std::sqrt(0.5f), target.x, 1e-5f);
    EXPECT_NEAR(std::sqrt(0.5f), target.z, 1e-5f);
}

TEST_F(WindManagerTest, AChangedBoxGetsANewRecordAndTheOldOneIsFreedWhenNobodyAsks)
{
    m_Objects.MakeZone(WindZone::kSpherical).SetRadius(10.0f);
    WindData* first = Manager().GetWindData(kTreeA, *m_Asset);
    ASSERT_NE(nullptr, first);
    // Clears the mark that creation gave the first record; nobody asks for it again.
    Manager().Update(0.1f);
    const AABB moved(Vector3f(0.5f, 1, 0), Vector3f(1, 1, 1));
    WindData* second = Manager().GetWindData(moved, *m_Asset);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    // A lookup frees nothing, so both records exist until the next Update.
    EXPECT_EQ(2u, LocalCount());
    Manager().Update(0.2f);
    ASSERT_EQ(1u, LocalCount());
    EXPECT_EQ(second, Manager().GetLocalWindData().begin()->second);
    EXPECT_EQ(moved, Manager().GetLocalWindData().begin()->second->m_Box);
}

TEST_F(WindManagerTest, DisabledZonesLetTheStrengthFallBeforeTheRecordGoes)
{
    WindZone& zone = m_Objects.MakeZone(WindZone::kDirectional);
    float t = 0.0f;
    // Asking before each update keeps the record alive. The loop leaves t at 10, by which time the
    // strength has settled.
    for (; t < 10.0f; t += 0.5f)
    {
        ASSERT_NE(nullptr, Manager().GetWindData(kTreeA, *m_Asset));
        Manager().Update(t);
    }
    WindData* record = Manager().GetWindData(kTreeA, *m_Asset);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(1.0f, record->m_Model.GetCurrentStrength());

    // The global wind was summed for this frame's time already: the next
    // update still sees the zone, the one after starts the fall from the
    // model's last step, and a fall of 1 takes the whole strength response.
    zone.SetEnabled(false);
    Manager().Update(t);
    ASSERT_EQ(record, Manager().GetWindData(kTreeA, *m_Asset));
    EXPECT_EQ(1.0f, record->m_Model.GetCurrentStrength());
    // The fall starts from the step at 10 and takes 5, so the strength reaches 0 at 15. The loop
    // checks the steps from 10.5 to 14.5.
    const float calmAt = t + 5.0f;
    t += 0.5f;
    float lastStrength = 1.0f;
    for (; t < calmAt; t += 0.5f)
    {
        Manager().Update(t);
        ASSERT_EQ(record, Manager().GetWindData(kTreeA, *m_Asset)) << t;
        EXPECT_GT(record->m_Model.GetCurrentStrength(), 0.0f) << t;
        EXPECT_LT(record->m_Model.GetCurrentStrength(), lastStrength) << t;
        lastStrength = record->m_Model.GetCurrentStrength();
    }
    Manager().Update(t);
    EXPECT_EQ(0.0f, record->m_Model.GetCurrentStrength());
    // The record is found but calm, so it is neither returned nor marked. It stays in the map
    // until the update at 15.5 frees it, hence the count of 1 below.
    EXPECT_EQ(nullptr, Manager().GetWindData(kTreeA, *m_Asset));
    EXPECT_EQ(1u, GlobalCount());
    Manager().Update(t + 0.5f);
    EXPECT_EQ(0u, GlobalCount());
}

TEST_F(WindManagerTest, TickWindAddsTheIncrementsOncePerStep)
{
    WindZone& zone = m_Objects.MakeZone(WindZone::kDirectional);
    LightweightSTWindInstance instance;
    // This call creates the record while the manager's time is still 0; the increments checked
    // below come from the step to 0.5.
    ASSERT_NE(nullptr, Manager().TickWind(instance, kTreeA, *m_Asset));
    Manager().Update(0.5f);
    WindData* record = Manager().TickWind(instance, kTreeA, *m_Asset);
    ASSERT_NE(nullptr, record);
    // A second tick at the same time: if it added again, the phases would be twice the increments.
    Manager().TickWind(instance, kTreeA, *m_Asset);
    const float* increments = record->m_Model.GetOscillationIncrements();
    ASSERT_GT(increments[0], 0.0f);
    EXPECT_EQ(0.5f, instance.m_fLastTickTime);
    for (int i = 0; i < SpeedTreeWind::kOscillators; ++i)
        EXPECT_EQ(increments[i], instance.m_afOscillationPhases[i]) << i;

    // The full block takes the instance's phases in place of the record's.
    instance.m_afOscillationPhases[4] = 123.0f;
    MaterialPropertyBlock full;
    SpeedTreeWindManager::PrepareWindProperties(full, false);
    SpeedTreeWindManager::FillWindProperties(full, true, false, record, instance);
    const std::vector<float> values = Values(full);
    ASSERT_EQ(61u, values.size());
    EXPECT_EQ(1.0f, values[0]);
    // Written out again instead of shared with the code under test, so a change to the positions
    // there fails here.
    const int phaseValues[] = {5, 9, 11, 33, 37, 43, 45, 49, 55, 57};
    const float* table = record->m_Model.GetShaderTable();
    for (int v = 1; v <= 60; ++v)
    {
        const int* phase = std::find(std::begin(phaseValues), std::end(phaseValues), v);
        if (phase != std::end(phaseValues))
            EXPECT_EQ(instance.m_afOscillationPhases[phase - phaseValues], values[v]) << v;
        else
            EXPECT_EQ(table[v - 1], values[v]) << v;
    }
    EXPECT_EQ(123.0f, values[37]);
    const uint32_t hash = full.GetHash();
    EXPECT_EQ(hash, full.ComputeHash()) << "the fill leaves the hash current";

    // Without a record the instance starts over.
    m_Objects.Destroy(zone);
    // The ticks keep marking the record while its strength falls. Once it is calm, TickWind
    // returns null and resets the instance, well before the last pass at 7.
    for (float t = 1.0f; t < 8.0f; t += 1.0f)
    {
        Manager().TickWind(instance, kTreeA, *m_Asset);
        Manager().Update(t);
    }
    EXPECT_EQ(nullptr, Manager().TickWind(instance, kTreeA, *m_Asset));
    EXPECT_EQ(0.0f, instance.m_fLastTickTime);
    EXPECT_EQ(0.0f, instance.m_afOscillationPhases[4]);
}

TEST_F(WindManagerTest, GlobalOnlyBlocksCarryNoGlobalPhase)
{
    m_Objects.MakeZone(WindZone::kDirectional);
    LightweightSTWindInstance instance;
    Manager().TickWind(instance, kTreeA, *m_Asset);
    Manager().Update(1.0f);
    WindData* record = Manager().TickWind(instance, kTreeA, *m_Asset);
    ASSERT_NE(nullptr, record);
    const float* table = record->m_Model.GetShaderTable();
    // The record's own phase must not be 0, or the check that value 5 is zero would prove nothing.
    ASSERT_NE(0.0f, table[4]);

    MaterialPropertyBlock block;
    SpeedTreeWindManager::FillWindProperties(block, false, true, record, instance);
    const std::vector<float> values = Values(block);
    ASSERT_EQ(13u, values.size());
    EXPECT_EQ(1.0f, values[0]);
    EXPECT_EQ(0.0f, values[5]);
    for (int v : {1, 2, 3, 4, 6, 7, 8})
        EXPECT_EQ(table[v - 1], values[v]) << v;
    // Value 9 comes from table float 24 and value 12 from 27.
    for (int v = 9; v <= 12; ++v)
        EXPECT_EQ(table[24 + v - 9], values[v]) << v;

    // From a full block: values 0–8 and 25–28, value 5 zeroed, the hash not
    // recomputed.
    MaterialPropertyBlock full;
    SpeedTreeWindManager::FillWindProperties(full, false, false, record, instance);
    MaterialPropertyBlock copy;
    SpeedTreeWindManager::FillGlobalWindOnlyPropertiesFrom(copy, full);
    const std::vector<float> from = Values(full);
    const std::vector<float> to = Values(copy);
    ASSERT_EQ(13u, to.size());
    // Value 0 is copied too, so the copy takes over whether wind is enabled.
    for (int v = 0; v <= 8; ++v)
        EXPECT_EQ(v == 5 ? 0.0f : from[v], to[v]) << v;
    for (int v = 9; v <= 12; ++v)
        EXPECT_EQ(from[25 + v - 9], to[v]) << v;
    // Read before ComputeHash, which brings the stored hash up to date and would hide the
    // difference.
    const uint32_t left = copy.GetHash();
    EXPECT_NE(left, copy.ComputeHash());
}

// Mode 2 blows spherically for the force, but only mode 0 is global wind and
// only mode 1 local wind of the trees.
TEST_F(WindManagerTest, OtherSphericalModesFeedNoTreeModel)
{
    ScopedTimeManager time;
    m_Objects.MakeZone(2).SetRadius(10.0f);
    const Vector4f force = WindManager::GetInstance().ComputeWindForce(kTreeA);
    EXPECT_GT(force.y, 0.0f);
    EXPECT_EQ(Vector3f::zero, Manager().GetCachedGlobalWindVector());
    EXPECT_EQ(nullptr, Manager().GetWindData(kTreeA, *m_Asset));
    // The counts are unsigned, so a sum of 0 means both maps are empty.
    EXPECT_EQ(0u, GlobalCount() + LocalCount());
}

// A zone's main strength from data may be NaN or infinite: the table's
// strength stays within 0 … 1 and the curves are read at points that exist.
TEST_F(WindManagerTest, NonFiniteZoneStrengthsReachTheBlocksClamped)
{
    for (const float main : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(main);
        // Declared within the loop so that the NaN zones are gone before the infinite ones are
        // made.
        WindTestObjects objects;
        objects.MakeZone(WindZone::kDirectional).SetWindMain(main);
        objects.MakeZone(WindZone::kSpherical).SetWindMain(main);
        LightweightSTWindInstance instance;
        for (float t = 10.0f; t < 12.0f; t += 0.5f)
        {
            for (const AABB& box : {kTreeA, kTreeB})
            {
                WindData* record = Manager().TickWind(instance, box, *m_Asset);
                MaterialPropertyBlock block;
                SpeedTreeWindManager::FillWindProperties(block, false, false, record, instance);
                const std::vector<float> values = Values(block);
                // Value 4 is the strength, the fourth component of the first vector. A comparison
                // with NaN is false, so NaN fails this check as well.
                EXPECT_TRUE(values[4] >= 0.0f && values[4] <= 1.0f) << values[4];
                // The curve points run from 1 to 10, so a value read between them stays in that
                // range. Without a record the block is all zero, which is why null is let through.
                EXPECT_TRUE(record == nullptr || (values[6] >= 1.0f && values[6] <= 10.0f)) << values[6];
            }
            Manager().Update(t);
        }
    }
}

TEST_F(WindManagerTest, PlayerLoopSlotAdvancesAtTheFrameTime)
{
    ScopedTimeManager time;
    ASSERT_NE(nullptr, gPlayerLoopCallbacks.WindUpdate);
    time->SetCurTime(3.5);
    // Called through the slot, as the player loop does, so the test covers the forwarding function
    // and the time it passes on.
    gPlayerLoopCallbacks.WindUpdate();
    EXPECT_EQ(3.5f, Manager().GetCurrentTime());
}

// A local record goes back to its global one only once its target direction
// matches the global wind as summed, which a global wind of any strength
// but 1 never does: such a tree keeps its local record while it is asked for.
TEST_F(WindManagerTest, ALocalRecordOutlivesItsSphericalZoneUnlessTheGlobalWindHasStrengthOne)
{
    for (const float main : {0.6f, 1.0f})
    {
        SCOPED_TRACE(main);
        // Each pass needs empty maps, as the local record of the 0.6 pass would otherwise still be
        // there.
        DestroySpeedTreeWindManager();
        InitializeSpeedTreeWindManager();
        WindTestObjects objects;
        objects.MakeZone(WindZone::kDirectional).SetWindMain(main);
        WindZone& sphere = objects.MakeZone(WindZone::kSpherical, Vector3f(3, 1.5f, 0));
        sphere.SetRadius(6.0f);
        WindData* local = Manager().GetWindData(kTreeA, *m_Asset);
        ASSERT_NE(nullptr, local);
        ASSERT_EQ(kTreeA, local->m_Box);
        Manager().Update(0.5f);
        sphere.SetEnabled(false);
        WindData* last = nullptr;
        // Runs to 29.5, which leaves the model time to finish its transition after the sphere is
        // gone. Each pass asks before it updates, so the record returned last is marked and
        // survives the final Update.
        for (float t = 1.0f; t < 30.0f; t += 0.5f)
        {
            last = Manager().GetWindData(kTreeA, *m_Asset);
            Manager().Update(t);
        }
        ASSERT_NE(nullptr, last);
        // Target direction (0, 0, 1) equals the summed wind (0, 0, 1), so lookups return the
        // global record and the unmarked local one is freed.
        if (main == 1.0f)
        {
            EXPECT_EQ(AABB::zero, last->m_Box) << "back on the global record";
            EXPECT_EQ(0u, LocalCount());
        }
        else
        {
            // The summed wind is (0, 0, 0.6), which stays 0.4 away from the unit direction (0, 0,
            // 1), so each lookup marks the local record again.
            EXPECT_EQ(kTreeA, last->m_Box) << "still the local record";
            EXPECT_EQ(1u, LocalCount());
            EXPECT_FLOAT_EQ(main, last->m_Model.GetCurrentStrength());
        }
    }
}

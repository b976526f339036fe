// LOD selection: the manager's entries, perspective and orthographic masks
// with their fades, the start level, forced masks, the per-renderer fade and
// the removal that moves the last entry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Testing/TransformTestSupport.h"

namespace
{
LODGroup::LODArray MakeLODs(std::initializer_list<float> heights)
{
    LODGroup::LODArray lods(kMemTempAlloc);
    for (float h : heights)
    {
        LODGroup::LOD lod;
        lod.screenRelativeHeight = h;
        lods.push_back(lod);
    }
    return lods;
}

// A detached group (never registered) holding the LODs the manager reads.
LODGroup& MakeGroup(TestScene& scene, const LODGroup::LODArray& lods)
{
    LODGroup& group = scene.Produce<LODGroup>(CLASS_LODGroup);
    group.SetLODArray(lods);
    return group;
}

CullingParameters Perspective(float distance, float fov = 60.0f)
{
    CullingParameters p;
    p.isOrthographic = false;
    p.lodFieldOfView = fov;
    p.lodPosition = Vector3f(0, 0, -distance);
    return p;
}

struct Selection
{
    uint8_t mask;
    float fade;
};

// Entry 1's mask and fade for the camera.
Selection Select(const LODGroupManager& manager, const CullingParameters& p)
{
    std::vector<uint8_t> masks(manager.GetLODGroupCount(), 0xEE);
    std::vector<float> fades(manager.GetLODGroupCount(), 7.0f);
    manager.CalculateLODMasks(p, masks.data(), fades.data());
    EXPECT_EQ(0xEE, masks[0]);
    EXPECT_EQ(0.0f, fades[0]);
    return Selection{masks[1], fades[1]};
}

const float kTan30x2 = 2.0f * std::tan(3.14159265f / 6.0f);
} // namespace

TEST(LODGroupManager, ANewManagerHoldsOnlyItsReservedEntry)
{
    LODGroupManager manager(kMemRenderer);
    EXPECT_EQ(1u, manager.GetLODGroupCount());
    EXPECT_EQ(1.0f, manager.m_LODBias);
    EXPECT_EQ(0, manager.m_MaximumLODLevel);
    EXPECT_EQ(0, manager.GetLODSelectionData(0).lodCount);
    EXPECT_EQ(nullptr, manager.GetLODSelectionData(0).lodGroup);
}

TEST(LODGroupManager, PerspectiveSelectionByDistanceStartLevelAndForcing)
{
    TestScene scene;
    LODGroup& group = MakeGroup(scene, MakeLODs({0.6f, 0.3f, 0.1f}));
    struct Case
    {
        float distance;
        int maximumLevel;
        uint32_t forced;
        uint8_t mask;
    };
    const Case cases[] = {
        {1.0f, 0, 0, 1},  // scaled 1.155, LOD 0 ends at 1.667
        {2.0f, 0, 0, 2},  // scaled 2.309, LOD 1 ends at 3.333
        {9.0f, 0, 0, 0},  // scaled 10.39, past the last LOD's 10: culled
        {1.0f, 1, 0, 2},  // the maximum level skips LOD 0
        {1.0f, 3, 0, 0},  // a maximum level at the count culls
        {1.0f, 9, 0, 0},  // and one far above it too
        {1.0f, 0, 4, 4},  // forced, near
        {50.0f, 0, 4, 4}, // forced, far past culling
    };
    for (const Case& c : cases)
    {
        LODGroupManager manager(kMemRenderer);
        const int index = manager.AddLODGroup(group, Vector3f::zero, 1.0f);
        ASSERT_EQ(1, index);
        manager.m_MaximumLODLevel = c.maximumLevel;
        manager.SetForceLODMask(index, c.forced);
        const Selection s = Select(manager, Perspective(c.distance));
        EXPECT_EQ(c.mask, s.mask) << c.distance << " level " << c.maximumLevel << " forced " << c.forced;
        EXPECT_EQ(0.0f, s.fade);
    }
}

// The chosen LOD is the first from the start level whose end lies beyond the
// distance, whatever the later ends hold: entries written directly, so that
// the ends need not grow, and a stale end past the count must not be chosen.
TEST(LODGroupManager, FirstLODEndingBeyondTheDistanceWinsWithinTheCount)
{
    TestScene scene;
    LODGroup& group = MakeGroup(scene, MakeLODs({0.6f, 0.3f, 0.1f}));
    struct Case
    {
        std::vector<float> ends;
        int count;
        int maximumLevel;
        uint8_t mask;
    };
    // The camera at 1 sees the group at a scaled squared distance of 1.33.
    const Case cases[] = {
        {{1, 5, 2}, 3, 0, 2},                  // not the later, nearer-ending LOD 2
        {{1, 5, 2}, 3, 2, 4},                  // the start level skips LOD 1
        {{1, 1, 9}, 2, 0, 0},                  // LOD 2's end is past the count
        {{1, 1, 1, 1, 1, 1, 1, 9}, 8, 0, 128}, // the eighth LOD
        {{9, 9}, 2, 8, 0},                     // a start level past every LOD
    };
    for (const Case& c : cases)
    {
        LODGroupManager manager(kMemRenderer);
        const int index = manager.AddLODGroup(group, Vector3f::zero, 1.0f);
        LODGroupManager::LODSelectionData entry = manager.GetLODSelectionData(index);
        for (size_t j = 0; j < c.ends.size(); ++j)
        {
            entry.lodDistances[j] = c.ends[j];
            entry.fadeDistances[j] = 0.0f;
        }
        entry.lodCount = c.count;
        entry.maxDistanceSqr = 100.0f;
        manager.SetLODSelectionData(index, entry);
        manager.m_MaximumLODLevel = c.maximumLevel;
        const Selection s = Select(manager, Perspective(1.0f));
        EXPECT_EQ(c.mask, s.mask) << "count " << c.count << " level " << c.maximumLevel;
        EXPECT_EQ(0.0f, s.fade);
    }
}

TEST(LODGroupManager, EntriesHoldDistancesFadesAndTheLargestSquared)
{
    TestScene scene;
    LODGroup::LODArray lods = MakeLODs({0.5f, 0.25f, 0.0f});
    lods[0].fadeMode = LODGroup::kFadeCrossFade;
    lods[0].fadeTransitionWidth = 0.5f;
    lods[1].fadeMode = LODGroup::kFadePercentage;
    lods[2].fadeMode = LODGroup::kFadeCrossFade; // width 0: no band
    LODGroup& group = MakeGroup(scene, lods);
    LODGroupManager manager(kMemRenderer);
    const int index = manager.AddLODGroup(group, Vector3f(1, 2, 3), 2.0f);
    const LODGroupManager::LODSelectionData& e = manager.GetLODSelectionData(index);
    EXPECT_EQ(Vector3f(1, 2, 3), e.worldReferencePoint);
    EXPECT_EQ(&group, e.lodGroup);
    EXPECT_EQ(3, e.lodCount);
    EXPECT_FLOAT_EQ(4.0f, e.lodDistances[0]);
    EXPECT_FLOAT_EQ(8.0f, e.lodDistances[1]);
    // Height 0 never ends.
    EXPECT_TRUE(std::isinf(e.lodDistances[2]));
    // The band of LOD 0 starts at 2 / ((1 - 0.5) * 0.5 + 0.5) = 2.667.
    EXPECT_NEAR(4.0f - 2.0f / 0.75f, e.fadeDistances[0], 1e-5f);
    EXPECT_EQ(-1.0f, e.fadeDistances[1]);
    EXPECT_EQ(0.0f, e.fadeDistances[2]);
    EXPECT_TRUE(std::isinf(e.maxDistanceSqr));
}

TEST(LODGroupManager, CrossFadeBandGivesBothLODsAndEachRendererItsShare)
{
    TestScene scene;
    LODGroup::LODArray lods = MakeLODs({0.6f, 0.3f});
    lods[0].fadeMode = LODGroup::kFadeCrossFade;
    lods[0].fadeTransitionWidth = 0.5f;
    LODGroup& group = MakeGroup(scene, lods);
    LODGroupManager manager(kMemRenderer);
    manager.AddLODGroup(group, Vector3f::zero, 1.0f);
    // Scaled distance 1.5: inside the band from 1.25 to 1.667.
    const Selection s = Select(manager, Perspective(1.5f / kTan30x2));
    EXPECT_EQ(3, s.mask);
    EXPECT_NEAR(0.4f, s.fade, 1e-4f);
    const uint8_t masks[2] = {0xFF, s.mask};
    const float fades[2] = {0.0f, s.fade};
    EXPECT_NEAR(0.4f, LODGroupManager::CalculateLODFade(1, 1, masks, fades), 1e-4f);
    EXPECT_NEAR(0.6f, LODGroupManager::CalculateLODFade(1, 2, masks, fades), 1e-4f);
    EXPECT_EQ(0.0f, LODGroupManager::CalculateLODFade(1, 3, masks, fades));
    // Before the band LOD 0 alone, without fading.
    const Selection near = Select(manager, Perspective(1.0f / kTan30x2));
    EXPECT_EQ(1, near.mask);
    EXPECT_EQ(0.0f, near.fade);
}

TEST(LODGroupManager, PercentageFadeRunsAcrossTheLOD)
{
    TestScene scene;
    LODGroup::LODArray lods = MakeLODs({0.6f, 0.3f, 0.1f});
    lods[1].fadeMode = LODGroup::kFadePercentage;
    LODGroup& group = MakeGroup(scene, lods);
    LODGroupManager manager(kMemRenderer);
    manager.AddLODGroup(group, Vector3f::zero, 1.0f);
    // Scaled 2 in LOD 1 from 1.667 to 3.333: a fifth of the way.
    const Selection s = Select(manager, Perspective(2.0f / kTan30x2));
    EXPECT_EQ(2, s.mask);
    EXPECT_NEAR(0.2f, s.fade, 1e-4f);
    const uint8_t masks[2] = {0, s.mask};
    const float fades[2] = {0, s.fade};
    EXPECT_NEAR(-0.2f, LODGroupManager::CalculateLODFade(1, 2, masks, fades), 1e-4f);
}

TEST(LODGroupManager, FadeValuesAreClampedAndSignedByKind)
{
    struct Case
    {
        uint8_t mask;
        float fade;
        uint32_t renderer;
        float expected;
    };
    const Case cases[] = {
        // A single LOD: negated and clamped.
        {1, 0.5f, 1, -0.499f},
        {1, 1.7f, 1, -0.999f},
        {1, -0.2f, 1, 0.0f},
        // Cross-fades: positive, the nearer LOD's renderers get the fade.
        {3, 0.5f, 1, 0.499f},
        {3, 1.7f, 1, 0.999f},
        {3, 0.25f, 2, 0.75f},
        {6, 0.25f, 2, 0.25f},
        {6, 0.25f, 4, 0.75f},
        // A renderer outside groups, and a culled group.
        {1, 0.3f, 0, 0.0f},
        {0, 0.3f, 1, 0.0f},
    };
    for (const Case& c : cases)
    {
        const uint8_t masks[2] = {0, c.mask};
        const float fades[2] = {0, c.fade};
        EXPECT_FLOAT_EQ(c.expected, LODGroupManager::CalculateLODFade(1, c.renderer, masks, fades))
            << int(c.mask) << " " << c.fade << " " << c.renderer;
    }
}

TEST(LODGroupManager, OrthographicCamerasUseOneScaleForEveryGroup)
{
    TestScene scene;
    LODGroup& group = MakeGroup(scene, MakeLODs({0.6f, 0.3f, 0.1f}));
    LODGroupManager manager(kMemRenderer);
    manager.AddLODGroup(group, Vector3f(0, 0, 0), 1.0f);
    manager.AddLODGroup(group, Vector3f(1000, 0, 0), 1.0f);
    manager.m_LODBias = 2.0f;
    CullingParameters p;
    p.isOrthographic = true;
    p.orthoSize = 5.0f;
    p.lodPosition = Vector3f(0, 0, -1);
    std::vector<uint8_t> masks(3);
    std::vector<float> fades(3);
    manager.CalculateLODMasks(p, masks.data(), fades.data());
    EXPECT_EQ(4, masks[1]); // k = 5: LOD 2, which ends at 10
    EXPECT_EQ(4, masks[2]);
    // Bias 1 doubles k to 10: nothing ends beyond it.
    manager.m_LODBias = 1.0f;
    manager.CalculateLODMasks(p, masks.data(), fades.data());
    EXPECT_EQ(0, masks[1]);
    EXPECT_EQ(0, masks[2]);
}

TEST(LODGroupManager, RemovalMovesTheLastEntryAndClearingForcesKeepsEntries)
{
    TestScene scene;
    LODGroup& a = MakeGroup(scene, MakeLODs({0.5f}));
    LODGroup& b = MakeGroup(scene, MakeLODs({0.5f, 0.2f}));
    LODGroupManager manager(kMemRenderer);
    manager.AddLODGroup(a, Vector3f(1, 0, 0), 1.0f);
    manager.AddLODGroup(a, Vector3f(2, 0, 0), 1.0f);
    manager.AddLODGroup(b, Vector3f(3, 0, 0), 1.0f);
    manager.SetForceLODMask(3, 2);
    manager.RemoveLODGroup(1);
    ASSERT_EQ(3u, manager.GetLODGroupCount());
    EXPECT_EQ(Vector3f(3, 0, 0), manager.GetLODSelectionData(1).worldReferencePoint);
    EXPECT_EQ(&b, manager.GetLODSelectionData(1).lodGroup);
    EXPECT_EQ(2u, manager.GetLODSelectionData(1).forceLODMask);
    // The moved group was told its new index.
    EXPECT_EQ(1, b.GetLODGroupManagerIndex());
    manager.ClearAllForceLODMask();
    EXPECT_EQ(0u, manager.GetLODSelectionData(1).forceLODMask);
    manager.ClearInternalArray();
    EXPECT_EQ(1u, manager.GetLODGroupCount());
    // Indices the manager never gave change nothing.
    manager.AddLODGroup(a, Vector3f::zero, 1.0f);
    for (int bad : {0, 2, -1, 1000})
        manager.RemoveLODGroup(bad);
    EXPECT_EQ(2u, manager.GetLODGroupCount());
    // This manager is not the global one: b registered with none.
    b.NotifyLODGroupManagerIndexChange(-1);
}

// Every entry's mask and fade from the whole-array selection equal the
// entry's own selection from its full record, through additions, moves,
// forced masks, replaced entries and removals.
TEST(LODGroupManager, ArraySelectionEqualsEachEntrysOwnSelectionThroughChanges)
{
    TestScene scene;
    LODGroup::LODArray crossFaded = MakeLODs({0.6f, 0.3f, 0.1f});
    crossFaded[0].fadeMode = LODGroup::kFadeCrossFade;
    crossFaded[0].fadeTransitionWidth = 0.5f;
    LODGroup::LODArray percentage = MakeLODs({0.5f, 0.05f});
    percentage[1].fadeMode = LODGroup::kFadePercentage;
    LODGroup* groups[] = {&MakeGroup(scene, crossFaded), &MakeGroup(scene, percentage), &MakeGroup(scene, MakeLODs({0.2f}))};
    LODGroupManager manager(kMemRenderer);
    manager.m_MaximumLODLevel = 0;
    uint32_t seed = 12345;
    auto next = [&seed](float range)
    {
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f) * range;
    };
    for (int i = 0; i < 300; ++i)
        manager.AddLODGroup(*groups[i % 3], Vector3f(next(30), next(5), next(30)), 0.5f + std::fabs(next(3)));

    auto check = [&](const char* step)
    {
        for (const CullingParameters& camera : {Perspective(2.0f), Perspective(15.0f, 40.0f)})
        {
            const uint32_t count = manager.GetLODGroupCount();
            std::vector<uint8_t> masks(count, 0xEE);
            std::vector<float> fades(count, 7.0f);
            manager.CalculateLODMasks(camera, masks.data(), fades.data());
            // The tangent of the half angle in double precision, as selection takes it.
            const float halfAngle = ((camera.lodFieldOfView / 360.0f) * 2.0f * 3.1415927f) * 0.5f;
            const float scale = 2.0f * static_cast<float>(std::tan(static_cast<double>(halfAngle))) / manager.m_LODBias;
            int selected = 0;
            for (uint32_t i = 1; i < count; ++i)
            {
                uint8_t mask = 0xEE;
                float fade = 7.0f;
                LODGroupManager::CalculatePerspectiveLODMask(manager.GetLODSelectionData(static_cast<int>(i)), camera.lodPosition, 0, 1,
                                                             scale * scale, &mask, &fade);
                ASSERT_EQ(mask, masks[i]) << step << " entry " << i;
                ASSERT_EQ(fade, fades[i]) << step << " entry " << i;
                selected += mask != 0;
            }
            EXPECT_GT(selected, 0) << step;
            EXPECT_LT(selected, static_cast<int>(count) - 1) << step;
        }
    };
    check("added");
    for (int i = 1; i < 300; i += 7)
        manager.SetWorldReferencePoint(i, Vector3f(next(3), next(3), next(3)));
    check("moved");
    for (int i = 2; i < 300; i += 5)
        manager.SetForceLODMask(i, 4);
    check("forced");
    for (int i = 3; i < 300; i += 11)
        manager.UpdateLODGroupParameters(i, *groups[0], Vector3f(next(3), next(3), next(3)), 2.0f);
    LODGroupManager::LODSelectionData far = manager.GetLODSelectionData(4);
    far.worldReferencePoint = Vector3f(0, 0, 1000);
    manager.SetLODSelectionData(4, far);
    check("replaced");
    for (int i = 0; i < 40; ++i)
        manager.RemoveLODGroup(1 + i * 3);
    check("removed");
    manager.ClearAllForceLODMask();
    check("forces cleared");
}

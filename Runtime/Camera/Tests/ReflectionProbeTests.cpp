// Reflection probes on the recording device: the stored form and its
// consistency, which probes reflect on a renderer box and with what weight,
// the capture camera's settings, and the realtime jobs spread over frames
// with the pooled renderers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ProbeRenderer.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Serialize/BitField.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"
#include "Testing/SettingsTestSupport.h"

namespace reflectionprobes
{
// Checks the probe manager through its public calls and counts jobs, captures and log lines
// instead of looking at pixels. The lookup tests make probes, call UpdateSampleData and then ask
// GetSample which two entries a renderer box gets; the realtime tests queue work with
// ScheduleRender and step it with Update, one job per call. CaptureListener sees each camera
// render and records the settings it ran with. The fixture writes global state, such as the
// graphics caps and the manager pointers, so the order in SetUp and TearDown matters.
class ReflectionProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops a manager left by an earlier test, so probe indices, jobs and pooled renderers
        // start from nothing.
        ReflectionProbes::CleanupClass();
        // The caps are global and some tests lower them, such as the cube size limit or the
        // support for one format. TearDown does not put them back; writing them here for each test
        // is what keeps the tests apart.
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.maxCubeMapSize = 2048;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
            supported = true;
        // The buffer pool may already exist when other tests run in the same program. The fixture
        // makes one only if there is none, and destroys only one it made.
        m_OwnsPool = GetRenderBufferManagerPtr() == nullptr;
        if (m_OwnsPool)
            RenderBufferManager::InitRenderBufferManager();
        m_Quality.Level().realtimeReflectionProbes = true;
    }
    void TearDown() override
    {
        // The pool's textures and the hidden camera go while the device is current.
        ReflectionProbes::CleanupClass();
        // Runs after the probe manager is gone, and also on a pool the fixture does not own, so no
        // pooled buffer of this test stays behind.
        GetRenderBufferManager().Cleanup();
        if (m_OwnsPool)
            RenderBufferManager::CleanupRenderBufferManager();
        // The context holds plain pointers to objects that the scope owns. TearDown runs before
        // the fixture's members are destroyed, so the pointers are cleared while the objects still
        // exist.
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        gSceneTestCameraMessageListener = nullptr;
    }

    // Frames counted by a time manager of the test's own.
    TimeManager& MakeTimeManager()
    {
        // The time manager moves on only when the test calls its Update, which makes frame numbers
        // exact. TearDown takes it out of the context again.
        TimeManager& time = scope.objects.Make<TimeManager>(CLASS_TimeManager);
        SetManagerPtrInContext(ManagerContext::kTimeManager, &time);
        return time;
    }

    // Makes an active probe in a game object of its own. The size is the full edge length, while
    // AABB takes half of it: a size of 4 at the origin reaches from -2 to 2. The settings are made
    // before Activate, so the probe registers with its mode, refresh and importance in place.
    ReflectionProbe& MakeProbe(const Vector3f& position, const Vector3f& size, int importance = 1, int mode = ReflectionProbe::kModeBaked,
                               int refresh = ReflectionProbe::kRefreshViaScripting)
    {
        Orvik::GameObject& go = scope.objects.MakeGameObject(false);
        go.GetComponent<Transform>().SetPosition(position);
        ReflectionProbe& probe = scope.objects.Make<ReflectionProbe>(CLASS_ReflectionProbe);
        probe.SetBoxSize(size);
        probe.SetImportance(importance);
        probe.SetMode(mode);
        probe.SetRefreshMode(refresh);
        // A small size keeps the captures cheap, and it is far below the limits set in SetUp.
        probe.SetResolution(16);
        go.AddComponentInternal(&probe);
        go.Activate();
        return probe;
    }

    // Publishes render settings for tests that need them, here for the number of bounces; other
    // tests run with none in the context.
    RenderSettings& MakeRenderSettings()
    {
        RenderSettings& settings = scope.objects.Make<RenderSettings>(CLASS_RenderSettings);
        settings.Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, &settings);
        return settings;
    }

    // Declared first, so it is destroyed last, after the quality level.
    CameraTestScope scope;
    // A quality level that lets real-time probes render.
    ScopedQualityLevel m_Quality;
    bool m_OwnsPool = false;
};

// The weight a probe (known by its position) gets in the sample; 0 when absent.
float WeightOf(const ReflectionSample& sample, const Vector3f& position)
{
    // Entry 0 counts with the blend and entry 1 with the rest, so a blend of 0.75 gives 0.75 and
    // 0.25. The shares are added up, so a probe that fills both entries gets 1.
    float weight = 0.0f;
    for (int entry = 0; entry < 2; ++entry)
    {
        const Vector4f& p = sample.probePosition[entry];
        // A default entry has infinite extents. Without the check for finite ones it could be
        // taken for a probe that has the same position.
        if (p.x == position.x && p.y == position.y && p.z == position.z && std::isfinite(sample.boxExtents[entry].x))
            weight += entry == 0 ? sample.blend : 1.0f - sample.blend;
    }
    return weight;
}

// This recognises the default entry only while no default texture is set; with one set, the entry
// shows that texture and not the black cube.
bool IsDefaultEntry(const ReflectionSample& sample, int entry)
{
    return std::isinf(sample.boxExtents[entry].x) && sample.cubemap[entry] == builtintex::GetBlackCubeTextureID();
}

// Runs a table of probe layouts against one renderer box and checks each probe's share, and
// whether the second entry is the default reflection.
TEST_F(ReflectionProbeTest, RenderersGetTheirProbesAndWeights)
{
    struct ProbeSpec
    {
        Vector3f center, size;
        int importance;
        float expected;
    };
    // Boxes this large cover the renderer in Y and Z, so the influence is the overlap in X times
    // 4. In the first case the probes reach from -2 to -0.25 and from 0.75 to 3, overlapping by
    // 0.75 and 0.25: influences 3 and 1, shares 0.75 and 0.25.
    const float kBig = 20.0f;
    // When two probes both contain the renderer, the smaller box takes the full weight, even with
    // the larger one nearer. A more important probe takes the part of the renderer it covers, 4 of
    // 8 or one half, and leaves the rest to the next.
    const struct Case
    {
        const char* name;
        int usage;
        std::vector<ProbeSpec> probes;
        // With usage 2 a probe covering a quarter of the renderer gets 0.25 and the default the
        // rest. With usage 1 the same probe gets the full weight, though the second entry is still
        // the default one.
        bool secondIsDefault;
    } cases[] = {
        // The renderer box is (-1..1)^3: volume 8.
        {"influences 3 and 1",
         1,
         {{Vector3f(-1.125f, 0, 0), Vector3f(1.75f, kBig, kBig), 1, 0.75f},
          {Vector3f(1.875f, 0, 0), Vector3f(2.25f, kBig, kBig), 1, 0.25f}},
         false},
        {"small inside large, small nearer",
         1,
         {{Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, 1.0f}, {Vector3f(0.5f, 0, 0), Vector3f(kBig, kBig, kBig), 1, 0.0f}},
         false},
        {"small inside large, large nearer",
         1,
         {{Vector3f(0.5f, 0, 0), Vector3f(4, 4, 4), 1, 1.0f}, {Vector3f(0, 0, 0), Vector3f(kBig, kBig, kBig), 1, 0.0f}},
         false},
        {"a more important probe over half",
         1,
         {{Vector3f(2.5f, 0, 0), Vector3f(5, kBig, kBig), 2, 0.5f}, {Vector3f(0, 0.5f, 0), Vector3f(kBig, kBig, kBig), 1, 0.5f}},
         false},
        {"a quarter blended with the default", 2, {{Vector3f(2.75f, 0, 0), Vector3f(4.5f, kBig, kBig), 1, 0.25f}}, true},
        {"a quarter without the default", 1, {{Vector3f(2.75f, 0, 0), Vector3f(4.5f, kBig, kBig), 1, 1.0f}}, true},
        {"one probe only", 3, {{Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, 0.0f}, {Vector3f(0.5f, 0, 0), Vector3f(3, 3, 3), 5, 1.0f}}, false},
    };
    const AABB renderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    for (const Case& c : cases)
    {
        SceneTestObjects* objects = &scope.objects;
        std::vector<ReflectionProbe*> made;
        for (const ProbeSpec& spec : c.probes)
            made.push_back(&MakeProbe(spec.center, spec.size, spec.importance));
        ReflectionProbes& manager = GetReflectionProbes();
        // The lookup works on sample data gathered here, so this has to come after the probes are
        // made and before GetSample.
        manager.UpdateSampleData();
        ReflectionSample sample;
        manager.GetSample(renderer, nullptr, c.usage, sample);
        for (const ProbeSpec& spec : c.probes)
            EXPECT_NEAR(spec.expected, WeightOf(sample, spec.center), 1e-5f) << c.name;
        EXPECT_EQ(c.secondIsDefault, IsDefaultEntry(sample, 1)) << c.name;
        for (ReflectionProbe* probe : made)
        {
            // The game object is fetched before its probe is destroyed, as it can no longer be
            // asked for afterwards. Each case removes its probes, or they would take a share in
            // the next one.
            Orvik::GameObject* go = probe->GetGameObjectPtr();
            objects->Destroy(*probe);
            objects->Destroy(go->GetComponent<Transform>());
            objects->Destroy(*go);
        }
    }
}

// A destroyed probe's destructor may run on the batch-deletion thread while
// the main thread walks and grows the probe list: the probe leaves the list
// in the main-thread part of its destruction.
TEST_F(ReflectionProbeTest, AProbeLeavesTheListInTheMainThreadCleanup)
{
    ReflectionProbe& kept = MakeProbe(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    ReflectionProbe& destroyed = MakeProbe(Vector3f(5, 0, 0), Vector3f(2, 2, 2));
    // This is a reference to the manager's own list, so the sizes below follow the change without
    // asking for it again.
    const std::vector<ReflectionProbe*>& probes = gReflectionProbes->GetProbes();
    ASSERT_EQ(2u, probes.size());
    // Calls only the main-thread part of the destruction. The object itself still exists and is
    // left to the scope.
    destroyed.MainThreadCleanup();
    ASSERT_EQ(1u, probes.size());
    EXPECT_EQ(&kept, probes[0]);
    EXPECT_FALSE(gReflectionProbes->IsActiveProbe(&destroyed));
}

TEST_F(ReflectionProbeTest, NoProbeGivesTheDefaultReflectionAtFullWeight)
{
    Cubemap& sky = scope.objects.Make<Cubemap>(CLASS_Cubemap);
    ReflectionProbes& manager = GetReflectionProbes();
    manager.SetDefaultTexture(sky.GetInstanceID(), 0.5f);
    // The probe's box starts at x = 49, far from the renderer that ends at 1, so it is registered
    // but has no influence.
    MakeProbe(Vector3f(50, 0, 0), Vector3f(2, 2, 2));
    manager.UpdateSampleData();
    ReflectionSample sample;
    manager.GetSample(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), nullptr, 1, sample);
    // Both entries hold the default reflection, so the picture would be the same for any blend;
    // the lookup still reports 1.
    EXPECT_EQ(1.0f, sample.blend);
    for (int entry = 0; entry < 2; ++entry)
    {
        EXPECT_EQ(sky.GetTextureID(), sample.cubemap[entry]);
        EXPECT_TRUE(std::isinf(sample.boxExtents[entry].y));
        EXPECT_EQ(manager.GetDefaultSample().hdr[entry], sample.hdr[entry]);
    }
    // A default texture that does not resolve shows the black cubemap.
    manager.SetDefaultTexture(0, 1.0f);
    EXPECT_EQ(builtintex::GetBlackCubeTextureID(), manager.GetDefaultSample().cubemap[0]);
    // The default sample itself carries a blend of 0, while a lookup that finds no probe gives 1.
    // The fixed samples further down keep these two apart.
    EXPECT_EQ(0.0f, manager.GetDefaultSample().blend);
}

TEST_F(ReflectionProbeTest, BoxProjectionGrowsTheEntrysBoxOverTheRenderer)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    probe.SetBoxProjection(true);
    probe.SetBoxOffset(Vector3f(0.5f, 0, 0));
    ReflectionProbes& manager = GetReflectionProbes();
    manager.UpdateSampleData();
    ReflectionSample sample;
    // The renderer reaches one and a half units out of the probe's box on the left. Without the
    // union, its surface there would be projected from outside the box.
    manager.GetSample(AABB(Vector3f(-2, 0, 0), Vector3f(1, 1, 1)), nullptr, 1, sample);
    // Probe box -1.5..2.5 in x, renderer -3..-1: the union is -3..2.5.
    EXPECT_FLOAT_EQ(-3.0f, sample.boxCenter[0].x - sample.boxExtents[0].x);
    EXPECT_FLOAT_EQ(2.5f, sample.boxCenter[0].x + sample.boxExtents[0].x);
    // In Y the probe's box of -2 to 2 already contains the renderer, so it does not grow.
    EXPECT_FLOAT_EQ(2.0f, sample.boxExtents[0].y);
    // The fourth component is 1 for an entry that is box-projected.
    EXPECT_EQ(1.0f, sample.probePosition[0].w);
    // The capture point is the probe's position, not the box centre.
    EXPECT_EQ(0.0f, sample.probePosition[0].x);
}

TEST_F(ReflectionProbeTest, AnAnchorNamesItsProbeOrMovesTheBox)
{
    // The two probes are a hundred units apart and the box lies in the near one, so a weight for
    // the far one can only come from the anchor.
    ReflectionProbe& near = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    ReflectionProbe& far = MakeProbe(Vector3f(100, 0, 0), Vector3f(4, 4, 4));
    ReflectionProbes& manager = GetReflectionProbes();
    manager.UpdateSampleData();
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    ReflectionSample sample;
    // The far probe's own transform as anchor: that probe alone.
    manager.GetSample(box, far.QueryTransform(), 1, sample);
    EXPECT_EQ(1.0f, WeightOf(sample, Vector3f(100, 0, 0)));
    // Any other anchor moves the box to its position.
    Orvik::GameObject& anchorObject = scope.objects.MakeGameObject(true);
    // The box moves to 99.5 to 101.5 in X, wholly inside the far probe's 98 to 102, and keeps its
    // size.
    anchorObject.GetComponent<Transform>().SetPosition(Vector3f(100.5f, 0, 0));
    manager.GetSample(box, anchorObject.QueryComponent<Transform>(), 1, sample);
    EXPECT_EQ(1.0f, WeightOf(sample, Vector3f(100, 0, 0)));
    EXPECT_EQ(0.0f, WeightOf(sample, Vector3f(0, 0, 0)));
    (void)near;

    // Through a renderer: usage 0 (or below) copies the default sample.
    SceneTestRenderer& renderer = scope.objects.MakeRenderer(Vector3f(0, 0, 0), false, true);
    // The anchor names a probe, yet usages of 0 and below must win over it and give the default.
    renderer.SetProbeAnchor(PPtr<Transform>(far.QueryTransform()));
    for (const int usage : {0, -1})
    {
        renderer.SetReflectionProbeUsage(usage);
        GetReflectionSample(&renderer, box, manager.GetDefaultSample(), &sample);
        EXPECT_TRUE(sample == manager.GetDefaultSample()) << usage;
    }
    renderer.SetReflectionProbeUsage(1);
    GetReflectionSample(&renderer, box, manager.GetDefaultSample(), &sample);
    EXPECT_EQ(1.0f, WeightOf(sample, Vector3f(100, 0, 0)));
}

TEST_F(ReflectionProbeTest, FixedSamplesStandInForTheLookupOnlyWhenItWouldGiveThem)
{
    Cubemap& sky = scope.objects.Make<Cubemap>(CLASS_Cubemap);
    ReflectionProbes& manager = GetReflectionProbes();
    manager.SetDefaultTexture(sky.GetInstanceID(), 0.5f);
    manager.UpdateSampleData();
    // Made after the default texture is set, because the fixed samples are built from the default
    // sample passed in.
    const FixedReflectionSamples fixed(manager.GetDefaultSample());
    SceneTestRenderer& renderer = scope.objects.MakeRenderer(Vector3f(0, 0, 0), false, true);
    Orvik::GameObject& anchorObject = scope.objects.MakeGameObject(true);
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        const char* name;
        bool probe;
        // An anchor rules the shortcut out while reflections are on, even with no probe in the
        // scene: the expected result is null, and the caller has to do the lookup. With usage 0 or
        // below the anchor makes no difference.
        bool anchor;
        int usage;
        const ReflectionSample* expected;
    };
    // A probe far off the renderer: the lookup still gives the default, but only by looking.
    const Case cases[] = {
        {"off", false, false, 0, &fixed.off},
        {"off with an anchor", false, true, -1, &fixed.off},
        {"no probe", false, false, 1, &fixed.unprobed},
        {"no probe, an anchor", false, true, 1, nullptr},
        {"off with a probe", true, true, 0, &fixed.off},
        {"a probe", true, false, 2, nullptr},
    };
    // The probe is made once and then stays for the rest of the table, so the cases without a
    // probe have to stand before those with one.
    bool probeMade = false;
    for (const Case& c : cases)
    {
        if (c.probe && !probeMade)
        {
            MakeProbe(Vector3f(50, 0, 0), Vector3f(2, 2, 2));
            manager.UpdateSampleData();
            probeMade = true;
        }
        renderer.SetProbeAnchor(c.anchor ? PPtr<Transform>(anchorObject.QueryComponent<Transform>()) : PPtr<Transform>());
        renderer.SetReflectionProbeUsage(c.usage);
        const ReflectionSample* found = FindFixedReflectionSample(renderer, fixed);
        // Compares addresses, not contents: the function must hand out one of the two samples
        // inside fixed, or null.
        EXPECT_EQ(c.expected, found) << c.name;
        if (found == nullptr)
            continue;
        // Where a fixed sample is offered, the full lookup has to agree with it in every field, or
        // skipping the lookup would change the picture.
        ReflectionSample looked;
        GetReflectionSample(&renderer, box, manager.GetDefaultSample(), &looked);
        EXPECT_TRUE(looked == *found) << c.name;
    }
    EXPECT_EQ(1.0f, fixed.unprobed.blend);
    EXPECT_EQ(0.0f, fixed.off.blend);
}

TEST_F(ReflectionProbeTest, ClosestProbesForScripts)
{
    // The influences are 3 and 1, as in the first case of the weights test.
    ReflectionProbe& a = MakeProbe(Vector3f(-1.125f, 0, 0), Vector3f(1.75f, 20, 20));
    ReflectionProbe& b = MakeProbe(Vector3f(1.875f, 0, 0), Vector3f(2.25f, 20, 20));
    // This probe covers the whole renderer, with an influence of 8, but its importance of 0 puts
    // it behind the other two, which leave it no weight.
    ReflectionProbe& c = MakeProbe(Vector3f(0, 0, 0), Vector3f(20, 20, 20), 0);
    ReflectionProbes& manager = GetReflectionProbes();
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The list starts with a marked entry. Usage 0 must leave it as it was, weight 7 included, and
    // not clear it.
    std::vector<ReflectionProbeBlendInfo> result(1, ReflectionProbeBlendInfo{&c, 7.0f});
    manager.GetClosestProbes(box, nullptr, 0, result);
    ASSERT_EQ(1u, result.size());
    EXPECT_EQ(7.0f, result[0].weight);

    manager.GetClosestProbes(box, nullptr, 1, result);
    // The marked entry is gone: any usage that looks up replaces the list instead of adding to it.
    // Probes with no weight are still listed, in sorted order.
    ASSERT_EQ(3u, result.size());
    EXPECT_EQ(&a, result[0].probe);
    EXPECT_NEAR(0.75f, result[0].weight, 1e-6f);
    EXPECT_EQ(&b, result[1].probe);
    EXPECT_NEAR(0.25f, result[1].weight, 1e-6f);
    EXPECT_EQ(&c, result[2].probe);
    EXPECT_EQ(0.0f, result[2].weight);

    // Usage 3 takes one probe only. The list keeps its three entries, but the first gets the whole
    // weight.
    manager.GetClosestProbes(box, nullptr, 3, result);
    ASSERT_EQ(3u, result.size());
    EXPECT_EQ(1.0f, result[0].weight);
    EXPECT_EQ(0.0f, result[1].weight);
    EXPECT_EQ(0.0f, result[2].weight);
}

// The influence is the volume shared by the two boxes. The unit box is 2 wide, so full cover gives
// 8, and a box reaching from 0 to 2 in X gives 1 * 2 * 2 = 4. Boxes that merely touch give a tiny
// positive value and count as overlapping; a gap gives -1.
TEST(ReflectionProbeInfluence, OverlapVolumesAndTouchingBoxes)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_FLOAT_EQ(8.0f, CalculateProbeInfluence(unit, AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5))));
    EXPECT_FLOAT_EQ(4.0f, CalculateProbeInfluence(unit, AABB(Vector3f(1, 0, 0), Vector3f(1, 5, 5))));
    EXPECT_FLOAT_EQ(0.00001f, CalculateProbeInfluence(unit, AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1))));
    EXPECT_EQ(-1.0f, CalculateProbeInfluence(unit, AABB(Vector3f(2.5f, 0, 0), Vector3f(1, 1, 1))));
}

// The comparator's weight tolerance is not transitive (0, 0.002 and 0.004)
// and NaN distances compare false both ways: the sort must stay inside the
// array and keep every entry.
TEST(ReflectionProbeSort, ACycleOrNaNKeepsTheSortInsideItsArray)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    dynamic_array<AABB> boxes;
    const int kCount = 200;
    for (int i = 0; i < kCount; ++i)
        boxes.push_back(AABB(Vector3f(float((i * 37) % 11), 0, float(i % 3)), Vector3f(1, 1, 1)));
    // The second centre makes every distance NaN, so the comparator can no longer tell entries
    // apart by distance.
    for (const Vector3f center : {Vector3f(0, 0, 0), Vector3f(nan, nan, nan)})
    {
        std::vector<RuntimeReflectionProbeBlendInfo> infos;
        // The weights run through 0, 0.002 and 0.004 over and over, so many neighbours differ by
        // less than the tolerance while others do not.
        for (int i = 0; i < kCount; ++i)
            infos.push_back(RuntimeReflectionProbeBlendInfo{i, 0.002f * float((i * 7) % 3), 1});
        const CompareReflectionProbes less(center, boxes);
        // The cycle the tolerance makes.
        const RuntimeReflectionProbeBlendInfo w0{0, 0.0f, 1}, w2{1, 0.002f, 1}, w4{2, 0.004f, 1};
        // The step from 0 to 0.004 is larger than the tolerance, so the heavier entry goes first.
        // The two steps of 0.002 between them are not, which is what makes the order run in a
        // circle.
        EXPECT_TRUE(less(w4, w0));
        (void)w2;
        SortReflectionProbeBlendInfos(infos.data(), infos.data() + infos.size(), less);
        // The sorted order itself is not checked, as there is no right one. With 200 entries, each
        // index in range and none seen twice, the result must be a permutation of the input.
        std::vector<bool> seen(kCount, false);
        for (const RuntimeReflectionProbeBlendInfo& info : infos)
        {
            ASSERT_GE(info.probeIndex, 0);
            ASSERT_LT(info.probeIndex, kCount);
            EXPECT_FALSE(seen[size_t(info.probeIndex)]);
            seen[size_t(info.probeIndex)] = true;
        }
    }
}

TEST_F(ReflectionProbeTest, NaNRendererBoundsSampleSafely)
{
    // Twenty probes share four positions, so the lookup has many ties to sort as well as the NaN
    // values.
    for (int i = 0; i < 20; ++i)
        MakeProbe(Vector3f(float(i % 4), 0, 0), Vector3f(6, 6, 6), 1);
    ReflectionProbes& manager = GetReflectionProbes();
    manager.UpdateSampleData();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN in the centre spoils the distances, and one in the extents spoils the overlap volumes
    // as well.
    for (const AABB& box : {AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 0), Vector3f(nan, nan, nan))})
    {
        ReflectionSample sample;
        manager.GetSample(box, nullptr, 1, sample);
        std::vector<ReflectionProbeBlendInfo> result;
        manager.GetClosestProbes(box, nullptr, 1, result);
        // Which probes come back is left open; the list must just not hold more entries than there
        // are probes.
        EXPECT_LE(result.size(), 20u);
    }
}

// ---------------------------------------------------------------------------
// The stored form.

TEST_F(ReflectionProbeTest, ConsistencyClampsStoredValues)
{
    // The probe has no game object, since the consistency check works on the stored values alone.
    ReflectionProbe& probe = scope.objects.Make<ReflectionProbe>(CLASS_ReflectionProbe);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    probe.SetResolution(1);
    probe.SetNearClip(0.001f);
    probe.SetFarClip(0.001f);
    probe.SetShadowDistance(nan);
    probe.SetIntensityMultiplier(-2.0f);
    probe.CheckConsistency();
    EXPECT_EQ(2, probe.GetResolution());
    EXPECT_EQ(0.01f, probe.GetNearClip());
    // The far plane is checked against the near plane after that was raised to 0.01, so the two
    // clamps depend on their order. The result lies just beyond the near plane, which keeps the
    // depth range from being empty.
    EXPECT_EQ(0.01f + 0.00001f, probe.GetFarClip());
    // NaN compares false with everything, so a plain test for values below zero would let it
    // through; it has to end up as 0.
    EXPECT_EQ(0.0f, probe.GetShadowDistance());
    EXPECT_EQ(0.0f, probe.GetIntensityMultiplier());
    // Equal planes count as too close even when both are valid alone, so the far one is moved.
    probe.SetNearClip(2.0f);
    probe.SetFarClip(2.0f);
    probe.CheckConsistency();
    EXPECT_EQ(2.0f + 0.00001f, probe.GetFarClip());
}

namespace
{
// Writes a culling mask the way version 1 did. It reports the type and field names of the real
// mask, so that its type tree reads like stored data.
struct OldBitField
{
    UInt32 m_Bits = 0x20;
    static const char* GetTypeString() { return "BitField"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class T> void Transfer(T& transfer)
    {
        // The old version number is what makes the reader upgrade the value instead of taking it
        // as it is.
        transfer.SetVersion(1);
        transfer.Transfer(m_Bits, "m_Bits");
    }
};
// A probe as version 1 stored it (only the fields that changed meaning).
struct OldProbeData
{
    // The resolution did not change its meaning; it is written to show that the upgrade leaves it
    // alone.
    int resolution = 64;
    OldBitField mask;
    float intensity = 0.5f;
    static const char* GetTypeString() { return "ReflectionProbe"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(resolution, "m_Resolution");
        transfer.Transfer(mask, "m_CullingMask");
        transfer.Transfer(intensity, "m_IntensityMultiplier");
    }
};
} // namespace

TEST_F(ReflectionProbeTest, OlderDataIsUpgraded)
{
    const struct
    {
        // The stored intensity is linear and is converted to gamma space on loading. 0.5 takes the
        // power curve and becomes about 0.735, 0.002 lies on the straight part near black and
        // becomes 0.02584, negative values become 0, and values above 1 take a plain power, so 4
        // becomes about 1.88.
        float stored, loaded;
    } cases[] = {
        {0.5f, 1.055f * std::pow(0.5f, 0.41666f) - 0.055f},
        {0.002f, 12.92f * 0.002f},
        {-1.0f, 0.0f},
        {4.0f, std::pow(4.0f, 0.45454547f)},
    };
    for (const auto& c : cases)
    {
        OldProbeData old;
        old.intensity = c.stored;
        // The tree describes the old layout. The reader needs it beside the bytes to find the
        // fields, since the current probe has more of them.
        TypeTree tree;
        GenerateTree(old, tree);
        const dynamic_array<UInt8> bytes = WriteToBytes(old);
        ReflectionProbe& probe = scope.objects.Make<ReflectionProbe>(CLASS_ReflectionProbe);
        SafeReadObjectFromBytes(probe, tree, bytes);
        EXPECT_FLOAT_EQ(c.loaded, probe.GetIntensityMultiplier()) << c.stored;
        EXPECT_EQ(64, probe.GetResolution());
        // The old mask counts for its low 16 bits; the upgrade sets the upper 16, so 0x20 becomes
        // 0xFFFF0020.
        EXPECT_EQ(0xFFFF0020u, probe.GetCullingMask());
    }

    // The current form reads back whole.
    ReflectionProbe& probe = scope.objects.Make<ReflectionProbe>(CLASS_ReflectionProbe);
    // The value 0.5 has to come back as 0.5 and not 0.735, which shows that current data does not
    // go through the conversion again.
    probe.SetIntensityMultiplier(0.5f);
    probe.SetBoxOffset(Vector3f(1, 2, 3));
    probe.SetCullingMask(0x20u);
    probe.SetHDR(false);
    const dynamic_array<UInt8> bytes = WriteObjectToBytes(probe);
    ReflectionProbe& copy = scope.objects.Make<ReflectionProbe>(CLASS_ReflectionProbe);
    ReadObjectFromBytes(copy, bytes);
    EXPECT_EQ(0.5f, copy.GetIntensityMultiplier());
    EXPECT_EQ(Vector3f(1, 2, 3), copy.GetBoxOffset());
    EXPECT_EQ(0x20u, copy.GetCullingMask());
    EXPECT_FALSE(copy.GetHDR());
}

TEST_F(ReflectionProbeTest, TexturesOfEachModeAndTheUnknownMode)
{
    Cubemap& baked = scope.objects.Make<Cubemap>(CLASS_Cubemap);
    Cubemap& custom = scope.objects.Make<Cubemap>(CLASS_Cubemap);
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    ReflectionProbes& manager = GetReflectionProbes();
    manager.UpdateSampleData();
    // The checks below index the manager's data with 0, so the probe's place is asserted first.
    ASSERT_EQ(0, probe.GetProbeIndex());
    EXPECT_EQ(builtintex::GetBlackCubeTextureID(), manager.GetCubeData()[0].texture);
    // A baked probe's new texture shows at once, without a render.
    probe.SetBakedTexture(PPtr<Texture>(&baked));
    EXPECT_EQ(baked.GetTextureID(), manager.GetCubeData()[0].texture);
    EXPECT_EQ(0, manager.GetPendingJobCount());
    probe.SetCustomBakedTexture(PPtr<Texture>(&custom));
    // A custom texture does not show while the probe is in baked mode; it waits for the mode to
    // change.
    EXPECT_EQ(baked.GetTextureID(), manager.GetCubeData()[0].texture);
    probe.SetMode(ReflectionProbe::kModeCustom);
    // After a change of mode the test gathers the sample data again before it reads the probe's
    // texture from it.
    manager.UpdateSampleData();
    EXPECT_EQ(custom.GetTextureID(), manager.GetCubeData()[0].texture);
    // Realtime without a rendered texture: the black cubemap.
    probe.SetMode(ReflectionProbe::kModeRealtime);
    EXPECT_EQ(builtintex::GetBlackCube(), static_cast<Texture*>(probe.GetTexture()));
    // Collects the error that the unknown mode is expected to log, so the test can read its text.
    LogCapture log;
    probe.SetMode(7);
    // An unknown mode gives no texture at all, unlike a realtime probe without a capture, which
    // falls back to the black cube.
    EXPECT_EQ(0, probe.GetTexture().GetInstanceID());
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_EQ("Unknown probe mode: 7", log.Errors()[0]);
}

TEST_F(ReflectionProbeTest, ARealtimeHDRProbeWithoutARenderableHDRFormatTurnsLDR)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime);
    const RenderTextureFormat hdr = GetGfxDevice().GetDefaultHDRRTFormat();
    // The format is used as an index into the support table, so its range is asserted before.
    ASSERT_GE(hdr, 0);
    ASSERT_LT(hdr, GraphicsCaps::kRenderTextureFormatFlagCount);
    probe.SetHDR(true);
    // While the format is supported, loading leaves HDR on; this shows that the change below comes
    // from the missing support and not from the load itself.
    probe.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(probe.GetHDR());
    gGraphicsCaps.supportsRenderTextureFormat[hdr] = false;
    LogCapture log;
    probe.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(probe.GetHDR());
    EXPECT_EQ(1, log.Count("HDR Render Texture not supported, disabling HDR on reflection probe."));
    // Baked probes are left alone.
    ReflectionProbe& baked = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    baked.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The format is still unsupported here. A baked probe does not render into it, so its HDR
    // flag, which is on by default, stays.
    EXPECT_TRUE(baked.GetHDR());
}

TEST_F(ReflectionProbeTest, QuadProbesGetFramesAndTheBlackTexture)
{
    ReflectionProbe& cube = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    ReflectionProbe& quad = MakeProbe(Vector3f(1, 2, 3), Vector3f(4, 4, 4));
    quad.SetType(ReflectionProbe::kTypeQuad);
    // The Y scale of zero is on purpose, to reach the case where the inverse of the scale would
    // divide by zero.
    quad.QueryTransform()->SetLocalScale(Vector3f(4.0f, 0.0f, 1.0f));
    ReflectionProbes& manager = GetReflectionProbes();
    manager.UpdateSampleData();
    // Both probes have index 0, because cubes and quads are kept in separate lists and the index
    // counts within one list. An index means nothing without the probe's type.
    EXPECT_EQ(0, cube.GetProbeIndex());
    EXPECT_EQ(0, quad.GetProbeIndex());
    ASSERT_EQ(1u, manager.GetCubeData().size());
    ASSERT_EQ(1u, manager.GetQuadData().size());
    EXPECT_EQ(Vector3f(1, 2, 3), manager.GetQuadFrames()[0].position);
    EXPECT_EQ(Vector3f(0, 0, 1), manager.GetQuadFrames()[0].normal);
    // The axes are divided by the scale: 1 / 4 gives 0.25, and the zero scale is taken as 0.01,
    // which gives 100.
    EXPECT_EQ(Vector3f(0.25f, 0, 0), manager.GetQuadData()[0].right);
    EXPECT_EQ(Vector3f(0, 100.0f, 0), manager.GetQuadData()[0].up);
    EXPECT_EQ(builtintex::GetBlackTextureID(), manager.GetQuadData()[0].texture);
}

// ---------------------------------------------------------------------------
// The capture camera.

struct Capture
{
    Vector3f position;
    ColorRGBAf background;
    float nearPlane, farPlane, orthoSize, aspect;
    bool orthographic;
    // Copied from the global flag during the render, because it is put back before the test can
    // look at it.
    int disableSun;
};

// Records a copy of the camera's settings for every camera render while it exists. The hook is
// global and holds this object's address, so keep one listener at a time and do not copy or move
// it.
struct CaptureListener
{
    CaptureListener()
    {
        gSceneTestCameraMessageListener = [this](Orvik::Component& c, const char* m)
        {
            // Each render sends several messages; taking one of them gives exactly one record per
            // render, so the number of captures is the number of faces drawn.
            if (std::string(m) != "OnPreRender")
                return;
            Camera& camera = static_cast<Camera&>(c);
            captures.push_back(Capture{camera.GetComponent<Transform>().GetPosition(), camera.GetBackgroundColor(), camera.GetNear(),
                                       camera.GetFar(), camera.GetOrthographicSize(), camera.GetAspect(), camera.GetOrthographic(),
                                       Skybox::m_DisableSun});
        };
    }
    ~CaptureListener() { gSceneTestCameraMessageListener = nullptr; }
    std::vector<Capture> captures;
};

TEST_F(ReflectionProbeTest, ACubeCaptureUsesTheProbesSettings)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(1, 2, 3), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime);
    // The offset moves the box of influence but must not move the camera, which stays at the
    // probe's own position.
    probe.SetBoxOffset(Vector3f(5, 0, 0));
    probe.SetBackgroundColor(ColorRGBAf(1.5f, -0.2f, 0.5f, 0.3f));
    probe.SetNearClip(0.5f);
    probe.SetFarClip(50.0f);
    ReflectionProbes& manager = GetReflectionProbes();
    CaptureListener listener;
    manager.RenderProbeFaces(probe, 1 | 2);
    ASSERT_EQ(2u, listener.captures.size());
    for (const Capture& c : listener.captures)
    {
        EXPECT_EQ(Vector3f(1, 2, 3), c.position);
        // The colour goes through 8 bits per channel: 1.5 and -0.2 are clamped to 1 and 0, and 0.5
        // becomes 128 / 255. Alpha is forced to 1, whatever the probe says.
        EXPECT_EQ(ColorRGBAf(1.0f, 0.0f, 128.0f / 255.0f, 1.0f), c.background);
        EXPECT_EQ(0.5f, c.nearPlane);
        EXPECT_EQ(50.0f, c.farPlane);
        EXPECT_FALSE(c.orthographic);
        EXPECT_EQ(1, c.disableSun);
    }
    // The sun is hidden only while the capture runs; left set, the flag would take it out of the
    // normal cameras' sky as well.
    EXPECT_EQ(0, Skybox::m_DisableSun);
    // The capture camera is hidden, disabled, and made once.
    Camera* camera = manager.GetCamera();
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(std::string("Reflection Probes Camera"), camera->GetGameObjectPtr()->GetName());
    EXPECT_EQ(61, camera->GetGameObjectPtr()->GetHideFlags());
    EXPECT_FALSE(camera->GetEnabled());
    // Asking again gives the same camera, so captures do not pile up hidden objects.
    EXPECT_EQ(camera, manager.GetCamera());
}

TEST_F(ReflectionProbeTest, AQuadCaptureIsOrthographicOverTheProbesScale)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime);
    probe.SetType(ReflectionProbe::kTypeQuad);
    probe.SetNearClip(0.5f);
    // The zero X scale again reaches the lower limit of 0.01 for a side.
    probe.QueryTransform()->SetLocalScale(Vector3f(0.0f, 2.0f, 1.0f));
    CaptureListener listener;
    GetReflectionProbes().RenderProbeFaces(probe, 63);
    // A quad has one picture, so the full face mask still gives a single capture.
    ASSERT_EQ(1u, listener.captures.size());
    const Capture& c = listener.captures[0];
    EXPECT_TRUE(c.orthographic);
    EXPECT_FLOAT_EQ(2.0f, c.orthoSize);
    // The height comes from the Y scale of 2, and the aspect is 0.01 / 2 = 0.005.
    EXPECT_FLOAT_EQ(0.005f, c.aspect);
    // In front of the probe along its forward axis by the near plane.
    EXPECT_EQ(Vector3f(0, 0, 0.5f), c.position);
}

TEST_F(ReflectionProbeTest, ConvolvingWithoutAMipChainDoesNothing)
{
    RenderTexture& capture = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    RenderTexture& scratch = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    for (RenderTexture* rt : {&capture, &scratch})
    {
        rt->SetWidth(16);
        rt->SetHeight(16);
        rt->SetDimension(kTexDimCUBE);
        // The blur writes to the smaller mips, so without a chain it has nowhere to put its
        // result.
        rt->SetMipMap(false);
        rt->Create();
    }
    ProbeRenderer renderer(&capture, &scratch);
    // A renderer made with its textures counts as taken until it is handed back.
    EXPECT_FALSE(renderer.IsFree());
    // The device records its calls, so an unchanged count proves that neither call below reached
    // it.
    const size_t before = scope.device.GetCalls().size();
    renderer.Convolve();
    renderer.Convolve(true, 63, 1, 1, false);
    EXPECT_EQ(before, scope.device.GetCalls().size());
}

// ---------------------------------------------------------------------------
// Realtime updates.

TEST_F(ReflectionProbeTest, TimeSlicedFacesBlurAndPresentRunOnePerFrame)
{
    ReflectionProbe& probe =
        MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime, ReflectionProbe::kRefreshEveryFrame);
    probe.SetTimeSlicingMode(ReflectionProbe::kTimeSliceIndividualFaces);
    ReflectionProbes& manager = GetReflectionProbes();
    // The awake's full update is dropped for this test: only the slices count.
    manager.RemoveProbe(PPtr<ReflectionProbe>(&probe));
    manager.AddProbe(PPtr<ReflectionProbe>(&probe));
    probe.ScheduleRender(ReflectionProbe::kTimeSliceIndividualFaces, PPtr<RenderTexture>(), true);
    const struct
    {
        // Type 0 renders faces, 1 blurs and 2 presents. A face job carries one bit, 1 << face,
        // while the blur and the present work on all six faces, mask 63.
        int type, mask;
    } expected[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {0, 32}, {1, 63}, {2, 63}};
    CaptureListener listener;
    for (int frame = 0; frame < 8; ++frame)
    {
        // This also guards the next line, as the front of an empty queue must not be read. The
        // reference taken there is used before Update removes the job.
        ASSERT_EQ(8 - frame, manager.GetPendingJobCount());
        const ReflectionProbeJob& next = manager.GetTimeSlicedJobs().front();
        EXPECT_EQ(expected[frame].type, int(next.type)) << frame;
        EXPECT_EQ(expected[frame].mask, next.faceMask) << frame;
        EXPECT_TRUE(probe.IsRenderPending());
        manager.Update();
        // The count stops at 6, because the blur and the present do not render with the camera.
        EXPECT_EQ(size_t(std::min(frame + 1, 6)), listener.captures.size()) << frame;
    }
    EXPECT_FALSE(probe.IsRenderPending());
    EXPECT_TRUE(probe.IsRealtimeTextureValid());
    ASSERT_NE(nullptr, probe.GetRealtimeTexture());
    EXPECT_EQ(probe.GetRealtimeTexture()->GetTextureID(), manager.GetCubeData()[0].texture);
    // The renderer went back to the pool.
    ASSERT_EQ(1u, manager.GetRenderers().size());
    EXPECT_TRUE(manager.GetRenderers()[0]->IsFree());
    // Requeued in the first update after the present, whose first face runs.
    manager.Update();
    // The every-frame refresh queued eight new jobs and the first ran in the same update, which
    // leaves seven.
    EXPECT_EQ(7, manager.GetPendingJobCount());
    EXPECT_TRUE(probe.IsRenderPending());
}

TEST_F(ReflectionProbeTest, UpdatesPerRequestByTimeSlicingMode)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime);
    ReflectionProbes& manager = GetReflectionProbes();
    // Runs whatever activation queued, so the counts below belong to the requests alone.
    manager.Update();
    ASSERT_FALSE(probe.IsRenderPending());
    const struct
    {
        // Mode 0 takes three updates: all faces at once, the blur and the present. Mode 1 takes
        // eight, with a job per face, and mode 2 does everything in one.
        int mode, updates;
    } cases[] = {{0, 3}, {1, 8}, {2, 1}};
    for (const auto& c : cases)
    {
        const int id = probe.ScheduleRender(c.mode, PPtr<RenderTexture>(), false);
        // An id that has not been given out yet must not count as finished.
        EXPECT_FALSE(probe.IsFinishedRendering(id + 1));
        int updates = 0;
        // The bound ends the loop when a probe stays pending, so the test fails instead of
        // hanging.
        while (probe.IsRenderPending() && updates < 20)
        {
            manager.Update();
            ++updates;
        }
        EXPECT_EQ(c.updates, updates) << c.mode;
        EXPECT_TRUE(probe.IsFinishedRendering(id)) << c.mode;
    }
}

TEST_F(ReflectionProbeTest, RequestsQueueOnceAndForcedOnesKeepOnePooledRenderer)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime);
    ReflectionProbes& manager = GetReflectionProbes();
    manager.Update();
    const int first = probe.ScheduleRender(0, PPtr<RenderTexture>(), false);
    const int jobs = manager.GetPendingJobCount();
    EXPECT_EQ(3, jobs);
    // An unforced request while one is pending joins it: it returns the same id and adds no jobs.
    EXPECT_EQ(first, probe.ScheduleRender(0, PPtr<RenderTexture>(), false));
    EXPECT_EQ(jobs, manager.GetPendingJobCount());

    // A forced request while the last one holds a renderer gives it back.
    for (int i = 0; i < 100; ++i)
    {
        // Each forced request throws away the queue after one face has run, at which point the old
        // request holds a renderer. If it were not returned, the pool would grow by one each time
        // round.
        probe.ScheduleRender(1, PPtr<RenderTexture>(), true);
        manager.Update();
    }
    EXPECT_EQ(1u, manager.GetRenderers().size());
}

// The player's shutdown destroys every object, the pool's textures among
// them, before the manager goes: the pool must not reach them again.
TEST_F(ReflectionProbeTest, APooledRendererForgetsTexturesDestroyedBehindItsBack)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime);
    ReflectionProbes& manager = GetReflectionProbes();
    probe.ScheduleRender(ReflectionProbe::kTimeSliceNone, PPtr<RenderTexture>(), false);
    manager.Update();
    ASSERT_EQ(1u, manager.GetRenderers().size());
    ProbeRenderer* renderer = manager.GetRenderers()[0];
    RenderTexture* capture = renderer->GetCaptureTexture();
    RenderTexture* scratch = renderer->GetScratchTexture();
    ASSERT_NE(nullptr, capture);
    ASSERT_NE(nullptr, scratch);
    // Destroys the textures directly, without telling the renderer that uses them.
    DestroySingleObject(capture);
    DestroySingleObject(scratch);
    EXPECT_EQ(nullptr, renderer->GetCaptureTexture());
    EXPECT_EQ(nullptr, renderer->GetScratchTexture());
    // Neither is destroyed a second time.
    ReflectionProbes::CleanupClass();
    EXPECT_EQ(0u, GetReflectionProbes().GetRenderers().size());
}

TEST_F(ReflectionProbeTest, ATargetTextureTakesTheResultAndTheProbesOwnGoes)
{
    TimeManager& time = MakeTimeManager();
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime);
    ReflectionProbes& manager = GetReflectionProbes();
    // A first render without a target gives the probe a texture of its own, which the second
    // render has to take away.
    probe.SetProbeDirty();
    manager.Update();
    ASSERT_NE(nullptr, probe.GetRealtimeTexture());
    time.Update();
    RenderTexture& target = scope.objects.Make<RenderTexture>(CLASS_RenderTexture);
    target.SetWidth(16);
    target.SetHeight(16);
    target.SetDimension(kTexDimCUBE);
    const int id = probe.ScheduleRender(0, PPtr<RenderTexture>(&target), false);
    EXPECT_EQ(1, id);
    // Mode 0 needs three updates. The first two must not report the request as finished, though
    // the faces are already drawn.
    for (int frame = 0; frame < 2; ++frame)
    {
        manager.Update();
        EXPECT_FALSE(probe.IsFinishedRendering(id)) << frame;
        time.Update();
    }
    manager.Update();
    EXPECT_TRUE(probe.IsFinishedRendering(id));
    // The clock was moved once before the request and twice in the loop, so the present ran in
    // frame 3.
    EXPECT_EQ(3, probe.GetLastCompletedFrame());
    EXPECT_EQ(nullptr, probe.GetRealtimeTexture());
    // The sample falls back to the black cubemap.
    EXPECT_EQ(builtintex::GetBlackCubeTextureID(), manager.GetCubeData()[0].texture);
}

TEST_F(ReflectionProbeTest, NoJobRunsWhileRealtimeProbesAreOff)
{
    m_Quality.Level().realtimeReflectionProbes = false;
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime);
    ReflectionProbes& manager = GetReflectionProbes();
    probe.ScheduleRender(1, PPtr<RenderTexture>(), true);
    const int queued = manager.GetPendingJobCount();
    EXPECT_EQ(8, queued);
    CaptureListener listener;
    manager.Update();
    manager.Update();
    // The jobs wait instead of being dropped, even after several updates.
    EXPECT_EQ(queued, manager.GetPendingJobCount());
    EXPECT_TRUE(listener.captures.empty());
    // Nor without quality settings.
    m_Quality.Level().realtimeReflectionProbes = true;
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    manager.Update();
    EXPECT_EQ(queued, manager.GetPendingJobCount());
    EXPECT_TRUE(listener.captures.empty());
    // The pointer is restored before the last check, which shows that the queue goes on from where
    // it stopped: one job is gone and one face is drawn.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, &m_Quality.Get());
    manager.Update();
    EXPECT_EQ(queued - 1, manager.GetPendingJobCount());
    EXPECT_EQ(1u, listener.captures.size());
}

TEST_F(ReflectionProbeTest, TwoBouncesRenderAndPresentTwiceInOneUpdate)
{
    RenderSettings& settings = MakeRenderSettings();
    settings.SetReflectionBounces(2);
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime);
    ReflectionProbes& manager = GetReflectionProbes();
    probe.SetProbeDirty();
    probe.SetProbeDirty();
    // Marking the probe twice still queues one job, as the first mark is still pending.
    EXPECT_EQ(1, manager.GetPendingJobCount());
    CaptureListener listener;
    manager.Update();
    // Two bounces of six faces make 12 captures. The second pass can see the result of the first
    // in the probe's texture, which is why each bounce presents before the next one renders.
    EXPECT_EQ(12u, listener.captures.size());
    EXPECT_FALSE(probe.IsRenderPending());
    EXPECT_EQ(0, manager.GetPendingJobCount());
}

TEST_F(ReflectionProbeTest, DisablingAProbeDropsItsJobsAndTexture)
{
    ReflectionProbe& a = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime);
    ReflectionProbe& b = MakeProbe(Vector3f(9, 0, 0), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime);
    ReflectionProbes& manager = GetReflectionProbes();
    manager.RefreshAllRealtimeProbes();
    // One update is enough to give the first probe its texture, so the test can see it go.
    manager.Update();
    ASSERT_NE(nullptr, a.GetRealtimeTexture());
    a.ScheduleRender(1, PPtr<RenderTexture>(), true);
    b.ScheduleRender(0, PPtr<RenderTexture>(), true);
    // Eight jobs for the probe sliced by face and three for the other.
    EXPECT_EQ(11, manager.GetPendingJobCount());
    a.SetEnabled(false);
    // Only the disabled probe's eight jobs leave the queue; the three of the other one stay.
    EXPECT_EQ(3, manager.GetPendingJobCount());
    EXPECT_EQ(nullptr, a.GetRealtimeTexture());
    // An index of -1 marks a probe that is not in the manager's lists, so it must not be used to
    // look up sample data.
    EXPECT_EQ(-1, a.GetProbeIndex());
    EXPECT_EQ(1, manager.RealtimeReflectionProbeCount());
    // A request for a probe that is not registered queues nothing.
    a.ScheduleRender(0, PPtr<RenderTexture>(), true);
    EXPECT_EQ(3, manager.GetPendingJobCount());
    EXPECT_FALSE(a.IsRenderPending());
}

TEST_F(ReflectionProbeTest, AResolutionAboveTheDeviceLimitIsClampedWithAWarning)
{
    gGraphicsCaps.maxCubeMapSize = 32;
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4), 1, ReflectionProbe::kModeRealtime);
    // This asks for over a million pixels a side, so the clamp has to come before any texture is
    // made.
    probe.SetResolution(1 << 20);
    probe.GetGameObjectPtr()->SetName("Probe Over The Limit");
    probe.SetProbeDirty();
    LogCapture log;
    GetReflectionProbes().Update();
    // The clamped size is written back to the probe, so later renders start from a valid value and
    // the warning is not repeated.
    EXPECT_EQ(32, probe.GetResolution());
    ASSERT_EQ(1u, GetReflectionProbes().GetRenderers().size());
    EXPECT_EQ(32, GetReflectionProbes().GetRenderers()[0]->GetCaptureTexture()->GetWidth());
    ASSERT_NE(nullptr, probe.GetRealtimeTexture());
    EXPECT_EQ(32, probe.GetRealtimeTexture()->GetWidth());
    // The warning names the game object, so a user can find the probe in the scene.
    EXPECT_EQ(1, log.Count("'Probe Over The Limit'"));
}
} // namespace reflectionprobes

// Light culling against plain sphere-against-planes classification, on 0, 1
// and 7 workers, the cases of the brightness rule, fades, thin rectangles and
// shadow range, and the per-object light jobs against the node-by-node
// selection.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Testing/CameraTestMatrices.h"

namespace
{
// The matrix and the shadow cull data both take these values, so the two describe the same view.
const float kNear = 0.3f;
const float kFar = 100.0f;

// A cull of a camera at the origin looking along +z (60 degrees, square).
struct LightCull
{
    // Fills in what CullLights reads: the six planes taken from the matrix, the culling
    // parameters, and the shadow cull data with the same eye, direction and matrix. With the
    // default shadow distance of 0, everything in front of the camera is beyond the shadow range.
    explicit LightCull(float shadowDistance = 0.0f)
    {
        const Matrix4x4f worldToClip = MakeTestWorldToClip(Vector3f::zero, Vector3f(0, 0, 1), 60.0f, kNear, kFar);
        ExtractProjectionPlanes(worldToClip, planes);
        SetCullingPlanes(parameters, planes, 6);
        parameters.worldToClipMatrix = worldToClip;
        parameters.position = Vector3f::zero;
        parameters.renderPath = 1;
        ShadowCullData* data = ORVIK_NEW(ShadowCullData, kMemTempAlloc)();
        data->eyePos = Vector3f::zero;
        data->viewDir = Vector3f(0, 0, 1);
        data->cameraWorldToClip = worldToClip;
        data->projectionNear = kNear;
        data->projectionFar = kFar;
        data->shadowDistance = shadowDistance;
        for (int i = 0; i < 6; ++i)
            data->cameraCullPlanes[i] = data->shadowCullPlanes[i] = planes[i];
        // Shadows reach only as far as the shadow distance.
        data->shadowCullPlanes[5] = Plane(Vector3f(0, 0, -1), shadowDistance);
        results.shadowCullData = data;
    }
    // Kept apart from the constructor so that a test can change the parameters first, as the
    // deferred test does with the render path.
    void Run() { CullLights(parameters, results); }

    Plane planes[6];
    SceneCullingParameters parameters;
    CullResults results;
};

// Replaces the job system for a scope; the camera scope's own (one worker) comes back after.
struct WorkerScope
{
    // Create this before the LightCull of the same block. Locals are destroyed in reverse order,
    // so the cull results are then gone before the job system is replaced again.
    explicit WorkerScope(int workers)
    {
        DestroyJobSystem();
        CreateJobSystem(workers);
    }
    ~WorkerScope()
    {
        DestroyJobSystem();
        CreateJobSystem(1);
    }
};

// How far the centre lies outside the view, measured to the nearest plane it
// is behind (lights near a corner of the view are kept, not dropped).
float SphereDistance(const Plane* planes, const Vector3f& c)
{
    // Infinity stands for "behind no plane" and is turned into 0 at the end. A centre 5 behind one
    // plane and 2 behind another gives 2.
    float d = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 6; ++i)
    {
        const float distance = planes[i].GetDistanceToPoint(c);
        if (distance < 0.0f)
            d = std::min(d, -distance);
    }
    return std::isinf(d) ? 0.0f : d;
}

// A point exactly on a plane counts as inside.
bool InsideView(const Plane* planes, const Vector3f& p)
{
    for (int i = 0; i < 6; ++i)
    {
        if (planes[i].GetDistanceToPoint(p) < 0.0f)
            return false;
    }
    return true;
}

// The parts of a culled light that must not depend on the number of workers.
struct Snapshot
{
    const Light* light;
    bool offscreen, visible;
    float fade;
    Rectf rect;
    bool operator==(const Snapshot& o) const
    {
        // Floats are compared exactly on purpose: splitting the work differently must not change a
        // single result, not even by rounding.
        return light == o.light && offscreen == o.offscreen && visible == o.visible && fade == o.fade && rect.x == o.rect.x &&
               rect.y == o.rect.y && rect.width == o.rect.width && rect.height == o.rect.height;
    }
};

// Copies the values in list order, so comparing two snapshots also compares the order of the
// lights. The copy outlives the cull it was taken from.
std::vector<Snapshot> Take(const ActiveLights& active)
{
    std::vector<Snapshot> out;
    for (const ActiveLight& a : active.lights)
        out.push_back({a.light, a.isOffscreen, a.isVisible, a.fade, a.screenRect});
    return out;
}

} // namespace

TEST(LightCulling, RandomLightsAreClassifiedAsSpheresAgainstTheViewOnAnyWorkerCount)
{
    LightTestScope scope;
    // The fixed seed gives the same lights on each run of a build, so a failure can be repeated.
    std::mt19937 random(57);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto in = [&](float a, float b) { return a + (b - a) * unit(random); };
    std::vector<Light*> lights;
    for (int i = 0; i < 160; ++i)
    {
        const float pick = unit(random);
        // About 8 percent directional lights and 46 percent each of spot and point lights.
        const int type = pick < 0.08f ? kLightDirectional : (pick < 0.54f ? kLightSpot : kLightPoint);
        const Vector3f axis = NormalizeSafe(Vector3f(in(-1, 1), in(-1, 1), in(-1, 1)), Vector3f(0, 1, 0));
        // The box reaches well past the view, which runs from z = 0.3 to 100, so lights can land
        // inside it, just outside it and out of reach.
        Light& light = scope.MakeLight(type, Vector3f(in(-50, 50), in(-50, 50), in(-25, 125)), AxisAngleToQuaternion(axis, in(0, 6.28f)));
        light.SetRange(in(0.5f, 14.0f));
        light.SetSpotAngle(in(10.0f, 120.0f));
        light.SetColor(ColorRGBAf(unit(random), unit(random), unit(random), 1.0f));
        // Seven of the 160 lights get no intensity, and six get an empty culling mask below.
        // Neither kind may appear in the result.
        light.SetIntensity(i % 23 == 0 ? 0.0f : in(0.1f, 2.0f));
        light.SetRenderMode(i % 5 == 0 ? kLightRenderModeNotImportant : kLightRenderModeAuto);
        if (i % 31 == 0)
            light.SetCullingMask(0);
        lights.push_back(&light);
    }

    // The result with no workers, which the other passes are compared with. This needs 0 to stay
    // first in the list of worker counts.
    std::vector<Snapshot> first;
    for (int workers : {0, 1, 7})
    {
        WorkerScope jobs(workers);
        LightCull cull;
        cull.Run();
        const ActiveLights& active = cull.results.activeLights;
        const std::vector<Snapshot> now = Take(active);
        if (workers == 0)
            first = now;
        else
            EXPECT_TRUE(first == now) << "different with " << workers << " workers";

        // The five groups lie end to end in one list, so their counts must add up to its size. The
        // group ends below rely on that.
        ASSERT_EQ(active.lights.size(), active.numDirLights + active.numSpotLights + active.numPointLights + active.numOffScreenSpotLights +
                                            active.numOffScreenPointLights);
        // Group order and types.
        const size_t groupEnds[5] = {active.numDirLights, active.numDirLights + active.numSpotLights,
                                     active.numDirLights + active.numSpotLights + active.numPointLights,
                                     active.numDirLights + active.numSpotLights + active.numPointLights + active.numOffScreenSpotLights,
                                     active.lights.size()};
        const int groupTypes[5] = {kLightDirectional, kLightSpot, kLightPoint, kLightSpot, kLightPoint};
        for (size_t i = 0, group = 0; i < active.lights.size(); ++i)
        {
            // A loop and not a single step, because groups can be empty: with ends 10, 10, 25 the
            // light at index 10 belongs to group 2. It stops in time because the last end is the
            // size of the list.
            while (i >= groupEnds[group])
                ++group;
            EXPECT_EQ(groupTypes[group], active.lights[i].lightType) << i;
            // Groups 3 and 4 hold the off-screen spot and point lights.
            EXPECT_EQ(group >= 3, active.lights[i].isOffscreen) << i;
        }

        // The main light by the brightness rule, then the other directional lights in list order.
        const Light* main = nullptr;
        // Starts below zero so that a black light can still become the main light. The strict
        // comparison further down keeps the earlier of two equal lights.
        float best = -1.0f;
        std::vector<const Light*> directional;
        for (Light* light : lights)
        {
            if (light->GetType() != kLightDirectional || light->GetIntensity() < 0.001f || light->GetCullingMask() == 0)
                continue;
            // Lights marked as not important are listed too. They are only barred from being the
            // main light.
            directional.push_back(light);
            const ColorRGBAf& c = light->GetColor();
            // The weights add up to 1, so a white light of intensity 2 has brightness 2. The
            // shadow factor of the rule is left out, as this test turns no shadows on.
            const float brightness = (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * light->GetIntensity();
            if (light->GetRenderMode() != kLightRenderModeNotImportant && brightness > best)
                main = light, best = brightness;
        }
        ASSERT_EQ(directional.size(), active.numDirLights);
        EXPECT_EQ(main != nullptr, active.hasMainLight);
        if (main != nullptr)
        {
            EXPECT_EQ(main, active.lights[0].light);
            // Moves the main light to the front and leaves the others in their order. The search
            // cannot fail, since the main light was added to this list above.
            directional.erase(std::find(directional.begin(), directional.end(), main));
            directional.insert(directional.begin(), main);
        }
        for (size_t i = 0; i < directional.size(); ++i)
            EXPECT_EQ(directional[i], active.lights[i].light) << i;

        // Each local light as the plain test classifies it.
        for (Light* light : lights)
        {
            if (light->GetType() == kLightDirectional || light->GetIntensity() < 0.001f || light->GetCullingMask() == 0)
                continue;
            // Half the cone angle, turned from degrees into radians.
            const float half = light->GetSpotAngle() * 0.5f * 3.1415927f / 180.0f;
            // The sphere about a spot light must reach the rim of its cone, which is farther away
            // than the range along the axis: range 10 with an angle of 120 degrees gives 10 / cos
            // 60 = 20.
            const float r = light->GetRange() * (light->GetType() == kLightSpot ? 1.0f / std::cos(half) : 1.0f);
            const float d = SphereDistance(cull.planes, light->GetWorldPosition());
            auto found = std::find_if(active.lights.begin(), active.lights.end(), [&](const ActiveLight& a) { return a.light == light; });
            // Three bands by distance outside the view. With r = 4, a light less than 4 away
            // reaches the view, one from 4 up to 8 is kept as off-screen, and one at 8 or more is
            // dropped.
            if (r > d)
            {
                // The sphere reaches the view but the light is missing. That is allowed only if it
                // has no screen rectangle or one too thin to count.
                if (found == active.lights.end())
                {
                    Rectf rect;
                    Matrix4x4f m = light->GetGameObject().GetComponent<Transform>().GetLocalToWorldMatrixNoScale();
                    EXPECT_TRUE(!CalculateLightScreenBounds(*cull.results.shadowCullData, *light, m, rect) || rect.width <= 1e-5f ||
                                rect.height <= 1e-5f);
                }
                else if (found->isOffscreen)
                {
                    // The sphere still touches the view, so the fade has not begun.
                    EXPECT_EQ(1.0f, found->fade);
                }
            }
            else if (2.0f * r > d)
            {
                // Stops the test here, because the next lines read through the iterator.
                ASSERT_NE(found, active.lights.end()) << "off-screen light missing";
                EXPECT_TRUE(found->isOffscreen);
                // The fade falls from 1 at distance r to 0 at 2r: r = 4 and d = 5 give 1 - 1/4 =
                // 0.75.
                EXPECT_NEAR(1.0f - (d - r) / r, found->fade, 1e-4f);
            }
            else
                EXPECT_EQ(found, active.lights.end()) << "a light out of reach was kept";
        }

        // Every on-screen rectangle holds the projection of the light's volume inside the view.
        for (size_t i = active.numDirLights; i < groupEnds[2]; ++i)
        {
            const ActiveLight& a = active.lights[i];
            if (!a.isVisible)
                continue;
            const Light& light = *a.light;
            const Vector3f forward = light.GetWorldForward();
            // Together with the next line this gives two directions at right angles to the axis,
            // used to place points across the cone. The uneven helper vector is unlikely to be
            // parallel to a random axis, and the fallback covers a cross product that is too
            // short.
            const Vector3f side = NormalizeSafe(Cross(forward, Vector3f(0.3f, 1.0f, 0.1f)), Vector3f(1, 0, 0));
            const Vector3f up = Cross(forward, side);
            // The generator runs on from one worker count to the next, so each pass tries
            // different points.
            for (int s = 0; s < 200; ++s)
            {
                Vector3f p;
                if (light.GetType() == kLightPoint)
                {
                    const Vector3f dir = NormalizeSafe(Vector3f(in(-1, 1), in(-1, 1), in(-1, 1)), Vector3f(1, 0, 0));
                    // The cube root spreads the points evenly through the ball: half the radius
                    // holds one eighth of the volume, and the cube root of 0.125 is 0.5.
                    p = light.GetWorldPosition() + dir * (light.GetRange() * std::cbrt(unit(random)));
                }
                else
                {
                    const float t = light.GetRange() * unit(random);
                    // Inside the cone: a disc of radius t tan(half angle) across the axis.
                    const float spread = t / light.GetCotanHalfSpotAngle() * std::sqrt(unit(random));
                    const float angle = in(0.0f, 6.2831853f);
                    p = light.GetWorldPosition() + forward * t + side * (spread * std::cos(angle)) + up * (spread * std::sin(angle));
                }
                // The rectangle only has to cover what the view shows. Skipping outside points
                // also keeps those behind the camera away from the division by w below.
                if (!InsideView(cull.planes, p))
                    continue;
                const Vector4f clip = cull.parameters.worldToClipMatrix.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
                // Maps clip space from -1..1 to 0..1, the units of the screen rectangle: -1
                // becomes 0 and 0 becomes 0.5.
                const float vx = (clip.x / clip.w + 1.0f) * 0.5f, vy = (clip.y / clip.w + 1.0f) * 0.5f;
                EXPECT_GE(vx, a.screenRect.x - 1e-4f);
                EXPECT_LE(vx, a.screenRect.x + a.screenRect.width + 1e-4f);
                EXPECT_GE(vy, a.screenRect.y - 1e-4f);
                EXPECT_LE(vy, a.screenRect.y + a.screenRect.height + 1e-4f);
            }
        }
    }
}

TEST(LightCulling, TheMainLightIsTheBrightestImportantDirectionalLight)
{
    LightTestScope scope;
    const struct
    {
        float intensities[3];
        int renderModes[3];
        int shadows[3];
        // Index of the light that must win, or -1 if there must be no main light at all.
        int expectedMain;
    } cases[] = {
        {{1.0f, 1.0f, 0.5f}, {0, 0, 0}, {0, 0, 0}, 0},      // equal: the earlier one
        {{1.0f, 8.0f, 0.5f}, {0, 2, 0}, {0, 0, 0}, 0},      // not important: never
        {{1.0f, 1.0f, 0.1f}, {0, 0, 0}, {0, 0, 1}, 2},      // shadows count 16 times
        {{1.0f, 1.0f, 1.0f}, {2, 2, 2}, {0, 0, 0}, -1},     // no candidate
        {{0.0009f, 0.001f, 0.0f}, {0, 0, 0}, {0, 0, 0}, 1}, // too dim to be culled at all
    };
    for (const auto& c : cases)
    {
        // Empties the manager's list so that the lights of the previous case take no part in this
        // one.
        GetLightManager().GetAllLights().clear();
        Light* lights[3];
        for (int i = 0; i < 3; ++i)
        {
            lights[i] = &scope.MakeLight(kLightDirectional);
            lights[i]->SetIntensity(c.intensities[i]);
            lights[i]->SetRenderMode(c.renderModes[i]);
            lights[i]->SetShadows(c.shadows[i]);
        }
        LightCull cull;
        cull.Run();
        const ActiveLights& active = cull.results.activeLights;
        EXPECT_EQ(c.expectedMain >= 0, active.hasMainLight);
        if (c.expectedMain >= 0)
        {
            EXPECT_EQ(lights[c.expectedMain], active.lights[0].light);
        }
        // This search is called apart from the cull and must settle on the same light, or on null
        // when none qualifies.
        EXPECT_EQ(c.expectedMain >= 0 ? lights[c.expectedMain] : nullptr, FindBrightestDirectionalLight(true));
        // Only the third light of a case ever has shadows in the table.
        EXPECT_EQ(c.shadows[2] != 0, active.hasShadowedDirectionalLight);
        // The limit itself passes: in the last case 0.001 is kept while 0.0009 and 0 are dropped,
        // which leaves one light. Lights marked as not important are counted as well.
        const size_t culled = std::count_if(c.intensities, c.intensities + 3, [](float i) { return i >= 0.001f; });
        EXPECT_EQ(culled, active.numDirLights);
    }
}

TEST(LightCulling, OffscreenFadeThinRectanglesAndShadowRange)
{
    LightTestScope scope;
    // Behind the far plane by r + t r: off-screen with fade 1 - t, dropped from t = 1.
    const float fadeCases[][2] = {{-0.5f, -1.0f}, {0.0f, 1.0f}, {0.25f, 0.75f}, {0.5f, 0.5f}, {0.9f, 0.1f}, {1.01f, -2.0f}};
    // In the second column -1 marks a light that is still on screen and -2 one that is dropped.
    // Neither can be mistaken for a fade.
    for (const auto& c : fadeCases)
    {
        GetLightManager().GetAllLights().clear();
        const float r = 4.0f;
        // For 0.25 the centre lies at z = 100 + 4 + 1 = 105, which is 5 behind the far plane, and
        // the fade is 1 - (5 - 4) / 4 = 0.75.
        Light& light = scope.MakeLight(kLightPoint, Vector3f(0, 0, kFar + r + c[0] * r));
        light.SetRange(r);
        LightCull cull;
        cull.Run();
        const ActiveLights& active = cull.results.activeLights;
        if (c[1] == -1.0f)
            EXPECT_EQ(1u, active.numPointLights);
        else if (c[1] == -2.0f)
            EXPECT_TRUE(active.lights.empty());
        else
        {
            ASSERT_EQ(1u, active.numOffScreenPointLights) << c[0];
            // The far plane taken from the matrix is a little off the exact distance.
            EXPECT_NEAR(c[1], active.lights[0].fade, 1e-3f);
            // An off-screen light has no rectangle on the screen.
            EXPECT_EQ(0.0f, active.lights[0].screenRect.width);
        }
    }

    // A light far away and tiny covers less than 1e-5 of the view and is dropped.
    GetLightManager().GetAllLights().clear();
    // At z = 90 the view is about 104 units wide, so a light 0.0002 across covers about 2e-6 of
    // it. The small light below is 0.02 across where the view is about 1.15 wide, or 0.017 of it,
    // and stays.
    Light& tiny = scope.MakeLight(kLightPoint, Vector3f(0, 0, 90));
    tiny.SetRange(0.0001f);
    Light& small = scope.MakeLight(kLightPoint, Vector3f(0, 0, 1));
    small.SetRange(0.01f);
    {
        LightCull cull;
        cull.Run();
        ASSERT_EQ(1u, cull.results.activeLights.lights.size());
        EXPECT_EQ(&small, cull.results.activeLights.lights[0].light);
    }

    // A light lightmapped in mode 1 lights only inside the shadow range.
    GetLightManager().GetAllLights().clear();
    Light& near = scope.MakeLight(kLightPoint, Vector3f(0, 0, 5));
    Light& far = scope.MakeLight(kLightPoint, Vector3f(0, 0, 50));
    // Stands where the far light stands and asks for the same mode, but is never marked as
    // actually lightmapped. It shows that the distance alone does not hide a light.
    Light& realtime = scope.MakeLight(kLightPoint, Vector3f(0, 0, 50));
    for (Light* light : {&near, &far, &realtime})
    {
        light->SetRange(2.0f);
        light->SetLightmapping(1);
    }
    near.SetActuallyLightmapped(true);
    far.SetActuallyLightmapped(true);
    // The shadow range ends at z = 10. The near light covers z = 3 to 7 and is inside it, while
    // the other two cover 48 to 52.
    LightCull cull(10.0f);
    cull.Run();
    const ActiveLights& active = cull.results.activeLights;
    // The far light keeps its place in the list although it is not visible.
    ASSERT_EQ(3u, active.numPointLights);
    for (const ActiveLight& a : active.lights)
    {
        const bool isFar = a.light == &far;
        // The mode asked for counts only if the light is actually lightmapped, so the realtime
        // light is rendered with mode 0.
        EXPECT_EQ(a.light == &realtime ? 0 : 1, a.lightmappingForRender);
        // The realtime light is outside the shadow range as well, yet the next line expects it to
        // be visible.
        EXPECT_EQ(a.light == &near, a.insideShadowRange);
        EXPECT_EQ(!isFar, a.isVisible);
        EXPECT_EQ(isFar ? 0.0f : a.screenRect.width, a.screenRect.width);
    }
}

TEST(LightCulling, PerObjectListsFromTheJobsEqualTheNodeByNodeSelection)
{
    LightTestScope scope;
    std::mt19937 random(5757);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto in = [&](float a, float b) { return a + (b - a) * unit(random); };
    for (int i = 0; i < 48; ++i)
    {
        // Three directional lights first, then spot lights at odd and point lights at even
        // indices.
        const int type = i < 3 ? kLightDirectional : (i % 2 ? kLightSpot : kLightPoint);
        const Vector3f axis = NormalizeSafe(Vector3f(in(-1, 1), in(-1, 1), in(-1, 1)), Vector3f(0, 1, 0));
        Light& light = scope.MakeLight(type, Vector3f(in(-20, 20), in(-20, 20), in(0, 60)), AxisAngleToQuaternion(axis, in(0, 6.28f)));
        light.SetRange(in(2.0f, 15.0f));
        light.SetRenderMode(i % 3);
        light.SetShadows(i % 4 == 0 ? 1 : 0);
        // Mask 0x2 is layer 1 alone, so every seventh light reaches only the nodes that are put on
        // layer 1 below.
        light.SetCullingMask(i % 7 == 0 ? 0x2u : 0xFFFFFFFFu);
    }
    // Given its full size at once: the nodes keep referring to their owners, so the vector must
    // not grow and move them afterwards.
    std::vector<LitNodeOwner> owners(600);
    dynamic_array<VisibleNode> nodes(kMemTempAlloc);
    for (size_t i = 0; i < owners.size(); ++i)
    {
        owners[i].layer = i % 5 == 0 ? 1 : 0;
        if (i % 9 == 0)
            owners[i].SetLightmapIndexIntNoDirty(3, kStaticLightmap);
        nodes.push_back(
            MakeNode(owners[i], Vector3f(in(-25, 25), in(-25, 25), in(0, 70)), Vector3f(in(0.1f, 3), in(0.1f, 3), in(0.1f, 3))));
    }

    dynamic_array<CulledLight> expected(kMemTempAlloc), one(kMemTempAlloc);
    // Lights of all nodes lie in one list, and node k owns the entries from offsets[k] up to
    // offsets[k + 1]. There is one offset more than there are nodes: counts of 2, 0 and 3 give 0,
    // 2, 2, 5.
    std::vector<uint32_t> expectedOffsets;
    std::vector<bool> expectedOffscreen;
    for (int workers : {0, 1, 7})
    {
        WorkerScope jobs(workers);
        LightCull cull;
        cull.Run();
        const ActiveLights& active = cull.results.activeLights;
        // Without off-screen lights in the scene the comparison of the flags would say little.
        ASSERT_GT(active.numOffScreenPointLights + active.numOffScreenSpotLights, 0u);
        // Built in the first pass only. Later passes compare light indices with it, which works
        // because the cull lists the lights in the same order for any number of workers.
        if (workers == 0)
        {
            for (const VisibleNode& node : nodes)
            {
                expectedOffsets.push_back(static_cast<uint32_t>(expected.size()));
                bool offscreen = false;
                // The call replaces the contents of the output list, so one list can serve all the
                // nodes.
                CullPerObjectLightsForNode(node, active, 1, false, one, offscreen);
                expected.insert(expected.end(), one.begin(), one.end());
                expectedOffscreen.push_back(offscreen);
            }
            // The closing offset, which marks the end of the last node's lights.
            expectedOffsets.push_back(static_cast<uint32_t>(expected.size()));
        }
        JobFence fence;
        dynamic_array<CulledLight> lights(kMemTempJobAlloc);
        dynamic_array<uint32_t> offsets(kMemTempJobAlloc);
        // The outputs and the nodes must stay alive and untouched until the fence is completed,
        // because the jobs may still be working on them.
        CullAllPerObjectLights(fence, 1, nodes, cull.results.activeLights, lights, offsets);
        CompleteFenceInternal(fence);
        // Checked before the loops, which index the arrays by these sizes.
        ASSERT_EQ(nodes.size() + 1, offsets.size());
        ASSERT_EQ(expected.size(), lights.size()) << workers;
        for (size_t k = 0; k < offsets.size(); ++k)
            EXPECT_EQ(expectedOffsets[k], offsets[k]) << k;
        for (size_t k = 0; k < lights.size(); ++k)
        {
            EXPECT_EQ(expected[k].lightIndex, lights[k].lightIndex) << k;
            EXPECT_EQ(expected[k].sortIntensity, lights[k].sortIntensity) << k;
        }
        // The off-screen flag does not come back in the lists but is stored in the nodes
        // themselves.
        for (size_t k = 0; k < nodes.size(); ++k)
            EXPECT_EQ(expectedOffscreen[k], nodes[k].hasOffscreenLights) << k;
    }
    size_t withLights = 0;
    for (size_t k = 0; k + 1 < expectedOffsets.size(); ++k)
        withLights += expectedOffsets[k + 1] > expectedOffsets[k] ? 1 : 0;
    // Two sets of empty lists would also be equal, so more than 150 of the 600 nodes must have
    // received a light.
    EXPECT_GT(withLights, owners.size() / 4);

    // No nodes, or no lights: nothing is produced.
    JobFence fence;
    dynamic_array<CulledLight> lights(kMemTempJobAlloc);
    dynamic_array<uint32_t> offsets(kMemTempJobAlloc);
    dynamic_array<VisibleNode> none(kMemTempAlloc);
    // The first call has no nodes and the second has nodes but no lights. Even then no offsets are
    // written, so a caller must not expect one more than the number of nodes here.
    ActiveLights noLights;
    CullAllPerObjectLights(fence, 1, none, noLights, lights, offsets);
    CullAllPerObjectLights(fence, 1, nodes, noLights, lights, offsets);
    CompleteFenceInternal(fence);
    EXPECT_TRUE(lights.empty());
    EXPECT_TRUE(offsets.empty());
}

TEST(LightCulling, PerObjectImportancesFollowAttenuationShadowsAndRenderMode)
{
    LightTestScope scope;
    Light& sun = scope.MakeLight(kLightDirectional);
    sun.SetIntensity(0.5f);
    sun.SetShadows(1);
    // The object below is centred at (0, 0, 10), so this light is 2 away, a squared distance of 4.
    // Its attenuation comes out as 0.5, the same as for the minor light, so only the render mode
    // separates the two.
    Light& important = scope.MakeLight(kLightPoint, Vector3f(0, 0, 12));
    important.SetRange(10.0f);
    important.SetRenderMode(kLightRenderModeImportant);
    Light& minor = scope.MakeLight(kLightPoint, Vector3f(1, 0, 10));
    minor.SetRange(5.0f);
    minor.SetRenderMode(kLightRenderModeNotImportant);
    Light& plain = scope.MakeLight(kLightPoint, Vector3f(0, 2, 10));
    plain.SetRange(4.0f);
    plain.SetIntensity(2.0f);
    // Sits right at the object but lights only layer 4, so closeness must not bring it into the
    // list.
    Light& otherLayer = scope.MakeLight(kLightPoint, Vector3f(0, 0, 10));
    otherLayer.SetCullingMask(1u << 4);
    LightCull cull;
    cull.Run();
    const ActiveLights& active = cull.results.activeLights;

    LitNodeOwner owner;
    const VisibleNode node = MakeNode(owner, Vector3f(0, 0, 10), Vector3f(0.5f, 0.5f, 0.5f));
    dynamic_array<CulledLight> out(kMemTempAlloc);
    // Starts as true to show that the call writes the flag even when there is nothing off-screen.
    bool offscreen = true;
    CullPerObjectLightsForNode(node, active, 1, false, out, offscreen);
    EXPECT_FALSE(offscreen);
    ASSERT_EQ(4u, out.size());
    // The indices refer to the culled list, which is grouped by type, so the lights are compared
    // by address and not by the order they were made in.
    auto lightOf = [&](size_t k) { return active.lights[out[k].lightIndex].light; };
    // 1000 + 1 / (1 + 25/100 * 4), 0.5 * 16, 2 / (1 + 25/16 * 4), -1000 + 1 / (1 + 25/25 * 1)
    EXPECT_EQ(&important, lightOf(0));
    EXPECT_FLOAT_EQ(1000.0f + 0.5f, out[0].sortIntensity);
    EXPECT_EQ(&sun, lightOf(1));
    EXPECT_FLOAT_EQ(8.0f, out[1].sortIntensity);
    EXPECT_EQ(&plain, lightOf(2));
    EXPECT_FLOAT_EQ(2.0f / 7.25f, out[2].sortIntensity);
    EXPECT_EQ(&minor, lightOf(3));
    EXPECT_FLOAT_EQ(-1000.0f + 0.5f, out[3].sortIntensity);

    // On layer 4 the masked light joins.
    owner.layer = 4;
    // The node was made before the layer changed. The new layer takes effect because it is read
    // through the owner.
    CullPerObjectLightsForNode(node, active, 1, false, out, offscreen);
    EXPECT_EQ(5u, out.size());
}

TEST(LightCulling, DeferredPathGivesLightsOnlyToObjectsDrawnForward)
{
    LightTestScope scope;
    // Set before the cull below, which asks for the deferred path.
    gGraphicsCaps.hasDeferredRenderLoop = true;
    Light& light = scope.MakeLight(kLightPoint, Vector3f(0, 0, 10));
    light.SetRange(5.0f);
    LightCull cull;
    cull.parameters.renderPath = 3;
    cull.Run();

    Material* deferred = Material::CreateMaterial(
        "Shader \"Test/DeferredLit\" { SubShader { Pass { Tags { \"LightMode\"=\"Deferred\" } Color (1,1,1,1) } } }", 0);
    // A copy that uses the same shader as the deferred material. Its render queue alone makes it
    // count as transparent.
    Material* transparent = Material::CreateMaterial(*deferred, 0);
    transparent->SetCustomRenderQueue(2501);
    Material* forwardOnly = Material::CreateMaterial(
        "Shader \"Test/ForwardLit\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } Color (1,1,1,1) } } }", 0);
    ASSERT_NE(nullptr, deferred->GetShader());

    LitNodeOwner owners[3];
    owners[0].materials = {PPtr<Material>(deferred)};
    // One transparent material among several is enough for the object to need its lights.
    owners[1].materials = {PPtr<Material>(deferred), PPtr<Material>(transparent)};
    owners[2].materials = {PPtr<Material>(forwardOnly)};
    dynamic_array<VisibleNode> nodes(kMemTempAlloc);
    for (LitNodeOwner& owner : owners)
        nodes.push_back(MakeNode(owner, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    // The lights are culled only once, with path 3. What changes between the passes is the path
    // given to the per-object step: 1 is forward and 3 is deferred.
    for (int path : {1, 3})
    {
        JobFence fence;
        dynamic_array<CulledLight> lights(kMemTempJobAlloc);
        dynamic_array<uint32_t> offsets(kMemTempJobAlloc);
        CullAllPerObjectLights(fence, path, nodes, cull.results.activeLights, lights, offsets);
        CompleteFenceInternal(fence);
        // Three nodes give four offsets, and the checks below read all of them.
        ASSERT_EQ(4u, offsets.size());
        // Forward lights every object; deferred only the transparent and the forward-only ones.
        EXPECT_EQ(path == 1 ? 1u : 0u, offsets[1] - offsets[0]) << path;
        EXPECT_EQ(1u, offsets[2] - offsets[1]) << path;
        EXPECT_EQ(1u, offsets[3] - offsets[2]) << path;
    }
    // The deferred material comes after its transparent copy, so the shader they share is
    // destroyed only when neither uses it any more.
    for (Material* material : {transparent, forwardOnly, deferred})
    {
        // Has to be read before the material is destroyed.
        Shader* shader = material->GetShader();
        DestroySingleObject(material);
        if (shader != nullptr && material != transparent)
            DestroySingleObject(shader);
    }
}

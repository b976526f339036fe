// Shadow-caster culling: the caster volume's cases, the culling jobs against a
// brute-force sweep of every box on 0, 1 and 7 workers, the split of casters
// between cascades, the oblique camera's regular frustum and the fade values.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4Kernels.h"
#include "Testing/CameraTestMatrices.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
const float kCasterCameraNear = 0.3f;
const float kCasterCameraFar = 100.0f;
const float kShadowDistance = 40.0f;

// A camera at the origin looking along +z (60 degrees, square), its planes
// with the far plane at the shadow distance, and its clip-to-world matrix.
struct TestView
{
    TestView()
    {
        worldToClip = MakeTestWorldToClip(Vector3f::zero, Vector3f(0, 0, 1), 60.0f, kCasterCameraNear, kCasterCameraFar);
        InvertMatrix4x4_Full(worldToClip.GetPtr(), clipToWorld.GetPtr());
        ExtractProjectionPlanes(worldToClip, planes);
        planes[kPlaneFrustumFar] = Plane(Vector3f(0, 0, -1), kShadowDistance);
    }
    void Volume(int type, const Vector3f& lightVector, ShadowCasterCull& out, const bool* skip = nullptr) const
    {
        CalculateShadowCasterCull(false, planes, clipToWorld, Vector3f::zero, 1.0f, kShadowDistance / kCasterCameraFar, type, lightVector,
                                  out, skip);
    }
    Matrix4x4f worldToClip, clipToWorld;
    Plane planes[6];
};

bool SamePlane(const Plane& a, const Plane& b)
{
    return SqrMagnitude(a.normal - b.normal) < 1e-8f && std::fabs(a.distance - b.distance) < 1e-4f;
}

bool HasPlane(const ShadowCasterCull& volume, const Plane& plane)
{
    for (int i = 0; i < volume.count; ++i)
    {
        if (SamePlane(volume.planes[i], plane))
            return true;
    }
    return false;
}

bool Inside(const Plane* planes, int count, const Vector3f& p, float margin)
{
    for (int i = 0; i < count; ++i)
    {
        if (planes[i].GetDistanceToPoint(p) < margin)
            return false;
    }
    return true;
}

// Replaces the job system for a scope; the camera scope's own (one worker) comes back after.
struct ShadowWorkerScope
{
    explicit ShadowWorkerScope(int workers)
    {
        DestroyJobSystem();
        CreateJobSystem(workers);
    }
    ~ShadowWorkerScope()
    {
        DestroyJobSystem();
        CreateJobSystem(1);
    }
};
} // namespace

// The shadowed view lies inside every volume, and so does everything between
// it and the light: whatever can shade the view is inside.
TEST(ShadowCasterVolume, HoldsTheViewAndItsSweepTowardsTheLight)
{
    const TestView view;
    Vector3f corners[8];
    GetFrustumPoints(view.clipToWorld, corners);
    for (int i = 4; i < 8; ++i)
        corners[i] = corners[i] * (kShadowDistance / kCasterCameraFar);
    const Vector3f directions[] = {Normalize(Vector3f(0.3f, -1.0f, 0.2f)), Normalize(Vector3f(-1.0f, 0.1f, -0.4f)), Vector3f(0, 0, -1),
                                   Normalize(Vector3f(0.2f, 0.3f, 1.0f))};
    for (const Vector3f& l : directions)
    {
        ShadowCasterCull volume;
        view.Volume(kLightDirectional, l, volume);
        ASSERT_GT(volume.count, 0);
        for (const Vector3f& c : corners)
        {
            for (float t : {0.0f, 5.0f, 500.0f})
                EXPECT_TRUE(Inside(volume.planes, volume.count, c - l * t, -1e-2f)) << l.x << " " << l.y << " " << l.z << " t " << t;
        }
    }
    const Vector3f positions[] = {Vector3f(0, 30, 20), Vector3f(-50, 0, -10), Vector3f(3, 1, 60)};
    for (const Vector3f& p : positions)
    {
        ShadowCasterCull volume;
        view.Volume(kLightPoint, p, volume);
        for (const Vector3f& c : corners)
        {
            for (float t : {0.0f, 0.5f, 1.0f})
                EXPECT_TRUE(Inside(volume.planes, volume.count, c + (p - c) * t, -1e-2f)) << p.x << " " << p.y << " " << p.z << " t " << t;
        }
    }
}

TEST(ShadowCasterVolume, DirectionalLightParallelToSidePlanesAddsThemOnlyThroughEdges)
{
    const TestView view;
    // Straight down: parallel to the left, right, near and far planes; only the bottom plane faces it.
    const Vector3f down(0, -1, 0);
    ShadowCasterCull volume;
    view.Volume(kLightDirectional, down, volume);
    // The bottom plane, the two side edges beside it, its near and its far edge.
    EXPECT_EQ(5, volume.count);
    EXPECT_TRUE(SamePlane(view.planes[kPlaneFrustumBottom], volume.planes[0]));
    // Every plane past the first is an edge plane: it contains the light's
    // direction. The side planes come back only as the edge planes beside the
    // bottom plane (which they coincide with).
    for (int i = 1; i < volume.count; ++i)
        EXPECT_NEAR(0.0f, Dot(volume.planes[i].normal, down), 1e-5f) << i;
    EXPECT_TRUE(SamePlane(view.planes[kPlaneFrustumLeft], volume.planes[1]) || SamePlane(view.planes[kPlaneFrustumLeft], volume.planes[2]));
    EXPECT_FALSE(HasPlane(volume, view.planes[kPlaneFrustumTop]));
}

TEST(ShadowCasterVolume, PointLightInsideKeepsTheSixPlanes)
{
    const TestView view;
    ShadowCasterCull volume;
    view.Volume(kLightPoint, Vector3f(1, -2, 10), volume);
    ASSERT_EQ(6, volume.count);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(SamePlane(view.planes[i], volume.planes[i])) << i;
}

TEST(ShadowCasterVolume, PointLightOnAPlaneBuildsNoEdgeOnIt)
{
    const TestView view;
    // Between the eye and the near plane (behind it), 0.005 inside the left plane.
    const Plane& left = view.planes[kPlaneFrustumLeft];
    Vector3f p(0, 0, 0.1f);
    p += left.normal * (0.005f - left.GetDistanceToPoint(p)) / SqrMagnitude(left.normal);
    ASSERT_NEAR(0.005f, left.GetDistanceToPoint(p), 1e-5f);
    ShadowCasterCull volume;
    view.Volume(kLightPoint, p, volume);
    // Five planes face it (the left one among them), the near plane does not:
    // near edges along bottom, right and top, none along the left.
    EXPECT_EQ(8, volume.count);
    EXPECT_TRUE(HasPlane(volume, left));
    EXPECT_FALSE(HasPlane(volume, view.planes[kPlaneFrustumNear]));
}

TEST(ShadowCasterVolume, EdgeAlongTheLightGivesNoPlane)
{
    const TestView view;
    // The edge shared by the left and bottom planes, from the near to the far plane.
    Vector3f corners[8];
    GetFrustumPoints(view.clipToWorld, corners);
    Vector3f a, b;
    // Corner 0 is (-1, -1) in device space: on the left and bottom planes.
    a = corners[0];
    b = corners[4];
    const Vector3f along = Normalize(b - a);
    Plane plane;
    EXPECT_FALSE(AddShadowCasterCullPlane(false, view.planes, view.clipToWorld, Vector3f::zero, 1.0f, kShadowDistance / kCasterCameraFar,
                                          kPlaneFrustumLeft, kPlaneFrustumBottom, kPlaneFrustumFar, kLightDirectional, along, plane));
    EXPECT_TRUE(AddShadowCasterCullPlane(false, view.planes, view.clipToWorld, Vector3f::zero, 1.0f, kShadowDistance / kCasterCameraFar,
                                         kPlaneFrustumLeft, kPlaneFrustumBottom, kPlaneFrustumFar, kLightDirectional,
                                         Normalize(along + Vector3f(0, 0.2f, 0)), plane));
    // The plane holds the edge.
    EXPECT_NEAR(0.0f, plane.GetDistanceToPoint(a), 1e-3f);
    EXPECT_NEAR(0.0f, plane.GetDistanceToPoint(a + (b - a) * (kShadowDistance / kCasterCameraFar)), 1e-2f);
}

TEST(ShadowCasterVolume, PlanesAfterTheTenthAreDropped)
{
    const TestView view;
    // Planes made up to face a directional light in the pattern left, right,
    // near facing and the rest not: 3 planes + 4 side + 2 near + 2 far edges = 11.
    const Vector3f l = Normalize(Vector3f(0.3f, 0.5f, 0.8f));
    Plane planes[6];
    const bool facing[6] = {true, true, false, false, true, false};
    for (int i = 0; i < 6; ++i)
        planes[i] = Plane(facing[i] ? -l : l, static_cast<float>(i));
    ShadowCasterCull volume;
    CalculateShadowCasterCull(false, planes, view.clipToWorld, Vector3f::zero, 1.0f, 0.4f, kLightDirectional, l, volume, nullptr);
    ASSERT_EQ(10, volume.count);
    EXPECT_TRUE(SamePlane(planes[0], volume.planes[0]));
    EXPECT_TRUE(SamePlane(planes[1], volume.planes[1]));
    EXPECT_TRUE(SamePlane(planes[4], volume.planes[2]));
    // The last one kept is the first far edge (far plane and the left side); the second far edge is dropped.
    Plane firstFar, secondFar;
    ASSERT_TRUE(AddShadowCasterCullPlane(false, planes, view.clipToWorld, Vector3f::zero, 1.0f, 0.4f, kPlaneFrustumFar, kPlaneFrustumLeft,
                                         kPlaneFrustumBottom, kLightDirectional, l, firstFar));
    ASSERT_TRUE(AddShadowCasterCullPlane(false, planes, view.clipToWorld, Vector3f::zero, 1.0f, 0.4f, kPlaneFrustumFar, kPlaneFrustumRight,
                                         kPlaneFrustumTop, kLightDirectional, l, secondFar));
    EXPECT_TRUE(SamePlane(firstFar, volume.planes[9]));
    EXPECT_FALSE(HasPlane(volume, secondFar));
}

namespace
{
// Boxes scattered around the view, every one a caster; culled for one light
// through the real jobs.
struct CasterScene
{
    explicit CasterScene(int count, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto in = [&](float a, float b) { return a + (b - a) * unit(random); };
        nodes.resize(static_cast<size_t>(count));
        boxes.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            nodes[i].renderer = &owner;
            boxes[i] = AABB(Vector3f(in(-80, 80), in(-40, 80), in(-40, 90)), Vector3f(in(0.1f, 2.0f), in(0.1f, 2.0f), in(0.1f, 2.0f)));
        }
    }

    std::vector<int> Cull(Light& light, const Vector3f& lightPosition)
    {
        const TestView view;
        CullResults results;
        RendererCullData data[kVisibleListCount];
        data[kDynamicRenderers].nodes = nodes.data();
        data[kDynamicRenderers].bounds = boxes.data();
        data[kDynamicRenderers].rendererCount = nodes.size();
        results.Init(nullptr, data);
        results.sceneCullParameters.renderPath = 1;
        ShadowCullData* cull = ORVIK_NEW(ShadowCullData, kMemTempAlloc)();
        cull->clipToWorld = view.clipToWorld;
        cull->cullWorldToClip = cull->cameraWorldToClip = view.worldToClip;
        cull->viewDir = Vector3f(0, 0, 1);
        cull->projectionNear = kCasterCameraNear;
        cull->projectionFar = kCasterCameraFar;
        cull->shadowDistance = kShadowDistance;
        cull->farPlaneScale = kShadowDistance / kCasterCameraFar;
        for (int i = 0; i < 6; ++i)
            cull->shadowCullPlanes[i] = cull->cameraCullPlanes[i] = view.planes[i];
        cull->sceneCullParameters = &results.sceneCullParameters;
        results.shadowCullData = cull;

        ActiveLight active;
        active.light = &light;
        active.lightType = light.GetType();
        active.boundingSphere = Sphere(lightPosition, light.GetRange());
        results.activeLights.lights.push_back(active);
        results.shadowedLights.push_back(ShadowedLight());
        results.shadowedLights[0].activeLightIndex = 0;
        if (light.GetType() == kLightDirectional)
            CullDirectionalShadowCasters(1, results.sceneCullParameters, results);
        else
            CullLocalLightShadowCasters(0, 1, false, results);
        SyncFenceCullResults(results);
        const IndexList& kept = results.shadowedLights[0].casterOutput.visible[kDynamicRenderers];
        return std::vector<int>(kept.indices, kept.indices + kept.size);
    }

    // Some sampled point of the box, carried away from the light by up to
    // the shadow distance, lies well inside the shadowed view.
    // The point and its distances are spelled out component by component, as
    // Vector3f and Plane compute them, and the plane that rejected the last
    // point is tried first: the same answer for the same points, with far
    // fewer calls in an unoptimised build.
    bool CanShade(int i, const Vector3f& lightVector, bool directional) const
    {
        float distances[81];
        for (int step = 0; step <= 80; ++step)
            distances[step] = kShadowDistance * step / 80.0f;
        int rejecting = 0;
        const AABB& box = boxes[i];
        for (int x = -1; x <= 1; ++x)
            for (int y = -1; y <= 1; ++y)
                for (int z = -1; z <= 1; ++z)
                {
                    const Vector3f p = box.m_Center + Scale(box.m_Extent, Vector3f(float(x), float(y), float(z)));
                    const Vector3f away = directional ? lightVector : Normalize(p - lightVector);
                    for (float t : distances)
                    {
                        const float qx = p.x + away.x * t, qy = p.y + away.y * t, qz = p.z + away.z * t;
                        bool inside = true;
                        for (int k = 0; k < 6 && inside; ++k)
                        {
                            const int plane = (rejecting + k) % 6;
                            const Plane& pl = shadedView.planes[plane];
                            if (pl.normal.x * qx + pl.normal.y * qy + pl.normal.z * qz + pl.distance < 1e-2f)
                            {
                                inside = false;
                                rejecting = plane;
                            }
                        }
                        if (inside)
                            return true;
                    }
                }
        return false;
    }

    const TestView shadedView;
    LitNodeOwner owner;
    std::vector<SceneNode> nodes;
    std::vector<AABB> boxes;
};
} // namespace

TEST(ShadowCasterCulling, KeepsEveryCasterThatCanShadeTheViewOnAnyWorkerCount)
{
    LightTestScope scope;
    // Three caster jobs or more.
    CasterScene scene(12500, 61);
    struct Case
    {
        int type;
        Vector3f position;
        Quaternionf rotation;
    };
    const Case cases[] = {
        {kLightDirectional, Vector3f::zero, AxisAngleToQuaternion(Normalize(Vector3f(1, 0.3f, 0)), 0.9f)},
        {kLightDirectional, Vector3f::zero, AxisAngleToQuaternion(Vector3f(0, 1, 0), 2.6f)},
        {kLightPoint, Vector3f(5, 10, 20), Quaternionf::identity()},
    };
    for (const Case& c : cases)
    {
        Light& light = scope.MakeLight(c.type, c.position, c.rotation);
        light.SetRange(1000.0f);
        light.SetShadows(1);
        const Vector3f lightVector = c.type == kLightDirectional ? RotateVectorByQuat(c.rotation, Vector3f(0, 0, 1)) : c.position;
        std::vector<int> first;
        for (int workers : {0, 1, 7})
        {
            ShadowWorkerScope jobs(workers);
            const std::vector<int> kept = scene.Cull(light, c.position);
            if (workers == 0)
                first = kept;
            else
                EXPECT_TRUE(first == kept) << "different with " << workers << " workers";
        }
        ASSERT_TRUE(std::is_sorted(first.begin(), first.end()));
        std::vector<char> isKept(scene.boxes.size(), 0);
        for (int i : first)
            isKept[i] = 1;
        int shading = 0;
        for (int i = 0; i < static_cast<int>(scene.boxes.size()); ++i)
        {
            if (!scene.CanShade(i, lightVector, c.type == kLightDirectional))
                continue;
            ++shading;
            EXPECT_TRUE(isKept[i]) << "box " << i << " can shade the view but was culled (light type " << c.type << ")";
        }
        // The volume does cull: far fewer kept than boxes.
        EXPECT_GT(shading, 100);
        EXPECT_LT(first.size(), scene.boxes.size() * 3 / 4);
    }
}

TEST(ShadowCasterCulling, CasterRulesStillApply)
{
    LightTestScope scope;
    CasterScene scene(64, 5);
    for (int i = 0; i < 64; ++i)
        scene.boxes[i] = AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    LitNodeOwner silent;
    silent.SetShadowCastingMode(kShadowCastingOff);
    scene.nodes[3].renderer = &silent;
    scene.nodes[7].layer = 4;
    Light& light = scope.MakeLight(kLightDirectional, Vector3f::zero, AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.2f));
    light.SetShadows(1);
    light.SetCullingMask(~(1u << 4));
    const std::vector<int> kept = scene.Cull(light, Vector3f::zero);
    EXPECT_EQ(62u, kept.size());
    EXPECT_TRUE(std::find(kept.begin(), kept.end(), 3) == kept.end());
    EXPECT_TRUE(std::find(kept.begin(), kept.end(), 7) == kept.end());
}

namespace
{
// A quality level of the shadow projection.
struct ProjectionScope : ScopedQualityLevel
{
    explicit ProjectionScope(int projection) { Level().shadowProjection = projection; }
};

ShadowCullData MakeCascadeCullData(const TestView& view)
{
    ShadowCullData data;
    data.clipToWorld = view.clipToWorld;
    data.projectionNear = kCasterCameraNear;
    data.projectionFar = kCasterCameraFar;
    data.shadowDistance = kShadowDistance;
    for (int i = 0; i < 6; ++i)
        data.shadowCullPlanes[i] = view.planes[i];
    return data;
}
} // namespace

TEST(ShadowCascades, CloseFitWithOneCascadeChangesNothing)
{
    ProjectionScope fit(kShadowProjCloseFit);
    const TestView view;
    const ShadowCullData data = MakeCascadeCullData(view);
    AABB far(Vector3f(500, 500, -500), Vector3f(1, 1, 1));
    dynamic_array<ShadowCasterData> casters(kMemTempAlloc);
    casters.push_back(ShadowCasterData());
    casters[0].worldAABB = &far;
    casters[0].visibleCascades = 1;
    ShadowCascadeInfo cascades[4];
    cascades[0].enabled = true;
    CullDirectionalCascades(casters, cascades, 1, Quaternionf::identity(), Vector3f(0, -1, 0), data);
    EXPECT_EQ(1, casters[0].visibleCascades);
}

TEST(ShadowCascades, StableFitKeepsOnlyTheCascadesWhoseCircleHoldsTheCaster)
{
    ProjectionScope fit(kShadowProjStableFit);
    const TestView view;
    const ShadowCullData data = MakeCascadeCullData(view);
    ShadowCascadeInfo cascades[4];
    const float splits[5] = {kCasterCameraNear, 3.0f, 8.0f, 18.0f, kShadowDistance};
    const float radii[4] = {2.0f, 4.0f, 8.0f, 30.0f};
    for (int i = 0; i < 4; ++i)
    {
        cascades[i].enabled = true;
        cascades[i].outerSphereCenter = Vector3f(0, 0, (splits[i] + splits[i + 1]) * 0.5f);
        cascades[i].outerSphereRadius = radii[i];
        cascades[i].minViewDistance = splits[i];
        cascades[i].maxViewDistance = splits[i + 1];
    }
    // Light straight down the view's -y axis: its light-space x and y are world x and z.
    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f);
    const Vector3f direction = RotateVectorByQuat(rotation, Vector3f(0, 0, 1));
    // Inside cascade 3's circle only, and inside the view near its far end.
    AABB inThree(Vector3f(12, 0, 30), Vector3f(0.5f, 0.5f, 0.5f));
    AABB inZero(Vector3f(0, 0, 1.5f), Vector3f(0.2f, 0.2f, 0.2f));
    dynamic_array<ShadowCasterData> casters(kMemTempAlloc);
    casters.resize_initialized(2, ShadowCasterData());
    casters[0].worldAABB = &inThree;
    casters[1].worldAABB = &inZero;
    CullDirectionalCascades(casters, cascades, 4, rotation, direction, data);
    EXPECT_EQ(0, casters[0].visibleCascades & 7);
    EXPECT_NE(0, casters[1].visibleCascades & 1);
}

TEST(ShadowCullData, ObliqueCameraCullsAgainstItsRegularFrustum)
{
    CameraTestScope scope;
    Camera& camera = scope.MakeCamera(Vector3f(0, 1, -5));
    SceneCullingParameters parameters;
    ShadowCullData regular;
    SetupShadowCullData(camera, camera.GetPosition(), nullptr, -1, parameters, regular);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(regular.cameraWorldToClip[i], regular.cullWorldToClip[i]);

    // An oblique near plane: the clip plane tilted in camera space.
    Matrix4x4f projection = camera.GetProjectionMatrix();
    const Vector4f c(0.0f, 0.4f, -1.0f, -1.0f);
    Matrix4x4f inverse;
    InvertMatrix4x4_Full(projection.GetPtr(), inverse.GetPtr());
    const Vector4f q = inverse.MultiplyVector4(Vector4f(c.x > 0 ? 1.0f : -1.0f, c.y > 0 ? 1.0f : -1.0f, 1.0f, 1.0f));
    const float scale = 2.0f / (c.x * q.x + c.y * q.y + c.z * q.z + c.w * q.w);
    projection.Get(2, 0) = c.x * scale;
    projection.Get(2, 1) = c.y * scale;
    projection.Get(2, 2) = c.z * scale + 1.0f;
    projection.Get(2, 3) = c.w * scale;
    camera.SetProjectionMatrix(projection);
    ShadowCullData oblique;
    SetupShadowCullData(camera, camera.GetPosition(), nullptr, -1, parameters, oblique);
    Matrix4x4f implicit;
    camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), implicit);
    const Matrix4x4f expected = implicit * camera.GetWorldToCameraMatrix();
    bool differsFromCamera = false;
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(expected[i], oblique.cullWorldToClip[i], 1e-5f) << i;
        differsFromCamera |= std::fabs(oblique.cameraWorldToClip[i] - oblique.cullWorldToClip[i]) > 1e-3f;
    }
    EXPECT_TRUE(differsFromCamera);
}

TEST(ShadowCullData, ShadowsFadeOverTheLastFifthOfTheDistance)
{
    CameraTestScope scope;
    Camera& camera = scope.MakeCamera();
    Vector4f fade;
    CalculateLightShadowFade(camera, 0.75f, 50.0f, 50.0f, fade);
    EXPECT_FLOAT_EQ(0.25f, fade.x);
    EXPECT_FLOAT_EQ(camera.GetFar() / 50.0f, fade.y);
    // The fade is 0 until 40 and reaches 1 at 50.
    EXPECT_NEAR(0.0f, 40.0f * fade.z + fade.w, 1e-5f);
    EXPECT_NEAR(0.5f, 45.0f * fade.z + fade.w, 1e-5f);
    EXPECT_NEAR(1.0f, 50.0f * fade.z + fade.w, 1e-5f);
    CalculateLightShadowFade(camera, 1.0f, 50.0f, 0.0f, fade);
    EXPECT_TRUE(std::isinf(fade.y));
    EXPECT_EQ(0.0f, fade.z);
    EXPECT_EQ(1.0f, fade.w);
}

TEST(ShadowCullData, ShadowDistanceThatIsNotFinitePositiveMeansNoShadows)
{
    CameraTestScope scope;
    Camera& camera = scope.MakeCamera();
    // Without quality settings there is no shadow distance either.
    EXPECT_EQ(0.0f, camera.CalculateShadowDistance());
    ScopedQualityLevel quality;
    for (float d : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), -3.0f})
    {
        quality.Level().shadowDistance = d;
        EXPECT_EQ(0.0f, camera.CalculateShadowDistance()) << d;
    }
    quality.Level().shadowDistance = std::numeric_limits<float>::infinity();
    EXPECT_EQ(0.0f, camera.CalculateShadowDistance());
    quality.Level().shadowDistance = 20.0f;
    EXPECT_EQ(20.0f, camera.CalculateShadowDistance());
    // The far plane bounds it.
    quality.Level().shadowDistance = 2.0f * camera.GetFar();
    EXPECT_EQ(camera.GetFar(), camera.CalculateShadowDistance());
}

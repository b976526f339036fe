/*
 * Turns the scene's lights into the ordered list a camera renders with, then finds, for visible
 * objects, the lights that reach them, sorted by importance. CullLights filters candidates on the
 * calling thread, lists directional lights at once and leaves spot and point lights to jobs, whose
 * results are appended once their fence completes. The list runs directional, on-screen spot,
 * on-screen point, off-screen spot, off-screen point, and the counts in ActiveLights mark the
 * borders; AppendNodeLights tells a light's kind from its index. CullAllPerObjectLights needs the
 * finished list; its jobs build one packed light array with an offset per node.
 */
#include "Runtime/Camera/LightCulling.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const float kMinLightIntensity = 0.001f;
// Besides the smallest block a local light job gets, this is the first reserve of the candidate
// arrays in CullLights.
const int kMinLightsPerJob = 16;

float Luminance(const ColorRGBAf& c)
{
    // The weights add up to 1, so white of value 1 gives 1 and pure green of value 1 gives 0.59.
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

float ActiveLightIntensity(const Light& light)
{
    return Luminance(light.GetColor()) * light.GetIntensity();
}

// Yields 0 for a light that is not lightmapped, 1 for a lightmapped one in mode 1 and 2 for the
// rest, area lights included. FindActiveLights drops exactly the lights that would yield 2, so
// entries of the active list hold 0 or 1.
int LightmappingForRender(const Light& light)
{
    if (light.GetType() == kLightArea)
        return 2;
    if (light.GetActuallyLightmapped())
        return light.GetLightmapping() == 1 ? 1 : 2;
    return 0;
}

// Lightmapped lights light in real time only in lightmapping mode 1.
bool IsBakedOnly(const Light& light)
{
    return light.GetActuallyLightmapped() && light.GetLightmapping() != 1;
}

// Picks the brightest light, with shadows weighing sixteenfold: a shadowed light of intensity 1
// scores 16 and beats an unshadowed one of 10. Returns null for an empty list or when every light
// is marked not important.
const Light* FindMainLight(const Light* const* lights, size_t count)
{
    const Light* best = nullptr;
    float bestBrightness = -1.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const Light& light = *lights[i];
        if (light.GetRenderMode() == kLightRenderModeNotImportant)
            continue;
        float brightness = ActiveLightIntensity(light);
        if (light.GetShadows() != 0)
            brightness *= 16.0f;
        // The null test lets the first eligible light in whatever its brightness; the strict
        // comparison keeps the earlier light on a tie, so list order decides.
        if (best == nullptr || brightness > bestBrightness)
        {
            best = &light;
            bestBrightness = brightness;
        }
    }
    return best;
}

// A directional light has no position to test, so it counts as visible, inside the shadow range
// and covering the whole screen. AddShadowedLight then depends on its shadow setting alone.
void SetupActiveDirectionalLight(const Light& light, ActiveLight& out)
{
    out = ActiveLight();
    out.light = &light;
    out.insideShadowRange = true;
    out.isVisible = true;
    out.boundingBox = AABB(Vector3f::zero, Vector3f::infinityVec);
    out.lightmappingForRender = LightmappingForRender(light);
    out.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    out.cullingMask = light.GetCullingMask();
    out.hasCookie = light.GetCookie() != nullptr;
    out.lightRenderMode = light.GetRenderMode();
    out.lightType = light.GetType();
    out.isOffscreen = false;
    out.fade = 1.0f;
    out.intensity = ActiveLightIntensity(light);
}

// Expects an empty list, since numDirLights is taken from the list's size at the end. When
// hasMainLight is set, the main light is entry 0; the others follow in scene order.
void AddDirectionalLights(const Light* const* lights, size_t count, ActiveLights& active)
{
    active.hasShadowedDirectionalLight = false;
    const Light* main = FindMainLight(lights, count);
    if (main != nullptr)
    {
        active.lights.push_back(ActiveLight());
        SetupActiveDirectionalLight(*main, active.lights.back());
    }
    active.hasMainLight = main != nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        // Tested before the main light is skipped, so that its shadows count towards the flag too.
        if (lights[i]->GetShadows() != 0)
            active.hasShadowedDirectionalLight = true;
        // The main light was appended ahead of the loop and must not be listed twice.
        if (lights[i] == main)
            continue;
        active.lights.push_back(ActiveLight());
        SetupActiveDirectionalLight(*lights[i], active.lights.back());
    }
    active.numDirLights = active.lights.size();
}

// The candidates in list order, and how many local ones have shadows. Only
// what the main thread must decide is read here (the filters, the shadow
// count, the cookie, which needs an object lookup); the jobs take each local
// light's sphere and shadow flag from the light itself.
size_t FindActiveLights(const SceneCullingParameters& parameters, dynamic_array<const Light*>& dirLights,
                        dynamic_array<const Light*>& localLights, dynamic_array<uint8_t>& localLightHasCookie)
{
    size_t shadowed = 0;
    for (LightManager::Lights::Node& node : GetLightManager().GetAllLights())
    {
        const Light& light = *node.GetData();
        if (light.GetType() == kLightArea || IsBakedOnly(light))
            continue;
        // One layer in common with the camera is enough to keep the light.
        if ((light.GetCullingMask() & parameters.cullingMask) == 0)
            continue;
        // Written as a negated comparison so that a NaN intensity is rejected too; a plain
        // less-than test would let it through.
        if (!(light.GetIntensity() >= kMinLightIntensity) || !light.IsValidToRender())
            continue;
        switch (light.GetType())
        {
        case kLightDirectional:
            dirLights.push_back(&light);
            break;
        case kLightSpot:
        case kLightPoint:
            localLights.push_back(&light);
            // An upper bound for the shadow records: the jobs may still cull these lights.
            // CullLights reserves from it.
            shadowed += light.GetShadows() != 0 ? 1 : 0;
            // Resolved here: the jobs do not look objects up.
            localLightHasCookie.push_back(light.GetCookie() != nullptr ? 1 : 0);
            break;
        default:
            ErrorStringObject("Unsupported light type", &light);
            break;
        }
    }
    return shadowed;
}

void PrepareLocalLights(LocalLightCullJobData& data, unsigned job, const int* visible, int visibleCount, const int* offscreen,
                        const float* fades, int offscreenCount);

// Local light jobs: each finds the spheres of its range, writes its window of
// the visible and off-screen lists and sets up the active lights it keeps.
void FrustumAndOcculusionCullLocalLightsJob(void* userData, unsigned index)
{
    LocalLightCullJobData& data = *static_cast<LocalLightCullJobData*>(userData);
    BlockRange& range = data.blockRanges[index];
    const SceneCullingParameters& parameters = *data.parameters;
    // The job's first index also opens its window in the shared arrays for indices, fades, screen
    // bounds and prepared lights. Windows do not overlap, so the jobs write without locks.
    const int start = static_cast<int>(range.startIndex);
    const int end = start + static_cast<int>(range.rangeSize);
    int visibleCount = 0, offscreenCount = 0;
    int* visible = data.visible->indices + start;
    int* offscreen = data.offscreen->indices + start;
    float* fades = data.fades + start;
    for (int i = start; i < end; ++i)
    {
        const Light& light = *data.lights[i];
        const Vector3f& position = light.GetWorldPosition();
        float radius = light.GetRange();
        // The sphere stays centred on the light's position; for a spot light just its radius is
        // scaled.
        if (light.GetType() == kLightSpot)
            radius *= light.GetSpotBoundsFactor();
        const Vector4f sphere(position.x, position.y, position.z, radius);
        data.lightBounds[i] = sphere;
        data.lightShadowFlags[i] = light.GetShadows() != 0 ? 1 : 0;
        const float d = PointDistanceToFrustum(sphere, parameters.cullingPlanes, parameters.cullingPlaneCount);
        const float r = sphere.w;
        // A light is visible when its sphere reaches into the frustum and off-screen when a sphere
        // of twice the radius would. The rest are dropped. No light enters both lists, so together
        // they fit the job's window.
        if (r > d)
            visible[visibleCount++] = i;
        else if (2.0f * r > d)
        {
            // Falls from 1 where the sphere just touches the frustum to 0 at one radius further
            // out. With radius 10 and distance 15 the fade is 1 - 5 / 10 = 0.5.
            fades[offscreenCount] = 1.0f - (d - r) / r;
            offscreen[offscreenCount++] = i;
        }
    }
    // From here rangeSize means the number of visible lights, no longer the block's size. It is
    // read again after the occlusion step, so a smaller count left there is what gets prepared.
    // startIndex must stay as it is, since the later stages find the job's window by it.
    range.rangeSize = static_cast<uint64_t>(visibleCount);
    if (IUmbra* umbra = GetIUmbra())
        umbra->OcclusionCullLocalLights(data, range);
    PrepareLocalLights(data, index, visible, static_cast<int>(range.rangeSize), offscreen, fades, offscreenCount);
}

// Totals of the groups over the jobs, for the ordering.
void FrustumAndOcculusionCullLocalLightsCombineJob(void* userData)
{
    LocalLightCullJobData& data = *static_cast<LocalLightCullJobData*>(userData);
    for (int group = 0; group < kLocalLightGroupCount; ++group)
    {
        int total = 0;
        for (int job = 0; job < data.jobCount; ++job)
            total += data.groupCounts[job][group];
        data.groupTotals[group] = total;
    }
}

// Schedules the local light jobs behind the given fence. With no lights nothing is scheduled, and
// AddActiveLocalLights then works from the jobCount and totals the job data started with. The data
// must outlive the fence, as the jobs hold a pointer to it.
void CullLocalLights(JobFence& fence, const JobFence& dependsOn, LocalLightCullJobData& data, uint64_t lightCount)
{
    if (lightCount == 0)
        return;
    data.jobCount = ConfigureBlockRangesWithMinIndicesPerJob(data.blockRanges, lightCount, kMinLightsPerJob);
    ScheduleJobForEachDependsInternal(fence, FrustumAndOcculusionCullLocalLightsJob, &data, static_cast<uint32_t>(data.jobCount), dependsOn,
                                      FrustumAndOcculusionCullLocalLightsCombineJob);
}

// Fills one prepared entry on a job thread. The cookie flag comes in as an argument because
// looking the cookie up belongs to the main thread. Of the sphere just the centre is used; the
// reach comes from the light's range, without the spot factor applied during culling.
void SetupActiveLocalLight(const LocalLightCullingParameters& parameters, const ShadowCullData& shadowCullData, const Light& light,
                           bool hasCookie, const Matrix4x4f& lightMatrix, const Sphere& sphere, bool onScreen, int lightIndex,
                           const Rectf& rect, float fade, ActiveLight& out)
{
    out = ActiveLight();
    out.light = &light;
    out.isVisible = onScreen;
    out.isOffscreen = !onScreen;
    out.screenRect = rect;
    out.fade = fade;
    out.lightIndex = lightIndex;
    // Per-object culling tests point lights against this sphere and measures attenuation from its
    // centre for spot lights as well.
    out.boundingSphere = Sphere(light.GetWorldPosition(), light.GetRange());
    out.intensity = ActiveLightIntensity(light);
    out.lightmappingForRender = LightmappingForRender(light);
    out.cullingMask = light.GetCullingMask();
    out.hasCookie = hasCookie;
    out.lightRenderMode = light.GetRenderMode();
    out.lightType = light.GetType();

    const float r = light.GetRange();
    // Depth along the view direction, measured from the eye, so it compares directly with the
    // near, far and shadow distances.
    const float z = parameters.eyePlane.GetDistanceToPoint(sphere.GetCenter());
    // Near is pushed out and far pulled in by a tenth of a percent, so a light that barely touches
    // a plane counts as crossing it: near 0.3 becomes 0.3003 and far 1000 becomes 999.
    const float n = shadowCullData.projectionNear * 1.001f;
    const float f = shadowCullData.projectionFar * 0.999f;
    float nearest;
    if (light.GetType() == kLightPoint)
    {
        out.boundingBox = AABB(light.GetWorldPosition(), Vector3f(r, r, r));
        // The widened radius errs towards reporting a crossing. For range 10 at depth 12.8 the
        // test value is 0.1, so a near plane at 0.3 counts as crossed although the sphere itself
        // starts at depth 2.8.
        out.intersectsNear = n >= z - 1.27f * r;
        out.intersectsFar = f <= z + 1.27f * r;
        nearest = z - r;
    }
    else
    {
        SpotLightBounds bounds;
        CalculateSpotLightBounds(r, light.GetCotanHalfSpotAngle(), lightMatrix, bounds);
        // Starting from opposite infinities lets the first point set both limits.
        float zmin = std::numeric_limits<float>::infinity(), zmax = -std::numeric_limits<float>::infinity();
        MinMaxAABB box;
        for (const Vector3f& p : bounds.points)
        {
            const float pz = parameters.eyePlane.GetDistanceToPoint(p);
            zmin = std::min(zmin, pz);
            zmax = std::max(zmax, pz);
            box.Encapsulate(p);
        }
        out.intersectsNear = n >= zmin;
        out.intersectsFar = f <= zmax;
        // Both values are lower limits for the lit depth, so the larger is the tighter one. At
        // depth 20 with range 10 the sphere gives 10, but a cone pointing away from the camera has
        // its tip nearest and gives 20.
        nearest = std::max(z - r, zmin);
        out.boundingBox = AABB(box);
        // A spot light wholly past the far plane is hidden but keeps its entry and its place in
        // the group counts. With isVisible false, AddShadowedLight gives it no shadow record.
        if (parameters.farClip < nearest)
        {
            out.isVisible = false;
            out.screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        }
    }

    if (nearest < shadowCullData.shadowDistance)
    {
        out.insideShadowRange = parameters.shadowsInRange;
        if (out.insideShadowRange)
        {
            if (shadowCullData.useSphereCulling)
            {
                // The light's sphere and the shadow sphere touch while their centres are no
                // further apart than the sum of the radii. Squares are compared to save a root:
                // range 10 and shadow radius 50 keep the light up to 60 units away.
                const float reach = r + shadowCullData.shadowCullRadius;
                if (SqrMagnitude(light.GetWorldPosition() - shadowCullData.shadowCullCenter) > reach * reach)
                    out.insideShadowRange = false;
            }
            else if (!IsObjectWithinShadowRange(shadowCullData, out.boundingBox))
                out.insideShadowRange = false;
        }
    }
    else
        out.insideShadowRange = false;

    // A light in lightmapping mode 1 is drawn in real time just within the shadow range. This must
    // come after the range tests above, which may still clear the flag.
    if (out.lightmappingForRender == 1 && !out.insideShadowRange)
    {
        out.isVisible = false;
        out.screenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

// The light's local-to-world matrix without scale: its cached world-to-local
// matrix is a rotation and a translation, so the inverse is the transposed
// rotation and the light's position.
Matrix4x4f LightMatrix(const Light& light)
{
    const Matrix4x4f& w = light.GetWorldToLocalMatrix();
    Matrix4x4f m;
    m.SetIdentity();
    for (int r = 0; r < 3; ++r)
    {
        // Reading the source with row and column swapped transposes the rotation, which inverts
        // it.
        for (int c = 0; c < 3; ++c)
            m.Get(r, c) = w.Get(c, r);
    }
    const Vector3f& p = light.GetWorldPosition();
    m.Get(0, 3) = p.x;
    m.Get(1, 3) = p.y;
    m.Get(2, 3) = p.z;
    return m;
}

// Sets up the job's kept lights in its range of the prepared lights, group
// after group (in the order of LocalLightGroup), each group in list order:
// the visible lights' rectangles come first, as they decide the groups.
void PrepareLocalLights(LocalLightCullJobData& data, unsigned job, const int* visible, int visibleCount, const int* offscreen,
                        const float* fades, int offscreenCount)
{
    const ShadowCullData& shadowCullData = *data.shadowCullData;
    const int start = static_cast<int>(data.blockRanges[job].startIndex);
    // Indexed by position in the visible list, not by light index; the second pass over the
    // visible lights below reads it the same way.
    LocalLightScreenBounds* screen = data.screenBounds + start;
    // Counted locally: the jobs' counts share lines of the job data.
    int counts[kLocalLightGroupCount] = {};
    for (int k = 0; k < visibleCount; ++k)
    {
        const Light& light = *data.lights[visible[k]];
        const bool spot = light.GetType() == kLightSpot;
        Rectf rect(0.0f, 0.0f, 0.0f, 0.0f);
        int group;
        if (!CalculateLightScreenBounds(shadowCullData, light, LightMatrix(light), rect))
        {
            // No part of it in front of the camera: off-screen with fade 1.
            group = spot ? kNoBoundsSpotGroup : kNoBoundsPointGroup;
            rect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
        }
        else if (!(rect.width > 1e-5f && rect.height > 1e-5f))
            group = kLocalLightGroupCount;
        else
            group = spot ? kVisibleSpotGroup : kVisiblePointGroup;
        screen[k].rect = rect;
        screen[k].group = group;
        if (group != kLocalLightGroupCount)
            ++counts[group];
    }
    for (int k = 0; k < offscreenCount; ++k)
        ++counts[data.lights[offscreen[k]]->GetType() == kLightSpot ? kOffscreenSpotGroup : kOffscreenPointGroup];

    // The counts become write positions, as in a counting sort. With counts 2, 1 and 3 the first
    // three groups start at offsets 0, 2 and 3 of the window, and each light stored moves its
    // group's position on by one. The loops below must sort lights into groups by the same rules
    // as the counting above.
    ActiveLight* next[kLocalLightGroupCount];
    ActiveLight* at = data.prepared + start;
    for (int group = 0; group < kLocalLightGroupCount; ++group)
    {
        next[group] = at;
        at += counts[group];
        data.groupCounts[job][group] = counts[group];
    }
    for (int k = 0; k < visibleCount; ++k)
    {
        const int group = screen[k].group;
        if (group == kLocalLightGroupCount)
            continue;
        const int i = visible[k];
        const Light& light = *data.lights[i];
        const Vector4f& b = data.lightBounds[i];
        // Lights in the two groups without bounds came through the visible list, yet are set up as
        // off-screen, with an empty rectangle and fade 1.
        const bool onScreen = group == kVisibleSpotGroup || group == kVisiblePointGroup;
        SetupActiveLocalLight(data.localParameters, shadowCullData, light, data.lightHasCookie[i] != 0, LightMatrix(light),
                              Sphere(Vector3f(b.x, b.y, b.z), b.w), onScreen, i, screen[k].rect, 1.0f, *next[group]++);
    }
    for (int k = 0; k < offscreenCount; ++k)
    {
        const int i = offscreen[k];
        const Light& light = *data.lights[i];
        const Vector4f& b = data.lightBounds[i];
        const int group = light.GetType() == kLightSpot ? kOffscreenSpotGroup : kOffscreenPointGroup;
        SetupActiveLocalLight(data.localParameters, shadowCullData, light, data.lightHasCookie[i] != 0, LightMatrix(light),
                              Sphere(Vector3f(b.x, b.y, b.z), b.w), false, i, Rectf(0.0f, 0.0f, 0.0f, 0.0f), fades[k], *next[group]++);
    }
}

// Appends the jobs' lights group by group: on-screen spot and point lights,
// then off-screen spot and point lights, those with no part in front of the
// camera after the others of their type; within a group in job order.
void AddActiveLocalLights(const LocalLightCullJobData& data, ActiveLights& active)
{
    // This order must agree with the counts added below: AppendNodeLights derives a light's kind
    // from them. The groups without bounds therefore sit directly behind the off-screen group of
    // their type and are counted with it.
    static const int kOrder[kLocalLightGroupCount] = {kVisibleSpotGroup,  kVisiblePointGroup,   kOffscreenSpotGroup,
                                                      kNoBoundsSpotGroup, kOffscreenPointGroup, kNoBoundsPointGroup};
    for (int group : kOrder)
    {
        for (int job = 0; job < data.jobCount; ++job)
        {
            const int* counts = data.groupCounts[job];
            // The job's window starts where its block did, and its groups lie there in enum order.
            // Summing the counts of the lower groups gives the start of the wanted one, whatever
            // place it has in kOrder.
            const ActiveLight* first = data.prepared + data.blockRanges[job].startIndex;
            for (int earlier = 0; earlier < group; ++earlier)
                first += counts[earlier];
            active.lights.insert(active.lights.end(), first, first + counts[group]);
        }
    }
    active.numSpotLights += static_cast<uint64_t>(data.groupTotals[kVisibleSpotGroup]);
    active.numPointLights += static_cast<uint64_t>(data.groupTotals[kVisiblePointGroup]);
    active.numOffScreenSpotLights += static_cast<uint64_t>(data.groupTotals[kOffscreenSpotGroup] + data.groupTotals[kNoBoundsSpotGroup]);
    active.numOffScreenPointLights += static_cast<uint64_t>(data.groupTotals[kOffscreenPointGroup] + data.groupTotals[kNoBoundsPointGroup]);
}

// Links an active light and its new shadow record both ways: the record holds an index, the light
// holds a pointer. The pointer stays valid just as long as shadowedLights does not reallocate, so
// the caller must reserve enough beforehand.
void AddShadowedLight(CullResults& results, size_t activeIndex)
{
    ActiveLight& active = results.activeLights.lights[activeIndex];
    if (active.insideShadowRange && active.isVisible && active.light->GetShadows() != 0)
    {
        results.shadowedLights.push_back(ShadowedLight());
        results.shadowedLights.back().activeLightIndex = static_cast<int>(activeIndex);
        active.shadowedLight = &results.shadowedLights.back();
    }
    else
        active.shadowedLight = nullptr;
}

// What the cull knows of the camera when no shadow data was set up: taken
// from the culling planes (near plane 4, far plane 5) and matrix.
void ShadowCullDataFromParameters(const SceneCullingParameters& parameters, ShadowCullData& out)
{
    out.cameraWorldToClip = parameters.worldToClipMatrix;
    out.eyePos = parameters.position;
    // With fewer than six planes the view direction, the near and far distances and the plane
    // copies keep their initial values.
    if (parameters.cullingPlaneCount >= 6)
    {
        out.viewDir = parameters.cullingPlanes[4].GetNormal();
        // The planes face into the frustum, so the eye lies behind the near plane and its distance
        // is negative. An eye 0.3 behind it gives -0.3, turned into a near distance of 0.3. The
        // far plane has the eye in front and needs no sign change.
        out.projectionNear = parameters.cullingPlanes[4].GetDistanceToPoint(parameters.position) * -1.0f;
        out.projectionFar = parameters.cullingPlanes[5].GetDistanceToPoint(parameters.position);
        for (int i = 0; i < kPlaneFrustumNum; ++i)
            out.cameraCullPlanes[i] = out.shadowCullPlanes[i] = parameters.cullingPlanes[i];
    }
}
} // namespace

// Tells whether a world-space box reaches the shadowed region. Without sphere culling just the
// last plane is tested, so a box beside or behind the camera still passes.
bool IsObjectWithinShadowRange(const ShadowCullData& shadowCullData, const AABB& bounds)
{
    if (!shadowCullData.useSphereCulling)
    {
        const Plane& far = shadowCullData.shadowCullPlanes[kPlaneFrustumNum - 1];
        const Vector3f& n = far.GetNormal();
        const Vector3f& e = bounds.GetExtent();
        // Half the box's size measured along the plane normal. With normal (0, 0, -1) and extent
        // (1, 2, 3) it is 3, so a box whose centre lies 2 beyond the plane gives -2 + 3 = 1 and
        // still counts as inside.
        const float radius = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
        return far.GetDistanceToPoint(bounds.GetCenter()) + radius >= 0.0f;
    }
    // A centre inside the sphere settles it cheaply; otherwise the box may still reach in with a
    // side or a corner.
    if (SqrMagnitude(bounds.GetCenter() - shadowCullData.shadowCullCenter) <= shadowCullData.shadowCullSquareRadius)
        return true;
    return IntersectAABBSphere(bounds, Sphere(shadowCullData.shadowCullCenter, shadowCullData.shadowCullRadius));
}

// Projects a closed hull around the light, clipped at the near plane, and writes its extent as a
// rectangle in 0 to 1 screen units. When it returns false the projected box was left inverted on
// both axes and the rectangle means nothing; PrepareLocalLights resets it to zero.
bool CalculateLightScreenBounds(const ShadowCullData& shadowCullData, const Light& light, const Matrix4x4f& lightMatrix, Rectf& rect)
{
    // Sized for the larger case, a cube of six faces with four points each. The spot pyramid needs
    // 16: a base of four and four triangles.
    Vector3f points[24];
    int counts[6];
    int polygonCount;
    const float r = light.GetRange();
    if (light.GetType() == kLightPoint)
    {
        const Vector3f c = light.GetWorldPosition();
        Vector3f corners[8];
        // Bits 0, 1 and 2 of the index choose the positive side in x, y and z: corner 5 is (+r,
        // -r, +r) from the centre. The face table below relies on this numbering.
        for (int i = 0; i < 8; ++i)
            corners[i] = c + Vector3f((i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r);
        static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (int f = 0; f < 6; ++f)
        {
            counts[f] = 4;
            for (int k = 0; k < 4; ++k)
                points[f * 4 + k] = corners[kFaces[f][k]];
        }
        polygonCount = 6;
    }
    else
    {
        SpotLightBounds bounds;
        CalculateSpotLightBounds(r, light.GetCotanHalfSpotAngle(), lightMatrix, bounds);
        int at = 0;
        counts[0] = 4;
        // Point 0 is the tip, shared by the four side triangles, and points 1 to 4 are the base.
        // The modulo in the next loop closes the ring, so the last triangle joins points 4 and 1.
        for (int k = 1; k <= 4; ++k)
            points[at++] = bounds.points[k];
        for (int k = 0; k < 4; ++k)
        {
            counts[1 + k] = 3;
            points[at++] = bounds.points[0];
            points[at++] = bounds.points[1 + k];
            points[at++] = bounds.points[1 + (k + 1) % 4];
        }
        polygonCount = 5;
    }
    Plane nearPlane;
    nearPlane.SetNormalAndPosition(shadowCullData.viewDir, shadowCullData.eyePos + shadowCullData.viewDir * shadowCullData.projectionNear);
    // The shift is a ten-thousandth of the plane's own distance value and goes the same way for
    // either sign: 50 becomes 49.995 and -50 becomes -50.005.
    nearPlane.distance -= std::fabs(nearPlane.distance) * 1e-4f;
    MinMaxAABB projected;
    CalcHullBounds(points, counts, polygonCount, nearPlane, shadowCullData.cameraWorldToClip, projected);
    // Clip space runs from -1 to 1. A projected span from -0.5 to 0.5 gives x = 0.25 and width
    // 0.5.
    rect.x = (projected.m_Min.x + 1.0f) * 0.5f;
    rect.y = (projected.m_Min.y + 1.0f) * 0.5f;
    rect.width = (projected.m_Max.x - projected.m_Min.x) * 0.5f;
    rect.height = (projected.m_Max.y - projected.m_Min.y) * 0.5f;
    return projected.m_Max.x >= projected.m_Min.x || projected.m_Max.y >= projected.m_Min.y;
}

// Chooses by the same rule as the main light of a camera, but over the whole scene. With
// onlyRenderable the filters match those of FindActiveLights, except that the culling mask need
// only be non-zero, as there is no camera to compare with. May return null.
Light* FindBrightestDirectionalLight(bool onlyRenderable)
{
    dynamic_array<const Light*> lights(kMemTempAlloc);
    for (LightManager::Lights::Node& node : GetLightManager().GetAllLights())
    {
        const Light& light = *node.GetData();
        if (light.GetType() != kLightDirectional)
            continue;
        if (onlyRenderable && (IsBakedOnly(light) || light.GetCullingMask() == 0 || !(light.GetIntensity() >= kMinLightIntensity) ||
                               !light.IsValidToRender()))
            continue;
        lights.push_back(&light);
    }
    return const_cast<Light*>(FindMainLight(lights.data(), lights.size()));
}

void CullLights(const SceneCullingParameters& parameters, CullResults& results)
{
    ActiveLights& active = results.activeLights;
    // Cleared before the early return, so a scene without lights leaves an empty list and not the
    // previous result.
    active.lights.clear();
    active.ResetCounts();
    LightManager::Lights& all = GetLightManager().GetAllLights();
    if (all.empty())
    {
        active.hasMainLight = false;
        active.hasShadowedDirectionalLight = false;
        return;
    }

    // Declared at function scope because the reference below, and through it the jobs, may use it
    // until the fence completes.
    ShadowCullData fallback;
    if (results.shadowCullData == nullptr)
        ShadowCullDataFromParameters(parameters, fallback);
    const ShadowCullData& shadowCullData = results.shadowCullData != nullptr ? *results.shadowCullData : fallback;

    // Grown as the list is walked: counting it first would cost a walk of its own.
    dynamic_array<const Light*> dirLights(kMemTempAlloc), localLights(kMemTempAlloc);
    dynamic_array<uint8_t> hasCookie(kMemTempAlloc);
    localLights.reserve(kMinLightsPerJob);
    hasCookie.reserve(kMinLightsPerJob);
    const size_t localShadowCandidates = FindActiveLights(parameters, dirLights, localLights, hasCookie);
    // The jobs write the spheres and the shadow flags.
    results.localLightBounds.clear();
    results.localLightBounds.resize_uninitialized(localLights.size());
    dynamic_array<uint8_t> shadowFlags(kMemTempAlloc);
    shadowFlags.resize_uninitialized(localLights.size());

    // Room for every candidate, so appending the jobs' lights later does not reallocate.
    active.lights.reserve(dirLights.size() + localLights.size());
    AddDirectionalLights(dirLights.data(), dirLights.size(), active);

    // Every candidate with shadows may get a shadow record; the active lights
    // point into the array, which must not move.
    size_t shadowCandidates = localShadowCandidates;
    for (const Light* light : dirLights)
        shadowCandidates += light->GetShadows() != 0 ? 1 : 0;
    // Counts the records already present, since the reserve must cover them as well as the new
    // ones.
    results.shadowedLights.reserve(results.shadowedLights.size() + shadowCandidates);
    for (size_t i = 0; i < active.lights.size(); ++i)
        AddShadowedLight(results, i);

    const int localCount = static_cast<int>(localLights.size());
    IndexList visible, offscreen;
    InitIndexList(visible, localCount);
    InitIndexList(offscreen, localCount);
    dynamic_array<float> fades(kMemTempAlloc);
    // The extra element, here and in the two allocations below, keeps the size above zero when
    // there are no local lights.
    fades.resize_uninitialized(static_cast<size_t>(localCount) + 1);
    // Every entry the ordering reads is written by the jobs first: plain storage.
    ActiveLight* prepared =
        static_cast<ActiveLight*>(ORVIK_MALLOC(kMemTempAlloc, sizeof(ActiveLight) * (static_cast<size_t>(localCount) + 1)));
    LocalLightScreenBounds* screenBounds = static_cast<LocalLightScreenBounds*>(
        ORVIK_MALLOC(kMemTempAlloc, sizeof(LocalLightScreenBounds) * (static_cast<size_t>(localCount) + 1)));
    LocalLightCullJobData data;
    data.parameters = &parameters;
    data.lightBounds = results.localLightBounds.data();
    data.lightShadowFlags = shadowFlags.data();
    data.visible = &visible;
    data.offscreen = &offscreen;
    data.fades = fades.data();
    data.lights = localLights.data();
    data.lightHasCookie = hasCookie.data();
    data.shadowCullData = &shadowCullData;
    data.localParameters.eyePlane.SetNormalAndPosition(shadowCullData.viewDir, shadowCullData.eyePos);
    data.localParameters.farClip = shadowCullData.projectionFar;
    // False when the shadow distance ends before the near plane; local lights are then never
    // inside the shadow range.
    data.localParameters.shadowsInRange = shadowCullData.shadowDistance > shadowCullData.projectionNear;
    data.prepared = prepared;
    data.screenBounds = screenBounds;
    JobFence fence;
    CullLocalLights(fence, results.occlusionCullingFence, data, static_cast<uint64_t>(localCount));
    // The directional lights' shadow casters are culled meanwhile.
    const int directionalShadows = static_cast<int>(results.shadowedLights.size());
    if (results.shadowCullData != nullptr)
        CullDirectionalShadowCasters(directionalShadows, parameters, results);
    // Must come before the appending and the frees below: the jobs write to the prepared storage
    // and read objects on this stack frame.
    CompleteFenceInternal(fence);

    AddActiveLocalLights(data, active);
    ORVIK_FREE(kMemTempAlloc, screenBounds);
    ORVIK_FREE(kMemTempAlloc, prepared);
    DestroyIndexList(visible);
    DestroyIndexList(offscreen);

    if (lightsettings::QualityShadows() != 0 && parameters.renderPath != 0)
    {
        // Covers the on-screen spot and point lights, which directly follow the directional ones.
        // Off-screen lights get no shadow record.
        const size_t first = active.numDirLights;
        const size_t end = first + active.numSpotLights + active.numPointLights;
        for (size_t i = first; i < end; ++i)
            AddShadowedLight(results, i);
        if (results.shadowCullData != nullptr && static_cast<int>(results.shadowedLights.size()) > directionalShadows)
            CullLocalLightShadowCasters(directionalShadows, static_cast<int>(results.shadowedLights.size()),
                                        parameters.excludeLightmappedShadowCasters, results);
    }
}

// Per-object lights.

namespace
{
// An index other than the two highest 16-bit values means the renderer has a lightmap. Without
// one, light probes count as baked light too, unless dual lightmaps are on or the render path is
// 0.
bool IsBakedLitRenderer(const BaseRenderer& renderer, int renderPath, bool dualLightmaps)
{
    const UInt16 index = renderer.GetLightmapIndex(kStaticLightmap);
    if (index != 0xFFFE && index != 0xFFFF)
        return true;
    return !dualLightmaps && renderer.GetLightProbeUsage() != 0 && renderPath != 0;
}

// Tests the object's box in its own space against the spot light's frustum. The box stays tight
// there, while the world-space box of a rotated object grows and would let in more lights.
bool SpotIntersectsLocalBox(const ActiveLight& active, const TransformInfo& info)
{
    const Light& light = *active.light;
    const float range = light.GetRange();
    Matrix4x4f projection;
    // The near distance stays above zero: range 5 gives 0.0001 and range 100 gives 0.001, with the
    // change at range 10.
    projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), std::max(1e-5f * range, 1e-4f), range);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    // Applied from right to left: object to world, world to light, z mirrored, then projected.
    // Planes extracted from the product are therefore in object space, like localAABB.
    const Matrix4x4f m = projection * flip * light.GetWorldToLocalMatrix() * info.worldMatrix;
    Plane planes[6];
    ExtractProjectionPlanes(m, planes);
    return IntersectAABBFrustumFull(info.localAABB, planes);
}

// Appends the node's lights and sorts them; returns whether an off-screen light was taken.
bool AppendNodeLights(const VisibleNode& node, const ActiveLights& active, int renderPath, bool dualLightmaps,
                      dynamic_array<CulledLight>& out)
{
    const BaseRenderer& renderer = *node.renderer;
    const TransformInfo& info = node.transformInfo;
    // Masking to five bits keeps the shift within the width of the integer.
    const UInt32 layerBit = 1u << (static_cast<unsigned>(renderer.GetLayer()) & 31u);
    const bool skipLightmapMode1 = IsBakedLitRenderer(renderer, renderPath, dualLightmaps) && !dualLightmaps;
    // The array may already hold the lights of earlier nodes in the same job; sorting starts here
    // and leaves those alone.
    const size_t first = out.size();
    const Vector3f center = info.worldAABB.GetCenter();

    // These running sums turn the counts into index borders. With counts 2, 3, 4, 1 and 1, spots
    // are 2 to 4, points 5 to 8, the off-screen spot is 9 and the off-screen point 10.
    const size_t dirEnd = active.numDirLights;
    const size_t spotEnd = dirEnd + active.numSpotLights;
    const size_t pointEnd = spotEnd + active.numPointLights;
    const size_t offSpotEnd = pointEnd + active.numOffScreenSpotLights;
    const size_t end = std::min<size_t>(offSpotEnd + active.numOffScreenPointLights, active.lights.size());
    size_t afterOnScreen = first;
    for (size_t i = 0; i < end; ++i)
    {
        // Notes how many lights were taken before the first off-screen one, which decides the
        // return value. It must come before the filters, whose continue would skip it.
        if (i == pointEnd)
            afterOnScreen = out.size();
        const ActiveLight& light = active.lights[i];
        if ((light.cullingMask & layerBit) == 0)
            continue;
        if (skipLightmapMode1 && light.lightmappingForRender == 1)
            continue;
        float importance = light.intensity;
        if (i < dirEnd)
        {
            if (light.light->GetShadows() != 0)
                importance *= 16.0f;
        }
        else
        {
            const bool spot = (i >= dirEnd && i < spotEnd) || (i >= pointEnd && i < offSpotEnd);
            if (spot)
            {
                // The cheap world-space test comes first, so the matrix work is done just for
                // lights that pass it. Point lights below follow the same pattern.
                if (!IntersectAABBAABB(info.worldAABB, light.boundingBox) || !SpotIntersectsLocalBox(light, info))
                    continue;
            }
            else if (!IntersectAABBSphere(info.worldAABB, light.boundingSphere) ||
                     !IntersectTransformedAABBSphere(info.localAABB, info.worldMatrix, info.transformType, light.boundingSphere))
                continue;
            importance *= light.light->AttenuateApprox(SqrMagnitude(center - light.boundingSphere.GetCenter()));
        }
        // Added after the scaling, so that distance and shadows do not change the bias of the
        // render mode.
        importance += GetRenderModeSortBias(light.lightRenderMode);
        out.push_back(CulledLight{static_cast<uint32_t>(i), importance});
    }
    // The loop never reached an off-screen index, so the mark moves to the end and the result is
    // false.
    if (end <= pointEnd)
        afterOnScreen = out.size();
    // Highest importance first. The sort is stable, so equal lights keep the order of the active
    // list and the result is the same from run to run.
    std::stable_sort(out.begin() + first, out.end(),
                     [](const CulledLight& a, const CulledLight& b) { return a.sortIntensity > b.sortIntensity; });
    return out.size() > afterOnScreen;
}

bool DualLightmapsMode()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr && settings->GetLightmapsModeLegacy() == LightmapSettings::kDualLightmapsMode;
}

// Shared by the culling, combine and copy steps. It lives on the heap because
// CullAllPerObjectLights returns before the jobs finish; the last step frees it.
struct CullAllPerObjectLightsJobData
{
    // Empty on the paths where every node needs its lights.
    dynamic_array<uint8_t> needsLights{kMemTempJobAlloc};
    VisibleNode* nodes = nullptr;
    const ActiveLights* activeLights = nullptr;
    int renderPath = 1;
    bool dualLightmaps = false;
    dynamic_array<CulledLight>* perObjectLights = nullptr;
    dynamic_array<uint32_t>* perObjectLightOffsets = nullptr;
    dynamic_array<CulledLight> jobLights[kMaximumBlockRangeCount];
    BlockRange blockRanges[kMaximumBlockRangeCount];
    // Where each job's lights go in the output, set by the combine.
    uint32_t jobBases[kMaximumBlockRangeCount] = {};
    int jobCount = 0;
};

void CullAllPerObjectLightsJob(void* userData, unsigned index)
{
    CullAllPerObjectLightsJobData& data = *static_cast<CullAllPerObjectLightsJobData*>(userData);
    const BlockRange range = data.blockRanges[index];
    // Filled as a local: the jobs' arrays sit side by side in the job data,
    // and every append would write a line the other jobs read.
    dynamic_array<CulledLight> lights(std::move(data.jobLights[index]));
    uint32_t* offsets = data.perObjectLightOffsets->data();
    VisibleNode* nodes = data.nodes;
    const uint8_t* needsLights = data.needsLights.empty() ? nullptr : data.needsLights.data();
    const ActiveLights& activeLights = *data.activeLights;
    const int renderPath = data.renderPath;
    const bool dualLightmaps = data.dualLightmaps;
    for (uint64_t k = range.startIndex; k < range.startIndex + range.rangeSize; ++k)
    {
        // Relative to this job's own list for now; CopyPerObjectLightsJob adds the job's base. A
        // skipped node still gets an offset, equal to that of the next node, and so an empty list.
        offsets[k] = static_cast<uint32_t>(lights.size());
        VisibleNode& node = nodes[k];
        if (needsLights != nullptr && needsLights[k] == 0)
        {
            node.hasOffscreenLights = false;
            continue;
        }
        node.hasOffscreenLights = AppendNodeLights(node, activeLights, renderPath, dualLightmaps, lights);
    }
    data.jobLights[index] = std::move(lights);
}

// Places the jobs' lists one after the other; the copy jobs move them in.
void CullAllPerObjectLightsCombineJob(void* userData)
{
    CullAllPerObjectLightsJobData& data = *static_cast<CullAllPerObjectLightsJobData*>(userData);
    // Each job's base is the number of lights in the jobs before it. Jobs with 7, 4 and 2 lights
    // get bases 0, 7 and 11, and the total of 13 becomes the closing offset, so node k owns the
    // entries from offset k up to offset k + 1.
    uint32_t total = 0;
    for (int job = 0; job < data.jobCount; ++job)
    {
        data.jobBases[job] = total;
        total += static_cast<uint32_t>(data.jobLights[job].size());
    }
    dynamic_array<CulledLight>& out = *data.perObjectLights;
    out.clear();
    // Left uninitialized because the copy step overwrites the whole range.
    out.resize_uninitialized(total);
    (*data.perObjectLightOffsets)[data.perObjectLightOffsets->size() - 1] = total;
}

// Needs the bases and the output size set by the combine. Each copy job touches just the offsets
// of its block and the output behind its base, so the copies can run side by side. A local offset
// of 3 in a job with base 7 becomes 10.
void CopyPerObjectLightsJob(void* userData, unsigned index)
{
    CullAllPerObjectLightsJobData& data = *static_cast<CullAllPerObjectLightsJobData*>(userData);
    const BlockRange& range = data.blockRanges[index];
    const uint32_t base = data.jobBases[index];
    uint32_t* offsets = data.perObjectLightOffsets->data();
    for (uint64_t k = range.startIndex; k < range.startIndex + range.rangeSize; ++k)
        offsets[k] += base;
    const dynamic_array<CulledLight>& lights = data.jobLights[index];
    std::copy(lights.begin(), lights.end(), data.perObjectLights->data() + base);
}

void FreePerObjectLightsJobData(void* userData)
{
    CullAllPerObjectLightsJobData* data = static_cast<CullAllPerObjectLightsJobData*>(userData);
    ORVIK_DELETE(data, kMemTempJobAlloc);
}

// A single job's list needs no copy jobs.
void PlaceCopyAndFreePerObjectLights(void* userData)
{
    // The order matters: the copy needs the base and the output array from the combine, and the
    // data must live until the copy is done.
    CullAllPerObjectLightsCombineJob(userData);
    CopyPerObjectLightsJob(userData, 0);
    FreePerObjectLightsJobData(userData);
}
} // namespace

// Tells whether a node has to be given a light list. For paths 2 and 3 a single material that
// cannot be drawn by that path is enough; a renderer without materials needs none.
bool NodeNeedsPerObjectLights(const VisibleNode& node, int renderPath)
{
    if (renderPath != 2 && renderPath != 3)
        return true;
    // The shader's sub-shader table counts vertex-lit, lightmapped vertex-lit, forward, pre-pass, deferred.
    const int shaderPath = renderPath == 2 ? 3 : 4;
    const BaseRenderer& renderer = *node.renderer;
    const int count = renderer.GetMaterialCount();
    for (int m = 0; m < count; ++m)
    {
        Material* material = renderer.GetMaterial(m);
        if (material == nullptr)
            material = Material::GetDefault();
        // With neither its own nor a default material there is nothing to judge by, so the node
        // gets its lights.
        if (material == nullptr)
            return true;
        // A queue of 2501 or more gets lights whatever its shader offers; at 2500 the shader still
        // decides.
        if (material->GetActualRenderQueue() > 2500)
            return true;
        Shader* shader = material->GetShader();
        const Kromel::IntShader* runtime = shader != nullptr ? shader->GetShader() : nullptr;
        if (runtime == nullptr || runtime->GetSubShaderIndexForRenderPath(shaderPath) == -1)
            return true;
    }
    return false;
}

// Does for one node, at once on the calling thread, what the jobs do for many. It does not ask
// NodeNeedsPerObjectLights, and the caller supplies the dual lightmap setting.
void CullPerObjectLightsForNode(const VisibleNode& node, const ActiveLights& activeLights, int renderPath, bool dualLightmaps,
                                dynamic_array<CulledLight>& out, bool& hasOffscreenLights)
{
    out.clear();
    hasOffscreenLights = AppendNodeLights(node, activeLights, renderPath, dualLightmaps, out);
}

// Returns once the jobs are scheduled, so the nodes, the active lights and both output arrays must
// stay alive and unmoved until the fence completes. With no nodes or no lights it returns early
// and leaves the fence, the outputs and the nodes' flags as they were.
void CullAllPerObjectLights(JobFence& fence, int renderPath, dynamic_array<VisibleNode>& nodes, ActiveLights& activeLights,
                            dynamic_array<CulledLight>& perObjectLights, dynamic_array<uint32_t>& perObjectLightOffsets)
{
    // Nothing is scheduled without visible nodes or active lights.
    if (nodes.empty() || activeLights.lights.empty())
        return;
    CullAllPerObjectLightsJobData* data = ORVIK_NEW(CullAllPerObjectLightsJobData, kMemTempJobAlloc)();
    data->nodes = nodes.data();
    data->activeLights = &activeLights;
    data->renderPath = renderPath;
    data->dualLightmaps = DualLightmapsMode();
    data->perObjectLights = &perObjectLights;
    data->perObjectLightOffsets = &perObjectLightOffsets;
    const uint64_t nodeCount = nodes.size();
    // The smallest number of nodes per job: 1000 nodes and 20 lights give 20000 / 500 + 1 = 41.
    // The added 1 keeps it from being zero for small scenes.
    const uint64_t perJob = nodeCount * activeLights.lights.size() / 500 + 1;
    data->jobCount = ConfigureBlockRangesWithMinIndicesPerJob(data->blockRanges, nodeCount, perJob);
    // One more than the nodes, for the closing offset that ends the last node's list.
    perObjectLightOffsets.resize_uninitialized(nodeCount + 1);
    // Only the deferred paths leave nodes out, and telling which reads the
    // materials, which must be resolved here.
    if (renderPath == 2 || renderPath == 3)
    {
        data->needsLights.resize_uninitialized(nodeCount);
        for (uint64_t k = 0; k < nodeCount; ++k)
            data->needsLights[k] = NodeNeedsPerObjectLights(nodes[k], renderPath) ? 1 : 0;
    }
    for (int job = 0; job < data->jobCount; ++job)
    {
        // The label is set while the array is empty, so that the reserve already allocates from
        // the job allocator.
        data->jobLights[job].set_memory_label(kMemTempJobAlloc);
        // Room for five lights per node; a job that finds more lets its array grow.
        data->jobLights[job].reserve(data->blockRanges[job].rangeSize * 5);
    }
    if (data->jobCount == 1)
    {
        // The last step frees the data and may have run by the time this call returns, so nothing
        // may touch it afterwards.
        ScheduleJobForEachInternal(fence, CullAllPerObjectLightsJob, data, 1, PlaceCopyAndFreePerObjectLights);
        return;
    }
    // The jobs' lists are copied into place by as many jobs again, once all
    // are placed; the caller's fence stands for the copies.
    JobFence culled;
    ScheduleJobForEachInternal(culled, CullAllPerObjectLightsJob, data, static_cast<uint32_t>(data->jobCount),
                               CullAllPerObjectLightsCombineJob);
    // Waits for the culling jobs and their combine, since the copies read the bases set there. The
    // data is freed after the last copy.
    ScheduleJobForEachDependsInternal(fence, CopyPerObjectLightsJob, data, static_cast<uint32_t>(data->jobCount), culled,
                                      FreePerObjectLightsJobData);
}

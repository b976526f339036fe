/*
 * Finds, for each shadowed light, the renderers that can throw a shadow into the camera's view.
 * SetupShadowCullData records the camera's planes and matrices first; the directional and local
 * entry points then build a volume of planes per light and schedule block jobs over the renderer
 * lists, with a combine job packing each result. With occlusion data, directional lights also get
 * a shadow culler built from what the camera sees. CullDirectionalCascades later narrows a
 * directional light's casters to the cascades they can reach. Job data points into the results,
 * whose shadowed lights must not move until the culling fences are complete.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingLoops.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Jobs/JobSet.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4Kernels.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The side planes in cyclic order around the view: left, bottom, right, top.
const int kCamera4Sides[4] = {kPlaneFrustumLeft, kPlaneFrustumBottom, kPlaneFrustumRight, kPlaneFrustumTop};

// The centre of each frustum plane in normalised device coordinates.
const float kShadowPlaneOffsets[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

// Adding three of these gives a corner of the clip cube: left, bottom and far make (-1, -1, 1).
// The index follows the kPlaneFrustum numbering.
Vector3f ShadowPlaneOffset(int i)
{
    return Vector3f(kShadowPlaneOffsets[i][0], kShadowPlaneOffsets[i][1], kShadowPlaneOffsets[i][2]);
}

// A device point in world space (zero when w is within 1e-7 of 0).
Vector3f ShadowClipToWorld(const Matrix4x4f& clipToWorld, const Vector3f& p)
{
    const Vector4f r = clipToWorld.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
    // Written as a negated comparison so that a NaN w also ends up as zero.
    if (!(std::fabs(r.w) > 1e-7f))
        return Vector3f::zero;
    return Vector3f(r.x / r.w, r.y / r.w, r.z / r.w);
}

// Vectors no longer than 1e-5 become zero instead of unit length, so callers must cope with a zero
// result.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f::zero;
}

Matrix4x4f InverseOf(const Matrix4x4f& m)
{
    Matrix4x4f out;
    // A singular matrix becomes the identity, which keeps later point transforms finite.
    if (!InvertMatrix4x4_Full(m.GetPtr(), out.GetPtr()))
        out.SetIdentity();
    return out;
}

Vector3f LightForward(const Light& light)
{
    if (const Transform* transform = light.QueryTransform())
        return transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    return Vector3f(0.0f, 0.0f, 1.0f);
}

// All four conditions must hold. Area lights never exclude lightmapped casters, whatever the
// parameters say.
bool ExcludeLightmappedCasters(const Light& light, const SceneCullingParameters& parameters)
{
    return light.GetType() != kLightArea && light.GetActuallyLightmapped() && light.GetLightmapping() == 1 &&
           parameters.excludeLightmappedShadowCasters;
}

// Moves every later block's survivors to follow block 0's.
void CompactBlocks(IndexList& output, BlockRange* ranges, int jobCount)
{
    // Block 0 is already in place, so its size is the starting total; with no blocks the list
    // becomes empty.
    int total = jobCount > 0 ? static_cast<int>(ranges[0].rangeSize) : 0;
    for (int r = 1; r < jobCount; ++r)
    {
        const int count = static_cast<int>(ranges[r].rangeSize);
        const int start = static_cast<int>(ranges[r].startIndex);
        // Source and target can overlap, hence memmove: 100 indices at 256 moved to 200 land on
        // slots 200 to 299.
        if (count > 0 && start != total)
            std::memmove(output.indices + total, output.indices + start, sizeof(int) * static_cast<size_t>(count));
        total += count;
    }
    output.size = total;
}

// The job system passes untyped pointers; these small functions restore the type that was given
// when the job was scheduled. The pointer type at the schedule call and in the cast must stay the
// same.
void DirectionalJobThunk(void* userData, unsigned index)
{
    CullDirectionalShadowCastersJob(static_cast<ShadowCullingJobData*>(userData), index);
}
void DirectionalCombineThunk(void* userData)
{
    CombineDirectionalShadowCasterCullignIndexListsAndDestroyJob(static_cast<ShadowCullingJobData*>(userData));
}
void LocalJobThunk(void* userData, unsigned index)
{
    CullLocalShadowCastersJob(static_cast<LocalShadowCullingJobData*>(userData), index);
}
void LocalCombineThunk(void* userData)
{
    CombineLocalShadowCasterCullignIndexListsAndDestroyJob(static_cast<LocalShadowCullingJobData*>(userData));
}
void CombinedListThunk(void* userData)
{
    GenerateCombinedDynamicVisibleListJob(static_cast<CullResults*>(userData));
}
void ShadowCullerThunk(void* userData)
{
    CreateShadowCullerJob(static_cast<CreateUmbraShadowCullerJobData*>(userData));
}
} // namespace

// Captures what the light passes need from the camera. The camera and the parameters are stored by
// address, so they must outlive the shadow culling.
void SetupShadowCullData(Camera& camera, const Vector3f& eyePos, const void* replacementShader, int replacementTag,
                         SceneCullingParameters& parameters, ShadowCullData& out)
{
    const Rectf rect = camera.GetCameraRect(true);
    const float shadowDistance = camera.CalculateShadowDistance();
    const Matrix4x4f& cameraToWorld = camera.GetCameraToWorldMatrix();

    out.camera = &camera;
    out.eyePos = eyePos;
    // The camera looks along its negative Z axis.
    out.viewDir = NormalizeOrZero(-cameraToWorld.GetAxisZ());
    out.shadowDistance = shadowDistance;
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    // Scales a point on the far clip plane, seen from the eye, back to the shadow distance. With a
    // shadow distance of 50 and a far plane at 1000 the factor is 0.05.
    out.farPlaneScale = out.projectionFar != 0.0f ? shadowDistance / out.projectionFar : 0.0f;
    out.viewWidth = rect.width;
    out.viewHeight = rect.height;
    out.cameraWorldToClip = camera.GetWorldToClipMatrix();
    // CullDirectionalShadowCasters takes its occlusion path only when this is set, so that path
    // stays off until the caller fills it in.
    out.sceneCullingOutput = nullptr;
    out.clipToWorld = InverseOf(out.cameraWorldToClip);

    // A matrix that is not a plain frustum from the eye (an oblique near
    // plane) culls casters against the regular frustum of its clip planes.
    out.cullWorldToClip = out.cameraWorldToClip;
    Vector3f corners[8];
    GetFrustumPoints(out.clipToWorld, corners);
    // In a plain perspective frustum each far corner lies on the ray from the eye through its near
    // corner, far / near times as far away. With near 1 and far 100, a near corner at offset (0.5,
    // 0.5, 1) predicts a far corner at (50, 50, 100).
    const float k = out.projectionNear != 0.0f ? out.projectionFar / out.projectionNear : 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f predicted = eyePos + (corners[i] - eyePos) * k;
        // Both sides are squared, so 0.01 allows an error of 10 percent of the near-to-far edge.
        // An orthographic frustum has parallel sides and generally fails the test too, which also
        // gives it the implicit projection.
        if (SqrMagnitude(predicted - corners[i + 4]) > 0.01f * SqrMagnitude(corners[i + 4] - corners[i]))
        {
            Matrix4x4f projection;
            camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), projection);
            out.cullWorldToClip = projection * camera.GetWorldToCameraMatrix();
            // The inverse has to be replaced together with the matrix, because
            // CalculateShadowCasterCull mixes planes from one with edge points from the other.
            out.clipToWorld = InverseOf(out.cullWorldToClip);
            // One corner off its ray is enough; the replacement does not depend on which corner it
            // was.
            break;
        }
    }

    camera.CalculateFrustumPlanes(out.shadowCullPlanes, out.cullWorldToClip, shadowDistance, out.baseFarDistance, true);
    for (int i = 0; i < kPlaneFrustumNum; ++i)
        out.cameraCullPlanes[i] = out.shadowCullPlanes[i];
    // The two plane sets differ only here: shadowCullPlanes ends at the shadow distance,
    // cameraCullPlanes at the camera's far plane.
    out.cameraCullPlanes[kPlaneFrustumFar].distance = out.baseFarDistance + camera.GetFar();

    out.shadowCullCenter = Vector3f::zero;
    // Remains in place when no sphere is used, making the radius practically unlimited. Its
    // square, 1e30, still fits in a float.
    float radius = 1e15f;
    out.useSphereCulling = CalculateSphericalShadowRange(camera, out.shadowCullCenter, radius);
    out.shadowCullRadius = radius;
    out.shadowCullSquareRadius = radius * radius;

    // The size comes from the destination array, so the camera's array must have at least that
    // many entries.
    std::memcpy(out.layerCullDistances, camera.GetLayerCullDistances(), sizeof(out.layerCullDistances));
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.sceneCullParameters = &parameters;
    out.replacementShader = replacementShader;
    out.replacementTagID = replacementTag;
}

// Fraction of the shadow distance by which the shadow sphere's centre moves ahead of the camera.
// Narrow views push it further: a 60 degree field of view gives 0.4 * (1 - 60 / 180), about 0.27,
// and 180 degrees gives 0.
float CalculateShadowSphereOffset(const Camera& camera)
{
    if (camera.GetOrthographic())
        return 0.4f;
    const float t = 1.0f - camera.GetFov() / 180.0f;
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 0.4f;
    return 0.4f * t;
}

// Returns false for close fit and leaves center and radius as the caller set them, so callers
// store their fallback values there first.
bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& center, float& radius)
{
    if (GetShadowProjection() == kShadowProjCloseFit)
        return false;
    const float d = camera.CalculateShadowDistance();
    const float o = CalculateShadowSphereOffset(camera);
    const Matrix4x4f& cameraToWorld = camera.GetCameraToWorldMatrix();
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    // Offset and radius add up to the shadow distance, so the sphere just touches it straight
    // ahead. With d = 100 and o = 0.27 the centre is 27 ahead and the radius is 73.
    center = camera.GetPosition() + forward * (o * d);
    radius = (1.0f - o) * d;
    return true;
}

// Packs the fade as a line in z and w, so that t * z + w is 0 at the fade start and 1 at the fade
// end. A positive fadeEnd requires a positive shadowDistance, which is used as a divisor.
void CalculateLightShadowFade(const Camera& camera, float shadowStrength, float shadowDistance, float fadeEnd, Vector4f& out)
{
    out.x = 1.0f - shadowStrength;
    if (fadeEnd > 0.0f)
    {
        // The fade takes the last fifth of the shadow distance. With both distances at 100 it
        // starts at 80, so z = 0.05 and w = -4, and a depth of 90 gives 0.5.
        const float fadeStart = fadeEnd - 0.2f * shadowDistance;
        out.y = camera.GetFar() / shadowDistance;
        out.z = 1.0f / (fadeEnd - fadeStart);
        out.w = -fadeStart * out.z;
    }
    else
    {
        // With z = 0 and w = 1 the line is 1 at any finite depth.
        out.y = std::numeric_limits<float>::infinity();
        out.z = 0.0f;
        out.w = 1.0f;
    }
}

void CalculateLightShadowCenterAndType(const Camera& camera, Vector4f& out, float& distance, float& range)
{
    // The two outputs part ways in stable fit: range is overwritten with the sphere radius while
    // distance keeps the full shadow distance. In close fit both stay equal and the centre remains
    // the camera position.
    distance = range = camera.CalculateShadowDistance();
    Vector3f c = camera.GetPosition();
    const bool sphere = CalculateSphericalShadowRange(camera, c, range);
    out = Vector4f(c.x, c.y, c.z, sphere ? 1.0f : 0.0f);
}

// Builds the plane through the frustum edge shared by planes a and b and through the light. Plane
// c must be perpendicular to both; it tells where the edge begins and ends. The result is false
// when no usable plane exists.
bool AddShadowCasterCullPlane(bool orthographic, const Plane* planes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                              float nearScale, float farScale, int a, int b, int c, int lightType, const Vector3f& lightVector, Plane& out)
{
    // The edge runs from the side opposite c to c itself. For left, bottom and far that is (-1,
    // -1, -1) to (-1, -1, 1).
    const Vector3f ends[2] = {ShadowPlaneOffset(a) + ShadowPlaneOffset(b) - ShadowPlaneOffset(c),
                              ShadowPlaneOffset(a) + ShadowPlaneOffset(b) + ShadowPlaneOffset(c)};
    Vector3f p[2];
    for (int i = 0; i < 2; ++i)
    {
        // Perspective edges are then scaled about the eye, near ends by nearScale and far ends by
        // farScale. Parallel orthographic edges do not meet at the eye, so such a scale would
        // shift them sideways and is left out.
        p[i] = ShadowClipToWorld(clipToWorld, ends[i]);
        // The edge ends at the shadow distance, not at the far clip plane.
        if (!orthographic)
            p[i] = eyePos + (p[i] - eyePos) * (ends[i].z < 0.0f ? nearScale : farScale);
    }
    const Vector3f e = p[1] - p[0];
    // Points into the frustum, away from the edge. It decides below which side of the new plane
    // counts as inside.
    const Vector3f inward = planes[a].normal + planes[b].normal;
    if (lightType == kLightDirectional)
    {
        Vector3f n = Cross(NormalizeOrZero(e), lightVector);
        // Both factors have unit length, so this is the sine of the angle between edge and light.
        // Below 0.001 they are nearly parallel, and no single plane is defined by them.
        const float length = Magnitude(n);
        if (length < 0.001f)
            return false;
        n /= length;
        if (Dot(n, inward) < 0.0f)
            n = -n;
        out = Plane(n, -Dot(n, p[0]));
        return true;
    }
    // A local light has a position, so the plane is spanned by the edge and the line from its
    // first end to the light.
    const Vector3f n = NormalizeOrZero(Cross(e, lightVector - p[0]));
    out = Plane(n, -Dot(n, p[0]));
    // Reversing a plane means negating normal and distance together; negating just one would move
    // it.
    if (Dot(n, inward) < 0.0f)
        out = Plane(-out.normal, -out.distance);
    return true;
}

// Stretches the view volume towards the light so that it holds the casters able to shadow
// something visible. It keeps the frustum planes through which light leaves, and closes the opened
// sides with planes along the silhouette edges, where a kept plane meets a dropped one.
void CalculateShadowCasterCull(bool orthographic, const Plane* planes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Vector3f& lightVector, ShadowCasterCull& out,
                               const bool* skipPlane)
{
    static const bool kNoSkip[6] = {};
    const bool* skip = skipPlane != nullptr ? skipPlane : kNoSkip;
    bool facing[6], valid[6];
    out.count = 0;
    // Planes beyond the limit are dropped. That can only enlarge the volume, so a caster may be
    // kept needlessly but none is lost.
    auto append = [&out](const Plane& plane)
    {
        if (out.count < ShadowCasterCull::kMaxPlanes)
            out.planes[out.count++] = plane;
    };
    for (int i = 0; i < kPlaneFrustumNum; ++i)
    {
        const Plane& plane = planes[i];
        valid[i] = true;
        if (lightType == kLightDirectional)
        {
            // Normals point inwards. For light falling along (0, -1, 0), the bottom plane with
            // normal (0, 1, 0) gives -1 and is kept, since nothing below it can shadow the view.
            // The top plane gives 1 and is dropped, so casters above the view survive.
            facing[i] = Dot(plane.normal, lightVector) < 0.0f;
            if (facing[i] && !skip[i])
                append(plane);
            continue;
        }
        // Planes with the light clearly behind them cannot bound its shadows.
        const float s = Dot(plane.normal, lightVector) + plane.distance;
        facing[i] = false;
        if (s > -0.01f)
        {
            facing[i] = true;
            // Within 0.01 the light practically lies on the plane, and a plane through one of its
            // edges and the light would be ill-defined. The frustum plane itself is still used.
            if (s < 0.01f)
                valid[i] = false;
            Plane moved = plane;
            // Pushes the plane outwards until the light lies on it: s = -0.005 raises the distance
            // by 0.005.
            if (s < 0.0f)
                moved.distance -= s;
            if (!skip[i])
                append(moved);
        }
    }
    Plane plane;
    for (int k = 0; k < 4; ++k)
    {
        // The mask wraps the last side back to the first, so top is paired with left. These are
        // the four edges running from near to far.
        const int a = kCamera4Sides[k], b = kCamera4Sides[(k + 1) & 3];
        if (!skip[a] && facing[a] != facing[b] && valid[a] && valid[b] &&
            AddShadowCasterCullPlane(orthographic, planes, clipToWorld, eyePos, nearScale, farScale, a, b, kPlaneFrustumFar, lightType,
                                     lightVector, plane))
            append(plane);
    }
    // The remaining eight edges border the near and far planes. A skipped cap contributes neither
    // its own plane nor planes through its edges.
    for (int cap : {kPlaneFrustumNear, kPlaneFrustumFar})
    {
        if (skip[cap])
            continue;
        for (int k = 0; k < 4; ++k)
        {
            // Neighbours in the cyclic order are perpendicular, so t gives the direction of the
            // edge between the cap and s. Opposite sides would cancel out and collapse the edge.
            const int s = kCamera4Sides[k], t = kCamera4Sides[(k + 1) & 3];
            if (facing[cap] != facing[s] && valid[cap] && valid[s] &&
                AddShadowCasterCullPlane(orthographic, planes, clipToWorld, eyePos, nearScale, farScale, cap, s, t, lightType, lightVector,
                                         plane))
                append(plane);
        }
    }
}

void CalculateShadowCasterCull(bool orthographic, const Plane* planes, const Matrix4x4f& clipToWorld, const Vector3f& eyePos,
                               float nearScale, float farScale, int lightType, const Transform& lightTransform, ShadowCasterCull& out)
{
    // The meaning of the vector depends on the type: a direction for directional lights, a world
    // position for the others.
    const Vector3f lightVector =
        lightType == kLightDirectional ? lightTransform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : lightTransform.GetPosition();
    CalculateShadowCasterCull(orthographic, planes, clipToWorld, eyePos, nearScale, farScale, lightType, lightVector, out, nullptr);
}

// Turns a copy of the camera's parameters into those of one light. The caller must have copied
// them beforehand, since the renderer lists are read here and the culling planes are then
// replaced.
void PrepareParametersCullShadowCasters(const ActiveLight& active, const ShadowCullData& cullData, SceneCullingParameters& parameters,
                                        ShadowedLight& shadowedLight)
{
    CreateCullingOutput(parameters.renderCullData, shadowedLight.casterOutput);
    const Light& light = *active.light;
    const int type = light.GetType();
    const Vector3f lightVector = type == kLightDirectional ? LightForward(light) : light.GetWorldPosition();
    const bool orthographic = cullData.camera != nullptr && cullData.camera->GetOrthographic();
    ShadowCasterCull volume;
    CalculateShadowCasterCull(orthographic, cullData.shadowCullPlanes, cullData.clipToWorld, cullData.eyePos, 1.0f, cullData.farPlaneScale,
                              type, lightVector, volume, nullptr);
    if (cullData.camera != nullptr)
        cullData.camera->CalculateCustomCullingParameters(parameters, volume.planes, volume.count);
    else
        SetCullingPlanes(parameters, volume.planes, volume.count);
    // Stored pointing back towards the light; CreateShadowCullerJob negates it again. Other light
    // types keep the value that was copied in.
    if (type == kLightDirectional)
        parameters.lightDir = -lightVector;
}

// Handles the first count shadowed lights, which must therefore be the directional ones. It
// returns after scheduling; the results are ready when each light's cullingFence completes.
void CullDirectionalShadowCasters(int count, const SceneCullingParameters& cameraParameters, CullResults& results)
{
    if (count <= 0 || cameraParameters.renderPath == 0 || results.shadowCullData == nullptr)
        return;
    const ShadowCullData& cullData = *results.shadowCullData;
    const SceneCullingParameters& source = cullData.sceneCullParameters != nullptr ? *cullData.sceneCullParameters : cameraParameters;
    IUmbra* umbra = GetIUmbra();
    const bool occlusion = cullData.sceneCullingOutput != nullptr && umbra != nullptr && source.umbraTome != nullptr;
    // One combined list serves all the lights of this call. It reads the camera's visible lists
    // and so has to wait for the camera's own culling.
    if (occlusion)
        ScheduleJobDependsInternal(results.shadowCasterCullingFence, CombinedListThunk, &results, results.sceneCullingFence);

    count = std::min<int>(count, static_cast<int>(results.shadowedLights.size()));
    for (int i = 0; i < count; ++i)
    {
        ShadowedLight& shadowed = results.shadowedLights[i];
        const ActiveLight& active = results.activeLights.lights[shadowed.activeLightIndex];
        // A copy per light, because the culling planes written next differ from light to light and
        // the jobs read them later.
        shadowed.parameters = source;
        PrepareParametersCullShadowCasters(active, cullData, shadowed.parameters, shadowed);
        const int lists = CountListsWithValidRendererCount(shadowed.parameters.renderCullData);
        if (lists == 0)
            continue;
        // Stays empty without occlusion, so the caster jobs then have nothing to wait for.
        JobFence culler;
        if (occlusion)
        {
            shadowed.shadowCuller = umbra->CreateShadowCuller();
            CreateUmbraShadowCullerJobData* job =
                static_cast<CreateUmbraShadowCullerJobData*>(ORVIK_MALLOC(kMemTempJobAlloc, sizeof(CreateUmbraShadowCullerJobData)));
            // The memory comes raw from the allocator; placement new gives the fields their
            // defaults before they are assigned.
            new (job) CreateUmbraShadowCullerJobData();
            job->results = &results;
            job->parameters = &shadowed.parameters;
            job->shadowCuller = shadowed.shadowCuller;
            ScheduleJobDependsInternal(culler, ShadowCullerThunk, job, results.shadowCasterCullingFence);
        }
        const Light& light = *active.light;
        // Announces as many jobs as the loop below schedules, because both leave out lists without
        // renderers.
        BeginJobSet(shadowed.cullingFence, static_cast<uint32_t>(lists));
        for (int list = 0; list < kVisibleListCount; ++list)
        {
            const RendererCullData& data = shadowed.parameters.renderCullData[list];
            if (data.rendererCount == 0)
                continue;
            ShadowCullingJobData* job = static_cast<ShadowCullingJobData*>(ORVIK_MALLOC(kMemTempJobAlloc, sizeof(ShadowCullingJobData)));
            new (job) ShadowCullingJobData();
            job->parameters = &shadowed.parameters;
            job->shadowCullData = &cullData;
            job->shadowCuller = occlusion ? shadowed.shadowCuller : nullptr;
            job->light = &light;
            // A caster's layer has to be enabled for the camera as well as for the light.
            job->casterLayerMask = source.cullingMask & light.GetCullingMask();
            job->rendererList = list;
            job->output = &shadowed.casterOutput.visible[list];
            job->jobCount = ConfigureBlockRangesWithMinIndicesPerJob(job->blockRanges, data.rendererCount, kMinShadowCasterIndicesPerJob);
            ScheduleJobForEachJobSetInternal(shadowed.cullingFence, DirectionalJobThunk, job, static_cast<uint32_t>(job->jobCount), culler,
                                             DirectionalCombineThunk);
        }
        EndJobSet(shadowed.cullingFence);
        // Gives up the local handle without waiting. The caster jobs already received it as their
        // dependency.
        ClearFenceWithoutSync(culler);
    }
    ClearFenceWithoutSync(results.shadowCasterCullingFence);
}

// Culls one block of one list for a directional light, from the cheap volume test to the
// per-renderer shadow rules. Survivors stay in the block's slice of the output until the combine
// job packs them.
void CullDirectionalShadowCastersJob(ShadowCullingJobData* data, unsigned blockIndex)
{
    BlockRange& range = data->blockRanges[blockIndex];
    const int start = static_cast<int>(range.startIndex);
    const int count = static_cast<int>(range.rangeSize);
    const SceneCullingParameters& parameters = *data->parameters;
    const RendererCullData& cullData = parameters.renderCullData[data->rendererList];
    IndexList window;
    window.indices = data->output->indices + start;
    window.size = 0;
    window.reservedSize = count;
    // No shadow culler means no kit lookup, and the block falls back to the plane test.
    IUmbra* umbra = data->shadowCuller != nullptr ? GetIUmbra() : nullptr;
    if (umbra != nullptr)
        window.size = umbra->CullShadowCastersWithUmbraThreaded(*data, range, static_cast<int>(blockIndex));
    else
        CullShadowCastersWithoutUmbra(window, parameters, cullData.bounds, start, start + count);
    // The first test looks at bounds or occlusion alone; node data is consulted here, for the
    // indices that are left.
    ProcessIndexListIsNodeVisibleInOut(parameters, cullData.nodes, cullData.bounds, window);
    DirectionalCullContext context;
    context.shadowCullData = data->shadowCullData;
    context.excludeLightmapped = ExcludeLightmappedCasters(*data->light, parameters);
    context.casterLayerMask = data->casterLayerMask;
    CullDirectionalShadows(window, cullData.nodes, cullData.bounds, context);
    if (parameters.cullFunction != nullptr)
        parameters.cullFunction(cullData.nodes, cullData.bounds, window, parameters.cullFunctionUserData);
    // Replaces the input count with the survivor count, which CompactBlocks relies on.
    range.rangeSize = static_cast<uint64_t>(window.size);
}

void CombineDirectionalShadowCasterCullignIndexListsAndDestroyJob(ShadowCullingJobData* data)
{
    CompactBlocks(*data->output, data->blockRanges, data->jobCount);
    // The object was built with placement new, so its destructor is called by hand before the raw
    // memory is released. No job may use the data after this.
    data->~ShadowCullingJobData();
    ORVIK_FREE(kMemTempJobAlloc, data);
}

// Counterpart for the shadowed lights from first up to, but not including, end. Both bounds are
// clamped to the array, so an empty or reversed range schedules nothing.
void CullLocalLightShadowCasters(int first, int end, bool, CullResults& results)
{
    if (results.shadowCullData == nullptr)
        return;
    const ShadowCullData& cullData = *results.shadowCullData;
    end = std::min<int>(end, static_cast<int>(results.shadowedLights.size()));
    for (int i = std::max(first, 0); i < end; ++i)
    {
        ShadowedLight& shadowed = results.shadowedLights[i];
        const ActiveLight& active = results.activeLights.lights[shadowed.activeLightIndex];
        shadowed.parameters = cullData.sceneCullParameters != nullptr ? *cullData.sceneCullParameters : results.sceneCullParameters;
        // Read before the parameters are handed over for modification, so the caster mask rests on
        // the camera's own value.
        const uint32_t cameraMask = shadowed.parameters.cullingMask;
        PrepareParametersCullShadowCasters(active, cullData, shadowed.parameters, shadowed);
        const int lists = CountListsWithValidRendererCount(shadowed.parameters.renderCullData);
        if (lists == 0)
            continue;
        BeginJobSet(shadowed.cullingFence, static_cast<uint32_t>(lists));
        for (int list = 0; list < kVisibleListCount; ++list)
        {
            const RendererCullData& data = shadowed.parameters.renderCullData[list];
            if (data.rendererCount == 0)
                continue;
            LocalShadowCullingJobData* job =
                static_cast<LocalShadowCullingJobData*>(ORVIK_MALLOC(kMemTempJobAlloc, sizeof(LocalShadowCullingJobData)));
            new (job) LocalShadowCullingJobData();
            job->parameters = &shadowed.parameters;
            job->shadowCullData = &cullData;
            job->light = active.light;
            // The sphere is copied into the job data, so the job does not depend on the active
            // light entry for it.
            job->lightSphereCenter = active.boundingSphere.GetCenter();
            job->lightSphereRadius = active.boundingSphere.GetRadius();
            job->casterLayerMask = cameraMask & active.light->GetCullingMask();
            job->rendererList = list;
            job->output = &shadowed.casterOutput.visible[list];
            job->jobCount = ConfigureBlockRangesWithMinIndicesPerJob(job->blockRanges, data.rendererCount, kMinShadowCasterIndicesPerJob);
            // Unlike the directional case there is no shadow culler to wait for; the dependency is
            // the camera's culling fence.
            ScheduleJobForEachJobSetInternal(shadowed.cullingFence, LocalJobThunk, job, static_cast<uint32_t>(job->jobCount),
                                             results.sceneCullingFence, LocalCombineThunk);
        }
        EndJobSet(shadowed.cullingFence);
    }
}

// Culls a block against the light's volume and then against its shape: a cone frustum for spots, a
// sphere for points. Other light types keep what the first two tests left.
void CullLocalShadowCastersJob(LocalShadowCullingJobData* data, unsigned blockIndex)
{
    BlockRange& range = data->blockRanges[blockIndex];
    const int start = static_cast<int>(range.startIndex);
    const int count = static_cast<int>(range.rangeSize);
    const SceneCullingParameters& parameters = *data->parameters;
    const RendererCullData& cullData = parameters.renderCullData[data->rendererList];
    IndexList window;
    window.indices = data->output->indices + start;
    window.size = 0;
    window.reservedSize = count;
    CullShadowCastersWithoutUmbra(window, parameters, cullData.bounds, start, start + count);
    ProcessIndexListIsNodeVisibleInOut(parameters, cullData.nodes, cullData.bounds, window);
    const Light& light = *data->light;
    const bool excludeLightmapped = ExcludeLightmappedCasters(light, parameters);
    if (light.GetType() == kLightSpot)
    {
        SpotCullContext context;
        context.shadowCullData = data->shadowCullData;
        context.excludeLightmapped = excludeLightmapped;
        context.casterLayerMask = data->casterLayerMask;
        // The far end is the light's range, so casters beyond its reach fall outside. The tiny
        // near distance keeps those close to the lamp.
        context.projectionMatrix.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
        Matrix4x4f flip;
        // The light shines along its positive Z axis while the projection looks along negative Z.
        // The flip turns a point 5 units in front of the light from z = 5 into z = -5.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        context.lightMatrix = flip * light.GetWorldToLocalMatrix();
        ExtractProjectionPlanes(context.projectionMatrix * context.lightMatrix, context.spotFrustumPlanes);
        CullSpotShadows(window, cullData.nodes, cullData.bounds, context);
    }
    else if (light.GetType() == kLightPoint)
    {
        PointCullContext context;
        context.shadowCullData = data->shadowCullData;
        context.excludeLightmapped = excludeLightmapped;
        context.casterLayerMask = data->casterLayerMask;
        context.lightSphere = Sphere(data->lightSphereCenter, data->lightSphereRadius);
        CullPointShadows(window, cullData.nodes, cullData.bounds, context);
    }
    range.rangeSize = static_cast<uint64_t>(window.size);
}

void CombineLocalShadowCasterCullignIndexListsAndDestroyJob(LocalShadowCullingJobData* data)
{
    CompactBlocks(*data->output, data->blockRanges, data->jobCount);
    data->~LocalShadowCullingJobData();
    ORVIK_FREE(kMemTempJobAlloc, data);
}

// Merges the visible indices of the lists after the static one into a single numbering, with two
// box corners per renderer. With 10 renderers in list 1, index 3 of list 2 becomes 13 and its
// corners sit at 26 and 27.
void GenerateCombinedDynamicVisibleListJob(CullResults* results)
{
    const SceneCullingParameters& parameters = results->sceneCullParameters;
    size_t visibleTotal = 0, rendererTotal = 0;
    for (int list = 1; list < kVisibleListCount; ++list)
    {
        visibleTotal += static_cast<size_t>(std::max(results->sceneCullingOutput.visible[list].size, 0));
        rendererTotal += parameters.renderCullData[list].rendererCount;
    }
    // Sized exactly and left uninitialized; the loops below must write every element, so their
    // counts have to match these sums.
    results->combinedDynamicVisibleList.resize_uninitialized(visibleTotal);
    results->rendererBoxCorners.resize_uninitialized(rendererTotal * 2);
    size_t at = 0, corner = 0;
    int offset = 0;
    for (int list = 1; list < kVisibleListCount; ++list)
    {
        const IndexList& visible = results->sceneCullingOutput.visible[list];
        for (int k = 0; k < visible.size; ++k)
            results->combinedDynamicVisibleList[at++] = visible[k] + offset;
        const RendererCullData& data = parameters.renderCullData[list];
        // Corners are written for hidden renderers as well. Leaving them out would break the rule
        // that index i finds its corners at 2i and 2i + 1.
        for (uint64_t r = 0; r < data.rendererCount; ++r)
        {
            results->rendererBoxCorners[corner++] = data.bounds[r].m_Center - data.bounds[r].m_Extent;
            results->rendererBoxCorners[corner++] = data.bounds[r].m_Center + data.bounds[r].m_Extent;
        }
        // Advances by the list's full renderer count, not by the visible count, because the
        // indices refer to positions in the full list.
        offset += static_cast<int>(data.rendererCount);
    }
}

// Collects the boxes of the dynamic renderers the camera sees and hands them, with the camera's
// visibility, to the shadow culler. It runs after the combined list is ready and before the
// light's caster jobs.
void CreateShadowCullerJob(CreateUmbraShadowCullerJobData* data)
{
    CullResults& results = *data->results;
    IUmbra* umbra = GetIUmbra();
    if (umbra != nullptr && data->shadowCuller != nullptr)
    {
        dynamic_array<Vector3f> points(kMemTempJobAlloc);
        points.reserve(results.combinedDynamicVisibleList.size() * 2);
        for (int index : results.combinedDynamicVisibleList)
        {
            const size_t c = static_cast<size_t>(index) * 2;
            // An index without a complete corner pair is passed over, which keeps the points in
            // minimum and maximum pairs.
            if (c + 1 >= results.rendererBoxCorners.size())
                continue;
            points.push_back(results.rendererBoxCorners[c]);
            points.push_back(results.rendererBoxCorners[c + 1]);
        }
        const Vector3f direction = -data->parameters->lightDir;
        const Umbra::Visibility* visibility =
            results.sceneCullingOutput.umbraVisibility != nullptr ? results.sceneCullingOutput.umbraVisibility : nullptr;
        // The last argument counts boxes, and a box takes two points.
        umbra->BuildMaskShadowCuller(*data->shadowCuller, visibility, data->parameters, &direction, points.data(),
                                     static_cast<int>(points.size() / 2));
    }
    // Reached with or without a kit, so the job data is released on both paths.
    ORVIK_FREE(kMemTempJobAlloc, data);
}

// Gives each caster a bit mask in which bit i means that it may shadow cascade i. Stable fit
// compares spheres as seen along the light; with several cascades each one's caster volume is
// tested too.
void CullDirectionalCascades(dynamic_array<ShadowCasterData>& casters, const ShadowCascadeInfo* cascades, int count,
                             const Quaternionf& lightRotation, const Vector3f& lightDirection, const ShadowCullData& cullData)
{
    const bool stableFit = GetShadowProjection() == kShadowProjStableFit;
    // A single close-fit cascade leaves nothing to separate, and visibleCascades keeps its earlier
    // value.
    if (!stableFit && count == 1)
        return;
    // Also bounds the fixed arrays below. A count of 0 is treated as 1, so in stable fit at least
    // one cascade entry must exist.
    count = std::clamp(count, 1, kMaxShadowCascades);
    Matrix4x4f rotation;
    QuaternionToMatrix(lightRotation, rotation);
    const Vector3f axisX = rotation.GetAxisX(), axisY = rotation.GetAxisY();
    float sphereX[kMaxShadowCascades] = {}, sphereY[kMaxShadowCascades] = {}, sphereR[kMaxShadowCascades] = {};
    ShadowCasterCull volumes[kMaxShadowCascades];
    const bool orthographic = cullData.camera != nullptr && cullData.camera->GetOrthographic();
    const float cameraNear = cullData.camera != nullptr ? cullData.camera->GetNear() : cullData.projectionNear;
    for (int i = 0; i < count; ++i)
    {
        const ShadowCascadeInfo& cascade = cascades[i];
        if (!cascade.enabled)
            continue;
        if (stableFit)
        {
            // Only the position across the light's direction matters. Depth along the light is
            // ignored because a shadow travels along it.
            sphereX[i] = Dot(axisX, cascade.outerSphereCenter);
            sphereY[i] = Dot(axisY, cascade.outerSphereCenter);
            sphereR[i] = cascade.outerSphereRadius;
        }
        if (count > 1)
        {
            Plane planes[kPlaneFrustumNum];
            std::memcpy(planes, cullData.shadowCullPlanes, sizeof(planes));
            planes[kPlaneFrustumNear].distance += cascade.minViewDistance - cameraNear;
            // Moves the far plane from the shadow distance to the cascade's end: with 100 and 30
            // its distance drops by 70.
            planes[kPlaneFrustumFar].distance += cascade.maxViewDistance - cullData.shadowDistance;
            // The side planes are shared by all cascades and already belong to the light's own
            // volume. The near plane is left out for the first cascade and the far plane for the
            // last.
            bool skip[kPlaneFrustumNum] = {true, true, true, true, i == 0, i == count - 1};
            CalculateShadowCasterCull(orthographic, planes, cullData.clipToWorld, cullData.eyePos,
                                      cullData.projectionNear != 0.0f ? cascade.minViewDistance / cullData.projectionNear : 1.0f,
                                      cullData.projectionFar != 0.0f ? cascade.maxViewDistance / cullData.projectionFar : 1.0f,
                                      kLightDirectional, lightDirection, volumes[i], skip);
        }
    }
    for (ShadowCasterData& caster : casters)
    {
        // Starts with all cascades set: a count of 4 gives 15. The tests only clear bits, and a
        // disabled cascade is not tested, so its bit stays.
        int mask = (1 << count) - 1;
        const AABB& box = *caster.worldAABB;
        if (stableFit)
        {
            const float px = Dot(axisX, box.m_Center), py = Dot(axisY, box.m_Center);
            // Half the box diagonal, the radius of a sphere around the box that holds for any
            // light rotation. Extents (1, 2, 2) give 3.
            const float extent = Magnitude(box.m_Extent);
            for (int i = 0; i < count; ++i)
            {
                if (!cascades[i].enabled)
                    continue;
                // The caster is out once the two circles no longer touch. A cascade radius of 10
                // and an extent of 3 keep it up to 13 away; comparing squares saves the root.
                const float dx = px - sphereX[i], dy = py - sphereY[i], reach = sphereR[i] + extent;
                if (dx * dx + dy * dy > reach * reach)
                    mask &= ~(1 << i);
            }
        }
        if (count > 1)
        {
            for (int i = 0; i < count; ++i)
            {
                // Volumes exist only for enabled cascades, so that test comes first. Cascades
                // already ruled out by the sphere test skip the plane test.
                if (cascades[i].enabled && (mask & (1 << i)) != 0 && !IntersectAABBPlaneBounds(box, volumes[i].planes, volumes[i].count))
                    mask &= ~(1 << i);
            }
        }
        // May be 0, which marks a caster that reaches none of the cascades; it still stays in the
        // array.
        caster.visibleCascades = mask;
    }
}

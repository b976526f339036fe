/*
 * Gives the world-space bounding box of a placed geometry and the first point where a ray meets
 * it. Rays are solved in the geometry's own frame: raycast carries the ray in through the inverse
 * pose, a switch on the type picks the test, and the distance and normal go back out to the world.
 * Boxes, spheres and capsules are solved here, while height fields and meshes are handed to the
 * kit's functions for them. Nothing is kept between calls, so the results depend on the arguments
 * alone.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxExtensions.h"

namespace physx
{
namespace
{
// The half extents of the geometry's box in its own frame, turned into the
// world by the rotation.
PxVec3 WorldExtents(const PxGeometry& geometry, const PxQuat& rotation)
{
    const PxVec3 axes[3] = {rotation.rotate(PxVec3(1, 0, 0)), rotation.rotate(PxVec3(0, 1, 0)), rotation.rotate(PxVec3(0, 0, 1))};
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
    {
        const PxVec3& h = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
        // Each world axis gathers the absolute share of the three turned box axes, which gives the
        // tightest axis-aligned box. Half extents (2, 1, 1) turned 90 degrees about z give (1, 2,
        // 1).
        PxVec3 e;
        for (int i = 0; i < 3; ++i)
            e[i] = std::fabs(axes[0][i]) * h.x + std::fabs(axes[1][i]) * h.y + std::fabs(axes[2][i]) * h.z;
        return e;
    }
    case PxGeometryType::eSPHERE:
    {
        const float r = static_cast<const PxSphereGeometry&>(geometry).radius;
        return PxVec3(r, r, r);
    }
    case PxGeometryType::eCAPSULE:
    {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        PxVec3 e;
        // A capsule is a segment along its local x axis swept by a sphere, so only the turned x
        // axis counts and the radius is added whole on each world axis.
        for (int i = 0; i < 3; ++i)
            e[i] = std::fabs(axes[0][i]) * capsule.halfHeight + capsule.radius;
        return e;
    }
    default:
        return PxVec3();
    }
}

// The nearest entry of a ray into a sphere, in the sphere's frame.
bool RaySphere(const PxVec3& origin, const PxVec3& dir, const PxVec3& centre, float radius, float& t)
{
    // The direction must have unit length: the quadratic's leading factor is taken as 1 and left
    // out. From (-5, 0, 0) along +x towards a unit sphere at the origin, b is -5, c is 24 and the
    // discriminant 1, so t is 5 - 1 = 4.
    const PxVec3 m = origin - centre;
    const float b = m.dot(dir);
    const float c = m.dot(m) - radius * radius;
    if (c <= 0.0f)
    {
        t = 0.0f;
        return true;
    }
    // The origin is outside here, so a positive b means the ray leads away from the sphere and
    // both roots lie behind it.
    if (b > 0.0f)
        return false;
    const float discriminant = b * b - c;
    if (discriminant < 0.0f)
        return false;
    t = -b - std::sqrt(discriminant);
    return true;
}

// Clips the ray against the three pairs of faces and keeps the latest entry and the earliest exit;
// the ray meets the box only while entry comes before exit. With half extents of 1, a ray from
// (-3, 0, 0) along +x enters at 2 and leaves at 4, with normal (-1, 0, 0).
bool RayBox(const PxVec3& origin, const PxVec3& dir, const PxVec3& h, float& t, PxVec3& normal)
{
    float enter = -std::numeric_limits<float>::max(), leave = std::numeric_limits<float>::max();
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i)
    {
        // A ray parallel to these faces can't be divided by its direction. It either lies between
        // them for its whole length, and the axis sets no bound, or misses the box.
        if (std::fabs(dir[i]) < 1e-12f)
        {
            if (origin[i] < -h[i] || origin[i] > h[i])
                return false;
            continue;
        }
        float t0 = (-h[i] - origin[i]) / dir[i], t1 = (h[i] - origin[i]) / dir[i];
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > enter)
        {
            enter = t0;
            enterAxis = i;
        }
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    if (leave < 0.0f)
        return false;
    if (enter <= 0.0f)
    {
        // Starting inside.
        t = 0.0f;
        normal = -dir;
        return true;
    }
    t = enter;
    normal = PxVec3();
    // The normal points against the ray on the axis entered last. enterAxis is set by now, because
    // a positive entry can only come from an axis that was clipped.
    normal[enterAxis] = dir[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

// Takes the nearest of three candidates, the cylinder's side and the two end spheres. The normal
// is worked out once at the end from the closest point of the axis, which suits the side and the
// caps alike.
bool RayCapsule(const PxVec3& origin, const PxVec3& dir, float radius, float halfHeight, float& t, PxVec3& normal)
{
    bool found = false;
    float best = std::numeric_limits<float>::max();
    // The cylinder's side, along X.
    const float a = dir.y * dir.y + dir.z * dir.z;
    const float b = origin.y * dir.y + origin.z * dir.z;
    const float c = origin.y * origin.y + origin.z * origin.z - radius * radius;
    if (c <= 0.0f && std::fabs(origin.x) <= halfHeight)
    {
        t = 0.0f;
        normal = -dir;
        return true;
    }
    if (a > 1e-12f)
    {
        const float discriminant = b * b - a * c;
        if (discriminant >= 0.0f)
        {
            // Only the nearer root is tried, since the far one is where the ray leaves. A hit
            // beyond the segment's ends belongs to a cap and is left to the spheres below.
            const float side = (-b - std::sqrt(discriminant)) / a;
            const float x = origin.x + side * dir.x;
            if (side >= 0.0f && std::fabs(x) <= halfHeight)
            {
                best = side;
                found = true;
            }
        }
    }
    for (float end : {-halfHeight, halfHeight})
    {
        float capT;
        if (RaySphere(origin, dir, PxVec3(end, 0, 0), radius, capT) && capT < best)
        {
            best = capT;
            found = true;
        }
    }
    if (!found)
        return false;
    t = best;
    if (t <= 0.0f)
    {
        normal = -dir;
        return true;
    }
    const PxVec3 point = origin + dir * t;
    // Clamping x to the segment gives a purely radial normal on the side and one from the cap's
    // centre at the ends.
    const PxVec3 axisPoint(std::max(-halfHeight, std::min(halfHeight, point.x)), 0, 0);
    const PxVec3 out = point - axisPoint;
    normal = out * (1.0f / out.magnitude());
    return true;
}
} // namespace

PxBounds3 PxGeometryQuery::getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, float inflation)
{
    if (geometry.getType() == PxGeometryType::eHEIGHTFIELD)
    {
        // The field's box around its centre, which is not the frame's origin.
        const PxHeightFieldGeometry& field = static_cast<const PxHeightFieldGeometry&>(geometry);
        const PxVec3 centre = KitHeightFieldCentre(field);
        const KitHeightField& data = *static_cast<const KitHeightField*>(field.heightField);
        // The heights' span gives the vertical half extent: heights from 100 to 300 at a scale of
        // 0.01 give 1, around a centre at height 2.
        const PxVec3 half(centre.x, 0.5f * static_cast<float>(data.MaxHeight() - data.MinHeight()) * field.heightScale, centre.z);
        const PxVec3 axes[3] = {pose.q.rotate(PxVec3(1, 0, 0)), pose.q.rotate(PxVec3(0, 1, 0)), pose.q.rotate(PxVec3(0, 0, 1))};
        PxVec3 e;
        for (int i = 0; i < 3; ++i)
            e[i] = (std::fabs(axes[0][i]) * half.x + std::fabs(axes[1][i]) * half.y + std::fabs(axes[2][i]) * half.z) * inflation;
        const PxVec3 middle = pose.transform(centre);
        return PxBounds3(middle - e, middle + e);
    }
    if (geometry.getType() == PxGeometryType::eCONVEXMESH || geometry.getType() == PxGeometryType::eTRIANGLEMESH)
    {
        // The mesh's scaled box, which need not be centred on the frame.
        PxVec3 lo, hi;
        KitMeshGeometryBounds(PxGeometryHolder(geometry), lo, hi);
        // Inflation scales the half extents about the box's own middle, so the middle stays where
        // the pose puts it even for a mesh far from its origin.
        const PxVec3 half = (hi - lo) * 0.5f;
        const PxVec3 axes[3] = {pose.q.rotate(PxVec3(1, 0, 0)), pose.q.rotate(PxVec3(0, 1, 0)), pose.q.rotate(PxVec3(0, 0, 1))};
        PxVec3 e;
        for (int i = 0; i < 3; ++i)
            e[i] = (std::fabs(axes[0][i]) * half.x + std::fabs(axes[1][i]) * half.y + std::fabs(axes[2][i]) * half.z) * inflation;
        const PxVec3 middle = pose.transform((lo + hi) * 0.5f);
        return PxBounds3(middle - e, middle + e);
    }
    const PxVec3 extents = WorldExtents(geometry, pose.q) * inflation;
    return PxBounds3(pose.p - extents, pose.p + extents);
}

// Reports at most one hit, the nearest, in rayHits[0], whatever maxHits allows. The return value
// is the number of hits written, and on 0 the buffer is left untouched.
uint32_t PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry, const PxTransform& pose,
                                  float maxDist, uint32_t, uint32_t maxHits, PxRaycastHit* rayHits, bool)
{
    if (maxHits == 0 || rayHits == nullptr)
        return 0;
    // An infinite maxDist passes this check and means a ray without an end; NaN and negative
    // distances are refused.
    if (!origin.isFinite() || !unitDir.isFinite() || !pose.isValid() || std::isnan(maxDist) || maxDist < 0.0f)
    {
        KIT_ERROR(PxErrorCode::eINVALID_PARAMETER, "raycast: the ray, the pose or the distance is not valid.");
        return 0;
    }
    // The pose only turns and moves, so distances along the local ray are also world distances and
    // t needs no conversion on the way out.
    const PxVec3 localOrigin = pose.transformInv(origin);
    const PxVec3 localDir = pose.q.rotateInv(unitDir);
    float t = 0.0f;
    PxVec3 normal;
    uint32_t face = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;
    bool hit = false;
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX:
        hit = RayBox(localOrigin, localDir, static_cast<const PxBoxGeometry&>(geometry).halfExtents, t, normal);
        break;
    case PxGeometryType::eSPHERE:
    {
        const float radius = static_cast<const PxSphereGeometry&>(geometry).radius;
        hit = RaySphere(localOrigin, localDir, PxVec3(), radius, t);
        if (hit)
        {
            const PxVec3 point = localOrigin + localDir * t;
            // A point on the surface lies one radius from the centre, so dividing by the radius
            // gives a unit normal. A ray that starts inside gets its reversed direction instead,
            // as the box and capsule tests also do.
            normal = t > 0.0f ? point * (1.0f / radius) : -localDir;
        }
        break;
    }
    case PxGeometryType::eCAPSULE:
    {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        hit = RayCapsule(localOrigin, localDir, capsule.radius, capsule.halfHeight, t, normal);
        break;
    }
    case PxGeometryType::eHEIGHTFIELD:
        hit = KitRaycastHeightField(static_cast<const PxHeightFieldGeometry&>(geometry), localOrigin, localDir, maxDist, t, normal, face);
        break;
    case PxGeometryType::eCONVEXMESH:
        hit = KitRaycastConvexMesh(static_cast<const PxConvexMeshGeometry&>(geometry), localOrigin, localDir, maxDist, t, normal);
        break;
    case PxGeometryType::eTRIANGLEMESH:
        hit = KitRaycastTriangleMesh(static_cast<const PxTriangleMeshGeometry&>(geometry), localOrigin, localDir, maxDist, t, normal, face,
                                     u, v);
        break;
    default:
        break;
    }
    // The box, sphere and capsule tests don't know the ray's length, so a hit past its end is
    // dropped here.
    if (!hit || t > maxDist)
        return 0;
    PxRaycastHit& out = rayHits[0];
    out.distance = t;
    out.position = origin + unitDir * t;
    out.normal = pose.q.rotate(normal);
    out.faceIndex = face;
    out.u = u;
    out.v = v;
    return 1;
}
} // namespace physx

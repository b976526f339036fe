// Intersection and overlap tests between rays, segments, planes, spheres,
// boxes and triangles. Plain forms report no intersection when volumes only
// touch; the Inclusive forms count touching as intersecting.
#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"

// Two-sided; t in units of the direction's length.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* t);

// Unit direction. t0 is negative when the origin is inside the sphere.
bool IntersectRaySphere(const Ray& ray, const Sphere& sphere);
bool IntersectRaySphere(const Ray& ray, const Sphere& sphere, float* t0, float* t1);

bool IntersectRayAABB(const Ray& ray, const AABB& box);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* tEnter);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* tEnter, float* tExit);

// True for a hit in front of the origin; t is stored unless the ray is parallel.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* t);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f* point);

bool IntersectSphereSphere(const Sphere& a, const Sphere& b);
bool IntersectSphereSphereInclusive(const Sphere& a, const Sphere& b);
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Touching boxes overlap; overlap may be null.
bool IntersectAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB* overlap);
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
bool IntersectAABBSphereInclusive(const AABB& box, const Sphere& sphere);
// The box is given in the local space of the matrix; transformType is its ComputeTransformType.
bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& transform, int transformType, const Sphere& sphere);
bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Box against culling planes: false as soon as one tested plane has the whole
// box on its negative side (n·c + d + ρ < 0), true otherwise.
bool IntersectAABBFrustum(const AABB& box, const Plane* planes, unsigned int mask);
bool IntersectAABBFrustumFull(const AABB& box, const Plane* planes);
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count);
bool TestPlanesAABB(const Plane* planes, int count, const AABB& box);

// Packs planes four at a time (x of four normals, y, z, then four distances;
// 16 floats a group) into packed, which must be 16-byte aligned and hold
// GetOptimizedPlaneCount(count) * 4 floats. A slot past the last plane repeats
// it. Returns count rounded up to a multiple of 4.
inline int GetOptimizedPlaneCount(int count)
{
    return count <= 0 ? 0 : (count + 3) & ~3;
}
int PrepareOptimizedPlanes(const Plane* planes, int count, float* packed);

// Inline: culling calls it for every box of every frame.
inline bool IntersectAABBPlaneBoundsOptimized(const AABB& box, const float* packed, int count)
{
    const int rounded = GetOptimizedPlaneCount(count);
#if defined(__SSE2__)
    // n·c + d + |n|·e in four lanes, in the same operation order as the scalar test.
    const __m128 cx = _mm_set1_ps(box.m_Center.x);
    const __m128 cy = _mm_set1_ps(box.m_Center.y);
    const __m128 cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x);
    const __m128 ey = _mm_set1_ps(box.m_Extent.y);
    const __m128 ez = _mm_set1_ps(box.m_Extent.z);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    for (int group = 0; group < rounded; group += 4)
    {
        const float* p = packed + group * 4;
        const __m128 nx = _mm_load_ps(p);
        const __m128 ny = _mm_load_ps(p + 4);
        const __m128 nz = _mm_load_ps(p + 8);
        const __m128 d = _mm_load_ps(p + 12);
        __m128 dist = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, cx), _mm_mul_ps(ny, cy)), _mm_mul_ps(nz, cz)), d);
        __m128 radius = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_and_ps(nx, absMask), ex), _mm_mul_ps(_mm_and_ps(ny, absMask), ey)),
                                   _mm_mul_ps(_mm_and_ps(nz, absMask), ez));
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(dist, radius), _mm_setzero_ps())) != 0)
            return false;
    }
    return true;
#else
    for (int group = 0; group < rounded; group += 4)
    {
        const float* p = packed + group * 4;
        for (int lane = 0; lane < 4; ++lane)
        {
            float dist = p[lane] * box.m_Center.x + p[4 + lane] * box.m_Center.y + p[8 + lane] * box.m_Center.z + p[12 + lane];
            float radius =
                std::fabs(p[lane]) * box.m_Extent.x + std::fabs(p[4 + lane]) * box.m_Extent.y + std::fabs(p[8 + lane]) * box.m_Extent.z;
            if (dist + radius < 0.0f)
                return false;
        }
    }
    return true;
#endif
}

// The smallest violation among the planes the point lies behind; 0 inside.
float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int count);

// Möller's triangle-triangle test; on a non-coplanar hit start and end get the common segment.
bool IntersectTriTri(const Vector3f& a0, const Vector3f& a1, const Vector3f& a2, const Vector3f& b0, const Vector3f& b1, const Vector3f& b2,
                     Vector3f* start, Vector3f* end, bool* coplanar);

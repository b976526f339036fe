// Frustum and light-volume geometry for culling and shadows: frustum corners,
// frustum slices, bounding spheres, spot light pyramids, polygon clipping and
// the hull that focuses a directional light's shadow.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

// The apex, then the four corners of the far square.
struct SpotLightBounds
{
    Vector3f points[5];
};

// Frustum corners in ring order: the near face counter-clockwise from (-,-), then the far face.
// matrix is the inverse of a view-projection matrix.
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f* frustum);
void GetFrustumPortion(const Vector3f* frustum, float nearSplit, float farSplit, Vector3f* outPortion);
void CalculateBoundingSphereFromFrustumPoints(const Vector3f* points, Vector3f& outCenter, float& outRadius);
// The sphere through four points. Coplanar points have no such sphere: they
// get the sphere around their axis-aligned bounding box instead.
void CalculateSphereFrom4Points(const Vector3f* points, Vector3f& outCenter, float& outRadius);
void CalculateSpotLightBounds(float range, float cotanHalfSpotAngle, const Matrix4x4f& lightMatrix, SpotLightBounds& outBounds);

// Sutherland-Hodgman against one plane, keeping the side with distance ≥ 0.
// out needs room for 2·inCount points; cutPoints receives the crossings and
// cutCount is advanced, not reset, so callers can gather the cut of a hull.
bool ClipPolysByPlane(int inCount, const Vector3f* inPoints, const Plane& plane, int& outCount, Vector3f* outPoints, int& cutCount,
                      Vector3f* cutPoints);

// Limits of the clipping work areas of CalcHullBounds.
enum
{
    kHullMaxClippedVertices = 128,
    kHullMaxCutPoints = 128,
    kHullMaxPolygons = 64,
};

// Clips each polygon (counts[k] points each, one after another in points) by
// plane, projects the kept points by matrix with division by w and grows
// bounds (not reset here); x and y of the result are limited to [-1, 1].
void CalcHullBounds(const Vector3f* points, const int* counts, int polygonCount, const Plane& plane, const Matrix4x4f& matrix,
                    MinMaxAABB& bounds);

// The part of the frustum inside the scene box plus its projection along
// lightDirection onto the box: what can cast shadows into view. Appends to points.
void CalculateFocusedLightHull(const Vector3f* frustum, const Vector3f& lightDirection, const AABB& sceneBounds,
                               dynamic_array<Vector3f>& points);

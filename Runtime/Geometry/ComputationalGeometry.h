// Triangle areas, projected areas of boxes and triangles under a radial
// perspective, and a polygon clipper with a tolerance band.
#pragma once

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// Negative for a counter-clockwise triangle in a y-up frame.
float SignedTriangleArea2D(const Vector2f& a, const Vector2f& b, const Vector2f& c);
// The same over the x and y of three corners.
float SignedTriangleArea2D(const Vector3f* corners);
float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Sum of the xy areas of the six faces of a box given by its corners in bit order.
float CalculateProjectedBoxArea2D(const Vector3f* corners);
// Box area under the radial projection (|p| in place of the depth), so that
// an object's size does not change as it turns about the eye.
float CalculateBoxAreaRadialFrustum(const Vector3f* corners, float fovDegrees, float nearPlane, float farPlane, float scale);
float CalculateBoxAreaRadialFrustum2(const Vector3f* corners, float a, float b, float c);
float CalculateTriangleAreaRadialFrustum(const Vector3f* triangle, float fovDegrees, float nearPlane, float farPlane, float scale);
float CalculateTriangleAreaRadialFrustum2(const Vector3f* triangle, float a, float b, float c);
float CalculateTriangleAreaRotationless(const Vector3f* triangle, float fovDegrees, float factor1, float factor2,
                                        const Vector3f& viewPosition);

// Sutherland-Hodgman with a ±0.001 band in which vertices count as on the
// plane. classes receives each vertex's class (+1, 0, -1); out needs room for
// 2·count vertices. Returns the number of vertices written.
int ClipPolygonAgainstPlane(int count, const Vector3f* in, const Plane& plane, int* classes, Vector3f* out);

// What of an obstacle (an oriented box or capsule) matters to one agent, a
// vertical cylinder: the part inside the agent's height span seen from
// above (a convex hull, or a segment with a radius), its overlap with the
// agent, and the axis-aligned extents of the shapes. Work is in the x-z
// plane; a Vector2f holds x and z. Pure functions, safe in any job.
#pragma once

#include "Runtime/Math/Vector2.h"

enum
{
    kBoxCornerCount = 8,
    // Corners inside the span and two crossings per edge at most.
    kMaxFootprintPoints = 32,
};

// A footprint or its hull; hulls are clockwise (interior on the right),
// starting at the point of smallest x, then smallest z.
struct dtFootprint
{
    Vector2f points[kMaxFootprintPoints];
    int count = 0;
};

void CalcBoxWorldExtents(float* out, const float* extents, const float* xAxis, const float* yAxis, const float* zAxis);
void CalcCapsuleWorldExtents(float* out, const float* extents, const float* xAxis, const float* yAxis, const float* zAxis);
// The radius and the half length of the straight part.
void FitCapsuleToExtents(float* radius, float* halfLength, const float* extents);

// The footprint of the part of a box (its 8 corners, 24 floats) between two
// heights; empty unless exactly 8 corners are given.
void CalculatePointsFromClippedBox(dtFootprint& points, const float* corners, int cornerCount, float yMin, float yMax);
// Orders by x, then z.
bool CompareVertices(const Vector2f& a, const Vector2f& b);
void CalculateConvexHull(dtFootprint& hull, const dtFootprint& points);
// The hull written as (x, yMin, z) triples (kMaxFootprintPoints at most);
// the vertex count.
int CalculateClippedBoxConvexHull(float* out, const float* corners, float yMin, float yMax);
// The hull's vertices (x, z pairs) and its edges pushed outward by expand
// (start x, z, end x, z); the vertex count, 0 below 3.
int CalculateExpandedClippedBoxConvexHull(float* segments, float* vertices, const float* corners, float yMin, float yMax, float expand);
// 0, 1 or 2 points (x, z pairs) and the radius of the capsule's cross
// section between the two heights.
int CalculateClippedCapsule(float* points, float* radius, const float* center, const float* extents, const float* axis, float yMin,
                            float yMax);

bool CircleHullOverlap(float* depth, const Vector2f* hull, int hullCount, const Vector2f& point, float radius);
bool AlignedCylinderOverlapsOrientedBox(float* depth, const float* corners, const float* center, float radius, float yMin, float yMax);
bool AlignedCylinderOverlapsOrientedCapsule(float* depth, const float* center, const float* extents, const float* axis,
                                            const float* cylinderCenter, float radius, float yMin, float yMax);

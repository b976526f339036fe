// The UV distribution metric: the typical ratio of a triangle's world area to
// its texture-coordinate area over one channel of a mesh, robust against
// tiny, degenerate and needle-shaped triangles.
#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Mesh;

// matrix may be null (positions as stored).
float ApproximateUVDistribution(const Matrix4x4f* matrix, const Mesh& mesh, const Vector2f& uvScale, float minUVArea, int uvChannel);
float ApproximateUVDistribution(const Mesh& mesh, int uvChannel);
// The squared product of the matrix's axis scales.
float GetDefaultMetric(const Matrix4x4f& matrix);
// The largest (world length / UV length)^2 over the three edges, an edge
// shorter than 0.001 on either side counting 0.
float EvalTriUVUsingEdgeLen(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector2f& uv0, const Vector2f& uv1,
                            const Vector2f& uv2, float, float);
// Orders floats by decreasing value.
int SortFloatArrayFunction(const float& a, const float& b);

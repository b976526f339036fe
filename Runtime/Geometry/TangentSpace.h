// Per-vertex tangent frames of a triangle mesh from its texture coordinates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// Each frame's columns are the tangent (increasing u), the binormal
// (increasing v) and the normal as given. A mirrored mapping shows as a
// left-handed frame. Triangles whose indices lie outside the vertices are skipped.
void CreateTangentSpaceTangents(const Vector3f* positions, const Vector2f* uvs, const Vector3f* normals, Matrix3x3f* outFrames,
                                size_t vertexCount, const uint32_t* indices, size_t triangleCount);

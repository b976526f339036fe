// Geometric helpers over raw vertex and index arrays: smooth normals, surface
// area, and quads as triangles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

// Area-weighted smooth normals of vertexCount vertices from triangleCount
// triangles (three indices each), written at normalStride bytes apart; a
// vertex no triangle uses gets (0, 0, 0). A triangle with an index not below
// vertexCount is skipped.
void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* indices, int vertexCount, int triangleCount, uint8_t* normals,
                      size_t normalStride);

// Transforms the vertices in place by the matrix, then sums the areas of the
// whole triangles. Indices not below the vertex count end the sum there.
float CalculateSurfaceArea(const Matrix4x4f& matrix, const dynamic_array<uint32_t>& indices, dynamic_array<Vector3f>& vertices);

// Appends (a, b, c) and (a, c, d) for each whole quad (a, b, c, d).
void QuadsToTriangles(const uint16_t* indices, uint32_t count, dynamic_array<uint32_t>& out);

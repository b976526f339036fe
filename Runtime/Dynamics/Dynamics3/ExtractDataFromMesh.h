// A mesh's collision data: its vertex positions welded (equal positions
// merged) and its triangles as one 16-bit index list, strips turned into
// triangles. Refuses meshes without vertex data on the CPU, submeshes
// without indices, other topologies and indices past the vertex count, with
// an error naming the mesh.
#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;

bool ExtractDataFromMesh(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                         dynamic_array<uint16_t>& remap);

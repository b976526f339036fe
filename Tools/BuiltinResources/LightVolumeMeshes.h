// The light-volume meshes of the built-in resources that the deferred paths
// draw lights with: "icosahedron.fbx" (a coarse sphere), "icosphere.fbx" (a
// fine one) and "pyramid.fbx" (a spot light's cone). The spheres enclose the
// sphere of radius 1 around the origin (every face lies at least 1 from it);
// the pyramid has its apex at the origin, its axis along +z and a square base
// of half-width 1 at z = 1, so it encloses the cone of radius 1 at z = 1.
// Faces wind clockwise seen from outside (the engine's front faces).
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"

class Mesh;

enum
{
    kBuiltinIcosphereLocalID = 10211,
    kBuiltinIcosahedronLocalID = 10212,
    kBuiltinPyramidLocalID = 10213,
};

enum LightVolumeShape
{
    kLightVolumeIcosahedron,
    kLightVolumeIcosphere,
    kLightVolumePyramid,
    kLightVolumeShapeCount
};

struct LightVolumeGeometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<uint16_t> indices;
};

LightVolumeGeometry BuildLightVolumeGeometry(LightVolumeShape shape);
// The resource name ("icosphere.fbx") and local ID of the shape.
const char* GetLightVolumeResourceName(LightVolumeShape shape);
int64_t GetLightVolumeLocalID(LightVolumeShape shape);
// A mesh of the shape named after its resource; the caller destroys it.
Mesh* ProduceLightVolumeMesh(LightVolumeShape shape);

// The one terrain manager, made by the module's initialisation and published
// as the terrain manager interface. It answers the heightmap operations the
// terrain colliders call and the interpolated height the navigation height
// query asks for (from any thread: it only reads); the culling, drawing and
// scripting operations are still to come and do nothing yet.
#pragma once

#include "Runtime/Interfaces/ITerrainManager.h"

class TerrainManager : public ITerrainManager
{
public:
    TerrainManager() = default;
    ~TerrainManager() override = default;

    physx::PxHeightField* Heightmap_GetPxHeightField(Heightmap& heightmap) override;
    Vector3f Heightmap_GetSize(const Heightmap& heightmap) override;
    // False for an object that is not terrain data and for a position off
    // the terrain (its edges are on it); the height includes the terrain
    // position's y.
    bool GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                               float& height) override;
};

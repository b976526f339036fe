// The one terrain manager, made by the module's initialisation and published
// as the terrain manager interface. It answers the heightmap operations the
// terrain colliders call; the culling, drawing and scripting operations are
// still to come and do nothing yet.
#pragma once

#include "Runtime/Interfaces/ITerrainManager.h"

class TerrainManager : public ITerrainManager
{
public:
    TerrainManager() = default;
    ~TerrainManager() override = default;

    physx::PxHeightField* Heightmap_GetPxHeightField(Heightmap& heightmap) override;
    Vector3f Heightmap_GetSize(const Heightmap& heightmap) override;
};

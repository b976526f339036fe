#include "Runtime/Terrain/TerrainManager.h"

#include <type_traits>

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Terrain/Heightmap.h"

static_assert(std::is_same_v<ITerrainManager::SceneNodeArray, dynamic_array<SceneNode>>, "the camera's scene-node array");

physx::PxHeightField* TerrainManager::Heightmap_GetPxHeightField(Heightmap& heightmap)
{
    return heightmap.GetPxHeightField();
}

Vector3f TerrainManager::Heightmap_GetSize(const Heightmap& heightmap)
{
    return heightmap.GetSize();
}

#include "Runtime/Terrain/TerrainManager.h"

#include <cmath>
#include <type_traits>

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"

static_assert(std::is_same_v<ITerrainManager::SceneNodeArray, dynamic_array<SceneNode>>, "the camera's scene-node array");

physx::PxHeightField* TerrainManager::Heightmap_GetPxHeightField(Heightmap& heightmap)
{
    return heightmap.GetPxHeightField();
}

Vector3f TerrainManager::Heightmap_GetSize(const Heightmap& heightmap)
{
    return heightmap.GetSize();
}

bool TerrainManager::GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                                           float& height)
{
    if (object == nullptr || !object->IsDerivedFrom(CLASS_TerrainData))
        return false;
    const Heightmap& heightmap = static_cast<const TerrainData*>(object)->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // Written so that NaN (and a zero size) fails too.
    const float u = (worldPosition.x - terrainPosition.x) / size.x;
    if (!(u >= 0.0f && u <= 1.0f))
        return false;
    const float v = (worldPosition.z - terrainPosition.z) / size.z;
    if (!(v >= 0.0f && v <= 1.0f))
        return false;
    height = heightmap.GetInterpolatedHeight(u, v) + terrainPosition.y;
    return true;
}

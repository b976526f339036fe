#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"

static_assert(std::is_same_v<ITerrainManager::SceneNodeArray, dynamic_array<SceneNode>>, "the camera's scene-node array");

TerrainManager::TerrainManager() : m_TempCulledTerrains(kMemTerrain), m_ActiveTerrains(kMemTerrain), m_TreeVisibility(kMemTerrain)
{
    GlobalCallbacks::Get().afterCullingOutputReady.Register(&TerrainManager::AfterCullingOutputReady);
}

TerrainManager::~TerrainManager()
{
    GlobalCallbacks::Get().afterCullingOutputReady.Unregister(&TerrainManager::AfterCullingOutputReady);
}

physx::PxHeightField* TerrainManager::Heightmap_GetPxHeightField(Heightmap& heightmap)
{
    return heightmap.GetPxHeightField();
}

Vector3f TerrainManager::Heightmap_GetSize(const Heightmap& heightmap)
{
    return heightmap.GetSize();
}

// Inside [0, 1] with both ends; a NaN or an infinity is outside.
static bool IsNormalisedCoordinate(float value)
{
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

bool TerrainManager::GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& worldPosition,
                                           float& height)
{
    if (object == nullptr || !object->IsDerivedFrom<TerrainData>())
        return false;
    const Heightmap& heightmap = static_cast<const TerrainData*>(object)->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    const float u = (worldPosition.x - terrainPosition.x) / size.x;
    if (!IsNormalisedCoordinate(u))
        return false;
    const float v = (worldPosition.z - terrainPosition.z) / size.z;
    if (!IsNormalisedCoordinate(v))
        return false;
    height = heightmap.GetInterpolatedHeight(u, v) + terrainPosition.y;
    return true;
}

void TerrainManager::AddTerrain(Terrain* terrain)
{
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(terrain);
}

void TerrainManager::RemoveTerrain(Terrain* terrain)
{
    auto found = std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain);
    if (found != m_ActiveTerrains.end())
        m_ActiveTerrains.erase(found);
}

Terrain* TerrainManager::GetActiveTerrain()
{
    return m_ActiveTerrains.empty() ? nullptr : m_ActiveTerrains[0];
}

const ITerrainManager::TerrainList& TerrainManager::GetActiveTerrains()
{
    return m_ActiveTerrains;
}

void TerrainManager::AfterCullingOutputReady(const IndexList*, const RendererCullData*)
{
    // The visible trees' flags are set by the tree renderers, which are still
    // to come; nothing draws trees yet.
}

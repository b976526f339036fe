#include "Runtime/Terrain/TerrainRenderer.h"

#include "Runtime/Terrain/TerrainData.h"

TerrainRenderer::TerrainRenderer(PPtr<TerrainData> terrainData)
    : m_TopNeighbor(nullptr), m_RightNeighbor(nullptr), m_BottomNeighbor(nullptr), m_LeftNeighbor(nullptr), m_Scale(1.0f, 1.0f, 1.0f),
      m_TerrainData(terrainData)
{
    if (TerrainData* data = GetTerrainData())
        m_Scale = data->GetHeightmap().GetScale();
}

TerrainRenderer::TerrainRenderer(int instanceID, PPtr<TerrainData> terrainData, const Vector3f& position) : TerrainRenderer(terrainData)
{
    m_InstanceID = instanceID;
    m_Position = position;
}

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
{
    m_LeftNeighbor = left;
    m_TopNeighbor = top;
    m_RightNeighbor = right;
    m_BottomNeighbor = bottom;
}

TerrainData* TerrainRenderer::GetTerrainData() const
{
    return m_TerrainData;
}

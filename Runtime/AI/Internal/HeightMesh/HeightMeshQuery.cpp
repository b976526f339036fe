#include "Runtime/AI/Internal/HeightMesh/HeightMeshQuery.h"

#include <algorithm>

HeightMeshQuery::HeightMeshQuery() : m_VerticalOffset(0.0f), m_SearchRadius(0.0f) {}

HeightMeshQuery::~HeightMeshQuery() = default;

void HeightMeshQuery::Init(float verticalOffset, float searchRadius)
{
    m_VerticalOffset = verticalOffset;
    m_SearchRadius = std::max(searchRadius, 0.001f);
}

void HeightMeshQuery::AddHeightData(int dataId, const NavMeshData::HeightMeshes& heightMeshes, const NavMeshData::Heightmaps& heightmaps)
{
    if (heightMeshes.empty() && heightmaps.empty())
        return;
    m_HeightData[dataId] = HeightDataLists(&heightMeshes, &heightmaps);
}

void HeightMeshQuery::RemoveHeightData(int dataId)
{
    m_HeightData.erase(dataId);
}

// What the heightmap reads of the renderer that draws one terrain for one
// camera: its neighbours across the terrain's four edges (null when
// missing) and its terrain data. The level-of-detail drawing is still to
// come.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"

class TerrainData;

class TerrainRenderer
{
public:
    explicit TerrainRenderer(PPtr<TerrainData> terrainData);

    // In the order left, top, right, bottom.
    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    // The terrain data when it resolves, else null.
    TerrainData* GetTerrainData() const;

    TerrainRenderer* m_TopNeighbor;
    TerrainRenderer* m_RightNeighbor;
    TerrainRenderer* m_BottomNeighbor;
    TerrainRenderer* m_LeftNeighbor;
    Vector3f m_Scale;
    PPtr<TerrainData> m_TerrainData;
};

// The renderer that draws one terrain for one camera: its neighbours across
// the terrain's four edges (null when missing), its terrain data, its
// position and the lightmap placement the Terrain component hands it. The
// level-of-detail drawing is still to come: the reloads do nothing yet.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class TerrainData;

class TerrainRenderer
{
public:
    explicit TerrainRenderer(PPtr<TerrainData> terrainData);
    TerrainRenderer(int instanceID, PPtr<TerrainData> terrainData, const Vector3f& position);

    // In the order left, top, right, bottom.
    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);
    // The terrain data when it resolves, else null.
    TerrainData* GetTerrainData() const;

    void ReloadPrecomputedError() {}
    void ReloadBounds() {}
    void ReloadAll() {}
    void UnloadFromGfxDevice() {}
    void ReloadToGfxDevice() {}

    // Type 0 static, 1 dynamic.
    void SetLightmapIndex(int index, int type) { m_LightmapIndex[type & 1] = index; }
    void SetLightmapST(const Vector4f& scaleOffset, int type) { m_LightmapST[type & 1] = scaleOffset; }
    int GetLightmapIndex(int type) const { return m_LightmapIndex[type & 1]; }
    const Vector4f& GetLightmapST(int type) const { return m_LightmapST[type & 1]; }

    TerrainRenderer* m_TopNeighbor;
    TerrainRenderer* m_RightNeighbor;
    TerrainRenderer* m_BottomNeighbor;
    TerrainRenderer* m_LeftNeighbor;
    Vector3f m_Scale;
    PPtr<TerrainData> m_TerrainData;
    int m_InstanceID = 0;
    Vector3f m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    int m_LightmapIndex[2] = {0xFFFF, 0xFFFF};
    Vector4f m_LightmapST[2] = {Vector4f(1.0f, 1.0f, 0.0f, 0.0f), Vector4f(1.0f, 1.0f, 0.0f, 0.0f)};
};

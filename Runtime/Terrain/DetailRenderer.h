// The detail renderer of one terrain for one camera: what the Terrain
// component calls of it. Drawing details is still to come; the reloads do
// nothing yet and the lightmap placement is only kept.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Camera;
class TerrainData;

class DetailRenderer
{
public:
    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position) : m_TerrainData(terrainData), m_Position(position) {}

    // Hands the detail patches near the camera to it (none yet); counts its calls.
    void Render(Camera& camera, float viewDistance, int layer, float density, bool collectPatches)
    {
        (void)camera, (void)viewDistance, (void)layer, (void)density, (void)collectPatches;
        ++m_RenderCount;
    }
    int GetRenderCount() const { return m_RenderCount; }
    void ReloadAllDetails() {}
    void ReloadDirtyDetails() {}

    // Type 0 static, 1 dynamic.
    void SetLightmapIndex(int index, int type) { m_LightmapIndex[type & 1] = index; }
    void SetLightmapST(const Vector4f& scaleOffset, int type) { m_LightmapST[type & 1] = scaleOffset; }
    int GetLightmapIndex(int type) const { return m_LightmapIndex[type & 1]; }
    const Vector4f& GetLightmapST(int type) const { return m_LightmapST[type & 1]; }

private:
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_Position;
    int m_LightmapIndex[2] = {0xFFFF, 0xFFFF};
    Vector4f m_LightmapST[2] = {Vector4f(1.0f, 1.0f, 0.0f, 0.0f), Vector4f(1.0f, 1.0f, 0.0f, 0.0f)};
    int m_RenderCount = 0;
};

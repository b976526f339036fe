// Corrects heights on the nav mesh from the exact sources a loaded asset
// carries: its height meshes (triangle soups with BV trees) and the terrains
// it names. The manager registers each loaded asset's height data under its
// layer and removes it before the asset's data goes; the map only borrows the
// asset's data. Height meshes whose contents would be read out of their
// bounds are left out when registered.
//
// The searches only read and may run on worker threads (the crowd's move
// job); registrations change on the main thread, never during such a job.
// Terrain data is found through the object map alone: nothing is loaded.
#pragma once

#include <map>
#include <vector>

#include "Runtime/AI/Internal/NavMeshData.h"
#include "Runtime/Math/Vector3.h"

class HeightMeshQuery
{
public:
    HeightMeshQuery();
    virtual ~HeightMeshQuery();

    // The offset added to a position's height before searching downwards,
    // and the half side of the searched square (at least 0.001).
    void Init(float verticalOffset, float searchRadius);
    // Nothing when both lists are empty; else inserts or replaces the entry.
    // Each height mesh whose indices, BV nodes or vertices are not
    // consistent is left out, with one error naming the asset.
    void AddHeightData(int dataId, const NavMeshData::HeightMeshes& heightMeshes, const NavMeshData::Heightmaps& heightmaps,
                       const char* assetName = "");
    void RemoveHeightData(int dataId);

    // Snaps the position onto the highest surface within the square below
    // it raised by the offset; false (unchanged) when none. Ties go to the
    // terrain.
    bool SetPositionHeight(Vector3f& position) const;
    // The highest height-mesh or terrain point in the square around the
    // probe below it; false with the probe's height when none.
    bool GetGeometryHeight(const Vector3f& probe, float& height) const;
    bool GetTerrainHeight(const Vector3f& probe, float& height) const;

    bool HasHeightData(int dataId) const { return m_HeightData.count(dataId) != 0; }
    // The height meshes of an entry kept after the checks; 0 without one.
    int GetHeightMeshCount(int dataId) const;
    float GetVerticalOffset() const { return m_VerticalOffset; }
    float GetSearchRadius() const { return m_SearchRadius; }

    // Whether a height mesh can be searched without reading out of bounds.
    static bool IsHeightMeshConsistent(const HeightMeshData& mesh);

private:
    struct HeightDataEntry
    {
        std::vector<const HeightMeshData*> heightMeshes;
        const NavMeshData::Heightmaps* heightmaps = nullptr;
    };

    bool TriangleHeight(const HeightMeshData& mesh, int triangle, const Vector3f& probe, float best, float& height) const;

    std::map<int, HeightDataEntry> m_HeightData;
    float m_VerticalOffset;
    float m_SearchRadius;
};

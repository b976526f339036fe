// Corrects heights on the nav mesh from the exact sources a loaded asset
// carries: its height meshes and the terrains it names. The manager registers
// each loaded asset's height data under its layer and removes it before the
// asset's data goes; the map only borrows the asset's lists. For now it keeps
// the registrations and its two settings; the height searches come with the
// queries' own work.
#pragma once

#include <map>
#include <utility>

#include "Runtime/AI/Internal/NavMeshData.h"

class HeightMeshQuery
{
public:
    HeightMeshQuery();
    virtual ~HeightMeshQuery();

    // The offset added to a position's height before searching downwards,
    // and the half side of the searched square (at least 0.001).
    void Init(float verticalOffset, float searchRadius);
    // Nothing when both lists are empty; else inserts or replaces the entry.
    void AddHeightData(int dataId, const NavMeshData::HeightMeshes& heightMeshes, const NavMeshData::Heightmaps& heightmaps);
    void RemoveHeightData(int dataId);

    bool HasHeightData(int dataId) const { return m_HeightData.count(dataId) != 0; }
    float GetVerticalOffset() const { return m_VerticalOffset; }
    float GetSearchRadius() const { return m_SearchRadius; }

private:
    typedef std::pair<const NavMeshData::HeightMeshes*, const NavMeshData::Heightmaps*> HeightDataLists;
    std::map<int, HeightDataLists> m_HeightData;
    float m_VerticalOffset;
    float m_SearchRadius;
};

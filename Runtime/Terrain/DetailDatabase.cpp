#include "Runtime/Terrain/DetailDatabase.h"

DetailPatch::DetailPatch()
    : bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)), layerIndices(kMemTerrain), numberOfObjects(kMemTerrain)
{
}

DetailDatabase::DetailDatabase(TerrainData* owner, TreeDatabase* trees)
    : m_TerrainData(owner), m_TreeDatabase(trees), m_Patches(kMemTerrain), m_DetailPrototypes(kMemTerrain), m_PatchCount(0),
      m_PatchSamples(8), m_RandomRotations(kMemTerrain), m_WavingGrassTint(0.7f, 0.6f, 0.5f, 0.0f), m_WavingGrassStrength(0.5f),
      m_WavingGrassAmount(0.5f), m_WavingGrassSpeed(0.5f), m_PreloadTextureAtlasData(kMemTerrain)
{
}

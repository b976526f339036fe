// The detail (grass) layers of a terrain asset: their stored fields and the
// lifecycle entry points the asset calls. Placing and drawing details is
// still to come.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class TerrainData;
class Texture2D;
class TreeDatabase;
namespace Orvik
{
class GameObject;
}

// The detail objects of one patch: per layer index, per cell, a count.
struct DetailPatch
{
    DetailPatch();

    AABB bounds;
    dynamic_array<UInt8> layerIndices;
    dynamic_array<UInt8> numberOfObjects;

    static const char* GetTypeString() { return "DetailPatch"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct DetailPrototype
{
    PPtr<Orvik::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor = ColorRGBAf(67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    float lightmapFactor = 1.0f;
    int renderMode = 2;
    int usePrototypeMesh = 0;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class DetailDatabase
{
public:
    DetailDatabase(TerrainData* owner, TreeDatabase* trees);
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    static const char* GetTypeString() { return "DetailDatabase"; }
    // Also carries the tree database's two arrays.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoadThreaded() {}
    void AwakeFromLoad(int mode) { (void)mode; }
    void ValidateDetails() {}
    void MainThreadCleanup() {}

    TerrainData* m_TerrainData;
    TreeDatabase* m_TreeDatabase;
    dynamic_array<DetailPatch> m_Patches;
    dynamic_array<DetailPrototype> m_DetailPrototypes;
    int m_PatchCount;
    int m_PatchSamples;
    dynamic_array<Vector3f> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint;
    float m_WavingGrassStrength;
    float m_WavingGrassAmount;
    float m_WavingGrassSpeed;
    dynamic_array<PPtr<Texture2D>> m_PreloadTextureAtlasData;
};

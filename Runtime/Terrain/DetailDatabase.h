// The detail (grass, flowers, rocks) layers of a terrain asset: the square
// grid of patches with an 8-bit count per cell and layer, the prototypes that
// say what one object looks like (a standing textured quad or a prefab's
// mesh) with their derived arrays, the atlas of the prototypes' textures,
// the layer edits scripts make and the mesh of one patch for one render mode.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
class TerrainData;
class Texture2D;
class TreeDatabase;
namespace Orvik
{
class GameObject;
}

enum DetailRenderMode
{
    kDetailBillboardGrass = 0,
    kDetailVertexLit = 1,
    kDetailGrassMesh = 2,
    kDetailRenderModeCount = 3
};

// The detail objects of one patch: per layer (a prototype index), per cell,
// a count. Layer k's counts start at k × S² (S cells per patch side), cell
// (x, y) at k × S² + y × S + x.
struct DetailPatch
{
    DetailPatch();

    AABB bounds;
    // A layer edit changed a count here; not stored.
    bool dirty = false;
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
    int renderMode = kDetailGrassMesh;
    int usePrototypeMesh = 0;

    // One object's geometry, made by the refresh (not stored).
    dynamic_array<Vector3f> vertices;
    dynamic_array<Vector3f> normals;
    dynamic_array<Vector2f> uvs;
    dynamic_array<ColorRGBA32> colors;
    dynamic_array<UInt16> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class DetailDatabase
{
public:
    enum
    {
        kMaxPatchCount = 10000,
        kMinPatchSamples = 8,
        kMaxPatchSamples = 1000,
        kMaxVerticesPerMesh = 50000,
        kMaxAtlasSize = 2048,
        // Generated objects: hidden, not saved, not unloaded.
        kHideFlags = 61
    };

    DetailDatabase(TerrainData* owner, TreeDatabase* trees);
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    static const char* GetTypeString() { return "DetailDatabase"; }
    // Also carries the tree database's two arrays.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    // Before first use (validation or waking): a grid whose patches do not
    // match its sizes is cleared (no patches) with one error naming the asset.
    void MakeConsistentAfterLoad();

    // --- The grid ---------------------------------------------------------
    void SetDetailResolution(int resolution, int resolutionPerPatch);
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    int GetResolution() const { return m_PatchCount * m_PatchSamples; }
    bool IsPatchEmpty(int x, int y) const;
    bool IsPatchDirty(int x, int y) const;
    void ResetDirtyDetails();
    const DetailPatch& GetPatch(int x, int y) const { return m_Patches[x + y * m_PatchCount]; }
    const dynamic_array<DetailPatch>& GetPatches() const { return m_Patches; }

    // The position of the prototype's layer in the patch, appended with zero
    // counts when absent.
    int AddLayerIndex(int detailIndex, DetailPatch& patch);
    void RemoveLocalLayerIndex(int index, DetailPatch& patch);

    // Rectangles in global cells (row-major buffers of width × height).
    int GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight, int* buffer) const;
    void GetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex, int* buffer) const;
    void SetLayer(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex, const int* buffer);

    // --- Prototypes -------------------------------------------------------
    const dynamic_array<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    void SetDetailPrototypes(const dynamic_array<DetailPrototype>& prototypes);
    void RemoveDetailPrototype(int index);
    void SetDetailPrototypesDirty() { m_PrototypesDirty = true; }
    bool ArePrototypesDirty() const { return m_PrototypesDirty; }
    void SetDirty() {}
    void RefreshPrototypes();
    void UpdateDetailPrototypesIfDirty();
    void ValidateDetails();
    Texture2D* GetAtlasTexture() const;

    // --- Waving grass -----------------------------------------------------
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    void SetWavingGrassTint(const ColorRGBAf& tint) { m_WavingGrassTint = tint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    void SetWavingGrassStrength(float value) { m_WavingGrassStrength = value; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    void SetWavingGrassAmount(float value) { m_WavingGrassAmount = value; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    void SetWavingGrassSpeed(float value) { m_WavingGrassSpeed = value; }

    // --- Patch meshes -----------------------------------------------------
    // One patch for one render mode; null when nothing of that mode is in
    // it. The caller owns the mesh (DestroySingleObject).
    Mesh* BuildMesh(int x, int y, const Vector3f& terrainSize, DetailRenderMode mode, float density);
    void ComputeVertexAndTriangleCount(const DetailPatch& patch, DetailRenderMode mode, float density, int* vertexCount,
                                       int* indexCount) const;
    void GenerateMesh(Mesh& mesh, int patchX, int patchY, const Vector3f& terrainSize, DetailRenderMode mode, float density,
                      int vertexCount, int indexCount);

    // --- Lifecycle --------------------------------------------------------
    void AwakeFromLoadThreaded();
    void AwakeFromLoad(int mode);
    void MainThreadCleanup();
    // The atlas exists but has no instance ID: the loading thread made it.
    bool DidThreadedLoadCreateTextureAtlas() const;

    // Steps of the refresh, public for the loading tests.
    void RefreshPrototypesStep1(Texture2D** textures);
    bool CreateTextureAtlas(Texture2D** textures, Rectf* rects, int count, bool upload);
    void RelocateProtoUVFromRects(const Rectf* rects);
    void GenerateTextureAtlasThreaded();
    static void CleanupPrototype(DetailPrototype& prototype, const char* reason);

    // The stored fields (the stored form reads and writes them).
    bool m_PrototypesDirty;
    dynamic_array<DetailPatch> m_Patches;
    dynamic_array<DetailPrototype> m_DetailPrototypes;
    TerrainData* m_Owner;
    TreeDatabase* m_TreeDatabase;
    int m_PatchCount;
    int m_PatchSamples;
    dynamic_array<Vector3f> m_RandomRotations;
    Texture2D* m_AtlasTexture;
    // The atlas's instance ID once registered: something else may destroy a
    // registered atlas (unloading every object, say), and the pointer must
    // not be used after that.
    int m_AtlasInstanceID = 0;
    bool IsAtlasAlive() const;
    void ForgetDestroyedAtlas();
    ColorRGBAf m_WavingGrassTint;
    float m_WavingGrassStrength;
    float m_WavingGrassAmount;
    float m_WavingGrassSpeed;
    Rand m_Random;
    dynamic_array<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    Rectf* m_PreloadAtlasRects;

private:
    // Calls visit(px, py, patch, lx0, lx1, ly0, ly1) for every patch the
    // rectangle touches with a non-empty local range; false (and the error
    // logged) on a grid of no patches.
    template <class Visit> bool ForEachPatchInRect(int xBase, int yBase, int totalWidth, int totalHeight, const Visit& visit) const;
    int GetContextID() const;
};

// The 8 × 8 ordered-dither thresholds, 1 … 64, indexed [x & 7][y & 7].
extern const float kDitherTable[8][8];

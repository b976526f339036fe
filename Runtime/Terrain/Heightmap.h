// The height field of one terrain asset: a square grid of 16-bit samples
// (0 … 32766, 32766 the top), the pyramid of 17 × 17-sample patches the
// level-of-detail renderer draws with each patch's geometric error and height
// range, the surface queries (heights, interpolated heights, normals,
// steepness, bounds) and the physics height field the terrain colliders use.
// A member of TerrainData, not an object of its own. Main thread only.
#pragma once

#include <cstddef>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class Collider;
class TerrainData;
class TerrainRenderer;
namespace physx
{
class PxHeightField;
class PxHeightFieldDesc;
} // namespace physx

class Heightmap
{
public:
    // The colliders that use this heightmap; each holds its own node.
    typedef List<Collider> TerrainColliderList;

    // The top sample value: normalised height 1.
    static constexpr int kMaxHeight = 32766;
    // Samples per patch side, cells per patch side.
    static constexpr int kPatchSize = 17;
    static constexpr int kPatchCells = 16;
    static constexpr int kMaxLevels = 11;

    explicit Heightmap(TerrainData* owner);
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    static const char* GetTypeString() { return "Heightmap"; }
    static constexpr bool MightContainPPtr() { return false; }
    // Reading also makes the stored counts consistent (MakeConsistentAfterLoad).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Called by the owner after loading: builds the height field (with a
    // physics module) and has every collider rebuild.
    void AwakeFromLoad();

    // Physics.
    void CreatePhysics();
    void UpdatePhysics();
    void CleanupPhysics();
    physx::PxHeightField* GetPxHeightField();
    // Fills the description; `samples` receives the sample words it points at.
    void BuildDesc(physx::PxHeightFieldDesc& desc, dynamic_array<UInt32>& samples) const;
    void RecreateShapes();
    TerrainColliderList& GetTerrainColliders() { return m_TerrainColliders; }

    // Samples.
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    float GetThickness() const { return m_Thickness; }
    const Vector3f& GetScale() const { return m_Scale; }
    const dynamic_array<SInt16>& GetHeights() const { return m_Heights; }
    const dynamic_array<float>& GetPrecomputedErrors() const { return m_PrecomputedError; }
    const dynamic_array<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }
    // The raw sample at (x, y), each clamped to the grid.
    int GetRawHeight(int x, int y) const;
    // World height of the sample at (x, y), each clamped to the grid.
    float GetHeight(int x, int y) const;
    void GetHeights(int xBase, int yBase, int width, int height, float* out) const;
    void SetHeights(int xBase, int yBase, int width, int height, const float* values, bool delay);
    // out[i × height + j] = sample (xBase + i, yBase + j); false (and an
    // error) for a rectangle not inside the grid.
    bool ExtractRawHeightData(SInt16* out, int xBase, int yBase, int width, int height) const;
    // The 289 world heights of a patch, out[i × 17 + j].
    void GetPatchData(int x, int y, int level, float* out) const;

    // Size and resolution.
    Vector3f GetSize() const
    {
        return Vector3f(static_cast<float>(m_Width - 1) * m_Scale.x, m_Scale.y, static_cast<float>(m_Height - 1) * m_Scale.z);
    }
    void SetSize(const Vector3f& size);
    void SetThickness(float thickness);
    void SetResolution(int resolution);
    static int GetAdjustedSize(int resolution);
    // The level count SetResolution chooses for a resolution.
    static int ChooseLevels(int resolution);

    // Patches.
    int GetPatchCount() const;
    int GetPatchIndex(int x, int y, int level) const;
    void GetPatchRegion(int index, int& x, int& y, int& patchesPerSide) const;
    float GetMaximumHeightError(int x, int y, int level) const;
    AABB GetBounds() const;
    AABB GetBounds(int x, int y, int level) const;

    // Surface queries over u, v in 0 … 1 along x and z.
    float GetInterpolatedHeight(float u, float v) const;
    static float Bilerp(const float* corners, float u, float v);
    static float InterpolatePatchHeight(const float* patch, float u, float v);
    Vector3f GetInterpolatedNormal(float u, float v) const;
    // The same normal, the samples' Sobel normals kept in the cache for the
    // next queries (for many queries in one region): samples inside the
    // cache's rectangle are computed once, others each time.
    struct SobelCache
    {
        int x0 = 0, y0 = 0, width = 0, height = 0;
        dynamic_array<Vector3f> normals;
        dynamic_array<UInt8> known;
        // The world heights the cached normals read: the rectangle and a
        // border of one sample, (width + 2) x (height + 2), row by row.
        dynamic_array<float> heights;
    };
    // Readies the cache for queries in [u0, u1] x [v0, v1].
    void PrepareSobelCache(SobelCache& cache, float u0, float v0, float u1, float v1) const;
    Vector3f GetInterpolatedNormal(float u, float v, SobelCache& cache) const;
    // GetInterpolatedHeight and the cached GetInterpolatedNormal at one point
    // in one step (the same answers): a point inside the grid and the cache
    // finds its cell once for both.
    void GetInterpolatedHeightAndNormal(float u, float v, SobelCache& cache, float& height, Vector3f& normal) const;
    // The Sobel normal of a sample inside the cache's rectangle, from its heights.
    Vector3f CachedNormalSobel(const SobelCache& cache, int x, int y) const;
    float GetSteepness(float u, float v) const;
    Vector3f CalculateNormalSobel(int x, int y) const;
    static Vector3f CalculateNormalSobel(int x, int y, int width, int height, const SInt16* samples, const Vector3f& scale);
    Vector3f CalculateNormalSobelRespectingNeighbors(int x, int y, const TerrainRenderer* renderer) const;
    float GetHeightRespectingNeighbors(int x, int y, const TerrainRenderer* renderer) const;

    // Errors and ranges.
    float ComputeMaximumHeightError(int x, int y, int level) const;
    void RecalculateMinMaxHeight(int x, int y, int level);
    void PrecomputeError(int x, int y, int width, int height, bool delay);
    void RecomputeInvalidPatches(dynamic_array<int>& invalidPatches);

    // Writes the 289 vertices of a patch through three strided outputs
    // (positions and normals Vector3f, uvs Vector2f).
    void FillPatchVertices(void* positions, size_t positionStride, void* normals, size_t normalStride, void* uvs, size_t uvStride, int x,
                           int y, int level, const TerrainRenderer* renderer) const;

    // After reading: counts that do not index each other give the flat
    // 33 × 33 heightmap, patch arrays of the wrong length are computed
    // again, a scale the normals cannot divide by becomes (1, 1, 1).
    void MakeConsistentAfterLoad();

private:
    void ResetToResolution(int resolution);
    // The samples and one error and range per patch are there.
    bool HasPatchArrays() const;
    void NotifyOwner(int flags) const;
    // Releases the height field through the physics module.
    void ReleaseHeightField();
    // The grid coordinate of a normalised one: non-finite counts as 0, the
    // result lies in [0, samples - 1].
    static float GridCoordinate(float t, int samples);
    // The same for the normals, whose Sobel reads clamp each sample instead:
    // the result may lie off the grid, held to [-2, samples], beyond which
    // every read of the four normals is the same edge sample.
    static float NormalGridCoordinate(float t, int samples);
    // The height inside the grid cell at (x0, y0) at fractions (s, t).
    float HeightInCell(int x0, int y0, float s, float t) const;
    // The normal inside the cell at (x0, y0) at fractions (s, t) from the
    // cache's four samples; false when the cell does not lie wholly in the
    // cache.
    bool CachedNormalInCell(SobelCache& cache, int x0, int y0, float s, float t, Vector3f& normal) const;

    TerrainData* m_TerrainData;
    dynamic_array<SInt16> m_Heights;
    dynamic_array<float> m_PrecomputedError;
    dynamic_array<float> m_MinMaxPatchHeights;
    TerrainColliderList m_TerrainColliders;
    int m_Width;
    int m_Height;
    int m_Levels;
    float m_Thickness;
    Vector3f m_Scale;
    physx::PxHeightField* m_HeightField;
};

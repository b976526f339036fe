// The heightmap: resolutions and stored samples, interpolation across the
// cell diagonal, patch errors and ranges on analytic surfaces, delayed
// edits, normals across a neighbour's edge, the patch index and its inverse,
// the physics description and the collider rebuilds, the manager's two
// heightmap operations, and queries with coordinates that are not finite or
// lie outside the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "External/PhysX/PxHeightField.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

// The resolution is set first because SetSize takes the whole extent, which depends on the side
// the heightmap settled on. With resolution 33 and scale.x = 2 the size is 2 × 32 = 64 units, so
// neighbouring samples lie 2 units apart. scale.y is passed on as it is: it is the height of a
// sample stored as 32766.
Heightmap& MakeHeightmap(TerrainScope& scope, int resolution, const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f))
{
    Heightmap& heightmap = scope.MakeData().GetHeightmap();
    heightmap.SetResolution(resolution);
    heightmap.SetSize(Vector3f(scale.x * (heightmap.GetWidth() - 1), scale.y, scale.z * (heightmap.GetHeight() - 1)));
    return heightmap;
}

// The normal of a surface with world slopes (dx, dz).
Vector3f SlopeNormal(float dx, float dz)
{
    // For a surface y = f(x, z) the vector (-df/dx, 1, -df/dz) is perpendicular to it. A slope of
    // 0 both ways gives straight up.
    return Normalize(Vector3f(-dx, 1.0f, -dz));
}

// The angle in degrees between the normal and the up axis. It reads only y, so the normal has to
// be of unit length: (0, 1, 0) gives 0.
float SteepnessOf(const Vector3f& normal)
{
    return std::acos(normal.y) * 180.0f / 3.14159265f;
}
} // namespace

TEST(Heightmap, ResolutionsGiveTheirSideAndLevels)
{
    struct Case
    {
        int resolution, side, levels;
    };
    // A side is 16 × 2^levels + 1, and a request between two sides goes up to the next: 500
    // becomes 16 × 32 + 1 = 513 at 5 levels. Zero and negative requests end at the smallest side,
    // 33.
    for (const Case& c : {Case{513, 513, 5}, Case{500, 513, 5}, Case{33, 33, 1}, Case{0, 33, 1}, Case{-7, 33, 1}, Case{129, 129, 3}})
    {
        TerrainScope scope;
        Heightmap& heightmap = scope.MakeData().GetHeightmap();
        heightmap.SetResolution(c.resolution);
        EXPECT_EQ(c.side, heightmap.GetWidth()) << c.resolution;
        EXPECT_EQ(c.side, heightmap.GetHeight()) << c.resolution;
        EXPECT_EQ(c.levels, heightmap.GetLevels()) << c.resolution;
        EXPECT_EQ(static_cast<size_t>(c.side) * c.side, heightmap.GetHeights().size());
        // Each patch of each level has one error and a pair of bounds. A side of 33 has 4 patches
        // at level 0 and 1 at level 1, hence 5 errors and 10 bounds.
        EXPECT_EQ(static_cast<size_t>(heightmap.GetPatchCount()), heightmap.GetPrecomputedErrors().size());
        EXPECT_EQ(2 * static_cast<size_t>(heightmap.GetPatchCount()), heightmap.GetMinMaxPatchHeights().size());
    }
    // The largest (2 GB of samples) by its level choice alone.
    EXPECT_EQ(11, Heightmap::ChooseLevels(100000));
    EXPECT_EQ(16 * 2048 + 1, 16 * (1 << Heightmap::ChooseLevels(100000)) + 1);
    // 34817 is already more than 32769, the side that 11 levels give, and the level count still
    // stays at 11.
    EXPECT_EQ(11, Heightmap::ChooseLevels(34817));
    // Without the upper limit.
    EXPECT_EQ(131073, Heightmap::GetAdjustedSize(100000));
    EXPECT_EQ(33, Heightmap::GetAdjustedSize(0));
}

TEST(Heightmap, WrittenHeightsAreRoundedAndLimitedToTheTop)
{
    TerrainScope scope;
    Heightmap& heightmap = MakeHeightmap(scope, 33);
    struct Case
    {
        float value;
        int stored;
    };
    // The cases reuse one sample, so their order matters: NaN comes after 0.5, and reading 0 shows
    // that it was stored as 0 and did not leave the previous 16383 in place. The divisor is 32766,
    // so 0.5 is stored as exactly 16383.
    for (const Case& c :
         {Case{1.0f, 32766}, Case{1.5f, 32766}, Case{-0.2f, 0}, Case{0.5f, 16383}, Case{std::numeric_limits<float>::quiet_NaN(), 0}})
    {
        heightmap.SetHeights(4, 5, 1, 1, &c.value, false);
        EXPECT_EQ(c.stored, heightmap.GetRawHeight(4, 5)) << c.value;
        // Valid answers lie between 0 and 1, so -1 would reveal a read that wrote nothing.
        float back = -1.0f;
        heightmap.GetHeights(4, 5, 1, 1, &back);
        EXPECT_FLOAT_EQ(static_cast<float>(c.stored) / 32766.0f, back);
    }
}

TEST(Heightmap, InterpolationSplitsTheCellAlongItsDiagonal)
{
    TerrainScope scope;
    // With a height of 32766 one stored step is one world unit, so the expected heights below can
    // be written directly in stored units.
    Heightmap& heightmap = MakeHeightmap(scope, 33, Vector3f(1.0f, 32766.0f, 1.0f));
    FillRawHeights(heightmap, [](int x, int y) { return 10 * x + 3 * y; });
    // The last sample, exactly.
    EXPECT_FLOAT_EQ(static_cast<float>(10 * 32 + 3 * 32), heightmap.GetInterpolatedHeight(1.0f, 1.0f));
    // A corner (0, 1) far off the plane is ignored below the diagonal (t < s)
    // and used above it.
    const float corner = 20000.0f / 32766.0f;
    // Sample (2, 5) is the corner (0, 1) of cell (2, 4), the cell that both queries below fall
    // into. The plane would have 35 there; 20000 makes it obvious which of the two triangles was
    // used.
    heightmap.SetHeights(2, 5, 1, 1, &corner, false);
    const float cell = 1.0f / 32.0f;
    // The point (2.7, 4.2) has s = 0.7 and t = 0.2, so its triangle uses the corners (0, 0), (1,
    // 0) and (1, 1), and the plane's 27 + 12.6 = 39.6 must come back untouched.
    const float below = heightmap.GetInterpolatedHeight((2 + 0.7f) * cell, (4 + 0.2f) * cell);
    EXPECT_NEAR(10 * 2.7f + 3 * 4.2f, below, 1e-3);
    // At (2.2, 4.7) the raised corner takes part: 32 + 0.7 × (20000 - 32) + 0.2 × (45 - 20000) is
    // about 10019, where the plane alone would give 36.1. The limit of 1000 tells the two apart
    // without fixing the exact value.
    const float above = heightmap.GetInterpolatedHeight((2 + 0.2f) * cell, (4 + 0.7f) * cell);
    EXPECT_GT(above, 1000.0f);
}

TEST(Heightmap, PlanesGiveExactHeightsNormalsAndSteepness)
{
    struct Case
    {
        const char* name;
        int ax, ay;
        Vector3f scale;
    };
    // Samples are integers, so every one is exact in 16 bits; the height
    // scale makes one sample step one world unit.
    for (const Case& c : {Case{"plane", 3, 5, Vector3f(2.0f, 32766.0f, 3.0f)}, Case{"ramp", 7, 0, Vector3f(0.5f, 32766.0f, 1.0f)}})
    {
        TerrainScope scope;
        Heightmap& heightmap = MakeHeightmap(scope, 65, c.scale);
        // The highest sample is 100 + 3 × 64 + 5 × 64 = 612, far below the limit of 32766, so
        // nothing is cut off and the surface stays a true plane.
        FillRawHeights(heightmap, [&](int x, int y) { return 100 + c.ax * x + c.ay * y; });
        const Vector3f expected = SlopeNormal(c.ax / c.scale.x, c.ay / c.scale.z);
        // The positions run from 6.4 to 57.6 samples on a grid that ends at 64, so the normals
        // read no height beyond an edge, where clamping would flatten the slope.
        for (float u : {0.1f, 0.37f, 0.5f, 0.83f})
            for (float v : {0.2f, 0.55f, 0.9f})
            {
                const float fx = u * 64.0f, fy = v * 64.0f;
                EXPECT_NEAR(100.0f + c.ax * fx + c.ay * fy, heightmap.GetInterpolatedHeight(u, v), 1e-4 * 1000) << c.name;
                const Vector3f normal = heightmap.GetInterpolatedNormal(u, v);
                EXPECT_NEAR(expected.x, normal.x, 1e-4) << c.name;
                EXPECT_NEAR(expected.y, normal.y, 1e-4) << c.name;
                EXPECT_NEAR(expected.z, normal.z, 1e-4) << c.name;
                EXPECT_NEAR(SteepnessOf(expected), heightmap.GetSteepness(u, v), 1e-2) << c.name;
            }
    }
}

TEST(Heightmap, SineHeightsAreQuantisedAndNormalsStayWithinTheGridBound)
{
    TerrainScope scope;
    const Vector3f scale(2.0f, 50.0f, 2.0f);
    Heightmap& heightmap = MakeHeightmap(scope, 65, scale);
    const double kx = 0.05, kz = 0.04, amplitude = 10.0, base = 20.0;
    auto world = [&](double X, double Z) { return base + amplitude * std::sin(kx * X) * std::cos(kz * Z); };
    // The same rounding to the nearest step that the expected heights need. World heights run from
    // 10 to 30 out of 50, so no sample reaches either end of the stored range.
    auto raw = [&](int x, int y) { return static_cast<int>(std::floor(world(x * scale.x, y * scale.z) / scale.y * 32766.0 + 0.5)); };
    FillRawHeights(heightmap, raw);

    // Central differences over one sample each side, smoothed across by
    // (1, 2, 1) / 4, plus half a quantisation step on every height.
    const double s = scale.x;
    const double q = scale.y / 32766.0;
    // The first term is the error of the central difference, s² / 6 times the third derivative;
    // the second is what smoothing across adds, s² / 4 times the mixed derivative. For rounding,
    // two heights each off by at most q / 2 over a distance of 2s give q / (2s), which q / s
    // covers. The sum is about 0.0024 here.
    const double slopeBoundX = s * s / 6.0 * amplitude * kx * kx * kx + s * s / 4.0 * amplitude * kx * kz * kz + q / s;
    const double slopeBoundZ = s * s / 6.0 * amplitude * kz * kz * kz + s * s / 4.0 * amplitude * kz * kx * kx + q / s;
    // An error in the slopes bounds the error in the normal, since both vectors are at least 1
    // long before normalising and shortening them to 1 does not increase their distance. The limit
    // comes to about 0.0032.
    const double normalBound = std::sqrt(slopeBoundX * slopeBoundX + slopeBoundZ * slopeBoundZ);
    // Indices stay between 1 and 57, so the samples on both sides of each tested one exist and the
    // bound, which knows nothing of clamping, applies.
    for (int x = 1; x < 64; x += 7)
        for (int y = 1; y < 64; y += 9)
        {
            // Dividing by 64 is exact in binary, so the query lands on the sample itself and must
            // return its stored, rounded height rather than the sine's.
            const float u = x / 64.0f, v = y / 64.0f;
            EXPECT_NEAR(raw(x, y) * q, heightmap.GetInterpolatedHeight(u, v), 1e-4);
            const double X = x * s, Z = y * s;
            const double dx = amplitude * kx * std::cos(kx * X) * std::cos(kz * Z);
            const double dz = -amplitude * kz * std::sin(kx * X) * std::sin(kz * Z);
            const Vector3f expected = SlopeNormal(static_cast<float>(dx), static_cast<float>(dz));
            const Vector3f normal = heightmap.CalculateNormalSobel(x, y);
            EXPECT_LE(Magnitude(normal - expected), normalBound + 1e-5) << x << ", " << y;
        }
}

TEST(Heightmap, CachedNormalsAreTheNormalsInsideOnTheEdgesAndOutsideTheCache)
{
    TerrainScope scope;
    Heightmap& heightmap = MakeHeightmap(scope, 65, Vector3f(2.0f, 50.0f, 2.0f));
    // The remainder term makes adjacent samples jump by multiples of 37, so neighbouring normals
    // differ and a value taken from the wrong cache entry cannot pass unnoticed. Samples stay
    // between 3000 and 21370, inside the stored range.
    FillRawHeights(heightmap,
                   [](int x, int y) {
                       return static_cast<int>(12000.0 + 9000.0 * std::sin(0.21 * x) * std::cos(0.17 * y) + 37.0 * ((x * 7 + y * 3) % 11));
                   });
    // A cache over a quarter inside the grid and one over its far corner
    // (whose heights past the edge are clamped): queries fall wholly inside,
    // on the last cells, across the edges and outside, each twice.
    const float rectangles[2][4] = {{0.25f, 0.25f, 0.5f, 0.5f}, {0.75f, 0.8f, 1.0f, 1.0f}};
    for (const float* r : rectangles)
    {
        Heightmap::SobelCache cache;
        heightmap.PrepareSobelCache(cache, r[0], r[1], r[2], r[3]);
        // The second pass repeats the same queries on the same cache, so a first pass that changed
        // what the cache holds would show as a difference there.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i <= 40; ++i)
                for (int j = 0; j <= 40; ++j)
                {
                    // For the first rectangle u runs from 0.10 to about 0.62 around its 0.25 to
                    // 0.5. A step is a little under one cell of the 64, so the queries land at
                    // changing positions within the cells.
                    const float u = r[0] - 0.15f + i * 0.0131f, v = r[1] - 0.13f + j * 0.0127f;
                    const Vector3f expected = heightmap.GetInterpolatedNormal(u, v);
                    const Vector3f cached = heightmap.GetInterpolatedNormal(u, v, cache);
                    // Exact equality is intended: the cached path has to give the same bits as the
                    // direct one, not merely a close value. ASSERT ends the test at the first
                    // difference instead of reporting thousands.
                    ASSERT_EQ(expected.x, cached.x) << u << ", " << v << " pass " << pass;
                    ASSERT_EQ(expected.y, cached.y) << u << ", " << v << " pass " << pass;
                    ASSERT_EQ(expected.z, cached.z) << u << ", " << v << " pass " << pass;
                }
    }
}

TEST(Heightmap, PatchErrorsAndRanges)
{
    TerrainScope scope;
    // Flat at sample h: no error anywhere, every range (h, h) normalised.
    Heightmap& flat = MakeHeightmap(scope, 65, Vector3f(1.0f, 30.0f, 1.0f));
    // A constant map makes the smallest and the largest height of a patch equal, so one expected
    // value serves both bounds. They are compared as stored / 32766, without the 30 units of world
    // height.
    FillRawHeights(flat, [](int, int) { return 1234; });
    for (float error : flat.GetPrecomputedErrors())
        EXPECT_EQ(0.0f, error);
    for (float bound : flat.GetMinMaxPatchHeights())
        EXPECT_FLOAT_EQ(1234.0f / 32766.0f, bound);
    const AABB bounds = flat.GetBounds();
    // A flat map still gets a box with some height: the half extent is held at 0.0001 instead of
    // 0.
    EXPECT_FLOAT_EQ(0.0001f, bounds.GetExtent().y);
    EXPECT_FLOAT_EQ(32.0f, bounds.GetCenter().x);

    // A parabola along x: at an odd sample the straight line between its
    // neighbours lies c above it; level 0 is exact.
    const int c = 20;
    Heightmap& parabola = MakeHeightmap(scope, 33, Vector3f(1.0f, 30.0f, 1.0f));
    // The samples fall from 20 × 256 = 5120 at both ends to 0 at column 16, and do not change
    // along y, so the error comes from x alone.
    FillRawHeights(parabola, [&](int x, int) { return c * (x - 16) * (x - 16); });
    EXPECT_EQ(0.0f, parabola.GetMaximumHeightError(0, 0, 0));
    EXPECT_EQ(0.0f, parabola.GetMaximumHeightError(1, 1, 0));
    // Level 1 keeps every second sample. At an odd x the mean of c(x - 17)² and c(x - 15)² exceeds
    // c(x - 16)² by exactly c, so the error is 20 stored steps, about 0.018 units at a height of
    // 30.
    EXPECT_NEAR(c * 30.0f / 32766.0f, parabola.GetMaximumHeightError(0, 0, 1), 1e-5);
    // The computed value must agree with the one kept for the patch, which was read on the line
    // before.
    EXPECT_NEAR(c * 30.0f / 32766.0f, parabola.ComputeMaximumHeightError(0, 0, 1), 1e-5);
    // With 33 samples level 1 is the root, one patch over the whole map. Its heights run from 0 to
    // 5120 steps, and the extent is half of that range.
    const AABB root = parabola.GetBounds(0, 0, 1);
    EXPECT_NEAR(c * 256 * 30.0f / 32766.0f / 2.0f, root.GetExtent().y, 1e-4);
}

TEST(Heightmap, DelayedEditsMarkEveryTouchedPatchUntilRecomputed)
{
    TerrainScope scope;
    Heightmap& heightmap = MakeHeightmap(scope, 129);
    const float values[3 * 2] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    // The last argument delays the recomputation: the samples change now, while the errors of
    // touched patches are set to infinity and wait for RecomputeInvalidPatches. The edit covers
    // columns 40 to 42 and rows 70 to 71.
    heightmap.SetHeights(40, 70, 3, 2, values, true);
    std::set<int> marked;
    for (int level = 0; level <= heightmap.GetLevels(); ++level)
    {
        const int n = 1 << (heightmap.GetLevels() - level);
        const int span = 16 << level;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const int index = heightmap.GetPatchIndex(x, y, level);
                // Both comparisons include equality because neighbouring patches share their
                // border samples: a patch covers x × span up to and including (x + 1) × span. At
                // level 0 only (2, 4), with columns 32 to 48 and rows 64 to 80, overlaps.
                const bool overlaps = x * span <= 42 && (x + 1) * span >= 40 && y * span <= 71 && (y + 1) * span >= 70;
                // Patches well away from the edit must keep a finite error. Those in between, such
                // as column 3 at level 0, which starts at 48, are neither far nor overlapping, and
                // either result is accepted for them.
                const bool far = x * span > 60 || (x + 1) * span < 20 || y * span > 90 || (y + 1) * span < 50;
                const float error = heightmap.GetPrecomputedErrors()[index];
                if (overlaps)
                {
                    EXPECT_EQ(kInf, error) << x << ", " << y << " at " << level;
                }
                if (far)
                {
                    EXPECT_NE(kInf, error) << x << ", " << y << " at " << level;
                }
                if (error == kInf)
                    marked.insert(index);
            }
    }
    // The root and the level-0 patch under the edit at least.
    EXPECT_TRUE(marked.count(heightmap.GetPatchCount() - 1));
    EXPECT_TRUE(marked.count(heightmap.GetPatchIndex(2, 4, 0)));
    dynamic_array<int> recomputed(kMemTempAlloc);
    heightmap.RecomputeInvalidPatches(recomputed);
    // The set comparison shows that exactly the marked patches were recomputed; the size
    // comparison after it shows that none was listed twice, which a set alone would hide.
    EXPECT_EQ(marked, std::set<int>(recomputed.begin(), recomputed.end()));
    EXPECT_EQ(marked.size(), recomputed.size());
    for (float error : heightmap.GetPrecomputedErrors())
        EXPECT_NE(kInf, error);
    // The array still holds the first call's indices. Coming back empty shows both that the call
    // clears it and that no mark was left.
    heightmap.RecomputeInvalidPatches(recomputed);
    EXPECT_TRUE(recomputed.empty());
}

TEST(Heightmap, EdgeNormalsReadTheRightNeighboursFirstInteriorColumn)
{
    TerrainScope scope;
    TerrainData& left = scope.MakeData("West");
    TerrainData& right = scope.MakeData("East");
    for (TerrainData* data : {&left, &right})
    {
        data->GetHeightmap().SetResolution(33);
        // 33 samples over 32 units and a height of 32766 make every scale 1, so stored steps are
        // world units and the expected normal can be worked out from whole numbers.
        data->GetHeightmap().SetSize(Vector3f(32.0f, 32766.0f, 32.0f));
    }
    // The right terrain's first interior column stands 4 high; its edge
    // column (shared with the left terrain's last) is 0.
    FillRawHeights(right.GetHeightmap(), [](int x, int) { return x == 1 ? 4 : 0; });
    TerrainRenderer west{PPtr<TerrainData>(&left)};
    TerrainRenderer east{PPtr<TerrainData>(&right)};
    const Heightmap& heightmap = left.GetHeightmap();
    // Without neighbours the stencil on the last column finds only the left map's own zero
    // heights, so the normal points straight up. The same call after SetNeighbors then differs
    // only through the neighbour.
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), heightmap.CalculateNormalSobelRespectingNeighbors(32, 10, &west));
    // The right neighbour is the third argument.
    west.SetNeighbors(nullptr, nullptr, &east, nullptr);
    const Vector3f normal = heightmap.CalculateNormalSobelRespectingNeighbors(32, 10, &west);
    // The column beyond the edge is weighted 1, 2, 1, so its height of 4 contributes 16, against
    // nothing on the left. The up component of the stencil is 8, which gives (-16, 8, 0) before
    // normalising.
    EXPECT_NEAR(Normalize(Vector3f(-16.0f, 8.0f, 0.0f)).x, normal.x, 1e-6);
    EXPECT_NEAR(Normalize(Vector3f(-16.0f, 8.0f, 0.0f)).y, normal.y, 1e-6);
    // Column 32 of the left map and column 0 of the right one are the same line, so column 33 is
    // read from the right map's column 1, not its column 0.
    EXPECT_EQ(4.0f, heightmap.GetHeightRespectingNeighbors(33, 10, &west));
    // Inside the grid the neighbour is not read.
    EXPECT_EQ(0.0f, heightmap.GetHeightRespectingNeighbors(31, 10, &west));
}

TEST(Heightmap, PatchRegionInvertsThePatchIndex)
{
    TerrainScope scope;
    for (int resolution : {33, 65, 129, 257, 513})
    {
        Heightmap& heightmap = scope.MakeData().GetHeightmap();
        heightmap.SetResolution(resolution);
        std::set<int> seen;
        for (int level = 0; level <= heightmap.GetLevels(); ++level)
        {
            const int n = 1 << (heightmap.GetLevels() - level);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    const int index = heightmap.GetPatchIndex(x, y, level);
                    int rx = -1, ry = -1, side = -1;
                    heightmap.GetPatchRegion(index, rx, ry, side);
                    ASSERT_EQ(x, rx);
                    ASSERT_EQ(y, ry);
                    ASSERT_EQ(n, side);
                    // A set drops duplicates. If its size equals the patch count and its largest
                    // entry is count - 1, no two patches share an index. For 33 samples these are
                    // the 5 indices 0 to 4.
                    seen.insert(index);
                }
        }
        EXPECT_EQ(static_cast<size_t>(heightmap.GetPatchCount()), seen.size());
        EXPECT_EQ(heightmap.GetPatchCount() - 1, *seen.rbegin());
        // The patch count is one past the last valid index. For such an index the outputs must be
        // left as they were, so one variable can stand for all three.
        int untouched = 7;
        heightmap.GetPatchRegion(heightmap.GetPatchCount(), untouched, untouched, untouched);
        EXPECT_EQ(7, untouched);
    }
}

TEST(Heightmap, DescriptionCarriesEverySampleWithItsMaterialBits)
{
    TerrainScope scope;
    Heightmap& heightmap = MakeHeightmap(scope, 33);
    // The largest sample is 32 × 1000 + 32 = 32032, which still fits below 32766. As y stays below
    // 1000 every sample is different, so swapped rows and columns would be noticed.
    FillRawHeights(heightmap, [](int x, int y) { return x * 1000 + y; });
    heightmap.SetThickness(2.5f);
    physx::PxHeightFieldDesc desc;
    dynamic_array<UInt32> samples(kMemTempAlloc);
    heightmap.BuildDesc(desc, samples);
    EXPECT_EQ(33u, desc.nbRows);
    EXPECT_EQ(33u, desc.nbColumns);
    EXPECT_EQ(1, static_cast<int>(desc.format));
    EXPECT_EQ(4u, desc.samples.stride);
    // The description takes the thickness with its sign reversed: 2.5 set on the heightmap becomes
    // -2.5.
    EXPECT_EQ(-2.5f, desc.thickness);
    EXPECT_EQ(4.0f, desc.convexEdgeThreshold);
    EXPECT_EQ(0u, desc.flags);
    // The description points into the caller's array and holds no copy, so the array has to live
    // for as long as the description is used.
    ASSERT_EQ(samples.data(), desc.samples.data);
    ASSERT_EQ(33u * 33u, samples.size());
    // Element x × height + y: (2, 7) is element 73.
    EXPECT_EQ((2u * 1000u + 7u) | 0x800000u, samples[2 * 33 + 7]);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(static_cast<UInt32>(heightmap.GetHeights()[i]) | 0x800000u, samples[i]);
}

TEST(Heightmap, ChangesRebuildEveryLinkedColliderAndDestructionUnlinksThem)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(33);
    CountingCollider& first = scope.MakeCollider();
    CountingCollider& second = scope.MakeCollider();
    first.LinkTo(heightmap);
    second.LinkTo(heightmap);
    const float value = 0.25f;
    // One running total serves both colliders. Each immediate change must raise each counter by
    // exactly one, so a change that rebuilt twice, or skipped one collider in the list, would fail
    // at its own step.
    int expected = 0;
    auto expectRebuilds = [&](const char* what)
    {
        EXPECT_EQ(expected, first.rebuilds) << what;
        EXPECT_EQ(expected, second.rebuilds) << what;
    };
    heightmap.SetHeights(1, 1, 1, 1, &value, false);
    ++expected;
    expectRebuilds("heights");
    heightmap.SetSize(Vector3f(10.0f, 5.0f, 10.0f));
    ++expected;
    expectRebuilds("size");
    heightmap.SetThickness(3.0f);
    ++expected;
    expectRebuilds("thickness");
    // Setting the value it already has must not rebuild, so the total is not raised here.
    heightmap.SetThickness(3.0f);
    expectRebuilds("equal thickness");
    heightmap.SetResolution(65);
    ++expected;
    expectRebuilds("resolution");
    // A collider that cleans up leaves the list.
    first.Cleanup();
    // The rebuild is asked for directly and the total is left alone: the first collider, no longer
    // linked, stays at it, while the second goes one beyond.
    heightmap.RecreateShapes();
    EXPECT_EQ(expected, first.rebuilds);
    EXPECT_EQ(expected + 1, second.rebuilds);

    // Destroying the data has to take the remaining collider out of the list, or its node would go
    // on pointing into freed memory. Unlinking must not count as a change, so no further rebuild
    // follows.
    scope.Destroy(&data);
    EXPECT_FALSE(second.node.IsInList());
    EXPECT_EQ(expected + 1, second.rebuilds);
}

TEST(Heightmap, TheManagerAnswersSizeAndAHeightFieldOnlyWhenPhysicsMakesOne)
{
    TerrainScope scope;
    InitializeModule_Terrain();
    ITerrainManager* manager = GetITerrainManager();
    ASSERT_NE(nullptr, manager);
    Heightmap& heightmap = scope.MakeData().GetHeightmap();
    heightmap.SetResolution(129);
    heightmap.SetSize(Vector3f(256.0f, 40.0f, 384.0f));
    // The scale is the size over the number of cells, 256 / 128 = 2 and 384 / 128 = 3, while the
    // height is not divided. Multiplying back must return the size that was set.
    EXPECT_EQ(Vector3f(2.0f, 40.0f, 3.0f), heightmap.GetScale());
    EXPECT_EQ(Vector3f(256.0f, 40.0f, 384.0f), manager->Heightmap_GetSize(heightmap));
    // This has to run before InitializeModule_Physics: with no physics there is nothing to make
    // the field, and null is the answer.
    EXPECT_EQ(nullptr, manager->Heightmap_GetPxHeightField(heightmap));
    InitializeModule_Physics();
    ASSERT_NE(nullptr, GetIPhysics());
    // Built on first use from the heightmap's description, then kept.
    physx::PxHeightField* field = manager->Heightmap_GetPxHeightField(heightmap);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(129u, field->getNbRows());
    EXPECT_EQ(field, manager->Heightmap_GetPxHeightField(heightmap));
    // The heightmap's physics side is cleaned up while the module that made its field is still
    // there; the modules then go in the reverse order of their start.
    heightmap.CleanupPhysics();
    CleanupModule_Physics();
    CleanupModule_Terrain();
    EXPECT_EQ(nullptr, GetITerrainManager());
}

TEST(Heightmap, CoordinatesThatAreNotFiniteOrOutsideTheGridAreClamped)
{
    TerrainScope scope;
    Heightmap& heightmap = MakeHeightmap(scope, 33, Vector3f(1.0f, 32766.0f, 1.0f));
    FillRawHeights(heightmap, [](int x, int y) { return 50 + x + 2 * y; });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Not finite counts as 0; beyond the grid, its edge.
    struct Case
    {
        float u, v, height;
    };
    // The two rules differ visibly for u: infinity gives column 0 and height 50, while 2.0 gives
    // the last column and 50 + 32 = 82. In the third case v = 1 reaches the last row, 50 + 2 × 32
    // = 114.
    for (const Case& c : {Case{nan, nan, 50.0f}, Case{kInf, 0.0f, 50.0f}, Case{-kInf, 1.0f, 114.0f}, Case{1.0f, kInf, 82.0f},
                          Case{2.0f, -3.0f, 82.0f}, Case{-0.5f, 0.0f, 50.0f}})
    {
        EXPECT_EQ(c.height, heightmap.GetInterpolatedHeight(c.u, c.v)) << c.u << ", " << c.v;
        const Vector3f normal = heightmap.GetInterpolatedNormal(c.u, c.v);
        EXPECT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z));
        EXPECT_TRUE(std::isfinite(heightmap.GetSteepness(c.u, c.v)));
    }
    // Sample indices are limited the same way: -5 becomes 0 on both axes, and 99 becomes 32,
    // giving 50 + 32 + 64 = 146.
    EXPECT_EQ(50.0f, heightmap.GetHeight(-5, -5));
    EXPECT_EQ(146.0f, heightmap.GetHeight(99, 99));
}

TEST(Heightmap, OutsideTheGridTheNormalsClampEachHeightTheyRead)
{
    TerrainScope scope;
    Heightmap& heightmap = MakeHeightmap(scope, 33, Vector3f(1.0f, 32766.0f, 1.0f));
    // Slopes 1 along x and 2 along z, one world unit per stored step.
    FillRawHeights(heightmap, [](int x, int y) { return 50 + x + 2 * y; });
    // By hand, at row 16 (v = 0.5): on the last column the stencil's right
    // reads clamp back onto it, dx = 4 x (h(32) - h(31)) = 4, and across the
    // rows dz = 4 x (h(17) - h(15)) = 16; from one column past it every
    // column read is column 32, dx = 0; past a corner dz = 0 too.
    struct Case
    {
        float u, v;
        Vector3f normal;
        float steepness;
    };
    // With only the slope of 2 across the rows left, the normal is (0, 1, -2) with length √5,
    // about 63.4 degrees from upright.
    const float across = std::acos(1.0f / std::sqrt(5.0f)) * 180.0f / 3.14159265f;
    // In the first case the vector is √(16 + 64 + 256) = √336 long. At 1 + 1.5 / 32 the query lies
    // between columns 33 and 34, the nearest place where all columns read are column 32. 1e30 is
    // finite but does not fit an int, so it has to be limited before it becomes an index.
    const Case cases[] = {
        {1.0f, 0.5f, Normalize(Vector3f(-4.0f, 8.0f, -16.0f)), std::acos(8.0f / std::sqrt(336.0f)) * 180.0f / 3.14159265f},
        {1.0f + 1.5f / 32.0f, 0.5f, Normalize(Vector3f(0.0f, 1.0f, -2.0f)), across},
        {2.0f, 0.5f, Normalize(Vector3f(0.0f, 1.0f, -2.0f)), across},
        {-1.0f, 0.5f, Normalize(Vector3f(0.0f, 1.0f, -2.0f)), across},
        {-1e30f, 0.5f, Normalize(Vector3f(0.0f, 1.0f, -2.0f)), across},
        {2.0f, -3.0f, Vector3f(0.0f, 1.0f, 0.0f), 0.0f},
        {-1e30f, 1e30f, Vector3f(0.0f, 1.0f, 0.0f), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        const Vector3f normal = heightmap.GetInterpolatedNormal(c.u, c.v);
        EXPECT_NEAR(c.normal.x, normal.x, 1e-5f);
        EXPECT_NEAR(c.normal.y, normal.y, 1e-5f);
        EXPECT_NEAR(c.normal.z, normal.z, 1e-5f);
        EXPECT_NEAR(c.steepness, heightmap.GetSteepness(c.u, c.v), 1e-2f);
    }
}

TEST(Heightmap, ALargeRectangleReadsBackRowByRowAcrossItsTiles)
{
    TerrainScope scope;
    Heightmap& heightmap = MakeHeightmap(scope, 65);
    // Every sample distinct; the rectangle spans more than one tile each way
    // and ends on the map's last row and column.
    const int w = 62, h = 60;
    std::vector<float> written(static_cast<size_t>(w) * h);
    // A factor of 70 is more than the 62 columns, so the values of one row never run into the
    // next. The largest, 1 + 61 + 70 × 59 = 4192, is well inside the stored range, and each is a
    // whole step that survives rounding.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            written[static_cast<size_t>(y) * w + x] = static_cast<float>(1 + x + 70 * y) / 32766.0f;
    heightmap.SetHeights(3, 5, w, h, written.data(), false);
    std::vector<float> read(written.size(), -1.0f);
    heightmap.GetHeights(3, 5, w, h, read.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_FLOAT_EQ(static_cast<float>(1 + x + 70 * y) / 32766.0f, read[static_cast<size_t>(y) * w + x]) << x << "," << y;
}

TEST(Heightmap, RectanglesOverTheEdgeStayInsideTheSamples)
{
    TerrainScope scope;
    Heightmap& heightmap = MakeHeightmap(scope, 33);
    std::vector<float> block(25, 0.5f);
    // Before the first and past the last sample: indices are limited at both ends.
    heightmap.SetHeights(-3, -3, 5, 5, block.data(), false);
    heightmap.SetHeights(31, 31, 5, 5, block.data(), false);
    std::vector<float> out(25, -1.0f);
    heightmap.GetHeights(-3, -3, 5, 5, out.data());
    // The buffer was filled with -1, so a value below 0 would be an element the read left out.
    for (float v : out)
        EXPECT_LE(0.0f, v);
    heightmap.GetHeights(31, 31, 5, 5, out.data());
    EXPECT_FLOAT_EQ(16383.0f / 32766.0f, out[0]);

    std::vector<SInt16> raw(25, -1);
    LogCapture log;
    // Unlike SetHeights and GetHeights, this call refuses a rectangle that leaves the grid: 30 + 5
    // goes past 33, and -1 starts before it. Each refusal logs one error and leaves the buffer as
    // it was.
    EXPECT_FALSE(heightmap.ExtractRawHeightData(raw.data(), 30, 30, 5, 5));
    EXPECT_FALSE(heightmap.ExtractRawHeightData(raw.data(), -1, 0, 5, 5));
    for (SInt16 v : raw)
        EXPECT_EQ(-1, v);
    EXPECT_EQ(2u, log.Errors().size());
    // 28 + 5 = 33 ends exactly on the last column, so this rectangle is accepted.
    ASSERT_TRUE(heightmap.ExtractRawHeightData(raw.data(), 28, 27, 5, 5));
    // out[i × height + j] = sample (xBase + i, yBase + j).
    EXPECT_EQ(heightmap.GetRawHeight(29, 30), raw[1 * 5 + 3]);
}

TEST(Heightmap, PatchVerticesAndPatchInterpolationFollowTheSamples)
{
    TerrainScope scope;
    Heightmap& heightmap = MakeHeightmap(scope, 65, Vector3f(2.0f, 32766.0f, 3.0f));
    FillRawHeights(heightmap, [](int x, int y) { return 10 + x + 4 * y; });
    struct Vertex
    {
        Vector3f position;
        Vector3f normal;
        Vector2f uv;
    };
    // A patch has 17 × 17 = 289 vertices at every level; a higher level only puts its samples
    // further apart.
    std::vector<Vertex> vertices(289);
    // Patch (1, 0) of level 1: samples (32 + 2i, 2j).
    heightmap.FillPatchVertices(&vertices[0].position, sizeof(Vertex), &vertices[0].normal, sizeof(Vertex), &vertices[0].uv, sizeof(Vertex),
                                1, 0, 1, nullptr);
    // The first index runs along x: i = 3 and j = 5 give sample (32 + 6, 10) = (38, 10). Its
    // height is 10 + 38 + 40 = 88, and the scales 2 and 3 put it at x = 76, z = 30.
    const Vertex& v = vertices[3 * 17 + 5];
    EXPECT_EQ(Vector3f(38.0f * 2.0f, 10.0f + 38.0f + 4.0f * 10.0f, 10.0f * 3.0f), v.position);
    EXPECT_NEAR(38.0f / 64.0f, v.uv.x, 1e-6);
    EXPECT_NEAR(10.0f / 64.0f, v.uv.y, 1e-6);
    // One step per column of 2 units and four per row of 3 units are the world slopes.
    const Vector3f expected = SlopeNormal(1.0f / 2.0f, 4.0f / 3.0f);
    EXPECT_NEAR(expected.x, v.normal.x, 1e-5);
    EXPECT_NEAR(expected.z, v.normal.z, 1e-5);

    float patch[289];
    heightmap.GetPatchData(1, 0, 1, patch);
    EXPECT_EQ(v.position.y, patch[3 * 17 + 5]);
    // u × 17 rows: the middle of rows 3 and 4, column 5; u = 1 stays on the last row.
    EXPECT_NEAR((patch[3 * 17 + 5] + patch[4 * 17 + 5]) / 2.0f, Heightmap::InterpolatePatchHeight(patch, 3.5f / 17.0f, 5.0f / 17.0f), 1e-3);
    EXPECT_EQ(patch[16 * 17 + 16], Heightmap::InterpolatePatchHeight(patch, 1.0f, 1.0f));
    const float corners[4] = {0.0f, 10.0f, 20.0f, 40.0f};
    // The corners are in the order (0, 0), (1, 0), (0, 1), (1, 1), and the square is split along
    // its diagonal as the grid cells are. Here v < u gives 5 + 7.5 = 12.5, where weighting all
    // four corners would give 11.25; the next line takes the other triangle and gives 25.
    EXPECT_FLOAT_EQ(0.5f * 10.0f + 0.25f * 30.0f, Heightmap::Bilerp(corners, 0.5f, 0.25f));
    EXPECT_FLOAT_EQ(0.75f * 20.0f + 0.5f * 20.0f, Heightmap::Bilerp(corners, 0.5f, 0.75f));
}

TEST(Heightmap, AHeightmapNotYetSizedAnswersWithoutTouchingArraysItDoesNotHave)
{
    TerrainScope scope;
    Heightmap& heightmap = scope.MakeData().GetHeightmap();
    const float value = 0.5f;
    // No resolution was set, so there are no samples to write or patches to mark. This edit and
    // the calls after it have to return without indexing the arrays, and the queries answer 0.
    heightmap.SetHeights(0, 0, 1, 1, &value, true);
    heightmap.SetSize(Vector3f(10.0f, 10.0f, 10.0f));
    dynamic_array<int> invalid(kMemTempAlloc);
    heightmap.RecomputeInvalidPatches(invalid);
    EXPECT_TRUE(invalid.empty());
    EXPECT_EQ(0.0f, heightmap.GetMaximumHeightError(0, 0, 0));
    EXPECT_EQ(0.0f, heightmap.GetInterpolatedHeight(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(0.0001f, heightmap.GetBounds().GetExtent().y);
    EXPECT_EQ(0.0f, heightmap.ComputeMaximumHeightError(0, 0, 1));
}

TEST(Heightmap, TheManagersInterpolatedHeightAnswersOnTheTerrainAndItsEdgesOnly)
{
    TerrainScope scope;
    InitializeModule_Terrain();
    ITerrainManager* manager = GetITerrainManager();
    ASSERT_NE(nullptr, manager);
    TerrainData& data = scope.MakeData();
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(33);
    heightmap.SetSize(Vector3f(64.0f, 10.0f, 32.0f));
    // Height rises along x: sample (x, y) = x * 100.
    std::vector<float> values(33 * 33);
    // Each sample is x / 32 of the full height, the same in every row: column 16, 32 units from
    // the origin, stands 5 units high, and the last column 10.
    for (int y = 0; y < 33; ++y)
    {
        for (int x = 0; x < 33; ++x)
            values[y * 33 + x] = static_cast<float>(x) / 32.0f;
    }
    heightmap.SetHeights(0, 0, 33, 33, values.data(), false);
    // A terrain of 64 × 32 units placed here covers x from 100 to 164 and z from -20 to 12. Both
    // ends belong to it, which is why the corners among the cases are found while 165, 99 and 13
    // are not.
    const Vector3f origin(100.0f, 5.0f, -20.0f);
    struct Case
    {
        Vector3f position;
        bool found;
    };
    const Case cases[] = {
        {Vector3f(132.0f, 0.0f, -4.0f), true}, {Vector3f(164.0f, 0.0f, 12.0f), true},        {Vector3f(100.0f, 0.0f, -20.0f), true},
        {Vector3f(165.0f, 0.0f, 0.0f), false}, {Vector3f(99.0f, 0.0f, 0.0f), false},         {Vector3f(132.0f, 0.0f, 13.0f), false},
        {Vector3f(kInf, 0.0f, 0.0f), false},   {Vector3f(std::nanf(""), 0.0f, 0.0f), false},
    };
    for (const Case& c : cases)
    {
        // The odd starting value shows whether the output was written: a failed query must leave
        // it alone.
        float height = -1234.0f;
        EXPECT_EQ(c.found, manager->GetInterpolatedHeight(&data, origin, c.position, height)) << c.position.x << ", " << c.position.z;
        // The manager returns a world height, so the origin's y of 5 is added to the heightmap's
        // own. The position's y plays no part.
        if (c.found)
            EXPECT_NEAR(origin.y + heightmap.GetInterpolatedHeight((c.position.x - origin.x) / 64.0f, (c.position.z - origin.z) / 32.0f),
                        height, 1e-4f);
        else
            EXPECT_EQ(-1234.0f, height);
    }
    float height = 0.0f;
    // On the far edge the terrain is at its full 10 units, and 10 + 5 = 15.
    EXPECT_TRUE(manager->GetInterpolatedHeight(&data, origin, Vector3f(164.0f, 0.0f, 0.0f), height));
    EXPECT_NEAR(15.0f, height, 1e-3f);
    // Not terrain data.
    EXPECT_FALSE(manager->GetInterpolatedHeight(nullptr, origin, Vector3f(132.0f, 0.0f, 0.0f), height));
    CleanupModule_Terrain();
}

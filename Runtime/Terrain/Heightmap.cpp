/*
 * Keeps a terrain's height samples together with the data derived from them: a quadtree of square
 * patches with an error and a height range each, a PhysX height field, and interpolated heights
 * and normals. Samples are 16-bit fractions of the full height, stored column by column, and
 * m_Scale turns grid positions and fractions into world units. An edit writes the samples, scale
 * or thickness, refreshes the patch data that depends on them, rebuilds the height field and its
 * colliders, and notifies the owner last. A delayed edit only marks the patch errors, and
 * RecomputeInvalidPatches fills them in later.
 */
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "External/PhysX/PxHeightField.h"
#include "Runtime/Dynamics/Dynamics3/Collider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Stored as a patch's error to mark it as not yet computed. PrecomputeError writes it for a
// delayed edit and RecomputeInvalidPatches searches for it.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

int ClampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// The cell's surface over corners c0 (0, 0), c1 (1, 0), c2 (0, 1) and c3
// (1, 1), given as the first corner and the differences along each edge;
// the cell is split along its diagonal from (0, 0) to (1, 1).
float BilerpFromDifferences(float c0, float d10, float d31, float d20, float d32, float u, float v)
{
    // This triangle has the corners c0, c1 and c3. With corners 0, 4, 2, 10 at (0.5, 0.25) the
    // result is 0 + 0.5 * 4 + 0.25 * 6 = 3.5. On the diagonal both formulas give c0 + u * (c3 -
    // c0), so the surface has no step there.
    if (v < u)
        return c0 + u * d10 + v * d31;
    // The triangle of c0, c2 and c3. The same corners at (0.25, 0.5) give 0 + 0.5 * 2 + 0.25 * 8 =
    // 3.
    return c0 + v * d20 + u * d32;
}

// The normal inside a cell at fractions (s, t) from its corners' normals.
inline __attribute__((always_inline)) Vector3f BlendCellNormals(const Vector3f& n00, const Vector3f& n10, const Vector3f& n01,
                                                                const Vector3f& n11, float s, float t)
{
    // A blend of unit vectors is shorter than one unless they agree, so the result has to be
    // normalised again.
    const Vector3f mixed = (n00 * (1.0f - s) + n10 * s) * (1.0f - t) + (n01 * (1.0f - s) + n11 * s) * t;
    return NormalizeSafe(mixed, Vector3f::zero);
}

// Patches of one level: 4^(levels - level).
int PatchesAtLevel(int levels, int level)
{
    // With 2 levels this gives 16 patches at level 0, 4 at level 1 and a single root at level 2.
    return 1 << (2 * (levels - level));
}

int InstanceIDOf(const TerrainData* data)
{
    return data ? data->GetInstanceID() : 0;
}
} // namespace

// A new map has no samples and empty patch arrays. HasPatchArrays is false in this state, which is
// what keeps the patch methods from indexing into nothing.
Heightmap::Heightmap(TerrainData* owner)
    : m_TerrainData(owner), m_Heights(kMemTerrain), m_PrecomputedError(kMemTerrain), m_MinMaxPatchHeights(kMemTerrain), m_Width(0),
      m_Height(0), m_Levels(0), m_Thickness(1.0f), m_Scale(1.0f, 1.0f, 1.0f), m_HeightField(nullptr)
{
}

Heightmap::~Heightmap()
{
    // The colliders outlive the heightmap; they only lose their links.
    m_TerrainColliders.clear();
    ReleaseHeightField();
}

void Heightmap::NotifyOwner(int flags) const
{
    // The owner may be null, in which case a change is simply not reported.
    if (m_TerrainData)
        m_TerrainData->NotifyUsers(static_cast<TerrainData::ChangedFlags>(flags));
}

// --- Physics ---------------------------------------------------------------

void Heightmap::AwakeFromLoad()
{
    // The field is replaced before the shapes are rebuilt, so a collider that asks for it through
    // GetPxHeightField during its rebuild gets the new one.
    CreatePhysics();
    RecreateShapes();
}

void Heightmap::ReleaseHeightField()
{
    if (m_HeightField)
    {
        // PhysX counts references to a height field: this gives up the heightmap's own, and shapes
        // still using the field keep it alive until they let go of it. Clearing the pointer makes
        // a second release harmless and lets GetPxHeightField build a new field.
        m_HeightField->release();
        m_HeightField = nullptr;
    }
}

void Heightmap::CreatePhysics()
{
    // Without a physics module nothing is built, and an existing field is left as it was.
    IPhysics* physics = GetIPhysics();
    if (!physics)
        return;
    ReleaseHeightField();
    physx::PxHeightFieldDesc desc;
    // The descriptor only points into this array, so the array has to live until the height field
    // has been created from it.
    dynamic_array<UInt32> samples(kMemTempAlloc);
    BuildDesc(desc, samples);
    m_HeightField = physics->CreateNxHeightField(desc);
}

void Heightmap::UpdatePhysics()
{
    // Rebuilds a field that exists already. If none has been asked for, the work is left to
    // GetPxHeightField, which builds from the samples current at that time.
    if (m_HeightField)
        CreatePhysics();
}

void Heightmap::CleanupPhysics()
{
    ReleaseHeightField();
}

physx::PxHeightField* Heightmap::GetPxHeightField()
{
    // Builds on first use. The result can still be null afterwards, when there is no physics
    // module.
    if (!m_HeightField)
        CreatePhysics();
    return m_HeightField;
}

void Heightmap::BuildDesc(physx::PxHeightFieldDesc& desc, dynamic_array<UInt32>& samples) const
{
    // PhysX orders its samples row by row. Taking x as the row and y as the column gives x *
    // m_Height + y, the order of m_Heights, so the samples can be converted in a single pass
    // without being rearranged.
    desc.nbRows = static_cast<uint32_t>(m_Width);
    desc.nbColumns = static_cast<uint32_t>(m_Height);
    desc.format = physx::PxHeightFieldFormat::eS16_TM;
    desc.thickness = -m_Thickness;
    desc.convexEdgeThreshold = 4.0f;
    desc.flags = 0;
    // Each height is cast to 16 unsigned bits before it is widened. Otherwise the sign bits of a
    // negative sample would overwrite the material bytes. A sample of 258 becomes 0x00800102.
    samples.resize_uninitialized(m_Heights.size());
    // The height in the low half; material index 0 with its high bit set in
    // the third byte.
    for (size_t i = 0; i < m_Heights.size(); ++i)
        samples[i] = static_cast<UInt32>(static_cast<UInt16>(m_Heights[i])) | 0x800000u;
    desc.samples.data = samples.data();
    desc.samples.stride = sizeof(UInt32);
}

void Heightmap::RecreateShapes()
{
    // A collider may unlink and link itself again while it rebuilds: the
    // walk takes each node off a list of its own first.
    TerrainColliderList pending;
    // The local list must be empty for the swap, and the member list is empty after it, ready to
    // take the nodes back one at a time.
    m_TerrainColliders.swap_into_empty(pending);
    pending.move_each_to_back_of(m_TerrainColliders,
                                 [](ListNode<Collider>& node)
                                 {
                                     // A node may carry no collider and is then passed over.
                                     if (Collider* collider = node.GetData())
                                         collider->Create(nullptr);
                                 });
}

// --- Samples ---------------------------------------------------------------

int Heightmap::GetRawHeight(int x, int y) const
{
    // Must come before the clamps: with a width of 0 the upper bound would be -1 and the index
    // would fall outside the array.
    if (m_Heights.empty())
        return 0;
    // Coordinates off the grid take the nearest edge sample. The Sobel filter counts on this,
    // since it reads one sample beyond the border.
    x = ClampInt(x, 0, m_Width - 1);
    y = ClampInt(y, 0, m_Height - 1);
    // In a map of 33 x 33 samples, (2, 5) is element 2 * 33 + 5 = 71.
    return m_Heights[static_cast<size_t>(x) * m_Height + y];
}

float Heightmap::GetHeight(int x, int y) const
{
    // A sample of kMaxHeight stands for the full height m_Scale.y, and a sample of 0 for the
    // terrain's base.
    return static_cast<float>(GetRawHeight(x, y)) * m_Scale.y / static_cast<float>(kMaxHeight);
}

void Heightmap::GetHeights(int xBase, int yBase, int width, int height, float* out) const
{
    // The output is left untouched when there are no samples. Otherwise it receives width * height
    // normalised fractions, not world heights, with (i, j) at j * width + i.
    if (m_Heights.empty())
        return;
    const float normalise = 1.0f / static_cast<float>(kMaxHeight);
    // Guards the direct reads below, which do no clamping. The sums are taken in 64 bits so that a
    // large base plus a large size cannot wrap round and pass, and the last condition makes sure
    // that the array really holds the size the members claim.
    const bool inside = xBase >= 0 && yBase >= 0 && width >= 0 && height >= 0 && static_cast<int64_t>(xBase) + width <= m_Width &&
                        static_cast<int64_t>(yBase) + height <= m_Height &&
                        static_cast<int64_t>(m_Width) * m_Height <= static_cast<int64_t>(m_Heights.size());
    if (inside)
    {
        // Samples are stored column by column and read out row by row. Each
        // output row is written in order (a new script array's pages are
        // first touched here, one after another); the columns it reads from
        // advance one sample per row, so the lines they touch stay in the
        // cache from one row to the next.
        const SInt16* first = m_Heights.data() + static_cast<size_t>(xBase) * m_Height + yBase;
        // Moving one step in x skips a whole column of m_Height samples, while moving one step in
        // y goes to the next element.
        const size_t stride = static_cast<size_t>(m_Height);
        for (int j = 0; j < height; ++j)
        {
            float* row = out + static_cast<size_t>(j) * width;
            const SInt16* sample = first + j;
            for (int i = 0; i < width; ++i)
                row[i] = static_cast<float>(sample[static_cast<size_t>(i) * stride]) * normalise;
        }
        return;
    }
    // For a rectangle that is not wholly inside, the clamp acts on the flat element index rather
    // than on x and y separately. This keeps each read within the stored samples.
    const int64_t last = static_cast<int64_t>(m_Heights.size()) - 1;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
        {
            const int64_t element = (static_cast<int64_t>(xBase) + i) * m_Height + (static_cast<int64_t>(yBase) + j);
            out[static_cast<size_t>(j) * width + i] = static_cast<float>(m_Heights[std::clamp<int64_t>(element, 0, last)]) * normalise;
        }
}

void Heightmap::SetHeights(int xBase, int yBase, int width, int height, const float* values, bool delay)
{
    if (!m_Heights.empty())
    {
        const int64_t last = static_cast<int64_t>(m_Heights.size()) - 1;
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
            {
                const int64_t element = (static_cast<int64_t>(xBase) + i) * m_Height + (static_cast<int64_t>(yBase) + j);
                // Rounds to the nearest stored unit. The comparisons that follow run before the
                // conversion to int, so values above 1, infinities included, never reach a cast
                // that could overflow: they become kMaxHeight, and negative values become 0.
                const float scaled = std::floor(values[static_cast<size_t>(j) * width + i] * static_cast<float>(kMaxHeight) + 0.5f);
                // NaN counts as 0.
                const int sample = scaled >= static_cast<float>(kMaxHeight) ? kMaxHeight : (scaled > 0.0f ? static_cast<int>(scaled) : 0);
                m_Heights[std::clamp<int64_t>(element, 0, last)] = static_cast<SInt16>(sample);
            }
    }
    // From here on the order matters: the samples are final before the height field copies them,
    // the colliders are rebuilt after the field, and the owner hears of the change once the patch
    // data matches.
    UpdatePhysics();
    RecreateShapes();
    PrecomputeError(xBase, yBase, width, height, delay);
    // The delayed flag tells users that the errors of the touched patches are still pending.
    NotifyOwner(delay ? TerrainData::kHeightsChangedDelayed : TerrainData::kHeightsChanged);
}

bool Heightmap::ExtractRawHeightData(SInt16* out, int xBase, int yBase, int width, int height) const
{
    // Unlike GetHeights, this refuses a rectangle that leaves the map instead of clamping it, and
    // writes nothing to the output. An empty rectangle inside the map succeeds.
    if (xBase < 0 || yBase < 0 || width < 0 || height < 0 || static_cast<int64_t>(xBase) + width > m_Width ||
        static_cast<int64_t>(yBase) + height > m_Height)
    {
        DebugStringToFile(
            Format("ExtractRawHeightData: the rectangle (%d, %d) of %d x %d samples does not lie inside the %d x %d heightmap", xBase,
                   yBase, width, height, m_Width, m_Height)
                .c_str(),
            0, __FILE__, __LINE__, kError, InstanceIDOf(m_TerrainData));
        return false;
    }
    // The output keeps the storage order, column by column with height samples to a column,
    // whereas GetHeights writes row by row.
    for (int i = 0; i < width; ++i)
        for (int j = 0; j < height; ++j)
            out[static_cast<size_t>(i) * height + j] = m_Heights[static_cast<size_t>(xBase + i) * m_Height + (yBase + j)];
    return true;
}

void Heightmap::GetPatchData(int x, int y, int level, float* out) const
{
    // A patch has the same number of samples at each level, only spaced further apart. Patch x = 1
    // at level 1 reads x from (16 + 0) * 2 = 32 to (16 + 16) * 2 = 64 in steps of 2. Neighbouring
    // patches share their edge samples.
    const int step = 1 << level;
    for (int i = 0; i < kPatchSize; ++i)
        for (int j = 0; j < kPatchSize; ++j)
            out[i * kPatchSize + j] = GetHeight((x * kPatchCells + i) * step, (y * kPatchCells + j) * step);
}

// --- Size and resolution ---------------------------------------------------

void Heightmap::SetSize(const Vector3f& size)
{
    // The x and z scales are the distance between samples: a size of 64 over 33 samples gives 64 /
    // 32 = 2. The y scale is the full height itself. The map must have been given a resolution
    // first, because the divisors come from it.
    m_Scale = Vector3f(size.x / static_cast<float>(m_Width - 1), size.y, size.z / static_cast<float>(m_Height - 1));
    // The errors are kept in world units and depend on the height scale, so they are all computed
    // again although no sample has changed.
    PrecomputeError(0, 0, m_Width, m_Height, false);
    UpdatePhysics();
    RecreateShapes();
    NotifyOwner(TerrainData::kHeightsChanged);
}

void Heightmap::SetThickness(float thickness)
{
    // An unchanged value returns early, which saves rebuilding the height field and its shapes.
    // Patch errors and ranges do not depend on the thickness and are not touched here.
    if (thickness == m_Thickness)
        return;
    m_Thickness = thickness;
    UpdatePhysics();
    RecreateShapes();
    NotifyOwner(TerrainData::kHeightsChanged);
}

int Heightmap::ChooseLevels(int resolution)
{
    // Finds the smallest power of two not below resolution / 17, and at least one level. 513 gives
    // 30, so 32 patches a side and 5 levels; 100 gives 5, so 8 patches and 3 levels. Above 34816
    // the quotient is held at 2048, which limits the result to 11 levels.
    int q = resolution / 17;
    if (resolution > 34816)
        q = 2048;
    int levels = 0;
    while ((1 << levels) < q)
        ++levels;
    return std::max(levels, 1);
}

void Heightmap::ResetToResolution(int resolution)
{
    // The levels come first because the side and GetPatchCount both follow from them. Old samples
    // are discarded, not resampled. The zeros in the patch arrays are already the right errors and
    // ranges for a flat map, so PrecomputeError need not run.
    m_Levels = ChooseLevels(resolution);
    m_Width = m_Height = kPatchCells * (1 << m_Levels) + 1;
    m_Heights.clear_dealloc();
    m_Heights.resize_initialized(static_cast<size_t>(m_Width) * m_Height, 0);
    m_PrecomputedError.clear_dealloc();
    m_PrecomputedError.resize_initialized(GetPatchCount(), 0.0f);
    m_MinMaxPatchHeights.clear_dealloc();
    m_MinMaxPatchHeights.resize_initialized(2 * static_cast<size_t>(GetPatchCount()), 0.0f);
}

void Heightmap::SetResolution(int resolution)
{
    // The sample spacing in m_Scale stays as it was, so the terrain's world size changes with the
    // resolution unless SetSize follows. Going from 33 to 65 samples at a spacing of 2 takes the
    // side from 64 to 128.
    ResetToResolution(resolution);
    UpdatePhysics();
    RecreateShapes();
    NotifyOwner(TerrainData::kHeightsChanged);
}

int Heightmap::GetAdjustedSize(int resolution)
{
    // Tells which side a requested resolution leads to without changing a map, by the same
    // rounding as ChooseLevels. The side may come out larger or smaller than asked for: 100 gives
    // 129 and 50 gives 33.
    const int q = resolution / 17;
    int64_t side = 1;
    int levels = 0;
    while (side < q)
    {
        side *= 2;
        ++levels;
    }
    return kPatchCells * (1 << std::max(levels, 1)) + 1;
}

// --- Patches ---------------------------------------------------------------

int Heightmap::GetPatchCount() const
{
    // With 2 levels the sum is 16 + 4 + 1 = 21. The level equal to m_Levels is included, as it
    // holds the root.
    int count = 0;
    for (int level = 0; level <= m_Levels; ++level)
        count += PatchesAtLevel(m_Levels, level);
    return count;
}

int Heightmap::GetPatchIndex(int x, int y, int level) const
{
    // Patches are numbered level by level from the finest, and row by row within a level. With 2
    // levels, patch (1, 1) of level 1 is 16 + 1 * 2 + 1 = 19. The arguments are not checked
    // against the level's size.
    int index = 0;
    for (int l = 0; l < level; ++l)
        index += PatchesAtLevel(m_Levels, l);
    return index + y * (1 << (m_Levels - level)) + x;
}

void Heightmap::GetPatchRegion(int index, int& x, int& y, int& patchesPerSide) const
{
    // The inverse of GetPatchIndex. With 2 levels, index 19 leaves 3 after the 16 patches of level
    // 0, and 3 on a side of 2 is patch (1, 1). For an index past the last patch the outputs are
    // not written.
    int rest = index;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int count = PatchesAtLevel(m_Levels, level);
        if (rest < count)
        {
            const int n = 1 << (m_Levels - level);
            x = rest % n;
            y = rest / n;
            patchesPerSide = n;
            return;
        }
        rest -= count;
    }
}

bool Heightmap::HasPatchArrays() const
{
    // The methods that index the patch arrays check this first. The range array holds two floats
    // to a patch, the minimum followed by the maximum.
    const size_t count = static_cast<size_t>(GetPatchCount());
    return !m_Heights.empty() && m_PrecomputedError.size() == count && m_MinMaxPatchHeights.size() == 2 * count;
}

float Heightmap::GetMaximumHeightError(int x, int y, int level) const
{
    return HasPatchArrays() ? m_PrecomputedError[GetPatchIndex(x, y, level)] : 0.0f;
}

AABB Heightmap::GetBounds() const
{
    if (!HasPatchArrays())
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0001f, 0.0f));
    // The coarsest level has one patch and is numbered last, so the root's range stands for the
    // whole terrain.
    const size_t root = static_cast<size_t>(GetPatchCount()) - 1;
    const float lo = m_MinMaxPatchHeights[2 * root];
    const float hi = m_MinMaxPatchHeights[2 * root + 1];
    // Half the side in cells: 16 * 2^levels cells a side, so 16 for a map of 33 samples. The box
    // starts at the origin in x and z, which makes this both centre and extent.
    const float half = 8.0f * static_cast<float>(1 << m_Levels);
    AABB bounds;
    bounds.m_Center = Vector3f(half * m_Scale.x, (lo + hi) * 0.5f * m_Scale.y, half * m_Scale.z);
    // The small minimum keeps a flat terrain from getting a box without thickness.
    bounds.m_Extent = Vector3f(half * m_Scale.x, std::max((hi - lo) * 0.5f * m_Scale.y, 0.0001f), half * m_Scale.z);
    return bounds;
}

AABB Heightmap::GetBounds(int x, int y, int level) const
{
    if (!HasPatchArrays())
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0001f, 0.0f));
    const size_t index = static_cast<size_t>(GetPatchIndex(x, y, level));
    const float lo = m_MinMaxPatchHeights[2 * index] * m_Scale.y;
    const float hi = m_MinMaxPatchHeights[2 * index + 1] * m_Scale.y;
    // The patch's width in cells of the full grid. At level 1 this is 32, so patch x = 1 covers
    // the cells from 32 to 64.
    const float span = static_cast<float>(kPatchCells * (1 << level));
    const Vector3f minimum(static_cast<float>(x) * span * m_Scale.x, lo, static_cast<float>(y) * span * m_Scale.z);
    const Vector3f maximum(static_cast<float>(x + 1) * span * m_Scale.x, hi, static_cast<float>(y + 1) * span * m_Scale.z);
    AABB bounds;
    bounds.m_Center = (minimum + maximum) * 0.5f;
    bounds.m_Extent = (maximum - minimum) * 0.5f;
    bounds.m_Extent.y = std::max(bounds.m_Extent.y, 0.0001f);
    return bounds;
}

// --- Surface queries -------------------------------------------------------

float Heightmap::GridCoordinate(float t, int samples)
{
    // NaN and infinities are turned into 0 here, since converting them to int later would be
    // undefined.
    if (!std::isfinite(t) || samples <= 1)
        return 0.0f;
    const float last = static_cast<float>(samples - 1);
    // In a map of 33 samples 0.5 becomes 16 and 1 becomes 32, the last sample. The result is never
    // negative, so a cast to int rounds it down.
    return std::min(std::max(last * t, 0.0f), last);
}

float Heightmap::NormalGridCoordinate(float t, int samples)
{
    if (!std::isfinite(t) || samples <= 1)
        return 0.0f;
    // Normals may be asked for a little outside the grid. At -2 and at the sample count the Sobel
    // filter already reads clamped, equal heights across the border, so going further out would
    // give the same normal; the limits only keep the cell index small.
    return std::min(std::max(static_cast<float>(samples - 1) * t, -2.0f), static_cast<float>(samples));
}

float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    if (m_Heights.empty())
        return 0.0f;
    const float fx = GridCoordinate(u, m_Width);
    const float fy = GridCoordinate(v, m_Height);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    return HeightInCell(x0, y0, fx - static_cast<float>(x0), fy - static_cast<float>(y0));
}

// Expects x0 and y0 on the grid and a map with samples. At the last row or column the far corner
// falls back to the near one, so the difference across that edge is 0.
inline __attribute__((always_inline)) float Heightmap::HeightInCell(int x0, int y0, float s, float t) const
{
    // The near corner lies on the grid, so only the far one can step off it.
    const int x1 = x0 + 1 < m_Width ? x0 + 1 : x0;
    const int y1 = y0 + 1 < m_Height ? y0 + 1 : y0;
    // The four samples in stored units, scaled once. The differences are
    // taken between the integers (exactly the float differences of their
    // conversions), which keeps a conversion off the path from the loads to
    // the answer.
    const SInt16* column0 = m_Heights.data() + static_cast<size_t>(x0) * m_Height;
    const SInt16* column1 = m_Heights.data() + static_cast<size_t>(x1) * m_Height;
    const int c0 = column0[y0], c1 = column1[y0], c2 = column0[y1], c3 = column1[y1];
    const float height = BilerpFromDifferences(static_cast<float>(c0), static_cast<float>(c1 - c0), static_cast<float>(c3 - c1),
                                               static_cast<float>(c2 - c0), static_cast<float>(c3 - c2), s, t);
    return height * (m_Scale.y / static_cast<float>(kMaxHeight));
}

float Heightmap::Bilerp(const float* corners, float u, float v)
{
    // The corners are ordered (0, 0), (1, 0), (0, 1), (1, 1), and the split along the diagonal is
    // the same as in HeightInCell.
    return BilerpFromDifferences(corners[0], corners[1] - corners[0], corners[3] - corners[1], corners[2] - corners[0],
                                 corners[3] - corners[2], u, v);
}

float Heightmap::InterpolatePatchHeight(const float* patch, float u, float v)
{
    // The coordinates are scaled by kPatchSize, not by the number of cells: row 8 lies at u = 8 /
    // kPatchSize, and everything from u = 16 / kPatchSize on takes the last row.
    const float fx = std::isfinite(u) ? std::clamp(u * static_cast<float>(kPatchSize), 0.0f, 16.0f) : 0.0f;
    const float fy = std::isfinite(v) ? std::clamp(v * static_cast<float>(kPatchSize), 0.0f, 16.0f) : 0.0f;
    const int r = static_cast<int>(fx);
    const int c = static_cast<int>(fy);
    const int r1 = std::min(r + 1, 16);
    const int c1 = std::min(c + 1, 16);
    const float wx = fx - static_cast<float>(r);
    const float wy = fy - static_cast<float>(c);
    // Plain bilinear blending over all four corners, without the diagonal split that HeightInCell
    // uses. ComputeMaximumHeightError measures against the same kind of surface.
    const float a = patch[r * kPatchSize + c] * (1.0f - wx) + patch[r1 * kPatchSize + c] * wx;
    const float b = patch[r * kPatchSize + c1] * (1.0f - wx) + patch[r1 * kPatchSize + c1] * wx;
    return a * (1.0f - wy) + b * wy;
}

namespace
{
// The Sobel sums of heights read through `height(a, b)`.
template <class HeightAt> Vector3f SobelNormal(int x, int y, float scaleX, float scaleZ, const HeightAt& height)
{
    // The weights 1, 2, 1 add up to 4 and the two sides lie two samples apart, so the sum is 8
    // times the rise between samples. That is why the y component below is 8. A ramp rising 1 per
    // unit at spacing 1 gives dx = 8 and the normal (-8, 8, 0), which is 45 degrees.
    const float dx = (height(x + 1, y - 1) + 2.0f * height(x + 1, y) + height(x + 1, y + 1)) -
                     (height(x - 1, y - 1) + 2.0f * height(x - 1, y) + height(x - 1, y + 1));
    const float dz = (height(x - 1, y + 1) + 2.0f * height(x, y + 1) + height(x + 1, y + 1)) -
                     (height(x - 1, y - 1) + 2.0f * height(x, y - 1) + height(x + 1, y - 1));
    // The fixed y component means that the vector cannot have zero length and that the normal
    // points upwards.
    return Normalize(Vector3f(-dx / scaleX, 8.0f, -dz / scaleZ));
}
} // namespace

Vector3f Heightmap::CalculateNormalSobel(int x, int y) const
{
    // On the border the outer samples repeat the edge, so a slope across it counts only half.
    // CalculateNormalSobelRespectingNeighbors reads the adjoining terrain instead.
    return SobelNormal(x, y, m_Scale.x, m_Scale.z, [this](int a, int b) { return GetHeight(a, b); });
}

Vector3f Heightmap::CalculateNormalSobel(int x, int y, int width, int height, const SInt16* samples, const Vector3f& scale)
{
    // Works on samples supplied by the caller, in the column order of m_Heights. Here scale.y is
    // multiplied straight onto the stored value, so it has to be the world height of one stored
    // unit, unlike m_Scale.y, which is the full height.
    return SobelNormal(x, y, scale.x, scale.z,
                       [&](int a, int b) {
                           return static_cast<float>(
                                      samples[static_cast<size_t>(ClampInt(a, 0, width - 1)) * height + ClampInt(b, 0, height - 1)]) *
                                  scale.y;
                       });
}

float Heightmap::GetHeightRespectingNeighbors(int x, int y, const TerrainRenderer* renderer) const
{
    // The pair of map and current says which terrain x and y refer to at the moment. Both change
    // together in step, so the y part continues from the terrain that the x part ended on. A
    // diagonal sample is thus reached through the side neighbour.
    const Heightmap* map = this;
    const TerrainRenderer* current = renderer;
    // Steps into a neighbour when it has data; returns its heightmap.
    auto step = [&](const TerrainRenderer* neighbor) -> bool
    {
        if (!neighbor)
            return false;
        const TerrainData* data = neighbor->GetTerrainData();
        if (!data)
            return false;
        map = &data->GetHeightmap();
        current = neighbor;
        return true;
    };
    // Adjoining terrains share their border samples: column 0 here is the neighbour's last. With a
    // neighbour 33 samples wide, x = -1 becomes 31. Without a neighbour x stays negative, and
    // GetHeight clamps it at the end.
    if (x < 0 && current && step(current->m_LeftNeighbor))
        x += map->m_Width - 1;
    if (current && x >= map->m_Width)
    {
        // The width has to be saved before step switches map to the neighbour. At a width of 33, x
        // = 33 becomes 1, since the neighbour's column 0 is this terrain's column 32.
        const int width = map->m_Width;
        if (step(current->m_RightNeighbor))
            x += 1 - width;
    }
    if (y < 0 && current && step(current->m_BottomNeighbor))
        y += map->m_Height - 1;
    if (current && y >= map->m_Height)
    {
        const int height = map->m_Height;
        if (step(current->m_TopNeighbor))
            y += 1 - height;
    }
    // The height is scaled by the map it was found in. With a null renderer this is the same as
    // GetHeight.
    return map->GetHeight(x, y);
}

Vector3f Heightmap::CalculateNormalSobelRespectingNeighbors(int x, int y, const TerrainRenderer* renderer) const
{
    return SobelNormal(x, y, m_Scale.x, m_Scale.z, [&](int a, int b) { return GetHeightRespectingNeighbors(a, b, renderer); });
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    // The cell is not clamped to the grid, only each height the normals read.
    const float fx = NormalGridCoordinate(u, m_Width);
    const float fy = NormalGridCoordinate(v, m_Height);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float s = fx - static_cast<float>(ix);
    const float t = fy - static_cast<float>(iy);
    // Each of the four normals makes 12 height reads, 48 in all for one query. The overload with a
    // SobelCache is there to avoid this for many queries in one region.
    const Vector3f n00 = CalculateNormalSobel(ix, iy);
    const Vector3f n10 = CalculateNormalSobel(ix + 1, iy);
    const Vector3f n01 = CalculateNormalSobel(ix, iy + 1);
    const Vector3f n11 = CalculateNormalSobel(ix + 1, iy + 1);
    const Vector3f blend = (n00 * (1.0f - s) + n10 * s) * (1.0f - t) + (n01 * (1.0f - s) + n11 * s) * t;
    return NormalizeSafe(blend, Vector3f::zero);
}

void Heightmap::PrepareSobelCache(SobelCache& cache, float u0, float v0, float u1, float v1) const
{
    // The corners use the same mapping and cast as the queries, so a query between them falls into
    // the prepared cells. The far side gets one more because a cell also needs the normals at its
    // next corner: for u from 0 to 0.5 on 33 samples, x runs from 0 to 17, a width of 18.
    const int x0 = static_cast<int>(NormalGridCoordinate(u0, m_Width)), y0 = static_cast<int>(NormalGridCoordinate(v0, m_Height));
    const int x1 = static_cast<int>(NormalGridCoordinate(u1, m_Width)) + 1, y1 = static_cast<int>(NormalGridCoordinate(v1, m_Height)) + 1;
    cache.x0 = x0;
    cache.y0 = y0;
    cache.width = std::max(x1 - x0 + 1, 0);
    cache.height = std::max(y1 - y0 + 1, 0);
    // A region of more samples than this is not worth its memory: queried
    // each time.
    if (static_cast<size_t>(cache.width) * static_cast<size_t>(cache.height) > (1u << 16))
        cache.width = cache.height = 0;
    const size_t count = static_cast<size_t>(cache.width) * static_cast<size_t>(cache.height);
    cache.normals.resize_uninitialized(count);
    // Clearing first makes the resize reset each flag, so normals from an earlier region are not
    // taken for valid. The normals themselves stay uninitialised until their flag is set.
    cache.known.clear();
    cache.known.resize_initialized(count, 0);
    // Each height once, where eight neighbouring normals would read it again.
    const int rowLength = count != 0 ? cache.width + 2 : 0, rows = count != 0 ? cache.height + 2 : 0;
    cache.heights.resize_uninitialized(static_cast<size_t>(rowLength) * static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < rowLength; ++c)
            cache.heights[static_cast<size_t>(r) * rowLength + c] = GetHeight(x0 - 1 + c, y0 - 1 + r);
}

Vector3f Heightmap::CachedNormalSobel(const SobelCache& cache, int x, int y) const
{
    // Only for points inside the cached region. The added 1 skips the border, so a = x0 - 1 lands
    // in column 0. Rows here run along x, unlike in m_Heights.
    const size_t rowLength = static_cast<size_t>(cache.width) + 2;
    const float* heights = cache.heights.data();
    return SobelNormal(x, y, m_Scale.x, m_Scale.z,
                       [&](int a, int b)
                       { return heights[static_cast<size_t>(b - cache.y0 + 1) * rowLength + static_cast<size_t>(a - cache.x0 + 1)]; });
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v, SobelCache& cache) const
{
    const float fx = NormalGridCoordinate(u, m_Width);
    const float fy = NormalGridCoordinate(v, m_Height);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float s = fx - static_cast<float>(ix);
    const float t = fy - static_cast<float>(iy);
    // The usual query: the whole cell inside the cache.
    Vector3f cached;
    if (CachedNormalInCell(cache, ix, iy, s, t, cached))
        return cached;
    // Handles cells that lie partly or wholly outside the cache, including the case of a cache
    // left empty for being too large. Corners outside are computed directly and not stored.
    auto normal = [&](int x, int y)
    {
        const int cx = x - cache.x0, cy = y - cache.y0;
        if (cx < 0 || cy < 0 || cx >= cache.width || cy >= cache.height)
            return CalculateNormalSobel(x, y);
        const size_t index = static_cast<size_t>(cy) * static_cast<size_t>(cache.width) + static_cast<size_t>(cx);
        if (!cache.known[index])
        {
            // Filled on demand although the method is const, so threads must not share one cache.
            // The cached heights are a copy, and PrepareSobelCache has to run again after the
            // samples or the scale change.
            cache.normals[index] = CachedNormalSobel(cache, x, y);
            cache.known[index] = 1;
        }
        return cache.normals[index];
    };
    const Vector3f n00 = normal(ix, iy);
    const Vector3f n10 = normal(ix + 1, iy);
    const Vector3f n01 = normal(ix, iy + 1);
    const Vector3f n11 = normal(ix + 1, iy + 1);
    return BlendCellNormals(n00, n10, n01, n11, s, t);
}

inline __attribute__((always_inline)) bool Heightmap::CachedNormalInCell(SobelCache& cache, int x0, int y0, float s, float t,
                                                                         Vector3f& normal) const
{
    const int cx = x0 - cache.x0, cy = y0 - cache.y0;
    // The next corner in both directions must be inside too. An empty cache fails this test for
    // any cell.
    if (cx < 0 || cy < 0 || cx + 1 >= cache.width || cy + 1 >= cache.height)
        return false;
    // The cell's four samples lie side by side in two rows.
    const size_t row = static_cast<size_t>(cache.width);
    const size_t i00 = static_cast<size_t>(cy) * row + static_cast<size_t>(cx);
    const size_t corners[4] = {i00, i00 + 1, i00 + row, i00 + row + 1};
    UInt8* known = cache.known.data();
    Vector3f* normals = cache.normals.data();
    // The flags are 0 or 1, so the combined value is 1 only when all four normals are ready, and
    // the usual case takes a single branch.
    if (!(known[corners[0]] & known[corners[1]] & known[corners[2]] & known[corners[3]]))
    {
        for (int k = 0; k < 4; ++k)
            if (!known[corners[k]])
            {
                // Bit 0 of k steps in x and bit 1 in y, matching the order of corners: k = 2 is
                // (x0, y0 + 1), which is i00 + row.
                normals[corners[k]] = CachedNormalSobel(cache, x0 + (k & 1), y0 + (k >> 1));
                known[corners[k]] = 1;
            }
    }
    normal = BlendCellNormals(normals[corners[0]], normals[corners[1]], normals[corners[2]], normals[corners[3]], s, t);
    return true;
}

void Heightmap::GetInterpolatedHeightAndNormal(float u, float v, SobelCache& cache, float& height, Vector3f& normal) const
{
    // Inside [0, 1] both grid coordinates are the plain products, so the
    // cell and its fractions are the same for the height and the normal.
    if (u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f && m_Width > 1 && m_Height > 1 && !m_Heights.empty())
    {
        const float fx = static_cast<float>(m_Width - 1) * u;
        const float fy = static_cast<float>(m_Height - 1) * v;
        const int x0 = static_cast<int>(fx);
        const int y0 = static_cast<int>(fy);
        const float s = fx - static_cast<float>(x0);
        const float t = fy - static_cast<float>(y0);
        if (CachedNormalInCell(cache, x0, y0, s, t, normal))
        {
            height = HeightInCell(x0, y0, s, t);
            return;
        }
    }
    height = GetInterpolatedHeight(u, v);
    normal = GetInterpolatedNormal(u, v, cache);
}

float Heightmap::GetSteepness(float u, float v) const
{
    // The y component of a unit normal is the cosine of its angle to the vertical, so 0.7071 gives
    // 45 degrees. A value that is not finite counts as level ground.
    const float y = GetInterpolatedNormal(u, v).y;
    // Rounding may leave the component just outside the cosine's range.
    const float c = std::isfinite(y) ? std::clamp(y, -1.0f, 1.0f) : 1.0f;
    return std::acos(c) * 0.5f / 3.1415927f * 360.0f;
}

// --- Errors and ranges -----------------------------------------------------

float Heightmap::ComputeMaximumHeightError(int x, int y, int level) const
{
    // A patch of level 0 uses each sample in its area, so there is nothing it can miss.
    if (level == 0 || m_Heights.empty())
        return 0.0f;
    float coarse[kPatchSize * kPatchSize];
    GetPatchData(x, y, level, coarse);

    const int step = 1 << level;
    const int span = kPatchCells * step;
    // Where each fine offset falls between coarse rows (the same along
    // both axes): row, next row and weight.
    dynamic_array<int> rowTable(static_cast<size_t>(2 * (span + 1)), kMemTempAlloc);
    dynamic_array<float> weights(static_cast<size_t>(span + 1), kMemTempAlloc);
    int* rows = rowTable.data();
    int* nextRows = rowTable.data() + span + 1;
    const float inverse = 1.0f / static_cast<float>(kPatchSize * step);
    for (int i = 0; i <= span; ++i)
    {
        // This comes to i / step: at level 1, i = 3 gives 1.5, so row 1 with weight 0.5. The last
        // offset gives 16, where the next row is held at 16 as well.
        const float f = static_cast<float>(i) * inverse * static_cast<float>(kPatchSize);
        const int r = std::min(static_cast<int>(std::floor(f)), 16);
        rows[i] = r;
        nextRows[i] = std::min(r + 1, 16);
        weights[i] = f - static_cast<float>(r);
    }

    const float toWorld = m_Scale.y / static_cast<float>(kMaxHeight);
    const int x0 = x * span;
    const int y0 = y * span;
    float error = 0.0f;
    for (int i = 0; i <= span; ++i)
    {
        const int sx = std::min(x0 + i, m_Width - 1);
        const SInt16* column = m_Heights.data() + static_cast<size_t>(std::max(sx, 0)) * m_Height;
        const float* a = coarse + rows[i] * kPatchSize;
        const float* b = coarse + nextRows[i] * kPatchSize;
        const float wx = weights[i];
        for (int j = 0; j <= span; ++j)
        {
            const int sy = ClampInt(y0 + j, 0, m_Height - 1);
            const int c = rows[j];
            const int c1 = nextRows[j];
            const float wy = weights[j];
            const float near = a[c] * (1.0f - wx) + b[c] * wx;
            const float far = a[c1] * (1.0f - wx) + b[c1] * wx;
            const float surface = near * (1.0f - wy) + far * wy;
            const float fine = static_cast<float>(column[sy]) * toWorld;
            // Keeps the largest vertical distance, in world units, between a stored sample and the
            // coarse surface over it. All samples under the patch are visited, 33 x 33 at level 1,
            // so the cost grows about fourfold with each level.
            error = std::max(error, std::fabs(fine - surface));
        }
    }
    return error;
}

void Heightmap::RecalculateMinMaxHeight(int x, int y, int level)
{
    if (!HasPatchArrays())
        return;
    const int step = 1 << level;
    // The extreme start values make the first sample replace both. The range is taken over the
    // samples the patch itself uses at its level, the same ones that GetPatchData reads.
    int lo = std::numeric_limits<int>::max();
    int hi = std::numeric_limits<int>::min();
    for (int i = 0; i < kPatchSize; ++i)
        for (int j = 0; j < kPatchSize; ++j)
        {
            const int h = GetRawHeight((x * kPatchCells + i) * step, (y * kPatchCells + j) * step);
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    // The world range divided by the height scale: the normalised range.
    const size_t index = static_cast<size_t>(GetPatchIndex(x, y, level));
    // Stored without the height scale, which GetBounds applies when it is asked.
    m_MinMaxPatchHeights[2 * index] = static_cast<float>(lo) / static_cast<float>(kMaxHeight);
    m_MinMaxPatchHeights[2 * index + 1] = static_cast<float>(hi) / static_cast<float>(kMaxHeight);
}

void Heightmap::PrecomputeError(int x, int y, int width, int height, bool delay)
{
    // A heightmap without samples yet (made, never sized) has no patches.
    if (!HasPatchArrays())
        return;
    const int64_t right = static_cast<int64_t>(x) + width;
    const int64_t top = static_cast<int64_t>(y) + height;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int n = 1 << (m_Levels - level);
        const int64_t span = static_cast<int64_t>(kPatchCells) << level;
        // One step further than the patch's last sample, and both tests include equality, so a
        // patch that only touches the changed rectangle is updated too. At level 0, patch 0 ends
        // at sample 16 but is still taken for a change starting at 17.
        const int64_t reach = static_cast<int64_t>(kPatchSize) << level;
        for (int py = 0; py < n; ++py)
        {
            if (!(reach + py * span >= y && py * span <= top))
                continue;
            for (int px = 0; px < n; ++px)
            {
                if (!(reach + px * span >= x && px * span <= right))
                    continue;
                // A delayed edit skips the costly error and stores the mark, but the height range
                // is updated at once, so bounds are right straight after the edit.
                m_PrecomputedError[GetPatchIndex(px, py, level)] = delay ? kInfinity : ComputeMaximumHeightError(px, py, level);
                RecalculateMinMaxHeight(px, py, level);
            }
        }
    }
}

void Heightmap::RecomputeInvalidPatches(dynamic_array<int>& invalidPatches)
{
    invalidPatches.clear();
    if (!HasPatchArrays())
        return;
    // The loops run in the order of GetPatchIndex, so counting up gives each patch's index.
    int index = 0;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int n = 1 << (m_Levels - level);
        for (int py = 0; py < n; ++py)
            for (int px = 0; px < n; ++px, ++index)
            {
                if (!(m_PrecomputedError[index] >= kInfinity))
                    continue;
                // Overwriting the mark means that a second call without a new edit finds nothing
                // and returns an empty list.
                m_PrecomputedError[index] = ComputeMaximumHeightError(px, py, level);
                RecalculateMinMaxHeight(px, py, level);
                invalidPatches.push_back(index);
            }
    }
}

// --- Renderer support ------------------------------------------------------

void Heightmap::FillPatchVertices(void* positions, size_t positionStride, void* normals, size_t normalStride, void* uvs, size_t uvStride,
                                  int x, int y, int level, const TerrainRenderer* renderer) const
{
    const int step = 1 << level;
    const float invW = 1.0f / static_cast<float>(m_Width - 1);
    const float invH = 1.0f / static_cast<float>(m_Height - 1);
    for (int i = 0; i < kPatchSize; ++i)
        for (int j = 0; j < kPatchSize; ++j)
        {
            // The buffers need room for kPatchSize * kPatchSize vertices, with x as the slow
            // index. The three strides are in bytes, so the streams may be interleaved in one
            // buffer or kept apart.
            const size_t vertex = static_cast<size_t>(i) * kPatchSize + j;
            const int sx = (x * kPatchCells + i) * step;
            const int sy = (y * kPatchCells + j) * step;
            Vector3f* position = reinterpret_cast<Vector3f*>(static_cast<UInt8*>(positions) + vertex * positionStride);
            *position = Vector3f(static_cast<float>(sx) * m_Scale.x, GetHeight(sx, sy), static_cast<float>(sy) * m_Scale.z);
            // The texture coordinates span the whole terrain, not the patch: on 33 samples, patch
            // x = 1 at level 0 starts at 16 / 32 = 0.5.
            Vector2f* uv = reinterpret_cast<Vector2f*>(static_cast<UInt8*>(uvs) + vertex * uvStride);
            *uv = Vector2f(static_cast<float>(step * i) * invW + static_cast<float>(x * kPatchCells * step) * invW,
                           static_cast<float>(step * j) * invH + static_cast<float>(y * kPatchCells * step) * invH);
            // Reading across the border gives adjoining terrains matching normals along a shared
            // edge, provided that their heights and scales agree.
            Vector3f* normal = reinterpret_cast<Vector3f*>(static_cast<UInt8*>(normals) + vertex * normalStride);
            *normal = CalculateNormalSobelRespectingNeighbors(sx, sy, renderer);
        }
}

// --- Loading ---------------------------------------------------------------

void Heightmap::MakeConsistentAfterLoad()
{
    const char* name = m_TerrainData ? m_TerrainData->GetName() : "";
    const int context = InstanceIDOf(m_TerrainData);
    // The level count is checked before it is used as a shift, and GetPatchCount is only called
    // further down, once the count is known to be in range.
    const bool levelsValid = m_Levels >= 1 && m_Levels <= kMaxLevels;
    const int side = levelsValid ? kPatchCells * (1 << m_Levels) + 1 : 0;
    if (!levelsValid || m_Width != side || m_Height != side ||
        static_cast<uint64_t>(static_cast<int64_t>(m_Width)) * static_cast<uint64_t>(static_cast<int64_t>(m_Height)) != m_Heights.size())
    {
        DebugStringToFile(Format("The heightmap of terrain data '%s' has %d x %d samples at %d levels for %zu stored samples; it is "
                                 "replaced by a flat heightmap of 33 x 33 samples.",
                                 name, m_Width, m_Height, m_Levels, m_Heights.size())
                              .c_str(),
                          0, __FILE__, __LINE__, kError, context);
        // A resolution of 0 gives the minimum of one level, so 33 samples a side, and also resets
        // both patch arrays.
        ResetToResolution(0);
    }
    else if (m_PrecomputedError.size() != static_cast<size_t>(GetPatchCount()) ||
             m_MinMaxPatchHeights.size() != 2 * static_cast<size_t>(GetPatchCount()))
    {
        DebugStringToFile(Format("The heightmap of terrain data '%s' stores %zu patch errors and %zu height bounds for %d patches; both "
                                 "are computed again.",
                                 name, m_PrecomputedError.size(), m_MinMaxPatchHeights.size(), GetPatchCount())
                              .c_str(),
                          0, __FILE__, __LINE__, kScriptingWarning, context);
        // The errors and ranges can be derived from the samples, so a mismatch here loses no data.
        // The arrays must have their final sizes before PrecomputeError runs, as it does nothing
        // while HasPatchArrays is false.
        m_PrecomputedError.clear_dealloc();
        m_PrecomputedError.resize_initialized(GetPatchCount(), 0.0f);
        m_MinMaxPatchHeights.clear_dealloc();
        m_MinMaxPatchHeights.resize_initialized(2 * static_cast<size_t>(GetPatchCount()), 0.0f);
        PrecomputeError(0, 0, m_Width, m_Height, false);
    }
    // The x and z scales are divisors in the normals and must not be 0. A y scale of 0 is accepted
    // and means a flat terrain.
    if (!IsFinite(m_Scale) || m_Scale.x == 0.0f || m_Scale.z == 0.0f)
    {
        DebugStringToFile(Format("The heightmap of terrain data '%s' has the scale (%g, %g, %g); it is reset to (1, 1, 1).", name,
                                 static_cast<double>(m_Scale.x), static_cast<double>(m_Scale.y), static_cast<double>(m_Scale.z))
                              .c_str(),
                          0, __FILE__, __LINE__, kError, context);
        m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    }
}

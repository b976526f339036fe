/*
 * Chooses, for one camera at a time, which LOD of each registered group is drawn and how far it
 * has faded. Groups hand in a world point and size, which UpdateLODGroupParameters turns into one
 * end distance per LOD; CalculateLODMasks compares these with the scaled camera distance and
 * writes a mask and a fade per entry. CalculateLODFade then turns such a pair into the value for a
 * single renderer. m_SelectionData and m_Bounds are parallel arrays, so each change to a record
 * has to be followed by UpdateBounds. Entry 0 is a placeholder, and removal moves the last entry
 * into the gap.
 */
#include "Runtime/Graphics/LOD/LODGroupManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

namespace
{
// Built on first use, so it exists whenever a manager asks for an ID.
UniqueIDGenerator& IDPool()
{
    static UniqueIDGenerator s_IDPool(kMemRenderer);
    return s_IDPool;
}
LODGroupManager* s_LODGroupManager = nullptr;
RegisterRuntimeInitializeAndCleanup s_LODGroupManagerEntry(InitializeLODGroupManager, CleanupLODGroupManager, 0);

// Keeps a fade within 0 to 0.999 and off exactly one half: 0.5 becomes 0.499, 1 becomes 0.999 and
// -0.2 becomes 0.
float ClampLODFade(float fade)
{
    if (fade == 0.5f)
        return 0.499f;
    if (fade < 0.0f)
        return 0.0f;
    return std::min(fade, 0.999f);
}

// The mask and fade of the chosen LOD j, `distance` (scaled; squared
// when `squared`) from the group, with `previous` where the LOD starts for
// a percentage fade. Without a fade no root is taken.
inline void FadeOfChosenLOD(const LODGroupManager::LODSelectionData& data, int j, uint32_t bit, float distance, bool squared,
                            float previous, uint8_t* mask, float* fade)
{
    // The sign selects the kind of fade: 0 is none, negative is a percentage fade, and positive is
    // the length of the cross-fade zone before the LOD's end.
    const float f = data.fadeDistances[j];
    *mask = static_cast<uint8_t>(bit);
    *fade = 0.0f;
    if (f == 0.0f)
        return;
    if (squared)
        distance = std::sqrt(distance);
    // A percentage fade runs from 0 at the LOD's start to 1 at its end: with start 4, end 12 and
    // distance 6 it is 2 / 8 = 0.25.
    const float end = data.lodDistances[j];
    if (f < 0.0f)
        *fade = (distance - previous) / (end - previous);
    else
    {
        // With end 12 and a zone of 4, distance 11 leaves 1, so the fade is 0.25 and falls to 0 at
        // the end. At distance 7 the remaining 5 exceed the zone and the LOD is drawn alone.
        const float remaining = end - distance;
        if (f > remaining)
        {
            // This LOD and the next cross-fade (past the last LOD, the bit
            // of a LOD that draws nothing: the group fades out).
            *mask = static_cast<uint8_t>(bit | (bit << 1));
            *fade = remaining / f;
        }
    }
}

// With no LODs and no group, such an entry selects nothing.
LODGroupManager::LODSelectionData ZeroLODEntry()
{
    LODGroupManager::LODSelectionData entry{};
    entry.worldReferencePoint = Vector3f::zero;
    return entry;
}

// SetLODSelectionData stores a record as it is given, so the count is bounded here before it is
// used to index the fixed arrays.
int ClampedLODCountOf(const LODGroupManager::LODSelectionData& data)
{
    return std::clamp(data.lodCount, 0, kMaximumLODLevels);
}
// The results go to locals and are stored once at the end: a store through
// the byte pointer could alias the record and force its fields to be read again.
inline void PerspectiveLODMask(const LODGroupManager::LODSelectionData& data, const Vector3f& cameraPosition, int startLevel,
                               uint32_t startBit, float distanceScale, uint8_t* mask, float* fade)
{
    uint8_t chosenMask = 0;
    float chosenFade = 0.0f;
    // A forced mask overrides distance, range and the start level, and has no fade.
    if (data.forceLODMask != 0)
        chosenMask = static_cast<uint8_t>(data.forceLODMask);
    else
    {
        const float dx = data.worldReferencePoint.x - cameraPosition.x;
        const float dy = data.worldReferencePoint.y - cameraPosition.y;
        const float dz = data.worldReferencePoint.z - cameraPosition.z;
        // The squared distance is scaled by the squared camera factor, so it compares directly
        // with squared LOD distances and needs no root.
        const float distanceSqr = ((dx * dx + dy * dy) + dz * dz) * distanceScale;
        if (distanceSqr <= data.maxDistanceSqr)
        {
            // The first LOD from startLevel on that ends beyond the distance:
            // every level is tested without a branch and the lowest hit taken.
            const int count = ClampedLODCountOf(data);
            uint32_t hits = 0;
            // With ends 5, 10 and 20 and a squared distance of 64, the squares 25, 100 and 400
            // give hits 110 in binary, and the lowest set bit picks LOD 1. With startLevel 2 only
            // LOD 2 is left.
            for (int j = 0; j < kMaximumLODLevels; ++j)
                hits |= uint32_t(j >= startLevel && j < count && data.lodDistances[j] * data.lodDistances[j] > distanceSqr) << j;
            // The lowest-bit builtin is undefined for 0, so an empty hit set has to be caught
            // first.
            if (hits != 0 && startBit != 0)
            {
                const int j = __builtin_ctz(hits);
                float previous = 0.0f;
                // Only a percentage fade needs the LOD's start. For LOD 0 that is the group's
                // world size, the distance that stands for a screen height of 1.
                if (data.fadeDistances[j] < 0.0f)
                    previous = j == 0 ? (data.lodGroup != nullptr ? data.lodGroup->GetWorldSpaceSize() : 0.0f) : data.lodDistances[j - 1];
                FadeOfChosenLOD(data, j, 1u << j, distanceSqr, true, previous, &chosenMask, &chosenFade);
            }
        }
    }
    *mask = chosenMask;
    *fade = chosenFade;
}

} // namespace

// Gives the signed fade of one renderer from its group's results. Selections of a single LOD
// return zero or a negative value, cross-fades a positive one. A renderer listed in both fading
// LODs returns 0, since it is drawn throughout.
float LODGroupManager::CalculateLODFade(uint32_t lodGroupIndex, uint32_t rendererLODMask, const uint8_t* masks, const float* fades)
{
    if (rendererLODMask == 0)
        return 0.0f;
    const uint32_t mask = masks[lodGroupIndex];
    const float fade = fades[lodGroupIndex];
    const bool single = mask != 0 && (mask & (mask - 1)) == 0;
    // An entry that selected nothing has mask 0 and always leaves here, so the bit scan below
    // never sees 0.
    if ((mask & rendererLODMask) == mask)
        return single ? -ClampLODFade(fade) : 0.0f;
    // The nearer of two cross-fading LODs: the bit just below the highest.
    uint32_t nearer = mask;
    if (!single)
    {
        const uint32_t highest = 1u << (31 - __builtin_clz(mask));
        nearer = highest >> 1;
    }
    // For mask 6 and fade 0.25, a renderer in LOD 1 gets 0.25 and one in LOD 2 gets 0.75, so the
    // two shares add up to 1 before clamping.
    const float share = (rendererLODMask & nearer) != 0 ? fade : 1.0f - fade;
    return single ? -ClampLODFade(share) : ClampLODFade(share);
}

LODGroupManager::LODGroupManager(MemLabelId label) : m_ManagerID(IDPool().CreatePureIndex()), m_SelectionData(label), m_Bounds(label)
{
    // Takes index 0, which groups use for "registered without an entry", so that real entries
    // start at 1.
    m_SelectionData.push_back(ZeroLODEntry());
    m_Bounds.push_back(LODSelectionBounds{});
    UpdateBounds(0);
}

LODGroupManager::~LODGroupManager()
{
    IDPool().DestroyPureIndex(m_ManagerID);
}

uint32_t LODGroupManager::GetIDPoolSize()
{
    return IDPool().GetSlotCount();
}

// Copies the few values the range test needs into a compact array. A forced entry gets an infinite
// reject distance; otherwise CalculateLODMasks would drop it when far away, before its forced mask
// is read.
void LODGroupManager::UpdateBounds(size_t index)
{
    const LODSelectionData& data = m_SelectionData[index];
    m_Bounds[index].worldReferencePoint = data.worldReferencePoint;
    m_Bounds[index].rejectDistanceSqr = data.forceLODMask != 0 ? std::numeric_limits<float>::infinity() : data.maxDistanceSqr;
}

// An index out of range is ignored, which includes the -1 of an unregistered group.
void LODGroupManager::SetLODSelectionData(int index, const LODSelectionData& data)
{
    if (index < 0 || static_cast<size_t>(index) >= m_SelectionData.size())
        return;
    m_SelectionData[index] = data;
    UpdateBounds(index);
}

void LODGroupManager::SetWorldReferencePoint(int index, const Vector3f& worldReferencePoint)
{
    if (index < 0 || static_cast<size_t>(index) >= m_SelectionData.size())
        return;
    m_SelectionData[index].worldReferencePoint = worldReferencePoint;
    UpdateBounds(index);
}

void LODGroupManager::SetForceLODMask(int index, uint32_t mask)
{
    if (index < 0 || static_cast<size_t>(index) >= m_SelectionData.size())
        return;
    m_SelectionData[index].forceLODMask = mask;
    UpdateBounds(index);
}

int LODGroupManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int index = static_cast<int>(m_SelectionData.size());
    // Both arrays grow before the parameters are set, because UpdateLODGroupParameters refuses an
    // index beyond the end.
    m_SelectionData.push_back(ZeroLODEntry());
    m_Bounds.push_back(LODSelectionBounds{});
    UpdateLODGroupParameters(index, group, worldReferencePoint, worldSize);
    // A new entry starts unforced. UpdateLODGroupParameters leaves the forced mask alone, so a
    // forced level survives a change of scale but not a new registration.
    m_SelectionData[index].forceLODMask = 0;
    UpdateBounds(index);
    return index;
}

void LODGroupManager::UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    if (index < 0 || static_cast<size_t>(index) >= m_SelectionData.size())
        return;
    LODSelectionData& data = m_SelectionData[index];
    data.worldReferencePoint = worldReferencePoint;
    data.lodGroup = &group;
    // Groups keep at most eight LODs; a record never holds more.
    const int count = std::min(group.GetLODCount(), kMaximumLODLevels);
    data.lodCount = count;
    float largest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const LODGroup::LOD& lod = group.GetLOD(i);
        const float height = lod.screenRelativeHeight;
        // The distance at which the group fills just this fraction of the screen, before the
        // camera's scale: size 3 and height 0.25 give 12.
        data.lodDistances[i] = worldSize / height;
        // The maximum over all LODs is kept rather than the last one, so the range holds even if
        // the heights are not in descending order.
        largest = std::max(largest, data.lodDistances[i]);
        float fadeDistance = 0.0f;
        if (lod.fadeMode == LODGroup::kFadeCrossFade && lod.fadeTransitionWidth > 0.00001f)
        {
            const float previous = i == 0 ? 1.0f : group.GetLOD(i - 1).screenRelativeHeight;
            // The width is a share of the height range between the previous LOD and this one. With
            // size 3, heights 0.5 and 0.25 and width 0.5, the fade starts at height 0.375, which
            // is distance 8, and ends at 12, so 4 is stored.
            fadeDistance = worldSize / height - worldSize / ((previous - height) * lod.fadeTransitionWidth + height);
        }
        else if (lod.fadeMode == LODGroup::kFadePercentage)
            fadeDistance = -1.0f;
        data.fadeDistances[i] = fadeDistance;
    }
    data.maxDistanceSqr = largest * largest;
    UpdateBounds(index);
}

void LODGroupManager::RemoveLODGroup(int index)
{
    // Entry 0 is reserved; an index the manager never gave is refused.
    if (index < 1 || static_cast<size_t>(index) >= m_SelectionData.size())
        return;
    // The last entry fills the gap, so indices stay dense but are not stable. With entries 0 to 3,
    // removing 1 moves entry 3 to 1 and tells its group. When the removed entry is itself the
    // last, the copy changes nothing and the pop removes it.
    LODSelectionData& last = m_SelectionData.back();
    if (last.lodGroup != nullptr)
        last.lodGroup->NotifyLODGroupManagerIndexChange(index);
    m_SelectionData[index] = last;
    m_SelectionData.pop_back();
    m_Bounds[index] = m_Bounds.back();
    m_Bounds.pop_back();
}

void LODGroupManager::ClearAllForceLODMask()
{
    for (size_t i = 0; i < m_SelectionData.size(); ++i)
    {
        m_SelectionData[i].forceLODMask = 0;
        // Restores the finite reject distance that forcing had replaced with infinity.
        UpdateBounds(i);
    }
}

// Both output arrays need room for one element per entry, the reserved one included. Of entry 0
// only the fade is written; masks[0] stays as the caller left it.
void LODGroupManager::CalculateLODMasks(const CullingParameters& parameters, uint8_t* masks, float* fades) const
{
    float scale;
    if (parameters.isOrthographic)
        scale = 2.0f * parameters.orthoSize / m_LODBias;
    else
    {
        const float halfAngle = ((parameters.lodFieldOfView / 360.0f) * 2.0f * 3.1415927f) * 0.5f;
        // Twice the tangent of half the field of view is the view height at distance 1. At 90
        // degrees and bias 1 the scale is 2; bias 2 halves it, so detailed LODs last twice as far.
        scale = 2.0f * static_cast<float>(std::tan(static_cast<double>(halfAngle))) / m_LODBias;
    }
    fades[0] = 0.0f;
    const int startLevel = std::max(m_MaximumLODLevel, 0);
    // A start level past the last LOD gives bit 0 and selects nothing; the test also avoids a
    // shift beyond the width of the type.
    const uint32_t startBit = startLevel < kMaximumLODLevels ? 1u << startLevel : 0u;
    const size_t count = m_SelectionData.size();
    if (parameters.isOrthographic)
    {
        for (size_t i = 1; i < count; ++i)
            CalculateOrthoLODMask(m_SelectionData[i], startLevel, startBit, scale, &masks[i], &fades[i]);
    }
    else
    {
        const float distanceScale = scale * scale;
        const Vector3f camera = parameters.lodPosition;
        const LODSelectionBounds* bounds = m_Bounds.data();
        size_t i = 1;
#if defined(__SSE2__)
        // Four entries at a time: most lie beyond their range, and a block of
        // four that does settles with two stores. Each lane computes the
        // distance with the same operations in the same order as the loop
        // below, so the same entries are settled.
        const __m128 cameraX = _mm_set1_ps(camera.x), cameraY = _mm_set1_ps(camera.y), cameraZ = _mm_set1_ps(camera.z);
        const __m128 scaleVector = _mm_set1_ps(distanceScale);
        static_assert(sizeof(LODSelectionBounds) == 16, "an entry's bounds are one register");
        for (; i + 4 <= count; i += 4)
        {
            // Each load takes one whole entry, so until the transpose these names hold rows, not
            // coordinates. The loads are unaligned because the loop starts at entry 1.
            __m128 x = _mm_loadu_ps(&bounds[i].worldReferencePoint.x);
            __m128 y = _mm_loadu_ps(&bounds[i + 1].worldReferencePoint.x);
            __m128 z = _mm_loadu_ps(&bounds[i + 2].worldReferencePoint.x);
            __m128 reject = _mm_loadu_ps(&bounds[i + 3].worldReferencePoint.x);
            _MM_TRANSPOSE4_PS(x, y, z, reject);
            const __m128 dx = _mm_sub_ps(x, cameraX), dy = _mm_sub_ps(y, cameraY), dz = _mm_sub_ps(z, cameraZ);
            const __m128 distanceSqr =
                _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz)), scaleVector);
            // Sets bit k when entry i + k is out of range. Forced entries compare with infinity
            // and so are never marked.
            const int beyond = _mm_movemask_ps(_mm_cmpgt_ps(distanceSqr, reject));
            if (beyond == 0xF)
            {
                const uint32_t zeroMasks = 0;
                std::memcpy(masks + i, &zeroMasks, 4);
                _mm_storeu_ps(fades + i, _mm_setzero_ps());
                continue;
            }
            // A mixed block is settled lane by lane: a value of 5 clears entries i and i + 2 and
            // runs the full selection for the other two.
            for (int k = 0; k < 4; ++k)
            {
                if ((beyond >> k) & 1)
                {
                    masks[i + k] = 0;
                    fades[i + k] = 0.0f;
                }
                else
                    PerspectiveLODMask(m_SelectionData[i + k], camera, startLevel, startBit, distanceScale, &masks[i + k], &fades[i + k]);
            }
        }
#endif
        // Handles the entries left over after the blocks of four, or all of them without SSE2.
        for (; i < count; ++i)
        {
            // Beyond its range an entry selects nothing (the same distance
            // PerspectiveLODMask computes); its full record stays unread.
            const float dx = bounds[i].worldReferencePoint.x - camera.x;
            const float dy = bounds[i].worldReferencePoint.y - camera.y;
            const float dz = bounds[i].worldReferencePoint.z - camera.z;
            const float distanceSqr = ((dx * dx + dy * dy) + dz * dz) * distanceScale;
            if (distanceSqr > bounds[i].rejectDistanceSqr)
            {
                masks[i] = 0;
                fades[i] = 0.0f;
                continue;
            }
            PerspectiveLODMask(m_SelectionData[i], camera, startLevel, startBit, distanceScale, &masks[i], &fades[i]);
        }
    }
}

void LODGroupManager::CalculatePerspectiveLODMask(const LODSelectionData& data, const Vector3f& cameraPosition, int startLevel,
                                                  uint32_t startBit, float distanceScale, uint8_t* mask, float* fade)
{
    PerspectiveLODMask(data, cameraPosition, startLevel, startBit, distanceScale, mask, fade);
}

// The view size takes the place of the distance and is not squared, so it is compared with
// lodDistances directly. The first LOD that ends beyond it wins; if none does, the mask and fade
// stay 0.
void LODGroupManager::CalculateOrthoLODMask(const LODSelectionData& data, int startLevel, uint32_t startBit, float size, uint8_t* mask,
                                            float* fade)
{
    if (data.forceLODMask != 0)
    {
        *mask = static_cast<uint8_t>(data.forceLODMask);
        *fade = 0.0f;
        return;
    }
    *mask = 0;
    *fade = 0.0f;
    const int count = ClampedLODCountOf(data);
    uint32_t bit = startBit;
    for (int j = startLevel; j < count; ++j, bit <<= 1)
    {
        if (data.lodDistances[j] > size)
        {
            FadeOfChosenLOD(data, j, bit, size, false, j == 0 ? 0.0f : data.lodDistances[j - 1], mask, fade);
            return;
        }
    }
}

// A repeated call keeps the existing manager and its entries.
void InitializeLODGroupManager()
{
    if (s_LODGroupManager == nullptr)
        s_LODGroupManager = ORVIK_NEW(LODGroupManager, kMemRenderer)(kMemRenderer);
}

void CleanupLODGroupManager()
{
    ORVIK_DELETE(s_LODGroupManager, kMemRenderer);
    s_LODGroupManager = nullptr;
    // Comes after the delete, because the manager's destructor still returns its ID to the pool.
    IDPool().Cleanup();
}

// For callers that cannot go on without a manager: it aborts where GetLODGroupManagerPtr returns
// null.
LODGroupManager& GetLODGroupManager()
{
    if (s_LODGroupManager == nullptr)
        std::abort();
    return *s_LODGroupManager;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return s_LODGroupManager;
}

// The LOD group manager: per camera, the LOD mask and fade of every LOD group.
// One global manager serves the LOD group components; the terrain's tree
// renderers make managers of their own. Every manager holds an ID from one
// pool, and culling keeps one mask and fade array per ID. Entry 0 of a
// manager is reserved (zero-filled, never evaluated); entries 1 and up
// describe groups and stay dense: removing one moves the last into its slot.
// Main thread only, except CalculateLODFade.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

struct CullingParameters;
class LODGroup;

// Records hold this many LODs; groups keep their LOD count at or below it.
const int kMaximumLODLevels = 8;

class LODGroupManager
{
public:
    // An entry in full: what setters keep and selection reads for a group in
    // range (or with a forced mask).
    struct LODSelectionData
    {
        Vector3f worldReferencePoint;
        // The square of the largest lodDistances entry.
        float maxDistanceSqr;
        // Non-zero: the group's mask is its low byte and its fade 0.
        uint32_t forceLODMask;
        int lodCount;
        // Per LOD: world size / screen-relative height, where the LOD ends.
        float lodDistances[kMaximumLODLevels];
        LODGroup* lodGroup;
        // Per LOD: -1 percentage fade, 0 none, > 0 the cross-fade band.
        float fadeDistances[kMaximumLODLevels];
    };

    explicit LODGroupManager(MemLabelId label);
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // From the pool; the first manager made gets 1.
    uint32_t GetManagerID() const { return m_ManagerID; }
    // Entries, the reserved entry 0 included: what the mask and fade arrays
    // handed to CalculateLODMasks must hold.
    uint32_t GetLODGroupCount() const { return static_cast<uint32_t>(m_SelectionData.size()); }
    // One more than the highest manager ID handed out; culling sizes its
    // per-manager arrays by it.
    static uint32_t GetIDPoolSize();

    // A new entry (index 1 or more) for the group, forced mask cleared.
    int AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // Recomputes entry `index` from the group; its forced mask stays.
    void UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // The last entry moves into `index` and its group is told; an index
    // outside the entries (or the reserved 0) changes nothing.
    void RemoveLODGroup(int index);
    void ReserveInternalArray(size_t count)
    {
        m_SelectionData.reserve(count);
        m_Bounds.reserve(count);
    }
    // Keeps only entry 0.
    void ClearInternalArray()
    {
        m_SelectionData.resize_uninitialized(1);
        m_Bounds.resize_uninitialized(1);
    }
    void ClearAllForceLODMask();
    // Entries change only through the setters below, which keep the
    // selection's compact copy of each entry's point and range current.
    const LODSelectionData& GetLODSelectionData(int index) const { return m_SelectionData[index]; }
    // Replaces an entry (an index outside the entries changes nothing).
    void SetLODSelectionData(int index, const LODSelectionData& data);
    void SetWorldReferencePoint(int index, const Vector3f& worldReferencePoint);
    void SetForceLODMask(int index, uint32_t mask);

    // The mask and fade of every entry from 1 on for the camera of the
    // parameters; fades[0] becomes 0 and masks[0] is left as it is.
    void CalculateLODMasks(const CullingParameters& parameters, uint8_t* masks, float* fades) const;
    // One entry, seen from a perspective camera; distanceScale is the
    // squared scale of the camera's field of view and bias.
    static void CalculatePerspectiveLODMask(const LODSelectionData& data, const Vector3f& cameraPosition, int startLevel, uint32_t startBit,
                                            float distanceScale, uint8_t* mask, float* fade);
    // One entry, seen from an orthographic camera: size is the scaled
    // orthographic size, the same for every group.
    static void CalculateOrthoLODMask(const LODSelectionData& data, int startLevel, uint32_t startBit, float size, uint8_t* mask,
                                      float* fade);

    // A renderer's signed fade value from its group's entry in the camera's
    // masks and fades: 0 outside LOD groups and for no fade, negative for a
    // percentage fade of one LOD, positive for a cross-fade between two.
    // Pure: any thread may call it.
    static float CalculateLODFade(uint32_t lodGroupIndex, uint32_t rendererLODMask, const uint8_t* masks, const float* fades);

    float m_LODBias = 1.0f;
    // The lowest LOD index selection may choose.
    int m_MaximumLODLevel = 0;

private:
    // What a perspective camera reads of every entry each frame: the point
    // and the squared distance beyond which the entry selects nothing
    // (infinite while a mask is forced). An entry beyond it is settled
    // without touching its full record, which only entries in range read.
    struct LODSelectionBounds
    {
        Vector3f worldReferencePoint;
        float rejectDistanceSqr;
    };
    void UpdateBounds(size_t index);

    uint32_t m_ManagerID;
    dynamic_array<LODSelectionData> m_SelectionData;
    // One per entry, entry 0 included.
    dynamic_array<LODSelectionBounds> m_Bounds;
};

// The global manager: made at run-time initialisation, destroyed (and the ID
// pool emptied) at clean-up.
void InitializeLODGroupManager();
void CleanupLODGroupManager();
LODGroupManager& GetLODGroupManager();
// Null before initialisation and after clean-up.
LODGroupManager* GetLODGroupManagerPtr();

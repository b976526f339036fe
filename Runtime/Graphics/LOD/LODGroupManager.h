// The LOD group manager: per camera, the LOD mask and fade of every LOD group.
// One global manager serves the LOD group components; the terrain's tree
// renderers make managers of their own. Every manager holds an ID from one
// pool, and culling keeps one mask and fade array per ID. The LOD groups, their
// registration and the mask selection come with the LOD group components:
// until then a manager holds only its reserved entry 0. Main thread only,
// except CalculateLODFade.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

struct CullingParameters;

class LODGroupManager
{
public:
    explicit LODGroupManager(MemLabelId label);
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // From the pool; the first manager made gets 1.
    uint32_t GetManagerID() const { return m_ManagerID; }
    // Entries, the reserved entry 0 included: what the mask and fade arrays
    // handed to CalculateLODMasks must hold.
    uint32_t GetLODGroupCount() const { return m_LODGroupCount; }
    // One more than the highest manager ID handed out; culling sizes its
    // per-manager arrays by it.
    static uint32_t GetIDPoolSize();

    // The mask and fade of every entry from 1 on for the camera of the
    // parameters; fades[0] becomes 0 and masks[0] is left as it is.
    void CalculateLODMasks(const CullingParameters& parameters, uint8_t* masks, float* fades) const;

    // A renderer's signed fade value from its group's entry in the camera's
    // masks and fades: 0 outside LOD groups and for no fade, negative for a
    // percentage fade of one LOD, positive for a cross-fade between two.
    // Pure: any thread may call it.
    static float CalculateLODFade(uint32_t lodGroupIndex, uint32_t rendererLODMask, const uint8_t* masks, const float* fades);

    float m_LODBias = 1.0f;
    int m_MaximumLODLevel = 0;

private:
    uint32_t m_ManagerID;
    uint32_t m_LODGroupCount = 1;
};

// The global manager: made at run-time initialisation, destroyed (and the ID
// pool emptied) at clean-up.
void InitializeLODGroupManager();
void CleanupLODGroupManager();
LODGroupManager& GetLODGroupManager();
// Null before initialisation and after clean-up.
LODGroupManager* GetLODGroupManagerPtr();

// Runs the tree wind models of the scene: one record per wind situation
// instead of one model per tree. A global record per distinct wind asset
// serves the trees that feel only the directional zones; a local record per
// (asset, bounding box) serves a tree that a spherical zone reaches. Trees ask
// for their record every frame; Update advances the records asked for once
// per frame and frees the others; the fills write a record's table, with the
// tree's own phases, into the tree's property block by position. Main thread
// only, no lock.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/Wind/SpeedTreeWind.h"
#include "Runtime/Utilities/vector_map.h"

class MaterialPropertyBlock;
class MemoryPool;
class SpeedTreeWindAsset;

class SpeedTreeWindManager
{
public:
    struct WindData
    {
        // AABB::zero for a global record.
        AABB m_Box;
        SpeedTreeWind m_Model;
        // Asked for since the last Update.
        bool m_Used;

        // One record per block.
        static MemoryPool* s_PoolAllocator;
        static const int s_PoolSize = 38240;
    };
    typedef vector_map<uint32_t, WindData*, std::less<uint32_t>, stl_allocator<std::pair<uint32_t, WindData*>, kMemTerrainId>> WindDataMap;

    enum
    {
        // Values of a full block: "_WindEnabled", then the 60 floats of the
        // table; of a global-only block: "_WindEnabled" and three vectors.
        kFullBlockValues = 61,
        kGlobalOnlyBlockValues = 13
    };

    static SpeedTreeWindManager& GetInstance() { return *s_SpeedTreeWindManager; }

    // Once per frame: advances the records asked for, frees the others.
    void Update(float time);
    // The directional zones' summed wind, recomputed once per current time.
    const Vector3f& GetCachedGlobalWindVector();
    // The record a tree with these bounds and this asset uses this frame
    // (marked used), or null.
    WindData* GetWindData(const AABB& box, const SpeedTreeWindAsset& asset);
    WindData* CreateWindData(const AABB& box, const WindData* source, const SpeedTreeWind* settings, const Vector3f& wind) const;
    // GetWindData, and the instance takes the record's increments once per
    // manager step; without a record the instance starts over.
    WindData* TickWind(LightweightSTWindInstance& instance, const AABB& box, const SpeedTreeWindAsset& asset);

    static void PrepareWindProperties(MaterialPropertyBlock& block, bool globalOnly);
    static void FillWindProperties(MaterialPropertyBlock& block, bool prepared, bool globalOnly, const WindData* record,
                                   const LightweightSTWindInstance& instance);
    // A global-only block from a full one; the destination's hash is left
    // to its owner.
    static void FillGlobalWindOnlyPropertiesFrom(MaterialPropertyBlock& destination, const MaterialPropertyBlock& source);

    float GetCurrentTime() const { return m_CurrentTime; }
    const WindDataMap& GetGlobalWindData() const { return m_GlobalWindData; }
    const WindDataMap& GetLocalWindData() const { return m_LocalWindData; }
    // The local records' key: CRC-32 of the box's 24 bytes, then the hash.
    static uint32_t ComputeLocalKey(const AABB& box, uint32_t settingsHash);

    static SpeedTreeWindManager* s_SpeedTreeWindManager;

private:
    friend void DestroySpeedTreeWindManager();
    // The summed direction × strength of the spherical zones (mode 1) that
    // reach the box.
    static Vector3f ComputeLocalWind(const AABB& box);
    void FreeRecord(WindData* record) const;

    WindDataMap m_GlobalWindData;
    WindDataMap m_LocalWindData;
    Vector3f m_CachedGlobalWind = Vector3f::zero;
    float m_CacheTime = 0.0f;
    bool m_HasCachedWind = false;
    float m_CurrentTime = 0.0f;
};

// Registered with the runtime start-up and shutdown at order 0; the start
// also fills the player loop's wind slot.
void InitializeSpeedTreeWindManager();
void DestroySpeedTreeWindManager();

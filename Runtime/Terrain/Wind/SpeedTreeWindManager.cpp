/*
 * Shares wind models among trees and copies their results into shader property blocks. A frame has
 * two halves: trees look up a record through TickWind or GetWindData, which marks it used, then
 * Update advances the marked records, clears the marks and frees the rest. The two maps own the
 * records, whose memory comes from one pool. m_CurrentTime moves on at the end of Update and
 * decides when the global wind is summed again and when an instance takes new increments. The
 * fills address values by position, so they depend on the order in which PrepareWindProperties
 * adds properties.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindZone.h"
#include "Runtime/Utilities/CRC.h"

SpeedTreeWindManager* SpeedTreeWindManager::s_SpeedTreeWindManager = nullptr;
MemoryPool* SpeedTreeWindManager::WindData::s_PoolAllocator = nullptr;

namespace
{
// The block's properties, interned once at start-up: "_WindEnabled", then the
// fifteen groups of the table in table order.
Kromel::FastPropertyName s_WindEnabled;
Kromel::FastPropertyName s_WindVectors[15];
Kromel::FastPropertyName s_WindAnimation;

// The order must be that of the model's table, which the full fill copies as one run. Group i
// covers table floats 4i to 4i + 3 and full-block values one higher: group 6 is table 24 to 27,
// values 25 to 28.
const char* const kWindVectorNames[15] = {
    "_ST_WindVector",       "_ST_WindGlobal",           "_ST_WindBranch",      "_ST_WindBranchTwitch", "_ST_WindBranchWhip",
    "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences", "_ST_WindLeaf1Ripple",  "_ST_WindLeaf1Tumble",
    "_ST_WindLeaf1Twitch",  "_ST_WindLeaf2Ripple",      "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch",  "_ST_WindFrondRipple",
};
enum
{
    kVectorWind = 0,
    kVectorGlobal = 1,
    kVectorAdherences = 6
};

// The block positions of the table's ten phases.
const int kPhaseValues[SpeedTreeWind::kOscillators] = {5, 9, 11, 33, 37, 43, 45, 49, 55, 57};

// A wind vector as the pair a model moves towards: its direction and length;
// a vector of no length keeps the direction and lets the strength fall.
void ApplyWind(SpeedTreeWind& model, const Vector3f& wind)
{
    const float length = Magnitude(wind);
    // The threshold keeps the division below away from a zero length. A wind of (3, 0, 4) passes
    // it and becomes direction (0.6, 0, 0.8) with strength 5.
    if (length <= 1e-6f)
    {
        const Vector3f d = model.GetTargetDirection();
        model.SetDirectionAndStrength(Vector4f(d.x, d.y, d.z, 0.0f));
        return;
    }
    model.SetDirectionAndStrength(Vector4f(wind.x / length, wind.y / length, wind.z / length, length));
}

void WindUpdateForward()
{
    SpeedTreeWindManager::GetInstance().Update(static_cast<float>(GetTimeManager().GetCurTime()));
}
} // namespace

// Expects no live manager, as the static pointers are overwritten unchecked. The loop slot is
// filled last because its callback dereferences the manager.
void InitializeSpeedTreeWindManager()
{
    s_WindEnabled.Init("_WindEnabled");
    for (int i = 0; i < 15; ++i)
        s_WindVectors[i].Init(kWindVectorNames[i]);
    s_WindAnimation.Init("_ST_WindAnimation");

    SpeedTreeWindManager::WindData::s_PoolAllocator =
        ORVIK_NEW(MemoryPool, kMemPoolAlloc)(true, "SpeedTreeWindManager::WindData", sizeof(SpeedTreeWindManager::WindData),
                                             SpeedTreeWindManager::WindData::s_PoolSize, kMemTerrain);
    SpeedTreeWindManager::s_SpeedTreeWindManager = ORVIK_NEW(SpeedTreeWindManager, kMemTerrain)();
    gPlayerLoopCallbacks.WindUpdate = WindUpdateForward;
}

void DestroySpeedTreeWindManager()
{
    SpeedTreeWindManager* manager = SpeedTreeWindManager::s_SpeedTreeWindManager;
    if (manager == nullptr)
        return;
    // A callback that someone else has put in the slot since is left alone.
    if (gPlayerLoopCallbacks.WindUpdate == WindUpdateForward)
        gPlayerLoopCallbacks.WindUpdate = nullptr;
    // The maps hold raw pointers, so the records must go back to the pool while both the manager
    // and the pool still exist.
    for (SpeedTreeWindManager::WindDataMap* map : {&manager->m_GlobalWindData, &manager->m_LocalWindData})
    {
        for (auto& entry : *map)
            manager->FreeRecord(entry.second);
        SpeedTreeWindManager::WindDataMap().swap(*map);
    }
    ORVIK_DELETE(manager, kMemTerrain);
    SpeedTreeWindManager::s_SpeedTreeWindManager = nullptr;
    ORVIK_DELETE(SpeedTreeWindManager::WindData::s_PoolAllocator, kMemPoolAlloc);
    SpeedTreeWindManager::WindData::s_PoolAllocator = nullptr;
}

uint32_t SpeedTreeWindManager::ComputeLocalKey(const AABB& box, uint32_t settingsHash)
{
    // Packed into an array so that the CRC sees just these six floats. The key follows their exact
    // bits: the slightest move of a box gives another key, hence another record.
    const float bytes[6] = {box.m_Center.x, box.m_Center.y, box.m_Center.z, box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
    uint32_t crc = CRCBegin();
    crc = CRCFeed(crc, bytes, sizeof(bytes));
    crc = CRCFeed(crc, &settingsHash, sizeof(settingsHash));
    return CRCDone(crc);
}

const Vector3f& SpeedTreeWindManager::GetCachedGlobalWindVector()
{
    // The flag is needed because both times start at 0 and would match before anything was summed.
    // Between two updates the cached sum stands, even if a zone changes meanwhile.
    if (m_HasCachedWind && m_CacheTime == m_CurrentTime)
        return m_CachedGlobalWind;
    Vector3f sum = Vector3f::zero;
    if (WindManager::s_WindManager != nullptr)
    {
        WindManager::WindZoneList& zones = WindManager::GetInstance().GetList();
        for (WindManager::WindZoneList::iterator it = zones.begin(); it != zones.end(); ++it)
        {
            const WindZone& zone = *it->GetData();
            if (zone.GetMode() != WindZone::kDirectional)
                continue;
            Vector4f v;
            // Direction times strength, so zones add as vectors: equal and opposite ones cancel to
            // zero, which GetWindData treats as no global wind.
            if (zone.ComputeWindVector(AABB::zero, v))
                sum += Vector3f(v.x, v.y, v.z) * v.w;
        }
    }
    m_CachedGlobalWind = sum;
    m_CacheTime = m_CurrentTime;
    m_HasCachedWind = true;
    return m_CachedGlobalWind;
}

// Not cached, unlike the global sum: each call walks the zone list, because the result depends on
// the box.
Vector3f SpeedTreeWindManager::ComputeLocalWind(const AABB& box)
{
    Vector3f sum = Vector3f::zero;
    if (WindManager::s_WindManager == nullptr)
        return sum;
    WindManager::WindZoneList& zones = WindManager::GetInstance().GetList();
    for (WindManager::WindZoneList::iterator it = zones.begin(); it != zones.end(); ++it)
    {
        const WindZone& zone = *it->GetData();
        // Exactly 1: other non-zero modes blow spherically for the force
        // query but feed no tree model.
        if (zone.GetMode() != WindZone::kSpherical)
            continue;
        Vector4f v;
        if (zone.ComputeWindVector(box, v))
            sum += Vector3f(v.x, v.y, v.z) * v.w;
    }
    return sum;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::CreateWindData(const AABB& box, const WindData* source, const SpeedTreeWind* settings,
                                                                     const Vector3f& wind) const
{
    void* block = WindData::s_PoolAllocator->Allocate();
    if (block == nullptr)
        return nullptr;
    // Zeroed first: the table entries no model writes read 0.
    std::memset(block, 0, sizeof(WindData));
    WindData* record = new (block) WindData();
    record->m_Box = box;
    if (source != nullptr)
    {
        // Copies the global model's whole state, so a tree that comes within a sphere's reach
        // carries on from its present wind instead of starting from rest.
        record->m_Model = source->m_Model;
    }
    else
    {
        // A model without a source is stepped to the manager's time before ApplyWind gives it a
        // target, so this first step knows nothing of the new wind.
        record->m_Model.CopySettingsFrom(settings);
        record->m_Model.Advance(true, m_CurrentTime);
    }
    ApplyWind(record->m_Model, wind);
    // Starts marked, so the next Update advances the record instead of freeing it.
    record->m_Used = true;
    return record;
}

// Undoes the placement new of CreateWindData. The caller must also drop the map entry, or the map
// keeps a dangling pointer.
void SpeedTreeWindManager::FreeRecord(WindData* record) const
{
    record->~WindData();
    WindData::s_PoolAllocator->Deallocate(record);
}

// Picks the local record while it differs from the global wind, else the global one, else null.
// The pointer holds only until an Update frees the record, so callers must ask again each frame.
SpeedTreeWindManager::WindData* SpeedTreeWindManager::GetWindData(const AABB& box, const SpeedTreeWindAsset& asset)
{
    const Vector3f g = GetCachedGlobalWindVector();
    const uint32_t hash = asset.ComputeHash();

    WindData* global = nullptr;
    // Looked up before the wind is tested: an existing record is still returned while its strength
    // falls after the zones have gone, but calm air creates no new one.
    WindDataMap::iterator found = m_GlobalWindData.find(hash);
    if (found != m_GlobalWindData.end())
    {
        global = found->second;
    }
    else if (!(g.x == 0.0f && g.y == 0.0f && g.z == 0.0f))
    {
        global = CreateWindData(AABB::zero, nullptr, &asset.m_Wind, g);
        // A failed allocation is not inserted; Update and shutdown dereference map entries without
        // a null check.
        if (global != nullptr)
            m_GlobalWindData.insert(std::make_pair(hash, global));
    }
    // Marked even if a local record is returned further down, so the global one stays alive for
    // the tree to fall back on.
    if (global != nullptr)
    {
        // A calm record is left unmarked, and so freed at the next update.
        if (global->m_Model.GetCurrentStrength() > 0.0f || global->m_Model.InTransition())
            global->m_Used = true;
        else
            global = nullptr;
    }

    const Vector3f local = ComputeLocalWind(box);
    const bool calm = local.x == 0.0f && local.y == 0.0f && local.z == 0.0f;
    // Without local records a calm box can find none: the key is not needed.
    if (calm && m_LocalWindData.empty())
        return global;
    const uint32_t key = ComputeLocalKey(box, hash);
    WindData* record = nullptr;
    found = m_LocalWindData.find(key);
    if (found != m_LocalWindData.end())
    {
        record = found->second;
    }
    else
    {
        if (calm)
            return global;
        // The target is both winds together: (-1, 0, 0) from a sphere and (0, 0, 1) from a
        // directional zone give (-1, 0, 1), strength about 1.41.
        record = CreateWindData(box, global, &asset.m_Wind, local + g);
        if (record == nullptr)
            return global;
        m_LocalWindData.insert(std::make_pair(key, record));
    }

    // The target direction is a unit vector and g is compared as summed, so
    // only a global wind of strength 1 lets a local record go: otherwise a
    // tree once reached by a spherical zone keeps its record while rendered.
    const SpeedTreeWind& model = record->m_Model;
    const float eps = Vector3f::epsilon;
    // With g = (0, 0, 0.6) a settled model has target direction (0, 0, 1), 0.4 away from g, and
    // the record stays. With g = (0, 0, 1) the difference is 0 and the global record takes over.
    // The negated comparison also keeps the record when the difference is NaN.
    if (model.InTransition() || std::fabs(model.GetCurrentStrength() - Magnitude(g)) > 1e-6f ||
        !(SqrMagnitude(model.GetTargetDirection() - g) <= eps * eps))
    {
        record->m_Used = true;
        return record;
    }
    // The local record is left unmarked here, so the next Update frees it unless another lookup
    // marks it first.
    return global;
}

void SpeedTreeWindManager::Update(float time)
{
    // Read while m_CurrentTime is still the old time, so this is the sum the frame's lookups used,
    // if there were any.
    const Vector3f g = GetCachedGlobalWindVector();
    for (int pass = 0; pass < 2; ++pass)
    {
        WindDataMap& map = pass == 0 ? m_GlobalWindData : m_LocalWindData;
        WindDataMap::iterator it = map.begin();
        while (it != map.end())
        {
            WindData* record = it->second;
            if (!record->m_Used)
            {
                FreeRecord(record);
                // erase returns the entry after the removed one; advancing as well would skip a
                // record.
                it = map.erase(it);
                continue;
            }
            // The target is set before the step, so Advance already moves towards this frame's
            // wind.
            ApplyWind(record->m_Model, pass == 0 ? g : ComputeLocalWind(record->m_Box) + g);
            record->m_Model.Advance(true, time);
            record->m_Used = false;
            ++it;
        }
    }
    // Set last: from here on the next lookup sums the zones anew and TickWind hands out increments
    // again.
    m_CurrentTime = time;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::TickWind(LightweightSTWindInstance& instance, const AABB& box,
                                                               const SpeedTreeWindAsset& asset)
{
    WindData* record = GetWindData(box, asset);
    if (record == nullptr)
    {
        // The phases start over when wind returns.
        instance.Reset();
        return nullptr;
    }
    // Further calls within one manager step add nothing, so a tree ticked twice does not run at
    // double speed.
    if (m_CurrentTime != instance.m_fLastTickTime)
    {
        instance.m_fLastTickTime = m_CurrentTime;
        record->m_Model.ComputeOscillationTimes(instance.m_afOscillationPhases);
    }
    return record;
}

// The order of the adds fixes the positions: the float is value 0 and each vector takes the next
// four. That gives 1 + 15 × 4 = 61 values, or 1 + 3 × 4 = 13 for a global-only block.
void SpeedTreeWindManager::PrepareWindProperties(MaterialPropertyBlock& block, bool globalOnly)
{
    block.Clear();
    block.AddPropertyFloat(s_WindEnabled, 0.0f);
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    block.AddPropertyVector(s_WindVectors[kVectorWind], zero);
    if (globalOnly)
    {
        block.AddPropertyVector(s_WindVectors[kVectorGlobal], zero);
        block.AddPropertyVector(s_WindVectors[kVectorAdherences], zero);
        return;
    }
    for (int i = kVectorGlobal; i < 15; ++i)
        block.AddPropertyVector(s_WindVectors[i], zero);
}

void SpeedTreeWindManager::FillWindProperties(MaterialPropertyBlock& block, bool prepared, bool globalOnly, const WindData* record,
                                              const LightweightSTWindInstance& instance)
{
    const size_t count = globalOnly ? kGlobalOnlyBlockValues : kFullBlockValues;
    // A block said to be prepared that has another size was laid out by
    // someone else: it is prepared anew rather than written past its end.
    if (!prepared || block.GetValueCount() != count)
        PrepareWindProperties(block, globalOnly);
    // Fetched after the preparation, which clears the block and lays it out again.
    float* values = block.GetValuesBeginMutable();
    if (record == nullptr)
    {
        std::memset(values, 0, count * sizeof(float));
    }
    else
    {
        const float* table = record->m_Model.GetShaderTable();
        values[0] = 1.0f;
        if (globalOnly)
        {
            std::memcpy(values + 1, table, 8 * sizeof(float));
            // The adherences move from table 24 to 27 down to values 9 to 12, as the groups
            // between are absent from this layout.
            std::memcpy(values + 9, table + 24, 4 * sizeof(float));
            // Value 5 is the first phase position; the copy above has just put the shared record's
            // phase there, so this must follow it.
            values[5] = 0.0f;
        }
        else
        {
            std::memcpy(values + 1, table, SpeedTreeWind::kShaderTableSize * sizeof(float));
            // The table belongs to a record many trees may share, so each phase is replaced by the
            // tree's own. Value v comes from table v - 1: oscillator 4 goes to value 37, over
            // table float 36.
            for (int i = 0; i < SpeedTreeWind::kOscillators; ++i)
                values[kPhaseValues[i]] = instance.m_afOscillationPhases[i];
        }
    }
    // The values were written through a raw pointer, which leaves the hash stale until it is
    // computed again.
    block.ComputeHash();
}

void SpeedTreeWindManager::FillGlobalWindOnlyPropertiesFrom(MaterialPropertyBlock& destination, const MaterialPropertyBlock& source)
{
    // The blocks must be distinct, as this clears the destination before the source is read. With
    // a source that is too short, the zeros set here stay and wind reads as disabled.
    PrepareWindProperties(destination, true);
    // Only a full block holds the values to copy.
    if (source.GetValueCount() < kFullBlockValues)
        return;
    float* to = destination.GetValuesBeginMutable();
    const float* from = source.GetValuesBegin();
    std::memcpy(to, from, 9 * sizeof(float));
    std::memcpy(to + 9, from + 25, 4 * sizeof(float));
    to[5] = 0.0f;
}

// The runtime manager's inputs that change while the game runs: the lights,
// the environment lighting, and the albedo and emission of the systems.
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/GI/Enlighten/EnlightenInputs.h"
#include "Runtime/GI/Enlighten/EnlightenLightConversion.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/Graphics/LightmapSettings.h"

namespace
{
// The result points into the settings object, so it is good only as long as that object lives.
// Null means that there are no lightmap settings, and each caller below tests for it before
// looking anything up.
const EnlightenSceneMapping* GetSceneMapping()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}

// A rectangle edge in chunks, truncated and clamped to [0, count]; a value
// that is not finite gives -1 (nothing is scheduled).
int ChunkEdge(float value, int count)
{
    // NaN would pass through the min and max below, and converting it to int is undefined, so it
    // is caught first. An infinity is refused as well instead of being clamped to an end of the
    // grid.
    if (!std::isfinite(value))
        return -1;
    const float clamped = std::min(std::max(value, 0.0f), static_cast<float>(count));
    return static_cast<int>(clamped);
}
} // namespace

void EnlightenRuntimeManager::InvalidateMaterialHashes()
{
    GISceneManagerClient::InvalidateMaterialHashes();
    // The kit copies the buffers when their command runs: let it run first.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushCommands();
    m_RadiosityData.ReleaseTextureData();
}

// Removals run before additions, so a hash that stands in both lists ends up in m_Lights.
void EnlightenRuntimeManager::UpdateLights(const JobArray<LightData, LightData>& changes, int lightCount)
{
    (void)lightCount;
    HLRTManager* kit = GetUpdateManager();
    bool changed = false;
    for (const LightData& removed : changes.m_Remove)
    {
        if (kit != nullptr)
            kit->EnqueueRemoveLight(Hash128ToGuid(removed.hash));
        m_Lights.remove(removed.hash);
        changed = true;
    }
    for (const LightData& added : changes.m_Add)
    {
        // The light is listed even when it cannot be turned into a kit record below, for instance
        // because its instance is not found; only the kit command depends on that.
        m_Lights.push_back(added);
        Light* light = GetLightFromInstanceId(added.instanceID);
        Enlighten::InputLight record;
        record.m_Type = -1;
        record.m_Enabled = 1;
        if (light != nullptr && ConvertToDynamicLight(*light, record) && kit != nullptr)
        {
            kit->EnqueueUpdateLight(Hash128ToGuid(added.hash), record, true, false, 0, 1);
            changed = true;
        }
    }
    // Done once for the whole batch. A batch without removals whose added lights all fail to
    // convert leaves the counters as they are.
    if (changed && kit != nullptr)
        kit->EnqueueSetAllUpdateCounters(-1);
}

// The zero hash is what UpdateEnvironmentLighting treats as no environment. Mode 0 with realtime
// lightmaps on gives the base class's hash; mode 1 with baked lightmaps on and no bake running
// gives zero. A running bake, baked lightmaps switched off or absent settings also lead to the
// base class's hash.
Hash128 EnlightenRuntimeManager::ComputeHashForEnvironmentLighting() const
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    const GISettings* gi = settings != nullptr ? &settings->GetGISettings() : nullptr;
    if (gi == nullptr || (gi->m_EnvironmentLightingMode == 0 && gi->m_EnableRealtimeLightmaps) || m_IsBakingLightmaps ||
        !gi->m_EnableBakedLightmaps)
        return GISceneManagerClient::ComputeHashForEnvironmentLighting();
    return Hash128();
}

void EnlightenRuntimeManager::UpdateEnvironmentLighting(const Hash128& hash)
{
    HLRTManager* kit = GetUpdateManager();
    if (kit != nullptr)
    {
        if (hash != Hash128())
        {
            const int resolution = m_EnvironmentResolution > 0 ? m_EnvironmentResolution : 0;
            // Resolution 16, for example, needs 16 * 16 * 96 = 24576 bytes. A negative resolution
            // counts as 0, which gives size 0: the buffer is dropped and the environment is
            // removed below.
            const size_t size = size_t(resolution) * size_t(resolution) * 96;
            // While the size stays the same, the buffer is kept and filled again in place. After a
            // failed allocation the stored size is 0, so the next call with a resolution above 0
            // tries again.
            if (size != m_EnvironmentDataSize)
            {
                // The kit keeps only the faces' means: the old cube may go.
                kit->FlushCommands();
                ORVIK_FREE(kMemGI, m_EnvironmentData);
                m_EnvironmentData = nullptr;
                m_EnvironmentDataSize = 0;
                if (size > 0)
                    m_EnvironmentData = static_cast<float*>(ORVIK_MALLOC_ALIGNED(kMemGI, size, 16));
                if (m_EnvironmentData != nullptr)
                    m_EnvironmentDataSize = size;
            }
            if (m_EnvironmentData != nullptr && GenerateEnvironmentData(resolution, m_EnvironmentData))
                kit->EnqueueUpdateEmissiveEnvironment(m_EnvironmentGuid, resolution, m_EnvironmentData);
            else
                kit->EnqueueRemoveEmissiveEnvironment(m_EnvironmentGuid);
            kit->EnqueueSetDoFullSolveNextFrame();
            kit->EnqueueSetAllUpdateCounters(-1);
        }
        else
        {
            kit->EnqueueRemoveEmissiveEnvironment(m_EnvironmentGuid);
            kit->EnqueueSetDoFullSolveNextFrame();
        }
    }
    GISceneManagerClient::UpdateEnvironmentLighting(hash);
}

bool EnlightenRuntimeManager::ScheduleMaterialUpdate(int rendererInstanceID)
{
    const EnlightenSceneMapping* mapping = GetSceneMapping();
    // A missing mapping also yields the zero hash, so the one test below covers both that case and
    // a renderer without a system.
    const Hash128 hash = mapping != nullptr ? mapping->GetInputSystemHash(rendererInstanceID) : Hash128();
    if (hash == Hash128())
        return false;
    // Only the key is stored; UpdateMaterialsScheduled later turns it back into a guid and does
    // the work.
    m_ScheduledMaterialUpdates.insert(GuidKey(Hash128ToGuid(hash)));
    return true;
}

bool EnlightenRuntimeManager::ScheduleTerrainMaterialUpdate(int terrainInstanceID, const Rectf& rect)
{
    const EnlightenSceneMapping* mapping = GetSceneMapping();
    int first = 0, nx = 0, ny = 0;
    // A terrain without a usable chunk grid is treated like a renderer under its own instance id.
    if (mapping == nullptr || !mapping->GetTerrainMainChunkSystemId(first, terrainInstanceID, &nx, &ny) || nx < 1 || ny < 1)
        return ScheduleMaterialUpdate(terrainInstanceID);
    const float width = 1.0f / static_cast<float>(nx);
    const float height = 1.0f / static_cast<float>(ny);
    // The rectangle is in fractions of the terrain. The lower edge is rounded down and the upper
    // one up, so chunks that are partly covered count: with nx = 4, x = 0.3 and width = 0.3 the
    // edges are floor(1.2) = 1 and ceil(2.4) = 3, which schedules columns 1 and 2. The upper edge
    // is exclusive.
    const int x0 = ChunkEdge(std::floor(rect.x / width), nx);
    const int x1 = ChunkEdge(std::ceil((rect.x + rect.width) / width), nx);
    const int y0 = ChunkEdge(std::floor(rect.y / height), ny);
    const int y1 = ChunkEdge(std::ceil((rect.y + rect.height) / height), ny);
    // True although nothing is scheduled: the result tells that the terrain has chunks, not that
    // one was touched.
    if (x0 < 0 || x1 < 0 || y0 < 0 || y1 < 0)
        return true;
    const auto& systems = mapping->GetSystems();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            // Chunks lie row after row from the terrain's first system: with first = 10 and nx =
            // 4, chunk (2, 1) is system 1 * 4 + 10 + 2 = 16. The sum is made in 64 bits, and an
            // index outside the system list is skipped.
            const int64_t index = int64_t(y) * nx + first + x;
            if (index < 0 || index >= static_cast<int64_t>(systems.size()))
                continue;
            m_ScheduledMaterialUpdates.insert(GuidKey(Hash128ToGuid(systems[static_cast<size_t>(index)].inputSystemHash)));
        }
    return true;
}

bool EnlightenRuntimeManager::ScheduleEnvironmentUpdate()
{
    m_EnvironmentHash = Hash128();
    return true;
}

bool EnlightenRuntimeManager::UpdateMaterialsScheduled()
{
    bool result = true;
    const bool realtime = IsRealtimeGIAllowed(), force = ShouldForceRealtimeGI();
    for (const auto& key : m_ScheduledMaterialUpdates)
    {
        // A failure makes the result false but does not stop the loop, so the remaining systems
        // still get their update.
        if (UpdateAlbedo(GuidFromKey(key), realtime, force))
            m_UpdatedAlbedoSystems.insert(key);
        else
            result = false;
    }
    // Failed keys are dropped too; such a system is not tried again here until it is scheduled
    // anew.
    m_ScheduledMaterialUpdates.clear();
    return result;
}

bool EnlightenRuntimeManager::UpdateAllMaterials()
{
    bool result = true;
    const bool realtime = IsRealtimeGIAllowed(), force = ShouldForceRealtimeGI();
    // This leaves m_ScheduledMaterialUpdates alone, so systems waiting there are updated again by
    // the next UpdateMaterialsScheduled.
    for (const auto& entry : m_SystemsByGuid)
    {
        if (UpdateAlbedo(GuidFromKey(entry.first), realtime, force))
            m_UpdatedAlbedoSystems.insert(entry.first);
        else
            result = false;
    }
    return result;
}

bool EnlightenRuntimeManager::UpdateMaterialsForSystem(const Geo::GeoGuid& guid)
{
    const bool updated = UpdateAlbedo(guid, IsRealtimeGIAllowed(), ShouldForceRealtimeGI());
    if (updated)
        m_UpdatedAlbedoSystems.insert(GuidKey(guid));
    return updated;
}

bool EnlightenRuntimeManager::ApplyAlbedoData(const Geo::GeoGuid& guid)
{
    // Radiosity data is stored under a hash of its own, not under the system's guid, hence the
    // lookup in between.
    auto mapped = m_GuidToHash.find(GuidKey(guid));
    SystemCoreData* data = m_RadiosityData.GetSystemData(mapped != m_GuidToHash.end() ? mapped->second : Hash128());
    if (data == nullptr)
        return false;
    Enlighten::SystemAlbedoData record;
    record.m_Reserved = nullptr;
    // The record refers to the system's own texture buffers, so they must stay in place until the
    // queued command has run. This is why InvalidateMaterialHashes flushes the queue before it
    // releases them.
    record.m_AlbedoTexture = data->GetAlbedoTextureData();
    record.m_EmissiveTexture = data->GetEmissiveTextureData();
    uint32_t bits = 0x42C20000u;
    std::memcpy(&record.m_Value, &bits, 4);
    HLRTManager* kit = GetUpdateManager();
    if (kit == nullptr)
        return false;
    kit->EnqueueSetObjectParameter(guid, Enlighten::kParameterAlbedoData, record);
    return true;
}

// Changes the emission of one renderer in the stored data of its system, without a full
// UpdateAlbedo. No kit command is queued here; the system is only marked in
// m_UpdatedAlbedoSystems.
bool EnlightenRuntimeManager::FastUpdateEmissive(Renderer* renderer, const ColorRGBAf& colour)
{
    const EnlightenSceneMapping* mapping = GetSceneMapping();
    if (mapping == nullptr)
        return false;
    const EnlightenRendererInformation* record = mapping->GetRendererInformation(renderer != nullptr ? renderer->GetInstanceID() : 0);
    if (record == nullptr)
        return false;
    const auto& systems = mapping->GetSystems();
    if (record->systemId < 0 || static_cast<size_t>(record->systemId) >= systems.size())
        return false;
    const EnlightenSystemInformation& system = systems[static_cast<size_t>(record->systemId)];
    const Geo::GeoGuid systemGuid = Hash128ToGuid(system.inputSystemHash);
    // Two hashes of the same system are in use: the radiosity hash finds its data, while the input
    // hash gives the guid under which it is marked as updated.
    SystemCoreData* data = m_RadiosityData.GetSystemData(system.radiositySystemHash);
    // The leading :: is needed: without it the name would resolve to this method, which takes
    // other parameters, and not to the free function.
    if (!::FastUpdateEmissive(Hash128ToGuid(record->instanceHash), data, colour))
        return false;
    // A system marked already (the last in order, as the only one is) is
    // not looked for again.
    const auto key = GuidKey(systemGuid);
    if (m_UpdatedAlbedoSystems.empty() || *m_UpdatedAlbedoSystems.rbegin() != key)
        m_UpdatedAlbedoSystems.insert(key);
    return true;
}

// The runtime manager's life cycle: the kit's update manager with its worker
// threads, and the worker settings.
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GI/Enlighten/GIKitConversions.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/OverlayManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The single instance, set by InitializeClass; while it is null, Get returns null and callers have
// to cope with that.
EnlightenRuntimeManager* s_Manager = nullptr;
Geo::AnsiAllocator* s_KitAllocator = nullptr;

// Orders hashes by their 16 raw bytes, which gives the map of dynamic output textures a strict
// ordering. Equal hashes compare false both ways round, so they share one entry.
bool HashLess(const Hash128& a, const Hash128& b)
{
    return std::memcmp(a.hashData.bytes, b.hashData.bytes, 16) < 0;
}

// The three GI settings the worker properties take (1.0 each without lightmap settings).
void ReadWorkerSettings(float& bounceScale, float& indirectOutputScale, float& temporalCoherenceThreshold)
{
    bounceScale = indirectOutputScale = temporalCoherenceThreshold = 1.0f;
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
    {
        const GISettings& gi = settings->GetGISettings();
        bounceScale = gi.m_BounceScale;
        indirectOutputScale = gi.m_IndirectOutputScale;
        temporalCoherenceThreshold = gi.m_TemporalCoherenceThreshold;
    }
}

// Fills only the structure passed in; nothing reaches the kit until the caller enqueues it. Three
// values follow the settings and the other three are fixed here.
void WriteWorkerSettings(Enlighten::UpdateManagerWorkerProperties& properties, float bounceScale, float indirectOutputScale,
                         float temporalCoherenceThreshold)
{
    properties.m_IndirectOutputScale = indirectOutputScale;
    properties.m_BounceScale = bounceScale;
    properties.m_TemporalCoherenceThreshold = temporalCoherenceThreshold;
    properties.m_ChangeThreshold = 0.2f;
    properties.m_FreezeOutput = false;
    properties.m_ForceFullSolve = false;
}
} // namespace

// A second call does nothing. The order matters: the kit's allocator is installed before anything
// here can use the kit, and the scene manager is set up before the constructor looks it up to
// attach itself.
void EnlightenRuntimeManager::InitializeClass()
{
    if (s_Manager != nullptr)
        return;
    s_KitAllocator = ORVIK_NEW(Geo::AnsiAllocator, kMemGI)();
    Geo::SetMemoryAllocator(s_KitAllocator);
    GISceneManager::InitializeClass();
    s_Manager = ORVIK_NEW_ALIGNED(EnlightenRuntimeManager, kMemGI, 16)();
    SetIEnlighten(s_Manager);
}

// Undoes InitializeClass in reverse. The interface pointer is cleared first, so nobody reaches a
// manager that is being destroyed. The destructor still detaches from the scene manager and
// releases kit objects, so the scene manager and the allocator must outlive it.
void EnlightenRuntimeManager::CleanupClass()
{
    if (s_Manager == nullptr)
        return;
    SetIEnlighten(nullptr);
    ORVIK_DELETE(s_Manager, kMemGI);
    GISceneManager::CleanupClass();
    Geo::SetMemoryAllocator(nullptr);
    ORVIK_DELETE(s_KitAllocator, kMemGI);
}

EnlightenRuntimeManager* EnlightenRuntimeManager::Get()
{
    return s_Manager;
}

void EnlightenRuntimeManager::RenderCameraOverlays(const Camera& camera)
{
    OverlayManager::RenderOverlays(camera);
}

// Makes the update manager on first use, so this getter can start worker threads and, through
// Prepare, drop the loaded records. It returns null when there is no runtime manager or when
// Prepare fails.
HLRTManager* EnlightenRuntimeManager::GetUpdateManager()
{
    EnlightenRuntimeManager* manager = Get();
    if (manager == nullptr)
        return nullptr;
    if (manager->m_UpdateManager == nullptr && !manager->Prepare())
        return nullptr;
    return manager->m_UpdateManager;
}

EnlightenRuntimeManager::EnlightenRuntimeManager() : m_DynamicOutputTextures(&HashLess)
{
    if (GISceneManager* scene = GISceneManager::Get())
        scene->AttachRuntime(this);
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    if (GISceneManager* scene = GISceneManager::Get())
        scene->DetachRuntime(this);
    // The update manager was given the address of the member m_TextureAllocator, so it has to go
    // here in the destructor body, before the members are destroyed.
    ReleaseUpdateManager();
    ORVIK_FREE(kMemGI, m_EnvironmentData);
    // The light probes no longer read the coefficients.
    if (LightProbes* probes = GetLightProbes())
        probes->SetRealtimeCoefficients(nullptr);
}

// Forgets this class's own records and sends the kit no removals. Callers must therefore have
// dealt with the kit side first: Clear enqueues the removals, Prepare releases the whole update
// manager.
void EnlightenRuntimeManager::ClearHashes()
{
    m_GuidToHash.clear();
    m_SystemsByGuid.clear();
    m_ProbeSetsByGuid.clear();
    m_CubeMapsByGuid.clear();
    m_CubeMapIdToHash.clear();
    m_CubeMapRuntimeData.clear();
    m_LoadedSystems.clear_dealloc();
    m_LoadedProbeSets.clear_dealloc();
    m_LoadedCubeMaps.clear_dealloc();
}

// Empties the manager for a new scene but keeps the update manager and its threads. The removals
// are built from the loaded records, so ClearHashes has to come last.
void EnlightenRuntimeManager::Clear()
{
    GISceneManagerClient::Clear();
    m_AlbedoUpdateCounter = 0;
    m_OutputUpdateCounter = 0;
    if (m_UpdateManager != nullptr)
    {
        for (const LoadedSystemData& record : m_LoadedSystems)
            m_UpdateManager->EnqueueRemoveSystem(Hash128ToGuid(record.guid), 0);
        DetachAllProbeSetsFromUpdateManager();
        for (const LoadedCubeMapData& record : m_LoadedCubeMaps)
            m_UpdateManager->EnqueueRemoveCubeMap(Hash128ToGuid(record.guid), 0);
        // Runs the removals queued above before the radiosity data is cleared further down.
        m_UpdateManager->FlushCommands();
        m_UpdateManager->Clear();
    }
    m_RadiosityData.Clear();
    m_WorkerProperties = Enlighten::UpdateManagerWorkerProperties();
    ClearSystemAtlasArray(true);
    FreeRenderingAtlases();
    m_EnvironmentResolution = 8;
    m_EnvironmentGuid.A = ~uint64_t(0);
    m_EnvironmentGuid.B = ~uint64_t(0);
    m_IsBakingLightmaps = false;
    m_ScheduledMaterialUpdates.clear();
    m_UpdatedAlbedoSystems.clear();
    ClearHashes();
}

void EnlightenRuntimeManager::SceneLoadedRuntime(const std::string& scenePath)
{
    // "mainData" and the levels lie in the data folder, the player's
    // current directory: their folder is the relative "Lightmaps".
    LoadRuntimeData(AppendPathName(DeleteLastPathNameComponent(scenePath), "Lightmaps"));
}

// Loads a scene's precomputed data only if its systems or probe sets differ from those already
// loaded, so a scene with the same hashes keeps its current lighting state.
void EnlightenRuntimeManager::LoadRuntimeData(const std::string& folder)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    dynamic_array<Hash128> hashes(kMemTempAlloc);
    SystemHashList systems(kMemTempAlloc);
    if (settings != nullptr)
        settings->GetEnlightenSceneMapping().GetRadiositySystemHashes(hashes);
    for (const Hash128& hash : hashes)
        systems.push_back(hash);

    LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    SystemHashList probeSets(kMemTempAlloc);
    if (probes != nullptr)
        for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
            probeSets.push_back(set.m_Hash);

    // One combined hash stands for each list. A difference in either reloads both, because Clear
    // drops systems and probe sets together.
    const bool differs = systems.GetCombinedHash() != m_RadiosityData.GetSystemHashes().GetCombinedHash() ||
                         probeSets.GetCombinedHash() != m_RadiosityData.GetProbeSetHashes().GetCombinedHash();
    // When realtime lightmaps are off or there are no settings, data loaded earlier stays as it
    // is, even if the lists differ.
    if (differs && settings != nullptr && settings->GetGISettings().m_EnableRealtimeLightmaps)
    {
        // Has to precede the loads, since it empties m_RadiosityData.
        Clear();
        LoadSystemsData(folder, hashes);
        UpdateSystems();
        if (probes != nullptr)
        {
            probes->ApplyFromSceneLoad();
            LoadProbeSetsData(folder, probes);
            m_RadiosityData.AppendPendingProbeSets();
            UpdateProbeSets(probes->GetPendingData());
            SetRenderingLightProbesCoefficients(probes);
        }
    }
    // Also needed when nothing was reloaded: the probes object may be another one, or null.
    SetRenderingLightProbesCoefficients(probes);
    // Forgetting the stored hash, as Prepare does too, makes the environment be sent again.
    m_EnvironmentHash = Hash128();
    PatchLightmapsOnLightmapSettings();
}

namespace
{
// The result points into the settings object and is null without one; the callers below read it at
// once and don't keep it.
const GISettings* GetGISettingsPtr()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetGISettings() : nullptr;
}
} // namespace

// Baking allows realtime GI even when the scene has it switched off. Without settings and without
// baking the answer is no.
bool EnlightenRuntimeManager::IsRealtimeGIAllowed() const
{
    const GISettings* gi = GetGISettingsPtr();
    return m_IsBakingLightmaps || (gi != nullptr && gi->m_EnableRealtimeLightmaps);
}

// Not a subset of IsRealtimeGIAllowed: with no settings, or with both kinds of lightmap disabled,
// this is true while the other is false, unless baking is under way.
bool EnlightenRuntimeManager::ShouldForceRealtimeGI() const
{
    const GISettings* gi = GetGISettingsPtr();
    return m_IsBakingLightmaps || gi == nullptr || !gi->m_EnableBakedLightmaps;
}

int EnlightenRuntimeManager::GetLightsTypeFilter() const
{
    // The forced case is tested first and wins. Outside baking, baked lightmaps off gives 7, baked
    // and realtime both on gives 4, and baked alone gives 0.
    return ShouldForceRealtimeGI() ? 7 : IsRealtimeGIAllowed() ? 4 : 0;
}

// Goes by the setting alone, so baking does not raise the flags as it does in IsRealtimeGIAllowed.
// Outside play the value has one more bit set, 4, than during play.
int EnlightenRuntimeManager::GetCallbackFlags()
{
    const GISettings* gi = GetGISettingsPtr();
    if (gi == nullptr || !gi->m_EnableRealtimeLightmaps)
        return 0;
    return IsWorldPlaying() ? 120 : 124;
}

// One step of the realtime lighting: make sure the update manager exists, bring systems, probe
// sets and cube maps up to date, pass on settings and albedo, let the kit solve, then upload what
// was written.
void EnlightenRuntimeManager::PostUpdate()
{
    if (m_UpdateManager == nullptr && !Prepare())
        return;
    // A changed CPU usage setting or processor count rebuilds the update manager with a new thread
    // group. Prepare empties the records, and the update calls below then fill them again in the
    // same step.
    if (GetWantedWorkerThreadCount() != m_WorkerThreadCount && !Prepare())
        return;
    UpdateSystems();
    if (LightProbes* probes = GetLightProbes())
        UpdateProbeSets(probes->GetPendingData());
    UpdateCubeMaps();
    if (!SetWorkerProperties(false))
        ErrorString("EnlightenRuntimeManager: Failed to set worker properties.\n");
    // The surfaces scheduled since the last update, regenerated once each,
    // then every regenerated or changed system's buffers for this solve.
    UpdateMaterialsScheduled();
    // Each key holds the two 64-bit halves of a system's guid, put together again here.
    for (const auto& key : m_UpdatedAlbedoSystems)
    {
        Geo::GeoGuid guid;
        guid.A = key.first;
        guid.B = key.second;
        ApplyAlbedoData(guid);
    }
    // Rises once per update however many systems changed, and must be tested before the set is
    // cleared.
    if (!m_UpdatedAlbedoSystems.empty())
        ++m_AlbedoUpdateCounter;
    m_UpdatedAlbedoSystems.clear();
    if (m_SystemsByGuid.empty() && m_ProbeSetsByGuid.empty() && m_CubeMapsByGuid.empty())
    {
        // Nothing for the kit to solve or upload: its stages would run no
        // task. The commands sent this frame still run before the next step
        // (a removed cube map's texture is released as an update would).
        m_UpdateManager->FlushCommands();
    }
    else if (m_SynchronousMode)
    {
        // Gives the loop below something to wait for. The qualified name calls the BaseSystem
        // version directly, even where a derived class overrides it.
        for (auto& entry : m_SystemsByGuid)
            entry.second->BaseSystem::SetUpdateCounter(1);
        bool pending = true;
        // Updates at least once, then until no system has a counter above 0. If one system reaches
        // 0 in the first pass and another in the second, Update runs twice; with only probe sets
        // or cube maps it runs once.
        while (pending)
        {
            m_UpdateManager->Update();
            pending = false;
            for (auto& entry : m_SystemsByGuid)
                pending = pending || entry.second->GetUpdateCounter() > 0;
        }
    }
    else
        m_UpdateManager->Update();
    // Outside synchronous mode, an atlas whose flag is raised after this call is picked up by a
    // later update.
    const bool uploaded = UploadWrittenAtlases();
    // The returned state is not used; the call is made for its clearing effect.
    for (auto& entry : m_ProbeSetsByGuid)
        entry.second->GetAndClearUpdated();
    if (uploaded)
        ++m_OutputUpdateCounter;
}

// Returns true if a flag was raised, even when its slot has no texture. IDs are gathered under the
// lock and the textures applied after it is let go, so Apply does not hold up other users of the
// map.
bool EnlightenRuntimeManager::UploadWrittenAtlases()
{
    bool any = false;
    std::vector<int> uploads;
    {
        std::lock_guard<std::mutex> lock(m_DynamicOutputTexturesLock);
        // The exchange reads and clears the flag in one step, so a flag raised just afterwards
        // survives for the next call instead of being lost.
        for (auto& entry : m_DynamicOutputTextures)
            for (int slot = 0; slot < kDynamicTextureTypeCount; ++slot)
                if (entry.second.m_NeedsUpload[slot].exchange(false))
                {
                    any = true;
                    uploads.push_back(entry.second.m_TextureIDs[slot]);
                }
    }
    // Slots with ID 0 and textures that no longer exist are skipped.
    for (int id : uploads)
        if (id != 0)
            if (Texture2D* texture = PPtr<Texture2D>(id))
                texture->Apply(false, false);
    return any;
}

// True only when the lighting of systems, probe sets and cube maps is static and no live texture
// awaits an upload. With nothing loaded it is true at once.
bool EnlightenRuntimeManager::IsConverged()
{
    for (auto& entry : m_SystemsByGuid)
        if (!entry.second->IsLightingBufferStatic())
            return false;
    std::lock_guard<std::mutex> lock(m_DynamicOutputTexturesLock);
    // A raised flag counts only while its texture exists, so a destroyed texture cannot hold
    // convergence back. The flag is only read here; UploadWrittenAtlases clears it.
    for (auto& entry : m_DynamicOutputTextures)
        for (int slot = 0; slot < kDynamicTextureTypeCount; ++slot)
            if (entry.second.m_TextureIDs[slot] != 0 && Object::IDToPointer(entry.second.m_TextureIDs[slot]) != nullptr &&
                entry.second.m_NeedsUpload[slot].load())
                return false;
    // The probe sets' and cube maps' own lighting.
    auto allStatic = [](Enlighten::InputLightingBuffer* const* list, int length)
    {
        // Null entries in the list count as static.
        for (int i = 0; i < length; ++i)
            if (list[i] != nullptr && !list[i]->IsStatic())
                return false;
        return true;
    };
    for (auto& entry : m_ProbeSetsByGuid)
        if (!allStatic(entry.second->GetInputLightingBufferList(),
                       Enlighten::GetInputWorkspaceListLength(entry.second->GetRadProbeSetCore())))
            return false;
    for (auto& entry : m_CubeMapsByGuid)
        if (!allStatic(entry.second->GetInputLightingBufferList(),
                       Enlighten::GetInputWorkspaceListLength(entry.second->GetRadCubeMapCore())))
            return false;
    return true;
}

// Synchronous mode makes each PostUpdate wait for the systems' solves, and the previous mode is
// restored at the end. If the lighting is already static, no update runs.
void EnlightenRuntimeManager::UpdateUntilLightingHasConverged()
{
    const bool synchronous = m_SynchronousMode;
    m_SynchronousMode = true;
    // A manager the kit could not make ends the loop instead of spinning it.
    while (!IsConverged())
    {
        PostUpdate();
        if (m_UpdateManager == nullptr)
            break;
    }
    m_SynchronousMode = synchronous;
}

// Queued commands run before the workers stop, and the workers stop before the object is released.
// The null pointer makes a repeated call harmless and tells PostUpdate and GetUpdateManager to
// prepare a new one.
void EnlightenRuntimeManager::ReleaseUpdateManager()
{
    if (m_UpdateManager == nullptr)
        return;
    m_UpdateManager->FlushCommands();
    m_UpdateManager->StopWorking();
    m_UpdateManager->Release();
    m_UpdateManager = nullptr;
}

int EnlightenRuntimeManager::ComputeWorkerThreadCount(float runtimeCPUUsage, int processorCount)
{
    // NaN fails both comparisons and ends as 0, like a negative usage.
    float share = runtimeCPUUsage / 100.0f;
    share = share > 0.0f ? share : 0.0f;
    share = share < 1.0f ? share : 1.0f;
    // The cast rounds down: 25 percent of 8 processors gives 2, of 6 gives 1 (from 1.5). The next
    // line keeps at least one thread, so 0 percent, or a processor count of 0, still gives 1.
    const int wanted = static_cast<int>(share * static_cast<float>(processorCount));
    return std::max(1, std::min(processorCount, wanted));
}

int EnlightenRuntimeManager::GetWantedWorkerThreadCount()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    // Without lightmap settings a usage of 25 percent applies.
    const float usage = settings != nullptr ? static_cast<float>(settings->m_RuntimeCPUUsage) : 25.0f;
    return ComputeWorkerThreadCount(usage, systeminfo::GetWorkerProcessorCount());
}

// Rebuilds the update manager from nothing, both on first use and when the thread count changes.
// The old one is released first because ClearHashes would otherwise forget objects the kit still
// holds.
bool EnlightenRuntimeManager::Prepare()
{
    ReleaseUpdateManager();
    // Every kit object, light and the environment are sent again.
    ClearHashes();
    m_EnvironmentHash = Hash128();
    m_Lights.clear_dealloc();
    // Kept so that PostUpdate can notice when the wanted count moves away from the one in use.
    m_WorkerThreadCount = GetWantedWorkerThreadCount();

    HLRTThreadGroup* group = HLRTThreadGroup::Create(m_WorkerThreadCount);
    if (group == nullptr)
        return false;
    Enlighten::UpdateManagerProperties properties;
    // The kit gets a pointer to a member, so this object must outlive the update manager.
    properties.m_TextureAllocator = &m_TextureAllocator;
    properties.m_ProfileSink = nullptr;
    properties.m_IrradianceOutputFormat = 6;
    properties.m_DirectionalOutputFormat = 6;
    properties.m_MaxSystemsPerStage = 1;
    properties.m_MaxProbeSetsPerStage = 1;
    properties.m_CubeMapOutputFormat = 4;
    properties.m_InputLightingPrecision = 0;
    properties.m_SolvePrecision = 0;
    properties.m_CommandThreadHook = nullptr;
    properties.m_ThreadGroup = group;
    properties.m_TaskCallback = nullptr;
    properties.m_UserData = nullptr;
    properties.m_CommandThreadProcessor = -1;
    properties.m_CommandThreadStackSize = 0;
    properties.m_SingleThreaded = false;
    m_UpdateManager = HLRTManager::Create(properties);
    // The thread group is released here only when creation fails; otherwise the update manager
    // goes on using it.
    if (m_UpdateManager == nullptr)
    {
        group->Release();
        return false;
    }

    float bounceScale, indirectOutputScale, temporalCoherenceThreshold;
    ReadWorkerSettings(bounceScale, indirectOutputScale, temporalCoherenceThreshold);
    WriteWorkerSettings(m_WorkerProperties, bounceScale, indirectOutputScale, temporalCoherenceThreshold);
    if (!m_UpdateManager->EnqueueSetWorkerProperties(m_WorkerProperties))
        return false;
    return m_UpdateManager->EnqueueSetAllUpdateCounters(-1);
}

// PostUpdate calls this each time, so unchanged settings return early and nothing is sent. If the
// bounce scale goes from 1.0 to 1.5, the new values are stored and enqueued once, and the next
// call finds them equal. Passing force skips the comparison.
bool EnlightenRuntimeManager::SetWorkerProperties(bool force)
{
    float bounceScale, indirectOutputScale, temporalCoherenceThreshold;
    ReadWorkerSettings(bounceScale, indirectOutputScale, temporalCoherenceThreshold);
    if (!force && bounceScale == m_WorkerProperties.m_BounceScale && indirectOutputScale == m_WorkerProperties.m_IndirectOutputScale &&
        temporalCoherenceThreshold == m_WorkerProperties.m_TemporalCoherenceThreshold && !m_WorkerProperties.m_ForceFullSolve)
        return true;
    WriteWorkerSettings(m_WorkerProperties, bounceScale, indirectOutputScale, temporalCoherenceThreshold);
    if (m_UpdateManager == nullptr && !Prepare())
        return false;
    if (!m_UpdateManager->EnqueueSetWorkerProperties(m_WorkerProperties))
        return false;
    return m_UpdateManager->EnqueueSetAllUpdateCounters(-1);
}

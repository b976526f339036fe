/*
 * Keeps a list of GI clients sorted by processing order and, on each Update, runs four steps over
 * the active ones: pre-update, lights, environment and post-update. Each client stores the light
 * set and environment hash it was last told about, and the gi functions compare fresh hashes with
 * those to decide whether to call it. The client's own update methods move that stored state
 * forward. Play-mode and player-loop callbacks arrive through free functions that look up the
 * global manager on every call.
 */
#include "Runtime/GI/GISceneManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/GI/GIHashes.h"
#include "Runtime/Graphics/LightmapSettings.h"

GISceneManager* gGISceneManager = nullptr;

// The stored lights move forward only here; if they stayed behind, the next comparison would
// report the same changes again.
void GISceneManagerClient::UpdateLights(const JobArray<LightData, LightData>& changes, int lightCount)
{
    (void)lightCount;
    ApplyJobArray(changes, m_Lights);
}

void GISceneManagerClient::Clear()
{
    m_Lights.clear_dealloc();
    m_EnvironmentHash = Hash128();
}

// Passing false means the default client doesn't notice equator or ground colour changes in
// gradient mode.
Hash128 GISceneManagerClient::ComputeHashForEnvironmentLighting() const
{
    return ComputeEnvironmentLightingHash(false);
}

namespace
{
// The forwarders stay registered after CleanupClass, so each one has to check for a missing
// manager.
void ForwardEnterPlayMode()
{
    if (gGISceneManager != nullptr)
        gGISceneManager->OnEnterPlayMode();
}

void ForwardLeavePlayMode()
{
    if (gGISceneManager != nullptr)
        gGISceneManager->OnLeavePlayMode();
}

void ForwardUpdate()
{
    if (gGISceneManager != nullptr)
        gGISceneManager->Update();
}

// Without lightmap settings the last known mode is kept rather than reset.
int CurrentWorkflowMode(int current)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetGIWorkflowMode() : current;
}

void SelectByFlag(const GIClientList& active, int flag, GIClientList& selected)
{
    // Update reuses one list for all its steps, so the previous selection must go first. The order
    // of the active list is preserved.
    selected.clear();
    for (GISceneManagerClient* client : active)
    {
        if ((client->GetCallbackFlags() & flag) != 0)
            selected.push_back(client);
    }
}
} // namespace

// Testing a first makes two nulls compare as equal, which std::sort needs for a valid ordering.
bool SortByProcessingOrder(const GISceneManagerClient* a, const GISceneManagerClient* b)
{
    if (a == nullptr)
        return false;
    if (b == nullptr)
        return true;
    return a->GetClientProcessingOrder() < b->GetClientProcessingOrder();
}

GISceneManager::GISceneManager() : m_Clients(kMemGI) {}

void GISceneManager::InitializeClass()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The Contains tests keep a second initialisation, after a cleanup, from registering a
    // forwarder twice and so delivering each event twice.
    if (!callbacks.enterPlayModePostStart.Contains(&ForwardEnterPlayMode))
        callbacks.enterPlayModePostStart.Register(&ForwardEnterPlayMode);
    if (!callbacks.exitPlayMode.Contains(&ForwardLeavePlayMode))
        callbacks.exitPlayMode.Register(&ForwardLeavePlayMode);
    gPlayerLoopCallbacks.GISceneManagerUpdate = &ForwardUpdate;
    if (gGISceneManager == nullptr)
        gGISceneManager = ORVIK_NEW(GISceneManager, kMemGI)();
}

void GISceneManager::CleanupClass()
{
    if (gGISceneManager == nullptr)
        return;
    // Releases only the list's storage. The clients belong to their creators and are not deleted.
    gGISceneManager->m_Clients.clear_dealloc();
    ORVIK_DELETE(gGISceneManager, kMemGI);
    gGISceneManager = nullptr;
}

bool GISceneManager::IsAvailable()
{
    return gGISceneManager != nullptr;
}

GISceneManager* GISceneManager::Get()
{
    return gGISceneManager;
}

// Sorting on every attach lets the loops below simply walk the list. std::sort isn't stable, so
// clients with equal order may run in any sequence. Duplicates are not filtered: a client attached
// twice is called twice, and each detach removes one entry.
void GISceneManager::AttachRuntime(GISceneManagerClient* client)
{
    m_Clients.push_back(client);
    std::sort(m_Clients.begin(), m_Clients.end(), SortByProcessingOrder);
}

void GISceneManager::AttachEditor(GISceneManagerClient* client)
{
    AttachRuntime(client);
}

void GISceneManager::DetachRuntime(GISceneManagerClient* client)
{
    auto found = std::find(m_Clients.begin(), m_Clients.end(), client);
    if (found != m_Clients.end())
        m_Clients.erase(found);
}

void GISceneManager::DetachEditor(GISceneManagerClient* client)
{
    DetachRuntime(client);
}

void GISceneManager::Update()
{
    m_CurrentGIWorkflowMode = CurrentWorkflowMode(m_CurrentGIWorkflowMode);
    if (m_CurrentGIWorkflowMode == LightmapSettings::kGIWorkflowLegacy)
        return;
    // Activity is sampled once per update, so a client that becomes inactive during a step still
    // gets the remaining steps. Callback flags, in contrast, are read anew before each step.
    GIClientList active(kMemTempAlloc);
    for (GISceneManagerClient* client : m_Clients)
    {
        if (client->GetActive())
            active.push_back(client);
    }
    if (active.empty())
        return;
    GIClientList selected(kMemTempAlloc);
    SelectByFlag(active, kGICallbackPreUpdate, selected);
    gi::PreUpdate(selected);
    SelectByFlag(active, kGICallbackLights, selected);
    gi::UpdateLights(selected);
    SelectByFlag(active, kGICallbackEnvironment, selected);
    gi::UpdateEnvironmentLighting(selected);
    SelectByFlag(active, kGICallbackPostUpdate, selected);
    gi::PostUpdate(selected);
}

bool GISceneManager::PassesWorkflowGate()
{
    m_CurrentGIWorkflowMode = CurrentWorkflowMode(m_CurrentGIWorkflowMode);
    return m_CurrentGIWorkflowMode != LightmapSettings::kGIWorkflowLegacy && !m_Clients.empty();
}

// This and the other event methods reach inactive clients too. They walk m_Clients directly, so a
// client must not attach or detach from inside the call, as that would invalidate the loop.
void GISceneManager::SceneLoadedRuntime(const std::string& scene)
{
    if (!PassesWorkflowGate())
        return;
    for (GISceneManagerClient* client : m_Clients)
        client->SceneLoadedRuntime(scene);
}

void GISceneManager::SceneLoadedEditor()
{
    if (!PassesWorkflowGate())
        return;
    for (GISceneManagerClient* client : m_Clients)
        client->SceneLoadedEditor();
}

void GISceneManager::OnEnterPlayMode()
{
    if (!PassesWorkflowGate())
        return;
    for (GISceneManagerClient* client : m_Clients)
        client->OnEnterPlayMode();
}

void GISceneManager::OnLeavePlayMode()
{
    if (!PassesWorkflowGate())
        return;
    for (GISceneManagerClient* client : m_Clients)
        client->OnLeavePlayMode();
}

void GISceneManager::ManageGIWorkflowMode()
{
    m_CurrentGIWorkflowMode = CurrentWorkflowMode(m_CurrentGIWorkflowMode);
}

// Unlike the events above, this, AbortJobs and ClearIsDone ignore the workflow mode, so they also
// work under the legacy workflow.
void GISceneManager::Clear()
{
    for (GISceneManagerClient* client : m_Clients)
        client->Clear();
}

void GISceneManager::AbortJobs()
{
    for (GISceneManagerClient* client : m_Clients)
        client->AbortJobs();
}

void GISceneManager::ClearIsDone()
{
    for (GISceneManagerClient* client : m_Clients)
        client->ClearIsDone();
}

// Inactive clients can't hold up the result, and with no clients at all the answer is true.
bool GISceneManager::IsDone() const
{
    for (const GISceneManagerClient* client : m_Clients)
    {
        if (client->GetActive() && !client->IsDone())
            return false;
    }
    return true;
}

int GISceneManager::GetCurrentLightmapType() const
{
    int result = -1;
    for (const GISceneManagerClient* client : m_Clients)
    {
        const int type = client->GetLightmapType();
        // The last active client with a type wins, except that a 1 sticks once found: types 0, 1,
        // 0 give 1, while 0, 2 give 2.
        if (type == -1 || result == 1 || !client->GetActive())
            continue;
        result = type;
    }
    return result;
}

namespace gi
{
void PreUpdate(const GIClientList& clients)
{
    for (GISceneManagerClient* client : clients)
        client->PreUpdate();
}

void UpdateLights(const GIClientList& clients)
{
    for (GISceneManagerClient* client : clients)
    {
        // Lights are gathered and hashed per client because each has its own type filter.
        const int mask = client->GetLightsTypeFilter();
        dynamic_array<Light*> lights(kMemTempAlloc);
        ExtractLights(lights, mask);
        SortedHashArray<LightData> now(kMemTempAlloc);
        now.reserve(lights.size());
        for (const Light* light : lights)
        {
            LightData record;
            record.hash = ComputeHashForLight(*light);
            record.instanceID = light->GetInstanceID();
            now.push_back(record);
        }
        JobArray<LightData, LightData> changes(kMemTempAlloc);
        // The count passed is the size of the full current set, not the number of changes. The new
        // set itself is discarded; the client rebuilds it from the changes.
        if (CompareHashes(client->m_Lights, now, changes) > 0)
            client->UpdateLights(changes, static_cast<int>(now.size()));
    }
}

void UpdateEnvironmentLighting(const GIClientList& clients)
{
    for (GISceneManagerClient* client : clients)
    {
        const Hash128 hash = client->ComputeHashForEnvironmentLighting();
        // A new or cleared client holds (0, 0), so an environment that also hashes to (0, 0)
        // causes no call.
        if (hash != client->m_EnvironmentHash)
            client->UpdateEnvironmentLighting(hash);
    }
}

void PostUpdate(const GIClientList& clients)
{
    for (GISceneManagerClient* client : clients)
        client->PostUpdate();
}
} // namespace gi

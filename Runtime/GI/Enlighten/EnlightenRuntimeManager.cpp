// The runtime manager's life cycle: the kit's update manager with its worker
// threads, and the worker settings.
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "PlatformDependent/Linux/SystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/Graphics/LightmapSettings.h"

namespace
{
EnlightenRuntimeManager* s_Manager = nullptr;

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

void EnlightenRuntimeManager::InitializeClass()
{
    if (s_Manager == nullptr)
        s_Manager = ORVIK_NEW_ALIGNED(EnlightenRuntimeManager, kMemGI, 16)();
}

void EnlightenRuntimeManager::CleanupClass()
{
    ORVIK_DELETE(s_Manager, kMemGI);
}

EnlightenRuntimeManager* EnlightenRuntimeManager::Get()
{
    return s_Manager;
}

HLRTManager* EnlightenRuntimeManager::GetUpdateManager()
{
    EnlightenRuntimeManager* manager = Get();
    if (manager == nullptr)
        return nullptr;
    if (manager->m_UpdateManager == nullptr && !manager->Prepare())
        return nullptr;
    return manager->m_UpdateManager;
}

EnlightenRuntimeManager::EnlightenRuntimeManager() : m_DynamicOutputTextures(&HashLess) {}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    ReleaseUpdateManager();
}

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
    const int wanted = static_cast<int>(share * static_cast<float>(processorCount));
    return std::max(1, std::min(processorCount, wanted));
}

int EnlightenRuntimeManager::GetWantedWorkerThreadCount()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    const float usage = settings != nullptr ? static_cast<float>(settings->m_RuntimeCPUUsage) : 25.0f;
    return ComputeWorkerThreadCount(usage, systeminfo::GetProcessorCount());
}

bool EnlightenRuntimeManager::Prepare()
{
    ReleaseUpdateManager();
    m_WorkerThreadCount = GetWantedWorkerThreadCount();

    HLRTThreadGroup* group = HLRTThreadGroup::Create(m_WorkerThreadCount);
    if (group == nullptr)
        return false;
    Enlighten::UpdateManagerProperties properties;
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

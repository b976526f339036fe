#include "External/Enlighten/EnlightenUpdateManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace Enlighten
{
namespace
{
std::pair<uint64_t, uint64_t> Key(const Geo::GeoGuid& guid)
{
    return std::make_pair(guid.A, guid.B);
}

// RGBM with a range of 5, as the engine's real-time lightmaps decode it:
// colour = rgb x alpha x 5.
uint32_t EncodeRgbm(float r, float g, float b)
{
    const float range = 5.0f;
    float m = std::max(std::max(r, g), std::max(b, 1e-6f)) / range;
    m = std::min(std::max(m, 1.0f / 255.0f), 1.0f);
    const float alpha = std::ceil(m * 255.0f) / 255.0f;
    auto channel = [&](float v)
    {
        const float c = std::min(std::max(v / (alpha * range), 0.0f), 1.0f);
        return static_cast<uint32_t>(c * 255.0f + 0.5f);
    };
    return channel(r) | (channel(g) << 8) | (channel(b) << 16) | (static_cast<uint32_t>(alpha * 255.0f + 0.5f) << 24);
}
} // namespace

const wchar_t* const CpuUpdateManagerCommon::kStageLabels[3] = {L"Enlighten Input Lighting", L"Enlighten Solvers",
                                                                L"Enlighten Dynamic Object Interpolation"};

void CpuUpdateManagerCommon::Update()
{
    EnqueueAndWait([this] { RunStages(); });
    std::vector<CpuSystem*> systems;
    EnqueueAndWait(
        [&]
        {
            for (auto& entry : m_Systems)
                systems.push_back(entry.second);
        });
    for (CpuSystem* system : systems)
        system->UpdateGpuTexture();
}

void CpuUpdateManagerCommon::RunStages()
{
    m_StageSystems.clear();
    for (auto& entry : m_Systems)
    {
        CpuSystem* system = entry.second;
        const int32_t counter = system->GetUpdateCounter();
        if (counter == 0 || !m_WorkerProperties.m_UpdateSystems)
            continue;
        if (counter > 0)
            system->BaseSystem::SetUpdateCounter(counter - 1);
        m_StageSystems.push_back(system);
    }
    const int count = static_cast<int>(m_StageSystems.size());
    RunStage(0, count);
    RunStage(1, count);
    RunStage(2, 0);
}

void CpuUpdateManagerCommon::LightSystem(CpuSystem& system)
{
    // No light reaches the stand-in's systems yet: every sample point is
    // lit black, so a second solve always repeats the first.
    const int points = GetInputSamplePointCount(system.GetInputWorkspace());
    std::vector<float> lit(static_cast<size_t>(points) * 3, 0.0f);
    InputLightingBuffer* buffer = system.GetInputLightingBuffer();
    if (buffer != nullptr)
        buffer->SetStatic(system.HasLitValues() && system.LitValues() == lit);
    system.SetLitValues(std::move(lit));
}

void CpuUpdateManagerCommon::SolveSystem(CpuSystem& system)
{
    const std::vector<float>& lit = system.LitValues();
    float mean[3] = {0.0f, 0.0f, 0.0f};
    const size_t points = lit.size() / 3;
    for (size_t i = 0; i < points; ++i)
        for (int c = 0; c < 3; ++c)
            mean[c] += lit[i * 3 + c] / static_cast<float>(points);
    const float scale = m_WorkerProperties.m_IndirectOutputScale;
    const uint32_t irradiance = EncodeRgbm(mean[0] * scale, mean[1] * scale, mean[2] * scale);
    // Without light the dominant direction is the normal's (0, 0, 1).
    const uint32_t direction = 0xFFu << 24 | 0xFFu << 16 | 0x80u << 8 | 0x80u;
    const uint32_t values[2] = {irradiance, direction};
    for (int type = 0; type < 2; ++type)
    {
        uint8_t* out = system.GetOutputPointer(static_cast<OutputTextureType>(type));
        const int32_t pitch = system.GetOutputPitchInBytes(static_cast<OutputTextureType>(type));
        if (out == nullptr || pitch < 4 * system.GetOutputWidth() || !system.SetLastOutput(type, values[type]))
            continue;
        for (int y = 0; y < system.GetOutputHeight(); ++y)
            for (int x = 0; x < system.GetOutputWidth(); ++x)
                std::memcpy(out + static_cast<size_t>(y) * pitch + 4 * static_cast<size_t>(x), &values[type], 4);
        system.MarkUpdate(type, true);
    }
}

class MultithreadCpuUpdateManager::StageWorker : public MultithreadCpuWorkerCommon
{
public:
    explicit StageWorker(MultithreadCpuUpdateManager& owner) : m_Owner(owner) {}
    int m_Stage = 0;

protected:
    void RunTask(int32_t task, int32_t) override
    {
        CpuSystem& system = *m_Owner.m_StageSystems[static_cast<size_t>(task)];
        if (m_Stage == 0)
            m_Owner.LightSystem(system);
        else if (m_Stage == 1)
            m_Owner.SolveSystem(system);
    }

private:
    MultithreadCpuUpdateManager& m_Owner;
};

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties) : m_Properties(properties)
{
    m_StageWorker = new StageWorker(*this);
    m_CommandThread = std::thread([this] { CommandThreadMain(); });
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    StopWorking();
    ReleaseAllSystems();
    delete m_StageWorker;
}

void MultithreadCpuUpdateManager::Release()
{
    IThreadGroup* group = m_Properties.m_ThreadGroup;
    StopWorking();
    this->~MultithreadCpuUpdateManager();
    Geo::AlignedFree(this);
    if (group != nullptr)
        group->Release();
}

void MultithreadCpuUpdateManager::CommandThreadMain()
{
    if (m_Properties.m_ThreadGroup != nullptr)
        m_Properties.m_ThreadGroup->Init();
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
        if (m_Queue.empty())
            break;
        std::function<void()> command = std::move(m_Queue.front());
        m_Queue.pop_front();
        lock.unlock();
        command();
        lock.lock();
        ++m_Done;
        m_Idle.notify_all();
    }
    lock.unlock();
    if (m_Properties.m_ThreadGroup != nullptr)
        m_Properties.m_ThreadGroup->Shutdown();
}

bool MultithreadCpuUpdateManager::Enqueue(CommandKind kind, std::function<void()> command)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Stopped || m_Stop)
        return false;
    ++m_CommandCounts[kind];
    m_Queue.push_back(std::move(command));
    ++m_Queued;
    m_Wake.notify_one();
    return true;
}

void MultithreadCpuUpdateManager::EnqueueAndWait(std::function<void()> command)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Stopped)
            return;
        m_Queue.push_back(std::move(command));
        ++m_Queued;
        m_Wake.notify_one();
    }
    FlushCommands();
}

void MultithreadCpuUpdateManager::FlushCommands()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    const uint64_t target = m_Queued;
    m_Idle.wait(lock, [&] { return m_Done >= target || m_Stopped; });
}

void MultithreadCpuUpdateManager::StopWorking()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Stopped)
            return;
        m_Stop = true;
        m_Wake.notify_one();
    }
    // The thread runs what is queued, then shuts the group down.
    m_CommandThread.join();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Stopped = true;
    m_Idle.notify_all();
}

void MultithreadCpuUpdateManager::Update()
{
    CpuUpdateManagerCommon::Update();
}

void MultithreadCpuUpdateManager::RunStage(int stage, int taskCount)
{
    IThreadGroup* group = m_Properties.m_ThreadGroup;
    m_StageWorker->m_Stage = stage;
    m_StageWorker->BeginStage(taskCount);
    const int threads = group != nullptr ? group->GetNumThreads() : 0;
    if (threads <= 0)
    {
        while (m_StageWorker->DoNextTask(0))
        {
        }
        return;
    }
    m_Processors.assign(static_cast<size_t>(threads), TaskProcessor());
    for (int i = 0; i < threads; ++i)
    {
        m_Processors[static_cast<size_t>(i)].worker = m_StageWorker;
        m_Processors[static_cast<size_t>(i)].threadIndex = i;
    }
    group->Run(m_Processors.data(), kStageLabels[stage]);
}

CpuSystem* MultithreadCpuUpdateManager::AllocateSystemInternal()
{
    void* block = Geo::AlignedMalloc(sizeof(CpuSystem), 16);
    return block != nullptr ? new (block) CpuSystem() : nullptr;
}

CpuSystem* MultithreadCpuUpdateManager::AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace, uint32_t outputMask)
{
    RadSystemCoreInfo info;
    if (!GetRadSystemCoreInfo(core, info))
        return nullptr;
    CpuSystem* system = AllocateSystemInternal();
    if (system == nullptr)
        return nullptr;
    system->SetRecords(core, workspace);
    system->AllocateSolutionSpaces(m_Properties.m_TextureAllocator, outputMask, kTextureFormatRgba8);
    if (!system->AllocateInputLightingBuffers())
    {
        system->Release();
        return nullptr;
    }
    return system;
}

bool MultithreadCpuUpdateManager::HasSystem(const Geo::GeoGuid& guid)
{
    bool found = false;
    EnqueueAndWait([&] { found = m_Systems.count(Key(guid)) != 0; });
    return found;
}

bool MultithreadCpuUpdateManager::EnqueueAddSystem(CpuSystem* system)
{
    if (system == nullptr)
        return false;
    return Enqueue(kCommandAddSystem,
                   [this, system]
                   {
                       CpuSystem*& slot = m_Systems[Key(system->GetSystemGuid())];
                       if (slot != nullptr && slot != system)
                           slot->Release();
                       slot = system;
                   });
}

CpuSystem* MultithreadCpuUpdateManager::AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                                                       const PrecomputedVisibilityData*, uint32_t outputMask)
{
    return AllocateSystem(core, workspace, outputMask);
}

bool MultithreadCpuUpdateManager::EnqueueCopyInputLightingBuffer(const Geo::GeoGuid& guid, InputLightingBuffer** out)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    return Enqueue(kCommandCopyInputLightingBuffer,
                   [this, guid, out]
                   {
                       auto it = m_Systems.find(Key(guid));
                       if (it == m_Systems.end())
                           return;
                       const CpuSystem& system = *it->second;
                       const InputLightingBuffer* own = system.GetInputLightingBuffer();
                       const std::vector<float>& lit = system.LitValues();
                       *out = InputLightingBuffer::CreateCopy(own != nullptr && own->IsStatic(), lit.data(),
                                                              static_cast<int32_t>(lit.size() / 3));
                   });
}

bool MultithreadCpuUpdateManager::EnqueueRemoveSystem(const Geo::GeoGuid& guid, int)
{
    return Enqueue(kCommandRemoveSystem,
                   [this, guid]
                   {
                       auto it = m_Systems.find(Key(guid));
                       if (it == m_Systems.end())
                           return;
                       it->second->Release();
                       m_Systems.erase(it);
                   });
}

bool MultithreadCpuUpdateManager::EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    return Enqueue(kCommandSetWorkerProperties, [this, properties] { m_WorkerProperties = properties; });
}

bool MultithreadCpuUpdateManager::EnqueueSetAllUpdateCounters(int32_t counter)
{
    return Enqueue(kCommandSetAllUpdateCounters,
                   [this, counter]
                   {
                       for (auto& entry : m_Systems)
                           entry.second->SetUpdateCounter(counter);
                   });
}

bool MultithreadCpuUpdateManager::EnqueueSetObjectParameter(const Geo::GeoGuid& object, ObjectParameter parameter,
                                                            const Geo::GeoGuid& value)
{
    return Enqueue(kCommandSetObjectParameter,
                   [this, object, parameter, value]
                   {
                       auto it = m_Systems.find(Key(object));
                       if (it != m_Systems.end() && parameter == kParameterEmissiveEnvironment)
                           it->second->SetEmissiveEnvironment(value);
                   });
}

void MultithreadCpuUpdateManager::Clear()
{
    Enqueue(kCommandClear, [this] { ReleaseAllSystems(); });
    FlushCommands();
}

void MultithreadCpuUpdateManager::ReleaseAllSystems()
{
    for (auto& entry : m_Systems)
        entry.second->Release();
    m_Systems.clear();
    m_StageSystems.clear();
}
} // namespace Enlighten

// The player loop in batch mode with nothing to run: the engine's own cost of
// an empty frame, and the accuracy of its pacing.
//
// - misc/player_loop_empty_frame: one PlayerLoop(true, true, null) with every
//   manager present and no module, script or scene object; pacing excluded
//   (the frame's time update runs, the sleep to the target rate does not).
//   Peer "naive": a plain loop that reads the clock and calls the 31 slots of
//   the module callback table through pointers to empty functions, i.e. the
//   frame's skeleton without the engine's managers.
// - misc/player_loop_pacing_60fps: 600 paced frames at targetFrameRate 60 with
//   vSyncCount 0; the time is that of the 600 frames, the counters give the
//   mean frame period and its deviation from the engine's aim of
//   1/60 - 0.0001 s = 16.567 ms. Peer "std": the same 600 periods paced by
//   std::this_thread::sleep_until on a steady clock.
// - misc/idle_player_cpu: 2 s of paced frames at 60 a second; the figure
//   (the time the report shows, in seconds) is the process's CPU seconds per
//   wall second. Peer "sleep": the same periods slept to and nothing else.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <time.h>

#include "Benchmarks/BenchEngine.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
const int kPacedFrames = 600;
const double kEnginePeriod = 1.0 / 60.0 - 0.0001;

// Other benchmarks of this program may have registered the classes already,
// so the engine's start-up steps are taken one by one here; every manager is
// then created from code, as for a "mainData" that holds none.
struct EngineFixture
{
    EngineFixture()
    {
        // The console stays on standard output (the player settings would
        // move it to the player log).
        LogOutputToSpecificFile("");
        StartEngineCoreForBenchmarks();
        // The frame's skinning and culling run on the job queue, which the
        // player makes at start.
        if (!HasJobSystem())
        {
            CreateJobSystem();
            std::atexit(DestroyJobSystem);
        }
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        InitGUIManager();
        if (!IsGfxDevice())
            InitializeGfxDevice();
        AwakeFromLoadQueue queue(kMemTempAlloc);
        LoadManagers(queue);
        // The two network managers' frame stages run, as in the player (their
        // classes' initialisation fills them).
        NetworkManager::InitializeClass();
        MasterServerInterface::InitializeClass();
    }
};

void StartEngine()
{
    static EngineFixture s_Fixture;
}

// Runs the frame's time update itself and tells the loop to skip its own,
// which would sleep to the target rate.
class NoPacing : public IClusterRenderer
{
public:
    bool ShouldUpdateTime() override
    {
        GetTimeManager().Update();
        return false;
    }
};

void EmptyFrameEngine(benchmark::State& state)
{
    StartEngine();
    NoPacing noPacing;
    SetIClusterRenderer(&noPacing);
    for (auto _ : state)
        PlayerLoop(true, true, nullptr);
    SetIClusterRenderer(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EmptyFrameEngine)->Name("misc/player_loop_empty_frame/engine");

void EmptySlot() {}

void EmptyFrameNaive(benchmark::State& state)
{
    PlayerLookCallbacks table;
    PlayerLookCallbacks::Callback** slots = reinterpret_cast<PlayerLookCallbacks::Callback**>(&table);
    const int slotCount = sizeof(PlayerLookCallbacks) / sizeof(PlayerLookCallbacks::Callback*);
    for (int i = 0; i < slotCount; ++i)
        slots[i] = EmptySlot;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GetAbsoluteTime());
        for (int i = 0; i < slotCount; ++i)
        {
            PlayerLookCallbacks::Callback* slot = slots[i];
            benchmark::DoNotOptimize(slot);
            slot();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EmptyFrameNaive)->Name("misc/player_loop_empty_frame/naive");

void ReportPeriod(benchmark::State& state, double meanPeriod, double target)
{
    state.counters["mean_period_ms"] = meanPeriod * 1000.0;
    state.counters["deviation_pct"] = (meanPeriod - target) / target * 100.0;
}

void PacingEngine(benchmark::State& state)
{
    StartEngine();
    QualitySettings& quality = GetQualitySettings();
    quality.GetQualitySettingsMutable()[quality.GetCurrentIndex()].vSyncCount = 0;
    const int previousRate = GetTargetFrameRate();
    SetTargetFrameRate(60);
    for (auto _ : state)
    {
        // The first frame lines the pacing up with the clock.
        PlayerLoop(true, true, nullptr);
        const uint64_t start = GetTimestamp();
        for (int frame = 0; frame < kPacedFrames; ++frame)
            PlayerLoop(true, true, nullptr);
        const double seconds = static_cast<double>(GetProfileTime(GetTimestamp() - start)) * 1e-9;
        ReportPeriod(state, seconds / kPacedFrames, kEnginePeriod);
    }
    SetTargetFrameRate(previousRate);
}
BENCHMARK(PacingEngine)->Name("misc/player_loop_pacing_60fps/engine")->Iterations(1)->Unit(benchmark::kMillisecond);

void PacingStd(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kEnginePeriod));
    for (auto _ : state)
    {
        auto next = Clock::now() + period;
        std::this_thread::sleep_until(next);
        const auto start = Clock::now();
        for (int frame = 0; frame < kPacedFrames; ++frame)
        {
            next += period;
            std::this_thread::sleep_until(next);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ReportPeriod(state, seconds / kPacedFrames, kEnginePeriod);
    }
}
BENCHMARK(PacingStd)->Name("misc/player_loop_pacing_60fps/std")->Iterations(1)->Unit(benchmark::kMillisecond);
// misc/idle_player_cpu: the process's CPU seconds per wall second while the
// player runs the empty scene at 60 frames a second for 2 s (the time the
// report shows is that figure, in seconds per second). Counters: the figure
// itself, the frame's own work (the main thread's CPU time per unpaced empty
// frame times the frames run, per wall second) and what is left above it
// (the cost of idling: waiting threads that poll, wake-ups of their own).
// Peer "sleep": the same 120 periods slept to on a steady clock, nothing else
// (registered first, so that it runs before the engine has started threads).
const double kIdleSeconds = 2.0;
const int kIdleFrameRate = 60;

double CpuSeconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ReportIdle(benchmark::State& state, double cpu, double wall, double ownWork)
{
    const double perWall = wall > 0.0 ? cpu / wall : 0.0;
    state.SetIterationTime(perWall);
    state.counters["cpu_s_per_s"] = perWall;
    state.counters["frame_work_s_per_s"] = ownWork;
    state.counters["above_frame_work_s_per_s"] = perWall - ownWork;
}

void IdleCpuSleep(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kIdleFrameRate));
    for (auto _ : state)
    {
        const double cpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), wallStart = WallSeconds();
        auto next = Clock::now();
        const auto end = next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kIdleSeconds));
        while (next < end)
        {
            next += period;
            std::this_thread::sleep_until(next);
        }
        ReportIdle(state, CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart, WallSeconds() - wallStart, 0.0);
    }
}
BENCHMARK(IdleCpuSleep)->Name("misc/idle_player_cpu/sleep")->Iterations(1)->UseManualTime();

void IdleCpuEngine(benchmark::State& state)
{
    StartEngine();
    QualitySettings& quality = GetQualitySettings();
    quality.GetQualitySettingsMutable()[quality.GetCurrentIndex()].vSyncCount = 0;
    const int previousRate = GetTargetFrameRate();
    // The frame's own work: the main thread's time in unpaced empty frames.
    const int unpacedFrames = 200;
    double frameWork = 0.0;
    {
        NoPacing noPacing;
        SetIClusterRenderer(&noPacing);
        PlayerLoop(true, true, nullptr);
        const double start = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int frame = 0; frame < unpacedFrames; ++frame)
            PlayerLoop(true, true, nullptr);
        frameWork = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start) / unpacedFrames;
        SetIClusterRenderer(nullptr);
    }
    SetTargetFrameRate(kIdleFrameRate);
    for (auto _ : state)
    {
        // The first frame lines the pacing up with the clock.
        PlayerLoop(true, true, nullptr);
        const double cpuStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), wallStart = WallSeconds();
        int frames = 0;
        while (WallSeconds() - wallStart < kIdleSeconds)
        {
            PlayerLoop(true, true, nullptr);
            ++frames;
        }
        const double wall = WallSeconds() - wallStart;
        ReportIdle(state, CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart, wall, frameWork * frames / wall);
    }
    SetTargetFrameRate(previousRate);
}
BENCHMARK(IdleCpuEngine)->Name("misc/idle_player_cpu/engine")->Iterations(1)->UseManualTime();
} // namespace

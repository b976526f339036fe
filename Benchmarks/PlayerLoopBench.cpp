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
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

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
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Misc/RegisterAllClasses.h"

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
} // namespace

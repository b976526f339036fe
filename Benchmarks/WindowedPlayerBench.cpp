// The windowed player's loop under an X server the benchmark starts (Xvfb,
// Mesa's llvmpipe through EGL on X11), measured in a forked child: the GL
// contexts must be made on the window system's display before any other
// benchmark of this program has made its headless master context.
//
// - platform/windowed_frame: the cost of one frame of the windowed loop with
//   an empty scene, a 640 x 480 window and pacing excluded (PlayerLoop(false,
//   true, null): rendering, present through the window surface, then the
//   window system's events). Peer "batch": the same engine's batch frame,
//   PlayerLoop(true, true, null), in the same process.
// - platform/windowed_pacing_60hz: 600 frames driven by the application's
//   frame timer at a target of 60 frames per second; counters give the mean
//   and the 99th percentile of the intervals between presents (aim 16.667
//   ms). Peer "std": 600 periods of 1/60 s paced by
//   std::this_thread::sleep_until, their intervals measured the same way.
// - platform/events_1000: draining 1,000 queued SDL input events (keys,
//   text, motion, wheel, buttons) through the application's event routing
//   into the input manager and the GUI queue, then the frame's mouse read and
//   end of frame. Peer "naive": the same events drained by a plain handler
//   (a std::map of key states, a string per event). The engine's counter
//   latency_frames: frames from a pushed key to the input manager's state
//   (1: the next frame sees it).
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "PlatformDependent/Linux/PlatformInput.h"
#include "PlatformDependent/Linux/PlayerWindow.h"
#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"
#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
const int kWindowedMeasuredFrames = 1000;
const int kWindowedPacedFrames = 600;
const int kQueuedEvents = 1000;
const int kEventRounds = 200;

// Sent from the child to the parent as raw bytes through a pipe, so it must stay trivially
// copyable: a string or pointer added here would mean nothing in the other process.
struct WindowedResults
{
    double windowedFrameNs = 0.0;
    double batchFrameNs = 0.0;
    double meanIntervalMs = 0.0;
    double p99IntervalMs = 0.0;
    double events1000Ns = 0.0;
    double events1000NaiveNs = 0.0;
    // Stays at -1 when the pushed key is not seen in time.
    int latencyFrames = -1;
    bool ok = false;
};

class SkipPacing : public IClusterRenderer
{
public:
    // Advances the time itself and returns false so that the loop does not run its own paced
    // update. The time manager is still updated in each frame.
    bool ShouldUpdateTime() override
    {
        GetTimeManager().Update();
        return false;
    }
};

std::vector<double> s_PresentTimes;
void RecordWindowedPresent(bool before)
{
    if (before)
        s_PresentTimes.push_back(GetTimeSinceStartup());
}

// Takes its vector by value because it sorts it. The 99th percentile is the element at 0.99 n: for
// 600 intervals that is index 594, with five after it that are as long or longer. No intervals
// give 0 for both results.
void IntervalStatistics(std::vector<double> intervals, double& mean, double& p99)
{
    mean = p99 = 0.0;
    if (intervals.empty())
        return;
    double sum = 0.0;
    for (double interval : intervals)
        sum += interval;
    mean = sum / static_cast<double>(intervals.size());
    std::sort(intervals.begin(), intervals.end());
    p99 = intervals[std::min(intervals.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(intervals.size())))];
}

// A frame's worth of mixed input events for the player's window.
std::vector<SDL_Event> MakeInputEvents(Uint32 window)
{
    std::vector<SDL_Event> events;
    // Each pass adds one event, so i runs from 0 to 999: 125 rounds of eight, each with two keys,
    // one text, three motions, one wheel and one button. The mix is the same in each run.
    for (int i = 0; events.size() < static_cast<size_t>(kQueuedEvents); ++i)
    {
        SDL_Event event = {};
        switch (i % 8)
        {
        case 0:
        case 1:
            event.type = i % 8 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.windowID = window;
            event.key.keysym.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + i % 26);
            event.key.keysym.sym = SDLK_a + i % 26;
            break;
        case 2:
            event.type = SDL_TEXTINPUT;
            event.text.windowID = window;
            event.text.text[0] = static_cast<char>('a' + i % 26);
            break;
        case 3:
        case 4:
        case 5:
            event.type = SDL_MOUSEMOTION;
            event.motion.windowID = window;
            event.motion.x = i % 640;
            event.motion.y = i % 480;
            event.motion.xrel = 1;
            event.motion.yrel = -1;
            break;
        case 6:
            event.type = SDL_MOUSEWHEEL;
            event.wheel.windowID = window;
            event.wheel.y = 1;
            event.wheel.preciseY = 1.0f;
            break;
        default:
            event.type = (i / 8) % 2 == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.windowID = window;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.clicks = 1;
            break;
        }
        events.push_back(event);
    }
    return events;
}

void PushEvents(std::vector<SDL_Event>& events)
{
    // SDL copies the event into its queue, so the same vector can be pushed again in the next
    // round.
    for (SDL_Event& event : events)
        SDL_PushEvent(&event);
}

// The plain handler of the peer.
struct NaiveInput
{
    // Mouse buttons share this map with the keys. They are stored from 1000 up, beyond SDL's
    // scancodes: the left button, 1, is key 1001.
    std::map<int, bool> keys;
    std::vector<std::string> events;
    std::string text;
    float scroll = 0.0f, moveX = 0.0f, moveY = 0.0f;

    void Handle(const SDL_Event& event)
    {
        switch (event.type)
        {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            keys[event.key.keysym.scancode] = event.type == SDL_KEYDOWN;
            events.push_back("key " + std::to_string(event.key.keysym.scancode));
            break;
        case SDL_TEXTINPUT:
            text += event.text.text;
            events.push_back(std::string("text ") + event.text.text);
            break;
        case SDL_MOUSEMOTION:
            moveX += static_cast<float>(event.motion.xrel);
            moveY += static_cast<float>(event.motion.yrel);
            events.push_back("move");
            break;
        case SDL_MOUSEWHEEL:
            scroll += event.wheel.preciseY;
            events.push_back("wheel");
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            keys[1000 + event.button.button] = event.type == SDL_MOUSEBUTTONDOWN;
            events.push_back("button");
            break;
        default:
            break;
        }
    }
};

void MeasureInputEvents(WindowedResults& results)
{
    PlayerAppDelegate& delegate = GetPlayerAppDelegate();
    ScreenManagerOSXStandalone* screen = dynamic_cast<ScreenManagerOSXStandalone*>(GetScreenManagerPtr());
    InputManager* input = GetInputManagerPtr();
    if (screen == nullptr || screen->GetWindow() == nullptr || input == nullptr)
        return;
    std::vector<SDL_Event> events = MakeInputEvents(SDL_GetWindowID(screen->GetWindow()));
    SDL_Event event;
    // Events left from the frames before would otherwise be counted in the first round.
    while (SDL_PollEvent(&event))
    {
    }
    double engine = 0.0, naive = 0.0;
    for (int round = 0; round < kEventRounds; ++round)
    {
        PushEvents(events);
        // The clock starts after the push, so only the draining is measured, for the engine and
        // for the peer.
        double start = GetTimeSinceStartup();
        while (SDL_PollEvent(&event))
            delegate.HandleEvent(event);
        // These three calls close the frame as part of the measured work. ClearEvents empties the
        // GUI queue, so that events do not pile up over the 200 rounds.
        InputReadMouseState();
        input->InputEndFrame();
        GetGUIEventManager().ClearEvents();
        engine += GetTimeSinceStartup() - start;

        PushEvents(events);
        start = GetTimeSinceStartup();
        // Made inside the timed part, so each round starts with empty containers; it is destroyed
        // after the time has been taken.
        NaiveInput plain;
        while (SDL_PollEvent(&event))
            plain.Handle(event);
        naive += GetTimeSinceStartup() - start;
    }
    // Seconds over all rounds to nanoseconds a round: 0.02 s in 200 rounds is 100,000 ns for the
    // 1,000 events.
    results.events1000Ns = engine * 1e9 / kEventRounds;
    results.events1000NaiveNs = naive * 1e9 / kEventRounds;

    // Frames from a pushed key to the input manager's state.
    input->ResetInputAxes();
    // A copy of a key press that already carries the window's id; only the key has to change to Z.
    SDL_Event key = events[0];
    key.key.keysym.scancode = SDL_SCANCODE_Z;
    key.key.keysym.sym = SDLK_z;
    SDL_PushEvent(&key);
    const int pushedAt = GetTimeManager().GetFrameCount();
    const double end = GetTimeSinceStartup() + 5.0;
    // Runs the application loop until the key is down and a later frame has begun, for about 5
    // seconds at most. Asking for a later frame makes 1 the smallest result. 122 is the character
    // code of z, the same as SDLK_z.
    while (GetTimeSinceStartup() < end && !(input->GetKey(122) && GetTimeManager().GetFrameCount() > pushedAt))
        delegate.RunOnce(0.01);
    if (input->GetKey(122))
        results.latencyFrames = GetTimeManager().GetFrameCount() - pushedAt;
}

// The child's half: engine start-up from code on the window system, then the
// three measurements.
WindowedResults MeasureInChild()
{
    WindowedResults results;
    LogOutputToSpecificFile("/dev/null");
    if (!InitializeWindowSystem())
        return results;
    StartEngineCoreForBenchmarks();
    InitScreenManager();
    InitGUIManager();
    if (!InitializeGfxDevice())
        return results;
    AwakeFromLoadQueue queue(kMemTempAlloc);
    LoadManagers(queue);
    if (!GetScreenManager().SetResolutionImmediate(640, 480, false, 0))
        return results;
    QualitySettings& quality = GetQualitySettings();
    // Without this a present could wait for the display's refresh, and the frame cost would
    // include that wait.
    quality.GetQualitySettingsMutable()[quality.GetCurrentIndex()].vSyncCount = 0;

    SkipPacing skip;
    // skip lives on this function's stack and serves the two unpaced measurements only; it is
    // taken out before the paced one, which needs the loop's own time update.
    SetIClusterRenderer(&skip);
    for (int frame = 0; frame < 100; ++frame)
        PlayerLoop(false, true, nullptr);
    double start = GetTimeSinceStartup();
    for (int frame = 0; frame < kWindowedMeasuredFrames; ++frame)
    {
        PlayerLoop(false, true, nullptr);
        PumpWindowEvents();
    }
    results.windowedFrameNs = (GetTimeSinceStartup() - start) * 1e9 / kWindowedMeasuredFrames;
    for (int frame = 0; frame < 100; ++frame)
        PlayerLoop(true, true, nullptr);
    start = GetTimeSinceStartup();
    for (int frame = 0; frame < kWindowedMeasuredFrames; ++frame)
        PlayerLoop(true, true, nullptr);
    results.batchFrameNs = (GetTimeSinceStartup() - start) * 1e9 / kWindowedMeasuredFrames;
    SetIClusterRenderer(nullptr);

    // The application's own loop at 60 frames per second.
    SetTargetFrameRate(60);
    PlayerAppDelegate& delegate = GetPlayerAppDelegate();
    delegate.MarkStarted();
    // Comes after the target rate is set, so that the timer is updated for 60 frames per second.
    delegate.UpdateTimer();
    SetPresentCallback(RecordWindowedPresent);
    // Room for the 601 presents that make 600 intervals, so the callback does not reallocate while
    // it is timing them.
    s_PresentTimes.reserve(kWindowedPacedFrames + 2);
    while (s_PresentTimes.size() < static_cast<size_t>(kWindowedPacedFrames + 1))
        delegate.RunOnce(0.1);
    SetPresentCallback(nullptr);
    std::vector<double> intervals;
    for (size_t i = 1; i < s_PresentTimes.size(); ++i)
        intervals.push_back((s_PresentTimes[i] - s_PresentTimes[i - 1]) * 1000.0);
    IntervalStatistics(intervals, results.meanIntervalMs, results.p99IntervalMs);
    MeasureInputEvents(results);
    // Reached only when start-up succeeded; each early return above leaves it false, and the
    // benchmarks then report an error.
    results.ok = true;
    return results;
}

// Xvfb on a display it picks, the child measuring on it; once per program.
const WindowedResults& MeasureWindowedPlayer()
{
    static WindowedResults s_Results;
    static bool s_Measured = false;
    if (s_Measured)
        return s_Results;
    // Set before the attempt, so a failed start is not tried again: later calls return the default
    // results with ok false.
    s_Measured = true;
    int displayPipe[2];
    if (pipe(displayPipe) != 0)
        return s_Results;
    // Xvfb writes the display number it picked, and a newline, to this inherited descriptor.
    const std::string fd = std::to_string(displayPipe[1]);
    const pid_t server = fork();
    if (server == 0)
    {
        close(displayPipe[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
        // Reached only when Xvfb could not be run. _exit leaves without the exit handlers and
        // buffered output copied from the parent.
        _exit(127);
    }
    // The parent must drop its copy of the write end; while that is open, a server that dies would
    // not end the read below.
    close(displayPipe[1]);
    std::string number;
    pollfd wait = {displayPipe[0], POLLIN, 0};
    char c = 0;
    // Reads byte by byte up to the newline: the characters 9, 9 and a newline give 99, and DISPLAY
    // becomes :99. It also stops at end of file or after 20 seconds without a byte.
    while (poll(&wait, 1, 20000) > 0 && read(displayPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(displayPipe[0]);
    int resultPipe[2];
    // No number means no server, so no child is started and the results keep their defaults.
    if (!number.empty() && pipe(resultPipe) == 0)
    {
        // The fork gives the measurement its own copy of the engine's globals, so that the engine
        // state it sets up does not stay behind in the parent.
        const pid_t child = fork();
        if (child == 0)
        {
            close(resultPipe[0]);
            // Set in the child alone, and before the window system starts, so that SDL finds them
            // when it chooses its display.
            setenv("DISPLAY", (":" + number).c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            const WindowedResults results = MeasureInChild();
            // The structure is far smaller than PIPE_BUF, so it is written in one piece and the
            // parent can read it whole.
            ssize_t written = write(resultPipe[1], &results, sizeof(results));
            (void)written;
            _exit(0);
        }
        // Needed for the read to end if the child dies without writing; it then returns 0 and the
        // defaults stay.
        close(resultPipe[1]);
        WindowedResults results;
        if (read(resultPipe[0], &results, sizeof(results)) == static_cast<ssize_t>(sizeof(results)))
            s_Results = results;
        close(resultPipe[0]);
        waitpid(child, nullptr, 0);
    }
    // Stops the server after the child is gone, then collects it so that no zombie is left.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return s_Results;
}

void ReportWindowedTime(benchmark::State& state, double nanoseconds)
{
    // The work was done beforehand; the iteration only reports the stored value. With
    // UseManualTime the library takes this as its length: 2,000,000 ns is given as 0.002 s.
    for (auto _ : state)
        state.SetIterationTime(nanoseconds * 1e-9);
}

void WindowedFrameEngine(benchmark::State& state)
{
    const WindowedResults& results = MeasureWindowedPlayer();
    if (!results.ok)
    {
        state.SkipWithError("the windowed player could not start under Xvfb");
        return;
    }
    ReportWindowedTime(state, results.windowedFrameNs);
}
BENCHMARK(WindowedFrameEngine)->Name("platform/windowed_frame/engine")->UseManualTime()->Iterations(1);

void WindowedFrameBatch(benchmark::State& state)
{
    const WindowedResults& results = MeasureWindowedPlayer();
    if (!results.ok)
    {
        state.SkipWithError("the windowed player could not start under Xvfb");
        return;
    }
    ReportWindowedTime(state, results.batchFrameNs);
}
BENCHMARK(WindowedFrameBatch)->Name("platform/windowed_frame/batch")->UseManualTime()->Iterations(1);

void WindowedPacingEngine(benchmark::State& state)
{
    const WindowedResults& results = MeasureWindowedPlayer();
    if (!results.ok)
    {
        state.SkipWithError("the windowed player could not start under Xvfb");
        return;
    }
    ReportWindowedTime(state, results.meanIntervalMs * 1e6);
    state.counters["mean_interval_ms"] = results.meanIntervalMs;
    state.counters["p99_interval_ms"] = results.p99IntervalMs;
}
BENCHMARK(WindowedPacingEngine)
    ->Name("platform/windowed_pacing_60hz/engine")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void WindowedPacingStd(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // The cast truncates to the clock's tick: 16,666,666 ns on a nanosecond clock.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    std::vector<double> intervals;
    auto next = Clock::now() + period;
    auto last = Clock::now();
    // 601 wake-ups give 600 intervals, as the first one only sets last.
    for (int frame = 0; frame <= kWindowedPacedFrames; ++frame)
    {
        // Waits for a fixed point in time, moved by one period each turn, so a late wake-up
        // shortens the next wait instead of shifting the later ones.
        std::this_thread::sleep_until(next);
        next += period;
        const auto now = Clock::now();
        if (frame > 0)
            intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    double mean = 0.0, p99 = 0.0;
    IntervalStatistics(intervals, mean, p99);
    ReportWindowedTime(state, mean * 1e6);
    state.counters["mean_interval_ms"] = mean;
    state.counters["p99_interval_ms"] = p99;
}
BENCHMARK(WindowedPacingStd)->Name("platform/windowed_pacing_60hz/std")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Events1000Engine(benchmark::State& state)
{
    const WindowedResults& results = MeasureWindowedPlayer();
    if (!results.ok)
    {
        state.SkipWithError("the windowed player could not start under Xvfb");
        return;
    }
    ReportWindowedTime(state, results.events1000Ns);
    state.counters["latency_frames"] = results.latencyFrames;
}
BENCHMARK(Events1000Engine)->Name("platform/events_1000/engine")->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void Events1000Naive(benchmark::State& state)
{
    const WindowedResults& results = MeasureWindowedPlayer();
    if (!results.ok)
    {
        state.SkipWithError("the windowed player could not start under Xvfb");
        return;
    }
    ReportWindowedTime(state, results.events1000NaiveNs);
}
BENCHMARK(Events1000Naive)->Name("platform/events_1000/naive")->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
} // namespace

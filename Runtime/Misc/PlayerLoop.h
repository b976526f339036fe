// One frame of the game: time and pacing, loading integration, input,
// delayed calls, fixed steps, the scripts' updates, the modules' stages,
// rendering and presentation, run in the order of the stage table
// (PlayerLoopStages.h). Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The object whose single operation a host wants called twice per frame.
class IHookEvent
{
public:
    virtual ~IHookEvent() {}
    virtual void Execute() = 0;
};

// Timings of the frame, in nanoseconds of the monotonic clock.
struct FrameStats
{
    uint64_t fixedBehaviourTime;
    uint64_t fixedPhysicsTime;
    uint64_t behaviourTime;
    uint64_t delayedCallTime;
    uint64_t skinningTime;
    uint64_t animationTime;
    uint64_t renderTime;
    int32_t fixedStepCount;
};

// The windowed player calls (false, true, null); batch mode (true, true, null).
void PlayerLoop(bool batchMode, bool performRendering, IHookEvent* hookEvent);
bool IsInsidePlayerLoop();

// Paces the frame to the target rate, then advances the frame time.
void PlayerUpdateTime();

// The rate the player aims for: refresh rate / vSyncCount when syncing, else
// the scripts' target; 1000 for 0 or less, and never above 1000.
float GetActualTargetFrameRate();
float GetActualTargetFrameRate(int vSyncCount);
int GetTargetFrameRate();
int GetTargetFrameRateFromScripting();
void SetTargetFrameRate(int rate);
// The current quality level's vSyncCount; 0 without quality settings.
int GetWantedVSyncCount();
int GetMaxSupportedVSyncCount();

// Renders all cameras and overlays; with present, also ends and shows the frame.
void PlayerRender(bool present);
void PresentFrame();
void PresentAndSync();
void PresentBeforeUpdate(GfxPresentMode mode);
void PresentAfterDraw(GfxPresentMode mode);

FrameStats& GetFrameStats();
uint64_t GetTimestamp();

// The end-of-frame delayed calls and the screenshot step, for other hosts.
void PlayerSendFrameComplete();
void PlayerTakeScreenShots();

// An optional hook around every present: true before, false after.
typedef void PresentCallback(bool before);
void SetPresentCallback(PresentCallback* callback);

// Frame state for tests: whether a drawn frame waits to be presented and
// whether the first frame after a resolution switch was presented.
bool HasFrameToPresent();
bool IsFirstFramePresented();

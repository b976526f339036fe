/*
 * Runs a frame by walking a constant table of stages in order. PlayerLoop runs the stages before
 * the fixed-step block, FixedSteps repeats that block while fixed time is due, and the rest
 * follows once. A stage is either a slot filled by a module or a core step, and the core steps
 * pass what they sample to later ones through one PlayerLoopFrame. The order of the table is
 * therefore part of the logic: a step that fills a field must stand before the stages that read
 * it. The presenting functions and the resolution step share two flags that decide when a drawn
 * frame is shown.
 */
#include "Runtime/Misc/PlayerLoop.h"

#include <cmath>
#include <cstring>

#include "PlatformDependent/Linux/GameCenter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/OrvikScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/Cursors.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Misc/OrvikWebStream.h"
#include "Runtime/Misc/PlayerLoopStages.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// True from EnterFrame to LeaveFrame. A frame refused because of a lost device clears it itself.
bool s_InsidePlayerLoop = false;
// Zero or a negative value means no target; GetActualTargetFrameRate then answers with the upper
// limit.
int gTargetFrameRate = -1;
// True from the end of drawing in PlayerRender until the frame is presented or dropped by a
// resolution switch.
bool gHasFrameToPresent = false;
// Reads the other way round from its name: false until a frame has gone through PresentAfterDraw,
// true afterwards, and false again after a resolution switch.
bool gIsFirstFrame = false;
PresentCallback* g_PresentCallback = nullptr;
FrameStats gFrameStats;

const float kMaxFrameRate = 1000.0f;

// A filled module slot is called; an empty one is skipped.
inline void CallSlot(PlayerLookCallbacks::Callback* slot)
{
    if (slot != nullptr)
        slot();
}

// Zero stands for no vertical sync. The list of quality levels is checked first because GetCurrent
// needs a level to return.
int CurrentVSyncCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetQualitySettings().empty())
        return 0;
    return quality->GetCurrent().vSyncCount;
}

// The callback is told true before the swap and false after it, so it can bracket the swap.
// PlayerRender(true) calls PresentFrame directly and therefore neither notifies the callback nor
// clears the statistics.
void PresentSequence()
{
    if (g_PresentCallback != nullptr)
        g_PresentCallback(true);
    PresentFrame();
    if (g_PresentCallback != nullptr)
        g_PresentCallback(false);
    // Clearing by bytes requires FrameStats to stay plain data. When this runs inside the Render
    // stage, the stage timer still holds its start time, so the whole render time is added to the
    // cleared record once the stage ends.
    std::memset(&gFrameStats, 0, sizeof(gFrameStats));
}

} // namespace

uint64_t GetTimestamp()
{
    return GetAbsoluteTime();
}

// Returns the live record, not a copy. It is set to zero with each PresentSequence, so a reader
// that wants a frame's totals has to read them before that frame is presented.
FrameStats& GetFrameStats()
{
    return gFrameStats;
}

bool IsInsidePlayerLoop()
{
    return s_InsidePlayerLoop;
}

bool HasFrameToPresent()
{
    return gHasFrameToPresent;
}

bool IsFirstFramePresented()
{
    return gIsFirstFrame;
}

// Null removes the callback.
void SetPresentCallback(PresentCallback* callback)
{
    g_PresentCallback = callback;
}

int GetTargetFrameRate()
{
    return gTargetFrameRate;
}

int GetTargetFrameRateFromScripting()
{
    return gTargetFrameRate;
}

void SetTargetFrameRate(int rate)
{
    gTargetFrameRate = rate;
}

int GetWantedVSyncCount()
{
    return CurrentVSyncCount();
}

int GetMaxSupportedVSyncCount()
{
    return gGraphicsCaps.maxVSyncInterval;
}

// With vertical sync on, the target set by scripts is ignored: a count of 2 on a 60 Hz screen
// gives 30, and an unknown refresh rate is taken as 60. With it off, a target of -1 gives 1000,
// and so does 5000, because the result is capped there. The result is above zero in every case.
float GetActualTargetFrameRate(int vSyncCount)
{
    float rate;
    if (vSyncCount >= 1)
    {
        float refresh = 0.0f;
        if (ScreenManager* screen = GetScreenManagerPtr())
            refresh = static_cast<float>(screen->GetCurrentResolution().refreshRate);
        rate = (refresh > 0.0f ? refresh : 60.0f) / static_cast<float>(vSyncCount);
    }
    else
        rate = static_cast<float>(gTargetFrameRate);

    if (rate <= 0.0f)
        return kMaxFrameRate;
    return rate < kMaxFrameRate ? rate : kMaxFrameRate;
}

float GetActualTargetFrameRate()
{
    return GetActualTargetFrameRate(CurrentVSyncCount());
}

// If the device supports an interval of 1 at most and the settings ask for 2 on a 60 Hz screen,
// the swap cannot hold the frame that long, so Sync is asked for 30 frames per second instead. The
// clock is updated after the wait.
void PlayerUpdateTime()
{
    const int vSyncCount = CurrentVSyncCount();
    const float rate = GetActualTargetFrameRate(vSyncCount);
    TimeManager& time = GetTimeManager();
    // Within the device's range the buffer swap paces the frame.
    if (vSyncCount == 0 || vSyncCount > GetMaxSupportedVSyncCount())
        time.Sync(rate);
    else
        TimeManager::TakeFrameWaitWakeUp(); // as Sync would: one frame's worth
    time.Update();
}

// The channels stay null unless the device presents by drawing a full-screen blit, which needs the
// blit material set first. Clearing the flag keeps PresentBeforeUpdate from showing the same frame
// a second time.
void PresentFrame()
{
    const ChannelAssigns* channels = nullptr;
    if (gGraphicsCaps.usesScreenBlitForPresent)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            channels = screen->SetBlitMaterial();
    }
    GetGfxDevice().PresentFrame(channels);
    gHasFrameToPresent = false;
}

void PresentAndSync()
{
    PresentSequence();
}

// Shows the frame left over from the previous pass of the loop. In this mode the first frame is
// shown by PresentAfterDraw and clears the flag, so the second pass presents nothing here; the
// third pass shows what the second one drew.
void PresentBeforeUpdate(GfxPresentMode mode)
{
    if (mode == kPresentBeforeUpdate && gHasFrameToPresent)
        PresentSequence();
}

void PresentAfterDraw(GfxPresentMode mode)
{
    // The first frame after start-up or a resolution switch is shown at once.
    if (mode == kPresentAfterDraw || (mode == kPresentBeforeUpdate && !gIsFirstFrame))
        PresentSequence();
    // Set in every present mode, so that changing the mode later does not make an old frame count
    // as the first.
    gIsFirstFrame = true;
}

// With present false the device frame is left open: the caller can still read the drawn image and
// must then call EndFrame and present. With present true both happen here.
void PlayerRender(bool present)
{
    GfxDevice& device = GetGfxDevice();
    // HandleInvalidState may restore the device in more than one round, so the state is tested
    // again after each success; the first failure gives up on drawing.
    while (!device.IsValidState())
    {
        if (!device.HandleInvalidState())
        {
            LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }

    RenderManager& renderManager = GetRenderManager();
    renderManager.RenderOffscreenCameras();
    renderManager.RenderCameras(0);
    // The cameras may already have opened the device frame. If none did, it is opened here,
    // because the overlays and the GUI below draw inside it.
    if (!device.IsInsideFrame())
        device.BeginFrame();
    CallSlot(gPlayerLoopCallbacks.CanvasManagerRenderOverlays);

    auto overlayPass = []
    {
        if (GUIManager* gui = GetGUIManagerPtr())
            gui->Repaint();
        Cursors::RenderSoftwareCursor();
    };
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && screen->IsStereoscopic())
    {
        overlayPass();
        // The GUI and the software cursor are drawn once for each eye. The target is put back to
        // the left eye afterwards, so the next frame's first pass does not start on the right one.
        device.SetStereoTarget(kStereoscopicEyeRight);
        overlayPass();
        device.SetStereoTarget(kStereoscopicEyeLeft);
    }
    else
        overlayPass();

    device.EndGeometryJobFrame();
    // Set before the optional present below, which clears it again.
    gHasFrameToPresent = true;

    if (present)
    {
        device.EndFrame();
        PresentFrame();
    }
}

void PlayerSendFrameComplete()
{
    GetDelayedCallManager().Update(DelayedCallManager::kDelayedEndOfFrame);
}

void PlayerTakeScreenShots()
{
    UpdateCaptureScreenshot();
}

// ---- The frame ----

struct PlayerLoopFrame
{
    bool batchMode;
    // False skips the stages marked kRendering or kValidDevice, whatever state the device is in.
    bool performRendering;
    IHookEvent* hookEvent;
    // Set by a step that ends the frame before its last stage.
    bool ended;
    // Filled by EnterFrame; a stage placed before that step finds null here.
    GfxDevice* device;
    // This and the playing flag are filled by ReadFrameState. Until then they hold zero, so a
    // kPlaying stage placed earlier in the table would be skipped.
    GfxPresentMode presentMode;
    bool playing;
    // False until ReadDeviceState has run, so stages marked kValidDevice must stand after it.
    bool validDevice;
    bool textFieldInputBefore;
};

namespace
{
// The player core's own steps, each named as its stage.
namespace PlayerLoopCoreSteps
{
// A cluster renderer can hold the clock back for this frame; without one the time advances each
// frame.
void UpdateTime(PlayerLoopFrame&)
{
    IClusterRenderer* cluster = GetIClusterRenderer();
    if (cluster == nullptr || cluster->ShouldUpdateTime())
        PlayerUpdateTime();
}

// A frame inside a frame is refused (the running one keeps the flag); a
// lost device that cannot be restored skips the frame.
void EnterFrame(PlayerLoopFrame& frame)
{
    if (s_InsidePlayerLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        // The flag is left alone here because it belongs to the outer frame, whose LeaveFrame will
        // clear it.
        frame.ended = true;
        return;
    }
    s_InsidePlayerLoop = true;
    frame.device = &GetGfxDevice();
    if (!frame.device->IsValidState() && !frame.device->HandleInvalidState())
    {
        LogString("Skipped frame because GfxDevice is in invalid state (device lost)");
        // Ending the frame skips the rest of the table, LeaveFrame included, so the flag has to be
        // cleared here. Otherwise the next frame would be refused as recursive.
        s_InsidePlayerLoop = false;
        frame.ended = true;
    }
}

void ProcessMouseInWindow(PlayerLoopFrame& frame)
{
    // The leading colons reach the global function; without them the name would find this step
    // itself. The same holds for PresentBeforeUpdate below.
    if (!frame.batchMode)
        ::ProcessMouseInWindow();
}

// Sampled once, so the stages after this agree with each other even if a script changes the
// playing state during the frame.
void ReadFrameState(PlayerLoopFrame& frame)
{
    frame.presentMode = frame.device->GetPresentMode();
    frame.playing = IsWorldPlaying();
}

// The device statistics are reset after the present, so they begin with the work of this frame.
// Batch mode presents nothing but still resets them. ResetFrameStatsAfterDraw does the same for
// the other mode at the end of the frame.
void PresentBeforeUpdate(PlayerLoopFrame& frame)
{
    if (frame.presentMode != kPresentBeforeUpdate)
        return;
    if (!frame.batchMode)
        ::PresentBeforeUpdate(frame.presentMode);
    frame.device->ResetFrameStats();
}

// Stands before UpdatePreloading, so a level whose data became complete is already counted when
// the preload manager runs in the same frame.
void UpdateWebStreams(PlayerLoopFrame&)
{
    OrvikWebStream::UpdateAllOrvikWebStreams();
}

void UpdatePreloading(PlayerLoopFrame&)
{
    GetPreloadManager().UpdatePreloading();
}

void NotifyInvisible(PlayerLoopFrame&)
{
    Orvik::GetScene().NotifyInvisible();
}

void RenderBufferGarbageCollect(PlayerLoopFrame&)
{
    if (RenderBufferManager* renderBuffers = GetRenderBufferManagerPtr())
        renderBuffers->GarbageCollect(15);
}

void ProcessInput(PlayerLoopFrame&)
{
    GetInputManager().ProcessInput();
}

// Coroutine records whose managed objects were finalized (queued on the
// runtime's finalizer thread) are released here, on the main thread.
void ProcessFinalizedCoroutines(PlayerLoopFrame&)
{
    Coroutine::ProcessFinalizedCoroutines();
}

void DelayedCallsBeforeFixedSteps(PlayerLoopFrame&)
{
    GetDelayedCallManager().Update(DelayedCallManager::kDelayedBeforeFixedSteps);
}

void FixedBehaviourUpdate(PlayerLoopFrame&)
{
    GetFixedBehaviourManager().Update();
}

void DelayedCallsAfterFixedStep(PlayerLoopFrame&)
{
    GetDelayedCallManager().Update(DelayedCallManager::kDelayedFixedStep);
}

// A text field that takes keyboard input during the frame resets the
// axes at its end (ResetInputAxes).
void ReadTextFieldInput(PlayerLoopFrame& frame)
{
    frame.textFieldInputBefore = GetInputManager().GetTextFieldInput();
}

void SendQueuedGUIEvents(PlayerLoopFrame&)
{
    if (GUIManager* gui = GetGUIManagerPtr())
        gui->SendQueuedEvents();
}

// Calls the scripting method that sends mouse events, provided the build uses them and the method
// exists. It runs after SendQueuedGUIEvents, so the first argument can tell the scripts whether
// the GUI has already used the mouse in this frame.
void SendMouseEvents(PlayerLoopFrame&)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr || !build->usesOnMouseEvents)
        return;
    GUIManager* gui = GetGUIManagerPtr();
    ScriptingInvocation invocation(GetCommonScriptingClasses().sendMouseEvents_DoSendMouseEvents);
    invocation.Arguments().AddInt(gui != nullptr && gui->GetMouseUsed() ? 1 : 0);
    invocation.Arguments().AddInt(1);
    if (invocation.HasMethod())
        invocation.Invoke();
}

void BehaviourUpdate(PlayerLoopFrame&)
{
    GetBehaviourManager().Update();
}

void DelayedCallsAfterUpdate(PlayerLoopFrame&)
{
    GetDelayedCallManager().Update(DelayedCallManager::kDelayedAfterUpdate);
}

void LateBehaviourUpdate(PlayerLoopFrame&)
{
    GetLateBehaviourManager().Update();
}

// Uses the same kind of delayed call as DelayedCallsAfterUpdate, so that kind gets a second pass
// once the late updates have run.
void DelayedCallsAfterLateUpdate(PlayerLoopFrame&)
{
    GetDelayedCallManager().Update(DelayedCallManager::kDelayedAfterUpdate);
}

// Whether the device can draw, sampled once for the stages after it.
void ReadDeviceState(PlayerLoopFrame& frame)
{
    frame.validDevice = frame.device->IsValidState();
}

void UpdateAllRenderers(PlayerLoopFrame&)
{
    GetRenderManager().UpdateAllRenderers();
}

// Stands in the table twice, before skinning and again after UpdateManagerUpdate, so a hook given
// to PlayerLoop is executed twice in a full frame and must cope with that.
void HookEvent(PlayerLoopFrame& frame)
{
    if (frame.hookEvent != nullptr)
        frame.hookEvent->Execute();
}

void UpdateAllSkinnedMeshes(PlayerLoopFrame&)
{
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
}

void UpdateManagerUpdate(PlayerLoopFrame&)
{
    GetUpdateManager().Update();
}

// Batch mode has no window: the end of the frame's calls and the
// screenshots run without drawing.
void Render(PlayerLoopFrame& frame)
{
    if (frame.batchMode)
    {
        GetDelayedCallManager().Update(DelayedCallManager::kDelayedEndOfFrame);
        UpdateCaptureScreenshot();
        return;
    }
    // Drawing leaves the device frame open, so the end-of-frame calls and the screenshots run
    // while the finished image is still there. EndFrame must follow them, and presenting comes
    // last.
    PlayerRender(false);
    GetDelayedCallManager().Update(DelayedCallManager::kDelayedEndOfFrame);
    UpdateCaptureScreenshot();
    frame.device->EndFrame();
    PresentAfterDraw(frame.presentMode);
}

void ClearIntermediateRenderers(PlayerLoopFrame&)
{
    Orvik::GetScene().ClearIntermediateRenderers();
}

// A frame drawn at the old size is dropped rather than shown. With the second flag false, the next
// frame drawn counts as a first frame and PresentAfterDraw shows it at once.
void SetRequestedResolution(PlayerLoopFrame&)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && screen->SetRequestedResolution())
    {
        gHasFrameToPresent = false;
        gIsFirstFrame = false;
    }
}

void InputEndFrame(PlayerLoopFrame&)
{
    GetInputManager().InputEndFrame();
}

void ClearGUIEvents(PlayerLoopFrame&)
{
    GetGUIEventManager().ClearEvents();
}

void HandleShadersWithErrors(PlayerLoopFrame&)
{
    Shader::HandleShadersWithErrors();
}

// Acts on the change only: if a text field already had the input when ReadTextFieldInput ran, the
// axes are left as they are.
void ResetInputAxes(PlayerLoopFrame& frame)
{
    InputManager& input = GetInputManager();
    if (!frame.textFieldInputBefore && input.GetTextFieldInput())
        input.ResetInputAxes();
}

void MemoryFrameMaintenance(PlayerLoopFrame&)
{
    GetMemoryManager().FrameMaintenance(false);
}

void ExecuteGameCenterCallbacks(PlayerLoopFrame&)
{
    GameCenter::ExecuteGameCenterCallbacks();
}

void ResetFrameStatsAfterDraw(PlayerLoopFrame& frame)
{
    if (frame.presentMode == kPresentAfterDraw)
        frame.device->ResetFrameStats();
}

// Has to stay the last stage: a step after it would run with the recursion guard already down, and
// without it EnterFrame would refuse the next frame.
void LeaveFrame(PlayerLoopFrame&)
{
    s_InsidePlayerLoop = false;
}
} // namespace PlayerLoopCoreSteps

namespace PlayerLoopStageTable
{
using enum PlayerLoopStep;
using enum PlayerLoopRendering;
using enum PlayerLoopCondition;

// Each of these macros fills the first three fields of a row: the name, the slot address and the
// core step. The slot's address is stored, not its content, because the table is a compile-time
// constant while modules fill their slots at run time.
#define ORVIK_SLOT(name) #name, &gPlayerLoopCallbacks.name, nullptr
#define ORVIK_MODULE_STAGE(name) #name, &gPlayerLoopModuleStages.name, nullptr
#define ORVIK_CORE_STEP(name) #name, nullptr, &PlayerLoopCoreSteps::name

// clang-format off
constexpr PlayerLoopStage kStages[] = {
    // stage                                                    step       rendering     condition        timer
    {ORVIK_CORE_STEP(UpdateTime),                               kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(EnterFrame),                               kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_MODULE_STAGE(ProceduralTextureUpdate),               kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_SLOT(NScreenUpdate),                                 kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(ProcessMouseInWindow),                     kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(ReadFrameState),                           kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(PresentBeforeUpdate),                      kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(UpdateWebStreams),                         kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(UpdatePreloading),                         kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(NotifyInvisible),                          kVariable, kRendering,   kAlways,         nullptr},
    {ORVIK_CORE_STEP(RenderBufferGarbageCollect),               kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_SLOT(TextRenderingGarbageCollect),                   kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_SLOT(UpdateCanvasRectTransform),                     kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(ProcessInput),                             kVariable, kNone,        kPlaying,        nullptr},
    {ORVIK_CORE_STEP(ProcessFinalizedCoroutines),               kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(DelayedCallsBeforeFixedSteps),             kVariable, kNone,        kAlways,         &FrameStats::delayedCallTime},
    {ORVIK_SLOT(PhysicsRefreshWhenPaused),                      kVariable, kNone,        kPaused,         nullptr},
    // The fixed steps, while the world plays and fixed time is due.
    {ORVIK_SLOT(PhysicsResetInterpolatedTransformPosition),     kFixed,    kNone,        kFirstFixedStep, nullptr},
    {ORVIK_MODULE_STAGE(AudioFixedUpdate),                      kFixed,    kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(FixedBehaviourUpdate),                     kFixed,    kNone,        kAlways,         &FrameStats::fixedBehaviourTime},
    {ORVIK_SLOT(AnimatorFixedUpdateFKMove),                     kFixed,    kNone,        kAlways,         &FrameStats::animationTime},
    {ORVIK_SLOT(LegacyAnimationUpdate),                         kFixed,    kNone,        kAlways,         &FrameStats::animationTime},
    {ORVIK_SLOT(PhysicsFixedUpdate),                            kFixed,    kNone,        kAlways,         &FrameStats::fixedPhysicsTime},
    {ORVIK_SLOT(Physics2DFixedUpdate),                          kFixed,    kNone,        kAlways,         &FrameStats::fixedPhysicsTime},
    {ORVIK_SLOT(AnimatorFixedUpdateRetargetIKWrite),            kFixed,    kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(DelayedCallsAfterFixedStep),               kFixed,    kNone,        kAlways,         &FrameStats::delayedCallTime},
    // The rest of the frame.
    {ORVIK_SLOT(PhysicsUpdate),                                 kVariable, kNone,        kPlaying,        nullptr},
    {ORVIK_SLOT(Physics2DUpdate),                               kVariable, kNone,        kPlaying,        nullptr},
    {ORVIK_CORE_STEP(ReadTextFieldInput),                       kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(SendQueuedGUIEvents),                      kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(SendMouseEvents),                          kVariable, kNone,        kPlaying,        nullptr},
    {ORVIK_SLOT(AIUpdate),                                      kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_SLOT(WindUpdate),                                    kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(BehaviourUpdate),                          kVariable, kNone,        kAlways,         &FrameStats::behaviourTime},
    {ORVIK_CORE_STEP(DelayedCallsAfterUpdate),                  kVariable, kNone,        kAlways,         &FrameStats::delayedCallTime},
    {ORVIK_SLOT(AIUpdatePostScript),                            kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_SLOT(AnimatorUpdateFKMove),                          kVariable, kNone,        kPlaying,        &FrameStats::animationTime},
    {ORVIK_SLOT(LegacyAnimationUpdate),                         kVariable, kNone,        kPlaying,        &FrameStats::animationTime},
    {ORVIK_SLOT(AnimatorUpdateRetargetIKWrite),                 kVariable, kNone,        kPlaying,        &FrameStats::animationTime},
    {ORVIK_MODULE_STAGE(NetworkManagerUpdate),                  kVariable, kNone,        kPlaying,        nullptr},
    {ORVIK_MODULE_STAGE(MasterServerInterfaceUpdate),           kVariable, kNone,        kPlaying,        nullptr},
    {ORVIK_SLOT(ParticleSystemBeginUpdateAll),                  kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(LateBehaviourUpdate),                      kVariable, kNone,        kAlways,         &FrameStats::behaviourTime},
    {ORVIK_CORE_STEP(DelayedCallsAfterLateUpdate),              kVariable, kNone,        kAlways,         &FrameStats::delayedCallTime},
    {ORVIK_MODULE_STAGE(AudioUpdate),                           kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_SLOT(ParticlesLegacyUpdateAllParticleSystems),       kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(ReadDeviceState),                          kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_SLOT(PhysicsSkinnedClothUpdate),                     kVariable, kValidDevice, kAlways,         nullptr},
    {ORVIK_SLOT(ParticleSystemEndUpdateAll),                    kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(UpdateAllRenderers),                       kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_SLOT(GISceneManagerUpdate),                          kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(HookEvent),                                kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(UpdateAllSkinnedMeshes),                   kVariable, kValidDevice, kAlways,         &FrameStats::skinningTime},
    {ORVIK_CORE_STEP(UpdateManagerUpdate),                      kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(HookEvent),                                kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_MODULE_STAGE(AudioUpdateVideoTextures),              kVariable, kValidDevice, kAlways,         nullptr},
    {ORVIK_SLOT(AlignCanvasRectTransformWithCamera),            kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_SLOT(WillRenderCanvases),                            kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_SLOT(CanvasManagerEmitWorldGeometry),                kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_SLOT(CanvasmanagerEmitScreenSpaceCameraGeometry),    kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(Render),                                   kVariable, kRendering,   kAlways,         &FrameStats::renderTime},
    {ORVIK_CORE_STEP(ClearIntermediateRenderers),               kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(SetRequestedResolution),                   kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(InputEndFrame),                            kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(ClearGUIEvents),                           kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(HandleShadersWithErrors),                  kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(ResetInputAxes),                           kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(MemoryFrameMaintenance),                   kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(ExecuteGameCenterCallbacks),               kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(ResetFrameStatsAfterDraw),                 kVariable, kNone,        kAlways,         nullptr},
    {ORVIK_CORE_STEP(LeaveFrame),                               kVariable, kNone,        kAlways,         nullptr},
};
// clang-format on

#undef ORVIK_SLOT
#undef ORVIK_MODULE_STAGE
#undef ORVIK_CORE_STEP

constexpr size_t kStageCount = sizeof(kStages) / sizeof(kStages[0]);

// Returns the index of the first fixed stage, or one past the last when end is true. In this table
// the first is 17 and the end is 26, which makes nine stages for each fixed step. Without a fixed
// stage both answers equal the stage count.
constexpr size_t FindFixedStages(bool end)
{
    size_t first = kStageCount;
    size_t last = kStageCount;
    for (size_t i = 0; i < kStageCount; ++i)
    {
        if (kStages[i].step != kFixed)
            continue;
        if (first == kStageCount)
            first = i;
        last = i + 1;
    }
    return end ? last : first;
}

// The fixed-step stages stand together, so that the frame runs them as one
// loop where they stand.
constexpr size_t kFirstFixed = FindFixedStages(false);
constexpr size_t kEndFixed = FindFixedStages(true);

// A variable stage placed among the fixed ones makes this false and stops the build; it would
// otherwise run once per fixed step. A table without fixed stages fails too, because the range is
// then empty.
constexpr bool FixedStagesStandTogether()
{
    for (size_t i = kFirstFixed; i < kEndFixed; ++i)
    {
        if (kStages[i].step != kFixed)
            return false;
    }
    return kFirstFixed < kEndFixed;
}
static_assert(FixedStagesStandTogether(), "the fixed-step stages are one run of the table");

// Exactly one of a slot and a core step names what a stage calls.
constexpr bool EveryStageCallsOneThing()
{
    for (const PlayerLoopStage& stage : kStages)
    {
        // The two tests are equal when both pointers are null or both are set, and either case is
        // an error in the table.
        if ((stage.slot == nullptr) == (stage.coreStep == nullptr))
            return false;
    }
    return true;
}
static_assert(EveryStageCallsOneThing(), "a stage is a slot or a core step");
} // namespace PlayerLoopStageTable

// Adds the time of a run of stages that share a statistics field to that
// field: one clock reading ends a run and starts the next.
class StageTimer
{
public:
    StageTimer() = default;
    // A copy would add the same run of time to its field a second time when it is destroyed.
    StageTimer(const StageTimer&) = delete;
    StageTimer& operator=(const StageTimer&) = delete;
    // Closes the run still open when RunStages returns, so its time is not lost.
    ~StageTimer() { Switch(nullptr); }

    // Null means the time is not counted. If behaviourTime starts at 100, delayedCallTime at 130
    // and null follows at 180, the first field gains 30 and the second 50. Neighbouring stages
    // with the same field return early and are measured as one run.
    void Switch(uint64_t FrameStats::*field)
    {
        if (field == m_Field)
            return;
        const uint64_t now = GetTimestamp();
        if (m_Field != nullptr)
            gFrameStats.*m_Field += now - m_Start;
        m_Field = field;
        m_Start = now;
    }

private:
    uint64_t FrameStats::*m_Field = nullptr;
    uint64_t m_Start = 0;
};

// Both columns of the table must agree for a stage to run: the rendering requirement is checked
// first, then the condition.
bool StageRuns(const PlayerLoopStage& stage, const PlayerLoopFrame& frame)
{
    switch (stage.rendering)
    {
    case PlayerLoopRendering::kNone:
        break;
    case PlayerLoopRendering::kRendering:
        if (!frame.performRendering)
            return false;
        break;
    case PlayerLoopRendering::kValidDevice:
        if (!frame.performRendering || !frame.validDevice)
            return false;
        break;
    }
    switch (stage.condition)
    {
    case PlayerLoopCondition::kAlways:
        return true;
    case PlayerLoopCondition::kPlaying:
        return frame.playing;
    case PlayerLoopCondition::kPaused:
        // Paused means a time scale of practically zero, not a world that is not playing: a
        // stopped world with a scale of 1 fails both this test and kPlaying.
        return std::fabs(GetTimeManager().GetTimeScale()) <= 0.000001f;
    case PlayerLoopCondition::kFirstFixedStep:
        // FixedSteps resets the count before its loop and raises it after each run of the stages,
        // so this holds throughout the first step and fails from the second on.
        return gFrameStats.fixedStepCount == 0;
    }
    // Reached only by a value outside the enumeration; such a stage does not run.
    return false;
}

// Runs the stages [first, last) in order, until a step ends the frame.
void RunStages(size_t first, size_t last, PlayerLoopFrame& frame)
{
    StageTimer timer;
    for (size_t i = first; i < last && !frame.ended; ++i)
    {
        const PlayerLoopStage& stage = PlayerLoopStageTable::kStages[i];
        if (!StageRuns(stage, frame))
            continue;
        if (stage.slot != nullptr)
        {
            // Read anew each time, so a module that fills or empties its slot takes effect the
            // next time the stage comes up.
            PlayerLookCallbacks::Callback* callback = *stage.slot;
            if (callback == nullptr)
                continue;
            // The timer switches only for a stage that is really called. Skipped stages and empty
            // slots leave the current run open, and the short time spent passing them goes to the
            // field before them.
            timer.Switch(stage.timer);
            callback();
        }
        else
        {
            timer.Switch(stage.timer);
            stage.coreStep(frame);
        }
    }
}

// The pending wake-up is tested first, so a quit request takes no further step. StepFixedTime has
// already moved the clock when the playing flag is tested: in a stopped world no fixed stage runs,
// and LeaveFixedTimeStep undoes the switch to fixed time.
void FixedSteps(PlayerLoopFrame& frame)
{
    TimeManager& time = GetTimeManager();
    gFrameStats.fixedStepCount = 0;
    // A quit request ends the catch-up; the frame then ends as usual.
    while (!TimeManager::IsFrameWaitWakeUpPending() && time.StepFixedTime() && frame.playing)
    {
        RunStages(PlayerLoopStageTable::kFirstFixed, PlayerLoopStageTable::kEndFixed, frame);
        ++gFrameStats.fixedStepCount;
    }
    // A catch-up cut short (a quit request, or a world that stopped playing)
    // left the clock on the fixed step: the rest of the frame runs on its own.
    time.LeaveFixedTimeStep();
}
} // namespace

// Returns the static table itself, so the caller must not free it; the pointer stays valid for the
// life of the process.
const PlayerLoopStage* GetPlayerLoopStages(size_t& count)
{
    count = PlayerLoopStageTable::kStageCount;
    return PlayerLoopStageTable::kStages;
}

void PlayerLoop(bool batchMode, bool performRendering, IHookEvent* hookEvent)
{
    // Zeroed so that the fields filled by later steps start as null or false, and the frame does
    // not count as ended.
    PlayerLoopFrame frame = {};
    frame.batchMode = batchMode;
    frame.performRendering = performRendering;
    frame.hookEvent = hookEvent;
    RunStages(0, PlayerLoopStageTable::kFirstFixed, frame);
    // EnterFrame has refused the frame: neither the fixed steps nor the remaining stages run, and
    // the recursion flag is already as it should be.
    if (frame.ended)
        return;
    FixedSteps(frame);
    RunStages(PlayerLoopStageTable::kEndFixed, PlayerLoopStageTable::kStageCount, frame);
}

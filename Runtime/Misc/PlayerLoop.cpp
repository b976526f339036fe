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
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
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
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool s_InsidePlayerLoop = false;
int gTargetFrameRate = -1;
bool gHasFrameToPresent = false;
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

// Adds the time of a block of work to one statistics field.
class ScopedFrameTimer
{
public:
    explicit ScopedFrameTimer(uint64_t& field) : m_Field(field), m_Start(GetTimestamp()) {}
    ~ScopedFrameTimer() { m_Field += GetTimestamp() - m_Start; }
    ScopedFrameTimer(const ScopedFrameTimer&) = delete;
    ScopedFrameTimer& operator=(const ScopedFrameTimer&) = delete;

private:
    uint64_t& m_Field;
    uint64_t m_Start;
};

void UpdateDelayedCalls(int mode)
{
    ScopedFrameTimer timer(gFrameStats.delayedCallTime);
    GetDelayedCallManager().Update(mode);
}

int CurrentVSyncCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetQualitySettings().empty())
        return 0;
    return quality->GetCurrent().vSyncCount;
}

void PresentSequence()
{
    if (g_PresentCallback != nullptr)
        g_PresentCallback(true);
    PresentFrame();
    if (g_PresentCallback != nullptr)
        g_PresentCallback(false);
    std::memset(&gFrameStats, 0, sizeof(gFrameStats));
}

void SendMouseEvents()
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

void FixedSteps(bool playing)
{
    TimeManager& time = GetTimeManager();
    gFrameStats.fixedStepCount = 0;
    IAudio* audio = GetIAudio();
    // A quit request ends the catch-up; the frame then ends as usual.
    while (!TimeManager::IsFrameWaitWakeUpPending() && time.StepFixedTime() && playing)
    {
        if (gFrameStats.fixedStepCount == 0)
            CallSlot(gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition);
        if (audio != nullptr)
            audio->FixedUpdate();
        {
            ScopedFrameTimer timer(gFrameStats.fixedBehaviourTime);
            GetFixedBehaviourManager().Update();
        }
        {
            ScopedFrameTimer timer(gFrameStats.animationTime);
            CallSlot(gPlayerLoopCallbacks.AnimatorFixedUpdateFKMove);
            CallSlot(gPlayerLoopCallbacks.LegacyAnimationUpdate);
        }
        {
            ScopedFrameTimer timer(gFrameStats.fixedPhysicsTime);
            CallSlot(gPlayerLoopCallbacks.PhysicsFixedUpdate);
            CallSlot(gPlayerLoopCallbacks.Physics2DFixedUpdate);
        }
        CallSlot(gPlayerLoopCallbacks.AnimatorFixedUpdateRetargetIKWrite);
        UpdateDelayedCalls(DelayedCallManager::kDelayedFixedStep);
        ++gFrameStats.fixedStepCount;
    }
    // A catch-up cut short (a quit request, or a world that stopped playing)
    // left the clock on the fixed step: the rest of the frame runs on its own.
    time.LeaveFixedTimeStep();
}
} // namespace

uint64_t GetTimestamp()
{
    return GetAbsoluteTime();
}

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
    gIsFirstFrame = true;
}

void PlayerRender(bool present)
{
    GfxDevice& device = GetGfxDevice();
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
        device.SetStereoTarget(kStereoscopicEyeRight);
        overlayPass();
        device.SetStereoTarget(kStereoscopicEyeLeft);
    }
    else
        overlayPass();

    device.EndGeometryJobFrame();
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

void PlayerLoop(bool batchMode, bool performRendering, IHookEvent* hookEvent)
{
    IClusterRenderer* cluster = GetIClusterRenderer();
    if (cluster == nullptr || cluster->ShouldUpdateTime())
        PlayerUpdateTime();
    CallSlot(gPlayerLoopCallbacks.UnusedSlot22);
    CallSlot(gPlayerLoopCallbacks.UnusedSlot21);

    if (s_InsidePlayerLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return;
    }
    s_InsidePlayerLoop = true;

    GfxDevice& device = GetGfxDevice();
    if (!device.IsValidState() && !device.HandleInvalidState())
    {
        LogString("Skipped frame because GfxDevice is in invalid state (device lost)");
        s_InsidePlayerLoop = false;
        return;
    }

    if (SubstanceSystem* substances = GetSubstanceSystemPtr())
        substances->Update(false);
    CallSlot(gPlayerLoopCallbacks.NScreenUpdate);
    if (!batchMode)
        ProcessMouseInWindow();

    const GfxPresentMode presentMode = device.GetPresentMode();
    const bool playing = IsWorldPlaying();

    if (presentMode == kPresentBeforeUpdate)
    {
        if (!batchMode)
            PresentBeforeUpdate(presentMode);
        device.ResetFrameStats();
    }

    OrvikWebStream::UpdateAllOrvikWebStreams();
    GetPreloadManager().UpdatePreloading();
    if (performRendering)
        Orvik::GetScene().NotifyInvisible();
    if (RenderBufferManager* renderBuffers = GetRenderBufferManagerPtr())
        renderBuffers->GarbageCollect(15);
    CallSlot(gPlayerLoopCallbacks.TextRenderingGarbageCollect);
    CallSlot(gPlayerLoopCallbacks.UpdateCanvasRectTransform);

    InputManager& input = GetInputManager();
    if (playing)
        input.ProcessInput();

    // Coroutine records whose managed objects were finalized (queued on the
    // runtime's finalizer thread) are released here, on the main thread.
    Coroutine::ProcessFinalizedCoroutines();
    UpdateDelayedCalls(DelayedCallManager::kDelayedBeforeFixedSteps);
    TimeManager& time = GetTimeManager();
    if (std::fabs(time.GetTimeScale()) <= 0.000001f)
        CallSlot(gPlayerLoopCallbacks.PhysicsRefreshWhenPaused);
    FixedSteps(playing);

    if (playing)
    {
        CallSlot(gPlayerLoopCallbacks.PhysicsUpdate);
        CallSlot(gPlayerLoopCallbacks.Physics2DUpdate);
    }

    const bool textFieldInputBefore = input.GetTextFieldInput();
    if (GUIManager* gui = GetGUIManagerPtr())
        gui->SendQueuedEvents();
    if (playing)
        SendMouseEvents();

    CallSlot(gPlayerLoopCallbacks.AIUpdate);
    CallSlot(gPlayerLoopCallbacks.WindUpdate);
    {
        ScopedFrameTimer timer(gFrameStats.behaviourTime);
        GetBehaviourManager().Update();
    }
    UpdateDelayedCalls(DelayedCallManager::kDelayedAfterUpdate);
    CallSlot(gPlayerLoopCallbacks.AIUpdatePostScript);

    if (playing)
    {
        ScopedFrameTimer timer(gFrameStats.animationTime);
        CallSlot(gPlayerLoopCallbacks.AnimatorUpdateFKMove);
        CallSlot(gPlayerLoopCallbacks.LegacyAnimationUpdate);
        CallSlot(gPlayerLoopCallbacks.AnimatorUpdateRetargetIKWrite);
        if (Object* network = GetManagerPtrFromContext(ManagerContext::kNetworkManager))
            static_cast<GameManager*>(network)->NetworkUpdate();
        if (Object* masterServer = GetManagerPtrFromContext(ManagerContext::kMasterServerInterface))
            static_cast<GameManager*>(masterServer)->NetworkUpdate();
    }

    IAudio* audio = GetIAudio();
    CallSlot(gPlayerLoopCallbacks.ParticleSystemBeginUpdateAll);
    {
        ScopedFrameTimer timer(gFrameStats.behaviourTime);
        GetLateBehaviourManager().Update();
    }
    UpdateDelayedCalls(DelayedCallManager::kDelayedAfterUpdate);
    if (audio != nullptr)
        audio->Update();
    CallSlot(gPlayerLoopCallbacks.ParticlesLegacyUpdateAllParticleSystems);

    // Whether the device can draw, sampled once for the rendering steps below.
    const bool valid = device.IsValidState();
    if (performRendering && valid)
        CallSlot(gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate);
    CallSlot(gPlayerLoopCallbacks.ParticleSystemEndUpdateAll);
    GetRenderManager().UpdateAllRenderers();
    CallSlot(gPlayerLoopCallbacks.GISceneManagerUpdate);
    if (hookEvent != nullptr)
        hookEvent->Execute();

    if (performRendering && valid)
    {
        ScopedFrameTimer timer(gFrameStats.skinningTime);
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateNonCloth, nullptr);
    }

    GetUpdateManager().Update();
    if (hookEvent != nullptr)
        hookEvent->Execute();

    if (performRendering && valid && audio != nullptr)
        audio->UpdateVideoTextures();

    CallSlot(gPlayerLoopCallbacks.AlignCanvasRectTransformWithCamera);
    CallSlot(gPlayerLoopCallbacks.WillRenderCanvases);
    CallSlot(gPlayerLoopCallbacks.CanvasManagerEmitWorldGeometry);
    CallSlot(gPlayerLoopCallbacks.CanvasmanagerEmitScreenSpaceCameraGeometry);

    if (performRendering)
    {
        ScopedFrameTimer timer(gFrameStats.renderTime);
        if (batchMode)
        {
            GetDelayedCallManager().Update(DelayedCallManager::kDelayedEndOfFrame);
            UpdateCaptureScreenshot();
        }
        else
        {
            PlayerRender(false);
            GetDelayedCallManager().Update(DelayedCallManager::kDelayedEndOfFrame);
            UpdateCaptureScreenshot();
            device.EndFrame();
            PresentAfterDraw(presentMode);
        }
    }

    Orvik::GetScene().ClearIntermediateRenderers();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        if (screen->SetRequestedResolution())
        {
            gHasFrameToPresent = false;
            gIsFirstFrame = false;
        }
    }

    input.InputEndFrame();
    GetGUIEventManager().ClearEvents();
    Shader::HandleShadersWithErrors();
    if (!textFieldInputBefore && input.GetTextFieldInput())
        input.ResetInputAxes();

    GetMemoryManager().FrameMaintenance(false);
    GameCenter::ExecuteGameCenterCallbacks();
    if (presentMode == kPresentAfterDraw)
        device.ResetFrameStats();
    s_InsidePlayerLoop = false;
}

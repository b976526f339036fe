/*
 * Moves the player between running, pausing and paused, and carries focus changes and quitting to
 * the scripts and managers. The state lives in one global that SetPlayerPause writes; audio, time,
 * cursor and input are adjusted before the scripts get their message. Focus is handled apart from
 * pause and leaves that state alone. Quitting first asks the scripts, then shuts down audio,
 * network, cursor and loading only if the request stands. Managers are looked up on each call, and
 * most steps are skipped when theirs is absent.
 */
#include "Runtime/Misc/PlayerPause.h"

#include "PlatformDependent/Linux/QuitSignals.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/GameObjectSearches.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Word.h"

PlayerPause gPlayerPause = kPlayerRunning;

namespace
{
// Whether the content gets "OnApplicationFocus": -1 until first asked.
int s_FocusEventSupported = -1;

void SendBoolToEveryone(const MessageIdentifier& message, bool value)
{
    MessageData data;
    data.SetData<int>(value ? 1 : 0, kMessageParamBool);
    SendMessageToEveryone(message, data);
}

void NetworkOnApplicationQuit(int slot)
{
    if (Object* manager = GetManagerPtrFromContext(slot))
        static_cast<GameManager*>(manager)->NetworkOnApplicationQuit();
}
} // namespace

// Pausing already stops audio and time but sends no message; the later step to paused sends it. So
// running, pausing, paused gives one message with true, and the return to running one with false.
void SetPlayerPause(PlayerPause state)
{
    // A paused player can't drop back to pausing, only resume. Without build settings the request
    // is dropped and the state stays as it was, so the same call can succeed later.
    if (state == gPlayerPause || (gPlayerPause == kPlayerPaused && state == kPlayerPausing) || GetBuildSettingsPtr() == nullptr)
        return;

    if (IAudio* audio = GetIAudio())
        audio->SetApplicationPause(state != kPlayerRunning);
    if (Object* time = GetManagerPtrFromContext(ManagerContext::kTimeManager))
        static_cast<TimeManager*>(time)->SetPause(state != kPlayerRunning);

    if (state == kPlayerPaused)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetAllowCursorLock(false);
        }
    }
    else if (state == kPlayerPausing)
    {
        gPlayerPause = state;
        return;
    }
    else
        ResetInputAfterPause();

    // Stored before the message goes out, so a handler that calls GetPlayerPause sees the new
    // state.
    gPlayerPause = state;
    SendBoolToEveryone(kPlayerPause, state == kPlayerPaused);
}

PlayerPause GetPlayerPause()
{
    return gPlayerPause;
}

// Affects audio alone: gPlayerPause is unchanged and no message is sent. Pausing and paused both
// silence it.
void SetPausePlayerAudio(PlayerPause state)
{
    if (IAudio* audio = GetIAudio())
        audio->SetApplicationPause(state != kPlayerRunning);
}

void SetPlayerFocus(bool focused)
{
    BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr)
        return;
    // Input is reset before the scripts hear of the loss, and also for content that doesn't get
    // the message.
    if (!focused)
        ResetInput();
    // Content built by "2.6.1f3" or older does not expect the message.
    if (s_FocusEventSupported == -1)
        s_FocusEventSupported = static_cast<uint32_t>(build->numericVersion) > GetNumericVersion("2.6.1f3") ? 1 : 0;
    if (s_FocusEventSupported == 1)
        SendBoolToEveryone(kPlayerFocus, focused);
}

// Makes the next SetPlayerFocus compare the build's version again instead of using the cached
// answer.
void ForgetPlayerFocusEventSupport()
{
    s_FocusEventSupported = -1;
}

bool GetPlayerRunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->runInBackground;
}

void SetPlayerRunInBackground(bool run)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // An unchanged value returns here, so setting true twice doesn't resume a player paused in
    // between.
    if (settings == nullptr || settings->runInBackground == run)
        return;
    settings->runInBackground = run;
    // Switching it off does not pause: the next inactive frame does.
    if (run)
        SetPlayerPause(kPlayerRunning);
}

void ProcessMouseInWindow()
{
    const InputManager* input = GetInputManagerPtr();
    ScreenManager* screen = GetScreenManagerPtr();
    if (input == nullptr || screen == nullptr)
        return;
    const Vector2f& position = input->GetMousePosition();
    // Both edges count as inside: at a width of 800, x = 0 and x = 800 pass, while -1 and 801
    // don't.
    const bool inside = position.x >= 0.0f && position.x <= static_cast<float>(screen->GetWidth()) && position.y >= 0.0f &&
                        position.y <= static_cast<float>(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

// Returns whether the quit goes ahead. With forceQuit the scripts still get the message, but their
// cancelling is ignored.
bool NotifyPlayerQuit(bool forceQuit)
{
    if (GetPlayerSettingsPtr() == nullptr)
        return true;

    InputManager* input = GetInputManagerPtr();
    // The request is raised before the message, so that a handler has something to cancel and
    // ShouldQuit can tell afterwards.
    if (input != nullptr)
        input->QuitApplication();
    SendMessageToEveryone(kPlayerQuit, MessageData());
    // A handler may have cancelled; without an input manager nothing can.
    input = GetInputManagerPtr();
    if (!forceQuit && input != nullptr && !input->ShouldQuit())
        return false;

    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    NetworkOnApplicationQuit(ManagerContext::kNetworkManager);
    NetworkOnApplicationQuit(ManagerContext::kMasterServerInterface);
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetLockCursor(kCursorLockNone);
        screen->SetAllowCursorLock(false);
    }
    // The quit stands: a load in progress reads no further objects, so the
    // loading thread ends promptly.
    CancelAndStopPreloadManager();
    return true;
}

bool IsQuitRequestPending()
{
    // A quit signal is pending until the frame loop hands it to the input
    // manager; the input manager's request stays until a script cancels it.
    if (IsQuitSignalPending())
        return true;
    // Other threads learn only of a quit signal; the input manager is read on the main thread
    // alone.
    if (!Thread::CurrentThreadIsMainThread())
        return false;
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->ShouldQuit();
}

// Pause, focus and quit of the player: the pause state, the messages that
// tell scripts about pause, focus and quit, running in the background and the
// cursor-inside-window state. The platform layer decides when activation
// changes and when a quit is asked for; main thread only.
#pragma once

enum PlayerPause
{
    kPlayerRunning = 0,
    // Transitional: no message is sent and frames still run.
    kPlayerPausing = 1,
    // Only this state stops the frame loop.
    kPlayerPaused = 2,
};

extern PlayerPause gPlayerPause;

// Changes the pause state; does nothing before the build settings exist, for
// an unchanged state, and from paused to pausing.
void SetPlayerPause(PlayerPause state);
PlayerPause GetPlayerPause();
// Only pauses or resumes the audio module, when it is present.
void SetPausePlayerAudio(PlayerPause state);
// Losing the focus resets the input; content newer than "2.6.1f3" receives
// "OnApplicationFocus".
void SetPlayerFocus(bool focused);
// The engine version the content was built with is consulted once, at the
// first focus change; this makes the next focus change consult it again.
void ForgetPlayerFocusEventSupport();
// The player settings' "runInBackground"; false without player settings.
bool GetPlayerRunInBackground();
// Switching it on resumes a paused player.
void SetPlayerRunInBackground(bool run);
// Tells the screen manager whether the input manager's mouse position lies
// inside the window (the edges count as inside).
void ProcessMouseInWindow();
// Raises the quit request and sends "OnApplicationQuit". False when a script
// cancelled the quit and forceQuit is false; otherwise the cursor is released,
// the loading thread stopped, and true is returned.
bool NotifyPlayerQuit(bool forceQuit);
// Whether a quit was asked for: a quit signal the frame loop has not handed
// on yet, or the input manager's quit request that no script cancelled (seen
// on the main thread only). Waits that could outlast a quit (a download from
// a silent server) look at it between slices; any thread.
bool IsQuitRequestPending();

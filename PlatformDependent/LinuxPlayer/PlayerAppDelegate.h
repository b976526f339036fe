// The windowed player's application: start-up once the window system is up,
// a repeating frame timer at the engine's target frame rate, pause while the
// application is inactive, the window's events, and the quit.
#pragma once

#include <string>

union SDL_Event;

// A repeating timer on a fixed schedule: ticks are due at start + k x
// interval; ticks missed while a frame ran late are skipped, not made up.
class FrameTimer
{
public:
    void Arm(double interval, double now);
    void Disarm() { m_Armed = false; }
    bool IsArmed() const { return m_Armed; }
    double GetInterval() const { return m_Interval; }
    // Seconds until the next tick (0 when due; a large value when disarmed).
    double SecondsUntilDue(double now) const;
    // When due, moves the schedule past now and returns true.
    bool Fire(double now);

private:
    bool m_Armed = false;
    double m_Interval = 0.0;
    double m_Next = 0.0;
};

class PlayerAppDelegate
{
public:
    // Starts the engine (SetupOrvikPlayer) and arms the timer.
    void ApplicationDidFinishLaunching(int argc, char** argv);
    void ApplicationDidBecomeActive();
    void ApplicationDidResignActive();
    // Runs the quit; false when a script cancelled it (else the process ends).
    bool ApplicationShouldTerminate();
    void ToggleFullscreen();
    // (Re)arms the frame timer for the current target frame rate.
    void UpdateTimer();
    // One timer tick: one frame unless paused.
    void UpdatePlayer();
    // Routes a window-system event.
    void HandleEvent(const SDL_Event& event);
    // Whether an input event goes to DidSendEvent: once started, all of them
    // (SDL has no other receiver of the player's events).
    bool ShouldCaptureEvent(const SDL_Event& event) const;
    // Feeds a mouse, wheel, key or text event to the input manager and the
    // GUI's event queue; true when the event was used up.
    bool DidSendEvent(const SDL_Event& event);
    // Waits for events and ticks and handles them, for one pass; false when
    // nothing happened within maxWait seconds.
    bool RunOnce(double maxWait);
    // The event loop; returns only through the quit.
    [[noreturn]] void Run();

    bool DidStart() const { return m_DidStart; }
    bool IsActive() const { return m_Active; }
    int GetTimerFrameRate() const { return m_TargetFrameRate; }
    const FrameTimer& GetTimer() const { return m_Timer; }
    // For tests and the benchmark: the start-up already ran elsewhere.
    void MarkStarted() { m_DidStart = true; }

private:
    void CheckQuit();
    // Appends typed text to the input string and queues one character event
    // per UTF-16 unit.
    void TypeText(const std::string& utf8, int modifiers);

    FrameTimer m_Timer;
    int m_TargetFrameRate = 0;
    bool m_DidStart = false;
    // The application counts as active from its launch until its window
    // loses the focus.
    bool m_Active = true;
    // The text that SDL sends after the last key down is not typed (a
    // command key, or a key of another window).
    bool m_TextBlocked = false;
};

// The process's delegate (the windowed player's only one).
PlayerAppDelegate& GetPlayerAppDelegate();

#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "PlatformDependent/Linux/QuitSignals.h"
#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "PlatformDependent/Linux/TimeSinceStartup.h"
#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"

void FrameTimer::Arm(double interval, double now)
{
    m_Armed = true;
    m_Interval = interval;
    m_Next = now + interval;
}

double FrameTimer::SecondsUntilDue(double now) const
{
    if (!m_Armed)
        return 1e9;
    return m_Next > now ? m_Next - now : 0.0;
}

bool FrameTimer::Fire(double now)
{
    if (!m_Armed || now < m_Next)
        return false;
    m_Next += m_Interval;
    if (m_Next <= now)
        m_Next += std::ceil((now - m_Next) / m_Interval + 1e-9) * m_Interval;
    if (m_Next <= now)
        m_Next = now + m_Interval;
    return true;
}

PlayerAppDelegate& GetPlayerAppDelegate()
{
    static PlayerAppDelegate s_Delegate;
    return s_Delegate;
}

void PlayerAppDelegate::ApplicationDidFinishLaunching(int argc, char** argv)
{
    SetupOrvikPlayer(false, argc, argv);
    m_DidStart = true;
    UpdateTimer();
}

void PlayerAppDelegate::UpdateTimer()
{
    if (!m_DidStart)
        return;
    if (m_Active && GetPlayerPause() != kPlayerRunning)
        SetPlayerPause(kPlayerRunning);
    m_Timer.Disarm();
    m_TargetFrameRate = static_cast<int>(GetActualTargetFrameRate());
    if (m_TargetFrameRate < 1)
        m_TargetFrameRate = 1;
    if (GetPlayerPause() != kPlayerPaused)
    {
        // As the system timer takes it: single precision, used as a double.
        const double interval = static_cast<float>(1.0 / static_cast<double>(m_TargetFrameRate));
        m_Timer.Arm(interval, GetTimeSinceStartup());
    }
}

void PlayerAppDelegate::UpdatePlayer()
{
    if (GetPlayerPause() == kPlayerPaused)
        return;
    if (!m_Active && !GetPlayerRunInBackground() && GetPlayerPause() == kPlayerRunning)
        SetPlayerPause(kPlayerPaused);
    if (static_cast<float>(m_TargetFrameRate) != GetActualTargetFrameRate())
        UpdateTimer();
    PlayerLoop(false, true, nullptr);
    CheckQuit();
}

void PlayerAppDelegate::CheckQuit()
{
    ProcessPendingQuitSignal();
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->ShouldQuit())
        DoQuit();
}

void PlayerAppDelegate::ApplicationDidBecomeActive()
{
    m_Active = true;
    UpdateTimer();
    if (!m_DidStart)
        return;
    SetPlayerFocus(true);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetAllowCursorLock(true);
}

void PlayerAppDelegate::ApplicationDidResignActive()
{
    m_Active = false;
    if (!m_DidStart)
        return;
    SetPlayerFocus(false);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetAllowCursorLock(false);
}

bool PlayerAppDelegate::ApplicationShouldTerminate()
{
    if (!m_DidStart)
        std::_Exit(0);
    return DoQuit();
}

void PlayerAppDelegate::ToggleFullscreen()
{
    if (m_DidStart)
        GetScreenManager().SetIsFullScreenImmediate(!GetScreenManager().IsFullScreen());
}

void PlayerAppDelegate::HandleEvent(const SDL_Event& event)
{
    ScreenManagerOSXStandalone* screen = dynamic_cast<ScreenManagerOSXStandalone*>(GetScreenManagerPtr());
    switch (event.type)
    {
    case SDL_QUIT:
        ApplicationShouldTerminate();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event)
        {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            ApplicationDidBecomeActive();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ApplicationDidResignActive();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            if (m_DidStart)
                HandleWindowCloseRequest();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (m_DidStart && screen != nullptr)
                screen->WindowDidResize(event.window.data1, event.window.data2);
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

bool PlayerAppDelegate::RunOnce(double maxWait)
{
    SDL_Event event;
    if (SDL_PollEvent(&event))
    {
        HandleEvent(event);
        return true;
    }
    // A quit signal is taken at once, also while no timer runs (paused).
    if (IsQuitSignalPending())
        CheckQuit();
    const double now = GetTimeSinceStartup();
    if (m_Timer.Fire(now))
    {
        UpdatePlayer();
        return true;
    }
    double wait = m_Timer.SecondsUntilDue(now);
    if (wait > maxWait)
        wait = maxWait;
    // Events end the wait; the last millisecond is slept precisely.
    if (wait > 0.002)
    {
        if (SDL_WaitEventTimeout(&event, static_cast<int>((wait - 0.001) * 1000.0)))
        {
            HandleEvent(event);
            return true;
        }
        return false;
    }
    if (wait > 0.0)
    {
        timespec pause;
        pause.tv_sec = 0;
        pause.tv_nsec = static_cast<long>(wait * 1e9);
        nanosleep(&pause, nullptr);
    }
    return false;
}

void PlayerAppDelegate::Run()
{
    for (;;)
        RunOnce(0.1);
}

/*
 * Drives the player from one thread: Run repeats RunOnce, which handles one SDL event or, when
 * none waits, runs a frame if the timer is due, or else sleeps. Events go through HandleEvent,
 * which sends window changes to the activation methods and the screen manager, and the rest to
 * joystick handling or DidSendEvent. DidSendEvent feeds two consumers, the input manager's state
 * and the GUI event queue. Focus, pause state and target frame rate meet in UpdateTimer, which
 * decides whether frames are timed at all. Until launching has finished, most handlers just note
 * the state or do nothing.
 */
#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "PlatformDependent/Linux/JoystickInput.h"
#include "PlatformDependent/Linux/PlatformCursors.h"
#include "PlatformDependent/Linux/PlatformInput.h"
#include "PlatformDependent/Linux/QuitSignals.h"
#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "PlatformDependent/Linux/Foundation/TimeSinceStartup.h"
#include "PlatformDependent/LinuxPlayer/PlayerMain.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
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
    // A disarmed timer reports a wait so long that RunOnce's maxWait sets the sleep instead.
    if (!m_Armed)
        return 1e9;
    return m_Next > now ? m_Next - now : 0.0;
}

bool FrameTimer::Fire(double now)
{
    if (!m_Armed || now < m_Next)
        return false;
    m_Next += m_Interval;
    // Missed beats are dropped, not made up, and the timer stays on its grid. With interval 0.25,
    // due at 1.0 and now 1.6, the next beat is 1.25, then moves two steps to 1.75. The tiny addend
    // matters when now is on a beat: at 1.75 it makes three steps instead of two and gives 2.0,
    // not a beat that is due already.
    if (m_Next <= now)
        m_Next += std::ceil((now - m_Next) / m_Interval + 1e-9) * m_Interval;
    // Rounding can still leave the beat at or before now; the grid is then given up and restarted
    // from now.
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
    // Set before UpdateTimer, which does nothing until the player has started.
    m_DidStart = true;
    UpdateTimer();
}

void PlayerAppDelegate::UpdateTimer()
{
    if (!m_DidStart)
        return;
    // Focus ends a pause, and it has to do so before the test below, or the timer would stay
    // disarmed.
    if (m_Active && GetPlayerPause() != kPlayerRunning)
        SetPlayerPause(kPlayerRunning);
    m_Timer.Disarm();
    m_TargetFrameRate = static_cast<int>(GetActualTargetFrameRate());
    // Keeps the division below away from zero and from negative intervals; the slowest timer is
    // one frame a second.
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
    Cursors::ResetCursor();
    if (GetPlayerPause() == kPlayerPaused)
        return;
    // The frame that sets the pause still runs to its end. Later calls return at the test above
    // until UpdateTimer, called on regained focus, sets the player running again.
    if (!m_Active && !GetPlayerRunInBackground() && GetPlayerPause() == kPlayerRunning)
        SetPlayerPause(kPlayerPaused);
    if (static_cast<float>(m_TargetFrameRate) != GetActualTargetFrameRate())
        UpdateTimer();
    // Input is read before PlayerLoop, so the frame works with the newest state. Joysticks and the
    // input method are left out while the window lacks focus.
    InputReadMouseState();
    InputReadMousePosition();
    if (m_Active)
    {
        InputReadJoysticks();
        InputGetKeyboardIMEMode();
    }
    PlayerLoop(false, true, nullptr);
    CheckQuit();
}

void PlayerAppDelegate::CheckQuit()
{
    ProcessPendingQuitSignal();
    // RunOnce can get here before the player is set up, so the input manager may be null.
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->ShouldQuit())
        DoQuit();
}

void PlayerAppDelegate::ApplicationDidBecomeActive()
{
    // The flag comes first because UpdateTimer ends a pause only for an active player. Before the
    // start nothing but the flag is kept, and the UpdateTimer call at launch then finds it.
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
    // The timer is not touched here: whether the loss of focus pauses the player is decided in the
    // next UpdatePlayer, which knows the run-in-background setting.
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
    // Null when there is no screen manager or it is of another type, so the resize case tests it.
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
        // Joystick events are used up here and reach neither the input manager's key handling nor
        // the GUI queue through DidSendEvent.
        if (InputProcessJoystickEvent(event))
            break;
        // While gIsConfiguring is set events pass even before the start, as the start-up dialog
        // needs the mouse buttons.
        if (ShouldCaptureEvent(event) || gIsConfiguring)
            DidSendEvent(event);
        break;
    }
}

namespace
{
SDL_Window* PlayerWindow()
{
    ScreenManagerOSXStandalone* screen = dynamic_cast<ScreenManagerOSXStandalone*>(GetScreenManagerPtr());
    return screen != nullptr ? screen->GetWindow() : nullptr;
}

bool IsFromPlayerWindow(Uint32 windowID)
{
    SDL_Window* window = PlayerWindow();
    // Without a player window this is false for every id. Callers that want to accept events in
    // that case test PlayerWindow first.
    return window != nullptr && SDL_GetWindowID(window) == windowID;
}

float PlayerViewHeight()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
}

// The control characters a key types itself; SDL's text events leave them out.
unsigned short TypedControlCharacter(SDL_Keycode key)
{
    switch (key)
    {
    case SDLK_BACKSPACE:
    case SDLK_TAB:
    case SDLK_RETURN:
    case SDLK_ESCAPE:
    case SDLK_DELETE:
        // SDL gives these keys their ASCII codes as key codes, so they fit 16 bits. The keypad's
        // enter key has a code built from its scancode, which does not, and gets a value of its
        // own.
        return static_cast<unsigned short>(key);
    case SDLK_KP_ENTER:
        return 3;
    default:
        return 0;
    }
}

// A UTF-16 unit as UTF-8 (lone surrogates give nothing).
void AppendUTF16Unit(std::string& out, unsigned short c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0xD800 || c > 0xDFFF)
    {
        // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A key press's character as its own GUI event, when the key event keeps it.
void QueueCharacterEvent(const InputEvent& keyEvent, unsigned short c)
{
    InputEvent e = keyEvent;
    e.type = InputEvent::kKeyDown;
    e.character = c;
    SanitizeKeyEvent(e);
    // SanitizeKeyEvent may clear the character, and then there is nothing to type. It works on a
    // copy, so the caller's event keeps its key code.
    if (e.character == 0)
        return;
    e.keycode = 0;
    GetGUIEventManager().QueueEvent(e);
}
} // namespace

bool PlayerAppDelegate::ShouldCaptureEvent(const SDL_Event& event) const
{
    (void)event;
    return m_DidStart;
}

void PlayerAppDelegate::TypeText(const std::string& utf8, int modifiers)
{
    InputManager& input = GetInputManager();
    InputEvent e;
    e.type = InputEvent::kKeyDown;
    e.modifiers = modifiers;
    const Vector2f mouse = input.GetMousePosition();
    // The input manager counts y from the bottom and GUI events from the top: at a view height of
    // 600 a mouse y of 100 becomes 500.
    e.mousePosition = Vector2f(mouse.x, PlayerViewHeight() - mouse.y);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t i = 0;
    while (i < utf8.size())
    {
        // The text is whole UTF-8 characters (CleanUTF8Text).
        uint32_t codePoint = bytes[i];
        int count = 1;
        if (codePoint >= 0xF0)
            count = 4, codePoint &= 0x07;
        else if (codePoint >= 0xE0)
            count = 3, codePoint &= 0x0F;
        else if (codePoint >= 0xC0)
            count = 2, codePoint &= 0x1F;
        // Each continuation byte adds six bits: F0 9F 98 80 gives U+1F600. The bound on the text's
        // size keeps a cut-off last character from reading past the end.
        for (int k = 1; k < count && i + k < utf8.size(); ++k)
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        i += static_cast<size_t>(count);
        unsigned short units[2];
        int unitCount = 1;
        if (codePoint >= 0x10000)
        {
            // Above U+FFFF the code point is split into a surrogate pair: U+1F600 less 0x10000 is
            // 0xF600, whose upper bits give D83D and whose low ten bits give DE00.
            units[0] = static_cast<unsigned short>(0xD800 + ((codePoint - 0x10000) >> 10));
            units[1] = static_cast<unsigned short>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            unitCount = 2;
        }
        else
            units[0] = static_cast<unsigned short>(codePoint);
        // AppendUTF16Unit drops lone surrogates, so a paired character is copied from the source
        // bytes instead, without normalizing. The index has already moved on, hence the step back
        // by count.
        if (unitCount == 1)
            AppendUTF16Unit(input.m_InputString, NormalizeInputCharacter(units[0]));
        else
            input.m_InputString.append(utf8, i - static_cast<size_t>(count), static_cast<size_t>(count));
        // The GUI queue takes one unit per event, so a surrogate pair arrives as two events, high
        // half first.
        for (int u = 0; u < unitCount; ++u)
        {
            e.character = units[u];
            e.keycode = 0;
            QueueCharacterEvent(e, units[u]);
        }
    }
}

bool PlayerAppDelegate::DidSendEvent(const SDL_Event& event)
{
    const bool buttonDown = event.type == SDL_MOUSEBUTTONDOWN;
    const bool buttonEvent = buttonDown || event.type == SDL_MOUSEBUTTONUP;
    InputManager* input = GetInputManagerPtr();
    // While the start-up dialog may be up only the mouse buttons count.
    if (gIsConfiguring)
    {
        const int button = buttonEvent ? ConvertSDLMouseButton(event.button.button) : -1;
        // Other events carry -1 here and fall out at the range test, as do buttons the key codes
        // have no place for.
        if (input != nullptr && button >= 0 && button <= 6)
            input->SetKeyState(kMouseButtonKeyCode + button, buttonDown);
        return false;
    }
    if (!m_DidStart || input == nullptr)
        return false;

    InputEvent guiEvent;
    InputEventFromSDL(event, PlayerViewHeight(), guiEvent);
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        if (buttonDown)
            ResetUnicodeInput();
        GetGUIEventManager().QueueEvent(guiEvent);
        // The GUI event is queued for any window, but the button state changes only for clicks in
        // the player's own window.
        if (!IsFromPlayerWindow(event.button.windowID))
            return false;
        const int button = ConvertSDLMouseButton(event.button.button);
        if (button >= 0 && button <= 6)
            input->SetKeyState(kMouseButtonKeyCode + button, buttonDown);
        return false;
    }
    case SDL_MOUSEMOTION:
        GetGUIEventManager().QueueEvent(guiEvent);
        InputProcessMouseMove(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel));
        return false;
    case SDL_MOUSEWHEEL:
    {
        GetGUIEventManager().QueueEvent(guiEvent);
        // Up is positive, and so is left.
        const double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
        // Deltas are added up, so several wheel events before a frame count together. SDL's x
        // grows to the right and is therefore subtracted; a flipped wheel reports both axes
        // reversed, which the factor undoes.
        input->m_ScrollDelta.x = static_cast<float>(static_cast<double>(input->m_ScrollDelta.x) - event.wheel.preciseX * flip);
        input->m_ScrollDelta.y = static_cast<float>(static_cast<double>(input->m_ScrollDelta.y) + event.wheel.preciseY * flip);
        return false;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const bool down = event.type == SDL_KEYDOWN;
        // A focused text field may claim the keys: the key state then stays untouched, while the
        // GUI event is queued all the same.
        const bool eat = input->GetTextFieldInput() && input->GetEatKeyPressOnTextFieldFocus();
        GetGUIEventManager().QueueEvent(guiEvent);
        if (!eat && guiEvent.keycode != 0)
            input->SetKeyState(guiEvent.keycode, down);
        if (!down)
            return false;
        const SDL_Keycode key = event.key.keysym.sym;
        const bool otherWindow = PlayerWindow() != nullptr && !IsFromPlayerWindow(event.key.windowID);
        // Assigned on every key press, so a block left over from a key that gave no text ends with
        // the next press.
        m_TextBlocked = otherWindow;
        if (event.key.keysym.mod & KMOD_GUI)
        {
            m_TextBlocked = true;
            // Only the low byte of a printing key's character counts.
            const int c = (key & SDLK_SCANCODE_MASK) != 0 ? 0 : (key & 0xFF);
            // With the GUI modifier held, just a, c and v are typed, and only into a text field.
            // They are typed here because the text event for this press, if one comes, is blocked.
            if (!(input->GetTextFieldInput() && (c == 'a' || c == 'c' || c == 'v')))
                return false;
            if (otherWindow)
                return true;
            std::string text;
            AppendUTF16Unit(text, static_cast<unsigned short>(c));
            TypeText(text, guiEvent.modifiers);
            return true;
        }
        if (otherWindow)
            return true;
        if (const unsigned short c = TypedControlCharacter(key))
        {
            // These keys give no text event, so their character goes to the input string and the
            // GUI queue now.
            AppendUTF16Unit(input->m_InputString, NormalizeInputCharacter(c));
            guiEvent.character = c;
            QueueCharacterEvent(guiEvent, c);
            return true;
        }
        // The key's text follows as a text event.
        return true;
    }
    case SDL_TEXTINPUT:
    {
        // The text of a blocked key is dropped, once.
        if (m_TextBlocked)
        {
            m_TextBlocked = false;
            return true;
        }
        if (PlayerWindow() != nullptr && !IsFromPlayerWindow(event.text.windowID))
            return true;
        TypeText(CleanUTF8Text(event.text.text, sizeof(event.text.text)), ConvertSDLModifiers(SDL_GetModState()));
        // Finished text replaces what was being composed.
        input->m_CompositionString.clear();
        return true;
    }
    case SDL_TEXTEDITING:
        input->m_CompositionString = CleanUTF8Text(event.edit.text, sizeof(event.edit.text));
        return true;
    default:
        return false;
    }
}

bool PlayerAppDelegate::RunOnce(double maxWait)
{
    SDL_Event event;
    // Waiting events come before the timer, one per call, so a frame starts with the queue emptied
    // and its input up to date.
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
        // The timeout ends at least a millisecond early: a wait of 0.0165 seconds becomes 15 ms,
        // and the next call sleeps the rest. The limit of 0.002 above keeps the timeout from
        // rounding to 0, which would spin.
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
        // The wait is at most 0.002 seconds here, so the nanoseconds stay far below one second. A
        // signal may cut the sleep short; the next call then works out what is left.
        pause.tv_nsec = static_cast<long>(wait * 1e9);
        nanosleep(&pause, nullptr);
    }
    return false;
}

void PlayerAppDelegate::Run()
{
    // Does not return; the process ends through the quit paths. The limit of 0.1 seconds bounds
    // how long a pending quit signal can go unnoticed while the timer is disarmed.
    for (;;)
        RunOnce(0.1);
}

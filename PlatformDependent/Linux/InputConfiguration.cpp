#include "PlatformDependent/Linux/InputConfiguration.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "PlatformDependent/Linux/BitmapFont.h"
#include "PlatformDependent/Linux/JoystickInput.h"
#include "PlatformDependent/Linux/PlatformInput.h"
#include "PlatformDependent/Linux/PlayerWindow.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ScreenSelectorStepHook s_StepHook = nullptr;

bool IsListed(const InputAxis& axis)
{
    return axis.type == InputAxis::kKeyOrButton || axis.type == InputAxis::kJoystickAxis;
}

// The key-capture panel: a small window of its own with the prompt and a
// moving bar, drawn with the bitmap font.
class KeyConfig
{
public:
    KeyConfig(const std::string& label) : m_Label(label)
    {
        m_Window = CreateSurfaceWindow("Input", kWidth, kHeight);
        if (m_Window == nullptr)
            printf_console("Can't show input window\n");
    }
    ~KeyConfig()
    {
        if (m_Window != nullptr)
            SDL_DestroyWindow(m_Window);
    }
    KeyConfig(const KeyConfig&) = delete;
    KeyConfig& operator=(const KeyConfig&) = delete;

    // One modal step: draw, let the tests push events, wait briefly for one.
    void Step()
    {
        Draw();
        CallScreenSelectorStepHook("KeyConfig", m_Step++);
        SDL_WaitEventTimeout(nullptr, 10);
    }

private:
    enum
    {
        kWidth = 420,
        kHeight = 80,
    };

    void Draw()
    {
        if (m_Window == nullptr)
            return;
        SDL_Surface* surface = SDL_GetWindowSurface(m_Window);
        if (surface == nullptr)
            return;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 236, 236, 236));
        DrawBitmapText(surface, 12, 16, m_Label, SDL_MapRGB(surface->format, 0, 0, 0));
        // The progress indicator: a block running along a track.
        SDL_Rect track = {12, 48, kWidth - 24, 10};
        SDL_FillRect(surface, &track, SDL_MapRGB(surface->format, 200, 200, 200));
        SDL_Rect block = {12 + (m_Step * 6) % (kWidth - 24 - 60), 48, 60, 10};
        SDL_FillRect(surface, &block, SDL_MapRGB(surface->format, 60, 110, 200));
        SDL_UpdateWindowSurface(m_Window);
    }

    std::string m_Label;
    SDL_Window* m_Window = nullptr;
    int m_Step = 0;
};

// Reads input until no key goes down in a frame.
void WaitUntilNothingGoesDown(const InputManager& input, KeyConfig& panel)
{
    int code = 0;
    for (;;)
    {
        ReadConfigurationInput();
        if (!input.ConfigureButton(&code))
            return;
        panel.Step();
    }
}
} // namespace

int GetInputRowCount()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return 0;
    int rows = 0;
    for (const InputAxis& axis : input->GetAxes())
        if (IsListed(axis))
            rows += axis.negativeButton != 0 ? 2 : 1;
    return rows;
}

InputAxis* GetRowAxis(int row, bool* negative)
{
    InputManager* input = GetInputManagerPtr();
    if (negative != nullptr)
        *negative = false;
    if (input == nullptr || row < 0)
        return nullptr;
    int current = 0;
    for (InputAxis& axis : input->GetAxesMutable())
    {
        if (!IsListed(axis))
            continue;
        if (current == row)
            return &axis;
        ++current;
        if (axis.negativeButton != 0)
        {
            if (current == row)
            {
                if (negative != nullptr)
                    *negative = true;
                return &axis;
            }
            ++current;
        }
    }
    return nullptr;
}

bool IsOptionKeyHeld()
{
    const char* driver = GetWindowSystemDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    bool held = false;
    for (KeySym symbol : {static_cast<KeySym>(XK_Alt_L), static_cast<KeySym>(XK_Alt_R)})
    {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        if (code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0)
            held = true;
    }
    XCloseDisplay(display);
    return held;
}

void ReadConfigurationInput()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    input->InputEndFrame();
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.key.repeat == 0)
            {
                const int code = MapSDLScancodeToKey(event.key.keysym.scancode);
                if (code != 0)
                    input->SetKeyState(code, event.type == SDL_KEYDOWN);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            const int button = ConvertSDLMouseButton(event.button.button);
            if (button >= 0 && button < kJoystickButtonKeyCode - kMouseButtonKeyCode)
                input->SetKeyState(kMouseButtonKeyCode + button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        default:
            InputProcessJoystickEvent(event);
            break;
        }
    }
    InputReadJoysticks();
    InputReadMouseState();
    InputReadMousePosition();
}

int GetConfigureButton(const std::string& name)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return 0;
    KeyConfig panel("Press the button or key for \"" + name + "\"");
    WaitUntilNothingGoesDown(*input, panel);
    int code = 0;
    for (;;)
    {
        ReadConfigurationInput();
        if (input->ConfigureButton(&code))
            return code;
        panel.Step();
    }
}

bool GetConfigureJoyAxis(const std::string& name, int* joystick, int* axis)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return false;
    KeyConfig panel("Move the Joystick Axis for \"" + name + "\" or press escape.");
    WaitUntilNothingGoesDown(*input, panel);
    float start[kJoystickCount][kJoystickAxisCount];
    for (int j = 0; j < kJoystickCount; ++j)
        for (int a = 0; a < kJoystickAxisCount; ++a)
            start[j][a] = input->GetJoystickPosition(j, a);
    const int escape = StringToKey("escape");
    for (;;)
    {
        // Row 0 merges the others: the joysticks themselves from 1 on.
        for (int j = 1; j < kJoystickCount; ++j)
            for (int a = 0; a < kJoystickAxisCount; ++a)
                if (std::fabs(input->GetJoystickPosition(j, a) - start[j][a]) > 0.3f)
                {
                    *joystick = j;
                    *axis = a;
                    return true;
                }
        ReadConfigurationInput();
        if (input->GetKey(escape) || input->GetKey(kMouseButtonKeyCode))
            return false;
        panel.Step();
    }
}

SDL_Window* CreateSurfaceWindow(const char* title, int width, int height)
{
    if (!IsWindowSystemInitialized())
        return nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
}

void SetScreenSelectorStepHook(ScreenSelectorStepHook hook)
{
    s_StepHook = hook;
}

void CallScreenSelectorStepHook(const char* loop, int step)
{
    if (s_StepHook != nullptr)
        s_StepHook(loop, step);
}

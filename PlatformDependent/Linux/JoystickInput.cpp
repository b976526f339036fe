#include "PlatformDependent/Linux/JoystickInput.h"

#include <SDL2/SDL.h>

#include <cstdio>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kMaxButtons = 20;
// Values a device keeps between two reads; later ones are dropped.
const size_t kValueQueueDepth = 50;

struct JoystickValue
{
    enum Kind
    {
        kButton,
        kAxis,
        kHat,
    };
    Kind kind;
    int index;
    int value;
};

struct JoystickButton
{
    int value = 0;
    bool reported = false;
};

struct JoystickDevice
{
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
    // 1, 2, 3, ... in device order.
    int joystickIndex = 0;
    int axisCount = 0;
    // The first axis of each hat (its x; y is the next); -1 when it does not fit.
    std::vector<int, stl_allocator<int, kMemInputId>> hatAxes;
    JoystickButton buttons[kMaxButtons];
    std::vector<JoystickValue, stl_allocator<JoystickValue, kMemInputId>> queue;
};

std::vector<JoystickDevice, stl_allocator<JoystickDevice, kMemInputId>> s_Devices;
bool s_SubsystemStarted = false;
bool s_ForceReset = false;

void CloseDevices()
{
    for (JoystickDevice& device : s_Devices)
        SDL_JoystickClose(device.joystick);
    s_Devices.clear();
}

// A device that stays attached keeps its open handle: a handle opened again
// starts with every button up, so SDL would report the buttons still held as
// new presses at some later pump, possibly after the reset that follows a
// rebuild has drained the queues. Kept handles report changes only.
SDL_Joystick* TakeOpenHandle(decltype(s_Devices)& previous, SDL_JoystickID instance)
{
    for (JoystickDevice& device : previous)
    {
        if (device.joystick != nullptr && device.instance == instance && SDL_JoystickGetAttached(device.joystick))
        {
            SDL_Joystick* joystick = device.joystick;
            device.joystick = nullptr;
            return joystick;
        }
    }
    return nullptr;
}

void RebuildDeviceList()
{
    decltype(s_Devices) previous;
    previous.swap(s_Devices);
    const int count = SDL_NumJoysticks();
    int joystickIndex = 1;
    for (int i = 0; i < count; ++i)
    {
        SDL_Joystick* joystick = TakeOpenHandle(previous, SDL_JoystickGetDeviceInstanceID(i));
        if (joystick == nullptr)
            joystick = SDL_JoystickOpen(i);
        if (joystick == nullptr)
        {
            WarningString(std::string("Could not open joystick: ") + SDL_GetError());
            continue;
        }
        JoystickDevice device;
        device.joystick = joystick;
        device.instance = SDL_JoystickInstanceID(joystick);
        device.joystickIndex = joystickIndex++;
        device.axisCount = SDL_JoystickNumAxes(joystick) > 0 ? SDL_JoystickNumAxes(joystick) : 0;
        // Plain axes first, then two axes per hat while they fit.
        int counter = device.axisCount;
        const int hats = SDL_JoystickNumHats(joystick) > 0 ? SDL_JoystickNumHats(joystick) : 0;
        for (int h = 0; h < hats; ++h)
        {
            if (counter + 1 <= kJoystickAxisCount - 1)
            {
                device.hatAxes.push_back(counter);
                counter += 2;
            }
            else
                device.hatAxes.push_back(-1);
        }
        s_Devices.push_back(std::move(device));
    }
    for (JoystickDevice& device : previous)
        if (device.joystick != nullptr)
            SDL_JoystickClose(device.joystick);
    s_ForceReset = true;
}

void StartSubsystem()
{
    if (s_SubsystemStarted)
        return;
    s_SubsystemStarted = true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
    {
        WarningString(std::string("Joysticks are not available: ") + SDL_GetError());
        return;
    }
    RebuildDeviceList();
}

JoystickDevice* FindDevice(SDL_JoystickID instance)
{
    for (JoystickDevice& device : s_Devices)
        if (device.instance == instance)
            return &device;
    return nullptr;
}

void Queue(SDL_JoystickID instance, JoystickValue::Kind kind, int index, int value)
{
    JoystickDevice* device = FindDevice(instance);
    if (device == nullptr || device->queue.size() >= kValueQueueDepth)
        return;
    device->queue.push_back(JoystickValue{kind, index, value});
}

// The key codes of button b of joystick j: its own (while j names one) and
// the any-joystick one.
void SetButtonKeys(InputManager& input, int joystick, int button, bool down)
{
    if (joystick >= 1 && joystick < kJoystickCount)
        input.SetKeyState(kJoystickButtonKeyCode + kMaxButtons * joystick + button, down);
    input.SetKeyState(kJoystickButtonKeyCode + button, down);
}
} // namespace

float NormalizeJoystickAxis(int value, int min, int max)
{
    const long long range = static_cast<long long>(max) - min;
    if (range == 0)
        return 0.0f;
    return static_cast<float>(static_cast<long long>(value) - min) / static_cast<float>(range) * 2.0f - 1.0f;
}

bool HatToAxes(int value, float& x, float& y)
{
    static const float kHatAxes[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    if (value < 0)
        return false;
    if (value >= 8)
    {
        x = y = 0.0f;
        return true;
    }
    x = kHatAxes[value][0];
    y = kHatAxes[value][1];
    return true;
}

int SDLHatToDirection(int hat)
{
    switch (hat)
    {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 1;
    case SDL_HAT_RIGHT:
        return 2;
    case SDL_HAT_RIGHTDOWN:
        return 3;
    case SDL_HAT_DOWN:
        return 4;
    case SDL_HAT_LEFTDOWN:
        return 5;
    case SDL_HAT_LEFT:
        return 6;
    case SDL_HAT_LEFTUP:
        return 7;
    default:
        return 8;
    }
}

bool InputProcessJoystickEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        if (s_SubsystemStarted)
            RebuildDeviceList();
        return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        Queue(event.jbutton.which, JoystickValue::kButton, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN ? 1 : 0);
        return true;
    case SDL_JOYAXISMOTION:
        Queue(event.jaxis.which, JoystickValue::kAxis, event.jaxis.axis, event.jaxis.value);
        return true;
    case SDL_JOYHATMOTION:
        Queue(event.jhat.which, JoystickValue::kHat, event.jhat.hat, SDLHatToDirection(event.jhat.value));
        return true;
    default:
        return false;
    }
}

void InputReadJoysticks()
{
    StartSubsystem();
    if (s_ForceReset)
    {
        for (JoystickDevice& device : s_Devices)
            device.queue.clear();
        ResetInput();
        s_ForceReset = false;
    }
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    // A button whose last value is 0 is released one read after it was applied.
    for (JoystickDevice& device : s_Devices)
        for (int b = 0; b < kMaxButtons; ++b)
            if (device.buttons[b].reported && device.buttons[b].value == 0)
            {
                device.buttons[b].reported = false;
                SetButtonKeys(*input, device.joystickIndex, b, false);
            }
    for (JoystickDevice& device : s_Devices)
    {
        for (const JoystickValue& value : device.queue)
        {
            switch (value.kind)
            {
            case JoystickValue::kButton:
            {
                if (value.index < 0 || value.index >= kMaxButtons)
                    break;
                JoystickButton& button = device.buttons[value.index];
                button.value = value.value;
                if (!button.reported)
                {
                    SetButtonKeys(*input, device.joystickIndex, value.index, value.value != 0);
                    button.reported = true;
                }
                break;
            }
            case JoystickValue::kAxis:
                if (value.index >= 0 && value.index < device.axisCount)
                    input->SetJoystickPosition(device.joystickIndex, value.index, NormalizeJoystickAxis(value.value, -32768, 32767));
                break;
            case JoystickValue::kHat:
            {
                float x = 0.0f, y = 0.0f;
                if (value.index < 0 || value.index >= static_cast<int>(device.hatAxes.size()) || device.hatAxes[value.index] < 0 ||
                    !HatToAxes(value.value, x, y))
                    break;
                input->SetJoystickPosition(device.joystickIndex, device.hatAxes[value.index], x);
                input->SetJoystickPosition(device.joystickIndex, device.hatAxes[value.index] + 1, y);
                break;
            }
            }
        }
        device.queue.clear();
    }
}

void ShutdownJoysticks()
{
    CloseDevices();
    if (s_SubsystemStarted && SDL_WasInit(SDL_INIT_JOYSTICK) != 0)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    s_SubsystemStarted = false;
    s_ForceReset = false;
}

void GetJoystickNames(std::vector<std::string>& names)
{
    names.clear();
    for (const JoystickDevice& device : s_Devices)
    {
        const char* name = SDL_JoystickName(device.joystick);
        names.push_back(name != nullptr ? name : "");
    }
}

std::string GetJoystickAxisName(int joystick, int axis)
{
    char text[64];
    if (joystick != 0)
        std::snprintf(text, sizeof(text), "joystick %d axis %d", joystick, axis);
    else
        std::snprintf(text, sizeof(text), "joystick axis %d", axis);
    return text;
}

std::string GetNiceKeyname(int key)
{
    switch (key)
    {
    case kMouseButtonKeyCode:
        return "Left Mouse";
    case kMouseButtonKeyCode + 1:
        return "Right Mouse";
    case kMouseButtonKeyCode + 2:
        return "Middle Mouse";
    default:
        return KeyToString(key);
    }
}

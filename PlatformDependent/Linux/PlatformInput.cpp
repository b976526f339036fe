/*
 * Translates SDL's keyboard, mouse and text data into the engine's values. Key codes come from a
 * table that gets fixed values first and the layout's characters over them once video runs; key
 * events look their scancode up there. Relative mouse movement adds up between frames until
 * InputReadMouseState hands it over and clears it, while the pointer's place is read afresh from
 * SDL. Button, motion, wheel and key events are converted one at a time by InputEventFromSDL.
 */
#include "PlatformDependent/Linux/PlatformInput.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>

#include "PlatformDependent/Linux/JoystickInput.h"
#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"

namespace
{
// SDL scancode (the USB keyboard usage) to engine key code; 0 = unmapped.
const int kKeyTableSize = 256;
int s_KeyTable[kKeyTableSize];
bool s_KeyTableFilled = false;
// While false, MapSDLScancodeToKey tries to apply the layout on each lookup.
bool s_LayoutApplied = false;
// Pointer movement since the last frame, scaled, y up.
float s_MouseAccumulatedX = 0.0f;
float s_MouseAccumulatedY = 0.0f;

struct KeyRow
{
    int scancode;
    int key;
};

// Pairs of scancode and key code: {40, 13} makes Return give 13. No scancode may reach
// kKeyTableSize, as the rows are written without a check.
const KeyRow kFixedKeys[] = {
    {42, 8},    {43, 9},    {40, 13},   {72, 19},   {41, 27},   {44, 32},  {52, 39},   {54, 44},   {45, 45},   {55, 46},
    {56, 47},   {51, 59},   {46, 61},   {47, 91},   {49, 92},   {48, 93},  {53, 96},   {76, 127},  {99, 266},  {84, 267},
    {85, 268},  {86, 269},  {87, 270},  {88, 271},  {103, 272}, {82, 273}, {81, 274},  {79, 275},  {80, 276},  {73, 277},
    {74, 278},  {77, 279},  {75, 280},  {78, 281},  {83, 300},  {57, 301}, {71, 302},  {229, 303}, {225, 304}, {228, 305},
    {224, 306}, {230, 307}, {226, 308}, {231, 309}, {227, 310}, {70, 316}, {102, 320},
};

// Runs last in both fillers, so that keypad 1 stays 257 even if the layout reports the character
// '1' for it.
void SetKeypadKeys()
{
    s_KeyTable[98] = 256;
    // Scancodes 89 to 97 are keypad 1 to 9 and become 257 to 265. Keypad 0 follows them as
    // scancode 98 but has the lower code 256, so it is set apart.
    for (int i = 0; i < 9; ++i)
        s_KeyTable[89 + i] = 257 + i;
    for (const KeyRow& row : kFixedKeys)
        if (row.key >= 266 && row.key <= 272)
            s_KeyTable[row.scancode] = row.key;
}

void FillFixedKeyTable()
{
    std::memset(s_KeyTable, 0, sizeof(s_KeyTable));
    // Scancode 4 becomes 'a' and 29 becomes 'z', whatever the layout; InputApplyKeyboardLayout
    // corrects the letters later.
    for (int i = 0; i < 26; ++i)
        s_KeyTable[4 + i] = 'a' + i;
    for (int i = 0; i < 9; ++i)
        s_KeyTable[30 + i] = '1' + i;
    // The digit 0 comes after 9 in scancode order, so it does not fit the loop.
    s_KeyTable[39] = '0';
    // F1 to F12 (58 to 69) become 282 to 293; F13 to F15 below sit apart at 104 to 106 and
    // continue with 294 to 296.
    for (int i = 0; i < 12; ++i)
        s_KeyTable[58 + i] = 282 + i;
    for (int i = 0; i < 3; ++i)
        s_KeyTable[104 + i] = 294 + i;
    for (const KeyRow& row : kFixedKeys)
        s_KeyTable[row.scancode] = row.key;
    SetKeypadKeys();
    s_KeyTableFilled = true;
}

ScreenManagerOSXStandalone* PlayerScreenManager()
{
    // Null when there is no screen manager or it has another type; callers must check.
    return dynamic_cast<ScreenManagerOSXStandalone*>(GetScreenManagerPtr());
}

// Decodes one UTF-8 character at text[0 .. length); returns its length (0
// when the sequence is cut off at the end, -1 when it is invalid).
int DecodeUTF8(const unsigned char* text, size_t length, uint32_t& codePoint)
{
    const unsigned char lead = text[0];
    int count;
    // The smallest code point that needs this many bytes. Anything lower is an overlong form: 0xC0
    // 0x80 decodes to 0, below 0x80, and is refused.
    uint32_t min;
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0)
        count = 2, min = 0x80, codePoint = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        count = 3, min = 0x800, codePoint = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        count = 4, min = 0x10000, codePoint = lead & 0x07;
    else
        return -1;
    for (int i = 1; i < count; ++i)
    {
        // Tested before the byte is read, so a cut-off sequence does not read past the end.
        if (static_cast<size_t>(i) >= length)
            return 0;
        if ((text[i] & 0xC0) != 0x80)
            return -1;
        // Each following byte adds six bits: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return -1;
    return count;
}
} // namespace

void InputInit()
{
    if (!s_KeyTableFilled)
        FillFixedKeyTable();
    s_MouseAccumulatedX = s_MouseAccumulatedY = 0.0f;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        InputApplyKeyboardLayout();
}

void InputShutdown()
{
    ShutdownJoysticks();
    s_MouseAccumulatedX = s_MouseAccumulatedY = 0.0f;
}

void InputApplyKeyboardLayout()
{
    if (!s_KeyTableFilled)
        FillFixedKeyTable();
    // Characters from 128 up get 160, 161 and so on in scancode order, not their own code. The
    // number of such a key therefore depends on the layout; after 255 is used up, further keys
    // keep their earlier value.
    int nextWorldKey = 160;
    for (int scancode = 0; scancode < kKeyTableSize; ++scancode)
    {
        const SDL_Keycode c = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
        // Keys that print nothing carry SDL's scancode flag.
        if (c <= 0 || (c & SDLK_SCANCODE_MASK) != 0)
            continue;
        if (c >= 128)
        {
            if (nextWorldKey <= 255)
                s_KeyTable[scancode] = nextWorldKey++;
        }
        else if (c >= 32)
            s_KeyTable[scancode] = c;
    }
    SetKeypadKeys();
    s_LayoutApplied = true;
}

int MapSDLScancodeToKey(int scancode)
{
    // Catches video that started after InputInit; until then lookups use the fixed table.
    if (!s_LayoutApplied && SDL_WasInit(SDL_INIT_VIDEO) != 0)
        InputApplyKeyboardLayout();
    else if (!s_KeyTableFilled)
        FillFixedKeyTable();
    if (scancode < 0 || scancode >= kKeyTableSize)
        return 0;
    return s_KeyTable[scancode];
}

int ConvertSDLModifiers(unsigned mod)
{
    int modifiers = 0;
    // Each of these masks covers the left and the right key, so either one sets the bit.
    if (mod & KMOD_SHIFT)
        modifiers |= InputEvent::kShift;
    if (mod & KMOD_CTRL)
        modifiers |= InputEvent::kControl;
    if (mod & KMOD_ALT)
        modifiers |= InputEvent::kAlt;
    if (mod & KMOD_GUI)
        modifiers |= InputEvent::kCommand;
    if (mod & KMOD_CAPS)
        modifiers |= InputEvent::kCapsLock;
    return modifiers;
}

int ConvertSDLMouseButton(int button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        // SDL's 4 becomes 3 and 255 becomes 254; 0 gives -1.
        return button >= SDL_BUTTON_X1 && button <= 255 ? button - 1 : -1;
    }
}

void InputProcessMouseMove(float dx, float dy)
{
    // A move of dx 8 and dy 4 adds 2 to x and takes 1 from y, since the window's y points down and
    // the sum's points up.
    s_MouseAccumulatedX = static_cast<float>(static_cast<double>(s_MouseAccumulatedX) + static_cast<double>(dx) * 0.25);
    s_MouseAccumulatedY = static_cast<float>(static_cast<double>(s_MouseAccumulatedY) - static_cast<double>(dy) * 0.25);
}

void InputReadMouseState()
{
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->m_MouseDelta = Vector2f(s_MouseAccumulatedX, s_MouseAccumulatedY);
    // Cleared even without an input manager, so old movement does not show up in a later frame.
    s_MouseAccumulatedX = s_MouseAccumulatedY = 0.0f;
}

void InputReadMousePosition()
{
    InputManager* input = GetInputManagerPtr();
    ScreenManagerOSXStandalone* screen = PlayerScreenManager();
    if (input == nullptr || screen == nullptr || screen->GetWindow() == nullptr)
        return;
    int gx = 0, gy = 0;
    // The desktop position is known outside the window too. It is made relative to the window,
    // scaled and flipped: 100 below the top of a 600 high screen gives y 500.
    SDL_GetGlobalMouseState(&gx, &gy);
    const Vector2f origin = screen->GetMouseOrigin();
    const Vector2f scale = screen->GetMouseScale();
    const float x = (static_cast<float>(gx) - origin.x) * scale.x;
    const float y = (static_cast<float>(gy) - origin.y) * scale.y;
    input->SetMousePosition(Vector2f(x, static_cast<float>(screen->GetHeight()) - y));
}

void InputGetKeyboardIMEMode()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    // SDL does not tell whether an input method rather than a plain layout
    // is selected: input methods are reached through its text input, which
    // is on whenever composition is allowed.
    input->m_ImeIsSelected = false;
    if (input->GetEnableIMEComposition())
    {
        SDL_Rect rect;
        rect.x = static_cast<int>(input->m_CompositionCursorPos.x);
        rect.y = static_cast<int>(input->m_CompositionCursorPos.y) + 15;
        rect.w = 1;
        rect.h = 1;
        SDL_SetTextInputRect(&rect);
    }
}

void InputEventFromSDL(const SDL_Event& event, float viewHeight, InputEvent& out)
{
    out.Init();
    out.modifiers = ConvertSDLModifiers(SDL_GetModState());
    const InputManager* input = GetInputManagerPtr();
    const Vector2f mouse = input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
    // Flips the manager's upward y: 500 in a view of 600 becomes 100. Wheel and key events keep
    // this position; button and motion events replace it with their own.
    out.mousePosition = Vector2f(mouse.x, viewHeight - mouse.y);
    switch (event.type)
    {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        out.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
        out.mousePosition = Vector2f(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        out.button = ConvertSDLMouseButton(event.button.button);
        // A button without an engine number is reported as button 0.
        if (out.button < 0)
            out.button = 0;
        out.pressure = 1.0f;
        // A press carries SDL's count, 2 for a double click; a release reports 1.
        out.clickCount = down ? event.button.clicks : 1;
        break;
    }
    case SDL_MOUSEMOTION:
        out.type = event.motion.state != 0 ? InputEvent::kMouseDrag : InputEvent::kMouseMove;
        out.mousePosition = Vector2f(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        out.delta = Vector2f(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel));
        out.pressure = 1.0f;
        break;
    case SDL_MOUSEWHEEL:
    {
        // Positive y scrolls the content down (the wheel turned towards the user).
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        out.type = InputEvent::kScrollWheel;
        // SDL's y is positive away from the user, hence the minus. A flipped wheel reports the
        // opposite sign, so 1 normal and -1 flipped both give -1.
        out.delta = Vector2f(event.wheel.preciseX * flip, -event.wheel.preciseY * flip);
        if (std::fabs(out.delta.x) <= 0.000001f && std::fabs(out.delta.y) <= 0.000001f)
            out.type = InputEvent::kIgnore;
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.type = event.type == SDL_KEYDOWN ? InputEvent::kKeyDown : InputEvent::kKeyUp;
        {
            // The raw number: an event from elsewhere may carry any value.
            int scancode = 0;
            static_assert(sizeof(scancode) == sizeof(event.key.keysym.scancode), "scancodes are ints");
            std::memcpy(&scancode, &event.key.keysym.scancode, sizeof(scancode));
            out.keycode = static_cast<uint16_t>(MapSDLScancodeToKey(scancode));
            // The state stored with the event replaces the present one set above, which may have
            // changed while the event was queued.
            out.modifiers = ConvertSDLModifiers(event.key.keysym.mod);
            SanitizeKeyEvent(out);
            break;
        }
    default:
        out.type = InputEvent::kIgnore;
        break;
    }
}

std::string CleanUTF8Text(const char* text, size_t maxBytes)
{
    std::string out;
    if (text == nullptr)
        return out;
    // Stops at maxBytes, so the text needs no terminator within that range.
    const size_t length = strnlen(text, maxBytes);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length)
    {
        uint32_t codePoint = 0;
        const int count = DecodeUTF8(bytes + i, length - i, codePoint);
        if (count == 0)
            break;
        if (count < 0)
        {
            // Skips one byte only and tries again at the next, so "a", 0xFF, "b" gives "ab".
            ++i;
            continue;
        }
        out.append(text + i, static_cast<size_t>(count));
        i += static_cast<size_t>(count);
    }
    return out;
}

Vector3f GetAcceleration()
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}

size_t GetTouchCount()
{
    return 0;
}

bool GetTouch(unsigned, Touch&)
{
    return false;
}

bool IsMultiTouchEnabled()
{
    return false;
}

void SetMultiTouchEnabled(bool) {}

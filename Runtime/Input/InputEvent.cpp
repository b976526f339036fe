/*
 * Gives input events value semantics, a readable dump and a common form for key events. The
 * command name is the one field on the heap, so copying, assignment and destruction centre on
 * duplicating and freeing it, while the plain fields are copied together.
 */
#include "Runtime/Input/InputEvent.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
char* DuplicateCommandString(const char* source)
{
    if (source == nullptr)
        return nullptr;
    const size_t length = std::strlen(source);
    // The extra byte holds the terminator, which the memcpy below copies along with the text.
    char* copy = static_cast<char*>(ORVIK_MALLOC(kMemInput, length + 1));
    std::memcpy(copy, source, length + 1);
    return copy;
}

// Takes the pointer by reference and nulls it, so a second call does nothing.
void FreeCommandString(char*& name)
{
    if (name != nullptr)
        ORVIK_FREE(kMemInput, name);
    name = nullptr;
}

// Leaves out commandString, as copying the pointer would give two events one allocation to free. A
// new plain field must be added here or copies lose it.
void CopyFields(InputEvent& target, const InputEvent& source)
{
    target.type = source.type;
    target.mousePosition = source.mousePosition;
    target.delta = source.delta;
    target.button = source.button;
    target.modifiers = source.modifiers;
    target.pressure = source.pressure;
    target.clickCount = source.clickCount;
    target.character = source.character;
    target.keycode = source.keycode;
}

// Indexed by InputEvent::Type from 0 to 15, so the order must follow the enum.
const char* const kEventTypeNames[] = {"kMouseDown",   "kMouseUp",         "kMouseMove",      "kMouseDrag",   "kKeyDown",     "kKeyUp",
                                       "kScrollWheel", "kRepaint",         "kLayout",         "kDragUpdated", "kDragPerform", "kIgnore",
                                       "kUsed",        "kValidateCommand", "kExecuteCommand", "kContextClick"};
// Indexed by bit number: entry 0 belongs to kShift (1), entry 6 to kFunctionKey (64).
const char* const kModifierWords[] = {"shift ", "ctrl ", "alt ", "cmd ", "num ", "capslock ", "fkey "};
} // namespace

InputEvent::InputEvent(const InputEvent& other)
{
    CopyFields(*this, other);
    commandString = DuplicateCommandString(other.commandString);
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    // Without this test, self-assignment would free the name before duplicating it.
    if (this == &other)
        return *this;
    CopyFields(*this, other);
    FreeCommandString(commandString);
    commandString = DuplicateCommandString(other.commandString);
    return *this;
}

InputEvent::~InputEvent()
{
    FreeCommandString(commandString);
}

void InputEvent::Init()
{
    type = kIgnore;
    mousePosition = Vector2f(0.0f, 0.0f);
    delta = Vector2f(0.0f, 0.0f);
    button = 0;
    modifiers = 0;
    pressure = 0.0f;
    clickCount = 0;
    character = 0;
    keycode = 0;
    commandString = nullptr;
}

void InputEvent::CommandStringEvent(const std::string& name, bool execute)
{
    // Has to precede Init, which nulls the pointer without freeing it.
    FreeCommandString(commandString);
    Init();
    type = execute ? kExecuteCommand : kValidateCommand;
    commandString = DuplicateCommandString(name.c_str());
}

std::string InputEvent::GetDebugString() const
{
    std::string text = Format("Event: %s\n", type >= 0 && type < kUnnamedMouseType ? kEventTypeNames[type] : "<unknown>");
    // The range tests rely on the enum's order: 0 to 3 are mouse events, 4 to 6 keys and scroll.
    // Other types print just the name and the modifiers.
    if (type >= kMouseDown && type <= kMouseDrag)
    {
        text += Format("  Pos (%f, %f) \t   Delta: (%f, %f)\n", mousePosition.x, mousePosition.y, delta.x, delta.y);
        text += Format("  Button: %d", button);
        text += Format("  Click count: %d", clickCount);
    }
    else if (type >= kKeyDown && type <= kScrollWheel)
    {
        if (character >= 32 && character <= 127)
            text += Format("  character: '%c'\n", static_cast<char>(character));
        else
            text += Format("  character: code %d\n", character);
        text += Format("  keycode: '%d'\n", keycode);
    }
    text += "  Mod: ";
    // 127 covers the seven flags named in kModifierWords. Modifiers of 5, for example, print
    // "shift alt ".
    if ((modifiers & 127) == 0)
        text += "none ";
    for (int bit = 0; bit < 7; ++bit)
    {
        if (modifiers & (1 << bit))
            text += kModifierWords[bit];
    }
    text += "\n";
    return text;
}

void InputEvent::Debug() const
{
    printf_console("%s", GetDebugString().c_str());
}

void SanitizeKeyEvent(InputEvent& event)
{
    if (event.modifiers & InputEvent::kControl)
        event.character = 0;
    const int key = event.keycode;
    // Keypad digits, operators, enter and equals.
    if (key >= 256 && key <= 272)
        event.modifiers &= ~InputEvent::kFunctionKey;
    // Backspace, delete, the arrows, home, end, page up and down, F1 to F15.
    if (key == 8 || key == 127 || (key >= 273 && key <= 276) || (key >= 278 && key <= 296))
    {
        event.modifiers |= InputEvent::kFunctionKey;
        event.character = 0;
        return;
    }
    // Reached by keys outside the editing and navigation group. Keypad enter (271) with character
    // 13 loses its function-key flag above and ends up with character 10 here.
    if (event.character == 13)
        event.character = 10;
}

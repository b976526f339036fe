// One mouse, keyboard, scroll, repaint, layout or command event on its way to
// the immediate-mode GUI. A value: copies own their own command name.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Math/Vector2.h"

struct InputEvent
{
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kDragUpdated = 9,
        kDragPerform = 10,
        kIgnore = 11,
        kUsed = 12,
        kValidateCommand = 13,
        kExecuteCommand = 14,
        kContextClick = 15,
        // A further mouse-class type: the queue refuses it.
        kUnnamedMouseType = 16,
    };

    enum Modifiers
    {
        kShift = 1,
        kControl = 2,
        kAlt = 4,
        kCommand = 8,
        kNumeric = 16,
        kCapsLock = 32,
        kFunctionKey = 64,
    };

    // The buttons the touch-to-mouse simulation passes.
    enum MouseButton
    {
        kLeftButton = 0,
        kRightButton = 1,
        kMiddleButton = 2,
    };

    int64_t type;
    // GUI coordinates: pixels from the top-left corner of the view, y down.
    Vector2f mousePosition;
    // Pointer movement of moves and drags, the amount of a scroll.
    Vector2f delta;
    int button;
    int modifiers;
    float pressure;
    int clickCount;
    uint16_t character;
    uint16_t keycode;
    // The command of validate and execute events, or null.
    char* commandString;

    InputEvent() { Init(); }
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // An ignored event with every field zero. Does not free an old command
    // name: only for fresh storage.
    void Init();
    // A validate (execute false) or execute command event named name.
    void CommandStringEvent(const std::string& name, bool execute);
    // Prints a description to the console.
    void Debug() const;
    // The description Debug prints.
    std::string GetDebugString() const;
};

// Drag-and-drop handling of GUI events; nothing in the player implements it.
class InputInterface
{
public:
    virtual ~InputInterface() = default;
    // Whether a drop was performed.
    virtual bool PerformDrag(InputEvent&) { return false; }
    // The drag state while dragging.
    virtual int UpdateDrag(InputEvent&) { return 0; }
};

// Normalises a key event as the platform built it: no character while ctrl
// is held, the function-key flag cleared for the keypad and set for editing
// and navigation keys (which lose their character), return typed as line feed.
void SanitizeKeyEvent(InputEvent& event);

// Input events (copies of the command name, command events, key-event
// clean-up, the debug print) and the GUI event queue.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Testing/LogCapture.h"

namespace
{
// The x position doubles as a tag, so tests can tell events of the same type apart. The type is a
// plain integer, which lets callers pass values without a name, such as 16 and -3.
InputEvent MakeEvent(int64_t type, float x)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, 0.0f);
    return event;
}

TEST(InputEventTest, CopiesOwnTheirCommandNames)
{
    InputEvent original;
    original.CommandStringEvent("Copy", true);
    original.mousePosition = Vector2f(3.0f, 4.0f);
    EXPECT_EQ(InputEvent::kExecuteCommand, original.type);
    EXPECT_STREQ("Copy", original.commandString);

    {
        InputEvent copy(original);
        // Compares the pointers, not the text. A shared buffer would be freed by the copy's
        // destructor and leave the original pointing at released memory.
        EXPECT_NE(original.commandString, copy.commandString);
        EXPECT_STREQ("Copy", copy.commandString);
        EXPECT_EQ(4.0f, copy.mousePosition.y);
    } // the copy frees its own name
    EXPECT_STREQ("Copy", original.commandString);

    InputEvent target;
    target.CommandStringEvent("Paste", false);
    EXPECT_EQ(InputEvent::kValidateCommand, target.type);
    // The target already owns "Paste" here, so the assignment has to replace an existing name and
    // not just fill an empty one.
    target = original;
    EXPECT_STREQ("Copy", target.commandString);
    // Giving the source a new name must not reach the target, which still reads "Copy" from its
    // own buffer.
    original.CommandStringEvent("SelectAll", false);
    EXPECT_STREQ("Copy", target.commandString);
    const InputEvent& self = target;
    // In a self-assignment, freeing the old name before copying it would read released memory.
    target = self;
    EXPECT_STREQ("Copy", target.commandString);

    // Without a name the copies have none.
    const InputEvent plain;
    EXPECT_EQ(InputEvent::kIgnore, plain.type);
    const InputEvent plainCopy(plain);
    EXPECT_EQ(nullptr, plainCopy.commandString);
    // The target still holds "Copy", so assigning an event without a name has to clear the
    // pointer, not skip it.
    target = plain;
    EXPECT_EQ(nullptr, target.commandString);
}

TEST(InputEventTest, KeyEventsAreCleanedUp)
{
    const int shift = InputEvent::kShift, ctrl = InputEvent::kControl, fkey = InputEvent::kFunctionKey;
    // Carriage return 13 becomes newline 10, even for insert, which then gains no function flag.
    // Keys that type nothing, such as the up arrow with 63232, lose their character and gain the
    // flag. The keypad keys go the other way: they keep a character and lose the flag, while shift
    // on keypad enter survives. With ctrl held, 'a' is cleared to 0.
    const struct
    {
        const char* what;
        int keycode, character, modifiers;
        int expectedCharacter, expectedModifiers;
    } cases[] = {
        {"ctrl-a", 97, 'a', ctrl, 0, ctrl},   {"keypad 5", 261, '5', fkey, '5', 0}, {"keypad enter", 271, 13, fkey | shift, 10, shift},
        {"up arrow", 273, 63232, 0, 0, fkey}, {"backspace", 8, 8, 0, 0, fkey},      {"f15", 296, 1, 0, 0, fkey},
        {"insert", 277, 13, 0, 10, 0},        {"return", 13, 13, 0, 10, 0},         {"a", 97, 'a', shift, 'a', shift},
    };
    for (const auto& c : cases)
    {
        InputEvent event;
        event.type = InputEvent::kKeyDown;
        event.keycode = static_cast<uint16_t>(c.keycode);
        event.character = static_cast<uint16_t>(c.character);
        event.modifiers = c.modifiers;
        // Works in place, so the character and the modifiers are both read back from the same
        // event.
        SanitizeKeyEvent(event);
        EXPECT_EQ(c.expectedCharacter, event.character) << c.what;
        EXPECT_EQ(c.expectedModifiers, event.modifiers) << c.what;
    }
}

TEST(InputEventTest, DebugPrintsOneLineToTheConsole)
{
    InputEvent key;
    key.type = InputEvent::kKeyDown;
    key.character = 'A';
    key.keycode = 97;
    key.modifiers = InputEvent::kShift;
    InputEvent click = MakeEvent(InputEvent::kMouseDown, 1.5f);
    click.button = 1;
    click.clickCount = 2;
    click.modifiers = InputEvent::kControl | InputEvent::kFunctionKey;
    InputEvent scroll = MakeEvent(InputEvent::kScrollWheel, 0.0f);
    scroll.character = 9;
    const struct
    {
        // The MakeEvent temporaries in the table bind to this reference. Brace initialisation of
        // an aggregate extends their life to that of the array, so they are still valid in the
        // loop.
        const InputEvent& event;
        const char* text;
    } cases[] = {
        {key, "Event: kKeyDown\n  character: 'A'\n  keycode: '97'\n  Mod: shift \n"},
        {click,
         "Event: kMouseDown\n  Pos (1.500000, 0.000000) \t   Delta: (0.000000, 0.000000)\n  Button: 1  Click count: 2  Mod: ctrl fkey \n"},
        {scroll, "Event: kScrollWheel\n  character: code 9\n  keycode: '0'\n  Mod: none \n"},
        {MakeEvent(16, 0.0f), "Event: <unknown>\n  Mod: none \n"},
        {MakeEvent(-3, 0.0f), "Event: <unknown>\n  Mod: none \n"},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case keeps the output of earlier cases out of the count.
        LogCapture console(LogCapture::kConsole);
        c.event.Debug();
        const std::vector<std::string> lines = console.Lines();
        // One Debug call makes one log entry, although its text contains several newlines. The
        // assert also stops the test before lines[0] is read from an empty vector.
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(c.text, lines[0]);
    }
}

TEST(GUIEventManagerTest, FirstInFirstOutWithoutCoalescing)
{
    // The accessor returns the same queue on each call, so events queued elsewhere could still be
    // in it; hence the clear before the first count.
    GUIEventManager& queue = GetGUIEventManager();
    EXPECT_EQ(&queue, &GetGUIEventManager());
    queue.ClearEvents();

    // Ignored events and type 16 are dropped; two equal moves both stay.
    const int64_t types[] = {InputEvent::kMouseMove, InputEvent::kIgnore,         InputEvent::kMouseMove, 16,
                             InputEvent::kKeyDown,   InputEvent::kExecuteCommand, InputEvent::kUsed};
    // Each event carries its index as x. Indices 1 and 3 are dropped, which leaves the tags 0, 2,
    // 4, 5 and 6 in order.
    for (size_t i = 0; i < std::size(types); ++i)
        queue.QueueEvent(MakeEvent(types[i], static_cast<float>(i)));
    ASSERT_EQ(5, queue.GetEventCount());
    const float kept[] = {0.0f, 2.0f, 4.0f, 5.0f, 6.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(kept[i], queue.GetEventAtIndex(i).mousePosition.x) << i;

    // Takes out the event tagged 2 and closes the gap, so tag 4 moves to index 1. With four events
    // left, the indices 5 and -1 are out of range and change nothing.
    queue.RemoveEventAtIndex(1);
    queue.RemoveEventAtIndex(5);
    queue.RemoveEventAtIndex(-1);
    ASSERT_EQ(4, queue.GetEventCount());
    EXPECT_EQ(4.0f, queue.GetEventAtIndex(1).mousePosition.x);

    // Starts with a type and position that no queued event has, so the checks after the pop can
    // only pass if the record was overwritten.
    InputEvent out = MakeEvent(InputEvent::kLayout, -1.0f);
    EXPECT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(InputEvent::kMouseMove, out.type);
    EXPECT_EQ(0.0f, out.mousePosition.x);
    EXPECT_EQ(3, queue.GetEventCount());

    // The queue keeps its own copies of command names.
    {
        InputEvent command;
        command.CommandStringEvent("Delete", true);
        queue.QueueEvent(command);
    }
    // Tags 4, 5 and 6 are still ahead of the command, which therefore comes out fourth. By then
    // the event it was queued from has been destroyed.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(queue.PopEvent(out));
    EXPECT_TRUE(queue.PopEvent(out));
    EXPECT_STREQ("Delete", out.commandString);

    // Empty: false and the record untouched.
    EXPECT_FALSE(queue.PopEvent(out));
    EXPECT_STREQ("Delete", out.commandString);
    EXPECT_EQ(InputEvent::kExecuteCommand, out.type);

    // No length limit; the end of the frame empties the queue.
    for (int i = 0; i < 10000; ++i)
        queue.QueueEvent(MakeEvent(InputEvent::kMouseDrag, static_cast<float>(i)));
    EXPECT_EQ(10000, queue.GetEventCount());
    EXPECT_EQ(9999.0f, queue.GetEventAtIndex(9999).mousePosition.x);
    queue.ClearEvents();
    EXPECT_EQ(0, queue.GetEventCount());
}
} // namespace

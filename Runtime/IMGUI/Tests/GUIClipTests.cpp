// The clip stack: regions cut to their parents, mouse positions in region
// coordinates, misuse reported at the right moment, and the event put back
// into absolute coordinates at the end of a call.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Testing/LogCapture.h"

namespace
{
// The tests compare logged errors with these strings as a whole, so the closing parenthesis has to
// match too.
const char* const kPushingMessage = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
const char* const kPoppingMessage = "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";

// Positions given here are absolute; BeginOnGUI and Push then rewrite the event in place, which is
// why the tests read the converted mouse back from the same object.
InputEvent MakeEvent(InputEvent::Type type, Vector2f mouse, Vector2f delta = Vector2f(0, 0))
{
    InputEvent e;
    e.type = type;
    e.mousePosition = mouse;
    e.delta = delta;
    return e;
}

// The expectations are non-fatal, so a mismatch in one field still lets the other fields and the
// remaining cases be checked.
void ExpectRect(const RectT<float>& expected, const RectT<float>& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}
} // namespace

TEST(GUIClipStack, ARegionOnTheRootReadsTheMouseInItsOwnCoordinates)
{
    struct Case
    {
        // The absolute mouse goes in; local is what the event must read after the push, for
        // example (15, 25) - (10, 20) = (5, 5).
        Vector2f mouse;
        Vector2f local;
        bool inside;
    };
    const Case cases[] = {
        {Vector2f(15, 25), Vector2f(5, 5), true},
        {Vector2f(200, 25), Vector2f(190, 5), false},
        {Vector2f(10, 20), Vector2f(0, 0), true},
        {Vector2f(110, 70), Vector2f(100, 50), false}, // the far edges lie outside
    };
    for (const Case& c : cases)
    {
        GUIClipState clip;
        InputEvent e = MakeEvent(InputEvent::kMouseDown, c.mouse);
        // This must come before the first Push, which is refused while the stack has no root
        // entry.
        clip.BeginOnGUI(e);
        clip.Push(e, RectT<float>(10, 20, 100, 50), Vector2f(0, 0), Vector2f(0, 0), false);
        ExpectRect(RectT<float>(10, 20, 100, 50), clip.GetTopMostPhysicalRect());
        EXPECT_FLOAT_EQ(c.local.x, e.mousePosition.x);
        EXPECT_FLOAT_EQ(c.local.y, e.mousePosition.y);
        // A point outside is converted all the same: mouse x 200 reads 190, beyond the width of
        // 100, and only this flag tells that it missed the region.
        EXPECT_EQ(c.inside, clip.GetEnabled()) << c.mouse.x << ", " << c.mouse.y;
        // The visible rectangle is in the region's own coordinates, so an uncut region without
        // scroll starts at (0, 0) and not at (10, 20).
        ExpectRect(RectT<float>(0, 0, 100, 50), clip.GetVisibleRect());
        // The point conversions undo each other.
        const Vector2f back = clip.Unclip(e.mousePosition);
        EXPECT_FLOAT_EQ(c.mouse.x, back.x);
        EXPECT_FLOAT_EQ(c.mouse.y, back.y);
        clip.Pop(e);
        clip.EndOnGUI(e);
    }
}

TEST(GUIClipStack, ChildrenAreCutToTheirParent)
{
    struct Case
    {
        // The child is given in the parent's coordinates, physical in absolute ones. In the first
        // case the child spans x 5 to 105 and y 20 to 120; the parent spans x 10 to 110 and y 20
        // to 70, which leaves x 10 to 105 and y 20 to 70, so 95 by 50.
        RectT<float> child;
        RectT<float> physical;
        Vector2f visibleOrigin; // minus the resulting scroll offset
    };
    const Case cases[] = {
        // Cut at the parent's left edge (scroll x reduced by 5) and bottom.
        {RectT<float>(-5, 0, 100, 100), RectT<float>(10, 20, 95, 50), Vector2f(5, 0)},
        // Wider than the parent: the parent's right edge.
        {RectT<float>(20, 10, 500, 10), RectT<float>(30, 30, 80, 10), Vector2f(0, 0)},
        // Entirely outside: no width or height, never negative.
        {RectT<float>(300, 10, 20, 20), RectT<float>(310, 30, 0, 20), Vector2f(0, 0)},
        {RectT<float>(10, 400, 20, 20), RectT<float>(20, 420, 20, 0), Vector2f(0, 0)},
    };
    for (const Case& c : cases)
    {
        GUIClipState clip;
        InputEvent e = MakeEvent(InputEvent::kMouseMove, Vector2f(0, 0));
        clip.BeginOnGUI(e);
        clip.Push(e, RectT<float>(10, 20, 100, 50), Vector2f(0, 0), Vector2f(0, 0), false);
        clip.Push(e, c.child, Vector2f(0, 0), Vector2f(0, 0), false);
        // A region wholly outside keeps its corner and loses only the size on the axis that
        // misses: x 310 is past the parent's right edge at 110, so the width is 0 while the height
        // stays 20.
        ExpectRect(c.physical, clip.GetTopMostPhysicalRect());
        EXPECT_FLOAT_EQ(c.visibleOrigin.x, clip.GetVisibleRect().x);
        EXPECT_FLOAT_EQ(c.visibleOrigin.y, clip.GetVisibleRect().y);
        // The rectangle is kept as it was pushed; cutting affects only the physical and visible
        // ones.
        ExpectRect(c.child, clip.GetTopRect());
        clip.Pop(e);
        clip.Pop(e);
        clip.EndOnGUI(e);
    }
}

TEST(GUIClipStack, MisuseIsReportedAndRefused)
{
    LogCapture log;
    GUIClipState clip;
    InputEvent e = MakeEvent(InputEvent::kMouseMove, Vector2f(30, 40), Vector2f(1, 2));

    // Pushing before any call.
    clip.Push(e, RectT<float>(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    // The refused push adds nothing, so the count stays at 0.
    EXPECT_EQ(0, clip.GetCount());

    clip.BeginOnGUI(e);
    clip.Pop(e);
    // The one entry left is the root that BeginOnGUI made; Pop reports an error and does not
    // remove it.
    EXPECT_EQ(1, clip.GetCount());

    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2, 2, 2));
    clip.SetMatrix(e, scaled);
    // A zero scale on Z leaves the matrix without an inverse, which converting the mouse needs.
    // The earlier matrix stays in force, so element (2, 2) still reads 2.
    Matrix4x4f flat;
    flat.SetScale(Vector3f(1, 1, 0));
    clip.SetMatrix(e, flat);
    EXPECT_FLOAT_EQ(2, clip.GetMatrix().Get(2, 2));
    // The matrix is applied to the mouse: absolute (30, 40) reads (15, 20).
    EXPECT_FLOAT_EQ(15, e.mousePosition.x);
    EXPECT_FLOAT_EQ(20, e.mousePosition.y);
    clip.EndOnGUI(e);

    const std::vector<std::string> expected = {
        "GUIClip pushing empty stack not allowed.",
        "Invalid GUIClip stack popping",
        "Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?",
    };
    // The errors are in call order, and there are just three: the refused calls leave the stack
    // balanced, so EndOnGUI adds none.
    EXPECT_EQ(expected, log.Errors());
}

TEST(GUIClipStack, UnbalancedCallsAreReportedAtTheEndUnlessTheEventWasUsed)
{
    struct Case
    {
        InputEvent::Type type;
        int pushes;
        int pops;
        const char* message; // null: nothing logged
        bool restored;
    };
    // Two pushes and one pop leave a region open, which a mouse event reports. Used and ignored
    // events may leave both regions open without a message.
    const Case cases[] = {
        {InputEvent::kMouseDown, 2, 1, kPushingMessage, true},
        {InputEvent::kMouseDown, 1, 1, nullptr, true},
        {InputEvent::kUsed, 2, 0, nullptr, true},
        {InputEvent::kIgnore, 2, 0, nullptr, true},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        GUIClipState clip;
        InputEvent e = MakeEvent(c.type, Vector2f(40, 50), Vector2f(3, 4));
        clip.BeginOnGUI(e);
        for (int i = 0; i < c.pushes; ++i)
            clip.Push(e, RectT<float>(10, 10, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
        for (int i = 0; i < c.pops; ++i)
            clip.Pop(e);
        clip.EndOnGUI(e);
        // The streamed front() is evaluated only if the expectation fails, so it is not reached
        // with an empty list.
        if (c.message != nullptr)
            EXPECT_EQ(std::vector<std::string>{c.message}, log.Errors());
        else
            EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        // The event returns to absolute coordinates even with regions still open.
        EXPECT_FLOAT_EQ(40, e.mousePosition.x);
        EXPECT_FLOAT_EQ(50, e.mousePosition.y);
        EXPECT_FLOAT_EQ(3, e.delta.x);
        EXPECT_FLOAT_EQ(4, e.delta.y);
    }
}

TEST(GUIClipStack, EndingWithAnEmptyStackReportsPoppingAndLeavesTheEvent)
{
    LogCapture log;
    GUIClipState clip;
    InputEvent e = MakeEvent(InputEvent::kMouseDown, Vector2f(40, 50));
    clip.BeginOnGUI(e);
    clip.Push(e, RectT<float>(10, 10, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
    // This takes away the root entry as well, so EndOnGUI reports popping although the push above
    // never had its pop. The mouse stays at 40 - 10 = 30.
    clip.EndThroughException();
    clip.EndOnGUI(e);
    EXPECT_EQ(std::vector<std::string>{kPoppingMessage}, log.Errors());
    // Still in the pushed region's coordinates.
    EXPECT_FLOAT_EQ(30, e.mousePosition.x);
}

TEST(GUIClipStack, AScrollEventKeepsItsDeltaWhileAMoveGetsItInRegionCoordinates)
{
    for (InputEvent::Type type : {InputEvent::kScrollWheel, InputEvent::kMouseDrag})
    {
        GUIClipState clip;
        InputEvent e = MakeEvent(type, Vector2f(40, 50), Vector2f(0, 3));
        clip.BeginOnGUI(e);
        Matrix4x4f scaled;
        scaled.SetScale(Vector3f(2, 2, 1));
        clip.SetMatrix(e, scaled);
        clip.Push(e, RectT<float>(10, 10, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
        clip.Pop(e);
        // The scale of 2 is still set after the pop: a drag delta of 3 reads 3 / 2 = 1.5, while a
        // scroll delta is an amount and not a distance on screen, so it stays 3.
        EXPECT_FLOAT_EQ(type == InputEvent::kScrollWheel ? 3.0f : 1.5f, e.delta.y);
        clip.EndOnGUI(e);
        EXPECT_FLOAT_EQ(3, e.delta.y);
    }
}

TEST(GUIClipStack, RectangleConversionsUseTheirOwnOffsets)
{
    GUIClipState clip;
    InputEvent e = MakeEvent(InputEvent::kMouseMove, Vector2f(0, 0));
    clip.BeginOnGUI(e);
    clip.Push(e, RectT<float>(10, 20, 200, 200), Vector2f(-5, -6), Vector2f(0, 0), false);
    clip.Push(e, RectT<float>(30, 40, 50, 50), Vector2f(-1, -2), Vector2f(0, 0), false);
    // Physical (10 + -5 + 30, 20 + -6 + 40) = (35, 54).
    ExpectRect(RectT<float>(35, 54, 50, 50), clip.GetTopMostPhysicalRect());
    // Unclip adds only the top region's own scroll (-1, -2), giving (35, 53). Clip below takes off
    // the scroll of both regions, giving (71, 54), so under nested scrolls the two do not undo
    // each other.
    ExpectRect(RectT<float>(35 - 1 + 1, 54 - 2 + 1, 4, 4), clip.Unclip(RectT<float>(1, 1, 4, 4)));
    // Clip of a rectangle subtracts the accumulated scroll (-6, -8).
    ExpectRect(RectT<float>(100 - 35 + 6, 100 - 54 + 8, 4, 4), clip.Clip(RectT<float>(100, 100, 4, 4)));
    // The offset is the top region's physical corner less that of the first pushed region, here
    // (25, 34).
    EXPECT_FLOAT_EQ(35 - 10, clip.GetOffset().x);
    EXPECT_FLOAT_EQ(54 - 20, clip.GetOffset().y);
    clip.Pop(e);
    clip.Pop(e);
    clip.EndOnGUI(e);
    // Asking for the offset is still allowed after the call has ended, and gives zero.
    EXPECT_FLOAT_EQ(0, clip.GetOffset().x);
}

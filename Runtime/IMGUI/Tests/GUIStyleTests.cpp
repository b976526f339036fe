// Styles without drawing: the state chosen from the interaction flags, the
// placement of image and text, the skins, the serialized field order.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"

using namespace IMGUITests;

namespace
{
class GUIStyleTest : public GUIStateTest
{
protected:
    // Size and colour are irrelevant here; the choice of a state depends on whether its background
    // exists.
    Texture2D* Background()
    {
        Texture2D* t = MakeSolidTexture(4, 4, ColorRGBA32(255, 255, 255, 255));
        m_Made.push_back(t);
        return t;
    }
};

// The values are indices, used both for SetStyleState and for the states array in the test, so the
// three orders must agree. Each on state is its plain counterpart plus 4.
enum StateName
{
    kN,
    kH,
    kA,
    kF,
    kON,
    kOH,
    kOA,
    kOF
};
} // namespace

TEST_F(GUIStyleTest, TheDrawnStateNeedsABackgroundAndFallsBackToNormal)
{
    struct Case
    {
        const char* what;
        std::vector<StateName> withBackground;
        // In the order of GetGUIStyleState's arguments, followed by enabled, which goes in through
        // the GUI state.
        bool hover, active, on, focus, enabled;
        StateName expected;
    };
    // Active needs the press and the mouse over the control. Focus comes next, ahead of hover, and
    // borrows Hover when Focused has no background. With on set, OnNormal wins over the plain
    // Hover, Active and Focused, and without any on background the result is Normal, not Hover. A
    // disabled control gets Normal or OnNormal whatever the other flags say.
    const std::vector<Case> cases = {
        {"hover without background", {kN, kA}, true, false, false, false, true, kN},
        {"hover", {kN, kH}, true, false, false, false, true, kH},
        {"pressed and over", {kN, kH, kA}, true, true, false, false, true, kA},
        {"pressed but the mouse left", {kN, kH, kA}, false, true, false, false, true, kN},
        {"pressed, left, focused", {kN, kA, kF}, false, true, false, true, true, kF},
        {"focus without Focused uses Hover", {kN, kH}, false, false, false, true, true, kH},
        {"focus beats hover", {kN, kH, kF}, true, false, false, true, true, kF},
        {"disabled", {kN, kH, kA, kF}, true, true, false, true, false, kN},
        {"on with only OnNormal: plain", {kN, kH, kON}, false, false, true, false, true, kON},
        {"on with only OnNormal: hover", {kN, kH, kON}, true, false, true, false, true, kON},
        {"on with only OnNormal: active", {kN, kA, kON}, true, true, true, false, true, kON},
        {"on with only OnNormal: focus", {kN, kF, kON}, false, false, true, true, true, kON},
        {"on without on states", {kN, kH}, true, false, true, false, true, kN},
        {"on and hover", {kON, kOH}, true, false, true, false, true, kOH},
        {"on and disabled", {kON, kOH, kOA}, true, true, true, false, false, kON},
        {"nothing has a background", {}, true, true, true, true, true, kN},
    };
    for (const Case& c : cases)
    {
        // A new style for each case, so no background is carried over from the one before.
        GUIStyle style;
        GUIStyleState* states[8] = {&style.m_Normal,   &style.m_Hover,   &style.m_Active,   &style.m_Focused,
                                    &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
        for (StateName s : c.withBackground)
            style.SetStyleState(s, ColorRGBAf(0, 0, 0, 1), Background());
        // Written for every case, because the GUI state outlives the loop body and a disabled case
        // would affect the next.
        State().m_OnGUIState.m_Enabled = c.enabled ? 1 : 0;
        // Compares addresses: the result points at a member of the style itself, so it is valid
        // only as long as the style is.
        EXPECT_EQ(states[c.expected], style.GetGUIStyleState(State(), c.hover, c.active, c.on, c.focus)) << c.what;
    }
}

TEST_F(GUIStyleTest, ABackgroundThatNoLongerResolvesCountsAsAbsent)
{
    GUIStyle style;
    style.SetStyleState(kH, ColorRGBAf(1, 0, 0, 1), Background());
    EXPECT_EQ(&style.m_Hover, style.GetGUIStyleState(State(), true, false, false, false));
    // The style still refers to the destroyed texture. The next query has to notice that by
    // itself, since nothing resets the state's background.
    DestroySingleObject(m_Made.back());
    // Taken out of the list as well, so that the fixture does not keep a pointer to a destroyed
    // object.
    m_Made.pop_back();
    // Normal has no background either, but it is the last resort and is returned all the same.
    EXPECT_EQ(&style.m_Normal, style.GetGUIStyleState(State(), true, false, false, false));
}

TEST(GUIStyleContentRects, ImageAndTextArePlacedByPositionAndAlignment)
{
    struct Case
    {
        const char* what;
        RectT<float> content;
        Vector2f image, text;
        // Alignment counts row by row from the upper left: 0 is upper left, 4 the centre, 5 middle
        // right and 8 lower right.
        int position, alignment;
        Vector2f offset;
        RectT<float> imageRect, textRect;
        float width, height;
    };
    const RectT<float> unset(0, 0, 0, 0);
    // First case: the text starts at 10 + 32 + 1 = 43, but the extra pixel is not part of the
    // width, 32 + 40 = 72. Second: the text keeps its 40 of 56, so the image gets 16 and halves to
    // 16 x 16. Image above: the block is 10 + 16 = 26 high and starts at (100 - 26) / 2 = 37. Text
    // only: x is 100 - 40 + 2 = 62 and y is (100 - 16) / 2 + 3 = 45; the offset moves the text
    // without changing the reported size.
    const Case cases[] = {
        {"image left keeps its size", RectT<float>(10, 20, 200, 50), Vector2f(32, 32), Vector2f(40, 16), 0, 0, Vector2f(0, 0),
         RectT<float>(10, 20, 32, 32), RectT<float>(43, 28, 40, 16), 72, 32},
        {"image left scaled to fit", RectT<float>(10, 20, 56, 50), Vector2f(32, 32), Vector2f(40, 16), 0, 0, Vector2f(0, 0),
         RectT<float>(10, 20, 16, 16), RectT<float>(27, 20, 40, 16), 56, 16},
        {"image above, centred", RectT<float>(0, 0, 100, 100), Vector2f(20, 10), Vector2f(40, 16), 1, 4, Vector2f(0, 0),
         RectT<float>(40, 37, 20, 10), RectT<float>(30, 47, 40, 16), 40, 26},
        {"image only, lower right, never enlarged", RectT<float>(0, 0, 100, 100), Vector2f(20, 10), Vector2f(40, 16), 2, 8, Vector2f(0, 0),
         RectT<float>(80, 90, 20, 10), unset, 20, 10},
        {"image only shrinks to fit", RectT<float>(0, 0, 10, 100), Vector2f(20, 10), Vector2f(0, 0), 2, 0, Vector2f(0, 0),
         RectT<float>(0, 0, 10, 5), unset, 10, 5},
        {"text only with offset", RectT<float>(0, 0, 100, 100), Vector2f(20, 10), Vector2f(40, 16), 3, 5, Vector2f(2, 3), unset,
         RectT<float>(62, 45, 40, 16), 40, 16},
        {"unknown position", RectT<float>(0, 0, 100, 100), Vector2f(20, 10), Vector2f(40, 16), 7, 0, Vector2f(0, 0), unset, unset, 0, 0},
        {"unknown anchor: upper left", RectT<float>(5, 6, 100, 100), Vector2f(0, 0), Vector2f(40, 16), 3, 12, Vector2f(0, 0), unset,
         RectT<float>(5, 6, 40, 16), 40, 16},
    };
    for (const Case& c : cases)
    {
        RectT<float> imageRect = unset, textRect = unset;
        // Started at -1 so that the unknown position shows that 0 is really written to both.
        float width = -1, height = -1;
        GUIStyle::CalcContentRects(c.content, c.image, c.text, imageRect, textRect, width, height, c.position, c.alignment, c.offset);
        EXPECT_EQ(c.imageRect, imageRect) << c.what;
        EXPECT_EQ(c.textRect, textRect) << c.what;
        EXPECT_FLOAT_EQ(c.width, width) << c.what;
        EXPECT_FLOAT_EQ(c.height, height) << c.what;
    }
}

TEST_F(GUIStyleTest, OnlyTheFirstBuiltinSkinSlotCanHoldASkin)
{
    // Slots without a skin and indices outside the table, negative ones included, all give null,
    // so callers have to check the result.
    for (int index : {1, 2, 3, -1, 1000})
        EXPECT_EQ(nullptr, GetBuiltinSkin(index)) << index;
}

TEST(GUIStyleFields, DefaultsAndFixedSizes)
{
    GUIStyle style;
    EXPECT_TRUE(style.m_RichText);
    EXPECT_TRUE(style.m_StretchWidth);
    EXPECT_FALSE(style.m_StretchHeight);
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 1), style.m_Hover.m_TextColor);
    // The height stays unfixed, so ClampRect replaces the width 3 by 100 and keeps the position
    // and the height 4.
    style.m_FixedWidth = 100;
    EXPECT_EQ(RectT<float>(1, 2, 100, 4), style.ClampRect(RectT<float>(1, 2, 3, 4)));
    // Values are clamped to 0..1 before scaling, and 0.5 x 255 = 127.5 rounds up to 128. The clamp
    // has to come first, because converting a float that does not fit the integer type is
    // undefined in C++.
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), GUIColorToBytes(ColorRGBAf(2.0f, 0.5f, -1.0f, 1.0f)));
    // A NaN (a style's colour from data) is 0, an infinity clamped.
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), GUIColorToBytes(ColorRGBAf(std::nanf(""), INFINITY, -INFINITY, 1.0f)));
}

// The style's stored form: the fields in their stored order (which differs
// from the declaration order) with their types, and a round trip.
#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/Tests/IMGUITestSupport.h"
#include "Runtime/TextRendering/Font.h"
#include "Testing/TransferTestSupport.h"

// The tree is generated from a default style, and only the root's direct children are walked, so
// the fields inside a state or a RectOffset do not appear in this list. Comparing whole vectors
// makes a swapped, renamed, retyped, added or dropped field fail alike.
TEST(GUIStyleTransfer, FieldsAreStoredInTheirOwnOrderWithTheirTypes)
{
    IMGUITests::RegisterIMGUITestClasses();
    GUIStyle style;
    TypeTree tree;
    GenerateTree(style, tree);
    std::vector<std::string> fields;
    for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next())
        fields.push_back(std::string(it.Name()) + ":" + it.Type());
    const std::vector<std::string> expected = {
        "m_Name:string",
        "m_Normal:GUIStyleState",
        "m_Hover:GUIStyleState",
        "m_Active:GUIStyleState",
        "m_Focused:GUIStyleState",
        "m_OnNormal:GUIStyleState",
        "m_OnHover:GUIStyleState",
        "m_OnActive:GUIStyleState",
        "m_OnFocused:GUIStyleState",
        "m_Border:RectOffset",
        "m_Margin:RectOffset",
        "m_Padding:RectOffset",
        "m_Overflow:RectOffset",
        "m_Font:PPtr<Font>",
        "m_FontSize:int",
        "m_FontStyle:int",
        "m_Alignment:int",
        "m_WordWrap:bool",
        "m_RichText:bool",
        "m_TextClipping:int",
        "m_ImagePosition:int",
        "m_ContentOffset:Vector2f",
        "m_FixedWidth:float",
        "m_FixedHeight:float",
        "m_StretchWidth:bool",
        "m_StretchHeight:bool",
    };
    EXPECT_EQ(expected, fields);
    std::vector<std::string> state;
    // The root's first child is m_Name and the next one m_Normal, whose children are the fields of
    // a state. The other seven states are checked by type name only.
    for (TypeTreeIterator it = tree.Root().Children().Next().Children(); !it.IsNull(); it = it.Next())
        state.push_back(std::string(it.Name()) + ":" + it.Type());
    EXPECT_EQ((std::vector<std::string>{"m_Background:PPtr<Texture2D>", "m_TextColor:ColorRGBA"}), state);
}

TEST(GUIStyleTransfer, AStyleRoundTrips)
{
    IMGUITests::RegisterIMGUITestClasses();
    GUIStyle style;
    style.m_Name = "button";
    // The fractions here and in m_ContentOffset are exact in binary, so the round trip can be
    // compared with plain equality.
    style.m_Hover.m_TextColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1);
    style.m_Padding.left = 7;
    style.m_Overflow.bottom = -2;
    style.m_FontSize = 14;
    style.m_WordWrap = true;
    style.m_RichText = false;
    style.m_TextClipping = 1;
    style.m_ImagePosition = 2;
    style.m_ContentOffset = Vector2f(1.5f, -3);
    style.m_FixedHeight = 22;
    style.m_StretchHeight = true;
    style.m_ClipOffset = Vector2f(9, 9); // not stored
    dynamic_array<UInt8> bytes = WriteToBytes(style);
    GUIStyle read;
    // The count read must equal the count written, so a reader that stops early fails even when
    // the fields checked below agree.
    EXPECT_EQ(bytes.size(), ReadFromBytes(read, bytes));
    EXPECT_EQ("button", read.m_Name);
    EXPECT_EQ(style.m_Hover.m_TextColor, read.m_Hover.m_TextColor);
    EXPECT_EQ(7, read.m_Padding.left);
    EXPECT_EQ(-2, read.m_Overflow.bottom);
    EXPECT_EQ(14, read.m_FontSize);
    EXPECT_TRUE(read.m_WordWrap);
    EXPECT_FALSE(read.m_RichText);
    EXPECT_EQ(1, read.m_TextClipping);
    EXPECT_EQ(2, read.m_ImagePosition);
    EXPECT_EQ(Vector2f(1.5f, -3), read.m_ContentOffset);
    EXPECT_EQ(22, read.m_FixedHeight);
    EXPECT_TRUE(read.m_StretchHeight);
    // The writer's offset was (9, 9), so a zero here shows that the value did not travel.
    EXPECT_EQ(Vector2f(0, 0), read.m_ClipOffset);
    // The size comes out as a multiple of four although the name has six characters.
    EXPECT_EQ(0u, bytes.size() % 4);
}

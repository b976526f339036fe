// The module's interface: published by the initialisation, gone after the
// clean-up, and its font operation reaches the font.
#include <gtest/gtest.h>

#include "Runtime/TextRendering/TextMeshGenerator.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/TextRendering/TextRenderingModule.h"

using namespace FontTests;
using TextRenderingPrivate::Font;

namespace
{
// Counts how often a callback stands in the device's table: 0 would mean a missing registration
// and 2 a doubled one.
int CountSlots(GfxDevice::CleanupResourcesCallback* callback)
{
    int count = 0;
    for (GfxDevice::CleanupResourcesCallback* slot : GfxDevice::InitializeGfxDeviceResourcesCallbacks)
        count += slot == callback ? 1 : 0;
    return count;
}

// The module is not started here: it is global state, so each test initialises it and cleans it up
// itself.
class TextRenderingModuleTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpFontTests(); }
    FontDeviceScope scope;
};

TEST_F(TextRenderingModuleTest, InterfaceLivesFromInitialisationToCleanup)
{
    // Holds only if the tests run earlier cleaned the module up, hence the assertion before
    // anything is initialised.
    ASSERT_EQ(nullptr, TextRendering::GetITextRendering());
    TextRenderingPrivate::InitializeTextRenderingModule();
    TextRendering::ITextRendering* textRendering = TextRendering::GetITextRendering();
    ASSERT_NE(nullptr, textRendering);
    // A device reset reloads the fonts; a second initialisation does not
    // register the reload twice.
    EXPECT_EQ(1, CountSlots(&Font::LoadAllFonts));
    TextRenderingPrivate::CleanupTextRenderingModule();
    EXPECT_EQ(nullptr, TextRendering::GetITextRendering());
    TextRenderingPrivate::InitializeTextRenderingModule();
    EXPECT_EQ(1, CountSlots(&Font::LoadAllFonts));
    TextRenderingPrivate::CleanupTextRenderingModule();
    EXPECT_EQ(nullptr, TextRendering::GetITextRendering());
}

TEST_F(TextRenderingModuleTest, FontWidthQueryReachesTheFont)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
    const UTF16String text("Hello");
    // With ample width all five letters fit, which shows that a smaller count further down comes
    // from the width limit.
    ASSERT_EQ(5, font->GetNumCharactersThatFitWithinWidth(text, 1e6f, 0, 0));
    // The width of "He"; the half pixel added in the query absorbs rounding but is too little for
    // the next letter, so the answer is 2.
    const float firstTwo = font->GetCharacterWidth('H') + font->GetCharacterWidth('e');
    TextRenderingPrivate::InitializeTextRenderingModule();
    TextRendering::ITextRendering* textRendering = TextRendering::GetITextRendering();
    ASSERT_NE(nullptr, textRendering);
    EXPECT_EQ(2, textRendering->FontGetNumCharactersThatFitWithinWidth(font, text, firstTwo + 0.5f, 0, 0));
    // A text with a line feed yields -1 instead of a count, however wide the limit is.
    EXPECT_EQ(-1, textRendering->FontGetNumCharactersThatFitWithinWidth(font, UTF16String("a\nb"), 1e6f, 0, 0));
    // The text mesh comes from the module's cache.
    TextRendering::TextMeshGenerator* mesh = textRendering->TMGenGet(text, font, 0, 0, 0.0f, 4.0f, 1.0f, true, true, ColorRGBA32(), 0, 0);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(mesh, textRendering->TMGenGet(text, font, 0, 0, 0.0f, 4.0f, 1.0f, true, true, ColorRGBA32(), 0, 0));
    // The clean-up comes before the font is destroyed, while the font that the cached mesh was
    // made from still exists.
    TextRenderingPrivate::CleanupTextRenderingModule();
    DestroyFont(font);
}
} // namespace

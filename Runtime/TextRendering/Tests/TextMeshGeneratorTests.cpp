// The text mesh cache: hits, garbage collection, keys, cursors and the
// module's hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Testing/TransferTestSupport.h"

using namespace FontTests;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextMeshGenerator;

namespace
{
// Fixture that drives frames by hand: a test ages cache entries by calling time->Update(), so the
// outcome does not hang on real time. The device scope is a member, so it is built before SetUp
// and destroyed after TearDown.
class TextMeshCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpFontTests();
        time = ProduceObject<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        font = NewDynamicFont({"DejaVu Sans"}, 16);
    }
    // The order matters: the cache is flushed while the time manager and the font still exist, and
    // the context lets go of the manager before the object is destroyed, so it never holds a
    // dangling pointer.
    void TearDown() override
    {
        TextMeshGenerator::Flush();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(time);
        DestroyFont(font);
    }
    // Defaults every setting but the text, so a test that changes one argument changes one part of
    // the key.
    TextMeshGenerator* Get(const char* text, int anchor = 0, int alignment = 0, float lineSpacing = 1.0f,
                           ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255), float width = 0.0f)
    {
        return TextMeshGenerator::Get(UTF16String(text), font, anchor, alignment, width, 4, lineSpacing, false, true, color, 0, 0);
    }
    FontDeviceScope scope;
    TimeManager* time = nullptr;
    Font* font = nullptr;
};

TEST_F(TextMeshCacheTest, SameSettingsInConsecutiveFramesGenerateOnce)
{
    TextMeshGenerator* first = Get("Hello");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, first->mesh);
    // Five letters take a quad each and the closing line break adds one more: (5 + 1) * 4 = 24
    // vertices.
    EXPECT_EQ(4u * 6, first->mesh->GetVertexCount());
    EXPECT_GT(first->bounds.width, 0.0f);
    time->Update();
    EXPECT_EQ(first, Get("Hello"));
    EXPECT_EQ(1, TextMeshGenerator::GetCacheSize());
}

// Both entries are made before the first update; the only difference between them is the one extra
// Get in the loop.
TEST_F(TextMeshCacheTest, UnusedEntriesGoAfterMoreThanFiveFrames)
{
    TextMeshGenerator* kept = Get("kept");
    Get("dropped");
    for (int frame = 1; frame <= 6; ++frame)
    {
        time->Update();
        // Touched here, "kept" is one frame old at the collection in frame 6, while "dropped" is
        // six frames old and past the limit.
        if (frame == 5)
        {
            EXPECT_EQ(kept, Get("kept"));
        }
        TextMeshGenerator::GarbageCollect();
    }
    EXPECT_EQ(1, TextMeshGenerator::GetCacheSize());
    EXPECT_EQ(kept, Get("kept"));
}

TEST_F(TextMeshCacheTest, KeysDecideWhatIsShared)
{
    TextMeshGenerator* right = Get("key", 5, 3);
    // Alignment 3 takes the anchor's column: right.
    EXPECT_EQ(right, Get("key", 5, 2));
    // Anchor 9 matches whatever anchor and alignment an entry has.
    EXPECT_EQ(right, Get("key", 9, 0));
    // Alpha alone makes another entry; anchor 9's own entry is stored at 0.
    EXPECT_NE(right, Get("key", 5, 2, 1.0f, ColorRGBA32(255, 255, 255, 128)));
    // No entry has this text yet, so even the wildcard anchor finds nothing and a new entry has to
    // be made.
    TextMeshGenerator* other = Get("other", 9, 0);
    EXPECT_EQ(0, other->anchor);
    // A NaN line spacing never hits.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TextMeshGenerator* a = Get("nan", 0, 0, nan);
    // NaN compares unequal even to itself, so this call cannot match the key just stored and adds
    // a second entry.
    TextMeshGenerator* b = Get("nan", 0, 0, nan);
    EXPECT_NE(a, b);
    // The five are the right-aligned "key", its half-transparent twin, "other" and the two NaN
    // entries.
    EXPECT_EQ(5, TextMeshGenerator::GetCacheSize());
}

TEST_F(TextMeshCacheTest, CursorPositionsAndIndices)
{
    // Two lines: "ab" then "cd" after a line feed.
    TextMeshGenerator* gen = Get("ab\ncd");
    const RectT<float> rect(100, 50, 200, 100);
    // Indices outside the text are clamped: -3 gives the caret at 0, the rectangle's corner, and
    // 99 gives the caret at 5, after the last letter.
    const Vector2f first = gen->GetCursorPosition(rect, -3);
    EXPECT_EQ(Vector2f(100, 50), first);
    const Vector2f end = gen->GetCursorPosition(rect, 99);
    EXPECT_EQ(gen->GetCursorPosition(rect, 5), end);
    EXPECT_GT(end.y, first.y);

    // The line feed is position 2, so position 3 is the "c" that opens the second line, at the
    // rectangle's left edge.
    const Vector2f lineTwo = gen->GetCursorPosition(rect, 3);
    EXPECT_EQ(100.0f, lineTwo.x);
    EXPECT_EQ(3, gen->GetCursorIndexAtPosition(rect, Vector2f(lineTwo.x - 2, lineTwo.y + 1)));
    // Below the last line the answer is the end of the text, and above the first line it is 0,
    // although x lies near a line start both times.
    EXPECT_EQ(5, gen->GetCursorIndexAtPosition(rect, Vector2f(lineTwo.x + 2, lineTwo.y + 500)));
    EXPECT_EQ(0, gen->GetCursorIndexAtPosition(rect, Vector2f(lineTwo.x + 2, first.y - 30)));
    // The caret between a and b.
    const Vector2f b = gen->GetCursorPosition(rect, 1);
    EXPECT_EQ(1, gen->GetCursorIndexAtPosition(rect, Vector2f(b.x + 0.5f, b.y + 1)));
}

// New characters fill the font texture until it is rebuilt from inside a
// Get: the entry the caller holds this frame stays alive until the next
// collection, while the cache itself starts afresh.
TEST_F(TextMeshCacheTest, RebuildDuringGetKeepsHeldEntriesForTheFrame)
{
    // Large glyphs use up the font texture after fewer characters.
    Font* big = NewDynamicFont({"DejaVu Sans"}, 64);
    TextMeshGenerator* held = TextMeshGenerator::Get(UTF16String("held"), big, 0, 0, 0, 4, 1, false, true, ColorRGBA32(), 0, 0);
    ASSERT_NE(nullptr, held);
    Mesh* heldMesh = held->mesh;
    const int heldFont = held->fontID;
    bool flushed = false;
    // Each code is both a new text and a new character, so each call misses the cache and asks the
    // font for another glyph.
    for (UInt16 code = 0x100; code < 0x600 && !flushed; ++code)
    {
        const int before = TextMeshGenerator::GetCacheSize();
        UInt16 units[1] = {code};
        TextMeshGenerator::Get(UTF16String(units, 1), big, 0, 0, 0, 4, 1, false, true, ColorRGBA32(), 0, 0);
        // A plain miss makes the cache grow by one, so a count that did not grow means the cache
        // was emptied during the call.
        flushed = TextMeshGenerator::GetCacheSize() <= before;
    }
    ASSERT_TRUE(flushed);
    EXPECT_EQ(heldFont, held->fontID);
    EXPECT_EQ(heldMesh, held->mesh);
    // Looking the mesh up by its ID shows that the object still exists, which comparing two
    // pointers alone would not.
    EXPECT_EQ(heldMesh, InstanceIDToObject(heldMesh->GetInstanceID()));
    TextMeshGenerator::GarbageCollect();
    TextMeshGenerator::Flush();
    DestroyFont(big);
}

Font* NoFont()
{
    return nullptr;
}

// With a null font and a loader that has none to give, Get returns null and must not leave an
// entry behind.
TEST_F(TextMeshCacheTest, NoFontAtAllGivesNoText)
{
    TextMeshGenerator::SetDefaultFontLoader(&NoFont);
    EXPECT_EQ(nullptr, TextMeshGenerator::Get(UTF16String("x"), nullptr, 0, 0, 0, 4, 1, false, true, ColorRGBA32(), 0, 0));
    EXPECT_EQ(0, TextMeshGenerator::GetCacheSize());
    // The loader is set through a static function and outlasts the fixture, so it is put back for
    // the tests that follow.
    TextMeshGenerator::SetDefaultFontLoader(nullptr);
}

TEST_F(TextMeshCacheTest, ModuleHooksCollectAndFlushTheCache)
{
    using namespace TextRenderingPrivate;
    InitializeTextRenderingModule();
    ASSERT_NE(nullptr, gPlayerLoopCallbacks.TextRenderingGarbageCollect);
    TextRendering::ITextRendering* module = TextRendering::GetITextRendering();
    ASSERT_NE(nullptr, module);
    EXPECT_NE(nullptr, module->TMGenGet(UTF16String("hook"), font, 0, 0, 0, 4, 1, false, true, ColorRGBA32(), 0, 0));
    // Six updates take the entry past the five-frame limit, so the collection run through the hook
    // must drop it.
    for (int i = 0; i < 6; ++i)
        time->Update();
    gPlayerLoopCallbacks.TextRenderingGarbageCollect();
    EXPECT_EQ(0, TextMeshGenerator::GetCacheSize());

    // A device reset runs the clean-up callbacks: the cache empties.
    module->TMGenGet(UTF16String("hook"), font, 0, 0, 0, 4, 1, false, true, ColorRGBA32(), 0, 0);
    // Slots of the callback table may be empty, so each one is tested before it is called.
    for (int i = 0; i < GfxDevice::kMaxResourceCallbacks; ++i)
        if (GfxDevice::CleanupGfxDeviceResourcesCallbacks[i] != nullptr)
            GfxDevice::CleanupGfxDeviceResourcesCallbacks[i]();
    EXPECT_EQ(0, TextMeshGenerator::GetCacheSize());
    // So does the end of a scene load.
    module->TMGenGet(UTF16String("hook"), font, 0, 0, 0, 4, 1, false, true, ColorRGBA32(), 0, 0);
    GlobalCallbacks::Get().cleanupAfterLoad.Invoke();
    EXPECT_EQ(0, TextMeshGenerator::GetCacheSize());

    CleanupTextRenderingModule();
    EXPECT_EQ(nullptr, TextRendering::GetITextRendering());
    EXPECT_EQ(nullptr, gPlayerLoopCallbacks.TextRenderingGarbageCollect);
}
} // namespace

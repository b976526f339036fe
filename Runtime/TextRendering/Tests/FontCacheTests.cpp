// The dynamic glyph cache on the recording device: packing, turning,
// padding, growth and its limit, the rebuild's 80 % rule, the two upload
// paths and re-entry from regenerated text.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/TextRendering/Tests/FontTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

using namespace FontTests;
using namespace TextRenderingPrivate;

namespace
{
const char* const kTooLarge =
    "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single texture. "
    "Try using less text or a smaller font size.";

class FontCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpFontTests(); }
    void TearDown() override { SetApplyToMeshesHook(nullptr); }
    Texture2D* TextureOf(Font& font) { return dynamic_pptr_cast<Texture2D*>(PPtr<Object>(font.m_Texture.GetInstanceID())); }
    FontDeviceScope scope;
};

// Distinct letters, each drawn with pixels.
UTF16String Letters(int count)
{
    UTF16String text;
    for (int i = 0; i < count; ++i)
        text.text.push_back(static_cast<UInt16>(i < 26 ? 'A' + i : 'a' + (i - 26)));
    return text;
}
} // namespace

TEST_F(FontCacheTest, FirstCellAndCandidatesInTheFirstSquare)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
    EXPECT_EQ(128u, font->m_PackingSquareSide);
    EXPECT_EQ(256u, font->m_TexWidth);
    scope.device.subUploads.clear();
    ASSERT_TRUE(CacheText(*font, "A"));
    ASSERT_EQ(1u, font->m_IntRects.size());
    const Font::IntRect cell = font->m_IntRects[0];
    EXPECT_EQ(0, cell.x);
    EXPECT_EQ(0, cell.y);
    const Font::CharacterInfo& entry = font->m_CharacterRects[0];
    const int width = cell.width - font->m_CharacterSpacing, height = cell.height - font->m_CharacterSpacing;
    EXPECT_FLOAT_EQ(-entry.vert.height, static_cast<float>(height));
    EXPECT_FLOAT_EQ(entry.uv.width * 256, static_cast<float>(width));
    EXPECT_FLOAT_EQ(entry.uv.y * 256, static_cast<float>(height));
    std::set<Font::TexturePosition> expected = {{cell.width, 0}, {0, cell.height}};
    EXPECT_EQ(expected, std::set<Font::TexturePosition>(font->m_TexturePositions.begin(), font->m_TexturePositions.end()));
    // The glyph's rectangle went to the device, nothing else.
    ASSERT_EQ(1u, scope.device.subUploads.size());
    EXPECT_EQ(RectInt(0, 0, width, height), scope.device.subUploads[0]);

    // Four squares of 128: glyphs of the second square start at x 128.
    while (font->m_PackingSquareNumber == 0)
    {
        const UInt16 code = static_cast<UInt16>(0x100 + font->m_CharacterRects.size());
        ASSERT_TRUE(font->CacheFontForText(&code, 1, 0, 0));
    }
    EXPECT_EQ(1u, font->m_PackingSquareNumber);
    EXPECT_FLOAT_EQ(0.5f, font->m_CharacterRects.back().uv.x);
    DestroyFont(font);
}

// The packing walk written out pixel by pixel: candidates in order from the
// cursor (once more from the first when that fails), a cell free when it is
// inside the square and overlaps no placed cell, then slid left and up one
// pixel at a time while it stays free and above 0.
class ReferencePacker
{
public:
    explicit ReferencePacker(int side) : m_Side(side), m_Candidates{{0, 0}}, m_Cursor(m_Candidates.begin()) {}
    bool Place(int width, int height, int& x, int& y)
    {
        const bool fromFirst = m_Cursor == m_Candidates.begin();
        if (Walk(width, height, x, y))
            return true;
        m_Cursor = m_Candidates.begin();
        return !fromFirst && Walk(width, height, x, y);
    }
    const std::set<Font::TexturePosition>& Candidates() const { return m_Candidates; }

private:
    bool Free(int x, int y, int width, int height) const
    {
        if (x < 0 || y < 0 || x + width > m_Side || y + height > m_Side)
            return false;
        for (const Font::IntRect& b : m_Placed)
            if (x < b.x + b.width && y < b.y + b.height && b.x < x + width && b.y < y + height)
                return false;
        return true;
    }
    bool Walk(int width, int height, int& x, int& y)
    {
        for (auto it = m_Cursor; it != m_Candidates.end(); ++it)
        {
            if (!Free(it->x, it->y, width, height))
                continue;
            x = it->x;
            y = it->y;
            while (x - 1 > 0 && Free(x - 1, y, width, height))
                --x;
            while (y - 1 > 0 && Free(x, y - 1, width, height))
                --y;
            m_Placed.push_back({x, y, width, height});
            m_Cursor = std::next(it);
            m_Candidates.erase(it);
            m_Candidates.insert({x + width, y});
            m_Candidates.insert({x, y + height});
            return true;
        }
        return false;
    }
    int m_Side;
    std::vector<Font::IntRect> m_Placed;
    std::set<Font::TexturePosition> m_Candidates;
    std::set<Font::TexturePosition>::iterator m_Cursor;
};

TEST_F(FontCacheTest, CellsGoWhereThePixelByPixelWalkPutsThemUntilTheSquareIsFull)
{
    struct Case
    {
        int padding, spacing;
    };
    for (const Case c : {Case{0, 1}, Case{2, 3}})
    {
        // Font size 32 on a 256 texture: one square of 256.
        Font* font = NewDynamicFont({"DejaVu Sans"}, 32);
        font->m_CharacterPadding = c.padding;
        font->m_CharacterSpacing = c.spacing;
        ASSERT_EQ(256u, font->m_PackingSquareSide);
        ReferencePacker reference(256);
        const int sizes[] = {9, 31, 14, 22, 6, 40};
        int placed = 0;
        for (unsigned code = 0x21; placed < 2000; ++code)
        {
            const size_t before = font->m_IntRects.size();
            if (!font->AddCharacterToTexture(code, sizes[code % 6], code % 3 == 0 ? 1 : 0))
                break;
            ASSERT_EQ(before + 1, font->m_IntRects.size());
            const Font::IntRect cell = font->m_IntRects.back();
            int x = -1, y = -1;
            ASSERT_TRUE(reference.Place(cell.width, cell.height, x, y)) << "cell " << placed;
            ASSERT_EQ(x, cell.x) << "cell " << placed;
            ASSERT_EQ(y, cell.y) << "cell " << placed;
            ++placed;
        }
        EXPECT_EQ(0u, font->m_PackingSquareNumber);
        // Full: far more cells than a row holds, and the same candidates left.
        EXPECT_GT(placed, 60);
        EXPECT_EQ(reference.Candidates(),
                  std::set<Font::TexturePosition>(font->m_TexturePositions.begin(), font->m_TexturePositions.end()));
        DestroyFont(font);
    }
}

TEST_F(FontCacheTest, WideGlyphsAreTurnedAndEmptyGlyphsTakeAPaddedCell)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
    font->m_CharacterPadding = 2;
    scope.device.subUploads.clear();
    ASSERT_TRUE(CacheText(*font, "\xe2\x80\x94 I")); // em dash, space, I
    ASSERT_EQ(3u, font->m_CharacterRects.size());
    const Font::CharacterInfo& dash = font->m_CharacterRects[0];
    EXPECT_TRUE(dash.flipped);
    // Stored turned: the texture rectangle is taller than wide, the quad wider.
    EXPECT_GT(-dash.uv.height, dash.uv.width);
    EXPECT_GT(dash.vert.width, -dash.vert.height);
    EXPECT_FALSE(font->m_CharacterRects[2].flipped);

    const Font::CharacterInfo& space = font->m_CharacterRects[1];
    EXPECT_GT(space.width, 0.0f);
    const Font::IntRect cell = font->m_IntRects[1];
    EXPECT_EQ(font->m_CharacterSpacing + 4, cell.width);
    EXPECT_EQ(font->m_CharacterSpacing + 4, cell.height);
    EXPECT_FLOAT_EQ(4.0f, space.vert.width);
    // Glyphs without pixels upload nothing.
    EXPECT_EQ(2u, scope.device.subUploads.size());
    DestroyFont(font);
}

TEST_F(FontCacheTest, ControlCodesAndMissingGlyphs)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
    ASSERT_TRUE(CacheText(*font, "\n\t"));
    EXPECT_TRUE(font->m_CharacterRects.empty());
    // A code with no glyph is entered with advance 0, so it counts as absent
    // and is added again on every request.
    const UInt16 noGlyph = 0x80;
    ASSERT_TRUE(font->CacheFontForText(&noGlyph, 1));
    ASSERT_TRUE(font->CacheFontForText(&noGlyph, 1));
    EXPECT_EQ(2u, font->m_CharacterRects.size());
    EXPECT_EQ(0.0f, font->GetCharacterWidth(noGlyph));

    // Within one text it is entered once, however often it repeats (each
    // entry takes a cell: a long run of it used to fill and grow the texture).
    const std::vector<UInt16> run(5000, static_cast<UInt16>(0x81));
    const unsigned textureWidth = font->m_TexWidth;
    ASSERT_TRUE(font->CacheFontForText(run.data(), static_cast<int>(run.size())));
    EXPECT_EQ(3u, font->m_CharacterRects.size());
    EXPECT_EQ(textureWidth, font->m_TexWidth);
    DestroyFont(font);
}

TEST_F(FontCacheTest, GrowthDoublesUpToTheLimitThenFails)
{
    Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
    scope.device.uploads.clear();
    const UTF16String text = Letters(40);
    LogCapture log;
    EXPECT_FALSE(font->CacheFontForText(text.data(), text.length(), 1000, 0));
    std::vector<std::pair<int, int>> sizes;
    for (const auto& upload : scope.device.uploads)
        if (sizes.empty() || sizes.back() != std::make_pair(upload.width, upload.height))
            sizes.push_back(std::make_pair(upload.width, upload.height));
    const std::vector<std::pair<int, int>> expected = {{256, 512},   {512, 512},   {512, 1024},  {1024, 1024},
                                                       {1024, 2048}, {2048, 2048}, {2048, 4096}, {4096, 4096}};
    EXPECT_EQ(expected, sizes);
    EXPECT_EQ(1, log.Count(kTooLarge));
    EXPECT_EQ(4096u, font->m_TexWidth);
    EXPECT_EQ(4096u, font->m_TexHeight);
    EXPECT_TRUE(font->m_CharacterRects.empty());
    DestroyFont(font);
}

// A limit that is no power of two: the failed growth records the limit while
// the texture keeps its size; the next call sets the texture up again before
// packing, so nothing is uploaded outside it.
TEST_F(FontCacheTest, AfterAFailedGrowthTheTextureIsSetUpAtTheRecordedSize)
{
    gGraphicsCaps.maxTextureSize = 3000;
    Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
    const UTF16String text = Letters(40);
    LogCapture log;
    EXPECT_FALSE(font->CacheFontForText(text.data(), text.length(), 1000, 0));
    EXPECT_EQ(1, log.Count(kTooLarge));
    ASSERT_EQ(3000u, font->m_TexWidth);
    EXPECT_EQ(2048, TextureOf(*font)->GetDataWidth());

    scope.device.subUploads.clear();
    ASSERT_TRUE(CacheText(*font, "Hello there", 100));
    EXPECT_EQ(3000, TextureOf(*font)->GetDataWidth());
    EXPECT_EQ(3000, TextureOf(*font)->GetDataHeight());
    ASSERT_FALSE(scope.device.subUploads.empty());
    for (const RectInt& r : scope.device.subUploads)
    {
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 3000 && r.y + r.height <= 3000);
    }
    EXPECT_GT(font->GetCharacterWidth('H', 100, 0), 0.0f);
    DestroyFont(font);
}

// Characters cached one per frame: when the texture is full, the rebuild
// keeps only this frame's character, far below 80 % of the cache, and
// clears the texture without growing it.
TEST_F(FontCacheTest, RebuildWithFewCharactersInUseClearsWithoutGrowing)
{
    TimeManager* time = ProduceObject<TimeManager>();
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    Font* font = NewDynamicFont({"DejaVu Sans"}, 64);
    size_t previous = 0;
    bool rebuilt = false;
    for (UInt16 code = 0x100; code < 0x600 && !rebuilt; ++code)
    {
        time->Update();
        ASSERT_TRUE(font->CacheFontForText(&code, 1));
        rebuilt = font->m_CharacterRects.size() < previous;
        previous = font->m_CharacterRects.size();
    }
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(1u, font->m_CharacterRects.size());
    EXPECT_EQ(256u, font->m_TexWidth);
    EXPECT_EQ(256u, font->m_TexHeight);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
    DestroyFont(font);
}

TEST_F(FontCacheTest, TheCPUImagePathUploadsOncePerCall)
{
    SetDeviceCanUpdateTextureRect(false);
    Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
    EXPECT_TRUE(TextureOf(*font)->IsReadable());
    scope.device.uploads.clear();
    ASSERT_TRUE(CacheText(*font, "Hello, World"));
    EXPECT_EQ(1u, scope.device.uploads.size());
    ASSERT_TRUE(CacheText(*font, "Hello, World"));
    EXPECT_EQ(1u, scope.device.uploads.size());
    EXPECT_TRUE(scope.device.subUploads.empty());
    // The glyphs are in the CPU copy.
    const Font::CharacterInfo& h = font->m_CharacterRects[0];
    const Texture2D* texture = TextureOf(*font);
    const int x0 = static_cast<int>(h.uv.x * 256), y0 = static_cast<int>((h.uv.y + h.uv.height) * 256);
    int covered = 0;
    for (int y = y0; y < y0 + static_cast<int>(-h.uv.height * 256); ++y)
        for (int x = x0; x < x0 + static_cast<int>(h.uv.width * 256); ++x)
            covered += texture->GetRawImageData()[y * 256 + x] != 0 ? 1 : 0;
    EXPECT_GT(covered, 10);
    DestroyFont(font);
}

// Text regenerated during a rebuild may rebuild again: the nested call finds
// its characters and the outer rebuild regenerates once.
TEST_F(FontCacheTest, RebuildRegeneratesTextThatMayRebuildAgain)
{
    static Font* s_Font;
    static int s_Regenerations;
    s_Font = NewDynamicFont({"DejaVu Sans"}, 16);
    s_Regenerations = 0;
    SetApplyToMeshesHook(
        []
        {
            ++s_Regenerations;
            const UTF16String nested = Letters(52);
            EXPECT_TRUE(s_Font->CacheFontForText(nested.data(), nested.length(), 90, 0));
        });
    const UTF16String text = Letters(30);
    ASSERT_TRUE(s_Font->CacheFontForText(text.data(), text.length(), 60, 0));
    EXPECT_GE(s_Regenerations, 1);
    EXPECT_GT(s_Font->GetCharacterWidth('z', 90, 0), 0.0f);
    SetApplyToMeshesHook(nullptr);
    DestroyFont(s_Font);
}

namespace FontCacheTargetTests
{
// Keeps the pixels the device is given for the one texture it sees, so the
// device path's texture can be compared with the CPU image path's.
class PixelKeepingDevice : public FontRecordingDevice
{
public:
    void UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                         TextureFormat format, int mipCount, uint32_t uploadFlags, TextureUsageMode usageMode,
                         TextureColorSpace colorSpace) override
    {
        this->width = width;
        this->height = height;
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (srcData != nullptr && static_cast<size_t>(srcSize) >= bytes)
            pixels.assign(srcData, srcData + bytes);
        else
            pixels.assign(bytes, 0);
        FontRecordingDevice::UploadTexture2D(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, usageMode,
                                             colorSpace);
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                TextureFormat format, TextureColorSpace colorSpace) override
    {
        for (int row = 0; row < height; ++row)
            std::copy(srcData + static_cast<size_t>(row) * width, srcData + static_cast<size_t>(row + 1) * width,
                      pixels.begin() + static_cast<size_t>(y + row) * this->width + x);
        FontRecordingDevice::UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace);
    }
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

struct CachedState
{
    std::vector<uint8_t> pixels;
    unsigned width = 0, height = 0;
    std::vector<float> entries;
};
} // namespace FontCacheTargetTests

// The CPU image path writes each glyph where the device path uploads it, also
// after a rebuild within a call gives the texture a new, larger image, and in
// a later call into that image.
TEST_F(FontCacheTest, TheCPUImageMatchesTheDeviceUploadsAcrossARebuild)
{
    using namespace FontCacheTargetTests;
    auto run = [](bool device)
    {
        KeepGfxDevices keep;
        PixelKeepingDevice recorder;
        SetGfxDevice(&recorder);
        SetRealGfxDevice(&recorder);
        SetDeviceCanUpdateTextureRect(device);
        Font* font = NewDynamicFont({"DejaVu Sans"}, 16);
        const UTF16String letters = Letters(52);
        EXPECT_TRUE(font->CacheFontForText(letters.data(), letters.length(), 60, 0));
        EXPECT_GT(font->m_TexWidth * font->m_TexHeight, 256u * 256u);
        EXPECT_TRUE(CacheText(*font, "0123456789 Wide: mmm ---", 20));
        CachedState state;
        state.width = font->m_TexWidth;
        state.height = font->m_TexHeight;
        for (const Font::CharacterInfo& info : font->m_CharacterRects)
            state.entries.insert(state.entries.end(), {static_cast<float>(info.index), info.uv.x, info.uv.y, info.uv.width, info.uv.height,
                                                       info.vert.x, info.vert.y, info.width, info.flipped ? 1.0f : 0.0f});
        if (device)
            state.pixels = recorder.pixels;
        else
        {
            const Texture2D* texture = dynamic_pptr_cast<Texture2D*>(PPtr<Object>(font->m_Texture.GetInstanceID()));
            const UInt8* raw = texture->GetRawImageData();
            state.pixels.assign(raw, raw + static_cast<size_t>(texture->GetDataWidth()) * texture->GetDataHeight());
        }
        DestroyFont(font);
        SetDeviceCanUpdateTextureRect(true);
        return state;
    };
    const CachedState uploaded = run(true), written = run(false);
    EXPECT_EQ(uploaded.width, written.width);
    EXPECT_EQ(uploaded.height, written.height);
    EXPECT_EQ(uploaded.entries, written.entries);
    ASSERT_EQ(uploaded.pixels.size(), written.pixels.size());
    EXPECT_GT(std::count_if(written.pixels.begin(), written.pixels.end(), [](uint8_t v) { return v != 0; }), 1000);
    EXPECT_TRUE(uploaded.pixels == written.pixels);
}

// The candidates' search agrees with the order's own comparison, ties on
// x + y and negative coordinates included.
TEST(GlyphCachePacking, LowerTexturePositionAgreesWithTheOrder)
{
    std::set<Font::TexturePosition> present;
    for (int x = -3; x <= 9; ++x)
        for (int y = -2; y <= 9; ++y)
            if ((x * 7 + y * 13) % 5 == 0)
                present.insert(Font::TexturePosition{x, y});
    const std::vector<Font::TexturePosition> all(present.begin(), present.end());
    for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(8), all.size()})
        for (int x = -5; x <= 11; ++x)
            for (int y = -4; y <= 11; ++y)
            {
                const Font::TexturePosition probe{x, y};
                const size_t expected = static_cast<size_t>(std::lower_bound(all.begin(), all.begin() + count, probe) - all.begin());
                ASSERT_EQ(expected, LowerTexturePosition(all.data(), count, probe)) << count << ": " << x << ", " << y;
                for (size_t hint = 0; hint <= count + 1; ++hint)
                    ASSERT_EQ(expected, LowerTexturePositionNear(all.data(), count, probe, hint))
                        << count << " from " << hint << ": " << x << ", " << y;
            }
}

// The coverage mask answers as the covered pixels do: cells marked across
// word edges and past the square's edges, asked about everywhere.
TEST(GlyphCachePacking, TheMaskAgreesWithThePixelsItCovers)
{
    const int side = 150;
    const int cells[][4] = {{0, 0, 5, 7},    {60, 3, 10, 4},     {127, 20, 3, 9}, {1, 40, 140, 2},
                            {64, 60, 64, 5}, {140, 140, 30, 30}, {-4, 100, 9, 3}};
    GlyphPackingMask mask;
    mask.Reset(side);
    std::vector<UInt8> covered(static_cast<size_t>(side) * side, 0);
    for (const auto& c : cells)
    {
        mask.Mark(c[0], c[1], c[2], c[3]);
        for (int y = std::max(c[1], 0); y < std::min(c[1] + c[3], side); ++y)
            for (int x = std::max(c[0], 0); x < std::min(c[0] + c[2], side); ++x)
                covered[static_cast<size_t>(y) * side + x] = 1;
    }
    EXPECT_EQ(std::size(cells), mask.GetMarkedCount());
    auto at = [&](int x, int y) { return covered[static_cast<size_t>(y) * side + x] != 0; };
    for (int y = 0; y < side; y += 3)
        for (int x = 0; x < side; x += 5)
            for (const auto& [w, h] : {std::pair<int, int>{1, 1}, {6, 9}, {70, 4}, {3, 30}})
            {
                if (x + w > side || y + h > side)
                    continue;
                bool any = false;
                int right = 0, bottom = 0;
                for (int yy = y; yy < y + h; ++yy)
                    for (int xx = 0; xx < x + w; ++xx)
                    {
                        any = any || (xx >= x && at(xx, yy));
                        right = xx < x && at(xx, yy) ? std::max(right, xx + 1) : right;
                    }
                for (int yy = 0; yy < y; ++yy)
                    for (int xx = x; xx < x + w; ++xx)
                        bottom = at(xx, yy) ? std::max(bottom, yy + 1) : bottom;
                ASSERT_EQ(any, mask.AnyCovered(x, y, w, h)) << x << ", " << y << " " << w << " x " << h;
                ASSERT_EQ(right, mask.RightEdgeLeftOf(x, y, h)) << x << ", " << y << " " << w << " x " << h;
                ASSERT_EQ(bottom, mask.BottomEdgeAbove(x, w, y)) << x << ", " << y << " " << w << " x " << h;
            }
}
